/*
 * Shows a box with one line of text and, while open, a list below it to choose from. selectedIndex
 * is the current pick and can be -1 while the pointer is off the lines; shownIndex is what the box
 * displays, and it stays put while the list is being browsed. Hover and keys go through Select,
 * and a click brings the two indices together and flips open. Update moves openAmount, from which
 * Draw derives the fade, the list's height and the arrow's turn.
 */
#include "ui/UICompDropDownList.h"

#include <cmath>

#include "UICompSupport.h"
#include "cv/Bitmap.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/LocalizationManager.h"
#include "cv/MathUtil.h"
#include "cv/UnsetHook.h"
#include "ui/UICompButton.h"
#include "ui/UIContext.h"

UICompDropDownList::UICompDropDownList()
{
    type = UICOMP_DROPDOWNLIST;
    interactive = true;
    const int SR = UIVALUE_SAVED | UIVALUE_REINIT_ON_SET;
    AddBitmap("drop_down_list.bm_ninepatch", SR, &bmNinePatch);
    AddBitmap("drop_down_list.bm_arrow", SR, &bmArrow);
    AddFont("drop_down_list.font", SR, &font);
    AddColor("drop_down_list.text_color", UIVALUE_SAVED, &textColor);
    AddFloat("drop_down_list.text_scale", SR, &textScale);
    AddInteger("drop_down_list.ninepatch_margin", SR, &ninePatchMargin);
    AddInteger("drop_down_list.ninepatch_width", SR, &boxWidth);
    AddInteger("drop_down_list.padding_left", SR, &paddingLeft);
    AddInteger("drop_down_list.padding_right", SR, &paddingRight);
    AddInteger("drop_down_list.padding_top", SR, &paddingTop);
    AddInteger("drop_down_list.padding_bottom", SR, &paddingBottom);
    AddInteger("drop_down_list.selected_line_index", UIVALUE_READ_ONLY, &selectedIndex);
}

UICompDropDownList::~UICompDropDownList()
{
    // The list owns its DropDownLine objects through raw pointers, so they are deleted before the
    // array that holds them is freed.
    RemoveAllLines();
    lines.Free();
}

void UICompDropDownList::AddLine(const char* id, const char* text)
{
    DropDownLine* line = new DropDownLine();
    line->id.Assign(id != nullptr ? id : "");
    line->text.Assign(text != nullptr ? text : "");
    if (localize && text != nullptr)
    {
        // Registers the text with the translation table; the line keeps its source text.
        LocalizationManager::GetInstance()->Translate(text);
    }
    // The line's own textScale is worked out in UpdateLayout, so a new line is fitted to the box
    // at the next layout.
    lines.Add(line);
}

void UICompDropDownList::RemoveAllLines()
{
    for (DropDownLine* line : lines)
    {
        delete line;
    }
    lines.Empty();
}

DropDownLine* UICompDropDownList::GetSelectedLine()
{
    return GetLine(selectedIndex);
}

void UICompDropDownList::Select(int index)
{
    if (lines.count == 0)
    {
        return;
    }
    // Out-of-range requests are clamped: with 5 lines, -1 becomes 0 and 9 becomes 4. Select
    // therefore cannot express "no line"; OnHoverAt writes -1 itself for that.
    index = index < 0 ? 0 : index >= lines.count ? lines.count - 1 : index;
    if (index == selectedIndex)
    {
        return;
    }
    int previous = selectedIndex;
    // Stored before the hook runs, so a handler reads the new selection from the component and
    // gets the old one, possibly -1, as its argument.
    selectedIndex = index;
    const UIHooks& hooks = UI_GetHooks();
    if (ownerScreen != nullptr &&
        CV_HookSet(hooks.dropDownListSelectionChanged, "UIHooks.dropDownListSelectionChanged"))
    {
        hooks.dropDownListSelectionChanged(ownerScreen, this, previous);
    }
    // While the list is open the box keeps its text, which gives key 27 a line to go back to.
    if (!open)
    {
        shownIndex = selectedIndex;
    }
}

