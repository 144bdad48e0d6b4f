// Beams: the straight beam's growth, bending, wall cut, damage over time and retraction; the targeted beam's
// damage delay and lost lock; curve sampling; and the beam weapon's energy drain, reloads and single beam.
#include <gtest/gtest.h>

#include "../WeaponsTestSupport.h"
#include "actors/weapons/AIBehaviorBeamWeapon.h"
#include "actors/weapons/ActorAIBeam.h"
#include "actors/weapons/ActorAIProjectile.h"
#include "actors/weapons/LoopingSoundList.h"

using namespace weapontest;

namespace
{
const char* kBody = "actors/weapons/shooter.xml";
const float kPi = 3.14159265f;
} // namespace

// Sets up an owner and a weapon at the same spot and steps beams by hand. The beam belongs to the
// weapon and the weapon to the root, and aiming goes through the root: the tests turn root's aim
// angle, not the beam.
class BeamTest : public WeaponStageFixture
{
  protected:
    void SetUp() override
    {
        WeaponStageFixture::SetUp();
        // The brain has to be registered before a beam is spawned, since the beam actor gets its
        // ai from its definition.
        ActorAIRegistry::Global().Register(new ActorAIBeam());
        root = Spawn(kBody, Vector3{100, 100, 0});
        weapon = Spawn(kBody, Vector3{100, 100, 0});
        ASSERT_NE(root, nullptr);
        ASSERT_NE(weapon, nullptr);
        weapon->owner.Set(root);
    }
    void TearDown() override
    {
        LoopingSoundList::Global().StopAll();
        WeaponStageFixture::TearDown();
    }
    // The owner is set before OnGameStart because the beam takes its friend group from the root,
    // which it reaches through the weapon.
    SOActor* MakeBeam(const char* path = "actors/weapons/beam.xml")
    {
        SOActor* beam = Spawn(path, weapon->transform.worldPosition);
        EXPECT_NE(beam, nullptr);
        beam->owner.Set(weapon);
        beam->ai->OnGameStart(beam);
        return beam;
    }
    static ActorAIBeam* Brain(SOActor* beam) { return dynamic_cast<ActorAIBeam*>(beam->ai); }
    // The default of 0.07 s is slightly longer than the straight beam's step of about 0.0667 s, so
    // the short runs here advance one step per call. ProcessMessages then delivers what the beam
    // has queued for itself.
    void Think(SOActor* beam, float dt = 0.07f)
    {
        ActorInput input;
        beam->ai->OnThink(beam, &input, dt, 1.0f);
        beam->ProcessMessages();
    }

    SOActor* root = nullptr;
    SOActor* weapon = nullptr;
};

TEST_F(BeamTest, TheStraightBeamGrowsOneSegmentPerStepToItsLength)
{
    SOActor* beam = MakeBeam();
    ActorAIBeam* brain = Brain(beam);
    ASSERT_NE(brain, nullptr);
    // 400 units at 1500 units per second, split into 4 segments, give 400 / 6000 = 0.0667 s per
    // step and 100 units per segment.
    EXPECT_NEAR(brain->stepInterval, 400.0f / (1500.0f * 4.0f), 1e-6f);
    EXPECT_EQ(brain->segmentLength, 100.0f);
    EXPECT_EQ(beam->properties.friendGroup.group_id, root->properties.friendGroup.group_id);
    for (int step = 1; step <= 6; ++step)
    {
        Think(beam);
        // One point is added per step until the fourth; steps 5 and 6 must not lengthen the beam.
        int expected = step < 4 ? step : 4;
        ASSERT_EQ(brain->points.Count(), expected) << step;
    }
    const BeamPoint& far = brain->points[3];
    // The start at x 100 plus four segments of 100 units reaches 500.
    EXPECT_NEAR(far.end.x, 500.0f, 1e-3f);
    EXPECT_NEAR(far.end.y, 100.0f, 1e-3f);
    EXPECT_EQ(brain->GetBeamStart().z, far.end.z);
}

