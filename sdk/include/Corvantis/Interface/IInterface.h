#ifndef CORVANTIS_INTERFACE_IINTERFACE_H
#define CORVANTIS_INTERFACE_IINTERFACE_H

#include "../CorvantisDefs.h"
#include "../InterfacePtr.h"

namespace Corvantis
{
    // A transport-layer interface (a network adapter, a USB host controller) and its cameras.
    class CORV_API IInterface
    {
      public:
        virtual ~IInterface() = default;
    };
} // namespace Corvantis

#endif
