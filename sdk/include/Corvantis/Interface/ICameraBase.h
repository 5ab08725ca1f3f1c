#ifndef CORVANTIS_INTERFACE_ICAMERABASE_H
#define CORVANTIS_INTERFACE_ICAMERABASE_H

#include "../CorvantisDefs.h"
#include "../CameraPtr.h"

namespace Corvantis
{
    // A camera: initialisation, acquisition, node maps.
    class CORV_API ICameraBase
    {
      public:
        virtual ~ICameraBase() = default;
    };
} // namespace Corvantis

#endif
