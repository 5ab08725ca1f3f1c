#ifndef CORVANTIS_GENAPI_NODEMAP_H
#define CORVANTIS_GENAPI_NODEMAP_H

#include "IDeviceInfo.h"
#include "INodeMap.h"

namespace Corvantis
{
    namespace GenApi
    {
        // The node map implementation behind every camera, interface, system and stream map.
        class CORV_API NodeMap : public IDeviceInfo, public INodeMap
        {
          public:
            ~NodeMap() override = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
