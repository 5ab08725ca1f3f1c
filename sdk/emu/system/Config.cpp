/*
 * Builds the list of emulated camera settings. It reads either a file named by one environment
 * variable or a camera count from another. ParseCameraConfig reads the text line by line: each
 * [camera] header opens a new entry, and following key = value lines fill it in. When a section
 * ends, Finish adds defaults and checks the sensor size. After the last section, serials are
 * checked for uniqueness across all cameras. Every problem throws through Fail with a message
 * naming the source and, for most, the line.
 */
#include "Config.h"

#include <Corvantis/Corvantis.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace Corvantis
{
    namespace Emu
    {
        namespace
        {
            // Every configuration error is thrown as an invalid-parameter exception carrying msg.
            [[noreturn]] void Fail(const std::string &msg)
            {
                CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, msg.c_str());
            }

            // Strips whitespace at both ends; a string of only whitespace becomes empty.
            std::string Trim(const std::string &s)
            {
                size_t b = 0, e = s.size();
                while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
                    ++b;
                while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
                    --e;
                return s.substr(b, e - b);
            }

            std::string Lower(std::string s)
            {
                for (char &c : s)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                return s;
            }

            // Takes plain decimal digits only, so signs, spaces and hex are rejected. The limit of
            // 9 digits keeps stoul below 2^32. "0" is accepted.
            bool ParseUnsigned(const std::string &s, unsigned &out)
            {
                if (s.empty() || s.size() > 9)
                    return false;
                for (char c : s)
                    if (!std::isdigit(static_cast<unsigned char>(c)))
                        return false;
                out = static_cast<unsigned>(std::stoul(s));
                return true;
            }

            // Camera i gets the fixed base plus i, so default serials differ by index.
            std::string DefaultSerial(size_t i) { return std::to_string(21100001u + i); }

            // The order matters. A model is required before its default sensor size can fill a
            // zero width or height. The serial is defaulted before the size checks, so their
            // messages can name it. Width must be a multiple of 4 from 16 to 16384, so 1920 passes
            // and 1922 fails. Height must be even within the same bounds.
            void Finish(CameraConfig &c, size_t index, const std::string &where)
            {
                if (!c.model)
                    Fail(where + ": camera " + std::to_string(index + 1) + " has no model");
                if (c.serial.empty())
                    c.serial = DefaultSerial(index);
                if (!c.sensorWidth)
                    c.sensorWidth = c.model->sensorWidth;
                if (!c.sensorHeight)
                    c.sensorHeight = c.model->sensorHeight;
                if (c.sensorWidth < 16 || c.sensorWidth > 16384 || c.sensorWidth % 4)
                    Fail(where + ": camera " + c.serial + ": sensor width " + std::to_string(c.sensorWidth) +
                         " must be a multiple of 4 between 16 and 16384");
                if (c.sensorHeight < 16 || c.sensorHeight > 16384 || c.sensorHeight % 2)
                    Fail(where + ": camera " + c.serial + ": sensor height " + std::to_string(c.sensorHeight) +
                         " must be a multiple of 2 between 16 and 16384");
            }
        } // namespace

        // Matching ignores case, and the spellings colour and polarised are accepted. The first
        // entry of kModels whose key matches is returned, or nullptr.
        const ModelInfo *FindModel(const std::string &key)
        {
            std::string k = Lower(key);
            if (k == "colour")
                k = "color";
            if (k == "polarised")
                k = "polarized";
            for (const ModelInfo &m : kModels)
                if (k == m.key)
                    return &m;
            return nullptr;
        }

        std::vector<CameraConfig> ParseCameraConfig(const std::string &text, const std::string &where)
        {
            std::vector<CameraConfig> out;
            std::istringstream in(text);
            std::string raw;
            int lineNo = 0;
            bool inCamera = false;
            std::set<std::string> seenKeys;
            while (std::getline(in, raw))
            {
                ++lineNo;
                std::string at = where + ":" + std::to_string(lineNo);
                std::string line = raw;
                // A '#' or ';' anywhere starts a comment, even inside quotes, so no value can
                // contain these characters.
                size_t hash = line.find_first_of("#;");
                if (hash != std::string::npos)
                    line = line.substr(0, hash);
                line = Trim(line);
                if (line.empty())
                    continue;
                if (line.front() == '[')
                {
                    if (line.back() != ']')
                        Fail(at + ": section header must end with ']'");
                    // Section names ignore case and surrounding spaces, so "[ Camera ]" is
                    // accepted.
                    std::string name = Lower(Trim(line.substr(1, line.size() - 2)));
                    if (name != "camera")
                        Fail(at + ": unknown section [" + name + "] (expected [camera])");
                    // The previous camera is finished only when the next header appears. Its
                    // errors therefore name the file and not a line.
                    if (inCamera)
                        Finish(out.back(), out.size() - 1, where);
                    out.emplace_back();
                    inCamera = true;
                    // Duplicate-key checks apply only within one camera.
                    seenKeys.clear();
                    continue;
                }
                size_t eq = line.find('=');
                if (eq == std::string::npos)
                    Fail(at + ": expected 'key = value' or '[camera]'");
                // A setting before the first [camera] line is an error.
                if (!inCamera)
                    Fail(at + ": settings must follow a [camera] line");
                std::string key = Lower(Trim(line.substr(0, eq)));
                std::string value = Trim(line.substr(eq + 1));
                // One pair of matching quotes is stripped; mixed quote marks are left as they are.
                if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                    value = value.substr(1, value.size() - 2);
                // Keys are compared after lowercasing. sensor and width count as different keys,
                // so a later one overwrites the earlier size, and so do user_id and userid.
                if (!seenKeys.insert(key).second)
                    Fail(at + ": '" + key + "' given twice for this camera");
                CameraConfig &c = out.back();
                if (key == "model")
                {
                    c.model = FindModel(value);
                    if (!c.model)
                        Fail(at + ": unknown model '" + value + "' (expected mono, color, stereo or polarized)");
                }
                else if (key == "serial")
                {
                    if (value.empty() || value.size() > 32)
                        Fail(at + ": serial must have 1 to 32 characters");
                    for (char ch : value)
                        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_')
                            Fail(at + ": serial '" + value + "' may hold only letters, digits, '-' and '_'");
                    c.serial = value;
                }
                else if (key == "sensor")
                {
                    // The 'x' is searched in a lowercased copy. Lowercasing keeps the length, so
                    // the index also splits the original value.
                    size_t x = Lower(value).find('x');
                    if (x == std::string::npos || !ParseUnsigned(Trim(value.substr(0, x)), c.sensorWidth) ||
                        !ParseUnsigned(Trim(value.substr(x + 1)), c.sensorHeight))
                        Fail(at + ": sensor must read <width>x<height>, for example 1920x1200");
                }
                else if (key == "width" || key == "height")
                {
                    unsigned v;
                    if (!ParseUnsigned(value, v))
                        Fail(at + ": " + key + " must be a positive integer");
                    (key == "width" ? c.sensorWidth : c.sensorHeight) = v;
                }
                else if (key == "interface")
                {
                    std::string v = Lower(value);
                    if (v == "gigevision" || v == "gige" || v == "gev")
                        c.usb = false;
                    else if (v == "usb3vision" || v == "usb3" || v == "u3v")
                        c.usb = true;
                    else
                        Fail(at + ": unknown interface '" + value + "' (expected GigEVision or USB3Vision)");
                }
                else if (key == "user_id" || key == "userid")
                {
                    if (value.size() > 63)
                        Fail(at + ": user_id is longer than 63 characters");
                    c.userID = value;
                }
                else
                    Fail(at + ": unknown key '" + key + "' (expected model, serial, sensor, width, height, "
                                                        "interface or user_id)");
            }
            // The last camera has no following header, so it is finished here.
            if (inCamera)
                Finish(out.back(), out.size() - 1, where);
            // The check runs after defaults are filled, so an explicit serial that clashes with a
            // default serial is also caught.
            std::set<std::string> serials;
            for (const CameraConfig &c : out)
                if (!serials.insert(c.serial).second)
                    Fail(where + ": serial " + c.serial + " is used twice");
            return out;
        }

        std::vector<CameraConfig> LoadCameraConfig()
        {
            if (const char *path = std::getenv("CORVANTIS_EMU_CONFIG"))
            {
                // An empty CORVANTIS_EMU_CONFIG is ignored, and the camera count applies instead.
                if (*path)
                {
                    std::ifstream f(path);
                    if (!f)
                        Fail(std::string("CORVANTIS_EMU_CONFIG: cannot read '") + path + "'");
                    std::stringstream ss;
                    ss << f.rdbuf();
                    return ParseCameraConfig(ss.str(), path);
                }
            }
            size_t count = 2;
            if (const char *n = std::getenv("CORVANTIS_EMU_CAMERAS"))
            {
                unsigned v;
                // An empty count keeps the default of 2. Otherwise the count must be 0 to 64, and
                // 0 gives an empty list.
                if (*n && (!ParseUnsigned(Trim(n), v) || v > 64))
                    Fail(std::string("CORVANTIS_EMU_CAMERAS: '") + n + "' is not a camera count from 0 to 64");
                if (*n)
                    count = v;
            }
            std::vector<CameraConfig> out(count);
            for (size_t i = 0; i < count; ++i)
            {
                // Even indices are mono and odd ones color, each with the user ID cam plus its
                // index.
                out[i].model = FindModel(i % 2 ? "color" : "mono");
                out[i].userID = "cam" + std::to_string(i);
                Finish(out[i], i, "CORVANTIS_EMU_CAMERAS");
            }
            return out;
        }
    } // namespace Emu
} // namespace Corvantis
