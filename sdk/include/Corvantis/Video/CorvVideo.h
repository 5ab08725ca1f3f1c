#ifndef CORVANTIS_VIDEO_CORVVIDEO_H
#define CORVANTIS_VIDEO_CORVVIDEO_H

#include "../ImagePtr.h"
#include "CorvVideoDefs.h"

namespace Corvantis
{
    namespace Video
    {
        // Records images into a video file: Open, Append images, Close.
        //
        // Files are written under a temporary name (the file name plus ".partial") and get
        // their own name when they are complete, so a file under the name given to Open is
        // always playable; a recording that fails removes its temporary file. A recorder
        // is safe to use from several threads (calls are serialised).
        class CORV_API CorvVideo
        {
          public:
            CorvVideo();
            // Closes an open recording (its file is finalised, errors are dropped).
            virtual ~CorvVideo();

            // Opens an uncompressed AVI file: 8-bit grey for monochrome images, 24-bit BGR
            // for everything else (the first image decides).
            virtual void Open(const char *pFileName, AVIOption &pOption);
            // Opens a motion-JPEG AVI file; quality 1 (smallest) to 100 (best).
            virtual void Open(const char *pFileName, MJPGOption &pOption);
            // Opens an H.264 file (AVI, or MP4 with useMP4): constant rate factor crf
            // (0 lossless to 51), the bit rate capped at bitrate bits per second (0: no cap).
            // Width and height must be even.
            virtual void Open(const char *pFileName, H264Option &pOption);

            // Encodes one image. Any mono, Bayer, RGB or BGR image of 8 to 16 bits per
            // component is converted to the file's input; an image of another size than
            // the file's is refused (CORVANTIS_ERR_INVALID_PARAMETER) and the recording
            // goes on.
            virtual void Append(ImagePtr pImage);

            // Finalises the file. A recording without images leaves no file. Closing a
            // recorder that is not open does nothing.
            virtual void Close();

            // Splits the recording into files of at most size MB (1 MB = 1,048,576 bytes;
            // 0, the default, means no limit; a file always holds at least one image). The
            // first file has the name given to Open, the next ones that name with "-0001",
            // "-0002", ... inserted before the extension ("rec.avi", "rec-0001.avi", ...).
            // MP4 files are always split before they reach 2 GB. Applies from the next
            // image on.
            virtual void SetMaximumFileSize(unsigned int size);

          private:
            CorvVideo(const CorvVideo &) = delete;
            CorvVideo &operator=(const CorvVideo &) = delete;

            struct Recorder;
            Recorder *m_pRecorder;
        };
    } // namespace Video
} // namespace Corvantis

#endif
