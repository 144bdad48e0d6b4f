/*
 * Draws the stage editor's helpers over the stage, such as the grid, object icons, selection
 * outlines, brush cursors and key value links, and sticks a dragged decal to the surface under the
 * pointer. The overlays draw through the canvas that EditorOverlays_GetCanvas returns, so another
 * canvas can be put in its place. DrawOverlays pushes the camera, draws the icons, then branches
 * on currentTab to a brush cursor or to the selection, and ends with a line in screen coordinates.
 * Colour, depth and render state carry over from one call to the next, so the order of calls
 * matters.
 */
#include "stage_editor/EditorOverlays.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/collision/Collider.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/KeyValuePath.h"
#include "content/Model.h"
#include "content/ModelInstance.h"
#include "cv/UnsetHook.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "stage_editor/ScreenStageEditor.h"
#include "stage_editor/StageEditorPreviewHooks.h"
#include "stage_editor/StageEditorResources.h"
#include "world/Camera.h"
#include "world/SODecal.h"
#include "world/SOLight.h"
#include "world/SOMarker.h"
#include "world/SOParticleEmitter.h"
#include "world/SOSoundSource.h"
#include "world/Stage.h"
#include "world/StageServices.h"
#include "world/Tileset.h"
#include "world/WallTile.h"

// ---------------------------------------------------------------------------------------------------------
// The graphics canvas.

void EditorOverlayCanvas::SetColor(float r, float g, float b, float a)
{
    CV_Graphics_SetColor(&r, &g, &b);
    CV_Graphics_SetAlpha(&a);
}
void EditorOverlayCanvas::SetDepth(float z)
{
    CV_Graphics_SetDepth(&z);
}
void EditorOverlayCanvas::SetBlendMode(int mode)
{
    CV_Graphics_SetBlendMode(mode);
}
void EditorOverlayCanvas::SetRenderState(int index, int value)
{
    CV_Graphics_SetRenderStateValue(index, value);
}
void EditorOverlayCanvas::Line(float x0, float y0, float x1, float y1)
{
    CV_Graphics_DrawLine(&x0, &y0, &x1, &y1);
}
void EditorOverlayCanvas::Rect(float x, float y, float w, float h)
{
    CV_Graphics_DrawRect(&x, &y, &w, &h);
}
// Carries its own packed colours and depths in the vertices, unlike Line and Rect, which take
// neither and depend on SetColor and SetDepth.
void EditorOverlayCanvas::Line3D(const Vector3& from, uint32_t fromColor, const Vector3& to, uint32_t toColor)
{
    cv_vertex_2d_t line[2] = {{from.x, from.y, from.z, fromColor, 0.5f, 0.5f},
                              {to.x, to.y, to.z, toColor, 0.5f, 0.5f}};
    CV_Graphics_DrawLineVertices(line);
}
void EditorOverlayCanvas::Icon(cv_bitmap_t* bitmap, float x, float y, float scale)
{
    float angle = 0.0f;
    if (bitmap != nullptr)
    {
        CV_Graphics_DrawBitmapRS(bitmap, &x, &y, &angle, &scale);
    }
}
// The text goes through a %s format, so percent signs in it print as they are. Alignment is put
// back to 0 afterwards and does not leak into later text. A null font draws nothing.
void EditorOverlayCanvas::Text(cv_font_t* font, float x, float y, int align, const char* text)
{
    if (font == nullptr)
    {
        return;
    }
    int32_t flags = align;
    CV_Graphics_SetTextAlign(&flags);
    CV_Graphics_DrawText(font, &x, &y, "%s", text);
    flags = 0;
    CV_Graphics_SetTextAlign(&flags);
}
void EditorOverlayCanvas::GetTextSize(cv_font_t* font, const char* text, float* width, float* height)
{
    *width = *height = 0.0f;
    if (font != nullptr)
    {
        CV_Graphics_GetTextSize(font, width, height, "%s", text);
    }
}
void EditorOverlayCanvas::PushCamera(SOCamera* camera)
{
    camera->PushTransforms();
}
void EditorOverlayCanvas::PopCamera(SOCamera* camera)
{
    camera->PopTransforms();
}
void EditorOverlayCanvas::PushWorld(const Matrix4& matrix)
{
    HighLevelRenderer::PushWorldTransform(&matrix);
}
void EditorOverlayCanvas::PopWorld()
{
    HighLevelRenderer::PopWorldTransform();
}
void EditorOverlayCanvas::ObjectDebug(StageObject* object, bool selected)
{
    object->DrawDebug(selected);
}
// Draws the actor's shape and returns true, or returns false before touching any state when the
// object is no SOActor or its type is not fully loaded or has no renderer. DrawObjectOutline
// relies on the false to fall back to a circle.
bool EditorOverlayCanvas::ActorOutline(StageObject* actor, float r, float g, float b, float a)
{
    SOActor* soActor = dynamic_cast<SOActor*>(actor);
    ActorType* type = soActor != nullptr ? soActor->GetActorType() : nullptr;
    if (type == nullptr || type->GetLoadState() != ACTOR_TYPE_DONE || type->renderer == nullptr)
    {
        return false;
    }
    CV_Graphics_SetRenderStateValue(2, 1);
    CV_Graphics_SetRenderStateValue(4, 0);
    ModelInstance& instance = soActor->modelInstance;
    int32_t kind = type->collider.kind;
    // Three shapes are possible. A model whose collider is a mesh or absent shows its wireframe;
    // no model and no collider shows the bounding box; the rest show the collider itself. An actor
    // with a model and some other collider kind therefore shows the collider, not the model.
    if (instance.model != nullptr && (kind == COLLIDER_KIND_MESH || kind == COLLIDER_KIND_NONE))
    {
        HighLevelRenderer::PushWorldTransform(&instance.transform);
        Model_DrawWireframe(instance.model, r, g, b, a);
        HighLevelRenderer::PopWorldTransform();
    }
    else if (instance.model == nullptr && kind == COLLIDER_KIND_NONE)
    {
        const float rgba[4] = {r, g, b, a};
        CV_Graphics_SetColorRGBA(rgba);
        DrawBoxEdges(&actor->bounds.boxMin.x, &actor->bounds.boxMax.x);
    }
    else
    {
        HighLevelRenderer::PushWorldTransform(&actor->transform.worldMatrix);
        type->collider.DrawDebug(Color{r, g, b, a});
        HighLevelRenderer::PopWorldTransform();
    }
    if (type->model != nullptr && GetEmberlineCore().GetSettingBool(SETTING_DRAW_NORMALS))
    {
        HighLevelRenderer::PushWorldTransform(&actor->transform.worldMatrix);
        Model_DrawNormals(type->model, 1.0f, 1.0f, 0.0f, 1.0f);
        Model_DrawBoundingCylinder(type->model, 0.0f, 1.0f, 0.0f, 1.0f);
        HighLevelRenderer::PopWorldTransform();
    }
    // These are fixed values, not the ones found on entry; a caller with other render states or
    // another blend mode has to set them again.
    CV_Graphics_SetRenderStateValue(2, 0);
    CV_Graphics_SetRenderStateValue(4, 0);
    CV_Graphics_SetBlendMode(1);
    return true;
}

