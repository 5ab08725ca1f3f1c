#ifndef CORVANTIS_SYSTEMEVENTHANDLER_H
#define CORVANTIS_SYSTEMEVENTHANDLER_H

#include "Interface/ISystemEventHandler.h"

namespace Corvantis
{
    // Called for both arrival and removal of interfaces on the system.
    class CORV_API SystemEventHandler : public ISystemEventHandler
    {
      public:
        SystemEventHandler();
        ~SystemEventHandler() override;
    };
} // namespace Corvantis

#endif
