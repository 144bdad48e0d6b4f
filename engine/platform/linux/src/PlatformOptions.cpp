// The command line of the game executable.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cv/PlatformLinux.h"

namespace
{
// Each value picks one branch of the switch in CVI_PlatformParseOptions. The prefix mirrors
// takesValue in the table: kFlag entries stand alone, kValue entries need a value.
enum OptionKind
{
    kFlagHeadless,
    kFlagHelp,
    kFlagEditContent,
    kFlagDeveloper,
    kValueFrames,
    kValueScreenshot,
    kValueRes,
    kValueUserBase,
    kValueFeatures,
    kValueLaunchUri,
};

// One accepted spelling. Several names may share a kind, as --help and -h do, and takesValue
// decides whether the parser reads a value or refuses one.
struct OptionName
{
    const char* name;
    OptionKind kind;
    bool takesValue;
};

// Names are matched exactly, so the order of entries doesn't matter. A new option needs an entry
// here, a kind with its case in the parser's switch, and a line in the usage text, which is not
// built from this table.
const OptionName kOptions[] = {
    {"--headless", kFlagHeadless, false},
    {"--help", kFlagHelp, false},
    {"-h", kFlagHelp, false},
    {"--edit-content", kFlagEditContent, false},
    {"--developer", kFlagDeveloper, false},
    {"--frames", kValueFrames, true},
    {"--screenshot", kValueScreenshot, true},
    {"--res", kValueRes, true},
    {"--user-base", kValueUserBase, true},
    {"--features", kValueFeatures, true},
    {"--launch-uri", kValueLaunchUri, true},
};

// A frame count: decimal digits only, 1 to one billion.
bool ParseFrameCount(const char* text, int32_t* out)
{
    // An empty text, as "--frames=" gives, is refused here; *out is written only on success.
    if (text == nullptr || text[0] == 0)
    {
        return false;
    }
    int64_t value = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        if (*c < '0' || *c > '9')
        {
            return false;
        }
        value = value * 10 + (*c - '0');
        // Checked after each digit, so value never passes 10 digits and the 64-bit sum can't
        // overflow however long the text is. The limit also makes the later cast to int32_t
        // lossless.
        if (value > 1000000000)
        {
            return false;
        }
    }
    // Catches "0" and "000"; leading zeros are otherwise harmless, so "007" gives 7.
    if (value < 1)
    {
        return false;
    }
    *out = static_cast<int32_t>(value);
    return true;
}

// Adds one argument to the line, with a space between it and the previous one. The argument must
// not be null.
void AppendArgument(String* line, const char* argument)
{
    if (!line->IsEmpty())
    {
        line->Append(" ");
    }
    // Quotes keep a value with blanks in one piece, and keep an empty value visible as "" instead
    // of vanishing between two spaces.
    if (std::strpbrk(argument, " \t") != nullptr || argument[0] == 0)
    {
        line->Append("\"");
        line->Append(argument);
        line->Append("\"");
        return;
    }
    line->Append(argument);
}

