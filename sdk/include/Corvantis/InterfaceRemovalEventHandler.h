#ifndef CORVANTIS_INTERFACEREMOVALEVENTHANDLER_H
#define CORVANTIS_INTERFACEREMOVALEVENTHANDLER_H

#include "Interface/IInterfaceRemovalEventHandler.h"

namespace Corvantis
{
    // Called when an interface is removed from the system.
    class CORV_API InterfaceRemovalEventHandler : public IInterfaceRemovalEventHandler
    {
      public:
        InterfaceRemovalEventHandler();
        ~InterfaceRemovalEventHandler() override;
    };
} // namespace Corvantis

#endif
