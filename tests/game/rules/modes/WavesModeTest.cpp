// The waves mode: the programme by players, plane and wave timer, pauses between waves, the end of the
// waves, crystals and statue altars, the boss, added waves, the shown progress and the win check.
#include <cmath>

#include "../RulesStageSupport.h"
#include "rules/modes/WavesMode.h"

using namespace rulestest;

namespace
{
// Runs a WavesMode through its programme in steps a test chooses. Player count, plane and level
// parameters go in before Start, which builds the waves from them; FinishWave then takes waves off
// the front of the queue, while the shared level state supplies kills, living enemies and
// completed waves. With an empty roster the waves pass without spawning, so counts, pauses and the
// win check can be tested apart from the monsters.
class WavesModeTest : public LevelFixture
{
  protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        Director().GetLevelParameters().waveTimer = 8.0f;
        Director().GetLevelParameters().spawnerCount = 4;
        s_metaPerks = "";
        // Several ids can stand in the one string. The search is for a substring, so an id
        // contained in a longer one counts as active too.
        Director().Services().IsMetaPerkActive = [](const char* id)
        { return s_metaPerks.find(id) != std::string::npos; };
    }

    void AddPlayers(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
        }
    }

    // Updates in big steps until the first wave has gone (the roster is empty: nothing spawns).
    static void FinishWave(WavesMode& mode)
    {
        // A call may be spent on the pause before the wave, hence the loop until the queue length
        // changes. It stops after ten tries, so a wave that is held back leaves the count
        // unchanged.
        int count = mode.GetNumberOfWaves();
        for (int i = 0; i < 10 && mode.GetNumberOfWaves() == count; ++i)
        {
            mode.Update(100.0f);
        }
    }

    static std::string s_metaPerks;
};
std::string WavesModeTest::s_metaPerks;
} // namespace

TEST_F(WavesModeTest, ProgrammeForTwoPlayersOnTheAether)
{
    AddPlayers(2);
    MetaGame::Get().SetActiveDifficulty(1);
    WavesMode mode;
    mode.Start();
    ASSERT_EQ(mode.GetNumberOfWaves(), 12);
    // P 1.33, M 2.128, pause length 8 x 0.835 = 6.68 s.
    const int totals[12] = {42, 42, 42, 85, 127, 170, 212, 212, 212, 212, 276, 276};
    // The totals are M times 20, 40, 60, 80, 100 and 130 with the fraction dropped: 2.128 x 20 =
    // 42.56 gives 42, and 2.128 x 130 = 276.64 gives 276. The seventh wave lasts two pause
    // lengths, the last two half of one.
    const float durations[12] = {2, 2, 2, 6.68f, 6.68f, 6.68f, 13.36f, 6.68f, 6.68f, 6.68f, 3.34f, 3.34f};
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(mode.GetWave(i)->GetTotal(), totals[i]) << "wave " << i + 1;
        EXPECT_NEAR(mode.GetWave(i)->GetDuration(), durations[i], 1e-4) << "wave " << i + 1;
    }
    EXPECT_EQ(mode.GetPeakWaves(), 0) << "the programme is not an added wave";
}

TEST_F(WavesModeTest, ProgrammeByPlane)
{
    struct Case
    {
        int plane;
        int players;
        bool mech;
        int first;
        float opening;
        int last;
        // On plane 2 four players get 0.8 s, half of one player's 1.6 s on plane 3; three on plane
        // 4 get 1.6 x 0.67 = 1.072.
        float lastDuration;
    } cases[] = {
        {0, 1, false, 25, 2.0f, 125, 8.0f},   {0, 1, true, 25, 0.1f, 125, 8.0f},
        {2, 4, false, 80, 2.0f, 800, 0.8f},   {3, 1, false, 20, 2.0f, 270, 1.6f},
        {4, 3, false, 33, 2.0f, 564, 1.072f},
    };
    for (const Case& c : cases)
    {
        Director().DeletePlayers();
        AddPlayers(c.players);
        MetaGame::Get().SetActiveDifficulty(c.plane);
        s_metaPerks = c.mech ? "mech" : "";
        WavesMode mode;
        mode.Start();
        ASSERT_EQ(mode.GetNumberOfWaves(), 12);
        EXPECT_EQ(mode.GetWave(0)->GetTotal(), c.first) << c.plane;
        EXPECT_FLOAT_EQ(mode.GetWave(0)->GetDuration(), c.opening) << c.plane;
        EXPECT_EQ(mode.GetWave(11)->GetTotal(), c.last) << c.plane;
        EXPECT_NEAR(mode.GetWave(11)->GetDuration(), c.lastDuration, 1e-4) << c.plane;
    }
}

