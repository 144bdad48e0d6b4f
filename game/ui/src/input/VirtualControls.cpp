/*
 * Turns touch events into the state of on-screen buttons and sticks, which a DataManager database
 * describes and the game reads by name. HandleInputEvent works out which control a finger holds
 * and stores the touch point; IsControlPressed and GetStickVector later read that state. Update
 * fades the controls, keeps the touch slots' times current and lets old double-tap chances lapse,
 * so it has to run regularly between events. Control positions and radii are in reference units,
 * whereas touch positions are in pixels, and UIContext supplies the scales that join the two.
 * Loading replaces the whole control list, and any control pointer obtained earlier dies with it.
 */
#include "ui/input/VirtualControls.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cv/BitmapTable.h"
#include "cv/Clock.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/ProgramConfig.h"
#include "ui/UIContext.h"
#include "ui/input/InputManager.h"

namespace
{
const char kStickTag[] = "VIRTUAL_STICK";
uint32_t (*s_clock)() = nullptr;

// The limits of 500 used below for double taps and stick moves are counted in the units of this
// clock, so a replacement set through VirtualControls_SetClock has to tick at the same rate.
int32_t Now()
{
    return (int32_t)(s_clock != nullptr ? s_clock() : CV_Core_GetTime());
}

// Exactly these three spellings count as true; an absent value, "True" or "yes" gives false.
bool Flag(const char* text)
{
    return text != nullptr &&
           (strcmp(text, "1") == 0 || strcmp(text, "true") == 0 || strcmp(text, "TRUE") == 0);
}

// The fallback covers an absent value alone. Text that is present but not numeric goes through
// atof and gives 0.
float Number(const char* text, float fallback)
{
    return text != nullptr ? (float)atof(text) : fallback;
}

bool IsSeparator(char c, bool commaOnly)
{
    return c == ',' || (!commaOnly && (c == ' ' || c == ';'));
}

void CentreInPixels(const VirtualControl& control, float* x, float* y)
{
    const UIContext* ui = UI_GetContext();
    *x = ui->offsetX + control.position[0] * ui->scaleX;
    *y = ui->offsetY + control.position[1] * ui->scaleY;
}

// Deflection of the touch from the centre in units of the inner radius.
void Deflection(const VirtualControl& control, float* x, float* y)
{
    const UIContext* ui = UI_GetContext();
    float cx, cy;
    CentreInPixels(control, &cx, &cy);
    float unit = control.innerRadius * ui->scaleX;
    // With a zero radius or scale there is no unit to divide by, so the deflection is reported as
    // none.
    if (unit == 0)
    {
        *x = *y = 0;
        return;
    }
    *x = (control.touchPosition[0] - cx) / unit;
    *y = (control.touchPosition[1] - cy) / unit;
}
} // namespace

// Passing null goes back to CV_Core_GetTime.
void VirtualControls_SetClock(uint32_t (*now)())
{
    s_clock = now;
}

VirtualControls& GetVirtualControls()
{
    static VirtualControls controls;
    return controls;
}

// Finds a whole tag, not a part of one: searching "VIRTUAL_STICK_2,FIRE" for "VIRTUAL_STICK" hits
// at the start, but the next character is '_', so the search goes on and ends in false. With
// commaOnly a space or semicolon does not end a tag, so "A B" does not contain "A". An empty tag
// matches nothing.
bool VirtualControls::HasTag(const char* tags, const char* tag, bool commaOnly)
{
    if (tags == nullptr || tag == nullptr || *tag == '\0')
    {
        return false;
    }
    size_t n = strlen(tag);
    for (const char* p = strstr(tags, tag); p != nullptr; p = strstr(p + 1, tag))
    {
        bool before = p == tags || IsSeparator(p[-1], commaOnly);
        bool after = p[n] == '\0' || IsSeparator(p[n], commaOnly);
        if (before && after)
        {
            return true;
        }
    }
    return false;
}

