#ifndef CORVANTIS_LOGGINGEVENTDATA_H
#define CORVANTIS_LOGGINGEVENTDATA_H

#include "CorvantisDefs.h"
#include "LoggingEventDataPtr.h"

namespace Corvantis
{
    // One log message of the SDK, as handed to logging event handlers.
    class CORV_API LoggingEventData
    {
      public:
        virtual ~LoggingEventData() = default;
    };
} // namespace Corvantis

#endif
