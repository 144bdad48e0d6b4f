// The platform's extension module: its registration between the built-in modules, the local user's
// achievements file, the cloud file two stores share, and the local notifications' schedule.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "../online/OnlineTestSupport.h"
#include "cv/Core.h"
#include "cv/ExtensionModuleLinux.h"
#include "cv/ProgramConfig.h"
#include "../../common/KillWhileWriting.h"
#include "cv/Threading.h"

using cvtest::Events;
using cvtest::OnlineFixture;

namespace
{
// Checks the Linux extension module through what a game can observe: return values, dispatched
// events, lines in the log history and the files left in the user folder. A test either starts the
// services with a feature string and calls through the extension interface and the api, or builds
// cloud and notification objects directly. Events have to be dispatched before they show up in
// Events(), which tests clear before counting new ones. A restart is a shutdown of the extension
// modules followed by a second StartServices. Timing is controlled by holding the writers' lock or
// replacing the delivery function, so a stall happens on purpose and not by chance.
class LinuxModuleTest : public OnlineFixture
{
  protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        // Installed before the test body runs, so that the StartServices call there finds the
        // maker with whatever feature string the test chooses.
        CVI_PlatformInstallExtensionModule();
    }
    void TearDown() override
    {
        OnlineFixture::TearDown();
        // The maker is not a member of the fixture and would outlive it, so it is reset for the
        // tests that follow in the same process.
        CVI_SetPlatformExtensionModuleMaker(nullptr);
    }

    // Keeps the order of the registered list, because that order is part of what the registration
    // test compares.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (ExtensionModule* module : CVI_GetRegisteredExtensionModules())
        {
            names.push_back(module->GetName());
        }
        return names;
    }

    // Counts lines, not occurrences: a line holding the text twice counts once. Matching is by
    // substring and covers the history so far, so a count adds up over all steps of a test and
    // over all objects that log.
    int Count(const std::string& text) const
    {
        const std::vector<std::string> lines = cvtest::HistoryTexts();
        return (int)std::count_if(lines.begin(), lines.end(),
                                  [&](const std::string& line)
                                  { return line.find(text) != std::string::npos; });
    }
};
} // namespace

TEST_F(LinuxModuleTest, RegisteredBetweenTheFallbacksAndTheSimulationAndResolvedByItsFeatures)
{
    StartServices("GAME_CENTER ACHIEVEMENTS LEADERBOARDS LOCAL_LEADERBOARDS CLOUD LOCAL_NOTIFICATIONS");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Simulation", "Linux", "Local Fallbacks"}));
    // The implementations carry names of their own, different from the module's "Linux".
    // GameCenter answers for leaderboards here although LOCAL_LEADERBOARDS is also on.
    EXPECT_STREQ(CVI_GetAchievementImplementation()->GetName(), "GameCenter");
    EXPECT_STREQ(CVI_GetLeaderboardsImplementation()->GetName(), "GameCenter");
    EXPECT_STREQ(CVI_GetCloudImplementation()->GetName(), "CloudFile");
    EXPECT_STREQ(CVI_GetNotificationImplementation()->GetName(), "DesktopNotifications");
    // Sign-in at start and again on "Authenticate": the login event with the local user.
    EXPECT_STREQ(CV_Core_CallExtension("GameCenter", "Authenticate"), "OK");
    CVI_DispatchInputEvents();
    int signIns = 0;
    // Picked out by type, so other events of the start do not disturb the count: one sign-in from
    // the start and one from "Authenticate" make 2.
    for (const cvtest::ServiceEvent& event : Events())
    {
        if (event.type == CV_EVENT_GAME_CENTER_SIGN_IN)
        {
            ++signIns;
            EXPECT_EQ(event.succeeded, 1);
            EXPECT_EQ(event.message, CVI_GameCenterLocalPlayerId());
        }
    }
    EXPECT_EQ(signIns, 2);
    EXPECT_FALSE(std::string(CVI_GameCenterLocalPlayerId()).empty());
    // The dashboard is asked of the game by a message.
    Events().clear();
    EXPECT_STREQ(CV_Core_CallExtension("GameCenter", "ShowDashboard"), "OK");
    CVI_DispatchInputEvents();
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].message, "ShowAchievements");
}

