// What the updater needs from the camera emulator in libCorvantis (emulator-private).
#pragma once

extern "C"
{
    // DeviceModelName of the camera with this serial number, or null.
    __attribute__((visibility("default"))) const char *corv_emu_find_camera_model(const char *serial);
    // 0 on success, kCameraInUse while the camera is initialised, other values for an
    // unknown camera. Cameras enumerated afterwards report the version.
    __attribute__((visibility("default"))) int corv_emu_set_firmware_version(const char *serial,
                                                                              const char *version);
}

namespace corv_update
{
    constexpr int kCameraInUse = 2;
} // namespace corv_update
