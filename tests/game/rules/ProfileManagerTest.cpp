// Profile slots and the index: loading what is on the disk, creating, activating and deleting slots, the
// listener, play time and the social user data.
#include "RulesTestSupport.h"

#include "cv/Input.h"
#include "cv/Manager.h"
#include "cv/ScrambledContainer.h"
#include "framework/screens/ScreenManager.h"
#include "options/GameOptions.h"
#include "rules/progress/ProgressHooks.h"

using namespace rulestest;

namespace
{
class ProfileManagerTest : public ProfileFixture
{
};

TEST_F(ProfileManagerTest, WithoutFilesTheIndexIsNewAndSlotZeroIsCreatedActive)
{
    // Set to something other than 0.75, so the check after loading proves that a new index sets
    // the volume and does not merely find it there.
    AudioManager::Get()->effectVolume = 0.2f;
    // The clock is read before and after the slot is made; the creation time must lie between the
    // two, and may equal either since all of it can fall within one second.
    int64_t before = api.GetTimeSecondsElapsedSinceEpoch();
    EXPECT_TRUE(Manager().LoadAllProfiles());
    EXPECT_EQ(CountLines("Profiles database index doesn't exists. Creating new."), 1);
    EXPECT_FLOAT_EQ(AudioManager::Get()->effectVolume, 0.75f);
    Profile* active = Manager().GetActiveProfile();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active, Manager().GetProfile(0));
    EXPECT_EQ(Manager().GetProfile(1), nullptr);
    const char* created = active->GetValue("!INFO", "time_created", "value");
    ASSERT_NE(created, nullptr);
    EXPECT_GE(atoll(created), before);
    EXPECT_LE(atoll(created), api.GetTimeSecondsElapsedSinceEpoch());

    Manager().SaveAllProfiles();
    EXPECT_NE(ReadUserFile("user://profiles/index.xml").find("ACTIVE_PROFILE"), std::string::npos);
    EXPECT_NE(ReadUserFile(SlotPath(0)).find("time_created"), std::string::npos);
}

// One row: the slot number written into the index, the slot that must end up active, and whether
// the null profile report is expected on the way.
struct ActiveCase
{
    const char* index;
    int active;
    bool reported;
};

TEST_F(ProfileManagerTest, TheIndexNamesTheActiveSlot)
{
    // Only slots 1 and 3 get files. "3" is taken as it stands. "0" is a valid slot without a
    // profile, so it is reported and the first loaded slot, 1, takes over. "-1" and "4" lie
    // outside 0 to 3 and lead to slot 1 without a report.
    const ActiveCase cases[] = {
        {"3", 3, false}, {"0", 1, true}, {"-1", 1, false}, {"4", 1, false}, {"1", 1, false},
    };
    for (const ActiveCase& c : cases)
    {
        SCOPED_TRACE(c.index);
        Manager().Shutdown();
        // The report of the "0" case stays in the log for the later cases, so only growth of the
        // count says something about the current one.
        int reportsBefore = CountLines("ProfileManager::SetActiveProfile Trying to set null profile!");
        WriteUserFile(SlotPath(1), ProfileXml("one"));
        WriteUserFile(SlotPath(3), ProfileXml("three"));
        WriteUserFile("user://profiles/index.xml", IndexXml(c.index));
        Manager().LoadAllProfiles();
        ASSERT_NE(Manager().GetActiveProfile(), nullptr);
        EXPECT_EQ(Manager().GetActiveProfile()->GetSlot(), c.active);
        EXPECT_EQ(CountLines("ProfileManager::SetActiveProfile Trying to set null profile!") > reportsBefore,
                  c.reported);
        EXPECT_EQ(Manager().GetProfile(0), nullptr);
        EXPECT_EQ(Manager().GetProfile(2), nullptr);
        EXPECT_STREQ(Manager().GetProfile(3)->GetValue("INFO", "marker", "value"), "three");
        // No Update runs in this test, so the 5 is what loading left in the profile.
        EXPECT_EQ(Manager().GetProfile(3)->timeActive, 5);
        // The next case writes the same paths again, so the framework's data manager is emptied
        // between cases.
        DataManager::GetFrameworkInstance()->ReleaseAll();
    }
}

