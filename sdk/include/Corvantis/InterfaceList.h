#ifndef CORVANTIS_INTERFACELIST_H
#define CORVANTIS_INTERFACELIST_H

#include "Interface/IInterfaceList.h"

namespace Corvantis
{
    // List of transport-layer interfaces.
    class CORV_API InterfaceList : public IInterfaceList
    {
      public:
        ~InterfaceList() override = default;
    };
} // namespace Corvantis

#endif
