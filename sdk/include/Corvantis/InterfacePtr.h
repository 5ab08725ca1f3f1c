#ifndef CORVANTIS_INTERFACEPTR_H
#define CORVANTIS_INTERFACEPTR_H

#include <cstddef>

#include "BasePtr.h"

namespace Corvantis
{
    class IInterface;

    // Handle to a transport-layer interface.
    class CORV_API InterfacePtr : public BasePtr<IInterface, IInterface>
    {
      public:
        InterfacePtr() = default;
        // Empty handles from a null value (0, 0L, nullptr); the value is not used.
        InterfacePtr(const int) {}
        InterfacePtr(const long) {}
        InterfacePtr(const std::nullptr_t) {}
        InterfacePtr(const InterfacePtr &other) = default;
        InterfacePtr(const BasePtr<IInterface, IInterface> &other) : BasePtr<IInterface, IInterface>(other) {}
        explicit InterfacePtr(IInterface *p, void (*dispose)(IInterface *) = &BasePtr<IInterface, IInterface>::DefaultDispose) : BasePtr<IInterface, IInterface>(p, dispose) {}
        InterfacePtr &operator=(const InterfacePtr &other) = default;
        ~InterfacePtr() override = default;
        using BasePtr<IInterface, IInterface>::operator=;
    };
} // namespace Corvantis

#endif
