#ifndef CORVANTIS_GENAPI_IDESTROY_H
#define CORVANTIS_GENAPI_IDESTROY_H

#include "Types.h"

namespace Corvantis
{
    namespace GenApi
    {
        // An object that destroys itself.
        class CORV_API IDestroy
        {
          public:
            virtual ~IDestroy() = default;
            virtual void Destroy() = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
