/*
 * Holds a polyline that can be sampled by distance and edited with pointer and keys. Each point
 * stores its coordinates plus values derived by Refresh: the direction to the next point, the
 * distance from the start and a bend used for smoothing. GetPositionAtDistance relies on those
 * values, so Refresh has to run after points change and before sampling. Points are kept unscaled
 * and relative to the component; the input handler converts from screen coordinates, and Draw
 * shows the path only in editor mode.
 */
#include "ui/UICompPath.h"

#include <cmath>

#include "UICompSupport.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "ui/UIContext.h"

UICompPath::UICompPath()
{
    type = UICOMP_PATH;
    interactive = false;
}

UIComp* UICompPath::Clone(const char* newName)
{
    return UI_CloneOf(this, newName);
}

void UICompPath::AddPoint(float x, float y)
{
    UIPathPoint p;
    p.x = x;
    p.y = y;
    points.push_back(p);
}

// An index out of range is clamped, so a negative one inserts at the front and a large one
// appends. Like AddPoint, this leaves the derived values to a later Refresh.
void UICompPath::InsertPoint(int index, float x, float y)
{
    index = index < 0 ? 0 : (index > (int)points.size() ? (int)points.size() : index);
    UIPathPoint p;
    p.x = x;
    p.y = y;
    points.insert(points.begin() + index, p);
}

// Recomputes the derived values for the whole path. An empty path returns early because the code
// below indexes the first and last points.
void UICompPath::Refresh()
{
    int n = (int)points.size();
    if (n == 0)
    {
        return;
    }
    for (int i = 0; i + 1 < n; ++i)
    {
        float dx = points[i + 1].x - points[i].x;
        float dy = points[i + 1].y - points[i].y;
        float length = std::sqrt(dx * dx + dy * dy);
        // Two coincident points keep a zero direction instead of dividing by zero. For an offset
        // of (3, 4) the length is 5 and the direction (0.6, 0.8).
        if (length > 0)
        {
            dx /= length;
            dy /= length;
        }
        points[i].dirX = dx;
        points[i].dirY = dy;
    }
    // The running sum is a double so that rounding does not build up over many segments; only the
    // stored value is narrowed.
    double distance = 0;
    points[0].distance = 0;
    for (int i = 1; i < n; ++i)
    {
        double dx = points[i].x - points[i - 1].x;
        double dy = points[i].y - points[i - 1].y;
        distance += std::sqrt(dx * dx + dy * dy);
        points[i].distance = (float)distance;
    }
    // The bend leads from a point to the midpoint of its neighbours, and the ends have none. For
    // (0,0), (10,10), (20,0) the midpoint is (10,0), so the middle point's bend is (0,-10).
    points[0].bendX = points[0].bendY = 0;
    points[n - 1].bendX = points[n - 1].bendY = 0;
    for (int j = 1; j + 1 < n; ++j)
    {
        points[j].bendX = (points[j - 1].x + points[j + 1].x) * 0.5f - points[j].x;
        points[j].bendY = (points[j - 1].y + points[j + 1].y) * 0.5f - points[j].y;
    }
}

void UICompPath::UpdateLayout()
{
    width_before_scaling = width;
    height_before_scaling = height;
    totalScale = fitScale * GetScaleChain();
}

bool UICompPath::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    if (UICompPath* path = dynamic_cast<UICompPath*>(templateComp))
    {
        // The derived values travel with the points, so no Refresh is needed for the copy.
        points = path->points;
    }
    UpdateLayout();
    return true;
}

// The result is scaled by totalScale but does not include the component's position, which the
// caller must add if it needs screen coordinates. An empty path returns a default point.
UIPoint UICompPath::GetPositionAtDistance(bool smooth, float d) const
{
    int n = (int)points.size();
    UIPoint result;
    if (n == 0)
    {
        return result;
    }
    // A negative distance runs backwards along the first segment's direction, while a distance
    // beyond the end stays on the last point.
    if (d <= 0)
    {
        result.x = points[0].x + points[0].dirX * d;
        result.y = points[0].y + points[0].dirY * d;
    }
    else if (n == 1 || d > points[n - 1].distance)
    {
        result.x = points[n - 1].x;
        result.y = points[n - 1].y;
    }
    else
    {
        // Finds the segment whose end is the first point at or beyond d; i never passes the last
        // point.
        int i = 1;
        while (i < n - 1 && d > points[i].distance)
        {
            ++i;
        }
        const UIPathPoint& a = points[i - 1];
        result.x = a.x + a.dirX * (d - a.distance);
        result.y = a.y + a.dirY * (d - a.distance);
        if (smooth)
        {
            float span = points[i].distance - a.distance;
            float t = span > 0 ? (d - a.distance) / span : 0.0f;
            // The weight is 0.16 at either end of the segment and 0 at its middle. The switch from
            // one end's bend to the other at t = 0.5 therefore causes no jump.
            float weight = (0.8f * t - 0.4f) * (0.8f * t - 0.4f);
            const UIPathPoint& k = t > 0.5f ? points[i] : a;
            result.x += k.bendX * weight;
            result.y += k.bendY * weight;
        }
    }
    result.x *= totalScale;
    result.y *= totalScale;
    return result;
}

