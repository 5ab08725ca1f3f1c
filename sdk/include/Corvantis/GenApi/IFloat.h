/*
 * Interface for a floating-point value node. It covers reading and writing, range and increment
 * queries, and display hints such as unit, notation and precision. Callers are expected to check
 * HasInc before relying on GetInc or GetIncMode.
 */
#ifndef CORVANTIS_GENAPI_IFLOAT_H
#define CORVANTIS_GENAPI_IFLOAT_H

#include "Autovector.h"
#include "IValue.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Floating-point value node.
        class CORV_API IFloat : virtual public IValue
        {
          public:
            virtual ~IFloat() = default;
            virtual void SetValue(double Value, bool Verify = true) = 0;
            virtual IFloat &operator=(double Value) = 0;
            // The defaults make this a cached, unverified read.
            virtual double GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
            virtual double operator()() = 0;
            virtual double operator*() = 0;
            virtual double GetMin() = 0;
            virtual double GetMax() = 0;
            // A float node may have no increment at all, so GetInc is only meaningful when this
            // returns true.
            virtual bool HasInc() = 0;
            virtual EIncMode GetIncMode() = 0;
            virtual double GetInc() = 0;
            // The bounded flag selects whether the list of valid values is limited to the node's
            // range.
            virtual double_autovector_t GetListOfValidValues(bool bounded = true) = 0;
            virtual ERepresentation GetRepresentation() = 0;
            virtual gcstring GetUnit() = 0;
            virtual EDisplayNotation GetDisplayNotation() = 0;
            virtual int64_t GetDisplayPrecision() = 0;
            virtual void ImposeMin(double Value) = 0;
            virtual void ImposeMax(double Value) = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
