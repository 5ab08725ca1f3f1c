// The emulated firmware updater: parses the arguments, reads and checks a firmware file,
// and sets the emulated camera's firmware version through the camera emulator's hooks.
#include <Corvantis/Corvantis.h>

#include "UpdateHooks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace CorvUpdate
{
    namespace
    {
        using namespace Corvantis;

        // Both are loaded at each report, so a callback set from another thread during an update
        // takes effect at its next report. Null means no report.
        std::atomic<UpdatorProgressCallback> g_progress{nullptr};
        std::atomic<UpdatorMessageCallback> g_message{nullptr};
        // Held for the whole of Run, so updates in the process run one after another; a second
        // thread waits here until the first finishes.
        std::mutex g_updateLock;

        // Per thread, like errno: a concurrent update elsewhere never changes the text a
        // caller is reading.
        thread_local std::string t_error;
        // t_failed decides whether GetErrorMessage returns the text. t_inUpdate is true only while
        // this thread is inside Run.
        thread_local bool t_failed = false;
        thread_local bool t_inUpdate = false;

        // The first 8 bytes of every firmware file must equal these, and Check tests them before
        // anything else.
        constexpr char kMagic[8] = {'C', 'O', 'R', 'V', 'F', 'W', '0', '1'};
        // Width of the model and version fields: printable text padded with NULs, at most 31
        // characters.
        constexpr size_t kFieldSize = 32;
        // Magic at offset 0 (8 bytes), model at 8 (32), version at 40 (32) and the little-endian
        // payload length at 72 (4): 8 + 32 + 32 + 4 = 76. The payload follows, then a 4-byte CRC.
        constexpr size_t kHeaderSize = 76; // magic, model, version, payload length
        constexpr size_t kCrcSize = 4;
        // This is 16,777,216 bytes. With the header and CRC added, it also bounds the file size
        // that ReadFile accepts.
        constexpr uint32_t kMaxPayload = 16u * 1024u * 1024u;
        constexpr int kSteps = 5;

        // Appended to argument errors, and sent through the message callback when help is asked
        // for.
        const char kUsage[] =
            "Usage: -s SERIAL -f FILE\n"
            "  -s, --serial SERIAL  serial number of the camera to update\n"
            "  -f, --file FILE      firmware file for the camera's model\n"
            "  -h, --help           this text";

        // Thrown inside the updater with a Corvantis error code and a text. Run catches it and
        // turns it into its return value and the thread's error text.
        struct Failure
        {
            int code;
            std::string text;
        };

        // The have flags tell an option given twice from one given once, and a missing option from
        // one given with an empty value.
        struct Options
        {
            std::string serial;
            std::string file;
            bool haveSerial = false;
            bool haveFile = false;
            bool help = false;
        };

        [[noreturn]] void Throw(int code, const std::string &text) { throw Failure{code, text}; }

        // Little-endian: the bytes 01 02 00 00 give 0x0201, which is 513.
        uint32_t ReadLE32(const uint8_t *p)
        {
            return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        }

        // ------------------------------------------------------------------ callbacks
        void Message(const std::string &text)
        {
            // A nonzero return from the message function aborts the update with
            // CORVANTIS_ERR_ABORT.
            if (UpdatorMessageCallback cb = g_message.load())
                if (cb(text.c_str()) != 0)
                    Throw(CORVANTIS_ERR_ABORT, "The update was stopped by the message function.");
        }

        void Progress(const char *what, unsigned percent, int step)
        {
            // Passes the current step and kSteps. A nonzero return aborts the update just as the
            // message function can.
            if (UpdatorProgressCallback cb = g_progress.load())
                if (cb(what, percent, step, kSteps) != 0)
                    Throw(CORVANTIS_ERR_ABORT, "The update was stopped by the progress function.");
        }

        // ------------------------------------------------------------------ arguments
        void Parse(const std::vector<std::string> &args, Options &o)
        {
            // Gets an option's value: the part after '=' if there was one, otherwise the next
            // argument, which is used up by advancing i. An option that comes last without '='
            // fails.
            auto value = [&](size_t &i, const std::string &opt, const std::string &inlineValue,
                             bool hasInline) -> std::string {
                if (hasInline)
                    return inlineValue;
                if (i + 1 >= args.size())
                    Throw(CORVANTIS_ERR_INVALID_PARAMETER, "Option " + opt + " needs a value.");
                return args[++i];
            };
            for (size_t i = 0; i < args.size(); ++i)
            {
                std::string a = args[i];
                std::string inlineValue;
                bool hasInline = false;
                // Only long options are split at '='. "--serial=X" gives serial X, while "-s=X" is
                // an unknown option; "--serial=" gives an empty value, which is rejected after the
                // loop.
                if (a.compare(0, 2, "--") == 0)
                {
                    size_t eq = a.find('=');
                    if (eq != std::string::npos)
                    {
                        inlineValue = a.substr(eq + 1);
                        a = a.substr(0, eq);
                        hasInline = true;
                    }
                }
                // Help does not stop the loop. Later arguments are still checked, and any error
                // among them is reported instead of the help text.
                if (a == "-h" || a == "--help")
                {
                    if (hasInline)
                        Throw(CORVANTIS_ERR_INVALID_PARAMETER, "Option --help takes no value.");
                    o.help = true;
                }
                else if (a == "-s" || a == "--serial")
                {
                    if (o.haveSerial)
                        Throw(CORVANTIS_ERR_INVALID_PARAMETER, "The serial number is given twice.");
                    o.serial = value(i, a, inlineValue, hasInline);
                    o.haveSerial = true;
                }
                else if (a == "-f" || a == "--file")
                {
                    if (o.haveFile)
                        Throw(CORVANTIS_ERR_INVALID_PARAMETER, "The firmware file is given twice.");
                    o.file = value(i, a, inlineValue, hasInline);
                    o.haveFile = true;
                }
                else if (!a.empty() && a[0] == '-')
                    Throw(CORVANTIS_ERR_INVALID_PARAMETER, "Unknown option '" + a + "'.\n" + kUsage);
                else
                    Throw(CORVANTIS_ERR_INVALID_PARAMETER, "Unexpected argument '" + a + "'.\n" + kUsage);
            }
            // With help given, a missing serial or file is no error; Run then only sends the usage
            // text.
            if (o.help)
                return;
            if (!o.haveSerial || o.serial.empty())
                Throw(CORVANTIS_ERR_INVALID_PARAMETER, "No camera serial number given (-s SERIAL).\n" + std::string(kUsage));
            if (!o.haveFile || o.file.empty())
                Throw(CORVANTIS_ERR_INVALID_PARAMETER, "No firmware file given (-f FILE).\n" + std::string(kUsage));
        }

        // Words of a command line: blanks separate, "..." and '...' keep blanks.
        std::vector<std::string> SplitCommandLine(const std::string &line)
        {
            // inWord notes that a word has begun even while it is still empty, so a pair of quotes
            // alone gives an empty word.
            std::vector<std::string> words;
            std::string cur;
            bool inWord = false;
            char quote = 0;
            for (char ch : line)
            {
                // Inside quotes every character, blanks included, is kept until the same quote
                // character closes them, and the other quote character is literal. Example: a"b
                // c"d is the single word ab cd.
                if (quote)
                {
                    if (ch == quote)
                        quote = 0;
                    else
                        cur += ch;
                }
                else if (ch == '"' || ch == '\'')
                {
                    quote = ch;
                    inWord = true;
                }
                else if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r')
                {
                    if (inWord)
                        words.push_back(cur);
                    cur.clear();
                    inWord = false;
                }
                else
                {
                    cur += ch;
                    inWord = true;
                }
            }
            // An unclosed quote fails instead of taking the rest of the line as a word.
            if (quote)
                Throw(CORVANTIS_ERR_INVALID_PARAMETER, "The command line has an unterminated quote.");
            if (inWord)
                words.push_back(cur);
            return words;
        }

        // ------------------------------------------------------------------ the file
        struct Firmware
        {
            std::string model;
            std::string version;
            uint32_t payloadSize = 0;
        };

        // Reads the whole file into memory, once it is known to be a regular file no larger than a
        // complete firmware file can be.
        std::vector<uint8_t> ReadFile(const std::string &path)
        {
            // non-blocking, so that a FIFO cannot hang the update; only regular files pass
            int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                Throw(CORVANTIS_ERR_IO, "Cannot open firmware file '" + path + "': " + std::strerror(errno) + ".");
            // Closes the descriptor on every way out, including each Throw below.
            struct Closer
            {
                int fd;
                ~Closer() { close(fd); }
            } closer{fd};
            struct stat st;
            if (fstat(fd, &st) != 0)
                Throw(CORVANTIS_ERR_IO, "Cannot read firmware file '" + path + "': " + std::strerror(errno) + ".");
            if (!S_ISREG(st.st_mode))
                Throw(CORVANTIS_ERR_IO, "Firmware file '" + path + "' is not a regular file.");
            // The limit is 76 + 16,777,216 + 4 = 16,777,296 bytes. A larger file could never pass
            // Check, so it is refused before memory is reserved.
            const uint64_t limit = kHeaderSize + uint64_t(kMaxPayload) + kCrcSize;
            if (uint64_t(st.st_size) > limit)
                Throw(CORVANTIS_ERR_INVALID_BUFFER, "Firmware file '" + path + "' is too large (" +
                                                        std::to_string(st.st_size) + " bytes; at most " +
                                                        std::to_string(limit) + ").");
            std::vector<uint8_t> data(size_t(st.st_size));
            size_t got = 0;
            // read may return fewer bytes than asked or be interrupted. The loop goes on until the
            // size from fstat is filled or the file ends early.
            while (got < data.size())
            {
                ssize_t n = read(fd, data.data() + got, data.size() - got);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    Throw(CORVANTIS_ERR_IO, "Cannot read firmware file '" + path + "': " + std::strerror(errno) + ".");
                if (n == 0)
                    break;
                got += size_t(n);
            }
            // The file ended before the size that fstat reported, so it shrank in between.
            if (got != data.size())
                Throw(CORVANTIS_ERR_IO, "Firmware file '" + path + "' changed while it was read.");
            return data;
        }

        // Reads the 32-byte text field at p. The text runs to the first NUL, must be 1 to 31
        // printable ASCII characters, and every byte after it must be zero. Example: "M1" followed
        // by 30 zeros gives n = 2.
        std::string Field(const uint8_t *p, const char *what, const std::string &path)
        {
            size_t n = 0;
            while (n < kFieldSize && p[n])
                ++n;
            if (n == kFieldSize)
                Throw(CORVANTIS_ERR_INVALID_BUFFER, "Firmware file '" + path + "': the " + what + " is not terminated.");
            if (n == 0)
                Throw(CORVANTIS_ERR_INVALID_BUFFER, "Firmware file '" + path + "': the " + what + " is empty.");
            for (size_t i = 0; i < kFieldSize; ++i)
            {
                bool ok = i < n ? (p[i] >= 0x20 && p[i] < 0x7F) : p[i] == 0;
                if (!ok)
                    Throw(CORVANTIS_ERR_INVALID_BUFFER,
                          "Firmware file '" + path + "': the " + what + " holds invalid characters.");
            }
            return std::string(reinterpret_cast<const char *>(p), n);
        }

        // The magic is checked first, so an unrelated file is reported as "not a firmware file".
        // Then the size must match the declared payload exactly, then the CRC. The text fields
        // come last, so a damaged file is reported as damaged.
        Firmware Check(const std::vector<uint8_t> &data, const std::string &path)
        {
            if (data.size() < sizeof kMagic || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0)
                Throw(CORVANTIS_ERR_INVALID_BUFFER, "'" + path + "' is not a firmware file (bad magic).");
            if (data.size() < kHeaderSize + kCrcSize)
                Throw(CORVANTIS_ERR_INVALID_BUFFER, "Firmware file '" + path + "' is truncated (" +
                                                        std::to_string(data.size()) + " bytes).");
            Firmware fw;
            fw.payloadSize = ReadLE32(data.data() + 72);
            // For example, a payload of 1000 bytes needs a file of exactly 76 + 1000 + 4 = 1080
            // bytes.
            if (fw.payloadSize == 0 || fw.payloadSize > kMaxPayload)
                Throw(CORVANTIS_ERR_INVALID_BUFFER, "Firmware file '" + path + "' declares a payload of " +
                                                        std::to_string(fw.payloadSize) + " bytes.");
            const uint64_t expected = kHeaderSize + uint64_t(fw.payloadSize) + kCrcSize;
            if (data.size() < expected)
                Throw(CORVANTIS_ERR_INVALID_BUFFER, "Firmware file '" + path + "' is truncated (" +
                                                        std::to_string(data.size()) + " of " +
                                                        std::to_string(expected) + " bytes).");
            if (data.size() > expected)
                Throw(CORVANTIS_ERR_INVALID_BUFFER, "Firmware file '" + path + "' has " +
                                                        std::to_string(data.size() - expected) +
                                                        " bytes after its checksum.");
            const size_t body = size_t(expected - kCrcSize);
            const uint32_t stored = ReadLE32(data.data() + body);
            // The zlib CRC-32 covers the header and payload, everything before the stored value.
            // body is at most 16,777,292, so it fits in uInt.
            const uint32_t actual = uint32_t(crc32(0L, data.data(), uInt(body)));
            if (stored != actual)
                Throw(CORVANTIS_ERR_INVALID_BUFFER, "Firmware file '" + path + "' is damaged (checksum mismatch).");
            fw.model = Field(data.data() + 8, "model name", path);
            fw.version = Field(data.data() + 40, "version", path);
            return fw;
        }

        // ------------------------------------------------------------------ the update
        void Install(const Options &o)
        {
            // Steps and percentages: reading is step 1 at 0%, verifying is 2 at 10%, checking the
            // camera is 3 at 20%, writing is 4 from 20% to 90%, and restarting is 5 at 100%.
            Progress("Reading firmware file", 0, 1);
            std::vector<uint8_t> data = ReadFile(o.file);
            Progress("Verifying firmware file", 10, 2);
            Firmware fw = Check(data, o.file);
            Progress("Checking camera", 20, 3);
            const char *model = corv_emu_find_camera_model(o.serial.c_str());
            if (!model)
                Throw(CORVANTIS_ERR_INVALID_ID, "No camera with serial number '" + o.serial + "' was found.");
            // The model name in the file must equal the camera's model exactly, letter case
            // included.
            if (fw.model != model)
                Throw(CORVANTIS_ERR_INVALID_VALUE, "The firmware is for model " + fw.model + ", camera " + o.serial +
                                                       " is a " + model + ".");
            // The message function can still abort here, before the camera's version changes.
            Message("Updating camera " + o.serial + " (" + model + ") to firmware " + fw.version + ".");
            // the payload goes to the camera in blocks; the camera takes it only whole
            const uint32_t block = 64 * 1024;
            // Example: a payload of 100,000 bytes is 2 blocks, giving 2 reports at 55% and 90%. A
            // 16 MiB payload is 256 blocks, capped at 16 reports, running from 24% to 90%.
            const uint32_t blocks = (fw.payloadSize + block - 1) / block;
            const uint32_t reports = blocks < 16 ? blocks : 16;
            for (uint32_t r = 1; r <= reports; ++r)
                Progress("Writing firmware", 20 + 70 * r / reports, 4);
            // Only now is the version stored. Code 2 means the camera is initialised; any other
            // nonzero code means it has gone since the model lookup.
            int rc = corv_emu_set_firmware_version(o.serial.c_str(), fw.version.c_str());
            if (rc == corv_update::kCameraInUse)
                Throw(CORVANTIS_ERR_RESOURCE_IN_USE,
                      "Camera " + o.serial + " is in use; release it (DeInit) before updating its firmware.");
            if (rc != 0)
                Throw(CORVANTIS_ERR_INVALID_ID, "Camera " + o.serial + " is no longer present.");
            // the camera has the new firmware: stopping now changes nothing
            try
            {
                Progress("Restarting camera", 100, 5);
                Message("Camera " + o.serial + " now runs firmware " + fw.version + ".");
            }
            catch (const Failure &)
            {
            }
        }

        // Shared by all entry points. args is the argument list; early, when given, is a failure
        // found before parsing, reported through the same path.
        int Run(const std::vector<std::string> *args, const Failure *early)
        {
            if (t_inUpdate)
            {
                // a callback started another update: refuse rather than deadlock
                t_failed = true;
                t_error = "An update is already running on this thread.";
                return CORVANTIS_ERR_BUSY;
            }
            // The thread's result is cleared only after the lock is taken, and set again only at
            // the end.
            std::lock_guard<std::mutex> g(g_updateLock);
            t_inUpdate = true;
            t_failed = false;
            t_error.clear();
            int rc = 0;
            bool failed = false;
            std::string error;
            try
            {
                // Throwing the early failure into the same handler gives it the same return code,
                // message and error text as any later failure.
                if (early)
                    throw *early;
                Options o;
                Parse(*args, o);
                if (o.help)
                    Message(kUsage);
                else
                    Install(o);
            }
            catch (const Failure &f)
            {
                rc = f.code;
                failed = true;
                error = f.text;
            }
            catch (const std::bad_alloc &)
            {
                rc = CORVANTIS_ERR_OUT_OF_MEMORY;
                failed = true;
                error = "Out of memory.";
            }
            // An abort was asked for by a callback. Every other failure is sent to the message
            // function.
            if (failed && rc != CORVANTIS_ERR_ABORT)
            {
                // tell the user why; a refusal by the message function changes nothing now
                try
                {
                    Message(error);
                }
                catch (const Failure &)
                {
                }
            }
            // set last: a refused nested update inside a callback must not leave its text
            t_failed = failed;
            t_error = error;
            t_inUpdate = false;
            return rc;
        }
    } // namespace

    extern "C"
    {
        // argv[0] is the program name and is skipped. A null argument stops the copying and
        // becomes an early failure, so nothing after it is parsed.
        int UpdateFirmwareConsole(int argc, char **argv)
        {
            std::vector<std::string> args;
            Failure bad{CORVANTIS_ERR_INVALID_PARAMETER, ""};
            if (argc < 1 || !argv)
                bad.text = "The argument list is empty: the program name comes first.\n" + std::string(kUsage);
            else
            {
                for (int i = 1; i < argc && bad.text.empty(); ++i)
                {
                    if (!argv[i])
                        bad.text = "Argument " + std::to_string(i) + " is missing.";
                    else
                        args.emplace_back(argv[i]);
                }
            }
            return Run(&args, bad.text.empty() ? nullptr : &bad);
        }

        // The line is split here. A quoting error is handed to Run, so it still sets the thread's
        // error text and reaches the message function.
        int UpdateFirmwareGUI(std::string args)
        {
            std::vector<std::string> words;
            try
            {
                words = SplitCommandLine(args);
            }
            catch (const Failure &f)
            {
                return Run(nullptr, &f);
            }
            return Run(&words, nullptr);
        }

        // Takes words that are already split, with no program name in front.
        int UpdateFirmware(std::vector<std::string> args) { return Run(&args, nullptr); }

        // May be called at any time, even from another thread during an update; null removes the
        // callback.
        void SetProgressCallback(UpdatorProgressCallback callback) { g_progress = callback; }

        void SetMessageCallback(UpdatorMessageCallback callback) { g_message = callback; }

        // Null after a successful update. The pointer refers to this thread's error text and stays
        // valid until the next update on the same thread replaces it.
        const char *GetErrorMessage() { return t_failed ? t_error.c_str() : nullptr; }
    }
} // namespace CorvUpdate
