/*
 * Read-only queries describing the device a node map belongs to, taken from its description file:
 * naming, versions and identifying GUIDs.
 */
#ifndef CORVANTIS_GENAPI_IDEVICEINFO_H
#define CORVANTIS_GENAPI_IDEVICEINFO_H

#include "Types.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Information about the device a node map describes, from its description file.
        class CORV_API IDeviceInfo
        {
          public:
            virtual ~IDeviceInfo() = default;
            virtual gcstring GetModelName() = 0;
            virtual gcstring GetVendorName() = 0;
            virtual gcstring GetToolTip() = 0;
            virtual gcstring GetStandardNameSpace() = 0;
            // The GenApi version is returned through out-parameters, with its build number
            // delivered separately from Version_t.
            virtual void GetGenApiVersion(Version_t &Version, uint16_t &Build) = 0;
            virtual void GetSchemaVersion(Version_t &Version) = 0;
            virtual void GetDeviceVersion(Version_t &Version) = 0;
            virtual gcstring GetProductGuid() = 0;
            virtual gcstring GetVersionGuid() = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
