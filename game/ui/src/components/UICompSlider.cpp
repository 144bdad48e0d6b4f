/*
 * Shows a value between 0 and 1 as a partly drawn bar and a marker, and lets arrow keys or
 * dragging change it. OnArrowKey and OnDrag work out a new value and hand it to SetValueFromUser,
 * which clamps it and reports a change through a UI hook. Draw turns the value back into positions
 * with GetFillSection and GetMarkerPosition, using the same two paddings as OnDrag. In fixed mode
 * the bitmaps give the size; in nine-patch mode the saved width, height and margin do.
 */
#include "ui/UICompSlider.h"

#include <cmath>

#include "UICompSupport.h"
#include "cv/BitmapTable.h"
#include "cv/HighLevelRenderer.h"
#include "ui/UICompButton.h"
#include "ui/UIContext.h"
#include "cv/MathUtil.h"
#include "cv/UnsetHook.h"

namespace
{
bool HasSize(const cv_bitmap_t* bitmap)
{
    return bitmap != nullptr && bitmap->width >= 1 && bitmap->height >= 1;
}
} // namespace

UICompSlider::UICompSlider()
{
    type = UICOMP_SLIDER;
    const int S = UIVALUE_SAVED;
    AddEnumeration("slider.draw_mode", S, &drawMode, "FIXED_SIZE,NINEPATCH");
    AddInteger("slider.ninepatch_width", S, &ninePatchWidth);
    AddInteger("slider.ninepatch_height", S, &ninePatchHeight);
    AddInteger("slider.ninepatch_margin", S, &ninePatchMargin);
    AddFloat("slider.value", S, &value);
    AddFloat("slider.padding_start", S, &paddingStart);
    AddFloat("slider.padding_end", S, &paddingEnd);
    AddBitmap("slider.bm_panel", S, &bmPanel);
    AddBitmap("slider.bm_panel_over", S, &bmPanelOver);
    AddBitmap("slider.bm_full", S, &bmFull);
    AddBitmap("slider.bm_marker", S, &bmMarker);
}

// The bitmaps decide the direction here, panel before fill, and the layout only when both are
// absent. A square bitmap counts as vertical.
bool UICompSlider::IsFixedHorizontal() const
{
    if (bmPanel != nullptr)
    {
        return bmPanel->width > bmPanel->height;
    }
    if (bmFull != nullptr)
    {
        return bmFull->width > bmFull->height;
    }
    return IsHorizontal();
}

// The outputs may be used only when the result is true; nine-patch mode or a missing or empty fill
// bitmap gives false.
bool UICompSlider::GetFillSection(float* x, float* y, float* left, float* top, float* right, float* bottom)
{
    if (drawMode != UISLIDER_FIXED_SIZE || !HasSize(bmFull))
    {
        return false;
    }
    float fw = (float)bmFull->width;
    float fh = (float)bmFull->height;
    float x0 = (width_before_scaling - fw) * 0.5f;
    float y0 = (height_before_scaling - fh) * 0.5f;
    float pad = paddingStart + paddingEnd;
    *left = 0.0f;
    *x = x0;
    // A horizontal section grows from the left: a bitmap 200 wide with paddings of 10 and value
    // 0.5 gives right = 0.5 * 180 + 10 = 100.
    if (IsFixedHorizontal())
    {
        *y = y0;
        *top = 0.0f;
        *right = value * (fw - pad) + paddingStart;
        *bottom = fh;
    }
    else
    {
        // A vertical section grows from the bottom, so its top moves. A bitmap 200 high with
        // paddings of 10 and value 0.25 gives start = 0.75 * 180 + 10 = 145, leaving 55 rows. y
        // and top shift by the same amount, so the picture stays in place.
        float start = (1.0f - value) * (fh - pad) + paddingEnd;
        *y = y0 + start;
        *top = start;
        *right = fw;
        *bottom = fh;
    }
    return true;
}

