/*
 * Runs the special abilities of an actor: messages start them, Update charges and advances them,
 * and service hooks create, drive and destroy the instances behind opaque handles. Cooldowns and
 * remaining uses live as key values on the root owner, and the states here only point at them.
 * Update binds those pointers whenever the root owner changes, so an activation before the first
 * Update finds no cooldown or use limit. Energy is also taken from the root owner, once on
 * activation and then per second while an instance runs.
 */
#include "actors/behaviors/AIBehaviorAbility.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "actors/behaviors/BehaviorServices.h"
#include "actors/brains/BrainSupport.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/types/CommandWordTable.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"

namespace
{
// An existing value is kept, so a cooldown already running on the owner survives a new binding;
// only a missing one is created at 0. The id is put into the format: "dash" gives
// "ability_cooldown_timer_dash".
KeyValueFloat* BindFloat(SOActor* owner, const char* format, const char* id)
{
    char name[256];
    snprintf(name, sizeof(name), format, id);
    KeyValueFloat* value = owner->keyValues.GetKeyValueFloat(name);
    return value != nullptr ? value : owner->keyValues.SetFloat(name, 0.0f);
}

KeyValueInteger* BindInteger(SOActor* owner, const char* format, const char* id)
{
    char name[256];
    snprintf(name, sizeof(name), format, id);
    KeyValueInteger* value = owner->keyValues.GetKeyValueInteger(name);
    return value != nullptr ? value : owner->keyValues.SetInteger(name, 0);
}

// The lower bound of 0 keeps energy from going negative: a cost of 30 against 20 energy leaves 0.
void ChangeEnergy(SOActor* actor, float delta)
{
    ChangeRootOwnerFloat(actor, "energy", delta, 0.0f, FLT_MAX);
}
} // namespace

// The handles are opaque pointers that nothing here frees by itself, so each instance has to pass
// through RemoveInstance to reach the destroy hook.
AIBehaviorAbility::~AIBehaviorAbility()
{
    while (instances.Count() > 0)
    {
        RemoveInstance(instances.Count() - 1);
    }
}

void AIBehaviorAbility::Reset()
{
    while (instances.Count() > 0)
    {
        RemoveInstance(instances.Count() - 1);
    }
    commandIndex = nullptr;
    states.Clear();
    stateIds.Empty();
    // With the owner cleared, the next Update sees a changed root and binds all states again.
    owner = ActorHandle();
    abilitiesEnabled = true;
}

void AIBehaviorAbility::OnGameStart(SOActor* actor)
{
    if (actor == nullptr)
    {
        return;
    }
    // The slot number starts at 1 when the actor has none. The pointer is kept rather than the
    // number, so OnMessage compares against the current value.
    GetOrAddActorInteger(actor, "ranged_command_index", 1);
    commandIndex = actor->keyValues.GetKeyValueInteger("ranged_command_index");
}

// The states point into the owner's key values, so once the owner is gone they must not be read
// and the result is null.
AbilityState* AIBehaviorAbility::FindBoundState(const char* id) const
{
    if (owner.Get() == nullptr)
    {
        return nullptr;
    }
    return states.Find(id);
}

// The id list lets Update walk the states by name. The lookup has to come before GetOrAdd, or a
// new id would never be seen as missing and never be listed.
AbilityState* AIBehaviorAbility::AddState(const char* id)
{
    if (states.Find(id) == nullptr)
    {
        stateIds.Add(String(id));
    }
    return states.GetOrAdd(id);
}

// Counters are found by a linear search and created on first use; a null id shares the counter of
// the empty one.
int32_t& AIBehaviorAbility::GetActivationCounter(const char* id)
{
    const char* key = id != nullptr ? id : "";
    for (Counter& counter : counters)
    {
        if (strcmp(counter.id.CStr(), key) == 0)
        {
            return counter.value;
        }
    }
    Counter counter;
    counter.id = key;
    counters.Add(counter);
    return counters[counters.Count() - 1].value;
}

