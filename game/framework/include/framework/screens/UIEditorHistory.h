// The UI editor's undo history: snapshots of one screen's UI set written as UI-file text, oldest first.
#pragma once

#include "cv/Array.h"
#include "cv/TextBuffer.h"

class Screen;

class UIEditorHistory
{
  public:
    static constexpr int kMaxSnapshots = 30;

    UIEditorHistory();
    ~UIEditorHistory();
    UIEditorHistory(const UIEditorHistory&) = delete;
    UIEditorHistory& operator=(const UIEditorHistory&) = delete;

    // Records the screen's UI set unless it equals the shown snapshot; drops the redo branch.
    void AddSnapshot(Screen* screen);
    // Restore the snapshot before (after) the shown one; false when there is none.
    bool Undo();
    bool Redo();
    void Clear();
    // A screen that goes away takes the history along when the history is of that screen.
    void ForgetScreen(const Screen* screen);

    int GetPosition() const { return position; }
    int GetCount() const { return snapshots.count; }
    const char* GetSnapshotText(int index) const;
    Screen* GetSnapshotScreen(int index) const;

  private:
    struct Snapshot
    {
        Screen* screen = nullptr;
        TextBuffer* text = nullptr;
    };
    bool Restore(int index);
    void RemoveAt(int index);

    int position = 0;
    Array<Snapshot*> snapshots;
};
