// Saving profiles: snapshots handed to "ProfileSave" job threads, the 400 ms coalescing, the index change
// test, the two storage forms, writes at once without threads, and failed writes that keep the old file.
#include "../RulesTestSupport.h"
#include "../../../common/KillWhileWriting.h"

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <thread>

#include "cv/ScrambledContainer.h"
#include "cv/UserFiles.h"

using namespace rulestest;

namespace
{
class ProfileSaveTest : public ProfileFixture
{
  protected:
    void Load(bool threaded)
    {
        SetThreaded(threaded);
        Manager().LoadAllProfiles();
        Manager().SaveAllProfiles();
        Manager().WaitForSaving();
        profile = Manager().GetActiveProfile();
        ASSERT_NE(profile, nullptr);
    }

    int ThreadWrites(const std::string& path) const
    {
        return CountLines("DB " + path + " saving thread completed");
    }

    static void Sleep(int milliseconds)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    Profile* profile = nullptr;
};

TEST_F(ProfileSaveTest, SavesOfOneFileWithinTheDelayCollapseToTheNewestSnapshot)
{
    Load(true);
    int before = ThreadWrites(SlotPath(0));
    profile->SetValue("INFO", "marker", "value", "first");
    Manager().SaveAllProfiles();
    Sleep(100);
    profile->SetValue("INFO", "marker", "value", "second");
    Manager().SaveAllProfiles();
    EXPECT_EQ(Manager().GetRunningSaveJobs(), 2);
    Manager().WaitForSaving();
    EXPECT_EQ(Manager().GetRunningSaveJobs(), 0);
    EXPECT_EQ(ThreadWrites(SlotPath(0)), before + 1);
    EXPECT_NE(ReadUserFile(SlotPath(0)).find("second"), std::string::npos);
    // A write that reached its file is not reported as failed.
    EXPECT_EQ(CountLines("the previous file is kept"), 0);
}

TEST_F(ProfileSaveTest, SavesOfTwoProfilesWithinTheDelayAreBothWritten)
{
    Load(true);
    Manager().CreateProfile(1)->SetValue("INFO", "marker", "value", "one");
    Manager().SaveAllProfiles();
    Manager().CreateProfile(2)->SetValue("INFO", "marker", "value", "two");
    Manager().SaveAllProfiles();
    Manager().WaitForSaving();
    EXPECT_NE(ReadUserFile(SlotPath(1)).find("one"), std::string::npos);
    EXPECT_NE(ReadUserFile(SlotPath(2)).find("two"), std::string::npos);
    EXPECT_NE(ReadUserFile("user://profiles/index.xml").find("index=\"2\""), std::string::npos);
}

TEST_F(ProfileSaveTest, AJobWritesTheSnapshotTakenWhenTheSaveWasAsked)
{
    Load(true);
    profile->SetValue("INFO", "marker", "value", "before");
    Manager().SaveAllProfiles();
    EXPECT_FALSE(profile->IsDirty());
    // The main thread goes on changing the profile while the job sleeps.
    for (int i = 0; i < 50; ++i)
    {
        profile->SetValueFormat("KILLCOUNT", "zombie", "kills", "%d", i);
    }
    profile->SetValue("INFO", "marker", "value", "after");
    Manager().WaitForSaving();
    std::string written = ReadUserFile(SlotPath(0));
    EXPECT_NE(written.find("before"), std::string::npos);
    EXPECT_EQ(written.find("zombie"), std::string::npos);
    EXPECT_TRUE(profile->IsDirty());
    Manager().SaveAllProfiles();
    Manager().WaitForSaving();
    written = ReadUserFile(SlotPath(0));
    EXPECT_NE(written.find("after"), std::string::npos);
    EXPECT_NE(written.find("kills=\"49\""), std::string::npos);
}

TEST_F(ProfileSaveTest, NothingChangedWritesNothing)
{
    Load(true);
    int profileWrites = CountLines("Saving profile #");
    int indexWrites = ThreadWrites("user://profiles/index.xml");
    EXPECT_FALSE(Manager().IsIndexChanged());
    Manager().SaveAllProfiles();
    Manager().WaitForSaving();
    EXPECT_EQ(CountLines("Saving profile #"), profileWrites);
    EXPECT_EQ(ThreadWrites("user://profiles/index.xml"), indexWrites);
    EXPECT_EQ(CountLines("Saving Profiles completed in"), 2);
}

TEST_F(ProfileSaveTest, TheIndexChangeTest)
{
    struct Case
    {
        const char* stored;
        float current;
        bool changed;
    };
    const Case cases[] = {
        {"0.00", 0.02f, true}, {"0.30", 0.33f, false}, {"0.30", 0.36f, true},
        {nullptr, 0.0f, true}, {"0.50", 0.0f, true},   {"0.75", 0.75f, false},
    };
    Load(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "absent");
        DMDatabase* index = Manager().GetIndex();
        AudioManager::Get()->effectVolume = c.current;
        index->RemoveArray("!SETTINGS");
        index->SetValue("!SETTINGS", "MUSIC_VOLUME", "value", "0.75");
        index->SetValue("!SETTINGS", "WINDOWED", "value", "1");
        if (c.stored != nullptr)
        {
            index->SetValue("!SETTINGS", "SOUND_VOLUME", "value", c.stored);
        }
        EXPECT_EQ(Manager().IsIndexChanged(), c.changed);
    }
    AudioManager::Get()->effectVolume = 0.75f;
    EXPECT_FALSE(Manager().IsIndexChanged());
    program->parameters.windowed = 0;
    EXPECT_TRUE(Manager().IsIndexChanged());
    program->parameters.windowed = 1;
    Manager().SetActiveProfile(Manager().CreateProfile(3)->GetSlot());
    EXPECT_TRUE(Manager().IsIndexChanged());
}

