// Image files: pixel data converted to and from the plain rasters the codecs take, and
// one reader and writer per file format.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ImageData.h"

namespace Corvantis
{
    namespace emu
    {
        // Interleaved grey (1), RGB (3) or RGBA (4) samples, row after row.
        struct Raster
        {
            size_t width = 0;
            size_t height = 0;
            unsigned channels = 1;
            unsigned bits = 8;       // significant bits of an integer sample (1 to 16)
            bool isFloat = false;
            std::vector<uint16_t> data;  // integer samples
            std::vector<float> fdata;    // float samples

            size_t Samples() const { return width * height * channels; }
        };

        // Pixel data -> raster: unpacks, reorders to RGB(A), converts YUV and bi-colour to
        // RGB, offsets signed values to unsigned. Mosaics stay one grey channel. Throws
        // CORVANTIS_ERR_IM_NOT_SUPPORTED for compressed and two-component formats.
        Raster Decode(const Image::ImageData &image);

        // Raster -> pixel format that holds it exactly (Mono8/10/12/14/16, RGB.., RGBa..,
        // Mono32f, RGB32f, RGBa32f) and its data.
        void Encode(const Raster &r, Image::ImageData &image);

        // Sample conversions between bit depths: to 8 bits drops low bits, to 16 bits
        // replicates the high bits (so that the full range maps to the full range).
        inline uint8_t To8(uint16_t v, unsigned bits)
        {
            if (bits >= 8)
                return static_cast<uint8_t>(v >> (bits - 8));
            return static_cast<uint8_t>((v * 255u) / ((1u << bits) - 1u));
        }
        inline uint16_t To16(uint16_t v, unsigned bits)
        {
            if (bits >= 16)
                return v;
            if (bits >= 8)
                return static_cast<uint16_t>((v << (16 - bits)) | (v >> (2 * bits - 16)));
            return static_cast<uint16_t>((v * 65535u) / ((1u << bits) - 1u));
        }

        // Raster variants the codecs need.
        Raster ToGrey(const Raster &r);         // luma of colour rasters
        Raster ToRGB(const Raster &r);          // grey replicated, alpha dropped
        Raster DropAlpha(const Raster &r);
        Raster ToDepth(const Raster &r, unsigned bits);  // 8 or 16 bits

        // A file open for the lifetime of the object; Throws CORVANTIS_ERR_IO.
        class File
        {
          public:
            File(const char *path, const char *mode);
            ~File();
            File(const File &) = delete;
            File &operator=(const File &) = delete;
            FILE *get() const { return m_f; }
            // Writers call this last: a failed flush is an error, and a file that was not
            // completed is removed.
            void Commit();

          private:
            FILE *m_f = nullptr;
            std::string m_path;
            bool m_writing = false;
            bool m_committed = false;
        };

        // Readers refuse files announcing more pixels than this before allocating.
        constexpr size_t kMaxPixels = size_t(1) << 28;
        inline bool TooLarge(size_t width, size_t height)
        {
            return width == 0 || height == 0 || width > kMaxPixels || height > kMaxPixels / width;
        }

        [[noreturn]] void ThrowIO(const std::string &message);
        [[noreturn]] void ThrowNotSupported(const std::string &message);

        std::vector<uint8_t> ReadAll(const char *path);

        void WritePNM(const char *path, const Raster &r, bool colour, bool binary);
        Raster ReadPNM(const std::vector<uint8_t> &file);

        void WriteBMP(const char *path, const Raster &r, bool indexed);
        Raster ReadBMP(const std::vector<uint8_t> &file);

        void WritePNG(const char *path, const Raster &r, bool interlaced, unsigned level);
        Raster ReadPNG(const char *path);

        void WriteJPEG(const char *path, const Raster &r, unsigned quality, bool progressive);
        Raster ReadJPEG(const std::vector<uint8_t> &file);

        void WriteJP2(const char *path, const Raster &r, unsigned quality, bool codestream);
        Raster ReadJP2(const char *path, bool codestream);

        void WriteTIFF(const char *path, const Raster &r, int compression);
        Raster ReadTIFF(const char *path);

        // Raw data; SI adds a header with geometry, pixel format and CRC.
        void WriteRAW(const char *path, const Image::ImageData &image);
        void WriteSI(const char *path, const Image::ImageData &image);
        bool IsSI(const std::vector<uint8_t> &file);
        void ReadSI(const std::vector<uint8_t> &file, Image::ImageData &image);
    } // namespace emu
} // namespace Corvantis
