/*
 * Scrolls and zooms the child components inside a fixed area by touch, mouse wheel or a timed
 * scroll. OnInputEvent turns pointer events into drags and pinches, and each TouchFieldAxis holds
 * one scroll offset that Drag and Release feed and Update advances. The field's Update runs either
 * the timed scroll or the zoom followed by the axes, never both in one call. UpdateLayout derives
 * the visible size and the scroll limits from the area, zoom and content, so it must run after a
 * change to one of these. Offsets are in unscaled units and pointer positions in screen units,
 * with totalScale converting between them.
 */
#include "ui/UICompTouchField.h"

#include <cmath>

#include "UICompSupport.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/MathUtil.h"
#include "cv/ProgramConfig.h"
#include "cv/UnsetHook.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace
{
// Moves by at most step and stops on the target: 5 towards 0 by 2 gives 3, and by 8 gives 0. The
// step must not be negative.
float MoveTowards(float from, float to, float step)
{
    if (from < to)
    {
        return from + step < to ? from + step : to;
    }
    return from - step > to ? from - step : to;
}

const float kHalfPi = 1.57079632679f;
const int kShiftKey = 16;
// Within this distance a spring-back lands on its limit.
const float kSnap = 0.01f;
} // namespace

// ---- TouchFieldAxis ----

void TouchFieldAxis::CopyFrom(const TouchFieldAxis& s)
{
    // Running state is copied along with the settings, so a copy taken during a fling carries on
    // with the same velocity, animation and samples.
    enabled = s.enabled;
    holdTime = s.holdTime;
    value = s.value;
    mode = s.mode;
    min = s.min;
    max = s.max;
    target = s.target;
    velocity = s.velocity;
    dragAccumulator = s.dragAccumulator;
    animating = s.animating;
    animationProgress = s.animationProgress;
    animationStart = s.animationStart;
    history.CopyFrom(s.history);
    dragging = s.dragging;
    tracking = s.tracking;
    lastTimeStep = s.lastTimeStep;
    targetApplied = s.targetApplied;
    animationSpeed = s.animationSpeed;
    easeIn = s.easeIn;
    easeOut = s.easeOut;
}

// Keeps the five newest values with the oldest at index 0. Release reads both ends to work out the
// speed of a fling.
void TouchFieldAxis::PushHistory(float v)
{
    history.Add(v);
    while (history.count > 5)
    {
        history.RemoveAt(0);
    }
}

// The offset is the whole distance from the start of the drag and not the step since the last
// call, so repeated events do not add up. With animationStart at 100, an offset of 12 asks for 112
// however often it arrives.
void TouchFieldAxis::Drag(float offset)
{
    if (!tracking)
    {
        return;
    }
    // Past 10 units the axis counts as dragged and stays so until a release or a new press, even
    // if the finger comes back.
    if (fabsf(offset) > 10.0f)
    {
        dragging = true;
    }
    float p = animationStart + offset;
    float delta = p - target;
    bool accPositive = dragAccumulator >= 0.0f;
    bool deltaPositive = delta >= 0.0f;
    // Movement in one direction adds up and a turn starts over: 6 followed by a delta of 3 gives
    // 9, and a delta of -2 then gives -2.
    dragAccumulator = accPositive != deltaPositive ? delta : dragAccumulator + delta;
    target = truncf(p);
    targetApplied = false;
    // The value is recorded before it changes, so that Release can compare the current value with
    // the one before it.
    PushHistory(value);
    switch (mode)
    {
    case UIAXIS_ELASTIC:
    {
        value = target;
        // Beyond a limit the pull meets growing resistance: 40 units past it shows as 40 - 0.005 *
        // 1600 = 32. At 100 units the curve reaches 50 and is flat there, so the switch to the
        // fixed 50 makes no jump.
        if (target < min)
        {
            float d = target - min;
            target = d > -100.0f ? target + 0.005f * d * d : min - 50.0f;
        }
        else if (target > max)
        {
            float d = target - max;
            target = d < 100.0f ? target - 0.005f * d * d : max + 50.0f;
        }
        value = target;
        break;
    }
    case UIAXIS_CLAMPED:
        value = Clamp(target, min, max);
        break;
    case UIAXIS_EASED:
        // The value is left alone here; Update eases it towards the target.
        target = Clamp(target, min, max);
        break;
    // A free axis gets its value from the next Update, which copies the target because
    // targetApplied was cleared above.
    default:
        break;
    }
}

