// The campaign level's game mode: a fixed programme of waves scaled by the players, the plane and the
// level's creature count, pauses between them, crystals and statue altars as the waves go by, the boss
// countdown and health bar, and the win check.
#pragma once

#include "cv/Array.h"
#include "rules/modes/GameMode.h"
#include "world/StageObjectPool.h"

class WavesMode : public GameMode
{
  public:
    WavesMode();
    ~WavesMode() override;

    void Start() override;
    void Update(float dt) override;
    void UpdateHUD() override;
    bool CheckLevelCompleted() override;
    void SetBossActor(StageObject* boss) override;
    void SetBossTimer(float seconds) override;
    bool IsBossDead() const override;
    void OnTaggedActorKilled() override;

    // Appends a pulse wave to the current game mode's queue (script Game_AddMonsterWave, awakening
    // statues); ignored for power below 1, a negative or unknown length, or stopped spawners.
    static void AddPulseSummoningWave(int power, float length);
    void AddWave(SummoningWave* wave);
    float GetBossProgress() const;
    // The shown progress of the level, 0..1; it never falls within a level.
    void UpdateProgress();

    void PlaceCrystals();
    void PlaceStatues();

    int GetNumberOfWaves() const { return waves.Count(); }
    SummoningWave* GetWave(int index) const
    {
        return index >= 0 && index < waves.Count() ? waves[index] : nullptr;
    }
    int GetPeakWaves() const { return peakWaves; }
    float GetProgress() const { return progress; }
    float GetPause() const { return pause; }
    int GetStatuesPlaced() const { return statuesPlaced; }
    int GetCrystalsPlaced() const { return crystalsPlaced; }
    bool IsBossPresent() const { return bossPresent; }
    int32_t GetLastWaveTime() const { return lastWaveTime; }

    // The player factor and the monster factor of the programme.
    static float PlayerFactor(int players);
    static float MonsterFactor(float playerFactor, int plane);

  private:
    void DeleteWaves();
    void UpdateBatteryCounter();

    Array<SummoningWave*> waves;
    int32_t statuesPlaced = 0;
    int32_t crystalsPlaced = 0;
    int32_t peakWaves = 0;
    float progress = 0.0f;
    bool bossPresent = false;
    ActorHandle boss;
    float bossTimer = 0.0f;
    int32_t bossTimerStart = 0;
    int32_t lastWaveTime = 0;
    float pause = 0.0f;
    // The current wave's start has been announced.
    bool waveAnnounced = false;
};
