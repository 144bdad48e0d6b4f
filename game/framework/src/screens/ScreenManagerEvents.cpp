// The screen manager's entry for engine input events: pointer records, the top screen's components, handler
// and event script, the whole-program events, and the developer keys.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ScreenEngine.h"
#include "cv/DataManager.h"
#include "cv/Input.h"
#include "cv/UnsetHook.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/ScreenTextPrompt.h"
#include "ui/UICompDropDownList.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

using namespace screens;

namespace
{
const int kKeyTab = 9;
const int kKeyShift = 16;
const int kKeyControl = 17;
const int kKeyEscape = 27;
// Letter keys carry the code of their capital letter, so 69 is 'E'; digit keys follow the same
// rule, which lets HandleDeveloperKeys compare them with '0' to '9'.
const int kKeyE = 69;
const int kKeyQ = 81;
const int kKeyR = 82;
const int kKeyS = 83;
const int kKeyT = 84;

// An unset hook counts as a closed console, so input is held back only when the hook exists and
// answers true.
bool ConsoleOpen()
{
    ScreenManagerServices& services = ScreenManager_Services();
    return CV_HookSet(services.isConsoleOpen, "ScreenManagerServices.isConsoleOpen") &&
           services.isConsoleOpen();
}

bool IsPointerEvent(uint32_t type)
{
    return type == CV_EVENT_POINTER_MOVED || type == CV_EVENT_POINTER_PRESSED ||
           type == CV_EVENT_POINTER_RELEASED;
}

// Reads the key index out of the event's payload, so it is meaningful for key events only; the
// callers here test the type before calling it.
int KeyOf(const cv_event_t* event)
{
    return CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
}

const int kKeyEnter = 13;

// The drop-down list open on the screen that a pressed key belongs to: one the keyboard selector does not
// drive already (it moves the line it hovers with the arrows and picks with its accept key).
UICompDropDownList* OpenListForKeys(Screen* screen, const PointerState* pointers, int pointerCount)
{
    // The null tests sit in the loop condition, so a missing screen or UI set gives no passes and
    // the function returns null. A non-null result therefore also proves that the screen and its
    // uiSet exist, which HandleInputEvent relies on.
    for (int i = 0; screen != nullptr && screen->uiSet != nullptr && i < screen->uiSet->comps.count; ++i)
    {
        auto* list = dynamic_cast<UICompDropDownList*>(screen->uiSet->comps[i]);
        if (list == nullptr || !list->open || !list->IsVisible())
        {
            continue;
        }
        for (int p = 0; p < pointerCount && p < 16; ++p)
        {
            // A selector hovering this list already moves its line, so handing it the keys as well
            // would move it twice. The search ends here instead of trying later components.
            if (pointers[p].isSelector && pointers[p].active && pointers[p].hoveredComp == list)
            {
                return nullptr;
            }
        }
        return list;
    }
    return nullptr;
}

// Calls a script function of the set and tells whether the call went through. On false for a
// missing function, VM or call table, result is left untouched, so callers must read it only after
// true. A count of 0 may go with null values, as the OnBackAction call does.
bool CallInts(UISet* set, bool defined, const char* function, const int* values, int count, bool* result)
{
    ScreenScriptCalls* calls = ScreenManager_GetScriptCalls();
    if (!defined || set == nullptr || set->scriptVM == nullptr || calls == nullptr)
    {
        return false;
    }
    return calls->CallWithInts(set->scriptVM, function, values, count, result);
}

// The back key (Escape, a pad's B) is heard like a button: the menus' "back" sound.
void PlayBackSound()
{
    cv_api_t* api = Api();
    if (api == nullptr || api->audio == nullptr || api->audio->GetSound == nullptr)
    {
        return;
    }
    // Without a sound of this name the back action simply stays silent; it is never held up by
    // audio.
    cv_sound_t* sound = api->audio->GetSound("sfx/ui/back");
    if (sound == nullptr)
    {
        return;
    }
    ScreenManagerServices& services = ScreenManager_Services();
    // The game's own playSound hook comes first; the engine's audio table is only the fallback.
    if (CV_HookSet(services.playSound, "ScreenManagerServices.playSound"))
    {
        services.playSound(sound);
    }
    else if (api->audio->PlaySound != nullptr)
    {
        api->audio->PlaySound(sound, 1.0f, 0.0f, 1.0f);
    }
}
} // namespace

