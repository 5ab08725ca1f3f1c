/*
 * Routes a camera's images and device events to registered handlers on background threads. Each
 * camera gets a CameraEvents record in a process-wide table, created on first registration and
 * removed by ForgetCamera. Image handlers are served by one pump thread per stream, or by a single
 * pump for all streams when image list handlers are used. Pumps are started by AcquisitionStarted
 * or at registration while streaming, and stopped by AcquisitionStopped. Device events are queued
 * by FrameDone and FrameLost and delivered by one worker thread, which writes the event's data
 * registers before calling handlers. The per-camera mutex guards the pumps, the device queue and
 * the worker flags.
 */
#include "CameraEvents.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../camera/CameraCore.h"
#include "../camera/Stream.h"
#include "../genapi/Engine.h"
#include "../logging/Log.h"
#include "Registry.h"

namespace Corvantis
{
    namespace Emu
    {
        namespace Events
        {
            namespace
            {
                // Key of the image list pump in the pumps map; the all-ones value lies outside any
                // stream index, so it shares the map with the per-stream pumps.
                constexpr uint64_t kListPump = ~0ull; // pump of the image list handlers
                constexpr uint64_t kPollMs = 50;      // pumps look for stop requests this often

                // One device event waiting for the worker thread; errorCode reaches handlers only
                // for EventSelector_Error.
                struct DeviceEvent
                {
                    int entry = 0; // EventSelector entry
                    uint64_t frameID = 0, timestamp = 0;
                    int64_t errorCode = 0;
                };

                // StartPump sets running before the thread starts, and the thread clears it as it
                // exits, so a finished but unjoined thread reads as not running. StopPumps sets
                // stop. Both flags are read and written under CameraEvents::mutex.
                struct Pump
                {
                    std::thread thread;
                    bool running = false;
                    bool stop = false;
                };

                // busy is true while the worker delivers an event it already took off the queue,
                // which lets Drain wait for it. workerStop is set only by ForgetCamera and never
                // reset.
                struct CameraEvents
                {
                    Registry images, lists, devices;
                    std::mutex mutex; // pumps and the device event queue
                    std::map<uint64_t, Pump> pumps;
                    std::deque<DeviceEvent> queue;
                    std::condition_variable queued, drained;
                    std::thread worker;
                    std::thread::id workerId;
                    bool workerRunning = false, workerStop = false, busy = false;
                    std::string serial;
                };

                // The table and its mutex are allocated once and never deleted, so they stay
                // usable while other static objects are destroyed.
                std::mutex &TableMutex()
                {
                    static std::mutex *m = new std::mutex;
                    return *m;
                }
                std::map<const CameraCore *, std::shared_ptr<CameraEvents>> &Table()
                {
                    static auto *t = new std::map<const CameraCore *, std::shared_ptr<CameraEvents>>;
                    return *t;
                }

                // Lookup that never creates a record; callers treat a missing record as nothing to
                // do.
                std::shared_ptr<CameraEvents> Find(const CameraCore &core)
                {
                    std::lock_guard<std::mutex> lock(TableMutex());
                    auto it = Table().find(&core);
                    return it == Table().end() ? nullptr : it->second;
                }

                // Creates the record on first use. Only the Register functions call this, so a
                // camera that never had handlers gets no table entry.
                std::shared_ptr<CameraEvents> Get(CameraCore &core)
                {
                    std::lock_guard<std::mutex> lock(TableMutex());
                    auto &e = Table()[&core];
                    if (!e)
                    {
                        e = std::make_shared<CameraEvents>();
                        e->serial = core.Config().serial;
                    }
                    return e;
                }

                // Any entry other than Error and ExposureEnd maps to the serial port event, the
                // same way EventId does below.
                const char *EventName(int entry)
                {
                    switch (entry)
                    {
                    case EventSelector_Error: return "EventError";
                    case EventSelector_ExposureEnd: return "EventExposureEnd";
                    default: return "EventSerialPortReceive";
                    }
                }

                uint64_t EventId(int entry)
                {
                    switch (entry)
                    {
                    case EventSelector_Error: return kEventIdError;
                    case EventSelector_ExposureEnd: return kEventIdExposureEnd;
                    default: return kEventIdSerialPortReceive;
                    }
                }

                // "ExposureEnd" and "EventExposureEnd" name the same event.
                bool NameMatches(const std::string &wanted, const std::string &name)
                {
                    // An empty wanted name subscribes the handler to every device event.
                    return wanted.empty() || wanted == name || "Event" + wanted == name;
                }

