// The developer console: line editing, command history, autocompletion and scrolling over the log history.
// Events arrive on the main thread; words may be registered from any thread.
#include "cv/Console.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "ConsoleInternal.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/ProgramConfig.h"
#include "cv/State.h"
#include "cv/Threading.h"

namespace
{
// Declared before the state so that it outlives the teardown at exit.
std::recursive_mutex s_stateLock;
cv_console_state_t s_state;

const char* const kWordMarkOpen = "|#ffaa55|";
const char* const kMarkClose = "|#ffffff|";
const int kLineCapacity = 511;   // characters the input line holds
const int kCopyableLength = 510; // longest history entry or completion copied into the line

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

bool BeginsWithNoCase(const char* text, const char* prefix, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] == 0 || LowerAscii(text[i]) != LowerAscii(prefix[i]))
        {
            return false;
        }
    }
    return true;
}

// Index of the completion word, -1 when none. Caller holds the lock.
int FindCompletionLocked(const char* input)
{
    Array<cv_console_word_t>& words = s_state.words;
    if (input[0] == 0)
    {
        return words.Count() > 0 ? 0 : -1;
    }
    const int length = (int)strlen(input);
    for (int i = 0; i < words.Count(); ++i)
    {
        const String& word = words[i].word;
        if (word.Length() >= length && BeginsWithNoCase(word.CStr(), input, (size_t)length))
        {
            return i;
        }
    }
    for (int i = 0; i < words.Count(); ++i)
    {
        const String& word = words[i].word;
        if (word.Length() >= length && strstr(word.CStr(), input) != nullptr)
        {
            return i;
        }
    }
    return -1;
}

int LineLength(cv_console_t* console)
{
    return (int)strlen(console->input_line);
}

// The record is shared with the log and public: keep the line terminated and the cursor inside it.
void SanitizeLine(cv_console_t* console)
{
    console->input_line[kLineCapacity] = 0;
    const int length = LineLength(console);
    if (console->cursor < 0)
    {
        console->cursor = 0;
    }
    if (console->cursor > length)
    {
        console->cursor = length;
    }
}

bool InsertCharacter(cv_console_t* console, char c)
{
    const int length = LineLength(console);
    if (console->cursor > kLineCapacity || length >= kLineCapacity)
    {
        return false;
    }
    char* at = console->input_line + console->cursor;
    memmove(at + 1, at, (size_t)(length - console->cursor + 1));
    *at = c;
    console->cursor += 1;
    return true;
}

void DeleteCharacterAt(cv_console_t* console, int position)
{
    const int length = LineLength(console);
    if (position < 0 || position >= length)
    {
        return;
    }
    char* at = console->input_line + position;
    memmove(at, at + 1, (size_t)(length - position));
}

// Replaces the line when the text fits; the cursor goes to its end.
void SetLine(cv_console_t* console, const char* text)
{
    if (text == nullptr)
    {
        console->input_line[0] = 0;
        console->cursor = 0;
        return;
    }
    const size_t length = strlen(text);
    if (length > (size_t)kCopyableLength)
    {
        return;
    }
    memcpy(console->input_line, text, length + 1);
    console->cursor = (int)length;
}

void RebuildSuggestions(cv_console_t* console)
{
    char input[512];
    memcpy(input, console->input_line, sizeof(input));
    input[sizeof(input) - 1] = 0;
    CVI_UpdateConsoleSuggestions(console, input);
}

void FreeCommands()
{
    for (char* command : s_state.commands)
    {
        free(command);
    }
    s_state.commands.Free();
}

void RemoveNewestCommand()
{
    if (s_state.commands.Count() > 0)
    {
        free(s_state.commands[s_state.commands.Count() - 1]);
        s_state.commands.RemoveLast();
    }
}

void SetScrollOffset(cv_console_t* console, long long offset)
{
    ConsoleGuard guard(console);
    // The view clamps the offset every frame; keeping it inside the history here also keeps the
    // arithmetic of the log and the view far from overflow.
    const long long lines = console->history.Count();
    console->scroll_offset = (int)(offset < 0 ? 0 : (offset > lines ? lines : offset));
}

void ScrollBy(cv_console_t* console, long long lines)
{
    ConsoleGuard guard(console);
    SetScrollOffset(console, (long long)console->scroll_offset + lines);
}

int LogLineCount(cv_console_t* console)
{
    ConsoleGuard guard(console);
    return console->history.Count();
}