void UICompSlider::DrawFill()
{
    float x, y, left, top, right, bottom;
    if (GetFillSection(&x, &y, &left, &top, &right, &bottom))
    {
        CV_Graphics_DrawBitmapSection(bmFull, &x, &y, &left, &top, &right, &bottom);
    }
}

// Gives the marker's centre in unscaled component units. Without a usable fill bitmap the result
// is a default point, in both draw modes.
UIPoint UICompSlider::GetMarkerPosition()
{
    if (!HasSize(bmFull))
    {
        return UIPoint();
    }
    float wbs = width_before_scaling;
    float hbs = height_before_scaling;
    float ps = paddingStart;
    float pe = paddingEnd;
    // Here the component's own size is the track: 300 wide with paddings of 20 and value 0.25
    // gives x = 0.25 * 260 + 20 = 85.
    if (drawMode == UISLIDER_NINEPATCH)
    {
        if (wbs > hbs)
        {
            return UIPoint{value * (wbs - (ps + pe)) + ps, hbs * 0.5f};
        }
        return UIPoint{wbs * 0.5f, (1.0f - value) * (hbs - (ps + pe)) + pe};
    }
    float fw = (float)bmFull->width;
    float fh = (float)bmFull->height;
    float x0 = (wbs - fw) * 0.5f;
    float y0 = (hbs - fh) * 0.5f;
    if (IsFixedHorizontal())
    {
        return UIPoint{value * (fw - (ps + pe)) + ps + x0, y0 + (float)(bmFull->height / 2)};
    }
    int panelWidth = bmPanel != nullptr ? bmPanel->width : bmFull->width;
    return UIPoint{x0 + (float)(panelWidth / 2), pe + y0 + (1.0f - value) * (fh - (ps + pe))};
}

// Paints from back to front: panel, hover overlay, fill, marker. DrawFill adds nothing in
// nine-patch mode, so there the marker alone shows the value.
void UICompSlider::Draw()
{
    float a = 0.0f;
    if (!UI_BeginPlainDraw(this, &a))
    {
        return;
    }
    float wbs = width_before_scaling;
    float hbs = height_before_scaling;
    if (drawMode == UISLIDER_FIXED_SIZE)
    {
        auto panelQuad = [&](cv_bitmap_t* bitmap, float alpha)
        {
            float cr, cg, cb, ca;
            // The colour comes from the current graphics state and only the alpha is replaced, so
            // the overlay can be fainter than the panel.
            CV_Graphics_GetColor(&cr, &cg, &cb, &ca);
            uint32_t argb = UI_PackColor(cr, cg, cb, alpha);
            float z = CV_Graphics_GetDepth();
            float x0 = wbs * 0.5f - (float)(bitmap->width / 2);
            float y0 = hbs * 0.5f - (float)(bitmap->height / 2);
            float x1 = x0 + (float)bitmap->width;
            float y1 = y0 + (float)bitmap->height;
            cv_quad_t quad;
            quad.v[0] = cv_vertex_2d_t{x0, y0, z, argb, 0, 0};
            quad.v[1] = cv_vertex_2d_t{x1, y0, z, argb, 1, 0};
            quad.v[2] = cv_vertex_2d_t{x0, y1, z, argb, 0, 1};
            quad.v[3] = cv_vertex_2d_t{x1, y1, z, argb, 1, 1};
            CV_Graphics_DrawBitmapQuad(bitmap, &quad);
        };
        if (bmPanel != nullptr && bmPanel->width > 0)
        {
            panelQuad(bmPanel, a);
            if (bmPanelOver != nullptr && hoverAmount > 0.0f && bmPanelOver->width > 0)
            {
                // The overlay fades in with the hover: hoverAmount 0.5 at alpha 0.8 gives 0.4.
                panelQuad(bmPanelOver, hoverAmount * a);
            }
        }
    }
    else if (drawMode == UISLIDER_NINEPATCH)
    {
        float w = (float)ninePatchWidth;
        float h = (float)ninePatchHeight;
        float m = (float)ninePatchMargin;
        float x = (wbs - w) * 0.5f;
        float y = (hbs - h) * 0.5f;
        if (bmPanel != nullptr)
        {
            DrawNinePatchBitmap(bmPanel, x, y, w, h, m, m, m, m);
        }
        if (bmPanelOver != nullptr && hoverAmount > 0.0f)
        {
            UI_SetAlpha(a * hoverAmount);
            DrawNinePatchBitmap(bmPanelOver, x, y, w, h, m, m, m, m);
        }
    }
    // Puts back the plain alpha, which the nine-patch overlay may have lowered.
    UI_SetAlpha(a);
    DrawFill();
    if (bmMarker != nullptr)
    {
        UIPoint p = GetMarkerPosition();
        float angle = 0.0f;
        float one = 1.0f;
        CV_Graphics_DrawBitmapRS(bmMarker, &p.x, &p.y, &angle, &one);
    }
}

