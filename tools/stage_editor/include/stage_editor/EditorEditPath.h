// The edit path sub-screen: a key-value path's points over the current stage, added, inserted into the
// segment under the pointer, dragged (alone or all together), deleted and given values, then sent back as
// text to the screen below.
#pragma once

#include "cv/Array.h"
#include "cv/KeyValuePath.h"
#include "cv/String.h"
#include "cv/Vector3.h"
#include "framework/screens/Screen.h"
#include "stage_editor/EditorCamera.h"

// The points and their editing, free of the screen.
class EditorPathPoints
{
  public:
    EditorPathPoints() = default;
    ~EditorPathPoints() { Clear(); }
    EditorPathPoints(const EditorPathPoints&) = delete;
    EditorPathPoints& operator=(const EditorPathPoints&) = delete;

    void Clear();
    // One point per ";"-separated part; an empty part repeats the position before it, without values.
    void SetFromText(const char* text);
    // The points' texts joined with ";"; empty for no points.
    String ToText() const;
    // The first segment whose distance from the screen point is below 6 pixels, -1 for none; the screen
    // positions are those of the points, in order.
    static int FindSegmentNear(const Array<Vector3>& screenPoints, float x, float y);
    // A point without values after the segment's start (or at the end for -1); answers its index.
    int InsertPoint(const Vector3& position, int segment);
    // Nothing on an empty path or a missing index.
    void RemoveLast();
    void RemoveAt(int index);
    void MoveAll(float dx, float dy);
    // The point to the ground position, z 0; with snapping to the nearest multiple of the step (halves away
    // from zero).
    void MovePoint(int index, float x, float y, float snapStep);

    Array<PathPoint> points;
};

class ScreenStageEditorEditPath : public Screen
{
  public:
    static constexpr int kLongPathLength = 2048;

    ScreenStageEditorEditPath();
    bool Preload() override;
    void Draw() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    int FindSegmentNear(float x, float y) const;
    void InsertPoint(const Vector3& position);
    // The first point less than 8 pixels from the screen point, -1 for none.
    int FindPointNear(float x, float y) const;
    // The path under the return key to the screen below (no value for an empty path).
    void SendPath();

    EditorPathPoints path;
    String returnKey = String("EditPath");
    int index = -1;
    bool draggingPath = false;
    float dragAnchor[2] = {0.0f, 0.0f};
    EditorCamera camera;
};
