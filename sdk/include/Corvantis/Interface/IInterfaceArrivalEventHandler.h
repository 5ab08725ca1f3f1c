#ifndef CORVANTIS_INTERFACE_IINTERFACEARRIVALEVENTHANDLER_H
#define CORVANTIS_INTERFACE_IINTERFACEARRIVALEVENTHANDLER_H

#include "../EventHandler.h"
#include "../InterfacePtr.h"

namespace Corvantis
{
    // Called when an interface arrives on the system.
    class CORV_API IInterfaceArrivalEventHandler : virtual public EventHandler
    {
      public:
        ~IInterfaceArrivalEventHandler() override = default;
        virtual void OnInterfaceArrival(InterfacePtr pInterface) = 0;
    };
} // namespace Corvantis

#endif
