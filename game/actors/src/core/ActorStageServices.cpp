/*
 * Gives the stage layer its access to actors, actor types, colliders, tags and command words
 * without it having to know those classes. Object calls narrow the StageObject with SOActor_From
 * and answer with a default when it is no actor; type and collider calls accept null in the same
 * way. Little is kept here: the work is done by the actor, its type and the global registries.
 * Actors_InstallStageServices at the end connects these services, the motion services, the
 * listener and the resource hooks to the stage, and has to run before the stage can work with
 * actors.
 */
#include "actors/core/ActorStageServices.h"

#include "actors/collision/Collider.h"
#include "actors/core/ActorAI.h"
#include "actors/core/ActorFrameworkListener.h"
#include "actors/core/ActorMotionServices.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "cv/KeyValue.h"
#include "world/GroundGrid.h"
#include "world/PhysicsMaterial.h"
#include "world/StageParticles.h"

// The caller owns the result and gives it back through DestroyCollider, so that new and delete
// stay in the same layer.
Collider* ActorStageServices::CreateCollider()
{
    return new Collider();
}

void ActorStageServices::DestroyCollider(Collider* collider)
{
    delete collider;
}

void ActorStageServices::CopyCollider(Collider* destination, const Collider* source)
{
    if (destination != nullptr && source != nullptr && destination != source)
    {
        *destination = *source;
    }
}

void ActorStageServices::InitCylinderCollider(Collider* collider, float radius, float height)
{
    if (collider != nullptr)
    {
        collider->InitCylinder(Vector3(), radius, height);
    }
}

// A null collider yields the bounds of a freshly made ColliderBounds. The two outputs are written
// in either case and must not be null.
void ActorStageServices::GetColliderBounds(const Collider* collider, Vector3* centre, float* radius)
{
    ColliderBounds bounds;
    if (collider != nullptr)
    {
        collider->ComputeBounds(&bounds);
    }
    *centre = bounds.centre;
    *radius = bounds.radius;
}

// A test in the ground plane: the height of the centre plays no part.
bool ActorStageServices::ColliderIntersectsCircle(const Collider* collider, const Vector3& centre,
                                                  float radius)
{
    if (collider == nullptr)
    {
        return false;
    }
    Vector2 c;
    c.x = centre.x;
    c.y = centre.y;
    return collider->IntersectsCircle(c, radius);
}

void ActorStageServices::DrawColliderDebug(const Collider* collider, const Color& color)
{
    if (collider != nullptr)
    {
        collider->DrawDebug(color);
    }
}

uint16_t ActorStageServices::GetDeathSlideCommand()
{
    // Before the built-in words are interned the word still has its fixed id.
    uint16_t id = g_commandWords.death_slide_body_underground;
    // Zero means the word has not been interned yet.
    return id != 0 ? id : 16;
}

bool ActorStageServices::HasActorType(const StageObject* object)
{
    const SOActor* actor = SOActor_From(object);
    return actor != nullptr && actor->type != nullptr;
}

ActorType* ActorStageServices::GetActorType(const StageObject* object)
{
    const SOActor* actor = SOActor_From(object);
    return actor != nullptr ? actor->type : nullptr;
}

bool ActorStageServices::IsTypeUsable(ActorType* type)
{
    // A type nobody has loaded yet is loaded by the stage before it is used.
    return type != nullptr && !type->name.IsEmpty() &&
           (type->GetLoadState() == ACTOR_TYPE_UNLOADED || type->IsUsable());
}

// Stricter than IsTypeUsable: a type in state ACTOR_TYPE_UNLOADED passes there, because the stage
// will load it, but fails here.
bool ActorStageServices::IsTypeLoaded(ActorType* type)
{
    // A file that failed to load leaves a finished type without renderer or brain: never loaded enough.
    return type != nullptr && type->GetLoadState() == ACTOR_TYPE_DONE && type->IsUsable();
}

// False for a null type as well as for a failed Acquire, so only a true result is to be paired
// with ReleaseType.
bool ActorStageServices::AcquireType(ActorType* type)
{
    return type != nullptr && type->Acquire();
}

void ActorStageServices::ReleaseType(ActorType* type)
{
    if (type != nullptr)
    {
        type->Release();
    }
}

void ActorStageServices::Setup(StageObject* object, ActorType* type, Stage* stage, const Vector3& position,
                               int flags, float angle)
{
    if (SOActor* actor = SOActor_From(object))
    {
        // The stage's interface carries the flags as a signed int; the cast keeps the bits as they
        // are.
        actor->Setup(type, stage, position, (uint32_t)flags, angle);
    }
}

