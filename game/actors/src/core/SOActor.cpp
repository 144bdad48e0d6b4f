/*
 * Runs the life of a pooled actor: Reset blanks it, Setup places it and gives it a type, and
 * Release undoes that before the object is used again. SetActorType is the centre of it, binding
 * the type's shared collider and renderer, a brain, a copy of the properties, and the props. Props
 * are full actors taken from the same pool and reached through ActorPropMount records, so
 * messages, lighting, updates, poses and drawing all recurse from owner to prop. Renderer and
 * collider belong to the type, while the actor owns its records, its custom key values and, when
 * ownsAI is set, its brain.
 */
#include "actors/core/SOActor.h"

#include <cmath>
#include <cstdlib>

#include "actors/ActorsLog.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/render/ActorAnimationController.h"
#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorFlags.h"
#include "content/Model.h"
#include "content/ParticleSystem.h"
#include "content/Skeleton.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"

namespace
{
// Deliveries nested deeper than this (a message handler that processes messages of its parent) stop.
const int kMaximumProcessDepth = 16;
// Messages handled by one actor in one pass; a handler that keeps sending to its own actor is cut here and
// the rest waits for the next pass.
const int kMaximumMessagesPerPass = 1024;
int g_processDepth = 0;
// Props are made inside their owner's Setup, before they know their owner: the types whose props are being
// mounted on this thread, outermost first, stand for the owner chain until then.
const int kMaximumMountDepth = 32;
thread_local const ActorType* g_mountingTypes[kMaximumMountDepth];
thread_local int g_mountingDepth = 0;

// True when `propType` is the type of `owner`, of one of its owners, or of an owner still being set up.
bool MountsItsOwnType(const SOActor* owner, const ActorType* propType)
{
    for (int i = 0; i < g_mountingDepth; ++i)
    {
        if (g_mountingTypes[i] == propType)
        {
            return true;
        }
    }
    // The step limit ends the walk even if the owner handles form a ring.
    int steps = 0;
    for (const SOActor* up = owner; up != nullptr && steps < 1024;
         up = SOActor_From(up->owner.Get()), ++steps)
    {
        if (up->GetActorType() == propType)
        {
            return true;
        }
        // Only a prop's owner is the actor it is mounted on. Above the first actor that is no
        // prop, an owner says nothing about mounting, so the walk ends there.
        if (!up->HasFlags(ACTOR_FLAG_PROP))
        {
            break;
        }
    }
    return false;
}
} // namespace

SOActor::SOActor()
{
    kind = SO_KIND_ACTOR;
    messages.shrinkOnRemove = false;
}

SOActor::~SOActor()
{
    // The type and its shared objects may be gone already; only what the actor owns outright goes.
    if (ownsAI)
    {
        delete ai;
    }
    ai = nullptr;
    delete properties.customKeyValues;
    properties.customKeyValues = nullptr;
    // The records are deleted but not the props they point to, which belong to the object pool.
    for (ActorPropMount* record : childActors)
    {
        delete record;
    }
    childActors.Free();
    FreeLocalParticleSystems();
}

// Read through the type on every call, so the answer changes with SetActorType and is null once
// the type is taken away.
ActorRenderer* SOActor::GetRenderer() const
{
    return type != nullptr ? type->renderer : nullptr;
}

// Forgets pointers without freeing what they point to. An owned brain and other owned parts must
// already have been freed by Release, which does it through SetActorType(nullptr).
void SOActor::Reset()
{
    StageObject::Reset();
    type = nullptr;
    ai = nullptr;
    rendererState = nullptr;
    aiState = nullptr;
    lightingDirty = true;
    messages.Empty();
    messages.SetCapacity(16);
    input = ActorInput();
    lastDamage = ActorDamage();
    collider = nullptr;
    colliderBounds = ColliderBounds();
    animations.Empty();
    poseDirty = false;
}

void SOActor::Release()
{
    StopAllAnimations();
    // Has to come while the owner handle and the prop flag still hold, since both are read to find
    // the owner's record.
    DetachFromOwnerRecord();
    StageObject::Release();
    if (type != nullptr && type->ai != nullptr)
    {
        // Goes to the type's shared brain, not to the actor's own one, which may be a separate
        // object.
        type->ai->OnActorReleased(this);
    }
    aiState = nullptr;
    messages.Empty();
    input = ActorInput();
    overlayText.Clear();
    RemoveAllChildActors();
    // A filed model leaves its combined model, which would otherwise build from a freed instance.
    if (modelInstance.combinedModel != nullptr)
    {
        modelInstance.combinedModel->RemoveInstance(&modelInstance);
    }
    if (modelInstance.model != nullptr)
    {
        modelInstance.Release();
    }
    damageReceiver = ActorHandle();
    FreeLocalParticleSystems();
    // Last, because the steps above still need the type: the notice to its brain reads it
    // directly. This call also detaches the renderer and frees an owned brain.
    SetActorType(nullptr);
}

