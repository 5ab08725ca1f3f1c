/*
 * Runs one emulated data stream. A producer thread (Run) renders frames into a pool of
 * payload-sized buffers, and Next or the image-event hook turns a filled buffer into an Image.
 * Buffer indices move between m_free (ready to fill), m_queued (filled, awaiting the consumer) and
 * m_held entries (images handed out). A handed-out buffer comes back through the image's onRelease
 * hook (Returned), or through ReclaimDropped when the application drops the image unreleased.
 * m_mutex guards all these lists and the counters, while rendering, firmware snapshots and hooks
 * run outside it. Start must come first. Stop joins the thread and frees the pool, and
 * m_generation makes buffers from an earlier pool be freed rather than reused.
 */
#include "Stream.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "../events/CameraEvents.h"
#include "../image/Chunks.h"
#include "../image/ImageData.h"
#include "../system/HandlePeek.h"
#include "CameraCore.h"

namespace Corvantis
{
    namespace Emu
    {
        namespace
        {
            // Image IDs are unique across all streams, starting at 1. Returned finds the held
            // entry by this ID.
            std::atomic<uint64_t> g_imageID{1};
            // Longest sleep of the producer before it rereads firmware and core state, so changes
            // it is not woken for are seen within this time.
            constexpr auto kPoll = std::chrono::milliseconds(50);

            // Clears an image whose buffer has been taken, so that its sizes no longer describe
            // memory it lacks.
            void Empty(Image::ImageData &d)
            {
                d.width = d.height = d.stride = 0;
                d.bufferSize = d.imageSize = d.validPayloadSize = 0;
                d.xPadding = d.yPadding = 0;
                // the object stays (Python may still hold it); its values go with the buffer
                if (d.chunkData)
                    ChunkAccess::Detach(*d.chunkData);
                d.hasCRC = false;
            }

            // Tests bit entry of chunkEnabled; entry 3 tests 1 << 3.
            bool Enabled(const FrameSettings &s, int entry) { return (s.chunkEnabled >> entry) & 1; }

            // Inference of the emulated model: a class, a confidence and one box of each type,
            // all functions of the frame ID and geometry.
            std::vector<InferenceBoundingBox> InferenceBoxes(const FrameSettings &s, uint64_t frameID)
            {
                // Coordinates are clamped to the int16 range, so any value above 32767 becomes
                // 32767.
                auto c16 = [](uint64_t v) { return static_cast<int16_t>(std::min<uint64_t>(v, 32767)); };
                // For frame 5 of a 640 x 480 frame, this gives: class 1 with rectangle (80, 60,
                // 320, 240); class 2 with circle (320, 240, 120); class 3 with rotated rectangle
                // (160, 120, 480, 360) at 75.
                const int16_t cls = static_cast<int16_t>(frameID % 4);
                std::vector<InferenceBoundingBox> boxes(3);
                boxes[0].boxType = INFERENCE_BOX_TYPE_RECTANGLE;
                boxes[0].classId = cls;
                boxes[0].confidence = 0.9f;
                boxes[0].rect = {c16(s.width / 8), c16(s.height / 8), c16(s.width / 2), c16(s.height / 2)};
                boxes[1].boxType = INFERENCE_BOX_TYPE_CIRCLE;
                boxes[1].classId = static_cast<int16_t>((cls + 1) % 4);
                boxes[1].confidence = 0.75f;
                boxes[1].circle = {c16(s.width / 2), c16(s.height / 2), c16(std::min(s.width, s.height) / 4)};
                boxes[2].boxType = INFERENCE_BOX_TYPE_ROTATED_RECTANGLE;
                boxes[2].classId = static_cast<int16_t>((cls + 2) % 4);
                boxes[2].confidence = 0.5f;
                boxes[2].rotatedRect = {c16(s.width / 4), c16(s.height / 4), c16(3 * uint64_t(s.width) / 4),
                                        c16(3 * uint64_t(s.height) / 4), static_cast<int16_t>(frameID * 15 % 360)};
                return boxes;
            }

