// Target choice: monsters seek the human players' actors (spread over the players, drawn away by a nearby
// player clone); the players' side seeks hostile combatants scored by distance and by how far they lie off
// the owner's aim. Both keep the actor told of its line of sight with "line_of_sight_to_target".
#pragma once

#include <cstdint>

#include "actors/core/AIBehavior.h"

class AIBehaviorSeekEnemies : public AIBehavior
{
  public:
    AIBehaviorSeekEnemies();
    bool IsShareable() const override { return false; }
    void Reset() override;
    AIBehavior* Clone() const override;
    void Update(SOActor* actor, float dt) override;

    // The player probed first: 0 for one player, else (serial + int(phase x n)) mod n.
    static int ComputeStartPlayer(uint32_t serial, float randomPhase, int playerCount);

    int32_t next_check_time = 0;
    bool line_of_sight = false;
};

// What a clone of AIBehaviorSeekMonsters copies besides the base's fields.
struct AIBehaviorSeekMonstersState
{
    int32_t next_check_time = 0;
    bool line_of_sight = false;
    float radius = 500.0f;
    bool select_nearest = true;
    bool seek_continuously = true;
};

class AIBehaviorSeekMonsters : public AIBehaviorWithState<AIBehaviorSeekMonsters, AIBehaviorSeekMonstersState>
{
  public:
    AIBehaviorSeekMonsters();
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // Distance x (1 + delta^2 / 4), delta being how far the candidate lies off the root owner's aim; the
    // largest float without an owner or a candidate.
    static float ScoreTarget(SOActor* actor, SOActor* candidate);
    SOActor* FindTarget(SOActor* actor, bool lineOfSightRequired, float searchRadius);
};
