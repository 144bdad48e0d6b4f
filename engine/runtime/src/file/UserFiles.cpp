// The player's own files when one cannot be used, and the notices of saves that fail.
#include "cv/UserFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <set>
#include <string>

#include "cv/Core.h"
#include "cv/File.h"

namespace
{
// Guards the four containers below. It is not recursive, so code that holds it must let it go
// before calling Protect, QueueNotice or CVI_IsNativeFileProtected, which take it themselves.
std::mutex s_lock;
// Native paths, compared as plain text, so a file is found again only under the spelling that was
// inserted. Entries stay until CVI_ResetUserFiles.
std::set<std::string> s_protected;
// Texts of earlier notices. They outlive their entry in s_notices, so a notice the player has
// already been given is not queued a second time.
std::set<std::string> s_noticedCauses;
std::deque<std::string> s_notices;
// The kinds of file whose loss the player is told of on screen, not only in the log.
std::set<std::string> s_kindsToldToThePlayer;

// CVI_RemoveStaleTemporaryFiles lists the same three schemes by hand; a scheme added here belongs
// there too.
bool IsPlayerScheme(int index)
{
    return index == CV_SCHEME_USER || index == CV_SCHEME_DOCS || index == CV_SCHEME_SAVE;
}

// The file's place on the disk; empty for schemes that hold no player data.
String NativeOf(const char* path)
{
    if (path == nullptr)
    {
        return String();
    }
    int index = CVI_GetSchemeIndex(path);
    // A player scheme whose base directory is not set has no place on the disk either. Callers
    // read the empty result as "not a player's file" and neither rename nor protect anything.
    if (!IsPlayerScheme(index) || CVI_GetBaseDirectory(index).IsEmpty())
    {
        return String();
    }
    return ConvertPathToNativePath(index, path);
}

// A negative time stands for now; zero is a real time and gives "19700101-000000". The stamp is in
// UTC, so it does not depend on the time zone of the device.
String DateStamp(int64_t seconds)
{
    cv_api_t* api = CVI_GetApi();
    if (seconds < 0)
    {
        seconds = api != nullptr && api->GetTimeSecondsElapsedSinceEpoch != nullptr
                      ? api->GetTimeSecondsElapsedSinceEpoch()
                      : (int64_t)time(nullptr);
    }
    time_t when = (time_t)seconds;
    struct tm date = {};
    gmtime_r(&when, &date);
    char stamp[32];
    strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &date);
    return String(stamp);
}

void Protect(const String& native)
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_protected.insert(native.CStr());
}

// Renames the file (or the folder in its place) to a free "<name>.damaged-<date>[-n]"; the new user path,
// or the error.
bool MoveAside(const char* path, const String& native, int64_t seconds, String* keptAs, int* error)
{
    String stamp = DateStamp(seconds);
    // With the stamp above, "a.sav" becomes "a.sav.damaged-19700101-000000", and if that is taken
    // "a.sav.damaged-19700101-000000-2", up to "-99". The suffix goes on both the native and the
    // user path, so the two keep naming the same file.
    for (int n = 1; n < 100; ++n)
    {
        String suffix = n == 1 ? String::Format(".damaged-%s", stamp.CStr())
                               : String::Format(".damaged-%s-%d", stamp.CStr(), n);
        String target = String::Format("%s%s", native.CStr(), suffix.CStr());
        struct stat status;
        // rename would silently replace an existing file, so a name in use must be passed over.
        // lstat also counts a dangling link as in use, where stat would call the name free.
        if (lstat(target.CStr(), &status) == 0)
        {
            continue;
        }
        // A failed rename ends the search at once, as only a taken name is a reason to try the
        // next number.
        if (rename(native.CStr(), target.CStr()) != 0)
        {
            *error = errno;
            return false;
        }
        *keptAs = String::Format("%s%s", path, suffix.CStr());
        return true;
    }
    *error = EEXIST;
    return false;
}

void Report(const String& text)
{
    // The text goes in as an argument, not as the format, because a path in it may contain a '%'.
    CV_Core_Report(CV_LOG_WARNING, "%s", text.CStr());
}

// Queues an on-screen notice, once per text; called under no lock.
void QueueNotice(const std::string& text)
{
    std::lock_guard<std::mutex> guard(s_lock);
    // The insert comes first, so a text is remembered even when eight notices are already waiting
    // and it is not queued.
    if (s_noticedCauses.insert(text).second && s_notices.size() < 8)
    {
        s_notices.push_back(text);
    }
}

// The player of a kind told to the player hears of it in the folder's own words (the native paths).
void TellPlayer(const char* kind, const String& native, const char* what, const String& keptAs = String())
{
    {
        // The inner block ends the lock before QueueNotice takes it again; holding it to the end
        // of the function would deadlock.
        std::lock_guard<std::mutex> guard(s_lock);
        if (s_kindsToldToThePlayer.count(kind) == 0)
        {
            return;
        }
    }
    std::string text = std::string(kind) + " '" + native.CStr() + "' " + what;
    if (!keptAs.IsEmpty())
    {
        // keptAs is a user path, so it is converted to match the native path at the start of the
        // sentence.
        text += std::string(": it is kept as '") + NativeOf(keptAs.CStr()).CStr() + "'";
    }
    QueueNotice(text + ".");
}

