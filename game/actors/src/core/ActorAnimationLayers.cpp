// The actor's animation layers: starting, stopping and advancing them, their events, and bone lookups.
#include <cmath>
#include <cstdlib>

#include "actors/core/SOActor.h"
#include "actors/render/ActorAnimationController.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/TagRegistry.h"
#include "content/Model.h"
#include "content/ParticleEffect.h"
#include "content/ParticleSystem.h"
#include "content/Skeleton.h"
#include "world/Stage.h"

namespace
{
// Layer times are whole milliseconds on the stage clock, which is why the second-based values
// below are multiplied by 1000. An actor without a stage reads 0, so its layers do not advance.
int32_t StageNow(const SOActor* actor)
{
    Stage* stage = actor->GetStage();
    return stage != nullptr ? (int32_t)stage->GetTime() : 0;
}

// One weighted surface is enough to make the whole model count as deforming, which keeps
// PlayAnimationWithDelay from setting it up as static.
bool HasVertexWeights(const Model* model)
{
    for (const ModelSurface* surface : model->surfaces)
    {
        if (surface != nullptr && surface->vertexWeights != nullptr && surface->vertexWeightCount > 0)
        {
            return true;
        }
    }
    return false;
}

// Shared by all actors and null until SOActor_SetStageParticleSystemQuery is called. While it is
// null, event effects meant for the stage are dropped.
actor_stage_particles_t g_stageParticles = nullptr;

// The rotation part of a matrix (scale divided out) as a unit quaternion w, x, y, z.
void QuaternionFromMatrix(const Matrix4& m, float* q)
{
    float r[3][3];
    for (int c = 0; c < 3; ++c)
    {
        // Each column's length is the scale along that axis. A column of almost no length becomes
        // zeros instead of being divided by a value near zero.
        float len = std::sqrt(m.At(0, c) * m.At(0, c) + m.At(1, c) * m.At(1, c) + m.At(2, c) * m.At(2, c));
        float inv = len > 1e-6f ? 1.0f / len : 0.0f;
        for (int row = 0; row < 3; ++row)
        {
            r[row][c] = m.At(row, c) * inv;
        }
    }
    float trace = r[0][0] + r[1][1] + r[2][2];
    // The branches pick a component that is large enough to divide by, since s is four times that
    // component. A quarter turn about Z has trace 1, so s = 2.828, w = 0.707 and z = 2 / 2.828 =
    // 0.707. A half turn about X has trace -1 and takes the next branch, where s = 4 and x = 1.
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q[0] = 0.25f * s;
        q[1] = (r[2][1] - r[1][2]) / s;
        q[2] = (r[0][2] - r[2][0]) / s;
        q[3] = (r[1][0] - r[0][1]) / s;
    }
    else if (r[0][0] > r[1][1] && r[0][0] > r[2][2])
    {
        float s = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2.0f;
        q[0] = (r[2][1] - r[1][2]) / s;
        q[1] = 0.25f * s;
        q[2] = (r[0][1] + r[1][0]) / s;
        q[3] = (r[0][2] + r[2][0]) / s;
    }
    else if (r[1][1] > r[2][2])
    {
        float s = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2.0f;
        q[0] = (r[0][2] - r[2][0]) / s;
        q[1] = (r[0][1] + r[1][0]) / s;
        q[2] = 0.25f * s;
        q[3] = (r[1][2] + r[2][1]) / s;
    }
    else
    {
        float s = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2.0f;
        q[0] = (r[1][0] - r[0][1]) / s;
        q[1] = (r[0][2] + r[2][0]) / s;
        q[2] = (r[1][2] + r[2][1]) / s;
        q[3] = 0.25f * s;
    }
    // Only NaN differs from itself. A root of a negative number or 0 / 0 above reaches q[0], and
    // the result then falls back to no rotation.
    if (!(q[0] == q[0]))
    {
        q[0] = 1.0f, q[1] = q[2] = q[3] = 0.0f;
    }
}

void QuaternionAboutZ(float angle, float* q)
{
    // A quaternion holds half the angle, in radians: a turn of pi gives w = 0 and z = 1.
    q[0] = std::cos(angle * 0.5f);
    q[1] = 0.0f;
    q[2] = 0.0f;
    q[3] = std::sin(angle * 0.5f);
}

