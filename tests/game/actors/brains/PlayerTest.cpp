// The player record: spawn points from the markers, the spawn's weapon, perks and messages, powerups,
// ability charges, the random start ability, HUD values, and mounting and leaving the mech.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "../../../common/NextClockSecond.h"
#include "PlayerTestSupport.h"
#include "actors/behaviors/BehaviorServices.h"
#include "actors/collision/ActorPerks.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/TagRegistry.h"
#include "content/Skeleton.h"

using namespace playertest;
using actors::Player;

namespace
{
const char* kCharacter = "characters/test-hero.xml";
const char* kMech = "actors/player-test/mech.xml";
const char* kMonster = "actors/player-test/monster.xml";

// Tags are tested by index, so the name is first turned into one through the global registry, the
// same one the actors' tags refer to.
bool HasTag(SOActor* actor, const char* name)
{
    return actor->tags.Test(TagRegistry::Global().FindOrRegister(name));
}
} // namespace

class PlayerTest : public PlayerFixture
{
};

TEST_F(PlayerTest, CharacterFileFillsTheDefinition)
{
    Player player(0);
    player.SetCharacter(kCharacter);
    EXPECT_TRUE(player.character.IsValid());
    EXPECT_STREQ(player.character.defaultAbility.CStr(), "abilities/dash.nut");
    ASSERT_EQ(player.character.preinstalledPerks.Count(), 1);
    EXPECT_STREQ(player.character.preinstalledPerks[0].CStr(), "pre_armor");
    EXPECT_STREQ(player.characterFile.CStr(), kCharacter);

    // A file that cannot be read leaves the definition invalid but still filled with defaults for
    // the ability and the mech's weapons. Callers must ask IsValid and not judge by empty fields.
    Player missing(1);
    missing.SetCharacter("characters/no-such-file.xml");
    EXPECT_FALSE(missing.character.IsValid());
    EXPECT_STREQ(missing.character.defaultAbility.CStr(), "abilities/nova.nut");
    EXPECT_STREQ(missing.character.mechWeapons[1].CStr(), "actors/weapons/mech-minigun.R.xml");
}

// Player index n looks for the marker player_(n+1) and stands exactly on it: index 2 with player_3
// gives 500, 600. Without it the player takes player_1, or 100, 100 if that is missing too, plus
// 45 to the right for odd indexes and 45 down for indexes 2 and 3. Index 3 at 200, 300 thus gives
// 245, 345.
TEST_F(PlayerTest, SpawnPointsComeFromTheMarkersWithACoopSpreadOnlyInTheFallback)
{
    struct Case
    {
        bool marker1;
        bool marker3;
        int index;
        float x, y;
    } cases[] = {
        {true, false, 0, 200, 300},  {true, false, 1, 245, 300}, {true, false, 2, 200, 345},
        {true, false, 3, 245, 345},  {true, true, 2, 500, 600},  {false, false, 0, 100, 100},
        {false, false, 3, 145, 145},
    };
    for (const Case& c : cases)
    {
        if (c.marker1)
        {
            Marker("player_1", Vector3{200, 300, 0}, 1.0f);
        }
        if (c.marker3)
        {
            Marker("player_3", Vector3{500, 600, 0}, 2.0f);
        }
        Player player(c.index);
        player.SetCharacter(kCharacter);
        player.Spawn(&stage);
        SOActor* actor = player.GetActor(false);
        ASSERT_NE(actor, nullptr);
        EXPECT_NEAR(actor->transform.worldPosition.x, c.x, 1e-3f) << c.index << " " << c.marker3;
        EXPECT_NEAR(actor->transform.worldPosition.y, c.y, 1e-3f) << c.index << " " << c.marker3;
        // The angle comes from the marker that was used. The only case with player_3 has index 2,
        // so testing marker3 first is enough here.
        float angle = c.marker3 ? 2.0f : (c.marker1 ? 1.0f : 0.0f);
        EXPECT_NEAR(actor->transform.GetAngle(), angle, 1e-4f);
        // Markers and actors of one case must not leak into the next, or a marker would be found
        // where the case says there is none. The loop runs backwards because each deletion shrinks
        // the list.
        for (int i = stage.GetNumberOfStageObjects() - 1; i >= 0; --i)
        {
            stage.DeleteStageObject(stage.GetStageObjectByIndex(i));
        }
    }
}

