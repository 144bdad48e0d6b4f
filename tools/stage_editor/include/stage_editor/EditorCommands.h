// The editing operations behind the stage editor's buttons and keys, on a stage with a selection and an undo
// stack. Every edit pushes an undo point first, except when a running stage is edited in place.
#pragma once

#include <cstdint>

#include "cv/String.h"
#include "cv/Vector3.h"
#include "stage_editor/EditorCamera.h"
#include "stage_editor/EditorUndoStack.h"

class Stage;
class StageObject;

class EditorCommands
{
  public:
    EditorCommands(EditorSelection* selection, EditorUndoStack* undoStack, StageEditorEnterMode* enterMode)
        : selection(selection), undoStack(undoStack), enterMode(enterMode)
    {
    }

    // An undo point unless a running stage is edited in place.
    void PushUndoPoint(Stage* stage);
    // Back to the state before the latest change; the selection is emptied (its objects are rebuilt). The
    // stage is recorded first, so a change made after the last undo point is what goes (and can be redone).
    bool Undo(Stage* stage);
    bool Redo(Stage* stage);

    // A new object of the kind at the position, selected alone; null when the stage refuses it.
    StageObject* CreateObject(Stage* stage, uint32_t kind, const Vector3& position);
    // Copies of the selected objects, offset, which become the selection; answers how many.
    int DuplicateSelected(Stage* stage, const Vector3& offset);
    int DeleteSelected(Stage* stage);
    // Each selected object without a selected ancestor (children follow their parent).
    int MoveSelected(Stage* stage, const Vector3& offset);
    int RotateSelected(Stage* stage, float angle);
    // Scale multiplied by the factor; a factor that is not positive is refused.
    int ScaleSelected(Stage* stage, float factor);
    // Moves the first selected object to a position ("x,y,z" as the set-position screen answers).
    bool SetSelectedPosition(Stage* stage, const char* text);
    // Every ground cell loses its tile.
    void ClearAllGroundTiles(Stage* stage);

    // The object list line of an object: id, then its kind's detail, then its name, each followed by a space.
    // False for objects the list leaves out (actors without a type).
    static bool FormatObjectLine(StageObject* object, String* line);
    // An empty filter matches; otherwise the text occurs in the name, the lower-case kind name, the serial,
    // a light's lower-case type, an actor's type name or display name, or a key-value name.
    static bool MatchesObjectFilter(StageObject* object, const char* filter);
    // "x,y,z" with integers; missing or overlong parts read as 0.
    static Vector3 ParsePosition(const char* text);

  private:
    bool HasSelectedAncestor(StageObject* object) const;

    EditorSelection* selection;
    EditorUndoStack* undoStack;
    StageEditorEnterMode* enterMode;
};