TEST_F(LinuxModuleTest, WithoutItsFeaturesTheModuleOffersNothing)
{
    // Achievements have no other provider in this setup, so leaving out GAME_CENTER gives null,
    // while leaderboards fall back to the local database.
    StartServices("ACHIEVEMENTS LEADERBOARDS LOCAL_LEADERBOARDS");
    EXPECT_EQ(CVI_GetAchievementImplementation(), nullptr);
    EXPECT_STREQ(CVI_GetLeaderboardsImplementation()->GetName(), "LocalDatabase");
    EXPECT_EQ(CVI_GetCloudImplementation(), nullptr);
    EXPECT_EQ(CVI_GetNotificationImplementation(), nullptr);
    EXPECT_EQ(CV_Core_CallExtension("GameCenter", "ShowDashboard"), nullptr);
}

TEST_F(LinuxModuleTest, AchievementsKeepProgressAndTheFirstUnlockTimeAcrossARestart)
{
    StartServices("GAME_CENTER ACHIEVEMENTS");
    // Progress is set once through the extension call and once through the api, and both reach the
    // same record: 40 followed by 10 stays 40. The answer "40,0" is the progress and then the
    // unlock time, which is 0 while the achievement is not complete.
    EXPECT_STREQ(CV_Core_CallExtension("GameCenter", "SetAchievementProgress,HUNTER,40"), "OK");
    api->achievements->SetAchievementProgress(0, "HUNTER", 10.0f); // never lowered
    api->achievements->UnlockAchievement(0, "HERO");
    // The file holds one record per line with tabs between the fields, so a line break inside an
    // id would tear its record in two. Such an id must leave no trace in the file.
    api->achievements->UnlockAchievement(0, "bad\nid");
    EXPECT_STREQ(CV_Core_CallExtension("GameCenter", "GetAchievement,HUNTER"), "40,0");
    const std::string hero = CV_Core_CallExtension("GameCenter", "GetAchievement,HERO");
    // rfind with position 0 is a "starts with" check. The unlock time after the comma differs from
    // run to run, so only "100," is compared here and the whole answer is kept for the comparison
    // after the restart.
    EXPECT_EQ(hero.rfind("100,", 0), 0u);
    EXPECT_EQ(CV_Core_CallExtension("GameCenter", "GetAchievement,NEVER"), nullptr);
    // Writes run on worker threads; without this wait the file could be read before the last
    // report is in it.
    static_cast<LinuxAchievementsImplementation*>(CVI_GetAchievementImplementation())->WaitForWrites();
    // Without a "game_center_id" parameter the ids are stored under the program's id.
    const std::string stored = cvtest::ReadFileBytes(UserFile("achievements.txt"));
    // An empty id yields the bare prefix, which is then put before HUNTER to build the expected
    // line.
    const std::string prefix = CVI_GameCenterMakeIdentifier("").CStr();
    EXPECT_NE(stored.find(prefix + "HUNTER\t40\t0\n"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("bad"), std::string::npos);

    // A restart reads the file again; a line that is not one of ours is skipped.
    cvtest::WriteFileBytes(UserFile("achievements.txt"), stored + "garbage\n\t\t\n");
    // The writes were waited for above, so no late writer replaces the altered file before the
    // next start reads it. The added lines cover text without tabs and tabs with nothing between
    // them.
    CVI_ShutdownExtensionModules();
    StartServices("GAME_CENTER ACHIEVEMENTS");
    EXPECT_STREQ(CV_Core_CallExtension("GameCenter", "GetAchievement,HUNTER"), "40,0");
    api->achievements->UnlockAchievement(0, "HERO");
    EXPECT_EQ(std::string(CV_Core_CallExtension("GameCenter", "GetAchievement,HERO")), hero)
        << "the first unlock keeps its time";
    api->achievements->SetAchievementProgress(0, "HUNTER", 100.0f);
    // Progress that reaches 100 must answer like an unlocked achievement, after having been
    // restored from the file at 40.
    EXPECT_EQ(std::string(CV_Core_CallExtension("GameCenter", "GetAchievement,HUNTER")).rfind("100,", 0), 0u);
}

TEST_F(LinuxModuleTest, AReportIsWrittenOnAWorkerThreadWhileTheRecordAnswersAtOnce)
{
    StartServices("GAME_CENTER ACHIEVEMENTS");
    auto* achievements = static_cast<LinuxAchievementsImplementation*>(CVI_GetAchievementImplementation());
    ASSERT_NE(achievements, nullptr);
    // The reports' lock held here keeps the writer waiting: the caller is not the one writing.
    cv_mutex_t* lock = CV_Threading_GetMutex("IOS_GameCenter");
    // Has to be taken before the unlock, or the worker could finish its write before the checks
    // below.
    CV_Threading_LockMutex(lock);
    api->achievements->UnlockAchievement(0, "HERO");
    EXPECT_EQ(std::string(CV_Core_CallExtension("GameCenter", "GetAchievement,HERO")).rfind("100,", 0), 0u);
    // Gives a writer that ignores the lock time to reach the file, so that the next check would
    // notice it.
    CV_Threading_SleepMilliseconds(50);
    EXPECT_EQ(cvtest::ReadFileBytes(UserFile("achievements.txt")).find("HERO"), std::string::npos);
    // Shows that the write is waiting and not lost: the counter is already 1 while the lock is
    // held, and must be back to 0 after WaitForWrites.
    EXPECT_EQ(achievements->pendingWrites.load(), 1);
    CV_Threading_UnlockMutex(lock);
    achievements->WaitForWrites();
    EXPECT_EQ(achievements->pendingWrites.load(), 0);
    EXPECT_NE(cvtest::ReadFileBytes(UserFile("achievements.txt")).find("HERO\t100\t"), std::string::npos);
    // Several at once are all written, whichever writer runs last.
    for (const char* id : {"A1", "A2", "A3", "A4"})
    {
        api->achievements->UnlockAchievement(0, id);
    }
    // There is no WaitForWrites before this: the shutdown itself has to let the four writes
    // finish, since the file is read right after it.
    CVI_ShutdownExtensionModules();
    const std::string stored = cvtest::ReadFileBytes(UserFile("achievements.txt"));
    for (const char* id : {"HERO", "A1", "A2", "A3", "A4"})
    {
        EXPECT_NE(stored.find(std::string(id) + "\t100\t"), std::string::npos) << id << "\n" << stored;
    }
}

// The exit does not wait for ever on a write stalled on the disk, and the write still finds its records.
TEST_F(LinuxModuleTest, AWriteStillRunningAtExitEndsWithItsRecordsWhole)
{
    StartServices("GAME_CENTER ACHIEVEMENTS");
    auto* achievements = static_cast<LinuxAchievementsImplementation*>(CVI_GetAchievementImplementation());
    ASSERT_NE(achievements, nullptr);
    // A short limit keeps the test quick; the 2000 ms bound below leaves room for a slow machine.
    achievements->writeWaitMilliseconds = 100;
    cv_mutex_t* lock = CV_Threading_GetMutex("IOS_GameCenter");
    CV_Threading_LockMutex(lock);
    api->achievements->UnlockAchievement(0, "HERO");
    const auto before = std::chrono::steady_clock::now();
    // This thread still holds the lock, so the writer cannot finish and the shutdown can only
    // return by giving up. Afterwards the test looks at the file alone and no longer uses the
    // achievements pointer.
    CVI_ShutdownExtensionModules();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2000));
    EXPECT_EQ(Count("Achievements: a write of 'user://achievements.txt' did not end in time."), 1);
    // The stalled write goes on once the disk answers.
    CV_Threading_UnlockMutex(lock);
    std::string stored;
    // Polls for at most 400 times 5 ms, about two seconds, and stops as soon as the record is
    // there.
    for (int i = 0; i < 400 && stored.find("HERO\t100\t") == std::string::npos; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stored = cvtest::ReadFileBytes(UserFile("achievements.txt"));
    }
    EXPECT_NE(stored.find("HERO\t100\t"), std::string::npos) << stored;
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the writer's thread ends
}

