#ifndef CORVANTIS_IMAGELISTEVENTHANDLER_H
#define CORVANTIS_IMAGELISTEVENTHANDLER_H

#include "Interface/IImageListEventHandler.h"

namespace Corvantis
{
    // Called for every image list a camera delivers.
    class CORV_API ImageListEventHandler : public IImageListEventHandler
    {
      public:
        ~ImageListEventHandler() override = default;
    };
} // namespace Corvantis

#endif
