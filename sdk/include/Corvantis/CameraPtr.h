#ifndef CORVANTIS_CAMERAPTR_H
#define CORVANTIS_CAMERAPTR_H

#include <cstddef>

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
        // Empty handles from a null value (0, 0L, nullptr); the value is not used.
        CameraPtr(const int) {}
        CameraPtr(const long) {}
        CameraPtr(const std::nullptr_t) {}
        CameraPtr(const CameraPtr &other) = default;
        CameraPtr(const BasePtr<Camera, ICameraBase> &other) : BasePtr<Camera, ICameraBase>(other) {}
        explicit CameraPtr(Camera *p, void (*dispose)(Camera *) = &BasePtr<Camera, ICameraBase>::DefaultDispose) : BasePtr<Camera, ICameraBase>(p, dispose) {}
        CameraPtr &operator=(const CameraPtr &other) = default;
        ~CameraPtr() override = default;
        using BasePtr<Camera, ICameraBase>::operator=;
    };
} // namespace Corvantis

#endif
