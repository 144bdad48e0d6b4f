// What one effect component does when its effect is emitted: its sound, its particles with their rolled start
// values, its reduced copies for lower detail levels and its pool estimate.
#include <cmath>
#include <cstdlib>

#include "ParticleEffectLog.h"
#include "ParticleMath.h"
#include "content/ParticleSystem.h"
#include "cv/UnsetHook.h"

namespace
{
// Turns a component's parsed parameters into live particles. Emit plays at most one sound, rolls a
// particle count and calls InitParticle for each, which rolls the start values and spawns through
// the target system. The rolls share the global rand() sequence, so adding, dropping or reordering
// one changes what follows for the same seed. ApplyDetailLevel shrinks a component in place, while
// EstimatePoolCounts follows effects into the effects they trigger to bound how many particles of
// each class can be alive.
const double kDegrees = 3.14159265358979323846 / 180.0;

// Covers 0 to 1 with both ends included where RAND_MAX is 2147483647; a smaller RAND_MAX narrows
// the range.
double R()
{
    return (double)rand() / 2147483647.0;
}

// Reversed ends work as well, because the difference turns negative: 5 and 2 give 5 - 3 * R(),
// between 2 and 5. Equal ends still use up one random number.
float Roll(const ParticleEffectParameterFloatRange* p)
{
    return (float)(p->minimum + (double)(p->maximum - p->minimum) * R());
}

// An empty list returns null before the modulo, which would otherwise divide by zero, and uses no
// random number.
void* Pick(const ParticleEffectParameterList* list)
{
    if (list->entries.count == 0)
    {
        return nullptr;
    }
    return list->entries[rand() % list->entries.count].handle;
}

const char* PickName(const ParticleEffectParameterList* list)
{
    if (list->entries.count == 0)
    {
        return nullptr;
    }
    return list->entries[rand() % list->entries.count].name.CStr();
}

// Rz(a) * v with the rows (cos, sin, 0), (-sin, cos, 0), (0, 0, 1); Ry and Rx alike.
Vector3 RotZ(float a, const Vector3& v)
{
    float c = cosf(a), s = sinf(a);
    return Vector3{c * v.x + s * v.y, -s * v.x + c * v.y, v.z};
}

Vector3 RotY(float a, const Vector3& v)
{
    float c = cosf(a), s = sinf(a);
    return Vector3{c * v.x - s * v.z, v.y, s * v.x + c * v.z};
}

Vector3 RotX(float a, const Vector3& v)
{
    float c = cosf(a), s = sinf(a);
    return Vector3{v.x, c * v.y + s * v.z, -s * v.y + c * v.z};
}

// Takes 64 bits so that the sum of two 32-bit counts cannot overflow before it is clamped.
int32_t Clamp2048(int64_t v)
{
    return (int32_t)(v < 0 ? 0 : (v > 2048 ? 2048 : v));
}

// The sub-effect is summed into its own zeroed array first, then added and clamped class by class:
// 2000 plus 100 becomes 2048. The clamp reaches classes the sub-effect does not use, too, so an
// earlier count of 5000 also drops to 2048.
void AddSubEffect(int32_t* counts, ParticleEffect* effect, float interval)
{
    if (effect == nullptr)
    {
        return;
    }
    int32_t sub[4] = {0, 0, 0, 0};
    effect->EstimatePoolCounts(sub, interval);
    for (int i = 0; i < 4; ++i)
    {
        counts[i] = Clamp2048((int64_t)counts[i] + sub[i]);
    }
}

// Effects whose estimate is being summed right now; a second visit is a cycle and adds nothing.
Array<ParticleEffect*> g_counting;
} // namespace

