/*
 * Keeps a list of text lines with optional icons and draws them clipped and smoothly scrolled
 * inside a frame. scroll is a position in lines, not pixels, and pendingScroll is movement still
 * to be made: wheel, keys and drags change pendingScroll, and Update moves it into scroll step by
 * step and pulls the list back from beyond its ends. Hit tests and Draw both place rows from
 * scroll, lineHeight and paddingTop, so they must be changed together. The list owns its strings
 * but does not free the icons.
 */
#include "ui/UICompListbox.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "UICompSupport.h"
#include "cv/BitmapTable.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/UnsetHook.h"
#include "ui/UICompButton.h"
#include "ui/UIContext.h"

namespace
{
char* CopyText(const char* text)
{
    return text != nullptr ? strdup(text) : nullptr;
}

float ClampStep(float v)
{
    // The lower bound lets short distances finish instead of creeping, and the upper one limits
    // the speed of long ones.
    return v < 0.2f ? 0.2f : v > 8.0f ? 8.0f : v;
}

const int kLeftMouseButton = 510;
} // namespace

UICompListbox::UICompListbox()
{
    type = UICOMP_LISTBOX;
    const int S = UIVALUE_SAVED;
    AddFont("listbox.font", S, &font);
    AddBitmap("listbox.bm_frame", S, &bmFrame);
    AddBitmap("listbox.bm_frame_top", S, &bmFrameTop);
    AddBitmap("listbox.bm_selection", S, &bmSelection);
    AddInteger("listbox.content_width", S, &contentWidth);
    AddInteger("listbox.content_height", S, &contentHeight);
    AddInteger("listbox.ninepatch_margin", S, &ninePatchMargin);
    AddInteger("listbox.selected_line_index", S, &selectedLine);
    AddColor("listbox.text_color", S, &textColor);
    AddInteger("listbox.padding_left", S, &paddingLeft);
    AddInteger("listbox.padding_right", S, &paddingRight);
    AddInteger("listbox.padding_top", S, &paddingTop);
    AddInteger("listbox.padding_bottom", S, &paddingBottom);
    AddFloat("listbox.text_scale", S, &textScale);
}

UICompListbox::~UICompListbox()
{
    RemoveAllLines();
    lines.Free();
}

int UICompListbox::AddLine(cv_bitmap_t* icon, const char* format, ...)
{
    char buffer[4096];
    buffer[0] = 0;
    if (format != nullptr)
    {
        va_list args;
        va_start(args, format);
        // Longer text is cut to 4095 characters plus the terminator.
        vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
    }
    // text and initialText need separate copies, because SetLineText frees and replaces only text
    // while RemoveAllLines frees both.
    UIListboxLine line = {CopyText(buffer), icon, CopyText(buffer), nullptr, nullptr};
    lines.Add(line);
    if (icon != nullptr && icon->height > 0)
    {
        // Icons shrink to fit the line but never grow. With a line height of 22, a 40 by 40 icon
        // has s = 0.5 and needs a column of 22. The column is measured with the line height of
        // this moment and only widens here, so set the font before adding lines.
        float s = (float)(lineHeight - 2) / (float)icon->height;
        s = s < 0.0f ? 0.0f : s > 1.0f ? 1.0f : s;
        int w = (int)(s * (float)icon->width + 2.0f);
        iconColumnWidth = w > iconColumnWidth ? w : iconColumnWidth;
    }
    return lines.count - 1;
}

void UICompListbox::RemoveAllLines()
{
    for (UIListboxLine& line : lines)
    {
        free(line.text);
        free(line.initialText);
        free(line.secondText);
    }
    lines.Empty();
}

UIListboxLine* UICompListbox::GetLine(int index)
{
    // The pointer leads into the list itself, so do not keep it while lines are added or removed.
    // An index out of range, such as -1 for no selection, gives null.
    return index >= 0 && index < lines.count ? &lines[index] : nullptr;
}

UIListboxLine* UICompListbox::GetSelectedLine()
{
    return GetLine(selectedLine);
}

