/*
 * Gives actors ways to hurt whatever is near them: a whirlwind that drags victims in, an attack
 * that conjures one, blasts on contact, on death and on landing, a damaging zone, and a tentacle
 * that strikes along a line. Tunable values are declared in a key-value store and read back either
 * once at game start or at the moment of use. Update watches the stage clock, distances or height
 * and starts things; steps that must come later return as command words, often sent by the actor
 * to itself, and are carried out in OnMessage. Code that deals damage to several actors works from
 * handles, because the stage's query buffer is shared and a victim may be gone by its turn.
 */
#include "actors/behaviors/AIBehaviorHazards.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/behaviors/BehaviorServices.h"
#include "actors/behaviors/ExplosionManager.h"
#include "actors/brains/BrainSupport.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorPositions.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/FriendGroups.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/AIParameters.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "content/ParticleEffect.h"
#include "world/Camera.h"
#include "world/Pathfinding.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

// Makes sure the parameter exists without touching a value that is already there: the null effect
// is stored only when the name is absent. The persistent flag is set in both cases.
void DeclareEffect(KeyValueStore* store, const char* name)
{
    if (store->GetKeyValue(name) == nullptr)
    {
        store->SetParticleEffect(name, nullptr);
    }
    // Looked up a second time because the entry may have been created just above.
    if (KeyValue* value = store->GetKeyValue(name))
    {
        value->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    }
}

// Works as DeclareEffect does, for a bitmap: an existing value is kept, a missing one starts as
// null.
void DeclareBitmap(KeyValueStore* store, const char* name)
{
    if (store->GetKeyValue(name) == nullptr)
    {
        store->SetBitmap(name, nullptr);
    }
    if (KeyValue* value = store->GetKeyValue(name))
    {
        value->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    }
}

// A missing entry and an entry holding no effect both come back as null, so callers have a single
// case to handle.
ParticleEffect* EffectParameter(const KeyValueStore& store, const char* name)
{
    KeyValueParticleEffect* value = store.GetKeyValueParticleEffect(name);
    return value != nullptr ? value->value : nullptr;
}

cv_bitmap_t* BitmapParameter(const KeyValueStore& store, const char* name)
{
    KeyValueBitmap* value = store.GetKeyValueBitmap(name);
    return value != nullptr ? value->value : nullptr;
}

// At a point, turned by alpha about the vertical axis, into the stage's particle system.
void EmitAt(Stage* stage, ParticleEffect* effect, const Vector3& position, float alpha, void* owner)
{
    // A null effect is an ordinary case, since effect parameters are declared as null. Callers can
    // therefore pass a parameter straight in without testing it.
    if (effect == nullptr || stage == nullptr)
    {
        return;
    }
    ParticleEmitInfo info;
    info.target = SOActor_GetStageParticleSystem(stage);
    info.position[0] = position.x;
    info.position[1] = position.y;
    info.position[2] = position.z;
    // A turn about the vertical axis as a quaternion, scalar part first, which is why the angle is
    // halved. For alpha = pi this gives 0 in element 0 and 1 in element 3.
    info.rotation[0] = cosf(alpha / 2.0f);
    info.rotation[3] = sinf(alpha / 2.0f);
    info.scale = 1.0f;
    info.owner = owner;
    ParticleEffectManager::GetInstance()->EmitEffect(effect, info);
}

bool IsLiveWithHitPoints(const SOActor* actor)
{
    return actor != nullptr && actor->IsLive() && actor->GetHitPoints() > 0.0f;
}

// The blast happens at the actor's position but is credited to its root owner, so a projectile's
// explosion counts as its shooter's. If the service hook is unset or returns no manager, nothing
// explodes.
void CreateExplosion(SOActor* actor, const ExplosionParameters& parameters)
{
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    ExplosionManager* manager =
        CV_HookSet(services.getExplosionManager, "ActorBehaviorServices.getExplosionManager")
            ? services.getExplosionManager(services.user)
            : nullptr;
    if (manager != nullptr)
    {
        manager->CreateExplosion(SOActor_GetRootOwner(actor), actor->transform.worldPosition, parameters);
    }
}

// The explosions of these behaviours spare players, the owner and (unless told) friends, and shake the
// camera.
ExplosionParameters BaseExplosion(float radius, float damage)
{
    // Callers get a complete set of defaults and then overwrite the fields they care about, such
    // as pushback, wave speed or hurtsFriends.
    ExplosionParameters parameters;
    parameters.radius = radius;
    parameters.damage = damage;
    parameters.hurtsPlayers = false;
    parameters.hurtsOwner = false;
    parameters.hurtsFriends = false;
    parameters.shakeCamera = true;
    parameters.shakeDuration = 0.3f;
    parameters.shakeFrequency = 10.0f;
    return parameters;
}

// The bonus is looked up on the root owner rather than on the actor itself, so a projectile or a
// summoned actor profits from the modifiers of whoever stands at the top of its ownership chain.
float RootMultiplier(SOActor* actor, const char* name)
{
    return GetModifierMultiplier(name, SOActor_GetRootOwner(actor), true);
}