// Hit test in pixels. The margin adds to the control's own size: with minScale 2, scale 1,
// outerRadius 50, deadZoneMargin 10 and extra 5, a circle reaches 100 + 20 + 10 = 130 pixels. A
// point exactly on the border is outside.
bool VirtualControl::ContainsPoint(bool withMargin, float x, float y, float extra) const
{
    const UIContext* ui = UI_GetContext();
    float u = ui->minScale;
    // While a double tap is possible, the area around the last touch counts as inside even beyond
    // the control's border, so a slightly misplaced second tap still lands. The last touch moves
    // with a dragging finger, so a drag over the border also stays inside while the control is
    // armed and the steps are short.
    if (doubleTapArmed)
    {
        float dx = x - touchPosition[0];
        float dy = y - touchPosition[1];
        if (std::sqrt(dx * dx + dy * dy) < 50.0f * u)
        {
            return true;
        }
    }
    float cx, cy;
    CentreInPixels(*this, &cx, &cy);
    float margin = (withMargin ? u * deadZoneMargin : 0.0f) * scale + u * extra;
    float dx = x - cx;
    float dy = y - cy;
    if (shape == 0)
    {
        return std::sqrt(dx * dx + dy * dy) < u * scale * outerRadius + margin;
    }
    // The distance from the centre is compared with the full value, so rectangleWidth and
    // rectangleHeight are half extents: a width of 10 covers 20 units.
    return std::fabs(dx) < scale * ui->scaleX * rectangleWidth + margin &&
           std::fabs(dy) < scale * ui->scaleY * rectangleHeight + margin;
}

VirtualControls::~VirtualControls()
{
    Clear();
}

// The list owns its controls, and each control holds the two bitmaps loaded for it, so the bitmaps
// are released before the control that points to them is deleted.
void VirtualControls::Clear()
{
    for (VirtualControl* control : controls)
    {
        if (control->panel != nullptr)
        {
            CV_Graphics_ReleaseBitmap(control->panel);
        }
        if (control->dot != nullptr)
        {
            CV_Graphics_ReleaseBitmap(control->dot);
        }
        delete control;
    }
    controls.clear();
}

// The controls start hidden with the fade at zero, so a later SetVisible(true, false) fades them
// in from nothing.
void VirtualControls::Initialize()
{
    Reset();
    SetVisible(false, true);
    if (Input_ProductFeature("VIRTUAL_CONTROLS"))
    {
        Load();
    }
}

void VirtualControls::Load(const char* path)
{
    if (path == nullptr || !CV_File_FileExists(path))
    {
        return;
    }
    // Comes after the path check, so a missing file leaves the present controls in place. If the
    // database then fails to open, the list stays empty.
    Clear();
    DataManager* manager = DataManager::GetFrameworkInstance();
    if (CV_Core_IsDeveloperModeEnabled())
    {
        // Read the file again so that layout edits show at once.
        manager->ReleaseDatabaseByName(path);
    }
    DMDatabase* database = manager->GetDatabase(path);
    if (database == nullptr)
    {
        return;
    }
    if (DMArray* array = database->GetArray("VIRTUAL_CONTROLS"))
    {
        for (int i = 0; i < array->GetNumberOfNodes(); ++i)
        {
            DMNode* node = array->GetNodeByIndex(i);
            const char* name = node != nullptr ? node->GetId() : nullptr;
            if (name != nullptr && *name != '\0')
            {
                LoadControl(node, name);
            }
        }
    }
    manager->ReleaseDatabase(database);
}