TEST_F(LinuxModuleTest, ThePlatformViewsAreTheGamesScreensAskedByMessage)
{
    InstallCategories();
    StartServices("GAME_CENTER ACHIEVEMENTS LEADERBOARDS LOCAL_LEADERBOARDS LOCAL_IOS_LEADERBOARDS");
    EXPECT_TRUE(api->achievements->IsNativeViewSupported());
    EXPECT_TRUE(api->leaderboards->IsNativeViewSupported());
    // A category with a platform id of its own is translated; one without, or one that is not
    // known at all, comes back unchanged.
    EXPECT_EQ(CVI_GameCenterGetLeaderboardId("SURVIVAL_SCORE"), "survival.best");
    EXPECT_EQ(CVI_GameCenterGetLeaderboardId("FASTEST_CLEAR"), "FASTEST_CLEAR");
    EXPECT_EQ(CVI_GameCenterGetLeaderboardId("unknown"), "unknown");
    CVI_DispatchInputEvents();
    // Drops the events of the start, so the two expected below are the two view requests.
    Events().clear();
    EXPECT_STREQ(CV_Core_CallExtension("GameCenter", "ShowAchievements"), "OK");
    EXPECT_STREQ(CV_Core_CallExtension("GameCenter", "ShowLeaderboards,SURVIVAL_SCORE"), "OK");
    CVI_DispatchInputEvents();
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[0].message, "ShowAchievements");
    EXPECT_EQ(Events()[1].message, "ShowLeaderboards");
    // The event carries the translated id, not the category name that was passed in.
    EXPECT_EQ(Events()[1].category, "survival.best");
}

