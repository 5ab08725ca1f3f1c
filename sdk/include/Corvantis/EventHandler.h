#ifndef CORVANTIS_EVENTHANDLER_H
#define CORVANTIS_EVENTHANDLER_H

#include <cstddef>

#include "CorvantisDefs.h"

namespace Corvantis
{
    namespace Emu
    {
        struct EventAccess;
    }

    // Common base of every event handler: the kind of events it takes and the payload of the
    // event being delivered (device events carry their data there).
    //
    // A handler is called on the SDK's threads. Unregistering it (or EndAcquisition, DeInit,
    // ReleaseInstance) waits until deliveries to it that run on other threads are over, so it
    // may be destroyed once that call returns. A handler may call the SDK from inside its
    // callback, including unregistering itself.
    class CORV_API EventHandler
    {
      public:
        virtual ~EventHandler();

        void SetEventType(EventType eventType);
        EventType GetEventType();
        // Size in bytes of the current event's payload (0 when it has none).
        size_t GetEventPayloadDataSize();
        // The current event's payload; owned by the handler, valid until its next event.
        const void *GetEventPayloadData();

      protected:
        EventHandler();

      private:
        EventHandler(const EventHandler &) = delete;
        EventHandler &operator=(const EventHandler &) = delete;
        friend struct Emu::EventAccess;
        struct State;
        State *m_pState;
    };
} // namespace Corvantis

#endif
