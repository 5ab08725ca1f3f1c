#ifndef CORVANTIS_GENAPI_IREFERENCE_H
#define CORVANTIS_GENAPI_IREFERENCE_H

#include "Types.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Lets a node be bound to the implementation it stands for.
        class CORV_API IReference
        {
          public:
            virtual ~IReference() = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
