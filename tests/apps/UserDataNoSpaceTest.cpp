// Saves that cannot reach the disk: a user folder that is full (a file-size limit on the game's process, as
// a full disk stops a file from growing) or read-only. The player is told once per cause on screen, the game
// keeps trying at every save and the last good files stay; a full folder still ends up with a log that holds
// its first lines and its latest ones.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "UserDataSupport.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"

using programtest::ProgramRun;
using namespace userdata;

namespace
{
struct Outcome
{
    int code = -1;
    int popups = 0;      // times the notice came on top
    int otherPopups = 0; // other texts shown meanwhile
    char text[512] = {};
    bool skipped = false;
};

// The text of the popup on top, or empty.
std::string TopPopupText()
{
    if (ProgramRun::TopScreenName() != "PopupMessage")
    {
        return std::string();
    }
    auto* popup = dynamic_cast<ScreenPopupMessage*>(Screen::FindScreen("PopupMessage"));
    return popup != nullptr ? std::string(popup->record.text.CStr()) : std::string();
}

void DirtyAndSave(int marker)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    if (profile == nullptr)
    {
        return;
    }
    // A profile of some size, larger than a full folder lets a file grow.
    for (int i = 0; i < 1000; ++i)
    {
        profile->SetValueFormat("KILLCOUNT", String::Format("monster-%d", i).CStr(), "kills", "%d", i + marker);
    }
    profile->SetValueFormat("INFO", "marker", "value", "%d", marker);
    ProfileManager::Get().SaveAllProfiles();
}

// Runs to the menus, saves (the notice comes), answers it with a click on OK, saves again (no second notice),
// then calls relieve and saves a last time; counts the notices that begin with expected.
void SaveThrough(ProgramRun& run, const std::string& expected, const std::function<void()>& relieve,
                 Outcome* out, std::string* lastGood = nullptr)
{
    int phase = 0;
    int phaseFrame = 0;
    bool onTop = false;
    out->code = run.Run(
        [&](int frame)
        {
            std::string text = TopPopupText();
            bool notice = !text.empty() && text.rfind(expected, 0) == 0;
            if (notice && !onTop)
            {
                ++out->popups;
                snprintf(out->text, sizeof(out->text), "%s", text.c_str());
            }
            if (!text.empty() && !notice && !onTop)
            {
                ++out->otherPopups;
            }
            onTop = !text.empty();
            std::string top = ProgramRun::TopScreenName();
            switch (phase)
            {
            case 0:
                if (top == "MainMenu" || top == "Intro")
                {
                    ProfileManager::Get().WaitForSaving();
                    if (lastGood != nullptr)
                    {
                        *lastGood = ReadBytes(run.UserBase() + "/profiles/3.xml");
                    }
                    DirtyAndSave(1);
                    phase = 1;
                    phaseFrame = frame;
                }
                return true;
            case 1:
                if (notice && ProgramRun::TopScreenReady())
                {
                    float x = 0;
                    float y = 0;
                    if (ProgramRun::FindTopButtonByText("OK", &x, &y))
                    {
                        run.MouseMove(x, y);
                        run.MouseDown(x, y);
                        run.MouseUp(x, y);
                        phase = 2;
                        phaseFrame = frame;
                    }
                }
                return frame - phaseFrame < 1500;
            case 2:
                if (frame - phaseFrame == 30)
                {
                    DirtyAndSave(2);
                }
                if (frame - phaseFrame == 120)
                {
                    ProfileManager::Get().WaitForSaving();
                    relieve();
                    DirtyAndSave(3);
                    ProfileManager::Get().WaitForSaving();
                    phase = 3;
                    phaseFrame = frame;
                }
                return true;
            default:
                return frame - phaseFrame < 30;
            }
        },
        4000);
}

// A developer's run writes a dated log beside the one a player's run writes.
std::string LogFileOf(const std::string& base)
{
    std::vector<std::string> names = Siblings(base + "/logs", "emberline-");
    return names.empty() ? base + "/logs/emberline.log" : base + "/logs/" + names.back();
}
} // namespace