// Builds one control from its node and appends it. The order of the nodes matters later, because
// the first match wins both in name lookups and when a touch lands on overlapping controls.
void VirtualControls::LoadControl(const void* data, const char* name)
{
    const DMNode* node = static_cast<const DMNode*>(data);
    const UIContext* ui = UI_GetContext();
    VirtualControl* control = new VirtualControl();
    control->name = name;
    control->tags = node->GetValue("tags") != nullptr ? node->GetValue("tags") : "";
    control->deadZoneMargin = Number(node->GetValue("dead_zone_margin"), 0);
    control->allowMovingStickWithinMargin =
        Flag(node->GetValue("allow_moving_stick_within_dead_zone_margin"));
    const char* doubleClick = node->GetValue("double_click_id");
    // The presence of the id is what turns double taps on. SetControlDoubleClickEnabled can switch
    // them later without changing the id.
    control->doubleTapEnabled = doubleClick != nullptr;
    control->doubleTapId = doubleClick != nullptr ? doubleClick : "";
    control->stickDeadZone = Number(node->GetValue("stick_dead_zone"), 0.1f);
    control->normalizeResult = Flag(node->GetValue("stick_normalize_result"));
    // fileScale keeps the loaded value so that SetButtonScale can start from it again.
    control->scale = control->fileScale = Number(node->GetValue("scale"), 1);
    const char* type = node->GetValue("type");
    // Half extents of the space the control needs on screen, used below to keep it inside the
    // borders.
    float e, f;
    if (type != nullptr && strcmp(type, "RECTANGLE") == 0)
    {
        control->shape = 1;
        control->rectangleWidth = Number(node->GetValue("rectangle_width"), 10);
        control->rectangleHeight = Number(node->GetValue("rectangle_height"), 10);
        control->positioningRadius = 0;
        e = control->rectangleWidth;
        f = control->rectangleHeight;
    }
    else
    {
        control->shape = 0;
        control->innerRadius = Number(node->GetValue("circle_radius_inner"), 10);
        control->outerRadius = Number(node->GetValue("circle_radius_outer"), 10);
        control->positioningRadius =
            Number(node->GetValue("circle_positioning_radius"), control->innerRadius);
        e = f = control->positioningRadius;
    }
    if (const char* panel = node->GetValue("bm_panel"))
    {
        control->panel = CV_Graphics_LoadBitmap(panel, 4);
    }
    if (const char* dot = node->GetValue("bm_dot"))
    {
        control->dot = CV_Graphics_LoadBitmap(dot, 4);
    }
    control->allowTouchToLeave = HasTag(control->tags.CStr(), "ALLOW_TOUCH_TO_LEAVE_CONTROL", false);
    control->allowTouchStartOutside = HasTag(control->tags.CStr(), "ALLOW_TOUCH_START_OUTSIDE_AREA", false);
    float w = (float)ui->referenceWidth;
    float h = (float)ui->referenceHeight;
    float sy = ui->scaleY != 0 ? ui->scaleY : 1.0f;
    // The relative position runs over the space left after the control's own size, so 0 touches
    // one border and 1 the other. With w = 1000, e = 50 and a relative position of 0.25, x is 900
    // * 0.25 + 50 = 275. The offset is added afterwards and can push the control past the border.
    float x = (w - 2 * e) * Number(node->GetValue("position_relative_to_screen_size_x"), 0) + e +
              Number(node->GetValue("offset_x"), 0);
    // The vertical offset is converted so that it covers as many pixels as an equal horizontal
    // one. With scaleX 2 and scaleY 1, an offset of 10 becomes 20 units, which is 20 pixels, the
    // same as 10 units across.
    float y = (h - 2 * f) * Number(node->GetValue("position_relative_to_screen_size_y"), 0) + f +
              Number(node->GetValue("offset_y"), 0) * ui->scaleX / sy;
    // The default is kept apart because a movable stick changes its position while in use and
    // returns here afterwards.
    control->position[0] = control->defaultPosition[0] = x;
    control->position[1] = control->defaultPosition[1] = y;
    controls.push_back(control);
}

