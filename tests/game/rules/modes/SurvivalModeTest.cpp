// The survival mode: the opening wave, the wave that stands still at 200 living enemies, the difficulty
// and rating steps with the reset after the 18th wave, and the crystals on their markers.
#include "../RulesStageSupport.h"
#include "rules/modes/SurvivalMode.h"

using namespace rulestest;

namespace
{
// Drives a SurvivalMode directly: SetUp marks the level as survival and starts the mode, then a
// test moves it on by calling Update or UpdateCrystals with seconds of its choice. FinishWave
// carries the opening wave past its end, after which the mode has the next one queued at index 0,
// so repeated calls walk through the rating steps. Living enemies and markers are set by hand on
// the shared director and stage before the update that reads them.
class SurvivalModeTest : public LevelFixture
{
  protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        Director().GetLevelParameters().survival = true;
        Director().GetLevelParameters().gameType = 1;
        mode.Start();
    }

    // Runs the first wave to its end (the roster is empty, so nothing spawns).
    void FinishWave()
    {
        SummoningWave* wave = mode.GetWave(0);
        ASSERT_NE(wave, nullptr);
        // Read before Update, because the finished wave gives way to another one at index 0. The
        // extra 0.001 s puts the elapsed time just past the end.
        float duration = wave->GetDuration();
        mode.Update(duration + 0.001f);
    }

    // Static so that service lambdas without a capture can read it. It outlives a test, so each
    // user sets it first.
    static bool s_crystalPerk;
    SurvivalMode mode;
};
bool SurvivalModeTest::s_crystalPerk = false;
} // namespace

TEST_F(SurvivalModeTest, StartsWithThePowerfulOpeningWave)
{
    ASSERT_EQ(mode.GetNumberOfWaves(), 1);
    EXPECT_EQ(mode.GetWave(0)->GetTotal(), 2000);
    EXPECT_FLOAT_EQ(mode.GetWave(0)->GetDuration(), 2.0f);
    EXPECT_FLOAT_EQ(mode.GetRating(), 20.0f);
    EXPECT_FLOAT_EQ(mode.GetDifficulty(), 1.0f);
    EXPECT_FLOAT_EQ(mode.GetWaveTime(), 6.0f);
    EXPECT_FALSE(mode.CheckLevelCompleted()) << "survival is never won";
    EXPECT_FALSE(mode.IsBossDead());
}

TEST_F(SurvivalModeTest, TwoHundredLivingEnemiesFreezeTheWave)
{
    // The limit itself already freezes: 200 leaves the elapsed time at 0, 199 lets the full second
    // through.
    Director().GetLevelState().livingEnemies = 200;
    mode.Update(1.0f);
    EXPECT_EQ(mode.GetWave(0)->GetElapsed(), 0.0f);
    Director().GetLevelState().livingEnemies = 199;
    mode.Update(1.0f);
    EXPECT_EQ(mode.GetWave(0)->GetElapsed(), 1.0f);
}

