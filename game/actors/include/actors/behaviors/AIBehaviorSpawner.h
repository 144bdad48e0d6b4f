// Monsters made by other actors: spawn points that serve the summoning waves' requests ("Spawner") and
// actors that leave others behind when they start dying ("SpawnOnDeath").
#pragma once

#include <cstdint>

#include "actors/core/AIBehavior.h"
#include "cv/Array.h"
#include "cv/String.h"

class ActorType;

// One queued request; a spawner leaves the prefab path empty.
struct SpawnRequest
{
    String prefabPath;
    ActorType* actorType = nullptr;
    // Comma-separated elite upgrade ids, or empty.
    String eliteUpgrades;
    int32_t count = 0;
};

// What a clone of AIBehaviorSpawner copies besides the base's fields.
struct AIBehaviorSpawnerState
{
    Array<SpawnRequest> requests;
    int32_t fastSpawnsLeft = 2;
    bool mechUnlocked = false;
    bool spawningEnabled = true;
};

class AIBehaviorSpawner : public AIBehaviorWithState<AIBehaviorSpawner, AIBehaviorSpawnerState>
{
  public:
    AIBehaviorSpawner() : AIBehaviorWithState("Spawner", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void OnGameStart(SOActor* actor) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // Serves the newest request: its monsters in a ring of the type's radius, then the reservation back.
    void SpawnNext(SOActor* actor);
    static void ReleaseReservation(const SpawnRequest& request);
};

// Shared by every actor of its type: it keeps no per-actor state.
class AIBehaviorSpawnOnDeath : public AIBehaviorWithState<AIBehaviorSpawnOnDeath, AIBehaviorNoState>
{
  public:
    AIBehaviorSpawnOnDeath() : AIBehaviorWithState("SpawnOnDeath", FLAG_MESSAGES) {}
    bool IsShareable() const override { return true; }
    void DeclareParameters() override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
};
