// The actor's animation layers: starting, stopping and advancing them, their events, and bone lookups.
#include <cmath>
#include <cstdlib>

#include "actors/core/SOActor.h"
#include "actors/render/ActorAnimationController.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/TagRegistry.h"
#include "cv/Model.h"
#include "cv/Skeleton.h"
#include "world/Stage.h"

namespace
{
int32_t StageNow(const SOActor* actor)
{
    Stage* stage = actor->GetStage();
    return stage != nullptr ? (int32_t)stage->GetTime() : 0;
}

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

Matrix4 RotationZ(float angle)
{
    Matrix4 r;
    float c = std::cos(angle);
    float s = std::sin(angle);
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
    if (entry->switchModel)
    {
        Model* model = entry->model;
        bool asStatic =
            model != nullptr && (properties.flags & ACTOR_FLAG_STATIC) != 0 && !HasVertexWeights(model);
        modelInstance.SetModel(model, asStatic, type->receivesShadow);
        UpdateTransform();
    }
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
    for (ActorPropMount* child : childActors)
    {
        if (child->prop != nullptr)
        {
            child->prop->PlayAnimationWithDelay(name, delay, 1.0f);
        }
    }
    animations.Add(record);
    poseDirty = true;
    ActorAnimationPlayback* added = &animations[animations.Count() - 1];
    if (entry->controller != nullptr)
    {
        entry->controller->OnStart(*added);
    }
    return added;
}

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

void SOActor::UpdateAnimations(float dt)
{
    (void)dt;
    Stage* currentStage = stage;
    for (int i = animations.Count() - 1; i >= 0; --i)
    {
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
        if (!p->HasStarted())
        {
            continue;
        }
        ActorTypeAnimation* entry = p->entry;
        int32_t prev = p->eventTime;
        int32_t now = StageNow(this);
        p->eventTime = now;
        int32_t elapsed = now - p->start;
        int32_t duration = p->GetDurationMs();
        poseDirty = true;
        if (p->speed > 0.0f)
        {
            int32_t start = p->start;
            float speed = p->speed;
            for (int e = 0; e < entry->events.Count(); ++e)
            {
                ActorTypeAnimationEvent* event = entry->events[e];
                if (event == nullptr)
                {
                    continue;
                }
                int32_t t = start + (int32_t)(event->triggerTime * 1000.0f / speed);
                if (!(prev < t && t <= now))
                {
                    continue;
                }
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
                    p->eventTime = 0;
                }
            }
        }
        bool finished = elapsed >= duration && !paused && p->wrapMode == ACTOR_ANIMATION_PLAY_ONCE;
        bool fadedOut =
            p->stopped && p->fadingOut && (float)now >= (float)p->fadeOutStart + p->fadeOutDuration * 1000.0f;
        if (finished || fadedOut)
        {
            if (entry->controller != nullptr)
            {
                entry->controller->OnStop(*p);
            }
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
