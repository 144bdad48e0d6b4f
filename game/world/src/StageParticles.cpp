/*
 * Keeps one particle system per stage in a list searched by stage pointer. Finding only looks,
 * getting creates the system on first request, and releasing deletes it.
 */
#include "world/StageParticles.h"

#include "cv/Array.h"
#include "content/ParticleSystem.h"

namespace
{
struct StageParticles
{
    Stage* stage;
    ParticleSystem* particles;
};

// Never destroyed: systems of stages alive at exit stay reachable (nothing is released on exit).
Array<StageParticles>& Systems()
{
    static Array<StageParticles>& systems = *new Array<StageParticles>();
    return systems;
}
} // namespace

ParticleSystem* Stage_FindParticleSystem(Stage* stage)
{
    for (const StageParticles& entry : Systems())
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
    Systems().Add(StageParticles{stage, particles});
    return particles;
}

// Call it before the stage's address can be reused, or a new stage there would be given the old
// system. A stage without a system is ignored.
void Stage_ReleaseParticleSystem(Stage* stage)
{
    Array<StageParticles>& systems = Systems();
    for (int i = 0; i < systems.count; ++i)
    {
        if (systems[i].stage == stage)
        {
            // Deleted first, because RemoveAt takes away the entry that holds the pointer.
            delete systems[i].particles;
            systems.RemoveAt(i);
            return;
        }
    }
}
