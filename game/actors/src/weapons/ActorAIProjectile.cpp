/*
 * Flies and ends three kinds of shot: a projectile that can pierce and bounce, a bullet limited by
 * distance and a grenade limited by a fuse. Each one's OnThink watches its limit and queues
 * self_destruct to its own actor, and its OnMessage does the killing. For the projectile, OnBirth
 * binds settings that the contact methods read later. OnCollision notes a target's hit points,
 * which OnHitTarget may take off the damage, and the two share the list of pierced actors:
 * OnHitTarget fills it, while OnCollision lets the shot pass those actors and empties the list
 * after a bounce.
 */
#include "actors/weapons/ActorAIProjectile.h"

#include <cmath>
#include <cstring>

#include "actors/brains/BrainSupport.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/AIParameters.h"
#include "actors/core/ActorDeath.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorRendererProjectile.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "actors/weapons/WeaponSounds.h"
#include "cv/KeyValueStore.h"
#include "content/ParticleEffect.h"
#include "content/ParticleSystem.h"
#include "world/SOParticleEmitter.h"
#include "world/Stage.h"

namespace
{
// The grenade keeps its elapsed fuse seconds under this key on the actor, not in the AI object.
const char* const kFuseKeyName = "grenade_fuse_time";

void Kill(SOActor* actor)
{
    // An actor on a stage is killed through that stage; the free function serves one that has
    // none.
    if (Stage* stage = Actors_GetStage(actor))
    {
        stage->KillActor(actor);
    }
    else
    {
        Actors_KillActor(actor);
    }
}

float HorizontalDistance(const Vector3& a, const Vector3& b)
{
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    return sqrtf(dx * dx + dy * dy);
}

// A value of the custom store bound for the projectile's life, added with its default when missing.
KeyValueInteger* BindInteger(KeyValueStore* store, const char* name, int32_t value)
{
    KeyValueInteger* bound = store->GetKeyValueInteger(name);
    return bound != nullptr ? bound : DeclareParameterInteger(store, name, value);
}

KeyValueBoolean* BindBoolean(KeyValueStore* store, const char* name, bool value)
{
    KeyValueBoolean* bound = store->GetKeyValueBoolean(name);
    return bound != nullptr ? bound : DeclareParameterBoolean(store, name, value);
}

KeyValueSound* BindSound(KeyValueStore* store, const char* name)
{
    KeyValueSound* bound = store->GetKeyValueSound(name);
    if (bound == nullptr)
    {
        // The entry is created without a sound, so the name exists in the store even when nobody
        // has set one.
        bound = store->SetSound(name, nullptr);
        if (bound != nullptr)
        {
            bound->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
        }
    }
    return bound;
}
} // namespace

void Actors_QueueCommand(SOActor* actor, uint16_t command)
{
    if (actor == nullptr)
    {
        return;
    }
    // Only the word: no sender, text, flag, values or time.
    StageMessage message;
    message.command = command;
    actor->QueueMessage(message);
}

// ---------------------------------------------------------------------------------------------------------
// Projectile.

void ActorAIProjectile::OnBirth(SOActor* actor)
{
    bounce_count = 0;
    // Cleared before the early return, because OnHitTarget takes a null pointer to mean that the
    // shot does not pierce.
    pierce = nullptr;
    if (actor == nullptr)
    {
        return;
    }
    if (actor->properties.customKeyValues == nullptr)
    {
        actor->properties.customKeyValues = new KeyValueStore();
    }
    KeyValueStore* custom = actor->properties.customKeyValues;
    const char* effectName = custom->GetString("effect", nullptr);
    float interval = custom->GetFloat("effect_emit_interval", 0.0f);
    Stage* stage = Actors_GetStage(actor);
    // An emitter needs all of these: a named effect, a positive interval and a stage to live on.
    if (effectName != nullptr && effectName[0] != '\0' && interval > 0.0f && stage != nullptr)
    {
        StageObject* object = stage->CreateParticleEmitter(Vector3{});
        if (SOParticleEmitter* emitter = dynamic_cast<SOParticleEmitter*>(object))
        {
            // The particles travel with the projectile. Set before the emitter is made its child, which files
            // it in the stage's index: a local-space emitter goes with the moving objects, and a later refile
            // keeps an object where it was first filed.
            emitter->GetCore().local_space = true;
            emitter->SetParent(actor);
            emitter->SetEffectAndInterval(ParticleEffectManager::GetInstance()->GetEffect(effectName),
                                          interval);
            // Runs the emitter two intervals ahead, 0.1 seconds for an interval of 0.05, so the
            // effect does not start from nothing.
            emitter->Simulate(2.0f * interval);
        }
    }
    // These four are pointers into the custom store, not copies. A value changed in place counts
    // from the next contact on, and the store has to outlast their use.
    maxBounces = BindInteger(custom, "max_bounces", 0);
    bounceSound = BindSound(custom, "bounce_sound");
    pierce = BindBoolean(custom, "pierce_destructible_actors", false);
    reduce = BindBoolean(custom, "reduce_damage_after_piercing", false);
    travelled_distance = 0.0f;
}

