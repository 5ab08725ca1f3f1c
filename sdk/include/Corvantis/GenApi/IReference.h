#ifndef CORVANTIS_GENAPI_IREFERENCE_H
#define CORVANTIS_GENAPI_IREFERENCE_H

#include "Types.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Lets a node object be bound to the node it stands for.
        class CORV_API IReference
        {
          public:
            virtual ~IReference() = default;
            virtual void SetReference(INode *pBase) = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
