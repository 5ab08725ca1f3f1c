/*
 * Converts integer or float sample planes into one packed float plane, finds its range, quantises
 * it back to 16-bit codes of a chosen depth, and writes it into 32-bit float images. ToFloat
 * produces rows with no padding. MinMax, Quantise and WriteFloat rely on that when they index
 * values as y * width * channels.
 */
#include "FloatPlanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Corvantis
{
    namespace emu
    {
        namespace proc
        {
            FloatPlane ToFloat(const Plane &p)
            {
                FloatPlane f;
                f.width = p.width;
                f.height = p.height;
                f.channels = p.channels;
                // One float per sample, with no padding between rows, whatever the source stride.
                f.values.resize(p.width * p.height * p.channels);
                size_t n = p.width * p.channels;
                for (size_t y = 0; y < p.height; ++y)
                {
                    // Each source row is read through Row, so source padding is skipped. u8 and
                    // u16 samples are widened without scaling, so 255 stays 255.0.
                    float *o = f.values.data() + y * n;
                    switch (p.type)
                    {
                    case Sample::u8:
                        std::copy(p.Row<uint8_t>(y), p.Row<uint8_t>(y) + n, o);
                        break;
                    case Sample::u16:
                        std::copy(p.Row<uint16_t>(y), p.Row<uint16_t>(y) + n, o);
                        break;
                    case Sample::f32:
                        // Float rows need no conversion and are copied byte for byte.
                        std::memcpy(o, p.Row<float>(y), n * sizeof(float));
                        break;
                    }
                }
                return f;
            }

            void MinMax(const FloatPlane &p, double &lo, double &hi)
            {
                bool any = false;
                // Stays 0, 0 when the plane is empty or every sample is alpha or NaN.
                lo = hi = 0;
                for (size_t i = 0; i < p.values.size(); ++i)
                {
                    // With four channels, the fourth sample of each pixel counts as alpha and is
                    // skipped.
                    if (p.channels == 4 && i % 4 == 3)
                        continue;
                    double v = p.values[i];
                    if (std::isnan(v))
                        continue;
                    // The first counted sample seeds both ends, so the starting 0 never becomes a
                    // bound.
                    if (!any)
                        lo = hi = v;
                    any = true;
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }

            Plane Quantise(const FloatPlane &p, unsigned bits)
            {
                Plane q = NewPlane(p.width, p.height, p.channels, bits, Sample::u16);
                // Largest code for the depth; for example, bits 12 gives 4095.
                double max = static_cast<double>((1u << bits) - 1);
                uint16_t *o = q.MutableRow<uint16_t>(0);
                for (size_t i = 0; i < p.values.size(); ++i)
                {
                    double v = p.values[i];
                    // Clamps, then rounds half up: 2.4 becomes 2, and 4100.0 at 12 bits becomes
                    // 4095. Negatives and NaN (for which v > 0 is false) become 0.
                    o[i] = static_cast<uint16_t>(v > 0 ? std::min(v, max) + 0.5 : 0.0);
                }
                return q;
            }

            void WriteFloat(const FloatPlane &p, Image::ImageData &d)
            {
                const PixelFormatInfo &f = *d.format;
                unsigned dc = f.channels;
                // Only float32 targets with one, three or four channels are accepted.
                if (f.intType != CORVANTIS_INT_TYPE_FLOAT32 || (dc != 1 && dc != 3 && dc != 4))
                    PROC_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED, std::string("Cannot write float samples as ") + f.name + ".");
                std::string l = f.layout;
                for (size_t y = 0; y < p.height; ++y)
                {
                    const float *s = p.values.data() + y * p.width * p.channels;
                    uint8_t *row = d.buffer.get() + y * d.stride;
                    for (size_t x = 0; x < p.width; ++x, s += p.channels)
                    {
                        float px[4];
                        if (p.channels == 1)
                            px[0] = px[1] = px[2] = s[0], px[3] = 1.0f;
                        else
                            px[0] = s[0], px[1] = s[1], px[2] = s[2], px[3] = p.channels == 4 ? s[3] : 1.0f;
                        float out[4];
                        if (dc == 1)
                            out[0] = p.channels == 1 ? s[0] : 0.299f * px[0] + 0.587f * px[1] + 0.114f * px[2];
                        else
                            for (unsigned k = 0; k < dc; ++k)
                            {
                                char ch = l[k];
                                // The format's layout letter at position k picks R, G or B. Any
                                // other letter takes alpha.
                                out[k] = ch == 'R' ? px[0] : ch == 'G' ? px[1] : ch == 'B' ? px[2] : px[3];
                            }
                        std::memcpy(row + x * dc * sizeof(float), out, dc * sizeof(float));
                    }
                }
            }
        } // namespace proc
    } // namespace emu
} // namespace Corvantis
