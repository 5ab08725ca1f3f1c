#ifndef CORVANTIS_GENAPI_IENUMERATIONT_H
#define CORVANTIS_GENAPI_IENUMERATIONT_H

#include "IEnumReference.h"
#include "IEnumeration.h"

namespace Corvantis
{
    namespace GenApi
    {
        // An enumeration node whose values are the C++ enum E.
        template <typename E> class IEnumerationT : virtual public IEnumeration, virtual public IEnumReference
        {
          public:
            ~IEnumerationT() override = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
