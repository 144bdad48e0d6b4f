// Program descriptor loading, the built-in default program, identity checks, the engine's named locks
// and the developer print.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "cv/Log.h"
#include "cv/Core.h"
#include "cv/State.h"

namespace
{
// Stays null until CVI_SetProgramEntry stores a function; CVI_LoadProgram then has nothing to call
// and returns 0.
cv_program_entry_t s_programEntry = nullptr;
// Handed out for writing by CVI_GetConfiguredProgram. Its texts feed the log line in
// CVI_LoadProgram and the names built in CVI_ValidateProgramIdentity, so it must be filled before
// either runs.
cv_program_t s_configuredProgram;
cv_program_t s_defaultProgram;
// What the entry function returned, kept even when its interface is incompatible and
// g_cvState.program points at s_defaultProgram instead. CVI_ForgetProgram compares the two.
cv_program_t* s_loadedProgram = nullptr;
bool s_programIncompatible = false;

char s_userPathDeveloper[68];
char s_userPathDirectory[128];

// The default program: a plain green screen.
int DefaultInit()
{
    return 1;
}
void DefaultShutdown() {}
void DefaultUpdate(float) {}
void DefaultDraw(float)
{
    // The graphics table is looked up on each draw and may be null, in which case the frame is
    // skipped.
    cv_graphics_api_t* graphics = CVI_GetApi()->graphics;
    if (graphics == nullptr)
    {
        return;
    }
    const float one = 1.0f;
    graphics->SetAlpha(&one);
    graphics->SetColor(&one, &one, &one);
    graphics->SetBlendMode(1);
    graphics->ClearRGB(0.0f, 1.0f, 0.0f);
}
int DefaultEvent(cv_event_t*)
{
    return 0;
}

void CopyText(char* destination, size_t size, const char* source)
{
    // Text that doesn't fit is cut, and the result is terminated as long as size is at least 1.
    // Source must be terminated itself, since "%s" reads up to its zero.
    snprintf(destination, size, "%s", source);
}

// Keeps '-', ASCII letters and digits and (above 127) letters of the current locale.
void SanitizeDirectoryName(char* text)
{
    // The bytes are read as unsigned because isalnum and isalpha are undefined for negative values
    // other than EOF. Replacement is one byte for one byte, so the length stays the same: "My Game
    // 2.0" becomes "My_Game_2_0".
    for (unsigned char* c = (unsigned char*)text; *c != 0; ++c)
    {
        bool keep = *c == '-' || (*c < 128 ? isalnum(*c) != 0 : isalpha(*c) != 0);
        if (!keep)
        {
            *c = '_';
        }
    }
}
} // namespace

void CVI_SetProgramEntry(cv_program_entry_t entry)
{
    s_programEntry = entry;
}

cv_program_t* CVI_GetCurrentProgram()
{
    return g_cvState.program;
}
void CVI_SetCurrentProgram(cv_program_t* program)
{
    g_cvState.program = program;
}
cv_program_t* CVI_GetConfiguredProgram()
{
    return &s_configuredProgram;
}
cv_program_t* CVI_GetDefaultProgram()
{
    return &s_defaultProgram;
}
bool CVI_IsProgramIncompatible()
{
    return s_programIncompatible;
}

// Drops the loaded program but leaves a replacement that someone else set through
// CVI_SetCurrentProgram.
void CVI_ForgetProgram()
{
    // After an interface mismatch the default program is the current one and must stay, so nothing
    // is forgotten.
    if (s_programIncompatible)
    {
        return;
    }
    if (g_cvState.program == s_loadedProgram)
    {
        g_cvState.program = nullptr;
    }
    s_loadedProgram = nullptr;
}