void VirtualControls::Reset()
{
    for (VirtualControl* control : controls)
    {
        control->held = false;
    }
    for (VirtualTouchSlot& slot : slots)
    {
        slot.down = false;
        slot.releasedAtEdge = false;
        slot.captured = false;
        slot.position[0] = slot.position[1] = -1;
    }
}

// Without atOnce the fade value is left alone and Update moves it step by step.
void VirtualControls::SetVisible(bool show, bool atOnce)
{
    visible = show;
    if (atOnce)
    {
        fadeAlpha = show ? 1.0f : 0.0f;
    }
}

// The touch id is cleared as well, so that later moves of the same finger no longer reach this
// control.
void VirtualControls::Release(VirtualControl* control)
{
    control->held = false;
    control->touchId = -1;
}

void VirtualControls::SetInputEnabled(bool on)
{
    inputEnabled = on;
    // HandleInputEvent drops events while input is off, so the release of a finger that is still
    // down would be missed and its control would stay held.
    if (!on)
    {
        for (VirtualControl* control : controls)
        {
            Release(control);
        }
    }
}

void VirtualControls::SetMovableSticks(bool on)
{
    movableSticks = on;
    if (!on)
    {
        ResetControlPositions();
    }
}

// Controls are let go as well, because a held stick measures its deflection from the centre that
// moves here.
void VirtualControls::ResetControlPositions()
{
    for (VirtualControl* control : controls)
    {
        control->position[0] = control->defaultPosition[0];
        control->position[1] = control->defaultPosition[1];
        control->held = false;
    }
}

// Returns the first control of that name, so a later duplicate cannot be reached by name. The list
// keeps ownership, and the pointer is good until the next Clear or successful start of a load.
VirtualControl* VirtualControls::FindControl(const char* name) const
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (VirtualControl* control : controls)
    {
        if (strcmp(control->name.CStr(), name) == 0)
        {
            return control;
        }
    }
    return nullptr;
}

void VirtualControls::SetControlEnabled(const char* name, bool on)
{
    if (VirtualControl* control = FindControl(name))
    {
        control->enabled = on;
    }
}

void VirtualControls::SetControlHighlighted(const char* name, bool on)
{
    if (VirtualControl* control = FindControl(name))
    {
        control->highlighted = on;
    }
}

void VirtualControls::SetControlDoubleClickEnabled(const char* name, bool on)
{
    if (VirtualControl* control = FindControl(name))
    {
        control->doubleTapEnabled = on;
    }
}

void VirtualControls::SetStickDeadZone(const char* name, float value)
{
    if (VirtualControl* control = FindControl(name))
    {
        control->stickDeadZone = value;
    }
}

// Multiplies the loaded scale, not the current one, so calls do not add up: with a file scale of
// 2, a factor of 1.5 gives 3 and a following factor of 1 gives 2 again. Sticks keep their scale.
void VirtualControls::SetButtonScale(float factor)
{
    for (VirtualControl* control : controls)
    {
        if (!HasTag(control->tags.CStr(), kStickTag, true))
        {
            control->scale = control->fileScale * factor;
        }
    }
}

void VirtualControls::GetControlPosition(const char* name, float* x, float* y) const
{
    VirtualControl* control = FindControl(name);
    *x = control != nullptr ? control->position[0] : 0.0f;
    *y = control != nullptr ? control->position[1] : 0.0f;
}

// The name may be a control's own or a double-tap id. A held control answers true on each call,
// whereas a double tap is used up by the call that reports it, so a second reader in the same
// frame gets false. The list is searched in order, and a control whose own name matches ends the
// search even if it is not held.
bool VirtualControls::IsControlPressed(const char* name)
{
    if (name == nullptr)
    {
        return false;
    }
    for (VirtualControl* control : controls)
    {
        if (strcmp(control->name.CStr(), name) == 0)
        {
            return control->held;
        }
        if (control->doubleTapped && strcmp(control->doubleTapId.CStr(), name) == 0)
        {
            control->doubleTapped = false;
            return true;
        }
    }
    return false;
}

