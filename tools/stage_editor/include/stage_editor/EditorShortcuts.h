// The stage editor's keyboard shortcuts: which action a key press means, in the order the keys are tested,
// and the small selection edits they start (decal sort layers, paste selecting what it made).
#pragma once

#include "cv/Array.h"

class EditorSelection;
class Stage;
class StageClipboard;
class StageObject;

enum EditorShortcut
{
    EDITOR_SHORTCUT_NONE = 0,
    EDITOR_SHORTCUT_LEAVE_FOR_TEST_PLAY,
    EDITOR_SHORTCUT_DECAL_LAYER_UP,
    EDITOR_SHORTCUT_DECAL_LAYER_DOWN,
    EDITOR_SHORTCUT_COPY,
    EDITOR_SHORTCUT_PASTE,
    EDITOR_SHORTCUT_PICK_PARENT,
    EDITOR_SHORTCUT_SELECTION_FILTERS,
    EDITOR_SHORTCUT_ENGINE_SETTINGS,
    EDITOR_SHORTCUT_FLY_MODE,
    EDITOR_SHORTCUT_SAVE,
    EDITOR_SHORTCUT_UNDO,
    EDITOR_SHORTCUT_REDO,
    EDITOR_SHORTCUT_SELECT_ALL,
    EDITOR_SHORTCUT_SELECT_NONE,
    EDITOR_SHORTCUT_DELETE,
    EDITOR_SHORTCUT_DUPLICATE,
};

namespace EditorShortcuts
{
constexpr int kEscape = 27;
constexpr int kPageUp = 33;
constexpr int kPageDown = 34;
constexpr int kDelete = 46;

// NONE leaves the key to the stage view's tools (G, S, R, D, M and the axis keys). While an edit box has the
// focus only ESCAPE counts.
EditorShortcut Map(int key, bool control, bool shift, bool editBoxFocused);
// Every selected decal's sort layer moved by the step and kept within 0..2; answers how many changed.
int MoveSelectedDecalLayers(EditorSelection* selection, int step);
// Pastes the clipboard at the point and selects exactly the objects the paste made; answers how many.
int PasteAndSelect(Stage* stage, EditorSelection* selection, StageClipboard* clipboard, float x, float y);
} // namespace EditorShortcuts