// a = a x b (w, x, y, z).
void QuaternionMultiply(float* a, const float* b)
{
    // All four results are computed before any is stored, because a is both an input and the
    // output.
    float w = a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3];
    float x = a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2];
    float y = a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1];
    float z = a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0];
    a[0] = w, a[1] = x, a[2] = y, a[3] = z;
}

void TransformPoint(const Matrix4& m, const Vector3& p, float* out)
{
    for (int row = 0; row < 3; ++row)
    {
        // Column 3 holds the translation, so the point is moved as well as rotated and scaled.
        out[row] = m.At(row, 0) * p.x + m.At(row, 1) * p.y + m.At(row, 2) * p.z + m.At(row, 3);
    }
}

Matrix4 RotationZ(float angle)
{
    Matrix4 r;
    float c = std::cos(angle);
    float s = std::sin(angle);
    // Only the four cells that a Z turn changes are written. The rest rely on a default Matrix4
    // being the identity.
    r.At(0, 0) = c;
    r.At(0, 1) = -s;
    r.At(1, 0) = s;
    r.At(1, 1) = c;
    return r;
}
} // namespace

ActorAnimationPlayback* SOActor::PlayAnimation(const char* name)
{
    return PlayAnimationWithDelay(name, nullptr, 1.0f);
}

// Returns null when the type is missing or has no animation of this name, and child props are then
// not asked either. The returned pointer leads into the layer list, so do not keep it across later
// starts or stops.
ActorAnimationPlayback* SOActor::PlayAnimationWithDelay(const char* name, const float* delay,
                                                        float speedFactor)
{
    if (type == nullptr)
    {
        return nullptr;
    }
    ActorTypeAnimation* entry = ActorAnimationList::Find(type->animations, name);
    if (entry == nullptr)
    {
        return nullptr;
    }
    float delaySeconds = delay != nullptr ? *delay : 0.0f;
    ActorAnimationPlayback record = ActorAnimationPlayback::Begin(
        this, entry, StageNow(this), delaySeconds, speedFactor, animations.Count() == 0, randomPhase);
    // The model is switched before the bone group is looked up, because the group must come from
    // the skeleton of the model that will be animated. Static setup needs both the actor's static
    // flag and a model without vertex weights.
    if (entry->switchModel)
    {
        Model* model = entry->model;
        bool asStatic =
            model != nullptr && (properties.flags & ACTOR_FLAG_STATIC) != 0 && !HasVertexWeights(model);
        modelInstance.SetModel(model, asStatic, type->receivesShadow);
        UpdateTransform();
    }
    // An animation without a bitmap sequence leaves the current bitmap in place, so a layer can
    // change one of the two and keep the other.
    if (entry->bitmapSequenceA != nullptr)
    {
        bitmapA = entry->bitmapSequenceA;
    }
    if (entry->bitmapSequenceB != nullptr)
    {
        bitmapB = entry->bitmapSequenceB;
    }
    const Model* model = modelInstance.model;
    if (model != nullptr && model->skeleton != nullptr && !entry->boneGroupId.IsEmpty())
    {
        record.boneGroup = model->skeleton->GetBoneGroup(entry->boneGroupId.CStr());
    }
    // Children get the same name and delay but always a speed factor of 1. A child without such an
    // animation returns null, which is ignored.
    for (ActorPropMount* child : childActors)
    {
        if (child->prop != nullptr)
        {
            child->prop->PlayAnimationWithDelay(name, delay, 1.0f);
        }
    }
    animations.Add(record);
    poseDirty = true;
    // The controller and the caller need the stored layer, not the local record, so the address is
    // taken only after the add.
    ActorAnimationPlayback* added = &animations[animations.Count() - 1];
    if (entry->controller != nullptr)
    {
        entry->controller->OnStart(*added);
    }
    return added;
}

// Only marks the layer; UpdateAnimations removes it once the fade has run out, so a fade of 0 ends
// a started layer at the next update. One call stops one layer, the oldest match not yet fading,
// so a second call reaches the next layer of that name. Child props are not stopped.
void SOActor::StopAnimation(const char* name, float fadeOutSeconds)
{
    if (name == nullptr)
    {
        return;
    }
    for (ActorAnimationPlayback& p : animations)
    {
        if (p.entry != nullptr && p.entry->name.Equals(name) && !p.fadingOut)
        {
            p.stopped = true;
            p.fadingOut = true;
            p.fadeOutStart = StageNow(this);
            p.fadeOutDuration = fadeOutSeconds;
            poseDirty = true;
            return;
        }
    }
}