TEST_F(BeamTest, TurningTheOwnerBendsTheBeamUntilEverySegmentFollows)
{
    SOActor* beam = MakeBeam();
    ActorAIBeam* brain = Brain(beam);
    for (int i = 0; i < 4; ++i)
    {
        Think(beam);
    }
    root->properties.aimAngle = kPi / 2.0f;
    Think(beam);
    // A new segment enters at the owner's end with the current aim, while the older ones keep
    // their heading.
    EXPECT_NEAR(brain->points[0].heading, kPi / 2.0f, 1e-6f);
    EXPECT_EQ(brain->points[1].heading, 0.0f);
    EXPECT_NEAR(brain->points[3].end.x, 400.0f, 1e-3f) << "the old segments move one place outward";
    // The first segment goes up from (100, 100) to (100, 200), and the three old ones still run
    // along x, ending at (400, 200).
    EXPECT_NEAR(brain->points[3].end.y, 200.0f, 1e-3f);
    for (int i = 0; i < 3; ++i)
    {
        Think(beam);
    }
    // After three more steps all four segments point up: 100 + 4 * 100 = 500 in y, with x back at
    // 100.
    EXPECT_NEAR(brain->points[3].end.x, 100.0f, 1e-3f);
    EXPECT_NEAR(brain->points[3].end.y, 500.0f, 1e-3f);
}

TEST_F(BeamTest, AWallCutsTheBeamAtItsSurface)
{
    Spawn("actors/weapons/wall.xml", Vector3{250, 100, 0});
    SOActor* beam = MakeBeam();
    ActorAIBeam* brain = Brain(beam);
    for (int i = 0; i < 6; ++i)
    {
        Think(beam);
    }
    // The first segment ends freely at 200. The second would reach 300 but is cut at 230, in front
    // of the wall's center at 250, and nothing grows beyond it.
    ASSERT_EQ(brain->points.Count(), 2);
    EXPECT_NEAR(brain->points[1].end.x, 230.0f, 0.5f);
    EXPECT_NEAR(brain->points[0].end.x, 200.0f, 1e-3f);
}

TEST_F(BeamTest, EnemiesInThePathTakeDamagePerSecondAndFriendsNone)
{
    SOActor* enemy = Spawn("actors/weapons/monster.xml", Vector3{300, 100, 0});
    SOActor* friendly = Spawn("actors/weapons/friend.xml", Vector3{200, 100, 0});
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(friendly, nullptr);
    SOActor* beam = MakeBeam();
    // The beam needs four steps to reach full length. Hit points are read after that, so the check
    // below measures a single update.
    for (int i = 0; i < 4; ++i)
    {
        Think(beam);
    }
    float before = enemy->GetHitPoints();
    Think(beam, 0.1f);
    // The damage scales with the update time: 50 per second over 0.1 s is 5 points.
    EXPECT_NEAR(enemy->GetHitPoints(), before - 50.0f * 0.1f, 1e-3f);
    EXPECT_EQ(friendly->GetHitPoints(), 100.0f);
    EXPECT_EQ(Brain(beam)->points.Count(), 4) << "the beam passes through creatures";
    EXPECT_EQ(enemy->lastDamage.type, 6);
}

TEST_F(BeamTest, AShutDownBeamRetractsThreePointsPerStepThenEndsItself)
{
    SOActor* beam = MakeBeam();
    ActorAIBeam* brain = Brain(beam);
    for (int i = 0; i < 4; ++i)
    {
        Think(beam);
    }
    StageMessage shutdown;
    shutdown.command = g_commandWords.beam_shutdown;
    beam->ai->OnMessage(beam, shutdown);
    // Three of the four points go in this step, and the last one goes in the next.
    Think(beam);
    EXPECT_EQ(brain->points.Count(), 1);
    Think(beam);
    EXPECT_EQ(brain->points.Count(), 0);
    // An empty beam lives for one more update and ends itself in that one.
    EXPECT_FALSE(beam->IsDying());
    Think(beam);
    EXPECT_TRUE(beam->IsDying());
}

TEST_F(BeamTest, ABeamWithoutOwnerEndsAtItsNextUpdate)
{
    SOActor* beam = MakeBeam();
    beam->owner = StageObjectHandle();
    Think(beam);
    EXPECT_TRUE(beam->IsDying());
}

