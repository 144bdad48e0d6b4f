// Serialized stage states for the editor's undo, newest on top.
#pragma once

#include "cv/Array.h"

class Stage;
class TextBuffer;

class EditorUndoStack
{
  public:
    // Old states beyond this are dropped: every state is a whole stage file.
    static constexpr int kMaxStates = 64;

    EditorUndoStack() = default;
    ~EditorUndoStack();
    EditorUndoStack(const EditorUndoStack&) = delete;
    EditorUndoStack& operator=(const EditorUndoStack&) = delete;

    bool Push(Stage* stage);
    // Rebuilds the stage from the top state (kept); false without a state or when it does not parse.
    bool SetStageFromTopState(Stage* stage);
    // Restores the state pushed before the latest edit and drops it.
    bool Undo(Stage* stage);
    int Count() const { return states.Count(); }
    void Clear();

  private:
    Array<TextBuffer*> states;
};
