#ifndef CORVANTIS_INTERFACE_IDEVICEEVENTHANDLER_H
#define CORVANTIS_INTERFACE_IDEVICEEVENTHANDLER_H

#include "../EventHandler.h"
#include "../GenICam/GCString.h"

namespace Corvantis
{
    // Called for GenICam device events of a camera (EventSelector / EventNotification).
    class CORV_API IDeviceEventHandler : virtual public EventHandler
    {
      public:
        ~IDeviceEventHandler() override = default;
        virtual void OnDeviceEvent(GenICam::gcstring eventName) = 0;
        // Identifier and name of the event being delivered.
        virtual uint64_t GetDeviceEventId() = 0;
        virtual GenICam::gcstring GetDeviceEventName() = 0;
    };
} // namespace Corvantis

#endif
