// Pick-ups pulled in, collected and applied by the collector of a player's actor.
#include <cmath>
#include <cstring>

#include "BehaviorTestSupport.h"
#include "actors/behaviors/AIBehaviorCollectible.h"
#include "actors/collision/ActorPerks.h"
#include "actors/types/ActorFlags.h"

namespace
{
using behaviortest::BehaviorFixture;

// Shared helpers for driving a collector by hand. Nothing here runs a game loop: a test places
// actors, moves the stage clock, calls one behaviour and reads the outcome from the actors or from
// the recording fakes (services, players, rules) that the base fixture supplies.
class CollectibleTest : public BehaviorFixture
{
  protected:
    // All pick-ups come from one actor file, and its behaviour parameters are then overwritten, so
    // a test varies the type and values without a file of its own. The default of 25 for
    // value_float is the healing that the health tests count on.
    SOActor* Pickup(float x, float y, const char* type, const char* valueString = "",
                    float valueFloat = 25.0f, int valueInteger = 0)
    {
        SOActor* pickup = Make("actors/behaviors/pickup.xml", x, y);
        AIBehaviorCollectible* collectible = Actors_FindCollectible(pickup);
        EXPECT_NE(collectible, nullptr);
        collectible->parameters.SetString("collectible_type", type);
        collectible->parameters.SetString("value_string", valueString);
        collectible->parameters.SetFloat("value_float", valueFloat);
        collectible->parameters.SetInteger("value_integer", valueInteger);
        collectible->parameters.SetBitmap("flying_bitmap", behaviortest::FakeServices::Fake(77));
        // Reset comes last so that it runs with the overridden parameters in place, not with those
        // loaded from the actor file.
        collectible->Reset();
        return pickup;
    }
    AIBehaviorCollector* CollectorOf(SOActor* actor) { return Find<AIBehaviorCollector>(actor, "Collector"); }
    // One search of the collector, 50 ms after the last one.
    void Search(SOActor* collector)
    {
        // The clock has to move before the update, because the wait between searches is measured
        // on it. A step of 0.05 s is exactly the shortest interval, so each call here makes a
        // search due.
        stage.AdvanceClock(0.05f);
        CollectorOf(collector)->Update(collector, 0.05f);
    }
    // Gives the actor a perk that carries one modifier.
    void GiveModifier(SOActor* actor, const char* id, const char* name, float value, bool flag = false)
    {
        PerkDefinition* definition = new PerkDefinition();
        ModifierSet set;
        // A flag modifier is stored as a boolean and its value argument is ignored; otherwise the
        // value is stored as a float.
        if (flag)
        {
            set.SetBoolean(name, true);
        }
        else
        {
            set.SetFloat(name, value);
        }
        definition->InitFromKeyValues(id, &set);
        // An id that was used before gives up its earlier definition, so the table keeps at most
        // one per id. For a null entry the delete does nothing.
        delete rules.perks[0][id];
        rules.perks[0][id] = definition;
        ActorPerks* perks = Actors_GetPerks(actor);
        // A fatal assertion leaves just this helper, not the calling test, and it compiles here
        // because the helper returns void.
        ASSERT_NE(perks, nullptr);
        perks->AddPerk(definition);
        // Recompute follows AddPerk so that it works on a set that already contains the new perk.
        perks->Recompute();
    }
    // A collected pick-up may still be on the stage while it dies, so any one of the three states
    // counts as taken. The actor must not be null.
    static bool Dead(SOActor* actor) { return !actor->IsLive() || !actor->IsAlive() || actor->IsDying(); }
};

TEST_F(CollectibleTest, TypeNamesAreExactAndCaseSensitive)
{
    // The last three rows are the fallbacks: a lower-case spelling, an empty name and a null
    // pointer each give COLLECTIBLE_NONE.
    const std::pair<const char*, CollectibleType> cases[] = {
        {"HEALTH", COLLECTIBLE_HEALTH},
        {"MECH_PART", COLLECTIBLE_MECH_PART},
        {"WEAPON", COLLECTIBLE_WEAPON},
        {"POWERUP", COLLECTIBLE_POWERUP},
        {"PERK", COLLECTIBLE_PERK},
        {"ABILITY", COLLECTIBLE_ABILITY},
        {"OBJECTIVE", COLLECTIBLE_OBJECTIVE},
        {"CRYSTAL", COLLECTIBLE_CRYSTAL},
        {"ENERGY", COLLECTIBLE_ENERGY},
        {"health", COLLECTIBLE_NONE},
        {"", COLLECTIBLE_NONE},
        {nullptr, COLLECTIBLE_NONE},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CollectibleTypeFromString(c.first), c.second) << (c.first ? c.first : "(null)");
    }
    // The way back gives an empty string for NONE, not a null pointer, so callers can compare or
    // print it directly.
    EXPECT_STREQ(CollectibleTypeToString(COLLECTIBLE_NONE), "");
    EXPECT_STREQ(CollectibleTypeToString(COLLECTIBLE_ENERGY), "ENERGY");
}

