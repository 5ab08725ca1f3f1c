#ifndef CORVANTIS_INTERFACE_IIMAGE_H
#define CORVANTIS_INTERFACE_IIMAGE_H

#include "../CorvantisDefs.h"
#include "../ImagePtr.h"

namespace Corvantis
{
    // An image: pixel data, geometry, pixel format and acquisition metadata.
    class CORV_API IImage
    {
      public:
        virtual ~IImage() = default;
    };
} // namespace Corvantis

#endif
