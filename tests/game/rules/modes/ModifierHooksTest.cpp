// The modifier hooks: shots (bounces, fire and frost variants, extra and backward projectiles), new
// projectiles (piercing, on-hit perks, damage, speed), hits (dodge, resistances, the shield) and the
// shield's regeneration, with the game-wide modifiers standing in for an actor's perks where that does.
#include <cstdlib>

#include "../PerkTestSupport.h"
#include "actors/brains/BrainSupport.h"
#include "actors/collision/ActorPerks.h"
#include "actors/core/ActorRecords.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/TagRegistry.h"
#include "actors/weapons/ProjectileLauncher.h"
#include "rules/modes/ModifierHooks.h"

using namespace rulestest;

namespace
{
// The perks that the look-up below hands out, for the one actor in s_perksOwner. For other actors
// it returns null, and the game-wide modifiers stand in.
ActorPerks* s_perks = nullptr;
SOActor* s_perksOwner = nullptr;

class ModifierHooksTest : public PerkFixture
{
  protected:
    void SetUp() override
    {
        PerkFixture::SetUp();
        Actors_SetPerksLookup([](SOActor* actor) { return actor == s_perksOwner ? s_perks : nullptr; });
        srand(11);
    }

    void TearDown() override
    {
        // The look-up is removed before the pointers are cleared. They can point to locals of the
        // test body, which are gone by now.
        Actors_SetPerksLookup(nullptr);
        s_perks = nullptr;
        s_perksOwner = nullptr;
        PerkFixture::TearDown();
    }

    static void Tag(SOActor* actor, const char* name)
    {
        actor->tags.Set(TagRegistry::Global().FindOrRegister(name));
    }

    // The projectile spread starts at 0, so whatever spread a test finds afterwards was added by
    // the modifiers.
    static ProjectileShot Shot(const char* projectile, int perShot)
    {
        ProjectileShot shot;
        shot.projectileType = ActorTypeRegistry::Global().GetActorType(projectile, false);
        shot.projectilesPerShot = perShot;
        shot.accuracySpread = 0.1f;
        shot.projectileSpread = 0.0f;
        return shot;
    }