void TouchFieldAxis::Update(float dt)
{
    lastTimeStep = dt;
    // The decay is a power of the time step, so it does not depend on the frame rate; the sum
    // halves about every 0.065 seconds. Clamping first keeps a long drag from lingering.
    dragAccumulator = Clamp(dragAccumulator, -10.0f, 10.0f) * exp2f(-15.287712f * dt);
    PushHistory(value);
    if (holdTime > 0.0f)
    {
        holdTime -= dt;
    }
    if (mode == UIAXIS_ELASTIC || mode == UIAXIS_CLAMPED || mode == UIAXIS_FREE)
    {
        if (animating)
        {
            // The speed is in whole animations per second, so a speed of 4 finishes in a quarter
            // of a second.
            animationProgress += animationSpeed * dt;
            if (animationProgress >= 1.0f)
            {
                animationProgress = 1.0f;
                animating = false;
                tracking = false;
                velocity = 0.0f;
            }
            float f = animationProgress;
            // With both flags set the second curve works on the result of the first. Ease-out
            // alone at half progress gives 0.707, so a move from 0 to 100 stands at 70.7.
            if (easeIn)
            {
                f = 1.0f - cosf(f * kHalfPi);
            }
            if (easeOut)
            {
                f = sinf(f * kHalfPi);
            }
            value = Clamp(animationStart + (target - animationStart) * f, min, max);
        }
        else if (tracking)
        {
            // The target is copied once per Drag. While the finger rests, later updates leave the
            // value alone, so shifts from zooming are not overwritten.
            if (!targetApplied)
            {
                value = target;
                targetApplied = true;
            }
        }
        else
        {
            value += velocity * dt;
            // Fast flings coast and slow ones brake harder: over a second, 2.5 percent of the
            // speed would remain at 100 or more and 0.1 percent below that. Under 10 the axis
            // stops, which ends the endless tail of the decay.
            velocity *= fabsf(velocity) >= 100.0f ? exp2f(-5.321928f * dt) : exp2f(-9.965784f * dt);
            if (fabsf(velocity) < 10.0f)
            {
                velocity = 0.0f;
            }
            if (mode == UIAXIS_ELASTIC)
            {
                if (value < min)
                {
                    // The spring closes a share of the gap: 20 units out at a step of 0.016 moves
                    // back by 4.8. The velocity is damped as well so that it does not fight the
                    // return.
                    value += 15.0f * dt * (min - value);
                    velocity *= 0.8f;
                    // The approach is geometric: without the snap a float value would hang a hair
                    // off the limit for ever.
                    if (value > min - kSnap)
                    {
                        value = min;
                    }
                    else if (value < min - 50.0f)
                    {
                        value = min - 50.0f;
                        velocity = 0.0f;
                    }
                }
                else if (value > max)
                {
                    value += 15.0f * dt * (max - value);
                    velocity *= 0.8f;
                    if (value < max + kSnap)
                    {
                        value = max;
                    }
                    else if (value > max + 50.0f)
                    {
                        value = max + 50.0f;
                        velocity = 0.0f;
                    }
                }
            }
        }
        if (mode == UIAXIS_CLAMPED)
        {
            value = Clamp(value, min, max);
        }
    }
    else if (mode == UIAXIS_EASED)
    {
        // The step is ten times dt of the remaining distance, 16 percent at a dt of 0.016. With a
        // dt above 0.1 it would overshoot, but MoveTowards stops it on the target.
        float step = 10.0f * dt * fabsf(target - value);
        value = MoveTowards(value, target, step);
    }
}

void TouchFieldAxis::Release()
{
    dragging = false;
    // An axis that is not being tracked keeps its velocity, so a second Release does not disturb a
    // running fling.
    if (!tracking)
    {
        return;
    }
    tracking = false;
    // Shortly after a pinch no new velocity is worked out, so lifting the last finger does not
    // throw the field.
    if (holdTime > 0.0f)
    {
        return;
    }
    // This guards the divisions below and the access to the last sample.
    if (lastTimeStep <= 0.0f || history.count == 0)
    {
        velocity = 0.0f;
        return;
    }
    // If the value has moved since the last sample, that one step gives the speed: from 112 to 120
    // in 0.016 seconds is 500 per second. Otherwise the oldest sample is used over two time steps,
    // so a finger that moved just before lifting still starts a fling.
    float newest = history[history.count - 1];
    if (value != newest)
    {
        velocity = (value - newest) / lastTimeStep;
    }
    else
    {
        velocity = (value - history[0]) / (2.0f * lastTimeStep);
    }
}

// ---- UICompTouchField ----

