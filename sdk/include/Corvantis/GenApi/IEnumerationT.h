#ifndef CORVANTIS_GENAPI_IENUMERATIONT_H
#define CORVANTIS_GENAPI_IENUMERATIONT_H

#include <string>
#include <vector>

#include "../Exception.h"
#include "IEnumEntry.h"
#include "IEnumReference.h"
#include "IEnumeration.h"
#include "Node.h"

namespace Corvantis
{
    namespace GenApi
    {
        // An enumeration node whose values are the C++ enum E. A value of E is the index of an
        // entry in E's declaration, not the device's integer value: entries are matched by
        // their symbolic name (IEnumReference).
        template <typename E> class IEnumerationT : virtual public IEnumeration, virtual public IEnumReference
        {
          public:
            ~IEnumerationT() override = default;
            virtual void SetValue(E Value, bool Verify = true) = 0;
            virtual IEnumerationT<E> &operator=(E Value) = 0;
            virtual E GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
            virtual E operator()() = 0;
            virtual IEnumEntry *GetEntry(const E Value) = 0;
            using IEnumeration::GetEntry;
            using IEnumeration::operator=;
        };

        // The entry names of the typed enums, in index order (specialised below from the
        // generated table).
        template <typename E> struct EnumEntryNames;

#define CORV_ENUM_BEGIN(type, count)                                                                             \
    template <> struct EnumEntryNames< ::Corvantis::type>                                                        \
    {                                                                                                            \
        static constexpr int size = count;                                                                      \
        static const char *const *names()                                                                        \
        {                                                                                                        \
            static const char *const n[] = {
#define CORV_ENUM_ENTRY(type, enumerator, name) name,
#define CORV_ENUM_END(type) }; return n; } };
#include <Corvantis/GeneratedEnumEntries.h>

        // A typed enumeration bound to an enumeration node of a map with SetReference. The
        // index-to-name table is filled from E's entry names at construction; an index with no
        // name, or whose name the node has no entry for, throws
        // CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT (SetValue) or gives a null entry (GetEntry).
        template <typename E> class CEnumerationTRef : public IEnumerationT<E>, public EnumNode
        {
          public:
            CEnumerationTRef()
            {
                const char *const *names = EnumEntryNames<E>::names();
                SetNumEnums(EnumEntryNames<E>::size);
                for (int i = 0; i < EnumEntryNames<E>::size; ++i)
                    SetEnumReference(i, names[i]);
            }
            ~CEnumerationTRef() override = default;

            void SetEnumReference(int Index, gcstring Name) override
            {
                if (Index < 0 || Index > kMaxEnums)
                    CORV_THROW(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, "Enum index out of range");
                if (static_cast<size_t>(Index) >= m_Names.size())
                    m_Names.resize(static_cast<size_t>(Index) + 1);
                m_Names[static_cast<size_t>(Index)] = Name;
            }
            void SetNumEnums(int NumEnums) override
            {
                if (NumEnums < 0 || NumEnums > kMaxEnums + 1)
                    CORV_THROW(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT, "Number of enums out of range");
                m_Names.resize(static_cast<size_t>(NumEnums));
            }

            void SetValue(E Value, bool Verify = true) override
            {
                IEnumEntry *pEntry = GetEntry(Value);
                if (!pEntry)
                    CORV_THROW(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT,
                               (std::string("Node '") + GetName().c_str() + "': enum index " +
                                std::to_string(static_cast<long long>(Value)) + " has no entry")
                                   .c_str());
                SetIntValue(pEntry->GetValue(), Verify);
            }
            IEnumerationT<E> &operator=(E Value) override
            {
                SetValue(Value);
                return *this;
            }
            E GetValue(bool Verify = false, bool IgnoreCache = false) override
            {
                IEnumEntry *pEntry = GetCurrentEntry(Verify, IgnoreCache);
                if (pEntry)
                {
                    gcstring symbolic = pEntry->GetSymbolic();
                    for (size_t i = 0; i < m_Names.size(); ++i)
                        if (m_Names[i] == symbolic)
                            return static_cast<E>(i);
                    CORV_THROW(CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT,
                               (std::string("Node '") + GetName().c_str() + "': entry '" + symbolic.c_str() +
                                "' has no enum index")
                                   .c_str());
                }
                CORV_THROW(CORVANTIS_ERR_GENICAM_RUN_TIME,
                           (std::string("Node '") + GetName().c_str() + "': no current entry").c_str());
            }
            E operator()() override { return GetValue(false, false); }
            IEnumEntry *GetEntry(const E Value) override
            {
                const long long index = static_cast<long long>(Value);
                if (index < 0 || static_cast<size_t>(index) >= m_Names.size() || m_Names[index].empty())
                    return nullptr;
                return GetEntryByName(m_Names[static_cast<size_t>(index)]);
            }
            IEnumEntry *GetEntry(const int64_t IntValue) override { return EnumNode::GetEntry(IntValue); }
            using EnumNode::operator=;

          private:
            // Bounds the table a caller can make us allocate.
            static constexpr int kMaxEnums = 65535;
            std::vector<gcstring> m_Names;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
