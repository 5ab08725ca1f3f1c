/*
 * Interface for an integer value node. It covers reading and writing, range and increment queries,
 * representation and unit. Unlike IFloat, it has no HasInc or display-notation queries.
 */
#ifndef CORVANTIS_GENAPI_IINTEGER_H
#define CORVANTIS_GENAPI_IINTEGER_H

#include "Autovector.h"
#include "IValue.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Integer value node.
        class CORV_API IInteger : virtual public IValue
        {
          public:
            virtual ~IInteger() = default;
            // Throws CORVANTIS_ERR_GENICAM_OUT_OF_RANGE outside [min, max] or off the increment.
            virtual void SetValue(int64_t Value, bool Verify = true) = 0;
            virtual IInteger &operator=(int64_t Value) = 0;
            // The defaults make this a cached, unverified read.
            virtual int64_t GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
            virtual int64_t operator()() = 0;
            virtual int64_t operator*() = 0;
            virtual int64_t GetMin() = 0;
            virtual int64_t GetMax() = 0;
            virtual EIncMode GetIncMode() = 0;
            virtual int64_t GetInc() = 0;
            // The bounded flag selects whether the list of valid values is limited to the node's
            // range.
            virtual int64_autovector_t GetListOfValidValues(bool bounded = true) = 0;
            virtual ERepresentation GetRepresentation() = 0;
            virtual gcstring GetUnit() = 0;
            virtual void ImposeMin(int64_t Value) = 0;
            virtual void ImposeMax(int64_t Value) = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
