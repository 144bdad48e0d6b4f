// The projectile launcher: launch frames and heights, headings, the spread cone and the fan layout, and what
// each new projectile takes over from the shot.
#include <gtest/gtest.h>

#include "../WeaponsTestSupport.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/weapons/ProjectileLauncher.h"

using namespace weapontest;

namespace
{
const char* kShooter = "actors/weapons/shooter.xml";
const char* kBolt = "actors/weapons/bolt.xml";
const char* kPellet = "actors/weapons/pellet.xml";
const char* kPlain = "actors/weapons/plain.xml";
const float kPi = 3.14159265f;
} // namespace

class ProjectileLauncherTest : public WeaponStageFixture
{
  protected:
    void SetUp() override
    {
        WeaponStageFixture::SetUp();
        // A shooter without a model launches from its own origin, heading along its local +y.
        shooter = Spawn(kShooter, Vector3{200, 200, -50}, 0.3f);
        ASSERT_NE(shooter, nullptr);
        shot.projectileType = Load(kBolt);
        // Without the accuracy spread the heading is exact, so the tests can use tight tolerances.
        // Tests that want a spread set their own.
        shot.accuracySpread = 0.0f;
    }
    // Local +y lies a quarter turn ahead of the x axis from which angles are measured, hence the
    // added pi/2.
    float ShooterHeading() const { return 0.3f + kPi / 2.0f; }
    // Every projectile on the stage but the shooter.
    std::vector<SOActor*> Projectiles()
    {
        std::vector<SOActor*> list;
        for (int i = 0; i < stage.GetNumberOfActors(); ++i)
        {
            SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
            // Null entries are skipped as well as the shooter, and the others keep the stage's
            // order, which the volley test relies on to tell forward from backward.
            if (actor != nullptr && actor != shooter)
            {
                list.push_back(actor);
            }
        }
        return list;
    }

    SOActor* shooter = nullptr;
    ProjectileShot shot;
    ProjectileLauncher launcher;
};

TEST_F(ProjectileLauncherTest, TheRecordStartsFromTheDocumentedDefaults)
{
    ProjectileShot fresh;
    EXPECT_EQ(fresh.projectileType, nullptr);
    EXPECT_EQ(fresh.damageMultiplier, 1.0f);
    EXPECT_EQ(fresh.clipSize, 20);
    EXPECT_EQ(fresh.projectilesPerShot, 1);
    EXPECT_EQ(fresh.accuracySpread, 0.1f);
    EXPECT_EQ(fresh.projectileSpeed, 500.0f);
    EXPECT_STREQ(fresh.boneName.CStr(), "muzzle");
}

TEST_F(ProjectileLauncherTest, ASingleShotWithoutSpreadFliesAlongTheHeadingAtNinetyToHundredTenPercent)
{
    // Twenty shots are more than the pool can serve. The shooter takes one of the 16 places, which
    // leaves 15 projectiles, and the remaining shots simply produce nothing.
    for (int i = 0; i < 20; ++i)
    {
        launcher.Fire(shooter, shot);
    }
    std::vector<SOActor*> list = Projectiles();
    ASSERT_EQ(list.size(), 15u) << "the fixture's pool holds 16 actors";
    for (SOActor* p : list)
    {
        EXPECT_NEAR(AngleDiff(Heading(p), ShooterHeading()), 0.0f, 1e-5f);
        EXPECT_NEAR(AngleDiff(p->transform.angles.z, ShooterHeading()), 0.0f, 1e-5f);
        // Each projectile's speed varies by up to a tenth around the default of 500, giving 450 to
        // 550. The small margin covers rounding.
        EXPECT_GE(Speed(p), 450.0f - 0.01f);
        EXPECT_LE(Speed(p), 550.0f + 0.01f);
        EXPECT_EQ(p->velocity.z, 0.0f);
    }
}

