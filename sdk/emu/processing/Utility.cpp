// ImageUtility: nearest-neighbour scaling and normalisation.
#include "Common.h"
#include "Convert.h"
#include "FloatPlanes.h"

#include "image/ImageFile.h"

#include <algorithm>
#include <cfloat>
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
                // Scale treats these kinds as whole 2x2 cells, and Normalize will not write them
                // unless the target keeps the source's kind and layout.
                bool IsMosaic(const PixelFormatInfo &f)
                {
                    return f.kind == PixelKind::bayer || f.kind == PixelKind::polarized ||
                           f.kind == PixelKind::bayerpolarized || f.kind == PixelKind::scf;
                }

                // Gives the number of pixels that share one stored group, judged from the kind and
                // the length of the layout string. Bicolor, and YUV-family kinds with a
                // 4-character layout, give 2; any 6-character layout gives 4; all others give 1.
                // Scale copies raw bytes only when this is 1.
                unsigned PixelsPerGroup(const PixelFormatInfo &f)
                {
                    size_t n = std::strlen(f.layout);
                    bool yuv = f.kind == PixelKind::yuv || f.kind == PixelKind::ycbcr || f.kind == PixelKind::ycbcr601 ||
                               f.kind == PixelKind::ycbcr709;
                    if (f.kind == PixelKind::bicolor || (n == 4 && yuv))
                        return 2;
                    if (n == 6)
                        return 4;
                    return 1;
                }

                // Rounds n*factor to the nearest integer. For n=5 and factor 0.5, 2.5+0.5 floors
                // to 3. Zero stays zero, and a positive n never shrinks below 1: n=3 at factor 0.1
                // gives 0, which becomes 1.
                size_t ScaledSize(size_t n, float factor)
                {
                    if (n == 0)
                        return 0;
                    double s = std::floor(static_cast<double>(n) * factor + 0.5);
                    // The negated test also rejects NaN, which a plain s > kMaxPixels would let
                    // through.
                    if (!(s <= static_cast<double>(kMaxPixels)))
                        PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The scaled image would be too large.");
                    return std::max<size_t>(1, static_cast<size_t>(s));
                }

                // Source index of destination index i (nearest centre).
                size_t Nearest(size_t i, size_t srcCount, double factor)
                {
                    // Maps the centre of destination index i back to the source. For i=3 at factor
                    // 2, 3.5/2 = 1.75 gives 1; at factor 0.5 it gives 7. The clamp keeps rounding
                    // at the far edge in range, so srcCount must not be zero.
                    double s = std::floor((static_cast<double>(i) + 0.5) / factor);
                    return std::min(static_cast<size_t>(std::max(s, 0.0)), srcCount - 1);
                }
            } // namespace

            // Checks the algorithm, the factor and the pixel kind, then sizes the output. Unpacked
            // formats that store whole bytes for each single pixel are copied byte for byte. Every
            // other format goes through a decoded sample plane and is encoded again.
            ImagePtr Scale(const Image::ImageData &s, ImageScalingAlgorithm alg, float factor)
            {
                // Only nearest neighbour is accepted; any other value throws.
                if (alg != CORVANTIS_IMAGE_SCALING_ALGORITHM_NEAREST_NEIGHBOR)
                    PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                          "Unknown scaling algorithm " + std::to_string(static_cast<int>(alg)) + ".");
                // The negated comparison also rejects NaN, besides zero and negative factors.
                if (!(factor > 0.0f) || !std::isfinite(factor))
                    PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The scaling factor must be a positive number.");
                const PixelFormatInfo &f = *s.format;
                // Compressed and unknown kinds are rejected before any size is computed.
                if (f.kind == PixelKind::compressed || f.kind == PixelKind::unknown)
                    PROC_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED, std::string("Images of pixel format ") + f.name +
                                                              " cannot be scaled.");
                size_t w = ScaledSize(s.width, factor), h = ScaledSize(s.height, factor);
                // A mosaic source narrower or shorter than 2 is scaled like an ordinary image.
                bool mosaic = IsMosaic(f) && s.width >= 2 && s.height >= 2;
                // Each size is rounded down to even, with a minimum of 2. Width 10 at factor 0.5
                // gives 5, which becomes 4; at factor 0.1 it gives 1, which becomes 2.
                if (mosaic)
                {
                    // whole 2x2 cells keep the pattern
                    w = std::max<size_t>(2, w & ~size_t(1));
                    h = std::max<size_t>(2, h & ~size_t(1));
                }
                // Only when a pixel is one block of px whole bytes can it be moved with memcpy and
                // no decoding.
                bool bytes = f.packing == Packing::pnone && f.bpp % 8 == 0 && PixelsPerGroup(f) == 1;
                // A source with no buffer also takes this path, giving a 0x0 image of the same
                // format without calling Decode.
                if (bytes || !s.buffer)
                {
                    ImagePtr out = NewImage(f.format, s.buffer ? w : 0, s.buffer ? h : 0, &s);
                    Image::ImageData &d = DataOf(out);
                    d.colorProcessing = s.colorProcessing;
                    // w or h is zero only when the source width or height is zero.
                    if (!s.buffer || w == 0 || h == 0)
                        return out;
                    size_t px = f.bpp / 8;
                    // The ratios come from the rounded output size, not from factor, so the last
                    // output pixel still falls inside the source. Width 5 scaled to 3 gives
                    // fx=0.6, and x=2 maps to floor(2.5/0.6) = 4.
                    double fx = static_cast<double>(w) / s.width, fy = static_cast<double>(h) / s.height;
                    // Columns are mapped once and reused for every row.
                    std::vector<size_t> cols(w);
                    for (size_t x = 0; x < w; ++x)
                        cols[x] = mosaic ? 2 * Nearest(x / 2, s.width / 2, fx) + (x & 1) : Nearest(x, s.width, fx);
                    for (size_t y = 0; y < h; ++y)
                    {
                        size_t sy = mosaic ? 2 * Nearest(y / 2, s.height / 2, fy) + (y & 1) : Nearest(y, s.height, fy);
                        // Rows are reached through stride, which may be larger than width times
                        // px.
                        const uint8_t *src = s.buffer.get() + sy * s.stride;
                        uint8_t *dst = d.buffer.get() + y * d.stride;
                        for (size_t x = 0; x < w; ++x)
                            std::memcpy(dst + x * px, src + cols[x] * px, px);
                    }
                    return out;
                }
                // packed and grouped formats: through samples, written back in the same
                // format when it can be written, else as mono or RGB of 8 or 16 bits
                Plane p = Decode(s, 1);
                PixelFormatEnums outFormat = f.format;
                // Float samples are refused on this path. Otherwise a format that cannot be
                // encoded from these channels falls back to a plain one.
                if (!CanEncode(f, p.channels) || p.type == Sample::f32)
                {
                    if (p.type == Sample::f32)
                        PROC_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED, std::string("Images of pixel format ") + f.name +
                                                                  " cannot be scaled.");
                    // More than 8 bits gives a 16-bit format. One channel gives mono; any other
                    // count gives RGB.
                    bool deep = p.bits > 8;
                    outFormat = p.channels == 1 ? (deep ? PixelFormat_Mono16 : PixelFormat_Mono8)
                                                : (deep ? PixelFormat_RGB16 : PixelFormat_RGB8);
                }
                Plane q = NewPlane(w, h, p.channels, p.bits, p.type);
                double fx = static_cast<double>(w) / s.width, fy = static_cast<double>(h) / s.height;
                // One whole pixel of all channels is copied at a time.
                size_t unit = p.SampleBytes() * p.channels;
                for (size_t y = 0; y < h; ++y)
                {
                    // Uses the same row and cell mapping as the byte path, but each column is
                    // computed inside the loop.
                    size_t sy = mosaic ? 2 * Nearest(y / 2, s.height / 2, fy) + (y & 1) : Nearest(y, s.height, fy);
                    const uint8_t *src = p.data + sy * p.stride;
                    uint8_t *dst = const_cast<uint8_t *>(q.data) + y * q.stride;
                    for (size_t x = 0; x < w; ++x)
                    {
                        size_t sx = mosaic ? 2 * Nearest(x / 2, s.width / 2, fx) + (x & 1) : Nearest(x, s.width, fx);
                        std::memcpy(dst + x * unit, src + sx * unit, unit);
                    }
                }
                ImagePtr out = NewImage(outFormat, w, h, &s);
                Image::ImageData &d = DataOf(out);
                d.colorProcessing = s.colorProcessing;
                // Encodes using the output image's format, which may be the fallback chosen above.
                Encode(q, d, *d.format, 1);
                return out;
            }

            // ------------------------------------------------------------------ normalisation
            namespace
            {
                // Unpacked float32 mono or RGB targets get the raw mapped floats, with a full
                // scale of 1.0.
                bool FloatOut(const PixelFormatInfo &f)
                {
                    return f.intType == CORVANTIS_INT_TYPE_FLOAT32 && f.packing == Packing::pnone &&
                           (f.kind == PixelKind::mono || f.kind == PixelKind::rgb);
                }

                bool Normalisable(const PixelFormatInfo &f, unsigned channels)
                {
                    return FloatOut(f) || CanEncode(f, channels);
                }
            } // namespace

            // With dest null the source format is the target. Without haveRange the target range
            // is 0 to the format's full scale. The source bounds come from range; each value is
            // clamped to them and mapped linearly.
            ImagePtr Normalize(const Image::ImageData &s, const PixelFormatInfo *dest, bool haveRange, float min,
                               float max, SourceDataRange range)
            {
                // The check relies on the range enumerators forming one contiguous block.
                if (range < CORVANTIS_SOURCE_DATA_RANGE_IMAGE_DATA_RANGE ||
                    range > CORVANTIS_SOURCE_DATA_RANGE_ABSOLUTE_MIN_IMAGE_MAX)
                    PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                          "Unknown source data range " + std::to_string(static_cast<int>(range)) + ".");
                // min and max are checked only when they are used.
                if (haveRange && (!std::isfinite(min) || !std::isfinite(max)))
                    PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The normalisation range must be finite.");
                Plane p = Decode(s, 1);
                const PixelFormatInfo &f = dest ? *dest : *s.format;
                // Writing a mosaic target under a different kind or layout would reinterpret the
                // cell pattern, so it is refused.
                bool mosaicMismatch = IsMosaic(f) && (f.kind != s.format->kind || std::strcmp(f.layout, s.format->layout) != 0);
                if (!Normalisable(f, p.channels) || mosaicMismatch)
                    PROC_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED, std::string("Normalisation from ") + s.format->name +
                                                              " to " + f.name + " is not supported.");
                // the source range
                double imgMin = 0, imgMax = 0;
                FloatPlane v = ToFloat(p);
                MinMax(v, imgMin, imgMax);
                // Absolute bounds are ±FLT_MAX for float samples and 0..MaxValue for integer
                // samples.
                double absMin = p.type == Sample::f32 ? -FLT_MAX : 0.0;
                double absMax = p.type == Sample::f32 ? FLT_MAX : static_cast<double>(p.MaxValue());
                // IMAGE_DATA_RANGE takes both bounds from the image. IMAGE_MIN_ABSOLUTE_MAX takes
                // the image minimum and the absolute maximum, and ABSOLUTE_MIN_IMAGE_MAX the
                // reverse. Any other valid value uses both absolute bounds.
                double lo = range == CORVANTIS_SOURCE_DATA_RANGE_IMAGE_DATA_RANGE ||
                                    range == CORVANTIS_SOURCE_DATA_RANGE_IMAGE_MIN_ABSOLUTE_MAX
                                ? imgMin
                                : absMin;
                double hi = range == CORVANTIS_SOURCE_DATA_RANGE_IMAGE_DATA_RANGE ||
                                    range == CORVANTIS_SOURCE_DATA_RANGE_ABSOLUTE_MIN_IMAGE_MAX
                                ? imgMax
                                : absMax;
                // Integer targets scale to 2^cbits-1; for example, cbits 12 gives 4095.
                double outMax = FloatOut(f) ? 1.0 : static_cast<double>((1u << f.cbits) - 1);
                double a = haveRange ? min : 0.0, b = haveRange ? max : outMax;
                double span = hi - lo;
                for (size_t i = 0; i < v.values.size(); ++i)
                {
                    // In 4-channel data every fourth value is alpha. It is rescaled from its own
                    // full range to outMax and ignores lo, hi, a and b. An 8-bit alpha of 255
                    // written to 16 bits becomes 65535.
                    if (v.channels == 4 && i % 4 == 3)
                    {
                        // alpha keeps its meaning: full range stays full range
                        v.values[i] = static_cast<float>(v.values[i] / (p.type == Sample::f32 ? 1.0 : p.MaxValue()) *
                                                         outMax);
                        continue;
                    }
                    // Clamps, then maps linearly. With lo=10, hi=50, a=0 and b=255, the value 30
                    // becomes 127.5. A flat source, where span is 0, sets every value to a.
                    double x = std::min(std::max(static_cast<double>(v.values[i]), lo), hi);
                    v.values[i] = static_cast<float>(span > 0 ? a + (x - lo) * (b - a) / span : a);
                }
                ImagePtr out = NewImage(f.format, s.width, s.height, &s);
                Image::ImageData &d = DataOf(out);
                d.colorProcessing = s.colorProcessing;
                // An empty source still returns a correctly sized image of the target format, with
                // no pixels written.
                if (!s.buffer || s.width == 0 || s.height == 0)
                    return out;
                // Float targets get the floats directly. Others are first quantised to cbits.
                if (FloatOut(f))
                    WriteFloat(v, d);
                else
                    Encode(Quantise(v, f.cbits), d, f, 1);
                return out;
            }
        } // namespace proc
    } // namespace emu

    using namespace emu::proc;

    ImagePtr ImageUtility::CreateScaled(const ImagePtr &srcImage, ImageScalingAlgorithm scalingAlg, float scalingFactor)
    {
        return Scale(DataOf(srcImage, "source image"), scalingAlg, scalingFactor);
    }

    void ImageUtility::CreateScaled(const ImagePtr &srcImage, ImagePtr &destImage, ImageScalingAlgorithm scalingAlg,
                                    float scalingFactor)
    {
        // The scaled result is handed to StoreResult for destImage.
        StoreResult(destImage, CreateScaled(srcImage, scalingAlg, scalingFactor));
    }

    ImagePtr ImageUtility::CreateNormalized(const ImagePtr &srcImage, const PixelFormatEnums destPixelFormat,
                                            SourceDataRange srcDataRange)
    {
        // Uses an explicit target format with that format's full range as the target.
        return Normalize(DataOf(srcImage, "source image"), &FormatInfo(destPixelFormat), false, 0, 0, srcDataRange);
    }

    ImagePtr ImageUtility::CreateNormalized(const ImagePtr &srcImage, const float min, const float max,
                                            SourceDataRange srcDataRange)
    {
        // Keeps the source format and maps into min..max.
        return Normalize(DataOf(srcImage, "source image"), nullptr, true, min, max, srcDataRange);
    }

    ImagePtr ImageUtility::CreateNormalized(const ImagePtr &srcImage, const float min, const float max,
                                            const PixelFormatEnums destPixelFormat, SourceDataRange srcDataRange)
    {
        return Normalize(DataOf(srcImage, "source image"), &FormatInfo(destPixelFormat), true, min, max,
                         srcDataRange);
    }

    namespace
    {
        // The format a destination image asks for: its own when it holds an image.
        const emu::PixelFormatInfo *DestFormat(const ImagePtr &dest)
        {
            // A handle that is not an Image, or holds an empty or unknown-format image, gives
            // nullptr, so Normalize keeps the source format.
            Image *img = dynamic_cast<Image *>(dest.get());
            if (!img)
                return nullptr;
            const Image::ImageData &d = ImageAccess::Of(*img);
            if (d.width == 0 || d.height == 0 || d.format->kind == emu::PixelKind::unknown)
                return nullptr;
            return d.format;
        }
    } // namespace

    void ImageUtility::CreateNormalized(const ImagePtr &srcImage, ImagePtr &destImage, SourceDataRange srcDataRange)
    {
        // The destination's current format, if it has one, becomes the target format.
        StoreResult(destImage,
                    Normalize(DataOf(srcImage, "source image"), DestFormat(destImage), false, 0, 0, srcDataRange));
    }

    void ImageUtility::CreateNormalized(const ImagePtr &srcImage, ImagePtr &destImage, const float min,
                                        const float max, SourceDataRange srcDataRange)
    {
        StoreResult(destImage,
                    Normalize(DataOf(srcImage, "source image"), DestFormat(destImage), true, min, max, srcDataRange));
    }
} // namespace Corvantis
