#ifndef CORVANTIS_DEVICEARRIVALEVENTHANDLER_H
#define CORVANTIS_DEVICEARRIVALEVENTHANDLER_H

#include "Interface/IDeviceArrivalEventHandler.h"

namespace Corvantis
{
    // Called when a camera arrives on an interface (register on the interface or the system).
    class CORV_API DeviceArrivalEventHandler : public IDeviceArrivalEventHandler
    {
      public:
        DeviceArrivalEventHandler();
        ~DeviceArrivalEventHandler() override;
    };
} // namespace Corvantis

#endif