namespace
{
EditorOverlayCanvas g_graphicsCanvas;
// Never null: EditorOverlays_SetCanvas puts the graphics canvas back when it is given null.
EditorOverlayCanvas* g_canvas = &g_graphicsCanvas;

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

bool Is(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

// The matrix is indexed by row and column, with the translation in column 3. The last row is not
// read, so it suits matrices without projection.
Vector3 TransformPoint(const Matrix4& m, const Vector3& p)
{
    return Vector3{m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3),
                   m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3),
                   m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3)};
}

// Leaves out the translation column, because moving an object does not turn a direction. Scale in
// the matrix still changes the length, so a unit vector may need normalising afterwards.
Vector3 TransformDirection(const Matrix4& m, const Vector3& d)
{
    return Vector3{m.At(0, 0) * d.x + m.At(0, 1) * d.y + m.At(0, 2) * d.z,
                   m.At(1, 0) * d.x + m.At(1, 1) * d.y + m.At(1, 2) * d.z,
                   m.At(2, 0) * d.x + m.At(2, 1) * d.y + m.At(2, 2) * d.z};
}

bool SettingOn(int setting)
{
    return GetEmberlineCore().GetSettingBool(setting);
}

// The edit box's integer, or the fallback for a missing or empty box.
int BoxInteger(Screen* screen, const char* name, int fallback)
{
    UIComp* box = screen != nullptr && screen->uiSet != nullptr ? screen->GetComp(name) : nullptr;
    String text = box != nullptr ? ScreenManager::GetCompText(box) : String();
    // Text without a leading number makes atoi return 0, not the fallback.
    return text.IsEmpty() ? fallback : atoi(text.CStr());
}

// The tile size of the wall palette's selected tileset: 0 without a tileset id, -1 when no assembler has it.
int SelectedWallTileSize(ScreenStageEditor* editor)
{
    auto* entry = editor->paletteSet.wallTile.GetSelectedItem();
    if (entry == nullptr || entry->item.tilesetId.IsEmpty())
    {
        return 0;
    }
    WallTileAssembler* assembler = GetWallTileAssemblerByTilesetId(entry->item.tilesetId.CStr());
    return assembler != nullptr ? assembler->tileSize : -1;
}

void Square(EditorOverlayCanvas& canvas, float x, float y, float w, float h)
{
    canvas.Line(x, y, x + w, y);
    canvas.Line(x + w, y, x + w, y + h);
    canvas.Line(x + w, y + h, x, y + h);
    canvas.Line(x, y + h, x, y);
}

void BoxEdges(EditorOverlayCanvas& canvas, const Vector3& a, const Vector3& b, uint32_t color)
{
    const Vector3 c[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                          {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
    // Corners 0 to 3 run round the face at a.z and 4 to 7 repeat them at b.z, so the edges are the
    // two rings followed by four lines from corner i to corner i + 4.
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges)
    {
        canvas.Line3D(c[e[0]], color, c[e[1]], color);
    }
}
} // namespace

// Returns the previous canvas so that the caller can restore it later. The canvas is kept as a
// bare pointer and must outlive its use here.
EditorOverlayCanvas* EditorOverlays_SetCanvas(EditorOverlayCanvas* canvas)
{
    EditorOverlayCanvas* previous = g_canvas;
    g_canvas = canvas != nullptr ? canvas : &g_graphicsCanvas;
    return previous;
}

EditorOverlayCanvas& EditorOverlays_GetCanvas()
{
    return *g_canvas;
}