// Gives a vector of length 1 at most, or zero when the control is unknown, not held or inside the
// dead zone. A touch 30 pixels right of and 40 below the centre, with an inner radius of 25
// pixels, deflects by (1.2, 1.6); its length is 2, so the result is (0.6, 0.8). Past the dead
// zone, values are not stretched: a deflection of 0.3 stays 0.3 unless normalizeResult is set.
void VirtualControls::GetStickVector(const char* name, float* x, float* y) const
{
    *x = *y = 0;
    VirtualControl* control = FindControl(name);
    if (control == nullptr || !control->held)
    {
        return;
    }
    float vx, vy;
    Deflection(*control, &vx, &vy);
    float length = std::sqrt(vx * vx + vy * vy);
    if (length < control->stickDeadZone)
    {
        return;
    }
    if (control->normalizeResult || length > 1.0f)
    {
        vx /= length;
        vy /= length;
    }
    *x = vx;
    *y = vy;
}

void VirtualControls::Update(float dt)
{
    // A local copy, so this condition fades the controls out without changing what SetVisible
    // asked for, and they fade back in once it ends.
    bool shown = visible;
    if (CV_Core_GetKeyState(800) != 0 && !CV_Core_IsDeveloperModeEnabled() &&
        Input_ProductFeature("TOUCH_GAMEPAD"))
    {
        shown = false;
    }
    // A full fade takes a third of a unit of dt; a dt of 0.1 moves the alpha by 0.3.
    fadeAlpha += dt * (shown ? 3.0f : -3.0f);
    fadeAlpha = fadeAlpha < 0 ? 0 : (fadeAlpha > 1 ? 1 : fadeAlpha);
    int32_t now = Now();
    for (VirtualTouchSlot& slot : slots)
    {
        if (slot.down && slot.captured)
        {
            // Stamped for as long as a control has the finger, so the slot's time later tells how
            // long ago it last did. HandleInputEvent waits for that before it lets the finger move
            // a stick.
            slot.time = now;
        }
    }
    for (VirtualControl* control : controls)
    {
        if (control->doubleTapArmed && now - control->armTime > 500)
        {
            control->doubleTapArmed = false;
        }
    }
}

// Measures from the default positions, so a stick that has been moved is still chosen by its home
// place. Held controls are passed over. Squared distances suffice for comparing, and on a tie the
// earlier control stays.
VirtualControl* VirtualControls::FindNearestControlWithTag(const char* tag, float x, float y) const
{
    VirtualControl* best = nullptr;
    float bestDistance = 0;
    for (VirtualControl* control : controls)
    {
        if (control->held || !HasTag(control->tags.CStr(), tag, false))
        {
            continue;
        }
        float dx = control->defaultPosition[0] - x;
        float dy = control->defaultPosition[1] - y;
        float distance = dx * dx + dy * dy;
        if (best == nullptr || distance < bestDistance)
        {
            best = control;
            bestDistance = distance;
        }
    }
    return best;
}

