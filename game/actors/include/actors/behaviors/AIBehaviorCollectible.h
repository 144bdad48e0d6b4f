// Pick-ups and the collector: a "Collectible" actor says what it gives and spins in place with a tooltip; a
// "Collector" actor (the heroes, the mech) pulls the pick-ups its player may take towards itself and applies
// those that come within 30 units.
#pragma once

#include <cstdint>

#include "actors/core/AIBehavior.h"
#include "cv/Array.h"
#include "world/StageObjectPool.h"

enum CollectibleType : int32_t
{
    COLLECTIBLE_NONE = 0,
    COLLECTIBLE_HEALTH = 1,
    COLLECTIBLE_MECH_PART = 2,
    COLLECTIBLE_WEAPON = 3,
    COLLECTIBLE_POWERUP = 4,
    COLLECTIBLE_PERK = 5,
    COLLECTIBLE_ABILITY = 6,
    COLLECTIBLE_OBJECTIVE = 7,
    COLLECTIBLE_CRYSTAL = 8,
    COLLECTIBLE_ENERGY = 9,
};

// Exact, case-sensitive; null or any other text gives NONE.
CollectibleType CollectibleTypeFromString(const char* text);
// "HEALTH" .. "ENERGY"; "" for NONE and other values.
const char* CollectibleTypeToString(int32_t type);

// What a clone of AIBehaviorCollectible copies besides the base's fields.
struct AIBehaviorCollectibleState
{
    CollectibleType type = COLLECTIBLE_NONE;
};

class AIBehaviorCollectible : public AIBehaviorWithState<AIBehaviorCollectible, AIBehaviorCollectibleState>
{
  public:
    AIBehaviorCollectible() : AIBehaviorWithState("Collectible", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    CollectibleType GetType() const { return type; }
};

// The first behaviour named "Collectible" of the actor's list; null when none.
AIBehaviorCollectible* Actors_FindCollectible(SOActor* actor);

// What a clone of AIBehaviorCollector copies besides the base's fields.
struct AIBehaviorCollectorState
{
    Array<ActorHandle> held;
    int32_t lastQueryTime = 0;
};

class AIBehaviorCollector : public AIBehaviorWithState<AIBehaviorCollector, AIBehaviorCollectorState>
{
  public:
    AIBehaviorCollector() : AIBehaviorWithState("Collector", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // Pulls or releases the pick-up and collects it within 30 units; true keeps holding it.
    virtual bool CollectNearby(SOActor* collector, SOActor* pickup);
    // The multiplier of "collect_radius" for the candidate.
    virtual float RateCollectible(SOActor* collector, SOActor* candidate);
    // Lets every held pick-up go.
    virtual void ReleaseCollected();

    static bool CanCollect(SOActor* collector, SOActor* candidate);
    static void ApplyPickup(SOActor* collector, SOActor* pickup);
};
