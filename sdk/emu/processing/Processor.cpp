/*
 * Converts images between pixel formats and applies gamma curves through the ImageProcessor front
 * end, which holds a demosaicing algorithm and thread count and passes them on each call. A
 * conversion validates both formats, then either unpacks packed grey or mosaic rows straight into
 * the destination, or decodes to a Plane, demosaics a Bayer source when the target needs colour,
 * and encodes into the target. List conversion runs that path per image and stacks the results
 * vertically. Gamma decodes, maps every intensity sample through a lookup table and re-encodes in
 * the source format.
 */
#include "Common.h"
#include "Convert.h"
#include "Demosaic.h"
#include "Packing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Corvantis
{
    namespace emu
    {
        namespace proc
        {
            namespace
            {
                // Formats kept as one-sample mosaics; converting into one requires the source's
                // kind and layout.
                bool IsMosaic(const PixelFormatInfo &f)
                {
                    return f.kind == PixelKind::bayer || f.kind == PixelKind::polarized ||
                           f.kind == PixelKind::bayerpolarized || f.kind == PixelKind::scf;
                }

                // Single-channel grey or raw formats, the non-mosaic destinations that may take
                // the fused unpack.
                bool MonoLike(const PixelFormatInfo &f)
                {
                    return (f.kind == PixelKind::mono || f.kind == PixelKind::raw) && f.channels == 1;
                }

                [[noreturn]] void Unsupported(const PixelFormatInfo &s, const PixelFormatInfo &d)
                {
                    PROC_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED, std::string("Conversion from ") + s.name + " to " + d.name +
                                                              " is not supported.");
                }

#if defined(__x86_64__) || defined(__i386__)
                // 12-bit bit stream to 16 bits, eight values (12 bytes) a step: bytes spread to
                // 16-bit lanes, even lanes keep their low 12 bits, odd lanes their high 12, then
                // the depth change by bit replication. Returns the values done.
                __attribute__((target("ssse3"))) size_t Unpack12To16Simd(const uint8_t *row, size_t rowBytes,
                                                                         size_t n, uint16_t *out)
                {
                    const __m128i spread = _mm_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11);
                    const __m128i lowMask = _mm_set1_epi32(0x00000fff), highMask = _mm_set1_epi32(0x0fff0000);
                    size_t i = 0;
                    // Each step consumes 12 bytes but loads 16, so the loop stops while 16 bytes
                    // still fit in the row; the scalar path finishes the remaining values.
                    for (; i + 8 <= n && (i / 8) * 12 + 16 <= rowBytes; i += 8)
                    {
                        __m128i x = _mm_shuffle_epi8(
                            _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i / 8 * 12)), spread);
                        __m128i v = _mm_or_si128(_mm_and_si128(x, lowMask), _mm_and_si128(_mm_srli_epi16(x, 4), highMask));
                        // Widens 12 to 16 bits by repeating the top bits in the low nibble: 0xABC
                        // becomes 0xABCA and 0xFFF becomes 0xFFFF, keeping full scale at full
                        // scale.
                        v = _mm_or_si128(_mm_slli_epi16(v, 4), _mm_srli_epi16(v, 8));
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), v);
                    }
                    return i;
                }

                bool HaveSsse3Unpack()
                {
                    // The CPU check runs once; the static keeps its result for every later row and
                    // thread.
                    static const bool have = __builtin_cpu_supports("ssse3");
                    return have;
                }
