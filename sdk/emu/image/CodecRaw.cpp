// RAW files (the image data as it is) and SI files: the same data behind a 128-byte
// little-endian header, so that any pixel format is saved and loaded exactly.
//
//   0  "CVSI"            4  u16 version (1)      6  u16 header size (128)
//   8  u32 pixel format  12 u32 TL payload type
//   16 u64 width, height, offsetX, offsetY, xPadding, yPadding
//   64 u64 payload bytes  72 u64 valid payload size  80 u64 frame ID  88 u64 timestamp
//   96 u32 CRC-32 of the valid payload  100 u32 image status  104.. zero
#include "ImageFile.h"

#include <algorithm>
#include <cstring>

namespace Corvantis
{
    namespace emu
    {
        namespace
        {
            constexpr size_t kHeader = 128;

            void Put(uint8_t *p, uint64_t v, int bytes)
            {
                for (int i = 0; i < bytes; ++i)
                    p[i] = static_cast<uint8_t>(v >> (8 * i));
            }

            uint64_t Get(const uint8_t *p, int bytes)
            {
                uint64_t v = 0;
                for (int i = 0; i < bytes; ++i)
                    v |= static_cast<uint64_t>(p[i]) << (8 * i);
                return v;
            }

            size_t PayloadBytes(const Image::ImageData &d)
            {
                return std::min(std::max(d.imageSize, d.validPayloadSize), d.bufferSize);
            }

            void WriteData(FILE *fp, const Image::ImageData &d, size_t bytes)
            {
                if (bytes)
                    std::fwrite(d.buffer.get(), 1, bytes, fp);
            }
        } // namespace

        void WriteRAW(const char *path, const Image::ImageData &d)
        {
            File f(path, "wb");
            WriteData(f.get(), d, PayloadBytes(d));
            f.Commit();
        }

        void WriteSI(const char *path, const Image::ImageData &d)
        {
            size_t bytes = PayloadBytes(d);
            uint8_t h[kHeader] = {};
            std::memcpy(h, "CVSI", 4);
            Put(h + 4, 1, 2);
            Put(h + 6, kHeader, 2);
            Put(h + 8, static_cast<uint32_t>(d.format->format), 4);
            Put(h + 12, static_cast<uint32_t>(d.tlPayloadType), 4);
            Put(h + 16, d.width, 8);
            Put(h + 24, d.height, 8);
            Put(h + 32, d.offsetX, 8);
            Put(h + 40, d.offsetY, 8);
            Put(h + 48, d.xPadding, 8);
            Put(h + 56, d.yPadding, 8);
            Put(h + 64, bytes, 8);
            Put(h + 72, d.validPayloadSize, 8);
            Put(h + 80, d.frameID, 8);
            Put(h + 88, d.timestamp, 8);
            Put(h + 96, PayloadCRC(d), 4);
            Put(h + 100, static_cast<uint32_t>(static_cast<int32_t>(d.status)), 4);
            File f(path, "wb");
            std::fwrite(h, 1, kHeader, f.get());
            WriteData(f.get(), d, bytes);
            f.Commit();
        }

        bool IsSI(const std::vector<uint8_t> &file)
        {
            return file.size() >= 8 && std::memcmp(file.data(), "CVSI", 4) == 0;
        }

        void ReadSI(const std::vector<uint8_t> &file, Image::ImageData &d)
        {
            if (file.size() < kHeader || !IsSI(file) || Get(&file[4], 2) != 1 || Get(&file[6], 2) != kHeader)
                ThrowIO("Not an SI file of a known version.");
            const uint8_t *h = file.data();
            const PixelFormatInfo *format = FindPixelFormat(static_cast<int>(Get(h + 8, 4)));
            if (!format)
                ThrowIO("The SI file names an unknown pixel format.");
            uint64_t width = Get(h + 16, 8), height = Get(h + 24, 8);
            uint64_t xPadding = Get(h + 48, 8), yPadding = Get(h + 56, 8);
            uint64_t bytes = Get(h + 64, 8), valid = Get(h + 72, 8);
            if (bytes != file.size() - kHeader || valid > bytes)
                ThrowIO("The SI file is truncated or inconsistent.");
            // the geometry must fit in the payload, which is no larger than the file
            size_t stride = 0, imageSize = 0;
            if (!Measure(width, height, *format, xPadding, yPadding, stride, imageSize) || imageSize > bytes)
                ThrowIO("The SI file holds less data than its geometry needs.");
            Allocate(d, width, height, Get(h + 32, 8), Get(h + 40, 8), *format, xPadding, yPadding, bytes);
            if (bytes)
                std::memcpy(d.buffer.get(), h + kHeader, bytes);
            d.tlPayloadType = static_cast<TLPayloadType>(Get(h + 12, 4));
            d.validPayloadSize = valid;
            d.frameID = Get(h + 80, 8);
            d.timestamp = Get(h + 88, 8);
            d.hasCRC = true;
            d.crc = static_cast<uint32_t>(Get(h + 96, 4));
            d.status = static_cast<ImageStatus>(static_cast<int32_t>(Get(h + 100, 4)));
        }
    } // namespace emu
} // namespace Corvantis
