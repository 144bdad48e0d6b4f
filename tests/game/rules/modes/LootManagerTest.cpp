// The loot list and the drop choice: entries with their defaults, locked weapons and abilities, the ability
// pick-up map, the weighted draw, the tier rules against the players' weapons, the latest unlocks and the
// excluded, forced and refused weapons; and the character files with missing values.
#include <map>

#include "../PerkTestSupport.h"
#include "actors/behaviors/AIBehaviorCollectible.h"
#include "actors/brains/Player.h"
#include "actors/core/AIBehavior.h"
#include "cv/DataManager.h"
#include "rules/progress/Profile.h"

using namespace rulestest;

namespace
{
// Builds a small set of actor types and a loot file from text, then asks the one global
// LootManager for drops. Since that manager outlives a test, a test starts from its own WriteLoot,
// which also resets it.
class LootManagerTest : public PerkFixture
{
  protected:
    void SetUp() override
    {
        PerkFixture::SetUp();
        // The behavior registry is global and keeps its entries between tests, so "Collectible" is
        // looked for first and registered only once. It has to be known before the types below are
        // read, as their files name it.
        AIBehaviorRegistry& behaviors = AIBehaviorRegistry::Global();
        bool known = false;
        for (int i = 0; i < behaviors.GetCount(); ++i)
        {
            known = known || behaviors.GetByIndex(i)->name.Equals("Collectible");
        }
        if (!known)
        {
            behaviors.Register(new AIBehaviorCollectible());
        }
        PlayerServices services;
        // An id counts as locked when it contains "locked". That covers both the weapon
        // "locked-gun" and the ability "locked_blast".
        services.isUnlocked = [](const char* id, void*) { return strstr(id, "locked") == nullptr; };
        Actors_SetPlayerServices(&services);
        WriteType("actors/weapons/pistol.xml", "WEAPON", "WEAPON", "");
        WriteType("actors/weapons/rifle.xml", "WEAPON", "WEAPON", "");
        WriteType("actors/weapons/cannon.xml", "WEAPON", "WEAPON", "");
        WriteType("actors/weapons/laser.xml", "WEAPON", "WEAPON", "");
        WriteType("actors/weapons/locked-gun.xml", "WEAPON", "WEAPON", "");
        WriteType("actors/pick-ups/health.xml", "", "HEALTH", "");
        WriteType("actors/pick-ups/nova.xml", "", "ABILITY", "nova");
        WriteType("actors/pick-ups/locked-ability.xml", "", "ABILITY", "locked_blast");
        // Plenty of experience: the player level does not cap the tiers unless a test says so.
        GameDirector::Get().SetExperience(1.0e9f);
    }

    // Writes the smallest actor file the loot needs: the tags, and a Collectible behavior with its
    // kind and value. For an ability pick-up the value is the ability's id, as with "nova".
    void WriteType(const std::string& path, const std::string& tags, const std::string& kind,
                   const std::string& value)
    {
        WriteResource(path, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"INFO\">"
                            "<node id=\"tags\" value=\"" +
                                tags +
                                "\" /></array>\n<array id=\"ATTRIBUTES\"></array>\n<array "
                                "id=\"RENDERER_PARAMETERS\"></array>\n"
                                "<array id=\"AI_PARAMETERS\"></array>\n<array id=\"AI_BEHAVIORS\">"
                                "<node id=\"Collectible\" key_STRING_collectible_type=\"" +
                                kind + "\" key_STRING_value_string=\"" + value + "\" /></array>\n</root>\n");
    }

