// A closed box showing one line that opens into a list below it; the line is picked with the pointer, the
// arrow keys or the page keys, and the owner screen is told of every selection change. While open it draws
// above the other components and takes every pointer event on its screen.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "ui/UIComp.h"

struct cv_font_t;

struct DropDownLine
{
    String id;
    String text;
    float textScale = 1;
};

class UICompDropDownList : public UIComp
{
  public:
    UICompDropDownList();
    ~UICompDropDownList() override;

    void AddLine(const char* id, const char* text);
    void RemoveAllLines();
    DropDownLine* GetSelectedLine();
    int GetSelectedLineIndex() const { return selectedIndex; }
    void SetSelectedLineIndex(int index) { Select(index); }
    void SelectLineById(const char* id);
    void ToggleOpen();
    int GetLineCount() const { return lines.count; }
    DropDownLine* GetLine(int index) { return index >= 0 && index < lines.count ? lines[index] : nullptr; }
    // The list line under a display point; -1 off the lines.
    int GetLineAtPosition(UIPoint point);
    // While open, the line under the point becomes the selected one when the pointer has moved there.
    bool OnHoverAt(UIPoint point);

    bool DrawsOnTop() override { return open; }
    UIComp* Clone(const char* newName) override;
    bool CanResizeWidth() override { return true; }
    bool CanResizeHeight() override { return false; }
    void SetSize(float w, float h) override;
    void Update(float dt) override;
    void Draw() override;
    void ApplyCacheMode(int mode) override;
    void ResizeToCursor() override {}
    bool ContainsPoint(UIPoint point) override;
    bool ContainsPointWithMargin(UIPoint point, float margin) override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    bool OnClick() override;
    bool OnArrowKey(int key) override;
    bool OnHover(UIPoint point) override { return OnHoverAt(point); }
    bool OnKeyDown(int key) override;
    bool OnMouseWheel(int) override { return true; }
    bool OnInputEvent(const cv_event_t* event) override;
    void UpdateLayout() override;

    cv_bitmap_t* bmNinePatch = nullptr;
    cv_bitmap_t* bmArrow = nullptr;
    bool open = false;
    float openAmount = 0;
    Array<DropDownLine*> lines;
    int selectedIndex = 0;
    int shownIndex = 0;
    // Where the pointer last hovered it, to tell a moving pointer from one at rest.
    UIPoint lastHover;
    bool hovered = false;
    int ninePatchMargin = 0;
    int boxWidth = 300;
    int paddingLeft = 16;
    int paddingRight = 16;
    int paddingTop = 4;
    int paddingBottom = 4;
    int layoutWidth = 200;
    int layoutHeight = 400;
    Color textColor = {1, 1, 1, 1};
    float textScale = 1;
    float lineHeight = 30;
    cv_font_t* font = nullptr;

  private:
    void Select(int index);
};