// Compares in scaled coordinates, so radius is in screen units whatever the zoom. The first of
// equally near points wins, and -1 means none is closer than radius.
int UICompPath::FindNearestPoint(float x, float y, float radius)
{
    UIPoint p = GetPosition();
    float qx = x - p.x, qy = y - p.y;
    int best = -1;
    float bestDistance = 0;
    for (int i = 0; i < (int)points.size(); ++i)
    {
        float dx = points[i].x * totalScale - qx;
        float dy = points[i].y * totalScale - qy;
        float distance = std::sqrt(dx * dx + dy * dy);
        if (best < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best >= 0 && bestDistance < radius ? best : -1;
}

bool UICompPath::OnEditorInputEvent(const cv_event_t* event)
{
    if (event == nullptr)
    {
        return true;
    }
    int count = (int)points.size();
    bool selected = selectedPoint >= 0 && selectedPoint < count;
    if (event->type == CV_EVENT_KEY_DOWN)
    {
        int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        // Key 8 removes the last point whichever one is selected. The selection is dropped if it
        // was that point, so it cannot index past the end.
        if (key == 8 && count > 0)
        {
            if (selectedPoint == count - 1)
            {
                selectedPoint = -1;
            }
            points.pop_back();
            Refresh();
        }
        else if (selected)
        {
            // This reference is invalid once case 46 erases the point, so it must not be used
            // after the switch.
            UIPathPoint& p = points[selectedPoint];
            switch (key)
            {
            case 38:
                p.y -= 1;
                break;
            case 40:
                p.y += 1;
                break;
            case 37:
                p.x -= 1;
                break;
            case 39:
                p.x += 1;
                break;
            case 46:
                points.erase(points.begin() + selectedPoint);
                // With -1 here, neither selection step below applies after a deletion.
                selectedPoint = -1;
                break;
            default:
                break;
            }
            Refresh();
            if (key == 107 && selectedPoint >= 0 && selectedPoint + 1 < (int)points.size())
            {
                ++selectedPoint;
            }
            else if (key == 109 && selectedPoint > 0)
            {
                --selectedPoint;
            }
        }
        // Digit keys select points 0 to 9. The size is read again because the code above may have
        // removed a point.
        if (key >= '0' && key <= '9' && key - '0' < (int)points.size())
        {
            selectedPoint = key - '0';
        }
        return true;
    }
    float ex = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
    float ey = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    float s = totalScale != 0.0f ? totalScale : 1.0f;
    if (event->type == CV_EVENT_POINTER_PRESSED)
    {
        int button = CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON);
        if (button != 0 && button != CV_INPUT_MOUSE_BUTTON_LEFT)
        {
            return true;
        }
        // A press within 6 screen units of a point selects it; only a miss adds a new one.
        selectedPoint = FindNearestPoint(ex, ey, 6);
        if (selectedPoint < 0)
        {
            UIPoint p = GetPosition();
            float qx = (ex - p.x) / s, qy = (ey - p.y) / s;
            int insertAt = -1;
            for (int k = 0; k + 1 < (int)points.size(); ++k)
            {
                float ax = points[k].x, ay = points[k].y;
                float bx = points[k + 1].x, by = points[k + 1].y;
                float sx = bx - ax, sy = by - ay;
                float length2 = sx * sx + sy * sy;
                // Projects the pointer onto the segment, with 0 at its start and 1 at its end.
                // From (0,0) to (10,0), a pointer at (5,3) gives 0.5 and a distance of 3. Values
                // outside that range measure to the nearer end, and a segment of zero length
                // measures to its start.
                float along = length2 > 0 ? ((qx - ax) * sx + (qy - ay) * sy) / length2 : 0.0f;
                float distance;
                if (along > 1)
                {
                    distance = std::hypot(qx - bx, qy - by);
                }
                else if (along < 0)
                {
                    distance = std::hypot(qx - ax, qy - ay);
                }
                else
                {
                    distance = std::hypot(qx - (ax + sx * along), qy - (ay + sy * along));
                }
                // The reach is 4 screen units, converted to path units: at scale 2 it is 2. The
                // first segment within reach is taken, even if a later one is closer.
                if (distance < 4.0f / s)
                {
                    insertAt = k + 1;
                    break;
                }
            }
            if (insertAt >= 0)
            {
                InsertPoint(insertAt, qx, qy);
            }
            else
            {
                // A press away from every segment extends the path at its end.
                AddPoint(qx, qy);
            }
            selectedPoint = FindNearestPoint(qx + p.x, qy + p.y, 6);
            Refresh();
        }
        return true;
    }
    if (event->type == CV_EVENT_POINTER_MOVED && CV_EventGet<int8_t>(event, CV_EVENT_AT_POINTER_INDEX) == 0 &&
        selected && (CV_Core_GetKeyState(CV_INPUT_MOUSE_BUTTON_LEFT) != 0 || CV_Core_GetKeyState(17) != 0))
    {
        UIPoint p = GetPosition();
        points[selectedPoint].x = (ex - p.x) / s;
        points[selectedPoint].y = (ey - p.y) / s;
        Refresh();
    }
    return true;
}

void UICompPath::Draw()
{
    const UIContext* ui = UI_GetContext();
    if (!ui->editorMode)
    {
        return;
    }
    float alpha = color.a * GetEffectiveAlpha();
    CV_Graphics_SetColor(&color.r, &color.g, &color.b);
    CV_Graphics_SetAlpha(&alpha);
    CV_Graphics_SetBlendMode(blend_mode);
    CV_Graphics_SetTextureFilter(pixel_filter);
    float one = 1.0f, zero = 0.0f;
    CV_Graphics_SetColor(&one, &one, &one);
    // Written as i + 1 < size because size() - 1 would wrap around on an empty path.
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        CV_Graphics_DrawLine(&points[i].x, &points[i].y, &points[i + 1].x, &points[i + 1].y);
    }
    float s = totalScale != 0.0f ? totalScale : 1.0f;
    // The preview marker follows the cursor's horizontal position: cursorX 200 gives t = 100 and a
    // marker at distance 60.
    float t = ui->cursorX * 0.5f;
    UIPoint m = GetPositionAtDistance(false, t - 40);
    // Sampled positions come back scaled, so they are divided to match the unscaled points drawn
    // above.
    m.x /= s;
    m.y /= s;
    CV_Graphics_SetColor(&one, &zero, &zero);
    float rx = m.x - 1, ry = m.y - 1, side = 3;
    CV_Graphics_DrawRect(&rx, &ry, &side, &side);
    UIPoint a = GetPositionAtDistance(false, t - 35);
    UIPoint b = GetPositionAtDistance(false, t - 45);
    // The heading comes from samples 5 units either side of the marker. Past the end both samples
    // coincide, and the angle becomes 0.
    float angle = std::atan2(a.y - b.y, a.x - b.x);
    float ex = m.x + 40 * std::cos(angle), ey = m.y + 40 * std::sin(angle);
    CV_Graphics_DrawLine(&m.x, &m.y, &ex, &ey);
    CV_Graphics_SetColor(&zero, &one, &zero);
    float last = points.empty() ? 0.0f : points.back().distance;
    // Smoothed steps are 5 long and start before last - 5, so none overshoots: a path of length 23
    // is drawn up to 20.
    for (float d = 0; d < last - 5; d += 5)
    {
        UIPoint p0 = GetPositionAtDistance(true, d);
        UIPoint p1 = GetPositionAtDistance(true, d + 5);
        float x0 = p0.x / s, y0 = p0.y / s, x1 = p1.x / s, y1 = p1.y / s;
        CV_Graphics_DrawLine(&x0, &y0, &x1, &y1);
    }
    for (int i = 0; i < (int)points.size(); ++i)
    {
        // The selected point stands out by full alpha and a second, larger outline.
        float pointAlpha = i == selectedPoint ? 1.0f : 0.5f;
        CV_Graphics_SetAlpha(&pointAlpha);
        for (int ring = 0; ring < (i == selectedPoint ? 2 : 1); ++ring)
        {
            float x0 = points[i].x - 3 - ring, y0 = points[i].y - 3 - ring;
            float x1 = points[i].x + 4 + ring, y1 = points[i].y + 4 + ring;
            CV_Graphics_DrawLine(&x0, &y0, &x1, &y0);
            CV_Graphics_DrawLine(&x1, &y0, &x1, &y1);
            CV_Graphics_DrawLine(&x1, &y1, &x0, &y1);
            CV_Graphics_DrawLine(&x0, &y1, &x0, &y0);
        }
    }
    CV_Graphics_SetColor(&one, &one, &one);
}