TEST_F(PlayerTest, SpawnSetsUpTheActorAndSendsPerksThenModifiersThenTheLink)
{
    rules.players = 2;
    rules.perks["0:pre_armor"] = PlayerPerkInfo{0.0f, true, nullptr};
    Player player(0);
    player.SetCharacter(kCharacter);
    // This perk stands for one collected before the spawn. It has to be sent to the new actor but
    // not stored a second time.
    player.perkIds.Add(String("speed"));
    player.Spawn(&stage);
    SOActor* actor = player.GetActor(false);
    ASSERT_NE(actor, nullptr);
    EXPECT_TRUE(HasTag(actor, "PLAYER"));
    EXPECT_TRUE(actor->HasFlags(ACTOR_FLAG_PERMANENT));
    EXPECT_EQ(player.GetWeaponType(), player.character.defaultWeapon);
    EXPECT_EQ(actor->keyValues.GetFloat("energy", 0.0f), 100.0f);
    EXPECT_STREQ(player.abilityId.CStr(), "abilities/dash.nut");
    EXPECT_NE(actor->keyValues.GetKeyValueInteger("clip_left"), nullptr) << "HUD values created";
    // The player keeps references into the actor's value store instead of copies. Reading a HUD
    // value therefore always gives what the actor holds now, but the references are good only as
    // long as that store.
    EXPECT_EQ(player.clipLeft, actor->keyValues.GetKeyValueInteger("clip_left"));
    EXPECT_NE(player.teleportAngle, nullptr);

    // Stored perks again (not stored twice), then the preinstalled ones (stored), all applied at once.
    std::vector<uint16_t> sequence;
    // The spawn may queue other words as well. Just these four kinds are kept, so the comparison
    // checks their order and ignores the rest.
    for (uint16_t c : Commands(actor))
    {
        if (c == g_commandWords.add_perk_upgrade || c == g_commandWords.apply_modifiers ||
            c == g_commandWords.initialize_player || c == g_commandWords.enable)
        {
            sequence.push_back(c);
        }
    }
    // Perks come first and unapplied, then one apply_modifiers for all of them, so the modifiers
    // are worked out once. The player link and the enable follow, when the actor is complete.
    std::vector<uint16_t> expected = {g_commandWords.add_perk_upgrade, g_commandWords.add_perk_upgrade,
                                      g_commandWords.apply_modifiers, g_commandWords.initialize_player,
                                      g_commandWords.enable};
    EXPECT_EQ(sequence, expected);
    EXPECT_FALSE(FindMessage(actor, g_commandWords.add_perk_upgrade)->flag) << "not applied one by one";
    // The message carries a bare pointer to the player, so the player must still exist when the
    // actor handles it.
    EXPECT_EQ(FindMessage(actor, g_commandWords.initialize_player)->data, &player);
    EXPECT_STREQ(player.GetPerksString().CStr(), "speed;pre_armor");
    EXPECT_EQ(player.perkIds.Count(), 2);
    EXPECT_EQ(rules.profile["SUPPLIES/PERK_speed/collected"], "1");
    EXPECT_EQ(rules.profile["EPIC/pre_armor/seen"], "1");

    // A second level: the old actor goes, the perks come again without growing the list twice.
    ActorHandle first(actor);
    player.Spawn(&stage);
    EXPECT_EQ(first.Get<SOActor>(), nullptr);
    ASSERT_NE(player.GetActor(false), nullptr);
    // The list held speed and pre_armor. Both are sent again without being stored, then the
    // preinstalled pre_armor is added once more: 2 + 1 = 3.
    EXPECT_EQ(player.perkIds.Count(), 3) << "only the preinstalled perks are stored at each spawn";
    EXPECT_EQ(rules.profile["SUPPLIES/PERK_speed/collected"], "2");
}

