// The particle emitter core: interval rules, emit limits, update and pre-warm steps, visible radius, reset
// and copy.
#include <cmath>

#include "ParticleTestSupport.h"
#include "content/ParticleEmitterCore.h"

namespace
{
// Records what the emitter asks of its particles.
class RecordingEmitter : public ParticleEmitterCore
{
  public:
    // Each UpdateParticles call adds one entry, so a test can check both how many steps the
    // emitter took and how long each one was.
    std::vector<float> steps;
    int resizes = 0;
    int clears = 0;
    float reach = 0; // particles sit this far along x from the origin of the emitter's space
    std::vector<float> measuredFrom;

  protected:
    // Counting is enough here: no particles are allocated, so the tests see when the core asks for
    // a resize and nothing more.
    void ResizePools(ParticleEffect*, float) override { ++resizes; }
    void UpdateParticles(float dt) override { steps.push_back(dt); }
    void ClearParticles() override { ++clears; }
    float GetMaxDistance(const float* from) const override
    {
        // GetMaxDistance is const in the base class, so recording needs the cast. That is valid
        // because the emitters in these tests are not const objects.
        const_cast<RecordingEmitter*>(this)->measuredFrom.push_back(from[0]);
        // Distance along x alone: reach 30 measured from 5 gives 25.
        return fabsf(reach - from[0]);
    }
};
} // namespace

TEST_F(ParticleFixture, EmitIntervalRules)
{
    RecordingEmitter e;
    EXPECT_EQ(ParticleEmitterCore::kKind, 6);
    EXPECT_EQ(e.emit_interval, 0.5f);
    // SetEmitInterval has a lower bound: 0.001 is raised to 0.016666668. Passing that bounded
    // value again below therefore counts as no change.
    e.SetEmitInterval(0.001f);
    EXPECT_EQ(e.emit_interval, 0.016666668f);
    EXPECT_EQ(e.resizes, 1);
    e.SetEmitInterval(0.016666668f); // unchanged: no resize
    EXPECT_EQ(e.resizes, 1);
    // This path has no lower bound: 0.001 is stored as given, and the pools are resized a second
    // time.
    e.SetEffectAndInterval(nullptr, 0.001f);
    EXPECT_EQ(e.emit_interval, 0.001f);
    EXPECT_EQ(e.resizes, 2);
    // With automatic sizing off, a changed interval no longer reaches ResizePools, so the count
    // stays at 2.
    e.auto_size_pools = false;
    e.SetEmitInterval(2);
    EXPECT_EQ(e.resizes, 2);
}

