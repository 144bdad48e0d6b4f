// The stage's particle emitter object: the core placed by the object's transform.
#include "world/SOParticleEmitter.h"

#include <cstdlib>

#include "world/Stage.h"
#include "world/StageObjectPool.h"

SOParticleEmitter::SOParticleEmitter()
{
    kind = SO_KIND_PARTICLE_EMITTER;
}

SOParticleEmitter::~SOParticleEmitter() = default;

void SOParticleEmitter::Core::GetPlacement(float* outPosition, float* outAngles, float* outScale) const
{
    const StageObjectTransform& t = owner->transform;
    outPosition[0] = t.worldPosition.x;
    outPosition[1] = t.worldPosition.y;
    outPosition[2] = t.worldPosition.z;
    outAngles[0] = t.angles.x;
    outAngles[1] = t.angles.y;
    outAngles[2] = t.angles.z;
    *outScale = t.GetWorldScale();
}

void SOParticleEmitter::Reset()
{
    StageObject::Reset();
    core.Reset();
    transform.angles = Vector3{};
    transform.scale = 1.0f;
}

void SOParticleEmitter::Release()
{
    StageObject::Release();
    core.Release();
}

void SOParticleEmitter::CopyFrom(const StageObject* other)
{
    StageObject::CopyFrom(other);
    const SOParticleEmitter* emitter = dynamic_cast<const SOParticleEmitter*>(other);
    if (emitter != nullptr && emitter != this)
    {
        core.CopyFrom(emitter->core);
    }
}

void SOParticleEmitter::Draw(StageRenderContext* context)
{
    DrawParticles(context, core.local_space);
}

void SOParticleEmitter::UpdateTransform()
{
    StageObject::UpdateTransform();
    if (stage != nullptr && stage->editing)
    {
        core.emit_count = 0;
        srand(5);
        ClearParticles();
        core.Simulate(10.0f);
    }
}

void SOParticleEmitter::UpdateBounds()
{
    const Vector3& p = transform.worldPosition;
    const float at[3] = {p.x, p.y, p.z};
    float r = GetMaxDistance(at);
    bounds.center = p;
    bounds.radius = r;
    bounds.boxMin = Vector3{p.x - r, p.y - r, p.z - r};
    bounds.boxMax = Vector3{p.x + r, p.y + r, p.z + r};
}

void SOParticleEmitter::Update(float timeDelta)
{
    core.Update(timeDelta);
    UpdateBounds();
    if (stage != nullptr)
    {
        stage->RefileStageObject(this);
    }
}

void SOParticleEmitter::ResizePools(ParticleEffect* effect, float interval)
{
    (void)effect;
    (void)interval;
}

void SOParticleEmitter::UpdateParticles(float dt)
{
    (void)dt;
}

void SOParticleEmitter::ClearParticles() {}

float SOParticleEmitter::GetMaxDistance(const float* from) const
{
    (void)from;
    return 0.0f;
}

void SOParticleEmitter::DrawParticles(StageRenderContext* context, bool localSpace)
{
    (void)context;
    (void)localSpace;
}

void SOParticleEmitter_Register()
{
    StageObjectPool::SetKindClass(SO_KIND_PARTICLE_EMITTER, &MakeStageObjectBlock<SOParticleEmitter>);
}
