/*
 * Lets the user edit a path of points on top of the stage and hands the result back as text.
 * EditorPathPoints holds the points and does the list work; the screen turns pointer and key
 * events into calls on it. Text comes in through the Value message and goes out through SendPath
 * when Select is clicked. The field index, shared by the input code and Draw, is the point under
 * the pointer or being dragged, or -1. Picking is measured in screen pixels, while the points are
 * stored in world coordinates.
 */
#include "stage_editor/EditorEditPath.h"

#include <cmath>
#include <cstring>

#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/KeyValueStore.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "stage_editor/StageEditorResources.h"
#include "ui/UIComp.h"
#include "world/Camera.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
constexpr float kSegmentPickPixels = 6.0f;
constexpr float kPointPickPixels = 8.0f;
constexpr int kLeftButton = 510;
constexpr int kRightButton = 511;
constexpr int kBackspace = 8;
constexpr int kDelete = 46;

bool Is(const char* a, const char* b)
{
    return a != nullptr && strcmp(a, b) == 0;
}
bool KeyHeld(int key)
{
    return CV_Core_GetKeyState(key) != 0;
}
// Returns the plain length, not its square, so results compare directly with the pixel limits
// above.
float Length2(float x, float y)
{
    return sqrtf(x * x + y * y);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Points

void EditorPathPoints::Clear()
{
    ClearPathPoints(&points);
}

// Replaces the whole path; null or empty text leaves it empty. Each separator starts one more
// point, so two separators give three points, and a trailing one would add an extra point parsed
// from an empty string.
void EditorPathPoints::SetFromText(const char* text)
{
    Clear();
    if (text == nullptr || text[0] == 0)
    {
        return;
    }
    const char* part = text;
    while (true)
    {
        const char* end = strchr(part, ';');
        size_t length = end != nullptr ? (size_t)(end - part) : strlen(part);
        PathPoint point;
        // The new point starts at its predecessor's position, so a coordinate that FromString does
        // not write keeps the previous point's value.
        if (points.Count() > 0)
        {
            point.position = points[points.Count() - 1].position;
        }
        String piece(part, (int)length);
        PathPoint::FromString(&point, piece.CStr());
        points.Add(point);
        if (end == nullptr)
        {
            break;
        }
        part = end + 1;
    }
}

String EditorPathPoints::ToText() const
{
    String text;
    for (int i = 0; i < points.Count(); ++i)
    {
        if (i > 0)
        {
            text.Append(";");
        }
        text.Append(points[i].ToString().CStr());
    }
    return text;
}

// Returns the first segment within reach, not the nearest, so the earlier one wins where two
// cross. Segment i joins points i and i + 1; fewer than two points give -1.
int EditorPathPoints::FindSegmentNear(const Array<Vector3>& screenPoints, float x, float y)
{
    for (int i = 0; i + 1 < screenPoints.Count(); ++i)
    {
        const Vector3& b = screenPoints[i];
        const Vector3& c = screenPoints[i + 1];
        float dx = c.x - b.x, dy = c.y - b.y;
        float distance = 0.0f;
        // The dot products tell whether the pointer lies past c or past b, where that end point is
        // nearest; otherwise the cross product divided by the length gives the perpendicular
        // distance. With b (0, 0) and c (10, 0), a pointer at (13, 4) is past c at distance 5 and
        // is picked, while (5, 7) is 7 away and is not.
        if ((x - c.x) * dx + (y - c.y) * dy > 0.0f)
        {
            distance = Length2(x - c.x, y - c.y);
        }
        else if ((x - b.x) * -dx + (y - b.y) * -dy > 0.0f)
        {
            distance = Length2(x - b.x, y - b.y);
        }
        else
        {
            float length = Length2(dx, dy);
            // Both ends on one pixel: the distance to that point.
            distance =
                length > 0.0f ? fabsf(dx * (b.y - y) - dy * (b.x - x)) / length : Length2(x - b.x, y - b.y);
        }
        if (distance < kSegmentPickPixels)
        {
            return i;
        }
    }
    return -1;
}

// Segment 1 of a four-point path puts the new point at index 2, between the segment's ends. A
// segment of -1, or one that does not exist, appends instead. The returned index lets the caller
// go on dragging the new point.
int EditorPathPoints::InsertPoint(const Vector3& position, int segment)
{
    PathPoint point;
    point.position = position;
    if (segment >= 0 && segment + 1 < points.Count())
    {
        points.Insert(segment + 1, point);
        return segment + 1;
    }
    points.Add(point);
    return points.Count() - 1;
}

void EditorPathPoints::RemoveLast()
{
    RemoveAt(points.Count() - 1);
}

// Ignores an index out of range, which lets RemoveLast pass -1 for an empty path and the Delete
// key pass -1 when no point is active.
void EditorPathPoints::RemoveAt(int index)
{
    if (index < 0 || index >= points.Count())
    {
        return;
    }
    // The values are freed while the point can still be reached; removing it first would lose the
    // pointer.
    PathPoint::FreeValues(&points[index]);
    points.RemoveAt(index);
}

void EditorPathPoints::MoveAll(float dx, float dy)
{
    for (int i = 0; i < points.Count(); ++i)
    {
        points[i].position.x += dx;
        points[i].position.y += dy;
    }
}

// Rounds to the nearest multiple of snapStep when it is above zero: with step 60, x 100 becomes
// 120, with step 30 it becomes 90. The z coordinate is set to 0 in either case.
void EditorPathPoints::MovePoint(int index, float x, float y, float snapStep)
{
    if (index < 0 || index >= points.Count())
    {
        return;
    }
    if (snapStep > 0.0f)
    {
        x = roundf(x / snapStep) * snapStep;
        y = roundf(y / snapStep) * snapStep;
    }
    points[index].position = Vector3{x, y, 0.0f};
}

// ---------------------------------------------------------------------------------------------------------
// Screen

ScreenStageEditorEditPath::ScreenStageEditorEditPath()
{
    SetName("StageEditorEditPath");
}

bool ScreenStageEditorEditPath::Preload()
{
    returnKey.Assign("EditPath");
    LoadUISet("editor/ui");
    return true;
}

void ScreenStageEditorEditPath::OnEnter()
{
    SOCamera* main = GetEditorMainCamera();
    camera.targetPosition = main != nullptr ? main->transform.position : Vector3{};
    index = -1;
    draggingPath = false;
}

void ScreenStageEditorEditPath::OnLeave()
{
    path.Clear();
}

void ScreenStageEditorEditPath::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

void ScreenStageEditorEditPath::Update(float dt)
{
    camera.Update(dt);
}

void ScreenStageEditorEditPath::OnScreenMessage(const char* key, const char* value)
{
    if (Is(key, "ReturnMessageKey"))
    {
        returnKey.Assign(value != nullptr ? value : "");
    }
    else if (Is(key, "Message"))
    {
        UIComp* message = uiSet != nullptr ? GetComp("Message") : nullptr;
        if (message != nullptr)
        {
            ScreenManager::SetCompText(message, "%s", value != nullptr ? value : "");
        }
    }
    else if (Is(key, "Value"))
    {
        path.SetFromText(value);
        // The old index may lie outside the new path or refer to a different point.
        index = -1;
    }
}

int ScreenStageEditorEditPath::FindSegmentNear(float x, float y) const
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return -1;
    }
    Array<Vector3> screen;
    for (int i = 0; i < path.points.Count(); ++i)
    {
        screen.Add(stage->WorldToScreen(path.points[i].position));
    }
    return EditorPathPoints::FindSegmentNear(screen, x, y);
}