namespace EditorOverlays
{
// Gives larger circles more sides, between 1 and 512: radius 24 gives 22, radius 2000 would give
// 1010 and is held at 512. The lower limit keeps Circle from dividing by zero.
int CircleSegments(float radius)
{
    int n = (int)(radius * 0.5f + 10.0f);
    return n < 512 ? (n > 0 ? n : 1) : 512;
}

void Circle(EditorOverlayCanvas& canvas, float x, float y, float radius)
{
    int n = CircleSegments(radius);
    float step = 2.0f * kPi / (float)n;
    float px = x + radius, py = y;
    for (int i = 1; i <= n; ++i)
    {
        // Each angle is computed from i instead of added up, so rounding errors do not grow and
        // the last side, at a full turn, meets the first.
        float qx = x + cosf(step * (float)i) * radius, qy = y + sinf(step * (float)i) * radius;
        canvas.Line(px, py, qx, qy);
        px = qx;
        py = qy;
    }
}

// The cast to int cuts towards zero, so half is added with the sign of the value: 2.5 becomes 3
// and -2.5 becomes -3.
int RoundHalfAway(float value)
{
    return (int)(value < 0.0f ? value - 0.5f : value + 0.5f);
}

// Finds the corner of the cell under the pointer; with control the grid is as coarse as the brush,
// so neighbouring placements tile without overlap. Subtracting half before rounding picks the cell
// around a point inside it: with cells of 60, x 130 gives 1.67, then 2, then corner 120. With
// control and a span of 3 the step is 180, x 130 gives 0.22, then 0, and the corner is 0.
void BrushCursorCorner(float x, float y, int cellSize, int spanX, int spanY, bool control, float* cornerX,
                       float* cornerY)
{
    float wx = (float)cellSize * (control ? (float)spanX : 1.0f);
    float wy = (float)cellSize * (control ? (float)spanY : 1.0f);
    *cornerX = wx * (float)RoundHalfAway(x / wx - 0.5f);
    *cornerY = wy * (float)RoundHalfAway(y / wy - 0.5f);
}

// The square is centred on the nearest grid crossing instead of filling a cell: with step 60, x
// 100 rounds to 120 and the corner is 90, so the square runs from 90 to 150.
void WallCursorCorner(float x, float y, float step, float* cornerX, float* cornerY)
{
    *cornerX = step * (float)RoundHalfAway(x / step) - step / 2.0f;
    *cornerY = step * (float)RoundHalfAway(y / step) - step / 2.0f;
}

// Uses the plain mean of the channels, not perceived brightness, so even full red (1, 0, 0)
// averages 0.33 and counts as dark.
bool IsDarkLight(float r, float g, float b)
{
    return (r + g + b) / 3.0f < 0.35f;
}

// Puts alpha in the top byte, then red, green and blue. Channels are clamped before scaling, so a
// value such as 1.5 cannot spill into the next byte, and then rounded: red at alpha 0.5 packs to
// 0x80FF0000.
uint32_t PackColor(float r, float g, float b, float a)
{
    auto byte = [](float v) { return (uint32_t)(fminf(fmaxf(v, 0.0f), 1.0f) * 255.0f + 0.5f); };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// An override hides the surface's own material, tag included, so only the material in effect is
// asked. One tagged surface is enough to refuse the whole object; an object that is no actor does
// not refuse.
bool RefusesDecals(StageObject* object)
{
    SOActor* actor = dynamic_cast<SOActor*>(object);
    if (actor == nullptr)
    {
        return false;
    }
    for (const ModelInstanceSurface& surface : actor->modelInstance.surfaces)
    {
        const ModelSurfaceMaterial* material =
            surface.materialOverride != nullptr ? surface.materialOverride : surface.material;
        if (material != nullptr && material->tags.Has(kNoDecalTag))
        {
            return true;
        }
    }
    return false;
}

int32_t GetTransformMode(const EditorSelection& selection, int32_t dragMode)
{
    return dragMode != 0 ? dragMode : (int32_t)selection.state;
}
} // namespace EditorOverlays

// ---------------------------------------------------------------------------------------------------------
// The editor's overlays.

using namespace EditorOverlays;

void ScreenStageEditor::DrawGrid()
{
    Stage* stage = GetCurrentStage();
    EditorOverlayCanvas& canvas = EditorOverlays_GetCanvas();
    if (stage == nullptr || !SettingOn(SETTING_DRAW_EDITOR_GRID))
    {
        return;
    }
    canvas.SetBlendMode(1);
    canvas.SetRenderState(2, 1);
    canvas.SetRenderState(4, 0);
    canvas.SetRenderState(1, 0);
    canvas.SetDepth(0.01f);
    const uint32_t color = 0x3FFFFFFFu;
    int cell = stage->GetCellSize();
    float width = (float)(stage->GetWidth() * cell), height = (float)(stage->GetHeight() * cell);
    StageServices* services = GetStageServices();
    if (Is(currentTab.CStr(), "Walls"))
    {
        int tile = SelectedWallTileSize(this);
        // Sizes of 0 and -1 both mean no usable tile size, and the grid falls back to the stage's
        // cells.
        float step = (float)(tile > 0 ? tile : cell);
        // Lines stop before the far edge: a height of 600 with step 40 gives 15 lines, from 0 to
        // 560. DrawStageBounds supplies the closing edge.
        for (int i = 0; (float)i < height / step; ++i)
        {
            canvas.Line3D(Vector3{0, i * step, 0}, color, Vector3{width, i * step, 0}, color);
        }
        for (int i = 0; (float)i < width / step; ++i)
        {
            canvas.Line3D(Vector3{i * step, 0, 0}, color, Vector3{i * step, height, 0}, color);
        }
    }
    else if (services == nullptr || services->IsGroundFlat(stage))
    {
        for (int i = 0; i < stage->GetHeight(); ++i)
        {
            canvas.Line3D(Vector3{0, (float)(i * cell), 0}, color, Vector3{width, (float)(i * cell), 0},
                          color);
        }
        for (int i = 0; i < stage->GetWidth(); ++i)
        {
            canvas.Line3D(Vector3{(float)(i * cell), 0, 0}, color, Vector3{(float)(i * cell), height, 0},
                          color);
        }
    }
    else
    {
        int gridWidth = 0, gridHeight = 0;
        services->GetGroundHeightGridSize(stage, &gridWidth, &gridHeight);
        // Corners run one past the last cell, and where the height grid has no such entry the
        // height is taken as 0. The 5.5 is subtracted to lift the lines off the ground, as up is
        // towards negative z.
        auto point = [&](int c, int r)
        {
            float z = c < gridWidth && r < gridHeight ? services->GetGroundGridHeight(stage, c, r) : 0.0f;
            return Vector3{(float)(c * cell), (float)(r * cell), z - 5.5f};
        };
        for (int r = 0; r < stage->GetHeight(); ++r)
        {
            for (int c = 0; c < stage->GetWidth(); ++c)
            {
                // Each cell draws the two edges that start at its own corner, so shared edges are
                // drawn once and the far rim is left to DrawStageBounds.
                canvas.Line3D(point(c, r), color, point(c + 1, r), color);
                canvas.Line3D(point(c, r), color, point(c, r + 1), color);
            }
        }
    }
    canvas.SetRenderState(2, 0);
    canvas.SetRenderState(4, 0);
    DrawStageBounds();
}

void ScreenStageEditor::DrawStageBounds()
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return;
    }
    EditorOverlayCanvas& canvas = EditorOverlays_GetCanvas();
    canvas.SetDepth(0.0f);
    float width = (float)(stage->GetWidth() * stage->GetCellSize());
    float height = (float)(stage->GetHeight() * stage->GetCellSize());
    Square(canvas, 0.0f, 0.0f, width, height);
}