// Random 0 .. 1 as rand() / 2^31.
float RandomBelowOne()
{
    return (float)rand() / 2147483648.0f;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Whirlwind.

void AIBehaviorWhirlwind::Reset()
{
    pulled.Empty();
    // Zero lets the first step run as soon as the stage clock has reached 50 ms. Update limits the
    // long time span this would give.
    lastStepTime = 0;
}

void AIBehaviorWhirlwind::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "pull_radius", 300.0f);
    DeclareParameterFloat(&parameters, "pull_strength", 1000.0f);
    DeclareParameterFloat(&parameters, "pull_damage_per_second", 30.0f);
}

// Works in steps instead of every frame. Each step adds newly found actors to the pulled list,
// then applies pull and damage to the whole list and drops those that ApplyPull reports as out of
// reach.
void AIBehaviorWhirlwind::Update(SOActor* actor, float dt)
{
    (void)dt;
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    int64_t now = stage->GetTime();
    // At least 50 ms must pass between steps: after a step at 1000 the next one runs at 1050 or
    // later. The sum is made in 64 bits so that it cannot overflow.
    if (now < (int64_t)lastStepTime + 50)
    {
        return;
    }
    // Age is in seconds, so a whirlwind lasts about ten of them and then asks for its own
    // destruction.
    if (actor->age > 10.0f)
    {
        stage->SendCommand(actor, g_commandWords.self_destruct);
        return;
    }
    KeyValueFloat* radius = parameters.GetKeyValueFloat("pull_radius");
    if (radius == nullptr)
    {
        return;
    }
    // The old time is kept before it is overwritten, because the length of this step is worked out
    // from it below.
    int32_t previous = lastStepTime;
    lastStepTime = (int32_t)now;
    const Vector3& p = actor->transform.worldPosition;
    StageObject** found = stage->AcquireQueryBuffer();
    // The search covers twice the pull radius, but ApplyPull returns false from the radius
    // outwards. An actor between the two is added and removed again within the same step, without
    // being moved.
    int count = stage->QueryActorsInRadiusNotInFriendGroup(found, &actor->GetFriendGroup(), p.x, p.y,
                                                           2.0f * radius->value);
    for (int i = 0; i < count; ++i)
    {
        SOActor* candidate = SOActor_From(found[i]);
        if (candidate == nullptr || candidate == actor || !candidate->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE))
        {
            continue;
        }
        // An actor already in the list must not be added again, or it would be pulled and damaged
        // twice in each step.
        bool held = false;
        for (const ActorHandle& handle : pulled)
        {
            held = held || handle.Get() == candidate;
        }
        if (!held)
        {
            pulled.Add(ActorHandle(candidate));
        }
    }
    // Milliseconds to seconds. A 50 ms step gives 0.05, which at 30 damage per second is 1.5
    // damage.
    float step = (float)(now - previous) * 0.001f;
    // The first step counts from the whirlwind's arrival, not from the stage clock's start: a whirlwind
    // conjured a minute into the level does not deal a minute's damage at once.
    if (step > actor->age)
    {
        step = actor->age > 0.0f ? actor->age : 0.0f;
    }
    // Runs from the end so that removing an entry cannot make the loop skip one it has not handled
    // yet.
    for (int i = pulled.Count() - 1; i >= 0; --i)
    {
        SOActor* victim = SOActor_From(pulled[i].Get());
        if (victim == nullptr || !ApplyPull(actor, victim, step))
        {
            pulled.RemoveAt(i);
        }
    }
}

// Blends the victim's velocity towards the centre, hurts it when it is close, and returns whether
// it is still within the pull. A false result makes Update drop it from the list; if it is still
// near, the next search finds it again.
bool AIBehaviorWhirlwind::ApplyPull(SOActor* whirlwind, SOActor* victim, float dt)
{
    float R = parameters.GetFloat("pull_radius", 0.0f);
    float S = parameters.GetFloat("pull_strength", 0.0f);
    float D = parameters.GetFloat("pull_damage_per_second", 0.0f);
    Vector3 centre = IsLiveWithHitPoints(whirlwind) ? whirlwind->transform.worldPosition : Vector3();
    float vx = centre.x - victim->transform.worldPosition.x;
    float vy = centre.y - victim->transform.worldPosition.y;
    float d = sqrtf(vx * vx + vy * vy);
    // At distance zero there is no direction to normalise, and dividing would give values that are
    // not numbers.
    float nx = d > 0.0f ? vx / d : vx;
    float ny = d > 0.0f ? vy / d : vy;
    // Within one unit of the centre the direction is too unsteady to pull along, so the victim
    // counts as not inside. The damage test below still applies to it.
    bool inside = d > 1.0f && d < R;
    Vector3 velocity;
    if (inside)
    {
        // Near the centre the victim keeps its own motion; at the rim it is drawn in at full strength.
        float t = d / R;
        // With radius 300 and strength 1000, a victim 150 away has t = 0.5: it keeps half its own
        // velocity and gains 1000 * 0.25 = 250 towards the centre. At 30 away t is 0.1, so it
        // keeps nine tenths and gains only 10.
        velocity = Vector3{victim->velocity.x * (1.0f - t) + nx * S * t * t,
                           victim->velocity.y * (1.0f - t) + ny * S * t * t, victim->velocity.z * (1.0f - t)};
    }
    Stage* stage = Actors_GetStage(victim);
    // Damage is limited to the innermost 30 units, whatever the pull radius is, and is scaled by
    // the length of the step so that the total does not depend on how often steps run.
    if (d < 30.0f && whirlwind != nullptr && stage != nullptr)
    {
        stage->DealDamage(whirlwind, victim, DAMAGE_TYPE_MELEE, D * dt);
    }
    // The squared length is compared, so speeds up to about 3.2 are ignored and the victim keeps
    // the velocity it had. Being alive is tested after the damage above.
    float squared = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
    if (victim->IsAlive() && squared > 10.0f)
    {
        victim->velocity = velocity;
    }
    return inside;
}

