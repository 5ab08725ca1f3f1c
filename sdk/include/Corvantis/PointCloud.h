#ifndef CORVANTIS_POINTCLOUD_H
#define CORVANTIS_POINTCLOUD_H

#include "Interface/IPointCloud.h"

namespace Corvantis
{
    // A set of 3D points computed from a stereo disparity image.
    class CORV_API PointCloud : public IPointCloud
    {
      public:
        PointCloud();
        PointCloud(const PointCloud &other);
        PointCloud &operator=(const PointCloud &other);
        ~PointCloud() override;

        void AddPoint(Stereo3DPoint point) override;
        Stereo3DPoint GetPoint(unsigned int index) const override;
        size_t GetNumPoints() const override;
        void SavePointCloudAsPly(const char *filename) const override;
        void LoadPointCloudFromPly(const char *filename) override;
        void PrintPoints(unsigned int numPointsToPrint) const override;

      protected:
        // Subclasses reach the point storage; outside code uses the interface.
        PointCloudData *GetPointCloudData() const override;

      private:
        PointCloudData *m_pData;
    };
} // namespace Corvantis

#endif
