/*
 * Spreads explosion damage, push, camera shake and ring visuals over time. CreateExplosion turns
 * the parameters into a wave, gathers its possible targets once and queues it in pending. Update
 * moves queued waves into active, advances their clocks and radii, and has ApplyWave strike the
 * targets that are within reach and in a clear line from the centre. Draw shows a fading ring for
 * active waves that have a bitmap. Init has to supply a stage first, since creation, update and
 * drawing return early without one.
 */
#include "actors/behaviors/ExplosionManager.h"

#include <cmath>

#include "actors/brains/BrainSupport.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/FriendGroups.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "cv/BlendMode.h"
#include "framework/RingRenderer.h"
#include "content/ParticleEffect.h"
#include "world/Geometry.h"
#include "world/Stage.h"

namespace
{
ExplosionManager::particle_target_t s_particleTarget = nullptr;

int32_t PlayersGroupId()
{
    const FriendGroup* players = FindFriendGroup("PLAYERS");
    return players != nullptr ? players->group_id : 0;
}

Vector3 BoxCentre(const SOActor* actor)
{
    return V3Scale(V3Add(actor->bounds.boxMin, actor->bounds.boxMax), 0.5f);
}
} // namespace

void ExplosionManager::SetParticleTarget(particle_target_t target)
{
    s_particleTarget = target;
}

void ExplosionManager::Init(Stage* newStage)
{
    stage = newStage;
    active.Empty();
    pending.Empty();
}

// t is the share of the full radius covered so far. Brightness climbs over the first tenth, holds
// until 0.7, then falls as a square: 0.05 gives 0.5, and 0.85 gives 3.33 * 0.15 = 0.5, squared to
// 0.25. Since 3.33 is 1 / 0.3, the curve has no jump at 0.7.
float ExplosionManager::ComputeRingFade(float t)
{
    if (t < 0.1f)
    {
        return 10.0f * t;
    }
    if (t < 0.7f)
    {
        return 1.0f;
    }
    float f = 3.3333333f * (1.0f - t);
    return f * f;
}

// An amplitude from the caller wins unclamped; one near zero is derived from damage instead.
// Damage 30 gives 3, raised to 5; 200 gives 20; 800 gives 80, cut to 50.
float ExplosionManager::ComputeShakeAmplitude(float damage, float amplitude)
{
    if (amplitude >= 0.000001f)
    {
        return amplitude;
    }
    float derived = damage * 0.1f;
    return derived < 5.0f ? 5.0f : derived > 50.0f ? 50.0f : derived;
}

// The owner passes the friend rule without hurtsFriends, so hurtsOwner decides that case.
// ApplyWave asks again at the moment of impact, so flags or groups that changed since the targets
// were collected count.
bool ExplosionManager::IsDamageEligible(const ExplosionWave& wave, SOActor* actor) const
{
    SOActor* owner = wave.owner.Get<SOActor>();
    bool isOwner = owner != nullptr && actor == owner;
    int32_t group = actor->GetFriendGroup().group_id;
    return (wave.hurtsOwner || !isOwner) && (wave.hurtsFriends || group != wave.ownerGroupId || isOwner) &&
           (wave.hurtsPlayers || group != PlayersGroupId()) && !actor->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE) &&
           actor->HasFlags(wave.requiredFlags);
}

// Push ignores hurtsFriends and hurtsPlayers: an actor in the owner's group is not pushed, even
// where the damage rule lets it be hurt.
bool ExplosionManager::IsPushEligible(const ExplosionWave& wave, SOActor* actor) const
{
    SOActor* owner = wave.owner.Get<SOActor>();
    bool isOwner = owner != nullptr && actor == owner;
    uint32_t flags = actor->GetFlags();
    return (wave.hurtsOwner || !isOwner) &&
           (flags & (ACTOR_FLAG_STATIC | ACTOR_FLAG_PROJECTILE | ACTOR_FLAG_NO_MOMENTUM_FROM_COLLISIONS)) ==
               0 &&
           !Actors_HasTag(actor, "COLLECTIBLE") && actor->GetFriendGroup().group_id != wave.ownerGroupId;
}

