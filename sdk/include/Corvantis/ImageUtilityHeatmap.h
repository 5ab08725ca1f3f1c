#ifndef CORVANTIS_IMAGEUTILITYHEATMAP_H
#define CORVANTIS_IMAGEUTILITYHEATMAP_H

#include "CorvantisDefs.h"
#include "ImagePtr.h"

namespace Corvantis
{
    // Heat maps: grey values (colour images: their luma; Mono32f and other float images
    // too) drawn as RGB8 colours. The gradient runs from the low colour to the high colour
    // through the colours between them in the order BLACK, BLUE, CYAN, GREEN, YELLOW, RED,
    // WHITE (backwards when the low colour comes later), in equal steps. Values at or
    // below the low end of the range take the low colour, at or above the high end the
    // high colour.
    //
    // The gradient (default BLUE to RED) and the range are kept by the library for the
    // forms without them. The range is in pixel values; an empty range (low == high, the
    // default 0, 0) means the image's own minimum and maximum.
    class CORV_API ImageUtilityHeatmap
    {
      public:
        static ImagePtr CreateHeatmap(const ImagePtr &srcImage);
        static void CreateHeatmap(const ImagePtr &srcImage, ImagePtr &destImage);
        // Explicit range and gradient; with doCheckInvalidVal, pixels equal to invalidVal
        // are drawn black.
        static ImagePtr CreateHeatmap(const ImagePtr &srcImage, float min, float max, HeatmapColor lowColor,
                                      HeatmapColor highColor, bool doCheckInvalidVal, unsigned int invalidVal);

        // Unknown colours and low > high throw CORVANTIS_ERR_INVALID_PARAMETER.
        static void SetHeatmapColorGradient(HeatmapColor newLowColor, HeatmapColor newHighColor);
        static void GetHeatmapColorGradient(HeatmapColor &currentLowColor, HeatmapColor &currentHighColor);
        static void SetHeatmapRange(unsigned int newLowValue, unsigned int newHighValue);
        static void GetHeatmapRange(unsigned int &currentLowValue, unsigned int &currentHighValue);
    };
} // namespace Corvantis

#endif