void UICompDropDownList::SelectLineById(const char* id)
{
    int found = -1;
    for (int i = 0; id != nullptr && i < lines.count; ++i)
    {
        if (lines[i]->id.Equals(id))
        {
            found = i;
            break;
        }
    }
    // An unknown or null id passes -1, which Select clamps to the first line.
    Select(found);
}

void UICompDropDownList::ToggleOpen()
{
    if (UI_GetContext()->editorMode)
    {
        return;
    }
    open = !open;
    if (open)
    {
        shownIndex = selectedIndex;
    }
}

UIComp* UICompDropDownList::Clone(const char* newName)
{
    UICompDropDownList* copy = new UICompDropDownList();
    copy->name.Assign(newName);
    copy->type = type;
    copy->CopyFromTemplate(this);
    copy->inherit = inherit;
    return copy;
}

void UICompDropDownList::SetSize(float w, float)
{
    // Height is ignored because it follows from the font and paddings; a width of zero or less
    // keeps the current one.
    if (w > 0.0f)
    {
        boxWidth = (int)w;
    }
    UpdateLayout();
}

void UICompDropDownList::Update(float dt)
{
    // At 5 per second a full opening or closing takes 0.2 seconds; a step of 0.05 moves the amount
    // by 0.25.
    openAmount = Clamp01(openAmount + (open ? 5.0f : -5.0f) * dt);
}

void UICompDropDownList::ApplyCacheMode(int mode)
{
    UI_ApplyBitmapCacheMode(&bmNinePatch, mode);
    UI_ApplyBitmapCacheMode(&bmArrow, mode);
    if (mode == 2)
    {
        UpdateLayout();
    }
}

bool UICompDropDownList::ContainsPoint(UIPoint point)
{
    // An open list claims every point outside editor mode, so a click beside it also reaches
    // OnClick and closes it.
    if (open && !UI_GetContext()->editorMode)
    {
        return true;
    }
    return UIComp::ContainsPoint(point);
}

bool UICompDropDownList::ContainsPointWithMargin(UIPoint point, float margin)
{
    return open || UIComp::ContainsPointWithMargin(point, margin);
}

bool UICompDropDownList::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    // The line objects are left out of the copy: two lists holding the same pointers would both
    // delete them.
    if (UICompDropDownList* t = dynamic_cast<UICompDropDownList*>(templateComp))
    {
        bmNinePatch = t->bmNinePatch;
        bmArrow = t->bmArrow;
        textColor = t->textColor;
        font = t->font;
        lineHeight = t->lineHeight;
        paddingLeft = t->paddingLeft;
        paddingRight = t->paddingRight;
        paddingTop = t->paddingTop;
        paddingBottom = t->paddingBottom;
        layoutWidth = t->layoutWidth;
        layoutHeight = t->layoutHeight;
        ninePatchMargin = t->ninePatchMargin;
        boxWidth = t->boxWidth;
    }
    UpdateLayout();
    return true;
}

bool UICompDropDownList::OnClick()
{
    // With the pointer off the lines, the click restores the line the box shows; otherwise the
    // browsed line becomes the shown one. This must precede ToggleOpen, which copies selectedIndex
    // to shownIndex on opening.
    if (selectedIndex < 0 || selectedIndex >= lines.count)
    {
        selectedIndex = shownIndex;
    }
    else
    {
        shownIndex = selectedIndex;
    }
    ToggleOpen();
    return true;
}

bool UICompDropDownList::OnArrowKey(int key)
{
    return open ? OnKeyDown(key) : false;
}

