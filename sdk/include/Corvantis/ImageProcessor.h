#ifndef CORVANTIS_IMAGEPROCESSOR_H
#define CORVANTIS_IMAGEPROCESSOR_H

#include "Interface/IImageProcessor.h"

namespace Corvantis
{
    // The image processor. Conversions read mono (8 to 16 bits, packed or not), Bayer,
    // RGB/BGR with or without alpha, YUV and YCbCr (4:4:4, 4:2:2, 4:1:1), bi-colour and
    // 3D-coordinate images, and write mono, RGB/BGR(a) and YUV/YCbCr formats (Bayer and
    // polarised mosaics only from the same mosaic). Bayer sources are demosaiced with the
    // processor's algorithm (default HQ_LINEAR); NONE keeps the mosaic: each pixel gets
    // only the colour its sensor site measured. Depths change by bit replication upwards
    // and truncation downwards, so that the full range maps to the full range and a round
    // trip through a deeper format is exact. Colour to grey uses Rec. 601 luma; YUV and
    // YCbCr use the Rec. 601 full-range matrix, the 601 and 709 families their studio
    // ranges.
    class CORV_API ImageProcessor : public IImageProcessor
    {
      public:
        ImageProcessor();
        ImageProcessor(const ImageProcessor &other);
        ImageProcessor &operator=(const ImageProcessor &other);
        ~ImageProcessor() override;

        void SetColorProcessing(ColorProcessingAlgorithm colorAlgorithm) override;
        ColorProcessingAlgorithm GetColorProcessing() const override;
        void SetNumDecompressionThreads(unsigned int numThreads) override;
        unsigned int GetNumDecompressionThreads() const override;
        ImagePtr Convert(const ImagePtr &srcImage, PixelFormatEnums destFormat) const override;
        void Convert(const ImagePtr &srcImage, ImagePtr &destImage, PixelFormatEnums destFormat) const override;
        ImagePtr Convert(const ImageList &srcImageList, PixelFormatEnums destFormat) const override;
        void Convert(const ImageList &srcImageList, ImagePtr &destImage, PixelFormatEnums destFormat) const override;
        ImagePtr ApplyGamma(const ImagePtr &srcImage, float gamma, bool applyGammaInverse = false) const override;
        void ApplyGamma(const ImagePtr &srcImage, ImagePtr &destImage, float gamma,
                        bool applyGammaInverse = false) const override;

      private:
        ColorProcessingAlgorithm m_colorAlgorithm;
        unsigned int m_numThreads;
        unsigned int m_reserved[6];
    };
} // namespace Corvantis

#endif
