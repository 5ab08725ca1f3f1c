#ifndef CORVANTIS_SYSTEMPTR_H
#define CORVANTIS_SYSTEMPTR_H

#include "BasePtr.h"

namespace Corvantis
{
    class ISystem;

    // Handle to the system.
    class CORV_API SystemPtr : public BasePtr<ISystem, ISystem>
    {
      public:
        SystemPtr() = default;
        SystemPtr(const SystemPtr &other) = default;
        SystemPtr(const BasePtr<ISystem, ISystem> &other) : BasePtr<ISystem, ISystem>(other) {}
        explicit SystemPtr(ISystem *p, void (*dispose)(ISystem *) = &BasePtr<ISystem, ISystem>::DefaultDispose) : BasePtr<ISystem, ISystem>(p, dispose) {}
        SystemPtr &operator=(const SystemPtr &other) = default;
        ~SystemPtr() override = default;
        using BasePtr<ISystem, ISystem>::operator=;
    };
} // namespace Corvantis

#endif
