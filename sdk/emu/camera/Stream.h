// One data stream of a camera: a producer thread that renders frames into a pool of buffers
// and the queue GetNextImage takes them from.
//
// Buffers are free (the producer may fill them), queued (waiting for GetNextImage) or held
// (inside an image the application has not released). StreamBufferHandlingMode decides what
// a new frame does when no buffer is free:
//   OldestFirst           queue in arrival order; the new frame is lost
//   OldestFirstOverwrite  queue in arrival order; the oldest queued frame is dropped for it
//   NewestOnly            only the newest frame stays queued; older queued ones are dropped
//   NewestFirst           GetNextImage takes the newest; the oldest queued frame is dropped
// (lost: no buffer at all, StreamLostFrameCount; dropped: discarded from the queue,
// StreamDroppedFrameCount). Without a frame rate limit or trigger the camera runs as fast as
// buffers come free and loses nothing. Counters restart with each BeginAcquisition.
#pragma once

#include <Corvantis/Corvantis.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Pattern.h"

namespace Corvantis
{
    namespace Emu
    {
        class CameraCore;

        struct StreamCounters
        {
            uint64_t started = 0, delivered = 0, received = 0, incomplete = 0, lost = 0, dropped = 0;
            uint64_t announced = 0, input = 0, output = 0;
            bool grabbing = false;
        };

        class Stream : public std::enable_shared_from_this<Stream>
        {
          public:
            Stream(CameraCore &core, unsigned index);
            ~Stream();

            // Starts the producer over a new pool; user buffers are used when given.
            void Start(const FrameSettings &initial, size_t bufferCount, int handlingMode,
                       const std::vector<void *> &userBuffers, size_t userBufferSize);
            void Stop();
            bool Running() const { return m_running; }

            ImagePtr Next(uint64_t timeoutMs);
            // Images handed out and not yet released (images whose last handle is gone are
            // released first).
            unsigned InUse();

            void SetHandlingMode(int mode);
            // frames more frames (FrameStart / FrameBurstStart triggers)
            void Trigger(int64_t frames);
            // the AcquisitionStart trigger
            void TriggerStart();
            void Wake();
            StreamCounters Counters();

            // Hook of the event machinery: called on the stream thread for each image when
            // image event handlers are registered; returns true when it took the image.
            std::function<bool(const ImagePtr &)> imageEvent;

          private:
            struct Buffer
            {
                uint8_t *mem = nullptr;
                bool user = false;
                uint64_t frameID = 0, timestamp = 0;
                FrameSettings settings;
                bool incomplete = false;
            };
            // An image handed out: the stream keeps a handle to notice images nobody holds.
            struct Held
            {
                uint64_t id = 0, generation = 0;
                size_t index = 0;
                bool user = false;
                ImagePtr image;
            };
            void Run(uint64_t generation);
            ImagePtr Hand(size_t index); // with the lock held
            void Returned(uint64_t id, uint8_t *mem);
            void Recycle(const Held &h, uint8_t *mem);         // with the lock held
            void ReclaimDropped(std::vector<ImagePtr> &dead); // with the lock held
            void FreePool();

            CameraCore &m_core;
            unsigned m_index;
            std::mutex m_mutex;
            std::condition_variable m_producer, m_consumer;
            std::thread m_thread;
            std::atomic<bool> m_running{false};
            bool m_stop = true;
            uint64_t m_generation = 0;
            int m_mode = 0;
            std::vector<Buffer> m_buffers;
            std::deque<size_t> m_free, m_queued;
            std::vector<Held> m_held;
            int64_t m_pendingTriggers = 0;
            bool m_pendingStart = false;
            uint64_t m_nextFrameID = 0;
            size_t m_payload = 0;
            FrameSettings m_shape; // geometry and format of the current pool's frames
            StreamCounters m_counters;
        };
    } // namespace Emu
} // namespace Corvantis
