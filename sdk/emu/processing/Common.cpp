/*
 * Provides the shared parts that image operations build on: owned sample planes, the library image
 * behind a handle, thread counts, row-banded parallel execution and new result images. NewPlane
 * and NewImage check their size arithmetic against SIZE_MAX before calling malloc. Both leave the
 * memory uninitialised, so every caller must write every byte. ParallelRows splits [0, rows) into
 * contiguous bands and runs band 0 on the caller's thread while the other bands run on new
 * threads. It rethrows a captured exception only after all threads have joined.
 */
#include "Common.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>
#include <thread>
#include <vector>

namespace Corvantis
{
    namespace emu
    {
        namespace proc
        {

            std::string FormatName(const PixelFormatInfo &f) { return f.name; }

            // Rows are packed with no padding: stride is width * sample bytes * channels, and each
            // product is checked before it is formed. For example, a width of 1000 with 3 u16
            // channels gives a unit of 6 and a stride of 6000. Copies of the returned Plane share
            // one buffer through storage.
            Plane NewPlane(size_t width, size_t height, unsigned channels, unsigned bits, Sample type)
            {
                Plane p;
                p.width = width;
                p.height = height;
                p.channels = channels;
                p.bits = bits;
                p.type = type;
                size_t unit = p.SampleBytes() * channels;
                if (width != 0 && unit > SIZE_MAX / width)
                    PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The image dimensions are too large.");
                p.stride = width * unit;
                if (height != 0 && p.stride > SIZE_MAX / height)
                    PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The image dimensions are too large.");
                size_t bytes = p.stride * height;
                // uninitialised: every producer writes every sample
                uint8_t *mem = static_cast<uint8_t *>(std::malloc(bytes ? bytes : 1));
                if (!mem)
                    PROC_THROW(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to allocate memory.");
                // The deleter must be free because the block came from malloc; data stays valid as
                // long as any copy of the Plane keeps storage alive.
                p.storage.reset(mem, [](uint8_t *q) { std::free(q); });
                p.data = mem;
                return p;
            }

            // Throws CORVANTIS_ERR_INVALID_HANDLE for an empty handle and
            // CORVANTIS_ERR_INVALID_PARAMETER when dynamic_cast finds another IImage type. The
            // returned reference is valid only while the image behind the handle lives.
            Image::ImageData &DataOf(const ImagePtr &image, const char *what)
            {
                IImage *p = image.get();
                if (!p)
                    PROC_THROW(CORVANTIS_ERR_INVALID_HANDLE, std::string("The ") + what + " handle is empty.");
                Image *img = dynamic_cast<Image *>(p);
                if (!img)
                    PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER, std::string("The ") + what + " is not a library image.");
                return ImageAccess::Of(*img);
            }

            const PixelFormatInfo &FormatInfo(PixelFormatEnums format) { return CheckedFormat(format); }

            unsigned ResolveThreads(unsigned requested)
            {
                if (requested == 0)
                {
                    // hardware_concurrency may report 0 when the count is unknown, so the fallback
                    // is a single thread.
                    unsigned hw = std::thread::hardware_concurrency();
                    return hw ? hw : 1;
                }
                return requested;
            }

