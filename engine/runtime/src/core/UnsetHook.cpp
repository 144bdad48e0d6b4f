/*
 * Logs a call to an unset hook once per name, if reports are enabled and developer mode is on; the
 * names seen stay in a set guarded by s_mutex.
 */
#include "cv/UnsetHook.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include "cv/Core.h"
#include "cv/ProgramConfig.h"

namespace
{
std::mutex s_mutex;
std::atomic<bool> s_enabled{false};
std::set<std::string>& Reported()
{
    // Built on first use, so it doesn't depend on initialization order between source files.
    static std::set<std::string> reported;
    return reported;
}
} // namespace

void CV_Core_ReportUnsetHook(const char* name)
{
    if (name == nullptr || !s_enabled.load() || !CV_Core_IsDeveloperModeEnabled())
    {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (!Reported().insert(name).second)
        {
            return;
        }
    }
    CV_Core_Log(CV_LOG_ERROR, "Unset hook '%s' called.", name);
}

void CV_Core_EnableUnsetHookReports(bool enabled)
{
    s_enabled.store(enabled);
}

int CV_Core_GetUnsetHookReportCount()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return (int)Reported().size();
}