// Works in a fixed order: first a movable stick may shift under the finger, then release times are
// noted, then the slot takes its new state, and last the controls are taken, followed or let go.
// The first two steps depend on state that the later ones overwrite.
void VirtualControls::HandleInputEvent(const cv_event_t* event)
{
    if (!inputEnabled || event == nullptr)
    {
        return;
    }
    uint32_t type = event->type;
    bool pressed = type == CV_EVENT_POINTER_PRESSED;
    bool moved = type == CV_EVENT_POINTER_MOVED;
    bool released = type == CV_EVENT_POINTER_RELEASED;
    if (!pressed && !moved && !released)
    {
        return;
    }
    // The controls are for fingers: on a machine that has a mouse as well, the mouse aims and fires.
    if (CV_EventGet<uint8_t>(event, CV_EVENT_AT_POINTER_DEVICE) == CV_POINTER_DEVICE_MOUSE)
    {
        return;
    }
    const UIContext* ui = UI_GetContext();
    int pointer = CV_EventGet<int8_t>(event, CV_EVENT_AT_POINTER_INDEX);
    float px = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
    float py = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    float sx = ui->scaleX != 0 ? ui->scaleX : 1.0f;
    float sy = ui->scaleY != 0 ? ui->scaleY : 1.0f;
    float vx = px / sx;
    float vy = py / sy;
    float w = (float)ui->referenceWidth;
    float h = (float)ui->referenceHeight;
    // Touches out of the slot range follow the controls but keep no slot.
    VirtualTouchSlot* slot = pointer >= 0 && pointer < 8 ? &slots[pointer] : nullptr;
    int32_t now = Now();

    bool nearEdge = vx < 10 * sx || vx > w - 10 * sx || vy < 10 * sy || vy > h - 10 * sy;

    // Still the state before this event; it is read again once the slot has been updated.
    bool slotDown = slot != nullptr && slot->down;
    if (movableSticks && slot != nullptr && (pressed || (moved && slot->down && !slot->captured)))
    {
        // A finger that already holds a control must not pull a stick to itself as well.
        bool ownsControl = false;
        for (VirtualControl* control : controls)
        {
            ownsControl = ownsControl || (control->held && control->touchId == pointer);
        }
        VirtualControl* stick = ownsControl ? nullptr : FindNearestControlWithTag(kStickTag, vx, vy);
        // The stick moves only if the touch falls on it where it now stands, no double tap is
        // pending, and more than 500 clock units have passed both since this slot last held a
        // control and since the stick was last let go.
        if (stick != nullptr && !stick->doubleTapArmed &&
            stick->ContainsPoint(stick->allowMovingStickWithinMargin, px, py, 0) && now - slot->time > 500 &&
            now - stick->releaseTime > 500)
        {
            bool otherContains = false;
            for (VirtualControl* control : controls)
            {
                // Neighbours are tested with their margin plus half the stick's outer radius, so a
                // touch close to a button does not draw the stick over it.
                if (control != stick && control->ContainsPoint(true, px, py, stick->outerRadius * 0.5f))
                {
                    otherContains = true;
                    break;
                }
            }
            if (!otherContains)
            {
                slot->captured = true;
                stick->touchId = pointer;
                float r = stick->positioningRadius;
                // Centres the stick on the finger but keeps it a radius away from the borders.
                // With w = 1000 and r = 80, a touch at 30 gives 80 and one at 950 gives 920.
                stick->position[0] = vx < r ? r : (vx > w - r ? w - r : vx);
                stick->position[1] = vy < r ? r : (vy > h - r ? h - r : vy);
                stick->held = pressed || (stick->ContainsPoint(false, px, py, 0) && slotDown);
            }
        }
    }

    // Has to run before the loop over the controls below, where Release clears the held flag and
    // touch id that this test needs.
    if (released && movableSticks)
    {
        for (VirtualControl* control : controls)
        {
            if (control->held && control->touchId == pointer &&
                strstr(control->tags.CStr(), kStickTag) != nullptr)
            {
                control->releaseTime = now;
            }
        }
    }

    if (slot != nullptr)
    {
        slot->position[0] = px;
        slot->position[1] = py;
        if (pressed)
        {
            slot->down = true;
            slot->captured = false;
        }
        else if (released)
        {
            slot->releasedAtEdge = nearEdge && slot->captured;
            slot->down = false;
            slot->captured = false;
        }
    }
    slotDown = slot != nullptr && slot->down;

    float u = ui->minScale;
    for (VirtualControl* control : controls)
    {
        if (!control->enabled)
        {
            continue;
        }
        // Normally a press is needed to take a control. One that allows the touch to start outside
        // can also be taken by a moving finger, provided its slot left a captured touch near the
        // border or has captured a control that is not a stick.
        bool mayTake = pressed || (moved && !control->held && control->allowTouchStartOutside &&
                                   slot != nullptr && (slot->releasedAtEdge || slot->capturedNonStick));
        bool inside = control->ContainsPoint(false, px, py, 0);
        if (mayTake && inside)
        {
            if (slot != nullptr)
            {
                slot->captured = true;
                if (!HasTag(control->tags.CStr(), kStickTag, true))
                {
                    slot->capturedNonStick = true;
                }
            }
            if (control->doubleTapArmed)
            {
                float dx = px - control->touchPosition[0];
                float dy = py - control->touchPosition[1];
                // The second tap must land near the first; Update has already disarmed the control
                // if it came too late. If double taps are enabled and the touch is away from the
                // border, the control is armed again below, so a third quick tap counts as another
                // double tap.
                if (std::sqrt(dx * dx + dy * dy) < 50.0f * u)
                {
                    control->doubleTapped = true;
                    control->doubleTapArmed = false;
                }
            }
            control->touchId = pointer;
            control->touchPosition[0] = px;
            control->touchPosition[1] = py;
            control->held = pressed || slotDown;
            if (!nearEdge && control->doubleTapEnabled)
            {
                control->doubleTapArmed = true;
                control->armTime = now;
            }
            // One control per touch: where controls overlap, the earlier one in the list takes it.
            break;
        }
        if (control->touchId != pointer)
        {
            continue;
        }
        if (released)
        {
            Release(control);
        }
        else if (moved && !inside)
        {
            // The touch point goes on following the finger outside the control, so a stick keeps
            // its direction there while GetStickVector limits the length to 1.
            if (control->allowTouchToLeave)
            {
                control->touchPosition[0] = px;
                control->touchPosition[1] = py;
            }
            else
            {
                Release(control);
                if (movableSticks && strstr(control->tags.CStr(), kStickTag) != nullptr)
                {
                    control->position[0] = control->defaultPosition[0];
                    control->position[1] = control->defaultPosition[1];
                }
            }
        }
        else if (moved)
        {
            control->touchPosition[0] = px;
            control->touchPosition[1] = py;
        }
    }
}

