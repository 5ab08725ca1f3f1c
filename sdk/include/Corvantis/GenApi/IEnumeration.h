#ifndef CORVANTIS_GENAPI_IENUMERATION_H
#define CORVANTIS_GENAPI_IENUMERATION_H

#include "IValue.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Enumeration node.
        class CORV_API IEnumeration : virtual public IValue
        {
          public:
            virtual ~IEnumeration() = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
