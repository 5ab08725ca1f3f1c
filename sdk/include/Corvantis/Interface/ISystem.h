#ifndef CORVANTIS_INTERFACE_ISYSTEM_H
#define CORVANTIS_INTERFACE_ISYSTEM_H

#include "../CorvantisDefs.h"
#include "../SystemPtr.h"

namespace Corvantis
{
    // The process-wide entry point of the SDK.
    class CORV_API ISystem
    {
      public:
        virtual ~ISystem() = default;
    };
} // namespace Corvantis

#endif
