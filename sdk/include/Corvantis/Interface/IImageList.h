#ifndef CORVANTIS_INTERFACE_IIMAGELIST_H
#define CORVANTIS_INTERFACE_IIMAGELIST_H

#include <cstdint>

#include "../CorvantisDefs.h"
#include "../ImagePtr.h"

namespace Corvantis
{
    class ImageList;

    // A set of images kept together: one frame of a multi-stream camera, or a set an
    // application builds, saves and loads. The list holds handles: its images live at
    // least as long as the list holds them.
    class CORV_API IImageList
    {
      public:
        virtual ~IImageList() = default;

        // The image at index; throws CORVANTIS_ERR_INVALID_INDEX past the end.
        virtual const ImagePtr operator[](unsigned int index) const = 0;
        virtual unsigned int GetSize() const = 0;
        virtual ImagePtr GetByIndex(unsigned int index) const = 0;
        // The first image of that pixel format, stream or payload type; throws
        // CORVANTIS_ERR_NOT_AVAILABLE when the list holds none.
        virtual ImagePtr GetByPixelFormat(PixelFormatEnums pixelFormat) const = 0;
        virtual ImagePtr GetByStreamIndex(uint64_t streamIndex) const = 0;
        virtual ImagePtr GetByPayloadType(ImagePayloadType payloadType) const = 0;

        virtual void Clear() = 0;
        // RemoveByIndex throws past the end; the other forms remove every matching image
        // (none is not an error).
        virtual void RemoveByIndex(unsigned int index) = 0;
        virtual void RemoveByPixelFormat(PixelFormatEnums pixelFormat) = 0;
        virtual void RemoveByStreamIndex(uint64_t streamIndex) = 0;
        virtual void RemoveByPayloadType(ImagePayloadType payloadType) = 0;

        // Appends the images of list (the same images, not copies).
        virtual void Append(const ImageList &list) = 0;
        // Adds an image handle; an empty handle is refused.
        virtual void Add(const ImagePtr image) = 0;
        // Releases every image of the list back to its camera (IImage::Release); the list
        // keeps its handles.
        virtual void Release() = 0;
        // Writes every image, data and metadata, to one file (format in ImageList.h).
        virtual void Save(const char *filename) const = 0;
    };
} // namespace Corvantis

#endif
