// The mission manager behind the level-ended and quests screens' tables: quest records from the missions and
// their definitions, completion by id paid once through the crystal service, and tables left as filled.
#include <gtest/gtest.h>

#include <cstring>

#include "../MenuTestSupport.h"
#include "cv/DataManager.h"
#include "rules/missions/MissionManager.h"
#include "screens/level/LevelEndedServices.h"
#include "screens/menus/MissionScreenWiring.h"
#include "screens/menus/ScreenQuests.h"
#include "screens/menus/ScreenWorldMap.h"

using namespace menutest;

namespace
{
// Amounts given to the fake crystal service, in order of payment. The lambda that fills it
// captures nothing, so the list stands outside the fixture and SetUp has to empty it.
std::vector<int> s_paid;

// The target of 1 means a single mech ride completes the quest. The same number fills the %d
// places in the quest row's texts.
const char* const kQuests = R"(<?xml version="1.0"?>
<root><array id="QUESTS">
  <node id="q_mech" type="USE_MECH" activation_target="1" points="10" name="Pilot" icon="icons/mech.png"
        description="Ride %d times" progress_descriptor="%d of %d rides"/>
</array></root>)";

class MissionScreenWiringTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        s_paid.clear();
        savedEnded = LevelEnded_Services();
        savedQuests = ScreenQuests_Services();
        savedMap = ScreenWorldMap_Services();
        // The tables have to be blank before the install at the end, which leaves members that are
        // already set alone. Functions left by another test would otherwise stay in place.
        LevelEnded_Services() = LevelEndedServices();
        ScreenQuests_Services() = QuestsScreenServices();
        ScreenWorldMap_Services() = WorldMapServices();
        LevelEnded_Services().ChangeCrystals = [](int amount, bool) { s_paid.push_back(amount); };
        MissionManager::Get().SetServices(MissionServices());
        ASSERT_TRUE(quests.LoadFromMemory(kQuests, strlen(kQuests)));
        MissionManager::Get().InitWithDatabases(nullptr, &quests);
        MissionScreens_InstallServices();
    }

    void TearDown() override
    {
        // Clears the manager while the quests database, a member of this fixture, still exists.
        MissionManager::Get().Clear();
        MissionManager::Get().SetServices(MissionServices());
        LevelEnded_Services() = savedEnded;
        ScreenQuests_Services() = savedQuests;
        ScreenWorldMap_Services() = savedMap;
        MenuFixture::TearDown();
    }

    DMDatabase quests;
    LevelEndedServices savedEnded = {};
    QuestsScreenServices savedQuests = {};
    WorldMapServices savedMap = {};
};
} // namespace

TEST_F(MissionScreenWiringTest, QuestRecordsAndPaymentOnce)
{
    LevelEndedServices& ended = LevelEnded_Services();
    QuestsScreenServices& screen = ScreenQuests_Services();
    EXPECT_EQ(ended.GetNumberOfQuests(), 0);
    ASSERT_NE(MissionManager::Get().AddMissionById("q_mech"), nullptr);
    // The level start fixes progressAtStart at 0, so the ride after it shows as progress made in
    // this level.
    MissionManager::Get().OnLevelStarted();
    MissionManager::Get().OnMechUsed();

    LevelEndedQuest quest;
    EXPECT_FALSE(ended.GetQuest(1, &quest));
    ASSERT_TRUE(ended.GetQuest(0, &quest));
    EXPECT_STREQ(quest.id.CStr(), "q_mech");
    EXPECT_EQ(quest.progress, 1);
    EXPECT_EQ(quest.progressAtStart, 0);
    EXPECT_TRUE(quest.completed);
    EXPECT_TRUE(quest.hasDefinition);
    EXPECT_STREQ(quest.name.CStr(), "Pilot");
    EXPECT_EQ(quest.reward, 10);
    // The level-ended table hands out the raw pattern, while the quests screen's table below gives
    // finished text.
    EXPECT_STREQ(quest.textId.CStr(), "%d of %d rides");

    QuestRow row;
    ASSERT_TRUE(screen.GetQuest(0, &row));
    EXPECT_STREQ(row.description.CStr(), "Ride 1 times");
    EXPECT_STREQ(row.progressText.CStr(), "1 of 1 rides");
    EXPECT_FALSE(screen.GetQuest(1, &row));

    ended.CompleteQuest("q_mech");
    // The second completion pays nothing, nor does the unknown id. The one payment is 2, not the
    // 10 shown as reward.
    ended.CompleteQuest("q_mech");
    ended.CompleteQuest("unknown");
    ASSERT_EQ(s_paid.size(), 1u);
    EXPECT_EQ(s_paid[0], 2);
}

TEST_F(MissionScreenWiringTest, FilledMembersStay)
{
    LevelEnded_Services().GetNumberOfQuests = [] { return 42; };
    MissionScreens_InstallServices();
    // A second install keeps the test's function and still fills the empty members of the other
    // tables.
    EXPECT_EQ(LevelEnded_Services().GetNumberOfQuests(), 42);
    EXPECT_NE(ScreenWorldMap_Services().UpdateDailyQuests, nullptr);
}