    // The loot file with one node per entry "type|probability|tier" ("-" leaves the attribute out).
    void WriteLoot(const std::vector<std::string>& weapons, const std::vector<std::string>& boosters = {})
    {
        // Turns entries into XML nodes by cutting each at its two bars. "x|5|-" gives type "x",
        // probability 5 and no tier attribute; "|1|1" gives an empty type. Both bars have to be
        // there, even when a value is left out with "-".
        auto nodes = [](const std::vector<std::string>& entries)
        {
            std::string text;
            int n = 0;
            for (const std::string& entry : entries)
            {
                size_t a = entry.find('|');
                size_t b = entry.find('|', a + 1);
                std::string type = entry.substr(0, a);
                std::string probability = entry.substr(a + 1, b - a - 1);
                std::string tier = entry.substr(b + 1);
                // The counter starts again for each list, so ids are unique within an array but e0
                // occurs in both.
                text += "<node id=\"e" + std::to_string(n++) + "\" actor_type=\"" + type + "\"";
                text += probability != "-" ? " probability=\"" + probability + "\"" : "";
                text += tier != "-" ? " tier=\"" + tier + "\"" : "";
                text += " />\n";
            }
            return text;
        };
        WriteResource("loot-manager.xml", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array "
                                          "id=\"WEAPON_LIST\">\n" +
                                              nodes(weapons) + "</array>\n<array id=\"BOOSTER_LIST\">\n" +
                                              nodes(boosters) + "</array>\n</root>\n");
        // The data manager holds the file under its name. It has to let go of it before Reset, or
        // the list could be built from the previous text.
        DataManager::GetFrameworkInstance()->ReleaseDatabaseByName("loot-manager.xml");
        LootManager::Get().Reset();
    }

    // A null type gets a name too, so draws that give nothing can be counted and printed like the
    // others.
    static std::string Name(const ActorType* type) { return type != nullptr ? type->GetName() : "none"; }

    // How often each type is chosen in n draws.
    static std::map<std::string, int> Draws(int n, bool allowed = true, bool forced = false,
                                            ActorType* excluded = nullptr)
    {
        // Keyed by type name. Reading a name that was not drawn inserts it with 0, so the tests
        // can ask for it without a check.
        std::map<std::string, int> counts;
        for (int i = 0; i < n; ++i)
        {
            counts[Name(LootManager::Get().ChooseDrop(allowed, forced, excluded))]++;
        }
        return counts;
    }

    // Adds one more player and overwrites the weapon the character file gave. The tier rules
    // compare against what the players carry, so this sets their lower limit.
    Player* AddPlayerWith(const char* weapon)
    {
        Player* player = GameDirector::Get().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
        player->currentWeapon.Assign(weapon);
        return player;
    }

