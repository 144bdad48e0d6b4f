#include "world/StageParticles.h"

#include "cv/Array.h"
#include "cv/ParticleSystem.h"

namespace
{
struct StageParticles
{
    Stage* stage;
    ParticleSystem* particles;
};

Array<StageParticles> s_systems;
} // namespace

ParticleSystem* Stage_FindParticleSystem(Stage* stage)
{
    for (const StageParticles& entry : s_systems)
    {
        if (entry.stage == stage)
        {
            return entry.particles;
        }
    }
    return nullptr;
}

ParticleSystem* Stage_GetParticleSystem(Stage* stage)
{
    if (stage == nullptr)
    {
        return nullptr;
    }
    if (ParticleSystem* found = Stage_FindParticleSystem(stage))
    {
        return found;
    }
    ParticleSystem* particles = new ParticleSystem(4096, 256, 64);
    s_systems.Add(StageParticles{stage, particles});
    return particles;
}

void Stage_ReleaseParticleSystem(Stage* stage)
{
    for (int i = 0; i < s_systems.count; ++i)
    {
        if (s_systems[i].stage == stage)
        {
            delete s_systems[i].particles;
            s_systems.RemoveAt(i);
            return;
        }
    }
}
