/*
 * Delivers camera and interface arrival and removal events, to handlers registered with the whole
 * system or with one interface. The exported plug functions at the end change the plugged state of
 * a camera or an interface, then post deliveries to one detached worker thread. That thread runs
 * them in posting order with no lock held; each takes a Snapshot of a registry and calls Deliver
 * per slot. Interface registries are created on first registration and dropped by ForgetInterface,
 * while ForgetSystem clears the system handlers and the set of removed interfaces.
 */
#include "SystemEvents.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "../logging/Log.h"
#include "../system/SystemCore.h"
#include "Registry.h"

namespace Corvantis
{
    namespace Emu
    {
        namespace Events
        {
            namespace
            {
                // Never destroyed, so it stays usable by code running while the process exits.
                Registry &SystemHandlers()
                {
                    static Registry *r = new Registry;
                    return *r;
                }

                std::mutex &TableMutex()
                {
                    static std::mutex *m = new std::mutex;
                    return *m;
                }
                std::map<const IInterface *, std::shared_ptr<Registry>> &Interfaces()
                {
                    static auto *t = new std::map<const IInterface *, std::shared_ptr<Registry>>;
                    return *t;
                }
                // With create false, an interface without registrations yields null, so
                // unregistering or delivering never creates a registry. The shared_ptr keeps a
                // registry usable by a caller even after ForgetInterface erased it from the table.
                std::shared_ptr<Registry> InterfaceHandlers(const IInterface *iface, bool create)
                {
                    std::lock_guard<std::mutex> lock(TableMutex());
                    auto it = Interfaces().find(iface);
                    if (it != Interfaces().end())
                        return it->second;
                    if (!create)
                        return nullptr;
                    auto r = std::make_shared<Registry>();
                    Interfaces()[iface] = r;
                    return r;
                }

                // The system event thread: runs queued deliveries in order, for ever.
                class Worker
                {
                  public:
                    static Worker &Get()
                    {
                        static Worker *w = new Worker; // lives until the process ends
                        return *w;
                    }
                    // The thread starts on the first Post, under m_mutex, so only one is ever
                    // created. Tasks posted before it runs wait in the queue.
                    void Post(std::function<void()> task)
                    {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        if (!m_started)
                        {
                            m_started = true;
                            std::thread(&Worker::Run, this).detach();
                        }
                        m_queue.push_back(std::move(task));
                        m_cond.notify_one();
                    }

                  private:
                    // The lock is released while a task runs, so Post from other threads or from a
                    // task does not block. A std::exception from a task is logged and the loop
                    // goes on with the next one.
                    void Run()
                    {
                        SetThreadName("System events");
                        std::unique_lock<std::mutex> lock(m_mutex);
                        for (;;)
                        {
                            m_cond.wait(lock, [this] { return !m_queue.empty(); });
                            auto task = std::move(m_queue.front());
                            m_queue.pop_front();
                            lock.unlock();
                            try
                            {
                                task();
                            }
                            catch (const std::exception &e)
                            {
                                LogError("Corvantis.System", std::string("System event failed: ") + e.what());
                            }
                            lock.lock();
                        }
                    }
                    std::mutex m_mutex;
                    std::condition_variable m_cond;
                    std::deque<std::function<void()>> m_queue;
                    bool m_started = false;
                };

                // The dynamic_cast selects the handlers that implement the callback: a slot whose
                // handler lacks it is still passed to Deliver, but nothing is called. Deliver's
                // result is ignored.
                void DeliverDevice(const std::vector<SlotPtr> &slots, const CameraPtr &cam, bool arrival)
                {
                    for (const SlotPtr &s : slots)
                    {
                        if (arrival)
                            Deliver(s, "Device arrival handler", [&](EventHandler &h) {
                                if (auto *a = dynamic_cast<IDeviceArrivalEventHandler *>(&h))
                                    a->OnDeviceArrival(cam);
                            });
                        else
                            Deliver(s, "Device removal handler", [&](EventHandler &h) {
                                if (auto *r = dynamic_cast<IDeviceRemovalEventHandler *>(&h))
                                    r->OnDeviceRemoval(cam);
                            });
                    }
                }

