#ifndef CORVANTIS_IMAGELIST_H
#define CORVANTIS_IMAGELIST_H

#include "Interface/IImageList.h"

namespace Corvantis
{
    // The image list. Copies share the images (they copy the handles).
    //
    // Save/Load file format (all integers little-endian):
    //   file header, 16 bytes: magic "CORVIMGL" (8 bytes), uint32 version (1),
    //                          uint32 number of images
    //   then per image one record:
    //     uint32 record magic "IMG1" (0x31474D49), uint32 header length H (bytes after this
    //     field up to the data, currently 156; readers skip what they do not know)
    //     int32  pixel format (PixelFormatEnums), char[32] pixel format name (NUL padded;
    //            checked against the value on load)
    //     uint64 width, height, offsetX, offsetY, xPadding, yPadding
    //     int32  TL payload type, image payload type, image status, colour processing
    //     uint64 image ID, stream index, frame ID, timestamp, chunk layout ID
    //     uint32 flags (bit 0: the image carries a payload CRC), uint32 that CRC
    //     uint64 data length D (GetImageSize()), then D bytes of image data (rows with
    //            their padding, as in memory)
    //     uint32 CRC-32 of the record from the record magic to the end of the data
    //   file trailer: uint32 "END1" (0x31444E45), uint32 CRC-32 of the whole file before it.
    // Load checks every length against the file before allocating and every CRC; a
    // damaged, truncated or foreign file throws CORVANTIS_ERR_IO and yields nothing.
    // Chunk data is not saved.
    class CORV_API ImageList : public IImageList
    {
      public:
        ImageList();
        ImageList(const ImageList &other);
        ImageList &operator=(const ImageList &other);
        ~ImageList() override;

        const ImagePtr operator[](unsigned int index) const override;
        unsigned int GetSize() const override;
        ImagePtr GetByIndex(unsigned int index) const override;
        ImagePtr GetByPixelFormat(PixelFormatEnums pixelFormat) const override;
        ImagePtr GetByStreamIndex(uint64_t streamIndex) const override;
        ImagePtr GetByPayloadType(ImagePayloadType payloadType) const override;
        void Clear() override;
        void RemoveByIndex(unsigned int index) override;
        void RemoveByPixelFormat(PixelFormatEnums pixelFormat) override;
        void RemoveByStreamIndex(uint64_t streamIndex) override;
        void RemoveByPayloadType(ImagePayloadType payloadType) override;
        void Append(const ImageList &list) override;
        void Add(const ImagePtr image) override;
        void Release() override;
        void Save(const char *filename) const override;

        // Reads a list written by Save.
        static ImageList Load(const char *filename);

        struct ImageListData;

      private:
        ImageListData *m_pData;
    };
} // namespace Corvantis

#endif