// A character without a weapon gives no actor at all, so each getter of the player has to cope
// with missing references and answer zero.
TEST_F(PlayerTest, InvalidCharactersAndDisabledAbilities)
{
    Player nobody(0);
    nobody.SetCharacter("characters/no-weapon.xml");
    nobody.Spawn(&stage);
    EXPECT_EQ(nobody.GetActor(false), nullptr);
    EXPECT_EQ(stage.GetNumberOfActors(), 0);
    EXPECT_EQ(nobody.GetTeleportMaxCharges(), 0.0f);
    EXPECT_EQ(nobody.GetAbilityActivationsLeft("abilities/dash.nut"), 0);
    EXPECT_EQ(nobody.GetClipLeft(), 0);

    // The switch is set before the spawn, because that is where the character's default ability
    // would be given. The id stays empty although the character names one.
    rules.abilitiesDisabled = true;
    Player player(0);
    player.SetCharacter(kCharacter);
    player.Spawn(&stage);
    EXPECT_STREQ(player.abilityId.CStr(), "");
}

// The start-ability meta perk picks among the abilities with the game's generator as it stands: a play seeded
// for a repeat starts with the same ability, and the generator goes on the same way, in a later second of the
// clock too.
TEST_F(PlayerTest, TheRandomStartAbilityIsDrawnFromTheSeededGeneratorWhateverTheClock)
{
    // Five abilities make it unlikely that two independent draws agree by chance. The meta level
    // of 1 turns the random choice on.
    rules.abilityIds = {"abilities/dash.nut", "abilities/nova.nut", "abilities/shield.nut",
                        "abilities/leap.nut", "abilities/stomp.nut"};
    rules.metaLevels["start_ability"] = 1;
    std::string chosen[2];
    int next[2] = {0, 0};
    for (int run = 0; run < 2; ++run)
    {
        if (run == 1)
        {
            // The second run starts in a later second on purpose. A seed taken from the clock
            // would then differ between the runs and show up in the comparisons below.
            testclock::WaitForTheNextSecond();
        }
        Player player(0);
        player.SetCharacter(kCharacter);
        // Seeding directly before the spawn means that the draws up to the rand() below are the
        // spawn's own.
        srand(4242u);
        player.Spawn(&stage);
        chosen[run] = player.abilityId.CStr();
        // The next number after the spawn shows the generator's state. It matches only if both
        // spawns made the same number of draws and left the seed alone.
        next[run] = rand();
    }
    EXPECT_NE(std::find(rules.abilityIds.begin(), rules.abilityIds.end(), chosen[0]), rules.abilityIds.end());
    EXPECT_EQ(chosen[0], chosen[1]);
    EXPECT_EQ(next[0], next[1]) << "the spawn seeded the generator again";
}

// The perk lasts 20 s. With 5 s wanted, 20 - 5 = 15 count as used. Wanting 30 s would give -10,
// which is held at 0, so a powerup is not stretched beyond its own length. A duration of 0 means
// the full length, and an unknown id is still sent, with 0 used.
TEST_F(PlayerTest, PowerupDurationsAreSentAsSecondsAlreadyUsed)
{
    rules.perks["1:haste"] = PlayerPerkInfo{20.0f, false, nullptr};
    Player player(0);
    player.SetCharacter(kCharacter);
    player.Spawn(&stage);
    SOActor* actor = player.GetActor(false);
    struct Case
    {
        const char* id;
        float duration;
        float used;
    } cases[] = {
        {"haste", 5.0f, 15.0f}, {"haste", 30.0f, 0.0f}, {"haste", 0.0f, 0.0f}, {"unknown", 5.0f, 0.0f}};
    for (const Case& c : cases)
    {
        // The spawn and the earlier cases leave messages behind. Without emptying the queue the
        // search could find an old powerup word.
        actor->messages.Empty();
        player.AddPowerup(c.id, true, c.duration);
        const StageMessage* sent = FindMessage(actor, g_commandWords.add_powerup_upgrade);
        ASSERT_NE(sent, nullptr);
        EXPECT_STREQ(sent->text.CStr(), c.id);
        EXPECT_TRUE(sent->flag);
        EXPECT_FLOAT_EQ(sent->amount, c.used) << c.id << " " << c.duration;
    }
}

