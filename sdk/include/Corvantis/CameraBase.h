#ifndef CORVANTIS_CAMERABASE_H
#define CORVANTIS_CAMERABASE_H

#include "Interface/ICameraBase.h"

namespace Corvantis
{
    // Camera operations common to every camera model.
    class CORV_API CameraBase : public ICameraBase
    {
      public:
        ~CameraBase() override = default;
    };
} // namespace Corvantis

#endif
