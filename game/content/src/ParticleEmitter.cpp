// The particle emitter object's timing: interval, emit limit, pre-warm sub-steps and visible radius.
#include <cstring>

#include "cv/ParticleEmitter.h"

// Gathers frame time and asks the effect manager for an emission once a full emit_interval has
// built up, then advances the particles and refreshes the radii. Update takes one frame, while
// Simulate runs many small steps in a row to pre-warm. Both go through EmitOnce and share
// time_accumulator and emit_count, which Reset clears. Changes of effect or interval reach
// ResizePools through Resize.
SOParticleEmitter::SOParticleEmitter()
{
    Reset();
    // Reset does not touch this flag, so a later Reset keeps whatever was chosen for it.
    auto_size_pools = true;
}

void SOParticleEmitter::Reset()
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

void SOParticleEmitter::Release()
{
    ClearParticles();
}

void SOParticleEmitter::CopyFrom(const SOParticleEmitter& other)
{
    effect = other.effect;
    emit_interval = other.emit_interval;
    // Has to follow the two assignments above, since both values go to ResizePools. emit_count,
    // scale and rotation_angles keep this emitter's own values.
    Resize();
    local_space = other.local_space;
    time_accumulator = 0;
    number_of_times_to_emit = other.number_of_times_to_emit;
    particle_spawn_alpha = other.particle_spawn_alpha;
}

void SOParticleEmitter::Resize()
{
    if (auto_size_pools)
    {
        ResizePools(effect, emit_interval);
    }
}

void SOParticleEmitter::SetEffect(ParticleEffect* newEffect)
{
    if (newEffect != effect)
    {
        effect = newEffect;
        Resize();
    }
}

void SOParticleEmitter::SetEmitInterval(float seconds)
{
    if (seconds != emit_interval)
    {
        // Zero and negative input end up at this floor as well.
        emit_interval = seconds > 0.016666668f ? seconds : 0.016666668f;
        Resize();
    }
}

void SOParticleEmitter::SetEffectAndInterval(ParticleEffect* newEffect, float seconds)
{
    effect = newEffect;
    emit_interval = seconds;
    Resize();
}

void SOParticleEmitter::EmitOnce()
{
    // A negative limit means no limit and 0 blocks emission; a limit of 3 lets counts 0, 1 and 2
    // pass.
    if (effect == nullptr || (number_of_times_to_emit >= 0 && emit_count >= number_of_times_to_emit))
    {
        return;
    }
    ++emit_count;
    ParticleEmitInfo info;
    if (!local_space)
    {
        memcpy(info.position, position, sizeof(info.position));
        ParticleEmitInfo_RotationFromAngles(rotation_angles, info.rotation);
    }
    info.scale = scale;
    info.alpha = particle_spawn_alpha;
    ParticleEffectManager::GetInstance()->EmitEffect(effect, info);
}

void SOParticleEmitter::UpdateVisibleRadius()
{
    static const float kOrigin[3] = {0, 0, 0};
    float distance = GetMaxDistance(local_space ? kOrigin : position);
    visible_radius = distance > 10 ? distance : 10;
}

void SOParticleEmitter::Update(float dt)
{
    time_accumulator += dt;
    if (time_accumulator >= emit_interval)
    {
        // The rest carries over: 0.45 plus a dt of 0.1 against an interval of 0.5 leaves 0.05.
        time_accumulator -= emit_interval;
        EmitOnce();
    }
    UpdateParticles(dt);
    UpdateVisibleRadius();
    bounding_radius = GetMaxDistance(position);
}

void SOParticleEmitter::Simulate(float seconds)
{
    int n = (int)(seconds * 10);
    if (emit_interval > 0.1f)
    {
        n *= 2;
    }
    // A span under 0.1 gives n = 0, and leaving here avoids the division by zero below.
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

void SOParticleEmitter::ResizePools(ParticleEffect*, float) {}

void SOParticleEmitter::UpdateParticles(float) {}

void SOParticleEmitter::ClearParticles() {}

float SOParticleEmitter::GetMaxDistance(const float*) const
{
    return 0;
}
