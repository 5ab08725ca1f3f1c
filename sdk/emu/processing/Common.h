// Shared pieces of image processing: the sample planes every operation works on,
// pixel data in and out of them, row-parallel execution and result images.
#pragma once

#include <Corvantis/Corvantis.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "image/ImageData.h"

namespace Corvantis
{
    namespace emu
    {
        namespace proc
        {
            enum class Sample
            {
                u8,
                u16,
                f32
            };

            // Interleaved samples of one image: grey or mosaic (1 channel), RGB (3) or RGBA (4),
            // bits significant bits per sample. Either a view into an image's buffer or owned.
            struct Plane
            {
                size_t width = 0;
                size_t height = 0;
                unsigned channels = 1;
                unsigned bits = 8;
                Sample type = Sample::u8;
                const uint8_t *data = nullptr;
                size_t stride = 0; // bytes between rows
                std::shared_ptr<uint8_t> storage;

                template <class T> const T *Row(size_t y) const
                {
                    return reinterpret_cast<const T *>(data + y * stride);
                }
                template <class T> T *MutableRow(size_t y) const
                {
                    return reinterpret_cast<T *>(const_cast<uint8_t *>(data) + y * stride);
                }
                size_t SampleBytes() const { return type == Sample::u8 ? 1 : type == Sample::u16 ? 2 : 4; }
                uint32_t MaxValue() const { return bits >= 32 ? 0xffffffffu : (1u << bits) - 1u; }
            };

            // An owned plane of uninitialised samples, rows tightly packed.
            Plane NewPlane(size_t width, size_t height, unsigned channels, unsigned bits, Sample type);

            // The library's image behind a handle; throws for an empty handle or an image
            // of another implementation.
            Image::ImageData &DataOf(const ImagePtr &image, const char *what = "image");
            const PixelFormatInfo &FormatInfo(PixelFormatEnums format);

            // The image's samples: unpacked, YUV and bi-colour as RGB, BGR(a) reordered to
            // RGB(A); mosaics stay one channel. Throws CORVANTIS_ERR_IM_NOT_SUPPORTED for
            // compressed and two-component formats.
            Plane Decode(const Image::ImageData &image, unsigned threads);
            // A plane of one channel (colour images: Rec. 601 luma).
            Plane ToGrey(const Plane &plane, unsigned threads);
            // A plane of three channels (grey replicated, alpha dropped).
            Plane ToRGB(const Plane &plane, unsigned threads);

            // Writes plane (grey, RGB or RGBA; a mosaic when the destination is one) into the
            // image in the given format; false when the format cannot be written from it.
            bool CanEncode(const PixelFormatInfo &dest, unsigned channels);
            void Encode(const Plane &plane, Image::ImageData &dest, const PixelFormatInfo &format, unsigned threads);

            // Bit depth changes: replication upwards, truncation downwards.
            inline uint32_t Rescale(uint32_t v, unsigned from, unsigned to)
            {
                if (from == to)
                    return v;
                if (to < from)
                    return v >> (from - to);
                if (2 * from >= to)
                    return (v << (to - from)) | (v >> (2 * from - to));
                uint64_t maxFrom = (1ull << from) - 1, maxTo = (1ull << to) - 1;
                return static_cast<uint32_t>((v * maxTo + maxFrom / 2) / maxFrom);
            }

            // Runs fn(y0, y1) over [0, rows) split into bands, on up to threads threads
            // (small jobs run on the caller's thread). Exceptions reach the caller.
            void ParallelRows(size_t rows, size_t pixelsPerRow, unsigned threads,
                              const std::function<void(size_t, size_t)> &fn);
            // 0 means one thread per core.
            unsigned ResolveThreads(unsigned requested);

            // A new image of format and size; metadata (IDs, frame ID, timestamp, offsets,
            // payload types, status, chunk data) copied from like when given.
            ImagePtr NewImage(PixelFormatEnums format, size_t width, size_t height,
                              const Image::ImageData *like = nullptr);
            // Makes dest refer to result: an image dest already holds takes over result's
            // data, so that every handle to it sees the result; an empty dest takes the handle.
            void StoreResult(ImagePtr &dest, const ImagePtr &result);

            
            std::string FormatName(const PixelFormatInfo &f);

// Raises the SDK's exception at the call site (its function and line go into the full message).
#define PROC_THROW(code, message) CORV_THROW((code), std::string(message).c_str())
        } // namespace proc
    } // namespace emu
} // namespace Corvantis