void Submit(cv_console_t* console)
{
    char line[512];
    memcpy(line, console->input_line, sizeof(line));
    line[sizeof(line) - 1] = 0;

    CVI_WriteLogLine(console, CV_LOG_INFO, line);
    {
        ConsoleGuard guard(console);
        if (s_state.browsing)
        {
            // The unfinished line saved when browsing began.
            RemoveNewestCommand();
            s_state.browsing = 0;
        }
        s_state.commands.Add(strdup(line));
        s_state.command_cursor = s_state.commands.Count();
    }

    if (line[0] == '#')
    {
        // atoi's number, kept in a range where the subtraction cannot overflow.
        long long target = strtoll(line + 1, nullptr, 10);
        target = target < -(1LL << 40) ? -(1LL << 40) : (target > (1LL << 40) ? (1LL << 40) : target);
        SetScrollOffset(console, (long long)LogLineCount(console) - target);
        ConsoleGuard guard(console);
        RemoveNewestCommand();
        s_state.command_cursor = s_state.commands.Count();
    }
    else
    {
        // Processed at once: the program sees the command while the text is still valid.
        cv_event_t command;
        CV_Core_InitInputEvent(&command, CV_EVENT_CONSOLE_COMMAND);
        CV_EventSet<const char*>(&command, CV_EVENT_AT_POINTER_1, line);
        CVI_ProcessInputEvent(&command);
    }
    console->input_line[0] = 0;
    console->cursor = 0;
}

void HandleCharacter(cv_console_t* console, uint8_t c)
{
    // Enter reaches the console as 13 on some platforms and as 10 on others (Linux, keypad Enter too).
    if (c == 13 || c == 10)
    {
        Submit(console);
    }
    else if (c == 8)
    {
        if (console->cursor > 0)
        {
            DeleteCharacterAt(console, console->cursor - 1);
            console->cursor -= 1;
        }
    }
    else if (c >= 32)
    {
        InsertCharacter(console, (char)c);
    }
    RebuildSuggestions(console);
}

void CopyToClipboard(cv_console_t* console)
{
    std::string text;
    if (console->input_line[0] != 0)
    {
        text = console->input_line;
    }
    else
    {
        ConsoleGuard guard(console);
        for (const cv_log_line_t& line : console->history)
        {
            if (line.text != nullptr)
            {
                text += line.text;
            }
        }
    }
    CV_Core_CallExtension("Clipboard_SetText", text.c_str());
}

void PasteFromClipboard(cv_console_t* console)
{
    const char* answer = CV_Core_CallExtension("Clipboard_GetText", nullptr);
    if (answer == nullptr || answer[0] == 0)
    {
        return;
    }
    // The answer lives in the platform's buffer: take it before inserting.
    std::string text(answer);
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (console->cursor > 509)
        {
            break;
        }
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        {
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n')
        {
            break;
        }
        InsertCharacter(console, c);
    }
    RebuildSuggestions(console);
}

void ShowCommandAt(cv_console_t* console, int index)
{
    if (index < 0 || index >= s_state.commands.Count())
    {
        return;
    }
    SetLine(console, s_state.commands[index]);
}

void BrowseBack(cv_console_t* console)
{
    ConsoleGuard guard(console);
    if (s_state.commands.Count() == 0)
    {
        return;
    }
    if (!s_state.browsing)
    {
        s_state.commands.Add(strdup(console->input_line));
        s_state.browsing = 1;
        if (s_state.command_cursor > 0)
        {
            s_state.command_cursor -= 1;
        }
    }
    ShowCommandAt(console, s_state.command_cursor);
    if (s_state.command_cursor > 0)
    {
        s_state.command_cursor -= 1;
    }
}

void BrowseForward(cv_console_t* console)
{
    ConsoleGuard guard(console);
    const int count = s_state.commands.Count();
    if (count == 0 || s_state.command_cursor < 0 || s_state.command_cursor >= count)
    {
        return;
    }
    ShowCommandAt(console, s_state.command_cursor);
    s_state.command_cursor += 1;
    if (s_state.command_cursor >= count)
    {
        s_state.command_cursor = 0;
    }
}

void Complete(cv_console_t* console)
{
    String word;
    if (CVI_FindConsoleCompletion(console, console->input_line, &word) && word.Length() <= kCopyableLength)
    {
        SetLine(console, word.CStr());
    }
    RebuildSuggestions(console);
}

