#ifndef CORVANTIS_IMAGELISTEVENTHANDLER_H
#define CORVANTIS_IMAGELISTEVENTHANDLER_H

#include "Interface/IImageListEventHandler.h"

namespace Corvantis
{
    // Called with one image of every stream of a camera per frame (multi-stream cameras).
    class CORV_API ImageListEventHandler : public IImageListEventHandler
    {
      public:
        ImageListEventHandler();
        ~ImageListEventHandler() override;
    };
} // namespace Corvantis

#endif
