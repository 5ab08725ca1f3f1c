#ifndef CORVANTIS_GENAPI_INODEMAP_H
#define CORVANTIS_GENAPI_INODEMAP_H

#include "INode.h"

namespace Corvantis
{
    namespace GenApi
    {
        // A map of nodes looked up by name.
        class CORV_API INodeMap
        {
          public:
            virtual ~INodeMap() = default;
        };

        // A node map that can grow after it was loaded.
        class CORV_API INodeMapDyn : public INodeMap
        {
          public:
            ~INodeMapDyn() override = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