// Two stores on one file stand for two games on one user folder.
TEST_F(LinuxModuleTest, ACloudWriteOfOneStoreIsSeenByTheOtherAndAnnounced)
{
    LinuxCloudImplementation first;
    LinuxCloudImplementation second;
    ASSERT_TRUE(first.Initialize());
    ASSERT_TRUE(second.Initialize());
    // The test has written nothing yet: the 8-byte "time" value comes from initializing the store.
    // ReadData hands out a buffer that the caller has to free.
    cv_byte_buffer_t* time = second.ReadData("time");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->size, 8);
    CV_Core_FreeByteBuffer(time);

    first.Update(); // the second's "time" came after the first had read the file
    CVI_DispatchInputEvents();
    Events().clear();
    first.WriteData("save/profile", "abc", 3);
    second.WriteData("save/other", "xy", 2); // reads the first's write before writing its own
    // Asking does not consume the change; it stays reported until Update has taken the other
    // store's data in.
    EXPECT_TRUE(first.ChangedOutside());
    first.Update();
    EXPECT_FALSE(first.ChangedOutside());
    CVI_DispatchInputEvents();
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].type, uint32_t(CV_EVENT_CLOUD_CHANGED));
    // The second merged the first's data into its own write: no file change is left to see, but its game
    // is still told that other data came in, once.
    EXPECT_FALSE(second.ChangedOutside());
    second.Update();
    // The second call must stay silent: with the first store's event the total is 2, and a
    // repeated announcement would make it 3.
    second.Update();
    CVI_DispatchInputEvents();
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[1].type, uint32_t(CV_EVENT_CLOUD_CHANGED));
    // Both stores must end up with both keys, whichever of them wrote the value and whichever
    // merged it.
    for (LinuxCloudImplementation* store : {&first, &second})
    {
        cv_byte_buffer_t* a = store->ReadData("save/profile");
        cv_byte_buffer_t* b = store->ReadData("save/other");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(std::string((const char*)a->data, a->size), "abc");
        EXPECT_EQ(std::string((const char*)b->data, b->size), "xy");
        CV_Core_FreeByteBuffer(a);
        CV_Core_FreeByteBuffer(b);
    }
    // An empty value reads as none; a removed key is gone for the other too.
    first.WriteData("empty", nullptr, 0);
    EXPECT_EQ(first.ReadData("empty"), nullptr);
    // The removal goes through the store that did not write the key, so it works on merged data
    // too.
    EXPECT_TRUE(second.RemoveData("save/profile"));
    first.Update();
    EXPECT_EQ(first.ReadData("save/profile"), nullptr);
    // One line for each Update that found foreign data: the first store's after the second's
    // start, after its write and after its removal, and the second store's after its merge. The
    // repeated Update adds none.
    EXPECT_EQ(Count("Cloud data was changed by another process."), 4);
}

