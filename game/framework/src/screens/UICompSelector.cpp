// The selection frames drawn around the component a selector cursor is on: the default frame (corner
// bitmaps, a circling glow of the component's own bitmap, or its "bm_selector") and the game's brackets.
#include <cmath>

#include "ScreenEngine.h"
#include "cv/Bitmap.h"
#include "cv/File.h"
#include "framework/screens/BracketUICompSelector.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompButton.h"
#include "ui/UICompCheckbox.h"
#include "ui/UICompListbox.h"
#include "ui/UICompScriptable.h"
#include "ui/UICompSlider.h"
#include "ui/UIValue.h"

using namespace screens;

namespace
{
// Draws the highlight around a component in one of two styles, both built on the same drawing
// helpers. Each Draw skips components of another layer, lets BeginFrame push the component's world
// matrix and reset the drawing state, and leaves scriptable components to draw their own selector.
// The default style then picks between the component's bm_selector, the corner bitmaps and the
// glow, while the bracket style places four turned copies of one bitmap. Whatever path is taken,
// the pushed matrix must be popped before returning.
const float kPi = 3.14159265358979f;
const char kCornerFile[] = "ui/gfx/selector-corner.png";

// Checks the property's kind before the cast, so a missing property or one of another kind gives
// null instead of a misread pointer.
cv_bitmap_t* BitmapProperty(UIComp* comp, const char* propertyName)
{
    UIValue* value = comp->FindProperty(propertyName);
    return value != nullptr && value->kind == UIVALUE_BITMAP ? (cv_bitmap_t*)value->GetValuePointer()
                                                             : nullptr;
}

void SetTextTransform(float x, float y, float angle)
{
    // The graphics entry takes its arguments by address, and the call is skipped if the engine
    // lacks that entry.
    CV_SCREENS_GFX(if (g->SetTextTransform) g->SetTextTransform(&x, &y, &angle));
}

void SetTextAlign(int32_t flags)
{
    CV_SCREENS_GFX(if (g->SetTextAlign) g->SetTextAlign(&flags));
}

void DrawBitmapRS(cv_bitmap_t* bitmap, float x, float y, float angle, float scale)
{
    CV_SCREENS_GFX(if (g->DrawBitmapRS) g->DrawBitmapRS(bitmap, &x, &y, &angle, &scale));
}

// Writes just the two offset cells and relies on a new Matrix4 being the identity.
Matrix4 Translation(float x, float y)
{
    Matrix4 m;
    m.At(0, 3) = x;
    m.At(1, 3) = y;
    return m;
}

Matrix4 Scaling(float s)
{
    Matrix4 m;
    m.At(0, 0) = s;
    m.At(1, 1) = s;
    return m;
}

// The common state both frames start from; answers the frame's alpha.
float BeginFrame(UIComp* comp, float alpha)
{
    PushWorld(comp->GetWorldMatrix());
    SetDepth(0.0f);
    SetTextTransform(1.0f, 1.0f, 0.0f);
    SetTextAlign(0);
    SetAlpha(1.0f);
    SetColor(1.0f, 1.0f, 1.0f);
    SetBlendMode(1);
    // The component's own fade multiplies the caller's alpha: 0.5 effective with 0.8 passed in
    // gives 0.4.
    float a = comp->GetEffectiveAlpha() * alpha;
    SetAlpha(a);
    return a;
}

void EndFrame()
{
    PopWorld();
    SetDepth(0.3f * GetScreenManager().depthRange);
}

// Draws the bitmap as the component draws it (list box frame, button state bitmap) or centred at (x, y).
void DrawHighlight(UIComp* comp, cv_bitmap_t* bitmap, float x, float y, float ox, float oy, float scale)
{
    if (comp->type == UICOMP_LISTBOX || comp->type == UICOMP_BUTTON)
    {
        float cx = comp->width_before_scaling * 0.5f;
        float cy = comp->height_before_scaling * 0.5f;
        // Scales about the component's centre, then shifts by (ox, oy). For a width of 100 and
        // scale 1.037, the left edge moves from 0 to 50 - 51.85 = -1.85 before the shift. The x
        // and y arguments play no part in this branch.
        Matrix4 offset = Translation(cx + ox, cy + oy) * Scaling(scale) * Translation(-cx, -cy);
        PushWorld(offset);
        if (comp->type == UICOMP_LISTBOX)
        {
            static_cast<UICompListbox*>(comp)->DrawFrame(bitmap);
        }
        else
        {
            static_cast<UICompButton*>(comp)->DrawStateBitmap(bitmap, 1.0f);
        }
        PopWorld();
        return;
    }
    DrawBitmapRS(bitmap, x + ox, y + oy, 0.0f, scale);
}

bool IsReady(const cv_bitmap_t* bitmap)
{
    return bitmap != nullptr && bitmap->state == CV_BITMAP_STATE_READY;
}
} // namespace

