#ifndef CORVANTIS_GENAPI_IENUMENTRY_H
#define CORVANTIS_GENAPI_IENUMENTRY_H

#include "IValue.h"

namespace Corvantis
{
    namespace GenApi
    {
        // One entry of an enumeration node.
        class CORV_API IEnumEntry : virtual public IValue
        {
          public:
            virtual ~IEnumEntry() = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