bool UICompListbox::SetLineText(int index, const char* text)
{
    UIListboxLine* line = GetLine(index);
    if (line == nullptr)
    {
        return false;
    }
    // The old text is freed before the new one is copied, so the argument must not point to this
    // line's own text. Null leaves the line in place without text.
    free(line->text);
    line->text = CopyText(text);
    return true;
}

bool UICompListbox::SetLineSecondText(int index, const char* format, ...)
{
    UIListboxLine* line = GetLine(index);
    if (line == nullptr)
    {
        return false;
    }
    // Freed before formatting, so the arguments must not refer to the old second text. A null
    // format just removes it.
    free(line->secondText);
    line->secondText = nullptr;
    if (format != nullptr)
    {
        char buffer[4096];
        va_list args;
        va_start(args, format);
        vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        line->secondText = CopyText(buffer);
    }
    return true;
}

void UICompListbox::SelectLineByText(const char* text)
{
    // The first exact match wins, and without one nothing stays selected. Neither the hook nor the
    // scroll position is touched.
    selectedLine = -1;
    if (text == nullptr)
    {
        return;
    }
    for (int i = 0; i < lines.count; ++i)
    {
        if (lines[i].text != nullptr && strcmp(lines[i].text, text) == 0)
        {
            selectedLine = i;
            return;
        }
    }
}

int UICompListbox::GetVisibleLineCount() const
{
    // Counts whole lines only: a height of 400 with paddings of 10 and 10 and a line height of 30
    // gives 380 / 30 = 12.
    return lineHeight != 0 ? (contentHeight - paddingTop - paddingBottom) / lineHeight : 0;
}

int UICompListbox::GetLineAtPosition(UIPoint point)
{
    int n = lines.count;
    if (font == nullptr || n == 0 || totalScale == 0.0f)
    {
        return -1;
    }
    int V = GetVisibleLineCount();
    int first = (int)scroll > 0 ? (int)scroll : 0;
    // One line more than fits is tested, because a fractional scroll shows part of an extra line
    // at the bottom.
    int end = first + V < n ? first + V + 1 : n;
    UIPoint tl = GetTopLeft();
    float yl = (point.y - tl.y) / totalScale;
    float L = (float)lineHeight;
    for (int i = first; i < end; ++i)
    {
        float top = ((float)i - scroll) * L + (float)paddingTop;
        if (yl >= top && yl < top + L)
        {
            return i;
        }
    }
    return -1;
}

bool UICompListbox::SelectLineAtPosition(UIPoint point)
{
    int line = GetLineAtPosition(point);
    if (line < 0)
    {
        return false;
    }
    // The hook is called only for a real change, but a hit on the line already selected still
    // returns true.
    if (line != selectedLine)
    {
        int old = selectedLine;
        selectedLine = line;
        NotifySelectionChanged(old);
    }
    return true;
}

void UICompListbox::ScrollToSelectedLine()
{
    int V = lineHeight != 0 ? ((int)height_before_scaling - paddingTop - paddingBottom) / lineHeight : 0;
    int s = selectedLine - V / 2;
    int most = lines.count - V > 0 ? lines.count - V : 0;
    s = s < 0 ? 0 : s;
    s = s > most ? most : s;
    scroll = (float)s;
}

void UICompListbox::SetFont(cv_font_t* newFont)
{
    font = newFont;
    // Set here at once, with the same fallback as UpdateLayout, because AddLine measures icons by
    // it.
    lineHeight = font != nullptr ? font->line_height : 10;
}

void UICompListbox::DrawFrame(cv_bitmap_t* bitmap)
{
    if (bitmap == nullptr)
    {
        return;
    }
    if (ninePatchMargin > 0)
    {
        float m = (float)ninePatchMargin;
        DrawNinePatchBitmap(bitmap, 0, 0, (float)contentWidth, (float)contentHeight, m, m, m, m);
    }
    else
    {
        float zero = 0.0f;
        CV_Graphics_DrawBitmap(bitmap, &zero, &zero);
    }
}

UIComp* UICompListbox::Clone(const char* newName)
{
    return UI_CloneOf(this, newName);
}

void UICompListbox::SetSize(float w, float h)
{
    UI_TakePositiveSize(w, h, &contentWidth, &contentHeight);
    UpdateLayout();
}