// Follows one pick-up through being held, released by distance and refused for lack of need. A
// second one lies inside the search range but outside the pull radius.
TEST_F(CollectibleTest, PullsWhatItsPlayerMayTakeAndLetsGoWhatLeavesItsReach)
{
    SOActor* hero = Player(100.0f, 240.0f);
    // Health pick-ups are wanted only by a hurt player, so the hero starts at half of its 100
    // points.
    hero->properties.hitPoints = 50.0f;
    SOActor* near = Pickup(200.0f, 240.0f, "HEALTH");
    SOActor* far = Pickup(100.0f, 370.0f, "HEALTH");
    Search(hero);
    AIBehaviorCollector* collector = CollectorOf(hero);
    // Fatal on failure, because the next line reads entry 0.
    ASSERT_EQ(collector->held.Count(), 1);
    EXPECT_EQ(collector->held[0].Get(), near);
    // Speed: max move speed 200 x 2.5 x (0.5 + 0.005 x 100), towards the hero.
    EXPECT_NEAR(near->velocity.x, -500.0f, 0.01f);
    // The bracket in the speed formula comes to 1, giving 500. The hero lies to the left at the
    // same height, so all of it goes into negative x and none into y.
    EXPECT_NEAR(near->velocity.y, 0.0f, 0.01f);
    // While held, a pick-up loses gravity, friction and most of its dampening so that it keeps the
    // speed given to it. These changes must be undone on release, as checked further down.
    EXPECT_FALSE(near->HasFlags(ACTOR_FLAG_AFFECTED_BY_GRAVITY));
    EXPECT_FLOAT_EQ(near->properties.dampeningFactor, 0.1f);
    EXPECT_FLOAT_EQ(near->properties.friction, 0.0f);
    // 130 units: found by the search (300) but beyond the pull radius (120), so released at once.
    EXPECT_TRUE(far->HasFlags(ACTOR_FLAG_AFFECTED_BY_GRAVITY));
    EXPECT_FLOAT_EQ(far->velocity.y, 0.0f);

    // Out of reach again: released with its own dampening and friction back.
    stage.SetObjectPosition(near, Vector3{250.0f, 240.0f, 0.0f});
    // At x = 250 the distance is 150 units, past the pull radius of 120, so this search has to let
    // go of it.
    Search(hero);
    EXPECT_EQ(collector->held.Count(), 0);
    EXPECT_TRUE(near->HasFlags(ACTOR_FLAG_AFFECTED_BY_GRAVITY));
    EXPECT_FLOAT_EQ(near->properties.dampeningFactor, 2.0f);
    EXPECT_FLOAT_EQ(near->properties.friction, 0.5f);
    EXPECT_FLOAT_EQ(near->velocity.x, 0.0f);

    // At full health the pick-up is not wanted.
    stage.SetObjectPosition(near, Vector3{200.0f, 240.0f, 0.0f});
    // The pick-up is 100 units away again and could be pulled, which leaves full health as the one
    // reason to refuse it.
    hero->properties.hitPoints = 100.0f;
    Search(hero);
    EXPECT_EQ(collector->held.Count(), 0);
}