UICompTouchField::UICompTouchField()
{
    type = UICOMP_TOUCHFIELD;
    interactive = false;
    const int S = UIVALUE_SAVED;
    AddBoolean("touchfield.automatic_content_width", S, &automaticContentWidth);
    AddBoolean("touchfield.automatic_content_height", S, &automaticContentHeight);
    AddFloat("touchfield.content_width", S, &contentWidth);
    AddFloat("touchfield.content_height", S, &contentHeight);
    AddFloat("touchfield.area_width", S | UIVALUE_REINIT_ON_SET, &areaWidth);
    AddFloat("touchfield.area_height", S | UIVALUE_REINIT_ON_SET, &areaHeight);
    AddBoolean("touchfield.clip_children", S, &clipChildren);
    AddBoolean("touchfield.axis_x_enabled", S, &xAxis.enabled);
    AddBoolean("touchfield.axis_y_enabled", S, &yAxis.enabled);
    AddFloat("touchfield.min_zoom_factor", S, &minZoom);
    AddFloat("touchfield.max_zoom_factor", S, &maxZoom);
    AddFloat("touchfield.value_x", S, &xAxis.value);
    AddFloat("touchfield.value_y", S, &yAxis.value);
    // The pair is registered through the address of min, so max must directly follow it in
    // TouchFieldAxis. The limits are not marked as saved, since UpdateLayout works them out again.
    AddFloat2("touchfield.limits_x", UIVALUE_REINIT_ON_SET, &xAxis.min);
    AddFloat2("touchfield.limits_y", UIVALUE_REINIT_ON_SET, &yAxis.min);
    AddFloat("touchfield.zoom_factor", S, &zoomFactor);
}

UIComp* UICompTouchField::Clone(const char* newName)
{
    UICompTouchField* copy = new UICompTouchField();
    copy->name.Assign(newName);
    copy->type = type;
    copy->CopyFromTemplate(this);
    copy->inherit = inherit;
    copy->parent = parent;
    return copy;
}

bool UICompTouchField::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    if (UICompTouchField* t = dynamic_cast<UICompTouchField*>(templateComp))
    {
        contentWidth = t->contentWidth;
        contentHeight = t->contentHeight;
        areaWidth = t->areaWidth;
        areaHeight = t->areaHeight;
        visibleWidth = t->visibleWidth;
        visibleHeight = t->visibleHeight;
        automaticContentWidth = t->automaticContentWidth;
        automaticContentHeight = t->automaticContentHeight;
        pressInsideAreaOnly = t->pressInsideAreaOnly;
        clipChildren = t->clipChildren;
        xAxis.CopyFrom(t->xAxis);
        yAxis.CopyFrom(t->yAxis);
        minZoom = t->minZoom;
        maxZoom = t->maxZoom;
    }
    UpdateLayout();
    return true;
}

void UICompTouchField::SetSize(float w, float h)
{
    if (w > 0.0f)
    {
        // The area size is what lasts; UpdateLayout overwrites the visible size with the area
        // divided by the zoom. An area of 300 at zoom 1.5 shows 200 units.
        areaWidth = visibleWidth = w;
        UpdateLayout();
    }
    if (h > 0.0f)
    {
        areaHeight = visibleHeight = h;
        UpdateLayout();
    }
    UpdateLayout();
}

void UICompTouchField::ResizeToCursor()
{
    if (totalScale == 0.0f)
    {
        return;
    }
    const UIContext* ui = UI_GetContext();
    UIPoint p = GetPosition();
    float dx = fabsf(ui->cursorX - p.x);
    float dy = fabsf(ui->cursorY - p.y);
    areaWidth = visibleWidth = ((align & UIALIGN_HCENTER) ? 2.0f * dx : dx) / totalScale;
    UpdateLayout();
    areaHeight = visibleHeight = ((align & UIALIGN_VCENTER) ? 2.0f * dy : dy) / totalScale;
    UpdateLayout();
    UpdateLayout();
}

void UICompTouchField::Initialize()
{
    // The zoom is clamped before the layout, which divides by it. A maximum below the minimum
    // leaves the minimum as the one allowed zoom.
    zoomFactor = Clamp(zoomFactor, minZoom, maxZoom > minZoom ? maxZoom : minZoom);
    visibleWidth = areaWidth;
    UpdateLayout();
    visibleHeight = areaHeight;
    UpdateLayout();
    xAxis.max = xAxis.max > xAxis.min ? xAxis.max : xAxis.min;
    yAxis.max = yAxis.max > yAxis.min ? yAxis.max : yAxis.min;
    UIComp::Initialize();
}

