// Explosion waves: instant and delayed waves, the candidates fixed at creation, the reach of a growing front,
// walls in the line, one hit per actor, the 10 s lifetime, who is hurt and who is pushed and how hard,
// camera shakes by damage, and the rings drawn.
#include <gtest/gtest.h>

#include <vector>

#include "../BrainTestSupport.h"
#include "actors/behaviors/ExplosionManager.h"
#include "actors/types/ActorFlags.h"
#include "world/Geometry.h"

using namespace braintest;

// Binds one explosion manager to the fixture's stage. A created wave waits in a pending list; the
// next Update makes it active and lets it act, so most tests create a wave, step the manager and
// then compare health or velocity.
class ExplosionManagerTest : public BrainFixture
{
  protected:
    void SetUp() override
    {
        // The base has to be set up first, since the manager is then given its stage.
        BrainFixture::SetUp();
        manager.Init(&stage);
    }
    // Fills in the four values that most tests vary and leaves the other parameters at their
    // defaults. A speed of 0 makes the wave instant: it covers its whole radius at once.
    ExplosionParameters Blast(float radius, float damage, float speed, float delay = 0.0f)
    {
        ExplosionParameters p;
        p.radius = radius;
        p.damage = damage;
        p.speed = speed;
        p.delay = delay;
        return p;
    }
    ExplosionManager manager;
};

TEST_F(ExplosionManagerTest, AnInstantWaveActsOnceOnTheFirstUpdateAfterItsDelay)
{
    SOActor* near = Monster(150, 100);
    // 200 units from the centre, twice the radius of the blast.
    SOActor* edge = Monster(300, 100);
    manager.CreateExplosion(nullptr, Vector3{100, 100, 0}, Blast(100, 30, 0));
    EXPECT_EQ(manager.GetNumberOfPendingWaves(), 1);
    EXPECT_EQ(near->GetHitPoints(), 100.0f) << "nothing before the update";
    manager.Update(0.01f);
    EXPECT_EQ(near->GetHitPoints(), 70.0f);
    EXPECT_EQ(near->lastDamage.type, DAMAGE_TYPE_EXPLOSION);
    EXPECT_EQ(edge->GetHitPoints(), 100.0f) << "beyond the radius";
    // An instant wave has no front left to grow, so it leaves the active list in the same update
    // in which it acts.
    EXPECT_EQ(manager.GetNumberOfActiveWaves(), 0) << "gone after acting";

    manager.CreateExplosion(nullptr, Vector3{100, 100, 0}, Blast(100, 30, 0, 0.5f));
    // 0.3 s is less than the delay of 0.5 s. The wave is already active but must not hurt anyone;
    // the second step brings it to 0.6 s and it acts.
    manager.Update(0.3f);
    EXPECT_EQ(near->GetHitPoints(), 70.0f);
    EXPECT_EQ(manager.GetNumberOfActiveWaves(), 1);
    manager.Update(0.3f);
    EXPECT_EQ(near->GetHitPoints(), 40.0f);
    EXPECT_EQ(manager.GetNumberOfActiveWaves(), 0);
}

TEST_F(ExplosionManagerTest, AGrowingFrontHitsEachCandidateOnceAndOnlyCandidatesFromTheStart)
{
    SOActor* close = Monster(170, 100);
    SOActor* farther = Monster(100, 190);
    SOActor* outside = Monster(440, 440); // beyond 100 + 120 at creation
    manager.CreateExplosion(nullptr, Vector3{100, 100, 0}, Blast(100, 10, 50));
    // Now about 85 units from the centre, well within the final radius of 100. If candidates were
    // gathered during growth, the actor would be hit here.
    stage.SetObjectPosition(outside, Vector3{160, 160, 0});
    std::vector<float> closeHealth;
    // At 50 units per second the front needs 2 s to reach 100. The 25 steps cover 2.5 s, which is
    // enough for it to pass every candidate and end.
    for (int i = 0; i < 25; ++i)
    {
        manager.Update(0.1f);
        closeHealth.push_back(close->GetHitPoints());
    }
    EXPECT_EQ(closeHealth.front(), 100.0f) << "the front starts at the centre";
    // The front stays beyond this actor for many more steps, so 90 instead of a lower value shows
    // that a wave remembers whom it has hit.
    EXPECT_EQ(close->GetHitPoints(), 90.0f) << "hit once";
    EXPECT_EQ(farther->GetHitPoints(), 90.0f);
    EXPECT_EQ(outside->GetHitPoints(), 100.0f) << "not a candidate at creation";
    EXPECT_EQ(manager.GetNumberOfActiveWaves(), 0) << "grown past its radius";
}

