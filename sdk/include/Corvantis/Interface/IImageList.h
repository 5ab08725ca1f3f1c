#ifndef CORVANTIS_INTERFACE_IIMAGELIST_H
#define CORVANTIS_INTERFACE_IIMAGELIST_H

#include "../CorvantisDefs.h"
#include "../ImagePtr.h"

namespace Corvantis
{
    // List of images delivered together (multi-stream frames).
    class CORV_API IImageList
    {
      public:
        virtual ~IImageList() = default;
    };
} // namespace Corvantis

#endif