void AIBehaviorWhirlwind::StopPull()
{
    pulled.Empty();
}

void AIBehaviorWhirlwind::OnMessage(SOActor* actor, const StageMessage& message)
{
    (void)actor;
    // Zero means the message carries no command. It is ruled out first so that it could not match
    // a table word that is itself zero.
    if (message.command != 0 &&
        (message.command == g_commandWords.death_start || message.command == g_commandWords.disable))
    {
        StopPull();
    }
}

// ---------------------------------------------------------------------------------------------------------
// WhirlwindAttack.

void AIBehaviorWhirlwindAttack::Reset()
{
    attackDuration = 0.8f;
    attackInterval = 20000.0f;
    lastStart = 0;
    attacking = false;
}

void AIBehaviorWhirlwindAttack::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "attack_interval", 20000.0f);
    DeclareParameterFloat(&parameters, "attack_duration", 0.8f);
}

// Reads the timing once, so later changes to the parameters do not reach a running behaviour. The
// interval is in stage clock milliseconds, while the duration is handed on as a message delay.
void AIBehaviorWhirlwindAttack::OnGameStart(SOActor* actor)
{
    (void)actor;
    attackInterval = parameters.GetFloat("attack_interval", attackInterval);
    attackDuration = parameters.GetFloat("attack_duration", attackDuration);
    // A random head start keeps several such actors from attacking in unison. With an interval of
    // 20000 it lies between 0 and 6000, so the first attack falls between 20000 and 26000 on the
    // stage clock.
    lastStart = (int32_t)(RandomBelowOne() * (attackInterval * 0.3f));
}

// Only opens an attack. The rest runs through messages: whirlwind_attack_start schedules
// whirlwind_attack, and that one creates the whirlwind.
void AIBehaviorWhirlwindAttack::Update(SOActor* actor, float dt)
{
    (void)dt;
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr || attacking)
    {
        return;
    }
    int64_t now = stage->GetTime();
    if ((float)lastStart + attackInterval <= (float)now)
    {
        // Blocks further attacks until whirlwind_attack comes back. The interval is counted from
        // this moment, so it runs from start to start and includes the attack's own duration.
        attacking = true;
        lastStart = (int32_t)now;
        StageMessage start;
        start.command = g_commandWords.whirlwind_attack_start;
        stage->SendDelayedMessage(actor, actor, start, 0.0f);
    }
}

void AIBehaviorWhirlwindAttack::OnMessage(SOActor* actor, const StageMessage& message)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr || message.command == 0)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    if (message.command == w.whirlwind_attack_start)
    {
        // The wait between the start and the whirlwind itself, which gives the attack its wind-up
        // time.
        stage->SendDelayedCommand(actor, actor, w.whirlwind_attack, attackDuration);
        return;
    }
    if (message.command != w.whirlwind_attack)
    {
        return;
    }
    // Cleared before the target and type are checked. If it came after them, an attack that found
    // no target would leave the flag set and block all later ones.
    attacking = false;
    SOActor* target = Actors_GetTarget(actor);
    if (target == nullptr)
    {
        return;
    }
    ActorType* type = ActorTypeRegistry::Global().GetActorType("actors/props/whirlwind.xml", true);
    if (type == nullptr)
    {
        return;
    }
    // The whirlwind appears where the target stands now, at the end of the wind-up, not where it
    // stood when the attack began. Its angle is random within half a turn.
    StageObject* made =
        stage->CreateActor(type, target->transform.worldPosition, false, RandomBelowOne() * kPi);
    if (SOActor* whirlwind = SOActor_From(made))
    {
        // Links the whirlwind to the actor that conjured it.
        whirlwind->owner = StageObjectHandle(actor);
    }
}

// ---------------------------------------------------------------------------------------------------------
// ExplodeOnContact.

void AIBehaviorExplodeOnContact::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "trigger_radius", 60.0f);
    DeclareParameterFloat(&parameters, "damage", 100.0f);
    DeclareParameterFloat(&parameters, "range", 120.0f);
}

