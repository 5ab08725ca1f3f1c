#ifndef CORVANTIS_IMAGEPTR_H
#define CORVANTIS_IMAGEPTR_H

#include "BasePtr.h"

namespace Corvantis
{
    class IImage;

    // Handle to an image.
    class CORV_API ImagePtr : public BasePtr<IImage, IImage>
    {
      public:
        ImagePtr();
        ImagePtr(const ImagePtr &other);
        ImagePtr(const BasePtr<IImage, IImage> &other);
        explicit ImagePtr(IImage *p);
        ImagePtr &operator=(const ImagePtr &other);
        ~ImagePtr() override;
        using BasePtr<IImage, IImage>::operator=;
    };
} // namespace Corvantis

#endif
