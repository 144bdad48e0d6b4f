// The emitter: its properties through UI files, emissions at the interval and on demand, the pool's growth
// and the initial simulation, on a pool that records what it is asked.
#include <string>
#include <vector>

#include "../UITestSupport.h"
#include "ui/UICompEmitter.h"

namespace
{
// What the recording pools were asked to do. The three vectors grow together, so the same index in
// each describes the same emission.
struct PoolLog
{
    int updates = 0;
    std::vector<float> emitsX;
    std::vector<float> soundValues;
    std::vector<bool> sounds;
};
// The pools are created through a hook that takes no arguments, so they reach the log through this
// pointer. They use it without a null check: an emitter may update or emit only between SetUp and
// TearDown.
PoolLog* s_log = nullptr;

// Simulates and draws nothing. It remembers the requested size, so that growth can be checked, and
// logs updates and emissions. Pools of different emitters write to the same log.
class RecordingPool : public UIParticlePool
{
  public:
    void Init(int count) override { size = count; }
    int GetSize() const override { return size; }
    void Update(float) override { ++s_log->updates; }
    void Emit(ParticleEffect*, float x, float, bool playSounds, float, float soundValue) override
    {
        s_log->emitsX.push_back(x);
        s_log->soundValues.push_back(soundValue);
        s_log->sounds.push_back(playSounds);
    }
    void Draw(float, float, float, float) override {}
    void Clear() override {}
    int size = 0;
};

// A made-up address that serves only as an identity. The hooks and the recording pool compare it
// or ignore it, and must not dereference it.
ParticleEffect* const kEffect = (ParticleEffect*)0x40;

class UIEmitterTest : public UIFixture
{
  protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        s_log = &log;
        UIParticleHooks hooks;
        hooks.createPool = []() -> UIParticlePool* { return new RecordingPool(); };
        // Two clearly different answers show whether the interval reached the estimate: anything
        // above 1 second asks for 500 particles, the rest for 64.
        hooks.estimateParticleCount = [](ParticleEffect*, float interval) { return interval > 1 ? 500 : 64; };
        UI_SetParticleHooks(&hooks);
        UIHooks ui;
        // The two hooks are inverses of each other, so an effect loaded from a file by name can be
        // written back under the same name.
        ui.acquireFX = [](const char* name)
        { return std::string(name) == "fx/sparkle.xml" ? kEffect : nullptr; };
        ui.getFXName = [](ParticleEffect* effect) -> const char*
        { return effect == kEffect ? "fx/sparkle.xml" : nullptr; };
        UI_SetHooks(&ui);
    }
    void TearDown() override
    {
        UI_SetParticleHooks(nullptr);
        s_log = nullptr;
        UIFixture::TearDown();
    }
    PoolLog log;
};

TEST_F(UIEmitterTest, PropertiesLoadAndSaveThroughAUIFile)
{
    UISet set("ui/reward.xml");
    ASSERT_TRUE(
        set.LoadFromText(UIFile("<node name=\"sparks\" type=\"EMITTER\" emitter.fx=\"fx/sparkle.xml\" "
                                "emitter.emitting=\"1\" emitter.time_interval=\"2.5\"/>\n")
                             .c_str()));
    UICompEmitter* sparks = dynamic_cast<UICompEmitter*>(set.GetComp("sparks"));
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->effect, kEffect);
    EXPECT_TRUE(sparks->emitting);
    EXPECT_FLOAT_EQ(sparks->timeInterval, 2.5f);
    EXPECT_FALSE(sparks->interactive);
    // Initialising grew the pool for the effect at that interval.
    EXPECT_EQ(sparks->GetPool()->GetSize(), 500);
    std::string text = UIWrittenText(set);
    for (const char* part : {"emitter.fx=\"fx/sparkle.xml\"", "emitter.time_interval=\"2.5\""})
    {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    sparks->UpdateLayout();
    EXPECT_FLOAT_EQ(sparks->width, 16);
}

