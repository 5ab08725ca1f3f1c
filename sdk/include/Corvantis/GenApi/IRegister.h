#ifndef CORVANTIS_GENAPI_IREGISTER_H
#define CORVANTIS_GENAPI_IREGISTER_H

#include "IValue.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Raw register node.
        class CORV_API IRegister : virtual public IValue
        {
          public:
            virtual ~IRegister() = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