bool IsDirectory(const String& path)
{
    struct stat info;
    // stat follows symbolic links, so a link to a folder counts, while a plain file named "assets"
    // does not.
    return stat(path.CStr(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Walks from a folder up to the root looking for "assets".
bool FindAssetsUpwards(String folder, String* out)
{
    // The depth limit bounds the walk; from /a/b/c it tries /a/b/c, /a/b, /a and then /.
    for (int depth = 0; depth < 64 && !folder.IsEmpty(); ++depth)
    {
        // The root is written as an empty prefix, giving "/assets" and not "//assets".
        String candidate = String::Format("%s/assets", folder.Equals("/") ? "" : folder.CStr());
        if (IsDirectory(candidate))
        {
            *out = candidate;
            return true;
        }
        int slash = -1;
        for (int i = folder.Length() - 1; i >= 0; --i)
        {
            if (folder[i] == '/')
            {
                slash = i;
                break;
            }
        }
        // Ends the walk after the root, or at a relative path's first part: "a/b" is tried, then
        // "a", and there is no slash left to cut at.
        if (slash < 0 || folder.Equals("/"))
        {
            break;
        }
        // A slash at index 0 means the parent is the root; cutting there would leave an empty
        // string and end the loop before "/assets" was tried.
        folder = slash == 0 ? String("/") : folder.Substring(0, slash);
    }
    return false;
}
} // namespace

const char* CVI_PlatformUsage()
{
    return "Usage: emberline [options]\n"
           "  --headless          render without a window (EGL, surfaceless)\n"
           "  --frames N          stop after N frames\n"
           "  --screenshot FILE   write the last frame as a PNG file\n"
           "  --res DIR           content folder mounted as res:// (default: the repository's assets/)\n"
           "  --user-base DIR     folder that holds the user data (default: $XDG_DATA_HOME)\n"
           "  --features LIST     extra feature words for the engine\n"
           "  --launch-uri URI    launch URI handed to the game\n"
           "  --developer         developer mode: the Editors, cheats and the developer console (` key)\n"
           "  --edit-content      developer mode, and the tools save content files into the content folder\n"
           "  --help              this text\n";
}

// Fills options from argv and stops at the first bad argument, returning false with a message in
// error if one was passed. The fields read before the failure stay set, so use options only on
// true. When an option is repeated, the last value wins in its field, but commandLine keeps both.
bool CVI_PlatformParseOptions(int argc, const char* const* argv, cv_platform_options_t* options,
                              String* error)
{
    if (options == nullptr)
    {
        return false;
    }
    *options = cv_platform_options_t();
    // argv[0] is the program's own name by convention, so reading starts at 1.
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        if (argument == nullptr)
        {
            continue;
        }
        // "--name=value" and "--name value" are the same.
        const char* equals = std::strchr(argument, '=');
        // For "--frames=60" the name is the 8 characters before the equals sign; without one it is
        // the whole argument.
        size_t nameLength =
            equals != nullptr ? static_cast<size_t>(equals - argument) : std::strlen(argument);
        const OptionName* option = nullptr;
        for (const OptionName& candidate : kOptions)
        {
            // Comparing lengths first stops a prefix such as "--frame" from matching "--frames".
            if (std::strlen(candidate.name) == nameLength &&
                std::strncmp(candidate.name, argument, nameLength) == 0)
            {
                option = &candidate;
                break;
            }
        }
        if (option == nullptr)
        {
            if (error != nullptr)
            {
                error->AssignFormat("Unknown option '%s'.", argument);
            }
            return false;
        }
        // The engine reads its options from the text as a name, a space and the value: the other form is
        // written that way too.
        if (option->takesValue && equals != nullptr)
        {
            // "--res=/my data" is stored as --res "/my data", the same text the two-argument form
            // gives.
            AppendArgument(&options->commandLine, option->name);
            AppendArgument(&options->commandLine, equals + 1);
        }
        else
        {
            AppendArgument(&options->commandLine, argument);
        }
        const char* value = nullptr;
        if (option->takesValue)
        {
            if (equals != nullptr)
            {
                // "--features=" yields an empty string, not null, so it passes the missing-value
                // test below; the cases in the switch decide whether empty is allowed.
                value = equals + 1;
            }
            else if (i + 1 < argc && argv[i + 1] != nullptr)
            {
                // Advancing i consumes the value, so the loop doesn't read it as an option. It is
                // taken whatever it looks like, even if it starts with dashes.
                value = argv[++i];
                AppendArgument(&options->commandLine, value);
            }
            if (value == nullptr)
            {
                if (error != nullptr)
                {
                    error->AssignFormat("Option '%s' needs a value.", option->name);
                }
                return false;
            }
        }
        else if (equals != nullptr)
        {
            if (error != nullptr)
            {
                error->AssignFormat("Option '%s' takes no value.", option->name);
            }
            return false;
        }

        switch (option->kind)
        {
        case kFlagHeadless:
            options->headless = true;
            break;
        case kFlagHelp:
            options->help = true;
            break;
        case kFlagEditContent:
            // Saving into the content folder is a developer's tool.
            options->editContent = true;
            options->developer = true;
            break;
        case kFlagDeveloper:
            options->developer = true;
            break;
        case kValueFrames:
            if (!ParseFrameCount(value, &options->frames))
            {
                if (error != nullptr)
                {
                    error->AssignFormat("Option '--frames' needs a whole number from 1, not '%s'.", value);
                }
                return false;
            }
            break;
        case kValueScreenshot:
        case kValueRes:
        case kValueUserBase:
            // A file or folder name can't be empty, while --features and --launch-uri accept an
            // empty value.
            if (value[0] == 0)
            {
                if (error != nullptr)
                {
                    error->AssignFormat("Option '%s' needs a value.", option->name);
                }
                return false;
            }
            (option->kind == kValueScreenshot
                 ? options->screenshot
                 : (option->kind == kValueRes ? options->resDir : options->userBase))
                .Assign(value);
            break;
        case kValueFeatures:
            options->features.Assign(value);
            break;
        case kValueLaunchUri:
            options->launchUri.Assign(value);
            break;
        }
    }
    return true;
}

// Searches upwards from the executable's folder first, then from the working directory, so the
// first wins when both lead to an assets folder. On false, out is left as it was.
bool CVI_PlatformFindResourceDirectory(const char* executablePath, const char* workingDirectory, String* out)
{
    if (out == nullptr)
    {
        return false;
    }
    if (executablePath != nullptr && executablePath[0] != 0)
    {
        // Resolving links makes the walk start where the binary really lies, not where a link to
        // it sits. If that fails, the path is used as given.
        char* resolved = realpath(executablePath, nullptr);
        String folder(resolved != nullptr ? resolved : executablePath);
        free(resolved);
        int slash = folder.Length() - 1;
        while (slash >= 0 && folder[slash] != '/')
        {
            --slash;
        }
        // A bare program name has no slash and so no folder to start from; the working directory
        // is tried next.
        if (slash > 0)
        {
            if (FindAssetsUpwards(folder.Substring(0, slash), out))
            {
                return true;
            }
        }
    }
    if (workingDirectory != nullptr && workingDirectory[0] != 0)
    {
        if (FindAssetsUpwards(String(workingDirectory), out))
        {
            return true;
        }
    }
    return false;
}