// Moves the clock in two unequal steps to find the exact edge of the search interval.
TEST_F(CollectibleTest, SearchesAtMostEvery50Milliseconds)
{
    SOActor* hero = Player(100.0f, 240.0f);
    hero->properties.hitPoints = 50.0f;
    Pickup(200.0f, 240.0f, "HEALTH");
    AIBehaviorCollector* collector = CollectorOf(hero);
    stage.AdvanceClock(0.049f);
    collector->Update(hero, 0.049f);
    EXPECT_EQ(collector->held.Count(), 0);
    // 49 ms + 1 ms reaches 50 ms. This holds only if the early update did not restart the wait;
    // otherwise the second one would find nothing either.
    stage.AdvanceClock(0.001f);
    collector->Update(hero, 0.001f);
    EXPECT_EQ(collector->held.Count(), 1);
}

TEST_F(CollectibleTest, CollectsWithin30UnitsAndWithinOneUnitWithoutPulling)
{
    SOActor* hero = Player(100.0f, 240.0f);
    hero->properties.hitPoints = 50.0f;
    // 20 units is inside the collecting distance of 30, so a single search takes it: 50 + 25 = 75
    // health.
    SOActor* pickup = Pickup(120.0f, 240.0f, "HEALTH");
    Search(hero);
    EXPECT_FLOAT_EQ(hero->GetHitPoints(), 75.0f);
    EXPECT_TRUE(Dead(pickup));
    // A pick-up taken in the same search must not stay behind in the held list.
    EXPECT_EQ(CollectorOf(hero)->held.Count(), 0);
    ASSERT_EQ(services.collected.size(), 1u);
    EXPECT_EQ(services.collected[0], COLLECTIBLE_HEALTH);
    ASSERT_EQ(services.playEvents.size(), 1u);
    EXPECT_EQ(services.playEvents[0], "Collected:Health");

    SOActor* close = Pickup(100.5f, 240.0f, "HEALTH");
    AIBehaviorCollector* collector = CollectorOf(hero);
    // At 0.5 units the pick-up is applied inside this call, 75 + 25 = 100, and the result is still
    // false. False therefore does not mean that nothing was collected.
    EXPECT_FALSE(collector->CollectNearby(hero, close));
    EXPECT_FLOAT_EQ(hero->GetHitPoints(), 100.0f);
    EXPECT_TRUE(Dead(close));
}

TEST_F(CollectibleTest, AnActorWithoutAPlayerNeverCollects)
{
    // Built with Make instead of Player, so it has a collector but no player record. It is badly
    // hurt and close to the pick-up, so neither need nor distance can explain the refusal.
    SOActor* stranger = Make("actors/behaviors/hero.xml", 100.0f, 240.0f);
    stranger->properties.hitPoints = 10.0f;
    SOActor* pickup = Pickup(110.0f, 240.0f, "HEALTH");
    EXPECT_FALSE(AIBehaviorCollector::CanCollect(stranger, pickup));
    EXPECT_FLOAT_EQ(CollectorOf(stranger)->RateCollectible(stranger, pickup), 0.0f);
    Search(stranger);
    EXPECT_FALSE(Dead(pickup));
    EXPECT_TRUE(services.collected.empty());
    // A candidate that is no pick-up rates 1.
    EXPECT_FLOAT_EQ(CollectorOf(stranger)->RateCollectible(stranger, stranger), 1.0f);
}

