#ifndef CORVANTIS_INTERFACE_ILOGGINGEVENTHANDLER_H
#define CORVANTIS_INTERFACE_ILOGGINGEVENTHANDLER_H

#include "../EventHandler.h"
#include "../LoggingEventDataPtr.h"

namespace Corvantis
{
    // Called for SDK log messages at or above the system's priority level.
    class CORV_API ILoggingEventHandler : virtual public EventHandler
    {
      public:
        ~ILoggingEventHandler() override = default;
        virtual void OnLogEvent(LoggingEventDataPtr loggingEventDataPtr) = 0;
    };
} // namespace Corvantis

#endif