void ActorStageServices::SetAwake(StageObject* object, uint32_t flags)
{
    if (SOActor* actor = SOActor_From(object))
    {
        actor->SetAwake(flags);
    }
}

void ActorStageServices::UpdateLighting(StageObject* object)
{
    SOActor* actor = SOActor_From(object);
    // Needs both a type and a renderer on it, since GetRenderer reads the renderer from the type.
    if (actor != nullptr && actor->GetRenderer() != nullptr)
    {
        actor->GetRenderer()->UpdateLighting(actor);
    }
}

uint32_t ActorStageServices::GetFlags(const StageObject* object)
{
    const SOActor* actor = SOActor_From(object);
    return actor != nullptr ? actor->GetFlags() : 0;
}

void ActorStageServices::SetFlags(StageObject* object, uint32_t flags)
{
    if (SOActor* actor = SOActor_From(object))
    {
        actor->SetFlags(flags);
    }
}

// Called when an object is put somewhere directly. Making the previous transform equal to the new
// one keeps the jump from looking like movement: an actor set from x 0 to x 500 has travelled 0,
// not 500, as far as the two transforms tell.
void ActorStageServices::OnTransformSet(StageObject* object)
{
    if (SOActor* actor = SOActor_From(object))
    {
        actor->previousTransform = actor->transform;
        actor->modelInstance.Invalidate();
    }
}

bool ActorStageServices::IsDying(const StageObject* object)
{
    const SOActor* actor = SOActor_From(object);
    return actor != nullptr && actor->IsDying();
}

float ActorStageServices::GetHitPoints(const StageObject* object)
{
    const SOActor* actor = SOActor_From(object);
    // An object that is no actor still gets the base class's answer instead of a made-up zero.
    return actor != nullptr ? actor->GetHitPoints() : StageActorServices::GetHitPoints(object);
}

int ActorStageServices::GetNumberOfChildActors(const StageObject* object)
{
    const SOActor* actor = SOActor_From(object);
    return actor != nullptr ? actor->GetNumberOfChildActors() : 0;
}

StageObject* ActorStageServices::GetChildActor(const StageObject* object, int index)
{
    const SOActor* actor = SOActor_From(object);
    return actor != nullptr ? actor->GetChildActor(index) : nullptr;
}

// The message is only stored here; the brain sees it when the actor's ProcessMessages next runs.
void ActorStageServices::QueueMessage(StageObject* object, const StageMessage& message)
{
    if (SOActor* actor = SOActor_From(object))
    {
        actor->QueueMessage(message);
    }
}

void ActorStageServices::OnStageLoaded(StageObject* object)
{
    SOActor* actor = SOActor_From(object);
    if (actor != nullptr && actor->ai != nullptr)
    {
        actor->ai->OnStageLoaded(actor);
    }
}

// Reads the bounds every stage object carries, so this works for objects that are no actors as
// well.
float ActorStageServices::GetBoundingRadius(const StageObject* object)
{
    return object != nullptr ? object->bounds.radius : 0.0f;
}

Model* ActorStageServices::GetActorModel(const StageObject* object)
{
    const SOActor* actor = SOActor_From(object);
    return actor != nullptr ? actor->modelInstance.model : nullptr;
}

// Hands out the address of the actor's group, not a copy, so the pointer must not be kept beyond
// the actor's life.
const ActorFriendGroup* ActorStageServices::GetFriendGroup(const StageObject* object)
{
    const SOActor* actor = SOActor_From(object);
    return actor != nullptr ? &actor->GetFriendGroup() : nullptr;
}

bool ActorStageServices::IsFriendOf(const ActorFriendGroup* group, const StageObject* object)
{
    return group != nullptr && group->IsFriendOf(object);
}

bool ActorStageServices::AIHasLineOfSight(StageObject* object, StageObject* target)
{
    SOActor* actor = SOActor_From(object);
    return actor != nullptr && actor->ai != nullptr &&
           actor->ai->HasLineOfSight(actor, SOActor_From(target), 0);
}

int ActorStageServices::GetColliderKind(const StageObject* object)
{
    const SOActor* actor = SOActor_From(object);
    // No actor and no collider both come back as the null kind, so the caller needs no separate
    // test.
    return actor != nullptr && actor->collider != nullptr ? actor->collider->kind : COLLIDER_KIND_NULL;
}