// Tells whether a key index is one that can move the on-screen selector. Each device's range
// counts only while that device is supported, so arrow codes are refused when keyboardSupported is
// off.
bool ScreenManager::IsNavigationInput(int inputIndex)
{
    if (keyboardSupported && inputIndex >= 37 && inputIndex <= 40)
    {
        return true;
    }
    if (gamepadSupported)
    {
        for (int p = 0; p < 4; ++p)
        {
            // Pads repeat the same layout 64 indices apart. For p = 1, g is 64 and the accepted
            // indices are 868, 869, 874 to 877 and 890 to 893.
            int g = 64 * p;
            if (inputIndex == 804 + g || inputIndex == 805 + g ||
                (inputIndex >= 810 + g && inputIndex <= 813 + g) ||
                (inputIndex >= 826 + g && inputIndex <= 829 + g))
            {
                return true;
            }
        }
    }
    return false;
}

// Runs before the event is dispatched to a screen and brings the pointer records up to date, so
// that components and scripts see the current position, press state and focus. HandleInputEvent
// skips it while input is disabled or an editor sub-screen is open.
void ScreenManager::PreDispatch(cv_event_t* event)
{
    uint32_t type = event->type;
    if (!editorMode)
    {
        for (int i = 0; i < pointerCount && i < 16; ++i)
        {
            UIComp* focused = pointers[i].focusedComp;
            // Focused components hear the event here first, ahead of the round over visible and
            // active components in DispatchInputEventToScreen.
            if (focused != nullptr && focused->IsInteractive())
            {
                focused->OnInputEvent(event);
            }
        }
    }
    Screen* top = GetTopScreen();
    // The UI editor steps its selection with TAB itself; the focus cycling would step a second time.
    if (!editorMode && IsDeveloperMode() && type == CV_EVENT_KEY_DOWN && KeyOf(event) == kKeyTab &&
        top != nullptr && top->enterDone && top->uiSet != nullptr)
    {
        PointerState& p0 = pointers[0];
        Array<UIComp*>& comps = top->uiSet->comps;
        // A component can take the focus only if it is interactive and reachable with the input
        // source pointer 0 is using.
        auto eligible = [&](UIComp* c)
        { return c->IsInteractive() && c->IsAccessibleWithInterface(p0.inputSource); };
        // Focus left on a component that has since become ineligible is dropped, so the step does
        // not start from it.
        if (p0.focusedComp != nullptr && !eligible(p0.focusedComp))
        {
            p0.focusedComp = nullptr;
        }
        int current = -1;
        for (int i = 0; i < comps.count; ++i)
        {
            if (comps[i] == p0.focusedComp)
            {
                current = i;
            }
        }
        if (current < 0)
        {
            for (int i = 0; i < comps.count && current < 0; ++i)
            {
                current = eligible(comps[i]) ? i : -1;
            }
        }
        UIComp* result = current >= 0 ? comps[current] : nullptr;
        bool back = IsKeyHeld(kKeyShift);
        // Steps forward, or backward with Shift held, to the next eligible component. It does not
        // wrap: with focus on index 4 and nothing eligible after it, result stays at index 4 and
        // that component is focused again.
        for (int i = current + (back ? -1 : 1); current >= 0 && i >= 0 && i < comps.count; i += back ? -1 : 1)
        {
            if (eligible(comps[i]))
            {
                result = comps[i];
                break;
            }
        }
        if (result != nullptr)
        {
            MoveCursorToComp(&p0, result);
            SetCursorFocus(&p0, result);
            PressComponent(&p0, result);
        }
    }
    if (type == CV_EVENT_POINTER_MOVED)
    {
        mouseCursorEnabled = true;
        PointerState& p0 = pointers[0];
        p0.x = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
        p0.y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
        // On a touch device a move without a button down gets the hover age 96 at once, the same
        // value a release sets below; in other cases a move resets the age to 0.
        p0.hoverAge = touchSupported && !p0.buttonDown ? 96.0f : 0.0f;
        if (!editorMode && p0.active)
        {
            // Dragging goes to the component that was pressed, even if the pointer has since left
            // it, while hovering goes to the one under the pointer. Both may be the same component
            // and then get both calls.
            if (p0.pressedComp != nullptr)
            {
                p0.pressedComp->OnDrag(&p0, UIPoint{p0.x, p0.y});
            }
            if (p0.hoveredComp != nullptr)
            {
                p0.hoveredComp->OnHover(UIPoint{p0.x, p0.y});
            }
        }
    }
    // Only the left button of pointer index 0 drives record 0. Other buttons and fingers leave it
    // alone but still reach the components and scripts as events.
    if ((type == CV_EVENT_POINTER_PRESSED || type == CV_EVENT_POINTER_RELEASED) &&
        CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON) == CV_INPUT_MOUSE_BUTTON_LEFT &&
        CV_EventGet<int8_t>(event, CV_EVENT_AT_POINTER_INDEX) == 0)
    {
        PointerState& p0 = pointers[0];
        p0.x = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
        p0.y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
        if (type == CV_EVENT_POINTER_PRESSED)
        {
            p0.active = true;
            p0.armed = true;
            p0.buttonDown = true;
            p0.hoverAge = 0;
            // A zero time step applies the new press to the pointer records at once, without
            // waiting for the next frame, so the dispatch that follows sees the result.
            UpdatePointers(0.0f);
        }
        else
        {
            p0.buttonDown = false;
            UpdatePointers(0.0f);
            if (touchSupported)
            {
                // Set after UpdatePointers, so the release itself is still processed with the old
                // hover age.
                p0.hoverAge = 96.0f;
            }
        }
    }
}

