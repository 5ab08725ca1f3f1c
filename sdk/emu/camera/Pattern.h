// The emulated sensor's picture: a pure function of pixel position, frame ID and settings,
// so that a test can compute every pixel an emulated camera delivers.
//
// For output pixel (x, y), 0 <= x < Width, 0 <= y < Height, of frame f on stream s:
//   xr = ReverseX ? Width - 1 - x : x            yr = ReverseY ? Height - 1 - y : y
//   u  = OffsetX + xr                             v  = OffsetY + yr
//   sx = u * BinningHorizontal * DecimationHorizontal     (sensor column of the bin's first pixel)
//   sy = v * BinningVertical * DecimationVertical
//   D  = bits of one component of the pixel format, M = 2^D - 1
//   c  = component: 0 for mono formats; for RGB/BGR/RGBa/BGRa R = 0, G = 1, B = 2 (alpha = M);
//        for Bayer formats the colour of (x, y) in the format's 2x2 layout (R 0, G 1, B 2);
//        for polarized formats 2 * (y % 2) + (x % 2)
//   TestPattern Off (the scene):
//        p(i, j) = min(M, (((i + j + f + 64c + 16s) mod 2^D) * K) >> 16) for sensor pixel (i, j),
//        K = llround(65536 * (ExposureTime / 10000 us) * 10^(Gain / 20)), capped at 2^31;
//        value = the bin's BinningHorizontal x BinningVertical pixels p(sx + a, sy + b), averaged
//        (floor) when both binning modes are Average, else summed and capped at M
//   TestPattern Increment:              (x + y + f) mod 2^D
//   TestPattern SensorTestPattern:      (sx + sy) mod 2^D
//   TestPattern VariableFrameSequence:  (f + 16s) mod 2^D
// Values are stored as the pixel format says: one byte for 8-bit components, 16-bit little
// endian otherwise; "p" formats as an LSB-first bit stream; "Packed" formats two values in
// three bytes (12 bits: b0 = v0 >> 4, b1 = (v0 & 15) | (v1 & 15) << 4, b2 = v1 >> 4;
// 10 bits: b0 = v0 >> 2, b1 = (v0 & 3) | (v1 & 3) << 4, b2 = v1 >> 2).
// An incomplete frame (emulated missing packets) has its lower half zero.
#pragma once

#include <Corvantis/Corvantis.h>

#include <cstddef>
#include <cstdint>

#include "../image/PixelFormats.h"

namespace Corvantis
{
    namespace Emu
    {
        struct FrameSettings
        {
            // geometry
            unsigned width = 0, height = 0, offsetX = 0, offsetY = 0;
            unsigned binH = 1, binV = 1, decH = 1, decV = 1;
            bool sumH = false, sumV = false, reverseX = false, reverseY = false;
            const emu::PixelFormatInfo *format = nullptr;
            size_t stride = 0, payload = 0;
            // picture
            int testPattern = 0; // TestPatternEnums
            int64_t scale = 65536;
            unsigned stream = 0;
            // timing and triggers
            bool rateEnabled = false;
            double rate = 30.0;
            int64_t extraDelayUs = 0;
            int acquisitionMode = 0; // AcquisitionModeEnums
            int64_t frameCount = 1;
            bool frameTrigger = false;  // FrameStart or FrameBurstStart trigger on
            bool startTrigger = false;  // AcquisitionStart trigger on
            int64_t burst = 1;
            int64_t incompleteInterval = 0;
            double exposureUs = 10000.0;
            // chunks: sent when chunk mode is active, one bit per enabled ChunkSelector entry
            bool chunkMode = false;
            uint64_t chunkEnabled = 0;
            bool inference = false; // the model runs on-camera inference
            double gain = 0.0, blackLevel = 0.0;
            int64_t lineStatusAll = 0, counterValue = 0, sequencerSetActive = 0;
            double scan3d[8] = {}; // scale, offset, invalid flag, invalid value, axis min, max, transform, reference
        };

        // Writes frame frameID into dst (settings.payload bytes, rows settings.stride apart).
        void RenderFrame(const FrameSettings &settings, uint64_t frameID, uint8_t *dst);
        // Row bytes of width pixels of the format (packed formats: whole bytes).
        size_t RowBytes(const emu::PixelFormatInfo &format, unsigned width);
    } // namespace Emu
} // namespace Corvantis
