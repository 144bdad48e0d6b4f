// The UI editor's undo history.
#include "framework/screens/UIEditorHistory.h"

#include <cstring>

#include "framework/screens/Screen.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

// Keeps the saved texts of one screen's UI set in the order they were taken. The position field
// counts the snapshots up to and including the shown one, so the shown text sits at position - 1
// and the next redo at position. AddSnapshot cuts off the redo tail and appends; Undo and Redo
// move position and let Restore rebuild the set from the stored text.
UIEditorHistory::UIEditorHistory()
{
    snapshots.shrinkOnRemove = true;
}

UIEditorHistory::~UIEditorHistory()
{
    Clear();
    snapshots.Free();
}

// Frees the snapshot and the text it owns but leaves position alone, so callers adjust it
// themselves.
void UIEditorHistory::RemoveAt(int index)
{
    Snapshot* snapshot = snapshots[index];
    snapshots.RemoveAt(index);
    delete snapshot->text;
    delete snapshot;
}

void UIEditorHistory::Clear()
{
    for (int i = snapshots.count - 1; i >= 0; --i)
    {
        RemoveAt(i);
    }
    snapshots.count = 0;
    position = 0;
}

void UIEditorHistory::ForgetScreen(const Screen* screen)
{
    for (Snapshot* snapshot : snapshots)
    {
        if (snapshot->screen == screen)
        {
            // Clear empties the array being walked, so the loop must end here.
            Clear();
            return;
        }
    }
}

const char* UIEditorHistory::GetSnapshotText(int index) const
{
    return index >= 0 && index < snapshots.count ? snapshots[index]->text->CStr() : nullptr;
}

Screen* UIEditorHistory::GetSnapshotScreen(int index) const
{
    return index >= 0 && index < snapshots.count ? snapshots[index]->screen : nullptr;
}

void UIEditorHistory::AddSnapshot(Screen* screen)
{
    if (screen == nullptr || screen->uiSet == nullptr)
    {
        return;
    }
    if (snapshots.count > 0 && snapshots[0]->screen != screen)
    {
        Clear();
    }
    TextBuffer* text = screen->uiSet->WriteToText();
    if (text == nullptr)
    {
        return;
    }
    if (position > 0)
    {
        const TextBuffer* shown = snapshots[position - 1]->text;
        if (shown->Length() == text->Length() && memcmp(shown->CStr(), text->CStr(), text->Length()) == 0)
        {
            // An unchanged text is dropped before the redo tail is cut, so redo stays possible.
            delete text;
            return;
        }
    }
    // With 5 snapshots and position 3, indices 4 and 3 go; the new one lands at index 3 and
    // position becomes 4.
    for (int i = snapshots.count - 1; i >= position; --i)
    {
        RemoveAt(i);
    }
    Snapshot* snapshot = new Snapshot();
    snapshot->screen = screen;
    snapshot->text = text;
    snapshots.Add(snapshot);
    ++position;
    if (snapshots.count > kMaxSnapshots)
    {
        RemoveAt(0);
        // Removing index 0 shifts the rest down by one, so position follows.
        --position;
    }
}

bool UIEditorHistory::Restore(int index)
{
    Snapshot* snapshot = snapshots[index];
    UISet* set = snapshot->screen != nullptr ? snapshot->screen->uiSet : nullptr;
    if (set == nullptr)
    {
        return false;
    }
    set->DeleteAllComps();
    if (!set->LoadFromText(snapshot->text->CStr()))
    {
        UI_Report(1, "UI editor could not restore a snapshot of '%s'.", snapshot->screen->GetName());
        return false;
    }
    return true;
}

bool UIEditorHistory::Undo()
{
    if (snapshots.count == 0 || position <= 1)
    {
        return false;
    }
    --position;
    return Restore(position - 1);
}

bool UIEditorHistory::Redo()
{
    if (position >= snapshots.count)
    {
        return false;
    }
    bool restored = Restore(position);
    ++position;
    return restored;
}