                void JoinOrDetach(std::thread &t)
                {
                    if (!t.joinable())
                        return;
                    // Joining the calling thread itself would fail, so a pump or worker asked to
                    // stop from inside its own handler callback is detached instead.
                    if (t.get_id() == std::this_thread::get_id())
                        t.detach(); // asked from its own callback: it ends after the call
                    else
                        t.join();
                }

                // ---------------------------------------------------------------- image pumps
                void RunPump(std::shared_ptr<CameraEvents> ev, std::shared_ptr<CameraCore> core, uint64_t stream)
                {
                    // Each pump holds a shared_ptr to the core, so the camera object outlives the
                    // thread.
                    const bool list = stream == kListPump;
                    SetThreadName("Image events " + ev->serial + (list ? std::string("/all") : "/" + std::to_string(stream)));
                    LogContext ctx(ev->serial);
                    // Each pass first checks under the lock whether to go on. The pump ends when
                    // StopPumps set stop or when every handler it serves has been unregistered,
                    // and it clears running itself so that StartPump can launch a new thread
                    // later.
                    for (;;)
                    {
                        {
                            std::lock_guard<std::mutex> lock(ev->mutex);
                            Pump &p = ev->pumps[stream];
                            bool wanted = list ? !ev->lists.Empty() : ev->images.HasStream(stream);
                            if (p.stop || !wanted)
                            {
                                p.running = false;
                                return;
                            }
                        }
                        // Next blocks without the mutex held, so StopPumps and registration can
                        // proceed while the pump waits for a frame.
                        try
                        {
                            if (list)
                            {
                                ImageList images;
                                // Collects one image per stream in stream order. Stream 0 waits
                                // kPollMs and each later stream up to 1000 ms, so with three
                                // streams one pass can block for 50 + 1000 + 1000 ms.
                                for (unsigned i = 0; i < core->StreamCount(); ++i)
                                    AppendImage(images, core->StreamAt(i).Next(i == 0 ? kPollMs : 1000));
                                // Every registered list handler receives the same list.
                                for (const SlotPtr &s : ev->lists.Snapshot())
                                    Deliver(s, "Image list event handler", [&](EventHandler &h) {
                                        EventAccess::OnImageListEvent(dynamic_cast<IImageListEventHandler &>(h), images);
                                    });
                            }
                            else
                            {
                                ImagePtr image = core->StreamAt(stream).Next(kPollMs);
                                // Only handlers registered for this stream receive its image.
                                auto slots = ev->images.Snapshot([stream](const Slot &s) { return s.stream == stream; });
                                for (const SlotPtr &s : slots)
                                    Deliver(s, "Image event handler", [&](EventHandler &h) {
                                        EventAccess::OnImageEvent(dynamic_cast<IImageEventHandler &>(h), image);
                                    });
                            }
                        }
                        catch (const Exception &e)
                        {
                            // A timeout means no frame arrived within the wait. Looping back
                            // rechecks stop and wanted, which is how a stop request reaches a pump
                            // that gets no frames.
                            if (e.GetError() == CORVANTIS_ERR_TIMEOUT)
                                continue;
                            // the stream stopped (or failed): the next BeginAcquisition restarts us
                            if (e.GetError() != CORVANTIS_ERR_ABORT && e.GetError() != CORVANTIS_ERR_NOT_AVAILABLE)
                                LogError("Corvantis.Events", std::string("Image events stopped: ") + e.GetErrorMessage());
                            // Any other error ends the thread. Clearing running lets the next
                            // StartPump join this thread and start a new one.
                            std::lock_guard<std::mutex> lock(ev->mutex);
                            ev->pumps[stream].running = false;
                            return;
                        }
                    }
                }

                void StartPump(const std::shared_ptr<CameraEvents> &ev, CameraCore &core, uint64_t stream)
                {
                    std::shared_ptr<CameraCore> keep = core.shared_from_this();
                    std::lock_guard<std::mutex> lock(ev->mutex);
                    Pump &p = ev->pumps[stream];
                    // A running pump is left alone, so repeated calls for the same stream never
                    // create a second thread.
                    if (p.running)
                        return;
                    // a pump that ended on its own is joined before a new one starts
                    JoinOrDetach(p.thread);
                    // stop is reset because StopPumps may have left it set on this map entry.
                    p.stop = false;
                    p.running = true;
                    p.thread = std::thread(RunPump, ev, std::move(keep), stream);
                }