// The charges add up from three sources: 3 from the ability, 1 from the perk modifier and 1 from
// the meta perk, so 5. An ability with 0 activations is unlimited and reads -1, and the bonuses
// must not turn that into a count.
TEST_F(PlayerTest, AbilityChargesCountUsesModifiersAndTheMetaPerk)
{
    rules.abilityIds = {"abilities/dash.nut", "abilities/nova.nut"};
    rules.abilityActivations["abilities/dash.nut"] = 3;
    rules.abilityActivations["abilities/nova.nut"] = 0;
    rules.metaLevels["ability_charges"] = 1;
    // The lookup set below is a lambda without captures, so it can reach these objects only
    // because they are static. Static objects keep their contents, hence the Reset before use.
    static ActorPerks perks;
    static PerkDefinition uses;
    KeyValueStore modifiers;
    modifiers.SetFloat("special_ability_uses_increase", 1.0f);
    uses.InitFromKeyValues("uses", &modifiers);
    perks.Reset();
    perks.AddPerk(&uses);
    // Adding a perk does not by itself bring the summed modifiers up to date, so they are
    // recomputed before the spawn reads them.
    perks.Recompute();
    Actors_SetPerksLookup([](SOActor*) { return &perks; });

    Player player(0);
    player.SetCharacter(kCharacter);
    player.Spawn(&stage);
    EXPECT_EQ(player.abilityTimers.Count(), 2);
    EXPECT_EQ(player.GetAbilityActivationsLeft("abilities/dash.nut"), 5);
    SOActor* actor = player.GetActor(false);
    // The maximum is also written to the actor's store under a key that ends in the ability's id,
    // and the bonuses are included there too.
    EXPECT_EQ(actor->keyValues.GetInteger("ability_activations_max_abilities/dash.nut", 0), 5);
    player.SetAbility("abilities/nova.nut");
    EXPECT_EQ(player.GetAbilityActivationsLeft("abilities/nova.nut"), -1) << "no activations: unlimited";
    // The cooldown is written to the actor's store, and the player reads it through its reference.
    // A null id or an unknown one has no reference and reads 0.
    actor->keyValues.SetFloat("ability_cooldown_timer_abilities/nova.nut", 2.5f);
    EXPECT_EQ(player.GetAbilityCooldown("abilities/nova.nut"), 2.5f);
    EXPECT_EQ(player.GetAbilityCooldown(nullptr), 0.0f);
    EXPECT_EQ(player.GetAbilityCooldown("abilities/none.nut"), 0.0f);
    // The lookup is global. It is taken back so that later tests do not see this test's perks on
    // their actors.
    Actors_SetPerksLookup(nullptr);

    // An id is found by exact comparison; a miss appends an entry with null references.
    AbilityState* added = player.abilityTimers.GetOrAdd("abilities/DASH.nut");
    EXPECT_EQ(added->activationsLeft, nullptr);
    // dash and nova made two entries. The spelling with capitals counts as a third, and asking
    // again for an existing id returns the entry already there.
    EXPECT_EQ(player.abilityTimers.Count(), 3);
    EXPECT_EQ(player.abilityTimers.GetOrAdd("abilities/dash.nut"),
              player.abilityTimers.Find("abilities/dash.nut"));
}

TEST_F(PlayerTest, HudValuesReadZeroOnceTheirActorIsGone)
{
    Player player(0);
    player.SetCharacter(kCharacter);
    player.Spawn(&stage);
    SOActor* actor = player.GetActor(false);
    // Writing through the actor first proves that the getters follow the live store, so the zeros
    // after the deletion cannot come from values that were never linked.
    actor->keyValues.SetFloat("teleport_max_charges", 3.0f);
    actor->keyValues.SetInteger("clip_left", 12);
    EXPECT_EQ(player.GetTeleportMaxCharges(), 3.0f);
    EXPECT_EQ(player.GetClipLeft(), 12);
    stage.DeleteStageObject(actor);
    EXPECT_EQ(player.GetActor(false), nullptr);
    EXPECT_EQ(player.GetTeleportMaxCharges(), 0.0f) << "the references died with the actor's store";
    EXPECT_EQ(player.GetClipLeft(), 0);
}

TEST_F(PlayerTest, PerksStringJoinsWithSemicolons)
{
    Player player(0);
    EXPECT_STREQ(player.GetPerksString().CStr(), "");
    player.perkIds.Add(String("a"));
    player.perkIds.Add(String("bb"));
    // The empty id in the middle must not leave a double separator, so a semicolon is written only
    // between ids that have text.
    player.perkIds.Add(String(""));
    player.perkIds.Add(String("c"));
    EXPECT_STREQ(player.GetPerksString().CStr(), "a;bb;c") << "empty ids are skipped";
    player.ClearPerks();
    EXPECT_EQ(player.perkIds.Count(), 0);
}

