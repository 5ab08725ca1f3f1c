/*
 * Declares the interface a string node adds to IValue's text conversion: writing and reading the
 * string, and its maximum length. Verify defaults to true on writes and to false on reads, and
 * IgnoreCache defaults to false.
 */
#ifndef CORVANTIS_GENAPI_ISTRING_H
#define CORVANTIS_GENAPI_ISTRING_H

#include "IValue.h"

namespace Corvantis
{
    namespace GenApi
    {
        // String value node.
        class CORV_API IString : virtual public IValue
        {
          public:
            virtual ~IString() = default;
            virtual void SetValue(const gcstring &Value, bool Verify = true) = 0;
            virtual IString &operator=(const gcstring &Value) = 0;
            virtual gcstring GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
            virtual gcstring operator()() = 0;
            virtual gcstring operator*() = 0;
            virtual int64_t GetMaxLength() = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