void UICompListbox::ResizeToCursor()
{
    if (UI_CursorSize(this, &contentWidth, &contentHeight))
    {
        UpdateLayout();
    }
}

void UICompListbox::UpdateLayout()
{
    lineHeight = font != nullptr ? font->line_height : 10;
    // A nine-patch frame is stretched to the content size, so only a plain frame can supply that
    // size. Values are filled in only while they are 0, so a size already set wins over a new
    // frame.
    if (bmFrame != nullptr && ninePatchMargin < 1)
    {
        if (contentWidth == 0)
        {
            contentWidth = bmFrame->width;
        }
        if (contentHeight == 0)
        {
            contentHeight = bmFrame->height;
        }
    }
    if (contentWidth == 0)
    {
        contentWidth = 200;
    }
    if (contentHeight == 0)
    {
        contentHeight = 400;
    }
    UI_SetNaturalSize(this, contentWidth != 0 ? (float)contentWidth : 16.0f,
                      contentHeight != 0 ? (float)contentHeight : 16.0f);
}

void UICompListbox::ApplyCacheMode(int mode)
{
    UI_ApplyBitmapCacheMode({&bmSelection, &bmFrame}, mode);
    if (mode == 2)
    {
        UpdateLayout();
    }
}

bool UICompListbox::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    if (UICompListbox* t = dynamic_cast<UICompListbox*>(templateComp))
    {
        bmFrame = t->bmFrame;
        bmFrameTop = t->bmFrameTop;
        bmSelection = t->bmSelection;
        textColor = t->textColor;
        font = t->font;
        paddingLeft = t->paddingLeft;
        paddingRight = t->paddingRight;
        paddingTop = t->paddingTop;
        paddingBottom = t->paddingBottom;
        ninePatchMargin = t->ninePatchMargin;
        lineHeight = t->lineHeight;
        contentWidth = t->contentWidth;
        contentHeight = t->contentHeight;
    }
    UpdateLayout();
    return true;
}

void UICompListbox::ClampScrollTarget()
{
    // Tests where the movement would end and, if that is too far out, shortens it to end at 0 or
    // at the line count. With 20 lines, a line height of 16, scroll 5 and 40 pending, 45 exceeds
    // 36, so 15 stay pending.
    float target = pendingScroll + scroll;
    float n = (float)lines.count;
    float L = (float)lineHeight;
    if (target < -L)
    {
        pendingScroll = -scroll;
    }
    else if (target > n + L)
    {
        pendingScroll = n - scroll;
    }
}

void UICompListbox::Update(float dt)
{
    float k = 10.0f * dt;
    ClampScrollTarget();
    if (pendingScroll != 0.0f)
    {
        // The speed follows the distance left: 3 lines pending at dt = 0.016 give a step of 3 *
        // 0.16 = 0.48. Once the rest is no larger than a step it is added exactly, so the movement
        // does not overshoot.
        float step = ClampStep(fabsf(pendingScroll)) * k;
        if (pendingScroll < 0.0f)
        {
            step = -step;
        }
        if (fabsf(pendingScroll) > fabsf(step))
        {
            pendingScroll -= step;
            scroll += step;
        }
        else
        {
            scroll += pendingScroll;
            pendingScroll = 0.0f;
        }
    }
    if (dragging)
    {
        // A held list may stay beyond its ends; the pull back below resumes when the drag is over.
        return;
    }
    if (scroll < 0.0f)
    {
        scroll += ClampStep(fabsf(scroll)) * k;
    }
    int n = lines.count;
    int V = GetVisibleLineCount();
    float most = n < V ? 0.0f : (float)(n - V);
    if (scroll > most)
    {
        float step = ClampStep(fabsf(most - scroll)) * k;
        scroll -= step;
    }
}

bool UICompListbox::OnMouseWheel(int delta)
{
    // A delta of 120 is one line, and a positive delta moves towards the top.
    pendingScroll -= (float)delta / 120.0f;
    return true;
}

void UICompListbox::NotifySelectionChanged(int previous)
{
    const UIHooks& hooks = UI_GetHooks();
    if (ownerScreen != nullptr &&
        CV_HookSet(hooks.listboxSelectionChanged, "UIHooks.listboxSelectionChanged"))
    {
        hooks.listboxSelectionChanged(ownerScreen, this, previous);
    }
}

