#ifndef CORVANTIS_IMAGE_H
#define CORVANTIS_IMAGE_H

#include "Interface/IImage.h"

namespace Corvantis
{
    // An image: pixel data, geometry, pixel format and acquisition metadata. Images are
    // made by Create or Load (or handed out by cameras and the image processor) and live
    // as long as an ImagePtr refers to them.
    class CORV_API Image : public IImage
    {
      public:
        // An empty image (no pixels, pixel format UNKNOWN_PIXELFORMAT).
        static ImagePtr Create();
        // A deep copy of image.
        static ImagePtr Create(const ImagePtr image);
        // A new image whose pixels are copied from pData: rows of width pixels of the given
        // format, tightly packed (height * ceil(width * bits per pixel / 8) bytes).
        static ImagePtr Create(size_t width, size_t height, size_t offsetX, size_t offsetY,
                               PixelFormatEnums pixelFormat, void *pData);
        // As above, copying dataSize bytes of a payload of the given type.
        static ImagePtr Create(size_t width, size_t height, size_t offsetX, size_t offsetY,
                               PixelFormatEnums pixelFormat, void *pData, TLPayloadType dataPayloadType,
                               size_t dataSize);

        // Reads an image file; the format follows the file's content, then its extension.
        static ImagePtr Load(const char *pFilename,
                             ImageFileFormat format = CORVANTIS_IMAGE_FILE_FORMAT_FROM_FILE_EXT);

        // Text describing an image status, or null for a value that is not a status.
        static const char *GetImageStatusDescription(ImageStatus status);

        ~Image() override;

        ColorProcessingAlgorithm GetColorProcessing() const override;
        void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY,
                        PixelFormatEnums pixelFormat) override;
        void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                        void *pData) override;
        void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                        void *pData, TLPayloadType dataPayloadType, size_t dataSize) override;
        void Release() override;
        uint64_t GetID() const override;
        uint64_t GetStreamIndex() const override;
        void *GetData() const override;
        void *GetPrivateData() const override;
        float GetDataAbsoluteMax() const override;
        float GetDataAbsoluteMin() const override;
        size_t GetBufferSize() const override;
        void DeepCopy(const ImagePtr pSrcImage) override;
        size_t GetWidth() const override;
        size_t GetHeight() const override;
        size_t GetStride() const override;
        size_t GetBitsPerPixel() const override;
        size_t GetNumChannels() const override;
        size_t GetXOffset() const override;
        size_t GetYOffset() const override;
        size_t GetXPadding() const override;
        size_t GetYPadding() const override;
        uint64_t GetFrameID() const override;
        ImagePayloadType GetImagePayloadType() const override;
        size_t GetPayloadType() const override;
        TLPayloadType GetTLPayloadType() const override;
        uint64_t GetTLPixelFormat() const override;
        TLPixelFormatNamespace GetTLPixelFormatNamespace() const override;
        GenICam::gcstring GetPixelFormatName() const override;
        PixelFormatEnums GetPixelFormat() const override;
        PixelFormatIntType GetPixelFormatIntType() const override;
        bool IsIncomplete() const override;
        size_t GetValidPayloadSize() const override;
        uint64_t GetChunkLayoutId() const override;
        uint64_t GetTimeStamp() const override;
        void Save(const char *pFilename,
                  ImageFileFormat format = CORVANTIS_IMAGE_FILE_FORMAT_FROM_FILE_EXT) const override;
        void Save(const char *pFilename, PNGOption &pOption) const override;
        void Save(const char *pFilename, PPMOption &pOption) const override;
        void Save(const char *pFilename, PGMOption &pOption) const override;
        void Save(const char *pFilename, TIFFOption &pOption) const override;
        void Save(const char *pFilename, JPEGOption &pOption) const override;
        void Save(const char *pFilename, JPG2Option &pOption) const override;
        void Save(const char *pFilename, BMPOption &pOption) const override;
        void Save(const char *pFilename, SIOption &pOption) const override;
        const ChunkData &GetChunkData() const override;
        void CalculateStatistics(ImageStatistics &pStatistics) override;
        bool HasCRC() const override;
        bool HasChunkData() const override;
        bool CheckCRC() const override;
        size_t GetImageSize() const override;
        bool IsInUse() override;
        ImageStatus GetImageStatus() const override;
        bool IsCompressed() const override;
        const void *GetImageData() const override;

        // The library's own state of an image; streams and the image processor fill images
        // through ImageAccess.
        struct ImageData;

      protected:
        Image();

      private:
        Image(const Image &) = delete;
        Image &operator=(const Image &) = delete;

        friend struct ImageAccess;
        ImageData *m_pImageData;
    };
} // namespace Corvantis

#endif