TEST_F(ProfileSaveTest, ScrambledFilesBeginWithTheContainerAndReadBack)
{
    for (bool threaded : {false, true})
    {
        for (bool scramble : {false, true})
        {
            SCOPED_TRACE(std::string(threaded ? "threaded" : "at once") +
                         (scramble ? " scrambled" : " plain"));
            Manager().Shutdown();
            DataManager::GetFrameworkInstance()->ReleaseAll();
            ASSERT_EQ(system(("rm -rf '" + Native("user://profiles") + "'").c_str()), 0);
            ProfileSwitches switches;
            switches.threadedWrites = threaded;
            switches.scramble = scramble;
            Manager().SetSwitches(switches);
            Manager().LoadAllProfiles();
            Manager().GetActiveProfile()->SetValue("INFO", "marker", "value", "kept");
            Manager().SaveAllProfiles();
            Manager().WaitForSaving();
            std::string bytes = ReadUserFile(SlotPath(0));
            std::string index = ReadUserFile("user://profiles/index.xml");
            ASSERT_GT(bytes.size(), (size_t)kScrambleHeaderSize);
            EXPECT_EQ(bytes.compare(0, 13, CV_SCRAMBLE_SIGNATURE) == 0, scramble);
            EXPECT_EQ(index.compare(0, 13, CV_SCRAMBLE_SIGNATURE) == 0, scramble);
            EXPECT_EQ(bytes.find("kept") != std::string::npos, !scramble);
            Manager().LoadAllProfiles();
            EXPECT_STREQ(Manager().GetActiveProfile()->GetValue("INFO", "marker", "value"), "kept");
        }
    }
}

TEST_F(ProfileSaveTest, WithoutThreadsWritesHappenAtOnceAndDeletesStillWait)
{
    Load(false);
    Manager().CreateProfile(1)->SetValue("INFO", "marker", "value", "now");
    Manager().SaveAllProfiles();
    EXPECT_NE(ReadUserFile(SlotPath(1)).find("now"), std::string::npos);
    EXPECT_EQ(CountLines("Profile DB user://profiles/1.xml saving took"), 1);
    EXPECT_EQ(ThreadWrites(SlotPath(1)), 0);

    EXPECT_TRUE(Manager().DeleteProfile(Manager().GetProfile(1)));
    EXPECT_TRUE(UserFileExists(SlotPath(1)));
    EXPECT_GT(Manager().GetRunningSaveJobs(), 0);
    Manager().WaitForSaving();
    EXPECT_FALSE(UserFileExists(SlotPath(1)));
}

TEST_F(ProfileSaveTest, WaitingForSavingWaitsForASleepingJob)
{
    Load(true);
    profile->SetValue("INFO", "marker", "value", "late");
    auto start = std::chrono::steady_clock::now();
    Manager().SaveAllProfiles();
    EXPECT_FALSE(ReadUserFile(SlotPath(0)).find("late") != std::string::npos);
    Manager().WaitForSaving();
    auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(waited.count(), 390);
    EXPECT_EQ(Manager().GetRunningSaveJobs(), 0);
    EXPECT_NE(ReadUserFile(SlotPath(0)).find("late"), std::string::npos);
}