// Destroys the handle through the service, then drops the entry. Later entries move down by one,
// so callers that remove while looping go from the end.
void AIBehaviorAbility::RemoveInstance(int index)
{
    if (index < 0 || index >= instances.Count())
    {
        return;
    }
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    if (CV_HookSet(services.destroyAbilityInstance, "ActorBehaviorServices.destroyAbilityInstance") &&
        instances[index].handle != nullptr)
    {
        services.destroyAbilityInstance(instances[index].handle, services.user);
    }
    instances.RemoveAt(index);
}

// While abilities are disabled nothing here advances: instances neither run nor cost energy, and
// cooldowns stand still.
void AIBehaviorAbility::Update(SOActor* actor, float dt)
{
    if (!abilitiesEnabled || actor == nullptr)
    {
        return;
    }
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    SOActor* root = SOActor_GetRootOwner(actor);
    if (root != nullptr && owner.Get() != root)
    {
        owner = ActorHandle(root);
        // References into the previous owner's store must not outlive it.
        states.Clear();
        stateIds.Empty();
        int32_t count =
            CV_HookSet(services.getNumberOfAbilities, "ActorBehaviorServices.getNumberOfAbilities")
                ? services.getNumberOfAbilities(services.user)
                : 0;
        // Catalogue entries that the service cannot deliver or that have no id are skipped, so the
        // names built below always have an id.
        for (int32_t i = 0; i < count; ++i)
        {
            BehaviorAbilityDefinition definition;
            if (!CV_HookSet(services.getAbility, "ActorBehaviorServices.getAbility") ||
                !services.getAbility(i, &definition, services.user) || definition.id == nullptr)
            {
                continue;
            }
            AbilityState* state = AddState(definition.id);
            state->cooldownTimer = BindFloat(root, "ability_cooldown_timer_%s", definition.id);
            state->activationsLeft = BindInteger(root, "ability_activations_left_%s", definition.id);
            state->activationsMax = BindInteger(root, "ability_activations_max_%s", definition.id);
        }
    }

    // Runs backwards because RemoveInstance shifts the entries behind the removed one, which have
    // been handled by then.
    for (int i = instances.Count() - 1; i >= 0; --i)
    {
        BehaviorAbilityDefinition definition;
        BehaviorRules_FindAbility(instances[i].id.CStr(), &definition);
        // A cost of 20 per second over a step of 0.05 s takes 1 energy.
        float cost = definition.costPerSecond * dt;
        void* handle = instances[i].handle;
        // The near-zero test lets an ability without running cost continue whatever the energy
        // value is.
        if (GetRootOwnerFloat(actor, "energy", 0.0f) >= cost || fabsf(cost) < 0.000001f)
        {
            ChangeEnergy(actor, -cost);
            if (CV_HookSet(services.updateAbilityInstance, "ActorBehaviorServices.updateAbilityInstance"))
            {
                services.updateAbilityInstance(handle, dt, services.user);
            }
            if (CV_HookSet(services.isAbilityInstanceFinished,
                           "ActorBehaviorServices.isAbilityInstanceFinished") &&
                services.isAbilityInstanceFinished(handle, services.user))
            {
                RemoveInstance(i);
            }
        }
        else
        {
            // Too little energy for this step uses up the rest and ends the instance without a
            // last update.
            SetRootOwnerFloat(actor, "energy", 0.0f);
            if (CV_HookSet(services.isAbilityInstanceFinished,
                           "ActorBehaviorServices.isAbilityInstanceFinished"))
            {
                (void)services.isAbilityInstanceFinished(handle, services.user);
            }
            RemoveInstance(i);
        }
    }

    if (owner.Get() != nullptr)
    {
        // The multiplier speeds up the countdown: at 1.5 a step of 0.1 s takes 0.15 s off the
        // timer. Stopping at 0 matters because OnMessage takes the absolute value, so a negative
        // timer would block the ability again.
        float m = GetModifierMultiplier("special_ability_cooldown_decrease", actor, true);
        for (const String& id : stateIds)
        {
            AbilityState* state = states.Find(id.CStr());
            if (state != nullptr && state->cooldownTimer != nullptr && state->cooldownTimer->value > 0.0f)
            {
                state->cooldownTimer->value = fmaxf(state->cooldownTimer->value - m * dt, 0.0f);
            }
        }
    }

    actors::Player* player = PlayerRules_FindPlayerByActor(root != nullptr ? root : actor);
    if (player != nullptr && !player->abilityId.IsEmpty())
    {
        // No key values are bound here, so code that reads a state has to test its pointers for
        // null.
        AddState(player->abilityId.CStr());
    }
}

