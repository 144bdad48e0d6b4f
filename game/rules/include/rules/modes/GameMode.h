// The level's game mode as the director drives it, and the summoning waves through which the modes bring
// monster power onto the stage.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"

class ActorType;
class StageObject;

class GameMode
{
  public:
    virtual ~GameMode() = default;
    // Builds the mode's waves when the level begins.
    virtual void Start() {}
    // The frame's scaled time step.
    virtual void Update(float dt) { (void)dt; }
    // The mode's widgets on the "Stage" screen.
    virtual void UpdateHUD() {}
    // True ends the level as won.
    virtual bool CheckLevelCompleted() = 0;
    virtual void SetBossActor(StageObject* boss) { (void)boss; }
    virtual void SetBossTimer(float seconds) { (void)seconds; }
    // True when a boss exists and is dead.
    virtual bool IsBossDead() const { return false; }
    // An actor tagged "BOSS" died.
    virtual void OnTaggedActorKilled() {}
};

// Monster power released over a time and turned into monsters of the level's roster at the spawners.
class SummoningWave
{
  public:
    SummoningWave(int32_t total, float duration);
    virtual ~SummoningWave() = default;

    virtual void Update(float dt);
    virtual bool IsFinished() const;
    // The power released since the last call: the linear share of the elapsed time.
    virtual int32_t GetNumberToRelease();
    virtual void Spawn(int32_t power);

    float GetDuration() const { return duration; }
    float GetElapsed() const { return elapsed; }
    int32_t GetTotal() const { return total; }
    int32_t GetReleased() const { return released; }
    int32_t GetPending() const { return pending; }
    bool HasChosenMonster() const { return chosen; }

  protected:
    // The release for a progress fraction f of the duration.
    int32_t ReleaseForFraction(float f);

    float duration = 0.0f;
    float elapsed = 0.0f;
    int32_t total = 0;
    int32_t released = 0;
    int32_t pending = 0;
    ActorType* chosenType = nullptr;
    int32_t chosenCost = 0;
    bool chosen = false;
    String rosterText;
    // The last pick found no monster in the level's roster.
    bool rosterEmpty = false;
};

// Releases its total in five equal pulses: at each fifth of its duration, the remainder at its end.
class PulseSummoningWave : public SummoningWave
{
  public:
    // The total is the power times the level's creature count multiplier.
    PulseSummoningWave(int32_t power, float duration);
    int32_t GetNumberToRelease() override;
};

// The director's game mode for a game type: 0 the waves mode, 1 survival; null for any other.
GameMode* Rules_CreateGameMode(int gameType);