UIComp* UICompSlider::Clone(const char* newName)
{
    return UI_CloneOf(this, newName);
}

// A fixed-size slider is measured from its bitmaps, so a requested size is ignored there.
void UICompSlider::SetSize(float w, float h)
{
    if (drawMode != UISLIDER_NINEPATCH)
    {
        return;
    }
    UI_TakePositiveSize(w, h, &ninePatchWidth, &ninePatchHeight);
    UpdateLayout();
}

void UICompSlider::ResizeToCursor()
{
    if (drawMode == UISLIDER_NINEPATCH && UI_CursorSize(this, &ninePatchWidth, &ninePatchHeight))
    {
        UpdateLayout();
    }
}

void UICompSlider::ApplyCacheMode(int mode)
{
    UI_ApplyBitmapCacheMode({&bmPanel, &bmPanelOver, &bmFull, &bmMarker}, mode);
    // UpdateLayout measures the bitmaps, so it runs after the mode has been applied to them.
    if (mode == 2)
    {
        UpdateLayout();
    }
}

bool UICompSlider::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    if (UICompSlider* t = dynamic_cast<UICompSlider*>(templateComp))
    {
        bmPanel = t->bmPanel;
        bmPanelOver = t->bmPanelOver;
        bmFull = t->bmFull;
        bmMarker = t->bmMarker;
        paddingStart = t->paddingStart;
        paddingEnd = t->paddingEnd;
        drawMode = t->drawMode;
        ninePatchMargin = t->ninePatchMargin;
        ninePatchWidth = t->ninePatchWidth;
        ninePatchHeight = t->ninePatchHeight;
    }
    UpdateLayout();
    return true;
}

void UICompSlider::UpdateLayout()
{
    int w = 16;
    int h = 16;
    // The first bitmap present gives the base size; with none it stays 16 by 16.
    cv_bitmap_t* first = bmPanel != nullptr ? bmPanel : bmPanelOver != nullptr ? bmPanelOver : bmFull;
    if (first != nullptr)
    {
        w = first->width;
        h = first->height;
    }
    if (drawMode == UISLIDER_NINEPATCH)
    {
        // The box must hold both margins, or its corners would overlap: a margin of 12 forces at
        // least 24. The saved field itself is raised, not just the layout.
        if (ninePatchWidth < 2 * ninePatchMargin)
        {
            ninePatchWidth = 2 * ninePatchMargin;
        }
        if (ninePatchHeight < 2 * ninePatchMargin)
        {
            ninePatchHeight = 2 * ninePatchMargin;
        }
        if (ninePatchWidth > 0)
        {
            w = ninePatchWidth > 16 ? ninePatchWidth : 16;
        }
        if (ninePatchHeight > 0)
        {
            h = ninePatchHeight > 16 ? ninePatchHeight : 16;
        }
    }
    // A marker larger than the rest enlarges the layout, so that its size is covered.
    if (bmMarker != nullptr)
    {
        w = bmMarker->width > w ? bmMarker->width : w;
        h = bmMarker->height > h ? bmMarker->height : h;
    }
    UI_SetNaturalSize(this, (float)w, (float)h);
}