TEST_F(ProjectileLauncherTest, FanLayouts)
{
    struct Case
    {
        int count;
        float spread;
        int index;
        // Expected offset from the heading and the tolerance around it.
        float offset;
        float tolerance;
        bool eitherSide;
    };
    // For a pair with spread 0.8 the lean is 0.8 / 4 = 0.2. A fan of three with spread 0.6 runs
    // from -0.3 to 0.3, half the spread on each side, and its tolerance of 0.16 admits a random
    // share. An index of -1 stands for the first backward projectile.
    const Case cases[] = {
        {2, 0.8f, 0, 0.0f, 1e-5f, false},
        // The second of a pair leans by a quarter of the spread to one side or the other.
        {2, 0.8f, 1, 0.2f, 0.01f, true},
        {3, 0.6f, 0, -0.3f, 0.16f, false},
        {3, 0.6f, 1, 0.0f, 0.16f, false},
        {3, 0.6f, 2, 0.3f, 0.16f, false},
        // No spread: every projectile of the fan flies straight.
        {4, 0.0f, 3, 0.0f, 1e-5f, false},
        // Backward projectiles use the forward count's fan and turn by half a turn.
        {1, 0.0f, -1, kPi, 1e-5f, false},
    };
    for (const Case& c : cases)
    {
        shot.projectilesPerShot = c.count;
        shot.projectileSpread = c.spread;
        bool left = false;
        bool right = false;
        // The side on which the second of a pair leans changes from launch to launch, so each case
        // is repeated to let both come up.
        for (int i = 0; i < 12; ++i)
        {
            SOActor* p = launcher.LaunchOne(shooter, shot, Vector3{0, 1, 0}, c.index);
            ASSERT_NE(p, nullptr);
            float off = AngleDiff(Heading(p), ShooterHeading());
            if (c.eitherSide)
            {
                EXPECT_NEAR(fabsf(off), c.offset, c.tolerance) << c.count << "/" << c.index;
                (off > 0 ? left : right) = true;
            }
            else
            {
                // Taking the difference once more makes pi and -pi equal, which the backward case
                // needs.
                EXPECT_NEAR(AngleDiff(off, c.offset), 0.0f, c.tolerance) << c.count << "/" << c.index;
            }
            // The seven cases launch 84 projectiles in all, so each is removed at once to keep the
            // pool of 16 from running out.
            stage.DeleteStageObject(p);
        }
        if (c.eitherSide)
        {
            EXPECT_TRUE(left && right) << "both sides come up";
        }
    }
}

TEST_F(ProjectileLauncherTest, AVolleyWithABackwardProjectileSendsOneEachWay)
{
    // The backward projectile is added to the default single forward one and does not replace it,
    // so one shot yields two.
    shot.backwardProjectiles = 1;
    launcher.Fire(shooter, shot);
    std::vector<SOActor*> list = Projectiles();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NEAR(AngleDiff(Heading(list[0]), ShooterHeading()), 0.0f, 1e-5f);
    EXPECT_NEAR(fabsf(AngleDiff(Heading(list[1]), ShooterHeading())), kPi, 1e-5f);
}

TEST_F(ProjectileLauncherTest, TheSpreadConeIsClampedToAQuarterTurnAndFlatVertically)
{
    // A spread this small is treated as none, and the deviation is exactly straight ahead.
    EXPECT_EQ(ProjectileLauncher::ConeDeviation(0.0000005f).y, 1.0f);
    float widest = 0.0f;
    for (int i = 0; i < 500; ++i)
    {
        // A full turn is asked for, far beyond the limit, so the samples show the clamped cone.
        // Five hundred of them make it likely that one comes close to its edge.
        Vector3 d = ProjectileLauncher::ConeDeviation(2.0f * kPi);
        // x = g cos phi with |g| <= pi/2; y = |cos g|.
        EXPECT_LE(fabsf(d.x), kPi / 2.0f + 1e-5f);
        EXPECT_GE(d.y, 0.0f);
        EXPECT_LE(fabsf(d.z), 0.2f + 1e-6f);
        widest = fmaxf(widest, fabsf(d.x));
    }
    EXPECT_GT(widest, 1.3f) << "the clamp is pi/2, not less";
}