// Dead actors and those spawned during play are left out: hit points must be above 0 and the
// permanent flag must be set.
bool SOActor::IsSerializable() const
{
    return IsLive() && properties.hitPoints > 0.0f && (properties.flags & ACTOR_FLAG_PERMANENT) != 0;
}

void SOActor::CopyFrom(const StageObject* other)
{
    StageObject::CopyFrom(other);
    const SOActor* source = SOActor_From(other);
    if (source == nullptr || source == this)
    {
        return;
    }
    SetActorType(source->type);
    // SetActorType returns early for a null type and leaves the props mounted, so they are removed
    // here in either case.
    RemoveAllChildActors();
    // Setup begins a fresh life from the type's values. The source's tags, scale and life state
    // are therefore copied after it; copied earlier, they would be overwritten.
    Setup(source->type, source->stage, source->transform.position, source->properties.flags,
          source->transform.angles.z);
    tags = source->tags;
    transform.position = source->transform.position;
    transform.angles = source->transform.angles;
    transform.scale = source->transform.scale;
    transform.UpdateWorldMatrix();
    lifeState = source->lifeState;
    stateProgress = source->stateProgress;
    dyingSince = source->dyingSince;
}

void SOActor::StartDying()
{
    lifeState = ACTOR_LIFE_DYING;
    stateProgress = 0.0f;
    // Kept on the actor's own clock: an actor that starts dying at age 12 and is now 15 has been
    // dying for 3 seconds.
    dyingSince = age;
}

// Starts a new life for the actor. Order matters here: the caller's flags go in before
// SetActorType, which merges them with the type's, and hit points and scale come after it, because
// maxHitPoints and initialScale are copied from the type.
void SOActor::Setup(ActorType* newType, Stage* newStage, const Vector3& position, uint32_t newFlags,
                    float angle)
{
    stage = newStage;
    enabled = true;
    owner = StageObjectHandle();
    awakeFlags = 0;
    timeScale = 1.0f;
    transform.position = position;
    transform.angles.z = angle;
    transform.UpdateWorldMatrix();
    // Equal transforms mean the actor has not moved yet, so its first step does not seem to start
    // from where the pooled object last was.
    previousTransform = transform;
    placedPosition = position;
    randomPhase = (float)rand() / 2147483648.0f;
    age = 0.0f;
    velocity = Vector3();
    collisionMomentumFactor = 0.0f;
    properties.flags = newFlags;
    SetActorType(newType);
    properties.hitPoints = properties.maxHitPoints;
    properties.target = ActorHandle();
    properties.aimAngle = angle;
    // A scale of zero or below is raised to a tiny positive value, so that the transform never
    // gets a zero scale.
    transform.scale = properties.initialScale < 0.00001f ? 0.00001f : properties.initialScale;
    if (ai != nullptr)
    {
        ai->SetupActor(this, properties.initialScale);
    }
    // Permanent actors, props among them, skip the birth phase. The flag is read after the merge,
    // so it counts whether the caller or the type set it.
    lifeState = (properties.flags & ACTOR_FLAG_PERMANENT) != 0 ? ACTOR_LIFE_ALIVE : ACTOR_LIFE_BIRTH;
    stateProgress = 0.0f;
    if (modelInstance.model != nullptr)
    {
        UpdateTransform();
        modelInstance.Update(false);
    }
    if (type != nullptr)
    {
        // By name, as the file lists them; a later entry of the same name is reached through the first.
        for (int i = 0; i < type->animations.Count(); ++i)
        {
            ActorTypeAnimation* entry = type->animations[i];
            if (entry != nullptr && entry->playOnCreate)
            {
                float delay = entry->playOnCreateDelay;
                PlayAnimationWithDelay(entry->name.CStr(), &delay, 1.0f);
            }
        }
        UpdateCollider();
    }
    // The matrix computed at the top was made before the scale was known, so the transform is
    // brought up to date again at the end, and the bounds with it.
    UpdateTransform();
    UpdateTransformMatrix();
}

