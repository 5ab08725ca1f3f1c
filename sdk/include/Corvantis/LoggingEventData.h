#ifndef CORVANTIS_LOGGINGEVENTDATA_H
#define CORVANTIS_LOGGINGEVENTDATA_H

#include "CorvantisDefs.h"
#include "LoggingEventDataPtr.h"

namespace Corvantis
{
    // One log message of the SDK, as handed to logging event handlers. The texts belong to
    // the record and stay valid as long as a handle to it exists; a field the message does
    // not have reads as null.
    class CORV_API LoggingEventData
    {
      public:
        virtual ~LoggingEventData() = default;
        // Part of the SDK that wrote the message ("Corvantis.Camera", "Corvantis.Stream", ...).
        virtual const char *GetCategoryName() = 0;
        virtual const char *GetLogMessage() = 0;
        // Nested diagnostic context: what the writing thread was doing (e.g. the camera's
        // serial number), null when none.
        virtual const char *GetNDC() = 0;
        // One of the CORVANTIS_LOG_LEVEL_ values; smaller is more severe.
        virtual int GetPriority() = 0;
        virtual const char *GetPriorityName() = 0;
        virtual const char *GetThreadName() = 0;
        // Local time, "YYYY-MM-DD hh:mm:ss.uuuuuu".
        virtual const char *GetTimestamp() = 0;

      protected:
        LoggingEventData() = default;

      private:
        LoggingEventData(const LoggingEventData &) = delete;
        LoggingEventData &operator=(const LoggingEventData &) = delete;
    };
} // namespace Corvantis

#endif
