// The on-screen touch controls: two sticks and a few buttons laid out by "virtual-controls.xml", held by
// touches, read by the input manager and drawn over the screens. Positions are kept in reference units and
// mapped to pixels through the UI context.
#pragma once

#include <cstdint>
#include <vector>

#include "cv/String.h"

// The header handles these types only through pointers, so forward declarations are enough and the
// engine headers stay out of its users.
struct cv_bitmap_t;
struct cv_event_t;

struct VirtualControl
{
    int32_t shape = 0; // 0 circle, 1 rectangle
    String name;
    String tags;
    bool held = false;
    float touchPosition[2] = {0, 0};
    float position[2] = {0, 0};
    float defaultPosition[2] = {0, 0};
    float innerRadius = 40;
    float outerRadius = 60;
    float positioningRadius = 40;
    float rectangleWidth = 60;
    float rectangleHeight = 60;
    float deadZoneMargin = 0;
    // Starts at -1, which can never be an index into the touch slots (0 to 7).
    int32_t touchId = -1;
    bool highlighted = false;
    // Plain pointers, and the struct has no destructor of its own: deleting a control does not
    // release panel or dot, and copying one makes both copies refer to the same bitmaps.
    cv_bitmap_t* panel = nullptr;
    cv_bitmap_t* dot = nullptr;
    bool allowTouchToLeave = false;
    bool allowTouchStartOutside = false;
    bool allowMovingStickWithinMargin = false;
    bool enabled = true;
    bool doubleTapEnabled = true;
    String doubleTapId;
    bool doubleTapArmed = false;
    int32_t armTime = 0;
    int32_t releaseTime = 0;
    bool doubleTapped = false;
    float scale = 1;
    float fileScale = 1;
    float stickDeadZone = 0.1f;
    bool normalizeResult = false;

    bool ContainsPoint(bool withMargin, float x, float y, float extra) const;
    void Draw(float alpha) const;
    void DrawOutline(float alpha, float cx, float cy) const;
};

// A new slot is up and sits at (-1, -1), so its position means nothing until a touch has been
// written into it.
struct VirtualTouchSlot
{
    bool down = false;
    bool releasedAtEdge = false;
    float position[2] = {-1, -1};
    bool captured = false;
    bool capturedNonStick = false;
    int32_t time = 0;
};

class VirtualControls
{
  public:
    VirtualControls() = default;
    ~VirtualControls();
    // The control list holds raw pointers. A memberwise copy would share the same VirtualControl
    // objects between two managers, so copying is ruled out at compile time.
    VirtualControls(const VirtualControls&) = delete;
    VirtualControls& operator=(const VirtualControls&) = delete;

    void Initialize();
    // path: the layout file, "virtual-controls.xml" by default.
    void Load(const char* path = "virtual-controls.xml");
    void Reset();
    void Clear();
    void SetVisible(bool visible, bool atOnce);
    // Reports the flag alone. The fade level is kept separately in fadeAlpha, so code that cares
    // about what is on screen during a fade needs GetFadeAlpha too.
    bool IsVisible() const { return visible; }
    float GetFadeAlpha() const { return fadeAlpha; }
    void SetInputEnabled(bool on);
    bool IsInputEnabled() const { return inputEnabled; }
    void SetMovableSticks(bool on);
    bool AreSticksMovable() const { return movableSticks; }
    void ResetControlPositions();
    void SetControlEnabled(const char* name, bool on);
    void SetControlHighlighted(const char* name, bool on);
    void SetControlDoubleClickEnabled(const char* name, bool on);
    void SetStickDeadZone(const char* name, float value);
    void SetButtonScale(float factor);
    void GetControlPosition(const char* name, float* x, float* y) const;
    // Not const, unlike GetStickVector and GetControlPosition, so it cannot be called through a
    // const reference to the manager.
    bool IsControlPressed(const char* name);
    void GetStickVector(const char* name, float* x, float* y) const;
    void Update(float dt);
    void HandleInputEvent(const cv_event_t* event);
    void Draw();

    int GetNumberOfControls() const { return (int)controls.size(); }
    // An index outside the list gives null: with three controls, 2 returns the last one, while -1
    // and 3 return null. Callers can loop by index but must check a number taken from elsewhere.
    VirtualControl* GetControl(int index)
    {
        return index >= 0 && index < (int)controls.size() ? controls[index] : nullptr;
    }
    VirtualControl* FindControl(const char* name) const;
    // The index is not checked, in contrast to GetControl, because a reference cannot express
    // "none". It must lie between 0 and 7.
    const VirtualTouchSlot& GetSlot(int index) const { return slots[index]; }

    // Whole-word tag tests: separators ',', ' ' and ';', or ',' only.
    static bool HasTag(const char* tags, const char* tag, bool commaOnly);

  private:
    // The node is passed as an untyped pointer, which keeps the XML type out of this header.
    // Caller and implementation must agree on the real type, since the compiler cannot check it.
    void LoadControl(const void* node, const char* name);
    VirtualControl* FindNearestControlWithTag(const char* tag, float x, float y) const;
    void Release(VirtualControl* control);

    VirtualTouchSlot slots[8];
    std::vector<VirtualControl*> controls;
    bool inputEnabled = true;
    bool movableSticks = true;
    bool visible = false;
    float fadeAlpha = 0;
};

// Bind the result to a reference: the class cannot be copied, so "auto controls =
// GetVirtualControls()" does not compile.
VirtualControls& GetVirtualControls();
// Replaces the engine clock (milliseconds) for the touch timings; null restores it.
void VirtualControls_SetClock(uint32_t (*now)());