void ActorAIProjectile::OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale)
{
    ActorAIBehavioral::OnThink(actor, input, dt, timeScale);
    if (actor == nullptr)
    {
        return;
    }
    // Adds up the horizontal step of each update, so a shot that bounces back uses up its range
    // along the whole path. Height changes cost nothing.
    travelled_distance += HorizontalDistance(actor->previousTransform.position, actor->transform.position);
    if (travelled_distance >= actor->properties.range)
    {
        Actors_QueueCommand(actor, g_commandWords.self_destruct);
    }
    float z = actor->transform.worldPosition.z;
    if (z < -90.0f || z > -30.0f)
    {
        // Back toward the band at a quarter of the speed.
        actor->velocity.z *= -0.25f;
    }
}

// Maintains the trail points of the bitmap renderer before the move. It reads the time step
// without changing it and returns false on every path.
bool ActorAIProjectile::PreMove(SOActor* actor, float* dt)
{
    BitmapProjectileRendererState* state = ActorRendererBitmapProjectile::GetState(actor);
    if (actor == nullptr || actor->bitmapB == nullptr || state == nullptr)
    {
        return false;
    }
    float step = dt != nullptr ? *dt : 0.0f;
    bool dying = actor->IsDying();
    int count = state->points.Count();
    for (int i = 0; i < count; ++i)
    {
        // The newest point rides with the projectile and does not age in flight. Once the actor is
        // dying it ages too, so the whole trail can run out.
        if (i < count - 1 || dying)
        {
            state->points[i].age += step;
        }
    }
    // Runs once per death: dyingHandled keeps later updates from clearing the particle systems and
    // stopping the animations again.
    if (dying && count > 0 && !state->dyingHandled)
    {
        for (ActorAttachedParticleSystem& attached : actor->particleSystems)
        {
            if (attached.system != nullptr)
            {
                attached.system->Clear();
            }
        }
        actor->StopAllAnimations();
        state->dyingHandled = true;
    }
    float direction = atan2f(actor->velocity.y, actor->velocity.x);
    const Vector3& p = actor->transform.worldPosition;
    // A point is added only when the flight direction changes, so a straight stretch needs no more
    // than its two ends. On a turn, the former newest point stays where the last update left it
    // and becomes the corner.
    if (fabsf(direction - state->lastDirection) >= 0.000001f)
    {
        BitmapProjectileTrailPoint point;
        point.x = p.x;
        point.y = p.y;
        point.z = p.z;
        point.age = 0.0f;
        state->points.Add(point);
    }
    // Must come after the adding above, so that the point being dragged along is the new one and
    // the corner stays put. A dying projectile leaves its last point in place.
    if (!dying && state->points.Count() > 0)
    {
        BitmapProjectileTrailPoint& newest = state->points[state->points.Count() - 1];
        newest.x = p.x;
        newest.y = p.y;
        newest.z = p.z;
    }
    state->lastDirection = direction;
    return false;
}

// Turns by at most 10 radians per second. With an update of 0.02 the limit is 0.2: a difference of
// 0.5 turns by 0.2, while one of 0.1 lands exactly on the goal. Almost without speed there is no
// direction to follow, so the current angle is kept.
float ActorAIProjectile::TurnTowardsFlight(float current, const Vector3& v, float dt)
{
    float goal = current;
    if (sqrtf(v.x * v.x + v.y * v.y + v.z * v.z) > 0.001f)
    {
        goal = atan2f(v.y, v.x);
    }
    // Wrapping the difference picks the short way round: from 3.0 to -3.0 is about 0.28 forward,
    // not 6 back.
    float difference = WrapAngle(WrapAngle(goal) - WrapAngle(current));
    float limit = 10.0f * dt;
    if (fabsf(difference) < limit)
    {
        return current + difference;
    }
    return difference > 0.0f ? current + limit : current - limit;
}