// Looks for one valid actor within the trigger radius and plays the trigger animation. It deals no
// damage: the blast waits for the self_destruct command in OnMessage.
void AIBehaviorExplodeOnContact::Update(SOActor* actor, float dt)
{
    (void)dt;
    Stage* stage = Actors_GetStage(actor);
    if (!IsLiveWithHitPoints(actor) || stage == nullptr || actor->HasFlags(ACTOR_FLAG_PROP))
    {
        return;
    }
    float radius = parameters.GetFloat("trigger_radius", 60.0f);
    const Vector3& p = actor->transform.worldPosition;
    SOActor* root = SOActor_GetRootOwner(actor);
    StageObject** found = stage->AcquireQueryBuffer();
    int count = stage->QueryActorsInRadiusNotInFriendGroup(found, &actor->GetFriendGroup(), p.x, p.y, radius);
    SOActor* hit = nullptr;
    // Stops at the first match, since one actor in contact is enough and it does not matter which.
    for (int i = 0; i < count && hit == nullptr; ++i)
    {
        SOActor* candidate = SOActor_From(found[i]);
        // Leaves out the dead, projectiles, friends and the root owner, so a shot does not go off
        // against the one who fired it. Writing the distance test as a negated comparison also
        // rejects a distance that is not a number.
        if (!IsLiveWithHitPoints(candidate) || candidate == actor ||
            !candidate->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) || candidate->HasFlags(ACTOR_FLAG_PROJECTILE) ||
            actor->GetFriendGroup().IsFriendOf(candidate) || candidate == root ||
            !(Actors_GetDistanceToActor(actor, candidate) <= radius))
        {
            continue;
        }
        hit = candidate;
    }
    // The flag makes the animation start once, although the victim may stay in range for many
    // updates.
    if (hit != nullptr && !triggered)
    {
        actor->PlayAnimation("trigger");
        triggered = true;
    }
}

// Reacts to self_destruct from whatever source, so the actor also explodes when it is destroyed
// without having touched anyone.
void AIBehaviorExplodeOnContact::OnMessage(SOActor* actor, const StageMessage& message)
{
    if (actor == nullptr || message.command == 0 || message.command != g_commandWords.self_destruct)
    {
        return;
    }
    // The entries are fetched as pointers, so if either is absent there is no explosion at all
    // instead of one with fallback numbers.
    KeyValueFloat* damage = parameters.GetKeyValueFloat("damage");
    KeyValueFloat* range = parameters.GetKeyValueFloat("range");
    if (damage == nullptr || range == nullptr)
    {
        return;
    }
    // With the declared values the blast reaches 120, twice the trigger radius, so it can also
    // catch actors that did not set it off.
    ExplosionParameters explosion = BaseExplosion(range->value, damage->value);
    explosion.pushbackForce = 10.0f;
    CreateExplosion(actor, explosion);
}

// ---------------------------------------------------------------------------------------------------------
// ExplodeOnDeath.

void AIBehaviorExplodeOnDeath::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "damage", 100.0f);
    DeclareParameterFloat(&parameters, "range", 120.0f);
    DeclareParameterFloat(&parameters, "pushback_force", 10.0f);
    DeclareParameterFloat(&parameters, "wave_speed", 0.0f);
    DeclareParameterFloat(&parameters, "wave_delay", 0.0f);
    DeclareBitmap(&parameters, "wave_bitmap");
    DeclareParameterFloat(&parameters, "wave_bitmap_alpha", 1.0f);
    DeclareEffect(&parameters, "explosion_effect");
}

// Builds the explosion when death starts, while the actor still has the position, tags and owner
// that the blast depends on.
void AIBehaviorExplodeOnDeath::OnMessage(SOActor* actor, const StageMessage& message)
{
    if (actor == nullptr || message.command == 0 || message.command != g_commandWords.death_start)
    {
        return;
    }
    ExplosionParameters explosion =
        BaseExplosion(parameters.GetFloat("range", 100.0f), parameters.GetFloat("damage", 100.0f));
    explosion.pushbackForce = parameters.GetFloat("pushback_force", 0.0f);
    explosion.delay = parameters.GetFloat("wave_delay", 0.0f);
    explosion.speed = parameters.GetFloat("wave_speed", 0.0f);
    explosion.ringBitmap = BitmapParameter(parameters, "wave_bitmap");
    explosion.ringAlpha = parameters.GetFloat("wave_bitmap_alpha", 1.0f);
    explosion.effect = EffectParameter(parameters, "explosion_effect");
    // The bonuses multiply up. With both tags, a base of 100 and multipliers of 1.2 and 1.5, the
    // damage becomes 180, and the actor's own damage_multiplier is applied on top of that.
    if (Actors_HasTag(actor, "ABILITY_PROJECTILE"))
    {
        explosion.damage *= RootMultiplier(actor, "special_ability_damage_increase");
    }
    if (Actors_HasTag(actor, "WEAPON_PROJECTILE"))
    {
        explosion.damage *= RootMultiplier(actor, "weapon_damage_increase");
    }
    explosion.damage *= actor->keyValues.GetFloat("damage_multiplier", 1.0f);
    // A temporary group holding just PROJECTILES, used to ask whether the actor belongs to it.
    ActorFriendGroup projectiles;
    projectiles.Set(FindFriendGroup("PROJECTILES"));
    // Friends are spared unless the actor is in the projectile group. If no such group exists the
    // first test fails, and friends stay spared.
    explosion.hurtsFriends =
        FindFriendGroup("PROJECTILES") != nullptr && actor->GetFriendGroup().IsFriendGroup(projectiles);
    // The explosion carries the name of the actor's type as its source, or an empty string when
    // the actor has no type.
    explosion.damageDealerId = actor->GetActorType() != nullptr ? actor->GetActorType()->GetName() : "";
    CreateExplosion(actor, explosion);
}