TEST_F(WavesModeTest, ATutorialLevelHasNoWaves)
{
    Director().GetLevelParameters().tutorialLevel = true;
    WavesMode mode;
    mode.Start();
    EXPECT_EQ(mode.GetNumberOfWaves(), 0);
}

TEST_F(WavesModeTest, PausesShrinkAsTheProgrammeEnds)
{
    AddPlayers(1);
    WavesMode mode;
    mode.Start();
    FinishWave(mode);
    EXPECT_EQ(mode.GetNumberOfWaves(), 11);
    EXPECT_EQ(mode.GetPause(), 0.0f) << "3 - 5.5 clamped";
    EXPECT_EQ(Director().GetLevelState().wavesCompleted, 1);
    for (int i = 0; i < 9; ++i)
    {
        FinishWave(mode);
    }
    EXPECT_EQ(mode.GetNumberOfWaves(), 2);
    // Half a second per queued wave comes off 3 s, so two waves left give 3 - 1 = 2, and a queue
    // of six or more gives none.
    EXPECT_FLOAT_EQ(mode.GetPause(), 2.0f);
    // The pause holds the next wave back.
    mode.Update(1.5f);
    EXPECT_EQ(mode.GetWave(0)->GetElapsed(), 0.0f);
    // This step uses up the remaining 0.5 s, and its other half second is not passed on to the
    // wave: 3.5 s in three steps leave an elapsed time of 1.
    mode.Update(1.0f);
    mode.Update(1.0f);
    EXPECT_EQ(mode.GetWave(0)->GetElapsed(), 1.0f);
}

TEST_F(WavesModeTest, NoPauseBeforeAWaveShorterThanASecond)
{
    AddPlayers(4);
    MetaGame::Get().SetActiveDifficulty(2);
    WavesMode mode;
    mode.Start();
    // Two queued waves would allow a pause of 2 s, as they do for a single player; the 0.8 s wave
    // suppresses it.
    for (int i = 0; i < 10; ++i)
    {
        FinishWave(mode);
    }
    ASSERT_EQ(mode.GetNumberOfWaves(), 2);
    EXPECT_NEAR(mode.GetWave(0)->GetDuration(), 0.8f, 1e-4);
    EXPECT_EQ(mode.GetPause(), 0.0f);
}

TEST_F(WavesModeTest, TheLastWaveStopsTheSpawnersExceptOnTheBatteryLevel)
{
    AddPlayers(1);
    WavesMode mode;
    mode.Start();
    for (int i = 0; i < 12; ++i)
    {
        FinishWave(mode);
    }
    EXPECT_EQ(mode.GetNumberOfWaves(), 0);
    EXPECT_TRUE(Director().GetSpawnQuota().IsStopped());

    // Clears the stop left by the first mode, so the second result depends on the battery level
    // alone.
    Director().GetSpawnQuota().ResetForLevel();
    Director().Services().IsBatteryLevel = [] { return true; };
    WavesMode battery;
    battery.Start();
    for (int i = 0; i < 12; ++i)
    {
        FinishWave(battery);
    }
    EXPECT_FALSE(Director().GetSpawnQuota().IsStopped()) << "the battery level keeps its spawners";
}