                void StopPumps(const std::shared_ptr<CameraEvents> &ev)
                {
                    // Threads are moved out under the lock and joined only after it is released. A
                    // pump takes the same mutex to read its stop flag, so joining while holding it
                    // would deadlock.
                    std::vector<std::thread> threads;
                    {
                        std::lock_guard<std::mutex> lock(ev->mutex);
                        for (auto &kv : ev->pumps)
                        {
                            kv.second.stop = true;
                            // Moving leaves the entry's thread empty, so a later JoinOrDetach on
                            // it does nothing.
                            threads.push_back(std::move(kv.second.thread));
                        }
                    }
                    // A pump blocked in Next sees stop only after its timeout, so each join can
                    // wait up to one Next timeout plus handler time.
                    for (std::thread &t : threads)
                        JoinOrDetach(t);
                }

                // ---------------------------------------------------------------- device events
                void WriteEventRegisters(CameraCore &core, const DeviceEvent &e)
                {
                    // Register addresses of the event's ID, frame ID and timestamp, plus the names
                    // of the nodes that expose them.
                    struct Regs
                    {
                        uint64_t id, frame, stamp;
                        const char *nodes[3];
                    };
                    Firmware &fw = core.Fw();
                    const char *codeNode = nullptr;
                    Regs r{};
                    if (e.entry == EventSelector_ExposureEnd)
                        r = {DevReg::EventExposureEnd, DevReg::EventExposureEndFrameID, DevReg::EventExposureEndTimestamp,
                             {"EventExposureEnd", "EventExposureEndFrameID", "EventExposureEndTimestamp"}};
                    else if (e.entry == EventSelector_Error)
                    {
                        r = {DevReg::EventError, DevReg::EventErrorFrameID, DevReg::EventErrorTimestamp,
                             {"EventError", "EventErrorFrameID", "EventErrorTimestamp"}};
                        // Only the error event carries a code, which is written to its own
                        // register and node.
                        fw.SetInt(DevReg::EventErrorCode, e.errorCode);
                        codeNode = "EventErrorCode";
                    }
                    else
                        return;
                    fw.SetInt(r.id, static_cast<int64_t>(EventId(e.entry)));
                    fw.SetInt(r.frame, static_cast<int64_t>(e.frameID));
                    fw.SetInt(r.stamp, static_cast<int64_t>(e.timestamp));
                    // Without an initialized camera or a loaded node map, the registers are still
                    // written but no node is invalidated.
                    if (!core.IsInitialized() || !fw.HasMap())
                        return;
                    // node callbacks of the event's data nodes fire before the handlers run
                    std::vector<const char *> names(std::begin(r.nodes), std::end(r.nodes));
                    if (codeNode)
                        names.push_back(codeNode);
                    for (const char *n : names)
                    {
                        try
                        {
                            // Invalidating a node runs its callbacks. A failing callback is
                            // logged, and the remaining nodes are still invalidated.
                            if (GenApi::INode *node = GenApi::engine::FindNode(fw.Map(), n))
                                GenApi::engine::Invalidate(node);
                        }
                        catch (const std::exception &ex)
                        {
                            LogError("Corvantis.Events", std::string("Node callback of ") + n + " failed: " + ex.what());
                        }
                    }
                }

                // The worker keeps only a weak_ptr, so it does not keep the camera alive. An event
                // whose camera is gone is taken off the queue without delivery.
                void RunWorker(std::shared_ptr<CameraEvents> ev, std::weak_ptr<CameraCore> weak)
                {
                    SetThreadName("Device events " + ev->serial);
                    LogContext ctx(ev->serial);
                    std::unique_lock<std::mutex> lock(ev->mutex);
                    for (;;)
                    {
                        // Wakes for a new event or for stop. The loop breaks only on an empty
                        // queue, so with stop set, events still queued are delivered first.
                        ev->queued.wait(lock, [&] { return ev->workerStop || !ev->queue.empty(); });
                        if (ev->queue.empty())
                            break;
                        DeviceEvent e = ev->queue.front();
                        ev->queue.pop_front();
                        // busy covers the gap between popping an event and finishing its delivery,
                        // during which the queue looks empty to Drain.
                        ev->busy = true;
                        // The mutex is released for register writes and handler calls, so Queue
                        // and Drain are not blocked and handlers may call back into this code.
                        lock.unlock();
                        if (auto core = weak.lock())
                        {
                            try
                            {
                                // A failed register write is logged, and the handlers are still
                                // called.
                                WriteEventRegisters(*core, e);
                            }
                            catch (const std::exception &ex)
                            {
                                LogError("Corvantis.Events", std::string("Device event data not written: ") + ex.what());
                            }
                            const std::string name = EventName(e.entry);
                            // The payload holds the frame ID and, for errors, the error code: 16
                            // bytes for EventError and 8 bytes (frame ID only) for the other
                            // events.
                            uint64_t payload[2] = {e.frameID, static_cast<uint64_t>(e.errorCode)};
                            const size_t size = e.entry == EventSelector_Error ? 16 : 8;
                            auto slots = ev->devices.Snapshot([&](const Slot &s) { return NameMatches(s.name, name); });
                            for (const SlotPtr &s : slots)
                                Deliver(s, "Device event handler", [&](EventHandler &h) {
                                    // BeginDeviceEvent and EndDeviceEvent bracket the handler
                                    // call. EndDeviceEvent also runs when the handler throws, and
                                    // the exception is then rethrown to Deliver.
                                    EventAccess::BeginDeviceEvent(h, EventId(e.entry), name, payload, size);
                                    try
                                    {
                                        dynamic_cast<IDeviceEventHandler &>(h).OnDeviceEvent(GenICam::gcstring(name.c_str()));
                                    }
                                    catch (...)
                                    {
                                        EventAccess::EndDeviceEvent();
                                        throw;
                                    }
                                    EventAccess::EndDeviceEvent();
                                });
                        }
                        // busy is cleared and waiters are notified under the mutex, so Drain sees
                        // the queue and busy change together.
                        lock.lock();
                        ev->busy = false;
                        ev->drained.notify_all();
                    }
                    // Reached only after stop. Clearing workerRunning lets any Drain blocked on
                    // this worker return.
                    ev->workerRunning = false;
                    ev->drained.notify_all();
                }

