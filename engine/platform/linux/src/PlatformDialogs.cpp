// Dialogs of the developer tools, shown by the desktop's dialog program (zenity, else kdialog), and the
// mouse movement read for mouse look. The program is started without a shell: titles and texts are argv
// entries of their own, so no text typed by an author is ever parsed by a shell. The game waits for the
// answer as it would for a native modal dialog.
#include "cv/PlatformDialogs.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PlatformInternal.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "cv/PlatformLinux.h"
#include "cv/PlatformServices.h"

namespace
{
const int kMouseDeltaX = 508;
const int kMouseDeltaY = 509;

enum DialogKind
{
    kOpenFile,
    kSaveFile,
    kEditLine,
    kEditMultiline,
};

enum Unavailable
{
    kAvailable,
    kHeadless,
    kNoProgram,
};

int s_headlessOverride = -1;
Unavailable s_lastLogged = kAvailable;
// The last answer; callers copy it before the next dialog.
String s_answer;

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsHeadless()
{
    if (s_headlessOverride >= 0)
    {
        return s_headlessOverride == 1;
    }
    // Only a run with a window shows dialogs: a test or tool run that never opened one must not block on a
    // dialog even where the desktop could show it.
    const cv_platform_shell_state_t& state = CVI_PlatformState();
    return state.headless || state.window == nullptr;
}

// The program's full path from PATH; empty when it is not installed.
std::string FindProgram(const char* name)
{
    const char* path = getenv("PATH");
    if (path == nullptr)
    {
        return std::string();
    }
    const char* start = path;
    while (true)
    {
        const char* end = std::strchr(start, ':');
        std::string folder(start, end != nullptr ? static_cast<size_t>(end - start) : std::strlen(start));
        // An empty entry is the working folder.
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
        {
            return candidate;
        }
        if (end == nullptr)
        {
            return std::string();
        }
        start = end + 1;
    }
}

void LogUnavailable(Unavailable reason, const char* name)
{
    if (reason == s_lastLogged)
    {
        return;
    }
    s_lastLogged = reason;
    if (reason == kHeadless)
    {
        CVI_PlatformLog(2, "No display for a dialog (headless): '%s' answers null.", name);
    }
    else
    {
        CVI_PlatformLog(2, "No dialog program (zenity or kdialog) found: '%s' answers null.", name);
    }
}

bool IsPatternChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
}

void AddPattern(std::vector<std::string>* patterns, const std::string& extension)
{
    std::string pattern = "*." + extension;
    for (const std::string& known : *patterns)
    {
        if (known == pattern)
        {
            return;
        }
    }
    patterns->push_back(pattern);
}

