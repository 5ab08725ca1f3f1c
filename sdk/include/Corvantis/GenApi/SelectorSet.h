#ifndef CORVANTIS_GENAPI_SELECTORSET_H
#define CORVANTIS_GENAPI_SELECTORSET_H

#include "Node.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Iterates over every combination of the selectors of a feature.
        class CORV_API CSelectorSet : virtual public Node
        {
          public:
            ~CSelectorSet() override = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
