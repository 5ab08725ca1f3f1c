#ifndef CORVANTIS_CAMERA_H
#define CORVANTIS_CAMERA_H

#include "CameraBase.h"

namespace Corvantis
{
    // A camera with its features as named members.
    class CORV_API Camera : public CameraBase
    {
      public:
        ~Camera() override = default;
    };
} // namespace Corvantis

#endif