// ---------------------------------------------------------------------------------------------------------
// Weight.

void AIBehaviorWeight::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "damage", 100.0f);
    DeclareParameterFloat(&parameters, "range", 300.0f);
    DeclareParameterFloat(&parameters, "pushback_force", 10.0f);
    DeclareParameterFloat(&parameters, "wave_speed", 0.0f);
    DeclareBitmap(&parameters, "wave_bitmap");
    DeclareEffect(&parameters, "effect_hit_ground");
    DeclareParameterFloat(&parameters, "wave_bitmap_alpha", 1.0f);
}

// Waits for the weight to reach the ground and then acts once: explosion, ground effect, and a
// delayed command that makes the weight solid.
void AIBehaviorWeight::Update(SOActor* actor, float dt)
{
    (void)dt;
    Stage* stage = Actors_GetStage(actor);
    // Heights above the ground are negative here, so a weight at z = -50 is still falling and one
    // at 0 has landed. The small tolerance accepts a resting height just short of zero.
    if (actor == nullptr || stage == nullptr || landed || !(actor->transform.worldPosition.z >= -0.0001f))
    {
        return;
    }
    KeyValueFloat* damage = parameters.GetKeyValueFloat("damage");
    KeyValueFloat* range = parameters.GetKeyValueFloat("range");
    if (damage != nullptr && range != nullptr)
    {
        ExplosionParameters explosion = BaseExplosion(range->value, damage->value);
        explosion.pushbackForce = parameters.GetFloat("pushback_force", 0.0f);
        explosion.speed = parameters.GetFloat("wave_speed", 0.0f);
        explosion.ringBitmap = BitmapParameter(parameters, "wave_bitmap");
        explosion.ringAlpha = parameters.GetFloat("wave_bitmap_alpha", 1.0f);
        if (Actors_HasTag(actor, "ABILITY_PROJECTILE"))
        {
            explosion.damage *= RootMultiplier(actor, "special_ability_damage_increase");
        }
        CreateExplosion(actor, explosion);
        EmitAt(stage, EffectParameter(parameters, "effect_hit_ground"), actor->transform.worldPosition,
               actor->transform.GetWorldAngle(), actor);
        // Sent to itself: OnMessage turns the weight solid when this arrives, so for a short time
        // after the impact it does not yet block others.
        stage->SendDelayedCommand(actor, actor, g_commandWords.disable, 0.3f);
    }
    // Set even when a parameter was missing and nothing exploded, so the landing is handled once
    // and not tried again on each update.
    landed = true;
}

void AIBehaviorWeight::OnMessage(SOActor* actor, const StageMessage& message)
{
    if (actor != nullptr && message.command != 0 && message.command == g_commandWords.disable)
    {
        // Adds the solid flag and keeps the other flags as they are.
        actor->SetFlags(actor->GetFlags() | ACTOR_FLAG_SOLID);
    }
}

// ---------------------------------------------------------------------------------------------------------
// AreaDamage.

void AIBehaviorAreaDamage::Reset()
{
    damagePerSecond = 0.0f;
    circleRadius = 0.0f;
    rectangleWidth = 0.0f;
    rectangleHeight = 0.0f;
    damageType = "";
    damageEffectTimer = 0.0f;
    damageEffect = nullptr;
    ambientEffect = nullptr;
    ambientInterval = 0.0f;
    ambientTimer = 0.0f;
}

void AIBehaviorAreaDamage::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "damage_per_second", 10.0f);
    DeclareParameterFloat(&parameters, "damage_circle_radius", 0.0f);
    DeclareParameterFloat(&parameters, "damage_rectangle_width", 0.0f);
    DeclareParameterFloat(&parameters, "damage_rectangle_height", 0.0f);
    DeclareParameterString(&parameters, "damage_type", "ELECTRIC");
    DeclareEffect(&parameters, "damage_fx");
    DeclareParameterFloat(&parameters, "damage_fx_interval", 0.5f);
    DeclareEffect(&parameters, "effect");
    DeclareParameterFloat(&parameters, "effect_emit_interval", 0.0f);
}

// Copies the parameters into members because Update needs them every frame. A value changed in the
// store afterwards has no effect until this runs again.
void AIBehaviorAreaDamage::OnGameStart(SOActor* actor)
{
    (void)actor;
    damagePerSecond = parameters.GetFloat("damage_per_second", damagePerSecond);
    circleRadius = parameters.GetFloat("damage_circle_radius", circleRadius);
    rectangleWidth = parameters.GetFloat("damage_rectangle_width", rectangleWidth);
    rectangleHeight = parameters.GetFloat("damage_rectangle_height", rectangleHeight);
    const char* type = parameters.GetString("damage_type", nullptr);
    damageType = type != nullptr ? type : "";
    damageEffect = EffectParameter(parameters, "damage_fx");
    damageEffectInterval = parameters.GetFloat("damage_fx_interval", damageEffectInterval);
    ambientEffect = EffectParameter(parameters, "effect");
    ambientInterval = parameters.GetFloat("effect_emit_interval", ambientInterval);
}

