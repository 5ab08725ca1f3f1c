#ifndef CORVANTIS_GENAPI_IPERSISTSCRIPT_H
#define CORVANTIS_GENAPI_IPERSISTSCRIPT_H

#include "Types.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Receives the features of a node map when they are persisted.
        class CORV_API IPersistScript
        {
          public:
            virtual ~IPersistScript() = default;
            // Information about the node map the features come from.
            virtual void SetInfo(gcstring &Info) = 0;
            // Stores one feature.
            virtual void PersistFeature(IValue &item) = 0;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
