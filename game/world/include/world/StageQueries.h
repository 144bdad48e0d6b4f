// The records of the stage's spatial questions: actor filters, the raycast result and pooled actor lists.
#pragma once

#include <cstdint>

#include "cv/Vector3.h"
#include "world/SpatialDatabase.h"

class ActorFriendGroup;
class StageObject;

// Actor flag bits the queries read (the actor layer names them).
enum StageActorFlag : uint32_t
{
    STAGE_ACTOR_STATIC = 1u << 0,
    STAGE_ACTOR_SOLID = 1u << 2,
    STAGE_ACTOR_PROJECTILE = 1u << 4,
    STAGE_ACTOR_FRIEND_OR_FOE = 1u << 5,
    STAGE_ACTOR_INDESTRUCTIBLE = 1u << 9,
    STAGE_ACTOR_PROP = 1u << 10,
    STAGE_ACTOR_WALL = 1u << 12,
};

// The collider kind that blocks a line test as soon as the segment reaches its bounds.
constexpr int kStageColliderSphere = 2;

// The stage's own actor filters (the actor layer keeps the game's ActorQueryFilter family); accepts every
// actor. The filters live on the caller's stack for one query.
class StageActorFilter
{
  public:
    virtual ~StageActorFilter() = default;
    virtual bool Accept(StageObject* actor);
};

// Actors with at least one of the mask's flags.
class StageActorFilterFlags : public StageActorFilter
{
  public:
    explicit StageActorFilterFlags(uint32_t mask = 0xffffffffu) : flagMask(mask) {}
    bool Accept(StageObject* actor) override;
    uint32_t flagMask;
};

class StageActorFilterInFriendGroup : public StageActorFilter
{
  public:
    explicit StageActorFilterInFriendGroup(const ActorFriendGroup* group, uint32_t mask = 0xffffffffu)
        : friendGroup(group), flagMask(mask)
    {
    }
    bool Accept(StageObject* actor) override;
    const ActorFriendGroup* friendGroup;
    uint32_t flagMask;
};

class StageActorFilterNotInFriendGroup : public StageActorFilter
{
  public:
    explicit StageActorFilterNotInFriendGroup(const ActorFriendGroup* group, uint32_t mask = 0xffffffffu)
        : friendGroup(group), flagMask(mask)
    {
    }
    bool Accept(StageObject* actor) override;
    const ActorFriendGroup* friendGroup;
    uint32_t flagMask;
};

// What the spatial database calls: forwards each object to an actor filter.
class SpatialQueryFilterStageActorFilter : public SpatialQueryFilter
{
  public:
    explicit SpatialQueryFilterStageActorFilter(StageActorFilter* actorFilter) : filter(actorFilter) {}
    bool Accept(StageObject* object) override { return filter == nullptr || filter->Accept(object); }
    StageActorFilter* filter;
};

// Point and normal mean something only with a hit; without one the normal is (1, 0, 0).
struct StageRaycastResult
{
    bool hit = false;
    Vector3 point;
    Vector3 normal{1.0f, 0.0f, 0.0f};
    StageObject* object = nullptr;
};

// A pooled list of actors; the stage hands it out and takes it back.
struct StageActorList
{
    static constexpr int kCapacity = 2048;
    StageObject* actors[kCapacity];
    int32_t count = 0;
};
