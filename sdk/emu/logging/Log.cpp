/*
 * Keeps the process-wide list of logging handlers and the priority level, and turns each wanted
 * message into a record that is handed, on the calling thread, to every handler in a copy of that
 * list. Log first asks LogWanted, which reads only two atomics (the level and whether any handler
 * exists), so unwanted calls return before any text is built. Per-thread state supplies the thread
 * name, the context stack that LogContext pushes and pops, and a depth counter that bounds logging
 * from inside handlers. Register, Unregister and UnregisterAll keep the any-handler flag in step
 * with the registry.
 */
#include "Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "../events/Registry.h"

namespace Corvantis
{
    namespace Emu
    {
        namespace
        {
            // One message: the texts live as long as a handle to the record.
            class LogRecord : public LoggingEventData
            {
              public:
                // Every text is taken by value and moved in, so the record owns its copies and the
                // pointers the getters return stay valid for as long as a handle to the record
                // lives.
                LogRecord(int priority, std::string category, std::string message, std::string ndc, std::string thread,
                          std::string timestamp)
                    : m_priority(priority), m_category(std::move(category)), m_message(std::move(message)),
                      m_ndc(std::move(ndc)), m_thread(std::move(thread)), m_timestamp(std::move(timestamp))
                {
                }
                const char *GetCategoryName() override { return m_category.c_str(); }
                const char *GetLogMessage() override { return m_message.c_str(); }
                // An empty context stack is reported as a null pointer rather than as an empty
                // string.
                const char *GetNDC() override { return m_ndc.empty() ? nullptr : m_ndc.c_str(); }
                int GetPriority() override { return m_priority; }
                const char *GetPriorityName() override { return PriorityName(m_priority); }
                const char *GetThreadName() override { return m_thread.c_str(); }
                const char *GetTimestamp() override { return m_timestamp.c_str(); }

                // Any value that matches no level is reported as NOTSET rather than rejected.
                static const char *PriorityName(int p)
                {
                    switch (p)
                    {
                    case CORVANTIS_LOG_LEVEL_FATAL: return "FATAL";
                    case CORVANTIS_LOG_LEVEL_ALERT: return "ALERT";
                    case CORVANTIS_LOG_LEVEL_CRIT: return "CRIT";
                    case CORVANTIS_LOG_LEVEL_ERROR: return "ERROR";
                    case CORVANTIS_LOG_LEVEL_WARN: return "WARN";
                    case CORVANTIS_LOG_LEVEL_NOTICE: return "NOTICE";
                    case CORVANTIS_LOG_LEVEL_INFO: return "INFO";
                    case CORVANTIS_LOG_LEVEL_DEBUG: return "DEBUG";
                    default: return "NOTSET";
                    }
                }

              private:
                int m_priority;
                std::string m_category, m_message, m_ndc, m_thread, m_timestamp;
            };

            Events::Registry &Handlers()
            {
                // Allocated once and never deleted, so the registry still exists when messages are
                // written during static destruction at process exit.
                static Events::Registry *r = new Events::Registry;
                return *r;
            }
            // A message passes only when its priority number is at most this level, so a negative
            // level silences everything.
            std::atomic<int> g_level{CORVANTIS_LOG_LEVEL_ERROR};
            std::atomic<bool> g_any{false}; // any handler registered

            thread_local std::string t_threadName;
            thread_local std::vector<std::string> t_ndc;
            // depth of nested deliveries on this thread (a handler that logs through the SDK)
            thread_local int t_depth = 0;
            constexpr int kMaxDepth = 4;

            // Names the thread from its kernel thread id on first use (for example "Thread 4711")
            // unless SetThreadName ran first; the name is then cached for the thread.
            const std::string &ThreadName()
            {
                if (t_threadName.empty())
                    t_threadName = "Thread " + std::to_string(static_cast<long>(::syscall(SYS_gettid)));
                return t_threadName;
            }

            std::string Now()
            {
                auto now = std::chrono::system_clock::now();
                std::time_t secs = std::chrono::system_clock::to_time_t(now);
                // The modulo keeps only the sub-second part of the epoch count: 250000
                // microseconds past the second prints as ".250000" after the local time of day.
                auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
                std::tm tm{};
                localtime_r(&secs, &tm);
                char buf[48];
                std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%06ld", tm.tm_year + 1900, tm.tm_mon + 1,
                              tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<long>(us));
                return buf;
            }

            // Joins this thread's context entries with single spaces, outermost first: contexts
            // "21100001" and then "cam" give "21100001 cam".
            std::string Ndc()
            {
                std::string s;
                for (const std::string &p : t_ndc)
                {
                    if (!s.empty())
                        s += ' ';
                    s += p;
                }
                return s;
            }
        } // namespace

        bool LogWanted(int priority)
        {
            // Both loads are relaxed, so a level or handler change made on another thread may be
            // seen slightly late; that only decides whether a single message is dropped.
            const int level = g_level.load(std::memory_order_relaxed);
            return g_any.load(std::memory_order_relaxed) && level >= 0 && priority <= level;
        }

        void Log(int priority, const char *category, const std::string &message)
        {
            // The depth check stops a handler that logs from recursing without end: the outermost
            // call and three nested ones are delivered, and a message written at the fifth level
            // is dropped.
            if (!LogWanted(priority) || t_depth >= kMaxDepth)
                return;
            // Handlers are called from a copy of the list, so a handler registered or removed
            // meanwhile, even by a handler itself, does not disturb the loop; an empty copy means
            // the last handler left after the flag was read.
            std::vector<Events::SlotPtr> slots = Handlers().Snapshot();
            if (slots.empty())
                return;
            // A null category becomes "Corvantis". One shared record goes to every handler.
            LoggingEventDataPtr record(new LogRecord(priority, category ? category : "Corvantis", message, Ndc(),
                                                     ThreadName(), Now()));
            ++t_depth;
            for (const Events::SlotPtr &s : slots)
            {
                Events::Deliver(s, "Logging event handler", [&](EventHandler &h) {
                    dynamic_cast<ILoggingEventHandler &>(h).OnLogEvent(record);
                }, false); // a failing logging handler would only log its own failure again
            }
            --t_depth;
        }

        // Remembers the stack size before pushing, so the destructor cuts back to it and drops
        // this entry together with anything pushed after it.
        LogContext::LogContext(const std::string &ndc) : m_previous(t_ndc.size()) { t_ndc.push_back(ndc); }
        LogContext::~LogContext() { t_ndc.resize(m_previous); }

        void SetThreadName(const std::string &name) { t_threadName = name; }

        namespace Logging
        {
            void Register(LoggingEventHandler &handler)
            {
                if (!Handlers().Add(&handler))
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The logging handler is already registered");
                g_any = true;
            }

            void Unregister(LoggingEventHandler &handler)
            {
                if (!Handlers().Remove(&handler))
                    CORV_THROW(CORVANTIS_ERR_INVALID_PARAMETER, "The logging handler is not registered");
                // Recomputed from the registry, so the flag turns false only once the last handler
                // is gone.
                g_any = !Handlers().Empty();
            }

            void UnregisterAll()
            {
                Handlers().Clear();
                g_any = false;
            }

            void SetLevel(CorvantisLogLevel level) { g_level = static_cast<int>(level); }
            CorvantisLogLevel Level() { return static_cast<CorvantisLogLevel>(g_level.load()); }
        } // namespace Logging
    } // namespace Emu
} // namespace Corvantis