TEST_F(ProjectileLauncherTest, TheDirectionIsTheTurnedSumOfBothDeviations)
{
    // Both deviations are straight ahead, so their sum points along the given heading of 0.5
    // whatever its length.
    Vector3 d = ProjectileLauncher::ComputeDirection(Vector3{0, 1, 0}, Vector3{0, 1, 0}, 0.5f);
    EXPECT_NEAR(d.x, cosf(0.5f), 1e-6f);
    EXPECT_NEAR(d.y, sinf(0.5f), 1e-6f);
    // Halfway between a straight and a sideways deviation.
    d = ProjectileLauncher::ComputeDirection(Vector3{0, 1, 0}, Vector3{1, 0, 0}, kPi / 2.0f);
    // (0, 1) + (1, 0) = (1, 1) leans 45 degrees to the right of straight ahead, so a heading of
    // pi/2 becomes pi/4.
    EXPECT_NEAR(atan2f(d.y, d.x), kPi / 4.0f, 1e-5f);
    // Opposite deviations cancel out. The result is then a zero vector and not a division by a
    // length of zero.
    d = ProjectileLauncher::ComputeDirection(Vector3{0, 1, 0}, Vector3{0, -1, 0}, 1.0f);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
}

TEST_F(ProjectileLauncherTest, NothingLeavesALaunchPointAtOrBelowTenUnitsAboveTheGround)
{
    // The shooter has no model, so its own z is the launch height. Exactly 10 units up is still
    // refused, while 10.5 is enough.
    const struct
    {
        float z;
        bool launches;
    } cases[] = {{-10.0f, false}, {0.0f, false}, {-10.5f, true}};
    for (const auto& c : cases)
    {
        stage.SetObjectPosition(shooter, Vector3{200, 200, c.z});
        SOActor* p = launcher.LaunchOne(shooter, shot, Vector3{0, 1, 0}, 0);
        EXPECT_EQ(p != nullptr, c.launches) << c.z;
        if (p != nullptr)
        {
            EXPECT_EQ(p->transform.position.z, c.z);
            stage.DeleteStageObject(p);
        }
    }
    shot.projectileType = nullptr;
    EXPECT_EQ(launcher.LaunchOne(shooter, shot, Vector3{0, 1, 0}, 0), nullptr);
}

TEST_F(ProjectileLauncherTest, AnEmptyBoneLaunchesFortyScaledUnitsAboveTheShooterAlongItsOwnY)
{
    SOActor* ground = Spawn(kShooter, Vector3{100, 100, 0}, 0.0f);
    ASSERT_NE(ground, nullptr);
    // The launch height grows with the shooter's scale: 40 * 2 = 80 units up, which is z = -80.
    stage.SetObjectScale(ground, 2.0f);
    shot.boneName.Assign("");
    SOActor* p = launcher.LaunchOne(ground, shot, Vector3{0, 1, 0}, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->transform.position.x, 100.0f, 1e-4f);
    EXPECT_NEAR(p->transform.position.y, 100.0f, 1e-4f);
    EXPECT_NEAR(p->transform.position.z, -80.0f, 1e-4f);
    EXPECT_NEAR(AngleDiff(Heading(p), kPi / 2.0f), 0.0f, 1e-5f);
}

