// Perk offers: the pool's filters (hidden, locked, co-op only, epic, rerolled, black-listed, limited), the
// shuffle with a recent unlock put first at most three times, the offer size, the choice screen's three
// messages and rerolls, and the single random perk.
#include <algorithm>
#include <cstdlib>
#include <set>

#include "../../../common/NextClockSecond.h"
#include "../PerkTestSupport.h"
#include "actors/core/SOActor.h"
#include "framework/FrameworkHooks.h"
#include "rules/modes/PerkOffers.h"
#include "rules/progress/Profile.h"

using namespace rulestest;

namespace
{
// Keeps the screen calls in call order as plain text, "screen key=value" for a message and "push
// name depth" for a push, so a test can compare content and order together. It is a function-local
// static because the hook lambdas capture nothing.
std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

// Answer given for whichever screen name is asked about; true makes the choice screen look open.
bool s_inStack = false;
// Level reported for "epic_booster"; other perk ids get 0.
int s_metaLevel = 0;

// Steers the offers through replaced hooks for perk levels, unlock state and screen calls. Tests
// arrange perks, players and profile values, then read the outcome from the offers, the profile or
// Messages().
class PerkOffersTest : public PerkFixture
{
  protected:
    void SetUp() override
    {
        PerkFixture::SetUp();
        // The statics outlive a test, so leftovers from an earlier one in the same process would
        // show up here.
        Messages().clear();
        s_inStack = false;
        s_metaLevel = 0;
        // The current hooks are read, changed in one place and written back, so the others stay as
        // they were.
        ActorRulesHooks hooks = Actors_GetRulesHooks();
        hooks.getMetaPerkLevel = [](const char* id, void*)
        { return strcmp(id, "epic_booster") == 0 ? s_metaLevel : 0; };
        Actors_SetRulesHooks(&hooks);
        PlayerServices services;
        services.isUnlocked = [](const char* id, void*) { return strcmp(id, "locked") != 0; };
        Actors_SetPlayerServices(&services);
        // A reference into the shared hooks: the assignments below take effect at once and last
        // until TearDown puts a default set back.
        EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
        screens.IsScreenInStack = [](const char*) { return s_inStack; };
        screens.SendScreenMessage = [](const char* screen, const char* key, const char* value)
        { Messages().push_back(std::string(screen) + " " + key + "=" + value); };
        screens.PushScreen = [](const char* name, int depth)
        { Messages().push_back("push " + std::string(name) + " " + std::to_string(depth)); };
        for (int i = 0; i < 4; ++i)
        {
            // Hit points make a player count as living; a test sets them to 0 to take that player
            // out.
            actors[i].properties.hitPoints = 100.0f;
        }
    }

    void TearDown() override
    {
        GetEmberlineHooks().screens = EmberlineScreenHooks();
        PerkFixture::TearDown();
    }

    // Registers the definition first and lets the caller set its flags through the returned
    // pointer. The filters read those flags when an offer is built, so they must be set before the
    // offer that should obey them.
    ScriptedPerkDefinition* AddPerk(const char* id)
    {
        ScriptedPerkDefinition* perk = new ScriptedPerkDefinition();
        perk->id.Assign(id);
        PerkManager::Get().AddPerk(perk, PERK_CATEGORY_PERKS);
        return perk;
    }

    Player* AddLivingPlayer()
    {
        Player* player = GameDirector::Get().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
        // The player's index picks the actor, so the array has room for four players.
        player->SetActor(&actors[player->GetIndex()]);
        return player;
    }

    // Reads the pool as it was last built, so BuildPerkPool() has to run first. The set takes
    // order out of the comparison.
    static std::set<std::string> Pool()
    {
        std::set<std::string> ids;
        for (const String& id : PerkOffers::Get().GetPool())
        {
            ids.insert(id.CStr());
        }
        return ids;
    }

