#ifndef CORVANTIS_GENAPI_ENUMCLASSES_H
#define CORVANTIS_GENAPI_ENUMCLASSES_H

#include "Types.h"

namespace Corvantis
{
    namespace GenApi
    {
// Text conversion of the GenApi enums. The texts are the enumerator names ("RW",
// "Beginner", ...). A null pValue or an unknown value or text throws
// Corvantis::Exception (CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT); FromString returns
// false (and leaves *pValue alone) for a text that names no enumerator.
#define CORV_GENAPI_ENUM_CLASS(E)                                                                                \
    class CORV_API E##Class                                                                                      \
    {                                                                                                            \
      public:                                                                                                    \
        static bool FromString(const gcstring &ValueStr, E *pValue);                                             \
        static void ToString(gcstring &ValueStr, E *pValue);                                                     \
        static gcstring ToString(E Value);                                                                       \
    };

        CORV_GENAPI_ENUM_CLASS(ESign)
        CORV_GENAPI_ENUM_CLASS(EEndianess)
        CORV_GENAPI_ENUM_CLASS(ERepresentation)
        CORV_GENAPI_ENUM_CLASS(EVisibility)
        CORV_GENAPI_ENUM_CLASS(EAccessMode)
        CORV_GENAPI_ENUM_CLASS(ECachingMode)
        CORV_GENAPI_ENUM_CLASS(ENameSpace)
        CORV_GENAPI_ENUM_CLASS(EYesNo)
        CORV_GENAPI_ENUM_CLASS(EStandardNameSpace)
        CORV_GENAPI_ENUM_CLASS(ESlope)
        CORV_GENAPI_ENUM_CLASS(EDisplayNotation)
        CORV_GENAPI_ENUM_CLASS(EInputDirection)
        CORV_GENAPI_ENUM_CLASS(EGenApiSchemaVersion)

#undef CORV_GENAPI_ENUM_CLASS
    } // namespace GenApi
} // namespace Corvantis

#endif