            // The chunks of one frame: those enabled, with the frame's settings at acquisition
            // start (chunk and exposure settings cannot change while streaming).
            std::shared_ptr<ChunkData> MakeChunks(const FrameSettings &s, const Image::ImageData &d, uint32_t crc)
            {
                auto data = std::make_shared<ChunkData>();
                ChunkData &c = *data;
                ChunkAccess::Fill(c);
                auto on = [&](int entry) { return Enabled(s, entry); };
                // The Image chunk is always present, whatever ChunkSelector says.
                ChunkAccess::SetInt(c, Chunk::Image, static_cast<int64_t>(d.imageSize));
                // The caller computes the CRC over the payload; it is only stored here.
                if (on(ChunkSelector_CRC))
                    ChunkAccess::SetInt(c, Chunk::CRC, crc);
                if (on(ChunkSelector_FrameID))
                    ChunkAccess::SetInt(c, Chunk::FrameID, static_cast<int64_t>(d.frameID));
                if (on(ChunkSelector_OffsetX))
                    ChunkAccess::SetInt(c, Chunk::OffsetX, s.offsetX);
                if (on(ChunkSelector_OffsetY))
                    ChunkAccess::SetInt(c, Chunk::OffsetY, s.offsetY);
                if (on(ChunkSelector_Width))
                    ChunkAccess::SetInt(c, Chunk::Width, s.width);
                if (on(ChunkSelector_Height))
                    ChunkAccess::SetInt(c, Chunk::Height, s.height);
                if (on(ChunkSelector_ExposureTime))
                    ChunkAccess::SetFloat(c, Chunk::ExposureTime, s.exposureUs);
                if (on(ChunkSelector_Gain))
                    ChunkAccess::SetFloat(c, Chunk::Gain, s.gain);
                if (on(ChunkSelector_BlackLevel))
                    ChunkAccess::SetFloat(c, Chunk::BlackLevel, s.blackLevel);
                if (on(ChunkSelector_SequencerSetActive))
                    ChunkAccess::SetInt(c, Chunk::SequencerSetActive, s.sequencerSetActive);
                if (on(ChunkSelector_Timestamp))
                    ChunkAccess::SetInt(c, Chunk::Timestamp, static_cast<int64_t>(d.timestamp));
                if (on(ChunkSelector_LineStatusAll))
                    ChunkAccess::SetInt(c, Chunk::LineStatusAll, s.lineStatusAll);
                if (on(ChunkSelector_ExposureEndLineStatusAll))
                    ChunkAccess::SetInt(c, Chunk::ExposureEndLineStatusAll, s.lineStatusAll);
                if (on(ChunkSelector_CompressionMode))
                    ChunkAccess::SetInt(c, Chunk::CompressionMode, 0);
                if (on(ChunkSelector_CompressionRatio))
                    ChunkAccess::SetFloat(c, Chunk::CompressionRatio, 1.0);
                if (on(ChunkSelector_CurrentDatarate))
                {
                    // bytes per second at the configured rate (free run: at the exposure limit)
                    double rate = s.rateEnabled ? s.rate : std::min(2000.0, 1e6 / std::max(1.0, s.exposureUs));
                    ChunkAccess::SetInt(c, Chunk::CurrentDatarate, static_cast<int64_t>(rate * static_cast<double>(s.payload)));
                }
                if (on(ChunkSelector_SerialData))
                {
                    // Serial data chunks are present but empty, with zero length and no overflow.
                    ChunkAccess::SetBytes(c, Chunk::SerialData, {});
                    ChunkAccess::SetInt(c, Chunk::SerialDataLength, 0);
                    ChunkAccess::SetInt(c, Chunk::SerialReceiveOverflow, 0);
                }
                // counter, 3D scan and inference chunks have no ChunkSelector entry of their
                // own: they come with every frame in chunk mode
                ChunkAccess::SetInt(c, Chunk::CounterValue, s.counterValue);
                const Chunk scan3d[8] = {Chunk::Scan3dCoordinateScale, Chunk::Scan3dCoordinateOffset,
                                         Chunk::Scan3dInvalidDataFlag, Chunk::Scan3dInvalidDataValue,
                                         Chunk::Scan3dAxisMin, Chunk::Scan3dAxisMax,
                                         Chunk::Scan3dTransformValue, Chunk::Scan3dCoordinateReferenceValue};
                // Entry 2 is the invalid-data flag, stored as the integer 1 or 0 according to
                // whether its double is nonzero. The other entries are floats.
                for (int k = 0; k < 8; ++k)
                {
                    if (k == 2)
                        ChunkAccess::SetInt(c, scan3d[k], s.scan3d[k] != 0.0);
                    else
                        ChunkAccess::SetFloat(c, scan3d[k], s.scan3d[k]);
                }
                if (s.inference)
                {
                    // Inference values follow the frame ID. The result is frameID % 4, and the
                    // confidence runs from 0.5 to 0.99 in steps of 0.01, repeating every 50
                    // frames.
                    ChunkAccess::SetInt(c, Chunk::InferenceFrameId, static_cast<int64_t>(d.frameID));
                    ChunkAccess::SetInt(c, Chunk::InferenceResult, static_cast<int64_t>(d.frameID % 4));
                    ChunkAccess::SetFloat(c, Chunk::InferenceConfidence, 0.5 + 0.01 * static_cast<double>(d.frameID % 50));
                    ChunkAccess::SetBytes(c, Chunk::InferenceBoundingBoxResult,
                                          emu::EncodeBoxes(1, InferenceBoxes(s, d.frameID)));
                }
                return data;
            }
        } // namespace

