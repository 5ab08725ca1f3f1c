// Conversions shared by the processor and the utilities.
#pragma once

#include "Common.h"

namespace Corvantis
{
    namespace emu
    {
        namespace proc
        {
            // A new image of destFormat from s; unsupported pairs throw
            // CORVANTIS_ERR_IM_NOT_SUPPORTED naming both formats.
            ImagePtr ConvertData(const Image::ImageData &s, PixelFormatEnums destFormat, ColorProcessingAlgorithm alg,
                                 unsigned threads);
            ImagePtr ConvertList(const ImageList &list, PixelFormatEnums destFormat, ColorProcessingAlgorithm alg,
                                 unsigned threads);
            ImagePtr Gamma(const Image::ImageData &s, float gamma, bool inverse, unsigned threads);
        } // namespace proc
    } // namespace emu
} // namespace Corvantis
