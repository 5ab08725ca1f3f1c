// ImageUtilityStereo: disparity to depth, points, distances and speckle filtering.
#include "Common.h"
#include "Convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Corvantis
{
    namespace emu
    {
        namespace proc
        {
            namespace
            {
                // The disparity values of an image (copied: rows may be padded or misaligned).
                struct Disparity
                {
                    // Both are zero when the image has no buffer, which leaves v empty.
                    size_t width = 0, height = 0;
                    std::vector<uint16_t> v;
                    // There is no bounds check; callers stay in range through loop limits or
                    // CheckPixel.
                    uint16_t At(size_t x, size_t y) const { return v[y * width + x]; }
                };

                void CheckFormat(const Image::ImageData &d)
                {
                    const PixelFormatInfo &f = *d.format;
                    // Accepts only unpacked, single-component, unsigned 16-bit data of mono,
                    // coord3d or raw kind.
                    bool ok = f.channels == 1 && f.cbits == 16 && f.packing == Packing::pnone &&
                              f.intType == CORVANTIS_INT_TYPE_UINT16 &&
                              (f.kind == PixelKind::mono || f.kind == PixelKind::coord3d || f.kind == PixelKind::raw);
                    if (!ok)
                        PROC_THROW(CORVANTIS_ERR_STEREO_INVALID_PIXEL_FORMAT,
                              std::string("A disparity image has 16-bit single-component pixels (Mono16, "
                                          "Coord3D_C16); ") +
                                  f.name + " is not one.");
                }

                // Checks the format, then copies width * 2 bytes per row, dropping stride padding.
                // Reading the copy avoids direct uint16_t access to the image buffer.
                Disparity Read(const Image::ImageData &d)
                {
                    CheckFormat(d);
                    Disparity out;
                    out.width = d.buffer ? d.width : 0;
                    out.height = d.buffer ? d.height : 0;
                    out.v.resize(out.width * out.height);
                    for (size_t y = 0; y < out.height; ++y)
                        std::memcpy(&out.v[y * out.width], d.buffer.get() + y * d.stride, out.width * 2);
                    return out;
                }

                // Depth in metres of a disparity value, or a negative number when invalid.
                double Depth(uint16_t raw, const StereoCameraParameters &p)
                {
                    // The raw value is compared as a float, so an invalidDataValue of 0 rejects
                    // raw 0 only when invalidDataFlag is set.
                    if (p.invalidDataFlag && static_cast<float>(raw) == p.invalidDataValue)
                        return -1.0;
                    // Example: raw 640 with scale 0.015625 and offset 0 gives d = 10. With
                    // focalLength 1000 and baseline 0.1, z = 1000 * 0.1 / 10 = 10.
                    double d = raw * static_cast<double>(p.disparityScaleFactor) + p.coordinateOffset;
                    // Written as !(d > 0) so a NaN disparity is rejected too.
                    if (!(d > 0.0))
                        return -1.0;
                    double z = static_cast<double>(p.focalLength) * p.baseline / d;
                    // Rejects infinite or NaN depths that extreme parameters could produce.
                    return std::isfinite(z) && z > 0.0 ? z : -1.0;
                }

                // Back-projects the pixel with a pinhole model. It fails for invalid depth, for
                // depth beyond maxDepthThresholdInMeter, or for a zero focal length. Example:
                // u=740, principalPointU=640, z=10, focalLength=1000 gives x = 100 * 10 / 1000 =
                // 1.0.
                bool Point(uint16_t raw, unsigned u, unsigned v, const StereoCameraParameters &p, double &x, double &y,
                           double &z)
                {
                    z = Depth(raw, p);
                    if (z < 0 || z > ImageUtilityStereo::maxDepthThresholdInMeter || !(p.focalLength != 0.0f))
                        return false;
                    x = (u - static_cast<double>(p.principalPointU)) * z / p.focalLength;
                    y = (v - static_cast<double>(p.principalPointV)) * z / p.focalLength;
                    return true;
                }

                // Throws INVALID_PARAMETER for coordinates outside the image; an empty image
                // rejects every pixel.
                void CheckPixel(const Disparity &d, const ImagePixel &px)
                {
                    if (px.u >= d.width || px.v >= d.height)
                        PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "Pixel (" + std::to_string(px.u) + ", " +
                                                                   std::to_string(px.v) + ") is outside the " +
                                                                   std::to_string(d.width) + " x " +
                                                                   std::to_string(d.height) + " disparity image.");
                }

                // Labels 4-connected regions whose neighbouring disparities differ by at most the
                // threshold. Each region of maxSpeckleSize pixels or fewer is overwritten with the
                // invalid value, and the rows are written back into img.
                void Speckles(Image::ImageData &img, int maxSpeckleSize, int speckleThreshold, float scale,
                              float invalid)
                {
                    // Parameters are checked before the image is read, so bad values throw even
                    // for an empty image.
                    if (speckleThreshold < 0 || !(scale > 0.0f) || !std::isfinite(scale))
                        PROC_THROW(CORVANTIS_ERR_STEREO_SPECKLE_FILTER,
                              "The speckle threshold must not be negative and the scale factor must be positive.");
                    Disparity d = Read(img);
                    // A non-positive maximum size or an empty image leaves the data as it is,
                    // after Read has checked the format.
                    if (maxSpeckleSize <= 0 || d.v.empty())
                        return;
                    // Converts the threshold to raw units: threshold 1 with scale 0.0625 allows a
                    // raw difference of 16.
                    double thr = speckleThreshold / static_cast<double>(scale);
                    // The invalid value is rounded and clamped into uint16_t range: -1 becomes 0
                    // and 70000 becomes 65535.
                    uint16_t fill = static_cast<uint16_t>(std::min(std::max(std::lround(invalid), 0l), 65535l));
                    size_t w = d.width, h = d.height;
                    // Label 0 means unvisited; region labels start at 1.
                    std::vector<int32_t> label(w * h, 0);
                    std::vector<size_t> stack, region;
                    int32_t next = 0;
                    // Pixels equal to the invalid value never join a region and are never
                    // labelled.
                    auto valid = [&](size_t i) { return static_cast<float>(d.v[i]) != invalid; };
                    for (size_t start = 0; start < w * h; ++start)
                    {
                        if (label[start] || !valid(start))
                            continue;
                        // Each pixel is labelled when pushed, so it enters the stack at most once.
                        label[start] = ++next;
                        stack.assign(1, start);
                        region.clear();
                        // An explicit stack replaces recursion, so large regions cannot exhaust
                        // the call stack.
                        while (!stack.empty())
                        {
                            size_t i = stack.back();
                            stack.pop_back();
                            region.push_back(i);
                            size_t x = i % w, y = i / w;
                            size_t nb[4];
                            int n = 0;
                            if (x > 0)
                                nb[n++] = i - 1;
                            if (x + 1 < w)
                                nb[n++] = i + 1;
                            if (y > 0)
                                nb[n++] = i - w;
                            if (y + 1 < h)
                                nb[n++] = i + w;
                            for (int k = 0; k < n; ++k)
                            {
                                size_t j = nb[k];
                                // The difference is measured against the current pixel, not the
                                // seed, so a region can drift gradually in value.
                                if (label[j] || !valid(j) || std::abs(static_cast<double>(d.v[j]) - d.v[i]) > thr)
                                    continue;
                                label[j] = next;
                                stack.push_back(j);
                            }
                        }
                        // Larger regions are kept. Filled pixels are not revisited because they
                        // are already labelled.
                        if (region.size() <= static_cast<size_t>(maxSpeckleSize))
                            for (size_t i : region)
                                d.v[i] = fill;
                    }
                    // Writes back only w * 2 bytes per row, leaving stride padding as it was.
                    for (size_t y = 0; y < h; ++y)
                        std::memcpy(img.buffer.get() + y * img.stride, &d.v[y * w], w * 2);
                }
            } // namespace
        } // namespace proc
    } // namespace emu

    using namespace emu::proc;

    bool ImageUtilityStereo::IsStereoCamera(CameraPtr pCamera)
    {
        // An empty handle throws INVALID_HANDLE. A camera counts as stereo when its node map has
        // an implemented Scan3dBaseline node.
        if (!pCamera.IsValid())
            PROC_THROW(CORVANTIS_ERR_INVALID_HANDLE, "The camera handle is empty.");
        GenApi::INode *n = pCamera->GetNodeMap().GetNode("Scan3dBaseline");
        return n && GenApi::IsImplemented(n);
    }

    ImagePtr ImageUtilityStereo::FilterSpeckles(const ImagePtr &disparityImage, int maxSpeckleSize,
                                                int speckleThreshold, float disparityScaleFactor,
                                                float invalidDataValue)
    {
        const Image::ImageData &s = DataOf(disparityImage, "disparity image");
        // The format is checked before the output image is allocated.
        CheckFormat(s);
        ImagePtr out = NewImage(s.format->format, s.width, s.height, &s);
        Image::ImageData &d = DataOf(out);
        // Copies the source into the new image, then filters the copy, so the input image is left
        // unchanged.
        for (size_t y = 0; d.buffer && y < s.height; ++y)
            std::memcpy(d.buffer.get() + y * d.stride, s.buffer.get() + y * s.stride, d.stride);
        Speckles(d, maxSpeckleSize, speckleThreshold, disparityScaleFactor, invalidDataValue);
        return out;
    }

    void ImageUtilityStereo::FilterSpecklesFromImage(ImagePtr &disparityImage, int maxSpeckleSize,
                                                     int speckleThreshold, float disparityScaleFactor,
                                                     float invalidDataValue)
    {
        // Filters the caller's image in place.
        Speckles(DataOf(disparityImage, "disparity image"), maxSpeckleSize, speckleThreshold, disparityScaleFactor,
                 invalidDataValue);
    }

    bool ImageUtilityStereo::Compute3DPointFromPixel(uint16_t disparity,
                                                     const StereoCameraParameters &stereoCameraParameters,
                                                     Stereo3DPoint &stereo3DPoint)
    {
        double x, y, z;
        // On failure the point is reset to its default values, but the requested pixel is kept.
        if (!Point(disparity, stereo3DPoint.pixel.u, stereo3DPoint.pixel.v, stereoCameraParameters, x, y, z))
        {
            ImagePixel px = stereo3DPoint.pixel;
            stereo3DPoint = Stereo3DPoint();
            stereo3DPoint.pixel = px;
            return false;
        }
        stereo3DPoint.x = static_cast<float>(x);
        stereo3DPoint.y = static_cast<float>(y);
        stereo3DPoint.z = static_cast<float>(z);
        return true;
    }

    PointCloud ImageUtilityStereo::ComputePointCloud(const ImagePtr &disparityImage, const ImagePtr &rectifiedImage,
                                                     const PointCloudParameters &pointCloudParameters,
                                                     const StereoCameraParameters &stereoCameraParameters)
    {
        PointCloud cloud;
        ComputePointCloud(disparityImage, rectifiedImage, pointCloudParameters, stereoCameraParameters, cloud);
        return cloud;
    }

    void ImageUtilityStereo::ComputePointCloud(const ImagePtr &disparityImage, const ImagePtr &rectifiedImage,
                                               const PointCloudParameters &pc, const StereoCameraParameters &sp,
                                               PointCloud &pointCloud)
    {
        // A factor of 0 would never advance the loops below.
        if (pc.decimationFactor == 0)
            PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The decimation factor must be at least 1.");
        Disparity d = Read(DataOf(disparityImage, "disparity image"));
        // colours: an RGB8 copy of the rectified image, when there is one
        ImagePtr colour;
        const Image::ImageData *c = nullptr;
        // Colours come only from an Image with a non-empty buffer of the same size; it is
        // converted to RGB8 with HQ linear so each pixel is 3 bytes.
        if (Image *ri = dynamic_cast<Image *>(rectifiedImage.get()))
        {
            const Image::ImageData &r = ImageAccess::Of(*ri);
            if (r.buffer && r.width && r.height)
            {
                if (r.width != d.width || r.height != d.height)
                    PROC_THROW(CORVANTIS_ERR_STEREO_RESOLUTION_MISMATCH,
                          "The rectified image and the disparity image differ in size.");
                colour = ConvertData(r, PixelFormat_RGB8, CORVANTIS_COLOR_PROCESSING_ALGORITHM_HQ_LINEAR, 1);
                c = &DataOf(colour);
            }
        }
        // Right and bottom are exclusive and clamped to the image. Left and top are not clamped;
        // if they lie at or past these bounds the loops do not run.
        size_t right = std::min<size_t>(pc.ROIImageRight, d.width);
        size_t bottom = std::min<size_t>(pc.ROIImageBottom, d.height);
        std::vector<Stereo3DPoint> points;
        // Steps by the decimation factor: factor 2 over columns 0..640 visits u = 0, 2, …, 638.
        for (size_t v = pc.ROIImageTop; v < bottom; v += pc.decimationFactor)
            for (size_t u = pc.ROIImageLeft; u < right; u += pc.decimationFactor)
            {
                double x, y, z;
                if (!Point(d.At(u, v), static_cast<unsigned>(u), static_cast<unsigned>(v), sp, x, y, z))
                    continue;
                // The world bounds are inclusive; points outside any axis range are dropped.
                if (x < pc.ROIWorldCoordinatesXMin || x > pc.ROIWorldCoordinatesXMax ||
                    y < pc.ROIWorldCoordinatesYMin || y > pc.ROIWorldCoordinatesYMax ||
                    z < pc.ROIWorldCoordinatesZMin || z > pc.ROIWorldCoordinatesZMax)
                    continue;
                Stereo3DPoint p;
                p.x = static_cast<float>(x);
                p.y = static_cast<float>(y);
                p.z = static_cast<float>(z);
                if (c)
                {
                    // Reads the same (u, v) from the RGB8 copy, whose size was checked to match.
                    const uint8_t *px = c->buffer.get() + v * c->stride + 3 * u;
                    p.r = px[0];
                    p.g = px[1];
                    p.b = px[2];
                }
                p.pixel.u = static_cast<unsigned>(u);
                p.pixel.v = static_cast<unsigned>(v);
                points.push_back(p);
            }
        // the cloud is replaced only once every point is known
        PointCloud fresh;
        for (const auto &p : points)
            fresh.AddPoint(p);
        pointCloud = fresh;
    }

    // Returns the Euclidean distance from the camera origin. Out-of-range pixels throw, and
    // distance is left unchanged when the point is invalid.
    bool ImageUtilityStereo::ComputeDistanceToPoint(const ImagePtr &disparityImage,
                                                    const StereoCameraParameters &stereoParam,
                                                    const ImagePixel &imagePixel, float &distance)
    {
        Disparity d = Read(DataOf(disparityImage, "disparity image"));
        CheckPixel(d, imagePixel);
        double x, y, z;
        if (!Point(d.At(imagePixel.u, imagePixel.v), imagePixel.u, imagePixel.v, stereoParam, x, y, z))
            return false;
        distance = static_cast<float>(std::sqrt(x * x + y * y + z * z));
        return true;
    }

    bool ImageUtilityStereo::ComputeDistanceBetweenPoints(const ImagePtr &disparityImage,
                                                          const StereoCameraParameters &stereoParam,
                                                          const ImagePixel &imagePixel1,
                                                          const ImagePixel &ImagePixel2, float &distance)
    {
        Disparity d = Read(DataOf(disparityImage, "disparity image"));
        CheckPixel(d, imagePixel1);
        CheckPixel(d, ImagePixel2);
        double x1, y1, z1, x2, y2, z2;
        // Both points must be valid; if either fails, distance is left unchanged.
        if (!Point(d.At(imagePixel1.u, imagePixel1.v), imagePixel1.u, imagePixel1.v, stereoParam, x1, y1, z1) ||
            !Point(d.At(ImagePixel2.u, ImagePixel2.v), ImagePixel2.u, ImagePixel2.v, stereoParam, x2, y2, z2))
            return false;
        distance = static_cast<float>(std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2) + (z1 - z2) * (z1 - z2)));
        return true;
    }

    // Writes depth in millimetres as Mono16. Pixels with invalid depth, depth beyond
    // maxDepthThresholdInMm, or depth over 65535 mm get invalidDepthVal. Min and max cover only
    // valid pixels and are both 0 when there are none.
    ImagePtr ImageUtilityStereo::CreateDepthImage(const ImagePtr &disparityImage,
                                                  const StereoCameraParameters &stereoCameraParameters,
                                                  uint16_t invalidDepthVal, float &minDepthVal, float &maxDepthVal)
    {
        const Image::ImageData &s = DataOf(disparityImage, "disparity image");
        Disparity d = Read(s);
        ImagePtr out = NewImage(PixelFormat_Mono16, d.width, d.height, &s);
        Image::ImageData &o = DataOf(out);
        double lo = 0, hi = 0;
        bool any = false;
        double limit = ImageUtilityStereo::maxDepthThresholdInMm;
        for (size_t y = 0; y < d.height; ++y)
        {
            uint16_t *row = reinterpret_cast<uint16_t *>(o.buffer.get() + y * o.stride);
            for (size_t x = 0; x < d.width; ++x)
            {
                double z = Depth(d.At(x, y), stereoCameraParameters);
                double mm = z * 1000.0;
                if (z < 0 || mm > limit || mm > 65535.0)
                {
                    row[x] = invalidDepthVal;
                    continue;
                }
                // Example: z = 1.2345 m gives 1234.5 mm, which lround stores as 1235.
                row[x] = static_cast<uint16_t>(std::lround(mm));
                // lo and hi track the unrounded millimetres, so they can differ from the stored
                // values by up to 0.5.
                lo = any ? std::min(lo, mm) : mm;
                hi = any ? std::max(hi, mm) : mm;
                any = true;
            }
        }
        minDepthVal = static_cast<float>(lo);
        maxDepthVal = static_cast<float>(hi);
        return out;
    }

    void ImageUtilityStereo::CreateDepthImage(const ImagePtr &disparityImage,
                                              const StereoCameraParameters &stereoCameraParameters,
                                              uint16_t invalidDepthVal, ImagePtr &depthImage, float &minDepthVal,
                                              float &maxDepthVal)
    {
        // Same computation, with the new image passed to StoreResult for depthImage.
        StoreResult(depthImage,
                    CreateDepthImage(disparityImage, stereoCameraParameters, invalidDepthVal, minDepthVal, maxDepthVal));
    }
} // namespace Corvantis
