/*
 * Declares the handle type through which log messages reach logging event handlers, a BasePtr over
 * LoggingEventData. Its constructors from 0, 0L and nullptr give empty handles. The explicit
 * pointer constructor wraps a record together with a dispose function, which is BasePtr's
 * DefaultDispose unless another is given.
 */
#ifndef CORVANTIS_LOGGINGEVENTDATAPTR_H
#define CORVANTIS_LOGGINGEVENTDATAPTR_H

#include <cstddef>

#include "BasePtr.h"

namespace Corvantis
{
    class LoggingEventData;

    // Handle to a log message.
    class CORV_API LoggingEventDataPtr : public BasePtr<LoggingEventData, LoggingEventData>
    {
      public:
        LoggingEventDataPtr() = default;
        // Empty handles from a null value (0, 0L, nullptr); the value is not used.
        LoggingEventDataPtr(const int) {}
        LoggingEventDataPtr(const long) {}
        LoggingEventDataPtr(const std::nullptr_t) {}
        LoggingEventDataPtr(const LoggingEventDataPtr &other) = default;
        LoggingEventDataPtr(const BasePtr<LoggingEventData, LoggingEventData> &other) : BasePtr<LoggingEventData, LoggingEventData>(other) {}
        explicit LoggingEventDataPtr(LoggingEventData *p, void (*dispose)(LoggingEventData *) = &BasePtr<LoggingEventData, LoggingEventData>::DefaultDispose) : BasePtr<LoggingEventData, LoggingEventData>(p, dispose) {}
        // The using declaration below keeps BasePtr's own assignment operators visible beside this
        // copy assignment.
        LoggingEventDataPtr &operator=(const LoggingEventDataPtr &other) = default;
        ~LoggingEventDataPtr() override = default;
        using BasePtr<LoggingEventData, LoggingEventData>::operator=;
    };
} // namespace Corvantis

#endif
