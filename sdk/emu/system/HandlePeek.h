// How many handles share a pointee: the system refuses to release while the application
// still holds camera handles, and streams reclaim images nobody can reach any more.
#pragma once

#include <Corvantis/Corvantis.h>

namespace Corvantis
{
    namespace Emu
    {
        template <class T, class B> struct HandlePeek : BasePtr<T, B>
        {
            static long Refs(const BasePtr<T, B> &p)
            {
                PointerData<T> *BasePtr<T, B>::*field = &HandlePeek::m_pT;
                PointerData<T> *d = p.*field;
                return d ? d->refs.load(std::memory_order_acquire) : 0;
            }
        };

        template <class T, class B> long HandleRefs(const BasePtr<T, B> &p) { return HandlePeek<T, B>::Refs(p); }
    } // namespace Emu
} // namespace Corvantis
