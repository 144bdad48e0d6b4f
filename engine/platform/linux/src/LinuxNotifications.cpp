// Local notifications as desktop notifications: kept here while the game runs and shown through libnotify
// when due. libnotify is loaded at run time, so that the game starts where it is not installed.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>

#include "cv/Core.h"
#include "cv/Engine.h"
#include "cv/ExtensionModuleLinux.h"

#ifdef CV_HAVE_LIBNOTIFY_HEADERS
#include <libnotify/notify.h>
#endif

namespace
{
// The few entry points used, as libnotify declares them (gboolean is an int, gchar a char).
typedef int (*NotifyInit)(const char* name);
typedef void* (*NotifyNotificationNew)(const char* summary, const char* body, const char* icon);
typedef int (*NotifyNotificationShow)(void* notification, void** error);
typedef int (*NotifyGetServerInfo)(char** name, char** vendor, char** version, char** specVersion);
typedef void (*ObjectUnref)(void* object);
typedef void (*Free)(void* pointer);
typedef void (*ErrorFree)(void* error);

#ifdef CV_HAVE_LIBNOTIFY_HEADERS
static_assert(sizeof(gboolean) == sizeof(int) && sizeof(gchar) == sizeof(char));
static_assert(std::is_same_v<decltype(&notify_init), gboolean (*)(const char*)>);
static_assert(
    std::is_same_v<decltype(&notify_get_server_info), gboolean (*)(char**, char**, char**, char**)>);
#endif

struct Library
{
    bool tried = false;
    bool loaded = false;
    bool initialised = false;
    bool unavailableSaid = false;
    NotifyInit init = nullptr;
    NotifyNotificationNew create = nullptr;
    NotifyNotificationShow show = nullptr;
    NotifyGetServerInfo serverInfo = nullptr;
    ObjectUnref unref = nullptr;
    Free free = nullptr;
    ErrorFree errorFree = nullptr;
};

// libnotify is not made for several threads: every call goes through this lock.
std::mutex s_lock;
Library s_library;
// Deliveries on their way; shutdown waits for them (for a while), so that none logs into an engine that is
// gone. One that outlasts the wait finds s_engineGone set and stays quiet; s_logLock keeps the check and the
// log line together.
std::atomic<int> s_pending{0};
std::mutex s_logLock;
bool s_engineGone = false;

void LogDelivery(const char* format, const String& id)
{
    std::lock_guard<std::mutex> guard(s_logLock);
    if (!s_engineGone)
    {
        CV_Core_Log(CV_LOG_SYSTEM, format, id.CStr());
    }
}

template <typename T> bool Find(void* handle, const char* name, T* function)
{
    *function = reinterpret_cast<T>(dlsym(handle, name));
    return *function != nullptr;
}

// Under the lock.
bool Load()
{
    Library& library = s_library;
    if (library.tried)
    {
        return library.loaded;
    }
    library.tried = true;
    // Never closed: a notification may still be on its way when the game ends.
    void* handle = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        CV_Core_Log(CV_LOG_SYSTEM, "libnotify is not installed: local notifications are not shown.");
        return false;
    }
    library.loaded = Find(handle, "notify_init", &library.init) &&
                     Find(handle, "notify_notification_new", &library.create) &&
                     Find(handle, "notify_notification_show", &library.show) &&
                     Find(handle, "notify_get_server_info", &library.serverInfo) &&
                     Find(handle, "g_object_unref", &library.unref) &&
                     Find(handle, "g_free", &library.free) &&
                     Find(handle, "g_error_free", &library.errorFree);
    if (!library.loaded)
    {
        CV_Core_Log(CV_LOG_SYSTEM, "libnotify lacks what is needed: local notifications are not shown.");
    }
    return library.loaded;
}

String ProgramTitle()
{
    cv_program_t* program = CVI_GetCurrentProgram();
    return String(program != nullptr && program->title[0] != 0 ? program->title : "CV");
}

