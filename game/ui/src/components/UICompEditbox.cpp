/*
 * Edits a UTF-8 text from key, character, clipboard and drag input, and draws the part that fits.
 * The caret is a byte offset, so moving and deleting go through helpers that step over whole
 * characters. Selection is all or nothing: wholeTextSelected makes the next accepted character
 * replace the text. Typed and pasted bytes share InsertCharacter, while OnKeyDown handles
 * movement, deletion and shortcuts. With dragging enabled the text is instead treated as a number
 * that pointer movement raises or lowers.
 */
#include "ui/UICompEditbox.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "UICompSupport.h"
#include "cv/Bitmap.h"
#include "cv/Clock.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/ProgramConfig.h"
#include "cv/UnsetHook.h"
#include "ui/UICompButton.h"
#include "ui/UIContext.h"

namespace
{
const int kBackspace = 8;
const int kReturn = 13;
const int kShift = 16;
const int kControl = 17;
const int kEnd = 35;
const int kHome = 36;
const int kLeft = 37;
const int kRight = 39;
const int kDelete = 46;

bool IsContinuation(unsigned char b)
{
    // Bytes 0x80 to 0xBF, whose top bits are 10, continue a sequence and cannot start one.
    return (b & 0xC0) == 0x80;
}

// Bytes of the sequence a lead byte starts; 0 for a byte that cannot start one.
int SequenceLength(unsigned char b)
{
    if (b < 0x80)
    {
        return 1;
    }
    // 0xC0 and 0xC1 could start nothing but overlong forms, so they fall through to 0.
    if (b >= 0xC2 && b <= 0xDF)
    {
        return 2;
    }
    if (b >= 0xE0 && b <= 0xEF)
    {
        return 3;
    }
    // Lead bytes above 0xF4 would encode values past U+10FFFF, the end of Unicode.
    if (b >= 0xF0 && b <= 0xF4)
    {
        return 4;
    }
    return 0;
}

// The character boundary at or before the index.
int BoundaryBefore(const char* s, int length, int index)
{
    if (index > length)
    {
        index = length;
    }
    // The end of the text is itself a boundary and is not read. In the bytes C3 A9, index 1 moves
    // back to 0, while index 2 stays.
    while (index > 0 && index < length && IsContinuation((unsigned char)s[index]))
    {
        --index;
    }
    return index < 0 ? 0 : index;
}

int PreviousCharacter(const char* s, int length, int index)
{
    return index > 0 ? BoundaryBefore(s, length, index - 1) : 0;
}

int NextCharacter(const char* s, int length, int index)
{
    if (index >= length)
    {
        return length;
    }
    // Advances at least one byte even over malformed text, so loops built on it come to an end.
    ++index;
    while (index < length && IsContinuation((unsigned char)s[index]))
    {
        ++index;
    }
    return index;
}

float TextWidth(cv_font_t* font, const char* s, int length)
{
    if (font == nullptr || length <= 0)
    {
        return 0.0f;
    }
    // The precision limits the measurement to a byte count, so a piece of the text can be measured
    // without copying or terminating it.
    return CV_Graphics_GetTextWidth(font, "%.*s", length, s);
}
} // namespace

UICompEditbox::UICompEditbox()
{
    type = UICOMP_EDITBOX;
    const int S = UIVALUE_SAVED;
    AddEnumeration("editbox.draw_mode", S, &drawMode, "FIXED_SIZE,NINEPATCH");
    AddInteger("editbox.ninepatch_width", S, &ninePatchWidth);
    AddInteger("editbox.ninepatch_height", S, &ninePatchHeight);
    AddInteger("editbox.ninepatch_margin", S, &ninePatchMargin);
    AddBoolean("editbox.accepts_numbers_only", S, &numbersOnly);
    AddBoolean("editbox.enable_adjusting_number_by_dragging", S, &adjustByDragging);
    AddBoolean("editbox.caps_only", S, &capsOnly);
    AddBoolean("editbox.multi_line", S, &multiLine);
    AddFont("editbox.font", S, &font);
    AddBitmap("editbox.bm_panel", S, &bmPanel);
    AddBitmap("editbox.bm_panel_over", S, &bmPanelOver);
    AddBitmap("editbox.bm_cursor", S, &bmCursor);
    AddFloat("editbox.padding", S, &padding);
    AddFloat2("editbox.text_offset", S, textOffset);
    AddFloat("editbox.text_scale", S, &textScale);
    AddColor("editbox.text_color", S, &textColor);
    AddInteger("editbox.max_chars", S, &maxChars);
    AddString("editbox.text", S, &text);
}