// Steps of 0.2 reach 0.6 on the third update, which emits and keeps 0.1. Two more steps bring that
// to 0.5, so the fifth update emits again. If the timer were reset to 0 instead, the second
// emission would come one update later.
TEST_F(UIEmitterTest, TheIntervalCarriesItsRemainderAndNeedsAnActiveOrEmittingComponent)
{
    UICompEmitter emitter;
    emitter.effect = kEffect;
    emitter.timeInterval = 0.5f;
    emitter.active = false;
    for (int i = 0; i < 5; ++i)
    {
        emitter.Update(0.2f);
    }
    EXPECT_TRUE(log.emitsX.empty());
    // The pool is updated even when nothing is emitted, so particles already alive can go on
    // moving.
    EXPECT_EQ(log.updates, 5);
    emitter.emitting = true;
    // Starts the count from zero for the five updates below, whatever the first loop left in the
    // timer.
    emitter.intervalTimer = 0;
    std::vector<int> emittedAt;
    for (int i = 1; i <= 5; ++i)
    {
        size_t before = log.emitsX.size();
        emitter.Update(0.2f);
        if (log.emitsX.size() > before)
        {
            emittedAt.push_back(i);
        }
    }
    // At 0.6 s with 0.1 carried over, then at 1.0 s.
    EXPECT_EQ(emittedAt, (std::vector<int>{3, 5}));
    // The emission was due at 0.5 but happened at 0.6, and the overshoot is passed on as a
    // negative value.
    EXPECT_NEAR(log.soundValues[0], -0.1f, 1e-5f);
    EXPECT_TRUE(log.sounds[0]);

    UICompEmitter idle;
    idle.effect = kEffect;
    idle.active = false;
    for (int i = 0; i < 10; ++i)
    {
        idle.Update(0.5f);
    }
    // The log is shared, so the 2 are the emissions of the first emitter; this one added none.
    EXPECT_EQ(log.emitsX.size(), 2u);
}

TEST_F(UIEmitterTest, SpawningGrowsTheSmallPoolAndEmitsInTheComponentsFrame)
{
    UICompEmitter emitter;
    emitter.position.x = 0.5f;
    emitter.position.y = 0.5f;
    emitter.scale = 2;
    emitter.UpdateLayout();
    // Must be checked before the first spawn, which enlarges the pool.
    EXPECT_EQ(emitter.GetPool()->GetSize(), 128);
    UIPoint topLeft = emitter.GetTopLeft();
    emitter.SpawnEffect(kEffect, 1, topLeft.x + 40, topLeft.y, 0, 0.1f);
    EXPECT_EQ(emitter.GetPool()->GetSize(), 2048);
    ASSERT_EQ(log.emitsX.size(), 1u);
    // The pool works in the component's own unscaled coordinates: 40 to the right of the top-left
    // corner, divided by the scale of 2, is 20.
    EXPECT_FLOAT_EQ(log.emitsX[0], 20);
    // The second argument of 0 arrives at the pool as no sound.
    emitter.SpawnEffect(kEffect, 0, topLeft.x, topLeft.y, 0, 0);
    EXPECT_FALSE(log.sounds[1]);
}

// The number of updates is the time divided by 0.05, and a started step counts as a whole one:
// 0.12 needs 3, while 0 runs none.
TEST_F(UIEmitterTest, TheInitialSimulationRunsInStepsOfFiftyMilliseconds)
{
    struct
    {
        float seconds;
        int updates;
    } cases[] = {{1.0f, 20}, {0.1f, 2}, {0.0f, 0}, {0.12f, 3}};
    for (const auto& c : cases)
    {
        // The log outlives each emitter, so the count has to start again for every row.
        log.updates = 0;
        UICompEmitter emitter;
        emitter.initialSimulationTime = c.seconds;
        emitter.Initialize();
        EXPECT_EQ(log.updates, c.updates) << c.seconds;
    }
}
} // namespace
