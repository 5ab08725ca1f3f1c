#ifndef CORVANTIS_INTERFACEARRIVALEVENTHANDLER_H
#define CORVANTIS_INTERFACEARRIVALEVENTHANDLER_H

#include "Interface/IInterfaceArrivalEventHandler.h"

namespace Corvantis
{
    // Called when an interface arrives on the system.
    class CORV_API InterfaceArrivalEventHandler : public IInterfaceArrivalEventHandler
    {
      public:
        InterfaceArrivalEventHandler();
        ~InterfaceArrivalEventHandler() override;
    };
} // namespace Corvantis

#endif
