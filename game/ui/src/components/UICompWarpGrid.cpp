/*
 * Draws a bitmap through a grid of vertices that is deformed anew for each drawn frame.
 * baseVertices holds the undistorted grid, derived from the bitmap's size, and Warp copies it into
 * warpedVertices before applying the chosen effect and the fade. Update only advances warpKey, the
 * phase that animates the effects. Draw refreshes the layout, warps, and emits one quad per cell,
 * then may add an editing overlay. The base grid has to be rebuilt when the bitmap or the grid
 * dimensions change.
 */
#include "ui/UICompWarpGrid.h"

#include <cmath>

#include "UICompSupport.h"
#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/Input.h"
#include "cv/ProgramConfig.h"
#include "ui/UIContext.h"

UICompWarpGrid::UICompWarpGrid()
{
    type = UICOMP_WARPGRID;
    interactive = false;
    AddBitmap("warpgrid.bitmap", UIVALUE_SAVED | UIVALUE_REINIT_ON_SET, &bitmap);
    AddEnumeration("warp_type", UIVALUE_SAVED, &warpType, "WIND,RIPPLE,HEAT_HAZE,APLHA_RIPPLE");
    AddDouble("warpgrid.warp_akey", UIVALUE_SAVED, &warpKey);
    AddDouble("warpgrid.warp_time_multiplier", UIVALUE_SAVED, &warpTimeMultiplier);
    AddFloat("warpgrid.warp_angle", UIVALUE_SAVED, &warpAngle);
    AddFloat("warpgrid.warp_power", UIVALUE_SAVED, &warpPower);
    AddFloat2("warpgrid.warp_source_pos", UIVALUE_SAVED, warpSource);
    AddFloat2("warpgrid.warp_target_pos", UIVALUE_SAVED, warpTarget);
    AddInteger2("warpgrid.grid_size", UIVALUE_SAVED, gridSize);
    AllocateGridVertices(8, 8);
}

UICompWarpGrid::~UICompWarpGrid() = default;

UIComp* UICompWarpGrid::Clone(const char* newName)
{
    return UI_CloneOf(this, newName);
}

// The dimensions count vertices, not cells, so 8 by 8 gives 49 cells. Values outside 0 to 1024 are
// refused before anything is modified, which also keeps w * h within int range. Zero is accepted
// and leaves empty buffers, which the rebuild and Draw both skip.
bool UICompWarpGrid::AllocateGridVertices(int w, int h)
{
    if (w > 1024 || h > 1024 || w < 0 || h < 0)
    {
        UI_Report(2, "UICompWarpGrid::AllocateGridVertices bad parameters (width=%d height=%d).", w, h);
        return false;
    }
    gridSize[0] = w;
    gridSize[1] = h;
    if (allocatedWidth != w || allocatedHeight != h || baseVertices.size() != (size_t)(w * h))
    {
        allocatedWidth = w;
        allocatedHeight = h;
        baseVertices.assign((size_t)(w * h), cv_vertex_2d_t{});
        warpedVertices.assign((size_t)(w * h), cv_vertex_2d_t{});
    }
    // Runs even when the buffers were kept, because the bitmap may have changed while the
    // dimensions stayed the same.
    RebuildBaseVertices();
    return true;
}

// Fills the grid row by row, with the vertex of row i and column j at index i * n + j. Without a
// bitmap there is no size to spread over, so the vertices stay as they are.
void UICompWarpGrid::RebuildBaseVertices()
{
    int n = allocatedWidth;
    int m = allocatedHeight;
    if (bitmap == nullptr || n < 1 || m < 1 || baseVertices.empty())
    {
        return;
    }
    float w = (float)bitmap->width;
    float h = (float)bitmap->height;
    for (int i = 0; i < m; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            cv_vertex_2d_t& v = baseVertices[(size_t)(i * n + j)];
            // Dividing by n - 1 puts the last column exactly on the right edge. With 8 columns and
            // a bitmap 70 wide, column 3 gets u = 3/7 and x = 30. A single column would divide by
            // zero, so it sits at 0.
            float fu = n > 1 ? (float)j / (float)(n - 1) : 0.0f;
            float fv = m > 1 ? (float)i / (float)(m - 1) : 0.0f;
            v.x = fu * w;
            v.y = fv * h;
            v.z = 0;
            v.color = 0xFFFFFFFFu;
            v.u = fu;
            v.v = fv;
        }
    }
}

