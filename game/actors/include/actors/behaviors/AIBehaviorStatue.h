// The summoning statue: pastes groups of monsters next to itself at a fixed interval, escalating through five
// prefabs to a final stage that pastes the shoggoths and destroys the statue; it also serves the waves'
// spawn requests with a search for free spots around itself.
#pragma once

#include <cstdint>

#include "actors/behaviors/AIBehaviorSpawner.h"
#include "actors/core/AIBehavior.h"
#include "cv/Array.h"
#include "cv/String.h"

// What a clone of AIBehaviorStatue copies besides the base's fields.
struct AIBehaviorStatueState
{
    Array<String> prefabs;
    Array<SpawnRequest> requests;
    // Whole seconds.
    int32_t spawnInterval = 5;
    int32_t lastSpawnTime = 0;
    int32_t spawnCounter = 0;
    bool finalStageReached = false;
};

class AIBehaviorStatue : public AIBehaviorWithState<AIBehaviorStatue, AIBehaviorStatueState>
{
  public:
    AIBehaviorStatue() : AIBehaviorWithState("Statue", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // Serves the newest request, at most five spawns; the rest is queued again and replayed later.
    void SpawnNext(SOActor* actor);
};