    static ActorType* Type(const char* path) { return ActorTypeRegistry::Global().Find(path); }
};

TEST_F(LootManagerTest, EntriesTakeDefaultsAndLeaveOutLockedAndMissingTypes)
{
    // Eight entries go in and four stay: the locked weapon, the type without a file, the empty
    // type and the locked ability drop out.
    WriteLoot({"actors/weapons/pistol.xml|-|-", "actors/weapons/rifle.xml|5|3",
               "actors/weapons/locked-gun.xml|1|1", "actors/weapons/absent.xml|1|9", "|1|1"},
              {"actors/pick-ups/health.xml|2|-", "actors/pick-ups/nova.xml|1|0",
               "actors/pick-ups/locked-ability.xml|1|0"});
    LootManager& loot = LootManager::Get();
    ASSERT_EQ(loot.GetEntries().Count(), 4);
    EXPECT_EQ(Name(loot.GetEntries()[0].type), "actors/weapons/pistol.xml");
    // Without the attributes an entry gets weight 1 and tier -1.
    EXPECT_EQ(loot.GetEntries()[0].weight, 1);
    EXPECT_EQ(loot.GetEntries()[0].tier, -1);
    EXPECT_EQ(Name(loot.GetEntries()[1].type), "actors/weapons/rifle.xml");
    EXPECT_EQ(loot.GetEntries()[1].weight, 5);
    // Weapons come first, then the boosters.
    EXPECT_EQ(Name(loot.GetEntries()[2].type), "actors/pick-ups/health.xml");
    EXPECT_EQ(Name(loot.GetEntries()[3].type), "actors/pick-ups/nova.xml");
    // The absent weapon was written with tier 9 but is not in the list, so the rifle's 3 is the
    // highest.
    EXPECT_EQ(loot.GetHighestTier(), 3);
    EXPECT_EQ(loot.FindEntry(Type("actors/weapons/rifle.xml")).tier, 3);
    // A type outside the list gives an empty entry. Its tier is 0, not the -1 of a listed entry
    // without a tier, so the null type is what tells the two apart.
    LootEntry none = loot.FindEntry(Type("actors/weapons/cannon.xml"));
    EXPECT_TRUE(none.type == nullptr && none.weight == 0 && none.tier == 0);

    // The ability pick-ups are scanned once per run.
    ASSERT_TRUE(loot.IsAbilityMapBuilt());
    bool nova = false;
    for (const StringMapEntry& entry : loot.GetAbilityPickups())
    {
        // Only the end of the path is compared, so a folder in front of it makes no difference.
        nova =
            nova || (entry.key.Equals("nova") && strstr(entry.value.CStr(), "pick-ups/nova.xml") != nullptr);
    }
    EXPECT_TRUE(nova);
    // The map holds the locked ability as well, although the loot list leaves it out. The health
    // pick-up is of another kind and is not in it.
    EXPECT_EQ(loot.GetAbilityPickups().Count(), 2);

    // A missing list file leaves the list empty.
    WriteResource("loot-manager.xml", "");
    DataManager::GetFrameworkInstance()->ReleaseDatabaseByName("loot-manager.xml");
    loot.Reset();
    EXPECT_EQ(loot.GetEntries().Count(), 0);
    EXPECT_EQ(loot.GetHighestTier(), 0);
    EXPECT_EQ(loot.ChooseDrop(true, false, nullptr), nullptr);
}

TEST_F(LootManagerTest, WeightsDecideTheDraw)
{
    srand(3);
    // r runs over 0..4: 0 to 3 pick the first, 4 the second.
    WriteLoot({"actors/weapons/pistol.xml|3|-", "actors/weapons/rifle.xml|1|-"});
    // The weights add up to 4 and r can reach 4 itself, which makes five values. The shares are
    // therefore 4/5 and 1/5, not 3/4 and 1/4.
    std::map<std::string, int> counts = Draws(5000);
    // Over 5000 draws the standard deviation is below 0.006, so 0.03 leaves about five of them on
    // either side.
    EXPECT_NEAR(counts["actors/weapons/pistol.xml"] / 5000.0, 0.8, 0.03);
    EXPECT_NEAR(counts["actors/weapons/rifle.xml"] / 5000.0, 0.2, 0.03);

    // All weights zero: r is 0 and the first candidate is taken; a negative weight counts as none.
    WriteLoot(
        {"actors/weapons/pistol.xml|0|-", "actors/weapons/rifle.xml|0|-", "actors/weapons/laser.xml|-7|-"});
    EXPECT_EQ(Draws(50)["actors/weapons/pistol.xml"], 50);

    // With one candidate the size of its weight does not matter: whatever r is, the draw ends
    // there.
    WriteLoot({"actors/weapons/rifle.xml|9|-"});
    EXPECT_EQ(Draws(50)["actors/weapons/rifle.xml"], 50);
}

TEST_F(LootManagerTest, WeaponsWorseThanThePlayersCarryAreLeftOut)
{
    WriteLoot({"actors/weapons/pistol.xml|1|0", "actors/weapons/rifle.xml|1|1",
               "actors/weapons/cannon.xml|1|3", "actors/weapons/laser.xml|1|7"},
              {"actors/pick-ups/health.xml|1|0"});
    // The players carry tiers 1 and 7, and the lower of the two sets the limit. Neither weapon is
    // carried by both, so the rule about a shared weapon does not apply here.
    AddPlayerWith("actors/weapons/rifle.xml");
    AddPlayerWith("actors/weapons/laser.xml");
    srand(9);
    // Lowest tier 1: tier 0 still passes (0 + 1 >= 1); the players carry different weapons.
    std::map<std::string, int> counts = Draws(400);
    EXPECT_GT(counts["actors/weapons/pistol.xml"], 0);
    EXPECT_GT(counts["actors/pick-ups/health.xml"], 0);

    // With tier 2 carried, tier 0 goes (0 + 1 < 2) and tier 1 stays (1 + 1 >= 2).
    GameDirector::Get().Clear();
    GameDirector::Get().SetExperience(1.0e9f);
    WriteLoot(
        {"actors/weapons/pistol.xml|1|0", "actors/weapons/rifle.xml|1|1", "actors/weapons/cannon.xml|1|2"});
    // With a single player, the weapon carried is also the one that every player has. The cannon
    // is therefore left out in spite of its fitting tier.
    AddPlayerWith("actors/weapons/cannon.xml");
    counts = Draws(400);
    EXPECT_EQ(counts["actors/weapons/pistol.xml"], 0);
    EXPECT_GT(counts["actors/weapons/rifle.xml"], 0);
    EXPECT_EQ(counts["actors/weapons/cannon.xml"], 0) << "the weapon every player carries";

    // A lowest tier of 7 counts as 4: tier 3 qualifies, tier 2 does not.
    GameDirector::Get().Clear();
    GameDirector::Get().SetExperience(1.0e9f);
    WriteLoot(
        {"actors/weapons/pistol.xml|1|2", "actors/weapons/rifle.xml|1|3", "actors/weapons/laser.xml|1|7"});
    AddPlayerWith("actors/weapons/laser.xml");
    // 3 + 1 >= 4 keeps the rifle and 2 + 1 < 4 drops the pistol. The laser is carried by the only
    // player, so the rifle takes all 200 draws.
    counts = Draws(200);
    EXPECT_EQ(counts["actors/weapons/pistol.xml"], 0);
    EXPECT_EQ(counts["actors/weapons/rifle.xml"], 200);
}

TEST_F(LootManagerTest, PlayerLevelCapsTheTier)
{
    WriteLoot({"actors/weapons/pistol.xml|1|1", "actors/weapons/cannon.xml|1|3"});
    // Replaces the fixture's large experience. No player is added, so carried weapons play no part
    // and the level alone can keep the cannon out.
    GameDirector::Get().SetExperience(0.0f);
    // If the level number were 3 or more, the cannon's tier would be within reach and the count
    // below would prove nothing.
    ASSERT_LT(GameDirector::Get().GetNextLevelNumber(), 3);
    EXPECT_EQ(Draws(100)["actors/weapons/cannon.xml"], 0);
}

TEST_F(LootManagerTest, ExcludedForcedAndRefusedWeapons)
{
    WriteLoot({"actors/weapons/pistol.xml|1|-", "actors/weapons/rifle.xml|1|-"},
              {"actors/pick-ups/health.xml|1|-"});
    srand(4);
    ActorType* pistol = Type("actors/weapons/pistol.xml");
    // The exclusion concerns one type only; the rifle stays in the draw.
    std::map<std::string, int> counts = Draws(300, true, false, pistol);
    EXPECT_EQ(counts["actors/weapons/pistol.xml"], 0);
    EXPECT_GT(counts["actors/weapons/rifle.xml"], 0);
    // With weapons refused the booster is the only candidate, so it takes every draw.
    counts = Draws(300, false, false);
    EXPECT_EQ(counts["actors/pick-ups/health.xml"], 300) << "no weapons when they are not allowed";
    counts = Draws(300, true, true);
    EXPECT_EQ(counts["actors/pick-ups/health.xml"], 0) << "only weapons when one is forced";
}

TEST_F(LootManagerTest, LatestUnlocksComeFirstOrFallBackToTheList)
{
    // The weights make a lucky result unlikely: r has 52 values and only 0 and 1 pick the pistol.
    // Three pistols in a row point to the unlock.
    WriteLoot({"actors/weapons/pistol.xml|1|-", "actors/weapons/rifle.xml|50|-"});
    profile->SetValue("LATEST_UNLOCKS", "u", "type", "weapon");
    // The unlock holds the bare name "pistol", while the drop is the type with its full path.
    profile->SetValue("LATEST_UNLOCKS", "u", "name", "pistol");
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Name(LootManager::Get().ChooseDrop(true, false, nullptr)), "actors/weapons/pistol.xml")
            << i;
    }
    // The third draw both uses the unlock and removes its node, so a fourth would go by the
    // weights again.
    EXPECT_FALSE(profile->HasNode("LATEST_UNLOCKS", "u")) << "put first three times, then gone";

    // An unlock outside the list finds no candidate in the first pass; the second draws from the list.
    profile->SetValue("LATEST_UNLOCKS", "v", "type", "weapon");
    profile->SetValue("LATEST_UNLOCKS", "v", "name", "cannon");
    ActorType* drop = LootManager::Get().ChooseDrop(true, false, nullptr);
    EXPECT_TRUE(Name(drop) == "actors/weapons/pistol.xml" || Name(drop) == "actors/weapons/rifle.xml")
        << Name(drop);
    // The unlock is counted although something else was dropped. An unlock that is not in the list
    // therefore still uses up its turns.
    EXPECT_STREQ(profile->GetValue("LATEST_UNLOCKS", "v", "dropped"), "1");
    // Weapon unlocks wait while weapons are not allowed.
    EXPECT_EQ(LootManager::Get().ChooseDrop(false, false, nullptr), nullptr);
    EXPECT_STREQ(profile->GetValue("LATEST_UNLOCKS", "v", "dropped"), "1");

    // An ability unlock whose pick-up is not listed still opens the weapons for the second pass.
    profile->RemoveArray("LATEST_UNLOCKS");
    WriteLoot({"actors/weapons/pistol.xml|1|-"});
    profile->SetValue("LATEST_UNLOCKS", "a", "type", "ability");
    profile->SetValue("LATEST_UNLOCKS", "a", "name", "nova");
    // The same call gave null above with a weapon unlock waiting. With an ability waiting, the
    // second pass draws the pistol even though the caller refused weapons.
    EXPECT_EQ(Name(LootManager::Get().ChooseDrop(false, false, nullptr)), "actors/weapons/pistol.xml");

    // Listed, the ability's pick-up comes first; perks are not the loot's to count.
    WriteLoot({"actors/weapons/pistol.xml|1|-"}, {"actors/pick-ups/nova.xml|1|-"});
    profile->SetValue("LATEST_UNLOCKS", "p", "type", "perk");
    profile->SetValue("LATEST_UNLOCKS", "p", "name", "fire_rounds");
    // By weight r runs over 0..2 and the pistol would win two times in three. The ability unlock
    // from the step before is still there and puts its pick-up first.
    EXPECT_EQ(Name(LootManager::Get().ChooseDrop(true, false, nullptr)), "actors/pick-ups/nova.xml");
    // The perk unlock gets no "dropped" value at all, not even a 0.
    EXPECT_EQ(profile->GetValue("LATEST_UNLOCKS", "p", "dropped"), nullptr);
}

