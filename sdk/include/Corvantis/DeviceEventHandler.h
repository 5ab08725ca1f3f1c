#ifndef CORVANTIS_DEVICEEVENTHANDLER_H
#define CORVANTIS_DEVICEEVENTHANDLER_H

#include "Interface/IDeviceEventHandler.h"

namespace Corvantis
{
    // Called for the device events of a camera: register it for all events or for one event name.
    class CORV_API DeviceEventHandler : public IDeviceEventHandler
    {
      public:
        DeviceEventHandler();
        ~DeviceEventHandler() override;
        // The identifier and name of the device event being delivered (valid inside OnDeviceEvent).
        uint64_t GetDeviceEventId() override;
        GenICam::gcstring GetDeviceEventName() override;
    };
} // namespace Corvantis

#endif
