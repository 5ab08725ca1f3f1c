#ifndef CORVANTIS_INTERFACE_ICHUNKDATA_H
#define CORVANTIS_INTERFACE_ICHUNKDATA_H

#include "../CorvantisDefs.h"

namespace Corvantis
{
    // Chunk data that came with an image.
    class CORV_API IChunkData
    {
      public:
        virtual ~IChunkData() = default;
    };
} // namespace Corvantis

#endif
