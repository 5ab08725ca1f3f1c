#ifndef CORVANTIS_BASEPTR_H
#define CORVANTIS_BASEPTR_H

#include <atomic>
#include <cstddef>

#include "CorvantisPlatform.h"
#include "Exception.h"

namespace Corvantis
{
    // Shared record behind every copy of one handle: the pointee, the number of handles
    // and how to dispose of the pointee when the last handle goes.
    template <class T> struct PointerData
    {
        T *pointee;
        std::atomic<long> refs;
        void (*dispose)(T *);
    };

    // Reference-counted handle through which the SDK hands out its objects. Copies share
    // the pointee; the last copy disposes of it. An empty handle has no pointee and
    // operator-> throws on it.
    template <class T, class B = T> class CORV_API BasePtr
    {
      public:
        BasePtr() noexcept = default;
        BasePtr(const BasePtr &other) noexcept : m_pT(other.m_pT) { AddRef(); }
        // Takes ownership of p; dispose (default: delete) runs when the last handle goes.
        explicit BasePtr(T *p, void (*dispose)(T *) = &DefaultDispose)
        {
            if (p)
                m_pT = new PointerData<T>{p, {1}, dispose};
        }
        virtual ~BasePtr() { Drop(); }

        virtual BasePtr &operator=(const BasePtr &other)
        {
            if (m_pT != other.m_pT)
            {
                PointerData<T> *old = m_pT;
                m_pT = other.m_pT;
                AddRef();
                Drop(old);
            }
            return *this;
        }
        // Assigning a null value (0, 0L, nullptr) empties the handle.
        virtual BasePtr &operator=(const int nMustBeNull)
        {
            if (nMustBeNull != 0)
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "Only a null value can be assigned to a handle");
            Reset();
            return *this;
        }
        virtual BasePtr &operator=(const long nMustBeNull)
        {
            if (nMustBeNull != 0)
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "Only a null value can be assigned to a handle");
            Reset();
            return *this;
        }
        virtual BasePtr &operator=(std::nullptr_t)
        {
            Reset();
            return *this;
        }

        virtual operator B *() const { return get(); }
        virtual T *operator->() const
        {
            if (!m_pT)
                CORV_THROW(CORVANTIS_ERR_INVALID_HANDLE, "Unable to dereference null pointer");
            return m_pT->pointee;
        }
        virtual bool IsValid() const noexcept { return m_pT != nullptr; }
        virtual operator bool() const noexcept { return IsValid(); }

        virtual bool operator==(const BasePtr &rT) const { return get() == rT.get(); }
        virtual bool operator==(std::nullptr_t) const { return m_pT == nullptr; }
        virtual bool operator==(int nMustBeNull) const { return nMustBeNull == 0 && m_pT == nullptr; }
        virtual bool operator==(long nMustBeNull) const { return nMustBeNull == 0 && m_pT == nullptr; }
        virtual bool operator!=(const BasePtr &rT) const { return !operator==(rT); }
        virtual bool operator!=(std::nullptr_t) const { return m_pT != nullptr; }
        virtual bool operator!=(int nMustBeNull) const { return !operator==(nMustBeNull); }
        virtual bool operator!=(long nMustBeNull) const { return !operator==(nMustBeNull); }

        virtual T *get() const { return m_pT ? m_pT->pointee : nullptr; }

      protected:
        static void DefaultDispose(T *p) { delete p; }
        void Reset()
        {
            PointerData<T> *old = m_pT;
            m_pT = nullptr;
            Drop(old);
        }
        void AddRef() noexcept
        {
            if (m_pT)
                m_pT->refs.fetch_add(1, std::memory_order_relaxed);
        }
        void Drop() { Drop(m_pT); }
        static void Drop(PointerData<T> *data)
        {
            if (data && data->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            {
                if (data->dispose)
                    data->dispose(data->pointee);
                delete data;
            }
        }

        PointerData<T> *m_pT = nullptr;
    };
} // namespace Corvantis

#endif
