#ifndef CORVANTIS_TRANSPORTLAYERDEFS_H
#define CORVANTIS_TRANSPORTLAYERDEFS_H

#include "CorvantisDefs.h"
#include "GenApi/GenApi.h"

namespace Corvantis
{
    namespace Emu
    {
        // Storage of the node objects behind a record's reference fields (library-private).
        class NodeRefs;
    } // namespace Emu
} // namespace Corvantis

#endif
