// Summoning waves: the linear and the five-pulse release, the clock that stands still while pending power
// can pay for a monster, and the monsters summoned at a marker within the caps.
#include "../RulesStageSupport.h"
#include "rules/modes/GameMode.h"

using namespace rulestest;

namespace
{
// Adds nothing to the level fixture; it gives these tests a suite name of their own.
class SummoningWaveTest : public LevelFixture
{
};

// The power released by each update of the given steps.
std::vector<int> Releases(SummoningWave& wave, const std::vector<float>& steps)
{
    std::vector<int> out;
    for (float dt : steps)
    {
        // GetReleased() is a running total, so the difference around Update() is what that one
        // step released.
        int before = wave.GetReleased();
        wave.Update(dt);
        out.push_back(wave.GetReleased() - before);
    }
    return out;
}
} // namespace

TEST_F(SummoningWaveTest, PulseWaveReleasesItsTotalInFivePulses)
{
    // An empty roster keeps everything pending, so only the release is seen.
    PulseSummoningWave wave(7, 1.0f);
    EXPECT_EQ(wave.GetTotal(), 7);
    // The running totals are 7 x pulse / 5 rounded down: 1.4, 2.8, 4.2 and 5.6 give 1, 2, 4 and 5,
    // and the end brings 7. Rounding the total instead of each pulse loses nothing.
    std::vector<int> got = Releases(wave, {0.1f, 0.15f, 0.2f, 0.2f, 0.2f, 0.2f});
    // elapsed 0.1, 0.25, 0.45, 0.65, 0.85, 1.05: pulses at each fifth, the rest at the end.
    EXPECT_EQ(got, (std::vector<int>{0, 1, 1, 2, 1, 2}));
    EXPECT_TRUE(wave.IsFinished());
    EXPECT_EQ(wave.GetPending(), 7) << "no roster: the power stays pending";
}

TEST_F(SummoningWaveTest, LinearWaveAndDegenerateDurations)
{
    // The first row is plain proportion, 0.5 / 2.0 x 100 = 25. A zero duration must release
    // everything on the first update, even with a step of 0, and a huge step must not release more
    // than the total.
    struct Case
    {
        const char* name;
        bool pulse;
        int total;
        float duration;
        float step;
        int firstRelease;
    } cases[] = {
        {"linear quarter", false, 100, 2.0f, 0.5f, 25},
        {"linear zero duration", false, 100, 0.0f, 0.0f, 100},
        {"pulse zero duration", true, 100, 0.0f, 0.016f, 100},
        {"huge step", true, 100, 2.0f, 1.0e9f, 100},
        {"zero power", true, 0, 1.0f, 0.5f, 0},
    };
    for (const Case& c : cases)
    {
        // The cast gives both branches one type, so both kinds of wave are updated through the
        // base pointer.
        SummoningWave* wave = c.pulse ? (SummoningWave*)new PulseSummoningWave(c.total, c.duration)
                                      : new SummoningWave(c.total, c.duration);
        wave->Update(c.step);
        EXPECT_EQ(wave->GetReleased(), c.firstRelease) << c.name;
        delete wave;
    }
    PulseSummoningWave empty(0, 1.0f);
    empty.Update(0.5f);
    EXPECT_FALSE(empty.IsFinished()) << "the clock must run out first";
    empty.Update(0.5f);
    EXPECT_TRUE(empty.IsFinished());
}

TEST_F(SummoningWaveTest, CreatureCountMultiplierScalesThePower)
{
    Director().GetLevelParameters().creatureCountMultiplier = 1.5f;
    // 7 x 1.5 = 10.5 is cut to 10. The multiplier is set before the wave is built.
    EXPECT_EQ(PulseSummoningWave(7, 1.0f).GetTotal(), 10);
    Director().GetLevelParameters().creatureCountMultiplier = 0.0f;
    EXPECT_EQ(PulseSummoningWave(7, 1.0f).GetTotal(), 0);
}

