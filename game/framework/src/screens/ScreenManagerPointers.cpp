// Pointers and selector cursors: the records updated each frame, the component under a point, selector
// navigation between components, and the order of hover, focus, press, click, double click and long press.
#include <cmath>

#include "ScreenEngine.h"
#include "cv/FeatureManager.h"
#include "cv/UnsetHook.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompListbox.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"
#include "ui/UIValue.h"

using namespace screens;

namespace
{
// The key constants are codes passed to IsKeyHeld(). The four arrow codes also serve as direction
// codes: IsDirectionHeld() and OnArrowKey() take the same values.
const int kKeyTab = 9;
const int kKeyReturn = 13;
const int kKeyShift = 16;
const int kKeyLeft = 37;
const int kKeyUp = 38;
const int kKeyRight = 39;
const int kKeyDown = 40;
const int kKeyH = 72;

// Candidates of the point lookup; reused between calls.
Array<UIComp*> s_candidates;

// The answer depends on record->inputSource, so the record's source must be set before any search.
// The same component can be a valid target for a pad and not for the keyboard.
bool IsEligible(UIComp* comp, const PointerState* record, bool forPlayer)
{
    return comp->IsInteractive() && comp->IsAccessibleWithInterface(record->inputSource) &&
           (!forPlayer || comp->AcceptsPlayer(record->player));
}

// A null sound is a normal case and stays silent, so callers pass a component's sound field
// without testing it. The service hook takes precedence; the engine's audio table is used only
// when no hook is set.
void PlaySound(cv_sound_t* sound)
{
    if (sound == nullptr)
    {
        return;
    }
    ScreenManagerServices& services = ScreenManager_Services();
    if (CV_HookSet(services.playSound, "ScreenManagerServices.playSound"))
    {
        services.playSound(sound);
        return;
    }
    cv_api_t* api = Api();
    if (api != nullptr && api->audio != nullptr && api->audio->PlaySound != nullptr)
    {
        api->audio->PlaySound(sound, 1.0f, 0.0f, 1.0f);
    }
}

// When the hook is set its answer is final, even when it is false; the feature manager is asked
// only without a hook.
bool ControlInterface(const char* interfaceName)
{
    ScreenManagerServices& services = ScreenManager_Services();
    if (services.isControlInterfaceSupported != nullptr)
    {
        return services.isControlInterfaceSupported(interfaceName);
    }
    return GetFeatureManager().IsControlInterfaceSupported(interfaceName);
}

// Pass defined as true when the set already knows that its script has the function, which skips
// the lookup. With false, the script is searched on each call and a missing function is quietly
// ignored.
void CallScriptWithName(UISet* set, bool defined, const char* function, UIComp* comp)
{
    UIScriptRunner* runner = UI_GetScriptRunner();
    if (set == nullptr || runner == nullptr || set->scriptVM == nullptr)
    {
        return;
    }
    if (defined || runner->FunctionExists(set->scriptVM, function))
    {
        runner->CallFunctionWithString(set->scriptVM, function, comp->name.CStr());
    }
}

// Snapshot of the component's placement at the moment of the press. The z angle goes to
// savedAngle, while x and y go to savedTilt; the size is the one before scaling.
void CopySavedValues(PointerState* record, UIComp* comp)
{
    record->savedPosition[0] = comp->position.x;
    record->savedPosition[1] = comp->position.y;
    record->savedScale = comp->scale;
    record->savedTilt[0] = comp->angle.x;
    record->savedTilt[1] = comp->angle.y;
    record->savedAngle = comp->angle.z;
    record->savedSize[0] = comp->width_before_scaling;
    record->savedSize[1] = comp->height_before_scaling;
}

// Whether the click preconditions hold: active, on the top screen that is fully shown and staying.
bool MayReceiveClick(ScreenManager& manager, UIComp* target, UISet* set)
{
    if (target == nullptr || set == nullptr || !target->IsActive())
    {
        return false;
    }
    Screen* screen = target->ownerScreen;
    return screen != nullptr && !screen->leaving && screen->FadeLetsInputIn() &&
           screen == manager.GetTopScreen();
}

// Zero counts as positive. A component level with the origin therefore passes the sign test for
// right or down, and the minimum distance in FindComponentInDirection() has to reject it.
int Sign(float v)
{
    return v < 0.0f ? -1 : 1;
}
} // namespace

// Runs the capability checks first, because the selector's visibility and the pointer update both
// depend on these flags.
void ScreenManager::UpdateInputModes(float dt)
{
    mouseSupported = ControlInterface("MOUSE");
    touchSupported = ControlInterface("TOUCH");
    keyboardSupported = ControlInterface("KEYBOARD");
    gamepadSupported = ControlInterface("GAMEPAD");
    if (gamepadSupported)
    {
        bool connected = false;
        for (int p = 0; p < 4; ++p)
        {
            // Each pad has a block of 64 codes starting at 800, so the four bases are 800, 864,
            // 928 and 992. A pad counts as connected when its base code reads as held or its base
            // axis is not zero.
            connected = connected || IsKeyHeld(800 + 64 * p) || GetAxis(800 + 64 * p) != 0.0f;
        }
        // The extension is called only when the state changes, not each frame.
        if (connected != gamepadConnected)
        {
            gamepadConnected = connected;
            CallExtension(connected ? "DisableIdleTimer" : "EnableIdleTimer", "");
        }
    }
    selectorShown = false;
    if (selectorNavigationEnabled)
    {
        // In developer mode, H turns selector navigation off. selectorShown can still become true
        // in this same frame, so the fade below tests both flags.
        if (IsDeveloperMode() && IsKeyHeld(kKeyH))
        {
            selectorNavigationEnabled = false;
        }
        selectorShown = gamepadConnected || keyboardSupported;
    }
    if (selectorShown && selectorNavigationEnabled)
    {
        // Fading in takes a third of a second (rate 3) and fading out two thirds (rate 1.5).
        selectorAlpha += dt * 3.0f;
    }
    else
    {
        selectorAlpha -= dt * 1.5f;
    }
    selectorAlpha = selectorAlpha < 0.0f ? 0.0f : (selectorAlpha > 1.0f ? 1.0f : selectorAlpha);
}

