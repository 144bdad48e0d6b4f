/*
 * Times animation layers on actors, searches lists of animation entries, and hangs props from
 * their owners' bones. Begin turns an entry into a playback whose start and fade times are stage
 * milliseconds; the other playback methods compare those stored times with the stage clock, so
 * nothing here has to tick a playback forward. The list functions work on arrays of entry
 * pointers, which Clear deletes. ActorPropMount refreshes a prop's lighting and placement from its
 * owner before preparing it for drawing.
 */
#include "actors/render/ActorAnimationPlayback.h"

#include <cmath>
#include <cstring>

#include "actors/core/SOActor.h"
#include "actors/render/ActorAnimationController.h"
#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorType.h"
#include "actors/types/TagRegistry.h"
#include "content/Skeleton.h"
#include "world/Stage.h"

ActorAnimationPlayback ActorAnimationPlayback::Begin(SOActor* actor, ActorTypeAnimation* entry, int32_t now,
                                                     float delay, float speedFactor, bool firstLayer,
                                                     float randomFraction)
{
    ActorAnimationPlayback p;
    p.actor = actor;
    p.entry = entry;
    // The delay is in seconds and the clock in milliseconds: a delay of 0.25 at time 1000 gives a
    // start of 1250.
    int32_t start = now + (int32_t)(delay * 1000.0f);
    // 0 would read as "no start" to those who test the field.
    if (start == 0)
    {
        start = 1;
    }
    if (entry != nullptr)
    {
        p.wrapMode = entry->wrapMode;
        p.speed = entry->playbackSpeed * speedFactor;
        p.fadeOutDuration = entry->fadeOutDuration;
        p.fadeInDuration = entry->fadeInDuration;
        // Only animations that play once fade out on their own; a fade of a millisecond or less
        // counts as none.
        p.fadingOut = entry->fadeOutDuration > 0.001f && entry->wrapMode == ACTOR_ANIMATION_PLAY_ONCE;
        // The first layer takes full weight at once instead of fading in.
        p.fadingIn = entry->fadeInDuration > 0.001f && !firstLayer;
        if (entry->randomStart)
        {
            // Moves the start into the past so that playback begins part way through: a fraction
            // of 0.5 on a 2 second duration takes off 1000 ms. GetDurationMs reads the entry and
            // speed of p, so both must be set before this.
            start -= (int32_t)(randomFraction * (float)p.GetDurationMs());
        }
        // Uses the start after any random shift. With a start of 1000, a length of 2 seconds and a
        // fade of 0.5, the fade begins at 2500.
        p.fadeOutStart = start + (int32_t)((entry->length - entry->fadeOutDuration) * 1000.0f);
    }
    p.start = start;
    // One millisecond before the start, so that the start itself still counts as later than this
    // time.
    p.eventTime = start - 1;
    return p;
}

// An actor that is null or on no stage reads time 0 rather than failing.
int32_t ActorAnimationPlayback::Now() const
{
    Stage* stage = actor != nullptr ? actor->GetStage() : nullptr;
    return stage != nullptr ? (int32_t)stage->GetTime() : 0;
}

bool ActorAnimationPlayback::HasStarted() const
{
    if (entry == nullptr)
    {
        return false;
    }
    // An entry's controller, when it has one, decides alone whether the playback has started; the
    // clock is compared only without one.
    if (entry->controller != nullptr)
    {
        return entry->controller->HasStarted(*this);
    }
    return Now() >= start;
}

// Negative while a delayed start is still ahead; GetElapsedSeconds turns that into 0.
int32_t ActorAnimationPlayback::GetElapsedMs() const
{
    return Now() - start;
}

float ActorAnimationPlayback::GetDuration() const
{
    float length = entry != nullptr ? entry->length : 0.0f;
    // A faster speed shortens the duration: 3 seconds at speed 1.5 last 2. A speed near zero or
    // negative gives the plain length, which avoids the division.
    return speed > 0.001f ? length / speed : length;
}

int32_t ActorAnimationPlayback::GetDurationMs() const
{
    return (int32_t)(GetDuration() * 1000.0f);
}

float ActorAnimationPlayback::GetElapsedSeconds() const
{
    int32_t elapsed = GetElapsedMs();
    if (elapsed < 0)
    {
        return 0.0f;
    }
    // Converts clock time to animation time: 500 ms at speed 2 are 1.0 second.
    float seconds = (float)elapsed * 0.001f * speed;
    if (entry != nullptr && entry->pauseAtEnd)
    {
        float cap = speed > 0.001f ? entry->length / speed : entry->length;
        if (seconds > cap)
        {
            seconds = cap;
        }
    }
    return seconds;
}

float ActorAnimationPlayback::GetFadeWeight(float elapsedSeconds) const
{
    // The fade-in belongs to the first pass, so later loops do not dip in weight. While it runs,
    // its weight is returned without looking at the fade-out.
    if (fadingIn && loops == 0)
    {
        float d = elapsedSeconds - fadeInStart;
        // The strict upper bound also keeps a zero duration out of the division. A d of 0.1 in a
        // fade of 0.4 gives 0.25.
        if (d >= 0.0f && d < fadeInDuration)
        {
            return d / fadeInDuration;
        }
    }
    if (fadingOut)
    {
        // Measured on the stage clock, not from elapsedSeconds: 250 ms into a fade of 0.5 seconds
        // leaves a weight of 0.5.
        float b = (float)(Now() - fadeOutStart) * 0.001f;
        if (b > 0.0f)
        {
            // A zero duration ends the layer at once rather than dividing by zero.
            float t = fadeOutDuration > 0.0f ? b / fadeOutDuration : 1.0f;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            return 1.0f - t;
        }
    }
    return 1.0f;
}