#endif

                // Packed grey or mosaic straight into an unpacked 8 or 16-bit destination.
                bool FusedUnpack(const Image::ImageData &s, Image::ImageData &d, unsigned threads)
                {
                    // Applies only to single-channel plsb or pgev sources of 9 to 16 bits written
                    // into an unpacked 8 or 16-bit destination; false sends the caller to the
                    // general decode path.
                    const PixelFormatInfo &sf = *s.format, &df = *d.format;
                    if (sf.channels != 1 || (sf.packing != Packing::plsb && sf.packing != Packing::pgev) ||
                        sf.cbits <= 8 || sf.cbits > 16 || df.packing != Packing::pnone ||
                        (df.cbits != 16 && df.cbits != 8))
                        return false;
                    // Bytes of pixel data per row, without the trailing padding the stride
                    // includes.
                    size_t rowBytes = s.stride - s.xPadding;
                    const uint8_t *sb = s.buffer.get();
                    uint8_t *db = d.buffer.get();
                    // Rows are independent, so ParallelRows can give each thread its own row
                    // range.
                    ParallelRows(s.height, s.width, threads, [&](size_t y0, size_t y1) {
                        for (size_t y = y0; y < y1; ++y)
                        {
                            const uint8_t *row = sb + y * s.stride;
                            if (df.cbits == 16)
                            {
                                auto *o = reinterpret_cast<uint16_t *>(db + y * d.stride);
                                size_t done = 0;
#if defined(__x86_64__) || defined(__i386__)
                                // Only LSB-packed 12-bit rows take the SIMD step; done is a
                                // multiple of 8, so with 96 values done the scalar rest starts at
                                // byte 144.
                                if (sf.packing == Packing::plsb && sf.cbits == 12 && HaveSsse3Unpack())
                                    done = Unpack12To16Simd(row, rowBytes, s.width, o);
#endif
                                // the rest of the row starts on a byte boundary (8 values = 12 bytes)
                                UnpackRow(sf.packing, sf.cbits, row + done / 8 * 12, rowBytes - done / 8 * 12,
                                          s.width - done, o + done, To16Bits{});
                            }
                            else
                                UnpackRow(sf.packing, sf.cbits, row, rowBytes, s.width, db + y * d.stride, To8Bits{});
                        }
                    });
                    return true;
                }
            } // namespace

            // Unknown formats or algorithms and unsupported pairs throw before allocating. The
            // output keeps the source's colour-processing value unless demosaicing runs, when it
            // records alg; a zero-sized or bufferless source returns the image unfilled.
            ImagePtr ConvertData(const Image::ImageData &s, PixelFormatEnums destFormat, ColorProcessingAlgorithm alg,
                                 unsigned threads)
            {
                const PixelFormatInfo &sf = *s.format;
                const PixelFormatInfo *dfp = FindPixelFormat(destFormat);
                if (!dfp)
                    PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                          "Unknown pixel format " + std::to_string(static_cast<int>(destFormat)) + ".");
                const PixelFormatInfo &df = *dfp;
                if (!KnownAlgorithm(alg))
                    PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                          "Unknown colour processing algorithm " + std::to_string(static_cast<int>(alg)) + ".");
                bool srcBayer = sf.kind == PixelKind::bayer;
                // A grey source, or a Bayer source with another layout, cannot become a Bayer
                // format.
                if (IsMosaic(df) && (sf.kind != df.kind || std::strcmp(sf.layout, df.layout) != 0))
                    Unsupported(sf, df);
                if (!CanEncode(df, IsMosaic(df) ? 1 : 3))
                    Unsupported(sf, df);
                // Compressed, unknown and float sources, and two-channel 3D coordinate data, are
                // refused.
                if (sf.kind == PixelKind::compressed || sf.kind == PixelKind::unknown ||
                    sf.intType == CORVANTIS_INT_TYPE_FLOAT32 || (sf.kind == PixelKind::coord3d && sf.channels == 2))
                    Unsupported(sf, df);

                ImagePtr out = NewImage(destFormat, s.width, s.height, &s);
                Image::ImageData &d = ImageAccess::Of(*static_cast<Image *>(out.get()));
                d.colorProcessing = s.colorProcessing;
                if (s.width == 0 || s.height == 0 || !s.buffer)
                    return out;
                // The fused path needs no demosaicing: a non-Bayer source, a mosaic destination,
                // or algorithm NONE, where Bayer samples are copied as grey values.
                if ((MonoLike(df) || IsMosaic(df)) && (!srcBayer || IsMosaic(df) || alg == CORVANTIS_COLOR_PROCESSING_ALGORITHM_NONE) &&
                    FusedUnpack(s, d, threads))
                    return out;

                Plane p = Decode(s, threads);
                // Demosaicing runs for a Bayer source going to a non-mosaic format, except a
                // single-channel destination with algorithm NONE, which keeps the raw mosaic
                // values.
                if (srcBayer && !IsMosaic(df) && !(df.channels == 1 && alg == CORVANTIS_COLOR_PROCESSING_ALGORITHM_NONE))
                {
                    d.colorProcessing = alg;
                    std::string l = df.layout;
                    size_t container = df.cbits <= 8 ? 1 : 2;
                    // Demosaics straight into the destination when it is unpacked RGB with the
                    // plane's container size and depth and green in the middle; R and B positions
                    // come from the layout, so BGR passes 2 and 0.
                    if (df.kind == PixelKind::rgb && df.packing == Packing::pnone && container == p.SampleBytes() &&
                        df.cbits == p.bits && l.size() >= 3 && l[1] == 'G')
                    {
                        Demosaic(p, sf.layout, alg, d.buffer.get(), d.stride, df.channels,
                                 static_cast<int>(l.find('R')), static_cast<int>(l.find('B')), threads);
                        return out;
                    }
                    // Otherwise demosaic into a temporary plane and let Encode convert it.
                    p = Demosaic(p, sf.layout, alg, threads);
                }
                Encode(p, d, df, threads);
                return out;
            }

            // Converts each entry with ConvertData and stacks them top to bottom in list order;
            // widths must match, so 640x480 and 640x240 give 640x720. The new image is created
            // from the first converted image and takes its colour-processing value.
            ImagePtr ConvertList(const ImageList &list, PixelFormatEnums destFormat, ColorProcessingAlgorithm alg,
                                 unsigned threads)
            {
                unsigned n = list.GetSize();
                // An empty list throws instead of returning an empty image.
                if (n == 0)
                    PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The image list is empty.");
                std::vector<ImagePtr> parts;
                size_t width = 0, height = 0;
                for (unsigned i = 0; i < n; ++i)
                {
                    ImagePtr img = list.GetByIndex(i);
                    ImagePtr c = ConvertData(DataOf(img), destFormat, alg, threads);
                    const Image::ImageData &cd = DataOf(c);
                    if (i == 0)
                        width = cd.width;
                    else if (cd.width != width)
                        PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                              "The images of the list differ in width; they cannot be stacked.");
                    height += cd.height;
                    parts.push_back(c);
                }
                ImagePtr out = NewImage(destFormat, width, height, &DataOf(parts[0]));
                Image::ImageData &d = DataOf(out);
                d.colorProcessing = DataOf(parts[0]).colorProcessing;
                size_t at = 0;
                for (auto &part : parts)
                {
                    const Image::ImageData &pd = DataOf(part);
                    for (size_t y = 0; y < pd.height; ++y)
                        std::memcpy(d.buffer.get() + (at + y) * d.stride, pd.buffer.get() + y * pd.stride, d.stride);
                    at += pd.height;
                }
                return out;
            }

            namespace
            {
                // Maps every sample through the table except channel 3, passed through as alpha;
                // samples above the plane's maximum are clamped to the last entry.
                template <class T>
                void GammaRows(const Plane &p, Plane &out, const std::vector<uint16_t> &lut, size_t y0, size_t y1)
                {
                    uint32_t max = p.MaxValue();
                    unsigned c = p.channels;
                    for (size_t y = y0; y < y1; ++y)
                    {
                        const T *s = p.Row<T>(y);
                        T *o = out.MutableRow<T>(y);
                        for (size_t x = 0; x < p.width; ++x)
                            for (unsigned k = 0; k < c; ++k)
                            {
                                uint32_t v = s[x * c + k];
                                if (k == 3) // alpha is no intensity
                                    o[x * c + k] = static_cast<T>(v);
                                else
                                    o[x * c + k] = static_cast<T>(lut[std::min(v, max)]);
                            }
                    }
                }
            } // namespace

            ImagePtr Gamma(const Image::ImageData &s, float gamma, bool inverse, unsigned threads)
            {
                // The negated test also rejects NaN, which fails every comparison; infinities are
                // rejected separately.
                if (!(gamma > 0.0f) || !std::isfinite(gamma))
                    PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "Gamma must be a positive number.");
                const PixelFormatInfo &f = *s.format;
                if (!CanEncode(f, IsMosaic(f) ? 1 : 3) || f.kind == PixelKind::compressed)
                    PROC_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED,
                          std::string("Gamma cannot be applied to pixel format ") + f.name + ".");
                ImagePtr out = NewImage(f.format, s.width, s.height, &s);
                Image::ImageData &d = DataOf(out);
                d.colorProcessing = s.colorProcessing;
                if (s.width == 0 || s.height == 0 || !s.buffer)
                    return out;
                Plane p = Decode(s, threads);
                // Float samples have no finite range to tabulate, so they are refused after
                // decoding.
                if (p.type == Sample::f32)
                    PROC_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED,
                          std::string("Gamma cannot be applied to pixel format ") + f.name + ".");
                uint32_t max = p.MaxValue();
                // One entry per possible sample value, 0 to max.
                std::vector<uint16_t> lut(max + 1);
                // Forward gamma raises to 1/gamma, the inverse to gamma. For 8-bit data with gamma
                // 2.2, sample 64 maps to round(255 * (64/255)^(1/2.2)) = 136.
                double e = inverse ? gamma : 1.0 / gamma;
                for (uint32_t v = 0; v <= max; ++v)
                    lut[v] = static_cast<uint16_t>(std::lround(max * std::pow(static_cast<double>(v) / max, e)));
                // The result goes to a new plane and is encoded back into the source's own format.
                Plane g = NewPlane(p.width, p.height, p.channels, p.bits, p.type);
                ParallelRows(p.height, p.width, threads, [&](size_t y0, size_t y1) {
                    if (p.type == Sample::u8)
                        GammaRows<uint8_t>(p, g, lut, y0, y1);
                    else
                        GammaRows<uint16_t>(p, g, lut, y0, y1);
                });
                Encode(g, d, f, threads);
                return out;
            }
        } // namespace proc
    } // namespace emu

    using namespace emu::proc;

    // Defaults to HQ linear demosaicing and one thread.
    ImageProcessor::ImageProcessor()
        : m_colorAlgorithm(CORVANTIS_COLOR_PROCESSING_ALGORITHM_HQ_LINEAR), m_numThreads(1), m_reserved{}
    {
    }

    ImageProcessor::ImageProcessor(const ImageProcessor &other) = default;
    ImageProcessor &ImageProcessor::operator=(const ImageProcessor &other) = default;
    ImageProcessor::~ImageProcessor() = default;

    void ImageProcessor::SetColorProcessing(ColorProcessingAlgorithm colorAlgorithm)
    {
        // Unknown algorithms throw and leave the stored one unchanged.
        if (!KnownAlgorithm(colorAlgorithm))
            PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                  "Unknown colour processing algorithm " + std::to_string(static_cast<int>(colorAlgorithm)) + ".");
        m_colorAlgorithm = colorAlgorithm;
    }

    ColorProcessingAlgorithm ImageProcessor::GetColorProcessing() const { return m_colorAlgorithm; }

    // Stored as given; each processing call passes it through ResolveThreads.
    void ImageProcessor::SetNumDecompressionThreads(unsigned int numThreads) { m_numThreads = numThreads; }

    unsigned int ImageProcessor::GetNumDecompressionThreads() const { return m_numThreads; }

    ImagePtr ImageProcessor::Convert(const ImagePtr &srcImage, PixelFormatEnums destFormat) const
    {
        // Uses the processor's algorithm and resolved thread count for this call only.
        return ConvertData(DataOf(srcImage, "source image"), destFormat, m_colorAlgorithm,
                           ResolveThreads(m_numThreads));
    }

    void ImageProcessor::Convert(const ImagePtr &srcImage, ImagePtr &destImage, PixelFormatEnums destFormat) const
    {
        StoreResult(destImage, Convert(srcImage, destFormat));
    }

    ImagePtr ImageProcessor::Convert(const ImageList &srcImageList, PixelFormatEnums destFormat) const
    {
        // Every list entry is converted with the same algorithm and thread count, then stacked.
        return ConvertList(srcImageList, destFormat, m_colorAlgorithm, ResolveThreads(m_numThreads));
    }

    void ImageProcessor::Convert(const ImageList &srcImageList, ImagePtr &destImage, PixelFormatEnums destFormat) const
    {
        StoreResult(destImage, Convert(srcImageList, destFormat));
    }

    ImagePtr ImageProcessor::ApplyGamma(const ImagePtr &srcImage, float gamma, bool applyGammaInverse) const
    {
        // Gamma keeps the source format; only the sample values change.
        return Gamma(DataOf(srcImage, "source image"), gamma, applyGammaInverse, ResolveThreads(m_numThreads));
    }

    void ImageProcessor::ApplyGamma(const ImagePtr &srcImage, ImagePtr &destImage, float gamma,
                                    bool applyGammaInverse) const
    {
        StoreResult(destImage, ApplyGamma(srcImage, gamma, applyGammaInverse));
    }
} // namespace Corvantis