// Runs the same scene without and with the sharing modifier, which only the collecting player
// carries.
TEST_F(CollectibleTest, SharedHealthHealsEveryLivingPlayerOnce)
{
    for (bool shared : {false, true})
    {
        SOActor* a = Player(100.0f, 100.0f);
        SOActor* b = Player(300.0f, 300.0f);
        a->properties.hitPoints = 40.0f;
        b->properties.hitPoints = 40.0f;
        if (shared)
        {
            GiveModifier(a, "SHARE", "share_powerups", 0.5f);
        }
        SOActor* pickup = Pickup(110.0f, 100.0f, "HEALTH");
        // Applied directly, bypassing the search and its distance rules. Player b is far from the
        // pick-up and can gain health only through sharing.
        AIBehaviorCollector::ApplyPickup(a, pickup);
        EXPECT_FLOAT_EQ(a->GetHitPoints(), 65.0f);
        // The modifier is 0.5, yet b gets the full 25 points: 40 + 25 = 65, not 52.5. The value
        // does not scale the healing.
        EXPECT_FLOAT_EQ(b->GetHitPoints(), shared ? 65.0f : 40.0f) << shared;
        for (SOActor* actor : {a, b, pickup})
        {
            stage.DeleteStageObject(actor);
        }
        // The actors of this round are gone, so the player list is emptied too; the next round
        // must share with its own two players only.
        rules.players.clear();
    }
}

TEST_F(CollectibleTest, MechPartsDropSuppliesOnlyWhileTheMechIsNotFull)
{
    struct Case
    {
        float charge;
        int value;
        float after;
        int drops;
    };
    // First row: 50 + 20 = 70, not full, so supplies drop. Second row: 90 + 20 is capped at 100
    // and nothing drops, although the mech was not full before. The charge after the pick-up
    // decides.
    const Case cases[] = {{50.0f, 20, 70.0f, 1}, {90.0f, 20, 100.0f, 0}};
    SOActor* hero = Player(100.0f, 240.0f);
    for (const Case& c : cases)
    {
        players.mechCharge = c.charge;
        players.suppliesDropped = 0;
        // Each round expects exactly one icon, so those of the previous round are removed first.
        services.icons.clear();
        // The charge comes from the integer value; the float is set to 0 to show that it plays no
        // part.
        SOActor* part = Pickup(110.0f, 240.0f, "MECH_PART", "", 0.0f, c.value);
        ASSERT_TRUE(AIBehaviorCollector::CanCollect(hero, part));
        AIBehaviorCollector::ApplyPickup(hero, part);
        EXPECT_FLOAT_EQ(players.mechCharge, c.after);
        EXPECT_EQ(players.suppliesDropped, c.drops);
        ASSERT_EQ(services.icons.size(), 1u);
        EXPECT_STREQ(services.icons[0].anchor, "mech_button");
        EXPECT_EQ(services.icons[0].command, g_commandWords.mech_part_tutorial);
        EXPECT_EQ(services.icons[0].actor, hero);
        EXPECT_FLOAT_EQ(services.icons[0].endScale, 0.5f);
        stage.DeleteStageObject(part);
    }
    // With a full mech the part is refused before it is applied, so it stays on the stage for
    // later.
    players.mechCharge = 100.0f;
    EXPECT_FALSE(AIBehaviorCollector::CanCollect(hero, Pickup(110.0f, 240.0f, "MECH_PART")));
}

// Refusing the weapon happens while the pick-up is applied, not when it is chosen: the pick-up is
// used up and counted, but the player's weapon and the weapon services stay untouched.
TEST_F(CollectibleTest, WeaponsAreRefusedByTheModifierButStillCollected)
{
    actors::Player* record = nullptr;
    SOActor* hero = Player(100.0f, 240.0f, &record);
    GiveModifier(hero, "NO_WEAPONS", "prevent_weapon_spawns", 0.0f, true);
    SOActor* weapon = Pickup(110.0f, 240.0f, "WEAPON");
    // Goes through the whole search, so the pick-up must also pass the check for what may be
    // collected.
    Search(hero);
    EXPECT_TRUE(Dead(weapon));
    EXPECT_EQ(record->GetWeaponType(), nullptr);
    EXPECT_EQ(services.outdatedRemovals, 0);
    EXPECT_TRUE(services.tutorials.empty());
    ASSERT_EQ(services.collected.size(), 1u);
}