// Returns 0 when there is no entry function or it returns null. An incompatible program still
// returns 1, because the default program has taken its place; use CVI_IsProgramIncompatible to
// tell the cases apart.
int CVI_LoadProgram()
{
    // The texts may fill their fields without a terminator.
    CV_Core_Log(CV_LOG_SYSTEM, "Program '%.*s' version %.*s.", (int)sizeof(s_configuredProgram.title),
                s_configuredProgram.title, (int)sizeof(s_configuredProgram.version),
                s_configuredProgram.version);
    CV_Core_Log(CV_LOG_SYSTEM, "Loading program implementation...");
    cv_program_t* program = s_programEntry != nullptr ? s_programEntry() : nullptr;
    CV_Core_Log(CV_LOG_SYSTEM, "Validating program implementation...");
    if (program == nullptr)
    {
        return 0;
    }
    s_loadedProgram = program;
    s_programIncompatible = false;
    g_cvState.program = program;

    // Only major and minor must match; a different patch level is compatible.
    uint32_t version = program->interface_version;
    // The patch level sits in the low 12 bits, so shifting it out leaves major and minor. Values
    // 0x5003 and 0x5007 both shift to 5 and match, while 0x6000 gives 6 and doesn't.
    if ((version >> 12) != (CV_INTERFACE_VERSION >> 12))
    {
        // Zeroing first leaves each callback that isn't assigned below as null, also when a
        // program is loaded a second time.
        memset(&s_defaultProgram, 0, sizeof(s_defaultProgram));
        s_defaultProgram.interface_version = CV_INTERFACE_VERSION;
        s_defaultProgram.Init = DefaultInit;
        s_defaultProgram.Shutdown = DefaultShutdown;
        s_defaultProgram.Update = DefaultUpdate;
        s_defaultProgram.Draw = DefaultDraw;
        s_defaultProgram.Event = DefaultEvent;
        g_cvState.program = &s_defaultProgram;

        char message[1024];
        snprintf(
            message, sizeof(message),
            "Program library uses incompatible CORVID interface (%u.%u.%u instead of %u.%u.%u). This program "
            "cannot run.\n\nUse <app>/tools/update-local-corvid-version.bat to update sources and then "
            "rebuild your binaries.",
            CV_INTERFACE_VERSION_MAJOR_OF(version), CV_INTERFACE_VERSION_MINOR_OF(version),
            CV_INTERFACE_VERSION_PATCH_OF(version), CV_INTERFACE_VERSION_MAJOR, CV_INTERFACE_VERSION_MINOR,
            CV_INTERFACE_VERSION_PATCH);
        s_programIncompatible = true;
        CV_Core_Log(CV_LOG_SYSTEM, "%s", message);
        CVI_ShowPopup(CV_LOG_ERROR, CV_POPUP_BUTTONS_NONE, message, CV_POPUP_FLAG_FORCE);
    }

    // Read again because the mismatch branch may have swapped the program. The API table and
    // parameters therefore go to the program that will run, and an incompatible one gets neither.
    cv_program_t* current = g_cvState.program;
    current->api = CVI_GetApi();
    current->parameters.command_line = g_cvState.command_line;
    current->parameters.developer_mode = g_cvState.developer_mode;
    CV_Core_Log(CV_LOG_SYSTEM, "Program implementation validation OK.");
    return 1;
}

// Derives the two directory names for the user path and warns about missing descriptor fields.
// Nothing here fails: a gap gives a warning and start-up goes on.
void CVI_ValidateProgramIdentity()
{
    const cv_program_t& program = s_configuredProgram;
    // The descriptor's texts may lack a terminator; copy at most their field sizes.
    char developer[sizeof(program.developer_name) + 1];
    // One byte more than the field, so a name that fills the field completely still gets a
    // terminator.
    char directory[sizeof(program.user_dir_name) + 1];
    memcpy(developer, program.developer_name, sizeof(program.developer_name));
    developer[sizeof(program.developer_name)] = 0;
    memcpy(directory, program.user_dir_name, sizeof(program.user_dir_name));
    directory[sizeof(program.user_dir_name)] = 0;

    CopyText(s_userPathDeveloper, sizeof(s_userPathDeveloper), developer[0] != 0 ? developer : "Vexlor");
    // An empty name falls back to a fixed one, so the user path has no empty step. The raw field
    // stays empty, which is why the warning further down still appears.
    CopyText(s_userPathDirectory, sizeof(s_userPathDirectory), directory[0] != 0 ? directory : "unknown");
    // Runs after the copy because it edits the buffer in place; the descriptor keeps the name as
    // it was written.
    SanitizeDirectoryName(s_userPathDirectory);

    if (program.id[0] == 0)
    {
        CV_Core_Report(CV_LOG_WARNING, "Program doesn't have 'cv_program_t::id' set, set 'prog->id'");
    }
    if (program.title[0] == 0)
    {
        CV_Core_Report(CV_LOG_WARNING, "Program doesn't have 'cv_program_t::title' set, set 'prog->title'");
    }
    if (program.user_dir_name[0] == 0)
    {
        CV_Core_Report(CV_LOG_WARNING, "Program doesn't have 'cv_program_t::user_dir_name' set, set "
                                       "'prog->user_dir_name' or 'prog->title'");
    }
    if (program.version[0] == 0)
    {
        CV_Core_Report(
            CV_LOG_WARNING,
            "Program doesn't have 'cv_program_t::version' set, set 'prog->version', e.g. to \"1.0.0\"");
    }
    if (program.developer_name[0] == 0)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "Program doesn't have 'cv_program_t::developer_name' set, set 'prog->developer_name'");
    }
}

const char* CVI_GetUserPathDeveloperName()
{
    return s_userPathDeveloper;
}
const char* CVI_GetUserPathDirectoryName()
{
    return s_userPathDirectory;
}

int CV_Core_DeveloperPrint(const char* format, ...)
{
    // Prints in developer mode when the verbose level is 0 or lower, so the level of 2 set by
    // CVI_ResetState keeps it silent. A skipped print returns 0.
    if (!g_cvState.developer_mode || g_cvState.logging_verbose_level > 0 || format == nullptr)
    {
        return 0;
    }
    char text[4096];
    va_list args;
    va_start(args, format);
    int length = CVI_FormatLocked(text, sizeof(text), format, args);
    va_end(args);
    CVI_WriteLogLine(CVI_GetConsole(), CV_LOG_INFO, text);
    return length;
}
