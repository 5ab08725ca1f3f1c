#include "LibraryInfo.h"

namespace Corvantis
{
    // Depth beyond which stereo points are dropped: 20 m.
    uint16_t ImageUtilityStereo::maxDepthThresholdInMm = 20000;
    uint16_t ImageUtilityStereo::maxDepthThresholdInMeter = 20;

    namespace Emu
    {
        LibraryVersion CurrentLibraryVersion()
        {
            LibraryVersion v;
            v.major = QORL_CORVANTIS_VERSION_MAJOR;
            v.minor = QORL_CORVANTIS_VERSION_MINOR;
            v.type = QORL_CORVANTIS_VERSION_TYPE;
            v.build = QORL_CORVANTIS_VERSION_BUILD;
            return v;
        }
    } // namespace Emu
} // namespace Corvantis
