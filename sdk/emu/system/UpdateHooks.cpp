// Hooks of the firmware updater (libCorvUpdate): which model a serial number names, and the
// firmware version a camera reports after an update.
#include <map>
#include <mutex>
#include <string>

#include "Config.h"
#include "SystemCore.h"

namespace Corvantis
{
    namespace Emu
    {
        namespace
        {
            std::mutex g_versionsMutex;
            // Maps serial number to the version set by an update. The map is created on first use
            // and never freed, so no destructor runs for it at program exit.
            std::map<std::string, std::string> &Versions()
            {
                static auto *versions = new std::map<std::string, std::string>();
                return *versions;
            }

            // Finds a camera by exact serial match. The returned pointer points into configs and
            // is usable only while that vector lives.
            const CameraConfig *Find(const std::vector<CameraConfig> &configs, const char *serial)
            {
                for (const CameraConfig &c : configs)
                    if (c.serial == serial)
                        return &c;
                return nullptr;
            }
        } // namespace

        std::string FirmwareVersion(const std::string &serial)
        {
            std::lock_guard<std::mutex> lock(g_versionsMutex);
            auto it = Versions().find(serial);
            // A camera whose version was never set reports the fixed default. Entries are never
            // removed, so a set version stays.
            return it == Versions().end() ? std::string("4.2.0.46") : it->second;
        }
    } // namespace Emu
} // namespace Corvantis

using namespace Corvantis::Emu;

extern "C" CORV_API const char *corv_emu_find_camera_model(const char *serial)
{
    if (!serial)
        return nullptr;
    try
    {
        std::vector<CameraConfig> configs = LoadCameraConfig();
        const CameraConfig *c = Find(configs, serial);
        return c ? c->model->modelName : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}

extern "C" CORV_API int corv_emu_set_firmware_version(const char *serial, const char *version)
{
    // Returns 1 for a null argument, an unknown serial or any exception, and 2 while the camera is
    // initialised. A later call for the same serial overwrites the stored version.
    if (!serial || !version)
        return 1;
    try
    {
        std::vector<CameraConfig> configs = LoadCameraConfig();
        if (!Find(configs, serial))
            return 1;
        if (SystemCore::Get().IsCameraInitialized(serial))
            return 2;
        std::lock_guard<std::mutex> lock(g_versionsMutex);
        Versions()[serial] = version;
        return 0;
    }
    catch (...)
    {
        return 1;
    }
}
