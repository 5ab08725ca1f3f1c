#ifndef CORVANTIS_VIDEO_CORVVIDEO_H
#define CORVANTIS_VIDEO_CORVVIDEO_H

#include "CorvVideoDefs.h"

namespace Corvantis
{
    namespace Video
    {
        // Records images into a video file: Open, Append images, Close.
        class CORV_API CorvVideo
        {
          public:
            CorvVideo();
            virtual ~CorvVideo();

          private:
            CorvVideo(const CorvVideo &) = delete;
            CorvVideo &operator=(const CorvVideo &) = delete;
        };
    } // namespace Video
} // namespace Corvantis

#endif
