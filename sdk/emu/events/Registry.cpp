/*
 * Keeps, per event source, a list of shared slots, one per registered handler, and runs handler
 * calls while recording which threads are inside each slot. Every registry enters itself in one
 * global set, so a handler being destroyed can be taken out of all of them at once. A source takes
 * a Snapshot, then calls Deliver for each slot; Deliver skips slots no longer live and marks its
 * thread as in flight around the call. Remove, Clear and ForgetHandler mark slots dead, drop them
 * and wait on one shared condition variable until no other thread is inside them. One process-wide
 * mutex guards all of this state.
 */
#include "Registry.h"

#include <algorithm>
#include <condition_variable>
#include <cxxabi.h>
#include <mutex>
#include <set>

#include "../logging/Log.h"

namespace Corvantis
{
    namespace Emu
    {
        namespace Events
        {
            namespace
            {
                // One lock for every registry: registrations are rare, deliveries take it
                // twice per handler call, never while a handler runs.
                std::mutex &Mutex()
                {
                    // Allocated and never destroyed, so registries and handlers destroyed while
                    // the process exits can still lock it.
                    static std::mutex *m = new std::mutex;
                    return *m;
                }
                std::condition_variable &Idle()
                {
                    static std::condition_variable *c = new std::condition_variable;
                    return *c;
                }
                std::set<Registry *> &All()
                {
                    static std::set<Registry *> *s = new std::set<Registry *>;
                    return *s;
                }

                // Only other threads count. A handler that unregisters itself from inside its
                // callback therefore does not wait for its own delivery, which would never end.
                bool BusyElsewhere(const Slot &s)
                {
                    const std::thread::id me = std::this_thread::get_id();
                    return std::any_of(s.inflight.begin(), s.inflight.end(), [&](std::thread::id t) { return t != me; });
                }

                // The condition variable releases the lock while waiting, and Deliver's notify_all
                // wakes it. Example: thread A is inside the handler with inflight {A}; thread B
                // removes it and sleeps here until A's done() empties the list and notifies.
                void WaitIdle(std::unique_lock<std::mutex> &lock, const std::vector<SlotPtr> &gone)
                {
                    Idle().wait(lock, [&] {
                        return std::none_of(gone.begin(), gone.end(), [](const SlotPtr &s) { return BusyElsewhere(*s); });
                    });
                }
            } // namespace

            // Entering the global set lets ForgetHandler reach this registry.
            Registry::Registry()
            {
                std::lock_guard<std::mutex> lock(Mutex());
                All().insert(this);
            }

            // Clear waits for running deliveries before the registry leaves the set and its memory
            // goes.
            Registry::~Registry()
            {
                Clear();
                std::lock_guard<std::mutex> lock(Mutex());
                All().erase(this);
            }

            // Duplicates are found by handler address only: a second registration of the same
            // handler returns false even with another stream or name.
            bool Registry::Add(EventHandler *h, uint64_t stream, const std::string &name)
            {
                std::lock_guard<std::mutex> lock(Mutex());
                for (const SlotPtr &s : m_slots)
                    if (s->handler == h)
                        return false;
                auto s = std::make_shared<Slot>();
                s->handler = h;
                s->stream = stream;
                s->name = name;
                m_slots.push_back(std::move(s));
                return true;
            }

            bool Registry::Remove(EventHandler *h)
            {
                std::unique_lock<std::mutex> lock(Mutex());
                auto it = std::find_if(m_slots.begin(), m_slots.end(), [h](const SlotPtr &s) { return s->handler == h; });
                if (it == m_slots.end())
                    return false;
                // The slot is kept in gone so the wait can still watch its inflight list after it
                // leaves m_slots. Setting live false makes Deliver skip it in snapshots taken
                // earlier.
                std::vector<SlotPtr> gone{*it};
                (*it)->live = false;
                m_slots.erase(it);
                WaitIdle(lock, gone);
                return true;
            }

