// BMP (Windows bitmap, BITMAPINFOHEADER): 24-bit colour, or 8 bits per pixel with a
// palette: a grey ramp for grey images, a 6x7x6 colour cube for indexed colour images.
// Rows are stored bottom-up, each padded to a multiple of four bytes.
#include "ImageFile.h"

#include <cstring>

namespace Corvantis
{
    namespace emu
    {
        namespace
        {
            // Little-endian writers into a header buffer already sized by the caller.
            void Put16(std::vector<uint8_t> &b, size_t at, uint32_t v)
            {
                b[at] = static_cast<uint8_t>(v);
                b[at + 1] = static_cast<uint8_t>(v >> 8);
            }
            void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
            {
                for (int i = 0; i < 4; ++i)
                    b[at + i] = static_cast<uint8_t>(v >> (8 * i));
            }
            // Little-endian readers; the top byte is widened to 32 bits before the 24-bit shift,
            // so it cannot land in a signed int's sign bit.
            uint32_t Get16(const std::vector<uint8_t> &b, size_t at) { return b[at] | (b[at + 1] << 8); }
            uint32_t Get32(const std::vector<uint8_t> &b, size_t at)
            {
                return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
            }

            // Colour cube levels: 6 of red and blue, 7 of green (252 entries).
            uint8_t CubeIndex(uint8_t r, uint8_t g, uint8_t b)
            {
                // Rounds each component to its nearest cube level, red and blue 0..5 and green
                // 0..6, then packs them as ri*42 + gi*6 + bi; e.g. (255, 128, 0) gives levels 5,
                // 3, 0 and index 228.
                unsigned ri = (r * 5u + 127u) / 255u, gi = (g * 6u + 127u) / 255u, bi = (b * 5u + 127u) / 255u;
                return static_cast<uint8_t>(ri * 42 + gi * 6 + bi);
            }
        } // namespace

