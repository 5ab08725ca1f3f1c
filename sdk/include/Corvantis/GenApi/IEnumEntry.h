/*
 * Interface for one entry of an enumeration node: its integer value, symbolic name and numeric
 * value.
 */
#ifndef CORVANTIS_GENAPI_IENUMENTRY_H
#define CORVANTIS_GENAPI_IENUMENTRY_H

#include "IValue.h"

namespace Corvantis
{
    namespace GenApi
    {
        // One entry of an enumeration node.
        class CORV_API IEnumEntry : virtual public IValue
        {
          public:
            virtual ~IEnumEntry() = default;
            // This is the integer that selects the entry, distinct from the floating-point value
            // that GetNumericValue returns.
            virtual int64_t GetValue() = 0;
            virtual gcstring GetSymbolic() = 0;
            virtual double GetNumericValue() = 0;
            virtual bool IsSelfClearing() = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