// "*.xml" first, then ".xml" standing alone, then a word that is a known file type ("WAV files").
std::vector<std::string> ReadPatterns(const char* description)
{
    std::vector<std::string> patterns;
    if (description == nullptr)
    {
        return patterns;
    }
    const size_t n = std::strlen(description);
    for (int pass = 0; pass < 2 && patterns.empty(); ++pass)
    {
        for (size_t i = 0; i < n; ++i)
        {
            size_t dot = i;
            if (pass == 0)
            {
                if (description[i] != '*' || i + 1 >= n || description[i + 1] != '.')
                {
                    continue;
                }
                dot = i + 1;
            }
            else if (description[i] != '.' || (i > 0 && description[i - 1] != ' ' &&
                                               description[i - 1] != '(' && description[i - 1] != ','))
            {
                continue;
            }
            size_t end = dot + 1;
            while (end < n && IsPatternChar(description[end]))
            {
                ++end;
            }
            if (end > dot + 1 && end - dot <= 16)
            {
                AddPattern(&patterns, std::string(description + dot + 1, end - dot - 1));
            }
            i = end > i ? end - 1 : i;
        }
    }
    static const char* const kKnownTypes[] = {"xml", "nut", "lua",   "png",  "jpg", "jpeg", "wav",
                                              "ogg", "mp3", "model", "json", "txt", "ttf"};
    for (size_t i = 0; i < n && patterns.empty();)
    {
        size_t end = i;
        while (end < n && std::isalnum(static_cast<unsigned char>(description[end])) != 0)
        {
            ++end;
        }
        if (end > i)
        {
            std::string word(description + i, end - i);
            for (char& c : word)
            {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            for (const char* known : kKnownTypes)
            {
                if (word == known)
                {
                    AddPattern(&patterns, word);
                }
            }
        }
        i = end + 1;
    }
    return patterns;
}

std::string JoinPatterns(const std::vector<std::string>& patterns)
{
    std::string joined;
    for (const std::string& pattern : patterns)
    {
        joined += (joined.empty() ? "" : " ") + pattern;
    }
    return joined;
}

// The engine's roots that lie in native folders, in the order a tie is decided.
const struct
{
    int index;
    const char* prefix;
} kRoots[] = {{2, "docs://"},  {7, "save://"}, {8, "user://"}, {9, "ugc://"},
              {1, "cache://"}, {4, "logs://"}, {0, "res://"}};

std::string BaseFolder(int index)
{
    std::string base = CVI_GetBaseDirectory(index).CStr();
    while (base.size() > 1 && base.back() == '/')
    {
        base.pop_back();
    }
    return base;
}

// A chosen native file inside one of the engine's roots becomes that root's path ("docs://stages/a.xml"),
// which the engine's file functions open; the longest root wins. Others stay native.
std::string EnginePath(const std::string& native)
{
    if (native.empty() || native[0] != '/')
    {
        return native;
    }
    std::string best = native;
    size_t bestLength = 0;
    for (const auto& root : kRoots)
    {
        std::string base = BaseFolder(root.index);
        if (base.size() > 1 && base.size() > bestLength && native.size() > base.size() + 1 &&
            native.compare(0, base.size(), base) == 0 && native[base.size()] == '/')
        {
            best = root.prefix + native.substr(base.size() + 1);
            bestLength = base.size();
        }
    }
    return best;
}

// Open dialogs start in the game's content, save dialogs in the writable documents folder.
std::string StartFolder(bool save)
{
    std::string base = BaseFolder(save ? 2 : 0);
    return base.empty() ? std::string(".") : base;
}

// A '|' separates a filter's name from its patterns in both programs.
std::string FilterName(const char* description)
{
    std::string name(description != nullptr ? description : "");
    for (char& c : name)
    {
        c = c == '|' ? '/' : c;
    }
    return name.empty() ? std::string("Files") : name;
}

std::vector<std::string> ZenityArguments(DialogKind kind, const std::string& title, const char* text,
                                         const std::string& textFile)
{
    std::vector<std::string> args = {"zenity"};
    if (kind == kOpenFile || kind == kSaveFile)
    {
        args.push_back("--file-selection");
        if (kind == kSaveFile)
        {
            args.push_back("--save");
            args.push_back("--confirm-overwrite");
        }
        args.push_back("--title=" + title);
        args.push_back("--filename=" + StartFolder(kind == kSaveFile) + "/");
        std::vector<std::string> patterns = ReadPatterns(text);
        if (!patterns.empty())
        {
            args.push_back("--file-filter=" + FilterName(text) + " | " + JoinPatterns(patterns));
            args.push_back("--file-filter=All files | *");
        }
    }
    else if (kind == kEditLine)
    {
        args.push_back("--entry");
        args.push_back("--title=" + title);
        args.push_back("--text=" + title);
        args.push_back(std::string("--entry-text=") + (text != nullptr ? text : ""));
    }
    else
    {
        args.push_back("--text-info");
        args.push_back("--editable");
        args.push_back("--title=" + title);
        args.push_back("--filename=" + textFile);
    }
    return args;
}

std::vector<std::string> KdialogArguments(DialogKind kind, const std::string& title, const char* text)
{
    std::vector<std::string> args = {"kdialog", "--title", title};
    if (kind == kOpenFile || kind == kSaveFile)
    {
        args.push_back(kind == kOpenFile ? "--getopenfilename" : "--getsavefilename");
        args.push_back(StartFolder(kind == kSaveFile));
        std::vector<std::string> patterns = ReadPatterns(text);
        if (!patterns.empty())
        {
            args.push_back(JoinPatterns(patterns) + "|" + FilterName(text));
        }
    }
    else
    {
        args.push_back(kind == kEditLine ? "--inputbox" : "--textinputbox");
        args.push_back(title);
        args.push_back(text != nullptr ? text : "");
    }
    return args;
}

// Runs the program and reads its standard output (at most the cap, the rest dropped). False when it could
// not be started or ended with a non-zero exit code (cancelled).
bool RunProgram(const std::string& program, const std::vector<std::string>& args, std::string* output)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
    {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
    {
        CVI_PlatformLog(1, "Dialog program '%s' not started: %s", program.c_str(), std::strerror(errno));
        return false;
    }
    pid_t pid = fork();
    if (pid < 0)
    {
        CVI_PlatformLog(1, "Dialog program '%s' not started: %s", program.c_str(), std::strerror(errno));
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0)
    {
        // Only async-signal-safe calls between fork and exec.
        int nullInput = open("/dev/null", O_RDONLY);
        if (nullInput >= 0)
        {
            dup2(nullInput, STDIN_FILENO);
        }
        dup2(fds[1], STDOUT_FILENO);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    char chunk[4096];
    while (true)
    {
        ssize_t got = read(fds[0], chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got <= 0)
        {
            break;
        }
        size_t room = static_cast<size_t>(kCVPlatformDialogAnswerCap) - output->size();
        output->append(chunk, static_cast<size_t>(got) < room ? static_cast<size_t>(got) : room);
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The current text of a multi-line dialog goes to zenity as a file; it is removed afterwards.
std::string WriteTextFile(const char* text)
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/cv_edit_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    if (fd < 0)
    {
        return std::string();
    }
    size_t length = text != nullptr ? std::strlen(text) : 0;
    size_t written = 0;
    while (written < length)
    {
        ssize_t put = write(fd, text + written, length - written);
        if (put < 0 && errno == EINTR)
        {
            continue;
        }
        if (put <= 0)
        {
            break;
        }
        written += static_cast<size_t>(put);
    }
    close(fd);
    if (written < length)
    {
        unlink(name.data());
        return std::string();
    }
    return std::string(name.data());
}

// The dialog program to run, zenity before kdialog; empty when none is installed.
std::string DialogProgram(bool* zenity)
{
    std::string program = FindProgram("zenity");
    *zenity = !program.empty();
    return *zenity ? program : FindProgram("kdialog");
}

// An engine path inside its scheme root as a native path below that root's folder; empty otherwise.
std::string NativePath(const char* path)
{
    if (path == nullptr || std::strstr(path, "://") == nullptr || !CV_File_IsPathValid(path))
    {
        return std::string();
    }
    const int index = CVI_GetSchemeIndex(path);
    std::string base = index >= 0 ? BaseFolder(index) : std::string();
    std::string native = CV_ConvertStaticPathToNativeOSPath(path).CStr();
    if (base.size() <= 1 || native.compare(0, base.size(), base) != 0 ||
        (native.size() > base.size() && native[base.size()] != '/') ||
        native.find("/../") != std::string::npos)
    {
        return std::string();
    }
    return native;
}

const char* ShowDialog(const char* name, DialogKind kind, const std::string& title, const char* text)
{
    if (IsHeadless())
    {
        LogUnavailable(kHeadless, name);
        return nullptr;
    }
    bool zenity = false;
    std::string program = DialogProgram(&zenity);
    if (program.empty())
    {
        LogUnavailable(kNoProgram, name);
        return nullptr;
    }
    s_lastLogged = kAvailable;
    std::string textFile;
    if (zenity && kind == kEditMultiline)
    {
        textFile = WriteTextFile(text);
        if (textFile.empty())
        {
            CVI_PlatformLog(1, "Dialog '%s' not shown: its text could not be written.", name);
            return nullptr;
        }
    }
    std::vector<std::string> args =
        zenity ? ZenityArguments(kind, title, text, textFile) : KdialogArguments(kind, title, text);
    std::string output;
    bool answered = RunProgram(program, args, &output);
    if (!textFile.empty())
    {
        unlink(textFile.c_str());
    }
    if (!answered)
    {
        return nullptr;
    }
    if (!output.empty() && output.back() == '\n')
    {
        output.pop_back();
    }
    if (kind == kOpenFile || kind == kSaveFile)
    {
        output = EnginePath(output);
    }
    // The answer is text: it ends at a zero byte.
    s_answer.Assign(output.c_str(), static_cast<int>(std::strlen(output.c_str())));
    return s_answer.CStr();
}
} // namespace

String CVI_PlatformDialogPatterns(const char* description)
{
    return String(JoinPatterns(ReadPatterns(description)).c_str());
}

void CVI_PlatformOverrideDialogHeadless(int mode)
{
    s_headlessOverride = mode < 0 ? -1 : (mode > 0 ? 1 : 0);
}

const char* CVI_PlatformDialogExtension(const char* name, const char* parameter, bool* handled)
{
    *handled = true;
    if (std::strcmp(name, "OpenFileDialog") == 0)
    {
        return ShowDialog(name, kOpenFile, FilterName(parameter), parameter);
    }
    if (std::strcmp(name, "SaveFileDialog") == 0)
    {
        return ShowDialog(name, kSaveFile, FilterName(parameter), parameter);
    }
    if (std::strcmp(name, "DialogsAvailable") == 0)
    {
        bool zenity = false;
        return !IsHeadless() && !DialogProgram(&zenity).empty() ? "1" : nullptr;
    }
    // A native path (what "GetNativeOSPath" gives) opens in the desktop's file manager or viewer; only an
    // existing one inside an engine root, so that no other file of the machine is opened this way.
    if (std::strcmp(name, "OpenURL") == 0 && parameter != nullptr && parameter[0] == '/')
    {
        struct stat info;
        std::string engine = EnginePath(parameter);
        if (engine == parameter || NativePath(engine.c_str()) != parameter || stat(parameter, &info) != 0)
        {
            CVI_PlatformLog(1, "Not opened: '%s' is no file or folder of the game.", parameter);
            return nullptr;
        }
        return CVI_PlatformLaunchOpener(parameter) ? "OK" : nullptr;
    }
    if (std::strcmp(name, "GetNativeOSPath") == 0)
    {
        std::string native = NativePath(parameter);
        if (native.empty())
        {
            return nullptr;
        }
        s_answer.Assign(native.c_str(), static_cast<int>(native.size()));
        return s_answer.CStr();
    }
    if (StartsWith(name, "EditValueMultiline: "))
    {
        return ShowDialog(name, kEditMultiline, name + std::strlen("EditValueMultiline: "), parameter);
    }
    if (StartsWith(name, "EditValue: "))
    {
        return ShowDialog(name, kEditLine, name + std::strlen("EditValue: "), parameter);
    }
    *handled = false;
    return nullptr;
}

void CVI_PlatformReadMouseDelta()
{
    int dx = 0;
    int dy = 0;
    const cv_platform_shell_state_t& state = CVI_PlatformState();
    if (!state.headless && state.window != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0)
    {
        // SDL sums the motion since its last reading; the engine's coordinates are pixels.
        SDL_GetRelativeMouseState(&dx, &dy);
        float scale = state.contentScale > 0.0f ? state.contentScale : 1.0f;
        dx = static_cast<int>(static_cast<float>(dx) * scale);
        dy = static_cast<int>(static_cast<float>(dy) * scale);
    }
    CV_Core_SetKeyState(kMouseDeltaX, static_cast<uint32_t>(static_cast<int32_t>(dx)));
    CV_Core_SetKeyState(kMouseDeltaY, static_cast<uint32_t>(static_cast<int32_t>(dy)));
}
