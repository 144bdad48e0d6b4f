// Two players on one computer, each with a profile of his own: switching between them on the Profiles screen
// (pointer clicks), playing and saving on each, and then the automatic test player's run leave each profile
// file with only its own progress, and the next start on the last player's choice.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "ProgramScript.h"
#include "UserDataSupport.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/missions/Mission.h"
#include "rules/missions/MissionManager.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "options/GameOptions.h"

using programtest::ProgramRun;

using programtest::Script;
using programtest::TopIs;

namespace
{
// One player's progress, set before the switch and looked for afterwards.
struct Progress
{
    int slot;
    const char* level; // a LEVEL_COMPLETED node
    const char* quest; // the quest he holds
    int crystals;      // his balance
    const char* shake; // his screen-shake option
};

const Progress kFirst = {0, "LEVEL_0_2", "QUEST_KILL_DAGONS", 111, "0"};
const Progress kSecond = {1, "LEVEL_0_1", "QUEST_FINISH_LEVELS", 222, "1"};

std::set<std::string> SavedQuests(const Profile* profile)
{
    std::set<std::string> ids;
    for (int i = 0; profile != nullptr && i < profile->GetNumberOfNodesInArray("CURRENT_QUESTS"); ++i)
    {
        const char* id = profile->GetArrayNodeValueByIndex("CURRENT_QUESTS", i, "mission_id");
        ids.insert(id != nullptr ? id : "");
    }
    return ids;
}

std::set<std::string> HeldQuests()
{
    std::set<std::string> ids;
    MissionManager& missions = MissionManager::Get();
    for (int i = 0; i < missions.GetNumberOfQuests(); ++i)
    {
        if (Mission* quest = missions.GetQuestByIndex(i))
        {
            ids.insert(quest->id.CStr());
        }
    }
    return ids;
}

int Crystals(const Profile* profile)
{
    const char* text = profile != nullptr ? profile->GetValue("INFO", "aether_crystals", "value") : nullptr;
    return text != nullptr ? atoi(text) : 0;
}

bool IsAIProfile(const Profile* profile)
{
    return profile != nullptr && profile->HasNode("AI_PLAYER", "is_ai_player_profile");
}

// A player's progress put into the active profile the way the game keeps it.
void GiveProgress(const Progress& progress)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    // The first level won takes Play to the world map.
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
    profile->SetValue("LEVEL_COMPLETED", progress.level, "completed", "1");
    profile->SetValueFormat("INFO", "aether_crystals", "value", "%d", progress.crystals);
    profile->SetValue("!INFO", GameOptions::Row(GameOption::ScreenShake).key, "value", progress.shake);
    MetaCrystals::Get().ReloadCrystals();
    MissionManager::Get().AddMissionById(progress.quest);
    MissionManager::Get().SaveQuests();
}

// Switches to a slot on the Profiles screen, from the main menu and back to it.
void SwitchTo(Script& script, int slot)
{
    script.Click("MainMenu", "Profiles");
    static const char* const kSlots[] = {"SelectSlot_0", "SelectSlot_1", "SelectSlot_2", "SelectSlot_3"};
    script.Click("Profiles", kSlots[slot]);
    script.WaitFor("MainMenu");
}

// What a player sees of his own progress after the switch: his quests held, and on the world map (the
// director reset by Play) his balance.
struct Seen
{
    int activeSlot = -1;
    bool holdsFirst = false;  // the first player's quest
    bool holdsSecond = false; // the second player's quest
    int quests = -1;
    int balance = -1;
};

void NoteQuests(Seen* seen)
{
    Profile* active = ProfileManager::Get().GetActiveProfile();
    seen->activeSlot = active != nullptr ? active->GetSlot() : -1;
    std::set<std::string> held = HeldQuests();
    seen->holdsFirst = held.count(kFirst.quest) != 0;
    seen->holdsSecond = held.count(kSecond.quest) != 0;
    seen->quests = (int)held.size();
}

void PlayAndSave(Script& script, Seen* seen)
{
    script.Do([seen] { NoteQuests(seen); });
    script.Click("MainMenu", "Play");
    // The world map may show a screen of its own over it (the collection on a first visit).
    script.Add([](int) { return ProgramRun::IsScreenInStack("WorldMap") && ProgramRun::TopScreenReady(); });
    script.Do(
        [seen]
        {
            seen->balance = MetaCrystals::Get().GetAetherCrystals();
            // What a finished level writes.
            MissionManager::Get().SaveQuests();
            ProfileManager::Get().SaveAllProfiles();
        });
    script.BackTo("MainMenu");
}

