#ifndef CORVANTIS_GENAPI_ISELECTOR_H
#define CORVANTIS_GENAPI_ISELECTOR_H

#include "IBase.h"

namespace Corvantis
{
    namespace GenApi
    {
        // A feature that selects other features, or is selected by them.
        class CORV_API ISelector : virtual public IBase
        {
          public:
            virtual ~ISelector() = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
