#ifndef CORVANTIS_GENAPI_IENUMERATION_H
#define CORVANTIS_GENAPI_IENUMERATION_H

#include "IValue.h"

namespace Corvantis
{
    namespace GenApi
    {
        class IEnumEntry;

        // Enumeration node. Entries that are not available are left out of GetSymbolics
        // and GetEntries.
        class CORV_API IEnumeration : virtual public IValue
        {
          public:
            virtual ~IEnumeration() = default;
            virtual void GetSymbolics(StringList_t &Symbolics) = 0;
            virtual void GetEntries(NodeList_t &Entries) = 0;
            virtual IEnumeration &operator=(const gcstring &ValueStr) = 0;
            virtual void SetIntValue(int64_t Value, bool Verify = true) = 0;
            // Symbolic name of the current entry.
            virtual gcstring operator*() = 0;
            virtual int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) = 0;
            // Null when no entry has that name or integer value.
            virtual IEnumEntry *GetEntryByName(const gcstring &Symbolic) = 0;
            virtual IEnumEntry *GetEntry(const int64_t IntValue) = 0;
            virtual IEnumEntry *GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
