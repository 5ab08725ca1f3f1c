#ifndef CORVANTIS_GENAPI_IDEVICEINFO_H
#define CORVANTIS_GENAPI_IDEVICEINFO_H

#include "Types.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Information about the device a node map describes.
        class CORV_API IDeviceInfo
        {
          public:
            virtual ~IDeviceInfo() = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