// Shows or hides each button that inherits from SmallSquareXButton. With the mouse cursor on, all
// of them show; with it off, they show only without console controls and if gamepads can reach
// them.
void ScreenManager::UpdateCloseButtons(bool consoleControls)
{
    // Copies: a visibility change may run component hooks that edit the stack or a set.
    Array<Screen*> screens = stack;
    for (int i = 0; i < screens.count; ++i)
    {
        UISet* set = screens[i]->uiSet;
        if (set == nullptr)
        {
            continue;
        }
        Array<UIComp*> comps = set->comps;
        for (UIComp* comp : comps)
        {
            if (comp->type != UICOMP_BUTTON || comp->inherit == nullptr ||
                !comp->inherit->name.Equals("SmallSquareXButton"))
            {
                continue;
            }
            comp->SetVisibleWithAnimation(mouseCursorEnabled ||
                                          (!consoleControls && comp->can_be_accessed_with_gamepads));
        }
    }
}

void ScreenManager::ResetPointerStates()
{
    for (PointerState& p : pointers)
    {
        p.Reset();
    }
}

// Works in three steps: refresh the records, turn button changes into presses, clicks and long
// presses, then arm the records for later frames. Record 0 is the mouse or touch pointer, and the
// records after it are selectors.
void ScreenManager::UpdatePointers(float dt)
{
    if (editorMode)
    {
        UpdateEditorPointers(dt);
        return;
    }
    PointerState& p0 = pointers[0];
    p0.inputSource = 1;
    p0.isSelector = false;
    // Must be set before UpdatePointerPosition(), which sends drag and hover calls only for an
    // active record.
    p0.active = mouseCursorEnabled && p0.IsFresh();
    // Passing the record's own position advances its timers and sends drag and hover calls without
    // counting as movement.
    UpdatePointerPosition(&p0, p0.x, p0.y, dt);
    pointerCount = 1;
    Screen* top = GetTopScreen();
    if ((keyboardSupported || gamepadSupported) && top != nullptr)
    {
        int n = top->GetControllingPlayerCount();
        // With a single controlling player, one selector listens to every device. Player 4 stands
        // for "any player" in IsDirectionHeld() and GetAcceptSource().
        if (n == 1)
        {
            PointerState& p1 = pointers[1];
            bool anyPad = false;
            for (int p = 0; p < 4; ++p)
            {
                anyPad = anyPad || IsKeyHeld(800 + 64 * p) || GetAxis(800 + 64 * p) != 0.0f;
            }
            if (anyPad || keyboardSupported)
            {
                p1.isSelector = true;
                p1.player = 4;
                // Sources below 2 do not belong to a selector, so the record starts as the first
                // pad. UpdateSelectorCursor() replaces the value once an accept key shows which
                // device is in use.
                if (p1.inputSource < 2)
                {
                    p1.inputSource = 3;
                }
                p1.hoverAge = 0;
                p1.active = selectorNavigationEnabled;
                UpdateSelectorCursor(&p1, dt);
            }
            else
            {
                p1.active = false;
                p1.timeOnComp = 0;
            }
            pointerCount = 2;
        }
        else
        {
            // Player p uses record p + 1 and source p + 3, so player 2 has record 3 and source 5.
            // The keyboard counts as a connected device for player 0 only.
            for (int p = 0; p < 4; ++p)
            {
                PointerState& record = pointers[p + 1];
                bool connected = IsKeyHeld(800 + 64 * p) || GetAxis(800 + 64 * p) != 0.0f;
                if (p == 0)
                {
                    connected = connected || keyboardSupported;
                }
                if (!top->AcceptsPlayerInput(p) || !connected)
                {
                    record.active = false;
                    continue;
                }
                record.isSelector = true;
                record.player = (int16_t)p;
                record.inputSource = p + 3;
                record.active = selectorNavigationEnabled;
                if (top->IsInputSourceEnabled(p + 3))
                {
                    UpdateSelectorCursor(&record, dt);
                }
            }
            pointerCount = 5;
        }
    }
    // Fetched again because the cursor updates above call component and screen hooks, which may
    // change the stack. Returning here also skips the arming step, so a screen that is still
    // fading arms nothing.
    top = GetTopScreen();
    if (top == nullptr || top->leaving || !top->FadeLetsInputIn())
    {
        return;
    }
    for (int i = 0; i < pointerCount; ++i)
    {
        PointerState& record = pointers[i];
        // A record is armed only after it was seen with its button up on a screen that takes
        // input. A button still held from before therefore cannot press something on the new
        // screen.
        if (!record.active || !record.armed)
        {
            continue;
        }
        if (record.pressedComp == nullptr)
        {
            record.editorDragMode = 0;
            UIComp* target = FindComponentAtPoint(UIPoint{record.x, record.y}, false);
            // A selector's hovered component is chosen by navigation, so the point lookup must not
            // replace it.
            if (!record.isSelector)
            {
                // Over empty space the pointer hovers the placeholder instead of null. A press
                // there is then held by the placeholder, and sliding onto a button with the button
                // still down does not press that button.
                MoveCursorToComp(&record, target != nullptr ? target : GetPlaceholder());
            }
            UIComp* hovered = record.hoveredComp;
            if (hovered != nullptr && record.buttonDown)
            {
                bool taken = false;
                for (int j = 0; j < pointerCount; ++j)
                {
                    // A component can be held by one pointer at a time; a second pointer has to
                    // wait until the first lets go.
                    taken = taken || (j != i && pointers[j].pressedComp == hovered);
                }
                if (!taken)
                {
                    PressComponent(&record, hovered);
                    SetCursorFocus(&record, hovered);
                }
            }
            // A new press ends the record's work for this frame, so its release or hold time is
            // handled on a later frame at the earliest.
            continue;
        }
        UIComp* pressed = record.pressedComp;
        editorSelected = pressed;
        if (!record.buttonDown)
        {
            // A release counts as a click if the pointer is within 16 units of the component;
            // farther away it cancels the press. A selector skips the distance test because it has
            // no free position.
            if (pressed->IsActive() &&
                (record.isSelector || pressed->ContainsPointWithMargin(UIPoint{record.x, record.y}, 16.0f)) &&
                pressed->ownerScreen != nullptr)
            {
                // ClickComponent() reads clickSource to detect a double click, so it must be set
                // before the call.
                clickSource = &record;
                SetCursorFocus(&record, pressed);
                ClickComponent(pressed, pressed->ownerScreen->uiSet);
                // The device that clicked last takes over: a selector click hides the mouse
                // cursor, and a pointer click turns selector navigation off.
                if (record.isSelector)
                {
                    mouseCursorEnabled = false;
                }
                else
                {
                    selectorNavigationEnabled = false;
                }
            }
            // Runs whether or not the release became a click, otherwise the record would stay
            // bound to the component.
            record.EndPress();
        }
        else
        {
            record.pressTime += dt;
            // LongPressComponent() sets pressTime far below zero once it has run, so this test
            // succeeds once per hold and not on each later frame.
            if (record.pressTime >= longPressTime && pressed->ownerScreen != nullptr &&
                pressed->ownerScreen->uiSet != nullptr)
            {
                LongPressComponent(pressed, pressed->ownerScreen->uiSet, &record);
            }
        }
    }
    // The clicks above may have opened or closed a screen, so the top screen is read again. Arming
    // comes last, which means a record armed now can press no earlier than the next frame.
    top = GetTopScreen();
    if (top != nullptr && !top->leaving && top->FadeLetsInputIn())
    {
        for (int i = 0; i < pointerCount; ++i)
        {
            if (pointers[i].active && !pointers[i].buttonDown)
            {
                pointers[i].armed = true;
            }
        }
    }
}

