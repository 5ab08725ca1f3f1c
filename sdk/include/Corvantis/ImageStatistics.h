#ifndef CORVANTIS_IMAGESTATISTICS_H
#define CORVANTIS_IMAGESTATISTICS_H

#include "CorvantisDefs.h"

namespace Corvantis
{
    // Statistics of an image, per channel, filled by IImage::CalculateStatistics for the
    // channels enabled here (none by default).
    //
    // Channels and their ranges:
    //   GREY       the pixel values of mono and mosaic images, the Rec. 601 luma of colour
    //              images; 0 to 2^bits - 1 (one histogram entry per value, at most 65536)
    //   RED, GREEN, BLUE
    //              the colour components of colour images and the sites of that colour of
    //              Bayer mosaics (mono images: the grey values); same range as GREY
    //   HUE        0 to 359 degrees, of pixels with a hue (grey pixels are left out)
    //   SATURATION, LIGHTNESS
    //              HSL saturation and lightness in percent, 0 to 100
    // The mean is that of the values counted in the histogram.
    class CORV_API ImageStatistics
    {
      public:
        ImageStatistics();
        ImageStatistics(const ImageStatistics &other);
        ImageStatistics &operator=(const ImageStatistics &other);
        virtual ~ImageStatistics();

        virtual void EnableAll();
        virtual void DisableAll();
        virtual void EnableGreyOnly();
        virtual void EnableRGBOnly();
        virtual void EnableHSLOnly();
        virtual void GetChannelStatus(StatisticsChannel channel, bool *pEnabled) const;
        virtual void SetChannelStatus(StatisticsChannel channel, bool enabled);

        // Results of the last calculation; an invalid channel throws
        // CORVANTIS_ERR_INVALID_PARAMETER, a channel not computed CORVANTIS_ERR_NOT_AVAILABLE.
        virtual void GetRange(StatisticsChannel channel, unsigned int *pMin, unsigned int *pMax) const;
        virtual void GetPixelValueRange(StatisticsChannel channel, unsigned int *pMin, unsigned int *pMax) const;
        virtual void GetNumPixelValues(StatisticsChannel channel, unsigned int *pNumPixelValues) const;
        virtual void GetMean(StatisticsChannel channel, float *pPixelValueMean) const;
        // The histogram buffer belongs to this object and lives until the next calculation.
        virtual void GetHistogram(StatisticsChannel channel, int **ppHistogram) const;
        // All of the above at once; any pointer may be null.
        virtual void GetStatistics(StatisticsChannel channel, unsigned int *pRangeMin, unsigned int *pRangeMax,
                                   unsigned int *pPixelValueMin, unsigned int *pPixelValueMax,
                                   unsigned int *pNumPixelValues, float *pPixelValueMean,
                                   int **ppHistogram) const;

        struct StatisticsData;

      private:
        friend struct StatisticsAccess;
        StatisticsData *m_pData;
    };
} // namespace Corvantis

#endif