void ScreenStageEditor::DrawFillCursor(float x, float y)
{
    Stage* stage = GetCurrentStage();
    float cell = stage != nullptr ? (float)stage->GetCellSize() : 0.0f;
    if (stage == nullptr || x < 0.0f || y < 0.0f || x >= cell * stage->GetWidth() ||
        y >= cell * stage->GetHeight())
    {
        return;
    }
    EditorOverlayCanvas& canvas = EditorOverlays_GetCanvas();
    canvas.SetColor(1, 1, 1, 1);
    // Truncation equals rounding down here because negative positions were rejected above: with
    // cells of 60, x 130 gives cell 2 and corner 120.
    Square(canvas, cell * truncf(x / cell), cell * truncf(y / cell), cell, cell);
}

void ScreenStageEditor::DrawObjectIcons()
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return;
    }
    EditorOverlayCanvas& canvas = EditorOverlays_GetCanvas();
    StageEditorResources& assets = GetStageEditorResources();
    canvas.SetColor(1, 1, 1, 1);
    canvas.SetBlendMode(1);
    canvas.SetDepth(0.0f);
    // Radii, light direction, emitter box and camera ring are drawn for a single selected object;
    // with several selected this is null and they are left out.
    StageObject* only = selection.Count() == 1 ? selection.GetFirst() : nullptr;
    const uint32_t order[] = {SO_KIND_LIGHT, SO_KIND_SOUND_SOURCE, SO_KIND_MARKER, SO_KIND_PARTICLE_EMITTER,
                              SO_KIND_CAMERA};
    for (uint32_t kind : order)
    {
        if (!selection.typeFilter[kind])
        {
            continue;
        }
        for (int i = 0; i < stage->GetNumberOfObjectsOfKind(kind); ++i)
        {
            StageObject* object = stage->GetObjectOfKind(kind, i);
            if (object == nullptr || (kind == SO_KIND_CAMERA && object == stage->GetMainCamera()))
            {
                continue;
            }
            Vector3 p = object->transform.worldPosition;
            float r = 1.0f, g = 1.0f, b = 1.0f;
            uint32_t lineColor = 0xFF0099FFu;
            if (kind == SO_KIND_SOUND_SOURCE || kind == SO_KIND_CAMERA)
            {
                r = 0.0f, g = 0.6f, b = 1.0f;
            }
            else if (kind == SO_KIND_MARKER)
            {
                r = 0.0f, g = 1.0f, b = 0.0f;
            }
            else if (kind == SO_KIND_PARTICLE_EMITTER)
            {
                r = 1.0f, g = 1.0f, b = 0.0f;
                lineColor = 0xFFCCCC00u;
            }
            else if (kind == SO_KIND_LIGHT)
            {
                lineColor = kWhite;
            }
            canvas.SetColor(r, g, b, 1.0f);
            canvas.SetDepth(0.0f);
            // A small square on the plane z 0 marks the spot beneath the object, and the line
            // drawn further down joins it to the icon at its real height. Cameras get the square
            // but no line.
            canvas.Rect(p.x - 1.5f, p.y - 1.5f, 3.0f, 3.0f);
            cv_bitmap_t* icon = assets.GetIcon(kind);
            SOLight* light = dynamic_cast<SOLight*>(object);
            // An icon tinted with a dark light colour would hardly show, so a white plate goes
            // behind it. It is a little smaller than the icon, 0.7 against 0.75 of the bitmap, and
            // 2 units lower, as larger z lies further down. Without an icon its size is 0.
            if (light != nullptr && IsDarkLight(light->colorR, light->colorG, light->colorB))
            {
                float w = icon != nullptr ? 0.7f * (float)icon->width : 0.0f;
                float h = icon != nullptr ? 0.7f * (float)icon->height : 0.0f;
                canvas.SetColor(1, 1, 1, 1);
                canvas.SetDepth(p.z + 2.0f);
                canvas.Rect(p.x - w / 2.0f, p.y - h / 2.0f, w, h);
            }
            if (light != nullptr)
            {
                canvas.SetColor(light->colorR, light->colorG, light->colorB, 1.0f);
            }
            canvas.SetDepth(p.z);
            canvas.Icon(icon, p.x, p.y, 0.75f);
            if (kind != SO_KIND_CAMERA)
            {
                canvas.Line3D(p, lineColor, Vector3{p.x, p.y, 0.0f}, lineColor);
            }
            if (light != nullptr && object == only)
            {
                canvas.SetColor(light->colorR, light->colorG, light->colorB, 1.0f);
                canvas.SetDepth(p.z);
                if (light->lightType == SO_LIGHT_TYPE_POINT || light->lightType == SO_LIGHT_TYPE_SPOT)
                {
                    Circle(canvas, p.x, p.y, light->GetRadius());
                }
                // A spot light passes both tests and gets circle and line; a directional light has
                // only the line, whose end is the direction vector times the radius.
                if (light->lightType == SO_LIGHT_TYPE_SPOT || light->lightType == SO_LIGHT_TYPE_DIRECTIONAL)
                {
                    uint32_t c = PackColor(light->colorR, light->colorG, light->colorB, light->colorA);
                    Vector3 d = light->direction;
                    float radius = light->GetRadius();
                    canvas.Line3D(p, c, Vector3{p.x + d.x * radius, p.y + d.y * radius, p.z + d.z * radius},
                                  c);
                }
            }
            SOSoundSource* sound = dynamic_cast<SOSoundSource*>(object);
            if (sound != nullptr && object == only)
            {
                canvas.SetDepth(p.z);
                Circle(canvas, p.x, p.y, sound->innerRadius);
                Circle(canvas, p.x, p.y, sound->outerRadius);
            }
            if (kind == SO_KIND_MARKER)
            {
                bool selected = selection.Contains(object);
                if (selected)
                {
                    canvas.Text(assets.smallFont, p.x + 18.0f, p.y, 4, object->GetName());
                }
                float angle = object->transform.GetWorldAngle();
                canvas.Line3D(p, kWhite, Vector3{p.x + cosf(angle) * 24.0f, p.y + sinf(angle) * 24.0f, p.z},
                              kWhite);
                canvas.ObjectDebug(object, selected);
            }
            if (kind == SO_KIND_PARTICLE_EMITTER && object == only)
            {
                BoxEdges(canvas, object->bounds.boxMin, object->bounds.boxMax, 0xFFFFFF00u);
            }
            if (kind == SO_KIND_CAMERA)
            {
                if (object == only)
                {
                    canvas.SetDepth(p.z);
                    // A ring of 18 sides of 20 degrees.
                    for (int k = 0; k < 18; ++k)
                    {
                        float a0 = (float)k * kPi / 9.0f, a1 = (float)(k + 1) * kPi / 9.0f;
                        canvas.Line(p.x + cosf(a0) * 16.0f, p.y + sinf(a0) * 16.0f, p.x + cosf(a1) * 16.0f,
                                    p.y + sinf(a1) * 16.0f);
                    }
                }
                canvas.ObjectDebug(object, true);
            }
        }
    }
    canvas.SetDepth(0.0f);
    canvas.SetBlendMode(1);
    canvas.SetColor(1, 1, 1, 1);
}