// hoverAge measures how long the pointer has rested: it goes back to 0 on movement and stays 0
// while the button is down.
void ScreenManager::UpdatePointerPosition(PointerState* record, float px, float py, float dt)
{
    record->hoverAge += dt;
    record->timeOnComp += dt;
    if (record->buttonDown)
    {
        record->hoverAge = 0;
    }
    else
    {
        if (fabsf(px - record->x) >= 1e-6f || fabsf(py - record->y) >= 1e-6f)
        {
            record->hoverAge = 0;
        }
        if (touchSupported)
        {
            // This overrides the reset above: with touch support, a pointer whose button is up
            // gets the age 96 even in a frame where it moved.
            record->hoverAge = 96;
        }
    }
    record->x = px;
    record->y = py;
    if (!editorMode && record->active)
    {
        // Drag calls follow the pressed component even after the pointer has left it, and they
        // come each frame, also without movement.
        if (record->pressedComp != nullptr)
        {
            record->pressedComp->OnDrag(record, UIPoint{px, py});
        }
        if (record->hoveredComp != nullptr)
        {
            record->hoveredComp->OnHover(UIPoint{px, py});
        }
    }
}

// Searches from the top screen down and returns the first hit in reverse drawing order. Null means
// that nothing was hit, or that a screen which blocks input below was reached.
UIComp* ScreenManager::FindComponentAtPoint(UIPoint point, bool includeHidden)
{
    for (int s = stack.count - 1; s >= 0; --s)
    {
        Screen* screen = stack[s];
        UISet* set = screen->uiSet;
        if (set == nullptr)
        {
            continue;
        }
        // The list is shared by all calls, so nothing called during the search may start another
        // lookup.
        s_candidates.count = 0;
        for (UIComp* comp : set->comps)
        {
            // Components drawn on top are added after the others and skip the clipping test. A set
            // of A, B (on top), C gives the list A, C, B, which is tested as B, C, A.
            if (comp->DrawsOnTop())
            {
                continue;
            }
            UIComp* field = comp->FindClippingTouchField();
            // A component scrolled out of its touch field cannot be hit, even if its own rectangle
            // contains the point.
            if (field != nullptr && !field->ContainsPoint(point))
            {
                continue;
            }
            s_candidates.Add(comp);
        }
        for (UIComp* comp : set->comps)
        {
            if (comp->DrawsOnTop())
            {
                s_candidates.Add(comp);
            }
        }
        for (int i = s_candidates.count - 1; i >= 0; --i)
        {
            UIComp* comp = s_candidates[i];
            // An active component must be visible unless includeHidden is set. An inactive one can
            // be found only in the editor, whatever its visibility.
            bool testable = comp->IsActive() ? (comp->IsVisible() || includeHidden) : editorMode;
            if (testable && comp->ContainsPoint(point))
            {
                return comp;
            }
        }
        // Checked only after this screen's own components were tried, so a blocking screen still
        // receives input itself.
        if (screen->blocksInputBelow)
        {
            return nullptr;
        }
    }
    return nullptr;
}

