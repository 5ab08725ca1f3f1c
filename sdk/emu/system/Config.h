// The emulated cameras a system discovers. Default: one GigE Vision interface with a
// monochrome and a Bayer colour camera. CORVANTIS_EMU_CAMERAS=<n> asks for n cameras
// (alternating mono and colour); CORVANTIS_EMU_CONFIG=<file> lists them, one section each:
//
//     # comments start with '#' or ';'
//     [camera]
//     model = stereo            # mono, color, stereo (two streams) or polarized
//     serial = 22000001         # letters, digits, '-' and '_'; unique
//     sensor = 1440x1080        # or width = / height =; multiples of 4 and 2
//     interface = USB3Vision    # GigEVision (default) or USB3Vision
//     user_id = left            # DeviceUserID
//
// The file wins over the count. Errors name the file and line.
#pragma once

#include <string>
#include <vector>

#include "EmuDeviceTables.h"

namespace Corvantis
{
    namespace Emu
    {
        struct CameraConfig
        {
            const ModelInfo *model = nullptr;
            std::string serial;
            unsigned sensorWidth = 0;
            unsigned sensorHeight = 0;
            bool usb = false;
            std::string userID;
        };

        // Reads the environment; throws Corvantis::Exception (CORVANTIS_ERR_INVALID_PARAMETER)
        // with a message naming the problem.
        std::vector<CameraConfig> LoadCameraConfig();
        // Parses a configuration text (where names the source in messages).
        std::vector<CameraConfig> ParseCameraConfig(const std::string &text, const std::string &where);
        const ModelInfo *FindModel(const std::string &key);
    } // namespace Emu
} // namespace Corvantis