// A flush (the loading screen's, before profiles are read again) writes without the coalescing delay, and
// the newest snapshot of a file is the one written.
TEST_F(ProfileSaveTest, AFlushWritesAtOnce)
{
    Load(true);
    int before = ThreadWrites(SlotPath(0));
    profile->SetValue("INFO", "marker", "value", "queued");
    Manager().SaveAllProfiles();
    profile->SetValue("INFO", "marker", "value", "flushed");
    auto start = std::chrono::steady_clock::now();
    Manager().FlushSaves();
    auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(waited.count(), 390);
    EXPECT_EQ(Manager().GetRunningSaveJobs(), 0);
    EXPECT_NE(ReadUserFile(SlotPath(0)).find("flushed"), std::string::npos);
    EXPECT_EQ(ThreadWrites(SlotPath(0)), before + 1);
}

// Saves asked for faster than the coalescing delay still reach the file: the first unsaved change waits at
// most the longest wait, however often newer saves supersede it.
TEST_F(ProfileSaveTest, SavesAskedForWithoutPauseAreWrittenWithinTheLongestWait)
{
    Load(true);
    int before = ThreadWrites(SlotPath(0));
    auto start = std::chrono::steady_clock::now();
    int written = 0;
    for (int i = 0; i < 30; ++i)
    {
        profile->SetValueFormat("INFO", "marker", "value", "save %d", i);
        Manager().SaveAllProfiles();
        Sleep(100);
        auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // The file, not the log, is watched: the log is written by the saving thread meanwhile.
        if (written == 0 && ReadUserFile(SlotPath(0)).find("save ") != std::string::npos)
        {
            written = (int)elapsed.count();
        }
    }
    EXPECT_GT(written, 0) << "no save was written while they kept coming";
    EXPECT_LE(written, 2600);
    const int asking =
        (int)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    Manager().WaitForSaving();
    EXPECT_NE(ReadUserFile(SlotPath(0)).find("save 29"), std::string::npos);
    // Still collapsed: far fewer writes than saves asked for, one per longest wait (2 s) while they came (3 s
    // on an idle machine, longer on a loaded one), the first one's and the last.
    EXPECT_LE(ThreadWrites(SlotPath(0)) - before, asking / 2000 + 3) << "over " << asking << " ms";
}

// A file-size limit makes the write of the grown profile fail part-way, as a full disk would.
TEST_F(ProfileSaveTest, AFailedWriteKeepsThePreviousFile)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "at once");
        Manager().Shutdown();
        Load(threaded);
        profile->SetValue("INFO", "marker", "value", "small");
        Manager().SaveAllProfiles();
        Manager().WaitForSaving();
        std::string previous = ReadUserFile(SlotPath(0));
        ASSERT_NE(previous.find("small"), std::string::npos);

        for (int i = 0; i < 300; ++i)
        {
            profile->SetValueFormat("KILLCOUNT", ("monster_" + std::to_string(i)).c_str(), "kills", "%0100d",
                                    i);
        }
        struct rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit limited = saved;
        limited.rlim_cur = previous.size() + 4096;
        void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        Manager().SaveAllProfiles();
        Manager().WaitForSaving();
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(ReadUserFile(SlotPath(0)), previous);
        EXPECT_GE(CountLines("the previous file is kept") + CountLines("its previous contents are kept"), 1);
        std::string folder = Native("user://profiles");
        DIR* dir = opendir(folder.c_str());
        ASSERT_NE(dir, nullptr);
        while (struct dirent* item = readdir(dir))
        {
            EXPECT_EQ(std::string(item->d_name).find(".tmp"), std::string::npos) << item->d_name;
        }
        closedir(dir);
        // The next save after the space is back writes everything.
        profile->SetValue("INFO", "marker", "value", "big");
        Manager().SaveAllProfiles();
        Manager().WaitForSaving();
        EXPECT_NE(ReadUserFile(SlotPath(0)).find("monster_299"), std::string::npos);
    }
}

// The jobs' note that the profiles folder was made goes with the manager: started again on a user folder
// without one (another user base, the next test), the first threaded write makes it before it writes, so
// no write on the way fails.
TEST_F(ProfileSaveTest, AfterAShutdownTheFirstThreadedWriteMakesTheFolderFirst)
{
    Load(true);
    ASSERT_TRUE(UserFileExists("user://profiles/index.xml"));
    Manager().Shutdown();
    std::string command = "rm -rf '" + Native("user://profiles") + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    const int failedBefore = CountLines("cannot write");
    Manager().SaveAllProfiles();
    Manager().WaitForSaving();
    EXPECT_TRUE(UserFileExists("user://profiles/index.xml"));
    EXPECT_EQ(CountLines("cannot write"), failedBefore);
}
} // namespace