// Passes one event through a screen in a fixed order: its components, its C++ handler, then its
// event script. The return value is the handler's answer unless a script function was called, in
// which case the last script answer replaces it.
bool ScreenManager::DispatchInputEventToScreen(cv_event_t* event, Screen* screen)
{
    // A screen still entering, leaving or visibly faded gets nothing. The limit of 0.999 instead
    // of 1 tolerates rounding in the fade, and FadeLetsInputIn lets a screen accept input during
    // it.
    if (screen == nullptr || !screen->enterDone || screen->leaving ||
        (screen->alpha < 0.999f && !screen->FadeLetsInputIn()))
    {
        return false;
    }
    UISet* set = screen->uiSet;
    if (set != nullptr)
    {
        for (int i = 0; i < set->comps.count; ++i)
        {
            UIComp* comp = set->comps[i];
            if (comp->IsVisible() && comp->IsActive())
            {
                comp->OnInputEvent(event);
            }
        }
    }
    bool handled = screen->OnInputEvent(event);
    // Read again because the screen's handler may have replaced or removed its UI set; the pointer
    // fetched above must not be used for the script calls.
    set = screen->uiSet;
    if (set == nullptr || inputDisabled)
    {
        return handled;
    }
    bool result = handled;
    uint32_t type = event->type;
    if (type == CV_EVENT_POINTER_MOVED)
    {
        if (mouseSupported)
        {
            mouseCursorEnabled = true;
        }
    }
    else if (type == CV_EVENT_POINTER_RELEASED || type == CV_EVENT_POINTER_PRESSED)
    {
        int button = CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON);
        // The order is the argument order of the script's OnMouseDown and OnMouseUp: button,
        // pointer index, x, y.
        int mouse[4] = {button, CV_EventGet<int8_t>(event, CV_EVENT_AT_POINTER_INDEX),
                        CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X),
                        CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y)};
        bool release = type == CV_EVENT_POINTER_RELEASED;
        if (!release)
        {
            mouseCursorEnabled = true;
        }
        bool answer = false;
        // A mouse button is reported to the script's key functions first and then to the mouse
        // functions. If both exist, the mouse function's answer wins.
        if (CallInts(set, release ? set->hasOnKeyUp : set->hasOnKeyDown, release ? "OnKeyUp" : "OnKeyDown",
                     &button, 1, &answer))
        {
            result = answer;
        }
        if (CallInts(set, release ? set->hasOnMouseUp : set->hasOnMouseDown,
                     release ? "OnMouseUp" : "OnMouseDown", mouse, 4, &answer))
        {
            result = answer;
        }
    }
    else if (type == CV_EVENT_KEY_DOWN)
    {
        int key = KeyOf(event);
        // The first navigation key only switches selector navigation on and is used up, so neither
        // the script nor the back action sees it. Later ones pass through, since the flag is then
        // set.
        if (!selectorNavigationEnabled && (keyboardSupported || gamepadSupported) && IsNavigationInput(key))
        {
            selectorNavigationEnabled = true;
            return true;
        }
        bool answer = false;
        // Ctrl+E is kept from the script because HandleDeveloperKeys uses it to toggle the editor.
        if (!editorMode && !(key == kKeyE && IsKeyHeld(kKeyControl)) &&
            CallInts(set, set->hasOnKeyDown, "OnKeyDown", &key, 1, &answer))
        {
            result = answer;
        }
        // The input source of a back key: 0 means the key is none, 2 is Escape, and 3 to 6 are the
        // B buttons of pads 0 to 3. For example, CV_INPUT_GAMEPAD_B + 64 is pad 1 and gives 4.
        int source = 0;
        if (key == kKeyEscape)
        {
            source = 2;
        }
        for (int p = 0; p < 4; ++p)
        {
            if (key == CV_INPUT_GAMEPAD_B + 64 * p)
            {
                source = p + 3;
            }
        }
        if (source != 0)
        {
            // A source the screen has turned off cannot go back. No sound is played, and false is
            // returned whatever the script answered to the key.
            if (!screen->IsInputSourceEnabled(source))
            {
                return false;
            }
            if (!editorMode)
            {
                PlayBackSound();
            }
            screen->OnBackAction();
            // The UI set is looked up again because OnBackAction may have changed it; the local
            // set could be out of date here.
            if (!editorMode &&
                CallInts(screen->uiSet, screen->uiSet != nullptr && screen->uiSet->hasOnBackAction,
                         "OnBackAction", nullptr, 0, &answer))
            {
                result = answer;
            }
        }
    }
    else if (type == CV_EVENT_KEY_UP)
    {
        int key = KeyOf(event);
        bool answer = false;
        if (!editorMode && CallInts(set, set->hasOnKeyUp, "OnKeyUp", &key, 1, &answer))
        {
            result = answer;
        }
    }
    return result;
}