// Key-down: true when consumed.
bool HandleKeyDown(cv_console_t* console, int key)
{
    const int length = LineLength(console);
    switch (key)
    {
    case 9:
        if (console->toggle_key != 9)
        {
            Complete(console);
        }
        break;
    case 16:
        s_state.shift = 1;
        break;
    case 17:
        s_state.ctrl = 1;
        break;
    case 33:
        ScrollBy(console, 10);
        break;
    case 34:
        ScrollBy(console, -10);
        break;
    case 35:
        if (s_state.ctrl)
        {
            SetScrollOffset(console, 0);
        }
        else
        {
            console->cursor = length;
        }
        break;
    case 36:
        if (s_state.ctrl)
        {
            SetScrollOffset(console, LogLineCount(console));
        }
        else
        {
            console->cursor = 0;
        }
        break;
    case 37:
        if (console->cursor > 0)
        {
            console->cursor -= 1;
        }
        break;
    case 39:
        if (console->cursor < length)
        {
            console->cursor += 1;
        }
        break;
    case 46:
        DeleteCharacterAt(console, console->cursor);
        RebuildSuggestions(console);
        break;
    default:
        break;
    }

    if (s_state.ctrl)
    {
        switch (key)
        {
        case 38:
            ScrollBy(console, 1);
            break;
        case 40:
            ScrollBy(console, -1);
            break;
        case 67:
            CopyToClipboard(console);
            break;
        case 86:
            PasteFromClipboard(console);
            break;
        default:
            break;
        }
        return true;
    }
    if (key == 38)
    {
        BrowseBack(console);
        RebuildSuggestions(console);
    }
    else if (key == 40)
    {
        BrowseForward(console);
        RebuildSuggestions(console);
    }
    return false;
}

void CopyLineUnder(cv_console_t* console, float y)
{
    String text;
    {
        ConsoleGuard guard(console);
        const int index = CVI_GetConsoleLineAt(console, y);
        if (index < 0 || index >= console->history.Count())
        {
            return;
        }
        text.Assign(console->history[index].text);
    }
    CV_Core_CallExtension("Clipboard_SetText", text.CStr());
}

void ResetConsoleState()
{
    std::lock_guard<std::recursive_mutex> guard(s_stateLock);
    FreeCommands();
    s_state.commands.shrinkOnRemove = true;
    s_state.command_cursor = 0;
    s_state.browsing = 0;
    s_state.words.Free();
    s_state.suggestions.Clear();
    s_state.openness = 0.0f;
    s_state.ctrl = 0;
    s_state.shift = 0;
    s_state.font = nullptr;
    s_state.font_fetched = 0;
    s_state.last_open = 0;
}