// The save thread writes while the main thread reads and checks for changes each frame.
TEST_F(LinuxModuleTest, ACloudStoreWrittenOnOneThreadIsReadSafelyOnAnother)
{
    LinuxCloudImplementation store;
    LinuxCloudImplementation other;
    ASSERT_TRUE(store.Initialize());
    ASSERT_TRUE(other.Initialize());
    std::atomic<bool> writing{true};
    std::thread saver(
        [&]
        {
            char key[32];
            for (int i = 0; i < 300; ++i)
            {
                // The longest key, "profiles/299.xml", has 16 characters and fits the buffer. The
                // key doubles as the value, so the reader knows which bytes to expect.
                snprintf(key, sizeof(key), "profiles/%d.xml", i);
                store.WriteData(key, key, (uint32_t)strlen(key));
                other.WriteData("elsewhere", key, 4); // a change the next write merges, reloading the table
            }
            writing = false;
        });
    int reads = 0;
    // The second condition guarantees one pass even if the saver finishes before this loop starts.
    while (writing.load() || reads == 0)
    {
        store.Update();
        EXPECT_EQ(store.ReadData("missing"), nullptr); // a read that goes through the whole table
        cv_byte_buffer_t* buffer = store.ReadData("profiles/0.xml");
        // Null is allowed as long as the saver has not written the first profile; once there is a
        // buffer, its content must be complete.
        if (buffer != nullptr)
        {
            EXPECT_EQ(std::string((const char*)buffer->data, buffer->size), "profiles/0.xml");
            CV_Core_FreeByteBuffer(buffer);
        }
        ++reads;
    }
    // Joined before the final read, so the 300th write is certainly done, and before the stores
    // that the thread uses by reference go out of scope.
    saver.join();
    cv_byte_buffer_t* last = store.ReadData("profiles/299.xml");
    ASSERT_NE(last, nullptr);
    CV_Core_FreeByteBuffer(last);
}

TEST_F(LinuxModuleTest, ANotificationIdIsScheduledOnceAndRemovingAllResetsTheBadge)
{
    LinuxNotificationImplementation notifications;
    notifications.SetLocalNotification("daily", "Come back!", "Play", 3600);
    // The second call with the same id is dropped whole: neither its text nor its shorter delay
    // replaces the first.
    notifications.SetLocalNotification("daily", "Again", "Play", 10);
    notifications.SetLocalNotification(nullptr, nullptr, nullptr, 3600);
    // Three calls leave two entries: "daily" once, and the one without an id, for which null texts
    // are accepted as well.
    ASSERT_EQ(notifications.scheduled.Count(), 2);
    EXPECT_STREQ(notifications.scheduled[0].message.CStr(), "Come back!");
    EXPECT_EQ(Count("Local notification daily will fire after 3600 seconds"), 1);
    EXPECT_EQ(Count("Local notification daily already exists: Not setting it"), 1);
    notifications.Update(); // nothing is due yet
    EXPECT_EQ(notifications.scheduled.Count(), 2);
    // Set by hand, as nothing has been delivered that could have raised it; otherwise the reset to
    // 0 would prove nothing.
    notifications.badge = 3;
    notifications.RemoveAllLocalNotifications();
    EXPECT_EQ(notifications.badge, 0);
    EXPECT_EQ(notifications.scheduled.Count(), 0);
    notifications.SetLocalNotification("daily", "Come back!", "Play", 5);
    EXPECT_EQ(notifications.scheduled.Count(), 1) << "a removed id may be scheduled again";
}