            void Registry::Clear()
            {
                std::unique_lock<std::mutex> lock(Mutex());
                std::vector<SlotPtr> gone;
                // The swap empties the list at once under the lock; the slots then wait in gone.
                gone.swap(m_slots);
                for (const SlotPtr &s : gone)
                    s->live = false;
                WaitIdle(lock, gone);
            }

            bool Registry::Has(EventHandler *h) const
            {
                std::lock_guard<std::mutex> lock(Mutex());
                return std::any_of(m_slots.begin(), m_slots.end(), [h](const SlotPtr &s) { return s->handler == h; });
            }

            bool Registry::Empty() const
            {
                std::lock_guard<std::mutex> lock(Mutex());
                return m_slots.empty();
            }

            bool Registry::HasStream(uint64_t stream) const
            {
                std::lock_guard<std::mutex> lock(Mutex());
                return std::any_of(m_slots.begin(), m_slots.end(), [stream](const SlotPtr &s) { return s->stream == stream; });
            }

            // Shared pointers let the caller iterate without the lock. A slot removed meanwhile
            // stays allocated and Deliver skips it.
            std::vector<SlotPtr> Registry::Snapshot(const std::function<bool(const Slot &)> &pred) const
            {
                std::lock_guard<std::mutex> lock(Mutex());
                std::vector<SlotPtr> out;
                for (const SlotPtr &s : m_slots)
                    if (!pred || pred(*s))
                        out.push_back(s);
                return out;
            }

            bool Deliver(const SlotPtr &slot, const char *what, const std::function<void(EventHandler &)> &f,
                         bool report)
            {
                EventHandler *h;
                {
                    std::lock_guard<std::mutex> lock(Mutex());
                    if (!slot->live)
                        return false;
                    // The thread id is pushed under the lock, so a Remove that finds no other
                    // thread here can be sure no call has started.
                    slot->inflight.push_back(std::this_thread::get_id());
                    h = slot->handler;
                }
                std::string failure;
                // Removes one entry of this thread. A handler that re-enters a delivery to itself
                // lists the thread once per level.
                auto done = [&] {
                    std::lock_guard<std::mutex> lock(Mutex());
                    auto it = std::find(slot->inflight.begin(), slot->inflight.end(), std::this_thread::get_id());
                    if (it != slot->inflight.end())
                        slot->inflight.erase(it);
                };
                try
                {
                    // The handler pointer read under the lock; the slot's shared_ptr keeps the
                    // slot itself alive for this whole call.
                    f(*h);
                }
                catch (abi::__forced_unwind &)
                {
                    // the thread is being ended (the interpreter stopped it at shutdown)
                    done();
                    Idle().notify_all();
                    throw;
                }
                catch (const std::exception &e)
                {
                    failure = e.what();
                }
                catch (...)
                {
                    failure = "unknown exception";
                }
                // the handler may be gone now (it unregistered itself during the call)
                done();
                Idle().notify_all();
                // Returns true even when the handler threw. A failure whose what() is empty is not
                // logged.
                if (report && !failure.empty())
                    LogError("Corvantis.Events", std::string(what) + " failed: " + failure);
                return true;
            }

            // Collects the slots of every registry under one hold of the lock, then waits for all
            // of them together.
            void ForgetHandler(EventHandler *h)
            {
                std::unique_lock<std::mutex> lock(Mutex());
                std::vector<SlotPtr> gone;
                for (Registry *r : All())
                    r->Take(h, gone);
                WaitIdle(lock, gone);
            }

            // Removes every matching slot, marking each dead and moving it into gone for the
            // caller's wait.
            void Registry::Take(EventHandler *h, std::vector<SlotPtr> &gone)
            {
                for (auto it = m_slots.begin(); it != m_slots.end();)
                {
                    if ((*it)->handler == h)
                    {
                        (*it)->live = false;
                        gone.push_back(*it);
                        it = m_slots.erase(it);
                    }
                    else
                        ++it;
                }
            }
        } // namespace Events
    } // namespace Emu
} // namespace Corvantis
