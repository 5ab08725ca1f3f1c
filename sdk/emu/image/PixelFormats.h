// What the library knows of every pixel format: storage, components, integer type and
// GenICam code (generated from data/pixel_formats.txt).
#pragma once

#include <Corvantis/Corvantis.h>

#include <cstddef>
#include <cstdint>

namespace Corvantis
{
    namespace emu
    {
        enum class PixelKind
        {
            mono, bayer, rgb, yuv, ycbcr, ycbcr601, ycbcr709, polarized, bayerpolarized,
            coord3d, confidence, bicolor, scf, raw, compressed, unknown
        };

        // none: components in 1, 2 or 4 little-endian bytes; lsb: bit stream, least
        // significant bit first; gev: two values in three bytes; planar/planarp: one plane
        // per component (unpacked / lsb-packed); p565: 5-6-5 in 16 bits; p32: three 10-bit
        // components in a 32-bit word.
        enum class Packing
        {
            pnone, plsb, pgev, pplanar, pplanarp, p565, pp32, pcompressed
        };

        struct PixelFormatInfo
        {
            PixelFormatEnums format;
            const char *name;
            unsigned bpp;
            unsigned channels;
            unsigned cbits;
            PixelFormatIntType intType;
            uint64_t pfnc; // 0: not a standard format
            PixelKind kind;
            const char *layout;
            Packing packing;
            bool array;
        };

        // Null for a value that is not a pixel format.
        const PixelFormatInfo *FindPixelFormat(int format);

        // Bytes of one row of width pixels; false when it does not fit a size_t.
        bool RowBytes(const PixelFormatInfo &info, size_t width, size_t &bytes);
        // Bytes of width x height pixels, tightly packed; false on overflow.
        bool ImageBytes(const PixelFormatInfo &info, size_t width, size_t height, size_t &bytes);
    } // namespace emu
} // namespace Corvantis
