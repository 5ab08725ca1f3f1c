#ifndef CORVANTIS_DEVICEEVENTHANDLER_H
#define CORVANTIS_DEVICEEVENTHANDLER_H

#include "Interface/IDeviceEventHandler.h"

namespace Corvantis
{
    // Called for GenICam device events of a camera.
    class CORV_API DeviceEventHandler : public IDeviceEventHandler
    {
      public:
        ~DeviceEventHandler() override = default;
    };
} // namespace Corvantis

#endif