// Moves one selector for this frame: it makes sure a valid component is hovered, reads the accept
// key, and only if that is up handles direction keys. It sets buttonDown but does no pressing;
// UpdatePointers() does that afterwards.
void ScreenManager::UpdateSelectorCursor(PointerState* record, float dt)
{
    // While selector updates are off, only an active auto player may still move the cursor.
    if (!selectorsUpdated)
    {
        ScreenManagerServices& services = ScreenManager_Services();
        if (!CV_HookSet(services.isAutoPlayerActive, "ScreenManagerServices.isAutoPlayerActive") ||
            !services.isAutoPlayerActive())
        {
            return;
        }
    }
    Screen* s = nullptr;
    for (int i = stack.count - 1; i >= 0; --i)
    {
        if (!stack[i]->leaving)
        {
            s = stack[i];
            break;
        }
    }
    // The hover is dropped directly, so the screen gets no OnCursorLeave() call here.
    if (s == nullptr || s->selectorDisabled)
    {
        record->hoveredComp = nullptr;
        record->timeOnComp = 0;
        return;
    }
    record->timeOnComp += dt;
    UIComp* hovered = record->hoveredComp;
    bool staying = false;
    // A component that stopped being interactive loses the cursor at once. hoveredComp is cleared
    // without MoveCursorToComp(), so the leave call has to be made by hand.
    if (hovered != nullptr && !hovered->IsInteractive())
    {
        if (!editorMode && record->active && hovered->ownerScreen != nullptr)
        {
            hovered->ownerScreen->OnCursorLeave(record, hovered);
        }
        record->hoveredComp = nullptr;
    }
    else if (hovered != nullptr && hovered->ownerScreen == s)
    {
        staying = true;
    }
    if (!staying)
    {
        // Returning to a screen restores its last selection without enter calls or sound. Only
        // when that selection is gone or unusable does the cursor go to the first eligible
        // component in set order.
        if (s->selectedComp != nullptr && s->selectedComp->IsInteractive())
        {
            record->hoveredComp = s->selectedComp;
        }
        else if (s->uiSet != nullptr)
        {
            Screen* top = GetTopScreen();
            UIComp* target = nullptr;
            if (top != nullptr && top->uiSet != nullptr && !top->selectorDisabled && !top->leaving)
            {
                for (UIComp* comp : top->uiSet->comps)
                {
                    if (IsEligible(comp, record, true))
                    {
                        target = comp;
                        break;
                    }
                }
            }
            hoverSoundTimer = 0.2f;
            MoveCursorToComp(record, target);
        }
    }
    record->moveRepeatTimer -= dt;
    // The floor of -5 keeps the timer from running down without limit while nothing restarts it.
    record->moveRepeatTimer = record->moveRepeatTimer < -5.0f ? -5.0f : record->moveRepeatTimer;
    bool moved = false;
    int source = GetAcceptSource(record->player);
    // A selector has no button events; its button state is read from the accept key each frame.
    // While that key is held the navigation below is skipped, so the hovered component cannot
    // change under a press.
    record->buttonDown = source != 0;
    if (source != 0)
    {
        if (record->player == 4)
        {
            // The shared selector takes on the device that pressed accept: Return gives 2, the
            // second pad gives 4. Later eligibility tests then use that device.
            record->inputSource = source;
        }
    }
    else
    {
        bool timersDone = record->moveRepeatTimer <= 0.0f && record->moveBlockTimer <= 0.0f;
        // In developer mode, Tab steps through the set in list order and Shift reverses it. There
        // is no wrap: at the last eligible component the cursor stays. Holding Tab steps every
        // 0.25 seconds.
        if (IsDeveloperMode() && IsKeyHeld(kKeyTab) && s->uiSet != nullptr)
        {
            moved = true;
            if (timersDone)
            {
                record->moveRepeatTimer = 0.25f;
                Array<UIComp*>& comps = s->uiSet->comps;
                // With nothing hovered, current stays -1, so a forward step starts at index 0 and
                // a backward step finds nothing.
                int current = -1;
                for (int i = 0; i < comps.count; ++i)
                {
                    if (comps[i] == record->hoveredComp)
                    {
                        current = i;
                    }
                }
                bool back = IsKeyHeld(kKeyShift);
                UIComp* target = nullptr;
                if (back)
                {
                    for (int i = current - 1; i >= 0 && target == nullptr; --i)
                    {
                        target = IsEligible(comps[i], record, true) ? comps[i] : nullptr;
                    }
                }
                else
                {
                    for (int i = current + 1; i < comps.count && target == nullptr; ++i)
                    {
                        target = IsEligible(comps[i], record, true) ? comps[i] : nullptr;
                    }
                }
                if (target != nullptr)
                {
                    MoveCursorToComp(record, target);
                }
            }
        }
        int key = 0;
        if (IsDirectionHeld(record->player, kKeyRight))
        {
            key = kKeyRight;
        }
        else if (IsDirectionHeld(record->player, kKeyLeft))
        {
            key = kKeyLeft;
        }
        if (key != 0)
        {
            mouseCursorEnabled = false;
            moved = true;
            // The hovered component gets left and right first. If it takes the key, -1 marks it as
            // used, which blocks both the up and down check and the navigation, and the next step
            // can follow after 0.1 seconds.
            if (record->hoveredComp != nullptr && timersDone && record->hoveredComp->OnArrowKey(key))
            {
                record->moveRepeatTimer = 0.1f;
                key = -1;
            }
        }
        if (key >= 0)
        {
            // Up and down replace a left or right that the component did not take, so a diagonal
            // push moves vertically.
            if (IsDirectionHeld(record->player, kKeyUp))
            {
                key = kKeyUp;
            }
            else if (IsDirectionHeld(record->player, kKeyDown))
            {
                key = kKeyDown;
            }
            if (key == kKeyUp || key == kKeyDown)
            {
                mouseCursorEnabled = false;
                moved = true;
            }
        }
        bool navigate = key > 0;
        UIComp* current = record->hoveredComp;
        // Computed again because the Tab step or OnArrowKey() above may have just started the
        // repeat timer.
        timersDone = record->moveRepeatTimer <= 0.0f && record->moveBlockTimer <= 0.0f;
        // A component drawn on top keeps all arrow keys, so the cursor cannot leave it by
        // navigation while it is in that state.
        if (current != nullptr && current->DrawsOnTop())
        {
            if (key > 0 && timersDone && current->OnArrowKey(key))
            {
                record->moveRepeatTimer = 0.25f;
            }
            // A change of direction normally skips the repeat wait. On a slider or list box it
            // must not, or a slip of the stick while adjusting the value would move the cursor
            // away.
            navigate = false;
        }
        else if (current != nullptr && (current->type == UICOMP_SLIDER || current->type == UICOMP_LISTBOX) &&
                 (record->moveRepeatTimer > 0.0f || record->moveBlockTimer > 0.0f))
        {
            navigate = false;
        }
        if (navigate)
        {
            float dx = key == kKeyLeft ? -1.0f : (key == kKeyRight ? 1.0f : 0.0f);
            float dy = key == kKeyUp ? -1.0f : (key == kKeyDown ? 1.0f : 0.0f);
            // Holding right moves at once and then every 0.25 seconds. Pressing down halfway
            // through that wait is a new direction and moves immediately, unless moveBlockTimer is
            // still running.
            bool newDirection = dx != record->lastDirection[0] || dy != record->lastDirection[1];
            if (record->moveBlockTimer <= 0.0f && (record->moveRepeatTimer <= 0.0f || newDirection))
            {
                record->moveRepeatTimer = 0.25f;
                if (s->uiSet != nullptr)
                {
                    UIComp* target = FindComponentInDirection(record, s->uiSet, record->hoveredComp,
                                                              record->player, dx, dy);
                    if (target != nullptr)
                    {
                        MoveCursorToComp(record, target);
                    }
                }
            }
            record->lastDirection[0] = dx;
            record->lastDirection[1] = dy;
        }
    }
    if (record->moveBlockTimer > 0.0f)
    {
        record->moveBlockTimer -= dt;
    }
    if (!moved && record->moveBlockTimer <= 0.0f)
    {
        // With no direction held, the repeat wait is cleared, so tapping the same direction again
        // moves at once.
        record->moveRepeatTimer = 0;
        record->hoverAge += dt;
    }
    else
    {
        record->hoverAge = 0;
    }
    if (record->hoveredComp != nullptr && record->active)
    {
        if (record->player == 4)
        {
            // Only the shared selector stores its place in the screen. With several players, their
            // cursors would overwrite each other's selection.
            s->selectedComp = record->hoveredComp;
        }
        UIPoint centre = record->hoveredComp->GetCenter();
        // The record follows the component's centre, so presses, drags and the double click
        // distance have a usable position.
        record->x = centre.x;
        record->y = centre.y;
    }
}

