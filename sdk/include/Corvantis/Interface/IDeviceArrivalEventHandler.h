#ifndef CORVANTIS_INTERFACE_IDEVICEARRIVALEVENTHANDLER_H
#define CORVANTIS_INTERFACE_IDEVICEARRIVALEVENTHANDLER_H

#include "../EventHandler.h"
#include "../CameraPtr.h"

namespace Corvantis
{
    // Called when a camera arrives on an interface.
    class CORV_API IDeviceArrivalEventHandler : virtual public EventHandler
    {
      public:
        ~IDeviceArrivalEventHandler() override = default;
        virtual void OnDeviceArrival(CameraPtr pCamera) = 0;
    };
} // namespace Corvantis

#endif