TEST_F(ExplosionManagerTest, AWallHoldsTheWaveBackUntilTheLineClears)
{
    SOActor* hidden = Monster(300, 100);
    SOActor* wall = Wall(200, 100);
    // The speed is tiny but not 0, since 0 would make the wave instant. The front practically
    // stands still, so the test can set its radius by hand.
    manager.CreateExplosion(nullptr, Vector3{100, 100, -20}, Blast(300, 10, 0.001f));
    const ExplosionWave* wave = nullptr;
    // Only after this update is the wave in the active list, where it can be fetched by index.
    manager.Update(0.1f);
    wave = manager.GetActiveWave(0);
    ASSERT_NE(wave, nullptr);
    // Let the front cover the actor: the wall still blocks.
    const_cast<ExplosionWave*>(wave)->radius = 250.0f;
    manager.Update(0.1f);
    EXPECT_EQ(hidden->GetHitPoints(), 100.0f);
    // The actor's own body would otherwise stop the line drawn to it, so its solid flag is taken
    // off for the check and must be put back.
    EXPECT_TRUE(hidden->HasFlags(ACTOR_FLAG_SOLID)) << "its own flag is restored after the test";
    stage.DeleteStageObject(wall);
    manager.Update(0.1f);
    // The blocked attempts did not count as hits; as soon as the wall is gone, the same wave still
    // reaches the actor.
    EXPECT_EQ(hidden->GetHitPoints(), 90.0f);

    // The lifetime ends a slow wave.
    for (int i = 0; i < 110; ++i)
    {
        // 110 steps add 11 s, past the 10 s lifetime. The radius is still close to 250 of 300, so
        // growth cannot be what ends the wave.
        manager.Update(0.1f);
    }
    EXPECT_EQ(manager.GetNumberOfActiveWaves(), 0);
}

// Places one actor for each rule around a single instant blast. All are within its radius of 200,
// so whatever stays unhurt or unmoved is spared by a rule and not by distance.
TEST_F(ExplosionManagerTest, WhoIsHurtAndWhoIsPushed)
{
    SOActor* owner = Monster(100, 100);
    SOActor* mate = Monster(140, 100);
    SOActor* hero = Hero(100, 160);
    SOActor* runner = Hero(160, 100);
    // The same distance from the centre as the runner, on another side, so the two pushes can be
    // compared directly.
    SOActor* sturdy = Hero(100, 40);
    sturdy->tags.Set(Actors_TagIndex("IMMUNE_TO_IMPULSE"));
    SOActor* coin = Make("actors/ai/pickup.xml", 40, 100);
    SOActor* pillar = Make("actors/ai/post.xml", 100, 220);
    ExplosionParameters p = Blast(200, 10, 0);
    p.pushbackForce = 2.0f;
    p.hurtsOwner = false;
    // Owner and friends are switched off separately; the owner does not count as one of its own
    // friends for this purpose.
    p.hurtsFriends = false;
    p.hurtsPlayers = true;
    manager.CreateExplosion(owner, Vector3{100, 100, 0}, p);
    manager.Update(0.01f);
    EXPECT_EQ(owner->GetHitPoints(), 100.0f);
    EXPECT_EQ(mate->GetHitPoints(), 100.0f) << "a friend";
    EXPECT_EQ(hero->GetHitPoints(), 90.0f);
    EXPECT_EQ(V3Length(owner->velocity), 0.0f);
    EXPECT_EQ(V3Length(mate->velocity), 0.0f) << "the owner's group is never pushed";
    // The push is measured to the middle of the bounding box, which need not be the actor's
    // position. At a distance of about 60 this gives (200 - 60) x 2 = 280, and about 56 for the
    // sturdy hero.
    float d =
        0.5f * (runner->bounds.boxMin.x + runner->bounds.boxMax.x) - 100.0f; // horizontal, to the box centre
    EXPECT_NEAR(runner->velocity.x, (200.0f - d) * 2.0f, 0.5f) << "(max radius - distance) x force";
    EXPECT_NEAR(V3Length(sturdy->velocity), V3Length(runner->velocity) * 0.2f, 1.0f) << "a fifth";
    EXPECT_EQ(V3Length(coin->velocity), 0.0f) << "collectibles stay";
    EXPECT_EQ(V3Length(pillar->velocity), 0.0f) << "static actors stay";

    // Players spared; required flags.
    SOActor* hero2 = Hero(300, 300);
    p.hurtsPlayers = false;
    p.pushbackForce = 0.0f;
    manager.CreateExplosion(nullptr, Vector3{300, 300, 0}, p);
    manager.Update(0.01f);
    EXPECT_EQ(hero2->GetHitPoints(), 100.0f);
    // Players can be hurt again, so the required flag is now the one thing that protects the hero,
    // who is not static.
    p.hurtsPlayers = true;
    p.requiredFlags = ACTOR_FLAG_STATIC;
    manager.CreateExplosion(nullptr, Vector3{300, 300, 0}, p);
    manager.Update(0.01f);
    EXPECT_EQ(hero2->GetHitPoints(), 100.0f);
}

