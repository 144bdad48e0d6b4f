// The base of the reusable pieces of actor logic that the behavioural brains run, and the registry of
// behaviour prototypes by name.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/KeyValueStore.h"
#include "cv/String.h"
#include "cv/Vector3.h"

class SOActor;
class ActorType;
class DMNode;
struct StageMessage;

class AIBehavior
{
  public:
    enum : uint32_t
    {
        // GetSteering is added to the actor's movement each frame.
        FLAG_STEERING = 1,
        // OnMessage is called for the actor's messages.
        FLAG_MESSAGES = 2,
    };

    AIBehavior(const char* name, uint32_t flags);
    virtual ~AIBehavior();
    AIBehavior(const AIBehavior&) = delete;
    AIBehavior& operator=(const AIBehavior&) = delete;

    virtual bool IsShareable() const { return true; }
    virtual void Reset() {}
    // On the prototype, after its clone joined a type.
    virtual void OnAddedToActorType(ActorType* type, const DMNode* node) { (void)type, (void)node; }
    // A new object of the class with the same name, enabled flag, flags, parameters and own fields.
    virtual AIBehavior* Clone() const = 0;
    // Once per prototype at framework start: the class's parameters with their defaults, marked for saving.
    virtual void DeclareParameters() {}
    // Reaches every behaviour of the actor, enabled or not.
    virtual void OnGameStart(SOActor* actor) { (void)actor; }
    virtual Vector3 GetSteering(SOActor* actor)
    {
        (void)actor;
        return Vector3();
    }
    virtual void Update(SOActor* actor, float dt) { (void)actor, (void)dt; }
    virtual void OnMessage(SOActor* actor, const StageMessage& message) { (void)actor, (void)message; }

    bool Steers() const { return (flags & FLAG_STEERING) != 0; }
    bool ReceivesMessages() const { return (flags & FLAG_MESSAGES) != 0; }

    // The registration name, which is the node id in AI_BEHAVIORS.
    String name;
    // A disabled behaviour is neither updated, asked for steering nor told of messages.
    bool enabled = true;
    uint32_t flags = 0;
    KeyValueStore parameters;

  protected:
    // Copies name, enabled flag, flags and parameters into a clone.
    void CopyBaseTo(AIBehavior* clone) const;
};

// The base of a behaviour class whose own fields are gathered in State: its Clone copies the base's fields
// and the whole State, so a field added to State is cloned with no further code. What a clone must not
// take over (an object of one actor, a pointer into the prototype's own store) stays out of State, in
// the class itself.
template <typename Derived, typename State> class AIBehaviorWithState : public AIBehavior, public State
{
  public:
    using AIBehavior::AIBehavior;
    AIBehavior* Clone() const override
    {
        Derived* clone = new Derived();
        CopyBaseTo(clone);
        static_cast<State&>(*clone) = static_cast<const State&>(*this);
        return clone;
    }
};

// The State of a class without fields of its own.
struct AIBehaviorNoState
{
};

// Prototypes in registration order; owns them.
class AIBehaviorRegistry
{
  public:
    AIBehaviorRegistry() = default;
    ~AIBehaviorRegistry();
    AIBehaviorRegistry(const AIBehaviorRegistry&) = delete;
    AIBehaviorRegistry& operator=(const AIBehaviorRegistry&) = delete;

    static AIBehaviorRegistry& Global();

    // Takes ownership (name and flags already set); null is ignored.
    void Register(AIBehavior* prototype);
    // The first prototype of that name (exact); otherwise a report (also for null) and null.
    AIBehavior* Find(const char* name) const;
    // Whether a prototype of that name is registered (no report).
    bool Has(const char* name) const;
    int GetCount() const { return prototypes.count; }
    AIBehavior* GetByIndex(int index) const;
    // Framework start, after every registration: DeclareParameters then Reset on each prototype.
    void InitializePrototypes();
    void Clear();

  private:
    Array<AIBehavior*> prototypes;
};

// An actor's behaviour list as its brain runs it.

// The actor's list from its type's: shareable objects are used directly, any other is cloned and Reset.
void AIBehaviorList_Bind(const Array<AIBehavior*>& typeList, Array<AIBehavior*>* actorList);
// Destroys the actor's own clones (the objects that are not shareable) and empties the list.
void AIBehaviorList_Release(Array<AIBehavior*>* actorList);
// OnGameStart on every behaviour, enabled or not.
void AIBehaviorList_GameStart(const Array<AIBehavior*>& list, SOActor* actor);
// One frame: movement zeroed; each enabled behaviour in order is updated and, when it steers, adds its
// steering; a result longer than 1 is scaled to length 1.
void AIBehaviorList_Update(const Array<AIBehavior*>& list, SOActor* actor, float dt, Vector3* movement);
// The message to each enabled behaviour that receives messages, in order.
void AIBehaviorList_DeliverMessage(const Array<AIBehavior*>& list, SOActor* actor,
                                   const StageMessage& message);
// Switches every behaviour of that name on or off; returns how many were found.
int AIBehaviorList_SetEnabled(const Array<AIBehavior*>& list, const char* name, bool enabled);
