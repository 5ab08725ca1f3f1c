#ifndef CORVANTIS_INTERFACE_IDEVICEREMOVALEVENTHANDLER_H
#define CORVANTIS_INTERFACE_IDEVICEREMOVALEVENTHANDLER_H

#include "../EventHandler.h"
#include "../CameraPtr.h"

namespace Corvantis
{
    // Called when a camera is removed from an interface.
    class CORV_API IDeviceRemovalEventHandler : virtual public EventHandler
    {
      public:
        ~IDeviceRemovalEventHandler() override = default;
        virtual void OnDeviceRemoval(CameraPtr pCamera) = 0;
    };
} // namespace Corvantis

#endif
