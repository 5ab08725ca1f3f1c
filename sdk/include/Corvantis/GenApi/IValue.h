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
            virtual INode *GetNode() = 0;
            virtual gcstring ToString(bool Verify = false, bool IgnoreCache = false) = 0;
            virtual void FromString(const gcstring &ValueStr, bool Verify = true) = 0;
            virtual bool IsValueCacheValid() const = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