TEST_F(CollectibleTest, AWeaponBecomesThePrimaryAndItsTutorialShowsOnce)
{
    actors::Player* record = nullptr;
    SOActor* hero = Player(100.0f, 240.0f, &record);
    SOActor* weapon = Pickup(110.0f, 240.0f, "WEAPON");
    // The weapon type recorded for the player is the actor type of the pick-up itself, so the
    // pick-up doubles as the description of the weapon.
    AIBehaviorCollector::ApplyPickup(hero, weapon);
    EXPECT_EQ(record->GetWeaponType(), weapon->GetActorType());
    EXPECT_EQ(services.outdatedRemovals, 1);
    EXPECT_EQ(services.suppliesCounted, 1);
    EXPECT_EQ(Queued(hero, g_commandWords.weapon_changed).size(), 1u);
    ASSERT_EQ(services.tutorials.size(), 1u);
    EXPECT_EQ(services.tutorials[0], "WEAPON:TutorialOverlay_Weapon");
    // The profile entry is what remembers that the overlay was shown. With it at 0, the second
    // weapon below adds no tutorial.
    EXPECT_EQ(players.profile["UI_HINTS/weapon_overlay/show"], "0");
    ASSERT_EQ(services.playEvents.size(), 1u);
    EXPECT_EQ(services.playEvents[0], "Collected:Weapon:actors/behaviors/pickup.xml");
    AIBehaviorCollector::ApplyPickup(hero, Pickup(110.0f, 240.0f, "WEAPON"));
    EXPECT_EQ(services.tutorials.size(), 1u);

    // Riding the mech or a weapon lock keeps weapons away.
    record->weaponLock = true;
    EXPECT_FALSE(AIBehaviorCollector::CanCollect(hero, weapon));
}

TEST_F(CollectibleTest, SharedPowerupsReachEveryPlayerWithOneTutorial)
{
    PlayerPerkInfo info;
    info.duration = 10.0f;
    info.icon = behaviortest::FakeServices::Fake(5);
    // This is the one powerup entered in the fake, which is why the name used at the end counts as
    // unknown.
    players.perks["1:speed"] = info;
    SOActor* a = Player(100.0f, 100.0f);
    SOActor* b = Player(300.0f, 300.0f);
    GiveModifier(a, "SHARE", "share_powerups", 1.0f);
    AIBehaviorCollector::ApplyPickup(a, Pickup(110.0f, 100.0f, "POWERUP", "speed"));
    EXPECT_EQ(Queued(a, g_commandWords.add_powerup_upgrade).size(), 1u);
    // Player b stands far away and still gets its own message: sharing ignores distance. The
    // tutorial, by contrast, is shown once for the whole group.
    EXPECT_EQ(Queued(b, g_commandWords.add_powerup_upgrade).size(), 1u);
    ASSERT_EQ(services.icons.size(), 2u);
    // Every icon flies to the collecting player's slot.
    EXPECT_EQ(services.iconAnchors[0], "player_0_powerups");
    EXPECT_EQ(services.iconAnchors[1], "player_0_powerups");
    EXPECT_EQ(services.tutorials.size(), 1u);
    EXPECT_EQ(services.playEvents.back(), "Collected:Powerup:speed");

    // An unknown powerup gives nothing but the play event.
    AIBehaviorCollector::ApplyPickup(a, Pickup(110.0f, 100.0f, "POWERUP", "nothing"));
    // Nothing delivers the queue in between, so the first message is still waiting. A count of 1
    // means that the unknown powerup added none.
    EXPECT_EQ(Queued(a, g_commandWords.add_powerup_upgrade).size(), 1u);
    EXPECT_EQ(services.playEvents.back(), "Collected:Powerup:nothing");
}