// Either the file is moved away and its name is free for a new one (true), or it stays and its
// path is protected (false). Both outcomes are reported to the log with the user path and offered
// to TellPlayer with the native one.
bool SetAside(const char* path, const String& native, const char* kind, const char* cause, const char* then,
              String* keptAs, int64_t seconds)
{
    String aside;
    int error = 0;
    if (MoveAside(path, native, seconds, &aside, &error))
    {
        // The text in "then" follows the closing quote directly, so it must bring its own leading
        // space, as the default does.
        Report(String::Format("%s '%s' %s; it is kept as '%s'%s.", kind, path, cause, aside.CStr(),
                              then != nullptr ? then : " and a new one is started"));
        TellPlayer(kind, native, cause, aside);
        // Written on success only; after a failure the caller's string is unchanged.
        if (keptAs != nullptr)
        {
            *keptAs = aside;
        }
        return true;
    }
    Protect(native);
    Report(String::Format("%s '%s' %s and could not be renamed aside (%s); it is left as it is and nothing is "
                          "saved to it in this run.",
                          kind, path, cause, strerror(error)));
    TellPlayer(kind, native, String::Format("%s; it is left as it is and nothing is saved to it in this run", cause).CStr());
    return false;
}

// The base folder has depth 0, so folders up to six levels below it are searched.
const int kMaxStaleDepth = 6;

// "<name>.tmp~<pid>-<n>": the pid of the run that wrote it, or 0.
int WriterOfTemporary(const char* name)
{
    // "a.sav.tmp~1234-7" gives 1234. "a.sav.tmp~1234" has no counter and "a.sav.tmp~1234-7x" has
    // text after it, so both give 0 and the file is kept.
    const char* mark = strstr(name, ".tmp~");
    if (mark == nullptr)
    {
        return 0;
    }
    const char* digits = mark + 5;
    char* end = nullptr;
    long pid = strtol(digits, &end, 10);
    // The pid must be positive, because kill takes zero and negative numbers as process groups.
    // The upper bound keeps the cast to int exact and also turns away the value strtol returns on
    // overflow.
    if (end == digits || *end != '-' || pid <= 0 || pid > 0x3fffffff)
    {
        return 0;
    }
    const char* counter = end + 1;
    strtoul(counter, &end, 10);
    return end != counter && *end == 0 ? (int)pid : 0;
}

bool IsRunning(int pid)
{
    // Signal 0 sends nothing and just asks whether the process exists; EPERM means that it does
    // but belongs to another user. The own pid comes first, so this run's unfinished saves are
    // kept.
    return pid == (int)getpid() || kill(pid, 0) == 0 || errno == EPERM;
}

void RemoveStale(const std::string& folder, int depth, std::set<std::string>* seen)
{
    struct stat status;
    if (depth > kMaxStaleDepth || stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    {
        return;
    }
    // Device and inode identify a folder whatever path led to it, so base folders that overlap or
    // lie inside each other are searched once.
    std::string identity = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    if (!seen->insert(identity).second)
    {
        return;
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
    {
        return;
    }
    std::set<std::string> folders;
    while (struct dirent* item = readdir(dir))
    {
        if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0)
        {
            continue;
        }
        std::string child = folder + "/" + item->d_name;
        // lstat does not follow links, so a link inside the folder is neither entered as a folder
        // nor removed as a file.
        if (lstat(child.c_str(), &status) != 0)
        {
            continue;
        }
        if (S_ISDIR(status.st_mode))
        {
            // Subfolders are gathered first and searched after closedir, so one directory is open
            // at a time however deep the search goes.
            folders.insert(child);
            continue;
        }
        int writer = S_ISREG(status.st_mode) ? WriterOfTemporary(item->d_name) : 0;
        if (writer != 0 && !IsRunning(writer) && unlink(child.c_str()) == 0)
        {
            CV_Core_Log(CV_LOG_WARNING, "File System: removed '%s', an unfinished save of an earlier run.",
                        child.c_str());
        }
    }
    closedir(dir);
    for (const std::string& child : folders)
    {
        RemoveStale(child, depth + 1, seen);
    }
}
} // namespace