// Returns null for types not listed and for listed ones whose bitmap property is absent. The
// default frame draws this bitmap as its glow; the bracket frame just tests it to decide whether
// to draw.
cv_bitmap_t* UICompSelector_GetHighlightBitmap(UIComp* comp)
{
    if (comp == nullptr)
    {
        return nullptr;
    }
    switch (comp->type)
    {
    case UICOMP_BUTTON:
        return BitmapProperty(comp, "button.bm_idle");
    case UICOMP_CHECKBOX:
        return BitmapProperty(comp, "checkbox.bm_idle");
    case UICOMP_EDITBOX:
        return BitmapProperty(comp, "editbox.bm_panel");
    case UICOMP_LISTBOX:
        return BitmapProperty(comp, "listbox.bm_frame");
    case UICOMP_DROPDOWNLIST:
        return BitmapProperty(comp, "drop_down_list.bm_ninepatch");
    case UICOMP_SLIDER:
        return BitmapProperty(comp, "slider.bm_marker");
    default:
        return nullptr;
    }
}

UICompSelector::UICompSelector(const char* selectorName) : name(selectorName) {}

void UICompSelector::Draw(UIComp* comp, int pass, float alpha)
{
    // Returns before BeginFrame, so nothing has been pushed that would need popping.
    if (comp == nullptr || comp->selectorLayer != pass)
    {
        return;
    }
    float a = BeginFrame(comp, alpha);
    float mx = comp->width_before_scaling * 0.5f;
    float my = comp->height_before_scaling * 0.5f;
    if (comp->type == UICOMP_SCRIPTABLE)
    {
        UICompScriptable* scriptable = dynamic_cast<UICompScriptable*>(comp);
        if (scriptable != nullptr)
        {
            scriptable->DrawSelector(alpha);
        }
        // Balances the push made in BeginFrame, since this path leaves without EndFrame.
        PopWorld();
        return;
    }
    cv_bitmap_t* b = UICompSelector_GetHighlightBitmap(comp);
    if (comp->type == UICOMP_CHECKBOX && b != nullptr)
    {
        // The highlight centres on the box bitmap, not on the whole component: a 32 by 32 bitmap
        // gives (16, 16).
        mx = b->width * 0.5f;
        my = b->height * 0.5f;
    }
    else if (comp->type == UICOMP_SLIDER && b != nullptr)
    {
        // The slider's highlight follows the marker, so its centre is taken afresh at each draw.
        UIPoint knob = static_cast<UICompSlider*>(comp)->GetMarkerPosition();
        mx = knob.x;
        my = knob.y;
    }
    // Negative means not looked up yet. The result is kept as 1 or 0, so the file system is asked
    // once per selector and a file added later is not noticed.
    if (cornerFileState < 0)
    {
        cv_api_t* api = Api();
        bool exists = api != nullptr && api->file != nullptr && api->file->FileExists != nullptr
                          ? api->file->FileExists(kCornerFile)
                          : CV_File_FileExists(kCornerFile);
        cornerFileState = exists ? 1 : 0;
    }
    if (comp->bm_selector == nullptr)
    {
        if (cornerFileState == 1)
        {
            cv_graphics_api_t* g = Gfx();
            if (corner == nullptr && g != nullptr && g->GetBitmap != nullptr)
            {
                corner = g->GetBitmap(kCornerFile);
            }
            // Drawing happens under the world matrix, so the total scale is divided out of the
            // size first. Width 200 at total scale 2 gives a half width of 50. A zero scale counts
            // as 1 to avoid dividing by zero.
            float scale = comp->totalScale != 0.0f ? comp->totalScale : 1.0f;
            float hw = comp->width * 0.5f / scale;
            float hh = comp->height * 0.5f / scale;
            // Until the corner bitmap is ready, a plain rectangle of the same half size stands in
            // for it.
            if (!IsReady(corner))
            {
                DrawLine(mx - hw, my - hh, mx + hw, my - hh);
                DrawLine(mx + hw, my - hh, mx + hw, my + hh);
                DrawLine(mx + hw, my + hh, mx - hw, my + hh);
                DrawLine(mx - hw, my + hh, mx - hw, my - hh);
            }
            else
            {
                // The frame shrinks a little as the hover rises.
                float k = 1.1f - 0.1f * comp->hoverAmount;
                // One bitmap serves all four corners, turned by a quarter more at each step from
                // the unrotated first one; -kPi is the same half turn as kPi. The factor k goes
                // from 1.1 at hoverAmount 0 to 1.0 at 1, so a half width of 50 puts the corners 55
                // and then 50 from the centre, and the bitmap is scaled along with it.
                DrawBitmapRS(corner, mx - k * hw, my - k * hh, 0.0f, k);
                DrawBitmapRS(corner, mx + k * hw, my - k * hh, kPi * 0.5f, k);
                DrawBitmapRS(corner, mx + k * hw, my + k * hh, -kPi, k);
                DrawBitmapRS(corner, mx - k * hw, my + k * hh, -kPi * 0.5f, k);
            }
        }
        else if (b != nullptr)
        {
            // Four faint copies, slightly enlarged, circle at a radius of 3. Their angles are one
            // radian apart and make a full turn as secondCycle goes from 0 to 1; at 0 the first
            // copy is offset by (3, 0).
            SetBlendMode(2);
            SetAlpha(a * 0.2f);
            float cycle = GetScreenManager().secondCycle;
            for (int i = 0; i < 4; ++i)
            {
                float angle = (float)i + 2.0f * kPi * cycle;
                DrawHighlight(comp, b, mx, my, 3.0f * cosf(angle), 3.0f * sinf(angle), 1.037f);
            }
            // Puts back the mode BeginFrame set, so mode 2 does not carry over into later drawing.
            SetBlendMode(1);
        }
    }
    else
    {
        SetBlendMode(2);
        SetAlpha(a);
        // A component's own selector bitmap replaces both corners and glow, and is drawn unshifted
        // at full size.
        DrawHighlight(comp, comp->bm_selector, mx, my, 0.0f, 0.0f, 1.0f);
        SetBlendMode(1);
    }
    EndFrame();
}