int ScreenStageEditorEditPath::FindPointNear(float x, float y) const
{
    Stage* stage = GetCurrentStage();
    for (int i = 0; stage != nullptr && i < path.points.Count(); ++i)
    {
        Vector3 p = stage->WorldToScreen(path.points[i].position);
        if (Length2(p.x - x, p.y - y) < kPointPickPixels)
        {
            return i;
        }
    }
    return -1;
}

// The position is projected to the screen because segments are picked in pixels, which keeps the
// reach the same at every zoom. Without a stage the point is appended.
void ScreenStageEditorEditPath::InsertPoint(const Vector3& position)
{
    Stage* stage = GetCurrentStage();
    int segment = -1;
    if (stage != nullptr)
    {
        Vector3 p = stage->WorldToScreen(position);
        segment = FindSegmentNear(p.x, p.y);
    }
    index = path.InsertPoint(position, segment);
}

// Sends to the screen below this one under returnKey, so it has to run while this screen is still
// on the stack. An empty path is sent as a null value.
void ScreenStageEditorEditPath::SendPath()
{
    String text = path.ToText();
    if (text.Length() >= kLongPathLength)
    {
        GetEmberlineCore().DeveloperPrint("Path string value is longer than optimal.");
    }
    ScreenManager& manager = GetScreenManager();
    Screen* below = manager.PeekScreen(1);
    if (below != nullptr)
    {
        manager.SendScreenMessage(below, returnKey.CStr(), text.IsEmpty() ? nullptr : text.CStr());
    }
}

