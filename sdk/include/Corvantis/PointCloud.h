#ifndef CORVANTIS_POINTCLOUD_H
#define CORVANTIS_POINTCLOUD_H

#include "Interface/IPointCloud.h"

namespace Corvantis
{
    // A set of 3D points computed from a stereo disparity image.
    class CORV_API PointCloud : public IPointCloud
    {
      public:
        ~PointCloud() override = default;
    };
} // namespace Corvantis

#endif
