// Healers mending their friends at an interval, and fragments thrown when an actor starts dying.
#include <map>

#include "BehaviorTestSupport.h"
#include "actors/behaviors/AIBehaviorAreaHeal.h"
#include "actors/types/ActorFlags.h"

namespace
{
using behaviortest::BehaviorFixture;

// Calls the area heal's Update with chosen time steps and compares hit points before and after, so
// that interval, amount and choice of patients can be checked without running the stage. The
// fixture's heal pointer belongs to the healer made last through Healer(), and the tests use it to
// set the radius and timer directly. The last two tests share the fixture but not the healer: they
// check how many fragments a death throws and which message sets them off.
class AreaHealTest : public BehaviorFixture
{
  protected:
    // Each call points heal at the new healer's behaviour, so a test that needs a second healer as
    // a patient makes it with Make() instead.
    SOActor* Healer(float x, float y)
    {
        SOActor* healer = Make("actors/behaviors/healer.xml", x, y);
        heal = Find<AIBehaviorAreaHeal>(healer, "AreaHeal");
        EXPECT_NE(heal, nullptr);
        heal->OnGameStart(healer);
        return healer;
    }
    // One hit point out of 1000 leaves room for the largest heal used here, 120, so the maximum
    // never cuts a result short.
    SOActor* Patient(float x, float y, float hitPoints = 1.0f)
    {
        SOActor* patient = Make("actors/behaviors/imp.xml", x, y);
        patient->properties.maxHitPoints = 1000.0f;
        patient->properties.hitPoints = hitPoints;
        return patient;
    }
    AIBehaviorAreaHeal* heal = nullptr;
};

TEST_F(AreaHealTest, TheDefaultsHealFriendsOverTheHealerEveryTenSeconds)
{
    SOActor* healer = Healer(240.0f, 240.0f);
    SOActor* over = Patient(250.0f, 240.0f);
    SOActor* away = Patient(400.0f, 400.0f);
    // The hero is as close as the healed patient and is hurt too, so being no friend is what
    // excludes him.
    SOActor* hero = Hero(245.0f, 245.0f);
    hero->properties.hitPoints = 10.0f;
    heal->Update(healer, 9.9f);
    EXPECT_FLOAT_EQ(over->GetHitPoints(), 1.0f);
    heal->Update(healer, 0.1f);
    EXPECT_NEAR(over->GetHitPoints(), 101.0f, 1e-3f);
    EXPECT_FLOAT_EQ(away->GetHitPoints(), 1.0f);
    EXPECT_FLOAT_EQ(hero->GetHitPoints(), 10.0f);
    EXPECT_NEAR(heal->timer, 0.0f, 1e-5f);
    ASSERT_EQ(healer->animations.Count(), 1);
    EXPECT_STREQ(healer->animations[0].entry->name.CStr(), "healer");
}

TEST_F(AreaHealTest, TheHealCoversTheWholeTimeSinceTheLastOne)
{
    struct Case
    {
        float timerBefore;
        float dt;
        float healed;
        float timerAfter;
    };
    // The amount is 10 points per second elapsed, not a fixed sum per interval: 9.7 + 0.5 = 10.2 s
    // heals 102, and 12 s heals 120. The timer then keeps 0.2 in the first case and 0 in the
    // second. At 5 s nothing is healed and the time stays on the timer.
    const Case cases[] = {{0.0f, 12.0f, 120.0f, 0.0f}, {9.7f, 0.5f, 102.0f, 0.2f}, {0.0f, 5.0f, 0.0f, 5.0f}};
    for (const Case& c : cases)
    {
        SOActor* healer = Healer(240.0f, 240.0f);
        heal->circleRadius = 100.0f;
        SOActor* patient = Patient(260.0f, 240.0f);
        heal->timer = c.timerBefore;
        heal->Update(healer, c.dt);
        EXPECT_NEAR(patient->GetHitPoints() - 1.0f, c.healed, 1e-3f) << c.timerBefore << " " << c.dt;
        EXPECT_NEAR(heal->timer, c.timerAfter, 1e-4f);
        stage.DeleteStageObject(healer);
        stage.DeleteStageObject(patient);
    }
}

TEST_F(AreaHealTest, HealersProjectilesTheIndestructibleAndTheDeadAreNotHealed)
{
    SOActor* healer = Healer(240.0f, 240.0f);
    heal->circleRadius = 100.0f;
    // All four candidates stand 20 units from the healer, well inside the radius of 100, so
    // distance cannot be why they are skipped.
    SOActor* other = Make("actors/behaviors/healer.xml", 260.0f, 240.0f);
    other->properties.hitPoints = 5.0f;
    SOActor* projectile = Patient(240.0f, 260.0f);
    projectile->SetFlags(projectile->GetFlags() | ACTOR_FLAG_PROJECTILE);
    SOActor* armoured = Patient(220.0f, 240.0f);
    armoured->SetFlags(armoured->GetFlags() | ACTOR_FLAG_INDESTRUCTIBLE);
    SOActor* dead = Patient(240.0f, 220.0f, 0.0f);
    heal->Update(healer, 10.0f);
    EXPECT_FLOAT_EQ(other->GetHitPoints(), 5.0f);
    EXPECT_FLOAT_EQ(projectile->GetHitPoints(), 1.0f);
    EXPECT_FLOAT_EQ(armoured->GetHitPoints(), 1.0f);
    EXPECT_FLOAT_EQ(dead->GetHitPoints(), 0.0f);
    // The animation plays all the same.
    EXPECT_EQ(healer->animations.Count(), 1);
}

TEST_F(AreaHealTest, FragmentCountsAreUniformBetweenTheLimits)
{
    srand(11);
    std::map<int, int> seen;
    for (int i = 0; i < 800; ++i)
    {
        seen[AIBehaviorFragmentsOnDeath::ComputeCount(2, 5)]++;
    }
    // Indexing the map adds a key for each new value, so four keys, together with the check of 2
    // to 5 below, rule out counts outside the limits. 800 draws over four values give 200 each on
    // average.
    ASSERT_EQ(seen.size(), 4u);
    for (int n = 2; n <= 5; ++n)
    {
        EXPECT_NEAR(seen[n], 200, 50) << n;
    }
    EXPECT_EQ(AIBehaviorFragmentsOnDeath::ComputeCount(1, 1), 1);
    // A maximum below the minimum throws the minimum.
    EXPECT_EQ(AIBehaviorFragmentsOnDeath::ComputeCount(4, 2), 4);
}

TEST_F(AreaHealTest, ADyingShellThrowsItsFragments)
{
    SOActor* shell = Make("actors/behaviors/shell.xml", 240.0f, 240.0f);
    AIBehaviorFragmentsOnDeath* fragments = Find<AIBehaviorFragmentsOnDeath>(shell, "FragmentsOnDeath");
    ASSERT_NE(fragments, nullptr);
    // The actor uses the very object held by its type, not a copy, so state kept in this behaviour
    // would be shared between shells.
    EXPECT_EQ(fragments, shell->GetActorType()->properties.behaviors[0]);
    // The launcher fires nothing from a point on the ground; without a muzzle bone the actor itself is it.
    stage.SetObjectPosition(shell, Vector3{240.0f, 240.0f, -30.0f});
    int before = CountActorsOfType("actors/behaviors/imp.xml");
    fragments->OnMessage(shell, Word(g_commandWords.self_destruct));
    EXPECT_EQ(CountActorsOfType("actors/behaviors/imp.xml"), before);
    fragments->OnMessage(shell, Word(g_commandWords.death_start));
    EXPECT_EQ(CountActorsOfType("actors/behaviors/imp.xml"), before + 3);
}
} // namespace