void UICompTouchField::UpdateLayout()
{
    // A zero zoom would make the visible size infinite.
    float zoom = zoomFactor > 0.0f ? zoomFactor : 1.0f;
    visibleWidth = areaWidth / zoom;
    visibleHeight = areaHeight / zoom;
    width = visibleWidth * totalScale;
    height = visibleHeight * totalScale;
    const UIHooks& hooks = UI_GetHooks();
    UISet* set = ownerScreen != nullptr && CV_HookSet(hooks.getScreenUISet, "UIHooks.getScreenUISet")
                     ? hooks.getScreenUISet(ownerScreen)
                     : nullptr;
    if (set != nullptr && (automaticContentWidth || automaticContentHeight))
    {
        float s = totalScale;
        UIPoint t = GetTopLeft();
        // This is where the content begins on screen, with the scroll taken out, so scrolling does
        // not change the measured size. With the field at 100, a scroll of 30 and scale 2 the
        // origin is 40. A child at 240 that is 60 wide then ends at 260, which is 130 units of
        // content.
        UIPoint o{t.x - s * xAxis.value, t.y - s * yAxis.value};
        // Starting from 4 keeps the content size above zero when no child is found.
        float right = 4.0f, bottom = 4.0f;
        for (int i = 0; i < set->GetNumComps(); ++i)
        {
            UIComp* c = set->GetCompByIndex(i);
            if (c == nullptr || c == this || !IsAncestorOf(c))
            {
                continue;
            }
            UIPoint ct = c->GetTopLeft();
            right = fmaxf(right, ct.x - o.x + c->width);
            bottom = fmaxf(bottom, ct.y - o.y + c->height);
        }
        // At a scale of 0 the last content size is kept instead of dividing by zero.
        if (s != 0.0f)
        {
            if (automaticContentWidth)
            {
                contentWidth = right / s;
            }
            if (automaticContentHeight)
            {
                contentHeight = bottom / s;
            }
        }
    }
    width_before_scaling = visibleWidth;
    height_before_scaling = visibleHeight;
    xAxis.min = 0.0f;
    // The scroll range is what does not fit: content of 500 in a view of 200 can move by 300, and
    // content smaller than the view cannot move. The current values are not clamped here.
    xAxis.max = fmaxf(contentWidth - visibleWidth, 0.0f);
    yAxis.min = 0.0f;
    yAxis.max = fmaxf(contentHeight - visibleHeight, 0.0f);
    // totalScale may change here, so width and height are worked out again from the new one.
    UpdateScale();
    scale = zoomFactor;
    width = visibleWidth * totalScale;
    height = visibleHeight * totalScale;
}

void UICompTouchField::SetValueY(float v)
{
    // Both are set so that an eased axis does not drift back to its earlier target. The value is
    // not limited to the scroll range here.
    yAxis.value = yAxis.target = v;
}

void UICompTouchField::CenterOnPoint(UIPoint p)
{
    float s = totalScale != 0.0f ? totalScale : 1.0f;
    UIPoint t = GetTopLeft();
    // Turns a screen point into a content position, then moves back by half the view. With scale
    // 2, a scroll of 50 and a point 200 pixels into the field, the content position is 150, and a
    // view of 200 starts at 50.
    xAxis.value = xAxis.target = Clamp((s * xAxis.value + p.x - t.x) / s - visibleWidth / 2.0f, 0.0f,
                                       fmaxf(contentWidth - visibleWidth, 0.0f));
    yAxis.value = yAxis.target = Clamp((s * yAxis.value + p.y - t.y) / s - visibleHeight / 2.0f, 0.0f,
                                       fmaxf(contentHeight - visibleHeight, 0.0f));
    pointerDown[0] = pointerDown[1] = false;
}

void UICompTouchField::ScrollToPoint(UIPoint p, float duration)
{
    float s = totalScale != 0.0f ? totalScale : 1.0f;
    UIPoint t = GetTopLeft();
    // The point is converted from screen to content coordinates once, at the start.
    // ScrollToContentPoint expects them already converted.
    StartScrollTo(UIPoint{(s * xAxis.value + p.x - t.x) / s, (s * yAxis.value + p.y - t.y) / s}, duration);
}

void UICompTouchField::ScrollToContentPoint(UIPoint p, float duration)
{
    StartScrollTo(p, duration);
}

void UICompTouchField::StartScrollTo(UIPoint target, float duration)
{
    if (!xAxis.enabled && !yAxis.enabled)
    {
        return;
    }
    // The drag has to end before the velocities are cleared, because Release may set a new one.
    EndDrag();
    pointerDown[0] = pointerDown[1] = false;
    xAxis.velocity = yAxis.velocity = 0.0f;
    scrollToTime = 0.0f;
    scrollToDuration = duration;
    // Start and target are positions of the view's centre, so half the visible size is taken off
    // again wherever they become scroll values.
    scrollToStart = UIPoint{xAxis.value + visibleWidth / 2.0f, yAxis.value + visibleHeight / 2.0f};
    scrollToTarget = target;
    // A duration below 0.001 jumps straight to the target. Otherwise a disabled axis keeps its
    // start position, and a distance of almost nothing starts no animation.
    if (duration >= 0.001f)
    {
        if (!xAxis.enabled)
        {
            scrollToTarget.x = scrollToStart.x;
        }
        if (!yAxis.enabled)
        {
            scrollToTarget.y = scrollToStart.y;
        }
        float dx = scrollToTarget.x - scrollToStart.x;
        float dy = scrollToTarget.y - scrollToStart.y;
        scrollToActive = sqrtf(dx * dx + dy * dy) >= 0.001f;
        return;
    }
    scrollToActive = false;
    xAxis.value = xAxis.target =
        Clamp(target.x - visibleWidth / 2.0f, 0.0f, fmaxf(contentWidth - visibleWidth, 0.0f));
    yAxis.value = yAxis.target =
        Clamp(target.y - visibleHeight / 2.0f, 0.0f, fmaxf(contentHeight - visibleHeight, 0.0f));
}

