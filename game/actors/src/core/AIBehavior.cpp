/*
 * Manages AI behaviors as registered prototypes and runs the list of behaviors bound to an actor.
 * The registry owns its prototypes, and InitializePrototypes prepares them. Binding puts a
 * shareable behavior into the actor's list as it is and a fresh clone of any other, and releasing
 * deletes just the clones. The remaining list functions pass start, update and message calls to
 * the bound behaviors in list order.
 */
#include "actors/core/AIBehavior.h"

#include <cmath>

#include "actors/ActorsLog.h"
#include "actors/core/ClassTable.h"

AIBehavior::AIBehavior(const char* name, uint32_t flags) : name(name), flags(flags) {}

AIBehavior::~AIBehavior() = default;

// Copies the state common to all behaviors; fields of a derived class are up to its own Clone.
// Clearing first drops parameters the clone already holds.
void AIBehavior::CopyBaseTo(AIBehavior* clone) const
{
    clone->name = name;
    clone->enabled = enabled;
    clone->flags = flags;
    clone->parameters.Clear();
    clone->parameters.CopyFrom(&parameters);
}

// ---------------------------------------------------------------------------------------------------------

AIBehaviorRegistry::~AIBehaviorRegistry()
{
    Clear();
}

AIBehaviorRegistry& AIBehaviorRegistry::Global()
{
    static AIBehaviorRegistry registry;
    return registry;
}

// Takes ownership: Clear deletes the prototype, so it has to be allocated with new and registered
// once.
void AIBehaviorRegistry::Register(AIBehavior* prototype)
{
    if (prototype != nullptr)
    {
        prototypes.Add(prototype);
    }
}

AIBehavior* AIBehaviorRegistry::Find(const char* name) const
{
    if (AIBehavior* prototype = ClassTable_FindRegistered(prototypes, name))
    {
        return prototype;
    }
    ActorsReport(1, "Unknown SOActor AI Behavior '%s'.", name != nullptr ? name : "(null)");
    return nullptr;
}

// Same lookup as Find, but an unknown name is not reported.
bool AIBehaviorRegistry::Has(const char* name) const
{
    return ClassTable_FindRegistered(prototypes, name) != nullptr;
}

AIBehavior* AIBehaviorRegistry::GetByIndex(int index) const
{
    return index >= 0 && index < prototypes.count ? prototypes[index] : nullptr;
}

void AIBehaviorRegistry::InitializePrototypes()
{
    for (AIBehavior* p : prototypes)
    {
        // Parameters are declared first so that they exist when Reset runs.
        p->DeclareParameters();
        p->Reset();
    }
}

void AIBehaviorRegistry::Clear()
{
    for (AIBehavior* p : prototypes)
    {
        delete p;
    }
    prototypes.Free();
}

// ---------------------------------------------------------------------------------------------------------

void AIBehaviorList_Bind(const Array<AIBehavior*>& typeList, Array<AIBehavior*>* actorList)
{
    // Frees clones from an earlier binding. The two lists must be different arrays, since this
    // empties the actor's list.
    AIBehaviorList_Release(actorList);
    for (AIBehavior* b : typeList)
    {
        // Null entries and failed clones are left out, so the functions that walk a bound list do
        // not test for null.
        if (b == nullptr)
        {
            continue;
        }
        if (b->IsShareable())
        {
            actorList->Add(b);
            continue;
        }
        AIBehavior* clone = b->Clone();
        if (clone != nullptr)
        {
            clone->Reset();
            actorList->Add(clone);
        }
    }
}

// Asks each behavior whether it is shareable, so shared ones must still be alive when the list is
// released.
void AIBehaviorList_Release(Array<AIBehavior*>* actorList)
{
    for (AIBehavior* b : *actorList)
    {
        // Shared objects stay with the type.
        if (b != nullptr && !b->IsShareable())
        {
            delete b;
        }
    }
    actorList->Empty();
}

// Disabled behaviors get this call too, unlike updates and messages.
void AIBehaviorList_GameStart(const Array<AIBehavior*>& list, SOActor* actor)
{
    for (AIBehavior* b : list)
    {
        b->OnGameStart(actor);
    }
}

void AIBehaviorList_Update(const Array<AIBehavior*>& list, SOActor* actor, float dt, Vector3* movement)
{
    Vector3 sum;
    for (AIBehavior* b : list)
    {
        if (!b->enabled)
        {
            continue;
        }
        b->Update(actor, dt);
        // Steering is read after Update, so it reflects this step's state.
        if (b->Steers())
        {
            Vector3 s = b->GetSteering(actor);
            sum.x += s.x;
            sum.y += s.y;
            sum.z += s.z;
        }
    }
    float length = sqrtf(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
    // Limits the combined steering to length 1 and leaves shorter sums alone. (1,0,0) plus (0,1,0)
    // has length 1.41 and becomes about (0.71, 0.71, 0). The result replaces whatever movement
    // held.
    if (length > 1.0f)
    {
        sum.x /= length;
        sum.y /= length;
        sum.z /= length;
    }
    *movement = sum;
}

void AIBehaviorList_DeliverMessage(const Array<AIBehavior*>& list, SOActor* actor,
                                   const StageMessage& message)
{
    for (AIBehavior* b : list)
    {
        if (b->enabled && b->ReceivesMessages())
        {
            b->OnMessage(actor, message);
        }
    }
}

// Changes every behavior with this name and returns how many matched, including those already in
// that state. A shared behavior is one object, so the change reaches the other actors bound to it.
int AIBehaviorList_SetEnabled(const Array<AIBehavior*>& list, const char* name, bool enabled)
{
    int found = 0;
    for (AIBehavior* b : list)
    {
        if (name != nullptr && b->name.Equals(name))
        {
            b->enabled = enabled;
            ++found;
        }
    }
    return found;
}
