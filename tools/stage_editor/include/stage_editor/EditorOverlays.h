// The guide graphics the stage editor draws over its stage view: grid and outline, icons of the invisible
// objects with their reach, selection and hover outlines, key-value links and the brush cursors. Drawing
// goes through a canvas so that tests can see what is drawn without reading pixels.
#pragma once

#include <cstdint>

#include "cv/Matrix4.h"
#include "cv/String.h"
#include "cv/Vector3.h"

class EditorSelection;
class SOCamera;
class StageObject;
struct cv_bitmap_t;
struct cv_font_t;

class EditorOverlayCanvas
{
  public:
    virtual ~EditorOverlayCanvas() = default;
    virtual void SetColor(float r, float g, float b, float a);
    virtual void SetDepth(float z);
    virtual void SetBlendMode(int mode);
    virtual void SetRenderState(int index, int value);
    // A 2D line or rectangle at the current depth in the current colour.
    virtual void Line(float x0, float y0, float x1, float y1);
    virtual void Rect(float x, float y, float w, float h);
    // A line between two world points, each end with its own ARGB colour.
    virtual void Line3D(const Vector3& from, uint32_t fromColor, const Vector3& to, uint32_t toColor);
    virtual void Icon(cv_bitmap_t* bitmap, float x, float y, float scale);
    virtual void Text(cv_font_t* font, float x, float y, int align, const char* text);
    virtual void GetTextSize(cv_font_t* font, const char* text, float* width, float* height);
    virtual void PushCamera(SOCamera* camera);
    virtual void PopCamera(SOCamera* camera);
    virtual void PushWorld(const Matrix4& matrix);
    virtual void PopWorld();
    // The object's own debug drawing (a marker's shape, a camera's frustum).
    virtual void ObjectDebug(StageObject* object, bool selected);
    // An actor of a loaded type with a renderer: its type's collider under the actor's matrix, drawn with
    // depth testing. False for other actors, which the overlays outline with a circle.
    virtual bool ActorOutline(StageObject* actor, float r, float g, float b, float a);
};

// The canvas the overlays draw on; a null argument puts the graphics canvas back. Answers the previous one.
EditorOverlayCanvas* EditorOverlays_SetCanvas(EditorOverlayCanvas* canvas);
EditorOverlayCanvas& EditorOverlays_GetCanvas();

namespace EditorOverlays
{
// Sides of a circle of that radius: integer part of r x 0.5 + 10, at most 512.
int CircleSegments(float radius);
// A closed polygon of CircleSegments(r) 2D lines, the first corner at 2 pi / n.
void Circle(EditorOverlayCanvas& canvas, float x, float y, float radius);
// Halves away from zero.
int RoundHalfAway(float value);
// The corner of the ground brush's footprint: with CONTROL the snapping steps are the span in cells.
void BrushCursorCorner(float x, float y, int cellSize, int spanX, int spanY, bool control, float* cornerX,
                       float* cornerY);
// The corner of the wall cursor's square of side step.
void WallCursorCorner(float x, float y, float step, float* cornerX, float* cornerY);
// A light dark enough for a white square behind its icon (mean colour below 0.35).
bool IsDarkLight(float r, float g, float b);
// 0xAARRGGBB from 0..1 channels.
uint32_t PackColor(float r, float g, float b, float a);
// The mode the overlays follow: a running drag's, else the selection's (1 box, 7 to 10 moves).
int32_t GetTransformMode(const EditorSelection& selection, int32_t dragMode);
// The material tag word of model surfaces that take no decals.
constexpr const char* kNoDecalTag = "NO_DECALS";
// Whether a surface of the actor's model instance carries the no-decal tag (false for other objects).
bool RefusesDecals(StageObject* object);
} // namespace EditorOverlays
