// The per-frame scale, rotate and height drags of the selection: every frame works from the transforms
// saved when the drag started, so moving the pointer back gives the start state again.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Vector3.h"
#include "world/StageObject.h"

class EditorSelection;
class SOMarker;
class Stage;

enum EditorTransformMode : int32_t
{
    EDITOR_TRANSFORM_NONE = 0,
    EDITOR_TRANSFORM_ROTATE_X = 2,
    EDITOR_TRANSFORM_ROTATE_Y = 3,
    EDITOR_TRANSFORM_ROTATE_Z = 4,
    EDITOR_TRANSFORM_SCALE = 5,
    EDITOR_TRANSFORM_HEIGHT = 6,
};

struct EditorDragKeys
{
    bool control = false;
    bool shift = false;
    bool space = false;
};

class EditorTransformDrag
{
  public:
    // An angle in whole 1/65536 turns, wrapped into -pi .. pi.
    static float ReduceAngle(float angle);
    // The scale factor for a pointer distance d from the pivot, with k = 1 / start distance (10 below
    // 0.001); CONTROL cuts it to tenths, and factors of 0.01 or less become 0.1.
    static float ScaleFactor(float distance, float startDistance, bool control);
    // The turn from the anchor's direction to the pointer's around the pivot; CONTROL cuts it to 45 degrees.
    static float RotationDelta(const Vector3& pivot, const Vector3& anchor, const Vector3& pointer,
                               bool control);

    // Saves the transforms of the selected objects; an empty selection starts nothing (mode 0).
    void Begin(EditorSelection* selection, int32_t newMode, const Vector3& groundAnchor);
    void End() { mode = EDITOR_TRANSFORM_NONE; }
    // A box keeps its proportions at 2 d wide; a cylinder gets the radius d and the height 10.
    static void ResizeMarkerCollider(SOMarker* marker, float d);
    // The saved world position of one object, or the mean of those that move.
    Vector3 GetPivot(EditorSelection* selection) const;
    // One frame with the ground point under the pointer.
    void Update(Stage* stage, EditorSelection* selection, const Vector3& ground, const EditorDragKeys& keys);

    int32_t mode = EDITOR_TRANSFORM_NONE;
    Vector3 anchor;
    Array<StageObjectTransform> savedTransforms;

  private:
    // Selected, existing and without a selected parent.
    static bool Moves(EditorSelection* selection, StageObject* object);
    void UpdateScale(Stage* stage, EditorSelection* selection, const Vector3& ground,
                     const EditorDragKeys& keys);
    void UpdateRotate(Stage* stage, EditorSelection* selection, const Vector3& ground,
                      const EditorDragKeys& keys);
    void UpdateHeight(Stage* stage, EditorSelection* selection, const Vector3& ground,
                      const EditorDragKeys& keys);
};
