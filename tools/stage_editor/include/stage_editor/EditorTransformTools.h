// Tools that change where objects are: snapping of moved positions, the text clipboard, duplication to the
// pointer with children, and re-parenting that keeps objects in place in the world.
#pragma once

#include "cv/Array.h"
#include "cv/Matrix4.h"
#include "cv/Vector3.h"

class EditorSelection;
class Stage;
class StageObject;
class TextBuffer;

// Copied objects in stage-file text form and the centre of their world positions.
class StageClipboard
{
  public:
    StageClipboard() = default;
    ~StageClipboard();
    StageClipboard(const StageClipboard&) = delete;
    StageClipboard& operator=(const StageClipboard&) = delete;

    void Copy(Stage* stage, const Array<StageObject*>& objects);
    // The copied group centred on the point; false without a copy or when the text does not parse.
    bool Paste(Stage* stage, float x, float y);

    TextBuffer* text = nullptr;
    float centreX = 0.0f;
    float centreY = 0.0f;
};

namespace EditorTransformTools
{
// The point moved through a world matrix (translation in the last column).
Vector3 TransformPoint(const Matrix4& m, const Vector3& p);
// The snapping step: the cell size, or half of it (integer division) while SHIFT is held.
int SnapStep(int cellSize, bool half);
// A free move (mode 7) snaps x and y to the nearest multiple, halves away from zero; a move along x only
// (mode 8) or y only (mode 9) snaps that axis the same way; height moves (mode 10) never snap.
Vector3 SnapMovedPosition(const Vector3& position, int mode, int step);
// Clones of the selected objects (children with their parents) moved so that the first lands on the point,
// each keeping its height; the clones become the selection. Answers how many top-level clones were made.
int DuplicateSelected(Stage* stage, EditorSelection* selection, const Vector3& groundPoint);
// Clones every child of the source under the clone, recursively, at the children's own local positions.
void CloneChildren(Stage* stage, StageObject* source, StageObject* clone);
// Every selected object gets the parent (or none) while keeping its world position, turn about z and size.
void SetParentOfSelected(Stage* stage, EditorSelection* selection, StageObject* parent);
} // namespace EditorTransformTools