void UICompEditbox::SetText(const char* format, ...)
{
    if (format == nullptr || format[0] == 0)
    {
        text.Clear();
        caret = 0;
        return;
    }
    char buffer[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // Assigned after the formatting is done, because Paste passes the text's own characters as the
    // argument.
    text.Assign(buffer);
    // The buffer's cut may leave half a character at the end.
    int end = text.Length();
    int start = BoundaryBefore(text.CStr(), end, end > 0 ? end - 1 : 0);
    // Compares what the last lead byte promises with what is there. If a three-byte character
    // starts at 4093 and the text ends at 4095, 4093 + 3 is past the end and the text is cut back
    // to 4093.
    int need = end > 0 ? SequenceLength((unsigned char)text[start]) : 0;
    if (end > 0 && need > 1 && start + need > end)
    {
        text.Assign(text.CStr(), start);
    }
    // The caret keeps its offset where it can, pulled back to the new end or to the start of a
    // character.
    caret = BoundaryBefore(text.CStr(), text.Length(), caret);
}

void UICompEditbox::ReplaceText(const char* bytes, int length)
{
    text.Assign(bytes, length);
}

// Removes the bytes from from up to, but not including, to. Both must be character boundaries with
// 0 <= from <= to <= length; a from past the end makes erase throw. The caret is left for the
// caller to move.
void UICompEditbox::RemoveRange(int from, int to)
{
    std::string s(text.CStr(), (size_t)text.Length());
    s.erase((size_t)from, (size_t)(to - from));
    text.Assign(s.c_str(), (int)s.size());
}

bool UICompEditbox::IsCharacterAllowed(int c)
{
    // A box without a font accepts no characters here, as it could not show them.
    if (font == nullptr)
    {
        return false;
    }
    if (numbersOnly)
    {
        // Characters are judged one by one, so the order of signs and dots is not checked: "1-2."
        // can be typed.
        return (c >= '0' && c <= '9') || c == '-' || c == '.';
    }
    // This comes before the multi-line rule, so backslash and bar are refused in script text as
    // well.
    if (c < 32 || c == '\\' || c == '|')
    {
        return false;
    }
    // A multi-line box holds script text: brackets, quotes and operators too.
    if (c > 64 || (multiLine && c < 127))
    {
        return true;
    }
    if (c >= '0' && c <= '9')
    {
        return true;
    }
    switch (c)
    {
    case ' ':
    case '!':
    case '\'':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case ';':
    case '?':
    case '@':
        return true;
    default:
        return false;
    }
}

UIComp* UICompEditbox::Clone(const char* newName)
{
    UICompEditbox* copy = new UICompEditbox();
    copy->name.Assign(newName);
    copy->type = type;
    copy->CopyFromTemplate(this);
    copy->inherit = inherit;
    copy->parent = parent;
    return copy;
}

void UICompEditbox::SetSize(float w, float h)
{
    // A fixed-size box takes its size from the panel bitmap, so a requested size has no effect.
    if (drawMode != UIEDITBOX_NINEPATCH)
    {
        return;
    }
    if (w > 0.0f)
    {
        ninePatchWidth = (int)w;
    }
    if (h > 0.0f)
    {
        ninePatchHeight = (int)h;
    }
    UpdateLayout();
}

void UICompEditbox::UpdateLayout()
{
    float w = 16.0f, h = 16.0f;
    if (drawMode == UIEDITBOX_NINEPATCH)
    {
        // The stored size is raised to twice the margin, so opposite borders cannot overlap:
        // margin 10 means at least 20 by 20.
        ninePatchWidth = ninePatchWidth > 2 * ninePatchMargin ? ninePatchWidth : 2 * ninePatchMargin;
        ninePatchHeight = ninePatchHeight > 2 * ninePatchMargin ? ninePatchHeight : 2 * ninePatchMargin;
        w = (float)ninePatchWidth;
        h = (float)ninePatchHeight;
    }
    else if (drawMode == UIEDITBOX_FIXED_SIZE && bmPanel != nullptr)
    {
        w = (float)bmPanel->width;
        h = (float)bmPanel->height;
    }
    UI_SetNaturalSize(this, w, h);
}

void UICompEditbox::Update(float dt)
{
    // Runs in a cycle of one second, of which Draw shows the cursor for the first 0.6. Input
    // handlers reset it to 0 so that the cursor is visible right after an action.
    blinkTime += dt;
    if (blinkTime > 1.0f)
    {
        blinkTime -= 1.0f;
    }
}

void UICompEditbox::ApplyCacheMode(int mode)
{
    cv_bitmap_t** slots[3] = {&bmPanel, &bmPanelOver, &bmCursor};
    for (cv_bitmap_t** slot : slots)
    {
        UI_ApplyBitmapCacheMode(slot, mode);
    }
    if (mode == 2)
    {
        UpdateLayout();
    }
}

bool UICompEditbox::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    if (UICompEditbox* t = dynamic_cast<UICompEditbox*>(templateComp))
    {
        drawMode = t->drawMode;
        ninePatchWidth = t->ninePatchWidth;
        ninePatchHeight = t->ninePatchHeight;
        ninePatchMargin = t->ninePatchMargin;
        numbersOnly = t->numbersOnly;
        adjustByDragging = t->adjustByDragging;
        capsOnly = t->capsOnly;
        multiLine = t->multiLine;
        font = t->font;
        bmPanel = t->bmPanel;
        bmPanelOver = t->bmPanelOver;
        bmCursor = t->bmCursor;
        padding = t->padding;
        textOffset[0] = t->textOffset[0];
        textOffset[1] = t->textOffset[1];
        textScale = t->textScale;
        textColor = t->textColor;
        maxChars = t->maxChars;
        // Text and caret are taken together, as the caret is an offset into that very text.
        text = t->text;
        caret = t->caret;
    }
    UpdateLayout();
    return true;
}

