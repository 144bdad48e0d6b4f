/*
 * Implements a component that scrolls in whole steps on two independent axes. A wheel turn or a
 * pointer drag changes an axis's selectedStep and sets targetOffset to stepSize times that step;
 * Update then slides offset towards the target over later frames. Hit testing and drawing read the
 * sliding offset, so they follow what is on screen and not the final position. Sizes and offsets
 * are kept unscaled, and input converts with totalScale. UpdateLayout has to run after a step size
 * or step count changes, because the content size is derived from them.
 */
#include "ui/UICompTouchGrid.h"

#include <cmath>
#include <initializer_list>

#include "UICompSupport.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/ProgramConfig.h"
#include "cv/UnsetHook.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace
{
// Limits v to a valid step index: with count 5, 7 becomes 4 and -2 becomes 0. A count of zero or
// less gives 0, so callers need no special case for an empty axis.
int ClampStep(int v, int count)
{
    int last = count > 0 ? count - 1 : 0;
    return v < 0 ? 0 : v > last ? last : v;
}
} // namespace

UICompTouchGrid::UICompTouchGrid()
{
    type = UICOMP_TOUCHGRID;
    interactive = false;
    const int S = UIVALUE_SAVED;
    AddBoolean("touchgrid.axis_x_enabled", S, &xAxis.enabled);
    AddBoolean("touchgrid.axis_y_enabled", S, &yAxis.enabled);
    AddInteger("touchgrid.num_steps_axis_x", S, &xAxis.stepCount);
    AddInteger("touchgrid.num_steps_axis_y", S, &yAxis.stepCount);
    AddFloat("touchgrid.step_size_axis_x", S, &xAxis.stepSize);
    AddFloat("touchgrid.step_size_axis_y", S, &yAxis.stepSize);
    AddInteger("touchgrid.selected_step_axis_x", S, &xAxis.selectedStep);
    AddInteger("touchgrid.selected_step_axis_y", S, &yAxis.selectedStep);
    width_before_scaling = height_before_scaling = 64.0f;
    // Must come before the width and height below, which are multiplied by totalScale.
    UpdateScale();
    width = 64.0f * totalScale;
    height = 64.0f * totalScale;
}

// Returns a new heap object that the caller takes over. The parent and inherit fields are assigned
// after the template copy, so they end up with this object's values whatever the copy did.
UIComp* UICompTouchGrid::Clone(const char* newName)
{
    UICompTouchGrid* copy = new UICompTouchGrid();
    copy->name.Assign(newName);
    copy->type = type;
    copy->CopyFromTemplate(this);
    copy->inherit = inherit;
    copy->parent = parent;
    return copy;
}

bool UICompTouchGrid::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    // A template of another type still counts as success; it just contributes no grid state. The
    // axes are copied whole, so the selected step and scroll offset come along with the settings.
    if (UICompTouchGrid* t = dynamic_cast<UICompTouchGrid*>(templateComp))
    {
        stepWidth = t->stepWidth;
        stepHeight = t->stepHeight;
        contentWidth = t->contentWidth;
        contentHeight = t->contentHeight;
        xAxis = t->xAxis;
        yAxis = t->yAxis;
    }
    UpdateLayout();
    return true;
}

// Sets the size of one step, not of the whole content. A zero or negative argument leaves that
// axis as it was, so one dimension can be changed alone.
void UICompTouchGrid::SetSize(float w, float h)
{
    if (w > 0.0f)
    {
        xAxis.stepSize = w;
    }
    if (h > 0.0f)
    {
        yAxis.stepSize = h;
    }
    UpdateLayout();
}

void UICompTouchGrid::ResizeToCursor()
{
    const UIContext* ui = UI_GetContext();
    UIPoint p = GetPosition();
    float dx = fabsf(ui->cursorX - p.x);
    float dy = fabsf(ui->cursorY - p.y);
    // With centre alignment the position lies in the middle of a step, so the cursor distance is
    // only half the size: 40 units away gives a step of 80. Otherwise the distance is the size
    // itself.
    xAxis.stepSize = (align & UIALIGN_HCENTER) ? 2.0f * dx : dx;
    yAxis.stepSize = (align & UIALIGN_VCENTER) ? 2.0f * dy : dy;
    UpdateLayout();
}

void UICompTouchGrid::Initialize()
{
    UIComp::Initialize();
    for (TouchGridAxis* axis : {&xAxis, &yAxis})
    {
        // Saved values may hold a step beyond the current count, so it is clamped before the
        // target is derived. Only targetOffset is set here; offset catches up in Update.
        axis->selectedStep = ClampStep(axis->selectedStep, axis->stepCount);
        axis->targetOffset = axis->stepSize * (float)axis->selectedStep;
    }
}

