#ifndef CORVANTIS_INTERFACE_IIMAGELISTEVENTHANDLER_H
#define CORVANTIS_INTERFACE_IIMAGELISTEVENTHANDLER_H

#include "../EventHandler.h"

namespace Corvantis
{
    // Called for every image list a camera delivers.
    class CORV_API IImageListEventHandler : virtual public EventHandler
    {
      public:
        ~IImageListEventHandler() override = default;
    };
} // namespace Corvantis

#endif
