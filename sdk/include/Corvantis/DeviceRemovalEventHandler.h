#ifndef CORVANTIS_DEVICEREMOVALEVENTHANDLER_H
#define CORVANTIS_DEVICEREMOVALEVENTHANDLER_H

#include "Interface/IDeviceRemovalEventHandler.h"

namespace Corvantis
{
    // Called when a camera is removed from an interface.
    class CORV_API DeviceRemovalEventHandler : public IDeviceRemovalEventHandler
    {
      public:
        ~DeviceRemovalEventHandler() override = default;
    };
} // namespace Corvantis

#endif
