/*
 * Runs a stack of actions in which the top one alone gets updates and messages. An action marks
 * itself done, and the stack's Update then pops it, pushes its follow-up, does both or, if neither
 * was asked for, keeps it. The stack owns pushed actions, as an action owns its queued follow-up.
 */
#include "actors/brains/AIAction.h"

AIAction::~AIAction()
{
    delete next_action;
    next_action = nullptr;
}

void AIAction::FinishAndPop()
{
    done = true;
    pop_when_done = true;
}

void AIAction::FinishWith(AIAction* next)
{
    // Queuing the same action twice must not free it; passing null cancels whatever was queued.
    if (next_action != next)
    {
        delete next_action;
    }
    next_action = next;
    done = true;
}

AIActionStack::~AIActionStack()
{
    Clear();
}

void AIActionStack::Push(SOActor* actor, AIAction* action)
{
    if (action == nullptr)
    {
        return;
    }
    actions.Add(action);
    action->OnEnter(actor);
}

void AIActionStack::Pop(SOActor* actor)
{
    if (actions.Count() == 0)
    {
        return;
    }
    AIAction* top = actions[actions.Count() - 1];
    if (top != nullptr)
    {
        top->OnExit(actor);
    }
    actions.RemoveAt(actions.Count() - 1);
    delete top;
}

void AIActionStack::Update(SOActor* actor, ActorInput* input, float dt)
{
    AIAction* top = Top();
    if (top == nullptr)
    {
        return;
    }
    if (!top->done)
    {
        top->Update(actor, input, dt);
        if (!top->done)
        {
            return;
        }
    }
    // Taken out before Pop, because deleting top would also delete next_action. Clearing done lets
    // an action that stays on the stack run again.
    AIAction* next = top->next_action;
    bool pop = top->pop_when_done;
    top->done = false;
    top->pop_when_done = false;
    top->next_action = nullptr;
    if (pop)
    {
        Pop(actor);
        if (next != nullptr)
        {
            Push(actor, next);
        }
        else if (AIAction* resumed = Top())
        {
            resumed->OnResume(actor);
        }
        return;
    }
    if (next != nullptr)
    {
        Push(actor, next);
    }
}

void AIActionStack::SendMessage(SOActor* actor, const StageMessage& message)
{
    if (AIAction* top = Top())
    {
        top->OnMessage(actor, message);
    }
}

void AIActionStack::Clear()
{
    // Unlike Pop, this calls no OnExit.
    for (AIAction* action : actions)
    {
        delete action;
    }
    actions.Empty();
}