TEST_F(ProjectileLauncherTest, TheProjectileTakesOwnerGroupSpeedsDamageAndItsMultiplier)
{
    shot.damageMultiplier = 1.5f;
    shot.projectileSpeed = 800.0f;
    SOActor* p = launcher.LaunchOne(shooter, shot, Vector3{0, 1, 0}, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->owner.Get(), shooter);
    EXPECT_EQ(p->properties.friendGroup.group_id, shooter->properties.friendGroup.group_id);
    EXPECT_EQ(p->properties.maxMoveSpeed, 800.0f);
    // The acceleration is set to twice the shot's speed: 2 * 800 = 1600.
    EXPECT_EQ(p->properties.moveAcceleration, 1600.0f);
    // The bolt's own damage of 10 is multiplied once, 10 * 1.5 = 15, and the factor is also stored
    // on the projectile as a key value.
    EXPECT_EQ(p->properties.damage, 15.0f);
    EXPECT_EQ(p->keyValues.GetFloat("damage_multiplier", 0.0f), 1.5f);
}

TEST_F(ProjectileLauncherTest, BouncesAndPiercingFlagsMergeWithTheProjectileTypes)
{
    struct Case
    {
        const char* type;
        int32_t expectedBounces;
        // -1: the key stays absent.
        int expectedPierce;
    };
    // The shot asks for 2 bounces. The bolt ends up with 5, while the other two types take the
    // shot's 2. The shot's piercing flag is seen only on the bolt; it does not create the key on
    // the others.
    const Case cases[] = {{kBolt, 5, 1}, {kPellet, 2, -1}, {kPlain, 2, -1}};
    shot.maxBounces = 2;
    shot.pierceDestructibleActors = true;
    for (const Case& c : cases)
    {
        shot.projectileType = Load(c.type);
        SOActor* p = launcher.LaunchOne(shooter, shot, Vector3{0, 1, 0}, 0);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->properties.customKeyValues, nullptr);
        EXPECT_EQ(p->properties.customKeyValues->GetInteger("max_bounces", -1), c.expectedBounces) << c.type;
        KeyValueBoolean* pierce =
            p->properties.customKeyValues->GetKeyValueBoolean("pierce_destructible_actors");
        // An absent key is mapped to -1 so that it can be told apart from a key that is present
        // but false.
        EXPECT_EQ(pierce == nullptr ? -1 : (int)pierce->value, c.expectedPierce) << c.type;
        stage.DeleteStageObject(p);
    }
    // The type's own store is left alone.
    EXPECT_EQ(Load(kPlain)->properties.customKeyValues == nullptr ||
                  Load(kPlain)->properties.customKeyValues->GetKeyValue("max_bounces") == nullptr,
              true);
}

TEST_F(ProjectileLauncherTest, AimingAtTheTargetOverridesTheMuzzle)
{
    // The target lies straight along -y from the shooter, a heading of -pi/2, whereas the shooter
    // itself faces 0.3 + pi/2. The two are far enough apart to show which one was used.
    SOActor* target = Spawn(kShooter, Vector3{200, 100, 0});
    ASSERT_NE(target, nullptr);
    shooter->properties.target.Set(target);
    shot.alwaysShootTowardsTarget = true;
    SOActor* p = launcher.LaunchOne(shooter, shot, Vector3{0, 1, 0}, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(AngleDiff(Heading(p), -kPi / 2.0f), 0.0f, 1e-5f);
}

TEST_F(ProjectileLauncherTest, PerksSeeEveryNewProjectile)
{
    // The counter is static so that the lambda can reach it without a capture. It is set to zero
    // separately, because a static keeps its value if the test is repeated in one run.
    static int seen = 0;
    seen = 0;
    ActorRulesHooks hooks;
    hooks.applyPerksToProjectile = [](SOActor* projectile, void*)
    {
        ++seen;
        projectile->properties.damage = 99.0f;
    };
    Actors_SetRulesHooks(&hooks);
    shot.projectilesPerShot = 3;
    launcher.Fire(shooter, shot);
    // The hooks object is local, so it is taken out again before it goes out of scope.
    Actors_SetRulesHooks(nullptr);
    EXPECT_EQ(seen, 3);
    for (SOActor* p : Projectiles())
    {
        // The value written by the hook is still there after the launch, so the hook runs after
        // the launcher has set the damage and has the last word on it.
        EXPECT_EQ(p->properties.damage, 99.0f);
    }
}