void UICompTouchField::UpdateScrollTo(float dt)
{
    if (!scrollToActive)
    {
        return;
    }
    scrollToTime += dt;
    // The flag is cleared before the position is written, so the last call still places the view
    // at the target.
    if (scrollToTime >= scrollToDuration)
    {
        scrollToActive = false;
    }
    float f = 1.0f;
    if (scrollToDuration > 0.001f)
    {
        float t = Clamp(scrollToTime / scrollToDuration, 0.0f, 1.0f);
        // A smooth start and stop: a quarter of the time covers 0.156 of the way, and half the
        // time covers half.
        f = t * t * (3.0f - 2.0f * t);
    }
    float cx = scrollToStart.x * (1.0f - f) + scrollToTarget.x * f;
    float cy = scrollToStart.y * (1.0f - f) + scrollToTarget.y * f;
    // Clamping at each step means a target near an edge stops the view at the limit, possibly
    // before the time is up.
    xAxis.value = xAxis.target =
        Clamp(cx - visibleWidth / 2.0f, 0.0f, fmaxf(contentWidth - visibleWidth, 0.0f));
    yAxis.value = yAxis.target =
        Clamp(cy - visibleHeight / 2.0f, 0.0f, fmaxf(contentHeight - visibleHeight, 0.0f));
    pointerDown[0] = pointerDown[1] = false;
}

bool UICompTouchField::ContainsPointInArea(float x, float y)
{
    UIPoint t = GetTopLeft();
    float s = totalScale;
    // Left and top edges belong to the area, right and bottom ones do not, so touching areas do
    // not share a point.
    return x >= t.x && y >= t.y && x < t.x + visibleWidth * s && y < t.y + visibleHeight * s;
}

void UICompTouchField::EndDrag()
{
    if (xAxis.enabled)
    {
        xAxis.Release();
    }
    if (yAxis.enabled)
    {
        yAxis.Release();
    }
    dragging = false;
    pointerDown[0] = pointerDown[1] = false;
}

bool UICompTouchField::HasZoomRange() const
{
    return fabsf(minZoom - maxZoom) > 1e-6f;
}

void UICompTouchField::UpdateZoom(float dt)
{
    float t = targetZoom;
    if (t >= minZoom && t <= maxZoom)
    {
        zoomBounceTime = 0.0f;
    }
    else
    {
        // Outside the range this reaches 1 after 0.2 seconds. Until then, or for as long as a
        // pinch lasts, the zoom may exceed its maximum by 0.1; after that the bound drops back and
        // the zoom returns.
        zoomBounceTime += 5.0f * dt;
    }
    float bound = maxZoom;
    if (minZoom < maxZoom && (pinching || zoomBounceTime <= 1.0f))
    {
        bound = maxZoom + 0.1f;
    }
    if (pinching && t > bound)
    {
        // The excess goes into the reference distance, so the zoom answers at once when the
        // fingers turn back. The 200 undoes the 0.005 zoom per pixel of the pinch: a target of 2.3
        // against a bound of 2.1 moves the reference by 40 pixels.
        pinchDistance += (t - bound) * 200.0f;
    }
    t = Clamp(t, minZoom, bound > minZoom ? bound : minZoom);
    targetZoom = t;

    // The speed grows with the distance but does not fall below 1 zoom unit per second, so the end
    // is reached instead of being approached for ever.
    float step = fmaxf(fabsf(zoomFactor - t) * 10.0f, 1.0f) * dt;
    float z = MoveTowards(zoomFactor, t, step);
    if (z != zoomFactor && z > 0.0f)
    {
        const UIContext* ui = UI_GetContext();
        float s = totalScale != 0.0f ? totalScale : 1.0f;
        UIPoint tl = GetTopLeft();
        // Shifts the scroll so that the content under the pivot stays in place. Going from zoom 1
        // to 2 at scale 1, with the pivot 200 pixels into the field, adds 200 * 1 / 2 = 100. The
        // old scale and zoom are needed, so this comes before the new zoom is stored.
        float dx = (zoomPivot.x - tl.x + ui->offsetX) * (z - zoomFactor) / (s * z);
        float dy = (zoomPivot.y - tl.y + ui->offsetY) * (z - zoomFactor) / (s * z);
        xAxis.value += dx;
        yAxis.value += dy;
        if (xAxis.animating)
        {
            xAxis.target += dx;
        }
        if (yAxis.animating)
        {
            yAxis.target += dy;
        }
        zoomFactor = z;
        UpdateLayout();
    }
    // While the zoom is still on its way the scroll stays strictly within the limits. Once it has
    // arrived, a pinch may pull up to 50 units past them.
    if (zoomFactor != targetZoom)
    {
        xAxis.value = Clamp(xAxis.value, xAxis.min, xAxis.max);
        yAxis.value = Clamp(yAxis.value, yAxis.min, yAxis.max);
    }
    if (pinching)
    {
        xAxis.value = Clamp(xAxis.value, xAxis.min - 50.0f, xAxis.max + 50.0f);
        yAxis.value = Clamp(yAxis.value, yAxis.min - 50.0f, yAxis.max + 50.0f);
    }
}

