// Localisation: translation, the missing-strings file, mapped texts, formatting and language switches.
#include <climits>
#include <filesystem>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "cv/LocalizationManager.h"

namespace
{
// The event callback gets no user pointer, so its records live at namespace level, and SetUp has
// to clear them between tests.
std::vector<std::string> s_events;

// Keeps each event as "type:text", for example "63:ChangeLanguage". The text is copied, so the
// records do not depend on the event living on.
int RecordEvent(cv_event_t* event)
{
    const char* key = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1);
    s_events.push_back(std::to_string(event->type) + ":" + (key ? key : "null"));
    return 1;
}

// Tests change this while a manager is running; the hook returns whatever it holds at the time of
// the call.
const char* s_interface = nullptr;
std::vector<std::string> s_changes;

const char* PrimaryInterface(void*)
{
    return s_interface;
}
void LanguageChanged(const char* language, void*)
{
    s_changes.emplace_back(language);
}

// Developer prints seen while it lives.
class DeveloperPrints
{
  public:
    DeveloperPrints() { CVI_Data_SetReportHook(&Hook, this); }
    // The hook holds a pointer to this object, so it has to be removed before the object goes
    // away.
    ~DeveloperPrints() { CVI_Data_SetReportHook(nullptr, nullptr); }
    bool Has(const std::string& text) const
    {
        for (const std::string& p : prints)
        {
            if (p == text)
            {
                return true;
            }
        }
        return false;
    }

  private:
    static void Hook(int severity, const char* text, void* user)
    {
        // Negative severities are the developer prints; the rest are ignored here.
        if (severity < 0)
        {
            ((DeveloperPrints*)user)->prints.emplace_back(text);
        }
    }
    std::vector<std::string> prints;
};

// A bundle holding the language folders, a program descriptor with a locale, and a manager of its own.
class Localisation : public ::testing::Test
{
  protected:
    // Prepares folders, program and hooks but does not start the manager. Each test calls Start
    // itself, after setting the developer flag or interface it needs.
    void SetUp() override
    {
        namespace fs = std::filesystem;
        bundle = temp.root + "/bundle";
        // fs::copy creates the target folder itself but not its parents, so the bundle folder has
        // to exist already.
        fs::copy(FixturePath("localisation/data-fr"), bundle + "/data-fr");
        fs::copy(FixturePath("localisation/data-de"), bundle + "/data-de");
        // The mapping file goes into the German folder only, which is why the tests of mapped
        // texts start with "de".
        fs::copy(FixturePath("localisation/localized-texts.xml"), bundle + "/data-de/localized-texts.xml");
        previous = CVI_GetCurrentProgram();
        program = cv_program_t();
        program.Event = &RecordEvent;
        CVI_SetCurrentProgram(&program);
        s_events.clear();
        s_changes.clear();
        s_interface = nullptr;
        cv_localization_hooks_t hooks = {&PrimaryInterface, &LanguageChanged, nullptr};
        // The hooks are set before Start, so the language change made by Initialize is already
        // recorded.
        manager.SetHooks(&hooks);
    }
    void TearDown() override
    {
        // The manager lets go of the mapping database before the data manager is told to release
        // it. The previous program comes back last, because the current one is a member of this
        // fixture and must not stay installed after it.
        manager.Shutdown();
        DataManager::GetFrameworkInstance()->ReleaseDatabaseByName("localized-texts.xml");
        CVI_SetCurrentProgram(previous);
    }
    void Start(const char* locale)
    {
        // Initialize takes the language from the program descriptor, so the locale has to be there
        // first.
        program.parameters.locale = locale;
        manager.Initialize();
    }
    std::string Missing(const char* language)
    {
        return ReadBytes(temp.Native(std::string("language-new-strings-") + language + ".xml"));
    }

    TempDir temp;
    std::string bundle;
    cv_program_t program;
    cv_program_t* previous = nullptr;
    LocalizationManager manager;
};
} // namespace

// Without a locale the manager counts as initialized but not as enabled: texts pass through,
// language changes are refused and no event is sent.
TEST_F(Localisation, DisabledWithoutLocale)
{
    Start(nullptr);
    EXPECT_FALSE(manager.IsEnabled());
    EXPECT_TRUE(manager.IsInitialized());
    const char* text = "Hello";
    // This compares pointers: the caller's own text comes back, not a copy.
    EXPECT_EQ(manager.Translate(text), text);
    EXPECT_EQ(manager.ChangeLanguage("fr"), 0);
    EXPECT_EQ(manager.GetEntryCount(), 0);
    EXPECT_STREQ(manager.GetLanguageFileName(), "none.xml");
    EXPECT_STREQ(manager.GetMissingStringsFileName(), "none-new.xml");
    EXPECT_TRUE(s_events.empty());
}

