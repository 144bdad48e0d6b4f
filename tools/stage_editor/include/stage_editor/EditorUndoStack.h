// Undo and redo by whole-stage snapshots: each state is the stage's file text and the file name it goes by.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"

class Stage;
class TextBuffer;

struct EditorUndoState
{
    String stageName;
    TextBuffer* snapshot = nullptr;
};

class EditorUndoStack
{
  public:
    // Every state is a whole stage file: old ones go beyond this.
    static constexpr int kMaxStates = 30;

    EditorUndoStack() = default;
    ~EditorUndoStack();
    EditorUndoStack(const EditorUndoStack&) = delete;
    EditorUndoStack& operator=(const EditorUndoStack&) = delete;

    // Records the stage unless it equals the current state; drops the redo states. False when nothing was
    // stored.
    bool Push(Stage* stage);
    // Steps back to the state below the current one; false when there is none.
    bool Pop(Stage* stage);
    bool Redo(Stage* stage);
    // Restores the current state again.
    bool SetStageFromTopState(Stage* stage);
    void RemoveAt(int position);
    void Clear();

    int Count() const { return states.Count(); }
    // States up to and including the current one.
    int GetIndex() const { return index; }
    uint32_t GetPushCount() const { return pushCount; }

  private:
    bool Restore(Stage* stage, const EditorUndoState* state);

    Array<EditorUndoState*> states;
    int index = 0;
    uint32_t pushCount = 0;
};
