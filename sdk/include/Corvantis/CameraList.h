#ifndef CORVANTIS_CAMERALIST_H
#define CORVANTIS_CAMERALIST_H

#include "Interface/ICameraList.h"

namespace Corvantis
{
    // List of cameras, as returned by the system or an interface.
    class CORV_API CameraList : public ICameraList
    {
      public:
        ~CameraList() override = default;
    };
} // namespace Corvantis

#endif
