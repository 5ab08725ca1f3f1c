// Registered handlers of one event source, with the deliveries in progress.
//
// A delivery marks its handler as in flight while the source's list is read, so an
// unregistration that returns has seen every delivery that could still reach the handler
// end (deliveries on the unregistering thread itself excepted: a handler may unregister
// itself from inside its callback). No lock is held while a handler runs.
#pragma once

#include <Corvantis/Corvantis.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Corvantis
{
    namespace Emu
    {
        // Calls the protected and private parts of the handler classes.
        struct EventAccess
        {
            static void OnImageEvent(IImageEventHandler &h, const ImagePtr &image) { h.OnImageEvent(image); }
            static void OnImageListEvent(IImageListEventHandler &h, const ImageList &list) { h.OnImageListEvent(list); }
            // The device event about to be delivered to h on this thread: what GetDeviceEventId,
            // GetDeviceEventName and the payload functions report on this thread until
            // EndDeviceEvent (on other threads: the last event delivered to h).
            static void BeginDeviceEvent(EventHandler &h, uint64_t id, const std::string &name, const void *payload,
                                         size_t size);
            static void EndDeviceEvent();
            static uint64_t DeviceEventId(EventHandler &h);
            static std::string DeviceEventName(EventHandler &h);
        };

        namespace Events
        {
            struct Slot
            {
                EventHandler *handler = nullptr;
                uint64_t stream = 0;   // image handlers: the stream index
                std::string name;      // device event handlers: the event name, empty for all
                bool live = true;      // false once unregistered
                std::vector<std::thread::id> inflight;
            };
            using SlotPtr = std::shared_ptr<Slot>;

            class Registry
            {
              public:
                Registry();
                ~Registry();
                Registry(const Registry &) = delete;
                Registry &operator=(const Registry &) = delete;

                // false when the handler is registered already
                bool Add(EventHandler *h, uint64_t stream = 0, const std::string &name = std::string());
                // false when it was not registered; waits for its deliveries on other threads
                bool Remove(EventHandler *h);
                void Clear();
                bool Has(EventHandler *h) const;
                bool Empty() const;
                bool HasStream(uint64_t stream) const;
                // The live slots, in registration order, matching pred (null: all).
                std::vector<SlotPtr> Snapshot(const std::function<bool(const Slot &)> &pred = nullptr) const;

              private:
                friend void ForgetHandler(EventHandler *h);
                void Take(EventHandler *h, std::vector<SlotPtr> &gone); // lock held
                std::vector<SlotPtr> m_slots;
            };

            // Runs f(handler) unless the slot was unregistered meanwhile; exceptions of the
            // handler are swallowed and, with report, written to the log as errors naming the
            // callback (what). Returns false when the slot was no longer live.
            bool Deliver(const SlotPtr &slot, const char *what, const std::function<void(EventHandler &)> &f,
                         bool report = true);

            // Every registry forgets the handler (it is being destroyed); waits like Remove.
            void ForgetHandler(EventHandler *h);
        } // namespace Events
    } // namespace Emu
} // namespace Corvantis