// Ends every layer at once, without a fade, and does the same for the child props. The count is
// read again on each pass because OnStop may change the list.
void SOActor::StopAllAnimations()
{
    while (animations.Count() > 0)
    {
        int last = animations.Count() - 1;
        ActorAnimationPlayback& p = animations[last];
        if (p.entry != nullptr && p.entry->controller != nullptr)
        {
            p.entry->controller->OnStop(p);
        }
        // A controller may have ended layers itself.
        if (last < animations.Count())
        {
            RemoveAnimationAt(last);
        }
    }
    poseDirty = true;
    for (ActorPropMount* child : childActors)
    {
        if (child->prop != nullptr)
        {
            child->prop->StopAllAnimations();
        }
    }
}

// Does not call the controller's OnStop, so callers that end a running layer do that first, while
// the record still exists.
void SOActor::RemoveAnimationAt(int index)
{
    if (index < 0 || index >= animations.Count())
    {
        return;
    }
    animations.RemoveAt(index);
    poseDirty = true;
}

ActorAnimationPlayback* SOActor::GetLatestAnimation()
{
    return animations.Count() > 0 ? &animations[animations.Count() - 1] : nullptr;
}

ActorAnimationPlayback* SOActor::FindPlayingAnimationWithTag(uint32_t tag)
{
    // A tag set has 32 bits per word, so a larger tag has no bit to test and counts as not found.
    if (tag >= (uint32_t)TagSet::kWords * 32u)
    {
        return nullptr;
    }
    for (ActorAnimationPlayback& p : animations)
    {
        if (p.entry != nullptr && p.entry->tags.Test(tag))
        {
            return &p;
        }
    }
    return nullptr;
}

// Returns the oldest match, and layers that are fading out or still waiting for their delay count
// too. Actors_KillActor uses this to avoid starting a second death animation.
ActorAnimationPlayback* SOActor::FindPlayingAnimationByCategory(const char* category)
{
    if (category == nullptr)
    {
        return nullptr;
    }
    for (ActorAnimationPlayback& p : animations)
    {
        if (p.entry != nullptr && p.entry->category.Equals(category))
        {
            return &p;
        }
    }
    return nullptr;
}

int SOActor::GetBoneIndex(const char* boneName) const
{
    const SkeletonPose* pose = modelInstance.pose;
    if (pose == nullptr || boneName == nullptr)
    {
        return -1;
    }
    return pose->GetBoneIndexByName(boneName);
}

// Falls back to the actor's own world matrix when there is no model, name or matching bone, so
// callers get a usable matrix but cannot tell from it whether the bone was found.
Matrix4 SOActor::GetBoneTransform(const char* boneName) const
{
    const Model* model = modelInstance.model;
    const Matrix4& world = transform.worldMatrix;
    if (model == nullptr || boneName == nullptr)
    {
        return world;
    }
    const SkeletonPose* pose = modelInstance.pose;
    if (pose != nullptr)
    {
        int index = pose->GetBoneIndexByName(boneName);
        if (index >= 0 && index < pose->bones.Count())
        {
            // The pose's bone matrices include its root transform. Its inverse takes that out, so
            // that the actor's world matrix alone places the bone.
            Matrix4 inverseRoot = pose->rootTransform;
            inverseRoot.Invert();
            return world * inverseRoot * pose->bones[index].world;
        }
    }
    if (pose == nullptr && model->skeleton != nullptr && model->skeleton->GetBoneIndexByName(boneName) >= 0)
    {
        // No pose to read: the bone turns with the actor away from its aim.
        return world * RotationZ(transform.angles.z - properties.aimAngle);
    }
    return world;
}

