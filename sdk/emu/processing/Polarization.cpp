// ImageUtilityPolarization: quadrants, glare reduction and Stokes products.
#include "Common.h"
#include "Demosaic.h"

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
                // Cell position (row, column) of each PolarizationQuadrant (I0, I45, I90, I135).
                const int kAt[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};

                enum class Product
                {
                    s0,
                    s1,
                    s2,
                    dolp,
                    aolp
                };

                // Accepts only grey or colour polarised formats and decodes them single-threaded
                // into one plane; colour reports a Bayer polarised source, so callers choose
                // colour output formats and demosaicing.
                Plane Source(const Image::ImageData &s, bool &colour)
                {
                    const PixelFormatInfo &f = *s.format;
                    if (f.kind != PixelKind::polarized && f.kind != PixelKind::bayerpolarized)
                        PROC_THROW(CORVANTIS_ERR_IM_NOT_SUPPORTED,
                              std::string("Polarisation needs a polarised image; ") + f.name + " is not one.");
                    colour = f.kind == PixelKind::bayerpolarized;
                    return Decode(s, 1);
                }

                // Picks the format of the half-size cell images: grey for plain polarised input,
                // an RG Bayer mosaic for colour input. Depths other than 8, 10 or 12 fall to 16
                // bits, so a 14-bit source yields Mono16 or BayerRG16.
                PixelFormatEnums HalfFormat(unsigned bits, bool colour)
                {
                    switch (bits)
                    {
                    case 8:
                        return colour ? PixelFormat_BayerRG8 : PixelFormat_Mono8;
                    case 10:
                        return colour ? PixelFormat_BayerRG10 : PixelFormat_Mono10;
                    case 12:
                        return colour ? PixelFormat_BayerRG12 : PixelFormat_Mono12;
                    default:
                        return colour ? PixelFormat_BayerRG16 : PixelFormat_Mono16;
                    }
                }

                // One value per cell: pick(values of the cell in I0, I45, I90, I135 order).
                template <class T, class Pick> Plane Cells(const Plane &p, Pick pick)
                {
                    // Each 2x2 cell becomes one output pixel; an odd last row or column has no
                    // full cell and is dropped, so a 5x3 plane gives 2x1.
                    size_t w = p.width / 2, h = p.height / 2;
                    Plane out = NewPlane(w, h, 1, p.bits, p.type);
                    for (size_t y = 0; y < h; ++y)
                    {
                        const T *r0 = p.Row<T>(2 * y), *r1 = p.Row<T>(2 * y + 1);
                        T *o = out.MutableRow<T>(y);
                        for (size_t x = 0; x < w; ++x)
                        {
                            const T *rows[2] = {r0, r1};
                            T v[4];
                            // kAt gives the row and column offset inside the cell, so v always
                            // ends up in I0, I45, I90, I135 order.
                            for (int q = 0; q < 4; ++q)
                                v[q] = rows[kAt[q][0]][2 * x + kAt[q][1]];
                            o[x] = pick(v);
                        }
                    }
                    return out;
                }

                // Shared by quadrant extraction and glare reduction: decodes, allocates a
                // half-size Mono or BayerRG image, reduces every cell with pick and encodes it. A
                // missing source buffer or a half size of zero returns the allocated image
                // unfilled.
                template <class Pick> ImagePtr CellImage(const Image::ImageData &s, Pick pick)
                {
                    bool colour = false;
                    Plane p = Source(s, colour);
                    ImagePtr out = NewImage(HalfFormat(s.format->cbits, colour), s.width / 2, s.height / 2, &s);
                    Image::ImageData &d = DataOf(out);
                    if (!s.buffer || d.width == 0 || d.height == 0)
                        return out;
                    // The wrappers instantiate the generic pick for the plane's sample type; u8
                    // planes are read as uint8_t, all others as uint16_t.
                    Plane cells = p.type == Sample::u8 ? Cells<uint8_t>(p, [&](const uint8_t *v) { return pick(v); })
                                                       : Cells<uint16_t>(p, [&](const uint16_t *v) { return pick(v); });
                    Encode(cells, d, *d.format, 1);
                    return out;
                }

                double Compute(Product what, double i0, double i45, double i90, double i135)
                {
                    // S0 is half the sum of the four intensities. For I0 = 100, I45 = 50, I90 = 0,
                    // I135 = 50: S0 = 100, S1 = 100, S2 = 0, so DoLP = 1 and AoLP = 0.
                    double s0 = (i0 + i45 + i90 + i135) / 2.0, s1 = i0 - i90, s2 = i45 - i135;
                    switch (what)
                    {
                    case Product::s0:
                        return s0;
                    case Product::s1:
                        return s1;
                    case Product::s2:
                        return s2;
                    case Product::dolp:
                        // A zero or negative S0 gives DoLP 0 instead of a division by it.
                        return s0 > 0 ? std::sqrt(s1 * s1 + s2 * s2) / s0 : 0.0;
                    default:
                        // Reached for aolp; atan2 spans -pi to pi, so the halved angle lies
                        // between -pi/2 and pi/2 radians.
                        return 0.5 * std::atan2(s2, s1);
                    }
                }

                template <class T> double At(const Plane &p, size_t x, size_t y, unsigned c)
                {
                    return p.Row<T>(y)[x * p.channels + c];
                }

                // Builds a float image of half the source size: each angle gets its own half-size
                // plane from Cells, colour planes are demosaiced as RGGB mosaics, then Compute
                // runs per pixel and channel over the four planes. An unknown algorithm or
                // non-polarised source throws.
                ImagePtr Stokes(const Image::ImageData &s, Product what, ColorProcessingAlgorithm alg)
                {
                    if (!KnownAlgorithm(alg))
                        PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                              "Unknown colour processing algorithm " + std::to_string(static_cast<int>(alg)) + ".");
                    bool colour = false;
                    Plane p = Source(s, colour);
                    size_t w = s.width / 2, h = s.height / 2;
                    ImagePtr out = NewImage(colour ? PixelFormat_RGB32f : PixelFormat_Mono32f, w, h, &s);
                    Image::ImageData &d = DataOf(out);
                    if (!s.buffer || w == 0 || h == 0)
                        return out;
                    // the four angle images: grey, or demosaiced half-size colour mosaics
                    Plane q[4];
                    for (int k = 0; k < 4; ++k)
                    {
                        // k is captured by reference, so each loop pass picks its own angle.
                        auto pick = [&](auto *v) { return v[k]; };
                        q[k] = p.type == Sample::u8 ? Cells<uint8_t>(p, pick) : Cells<uint16_t>(p, pick);
                        if (colour)
                        {
                            q[k] = Demosaic(q[k], "RGGB", alg, 1);
                            // The algorithm is recorded on the output only when demosaicing ran.
                            d.colorProcessing = alg;
                        }
                    }
                    unsigned nc = colour ? 3 : 1;
                    for (size_t y = 0; y < h; ++y)
                    {
                        float *o = reinterpret_cast<float *>(d.buffer.get() + y * d.stride);
                        for (size_t x = 0; x < w; ++x)
                            for (unsigned c = 0; c < nc; ++c)
                            {
                                double v[4];
                                for (int k = 0; k < 4; ++k)
                                    v[k] = p.type == Sample::u8 ? At<uint8_t>(q[k], x, y, c) : At<uint16_t>(q[k], x, y, c);
                                float r = static_cast<float>(Compute(what, v[0], v[1], v[2], v[3]));
                                // memcpy stores the float without depending on the byte buffer's
                                // alignment.
                                std::memcpy(o + x * nc + c, &r, sizeof r);
                            }
                    }
                    return out;
                }
            } // namespace
        } // namespace proc
    } // namespace emu

    using namespace emu::proc;

    ImagePtr ImageUtilityPolarization::ExtractPolarQuadrant(const ImagePtr &srcImage,
                                                            PolarizationQuadrant desiredQuadrant)
    {
        // Values outside the I0 to I135 range throw before the source is read.
        if (desiredQuadrant < CORVANTIS_POLARIZATION_QUADRANT_I0 || desiredQuadrant > CORVANTIS_POLARIZATION_QUADRANT_I135)
            PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER,
                  "Unknown polarisation quadrant " + std::to_string(static_cast<int>(desiredQuadrant)) + ".");
        int q = desiredQuadrant;
        // The quadrant value indexes the cell's four samples directly, selecting within the I0,
        // I45, I90, I135 order that Cells builds.
        return CellImage(DataOf(srcImage, "source image"), [q](const auto *v) { return v[q]; });
    }

    void ImageUtilityPolarization::ExtractPolarQuadrant(const ImagePtr &srcImage, ImagePtr &destQuadImage,
                                                        PolarizationQuadrant desiredQuadrant)
    {
        // Same result as the returning overload, handed to StoreResult for destQuadImage.
        StoreResult(destQuadImage, ExtractPolarQuadrant(srcImage, desiredQuadrant));
    }

    ImagePtr ImageUtilityPolarization::CreateGlareReduced(const ImagePtr &srcImage)
    {
        // Keeps the darkest of the four angles in each cell; samples 200, 120, 40 and 90 give 40.
        return CellImage(DataOf(srcImage, "source image"),
                         [](const auto *v) { return std::min(std::min(v[0], v[1]), std::min(v[2], v[3])); });
    }

    void ImageUtilityPolarization::CreateGlareReduced(const ImagePtr &srcImage, ImagePtr &destGlareReducedImage)
    {
        StoreResult(destGlareReducedImage, CreateGlareReduced(srcImage));
    }

// Defines, for one Stokes product, the returning method and the overload that passes its result to
// StoreResult.
#define CORV_STOKES(Name, product)                                                                                     \
    ImagePtr ImageUtilityPolarization::Name(const ImagePtr &srcImage, ColorProcessingAlgorithm colorProcessingAlg)    \
    {                                                                                                                  \
        return Stokes(DataOf(srcImage, "source image"), product, colorProcessingAlg);                                  \
    }                                                                                                                  \
    void ImageUtilityPolarization::Name(const ImagePtr &srcImage, ImagePtr &destImage,                                \
                                        ColorProcessingAlgorithm colorProcessingAlg)                                   \
    {                                                                                                                  \
        StoreResult(destImage, Name(srcImage, colorProcessingAlg));                                                    \
    }

    // All five products share Stokes and differ only in the Product value.
    CORV_STOKES(CreateStokesS0, Product::s0)
    CORV_STOKES(CreateStokesS1, Product::s1)
    CORV_STOKES(CreateStokesS2, Product::s2)
    CORV_STOKES(CreateDolp, Product::dolp)
    CORV_STOKES(CreateAolp, Product::aolp)
#undef CORV_STOKES
} // namespace Corvantis