                void Queue(CameraCore &core, const DeviceEvent &e)
                {
                    auto ev = Find(core);
                    // Events are dropped when the camera has no record or no device handlers, or
                    // once ForgetCamera has set workerStop.
                    if (!ev || ev->devices.Empty())
                        return;
                    std::lock_guard<std::mutex> lock(ev->mutex);
                    if (ev->workerStop)
                        return;
                    // The worker starts with the first queued event. workerId lets Drain recognize
                    // calls made from the worker itself.
                    if (!ev->workerRunning)
                    {
                        JoinOrDetach(ev->worker);
                        ev->workerRunning = true;
                        ev->worker = std::thread(RunWorker, ev, std::weak_ptr<CameraCore>(core.shared_from_this()));
                        ev->workerId = ev->worker.get_id();
                    }
                    ev->queue.push_back(e);
                    ev->queued.notify_one();
                }

                // Waits until queued device events are delivered (not from the event thread).
                void Drain(const std::shared_ptr<CameraEvents> &ev)
                {
                    std::unique_lock<std::mutex> lock(ev->mutex);
                    // A call from the worker, such as a handler that stops acquisition, would wait
                    // forever, because the worker must finish the current event first.
                    if (ev->workerId == std::this_thread::get_id())
                        return;
                    // Done when the worker has ended, or when the queue is empty and no event is
                    // mid-delivery.
                    ev->drained.wait(lock, [&] { return !ev->workerRunning || (ev->queue.empty() && !ev->busy); });
                }

                bool Notifying(CameraCore &core, int entry)
                {
                    try
                    {
                        // Reads EventNotification for the given EventSelector entry. Any read
                        // failure counts as notification off, so this check never throws.
                        return core.Fw().GetBankedInt(DevReg::EventSelector, entry, DevReg::EventNotification) ==
                               EventNotification_On;
                    }
                    catch (...)
                    {
                        return false;
                    }
                }
            } // namespace

            void RegisterImage(CameraCore &core, ImageEventHandler &h, uint64_t stream)
            {
                auto ev = Get(core);
                // Image handlers and image list handlers exclude each other, because both kinds of
                // pump call Next on the same streams.
                if (!ev->lists.Empty())
                    CORV_THROW(CORVANTIS_ERR_RESOURCE_IN_USE,
                               "The camera's images go to an image list event handler: unregister it first");
                if (!ev->images.Add(&h, stream))
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The handler is already registered on this camera");
                // While streaming, the stream's pump starts at once; otherwise AcquisitionStarted
                // starts it.
                if (core.IsStreaming())
                    StartPump(ev, core, stream);
            }

            void RegisterImageList(CameraCore &core, ImageListEventHandler &h)
            {
                auto ev = Get(core);
                if (!ev->images.Empty())
                    CORV_THROW(CORVANTIS_ERR_RESOURCE_IN_USE,
                               "The camera's images go to image event handlers: unregister them first");
                if (!ev->lists.Add(&h))
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The handler is already registered on this camera");
                if (core.IsStreaming())
                    StartPump(ev, core, kListPump);
            }

