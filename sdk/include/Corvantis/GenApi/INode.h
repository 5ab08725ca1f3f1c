#ifndef CORVANTIS_GENAPI_INODE_H
#define CORVANTIS_GENAPI_INODE_H

#include "IReference.h"
#include "ISelector.h"

namespace Corvantis
{
    namespace GenApi
    {
        // A node of a node map: name, visibility, caching, children and callbacks.
        class CORV_API INode : virtual public IReference, virtual public ISelector
        {
          public:
            virtual ~INode() = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
