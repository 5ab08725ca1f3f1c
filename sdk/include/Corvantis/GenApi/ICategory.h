#ifndef CORVANTIS_GENAPI_ICATEGORY_H
#define CORVANTIS_GENAPI_ICATEGORY_H

#include "IValue.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Category node grouping features.
        class CORV_API ICategory : virtual public IValue
        {
          public:
            virtual ~ICategory() = default;
            virtual void GetFeatures(FeatureList_t &Features) = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
