/*
 * Calls the platform services directly and by name through CVI_CallPlatformExtensionFunction,
 * mostly from tables of cases, and compares answers, log lines and posted events. Guard structs
 * swap the engine's hooks for lambdas that record into static lists, and undo this when they leave
 * scope. Tests that need a real child process put a shell script named xdg-open or xdg-email first
 * on PATH and then poll for its outcome. Environment, hooks and lists belong to the whole process,
 * so the tests must run one after another within it.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PlatformTestSupport.h"
#include "cv/Core.h"
#include "cv/Font.h"
#include "cv/Input.h"
#include "cv/PlatformLinux.h"
#include "cv/PlatformServices.h"

namespace
{
// Sets (or, with null, removes) one environment variable while alive.
struct ScopedEnv
{
    std::string name;
    std::string saved;
    // Tells a variable that was unset from one that was set to an empty text; both leave saved
    // empty, but only the first is removed again at the end.
    bool had = false;
    ScopedEnv(const char* variable, const char* value) : name(variable)
    {
        const char* old = getenv(variable);
        had = old != nullptr;
        // Copied at once, because the setenv or unsetenv below may invalidate the pointer that
        // getenv returned.
        saved = had ? old : "";
        if (value != nullptr)
        {
            setenv(variable, value, 1);
        }
        else
        {
            unsetenv(variable);
        }
    }
    ~ScopedEnv()
    {
        if (had)
        {
            setenv(name.c_str(), saved.c_str(), 1);
        }
        else
        {
            unsetenv(name.c_str());
        }
    }
};

// Records the URLs handed to the desktop's opener instead of opening them.
std::vector<std::string>& OpenedURLs()
{
    static std::vector<std::string> urls;
    return urls;
}

struct RecordingLauncher
{
    // The launcher is a plain function pointer, so the lambda cannot capture anything and reaches
    // the list through OpenedURLs(). Clearing first drops what an earlier test recorded.
    RecordingLauncher()
    {
        OpenedURLs().clear();
        CVI_PlatformSetURLLauncher(
            [](const char* url)
            {
                OpenedURLs().push_back(url);
                // Reports a successful start, so a false from CVI_PlatformOpenURL under this
                // launcher means that the URL was refused before it got here.
                return true;
            });
    }
    // Null brings the real opener back, which the tests with an xdg-open script depend on.
    ~RecordingLauncher() { CVI_PlatformSetURLLauncher(nullptr); }
};

// Account events in the order they were posted; tests address them by index.
std::vector<cv_event_t>& PostedEvents()
{
    static std::vector<cv_event_t> events;
    return events;
}

// Gives a test an account state with no controller paired and leaves the same behind. The reset
// runs before the poster is installed and again after it is removed, so nothing a reset might post
// can enter the list and shift the indexes.
struct RecordingAccounts
{
    RecordingAccounts()
    {
        PostedEvents().clear();
        CVI_PlatformResetAccounts();
        CVI_PlatformSetAccountEventPoster([](const cv_event_t* event) { PostedEvents().push_back(*event); });
    }
    ~RecordingAccounts()
    {
        CVI_PlatformSetAccountEventPoster(nullptr);
        CVI_PlatformResetAccounts();
    }
};

// Takes ownership of a malloc'd text and frees it, so a call's result can be compared in one
// expression. A null turns into "(null)" and therefore fails a comparison with the empty text.
std::string Take(char* text)
{
    std::string copy = text != nullptr ? text : "(null)";
    free(text);
    return copy;
}
} // namespace

TEST(FontGlyphs, DirectTableBelow2048AndTheMapAbove)
{
    cv_font_t font = {};
    font.glyphs = CVI_CreateGlyphTable();
    // 2047 is the last code point the direct table covers and 2048 the first that only the map
    // answers, so both sides of the border are hit.
    for (uint32_t code : {65u, 2047u, 2048u, 0x1F600u})
    {
        ASSERT_TRUE(CVI_InsertGlyph(font.glyphs, code, CVI_NewGlyph()));
    }
    CVI_RebuildDirectGlyphTable(font.glyphs);
    // Inserted after the rebuild: the map holds it, the direct table (which answers low code points) does
    // not.
    ASSERT_TRUE(CVI_InsertGlyph(font.glyphs, 66, CVI_NewGlyph()));

    // 66 is false although it was inserted, because the direct table was built before it. 9, 10,
    // 13 and 32 are true although nobody inserted them: whitespace needs no glyph. 160, the
    // no-break space, does not count as such whitespace.
    const struct
    {
        uint32_t code;
        bool present;
    } cases[] = {
        {65, true},      {66, false},  {67, false}, {2047, true},        {2048, true}, {2049, false},
        {0x1F600, true}, {9, true},    {10, true},  {13, true},          {32, true},   {11, false},
        {12, false},     {160, false}, {0, false},  {0xFFFFFFFF, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(FontHasGlyph(&font, c.code), c.present) << c.code;
    }
    CVI_FreeGlyphTable(font.glyphs);
}

TEST(FontGlyphs, AFontWithoutGlyphsHasOnlyTheWhitespace)
{
    cv_font_t font = {};
    font.glyphs = CVI_CreateGlyphTable();
    CVI_RebuildDirectGlyphTable(font.glyphs);
    for (uint32_t code : {9u, 10u, 13u, 32u})
    {
        EXPECT_TRUE(FontHasGlyph(&font, code)) << code;
        // A null font must answer exactly like a font with an empty table.
        EXPECT_TRUE(FontHasGlyph(nullptr, code)) << code;
    }
    for (uint32_t code : {0u, 11u, 12u, 65u, 160u, 2047u, 2048u, 70000u})
    {
        EXPECT_FALSE(FontHasGlyph(&font, code)) << code;
        EXPECT_FALSE(FontHasGlyph(nullptr, code)) << code;
    }
    CVI_FreeGlyphTable(font.glyphs);
}

TEST(PlatformLocale, NamesParsedFromEnvironmentValues)
{
    // A value is cut at the first '.' or '@': "zh_TW.Big5" gives the locale "zh_TW", and the
    // language lookup turns that into "zh-CN". Only pt_BR keeps its region in the language here;
    // pt_PT gives plain "pt". A value with unexpected characters yields an empty name, not the
    // part that could be read.
    const struct
    {
        const char* value;
        const char* locale;
        const char* language;
    } cases[] = {
        {nullptr, "", ""},
        {"", "", ""},
        {"C", "", ""},
        {"C.UTF-8", "", ""},
        {"POSIX", "", ""},
        {"en_US.UTF-8", "en_US", "en"},
        {"pt_BR", "pt_BR", "pt-BR"},
        {"pt_PT.UTF-8", "pt_PT", "pt"},
        {"zh_TW.Big5", "zh_TW", "zh-CN"},
        {"de_DE@euro", "de_DE", "de"},
        {"fr", "fr", "fr"},
        {"../../etc/passwd", "", ""},
        {"en US", "", ""},
        {"en_US;rm -rf", "", ""},
        {"1234", "", ""},
        {"\x01\x02", "", ""},
        {".UTF-8", "", ""},
    };
    for (const auto& c : cases)
    {
        String locale = CVI_PlatformLocaleName(c.value);
        EXPECT_STREQ(locale.CStr(), c.locale) << (c.value ? c.value : "(null)");
        // The language is derived from the parsed name, not from the raw value, so an empty locale
        // has to give an empty language.
        EXPECT_STREQ(CVI_PlatformLanguageFromLocale(locale).CStr(), c.language)
            << (c.value ? c.value : "(null)");
    }
}

TEST(PlatformLocale, LcAllComesBeforeLangAndGarbageAnswersUnknown)
{
    const struct
    {
        const char* lcAll;
        const char* lang;
        const char* locale;
        const char* language;
        const char* region;
    } cases[] = {
        {"de_DE.UTF-8", "en_US.UTF-8", "de_DE", "de", "DE"},
        {"", "en_US.UTF-8", "en_US", "en", "US"},
        {nullptr, "pt_BR", "pt_BR", "pt-BR", "BR"},
        {"C", "en_US.UTF-8", "??", "", "??"},
        {"%s%s%n", nullptr, "??", "", "??"},
        {nullptr, nullptr, "??", "", "??"},
    };
    for (const auto& c : cases)
    {
        // Both guards live for one row, so each row starts from the environment the test was
        // entered with.
        ScopedEnv lcAll("LC_ALL", c.lcAll);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_STREQ(CVI_CallPlatformExtensionFunction("GetLocale", nullptr), c.locale);
        EXPECT_STREQ(CVI_CallPlatformExtensionFunction("GetLanguage", nullptr), c.language);
        EXPECT_STREQ(CVI_CallPlatformExtensionFunction("IPHONE_GetRegion", nullptr), c.region);
        EXPECT_STREQ(CVI_PlatformGetLanguage().CStr(), c.language);
    }
}

TEST(PlatformExtensions, DesktopAnswersAndNotAvailableTexts)
{
    RecordingLauncher launcher;
    // The order of the rows matters: the sensor message is expected from the first accelerometer
    // row only, since it is logged once until the sensors are reset.
    const struct
    {
        const char* name;
        const char* parameter;
        const char* answer; // null: no answer
        const char* logged; // a log line that must appear, or null
    } cases[] = {
        {"SinaWeibo_Post", nullptr, "OK", nullptr},
        {"Facebook_IsAvailable", nullptr, nullptr, nullptr},
        {"Twitter_IsAvailable", nullptr, nullptr, nullptr},
        {"SinaWeibo_IsAvailable", nullptr, nullptr, nullptr},
        {"RequestRateApp", nullptr, nullptr, "Rating prompts are not available on this platform."},
        {"OpenStoreWithAppId", "12345;x", nullptr, nullptr},
        {"GamepadDiscoveryStop", nullptr, nullptr, nullptr},
        {"IPHONE_Vibration", nullptr, "OK", nullptr},
        {"IPHONE_ComposeMailSupported", nullptr, nullptr, nullptr},
        // No controller with sensors here: said once, the first time.
        {"IOS_StartAccelerometer", "0", nullptr, "No deviceMotionAvailable on device."},
        {"IPHONE_StartAccelerometer", "1000", nullptr, nullptr},
        {"IOS_StartAccelerometer", nullptr, nullptr, nullptr},
        {"OpenURL", nullptr, nullptr, nullptr},
        {"IPHONE_OpenURL", "https://example.org/", "OK", nullptr},
        {"OpenURL", "file:///etc/passwd", "OK", nullptr}, // answered, but not opened
        {"ComposeMail", "https://example.org/mail", nullptr, nullptr},
        {"DisableIdleTimer", nullptr, nullptr, nullptr},
        {"EnableIdleTimer", nullptr, nullptr, nullptr},
    };
    // Forgets that the missing sensor was already reported, in case an earlier caller used it up.
    CVI_PlatformResetMotionSensors();
    for (const auto& c : cases)
    {
        // A new capture for each row, so the count of 1 below covers this call alone.
        LogCapture log;
        const char* answer = CVI_CallPlatformExtensionFunction(c.name, c.parameter);
        if (c.answer == nullptr)
        {
            // Compares the pointer itself: no answer means null, and an empty text would fail.
            EXPECT_EQ(answer, nullptr) << c.name;
        }
        else
        {
            EXPECT_STREQ(answer, c.answer) << c.name;
        }
        if (c.logged != nullptr)
        {
            EXPECT_EQ(log.Count(c.logged), 1) << c.name;
        }
    }
    // The file URL was answered with "OK" yet is absent here, while the web address given to
    // ComposeMail is present although that call answered null. The "OK" therefore says nothing
    // about whether a URL was opened.
    EXPECT_EQ(OpenedURLs(), (std::vector<std::string>{"https://example.org/", "https://example.org/mail"}));
    CVI_PlatformResetMotionSensors();

    // The feedback form keeps only its text.
    LogCapture log;
    CVI_PlatformShowFeedbackForm("first");
    CVI_PlatformShowFeedbackForm(nullptr);
    EXPECT_EQ(log.Count("The feedback form is not available on this platform."), 2);
}

TEST(PlatformExtensions, AccelerometerRateIsClamped)
{
    // The rate is held between 1 and 400: "-5" becomes 1 and "1000" becomes 400. A missing
    // parameter means 100, whereas a text without a number, such as "x", ends at the lower limit
    // like "0".
    const struct
    {
        const char* parameter;
        int rate;
    } cases[] = {{nullptr, 100}, {"0", 1},     {"-5", 1},     {"1", 1},
                 {"60", 60},     {"400", 400}, {"1000", 400}, {"x", 1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(CVI_PlatformAccelerometerRate(c.parameter), c.rate)
            << (c.parameter ? c.parameter : "(null)");
    }
}

TEST(PlatformURLs, OnlyWebAndMailSchemesAreOpened)
{
    RecordingLauncher launcher;
    const struct
    {
        const char* text;
        const char* opened; // null: refused
    } cases[] = {
        {"http://example.org/a?b=c#d", "http://example.org/a?b=c#d"},
        {"HTTPS://example.org/", "HTTPS://example.org/"},
        {"mailto:a@b.c?subject=Hi&body=Yo", "mailto:a@b.c?subject=Hi&body=Yo"},
        {"http://x/a b", "http://x/a%20b"},
        {"http://x/caf\xe9", "http://x/caf%C3%A9"},
        {"http://x/%41", "http://x/%41"},
        {"https://x/`id`|{a}\"<b>\\^", "https://x/%60id%60%7C%7Ba%7D%22%3Cb%3E%5C%5E"},
        {"https://x/;$(touch y)&z", "https://x/;$(touch%20y)&z"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"JavaScript:alert(1)", nullptr},
        {"ftp://example.org/", nullptr},
        {"data:text/html,hi", nullptr},
        {" http://x/", nullptr},
        {"-http://x/", nullptr},
        {"--help", nullptr},
        {"http:x", nullptr},
        {"http://x/\nrm", nullptr},
        {"http://x/\x7f", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        // Emptied for each row, so that a refused URL can be recognised by an empty list.
        OpenedURLs().clear();
        bool opened = CVI_PlatformOpenURL(c.text);
        EXPECT_EQ(opened, c.opened != nullptr) << (c.text ? c.text : "(null)");
        if (c.opened != nullptr)
        {
            EXPECT_EQ(OpenedURLs(), std::vector<std::string>{c.opened});
        }
        else
        {
            EXPECT_TRUE(OpenedURLs().empty()) << c.text;
        }
    }
    // A mail request that is no mailto text goes the same way, and is refused the same way.
    OpenedURLs().clear();
    CVI_PlatformComposeMail("http://x/");
    CVI_PlatformComposeMail("file:///tmp/x");
    CVI_PlatformComposeMail(nullptr);
    // Three requests, one entry: the file URL and the null never reach the launcher.
    EXPECT_EQ(OpenedURLs(), std::vector<std::string>{"http://x/"});
}

// The real opener, with a stand-in xdg-open first on PATH: the URL arrives as one argument and no shell
// ever reads it.
TEST(PlatformURLs, OpenerGetsTheURLAsOneArgument)
{
    TempDir dir;
    std::string script = dir.path + "/xdg-open";
    std::string out = dir.path + "/args.txt";
    {
        std::ofstream file(script);
        // The script writes to a .part file and then renames it. The polling loop below therefore
        // sees either no file or the complete one, never the count without the URL.
        file << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$CV_TEST_OPENER_OUT.part\"\n"
             << "mv \"$CV_TEST_OPENER_OUT.part\" \"$CV_TEST_OPENER_OUT\"\n";
    }
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    // The old PATH stays behind the script's folder because the script itself needs mv.
    std::string path = dir.path + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    ScopedEnv pathEnv("PATH", path.c_str());
    ScopedEnv outEnv("CV_TEST_OPENER_OUT", out.c_str());
    std::string marker = dir.path + "/pwned";
    // Both forms would create the marker file if a shell were to interpret this text.
    std::string url = "https://x/;touch " + marker + ";$(touch " + marker + ")";

    ASSERT_TRUE(CVI_PlatformOpenURL(url.c_str()));
    std::string text;
    // The call returns without waiting for the script, so its output is polled for: 500 rounds of
    // 10 ms, about five seconds at most.
    for (int i = 0; i < 500 && text.empty(); ++i)
    {
        std::ifstream file(out);
        std::stringstream buffer;
        buffer << file.rdbuf();
        text = buffer.str();
        if (text.empty())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The escaped form depends on the temporary folder's name, so it is computed here and not
    // spelled out.
    String expected;
    ASSERT_TRUE(CVI_PlatformPrepareURL(url.c_str(), &expected));
    // The script prints its argument count first; "1" shows that the text was not split at its
    // spaces or semicolons.
    EXPECT_EQ(text, std::string("1\n") + expected.CStr() + "\n");
    struct stat info;
    EXPECT_NE(stat(marker.c_str(), &info), 0);
}

// An opener that starts but then cannot open the address (no program for it) is logged once it ends; the
// call itself does not wait for it.
TEST(PlatformURLs, AnOpenerThatFailsAfterStartingIsLogged)
{
    // Static, so that the log function, a lambda without captures, can reach them. The mutex is
    // needed because a line may arrive from another thread while this one searches the list.
    static std::mutex mutex;
    static std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
    }
    CVI_PlatformSetLogFunction(
        [](int, const char* text)
        {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(text);
        });
    auto logged = [](const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& line : lines)
        {
            if (line.find(text) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    };
    // The three ways a started program can end: a non-zero exit status, death by a signal (the
    // second script kills its own shell) and success, which must stay silent.
    const struct
    {
        const char* script;
        const char* logged; // null: nothing logged
    } cases[] = {
        {"#!/bin/sh\nexit 3\n", "xdg-open could not open 'https://example.org/' (exit status 3)."},
        {"#!/bin/sh\nkill -9 $$\n", "xdg-open was stopped by signal 9 while opening 'https://example.org/'."},
        {"#!/bin/sh\nexit 0\n", nullptr},
    };
    for (const auto& c : cases)
    {
        TempDir dir;
        std::string script = dir.path + "/xdg-open";
        {
            std::ofstream file(script);
            file << c.script;
        }
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
        // The temporary string may go once the guard is built, since setenv copies the value.
        ScopedEnv pathEnv("PATH", (dir.path + ":/usr/bin:/bin").c_str());
        // True for all three scripts: the return value only says that the opener was started.
        EXPECT_TRUE(CVI_PlatformOpenURL("https://example.org/")) << c.script;
        bool seen = false;
        // Waits up to 300 * 10 ms = 3 seconds and stops early once a line is seen. The silent case
        // always uses the full time, because only waiting can show that nothing is logged.
        for (int i = 0; i < 300 && !seen; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            seen = logged("xdg-open");
        }
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(logged(c.logged)) << c.script;
        }
        else
        {
            EXPECT_FALSE(seen) << c.script;
        }
        // Every script logs about the same URL, so a line left over from one row could satisfy the
        // next.
        std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
    }
    CVI_PlatformSetLogFunction(nullptr);
}

namespace
{
// Raised by the fork handler below. It is atomic because the handler runs in whichever thread
// calls fork.
std::atomic<int> s_forks{0};
} // namespace

// The opener is started without fork (a forked copy of a program with threads may inherit a lock held for
// good), and a missing opener is reported.
TEST(PlatformURLs, TheOpenerStartsWithoutForking)
{
    // pthread_atfork has no way to remove a handler. Registering once keeps a repeated run of this
    // test from counting each fork several times.
    static bool registered = false;
    if (!registered)
    {
        registered = pthread_atfork([] { s_forks.fetch_add(1); }, nullptr, nullptr) == 0;
    }
    ASSERT_TRUE(registered);
    TempDir dir;
    std::string script = dir.path + "/xdg-open";
    {
        std::ofstream file(script);
        file << "#!/bin/sh\nexit 0\n";
    }
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    {
        // The script's folder can be the whole PATH here, since exit is built into the shell and
        // /bin/sh is named by its full path.
        ScopedEnv pathEnv("PATH", dir.path.c_str());
        s_forks = 0;
        EXPECT_TRUE(CVI_PlatformOpenURL("https://example.org/"));
        EXPECT_EQ(s_forks.load(), 0);
    }
    // With an empty folder as the whole PATH, an xdg-open installed on the machine is not found
    // either.
    TempDir empty;
    ScopedEnv pathEnv("PATH", empty.path.c_str());
    EXPECT_FALSE(CVI_PlatformOpenURL("https://example.org/")) << "no xdg-open on PATH";
    EXPECT_EQ(s_forks.load(), 0);
}

TEST(PlatformMail, FieldsOfAMailtoText)
{
    const struct
    {
        const char* text;
        const char* recipient;
        const char* subject;
        const char* body;
    } cases[] = {
        {"mailto:x?subject=Hi&body=Yo", "x", "Hi", "Yo"},
        {"mailto:someone@example.org", "someone@example.org", "", ""},
        {"mailto:a@b.c?body=Only", "a@b.c", "", "Only"},
        {"mailto:", "", "", ""},
        {"no mail at all", "", "", ""},
        {nullptr, "", "", ""},
    };
    for (const auto& c : cases)
    {
        // The field runs from behind the key to the end mark, or to the end of the text if the
        // mark is missing. In "mailto:x?subject=Hi&body=Yo" the subject stops at '&', while the
        // body runs to the end. A missing key or a null text gives an empty text, not null.
        EXPECT_EQ(Take(CVI_ExtractMailField(c.text, "mailto:", "?")), c.recipient);
        EXPECT_EQ(Take(CVI_ExtractMailField(c.text, "subject=", "&")), c.subject);
        EXPECT_EQ(Take(CVI_ExtractMailField(c.text, "body=", "&")), c.body);
    }
}

TEST(PlatformIdleTimer, TogglesTheScreensaver)
{
    // SDL's dummy driver lets video start on a machine without a display. If it fails all the
    // same, only the engine's own setting is checked.
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // The second round shows that the timer can be switched off again after it was switched on.
    for (int round = 0; round < 2; ++round)
    {
        CVI_CallPlatformExtensionFunction("DisableIdleTimer", nullptr);
        EXPECT_FALSE(CVI_PlatformIsIdleTimerEnabled());
        if (video)
        {
            EXPECT_FALSE(SDL_IsScreenSaverEnabled());
        }
        CVI_CallPlatformExtensionFunction("IPHONE_EnableIdleTimer", nullptr);
        EXPECT_TRUE(CVI_PlatformIsIdleTimerEnabled());
        if (video)
        {
            EXPECT_TRUE(SDL_IsScreenSaverEnabled());
        }
    }
    if (video)
    {
        // SDL counts the starts of a subsystem, so only a successful one may be paired with a
        // quit.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Without video the choice is kept for when the window starts.
    CVI_PlatformSetIdleTimerEnabled(false);
    EXPECT_FALSE(CVI_PlatformIsIdleTimerEnabled());
    // The setting outlives the test, so it is put back to enabled.
    CVI_PlatformSetIdleTimerEnabled(true);
}

TEST(PlatformAccounts, PairingSignsTheLocalUserInAndOut)
{
    RecordingAccounts accounts;
    ScopedEnv user("USER", "tester");
    // Checks one recorded event. The kind is 1 for pairing and 0 for unpairing; primary tells
    // whether the controller belongs to the primary user.
    auto expectEvent = [](size_t at, int gamepad, int kind, int primary)
    {
        // Guards the index. A failed ASSERT leaves only this lambda, so the test itself goes on.
        ASSERT_LT(at, PostedEvents().size());
        const cv_event_t& e = PostedEvents()[at];
        EXPECT_EQ(e.type, (uint32_t)CV_EVENT_ACCOUNT);
        EXPECT_EQ(CV_EventGet<int32_t>(&e, CV_EVENT_AT_ACCOUNT_GAMEPAD), gamepad);
        EXPECT_EQ(CV_EventGet<int32_t>(&e, CV_EVENT_AT_ACCOUNT_KIND), kind);
        EXPECT_EQ(CV_EventGet<uint8_t>(&e, CV_EVENT_AT_ACCOUNT_PRIMARY), primary);
    };

    // Nobody is signed in before the first pairing, so there is no name yet.
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("GetPlayerOnlineName", "0"), nullptr);
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("Accounts", "PairGamepad,1"), "OK");
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("Accounts", "PairGamepad,0"), "OK");
    expectEvent(0, 1, 1, 1); // the first paired controller is the primary user's
    expectEvent(1, 0, 1, 0);
    EXPECT_EQ(CVI_PlatformPrimaryGamepad(), 1);
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("GetPlayerOnlineName", "0"), "tester");
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("GetPlayerOnlineName", "2"), nullptr);

    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("Accounts", "UnpairGamepad,1"), "OK");
    // The event still says primary, although the primary user is gone once the call returns.
    expectEvent(2, 1, 0, 1);
    // Controller 0 is still paired but does not move up. It becomes primary only after it has been
    // unpaired and paired anew, as event 4 shows.
    EXPECT_EQ(CVI_PlatformPrimaryGamepad(), -1);
    EXPECT_EQ(CVI_PlatformGamepadUser(1), -1);
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("Accounts", "UnpairGamepad,0"), "OK");
    expectEvent(3, 0, 0, 0);
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("Accounts", "PairGamepad,0"), "OK");
    expectEvent(4, 0, 1, 1);

    // Commands that are not understood post nothing.
    for (const char* bad : {"PairGamepad,", "PairGamepad,-1", "PairGamepad,16", "PairGamepad,1x",
                            "PairGamepad,999999999999", "UnpairGamepad", "Forget,1", ""})
    {
        // The number must be complete and in range: 16 is already too high, "1x" has text behind
        // the digit, and the long number must not wrap round to a valid one.
        EXPECT_EQ(CVI_CallPlatformExtensionFunction("Accounts", bad), nullptr) << bad;
    }
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("Accounts", nullptr), nullptr);
    // Indexes 0 to 4 were checked above, so a sixth event could only come from a refused command.
    EXPECT_EQ(PostedEvents().size(), 5u);
}

TEST(PlatformAccounts, PresenceAndTheLocalUserName)
{
    RecordingAccounts accounts;
    EXPECT_STREQ(CVI_PlatformGetRichPresence().CStr(), "");
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("UpdateRichPresence", "0,Default"), "OK");
    EXPECT_STREQ(CVI_PlatformGetRichPresence().CStr(), "Default");
    // Only the first comma separates the number from the text; later commas belong to the text.
    CVI_CallPlatformExtensionFunction("UpdateRichPresence", "0,In the caves, level 3");
    EXPECT_STREQ(CVI_PlatformGetRichPresence().CStr(), "In the caves, level 3");
    // A missing parameter clears the presence.
    CVI_CallPlatformExtensionFunction("UpdateRichPresence", nullptr);
    EXPECT_STREQ(CVI_PlatformGetRichPresence().CStr(), "");

    {
        ScopedEnv user("USER", "alice");
        EXPECT_STREQ(CVI_PlatformLocalUserName().CStr(), "alice");
    }
    // Even with USER removed the name must not be empty.
    ScopedEnv user("USER", nullptr);
    EXPECT_FALSE(CVI_PlatformLocalUserName().IsEmpty()); // the password database, or "Player"
}

namespace
{
// The results the services post, instead of the engine's queue.
std::vector<cv_event_t>& ServiceEvents()
{
    static std::vector<cv_event_t> events;
    return events;
}
// Mail results are posted from a waiting thread while the test reads the list, so each access to
// ServiceEvents() takes this lock.
std::mutex& ServiceEventsLock()
{
    static std::mutex lock;
    return lock;
}

// Records service events and owns the two texts of each social post until it is destroyed. The
// poster is removed before the texts are freed.
struct RecordingServiceEvents
{
    RecordingServiceEvents()
    {
        std::lock_guard<std::mutex> guard(ServiceEventsLock());
        ServiceEvents().clear();
        CVI_PlatformSetServiceEventPoster(
            [](const cv_event_t* event)
            {
                std::lock_guard<std::mutex> guard(ServiceEventsLock());
                ServiceEvents().push_back(*event);
            });
    }
    ~RecordingServiceEvents()
    {
        CVI_PlatformSetServiceEventPoster(nullptr);
        std::lock_guard<std::mutex> guard(ServiceEventsLock());
        for (cv_event_t& event : ServiceEvents())
        {
            // Only social posts carry texts that are freed here; the texts of other events are
            // left alone.
            if (event.type == CV_EVENT_SOCIAL_POST)
            {
                free(CV_EventGet<char*>(&event, CV_EVENT_AT_POINTER_1));
                free(CV_EventGet<char*>(&event, CV_EVENT_AT_POINTER_2));
            }
        }
    }
    // Returns a copy made under the lock. The pointers inside are shared with the list, so the
    // texts of social posts must not be read after the recorder is gone.
    std::vector<cv_event_t> Events() const
    {
        std::lock_guard<std::mutex> guard(ServiceEventsLock());
        return ServiceEvents();
    }
    // Waits for the mail program's end (the result comes from a waiting thread).
    std::vector<cv_event_t> EventsAfterMail() const
    {
        // There is no time limit: a mail program that never ends hangs the test. The event has to
        // be posted before CVI_PlatformIsMailShowing turns false, or the copy returned below could
        // lack it.
        while (CVI_PlatformIsMailShowing())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Events();
    }
};

std::string Text(const cv_event_t& event, int offset)
{
    const char* text = CV_EventGet<const char*>(&event, offset);
    return text != nullptr ? text : "(null)";
}
} // namespace

TEST(PlatformPosts, APostPutsItsTextOnTheClipboardAndEndsWithItsEvent)
{
    RecordingServiceEvents events;
    LogCapture log;
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("Twitter_Post", "Beat it;https://x.org/;pic.png"), "OK");
    // The parameter is split at the semicolons. Message and link are joined with a space, and the
    // picture's name is left out.
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("Clipboard_GetText", nullptr), "Beat it https://x.org/");
    EXPECT_EQ(log.Count("Post successful."), 1);
    // No message, or a service that does not exist: nothing posted, no event.
    EXPECT_FALSE(CVI_PlatformPostToSocialService("Facebook", nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(CVI_PlatformPostToSocialService("MySpace", "hi", nullptr, nullptr, nullptr));
    // Answers "OK" even though there is no message, but posts no event.
    EXPECT_STREQ(CVI_CallPlatformExtensionFunction("SinaWeibo_Post", nullptr), "OK");
    std::vector<cv_event_t> posted = events.Events();
    // Of the four requests only the first had both a message and a known service.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, uint32_t(CV_EVENT_SOCIAL_POST));
    EXPECT_EQ(Text(posted[0], CV_EVENT_AT_POINTER_1), "Twitter");
    EXPECT_EQ(Text(posted[0], CV_EVENT_AT_POINTER_2), "POST_OK");
}

// A stand-in xdg-email first on PATH writes its arguments one a line and exits with CV_TEST_MAIL_EXIT.
TEST(PlatformMail, AMailGoesToXdgEmailAsArgumentsAndEndsWithItsEvent)
{
    RecordingServiceEvents events;
    TempDir dir;
    std::string script = dir.path + "/xdg-email";
    std::string out = dir.path + "/args.txt";
    {
        std::ofstream file(script);
        // The first line written is the argument count, so an argument that was split or lost
        // shows up there as well.
        file << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$CV_TEST_MAIL_OUT\"\nexit "
                "\"$CV_TEST_MAIL_EXIT\"\n";
    }
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    std::string path = dir.path + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    ScopedEnv pathEnv("PATH", path.c_str());
    ScopedEnv outEnv("CV_TEST_MAIL_OUT", out.c_str());
    std::string marker = dir.path + "/pwned";
    // The first row gives 5 arguments: --subject, Hi, --body, Yo and then the recipient. A
    // non-zero exit status becomes "NOT SENT". A recipient that looks like an option, "--help", is
    // refused before the program starts, which gives "FAILED" and no output file.
    const struct
    {
        const char* exitCode;
        std::string text;
        std::string arguments; // what the program got, one a line after their count; empty: not started
        const char* result;
    } cases[] = {
        {"0", "mailto:a@b.c?subject=Hi&body=Yo", "5\n--subject\nHi\n--body\nYo\na@b.c\n", "SAVED"},
        {"0", "mailto:someone@example.org", "1\nsomeone@example.org\n", "SAVED"},
        {"0", "mailto:x?subject=$(touch " + marker + ");touch " + marker,
         "3\n--subject\n$(touch " + marker + ");touch " + marker + "\nx\n", "SAVED"},
        {"3", "mailto:a@b.c", "1\na@b.c\n", "NOT SENT"},
        {"0", "mailto:--help", "", "FAILED"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        ScopedEnv exitEnv("CV_TEST_MAIL_EXIT", c.exitCode);
        // Without this the row that starts no program would read the arguments of the row before
        // it. A file that does not exist reads as empty.
        unlink(out.c_str());
        // Events pile up over the rows, so each row checks for exactly one more.
        const size_t before = events.Events().size();
        CVI_CallPlatformExtensionFunction("ComposeMail", c.text.c_str());
        std::vector<cv_event_t> posted = events.EventsAfterMail();
        ASSERT_EQ(posted.size(), before + 1);
        EXPECT_EQ(posted.back().type, uint32_t(CV_EVENT_NAMED_MESSAGE));
        EXPECT_EQ(Text(posted.back(), CV_EVENT_AT_POINTER_1), "MAIL_APP");
        EXPECT_EQ(Text(posted.back(), CV_EVENT_AT_POINTER_2), c.result);
        std::ifstream file(out);
        std::stringstream buffer;
        buffer << file.rdbuf();
        EXPECT_EQ(buffer.str(), c.arguments);
    }
    struct stat info;
    EXPECT_NE(stat(marker.c_str(), &info), 0) << "a shell read the mail's fields";
}

TEST(PlatformMail, ASecondRequestWhileOneIsOpenIsIgnored)
{
    RecordingServiceEvents events;
    TempDir dir;
    std::string script = dir.path + "/xdg-email";
    std::string gate = dir.path + "/gate";
    {
        // Stays until the test lets it go, as a mail program stays until its window is closed.
        std::ofstream file(script);
        // The script waits for a file to appear, so the first mail stays open for as long as the
        // test needs, without relying on timing.
        file << "#!/bin/sh\nwhile [ ! -e \"$CV_TEST_MAIL_GATE\" ]; do sleep 0.01; done\n";
    }
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    std::string path = dir.path + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    ScopedEnv pathEnv("PATH", path.c_str());
    ScopedEnv gateEnv("CV_TEST_MAIL_GATE", gate.c_str());
    LogCapture log;
    CVI_PlatformComposeMail("mailto:first@example.org");
    // Must hold as soon as the call returns, otherwise the second request could slip through.
    EXPECT_TRUE(CVI_PlatformIsMailShowing());
    CVI_PlatformComposeMail("mailto:second@example.org");
    EXPECT_EQ(log.Count("A mail is being written already; the request is ignored."), 1);
    // The temporary stream closes at the end of this statement; the file's existence alone lets
    // the script end.
    std::ofstream(gate) << "go";
    std::vector<cv_event_t> posted = events.EventsAfterMail();
    // The ignored request must not post a result of its own.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(Text(posted[0], CV_EVENT_AT_POINTER_2), "SAVED");
    // After the first closes, the next request works.
    CVI_PlatformComposeMail("mailto:third@example.org");
    // The gate file is still there, so this third mail program ends by itself and adds the second
    // event.
    EXPECT_EQ(events.EventsAfterMail().size(), 2u);
}
