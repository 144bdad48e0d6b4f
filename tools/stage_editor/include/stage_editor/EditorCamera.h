// The stage editor's view controller and selection: the eased main camera with its pan, zoom, orbit and
// centring, and the selected objects with the object under the cursor.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/KeyValue.h"
#include "cv/Vector3.h"

struct cv_event_t;
class Stage;
class StageObject;
class SOCamera;

enum StageEditorEnterMode
{
    STAGE_EDITOR_ENTER_NONE = 0,
    STAGE_EDITOR_ENTER_RESTART_STAGE = 1,
    STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE = 2,
};

// Input indices the editor reads.
enum
{
    EDITOR_KEY_SHIFT = 16,
    EDITOR_KEY_CONTROL = 17,
    EDITOR_KEY_SPACE = 32,
    EDITOR_KEY_LEFT = 37,
    EDITOR_KEY_UP = 38,
    EDITOR_KEY_RIGHT = 39,
    EDITOR_KEY_DOWN = 40,
    EDITOR_KEY_MOUSE_DELTA_X = 508,
    EDITOR_KEY_MOUSE_DELTA_Y = 509,
    EDITOR_KEY_MOUSE_LEFT = 510,
    EDITOR_KEY_MOUSE_MIDDLE = 512,
};

// Pitch limit of orbits and the fly camera: a thousandth of a radian short of straight up or down.
constexpr float kEditorPitchLimit = 1.5697963f;
// A pointer warp shows as a huge delta; such a frame is ignored.
constexpr float kEditorMaxMouseDelta = 500.0f;

class EditorCamera
{
  public:
    void Update(float dt);
    // True when the event was consumed.
    bool OnInputEvent(const cv_event_t* event, bool handled);
    void CenterStage();
    void UpdateOrbit(float dt);
    // Ends any drag or orbit and aims at the main camera's current position.
    void Stop();

    bool dragging = false;
    float dragStartScreen[2] = {0, 0};
    float dragCurrentScreen[2] = {0, 0};
    Vector3 dragStartCamera;
    bool orbiting = false;
    Vector3 orbitPivot;
    Vector3 orbitStartCamera;
    float orbitYaw = 0.0f;
    float orbitPitch = 0.0f;
    Vector3 targetPosition;
};

class EditorSelection
{
  public:
    EditorSelection();

    // The object under the cursor while the editor or its object picker is on top; null otherwise.
    StageObject* UpdateHover();
    // The object under a screen point with this selection's type filter (no screen checks).
    StageObject* PickAt(Stage* stage, float screenX, float screenY) const;
    uint32_t GetTypeMask() const;

    // Skips duplicates and the main camera.
    bool Add(StageObject* object);
    void RemoveAt(int index);
    bool Remove(StageObject* object);
    bool Contains(const StageObject* object) const;
    void Clear() { handles.Empty(); }
    // Selected objects that still resolve.
    int Count() const { return handles.Count(); }
    StageObject* Get(int index) const;
    StageObject* GetFirst() const { return handles.Count() > 0 ? handles[0].Get() : nullptr; }
    // Every object of the stage except the main camera, passing the type filter.
    void SelectAll(Stage* stage);
    void SelectAllOfType(Stage* stage, uint32_t kind);
    // Adds every object of an allowed kind whose world x and y lie in the rectangle (either corner order).
    void SelectInRectangle(Stage* stage, float x1, float y1, float x2, float y2);
    // Same kind and the same actor type, effect, decal, sound, marker name or light colour.
    static bool IsLike(StageObject* candidate, StageObject* object);
    void SelectAllLike(Stage* stage, StageObject* object);
    // The stage view's pointer: a click selects (SHIFT adds or removes, ALT boxes), a drag boxes or moves
    // the selection. True when the event was consumed.
    bool HandlePointer(Stage* stage, const cv_event_t* event);
    // One pointer step of a move (states 7 to 10): free, along x or y, or lifted by the pointer's vertical
    // motion; snapped to the grid while snapping is on or CONTROL is held; stacked on what lies below while
    // A is held or the engine setting asks for it.
    void MoveGrabbed(Stage* stage, float px, float py);
    // The grab offset and the pointer's height from the pivot at its height (a move's axis changed).
    void Regrab(Stage* stage, float px, float py);
    // Every selected object onto the actor hit under the pointer, or onto the ground there.
    void DropToSurface(Stage* stage, float px, float py);
    // Deletable selected objects leave the stage; answers how many.
    int DeleteSelected(Stage* stage);
    // Drops handles whose objects are gone.
    void Update(float dt);

    // 0 idle, 1 box selection, 7 moving the selection.
    uint32_t state = 0;
    StageObject* hovered = nullptr;
    Vector3 boxStart;
    Vector3 boxEnd;
    StageObjectHandle grabPivot;
    Vector3 grabOffset;
    float lastPointerY = 0.0f;
    // The editor's snap-to-grid setting ("Setting_SnapToGrid").
    bool snapToGrid = false;
    bool typeFilter[8] = {true, true, true, true, true, true, true, true};
    Array<StageObjectHandle> handles;
};

// The mean bounds centre of the editor's selection, or a point 1000 units ahead of the main camera.
Vector3 GetStageEditorFocusPoint();
// The focus point of a given selection on a stage (what GetStageEditorFocusPoint uses).
Vector3 ComputeSelectionFocusPoint(Stage* stage, const EditorSelection& selection);
// The current stage's main camera, or null.
SOCamera* GetEditorMainCamera();
