#ifndef CORVANTIS_IMAGEEVENTHANDLER_H
#define CORVANTIS_IMAGEEVENTHANDLER_H

#include "Interface/IImageEventHandler.h"

namespace Corvantis
{
    // Called for every image a camera delivers.
    class CORV_API ImageEventHandler : public IImageEventHandler
    {
      public:
        ~ImageEventHandler() override = default;
    };
} // namespace Corvantis

#endif