void ExplosionManager::CollectTargets(ExplosionWave* wave)
{
    StageObject** found = stage->AcquireQueryBuffer();
    // The margin of 120 brings in actors whose position lies outside maxRadius but whose body may
    // reach into it; ApplyWave makes the exact test. Targets are gathered at creation, even for a
    // delayed wave, so an actor arriving later is not hit.
    int count = stage->QueryActorsInRadius(found, wave->centre.x, wave->centre.y, wave->maxRadius + 120.0f);
    for (int i = 0; i < count; ++i)
    {
        SOActor* actor = SOActor_From(found[i]);
        if (actor != nullptr && (IsDamageEligible(*wave, actor) || IsPushEligible(*wave, actor)))
        {
            wave->targets.Add(ActorHandle(actor));
        }
    }
}

void ExplosionManager::CreateExplosion(SOActor* owner, const Vector3& position,
                                       const ExplosionParameters& parameters)
{
    if (stage == nullptr)
    {
        return;
    }
    ExplosionWave wave;
    if (owner != nullptr)
    {
        wave.owner = ActorHandle(owner);
        wave.ownerGroupId = owner->GetFriendGroup().group_id;
    }
    wave.centre = position;
    wave.damage = parameters.damage;
    wave.speed = parameters.speed;
    wave.pushbackForce = parameters.pushbackForce;
    wave.maxRadius = parameters.radius;
    wave.instant = parameters.speed <= 0.0f;
    wave.radius = wave.instant ? wave.maxRadius : 0.0f;
    // A delay is a negative clock: with a delay of 0.5 the wave stays idle until Update has added
    // more than 0.5.
    wave.time = -parameters.delay;
    wave.lifetime = 10.0f;
    wave.ringBitmap = parameters.ringBitmap;
    wave.ringAlpha = parameters.ringAlpha;
    wave.requiredFlags = parameters.requiredFlags;
    wave.hurtsPlayers = parameters.hurtsPlayers;
    wave.hurtsOwner = parameters.hurtsOwner;
    wave.hurtsFriends = parameters.hurtsFriends;
    wave.damageDealerId = parameters.damageDealerId;
    CollectTargets(&wave);
    // Queued rather than added to active: if damage dealt inside ApplyWave sets off another
    // explosion, growing active there could move the wave that Update is pointing at.
    pending.Add(wave);
    if (parameters.effect != nullptr && s_particleTarget != nullptr)
    {
        if (ParticleSystem* target = s_particleTarget(stage))
        {
            const float at[3] = {position.x, position.y, position.z};
            const float angles[3] = {0.0f, 0.0f, 0.0f};
            ParticleEffectManager::GetInstance()->SpawnEffect(parameters.effect, target, at, angles, 0.0f,
                                                              nullptr, true);
        }
    }
    if (parameters.shakeCamera && parameters.damage >= 50.0f)
    {
        ActorRules_AddCameraShake(ComputeShakeAmplitude(parameters.damage, parameters.shakeAmplitude),
                                  parameters.shakeFrequency, parameters.shakeDuration);
    }
}

