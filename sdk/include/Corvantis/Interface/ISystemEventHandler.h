#ifndef CORVANTIS_INTERFACE_ISYSTEMEVENTHANDLER_H
#define CORVANTIS_INTERFACE_ISYSTEMEVENTHANDLER_H

#include "IInterfaceArrivalEventHandler.h"
#include "IInterfaceRemovalEventHandler.h"

namespace Corvantis
{
    // Called for both arrival and removal of interfaces on the system.
    class CORV_API ISystemEventHandler : virtual public IInterfaceArrivalEventHandler, virtual public IInterfaceRemovalEventHandler
    {
      public:
        ~ISystemEventHandler() override = default;
        void OnInterfaceArrival(InterfacePtr pInterface) override = 0;
        void OnInterfaceRemoval(InterfacePtr pInterface) override = 0;
    };
} // namespace Corvantis

#endif