    // The default count of 10 is more than the perks added by the tests that call this, so the
    // result is everything that passed the filters, not a random part of it. The false passed on
    // leaves recent unlocks without priority.
    static std::set<std::string> Offer(bool allowEpic, int count = 10)
    {
        Array<String> out;
        PerkOffers::Get().BuildOffers(allowEpic, false, count, &out);
        std::set<std::string> ids;
        for (const String& id : out)
        {
            ids.insert(id.CStr());
        }
        return ids;
    }

    SOActor actors[4];
};

TEST_F(PerkOffersTest, PoolLeavesOutLockedCoopEpicRerolledBlackListedAndLimitedPerks)
{
    AddPerk("plain");
    AddPerk("locked");
    AddPerk("coop")->coopOnly = true;
    AddPerk("epic")->epic = true;
    AddPerk("rerolled");
    // The list is split at commas. The empty first entry and the perk nobody holds change nothing;
    // the one held entry is enough to drop this perk.
    AddPerk("enemy_of_held")->blackListedPerks.Assign(",nothing,held_once");
    AddPerk("held_once")->numLimit = 1;
    // A limit of 0 means no limit: two copies are held below and the perk is still offered.
    AddPerk("stackable")->numLimit = 0;
    // One copy against a limit of 2 keeps it in; the second copy, given to the same player further
    // down, takes it out.
    AddPerk("twice")->numLimit = 2;
    profile->SetValue("INFO", "last_rerolled_perk_1", "value", "rerolled");
    Player* player = AddLivingPlayer();
    player->AddPerk("held_once");
    player->AddPerk("stackable");
    player->AddPerk("stackable");
    player->AddPerk("twice");

    EXPECT_EQ(Offer(true), (std::set<std::string>{"plain", "stackable", "twice"}));

    // A second living player opens the co-op perks; the limit counts one player's copies, not the game's.
    AddLivingPlayer()->AddPerk("twice");
    EXPECT_EQ(Offer(false), (std::set<std::string>{"plain", "stackable", "twice", "coop"}));
    // Player 0 now holds 2 of 2, which removes the perk for the whole offer although the other
    // player has only one copy.
    GameDirector::Get().GetPlayer(0)->AddPerk("twice");
    EXPECT_EQ(Offer(false), (std::set<std::string>{"plain", "stackable", "coop"}));
    actors[1].properties.hitPoints = 0.0f;
    EXPECT_EQ(Offer(false).count("coop"), 0u) << "one living player again";
}

TEST_F(PerkOffersTest, EpicPerksNeedTheirChanceOfTheOffer)
{
    AddPerk("epic")->epic = true;
    AddPerk("plain");
    AddLivingPlayer();
    s_metaLevel = 98;
    EXPECT_EQ(Offer(true).count("epic"), 1u) << "2% + 98 x 1% always passes";
    EXPECT_EQ(Offer(false).count("epic"), 0u) << "never without epic allowed";
    s_metaLevel = 0;
    int offered = 0;
    // A fixed seed makes the count repeatable. The expected value is 2000 x 0.02 = 40 with a
    // spread of about 6, so the bounds of 10 and 90 leave wide room for a different rand().
    srand(7);
    for (int i = 0; i < 2000; ++i)
    {
        offered += (int)Offer(true).count("epic");
    }
    EXPECT_GT(offered, 10);
    EXPECT_LT(offered, 90) << "about 2% of 2000";
}

TEST_F(PerkOffersTest, HiddenPerksAreNeverPooled)
{
    WriteResource("perks/hidden.nut",
                  "function OnMetaDataRead() { return { id = \"secret\", hidden = 1 }; }");
    // A text value of "no" must not count as hidden merely because the key is present.
    WriteResource("perks/shown.nut",
                  "function OnMetaDataRead() { return { id = \"open\", hidden = \"no\" }; }");
    PerkManager::Get().LoadFolder("perks", PERK_CATEGORY_PERKS);
    // Both perks have loaded, so a missing id below is due to the pool's filter and not to a
    // failed read.
    ASSERT_EQ(PerkManager::Get().GetCount(PERK_CATEGORY_PERKS), 2);
    PerkOffers::Get().BuildPerkPool();
    EXPECT_EQ(Pool(), (std::set<std::string>{"open"}));
}

TEST_F(PerkOffersTest, OfferSizeIsCappedByWhatIsLeft)
{
    AddLivingPlayer();
    Array<String> out;
    PerkOffers::Get().BuildOffers(false, false, 3, &out);
    EXPECT_EQ(out.Count(), 0);
    EXPECT_TRUE(PerkOffers::Get().DrawRandomPerk(false, false).IsEmpty());

    AddPerk("a");
    AddPerk("b");
    // Asking for 3 with 2 in the pool gives 2: the offer is neither padded nor filled with
    // repeats.
    PerkOffers::Get().BuildOffers(false, false, 3, &out);
    EXPECT_EQ(out.Count(), 2);
    AddPerk("c");
    AddPerk("d");
    // Clears the two earlier ids, so the count of 3 comes from the next call alone.
    out.Empty();
    PerkOffers::Get().BuildOffers(false, false, 3, &out);
    EXPECT_EQ(out.Count(), 3);
    String drawn = PerkOffers::Get().DrawRandomPerk(false, false);
    EXPECT_TRUE(drawn.Equals("a") || drawn.Equals("b") || drawn.Equals("c") || drawn.Equals("d"));
}

// A perk pick-up dropped in a level draws from the game's generator as it stands, so a level seeded the
// same way plays the same after the drop, whatever the clock says.
TEST_F(PerkOffersTest, RandomPerkDrawsFromTheSeededGeneratorWhateverTheClock)
{
    AddLivingPlayer();
    for (const char* id : {"a", "b", "c", "d", "e", "f", "g", "h"})
    {
        AddPerk(id);
    }
    std::string drawn[2];
    int next[2] = {0, 0};
    for (int run = 0; run < 2; ++run)
    {
        // The second run starts in a later clock second, so a generator seeded from the time would
        // get another seed than in the first run.
        if (run == 1)
        {
            testclock::WaitForTheNextSecond();
        }
        srand(4242u);
        drawn[run] = PerkOffers::Get().DrawRandomPerk(false, true).CStr();
        // The number after the draw is compared too. With eight perks two draws can agree by
        // chance, but a new seed or a different number of rand() calls would still show here.
        next[run] = rand();
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_EQ(next[0], next[1]) << "the draw seeded the generator again";
}

TEST_F(PerkOffersTest, LatestUnlockIsPutFirstThreeTimesThenLeaves)
{
    for (const char* id : {"a", "b", "c", "d", "e"})
    {
        // Five perks for three places: by shuffle alone "d" would often be missing or further
        // back.
        AddPerk(id);
    }
    AddLivingPlayer();
    profile->SetValue("LATEST_UNLOCKS", "u1", "type", "perk");
    profile->SetValue("LATEST_UNLOCKS", "u1", "name", "d");
    for (int round = 1; round <= 3; ++round)
    {
        Array<String> out;
        PerkOffers::Get().BuildOffers(false, true, 3, &out);
        ASSERT_EQ(out.Count(), 3);
        EXPECT_TRUE(out[0].Equals("d")) << "round " << round;
        // The third offer removes the whole node, so there is a count to read only after rounds 1
        // and 2.
        if (round < 3)
        {
            EXPECT_STREQ(profile->GetValue("LATEST_UNLOCKS", "u1", "dropped"), std::to_string(round).c_str());
        }
    }
    EXPECT_FALSE(profile->HasNode("LATEST_UNLOCKS", "u1"));

    // An unlock whose perk is not in the pool stays untouched; other types are not the perks' to count.
    profile->SetValue("LATEST_UNLOCKS", "u2", "type", "perk");
    // No perk with this id was added, so the unlock has nothing in the pool to match and gets no
    // count.
    profile->SetValue("LATEST_UNLOCKS", "u2", "name", "locked");
    profile->SetValue("LATEST_UNLOCKS", "w", "type", "weapon");
    profile->SetValue("LATEST_UNLOCKS", "w", "name", "shotgun");
    PerkOffers::Get().DrawRandomPerk(false, true);
    EXPECT_EQ(profile->GetValue("LATEST_UNLOCKS", "u2", "dropped"), nullptr);
    EXPECT_EQ(profile->GetValue("LATEST_UNLOCKS", "w", "dropped"), nullptr);
}

TEST_F(PerkOffersTest, LevelUpChoiceSendsLevelsPlayersAndGadgetsThenPushes)
{
    AddPerk("a");
    AddPerk("b");
    AddLivingPlayer();
    AddLivingPlayer();
    actors[0].handle = 5;
    actors[1].handle = 9;
    GameDirector& director = GameDirector::Get();
    float xp = 0.0f;
    // Searches for the experience in steps of 10 using the director's own curve, so the test holds
    // when that curve is retuned.
    while (floorf(director.XPToLevel(xp)) < 2.0f)
    {
        xp += 10.0f;
    }
    director.SetExperience(xp);

    PerkOffers::Get().OfferLevelUpChoice();
    // Stops the test on a wrong count, because the lines below index up to the fourth message.
    ASSERT_EQ(Messages().size(), 4u);
    EXPECT_EQ(Messages()[0], "ChooseGadget levels=2");
    EXPECT_EQ(Messages()[1], "ChooseGadget player=5;9");
    EXPECT_TRUE(Messages()[2] == "ChooseGadget gadgets=a;b" || Messages()[2] == "ChooseGadget gadgets=b;a")
        << Messages()[2];
    EXPECT_EQ(Messages()[3], "push ChooseGadget 0");
    EXPECT_EQ(director.GetTimeDilations().Count(), 0) << "no slow-down without the product feature";

    // A reroll refreshes only the gadgets and leaves out what the screen stored as rerolled.
    Messages().clear();
    profile->SetValue("INFO", "last_rerolled_perk_0", "value", "a");
    PerkOffers::Get().RerollOffers();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"ChooseGadget gadgets=b"}));

    // The open screen is not offered again; with nothing left the gadgets text is empty.
    Messages().clear();
    s_inStack = true;
    PerkOffers::Get().OfferLevelUpChoice();
    EXPECT_TRUE(Messages().empty());
    profile->SetValue("INFO", "last_rerolled_perk_1", "value", "b");
    // The reroll still sends its message while the screen is open; only the level-up offer is held
    // back by that.
    PerkOffers::Get().RerollOffers();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"ChooseGadget gadgets="}));
}

// With no perk unlocked there is nothing to choose: no empty choice opens, and the unspent level-ups are
// spent so that the level bar stops offering them.
TEST_F(PerkOffersTest, ALevelUpWithNothingUnlockedToOfferOpensNoChoiceAndIsSpent)
{
    AddLivingPlayer();
    GameDirector& director = GameDirector::Get();
    float xp = 0.0f;
    while (floorf(director.XPToLevel(xp)) < 3.0f)
    {
        xp += 10.0f;
    }
    director.SetExperience(xp);
    // Makes sure the level-ups are unspent beforehand; otherwise the final check could pass
    // without OfferLevelUpChoice() doing anything.
    ASSERT_LT(director.GetAcknowledgedLevel(), 3.0f);

    PerkOffers::Get().OfferLevelUpChoice();
    // The streamed text is evaluated only when the check fails, and then there is at least one
    // message to index.
    EXPECT_TRUE(Messages().empty()) << Messages()[0];
    EXPECT_FLOAT_EQ(floorf(director.GetAcknowledgedLevel()), 3.0f);
}
} // namespace