TEST_F(Localisation, TranslatesFromTheLanguageFile)
{
    Start("fr");
    ASSERT_TRUE(manager.IsEnabled());
    EXPECT_STREQ(manager.GetLanguage(), "fr");
    EXPECT_TRUE(CV_File_HasSearchPath("res://data-fr"));
    EXPECT_STREQ(manager.GetMissingStringsFileName(), "user://language-new-strings-fr.xml");

    EXPECT_STREQ(manager.Translate("Hello"), "Bonjour");
    EXPECT_STREQ(manager.Translate("Quit"), "Quitter");
    // Backslash sequences of the file: \" a quote, \n a line feed, \\ one backslash.
    EXPECT_STREQ(manager.Translate("Line \"one\""), "Ligne\nune \\n");
    EXPECT_STREQ(manager.Translate("Ignored"), "Ignored");
    // A text can translate to null, so callers have to be ready for it even when the source is not
    // null.
    EXPECT_EQ(manager.Translate("@HIDDEN"), nullptr);
    const char* blank = " ";
    // Blank, empty and null sources come back as the same pointer and are not treated as missing
    // texts.
    EXPECT_EQ(manager.Translate(blank), blank);
    const char* empty = "";
    EXPECT_EQ(manager.Translate(empty), empty);
    EXPECT_EQ(manager.Translate(nullptr), nullptr);

    EXPECT_EQ(manager.GetThousandsSeparator(), '.');
    EXPECT_EQ(manager.GetHourSeparator(), '.');
    EXPECT_EQ(manager.GetMinuteSeparator(), '-');
    EXPECT_STREQ(manager.FormatInteger(1234567), "1.234.567");
    // 3723000 ms are 1 hour, 2 minutes and 3 seconds. The hour separator '.' stands behind the
    // hours and the minute separator '-' behind the minutes.
    EXPECT_STREQ(manager.FormatTime(3723000), "01.02-03");

    // A source without translation is looked up as missing, then found as its own copy.
    const char* untranslated = "Untranslated";
    const char* first = manager.Translate(untranslated);
    EXPECT_STREQ(first, "Untranslated");
    // The returned text is the table's copy, so it does not depend on the caller's buffer, and the
    // second lookup returns the same pointer.
    EXPECT_NE(first, untranslated);
    EXPECT_EQ(manager.Translate("Untranslated"), first);
    // Only the change of language sends an event; translations and missing texts send none.
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0], "63:ChangeLanguage");
    ASSERT_EQ(s_changes.size(), 1u);
    EXPECT_EQ(s_changes[0], "fr");
}

TEST_F(Localisation, MissingStringsFileWithContext)
{
    s_interface = "TOUCH";
    program.parameters.developer_mode = 1;
    Start("de");
    EXPECT_STREQ(manager.Translate("Hello"), "Hallo");
    manager.AddContextComment("Strings in UI file 'menu.xml':");
    // Quotes, tab and line feed come back exactly as given; escaping concerns only the written
    // file.
    EXPECT_STREQ(manager.Translate("Start \"the\" game\tnow\n"), "Start \"the\" game\tnow\n");
    manager.AddContextComment("Strings in UI file 'menu.xml':");
    manager.Translate("C:\\dir\n");
    manager.AddContextBreak();
    manager.AddContextComment("After a break");
    // Blanks at the ends and in the middle belong to the key. The repeated lookup finds the same
    // entry and only raises its use count, to the 2 checked below.
    const char* words = manager.Translate("  two   words  ");
    EXPECT_EQ(manager.Translate("  two   words  "), words);
    EXPECT_EQ(Missing("de"), ReadBytes(FixturePath("localisation/missing_de.xml")));

    // Defaults of the two separator texts.
    EXPECT_EQ(manager.GetThousandsSeparator(), ',');
    EXPECT_EQ(manager.GetHourSeparator(), ':');
    EXPECT_EQ(manager.GetMinuteSeparator(), ':');

    // The in-game editor's view of the table.
    int count = manager.GetEntryCount();
    ASSERT_GT(count, 0);
    // Entries stay in the order they arrived: those from the language file first, the newest
    // missing text last.
    EXPECT_STREQ(manager.GetEntry(count - 1)->source, "  two   words  ");
    EXPECT_EQ(manager.GetEntry(count - 1)->useCount, 2u);
    EXPECT_EQ(manager.GetEntry(0)->fromFile, 1);
    // Indexes on either side of the table give null, so count itself is already outside.
    EXPECT_EQ(manager.GetEntry(count), nullptr);
    EXPECT_EQ(manager.GetEntry(-1), nullptr);
    manager.RemoveLastEntry();
    EXPECT_EQ(manager.GetEntryCount(), count - 1);
}