void ScreenStageEditor::DrawKeyValueLinks(StageObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    EditorOverlayCanvas& canvas = EditorOverlays_GetCanvas();
    cv_font_t* font = GetStageEditorResources().smallFont;
    Vector3 o = object->transform.worldPosition;
    for (int i = 0; i < object->keyValues.GetNumberOfKeyValues(); ++i)
    {
        KeyValue* value = object->keyValues.GetKeyValueByIndex(i);
        if (value == nullptr)
        {
            continue;
        }
        const char* name = value->GetName();
        switch (value->GetType())
        {
        case KEY_VALUE_TYPE_PATH:
        {
            const Array<PathPoint>& points = static_cast<KeyValuePath*>(value)->points;
            // Leaves the switch, not the loop; without this check points[0] below would be read
            // from an empty array.
            if (points.Count() == 0)
            {
                break;
            }
            canvas.SetColor(1, 0, 1, 0.5f);
            for (int k = 0; k + 1 < points.Count(); ++k)
            {
                canvas.Line3D(points[k].position, 0x7FFF00FFu, points[k + 1].position, 0x7FFF00FFu);
            }
            for (int k = 0; k < points.Count(); ++k)
            {
                canvas.SetDepth(points[k].position.z);
                canvas.Rect(points[k].position.x - 1.5f, points[k].position.y - 1.5f, 3.0f, 3.0f);
            }
            Vector3 first = points[0].position;
            canvas.SetDepth(first.z);
            // The larger square marks where the path starts, and the fainter line ties that start
            // to the owning object.
            canvas.Rect(first.x - 3.5f, first.y - 3.5f, 7.0f, 7.0f);
            canvas.SetColor(1, 0, 1, 1);
            canvas.Text(font, first.x, first.y + 10.0f, 12, name);
            canvas.Line3D(first, 0x3FFF00FFu, o, 0x3FFF00FFu);
            break;
        }
        case KEY_VALUE_TYPE_POSITION:
        {
            Vector3 p = static_cast<KeyValuePosition*>(value)->value;
            canvas.Line3D(o, 0x7FFF00FFu, p, 0x7FFF00FFu);
            canvas.SetDepth(p.z);
            canvas.SetColor(1, 0, 1, 1);
            canvas.Rect(p.x - 2.0f, p.y - 2.0f, 5.0f, 5.0f);
            canvas.Text(font, p.x, p.y + 20.0f, 12, name);
            break;
        }
        case KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE:
        {
            StageObject* other = static_cast<KeyValueStageObjectReference*>(value)->GetStageObject();
            if (other == nullptr)
            {
                break;
            }
            Vector3 p = other->transform.worldPosition;
            canvas.Line3D(o, 0x7FFF00FFu, p, 0x7FFF00FFu);
            canvas.SetDepth(p.z);
            canvas.Text(font, p.x, p.y, 12, name);
            break;
        }
        default:
            break;
        }
    }
    canvas.SetDepth(0.0f);
}

