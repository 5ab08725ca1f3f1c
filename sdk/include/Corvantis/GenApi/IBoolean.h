/*
 * Interface for a boolean value node, with reading, writing and an assignment shorthand.
 */
#ifndef CORVANTIS_GENAPI_IBOOLEAN_H
#define CORVANTIS_GENAPI_IBOOLEAN_H

#include "IValue.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Boolean value node.
        class CORV_API IBoolean : virtual public IValue
        {
          public:
            virtual ~IBoolean() = default;
            virtual void SetValue(bool Value, bool Verify = true) = 0;
            virtual IBoolean &operator=(bool Value) = 0;
            virtual bool GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
            // This is a plain read that neither verifies nor bypasses the cache.
            bool operator()() { return GetValue(false, false); }
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