void UICompTouchField::Update(float dt)
{
    const UIContext* ui = UI_GetContext();
    if (ui->resizeMode || automaticContentWidth || automaticContentHeight)
    {
        // Children may have moved or grown since the last frame, so an automatic content size is
        // measured again on each update.
        UpdateLayout();
    }
    if (scrollToActive)
    {
        UpdateScrollTo(dt);
        // A timed scroll owns the position, so neither the zoom nor the axes run in the same
        // frame.
        return;
    }
    const UIHooks& hooks = UI_GetHooks();
    // A drag ends when the field's screen is no longer the top one.
    if (dragging && ownerScreen != nullptr && CV_HookSet(hooks.isTopScreen, "UIHooks.isTopScreen") &&
        !hooks.isTopScreen(ownerScreen))
    {
        EndDrag();
    }
    // The zoom goes first because it changes the limits the axes are held to.
    UpdateZoom(dt);
    TouchFieldAxis* axes[2] = {&xAxis, &yAxis};
    for (TouchFieldAxis* axis : axes)
    {
        if (!axis->enabled)
        {
            axis->value = 0.0f;
            continue;
        }
        axis->Update(dt);
        if (axis->dragging)
        {
            // Once an axis is dragged, the presses are cancelled on each update, so a button under
            // the finger does not take the scroll for a click. The second hook is the fallback
            // when the first is unset.
            if (CV_HookSet(hooks.cancelPointerPresses, "UIHooks.cancelPointerPresses"))
            {
                hooks.cancelPointerPresses();
            }
            else if (CV_HookSet(hooks.resetPointerStates, "UIHooks.resetPointerStates"))
            {
                hooks.resetPointerStates();
            }
        }
    }
}

bool UICompTouchField::OnMouseWheel(int delta)
{
    const UIContext* ui = UI_GetContext();
    return OnMouseWheelAt(UIPoint{ui->cursorX, ui->cursorY}, delta);
}

bool UICompTouchField::OnMouseWheelAt(UIPoint position, int delta)
{
    if (scrollToActive)
    {
        return false;
    }
    if (HasZoomRange())
    {
        const UIContext* ui = UI_GetContext();
        zoomPivot = UIPoint{position.x - ui->offsetX, position.y - ui->offsetY};
        // A delta of 120 changes the target zoom by about 0.1. The range is applied later, in
        // UpdateZoom.
        float increment = (float)delta * 0.000833f;
        targetZoom += increment;
        if (xAxis.animating)
        {
            xAxis.target -= increment;
        }
        if (yAxis.animating)
        {
            yAxis.target -= increment;
        }
    }
    else if (!dragging && yAxis.enabled)
    {
        yAxis.animationStart = yAxis.value;
        // The new target builds on the old one and not on the current value, so quick turns add
        // up: two deltas of -120 ask for 200 units even if the first 100 are not yet covered.
        yAxis.target = Clamp(yAxis.target - (float)delta * 0.8333334f, yAxis.min, yAxis.max);
        yAxis.easeIn = false;
        yAxis.easeOut = true;
        yAxis.animating = true;
        yAxis.animationSpeed = 4.0f;
        yAxis.animationProgress = 0.0f;
    }
    return true;
}