// Swaps everything that depends on the type. The old renderer is detached while the type pointer
// still leads to it, and the old brain, key values and behaviours are released before the new
// values come in. With null the actor ends up without a type or collider; props are not touched on
// that path, so Release and CopyFrom remove them themselves.
void SOActor::SetActorType(ActorType* newType)
{
    if (type != nullptr && type->renderer != nullptr)
    {
        type->renderer->DetachActor(this);
    }
    if (ownsAI)
    {
        delete ai;
    }
    ai = nullptr;
    ownsAI = false;
    delete properties.customKeyValues;
    properties.customKeyValues = nullptr;
    AIBehaviorList_Release(&properties.behaviors);
    type = newType;
    if (type == nullptr)
    {
        collider = nullptr;
        return;
    }
    // Points into the type, so the collider is shared and must be neither freed nor changed
    // through one actor.
    collider = &type->collider;
    ai = ActorAI_AcquireForActor(type->ai);
    // The call may return the type's own brain or a separate one. Only a separate brain is deleted
    // by the actor; deleting the shared one would break the other actors of the type.
    ownsAI = ai != nullptr && ai != type->ai;
    // Saved because the copy below brings in the type's flags. Merging keeps both: a prop set up
    // with PERMANENT and PROP still has them, plus those of its type.
    uint32_t previousFlags = properties.flags;
    properties.CopyValuesFrom(type->properties);
    properties.flags |= previousFlags;
    if (type->properties.customKeyValues != nullptr)
    {
        // The actor gets a store of its own, since it deletes this pointer at the next type change
        // and in its destructor.
        properties.customKeyValues = new KeyValueStore();
        properties.customKeyValues->CopyFrom(type->properties.customKeyValues);
    }
    tags = type->tags.ToStageObjectTags();
    bitmapA = type->initialBitmapA;
    bitmapB = type->initialBitmapB;
    renderScale = type->renderScale;
    AIBehaviorList_Bind(type->properties.behaviors, &properties.behaviors);
    if (type->renderer != nullptr)
    {
        type->renderer->AttachActor(this);
    }
    RemoveAllChildActors();
    // Comes after the renderer is attached, because AddPropWithId needs the model instance's pose
    // and mounts nothing without one.
    AddTypeProps();
}

void SOActor::QueueMessage(const StageMessage& message)
{
    messages.Add(message);
}

void SOActor::ProcessMessages()
{
    // Counts nested calls across actors, since a handler may process another actor's messages; at
    // the limit the messages stay queued.
    if (g_processDepth >= kMaximumProcessDepth)
    {
        return;
    }
    ++g_processDepth;
    // Together with IsLive this tells whether the pooled object is still the same actor once the
    // handler returns.
    uint32_t serialAtStart = serial;
    // Messages queued while handling are handled in the same pass, up to the pass's cap.
    int handled = 0;
    for (int i = 0; i < messages.Count() && i < kMaximumMessagesPerPass; ++i)
    {
        handled = i + 1;
        // Copied, because handling may queue further messages and the array may move its storage
        // while growing.
        StageMessage message = messages[i];
        if (ai != nullptr)
        {
            ai->OnMessage(this, message);
        }
        // Released (or released and taken again) by the handler: nothing of the old actor is left.
        if (!IsLive() || serial != serialAtStart)
        {
            --g_processDepth;
            return;
        }
        if (ActorRenderer* renderer = GetRenderer())
        {
            renderer->OnMessage(this, message);
        }
        // By index: a controller's handling may start or end layers.
        for (int a = 0; a < animations.Count(); ++a)
        {
            ActorAnimationPlayback& playback = animations[a];
            if (playback.entry != nullptr && playback.entry->controller != nullptr)
            {
                playback.entry->controller->OnMessage(playback, message);
            }
        }
        // Props empty their queues after each of the owner's messages, so what the owner passes on
        // while handling one reaches them before its next.
        for (int c = 0; c < childActors.Count(); ++c)
        {
            if (SOActor* child = childActors[c]->prop)
            {
                child->ProcessMessages();
            }
        }
    }
    if (handled < messages.Count())
    {
        ActorsReport(1, "Actor '%s' handled %d messages in one pass; %d more wait for the next pass.",
                     type != nullptr ? type->GetName() : "", handled, messages.Count() - handled);
        // Moves the unhandled rest to the front. With 1500 messages, 1024 are handled and the
        // remaining 476 move to index 0 onwards. Copying upwards works because each target lies
        // before its source.
        int rest = messages.Count() - handled;
        for (int i = 0; i < rest; ++i)
        {
            messages[i] = messages[handled + i];
        }
        messages.count = rest;
    }
    else
    {
        messages.Empty();
    }
    --g_processDepth;
}

