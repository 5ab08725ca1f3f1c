// The SDK's own log: every part of the emulator writes its operations here (category,
// priority, thread name, nested diagnostic context, time stamp). Messages at or above the
// system's priority level go to the registered logging handlers, on the writing thread.
#pragma once

#include <Corvantis/Corvantis.h>

#include <string>

namespace Corvantis
{
    namespace Emu
    {
        // Writes one message. Cheap when no handler listens at that priority.
        void Log(int priority, const char *category, const std::string &message);
        inline void LogError(const char *category, const std::string &m) { Log(CORVANTIS_LOG_LEVEL_ERROR, category, m); }
        inline void LogWarn(const char *category, const std::string &m) { Log(CORVANTIS_LOG_LEVEL_WARN, category, m); }
        inline void LogInfo(const char *category, const std::string &m) { Log(CORVANTIS_LOG_LEVEL_INFO, category, m); }
        inline void LogDebug(const char *category, const std::string &m) { Log(CORVANTIS_LOG_LEVEL_DEBUG, category, m); }
        // Whether a message of that priority would reach a handler (to skip building texts).
        bool LogWanted(int priority);

        // Nested diagnostic context of the calling thread for a scope (e.g. a serial number).
        class LogContext
        {
          public:
            explicit LogContext(const std::string &ndc);
            ~LogContext();
            LogContext(const LogContext &) = delete;
            LogContext &operator=(const LogContext &) = delete;

          private:
            size_t m_previous;
        };

        // Names the calling thread in log messages ("Stream 21100001/0"); the SDK's threads
        // set it when they start. Other threads are named "Thread <id>".
        void SetThreadName(const std::string &name);

        namespace Logging
        {
            void Register(LoggingEventHandler &handler);   // throws when registered already
            void Unregister(LoggingEventHandler &handler); // throws when not registered
            void UnregisterAll();
            void SetLevel(CorvantisLogLevel level);
            CorvantisLogLevel Level();
        } // namespace Logging
    } // namespace Emu
} // namespace Corvantis
