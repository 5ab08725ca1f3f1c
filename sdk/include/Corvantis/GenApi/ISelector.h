#ifndef CORVANTIS_GENAPI_ISELECTOR_H
#define CORVANTIS_GENAPI_ISELECTOR_H

#include "Container.h"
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
            virtual bool IsSelector() const = 0;
            // The features this selector switches.
            virtual void GetSelectedFeatures(FeatureList_t &Features) const = 0;
            // The selectors that switch this feature.
            virtual void GetSelectingFeatures(FeatureList_t &Features) const = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