TEST_F(ProfileManagerTest, UnreadableProfileFilesLeaveTheirSlotsEmptyAndTheOthersWhole)
{
    // Each bad slot fails differently: slot 0 is cut off inside a tag, slot 2 is well-formed but
    // has an empty root, and slot 3 is a damaged container. Only slot 1 is whole.
    WriteUserFile(SlotPath(0), "<root><array id=\"INFO\"><node id=");
    WriteUserFile(SlotPath(1), ProfileXml("one"));
    WriteUserFile(SlotPath(2), "<?xml version=\"1.0\"?>\n<root>\n</root>\n");
    // A container whose payload no longer matches its checksum.
    std::string xml = ProfileXml("three");
    // The payload is as long as the text, so the container measures the text size plus the header.
    // The string copies the bytes, which is why the buffer can be freed at once.
    uint8_t* container = ScrambleContainer(xml.data(), (uint32_t)xml.size());
    std::string damaged(reinterpret_cast<char*>(container), xml.size() + kScrambleHeaderSize);
    free(container);
    // Flips a single bit in the sixth payload byte. Header and length stay as they were, so only
    // the checksum can give the damage away.
    damaged[kScrambleHeaderSize + 5] ^= 0x20;
    WriteUserFile(SlotPath(3), damaged);
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end: 2 bytes and the 7 letters of "garbage" make 9.
    WriteUserFile("user://profiles/index.xml", std::string("\x00\x01garbage", 9));
    // A fixed clock makes the names of the kept files predictable: 1800000000 seconds after the
    // epoch is 20270115-080000 in UTC, the suffix checked below.
    api.GetTimeSecondsElapsedSinceEpoch = [] { return (int64_t)1800000000; };
    Manager().LoadAllProfiles();
    EXPECT_EQ(Manager().GetProfile(0), nullptr);
    EXPECT_EQ(Manager().GetProfile(2), nullptr);
    EXPECT_EQ(Manager().GetProfile(3), nullptr);
    ASSERT_NE(Manager().GetProfile(1), nullptr);
    // The index could not be read and names no slot, so the first one that loaded becomes active.
    EXPECT_EQ(Manager().GetActiveProfile(), Manager().GetProfile(1));
    EXPECT_STREQ(Manager().GetProfile(1)->GetValue("INFO", "marker", "value"), "one");
    // Slots 0, 2 and 3. The index is not counted here, as its own report says "holds nothing"
    // instead of "is damaged".
    EXPECT_EQ(CountLines("is damaged; it is kept as 'user://profiles/"), 3);

    EXPECT_EQ(CountLines("Profiles database index 'user://profiles/index.xml' holds nothing; it is kept as "
                         "'user://profiles/index.xml.damaged-20270115-080000' and it is written anew."),
              1);
    EXPECT_EQ(ReadUserFile("user://profiles/index.xml.damaged-20270115-080000"), std::string("\x00\x01garbage", 9));

    // Saving writes the loaded profile and a whole index; the unreadable files were set aside whole.
    Manager().SaveAllProfiles();
    EXPECT_NE(ReadUserFile("user://profiles/index.xml").find("index=\"1\""), std::string::npos);
    EXPECT_EQ(ReadUserFile(SlotPath(3) + ".damaged-20270115-080000"), damaged);
    EXPECT_EQ(ReadUserFile(SlotPath(2) + ".damaged-20270115-080000"),
              "<?xml version=\"1.0\"?>\n<root>\n</root>\n");
    // Setting a file aside moves it away from the slot's path, and saving writes nothing for a
    // slot without a profile.
    EXPECT_FALSE(UserFileExists(SlotPath(3)));
    EXPECT_NE(ReadUserFile(SlotPath(1)).find("\"one\""), std::string::npos);
}