bool UICompEditbox::OnPress()
{
    blinkTime = 0.0f;
    // Gaining focus selects the whole text, and the press that gave the focus must not undo it at
    // once; a press from 500 clock units on does. The unsigned subtraction keeps the difference
    // right when the clock wraps around.
    if ((int32_t)(CV_Core_GetTime() - (uint32_t)focusTime) > 499)
    {
        wholeTextSelected = false;
    }
    return true;
}

bool UICompEditbox::OnClick()
{
    blinkTime = 0.0f;
    return true;
}

bool UICompEditbox::OnDoubleClick()
{
    blinkTime = 0.0f;
    wholeTextSelected = !wholeTextSelected && !text.IsEmpty();
    return true;
}

void UICompEditbox::OnFocusGained()
{
    wholeTextSelected = !text.IsEmpty();
    focusTime = (int32_t)CV_Core_GetTime();
}

void UICompEditbox::ClickChain()
{
    const UIHooks& hooks = UI_GetHooks();
    if (CV_HookSet(hooks.focusAndClickComponent, "UIHooks.focusAndClickComponent"))
    {
        hooks.focusAndClickComponent(this, nullptr);
    }
}

void UICompEditbox::EndEntry(const char* extension)
{
    // The caret moves and the click hook runs before the extension is called, so a click handler
    // sees the finished text first.
    caret = text.Length();
    ClickChain();
    CV_Core_CallExtension(extension, nullptr);
}

