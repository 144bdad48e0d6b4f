// Crystals, the green crystal, collected crystals per level, elder signs and the kill tally.
#include <string>

#include "../PerkTestSupport.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/Profile.h"

using namespace rulestest;

namespace
{
// Both service hooks append to this one list, so a test can check the order of reports across them
// as well as their text.
std::vector<std::string>& Reports()
{
    static std::vector<std::string> reports;
    return reports;
}

class MetaCrystalsTest : public PerkFixture
{
  protected:
    void SetUp() override
    {
        PerkFixture::SetUp();
        Reports().clear();
        // The campaign services are shared with other tests, so they are copied before the
        // analytics hook is replaced, and TearDown puts the copy back. The crystal services are
        // reset to a default object instead.
        saved = MetaGame::Get().Services();
        MetaGame::Get().Services().SendAnalyticsEvent =
            [](const char* name, const char* const* keys, const int* values, int count)
        {
            // Keeps the first key and value plus the number of pairs, for example "CrystalAmount
            // Amount=10 #1". It reads index 0 without looking at the count, so an event needs at
            // least one pair.
            Reports().push_back(std::string(name) + " " + keys[0] + "=" + std::to_string(values[0]) + " #" +
                                std::to_string(count));
        };
        Crystals().Services().OnItemsAdded = [](int type, int amount)
        { Reports().push_back("items " + std::to_string(type) + " " + std::to_string(amount)); };
    }

    void TearDown() override
    {
        MetaGame::Get().Services() = saved;
        Crystals().Services() = CrystalServices();
        PerkFixture::TearDown();
    }

    static MetaCrystals& Crystals() { return MetaCrystals::Get(); }

