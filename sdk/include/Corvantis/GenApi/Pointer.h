/*
 * Defines CPointer, which converts a base pointer to a node interface with dynamic_cast on
 * construction and assignment and throws through PointerError when an empty one is dereferenced or
 * compared with a nonzero integer. The typedefs name one pointer per interface, and three take a
 * node-map base instead of IBase. CFloatPtr adds lookup of the float node's cast alias, and the
 * free access-mode helpers treat an empty pointer as failing every test.
 */
#ifndef CORVANTIS_GENAPI_POINTER_H
#define CORVANTIS_GENAPI_POINTER_H

#include <cstddef>

#include "../Exception.h"
#include "IBoolean.h"
#include "ICategory.h"
#include "ICommand.h"
#include "IDeviceInfo.h"
#include "IEnumEntry.h"
#include "IEnumeration.h"
#include "IFloat.h"
#include "IInteger.h"
#include "INodeMap.h"
#include "IPort.h"
#include "IRegister.h"
#include "IString.h"

// Where the pointer operators report their failures.
#define CORV_GENAPI_POINTER_FILE "../../include/CorvGenApi/Pointer"

namespace Corvantis
{
    namespace GenApi
    {
        namespace detail
        {
            // Always throws, so the caller never continues past a failed check.
            [[noreturn]] inline void PointerError(int line, const char *func, const char *message)
            {
                // The reported file is the fixed CORV_GENAPI_POINTER_FILE string, and the line and
                // function are whatever the caller passes, so each operator identifies itself in
                // the exception.
                throw ::Corvantis::Exception(line, CORV_GENAPI_POINTER_FILE, func, message,
                                             CORVANTIS_ERR_GENICAM_LOGICAL);
            }
        } // namespace detail

        // Borrowed, type-checked view of a node through one of its interfaces. Never owns,
        // counts or releases the node; a node that lacks the interface T gives an empty
        // (invalid) pointer, and using an empty pointer throws CORVANTIS_ERR_GENICAM_LOGICAL.
        template <class T, class B = IBase> class CPointer
        {
          public:
            CPointer() : m_pT(nullptr) {}
            // dynamic_cast checks the object's real type and so also cross-casts between sibling
            // interfaces; for example, a CRegisterPtr built from a FloatRegNode's IBase is valid.
            // A null pB skips the cast.
            CPointer(B *pB) : m_pT(pB ? dynamic_cast<T *>(pB) : nullptr) {}
            virtual ~CPointer() {}

            // Runs the same check again, so assigning a node that lacks T empties a pointer that
            // was valid, instead of keeping the old target.
            CPointer &operator=(B *pB)
            {
                m_pT = pB ? dynamic_cast<T *>(pB) : nullptr;
                return *this;
            }

            bool IsValid() const { return m_pT != nullptr; }
            operator bool() const { return m_pT != nullptr; }
            T *Get() const { return m_pT; }

            T &operator*() const
            {
                if (!m_pT)
                    detail::PointerError(126, "operator*", "LogicalErrorException NULL pointer dereferenced");
                return *m_pT;
            }
            // Gives the same raw pointer as Get, but throws when empty where Get returns null.
            T *operator()() const
            {
                if (!m_pT)
                    detail::PointerError(143, "operator()", "LogicalErrorException NULL pointer dereferenced");
                return m_pT;
            }
            T *operator->() const
            {
                if (!m_pT)
                    detail::PointerError(160, "operator->", "LogicalErrorException NULL pointer dereferenced");
                return m_pT;
            }

            bool operator==(T *pT) const { return m_pT == pT; }
            bool operator==(const CPointer &rT) const { return m_pT == rT.m_pT; }
            // Meant for comparing with a literal 0 or NULL: zero tests for empty, and any other
            // integer throws instead of being compared as an address.
            bool operator==(int nMustBeNull) const
            {
                if (nMustBeNull != 0)
                    detail::PointerError(209, "operator==", "LogicalErrorException argument must be NULL");
                return m_pT == nullptr;
            }
            bool operator!=(const CPointer &rT) const { return m_pT != rT.m_pT; }
            bool operator!=(T *pT) const { return m_pT != pT; }
            // Together with the long and int overloads, p != nullptr, p != 0 and p != 0L each find
            // an exact match.
            bool operator!=(std::nullptr_t) const { return m_pT != nullptr; }
            bool operator!=(long nMustBeNull) const
            {
                if (nMustBeNull != 0)
                    detail::PointerError(242, "operator!=", "LogicalErrorException argument must be NULL");
                return m_pT != nullptr;
            }
            bool operator!=(int nMustBeNull) const
            {
                if (nMustBeNull != 0)
                    detail::PointerError(259, "operator!=", "LogicalErrorException argument must be NULL");
                return m_pT != nullptr;
            }

          public:
            // Public, so code that stores into it directly bypasses the type check the constructor
            // and operator= make.
            T *m_pT;
        };