// The player's only profile is unreadable: a copy is kept before the fresh profile of slot 0 is made and
// saved, and the reports call the file damaged, not missing.
TEST_F(ProfileManagerTest, AnUnreadableProfileIsKeptAsideBeforeAFreshOneIsMade)
{
    // The first text holds a zero byte, so its length is spelled out: 2 + 7 + 2 + 5 = 16. A file
    // of no bytes counts as damaged too, not as missing.
    const std::pair<const char*, std::string> cases[] = {
        {"garbage", std::string("\x00\x01garbage\xff\xfe junk", 16)},
        {"cut short", "<?xml version=\"1.0\"?>\n<root>\n\t<array id=\"!INFO\">\n\t\t<node id="},
        {"empty", ""},
    };
    api.GetTimeSecondsElapsedSinceEpoch = [] { return (int64_t)1800000000; };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        Manager().Shutdown();
        DataManager::GetFrameworkInstance()->ReleaseAll();
        std::string aside = SlotPath(0) + ".damaged-20270115-080000";
        // With the clock fixed every case gets the same name for its copy, so the one from the
        // previous case is removed and the check below can only read the new one.
        if (UserFileExists(aside))
        {
            ASSERT_EQ(unlink(Native(aside).c_str()), 0);
        }
        int damagedBefore = CountLines("is damaged");
        int notFoundBefore = CountLines("not found");
        const char* kKept = "Profile file 'user://profiles/0.xml' is damaged; it is kept as "
                            "'user://profiles/0.xml.damaged-20270115-080000' and slot 0 is left empty.";
        int keptBefore = CountLines(kKept);
        WriteUserFile(SlotPath(0), c.second);
        ASSERT_TRUE(Manager().LoadAllProfiles());
        EXPECT_EQ(ReadUserFile(aside), c.second);
        EXPECT_EQ(CountLines(kKept), keptBefore + 1);
        // More than one line may mention the damage, so this only asks for growth, while the full
        // sentence above must appear exactly once more.
        EXPECT_GT(CountLines("is damaged"), damagedBefore);
        EXPECT_EQ(CountLines("not found"), notFoundBefore);
        // The fresh profile is made and saved in the slot; the copy stays as it was.
        ASSERT_NE(Manager().GetActiveProfile(), nullptr);
        EXPECT_EQ(Manager().GetActiveProfile()->GetSlot(), 0);
        Manager().SaveAllProfiles();
        EXPECT_NE(ReadUserFile(SlotPath(0)).find("time_created"), std::string::npos);
        EXPECT_EQ(ReadUserFile(aside), c.second);
    }
}

TEST_F(ProfileManagerTest, CreateActivateAndDeleteSlots)
{
    RecordingListener listener;
    Manager().SetListener(&listener);
    Manager().LoadAllProfiles();
    // Until this call the listener is not told of a changed profile, and the "changed" expected
    // below would not come.
    Manager().SetReadyToLogInProfiles();
    // Assigning a new recorder clears what loading and logging in recorded; the manager keeps
    // pointing at the same object.
    listener = RecordingListener();

    // Slots run from 0 to 3, so 4 and -1 are the nearest numbers on either side that must be
    // refused.
    EXPECT_EQ(Manager().CreateProfile(4), nullptr);
    EXPECT_EQ(Manager().CreateProfile(-1), nullptr);
    Profile* two = Manager().CreateProfile(2);
    ASSERT_NE(two, nullptr);
    // Creating a slot also activates it, with "changed" told before "created", and writes its file
    // without a call to save.
    EXPECT_EQ(Manager().GetActiveProfile(), two);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"changed", "created"}));
    EXPECT_TRUE(UserFileExists(SlotPath(2)));
    // An occupied slot is handed back as it is, so creating twice never replaces a profile.
    EXPECT_EQ(Manager().CreateProfile(2), two);
    EXPECT_EQ(CountLines("Profile already exists in index 2. Using that instead."), 1);

    // The result only says whether the number is a slot at all. 4 gives false; 3 is a slot without
    // a profile, so it gives true, yet the report is logged and slot 2 stays active.
    EXPECT_FALSE(Manager().SetActiveProfile(4));
    EXPECT_TRUE(Manager().SetActiveProfile(3));
    EXPECT_EQ(CountLines("ProfileManager::SetActiveProfile Trying to set null profile!"), 1);
    EXPECT_EQ(Manager().GetActiveProfile(), two);
    EXPECT_TRUE(Manager().SetActiveProfile(0));
    EXPECT_EQ(Manager().GetActiveProfile()->GetSlot(), 0);
    EXPECT_EQ(listener.changed, 2);
    // Activating the slot that is already active tells the listener nothing. The 2 comes from
    // creating slot 2 and switching to slot 0.
    EXPECT_TRUE(Manager().SetActiveProfile(0));
    EXPECT_EQ(listener.changed, 2);

    // The active one goes: the first remaining slot takes over, and the index follows.
    two->SetValue("!TIMELINES", "campaign.xml", "savefile", "profiles/saves/save-game-001.dat");
    // The save game that the timeline entry of slot 2 names. Deleting the profile has to remove
    // this file along with the profile's own.
    WriteUserFile("user://profiles/saves/save-game-001.dat", "saved");
    // Slot 0 is active at this point, so slot 2 is made active again for the deletion to hit the
    // active profile.
    Manager().SetActiveProfile(2);
    EXPECT_FALSE(Manager().DeleteProfile(nullptr));
    EXPECT_TRUE(Manager().DeleteProfile(two));
    EXPECT_EQ(Manager().GetProfile(2), nullptr);
    EXPECT_EQ(Manager().GetActiveProfile(), Manager().GetProfile(0));
    Manager().WaitForSaving();
    EXPECT_FALSE(UserFileExists(SlotPath(2)));
    EXPECT_FALSE(UserFileExists("user://profiles/saves/save-game-001.dat"));
    EXPECT_NE(ReadUserFile("user://profiles/index.xml").find("index=\"0\""), std::string::npos);
}