TEST_F(WavesModeTest, SpawningWaitsForTheCap)
{
    AddPlayers(1);
    WavesMode mode;
    mode.Start();
    LevelState& state = Director().GetLevelState();
    state.livingEnemies = state.maxEnemies;
    mode.Update(1.0f);
    EXPECT_EQ(mode.GetWave(0)->GetElapsed(), 0.0f);
    // The enemy count drops to 0 as well, so the switch alone is what holds the wave now.
    GetEmberlineCore().GetEngineSettings().SetBoolean("update_game_mode", false);
    state.livingEnemies = 0;
    mode.Update(1.0f);
    EXPECT_EQ(mode.GetWave(0)->GetElapsed(), 0.0f) << "no spawning while the game mode is switched off";
}

TEST_F(WavesModeTest, ADeadBossEndsTheWavesAndItsBarShowsItsHealth)
{
    AddPlayers(1);
    WavesMode mode;
    mode.Start();
    SOActor* boss = AddActor("actors/rules/boss.xml", 300.0f, 300.0f);
    mode.SetBossTimer(30.0f);
    AdvanceClock(12.0f);
    // With a 30 s timer set 12 s ago the countdown shows 30 x (1 - 0.4) = 18 seconds.
    EXPECT_NEAR(mode.GetBossProgress(), 0.4f, 1e-3);
    // 32 s in all is past the 30 s timer, and with no actor set the bar falls back to 0.
    AdvanceClock(20.0f);
    EXPECT_EQ(mode.GetBossProgress(), 0.0f) << "no boss yet";
    mode.SetBossActor(boss);
    boss->properties.hitPoints = 25.0f;
    EXPECT_NEAR(mode.GetBossProgress(), 0.25f, 1e-5);
    EXPECT_FALSE(mode.IsBossDead());
    mode.Update(0.1f);
    EXPECT_TRUE(mode.IsBossPresent());

    boss->properties.hitPoints = 0.0f;
    // The death is read from the hit points with no Update in between; the Update below then drops
    // the queued waves and stops the spawners.
    EXPECT_TRUE(mode.IsBossDead());
    EXPECT_EQ(mode.GetBossProgress(), 0.0f);
    mode.Update(0.1f);
    EXPECT_EQ(mode.GetNumberOfWaves(), 0);
    EXPECT_TRUE(Director().GetSpawnQuota().IsStopped());
}

TEST_F(WavesModeTest, AddedWavesAreCheckedAndRaiseThePeak)
{
    AddPlayers(1);
    Director().Services().CreateGameMode = Rules_CreateGameMode;
    // AddPulseSummoningWave is static and finds the mode through the director, so this test lets
    // the director create it instead of using a local one.
    Director().CreateGameMode(&stage);
    WavesMode* mode = dynamic_cast<WavesMode*>(Director().GetGameMode());
    ASSERT_NE(mode, nullptr);
    ASSERT_EQ(mode->GetNumberOfWaves(), 12);
    // A total of 0, a negative duration and NaN are turned away. NaN needs care because every
    // ordered comparison with it is false, so a plain test for below zero lets it pass.
    WavesMode::AddPulseSummoningWave(0, 1.0f);
    WavesMode::AddPulseSummoningWave(10, -1.0f);
    WavesMode::AddPulseSummoningWave(10, NAN);
    EXPECT_EQ(mode->GetNumberOfWaves(), 12);
    WavesMode::AddPulseSummoningWave(400, 0.1f);
    EXPECT_EQ(mode->GetNumberOfWaves(), 13);
    // Adding counts on from the peak of 0 that Start leaves, so it is 1 although 13 waves are
    // queued.
    EXPECT_EQ(mode->GetPeakWaves(), 1);
    Director().GetSpawnQuota().StopSpawners();
    WavesMode::AddPulseSummoningWave(400, 0.1f);
    EXPECT_EQ(mode->GetNumberOfWaves(), 13) << "stopped spawners take no more waves";
}

TEST_F(WavesModeTest, TheShownProgressNeverFalls)
{
    AddPlayers(1);
    WavesMode mode;
    mode.Start();
    // A step of 0 s moves no wave but lets the peak rise from 0 to the 12 queued waves.
    mode.Update(0.0f);
    EXPECT_EQ(mode.GetPeakWaves(), 12);
    LevelState& state = Director().GetLevelState();
    state.enemiesKilled = 100;
    state.statuesKilled = 1;
    mode.UpdateProgress();
    // (100 + 200) / (400 + 60 + 200)
    EXPECT_NEAR(mode.GetProgress(), 300.0f / 660.0f, 1e-5);
    float before = mode.GetProgress();
    WavesMode* self = &mode;
    self->AddWave(new PulseSummoningWave(10, 1.0f));
    state.livingEnemies = 50;
    mode.UpdateProgress();
    EXPECT_EQ(mode.GetProgress(), before) << "a late wave raises the denominator, not the bar";
}