// Gathers the actors in a circle or rectangle, then damages each in proportion to the frame time.
// Particle effects on the victims and on the zone itself run on two separate timers.
void AIBehaviorAreaDamage::Update(SOActor* actor, float dt)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    const Vector3& p = actor->transform.worldPosition;
    StageObject** found = stage->AcquireQueryBuffer();
    int count = 0;
    // A positive radius selects the circle, and the rectangle's size is then ignored.
    if (circleRadius > 0.0f)
    {
        count = stage->QueryActorsInRadiusNotInFriendGroup(found, &actor->GetFriendGroup(), p.x, p.y,
                                                           circleRadius);
    }
    else
    {
        int raw = stage->QueryStageObjectsInsideRectangle(found, 2048, 1u << SO_KIND_ACTOR, p.x, p.y,
                                                          rectangleWidth, rectangleHeight);
        // The rectangle query takes no friend group, so friends are sifted out afterwards.
        // Accepted entries move to the front of the same buffer, which works because count cannot
        // overtake i: if the second of three is rejected, the third moves to index 1 and count
        // ends at 2.
        ActorQueryFilterNotInFriendGroup hostile(&actor->GetFriendGroup());
        for (int i = 0; i < raw; ++i)
        {
            if (hostile.Accept(found[i]))
            {
                found[count++] = found[i];
            }
        }
    }
    // Copied: dealing damage may query the stage again.
    Array<ActorHandle> victims;
    for (int i = 0; i < count; ++i)
    {
        SOActor* candidate = SOActor_From(found[i]);
        if (candidate != nullptr && candidate != actor)
        {
            victims.Add(ActorHandle(candidate));
        }
    }
    // Turns the configured name into its number. The comparison is case-sensitive, and a name that
    // matches nothing leaves the type at DAMAGE_TYPE_NONE, with damage still being dealt.
    int32_t type = DAMAGE_TYPE_NONE;
    for (int32_t t = 0; t < DAMAGE_TYPE_COUNT; ++t)
    {
        if (strcmp(Actors_GetDamageTypeName(t), damageType.CStr()) == 0)
        {
            type = t;
        }
    }
    float m = 1.0f;
    if (Actors_HasTag(actor, "ABILITY_PROJECTILE"))
    {
        m = RootMultiplier(actor, "special_ability_damage_increase");
    }
    if (Actors_HasTag(actor, "WEAPON_PROJECTILE"))
    {
        m = RootMultiplier(actor, "weapon_damage_increase");
    }
    for (const ActorHandle& handle : victims)
    {
        SOActor* victim = SOActor_From(handle.Get());
        // An earlier victim's damage may have removed this one, which is why the handle is
        // resolved only now. Indestructible actors and projectiles are passed over.
        if (victim == nullptr || victim->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE) ||
            victim->HasFlags(ACTOR_FLAG_PROJECTILE))
        {
            continue;
        }
        // Scaling by dt makes the total independent of the frame rate: 10 per second over a frame
        // of 0.05 seconds is 0.5 for each victim.
        stage->DealDamage(actor, victim, type, m * dt * damagePerSecond);
        // One timer serves all victims and runs down once for each of them. With an interval of
        // 0.5 and two victims an effect therefore appears about every 0.25 seconds, on the victim
        // whose turn brings the timer to zero.
        damageEffectTimer -= dt;
        // The lower limit keeps the loop below finite. With a step of zero the timer would not
        // rise and the loop would not end.
        float step = damageEffectInterval > 0.001f ? damageEffectInterval : 0.001f;
        while (damageEffectTimer <= 0.0f)
        {
            EmitAt(stage, damageEffect, victim->transform.worldPosition, 0.0f, nullptr);
            damageEffectTimer += step;
        }
    }
    if (ambientEffect != nullptr && ambientInterval > 0.0f)
    {
        ambientTimer += dt;
        if (ambientTimer > ambientInterval)
        {
            // Subtracting the interval instead of clearing the timer carries the remainder over,
            // so the average rate stays right: 0.51 against an interval of 0.5 leaves 0.01. At
            // most one effect is emitted per update.
            ambientTimer -= ambientInterval;
            EmitAt(stage, ambientEffect, p, actor->transform.GetWorldAngle(), nullptr);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// TentacleAttack.

void AIBehaviorTentacleAttack::Reset()
{
    damage = 0.0f;
    damageRange = 0.0f;
    width = 80.0f;
    nextAttack = 0;
    aimLock = 0;
    lockedAngle = 0.0f;
}

void AIBehaviorTentacleAttack::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "damage", 10.0f);
    DeclareParameterFloat(&parameters, "damage_range", 30.0f);
    DeclareParameterFloat(&parameters, "width", 80.0f);
}