        Stream::Stream(CameraCore &core, unsigned index) : m_core(core), m_index(index) {}

        Stream::~Stream()
        {
            // Stop joins the producer before the held images are dropped.
            Stop();
            // The images are moved into dead, which is declared before the lock, so they are
            // destroyed only after the lock is released.
            std::vector<ImagePtr> dead;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (Held &h : m_held)
                    dead.push_back(std::move(h.image));
                m_held.clear();
            }
        }

        void Stream::Start(const FrameSettings &initial, size_t bufferCount, int handlingMode,
                           const std::vector<void *> &userBuffers, size_t userBufferSize)
        {
            // A running producer is stopped and joined first, since the pool is about to be
            // replaced.
            Stop();
            std::lock_guard<std::mutex> lock(m_mutex);
            FreePool();
            m_payload = initial.payload;
            // m_shape fixes geometry and payload for the whole run, and Run overrides its
            // snapshots with it.
            m_shape = initial;
            if (m_payload == 0)
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The payload size is 0");
            if (!userBuffers.empty())
            {
                // Each user buffer must hold one payload. Their memory is not freed by FreePool,
                // which skips buffers marked user.
                if (userBufferSize < m_payload)
                    CORV_THROW(CORVANTIS_ERR_BUFFER_TOO_SMALL,
                               ("User buffers of " + std::to_string(userBufferSize) + " bytes are smaller than the payload (" +
                                std::to_string(m_payload) + " bytes)")
                                   .c_str());
                // With user buffers, bufferCount is ignored and the pool has one entry per user
                // buffer.
                for (void *p : userBuffers)
                {
                    Buffer b;
                    b.mem = static_cast<uint8_t *>(p);
                    b.user = true;
                    m_buffers.push_back(b);
                }
            }
            else
            {
                for (size_t i = 0; i < bufferCount; ++i)
                {
                    Buffer b;
                    b.mem = static_cast<uint8_t *>(std::malloc(m_payload));
                    if (!b.mem)
                    {
                        // Buffers allocated so far are freed before throwing, which leaves an
                        // empty pool.
                        FreePool();
                        CORV_THROW(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to allocate the stream's buffers");
                    }
                    m_buffers.push_back(b);
                }
            }
            for (size_t i = 0; i < m_buffers.size(); ++i)
                m_free.push_back(i);
            // A new generation makes images of the previous pool free their memory on return,
            // instead of entering this pool (see Recycle).
            ++m_generation;
            m_mode = handlingMode;
            m_counters = StreamCounters();
            m_counters.grabbing = true;
            m_pendingTriggers = 0;
            m_pendingStart = false;
            m_nextFrameID = 0;
            m_stop = false;
            m_running = true;
            // The thread gets its generation so that, after rendering, it can tell whether its
            // pool is still current.
            m_thread = std::thread(&Stream::Run, this, m_generation);
        }

        void Stream::Stop()
        {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Stopping a stream that is not running does nothing.
                if (!m_running)
                    return;
                m_stop = true;
            }
            // Both sides are woken: the producer from its waits, and a consumer in Next, which
            // then fails with an abort error.
            m_producer.notify_all();
            m_consumer.notify_all();
            // The join happens without the lock, because Run needs the lock to see m_stop and
            // leave.
            if (m_thread.joinable())
                m_thread.join();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_running = false;
            m_counters.grabbing = false;
            // Buffers of images still held have a null mem in the pool (set in Hand), so FreePool
            // leaves their memory with the images.
            FreePool();
        }

