// The UI editor's floating pick list: the component to select, a template to inherit, a new parent, or the
// type of a new component. It is entered over the edited screen, never pushed on the stack.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "framework/screens/Screen.h"

struct cv_font_t;

// A titled list that is dragged by its title bar and picked with the pointer or the keys.
class ValuePicker
{
  public:
    struct Entry
    {
        String text;
        UIComp* comp = nullptr;
        bool marked = false;
        float drawnX = 0;
        float drawnY = 0;
    };
    enum
    {
        kOpen = 0,
        kAccepted = 1,
        kCancelled = 2,
    };

    void AddEntry(const char* text, UIComp* comp, bool marked);
    void Layout(float screenWidth, float screenHeight, float pointerX, float pointerY);
    void Draw();
    // True when the event was used.
    bool HandleInputEvent(const cv_event_t* event);
    // The row under a point inside the frame: 0 the title line, r >= 1 entry r - 1; rows past the last
    // entry count as 0.
    int RowAt(float py) const;
    bool InsideFrame(float px, float py) const;

    String title;
    Array<Entry> entries;
    int selected = -1;
    float width = 0;
    float height = 0;
    float margin = 3;
    float titleGap = 4;
    cv_font_t* font = nullptr;
    float lineHeight = 0;
    float x = 5;
    float y = 5;
    float textScale = 1;
    float frameColor[4] = {0.2f, 0.2f, 0.2f, 0.9f};
    float titleBarColor[4] = {0.17f, 0.17f, 0.17f, 0.9f};
    float titleTextColor[4] = {1, 1, 1, 1};
    float entryColor[4] = {0.7f, 0.7f, 0.7f, 1};
    float markedColor[4] = {1.0f, 0.7f, 0.1f, 1};
    bool titleHover = false;
    bool dragging = false;
    float dragStart[2] = {0, 0};
    int result = kOpen;
};

class ScreenComponentPicker : public Screen
{
  public:
    ScreenComponentPicker();
    ~ScreenComponentPicker() override;
    // The one picker ("ComponentPicker"), made on the first call.
    static ScreenComponentPicker* Register();
    // The picker when it has been made, else null.
    static ScreenComponentPicker* Find();

    bool Preload() override;
    void Draw() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    bool OnClick(UIComp*) override { return true; }
    bool OnInputEvent(cv_event_t* event) override;

    void BuildList();
    // Carries out the accepted entry.
    void Apply();

    UIComp* target = nullptr;
    UIComp* reference = nullptr;
    String mode;
    float addPosition[2] = {0, 0};
    bool visibleOnly = false;
    ValuePicker picker;
};
