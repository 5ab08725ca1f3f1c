#ifndef CORVANTIS_GENAPI_IENUMREFERENCE_H
#define CORVANTIS_GENAPI_IENUMREFERENCE_H

#include "Types.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Lets a typed enumeration be bound to its enumeration node.
        class CORV_API IEnumReference
        {
          public:
            virtual ~IEnumReference() = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
