// The UI editor's property sheet: a floating table of one component's reflective properties, scrolled,
// dragged by its title row, and edited one value at a time through the desktop's dialogs or the game's own
// prompt and file picker.
#pragma once

#include "framework/screens/Screen.h"

struct cv_font_t;
class UIValue;

class ScreenComponentProperties : public Screen
{
  public:
    ScreenComponentProperties();
    ~ScreenComponentProperties() override;
    // The one sheet ("ComponentProperties"), made on the first call.
    static ScreenComponentProperties* Register();
    static ScreenComponentProperties* Find();

    bool Preload() override;
    void Draw() override;
    void Update(float) override {}
    void OnEnter() override { dragging = false; }
    void OnLeave() override;
    bool OnClick(UIComp*) override { return true; }
    bool OnInputEvent(cv_event_t* event) override;

    // Column widths, row height and the sheet's size for the shown component.
    void Measure();
    // The listed (not hidden) properties, in registration order.
    int GetListedCount() const;
    UIValue* GetListed(int index) const;
    // The listed index of the property of that name; -1 when it is not listed.
    int FindListed(const char* name) const;
    // Where the sheet draws listed row `index` (the band its highlight fills, which a press on opens the
    // row); false for a row scrolled out above the sheet's top or not listed.
    bool GetRowRect(int index, float* left, float* top, float* w, float* h) const;
    // The listed row drawn at a point; -1 on the title row and outside the rows.
    int RowAt(float px, float py) const;
    // Edits one property with the dialog its kind and the button choose.
    void EditProperty(UIValue* value, int button);
    // The value as one short line of the sheet.
    static String DisplayText(const UIValue* value);
    // The search-path-relative form of a chosen file for the property's kind; false when the path lies
    // under no search path.
    static bool RelativeValueForFile(const char* path, int kind, String* value);
    // The value for a file named as the game opens it (sounds without their ending, a shader effect by
    // its name).
    static String ValueForFile(const char* file, int kind);

    UIComp* comp = nullptr;
    float x = 0;
    float y = 0;
    cv_font_t* font = nullptr;
    int nameColumn = 120;
    int valueColumn = 100;
    int columnGap = 10;
    int totalHeight = 0;
    int totalWidth = 0;
    int margin = 2;
    int rowHeight = 0;
    int scroll = 0;
    bool dragging = false;
    float lastPointer[2] = {0, 0};
};
