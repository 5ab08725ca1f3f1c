#ifndef CORVANTIS_GENAPI_ISELECTORDIGIT_H
#define CORVANTIS_GENAPI_ISELECTORDIGIT_H

#include "Container.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Steps through every setting of a set of selectors.
        class CORV_API ISelectorDigit
        {
          public:
            virtual ~ISelectorDigit() = default;
            virtual bool SetFirst() = 0;
            virtual bool SetNext(bool Tick = true) = 0;
            virtual void Restore() = 0;
            virtual gcstring ToString() = 0;
            virtual void GetSelectorList(FeatureList_t &SelectorList, bool Incremental = false) = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
