// The game script API's combat functions: projectiles, damage to one actor or a list, impacts, explosion
// waves, self-destruction and weights dropped onto the best target in front of an actor.
#include <cmath>

#include "GameScriptNatives.h"
#include "GameScriptSupport.h"
#include "ScriptSupport.h"
#include "StageScriptSupport.h"
#include "actors/behaviors/ExplosionManager.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "actors/weapons/ProjectileLauncher.h"
#include "content/ParticleEffect.h"
#include "rules/director/GameDirector.h"
#include "scripting/GameScriptAPI.h"

using namespace stagescript;

namespace
{
// Game_DealDamage and Game_DealDamageToActors share the texts for source, damage and damage type,
// so a report that names sqf_Stage_DealDamage can come from either of them.
const char* kBadSource = "sqf_Stage_DealDamage - bad stage object index for source actor";
const char* kBadTarget = "sqf_Stage_DealDamage - bad stage object index for target actor";
const char* kBadDamage = "sqf_Stage_DealDamage - bad float number for damage";
const char* kBadDamageType = "sqf_Stage_DealDamage - bad string for damage type";

// A handle that names no actor is expected to come back as null, and the callers below test for
// that before they use the result.
SOActor* FindActor(SQInteger handle)
{
    return SOActor_From(FindObjectOfKind(handle, SO_KIND_ACTOR));
}

// The list form's own names: DASH and SELF_DESTRUCT are not among them.
int32_t DamageTypeOfList(const char* text)
{
    // The whole name must match: "fire" is raised to "FIRE" and gives 4, while a name outside the
    // table, such as "DASH", runs through the loop and gives 0.
    static const struct
    {
        const char* name;
        int32_t type;
    } kNames[] = {{"MISC", 9}, {"ELECTRIC", 7}, {"LASER", 6},     {"GAS", 5},
                  {"FIRE", 4}, {"MELEE", 3},    {"EXPLOSION", 2}, {"PROJECTILE", 1}};
    // The table holds upper-case names only, so without this step a script that writes "Laser"
    // would get 0 instead of 6.
    String upper = gamescript::UpperCase(text);
    for (const auto& entry : kNames)
    {
        if (upper == entry.name)
        {
            return entry.type;
        }
    }
    return 0;
}

// Builds the tag set from the actor's tags once, then tests the names in turn and stops at the
// first hit. Nothing marks the end of names, so count must not be larger than the array.
bool HasAnyTag(SOActor* actor, const char* const* names, int count)
{
    TagSet tags = TagSet::FromStageObjectTags(actor->tags);
    for (int i = 0; i < count; ++i)
    {
        if (tags.TestByName(names[i]))
        {
            return true;
        }
    }
    return false;
}
} // namespace