        typedef CPointer<IBase> CBasePtr;
        typedef CPointer<INode> CNodePtr;
        typedef CPointer<IValue> CValuePtr;
        typedef CPointer<ICategory> CCategoryPtr;
        typedef CPointer<IBoolean> CBooleanPtr;
        typedef CPointer<IInteger> CIntegerPtr;
        typedef CPointer<IString> CStringPtr;
        typedef CPointer<IRegister> CRegisterPtr;
        typedef CPointer<IEnumeration> CEnumerationPtr;
        typedef CPointer<IEnumEntry> CEnumEntryPtr;
        typedef CPointer<ISelector> CSelectorPtr;
        typedef CPointer<ICommand> CCommandPtr;
        typedef CPointer<IPort> CPortPtr;
        typedef CPointer<IChunkPort> CChunkPortPtr;
        typedef CPointer<IPortConstruct> CPortConstructPtr;
        typedef CPointer<IPortRecorder> CPortRecorderPtr;
        typedef CPointer<IPortReplay> CPortReplayPtr;
        typedef CPointer<IPortWriteList> CPortWriteListPtr;
        // With B set to INodeMap, these three take a node-map pointer instead of IBase.
        typedef CPointer<INodeMap, INodeMap> CNodeMapPtr;
        typedef CPointer<INodeMapDyn, INodeMap> CNodeMapDynPtr;
        // Cross-casts the map pointer, so the INodeMap of a NodeMap object, which also derives
        // IDeviceInfo, gives a valid pointer.
        typedef CPointer<IDeviceInfo, INodeMap> CDeviceInfoPtr;

        // A float pointer that also reaches the integer or enumeration node the float node is
        // an alias of (its cast alias).
        class CORV_API CFloatPtr : public CPointer<IFloat, IBase>
        {
          public:
            CFloatPtr() : CPointer<IFloat, IBase>() {}
            CFloatPtr(IBase *pB) : CPointer<IFloat, IBase>(pB) {}
            ~CFloatPtr() override {}
            CFloatPtr &operator=(IBase *pB)
            {
                CPointer<IFloat, IBase>::operator=(pB);
                return *this;
            }

            // Null when there is no alias or it has another interface.
            IInteger *GetIntAlias() const { return dynamic_cast<IInteger *>(CastAlias()); }
            // Both alias getters go through operator->, so on an empty CFloatPtr they throw rather
            // than return null.
            IEnumeration *GetEnumAlias() const { return dynamic_cast<IEnumeration *>(CastAlias()); }

          private:
            INode *CastAlias() const
            {
                INode *pNode = operator->()->GetNode();
                // GetNode leads from the IFloat back to the INode that owns GetCastAlias; a null
                // node gives null instead of a call through null.
                return pNode ? pNode->GetCastAlias() : nullptr;
            }
        };

        // Access-mode tests on pointers: an empty pointer is neither implemented nor usable.
        template <class T, class B> inline bool IsReadable(const CPointer<T, B> &ptr)
        {
            // && short-circuits, so an empty pointer yields false without reaching operator->,
            // which would throw. The inner call is the access-mode overload.
            return ptr.IsValid() && IsReadable(ptr->GetAccessMode());
        }
        template <class T, class B> inline bool IsWritable(const CPointer<T, B> &ptr)
        {
            return ptr.IsValid() && IsWritable(ptr->GetAccessMode());
        }
        template <class T, class B> inline bool IsImplemented(const CPointer<T, B> &ptr)
        {
            return ptr.IsValid() && IsImplemented(ptr->GetAccessMode());
        }
        template <class T, class B> inline bool IsAvailable(const CPointer<T, B> &ptr)
        {
            return ptr.IsValid() && IsAvailable(ptr->GetAccessMode());
        }
    } // namespace GenApi
} // namespace Corvantis

#endif