// The fixture starts with a spawned hero in the open and a parked mech. The player is owned here
// and deleted in TearDown, while hero and mech are borrowed from the stage.
class PlayerMechTest : public PlayerFixture
{
  protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        player = new Player(0);
        player->SetCharacter(kCharacter);
        player->Spawn(&stage);
        hero = player->GetActor(false);
        ASSERT_NE(hero, nullptr);
        stage.SetObjectPosition(hero, Vector3{240, 240, 0});
        rules.mech = Spawn(kMech, Vector3{60, 60, 0});
        mech = rules.mech;
        // A parked mech is not solid, not visible and cannot be hurt. Mounting has to turn this
        // round, so the tests need the state set explicitly to see the change.
        mech->SetFlags((mech->GetFlags() & ~ACTOR_FLAG_SOLID) | ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR |
                       ACTOR_FLAG_INDESTRUCTIBLE);
    }
    void TearDown() override
    {
        // The player goes before the base fixture is torn down, the reverse of the order in SetUp.
        delete player;
        PlayerFixture::TearDown();
    }

    Player* player = nullptr;
    SOActor* hero = nullptr;
    SOActor* mech = nullptr;
};

// The limit is inclusive: 29 is refused and 30 is enough. GetActor(true) gives the actor in
// control, the mech while riding and the hero otherwise, while GetActor(false) gives the hero in
// both cases.
TEST_F(PlayerMechTest, MountingNeedsThirtyChargeAndSwapsTheActors)
{
    rules.mechCharge = 29.0f;
    player->MountMech(true);
    EXPECT_FALSE(player->IsRidingMech());
    EXPECT_EQ(player->GetActor(true), hero);

    rules.mechCharge = 30.0f;
    // An unusual aim angle shows that the mech takes over the hero's aim instead of starting from
    // its own.
    hero->properties.aimAngle = 1.25f;
    player->MountMech(true);
    ASSERT_TRUE(player->IsRidingMech());
    EXPECT_EQ(player->GetActor(true), mech);
    EXPECT_EQ(player->GetActor(false), hero);
    // The rider is noted by player index, so 0 is a valid rider and not a sign for nobody.
    EXPECT_EQ(rules.mechRider, 0);
    EXPECT_TRUE(mech->HasFlags(ACTOR_FLAG_SOLID));
    EXPECT_FALSE(mech->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE));
    // The hero stays on the stage while its player rides, but as a hidden body that nothing
    // collides with or hurts. It also loses the PLAYER tag and its brain is told to disable.
    EXPECT_FALSE(hero->HasFlags(ACTOR_FLAG_SOLID));
    EXPECT_TRUE(hero->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE | ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR));
    EXPECT_FALSE(HasTag(hero, "PLAYER"));
    EXPECT_NEAR(mech->transform.worldPosition.x, 240.0f, 1e-3f) << "placed where the hero stood";
    EXPECT_EQ(mech->properties.aimAngle, 1.25f);
    EXPECT_EQ(CountMessages(hero, g_commandWords.disable), 1);
    EXPECT_EQ(rules.music, std::vector<std::string>{"MECH_BATTLE"});

    // Mounted already: nothing more.
    player->MountMech(true);
    EXPECT_EQ(rules.music.size(), 1u);
}

// A charge of 50 is well above the limit, so a refusal can come only from the switch or from the
// other rider, player index 1.
TEST_F(PlayerMechTest, MountingIsRefusedWhenDisabledOrTaken)
{
    rules.mechCharge = 50.0f;
    rules.mechDisabled = true;
    player->MountMech(false);
    EXPECT_FALSE(player->IsRidingMech());
    rules.mechDisabled = false;
    rules.mechRider = 1;
    player->MountMech(false);
    EXPECT_FALSE(player->IsRidingMech());
}

