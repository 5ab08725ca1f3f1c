#ifndef CORVANTIS_GENAPI_GCUTILITIES_H
#define CORVANTIS_GENAPI_GCUTILITIES_H

// GenICam utilities: environment variables, URL escaping, configuration folders,
// tokenising and file listing; and the build helpers used in diagnostics.

#include "../CorvantisPlatform.h"
#include "../GenICam/GCStringVector.h"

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

namespace Corvantis
{
    namespace GenICam
    {
        // Throws Corvantis::Exception with CORVANTIS_ERR_GENICAM_BAD_ALLOCATION.
        [[noreturn]] CORV_API void ThrowBadAlloc();

        CORV_API bool DoesEnvironmentVariableExist(const gcstring &VariableName);
        // The variable's value; throws CORVANTIS_ERR_GENICAM_INVALID_ARGUMENT when it is not set.
        CORV_API gcstring GetValueOfEnvironmentVariable(const gcstring &VariableName);
        // Fills VariableContent and returns true when the variable is set.
        CORV_API bool GetValueOfEnvironmentVariable(const gcstring &VariableName, gcstring &VariableContent);

        // Percent-encoding of every byte outside A-Z a-z 0-9 - _ . ~ (RFC 3986 unreserved);
        // decoding also turns '+' into a blank. Malformed escapes are kept as they are.
        CORV_API gcstring UrlEncode(const gcstring &Input);
        CORV_API gcstring UrlDecode(const gcstring &Input);

        // Replaces $(NAME) and ${NAME} by the variable's value (empty when it is not set), and
        // blanks by "%20" when asked.
        CORV_API void ReplaceEnvironmentVariables(gcstring &Buffer, bool ReplaceBlankBy20 = false);

        // Configuration folders: the value set by the setter, else the environment variable
        // GENICAM_CACHE, GENICAM_LOG_CONFIG or GENICAM_CLPROTOCOL; throws
        // CORVANTIS_ERR_GENICAM_RUN_TIME when neither exists.
        CORV_API gcstring GetGenICamCacheFolder();
        CORV_API gcstring GetGenICamLogConfig();
        CORV_API gcstring GetGenICamCLProtocolFolder();
        CORV_API void SetGenICamCacheFolder(const gcstring &path);
        CORV_API void SetGenICamLogConfig(const gcstring &path);
        CORV_API void SetGenICamCLProtocolFolder(const gcstring &path);

        // Splits str at any of the delimiter characters, dropping empty tokens; appends the
        // tokens and returns their number.
        CORV_API size_t Tokenize(const gcstring &str, gcstring_vector &tokens, const gcstring &delimiters = " ");

        // Appends the names (not paths) of the entries matching FileTemplate, a path whose last
        // component may hold the wildcards * and ?, sorted; only directories when asked.
        CORV_API void GetFiles(const gcstring &FileTemplate, gcstring_vector &FileNames, bool DirectoriesOnly = false);

        // Path of the shared library or program that contains the address; empty when none.
        CORV_API gcstring GetModulePathFromFunction(void *pFunction);
    } // namespace GenICam

    namespace GenApi
    {
        using GenICam::DoesEnvironmentVariableExist;
        using GenICam::GetFiles;
        using GenICam::GetGenICamCacheFolder;
        using GenICam::GetGenICamCLProtocolFolder;
        using GenICam::GetGenICamLogConfig;
        using GenICam::GetModulePathFromFunction;
        using GenICam::GetValueOfEnvironmentVariable;
        using GenICam::ReplaceEnvironmentVariables;
        using GenICam::SetGenICamCacheFolder;
        using GenICam::SetGenICamCLProtocolFolder;
        using GenICam::SetGenICamLogConfig;
        using GenICam::ThrowBadAlloc;
        using GenICam::Tokenize;
        using GenICam::UrlDecode;
        using GenICam::UrlEncode;
    } // namespace GenApi
} // namespace Corvantis

#endif
