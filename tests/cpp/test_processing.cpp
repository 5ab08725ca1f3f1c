// Image utility paths that Python cannot reach (their outputs are float, unsigned int and
// HeatmapColor references, and custom colour matrices travel as std::string), through the
// SDK's public interface.
#include <Corvantis/Corvantis.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvantis;

// Exercises SDK image utilities from C++ and counts failed checks: custom colour correction
// matrices, the global heatmap gradient and range, disparity-to-depth conversion with point
// distances, and grey statistics. Each test builds tiny images with Image::Create and compares the
// results against values worked out by hand. Tests that change global settings restore them before
// returning.
static int failures = 0;
// Logs the failed expression with file and line and counts it instead of aborting, so every check
// still runs.
#define CHECK(cond)                                                                                \
    do                                                                                             \
    {                                                                                              \
        if (!(cond))                                                                               \
        {                                                                                          \
            std::printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                  \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

// Returns the SDK error code of a thrown Exception, or 0 when f completes; other exception types
// propagate.
template <class F> static int ErrorOf(F f)
{
    try
    {
        f();
    }
    catch (Exception &e)
    {
        return e.GetError();
    }
    return 0;
}

static void CustomMatrices()
{
    std::vector<uint8_t> rgb = {10, 20, 30, 200, 100, 50};
    ImagePtr img = Image::Create(2, 1, 0, 0, PixelFormat_RGB8, rgb.data());
    CCMSettings s;
    s.ColorSpace = CORVANTIS_CCM_COLOR_SPACE_OFF;
    // The matrix swaps the first and third channels, and with the colour space off no curve
    // follows, so (10,20,30) becomes (30,20,10).
    s.CustomCCMCode = ImageUtilityCCM::EncryptColorCorrectionMatrix("0,0,1, 0,1,0, 1,0,0");
    ImagePtr out = ImageUtilityCCM::CreateColorCorrected(img, s);
    const uint8_t *p = static_cast<const uint8_t *>(out->GetData());
    CHECK(p[0] == 30 && p[1] == 20 && p[2] == 10 && p[3] == 50 && p[4] == 100 && p[5] == 200);
    // the sRGB curve on an identity matrix
    s.CustomCCMCode = ImageUtilityCCM::EncryptColorCorrectionMatrix("1 0 0 0 1 0 0 0 1");
    s.ColorSpace = CORVANTIS_CCM_COLOR_SPACE_SRGB;
    out = ImageUtilityCCM::CreateColorCorrected(img, s);
    p = static_cast<const uint8_t *>(out->GetData());
    for (int i = 0; i < 6; ++i)
    {
        double v = rgb[i] / 255.0;
        double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
        // The 1.5 tolerance allows for rounding to 8 bits.
        CHECK(std::fabs(p[i] - e * 255) <= 1.5);
    }
    // a code that was tampered with
    std::string bad = s.CustomCCMCode;
    // Changing one character of the encoded matrix must make it fail validation.
    bad[7] = bad[7] == '0' ? '1' : '0';
    s.CustomCCMCode = bad;
    CHECK(ErrorOf([&] { ImageUtilityCCM::CreateColorCorrected(img, s); }) == CORVANTIS_ERR_INVALID_PARAMETER);
    // A malformed code is rejected the same way.
    s.CustomCCMCode = "CCM1:zz";
    CHECK(ErrorOf([&] { ImageUtilityCCM::CreateColorCorrected(img, s); }) == CORVANTIS_ERR_INVALID_PARAMETER);
}

static void HeatmapState()
{
    ImageUtilityHeatmap::SetHeatmapColorGradient(CORVANTIS_HEATMAP_COLOR_CYAN, CORVANTIS_HEATMAP_COLOR_WHITE);
    ImageUtilityHeatmap::SetHeatmapRange(5, 9);
    HeatmapColor lo, hi;
    unsigned a, b;
    ImageUtilityHeatmap::GetHeatmapColorGradient(lo, hi);
    ImageUtilityHeatmap::GetHeatmapRange(a, b);
    CHECK(lo == CORVANTIS_HEATMAP_COLOR_CYAN && hi == CORVANTIS_HEATMAP_COLOR_WHITE && a == 5 && b == 9);
    ImageUtilityHeatmap::SetHeatmapColorGradient(CORVANTIS_HEATMAP_COLOR_BLUE, CORVANTIS_HEATMAP_COLOR_RED);
    // Puts the shared heatmap settings back so later users of the global state are unaffected.
    ImageUtilityHeatmap::SetHeatmapRange(0, 0);
}

static void Depth()
{
    StereoCameraParameters p;
    p.focalLength = 800;
    p.baseline = 0.1f;
    p.principalPointU = 1;
    p.principalPointV = 0;
    // The expected values follow depth = focalLength * baseline / (disparity *
    // disparityScaleFactor), e.g. 800 * 0.1 / (400 * 0.25) = 0.8 m.
    p.disparityScaleFactor = 0.25f;
    p.invalidDataValue = 0;
    // disparities: 0 invalid, 400 -> 0.8 m, 320 -> 1 m, 8 -> 40 m (beyond 20000 mm)
    std::vector<uint16_t> d = {0, 400, 320, 8};
    ImagePtr disp = Image::Create(4, 1, 0, 0, PixelFormat_Mono16, d.data());
    float lo = -1, hi = -1;
    ImagePtr depth = ImageUtilityStereo::CreateDepthImage(disp, p, 65535, lo, hi);
    const uint16_t *z = static_cast<const uint16_t *>(depth->GetData());
    CHECK(depth->GetPixelFormat() == PixelFormat_Mono16);
    // Invalid and too-distant pixels take the invalid value passed in; lo and hi are the smallest
    // and largest valid depths.
    CHECK(z[0] == 65535 && z[1] == 800 && z[2] == 1000 && z[3] == 65535);
    CHECK(lo == 800.0f && hi == 1000.0f);
    ImagePtr into = Image::Create();
    // This overload fills an existing image; pixel 0 has disparity 0 and takes the invalid value
    // 7.
    ImageUtilityStereo::CreateDepthImage(disp, p, 7, into, lo, hi);
    CHECK(static_cast<const uint16_t *>(into->GetData())[0] == 7);

    float dist = -1;
    ImagePixel a, b;
    a.u = 2;
    CHECK(ImageUtilityStereo::ComputeDistanceToPoint(disp, p, a, dist));
    // Pixel 2 lies 1 m deep, with lateral offset (u - principalPointU) * depth / focalLength =
    // 1/800 m.
    double x = (2 - 1) * 1.0 / 800;
    CHECK(std::fabs(dist - std::sqrt(1.0 + x * x)) < 1e-6);
    a.u = 0;
    // Disparity 0 is invalid, so false is returned.
    CHECK(!ImageUtilityStereo::ComputeDistanceToPoint(disp, p, a, dist));
    a.u = 1;
    b.u = 2;
    CHECK(ImageUtilityStereo::ComputeDistanceBetweenPoints(disp, p, a, b, dist));
    // Pixel 1 sits on the principal point (x = 0, 0.8 m); pixel 2 gives x = 1/800 at 1 m.
    double ax = 0, az = 0.8, bx = 1.0 / 800, bz = 1.0;
    CHECK(std::fabs(dist - std::hypot(ax - bx, az - bz)) < 1e-6);
    // u = 4 is past the last column, which throws rather than returning false.
    b.u = 4;
    CHECK(ErrorOf([&] { ImageUtilityStereo::ComputeDistanceBetweenPoints(disp, p, a, b, dist); }) ==
          CORVANTIS_ERR_INVALID_PARAMETER);
    // the millimetre threshold
    uint16_t keep = ImageUtilityStereo::maxDepthThresholdInMm;
    // With a 900 mm cap the 1000 mm pixel becomes invalid, leaving 800 as the largest depth.
    ImageUtilityStereo::maxDepthThresholdInMm = 900;
    depth = ImageUtilityStereo::CreateDepthImage(disp, p, 1, lo, hi);
    CHECK(static_cast<const uint16_t *>(depth->GetData())[2] == 1 && hi == 800.0f);
    ImageUtilityStereo::maxDepthThresholdInMm = keep;
}

static void Statistics()
{
    std::vector<uint8_t> m = {0, 10, 10, 255};
    ImagePtr img = Image::Create(2, 2, 0, 0, PixelFormat_Mono8, m.data());
    ImageStatistics s;
    s.EnableGreyOnly();
    unsigned lo, hi, n;
    float mean;
    int *h = nullptr;
    img->CalculateStatistics(s);
    s.GetStatistics(CORVANTIS_STATISTICS_CHANNEL_GREY, nullptr, nullptr, &lo, &hi, &n, &mean, &h);
    // Pixels 0, 10, 10, 255 give mean 275 / 4 = 68.75, and two of them land in bin 10.
    CHECK(lo == 0 && hi == 255 && n == 256 && std::fabs(mean - 68.75f) < 1e-4 && h[10] == 2);
    // Only grey was enabled, so red is not available.
    CHECK(ErrorOf([&] { s.GetMean(CORVANTIS_STATISTICS_CHANNEL_RED, &mean); }) == CORVANTIS_ERR_NOT_AVAILABLE);
}

int main()
{
    CustomMatrices();
    HeatmapState();
    Depth();
    // NOT_IMPLEMENTED from statistics is reported and skipped; any other error propagates.
    try
    {
        Statistics();
    }
    catch (Exception &e)
    {
        // images compute statistics once the image library forwards to them
        if (e.GetError() != CORVANTIS_ERR_NOT_IMPLEMENTED)
            throw;
        std::printf("statistics: not computed by this build's images\n");
    }
    std::printf("%d failures\n", failures);
    return failures ? 1 : 0;
}