        void WriteBMP(const char *path, const Raster &in, bool indexed)
        {
            // The raster is brought to 8 bits per sample first, and colour images lose their alpha
            // channel.
            Raster r = ToDepth(in, 8);
            bool grey = r.channels == 1;
            if (!grey)
                r = DropAlpha(r);
            // Width and height go into signed 32-bit header fields.
            if (r.width > 0x7fffffff || r.height > 0x7fffffff)
                ThrowNotSupported("The image is too large for a BMP file.");
            bool eight = grey || indexed;
            // Rows are padded to four bytes, e.g. a width of 5 at 24 bits needs 15 bytes, stored
            // as 16.
            size_t rowBytes = (r.width * (eight ? 1 : 3) + 3) / 4 * 4;
            size_t paletteBytes = eight ? 256 * 4 : 0;
            // 14-byte file header, 40-byte info header, then 256 four-byte palette entries for
            // 8-bit output.
            size_t offset = 14 + 40 + paletteBytes;
            size_t imageBytes = rowBytes * r.height;
            // The whole file size has to fit the 32-bit size field at offset 2.
            if (imageBytes > 0xffffffffu - offset)
                ThrowNotSupported("The image is too large for a BMP file.");
            std::vector<uint8_t> head(offset, 0);
            head[0] = 'B';
            head[1] = 'M';
            Put32(head, 2, static_cast<uint32_t>(offset + imageBytes));
            Put32(head, 10, static_cast<uint32_t>(offset));
            Put32(head, 14, 40);
            Put32(head, 18, static_cast<uint32_t>(r.width));
            // A positive height marks bottom-up rows, matching the write loop below, which writes
            // the last row first.
            Put32(head, 22, static_cast<uint32_t>(r.height));
            Put16(head, 26, 1);
            Put16(head, 28, eight ? 8 : 24);
            Put32(head, 30, 0); // BI_RGB
            Put32(head, 34, static_cast<uint32_t>(imageBytes));
            Put32(head, 38, 2835); // 72 dpi
            Put32(head, 42, 2835);
            // 8-bit output declares all 256 palette entries; 0 means no palette for 24-bit.
            Put32(head, 46, eight ? 256 : 0);
            if (eight)
            {
                for (unsigned i = 0; i < 256; ++i)
                {
                    uint8_t *e = &head[54 + 4 * i];
                    if (grey)
                    {
                        // Grey ramp: entry i is (i, i, i), so each pixel's byte is its grey value.
                        e[0] = e[1] = e[2] = static_cast<uint8_t>(i);
                    }
                    else if (i < 252)
                    {
                        // Reverses CubeIndex, with entries stored as blue, green, red: entry 228
                        // gives red 5*51 = 255, green 3*255/6 = 127, blue 0. Entries 252 to 255
                        // stay black.
                        e[2] = static_cast<uint8_t>(i / 42 * 51);
                        e[1] = static_cast<uint8_t>((i / 6 % 7) * 255 / 6);
                        e[0] = static_cast<uint8_t>(i % 6 * 51);
                    }
                }
            }
            File f(path, "wb");
            std::fwrite(head.data(), 1, head.size(), f.get());
            // Only the first width*bytes-per-pixel bytes are overwritten on each row, so the
            // padding bytes stay zero for the whole file.
            std::vector<uint8_t> row(rowBytes, 0);
            // Counts y from height-1 down to 0 without unsigned wrap-around.
            for (size_t y = r.height; y-- > 0;)
            {
                const uint16_t *src = &r.data[y * r.width * r.channels];
                for (size_t x = 0; x < r.width; ++x)
                {
                    if (grey)
                    {
                        row[x] = static_cast<uint8_t>(src[x]);
                    }
                    else if (indexed)
                    {
                        const uint16_t *p = src + 3 * x;
                        row[x] = CubeIndex(static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]),
                                           static_cast<uint8_t>(p[2]));
                    }
                    else
                    {
                        // Samples are interleaved RGB in the raster, while BMP stores blue, green,
                        // red.
                        row[3 * x] = static_cast<uint8_t>(src[3 * x + 2]);
                        row[3 * x + 1] = static_cast<uint8_t>(src[3 * x + 1]);
                        row[3 * x + 2] = static_cast<uint8_t>(src[3 * x]);
                    }
                }
                std::fwrite(row.data(), 1, row.size(), f.get());
            }
            f.Commit();
        }

        // Parses an in-memory BMP of 8, 24 or 32 bits per pixel into an 8-bit raster: one channel
        // when an 8-bit file's palette is all grey, otherwise RGB, with a 32-bit file's fourth
        // byte ignored.
        Raster ReadBMP(const std::vector<uint8_t> &b)
        {
            if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
                ThrowIO("Not a BMP file.");
            uint32_t offset = Get32(b, 10);
            uint32_t headerSize = Get32(b, 14);
            // Any header of at least 40 bytes is accepted; only the BITMAPINFOHEADER fields are
            // read, and the palette is taken from just after the header.
            if (headerSize < 40 || 14 + static_cast<size_t>(headerSize) > b.size())
                ThrowIO("Unsupported BMP header.");
            int32_t width = static_cast<int32_t>(Get32(b, 18));
            int32_t height = static_cast<int32_t>(Get32(b, 22));
            unsigned bpp = Get16(b, 28);
            uint32_t compression = Get32(b, 30);
            uint32_t colours = Get32(b, 46);
            bool topDown = height < 0;
            // A negative height means top-down rows; INT32_MIN is rejected because negating it
            // overflows.
            if (width <= 0 || height == 0 || height == INT32_MIN)
                ThrowIO("The BMP file has an invalid size.");
            size_t w = static_cast<size_t>(width), h = static_cast<size_t>(topDown ? -height : height);
            // BI_BITFIELDS is accepted for 32-bit files with the usual masks only
            bool bitfields = compression == 3 && bpp == 32 && Get32(b, 54) == 0x00ff0000 &&
                             Get32(b, 58) == 0x0000ff00 && Get32(b, 62) == 0x000000ff;
            if ((compression != 0 && !bitfields) || (bpp != 8 && bpp != 24 && bpp != 32))
                ThrowNotSupported("Only uncompressed 8-, 24- and 32-bit BMP files can be read.");
            // Row stride in the file, e.g. a width of 3 at 24 bits is 9 bytes padded to 12.
            size_t rowBytes = (w * (bpp / 8) + 3) / 4 * 4;
            // Checks that h whole rows fit between offset and the end of the data.
            if (w > b.size() || offset > b.size() || h > (b.size() - offset) / rowBytes)
                ThrowIO("The BMP file ends early.");
            Raster r;
            r.width = w;
            r.height = h;
            r.bits = 8;
            // The palette starts zeroed, so indices beyond the colours actually read come out
            // black.
            std::vector<uint8_t> palette(256 * 3, 0);
            bool greyPalette = true;
            if (bpp == 8)
            {
                // A count of 0, or more than 256, is read as the full 256.
                if (colours == 0 || colours > 256)
                    colours = 256;
                size_t at = 14 + headerSize;
                // Also stops at the end of the data; the bound guarantees the three colour bytes
                // of an entry exist.
                for (uint32_t i = 0; i < colours && at + 4 * i + 2 < b.size(); ++i)
                {
                    const uint8_t *e = &b[at + 4 * i];
                    palette[3 * i] = e[2];
                    palette[3 * i + 1] = e[1];
                    palette[3 * i + 2] = e[0];
                    // The image is read as grey only if every entry read has equal blue, green and
                    // red.
                    greyPalette = greyPalette && e[0] == e[1] && e[1] == e[2];
                }
            }
            r.channels = (bpp == 8 && greyPalette) ? 1 : 3;
            r.data.resize(r.Samples());
            for (size_t y = 0; y < h; ++y)
            {
                // Bottom-up files are flipped here, so the output raster is always stored
                // top-down.
                const uint8_t *src = &b[offset + (topDown ? y : h - 1 - y) * rowBytes];
                uint16_t *out = &r.data[y * w * r.channels];
                for (size_t x = 0; x < w; ++x)
                {
                    if (bpp == 8)
                    {
                        const uint8_t *p = &palette[3 * src[x]];
                        if (r.channels == 1)
                            out[x] = p[0];
                        else
                            for (int k = 0; k < 3; ++k)
                                out[3 * x + k] = p[k];
                    }
                    else
                    {
                        // 24- and 32-bit pixels share this path with a stride of 3 or 4 bytes;
                        // blue, green, red become red, green, blue.
                        const uint8_t *p = src + x * (bpp / 8);
                        out[3 * x] = p[2];
                        out[3 * x + 1] = p[1];
                        out[3 * x + 2] = p[0];
                    }
                }
            }
            return r;
        }
    } // namespace emu
} // namespace Corvantis
