// Log and report: every message of the engine and the program ends in CVI_WriteLogLine.
#include "cv/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/State.h"
#include "cv/Threading.h"

namespace
{
// The console that CV_Core_Log and the popups write to; CVI_GetConsole hands it out.
cv_console_t s_console;
std::atomic<bool> s_shutdownSignalled{false};
// Kept per thread, so that one thread writing the file does not keep another thread's lines out of
// it.
thread_local bool t_writingLogFile = false;
// The files being read on this thread, innermost last (CV_Core_PushReportContext).
thread_local std::vector<std::string> t_reportContexts;

// When set, log files are plain files in this folder; when empty, they go through the file
// sub-table.
String s_logDirectory;
// Either query may be null; CVI_CloseLog then counts no files or lists no names.
cv_open_file_count_t s_openFileCount = nullptr;
cv_open_file_name_t s_openFileName = nullptr;

// Stands in until a handler is set: shows nothing and answers "continue".
int DefaultMessageBox(int, int, const char*)
{
    return CV_POPUP_CONTINUE;
}
cv_message_box_t s_messageBox = DefaultMessageBox;

// The entry owns its text, a strdup copy that CVI_ShowPendingPopups or CVI_DestroyPopupQueue
// frees.
struct PendingPopup
{
    char* text;
    int severity;
    int buttons;
};
// Guarded by the engine lock PRINT.
Array<PendingPopup> s_pendingPopups;
// Owned copies of the button-less messages already raised; CVI_ShowPopup compares new ones with
// them so that a message repeats in the log but not as a box.
Array<char*> s_shownPopups;

// Frees both lists when the process ends. It must stay declared after them: statics are destroyed
// in reverse order, so the arrays still exist when this destructor runs.
struct PopupTeardown
{
    ~PopupTeardown()
    {
        CVI_DestroyPopupQueue();
        CVI_ResetShownPopups();
    }
} s_popupTeardown;

// One name for each level that CVI_ClipLogLevel can return, 0 to 7.
const char* const kLevelNames[8] = {"INFO",    "WARNING", "ERROR",   "SYSTEM",
                                    "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN"};

// localtime_r: lines are recorded from any thread, and localtime's shared result would race.
struct tm LocalTimeNow()
{
    time_t now = time(nullptr);
    struct tm result;
    if (localtime_r(&now, &result) == nullptr)
    {
        memset(&result, 0, sizeof(result));
        // Days of the month count from 1, so an all-zero struct would hold no valid date.
        result.tm_mday = 1;
    }
    return result;
}

char* CopyText(const char* text)
{
    return text != nullptr ? strdup(text) : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Log file access: a plain folder (tests, tools) or the file sub-table.

struct LogFile
{
    // At most one of the two is set: native with a log directory, file with the sub-table.
    FILE* native = nullptr;
    cv_file_t* file = nullptr;
};

bool SplitLogPath(const char* path, const char** name)
{
    const char* separator = strstr(path, "://");
    *name = separator != nullptr ? separator + 3 : path;
    return true;
}

bool OpenLogFile(LogFile* log, const char* path, const char* mode)
{
    if (!s_logDirectory.IsEmpty())
    {
        // A refused name comes back as an empty path, which fopen cannot open, so the caller sees
        // an ordinary failure.
        String native = CVI_GetLogNativePath(path);
        log->native = fopen(native.CStr(), mode);
        return log->native != nullptr;
    }
    cv_file_api_t* files = CVI_GetApi()->file;
    if (files == nullptr || files->OpenFile == nullptr)
    {
        return false;
    }
    log->file = files->OpenFile(path, mode);
    return log->file != nullptr;
}

// Call it only after OpenLogFile succeeded: without a native stream it uses the sub-table
// unchecked.
void WriteLogFile(LogFile* log, const char* text, size_t length)
{
    if (log->native != nullptr)
    {
        fwrite(text, 1, length, log->native);
        return;
    }
    CVI_GetApi()->file->WriteFile(text, length, log->file);
}

// The pointers are cleared, so closing twice does no harm. RecordLine measures the file right
// after this, when buffered text must have left the stream.
void CloseLogFile(LogFile* log)
{
    if (log->native != nullptr)
    {
        fflush(log->native);
        fclose(log->native);
        log->native = nullptr;
        return;
    }
    if (log->file != nullptr)
    {
        CVI_GetApi()->file->FlushFile(log->file);
        CVI_GetApi()->file->CloseFile(log->file);
        log->file = nullptr;
    }
}

// Where the log file is on the disk; empty when it cannot be told.
String LogNativePath(const char* path)
{
    if (!s_logDirectory.IsEmpty())
    {
        return CVI_GetLogNativePath(path);
    }
    // A path without a scheme is taken as a native one already.
    return strstr(path, "://") != nullptr ? CV_ConvertStaticPathToNativeOSPath(path) : String(path);
}

// -1 means "cannot be told", which keeps it apart from the 0 of an empty file.
int64_t NativeSize(const String& native)
{
    struct stat info;
    return !native.IsEmpty() && stat(native.CStr(), &info) == 0 ? (int64_t)info.st_size : -1;
}

// A log whose folder is full: the file keeps, within the size it reached, its first lines, a note and the
// latest lines, rewritten in place so that it never needs more room.
struct FullLog
{
    // Guards all the fields below, since lines arrive from any thread.
    std::mutex lock;
    std::string native;
    bool active = false;
    // The most bytes that head and tail may take together in the file.
    size_t capacity = 0;
    std::string head;
    std::deque<std::string> tail;
    // Sum of the sizes in tail; it must change with every line added or dropped.
    size_t tailBytes = 0;
};
FullLog s_fullLog;
const size_t kFullLogHeadLimit = 16 * 1024;
const size_t kFullLogLimit = 96 * 1024;

// Keeps the file's image in memory. The first call for a path reads the head back from the file;
// later calls add the line, drop the oldest ones that no longer fit and write the whole image
// again.
void WriteFullLog(const String& native, int64_t reached, const char* text, size_t length)
{
    std::lock_guard<std::mutex> guard(s_fullLog.lock);
    if (!s_fullLog.active || s_fullLog.native != native.CStr())
    {
        s_fullLog.active = true;
        s_fullLog.native = native.CStr();
        s_fullLog.capacity = reached > 0 ? (size_t)reached : 0;
        // A file that grew past this limit is cut down to it by the ftruncate below.
        if (s_fullLog.capacity > kFullLogLimit)
        {
            s_fullLog.capacity = kFullLogLimit;
        }
        s_fullLog.head.clear();
        s_fullLog.tail.clear();
        s_fullLog.tailBytes = 0;
        std::string folder(native.CStr());
        size_t slash = folder.rfind('/');
        folder = slash != std::string::npos ? folder.substr(0, slash) : std::string(".");
        int fd = open(native.CStr(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
        {
            // The head gets at most half the capacity, so that latest lines have room too: a
            // capacity of 20000 reads up to 10000 bytes, one of 96 KiB reads 16 KiB.
            std::string first(s_fullLog.capacity / 2 < kFullLogHeadLimit ? s_fullLog.capacity / 2
                                                                           : kFullLogHeadLimit,
                              '\0');
            ssize_t got = first.empty() ? 0 : pread(fd, &first[0], first.size(), 0);
            close(fd);
            first.resize(got > 0 ? (size_t)got : 0);
            // Cut after the last newline so that the head ends with a whole line; without one the
            // head stays empty.
            size_t end = first.rfind('\n');
            s_fullLog.head = end != std::string::npos ? first.substr(0, end + 1) : std::string();
        }
        std::string note = "---- The folder '" + folder +
                           "' is full: the log keeps its first lines and, from here, its latest ones. ----\n";
        // In a very small file the note is left out, as it must not push the head past the
        // capacity.
        if (s_fullLog.head.size() + note.size() <= s_fullLog.capacity)
        {
            s_fullLog.head += note;
        }
        // Part of the set-up, so it is printed when a path is taken up and not for each line.
        fprintf(stderr, "Log: '%s' cannot grow (the folder is full); it keeps its first and its latest lines.\n",
                native.CStr());
    }
    s_fullLog.tail.emplace_back(text, length);
    s_fullLog.tailBytes += length;
    // With a capacity of 1000, a head of 400 and a tail of 580, a line of 50 makes 1030, so lines
    // leave from the front until the sum is 1000 or less. A line too big for the room ends up
    // dropped itself.
    while (!s_fullLog.tail.empty() && s_fullLog.head.size() + s_fullLog.tailBytes > s_fullLog.capacity)
    {
        s_fullLog.tailBytes -= s_fullLog.tail.front().size();
        s_fullLog.tail.pop_front();
    }
    std::string image = s_fullLog.head;
    for (const std::string& line : s_fullLog.tail)
    {
        image += line;
    }
    // Opened without O_TRUNC: emptying the file first would give up its room in a full folder, and
    // the new text might not fit again.
    int fd = open(native.CStr(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
    {
        return;
    }
    ssize_t written = image.empty() ? 0 : pwrite(fd, image.data(), image.size(), 0);
    if (written >= 0 && (size_t)written < image.size())
    {
        // Less room than it seemed: the next lines take what there is.
        s_fullLog.capacity = (size_t)written;
    }
    // Cuts off what the old file held beyond the image, which would otherwise follow the latest
    // line as stale text.
    if (ftruncate(fd, written > 0 ? (off_t)written : 0) != 0)
    {
        // The file keeps its length; what it holds is still the log's first and latest lines.
    }
    close(fd);
}

// Lets RecordLine go straight to WriteFullLog instead of trying to append again.
bool IsLogFull(const String& native)
{
    std::lock_guard<std::mutex> guard(s_fullLog.lock);
    return s_fullLog.active && s_fullLog.native == native.CStr();
}

bool LogFileExists(const char* path)
{
    if (!s_logDirectory.IsEmpty())
    {
        struct stat info;
        return stat(CVI_GetLogNativePath(path).CStr(), &info) == 0;
    }
    cv_file_api_t* files = CVI_GetApi()->file;
    return files != nullptr && files->FileExists != nullptr && files->FileExists(path);
}

// The lock is null before CVI_OpenLog and after CVI_FreeLogHistory; locking is then skipped.
void LockConsole(cv_console_t* console)
{
    if (console->lock != nullptr)
    {
        CVI_LockMutex(console->lock);
    }
}

void UnlockConsole(cv_console_t* console)
{
    if (console->lock != nullptr)
    {
        CVI_UnlockMutex(console->lock);
    }
}

// Frees the texts only; the caller removes the entry from the history.
void FreeLine(cv_log_line_t* line)
{
    free(line->text);
    free(line->thread_name);
    line->text = nullptr;
    line->thread_name = nullptr;
}

// Takes one line without newlines, which CVI_WriteLogLine sees to. It is counted and put in the
// history under the console's lock, then written to the file after the lock is released.
void RecordLine(cv_console_t* console, int level, const char* text)
{
    // The thread registry has its own lock: look the caller up before taking the console's.
    cv_thread_record_t* thread = CVI_GetCurrentThreadRecord();
    LockConsole(console);
    int clipped = CVI_ClipLogLevel(level);
    // Counted before the threshold test, so the totals in CVI_CloseLog include lines that got here
    // but were not recorded.
    console->level_counts[clipped] += 1;
    if (clipped < console->verbose_threshold || text == nullptr || text[0] == 0)
    {
        UnlockConsole(console);
        return;
    }

    // Only recorded lines use up a number, so filtered ones leave no gaps.
    int lineNumber = ++console->line_counter;
    struct tm now = LocalTimeNow();
    const char* threadName =
        thread == nullptr ? "UNKNOWN" : (thread->name != nullptr ? thread->name : "MAIN");
    bool namedThread = thread != nullptr && thread->name != nullptr;
    String fileThreadName(namedThread ? thread->name : nullptr);

    cv_log_line_t line;
    line.level = (uint8_t)clipped;
    line.line_number = (uint32_t)lineNumber;
    line.date = CVI_PackLocalDateTime(now);
    // The history shows a warning "x" as "[WARNING] x"; level 0 and the levels above 3 keep their
    // bare text.
    if (clipped >= 1 && clipped <= 3)
    {
        String decorated = String::Format("[%s] %s", kLevelNames[clipped], text);
        line.text = CopyText(decorated.CStr());
    }
    else
    {
        line.text = CopyText(text);
    }
    line.thread_name = CopyText(threadName);
    console->history.Add(line);

    // One line over the limit: two go and the "..." marker comes in, which brings the count back
    // to the limit. From the second time on, the first of the two is the old marker, so each new
    // line costs one old line.
    if (console->history.Count() > kCVLogHistoryLimit)
    {
        FreeLine(&console->history[0]);
        FreeLine(&console->history[1]);
        console->history.RemoveAt(0);
        console->history.RemoveAt(0);
        cv_log_line_t marker;
        marker.level = CV_LOG_SYSTEM;
        marker.line_number = 0;
        marker.date = line.date;
        marker.text = CopyText("...");
        marker.thread_name = nullptr;
        console->history.Insert(0, marker);
    }
    // A console scrolled back moves its offset along with the added line; one at 0 stays at the
    // newest.
    if (console->scroll_offset > 0)
    {
        console->scroll_offset += 1;
    }
    // Read under the lock because CVI_CloseLog clears both under it.
    bool toFile = console->log_to_file != 0;
    String path(console->log_file_path);
    UnlockConsole(console);

    // Lines the file layer logs while it writes a line stay in the history only, so a file that fails
    // to open cannot recurse.
    if (!toFile || t_writingLogFile)
    {
        return;
    }
    // Every return from here on must clear this flag, or the thread's later lines would never
    // reach the file.
    t_writingLogFile = true;
    String native = LogNativePath(path.CStr());
    int64_t before = NativeSize(native);
    bool full = before >= 0 && IsLogFull(native);
    LogFile file;
    // The file is opened and closed for each line; a log known to be full is not opened here at
    // all.
    if (!full && !OpenLogFile(&file, path.CStr(), "a"))
    {
        t_writingLogFile = false;
        return;
    }
    String out;
    if (namedThread && clipped == 0)
    {
        out.AssignFormat("%.4d: [%.2d:%.2d.%.2d] [%s]> %s\n", lineNumber, now.tm_hour, now.tm_min, now.tm_sec,
                         fileThreadName.CStr(), text);
    }
    else if (namedThread)
    {
        out.AssignFormat("%.4d: [%.2d:%.2d.%.2d] [%s]> [%s] %s\n", lineNumber, now.tm_hour, now.tm_min,
                         now.tm_sec, fileThreadName.CStr(), kLevelNames[clipped], text);
    }
    else if (clipped == 0)
    {
        out.AssignFormat("%.4d: [%.2d:%.2d.%.2d] %s\n", lineNumber, now.tm_hour, now.tm_min, now.tm_sec,
                         text);
    }
    else
    {
        out.AssignFormat("%.4d: [%.2d:%.2d.%.2d] [%s] %s\n", lineNumber, now.tm_hour, now.tm_min, now.tm_sec,
                         kLevelNames[clipped], text);
    }
    if (full)
    {
        WriteFullLog(native, before, out.CStr(), (size_t)out.Length());
        t_writingLogFile = false;
        return;
    }
    WriteLogFile(&file, out.CStr(), (size_t)out.Length());
    CloseLogFile(&file);
    int64_t after = NativeSize(native);
    // A file of 5000 bytes that should take a line of 80 but ends at 5030 has cut the line short.
    // WriteFullLog then gets 5030 as the size reached and the line again in full. An unknown size
    // skips the test.
    if (before >= 0 && after >= 0 && after < before + out.Length())
    {
        // The line did not fit: the folder is full.
        WriteFullLog(native, after, out.CStr(), (size_t)out.Length());
    }
    t_writingLogFile = false;
}

bool PopupsSuppressed()
{
    return g_cvState.no_popups != 0 || CVI_HasFeature("NO_POPUPS");
}
} // namespace

// -------------------------------------------------------------------------------------------------------------

cv_console_t* CVI_GetConsole()
{
    return &s_console;
}

// Turns -1 or 8 into CV_LOG_ERROR, so the result can index kLevelNames.
int CVI_ClipLogLevel(int level)
{
    return (level < 0 || level > 7) ? CV_LOG_ERROR : level;
}

const char* CVI_GetLogLevelName(int level)
{
    return kLevelNames[CVI_ClipLogLevel(level)];
}

// Splits text at newlines so that each piece becomes a line with its own number: "a\n\nb" records
// "a" and "b" and skips the blank one. A disabled console neither records nor counts.
void CVI_WriteLogLine(cv_console_t* console, int level, const char* text)
{
    if (console == nullptr || !console->enabled)
    {
        return;
    }
    if (text != nullptr && text[0] != 0 && strchr(text, '\n') != nullptr)
    {
        const char* start = text;
        while (*start != 0)
        {
            const char* end = strchr(start, '\n');
            size_t length = end != nullptr ? (size_t)(end - start) : strlen(start);
            // Only pieces that fit the buffer with their terminator are passed on.
            if (length > 0 && length <= 4095)
            {
                char piece[4096];
                memcpy(piece, start, length);
                piece[length] = 0;
                // The piece holds no newline, so this call goes to RecordLine and recurses no
                // further.
                CVI_WriteLogLine(console, level, piece);
            }
            if (end == nullptr)
            {
                break;
            }
            start = end + 1;
        }
        return;
    }
    RecordLine(console, level, text);
}

// Returns the characters really stored. vsnprintf reports the length it would have needed, so 5000
// in a buffer of 4096 is returned as 4095. A formatting error leaves an empty string.
int CVI_FormatLocked(char* buffer, size_t size, const char* format, va_list args)
{
    if (buffer == nullptr || size == 0)
    {
        return 0;
    }
    CVI_LockEngineMutex(CV_LOCK_PRINT);
    int length = vsnprintf(buffer, size, format != nullptr ? format : "", args);
    CVI_UnlockEngineMutex(CV_LOCK_PRINT);
    if (length < 0)
    {
        buffer[0] = 0;
        return 0;
    }
    return length < (int)size ? length : (int)size - 1;
}

int CV_Core_LogV(int level, const char* format, va_list args)
{
    // Levels are 16-bit unsigned: a negative level is a large one and passes the threshold.
    int comparable = (int)(uint16_t)level;
    // Filtered messages leave before they are formatted, and so do not appear in the level counts
    // either.
    if (comparable < g_cvState.logging_verbose_level || format == nullptr)
    {
        return 0;
    }
    char text[4096];
    int length = CVI_FormatLocked(text, sizeof(text), format, args);
    CVI_WriteLogLine(&s_console, level, text);
    return length;
}

int CV_Core_Log(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = CV_Core_LogV(level, format, args);
    va_end(args);
    return result;
}

// A report is a popup without buttons: CVI_ShowPopup logs it and decides whether a box appears
// too.
int CV_Core_Report(int severity, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    CVI_FormatLocked(text, sizeof(text), format, args);
    va_end(args);
    return CVI_ShowPopup(severity, CV_POPUP_BUTTONS_NONE, text, 0);
}

// Each push needs a pop on the same thread. Null is stored as an empty name, which keeps the pairs
// matched and adds no file to messages.
void CV_Core_PushReportContext(const char* file)
{
    t_reportContexts.push_back(file != nullptr ? file : "");
}

void CV_Core_PopReportContext()
{
    if (!t_reportContexts.empty())
    {
        t_reportContexts.pop_back();
    }
}

// Logs the message first, then decides about a box. The result is "filtered" below the verbose
// level, "OK" for a repeated message, the handler's answer on the main thread, and "continue" when
// the box is queued or left out.
int CVI_ShowPopup(int severity, int buttons, const char* text, int flags)
{
    if ((int)(uint16_t)severity < g_cvState.logging_verbose_level)
    {
        return CV_POPUP_FILTERED;
    }
    if (text == nullptr)
    {
        text = "";
    }
    // A message that does not name the file being read gets it on a line of its own.
    String withContext;
    if (!t_reportContexts.empty() && !t_reportContexts.back().empty() &&
        strstr(text, t_reportContexts.back().c_str()) == nullptr)
    {
        withContext = String::Format("%s\n(reading '%s')", text, t_reportContexts.back().c_str());
        text = withContext.CStr();
    }
    String line = String::Format("[POPUP] %s", text);
    CVI_WriteLogLine(&s_console, severity, line.CStr());

    CVI_LockEngineMutex(CV_LOCK_PRINT);
    // With the developer console shown the report stands there already, in its colour: a box on top of the
    // console would only hide it. A question (buttons) still asks.
    bool inConsole = s_console.open != 0 && buttons == CV_POPUP_BUTTONS_NONE;
    // Outside developer mode only the force flag brings up a box, and suppressed popups stay
    // hidden even with that flag.
    if (!PopupsSuppressed() && !inConsole && (g_cvState.developer_mode || (flags & CV_POPUP_FLAG_FORCE) != 0))
    {
        // Questions are not checked for repeats, since each one needs its own answer.
        if (buttons == CV_POPUP_BUTTONS_NONE)
        {
            for (char* shown : s_shownPopups)
            {
                if (strcmp(shown, text) == 0)
                {
                    CVI_UnlockEngineMutex(CV_LOCK_PRINT);
                    return CV_POPUP_OK;
                }
            }
            s_shownPopups.Add(strdup(text));
        }
        if (CV_Threading_IsMainThread())
        {
            // Released before the box appears: it may stay up for long, and other threads need
            // PRINT to format their messages.
            CVI_UnlockEngineMutex(CV_LOCK_PRINT);
            return s_messageBox(severity, buttons, text);
        }
        // Another thread does not wait for the main one: the box is queued and the caller gets
        // "continue" at once, even for a question.
        PendingPopup pending = {strdup(text), severity, buttons};
        s_pendingPopups.Add(pending);
    }
    CVI_UnlockEngineMutex(CV_LOCK_PRINT);
    return CV_POPUP_CONTINUE;
}

void CVI_SetMessageBoxHandler(cv_message_box_t handler)
{
    s_messageBox = handler != nullptr ? handler : DefaultMessageBox;
}

// Empties the queue under the lock and shows the boxes without it, so a popup raised meanwhile
// waits for the next call. The texts pass to the local array, which frees them after use.
void CVI_ShowPendingPopups()
{
    CVI_LockEngineMutex(CV_LOCK_PRINT);
    Array<PendingPopup> pending;
    pending = s_pendingPopups;
    s_pendingPopups.Empty();
    CVI_UnlockEngineMutex(CV_LOCK_PRINT);
    for (PendingPopup& popup : pending)
    {
        // The answer is dropped, as the thread that raised the popup has long gone on.
        s_messageBox(popup.severity, popup.buttons, popup.text);
        free(popup.text);
    }
}

int CVI_GetPendingPopupCount()
{
    CVI_LockEngineMutex(CV_LOCK_PRINT);
    int count = s_pendingPopups.Count();
    CVI_UnlockEngineMutex(CV_LOCK_PRINT);
    return count;
}

// Takes no lock, so no other thread may raise popups while it runs.
void CVI_DestroyPopupQueue()
{
    for (PendingPopup& popup : s_pendingPopups)
    {
        free(popup.text);
    }
    s_pendingPopups.Free();
}

// Messages shown before can appear as boxes again after this. It takes no lock either.
void CVI_ResetShownPopups()
{
    for (char* text : s_shownPopups)
    {
        free(text);
    }
    s_shownPopups.Free();
}

// -------------------------------------------------------------------------------------------------------------

void CVI_SetLogDirectory(const char* native_directory)
{
    s_logDirectory.Assign(native_directory);
}

String CVI_GetLogNativePath(const char* log_file_name)
{
    if (s_logDirectory.IsEmpty() || log_file_name == nullptr)
    {
        return String();
    }
    const char* name = nullptr;
    SplitLogPath(log_file_name, &name);
    // Log names come from the program id: keep them inside the folder.
    if (strstr(name, "..") != nullptr || name[0] == '/')
    {
        return String();
    }
    return String::Format("%s/%s", s_logDirectory.CStr(), name);
}

void CVI_SetOpenFileQuery(cv_open_file_count_t count, cv_open_file_name_t name)
{
    s_openFileCount = count;
    s_openFileName = name;
}

String CVI_GetLogFileName()
{
    cv_program_t* program = CVI_GetCurrentProgram();
    if (program == nullptr)
    {
        program = CVI_GetConfiguredProgram();
    }
    // strnlen stops at the end of the array, should an id fill it without a terminator.
    String base(program->id, (int)strnlen(program->id, sizeof(program->id)));
    base.Replace(" ", "-");
    // Before prog.xml named the program (or when it could not be read).
    if (base.IsEmpty())
    {
        base.Assign("engine");
    }
    const char* scheme = CVI_HasFeature("LOGS_IN_WORKING_DIR") ? "res" : "logs";

    // A fixed name means that each start writes over the log of the one before.
    if (!g_cvState.developer_mode || CVI_HasFeature("FIXED_LOGNAME"))
    {
        return String::Format("%s://%s.log", scheme, base.CStr());
    }
    struct tm now = LocalTimeNow();
    // tm_year counts from 1900 and tm_mon from 0: 125 and 0 print as 2025 and 01.
    String name = String::Format("%s://%s-%.4d-%.2d-%.2d-%.2d-%.2d.log", scheme, base.CStr(),
                                 now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min);
    if (!LogFileExists(name.CStr()))
    {
        return name;
    }
    // Further starts within the same minute get "-1", "-2" and so on. When all are taken, the
    // "-99" name is returned and its file reused.
    for (int number = 1; number <= 99; ++number)
    {
        name.AssignFormat("%s://%s-%.4d-%.2d-%.2d-%.2d-%.2d-%d.log", scheme, base.CStr(), now.tm_year + 1900,
                          now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, number);
        if (!LogFileExists(name.CStr()))
        {
            break;
        }
    }
    return name;
}

// Resets the console, creates the log file with its heading and enables logging last. It leaves
// the history and the line counter alone; CVI_FreeLogHistory clears those.
void CVI_OpenLog(cv_console_t* console)
{
    if (console == nullptr)
    {
        return;
    }
    // Outside developer mode no key opens the console (a previous run may have set one).
    console->toggle_key = g_cvState.developer_mode ? g_cvState.console_toggle_key : 0;
    console->overlay = g_cvState.developer_mode && CVI_HasFeature("CONSOLE_OVERLAY") ? 1 : 0;
    console->lock = CV_Threading_GetMutex("CV_CONSOLE");
    // Off until the end of the set-up, so lines logged meanwhile are dropped and cannot land ahead
    // of the heading.
    console->enabled = 0;
    console->open = 0;
    console->log_file_path[0] = 0;
    memset(console->level_counts, 0, sizeof(console->level_counts));
    console->input_line[0] = 0;
    console->cursor = 0;
    console->scroll_offset = 0;
    console->caret_phase = 0.0f;
    console->verbose_threshold = (int16_t)g_cvState.logging_verbose_level;
    {
        std::lock_guard<std::mutex> guard(s_fullLog.lock);
        // A new log starts as not full, even under the path of an earlier one.
        s_fullLog.active = false;
    }

    // Without the console nothing is enabled, and CVI_WriteLogLine ignores every line.
    if (!g_cvState.console)
    {
        return;
    }
    console->log_to_file = g_cvState.logging;
    if (console->log_to_file)
    {
        String name = CVI_GetLogFileName();
        LogFile file;
        // "w" empties an existing file; RecordLine then appends to it.
        if (OpenLogFile(&file, name.CStr(), "w"))
        {
            String banner = String::Format("Vexlor CV (API %.2d.%.2d.%.2d + core %.4d, built %s %s)\n",
                                           CV_INTERFACE_VERSION_MAJOR, CV_INTERFACE_VERSION_MINOR,
                                           CV_INTERFACE_VERSION_PATCH, 2337, __DATE__, __TIME__);
            WriteLogFile(&file, banner.CStr(), (size_t)banner.Length());
            // 64 dashes, a newline and the terminator make 66; the terminator is not written.
            char rule[66];
            memset(rule, '-', 64);
            rule[64] = '\n';
            rule[65] = 0;
            WriteLogFile(&file, rule, 65);
            CloseLogFile(&file);
            snprintf(console->log_file_path, sizeof(console->log_file_path), "%s", name.CStr());
        }
        else
        {
            // Without a file, logging goes on in the history alone.
            console->log_to_file = 0;
        }
    }
    console->enabled = 1;
    struct tm now = LocalTimeNow();
    CV_Core_DeveloperPrint("Logging started on %.2d-%.2d-%.2d.", now.tm_year + 1900, now.tm_mon + 1,
                           now.tm_mday);
}

void CVI_CloseLog(cv_console_t* console)
{
    if (console == nullptr || !console->enabled)
    {
        return;
    }
    // The totals are taken before the warnings about open files below, which they therefore leave
    // out.
    CV_Core_DeveloperPrint("CORVID log: %d errors, %d warnings, %d infos.", console->level_counts[2],
                           console->level_counts[1], console->level_counts[0]);
    CVI_LockEngineMutex(CV_LOCK_CORE_VARIABLE);
    // The count and the names are asked for under one hold of the lock, since index i belongs to
    // this count.
    int open = s_openFileCount != nullptr ? s_openFileCount() : 0;
    CV_Core_DeveloperPrint("%d files left open..", open);
    for (int i = 0; i < open && s_openFileName != nullptr; ++i)
    {
        const char* name = s_openFileName(i);
        CV_Core_Log(CV_LOG_WARNING, "File '%s' left open.", name != nullptr ? name : "");
    }
    CVI_UnlockEngineMutex(CV_LOCK_CORE_VARIABLE);
    // The summary is the file's last line: whatever logs later (a thread still finishing, a later start
    // in this process) stays in the history and never reaches this run's file.
    LockConsole(console);
    console->log_to_file = 0;
    console->log_file_path[0] = 0;
    UnlockConsole(console);
}

// Call it after CVI_CloseLog, which needs an enabled console to write its summary.
void CVI_FreeLogHistory(cv_console_t* console)
{
    if (console == nullptr)
    {
        return;
    }
    LockConsole(console);
    for (cv_log_line_t& line : console->history)
    {
        FreeLine(&line);
    }
    console->history.Free();
    console->enabled = 0;
    // Lines of a later start are numbered from 1 again.
    console->line_counter = 0;
    console->log_to_file = 0;
    // Must come before the pointer is cleared: UnlockConsole skips a null lock, and the mutex
    // would stay held.
    UnlockConsole(console);
    // The console is closed: its named mutex goes with the threading registry.
    console->lock = nullptr;
}

// -------------------------------------------------------------------------------------------------------------

void CV_Core_SignalShutdown()
{
    bool expected = false;
    // Only the call that turns false into true logs the line, even when several threads signal at
    // once.
    if (s_shutdownSignalled.compare_exchange_strong(expected, true))
    {
        struct tm now = LocalTimeNow();
        CV_Core_Log(CV_LOG_SYSTEM, "Signalling shutdown at %d-%d-%d %.2d:%.2d.%2d", now.tm_year + 1900,
                    now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    }
    // Done on every call, so a program that became current after the first signal is told to quit
    // as well.
    cv_program_t* program = CVI_GetCurrentProgram();
    if (program != nullptr)
    {
        program->parameters.quit = 1;
    }
}

bool CV_Core_IsShutdownSignalled()
{
    return s_shutdownSignalled.load();
}

// Lets a later start in the same process run, and log its own shutdown.
void CVI_ResetShutdownSignal()
{
    s_shutdownSignalled.store(false);
}
