// A text entry field (one line, or several with "editbox.multi_line") with a caret and a whole-text
// selection. Text arrives as character and key events while the box has the focus; numeric boxes can also
// change their number by dragging over them. Text is UTF-8: the caret, deletions and cuts never split a
// multi-byte character.
#pragma once

#include "ui/UIComp.h"

struct cv_font_t;

enum
{
    UIEDITBOX_FIXED_SIZE = 0,
    UIEDITBOX_NINEPATCH = 1,
};

class UICompEditbox : public UIComp
{
  public:
    UICompEditbox();

    // printf-style; null or empty clears the text and puts the caret at 0.
    void SetText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Paste();
    virtual void SetFont(cv_font_t* newFont) { font = newFont; }
    virtual bool IsCharacterAllowed(int character);
    // One typed or pasted byte at the caret; false when it is refused.
    bool InsertCharacter(unsigned char c);
    // A line break at the caret (multi-line boxes); false past the limit.
    bool InsertLineBreak();

    UIComp* Clone(const char* newName) override;
    bool CanResizeWidth() override { return drawMode == UIEDITBOX_NINEPATCH; }
    bool CanResizeHeight() override { return drawMode == UIEDITBOX_NINEPATCH; }
    void SetSize(float w, float h) override;
    void Update(float dt) override;
    void Draw() override;
    void ApplyCacheMode(int mode) override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    bool OnPress() override;
    bool OnClick() override;
    bool OnDoubleClick() override;
    bool OnArrowKey(int) override { return false; }
    bool OnDrag(PointerState* pointer, UIPoint point) override;
    bool OnCharacter(int character) override;
    bool OnKeyDown(int key) override;
    bool OnInputEvent(const cv_event_t* event) override;
    void OnFocusGained() override;
    void UpdateLayout() override;

    int ninePatchWidth = 0;
    int ninePatchHeight = 0;
    int drawMode = UIEDITBOX_FIXED_SIZE;
    int32_t focusTime = 0;
    int ninePatchMargin = 0;
    cv_bitmap_t* bmPanel = nullptr;
    cv_bitmap_t* bmPanelOver = nullptr;
    cv_bitmap_t* bmCursor = nullptr;
    cv_font_t* font = nullptr;
    float blinkTime = 0;
    bool capsOnly = false;
    // Enter types a line break instead of ending the entry; the text shows as lines from the top.
    bool multiLine = false;
    bool numbersOnly = false;
    bool adjustByDragging = false;
    float dragStep = 1;
    int maxChars = 8;
    int caret = 0;
    float padding = 0;
    float textOffset[2] = {0, 0};
    float textScale = 1;
    Color textColor = {1, 1, 1, 1};
    String text;
    bool wholeTextSelected = false;

  private:
    void EndEntry(const char* extension);
    void ClickChain();
    void ReplaceText(const char* bytes, int length);
    void RemoveRange(int from, int to);
};