void SOActor::SetAwake(uint32_t awake)
{
    awakeFlags = awake;
    // Bit 0 is the awake bit, and clearing it drops the deadline as well: SetAwake(2) sets
    // awakeUntil to 0, SetAwake(3) leaves it alone.
    if ((awake & 1u) == 0)
    {
        awakeUntil = 0;
    }
}

// The deadline is in milliseconds of stage time: 2.5 seconds asked for at time 10000 gives 12500.
// Without a stage the count starts from 0.
void SOActor::WakeUpFor(float seconds)
{
    awakeFlags = 1;
    int32_t now = stage != nullptr ? (int32_t)stage->GetTime() : 0;
    awakeUntil = now + (int32_t)(seconds * 1000.0f);
}

void SOActor::AddVelocity(const Vector3& v)
{
    velocity.x += v.x;
    velocity.y += v.y;
    velocity.z += v.z;
}

// Goes down through the props, as they move and are lit along with their owner. The actual
// relighting waits until PrepareDraw.
void SOActor::MarkLightingDirty()
{
    lightingDirty = true;
    modelInstance.Invalidate();
    for (ActorPropMount* record : childActors)
    {
        if (record->prop != nullptr)
        {
            record->prop->MarkLightingDirty();
        }
    }
}

void SOActor::UpdateCollider()
{
    colliderBounds = ColliderBounds();
    if (type == nullptr)
    {
        return;
    }
    type->collider.ComputeBounds(&colliderBounds);
    // A static actor's bounds go through the full world matrix, rotation included. For the others
    // just position and scale are applied, so turning does not change their bounds.
    if ((properties.flags & ACTOR_FLAG_STATIC) != 0)
    {
        colliderBounds.Transform(transform.worldMatrix);
    }
    else
    {
        colliderBounds.TranslateScale(transform.worldPosition, transform.GetWorldScale());
    }
}

void SOActor::MergeBoundingSphere(Vector3* centre, float* radius, const Vector3& otherCentre,
                                  float otherRadius)
{
    float dx = otherCentre.x - centre->x;
    float dy = otherCentre.y - centre->y;
    float dz = otherCentre.z - centre->z;
    float d = sqrtf(dx * dx + dy * dy + dz * dz);
    // True when neither sphere contains the other. Take radius 1 at x 0 and radius 2 at x 4: the
    // distance 4 exceeds the difference 1, the new radius is (4 + 1 + 2) / 2 = 3.5, and the centre
    // moves by 2.5, so the result spans -1 to 6 and touches both far sides. The second condition
    // keeps the division below away from a distance near zero.
    if (d > fabsf(*radius - otherRadius) && d > 1e-6f)
    {
        // From the far side of one to the far side of the other.
        float newRadius = (d + *radius + otherRadius) * 0.5f;
        float t = (newRadius - *radius) / d;
        centre->x += dx * t;
        centre->y += dy * t;
        centre->z += dz * t;
        *radius = newRadius;
    }
    else if (otherRadius > *radius)
    {
        *centre = otherCentre;
        *radius = otherRadius;
    }
}