bool UICompDropDownList::OnKeyDown(int key)
{
    if (!open)
    {
        return false;
    }
    // With the pointer off the lines nothing is selected: the keys step from the line the box shows.
    const int from = selectedIndex >= 0 && selectedIndex < lines.count ? selectedIndex : shownIndex;
    int target;
    switch (key)
    {
    case 27:
        // Backs out of browsing: the target is the line shown since the list opened. Clearing open
        // before Select lets it bring shownIndex and selectedIndex together again.
        target = shownIndex;
        if (!UI_GetContext()->editorMode)
        {
            open = false;
        }
        break;
    case 33:
        target = from - 4;
        break;
    case 34:
        target = from + 4;
        break;
    case 35:
        target = lines.count - 1;
        break;
    case 36:
        target = 0;
        break;
    case 38:
        target = from - 1;
        break;
    case 40:
        target = from + 1;
        break;
    default:
        return false;
    }
    Select(target);
    return true;
}

bool UICompDropDownList::OnInputEvent(const cv_event_t* event)
{
    if (event != nullptr && event->type == CV_EVENT_KEY_DOWN &&
        CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX) == 27)
    {
        OnKeyDown(27);
    }
    return true;
}

int UICompDropDownList::GetLineAtPosition(UIPoint point)
{
    // The inverse world matrix takes the pointer into the component's own unscaled space. The
    // depth is read first, since Invert overwrites the matrix.
    Matrix4 inverse = GetWorldMatrix();
    float z = inverse.At(2, 3);
    inverse.Invert();
    float x =
        inverse.At(0, 0) * point.x + inverse.At(0, 1) * point.y + inverse.At(0, 2) * z + inverse.At(0, 3);
    float y =
        inverse.At(1, 0) * point.x + inverse.At(1, 1) * point.y + inverse.At(1, 2) * z + inverse.At(1, 3);
    // Comparisons with NaN are false, so such a value would pass the range tests below and reach
    // the cast to int.
    if (!std::isfinite(x) || !std::isfinite(y))
    {
        return -1;
    }
    if (x < 0.0f || x > (float)(int)(width_before_scaling - (float)(paddingLeft + paddingRight)))
    {
        return -1;
    }
    float dy = y - (lineHeight + 2.0f * (float)paddingTop);
    if (dy < 0.0f || lineHeight <= 0.0f)
    {
        return -1;
    }
    int line = (int)(dy / lineHeight);
    return line < lines.count ? line : -1;
}

bool UICompDropDownList::OnHoverAt(UIPoint point)
{
    // The pointer picks a line when it moves: a pointer at rest leaves a line the keys chose.
    const bool moved = !hovered || point.x != lastHover.x || point.y != lastHover.y;
    hovered = true;
    lastHover = point;
    if (open && moved)
    {
        int line = GetLineAtPosition(point);
        if (line < 0)
        {
            selectedIndex = -1;
        }
        else
        {
            Select(line);
        }
    }
    return open;
}

void UICompDropDownList::UpdateLayout()
{
    lineHeight = font != nullptr ? (float)font->line_height : 30.0f;
    // Without a usable bitmap the layout size stays as it was, for instance as copied from a
    // template.
    if (bmNinePatch != nullptr && bmNinePatch->width > 0)
    {
        layoutWidth = boxWidth;
        layoutHeight = (int)(lineHeight + (float)paddingTop + (float)paddingBottom);
    }
    if (font != nullptr)
    {
        UI_SetTextTransform(textScale, textScale, 0.0f);
        UI_SetTextWrap(0.0f);
        float arrow = bmArrow != nullptr ? (float)(bmArrow->width + 2) : 0.0f;
        float available = (float)layoutWidth - arrow - (float)paddingLeft - (float)paddingRight;
        for (DropDownLine* line : lines)
        {
            String shown = UI_TranslateIf(localize, line->text.CStr());
            float w = CV_Graphics_GetTextWidth(font, "%s", shown.CStr());
            // Long lines shrink to fit and short ones are not enlarged. Width 200, paddings of 10
            // and an 18-wide arrow leave 160; a text measuring 320 gets a factor of 0.5. The
            // measurement already includes textScale, so the factor multiplies it.
            float fit = w > 0.0f ? available / w : 1.0f;
            line->textScale = (fit < 1.0f ? fit : 1.0f) * textScale;
        }
        UI_SetTextTransform(1.0f, 1.0f, 0.0f);
    }
    float w = layoutWidth != 0 ? (float)layoutWidth : 16.0f;
    float h = layoutHeight != 0 ? (float)layoutHeight : 16.0f;
    UI_SetNaturalSize(this, w, h);
}