// One whole-program run per process: each run is a child of its own.
template <typename T> bool InChild(const std::function<void(T*)>& body, T* result)
{
    return programtest::RunInChild<T>(body, result);
}

void CopyUserBase(const ProgramRun& from, const ProgramRun& to)
{
    std::string copy = "cp -a '" + from.UserBase() + "/.' '" + to.UserBase() + "'";
    ASSERT_EQ(system(copy.c_str()), 0);
}
} // namespace

TEST(ProgramProfileSwitch, EachPlayersProgressStaysInHisProfileThroughSwitchesAndTheAutomaticPlayer)
{
    // Two players: the first sets up his progress, the second makes his profile on the Profiles screen; each
    // plays and saves, and the first takes his profile back.
    struct Players
    {
        bool done = false;
        int clicks = 0;
        Seen onSecondAtSwitch;
        Seen onSecond;
        Seen backOnFirst;
    } players;
    ProgramRun run;
    ASSERT_TRUE(InChild<Players>(
        [&](Players* out)
        {
            Script script(run);
            script.WaitFor("MainMenu");
            script.Do([] { GiveProgress(kFirst); });
            SwitchTo(script, kSecond.slot);
            script.Do(
                [out]
                {
                    NoteQuests(&out->onSecondAtSwitch);
                    GiveProgress(kSecond);
                });
            PlayAndSave(script, &out->onSecond);
            SwitchTo(script, kFirst.slot);
            PlayAndSave(script, &out->backOnFirst);
            run.Run([&](int frame) { return script.Step(frame); }, 2500);
            out->done = script.Done();
            out->clicks = (int)script.clicks.size();
        },
        &players));
    ASSERT_TRUE(players.done) << "the menus did not get through; clicks: " << players.clicks;
    EXPECT_EQ(players.onSecondAtSwitch.activeSlot, kSecond.slot);
    EXPECT_FALSE(players.onSecondAtSwitch.holdsFirst) << "the first player's quest came into the new profile";
    EXPECT_EQ(players.onSecond.quests, 1);
    EXPECT_TRUE(players.onSecond.holdsSecond);
    EXPECT_FALSE(players.onSecond.holdsFirst);
    EXPECT_EQ(players.onSecond.balance, kSecond.crystals)
        << "the second player's world map shows another balance";
    EXPECT_EQ(players.backOnFirst.activeSlot, kFirst.slot);
    EXPECT_EQ(players.backOnFirst.quests, 1);
    EXPECT_TRUE(players.backOnFirst.holdsFirst);
    EXPECT_FALSE(players.backOnFirst.holdsSecond);
    EXPECT_EQ(players.backOnFirst.balance, kFirst.crystals);

    // The automatic player plays where the players keep their profiles, on a profile of its own.
    struct Automatic
    {
        int stageFrames = 0;
        int stageFramesOnOwn = 0;
    } automaticSeen;
    ProgramRun automatic({"--features", "AUTO_TESTING_MODE"});
    CopyUserBase(run, automatic);
    ASSERT_TRUE(InChild<Automatic>(
        [&](Automatic* out)
        {
            automatic.Run(
                [&](int)
                {
                    if (ProgramRun::IsScreenInStack("Stage"))
                    {
                        ++out->stageFrames;
                        out->stageFramesOnOwn +=
                            IsAIProfile(ProfileManager::Get().GetActiveProfile()) ? 1 : 0;
                    }
                    return out->stageFrames < 120;
                },
                3000);
        },
        &automaticSeen));
    EXPECT_GT(automaticSeen.stageFrames, 0) << "the automatic player never reached a level";
    EXPECT_EQ(automaticSeen.stageFramesOnOwn, automaticSeen.stageFrames)
        << "the automatic player played on a player's profile";

    // The next ordinary start: each profile file holds its own progress, and the player's choice is active.
    struct Stored
    {
        bool seen = false;
        int activeSlot = -1;
        bool activeIsAI = true;
        int aiProfiles = 0;
        int quests[2] = {-1, -1};
        bool ownQuest[2] = {false, false};
        int crystals[2] = {-1, -1};
        char shake[2][4] = {};
        bool level[2] = {false, false};
        bool otherLevel[2] = {true, true};
    } stored;
    ProgramRun next;
    CopyUserBase(automatic, next);
    ASSERT_TRUE(InChild<Stored>(
        [&](Stored* out)
        {
            next.Run(
                [&](int)
                {
                    ProfileManager& profiles = ProfileManager::Get();
                    if (ProgramRun::TopScreenName() != "MainMenu" && ProgramRun::TopScreenName() != "Intro")
                    {
                        return true;
                    }
                    out->seen = true;
                    Profile* active = profiles.GetActiveProfile();
                    out->activeSlot = active != nullptr ? active->GetSlot() : -1;
                    out->activeIsAI = IsAIProfile(active);
                    for (int slot = 0; slot < ProfileManager::SLOT_COUNT; ++slot)
                    {
                        out->aiProfiles += IsAIProfile(profiles.GetProfile(slot)) ? 1 : 0;
                    }
                    const Progress* both[2] = {&kFirst, &kSecond};
                    for (int i = 0; i < 2; ++i)
                    {
                        const Profile* profile = profiles.GetProfile(both[i]->slot);
                        std::set<std::string> quests = SavedQuests(profile);
                        out->quests[i] = (int)quests.size();
                        out->ownQuest[i] = quests.count(both[i]->quest) != 0;
                        out->crystals[i] = Crystals(profile);
                        const char* shake =
                            profile != nullptr
                                ? profile->GetValue("!INFO", GameOptions::Row(GameOption::ScreenShake).key,
                                                    "value")
                                : nullptr;
                        snprintf(out->shake[i], sizeof(out->shake[i]), "%s", shake != nullptr ? shake : "");
                        out->level[i] =
                            profile != nullptr && profile->HasNode("LEVEL_COMPLETED", both[i]->level);
                        out->otherLevel[i] =
                            profile != nullptr && profile->HasNode("LEVEL_COMPLETED", both[1 - i]->level);
                    }
                    return false;
                },
                3000);
        },
        &stored));
    ASSERT_TRUE(stored.seen) << "the next start never reached the menus";
    EXPECT_EQ(stored.activeSlot, kFirst.slot) << "the next start is not on the player's last choice";
    EXPECT_FALSE(stored.activeIsAI);
    EXPECT_EQ(stored.aiProfiles, 1);
    const Progress* both[2] = {&kFirst, &kSecond};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(both[i]->slot);
        EXPECT_EQ(stored.quests[i], 1);
        EXPECT_TRUE(stored.ownQuest[i]);
        EXPECT_EQ(stored.crystals[i], both[i]->crystals);
        EXPECT_STREQ(stored.shake[i], both[i]->shake);
        EXPECT_TRUE(stored.level[i]);
        EXPECT_FALSE(stored.otherLevel[i]);
    }
}