bool UICompListbox::OnKeyDown(int key)
{
    int n = lines.count;
    int old = selectedLine;
    int half = GetVisibleLineCount() / 2;
    int next;
    switch (key)
    {
    case 33: // PAGE UP
        next = old - half;
        break;
    case 34: // PAGE DOWN
        next = old + half;
        break;
    case 35: // END
        next = n - 1;
        break;
    case 38: // UP
        next = old - 1;
        break;
    case 40: // DOWN
        next = old + 1;
        break;
    case 36: // HOME
        next = n > 0 ? 0 : n - 1;
        break;
    default:
        return false;
    }
    // HOME has already chosen 0, or -1 for an empty list, and skips the clamp so that -1 is kept.
    if (key != 36)
    {
        if (next < 0)
        {
            next = 0;
        }
        else if (next >= n)
        {
            next = n - 1;
        }
    }
    selectedLine = next;
    // Called even when the key leaves the same line selected.
    NotifySelectionChanged(old);
    float F = (float)selectedLine;
    float E = scroll;
    float V = (float)GetVisibleLineCount();
    if (E > F)
    {
        pendingScroll += F - E;
    }
    if (F >= E + V - 1.0f)
    {
        pendingScroll = F + 2.0f - (E + V) + pendingScroll;
    }
    ClampScrollTarget();
    return true;
}

bool UICompListbox::OnArrowKey(int key)
{
    return OnKeyDown(key);
}

bool UICompListbox::OnDrag(PointerState* pointer, UIPoint point)
{
    const UIHooks& hooks = UI_GetHooks();
    bool down = CV_HookSet(hooks.isPointerButtonDown, "UIHooks.isPointerButtonDown") &&
                hooks.isPointerButtonDown(pointer);
    // While a drag scrolls the list, lines passing under the pointer must not become selected.
    if (!down || dragging)
    {
        return true;
    }
    int line = GetLineAtPosition(point);
    if (line >= 0)
    {
        int old = selectedLine;
        selectedLine = line;
        NotifySelectionChanged(old);
    }
    return true;
}

bool UICompListbox::OnInputEvent(const cv_event_t* event)
{
    const UIHooks& hooks = UI_GetHooks();
    if (event == nullptr || !CV_HookSet(hooks.isCompPressed, "UIHooks.isCompPressed") ||
        !hooks.isCompPressed(this))
    {
        dragging = false;
        return true;
    }
    float y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    switch (event->type)
    {
    case CV_EVENT_POINTER_PRESSED:
        pressY = lastDragY = y;
        dragging = false;
        return true;
    case CV_EVENT_POINTER_MOVED:
        if (CV_Core_GetKeyState(kLeftMouseButton) == 0)
        {
            return false;
        }
        if (fabsf(y - pressY) > 3.0f && !dragging)
        {
            // A drag starts only after more than 3 pixels, so that small moves still select.
            dragging = true;
            // Measuring starts again here, so the pixels used up by the threshold do not make the
            // list jump.
            pressY = lastDragY = y;
        }
        if (!dragging)
        {
            return false;
        }
        if (totalScale != 0.0f && lineHeight != 0)
        {
            // Converts pixels to lines: 40 pixels upwards at scale 2 and line height 20 add 1.
            pendingScroll += (lastDragY - y) / (totalScale * (float)lineHeight);
        }
        lastDragY = y;
        return true;
    case CV_EVENT_POINTER_RELEASED:
        if (dragging)
        {
            dragging = false;
            pendingScroll *= 4.0f; // the rest of the movement is thrown further
        }
        return true;
    default:
        return true;
    }
}