// Picks the nearest eligible component lying roughly in the given direction. A strict pass runs
// first and a wider one only if it finds nothing; null means there is no target, and the search
// does not wrap around.
UIComp* ScreenManager::FindComponentInDirection(PointerState* record, UISet* set, UIComp* current, int player,
                                                float dx, float dy)
{
    if (sqrtf(dx * dx + dy * dy) < 0.001f)
    {
        return current;
    }
    UIPoint origin = current != nullptr ? current->GetCenter() : UIPoint{0, 0};
    // The test runs on a copy, so another player can be put in without changing the real record.
    PointerState probe = *record;
    probe.player = (int16_t)player;
    UIComp* reference = current;
    // Without a current component, the first eligible one lends its size to the limits below,
    // while the origin stays at 0, 0.
    if (reference == nullptr)
    {
        for (UIComp* comp : set->comps)
        {
            if (IsEligible(comp, &probe, true))
            {
                reference = comp;
                break;
            }
        }
    }
    if (reference == nullptr)
    {
        return nullptr;
    }
    struct Pass
    {
        float margin, along, across;
    };
    // along limits the sideways offset and across sets the minimum advance. For two 100 x 40
    // components at scale 1, a move right first needs an offset under 173.25 and an advance over
    // 56.25. The second pass allows an offset under 767.25 and an advance over about 22.9.
    const Pass passes[2] = {{25.0f * uiScale, 1.65f, 0.25f}, {75.0f * uiScale, 4.95f, 1.0f / 12.0f}};
    for (const Pass& pass : passes)
    {
        UIComp* best = nullptr;
        float bestDistance = 100000.0f;
        for (UIComp* p : set->comps)
        {
            if (p == reference || !IsEligible(p, &probe, true))
            {
                continue;
            }
            UIPoint c = p->GetCenter();
            float ddx = c.x - origin.x;
            float ddy = c.y - origin.y;
            float W = reference->width + p->width + pass.margin;
            float H = reference->height + p->height + pass.margin;
            bool horizontal = dx != 0.0f && Sign(ddx) == Sign(dx) && fabsf(ddy) < pass.along * H &&
                              fabsf(ddx) > pass.across * W;
            bool vertical = !horizontal && dy != 0.0f && Sign(ddy) == Sign(dy) &&
                            fabsf(ddx) < pass.along * W && fabsf(ddy) > pass.across * H;
            if (!horizontal && !vertical)
            {
                continue;
            }
            // Measures the gap between edges rather than centres; overlapping spans give a
            // negative value, which is raised to 0 below.
            float gx = fabsf(ddx) - (reference->width + p->width) / 2.0f;
            float gy = fabsf(ddy) - (reference->height + p->height) / 2.0f;
            gx = gx > 0.0f ? gx : 0.0f;
            gy = gy > 0.0f ? gy : 0.0f;
            // The gap in the direction of travel counts for only an eighth, which favours
            // components straight ahead. Moving right, one 80 ahead and level scores 10, while one
            // 20 off to the side with no gap ahead scores 20 and loses.
            if (horizontal)
            {
                gx /= 8.0f;
            }
            else
            {
                gy /= 8.0f;
            }
            float distance = sqrtf(gx * gx + gy * gy);
            // On equal distances the component that comes earlier in the set wins.
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = p;
            }
        }
        if (best != nullptr)
        {
            return best;
        }
    }
    return nullptr;
}

