#ifndef CORVANTIS_GENAPI_IENUMREFERENCE_H
#define CORVANTIS_GENAPI_IENUMREFERENCE_H

#include "Types.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Lets a typed enumeration map its enum indexes to entries, by entry name.
        class CORV_API IEnumReference
        {
          public:
            virtual ~IEnumReference() = default;
            virtual void SetEnumReference(int Index, gcstring Name) = 0;
            virtual void SetNumEnums(int NumEnums) = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