void UICompDropDownList::Draw()
{
    float a = 0.0f;
    if (!BeginDrawState(&a))
    {
        return;
    }
    if (bmNinePatch == nullptr || font == nullptr)
    {
        // The draw state has been set up by now, so this early exit must also unbind the shader.
        EndDrawState();
        return;
    }
    UI_SetTextAlign(UIALIGN_VCENTER);
    UI_SetTextTransform(textScale, textScale, 0.0f);
    CV_Graphics_SetColor(&textColor.r, &textColor.g, &textColor.b);
    float m = (float)ninePatchMargin;
    float pl = (float)paddingLeft, pt = (float)paddingTop, pb = (float)paddingBottom;
    int count = lines.count;
    float o = openAmount;
    if (o > 0.0f)
    {
        UI_SetAlpha(a * o);
        // The background reaches full height at an openAmount of about 0.83, before the last lines
        // have faded in.
        float listHeight = (pt + (float)count * lineHeight + pb) * Clamp01(1.2f * o);
        DrawNinePatchBitmap(bmNinePatch, 0.0f, lineHeight + pt, width_before_scaling, listHeight, m, m, m, m);
        for (int i = 0; i < count; ++i)
        {
            float lineAlpha = Clamp01(o * (float)(count + 2) - (float)i - 2.0f);
            if (lineAlpha <= 0.0f)
            {
                continue;
            }
            float y = 2.0f * pt + (float)(i + 1) * lineHeight;
            if (i == selectedIndex)
            {
                UI_SetAlpha(a * 0.2f * lineAlpha);
                float bx = (float)(paddingLeft - paddingLeft / 2);
                float bw = width_before_scaling - (float)((paddingLeft + paddingRight) / 2);
                CV_Graphics_DrawRect(&bx, &y, &bw, &lineHeight);
            }
            UI_SetAlpha(a * lineAlpha);
            DropDownLine* line = lines[i];
            String shown = UI_TranslateIf(localize, line->text.CStr());
            UI_SetTextTransform(line->textScale, line->textScale, 0.0f);
            float ty = y + lineHeight / 2.0f;
            CV_Graphics_DrawText(font, &pl, &ty, "%s", shown.CStr());
        }
    }
    // Restores the alpha the list lines changed. The box comes after the list and so lies on top
    // of it.
    UI_SetAlpha(a);
    DrawNinePatchBitmap(bmNinePatch, 0.0f, 0.0f, width_before_scaling, height_before_scaling, m, m, m, m);
    if (DropDownLine* shownLine = GetLine(shownIndex))
    {
        String shown = UI_TranslateIf(localize, shownLine->text.CStr());
        UI_SetTextTransform(shownLine->textScale, shownLine->textScale, 0.0f);
        float ty = pt + lineHeight / 2.0f;
        CV_Graphics_DrawText(font, &pl, &ty, "%s", shown.CStr());
    }
    if (bmArrow != nullptr)
    {
        float ax = width_before_scaling - 2.0f - (float)(ninePatchMargin + bmArrow->width / 2);
        float ay = pt + lineHeight / 2.0f;
        // Smoothstep easing of a half turn: 0.5 gives a quarter turn, 1 gives the full -pi, and
        // the motion is slow at both ends.
        float turn = -3.14159265f * o * o * (3.0f - 2.0f * o);
        float one = 1.0f;
        CV_Graphics_DrawBitmapRS(bmArrow, &ax, &ay, &turn, &one);
    }
    UI_SetTextTransform(1.0f, 1.0f, 0.0f);
    EndDrawState();
}