// The hero stands at 240, 240. near is 100 away, far is 460 away, hidden is 220 away with the wall
// between, and the friendly one is 100 away on the other side. Of the four, only near may lose hit
// points, and it loses 300.
TEST_F(PlayerMechTest, LeavingHurtsOnlyHostileCreaturesInSightWithinReach)
{
    rules.mechCharge = 150.0f;
    player->MountMech(false);
    ASSERT_TRUE(player->IsRidingMech());
    SOActor* near = Spawn(kMonster, Vector3{340, 240, 0});
    SOActor* far = Spawn(kMonster, Vector3{700, 240, 0});
    SOActor* hidden = Spawn(kMonster, Vector3{240, 460, 0});
    Spawn("actors/player-test/wall.xml", Vector3{240, 340, 0});
    SOActor* friendly = Spawn("actors/player-test/hero.xml", Vector3{140, 240, 0});
    float start = near->GetHitPoints();

    player->DismountMech();
    EXPECT_FALSE(player->IsRidingMech());
    EXPECT_EQ(player->GetActor(true), hero);
    EXPECT_FLOAT_EQ(near->GetHitPoints(), start - 300.0f);
    EXPECT_FLOAT_EQ(far->GetHitPoints(), start);
    EXPECT_FLOAT_EQ(hidden->GetHitPoints(), start) << "behind the wall";
    EXPECT_FLOAT_EQ(friendly->GetHitPoints(), friendly->properties.maxHitPoints);
    // Leaving undoes the swap: the hero gets its tag and solid body back, and the mech stops being
    // solid.
    EXPECT_TRUE(HasTag(hero, "PLAYER"));
    EXPECT_TRUE(hero->HasFlags(ACTOR_FLAG_SOLID));
    EXPECT_FALSE(mech->HasFlags(ACTOR_FLAG_SOLID));
    // The hero is thrown clear, so the length of the velocity is checked and not its direction.
    EXPECT_NEAR(sqrtf(hero->velocity.x * hero->velocity.x + hero->velocity.y * hero->velocity.y), 500.0f,
                1e-2f);
    // Leaving costs charge: it falls from 150 to 50.
    EXPECT_FLOAT_EQ(rules.mechCharge, 50.0f);
    EXPECT_EQ(rules.suppliesDropped, 1);
    EXPECT_TRUE(rules.mechReleased);
    EXPECT_EQ(rules.music, std::vector<std::string>{"BATTLE"});
    // The short shield is sent to the hero as an ordinary powerup word, so it takes effect when
    // the hero handles its messages.
    const StageMessage* shield = FindMessage(hero, g_commandWords.add_powerup_upgrade);
    ASSERT_NE(shield, nullptr);
    EXPECT_STREQ(shield->text.CStr(), "effect_short_shield");
}

TEST_F(PlayerMechTest, TheMechRunningDryThrowsThePlayerOutUnlessTheLevelEnded)
{
    rules.mechCharge = 40.0f;
    player->MountMech(false);
    // A false result from the mech's update means it can carry the rider no longer. With the level
    // ended the player stays mounted all the same, and the next update with the level running
    // again throws the player out.
    rules.mechUpdateResult = false;
    rules.levelEnded = true;
    player->Update(&stage, 0.5f);
    EXPECT_TRUE(player->IsRidingMech());
    // The time step of the player's update has to reach the regeneration unchanged.
    EXPECT_EQ(rules.regenerationDt, 0.5f);
    rules.levelEnded = false;
    player->Update(&stage, 0.5f);
    EXPECT_FALSE(player->IsRidingMech());
}

// A free spot is a free spot wherever it lies: (-1,-1,-1) and the whole negative quadrant are places too.
TEST_F(PlayerMechTest, TheMechMountsOnAFreeSpotAtNegativeCoordinates)
{
    const Vector3 spots[] = {{-1.0f, -1.0f, -1.0f}, {-200.0f, -150.0f, 0.0f}, {-0.5f, -30.0f, 0.0f}};
    for (const Vector3& spot : spots)
    {
        SCOPED_TRACE(spot.x);
        // A player who is already riding cannot mount again, so the ride of the previous spot ends
        // first.
        if (player->IsRidingMech())
        {
            player->DismountMech();
        }
        stage.SetObjectPosition(hero, spot);
        Vector3 place;
        ASSERT_TRUE(player->FindMechPlacement(mech, hero, &place));
        EXPECT_FLOAT_EQ(place.x, spot.x);
        EXPECT_FLOAT_EQ(place.y, spot.y);
        // Each dismount takes charge away, so it is filled up again for every spot.
        rules.mechCharge = 150.0f;
        player->MountMech(false);
        ASSERT_TRUE(player->IsRidingMech());
        EXPECT_NEAR(mech->transform.worldPosition.x, spot.x, 1e-3f);
        EXPECT_NEAR(mech->transform.worldPosition.y, spot.y, 1e-3f);
    }
}

