#ifndef CORVANTIS_SYSTEMPTR_H
#define CORVANTIS_SYSTEMPTR_H

#include <cstddef>

#include "BasePtr.h"

namespace Corvantis
{
    class ISystem;

    // Handle to the system.
    class CORV_API SystemPtr : public BasePtr<ISystem, ISystem>
    {
      public:
        SystemPtr() = default;
        // Empty handles from a null value (0, 0L, nullptr); the value is not used.
        SystemPtr(const int) {}
        SystemPtr(const long) {}
        SystemPtr(const std::nullptr_t) {}
        SystemPtr(const SystemPtr &other) = default;
        SystemPtr(const BasePtr<ISystem, ISystem> &other) : BasePtr<ISystem, ISystem>(other) {}
        explicit SystemPtr(ISystem *p, void (*dispose)(ISystem *) = &BasePtr<ISystem, ISystem>::DefaultDispose) : BasePtr<ISystem, ISystem>(p, dispose) {}
        SystemPtr &operator=(const SystemPtr &other) = default;
        ~SystemPtr() override = default;
        using BasePtr<ISystem, ISystem>::operator=;
    };
} // namespace Corvantis

#endif
