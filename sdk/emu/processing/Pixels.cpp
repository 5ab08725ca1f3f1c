// Pixel data <-> sample planes: unpacking, component order, YUV, bit depths.
#include "Common.h"
#include "Packing.h"

#include "image/ImageFile.h"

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
                // Gives the bytes of the integer container for a component of cbits bits: 1 up to
                // 8 bits, 2 up to 16, otherwise 4. For example, 12-bit samples take 2 bytes and
                // 10-bit samples also take 2.
                unsigned Container(unsigned cbits) { return cbits <= 8 ? 1 : cbits <= 16 ? 2 : 4; }

                // Returns true when the format is read as a single grey-like component. Mono, raw,
                // mosaic and confidence kinds need exactly one channel. 3D coordinate kinds also
                // need that channel not to be stored in a planar packing. Every other kind is
                // false.
                bool OneComponent(const PixelFormatInfo &f)
                {
                    switch (f.kind)
                    {
                    case PixelKind::mono:
                    case PixelKind::raw:
                    case PixelKind::bayer:
                    case PixelKind::polarized:
                    case PixelKind::bayerpolarized:
                    case PixelKind::scf:
                    case PixelKind::confidence:
                        return f.channels == 1;
                    case PixelKind::coord3d:
                        return f.channels == 1 && f.packing != Packing::pplanar && f.packing != Packing::pplanarp;
                    default:
                        return false;
                    }
                }

                // Only 8- and 16-bit signed integer formats count as signed here. Decode sends
                // them to the general raster path, and CanEncode refuses them as destinations.
                bool Signed(const PixelFormatInfo &f)
                {
                    return f.intType == CORVANTIS_INT_TYPE_INT8 || f.intType == CORVANTIS_INT_TYPE_INT16;
                }

                // The buffer start and the stride must both be multiples of unit. Then every row
                // start is aligned, and rows can be read in place as 2- or 4-byte samples.
                bool Aligned(const Image::ImageData &d, size_t unit)
                {
                    return reinterpret_cast<uintptr_t>(d.buffer.get()) % unit == 0 && d.stride % unit == 0;
                }

                // Wraps the image's own buffer without copying it and without setting storage. The
                // plane is therefore valid only while the image buffer stays alive.
                Plane View(const Image::ImageData &d, unsigned channels, unsigned bits, Sample type)
                {
                    Plane p;
                    p.width = d.width;
                    p.height = d.height;
                    p.channels = channels;
                    p.bits = bits;
                    p.type = type;
                    p.data = d.buffer.get();
                    p.stride = d.stride;
                    return p;
                }

                // Samples of an unpacked image copied into a plane (misaligned buffers,
                // BGR orders).
                template <class T>
                Plane CopyReordered(const Image::ImageData &d, unsigned channels, unsigned bits, Sample type,
                                    const int *order, unsigned threads)
                {
                    // order[c] is the source position of output component c, so the output always
                    // comes out in R, G, B (then a) order. For example, layout "BGR" gives order
                    // {2, 1, 0}. A null order copies rows unchanged.
                    Plane p = NewPlane(d.width, d.height, channels, bits, type);
                    const uint8_t *base = d.buffer.get();
                    // Each worker writes only its own output rows, so row ranges can run in
                    // parallel.
                    ParallelRows(d.height, d.width, threads, [&](size_t y0, size_t y1) {
                        for (size_t y = y0; y < y1; ++y)
                        {
                            const uint8_t *src = base + y * d.stride;
                            T *out = p.MutableRow<T>(y);
                            size_t n = d.width * channels;
                            // With no reordering, each row is copied as one block of width ×
                            // channels samples. Any row padding in the source is left behind.
                            if (!order)
                            {
                                std::memcpy(out, src, n * sizeof(T));
                                continue;
                            }
                            for (size_t x = 0; x < d.width; ++x)
                                for (unsigned c = 0; c < channels; ++c)
                                {
                                    T v;
                                    // Goes through memcpy because src may not be aligned for T;
                                    // misaligned buffers are one reason this copy exists.
                                    std::memcpy(&v, src + (x * channels + order[c]) * sizeof(T), sizeof(T));
                                    out[x * channels + c] = v;
                                }
                        }
                    });
                    return p;
                }

                // This is the fallback for every format the direct paths skip. emu::Decode yields
                // a Raster of floats (typed f32) or of integers widened to 16-bit containers that
                // keep the raster's bit depth.
                Plane FromRaster(const Image::ImageData &d)
                {
                    auto r = std::make_shared<Raster>(emu::Decode(d));
                    Plane p;
                    p.width = r->width;
                    p.height = r->height;
                    p.channels = r->channels;
                    if (r->isFloat)
                    {
                        p.type = Sample::f32;
                        p.bits = 32;
                        p.data = reinterpret_cast<const uint8_t *>(r->fdata.data());
                        p.stride = r->width * r->channels * sizeof(float);
                    }
                    else
                    {
                        p.type = Sample::u16;
                        p.bits = r->bits;
                        p.data = reinterpret_cast<const uint8_t *>(r->data.data());
                        p.stride = r->width * r->channels * sizeof(uint16_t);
                    }
                    // Aliasing shared_ptr: storage shares ownership of the Raster while pointing
                    // at its samples. The sample vector lives as long as any copy of the plane.
                    p.storage = std::shared_ptr<uint8_t>(r, const_cast<uint8_t *>(p.data));
                    return p;
                }
            } // namespace

            // Checks run in this order. Compressed and unknown formats throw. Empty input gives an
            // empty plane. Unsigned single-component data is viewed, copied or unpacked. Unpacked
            // unsigned RGB with 3 or 4 channels is viewed or reordered. Two-channel coordinates
            // throw. Everything else goes through the raster decoder.
            Plane Decode(const Image::ImageData &d, unsigned threads)
            {
                const PixelFormatInfo &f = *d.format;
                if (f.kind == PixelKind::compressed || f.packing == Packing::pcompressed)
                    PROC_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED,
                          std::string("Pixel format ") + f.name + " holds compressed data.");
                if (f.kind == PixelKind::unknown)
                    PROC_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED, "The image has no known pixel format.");
                // With no buffer or a zero size, a plane of width and height 0 is returned. Its
                // type follows the format: float stays f32, more than 8 bits gives u16, else u8.
                // Bits are capped at 16, and channels are 1 for single-component formats, 4 for
                // four-channel ones and 3 otherwise.
                if (!d.buffer || d.width == 0 || d.height == 0)
                {
                    Plane p;
                    p.width = d.width;
                    p.height = d.height;
                    p.bits = std::min(f.cbits, 16u);
                    p.type = f.intType == CORVANTIS_INT_TYPE_FLOAT32 ? Sample::f32
                                                                      : f.cbits > 8 ? Sample::u16 : Sample::u8;
                    p.channels = OneComponent(f) ? 1 : f.channels == 4 ? 4 : 3;
                    p.width = p.height = 0;
                    return p;
                }
                if (OneComponent(f) && !Signed(f))
                {
                    if (f.packing == Packing::pnone)
                    {
                        // Float grey is viewed in place only when the buffer and rows are 4-byte
                        // aligned; otherwise it is copied into a fresh plane.
                        if (f.intType == CORVANTIS_INT_TYPE_FLOAT32)
                            return Aligned(d, 4) ? View(d, 1, 32, Sample::f32)
                                                 : CopyReordered<float>(d, 1, 32, Sample::f32, nullptr, threads);
                        // Samples of 8 bits or fewer need no alignment, so they are always viewed
                        // in place.
                        if (Container(f.cbits) == 1)
                            return View(d, 1, f.cbits, Sample::u8);
                        return Aligned(d, 2) ? View(d, 1, f.cbits, Sample::u16)
                                             : CopyReordered<uint16_t>(d, 1, f.cbits, Sample::u16, nullptr, threads);
                    }
                    // Packed single-component rows of up to 16 bits are unpacked into 1- or 2-byte
                    // samples. Wider packed formats fall through to the raster path.
                    if ((f.packing == Packing::plsb || f.packing == Packing::pgev) && f.cbits <= 16)
                    {
                        bool wide = f.cbits > 8;
                        Plane p = NewPlane(d.width, d.height, 1, f.cbits, wide ? Sample::u16 : Sample::u8);
                        const uint8_t *base = d.buffer.get();
                        // rowBytes leaves out the row's trailing padding, which bounds how many
                        // packed bytes UnpackRow may read from each row.
                        size_t rowBytes = d.stride - d.xPadding;
                        ParallelRows(d.height, d.width, threads, [&](size_t y0, size_t y1) {
                            for (size_t y = y0; y < y1; ++y)
                            {
                                const uint8_t *src = base + y * d.stride;
                                if (wide)
                                    UnpackRow(f.packing, f.cbits, src, rowBytes, d.width, p.MutableRow<uint16_t>(y),
                                              Keep{});
                                else
                                    UnpackRow(f.packing, f.cbits, src, rowBytes, d.width, p.MutableRow<uint8_t>(y),
                                              Keep{});
                            }
                        });
                        return p;
                    }
                }
                if (f.kind == PixelKind::rgb && f.packing == Packing::pnone && !Signed(f) &&
                    (f.channels == 3 || f.channels == 4))
                {
                    // find returns npos for a missing letter, which becomes -1 as an int. identity
                    // only checks that R, G and B sit in the first three places. "RGBa" is
                    // identity and can be viewed; "BGRa" gives {2, 1, 0, 3} and is reordered while
                    // copying.
                    std::string l = f.layout;
                    int order[4] = {static_cast<int>(l.find('R')), static_cast<int>(l.find('G')),
                                    static_cast<int>(l.find('B')), static_cast<int>(l.find('a'))};
                    bool identity = order[0] == 0 && order[1] == 1 && order[2] == 2;
                    unsigned c = f.channels;
                    if (f.intType == CORVANTIS_INT_TYPE_FLOAT32)
                        return identity && Aligned(d, 4)
                                   ? View(d, c, 32, Sample::f32)
                                   : CopyReordered<float>(d, c, 32, Sample::f32, identity ? nullptr : order, threads);
                    // 8-bit planes in RGB order need no alignment, so they are viewed directly.
                    // Any other order is copied with reordering.
                    if (Container(f.cbits) == 1)
                        return identity ? View(d, c, f.cbits, Sample::u8)
                                        : CopyReordered<uint8_t>(d, c, f.cbits, Sample::u8, order, threads);
                    return identity && Aligned(d, 2)
                               ? View(d, c, f.cbits, Sample::u16)
                               : CopyReordered<uint16_t>(d, c, f.cbits, Sample::u16, identity ? nullptr : order,
                                                         threads);
                }
                // Two-channel coordinate formats are refused here instead of being handed to the
                // raster decoder.
                if (f.kind == PixelKind::coord3d && f.channels == 2)
                    PROC_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED,
                          std::string("Pixel format ") + f.name + " has no grey or colour equivalent.");
                return FromRaster(d);
            }

            namespace
            {
                // Reads the first three channels of each pixel and ignores a fourth. In the
                // integer path, +512 rounds to the nearest value: white 255 gives
                // (1024×255+512)>>10 = 255. Even 16-bit inputs keep the sum below 2^32.
                template <class S, class D>
                void GreyRows(const Plane &p, Plane &out, size_t y0, size_t y1)
                {
                    for (size_t y = y0; y < y1; ++y)
                    {
                        const S *s = p.Row<S>(y);
                        D *o = out.MutableRow<D>(y);
                        unsigned c = p.channels;
                        for (size_t x = 0; x < p.width; ++x, s += c)
                        {
                            // Float samples use the same weights as real numbers, without the
                            // rounding term.
                            if constexpr (std::is_floating_point_v<S>)
                                o[x] = static_cast<D>(0.299f * s[0] + 0.587f * s[1] + 0.114f * s[2]);
                            else
                                // Rec. 601 luma, weights in 1/1024 summing to 1024
                                o[x] = static_cast<D>((306u * s[0] + 601u * s[1] + 117u * s[2] + 512u) >> 10);
                        }
                    }
                }

                // A one-channel source has its grey copied into all three outputs. Any other
                // channel count is read with a stride of 4, so the fourth sample is dropped.
                template <class S>
                void RGBRows(const Plane &p, Plane &out, size_t y0, size_t y1)
                {
                    for (size_t y = y0; y < y1; ++y)
                    {
                        const S *s = p.Row<S>(y);
                        S *o = out.MutableRow<S>(y);
                        if (p.channels == 1)
                            for (size_t x = 0; x < p.width; ++x)
                                o[3 * x] = o[3 * x + 1] = o[3 * x + 2] = s[x];
                        else
                            for (size_t x = 0; x < p.width; ++x)
                                for (int k = 0; k < 3; ++k)
                                    o[3 * x + k] = s[4 * x + k];
                    }
                }
            } // namespace

            // Single-channel planes come back as they are, sharing their data. Otherwise a new
            // one-channel plane of the same bits and type is filled in parallel.
            Plane ToGrey(const Plane &p, unsigned threads)
            {
                if (p.channels == 1)
                    return p;
                Plane out = NewPlane(p.width, p.height, 1, p.bits, p.type);
                ParallelRows(p.height, p.width, threads, [&](size_t y0, size_t y1) {
                    switch (p.type)
                    {
                    case Sample::u8:
                        GreyRows<uint8_t, uint8_t>(p, out, y0, y1);
                        break;
                    case Sample::u16:
                        GreyRows<uint16_t, uint16_t>(p, out, y0, y1);
                        break;
                    case Sample::f32:
                        GreyRows<float, float>(p, out, y0, y1);
                        break;
                    }
                });
                return out;
            }

            // Three-channel planes come back unchanged. Other planes are expanded or stripped into
            // a new three-channel plane of the same bits and type.
            Plane ToRGB(const Plane &p, unsigned threads)
            {
                if (p.channels == 3)
                    return p;
                Plane out = NewPlane(p.width, p.height, 3, p.bits, p.type);
                ParallelRows(p.height, p.width, threads, [&](size_t y0, size_t y1) {
                    switch (p.type)
                    {
                    case Sample::u8:
                        RGBRows<uint8_t>(p, out, y0, y1);
                        break;
                    case Sample::u16:
                        RGBRows<uint16_t>(p, out, y0, y1);
                        break;
                    case Sample::f32:
                        RGBRows<float>(p, out, y0, y1);
                        break;
                    }
                });
                return out;
            }

            // ------------------------------------------------------------------ encoding
            namespace
            {
                // These four kinds are encoded through YuvCoder. CanEncode requires at least 8
                // bits for them.
                bool IsYuv(PixelKind k)
                {
                    return k == PixelKind::yuv || k == PixelKind::ycbcr || k == PixelKind::ycbcr601 ||
                           k == PixelKind::ycbcr709;
                }

                // Mono and raw destinations with one channel accept any source plane, because
                // Encode turns colour into grey first.
                bool MonoDest(const PixelFormatInfo &f)
                {
                    return (f.kind == PixelKind::mono || f.kind == PixelKind::raw) && f.channels == 1;
                }

                // Mosaic kinds, which CanEncode accepts only from single-channel planes.
                bool Mosaic(const PixelFormatInfo &f)
                {
                    return f.kind == PixelKind::bayer || f.kind == PixelKind::polarized ||
                           f.kind == PixelKind::bayerpolarized || f.kind == PixelKind::scf;
                }

                // GEV packing is accepted only for single-channel destinations; unpacked and LSB
                // packing are accepted for any.
                bool PackingOk(const PixelFormatInfo &f)
                {
                    return f.packing == Packing::pnone || f.packing == Packing::plsb ||
                           (f.packing == Packing::pgev && f.channels == 1);
                }

                // Y, Cb, Cr of one pixel at the destination depth.
                struct YuvCoder
                {
                    // kr, kg and kb are the luma weights. yScale, yOffset and cScale apply studio
                    // range. mid is the chroma zero point, and max is the largest code at the
                    // destination depth.
                    double kr, kb, kg, yScale, yOffset, cScale, mid, max;
                    // The 601 and 709 kinds use studio range, scaled by s = 2^(bits-8); at 10 bits
                    // that gives yOffset 64 and mid 512. Plain yuv and ycbcr use full range with
                    // 601 weights. bits below 8 would make the shift negative; CanEncode rules
                    // that out.
                    YuvCoder(PixelKind kind, unsigned bits)
                    {
                        bool studio = kind == PixelKind::ycbcr601 || kind == PixelKind::ycbcr709;
                        kr = kind == PixelKind::ycbcr709 ? 0.2126 : 0.299;
                        kb = kind == PixelKind::ycbcr709 ? 0.0722 : 0.114;
                        kg = 1.0 - kr - kb;
                        double s = static_cast<double>(1u << (bits - 8));
                        yScale = studio ? 219.0 / 255.0 : 1.0;
                        yOffset = studio ? 16.0 * s : 0.0;
                        cScale = studio ? 224.0 / 255.0 : 1.0;
                        mid = static_cast<double>(1u << (bits - 1));
                        max = static_cast<double>((1u << bits) - 1);
                    }
                    // r, g, b already at the destination depth
                    void operator()(double r, double g, double b, double &y, double &cb, double &cr) const
                    {
                        // Worked example for 8-bit studio 601 pure blue (0, 0, 255). luma is
                        // 29.07, so y is 16 + 29.07×219/255 ≈ 40.97. cb is 128 +
                        // 225.93/1.772×0.878 ≈ 240, and cr is 128 − 29.07/1.402×0.878 ≈ 109.8.
                        // White gives y = 235.
                        double luma = kr * r + kg * g + kb * b;
                        y = yOffset + luma * yScale;
                        cb = mid + (b - luma) / (2.0 * (1.0 - kb)) * cScale;
                        cr = mid + (r - luma) / (2.0 * (1.0 - kr)) * cScale;
                    }
                    uint32_t Code(double v) const
                    {
                        // !(v > 0) maps negatives and NaN to 0. Other values are clamped to max
                        // and rounded half up, so 109.8 gives 110 and a full-range cb of 255.5
                        // gives 255.
                        if (!(v > 0))
                            return 0;
                        return static_cast<uint32_t>(std::min(v, max) + 0.5);
                    }
                };

                // Returns a pixel's first sample widened to 32 bits; for single-channel
                // destinations this is the grey value.
                template <class T> uint32_t Sample0(const T *s) { return static_cast<uint32_t>(*s); }

                // One destination row as components in the destination's order and depth.
                template <class T>
                void Components(const Plane &p, size_t y, const PixelFormatInfo &f, std::vector<uint32_t> &comps,
                                std::vector<double> &scratch)
                {
                    // Fills comps with one value per destination component of row y, in layout
                    // order and at the destination depth, ready for PackRow. There are three
                    // cases: a single channel, RGB layouts, and YUV groups. comps is cleared
                    // first, so its size always matches one row.
                    const T *s = p.Row<T>(y);
                    size_t w = p.width;
                    unsigned sb = p.bits, db = f.cbits;
                    unsigned c = p.channels;
                    comps.clear();
                    // For a single-channel destination, each pixel's first channel is rescaled
                    // from the plane's bits to the format's bits. Encode has already turned colour
                    // planes to grey.
                    if (f.channels == 1)
                    {
                        comps.resize(w);
                        for (size_t x = 0; x < w; ++x)
                            comps[x] = Rescale(Sample0(s + x * c), sb, db);
                        return;
                    }
                    // A one-channel source supplies its grey value for every k, so grey planes
                    // encode as equal R, G and B.
                    auto rgb = [&](size_t x, int k) -> uint32_t {
                        return Rescale(static_cast<uint32_t>(s[x * c + (c == 1 ? 0 : k)]), sb, db);
                    };
                    std::string l = f.layout;
                    if (f.kind == PixelKind::rgb)
                    {
                        // Every layout letter other than R, G and B is filled as alpha. That is
                        // the source's fourth channel when it has four channels, else the
                        // full-scale amax, for example 255 at 8 bits.
                        uint32_t amax = (1u << db) - 1;
                        comps.resize(w * l.size());
                        size_t i = 0;
                        for (size_t x = 0; x < w; ++x)
                            for (char ch : l)
                                comps[i++] = ch == 'R'   ? rgb(x, 0)
                                             : ch == 'G' ? rgb(x, 1)
                                             : ch == 'B' ? rgb(x, 2)
                                             : c == 4    ? Rescale(s[x * 4 + 3], sb, db)
                                                         : amax;
                        return;
                    }
                    // YUV and YCbCr: pixel groups of 1, 2 or 4 with their chroma averaged
                    YuvCoder coder(f.kind, db);
                    // The group size comes from the layout length: 3 letters give one pixel per
                    // group, 4 letters give two, and any other length gives four.
                    size_t ppg = l.size() == 3 ? 1 : l.size() == 4 ? 2 : 4;
                    // scratch holds Y, Cb and Cr per pixel as unrounded doubles, so chroma is
                    // averaged before coding. It is reused across the rows of one thread.
                    scratch.resize(3 * w);
                    for (size_t x = 0; x < w; ++x)
                        coder(rgb(x, 0), rgb(x, 1), rgb(x, 2), scratch[3 * x], scratch[3 * x + 1], scratch[3 * x + 2]);
                    // Example: width 5 with groups of 2 gives 3 groups. The last group has n = 1,
                    // so its chroma is pixel 4's own, and both its Y letters repeat pixel 4.
                    size_t groups = (w + ppg - 1) / ppg;
                    comps.resize(groups * l.size());
                    size_t i = 0;
                    for (size_t g = 0; g < groups; ++g)
                    {
                        size_t x0 = g * ppg, n = std::min(ppg, w - x0);
                        double cb = 0, cr = 0;
                        for (size_t k = 0; k < n; ++k)
                        {
                            cb += scratch[3 * (x0 + k) + 1];
                            cr += scratch[3 * (x0 + k) + 2];
                        }
                        cb /= static_cast<double>(n);
                        cr /= static_cast<double>(n);
                        size_t yi = 0;
                        // 'Y' letters take successive pixels of the group. 'U' takes the averaged
                        // Cb, and any other letter takes the averaged Cr.
                        for (char ch : l)
                        {
                            if (ch == 'Y')
                            {
                                size_t x = x0 + std::min(yi++, n - 1); // past the row end: repeat
                                comps[i++] = coder.Code(scratch[3 * x]);
                            }
                            else
                                comps[i++] = coder.Code(ch == 'U' ? cb : cr);
                        }
                    }
                }

                // Fast rows: unpacked RGB-like destinations of one or two bytes per component.
                template <class S, class D, unsigned SC, unsigned DC>
                void FastRGBRows(const Plane &p, Image::ImageData &dest, const int *pos, size_t y0, size_t y1)
                {
                    // SC and DC are the source and destination channel counts, fixed at compile
                    // time. pos holds each component's offset inside a destination pixel. A
                    // one-channel source feeds its grey into R, G and B.
                    unsigned sb = p.bits, db = dest.format->cbits;
                    // amax is the full-scale alpha written when the source has no alpha channel.
                    const D amax = static_cast<D>((1u << db) - 1);
                    const int ri = pos[0], gi = pos[1], bi = pos[2], ai = pos[3];
                    for (size_t y = y0; y < y1; ++y)
                    {
                        const S *s = p.Row<S>(y);
                        D *o = reinterpret_cast<D *>(dest.buffer.get() + y * dest.stride);
                        size_t w = p.width;
                        // At equal depths, values are only cast to the destination type. Otherwise
                        // every component, alpha included, goes through Rescale.
                        if (sb == db)
                        {
                            for (size_t x = 0; x < w; ++x, s += SC, o += DC)
                            {
                                D r = static_cast<D>(s[0]);
                                D g = static_cast<D>(s[SC == 1 ? 0 : 1]);
                                D b = static_cast<D>(s[SC == 1 ? 0 : 2]);
                                o[ri] = r;
                                o[gi] = g;
                                o[bi] = b;
                                if constexpr (DC == 4)
                                    o[ai] = SC == 4 ? static_cast<D>(s[3]) : amax;
                            }
                        }
                        else
                        {
                            for (size_t x = 0; x < w; ++x, s += SC, o += DC)
                            {
                                o[ri] = static_cast<D>(Rescale(s[0], sb, db));
                                o[gi] = static_cast<D>(Rescale(s[SC == 1 ? 0 : 1], sb, db));
                                o[bi] = static_cast<D>(Rescale(s[SC == 1 ? 0 : 2], sb, db));
                                if constexpr (DC == 4)
                                    o[ai] = SC == 4 ? static_cast<D>(Rescale(s[3], sb, db)) : amax;
                            }
                        }
                    }
                }

                // pos comes from the destination layout, with -1 for a missing letter; the alpha
                // entry is read only when DC is 4. One of six instantiations is chosen, and any
                // source that is not 1 or 3 channels is handled as 4. It always returns true.
                template <class S, class D>
                bool FastRGB(const Plane &p, Image::ImageData &dest, unsigned threads)
                {
                    const PixelFormatInfo &f = *dest.format;
                    std::string l = f.layout;
                    int pos[4] = {static_cast<int>(l.find('R')), static_cast<int>(l.find('G')),
                                  static_cast<int>(l.find('B')), static_cast<int>(l.find('a'))};
                    unsigned dc = f.channels;
                    auto run = [&](auto fn) {
                        ParallelRows(p.height, p.width, threads, [&](size_t y0, size_t y1) { fn(p, dest, pos, y0, y1); });
                    };
                    if (p.channels == 1)
                        dc == 3 ? run(FastRGBRows<S, D, 1, 3>) : run(FastRGBRows<S, D, 1, 4>);
                    else if (p.channels == 3)
                        dc == 3 ? run(FastRGBRows<S, D, 3, 3>) : run(FastRGBRows<S, D, 3, 4>);
                    else
                        dc == 3 ? run(FastRGBRows<S, D, 4, 3>) : run(FastRGBRows<S, D, 4, 4>);
                    return true;
                }

                // Writes one-channel rows straight into the destination buffer, one destination
                // row per plane row.
                template <class S, class D>
                void FastMonoRows(const Plane &p, Image::ImageData &dest, size_t y0, size_t y1)
                {
                    unsigned sb = p.bits, db = dest.format->cbits;
                    for (size_t y = y0; y < y1; ++y)
                    {
                        const S *s = p.Row<S>(y);
                        D *o = reinterpret_cast<D *>(dest.buffer.get() + y * dest.stride);
                        // Equal depth in equal containers is a plain row copy. A narrower
                        // destination drops low bits, so 12 to 8 bits turns 4095 >> 4 into 255. A
                        // wider destination uses Rescale.
                        if (sb == db && sizeof(S) == sizeof(D))
                            std::memcpy(o, s, p.width * sizeof(D));
                        else if (db < sb)
                            for (size_t x = 0; x < p.width; ++x)
                                o[x] = static_cast<D>(s[x] >> (sb - db));
                        else
                            for (size_t x = 0; x < p.width; ++x)
                                o[x] = static_cast<D>(Rescale(s[x], sb, db));
                    }
                }
            } // namespace

            // Float, signed, wider than 16 bits and unsupported packings are refused first. Mono
            // and raw destinations accept any channel count, while mosaic ones accept only
            // one-channel planes. RGB needs 3 or 4 channels, YUV needs at least 8 bits, and every
            // other kind is refused.
            bool CanEncode(const PixelFormatInfo &f, unsigned channels)
            {
                if (f.intType == CORVANTIS_INT_TYPE_FLOAT32 || Signed(f) || !PackingOk(f) || f.cbits > 16)
                    return false;
                if (MonoDest(f) || (Mosaic(f) && f.channels == 1))
                    return channels == 1 || !Mosaic(f);
                if (f.kind == PixelKind::rgb)
                    return f.channels == 3 || f.channels == 4;
                if (IsYuv(f.kind))
                    return f.cbits >= 8;
                return false;
            }

            // Writes the plane into dest, which must already have its buffer, stride and padding.
            // Single-channel destinations get a grey plane first. Then one of three paths runs:
            // the fast RGB path, the fast mono path, or component rows packed by PackRow.
            void Encode(const Plane &plane, Image::ImageData &dest, const PixelFormatInfo &f, unsigned threads)
            {
                // Float planes are refused even when the format itself would be accepted.
                if (!CanEncode(f, plane.channels) || plane.type == Sample::f32)
                    PROC_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED,
                          std::string("Conversion to ") + f.name + " is not supported.");
                // An empty plane or a missing destination buffer writes nothing and raises no
                // error.
                if (plane.width == 0 || plane.height == 0 || !dest.buffer)
                    return;
                Plane p = plane;
                // p is a local copy, so replacing it with its grey version leaves the caller's
                // plane untouched.
                if (f.channels == 1 && p.channels != 1)
                    p = ToGrey(p, threads);
                bool u8 = p.type == Sample::u8;
                unsigned container = Container(f.cbits);
                // Unpacked RGB destinations: the plane's sample type picks the source type, and
                // the container picks the destination type.
                if (f.packing == Packing::pnone && (f.kind == PixelKind::rgb) && p.bits <= 16)
                {
                    if (u8 && container == 1)
                        FastRGB<uint8_t, uint8_t>(p, dest, threads);
                    else if (u8)
                        FastRGB<uint8_t, uint16_t>(p, dest, threads);
                    else if (container == 1)
                        FastRGB<uint16_t, uint8_t>(p, dest, threads);
                    else
                        FastRGB<uint16_t, uint16_t>(p, dest, threads);
                    return;
                }
                // Unpacked single-channel destinations, mosaic kinds included, take the direct row
                // path.
                if (f.packing == Packing::pnone && f.channels == 1)
                {
                    ParallelRows(p.height, p.width, threads, [&](size_t y0, size_t y1) {
                        if (u8 && container == 1)
                            FastMonoRows<uint8_t, uint8_t>(p, dest, y0, y1);
                        else if (u8)
                            FastMonoRows<uint8_t, uint16_t>(p, dest, y0, y1);
                        else if (container == 1)
                            FastMonoRows<uint16_t, uint8_t>(p, dest, y0, y1);
                        else
                            FastMonoRows<uint16_t, uint16_t>(p, dest, y0, y1);
                    });
                    return;
                }
                // Packed destinations: rowBytes leaves out trailing padding, bounding the bytes
                // PackRow may write per row.
                size_t rowBytes = dest.stride - dest.xPadding;
                ParallelRows(p.height, p.width, threads, [&](size_t y0, size_t y1) {
                    // Each thread's row range owns its vectors, and they are reused from row to
                    // row, so no state is shared between threads.
                    std::vector<uint32_t> comps;
                    std::vector<double> scratch;
                    for (size_t y = y0; y < y1; ++y)
                    {
                        if (u8)
                            Components<uint8_t>(p, y, f, comps, scratch);
                        else
                            Components<uint16_t>(p, y, f, comps, scratch);
                        PackRow(f.packing, f.cbits, comps.data(), comps.size(), dest.buffer.get() + y * dest.stride,
                                rowBytes);
                    }
                });
            }
        } // namespace proc
    } // namespace emu
} // namespace Corvantis
