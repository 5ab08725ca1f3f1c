#ifndef CORVANTIS_DEVICEREMOVALEVENTHANDLER_H
#define CORVANTIS_DEVICEREMOVALEVENTHANDLER_H

#include "Interface/IDeviceRemovalEventHandler.h"

namespace Corvantis
{
    // Called when a camera is removed from an interface (register on the interface or the system).
    class CORV_API DeviceRemovalEventHandler : public IDeviceRemovalEventHandler
    {
      public:
        DeviceRemovalEventHandler();
        ~DeviceRemovalEventHandler() override;
    };
} // namespace Corvantis

#endif