bool UICompTouchField::OnInputEvent(const cv_event_t* event)
{
    if (event == nullptr || !IsActive())
    {
        return false;
    }
    if (scrollToActive)
    {
        pointerDown[0] = pointerDown[1] = false;
        dragging = false;
        return false;
    }
    if (event->type != CV_EVENT_POINTER_MOVED && event->type != CV_EVENT_POINTER_RELEASED &&
        event->type != CV_EVENT_POINTER_PRESSED)
    {
        return true;
    }
    int index = CV_EventGet<int8_t>(event, CV_EVENT_AT_POINTER_INDEX);
    // A second pointer matters only for pinching, so it is ignored when the zoom is fixed. Higher
    // indices would run past the two-entry arrays.
    if (index < 0 || index > 1 || (index == 1 && !HasZoomRange()))
    {
        return true;
    }
    UIPoint p{(float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X),
              (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y)};
    const UIHooks& hooks = UI_GetHooks();
    float s = totalScale != 0.0f ? totalScale : 1.0f;
    int other = 1 - index;

    if (event->type == CV_EVENT_POINTER_PRESSED)
    {
        // A press during a wheel animation starts no drag, and the animation runs on.
        if (AnyAxisAnimating())
        {
            return true;
        }
        pointerPosition[index] = p;
        pointerDown[index] = true;
        if (pointerDown[other] && HasZoomRange())
        {
            pinching = true;
            // Marking the axes as dragged makes Update cancel the pointer presses from the start
            // of the pinch, before a finger has moved.
            xAxis.dragging = yAxis.dragging = true;
            float dx = pointerPosition[0].x - pointerPosition[1].x;
            float dy = pointerPosition[0].y - pointerPosition[1].y;
            pinchDistance = sqrtf(dx * dx + dy * dy);
            pinchStartZoom = zoomFactor;
            zoomPivot = UIPoint{(pointerPosition[0].x + pointerPosition[1].x) / 2.0f,
                                (pointerPosition[0].y + pointerPosition[1].y) / 2.0f};
            pressPosition = lastPosition = dragOrigin = p;
            return true;
        }
        UIPoint t = GetTopLeft();
        bool inside = ContainsPointInArea(p.x, p.y);
        // Unless presses are limited to the visible area, the whole content rectangle accepts
        // them, including the part scrolled out of view.
        if (!inside && !pressInsideAreaOnly)
        {
            float cx = t.x - s * xAxis.value;
            float cy = t.y - s * yAxis.value;
            inside = p.x >= cx && p.y >= cy && p.x < cx + contentWidth * s && p.y < cy + contentHeight * s;
        }
        if (!inside)
        {
            pointerDown[index] = false;
            return false;
        }
        if (CV_HookSet(hooks.getCompAtPosition, "UIHooks.getCompAtPosition") && ownerScreen != nullptr)
        {
            UIComp* under = hooks.getCompAtPosition(ownerScreen, p.x, p.y);
            // An interactive component that is not a descendant of the field gets the press
            // instead of the field.
            if (under != nullptr && under != this && under->IsInteractive() && !IsAncestorOf(under))
            {
                return false;
            }
        }
        TouchFieldAxis* axes[2] = {&xAxis, &yAxis};
        for (TouchFieldAxis* axis : axes)
        {
            if (!axis->enabled)
            {
                continue;
            }
            axis->targetApplied = false;
            // Starting from the current value lets the field stay where the finger caught it.
            axis->target = axis->animationStart = axis->value;
            axis->tracking = true;
            axis->dragging = false;
            if (fabsf(axis->dragAccumulator) < 2.0f)
            {
                axis->velocity = 0.0f;
            }
        }
        dragging = true;
        pressPosition = lastPosition = dragOrigin = p;
        return true;
    }

    if (event->type == CV_EVENT_POINTER_MOVED)
    {
        pointerPosition[index] = p;
        if (pinching)
        {
            float dx = pointerPosition[0].x - pointerPosition[1].x;
            float dy = pointerPosition[0].y - pointerPosition[1].y;
            pinchChange = sqrtf(dx * dx + dy * dy) - pinchDistance;
            UIPoint pivot{(pointerPosition[0].x + pointerPosition[1].x) / 2.0f,
                          (pointerPosition[0].y + pointerPosition[1].y) / 2.0f};
            float m[2] = {(pivot.x - zoomPivot.x) / s, (pivot.y - zoomPivot.y) / s};
            zoomPivot = pivot;
            TouchFieldAxis* axes[2] = {&xAxis, &yAxis};
            for (int i = 0; i < 2; ++i)
            {
                TouchFieldAxis* axis = axes[i];
                float q = axis->value - m[i];
                // Moving both fingers scrolls the field, with less effect past a limit. With a
                // minimum of 0, a value of -25 gives a factor of 0.5 and -50 gives 0; the upper
                // side mirrors this.
                float factor = 1.0f;
                if (q < axis->min && m[i] > 0.0f)
                {
                    factor = 1.0f + 0.02f * axis->value;
                }
                else if (q > axis->max && m[i] < 0.0f)
                {
                    factor = (50.0f - axis->value + axis->max) * 0.02f;
                }
                axis->value -= Clamp(factor, 0.0f, 1.0f) * m[i];
            }
            // Spreading the fingers by 100 pixels adds 0.5 to the zoom at which the pinch began.
            targetZoom = pinchStartZoom + pinchChange * 0.005f;
            if (targetZoom < minZoom)
            {
                // As at the upper bound, the shortfall moves the reference distance so that
                // spreading the fingers works at once.
                pinchDistance += (targetZoom - minZoom) * 200.0f;
                targetZoom = minZoom;
            }
            return true;
        }
        if (!dragging)
        {
            return true;
        }
        lastPosition = p;
        if (!moved)
        {
            float dx = p.x - pressPosition.x;
            float dy = p.y - pressPosition.y;
            if (sqrtf(dx * dx + dy * dy) <= dragThreshold)
            {
                // Near the press point a tap hook or an interactive component can hold the drag
                // back. The origin follows the finger meanwhile, so the field does not jump when
                // the drag begins. With neither of them, the drag starts at the first move,
                // whatever the distance.
                if (ownerScreen != nullptr && CV_HookSet(hooks.touchFieldTap, "UIHooks.touchFieldTap") &&
                    hooks.touchFieldTap(ownerScreen, this, p.x, p.y))
                {
                    dragOrigin = lastPosition;
                    return true;
                }
                UIComp* under =
                    CV_HookSet(hooks.getCompAtPosition, "UIHooks.getCompAtPosition") && ownerScreen != nullptr
                        ? hooks.getCompAtPosition(ownerScreen, p.x, p.y)
                        : nullptr;
                if (under != nullptr && under != this && under->IsInteractive())
                {
                    // Buttons inside the field can still be pressed while the finger stays near.
                    dragOrigin = lastPosition;
                    return true;
                }
            }
            moved = true;
        }
        if (xAxis.enabled)
        {
            // Origin minus position: a finger moving left raises the scroll value and the content
            // follows it.
            xAxis.Drag((dragOrigin.x - p.x) / s);
        }
        if (yAxis.enabled)
        {
            yAxis.Drag((dragOrigin.y - p.y) / s);
        }
        return true;
    }

    // Released.
    pointerDown[index] = false;
    if (AnyAxisAnimating())
    {
        // The drag is dropped without a Release, so the running animation keeps its state.
        dragging = false;
        return true;
    }
    if (!dragging)
    {
        return false;
    }
    if (pinching)
    {
        pinching = false;
        // The finger that stays down carries on as a plain drag. Its position and the current
        // scroll values become the new origin, which avoids a jump, and the hold time of 0.3
        // seconds suppresses a fling if it lifts soon after.
        pressPosition = dragOrigin = pointerPosition[other];
        TouchFieldAxis* axes[2] = {&xAxis, &yAxis};
        for (TouchFieldAxis* axis : axes)
        {
            axis->animationStart = axis->value;
            axis->holdTime = 0.3f;
        }
        return true;
    }
    dragging = false;
    // Both axes can be released without testing enabled, since one that was not tracked returns
    // early.
    xAxis.Release();
    yAxis.Release();
    lastPosition = p;
    moved = false;
    return true;
}