// Sees every event while the console is open, console commands excepted.
bool ConsoleInputFilter(cv_event_t* event, int* result)
{
    cv_console_t* console = CVI_GetConsole();
    // The toggle key never reaches the filter: a change of the open flag is where it was pressed.
    if (console->open != s_state.last_open)
    {
        s_state.last_open = console->open;
        s_state.ctrl = 0;
        s_state.shift = 0;
    }
    if (!console->open || event->type == CV_EVENT_CONSOLE_COMMAND)
    {
        return false;
    }
    const int consumed = CVI_HandleConsoleInput(console, event);
    if (consumed == 0)
    {
        return false;
    }
    *result = consumed;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

ConsoleGuard::ConsoleGuard(cv_console_t* console) : named(console != nullptr ? console->lock : nullptr)
{
    if (named != nullptr)
    {
        CVI_LockMutex(named);
    }
    s_stateLock.lock();
}

ConsoleGuard::~ConsoleGuard()
{
    s_stateLock.unlock();
    if (named != nullptr)
    {
        CVI_UnlockMutex(named);
    }
}

cv_console_state_t* CVI_GetConsoleState()
{
    return &s_state;
}

void CV_Core_RegisterAutocompletion(const char* word, const char* help)
{
    CVI_RegisterAutocompletion(CVI_GetConsole(), word, help);
}

void CVI_RegisterAutocompletion(cv_console_t* console, const char* word, const char* help)
{
    if (word == nullptr)
    {
        return;
    }
    if (!CV_File_IsPathValid(word))
    {
        CV_Core_Report(CV_LOG_WARNING, "Invalid autocompletion string registered: '%s' is not allowed.",
                       word);
        return;
    }
    ConsoleGuard guard(console);
    if (FindCompletionLocked(word) >= 0)
    {
        return;
    }
    cv_console_word_t pair;
    pair.word.Assign(word);
    pair.help.Assign(help);
    s_state.words.Add(pair);
}

bool CVI_FindConsoleCompletion(cv_console_t* console, const char* input, String* word)
{
    if (input == nullptr)
    {
        return false;
    }
    ConsoleGuard guard(console);
    const int index = FindCompletionLocked(input);
    if (index < 0)
    {
        return false;
    }
    if (word != nullptr)
    {
        *word = s_state.words[index].word;
    }
    return true;
}

void CVI_UpdateConsoleSuggestions(cv_console_t* console, const char* input)
{
    ConsoleGuard guard(console);
    s_state.suggestions.Clear();
    if (input == nullptr || input[0] == 0)
    {
        return;
    }
    const int length = (int)strlen(input);
    std::string list;
    int matches = 0;
    int chosen = -1;
    bool exact = false;
    for (int i = 0; i < s_state.words.Count(); ++i)
    {
        const String& word = s_state.words[i].word;
        if (word.Length() < length)
        {
            continue;
        }
        const char* text = word.CStr();
        const bool contains = strstr(text, input) != nullptr;
        if (!BeginsWithNoCase(text, input, (size_t)length) && !(length > 2 && contains))
        {
            continue;
        }
        if (contains)
        {
            const char* from = text;
            const char* found = nullptr;
            while ((found = strstr(from, input)) != nullptr)
            {
                list.append(from, (size_t)(found - from));
                list += kWordMarkOpen;
                list.append(found, (size_t)length);
                list += kMarkClose;
                from = found + length;
            }
            list += from;
        }
        else
        {
            list += kWordMarkOpen;
            list.append(text, (size_t)length);
            list += kMarkClose;
            list += text + length;
        }
        list += ' ';
        matches += 1;
        if (chosen < 0)
        {
            chosen = i;
        }
        if (strcmp(text, input) == 0)
        {
            chosen = i;
            exact = true;
        }
    }
    if (matches == 0)
    {
        return;
    }
    std::string text = "Autocomplete (tab): " + list;
    if (matches == 1 || exact)
    {
        text += "\n\n";
        text += s_state.words[chosen].help.CStr();
    }
    s_state.suggestions.Assign(text.c_str(), (int)text.size());
}

bool CVI_TextContainsNoCase(const char* text, const char* pattern)
{
    if (text == nullptr || pattern == nullptr)
    {
        return false;
    }
    char haystack[4096];
    char needle[4096];
    size_t textLength = strnlen(text, sizeof(haystack) - 1);
    size_t patternLength = strnlen(pattern, sizeof(needle) - 1);
    for (size_t i = 0; i < textLength; ++i)
    {
        haystack[i] = LowerAscii(text[i]);
    }
    haystack[textLength] = 0;
    for (size_t i = 0; i < patternLength; ++i)
    {
        needle[i] = LowerAscii(pattern[i]);
    }
    needle[patternLength] = 0;
    return strstr(haystack, needle) != nullptr;
}

int CVI_HandleConsoleInput(cv_console_t* console, cv_event_t* event)
{
    if (console == nullptr || event == nullptr || !console->enabled || !g_cvState.developer_mode)
    {
        return 0;
    }
    SanitizeLine(console);
    switch (event->type)
    {
    case CV_EVENT_CHARACTER:
        HandleCharacter(console, CV_EventGet<uint8_t>(event, CV_EVENT_AT_CHARACTER));
        return 1;
    case CV_EVENT_MOUSE_WHEEL:
        ScrollBy(console, CV_EventGet<int16_t>(event, CV_EVENT_AT_WHEEL_DELTA) / 120);
        return 1;
    case CV_EVENT_POINTER_PRESSED:
        CopyLineUnder(console, (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y));
        return 1;
    case CV_EVENT_KEY_DOWN:
        return HandleKeyDown(console, CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX)) ? 1 : 0;
    case CV_EVENT_KEY_UP:
    {
        const int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        if (key == 16)
        {
            s_state.shift = 0;
        }
        else if (key == 17)
        {
            s_state.ctrl = 0;
        }
        return 0;
    }
    case CV_EVENT_POINTER_MOVED:
    case CV_EVENT_POINTER_RELEASED:
        return 1;
    default:
        return 0;
    }
}

namespace
{
// At exit only the console's own state: the log's record may already be gone (another unit's static).
struct ConsoleTeardown
{
    ~ConsoleTeardown() { ResetConsoleState(); }
} s_teardown;
} // namespace

void CVI_InstallConsole()
{
    ResetConsoleState();
    CVI_SetInputConsoleFilter(ConsoleInputFilter);
}

void CVI_DestroyConsole()
{
    ResetConsoleState();
    // The log's lines go too once the log has let go of its lock (after shutdown, or when it never ran);
    // while it runs they belong to it.
    cv_console_t* console = CVI_GetConsole();
    if (console->lock == nullptr)
    {
        CVI_FreeLogHistory(console);
    }
}
