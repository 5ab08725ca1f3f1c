#ifndef CORVANTIS_GENAPI_IBASE_H
#define CORVANTIS_GENAPI_IBASE_H

#include "Types.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Root of every GenApi interface.
        class CORV_API IBase
        {
          public:
            virtual ~IBase() = default;
            virtual EAccessMode GetAccessMode() const = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