            void RegisterDevice(CameraCore &core, DeviceEventHandler &h, const std::string &eventName)
            {
                auto ev = Get(core);
                // Device handlers are stored with stream 0 and the event name they want. No thread
                // starts until an event is queued.
                if (!ev->devices.Add(&h, 0, eventName))
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The handler is already registered on this camera");
            }

            bool Unregister(CameraCore &core, EventHandler &h)
            {
                auto ev = Find(core);
                if (!ev)
                    return false;
                // Tries each registry in turn and stops at the first one that had the handler.
                // Pumps are not stopped here; a pump ends itself on its next pass once no handler
                // wants it.
                return ev->images.Remove(&h) || ev->lists.Remove(&h) || ev->devices.Remove(&h);
            }

            bool HasHandlers(CameraCore &core)
            {
                auto ev = Find(core);
                return ev && !(ev->images.Empty() && ev->lists.Empty() && ev->devices.Empty());
            }

            bool StreamTaken(CameraCore &core, uint64_t stream)
            {
                auto ev = Find(core);
                // True when the stream's images are consumed by event handlers, either a list
                // handler or an image handler for that stream.
                return ev && (!ev->lists.Empty() || ev->images.HasStream(stream));
            }

            void AcquisitionStarted(CameraCore &core)
            {
                auto ev = Find(core);
                if (!ev)
                    return;
                // Pumps that are already running are kept. Per-stream pumps start only for streams
                // that have image handlers.
                if (!ev->lists.Empty())
                    StartPump(ev, core, kListPump);
                for (unsigned i = 0; i < core.StreamCount(); ++i)
                    if (ev->images.HasStream(i))
                        StartPump(ev, core, i);
            }

            void AcquisitionStopped(CameraCore &core)
            {
                auto ev = Find(core);
                if (!ev)
                    return;
                // Pumps stop first. Drain then waits for device events already queued, so their
                // handlers have run by the time this returns.
                StopPumps(ev);
                Drain(ev);
            }

            void ForgetCamera(CameraCore &core)
            {
                std::shared_ptr<CameraEvents> ev;
                {
                    std::lock_guard<std::mutex> lock(TableMutex());
                    auto it = Table().find(&core);
                    if (it == Table().end())
                        return;
                    ev = it->second;
                    // The record leaves the table first, so Find, and with it Queue, FrameDone and
                    // FrameLost, no longer reaches it during teardown.
                    Table().erase(it);
                }
                StopPumps(ev);
                ev->images.Clear();
                ev->lists.Clear();
                ev->devices.Clear();
                std::thread worker;
                {
                    std::lock_guard<std::mutex> lock(ev->mutex);
                    ev->workerStop = true;
                    // Pending events are discarded, not delivered. With the queue empty and
                    // workerStop set, the worker leaves its loop after any event in progress.
                    ev->queue.clear();
                    worker = std::move(ev->worker);
                }
                // Notified after unlocking; the worker rechecks its predicate under the mutex.
                ev->queued.notify_all();
                JoinOrDetach(worker);
            }

            void FrameDone(CameraCore &core, unsigned stream, uint64_t frameID, uint64_t timestampNs, bool incomplete)
            {
                if (stream != 0)
                    return; // device events come from the camera, not from each stream
                auto ev = Find(core);
                if (!ev || ev->devices.Empty())
                    return;
                // A finished frame on stream 0 can raise ExposureEnd, and an incomplete one also
                // raises Error with CORVANTIS_ERR_NO_DATA. Each event depends on its own
                // EventNotification setting.
                if (Notifying(core, EventSelector_ExposureEnd))
                    Queue(core, DeviceEvent{EventSelector_ExposureEnd, frameID, timestampNs, 0});
                if (incomplete && Notifying(core, EventSelector_Error))
                    Queue(core, DeviceEvent{EventSelector_Error, frameID, timestampNs, CORVANTIS_ERR_NO_DATA});
            }

            void FrameLost(CameraCore &core, unsigned stream, uint64_t frameID, uint64_t timestampNs)
            {
                auto ev = Find(core);
                // A lost frame on any stream raises Error with CORVANTIS_ERR_RESOURCE_EXHAUSTED
                // when error notification is on. The stream number is not used.
                if (!ev || ev->devices.Empty() || !Notifying(core, EventSelector_Error))
                    return;
                (void)stream;
                Queue(core, DeviceEvent{EventSelector_Error, frameID, timestampNs, CORVANTIS_ERR_RESOURCE_EXHAUSTED});
            }
        } // namespace Events
    } // namespace Emu
} // namespace Corvantis
