/*
 * Gives the brains null-tolerant access to an actor's tags, target, stage, clock and messages.
 * Stage-bound calls go through Actors_GetStage, which prefers the actor's own stage and falls back
 * to the current one. Tag tests go through a per-thread cache in front of the global tag registry.
 * Missing actors or stages yield neutral results such as false, null or 0.
 */
#include "actors/brains/BrainSupport.h"

#include <cstdlib>
#include <cstring>

#include "actors/core/SOActor.h"
#include "actors/types/TagRegistry.h"
#include "world/SODecal.h"
#include "world/Stage.h"
#include "world/StageServices.h"

const char* Actors_GetDamageTypeName(int32_t type)
{
    // Indexed directly by the damage type, so the order of the names must follow the enum's
    // values.
    static const char* const kNames[DAMAGE_TYPE_COUNT] = {"NONE", "PROJECTILE", "EXPLOSION",    "MELEE",
                                                          "FIRE", "GAS",        "LASER",        "ELECTRIC",
                                                          "DASH", "MISC",       "SELF_DESTRUCT"};
    return type >= 0 && type < DAMAGE_TYPE_COUNT ? kNames[type] : "";
}

uint32_t Actors_TagIndex(const char* name)
{
    if (name == nullptr)
    {
        return 0;
    }
    // The brains ask for the same few names every frame; indices never change once registered.
    struct Cached
    {
        const char* pointer;
        String text;
        uint32_t index;
    };
    static thread_local Cached cache[32];
    static thread_local int used = 0;
    for (int i = 0; i < used; ++i)
    {
        // The pointer test is the cheap filter; the text test catches a buffer that was reused at
        // the same address for another name.
        if (cache[i].pointer == name && strcmp(cache[i].text.CStr(), name) == 0)
        {
            return cache[i].index;
        }
    }
    uint32_t index = TagRegistry::Global().FindOrRegister(name);
    // Index 0 means no tag, so it is not cached and the next call asks the registry again.
    if (index != 0)
    {
        // Once all 32 slots are taken, the index picks the slot to overwrite: index 70 replaces
        // slot 70 % 32 = 6.
        Cached& slot = cache[used < 32 ? used++ : (int)(index % 32)];
        slot.pointer = name;
        slot.text = name;
        slot.index = index;
    }
    return index;
}

bool Actors_HasTag(const SOActor* actor, const char* name)
{
    if (actor == nullptr || name == nullptr)
    {
        return false;
    }
    uint32_t index = Actors_TagIndex(name);
    return index != 0 && actor->tags.Test(index);
}

bool Actors_IsLive(const SOActor* actor)
{
    return actor != nullptr && actor->IsLive() && actor->properties.hitPoints > 0.0f;
}

SOActor* Actors_GetTarget(const SOActor* actor)
{
    if (actor == nullptr)
    {
        return nullptr;
    }
    SOActor* target = actor->properties.target.Get<SOActor>();
    // A target that has died reads as null here, but the handle stays stored in the properties.
    return Actors_IsLive(target) ? target : nullptr;
}

void Actors_SetTarget(SOActor* actor, SOActor* target)
{
    if (actor != nullptr)
    {
        actor->properties.target = target != nullptr ? ActorHandle(target) : ActorHandle();
    }
}

Stage* Actors_GetStage(const SOActor* actor)
{
    if (actor != nullptr && actor->stage != nullptr)
    {
        return actor->stage;
    }
    return GetCurrentStage();
}

int32_t Actors_Now(const SOActor* actor)
{
    Stage* stage = Actors_GetStage(actor);
    // Time 0 stands in when there is no stage.
    return stage != nullptr ? (int32_t)stage->GetTime() : 0;
}

void Actors_SendCommand(SOActor* actor, uint16_t command)
{
    Stage* stage = Actors_GetStage(actor);
    if (stage != nullptr && actor != nullptr)
    {
        stage->SendCommand(actor, command);
    }
}

void Actors_SendWord(SOActor* actor, uint16_t command, const char* text, bool flag)
{
    Stage* stage = Actors_GetStage(actor);
    if (stage == nullptr || actor == nullptr)
    {
        return;
    }
    StageMessage message;
    message.command = command;
    message.text = text != nullptr ? text : "";
    message.flag = flag;
    stage->SendMessage(actor, message);
}

Vector3 Actors_GetPosition(const SOActor* actor)
{
    return actor != nullptr ? actor->transform.worldPosition : Vector3();
}

float Actors_GetDistanceToActor(const SOActor* a, const SOActor* b)
{
    return SOActor_GetDistanceToActor(a, b, nullptr, nullptr);
}

float Actors_RandomFraction()
{
    return (float)rand() / 2147483647.0f;
}