namespace
{
// Shared by the test and the delivery thread, hence atomic. They are at file scope because a plain
// function pointer cannot carry captured variables.
std::atomic<bool> s_releaseStalled{false};
std::atomic<int> s_stalledDone{0};
// Takes the place of the real delivery: it blocks until the test releases it, then counts itself
// as done.
void StalledDelivery(const String&, const String&, const String&)
{
    while (!s_releaseStalled.load())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    s_stalledDone.fetch_add(1);
}
} // namespace

// A notification service that never answers does not hold the program's exit.
TEST_F(LinuxModuleTest, ShutdownWaitsForAStalledNotificationOnlyForAWhile)
{
    // The function pointer is static and so shared by all notification objects; it is kept here
    // and put back at the end for later tests.
    auto* standard = LinuxNotificationImplementation::deliver;
    LinuxNotificationImplementation::deliver = &StalledDelivery;
    s_releaseStalled = false;
    s_stalledDone = 0;
    LinuxNotificationImplementation notifications;
    notifications.shutdownWaitMilliseconds = 200;
    notifications.SetLocalNotification("now", "Due", "", 0);
    // A delay of 0 makes the notification due at once. Update has to return although the delivery
    // blocks, because the release comes only after Shutdown.
    notifications.Update();
    const auto before = std::chrono::steady_clock::now();
    notifications.Shutdown();
    const auto waited = std::chrono::steady_clock::now() - before;
    // The lower bound shows that Shutdown really waited; 190 instead of 200 leaves some room for
    // timer rounding.
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
    // Still 0, so Shutdown came back while the delivery was hanging and not because it had ended.
    EXPECT_EQ(s_stalledDone.load(), 0);
    EXPECT_EQ(Count("1 local notification(s) still on their way after 200 ms: not waiting longer."), 1);
    s_releaseStalled = true;
    for (int i = 0; i < 400 && s_stalledDone.load() == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(s_stalledDone.load(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the delivery thread ends
    LinuxNotificationImplementation::deliver = standard;
}

TEST_F(LinuxModuleTest, LeaderboardsAnswerFromTheLocalCopyOnlyWithItsFeature)
{
    InstallCategories();
    StartServices("GAME_CENTER LEADERBOARDS");
    EXPECT_STREQ(CVI_GetLeaderboardsImplementation()->GetName(), "GameCenter");
    EXPECT_FALSE(api->leaderboards->RequestScores(1, 10, 0, "SURVIVAL_SCORE")) << "no local copy: no answer";
    // Being signed in does not depend on the local copy: the state is reported although no scores
    // can be requested.
    EXPECT_EQ(api->leaderboards->GetLoginState(0), 2);
    CVI_ShutdownExtensionModules();

    StartServices("GAME_CENTER LEADERBOARDS LOCAL_IOS_LEADERBOARDS");
    cv_leaderboard_score_t score = {};
    score.points = 1234;
    api->leaderboards->SubmitScore(0, &score, "SURVIVAL_SCORE");
    CVI_DispatchInputEvents(); // the sign-in
    Events().clear();
    // True means only that the request was accepted; the scores arrive later as an event, which
    // the next line waits for. The ASSERT checks guard the indexing of the event and its score
    // list.
    ASSERT_TRUE(api->leaderboards->RequestScores(1, 10, 0, "SURVIVAL_SCORE"));
    ASSERT_TRUE(WaitForEvents(1));
    ASSERT_EQ(Events()[0].type, uint32_t(CV_EVENT_LEADERBOARD_SCORES));
    ASSERT_EQ(Events()[0].count, 1);
    EXPECT_EQ(Events()[0].scores[0].points, 1234);
}

// Games killed while they write the achievements file or the cloud file: the next start reads the previous
// or the new complete file, never sets one aside, and loses nothing already written.
TEST_F(LinuxModuleTest, AKillDuringAWriteOfAchievementsOrCloudDataLeavesAWholeFile)
{
    StartServices("GAME_CENTER ACHIEVEMENTS");
    // Enough achievements that a kill often lands inside a write.
    for (int i = 0; i < 300; ++i)
    {
        api->achievements->UnlockAchievement(0, String::Format("BASE_%d", i).CStr());
    }
    unsigned seed = 1228;
    int last = 0;
    for (int round = 0; round < 25; ++round)
    {
        // Each round goes on with the number after the last one found, so the ids stay without
        // gaps and can be counted.
        ASSERT_TRUE(cvtest::KillWhileWriting(
            last + 1, &seed,
            [this](int value) { api->achievements->UnlockAchievement(0, String::Format("KILL_%d", value).CStr()); }));
        // The restart makes the module load the file just as the kill left it, instead of
        // answering from the records it holds in memory.
        CVI_ShutdownExtensionModules();
        StartServices("GAME_CENTER ACHIEVEMENTS");
        EXPECT_NE(CV_Core_CallExtension("GameCenter", "GetAchievement,BASE_299"), nullptr) << "round " << round;
        int top = last;
        // Walks up to the first missing id. With last at 7, and KILL_8 and KILL_9 stored, top ends
        // at 9 and the next round begins with 10.
        while (CV_Core_CallExtension("GameCenter", String::Format("GetAchievement,KILL_%d", top + 1).CStr()) !=
               nullptr)
        {
            ++top;
        }
        EXPECT_GE(top, last) << "round " << round;
        last = top;
    }
    // More than 25 ids after 25 rounds means more than one stored unlock per round on average, so
    // the kills did not all come before any writing.
    EXPECT_GT(last, 25);
    EXPECT_EQ(Count("Achievements file 'user://achievements.txt'"), 0);

    LinuxCloudImplementation store;
    ASSERT_TRUE(store.Initialize());
    // Serves twice: the large value makes a write of the cloud file longer and a kill inside it
    // likelier, and its size shows whether older data survived.
    std::string big(20000, 'x');
    store.WriteData("big", big.data(), (uint32_t)big.size());
    int value = 0;
    for (int round = 0; round < 25; ++round)
    {
        ASSERT_TRUE(cvtest::KillWhileWriting(value + 1, &seed,
                                             [&store](int v)
                                             {
                                                 std::string text = std::to_string(v);
                                                 // The same key is overwritten each time, so the
                                                 // number read back tells which write was the last to
                                                 // be completed.
                                                 store.WriteData("counter", text.data(), (uint32_t)text.size());
                                             }));
        // A fresh store reads the file as a newly started game would, independent of what the
        // writing store has in memory.
        LinuxCloudImplementation next;
        ASSERT_TRUE(next.Initialize());
        cv_byte_buffer_t* kept = next.ReadData("big");
        ASSERT_NE(kept, nullptr) << "round " << round;
        EXPECT_EQ(kept->size, (int)big.size());
        CV_Core_FreeByteBuffer(kept);
        cv_byte_buffer_t* counter = next.ReadData("counter");
        // A missing counter counts as 0, which is right if the kill came before the first write.
        // The bytes are copied by their size into a string, because atoi needs a terminated text.
        int now = counter != nullptr ? atoi(std::string((const char*)counter->data, counter->size).c_str()) : 0;
        if (counter != nullptr)
        {
            CV_Core_FreeByteBuffer(counter);
        }
        // A stored number must not go back: after 12 was read, the next round writes from 13 on,
        // and the file has to hold 12 or more whenever the kill comes.
        EXPECT_GE(now, value) << "round " << round;
        value = now;
    }
    EXPECT_GT(value, 25);
    EXPECT_EQ(Count("Cloud data file 'user://cloud.data'"), 0);
}