void AIBehaviorAbility::OnMessage(SOActor* actor, const StageMessage& message)
{
    if (actor == nullptr || message.command == 0)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    // Only messages whose parameter equals this actor's slot count as its trigger. Before
    // OnGameStart there is no slot, so none match.
    bool ownSlot = commandIndex != nullptr && message.parameter == commandIndex->value;
    if (message.command == w.ranged_attack_start && ownSlot)
    {
        const char* id = message.text.CStr();
        BehaviorAbilityDefinition definition;
        if (BehaviorRules_FindAbility(id, &definition))
        {
            AbilityState* state = FindBoundState(id);
            float cooldown = state != nullptr && state->cooldownTimer != nullptr
                                 ? fabsf(state->cooldownTimer->value)
                                 : 0.0f;
            // Without a bound counter the value is -1 and the number of uses is not checked; a
            // bound counter at 0 blocks the activation.
            int32_t left =
                state != nullptr && state->activationsLeft != nullptr ? state->activationsLeft->value : -1;
            if (cooldown < 0.000001f && (left == -1 || left > 0))
            {
                ChangeEnergy(actor, -definition.activationCost);
                Activate(actor, id);
            }
        }
        // Every running instance hears the trigger, including one started just above by this same
        // message.
        for (int i = 0; i < instances.Count(); ++i)
        {
            if (CV_HookSet(services.abilityTriggerDown, "ActorBehaviorServices.abilityTriggerDown"))
            {
                services.abilityTriggerDown(instances[i].handle, services.user);
            }
        }
        return;
    }
    if (message.command == w.ranged_attack_end && ownSlot)
    {
        for (int i = 0; i < instances.Count(); ++i)
        {
            if (CV_HookSet(services.abilityTriggerUp, "ActorBehaviorServices.abilityTriggerUp"))
            {
                services.abilityTriggerUp(instances[i].handle, services.user);
            }
        }
        return;
    }
    if (message.command == w.disable || message.command == w.death_start)
    {
        abilitiesEnabled = false;
    }
    else if (message.command == w.enable)
    {
        abilitiesEnabled = true;
    }
}

// Expects the caller to have checked cooldown and uses and to have taken the activation cost.
// Nothing is counted until the service has returned a handle, so a failed creation uses up neither
// an activation nor a cooldown.
void AIBehaviorAbility::Activate(SOActor* actor, const char* id)
{
    if (actor == nullptr || id == nullptr)
    {
        return;
    }
    int32_t& counter = GetActivationCounter(id);
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    BehaviorAbilityDefinition definition;
    if (!BehaviorRules_FindAbility(id, &definition) ||
        !CV_HookSet(services.createAbilityInstance, "ActorBehaviorServices.createAbilityInstance"))
    {
        return;
    }
    void* handle = services.createAbilityInstance(actor, id, services.user);
    if (handle == nullptr)
    {
        return;
    }
    AbilityState* state = FindBoundState(id);
    counter += 1;
    // With activationsBeforeCooldown at 3, the first two activations leave the timer alone; the
    // third sets it to cooldownTime and starts the count over.
    if (counter >= definition.activationsBeforeCooldown)
    {
        if (state != nullptr && state->cooldownTimer != nullptr)
        {
            state->cooldownTimer->value = definition.cooldownTime;
        }
        counter = 0;
    }
    // A modifier multiplier above 1 means unlimited uses and leaves the counter untouched; at the
    // neutral 1.0 one use is taken.
    if (state != nullptr && state->activationsLeft != nullptr &&
        !(GetModifierMultiplier("infinite_special_ability_uses", actor, true) - 0.000001f > 1.0f))
    {
        state->activationsLeft->value--;
    }
    Instance instance;
    instance.handle = handle;
    instance.id = id;
    instances.Add(instance);
    Stage* stage = Actors_GetStage(actor);
    if (stage != nullptr && definition.activationSound != nullptr && definition.activationSound[0] != '\0')
    {
        stage->PlaySoundAtPosition(definition.activationSound, actor->transform.worldPosition, 0, actor, 1.0f,
                                   1.0f);
    }
}
