#ifndef CORVANTIS_GENAPI_IFLOAT_H
#define CORVANTIS_GENAPI_IFLOAT_H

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
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
