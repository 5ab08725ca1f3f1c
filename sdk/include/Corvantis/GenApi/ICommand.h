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
            virtual void Execute(bool Verify = true) = 0;
            virtual void operator()() = 0;
            // Whether the last Execute has completed on the device.
            virtual bool IsDone(bool Verify = true) = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