bool UICompEditbox::OnCharacter(int character)
{
    blinkTime = 0.0f;
    // Enter types a line break in a multi-line box (the platform sends it as 10, keypads as 13).
    if (multiLine && (character == 10 || character == 13))
    {
        return InsertLineBreak();
    }
    if (character == 13)
    {
        wholeTextSelected = false;
        EndEntry("IPHONE_EndKeyboardInput");
        return true;
    }
    // The cast keeps a single byte, so a character beyond ASCII has to come as its UTF-8 bytes,
    // one call for each.
    return InsertCharacter((unsigned char)character);
}

// Typed and pasted bytes alike: the filter, the caps and numbers rules, whole UTF-8 characters, and the limit
// on the text's length (wherever the caret is, the text never grows past max chars).
bool UICompEditbox::InsertCharacter(unsigned char c)
{
    const char* s = text.CStr();
    int length = text.Length();
    if (IsContinuation(c))
    {
        // Only completes a character whose lead byte stands just before the caret.
        if (font == nullptr || caret <= 0 || caret > length)
        {
            return false;
        }
        int lead = BoundaryBefore(s, length, caret - 1);
        // Refuses a byte once the character is complete. After C3 at offset 0 with the caret at 1,
        // a length of 2 exceeds 1 and A9 is accepted; with the caret at 2 a further one is not. An
        // ASCII character before the caret has length 1 and takes none. The limit needs no test
        // here, since the lead byte reserved the room.
        if (SequenceLength((unsigned char)s[lead]) <= caret - lead)
        {
            return false;
        }
    }
    else
    {
        int need = SequenceLength(c);
        if (c >= 0x80 && need == 0)
        {
            return false;
        }
        // The whole character must fit within the limit, so that none is ever left half typed.
        const int kept = wholeTextSelected ? 0 : length;
        // The limit counts bytes: with a limit of 10 and 9 in use, a two-byte character is refused
        // at its lead byte.
        if (kept + (need > 0 ? need : 1) > maxChars)
        {
            return false;
        }
        if (capsOnly && c >= 'A' && c <= 'Z')
        {
            // Setting bit 0x20 stores A to Z as a to z: 0x41 becomes 0x61.
            c = (unsigned char)(c | 0x20);
        }
        // Must come before the filter, which has no comma in its numeric set; "1,5" is thus stored
        // as "1.5".
        if (numbersOnly && c == ',')
        {
            c = '.';
        }
        if (!IsCharacterAllowed(c))
        {
            return false;
        }
        // The old text goes only after the new character has passed the tests, so a refused key
        // leaves the selection and text alone.
        if (wholeTextSelected)
        {
            wholeTextSelected = false;
            text.Clear();
            caret = 0;
        }
    }
    std::string t(text.CStr(), (size_t)text.Length());
    int at = caret < 0 ? 0 : caret > (int)t.size() ? (int)t.size() : caret;
    t.insert((size_t)at, 1, (char)c);
    text.Assign(t.c_str(), (int)t.size());
    caret = at + 1;
    return true;
}

bool UICompEditbox::InsertLineBreak()
{
    // Line breaks do not pass through IsCharacterAllowed, which refuses codes below 32. That is
    // why the selection and the limit are handled here again.
    if (wholeTextSelected)
    {
        wholeTextSelected = false;
        text.Clear();
        caret = 0;
    }
    if (text.Length() + 1 > maxChars)
    {
        return false;
    }
    std::string t(text.CStr(), (size_t)text.Length());
    int at = caret < 0 ? 0 : caret > (int)t.size() ? (int)t.size() : caret;
    // Stored as 10 whichever of the two codes was typed, which is what Draw splits on.
    t.insert((size_t)at, 1, '\n');
    text.Assign(t.c_str(), (int)t.size());
    caret = at + 1;
    return true;
}