void UICompTouchField::Draw()
{
    const UIContext* ui = UI_GetContext();
    // Draws a debug overlay, and only in developer mode with the UI editor open and Shift held.
    if (!CV_Core_IsDeveloperModeEnabled() || !ui->editorMode || CV_Core_GetKeyState(kShiftKey) == 0)
    {
        return;
    }
    float a = GetEffectiveAlpha() * color.a;
    float zero = 0.0f;
    UI_SetColorAlpha(0.0f, 0.0f, 0.0f, 0.4f * a);
    CV_Graphics_DrawRect(&zero, &zero, &visibleWidth, &visibleHeight);
    UI_SetColorAlpha(1.0f, 1.0f, 1.0f, 0.4f);
    float cx = -xAxis.value;
    float cy = -yAxis.value;
    CV_Graphics_DrawRect(&cx, &cy, &contentWidth, &contentHeight);
    UI_SetColorAlpha(0.0f, 1.0f, 0.0f, 1.0f);
    float s = totalScale != 0.0f ? totalScale : 1.0f;
    UIPoint t = GetTopLeft();
    float px = (pressPosition.x - t.x) / s;
    float py = (pressPosition.y - t.y) / s;
    // The bars start at the press point and show twice the recent movement of each axis.
    float vx = 2.0f * xAxis.dragAccumulator;
    float vy = 2.0f * yAxis.dragAccumulator;
    float one = 1.0f;
    CV_Graphics_DrawRect(&px, &py, &vx, &one);
    CV_Graphics_DrawRect(&px, &py, &one, &vy);
    cv_font_t* font = CV_Graphics_GetFont("core/console.qfn");
    if (font != nullptr)
    {
        UI_SetColorAlpha(1.0f, 1.0f, 1.0f, 1.0f);
        CV_Graphics_DrawText(font, &zero, &zero, "vel %.2f zoom %.3f", yAxis.velocity, zoomFactor);
    }
}