TEST_F(WavesModeTest, CrystalsComeATenthPerWaveBeyondTheSecond)
{
    AddPlayers(1);
    Director().GetLevelParameters().levelCrystalCount = 20;
    for (int i = 0; i < 5; ++i)
    {
        AddMarker("crystal_spawn", 100.0f + 100.0f * (float)i, 500.0f);
    }
    WavesMode mode;
    LevelState& state = Director().GetLevelState();
    state.wavesCompleted = 2;
    mode.PlaceCrystals();
    EXPECT_EQ(mode.GetCrystalsPlaced(), 0);
    state.wavesCompleted = 3;
    mode.PlaceCrystals();
    EXPECT_EQ(mode.GetCrystalsPlaced(), 2);
    EXPECT_EQ(CountActorsOfType("actors/props/crystal-sprout.xml"), 2);
    // 20 x (10 - 2) / 10 = 16 are due, 2 stand, and the three markers still free set the limit.
    state.wavesCompleted = 10;
    mode.PlaceCrystals();
    EXPECT_EQ(mode.GetCrystalsPlaced(), 5) << "no more than the free markers";
    mode.PlaceCrystals();
    EXPECT_EQ(mode.GetCrystalsPlaced(), 5);

    Director().GetLevelParameters().greenCrystalHere = true;
    // One new marker is free while 11 ordinary crystals are still due, and the green one gets it.
    AddMarker("crystal_spawn", 100.0f, 800.0f);
    mode.PlaceCrystals();
    EXPECT_EQ(CountActorsOfType("actors/props/crystal-sprout-green.xml"), 1);
}

TEST_F(WavesModeTest, StatueAltarsFollowTheWavesAndReplaceDestroyedOnes)
{
    AddPlayers(1);
    for (int i = 0; i < 4; ++i)
    {
        AddMarker("statue_spawn", 150.0f + 250.0f * (float)i, 300.0f);
    }
    WavesMode mode;
    mode.Start();
    mode.PlaceStatues();
    EXPECT_EQ(mode.GetStatuesPlaced(), 0) << "12 queued waves: (1 - 12/7) x 4 < 1";
    // Update places the statues itself. With 6 queued waves (1 - 6/7) x 4 is 0.57 and still gives
    // none.
    for (int i = 0; i < 7; ++i)
    {
        FinishWave(mode);
    }
    // 5 queued: trunc(2/7 x 4) = 1.
    EXPECT_EQ(mode.GetStatuesPlaced(), 1);
    EXPECT_EQ(CountActorsOfType("actors/props/cthulhu-statue.xml"), 1);
    EXPECT_EQ(EventCount("effect effects/statue-appears.xml"), 1);
    int anchored = 0;
    for (int i = 0; i < stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER); ++i)
    {
        KeyValueStageObjectReference* statue =
            stage.GetObjectOfKind(SO_KIND_MARKER, i)->keyValues.GetKeyValueStageObjectReference("statue");
        anchored += statue != nullptr && statue->GetStageObject() != nullptr;
    }
    EXPECT_EQ(anchored, 1);

    LevelState& state = Director().GetLevelState();
    // Together these two fields stand for a destroyed statue. The wait is counted from
    // statueTimer: 5 s are too few, 10.1 s are enough, and the activated count goes back to 0 with
    // the replacement.
    state.statuesActivated = 1;
    state.statueTimer = (int32_t)stage.GetTime();
    AdvanceClock(5.0f);
    mode.PlaceStatues();
    EXPECT_EQ(mode.GetStatuesPlaced(), 1) << "a destroyed statue waits 10 s for its replacement";
    AdvanceClock(5.1f);
    mode.PlaceStatues();
    EXPECT_EQ(mode.GetStatuesPlaced(), 2);
    EXPECT_EQ(state.statuesActivated, 0);
}