void ActorAIProjectile::UpdateFacing(SOActor* actor, ActorInput* input, float dt)
{
    (void)input;
    if (actor == nullptr || !actor->IsLive() || !actor->IsAlive())
    {
        return;
    }
    float current = actor->transform.GetWorldAngle();
    float next = TurnTowardsFlight(current, actor->velocity, dt);
    // The turn is worked out on the world angle but applied as a change to the actor's own angle,
    // so a parent's rotation is not added in.
    actor->transform.SetAngle(actor->transform.GetAngle() + (next - current));
}

Vector3 ActorAIProjectile::ComputeAcceleration(SOActor* actor, const ActorInput* input)
{
    return ActorAI::ComputeAcceleration(actor, input);
}

bool ActorAIProjectile::HasPierced(const SOActor* actor) const
{
    for (int i = 0; i < piercedCount; ++i)
    {
        if (pierced_actors[i].Matches(actor))
        {
            return true;
        }
    }
    return false;
}

// Returns true only when the target has been entered in the pierced list.
bool ActorAIProjectile::OnHitTarget(SOActor* actor, SOActor* target)
{
    if (actor == nullptr || target == nullptr)
    {
        return false;
    }
    float& damage = actor->properties.damage;
    if (reduce != nullptr && reduce->value && !HasPierced(target))
    {
        // Piercing spends damage: 100 against a target that had 30 hit points at contact leaves 70
        // for those behind it. The result stops at zero, which also ends piercing through the test
        // below. The noted hit points are then cleared, so they are not taken off twice.
        damage = damage - last_target_hit_points > 0.0f ? damage - last_target_hit_points : 0.0f;
        last_target_hit_points = 0.0f;
    }
    if (pierce != nullptr && pierce->value && damage > 0.0f)
    {
        // An indestructible target stops the piercing unless it carries this tag.
        if (target->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE) && !Actors_HasTag(target, "SUMMONING_PROTECTION"))
        {
            return false;
        }
        // A full list drops its oldest entry to make room, so only the latest kMaxPierced targets
        // are remembered.
        if (piercedCount == kMaxPierced)
        {
            for (int i = 1; i < kMaxPierced; ++i)
            {
                pierced_actors[i - 1] = pierced_actors[i];
            }
            --piercedCount;
        }
        pierced_actors[piercedCount++] = ActorHandle(target);
        return true;
    }
    return false;
}

// Mirrors v at the surface and lays the result flat without losing speed; n must have unit length.
// For v = (3, 0, -4) and n = (-1, 0, 0) the mirrored vector is (-3, 0, -4) with length 5, so the
// result is (-5, 0, 0). A purely vertical result has no horizontal direction and gives zero.
Vector3 ActorAIProjectile::ReflectHorizontal(const Vector3& v, const Vector3& n)
{
    float vn = v.x * n.x + v.y * n.y + v.z * n.z;
    Vector3 r{v.x - 2.0f * vn * n.x, v.y - 2.0f * vn * n.y, v.z - 2.0f * vn * n.z};
    float length = sqrtf(r.x * r.x + r.y * r.y + r.z * r.z);
    float flat = sqrtf(r.x * r.x + r.y * r.y);
    if (!(flat > 0.0f))
    {
        return Vector3{};
    }
    return Vector3{r.x / flat * length, r.y / flat * length, 0.0f};
}

void ActorAIProjectile::OnCollision(SOActor* actor, ActorContact* contact)
{
    // Only the projectile's own move: the record of an actor running into it is that actor's business.
    if (actor == nullptr || contact == nullptr || contact->actor != actor || contact->other == nullptr)
    {
        return;
    }
    SOActor* other = contact->other;
    if (HasPierced(other))
    {
        // The shot is still inside or leaving an actor it already pierced, so this contact must
        // not stop it or count as a bounce.
        contact->respond = false;
        return;
    }
    // Noted before the friend-or-foe and bounce tests, so OnHitTarget has the value whichever way
    // the contact ends.
    last_target_hit_points = other->GetHitPoints();
    if (other->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE))
    {
        return;
    }
    int32_t old = bounce_count;
    bounce_count = old + 1;
    // The count rises on each contact that gets this far, and the old value is compared. With
    // max_bounces at 2, the first two contacts bounce and the third keeps its normal response;
    // with the default of 0 none bounce.
    if (maxBounces != nullptr && old >= maxBounces->value)
    {
        return;
    }
    if (bounceSound != nullptr)
    {
        WeaponSounds_PlayAtActor(bounceSound->value, actor, WEAPON_SOUND_CATEGORY_BOUNCE);
    }
    contact->respond = false;
    const Vector3& n = contact->normal;
    // Lifts the shot 0.1 off the surface along the normal, so the next move does not begin in the
    // same contact.
    actor->transform.position =
        Vector3{contact->point.x + 0.1f * n.x, contact->point.y + 0.1f * n.y, contact->point.z + 0.1f * n.z};
    actor->velocity = ReflectHorizontal(actor->velocity, n);
    float angle = atan2f(actor->velocity.y, actor->velocity.x);
    if (Stage* stage = Actors_GetStage(actor))
    {
        stage->SetObjectAngle(actor, angle);
    }
    else
    {
        actor->transform.SetAngle(angle);
    }
    // After a bounce the shot flies a new course and may hit the actors it went through before.
    piercedCount = 0;
    for (ActorHandle& handle : pierced_actors)
    {
        handle = ActorHandle();
    }
}

