#ifndef CORVANTIS_GENAPI_TYPES_H
#define CORVANTIS_GENAPI_TYPES_H

#include <cstdint>

#include "../CorvantisPlatform.h"
#include "../GenICam/GCString.h"
#include <Corvantis/GeneratedEnums.h>

namespace Corvantis
{
    namespace GenApi
    {
        using GenICam::gcstring;

        // Version of a GenICam description file (schema, device or GenApi version).
        struct Version_t
        {
            uint16_t Major = 0;
            uint16_t Minor = 0;
            uint16_t SubMinor = 0;
        };

        class IBase;
        class INode;
        class IValue;
        class INodeMap;
        class IPort;
    } // namespace GenApi
} // namespace Corvantis

#endif