// ---------------------------------------------------------------------------------------------------------

namespace ActorAnimationList
{
void Init(Array<ActorTypeAnimation*>* list)
{
    // Drops the pointers without deleting the entries; Clear is the call that deletes them.
    list->Free();
}

void Add(Array<ActorTypeAnimation*>* list, ActorTypeAnimation* entry)
{
    list->Add(entry);
}

ActorTypeAnimation* Find(const Array<ActorTypeAnimation*>& list, const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (ActorTypeAnimation* entry : list)
    {
        // The first match in list order wins when names repeat, and null entries are skipped.
        if (entry != nullptr && entry->name.Equals(name))
        {
            return entry;
        }
    }
    return nullptr;
}

Array<ActorTypeAnimation*> FindAllByCategory(const Array<ActorTypeAnimation*>& list, const char* category)
{
    Array<ActorTypeAnimation*> found;
    if (category == nullptr)
    {
        return found;
    }
    for (ActorTypeAnimation* entry : list)
    {
        if (entry != nullptr && entry->category.Equals(category))
        {
            found.Add(entry);
        }
    }
    return found;
}

Array<ActorTypeAnimation*> FindAllByTag(const Array<ActorTypeAnimation*>& list, const char* tagName)
{
    Array<ActorTypeAnimation*> found;
    if (tagName == nullptr)
    {
        return found;
    }
    uint32_t tag = TagRegistry::Global().FindOrRegister(tagName);
    // Tag 0 is "NULL" (also what a full registry answers): it names no animation.
    if (tag == 0)
    {
        return found;
    }
    for (ActorTypeAnimation* entry : list)
    {
        if (entry != nullptr && entry->tags.Test(tag))
        {
            found.Add(entry);
        }
    }
    return found;
}

void ValidateAll(const Array<ActorTypeAnimation*>& list)
{
    for (ActorTypeAnimation* entry : list)
    {
        if (entry != nullptr && entry->controller != nullptr)
        {
            entry->controller->ValidateAnimation(entry);
        }
    }
}

// Deletes the entries as well as the array, so pointers obtained from the find functions dangle
// afterwards.
void Clear(Array<ActorTypeAnimation*>* list)
{
    for (ActorTypeAnimation* entry : *list)
    {
        delete entry;
    }
    list->Free();
}
} // namespace ActorAnimationList

// ---------------------------------------------------------------------------------------------------------

void ActorPropMount::Update()
{
    if (prop == nullptr)
    {
        return;
    }
    if (owner != nullptr)
    {
        prop->modelInstance.CopyLighting(owner->modelInstance);
    }
    // Placement comes before PrepareDraw so that the prop is prepared with this update's
    // transform.
    Place();
    prop->PrepareDraw();
}

void ActorPropMount::Place()
{
    if (prop == nullptr)
    {
        return;
    }
    const Model* ownerModel = owner != nullptr ? owner->modelInstance.model : nullptr;
    SkeletonPose* ownerPose = owner != nullptr ? owner->modelInstance.pose : nullptr;
    // Without a usable bone the prop's transform is left as it is. The index is checked against
    // the pose's own bone count before it is used.
    if (boneIndex >= 0 && ownerModel != nullptr && ownerModel->skeleton != nullptr &&
        ownerModel->skeleton->GetRootBoneIndex() >= 0 && ownerPose != nullptr &&
        boneIndex < ownerPose->bones.Count())
    {
        // The owner's pose may have taken new bone values since its matrices were last made (its skinning
        // may not run before this frame's draw, or not at all): hang the prop from the bone as posed now.
        owner->modelInstance.PoseBones();
        const Matrix4& b = ownerPose->bones[boneIndex].world;
        Matrix4 r;
        const Model* propModel = prop->modelInstance.model;
        if (propModel != nullptr && propModel->skeleton != nullptr &&
            propModel->skeleton->GetNumberOfBones() > 0)
        {
            // The prop's model hangs from its root bone: undo that bone's bind placement.
            if (const SkeletonBone* root = propModel->skeleton->GetRootBone())
            {
                r = root->inverseBind;
            }
        }
        // Read from right to left: undo the root bone's bind placement, apply the mount's offset,
        // then move to the owner's bone.
        Matrix4 m = b * mountMatrix * r;
        // Runs before the writes below, so that the matrix taken from the bone is the one that
        // stays.
        prop->UpdateTransform();
        StageObjectTransform& t = prop->transform;
        // With no parent, the local position and the world position are the same, as set here.
        t.parent = nullptr;
        t.position = Vector3{m.At(0, 3), m.At(1, 3), m.At(2, 3)};
        t.worldPosition = t.position;
        t.worldMatrix = m;
        t.inverseWorldMatrix = m;
        t.inverseWorldMatrix.Invert();
        prop->MarkLightingDirty();
        if (ActorRenderer* renderer = prop->GetRenderer())
        {
            renderer->UpdateModelTransform(prop);
        }
    }
    if (prop->modelInstance.pose != nullptr)
    {
        // Done even when no bone was usable, so the prop's pose is marked for a rebuild on each
        // placement.
        prop->modelInstance.pose->dirty = true;
    }
}
