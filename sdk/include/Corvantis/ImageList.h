#ifndef CORVANTIS_IMAGELIST_H
#define CORVANTIS_IMAGELIST_H

#include "Interface/IImageList.h"

namespace Corvantis
{
    // List of images delivered together (multi-stream frames).
    class CORV_API ImageList : public IImageList
    {
      public:
        ~ImageList() override = default;
    };
} // namespace Corvantis

#endif
