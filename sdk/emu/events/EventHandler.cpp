// The handler base classes: event type, payload and the device event being delivered.
#include <Corvantis/Corvantis.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "Registry.h"

namespace Corvantis
{
    // Per-handler state kept behind a pointer. The mutex guards every field here, the event type
    // included, so that threads other than the delivering one can read them.
    struct EventHandler::State
    {
        EventType type = CORVANTIS_EVENT_UNKNOWN;
        std::mutex mutex; // payload and event fields
        // The payload, id and name of the last device event delivered to this handler. Only
        // readers on a thread that is not delivering to it at that moment see these.
        std::vector<uint8_t> payload;
        uint64_t eventId = 0;
        std::string eventName;
    };

    namespace
    {
        // The device event being delivered on this thread (a handler registered with several
        // cameras may run on several threads at once; each reads its own event).
        struct Current
        {
            // Compared by address only; null between deliveries. EndDeviceEvent resets it, so the
            // copies below are never read after the callback returned.
            const EventHandler *handler = nullptr;
            uint64_t id = 0;
            std::string name;
            std::vector<uint8_t> payload;
        };
        // thread_local so that two threads delivering to the same handler at once never overwrite
        // each other's event.
        thread_local Current t_current;
    } // namespace

    // The constructor allocates the state and the destructor deletes it.
    EventHandler::EventHandler() : m_pState(new State) {}

    // ForgetHandler first waits for deliveries to this handler on other threads, so the state is
    // not deleted under them. A delivery on this same thread is not waited for.
    EventHandler::~EventHandler()
    {
        // a handler destroyed while registered somewhere is never called again
        Emu::Events::ForgetHandler(this);
        delete m_pState;
    }

    void EventHandler::SetEventType(EventType eventType)
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        m_pState->type = eventType;
    }

    EventType EventHandler::GetEventType()
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        return m_pState->type;
    }

    // On the delivering thread the thread-local copy answers without locking; elsewhere the last
    // delivered payload is read under the lock.
    size_t EventHandler::GetEventPayloadDataSize()
    {
        if (t_current.handler == this)
            return t_current.payload.size();
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        return m_pState->payload.size();
    }

    // An empty payload yields nullptr, never a pointer to zero bytes, on both paths.
    const void *EventHandler::GetEventPayloadData()
    {
        if (t_current.handler == this)
            return t_current.payload.empty() ? nullptr : t_current.payload.data();
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        return m_pState->payload.empty() ? nullptr : m_pState->payload.data();
    }

    // A null payload gives an empty copy whatever size says. The thread-local copy is filled
    // first, then the shared fields under the handler's lock, so other threads see the same event
    // as the callback.
    void Emu::EventAccess::BeginDeviceEvent(EventHandler &h, uint64_t id, const std::string &name,
                                            const void *payload, size_t size)
    {
        const uint8_t *p = static_cast<const uint8_t *>(payload);
        t_current.handler = &h;
        t_current.id = id;
        t_current.name = name;
        t_current.payload.assign(p, p + (p ? size : 0));
        EventHandler::State &s = *h.m_pState;
        std::lock_guard<std::mutex> lock(s.mutex);
        s.eventId = id;
        s.eventName = name;
        s.payload = t_current.payload;
    }

    // Touches nothing of the handler: it may be gone once its callback returned.
    void Emu::EventAccess::EndDeviceEvent() { t_current.handler = nullptr; }

    // Same rule as the payload getters: on the delivering thread, the id being delivered;
    // elsewhere, the last one stored.
    uint64_t Emu::EventAccess::DeviceEventId(EventHandler &h)
    {
        if (t_current.handler == &h)
            return t_current.id;
        std::lock_guard<std::mutex> lock(h.m_pState->mutex);
        return h.m_pState->eventId;
    }

    std::string Emu::EventAccess::DeviceEventName(EventHandler &h)
    {
        if (t_current.handler == &h)
            return t_current.name;
        std::lock_guard<std::mutex> lock(h.m_pState->mutex);
        return h.m_pState->eventName;
    }

// Each handler class gets a default constructor that only sets its event type, and a defaulted
// destructor.
#define CORV_HANDLER(Class, Type)                                                                                        \
    Class::Class() { SetEventType(Type); }                                                                              \
    Class::~Class() = default;

    CORV_HANDLER(DeviceArrivalEventHandler, CORVANTIS_EVENT_ARRIVAL_REMOVAL)
    CORV_HANDLER(DeviceRemovalEventHandler, CORVANTIS_EVENT_ARRIVAL_REMOVAL)
    CORV_HANDLER(InterfaceEventHandler, CORVANTIS_EVENT_ARRIVAL_REMOVAL)
    CORV_HANDLER(InterfaceArrivalEventHandler, CORVANTIS_EVENT_INTERFACE_ARRIVAL_REMOVAL)
    CORV_HANDLER(InterfaceRemovalEventHandler, CORVANTIS_EVENT_INTERFACE_ARRIVAL_REMOVAL)
    CORV_HANDLER(SystemEventHandler, CORVANTIS_EVENT_INTERFACE_ARRIVAL_REMOVAL)
    CORV_HANDLER(DeviceEventHandler, CORVANTIS_EVENT_DEVICE)
    CORV_HANDLER(ImageEventHandler, CORVANTIS_EVENT_NEW_BUFFER)
    CORV_HANDLER(ImageListEventHandler, CORVANTIS_EVENT_NEW_BUFFER_LIST)
    CORV_HANDLER(LoggingEventHandler, CORVANTIS_EVENT_LOGGING_EVENT)
#undef CORV_HANDLER

    uint64_t DeviceEventHandler::GetDeviceEventId() { return Emu::EventAccess::DeviceEventId(*this); }

    // Built through c_str, so a name holding a zero byte is cut at that byte.
    GenICam::gcstring DeviceEventHandler::GetDeviceEventName()
    {
        return GenICam::gcstring(Emu::EventAccess::DeviceEventName(*this).c_str());
    }
} // namespace Corvantis
