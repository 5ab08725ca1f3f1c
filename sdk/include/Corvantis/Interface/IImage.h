#ifndef CORVANTIS_INTERFACE_IIMAGE_H
#define CORVANTIS_INTERFACE_IIMAGE_H

#include <cstddef>
#include <cstdint>

#include "../CorvantisDefs.h"
#include "../ImagePtr.h"
#include "../GenICam/GCString.h"

namespace Corvantis
{
    class ChunkData;
    class ImageStatistics;

    // An image: pixel data, geometry, pixel format and acquisition metadata.
    //
    // Rows are stored top to bottom; a row holds GetWidth() pixels in GetBitsPerPixel() bits
    // each, followed by GetXPadding() bytes, so that rows are GetStride() bytes apart.
    class CORV_API IImage
    {
      public:
        virtual ~IImage() = default;

        // Demosaicing algorithm that produced this image (NONE for camera and file images).
        virtual ColorProcessingAlgorithm GetColorProcessing() const = 0;

        // Gives the image a new geometry and pixel format. Without data the pixels are zero;
        // with data, the rows are copied from pData (tightly packed, no padding); with a
        // payload type and size, dataSize bytes are copied (compressed payloads keep their
        // size; an uncompressed payload shorter than the geometry makes the image incomplete).
        virtual void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY,
                                PixelFormatEnums pixelFormat) = 0;
        virtual void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY,
                                PixelFormatEnums pixelFormat, void *pData) = 0;
        virtual void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY,
                                PixelFormatEnums pixelFormat, void *pData, TLPayloadType dataPayloadType,
                                size_t dataSize) = 0;

        // Gives an image of a stream back to its camera: it no longer counts as in use.
        // Releasing an image that is not in use does nothing.
        virtual void Release() = 0;

        virtual uint64_t GetID() const = 0;
        virtual uint64_t GetStreamIndex() const = 0;

        // The pixel data, GetImageSize() bytes, owned by the image (null for an empty image).
        virtual void *GetData() const = 0;
        virtual void *GetPrivateData() const = 0;

        // Largest and smallest value a pixel component of this pixel format can hold.
        virtual float GetDataAbsoluteMax() const = 0;
        virtual float GetDataAbsoluteMin() const = 0;

        // Bytes allocated for the image data (at least GetImageSize()).
        virtual size_t GetBufferSize() const = 0;

        // Makes this image a copy of pSrcImage: data, geometry and metadata.
        virtual void DeepCopy(const ImagePtr pSrcImage) = 0;

        virtual size_t GetWidth() const = 0;
        virtual size_t GetHeight() const = 0;
        virtual size_t GetStride() const = 0;
        virtual size_t GetBitsPerPixel() const = 0;
        virtual size_t GetNumChannels() const = 0;
        virtual size_t GetXOffset() const = 0;
        virtual size_t GetYOffset() const = 0;
        virtual size_t GetXPadding() const = 0;
        virtual size_t GetYPadding() const = 0;
        virtual uint64_t GetFrameID() const = 0;
        virtual ImagePayloadType GetImagePayloadType() const = 0;
        virtual size_t GetPayloadType() const = 0;
        virtual TLPayloadType GetTLPayloadType() const = 0;

        // GenICam pixel format code and its namespace (0 and UNKNOWN for non-standard formats).
        virtual uint64_t GetTLPixelFormat() const = 0;
        virtual TLPixelFormatNamespace GetTLPixelFormatNamespace() const = 0;

        // Name of the pixel format without its prefix: "Mono8", "BayerRG12p".
        virtual GenICam::gcstring GetPixelFormatName() const = 0;
        virtual PixelFormatEnums GetPixelFormat() const = 0;
        virtual PixelFormatIntType GetPixelFormatIntType() const = 0;

        virtual bool IsIncomplete() const = 0;
        virtual size_t GetValidPayloadSize() const = 0;
        virtual uint64_t GetChunkLayoutId() const = 0;
        virtual uint64_t GetTimeStamp() const = 0;

        // Writes the image to a file. The format follows the file extension unless given:
        // .pgm .ppm .bmp .jpg/.jpeg .jp2/.j2k .tif/.tiff .png .raw. Pixel formats a file
        // format cannot hold are converted first: deep formats to 16 bits (8 for JPEG and BMP),
        // YUV and bi-colour formats to RGB, Bayer and other mosaics are written as grey
        // values, colour to grey for PGM, grey to RGB for PPM. SIOption writes the raw data
        // behind a header that keeps the pixel format, geometry and CRC, so Load restores
        // the image exactly.
        virtual void Save(const char *pFilename,
                          ImageFileFormat format = CORVANTIS_IMAGE_FILE_FORMAT_FROM_FILE_EXT) const = 0;
        virtual void Save(const char *pFilename, PNGOption &pOption) const = 0;
        virtual void Save(const char *pFilename, PPMOption &pOption) const = 0;
        virtual void Save(const char *pFilename, PGMOption &pOption) const = 0;
        virtual void Save(const char *pFilename, TIFFOption &pOption) const = 0;
        virtual void Save(const char *pFilename, JPEGOption &pOption) const = 0;
        virtual void Save(const char *pFilename, JPG2Option &pOption) const = 0;
        virtual void Save(const char *pFilename, BMPOption &pOption) const = 0;
        virtual void Save(const char *pFilename, SIOption &pOption) const = 0;

        // Chunk data sent with the image; throws when the image has none.
        virtual const ChunkData &GetChunkData() const = 0;
        virtual void CalculateStatistics(ImageStatistics &pStatistics) = 0;

        // CRC: HasCRC tells whether the image carries a checksum of its payload (images of
        // streams with CRC checking, SI files); CheckCRC recomputes it and compares.
        virtual bool HasCRC() const = 0;
        virtual bool HasChunkData() const = 0;
        virtual bool CheckCRC() const = 0;

        // Bytes of image data: GetStride() * GetHeight() plus the trailing padding.
        virtual size_t GetImageSize() const = 0;
        virtual bool IsInUse() = 0;
        virtual ImageStatus GetImageStatus() const = 0;
        virtual bool IsCompressed() const = 0;
        virtual const void *GetImageData() const = 0;
    };
} // namespace Corvantis

#endif