// This does more than look: by the time it answers CV_USER_FILE_UNUSABLE, the problem has been
// reported and the file either renamed aside or protected. Outside the player schemes it is a
// plain test for existence.
int CV_File_CheckUserFile(const char* path, const char* kind, const char* then, int64_t seconds)
{
    String native = NativeOf(path);
    if (native.IsEmpty())
    {
        return CV_File_FileExists(path) ? CV_USER_FILE_READABLE : CV_USER_FILE_ABSENT;
    }
    const char* name = kind != nullptr ? kind : "File";
    struct stat status;
    if (stat(native.CStr(), &status) != 0)
    {
        return CV_USER_FILE_ABSENT;
    }
    if (S_ISDIR(status.st_mode))
    {
        SetAside(path, native, name, "is a folder, not a file", then, nullptr, seconds);
        return CV_USER_FILE_UNUSABLE;
    }
    // Opening the file is the real test of access; its contents are not read. A caller that finds
    // them damaged uses CV_File_SetUserFileAside.
    int fd = open(native.CStr(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
    {
        close(fd);
        return CV_USER_FILE_READABLE;
    }
    // Kept at once, since later calls may overwrite errno before the messages are built.
    int error = errno;
    if (error == EACCES || error == EPERM)
    {
        // Never replaced: the player may set the permission back and find his data.
        Protect(native);
        Report(String::Format("%s '%s' cannot be read (%s); it is left as it is and nothing is saved to it in "
                              "this run.",
                              name, path, strerror(error)));
        TellPlayer(name, native,
                   String::Format("cannot be read (%s); it is left as it is and nothing is saved to it in this run",
                                  strerror(error))
                       .CStr());
        return CV_USER_FILE_UNUSABLE;
    }
    SetAside(path, native, name, String::Format("cannot be read (%s)", strerror(error)).CStr(), then, nullptr,
             seconds);
    return CV_USER_FILE_UNUSABLE;
}

// False has two meanings: the path is not a player's file and nothing was done, or the rename
// failed and the file is now protected.
bool CV_File_SetUserFileAside(const char* path, const char* kind, const char* cause, const char* then,
                              String* keptAs, int64_t seconds)
{
    String native = NativeOf(path);
    if (native.IsEmpty())
    {
        return false;
    }
    return SetAside(path, native, kind != nullptr ? kind : "File", cause != nullptr ? cause : "is damaged",
                    then, keptAs, seconds);
}

bool CV_File_IsUserFileProtected(const char* path)
{
    String native = NativeOf(path);
    return !native.IsEmpty() && CVI_IsNativeFileProtected(native.CStr());
}

bool CV_File_TakePlayerNotice(String* text)
{
    std::lock_guard<std::mutex> guard(s_lock);
    if (s_notices.empty())
    {
        return false;
    }
    if (text != nullptr)
    {
        // The oldest notice is taken first. With a null text it is dropped unread.
        text->Assign(s_notices.front().c_str());
    }
    s_notices.pop_front();
    return true;
}

void CVI_NoteUserWrite(int scheme_index, const char* native_path, int error)
{
    if (error == 0 || !IsPlayerScheme(scheme_index) || native_path == nullptr)
    {
        return;
    }
    const String& base = CVI_GetBaseDirectory(scheme_index);
    // The notice names the base folder rather than the file, so many files failing for one reason
    // make one text and one notice.
    std::string folder = base.IsEmpty() ? std::string(native_path) : std::string(base.CStr());
    // "/data/saves/" becomes "/data/saves", while a lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
    {
        folder.pop_back();
    }
    std::string text = std::string("Progress cannot be saved: ") + strerror(error) + " (" + folder + ")";
    {
        std::lock_guard<std::mutex> guard(s_lock);
        // Checked here as well as in QueueNotice, so that the line on standard error is not
        // repeated either.
        if (s_noticedCauses.count(text) != 0)
        {
            return;
        }
    }
    // Once per cause on standard error too: a headless or scripted run sees no screen, and the log may be
    // in the very folder that cannot be written.
    fprintf(stderr, "%s\n", text.c_str());
    QueueNotice(text);
}

// The kind must be spelled as it is later passed to the check, and registered before the failure;
// earlier failures are not told afterwards.
void CV_File_TellPlayerOfKind(const char* kind)
{
    if (kind != nullptr)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_kindsToldToThePlayer.insert(kind);
    }
}

bool CVI_IsNativeFileProtected(const char* native_path)
{
    if (native_path == nullptr)
    {
        return false;
    }
    std::lock_guard<std::mutex> guard(s_lock);
    return s_protected.count(native_path) != 0;
}

void CVI_RemoveStaleTemporaryFiles()
{
    // Shared by the three searches, so a folder reached from two schemes is searched once.
    std::set<std::string> seen;
    for (int index : {CV_SCHEME_USER, CV_SCHEME_DOCS, CV_SCHEME_SAVE})
    {
        const String& base = CVI_GetBaseDirectory(index);
        if (!base.IsEmpty())
        {
            RemoveStale(base.CStr(), 0, &seen);
        }
    }
}

// Lifts the protection and lets old notices appear again. The kinds registered by
// CV_File_TellPlayerOfKind stay.
void CVI_ResetUserFiles()
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_protected.clear();
    s_noticedCauses.clear();
    s_notices.clear();
}