TEST_F(Localisation, MappedTextsFollowTheControlInterface)
{
    s_interface = "TOUCH";
    Start("de");
    // A mapped lookup has two steps: the id "PLAY" gives the source text "Hello", and
    // TranslateMapped then sends that through the translation to "Hallo".
    EXPECT_STREQ(manager.GetMappedText("PLAY"), "Hello");
    EXPECT_STREQ(manager.TranslateMapped("PLAY"), "Hallo");
    EXPECT_STREQ(manager.GetMappedText("TAP"), "Tap to start");
    // No restart is needed: the interface is asked for at lookup time, so the same id gives
    // another text at once.
    s_interface = "GAMEPAD";
    EXPECT_STREQ(manager.GetMappedText("TAP"), "Press A");

    ReportCapture reports;
    s_interface = "MOUSE";
    EXPECT_EQ(manager.GetMappedText("TAP"), nullptr);
    // An unknown id gives null plus a report, unlike Translate, which falls back to the source
    // text.
    EXPECT_EQ(manager.TranslateMapped("NOPE"), nullptr);
    EXPECT_TRUE(reports.Contains("Localized text for id 'TAP' not found in 'localized-texts.xml'."));
    EXPECT_TRUE(reports.Contains("Localized text for id 'NOPE' not found in 'localized-texts.xml'."));
}

TEST_F(Localisation, ShutdownForgetsTheMappingDatabase)
{
    s_interface = "TOUCH";
    Start("de");
    EXPECT_STREQ(manager.GetMappedText("PLAY"), "Hello");
    manager.Shutdown();
    // The data manager may free the database now; the manager must not reach into it any more.
    DataManager::GetFrameworkInstance()->ReleaseDatabaseByName("localized-texts.xml");
    // After Shutdown the lookup answers null and does not load the database again.
    EXPECT_EQ(manager.GetMappedText("PLAY"), nullptr);
}

TEST_F(Localisation, SwitchingLanguageMovesTheSearchPath)
{
    Start("fr");
    EXPECT_STREQ(manager.Translate("Hello"), "Bonjour");
    ASSERT_EQ(manager.ChangeLanguage("de"), 1);
    // The old folder has to leave the search path, or its files could still be found after the
    // switch.
    EXPECT_FALSE(CV_File_HasSearchPath("res://data-fr"));
    EXPECT_TRUE(CV_File_HasSearchPath("res://data-de"));
    EXPECT_STREQ(manager.Translate("Hello"), "Hallo");
    // "Quit" has a translation in the French file only. Getting the source back shows that the old
    // table was dropped, and the separator below returns to its default for the same reason.
    EXPECT_STREQ(manager.Translate("Quit"), "Quit");
    EXPECT_EQ(manager.GetThousandsSeparator(), ',');

    // The active language again, or one without a language file, changes nothing.
    int entries = manager.GetEntryCount();
    EXPECT_EQ(manager.ChangeLanguage("de"), 0);
    EXPECT_EQ(manager.GetEntryCount(), entries);
    EXPECT_EQ(manager.ChangeLanguage(nullptr), 0);
    // One event from Start and one from the switch to "de"; refused changes send nothing.
    EXPECT_EQ(s_events.size(), 2u);
    EXPECT_EQ(s_changes, (std::vector<std::string>{"fr", "de"}));
}

TEST_F(Localisation, MissingLanguageFileStartsEmpty)
{
    // Has to exist before Start, since both messages are printed during initialization.
    DeveloperPrints prints;
    program.parameters.developer_mode = 1;
    Start("xx");
    EXPECT_TRUE(prints.Has("Initializing language translation."));
    EXPECT_TRUE(prints.Has("Language file not found. Starting with no strings."));
    // A missing language file does not disable translation: the language is active with an empty
    // table, and texts are collected as missing.
    EXPECT_TRUE(manager.IsEnabled());
    EXPECT_TRUE(CV_File_HasSearchPath("res://data-xx"));
    EXPECT_STREQ(manager.Translate("Hello"), "Hello");
    EXPECT_NE(Missing("xx").find("id = \"Hello\""), std::string::npos);
}