namespace
{
// Picks the most exact shape available: a text decal's box, another decal's quad, an actor's own
// outline, and the bounding circle for the rest. The colour is set first because Square and Circle
// draw with the current one.
void DrawObjectOutline(EditorOverlayCanvas& canvas, StageObject* object, float r, float g, float b, float a)
{
    canvas.SetColor(r, g, b, a);
    SODecal* decal = dynamic_cast<SODecal*>(object);
    if (decal != nullptr && decal->decalKind == SO_DECAL_TEXT)
    {
        float w = 10.0f, h = 10.0f;
        // The size comes from the text when there is both text and font, otherwise from the
        // bitmap, and stays 10 by 10 when neither can be used.
        if (decal->GetText()[0] != 0 && decal->font != nullptr)
        {
            canvas.GetTextSize(decal->font, decal->GetText(), &w, &h);
        }
        else if (decal->bitmap != nullptr)
        {
            w = (float)decal->bitmap->width;
            h = (float)decal->bitmap->height;
        }
        canvas.PushWorld(decal->transform.worldMatrix);
        Square(canvas, -w / 2.0f, -h / 2.0f, w, h);
        canvas.PopWorld();
        return;
    }
    if (decal != nullptr)
    {
        const cv_quad_t& quad = decal->GetQuad();
        uint32_t c = PackColor(r, g, b, a);
        Vector3 v[4];
        for (int k = 0; k < 4; ++k)
        {
            v[k] = Vector3{quad.v[k].x, quad.v[k].y, quad.v[k].z};
            // The quad of a parented decal is stored in the parent's space, as
            // UpdateDecalPlacement builds it, and needs the parent's matrix; without a parent it
            // is drawn as stored.
            if (decal->GetParent() != nullptr)
            {
                v[k] = TransformPoint(decal->GetParent()->transform.worldMatrix, v[k]);
            }
        }
        // The corners are stored row by row, not round the rim, so joining 0, 1, 2, 3 in turn
        // would draw diagonals; these pairs cover the rim 0, 1, 3, 2 and back to 0.
        const int order[4][2] = {{0, 1}, {1, 3}, {2, 0}, {3, 2}};
        for (const auto& e : order)
        {
            canvas.Line3D(v[e[0]], c, v[e[1]], c);
        }
        return;
    }
    if (object->GetKind() == SO_KIND_ACTOR && canvas.ActorOutline(object, r, g, b, a))
    {
        return;
    }
    Vector3 centre = object->bounds.center;
    canvas.SetDepth(centre.z);
    Circle(canvas, centre.x, centre.y, object->bounds.radius);
    canvas.SetDepth(0.0f);
}
} // namespace