void UICompWarpGrid::Update(float dt)
{
    // A negative multiplier runs the animation backwards, and zero freezes it.
    warpKey += warpTimeMultiplier * dt;
}

void UICompWarpGrid::Initialize()
{
    UIComp::Initialize();
    // Applies the grid size held in gridSize, which may have been loaded since the constructor
    // built its 8 by 8 grid.
    AllocateGridVertices(gridSize[0], gridSize[1]);
}

bool UICompWarpGrid::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    if (UICompWarpGrid* t = dynamic_cast<UICompWarpGrid*>(templateComp))
    {
        bitmap = t->bitmap;
        warpSource[0] = t->warpSource[0];
        warpSource[1] = t->warpSource[1];
        warpTarget[0] = t->warpTarget[0];
        warpTarget[1] = t->warpTarget[1];
        warpAngle = t->warpAngle;
        warpPower = t->warpPower;
        warpTimeMultiplier = t->warpTimeMultiplier;
        allocatedWidth = t->allocatedWidth;
        allocatedHeight = t->allocatedHeight;
        baseVertices = t->baseVertices;
        // Only the size matters here, since Warp overwrites the contents from baseVertices before
        // they are drawn as quads.
        warpedVertices.assign(baseVertices.size(), cv_vertex_2d_t{});
    }
    UpdateLayout();
    return true;
}

void UICompWarpGrid::UpdateLayout()
{
    // A missing bitmap or a zero dimension falls back to 16, so the component keeps a usable size.
    float w = bitmap != nullptr && bitmap->width != 0 ? (float)bitmap->width : 16.0f;
    float h = bitmap != nullptr && bitmap->height != 0 ? (float)bitmap->height : 16.0f;
    naturalWidth = w;
    UI_SetNaturalSize(this, w, h);
    // Comes after the natural size is set, so the screen's dimensions are what remains in width
    // and height.
    if (scale_type == UISCALE_STRETCH_TO_COVER_SCREEN)
    {
        const UIContext* ui = UI_GetContext();
        width = (float)ui->width;
        height = (float)ui->height;
    }
}

void UICompWarpGrid::ApplyCacheMode(int mode)
{
    UI_ApplyBitmapCacheMode(&bitmap, mode);
    // Vertex positions are derived from the bitmap's dimensions, so layout and base grid are
    // refreshed together once the bitmap has been processed.
    if (mode == 2)
    {
        UpdateLayout();
        RebuildBaseVertices();
    }
}

void UICompWarpGrid::ResizeToCursor()
{
    if (bitmap == nullptr)
    {
        return;
    }
    const UIContext* ui = UI_GetContext();
    UIPoint p = GetPosition();
    float cx = ui->cursorX - p.x;
    float cy = ui->cursorY - p.y;
    if (CV_Core_GetKeyState(CV_INPUT_MOUSE_BUTTON_LEFT) != 0)
    {
        // While the left button is held, the key picks which end of the line follows the cursor.
        // With the button up, both ends stay put and only angle and power change.
        float* point = CV_Core_GetKeyState(16) != 0 ? warpSource : warpTarget;
        point[0] = cx;
        point[1] = cy;
    }
    // Angle and power describe the vector from the line's midpoint to the cursor, with power a
    // tenth of its length. For a line from (0,0) to (100,0) and the cursor at (50,30), the angle
    // is a quarter turn and the power 3. Draw multiplies by 10 again, so its handle ends at the
    // cursor.
    float ox = cx - (warpSource[0] + warpTarget[0]) * 0.5f;
    float oy = cy - (warpSource[1] + warpTarget[1]) * 0.5f;
    warpAngle = std::atan2(oy, ox);
    warpPower = 0.1f * std::sqrt(ox * ox + oy * oy);
}