namespace gamenatives
{
// Arguments are read by absolute position, starting at 2 because Squirrel keeps the call's "this"
// at 1: the shooter's handle, the projectile type, the angle offset in degrees and the speed. The
// first two are required, and a bad one is reported and ends the call. The last two are optional
// and fall back to 0 and -1 without a report.
SQInteger Game_CreateProjectile(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    const SQChar* typeName = nullptr;
    if (!scriptargs::Integer(vm, 2, &handle))
    {
        SCRIPT_REPORT(1, "sqf_CreateProjectile - bad stage object index");
        return 0;
    }
    if (!scriptargs::String(vm, 3, &typeName))
    {
        SCRIPT_REPORT(1, "sqf_CreateProjectile - bad actor type");
        return 0;
    }
    SQFloat angle = 0.0f;
    SQFloat speed = -1.0f;
    if (!scriptargs::Float(vm, 4, &angle))
    {
        // The default is set again after a failed read, so the result does not depend on what the
        // reader may have left in the variable.
        angle = 0.0f;
    }
    if (!scriptargs::Float(vm, 5, &speed))
    {
        speed = -1.0f;
    }
    SOActor* actor = FindActor(handle);
    // The type is looked up only when the shooter was found, so the one null test below covers
    // both a handle without an actor and an unknown type name.
    ActorType* type = actor != nullptr ? ActorTypeRegistry::Global().GetActorType(typeName, true) : nullptr;
    if (type == nullptr)
    {
        return 0;
    }
    // Everything fixed here describes a single forward projectile with no spread, bounces or
    // piercing and with unchanged damage. The script decides only the type, the angle and the
    // speed; the bone comes from the actor.
    ProjectileShot shot;
    shot.projectileType = type;
    shot.damageMultiplier = 1.0f;
    shot.projectilesPerShot = 1;
    shot.backwardProjectiles = 0;
    shot.accuracySpread = 0.0f;
    shot.projectileSpread = 0.0f;
    shot.alwaysShootTowardsTarget = false;
    shot.maxBounces = 0;
    shot.pierceDestructibleActors = false;
    shot.reduceDamageAfterPiercing = false;
    // Scripts give degrees while the shot takes radians, so 90 becomes about 1.57.
    shot.angleOffset = (float)(angle * kDegreesToRadians);
    // A negative speed means the projectile type's own.
    shot.projectileSpeed = speed < 0.0f ? type->properties.maxMoveSpeed : speed;
    // Index 0 is a valid bone, hence the test for >= 0. The order of the tests is a priority: an
    // actor that has both bones fires from "muzzle".
    if (actor->GetBoneIndex("muzzle") >= 0)
    {
        shot.boneName.Assign("muzzle");
    }
    else if (actor->GetBoneIndex("weapon-secondary") >= 0)
    {
        shot.boneName.Assign("weapon-secondary");
    }
    else
    {
        shot.boneName.Assign("");
    }
    ProjectileLauncher launcher;
    launcher.Fire(actor, shot);
    return 0;
}

// Reads source, target, amount and type name from positions 2 to 5; the first unreadable one is
// reported and ends the call before any object is looked up. The type name goes through
// GameScript_DamageTypeFromString, not through the table of the list form, so a change to
// DamageTypeOfList does not affect this function.
SQInteger Game_DealDamage(HSQUIRRELVM vm)
{
    SQInteger sourceHandle = 0;
    SQInteger targetHandle = 0;
    SQFloat damage = 0.0f;
    const SQChar* typeName = nullptr;
    if (!scriptargs::Integer(vm, 2, &sourceHandle))
    {
        SCRIPT_REPORT(1, "%s", kBadSource);
        return 0;
    }
    if (!scriptargs::Integer(vm, 3, &targetHandle))
    {
        SCRIPT_REPORT(1, "%s", kBadTarget);
        return 0;
    }
    if (!scriptargs::Float(vm, 4, &damage))
    {
        SCRIPT_REPORT(1, "%s", kBadDamage);
        return 0;
    }
    if (!scriptargs::String(vm, 5, &typeName))
    {
        SCRIPT_REPORT(1, "%s", kBadDamageType);
        return 0;
    }
    // The source is looked up without regard to its kind and is handed on even when it is null.
    // Only the target has to be an actor, and only a missing target or stage stops the damage.
    StageObject* source = FindObject(sourceHandle);
    StageObject* target = FindObjectOfKind(targetHandle, SO_KIND_ACTOR);
    Stage* stage = GetCurrentStage();
    if (target == nullptr || stage == nullptr)
    {
        return 0;
    }
    String upper = gamescript::UpperCase(typeName);
    stage->DealDamage(source, target, GameScript_DamageTypeFromString(upper.CStr()), damage);
    return 0;
}

// Resolves the damage type and the source once, then deals the same damage to the listed actors in
// order. For the length of the loop the source carries the dealer's id in its key values, where
// code reached through DealDamage can read it; the id is blanked again afterwards.
SQInteger Game_DealDamageToActors(HSQUIRRELVM vm)
{
    SQInteger sourceHandle = 0;
    SQFloat damage = 0.0f;
    const SQChar* typeName = nullptr;
    const SQChar* dealerId = nullptr;
    if (!scriptargs::Integer(vm, 2, &sourceHandle))
    {
        SCRIPT_REPORT(1, "%s", kBadSource);
        return 0;
    }
    // The handles are taken out of the script's array into a local one, so the loop below no
    // longer depends on the script stack.
    Array<int32_t> targets = gamescript::ReadIntegerArray(vm, 3);
    if (!scriptargs::Float(vm, 4, &damage))
    {
        SCRIPT_REPORT(1, "%s", kBadDamage);
        return 0;
    }
    // One report serves both strings, so the damage type text also appears when it is the dealer
    // id at position 6 that could not be read.
    if (!scriptargs::String(vm, 5, &typeName) || !scriptargs::String(vm, 6, &dealerId))
    {
        SCRIPT_REPORT(1, "%s", kBadDamageType);
        return 0;
    }
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return 0;
    }
    int32_t type = DamageTypeOfList(typeName);
    StageObject* source = FindObject(sourceHandle);
    // Found before the first hit, while the source is still there to be followed to its owner. The
    // loop spares this actor. If it is null nobody is spared, because a null target has already
    // been ruled out by then.
    SOActor* rootOwner = SOActor_GetRootOwner(SOActor_From(source));
    // Kept by serial: the damage dealt may delete the source, and its slot may then hold another object.
    StageObjectHandle kept(source);
    if (source != nullptr)
    {
        source->keyValues.SetString("damage_dealer_id", dealerId);
    }
    for (int i = 0; i < targets.Count(); ++i)
    {
        // Each handle is resolved when its turn comes, since an earlier hit may have removed a
        // later target. Duplicates are not filtered out: an actor listed twice is hit twice if it
        // is still there.
        StageObject* target = FindObjectOfKind(targets[i], SO_KIND_ACTOR);
        if (target == nullptr || target == rootOwner)
        {
            continue;
        }
        // The source is asked for again at each hit; the plain pointer from before the loop could
        // dangle once damage has been dealt.
        stage->DealDamage(kept.Get(), target, type, damage);
    }
    // The id is blanked only if the source outlived the loop. Left in place, it would still be on
    // the object when it next deals damage by some other way.
    if (StageObject* still = kept.Get())
    {
        still->keyValues.SetString("damage_dealer_id", "");
    }
    return 0;
}