TEST_F(BeamTest, CurveSamplesRunFromStartToEndWithTheirLengths)
{
    Array<BeamCurveSample> table;
    // The four control points are evenly spaced on a line, so the curve is straight with x = 30 *
    // t. That makes the expected lengths and points easy to work out: half of 30 is 15, a quarter
    // is 7.5.
    ActorAIBeam::SampleBezier(Vector3{0, 0, 0}, Vector3{10, 0, 0}, Vector3{20, 0, 0}, Vector3{30, 0, 0}, 20,
                              &table);
    ASSERT_EQ(table.Count(), 20);
    EXPECT_EQ(table[0].length, 0.0f);
    EXPECT_NEAR(table[19].length, 30.0f, 1e-4f);
    EXPECT_NEAR(table[19].point.x, 30.0f, 1e-5f);
    const struct
    {
        float t;
        float x;
    } cases[] = {{-1.0f, 0.0f}, {0.5f, 15.0f}, {0.25f, 7.5f}, {2.0f, 30.0f}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(ActorAIBeam::PointAtFraction(table, c.t).x, c.x, 1e-3f) << c.t;
    }
}

TEST_F(BeamTest, TheTargetedBeamWaitsForItsDamageDelayAndRetractsWhenItsTargetDies)
{
    SOActor* enemy = Spawn("actors/weapons/monster.xml", Vector3{250, 100, 0});
    ASSERT_NE(enemy, nullptr);
    SOActor* beam = MakeBeam("actors/weapons/targeted-beam.xml");
    ActorAIBeam* brain = Brain(beam);
    ASSERT_TRUE(brain->targetNearestEnemy);
    beam->properties.target.Set(enemy);
    root->properties.aimAngle = 0.0f;
    // This update only takes the lock; the points appear in later ones.
    Think(beam, 0.1f);
    EXPECT_TRUE(brain->lockedTarget.Matches(enemy)) << "locked from the next update on";
    EXPECT_EQ(brain->points.Count(), 0);
    for (int i = 0; i < 4; ++i)
    {
        // The beam is not run by the stage here, so its age is advanced by hand. Four steps add
        // 0.4 s, still inside the half second without damage; the ten below go well past it.
        beam->age += 0.1f;
        Think(beam, 0.1f);
    }
    EXPECT_GT(brain->points.Count(), 0);
    EXPECT_EQ(enemy->GetHitPoints(), 100.0f) << "no damage in the first half second";
    for (int i = 0; i < 10; ++i)
    {
        beam->age += 0.1f;
        Think(beam, 0.1f);
    }
    EXPECT_LT(enemy->GetHitPoints(), 100.0f);
    EXPECT_NEAR(brain->points[brain->points.Count() - 1].end.x, 250.0f, 1e-3f);

    enemy->properties.hitPoints = 0.0f;
    // Finding the target dead clears both the brain's lock and the actor's own target.
    Think(beam, 0.1f);
    EXPECT_EQ(brain->lockedTarget.Get(), nullptr);
    EXPECT_EQ(beam->properties.target.Get(), nullptr);
    // The update that found the target dead still extends; the next one retracts.
    Think(beam, 0.1f);
    EXPECT_EQ(brain->points.Count(), 0);
    EXPECT_EQ(brain->progress, 2.0f);
}

// ---------------------------------------------------------------------------------------------------------

class BeamWeaponTest : public BeamTest
{
  protected:
    void SetUp() override
    {
        // The base comes first, since it spawns the weapon and the root that the behavior works
        // with.
        BeamTest::SetUp();
        gun.DeclareParameters();
        gun.Reset();
        gun.parameters.SetActorType("beam_actor", Load("actors/weapons/beam.xml"));
    }
    void Send(uint16_t word, int32_t parameter = 0)
    {
        StageMessage message;
        message.command = word;
        message.parameter = parameter;
        gun.OnMessage(weapon, message);
    }
    // Looks at messages not yet processed, so it shows what was asked of the actor and not whether
    // the actor acted on it.
    bool Queued(SOActor* actor, uint16_t word)
    {
        for (int i = 0; i < actor->messages.Count(); ++i)
        {
            if (actor->messages[i].command == word)
            {
                return true;
            }
        }
        return false;
    }
    AIBehaviorBeamWeapon gun;
    const CommandWords& w = g_commandWords;
};