// Joins the collider's bounds with the renderer's, as a sphere and separately as a box, so that a
// model reaching beyond its collider is still covered. Without a type the base class decides.
void SOActor::UpdateBounds()
{
    if (type == nullptr)
    {
        StageObject::UpdateBounds();
        return;
    }
    UpdateCollider();
    Vector3 centre = colliderBounds.centre;
    float radius = colliderBounds.radius;
    Vector3 boxMin{centre.x - colliderBounds.half_extents.x, centre.y - colliderBounds.half_extents.y,
                   centre.z - colliderBounds.half_extents.z};
    Vector3 boxMax{centre.x + colliderBounds.half_extents.x, centre.y + colliderBounds.half_extents.y,
                   centre.z + colliderBounds.half_extents.z};
    if (ActorRenderer* renderer = GetRenderer())
    {
        Vector3 rc = renderer->GetBoundingCenter(this);
        float rr = renderer->GetBoundingRadius(this);
        MergeBoundingSphere(&centre, &radius, rc, rr);
        Vector3 extents = renderer->GetBoundingExtents(this);
        // The collider gives half extents, but the renderer gives full ones, hence the 0.5: a
        // centre of 10 with an extent of 8 covers 6 to 14.
        boxMin.x = fminf(boxMin.x, rc.x - extents.x * 0.5f);
        boxMin.y = fminf(boxMin.y, rc.y - extents.y * 0.5f);
        boxMin.z = fminf(boxMin.z, rc.z - extents.z * 0.5f);
        boxMax.x = fmaxf(boxMax.x, rc.x + extents.x * 0.5f);
        boxMax.y = fmaxf(boxMax.y, rc.y + extents.y * 0.5f);
        boxMax.z = fmaxf(boxMax.z, rc.z + extents.z * 0.5f);
    }
    bounds.center = centre;
    bounds.radius = radius;
    bounds.boxMin = boxMin;
    bounds.boxMax = boxMax;
}

// The base class brings the transform up to date first, then the renderer's model follows, and the
// bounds come last because they are built from the results of both.
void SOActor::UpdateTransform()
{
    MarkLightingDirty();
    StageObject::UpdateTransform();
    if (ActorRenderer* renderer = GetRenderer())
    {
        renderer->UpdateModelTransform(this);
    }
    UpdateBounds();
}

void SOActor::OnGameStart()
{
    if (ai != nullptr)
    {
        ai->OnGameStart(this);
    }
    // The behaviours hear of the game start from the brain (the behavioural one passes it on); starting
    // them here as well ran it twice, so spawners registered twice.
    for (ActorPropMount* record : childActors)
    {
        if (record->prop != nullptr)
        {
            record->prop->OnGameStart();
            // The owner starts its props and sets their flag, so the flag records that they have
            // had their start.
            record->prop->gameStarted = true;
        }
    }
}

void SOActor::UpdateVisuals(float dt)
{
    if (type == nullptr)
    {
        return;
    }
    int32_t now = stage != nullptr ? (int32_t)stage->GetTime() : 0;
    // A deadline that has passed is pulled up to the present, so awakeUntil never lies behind the
    // stage's time after an update.
    if (awakeUntil < now)
    {
        awakeUntil = now;
    }
    float d = timeScale * dt;
    // The controllers advance every playing layer, started or not, before the renderer looks at them.
    for (ActorAnimationPlayback& playback : animations)
    {
        if (playback.entry != nullptr && playback.entry->controller != nullptr)
        {
            playback.entry->controller->Update(playback, d);
        }
    }
    if (ActorRenderer* renderer = GetRenderer())
    {
        renderer->Update(this, d);
    }
    UpdateLocalParticleSystems(d);
    for (ActorPropMount* record : childActors)
    {
        if (record->prop != nullptr)
        {
            // Props get the step already scaled by their owner and scale it again by their own
            // timeScale. With 0.5 on both, a step of 0.1 reaches the prop's layers as 0.025.
            record->prop->UpdateVisuals(d);
        }
    }
}

void SOActor::PrepareDraw()
{
    if (type == nullptr)
    {
        return;
    }
    // A member of a combined model is drawn by its group, which draws when one member is about to be drawn;
    // the group's vertices carry the members' lighting.
    CombinedModel* group = modelInstance.combinedModel;
    if (group != nullptr && stage != nullptr)
    {
        group->drawnStamp = stage->drawCounter;
    }
    // The mark is cleared for a grouped actor too, although its renderer is not called, as its
    // lighting is part of the group's vertices.
    if (lightingDirty)
    {
        lightingDirty = false;
        if (group == nullptr)
        {
            if (ActorRenderer* renderer = GetRenderer())
            {
                renderer->UpdateLighting(this);
            }
        }
    }
    for (ActorPropMount* record : childActors)
    {
        record->Update();
    }
    // Tells PoseIfUndrawn that this actor was prepared for drawing and needs no separate pose
    // update.
    drawPrepared = true;
}

// Goes from the outside in: the actor's own bones first, then the place of a prop on them, then
// the pose of that prop. A member of a combined model skips its own pose but still places its
// props.
void SOActor::UpdatePose()
{
    if (type == nullptr)
    {
        return;
    }
    ActorRenderer* renderer = GetRenderer();
    if (renderer != nullptr && modelInstance.combinedModel == nullptr)
    {
        renderer->UpdatePose(this);
    }
    for (ActorPropMount* record : childActors)
    {
        record->Place();
        if (record->prop != nullptr)
        {
            record->prop->UpdatePose();
        }
    }
}

