// Colour interpolation of Bayer mosaics.
#pragma once

#include "Common.h"

namespace Corvantis
{
    namespace emu
    {
        namespace proc
        {
            // Interpolates a mosaic (one-channel u8 or u16 plane; layout: the 2x2 cell row by
            // row, "RGGB", "GRBG", "GBRG" or "BGGR") into out: rows of nc (3 or 4) samples of
            // the mosaic's type per pixel, green at 1, red at ri, blue at bi, alpha (nc 4) at
            // 3 set to the largest value. NONE keeps each site's own colour only. Borders
            // read the mosaic mirrored (which keeps the pattern).
            void Demosaic(const Plane &mosaic, const char *layout, ColorProcessingAlgorithm alg, uint8_t *out,
                          size_t outStride, unsigned nc, int ri, int bi, unsigned threads);

            // The same into a new RGB plane.
            Plane Demosaic(const Plane &mosaic, const char *layout, ColorProcessingAlgorithm alg, unsigned threads);

            bool KnownAlgorithm(int alg);
        } // namespace proc
    } // namespace emu
} // namespace Corvantis
