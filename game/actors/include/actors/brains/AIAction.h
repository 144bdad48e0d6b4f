// The AI actions through which the monster and player brains sequence their modes (chase, attack, the
// player's default), and the per-actor stack that runs them.
#pragma once

#include "cv/Array.h"

class SOActor;
struct ActorInput;
struct StageMessage;

class AIAction
{
  public:
    AIAction() = default;
    // Deletes a next action that was never pushed.
    virtual ~AIAction();
    AIAction(const AIAction&) = delete;
    AIAction& operator=(const AIAction&) = delete;

    virtual void Update(SOActor* actor, ActorInput* input, float dt) = 0;
    virtual void OnMessage(SOActor* actor, const StageMessage& message) { (void)actor, (void)message; }
    virtual void OnEnter(SOActor* actor) { (void)actor; }
    virtual void OnExit(SOActor* actor) { (void)actor; }
    virtual void OnResume(SOActor* actor) { (void)actor; }

    // done and pop_when_done: the stack removes the action after its update.
    void FinishAndPop();
    // Replaces (deletes) any next action already set; done, pop_when_done unchanged.
    void FinishWith(AIAction* next);

    bool done = false;
    bool pop_when_done = false;
    // Owned until the stack pushes it.
    AIAction* next_action = nullptr;
};

// The base of the game's own actions.
class MageAIAction : public AIAction
{
};

// Owns its actions; the top is the last element.
class AIActionStack
{
  public:
    AIActionStack() = default;
    ~AIActionStack();
    AIActionStack(const AIActionStack&) = delete;
    AIActionStack& operator=(const AIActionStack&) = delete;

    // Appends the action (null is ignored) and calls its OnEnter.
    void Push(SOActor* actor, AIAction* action);
    // The top's OnExit, then it is removed and deleted; nothing on an empty stack.
    void Pop(SOActor* actor);
    // The top's update, then what its done, pop_when_done and next_action ask for.
    void Update(SOActor* actor, ActorInput* input, float dt);
    // To the top action; nothing when empty.
    void SendMessage(SOActor* actor, const StageMessage& message);
    // Deletes every action without OnExit.
    void Clear();

    int Count() const { return actions.Count(); }
    AIAction* Top() const { return actions.Count() > 0 ? actions[actions.Count() - 1] : nullptr; }
    AIAction* Get(int index) const
    {
        return index >= 0 && index < actions.Count() ? actions[index] : nullptr;
    }

  private:
    Array<AIAction*> actions;
};
