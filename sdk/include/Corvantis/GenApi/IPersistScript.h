#ifndef CORVANTIS_GENAPI_IPERSISTSCRIPT_H
#define CORVANTIS_GENAPI_IPERSISTSCRIPT_H

#include "Types.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Receives the features a node map writes when it is persisted.
        class CORV_API IPersistScript
        {
          public:
            virtual ~IPersistScript() = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
