#ifndef CORVANTIS_INTERFACE_ICAMERALIST_H
#define CORVANTIS_INTERFACE_ICAMERALIST_H

#include "../CorvantisDefs.h"
#include "../CameraPtr.h"

namespace Corvantis
{
    // List of cameras, as returned by the system or an interface.
    class CORV_API ICameraList
    {
      public:
        virtual ~ICameraList() = default;
    };
} // namespace Corvantis

#endif
