#ifndef CORVANTIS_INTERFACE_IIMAGELISTEVENTHANDLER_H
#define CORVANTIS_INTERFACE_IIMAGELISTEVENTHANDLER_H

#include "../EventHandler.h"
#include "../ImageList.h"

namespace Corvantis
{
    // Called with the images of all streams of a multi-stream camera, one list per frame.
    class CORV_API IImageListEventHandler : virtual public EventHandler
    {
      public:
        ~IImageListEventHandler() override = default;

      protected:
        friend struct Emu::EventAccess;
        virtual void OnImageListEvent(ImageList imageList) = 0;
    };
} // namespace Corvantis

#endif
