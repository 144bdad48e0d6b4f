// How groups move: keeping clear of crowding friends ("AvoidFriends"), heading straight at a seen target with
// a sway while young ("MoveTowards"), and flocking with actors of the same type ("Swarm").
#pragma once

#include <cstdint>

#include "actors/core/AIBehavior.h"
#include "cv/Array.h"
#include "cv/Vector3.h"
#include "world/StageObjectPool.h"

// What a clone of AIBehaviorAvoidFriends copies besides the base's fields.
struct AIBehaviorAvoidFriendsState
{
    int32_t nextQueryTime = 0;
    Vector3 separation;
    Array<ActorHandle> neighbours;
    Vector3 lastTargetPosition;
};

class AIBehaviorAvoidFriends : public AIBehaviorWithState<AIBehaviorAvoidFriends, AIBehaviorAvoidFriendsState>
{
  public:
    AIBehaviorAvoidFriends() : AIBehaviorWithState("AvoidFriends", FLAG_STEERING) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    Vector3 GetSteering(SOActor* actor) override;
};

// What a clone of AIBehaviorMoveTowards copies besides the base's fields.
struct AIBehaviorMoveTowardsState
{
    bool lineOfSight = false;
    float lastDirection[2] = {0.0f, 0.0f};
};

class AIBehaviorMoveTowards : public AIBehaviorWithState<AIBehaviorMoveTowards, AIBehaviorMoveTowardsState>
{
  public:
    AIBehaviorMoveTowards() : AIBehaviorWithState("MoveTowards", FLAG_STEERING | FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void OnGameStart(SOActor* actor) override;
    Vector3 GetSteering(SOActor* actor) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
};

// What a clone of AIBehaviorSwarm copies besides the base's fields.
struct AIBehaviorSwarmState
{
    Array<ActorHandle> members;
    int32_t nextMemberTime = 0;
    int32_t nextSteeringTime = 0;
    float maxDistance = 300.0f;
    bool seesCentre = false;
    float steering[2] = {0.0f, 0.0f};
};

class AIBehaviorSwarm : public AIBehaviorWithState<AIBehaviorSwarm, AIBehaviorSwarmState>
{
  public:
    AIBehaviorSwarm() : AIBehaviorWithState("Swarm", FLAG_STEERING | FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    Vector3 GetSteering(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
};