TEST_F(ProfileManagerTest, DeletingTheOnlyProfileLeavesANewSlotZeroWithItsFile)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded);
        Manager().Shutdown();
        SetThreaded(threaded);
        Manager().LoadAllProfiles();
        // Puts a file on the disk first, so that the deletion has an old one to remove from the
        // very path the new profile is written to.
        Manager().SaveAllProfiles();
        Manager().WaitForSaving();
        Profile* only = Manager().GetActiveProfile();
        // The marker tells the old profile from the new one. Comparing pointers would not do,
        // since a new object may get the address of a deleted one.
        only->SetValue("INFO", "marker", "value", "old");
        EXPECT_TRUE(Manager().DeleteProfile(only));
        Profile* fresh = Manager().GetActiveProfile();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->GetSlot(), 0);
        EXPECT_EQ(fresh->GetValue("INFO", "marker", "value"), nullptr);
        // The delete job of the old file must not remove the new one written after it.
        Manager().WaitForSaving();
        EXPECT_TRUE(UserFileExists(SlotPath(0)));
        EXPECT_NE(ReadUserFile(SlotPath(0)).find("time_created"), std::string::npos);
        EXPECT_EQ(ReadUserFile(SlotPath(0)).find("old"), std::string::npos);
    }
}

TEST_F(ProfileManagerTest, ReadyToLogInTellsTheListenerOnce)
{
    RecordingListener listener;
    Manager().SetListener(&listener);
    Manager().LoadAllProfiles();
    // Loading reports the creation at once, but the change of profile is held back until the
    // log-in.
    EXPECT_TRUE(listener.calls == std::vector<std::string>{"created"});
    listener = RecordingListener();
    Profile* active = Manager().GetActiveProfile();
    // Not counted before the loading screen is done, once a listener is set.
    Manager().Update(0.5f);
    EXPECT_EQ(active->timeActive, 0);
    Manager().SetReadyToLogInProfiles();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"created", "changed"}));
    // Logging in itself adds 1 to the play time. The 0.25 seconds below add 250 milliseconds,
    // which makes 251; the half second before the log-in is lost.
    EXPECT_EQ(active->timeActive, 1);
    Manager().SetReadyToLogInProfiles();
    EXPECT_EQ(listener.calls.size(), 2u);
    Manager().Update(0.25f);
    EXPECT_EQ(active->timeActive, 251);
    // Play time alone does not make a profile dirty; it is written with the next change.
    active->SetValue("INFO", "marker", "value", "played");
    Manager().SaveAllProfiles();
    EXPECT_STREQ(active->GetValue("!INFO", "time_active", "value"), "251");
}