void ParticleEffectComponent::Emit(const ParticleEmitInfo& info)
{
    ParticleSystem* target = info.target;
    const ParticleWorldHooks& hooks = Particle_GetWorldHooks();
    if (sounds->is_set && info.play_sounds)
    {
        float volume = (target ? target->soundVolumeFactor : 1.0f) * Roll(soundVolume);
        // An inaudible roll skips the frequency roll and the pick as well, so fewer random numbers
        // are used.
        if (volume > 0.001f)
        {
            float frequency = Roll(soundFrequency);
            Vector3 at{info.position[0], info.position[1], info.position[2]};
            if (target)
            {
                // With a target the emit position is in the system's space and has to be converted
                // for the hook; without one it is passed as it is.
                at = target->ToWorld(at);
            }
            void* sound = Pick(sounds);
            const float p[3] = {at.x, at.y, at.z};
            if (CV_HookSet(hooks.playSound, "ParticleWorldHooks.playSound"))
            {
                hooks.playSound(sound, p, info.owner, volume, frequency);
            }
        }
    }
    int32_t lo = numberOfParticles->minimum, hi = numberOfParticles->maximum;
    // A maximum below the minimum emits the minimum.
    int32_t span = hi > lo ? hi - lo : 0;
    // The + 1 makes the maximum reachable: for 2 to 5 the span is 3, rand() % 4 gives 0 to 3, and
    // n is 2 to 5.
    int32_t n = lo + (span > 0 ? rand() % (span + 1) : 0);
    for (int32_t i = 0; i < n; ++i)
    {
        Particle* p = InitParticle(info);
        if (p == nullptr)
        {
            // One failed particle ends the whole emission; the remaining ones are not tried.
            break;
        }
        // Has to follow InitParticle, which assigns the rolled initial age. A positive offset
        // makes the particle younger.
        p->age -= info.age_offset;
    }
}

// Rolls speed, angles and spread by the same formula as InitParticle, but leaves out the emit
// scale and rotation, so the result is in the effect's own space.
Vector3 ParticleEffectComponent::SampleVelocity() const
{
    float s = Roll(moveSpeed);
    Vector3 v = V3Scale(Vector3{moveDirection->x, moveDirection->y, moveDirection->z}, s);
    float az = (float)(Roll(moveAngleZ) * kDegrees);
    float ay = (float)(Roll(moveAngleY) * kDegrees);
    float ax = (float)(Roll(moveAngleX) * kDegrees);
    if (moveAngleSpread->is_set)
    {
        float theta = (float)(Roll(moveAngleSpread) * kDegrees);
        float phi = (float)(R() * 6.2831855f);
        // Phi divides the tilt between two axes. With theta at 10 degrees, phi 0 turns 10 degrees
        // about Z, and phi 90 degrees turns 10 degrees about Y. The spread comes before the fixed
        // angles, so these turn the whole cone.
        v = RotZ(cosf(phi) * theta, RotY(sinf(phi) * theta, v));
    }
    return RotZ(az, RotY(ay, RotX(ax, v)));
}

