#include <Corvantis/Corvantis.h>

#include <atomic>

// The emulated cameras have no updatable firmware: every entry point reports failure
// and leaves the reason for GetErrorMessage.
namespace CorvUpdate
{
    namespace
    {
        std::atomic<UpdatorProgressCallback> g_progress{nullptr};
        std::atomic<UpdatorMessageCallback> g_message{nullptr};
        std::atomic<const char *> g_lastError{nullptr};

        const char kNotImplemented[] = "Firmware update is not implemented";

        int Fail()
        {
            g_lastError = kNotImplemented;
            if (UpdatorMessageCallback cb = g_message.load())
                cb(kNotImplemented);
            return Corvantis::CORVANTIS_ERR_NOT_IMPLEMENTED;
        }
    } // namespace

    extern "C"
    {
        int UpdateFirmwareConsole(int, char **) { return Fail(); }
        int UpdateFirmwareGUI(std::string) { return Fail(); }
        int UpdateFirmware(std::vector<std::string>) { return Fail(); }
        void SetProgressCallback(UpdatorProgressCallback callback) { g_progress = callback; }
        void SetMessageCallback(UpdatorMessageCallback callback) { g_message = callback; }
        const char *GetErrorMessage() { return g_lastError.load(); }
    }
} // namespace CorvUpdate
