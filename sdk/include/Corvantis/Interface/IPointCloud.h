#ifndef CORVANTIS_INTERFACE_IPOINTCLOUD_H
#define CORVANTIS_INTERFACE_IPOINTCLOUD_H

#include "../CorvantisDefs.h"

namespace Corvantis
{
    // A set of 3D points computed from a stereo disparity image.
    class CORV_API IPointCloud
    {
      public:
        virtual ~IPointCloud() = default;
    };
} // namespace Corvantis

#endif
