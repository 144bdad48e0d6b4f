// Friend groups from "friend-groups.xml", the friend value every actor carries, and the actor query filters
// that select actors by flags and friendship.
#pragma once

#include <cstdint>

#include "cv/String.h"

class StageObject;

struct FriendGroup
{
    String name;
    int32_t group_id = 0;
    int32_t tolerance = 0;
};

// Reads the array "FRIEND_GROUPS" of the file and appends its groups in file order; nothing is removed first
// and a missing file or array adds nothing.
void LoadFriendGroups(const char* fileName = "friend-groups.xml");
// Null for a null name or no exact match.
FriendGroup* FindFriendGroup(const char* name);
FriendGroup* GetFriendGroupByIndex(int index);
int GetNumberOfFriendGroups();
// Frees every group (program exit, tests).
void ClearFriendGroups();

// Copies of the group's values, so that the value stays the same once bound.
class ActorFriendGroup
{
  public:
    // Null gives id 0 and tolerance 0.
    void Set(const FriendGroup* newGroup);
    // |other's group_id - group_id| <= tolerance: only this side's tolerance counts.
    bool IsFriendGroup(const ActorFriendGroup& other) const;
    // The same test against the actor's value; false for an object that is not an actor with a type.
    bool IsFriendOf(const StageObject* actor) const;

    const FriendGroup* group = nullptr;
    int32_t group_id = 0;
    int32_t tolerance = 0;
};

// Filters of the stage's actor queries; built on the stack around a query.
class ActorQueryFilter
{
  public:
    virtual ~ActorQueryFilter() = default;
    virtual bool Accept(const StageObject* actor) const
    {
        (void)actor;
        return true;
    }
};

class ActorQueryFilterFlags : public ActorQueryFilter
{
  public:
    ActorQueryFilterFlags() = default;
    explicit ActorQueryFilterFlags(uint32_t mask) : mask(mask) {}
    bool Accept(const StageObject* actor) const override;
    uint32_t mask = 0xffffffffu;
};

class ActorQueryFilterInFriendGroup : public ActorQueryFilter
{
  public:
    explicit ActorQueryFilterInFriendGroup(const ActorFriendGroup* value) : value(value) {}
    bool Accept(const StageObject* actor) const override;
    const ActorFriendGroup* value;
    uint32_t mask = 0xffffffffu;
};

class ActorQueryFilterNotInFriendGroup : public ActorQueryFilter
{
  public:
    explicit ActorQueryFilterNotInFriendGroup(const ActorFriendGroup* value) : value(value) {}
    bool Accept(const StageObject* actor) const override;
    const ActorFriendGroup* value;
    uint32_t mask = 0xffffffffu;
};