// Layer time comes from the stage clock; dt is merely handed down to the child props.
void SOActor::UpdateAnimations(float dt)
{
    (void)dt;
    Stage* currentStage = stage;
    // Walking from the end means that removing layer i does not shift the layers still to be
    // visited.
    for (int i = animations.Count() - 1; i >= 0; --i)
    {
        // Event handlers and controllers can remove several layers at once, leaving i past the end
        // of the list.
        if (i >= animations.Count())
        {
            continue;
        }
        ActorAnimationPlayback* p = &animations[i];
        if (p->entry == nullptr)
        {
            RemoveAnimationAt(i);
            continue;
        }
        // A layer still in its delay keeps its event time and cannot end here, even if it has been
        // stopped.
        if (!p->HasStarted())
        {
            continue;
        }
        ActorTypeAnimation* entry = p->entry;
        int32_t prev = p->eventTime;
        int32_t now = StageNow(this);
        // The new time is stored before any handler runs, so each update covers the span after
        // prev up to and including now, without overlap.
        p->eventTime = now;
        int32_t elapsed = now - p->start;
        int32_t duration = p->GetDurationMs();
        poseDirty = true;
        // The trigger time is divided by the speed, so a layer with a speed of zero or less fires
        // no events.
        if (p->speed > 0.0f)
        {
            // Start and speed are copied because a handler may change the list, after which p can
            // no longer be read.
            int32_t start = p->start;
            float speed = p->speed;
            for (int e = 0; e < entry->events.Count(); ++e)
            {
                ActorTypeAnimationEvent* event = entry->events[e];
                if (event == nullptr)
                {
                    continue;
                }
                // A tiny speed puts a trigger beyond the clock's range: it never comes due.
                double at = (double)start + (double)event->triggerTime * 1000.0 / (double)speed;
                // The range is tested while the value is still a double, as converting one that
                // does not fit an int32_t is undefined. The negated form also rejects NaN.
                if (!(at >= -2147483648.0 && at <= 2147483647.0))
                {
                    continue;
                }
                // With a start of 10000, a trigger at 0.5 seconds and speed 2, the event is due at
                // 10000 + 500 / 2 = 10250.
                int32_t t = (int32_t)at;
                // An event due at 10250 fires when prev is 10240 and now is 10256. The next update
                // has prev 10256 and does not fire it again.
                if (!(prev < t && t <= now))
                {
                    continue;
                }
                if (event->effect != nullptr)
                {
                    EmitEventEffect(*event);
                }
                // The effect's sounds or sub-effects do not touch the layers, but the list may have moved.
                if (!event->commandWordName.Equals("null") && currentStage != nullptr)
                {
                    currentStage->SendMessage(this, event->message);
                }
            }
            // A handler may have started or ended layers.
            if (i >= animations.Count() || animations[i].entry != entry)
            {
                continue;
            }
            p = &animations[i];
        }
        // A layer paused at its end holds its last frame, but a stop still fades it out and ends it.
        bool paused = elapsed >= duration && entry->pauseAtEnd;
        if (elapsed >= duration && !paused)
        {
            if (p->wrapMode == ACTOR_ANIMATION_LOOP)
            {
                // A zero-length loop would wrap forever; it stays where it is.
                if (duration > 0)
                {
                    // One wrap per update; a long step leaves the rest to the next one.
                    p->start += duration;
                    p->loops += 1;
                    // Reopens the event window for the new loop. In that example, a trigger 20 ms
                    // in is due at 1420, which a window starting at 1450 would miss.
                    p->eventTime = 0;
                }
            }
        }
        // Only play-once layers end by themselves; the others stay until they are stopped.
        bool finished = elapsed >= duration && !paused && p->wrapMode == ACTOR_ANIMATION_PLAY_ONCE;
        // The fade length is in seconds: a stop at 5000 with a fade of 0.25 ends the layer at
        // 5250.
        bool fadedOut =
            p->stopped && p->fadingOut && (float)now >= (float)p->fadeOutStart + p->fadeOutDuration * 1000.0f;
        if (finished || fadedOut)
        {
            if (entry->controller != nullptr)
            {
                entry->controller->OnStop(*p);
            }
            // OnStop may have removed the layer itself, so the slot is checked again before
            // anything is taken out.
            if (i < animations.Count() && animations[i].entry == entry)
            {
                RemoveAnimationAt(i);
            }
        }
    }
    for (ActorPropMount* child : childActors)
    {
        if (child->prop != nullptr)
        {
            child->prop->UpdateAnimations(dt);
        }
    }
}