TEST_F(ProfileManagerTest, PlayTimeCountsFromTheFirstFrameWithoutAListener)
{
    Manager().LoadAllProfiles();
    // 16.9 milliseconds count as 16 whole ones, not rounded up to 17. With the full second after
    // it that makes 1016, without the extra 1 of a log-in.
    Manager().Update(0.0169f);
    Manager().Update(1.0f);
    EXPECT_EQ(Manager().GetActiveProfile()->timeActive, 1016);
}

TEST_F(ProfileManagerTest, TheIndexSettingsReachTheAudioAndTheWindow)
{
    WriteUserFile(
        "user://profiles/index.xml",
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array id=\"!SETTINGS\"><node "
        "id=\"SOUND_VOLUME\" value=\"1.70\"/><node "
        "id=\"MUSIC_VOLUME\" value=\"0.25\"/><node id=\"WINDOWED\" value=\"0\"/><node id=\"DISPLAY_WIDTH\" "
        "value=\"1280\"/></array></root>");
    // Starts as windowed, so the 0 checked below must have come from the index.
    program->parameters.windowed = 1;
    Manager().LoadAllProfiles();
    // The index asks for 1.70, but volumes stop at 1.
    EXPECT_FLOAT_EQ(AudioManager::Get()->effectVolume, 1.0f);
    EXPECT_FLOAT_EQ(AudioManager::Get()->musicVolume, 0.25f);
    EXPECT_EQ(program->parameters.windowed, 0);
    EXPECT_STREQ(Manager().GetGlobalValue("DISPLAY_WIDTH"), "1280");
    EXPECT_EQ(Manager().GetGlobalValue("DISPLAY_HEIGHT"), nullptr);

    Manager().SetGlobalValue("DISPLAY_HEIGHT", "720");
    EXPECT_TRUE(Manager().IsIndexChanged());
    Manager().SaveAllProfiles();
    std::string index = ReadUserFile("user://profiles/index.xml");
    EXPECT_NE(index.find("720"), std::string::npos);
    // The limited volume is what gets saved, with two decimals, in place of the 1.70 that was
    // read.
    EXPECT_NE(index.find("\"1.00\""), std::string::npos);
    EXPECT_NE(index.find("\"1280\""), std::string::npos);
}

TEST_F(ProfileManagerTest, SocialUserDataGoesIntoTheActiveProfile)
{
    Manager().LoadAllProfiles();
    Manager().SaveAllProfiles();
    // The event carries three strings: the network, the name of the datum and its value.
    cv_event_t event = {};
    event.type = CV_EVENT_SOCIAL_POST;
    CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_1, "facebook");
    CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_2, "USER_DATA_FIRST_NAME");
    CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_3, "Ada");
    EXPECT_TRUE(Manager().OnSocialUserData(&event));
    // The node is named after the datum without its USER_DATA_ prefix, so USER_DATA_FIRST_NAME
    // ends up as FIRST_NAME.
    EXPECT_STREQ(Manager().GetActiveProfile()->GetValue("SOCIAL_DATA", "FIRST_NAME", "value"), "Ada");
    // Accepted data is saved right away: the profile is clean again and the file already holds the
    // name, with no save call in the test.
    EXPECT_FALSE(Manager().GetActiveProfile()->IsDirty());
    EXPECT_NE(ReadUserFile(SlotPath(0)).find("Ada"), std::string::npos);

    // An unknown datum is refused even from the known network; the other two pointers still hold
    // the values set above.
    CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_2, "USER_DATA_SHOE_SIZE");
    EXPECT_FALSE(Manager().OnSocialUserData(&event));
    CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_1, "other");
    CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_2, "USER_DATA_GENDER");
    EXPECT_FALSE(Manager().OnSocialUserData(&event));
    event.type = CV_EVENT_SOCIAL_SIGN_IN;
    EXPECT_FALSE(Manager().OnSocialUserData(&event));
}

