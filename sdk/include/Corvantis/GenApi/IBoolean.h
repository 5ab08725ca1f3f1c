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
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
