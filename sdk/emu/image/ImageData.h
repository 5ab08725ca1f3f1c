// The state behind an Image, for the library's own parts: streams fill camera images
// (frame ID, timestamp, padding, CRC, chunk data, in-use hook) through ImageAccess.
#pragma once

#include <Corvantis/Corvantis.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

#include "PixelFormats.h"

namespace Corvantis
{
    struct Image::ImageData
    {
        struct FreeDeleter
        {
            void operator()(uint8_t *p) const { std::free(p); }
        };

        size_t width = 0;
        size_t height = 0;
        size_t offsetX = 0;
        size_t offsetY = 0;
        size_t xPadding = 0; // bytes after each row
        size_t yPadding = 0; // bytes after the last row
        size_t stride = 0;
        const emu::PixelFormatInfo *format = nullptr;

        std::unique_ptr<uint8_t, FreeDeleter> buffer;
        size_t bufferSize = 0;
        size_t imageSize = 0;
        size_t validPayloadSize = 0;

        TLPayloadType tlPayloadType = CORVANTIS_TLPAYLOAD_TYPE_IMAGE;
        ImagePayloadType imagePayloadType = CORVANTIS_IMAGE_PAYLOAD_TYPE_IMAGE;
        ImageStatus status = CORVANTIS_IMAGE_STATUS_NO_ERROR;
        ColorProcessingAlgorithm colorProcessing = CORVANTIS_COLOR_PROCESSING_ALGORITHM_NONE;
        uint64_t id = 0;
        uint64_t streamIndex = 0;
        uint64_t frameID = 0;
        uint64_t timestamp = 0;
        uint64_t chunkLayoutId = 0;

        bool hasCRC = false;
        uint32_t crc = 0;

        std::shared_ptr<ChunkData> chunkData;

        // A stream image is in use from its delivery until Release; onRelease tells the
        // stream (once).
        std::atomic<bool> inUse{false};
        std::function<void()> onRelease;
    };

    struct ImageAccess
    {
        static Image::ImageData &Of(Image &image) { return *image.m_pImageData; }
        static const Image::ImageData &Of(const Image &image) { return *image.m_pImageData; }
        // New image owned by the handle it is returned in.
        static ImagePtr New();
    };

    namespace emu
    {
        // Gives data a new geometry and format with a zeroed buffer of at least minBuffer
        // bytes; rows are stride = row bytes + xPadding apart. Throws on overflow or when
        // memory runs out.
        void Allocate(Image::ImageData &data, size_t width, size_t height, size_t offsetX, size_t offsetY,
                      const PixelFormatInfo &format, size_t xPadding = 0, size_t yPadding = 0,
                      size_t minBuffer = 0);

        // Stride and image size of a geometry; false when they do not fit a size_t.
        bool Measure(size_t width, size_t height, const PixelFormatInfo &format, size_t xPadding, size_t yPadding,
                     size_t &stride, size_t &imageSize);

        const PixelFormatInfo &CheckedFormat(int pixelFormat);

        // CRC-32 of the valid payload.
        uint32_t PayloadCRC(const Image::ImageData &data);
    } // namespace emu
} // namespace Corvantis
