#include "stage_editor/EditorUndoStack.h"

#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/TextBuffer.h"
#include "world/Stage.h"

EditorUndoStack::~EditorUndoStack() { Clear(); }

void EditorUndoStack::Clear()
{
    for (int i = 0; i < states.Count(); ++i)
    {
        delete states[i];
    }
    states.Free();
}

bool EditorUndoStack::Push(Stage* stage)
{
    if (stage == nullptr)
    {
        return false;
    }
    uint32_t t0 = CV_Core_GetTime();
    TextBuffer* state = stage->TakeSnapshot();
    if (state == nullptr)
    {
        CV_Core_Report(1, "Could not serialize the stage for undo.");
        return false;
    }
    if (states.Count() >= kMaxStates)
    {
        delete states[0];
        states.RemoveAt(0);
    }
    states.Add(state);
    CV_Core_DeveloperPrint("Undo state %d pushed in %d msecs", states.Count(), (int)(CV_Core_GetTime() - t0));
    return true;
}

bool EditorUndoStack::SetStageFromTopState(Stage* stage)
{
    if (stage == nullptr || states.Count() == 0)
    {
        return false;
    }
    return stage->RestoreSnapshot(states[states.Count() - 1]->CStr());
}

bool EditorUndoStack::Undo(Stage* stage)
{
    if (stage == nullptr || states.Count() == 0)
    {
        return false;
    }
    TextBuffer* top = states[states.Count() - 1];
    bool restored = stage->RestoreSnapshot(top->CStr());
    delete top;
    states.RemoveLast();
    return restored;
}
