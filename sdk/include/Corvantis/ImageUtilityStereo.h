#ifndef CORVANTIS_IMAGEUTILITYSTEREO_H
#define CORVANTIS_IMAGEUTILITYSTEREO_H

#include <cstdint>

#include "CorvantisDefs.h"
#include "CameraPtr.h"
#include "ImagePtr.h"

namespace Corvantis
{
    class PointCloud;

    // Stereo depth utilities. Disparity images are 16-bit single-component images
    // (Mono16, Coord3D_C16, Raw16; others throw CORVANTIS_ERR_STEREO_INVALID_PIXEL_FORMAT)
    // whose value v means a disparity of d = v * disparityScaleFactor + coordinateOffset
    // pixels. A pixel is invalid when invalidDataFlag is set and v == invalidDataValue, or
    // when d <= 0. Its 3D point, in metres in the rectified left camera frame:
    //     Z = focalLength * baseline / d, X = (u - principalPointU) * Z / focalLength,
    //     Y = (v - principalPointV) * Z / focalLength.
    // Depths beyond the thresholds are treated as invalid.
    class CORV_API ImageUtilityStereo
    {
      public:
        // Largest valid depth in millimetres (default 20000; depth images) and in metres
        // (default 20; points, point clouds and distances).
        static uint16_t maxDepthThresholdInMm;
        static uint16_t maxDepthThresholdInMeter;

        // True for cameras that deliver disparity images (they have the Scan3dBaseline
        // feature).
        static bool IsStereoCamera(CameraPtr pCamera);

        // Removes speckles: 4-connected regions of valid pixels whose neighbours differ by
        // at most speckleThreshold / disparityScaleFactor in value, with at most
        // maxSpeckleSize pixels, are set to invalidDataValue.
        static ImagePtr FilterSpeckles(const ImagePtr &disparityImage, int maxSpeckleSize, int speckleThreshold,
                                       float disparityScaleFactor, float invalidDataValue);
        static void FilterSpecklesFromImage(ImagePtr &disparityImage, int maxSpeckleSize, int speckleThreshold,
                                            float disparityScaleFactor, float invalidDataValue);

        // The point of stereo3DPoint.pixel for that disparity value; false (point zeroed
        // but for its pixel) when invalid or beyond maxDepthThresholdInMeter.
        static bool Compute3DPointFromPixel(uint16_t disparity, const StereoCameraParameters &stereoCameraParameters,
                                            Stereo3DPoint &stereo3DPoint);

        // Points of the valid pixels inside the image ROI (right and bottom exclusive,
        // clipped to the image), every decimationFactor-th row and column, kept when inside
        // the world ROI; colours from rectifiedImage (grey or colour, same size as the
        // disparity; an empty image gives black points).
        static PointCloud ComputePointCloud(const ImagePtr &disparityImage, const ImagePtr &rectifiedImage,
                                            const PointCloudParameters &pointCloudParameters,
                                            const StereoCameraParameters &stereoCameraParameters);
        static void ComputePointCloud(const ImagePtr &disparityImage, const ImagePtr &rectifiedImage,
                                      const PointCloudParameters &pointCloudParameters,
                                      const StereoCameraParameters &stereoCameraParameters, PointCloud &pointCloud);

        // Distance in metres from the camera to the pixel's point, and between two pixels'
        // points; false when a pixel is invalid. Pixels outside the image throw
        // CORVANTIS_ERR_INVALID_PARAMETER.
        static bool ComputeDistanceToPoint(const ImagePtr &disparityImage, const StereoCameraParameters &stereoParam,
                                           const ImagePixel &imagePixel, float &distance);
        static bool ComputeDistanceBetweenPoints(const ImagePtr &disparityImage,
                                                 const StereoCameraParameters &stereoParam,
                                                 const ImagePixel &imagePixel1, const ImagePixel &ImagePixel2,
                                                 float &distance);

        // Mono16 depth in millimetres (rounded); invalid pixels and depths beyond
        // maxDepthThresholdInMm get invalidDepthVal. minDepthVal and maxDepthVal receive
        // the range of the valid depths in millimetres (both 0 when there is none).
        static ImagePtr CreateDepthImage(const ImagePtr &disparityImage,
                                         const StereoCameraParameters &stereoCameraParameters,
                                         uint16_t invalidDepthVal, float &minDepthVal, float &maxDepthVal);
        static void CreateDepthImage(const ImagePtr &disparityImage,
                                     const StereoCameraParameters &stereoCameraParameters, uint16_t invalidDepthVal,
                                     ImagePtr &depthImage, float &minDepthVal, float &maxDepthVal);
    };
} // namespace Corvantis

#endif
