// A scrolling list of text lines with one selected line. Lines carry an optional icon, a second text at the
// right edge and a pointer game code attaches. The list scrolls smoothly by wheel, drag and keys, springs
// back past its ends, and tells its screen of selection changes.
#pragma once

#include "cv/Array.h"
#include "ui/UIComp.h"

struct cv_font_t;

struct UIListboxLine
{
    char* text;        // heap copy; null when set so
    cv_bitmap_t* icon; // null for none
    char* initialText; // the text as added, kept when the text is replaced
    char* secondText;  // null for none
    void* userData;
};

class UICompListbox : public UIComp
{
  public:
    UICompListbox();
    ~UICompListbox() override;

    int AddLine(cv_bitmap_t* icon, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void RemoveAllLines();
    UIListboxLine* GetLine(int index);
    int GetSelectedLineIndex() const { return selectedLine; }
    UIListboxLine* GetSelectedLine();
    bool SetLineText(int index, const char* text);
    bool SetLineSecondText(int index, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void SelectLineByText(const char* text);
    // The visible line under a screen point; -1 for none or without font.
    int GetLineAtPosition(UIPoint point);
    // Selects the visible line under a screen point (the screen told when it changes); false for none.
    bool SelectLineAtPosition(UIPoint point);
    void ScrollToSelectedLine();
    void SetFont(cv_font_t* newFont);
    void ClearSelection() { selectedLine = -1; }
    // Whole lines that fit between the paddings.
    int GetVisibleLineCount() const;
    virtual void DrawFrame(cv_bitmap_t* bitmap);

    UIComp* Clone(const char* newName) override;
    bool CanResizeWidth() override { return true; }
    bool CanResizeHeight() override { return true; }
    void SetSize(float w, float h) override;
    void Update(float dt) override;
    void Draw() override;
    void ApplyCacheMode(int mode) override;
    void ResizeToCursor() override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    void UpdateLayout() override;
    bool OnArrowKey(int key) override;
    bool OnKeyDown(int key) override;
    bool OnDrag(PointerState* pointer, UIPoint point) override;
    bool OnMouseWheel(int delta) override;
    bool OnInputEvent(const cv_event_t* event) override;

    cv_bitmap_t* bmFrame = nullptr;
    cv_bitmap_t* bmFrameTop = nullptr;
    cv_bitmap_t* bmSelection = nullptr;
    Array<UIListboxLine> lines;
    int selectedLine = 0;
    float scroll = 0;        // lines scrolled
    float pendingScroll = 0; // lines still to scroll
    int lineHeight = 10;
    int iconColumnWidth = 0;
    int paddingLeft = 20;
    int paddingRight = 20;
    int paddingTop = 20;
    int paddingBottom = 20;
    int contentWidth = 0;
    int contentHeight = 0;
    int ninePatchMargin = 0;
    bool dragging = false;
    float pressY = 0;
    float lastDragY = 0;
    Color textColor = {1, 1, 1, 1};
    float textScale = 1;
    cv_font_t* font = nullptr;

  private:
    void NotifySelectionChanged(int previous);
    // Keeps the scroll target within a line beyond either end.
    void ClampScrollTarget();
};
