/*
 * Renders an emulated sensor frame row by row. RenderFrame either lets FastMono8 copy precomputed
 * ramp bytes, for unbinned 8-bit mono with no test pattern, or computes each component of a row
 * into a uint32_t buffer. In the second case Pack then writes that row in the format's byte layout
 * at dst + y * stride. Scene holds the per-frame constants of the scene formula. PixelComponent
 * and ComponentOf choose the colour component that each value belongs to, and RowBytes gives the
 * whole-byte width of one packed row.
 */
#include "Pattern.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Corvantis
{
    namespace Emu
    {
        namespace
        {
            // Maps a layout letter to a component index. Any other letter (alpha) gives -1, which
            // RenderFrame turns into the maximum value M.
            int ComponentOf(char ch)
            {
                switch (ch)
                {
                case 'R': return 0;
                case 'G': return 1;
                case 'B': return 2;
                default: return -1; // alpha
                }
            }

            // Colour of output pixel (x, y) for single-component formats.
            int PixelComponent(const emu::PixelFormatInfo &f, unsigned x, unsigned y)
            {
                // The 2x2 tile is read row-major. For a "RGGB" layout, x = 1, y = 0 gives index 1
                // ('G', component 1), and x = 1, y = 1 gives index 3 ('B', component 2).
                if (f.kind == emu::PixelKind::bayer && std::strlen(f.layout) == 4)
                    return ComponentOf(f.layout[(y % 2) * 2 + (x % 2)]);
                // Polarized formats number the four positions of the 2x2 tile 0 to 3, in row-major
                // order.
                if (f.kind == emu::PixelKind::polarized)
                    return static_cast<int>(2 * (y % 2) + (x % 2));
                return 0;
            }

            // Constants of one frame's scene: D component bits, M = 2^D - 1 as the cap, mask for
            // the mod 2^D, K the exposure/gain scale in 1/65536 units, f the frame ID and s the
            // stream index.
            struct Scene
            {
                unsigned D;
                uint32_t M;
                uint64_t mask;
                int64_t K;
                uint64_t f, s;
                // Scene value of sensor pixel (i, j) for component c. With D = 8, K = 65536 and f
                // = s = c = 0, pixel (10, 5) gives 15. With K = 131072, a base of 200 gives 400,
                // capped at 255.
                uint32_t P(uint64_t i, uint64_t j, int c) const
                {
                    uint64_t base = (i + j + f + 64u * static_cast<uint64_t>(c) + 16u * s) & mask;
                    uint64_t v = (base * static_cast<uint64_t>(K)) >> 16;
                    return v > M ? M : static_cast<uint32_t>(v);
                }
            };

            // Writes one row of count component values into out. vals holds the values in pixel
            // order with channels interleaved.
            void Pack(const emu::PixelFormatInfo &f, const uint32_t *vals, size_t count, uint8_t *out, size_t rowBytes)
            {
                switch (f.packing)
                {
                case emu::Packing::plsb:
                {
                    // The bit stream is built by OR-ing bits in, so the row must start all zero.
                    std::memset(out, 0, rowBytes);
                    uint64_t bit = 0;
                    // Value i occupies bits from cbits * i upward. With 10-bit values, value 1
                    // starts at bit 10, which is byte 1, bit 2.
                    for (size_t i = 0; i < count; ++i)
                        for (unsigned b = 0; b < f.cbits; ++b, ++bit)
                            if ((vals[i] >> b) & 1u)
                                out[bit >> 3] = static_cast<uint8_t>(out[bit >> 3] | (1u << (bit & 7)));
                    break;
                }
                case emu::Packing::pgev:
                {
                    const unsigned lo = f.cbits - 8; // bits kept in the shared middle byte
                    for (size_t i = 0, o = 0; i < count; i += 2, o += 3)
                    {
                        // Two values share three bytes. With 12 bits, v0 = 0xABC and v1 = 0x123
                        // give 0xAB, 0x3C, 0x12. An odd last value is paired with 0.
                        uint32_t v0 = vals[i], v1 = i + 1 < count ? vals[i + 1] : 0;
                        uint32_t m = (1u << lo) - 1;
                        out[o] = static_cast<uint8_t>(v0 >> lo);
                        out[o + 1] = static_cast<uint8_t>((v0 & m) | ((v1 & m) << 4));
                        out[o + 2] = static_cast<uint8_t>(v1 >> lo);
                    }
                    break;
                }
                default:
                {
                    // Bytes per component come from the format: 24 bits over 3 channels gives 1.
                    // Anything else is written as 16-bit little endian, so only the low 16 bits of
                    // a value survive.
                    const unsigned bytes = f.bpp / f.channels / 8;
                    if (bytes == 1)
                        for (size_t i = 0; i < count; ++i)
                            out[i] = static_cast<uint8_t>(vals[i]);
                    else
                        for (size_t i = 0; i < count; ++i)
                        {
                            out[2 * i] = static_cast<uint8_t>(vals[i]);
                            out[2 * i + 1] = static_cast<uint8_t>(vals[i] >> 8);
                        }
                }
                }
            }

            // Mono 8-bit scene without binning: rows are runs of a ramp.
            bool FastMono8(const FrameSettings &s, uint64_t f, uint8_t *dst)
            {
                const emu::PixelFormatInfo &fmt = *s.format;
                // Only plain, unbinned 8-bit mono in scene mode qualifies. binH and decH of 1 make
                // sx = OffsetX + xr, while decV may still scale sy.
                if (s.testPattern != TestPattern_Off || fmt.cbits != 8 || fmt.channels != 1 || fmt.bpp != 8 ||
                    fmt.packing != emu::Packing::pnone || fmt.kind != emu::PixelKind::mono || s.binH != 1 ||
                    s.binV != 1 || s.decH != 1)
                    return false;
                // lut[b] is the scene value of base b, with the same clamp as Scene::P at M = 255,
                // so each pixel costs only a table read.
                uint8_t lut[256];
                for (unsigned i = 0; i < 256; ++i)
                {
                    uint64_t v = (static_cast<uint64_t>(i) * static_cast<uint64_t>(s.scale)) >> 16;
                    lut[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
                }
                // ramp[k] = lut[k mod 256], long enough for one row from any start
                std::vector<uint8_t> ramp(256 + s.width);
                for (size_t k = 0; k < ramp.size(); ++k)
                    ramp[k] = lut[k & 255];
                // Along a row the base rises by one per pixel, so a row is the ramp read from t0
                // mod 256. For example, t0 = 300 starts the row at ramp[44].
                for (unsigned y = 0; y < s.height; ++y)
                {
                    unsigned yr = s.reverseY ? s.height - 1 - y : y;
                    uint64_t sy = static_cast<uint64_t>(s.offsetY + yr) * s.binV * s.decV;
                    uint64_t t0 = static_cast<uint64_t>(s.offsetX) + sy + f + 16u * s.stream; // x = 0, not reversed
                    uint8_t *row = dst + static_cast<size_t>(y) * s.stride;
                    if (!s.reverseX)
                        std::memcpy(row, ramp.data() + (t0 & 255), s.width);
                    else
                    {
                        // A reversed row reads the same run backwards, since output x has xr =
                        // width - 1 - x.
                        const uint8_t *src = ramp.data() + (t0 & 255);
                        for (unsigned x = 0; x < s.width; ++x)
                            row[x] = src[s.width - 1 - x];
                    }
                }
                return true;
            }
        } // namespace

        // Rounds bits up to whole bytes: 5 pixels of 12 bits are 60 bits, which is 8 bytes.
        size_t RowBytes(const emu::PixelFormatInfo &format, unsigned width)
        {
            return (static_cast<size_t>(width) * format.bpp + 7) / 8;
        }

        void RenderFrame(const FrameSettings &s, uint64_t f, uint8_t *dst)
        {
            // Without a format, or with a zero width or height, nothing is written to dst.
            if (!s.format || !s.width || !s.height)
                return;
            if (FastMono8(s, f, dst))
                return;
            const emu::PixelFormatInfo &fmt = *s.format;
            // Components wider than 16 bits are generated with 16 bits only, so M and mask never
            // exceed 65535.
            const unsigned D = std::min(16u, fmt.cbits);
            Scene sc{D, (1u << D) - 1, (1ull << D) - 1, s.scale, f, s.stream};
            // A format that reports 0 channels is treated as having one.
            const unsigned ch = fmt.channels ? fmt.channels : 1;
            const size_t rowBytes = RowBytes(fmt, s.width);
            // Holds one row of values (width * channels entries) and is reused for every row.
            std::vector<uint32_t> vals(static_cast<size_t>(s.width) * ch);
            const unsigned binN = s.binH * s.binV;
            for (unsigned y = 0; y < s.height; ++y)
            {
                unsigned yr = s.reverseY ? s.height - 1 - y : y;
                uint64_t sy = static_cast<uint64_t>(s.offsetY + yr) * s.binV * s.decV;
                for (unsigned x = 0; x < s.width; ++x)
                {
                    unsigned xr = s.reverseX ? s.width - 1 - x : x;
                    uint64_t sx = static_cast<uint64_t>(s.offsetX + xr) * s.binH * s.decH;
                    for (unsigned k = 0; k < ch; ++k)
                    {
                        // Multi-channel formats take the component from the layout letter of
                        // channel k, e.g. 'B' (2) for the first channel of "BGR". Single-channel
                        // formats take it from the pixel's position.
                        int c = ch > 1 ? ComponentOf(fmt.layout[k]) : PixelComponent(fmt, x, y);
                        uint32_t v;
                        // Alpha components are M whatever the test pattern, because this check
                        // comes first.
                        if (c < 0)
                            v = sc.M;
                        else if (s.testPattern == TestPattern_Increment)
                            v = static_cast<uint32_t>((static_cast<uint64_t>(x) + y + f) & sc.mask);
                        else if (s.testPattern == TestPattern_SensorTestPattern)
                            v = static_cast<uint32_t>((sx + sy) & sc.mask);
                        else if (s.testPattern == TestPattern_VariableFrameSequence)
                            v = static_cast<uint32_t>((f + 16u * s.stream) & sc.mask);
                        else if (binN == 1)
                            v = sc.P(sx, sy, c);
                        else
                        {
                            // Sums the bin of binH x binV sensor pixels starting at (sx, sy). With
                            // binH = binV = 2 and values 10, 11, 11, 12, the sum is 44.
                            uint64_t sum = 0;
                            for (unsigned b = 0; b < s.binV; ++b)
                                for (unsigned a = 0; a < s.binH; ++a)
                                    sum += sc.P(sx + a, sy + b, c);
                            // Sum mode in either direction sums and caps at M. Otherwise the
                            // result is the floor average: 44 / 4 = 11 in the example.
                            bool summed = s.sumH || s.sumV;
                            v = summed ? static_cast<uint32_t>(std::min<uint64_t>(sum, sc.M))
                                       : static_cast<uint32_t>(sum / binN);
                        }
                        vals[static_cast<size_t>(x) * ch + k] = v;
                    }
                }
                // Each row is packed at y * stride, so the stride may be larger than RowBytes.
                Pack(fmt, vals.data(), vals.size(), dst + static_cast<size_t>(y) * s.stride, rowBytes);
            }
        }
    } // namespace Emu
} // namespace Corvantis
