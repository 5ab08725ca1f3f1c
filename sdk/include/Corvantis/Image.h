#ifndef CORVANTIS_IMAGE_H
#define CORVANTIS_IMAGE_H

#include "Interface/IImage.h"

namespace Corvantis
{
    // An image: pixel data, geometry, pixel format and acquisition metadata.
    class CORV_API Image : public IImage
    {
      public:
        ~Image() override = default;
    };
} // namespace Corvantis

#endif