bool UICompEditbox::OnKeyDown(int key)
{
    blinkTime = 0.0f;
    bool control = CV_Core_GetKeyState(kControl) != 0;
    if (control && key == 'V')
    {
        Paste();
    }
    else if (control && key == 'C')
    {
        const UIHooks& hooks = UI_GetHooks();
        if (CV_HookSet(hooks.setClipboardText, "UIHooks.setClipboardText"))
        {
            hooks.setClipboardText(text.CStr());
        }
        else
        {
            CV_Core_CallExtension("Clipboard_SetText", text.CStr());
        }
    }
    // Read after the shortcuts, because Paste changes the text and would leave an earlier pointer
    // and length outdated. The V and C keys match no case further down.
    int length = text.Length();
    const char* s = text.CStr();
    // Control+A selects the whole text, so what is typed next replaces it.
    if (control && key == 'A')
    {
        wholeTextSelected = length > 0;
        return true;
    }
    // With the whole text selected, deleting empties it, while the movement keys drop the
    // selection and put the caret at the end they point to.
    if (wholeTextSelected)
    {
        switch (key)
        {
        case kBackspace:
        case kDelete:
            wholeTextSelected = false;
            text.Clear();
            caret = 0;
            break;
        case kReturn:
            EndEntry("EndKeyboardInput");
            break;
        case kEnd:
        case kRight:
            caret = length;
            wholeTextSelected = false;
            break;
        case kHome:
        case kLeft:
            caret = 0;
            wholeTextSelected = false;
            break;
        default:
            break;
        }
        return true;
    }
    // There is no partial selection, so shift with any movement key selects everything.
    if (CV_Core_GetKeyState(kShift) != 0 && (key == kEnd || key == kHome || key == kLeft || key == kRight))
    {
        wholeTextSelected = length > 0;
        return true;
    }
    // Brings the caret into range and onto a boundary first, so the steps below start from a whole
    // character.
    caret = BoundaryBefore(s, length, caret < 0 ? 0 : caret);
    switch (key)
    {
    case kBackspace:
        if (caret > 0)
        {
            // For the bytes 61 C3 A9 with the caret at 3 this gives 1, so both bytes of the last
            // character are removed.
            int from = PreviousCharacter(s, length, caret);
            RemoveRange(from, caret);
            caret = from;
        }
        break;
    case kDelete:
        if (length > 0 && caret < length)
        {
            // The end of the range is computed from s before RemoveRange replaces the text that s
            // points into.
            RemoveRange(caret, NextCharacter(s, length, caret));
        }
        break;
    case kEnd:
        caret = length;
        wholeTextSelected = false;
        break;
    case kHome:
        caret = 0;
        wholeTextSelected = false;
        break;
    case kLeft:
        caret = PreviousCharacter(s, length, caret);
        wholeTextSelected = false;
        break;
    case kRight:
        caret = NextCharacter(s, length, caret);
        wholeTextSelected = false;
        break;
    case kReturn:
        // A multi-line box keeps the entry open: its line break comes as a character.
        if (!multiLine)
        {
            EndEntry("EndKeyboardInput");
        }
        break;
    default:
        break;
    }
    return true;
}

