// The particle emitter core's timing: interval, emit limit, pre-warm sub-steps and visible radius.
#include <cstring>

#include "content/ParticleEmitterCore.h"

// Times emissions as an accumulator measured against emit_interval and hands each one to the
// effect manager, with the placement read through GetPlacement and the target from
// GetParticleSystem. Update advances by a frame and refreshes both radii; Simulate splits a longer
// span into equal steps and refreshes visible_radius once at the end. A change of effect or
// interval leads to Resize, which acts only while auto_size_pools is set.
ParticleEmitterCore::ParticleEmitterCore()
{
    Reset();
    auto_size_pools = true;
}

void ParticleEmitterCore::Reset()
{
    emit_interval = 0.5f;
    effect = nullptr;
    memset(rotation_angles, 0, sizeof(rotation_angles));
    scale = 1;
    local_space = false;
    number_of_times_to_emit = -1;
    visible_radius = 10;
    emit_count = 0;
    time_accumulator = 0;
    particle_spawn_alpha = 1;
}

void ParticleEmitterCore::Release()
{
    ClearParticles();
}

void ParticleEmitterCore::CopyFrom(const ParticleEmitterCore& other)
{
    effect = other.effect;
    emit_interval = other.emit_interval;
    Resize();
    local_space = other.local_space;
    // The copy starts a full interval away from its first timed emission, whatever the source had
    // gathered.
    time_accumulator = 0;
    number_of_times_to_emit = other.number_of_times_to_emit;
    particle_spawn_alpha = other.particle_spawn_alpha;
}

void ParticleEmitterCore::Resize()
{
    if (auto_size_pools)
    {
        ResizePools(effect, emit_interval);
    }
}

void ParticleEmitterCore::SetEffect(ParticleEffect* newEffect)
{
    if (newEffect != effect)
    {
        effect = newEffect;
        Resize();
    }
}

void ParticleEmitterCore::SetEmitInterval(float seconds)
{
    if (seconds != emit_interval)
    {
        emit_interval = seconds > 0.016666668f ? seconds : 0.016666668f;
        Resize();
    }
}

void ParticleEmitterCore::SetEffectAndInterval(ParticleEffect* newEffect, float seconds)
{
    effect = newEffect;
    emit_interval = seconds;
    // One call after both assignments, so the pools are sized once for the new pair.
    Resize();
}

void ParticleEmitterCore::EmitOnce()
{
    if (effect == nullptr || (number_of_times_to_emit >= 0 && emit_count >= number_of_times_to_emit))
    {
        return;
    }
    // Counted after the checks, so a call without an effect does not use up the limit.
    ++emit_count;
    float at[3];
    float angles[3];
    float size = 1;
    GetPlacement(at, angles, &size);
    ParticleEmitInfo info;
    info.target = GetParticleSystem();
    // In local space info keeps the position and rotation it was created with.
    if (!local_space)
    {
        memcpy(info.position, at, sizeof(info.position));
        ParticleEmitInfo_RotationFromAngles(angles, info.rotation);
    }
    info.scale = size;
    info.alpha = particle_spawn_alpha;
    ParticleEffectManager::GetInstance()->EmitEffect(effect, info);
}

void ParticleEmitterCore::GetPlacement(float* outPosition, float* outAngles, float* outScale) const
{
    memcpy(outPosition, position, sizeof(position));
    memcpy(outAngles, rotation_angles, sizeof(rotation_angles));
    *outScale = scale;
}

void ParticleEmitterCore::UpdateVisibleRadius()
{
    static const float kOrigin[3] = {0, 0, 0};
    float at[3];
    float angles[3];
    float size = 1;
    GetPlacement(at, angles, &size);
    // Distances are measured from the origin in local space, otherwise from the emitter's
    // position; the result never drops below 10.
    float distance = GetMaxDistance(local_space ? kOrigin : at);
    visible_radius = distance > 10 ? distance : 10;
}

void ParticleEmitterCore::Update(float dt)
{
    time_accumulator += dt;
    if (time_accumulator >= emit_interval)
    {
        // At most one interval is taken off per call, so a long frame emits once and the surplus
        // waits for later calls.
        time_accumulator -= emit_interval;
        EmitOnce();
    }
    UpdateParticles(dt);
    UpdateVisibleRadius();
    float at[3];
    float angles[3];
    float size = 1;
    GetPlacement(at, angles, &size);
    bounding_radius = GetMaxDistance(at);
}

void ParticleEmitterCore::Simulate(float seconds)
{
    int n = (int)(seconds * 10);
    if (emit_interval > 0.1f)
    {
        // Intervals above 0.1 get steps half as long: 2 seconds at interval 0.5 run as 40 steps of
        // 0.05, at interval 0.1 as 20 steps of 0.1.
        n *= 2;
    }
    if (n <= 0)
    {
        return;
    }
    float step = seconds / n;
    for (int i = 0; i < n; ++i)
    {
        time_accumulator += step;
        if (time_accumulator >= emit_interval)
        {
            time_accumulator -= emit_interval;
            EmitOnce();
        }
        UpdateParticles(step);
    }
    UpdateVisibleRadius();
}

void ParticleEmitterCore::ResizePools(ParticleEffect*, float) {}

void ParticleEmitterCore::UpdateParticles(float) {}

void ParticleEmitterCore::ClearParticles() {}

float ParticleEmitterCore::GetMaxDistance(const float*) const
{
    return 0;
}
