/*
 * Forwards ImagePtr construction to BasePtr<IImage, IImage>. The int, long and nullptr_t forms
 * ignore their argument and leave the base default-constructed.
 */
#include <Corvantis/Corvantis.h>

namespace Corvantis
{
    ImagePtr::ImagePtr() = default;
    ImagePtr::ImagePtr(const int) {}
    ImagePtr::ImagePtr(const long) {}
    ImagePtr::ImagePtr(const std::nullptr_t) {}
    ImagePtr::ImagePtr(const ImagePtr &other) = default;
    ImagePtr::ImagePtr(const BasePtr<IImage, IImage> &other) : BasePtr<IImage, IImage>(other) {}
    ImagePtr::ImagePtr(IImage *p) : BasePtr<IImage, IImage>(p) {}
    ImagePtr &ImagePtr::operator=(const ImagePtr &other) = default;
    ImagePtr::~ImagePtr() = default;
} // namespace Corvantis