void UICompSlider::SetValueFromUser(float newValue, PointerState* pointer)
{
    // A NaN is dropped before it is stored, since it would spread into the positions computed from
    // value.
    if (std::isnan(newValue))
    {
        return;
    }
    float before = value;
    value = Clamp01(newValue);
    const UIHooks& hooks = UI_GetHooks();
    // Compared after clamping, so pushing past an end reports nothing: at 1.0 a further step of
    // 0.1 stays at 1.0.
    if (value != before && CV_HookSet(hooks.focusAndClickComponent, "UIHooks.focusAndClickComponent"))
    {
        hooks.focusAndClickComponent(this, pointer);
    }
}

// Returns true for a key along the slider's direction, even if the value is already at its end;
// other keys give false. Codes 37 to 40 are left, up, right and down, and up raises a vertical
// slider.
bool UICompSlider::OnArrowKey(int key)
{
    if (bmPanel == nullptr)
    {
        return false;
    }
    float step = 0.0f;
    if (IsHorizontal())
    {
        if (key == 37)
        {
            step = -0.1f;
        }
        else if (key == 39)
        {
            step = 0.1f;
        }
    }
    else if (key == 38)
    {
        step = 0.1f;
    }
    else if (key == 40)
    {
        step = -0.1f;
    }
    if (step == 0.0f)
    {
        return false;
    }
    // Keys arrive through a selector cursor: the one last on the slider is the record of the click.
    SetValueFromUser(value + step, lastSelector);
    return true;
}

// The result is false only when the button is down and there is no panel; otherwise it is true,
// even if nothing changes.
bool UICompSlider::OnDrag(PointerState* pointer, UIPoint point)
{
    const UIHooks& hooks = UI_GetHooks();
    if (!CV_HookSet(hooks.isPointerButtonDown, "UIHooks.isPointerButtonDown") ||
        !hooks.isPointerButtonDown(pointer))
    {
        return true;
    }
    if (bmPanel == nullptr)
    {
        return false;
    }
    if (bmFull == nullptr)
    {
        return true;
    }
    UIPoint tl = GetTopLeft();
    float s = totalScale;
    float ps = paddingStart;
    float pe = paddingEnd;
    float wbs = width_before_scaling;
    float hbs = height_before_scaling;
    bool horizontal = IsHorizontal();
    // A bar with no length left between its paddings has no value under the pointer.
    float span = ((horizontal ? wbs : hbs) - (ps + pe)) * s;
    if (span == 0.0f)
    {
        return true;
    }
    float A = GetTotalAngle();
    float next;
    if (fabsf(A) < 1e-6f)
    {
        // With the left edge at 100, scale 2, paddings of 10 and 220 units of width, span is 400
        // and a pointer at 320 gives (320 - 120) / 400 = 0.5. Vertically the upper end of the bar
        // gives 0 / span + 1 = 1 and the lower end gives 0.
        next = horizontal ? (point.x - (tl.x + s * ps)) / span : (tl.y + s * pe - point.y) / span + 1.0f;
    }
    else
    {
        // A turned slider is measured from its centre: the offset to the pointer is turned back by
        // A, after which the formulas match the unturned ones.
        float dx = point.x - (tl.x + width * 0.5f);
        float dy = point.y - (tl.y + height * 0.5f);
        float c = cosf(A);
        float sn = sinf(A);
        next = horizontal ? (width * 0.5f + c * dx + sn * dy - s * ps) / span
                          : (sn * dx + s * pe - (height * 0.5f + c * dy)) / span + 1.0f;
    }
    // A pointer beyond the bar gives a value outside 0 to 1, which is clamped in this call.
    SetValueFromUser(next, pointer);
    return true;
}
