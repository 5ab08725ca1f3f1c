// Float samples for the utilities that compute with real numbers.
#pragma once

#include "Common.h"

#include <vector>

namespace Corvantis
{
    namespace emu
    {
        namespace proc
        {
            struct FloatPlane
            {
                size_t width = 0;
                size_t height = 0;
                unsigned channels = 1;
                std::vector<float> values; // interleaved, rows tightly packed
            };

            FloatPlane ToFloat(const Plane &p);
            // Smallest and largest sample, alpha left out (0, 0 for no samples; NaNs ignored).
            void MinMax(const FloatPlane &p, double &lo, double &hi);
            // Samples rounded and clamped to 0 .. 2^bits - 1.
            Plane Quantise(const FloatPlane &p, unsigned bits);
            // Into a Mono32f, RGB32f or RGBa32f image of the same size (grey replicated,
            // colour to luma, missing alpha 1).
            void WriteFloat(const FloatPlane &p, Image::ImageData &dest);
        } // namespace proc
    } // namespace emu
} // namespace Corvantis
