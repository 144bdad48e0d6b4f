/*
 * Draws a bitmap as a three by three grid so that the borders keep their size while the middle
 * stretches to the requested rectangle. Two corner positions in bitmap pixels split each axis into
 * three parts. BuildQuads turns them and the rectangle size into nine quads, which Draw submits
 * between BeginDrawState and EndDrawState. The methods that change the rectangle call UpdateLayout
 * afterwards to refresh the component's size.
 */
#include "ui/UICompNinePatch.h"

#include <cmath>

#include "UICompSupport.h"
#include "cv/BitmapTable.h"
#include "cv/HighLevelRenderer.h"
#include "ui/UIContext.h"

UICompNinePatch::UICompNinePatch()
{
    type = UICOMP_NINEPATCH;
    interactive = false;
    const int S = UIVALUE_SAVED;
    AddBitmap("ninepatch.bitmap", S, &bitmap);
    AddInteger("ninepatch.rectangle_width", S, &rectangleWidth);
    AddInteger("ninepatch.rectangle_height", S, &rectangleHeight);
    AddFloat2("ninepatch.upper_left_corner_position_in_bitmap", S, upperLeftCorner);
    AddFloat2("ninepatch.lower_right_corner_position_in_bitmap", S, lowerRightCorner);
}

UIComp* UICompNinePatch::Clone(const char* newName)
{
    return UI_CloneOf(this, newName);
}

void UICompNinePatch::SetSize(float w, float h)
{
    UI_TakePositiveSize(w, h, &rectangleWidth, &rectangleHeight);
    UpdateLayout();
}

// The caller must supply room for nine quads, filled row by row in unscaled units. A missing or
// empty bitmap returns false with nothing written, which also protects the divisions by bitmap
// size below.
bool UICompNinePatch::BuildQuads(cv_quad_t* quads, float drawAlpha, float depth) const
{
    if (bitmap == nullptr || bitmap->width <= 0 || bitmap->height <= 0)
    {
        return false;
    }
    const float B[2] = {(float)bitmap->width, (float)bitmap->height};
    const float* L = upperLeftCorner;
    const float* H = lowerRightCorner;
    const float R[2] = {(float)rectangleWidth, (float)rectangleHeight};
    float grid[2][4];
    float stretch[2];
    float shrink[2];
    for (int axis = 0; axis < 2; ++axis)
    {
        grid[axis][0] = 0.0f;
        grid[axis][1] = L[axis];
        grid[axis][2] = H[axis];
        grid[axis][3] = B[axis];
        // The larger of the two keeps the middle piece from turning inside out.
        stretch[axis] = fmaxf(R[axis] - B[axis], L[axis] - H[axis]);
        // Take a 64 pixel bitmap split at 16 and 48, so corners is 32. A rectangle of 100 gives
        // stretch 36 and shrink 1. A rectangle of 16 gives stretch -32, which collapses the middle
        // to nothing, and shrink 0.5 scales the remaining 32 down to 16.
        float corners = B[axis] - H[axis] + L[axis];
        shrink[axis] = corners > 0.0f ? fminf(R[axis] / corners, 1.0f) : 1.0f;
    }
    bool shrinking = shrink[0] < 1.0f || shrink[1] < 1.0f;
    uint32_t argb = UI_PackColor(color.r, color.g, color.b, drawAlpha);
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            cv_quad_t& quad = quads[row * 3 + column];
            for (int corner = 0; corner < 4; ++corner)
            {
                // Bit 0 of corner picks the right edge and bit 1 the bottom, so the order is top
                // left, top right, bottom left, bottom right.
                int xi = column + (corner & 1);
                int yi = row + (corner >> 1);
                float bx = grid[0][xi];
                float by = grid[1][yi];
                // Only the last two grid lines move, so the far border keeps its width. Texture
                // coordinates use the unmoved bx and by.
                float px = bx + (xi >= 2 ? stretch[0] : 0.0f);
                float py = by + (yi >= 2 ? stretch[1] : 0.0f);
                if (shrinking)
                {
                    px *= shrink[0];
                    py *= shrink[1];
                }
                quad.v[corner] = cv_vertex_2d_t{px, py, depth, argb, bx / B[0], by / B[1]};
            }
        }
    }
    return true;
}

void UICompNinePatch::Draw()
{
    float drawAlpha = 0.0f;
    if (!BeginDrawState(&drawAlpha))
    {
        return;
    }
    cv_quad_t quads[9];
    if (BuildQuads(quads, drawAlpha, 0.0f))
    {
        for (const cv_quad_t& quad : quads)
        {
            CV_Graphics_DrawBitmapQuad(bitmap, &quad);
        }
    }
    // Reached even when no quads were built, to match the successful BeginDrawState.
    EndDrawState();
}

void UICompNinePatch::ApplyCacheMode(int mode)
{
    UI_ApplyBitmapCacheMode(&bitmap, mode);
    // The layout depends on whether bitmap is null, and the call above can change that pointer.
    if (mode == 2)
    {
        UpdateLayout();
    }
}

void UICompNinePatch::ResizeToCursor()
{
    if (bitmap == nullptr || totalScale == 0.0f)
    {
        return;
    }
    const UIContext* ui = UI_GetContext();
    UIPoint p = GetPosition();
    float dx = fabsf(ui->cursorX - p.x) * ((align & UIALIGN_HCENTER) ? 2.0f : 1.0f);
    float dy = fabsf(ui->cursorY - p.y) * ((align & UIALIGN_VCENTER) ? 2.0f : 1.0f);
    // The cast drops fractions: 101 at scale 2 becomes 50.
    rectangleWidth = (int)(dx / totalScale);
    rectangleHeight = (int)(dy / totalScale);
    UpdateLayout();
}

bool UICompNinePatch::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    if (UICompNinePatch* t = dynamic_cast<UICompNinePatch*>(templateComp))
    {
        bitmap = t->bitmap;
        rectangleWidth = t->rectangleWidth;
        rectangleHeight = t->rectangleHeight;
        for (int i = 0; i < 2; ++i)
        {
            upperLeftCorner[i] = t->upperLeftCorner[i];
            lowerRightCorner[i] = t->lowerRightCorner[i];
        }
    }
    UpdateLayout();
    return true;
}

void UICompNinePatch::UpdateLayout()
{
    float w = bitmap != nullptr ? (float)rectangleWidth : 1.0f;
    float h = bitmap != nullptr ? (float)rectangleHeight : 1.0f;
    UI_SetNaturalSize(this, w, h);
    width = truncf(width);
    height = truncf(height);
}