void ScreenStageEditor::DrawOverlays()
{
    Stage* stage = GetCurrentStage();
    SOCamera* main = GetEditorMainCamera();
    if (stage == nullptr || main == nullptr)
    {
        return;
    }
    EditorOverlayCanvas& canvas = EditorOverlays_GetCanvas();
    ScreenManager& manager = GetScreenManager();
    PointerState& pointer = manager.pointers[0];
    // From here to PopCamera positions are world coordinates. There is no return in between, and
    // one added there would leave the camera pushed.
    canvas.PushCamera(main);
    canvas.SetDepth(0.0f);
    DrawObjectIcons();
    cv_font_t* font = GetStageEditorResources().smallFont;
    // A stage whose file name contains /prefabs/ shows its pivot at the middle of the stage. The
    // halving is done in integers: 5 cells of 25 give 62, not 62.5. The mark fades to 0.3 while
    // something is selected.
    if (strstr(stage->fileName.CStr(), "/prefabs/") != nullptr)
    {
        float a = selection.Count() > 0 ? 0.3f : 1.0f;
        float cx = (float)(stage->GetWidth() * stage->GetCellSize() / 2);
        float cy = (float)(stage->GetHeight() * stage->GetCellSize() / 2);
        uint32_t white = PackColor(1, 1, 1, a);
        canvas.SetColor(1, 1, 1, a);
        canvas.Line3D(Vector3{cx, cy, 0.0f}, white, Vector3{cx, cy, -500.0f}, white);
        canvas.Rect(cx - 2.0f, cy - 2.0f, 4.0f, 4.0f);
        canvas.SetDepth(-500.0f);
        float w = 0.0f, h = 0.0f;
        // The text is measured first, as the dark box behind it is drawn from that size with 2
        // units to spare on each side.
        canvas.GetTextSize(font, "Prefab pivot", &w, &h);
        canvas.SetColor(0, 0, 0, 0.7f * a);
        canvas.Rect(cx - 2.0f, cy - 2.0f, w + 4.0f, h + 4.0f);
        canvas.SetColor(1, 1, 1, a);
        canvas.Text(font, cx, cy, 0, "Prefab pivot");
        canvas.SetDepth(0.0f);
    }
    bool overPanel = IsOverSidePanel();
    Vector3 ground = stage->ScreenToGroundPosition(pointer.x, pointer.y);
    if (Is(currentTab.CStr(), "Ground"))
    {
        if (!overPanel && Is(groundTileBrushMode.CStr(), "Paint"))
        {
            int cell = stage->GetCellSize();
            float width = (float)(stage->GetWidth() * cell), height = (float)(stage->GetHeight() * cell);
            if (ground.x >= 0.0f && ground.y >= 0.0f && ground.x < width && ground.y < height)
            {
                int sx = BoxInteger(this, "GroundTileBrush_span_x", 1);
                int sy = BoxInteger(this, "GroundTileBrush_span_y", 1);
                float x0 = 0.0f, y0 = 0.0f;
                // Control only changes the grid the corner snaps to; the square below covers the
                // full span either way.
                BrushCursorCorner(ground.x, ground.y, cell, sx, sy,
                                  CV_Core_GetKeyState(EDITOR_KEY_CONTROL) != 0, &x0, &y0);
                canvas.SetColor(1, 1, 1, 1);
                Square(canvas, x0, y0, (float)(sx * cell), (float)(sy * cell));
            }
        }
        else if (!overPanel && Is(groundTileBrushMode.CStr(), "Fill"))
        {
            DrawFillCursor(ground.x, ground.y);
        }
    }
    else if (Is(currentTab.CStr(), "Scripting"))
    {
        int radius = BoxInteger(this, "ScriptBrush_radius", 10);
        canvas.SetColor(1, 1, 1, 1);
        canvas.SetBlendMode(1);
        Circle(canvas, ground.x, ground.y, (float)radius);
    }
    else if (Is(currentTab.CStr(), "Walls"))
    {
        int tile = SelectedWallTileSize(this);
        // A size of -1 means a tileset without an assembler and shows no cursor; 0 means no
        // tileset is named, and a square of 60 is used.
        if (!overPanel && tile >= 0)
        {
            float step = tile > 0 ? (float)tile : 60.0f;
            float x0 = 0.0f, y0 = 0.0f;
            WallCursorCorner(ground.x, ground.y, step, &x0, &y0);
            canvas.SetColor(1, 1, 1, 1);
            Square(canvas, x0, y0, step, step);
        }
    }
    else
    {
        int32_t mode = GetTransformMode(selection, drag.mode);
        for (int i = 0; i < selection.Count(); ++i)
        {
            StageObject* object = selection.Get(i);
            if (object == nullptr || !object->IsEnabled())
            {
                continue;
            }
            DrawObjectOutline(canvas, object, 1.0f, 0.5647059f, 0.0f, 0.2f);
            if (object->GetParent() != nullptr)
            {
                canvas.Line3D(object->transform.worldPosition, 0x7FFFFFFFu,
                              object->GetParent()->transform.worldPosition, 0x7FFFFFFFu);
            }
        }
        StageObject* only = selection.Count() == 1 ? selection.GetFirst() : nullptr;
        if (only != nullptr)
        {
            canvas.PushWorld(only->transform.worldMatrix);
            // The axes are drawn in the object's own space, x red, y green and z blue, so they
            // turn with it and their 16 units grow with its scale.
            canvas.Line3D(Vector3{}, 0xF2FF0000u, Vector3{16, 0, 0}, 0xF2FF0000u);
            canvas.Line3D(Vector3{}, 0xF200FF00u, Vector3{0, 16, 0}, 0xF200FF00u);
            canvas.Line3D(Vector3{}, 0xF20000FFu, Vector3{0, 0, 16}, 0xF20000FFu);
            canvas.PopWorld();
        }
        if (mode == 1)
        {
            // The box can be dragged in any direction, so the corner is the smaller of each pair:
            // from (200, 50) to (120, 90) gives corner (120, 50) and size 80 by 40.
            float x0 = fminf(selection.boxStart.x, selection.boxEnd.x);
            float y0 = fminf(selection.boxStart.y, selection.boxEnd.y);
            float w = fabsf(selection.boxEnd.x - selection.boxStart.x);
            float h = fabsf(selection.boxEnd.y - selection.boxStart.y);
            canvas.SetDepth(0.0f);
            canvas.SetColor(0, 1, 1, 0.075f);
            canvas.Rect(x0, y0, w, h);
            canvas.SetColor(1, 1, 1, 0.5f);
            Square(canvas, x0, y0, w, h);
        }
        if (only != nullptr)
        {
            DrawKeyValueLinks(only);
        }
        if (!overPanel)
        {
            // The hover is refreshed here, as part of drawing. The Ground, Scripting and Walls
            // tabs and a pointer over a side panel skip this call.
            StageObject* hovered = selection.UpdateHover();
            if (hovered != nullptr)
            {
                DrawObjectOutline(canvas, hovered, 1, 1, 1, 1);
                Vector3 p = hovered->transform.worldPosition;
                canvas.SetDepth(p.z);
                canvas.Rect(p.x - 1.0f, p.y - 1.0f, 2.0f, 2.0f);
                canvas.SetDepth(0.0f);
            }
        }
    }
    // Worked out outside the tab branches, so the height guide and the pivot line do not depend on
    // the current tab. The pivot is asked for only when something is selected.
    StageObject* first = selection.GetFirst();
    int32_t mode = GetTransformMode(selection, drag.mode);
    Vector3 pivot = first != nullptr ? drag.GetPivot(&selection) : Vector3{};
    if (mode == EDITOR_TRANSFORM_HEIGHT && first != nullptr)
    {
        canvas.SetRenderState(2, 1);
        canvas.Line3D(Vector3{pivot.x, pivot.y, pivot.z - 1500.0f}, kWhite,
                      Vector3{pivot.x, pivot.y, pivot.z + 1500.0f}, kWhite);
        canvas.SetRenderState(2, 0);
    }
    canvas.PopCamera(main);
    // The line below is in screen coordinates, so it comes after PopCamera, with the depth reset
    // and the pivot projected explicitly. Mode 1, the selection box, has no pivot line.
    manager.SetDefaultDrawDepth();
    if (mode >= 2 && mode <= 6 && first != nullptr)
    {
        Vector3 screenPivot = main->WorldToScreen(pivot);
        canvas.SetColor(0, 1, 0, 0.5f);
        canvas.Line(screenPivot.x, screenPivot.y, pointer.x, pointer.y);
    }
}