void UICompTouchGrid::UpdateLayout()
{
    stepWidth = xAxis.stepSize;
    stepHeight = yAxis.stepSize;
    contentWidth = xAxis.stepSize * (float)xAxis.stepCount;
    contentHeight = yAxis.stepSize * (float)yAxis.stepCount;
    // The natural size is that of a single step, while contentWidth and contentHeight span all of
    // them: three steps of 100 give a natural width of 100 and a content width of 300.
    UI_SetNaturalSize(this, stepWidth, stepHeight);
}

bool UICompTouchGrid::IsPressedWithin()
{
    const UIHooks& hooks = UI_GetHooks();
    if (!CV_HookSet(hooks.isCompPressed, "UIHooks.isCompPressed"))
    {
        return false;
    }
    if (hooks.isCompPressed(this))
    {
        return true;
    }
    // Without an owner screen or the hook there is no set to search, the loop is skipped, and only
    // a press on the grid itself counts.
    UISet* set = ownerScreen != nullptr && CV_HookSet(hooks.getScreenUISet, "UIHooks.getScreenUISet")
                     ? hooks.getScreenUISet(ownerScreen)
                     : nullptr;
    for (int i = 0; set != nullptr && i < set->GetNumComps(); ++i)
    {
        UIComp* c = set->GetCompByIndex(i);
        if (c != nullptr && IsAncestorOf(c) && hooks.isCompPressed(c))
        {
            return true;
        }
    }
    return false;
}

void UICompTouchGrid::Update(float dt)
{
    const UIHooks& hooks = UI_GetHooks();
    // Done before the activity check, so an inactive grid also gives up its drag when another
    // screen comes on top.
    if (dragging && ownerScreen != nullptr && CV_HookSet(hooks.isTopScreen, "UIHooks.isTopScreen") &&
        !hooks.isTopScreen(ownerScreen))
    {
        dragging = false;
    }
    if (!IsActive())
    {
        return;
    }
    for (TouchGridAxis* axis : {&xAxis, &yAxis})
    {
        if (!axis->enabled)
        {
            axis->offset = 0.0f;
            continue;
        }
        float distance = fabsf(axis->targetOffset - axis->offset);
        // Speed is proportional to the remaining distance, which makes the slide ease out. The
        // floor of 2 lets it actually arrive instead of creeping ever closer, and the cap of 600
        // limits long jumps. With stepSize 100, distance 50 and dt 0.016 the move is 0.8.
        float counted = distance < 2.0f ? 2.0f : distance > 600.0f ? 600.0f : distance;
        float step = dt * 0.01f * axis->stepSize * counted;
        if (axis->offset < axis->targetOffset)
        {
            axis->offset =
                axis->offset + step < axis->targetOffset ? axis->offset + step : axis->targetOffset;
        }
        else
        {
            axis->offset =
                axis->offset - step > axis->targetOffset ? axis->offset - step : axis->targetOffset;
        }
        if (fabsf(axis->targetOffset - axis->offset) >= 1.0f &&
            CV_HookSet(hooks.resetPointerStates, "UIHooks.resetPointerStates") && IsPressedWithin())
        {
            // A press on a child during the slide must not become a click.
            hooks.resetPointerStates();
        }
    }
}

// Turns pointer movement d, in unscaled units, into steps. The sign is inverted, so dragging left
// or up advances. With stepSize 200 the first threshold is 20: a move of -25 selects the next step
// and leaves 5 in the accumulator, and the following step then needs more than 200.
void UICompTouchGrid::DragAxis(TouchGridAxis* axis, float d)
{
    axis->dragAccumulator -= d;
    float e;
    int n;
    if (axis->stepsThisDrag == 0)
    {
        e = fminf(axis->stepSize * 0.25f, 20.0f);
        n = e > 0.0f ? (int)(axis->dragAccumulator / e) : 0;
        // The first step is limited to one in either direction, because its short threshold would
        // otherwise turn a quick flick into many steps.
        n = n < -1 ? -1 : n > 1 ? 1 : n;
    }
    else
    {
        e = axis->stepSize;
        n = e > 0.0f ? (int)(axis->dragAccumulator / e) : 0;
    }
    // The n == 0 test also covers a step size of zero, where any movement exceeds e but no step
    // can be computed.
    if (fabsf(axis->dragAccumulator) <= e || n == 0)
    {
        return;
    }
    // This is a signed sum that also counts moves clamped at the ends. One step forward and one
    // back return it to zero, which brings the short threshold back.
    axis->stepsThisDrag += n;
    axis->selectedStep = ClampStep(axis->selectedStep + n, axis->stepCount);
    axis->targetOffset = axis->stepSize * (float)axis->selectedStep;
    axis->dragAccumulator -= e * (float)n;
}

