/*
 * Wraps the renderer, localization and shader calls that the component classes repeat. The setters
 * take plain values and pass the renderer addresses of local copies, and the text helpers hand
 * back String values, so callers own no raw buffers. Renderer state set here stays set until
 * something sets it again. Anything game-specific is reached through UI_GetHooks, with a default
 * where a hook is unset.
 */
#include "UICompSupport.h"

#include <cmath>
#include <cstdlib>

#include "cv/BitmapTable.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/ShaderEffect.h"
#include "cv/ShaderEffectUI.h"
#include "cv/ShaderTable.h"
#include "cv/LocalizationManager.h"
#include "cv/ProgramConfig.h"
#include "cv/XMLReader.h"
#include "ui/UIComp.h"
#include "ui/UIContext.h"
#include "cv/UnsetHook.h"

bool UI_IsRealBitmap(const cv_bitmap_t* bitmap)
{
    // A bitmap without a name counts as real, and so does one with an empty name, whose first
    // character is the terminator.
    return bitmap != nullptr && (bitmap->name == nullptr || bitmap->name[0] != '!');
}

bool UI_IsRealFont(const cv_font_t* font)
{
    return font != nullptr && (font->name == nullptr || font->name[0] != '!');
}

void UI_ApplyBitmapCacheMode(cv_bitmap_t** slot, int mode)
{
    if (slot == nullptr || *slot == nullptr)
    {
        return;
    }
    cv_bitmap_t* bitmap = *slot;
    if (mode == 3)
    {
        CV_Graphics_ReleaseBitmap(bitmap);
    }
    else if (mode == 2)
    {
        // At five or more references the count is raised in place, 5 becoming 6. At four or fewer
        // the bitmap goes back through the loader by name, and an unnamed one is left as it is.
        if (bitmap->reference_count > 4)
        {
            ++bitmap->reference_count;
        }
        else if (bitmap->name != nullptr)
        {
            cv_bitmap_t* again = CV_Graphics_LoadBitmap(bitmap->name, UI_GetContext()->bitmapCacheMode);
            // A failed load keeps the old pointer, so the slot does not turn null here.
            if (again != nullptr)
            {
                *slot = again;
            }
        }
    }
}

void UI_SetNaturalSize(UIComp* comp, float w, float h)
{
    comp->width_before_scaling = w;
    comp->height_before_scaling = h;
    comp->width = w;
    comp->height = h;
    // UpdateScale must come between the two assignments: it runs while width and height hold the
    // natural size, and the lines after it need the totalScale it leaves behind.
    comp->UpdateScale();
    comp->width = w * comp->totalScale;
    comp->height = h * comp->totalScale;
}

void UI_SetTextTransform(float sx, float sy, float angle)
{
    CV_Graphics_SetTextTransform(&sx, &sy, &angle);
}

void UI_SetTextWrap(float width)
{
    CV_Graphics_SetTextWrapWidth(&width);
}

void UI_SetTextAlign(int flags)
{
    int32_t value = flags;
    CV_Graphics_SetTextAlign(&value);
}

String UI_Unescape(const char* text)
{
    if (text == nullptr)
    {
        return String();
    }
    char* plain = UnescapeText(text);
    String result(plain);
    // UnescapeText hands over a heap buffer, which is freed once the String has been built from
    // it.
    free(plain);
    return result;
}

String UI_TranslateIf(bool localize, const char* text)
{
    if (!localize || text == nullptr)
    {
        return String(text);
    }
    return String(LocalizationManager::GetInstance()->Translate(text));
}

void UI_ReportDynamicText(UIComp* comp, const char* text)
{
    if (!comp->loaded || !comp->localize || !CV_Core_IsDeveloperModeEnabled() || UI_GetContext()->editorMode)
    {
        return;
    }
    const char* screenName = nullptr;
    const UIHooks& hooks = UI_GetHooks();
    if (comp->ownerScreen != nullptr && CV_HookSet(hooks.getScreenName, "UIHooks.getScreenName"))
    {
        screenName = hooks.getScreenName(comp->ownerScreen);
    }
    UI_Report(1, "Setting dynamic text '%s' for localizable component '%s/%s'", text != nullptr ? text : "",
              screenName != nullptr ? screenName : "", comp->name.CStr());
}

uint32_t UI_PackColor(float r, float g, float b, float a)
{
    auto byte = [](float v) -> uint32_t
    {
        // The cast cuts instead of rounding, so 0.5 gives 127. The clamp keeps a channel out of
        // its neighbours' bits: 1.2 gives 306 and is packed as 255.
        int value = (int)(v * 255.0f);
        return (uint32_t)(value < 0 ? 0 : value > 255 ? 255 : value);
    };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

void UI_BindShaderEffect(UIComp* comp)
{
    ShaderEffect* effect = comp->shader_effect;
    if (effect == nullptr)
    {
        return;
    }
    if (effect->kind == SHADER_EFFECT_KIND_UI)
    {
        const UIHooks& hooks = UI_GetHooks();
        // Without the hook the effect is prepared with a transition value of 1.
        float transition = CV_HookSet(hooks.getTransitionValue, "UIHooks.getTransitionValue")
                               ? hooks.getTransitionValue(comp)
                               : 1.0f;
        ShaderEffectUI::PrepareForComponent((ShaderEffectUI*)effect, transition,
                                            &UI_GetContext()->secondCycle);
    }
    effect->Bind();
}

bool UI_IsMultiplyingBlendMode(int mode)
{
    return mode >= 5 && mode <= 8; // MULTIPLY, MULTIPLY_2X, MULTIPLY_ADD, MIX_ADD
}

void UI_SetColorAlpha(float r, float g, float b, float a)
{
    CV_Graphics_SetColor(&r, &g, &b);
    CV_Graphics_SetAlpha(&a);
}

void UI_SetAlpha(float a)
{
    CV_Graphics_SetAlpha(&a);
}

void UI_ApplyBitmapCacheMode(std::initializer_list<cv_bitmap_t**> slots, int mode)
{
    for (cv_bitmap_t** slot : slots)
    {
        UI_ApplyBitmapCacheMode(slot, mode);
    }
}

bool UI_BeginPlainDraw(UIComp* comp, float* drawAlpha)
{
    float a = comp->color.a * comp->GetEffectiveAlpha();
    *drawAlpha = a;
    if (a <= 0.0f)
    {
        return false;
    }
    float r = comp->color.r, g = comp->color.g, b = comp->color.b;
    if (UI_IsMultiplyingBlendMode(comp->blend_mode))
    {
        // Red 0.8 at a drawing alpha of 0.5 is passed on as 0.4.
        r *= a;
        g *= a;
        b *= a;
    }
    UI_SetColorAlpha(r, g, b, a);
    CV_Graphics_SetBlendMode(comp->blend_mode);
    CV_Graphics_SetTextureFilter(comp->pixel_filter);
    return true;
}

bool UI_CursorSize(UIComp* comp, int* w, int* h)
{
    if (comp->totalScale == 0.0f)
    {
        return false;
    }
    const UIContext* ui = UI_GetContext();
    UIPoint p = comp->GetPosition();
    // The cut to whole pixels comes before the doubling, so a centred axis gets an even size: 25
    // pixels at scale 2 become 12, then 24.
    int dx = (int)(fabsf(ui->cursorX - p.x) / comp->totalScale);
    int dy = (int)(fabsf(ui->cursorY - p.y) / comp->totalScale);
    *w = (comp->align & UIALIGN_HCENTER) ? 2 * dx : dx;
    *h = (comp->align & UIALIGN_VCENTER) ? 2 * dy : dy;
    return true;
}