// Removes each target it strikes and repeats until a pass strikes nobody. The repeat matters
// because a dying actor loses its solid flag, which can open the line to a target behind it that
// an earlier check found blocked. Another pass needs a removal in the last one, so the loop ends.
void ExplosionManager::ApplyWave(ExplosionWave* wave)
{
    bool hitAny = true;
    while (hitAny)
    {
        hitAny = false;
        int i = 0;
        while (i < wave->targets.Count())
        {
            SOActor* actor = wave->targets[i].Get<SOActor>();
            auto removeEntry = [&]()
            {
                // The last entry fills the gap, so index i has to be looked at again rather than
                // advanced.
                wave->targets[i] = wave->targets[wave->targets.Count() - 1];
                wave->targets.RemoveLast();
            };
            if (actor == nullptr)
            {
                removeEntry();
                continue;
            }
            float distance = sqrtf(V3DistanceSquared(wave->centre, actor->transform.worldPosition));
            // Reach is measured to the edge of the bounding radius: an actor 130 away with radius
            // 40 is reached once the wave is at 90. Others stay listed for later updates.
            if (distance - actor->bounds.radius > wave->radius)
            {
                ++i;
                continue;
            }
            Vector3 boxCentre = BoxCentre(actor);
            uint32_t flags = actor->GetFlags();
            // A solid target could block the line to its own centre. The flags go back right after
            // the test, before either way out of this iteration.
            actor->SetFlags(flags & ~(uint32_t)ACTOR_FLAG_SOLID);
            bool clear =
                stage->IsSegmentClear(wave->centre, boxCentre, ACTOR_FLAG_SOLID, ACTOR_FLAG_FRIEND_OR_FOE);
            actor->SetFlags(flags);
            if (!clear)
            {
                ++i;
                continue;
            }
            // Damage may remove the actor or the owner, so both are looked up again through
            // handles afterwards.
            ActorHandle keep(actor);
            if (IsDamageEligible(*wave, actor))
            {
                SOActor* owner = wave->owner.Get<SOActor>();
                if (owner != nullptr)
                {
                    owner->keyValues.SetString("damage_dealer_id", wave->damageDealerId.CStr());
                    stage->DealDamage(owner, actor, DAMAGE_TYPE_EXPLOSION, wave->damage);
                    if (SOActor* still = wave->owner.Get<SOActor>())
                    {
                        still->keyValues.SetString("damage_dealer_id", "");
                    }
                }
                else
                {
                    stage->DealDamage(nullptr, actor, DAMAGE_TYPE_EXPLOSION, wave->damage);
                }
            }
            actor = keep.Get<SOActor>();
            if (actor != nullptr && wave->pushbackForce > 0.0f && IsPushEligible(*wave, actor))
            {
                float dx = boxCentre.x - wave->centre.x;
                float dy = boxCentre.y - wave->centre.y;
                float d = sqrtf(dx * dx + dy * dy);
                // Push weakens with horizontal distance: maxRadius 200, d 50 and pushbackForce 10
                // give 1500, or 300 for an immune actor. Beyond maxRadius the value turns negative
                // and is skipped below, as is d = 0, which has no direction.
                float force = (wave->maxRadius - d) * wave->pushbackForce;
                if (Actors_HasTag(actor, "IMMUNE_TO_IMPULSE"))
                {
                    force *= 0.2f;
                }
                if (force > 0.0f && d > 0.0f)
                {
                    actor->AddVelocity(Vector3{dx / d * force, dy / d * force, 0.0f});
                }
            }
            if (actor != nullptr && actor->IsDying())
            {
                actor->SetFlags(actor->GetFlags() & ~(uint32_t)ACTOR_FLAG_SOLID);
            }
            removeEntry();
            hitAny = true;
        }
    }
}

void ExplosionManager::Update(float dt)
{
    if (stage == nullptr)
    {
        return;
    }
    for (int i = 0; i < pending.Count(); ++i)
    {
        active.Add(pending[i]);
    }
    pending.Empty();
    for (int i = active.Count() - 1; i >= 0; --i)
    {
        ExplosionWave* wave = &active[i];
        wave->time += dt;
        if (wave->time > 0.0f)
        {
            wave->radius += wave->speed * dt;
            ApplyWave(wave);
        }
        // An instant wave gets one pass. A growing wave strikes before this check, so its
        // overshooting step still counts: with speed 400, dt 0.125 and maxRadius 200 it passes 50,
        // 100, 150 and 200, and is removed at 250.
        if ((wave->instant && wave->time > 0.0f) || wave->time > wave->lifetime ||
            wave->radius > wave->maxRadius)
        {
            active.RemoveAt(i);
        }
    }
}

void ExplosionManager::DrawRingWithRenderer(const ExplosionRing& ring, void*)
{
    RingRenderer renderer;
    renderer.DrawRing(ring.innerDiameter, ring.bandWidth, ring.colour, ring.bitmap, ring.centreX, ring.centreY,
                      ring.height, 0.0f, 2.0f * 3.14159265358979f);
}

void ExplosionManager::Draw()
{
    if (stage == nullptr || ringDrawer == nullptr)
    {
        return;
    }
    for (int i = 0; i < active.Count(); ++i)
    {
        const ExplosionWave& wave = active[i];
        if (wave.time < 0.0f || wave.ringBitmap == nullptr)
        {
            continue;
        }
        float t = wave.maxRadius > 0.0f ? wave.radius / wave.maxRadius : 1.0f;
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        float alpha = ComputeRingFade(t) * 255.0f * wave.ringAlpha;
        alpha = alpha < 0.0f ? 0.0f : alpha > 255.0f ? 255.0f : alpha;
        ExplosionRing ring;
        ring.bitmap = wave.ringBitmap;
        ring.innerDiameter = (int32_t)(2.0f * wave.radius);
        ring.bandWidth = 65;
        // Alpha sits in the top byte over a fixed grey: alpha 255 gives 0xFF8C8C8C.
        ring.colour = ((uint32_t)(int)alpha << 24) | (140u << 16) | (140u << 8) | 140u;
        ring.centreX = wave.centre.x;
        ring.centreY = wave.centre.y;
        ring.height = -10.0f;
        ringDrawer(ring, ringUser);
    }
}