void UICompListbox::Draw()
{
    float a = 0.0f;
    if (!UI_BeginPlainDraw(this, &a))
    {
        return;
    }
    DrawFrame(bmFrame);

    int n = lines.count;
    if (font != nullptr && n > 0)
    {
        float s = totalScale;
        UIPoint tl = GetTopLeft();
        // The scissor is given in screen pixels, so the paddings are scaled here, while the rows
        // below use unscaled units.
        CV_Graphics_PushScissorRectangle((int32_t)tl.x, (int32_t)(tl.y + (float)paddingTop * s),
                                         (int32_t)width,
                                         (int32_t)(height - (float)(paddingBottom + paddingTop) * s));
        UI_SetTextAlign(0);
        float L = (float)lineHeight;
        int first = (int)scroll;
        float x = (float)paddingLeft;
        float y = (float)paddingTop + L * ((float)first - scroll);
        UI_SetTextTransform(textScale, textScale, 0.0f);
        UI_SetColorAlpha(textColor.r, textColor.g, textColor.b, a);
        // Centres scaled text in its line: a height of 20 and a text scale of 0.5 move it down by
        // 5.
        float textDown = L * (0.5f - textScale * 0.5f);
        float end = height_before_scaling - (float)paddingBottom;
        for (int i = first; i < n && y < end; ++i, y += L)
        {
            if (i < 0)
            {
                continue;
            }
            const UIListboxLine& line = lines[i];
            if (i == selectedLine)
            {
                CV_Graphics_SetColor(&color.r, &color.g, &color.b);
                if (bmSelection == nullptr || bmSelection->width < 1)
                {
                    UI_SetAlpha(a * 0.5f);
                    float sx = (float)(ninePatchMargin / 2);
                    float sw = (float)(contentWidth - ninePatchMargin);
                    CV_Graphics_DrawRect(&sx, &y, &sw, &L);
                }
                else
                {
                    int w = bmSelection->width;
                    int h = bmSelection->height;
                    float cx = (float)(w / 2) + ((w & 1) ? 0.5f : 0.0f);
                    float cy = y + (float)(lineHeight / 2) - (float)(h / 2) + (float)(h / 2) +
                               ((h & 1) ? 0.5f : 0.0f);
                    float angle = 0.0f;
                    float one = 1.0f;
                    CV_Graphics_DrawBitmapRS(bmSelection, &cx, &cy, &angle, &one);
                }
                // The highlight used the component's colour and possibly half alpha, so the text
                // settings must be restored before the line is written.
                UI_SetColorAlpha(textColor.r, textColor.g, textColor.b, a);
            }
            float ty = y + textDown;
            float tx = x;
            if (line.icon != nullptr && line.icon->height > 0)
            {
                float is = (L - 2.0f) / (float)line.icon->height;
                is = is < 0.0f ? 0.0f : is > 1.0f ? 1.0f : is;
                CV_Graphics_SetColor(&color.r, &color.g, &color.b);
                float ix = x + (float)(iconColumnWidth / 2);
                float iy = y + (float)(line.icon->height / 2) * is;
                float angle = 0.0f;
                CV_Graphics_DrawBitmapRS(line.icon, &ix, &iy, &angle, &is);
                CV_Graphics_SetColor(&textColor.r, &textColor.g, &textColor.b);
                tx = x + (float)iconColumnWidth + 2.0f;
            }
            if (line.text != nullptr)
            {
                CV_Graphics_DrawText(font, &tx, &ty, "%s", line.text);
            }
            if (line.secondText != nullptr)
            {
                UI_SetTextAlign(UIALIGN_RIGHT);
                float rx = width_before_scaling - (float)paddingRight;
                CV_Graphics_DrawText(font, &rx, &ty, "%s", line.secondText);
                // The main text of the next line relies on the default alignment.
                UI_SetTextAlign(0);
            }
        }
        HighLevelRenderer::PopScissorRectangle();
    }
    UI_SetTextTransform(1.0f, 1.0f, 0.0f);
    // Comes after the scissor is popped, so that this frame covers the lines and can reach into
    // the paddings.
    if (bmFrameTop != nullptr)
    {
        if (ninePatchMargin == 0)
        {
            float zero = 0.0f;
            CV_Graphics_DrawBitmap(bmFrameTop, &zero, &zero);
        }
        else
        {
            float m = (float)ninePatchMargin;
            DrawNinePatchBitmap(bmFrameTop, 0, 0, (float)contentWidth, (float)contentHeight, m, m, m, m);
        }
    }
}