// Player 4 asks each of the four players in turn, and the keyboard arrows belong to player 0. Any
// other number outside 0 to 3 reports nothing held.
bool ScreenManager::IsDirectionHeld(int player, int key)
{
    if (inputDisabled)
    {
        return false;
    }
    if (player == 4)
    {
        for (int p = 0; p < 4; ++p)
        {
            if (IsDirectionHeld(p, key))
            {
                return true;
            }
        }
        return false;
    }
    if (player < 0 || player > 3)
    {
        return false;
    }
    if (player == 0 && keyboardSupported && IsKeyHeld(key))
    {
        return true;
    }
    // Start of the player's pad block. For player 1 it is 864, so left is axis 868 below -0.45 or
    // key 876; smaller stick movements are ignored.
    int g = 800 + 64 * player;
    switch (key)
    {
    case kKeyLeft:
        return GetAxis(g + 4) < -0.45f || IsKeyHeld(g + 12);
    case kKeyUp:
        return GetAxis(g + 5) < -0.45f || IsKeyHeld(g + 10);
    case kKeyRight:
        return GetAxis(g + 4) > 0.45f || IsKeyHeld(g + 13);
    case kKeyDown:
        return GetAxis(g + 5) > 0.45f || IsKeyHeld(g + 11);
    default:
        return false;
    }
}

// Returns the input source that is held rather than a yes or no: 0 for none, 2 for Return, 3 to 6
// for the pads of players 0 to 3. For player 4 the first source found wins, with Return tested
// first.
int ScreenManager::GetAcceptSource(int player)
{
    if (player == 4)
    {
        if (keyboardSupported && IsKeyHeld(kKeyReturn))
        {
            return 2;
        }
        for (int p = 0; p < 4; ++p)
        {
            int source = GetAcceptSource(p);
            if (source != 0)
            {
                return source;
            }
        }
        return 0;
    }
    if (player < 0 || player > 3)
    {
        return 0;
    }
    // Each pad's accept key is at offset 26 of its block, so player 1 uses key 890 and returns
    // source 4.
    if (IsKeyHeld(826 + 64 * player))
    {
        return player + 3;
    }
    if (player == 0 && IsKeyHeld(kKeyReturn))
    {
        return 2;
    }
    return 0;
}

// Changes the hovered component and makes the calls that go with it: selection, focus for
// selectors, sound and script, then leave and enter. Nothing happens if the target is already
// hovered.
void ScreenManager::MoveCursorToComp(PointerState* record, UIComp* target)
{
    if (target == record->hoveredComp)
    {
        return;
    }
    UIComp* old = record->hoveredComp;
    if (target != nullptr)
    {
        Screen* screen = target->ownerScreen;
        if (screen != nullptr && target != record->lastSelectedComp && target != GetPlaceholder())
        {
            // Called before selectedComp changes, because the screen is given the previous
            // selection as the third argument.
            screen->OnSelectionChanged(record, target, screen->selectedComp);
            screen->selectedComp = target;
            record->lastSelectedComp = target;
            // For a selector, focus follows the cursor. A mouse or touch pointer only moves the
            // selection here and gets its focus from a press or click.
            if (record->isSelector)
            {
                record->hoverAge = 0;
                if (target != record->focusedComp)
                {
                    UIComp* previous = record->focusedComp;
                    if (!editorMode && previous != nullptr && previous->ownerScreen != nullptr &&
                        record->active)
                    {
                        previous->ownerScreen->OnFocusLost(record, previous);
                    }
                    record->focusedComp = target;
                    if (!editorMode && record->active)
                    {
                        screen->OnFocusGained(record, target);
                    }
                    if (record->active)
                    {
                        target->OnFocusGained();
                    }
                    CallExtension(target->type == UICOMP_EDITBOX ? "BeginKeyboardInput" : "EndKeyboardInput",
                                  "");
                }
                if (target->IsInteractive() && record->active &&
                    target->FindParentOfType(UICOMP_TOUCHFIELD) != nullptr)
                {
                    // Scrolling the field to the target belongs to the touch field class.
                    UIPoint p = target->GetPosition();
                    record->x = p.x;
                    record->y = p.y;
                }
            }
        }
        // The placeholder stands for nothing: leaving a component for it makes no sound and enters nothing.
        if (old != nullptr && target != GetPlaceholder() && target->IsInteractive())
        {
            // A pointer sweeping over many components plays at most one sound per 0.2 seconds,
            // while a selector's steps are not limited. The first component reached from nothing
            // is silent because old is null.
            if (target->snd_over != nullptr && (hoverSoundTimer > 0.2f || record->isSelector))
            {
                hoverSoundTimer = 0;
                if (!(touchSupported && !selectorNavigationEnabled))
                {
                    PlaySound(target->snd_over);
                }
            }
            Screen* top = GetTopScreen();
            if (top != nullptr && top->uiSet != nullptr)
            {
                // The script runs in the top screen's set, which need not be the set that owns the
                // target. The record still holds the old component at this point.
                CallScriptWithName(top->uiSet, top->uiSet->hasOnCursorEnter, "OnCursorEnter", target);
            }
        }
    }
    // Leave is sent while hoveredComp is still the old component, and enter only after it has
    // changed, so each hook sees a matching record.
    if (old != nullptr && !editorMode && old->ownerScreen != nullptr && record->active &&
        old != GetPlaceholder())
    {
        old->ownerScreen->OnCursorLeave(record, old);
    }
    record->hoveredComp = target;
    if (target != nullptr && !editorMode && target->ownerScreen != nullptr && record->active &&
        target != GetPlaceholder())
    {
        target->ownerScreen->OnCursorEnter(record, target);
    }
}

// hoverAge is reset even when the focus does not change. Otherwise the old component is told
// first, then the new one; an inactive record changes its focus without these calls.
void ScreenManager::SetCursorFocus(PointerState* record, UIComp* target)
{
    record->hoverAge = 0;
    if (target == record->focusedComp)
    {
        return;
    }
    UIComp* old = record->focusedComp;
    if (!editorMode && old != nullptr && old->ownerScreen != nullptr && record->active)
    {
        old->ownerScreen->OnFocusLost(record, old);
    }
    record->focusedComp = target;
    // Clearing the focus returns before the keyboard extension call, so text input is left as it
    // was.
    if (target == nullptr)
    {
        return;
    }
    if (!editorMode && target->ownerScreen != nullptr && record->active)
    {
        target->ownerScreen->OnFocusGained(record, target);
    }
    if (record->active)
    {
        target->OnFocusGained();
    }
    CallExtension(target->type == UICOMP_EDITBOX ? "BeginKeyboardInput" : "EndKeyboardInput", "");
}