// Stage effects are given a world position and scale here. Local ones go to a system that
// UpdateLocalParticleSystems moves along with the actor or bone.
void SOActor::EmitEventEffect(const ActorTypeAnimationEvent& event)
{
    ParticleEmitInfo info;
    info.owner = this;
    bool local = event.spawnEffectToLocalParticleSystem;
    float worldScale = transform.GetWorldScale();
    if (!event.boneId.IsEmpty())
    {
        Matrix4 bone = GetBoneTransform(event.boneId.CStr());
        if (local)
        {
            // An unknown bone gives index -1, which selects the system that follows the actor
            // itself.
            info.target =
                GetLocalParticleSystem(GetBoneIndex(event.boneId.CStr()), event.ignoreBoneOrientation);
        }
        else
        {
            info.target = g_stageParticles != nullptr ? g_stageParticles(stage) : nullptr;
            TransformPoint(bone, event.spawnEffectOffset, info.position);
            info.scale = worldScale;
            if (!event.ignoreBoneOrientation)
            {
                QuaternionFromMatrix(bone, info.rotation);
            }
        }
        // Multiplying on the right turns the effect about the bone's own Z axis, not the world's.
        if (event.spawnEffectAngleZ != 0.0f)
        {
            float turn[4];
            QuaternionAboutZ(event.spawnEffectAngleZ, turn);
            QuaternionMultiply(info.rotation, turn);
        }
    }
    else
    {
        float angle = event.spawnEffectAngleZ;
        if (local)
        {
            info.target = GetLocalParticleSystem(-1, event.ignoreBoneOrientation);
            info.position[0] = event.spawnEffectOffset.x;
            info.position[1] = event.spawnEffectOffset.y;
            info.position[2] = event.spawnEffectOffset.z;
        }
        else
        {
            info.target = g_stageParticles != nullptr ? g_stageParticles(stage) : nullptr;
            TransformPoint(transform.worldMatrix, event.spawnEffectOffset, info.position);
            info.scale = worldScale;
            // The actor's heading is added only for stage effects. A local system gets its
            // orientation from its localToWorld matrix.
            angle += transform.GetWorldAngle();
        }
        QuaternionAboutZ(angle, info.rotation);
    }
    if (info.target == nullptr)
    {
        return;
    }
    ParticleEffectManager::GetInstance()->EmitEffect(event.effect, info);
}

// Keeps one system for each pair of bone index and positionOnly, created on first use and shared
// by later effects. The actor holds them until FreeLocalParticleSystems.
ParticleSystem* SOActor::GetLocalParticleSystem(int boneIndex, bool positionOnly)
{
    for (const ActorAttachedParticleSystem& attached : particleSystems)
    {
        if (attached.boneIndex == boneIndex && attached.positionOnly == positionOnly)
        {
            return attached.system;
        }
    }
    ParticleSystem* system = ParticleEffectManager::GetInstance()->CreateParticleSystem(nullptr, 0.0f);
    system->localSpace = true;
    system->localToWorld = Matrix4::Identity();
    ActorAttachedParticleSystem attached;
    attached.system = system;
    attached.boneIndex = boneIndex;
    attached.positionOnly = positionOnly;
    particleSystems.Add(attached);
    return system;
}

void SOActor::UpdateLocalParticleSystems(float dt)
{
    const SkeletonPose* pose = modelInstance.pose;
    for (ActorAttachedParticleSystem& attached : particleSystems)
    {
        Matrix4 m = transform.worldMatrix;
        // Index -1, a missing pose or an index beyond the current skeleton leaves the system on
        // the actor's own matrix.
        if (attached.boneIndex >= 0 && pose != nullptr && attached.boneIndex < pose->bones.Count())
        {
            Matrix4 inverseRoot = pose->rootTransform;
            inverseRoot.Invert();
            m = m * inverseRoot * pose->bones[attached.boneIndex].world;
        }
        if (attached.positionOnly)
        {
            // Only the place follows; the particles keep the world's orientation.
            Matrix4 placed;
            placed.At(0, 3) = m.At(0, 3);
            placed.At(1, 3) = m.At(1, 3);
            placed.At(2, 3) = m.At(2, 3);
            m = placed;
        }
        attached.system->localToWorld = m;
        attached.system->Update(dt);
    }
}

// The systems came from the manager and go back to it before the list is emptied. A later local
// effect creates new ones.
void SOActor::FreeLocalParticleSystems()
{
    for (ActorAttachedParticleSystem& attached : particleSystems)
    {
        ParticleEffectManager::GetInstance()->DestroyParticleSystem(attached.system);
    }
    particleSystems.Free();
}

void SOActor_SetStageParticleSystemQuery(actor_stage_particles_t query)
{
    g_stageParticles = query;
}

// Gives null without a query or without a stage, so callers need to test only the result.
ParticleSystem* SOActor_GetStageParticleSystem(Stage* stage)
{
    return g_stageParticles != nullptr && stage != nullptr ? g_stageParticles(stage) : nullptr;
}