TEST_F(CollectibleTest, PerkPickupsNeedAnIdAndTakeTheirLabelFromThePerk)
{
    SOActor* hero = Player(100.0f, 240.0f);
    // A perk pick-up with an empty value_string has nothing to give, so it is refused until a
    // message names a perk.
    SOActor* empty = Pickup(110.0f, 240.0f, "PERK", "");
    EXPECT_FALSE(AIBehaviorCollector::CanCollect(hero, empty));

    rules.AddPerk(0, "ARMOR", "damage_resistance", 0.2f);
    services.perkNames["ARMOR"] = "Thick Skin";
    AIBehaviorCollectible* collectible = Actors_FindCollectible(empty);
    // One message changes three things together: the stored id, the display name built from the
    // perk's name, and the tooltip. The perk has to be in the rules beforehand.
    collectible->OnMessage(empty, Word(g_commandWords.add_perk_upgrade, false, "ARMOR"));
    EXPECT_STREQ(collectible->parameters.GetString("value_string", ""), "ARMOR");
    EXPECT_STREQ(collectible->parameters.GetString("display_name", ""), "Perk: Thick Skin");
    EXPECT_EQ(services.tooltips[empty], "Perk: Thick Skin");
    EXPECT_TRUE(AIBehaviorCollector::CanCollect(hero, empty));

    // An id that the rules do not know is ignored, and the pick-up keeps the perk it already had.
    collectible->OnMessage(empty, Word(g_commandWords.add_perk_upgrade, false, "NO_SUCH_PERK"));
    EXPECT_STREQ(collectible->parameters.GetString("value_string", ""), "ARMOR");
}

TEST_F(CollectibleTest, ThePerkOfTheOwnKeyValueArrivesAtGameStart)
{
    rules.AddPerk(0, "ARMOR", "damage_resistance", 0.2f);
    SOActor* pickup = Pickup(110.0f, 240.0f, "PERK");
    pickup->keyValues.SetString("collectible_value_string", "ARMOR");
    // The start of the game does not apply the perk at once; the pick-up queues a message to
    // itself carrying the id.
    Actors_FindCollectible(pickup)->OnGameStart(pickup);
    std::vector<StageMessage> sent = Queued(pickup, g_commandWords.add_perk_upgrade);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_STREQ(sent[0].text.CStr(), "ARMOR");
    // The tooltip is still the old one because the queued message has not been delivered yet.
    EXPECT_EQ(services.tooltips[pickup], "Medkit");
}

TEST_F(CollectibleTest, EachSimplePickupIsAppliedOnce)
{
    using behaviortest::FakeServices;
    SOActor* hero = Player(100.0f, 240.0f);
    struct Case
    {
        const char* type;
        // A pointer to member names the counter that each row should raise, so one loop can check
        // three different services.
        int FakeServices::*counter;
        const char* anchor;
    };
    const Case cases[] = {
        {"CRYSTAL", &FakeServices::crystals, "crystal_helper"},
        {"ENERGY", &FakeServices::energyPoints, "battery_helper"},
        {"OBJECTIVE", &FakeServices::levelCompleted, nullptr},
    };
    for (const Case& c : cases)
    {
        // Icons are cleared per round, but the counters and the collected list are not. The totals
        // after the loop therefore show whether anything was taken twice.
        services.icons.clear();
        services.iconAnchors.clear();
        SOActor* pickup = Pickup(110.0f, 240.0f, c.type);
        Search(hero);
        EXPECT_TRUE(Dead(pickup)) << c.type;
        // The member access in c.counter binds tighter than the pointer-to-member operator, so no
        // parentheses are needed.
        EXPECT_EQ(services.*c.counter, 1) << c.type;
        if (c.anchor != nullptr)
        {
            ASSERT_EQ(services.iconAnchors.size(), 1u) << c.type;
            EXPECT_EQ(services.iconAnchors[0], c.anchor);
        }
        else
        {
            // No bitmap A on the pick-up: no icon.
            EXPECT_TRUE(services.icons.empty());
        }
    }
    // NONE is never collected.
    SOActor* none = Pickup(110.0f, 240.0f, "SOMETHING");
    Search(hero);
    EXPECT_FALSE(Dead(none));
    // The collected ones lie dying next to the hero through every later search and are not taken again.
    EXPECT_EQ(services.crystals, 1);
    EXPECT_EQ(services.energyPoints, 1);
    EXPECT_EQ(services.collected.size(), 3u);
}