bool ScreenStageEditorEditPath::OnClick(UIComp* comp)
{
    const char* name = comp != nullptr ? comp->name.CStr() : nullptr;
    if (Is(name, "Cancel"))
    {
        GetScreenManager().PopScreen(this, true);
        return true;
    }
    if (Is(name, "Select"))
    {
        // The path goes out before the pop, because OnLeave clears the points. Cancel and the back
        // action pop without sending, so the edits are dropped.
        SendPath();
        GetScreenManager().PopScreen(this, true);
        return true;
    }
    return false;
}

bool ScreenStageEditorEditPath::OnInputEvent(cv_event_t* event)
{
    Stage* stage = GetCurrentStage();
    if (event == nullptr || stage == nullptr)
    {
        return false;
    }
    if (camera.OnInputEvent(event, false))
    {
        return true;
    }
    if (event->type == CV_EVENT_KEY_DOWN)
    {
        int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        if (key == kBackspace)
        {
            path.RemoveLast();
            index = -1;
        }
        else if (key == kDelete)
        {
            path.RemoveAt(index);
            index = -1;
        }
        return false;
    }
    bool pointerEvent = event->type == CV_EVENT_POINTER_MOVED || event->type == CV_EVENT_POINTER_PRESSED ||
                        event->type == CV_EVENT_POINTER_RELEASED;
    if (!pointerEvent)
    {
        return false;
    }
    float x = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
    float y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    int button = CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON);
    Vector3 ground = stage->ScreenToWorld(x, y, 0.0f);
    bool control = KeyHeld(17);
    if (control && event->type == CV_EVENT_POINTER_PRESSED && button == kLeftButton && !draggingPath)
    {
        draggingPath = true;
        dragAnchor[0] = ground.x;
        dragAnchor[1] = ground.y;
        return true;
    }
    if (draggingPath)
    {
        if (event->type == CV_EVENT_POINTER_MOVED)
        {
            // The anchor moves along with each event, so only the step since the last one is
            // added: going from 100 to 104 and then to 110 shifts the path by 4 and 6, 10 in all.
            path.MoveAll(ground.x - dragAnchor[0], ground.y - dragAnchor[1]);
            dragAnchor[0] = ground.x;
            dragAnchor[1] = ground.y;
            return true;
        }
        if (event->type == CV_EVENT_POINTER_RELEASED)
        {
            draggingPath = false;
            return true;
        }
    }
    if (event->type == CV_EVENT_POINTER_MOVED)
    {
        // While the left button is down the index stays fixed, so a fast drag neither loses its
        // point nor jumps to a neighbour. Without the button, each move looks up the point under
        // the pointer again.
        if (index >= 0 && KeyHeld(kLeftButton))
        {
            float step = 0.0f;
            // Control snaps to the cell size, and key 16 halves that step: cells of 60 then snap
            // every 30.
            if (control)
            {
                step = (float)stage->GetCellSize();
                step = KeyHeld(16) ? step * 0.5f : step;
            }
            path.MovePoint(index, ground.x, ground.y, step);
        }
        else
        {
            index = FindPointNear(x, y);
        }
        return true;
    }
    if (event->type == CV_EVENT_POINTER_RELEASED)
    {
        index = -1;
        return true;
    }
    if (button == kRightButton)
    {
        if (index >= 0 && index < path.points.Count())
        {
            PathPoint& point = path.points[index];
            // The store is created on first use and belongs to the point, whose removal frees it.
            // An empty store counts as no values when drawn.
            if (point.values == nullptr)
            {
                point.values = new KeyValueStore();
            }
            Screen* editor = Screen::FindScreen("KeyValueStoreEditorSub");
            if (editor != nullptr)
            {
                GetScreenManager().SendScreenObjectMessage(editor, "KeyValueStore", point.values);
                GetScreenManager().PushScreenByName("KeyValueStoreEditorSub", 0);
            }
        }
        return true;
    }
    if (button == kLeftButton && GetScreenManager().GetCursorComp() == nullptr)
    {
        int near = FindPointNear(x, y);
        if (near >= 0)
        {
            index = near;
            path.MovePoint(index, ground.x, ground.y, 0.0f);
        }
        else
        {
            index = -1;
            // InsertPoint makes the new point the active one, so the same press can go on to drag
            // it.
            InsertPoint(ground);
        }
    }
    return true;
}

