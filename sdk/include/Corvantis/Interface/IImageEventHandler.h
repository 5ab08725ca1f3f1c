#ifndef CORVANTIS_INTERFACE_IIMAGEEVENTHANDLER_H
#define CORVANTIS_INTERFACE_IIMAGEEVENTHANDLER_H

#include "../EventHandler.h"
#include "../ImagePtr.h"

namespace Corvantis
{
    // Called for every image a camera delivers (see ImageEventHandler).
    class CORV_API IImageEventHandler : virtual public EventHandler
    {
      public:
        ~IImageEventHandler() override = default;

      protected:
        friend struct Emu::EventAccess;
        virtual void OnImageEvent(ImagePtr image) = 0;
    };
} // namespace Corvantis

#endif