// Moves every selector record, including inactive ones. For those, the screen's enter, leave and
// focus calls are held back.
void ScreenManager::SetSelectedComp(UIComp* comp)
{
    for (PointerState& p : pointers)
    {
        if (p.isSelector)
        {
            MoveCursorToComp(&p, comp);
        }
    }
}

// Binds the component to the record until EndPress(). The hooks run before pressedComp is set, so
// during OnPress() the record still shows its earlier state.
void ScreenManager::PressComponent(PointerState* record, UIComp* target)
{
    if (target == nullptr)
    {
        record->EndPress();
        return;
    }
    if (!editorMode && target != record->pressedComp && target->IsInteractive())
    {
        PlaySound(target->snd_press);
        // Needed because LongPressComponent() leaves pressTime at -10000, even after it has ended
        // the press.
        record->pressTime = 0;
    }
    // The placeholder gets no press calls, but it still becomes the pressed component below, which
    // keeps a press on empty space occupied.
    if (target != GetPlaceholder() && target->ownerScreen != nullptr)
    {
        target->OnPress();
        // A press on a slider's track puts the knob there, as a drag to that point would.
        if (!editorMode && target->type == UICOMP_SLIDER)
        {
            target->OnDrag(record, UIPoint{record->x, record->y});
        }
        // A press on a list's line selects it, also when the release comes in the same frame (before any
        // drag could).
        if (!editorMode && target->type == UICOMP_LISTBOX)
        {
            static_cast<UICompListbox*>(target)->SelectLineAtPosition(UIPoint{record->x, record->y});
        }
        // The screen is told last, so a slider or list box already has its new value when the
        // screen reads it.
        target->ownerScreen->OnPress(target);
    }
    record->pressedComp = target;
    record->pressStart[0] = record->x;
    record->pressStart[1] = record->y;
    UIPoint position = target->GetPosition();
    // Distance from the component's position to the grip point: a press at x 110 on a component at
    // 100 gives 10.
    record->dragOffset[0] = record->x - position.x;
    record->dragOffset[1] = record->y - position.y;
    CopySavedValues(record, target);
}

// Runs the click from the inside out: the component, its own script line, the set's OnClick
// function, then the screen. Refused clicks leave no trace, not even for double click detection.
void ScreenManager::ClickComponent(UIComp* target, UISet* set)
{
    if (!MayReceiveClick(*this, target, set))
    {
        return;
    }
    // Set before any script runs, so that script code called by the click finds the clicked
    // component.
    set->currentScriptComp = target;
    CallExtension(target->type == UICOMP_EDITBOX ? "BeginKeyboardInput" : "EndKeyboardInput", "");
    PlaySound(target->snd_release);
    target->OnClick();
    UIScriptRunner* runner = UI_GetScriptRunner();
    if (runner != nullptr && set->scriptVM != nullptr)
    {
        if (!target->on_click_script_call.IsEmpty())
        {
            runner->ExecString(set->scriptVM, target->on_click_script_call.CStr());
        }
        if (set->hasOnClick)
        {
            runner->CallFunctionWithString(set->scriptVM, "OnClick", target->name.CStr());
        }
    }
    Screen* screen = target->ownerScreen;
    screen->OnClick(target);
    int32_t t = (int32_t)GetTime();
    PointerState* source = clickSource;
    if (source != nullptr)
    {
        float ddx = source->x - source->lastClickPos[0];
        float ddy = source->y - source->lastClickPos[1];
        // The second click must hit the same component, less than 5 scaled units away and at most
        // 399 time units later: clicks at 1000 and 1399 match, 1000 and 1400 do not. Both clicks
        // have also run as single clicks by then.
        if (source->lastClickComp == target && sqrtf(ddx * ddx + ddy * ddy) < 5.0f * uiScale &&
            t - source->lastClickTime <= 399)
        {
            DoubleClickComponent(target, set);
        }
        source->lastClickPos[0] = source->x;
        source->lastClickPos[1] = source->y;
        // Stored after a double click too, so a third quick click counts as another double click.
        source->lastClickComp = target;
        source->lastClickTime = t;
    }
}

// The record must not be null, since the focus change uses it. The focus moves even if the click
// is then refused.
void ScreenManager::FocusAndClickComponent(UIComp* target, UISet* set, PointerState* record)
{
    clickSource = record;
    SetCursorFocus(record, target);
    ClickComponent(target, set);
}

void ScreenManager::DoubleClickComponent(UIComp* target, UISet* set)
{
    // Tested again because the single click just before may have closed the screen or opened
    // another above it.
    if (!MayReceiveClick(*this, target, set))
    {
        return;
    }
    set->currentScriptComp = target;
    PlaySound(target->snd_release);
    target->OnDoubleClick();
    CallScriptWithName(set, false, "OnDoubleClick", target);
    target->ownerScreen->OnDoubleClick(target);
}

// The component is asked first, and its screen only if the component did not handle the press. The
// script function runs in either case, and its result is not used.
void ScreenManager::LongPressComponent(UIComp* target, UISet* set, PointerState* record)
{
    if (!MayReceiveClick(*this, target, set))
    {
        return;
    }
    bool handled = target->OnLongPress();
    clickSource = record;
    SetCursorFocus(record, target);
    CallScriptWithName(set, false, "OnLongPress", target);
    if (!handled && target->ownerScreen != nullptr)
    {
        handled = target->ownerScreen->OnLongPress(target);
    }
    // A handled long press ends here, so the later release does not click. If buttonDown stayed
    // true, UpdatePointers() would see a free record with a held button and press the component
    // again.
    if (handled)
    {
        PlaySound(target->snd_release);
        record->EndPress();
        record->buttonDown = false;
    }
    // An unhandled press stays bound and can still click on release. The large negative time keeps
    // the long press from repeating during the same hold.
    record->pressTime = -10000.0f;
}

