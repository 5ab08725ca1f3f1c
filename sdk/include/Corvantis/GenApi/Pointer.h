#ifndef CORVANTIS_GENAPI_POINTER_H
#define CORVANTIS_GENAPI_POINTER_H

#include "../Exception.h"
#include "IFloat.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Borrowed, type-checked view of a node through one of its interfaces. Never owns
        // the node; a pointer to a node of another interface is empty.
        template <class T, class B = IBase> class CPointer
        {
          public:
            CPointer() = default;
            CPointer(B *pB) : m_pT(pB ? dynamic_cast<T *>(pB) : nullptr) {}
            virtual ~CPointer() = default;

            CPointer &operator=(B *pB)
            {
                m_pT = pB ? dynamic_cast<T *>(pB) : nullptr;
                return *this;
            }

            bool IsValid() const noexcept { return m_pT != nullptr; }
            operator bool() const noexcept { return IsValid(); }
            operator T *() const { return m_pT; }
            T *operator->() const
            {
                if (!m_pT)
                    CORV_THROW(CORVANTIS_ERR_GENICAM_ACCESS, "NULL pointer dereferenced");
                return m_pT;
            }
            T &operator*() const { return *operator->(); }
            bool operator==(const CPointer &other) const { return m_pT == other.m_pT; }
            bool operator!=(const CPointer &other) const { return m_pT != other.m_pT; }

          protected:
            T *m_pT = nullptr;
        };

        class CORV_API CFloatPtr : public CPointer<IFloat, IBase>
        {
          public:
            CFloatPtr() = default;
            CFloatPtr(IBase *pB) : CPointer<IFloat, IBase>(pB) {}
            ~CFloatPtr() override = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