void UICompEditbox::Paste()
{
    String clip;
    const UIHooks& hooks = UI_GetHooks();
    if (CV_HookSet(hooks.getClipboardText, "UIHooks.getClipboardText"))
    {
        clip = hooks.getClipboardText();
    }
    else
    {
        const char* answer = CV_Core_CallExtension("Clipboard_GetText", nullptr);
        clip.Assign(answer != nullptr ? answer : "");
    }
    // Cleared before the loop, so the limit and the caret count from an empty text.
    if (wholeTextSelected)
    {
        wholeTextSelected = false;
        text.Clear();
        caret = 0;
    }
    // Keeps the pasted bytes from being inserted in the middle of an existing character.
    caret = BoundaryBefore(text.CStr(), text.Length(), caret < 0 ? 0 : caret);
    // Each pasted byte goes through what a typed one does; the ones refused are left out.
    for (int i = 0; i < clip.Length(); ++i)
    {
        InsertCharacter((unsigned char)clip[i]);
    }
    // A character whose tail was refused is not kept half.
    int at = caret;
    SetText("%s", text.CStr());
    caret = BoundaryBefore(text.CStr(), text.Length(), at);
}

bool UICompEditbox::OnDrag(PointerState* pointer, UIPoint point)
{
    const UIHooks& hooks = UI_GetHooks();
    // Without the hook, or with no button held, the drag leaves the caret where it is.
    if (!CV_HookSet(hooks.isPointerButtonDown, "UIHooks.isPointerButtonDown") ||
        !hooks.isPointerButtonDown(pointer))
    {
        return true;
    }
    blinkTime = 0.0f;
    if (text.IsEmpty())
    {
        caret = 0;
        return true;
    }
    UIPoint tl = GetTopLeft();
    float s = totalScale;
    // Left edge of the text in screen space; widths from the font are multiplied by totalScale to
    // match it.
    float x0 = tl.x + padding * s;
    const char* t = text.CStr();
    int length = text.Length();
    if (point.x >= x0 + TextWidth(font, t, length) * s)
    {
        caret = length;
        return true;
    }
    for (int i = 0; i < length; i = NextCharacter(t, length, i))
    {
        float wi = TextWidth(font, t, i) * s;
        float ci = TextWidth(font, t + i, NextCharacter(t, length, i) - i);
        // The caret goes before the first character whose middle, less one scaled unit, lies right
        // of the pointer. With characters 10 wide at scale 1, the second one's threshold is 10 +
        // (10 - 2) / 2 = 14: 13 puts the caret before it, 15 goes on to the next.
        if (point.x < x0 + wi + (ci * s - 2.0f * s) * 0.5f)
        {
            caret = i;
            return true;
        }
    }
    caret = length;
    return true;
}

bool UICompEditbox::OnInputEvent(const cv_event_t* event)
{
    if (!adjustByDragging || event == nullptr)
    {
        return false;
    }
    if (event->type == CV_EVENT_POINTER_PRESSED)
    {
        UIPoint p{(float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X),
                  (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y)};
        if (ContainsPoint(p))
        {
            // The step is fixed at the press, so it does not grow along with the number during the
            // drag. 250 gives 2.5 per pixel, while 0.5 gets the minimum of 0.01. Text that does
            // not start with a number reads as 0.
            double number = text.IsEmpty() ? 0.0 : strtod(text.CStr(), nullptr);
            // In double: a float 0.01 is a hair low, and the two-decimal cut would lose a hundredth.
            dragStep = (float)fmax(fabs(number) * 0.01, 0.01);
        }
        return false;
    }
    if (event->type != CV_EVENT_POINTER_MOVED)
    {
        return false;
    }
    const UIHooks& hooks = UI_GetHooks();
    if (!CV_HookSet(hooks.isCompPressed, "UIHooks.isCompPressed") || !hooks.isCompPressed(this))
    {
        return false;
    }
    wholeTextSelected = false;
    double number = text.IsEmpty() ? 0.0 : strtod(text.CStr(), nullptr);
    float dx = (float)(CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X) -
                       CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_PREVIOUS_X));
    float dy = (float)(CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y) -
                       CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_PREVIOUS_Y));
    // Vertical movement counts a tenth of horizontal. From 250 with step 2.5, moving 4 across and
    // 10 down adds (4 + 1) * 2.5 = 12.5.
    number += ((double)dx + (double)dy * 0.1) * (double)dragStep;
    // Cuts to two decimals towards zero: 1.239 becomes 1.23 and -1.239 becomes -1.23.
    number = trunc(number * 100.0) * 0.01;
    SetText("%g", number);
    // The click hook runs for each handled move, so listeners can follow the number while it is
    // dragged.
    ClickChain();
    return true;
}

