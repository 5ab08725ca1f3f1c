#ifndef CORVANTIS_EVENTHANDLER_H
#define CORVANTIS_EVENTHANDLER_H

#include "CorvantisDefs.h"

namespace Corvantis
{
    // Common base of every event handler: the event type and the payload of the last event.
    class CORV_API EventHandler
    {
      public:
        virtual ~EventHandler() = default;
    };
} // namespace Corvantis

#endif
