#ifndef CORVANTIS_INTERFACE_IIMAGEPROCESSOR_H
#define CORVANTIS_INTERFACE_IIMAGEPROCESSOR_H

#include "../CorvantisDefs.h"
#include "../ImagePtr.h"

namespace Corvantis
{
    // Converts images between pixel formats.
    class CORV_API IImageProcessor
    {
      public:
        virtual ~IImageProcessor() = default;
    };
} // namespace Corvantis

#endif
