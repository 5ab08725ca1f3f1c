#ifndef CORVANTIS_INTERFACE_IINTERFACEEVENTHANDLER_H
#define CORVANTIS_INTERFACE_IINTERFACEEVENTHANDLER_H

#include "IDeviceArrivalEventHandler.h"
#include "IDeviceRemovalEventHandler.h"

namespace Corvantis
{
    // Called for both arrival and removal of cameras on an interface.
    class CORV_API IInterfaceEventHandler : virtual public IDeviceArrivalEventHandler, virtual public IDeviceRemovalEventHandler
    {
      public:
        ~IInterfaceEventHandler() override = default;
        void OnDeviceArrival(CameraPtr pCamera) override = 0;
        void OnDeviceRemoval(CameraPtr pCamera) override = 0;
    };
} // namespace Corvantis

#endif