void UICompWarpGrid::Warp()
{
    // Starting from the base grid each time keeps distortion from accumulating across frames.
    warpedVertices = baseVertices;
    int n = allocatedWidth;
    int m = allocatedHeight;
    float k = (float)warpKey;
    float power = warpPower;
    switch (warpType)
    {
    case UIWARP_WIND:
    {
        float a = warpAngle;
        float tx = warpTarget[0] - warpSource[0];
        float ty = warpTarget[1] - warpSource[1];
        float length = std::sqrt(tx * tx + ty * ty);
        for (cv_vertex_2d_t& v : warpedVertices)
        {
            float d;
            if (length >= 2)
            {
                // Signed distance from the line through source and target, scaled by 0.01.
                // Vertices on the line do not move, and the two sides move in opposite directions.
                // With the line from (0,0) to (100,0), a vertex at y = 50 gets 0.5.
                d = 0.01f * ((v.y - warpSource[1]) * tx - (v.x - warpSource[0]) * ty) / length;
            }
            else
            {
                // A line shorter than 2 gives no dependable direction and could divide by zero, so
                // the distance from the source point is used instead.
                d = 0.01f * std::hypot(v.x - warpSource[0], v.y - warpSource[1]);
            }
            float P = power * std::cos(3 * v.u + k) * d;
            float Q = std::sin(2 * v.v + k) * d;
            float x = v.x, y = v.y;
            // P acts at right angles to the warp angle and Q along it. Only P is scaled by power,
            // so a power of zero still leaves the Q motion.
            v.x = x - P * std::sin(a) + Q * std::cos(a);
            v.y = y + P * std::cos(a) + Q * std::sin(a);
        }
        break;
    }
    case UIWARP_HEAT_HAZE:
        for (int i = 0; i < m; ++i)
        {
            for (int j = 0; j < n; ++j)
            {
                cv_vertex_2d_t& v = warpedVertices[(size_t)(i * n + j)];
                // Neighbouring vertices get opposite signs, like a chessboard, so cells are
                // squeezed and stretched rather than shifted together. The factor i / m pins the
                // top row and grows downwards: with 8 rows the last one gets 0.875.
                float sign = (i + j) % 2 == 0 ? -1.0f : 1.0f;
                float h = sign * (float)i / (float)m;
                v.x += h * power * std::sin(2.5f * k * (float)(m + i) / (float)m);
                v.y += 0.4f * h * std::sin(3 * k) * power;
            }
        }
        break;
    case UIWARP_ALPHA_RIPPLE:
        for (cv_vertex_2d_t& v : warpedVertices)
        {
            uint32_t alpha = v.color >> 24;
            // The formula below divides by v.y, so the top edge is handled separately and made
            // fully transparent.
            if (v.y == 0)
            {
                alpha = 0;
            }
            else
            {
                float f = std::sin(k * power * std::fabs(v.x * scale - naturalWidth / 2) / v.y);
                // Maps the sine from -1..1 to 0..1 before scaling the alpha. An alpha of 255 with
                // f = 0 becomes 127. This effect changes transparency only; positions stay on the
                // base grid.
                alpha = (uint32_t)((0.5f * f + 0.5f) * (float)alpha);
            }
            v.color = (v.color & 0x00FFFFFFu) | (alpha << 24);
        }
        break;
    default:
        // A ripple has no deformation of its own.
        break;
    }
    float fade = color.a * GetEffectiveAlpha();
    // The clamp keeps alpha within one byte. A fade of 2 on alpha 200 would give 400, whose upper
    // bits are lost in the shift, and a negative value has no defined conversion to unsigned.
    fade = fade < 0 ? 0 : (fade > 1 ? 1 : fade);
    for (cv_vertex_2d_t& v : warpedVertices)
    {
        uint32_t alpha = (uint32_t)((float)(v.color >> 24) * fade);
        v.color = (v.color & 0x00FFFFFFu) | (alpha << 24);
    }
}