TEST_F(ParticleFixture, UpdateAndSimulateSteps)
{
    ParticleEffect* effect = ParticleEffectManager::GetInstance()->CreateEffect("effects/e.xml");
    struct Case
    {
        const char* what;
        bool simulate;
        float seconds;
        float interval;
        int steps;
        float step;
        int emits;
    };
    // Simulate cuts its time into steps: 1.3 s in steps of 0.05 makes 26, with emissions due at
    // 0.5 and 1.0. At interval 0.1 the steps are 0.1 long, so there are 13. A time of 0.05 s
    // yields no step at all.
    const Case cases[] = {
        {"update", false, 1.3f, 0.5f, 1, 1.3f, 1},
        {"simulate slow", true, 1.3f, 0.5f, 26, 0.05f, 2},
        {"simulate fast", true, 1.3f, 0.1f, 13, 0.1f, 13},
        {"too short", true, 0.05f, 0.5f, 0, 0, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        RecordingEmitter e;
        e.SetEffectAndInterval(effect, k.interval);
        if (k.simulate)
        {
            e.Simulate(k.seconds);
        }
        else
        {
            e.Update(k.seconds);
        }
        ASSERT_EQ((int)e.steps.size(), k.steps);
        for (float s : e.steps)
        {
            EXPECT_NEAR(s, k.step, 1e-6);
        }
        // Float sums of the steps may land just short of an interval.
        EXPECT_NEAR(e.emit_count, k.emits, 1);
        // Update passes the whole 1.3 s on as one step and emits once, though two intervals of 0.5
        // fit. The accumulator keeps the rest, 1.3 - 0.5 = 0.8.
        if (!k.simulate)
        {
            EXPECT_EQ(e.emit_count, k.emits);
            EXPECT_NEAR(e.time_accumulator, 0.8f, 1e-6);
        }
    }
}

TEST_F(ParticleFixture, EmitLimitAndMissingEffect)
{
    ParticleEffect* effect = ParticleEffectManager::GetInstance()->CreateEffect("effects/e.xml");
    RecordingEmitter e;
    e.SetEffectAndInterval(effect, 0.1f);
    e.number_of_times_to_emit = 3;
    // Ten updates of one interval each ask for more emissions than the limit of 3 allows.
    for (int i = 0; i < 10; ++i)
    {
        e.Update(0.1f);
    }
    EXPECT_EQ(e.emit_count, 3);
    EXPECT_EQ(e.steps.size(), 10u); // particles keep moving
    RecordingEmitter none;
    // Without an effect, Update still moves the particles, which gives the one step below, but
    // neither it nor EmitOnce counts an emission.
    none.Update(1);
    none.EmitOnce();
    EXPECT_EQ(none.emit_count, 0);
    EXPECT_EQ(none.steps.size(), 1u);
}

TEST_F(ParticleFixture, VisibleRadiusIsMeasuredInTheEmittersSpace)
{
    struct Case
    {
        bool localSpace;
        float reach;
        float expectedFrom;
        float radius;
    };
    // In world space the distance is taken from the emitter's x, |30 - 5| = 25; in local space
    // from 0, which gives 30. The last case shows the lower bound: a reach of 3 still gives radius
    // 10.
    const Case cases[] = {
        {false, 30, 5, 25},
        {true, 30, 0, 30},
        {true, 3, 0, 10},
    };
    for (const Case& k : cases)
    {
        RecordingEmitter e;
        e.position[0] = 5;
        e.local_space = k.localSpace;
        e.reach = k.reach;
        e.Update(0.01f);
        ASSERT_FALSE(e.measuredFrom.empty());
        EXPECT_EQ(e.measuredFrom[0], k.expectedFrom);
        EXPECT_EQ(e.visible_radius, k.radius);
    }
}

TEST_F(ParticleFixture, ResetReleaseAndCopy)
{
    ParticleEffect* effect = ParticleEffectManager::GetInstance()->CreateEffect("effects/e.xml");
    RecordingEmitter a;
    a.SetEffectAndInterval(effect, 0.25f);
    a.local_space = true;
    a.number_of_times_to_emit = 4;
    a.particle_spawn_alpha = 0.5f;
    // The 0.2 already gathered plus the 0.1 of the update passes the interval of 0.25, so exactly
    // one emission follows.
    a.time_accumulator = 0.2f;
    a.Update(0.1f);
    EXPECT_EQ(a.emit_count, 1);

    RecordingEmitter b;
    // Settings are copied but running state is not: the copy starts with an empty accumulator and
    // no emissions, and sizes its own pools once.
    b.CopyFrom(a);
    EXPECT_EQ(b.effect, effect);
    EXPECT_EQ(b.emit_interval, 0.25f);
    EXPECT_TRUE(b.local_space);
    EXPECT_EQ(b.number_of_times_to_emit, 4);
    EXPECT_EQ(b.particle_spawn_alpha, 0.5f);
    EXPECT_EQ(b.time_accumulator, 0.0f);
    EXPECT_EQ(b.emit_count, 0);
    EXPECT_EQ(b.resizes, 1);

    a.Release();
    EXPECT_EQ(a.clears, 1);
    a.Reset();
    EXPECT_EQ(a.effect, nullptr);
    EXPECT_EQ(a.emit_interval, 0.5f);
    EXPECT_FALSE(a.local_space);
    EXPECT_EQ(a.number_of_times_to_emit, -1);
    EXPECT_EQ(a.visible_radius, 10.0f);
    EXPECT_EQ(a.emit_count, 0);
    EXPECT_EQ(a.time_accumulator, 0.0f);
    EXPECT_EQ(a.particle_spawn_alpha, 1.0f);
}

TEST(ParticleEmitInfo, RotationFromAngles)
{
    struct Case
    {
        float angles[3];
        float q[4];
    };
    // Cosine and sine of 45 degrees. A quaternion holds half the angle, so a quarter turn gives
    // this value.
    const float h = 0.70710677f;
    // The scalar part comes first, so no rotation is (1, 0, 0, 0). Turns by the first and second
    // angle come out with a negative component, the third with a positive one; the signs must be
    // kept for emitted directions to stay the same.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0, 0}},
        {{0, 0, (float)M_PI / 2}, {h, 0, 0, h}},
        {{(float)M_PI / 2, 0, 0}, {h, -h, 0, 0}},
        {{0, (float)M_PI / 2, 0}, {h, 0, -h, 0}},
    };
    for (const Case& k : cases)
    {
        float q[4];
        ParticleEmitInfo_RotationFromAngles(k.angles, q);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(q[i], k.q[i], 1e-6) << i;
        }
    }
}
