// ImageUtilityHeatmap: grey values drawn along a colour gradient.
#include "Common.h"
#include "FloatPlanes.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace Corvantis
{
    namespace emu
    {
        namespace proc
        {
            namespace
            {
                // Guards the shared gradient colours and range. The one-image CreateHeatmap reads
                // them, and the setters change them.
                std::mutex g_lock;
                HeatmapColor g_low = CORVANTIS_HEATMAP_COLOR_BLUE, g_high = CORVANTIS_HEATMAP_COLOR_RED;
                // A range of 0, 0 means each image is scaled to its own valid samples.
                unsigned g_lowValue = 0, g_highValue = 0;

                // RGB triples. A colour's enum value less one selects the row, and a gradient runs
                // through consecutive rows between its two chosen colours.
                const uint8_t kColours[7][3] = {{0, 0, 0},     {0, 0, 255},   {0, 255, 255},  {0, 255, 0},
                                                {255, 255, 0}, {255, 0, 0},   {255, 255, 255}};

                void CheckColour(HeatmapColor c)
                {
                    // Rejects values outside the enum's span, which keeps the index into kColours
                    // within its seven rows.
                    if (c < CORVANTIS_HEATMAP_COLOR_BLACK || c > CORVANTIS_HEATMAP_COLOR_WHITE)
                        PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                              "Unknown heat map colour " + std::to_string(static_cast<int>(c)) + ".");
                }

                struct Options
                {
                    double lo = 0, hi = 0; // lo == hi: the image's own range
                    HeatmapColor low, high;
                    bool checkInvalid = false;
                    // Compared only when checkInvalid is set. Matching samples, like NaNs, are
                    // drawn black and left out of the automatic range.
                    double invalid = 0;
                };

                ImagePtr Make(const Image::ImageData &s, const Options &o)
                {
                    CheckColour(o.low);
                    CheckColour(o.high);
                    // Colours and range are checked before any output image is created.
                    if (o.lo > o.hi || !std::isfinite(o.lo) || !std::isfinite(o.hi))
                        PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The heat map range is empty or reversed.");
                    ImagePtr out = NewImage(PixelFormat_RGB8, s.width, s.height, &s);
                    Image::ImageData &d = DataOf(out);
                    // An empty source still yields an RGB8 image of its size, with no pixels
                    // drawn.
                    if (!s.buffer || s.width == 0 || s.height == 0)
                        return out;
                    // Multi-channel input is reduced to one grey channel before mapping.
                    Plane p = Decode(s, 1);
                    if (p.channels != 1)
                        p = ToGrey(p, 1);
                    FloatPlane v = ToFloat(p);
                    auto invalid = [&](float x) { return std::isnan(x) || (o.checkInvalid && x == o.invalid); };
                    double lo = o.lo, hi = o.hi;
                    // If no sample is valid, lo and hi stay equal, but then every pixel is drawn
                    // black anyway.
                    if (lo == hi)
                    {
                        bool any = false;
                        for (float x : v.values)
                        {
                            if (invalid(x))
                                continue;
                            lo = any ? std::min<double>(lo, x) : x;
                            hi = any ? std::max<double>(hi, x) : x;
                            any = true;
                        }
                    }
                    // the colours along the way, low to high
                    std::vector<const uint8_t *> path;
                    // Walks the table from the low colour to the high one in either direction,
                    // both ends included. Equal colours give a one-entry path and zero segments,
                    // so every valid pixel gets that colour.
                    int a = o.low - 1, b = o.high - 1, step = a <= b ? 1 : -1;
                    for (int k = a;; k += step)
                    {
                        path.push_back(kColours[k]);
                        if (k == b)
                            break;
                    }
                    size_t segments = path.size() - 1;
                    for (size_t y = 0; y < v.height; ++y)
                    {
                        uint8_t *row = d.buffer.get() + y * d.stride;
                        for (size_t x = 0; x < v.width; ++x)
                        {
                            float val = v.values[y * v.width + x];
                            uint8_t *px = row + 3 * x;
                            if (invalid(val))
                            {
                                px[0] = px[1] = px[2] = 0;
                                continue;
                            }
                            // A flat range maps every valid sample to the low colour.
                            double t = hi > lo ? (val - lo) / (hi - lo) : 0.0;
                            // Example: five path colours give four segments. A t of 0.6 becomes
                            // 2.4, so i is 2 and f is 0.4, mixing path[2] and path[3]. A t of 1
                            // becomes 4, i is clamped to 3 and f is 1, giving exactly path[4].
                            // Values outside lo..hi clamp to the end colours.
                            t = std::min(std::max(t, 0.0), 1.0) * static_cast<double>(segments);
                            size_t i = std::min(static_cast<size_t>(t), segments > 0 ? segments - 1 : 0);
                            double f = segments ? t - static_cast<double>(i) : 0.0;
                            const uint8_t *c0 = path[i], *c1 = path[segments ? i + 1 : i];
                            for (int k = 0; k < 3; ++k)
                                px[k] = static_cast<uint8_t>(std::lround(c0[k] + (c1[k] - c0[k]) * f));
                        }
                    }
                    return out;
                }
            } // namespace
        } // namespace proc
    } // namespace emu

    using namespace emu::proc;

    ImagePtr ImageUtilityHeatmap::CreateHeatmap(const ImagePtr &srcImage)
    {
        Options o;
        {
            // Settings are copied under the lock, so Make runs without holding it and sees a
            // matching pair of colours and range.
            std::lock_guard<std::mutex> g(g_lock);
            o.low = g_low;
            o.high = g_high;
            o.lo = g_lowValue;
            o.hi = g_highValue;
        }
        return Make(DataOf(srcImage, "source image"), o);
    }

    void ImageUtilityHeatmap::CreateHeatmap(const ImagePtr &srcImage, ImagePtr &destImage)
    {
        StoreResult(destImage, CreateHeatmap(srcImage));
    }

    // Uses only its arguments, not the shared settings. invalidVal is compared for exact equality
    // with the grey samples as floats.
    ImagePtr ImageUtilityHeatmap::CreateHeatmap(const ImagePtr &srcImage, float min, float max, HeatmapColor lowColor,
                                                HeatmapColor highColor, bool doCheckInvalidVal, unsigned int invalidVal)
    {
        Options o;
        o.lo = min;
        o.hi = max;
        o.low = lowColor;
        o.high = highColor;
        o.checkInvalid = doCheckInvalidVal;
        o.invalid = invalidVal;
        return Make(DataOf(srcImage, "source image"), o);
    }

    void ImageUtilityHeatmap::SetHeatmapColorGradient(HeatmapColor newLowColor, HeatmapColor newHighColor)
    {
        // Both colours are checked before either is stored, so a rejected call changes nothing.
        CheckColour(newLowColor);
        CheckColour(newHighColor);
        std::lock_guard<std::mutex> g(g_lock);
        g_low = newLowColor;
        g_high = newHighColor;
    }

    void ImageUtilityHeatmap::GetHeatmapColorGradient(HeatmapColor &currentLowColor, HeatmapColor &currentHighColor)
    {
        std::lock_guard<std::mutex> g(g_lock);
        currentLowColor = g_low;
        currentHighColor = g_high;
    }

    void ImageUtilityHeatmap::SetHeatmapRange(unsigned int newLowValue, unsigned int newHighValue)
    {
        // Equal values are accepted and select the automatic per-image range.
        if (newLowValue > newHighValue)
            PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The low end of the heat map range is above its high end.");
        std::lock_guard<std::mutex> g(g_lock);
        g_lowValue = newLowValue;
        g_highValue = newHighValue;
    }

    void ImageUtilityHeatmap::GetHeatmapRange(unsigned int &currentLowValue, unsigned int &currentHighValue)
    {
        std::lock_guard<std::mutex> g(g_lock);
        currentLowValue = g_lowValue;
        currentHighValue = g_highValue;
    }
} // namespace Corvantis
