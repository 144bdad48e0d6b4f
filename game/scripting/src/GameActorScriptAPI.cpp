// The game script API's actor creation, cloning, prefabs, local effects, animations and particle emitters,
// and the actor state functions: health, life, awake flag, tags, actor flags, modifiers and shields.
#include "GameScriptNatives.h"
#include "GameScriptSupport.h"
#include "ScriptSupport.h"
#include "StageScriptSupport.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "actors/types/TagRegistry.h"
#include "content/ParticleEffect.h"
#include "world/SOParticleEmitter.h"

using namespace stagescript;

namespace
{
// Lets scripts act on actors, emitters and other stage objects through integer handles, which are
// looked up again on each use, so a handle that finds nothing is an ordinary case and is passed
// over quietly. Work that concerns the world, such as creating, cloning, healing or sending
// commands, goes through a Stage; the rest acts on the object itself. Some natives count arguments
// from 2, because Squirrel keeps the calling environment at position 1, and others count back from
// -1, so the order has to be checked for each native. Several unreadable arguments are reported
// before the call gives up.
SOActor* FindActor(SQInteger handle)
{
    return SOActor_From(FindObjectOfKind(handle, SO_KIND_ACTOR));
}

// The actor of the handle at the position, or none (also for a handle that is not a number).
SOActor* ReadActor(HSQUIRRELVM vm, SQInteger index)
{
    SQInteger handle = 0;
    // A readable handle of another kind of object also gives none, since FindActor asks for
    // SO_KIND_ACTOR alone.
    return scriptargs::Integer(vm, index, &handle) ? FindActor(handle) : nullptr;
}

// The particle emitter of the handle (reported when not a number), or none.
SOParticleEmitter* ReadEmitter(HSQUIRRELVM vm, SQInteger index, bool* readable)
{
    SQInteger handle = 0;
    *readable = scriptargs::Integer(vm, index, &handle);
    // readable separates an argument that is no number from a number that finds no emitter.
    // Callers stop at once on the first, but on the second still check their other argument.
    if (!*readable)
    {
        SCRIPT_REPORT(1, "sqf_StageObject_SetEmitInterval - bad id");
        return nullptr;
    }
    // static_cast checks nothing at run time, so it depends on the kind filter in this lookup; a
    // null result stays null.
    return static_cast<SOParticleEmitter*>(FindObjectOfKind(handle, SO_KIND_PARTICLE_EMITTER));
}
} // namespace

