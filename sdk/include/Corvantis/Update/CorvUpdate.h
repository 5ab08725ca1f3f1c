#ifndef CORVANTIS_UPDATE_CORVUPDATE_H
#define CORVANTIS_UPDATE_CORVUPDATE_H

#include <string>
#include <vector>

#include "../CorvantisPlatform.h"

// Camera firmware update.
//
// Arguments, the same for the three entry points (UpdateFirmwareConsole also takes the
// program name first, as a program's main does; UpdateFirmwareGUI takes one command line,
// split at blanks, where "..." or '...' keeps blanks in a word):
//
//     -s SERIAL | --serial SERIAL | --serial=SERIAL   camera, by DeviceSerialNumber
//     -f FILE   | --file FILE     | --file=FILE       firmware file
//     -h        | --help                              usage through the message function
//
// for example {"-s", "21100001", "-f", "/data/cve-m23-4.3.0.12.cfw"}. The update reads
// and checks the whole file, checks that the camera exists and that the firmware is for
// its model, then installs it: the camera reports the new DeviceFirmwareVersion once it
// is enumerated again.
//
// Firmware file (all integers little-endian):
//
//     offset   size  field
//     0        8     magic "CORVFW01"
//     8        32    model: the DeviceModelName it is for, printable ASCII, NUL-padded
//     40       32    version: printable ASCII, NUL-padded, e.g. "4.3.0.12"
//     72       4     payload length N, 1 to 16 MiB
//     76       N     payload (opaque data, never run)
//     76 + N   4     CRC-32 (as zlib's crc32) of bytes 0 to 75 + N
//
// and nothing after. In Python:
//
//     head = b"CORVFW01" + model.ljust(32, b"\0") + version.ljust(32, b"\0")
//     body = head + struct.pack("<I", len(payload)) + payload
//     data = body + struct.pack("<I", zlib.crc32(body))
//
// Results: 0 on success, otherwise one of the SDK's error codes, with its text from
// GetErrorMessage (and sent to the message function):
//
//     CORVANTIS_ERR_INVALID_PARAMETER   bad argument list
//     CORVANTIS_ERR_IO                  firmware file missing, unreadable or not a file
//     CORVANTIS_ERR_INVALID_BUFFER      not a valid firmware file (magic, size, fields,
//                                       checksum)
//     CORVANTIS_ERR_INVALID_ID          no camera with that serial number
//     CORVANTIS_ERR_INVALID_VALUE       the firmware is for another camera model
//     CORVANTIS_ERR_RESOURCE_IN_USE     the camera is initialised by this process
//     CORVANTIS_ERR_ABORT               stopped by a callback
//     CORVANTIS_ERR_BUSY                called again from one of the callbacks
//
// A failed update leaves the camera as it was. Updates run one at a time; the callbacks
// run on the thread that called the entry point.
namespace CorvUpdate
{
    // Progress: what is being done, overall percentage (0 to 100), current step (from 1)
    // and number of steps. Message: a text for the user. A non-zero return from either
    // stops the update before the camera is changed.
    typedef int (*UpdatorProgressCallback)(const char *, unsigned int, int, int);
    typedef int (*UpdatorMessageCallback)(const char *);

    extern "C"
    {
        CORV_API int UpdateFirmwareConsole(int argc, char **argv);
        CORV_API int UpdateFirmwareGUI(std::string args);
        CORV_API int UpdateFirmware(std::vector<std::string> args);
        // A null function removes the installed one.
        CORV_API void SetProgressCallback(UpdatorProgressCallback callback);
        CORV_API void SetMessageCallback(UpdatorMessageCallback callback);
        // Text of the failure of the calling thread's last update, or null when it
        // succeeded or none ran. Valid until that thread's next update.
        CORV_API const char *GetErrorMessage();
    }
} // namespace CorvUpdate

#endif