TEST_F(BeamWeaponTest, HoldingTheTriggerDrainsTheEnergyUntilTheBeamShutsDownAndAReloadIsAsked)
{
    gun.OnGameStart(weapon);
    EXPECT_EQ(gun.energyLeft, 3000);
    EXPECT_EQ(root->keyValues.GetInteger("energy_max", -1), 3000);
    Send(w.ranged_attack_start);
    // Kept apart because the weapon drops its handle when the energy runs out, while the beam's
    // queue is still checked afterwards.
    SOActor* beam = gun.beam.Get();
    ASSERT_NE(beam, nullptr);
    EXPECT_TRUE(beam->owner.Matches(weapon));
    EXPECT_TRUE(Queued(beam, w.seek_target));
    Send(w.ranged_attack_start);
    EXPECT_EQ(gun.beam.Get(), beam) << "one beam at a time";

    // The first 29 updates leave some energy and the 30th uses it up, so the drain is about 100 of
    // the 3000 units per 0.1 s.
    for (int i = 0; i < 29; ++i)
    {
        gun.Update(weapon, 0.1f);
        EXPECT_EQ(root->keyValues.GetInteger("energy_left", -1), gun.energyLeft);
    }
    EXPECT_GT(gun.energyLeft, 0);
    EXPECT_NE(gun.beam.Get(), nullptr);
    gun.Update(weapon, 0.1f);
    EXPECT_LE(gun.energyLeft, 0);
    EXPECT_EQ(gun.beam.Get(), nullptr);
    EXPECT_TRUE(Queued(beam, w.beam_shutdown));
    // Not a child actor of the root: the weapon asks itself.
    EXPECT_TRUE(Queued(weapon, w.reload_start));
    // The weapon's queue is not processed in this test, so the message is handed to the behavior
    // directly.
    Send(w.reload_start);
    EXPECT_TRUE(gun.reloading);
    Send(w.ranged_attack_start);
    EXPECT_EQ(gun.beam.Get(), nullptr) << "no beam while reloading";
    Send(w.reload_end);
    EXPECT_EQ(gun.energyLeft, 3000);
}

TEST_F(BeamWeaponTest, WithoutAnEnergyLimitTheBeamLastsAsLongAsTheTrigger)
{
    // A maximum of 0 means no limit: ten seconds of firing, over three times what 3000 units last,
    // neither end the beam nor ask for a reload.
    gun.parameters.SetInteger("energy_max", 0);
    gun.OnGameStart(weapon);
    Send(w.ranged_attack_start);
    for (int i = 0; i < 100; ++i)
    {
        gun.Update(weapon, 0.1f);
    }
    EXPECT_NE(gun.beam.Get(), nullptr);
    EXPECT_EQ(gun.energyLeft, 0);
    EXPECT_FALSE(Queued(weapon, w.reload_start));
    Send(w.ranged_attack_end);
    EXPECT_EQ(gun.beam.Get(), nullptr);
}

TEST_F(BeamWeaponTest, ReloadWithFullEnergyDoesNothingButOneUnitMissingStopsTheBeam)
{
    gun.OnGameStart(weapon);
    Send(w.ranged_attack_start);
    Send(w.reload);
    EXPECT_NE(gun.beam.Get(), nullptr);
    EXPECT_FALSE(Queued(root, w.reload_start));
    // A single missing unit is enough for the reload to be accepted. This manual request goes to
    // the root, and the beam is dropped at once.
    gun.energyLeft = 2999;
    Send(w.reload);
    EXPECT_EQ(gun.beam.Get(), nullptr);
    EXPECT_TRUE(Queued(root, w.reload_start));
}

TEST_F(BeamWeaponTest, AWeaponThatIsItsOwnRootAsksItself)
{
    // This actor has no owner, so it is its own root. With the energy at 0 one update asks for the
    // reload, even though no beam was fired.
    SOActor* alone = Spawn(kBody, Vector3{0, 0, 0});
    gun.OnGameStart(alone);
    gun.energyLeft = 0;
    gun.Update(alone, 0.1f);
    EXPECT_TRUE(Queued(alone, w.reload_start));
}