// A game killed while it writes its profile leaves the previous or the new complete file, and the next start
// loads it: many kills at random moments, each of a child process saving as fast as it can.
TEST_F(ProfileSaveTest, AKillDuringSavingLeavesTheOldOrTheNewProfile)
{
    Load(false);
    // A profile of some size, so that a kill often lands inside a write.
    for (int i = 0; i < 400; ++i)
    {
        profile->SetValueFormat("KILLCOUNT", String::Format("monster-%d", i).CStr(), "kills", "%d", i);
    }
    Manager().SaveAllProfiles();
    unsigned seed = 20261219;
    int last = 0;
    int rounds = 0;
    for (; rounds < 40; ++rounds)
    {
        ASSERT_TRUE(cvtest::KillWhileWriting(last + 1, &seed,
                                             [this](int value)
                                             {
                                                 profile->SetValueFormat("INFO", "marker", "value", "%d",
                                                                         value);
                                                 Manager().SaveAllProfiles();
                                             }));

        // What a new start finds.
        int errorsBefore = CVI_GetConsole()->level_counts[2];
        Manager().Shutdown();
        DataManager::GetFrameworkInstance()->ReleaseAll();
        ASSERT_TRUE(Manager().LoadAllProfiles());
        profile = Manager().GetActiveProfile();
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(CVI_GetConsole()->level_counts[2], errorsBefore) << "round " << rounds;
        const char* kills = profile->GetValue("KILLCOUNT", "monster-399", "kills");
        ASSERT_NE(kills, nullptr) << "round " << rounds;
        EXPECT_STREQ(kills, "399");
        const char* marker = profile->GetValue("INFO", "marker", "value");
        int value = marker != nullptr ? atoi(marker) : 0;
        EXPECT_GE(value, last) << "round " << rounds;
        last = value;
    }
    // The children did get their saves through, and kills did land inside writes (their unfinished
    // replacements are left beside the profile).
    EXPECT_GT(last, rounds);
    int unfinished = 0;
    if (DIR* dir = opendir((directory + "/user/profiles").c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            unfinished += strstr(entry->d_name, ".tmp~") != nullptr ? 1 : 0;
        }
        closedir(dir);
    }
    EXPECT_GT(unfinished, 0);
}

// The index killed while it is written: the next start reads whole settings every time, never sets the index
// aside, and the next start removes the unfinished replacements the kills left.
TEST_F(ProfileSaveTest, AKillDuringAnIndexSaveLeavesAWholeIndexAndTheNextStartClearsTheLeftovers)
{
    Load(false);
    unsigned seed = 20261228;
    for (int round = 0; round < 30; ++round)
    {
        ASSERT_TRUE(cvtest::KillWhileWriting(1, &seed,
                                             [](int value)
                                             {
                                                 AudioManager::Get()->effectVolume = (float)(value % 97) / 100.0f;
                                                 Manager().SaveAllProfiles();
                                             }));
        int errorsBefore = CVI_GetConsole()->level_counts[2];
        Manager().Shutdown();
        DataManager::GetFrameworkInstance()->ReleaseAll();
        ASSERT_TRUE(Manager().LoadAllProfiles());
        EXPECT_EQ(CVI_GetConsole()->level_counts[2], errorsBefore) << "round " << round;
        const char* volume = Manager().GetIndex() != nullptr
                                 ? Manager().GetIndex()->GetValue("!SETTINGS", "SOUND_VOLUME", "value")
                                 : nullptr;
        EXPECT_NE(volume, nullptr) << "round " << round;
    }
    EXPECT_EQ(CountLines("Profiles database index 'user://profiles/index.xml' holds nothing"), 0);
    EXPECT_EQ(CountLines(".damaged-"), 0);

    auto leftovers = [this]()
    {
        int count = 0;
        if (DIR* dir = opendir((directory + "/user/profiles").c_str()))
        {
            while (dirent* entry = readdir(dir))
            {
                count += strstr(entry->d_name, ".tmp~") != nullptr ? 1 : 0;
            }
            closedir(dir);
        }
        return count;
    };
    int left = leftovers();
    if (left == 0)
    {
        GTEST_SKIP() << "no kill landed inside a write this time";
    }
    CVI_RemoveStaleTemporaryFiles();
    EXPECT_EQ(leftovers(), 0);
    EXPECT_EQ(CountLines("an unfinished save of an earlier run."), left);
}