TEST_F(SurvivalModeTest, WavesGrowUntilTheRatingPassesFourHundred)
{
    // Each rating is the previous one times 1.2 with the fraction dropped: 20 gives 24, then 28.8
    // becomes 28 and 33.6 becomes 33.
    const float ratings[] = {24, 28, 33, 39, 46, 55, 66, 79, 94, 112, 134, 160, 192, 230, 276, 331, 397};
    float difficulty = 1.0f;
    for (int i = 0; i < 17; ++i)
    {
        FinishWave();
        difficulty += 0.15f;
        EXPECT_FLOAT_EQ(mode.GetRating(), ratings[i]) << "wave " << i + 1;
        EXPECT_NEAR(mode.GetDifficulty(), difficulty, 1e-4) << "wave " << i + 1;
        ASSERT_EQ(mode.GetNumberOfWaves(), 1);
        EXPECT_EQ(mode.GetWave(0)->GetTotal(), 600);
        EXPECT_FLOAT_EQ(mode.GetWave(0)->GetDuration(), 6.0f);
    }
    EXPECT_NEAR(MetaGame::Get().GetDifficultyPosition(), difficulty, 1e-4) << "handed to the campaign";
    // The 18th: 397 x 1.2 passes 400: reset to 60, difficulty + 1 on top of the step, shorter waves.
    FinishWave();
    EXPECT_FLOAT_EQ(mode.GetRating(), 60.0f);
    EXPECT_NEAR(mode.GetDifficulty(), difficulty + 0.15f + 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(mode.GetWaveTime(), 4.0f);
    EXPECT_EQ(mode.GetWave(0)->GetTotal(), 60);
    EXPECT_FLOAT_EQ(mode.GetWave(0)->GetDuration(), 12.0f);
}

TEST_F(SurvivalModeTest, WaveTimeFallsToOneAndTheRatingStaysCapped)
{
    for (int i = 0; i < 400 && mode.GetWaveTime() > 1.0f; ++i)
    {
        FinishWave();
    }
    EXPECT_FLOAT_EQ(mode.GetWaveTime(), 1.0f);
    // From 60 the rating needs eleven waves to pass 400, so 40 are enough to reach the cap.
    for (int i = 0; i < 40; ++i)
    {
        FinishWave();
    }
    EXPECT_FLOAT_EQ(mode.GetRating(), 400.0f);
    EXPECT_FLOAT_EQ(mode.GetWave(0)->GetDuration(), 1.0f);
    // Above 10 the step is 0.3, above 30 0.6 and above 60 1.2.
    float before = mode.GetDifficulty();
    FinishWave();
    float step = mode.GetDifficulty() - before;
    // Taking 0.3 as the lowest step needs a difficulty above 10: about 4.7 after the first reset
    // plus 40 x 0.15 is at least 10.7.
    EXPECT_NEAR(step, before > 60.0f ? 1.2f : (before > 30.0f ? 0.6f : 0.3f), 1e-3);
}

TEST_F(SurvivalModeTest, CrystalsComeEveryThirtySevenSecondsWhileMarkersAreFree)
{
    s_crystalPerk = false;
    Director().Services().IsMetaPerkActive = [](const char* id)
    { return strcmp(id, "crystal_collector") == 0 && s_crystalPerk; };
    StageObject* first = AddMarker("crystal_spawn", 200.0f, 200.0f);
    StageObject* second = AddMarker("crystal_spawn", 600.0f, 600.0f);
    AddMarker("statue_spawn", 400.0f, 400.0f);
    mode.UpdateCrystals(40.0f);
    EXPECT_EQ(stage.GetNumberOfActors(), 0) << "without the meta perk";
    // The timer runs without the perk too: 40 s use up one interval of 37 and leave 3.
    EXPECT_NEAR(mode.GetCrystalTimer(), 3.0f, 1e-4);

    s_crystalPerk = true;
    // 3 + 36 = 39 passes 37 and leaves 2; the next 37 s make 39 again.
    mode.UpdateCrystals(36.0f);
    EXPECT_EQ(stage.GetNumberOfActors(), 1);
    mode.UpdateCrystals(37.0f);
    EXPECT_EQ(stage.GetNumberOfActors(), 2);
    EXPECT_EQ(EventCount("effect effects/statue-appears.xml"), 2);
    // The link runs both ways: the marker names its crystal and the crystal names its marker.
    for (StageObject* marker : {first, second})
    {
        KeyValueStageObjectReference* crystal = marker->keyValues.GetKeyValueStageObjectReference("crystal");
        ASSERT_NE(crystal, nullptr);
        ASSERT_NE(crystal->GetStageObject(), nullptr);
        EXPECT_EQ(crystal->GetStageObject()
                      ->keyValues.GetKeyValueStageObjectReference("anchor_marker")
                      ->GetStageObject(),
                  marker);
    }
    mode.UpdateCrystals(370.0f);
    EXPECT_EQ(stage.GetNumberOfActors(), 2) << "each marker gets one crystal per level";
}

TEST_F(SurvivalModeTest, CrystalsFollowTheirOwnTimerBesideTheWaves)
{
    s_crystalPerk = true;
    Director().Services().IsMetaPerkActive = [](const char*) { return s_crystalPerk; };
    AddMarker("crystal_spawn", 200.0f, 200.0f);
    Director().GetLevelState().livingEnemies = 500;
    for (int i = 0; i < 37; ++i)
    {
        mode.Update(1.0f);
    }
    EXPECT_EQ(stage.GetNumberOfActors(), 1) << "a frozen wave does not stop the crystals";
}

TEST_F(SurvivalModeTest, TheOpeningWavePulsesMonstersOutAtTheSpawners)
{
    SetRoster("actors/rules/imp.xml", 100);
    Director().GetSpawnQuota().RegisterSpawner(AddMarker("spawn_point", 300.0f, 300.0f));
    mode.Update(0.3f);
    EXPECT_EQ(stage.GetNumberOfActors(), 0) << "before the first fifth of 2 s";
    mode.Update(0.2f);
    // 400 released at cost 100: five summoned, 100 more than the pulse paid for.
    EXPECT_EQ(CountActorsOfType("actors/rules/imp.xml"), 5);
    // Each later pulse brings 400 against the 100 overspent, leaving 300, which summons four and
    // overspends by 100 again. The last step ends at 2.1 s, so it also closes the wave.
    for (int i = 0; i < 4; ++i)
    {
        mode.Update(0.4f);
    }
    EXPECT_EQ(CountActorsOfType("actors/rules/imp.xml"), 5 + 4 * 4);
    EXPECT_EQ(mode.GetNumberOfWaves(), 1);
    EXPECT_EQ(mode.GetWave(0)->GetTotal(), 600) << "the next wave follows";
    EXPECT_NEAR(mode.GetDifficulty(), 1.15f, 1e-5);
}