// A folder that is full: every file stops growing at 16 KiB.
// In a developer's run, whose log says enough to fill what room there is.
TEST(UserDataNoSpace, AFullFolderIsToldOnceTheSavesGoOnAndTheLogKeepsItsLatestLines)
{
    ProgramRun run(programtest::DeveloperModeArgs());
    const std::string base = run.UserBase();
    MakeUserFolder(base);
    std::string before;
    struct Result
    {
        Outcome outcome;
        bool savedAtLast = false;
        bool keptWhileFull = false;
        long logSize = 0;
        bool logHasStart = false;
        bool logHasNote = false;
        bool logHasEnd = false;
    } result;
    const rlim_t kLimit = 16 * 1024;
    bool ran = programtest::RunInChild<Result>(
        [&](Result* out)
        {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {kLimit, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limit);
            SaveThrough(
                run, "Progress cannot be saved: File too large (" + base + ")",
                [&]()
                {
                    // The profile stayed as it was while nothing could be written.
                    out->keptWhileFull = !before.empty() && ReadBytes(base + "/profiles/3.xml") == before;
                    struct rlimit room = {RLIM_INFINITY, RLIM_INFINITY};
                    setrlimit(RLIMIT_FSIZE, &room);
                },
                &out->outcome, &before);
            std::string saved = ReadPlain(base + "/profiles/3.xml");
            out->savedAtLast = saved.find("monster-999") != std::string::npos &&
                               saved.find("kills=\"1002\"") != std::string::npos;
            std::string log = ReadBytes(LogFileOf(base));
            out->logSize = (long)log.size();
            out->logHasStart = log.rfind("Vexlor CV", 0) == 0;
            out->logHasNote = log.find("' is full: the log keeps its first lines and, from here, its latest ones.") !=
                              std::string::npos;
            out->logHasEnd = log.find("CORVID log:") != std::string::npos;
        },
        &result);
    ASSERT_TRUE(ran);
    EXPECT_EQ(result.outcome.code, 0);
    EXPECT_EQ(result.outcome.popups, 1) << "told once of the cause, though every save failed";
    EXPECT_TRUE(result.keptWhileFull);
    EXPECT_TRUE(result.savedAtLast) << "the save after the room came back went through";
    EXPECT_LE(result.logSize, (long)kLimit);
    EXPECT_TRUE(result.logHasStart);
    EXPECT_TRUE(result.logHasNote);
    EXPECT_TRUE(result.logHasEnd) << "the log's last lines are the run's last";
}

// A read-only folder: nothing is written, the player is told why and where, the files stay as they were.
TEST(UserDataNoSpace, AReadOnlyFolderIsToldAndItsFilesStayAsTheyWere)
{
    ProgramRun run;
    const std::string base = run.UserBase();
    MakeUserFolder(base);
    for (const char* folder : {"logs", "documents", "cache"})
    {
        mkdir((base + "/" + folder).c_str(), 0755);
    }
    std::map<std::string, std::string> before;
    for (const FileKind& kind : Kinds())
    {
        before[kind.relative] = ReadBytes(base + "/" + kind.relative);
        chmod((base + "/" + kind.relative).c_str(), 0444);
    }
    for (const char* folder : {"", "/profiles", "/logs", "/documents", "/cache"})
    {
        chmod((base + folder).c_str(), 0555);
    }
    Outcome outcome;
    bool ran = programtest::RunInChild<Outcome>(
        [&](Outcome* out)
        {
            PermissionChecks checks;
            if (!checks.Enforce())
            {
                out->skipped = true;
                return;
            }
            SaveThrough(run, "Progress cannot be saved: Permission denied (" + base + ")", [] {}, out);
        },
        &outcome);
    for (const char* folder : {"", "/profiles", "/logs", "/documents", "/cache"})
    {
        chmod((base + folder).c_str(), 0755);
    }
    ASSERT_TRUE(ran);
    if (outcome.skipped)
    {
        GTEST_SKIP() << "running as root, and the capabilities that skip permission checks cannot be dropped here";
    }
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.popups, 1) << outcome.text;
    for (const FileKind& kind : Kinds())
    {
        EXPECT_EQ(ReadBytes(base + "/" + kind.relative), before[kind.relative]) << kind.name;
    }
}