TEST_F(PlayerMechTest, PowerupsKeepTheirEndTimeAcrossTheMount)
{
    static ActorPerks perks;
    static PerkDefinition haste;
    haste.id.Assign("haste");
    haste.duration = 10.0f;
    perks.Reset();
    // The clock must be past 3 s, or the start time three seconds ago would be negative.
    stage.AdvanceClock(5.0f);
    int32_t now = (int32_t)stage.GetTime();
    // Started 3 s ago with 10 s in all: 7 s left.
    perks.AddPowerup(&haste, now - 3000, 10.0f);
    // The lookup returns the same perks for whichever actor is asked, which is enough because only
    // the hero's are to be read.
    Actors_SetPerksLookup([](SOActor*) { return &perks; });
    Player::TransferPowerups(hero, mech);
    Actors_SetPerksLookup(nullptr);
    const StageMessage* sent = FindMessage(mech, g_commandWords.add_powerup_upgrade);
    ASSERT_NE(sent, nullptr);
    EXPECT_STREQ(sent->text.CStr(), "haste");
    // The end time is kept by sending the time already used: 10 s in all with 7 s left gives 3.
    // The mech gets the powerup as a message, and the hero is told once to drop its own so that
    // the effect does not run twice.
    EXPECT_FLOAT_EQ(sent->amount, 3.0f) << "seconds already used";
    EXPECT_EQ(CountMessages(hero, g_commandWords.remove_powerups), 1);
}

TEST_F(PlayerMechTest, PlacementSearchesAroundABlockedSpot)
{
    // The services are copied, changed in one member and set again, so the other members keep the
    // fixture's versions.
    PlayerServices services = Actors_GetPlayerServices();
    // The test stage has no pathfinding: every spot counts as reachable.
    services.isTeleportDestinationValid = [](SOActor*, float, float, void*) { return true; };
    Actors_SetPlayerServices(&services);
    // The wall stands exactly on the hero's spot, so the first choice fails and the search has to
    // move outwards. The direction is left open and only the distance of 120 is checked.
    Spawn("actors/player-test/wall.xml", Vector3{240, 240, 0});
    Vector3 place;
    ASSERT_TRUE(player->FindMechPlacement(mech, hero, &place));
    float dx = place.x - 240.0f;
    float dy = place.y - 240.0f;
    EXPECT_NEAR(sqrtf(dx * dx + dy * dy), 120.0f, 1e-2f);
    EXPECT_FALSE(player->FindMechPlacement(nullptr, hero, &place));

    // Nowhere the hero could stand (no pathfinding on this stage): no place, so no mount.
    services.isTeleportDestinationValid = nullptr;
    Actors_SetPlayerServices(&services);
    EXPECT_FALSE(player->FindMechPlacement(mech, hero, &place));
    rules.mechCharge = 50.0f;
    player->MountMech(false);
    EXPECT_FALSE(player->IsRidingMech());
}