void UICompEditbox::Draw()
{
    float a = 0.0f;
    if (!BeginDrawState(&a))
    {
        return;
    }
    const UIHooks& hooks = UI_GetHooks();
    bool focused = CV_HookSet(hooks.isCompFocused, "UIHooks.isCompFocused") && hooks.isCompFocused(this);
    // The selection is dropped at the first draw without focus or text, which also keeps an empty
    // text from counting as selected.
    if (!focused || text.IsEmpty())
    {
        wholeTextSelected = false;
    }
    if (drawMode == UIEDITBOX_NINEPATCH)
    {
        float m = (float)ninePatchMargin;
        DrawNinePatchBitmap(bmPanel, 0, 0, (float)ninePatchWidth, (float)ninePatchHeight, m, m, m, m);
        if (bmPanelOver != nullptr && hoverAmount > 0.0f)
        {
            UI_SetAlpha(a * hoverAmount);
            DrawNinePatchBitmap(bmPanelOver, 0, 0, (float)ninePatchWidth, (float)ninePatchHeight, m, m, m, m);
            UI_SetAlpha(a);
        }
    }
    else
    {
        cv_bitmap_t* panels[2] = {bmPanel, bmPanelOver};
        for (int i = 0; i < 2; ++i)
        {
            cv_bitmap_t* b = panels[i];
            if (b == nullptr || (i == 1 && hoverAmount <= 0.0f))
            {
                continue;
            }
            if (i == 1)
            {
                UI_SetAlpha(a * hoverAmount);
            }
            // The bitmap is placed by its centre, and the extra half keeps odd sizes exact: width
            // 33 gives 16.5 and width 32 gives 16, both starting at 0.
            float cx = (float)(b->width / 2) + ((b->width & 1) ? 0.5f : 0.0f);
            float cy = (float)(b->height / 2) + ((b->height & 1) ? 0.5f : 0.0f);
            float angle = 0.0f, one = 1.0f;
            CV_Graphics_DrawBitmapRS(b, &cx, &cy, &angle, &one);
            UI_SetAlpha(a);
        }
    }
    if (font != nullptr)
    {
        UI_SetTextAlign(0);
        UI_SetTextWrap(0.0f);
        float r = textColor.r * color.r, g = textColor.g * color.g, b = textColor.b * color.b;
        CV_Graphics_SetColor(&r, &g, &b);
        const float x = padding + textOffset[0];
        int available = (int)(width_before_scaling - 2.0f * padding);
        // Clamped so that padding wider than the box leaves an empty view and not a negative
        // width.
        available = available > 0 ? available : 0;
        const char* t = text.CStr();
        const int length = text.Length();
        const int c = BoundaryBefore(t, length, caret < 0 ? 0 : caret);
        // One line, or for a multi-line box each piece between line breaks, scrolled to the caret's line.
        std::vector<std::pair<int, int>> lines;
        int start = 0;
        // For a single-line box the loop ends at once, and the whole text becomes one line. In a
        // multi-line box "ab", a break and "cd" become the ranges 0 to 2 and 3 to 5, with the
        // break in neither.
        for (int i = 0; multiLine && i < length; ++i)
        {
            if (t[i] == '\n')
            {
                lines.emplace_back(start, i);
                start = i + 1;
            }
        }
        // Added even when empty, so there is at least one line and a caret after a final break has
        // one to stand on.
        lines.emplace_back(start, length);
        int caretLine = 0;
        // A caret right on a break belongs to the line before it: in the example above, offset 2
        // is on the first line and 3 on the second.
        while (caretLine + 1 < (int)lines.size() && c > lines[caretLine].second)
        {
            ++caretLine;
        }
        const float lineHeight = (float)font->line_height * textScale;
        int shown = 1;
        if (multiLine && lineHeight > 0.0f)
        {
            // Counts whole lines: height 100, padding 5 and line height 20 give 90 / 20 = 4. The
            // next line keeps at least one, even in a very low box.
            shown = (int)((height_before_scaling - 2.0f * padding) / lineHeight);
            shown = shown > 1 ? shown : 1;
        }
        const int first = caretLine >= shown ? caretLine - shown + 1 : 0;
        // Set ahead of the width measurements below, so the text is measured under the same
        // transform it is drawn with.
        UI_SetTextTransform(textScale, textScale, 0.0f);
        for (int line = first; line < (int)lines.size() && line < first + shown; ++line)
        {
            const float y = multiLine ? padding + textOffset[1] + lineHeight * (float)(line - first + 0.5f)
                                      : (float)(int)(height_before_scaling * 0.5f) + textOffset[1];
            const int lineStart = lines[line].first;
            const int lineEnd = lines[line].second;
            const bool hasCaret = line == caretLine;
            int viewStart = lineStart, viewEnd = lineEnd;
            float pre = TextWidth(font, t, lineStart);
            if (lineEnd > lineStart)
            {
                // Drops characters from the left until the rest fits, so a long line shows its
                // end. With 20 characters of width 10 and 100 available, the view starts at 10.
                while (viewStart < lineEnd &&
                       (int)TextWidth(font, t + viewStart, lineEnd - viewStart) > available)
                {
                    viewStart = NextCharacter(t, length, viewStart);
                }
                pre = TextWidth(font, t, viewStart);
                // A caret left of that view pulls its start back: at 3 in the same example the
                // view starts at 3, and the loop below then trims it on the right to end at 13.
                if (hasCaret && c < viewStart)
                {
                    viewStart = c;
                    pre = TextWidth(font, t, c);
                }
            }
            while (viewEnd > viewStart &&
                   TextWidth(font, t + viewStart, viewEnd - viewStart) > (float)available)
            {
                viewEnd = PreviousCharacter(t, length, viewEnd);
            }
            int viewLength = viewEnd - viewStart;
            if (wholeTextSelected)
            {
                // The highlight covers the visible piece and is drawn before the text, so it lies
                // beneath it.
                UI_SetAlpha(a * 0.4f);
                float vw = 0.0f, vh = 0.0f;
                if (viewLength > 0)
                {
                    CV_Graphics_GetTextSize(font, &vw, &vh, "%.*s", viewLength, t + viewStart);
                }
                float rx = x - 1.0f, ry = y - vh * 0.5f, rw = vw + 1.0f;
                CV_Graphics_DrawRect(&rx, &ry, &rw, &vh);
                UI_SetAlpha(a);
            }
            if (viewLength > 0)
            {
                float tx = x;
                float ty = y - lineHeight * 0.5f;
                CV_Graphics_DrawText(font, &tx, &ty, "%.*s", viewLength, t + viewStart);
            }
            if (hasCaret && blinkTime < 0.6f && focused && !wholeTextSelected && bmCursor != nullptr)
            {
                // The caret's position is the width up to the caret less pre, the width up to the
                // start of the view, both measured from the start of the text.
                float cx = x + TextWidth(font, t, c) - pre, cy = y, angle = 0.0f, one = 1.0f;
                CV_Graphics_DrawBitmapRS(bmCursor, &cx, &cy, &angle, &one);
            }
        }
        // Transform and colour are renderer state that outlives this call, so both are put back
        // after the tinted, scaled text.
        UI_SetTextTransform(1.0f, 1.0f, 0.0f);
        CV_Graphics_SetColor(&color.r, &color.g, &color.b);
    }
    EndDrawState();
}
