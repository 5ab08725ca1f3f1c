#ifndef CORVANTIS_INTERFACE_IDEVICEEVENTHANDLER_H
#define CORVANTIS_INTERFACE_IDEVICEEVENTHANDLER_H

#include "../EventHandler.h"
#include "../GenICam/GCString.h"

namespace Corvantis
{
    // Called for GenICam device events of a camera.
    class CORV_API IDeviceEventHandler : virtual public EventHandler
    {
      public:
        ~IDeviceEventHandler() override = default;
    };
} // namespace Corvantis

#endif