void ScreenStageEditorEditPath::Draw()
{
    DrawComponents();
    Stage* stage = GetCurrentStage();
    SOCamera* main = GetEditorMainCamera();
    float one = 1.0f;
    int32_t align = 0;
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetTextAlign(&align);
    CV_Graphics_SetBlendMode(1);
    if (stage == nullptr || main == nullptr)
    {
        return;
    }
    main->PushTransforms();
    PointerState& pointer = GetScreenManager().pointers[0];
    // A segment is highlighted only when no point is active, which is where a click would insert a
    // point instead of moving one.
    int hovered = index < 0 ? FindSegmentNear(pointer.x, pointer.y) : -1;
    // Clamped first, since a float outside the byte range has no defined conversion to uint8_t;
    // 0.5 becomes 127.
    float shown = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    uint8_t fade = (uint8_t)(shown * 255.0f);
    for (int i = 0; i + 1 < path.points.Count(); ++i)
    {
        const Vector3& a = path.points[i].position;
        const Vector3& b = path.points[i + 1].position;
        uint32_t color = (i == hovered ? 0xFFFFCC33u : 0xFFFFFFFFu);
        color = (color & 0xFFFFFF00u) | fade;
        cv_vertex_2d_t line[2] = {{a.x, a.y, a.z, color, 0.0f, 0.0f}, {b.x, b.y, b.z, color, 0.0f, 0.0f}};
        CV_Graphics_DrawLineVertices(line);
    }
    cv_font_t* font = GetStageEditorResources().smallFont;
    for (int i = 0; i < path.points.Count(); ++i)
    {
        const PathPoint& point = path.points[i];
        int values = point.values != nullptr ? point.values->GetNumberOfKeyValues() : 0;
        float size = values > 0 ? 10.0f : 6.0f;
        float shade = i == index ? 1.0f : 0.8f, g = 0.8f, b = i == index ? 0.2f : 0.8f;
        CV_Graphics_SetColor(&shade, &g, &b);
        CV_Graphics_SetAlpha(&shown);
        float depth = point.position.z;
        CV_Graphics_SetDepth(&depth);
        float x = point.position.x - size / 2, y = point.position.y - size / 2;
        CV_Graphics_DrawRect(&x, &y, &size, &size);
        if (font != nullptr)
        {
            int32_t centre = 12;
            CV_Graphics_SetTextAlign(&centre);
            float lx = point.position.x, ly = point.position.y + 20.0f;
            if (values > 0)
            {
                CV_Graphics_DrawText(font, &lx, &ly, "%d.\n(%d values)", i, values);
            }
            else
            {
                CV_Graphics_DrawText(font, &lx, &ly, "%d.", i);
            }
        }
    }
    // The drawing state goes back to the values set at the top, so later drawing does not inherit
    // the depth, colour or alignment of the labels.
    main->PopTransforms();
    GetScreenManager().SetDefaultDrawDepth();
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetTextAlign(&align);
    CV_Graphics_SetBlendMode(1);
}
