#ifndef CORVANTIS_GENAPI_IINTEGER_H
#define CORVANTIS_GENAPI_IINTEGER_H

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
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