// Takes one engine event through all its receivers in order: hooks, pointer records, screens or
// editor, program-wide events, developer keys, then text, wheel and hotkeys. It returns 1 for
// input it took, 2 when the exit confirmation is on the stack in answer to event 13, and 0
// otherwise.
int ScreenManager::HandleInputEvent(cv_event_t* event)
{
    if (event == nullptr)
    {
        return 0;
    }
    uint32_t type = event->type;
    // While the console is open, pointer moves, presses and keys belong to it. Other types, such
    // as refresh and display events, must still go through to keep the screens in step.
    if (ConsoleOpen() && (IsPointerEvent(type) || type == CV_EVENT_KEY_DOWN || type == CV_EVENT_KEY_UP))
    {
        return 0;
    }
    ScreenManagerServices& services = ScreenManager_Services();
    // Asked before the screens see the key: a shortcut of the top screen may open another screen.
    const bool developerKeysFree = !KeyIsTakenFromDeveloperKeys(event);
    if (!editorMode && !inputDisabled)
    {
        if (developerKeysFree && type == CV_EVENT_KEY_DOWN && KeyOf(event) == kKeyQ && IsKeyHeld(kKeyControl))
        {
            randomStepMode = !randomStepMode;
        }
        // developerKeysFree is true for every event that is not a key press, so the auto player
        // misses only presses that a text field or the top screen claims.
        if (developerKeysFree &&
            CV_HookSet(services.autoPlayerInputEvent, "ScreenManagerServices.autoPlayerInputEvent"))
        {
            services.autoPlayerInputEvent(event);
        }
        if (CV_HookSet(services.virtualControlsInputEvent, "ScreenManagerServices.virtualControlsInputEvent"))
        {
            services.virtualControlsInputEvent(event);
        }
    }
    if (type == CV_EVENT_REFRESH)
    {
        for (Screen* screen : stack)
        {
            if (screen->preloaded)
            {
                // The refresh is only requested here; screens that are not preloaded are passed
                // over.
                screen->refreshRequested = true;
            }
        }
    }
    if (!inputDisabled && !(editorMode && editorSubScreens.count > 0))
    {
        PreDispatch(event);
    }
    if (editorMode)
    {
        // An isolated component gets the event alone, and the editor's sub-screens do not hear it.
        // Without one, the last sub-screen in the array gets it.
        if (editorIsolated != nullptr)
        {
            editorIsolated->OnEditorInputEvent(event);
        }
        else if (editorSubScreens.count > 0)
        {
            Screen* sub = editorSubScreens[editorSubScreens.count - 1];
            if (sub->enterDone && !sub->leaving)
            {
                if (sub->uiSet != nullptr)
                {
                    for (int i = 0; i < sub->uiSet->comps.count; ++i)
                    {
                        sub->uiSet->comps[i]->OnInputEvent(event);
                    }
                }
                if (sub->OnInputEvent(event))
                {
                    // An event the sub-screen handled ends here, so the developer keys and the
                    // editor's own handler below do not act on it too.
                    return 1;
                }
            }
        }
    }
    else if (allScreensPreloaded && stack.count > 0)
    {
        // An open list has the keys as it has the pointer: the arrows, page keys, Home and End move its line,
        // Enter picks it as a click on it does, Escape closes it; the screen behind hears none of them.
        Screen* top = GetTopScreen();
        UICompDropDownList* openList =
            type == CV_EVENT_KEY_DOWN && !inputDisabled ? OpenListForKeys(top, pointers, pointerCount) : nullptr;
        if (openList != nullptr && KeyOf(event) == kKeyEnter)
        {
            // The top screen is known to exist here, because OpenListForKeys finds no list without
            // one. Returning at once keeps Enter from also triggering a hotkey or an edit box.
            FocusAndClickComponent(openList, top->uiSet, &pointers[0]);
            return 1;
        }
        // A key the list does not use makes OnKeyDown answer false and goes on to the screen as
        // usual.
        if (openList != nullptr && openList->OnKeyDown(KeyOf(event)))
        {
            return 1;
        }
        // The answer is not used, so a key that the screen or its script handled still reaches the
        // hotkeys and edit boxes further down.
        DispatchInputEventToScreen(event, top);
        if (type == CV_EVENT_SOCIAL_POST)
        {
            Array<Screen*> copy = stack;
            // The last entry is left out because the top screen has just had the event. The loop
            // walks the copy, since a handler may push or pop screens.
            for (int i = 0; i < copy.count - 1; ++i)
            {
                DispatchInputEventToScreen(event, copy[i]);
            }
        }
    }
    if (type == CV_EVENT_DISPLAY_REINITIALIZE && CV_EventGet<uint8_t>(event, CV_EVENT_AT_FLAG) != 0)
    {
        cv_program_t* program = Framework_GetProgram();
        // In resize or editor mode the window has the desktop's size while width and height hold
        // the size being tried out. Taking the program's parameters here would overwrite that
        // trial size.
        if (resizeMode || editorMode || program == nullptr)
        {
            SetResolution(width, height);
        }
        else
        {
            SetResolution(program->parameters.width, program->parameters.height);
        }
        Array<Screen*> copy = stack;
        for (Screen* screen : copy)
        {
            if (screen->preloaded && screen->enterDone)
            {
                screen->OnInputEvent(event);
                // Called after SetResolution, so each screen lays itself out with the width and
                // height now in force.
                screen->OnResolutionChanged(width, height);
            }
        }
    }
    if (((type >= 17 && type <= 20) || type == CV_EVENT_NAMED_MESSAGE) &&
        CV_HookSet(services.serviceResultEvent, "ScreenManagerServices.serviceResultEvent"))
    {
        services.serviceResultEvent(event);
    }
    if (type == CV_EVENT_SOCIAL_POST && services.socialDataEvent != nullptr)
    {
        services.socialDataEvent(event);
    }
    if (type == CV_EVENT_FOCUS)
    {
        // The flag is inverted: 0 means the application is active, any other value that it is not.
        applicationActive = CV_EventGet<uint8_t>(event, CV_EVENT_AT_FLAG) == 0;
        if (applicationActive && CV_HookSet(services.refreshNews, "ScreenManagerServices.refreshNews"))
        {
            services.refreshNews();
        }
    }
    if (IsDeveloperMode())
    {
        // Runs after the screens have had the event but uses the answer taken before them. Asking
        // again here could consult a different top screen, one the same key has just opened.
        HandleDeveloperKeys(event, developerKeysFree);
    }
    if (type == 13)
    {
        skipNextFrameTime = true;
        Screen* confirmation = Screen::FindScreen("ExitConfirmation");
        if (confirmation == nullptr || !confirmation->preloaded)
        {
            return 0;
        }
        // No confirmation is put over the loading screen; the answer is 0, as it is when the
        // confirmation screen is missing or not preloaded.
        if (IsScreenInStackByName("Loading"))
        {
            return 0;
        }
        // A repeated request while the confirmation is showing still answers 2 but does not push
        // it a second time.
        if (IsScreenInStack(confirmation))
        {
            return 2;
        }
        PushScreen(confirmation, 0);
        return 2;
    }
    if (type == CV_EVENT_POINTER_MOVED)
    {
        return inputDisabled ? 0 : 1;
    }
    if (editorMode || inputDisabled)
    {
        return 0;
    }
    // Fetched anew because the dispatch and the developer keys above may have changed the stack.
    Screen* top = GetTopScreen();
    bool topReady = top != nullptr && top->enterDone && !top->leaving && top->FadeLetsInputIn();
    if (type == CV_EVENT_CHARACTER && topReady)
    {
        int character = CV_EventGet<uint8_t>(event, CV_EVENT_AT_CHARACTER);
        for (int i = 0; i < pointerCount && i < 16; ++i)
        {
            UIComp* focused = pointers[i].focusedComp;
            if (focused != nullptr && focused->type == UICOMP_EDITBOX)
            {
                focused->OnCharacter(character);
                // Told after the box has had the character, so the screen reacts to the updated
                // box.
                top->OnEditboxInput(focused, character);
                // Stops at the first pointer that focuses an edit box, so two pointers on the same
                // box do not type the character twice.
                break;
            }
        }
        return 1;
    }
    if (type == CV_EVENT_MOUSE_WHEEL && topReady)
    {
        int delta = CV_EventGet<int16_t>(event, CV_EVENT_AT_WHEEL_DELTA);
        for (int i = 0; i < pointerCount && i < 16; ++i)
        {
            PointerState& p = pointers[i];
            if (p.inputSource != 1 || top->uiSet == nullptr)
            {
                continue;
            }
            // Goes from the last component to the first and stops at the first one under the
            // pointer whose OnMouseWheel answers true. One that answers false lets the wheel
            // through to those before it.
            for (int j = top->uiSet->comps.count - 1; j >= 0; --j)
            {
                UIComp* comp = top->uiSet->comps[j];
                if (comp->IsVisible() && comp->IsActive() && comp->ContainsPoint(UIPoint{p.x, p.y}) &&
                    comp->OnMouseWheel(delta))
                {
                    break;
                }
            }
        }
        return 1;
    }
    if (type == CV_EVENT_KEY_DOWN && topReady)
    {
        int key = KeyOf(event);
        if (top->uiSet != nullptr)
        {
            for (UIComp* comp : top->uiSet->comps)
            {
                // A hotkey of 0 means none, so the zero test keeps components without one from
                // matching a key index of 0.
                if (comp->hotkey != 0 && comp->hotkey == key && comp->featuresSatisfied)
                {
                    // Shows the component as fully hovered and pressed, so that a hotkey looks
                    // like a real click.
                    comp->hoverAmount = 1.0f;
                    comp->pressAmount = 1.0f;
                    if (comp->snd_press != nullptr)
                    {
                        if (CV_HookSet(services.playSound, "ScreenManagerServices.playSound"))
                        {
                            services.playSound(comp->snd_press);
                        }
                        else if (Api() != nullptr && Api()->audio != nullptr &&
                                 Api()->audio->PlaySound != nullptr)
                        {
                            Api()->audio->PlaySound(comp->snd_press, 1.0f, 0.0f, 1.0f);
                        }
                    }
                    FocusAndClickComponent(comp, top->uiSet, &pointers[0]);
                    // Only the first match is clicked. Leaving at once also matters because the
                    // click may change the component list being walked.
                    break;
                }
            }
        }
        for (int i = 0; i < pointerCount && i < 16; ++i)
        {
            UIComp* focused = pointers[i].focusedComp;
            if (focused != nullptr && focused->type == UICOMP_EDITBOX)
            {
                focused->OnKeyDown(key);
            }
        }
        return 1;
    }
    if (type == CV_EVENT_CONSOLE_COMMAND && IsDeveloperMode())
    {
        const char* text = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1);
        // Matched without regard to case, so "FastForward" works too; it flips the same mode as
        // Ctrl+Q.
        if (text != nullptr && strcasecmp(text, "fastforward") == 0)
        {
            randomStepMode = !randomStepMode;
            UI_Log(1, "Autoplayer toggled to %d", randomStepMode ? 1 : 0);
            return 1;
        }
    }
    return 0;
}

