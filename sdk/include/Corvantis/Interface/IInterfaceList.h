#ifndef CORVANTIS_INTERFACE_IINTERFACELIST_H
#define CORVANTIS_INTERFACE_IINTERFACELIST_H

#include "../CorvantisDefs.h"
#include "../InterfacePtr.h"

namespace Corvantis
{
    // List of transport-layer interfaces.
    class CORV_API IInterfaceList
    {
      public:
        virtual ~IInterfaceList() = default;
    };
} // namespace Corvantis

#endif