// Both ends are flattened to x and y before the test, so a segment passing high above the actor is
// treated like one at its feet.
bool ActorStageServices::ActorColliderIntersectsSegment(const StageObject* object, const Vector3& start,
                                                        const Vector3& end)
{
    const SOActor* actor = SOActor_From(object);
    if (actor == nullptr || actor->collider == nullptr)
    {
        return false;
    }
    Vector2 a;
    a.x = start.x;
    a.y = start.y;
    Vector2 b;
    b.x = end.x;
    b.y = end.y;
    return actor->collider->IntersectsSegment(a, b);
}

bool ActorStageServices::ActorColliderIntersectsCircle(const StageObject* object, const Vector3& centre,
                                                       float radius)
{
    const SOActor* actor = SOActor_From(object);
    // A missing collider is caught inside ColliderIntersectsCircle, so only the actor is tested
    // here.
    return actor != nullptr && ColliderIntersectsCircle(actor->collider, centre, radius);
}

// Point and normal are each optional and are written only on a hit. The actor goes along to the
// ray cast because its collider belongs to the type and is shared by the actors of that type, so
// it holds no position of its own.
bool ActorStageServices::RayCastActor(const StageObject* object, const Vector3& start, const Vector3& end,
                                      Vector3* point, Vector3* normal)
{
    const SOActor* actor = SOActor_From(object);
    ColliderHit hit;
    if (actor == nullptr || actor->collider == nullptr ||
        !actor->collider->RayCastWorld(&hit, start, end, actor))
    {
        return false;
    }
    if (point != nullptr)
    {
        *point = hit.point;
    }
    if (normal != nullptr)
    {
        *normal = hit.normal;
    }
    return true;
}

// The answer -1 marks an object without actor bounds, which a real radius of 0 could not do.
// Callers have to test for a negative value before using it in a distance.
float ActorStageServices::GetHorizontalRadius(const StageObject* object)
{
    const SOActor* actor = SOActor_From(object);
    return actor != nullptr && actor->type != nullptr ? actor->colliderBounds.radius_xy : -1.0f;
}

float ActorStageServices::GetHalfHeight(const StageObject* object)
{
    const SOActor* actor = SOActor_From(object);
    // Same convention as GetHorizontalRadius: -1 when there is no actor or no type.
    return actor != nullptr && actor->type != nullptr ? actor->colliderBounds.half_height : -1.0f;
}

bool ActorStageServices::GetColliderCentre(const StageObject* object, Vector3* centre)
{
    const SOActor* actor = SOActor_From(object);
    if (actor == nullptr || actor->type == nullptr || centre == nullptr)
    {
        return false;
    }
    *centre = actor->colliderBounds.centre;
    return true;
}

// Null and empty names never reach the registry. LookUpActorType differs from this just in the
// flag it passes, so the two must be kept apart when a call is changed.
ActorType* ActorStageServices::FindActorType(const char* name)
{
    if (name == nullptr || name[0] == '\0')
    {
        return nullptr;
    }
    return ActorTypeRegistry::Global().GetActorType(name, true);
}

ActorType* ActorStageServices::LookUpActorType(const char* name)
{
    if (name == nullptr || name[0] == '\0')
    {
        return nullptr;
    }
    return ActorTypeRegistry::Global().GetActorType(name, false);
}

const char* ActorStageServices::GetActorTypeName(ActorType* type)
{
    return type != nullptr ? type->GetName() : nullptr;
}

const char* ActorStageServices::GetActorTypeDisplayName(ActorType* type)
{
    return type != nullptr ? type->displayName.CStr() : nullptr;
}

float ActorStageServices::GetActorTypeScale(ActorType* type)
{
    // A missing type gives 1, which leaves a size it is multiplied with unchanged.
    return type != nullptr ? type->properties.initialScale : 1.0f;
}

void ActorStageServices::GetActorTypeTags(ActorType* type, StageObjectTags* tags)
{
    if (tags == nullptr)
    {
        return;
    }
    // With no type the tags are emptied rather than left alone, so the caller does not keep those
    // of a type it showed before.
    if (type == nullptr)
    {
        tags->Clear();
        return;
    }
    *tags = type->tags.ToStageObjectTags();
}

// Marks an actor that came from the stage data as permanent; SOActor::IsSerializable asks for that
// flag, so without it the actor would be missing when the stage is written again. The aim is set
// to the angle that was read, so the actor starts out aiming the way it faces.
void ActorStageServices::OnActorReadFromStage(StageObject* object)
{
    if (SOActor* actor = SOActor_From(object))
    {
        actor->properties.flags |= ACTOR_FLAG_PERMANENT;
        actor->properties.aimAngle = actor->transform.angles.z;
    }
}

String ActorStageServices::FormatTags(const StageObjectTags& tags)
{
    return TagSet::FromStageObjectTags(tags).Format();
}

