#ifndef CORVANTIS_GENAPI_IVALUE_H
#define CORVANTIS_GENAPI_IVALUE_H

#include "INode.h"

namespace Corvantis
{
    namespace GenApi
    {
        // A node holding a value that converts to and from text.
        class CORV_API IValue : virtual public INode
        {
          public:
            virtual ~IValue() = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