                void PostDevice(const InterfacePtr &iface, const CameraPtr &cam, bool arrival)
                {
                    // iface and cam are captured by value, so they outlive the caller until the
                    // task runs. The interface's own handlers are called before the system's, and
                    // log lines written meanwhile carry the device id.
                    Worker::Get().Post([iface, cam, arrival] {
                        LogContext ctx(cam->GetDeviceID().c_str());
                        if (auto r = InterfaceHandlers(iface.get(), false))
                            DeliverDevice(r->Snapshot(), cam, arrival);
                        DeliverDevice(SystemHandlers().Snapshot(), cam, arrival);
                    });
                }

                // Interface events go only to handlers registered with the system.
                void PostInterface(const InterfacePtr &iface, bool arrival)
                {
                    Worker::Get().Post([iface, arrival] {
                        for (const SlotPtr &s : SystemHandlers().Snapshot())
                        {
                            if (arrival)
                                Deliver(s, "Interface arrival handler", [&](EventHandler &h) {
                                    if (auto *a = dynamic_cast<IInterfaceArrivalEventHandler *>(&h))
                                        a->OnInterfaceArrival(iface);
                                });
                            else
                                Deliver(s, "Interface removal handler", [&](EventHandler &h) {
                                    if (auto *r = dynamic_cast<IInterfaceRemovalEventHandler *>(&h))
                                        r->OnInterfaceRemoval(iface);
                                });
                        }
                    });
                }

                // Finds the system's interfaces; false when the system is not in use.
                bool Live(InterfaceList &list)
                {
                    // A system that is not in use throws, which the plug functions report as 3.
                    try
                    {
                        list = SystemCore::Get().Interfaces(true);
                        return true;
                    }
                    catch (const Exception &)
                    {
                        return false;
                    }
                }

                std::mutex &PlugMutex()
                {
                    static std::mutex *m = new std::mutex;
                    return *m;
                }
                // interfaces unplugged as a whole (their cameras were unplugged with them);
                // own lock: the system's release clears it while holding the system's lock
                std::mutex &GoneMutex()
                {
                    static std::mutex *m = new std::mutex;
                    return *m;
                }
                std::set<std::string> &GoneInterfaces()
                {
                    static auto *s = new std::set<std::string>;
                    return *s;
                }
                // true when the interface changed state
                bool Flip(const std::string &id, bool in)
                {
                    std::lock_guard<std::mutex> lock(GoneMutex());
                    const bool gone = GoneInterfaces().count(id) != 0;
                    if (gone != in)
                        return false;
                    if (in)
                        GoneInterfaces().erase(id);
                    else
                        GoneInterfaces().insert(id);
                    return true;
                }

                // Returns 0 when the state changed, 1 for a null serial or no camera with it, 2
                // when the camera is already in the requested state, 3 when the system is not in
                // use. Only the first camera with the serial is considered.
                int PlugCamera(const char *serial, bool in)
                {
                    if (!serial)
                        return 1;
                    // Serialises plug calls, so a state check and the change it guards never
                    // interleave with another plug call.
                    std::lock_guard<std::mutex> lock(PlugMutex());
                    InterfaceList list;
                    if (!Live(list))
                        return 3;
                    for (unsigned i = 0; i < list.GetSize(); ++i)
                    {
                        InterfacePtr iface = list.GetByIndex(i);
                        auto *impl = dynamic_cast<InterfaceImpl *>(iface.get());
                        if (!impl)
                            continue;
                        for (size_t k = 0; k < impl->Cores().size(); ++k)
                        {
                            // Cores and CameraHandles are read with the same index k: the event
                            // carries the handle matching this core.
                            CameraCore &core = *impl->Cores()[k];
                            if (core.Config().serial != serial)
                                continue;
                            // Plugging a camera that is not unplugged, or unplugging one that is,
                            // returns 2 and posts nothing.
                            if (core.Unplugged() != in)
                                return 2;
                            if (in)
                                core.Plug();
                            else
                                core.Unplug();
                            LogInfo("Corvantis.System",
                                    "Camera " + core.DeviceID() + (in ? " arrived" : " was removed"));
                            // Only posted here; handlers run later on the worker thread, after
                            // PlugMutex was released.
                            PostDevice(iface, impl->CameraHandles()[k], in);
                            return 0;
                        }
                    }
                    return 1;
                }