            // Worked example: 1080 rows of 1920 pixels with 16 threads gives 2073600 / 65536 = 31
            // and 1080 / 8 = 135, so n = min(16, 31, 135) = 16 bands. Band 1 is rows [67, 135).
            void ParallelRows(size_t rows, size_t pixelsPerRow, unsigned threads,
                              const std::function<void(size_t, size_t)> &fn)
            {
                if (rows == 0)
                    return;
                // a thread is worth its start-up for some 64K pixels; more threads than
                // row bands of 8 would only contend
                constexpr size_t kMinPixels = 65536;
                // A pixelsPerRow of 0 counts as 1, so the row count alone still limits the thread
                // count.
                size_t pixels = rows * std::max<size_t>(pixelsPerRow, 1);
                size_t n = std::min<size_t>(std::max(threads, 1u), 64);
                n = std::min(n, std::max<size_t>(pixels / kMinPixels, 1));
                n = std::min(n, std::max<size_t>(rows / 8, 1));
                if (n <= 1)
                {
                    fn(0, rows);
                    return;
                }
                // Each band has its own slot, so threads record failures without sharing any
                // element.
                std::vector<std::exception_ptr> errors(n);
                std::vector<std::thread> pool;
                pool.reserve(n - 1);
                auto band = [&](size_t i) {
                    // Integer division gives contiguous bands whose sizes differ by at most one
                    // and together cover every row exactly once.
                    size_t y0 = rows * i / n, y1 = rows * (i + 1) / n;
                    try
                    {
                        fn(y0, y1);
                    }
                    catch (...)
                    {
                        errors[i] = std::current_exception();
                    }
                };
                // If starting a thread throws, the threads already started keep running. The first
                // band without a thread is pool.size() + 1, and the caller runs it and all later
                // bands itself.
                try
                {
                    for (size_t i = 1; i < n; ++i)
                        pool.emplace_back(band, i);
                }
                catch (...)
                {
                    // could not start every thread: the caller does the remaining bands
                    for (size_t i = pool.size() + 1; i < n; ++i)
                        band(i);
                }
                // Band 0 runs only after the other threads are launched, so the caller works
                // alongside them instead of waiting.
                band(0);
                for (auto &t : pool)
                    t.join();
                // Joining must come before any rethrow, because band captures locals by reference
                // and destroying a joinable std::thread terminates the program. Only the
                // lowest-numbered band's exception reaches the caller.
                for (auto &e : errors)
                    if (e)
                        std::rethrow_exception(e);
            }

            ImagePtr NewImage(PixelFormatEnums format, size_t width, size_t height, const Image::ImageData *like)
            {
                const PixelFormatInfo &info = CheckedFormat(format);
                size_t row = 0;
                // A false return from RowBytes is treated the same as a row * height overflow.
                if (!RowBytes(info, width, row) || (height != 0 && row > SIZE_MAX / height))
                    PROC_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The image dimensions are too large.");
                size_t bytes = row * height;
                ImagePtr img = ImageAccess::New();
                // The static_cast relies on ImageAccess::New producing the library's Image type.
                Image::ImageData &d = ImageAccess::Of(*static_cast<Image *>(img.get()));
                // uninitialised on purpose: conversions write every byte, and zeroing a large
                // image costs as much as converting it
                std::unique_ptr<uint8_t, Image::ImageData::FreeDeleter> buffer;
                // Unlike NewPlane, a zero-byte image keeps a null buffer instead of a one-byte
                // block.
                if (bytes)
                {
                    buffer.reset(static_cast<uint8_t *>(std::malloc(bytes)));
                    if (!buffer)
                        PROC_THROW(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to allocate memory.");
                }
                d.buffer = std::move(buffer);
                d.bufferSize = bytes;
                d.width = width;
                d.height = height;
                d.xPadding = 0;
                d.yPadding = 0;
                d.stride = row;
                d.imageSize = bytes;
                d.validPayloadSize = bytes;
                d.format = &info;
                d.tlPayloadType = CORVANTIS_TLPAYLOAD_TYPE_IMAGE;
                d.imagePayloadType = CORVANTIS_IMAGE_PAYLOAD_TYPE_IMAGE;
                d.status = CORVANTIS_IMAGE_STATUS_NO_ERROR;
                d.hasCRC = false;
                d.crc = 0;
                // The metadata from like overrides the defaults set above, including
                // imagePayloadType and status. tlPayloadType is not copied.
                if (like)
                {
                    d.offsetX = like->offsetX;
                    d.offsetY = like->offsetY;
                    d.imagePayloadType = like->imagePayloadType;
                    d.status = like->status;
                    d.id = like->id;
                    d.streamIndex = like->streamIndex;
                    d.frameID = like->frameID;
                    d.timestamp = like->timestamp;
                    d.chunkLayoutId = like->chunkLayoutId;
                    d.chunkData = like->chunkData;
                }
                return img;
            }

            // Plain handle assignment: dest now refers to the same object as result.
            void StoreResult(ImagePtr &dest, const ImagePtr &result) { dest = result; }
        } // namespace proc
    } // namespace emu
} // namespace Corvantis