namespace gamenatives
{
// Arguments are owner, type name, x, y, z, from -5 to -1. The owner is optional, while the other
// four and a current stage are required.
SQInteger Game_CreateOwnedActor(HSQUIRRELVM vm)
{
    const SQChar* typeName = nullptr;
    Vector3 position;
    Stage* stage = GetCurrentStage();
    if (!scriptargs::Run(vm, -4, &typeName, &position.x, &position.y, &position.z) || stage == nullptr)
    {
        return 0;
    }
    // An unknown type name leads to a null actor below, so the script gets null instead of a
    // handle.
    ActorType* type = ActorTypeRegistry::Global().GetActorType(typeName, true);
    // Placed: the actor keeps the awake state its set-up gives it.
    SOActor* actor = type != nullptr ? SOActor_From(stage->CreateActor(type, position, true, 0.0f)) : nullptr;
    if (actor == nullptr)
    {
        return 0;
    }
    SQInteger ownerHandle = 0;
    // Read after the actor exists, so a bad owner does not prevent the creation. If a script
    // passes only the four other arguments, -5 is the calling environment, which is no integer,
    // and the actor stays without an owner.
    if (scriptargs::Integer(vm, -5, &ownerHandle))
    {
        // FindObject does not filter by kind, so the owner may be any stage object, not just an
        // actor.
        if (StageObject* owner = FindObject(ownerHandle))
        {
            actor->owner.Set(owner);
        }
    }
    return ReturnHandle(vm, actor);
}

SQInteger Game_CloneStageObject(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    if (!scriptargs::Integer(vm, 2, &handle))
    {
        SCRIPT_REPORT(1, "GetStageObject - bad stage object index");
        return 0;
    }
    StageObject* source = FindObject(handle);
    if (source == nullptr)
    {
        return 0;
    }
    Vector3 position = gamescript::GetVector3(vm, 3);
    // The clone goes into the source's own stage, which may differ from the current one; the
    // current stage serves only a source that has none.
    Stage* stage = source->GetStage() != nullptr ? source->GetStage() : GetCurrentStage();
    StageObject* clone = stage != nullptr ? stage->CloneStageObject(source, position) : nullptr;
    if (clone == nullptr)
    {
        return 0;
    }
    // The one handle this API returns as a float.
    sq_pushfloat(vm, (SQFloat)clone->GetHandle());
    return 1;
}

SQInteger Game_AddPrefab(HSQUIRRELVM vm)
{
    const SQChar* file = nullptr;
    if (!scriptargs::String(vm, 2, &file))
    {
        SCRIPT_REPORT(1, "sqf_AddPrefab - bad file name");
        return 0;
    }
    SQFloat values[4] = {};
    // Indexed in step with values, so the order and length of both must match.
    static const char* const kBad[] = {"sqf_AddPrefab - x", "sqf_AddPrefab - y", "sqf_AddPrefab - z",
                                       "sqf_AddPrefab - angle"};
    for (int i = 0; i < 4; ++i)
    {
        // Positions 3 to 6 hold x, y, z and angle. For i = 2 this reads position 5 into values[2],
        // and a failure reports kBad[2], the z message.
        if (!scriptargs::Float(vm, 3 + i, &values[i]))
        {
            SCRIPT_REPORT(1, "%s", kBad[i]);
            return 0;
        }
    }
    // With no current stage a well-formed call does nothing and reports nothing.
    if (Stage* stage = GetCurrentStage())
    {
        // The height is checked but does not move the prefab; the angle is in radians.
        stage->AddPrefab(file, Vector3{values[0], values[1], 0.0f}, values[3]);
    }
    return 0;
}

SQInteger Game_SpawnLocalEffect(HSQUIRRELVM vm)
{
    SOActor* actor = ReadActor(vm, 2);
    const SQChar* effectName = nullptr;
    if (actor == nullptr || !scriptargs::String(vm, 3, &effectName))
    {
        return 0;
    }
    ParticleEffectManager* effects = ParticleEffectManager::GetInstance();
    ParticleEffect* effect = effects->GetEffect(effectName);
    if (effect == nullptr)
    {
        return 0;
    }
    ParticleEmitInfo info;
    // The actor's own system, so that the particles move with it.
    info.target = actor->GetLocalParticleSystem(-1, true);
    info.scale = 1.0f;
    // Without a particle system there is nothing to emit into, and the call ends as quietly as for
    // an unknown actor or effect.
    if (info.target != nullptr)
    {
        effects->EmitEffect(effect, info);
    }
    return 0;
}

// Nothing is returned, so a script cannot tell from the call whether the actor or the animation
// was found.
SQInteger Game_PlayAnimation(HSQUIRRELVM vm)
{
    SOActor* actor = ReadActor(vm, 2);
    const SQChar* name = nullptr;
    if (actor != nullptr && scriptargs::String(vm, 3, &name))
    {
        actor->PlayAnimation(name);
    }
    return 0;
}

SQInteger Game_StopAnimation(HSQUIRRELVM vm)
{
    SOActor* actor = ReadActor(vm, 2);
    const SQChar* name = nullptr;
    if (actor != nullptr && scriptargs::String(vm, 3, &name))
    {
        // The second argument is fixed here; scripts can choose only the animation.
        actor->StopAnimation(name, 0.1f);
    }
    return 0;
}

SQInteger StageObject_SetEmitInterval(HSQUIRRELVM vm)
{
    bool readable = false;
    SOParticleEmitter* emitter = ReadEmitter(vm, -2, &readable);
    if (!readable)
    {
        return 0;
    }
    SQFloat interval = 0.0f;
    // Checked before the null test on the emitter, so a bad interval is reported even when the
    // handle finds no emitter.
    if (!scriptargs::Float(vm, -1, &interval))
    {
        SCRIPT_REPORT(1, "sqf_StageObject_SetEmitInterval - bad interval");
        return 0;
    }
    if (emitter != nullptr)
    {
        emitter->SetEmitInterval(interval);
    }
    return 0;
}

SQInteger StageObject_SetEmitting(HSQUIRRELVM vm)
{
    // The handle is the last argument and the flag the one before it.
    bool readable = false;
    SOParticleEmitter* emitter = ReadEmitter(vm, -1, &readable);
    if (!readable)
    {
        return 0;
    }
    bool enabled = false;
    if (!scriptargs::Bool(vm, -2, &enabled))
    {
        SCRIPT_REPORT(1, "sqf_StageObject_SetEmitting - bad enabled");
        return 0;
    }
    // Null here means a numeric handle that names no emitter, which is ignored without a report.
    if (emitter != nullptr)
    {
        emitter->SetEnabled(enabled);
    }
    return 0;
}

// A missing actor gives null, not 0, so a script can tell it from an actor whose health has
// reached zero. Game_GetMaxHealth works the same way.
SQInteger Game_GetCurrentHealth(HSQUIRRELVM vm)
{
    SOActor* actor = ReadActor(vm, -1);
    if (actor == nullptr)
    {
        return 0;
    }
    sq_pushfloat(vm, actor->properties.hitPoints);
    return 1;
}

SQInteger Game_GetMaxHealth(HSQUIRRELVM vm)
{
    SOActor* actor = ReadActor(vm, -1);
    if (actor == nullptr)
    {
        return 0;
    }
    sq_pushfloat(vm, actor->properties.maxHitPoints);
    return 1;
}

SQInteger Game_HealActor(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    SQFloat amount = 0.0f;
    // A bad handle ends the call silently, while a bad amount is reported.
    if (!scriptargs::Integer(vm, -2, &handle))
    {
        return 0;
    }
    if (!scriptargs::Float(vm, -1, &amount))
    {
        SCRIPT_REPORT(1, "HealActor - bad float for heal amount");
        return 0;
    }
    SOActor* actor = FindActor(handle);
    if (actor != nullptr && actor->GetStage() != nullptr)
    {
        // Healing goes through the actor's stage instead of writing hitPoints here, so an actor
        // that is in no stage is not healed.
        actor->GetStage()->HealActor(actor, amount);
    }
    return 0;
}

// A bool is pushed in every case: a bad or unknown handle counts as not alive. The null test must
// come first, as the two calls after it need an actor, and both of them must hold.
SQInteger Game_IsActorAlive(HSQUIRRELVM vm)
{
    SOActor* actor = ReadActor(vm, 2);
    sq_pushbool(vm, actor != nullptr && actor->IsLive() && actor->IsAlive() ? SQTrue : SQFalse);
    return 1;
}

SQInteger Game_SetActorAwake(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    bool awake = false;
    if (!scriptargs::Integer(vm, 2, &handle))
    {
        return 0;
    }
    if (!scriptargs::Bool(vm, 3, &awake))
    {
        SCRIPT_REPORT(1, "sqf_SetActorAwake - bad bool");
        return 0;
    }
    if (SOActor* actor = FindActor(handle))
    {
        // SetAwake takes a number, so the flag is turned into exactly 1 or 0.
        actor->SetAwake(awake ? 1u : 0u);
    }
    return 0;
}

SQInteger Game_ActorHasTag(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    const SQChar* tag = nullptr;
    if (!scriptargs::Integer(vm, 2, &handle))
    {
        return 0;
    }
    if (!scriptargs::String(vm, 3, &tag))
    {
        SCRIPT_REPORT(1, "sqf_ActorHasTag - bad tag");
        return 0;
    }
    SOActor* actor = FindActor(handle);
    // An unknown actor gives null, not false. Squirrel treats null as false in a condition, but a
    // comparison with false would differ.
    if (actor == nullptr)
    {
        return 0;
    }
    // The set is built from the actor's tags on each call, so the answer follows later tag
    // changes.
    TagSet tags = TagSet::FromStageObjectTags(actor->tags);
    sq_pushbool(vm, tags.TestByName(tag) ? SQTrue : SQFalse);
    return 1;
}

SQInteger Game_SetActorFlag(HSQUIRRELVM vm)
{
    // Read from the end: the handle is last, the flag list before it and the state before that.
    SQInteger handle = 0;
    const SQChar* names = nullptr;
    bool state = false;
    if (!scriptargs::Integer(vm, -1, &handle))
    {
        return 0;
    }
    if (!scriptargs::String(vm, -2, &names))
    {
        SCRIPT_REPORT(1, "sqf_SetActorFlag - bad flag");
        return 0;
    }
    if (!scriptargs::Bool(vm, -3, &state))
    {
        SCRIPT_REPORT(1, "sqf_SetActorFlag - bad state");
        return 0;
    }
    SOActor* actor = FindActor(handle);
    if (actor == nullptr)
    {
        return 0;
    }
    // The string may name several flags, which become one mask and are all set or cleared
    // together.
    uint32_t mask = ParseActorFlags(names);
    // SetFlags gets the whole word, so it is built from the current flags to keep the others. With
    // flags 0101 and mask 0110, state true gives 0111 and false gives 0001.
    actor->SetFlags(state ? actor->GetFlags() | mask : actor->GetFlags() & ~mask);
    return 0;
}

SQInteger Game_GetActorFlag(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    const SQChar* names = nullptr;
    if (!scriptargs::Integer(vm, -1, &handle))
    {
        return 0;
    }
    if (!scriptargs::String(vm, -2, &names))
    {
        SCRIPT_REPORT(1, "sqf_SetActorFlag - bad flag");
        return 0;
    }
    SOActor* actor = FindActor(handle);
    if (actor == nullptr)
    {
        return 0;
    }
    // True when at least one of the listed flags is set, not only when all are: flags 0001 against
    // mask 0011 give true. A mask of 0 always gives false.
    sq_pushbool(vm, (actor->GetFlags() & ParseActorFlags(names)) != 0 ? SQTrue : SQFalse);
    return 1;
}

SQInteger Game_GetModifier(HSQUIRRELVM vm)
{
    // A bad or unknown handle leaves no actor; the call goes on.
    SOActor* actor = ReadActor(vm, 2);
    const SQChar* name = nullptr;
    if (!scriptargs::String(vm, 3, &name))
    {
        SCRIPT_REPORT(1, "sqf_GetModifier - bad string for modifier id");
        return 0;
    }
    // Without an actor the result is 1.0, so a script that multiplies by it leaves its value
    // unchanged.
    sq_pushfloat(vm, actor != nullptr ? GetModifierMultiplier(name, actor, true) : 1.0f);
    return 1;
}

SQInteger Game_ForceModifierUpdates(HSQUIRRELVM vm)
{
    (void)vm;
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return 0;
    }
    // Looked up once before the loop, as every actor is sent the same command number.
    uint16_t command = CommandWordTable::Global().FindIndex("apply_modifiers");
    // The list comes from this stage and must go back to it through ReleaseActorList; the null
    // return below has nothing to give back.
    StageActorList* list = stage->GetActorsWithFlagsAndTags(ACTOR_FLAG_FRIEND_OR_FOE, StageObjectTags{});
    if (list == nullptr)
    {
        return 0;
    }
    for (int i = 0; i < list->count; ++i)
    {
        StageObject* actor = list->actors[i];
        // Empty entries and actors that are in no stage are skipped, because the command is sent
        // through the actor's own stage.
        if (actor != nullptr && actor->GetStage() != nullptr)
        {
            actor->GetStage()->SendCommand(actor, command);
        }
    }
    // Must follow the last use of the entries; a return added inside the loop would skip it.
    stage->ReleaseActorList(list);
    return 0;
}

SQInteger Game_InitializeShield(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    // Any kind of stage object will do, since the amount is kept in its key values and not in an
    // actor field.
    StageObject* object = scriptargs::Integer(vm, 2, &handle) ? FindObject(handle) : nullptr;
    SQFloat amount = 0.0f;
    if (!scriptargs::Float(vm, 3, &amount))
    {
        SCRIPT_REPORT(1, "sqf_Game_InitializeShield - new_shield_value");
        return 0;
    }
    if (object == nullptr)
    {
        return 0;
    }
    // Added to what is left, not assigned.
    float left = 0.0f;
    KeyValue* value = object->keyValues.GetKeyValue("shield_left");
    // The type test guards the cast: a missing value, or one that is not a float, counts as 0
    // left.
    if (value != nullptr && value->GetType() == KEY_VALUE_TYPE_FLOAT)
    {
        left = static_cast<KeyValueFloat*>(value)->value;
    }
    // With 30 left, an amount of 50 stores 80, and a second such call stores 130; the first call
    // on an object without the key stores 50. The sum is not limited, so 30 and -50 store -20.
    object->keyValues.SetFloat("shield_left", left + amount);
    return 0;
}
} // namespace gamenatives
