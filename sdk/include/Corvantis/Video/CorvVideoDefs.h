#ifndef CORVANTIS_VIDEO_CORVVIDEODEFS_H
#define CORVANTIS_VIDEO_CORVVIDEODEFS_H

#include "../CorvantisPlatform.h"

namespace Corvantis
{
    namespace Video
    {
        // Common to the three records: frameRate in frames per second (above 0, at most
        // 10000); width and height of the video, 0 taking the size of the first image.

        // Uncompressed AVI.
        struct AVIOption
        {
            float frameRate = 15.0f;
            unsigned int width = 0;
            unsigned int height = 0;
            unsigned int reserved[192] = {};
        };

        // Motion-JPEG AVI.
        struct MJPGOption
        {
            float frameRate = 15.0f;
            unsigned int quality = 75; // 1 to 100
            unsigned int width = 0;
            unsigned int height = 0;
            unsigned int reserved[192] = {};
        };

        // H.264, in an AVI container or, with useMP4, in MP4.
        struct H264Option
        {
            float frameRate = 15.0f;
            unsigned int width = 0;
            unsigned int height = 0;
            unsigned int bitrate = 1000000; // bits per second, the cap of the rate; 0: no cap
            bool useMP4 = false;
            unsigned int crf = 23; // constant rate factor, 0 (lossless) to 51
            unsigned int reserved[256] = {};
        };
    } // namespace Video
} // namespace Corvantis

#endif