// Only arguments of the wrong type are reported. A handle that leads to no actor is ignored
// silently, and the force goes to the director exactly as the script gave it.
SQInteger Game_AddImpactToEnemies(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    SQFloat force = 0.0f;
    if (!scriptargs::Integer(vm, 2, &handle))
    {
        SCRIPT_REPORT(1, "sqf_AddImpactToEnemies - bad source");
        return 0;
    }
    if (!scriptargs::Float(vm, 3, &force))
    {
        SCRIPT_REPORT(1, "sqf_AddImpactToEnemies - bad force");
        return 0;
    }
    if (SOActor* source = FindActor(handle))
    {
        GameDirector::Get().AddImpactToEnemies(source, force);
    }
    return 0;
}

// Arguments are counted from the top of the stack: x, y, radius and damage at -6 to -3, the effect
// name at -2 and the owner's handle at -1. A script therefore has to pass all six, since leaving
// out the last one would shift the others by one place.
SQInteger Game_CreateExplosion(HSQUIRRELVM vm)
{
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    SQFloat radius = 0.0f;
    SQFloat damage = 0.0f;
    const SQChar* effectName = nullptr;
    SQInteger ownerHandle = 0;
    static const char* const kBad[] = {"sqf_CreateExplosion - bad x", "sqf_CreateExplosion - bad y",
                                       "sqf_CreateExplosion - bad radius",
                                       "sqf_CreateExplosion - bad damage"};
    // This array runs parallel to kBad, and entry i belongs to stack position -6 + i: the radius
    // is entry 2 and is read at -4. A change of order in one has to be made in the other as well.
    SQFloat* floats[] = {&x, &y, &radius, &damage};
    for (int i = 0; i < 4; ++i)
    {
        if (!scriptargs::Float(vm, -6 + i, floats[i]))
        {
            SCRIPT_REPORT(1, "%s", kBad[i]);
            return 0;
        }
    }
    if (!scriptargs::String(vm, -2, &effectName))
    {
        SCRIPT_REPORT(1, "sqf_CreateExplosion - bad effect");
        return 0;
    }
    if (!scriptargs::Integer(vm, -1, &ownerHandle))
    {
        return 0;
    }
    // The explosion is created in the name of an actor, so a handle without one ends the call
    // here, with no report and no blast.
    SOActor* owner = FindActor(ownerHandle);
    if (owner == nullptr)
    {
        return 0;
    }
    ExplosionManager* explosions = gamescript::GetExplosionManager();
    if (explosions == nullptr)
    {
        SCRIPT_REPORT(1, "Game_CreateExplosion - no explosion manager is available.");
        return 0;
    }
    ExplosionParameters parameters;
    parameters.radius = radius;
    parameters.damage = damage;
    parameters.pushbackForce = 10.0f;
    parameters.delay = 0.0f;
    // The wave reaches its full radius in 4/3 s.
    parameters.speed = 0.75f * radius;
    parameters.ringBitmap = nullptr;
    parameters.ringAlpha = 1.0f;
    // The caster's own blast (a hero's Nova) spares him and his side.
    parameters.hurtsOwner = false;
    parameters.hurtsFriends = false;
    parameters.effect = ParticleEffectManager::GetInstance()->GetEffect(effectName);
    // The limit is inclusive: 50 damage shakes the camera and 49.9 does not. The three shake
    // values that follow are filled in either way.
    parameters.shakeCamera = damage >= 50.0f;
    parameters.shakeAmplitude = 50.0f;
    parameters.shakeDuration = 0.2f;
    parameters.shakeFrequency = 20.0f;
    explosions->CreateExplosion(owner, Vector3{x, y, 0.0f}, parameters);
    return 0;
}