BracketUICompSelector::BracketUICompSelector(const char* selectorName) : UICompSelector(selectorName)
{
    cv_graphics_api_t* g = Gfx();
    // Fetched once here and not retried in Draw, so the graphics table must be available when the
    // selector is built; with a null bitmap no brackets are drawn.
    bracket = g != nullptr && g->GetBitmap != nullptr ? g->GetBitmap("ui/gfx/bracket.png") : nullptr;
}

// The bitmap stays with the engine's cache: the manager deletes its selector as late as process exit.
BracketUICompSelector::~BracketUICompSelector()
{
    bracket = nullptr;
}

float BracketUICompSelector::GetInset(float secondCycle)
{
    // Swings between 8.8 and 10.4 and repeats each time secondCycle advances by 1, so a wrap from
    // 1 to 0 causes no jump. At 0 it is about 10.1.
    return cosf(secondCycle * 2.0f * kPi + 0.9f) * 0.8f + 9.6f;
}

void BracketUICompSelector::Draw(UIComp* comp, int layer, float alpha)
{
    if (comp == nullptr || comp->selectorLayer != layer)
    {
        return;
    }
    BeginFrame(comp, alpha);
    if (comp->type == UICOMP_SCRIPTABLE)
    {
        UICompScriptable* scriptable = dynamic_cast<UICompScriptable*>(comp);
        if (scriptable != nullptr)
        {
            scriptable->DrawSelector(alpha);
        }
        PopWorld();
        return;
    }
    // The highlight bitmap is not drawn here; its presence limits brackets to components that have
    // one.
    if (UICompSelector_GetHighlightBitmap(comp) != nullptr && bracket != nullptr)
    {
        SetBlendMode(1);
        float d = GetInset(GetScreenManager().secondCycle);
        float w = comp->width_before_scaling;
        float h = comp->height_before_scaling;
        // The world matrix carries the scale; the brackets keep their own pixel size.
        float s = comp->scale != 0.0f ? 1.0f / comp->scale : 1.0f;
        // Unrotated, the bitmap fits the corner at (w - d, h - d), which is why that one gets a
        // full turn and the opposite corner a half turn. The inset d is in component units, so it
        // grows with the component's scale, while s cancels that scale for the bitmap: scale 2
        // gives s = 0.5.
        DrawBitmapRS(bracket, d, d, kPi, s);
        DrawBitmapRS(bracket, w - d, d, kPi * 1.5f, s);
        DrawBitmapRS(bracket, w - d, h - d, kPi * 2.0f, s);
        DrawBitmapRS(bracket, d, h - d, kPi * 0.5f, s);
        SetBlendMode(1);
    }
    EndFrame();
}