// Under the lock: true when a notification service answers on the session bus (asked at every delivery, so
// that a service started later is used).
bool ServiceRunning()
{
    if (!Load())
    {
        return false;
    }
    Library& library = s_library;
    if (!library.initialised)
    {
        library.initialised = library.init(ProgramTitle().CStr()) != 0;
    }
    char* name = nullptr;
    char* vendor = nullptr;
    char* version = nullptr;
    char* specVersion = nullptr;
    const bool running =
        library.initialised && library.serverInfo(&name, &vendor, &version, &specVersion) != 0;
    for (char* text : {name, vendor, version, specVersion})
    {
        if (text != nullptr)
        {
            library.free(text);
        }
    }
    if (!running && !library.unavailableSaid)
    {
        library.unavailableSaid = true;
        CV_Core_Log(CV_LOG_SYSTEM,
                    "No desktop notification service is running: local notifications are not shown.");
    }
    if (running)
    {
        library.unavailableSaid = false;
    }
    return running;
}

void Show(const String& id, const String& summary, const String& body)
{
    std::lock_guard<std::mutex> guard(s_lock);
    if (!ServiceRunning())
    {
        return;
    }
    Library& library = s_library;
    void* notification = library.create(summary.CStr(), body.CStr(), nullptr);
    if (notification == nullptr)
    {
        return;
    }
    void* error = nullptr;
    const bool shown = library.show(notification, &error) != 0;
    if (error != nullptr)
    {
        library.errorFree(error);
    }
    library.unref(notification);
    LogDelivery(shown ? "Local notification %s shown." : "Local notification %s could not be shown.", id);
}

void Deliver(String id, String summary, String body)
{
    LinuxNotificationImplementation::deliver(id, summary, body);
    s_pending.fetch_sub(1);
}

int64_t NowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void (*LinuxNotificationImplementation::deliver)(const String&, const String&, const String&) = &Show;

void LinuxNotificationImplementation::RegisterForNotifications()
{
    // A desktop asks no permission; whether a service runs is said here once.
    std::lock_guard<std::mutex> guard(s_lock);
    ServiceRunning();
}

void LinuxNotificationImplementation::RemoveAllLocalNotifications()
{
    badge = 0;
    scheduled.Empty();
}

void LinuxNotificationImplementation::SetLocalNotification(const char* id, const char* message,
                                                           const char* action, uint32_t seconds)
{
    const char* name = id != nullptr ? id : "";
    for (const Scheduled& entry : scheduled)
    {
        if (entry.id.Equals(name))
        {
            CV_Core_Log(CV_LOG_SYSTEM, "Local notification %s already exists: Not setting it", name);
            return;
        }
    }
    Scheduled entry;
    entry.id.Assign(name);
    entry.message.Assign(message != nullptr ? message : "");
    entry.action.Assign(action != nullptr ? action : "");
    entry.due = NowMilliseconds() + (int64_t)seconds * 1000;
    scheduled.Add(entry);
    CV_Core_Log(CV_LOG_SYSTEM, "Local notification %s will fire after %d seconds", name, (int)seconds);
}

void LinuxNotificationImplementation::Update()
{
    const int64_t now = NowMilliseconds();
    for (int i = 0; i < scheduled.Count();)
    {
        if (scheduled[i].due > now)
        {
            ++i;
            continue;
        }
        const Scheduled due = scheduled[i];
        scheduled.RemoveAt(i);
        ++badge;
        // The title is the program's; the action text, when there is one, heads the message.
        String summary = ProgramTitle();
        String body = due.message;
        if (!due.action.IsEmpty())
        {
            summary.AppendFormat(": %s", due.action.CStr());
        }
        // The bus call may wait on the service: never in the frame.
        s_pending.fetch_add(1);
        {
            std::lock_guard<std::mutex> guard(s_logLock);
            s_engineGone = false;
        }
        std::thread(Deliver, due.id, summary, body).detach();
    }
}

void LinuxNotificationImplementation::Shutdown()
{
    scheduled.Empty();
    const int64_t limit = NowMilliseconds() + (shutdownWaitMilliseconds > 0 ? shutdownWaitMilliseconds : 0);
    while (s_pending.load() > 0 && NowMilliseconds() < limit)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int stalled = s_pending.load();
    if (stalled > 0)
    {
        CV_Core_Log(CV_LOG_SYSTEM,
                    "%d local notification(s) still on their way after %d ms: not waiting longer.", stalled,
                    shutdownWaitMilliseconds);
    }
    std::lock_guard<std::mutex> guard(s_logLock);
    s_engineGone = stalled > 0;
}
