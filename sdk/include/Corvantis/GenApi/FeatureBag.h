#ifndef CORVANTIS_GENAPI_FEATUREBAG_H
#define CORVANTIS_GENAPI_FEATUREBAG_H

#include "IPersistScript.h"

namespace Corvantis
{
    namespace GenApi
    {
        // A saved set of feature values that can be written back to a node map.
        class CORV_API CFeatureBag : public IPersistScript
        {
          public:
            ~CFeatureBag() override = default;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
