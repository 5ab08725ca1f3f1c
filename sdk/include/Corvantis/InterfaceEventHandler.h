#ifndef CORVANTIS_INTERFACEEVENTHANDLER_H
#define CORVANTIS_INTERFACEEVENTHANDLER_H

#include "Interface/IInterfaceEventHandler.h"

namespace Corvantis
{
    // Called for both arrival and removal of cameras on an interface.
    class CORV_API InterfaceEventHandler : public IInterfaceEventHandler
    {
      public:
        InterfaceEventHandler();
        ~InterfaceEventHandler() override;
    };
} // namespace Corvantis

#endif
