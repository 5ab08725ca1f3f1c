#ifndef CORVANTIS_IMAGEUTILITY_H
#define CORVANTIS_IMAGEUTILITY_H

#include "CorvantisDefs.h"
#include "ImagePtr.h"

namespace Corvantis
{
    // Scaling and normalisation. The forms with a destination write the result into that
    // image (an empty handle is given a new image).
    class CORV_API ImageUtility
    {
      public:
        // Resizes by scalingFactor (> 0) in both directions; each output pixel takes the
        // source pixel whose centre is nearest. Mosaics keep their 2x2 pattern (whole cells
        // are picked). Packed and sub-byte formats are unpacked first (to their 8 or 16-bit
        // equivalent).
        static ImagePtr CreateScaled(const ImagePtr &srcImage, ImageScalingAlgorithm scalingAlg, float scalingFactor);
        static void CreateScaled(const ImagePtr &srcImage, ImagePtr &destImage, ImageScalingAlgorithm scalingAlg,
                                 float scalingFactor);

        // Linear stretch of every component: the source range [lo, hi] (chosen by
        // srcDataRange from the image's own minimum and maximum and the pixel format's
        // absolute ones) maps to [min, max], or to the destination format's full range.
        // Values outside the source range are clamped. Without a destination format the
        // result has the format of destImage when that is a non-empty image, else the
        // source's (packed formats: their unpacked equivalent). Output formats: mono and
        // RGB/BGR(a) of 8 to 16 bits, Mono32f and RGB32f.
        static ImagePtr CreateNormalized(const ImagePtr &srcImage, const PixelFormatEnums destPixelFormat,
                                         SourceDataRange srcDataRange = CORVANTIS_SOURCE_DATA_RANGE_IMAGE_DATA_RANGE);
        static ImagePtr CreateNormalized(const ImagePtr &srcImage, const float min, const float max,
                                         SourceDataRange srcDataRange = CORVANTIS_SOURCE_DATA_RANGE_IMAGE_DATA_RANGE);
        static ImagePtr CreateNormalized(const ImagePtr &srcImage, const float min, const float max,
                                         const PixelFormatEnums destPixelFormat,
                                         SourceDataRange srcDataRange = CORVANTIS_SOURCE_DATA_RANGE_IMAGE_DATA_RANGE);
        static void CreateNormalized(const ImagePtr &srcImage, ImagePtr &destImage,
                                     SourceDataRange srcDataRange = CORVANTIS_SOURCE_DATA_RANGE_IMAGE_DATA_RANGE);
        static void CreateNormalized(const ImagePtr &srcImage, ImagePtr &destImage, const float min, const float max,
                                     SourceDataRange srcDataRange = CORVANTIS_SOURCE_DATA_RANGE_IMAGE_DATA_RANGE);
    };
} // namespace Corvantis

#endif