TEST_F(Localisation, TranslatesFromSeveralThreads)
{
    Start("de");
    // Missing texts grow the table while other threads look texts up.
    auto work = [this](int id)
    {
        for (int i = 0; i < 300; ++i)
        {
            // The index runs through 0 to 149 twice, so each thread adds 150 texts and then finds
            // them again. The id keeps the texts of the two threads apart.
            std::string text = "thread " + std::to_string(id) + " text " + std::to_string(i % 150);
            const char* translated = manager.Translate(text.c_str());
            // Compares contents: the returned text has to stay readable while the other thread
            // adds entries.
            EXPECT_EQ(text, translated);
            EXPECT_STREQ(manager.Translate("Hello"), "Hallo");
        }
    };
    std::thread a(work, 1);
    std::thread b(work, 2);
    a.join();
    b.join();
    int missing = 0;
    for (int i = 0; i < manager.GetEntryCount(); ++i)
    {
        const LocalizationEntry* entry = manager.GetEntry(i);
        // Counts only the texts made here and skips entries that came from the language file. Two
        // threads with 150 texts each make 300; an entry added twice would raise the number.
        missing += entry->source != nullptr && strncmp(entry->source, "thread ", 7) == 0;
    }
    EXPECT_EQ(missing, 300);
}

TEST(LocalisationFormat, IntegersAndTimes)
{
    // A fresh manager keeps the default separators: ',' and ':'.
    LocalizationManager manager;
    // The sign takes no part in the grouping, so -123 gets no separator. The smallest int is
    // written as a subtraction because 2147483648 does not fit an int literal.
    struct IntegerCase
    {
        int value;
        const char* text;
    } integers[] = {
        {0, "0"},
        {123, "123"},
        {1234, "1,234"},
        {-1234, "-1,234"},
        {-123, "-123"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {-2147483647 - 1, "-2,147,483,648"},
        {1000000, "1,000,000"},
    };
    for (const IntegerCase& c : integers)
    {
        EXPECT_STREQ(manager.FormatInteger(c.value), c.text) << c.value;
    }
    // Results stay valid for three further calls.
    const char* kept = manager.FormatInteger(1);
    manager.FormatInteger(2);
    manager.FormatInteger(3);
    manager.FormatInteger(4);
    EXPECT_STREQ(kept, "1");
    manager.FormatInteger(5);
    EXPECT_STREQ(kept, "5");

    // Milliseconds are cut and not rounded, so 59999 is still 00:59. Hours appear from 3600000 on
    // and do not wrap at 24. INT_MIN is 2147483 whole seconds below zero: 596 hours, 31 minutes
    // and 23 seconds.
    struct TimeCase
    {
        int milliseconds;
        const char* text;
    } times[] = {
        {0, "00:00"},       {59000, "00:59"},        {59999, "00:59"},        {61000, "01:01"},
        {3599000, "59:59"}, {3600000, "01:00:00"},   {3723000, "01:02:03"},   {90000000, "25:00:00"},
        {-5000, "-00:05"},  {-3723000, "-01:02:03"}, {INT_MIN, "-596:31:23"},
    };
    for (const TimeCase& c : times)
    {
        EXPECT_STREQ(manager.FormatTime(c.milliseconds), c.text) << c.milliseconds;
    }
}

// The list of missing texts is for translators: it is written under the user folder in developer mode, and a
// player's run (developer mode off) writes nothing; the content folder is never written.
TEST_F(Localisation, MissingStringsFileOnlyUnderUserDataInDeveloperMode)
{
    namespace fs = std::filesystem;
    struct Case
    {
        int developer;
        bool written;
    };
    // The run without developer mode comes first, so no file from the other run can be lying
    // around when its absence is checked.
    for (Case c : {Case{0, false}, Case{1, true}})
    {
        SCOPED_TRACE(c.developer);
        program.parameters.developer_mode = c.developer;
        Start("fr");
        EXPECT_STREQ(manager.Translate("Never translated"), "Never translated");
        EXPECT_EQ(fs::exists(temp.Native("language-new-strings-fr.xml")), c.written);
        if (c.written)
        {
            EXPECT_NE(Missing("fr").find("id = \"Never translated\""), std::string::npos);
        }
        // Walks the whole bundle in both runs, since the list must not turn up in any content
        // folder.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(bundle))
        {
            EXPECT_EQ(entry.path().filename().string().find("language-new-strings"), std::string::npos)
                << entry.path();
        }
        // Shutting down lets the next round start from scratch with its own developer flag, and
        // removing the file keeps one round from deciding the result of the next. Removing a file
        // that was never written is not an error.
        manager.Shutdown();
        fs::remove(temp.Native("language-new-strings-fr.xml"));
    }
}
