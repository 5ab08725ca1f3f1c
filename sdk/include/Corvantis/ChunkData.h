#ifndef CORVANTIS_CHUNKDATA_H
#define CORVANTIS_CHUNKDATA_H

#include "Interface/IChunkData.h"

namespace Corvantis
{
    // Chunk data that came with an image.
    class CORV_API ChunkData : public IChunkData
    {
      public:
        ~ChunkData() override = default;
    };
} // namespace Corvantis

#endif