// Without a given amplitude the shake is a tenth of the damage, starting at 50 damage and capped
// at 50: 200 gives 20, while 900 still gives 50. A given amplitude replaces this, so 60 damage
// with amplitude 7 gives 7 and not 6.
TEST_F(ExplosionManagerTest, StrongBlastsShakeTheCamera)
{
    struct Case
    {
        float damage;
        float amplitude;
        int shakes;
        float expected;
    } cases[] = {{49, 0, 0, 0},   {50, 0, 1, 5},   {200, 0, 1, 20},
                 {500, 0, 1, 50}, {900, 0, 1, 50}, {60, 7, 1, 7}};
    for (const Case& c : cases)
    {
        rules.shakes = 0;
        rules.lastShake = 0.0f;
        ExplosionParameters p = Blast(50, c.damage, 0);
        p.shakeCamera = true;
        p.shakeAmplitude = c.amplitude;
        manager.CreateExplosion(nullptr, Vector3{400, 400, 0}, p);
        // No Update has run, so the shake starts when the explosion is created, not when the wave
        // acts.
        EXPECT_EQ(rules.shakes, c.shakes) << c.damage;
        EXPECT_EQ(rules.lastShake, c.expected) << c.damage;
    }
}

TEST_F(ExplosionManagerTest, StartedWavesWithABitmapAreDrawnAsFadingRings)
{
    EXPECT_FLOAT_EQ(ExplosionManager::ComputeRingFade(0.05f), 0.5f);
    EXPECT_FLOAT_EQ(ExplosionManager::ComputeRingFade(0.5f), 1.0f);
    EXPECT_NEAR(ExplosionManager::ComputeRingFade(0.85f), 0.25f, 1e-4f);
    EXPECT_NEAR(ExplosionManager::ComputeRingFade(1.0f), 0.0f, 1e-6f);

    std::vector<ExplosionRing> rings;
    // The drawer is a plain function pointer, so the lambda cannot capture anything; the list
    // reaches it through the user pointer.
    manager.SetRingDrawer([](const ExplosionRing& ring, void* user)
                          { ((std::vector<ExplosionRing>*)user)->push_back(ring); },
                          &rings);
    cv_bitmap_t* bitmap = reinterpret_cast<cv_bitmap_t*>(&rings); // only compared, never drawn here
    ExplosionParameters p = Blast(100, 1, 100, 0.2f);
    p.ringBitmap = bitmap;
    p.ringAlpha = 0.5f;
    manager.CreateExplosion(nullptr, Vector3{50, 60, 0}, p);
    manager.CreateExplosion(nullptr, Vector3{50, 60, 0}, Blast(100, 1, 100)); // no bitmap
    manager.Update(0.1f);
    manager.Draw();
    EXPECT_TRUE(rings.empty()) << "the delay has not run out";
    manager.Update(0.6f);
    manager.Draw();
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].bitmap, bitmap);
    // The front grows by the full 0.6 s, not just the part after the delay: 100 x 0.6 = 60, and
    // twice that is the diameter. Subtracting the delay first would give 100.
    EXPECT_EQ(rings[0].innerDiameter, 120) << "the whole step grows the front";
    EXPECT_EQ(rings[0].bandWidth, 65);
    EXPECT_EQ(rings[0].colour & 0xffffffu, 0x8c8c8cu);
    // The top byte is the alpha: at this stage of growth the fade is 1, so the ring's 0.5 alone
    // gives 127 after truncation. The lower three bytes hold the grey.
    EXPECT_EQ(rings[0].colour >> 24, (uint32_t)(255.0f * 0.5f));
    EXPECT_EQ(rings[0].centreX, 50.0f);
    EXPECT_EQ(rings[0].height, -10.0f);

    // Without a stage nothing happens.
    ExplosionManager idle;
    // This manager never had Init called, so the explosion is dropped at once instead of waiting
    // in the pending list.
    idle.CreateExplosion(nullptr, Vector3{}, p);
    idle.Update(1.0f);
    EXPECT_EQ(idle.GetNumberOfPendingWaves(), 0);
}
