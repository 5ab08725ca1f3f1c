#ifndef CORVANTIS_IMAGEPTR_H
#define CORVANTIS_IMAGEPTR_H

#include <cstddef>

#include "BasePtr.h"

namespace Corvantis
{
    class IImage;

    // Handle to an image.
    class CORV_API ImagePtr : public BasePtr<IImage, IImage>
    {
      public:
        ImagePtr();
        // Empty handles from a null value (0, 0L, nullptr); the value is not used.
        ImagePtr(const int nMustBeNull);
        ImagePtr(const long nMustBeNull);
        ImagePtr(const std::nullptr_t);
        ImagePtr(const ImagePtr &other);
        ImagePtr(const BasePtr<IImage, IImage> &other);
        explicit ImagePtr(IImage *p);
        ImagePtr &operator=(const ImagePtr &other);
        ~ImagePtr() override;
        using BasePtr<IImage, IImage>::operator=;
    };
} // namespace Corvantis

#endif