// Computes motion and position first, spawns by class, then fills in the fields common to all
// classes. Returns null when there is no target, the class cannot be spawned or the spawn yields
// nothing.
Particle* ParticleEffectComponent::InitParticle(const ParticleEmitInfo& info)
{
    const float S = info.scale;
    float s = Roll(moveSpeed);
    Vector3 v = V3Scale(Vector3{moveDirection->x, moveDirection->y, moveDirection->z}, s);
    Vector3 o{positionOffset->x, positionOffset->y, positionOffset->z};
    if (positionSpreadBox->is_set)
    {
        // Centres the box on the offset: a width of 4 moves the particle by -2 to 2.
        o.x += positionSpreadBox->x * (float)(R() - 0.5);
        o.y += positionSpreadBox->y * (float)(R() - 0.5);
        o.z += positionSpreadBox->z * (float)(R() - 0.5);
    }
    float az = (float)(Roll(moveAngleZ) * kDegrees);
    float ay = (float)(Roll(moveAngleY) * kDegrees);
    float ax = (float)(Roll(moveAngleX) * kDegrees);
    if (moveAngleSpread->is_set)
    {
        float theta = (float)(Roll(moveAngleSpread) * kDegrees);
        float phi = (float)(R() * 6.2831855f);
        v = RotZ(cosf(phi) * theta, RotY(sinf(phi) * theta, v));
    }
    v = RotZ(az, RotY(ay, RotX(ax, V3Scale(v, S))));
    // Measured before the emit rotation is applied, so the angle is relative to the effect; the
    // emit yaw is accounted for separately below.
    float phiV = velocityBasedRotation->value ? atan2f(v.y, v.x) : 0.0f;
    Vector3 w = PMath::Rotate(info.rotation, v);
    // The offset is rotated and scaled about the emit position, which itself stays unscaled.
    Vector3 p = V3Add(Vector3{info.position[0], info.position[1], info.position[2]},
                      V3Scale(PMath::Rotate(info.rotation, o), S));
    if (initialMove->is_set)
    {
        float length = V3Length(w);
        float move = Roll(initialMove);
        if (length > 0)
        {
            // Dividing by the length leaves the direction alone, so the distance is S * move
            // whatever the speed. A particle without velocity has no direction and stays put.
            p = V3Add(p, V3Scale(w, S * move / length));
        }
    }
    uint32_t bits = 0;
    const struct
    {
        ParticleEffectParameterBoolean* parameter;
        uint32_t bit;
    } table[] = {{isLit, PARTICLE_IS_LIT},
                 {collideToGround, PARTICLE_COLLIDE_GROUND},
                 {collideToStaticActors, PARTICLE_COLLIDE_STATIC_ACTORS},
                 {collideToDynamicActors, PARTICLE_COLLIDE_DYNAMIC_ACTORS},
                 {leavesDecalOnDeath, PARTICLE_DECAL_ON_DEATH},
                 {leavesDecalOnCollision, PARTICLE_DECAL_ON_COLLISION},
                 {dieOnCollision, PARTICLE_DIE_ON_COLLISION},
                 {alignToCamera, PARTICLE_ALIGN_TO_CAMERA},
                 {immortal, PARTICLE_IMMORTAL}};
    for (const auto& entry : table)
    {
        bits |= entry.parameter->value ? entry.bit : 0;
    }

    ParticleSystem* target = info.target;
    Particle* particle = nullptr;
    int cls = particleClass->value;
    if (cls == PARTICLE_CLASS_UNKNOWN || cls > PARTICLE_CLASS_TEXT)
    {
        return nullptr;
    }
    float life = Roll(ageToDie);
    if (target == nullptr)
    {
        return nullptr;
    }
    if (cls == PARTICLE_CLASS_TEXT)
    {
        cv_font_t* f = (cv_font_t*)Pick(font);
        // Null when the text list is empty; the check below keeps null away from the translator,
        // and the spawn call receives it as it is.
        const char* t = PickName(text);
        if (t && localizeText->value)
        {
            t = ParticleTranslate(t);
        }
        particle = target->SpawnTextParticle(life, bits, f, t, p, w);
    }
    else if (cls == PARTICLE_CLASS_MODEL)
    {
        particle = target->SpawnModelParticle(life, bits, (Model*)Pick(models), p, w);
    }
    else
    {
        particle = target->SpawnBitmapParticle(life, bits, (cv_bitmap_t*)Pick(bitmaps), p, w);
        if (particle)
        {
            static_cast<BitmapParticle*>(particle)->lineLength = Roll(lineLength);
        }
    }
    if (particle == nullptr)
    {
        return nullptr;
    }
    particle->lightingMode = lightingMode->value;
    particle->age = Roll(initialAge);
    // Added with OR to keep flags the spawn call may have set.
    particle->flags |= bits;
    particle->gravityMultiplier = Roll(gravityMultiplier);
    particle->blendMode = blendMode->value;
    particle->alphaMultiplier = info.alpha * Roll(alphaMultiplier);
    particle->size = S * Roll(scaleMultiplier);
    particle->damping = Roll(dampeningFactor);
    particle->restitution = Roll(restitutionCoefficient);
    float rolled[3];
    for (int i = 0; i < 3; ++i)
    {
        // Each axis gets its own roll, so the angles fill a box between the two corners.
        rolled[i] = (float)(rotationAngles->minimum[i] +
                            (double)(rotationAngles->maximum[i] - rotationAngles->minimum[i]) * R());
    }
    const float* q = info.rotation;
    // Extracts the yaw from a quaternion stored with its scalar part first. For (0.7071, 0, 0,
    // 0.7071) this is atan2(-1, 0), or -90 degrees, so subtracting it below adds 90 degrees to the
    // particle's Z angle.
    float emitYaw = atan2f(2 * (q[1] * q[2] - q[0] * q[3]), 1 - 2 * (q[2] * q[2] + q[3] * q[3]));
    particle->rotation = Vector3{(float)(rolled[0] * kDegrees), (float)(rolled[1] * kDegrees),
                                 (float)(rolled[2] * kDegrees) + phiV - emitYaw};
    for (int i = 0; i < 3; ++i)
    {
        rolled[i] = (float)(angularVelocity->minimum[i] +
                            (double)(angularVelocity->maximum[i] - angularVelocity->minimum[i]) * R());
    }
    Vector3 spin{(float)(rolled[0] * kDegrees), (float)(rolled[1] * kDegrees), (float)(rolled[2] * kDegrees)};
    // Flips all three components together, which reverses the spin but keeps its axis. The random
    // number is drawn only when the option is on.
    if (randomizeAngularVelocitySign->value && rand() % 2 == 0)
    {
        spin = V3Scale(spin, -1);
    }
    particle->angularVelocity = spin;
    particle->effectOnDeath = effectOnDeath->is_set ? effectOnDeath->effect : nullptr;
    particle->effectOnCollision = effectOnCollision->is_set ? effectOnCollision->effect : nullptr;
    particle->emittedEffect = effectEmitted->is_set ? effectEmitted->effect : nullptr;
    particle->emitDistanceInterval = Roll(effectEmitDistanceInterval);
    particle->emitTimeInterval = Roll(effectEmitTimeInterval);
    cv_bitmap_t* decal = (cv_bitmap_t*)Pick(decalBitmaps);
    // Without a decal of its own, a bitmap particle leaves its own image. The kind check has to
    // come before the cast, since other classes are not BitmapParticle.
    if (decal == nullptr && particle->kind == PARTICLE_CLASS_BITMAP)
    {
        decal = static_cast<BitmapParticle*>(particle)->bitmap;
    }
    particle->decalBitmap = decal;
    // The particle points at the component's curves instead of copying them, so the component has
    // to outlive its particles.
    particle->alphaCurve = &alphaCurve->curve;
    particle->scaleCurve = &scaleCurve->curve;
    // An unset colour curve leaves the particle's colour and curve pointer as the spawn call gave
    // them.
    if (colorCurve->is_set)
    {
        particle->colorCurve = &colorCurve->keys;
        // A colour curve without keys starts black, as the curve itself evaluates.
        if (colorCurve->keys.count > 0)
        {
            particle->color[0] = colorCurve->keys[0].x;
            particle->color[1] = colorCurve->keys[0].y;
            particle->color[2] = colorCurve->keys[0].z;
        }
        else
        {
            particle->color[0] = particle->color[1] = particle->color[2] = 0;
        }
    }
    // Starts at the first key's value, and at 0 when the curve has no keys.
    particle->alpha = alphaCurve->curve.keys.count > 0 ? alphaCurve->curve.keys[0].value : 0.0f;
    return particle;
}

