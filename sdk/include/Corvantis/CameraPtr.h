#ifndef CORVANTIS_CAMERAPTR_H
#define CORVANTIS_CAMERAPTR_H

#include "BasePtr.h"

namespace Corvantis
{
    class Camera;
    class ICameraBase;

    // Handle to a camera.
    class CORV_API CameraPtr : public BasePtr<Camera, ICameraBase>
    {
      public:
        CameraPtr() = default;
        CameraPtr(const CameraPtr &other) = default;
        CameraPtr(const BasePtr<Camera, ICameraBase> &other) : BasePtr<Camera, ICameraBase>(other) {}
        explicit CameraPtr(Camera *p, void (*dispose)(Camera *) = &BasePtr<Camera, ICameraBase>::DefaultDispose) : BasePtr<Camera, ICameraBase>(p, dispose) {}
        CameraPtr &operator=(const CameraPtr &other) = default;
        ~CameraPtr() override = default;
        using BasePtr<Camera, ICameraBase>::operator=;
    };
} // namespace Corvantis

#endif
