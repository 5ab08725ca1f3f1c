#ifndef CORVANTIS_INTERFACE_IINTERFACEREMOVALEVENTHANDLER_H
#define CORVANTIS_INTERFACE_IINTERFACEREMOVALEVENTHANDLER_H

#include "../EventHandler.h"
#include "../InterfacePtr.h"

namespace Corvantis
{
    // Called when an interface is removed from the system.
    class CORV_API IInterfaceRemovalEventHandler : virtual public EventHandler
    {
      public:
        ~IInterfaceRemovalEventHandler() override = default;
        virtual void OnInterfaceRemoval(InterfacePtr pInterface) = 0;
    };
} // namespace Corvantis

#endif