TEST_F(WavesModeTest, TheLevelIsWonOnceTheStageIsClearAndTheObjectiveTaken)
{
    AddPlayers(1);
    AddMarker("anything", 600.0f, 600.0f);
    // Static for the capture-free lambda below. Its initialiser runs once per process, so the
    // assignment resets it when the test is repeated.
    static int spawned = 0;
    spawned = 0;
    DirectorServices& s = Director().Services();
    s.SpawnPickup = [](Stage* on, ActorType* type, const Vector3& position, float)
    {
        ++spawned;
        return SOActor_From(on->CreateActor(type, position, false, 0.0f));
    };
    WavesMode mode;
    mode.Start();
    EXPECT_FALSE(mode.CheckLevelCompleted()) << "waves queued";
    for (int i = 0; i < 12; ++i)
    {
        FinishWave(mode);
    }
    EXPECT_FALSE(mode.CheckLevelCompleted()) << "10 s after the last wave";
    AdvanceClock(10.0f);
    LevelState& state = Director().GetLevelState();
    // From here one obstacle at a time is set and cleared again, so each refusal has a single
    // cause and the final true shows that none is left.
    state.livingEnemies = 19;
    EXPECT_FALSE(mode.CheckLevelCompleted());
    state.livingEnemies = 0;
    Director().AddGameGoal("find the key");
    EXPECT_FALSE(mode.CheckLevelCompleted());
    Director().RemoveGameGoal("find the key");
    SOActor* statue = AddActor("actors/rules/statue.xml", 300.0f, 300.0f);
    EXPECT_FALSE(mode.CheckLevelCompleted()) << "a living statue";
    statue->properties.hitPoints = 0.0f;
    state.statuesActivated = 1;
    EXPECT_FALSE(mode.CheckLevelCompleted());
    state.statuesActivated = 0;
    EXPECT_TRUE(mode.CheckLevelCompleted());

    // A level with an objective places it first and waits until it is taken.
    Director().GetLevelParameters().objectiveActorType = Load("actors/rules/gem.xml");
    // The check has a side effect: its first call with all else clear spawns the objective and
    // sets objectivePlaced, which keeps the second call from spawning another.
    EXPECT_FALSE(mode.CheckLevelCompleted());
    EXPECT_EQ(spawned, 1);
    EXPECT_TRUE(state.objectivePlaced);
    EXPECT_EQ(EventCount("effect effects/loot-teleport-appear.xml"), 1);
    EXPECT_FALSE(mode.CheckLevelCompleted());
    EXPECT_EQ(spawned, 1);
    state.objectiveTaken = true;
    EXPECT_TRUE(mode.CheckLevelCompleted());

    // Replayed where it was completed: both flags are set at level start and nothing spawns.
    state.objectivePlaced = true;
    state.objectiveTaken = true;
    EXPECT_TRUE(mode.CheckLevelCompleted());
    EXPECT_EQ(spawned, 1);
    state.objectivePlaced = false;
    state.objectiveTaken = false;
    s.IsCollectionRewardCollected = [] { return true; };
    EXPECT_TRUE(mode.CheckLevelCompleted()) << "a reward already owned leaves nothing to collect";
    EXPECT_EQ(spawned, 1);

    state.editorTestPlay = true;
    EXPECT_FALSE(mode.CheckLevelCompleted());
}

TEST_F(WavesModeTest, ATutorialLevelNeedsItsGoal)
{
    AddPlayers(1);
    AddMarker("anything", 600.0f, 600.0f);
    Director().GetLevelParameters().tutorialLevel = true;
    WavesMode mode;
    mode.Start();
    // 11 s clear the 10 s wait after the waves, leaving the goal as the one condition open.
    AdvanceClock(11.0f);
    EXPECT_FALSE(mode.CheckLevelCompleted());
    Director().GetLevelState().tutorialGoalDone = true;
    EXPECT_TRUE(mode.CheckLevelCompleted());
}