        void Stream::FreePool()
        {
            for (Buffer &b : m_buffers)
                if (b.mem && !b.user)
                    std::free(b.mem);
            m_buffers.clear();
            m_free.clear();
            m_queued.clear();
        }

        void Stream::SetHandlingMode(int mode)
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_mode = mode;
            // The free-run wait depends on the mode (NewestOnly waits for an empty queue), so the
            // producer must re-check.
            m_producer.notify_all();
        }

        void Stream::Trigger(int64_t frames)
        {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_running)
                    return;
                // Triggers accumulate, and Run consumes one per frame while frame triggering is
                // on. Triggers arriving while the stream is not running are dropped.
                m_pendingTriggers += frames;
            }
            m_producer.notify_all();
        }

        void Stream::TriggerStart()
        {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_running)
                    return;
                // A pending start serves one epoch: Run clears it when it starts that epoch's
                // frames.
                m_pendingStart = true;
            }
            m_producer.notify_all();
        }

        void Stream::Wake() { m_producer.notify_all(); }

        StreamCounters Stream::Counters()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            StreamCounters c = m_counters;
            c.announced = m_buffers.size();
            // announced, input and output are the current pool, free and queue sizes at the time
            // of the call.
            c.input = m_free.size();
            c.output = m_queued.size();
            return c;
        }

        unsigned Stream::InUse()
        {
            std::vector<ImagePtr> dead;
            std::lock_guard<std::mutex> lock(m_mutex);
            // Images the application dropped are reclaimed first, so only images still referenced
            // are counted.
            ReclaimDropped(dead);
            return static_cast<unsigned>(m_held.size());
        }

        // Returns a buffer that left an image (Release, or an image nobody holds any more).
        void Stream::Recycle(const Held &h, uint8_t *mem)
        {
            // Runs with m_mutex held. Memory is freed rather than pooled when it is a copy of a
            // user buffer, comes from an older generation, arrives after a stop, or its index no
            // longer fits the pool.
            if (h.user || h.generation != m_generation || !m_running || h.index >= m_buffers.size())
            {
                std::free(mem); // a copy, or a buffer of a pool that is gone
                return;
            }
            // The memory returns to the slot it came from, whose mem Hand had set to null.
            m_buffers[h.index].mem = mem;
            m_free.push_back(h.index);
            m_producer.notify_all();
        }

        void Stream::Returned(uint64_t id, uint8_t *mem)
        {
            ImagePtr dead;
            std::lock_guard<std::mutex> lock(m_mutex);
            for (size_t i = 0; i < m_held.size(); ++i)
            {
                if (m_held[i].id != id)
                    continue;
                Held h = std::move(m_held[i]);
                m_held.erase(m_held.begin() + static_cast<long>(i));
                Recycle(h, mem);
                // The image reference moves into dead, so the image is dropped after the lock is
                // released.
                dead = std::move(h.image);
                return;
            }
            // An ID that is not held any more (it was already reclaimed) just has its memory
            // freed.
            std::free(mem);
        }

        void Stream::ReclaimDropped(std::vector<ImagePtr> &dead)
        {
            for (size_t i = 0; i < m_held.size();)
            {
                // Entries still referenced elsewhere are kept. i advances only past kept entries,
                // since erasing shifts the next entry into place.
                if (HandleRefs(m_held[i].image) > 1)
                {
                    ++i;
                    continue;
                }
                // only the stream still refers to it: the application let it go unreleased
                Image::ImageData &d = ImageAccess::Of(*static_cast<Image *>(m_held[i].image.get()));
                uint8_t *mem = nullptr;
                // Only an image still marked in use gives up its buffer, and the same step clears
                // the mark. An already released image just loses its entry.
                if (d.inUse.exchange(false))
                {
                    mem = d.buffer.release();
                    Empty(d);
                }
                Held h = std::move(m_held[i]);
                m_held.erase(m_held.begin() + static_cast<long>(i));
                if (mem)
                    Recycle(h, mem);
                // The image goes to the caller's dead list, to be destroyed once the lock is
                // released.
                dead.push_back(std::move(h.image));
            }
        }

        // Runs with m_mutex held. Turns pool entry index into an Image, using the settings
        // recorded with its frame rather than the current ones.
        ImagePtr Stream::Hand(size_t index)
        {
            Buffer &b = m_buffers[index];
            const FrameSettings &s = b.settings;
            ImagePtr img = ImageAccess::New();
            Image::ImageData &d = ImageAccess::Of(*static_cast<Image *>(img.get()));
            uint8_t *mem = b.mem;
            if (b.user)
            {
                // the user's buffer stays with the stream; the image gets its own copy
                mem = static_cast<uint8_t *>(std::malloc(m_payload));
                // On failure nothing has been registered yet, so the caller can put the index
                // back.
                if (!mem)
                    CORV_THROW(CORVANTIS_ERR_OUT_OF_MEMORY, "Unable to allocate memory for the image.");
                std::memcpy(mem, b.mem, m_payload);
            }
            d.buffer.reset(mem);
            d.bufferSize = m_payload;
            d.width = s.width;
            d.height = s.height;
            d.offsetX = s.offsetX;
            d.offsetY = s.offsetY;
            d.xPadding = 0;
            d.yPadding = 0;
            d.stride = s.stride;
            d.format = s.format;
            d.imageSize = s.stride * s.height;
            // The valid part of an incomplete frame is its upper height / 2 rows, the rows Run
            // left intact; a height of 5 gives 2 rows.
            d.validPayloadSize = b.incomplete ? s.stride * (s.height / 2) : d.imageSize;
            d.status = b.incomplete ? CORVANTIS_IMAGE_STATUS_MISSING_PACKETS : CORVANTIS_IMAGE_STATUS_NO_ERROR;
            d.id = g_imageID.fetch_add(1);
            d.streamIndex = m_index;
            d.frameID = b.frameID;
            d.timestamp = b.timestamp;
            if (s.chunkMode)
            {
                // The CRC is computed over the finished image data before the chunks are built,
                // and the chunks store it.
                d.hasCRC = Enabled(s, ChunkSelector_CRC);
                d.crc = d.hasCRC ? emu::PayloadCRC(d) : 0;
                d.chunkData = MakeChunks(s, d, d.crc);
                d.chunkLayoutId = s.chunkEnabled;
            }
            d.inUse = true;
            // The release hook holds the stream weakly. If the stream is gone, the hook frees the
            // memory itself.
            std::weak_ptr<Stream> ws = weak_from_this();
            uint64_t id = d.id;
            Image::ImageData *pd = &d;
            // On release, the image gives up its buffer and is emptied before the stream takes the
            // memory back.
            d.onRelease = [ws, id, pd]() {
                uint8_t *m = pd->buffer.release();
                Empty(*pd);
                if (auto s = ws.lock())
                    s->Returned(id, m);
                else
                    std::free(m);
            };
            Held h;
            h.id = id;
            h.generation = m_generation;
            h.index = index;
            h.user = b.user;
            h.image = img;
            m_held.push_back(std::move(h));
            // A user buffer is free again at once, because the image has a copy. A pool buffer
            // belongs to the image until it returns, and the null mem keeps FreePool from freeing
            // it.
            if (b.user)
                m_free.push_back(index);
            else
                b.mem = nullptr;
            ++m_counters.delivered;
            return img;
        }

        ImagePtr Stream::Next(uint64_t timeoutMs)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Next works only between Start and Stop.
            if (!m_running)
                CORV_THROW(CORVANTIS_ERR_NOT_AVAILABLE, "The camera is not acquiring images: call BeginAcquisition first");
            // Reclaiming when nothing is queued hands buffers of dropped images back to the
            // producer, which may then fill one while this call waits.
            if (m_queued.empty())
            {
                // buffers of images nobody holds any more go back to the producer
                std::vector<ImagePtr> dead;
                ReclaimDropped(dead);
            }
            // Waking on m_stop lets Stop end the wait early.
            auto ready = [this] { return m_stop || !m_queued.empty(); };
            // beyond about 30 years a time-out is as good as none (and would overflow the clock)
            if (timeoutMs >= 1000ull * 1000 * 1000 * 1000)
                m_consumer.wait(lock, ready);
            else
                m_consumer.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
            // An empty queue after the wait means Stop or the time-out ended it. A queued frame is
            // still delivered even if a stop came at the same time.
            if (m_queued.empty())
            {
                if (m_stop)
                    CORV_THROW(CORVANTIS_ERR_ABORT, "The acquisition was stopped while waiting for an image");
                CORV_THROW(CORVANTIS_ERR_TIMEOUT,
                           ("No image arrived within the time-out of " + std::to_string(timeoutMs) + " ms").c_str());
            }
            size_t index;
            // NewestFirst takes the latest queued frame; every other mode takes the oldest.
            if (m_mode == StreamBufferHandlingMode_NewestFirst)
            {
                index = m_queued.back();
                m_queued.pop_back();
            }
            else
            {
                index = m_queued.front();
                m_queued.pop_front();
            }
            try
            {
                return Hand(index);
            }
            catch (...)
            {
                // If Hand fails, the frame goes back into the queue rather than being lost.
                m_queued.push_front(index);
                throw;
            }
        }

        // Producer loop of one generation. Each pass takes a settings snapshot and waits for
        // whatever gates the next frame: acquisition, start trigger, frame trigger, rate or a free
        // buffer. It then picks a buffer, renders outside the lock and queues the frame.
        void Stream::Run(uint64_t generation)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            auto next = std::chrono::steady_clock::now();
            uint64_t done = 0, epoch = 0;
            bool started = false;
            while (!m_stop)
            {
                // The lock is released while the firmware and core are read, so this stream's
                // mutex is not held across those calls.
                lock.unlock();
                FrameSettings s = m_core.Fw().Snapshot(m_index);
                // the buffers were sized at the start: what sets the payload stays as it was,
                // even if TLParamsLocked was cleared behind the host's back
                s.width = m_shape.width;
                s.height = m_shape.height;
                s.format = m_shape.format;
                s.binH = m_shape.binH;
                s.binV = m_shape.binV;
                s.decH = m_shape.decH;
                s.decV = m_shape.decV;
                s.stride = m_shape.stride;
                s.payload = m_shape.payload;
                bool acquiring = m_core.Acquiring();
                uint64_t nowEpoch = m_core.Epoch();
                lock.lock();
                if (m_stop)
                    break;
                if (nowEpoch != epoch)
                {
                    epoch = nowEpoch; // a new AcquisitionStart: frame counts and start trigger anew
                    done = 0;
                    started = false;
                    next = std::chrono::steady_clock::now();
                }
                if (!acquiring)
                {
                    // While the device is not acquiring, the thread sleeps at most kPoll and
                    // checks again.
                    m_producer.wait_for(lock, kPoll);
                    continue;
                }
                // With an AcquisitionStart trigger, an epoch's frames wait for one TriggerStart,
                // and after it they flow for the rest of the epoch.
                if (s.startTrigger && !started)
                {
                    if (!m_pendingStart)
                    {
                        m_producer.wait_for(lock, kPoll);
                        continue;
                    }
                    m_pendingStart = false;
                    started = true;
                }
                std::vector<ImagePtr> dead;
                if (s.frameTrigger)
                {
                    // Each frame needs one pending trigger. Several pending triggers give several
                    // frames over successive passes.
                    if (m_pendingTriggers <= 0)
                    {
                        m_producer.wait_for(lock, kPoll);
                        continue;
                    }
                    --m_pendingTriggers;
                }
                else if (s.rateEnabled)
                {
                    auto now = std::chrono::steady_clock::now();
                    if (now < next)
                    {
                        m_producer.wait_until(lock, next);
                        continue;
                    }
                    // The period is 1 / rate, or 1 s for a rate of zero or less: 10 fps gives 100
                    // ms. next advances one period per frame, so a short lateness is made up by
                    // the following frames.
                    auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(1.0 / (s.rate > 0 ? s.rate : 1.0)));
                    next += period;
                    // Once more than a second behind, the schedule restarts from now.
                    if (next < now - std::chrono::seconds(1))
                        next = now; // do not catch up after a long pause
                }
                else
                {
                    // free run: as fast as buffers come free, never losing a frame
                    if (m_free.empty())
                        ReclaimDropped(dead);
                    // NewestOnly also waits until the consumer has taken the queued frame, so free
                    // run does not discard frames.
                    if (m_free.empty() || (m_mode == StreamBufferHandlingMode_NewestOnly && !m_queued.empty()))
                    {
                        m_producer.wait_for(lock, kPoll);
                        continue;
                    }
                }
                // Any notify on the producer condition cuts the extra delay short. The frame
                // follows either way unless the stream was stopped.
                if (s.extraDelayUs > 0)
                {
                    m_producer.wait_for(lock, std::chrono::microseconds(s.extraDelayUs));
                    if (m_stop)
                        break;
                }
                // The frame ID and the started count advance before a buffer is found, so a lost
                // frame leaves a gap in the delivered frame IDs.
                const uint64_t frameID = m_nextFrameID++;
                ++m_counters.started;
                ++done;
                // Triggered and rate-limited frames arrive here without a free-buffer check, so
                // dropped images are reclaimed now.
                if (m_free.empty())
                    ReclaimDropped(dead);
                bool have = false;
                size_t index = 0;
                if (!m_free.empty())
                {
                    index = m_free.front();
                    m_free.pop_front();
                    have = true;
                }
                else if (m_mode != StreamBufferHandlingMode_OldestFirst && !m_queued.empty())
                {
                    index = m_queued.front(); // the oldest queued frame makes room
                    m_queued.pop_front();
                    ++m_counters.dropped;
                    have = true;
                }
                else
                {
                    // With no free buffer, and with OldestFirst or an empty queue, the frame is
                    // lost and reported.
                    ++m_counters.lost;
                    Events::FrameLost(m_core, m_index, frameID, m_core.Fw().ClockNs());
                }
                if (have)
                {
                    // This buffer is in neither m_free nor m_queued, so rendering it without the
                    // lock does not race with Next.
                    Buffer &b = m_buffers[index];
                    lock.unlock();
                    // Images reclaimed in this pass are destroyed here, outside the lock.
                    dead.clear();
                    RenderFrame(s, frameID, b.mem);
                    // Every incompleteInterval-th frame is incomplete: with an interval of 3,
                    // frame IDs 2, 5 and 8. Rows from height / 2 down are zeroed, but a one-row
                    // frame is flagged and left intact.
                    bool incomplete = s.incompleteInterval > 0 && (frameID + 1) % static_cast<uint64_t>(s.incompleteInterval) == 0;
                    if (incomplete && s.height > 1)
                        std::memset(b.mem + s.stride * (s.height / 2), 0, s.stride * (s.height - s.height / 2));
                    b.frameID = frameID;
                    // The timestamp is read from the device clock after rendering.
                    b.timestamp = m_core.Fw().ClockNs();
                    b.settings = s;
                    b.incomplete = incomplete;
                    lock.lock();
                    // A stop, or a different current generation, returns the buffer to the free
                    // list and ends the thread without queuing the frame.
                    if (m_stop || generation != m_generation)
                    {
                        m_free.push_back(index);
                        break;
                    }
                    // NewestOnly keeps only the new frame. Every older queued frame goes back to
                    // the free list and counts as dropped.
                    if (m_mode == StreamBufferHandlingMode_NewestOnly)
                        while (!m_queued.empty())
                        {
                            m_free.push_back(m_queued.front());
                            m_queued.pop_front();
                            ++m_counters.dropped;
                        }
                    m_queued.push_back(index);
                    ++m_counters.received;
                    if (incomplete)
                        ++m_counters.incomplete;
                    Events::FrameDone(m_core, m_index, frameID, b.timestamp, incomplete);
                    m_consumer.notify_all();
                    // With an image-event hook set, the frame just queued is taken back off the
                    // queue and given to the hook.
                    if (imageEvent)
                    {
                        // event delivery takes the frame instead of GetNextImage
                        size_t take = m_queued.back();
                        m_queued.pop_back();
                        ImagePtr img;
                        try
                        {
                            img = Hand(take);
                        }
                        catch (...)
                        {
                            // If Hand throws, the buffer goes back to the free list and the frame
                            // is not delivered.
                            m_free.push_back(take);
                        }
                        if (img)
                        {
                            auto hook = imageEvent;
                            // The hook runs without the lock, so it may call back into the stream.
                            lock.unlock();
                            try
                            {
                                hook(img);
                            }
                            catch (...)
                            {
                                // a failing handler must not stop the stream
                            }
                            // The thread's reference is dropped before relocking, so an image the
                            // hook did not keep is destroyed outside the lock.
                            img = ImagePtr();
                            lock.lock();
                        }
                    }
                }
                // done counts started frames, lost ones included. MultiFrame with a frameCount of
                // 3 ends after three frames whether or not all were delivered.
                if ((s.acquisitionMode == AcquisitionMode_SingleFrame && done >= 1) ||
                    (s.acquisitionMode == AcquisitionMode_MultiFrame && done >= static_cast<uint64_t>(s.frameCount)))
                {
                    lock.unlock();
                    // The core is told outside the stream lock.
                    m_core.StreamDone(m_index, epoch);
                    lock.lock();
                    // The thread then idles until a stop, the end of device acquisition, or a new
                    // epoch.
                    done = 0;
                    while (!m_stop && m_core.Acquiring() && m_core.Epoch() == epoch)
                        m_producer.wait_for(lock, kPoll);
                }
            }
        }
    } // namespace Emu
} // namespace Corvantis