namespace
{
// The file of a profile slot in a run's user folder (wherever the user paths put it below the folder).
std::string ProfileFile(const ProgramRun& run, int slot)
{
    const std::string name = "/profiles/" + std::to_string(slot) + ".xml";
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.UserBase(), error))
    {
        const std::string path = entry.path().string();
        if (path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
        {
            return path;
        }
    }
    return "";
}
} // namespace

// The automatic player's run plays on its own profile from the first step of its start: the player's
// profile (its quest timer, which every start-up looks at) is left as the player's own start saved it.
TEST(ProgramProfileSwitch, TheAutomaticPlayersRunLeavesThePlayersProfileFileAsItWas)
{
    ProgramRun run;
    bool saved = false;
    ASSERT_TRUE(InChild<bool>(
        [&](bool* out)
        {
            run.Run(
                [&](int)
                {
                    Profile* profile = ProfileManager::Get().GetActiveProfile();
                    if (ProgramRun::TopScreenName() != "MainMenu" && ProgramRun::TopScreenName() != "Intro")
                    {
                        return true;
                    }
                    // A timer the next start-up would move on: a quest was last handed out long ago.
                    profile->SetValue("QUESTS", "last_time_quest_given", "value", "1000");
                    ProfileManager::Get().FlushSaves();
                    *out = profile->GetSlot() == 0;
                    return false;
                },
                3000);
        },
        &saved));
    ASSERT_TRUE(saved) << "the player's start never reached the menus on profile 0";
    const std::string before = userdata::ReadPlain(ProfileFile(run, 0));
    ASSERT_NE(before.find("last_time_quest_given"), std::string::npos);

    int stageFrames = 0;
    ProgramRun automatic({"--features", "AUTO_TESTING_MODE"});
    CopyUserBase(run, automatic);
    ASSERT_TRUE(InChild<int>(
        [&](int* out)
        {
            automatic.Run(
                [&](int)
                {
                    *out += ProgramRun::IsScreenInStack("Stage") ? 1 : 0;
                    return *out < 60;
                },
                3000);
        },
        &stageFrames));
    EXPECT_GT(stageFrames, 0) << "the automatic player never reached a level";
    EXPECT_EQ(userdata::ReadPlain(ProfileFile(automatic, 0)), before) << "the player's profile changed";
}
