#ifndef CORVANTIS_SYSTEM_H
#define CORVANTIS_SYSTEM_H

#include "Interface/ISystem.h"

namespace Corvantis
{
    // The process-wide entry point of the SDK.
    class CORV_API System : public ISystem
    {
      public:
        ~System() override = default;
    };
} // namespace Corvantis

#endif
