#ifndef CORVANTIS_GENAPI_GCUTILITIES_H
#define CORVANTIS_GENAPI_GCUTILITIES_H

// GenICam build helpers: platform name and source-location texts used in diagnostics.

#include "../CorvantisPlatform.h"

// Cache files are written to a temporary file first and moved into place.
#define USE_TEMP_CACHE_FILE 1

// The GenICam platform tag of the Linux x86 builds (kept for 64-bit too).
#define PLATFORM_NAME "Linux32_i86"

#define CORV_GC_STR2(x) #x
#define CORV_GC_STR(x) CORV_GC_STR2(x)
#define __LINE_STR__ CORV_GC_STR(__LINE__)
#define __LOCATION__ __FILE__ "(" __LINE_STR__ ")"
#define __WARN__ __FILE__ "(" __LINE_STR__ ") : WARNING : "
#define __ERR__ __FILE__ "(" __LINE_STR__ ") : ERROR : "
#define __TODO__ __FILE__ "(" __LINE_STR__ ") : TBD : "

#endif
