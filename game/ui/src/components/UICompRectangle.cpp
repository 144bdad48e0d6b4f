/*
 * Draws a filled rectangle whose edited size is kept apart from its on-screen size. Methods that
 * change rectangleWidth and rectangleHeight finish with UpdateLayout, which derives both the
 * unscaled size that Draw uses and the scaled one.
 */
#include "ui/UICompRectangle.h"

#include <cmath>

#include "UICompSupport.h"
#include "cv/HighLevelRenderer.h"
#include "ui/UIContext.h"

UICompRectangle::UICompRectangle()
{
    type = UICOMP_RECTANGLE;
    interactive = false;
    AddFloat("rectangle.width", UIVALUE_SAVED, &rectangleWidth);
    AddFloat("rectangle.height", UIVALUE_SAVED, &rectangleHeight);
}

UIComp* UICompRectangle::Clone(const char* newName)
{
    return UI_CloneOf(this, newName);
}

void UICompRectangle::SetSize(float w, float h)
{
    UI_TakePositiveSize(w, h, &rectangleWidth, &rectangleHeight);
    UpdateLayout();
}

void UICompRectangle::Draw()
{
    if (!BeginDrawState())
    {
        return;
    }
    // A zero or negative size draws nothing, but EndDrawState below still has to run.
    if (rectangleWidth > 0.0f && rectangleHeight > 0.0f)
    {
        float x = 0.0f, y = 0.0f;
        CV_Graphics_DrawRect(&x, &y, &width_before_scaling, &height_before_scaling);
    }
    EndDrawState();
}

void UICompRectangle::ResizeToCursor()
{
    const UIContext* ui = UI_GetContext();
    UIPoint p = GetPosition();
    rectangleWidth = fabsf(ui->cursorX - p.x) * ((align & UIALIGN_HCENTER) ? 2.0f : 1.0f);
    rectangleHeight = fabsf(ui->cursorY - p.y) * ((align & UIALIGN_VCENTER) ? 2.0f : 1.0f);
    width = rectangleWidth;
    height = rectangleHeight;
    UpdateLayout();
}

bool UICompRectangle::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    // A template of another type passes on only what the base class copies, and the size here
    // stays as it was.
    if (UICompRectangle* t = dynamic_cast<UICompRectangle*>(templateComp))
    {
        rectangleWidth = t->rectangleWidth;
        rectangleHeight = t->rectangleHeight;
    }
    UpdateLayout();
    return true;
}

void UICompRectangle::UpdateLayout()
{
    width_before_scaling = rectangleWidth;
    height_before_scaling = rectangleHeight;
    width = rectangleWidth != 0.0f ? rectangleWidth * scale : 16.0f;
    height = rectangleHeight != 0.0f ? rectangleHeight * scale : 16.0f;
    UpdateScale();
    // A zero side still takes up 16 units in the layout: with totalScale 2 its width is 32, while
    // width_before_scaling remains 0.
    width = (rectangleWidth != 0.0f ? rectangleWidth : 16.0f) * totalScale;
    height = (rectangleHeight != 0.0f ? rectangleHeight : 16.0f) * totalScale;
    if (scale_type == UISCALE_STRETCH_TO_COVER_SCREEN)
    {
        const UIContext* ui = UI_GetContext();
        width = (float)ui->width;
        height = (float)ui->height;
        // Draw uses the unscaled size, so it is worked back from the screen: a width of 1920 at
        // scale 2 gives 960. A zero scale skips the division.
        if (totalScale != 0.0f)
        {
            width_before_scaling = width / totalScale;
            height_before_scaling = height / totalScale;
        }
    }
}
