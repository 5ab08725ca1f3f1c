#ifndef CORVANTIS_INTERFACE_IPOINTCLOUD_H
#define CORVANTIS_INTERFACE_IPOINTCLOUD_H

#include <cstddef>

#include "../CorvantisDefs.h"

namespace Corvantis
{
    // A set of 3D points computed from a stereo disparity image.
    class CORV_API IPointCloud
    {
      public:
        // The points themselves; opaque outside the library.
        struct PointCloudData;

        virtual ~IPointCloud() = default;

        virtual PointCloudData *GetPointCloudData() const = 0;
        virtual void AddPoint(Stereo3DPoint point) = 0;
        // Throws CORVANTIS_ERR_INVALID_INDEX past the end.
        virtual Stereo3DPoint GetPoint(unsigned int index) const = 0;
        virtual size_t GetNumPoints() const = 0;
        // PLY files: binary little-endian, vertex properties float x, y, z (metres),
        // uchar red, green, blue and uint u, v (the image pixel). Load reads ASCII and
        // binary files of either byte order whose vertices have at least x, y, z; colours
        // and pixels default to 0. Load replaces the points.
        virtual void SavePointCloudAsPly(const char *filename) const = 0;
        virtual void LoadPointCloudFromPly(const char *filename) = 0;
        // Prints the first points to standard output, one "x y z r g b u v" line each.
        virtual void PrintPoints(unsigned int numPointsToPrint) const = 0;
    };
} // namespace Corvantis

#endif