void SOActor::Draw(StageRenderContext* context)
{
    if ((properties.flags & ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR) != 0 && (stage == nullptr || !stage->editing))
    {
        return;
    }
    if (ActorRenderer* renderer = GetRenderer())
    {
        // The group draws the model of a combined member, so just the shadow is drawn here; a full
        // draw would show the model twice.
        if (modelInstance.combinedModel != nullptr)
        {
            renderer->DrawShadow(this, context);
        }
        else
        {
            renderer->Draw(this, context);
        }
    }
    // Attached systems draw with the actor, as a stage emitter draws its own.
    for (ActorAttachedParticleSystem& attached : particleSystems)
    {
        attached.system->Draw(context);
    }
    for (ActorPropMount* record : childActors)
    {
        if (record->prop != nullptr)
        {
            record->prop->Draw(context);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------

ActorPropMount* SOActor::GetChildRecord(int index) const
{
    return index >= 0 && index < childActors.Count() ? childActors[index] : nullptr;
}

SOActor* SOActor::GetChildActor(int index) const
{
    ActorPropMount* record = GetChildRecord(index);
    return record != nullptr ? record->prop : nullptr;
}

// Returns the first match. Ids are unique within an owner because AddPropWithId refuses one that
// is already taken.
ActorPropMount* SOActor::GetPropWithId(const char* id) const
{
    if (id == nullptr)
    {
        return nullptr;
    }
    for (ActorPropMount* record : childActors)
    {
        if (record->id.Equals(id))
        {
            return record;
        }
    }
    return nullptr;
}

// Mounts a new actor on a named bone and returns its record, or null when nothing was mounted. The
// owner must already have a pose, the id must be free, the bone must exist and the type must be
// usable or become so through Acquire.
ActorPropMount* SOActor::AddPropWithId(const char* id, const char* boneName, ActorType* propType)
{
    SkeletonPose* pose = modelInstance.pose;
    if (pose == nullptr || id == nullptr)
    {
        return nullptr;
    }
    if (GetPropWithId(id) != nullptr)
    {
        ActorsDeveloperPrint("AddPropWithId('%s', ...): prop with id already found - remove it first.", id);
        return nullptr;
    }
    int boneIndex = boneName != nullptr ? pose->GetBoneIndexByName(boneName) : -1;
    if (boneIndex < 0)
    {
        ActorsDeveloperPrint("AddPropWithId('%s', '%s', '%s'): bone index not found.", id,
                             boneName != nullptr ? boneName : "",
                             propType != nullptr ? propType->GetName() : "<null>");
        return nullptr;
    }
    if (propType == nullptr)
    {
        ActorsDeveloperPrint("AddPropWithId('%s', '%s', ...): prop actor type is null.", id, boneName);
        return nullptr;
    }
    // A type that carries itself, directly or through its props, would mount props until the pool or the
    // stack runs out.
    if (MountsItsOwnType(this, propType) || g_mountingDepth >= kMaximumMountDepth)
    {
        ActorsReport(
            1,
            "AddPropWithId('%s', '%s', '%s'): the prop's type is its owner's or an owner's above it; "
            "not mounted.",
            id, boneName, propType->GetName());
        return nullptr;
    }
    if (!propType->WaitWhileLoadingElsewhere())
    {
        return nullptr;
    }
    if (propType->ai == nullptr || propType->renderer == nullptr || propType->name.IsEmpty())
    {
        if ((propType->GetUseCount() == 0 || propType->renderer == nullptr) && !propType->Acquire())
        {
            return nullptr;
        }
        if (!propType->IsUsable())
        {
            return nullptr;
        }
    }
    ActorPropMount* record = new ActorPropMount();
    record->id.Assign(id);
    record->owner = this;
    record->boneIndex = boneIndex;
    SOActor* child = SOActor_From(StageObjectPool::Global()->Allocate(SO_KIND_ACTOR));
    if (child != nullptr)
    {
        // The chain of types is kept for the prop's own props, mounted inside its Setup.
        g_mountingTypes[g_mountingDepth++] = type;
        child->Setup(propType, stage, Vector3(), ACTOR_FLAG_PERMANENT | ACTOR_FLAG_PROP, 0.0f);
        --g_mountingDepth;
        // A prop on an owner that can move must not count as static itself, even if its type says
        // so; on a static owner it keeps the flag.
        if ((properties.flags & ACTOR_FLAG_STATIC) == 0 &&
            (propType->properties.flags & ACTOR_FLAG_STATIC) != 0)
        {
            child->properties.flags &= ~ACTOR_FLAG_STATIC;
        }
        // Awake flags and owner are set only now because Setup clears both.
        child->awakeFlags = 1;
        child->owner.Set(this);
        child->SetParent(this);
        if (stage != nullptr)
        {
            stage->AssignHandle(child);
        }
        if (ActorRenderer* renderer = child->GetRenderer())
        {
            renderer->UpdateLighting(child);
        }
        child->UpdateTransform();
        // A prop mounted during play has missed the stage's start of the game, so it is told here;
        // one mounted earlier hears of it through its owner's OnGameStart.
        if (stage != nullptr && stage->gameStarted)
        {
            child->OnGameStart();
            child->gameStarted = true;
        }
    }
    // The record is kept even when the pool gave no object, so code that walks childActors has to
    // allow for a null prop.
    record->prop = child;
    childActors.Add(record);
    return record;
}

// Takes the prop's own props down first, then cuts its parent link and handle before the object
// goes back to the pool. The record is deleted at the end, so a caller must not use it afterwards.
// Null is accepted, which makes RemovePropWithId harmless for an unknown id.
void SOActor::RemoveChildActor(ActorPropMount* record)
{
    if (record == nullptr)
    {
        return;
    }
    if (SOActor* child = record->prop)
    {
        child->RemoveAllChildActors();
        child->SetParent(nullptr);
        if (child->stage != nullptr && child->handle != 0)
        {
            child->stage->ReleaseHandle(child->handle);
        }
        StageObjectPool::Global()->Free(child);
        record->prop = nullptr;
    }
    for (int i = 0; i < childActors.Count(); ++i)
    {
        if (childActors[i] == record)
        {
            childActors.RemoveAt(i);
            break;
        }
    }
    delete record;
}

void SOActor::DetachFromOwnerRecord()
{
    // A prop is also a stage child of its owner, so the stage deletes it with (or before) the owner; the
    // owner's record must not keep the pooled object, which would be freed again or handed to a new actor.
    if (!HasFlags(ACTOR_FLAG_PROP))
    {
        return;
    }
    SOActor* mount = SOActor_From(owner.Get());
    if (mount == nullptr)
    {
        return;
    }
    // Clears the pointer but leaves the record in the list, so an owner that is walking its
    // childActors at that moment does not have the array change under it.
    for (ActorPropMount* record : mount->childActors)
    {
        if (record->prop == this)
        {
            record->prop = nullptr;
        }
    }
}

void SOActor::RemovePropWithId(const char* id)
{
    RemoveChildActor(GetPropWithId(id));
}

void SOActor::RemoveAllChildActors()
{
    // Relies on RemoveChildActor taking the record out of the list; otherwise the loop would not
    // end. Starting from the back means no later records have to move up.
    while (childActors.Count() > 0)
    {
        RemoveChildActor(childActors[childActors.Count() - 1]);
    }
}

void SOActor::AddTypeProps()
{
    if (type == nullptr)
    {
        return;
    }
    for (const ActorTypeProp* prop : type->props)
    {
        ActorPropMount* record = AddPropWithId(prop->id.CStr(), prop->boneId.CStr(), prop->actorType);
        // A prop that could not be mounted is passed over, and the remaining ones are still tried.
        if (record != nullptr)
        {
            record->mountMatrix = prop->mountMatrix;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------

SOActor* SOActor_From(StageObject* object)
{
    // The kind is tested before the conversion, and null goes in and comes out as null. The
    // service classes build on this: one null test covers both a missing object and one that is no
    // actor.
    return object != nullptr && object->IsType(SO_KIND_ACTOR) ? object->AsActor() : nullptr;
}

const SOActor* SOActor_From(const StageObject* object)
{
    return object != nullptr && object->IsType(SO_KIND_ACTOR) ? object->AsActor() : nullptr;
}

void SOActor_RegisterKindClass()
{
    // Tells the pool how to make objects of this kind, so that Allocate(SO_KIND_ACTOR) yields real
    // SOActor objects.
    StageObjectPool::SetKindClass(SO_KIND_ACTOR, &MakeStageObjectBlock<SOActor>);
}
