/*
 * Takes up a rectangle on screen without painting it, and can open or close a clip region for
 * whatever is drawn next. The edited size lives in areaWidth and areaHeight; the code that changes
 * them then calls UpdateLayout, which derives the scaled size that Draw passes to the scissor
 * push. Push and pop are separate flags, so one marker can open a region and a later one can close
 * it.
 */
#include "ui/UICompMarker.h"

#include <cmath>

#include "UICompSupport.h"
#include "cv/HighLevelRenderer.h"
#include "ui/UIContext.h"

UICompMarker::UICompMarker()
{
    type = UICOMP_MARKER;
    interactive = false;
    AddFloat("marker.area_width", UIVALUE_SAVED, &areaWidth);
    AddFloat("marker.area_height", UIVALUE_SAVED, &areaHeight);
    AddBoolean("marker.enables_scissor_rectangle", UIVALUE_SAVED, &enablesScissorRectangle);
    AddBoolean("marker.disables_scissor_rectangle", UIVALUE_SAVED, &disablesScissorRectangle);
}

UIComp* UICompMarker::Clone(const char* newName)
{
    UICompMarker* copy = UI_CloneOf(this, newName);
    copy->enablesScissorRectangle = enablesScissorRectangle;
    copy->disablesScissorRectangle = disablesScissorRectangle;
    return copy;
}

void UICompMarker::SetSize(float w, float h)
{
    UI_TakePositiveSize(w, h, &areaWidth, &areaHeight);
    UpdateLayout();
}

void UICompMarker::Draw()
{
    if (UI_GetContext()->resizeMode)
    {
        UpdateLayout();
    }
    if (enablesScissorRectangle)
    {
        UIPoint tl = GetTopLeft();
        CV_Graphics_PushScissorRectangle((int32_t)tl.x, (int32_t)tl.y, (int32_t)width, (int32_t)height);
    }
    // With both flags set, the rectangle pushed above is popped at once and clips nothing drawn
    // later.
    if (disablesScissorRectangle)
    {
        HighLevelRenderer::PopScissorRectangle();
    }
}

void UICompMarker::ResizeToCursor()
{
    const UIContext* ui = UI_GetContext();
    UIPoint p = GetPosition();
    float s = totalScale != 0.0f ? totalScale : 1.0f;
    // Dividing by the scale turns a cursor distance into an unscaled size, and a centred axis
    // doubles it because the cursor marks only half the extent. Position 100, cursor 150, scale 2
    // and centring give 50 / 2 * 2 = 50.
    areaWidth = fabsf(ui->cursorX - p.x) / s * ((align & UIALIGN_HCENTER) ? 2.0f : 1.0f);
    areaHeight = fabsf(ui->cursorY - p.y) / s * ((align & UIALIGN_VCENTER) ? 2.0f : 1.0f);
    UpdateLayout();
}

bool UICompMarker::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    if (UICompMarker* t = dynamic_cast<UICompMarker*>(templateComp))
    {
        areaWidth = t->areaWidth;
        areaHeight = t->areaHeight;
    }
    UpdateLayout();
    return true;
}

void UICompMarker::UpdateLayout()
{
    width = areaWidth;
    height = areaHeight;
    UpdateScale();
    width_before_scaling = areaWidth;
    height_before_scaling = areaHeight;
    width = areaWidth * totalScale;
    height = areaHeight * totalScale;
    // Cover mode replaces only the final size; the unscaled fields keep the area values.
    if (scale_type == UISCALE_STRETCH_TO_COVER_SCREEN)
    {
        const UIContext* ui = UI_GetContext();
        width = (float)ui->width;
        height = (float)ui->height;
    }
}
