/*
 * Holds per-channel image statistics (grey, red, green, blue, hue, saturation, lightness) behind
 * ImageStatistics's private data pointer and fills them from an image. CalculateStatistics decodes
 * the image into a Plane. When any HSL channel is enabled and the data is single-channel Bayer, it
 * also demosaics to RGB. Accumulate then reads every pixel once into histogram accumulators, and
 * each enabled one is stored with its min, max and mean. Channels must be enabled before
 * calculating, and the getters throw for any channel the last calculation did not fill.
 */
#include "Statistics.h"

#include "Common.h"
#include "Demosaic.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Corvantis
{
    // Holds one Channel per statistics channel, indexed by the StatisticsChannel value; the copy
    // constructor and assignment copy it whole, histograms included.
    struct ImageStatistics::StatisticsData
    {
        struct Channel
        {
            // enabled picks the channels the next calculation fills; computed marks results as
            // readable and is reset for every channel at the end of each calculation.
            bool enabled = false;
            bool computed = false;
            // rangeMin and rangeMax are the histogram bounds, stored as 0 and bins - 1; pixelMin
            // and pixelMax are the lowest and highest non-empty bins.
            unsigned rangeMin = 0, rangeMax = 0, pixelMin = 0, pixelMax = 0;
            float mean = 0.0f;
            std::vector<int> histogram;
        };
        Channel channels[CORVANTIS_STATISTICS_CHANNEL_NUM_CHANNELS];
    };

    // Gives CalculateStatistics a reference to the private data of an ImageStatistics so it can
    // write the results in place.
    struct StatisticsAccess
    {
        static ImageStatistics::StatisticsData &Of(ImageStatistics &s) { return *s.m_pData; }
    };

    namespace
    {
        using Data = ImageStatistics::StatisticsData;

        // Rejects values outside 0 to NUM_CHANNELS - 1 with INVALID_PARAMETER instead of indexing
        // past the array.
        Data::Channel &ChannelOf(Data &d, StatisticsChannel c)
        {
            if (static_cast<int>(c) < 0 || c >= CORVANTIS_STATISTICS_CHANNEL_NUM_CHANNELS)
                PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                                 "Unknown statistics channel " + std::to_string(static_cast<int>(c)) + ".");
            return d.channels[c];
        }

        const Data::Channel &Computed(const Data &d, StatisticsChannel c)
        {
            // The const_cast only reuses ChannelOf; nothing is written through it.
            const Data::Channel &ch = ChannelOf(const_cast<Data &>(d), c);
            if (!ch.computed)
                PROC_THROW(CORVANTIS_ERR_NOT_AVAILABLE,
                                 "Statistics of channel " + std::to_string(static_cast<int>(c)) +
                                     " have not been calculated.");
            return ch;
        }

        // Histogram accumulation of one channel.
        struct Acc
        {
            std::vector<int> hist;
            unsigned maxValue;
            // A value above maxValue is counted in the last bin, so with 256 bins a sample of 300
            // lands in bin 255.
            explicit Acc(unsigned bins) : hist(bins, 0), maxValue(bins - 1) {}
            void Add(unsigned v) { ++hist[std::min(v, maxValue)]; }
            // Scans the bins in ascending order: the first non-empty bin gives pixelMin, the last
            // gives pixelMax, and the mean is weighted by count. With hist[2]=1 and hist[4]=3 this
            // gives 2, 4 and (2+12)/4 = 3.5. An all-zero histogram gives 0, 0 and mean 0.
            void Store(Data::Channel &ch) const
            {
                ch.histogram = hist;
                ch.rangeMin = 0;
                ch.rangeMax = maxValue;
                double sum = 0, count = 0;
                bool any = false;
                unsigned lo = 0, hi = 0;
                for (unsigned v = 0; v <= maxValue; ++v)
                {
                    if (!hist[v])
                        continue;
                    if (!any)
                        lo = v;
                    any = true;
                    hi = v;
                    sum += static_cast<double>(v) * hist[v];
                    count += hist[v];
                }
                ch.pixelMin = lo;
                ch.pixelMax = hi;
                ch.mean = count > 0 ? static_cast<float>(sum / count) : 0.0f;
                ch.computed = true;
            }
        };

        // Takes r, g, b in 0..1 and returns lightness and saturation as 0..100 percent and hue in
        // whole degrees 0..359. Hue is -1 when the colour has no chroma. For r=0, g=0, b=1: l=0.5
        // so light=50, s=1 so sat=100, and the blue branch gives h=4, which becomes hue 240.
        void Hsl(double r, double g, double b, int &hue, unsigned &sat, unsigned &light)
        {
            double mx = std::max({r, g, b}), mn = std::min({r, g, b});
            double l = (mx + mn) / 2.0, d = mx - mn;
            light = static_cast<unsigned>(std::lround(l * 100.0));
            if (d <= 0.0)
            {
                sat = 0;
                hue = -1;
                return;
            }
            // The saturation divisor depends on which half of the lightness range l is in; min
            // keeps rounding error from going past 100.
            double s = l > 0.5 ? d / (2.0 - mx - mn) : d / (mx + mn);
            sat = static_cast<unsigned>(std::lround(std::min(s, 1.0) * 100.0));
            double h;
            // On ties the red test wins, then green, so equal maxima pick the earlier branch.
            if (mx == r)
                h = std::fmod((g - b) / d, 6.0);
            else if (mx == g)
                h = (b - r) / d + 2.0;
            else
                h = (r - g) / d + 4.0;
            h *= 60.0;
            // fmod keeps the sign of a negative quotient, so negative hues are wrapped into 0..360
            // here.
            if (h < 0)
                h += 360.0;
            // Keeps the result inside the 360-bin hue histogram even if h reaches 360.0.
            hue = std::min(static_cast<int>(h), 359);
        }
    } // namespace

    ImageStatistics::ImageStatistics() : m_pData(new StatisticsData) {}
    // Copies all channel data, so histogram pointers taken from other keep pointing into other's
    // storage.
    ImageStatistics::ImageStatistics(const ImageStatistics &other) : m_pData(new StatisticsData(*other.m_pData)) {}
    ImageStatistics &ImageStatistics::operator=(const ImageStatistics &other)
    {
        // Self-assignment is skipped and would leave the data unchanged either way.
        if (this != &other)
            *m_pData = *other.m_pData;
        return *this;
    }
    ImageStatistics::~ImageStatistics() { delete m_pData; }

    void ImageStatistics::EnableAll()
    {
        for (auto &c : m_pData->channels)
            c.enabled = true;
    }
    void ImageStatistics::DisableAll()
    {
        for (auto &c : m_pData->channels)
            c.enabled = false;
    }
    void ImageStatistics::EnableGreyOnly()
    {
        // Clears every flag first so only the grey channel stays enabled; the two methods below
        // follow the same pattern.
        DisableAll();
        m_pData->channels[CORVANTIS_STATISTICS_CHANNEL_GREY].enabled = true;
    }
    void ImageStatistics::EnableRGBOnly()
    {
        DisableAll();
        for (auto c : {CORVANTIS_STATISTICS_CHANNEL_RED, CORVANTIS_STATISTICS_CHANNEL_GREEN,
                       CORVANTIS_STATISTICS_CHANNEL_BLUE})
            m_pData->channels[c].enabled = true;
    }
    void ImageStatistics::EnableHSLOnly()
    {
        DisableAll();
        for (auto c : {CORVANTIS_STATISTICS_CHANNEL_HUE, CORVANTIS_STATISTICS_CHANNEL_SATURATION,
                       CORVANTIS_STATISTICS_CHANNEL_LIGHTNESS})
            m_pData->channels[c].enabled = true;
    }
    void ImageStatistics::GetChannelStatus(StatisticsChannel channel, bool *pEnabled) const
    {
        // The channel is checked and can throw even when pEnabled is null.
        bool e = ChannelOf(*m_pData, channel).enabled;
        if (pEnabled)
            *pEnabled = e;
    }
    void ImageStatistics::SetChannelStatus(StatisticsChannel channel, bool enabled)
    {
        ChannelOf(*m_pData, channel).enabled = enabled;
    }
    // These getters all go through GetStatistics, so each throws NOT_AVAILABLE for a channel that
    // was not computed.
    void ImageStatistics::GetRange(StatisticsChannel channel, unsigned int *pMin, unsigned int *pMax) const
    {
        GetStatistics(channel, pMin, pMax, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    void ImageStatistics::GetPixelValueRange(StatisticsChannel channel, unsigned int *pMin, unsigned int *pMax) const
    {
        GetStatistics(channel, nullptr, nullptr, pMin, pMax, nullptr, nullptr, nullptr);
    }
    void ImageStatistics::GetNumPixelValues(StatisticsChannel channel, unsigned int *pNumPixelValues) const
    {
        GetStatistics(channel, nullptr, nullptr, nullptr, nullptr, pNumPixelValues, nullptr, nullptr);
    }
    void ImageStatistics::GetMean(StatisticsChannel channel, float *pPixelValueMean) const
    {
        GetStatistics(channel, nullptr, nullptr, nullptr, nullptr, nullptr, pPixelValueMean, nullptr);
    }
    void ImageStatistics::GetHistogram(StatisticsChannel channel, int **ppHistogram) const
    {
        GetStatistics(channel, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ppHistogram);
    }
    // Every out pointer is optional. NumPixelValues is the histogram length: 2^bits for grey and
    // RGB (256 for 8-bit data), 360 for hue and 101 for saturation and lightness.
    void ImageStatistics::GetStatistics(StatisticsChannel channel, unsigned int *pRangeMin, unsigned int *pRangeMax,
                                        unsigned int *pPixelValueMin, unsigned int *pPixelValueMax,
                                        unsigned int *pNumPixelValues, float *pPixelValueMean,
                                        int **ppHistogram) const
    {
        const StatisticsData::Channel &c = Computed(*m_pData, channel);
        if (pRangeMin)
            *pRangeMin = c.rangeMin;
        if (pRangeMax)
            *pRangeMax = c.rangeMax;
        if (pPixelValueMin)
            *pPixelValueMin = c.pixelMin;
        if (pPixelValueMax)
            *pPixelValueMax = c.pixelMax;
        if (pNumPixelValues)
            *pNumPixelValues = static_cast<unsigned int>(c.histogram.size());
        if (pPixelValueMean)
            *pPixelValueMean = c.mean;
        if (ppHistogram)
            *ppHistogram = const_cast<int *>(c.histogram.data());
    }

    namespace emu
    {
        namespace proc
        {
            namespace
            {
                // T is the sample type of p (uint8_t or uint16_t); rgb, when given, is a
                // demosaiced three-channel plane of the same size that is used only for HSL.
                template <class T>
                void Accumulate(const Plane &p, const Plane *rgb, const PixelFormatInfo &f, Data &data)
                {
                    auto on = [&](StatisticsChannel c) { return data.channels[c].enabled; };
                    // One bin per code value, with bits capped at 16: 8-bit data gives 256 bins
                    // and 12-bit data gives 4096.
                    unsigned bins = 1u << std::min(p.bits, 16u);
                    // All seven accumulators are always built; hue has one bin per degree, and
                    // saturation and lightness have one per percent from 0 to 100.
                    Acc grey(bins), red(bins), green(bins), blue(bins), hue(360), sat(101), light(101);
                    // Single-channel Bayer samples are split among red, green and blue by
                    // colour-filter site instead of feeding all three.
                    bool mosaic = f.kind == PixelKind::bayer && p.channels == 1;
                    int site[2][2] = {{0, 0}, {0, 0}}; // 0 red, 1 green, 2 blue
                    // Maps (y & 1, x & 1) to a colour from the four layout letters in row order;
                    // any letter other than R or G counts as blue. For "RGGB": site[0][0]=0,
                    // site[0][1]=1, site[1][0]=1, site[1][1]=2.
                    if (mosaic)
                        for (int k = 0; k < 4; ++k)
                            site[k / 2][k % 2] = f.layout[k] == 'R' ? 0 : f.layout[k] == 'G' ? 1 : 2;
                    // These flags skip the per-pixel RGB or HSL work when no channel of that group
                    // is enabled.
                    bool wantRGB = on(CORVANTIS_STATISTICS_CHANNEL_RED) || on(CORVANTIS_STATISTICS_CHANNEL_GREEN) ||
                                   on(CORVANTIS_STATISTICS_CHANNEL_BLUE);
                    bool wantHSL = on(CORVANTIS_STATISTICS_CHANNEL_HUE) ||
                                   on(CORVANTIS_STATISTICS_CHANNEL_SATURATION) ||
                                   on(CORVANTIS_STATISTICS_CHANNEL_LIGHTNESS);
                    unsigned c = p.channels;
                    // Maps the largest code to 1.0 for Hsl; for 8-bit data 255 * scale = 1.
                    double scale = 1.0 / static_cast<double>(bins - 1);
                    for (size_t y = 0; y < p.height; ++y)
                    {
                        const T *s = p.Row<T>(y);
                        const T *q = rgb ? rgb->Row<T>(y) : nullptr;
                        for (size_t x = 0; x < p.width; ++x)
                        {
                            unsigned r, g, b, v;
                            if (c == 1)
                            {
                                v = s[x];
                                r = g = b = v;
                            }
                            else
                            {
                                // Only the first three components are read, as R, G, B. The grey
                                // weights sum to 1024, so >> 10 divides by 1024 and + 512 rounds:
                                // r=g=b=200 gives 200.
                                r = s[x * c], g = s[x * c + 1], b = s[x * c + 2];
                                v = (306u * r + 601u * g + 117u * b + 512u) >> 10;
                            }
                            // Grey is accumulated for every pixel but stored only if enabled.
                            grey.Add(v);
                            if (wantRGB)
                            {
                                if (mosaic)
                                {
                                    Acc *a[3] = {&red, &green, &blue};
                                    a[site[y & 1][x & 1]]->Add(v);
                                }
                                else
                                {
                                    red.Add(r);
                                    green.Add(g);
                                    blue.Add(b);
                                }
                            }
                            if (wantHSL)
                            {
                                // With a demosaiced plane HSL uses interpolated colour. Without
                                // one it uses r, g, b from above, which are equal for
                                // single-channel data, so hue stays empty.
                                if (q)
                                    r = q[3 * x], g = q[3 * x + 1], b = q[3 * x + 2];
                                int h;
                                unsigned sv, lv;
                                // Clamping to bins - 1 keeps each input at most 1.0 when 16-bit
                                // samples exceed the declared bit depth.
                                Hsl(std::min(r, bins - 1) * scale, std::min(g, bins - 1) * scale,
                                    std::min(b, bins - 1) * scale, h, sv, lv);
                                // Achromatic pixels are left out of the hue histogram but still
                                // counted for saturation and lightness.
                                if (h >= 0)
                                    hue.Add(static_cast<unsigned>(h));
                                sat.Add(sv);
                                light.Add(lv);
                            }
                        }
                    }
                    // accs[k] is stored into channels[k], so this order has to follow the channel
                    // enumeration.
                    const Acc *accs[7] = {&grey, &red, &green, &blue, &hue, &sat, &light};
                    for (int k = 0; k < CORVANTIS_STATISTICS_CHANNEL_NUM_CHANNELS; ++k)
                    {
                        // Clearing every flag first makes channels disabled for this run
                        // unavailable, even if an earlier run computed them.
                        data.channels[k].computed = false;
                        if (data.channels[k].enabled)
                            accs[k]->Store(data.channels[k]);
                    }
                }
            } // namespace

            void CalculateStatistics(const Image::ImageData &image, ImageStatistics &stats)
            {
                Data &data = StatisticsAccess::Of(stats);
                Plane p = Decode(image, 1);
                // Float samples are rejected before any data is read.
                if (p.type == Sample::f32)
                    PROC_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED,
                          std::string("Statistics of pixel format ") + image.format->name + " are not supported.");
                const PixelFormatInfo &f = *image.format;
                Plane rgb;
                bool hsl = data.channels[CORVANTIS_STATISTICS_CHANNEL_HUE].enabled ||
                           data.channels[CORVANTIS_STATISTICS_CHANNEL_SATURATION].enabled ||
                           data.channels[CORVANTIS_STATISTICS_CHANNEL_LIGHTNESS].enabled;
                bool haveRGB = false;
                // Demosaics only when an HSL channel is enabled and the Bayer plane is non-empty,
                // using bilinear interpolation.
                if (hsl && f.kind == PixelKind::bayer && p.channels == 1 && p.width && p.height)
                {
                    rgb = Demosaic(p, f.layout, CORVANTIS_COLOR_PROCESSING_ALGORITHM_BILINEAR, 1);
                    haveRGB = true;
                }
                // 8-bit samples use uint8_t; every other integer type is read as uint16_t.
                if (p.type == Sample::u8)
                    Accumulate<uint8_t>(p, haveRGB ? &rgb : nullptr, f, data);
                else
                    Accumulate<uint16_t>(p, haveRGB ? &rgb : nullptr, f, data);
            }
        } // namespace proc
    } // namespace emu
} // namespace Corvantis
