// The endless survival level: a chain of waves that grow faster and harder, a running difficulty raised
// after every wave, crystals on the "crystal_spawn" markers and the experience total as the score.
#pragma once

#include "cv/Array.h"
#include "rules/modes/GameMode.h"

class SurvivalMode : public GameMode
{
  public:
    ~SurvivalMode() override;

    void Start() override;
    void Update(float dt) override;
    void UpdateHUD() override;
    bool CheckLevelCompleted() override { return false; }

    // Living enemies at which the running wave stands still.
    static constexpr int kWaveFreezeEnemies = 200;

    void UpdateCrystals(float dt);
    // Queued behind the running wave.
    void AddWave(SummoningWave* wave) { waves.Add(wave); }
    int GetNumberOfWaves() const { return waves.Count(); }
    SummoningWave* GetWave(int index) const
    {
        return index >= 0 && index < waves.Count() ? waves[index] : nullptr;
    }
    float GetRating() const { return rating; }
    float GetDifficulty() const { return difficulty; }
    float GetWaveTime() const { return waveTime; }
    float GetCrystalTimer() const { return crystalTimer; }

  private:
    void DeleteWaves();
    // The difficulty step, the next rating and the next wave after a finished one.
    void OnWaveFinished();

    Array<SummoningWave*> waves;
    float rating = 20.0f;
    float difficulty = 1.0f;
    float waveTime = 6.0f;
    float crystalTimer = 0.0f;
    float crystalInterval = 37.0f;
};
