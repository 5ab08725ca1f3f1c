// Image statistics for IImage::CalculateStatistics.
#pragma once

#include "image/ImageData.h"

namespace Corvantis
{
    namespace emu
    {
        namespace proc
        {
            // Computes the channels enabled in stats from the image. Throws
            // CORVANTIS_ERR_IM_NOT_SUPPORTED for formats without integer samples.
            void CalculateStatistics(const Image::ImageData &image, ImageStatistics &stats);
        } // namespace proc
    } // namespace emu
} // namespace Corvantis