// Tags are converted to a TagSet, parsed into and converted back. The set starts from the caller's
// present tags, so the parser works on those and not on an empty set.
void ActorStageServices::ParseTags(const char* text, StageObjectTags* tags)
{
    if (tags == nullptr)
    {
        return;
    }
    TagSet set = TagSet::FromStageObjectTags(*tags);
    set.Parse(text);
    *tags = set.ToStageObjectTags();
}

uint32_t ActorStageServices::FindTag(const char* name)
{
    return TagRegistry::Global().FindOrRegister(name);
}

// Id 0 stands for no word here and in FindCommandWord, so 0 gives a null name and a null name
// gives 0.
const char* ActorStageServices::GetCommandWordName(uint16_t id)
{
    return id != 0 ? CommandWordTable::Global().GetName(id) : nullptr;
}

uint16_t ActorStageServices::FindCommandWord(const char* name)
{
    return name != nullptr ? CommandWordTable::Global().FindIndex(name) : 0;
}

// Returns 3 for a cylinder, 4 for a mesh and 0 for anything else or null. Only the outputs of the
// returned shape are written: radius and height for 3, boxSize for 4. A cylinder from min_z -10 to
// max_z 50 reports a height of 60, and a mesh is described by the size of its bounding box.
int ActorStageServices::GetColliderShape(const Collider* collider, float* radius, float* height,
                                         Vector3* boxSize)
{
    if (collider == nullptr)
    {
        return 0;
    }
    if (collider->kind == COLLIDER_KIND_CYLINDER)
    {
        *radius = collider->radius_xy;
        *height = collider->max_z - collider->min_z;
        return 3;
    }
    if (collider->kind == COLLIDER_KIND_MESH)
    {
        *boxSize = Vector3{collider->bounds_max.x - collider->bounds_min.x,
                           collider->bounds_max.y - collider->bounds_min.y,
                           collider->bounds_max.z - collider->bounds_min.z};
        return 4;
    }
    return 0;
}

void ActorStageServices::InitBoxCollider(Collider* collider, const Vector3& size)
{
    if (collider != nullptr)
    {
        collider->InitBox(Vector3(), size);
    }
}

ActorStageServices* Actors_GetStageServices()
{
    static ActorStageServices services;
    return &services;
}

namespace
{
void* AcquireActorType(const char* name, void*)
{
    return name != nullptr && name[0] != '\0' ? ActorTypeRegistry::Global().GetActorType(name, true)
                                              : nullptr;
}

// AcquireActorType looks the type up without calling Acquire on it, so there is no use to give
// back here.
void ReleaseActorType(void*, void*) {}

PhysicsMaterial* FindPhysicsMaterial(const char* name)
{
    return PhysicsMaterial::GetByName(name);
}

const char* PhysicsMaterialName(const PhysicsMaterial* material)
{
    return material != nullptr ? material->name.CStr() : nullptr;
}

const char* GetActorTypeName(const void* type, void*)
{
    return type != nullptr ? static_cast<const ActorType*>(type)->GetName() : nullptr;
}
} // namespace

namespace
{
// Static solid actors of a type that casts shadows shade the ground behind them.
bool CastsGroundShadow(const StageObject* object)
{
    const SOActor* actor = SOActor_From(object);
    // Tests just the type's shadow setting; nothing here looks at whether the actor is static or
    // solid.
    return actor != nullptr && actor->type != nullptr && actor->type->castsShadow;
}
} // namespace

// Makes the connections between the actor layer and the stage. The kind class must be registered
// before an actor is taken from the object pool, AddPropWithId's props included.
void Actors_InstallStageServices()
{
    SetStageActorServices(Actors_GetStageServices());
    GroundGrid_SetShadowCasterQuery(&CastsGroundShadow);
    SetStageActorFrameServices(Actors_GetMotionServices());
    Actors_InstallStageListener();
    SOActor_RegisterKindClass();
    // Effects of hits, deaths and animation events go to the stage's shared particle system.
    SOActor_SetStageParticleSystemQuery(&Stage_GetParticleSystem);
    // Static so that the address given to the key-value code stays valid after this function
    // returns.
    static const cv_key_value_resource_hooks_t hooks = {&AcquireActorType, &ReleaseActorType,
                                                        &GetActorTypeName, nullptr};
    CVI_KeyValue_SetResourceHooks(KEY_VALUE_RESOURCE_ACTOR_TYPE, &hooks);
    // Types name their material of the stage layer's table: read into the type, written back by name.
    ActorType_SetPhysicsMaterialLookup(&FindPhysicsMaterial, &PhysicsMaterialName);
}
