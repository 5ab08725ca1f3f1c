#ifndef CORVANTIS_IMAGEEVENTHANDLER_H
#define CORVANTIS_IMAGEEVENTHANDLER_H

#include "Interface/IImageEventHandler.h"

namespace Corvantis
{
    // Called with every image of one stream of a camera, in frame order, on the camera's
    // event thread. While it is registered the stream's images go to it: GetNextImage on that
    // stream is refused. Frames it does not keep up with queue or drop as the stream's
    // buffer handling mode says; an image it does not keep is released when the call returns.
    class CORV_API ImageEventHandler : public IImageEventHandler
    {
      public:
        ImageEventHandler();
        ~ImageEventHandler() override;
    };
} // namespace Corvantis

#endif