// Update adds another 500 ms to nextAttack, so the first strike comes more than 2500 ms after the
// start. Counting relocation from now also keeps the actor in place for its first 30 seconds.
void AIBehaviorTentacleAttack::OnGameStart(SOActor* actor)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    damage = parameters.GetFloat("damage", damage);
    damageRange = parameters.GetFloat("damage_range", damageRange);
    width = parameters.GetFloat("width", width);
    int32_t now = (int32_t)stage->GetTime();
    nextAttack = now + 2000;
    lastRelocation = now;
    aimLock = 0;
    relocating = false;
    attacking = false;
    // Handled in OnMessage, where it clears the ground around the spot the tentacle stands on.
    stage->SendCommand(actor, g_commandWords.destroy_obstacles);
}

// Holds the aim of a running strike, then considers moving elsewhere, then considers a new strike.
// It only starts the animations; the blow, its end and the move arrive as messages.
void AIBehaviorTentacleAttack::Update(SOActor* actor, float dt)
{
    (void)dt;
    Stage* stage = Actors_GetStage(actor);
    SOActor* target = Actors_GetTarget(actor);
    if (actor == nullptr || stage == nullptr || target == nullptr)
    {
        return;
    }
    int64_t now = stage->GetTime();
    // While locked, the actor is turned back to the angle it had when the strike began, so a
    // target can step out of the line. This must come before the return below, because attacking
    // is set during that time.
    if (now < (int64_t)aimLock)
    {
        stage->SetObjectAngle(actor, lockedAngle);
    }
    // Leaves a pause of half a second after the animation. A strike begun at 10000 that lasts 1.2
    // seconds sets nextAttack to 11200, so the next one comes after 11700, and only if
    // tentacle_attack_end has arrived.
    if (relocating || attacking || now <= (int64_t)nextAttack + 500)
    {
        return;
    }
    if (now > (int64_t)lastRelocation + 30000)
    {
        SOCamera* camera = dynamic_cast<SOCamera*>(stage->GetMainCamera());
        // Moves only when the camera cannot see it. While it is visible lastRelocation stays
        // unchanged, so the test is repeated on later updates and the tentacle goes on attacking
        // in the meantime.
        if (camera != nullptr && !camera->IsPointInsideFrustum(actor->transform.worldPosition))
        {
            actor->StopAnimation("idle", 0.2f);
            actor->PlayAnimation("relocation_start");
            lastRelocation = (int32_t)now;
            // Keeps the actor from attacking until the relocate command has been handled.
            relocating = true;
            return;
        }
    }
    const Vector3& p = actor->transform.worldPosition;
    const Vector3& t = target->transform.worldPosition;
    // The angle between the facing and the target. It is wrapped because a facing of 179 degrees
    // and a target at -179 are 2 degrees apart, not 358. The target must lie within 18 degrees to
    // either side.
    float off = WrapAngle(atan2f(t.y - p.y, t.x - p.x) - actor->transform.GetWorldAngle());
    if (!(fabsf(off) <= kPi / 10.0f) || !(Actors_GetDistanceToActor(actor, target) < damageRange) ||
        !stage->HasLineOfSight(actor, target, ACTOR_FLAG_SEETHROUGH, 0.0f))
    {
        return;
    }
    // Checked before any state changes, so an actor without this animation is not left with
    // attacking set and no strike under way.
    if (actor->GetActorType() == nullptr || actor->GetActorType()->FindAnimation("melee_attack") == nullptr)
    {
        return;
    }
    lockedAngle = actor->transform.GetWorldAngle();
    ActorAnimationPlayback* playback = actor->PlayAnimation("melee_attack");
    float duration = playback != nullptr ? playback->GetDuration() : 0.0f;
    // The animation's length in seconds is converted to milliseconds. The same end time serves
    // both the aim lock and the wait for the next strike.
    nextAttack = aimLock = (int32_t)(now + (int64_t)(duration * 1000.0f));
    attacking = true;
}