// Deletes nothing itself. It sends the object the self_destruct command through its stage, so what
// happens next is up to the code that handles the command. Objects of other kinds than actors are
// accepted too, and one that is on no stage is ignored.
SQInteger Game_KillObject(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    if (!scriptargs::Integer(vm, 2, &handle))
    {
        return 0;
    }
    StageObject* object = FindObject(handle);
    if (object != nullptr && object->GetStage() != nullptr)
    {
        object->GetStage()->SendCommand(object, CommandWordTable::Global().FindIndex("self_destruct"));
    }
    return 0;
}

// Scores the actors around the caller, creates the weight above the one with the lowest score,
// makes the caller its owner and pushes it down. If no candidate is left, the weight comes down at
// the caller's own position. The handle is read from -2 and the type name from -1, so they must be
// the last two arguments.
SQInteger Game_DropWeight(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    const SQChar* typeName = nullptr;
    if (!scriptargs::Integer(vm, -2, &handle))
    {
        SCRIPT_REPORT(1, "sqf_DropWeight - bad stage object index");
        return 0;
    }
    if (!scriptargs::String(vm, -1, &typeName))
    {
        SCRIPT_REPORT(1, "sqf_DropWeight - bad actor type");
        return 0;
    }
    SOActor* actor = FindActor(handle);
    // Each lookup here depends on the one before, so the single test on type below also proves
    // that actor and stage are not null.
    Stage* stage = actor != nullptr ? actor->GetStage() : nullptr;
    ActorType* type = stage != nullptr ? ActorTypeRegistry::Global().GetActorType(typeName, true) : nullptr;
    if (type == nullptr)
    {
        return 0;
    }
    const Vector3 from = actor->transform.worldPosition;
    const float facing = actor->transform.GetWorldAngle();
    StageObject** found = stage->AcquireQueryBuffer();
    int count = stage->QueryActorsInRadius(found, from.x, from.y, 400.0f);
    static const char* const kSpared[] = {"PLAYER", "PLAYER_CLONE", "MECH"};
    SOActor* best = nullptr;
    float bestScore = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        SOActor* candidate = SOActor_From(found[i]);
        // A candidate needs the friend-or-foe flag and must carry none of the three spared tags,
        // which keeps players, their clones and mechs from being chosen.
        if (candidate == nullptr || (candidate->GetFlags() & ACTOR_FLAG_FRIEND_OR_FOE) == 0 ||
            HasAnyTag(candidate, kSpared, 3))
        {
            continue;
        }
        float dx = candidate->transform.worldPosition.x - from.x;
        float dy = candidate->transform.worldPosition.y - from.y;
        // The difference of two angles can be larger than half a turn and must be wrapped before
        // its size means anything: a target at -170 degrees seen from a facing of 170 differs by
        // -340, which is really a turn of 20.
        float angle = gamescript::WrapAngle16(std::atan2(dy, dx) - facing);
        // Lower is better, and the angle weighs against the distance. A target straight ahead at
        // 300 units scores 0.1 * 300 = 30 and beats one at 0.5 radians and 100 units, which scores
        // 0.6 * 100 = 60. The added 0.1 keeps distance in play when the angle is 0.
        float score = (std::fabs(angle) + 0.1f) * std::sqrt(dx * dx + dy * dy);
        // The null test lets the first candidate in, so the starting 0 of bestScore is never
        // compared. On equal scores the earlier candidate stays.
        if (best == nullptr || score < bestScore)
        {
            best = candidate;
            bestScore = score;
        }
    }
    Vector3 point = best != nullptr ? best->transform.worldPosition : from;
    // 400 units above the ground: up is -z.
    point.z = -400.0f;
    SOActor* weight = SOActor_From(stage->CreateActor(type, point, false, 0.0f));
    if (weight == nullptr)
    {
        return 0;
    }
    weight->owner.Set(actor);
    ParticleEffectManager* effects = ParticleEffectManager::GetInstance();
    // The effect is optional, and the weight falls without it too. It is emitted at the weight's
    // starting point high above the target, not at the place of impact.
    if (ParticleEffect* effect = effects->GetEffect("effects/explosion-plasma.xml"))
    {
        ParticleEmitInfo info;
        info.target = SOActor_GetStageParticleSystem(stage);
        info.position[0] = point.x;
        info.position[1] = point.y;
        info.position[2] = point.z;
        effects->EmitEffect(effect, info);
    }
    // Positive z points down, so this adds a speed of 1000 towards the ground to whatever the new
    // actor already has.
    weight->AddVelocity(Vector3{0.0f, 0.0f, 1000.0f});
    return 0;
}
} // namespace gamenatives
