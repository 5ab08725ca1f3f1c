// An appended image seen as pixels the scaler reads: its format, first row and row stride.
#pragma once

#include <Corvantis/Corvantis.h>

extern "C"
{
#include <libavutil/pixfmt.h>
}

#include <cstdint>

namespace Corvantis
{
    namespace Video
    {
        namespace emu
        {
            struct SourceView
            {
                AVPixelFormat format = AV_PIX_FMT_NONE;
                const uint8_t *data = nullptr;
                int linesize = 0;
                int width = 0;
                int height = 0;
                bool mono = false;          // one grey channel (not a colour mosaic)
                ImagePtr keep;              // the image the pixels belong to
            };

            // Fills view from image, through the image processor for formats the scaler
            // does not read; throws Corvantis::Exception for an empty image or a pixel
            // format that cannot be converted.
            void ViewImage(const ImagePtr &image, SourceView &view);
        } // namespace emu
    } // namespace Video
} // namespace Corvantis
