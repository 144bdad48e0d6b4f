/*
 * Drives the engine's in-game console through two entrances: key, character and wheel events
 * handed straight to CVI_HandleConsoleInput, and whole events sent through CVI_ProcessInputEvent,
 * where the toggle key and the program also take part. Fakes take the place of the clipboard, the
 * program and the drawing layer. They write what they receive into file-level globals, which the
 * fixture clears before a test and the tests then compare. The console and its state are
 * engine-owned objects reached by pointer, so tests also read and set their fields directly. Setup
 * opens the log before it installs the console, and teardown detaches the fakes before destroying
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../CoreTestSupport.h"
#include "cv/Console.h"
#include "cv/Display.h"
#include "cv/Engine.h"
#include "cv/Input.h"
#include "cv/ProgramConfig.h"

namespace
{

// What the platform's clipboard and the program saw.
std::string g_clipboard;
bool g_clipboardAnswers = true;
// Counts writes apart from the text, so that a test can tell "never set" from "set to an empty
// string".
int g_clipboardSets = 0;
std::vector<std::string> g_commands;
std::vector<uint32_t> g_programEvents;

// Plays the platform's extension call. Setting stores a copy, with a null parameter stored as
// empty because a std::string must not be built from null. Reading hands out a pointer into
// g_clipboard, which holds only until that string is next changed. Other names get null.
const char* ClipboardExtension(const char* name, const char* parameter)
{
    if (strcmp(name, "Clipboard_SetText") == 0)
    {
        g_clipboard = parameter != nullptr ? parameter : "";
        g_clipboardSets += 1;
        return nullptr;
    }
    if (strcmp(name, "Clipboard_GetText") == 0 && g_clipboardAnswers)
    {
        return g_clipboard.c_str();
    }
    return nullptr;
}

// Records the type of each event that reaches the program and keeps a copy of a command's text, so
// that the tests can compare it after the event is gone. The answer 1 is what
// CVI_ProcessInputEvent is expected to return for events the program received.
int ProgramEvent(cv_event_t* event)
{
    g_programEvents.push_back(event->type);
    if (event->type == CV_EVENT_CONSOLE_COMMAND)
    {
        const char* text = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1);
        g_commands.push_back(text != nullptr ? text : "(null)");
    }
    return 1;
}

// A drawing that only records its calls.
std::vector<std::string> g_drawn;
// An arbitrary non-null address that stands for a loaded font. None of the fakes dereferences it,
// and it must stay that way.
cv_font_t* const kFakeFont = reinterpret_cast<cv_font_t*>(0x1000);
// Last alpha set. FakeDrawRect appends it to its record, so an expected rectangle also checks the
// alpha in force when it was drawn.
float g_alpha = 1.0f;

cv_font_t* FakeGetFont(const char* name)
{
    g_drawn.push_back(std::string("font ") + name);
    return kFakeFont;
}
// The row pitch behind the expected positions: with 20 per row the newest log line is at y 438 and
// the one above it at 418.
float FakeLineHeight(cv_font_t*)
{
    return 20.0f;
}
float FakeFontSize(cv_font_t*)
{
    return 0.0f; // the console then takes 16
}
// Eight units per byte keep positions easy to work out: the caret after "ab" is at 10 + 2 * 8 =
// 26.
float FakeTextWidth(cv_font_t*, const char* text)
{
    return 8.0f * (float)strlen(text);
}
// %g prints whole numbers without decimals, so 461.0f becomes "461" and the expected strings can
// be written plainly. Text that does not fit the buffer is cut by snprintf.
void FakeDrawText(cv_font_t*, float x, float y, const char* text)
{
    char line[1200];
    snprintf(line, sizeof(line), "text %g %g %s", x, y, text);
    g_drawn.push_back(line);
}
void FakeDrawRect(float x, float y, float w, float h)
{
    char line[160];
    snprintf(line, sizeof(line), "rect %g %g %g %g a=%g", x, y, w, h, g_alpha);
    g_drawn.push_back(line);
}
void FakeSetColor(float r, float g, float b)
{
    char line[96];
    snprintf(line, sizeof(line), "color %g %g %g", r, g, b);
    g_drawn.push_back(line);
}
void FakeSetAlpha(float alpha)
{
    g_alpha = alpha;
}
// These four record nothing but still have to exist, because a hook set with a null entry is
// treated as no hooks at all.
void FakeSetBlendMode(int) {}
void FakeSetTextAlign(int) {}
void FakeSetTextWrapWidth(float) {}
void FakeSetTextTransform(float, float, float) {}

// Initialised by position, so the order has to follow the members of cv_console_draw_hooks_t.
// Several hooks share a signature, and swapping two of those would still compile.
const cv_console_draw_hooks_t kFakeHooks = {FakeGetFont,      FakeLineHeight,       FakeFontSize,
                                            FakeTextWidth,    FakeDrawText,         FakeDrawRect,
                                            FakeSetColor,     FakeSetAlpha,         FakeSetBlendMode,
                                            FakeSetTextAlign, FakeSetTextWrapWidth, FakeSetTextTransform};

// Compares whole records, so position, size, alpha and text must all match, trailing spaces
// included.
bool Contains(const std::vector<std::string>& lines, const std::string& wanted)
{
    for (const std::string& line : lines)
    {
        if (line == wanted)
        {
            return true;
        }
    }
    return false;
}

// Ignores where a line was drawn: "text 170 438 [ERROR] broken" counts for the ending "broken".
// The size test has to come first, since the unsigned subtraction would wrap for a line shorter
// than the ending and compare would throw.
int CountEndingWith(const std::vector<std::string>& lines, const std::string& end)
{
    int count = 0;
    for (const std::string& line : lines)
    {
        count += line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
    }
    return count;
}

// Gives each test a console in developer mode with an open log, a fake clipboard, a recording
// program and an 800 by 600 screen. Draw hooks are not installed here: tests that look at drawing
// install kFakeHooks themselves.
class ConsoleTest : public cvtest::CoreFixture
{
  protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        g_clipboard.clear();
        g_clipboardAnswers = true;
        g_clipboardSets = 0;
        g_commands.clear();
        g_programEvents.clear();
        g_drawn.clear();
        cv_platform_services_t platform = {};
        platform.CallExtension = ClipboardExtension;
        CVI_SetPlatformServices(&platform);
        CVI_ResetInputState();

        // Developer mode with every line recorded; "`" opens the console so that Tab completes.
        g_cvState.console_toggle_key = 192;
        // The toggle key has to be in g_cvState before this call, because opening the log is what
        // sets the console's own toggle_key; opened with false as the first argument, it leaves
        // that key at 0.
        OpenLog(true, 0, false);
        CVI_InstallConsole();
        console = CVI_GetConsole();
        state = CVI_GetConsoleState();

        // Zeroing leaves each callback except Event null and console_open at 0.
        memset(&program, 0, sizeof(program));
        program.Event = ProgramEvent;
        CVI_SetCurrentProgram(&program);
        CVI_SetInputEngineInitialized(true);
        // The expected geometry rests on this size: the open panel is 480 high, which is 0.8 *
        // 600, and the scroll track begins at 800 - 8 = 792.
        g_cvDisplay.screen.width = 800;
        g_cvDisplay.screen.height = 600;
    }

    // Undoes SetUp while the fixture still exists. The current program must be replaced here
    // because the engine was given the address of a member of this object, which dies with the
    // test.
    void TearDown() override
    {
        CVI_SetInputEngineInitialized(false);
        CVI_SetInputConsoleFilter(nullptr);
        CVI_SetConsoleDrawHooks(nullptr);
        CVI_SetPlatformServices(nullptr);
        CVI_DestroyConsole();
        CVI_ResetInputState();
        CVI_SetCurrentProgram(CVI_GetConfiguredProgram());
        memset(&g_cvDisplay.screen, 0, sizeof(g_cvDisplay.screen));
        CoreFixture::TearDown();
    }

    // Sends one character event per byte and returns the answer to the last one, or 0 for an empty
    // text. The cast to uint8_t keeps bytes above 127 from turning negative.
    int Type(const char* text)
    {
        int result = 0;
        for (const char* c = text; *c != 0; ++c)
        {
            result = Character((uint8_t)*c);
        }
        return result;
    }
    // Goes directly to the console's handler, past the toggle key and the program's share of event
    // processing. That is why tests can type without opening the console first.
    int Character(uint8_t c)
    {
        cv_event_t event;
        CV_Core_InitInputEvent(&event, CV_EVENT_CHARACTER);
        CV_EventSet<uint8_t>(&event, CV_EVENT_AT_CHARACTER, c);
        return CVI_HandleConsoleInput(console, &event);
    }
    int Key(uint32_t type, int key)
    {
        cv_event_t event;
        CV_Core_InitInputEvent(&event, type);
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, key);
        return CVI_HandleConsoleInput(console, &event);
    }
    int Down(int key) { return Key(CV_EVENT_KEY_DOWN, key); }
    // Returns the answer to the key itself, not to Ctrl. Releasing Ctrl afterwards matters, since
    // the console takes every key while it is held and later steps would be affected.
    int CtrlKey(int key)
    {
        Down(17);
        int result = Down(key);
        Key(CV_EVENT_KEY_UP, 17);
        return result;
    }
    void Submit(const char* text)
    {
        Type(text);
        Character(13);
    }
    std::string Line() const { return console->input_line; }
    // Adds numbered lines to give the history a useful length. Opening the log may add lines of
    // its own, so tests read history.Count() instead of assuming this number.
    void Log(int lines)
    {
        for (int i = 0; i < lines; ++i)
        {
            CV_Core_Log(CV_LOG_INFO, "line %d", i);
        }
    }

    // Both point to objects of the engine that outlive CVI_DestroyConsole: the call empties them,
    // and they can still be read afterwards.
    cv_console_t* console = nullptr;
    cv_console_state_t* state = nullptr;
    cv_program_t program;
};

// ---------------------------------------------------------------------------------------------------------
// Registering and completing words.

TEST_F(ConsoleTest, RootSlotZeroRegistersWordsWithTheirHelp)
{
    cv_api_t* api = CVI_GetApi();
    api->RegisterAutocompletion("Game.Quit", "Ends the program");
    // A null word is dropped without an entry, so the count below stays at 1.
    api->RegisterAutocompletion(nullptr, "ignored");
    ASSERT_EQ(state->words.Count(), 1);
    EXPECT_STREQ(state->words[0].word.CStr(), "Game.Quit");
    EXPECT_STREQ(state->words[0].help.CStr(), "Ends the program");
    // The extension function registers a word without help.
    EXPECT_EQ(CV_Core_CallExtension("Console_AddCommand", "ShowStats"), nullptr);
    ASSERT_EQ(state->words.Count(), 2);
    EXPECT_STREQ(state->words[1].word.CStr(), "ShowStats");
    EXPECT_TRUE(state->words[1].help.IsEmpty());
}

// A refused word leaves the list untouched and puts a warning at the end of the history. The level
// label is part of the stored text, which is why the expected string begins with it. The word is
// quoted, so the empty one shows up as ''.
TEST_F(ConsoleTest, InvalidWordsAreReportedAndNotAdded)
{
    for (const char* word : {"two|bars", "", "../up", "/rooted", "semi;colon"})
    {
        CV_Core_RegisterAutocompletion(word, "help");
        const std::string expected =
            std::string("[WARNING] [POPUP] Invalid autocompletion string registered: '") + word +
            "' is not allowed.";
        EXPECT_EQ(cvtest::HistoryTexts().back(), expected);
    }
    EXPECT_EQ(state->words.Count(), 0);
}

// Registration first runs the completion search and keeps only words it cannot find. "setsp"
// begins "SetSpeed" when case is ignored and "Speed" is contained in it, so both are dropped.
// "SetSpeedLimit" is longer than the stored word and cannot be found in it. The order therefore
// counts: with the longer word first, "SetSpeed" would be found as its beginning.
TEST_F(ConsoleTest, AWordThatTheSearchAlreadyFindsIsNotAdded)
{
    CV_Core_RegisterAutocompletion("SetSpeed", "a");
    CV_Core_RegisterAutocompletion("setsp", "the beginning, other case");
    CV_Core_RegisterAutocompletion("Speed", "contained");
    CV_Core_RegisterAutocompletion("SetSpeedLimit", "longer: added");
    ASSERT_EQ(state->words.Count(), 2);
    EXPECT_STREQ(state->words[1].word.CStr(), "SetSpeedLimit");
}

// A beginning found anywhere in the list beats a containing word that was registered earlier: for
// "fps", "Show_fps" comes first and contains it, yet "FPS_Limit" wins. Only beginnings ignore
// case, so "_FPS" finds nothing although "_fps" does.
TEST_F(ConsoleTest, CompletionPrefersABeginningIgnoringCaseOverAnEarlierContainedWord)
{
    CV_Core_RegisterAutocompletion("Show_fps", "draws the rate");
    CV_Core_RegisterAutocompletion("FPS_Limit", "caps the rate");
    struct Case
    {
        const char* input;
        const char* word; // null: none
    } cases[] = {
        {"", "Show_fps"},         // empty input: the first word
        {"fps", "FPS_Limit"},     // beginning ignoring case wins
        {"_fps", "Show_fps"},     // contained, case-sensitive
        {"_FPS", nullptr},        // containment is case-sensitive
        {"show_FPS", "Show_fps"}, // beginning ignoring case
        {"Show_fps_x", nullptr},  // longer than every word
    };
    for (const Case& c : cases)
    {
        String word;
        bool found = CVI_FindConsoleCompletion(console, c.input, &word);
        // The word is compared only when one was found; nothing is expected of it otherwise.
        EXPECT_EQ(found, c.word != nullptr) << c.input;
        if (c.word != nullptr)
        {
            EXPECT_STREQ(word.CStr(), c.word) << c.input;
        }
    }
}

// Each listed word is followed by a space, and every occurrence of the input in it is wrapped in
// an orange tag with a white tag after it. Help follows after two line breaks, but only for a sole
// match or an exact one: "fps" matches three words and shows none, "FPS_L" matches one and shows
// its help.
TEST_F(ConsoleTest, SuggestionsMarkTheTypedTextAndShowTheHelpOfASingleOrExactMatch)
{
    CV_Core_RegisterAutocompletion("Show_fps", "draws the rate");
    CV_Core_RegisterAutocompletion("FPS_Limit", "caps the rate");
    CV_Core_RegisterAutocompletion("fps_fps_x", "twice");
    struct Case
    {
        const char* input;
        const char* text;
    } cases[] = {
        {"fps", "Autocomplete (tab): Show_|#ffaa55|fps|#ffffff| |#ffaa55|FPS|#ffffff|_Limit "
                "|#ffaa55|fps|#ffffff|_|#ffaa55|fps|#ffffff|_x "},
        {"FPS_L", "Autocomplete (tab): |#ffaa55|FPS_L|#ffffff|imit \n\ncaps the rate"},
        // Two characters: only beginnings count.
        {"fp",
         "Autocomplete (tab): |#ffaa55|FP|#ffffff|S_Limit |#ffaa55|fp|#ffffff|s_|#ffaa55|fp|#ffffff|s_x "},
        {"Show_fps", "Autocomplete (tab): |#ffaa55|Show_fps|#ffffff| \n\ndraws the rate"},
        {"zzz", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        CVI_UpdateConsoleSuggestions(console, c.input);
        EXPECT_STREQ(state->suggestions.CStr(), c.text) << c.input;
    }
    // An exact match among several shows its help.
    CV_Core_RegisterAutocompletion("Show_fps_graph", "graph");
    CVI_UpdateConsoleSuggestions(console, "Show_fps");
    // "\n\ndraws the rate" is 2 + 14 = 16 characters, so finding it at length - 16 proves that it
    // ends the text and that the help "graph" of the second match is not appended.
    EXPECT_EQ(state->suggestions.Find("\n\ndraws the rate"), state->suggestions.Length() - 16);
}

// Tab replaces the typed "fps" by the stored spelling, puts the cursor behind its 9 characters and
// rebuilds the suggestions, now for an exact match. "FPS_Limitzz" is found in no word, so a second
// Tab has nothing to insert.
TEST_F(ConsoleTest, TabCompletesTheLineAndTypingRebuildsSuggestions)
{
    CV_Core_RegisterAutocompletion("Show_fps", "draws the rate");
    CV_Core_RegisterAutocompletion("FPS_Limit", "caps the rate");
    Type("fps");
    EXPECT_FALSE(state->suggestions.IsEmpty());
    EXPECT_EQ(Down(9), 0); // keys without Ctrl still reach the program
    EXPECT_EQ(Line(), "FPS_Limit");
    EXPECT_EQ(console->cursor, 9);
    EXPECT_STREQ(state->suggestions.CStr(),
                 "Autocomplete (tab): |#ffaa55|FPS_Limit|#ffffff| \n\ncaps the rate");
    // No completion: the line stays.
    Type("zz");
    Down(9);
    EXPECT_EQ(Line(), "FPS_Limitzz");
}

// "sh" begins "Show_fps" when case is ignored, so Tab would normally complete it. The unchanged
// line shows that completion was skipped, not that it found nothing.
TEST_F(ConsoleTest, TabOpensAndClosesInsteadOfCompletingWhenItIsTheToggleKey)
{
    console->toggle_key = 9;
    CV_Core_RegisterAutocompletion("Show_fps", "");
    Type("sh");
    Down(9);
    EXPECT_EQ(Line(), "sh");
}

// The list must survive concurrent registration without losing a word. The three-digit number
// matters: all words have the same length, so none begins or contains another and 4 * 50 = 200
// remain. With plain numbers "T0Word1" would be dropped whenever "T0Word10" was already there.
TEST_F(ConsoleTest, WordsMayBeRegisteredFromSeveralThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 50; ++i)
                {
                    CV_Core_RegisterAutocompletion(String::Format("T%dWord%03d", t, i).CStr(), "help");
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(state->words.Count(), 200);
}

// ---------------------------------------------------------------------------------------------------------
// The input line.

TEST_F(ConsoleTest, LineEditingKeys)
{
    // One event after the typed text. The code's meaning depends on the type: {1, 8} is the
    // backspace character, while {8, 36} is key 36 going down.
    struct Step
    {
        uint32_t type; // 1 character, 8 key down
        int code;
    };
    struct Case
    {
        const char* typed;
        std::vector<Step> steps;
        const char* line;
        int cursor;
    } cases[] = {
        {"abc", {}, "abc", 3},
        {"abc", {{1, 8}}, "ab", 2},                              // backspace
        {"abc", {{8, 36}, {1, 8}}, "abc", 0},                    // backspace at the start
        {"abc", {{8, 37}, {1, 'X'}}, "abXc", 3},                 // left, insert
        {"abc", {{8, 36}, {8, 46}}, "bc", 0},                    // home, delete
        {"abc", {{8, 46}}, "abc", 3},                            // delete at the end
        {"abc", {{8, 36}, {8, 39}, {8, 39}, {8, 35}}, "abc", 3}, // right, end
        {"abc", {{8, 39}}, "abc", 3},                            // right stops at the end
        {"abc", {{8, 36}, {8, 37}}, "abc", 0},                   // left stops at 0
        {"ab", {{1, 9}, {1, 27}, {1, 31}}, "ab", 2},             // control characters are ignored
        {"ab", {{1, 10}}, "", 0},                                // a line feed (Enter on Linux) submits
        {"a", {{1, 200}}, "a\xc8", 2},                           // other bytes are kept
    };
    for (const Case& c : cases)
    {
        // Empties the line by hand so that cases do not build on each other. The cursor has to be
        // reset along with the text, or it would point past the end.
        console->input_line[0] = 0;
        console->cursor = 0;
        Type(c.typed);
        for (const Step& step : c.steps)
        {
            if (step.type == 1)
            {
                // Characters that change nothing, such as 27 or a backspace at the start, are
                // still taken and do not pass on to the program.
                EXPECT_EQ(Character((uint8_t)step.code), 1);
            }
            else
            {
                Down(step.code);
            }
        }
        EXPECT_EQ(Line(), c.line) << c.typed;
        EXPECT_EQ(console->cursor, c.cursor) << c.typed;
    }
}

// Of 600 characters the first 511 are kept and the rest are dropped. In a full line an insertion
// at the start is refused as well: the first character stays 'x' and nothing is pushed out at the
// end.
TEST_F(ConsoleTest, TheLineHoldsAtMost511Characters)
{
    std::string many(600, 'x');
    Type(many.c_str());
    EXPECT_EQ(Line().size(), 511u);
    EXPECT_EQ(console->cursor, 511);
    Down(36);
    Type("y");
    EXPECT_EQ(Line().size(), 511u);
    EXPECT_EQ(Line()[0], 'x');
}

// One Return does all of this: it logs the line, sends it to the program, stores it in the command
// history and empties the line. command_cursor ends one past the newest entry, so the first Up
// shows that entry.
TEST_F(ConsoleTest, ASubmittedLineIsLoggedAndReachesTheProgramAsACommand)
{
    Submit("spawn boss");
    EXPECT_EQ(cvtest::HistoryTexts().back(), "spawn boss");
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0], "spawn boss");
    EXPECT_EQ(Line(), "");
    EXPECT_EQ(console->cursor, 0);
    ASSERT_EQ(state->commands.Count(), 1);
    EXPECT_STREQ(state->commands[0], "spawn boss");
    EXPECT_EQ(state->command_cursor, 1);
}

// The threshold governs only what the history records. The level's counter still rises by one, and
// the command still reaches the program.
TEST_F(ConsoleTest, ASubmittedLineBelowTheVerboseLevelIsCountedButNotRecorded)
{
    console->verbose_threshold = CV_LOG_ERROR;
    const int before = console->level_counts[0];
    const int lines = console->history.Count();
    Submit("quiet");
    EXPECT_EQ(console->level_counts[0], before + 1);
    EXPECT_EQ(console->history.Count(), lines);
    ASSERT_EQ(g_commands.size(), 1u);
}

// scroll_offset counts back from the newest line, so jumping to line n means lines - n: with 153
// lines, "#100" gives 53. Such a line is echoed to the log but is neither sent to the program nor
// stored as a command.
TEST_F(ConsoleTest, HashAndANumberJumpsToThatLineAndIsNotKept)
{
    Log(150);
    Submit("#100");
    const int lines = console->history.Count(); // the echoed "#100" included
    EXPECT_EQ(cvtest::HistoryTexts().back(), "#100");
    EXPECT_EQ(console->scroll_offset, lines - 100);
    EXPECT_TRUE(g_commands.empty());
    EXPECT_EQ(state->commands.Count(), 0);
    // Out of range numbers keep the view inside the history.
    Submit("#-99999999999999999999");
    EXPECT_EQ(console->scroll_offset, console->history.Count());
    Submit("#99999999");
    EXPECT_EQ(console->scroll_offset, 0);
}

// The first Up saves "draft" and shows the newest command. Down walks forward again, shows the
// saved draft after "three" and then wraps to the oldest. The first Down still shows "one" because
// the repeated Up had already stopped there.
TEST_F(ConsoleTest, UpAndDownBrowseTheCommandHistory)
{
    Submit("one");
    Submit("two");
    Submit("three");
    Type("draft");
    struct Step
    {
        int key;
        const char* line;
    } steps[] = {
        {38, "three"}, {38, "two"}, {38, "one"},   {38, "one"},   // repeated Up stops at the oldest
        {40, "one"},   {40, "two"}, {40, "three"}, {40, "draft"}, // the line being typed when browsing began
        {40, "one"},                                              // wraps to the oldest
    };
    for (const Step& step : steps)
    {
        // The arrows edit the line and still answer 0, so the program receives them too.
        EXPECT_EQ(Down(step.key), 0);
        EXPECT_EQ(Line(), step.line) << step.key;
        EXPECT_EQ(console->cursor, (int)strlen(step.line));
    }
    // Submitting while browsing drops the saved draft.
    Character(13);
    // The line held "one" after the wrap, so that is what was submitted. A repeated command is
    // stored again, which makes four entries.
    ASSERT_EQ(state->commands.Count(), 4);
    EXPECT_STREQ(state->commands[3], "one");
    EXPECT_EQ(state->browsing, 0);
    Down(38);
    EXPECT_EQ(Line(), "one");
}

// With an empty list neither key may touch the line, save it as a draft or add an entry.
TEST_F(ConsoleTest, UpAndDownDoNothingWithoutHistory)
{
    Type("abc");
    Down(38);
    Down(40);
    EXPECT_EQ(Line(), "abc");
    EXPECT_EQ(state->commands.Count(), 0);
}

TEST_F(ConsoleTest, AHistoryEntryTooLongForTheLineIsNotCopied)
{
    // A heap copy is needed because the temporary std::string is gone after this statement. At 511
    // characters the entry is refused whole, not cut, and the typed text stays. The cursor is set
    // one past the entry, as a submit would leave it.
    state->commands.Add(strdup(std::string(511, 'h').c_str()));
    state->command_cursor = 1;
    Type("keep");
    Down(38);
    EXPECT_EQ(Line(), "keep");
}

// ---------------------------------------------------------------------------------------------------------
// Clipboard and scrolling.

TEST_F(ConsoleTest, CtrlCCopiesTheLineOrElseEveryLogLineAsOneRun)
{
    // A line with text takes precedence: Ctrl+C copies it alone and leaves the log out.
    Type("abc");
    EXPECT_EQ(CtrlKey(67), 1);
    EXPECT_EQ(g_clipboard, "abc");

    console->input_line[0] = 0;
    console->cursor = 0;
    // Starts a fresh log, so the expected text can be collected from its first line on. The lines
    // are joined without any separator, and the warning carries its label, just as the history
    // stores it.
    CVI_FreeLogHistory(console);
    OpenLog(true, 0, false);
    std::string all;
    for (const std::string& text : cvtest::HistoryTexts())
    {
        all += text;
    }
    CV_Core_Log(CV_LOG_WARNING, "careful");
    all += "[WARNING] careful";
    CtrlKey(67);
    EXPECT_EQ(g_clipboard, all);
}

// The cursor stands between the brackets, so the result shows both what was pasted and that it
// went in at the cursor. A CR LF pair is skipped and pasting goes on, giving "onetwo", while a
// lone CR or LF ends it after "one".
TEST_F(ConsoleTest, CtrlVPastesUpToTheFirstSingleLineBreak)
{
    struct Case
    {
        const char* clipboard;
        const char* line;
    } cases[] = {
        {"hello", "[hello]"},  {"one\r\ntwo", "[onetwo]"}, // a CR LF pair is skipped
        {"one\ntwo", "[one]"},                             // a single line break ends the paste
        {"one\rtwo", "[one]"}, {"", "[]"},
    };
    for (const Case& c : cases)
    {
        strcpy(console->input_line, "[]");
        console->cursor = 1;
        g_clipboard = c.clipboard;
        EXPECT_EQ(CtrlKey(86), 1);
        EXPECT_EQ(Line(), c.line) << c.clipboard;
    }
}

// The paste limit lies one below the typing limit of 511. From cursor 505 the characters go in at
// positions 505 to 509, then the cursor is 510 and the paste ends, with 5 of the 20 characters
// inserted.
TEST_F(ConsoleTest, PasteStopsWhenTheCursorPasses509)
{
    Type(std::string(505, 'a').c_str());
    g_clipboard = std::string(20, 'b');
    CtrlKey(86);
    EXPECT_EQ(Line(), std::string(505, 'a') + std::string(5, 'b'));
}

// Both keys are still taken, because Ctrl is held, even though no platform call is available to
// serve them.
TEST_F(ConsoleTest, WithoutAClipboardCopyingDoesNothingAndPastingFindsNothing)
{
    CVI_SetPlatformServices(nullptr);
    Type("abc");
    EXPECT_EQ(CtrlKey(67), 1);
    EXPECT_EQ(CtrlKey(86), 1);
    EXPECT_EQ(Line(), "abc");
    EXPECT_EQ(g_clipboardSets, 0);
}

// Page keys move by 10 and Ctrl with an arrow by 1. The wheel moves one line per full 120: 240
// gives 2, and 119 gives 0, so the offset stays at 11. Ctrl+End goes to 0 and Ctrl+Home to the
// full length, and further steps in the same direction stay there.
TEST_F(ConsoleTest, ScrollKeysAndTheWheel)
{
    Log(100);
    const int lines = console->history.Count();
    struct Step
    {
        uint32_t type; // 8 key down, 80 key down with Ctrl, 4 wheel
        int value;
        int offset;
    } steps[] =
        {
            {8, 33, 10},     {8, 33, 20},    {8, 34, 10},  {80, 38, 11}, {80, 40, 10},
            {4, 240, 12},    {4, -120, 11},  {4, 119, 11}, {80, 35, 0},  {8, 34, 0},
            {80, 36, lines}, {8, 33, lines}, // the history's length is as far back as it goes
        };
    for (const Step& step : steps)
    {
        if (step.type == 4)
        {
            cv_event_t wheel;
            CV_Core_InitInputEvent(&wheel, CV_EVENT_MOUSE_WHEEL);
            CV_EventSet<int16_t>(&wheel, CV_EVENT_AT_WHEEL_DELTA, (int16_t)step.value);
            EXPECT_EQ(CVI_HandleConsoleInput(console, &wheel), 1);
        }
        else if (step.type == 80)
        {
            EXPECT_EQ(CtrlKey(step.value), 1);
        }
        else
        {
            // Page keys scroll without being taken, unlike the wheel and the Ctrl combinations.
            EXPECT_EQ(Down(step.value), 0);
        }
        EXPECT_EQ(console->scroll_offset, step.offset) << step.type << " " << step.value;
    }
    // A new log line keeps a scrolled view on the same lines.
    console->scroll_offset = 5;
    CV_Core_Log(CV_LOG_INFO, "new");
    EXPECT_EQ(console->scroll_offset, 6);
}

// The held state is updated before the key is judged. The press of Ctrl is therefore already
// taken, while its release, which clears the state first, is not. Shift is tracked in the same
// way.
TEST_F(ConsoleTest, CtrlTakesEveryKeyAndIsReleasedByKeyUp)
{
    EXPECT_EQ(Down(17), 1); // held from here on, so the key itself is taken
    EXPECT_EQ(state->ctrl, 1);
    EXPECT_EQ(Down('Q'), 1);
    EXPECT_EQ(Key(CV_EVENT_KEY_UP, 17), 0);
    EXPECT_EQ(state->ctrl, 0);
    EXPECT_EQ(Down('Q'), 0);
    Down(16);
    EXPECT_EQ(state->shift, 1);
    Key(CV_EVENT_KEY_UP, 16);
    EXPECT_EQ(state->shift, 0);
}

// No key, character or position is filled in, so the answer depends on the event's type. The two
// characters sent while the console is switched off must be refused and must also leave no trace
// in the line.
TEST_F(ConsoleTest, WhichEventTypesTheConsoleTakes)
{
    struct Case
    {
        uint32_t type;
        int consumed;
    } cases[] = {{2, 1}, {3, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 0}, {9, 0}, {10, 0}, {12, 0}, {63, 0}};
    for (const Case& c : cases)
    {
        cv_event_t event;
        CV_Core_InitInputEvent(&event, c.type);
        EXPECT_EQ(CVI_HandleConsoleInput(console, &event), c.consumed) << c.type;
    }
    // Nothing at all without developer mode or without the log.
    g_cvState.developer_mode = 0;
    EXPECT_EQ(Character('a'), 0);
    g_cvState.developer_mode = 1;
    console->enabled = 0;
    EXPECT_EQ(Character('a'), 0);
    console->enabled = 1;
    EXPECT_EQ(Line(), "");
}

// ---------------------------------------------------------------------------------------------------------
// Through event processing.

TEST_F(ConsoleTest, TheToggleKeyOpensTheConsoleWhichThenTakesTheInput)
{
    cv_event_t toggle;
    CV_Core_InitInputEvent(&toggle, CV_EVENT_KEY_DOWN);
    CV_EventSet<int32_t>(&toggle, CV_EVENT_AT_KEY_INDEX, 192);

    // Closed: the program gets the characters.
    cv_event_t character;
    CV_Core_InitInputEvent(&character, CV_EVENT_CHARACTER);
    CV_EventSet<uint8_t>(&character, CV_EVENT_AT_CHARACTER, 'k');
    EXPECT_EQ(CVI_ProcessInputEvent(&character), 1);
    EXPECT_EQ(g_programEvents.size(), 1u);

    // The answer 0 means that the event was swallowed. The open state is mirrored into the
    // program's parameters, so both are checked at opening and at closing.
    EXPECT_EQ(CVI_ProcessInputEvent(&toggle), 0);
    EXPECT_EQ(console->open, 1);
    EXPECT_EQ(program.parameters.console_open, 1);
    EXPECT_EQ(g_programEvents.size(), 1u); // the toggle key never reaches the program

    // Open: characters edit the line; Return submits and the program sees only the command.
    for (const char* c = "god"; *c != 0; ++c)
    {
        CV_EventSet<uint8_t>(&character, CV_EVENT_AT_CHARACTER, (uint8_t)*c);
        EXPECT_EQ(CVI_ProcessInputEvent(&character), 1);
    }
    CV_EventSet<uint8_t>(&character, CV_EVENT_AT_CHARACTER, 13);
    CVI_ProcessInputEvent(&character);
    // The second event is the command. The three letters and the Return added none, since the open
    // console kept them.
    ASSERT_EQ(g_programEvents.size(), 2u);
    EXPECT_EQ(g_programEvents[1], (uint32_t)CV_EVENT_CONSOLE_COMMAND);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0], "god");

    // A key without Ctrl still reaches the program (and the key table).
    cv_event_t key;
    CV_Core_InitInputEvent(&key, CV_EVENT_KEY_DOWN);
    CV_EventSet<int32_t>(&key, CV_EVENT_AT_KEY_INDEX, 38);
    EXPECT_EQ(CVI_ProcessInputEvent(&key), 1);
    EXPECT_EQ(g_programEvents.back(), (uint32_t)CV_EVENT_KEY_DOWN);
    EXPECT_NE(CV_Core_GetKeyState(38), 0u);

    // A console command posted by anyone passes the open console to the program.
    cv_event_t command;
    CV_Core_InitInputEvent(&command, CV_EVENT_CONSOLE_COMMAND);
    CV_EventSet<const char*>(&command, CV_EVENT_AT_POINTER_1, "from elsewhere");
    EXPECT_EQ(CVI_ProcessInputEvent(&command), 1);
    EXPECT_EQ(g_commands.back(), "from elsewhere");

    EXPECT_EQ(CVI_ProcessInputEvent(&toggle), 0);
    EXPECT_EQ(console->open, 0);
    EXPECT_EQ(program.parameters.console_open, 0);
}

// If Ctrl stayed held across closing and reopening, the console would treat the next key as a Ctrl
// combination and keep it from the program. The key-up of Ctrl is never sent here, so only the
// toggling can have cleared the state.
TEST_F(ConsoleTest, TogglingReleasesCtrlAndShift)
{
    // A key press: key-down toggles, its key-up follows.
    cv_event_t toggle;
    CV_Core_InitInputEvent(&toggle, CV_EVENT_KEY_DOWN);
    CV_EventSet<int32_t>(&toggle, CV_EVENT_AT_KEY_INDEX, 192);
    cv_event_t release;
    CV_Core_InitInputEvent(&release, CV_EVENT_KEY_UP);
    CV_EventSet<int32_t>(&release, CV_EVENT_AT_KEY_INDEX, 192);
    auto press = [&]
    {
        CVI_ProcessInputEvent(&toggle);
        CVI_ProcessInputEvent(&release);
    };
    press();
    ASSERT_EQ(console->open, 1);

    cv_event_t ctrl;
    CV_Core_InitInputEvent(&ctrl, CV_EVENT_KEY_DOWN);
    CV_EventSet<int32_t>(&ctrl, CV_EVENT_AT_KEY_INDEX, 17);
    CVI_ProcessInputEvent(&ctrl);
    ASSERT_EQ(state->ctrl, 1);
    press(); // closed while Ctrl is held
    press();
    ASSERT_EQ(console->open, 1);

    cv_event_t key;
    CV_Core_InitInputEvent(&key, CV_EVENT_KEY_DOWN);
    CV_EventSet<int32_t>(&key, CV_EVENT_AT_KEY_INDEX, 'A');
    // The releases sent so far may have reached the program, so the list is emptied to count the
    // one key that follows.
    g_programEvents.clear();
    EXPECT_EQ(CVI_ProcessInputEvent(&key), 1);
    EXPECT_EQ(state->ctrl, 0);
    EXPECT_EQ(g_programEvents.size(), 1u); // not swallowed as a Ctrl key
}

// The backquote key types its character just after its key-down: neither the console's line nor the program
// gets it. A key the program's controls bind is the program's: it never opens the console.
TEST_F(ConsoleTest, TheBackquoteTogglesWithoutTypingAndABoundKeyStaysTheProgramsKey)
{
    // The first round opens the console and the second closes it, each time followed by the
    // character the key would type. The closing round uses '~', so the shifted character has to be
    // dropped too, even though the console is closed by then.
    cv_event_t toggle;
    CV_Core_InitInputEvent(&toggle, CV_EVENT_KEY_DOWN);
    CV_EventSet<int32_t>(&toggle, CV_EVENT_AT_KEY_INDEX, 192);
    cv_event_t typed;
    CV_Core_InitInputEvent(&typed, CV_EVENT_CHARACTER);
    CV_EventSet<uint8_t>(&typed, CV_EVENT_AT_CHARACTER, '`');
    CVI_ProcessInputEvent(&toggle);
    CVI_ProcessInputEvent(&typed);
    ASSERT_EQ(console->open, 1);
    EXPECT_STREQ(console->input_line, "");
    CVI_ProcessInputEvent(&toggle);
    CV_EventSet<uint8_t>(&typed, CV_EVENT_AT_CHARACTER, '~');
    CVI_ProcessInputEvent(&typed);
    EXPECT_EQ(console->open, 0);
    EXPECT_TRUE(g_programEvents.empty());

    // Static, so the lambda below can read it without a capture and still convert to a plain
    // function pointer. The value 0 equals neither of the tested keys and so means "unbound".
    static int s_bound = 0;
    CVI_SetInputBoundKeyQuery([](int key) { return key == s_bound; });
    for (int key : {192, 9})
    {
        console->toggle_key = key;
        s_bound = key;
        g_programEvents.clear();
        cv_event_t down;
        CV_Core_InitInputEvent(&down, CV_EVENT_KEY_DOWN);
        CV_EventSet<int32_t>(&down, CV_EVENT_AT_KEY_INDEX, key);
        EXPECT_EQ(CVI_ProcessInputEvent(&down), 1) << key;
        EXPECT_EQ(console->open, 0) << key;
        ASSERT_EQ(g_programEvents.size(), 1u) << key;
        EXPECT_EQ(g_programEvents[0], (uint32_t)CV_EVENT_KEY_DOWN) << key;
        // Unbound again, the same key opens the console.
        s_bound = 0;
        EXPECT_EQ(CVI_ProcessInputEvent(&down), 0) << key;
        EXPECT_EQ(console->open, 1) << key;
        // Closes the console again, so the next key starts from the closed state that the loop
        // expects.
        CVI_ProcessInputEvent(&down);
    }
    // The query belongs to the input layer and is not cleared by this fixture's TearDown, so it is
    // removed here.
    CVI_SetInputBoundKeyQuery(nullptr);
}

// Reopening the log without developer mode leaves the toggle key at 0. The key and the open flag
// are then forced by hand to reach the remaining path: the key-down closes the console and is kept
// from the program.
TEST_F(ConsoleTest, OutsideDeveloperModeTheToggleKeyOnlyKeepsTheConsoleClosed)
{
    CVI_FreeLogHistory(console);
    OpenLog(false, 0, false);
    EXPECT_EQ(console->toggle_key, 0); // no key opens it
    console->toggle_key = 192;
    console->open = 1;
    cv_event_t toggle;
    CV_Core_InitInputEvent(&toggle, CV_EVENT_KEY_DOWN);
    CV_EventSet<int32_t>(&toggle, CV_EVENT_AT_KEY_INDEX, 192);
    EXPECT_EQ(CVI_ProcessInputEvent(&toggle), 0);
    EXPECT_EQ(console->open, 0);
    EXPECT_TRUE(g_programEvents.empty());
}

// ---------------------------------------------------------------------------------------------------------
// Drawing and the line under the pointer.

TEST_F(ConsoleTest, WithoutTheGraphicsLayerNothingIsDrawn)
{
    // No hooks are installed, yet the opening still advances. Missing hooks are reported at most
    // once: the count may already be 0 if the report was made earlier in the process, so the test
    // checks that it does not grow.
    console->open = 1;
    CVI_UpdateConsole(console, 1.0f);
    EXPECT_FLOAT_EQ(state->openness, 1.0f);
    const int reports = CountEndingWith(cvtest::HistoryTexts(), "CVI_DrawConsole: not available.");
    EXPECT_LE(reports, 1);
    CVI_UpdateConsole(console, 0.1f);
    EXPECT_EQ(CountEndingWith(cvtest::HistoryTexts(), "CVI_DrawConsole: not available."), reports);
    EXPECT_EQ(CVI_GetConsoleLineAt(console, 400.0f), -1);
    // An incomplete set of hooks counts as none.
    cv_console_draw_hooks_t partial = kFakeHooks;
    partial.DrawRect = nullptr;
    CVI_SetConsoleDrawHooks(&partial);
    CVI_DrawConsole(console);
    EXPECT_TRUE(g_drawn.empty());
}

// Openness changes by 4 per second and is held between 0 and 1: 0.125 s gives 0.5, and 0.1 s of
// closing leaves 1 - 0.4 = 0.6. The caret phase adds up the same time steps, 0.125 + 0.125 + 0.8 =
// 1.05, and wraps at 1 to 0.05.
TEST_F(ConsoleTest, OpennessSlidesInAQuarterSecondAndTheCaretWraps)
{
    console->open = 1;
    CVI_UpdateConsole(console, 0.125f);
    EXPECT_FLOAT_EQ(state->openness, 0.5f);
    CVI_UpdateConsole(console, 0.125f);
    EXPECT_FLOAT_EQ(state->openness, 1.0f);
    CVI_UpdateConsole(console, 0.8f);
    EXPECT_FLOAT_EQ(state->openness, 1.0f);
    EXPECT_NEAR(console->caret_phase, 0.05f, 1e-5f);
    console->open = 0;
    CVI_UpdateConsole(console, 0.1f);
    EXPECT_FLOAT_EQ(state->openness, 0.6f);
    CVI_UpdateConsole(console, 1.0f);
    EXPECT_FLOAT_EQ(state->openness, 0.0f);
}

// Draws twice, first with "ab" typed, which also acts as a filter, then with an empty line, which
// shows all of the log. The fresh log makes "broken" its newest line.
TEST_F(ConsoleTest, DrawsThePanelTheInputLineAndTheNewestLines)
{
    CVI_SetConsoleDrawHooks(&kFakeHooks);
    CVI_FreeLogHistory(console);
    OpenLog(true, 0, false);
    CV_Core_Log(CV_LOG_ERROR, "broken");
    Type("ab");
    console->open = 1;
    CVI_UpdateConsole(console, 1.0f);

    // a = 1, P = 480, L = 16, V = 462; line height 20: y0 = 460.
    EXPECT_EQ(g_drawn[0], "font core/console.qfn");
    EXPECT_TRUE(Contains(g_drawn, "rect 0 0 800 480 a=0.6"));  // panel
    EXPECT_TRUE(Contains(g_drawn, "rect 792 0 8 462 a=0.9"));  // scroll track
    EXPECT_TRUE(Contains(g_drawn, "rect 0 480 800 2 a=1"));    // lower edge
    EXPECT_TRUE(Contains(g_drawn, "text 10 461 ab"));          // input line
    // x is the text's start plus two characters, 10 + 2 * 8 = 26.
    EXPECT_TRUE(Contains(g_drawn, "rect 26 460 2 13 a=1"));    // caret after two characters
    EXPECT_TRUE(Contains(g_drawn, "rect 0 458 800 1 a=0.75")); // separator
    // "ab" filters the lines: the "broken" line does not count, the logging line neither.
    EXPECT_EQ(CountEndingWith(g_drawn, "broken"), 0);

    console->input_line[0] = 0;
    console->cursor = 0;
    g_drawn.clear();
    // Draws directly, without a time step, so the panel keeps its place and only the content
    // differs.
    CVI_DrawConsole(console);
    const std::string lastLine = "[ERROR] broken";
    EXPECT_EQ(CountEndingWith(g_drawn, lastLine), 1);
    // Newest line first, just above the input line; its level colour is red.
    auto it = std::find(g_drawn.begin(), g_drawn.end(), "text 170 438 " + lastLine);
    ASSERT_NE(it, g_drawn.end());
    EXPECT_TRUE(Contains(g_drawn, "text 110 440 [MAIN]>"));
    EXPECT_TRUE(Contains(g_drawn, "color 1 0 0"));
    char number[32];
    // Pads to four digits, so a counter of 7 gives "#0007: ". The newest line carries the
    // counter's current value, and the trailing space is part of the drawn text.
    snprintf(number, sizeof(number), "text 10 440 #%.4d: ", console->line_counter);
    EXPECT_TRUE(Contains(g_drawn, number));
}

// Typing "BOSS" finds "Boss" because the filter ignores case, and the mark keeps the log's
// spelling. Of the indices 0 to 59 every third one matches, which makes 20 lines, the last of them
// 57. At 20 per row they take 400 of the 458 above the separator, so all are visible.
TEST_F(ConsoleTest, AFilterCountsAndMarksOnlyMatchingLines)
{
    CVI_SetConsoleDrawHooks(&kFakeHooks);
    for (int i = 0; i < 60; ++i)
    {
        CV_Core_Log(CV_LOG_INFO, i % 3 == 0 ? "Boss spawned %d" : "tick %d", i);
    }
    Type("BOSS");
    console->open = 1;
    CVI_UpdateConsole(console, 1.0f);
    // Twenty matching lines, all drawn with the match marked in its own case.
    EXPECT_EQ(CountEndingWith(g_drawn, "|#1199ff|Boss|#ffffff| spawned 57"), 1);
    int drawnLines = 0;
    for (const std::string& line : g_drawn)
    {
        drawnLines += line.find("|#1199ff|Boss|#ffffff| spawned") != std::string::npos;
    }
    EXPECT_EQ(drawnLines, 20);
    // The thumb covers the whole track: n = T = 20.
    EXPECT_TRUE(Contains(g_drawn, "rect 793 -1 7 463 a=1"));
    // The offset is clamped to the matching lines.
    console->scroll_offset = 50;
    CVI_DrawConsole(console);
    EXPECT_EQ(console->scroll_offset, 0);
}

// Openness goes to 1 although the console is closed. Height and alpha are half those of the open
// panel: 240 instead of 480 and 0.3 instead of 0.6.
TEST_F(ConsoleTest, WithConsoleOverlayTheClosedConsoleStaysAtHalfHeight)
{
    CVI_SetConsoleDrawHooks(&kFakeHooks);
    console->overlay = 1;
    console->open = 0;
    CVI_UpdateConsole(console, 1.0f);
    EXPECT_FLOAT_EQ(state->openness, 1.0f);
    EXPECT_TRUE(Contains(g_drawn, "rect 0 0 800 240 a=0.3"));
}

TEST_F(ConsoleTest, PressingOnALineCopiesIt)
{
    CVI_SetConsoleDrawHooks(&kFakeHooks);
    CVI_FreeLogHistory(console);
    OpenLog(true, 0, false);
    CV_Core_Log(CV_LOG_INFO, "older");
    CV_Core_Log(CV_LOG_INFO, "newest");
    console->open = 1;
    CVI_UpdateConsole(console, 1.0f); // fetches the font

    // The newest line is drawn from y 438 down: its band is (438, 458]; the next one up (418, 438].
    const int count = console->history.Count();
    struct Case
    {
        float y;
        int index;
    } cases[] = {{458.0f, count - 1}, {450.0f, count - 1}, {459.0f, -1},
                 {438.0f, count - 2}, {418.5f, count - 2}, {418.0f, count - 3}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CVI_GetConsoleLineAt(console, c.y), c.index) << c.y;
    }

    cv_event_t press;
    CV_Core_InitInputEvent(&press, CV_EVENT_POINTER_PRESSED);
    CV_EventSet<int32_t>(&press, CV_EVENT_AT_POINTER_Y, 450);
    EXPECT_EQ(CVI_HandleConsoleInput(console, &press), 1);
    // Only the message is copied, without the line number and the thread label that are drawn
    // beside it.
    EXPECT_EQ(g_clipboard, "newest");

    // Not while the console is still sliding in.
    state->openness = 0.5f;
    EXPECT_EQ(CVI_GetConsoleLineAt(console, 450.0f), -1);
}

// An empty pattern is found in any text. Case is folded for plain ASCII letters only, so the bytes
// C4 and E4 stay different.
TEST_F(ConsoleTest, TextContainsNoCase)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool found;
    } cases[] = {
        {"Hello World", "world", true}, {"Hello", "HELLO", true}, {"Hello", "", true},
        {"Hello", "Help", false},       {"", "a", false},         {"\xc4rger", "\xe4", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CVI_TextContainsNoCase(c.text, c.pattern), c.found) << c.text << " / " << c.pattern;
    }
    // Both texts are cut at 4095 characters.
    std::string text(5000, 'a');
    text += "needle";
    EXPECT_FALSE(CVI_TextContainsNoCase(text.c_str(), "NEEDLE"));
    EXPECT_TRUE(
        CVI_TextContainsNoCase(std::string(4095, 'b').c_str(), (std::string(4095, 'B') + "c").c_str()));
}

} // namespace

namespace
{
// Destroying empties the words, commands and suggestions at once, but the history depends on the
// log's lock: while it is set the lines stay, and once it is null they are freed and the console
// is disabled. The second call runs on an already emptied console, so repeated calls have to work;
// TearDown makes one more.
TEST_F(ConsoleTest, DestroyingFreesTheConsoleAndAfterShutdownTheLogLines)
{
    CV_Core_RegisterAutocompletion("Show_fps", "help");
    Submit("one");
    Type("Sh");
    // While the log runs its lines stay.
    CVI_DestroyConsole();
    EXPECT_EQ(state->words.Count(), 0);
    EXPECT_EQ(state->commands.Count(), 0);
    EXPECT_TRUE(state->suggestions.IsEmpty());
    EXPECT_GT(console->history.Count(), 0);
    // After shutdown's closing of the log they go as well.
    console->lock = nullptr;
    CVI_DestroyConsole();
    EXPECT_EQ(console->history.Count(), 0);
    EXPECT_EQ(console->enabled, 0);
}
} // namespace