TEST_F(ProfileManagerTest, InitializeRegistersTheSaveFunctionAndReadsTheSwitches)
{
    // The hook is a plain function pointer, so its lambda cannot capture locals and records into
    // statics instead. They outlive the test, hence the clearing before use.
    static std::vector<std::string> registered;
    static cv_script_function_t function = nullptr;
    registered.clear();
    cv_script_registry_hooks_t hooks = {};
    hooks.RegisterSquirrelFunction = [](const char* name, cv_script_function_t registeredFunction,
                                        const char* returns, const char* parameters, const char* help)
    {
        registered.push_back(std::string(name) + "|" + returns + "|" + parameters + "|" + help);
        function = registeredFunction;
    };
    CVI_SetScriptRegistryHooks(&hooks);
    program->parameters.developer_mode = 1;
    Manager().Initialize();
    ASSERT_EQ(registered.size(), 1u);
    // Name, result type, parameters and help joined by bars; nothing between the second and third
    // bar means that the function takes no parameters.
    EXPECT_EQ(registered[0], "Profile_Save|bool||Saves current profile.");
    EXPECT_FALSE(Manager().GetSwitches().useCloud);
    EXPECT_TRUE(Manager().GetSwitches().threadedWrites);
    EXPECT_FALSE(Manager().GetSwitches().scramble);
    // Initialize also loads the profiles, so one is active without a separate call.
    EXPECT_NE(Manager().GetActiveProfile(), nullptr);

    // The script function saves and answers true.
    static std::vector<bool> pushed;
    pushed.clear();
    cv_script_call_t call = {};
    call.language = CV_SCRIPT_LANGUAGE_SQUIRREL;
    call.PushBool = [](cv_script_call_t*, bool value) { pushed.push_back(value); };
    int saves = CountLines("Saving all profiles.");
    ASSERT_NE(function, nullptr);
    // The answer to the script is the true passed to PushBool; the returned 1 is not that answer.
    EXPECT_EQ(function(&call), 1);
    EXPECT_EQ(pushed, std::vector<bool>{true});
    EXPECT_EQ(CountLines("Saving all profiles."), saves + 1);
}

TEST_F(ProfileManagerTest, CloudProfilesLiveInTheCloudStore)
{
    ProfileSwitches switches = Manager().GetSwitches();
    switches.useCloud = true;
    Manager().SetSwitches(switches);
    // The store holds slot 2 and no index, so loading must fall back to the first slot it finds.
    Cloud().data[SlotPath(2)] = ProfileXml("cloudy");
    Manager().LoadAllProfiles();
    ASSERT_NE(Manager().GetProfile(2), nullptr);
    EXPECT_EQ(Manager().GetActiveProfile(), Manager().GetProfile(2));
    Manager().GetProfile(2)->SetValue("INFO", "marker", "value", "rain");
    Manager().SaveAllProfiles();
    EXPECT_NE(Cloud().data[SlotPath(2)].find("rain"), std::string::npos);
    EXPECT_EQ(Cloud().data.count("user://profiles/index.xml"), 1u);
    // With the cloud in use the profile goes to the store alone, and no local file appears beside
    // it.
    EXPECT_FALSE(UserFileExists(SlotPath(2)));

    // A second slot is made first, because deleting the only profile would bring up a new slot 0.
    Manager().CreateProfile(1);
    Manager().DeleteProfile(Manager().GetProfile(2));
    Manager().WaitForSaving();
    EXPECT_EQ(Cloud().data.count(SlotPath(2)), 0u);
    // Loading again drops what is in memory, so this shows what the store holds: slot 2 is gone,
    // and slot 1 was written when it was created.
    Manager().LoadAllProfiles();
    EXPECT_EQ(Manager().GetProfile(2), nullptr);
    EXPECT_NE(Manager().GetProfile(1), nullptr);

    // Without the store no slot loads; slot 0 is made in memory.
    Cloud().available = false;
    Manager().LoadAllProfiles();
    // Slot 1 was loaded a moment ago; finding it empty shows that a load does not keep old slots
    // when the store cannot be read.
    EXPECT_EQ(Manager().GetProfile(1), nullptr);
    EXPECT_EQ(Manager().GetActiveProfile(), Manager().GetProfile(0));
}
} // namespace