TEST_F(LootManagerTest, CharacterFilesWithMissingValues)
{
    // Only the actor is given, so the default weapon and ability have to come out empty. The two
    // perk nodes have different attributes, yet both count.
    WriteResource(
        "characters/partial.xml",
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"CHARACTER\">"
        "<node id=\"actor\" value=\"actors/weapons/pistol.xml\" /></array>\n"
        "<array id=\"PREINSTALLED_PERKS\"><node id=\"p0\" id2=\"x\" /><node id=\"p1\" /></array>\n</root>\n");
    WriteResource("characters/bare.xml", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array "
                                         "id=\"CHARACTER\"></array>\n</root>\n");
    CharacterDefinition character;
    character.Load("characters/partial.xml");
    EXPECT_EQ(Name(character.actorType), "actors/weapons/pistol.xml");
    EXPECT_EQ(character.defaultWeapon, nullptr);
    EXPECT_TRUE(character.defaultAbility.IsEmpty());
    ASSERT_EQ(character.preinstalledPerks.Count(), 2);

    // A leftover entry shows whether Load empties the list or adds to it.
    character.preinstalledPerks.Add(String("old"));
    character.Load("characters/bare.xml");
    EXPECT_EQ(character.preinstalledPerks.Count(), 0) << "no PREINSTALLED_PERKS: no pre-installed perks";
    EXPECT_EQ(character.actorType, nullptr) << "a CHARACTER array without \"actor\"";
    // The bare file has just cleared the actor type, so it is loaded again. Otherwise the check
    // after the absent file could not tell "kept" from "cleared".
    character.Load("characters/partial.xml");
    character.preinstalledPerks.Add(String("old"));
    character.Load("characters/none.xml");
    EXPECT_EQ(character.preinstalledPerks.Count(), 0);
    EXPECT_EQ(Name(character.actorType), "actors/weapons/pistol.xml")
        << "a missing file changes nothing else";
}
} // namespace
