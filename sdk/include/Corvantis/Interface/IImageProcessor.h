#ifndef CORVANTIS_INTERFACE_IIMAGEPROCESSOR_H
#define CORVANTIS_INTERFACE_IIMAGEPROCESSOR_H

#include "../CorvantisDefs.h"
#include "../ImagePtr.h"

namespace Corvantis
{
    class ImageList;

    // Converts images between pixel formats and applies gamma.
    class CORV_API IImageProcessor
    {
      public:
        virtual ~IImageProcessor() = default;

        // Demosaicing algorithm for Bayer sources; an unknown value throws
        // CORVANTIS_ERR_INVALID_PARAMETER.
        virtual void SetColorProcessing(ColorProcessingAlgorithm colorAlgorithm) = 0;
        virtual ColorProcessingAlgorithm GetColorProcessing() const = 0;
        // Threads used for one conversion of a large image (default 1; 0: one per core).
        virtual void SetNumDecompressionThreads(unsigned int numThreads) = 0;
        virtual unsigned int GetNumDecompressionThreads() const = 0;

        // A new image of destFormat; unsupported pairs throw CORVANTIS_ERR_IM_NOT_SUPPORTED.
        virtual ImagePtr Convert(const ImagePtr &srcImage, PixelFormatEnums destFormat) const = 0;
        // The same, written into destImage (an empty handle is given a new image).
        virtual void Convert(const ImagePtr &srcImage, ImagePtr &destImage, PixelFormatEnums destFormat) const = 0;
        // The images of the list converted to destFormat and stacked top to bottom into one
        // image; they must share their width.
        virtual ImagePtr Convert(const ImageList &srcImageList, PixelFormatEnums destFormat) const = 0;
        virtual void Convert(const ImageList &srcImageList, ImagePtr &destImage,
                             PixelFormatEnums destFormat) const = 0;

        // out = max * (in / max) ^ (1 / gamma), or ^ gamma when isGammaInverse, per
        // component; the pixel format is kept. gamma must be positive.
        virtual ImagePtr ApplyGamma(const ImagePtr &srcImage, float gamma, bool isGammaInverse = false) const = 0;
        virtual void ApplyGamma(const ImagePtr &srcImage, ImagePtr &destImage, float gamma,
                                bool isGammaInverse = false) const = 0;
    };
} // namespace Corvantis

#endif