void UICompWarpGrid::Draw()
{
    float drawAlpha = 0;
    if (!UI_BeginPlainDraw(this, &drawAlpha))
    {
        return;
    }
    int n = allocatedWidth;
    int m = allocatedHeight;
    if (bitmap != nullptr)
    {
        // Has to precede Warp, which reads naturalWidth for the alpha ripple.
        UpdateLayout();
        if (drawAlpha >= 1e-6f && n >= 2 && m >= 2)
        {
            Warp();
            cv_quad_t quad;
            for (int i = 0; i + 1 < m; ++i)
            {
                for (int j = 0; j + 1 < n; ++j)
                {
                    // Corners go top left, top right, bottom left, bottom right. The loops stop
                    // one short of the last row and column, as each cell also reads the next one.
                    quad.v[0] = warpedVertices[(size_t)(i * n + j)];
                    quad.v[1] = warpedVertices[(size_t)(i * n + j + 1)];
                    quad.v[2] = warpedVertices[(size_t)((i + 1) * n + j)];
                    quad.v[3] = warpedVertices[(size_t)((i + 1) * n + j + 1)];
                    CV_Graphics_DrawBitmapQuad(bitmap, &quad);
                }
            }
        }
    }
    bool overlay =
        UI_GetContext()->editorMode || (CV_Core_IsDeveloperModeEnabled() && CV_Core_GetKeyState(16) != 0);
    // When the quads were skipped this frame, the overlay shows whatever warpedVertices last held.
    // The size test guards the indexing below.
    if (!overlay || n < 2 || m < 2 || warpedVertices.size() != (size_t)(n * m))
    {
        return;
    }
    float one = 1.0f;
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetAlpha(&one);
    cv_vertex_2d_t line[2];
    for (int i = 0; i < m; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            const cv_vertex_2d_t& v = warpedVertices[(size_t)(i * n + j)];
            // Linking each vertex only to its right and lower neighbours draws every grid edge
            // once.
            if (j + 1 < n)
            {
                line[0] = v;
                line[1] = warpedVertices[(size_t)(i * n + j + 1)];
                // Opaque white replaces the warped colour, so the grid stays visible where an
                // effect or the fade has driven alpha to zero.
                line[0].color = line[1].color = 0xFFFFFFFFu;
                CV_Graphics_DrawLineVertices(line);
            }
            if (i + 1 < m)
            {
                line[0] = v;
                line[1] = warpedVertices[(size_t)((i + 1) * n + j)];
                line[0].color = line[1].color = 0xFFFFFFFFu;
                CV_Graphics_DrawLineVertices(line);
            }
        }
    }
    CV_Graphics_DrawLine(&warpSource[0], &warpSource[1], &warpTarget[0], &warpTarget[1]);
    float mx = (warpSource[0] + warpTarget[0]) * 0.5f;
    float my = (warpSource[1] + warpTarget[1]) * 0.5f;
    float ex = mx + 10 * warpPower * std::cos(warpAngle);
    float ey = my + 10 * warpPower * std::sin(warpAngle);
    CV_Graphics_DrawLine(&mx, &my, &ex, &ey);
    float box = 3;
    for (const float* p : {warpSource, warpTarget})
    {
        // Offsetting by 1 centres the 3 by 3 marker on the unit cell that starts at the point.
        float x = p[0] - 1, y = p[1] - 1;
        CV_Graphics_DrawRect(&x, &y, &box, &box);
    }
}