bool UICompTouchGrid::OnMouseWheel(int delta)
{
    // A delta of 120 moves one step back and -120 one step forward. Integer division drops the
    // remainder, so a delta of 60 moves nothing.
    yAxis.selectedStep = ClampStep(yAxis.selectedStep + delta / -120, yAxis.stepCount);
    yAxis.targetOffset = yAxis.stepSize * (float)yAxis.selectedStep;
    return true;
}

bool UICompTouchGrid::OnInputEvent(const cv_event_t* event)
{
    if (event == nullptr)
    {
        return false;
    }
    if (event->type == CV_EVENT_MOUSE_WHEEL)
    {
        return OnMouseWheel(CV_EventGet<int16_t>(event, CV_EVENT_AT_WHEEL_DELTA));
    }
    if (event->type != CV_EVENT_POINTER_PRESSED && event->type != CV_EVENT_POINTER_MOVED &&
        event->type != CV_EVENT_POINTER_RELEASED)
    {
        return false;
    }
    // Events from further pointers are reported as handled but change nothing, so a second finger
    // cannot disturb the drag.
    if (CV_EventGet<int8_t>(event, CV_EVENT_AT_POINTER_INDEX) != 0)
    {
        return true;
    }
    UIPoint p{(float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X),
              (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y)};
    // Movement is divided by this below, so a zero scale is replaced by 1.
    float s = totalScale != 0.0f ? totalScale : 1.0f;
    if (event->type == CV_EVENT_POINTER_PRESSED)
    {
        UIPoint t = GetTopLeft();
        // The hit area is the whole content, shifted by the current scroll. With the left edge at
        // 50, scale 2 and offset 100 it starts at -150. The right and bottom edges are exclusive.
        float cx = t.x - s * xAxis.offset;
        float cy = t.y - s * yAxis.offset;
        if (p.x < cx || p.y < cy || p.x >= cx + s * contentWidth || p.y >= cy + s * contentHeight)
        {
            return false;
        }
        dragging = true;
        lastStepPosition = currentPosition = p;
        xAxis.dragAccumulator = yAxis.dragAccumulator = 0.0f;
        xAxis.stepsThisDrag = yAxis.stepsThisDrag = 0;
        return true;
    }
    if (!dragging)
    {
        return false;
    }
    currentPosition = p;
    float px = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_PREVIOUS_X);
    float py = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_PREVIOUS_Y);
    if (xAxis.enabled)
    {
        DragAxis(&xAxis, (p.x - px) / s);
    }
    if (yAxis.enabled)
    {
        DragAxis(&yAxis, (p.y - py) / s);
    }
    // The drag ends only after the release event's own movement has been applied, so the last bit
    // of motion can still trigger a step.
    if (event->type == CV_EVENT_POINTER_RELEASED)
    {
        dragging = false;
    }
    return true;
}

void UICompTouchGrid::Draw()
{
    const UIContext* ui = UI_GetContext();
    bool shown = CV_Core_IsDeveloperModeEnabled() &&
                 (ui->editorMode || (ui->resizeMode && CV_Core_GetKeyState(16) != 0));
    if (!shown)
    {
        return;
    }
    float zero = 0.0f, one = 1.0f;
    UI_SetColorAlpha(0.0f, 0.0f, 0.0f, 1.0f);
    CV_Graphics_DrawRect(&zero, &zero, &stepWidth, &stepHeight);
    UI_SetColorAlpha(1.0f, 1.0f, 1.0f, 0.75f);
    float cx = -xAxis.offset, cy = -yAxis.offset;
    CV_Graphics_DrawRect(&cx, &cy, &contentWidth, &contentHeight);
    // Separators start at 1 because the content rectangle already marks the outer edge; five steps
    // need four lines.
    for (int i = 1; i < xAxis.stepCount; ++i)
    {
        float x = cx + stepWidth * (float)i;
        CV_Graphics_DrawRect(&x, &cy, &one, &contentHeight);
    }
    for (int i = 1; i < yAxis.stepCount; ++i)
    {
        float y = cy + stepHeight * (float)i;
        CV_Graphics_DrawRect(&cx, &y, &contentWidth, &one);
    }
    cv_font_t* font = CV_Graphics_GetFont("core/console.qfn");
    if (font != nullptr)
    {
        CV_Graphics_DrawText(font, &zero, &zero, "acc %.2f %.2f", xAxis.dragAccumulator,
                             yAxis.dragAccumulator);
    }
}
