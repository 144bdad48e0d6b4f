// Pursuit: a monster walks its scripted starting path, then follows a grid path to a player's actor that is
// re-planned with a reaction delay, steers straight at a visible target and stops short of it, and may plan
// through breakable walls; flanking adds a sideways push that circles a visible target.
#pragma once

#include <cstdint>

#include "actors/collision/ActorPositions.h"
#include "actors/core/AIBehavior.h"

// What a clone of AIBehaviorChaseTarget copies besides the base's fields.
struct AIBehaviorChaseTargetState
{
    ActorWaypointList path;
    int32_t next_path_time = 0;
    int32_t reaction_time = 0;
    bool line_of_sight = false;
    float direct_steering[2] = {0.0f, 0.0f};
    float preferred_minimum_distance = 0.0f;
    bool walking_path = true;
    bool allow_wall_breaking = false;
    ActorWaypointList starting_path;
    bool last_real_path_flag = true;
    int32_t next_real_path_time = 0;
    Vector3 last_target_position;
};

class AIBehaviorChaseTarget : public AIBehaviorWithState<AIBehaviorChaseTarget, AIBehaviorChaseTargetState>
{
  public:
    AIBehaviorChaseTarget();
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    Vector3 GetSteering(SOActor* actor) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // Whether the path is due for re-planning: always with an empty path after 250 ms; otherwise after
    // the reaction delay, longer for distant targets.
    bool IsReplanDue(int32_t now, float edgeDistance, float randomPhase) const;
};

// What a clone of AIBehaviorFlanking copies besides the base's fields.
struct AIBehaviorFlankingState
{
    bool line_of_sight = false;
    float side = 1.0f;
    float phase_timer = 0.0f;
    float phase_length = 3.0f;
};

class AIBehaviorFlanking : public AIBehaviorWithState<AIBehaviorFlanking, AIBehaviorFlankingState>
{
  public:
    AIBehaviorFlanking();
    bool IsShareable() const override { return false; }
    void Reset() override;
    void OnGameStart(SOActor* actor) override;
    Vector3 GetSteering(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
};
