#ifndef CORVANTIS_GENAPI_ICOMMAND_H
#define CORVANTIS_GENAPI_ICOMMAND_H

#include "IValue.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Command node.
        class CORV_API ICommand : virtual public IValue
        {
          public:
            virtual ~ICommand() = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