void ActorAIProjectile::OnMessage(SOActor* actor, const StageMessage& message)
{
    ActorAIBehavioral::OnMessage(actor, message);
    if (actor != nullptr && message.command == g_commandWords.self_destruct && message.command != 0)
    {
        actor->StopAnimation("trail", 0.0f);
        Kill(actor);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Bullet and grenade.

ActorAI* ActorAIBullet::Clone() const
{
    // The copy is built from the name alone; the rest of what it shares comes from CopyBaseTo.
    ActorAIBullet* clone = new ActorAIBullet(name.CStr());
    CopyBaseTo(clone);
    return clone;
}

void ActorAIBullet::SetupActor(SOActor* actor, float initialScale)
{
    (void)initialScale;
    if (actor != nullptr)
    {
        // Adds to the flags the actor already has instead of replacing them.
        actor->SetFlags(actor->GetFlags() | ACTOR_FLAG_SOLID | ACTOR_FLAG_PROJECTILE);
    }
}

void ActorAIBullet::OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale)
{
    (void)input, (void)dt, (void)timeScale;
    if (actor == nullptr)
    {
        return;
    }
    // Measured in a straight horizontal line from where the bullet was placed, unlike the summed
    // path of ActorAIProjectile. Reaching the range exactly is enough.
    if (actor->properties.range <= HorizontalDistance(actor->placedPosition, actor->transform.worldPosition))
    {
        Actors_QueueCommand(actor, g_commandWords.self_destruct);
    }
}

void ActorAIBullet::OnMessage(SOActor* actor, const StageMessage& message)
{
    if (actor != nullptr && message.command != 0 && message.command == g_commandWords.self_destruct)
    {
        Kill(actor);
    }
}

ActorAI* ActorAIGrenade::Clone() const
{
    ActorAIGrenade* clone = new ActorAIGrenade(name.CStr());
    CopyBaseTo(clone);
    return clone;
}

// Returns the seconds already burned, not those left; a null actor or a missing key reads as 0.
float ActorAIGrenade::GetFuseTime(const SOActor* actor)
{
    return actor != nullptr ? actor->keyValues.GetFloat(kFuseKeyName, 0.0f) : 0.0f;
}

void ActorAIGrenade::SetupActor(SOActor* actor, float initialScale)
{
    (void)initialScale;
    if (actor != nullptr)
    {
        actor->SetFlags(actor->GetFlags() | ACTOR_FLAG_SOLID | ACTOR_FLAG_AFFECTED_BY_GRAVITY);
        // Starts the fuse from zero again, whatever an earlier setup left on the actor.
        actor->keyValues.SetFloat(kFuseKeyName, 0.0f);
    }
}

void ActorAIGrenade::OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale)
{
    (void)input, (void)timeScale;
    if (actor == nullptr)
    {
        return;
    }
    // The fuse counts up: a stored 1.0 and an update of 0.05 are written back as 1.05. Only a
    // value above kFuseSeconds sets the grenade off, not one equal to it.
    float fuse = GetFuseTime(actor) + dt;
    actor->keyValues.SetFloat(kFuseKeyName, fuse);
    if (fuse > kFuseSeconds)
    {
        Actors_QueueCommand(actor, g_commandWords.self_destruct);
    }
}

void ActorAIGrenade::OnMessage(SOActor* actor, const StageMessage& message)
{
    // The test against zero keeps a message without a command from killing the grenade if the
    // command word itself is zero.
    if (actor != nullptr && message.command != 0 && message.command == g_commandWords.self_destruct)
    {
        Kill(actor);
    }
}