                int PlugInterface(const char *id, bool in)
                {
                    if (!id)
                        return 1;
                    std::lock_guard<std::mutex> lock(PlugMutex());
                    InterfaceList list;
                    if (!Live(list))
                        return 3;
                    for (unsigned i = 0; i < list.GetSize(); ++i)
                    {
                        InterfacePtr iface = list.GetByIndex(i);
                        auto *impl = dynamic_cast<InterfaceImpl *>(iface.get());
                        // Interfaces are matched by the InterfaceID string of their transport
                        // layer registers.
                        if (!impl || impl->tl->GetString(TLInterfaceReg::InterfaceID) != id)
                            continue;
                        if (!Flip(id, in))
                            return 2;
                        // The interface is marked before its cameras change state.
                        impl->SetRemoved(!in);
                        for (size_t k = 0; k < impl->Cores().size(); ++k)
                        {
                            CameraCore &core = *impl->Cores()[k];
                            // Only cameras not already in the target state are changed. Unplugging
                            // therefore sends no second removal for a camera unplugged on its own
                            // earlier; plugging brings every camera of the interface back.
                            if (core.Unplugged() == in)
                            {
                                if (in)
                                    core.Plug();
                                else
                                    core.Unplug();
                                if (!in)
                                    PostDevice(iface, impl->CameraHandles()[k], false);
                            }
                        }
                        LogInfo("Corvantis.System", std::string("Interface ") + id + (in ? " arrived" : " was removed"));
                        // Order on the worker: when unplugging, the camera removals come before
                        // the interface removal; when plugging, the interface arrival comes before
                        // an arrival for every camera.
                        PostInterface(iface, in);
                        if (in)
                            for (size_t k = 0; k < impl->Cores().size(); ++k)
                                PostDevice(iface, impl->CameraHandles()[k], true);
                        return 0;
                    }
                    return 1;
                }
            } // namespace

            // The results of Add and Remove are discarded, so a duplicate registration or an
            // unknown handler passes silently.
            void RegisterSystem(EventHandler &h) { SystemHandlers().Add(&h); }
            void UnregisterSystem(EventHandler &h) { SystemHandlers().Remove(&h); }

            // Creates the interface's registry on first use.
            void RegisterInterface(const IInterface *iface, EventHandler &h) { InterfaceHandlers(iface, true)->Add(&h); }

            void UnregisterInterface(const IInterface *iface, EventHandler &h)
            {
                if (auto r = InterfaceHandlers(iface, false))
                    r->Remove(&h);
            }

            // The entry is erased under the table lock but cleared after it is released. A handler
            // still running can then take the table lock, for instance to register with an
            // interface, while Clear waits for it.
            void ForgetInterface(const IInterface *iface)
            {
                std::shared_ptr<Registry> r;
                {
                    std::lock_guard<std::mutex> lock(TableMutex());
                    auto it = Interfaces().find(iface);
                    if (it == Interfaces().end())
                        return;
                    r = it->second;
                    Interfaces().erase(it);
                }
                r->Clear();
            }

            // After this, Flip treats every interface as plugged in again.
            void ForgetSystem()
            {
                SystemHandlers().Clear();
                std::lock_guard<std::mutex> lock(GoneMutex());
                GoneInterfaces().clear();
            }
        } // namespace Events
    } // namespace Emu
} // namespace Corvantis

// C entry points that return the codes of PlugCamera and PlugInterface unchanged.
int corv_emu_unplug_camera(const char *serial) { return Corvantis::Emu::Events::PlugCamera(serial, false); }
int corv_emu_plug_camera(const char *serial) { return Corvantis::Emu::Events::PlugCamera(serial, true); }
int corv_emu_unplug_interface(const char *id) { return Corvantis::Emu::Events::PlugInterface(id, false); }
int corv_emu_plug_interface(const char *id) { return Corvantis::Emu::Events::PlugInterface(id, true); }
