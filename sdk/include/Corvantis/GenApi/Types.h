#ifndef CORVANTIS_GENAPI_TYPES_H
#define CORVANTIS_GENAPI_TYPES_H

#include <cstddef>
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

        // Handle of a node callback registration: a small positive number, unique in the
        // process, so that it survives a round trip through a 32-bit int.
        typedef intptr_t CallbackHandleType;

        // When a node callback runs relative to the change that fired it. Both kinds run on
        // the thread that made the change, after the node map's lock has been released;
        // cbPostInsideLock callbacks run first.
        enum ECallbackType
        {
            cbPostInsideLock = 1,
            cbPostOutsideLock = 2
        };

        class IBase;
        class ISelector;
        class IReference;
        class IEnumReference;
        class INode;
        class IValue;
        class IInteger;
        class IFloat;
        class IBoolean;
        class ICommand;
        class IString;
        class IRegister;
        class IEnumeration;
        class IEnumEntry;
        class ICategory;
        class INodeMap;
        class INodeMapDyn;
        class IDeviceInfo;
        class IPort;
        class CNodeCallback;
        class node_vector;
        class value_vector;
    } // namespace GenApi
} // namespace Corvantis

#endif