    CampaignServices saved = {};
};

TEST_F(MetaCrystalsTest, SpendingBeyondTheBalanceIsRefused)
{
    profile->SetValue("INFO", "aether_crystals", "value", "50");
    // A change is applied whole or not at all: 50 - 60 would fall below zero, so the balance stays
    // at 50 and nothing is reported. Spending exactly 50 is allowed and leaves 0.
    EXPECT_FALSE(Crystals().ChangeCrystals(-60, true));
    EXPECT_STREQ(profile->GetValue("INFO", "aether_crystals", "value"), "50");
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(Crystals().ChangeCrystals(-50, true));
    EXPECT_STREQ(profile->GetValue("INFO", "aether_crystals", "value"), "0");
    EXPECT_EQ(Crystals().GetAetherCrystals(), 0);
    // The event carries the new balance, not the amount spent. Spending sends no "items" report,
    // even with the flag set to true.
    EXPECT_EQ(Reports(), (std::vector<std::string>{"CrystalAmount Amount=0 #1"}));
}

TEST_F(MetaCrystalsTest, GainsCountTotalsHintsAndMissions)
{
    EXPECT_TRUE(Crystals().ChangeCrystals(10, true));
    EXPECT_STREQ(profile->GetValue("INFO", "total_collected_crystals", "value"), "10");
    EXPECT_STREQ(profile->GetValue("UI_HINTS", "collection", "show"), "1");
    EXPECT_EQ(Reports(), (std::vector<std::string>{"items 8 10", "CrystalAmount Amount=10 #1"}));

    Reports().clear();
    // The hint is turned off first so that a wrong write would show. With false as second argument
    // the gain still counts in the balance and the total, 10 + 5 = 15, but neither the hint nor
    // the "items" report follows.
    profile->SetValue("UI_HINTS", "collection", "show", "0");
    EXPECT_TRUE(Crystals().ChangeCrystals(5, false));
    EXPECT_STREQ(profile->GetValue("UI_HINTS", "collection", "show"), "0");
    EXPECT_STREQ(profile->GetValue("INFO", "total_collected_crystals", "value"), "15");
    EXPECT_STREQ(profile->GetValue("INFO", "aether_crystals", "value"), "15");
    EXPECT_EQ(Reports(), (std::vector<std::string>{"CrystalAmount Amount=15 #1"}));
}

TEST_F(MetaCrystalsTest, GreenCrystalMovesOnlyFromTheLevelJustPlayed)
{
    // Stored in the level being played (no level, chapter 0 here): the reset moves it into chapters 1 to 3.
    ASSERT_EQ(MetaGame::Get().GetCurrentLevel(), -1);
    ASSERT_EQ(MetaGame::Get().GetCurrentChapter(), 0);
    profile->SetValue("INFO", "green_crystal_location", "level", "-1");
    // The location is written straight into the profile, so it has to be reloaded before the
    // getters can reflect it.
    Crystals().ReloadCrystals();
    int chapter = Crystals().GetGreenCrystalChapter();
    int level = Crystals().GetGreenCrystalLevel();
    // The new place is checked by range because the test does not fix where the crystal goes. The
    // lines after that check that the same place was written back to the profile.
    EXPECT_TRUE(chapter >= 1 && chapter <= 3) << chapter;
    EXPECT_TRUE(level >= 0 && level <= 8) << level;
    EXPECT_EQ(atoi(profile->GetValue("INFO", "green_crystal_location", "chapter")), chapter);
    EXPECT_EQ(atoi(profile->GetValue("INFO", "green_crystal_location", "level")), level);

    // Chapter 2, level 4 differs from the current level -1 in chapter 0, so StoreCrystalLocation
    // must leave the crystal where it is.
    profile->SetValue("INFO", "green_crystal_location", "chapter", "2");
    profile->SetValue("INFO", "green_crystal_location", "level", "4");
    Crystals().ReloadCrystals();
    Crystals().StoreCrystalLocation();
    EXPECT_EQ(Crystals().GetGreenCrystalChapter(), 2) << "another level was played";
    EXPECT_EQ(Crystals().GetGreenCrystalLevel(), 4);
}

TEST_F(MetaCrystalsTest, CollectedCrystalsLastWhileTheirRecordIsValid)
{
    // This time does not fit in 32 bits, so it has to be read as a wider number for the record to
    // stay valid.
    profile->SetValue("CRYSTALS_COLLECTED", "LEVEL_1_3", "time_collected", "99999999999");
    profile->SetValue("CRYSTALS_COLLECTED", "LEVEL_1_3", "crystals_collected", "7");
    // The arguments come in the reverse order of the numbers in the node name: (3, 1) reads
    // LEVEL_1_3.
    EXPECT_EQ(Crystals().GetCollectedCrystals(3, 1), 7);
    profile->SetValue("CRYSTALS_COLLECTED", "LEVEL_1_4", "time_collected", "1000");
    profile->SetValue("CRYSTALS_COLLECTED", "LEVEL_1_4", "crystals_collected", "9");
    // A record that is too old gives 0 and is also deleted by this read, as the next check shows.
    // The getter can therefore change the profile.
    EXPECT_EQ(Crystals().GetCollectedCrystals(4, 1), 0);
    EXPECT_EQ(profile->GetValue("CRYSTALS_COLLECTED", "LEVEL_1_4", "crystals_collected"), nullptr);
    EXPECT_EQ(Crystals().GetCollectedCrystals(5, 1), 0);
}

TEST_F(MetaCrystalsTest, ElderSignsCountPerPlaneWithinTheCampaign)
{
    // The first number is the plane. Plane 1 counts 0_0 and 4_9, the outer edges of the accepted
    // range, while 5_0 and 2_10 lie one step outside it, which leaves 2. LEVEL_2_1_1 counts for
    // plane 2 alone.
    const char* const found[] = {"LEVEL_1_0_0", "LEVEL_1_4_9", "LEVEL_1_5_0", "LEVEL_1_2_10", "LEVEL_2_1_1"};
    for (const char* node : found)
    {
        profile->SetValue("ELDER_SIGNS", node, "elder_sign", "1");
    }
    // This node is within range but holds "true" and not "1", so it does not add to the count.
    profile->SetValue("ELDER_SIGNS", "LEVEL_1_3_3", "elder_sign", "true");
    EXPECT_EQ(Crystals().GetElderSignCount(1), 2);
    EXPECT_EQ(Crystals().GetElderSignCount(2), 1);
    EXPECT_EQ(Crystals().GetElderSignCount(-1), 0);
}

TEST_F(MetaCrystalsTest, KillTallyFollowsTheEncyclopedia)
{
    // The tally follows the order of the arrays in this file, and an empty array still gets an
    // entry. The file must be written before LoadKillCounts reads it.
    WriteResource("monsterpedia.xml", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
                                      "<array id=\"imp\"><node id=\"base\" value=\"50\" /></array>\n"
                                      "<array id=\"ghoul\"></array>\n<array id=\"ogre\"></array>\n</root>\n");
    profile->SetValue("KILLCOUNT", "ghoul", "kills", "12");
    profile->SetValue("KILLCOUNT", "ghoul", "kill_level", "2");
    Crystals().LoadKillCounts();
    Array<MonsterKillTally>& tally = GameDirector::Get().GetMonsterKillTally();
    // The count is asserted because the checks below index into the tally. "imp" has no kill
    // record and starts at 0, while "ghoul" takes 12 kills and level 2 from the profile.
    ASSERT_EQ(tally.Count(), 3);
    EXPECT_TRUE(tally[0].monsterType.Equals("imp"));
    EXPECT_EQ(tally[0].killsBefore, 0);
    EXPECT_TRUE(tally[1].monsterType.Equals("ghoul"));
    EXPECT_EQ(tally[1].position, 1);
    EXPECT_EQ(tally[1].killsBefore, 12);
    EXPECT_EQ(tally[1].killLevel, 2);
    EXPECT_TRUE(tally[2].monsterType.Equals("ogre"));
}
} // namespace
