#ifndef CORVANTIS_UPDATE_CORVUPDATE_H
#define CORVANTIS_UPDATE_CORVUPDATE_H

#include <string>
#include <vector>

#include "../CorvantisPlatform.h"

namespace CorvUpdate
{
    // Progress: action text, progress count, current step, total steps. Message: a text.
    // A non-zero return asks the update to stop.
    typedef int (*UpdatorProgressCallback)(const char *, unsigned int, int, int);
    typedef int (*UpdatorMessageCallback)(const char *);

    extern "C"
    {
        // Each update entry point returns 0 on success, otherwise an error code whose
        // text GetErrorMessage returns.
        CORV_API int UpdateFirmwareConsole(int argc, char **argv);
        CORV_API int UpdateFirmwareGUI(std::string args);
        CORV_API int UpdateFirmware(std::vector<std::string> args);
        CORV_API void SetProgressCallback(UpdatorProgressCallback callback);
        CORV_API void SetMessageCallback(UpdatorMessageCallback callback);
        // Text of the last failure, or null when nothing failed.
        CORV_API const char *GetErrorMessage();
    }
} // namespace CorvUpdate

#endif
