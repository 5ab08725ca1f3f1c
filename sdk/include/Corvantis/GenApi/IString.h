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
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