    static std::string TypeOf(const ProjectileShot& shot)
    {
        return shot.projectileType != nullptr ? shot.projectileType->GetName() : "";
    }
};

TEST_F(ModifierHooksTest, ExtraAndBackwardProjectilesShareTheShotsDamage)
{
    struct Case
    {
        float perShotIncrease;
        float backfire;
        int projectiles;
        int expectedProjectiles;
        int expectedBackward;
        float expectedFactor;
        float minimumSpread;
    };
    // The backward count is taken from the raised number of projectiles: in the last row int(1 x
    // 3) adds three, and 0.5 x 6 = 3 fly backwards. The third row has no extra projectile, so it
    // keeps its full damage, while its two projectiles still fan out by 2 x 0.3 = 0.6.
    const Case cases[] = {
        // One more projectile: 1 x 1.3 / (1 + 1 - 1 + 1) each, fanned out by at least 0.3 per projectile.
        {1.0f, 0.0f, 1, 2, 0, 0.65f, 0.6f},
        // int(0.4 x 1) adds nothing.
        {0.4f, 0.0f, 1, 1, 0, 1.0f, 0.0f},
        {0.0f, 1.0f, 2, 2, 2, 1.0f, 0.6f},
        // Three extra: 3 x 1.3 / (3 + 3 - 1 + 1.5), and half again as many backwards.
        {1.0f, 0.5f, 3, 6, 3, 0.6f, 1.8f},
    };
    for (const Case& c : cases)
    {
        // The set is shared by the rows, so it is emptied before the next row's values go in.
        global.Clear();
        global.SetFloat("projectiles_per_shot_increase", c.perShotIncrease);
        global.SetFloat("backfire", c.backfire);
        ProjectileShot shot = Shot("actors/projectiles/bullet.xml", c.projectiles);
        // No weapon is passed, so the modifiers can only come from the game-wide set.
        Rules_ApplyShotModifiers(nullptr, &shot);
        EXPECT_EQ(shot.projectilesPerShot, c.expectedProjectiles) << c.perShotIncrease << " " << c.backfire;
        EXPECT_EQ(shot.backwardProjectiles, c.expectedBackward) << c.perShotIncrease << " " << c.backfire;
        EXPECT_NEAR(shot.damageMultiplier, c.expectedFactor, 1e-5f) << c.perShotIncrease;
        // The small allowance covers rounding: a sum of 0.3 steps in float can end just below 1.8.
        EXPECT_GE(shot.projectileSpread + 1e-6f, c.minimumSpread) << c.perShotIncrease;
    }
}

TEST_F(ModifierHooksTest, BouncesAreRaisedNeverLowered)
{
    global.SetFloat("bounces_increase", 2.0f);
    ProjectileShot shot = Shot("actors/projectiles/bullet.xml", 1);
    Rules_ApplyShotModifiers(nullptr, &shot);
    EXPECT_EQ(shot.maxBounces, 2);
    // The shot already has more bounces than the modifier gives. It keeps 5, so the larger value
    // wins; the two are not added up to 7.
    shot.maxBounces = 5;
    Rules_ApplyShotModifiers(nullptr, &shot);
    EXPECT_EQ(shot.maxBounces, 5);
    // A null shot must be accepted and left alone.
    Rules_ApplyShotModifiers(nullptr, nullptr);
}

TEST_F(ModifierHooksTest, FireAndFrostReplaceTheProjectileByItsType)
{
    struct Case
    {
        const char* projectile;
        bool fire;
        bool frost;
        bool epic;
        const char* expected;
    };
    // The projectile's kind picks the ending of the new name, the weapon's EPIC tag the "epic-" in
    // front. A kind without a variant of its own, like the grenade, gets the plain one. When both
    // elements trigger, frost is the result.
    const Case cases[] = {
        {"actors/projectiles/shell-projectile.xml", true, false, false,
         "actors/projectiles/fire-bullets-shell.xml"},
        {"actors/projectiles/gauss-projectile.xml", true, false, false,
         "actors/projectiles/fire-bullets-gauss.xml"},
        {"actors/projectiles/plasma.xml", true, false, false, "actors/projectiles/fire-bullets.xml"},
        {"actors/projectiles/laser.xml", false, true, false, "actors/projectiles/frost-bullets-laser.xml"},
        // The gauss projectile has no frost variant; a fire variant turns into plain frost.
        {"actors/projectiles/gauss-projectile.xml", false, true, false,
         "actors/projectiles/frost-bullets.xml"},
        {"actors/projectiles/grenade.xml", true, true, false, "actors/projectiles/frost-bullets.xml"},
        {"actors/projectiles/grenade.xml", true, false, true, "actors/projectiles/epic-fire-bullets.xml"},
        {"actors/projectiles/grenade.xml", true, true, true, "actors/projectiles/epic-frost-bullets.xml"},
        {"actors/projectiles/grenade.xml", false, false, false, "actors/projectiles/grenade.xml"},
    };
    for (const Case& c : cases)
    {
        global.Clear();
        // A chance of 1 always triggers.
        global.SetFloat("fire_bullets", c.fire ? 1.0f : 0.0f);
        global.SetFloat("frost_bullets", c.frost ? 1.0f : 0.0f);
        // A new weapon for each row, so an EPIC tag does not carry over to the next.
        SOActor weapon;
        if (c.epic)
        {
            Tag(&weapon, "EPIC");
        }
        ProjectileShot shot = Shot(c.projectile, 1);
        Rules_ApplyShotModifiers(&weapon, &shot);
        EXPECT_EQ(TypeOf(shot), c.expected) << c.projectile << " fire " << c.fire << " frost " << c.frost;
    }
}

TEST_F(ModifierHooksTest, FireAndFrostChancesFollowTheirValuesWithFrostWinning)
{
    // Both chances are rolled, and frost replaces fire when both succeed. Fire is therefore left
    // with 0.3 x 0.7 = 0.21 of the shots, while frost keeps its full 0.30.
    global.SetFloat("fire_bullets", 0.3f);
    global.SetFloat("frost_bullets", 0.3f);
    int fire = 0;
    int frost = 0;
    const int shots = 20000;
    for (int i = 0; i < shots; ++i)
    {
        ProjectileShot shot = Shot("actors/projectiles/bullet.xml", 1);
        Rules_ApplyShotModifiers(nullptr, &shot);
        fire += TypeOf(shot) == "actors/projectiles/fire-bullets.xml" ? 1 : 0;
        frost += TypeOf(shot) == "actors/projectiles/frost-bullets.xml" ? 1 : 0;
    }
    // Over 20000 shots the standard deviation is about 0.003, so a tolerance of 0.02 is wide.
    EXPECT_NEAR(frost / (double)shots, 0.30, 0.02);
    EXPECT_NEAR(fire / (double)shots, 0.21, 0.02);
}

TEST_F(ModifierHooksTest, ProjectilesTakeDamageSpeedPiercingAndOnHitIds)
{
    SOActor projectile;
    projectile.SetFlags(ACTOR_FLAG_FRIEND_OR_FOE);
    projectile.properties.damage = 10.0f;
    projectile.properties.maxMoveSpeed = 100.0f;
    projectile.velocity = Vector3{100.0f, 0.0f, 0.0f};
    ActorPerks perks;
    PerkDefinition burning;
    burning.id.Assign("burning");
    burning.modifiers.SetString("bullet_hit_perk", "burn");
    perks.AddPerk(&burning);
    // Only the first projectile has perks of its own. The ability projectile further down gets
    // null from the look-up and goes by the game-wide set.
    s_perks = &perks;
    s_perksOwner = &projectile;
    projectile.properties.customKeyValues = new KeyValueStore();
    projectile.properties.customKeyValues->SetString("on_hit_perk", "freeze");
    // The weapon and ability increases are set together, so a projectile that took the wrong one,
    // or both, would show it in its damage.
    global.SetFloat("weapon_damage_increase", 0.5f);
    global.SetFloat("special_ability_damage_increase", 2.0f);
    global.SetFloat("projectile_speed_increase", 1.0f);
    global.SetFloat("piercing_chance_increase", 1.0f);

    Rules_ApplyProjectileModifiers(&projectile);
    KeyValueStore* store = projectile.properties.customKeyValues;
    // 10 x (1 + 0.5) = 15; the ability increase of 2 has no part in it.
    EXPECT_FLOAT_EQ(projectile.properties.damage, 15.0f);
    EXPECT_FLOAT_EQ(projectile.velocity.x, 200.0f);
    // The speed limit is doubled along with the velocity, 100 x (1 + 1) = 200.
    EXPECT_FLOAT_EQ(projectile.properties.maxMoveSpeed, 200.0f);
    EXPECT_TRUE(store->GetBoolean("pierce_destructible_actors", false));
    // The owner's perk comes first, then the id the projectile carried under "on_hit_perk", joined
    // by a comma.
    EXPECT_STREQ(store->GetString("bullet_hit_perk", nullptr), "burn,freeze");
    // The default is null, so getting an empty text shows that the key is written even when there
    // is nothing to list.
    EXPECT_STREQ(store->GetString("bullet_hit_powerup", nullptr), "");

    // Ability projectiles go by their own modifier.
    SOActor ability;
    Tag(&ability, "ABILITY_PROJECTILE");
    ability.properties.damage = 10.0f;
    Rules_ApplyProjectileModifiers(&ability);
    // 10 x (1 + 2) = 30, without the weapon increase of 0.5.
    EXPECT_FLOAT_EQ(ability.properties.damage, 30.0f);
    Rules_ApplyProjectileModifiers(nullptr);
    // "burning" is declared after "perks" and is destroyed before it, so the collection is emptied
    // while the definition still exists.
    perks.Reset();
    delete projectile.properties.customKeyValues;
    projectile.properties.customKeyValues = nullptr;
    // The test gave this actor no store, so what is freed here was made by the call; if there were
    // none, deleting null would do nothing.
    delete ability.properties.customKeyValues;
    ability.properties.customKeyValues = nullptr;
}

TEST_F(ModifierHooksTest, ShieldRefillsTwoSecondsAfterTheLastHitUpToItsCapacity)
{
    global.SetFloat("shield_max", 15.0f);
    global.SetFloat("shield_regeneration_speed", 10.0f);
    SOActor own;
    // One value per step of one second. The first three bring nothing, the fourth brings 10, the
    // fifth would reach 20 and is cut to the capacity of 15, and the sixth changes nothing.
    const float expected[] = {0.0f, 0.0f, 0.0f, 10.0f, 15.0f, 15.0f};
    for (float left : expected)
    {
        Rules_UpdateEnergyAndShieldRegeneration(&own, 1.0f);
        // The actor starts without a store, so the first update has to create one even while the
        // shield is still at 0.
        EXPECT_FLOAT_EQ(own.properties.customKeyValues->GetFloat("shield_left", -1.0f), left);
    }
    Rules_UpdateEnergyAndShieldRegeneration(nullptr, 1.0f);

    // The mech's energy gains (m - 1) per second as well.
    MechManager& mech = GameDirector::Get().GetMechManager();
    mech.SetEnergy(false, 10.0f);
    global.SetFloat("energy_regeneration_increase", 4.0f);
    Rules_UpdateEnergyAndShieldRegeneration(&own, 0.5f);
    // Here m is 1 + 4 = 5, so half a second adds (5 - 1) x 0.5 = 2 to the 10.
    EXPECT_FLOAT_EQ(mech.GetEnergy(), 12.0f);
    delete own.properties.customKeyValues;
    own.properties.customKeyValues = nullptr;
}
} // namespace