// Lands the blow when tentacle_attack arrives, on actors in a lane in front of the tentacle. It
// does not check actor or stage itself; OnMessage does so before calling it.
void AIBehaviorTentacleAttack::Strike(SOActor* actor)
{
    Stage* stage = Actors_GetStage(actor);
    int64_t now = stage->GetTime();
    // Shortens the lock so that the aim is free again one second after the blow at the latest. At
    // 11000, a lock until 12500 becomes 12000, while one until 11400 stays.
    aimLock = (int32_t)((int64_t)aimLock < now + 1000 ? (int64_t)aimLock : now + 1000);
    float a = actor->transform.GetWorldAngle();
    Vector3 p = actor->transform.worldPosition;
    // The search reaches two grid cells further than the strike. The exact distance test in the
    // loop below makes the decision.
    float reach = damageRange + 2.0f * (float)stage->GetCellSize();
    StageObject** found = stage->AcquireQueryBuffer();
    int count = stage->QueryActorsInRadiusNotInFriendGroup(found, &actor->GetFriendGroup(), p.x, p.y, reach);
    Array<ActorHandle> candidates;
    for (int i = 0; i < count; ++i)
    {
        SOActor* candidate = SOActor_From(found[i]);
        if (candidate != nullptr && candidate != actor)
        {
            candidates.Add(ActorHandle(candidate));
        }
    }
    // Together these are the unit vector of the facing. A victim's offset projected on it tells
    // how far ahead the victim is; projected on the perpendicular, it gives u.
    float ca = cosf(a);
    float sa = sinf(a);
    float multiplier = RootMultiplier(actor, "melee_damage_increase");
    for (const ActorHandle& handle : candidates)
    {
        SOActor* victim = SOActor_From(handle.Get());
        if (victim == nullptr)
        {
            continue;
        }
        float dx = victim->transform.worldPosition.x - p.x;
        float dy = victim->transform.worldPosition.y - p.y;
        // Signed distance from the strike line.
        float u = -sa * dx + ca * dy;
        float radius = victim->bounds.radius;
        // The victim must be in range, ahead of the actor, and touching the lane. The width counts
        // to each side of the line and the victim's radius is allowed for: with width 80 and
        // radius 20, any u below 100 in size is hit.
        if (!(Actors_GetDistanceToActor(actor, victim) <= damageRange) || !(dx * ca + dy * sa > 0.0f) ||
            !(fabsf(u) - radius < width))
        {
            continue;
        }
        stage->DealDamage(actor, victim, DAMAGE_TYPE_MELEE, damage * multiplier);
        if (victim->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) && !victim->HasFlags(ACTOR_FLAG_STATIC))
        {
            float side = u >= 0.0f ? -1.0f : 1.0f;
            // Exactly on the line there is no side to go by, so the direction is picked at random.
            if (fabsf(u) < 0.000001f)
            {
                side = (rand() & 1) != 0 ? 1.0f : -1.0f;
            }
            // The sideways speed is greatest on the line and fades to nothing 60 units from it:
            // 480 at the centre and 320 at a distance of 20.
            float speed = fminf(fmaxf(60.0f - fabsf(u), 0.0f), 60.0f) * 8.0f * side;
            victim->AddVelocity(Vector3{-sa * speed, ca * speed, 0.0f});
        }
        // Such objects are told to destroy themselves by one hit, however much damage it dealt.
        if (Actors_HasTag(victim, "MECH_DESTRUCTIBLE"))
        {
            stage->SendCommand(victim, g_commandWords.self_destruct);
        }
    }
    // The shake grows with the damage but stays between 5 and 50: damage 10 gives 2, raised to 5,
    // and damage 100 gives 20. It happens even if nobody was hit.
    float amplitude = fminf(fmaxf(damage * 0.2f, 5.0f), 50.0f);
    ActorRules_AddCameraShake(amplitude, 10.0f, 0.5f);
}

// Tries up to five random points around a randomly chosen player and moves to the first usable
// one. Returns false, leaving the actor where it was, if none fits.
bool AIBehaviorTentacleAttack::Relocate(SOActor* actor)
{
    // Cleared before anything can fail, so that each way out leaves the actor able to attack
    // again.
    relocating = false;
    Stage* stage = Actors_GetStage(actor);
    int players = ActorRules_GetNumberOfPlayers();
    if (stage == nullptr || players <= 0)
    {
        return false;
    }
    int index = rand() % players;
    SOActor* player = ActorRules_GetPlayerActiveActor(index);
    if (player == nullptr)
    {
        return false;
    }
    Pathfinding* pathfinding = Stage_GetPathfinding(stage);
    const Vector3& q = player->transform.worldPosition;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        // The factors are scaled for a rand() that reaches 2^31 - 1: the angle then covers a full
        // circle and the distance runs from 60 to 600.
        float angle = (float)rand() * 2.9258362413155767e-09f;
        float distance = 60.0f + (float)rand() * 2.5145709526327303e-07f;
        Vector3 point{q.x + distance * cosf(angle), q.y + distance * sinf(angle), q.z};
        if (!IsPointFreeOfObstacles(point, true, Actors_TagIndex("MECH_DESTRUCTIBLE"), 180.0f))
        {
            continue;
        }
        // The point must also have a path to the player, so the tentacle does not come up
        // somewhere cut off. Without a pathfinding object this test cannot pass.
        if (pathfinding == nullptr || pathfinding->GetPath(point, q, index, true).Count() < 1)
        {
            continue;
        }
        stage->SetObjectPosition(actor, point);
        // The new spot is cleared in the same way as the first one at game start.
        stage->SendCommand(actor, g_commandWords.destroy_obstacles);
        return true;
    }
    return false;
}

void AIBehaviorTentacleAttack::OnMessage(SOActor* actor, const StageMessage& message)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr || message.command == 0)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    if (message.command == w.tentacle_attack)
    {
        Strike(actor);
    }
    else if (message.command == w.tentacle_attack_end)
    {
        attacking = false;
    }
    else if (message.command == w.destroy_obstacles)
    {
        DestroyObstaclesAround(actor, 0.0f, 0.0f, actor->bounds.radius + 30.0f);
    }
    else if (message.command == w.relocate)
    {
        // The result is not used: even when no new place was found, the tentacle has to come up
        // again, and then it does so at its old position.
        Relocate(actor);
        actor->PlayAnimation("idle");
        actor->PlayAnimation("relocation_end");
    }
}