// The first active record decides, starting with the mouse or touch pointer. If it hovers nothing,
// the result is null even when a later selector hovers a component.
UIComp* ScreenManager::GetCursorComp()
{
    for (PointerState& p : pointers)
    {
        if (p.active)
        {
            return p.hoveredComp != nullptr && p.hoveredComp->type != UICOMP_UNKNOWN ? p.hoveredComp
                                                                                     : nullptr;
        }
    }
    return nullptr;
}

bool ScreenManager::IsCompHovered(const UIComp* comp) const
{
    for (int i = 0; i < 16; ++i)
    {
        const PointerState& p = pointers[i];
        // A selector counts as hovering however long it rests; a pointer only while it is fresh.
        if (p.active && p.hoveredComp == comp && (p.IsFresh() || p.isSelector))
        {
            return true;
        }
    }
    return false;
}

// Tells only which component holds the press, even if the pointer has moved off it.
// UpdateComponent() also checks the position.
bool ScreenManager::IsCompPressed(const UIComp* comp) const
{
    for (int i = 0; i < pointerCount && i < 16; ++i)
    {
        if (pointers[i].IsFresh() && pointers[i].pressedComp == comp)
        {
            return true;
        }
    }
    return false;
}

bool ScreenManager::IsCompFocused(const UIComp* comp) const
{
    for (int i = 0; i < pointerCount && i < 16; ++i)
    {
        if (pointers[i].IsFresh() && pointers[i].focusedComp == comp)
        {
            return true;
        }
    }
    return false;
}

// Moves the hover and press amounts toward their targets, settles the visibility, and calls
// Update() last so that the component sees this frame's values.
void ScreenManager::UpdateComponent(UIComp* comp, float dt)
{
    bool hovered = false;
    bool pressed = false;
    if (comp->IsInteractive())
    {
        for (int i = 0; i < pointerCount && i < 16; ++i)
        {
            const PointerState& p = pointers[i];
            hovered = hovered || (p.active && (p.IsFresh() || p.isSelector) && p.hoveredComp == comp);
            // Uses the same 16 unit margin as the release test in UpdatePointers(), so a component
            // stops looking pressed where letting go would no longer click.
            pressed =
                pressed || (p.pressedComp == comp && comp->ContainsPointWithMargin(UIPoint{p.x, p.y}, 16.0f));
        }
    }
    if (hovered)
    {
        comp->hoverAmount += dt * comp->hoverRate;
        // The press amount rises only while the component is also hovered. With a pressRate of 4
        // and a frame of 0.05 seconds it changes by 0.2, so a full press takes five frames.
        comp->pressAmount += (pressed ? 1.0f : -1.0f) * dt * comp->pressRate;
    }
    else
    {
        comp->hoverAmount -= dt * comp->hoverRate;
        comp->pressAmount -= dt * comp->pressRate;
    }
    comp->hoverAmount =
        comp->hoverAmount < 0.0f ? 0.0f : (comp->hoverAmount > 1.0f ? 1.0f : comp->hoverAmount);
    comp->pressAmount =
        comp->pressAmount < 0.0f ? 0.0f : (comp->pressAmount > 1.0f ? 1.0f : comp->pressAmount);
    // State 0 means that no visibility animation is running, so the alpha jumps straight to its
    // end value.
    if (comp->visibilityState == 0)
    {
        comp->visibilityAlpha = comp->visible ? 1.0f : 0.0f;
    }
    else
    {
        comp->UpdateVisibilityAnimation(dt);
    }
    comp->Update(dt);
}

void ScreenManager::DrawComponentSelector(UIComp* comp, int pass)
{
    if (selector == nullptr || !comp->IsInteractive() || comp->ownerScreen == nullptr)
    {
        return;
    }
    bool drew = false;
    for (int i = 0; i < pointerCount && i < 16; ++i)
    {
        PointerState& p = pointers[i];
        if (!p.active || !p.isSelector || p.hoveredComp != comp)
        {
            continue;
        }
        // Stamped on each frame a selector rests here; the fade after it leaves is measured from
        // the last stamp.
        comp->lastSelectorTime = (int32_t)uiTimeMs;
        if (selectorAlpha > 0.0f && comp->ownerScreen->AcceptsPlayerInput(p.player))
        {
            comp->lastSelector = &p;
            // Three ramps are multiplied. With selectorAlpha 1, timeOnComp 0.1 and hoverAmount 0.1
            // the result is 0.3 * 0.5 = 0.15.
            float a =
                fminf(1.0f, 3.0f * p.timeOnComp) * selectorAlpha * fminf(1.0f, 5.0f * comp->hoverAmount);
            selector->Draw(comp, pass, a);
            drew = true;
        }
    }
    // Fades the frame out on a component the selector has left. The stamp is in milliseconds and
    // the fade time in seconds: 150 ms after leaving, with a fade of 0.3, half the strength
    // remains.
    if (!drew && comp->lastSelector != nullptr)
    {
        float fade = selector->fadeTime > 0.0f ? selector->fadeTime : 0.3f;
        float a =
            selectorAlpha * (1.0f - fminf(1.0f, (float)(uiTimeMs - comp->lastSelectorTime) * 0.001f / fade));
        if (a > 0.0f)
        {
            selector->Draw(comp, pass, a);
        }
    }
}

// The manager owns the selector and deletes the old one. Passing the current one again must do
// nothing, or it would be deleted and then kept. Null is allowed and turns selector drawing off.
void ScreenManager::SetSelector(UICompSelector* newSelector)
{
    if (newSelector == selector)
    {
        return;
    }
    delete selector;
    selector = newSelector;
}