// Records an animated change from the current size to w by h. Sizes that are zero or negative are
// ignored, which also catches typed text without a number, and so is a repeat of the present
// target, which would otherwise restart the animation.
void ScreenManager::StartResolutionChange(int w, int h)
{
    if (w > 0 && h > 0 && (w != resizeTo[0] || h != resizeTo[1]))
    {
        resizeFrom[0] = width;
        resizeFrom[1] = height;
        resizeTo[0] = w;
        resizeTo[1] = h;
        resizeAnimTime = 0.001f;
    }
}

// Tells whether a key press belongs to a text field or to a shortcut of the top screen. Other
// event types are never taken, and the type test must come first because KeyOf needs a key event.
bool ScreenManager::KeyIsTakenFromDeveloperKeys(const cv_event_t* event)
{
    if (event->type != CV_EVENT_KEY_DOWN)
    {
        return false;
    }
    Screen* top = GetTopScreen();
    return TextFieldHasKeyboard() || (top != nullptr && top->OwnsShortcutKey(KeyOf(event)));
}

// Handles the developer shortcuts, then passes the event to the editor or console text to the
// script. Only the shortcuts depend on developerKeysFree; the editor gets the event either way.
void ScreenManager::HandleDeveloperKeys(cv_event_t* event, bool developerKeysFree)
{
    uint32_t type = event->type;
    if (type == CV_EVENT_KEY_DOWN && developerKeysFree)
    {
        int key = KeyOf(event);
        bool control = IsKeyHeld(kKeyControl);
        cv_program_t* program = Framework_GetProgram();
        if (control && key == kKeyS && !editorMode)
        {
            for (Screen* screen : stack)
            {
                screen->OnDeveloperModeChanged(true);
            }
            DataManager* data = DataManager::GetFrameworkInstance();
            DMDatabase* database = data != nullptr ? data->GetDatabase("res://developer.xml") : nullptr;
            DMArray* sizes = database != nullptr ? database->GetArray("SCREENSHOTS") : nullptr;
            if (sizes == nullptr)
            {
                UI_Report(
                    0, "Screenshot sizes can be defined in developer.xml array as follows:\n\n<array "
                       "id=\"SCREENSHOTS\">\n <node width=\"1024\" height=\"768\" />\n <node width=\"960\" "
                       "height=\"640\" />\n</array>");
            }
            else
            {
                ScreenManagerServices& services = ScreenManager_Services();
                for (int i = 0; i < sizes->GetNumberOfNodes(); ++i)
                {
                    DMNode* node = sizes->GetNodeByIndex(i);
                    const char* w = node->GetValue("width");
                    const char* h = node->GetValue("height");
                    // A missing or non-numeric attribute becomes 0 and is passed on like that to
                    // the screenshot call.
                    int sw = w != nullptr ? atoi(w) : 0;
                    int sh = h != nullptr ? atoi(h) : 0;
                    if (services.saveScreenshot != nullptr)
                    {
                        services.saveScreenshot(sw, sh);
                    }
                    else
                    {
                        SaveScreenshot(sw, sh);
                    }
                }
            }
            if (database != nullptr)
            {
                // Released only after the loop, since the sizes array, its nodes and their strings
                // come from this database. It stands outside the branches so that a file without a
                // SCREENSHOTS array is released as well.
                data->ReleaseDatabase(database);
            }
            // Ends the state announced before the screenshots. It must run on each path, or the
            // screens would stay in developer mode.
            for (Screen* screen : stack)
            {
                screen->OnDeveloperModeChanged(false);
            }
        }
        bool displayStep = false;
        if (control && key == kKeyE)
        {
            editorMode = !editorMode;
            // Press, hover and focus from one mode must not carry over into the other.
            ResetPointerStates();
            resolutionChanged = true;
            editorIsolated = nullptr;
            // A selection is kept across the toggle only while its owner is still the top screen.
            if (editorSelected != nullptr && editorSelected->ownerScreen != GetTopScreen())
            {
                editorSelected = nullptr;
            }
            displayStep = true;
        }
        if (control && key == kKeyR)
        {
            resizeMode = !resizeMode;
            resolutionChanged = true;
            displayStep = true;
        }
        if (displayStep)
        {
            CallExtension("ClipCursor", "0");
            const char* dw = CallExtension("PlatformInfo", "DesktopWidth");
            const char* dh = CallExtension("PlatformInfo", "DesktopHeight");
            int desktopW = dw != nullptr ? atoi(dw) : 0;
            int desktopH = dh != nullptr ? atoi(dh) : 0;
            // A platform without the answer (or with no number in it) gets the usual desktop size.
            if (desktopW <= 0 || desktopH <= 0)
            {
                desktopW = 1230;
                desktopH = 768;
            }
            // Applies the trial size and runs a zero-length update before the window is rebuilt,
            // so the screens already match it when the display event arrives.
            SetResolution(width, height);
            Update(0.0f);
            CallExtension("Hacks", "AllowAllResolutions");
            cv_api_t* api = Api();
            if (api != nullptr && api->ReinitializeWithParameters != nullptr && program != nullptr)
            {
                // Works on a copy, so only the window mode and size differ from the program's
                // present parameters.
                cv_parameters_t parameters = program->parameters;
                parameters.windowed = 1;
                parameters.width = desktopW;
                parameters.height = desktopH;
                api->ReinitializeWithParameters(&parameters);
            }
        }
        // Makes the trial size the real window size. It needs an earlier Ctrl+E or Ctrl+R, which
        // set resolutionChanged, and a size that differs: with a 1230 by 768 window and a trial of
        // 1024 by 768, the window is rebuilt at 1024 by 768.
        if (control && key == kKeyT && resolutionChanged && program != nullptr &&
            (program->parameters.width != width || program->parameters.height != height))
        {
            // Both modes are switched off before the rebuild, so the display event that follows
            // takes its size from the program's parameters.
            resizeMode = false;
            editorMode = false;
            SetResolution(width, height);
            CallExtension("Hacks", "AllowAllResolutions");
            cv_api_t* api = Api();
            if (api != nullptr && api->ReinitializeWithParameters != nullptr)
            {
                cv_parameters_t parameters = program->parameters;
                parameters.windowed = 1;
                parameters.width = width;
                parameters.height = height;
                api->ReinitializeWithParameters(&parameters);
            }
        }
        // Digits typed into the text prompt (the custom size itself) are no size keys.
        if (resizeMode && key >= '0' && key <= '9' && !IsScreenInStackByName("TextPrompt"))
        {
            // Indexed by the digit, with the landscape width first. Entry 0 is never applied,
            // because '0' asks for a custom size instead.
            static const int kSizes[10][2] = {{0, 0},      {640, 640},  {854, 640},  {960, 640},
                                              {1136, 640}, {1384, 640}, {1494, 640}, {1024, 768},
                                              {1280, 720}, {1920, 1080}};
            // Turns a pair around for portrait games: key '3' gives 960 by 640 when the reference
            // size is landscape or square, and 640 by 960 otherwise. The prompt's callback holds
            // its own copy, which stays usable after this method returns, but the manager it
            // points to must still exist.
            auto change = [this](int first, int second)
            {
                bool landscape = referenceWidth >= referenceHeight;
                StartResolutionChange(landscape ? first : second, landscape ? second : first);
            };
            if (key != '0')
            {
                change(kSizes[key - '0'][0], kSizes[key - '0'][1]);
            }
            else
            {
                String current = String::Format("%dx%d", width, height);
                // The answer may come later, from the game's own prompt.
                Screens_AskText("EditValue: Enter custom resolution", current.CStr(),
                                [change](const char* typed)
                                {
                                    // Splits the text at the first 'x': "800x600" gives 800 and
                                    // 600, while "800" alone gives 800 and the default 480. Parts
                                    // of 512 characters or more fall back to 640 and 480.
                                    const char* x = strchr(typed, 'x');
                                    size_t firstLength = x != nullptr ? (size_t)(x - typed) : strlen(typed);
                                    int first = firstLength >= 512 ? 640 : atoi(typed);
                                    int second = 480;
                                    if (x != nullptr)
                                    {
                                        const char* x2 = strchr(x + 1, 'x');
                                        size_t secondLength =
                                            x2 != nullptr ? (size_t)(x2 - x - 1) : strlen(x + 1);
                                        // atoi stops at the first character that is no digit, so
                                        // "800x600x2" still gives 600; the second 'x' serves only
                                        // to measure the length.
                                        second = secondLength >= 512 ? 480 : atoi(x + 1);
                                    }
                                    change(first, second);
                                });
            }
        }
    }
    ScreenManagerServices& services = ScreenManager_Services();
    // The mode is read after the shortcuts, so the Ctrl+E press that opens the editor is also the
    // first event its handler receives.
    if (editorMode)
    {
        if (services.handleEditorInputEvent != nullptr)
        {
            services.handleEditorInputEvent(event);
        }
        else
        {
            HandleEditorInputEvent(event);
        }
    }
    else if (type == CV_EVENT_CONSOLE_COMMAND)
    {
        // Console text runs as main script code only outside the editor; in the editor the event
        // goes to its handler instead.
        const char* text = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1);
        if (text != nullptr && ScreenManager_GetScriptCalls() != nullptr)
        {
            ScreenManager_GetScriptCalls()->ExecMainString(text);
        }
    }
}