TEST_F(CollectibleTest, TheFirstCollectorToHoldAPickupKeepsIt)
{
    SOActor* a = Player(100.0f, 240.0f);
    SOActor* b = Player(300.0f, 240.0f);
    // Halfway between the players, 100 units from each, so either could pull it and the order of
    // the searches decides.
    SOActor* pickup = Pickup(200.0f, 240.0f, "CRYSTAL");
    Search(a);
    // The clock has already moved 50 ms for the first player, so this collector can search at the
    // same moment without another step.
    CollectorOf(b)->Update(b, 0.0f);
    EXPECT_EQ(CollectorOf(a)->held.Count(), 1);
    EXPECT_EQ(CollectorOf(b)->held.Count(), 0);
    // Negative x is the direction of the first player; the second one has not turned the pick-up
    // around.
    EXPECT_LT(pickup->velocity.x, 0.0f);

    // Death lets go: gravity back, stopped, and the other collector may take it.
    CollectorOf(a)->OnMessage(a, Word(g_commandWords.death_start));
    EXPECT_EQ(CollectorOf(a)->held.Count(), 0);
    EXPECT_TRUE(pickup->HasFlags(ACTOR_FLAG_AFFECTED_BY_GRAVITY));
    EXPECT_FLOAT_EQ(pickup->velocity.x, 0.0f);
    // Another 50 ms pass here, which makes the second collector's next search due.
    Search(b);
    EXPECT_EQ(CollectorOf(b)->held.Count(), 1);
}

TEST_F(CollectibleTest, APickupRemovedUncollectedIsLogged)
{
    SOActor* pickup = Pickup(110.0f, 240.0f, "CRYSTAL");
    // The message goes straight to the behaviour of a pick-up nobody took. Its log entry has the
    // bare file name, while a collected weapon is logged with its full path.
    Actors_FindCollectible(pickup)->OnMessage(pickup, Word(g_commandWords.self_destruct));
    ASSERT_EQ(services.playEvents.size(), 1u);
    EXPECT_EQ(services.playEvents[0], "NotCollected:CRYSTAL:pickup.xml");
}

TEST_F(CollectibleTest, PickupsSpinAndWeaponsRock)
{
    SOActor* crystal = Pickup(110.0f, 240.0f, "CRYSTAL");
    AIBehaviorCollectible* spin = Actors_FindCollectible(crystal);
    spin->Update(crystal, 1.0f);
    // A quarter turn for one second of update time.
    EXPECT_NEAR(crystal->transform.angles.z, 3.14159265f / 2.0f, 1e-4f);
    SOActor* weapon = Pickup(200.0f, 240.0f, "WEAPON");
    weapon->age = 0.5f;
    Actors_FindCollectible(weapon)->Update(weapon, 0.1f);
    // The rocking follows the actor's age, not the time step: age 0.5 gives cos(1.0), about 0.54,
    // and half of that is 0.27 radians. The step of 0.1 does not enter.
    EXPECT_NEAR(weapon->transform.angles.z, 0.5f * cosf(1.0f), 1e-4f);
    EXPECT_NEAR(weapon->transform.angles.x, 1.5707964f, 1e-6f);
    EXPECT_FLOAT_EQ(weapon->transform.scale, 1.5f);
}
} // namespace
