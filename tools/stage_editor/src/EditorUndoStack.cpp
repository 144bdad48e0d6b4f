/*
 * Keeps the undo history as a list of complete stage snapshots. The index counts the states up to
 * and including the current one, so states[index - 1] is current and states[index] is the next
 * redo. Push drops the redo states and appends, while Pop and Redo move the index and rebuild the
 * stage through Restore.
 */
#include "stage_editor/EditorUndoStack.h"

#include <cstring>

#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/TextBuffer.h"
#include "world/Camera.h"
#include "world/Stage.h"

EditorUndoStack::~EditorUndoStack()
{
    Clear();
}

// The stack owns both the state and its snapshot text, so both are deleted here. The index is left
// alone; callers adjust it.
void EditorUndoStack::RemoveAt(int position)
{
    if (position < 0 || position >= states.Count())
    {
        return;
    }
    delete states[position]->snapshot;
    delete states[position];
    states.RemoveAt(position);
}

void EditorUndoStack::Clear()
{
    while (states.Count() > 0)
    {
        RemoveAt(states.Count() - 1);
    }
    states.Free();
    index = 0;
}

// Returns true only when a state was added. A stage equal to the current state, in file name and
// text, is dropped before the redo states are cut, so pushing without a change keeps redo
// possible.
bool EditorUndoStack::Push(Stage* stage)
{
    if (stage == nullptr)
    {
        return false;
    }
    TextBuffer* snapshot = stage->TakeSnapshot();
    if (snapshot == nullptr)
    {
        CV_Core_Report(1, "Could not serialize the stage for undo.");
        return false;
    }
    if (states.Count() > 0 && index > 0)
    {
        const EditorUndoState* current = states[index - 1];
        if (strcmp(current->stageName.CStr(), stage->fileName.CStr()) == 0 &&
            strcmp(current->snapshot->CStr(), snapshot->CStr()) == 0)
        {
            delete snapshot;
            return false;
        }
    }
    ++pushCount;
    uint32_t t0 = CV_Core_GetTime();
    for (int i = states.Count() - 1; i >= index; --i)
    {
        RemoveAt(i);
    }
    EditorUndoState* state = new EditorUndoState();
    state->stageName = stage->fileName;
    state->snapshot = snapshot;
    states.Add(state);
    if (states.Count() > kMaxStates)
    {
        // The oldest state goes and every position shifts down by one, so the index moves with it
        // before the new state is counted.
        RemoveAt(0);
        --index;
    }
    ++index;
    uint32_t elapsed = CV_Core_GetTime() - t0;
    if (elapsed >= 301)
    {
        CV_Core_DeveloperPrint("Undo push #%d took %d msecs (state size %dKiB, stack size %d index %d)",
                               (int)pushCount, (int)elapsed, (int)(strlen(snapshot->CStr()) / 1024),
                               states.Count(), index);
    }
    return true;
}

bool EditorUndoStack::Restore(Stage* stage, const EditorUndoState* state)
{
    // The view stays where the user left it; only the content changes.
    SOCamera saved;
    SOCamera* main = dynamic_cast<SOCamera*>(stage->GetMainCamera());
    if (main != nullptr)
    {
        saved.Reset();
        saved.CopyFrom(main);
    }
    bool restored = stage->RestoreSnapshot(state->snapshot->CStr());
    stage->fileName = state->stageName;
    SOCamera* rebuilt = dynamic_cast<SOCamera*>(stage->GetMainCamera());
    // The old camera pointer is only tested for null here, as the restore may have replaced the
    // object it pointed to.
    if (main != nullptr && rebuilt != nullptr)
    {
        rebuilt->CopyFrom(&saved);
        rebuilt->UpdateTransform();
    }
    return restored;
}

bool EditorUndoStack::SetStageFromTopState(Stage* stage)
{
    if (stage == nullptr || states.Count() == 0 || index < 1)
    {
        return false;
    }
    uint32_t t0 = CV_Core_GetTime();
    bool restored = Restore(stage, states[index - 1]);
    CV_Core_DeveloperPrint("Undo SetStageFromTopState took %d msecs", (int)(CV_Core_GetTime() - t0));
    return restored;
}

// The first state cannot be popped, as nothing lies before it. With three states and index 3, the
// index becomes 2 and states[1] is restored; Redo then restores states[2] and sets 3 again.
bool EditorUndoStack::Pop(Stage* stage)
{
    if (stage == nullptr || states.Count() == 0 || index <= 1)
    {
        return false;
    }
    uint32_t t0 = CV_Core_GetTime();
    --index;
    bool restored = Restore(stage, states[index - 1]);
    uint32_t elapsed = CV_Core_GetTime() - t0;
    if (elapsed > 300)
    {
        CV_Core_DeveloperPrint("Undo pop took %d msecs (size %d index %d)", (int)elapsed, states.Count(),
                               index);
    }
    return restored;
}

bool EditorUndoStack::Redo(Stage* stage)
{
    if (stage == nullptr || states.Count() == 0 || index >= states.Count())
    {
        return false;
    }
    uint32_t t0 = CV_Core_GetTime();
    bool restored = Restore(stage, states[index]);
    ++index;
    CV_Core_DeveloperPrint("Undo redo took %d msecs", (int)(CV_Core_GetTime() - t0));
    return restored;
}
