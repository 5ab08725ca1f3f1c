#ifndef CORVANTIS_GENAPI_IREGISTER_H
#define CORVANTIS_GENAPI_IREGISTER_H

#include "IValue.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Raw register node. Length must equal GetLength() for Set; Get accepts any length up to it.
        class CORV_API IRegister : virtual public IValue
        {
          public:
            virtual ~IRegister() = default;
            virtual void Set(const uint8_t *pBuffer, int64_t Length, bool Verify = true) = 0;
            virtual void Get(uint8_t *pBuffer, int64_t Length, bool Verify = false, bool IgnoreCache = false) = 0;
            virtual int64_t GetLength() = 0;
            virtual int64_t GetAddress() = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