void ScreenStageEditor::DrawCameraPreview(UIComp* comp)
{
    SOCamera* camera = dynamic_cast<SOCamera*>(selection.GetFirst());
    if (!Is(currentTab.CStr(), "Inspect") || camera == nullptr)
    {
        return;
    }
    const StageEditorPreviewHooks& hooks = StageEditor_GetPreviewHooks();
    if (!CV_HookSet(hooks.drawStageThroughCamera, "StageEditorPreviewHooks.drawStageThroughCamera"))
    {
        return;
    }
    // Created on first need and kept in cameraPreview for later calls. When there is no hook or it
    // returns null, nothing is drawn and the next call tries again.
    if (cameraPreview == nullptr && CV_HookSet(hooks.create, "StageEditorPreviewHooks.create"))
    {
        cameraPreview = hooks.create();
    }
    if (cameraPreview == nullptr)
    {
        return;
    }
    // The camera's view follows its edited transform.
    Vector3 p = camera->transform.worldPosition;
    Vector3 r = camera->transform.GetWorldRightVector();
    Vector3 f = camera->transform.GetWorldForwardVector();
    // The camera looks along its right vector, with the target 10 units that way. This changes the
    // camera itself and must come before the hook draws through it.
    camera->LookAt(p, Vector3{p.x + 10.0f * r.x, p.y + 10.0f * r.y, p.z + 10.0f * r.z}, f);
    hooks.drawStageThroughCamera(cameraPreview, comp, camera);
}

// Handles the drag of a single selected decal, with stickingDecal remembering between calls that a
// drag has begun. The drag ends when the left button is up or the selection is not exactly one
// object.
void ScreenStageEditor::UpdateDecalPlacement()
{
    Stage* stage = GetCurrentStage();
    if (selection.Count() != 1 || CV_Core_GetKeyState(EDITOR_KEY_MOUSE_LEFT) == 0 || stage == nullptr)
    {
        stickingDecal = false;
        return;
    }
    SODecal* decal = dynamic_cast<SODecal*>(selection.GetFirst());
    if (decal == nullptr)
    {
        return;
    }
    if (!stickingDecal)
    {
        // A drag can begin only over the decal itself. Once begun it goes on even when the pointer
        // has left the decal.
        if (selection.hovered != decal)
        {
            return;
        }
        stickingDecal = true;
    }
    // With control held, a decal without a parent is left as it is and not stuck to a surface.
    if (decal->GetParent() == nullptr && CV_Core_GetKeyState(EDITOR_KEY_CONTROL) != 0)
    {
        return;
    }
    if (decal->GetParent() != nullptr)
    {
        // Detached before the ray is cast, so each early return below leaves the decal without a
        // parent until a later hit attaches it again.
        decal->SetParent(nullptr);
    }
    SOCamera* main = GetEditorMainCamera();
    PointerState& pointer = GetScreenManager().pointers[0];
    if (main == nullptr)
    {
        return;
    }
    Vector3 from = main->transform.worldPosition;
    Vector3 to = stage->ScreenToWorld(pointer.x, pointer.y, 5000.0f);
    StageRaycastResult hit = stage->Raycast(from, to, 1, 0);
    if (!hit.hit || decal->bitmap == nullptr || hit.object == nullptr)
    {
        return;
    }
    // Larger z lies lower, so a hit with z above the ground height is beneath the ground: with
    // ground at -20, a hit at -5 is refused, while one at -60 passes this test.
    if (EditorOverlays::RefusesDecals(hit.object) ||
        hit.point.z > stage->GetGroundHeightAtPosition(hit.point.x, hit.point.y))
    {
        return;
    }
    // The decal is set 1.05 units off the surface along the normal, so the two do not share a
    // plane and flicker: a surface at z -60 facing up puts it at -61.05.
    Vector3 position{hit.point.x + 1.05f * hit.normal.x, hit.point.y + 1.05f * hit.normal.y,
                     hit.point.z + 1.05f * hit.normal.z};
    const Matrix4& inverse = hit.object->transform.inverseWorldMatrix;
    // Position and normal go into the hit object's space, the position with translation and the
    // normal without. Scale can change the normal's length, hence the division; a zero length is
    // left alone to avoid dividing by zero.
    Vector3 local = TransformPoint(inverse, position);
    Vector3 normal = TransformDirection(inverse, hit.normal);
    float length = sqrtf(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (length > 0.0f)
    {
        normal = Vector3{normal.x / length, normal.y / length, normal.z / length};
    }
    // The z axis crossed with the normal, or the y axis for a normal pointing straight up.
    Vector3 axis = fabsf(normal.z + 1.0f) <= 0.01f ? Vector3{0, 1, 0} : Vector3{0, 0, 1};
    Vector3 n = hit.normal;
    Vector3 right{axis.y * n.z - axis.z * n.y, axis.z * n.x - axis.x * n.z, axis.x * n.y - axis.y * n.x};
    right = TransformDirection(inverse, right);
    // The parent is set before the quad is built, since the quad is given in the parent's space,
    // and the transform is updated last.
    decal->SetParent(hit.object);
    decal->BuildOrientedQuad(decal->bitmap, local, normal, right, decal->color, decal->lit != 0,
                             decal->transform.scale);
    decal->UpdateTransform();
}
