#ifndef CORVANTIS_IMAGEPROCESSOR_H
#define CORVANTIS_IMAGEPROCESSOR_H

#include "Interface/IImageProcessor.h"

namespace Corvantis
{
    // Converts images between pixel formats.
    class CORV_API ImageProcessor : public IImageProcessor
    {
      public:
        ~ImageProcessor() override = default;
    };
} // namespace Corvantis

#endif