TEST_F(SummoningWaveTest, ReleasedPowerBecomesMonstersAtTheSpawner)
{
    SetRoster("actors/rules/imp.xml", 100);
    StageObject* marker = AddMarker("spawn_point", 300.0f, 300.0f);
    // Without a registered spawner the released power would be discarded instead of spent.
    Director().GetSpawnQuota().RegisterSpawner(marker);
    PulseSummoningWave wave(1000, 1.0f);
    wave.Update(0.2f);
    // 200 released: asks for 200 / 100 + 1 = 3 monsters and pays 300.
    EXPECT_EQ(wave.GetReleased(), 200);
    EXPECT_EQ(CountActorsOfType("actors/rules/imp.xml"), 3);
    // The extra monster overdraws the budget: 200 - 300 = -100. That debt is carried into the next
    // release, so 800 more leaves 700 to spend.
    EXPECT_EQ(wave.GetPending(), -100);
    EXPECT_EQ(EventCount("effect effects/spawn-enemy.xml"), 1);
    EXPECT_EQ(Director().GetSpawnQuota().GetReserved(), 0) << "spawned at a marker: the places go back";
    // The other 800 at once: 700 pending asks for 8.
    wave.Update(10.0f);
    EXPECT_TRUE(wave.IsFinished());
    EXPECT_EQ(CountActorsOfType("actors/rules/imp.xml"), 3 + 8);
    EXPECT_EQ(wave.GetPending(), -100);
}

TEST_F(SummoningWaveTest, WithoutSpawnersThePowerIsDropped)
{
    SetRoster("actors/rules/imp.xml", 100);
    PulseSummoningWave wave(1000, 1.0f);
    wave.Update(0.2f);
    // With no spawner the pending power is cleared, unlike with an empty roster, where it is kept.
    // Nothing is left to stop the clock, so the wave can still end.
    EXPECT_EQ(wave.GetPending(), 0);
    EXPECT_EQ(stage.GetNumberOfActors(), 0);
    wave.Update(1.0f);
    EXPECT_TRUE(wave.IsFinished());
}

TEST_F(SummoningWaveTest, FullCapsFreezeTheClockUntilPlacesFree)
{
    SetRoster("actors/rules/imp.xml", 100);
    Director().GetSpawnQuota().RegisterSpawner(AddMarker("spawn_point", 300.0f, 300.0f));
    LevelState& state = Director().GetLevelState();
    // Puts the living count at its cap, leaving no place for a monster.
    state.livingEnemies = state.maxEnemies;
    PulseSummoningWave wave(1000, 1.0f);
    wave.Update(0.2f);
    EXPECT_EQ(wave.GetPending(), 200);
    float elapsed = wave.GetElapsed();
    wave.Update(5.0f);
    EXPECT_EQ(wave.GetElapsed(), elapsed) << "pending power that could pay stops the clock";
    EXPECT_FALSE(wave.IsFinished());
    state.livingEnemies = 0;
    // A step of 0 is enough to summon: pending power is spent even though no time passes. The 200
    // then becomes -100, which cannot pay for a monster, so the clock runs again in the next
    // update.
    wave.Update(0.0f);
    EXPECT_EQ(CountActorsOfType("actors/rules/imp.xml"), 3);
    wave.Update(5.0f);
    EXPECT_TRUE(wave.IsFinished());
}

TEST_F(SummoningWaveTest, TheLastRemainderIsSummonedBelowTheCost)
{
    SetRoster("actors/rules/imp.xml", 300);
    Director().GetSpawnQuota().RegisterSpawner(AddMarker("spawn_point", 300.0f, 300.0f));
    SummoningWave wave(100, 1.0f);
    wave.Update(0.5f);
    EXPECT_EQ(stage.GetNumberOfActors(), 0) << "50 cannot pay 300 while power is still to come";
    EXPECT_TRUE(wave.HasChosenMonster());
    // The clock passes 1.0 and all 100 is out. 100 / 300 + 1 is 1 in whole numbers, so one monster
    // comes although its cost is not covered.
    wave.Update(0.6f);
    EXPECT_EQ(stage.GetNumberOfActors(), 1);
    EXPECT_TRUE(wave.IsFinished());
}
