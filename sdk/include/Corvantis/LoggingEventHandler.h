#ifndef CORVANTIS_LOGGINGEVENTHANDLER_H
#define CORVANTIS_LOGGINGEVENTHANDLER_H

#include "Interface/ILoggingEventHandler.h"

namespace Corvantis
{
    // Called for SDK log messages at or above the system's priority level.
    class CORV_API LoggingEventHandler : public ILoggingEventHandler
    {
      public:
        LoggingEventHandler();
        ~LoggingEventHandler() override;
    };
} // namespace Corvantis

#endif