TEST_F(PlayerTest, AbilitiesAndPowerupsFallBackToTheOtherBrainsTables)
{
    // Without the player's own members the ability behaviour's list and the perk manager answer.
    PlayerServices services = Actors_GetPlayerServices();
    // With these four members null the player has to ask elsewhere: abilities come from the
    // behaviour services and perks from the rules hooks set below.
    services.getNumberOfAbilities = nullptr;
    services.getAbility = nullptr;
    services.findAbility = nullptr;
    services.findPerk = nullptr;
    Actors_SetPlayerServices(&services);
    ActorBehaviorServices behaviors;
    behaviors.getNumberOfAbilities = [](void*) { return (int32_t)1; };
    behaviors.getAbility = [](int32_t i, BehaviorAbilityDefinition* out, void*)
    {
        out->id = i == 0 ? "abilities/nova.nut" : nullptr;
        out->numberOfActivations = 3;
        return i == 0;
    };
    // The definition is filled in even when the id does not match, so the returned bool alone
    // tells whether the ability was found.
    behaviors.findAbility = [](const char* id, BehaviorAbilityDefinition* out, void*)
    {
        out->id = "abilities/nova.nut";
        out->numberOfActivations = 3;
        return strcmp(id, "abilities/nova.nut") == 0;
    };
    Actors_SetBehaviorServices(&behaviors);
    // Static again, because the hook is a lambda without captures and returns a pointer to this
    // object.
    static PerkDefinition haste;
    haste.id.Assign("haste");
    haste.duration = 20.0f;
    ActorRulesHooks hooks = Actors_GetRulesHooks();
    hooks.findPerk = [](const char* id, int category, void*) -> PerkDefinition*
    { return category == 1 && strcmp(id, "haste") == 0 ? &haste : nullptr; };
    Actors_SetRulesHooks(&hooks);

    Player player(0);
    player.SetCharacter(kCharacter);
    player.Spawn(&stage);
    EXPECT_EQ(player.abilityTimers.Count(), 1);
    // The spawn creates the cooldown value for each listed ability, before the ability is ever
    // given to the player.
    EXPECT_NE(player.GetActor(false)->keyValues.GetKeyValueFloat("ability_cooldown_timer_abilities/nova.nut"),
              nullptr);
    // The ability starts with the activations its definition gives (not the unbound -1 of a bare id).
    player.SetAbility("abilities/nova.nut");
    EXPECT_EQ(player.GetAbilityActivationsLeft("abilities/nova.nut"), 3);
    SOActor* actor = player.GetActor(false);
    actor->messages.Empty();
    player.AddPowerup("haste", false, 5.0f);
    const StageMessage* sent = FindMessage(actor, g_commandWords.add_powerup_upgrade);
    ASSERT_NE(sent, nullptr);
    // The duration of 20 s now comes from the hook's definition, and the sum is the same as with
    // the player's own table: 20 - 5 = 15.
    EXPECT_FLOAT_EQ(sent->amount, 15.0f);
    Actors_SetBehaviorServices(nullptr);
}

TEST_F(PlayerTest, TheWeaponHangsOnItsBoneAndTheSecondaryCreditsTheAbility)
{
    Player player(0);
    player.SetCharacter(kCharacter);
    player.Spawn(&stage);
    SOActor* hero = player.GetActor(false);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->GetPropWithId("weapon-primary"), nullptr)
        << "no skeleton: nothing mounted, nothing broken";

    // The parents are given by name, so the links are made once all bones are in. The pose is
    // created from the finished skeleton.
    Skeleton skeleton;
    skeleton.AddBone("root", nullptr, Matrix4::Identity());
    skeleton.AddBone("weapon-primary", "root", Matrix4::Identity());
    skeleton.AddBone("weapon-secondary", "root", Matrix4::Identity());
    skeleton.AddBone("chest", "root", Matrix4::Identity());
    skeleton.LinkBoneParents();
    hero->modelInstance.pose = SkeletonPose::Create(&skeleton);

    ActorType* blaster = Load("actors/player-test/weapon.xml");
    ActorType* other = Load("actors/test/crate.xml");
    // The spawn may have laid out the HUD already, so the count is taken here and only the
    // difference is checked. Two weapon changes give two layouts.
    int layouts = rules.hudLayouts;
    player.SetWeapon(blaster);
    ActorPropMount* primary = hero->GetPropWithId("weapon-primary");
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(primary->prop, nullptr);
    EXPECT_EQ(primary->prop->GetActorType(), blaster);
    // Setting a second weapon must remove the first one's actor and not just cover it. One child
    // actor left on the hero shows that.
    player.SetWeapon(other);
    EXPECT_EQ(hero->GetNumberOfChildActors(), 1) << "the old weapon went";
    EXPECT_EQ(hero->GetPropWithId("weapon-primary")->prop->GetActorType(), other);
    EXPECT_EQ(player.GetWeaponType(), other);
    EXPECT_EQ(rules.hudLayouts, layouts + 2);

    ActorPropMount* secondary = hero->AddPropWithId("weapon-secondary", "weapon-secondary", blaster);
    ASSERT_NE(secondary, nullptr);
    player.SetAbility("abilities/dash.nut");
    // The secondary weapon carries the ability's id as its damage dealer, so damage it deals can
    // be credited to the ability.
    EXPECT_STREQ(secondary->prop->keyValues.GetString("damage_dealer_id", ""), "abilities/dash.nut");

    SkeletonPose* pose = hero->modelInstance.pose;
    stage.DeleteStageObject(hero);
    delete pose;
    hero->modelInstance.pose = nullptr;
}
