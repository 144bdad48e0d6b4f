/*
 * Keeps a process-wide list of named friend groups read from a data file, and decides from group
 * numbers whether actors are friends. An actor's membership holds copies of the group's id and
 * tolerance, so the test itself does not touch the list. The query filters combine that test with
 * a mask of actor flags.
 */
#include "actors/collision/FriendGroups.h"

#include <cstdlib>

#include "actors/core/SOActor.h"
#include "cv/Array.h"
#include "cv/DataManager.h"

namespace
{
// Never destroyed: the groups stay reachable until the process ends (nothing is released on exit).
Array<FriendGroup*>& Groups()
{
    static Array<FriendGroup*>& groups = *new Array<FriendGroup*>();
    return groups;
}

// Null or text without leading digits gives 0, and "12abc" gives 12.
int32_t ReadWholeNumber(const char* text)
{
    return text != nullptr ? (int32_t)strtol(text, nullptr, 10) : 0;
}

uint32_t FlagsOf(const StageObject* actor)
{
    const SOActor* a = SOActor_From(actor);
    return a != nullptr ? a->GetFlags() : 0;
}
} // namespace

// Adds to the groups already present. After loading the same file twice, FindFriendGroup returns
// the entry loaded first.
void LoadFriendGroups(const char* fileName)
{
    DMArray* array = DataManager::GetFrameworkInstance()->GetArray(fileName, "FRIEND_GROUPS");
    if (array == nullptr)
    {
        return;
    }
    for (int i = 0; i < array->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = array->GetNodeByIndex(i);
        FriendGroup* group = new FriendGroup();
        group->name.Assign(node->GetId());
        group->group_id = ReadWholeNumber(node->GetValue("group_id"));
        group->tolerance = ReadWholeNumber(node->GetValue("tolerance"));
        Groups().Add(group);
    }
}

FriendGroup* FindFriendGroup(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (FriendGroup* group : Groups())
    {
        if (group->name.Equals(name))
        {
            return group;
        }
    }
    return nullptr;
}

FriendGroup* GetFriendGroupByIndex(int index)
{
    return index >= 0 && index < Groups().Count() ? Groups()[index] : nullptr;
}

int GetNumberOfFriendGroups()
{
    return Groups().Count();
}

// Deletes the groups, so pointers handed out by the lookups, or kept by ActorFriendGroup, must not
// be followed afterwards.
void ClearFriendGroups()
{
    for (FriendGroup* group : Groups())
    {
        delete group;
    }
    Groups().Free();
}

// Null resets id and tolerance to 0, which leaves the actor friendly to just those with id 0.
void ActorFriendGroup::Set(const FriendGroup* newGroup)
{
    group = newGroup;
    group_id = newGroup != nullptr ? newGroup->group_id : 0;
    tolerance = newGroup != nullptr ? newGroup->tolerance : 0;
}

// Uses this side's tolerance alone, so friendship may be one-sided: id 10 with tolerance 5 accepts
// id 13, while id 13 with tolerance 0 rejects id 10.
bool ActorFriendGroup::IsFriendGroup(const ActorFriendGroup& other) const
{
    // In 64 bits: ids far apart must not wrap into friendship.
    int64_t difference = (int64_t)other.group_id - (int64_t)group_id;
    return (difference < 0 ? -difference : difference) <= (int64_t)tolerance;
}

bool ActorFriendGroup::IsFriendOf(const StageObject* actor) const
{
    const SOActor* a = SOActor_From(actor);
    return a != nullptr && IsFriendGroup(a->GetFriendGroup());
}

bool ActorQueryFilterFlags::Accept(const StageObject* actor) const
{
    return (mask & FlagsOf(actor)) != 0;
}

bool ActorQueryFilterInFriendGroup::Accept(const StageObject* actor) const
{
    return (mask & FlagsOf(actor)) != 0 && value != nullptr && value->IsFriendOf(actor);
}

// Not the plain opposite of the filter above: both require a flag from the mask, so an object that
// is no SOActor fails either way. Without a group to compare, this one accepts and the other
// rejects.
bool ActorQueryFilterNotInFriendGroup::Accept(const StageObject* actor) const
{
    return (mask & FlagsOf(actor)) != 0 && (value == nullptr || !value->IsFriendOf(actor));
}
