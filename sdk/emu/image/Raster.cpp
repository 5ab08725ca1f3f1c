// Pixel data <-> rasters, and the file helpers the codecs share.
#include "ImageFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace Corvantis
{
    namespace emu
    {
        void ThrowIO(const std::string &message) { CORV_THROW(CORVANTIS_ERR_IO, message.c_str()); }

        void ThrowNotSupported(const std::string &message)
        {
            CORV_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED, message.c_str());
        }

        // Only a mode that starts with 'w' counts as writing. That arms removal of the file in the
        // destructor until Commit succeeds.
        File::File(const char *path, const char *mode) : m_path(path), m_writing(mode[0] == 'w')
        {
            m_f = std::fopen(path, mode);
            // Failure throws with the C library's text for errno, so no File exists without an
            // open stream.
            if (!m_f)
                ThrowIO(std::string("Unable to open file '") + path + "' for " + (m_writing ? "writing" : "reading") +
                        ": " + std::strerror(errno) + ".");
        }

        File::~File()
        {
            if (m_f)
                std::fclose(m_f);
            // A writer that throws or returns before Commit leaves no partial file, because the
            // file is deleted here. After Commit, m_f is null, so the stream is not closed twice.
            if (m_writing && !m_committed)
                std::remove(m_path.c_str());
        }

        void File::Commit()
        {
            // The error flag is read before fclose, because the stream can no longer be queried
            // once it is closed.
            bool ok = std::ferror(m_f) == 0;
            // fclose comes first in the expression so it always runs, even when ok is already
            // false. A failed close, which flushes buffered data, also fails the commit.
            ok = std::fclose(m_f) == 0 && ok;
            // Cleared before any throw, so the destructor does not close the stream again. On
            // failure m_committed stays false and the destructor removes the file.
            m_f = nullptr;
            if (!ok)
                ThrowIO("Unable to write file '" + m_path + "'.");
            m_committed = true;
        }

        std::vector<uint8_t> ReadAll(const char *path)
        {
            File f(path, "rb");
            std::vector<uint8_t> out;
            uint8_t chunk[65536];
            size_t n;
            // Reads in 64 KiB chunks until fread returns 0. That happens both at end of file and
            // on a read error.
            while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0)
                out.insert(out.end(), chunk, chunk + n);
            // Tells a read error apart from a normal end of file. The reading File removes nothing
            // when it closes.
            if (std::ferror(f.get()))
                ThrowIO(std::string("Unable to read file '") + path + "'.");
            return out;
        }

        namespace
        {
            // Pixels of one group of storage components: YUV 4:2:2 pairs, 4:1:1 quads,
            // bi-colour pairs; one otherwise.
            unsigned PixelsPerGroup(const PixelFormatInfo &f)
            {
                // Two-pixel layouts share one chroma pair (U and V, or R and B) between two Y or G
                // values. The six-letter layouts carry four Y values with one U and one V.
                std::string l = f.layout;
                if (l == "UYVY" || l == "YUYV" || l == "RGBG" || l == "BGRG")
                    return 2;
                if (l == "UYYVYY" || l == "YYUYYV")
                    return 4;
                return 1;
            }

            bool Mosaic(const PixelFormatInfo &f)
            {
                return f.kind == PixelKind::bayer || f.kind == PixelKind::bayerpolarized || f.kind == PixelKind::scf;
            }

            unsigned CompsPerGroup(const PixelFormatInfo &f)
            {
                // Mosaic, raw and polarized formats store one component per pixel whatever their
                // layout string says. Otherwise each layout letter is one component, so 'UYVY'
                // gives 4 and 'RGB' gives 3.
                if (Mosaic(f) || f.kind == PixelKind::raw || f.kind == PixelKind::polarized)
                    return 1;
                return static_cast<unsigned>(std::strlen(f.layout));
            }

            // Little-endian container of one unpacked component: 8 bits take 1 byte, 10 bits take
            // 2 and 32 bits take 4.
            unsigned ContainerBytes(unsigned cbits) { return cbits <= 8 ? 1 : cbits <= 16 ? 2 : 4; }

            // Reads n components of one row (or plane row) into out; bytes past rowBytes read as 0.
            class RowReader
            {
              public:
                RowReader(const uint8_t *row, size_t rowBytes) : m_row(row), m_bytes(rowBytes) {}

                // Reads past the valid bytes return 0. A row cut short by the image size therefore
                // decodes as zeros instead of reading outside the buffer.
                uint8_t Byte(size_t i) const { return i < m_bytes ? m_row[i] : 0; }

                // Components sit in consecutive containers, least significant byte first. With
                // cbits 12, component i comes from bytes 2i and 2i+1.
                void Unpacked(unsigned cbits, size_t n, uint32_t *out) const
                {
                    unsigned c = ContainerBytes(cbits);
                    for (size_t i = 0; i < n; ++i)
                    {
                        uint32_t v = 0;
                        for (unsigned b = 0; b < c; ++b)
                            v |= static_cast<uint32_t>(Byte(i * c + b)) << (8 * b);
                        out[i] = v;
                    }
                }

                void BitStream(unsigned cbits, size_t n, uint32_t *out) const
                {
                    uint32_t mask = (1u << cbits) - 1;
                    for (size_t i = 0; i < n; ++i)
                    {
                        size_t bit = i * cbits;
                        size_t byte = bit / 8;
                        // Takes a 24-bit window that starts at the byte holding the component's
                        // first bit, then shifts and masks it. For cbits 10 and i = 3, bit 30 is
                        // bit 6 of byte 3, so the top two bits of byte 3 and all of byte 4 form
                        // the value.
                        uint32_t w = Byte(byte) | (Byte(byte + 1) << 8) | (Byte(byte + 2) << 16);
                        out[i] = (w >> (bit % 8)) & mask;
                    }
                }

                // Two values in three bytes: the high bits in bytes 0 and 2, the low bits
                // in the two nibbles of byte 1.
                void Gev(unsigned cbits, size_t n, uint32_t *out) const
                {
                    // For cbits 12, low is 4 and lowMask is 0xF. With bytes B0, M, B2, the even
                    // value is B0<<4 | M&0xF and the odd value is B2<<4 | (M>>4)&0xF. Both values
                    // of a pair use the three bytes starting at i/2*3.
                    unsigned low = cbits - 8;
                    uint32_t lowMask = (1u << low) - 1;
                    for (size_t i = 0; i < n; ++i)
                    {
                        size_t pair = i / 2 * 3;
                        uint8_t mid = Byte(pair + 1);
                        if (i % 2 == 0)
                            out[i] = (static_cast<uint32_t>(Byte(pair)) << low) | (mid & lowMask);
                        else
                            out[i] = (static_cast<uint32_t>(Byte(pair + 2)) << low) | ((mid >> 4) & lowMask);
                    }
                }

              private:
                const uint8_t *m_row;
                size_t m_bytes;
            };

            float Float(uint32_t bits)
            {
                float f;
                // Reinterprets the 32 stored bits as the float they encode, copying them rather
                // than casting a pointer.
                std::memcpy(&f, &bits, sizeof f);
                return f;
            }

            uint16_t Clamp(double v, double max)
            {
                // !(v > 0) sends negatives and NaN to 0 alike. Values in range round to nearest by
                // adding 0.5 before truncation.
                if (!(v > 0))
                    return 0;
                if (v > max)
                    v = max;
                return static_cast<uint16_t>(v + 0.5);
            }

            // Y, U (Cb), V (Cr) -> R, G, B at the same bit depth.
            void YuvToRgb(PixelKind kind, unsigned bits, double y, double u, double v, uint16_t *rgb)
            {
                // At 8 bits, max is 255, mid (the chroma zero) is 128 and s is 1. At 10 bits they
                // are 1023, 512 and 4, so the studio-range offsets scale with depth.
                double max = static_cast<double>((1u << bits) - 1);
                double mid = static_cast<double>(1u << (bits - 1));
                double s = static_cast<double>(1u << (bits - 8));
                double kr = 1.402, kgu = 0.344136, kgv = 0.714136, kb = 1.772;
                // Centres chroma on zero before any scaling. In full range at 8 bits, Y, U and V
                // of 128 each give grey 128, 128, 128.
                u -= mid;
                v -= mid;
                if (kind == PixelKind::ycbcr601 || kind == PixelKind::ycbcr709)
                {
                    // studio range: Y from 16 to 235, chroma 16 to 240 (at 8 bits)
                    y = (y - 16 * s) * 255.0 / 219.0;
                    u *= 255.0 / 224.0;
                    v *= 255.0 / 224.0;
                }
                // 709 uses its own red, green and blue coefficients. The yuv and ycbcr kinds keep
                // the 601 ones and skip the range stretch.
                if (kind == PixelKind::ycbcr709)
                {
                    kr = 1.5748;
                    kgu = 0.187324;
                    kgv = 0.468124;
                    kb = 1.8556;
                }
                rgb[0] = Clamp(y + kr * v, max);
                rgb[1] = Clamp(y - kgu * u - kgv * v, max);
                rgb[2] = Clamp(y + kb * u, max);
            }

            void DecodePlanar(const Image::ImageData &d, Raster &r)
            {
                const PixelFormatInfo &f = *d.format;
                unsigned nc = f.channels;
                bool packed = f.packing == Packing::pplanarp;
                // Planes follow one another with no stride or padding. A bit-packed plane row
                // rounds up to whole bytes: 5 pixels of 10 bits take (50+7)/8 = 7 bytes. Unpacked
                // rows take one container per pixel.
                size_t planeRow = packed ? (d.width * f.cbits + 7) / 8 : d.width * ContainerBytes(f.cbits);
                size_t planeBytes = planeRow * d.height;
                std::vector<uint32_t> comps(d.width);
                const uint8_t *base = d.buffer.get();
                for (unsigned c = 0; c < nc; ++c)
                {
                    for (size_t y = 0; y < d.height; ++y)
                    {
                        // Plane c starts at c × planeBytes, and its row y starts planeRow × y
                        // bytes later.
                        size_t offset = c * planeBytes + y * planeRow;
                        // A row starting at or past imageSize gets avail 0 and decodes as zeros. A
                        // row crossing imageSize is cut short.
                        size_t avail = offset < d.imageSize ? std::min(planeRow, d.imageSize - offset) : 0;
                        RowReader rr(base + (avail ? offset : 0), avail);
                        if (packed)
                            rr.BitStream(f.cbits, d.width, comps.data());
                        else
                            rr.Unpacked(f.cbits, d.width, comps.data());
                        for (size_t x = 0; x < d.width; ++x)
                        {
                            // Puts plane values back in interleaved order: component c of each
                            // pixel goes to raster channel c.
                            size_t at = (y * d.width + x) * r.channels + c;
                            if (r.isFloat)
                                r.fdata[at] = Float(comps[x]);
                            else
                                r.data[at] = static_cast<uint16_t>(comps[x]);
                        }
                    }
                }
            }
        } // namespace

        Raster Decode(const Image::ImageData &d)
        {
            const PixelFormatInfo &f = *d.format;
            // These formats are rejected before anything is allocated, since they have no
            // per-pixel grey or colour reading here.
            if (f.kind == PixelKind::compressed || f.packing == Packing::pcompressed)
                ThrowNotSupported(std::string("Pixel format ") + f.name + " holds compressed data; convert it first.");
            if (f.kind == PixelKind::unknown)
                ThrowNotSupported("The image has no known pixel format.");
            if (f.kind == PixelKind::coord3d && f.channels == 2)
                ThrowNotSupported(std::string("Pixel format ") + f.name + " has no grey or colour equivalent.");

            Raster r;
            r.width = d.width;
            r.height = d.height;
            r.isFloat = f.intType == CORVANTIS_INT_TYPE_FLOAT32;
            // Float formats report 32 bits and integer formats their component width. For 5-6-5
            // this is changed to 8 below.
            r.bits = r.isFloat ? 32 : f.cbits;
            bool colour = f.kind == PixelKind::rgb || f.kind == PixelKind::yuv || f.kind == PixelKind::ycbcr ||
                          f.kind == PixelKind::ycbcr601 || f.kind == PixelKind::ycbcr709 ||
                          f.kind == PixelKind::bicolor || (f.kind == PixelKind::coord3d && f.channels == 3);
            // Colour kinds get 3 channels, or 4 when the format has four components. All other
            // kinds, mosaics included, get one grey channel.
            r.channels = colour ? (f.channels == 4 ? 4 : 3) : 1;
            if (r.isFloat)
                r.fdata.assign(r.Samples(), 0.0f);
            else
                r.data.assign(r.Samples(), 0);
            // An empty image returns its empty, already sized raster before any buffer is read.
            if (d.width == 0 || d.height == 0)
                return r;

            if (f.packing == Packing::pplanar || f.packing == Packing::pplanarp)
            {
                DecodePlanar(d, r);
                return r;
            }

            unsigned ppg = PixelsPerGroup(f);
            unsigned cpg = CompsPerGroup(f);
            // Whole groups are unpacked. A width of 5 in UYVY decodes 3 groups, or 12 components;
            // the sixth pixel's values are read but not written.
            size_t groups = (d.width + ppg - 1) / ppg;
            std::vector<uint32_t> comps(groups * cpg);
            // Row bytes exclude xPadding, so padding is never read as pixels, while stride still
            // steps from one row to the next.
            size_t rowBytes = d.stride - d.xPadding;
            bool isSigned = f.intType == CORVANTIS_INT_TYPE_INT8 || f.intType == CORVANTIS_INT_TYPE_INT16;
            // XOR with the sign bit turns two's complement into offset binary while keeping the
            // order. For Int8, stored 0x80 (−128) becomes 0, 0 becomes 128 and 0x7F (127) becomes
            // 255.
            uint32_t signFlip = isSigned ? (1u << (f.cbits - 1)) : 0;
            if (f.packing == Packing::p565)
                r.bits = 8;

            // component index of R, G, B, A (or A, B, C) in a pixel of an RGB-like layout
            int order[4] = {0, 1, 2, 3};
            std::string layout = f.layout;
            if (f.kind == PixelKind::rgb)
            {
                // For rgb kinds, order maps each raster channel to its position in the stored
                // pixel: layout 'BGR' puts R at 2, G at 1 and B at 0. Other kinds keep storage
                // order.
                order[0] = static_cast<int>(layout.find('R'));
                order[1] = static_cast<int>(layout.find('G'));
                order[2] = static_cast<int>(layout.find('B'));
                order[3] = static_cast<int>(layout.find('a'));
            }

            for (size_t y = 0; y < d.height; ++y)
            {
                size_t offset = y * d.stride;
                size_t avail = offset < d.imageSize ? std::min(rowBytes, d.imageSize - offset) : 0;
                RowReader rr(d.buffer.get() + (avail ? offset : 0), avail);
                size_t n = comps.size();
                switch (f.packing)
                {
                case Packing::plsb:
                    rr.BitStream(f.cbits, n, comps.data());
                    break;
                case Packing::pgev:
                    rr.Gev(f.cbits, n, comps.data());
                    break;
                case Packing::p565:
                case Packing::pp32:
                {
                    // one word per pixel, components from the least significant bits up
                    unsigned wordBits = f.packing == Packing::p565 ? 16 : 32;
                    std::vector<uint32_t> words(d.width);
                    rr.Unpacked(wordBits, d.width, words.data());
                    for (size_t x = 0; x < d.width; ++x)
                    {
                        uint32_t w = words[x];
                        if (f.packing == Packing::p565)
                        {
                            // Each 5-bit or 6-bit field widens to 8 bits by bit replication. 5-bit
                            // 31 becomes (31<<3)|(31>>2) = 255, and 6-bit 63 becomes 252|3 = 255.
                            uint32_t a = w & 31, b = (w >> 5) & 63, c = (w >> 11) & 31;
                            comps[x * 3] = (a << 3) | (a >> 2);
                            comps[x * 3 + 1] = (b << 2) | (b >> 4);
                            comps[x * 3 + 2] = (c << 3) | (c >> 2);
                        }
                        else
                        {
                            // Three 10-bit fields start at bits 0, 10 and 20. Bits 30 and 31 of
                            // the word are not read.
                            comps[x * 3] = w & 1023;
                            comps[x * 3 + 1] = (w >> 10) & 1023;
                            comps[x * 3 + 2] = (w >> 20) & 1023;
                        }
                    }
                    break;
                }
                default:
                    rr.Unpacked(f.cbits, n, comps.data());
                    break;
                }

                size_t rowAt = y * d.width * r.channels;
                // Float components get no sign offset and no colour conversion; they are only
                // reordered into raster channels.
                if (r.isFloat)
                {
                    for (size_t x = 0; x < d.width; ++x)
                        for (unsigned c = 0; c < r.channels; ++c)
                            r.fdata[rowAt + x * r.channels + c] = Float(comps[x * cpg + order[c]]);
                    continue;
                }
                uint16_t *out = r.data.data() + rowAt;
                switch (f.kind)
                {
                case PixelKind::rgb:
                case PixelKind::coord3d:
                    for (size_t x = 0; x < d.width; ++x)
                        for (unsigned c = 0; c < r.channels; ++c)
                            out[x * r.channels + c] = static_cast<uint16_t>(comps[x * cpg + order[c]] ^ signFlip);
                    break;
                case PixelKind::yuv:
                case PixelKind::ycbcr:
                case PixelKind::ycbcr601:
                case PixelKind::ycbcr709:
                {
                    // In UYVY (ppg 2, cpg 4), pixel 3 uses group 1, which is comps 4 to 7. U is at
                    // 0 and V at 2 within the group, and the loop finds the pixel's second Y at
                    // position 3.
                    size_t uAt = layout.find('U'), vAt = layout.find('V');
                    for (size_t x = 0; x < d.width; ++x)
                    {
                        const uint32_t *g = &comps[x / ppg * cpg];
                        // the (x % ppg)-th Y of the group
                        size_t yAt = 0;
                        for (unsigned k = 0, seen = 0; k < cpg; ++k)
                            if (layout[k] == 'Y' && seen++ == x % ppg)
                            {
                                yAt = k;
                                break;
                            }
                        // The conversion runs at the format's component width, so the RGB output
                        // keeps r.bits.
                        YuvToRgb(f.kind, f.cbits, g[yAt], g[uAt], g[vAt], out + x * 3);
                    }
                    break;
                }
                case PixelKind::bicolor:
                {
                    // pairs: (R, G) then (B, G), or (B, G) then (R, G)
                    bool redFirst = layout[0] == 'R';
                    for (size_t x = 0; x < d.width; ++x)
                    {
                        const uint32_t *g = &comps[x / 2 * 4];
                        uint32_t first = g[0], second = g[2];
                        out[x * 3] = static_cast<uint16_t>(redFirst ? first : second);
                        out[x * 3 + 1] = static_cast<uint16_t>(g[x % 2 == 0 ? 1 : 3]);
                        out[x * 3 + 2] = static_cast<uint16_t>(redFirst ? second : first);
                    }
                    break;
                }
                default:
                    // Mono, mosaic, raw, polarized and the other one-component kinds copy one
                    // component per pixel, offset when signed.
                    for (size_t x = 0; x < d.width; ++x)
                        out[x] = static_cast<uint16_t>(comps[x] ^ signFlip);
                    break;
                }
            }
            return r;
        }

        void Encode(const Raster &r, Image::ImageData &d)
        {
            // Each family lists 8, 10, 12, 14 and 16 bits in that order, indexed by (depth − 8) /
            // 2.
            static const PixelFormatEnums kMono[] = {PixelFormat_Mono8, PixelFormat_Mono10, PixelFormat_Mono12,
                                                     PixelFormat_Mono14, PixelFormat_Mono16};
            static const PixelFormatEnums kRGB[] = {PixelFormat_RGB8, PixelFormat_RGB10, PixelFormat_RGB12,
                                                    PixelFormat_RGB14, PixelFormat_RGB16};
            static const PixelFormatEnums kRGBa[] = {PixelFormat_RGBa8, PixelFormat_RGBa10, PixelFormat_RGBa12,
                                                     PixelFormat_RGBa14, PixelFormat_RGBa16};
            if (r.channels != 1 && r.channels != 3 && r.channels != 4)
                ThrowNotSupported("Unsupported number of channels in the image file.");
            const PixelFormatEnums *family = r.channels == 1 ? kMono : r.channels == 3 ? kRGB : kRGBa;
            PixelFormatEnums format;
            unsigned bits = r.bits;
            if (r.isFloat)
            {
                format = r.channels == 1 ? PixelFormat_Mono32f : r.channels == 3 ? PixelFormat_RGB32f : PixelFormat_RGBa32f;
            }
            else
            {
                // exact depths keep their values; others widen to the next container
                unsigned target = bits <= 8 ? 8 : (bits == 10 || bits == 12 || bits == 14) ? bits : 16;
                format = family[(target - 8) / 2];
                bits = target;
            }
            const PixelFormatInfo &info = CheckedFormat(format);
            // No offsets and no padding, so sample i sits at i times the container size in the new
            // buffer.
            Allocate(d, r.width, r.height, 0, 0, info);
            size_t n = r.Samples();
            uint8_t *out = d.buffer.get();
            // Allocate has already reset the geometry and format, so an empty raster leaves an
            // empty image of the new format.
            if (n == 0)
                return;
            if (r.isFloat)
            {
                // Float samples are copied byte for byte, one 4-byte float per sample.
                std::memcpy(out, r.fdata.data(), n * sizeof(float));
            }
            else if (bits == 8)
            {
                for (size_t i = 0; i < n; ++i)
                    out[i] = r.bits == 8 ? static_cast<uint8_t>(r.data[i]) : To8(r.data[i], r.bits);
            }
            else
            {
                for (size_t i = 0; i < n; ++i)
                {
                    // 10, 12 and 14-bit samples are stored unchanged, and only the 16-bit target
                    // widens. For example, 11-bit 2047 becomes (2047<<5)|(2047>>6) = 65535. Each
                    // value is then written low byte first.
                    uint16_t v = bits == r.bits ? r.data[i] : To16(r.data[i], r.bits);
                    out[2 * i] = static_cast<uint8_t>(v & 0xff);
                    out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
                }
            }
        }

        Raster ToGrey(const Raster &r)
        {
            // A grey raster is returned as a copy.
            if (r.channels == 1)
                return r;
            Raster g;
            g.width = r.width;
            g.height = r.height;
            g.channels = 1;
            g.bits = r.bits;
            g.isFloat = r.isFloat;
            size_t n = r.width * r.height;
            if (r.isFloat)
            {
                g.fdata.resize(n);
                for (size_t i = 0; i < n; ++i)
                {
                    const float *p = &r.fdata[i * r.channels];
                    // Float samples are weighted with no rounding.
                    g.fdata[i] = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
                }
                return g;
            }
            g.data.resize(n);
            for (size_t i = 0; i < n; ++i)
            {
                const uint16_t *p = &r.data[i * r.channels];
                // Rec. 601 luma weights in 1/1000
                g.data[i] = static_cast<uint16_t>((299u * p[0] + 587u * p[1] + 114u * p[2] + 500u) / 1000u);
            }
            return g;
        }

        Raster ToRGB(const Raster &r)
        {
            if (r.channels == 3)
                return r;
            // Four channels lose their alpha rather than being treated like grey.
            if (r.channels == 4)
                return DropAlpha(r);
            Raster c;
            c.width = r.width;
            c.height = r.height;
            c.channels = 3;
            c.bits = r.bits;
            c.isFloat = r.isFloat;
            size_t n = r.width * r.height;
            if (r.isFloat)
            {
                c.fdata.resize(n * 3);
                for (size_t i = 0; i < n; ++i)
                    c.fdata[3 * i] = c.fdata[3 * i + 1] = c.fdata[3 * i + 2] = r.fdata[i];
                return c;
            }
            c.data.resize(n * 3);
            // Each grey sample fills all three channels at the same depth.
            for (size_t i = 0; i < n; ++i)
                c.data[3 * i] = c.data[3 * i + 1] = c.data[3 * i + 2] = r.data[i];
            return c;
        }

        Raster DropAlpha(const Raster &r)
        {
            // Any other channel count is returned unchanged, grey included.
            if (r.channels != 4)
                return r;
            Raster c;
            c.width = r.width;
            c.height = r.height;
            c.channels = 3;
            c.bits = r.bits;
            c.isFloat = r.isFloat;
            size_t n = r.width * r.height;
            if (r.isFloat)
            {
                c.fdata.resize(n * 3);
                for (size_t i = 0; i < n; ++i)
                    for (int k = 0; k < 3; ++k)
                        c.fdata[3 * i + k] = r.fdata[4 * i + k];
                return c;
            }
            c.data.resize(n * 3);
            for (size_t i = 0; i < n; ++i)
                for (int k = 0; k < 3; ++k)
                    c.data[3 * i + k] = r.data[4 * i + k];
            return c;
        }

        Raster ToDepth(const Raster &r, unsigned bits)
        {
            // Float rasters are refused here, so codecs that requantise through this function
            // cannot write them.
            if (r.isFloat)
                ThrowNotSupported("Floating-point images can only be saved as TIFF, RAW or SI files.");
            if (r.bits == bits)
                return r;
            Raster c = r;
            c.bits = bits;
            // Each sample converts from the raster's own depth; any target other than 8 goes
            // through To16.
            for (auto &v : c.data)
                v = bits == 8 ? To8(v, r.bits) : To16(v, r.bits);
            return c;
        }
    } // namespace emu
} // namespace Corvantis