void VirtualControl::Draw(float alpha) const
{
    const UIContext* ui = UI_GetContext();
    float one = 1.0f, zero = 0.0f;
    int32_t align = 0;
    CV_Graphics_SetTextTransform(&one, &one, &zero);
    CV_Graphics_SetTextAlign(&align);
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(1);
    float cx, cy;
    CentreInPixels(*this, &cx, &cy);
    float drawAlpha = alpha * (held ? 0.8f : 0.5f);
    float drawScale = scale * ui->scaleY;
    if (panel != nullptr)
    {
        CV_Graphics_SetBlendMode(2);
        CV_Graphics_SetAlpha(&drawAlpha);
        CV_Graphics_DrawBitmapRS(panel, &cx, &cy, &zero, &drawScale);
    }
    if (dot != nullptr)
    {
        float ox = 0, oy = 0;
        // After a release the dot stays at the last touch until the double-tap time runs out, and
        // then returns to the centre.
        if (held || doubleTapArmed)
        {
            Deflection(*this, &ox, &oy);
            float length = std::sqrt(ox * ox + oy * oy);
            if (length > 1.0f)
            {
                ox /= length;
                oy /= length;
            }
        }
        // At full deflection the dot sits one and a half inner radii from the centre: with
        // innerRadius 40 and scaleY 2 that is 120 pixels.
        float k = innerRadius * ui->scaleY * 1.5f;
        float dx = cx + ox * k;
        float dy = cy + oy * k;
        CV_Graphics_SetBlendMode(2);
        CV_Graphics_SetAlpha(&drawAlpha);
        if (CV_Core_IsDeveloperModeEnabled() && doubleTapArmed)
        {
            float green = 1.0f;
            CV_Graphics_SetColor(&zero, &green, &zero);
        }
        CV_Graphics_DrawBitmapRS(dot, &dx, &dy, &zero, &drawScale);
        // Takes back the developer tint, so that what is drawn next is not green.
        CV_Graphics_SetColor(&one, &one, &one);
    }
    if (CV_Core_IsDeveloperModeEnabled() && CV_Core_GetKeyState(112) != 0)
    {
        DrawOutline(alpha, cx, cy);
    }
}