// Overwrites this component's own parameters, so it belongs on a copy, and a second call would
// reduce the counts again.
void ParticleEffectComponent::ApplyDetailLevel(int level)
{
    is_derived = true;
    // Counts with an end below 2 stay untouched, so an effect of one particle does not vanish and
    // a minimum of 0 stays 0.
    if (numberOfParticles->minimum >= 2 && numberOfParticles->maximum >= 2)
    {
        float factor = level == 1 ? 0.6f : (level == 2 ? 0.19999999f : 1.0f);
        // The cast truncates, and the floor of 1 follows: at level 2, a range of 4 to 12 gives 0
        // and 2, stored as 1 and 2.
        int32_t lo = (int32_t)((float)numberOfParticles->minimum * factor);
        int32_t hi = (int32_t)((float)numberOfParticles->maximum * factor);
        numberOfParticles->minimum = lo > 1 ? lo : 1;
        numberOfParticles->maximum = hi > 1 ? hi : 1;
    }
    if (level == 1 || level == 2)
    {
        collideToStaticActors->value = false;
        collideToDynamicActors->value = false;
    }
}

// Works from the worst case: the largest particle count times the number of emits that can be
// alive at once. With 5 particles, a lifetime of 2 and an interval of 0.5, that is floor(4 + 1) =
// 5 emits and 25 particles.
void ParticleEffectComponent::EstimatePoolCounts(int32_t* counts, float interval) const
{
    int32_t n = numberOfParticles->maximum;
    float oldest = ageToDie->minimum > ageToDie->maximum ? ageToDie->minimum : ageToDie->maximum;
    // Particles that start youngest live longest, so the smaller end is used, whichever way round
    // the range was written.
    float youngest = initialAge->minimum < initialAge->maximum ? initialAge->minimum : initialAge->maximum;
    float lifetime = oldest - youngest;
    // A zero or tiny interval would overflow the emit count; the pools cannot exceed 2048 anyway.
    double emits = interval > 0 ? floor((double)lifetime / interval + 1) : 2048.0;
    emits = emits < 0 ? 0 : (emits > 2048 ? 2048 : emits);
    int64_t k = (int64_t)n * (int64_t)emits;
    // Counts at least one full emission, even when the lifetime is negative and the number of
    // emits falls to 0.
    int64_t add = k > n ? k : n;
    int cls = particleClass->value;
    if (cls >= 0 && cls < 4)
    {
        // Saturates at the largest 32-bit value; the sum is formed in 64 bits, so the comparison
        // itself cannot overflow.
        counts[cls] = (int32_t)((int64_t)counts[cls] + add > 0x7fffffff ? 0x7fffffff : counts[cls] + add);
    }
    AddSubEffect(counts, effectOnCollision->effect, interval);
    AddSubEffect(counts, effectOnDeath->effect, interval);
    if (effectEmitted->effect)
    {
        if (effectEmitTimeInterval->minimum > 0)
        {
            AddSubEffect(counts, effectEmitted->effect, interval * effectEmitTimeInterval->minimum);
        }
        // Also keeps zero out of the divisor below.
        if (effectEmitDistanceInterval->minimum > 0)
        {
            float direction = V3Length(Vector3{moveDirection->x, moveDirection->y, moveDirection->z});
            AddSubEffect(counts, effectEmitted->effect,
                         direction * moveSpeed->maximum * interval / effectEmitDistanceInterval->minimum);
        }
    }
}

void ParticleEffect::EstimatePoolCounts(int32_t* counts, float interval)
{
    for (ParticleEffect* e : g_counting)
    {
        // Skips an effect only while it is on the current path; one reached through two separate
        // branches is counted both times.
        if (e == this)
        {
            return;
        }
    }
    if (lists[PARTICLE_DETAIL_DEFAULT] == nullptr)
    {
        return;
    }
    g_counting.Add(this);
    for (ParticleEffectComponent* c : *lists[PARTICLE_DETAIL_DEFAULT])
    {
        c->EstimatePoolCounts(counts, interval);
    }
    // Pops the entry added above. The early returns all come before the Add, so additions and
    // removals stay paired.
    --g_counting.count;
}