namespace
{
// What the screen hooks below answer. They are plain functions without captures, so their state
// has to live outside the test.
bool s_screensPreloaded = true;
bool s_loadingInStack = false;

TEST_F(ProfileManagerTest, LeavingTheLoadingScreenWithoutLoggingInIsReportedInDeveloperMode)
{
    const std::string text =
        "Add call to ProfileManager::SetReadyToLogInProfiles() before leaving Loading screen";
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    screens.AreAllScreensPreloaded = [] { return s_screensPreloaded; };
    screens.IsScreenInStack = [](const char* name)
    { return s_loadingInStack && strcmp(name, "Loading") == 0; };
    RecordingListener listener;
    // Waiting for the log-in only applies once a listener is set; without one, play time counts
    // from the first frame.
    Manager().SetListener(&listener);
    Manager().LoadAllProfiles();
    program->parameters.developer_mode = 1;
    // While the Loading screen is still in the stack there is time left to log in, so nothing is
    // reported yet.
    s_loadingInStack = true;
    Manager().Update(0.1f);
    EXPECT_EQ(CountLines(text), 0);
    s_loadingInStack = false;
    Manager().Update(0.1f);
    EXPECT_EQ(CountLines(text), 1);
    Manager().SetReadyToLogInProfiles();
    Manager().Update(0.1f);
    EXPECT_EQ(CountLines(text), 1);
    // 1 from the log-in and 100 milliseconds from the last frame; the two frames before the log-in
    // add nothing.
    EXPECT_EQ(Manager().GetActiveProfile()->timeActive, 101);
}

TEST_F(ProfileManagerTest, TheInstalledHooksReachTheActiveProfile)
{
    Rules_InstallProgressHooks();
    EXPECT_NE(CVI_GetGameManagerHooks()->InitializeProfiles, nullptr);
    EXPECT_NE(CVI_GetGameManagerHooks()->StopProfileSaving, nullptr);
    EmberlineRulesHooks& rules = GetEmberlineHooks().rules;
    RecordingListener listener;
    rules.SetProfileChangeListener(&listener);
    CVI_GetGameManagerHooks()->InitializeProfiles();
    EXPECT_EQ(listener.created, 1);
    // The language lives in the active profile under the option's own key, so writing that node is
    // enough for GameOptions to answer "fi".
    Manager().GetActiveProfile()->SetValue("!INFO", GameOptions::Row(GameOption::Language).key, "value",
                                           "fi");
    EXPECT_STREQ(GameOptions::Language(), "fi");
    EXPECT_FALSE(rules.IsProfileNodeAcknowledged("INTRO", "FirstEntry"));
    rules.AcknowledgeProfileNode("INTRO", "FirstEntry");
    EXPECT_TRUE(rules.IsProfileNodeAcknowledged("INTRO", "FirstEntry"));
    CVI_GetGameManagerHooks()->StopProfileSaving();
    // Stopping has to leave no save job behind, as the count is read straight after the call
    // without waiting.
    EXPECT_EQ(Manager().GetRunningSaveJobs(), 0);
    // The hook table is shared by the whole program, so it is taken out again before other tests
    // run.
    CVI_SetGameManagerHooks(nullptr);
}

// The screen manager's frame tick is the play clock: without it a profile played for hours kept "1".
TEST_F(ProfileManagerTest, TheScreenManagersFrameTickCountsThePlayTime)
{
    // Installing the hooks changes these shared services, so a copy is kept and put back at the
    // end.
    ScreenManagerServices saved = ScreenManager_Services();
    Rules_InstallProgressHooks();
    ASSERT_NE(ScreenManager_Services().tickProfiles, nullptr);
    Manager().LoadAllProfiles();
    Manager().SetReadyToLogInProfiles();
    int before = Manager().GetActiveProfile()->timeActive;
    for (int frame = 0; frame < 60; ++frame)
    {
        ScreenManager_Services().tickProfiles(0.5f);
    }
    // 60 frames of half a second are 30 seconds, or 30000 milliseconds, on top of whatever the
    // log-in had already counted.
    EXPECT_EQ(Manager().GetActiveProfile()->timeActive, before + 30000);
    Manager().GetActiveProfile()->SetValue("INFO", "marker", "value", "played");
    Manager().SaveAllProfiles();
    EXPECT_EQ(atoi(Manager().GetActiveProfile()->GetValue("!INFO", "time_active", "value")), before + 30000);
    ScreenManager_Services() = saved;
    CVI_SetGameManagerHooks(nullptr);
}
} // namespace