// The developer's view of the hit areas (F1 held).
void VirtualControl::DrawOutline(float alpha, float cx, float cy) const
{
    const UIContext* ui = UI_GetContext();
    float one = 1.0f, zero = 0.0f, green = 0.8f;
    float lineAlpha = alpha * (held ? 0.8f : 0.4f);
    CV_Graphics_SetBlendMode(1);
    CV_Graphics_SetAlpha(&lineAlpha);
    if (held)
    {
        CV_Graphics_SetColor(&zero, &green, &zero);
    }
    else
    {
        CV_Graphics_SetColor(&one, &one, &one);
    }
    if (shape == 0)
    {
        for (float radius : {outerRadius * ui->scaleY, innerRadius * ui->scaleY})
        {
            // Larger circles get more segments, up to 512: a radius of 100 pixels is drawn with
            // 60.
            int segments = (int)std::fmin(512.0f, radius * 0.5f + 10);
            for (int i = 0; i < segments; ++i)
            {
                float a0 = 6.2831853f * (float)i / (float)segments;
                float a1 = 6.2831853f * (float)(i + 1) / (float)segments;
                float x0 = cx + radius * std::cos(a0), y0 = cy + radius * std::sin(a0);
                float x1 = cx + radius * std::cos(a1), y1 = cy + radius * std::sin(a1);
                CV_Graphics_DrawLine(&x0, &y0, &x1, &y1);
            }
        }
        float tx = touchPosition[0], ty = touchPosition[1];
        CV_Graphics_DrawLine(&cx, &cy, &tx, &ty);
    }
    else
    {
        float x0 = cx - rectangleWidth * ui->scaleX, y0 = cy - rectangleHeight * ui->scaleY;
        float x1 = cx + rectangleWidth * ui->scaleX, y1 = cy + rectangleHeight * ui->scaleY;
        CV_Graphics_DrawLine(&x0, &y0, &x1, &y0);
        CV_Graphics_DrawLine(&x1, &y0, &x1, &y1);
        CV_Graphics_DrawLine(&x1, &y1, &x0, &y1);
        CV_Graphics_DrawLine(&x0, &y1, &x0, &y0);
    }
    // A square of 7 pixels that starts 3 before the touch, which puts the touch in its middle
    // pixel.
    float sx = touchPosition[0] - 3, sy = touchPosition[1] - 3, side = 7;
    CV_Graphics_DrawRect(&sx, &sy, &side, &side);
    CV_Graphics_SetColor(&one, &one, &one);
}

void VirtualControls::Draw()
{
    if (!visible)
    {
        return;
    }
    float t = UI_GetContext()->secondCycle;
    for (VirtualControl* control : controls)
    {
        if (!control->enabled)
        {
            continue;
        }
        // Drawing a control changes the blend mode, so the caller's mode is saved here and put
        // back after the control is done.
        int blend = CV_Graphics_GetBlendMode();
        control->Draw(fadeAlpha);
        if (control->highlighted)
        {
            // Swings between 0.4 and 1.0 once per cycle of t: 1.0 at t = 0.25 and 0.4 at t = 0.75.
            // The three extra passes lie over the normal one and make the control stand out.
            float pulse = 0.7f + 0.3f * std::sin(2.0f * 3.14159265f * t);
            for (int i = 0; i < 3; ++i)
            {
                CV_Graphics_SetBlendMode(7);
                control->Draw(pulse);
            }
        }
        CV_Graphics_SetBlendMode(blend);
    }
}
