// A hero's special abilities: activation from the ability slot's ranged-attack words, running ability script
// instances that drain energy, and per-ability cooldowns and activation counts kept in the root owner's key
// values, where the player record and the HUD read them.
#pragma once

#include <cstdint>

#include "actors/brains/Player.h"
#include "actors/core/AIBehavior.h"
#include "cv/Array.h"
#include "cv/KeyValue.h"
#include "cv/String.h"
#include "world/StageObjectPool.h"

// What a clone of AIBehaviorAbility copies besides the base's fields.
struct AIBehaviorAbilityState
{
    struct Counter
    {
        String id;
        int32_t value = 0;
    };

    KeyValueInteger* commandIndex = nullptr;
    Array<Counter> counters;
    ActorHandle owner;
    bool abilitiesEnabled = true;
};

class AIBehaviorAbility : public AIBehaviorWithState<AIBehaviorAbility, AIBehaviorAbilityState>
{
  public:
    AIBehaviorAbility() : AIBehaviorWithState("Ability", FLAG_MESSAGES) {}
    ~AIBehaviorAbility() override;
    bool IsShareable() const override { return false; }
    void Reset() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // Starts one instance of the ability.
    void Activate(SOActor* actor, const char* id);
    // Destroys the running instance #index and removes it.
    void RemoveInstance(int index);
    // Activations since the last cooldown start; added as 0 when missing.
    int32_t& GetActivationCounter(const char* id);

    struct Instance
    {
        // Opaque to the actors: the scripting layer's instance.
        void* handle = nullptr;
        String id;
    };

    // Running instances belong to one actor's scripts, and so do the states bound to its owner: a clone
    // starts without them.
    Array<Instance> instances;
    AbilityStateMap states;

  private:
    // The state of the id while its owner is still there; null otherwise.
    AbilityState* FindBoundState(const char* id) const;
    AbilityState* AddState(const char* id);
    // The ids held in `states`, in the order they were added.
    Array<String> stateIds;
};
