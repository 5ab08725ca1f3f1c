#ifndef CORVANTIS_IMAGEUTILITYSTEREO_H
#define CORVANTIS_IMAGEUTILITYSTEREO_H

#include <cstdint>

#include "CorvantisDefs.h"

namespace Corvantis
{
    // Stereo depth utilities. Depths beyond the thresholds are treated as invalid.
    class CORV_API ImageUtilityStereo
    {
      public:
        // Largest valid depth in millimetres (default 20000) and in metres (default 20).
        static uint16_t maxDepthThresholdInMm;
        static uint16_t maxDepthThresholdInMeter;
    };
} // namespace Corvantis

#endif
