/*
 * Turns SDL's mouse, touch, keyboard, wheel and controller input into the engine's events, key
 * states and axis values, and hands them to the callbacks of a sink. Mouse and finger events
 * arrive one at a time through CVI_PlatformHandleInputEvent, which keeps the held touches in the
 * slots of the caller's input record. Buttons and sticks of controllers are polled instead:
 * CVI_PlatformPollGamepads reads the open ones into plain records and
 * CVI_PlatformPollGamepadStates passes those on. The table of open controllers and the motion
 * state are globals without a lock. Motion readings are refused until
 * CVI_PlatformStartMotionSensors has been called.
 */
#include "cv/PlatformInput.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "cv/PlatformLinux.h"
#include "cv/PlatformServices.h"

namespace
{
// The mouse's slot handle; finger ids come from SDL and are kept apart by the slot's kind.
const int64_t kMouseHandle = INT64_MIN;
// Up to this many controllers are read; later ones would land beyond the input tables.
const int kMaxGamepads = 16;

// Open controllers, packed from 0 to g_gamepadCount - 1 with no gaps. The position in this table
// is the player number. An entry holds an SDL handle opened in CVI_PlatformOpenGamepad and given
// back by one of the two close functions.
SDL_GameController* g_gamepads[kMaxGamepads];
int g_gamepadCount = 0;

// Motion sensors: asked for once by the game; the attitude is summed from the gyro's turn rates.
bool g_motionStarted = false;
// Stays true once a controller's sensor has been switched on, even if that controller leaves; only
// the reset clears it.
bool g_motionSensorSeen = false;
bool g_noMotionLogged = false;
// In radians, each angle wrapped to the range from -pi to pi. It is relative to how the pad was
// held when summing began, since nothing here supplies an absolute reference.
float g_attitude[3] = {0, 0, 0}; // pitch, yaw, roll
// Time of the last gyro reading in microseconds; 0 means there has been none, so the next one adds
// no turn.
uint64_t g_lastGyroUs = 0;

// Acceleration and gyro on of one controller; true when it has either.
bool EnableMotionSensors(SDL_GameController* controller)
{
    // Both sensors are tried whatever the first one answers, so a controller with only one of them
    // still counts.
    bool any = false;
    for (SDL_SensorType type : {SDL_SENSOR_ACCEL, SDL_SENSOR_GYRO})
    {
        if (SDL_GameControllerHasSensor(controller, type) &&
            SDL_GameControllerSetSensorEnabled(controller, type, SDL_TRUE) == 0)
        {
            any = true;
        }
    }
    return any;
}

// Callers name T themselves, so the value is converted to the field's own type before it is
// stored.
template <typename T> void Put(cv_event_t* event, int offset, T value)
{
    CV_EventSet<T>(event, offset, value);
}

// Like the helpers below, it does nothing when the sink or this one callback is missing, so a sink
// may fill in just the callbacks it wants. The event is a local of the caller: the pointer is good
// only during the call.
void ProcessNow(const cv_platform_input_sink_t* sink, cv_event_t* event)
{
    if (sink != nullptr && sink->ProcessInputEvent != nullptr)
    {
        sink->ProcessInputEvent(sink->user, event);
    }
}

void PostTouch(const cv_platform_input_sink_t* sink, const cv_event_t* event)
{
    if (sink != nullptr && sink->PostTouchEvent != nullptr)
    {
        sink->PostTouchEvent(sink->user, event);
    }
}

// Writes a state directly, unlike PostKeyState, which reports a change. The values passed from
// here are 0 for released or absent, 1 for a connected controller, 2 for a touch that begins and 3
// for the pause key.
void SetKeyState(const cv_platform_input_sink_t* sink, int index, uint32_t state)
{
    if (sink != nullptr && sink->SetKeyState != nullptr)
    {
        sink->SetKeyState(sink->user, index, state);
    }
}

void SetAxis(const cv_platform_input_sink_t* sink, int index, float value)
{
    if (sink != nullptr && sink->SetAxisValue != nullptr)
    {
        sink->SetAxisValue(sink->user, index, value);
    }
}

void PostKeyState(const cv_platform_input_sink_t* sink, int index, bool pressed)
{
    if (sink != nullptr && sink->PostKeyStateChange != nullptr)
    {
        sink->PostKeyStateChange(sink->user, index, pressed);
    }
}

void ProcessCharacter(const cv_platform_input_sink_t* sink, uint8_t character)
{
    cv_event_t event;
    CVI_PlatformInitEvent(&event, CV_EVENT_CHARACTER);
    Put<uint8_t>(&event, CV_EVENT_AT_CHARACTER, character);
    ProcessNow(sink, &event);
}

void ProcessKey(const cv_platform_input_sink_t* sink, uint32_t type, int index)
{
    cv_event_t event;
    CVI_PlatformInitEvent(&event, type);
    Put<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, index);
    ProcessNow(sink, &event);
}

// Gives the slot that holds the handle, or -1. The used flag has to be checked as well, because a
// freed slot keeps handle 0 and a finger whose id is 0 would otherwise match it.
int FindSlot(const cv_platform_input_t* input, int64_t handle)
{
    for (int i = 0; i < CV_PLATFORM_TOUCH_SLOTS; ++i)
    {
        if (input->slots[i].used && input->slots[i].handle == handle)
        {
            return i;
        }
    }
    return -1;
}

// The handle serves only to tell mouse from finger; the engine sees the slot number. Coordinates
// are cut toward zero to whole pixels, so 10.9 becomes 10. Moves pass button 0.
void PostPointer(const cv_platform_input_sink_t* sink, uint32_t type, int slot, float x, float y,
                 uint16_t button, int64_t handle)
{
    cv_event_t event;
    CVI_PlatformInitEvent(&event, type);
    Put<uint8_t>(&event, CV_EVENT_AT_POINTER_DEVICE,
                 handle == kMouseHandle ? CV_POINTER_DEVICE_MOUSE : CV_POINTER_DEVICE_FINGER);
    Put<int8_t>(&event, CV_EVENT_AT_POINTER_INDEX, static_cast<int8_t>(slot));
    Put<int32_t>(&event, CV_EVENT_AT_POINTER_X, static_cast<int32_t>(x));
    Put<int32_t>(&event, CV_EVENT_AT_POINTER_Y, static_cast<int32_t>(y));
    Put<uint16_t>(&event, CV_EVENT_AT_POINTER_BUTTON, button);
    PostTouch(sink, &event);
}

// Only the first slots have a button in the pointer blocks; past them the indices belong to the gamepads
// (slot 14 would be pad 0's d-pad up), so the later slots post their events without a key state.
void SetTouchKeyState(const cv_platform_input_sink_t* sink, int slot, uint32_t state)
{
    if (slot < CV_INPUT_POINTER_COUNT)
    {
        SetKeyState(sink, CV_PLATFORM_POINTER_BUTTON_BASE + CV_INPUT_POINTER_STRIDE * slot, state);
    }
}

// A touch begins in the lowest free slot; with every slot held it is ignored.
void TouchBegan(cv_platform_input_t* input, const cv_platform_input_sink_t* sink, int64_t handle, float x,
                float y)
{
    for (int i = 0; i < CV_PLATFORM_TOUCH_SLOTS; ++i)
    {
        cv_platform_touch_slot_t& slot = input->slots[i];
        if (slot.used)
        {
            continue;
        }
        // The slot stays taken until TouchEnded gets the same handle, so a finger keeps its
        // pointer number for the whole touch even when lower slots become free.
        slot.used = true;
        slot.handle = handle;
        slot.x = x;
        slot.y = y;
        SetTouchKeyState(sink, i, 2);
        PostPointer(sink, CV_EVENT_POINTER_PRESSED, i, x, y, CV_PLATFORM_TOUCH_BUTTON, handle);
        return;
    }
}

// A handle without a slot is dropped silently. That happens to a finger that came down while every
// slot was held: its moves and its release must not reach another pointer.
void TouchMoved(cv_platform_input_t* input, const cv_platform_input_sink_t* sink, int64_t handle, float x,
                float y)
{
    int i = FindSlot(input, handle);
    if (i < 0)
    {
        return;
    }
    input->slots[i].x = x;
    input->slots[i].y = y;
    PostPointer(sink, CV_EVENT_POINTER_MOVED, i, x, y, 0, handle);
}

void TouchEnded(cv_platform_input_t* input, const cv_platform_input_sink_t* sink, int64_t handle, float x,
                float y)
{
    int i = FindSlot(input, handle);
    if (i < 0)
    {
        return;
    }
    // The slot is free before the release is posted. The event therefore takes the handle from the
    // parameter, as the slot's own is already cleared.
    input->slots[i].used = false;
    input->slots[i].handle = 0;
    input->slots[i].x = x;
    input->slots[i].y = y;
    SetTouchKeyState(sink, i, 0);
    PostPointer(sink, CV_EVENT_POINTER_RELEASED, i, x, y, CV_PLATFORM_TOUCH_BUTTON, handle);
}

// The mouse is a touch only while its button is held; with it idle its place still reaches pointer 0 as a
// move without a press (hover, the aim), unless a finger holds pointer 0.
void IdleMouseAt(cv_platform_input_t* input, const cv_platform_input_sink_t* sink, float x, float y)
{
    // The first test matters for the wheel, which also comes here while the left button is held:
    // the mouse then has a slot of its own, and a move on pointer 0 would be a second pointer for
    // the same mouse.
    if (FindSlot(input, kMouseHandle) >= 0 || input->slots[0].used)
    {
        return;
    }
    // Only the place is stored. The slot stays unused, so the next touch can still take it.
    input->slots[0].x = x;
    input->slots[0].y = y;
    PostPointer(sink, CV_EVENT_POINTER_MOVED, 0, x, y, 0, kMouseHandle);
}

// The engine's code of a mouse button other than the left one (511 right, 512 middle, 513 on the extra
// ones), 0 past the eight it keeps.
uint16_t OtherMouseButtonCode(uint8_t button)
{
    switch (button)
    {
    case SDL_BUTTON_RIGHT:
        return CV_INPUT_MOUSE_BUTTON_RIGHT;
    case SDL_BUTTON_MIDDLE:
        return CV_INPUT_MOUSE_BUTTON_RIGHT + 1;
    default:
        break;
    }
    // SDL counts the extra buttons on from 4 (X1); the engine's buttons 3 to 7 are 513 to 517.
    const int code = CV_INPUT_MOUSE_BUTTON_RIGHT + 2 + (button - SDL_BUTTON_X1);
    // With the right button at 511, X1 (4) gives 511 + 2 + 0 = 513 and button 8 gives 517; higher
    // ones give 0. A button below X1 that reaches this line, such as the left one, gives 0 too.
    return button >= SDL_BUTTON_X1 && code <= CV_INPUT_MOUSE_BUTTON_LAST ? static_cast<uint16_t>(code) : 0;
}

// The other buttons take no touch slot: a press or release of the mouse's pointer (its slot while the left
// button holds one, else pointer 0) with the button's code, where the mouse is.
void OtherMouseButton(cv_platform_input_t* input, const cv_platform_input_sink_t* sink, uint8_t button,
                      bool down, float x, float y)
{
    const uint16_t code = OtherMouseButtonCode(button);
    if (code == 0)
    {
        return;
    }
    int slot = FindSlot(input, kMouseHandle);
    if (slot < 0)
    {
        slot = 0;
        // A finger that holds slot 0 keeps its stored place; the event below still carries the
        // mouse's own position and is marked as coming from the mouse.
        if (!input->slots[0].used)
        {
            input->slots[0].x = x;
            input->slots[0].y = y;
        }
    }
    PostPointer(sink, down ? CV_EVENT_POINTER_PRESSED : CV_EVENT_POINTER_RELEASED, slot, x, y, code,
                kMouseHandle);
}

void FingerPosition(const cv_platform_input_t* input, const SDL_TouchFingerEvent& finger, float* x, float* y)
{
    *x = finger.x * static_cast<float>(input->windowWidth) * input->contentScale;
    *y = finger.y * static_cast<float>(input->windowHeight) * input->contentScale;
}

cv_platform_gamepad_element_t ReadButton(SDL_GameController* controller, SDL_GameControllerButton button)
{
    bool down = SDL_GameControllerGetButton(controller, button) != 0;
    return {down ? 1.0f : 0.0f, down};
}

// SDL's axes run from -32768 to 32767, so the lowest value divides to slightly less than -1 and
// has to be clamped. Triggers use only the part from 0 to 1.
float ReadAxis(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    float value = static_cast<float>(SDL_GameControllerGetAxis(controller, axis)) / 32767.0f;
    return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
}

// A stick's axes with y pointing down, shortened to unit length when pushed into a corner.
void NormaliseStick(float xAxis, float yAxis, float* out)
{
    float x = xAxis;
    float y = -yAxis;
    float length = std::sqrt(x * x + y * y);
    // Full right and full up come in as (1, 1), become (1, -1) with length 1.414, and leave as
    // (0.707, -0.707). Shorter vectors pass unchanged, which also keeps a centred stick from being
    // divided by zero.
    if (length > 1.0f)
    {
        x /= length;
        y /= length;
    }
    out[0] = x;
    out[1] = y;
}
} // namespace

// Clears the whole event first, so that a field the caller does not set reads as 0 and not as
// leftover stack data. It must therefore run before any Put.
void CVI_PlatformInitEvent(cv_event_t* event, uint32_t type)
{
    std::memset(event, 0, sizeof(*event));
    event->type = type;
}

// Frees every touch slot without posting releases or clearing key states; the window size and
// content scale in the record are kept.
void CVI_PlatformResetInput(cv_platform_input_t* input)
{
    std::memset(input->slots, 0, sizeof(input->slots));
}

// Translates an SDL key code to the engine's key index; 0 means the key has none, and the callers
// then send no event for it. Left and right modifiers share one index here, and
// CVI_PlatformSidedKeyIndex supplies the one that tells them apart.
int CVI_PlatformKeyIndexFromSDL(int32_t keycode)
{
    // SDL's letter codes are the lower-case ASCII ones and the engine's are upper case: c (99)
    // becomes 65 + 2 = 67.
    if (keycode >= SDLK_a && keycode <= SDLK_z)
    {
        return 'A' + (keycode - SDLK_a);
    }
    // The digits have the same ASCII codes on both sides, 48 to 57. The keypad's digits have
    // indices of their own further down.
    if (keycode >= SDLK_0 && keycode <= SDLK_9)
    {
        return keycode;
    }
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
    {
        return 112 + (keycode - SDLK_F1);
    }
    // SDL's codes for F13 to F24 do not follow on from F12, hence a second range. The engine's
    // indices do run on: F12 is 123, F13 is 124 and F24 is 135.
    if (keycode >= SDLK_F13 && keycode <= SDLK_F24)
    {
        return 124 + (keycode - SDLK_F13);
    }
    switch (keycode)
    {
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_CLEAR:
        return 12;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return 17;
    case SDLK_LALT:
    case SDLK_RALT:
        return 18;
    case SDLK_PAUSE:
        return 19;
    case SDLK_CAPSLOCK:
        return 20;
    case SDLK_ESCAPE:
        return 27;
    case SDLK_SPACE:
        return 32;
    case SDLK_PAGEUP:
        return 33;
    case SDLK_PAGEDOWN:
        return 34;
    case SDLK_END:
        return 35;
    case SDLK_HOME:
        return 36;
    case SDLK_LEFT:
        return 37;
    case SDLK_UP:
        return 38;
    case SDLK_RIGHT:
        return 39;
    case SDLK_DOWN:
        return 40;
    case SDLK_SELECT:
        return 41;
    case SDLK_PRINTSCREEN:
        return 44;
    case SDLK_INSERT:
        return 45;
    case SDLK_DELETE:
        return 46;
    case SDLK_HELP:
        return 47;
    case SDLK_LGUI:
        return 91;
    case SDLK_RGUI:
        return 92;
    case SDLK_KP_0:
        return 96;
    case SDLK_KP_1:
        return 97;
    case SDLK_KP_2:
        return 98;
    case SDLK_KP_3:
        return 99;
    case SDLK_KP_4:
        return 100;
    case SDLK_KP_5:
        return 101;
    case SDLK_KP_6:
        return 102;
    case SDLK_KP_7:
        return 103;
    case SDLK_KP_8:
        return 104;
    case SDLK_KP_9:
        return 105;
    case SDLK_KP_MULTIPLY:
        return 106;
    case SDLK_KP_PLUS:
        return 107;
    case SDLK_KP_COMMA:
        return 108;
    case SDLK_KP_MINUS:
        return 109;
    case SDLK_KP_PERIOD:
        return 110;
    case SDLK_KP_DIVIDE:
        return 111;
    case SDLK_NUMLOCKCLEAR:
        return 144;
    case SDLK_SCROLLLOCK:
        return 145;
    case SDLK_SEMICOLON:
        return 186;
    case SDLK_EQUALS:
        return 187;
    case SDLK_COMMA:
        return 188;
    case SDLK_MINUS:
        return 189;
    case SDLK_PERIOD:
        return 190;
    case SDLK_SLASH:
        return 191;
    case SDLK_BACKQUOTE:
        return 192;
    case SDLK_LEFTBRACKET:
        return 219;
    case SDLK_BACKSLASH:
        return 220;
    case SDLK_RIGHTBRACKET:
        return 221;
    case SDLK_QUOTE:
        return 222;
    case SDLK_APPLICATION:
    case SDLK_MENU:
        return 300;
    case SDLK_VOLUMEUP:
        return 1632;
    case SDLK_VOLUMEDOWN:
        return 1633;
    default:
        return 0;
    }
}

// The extra index of a modifier key by its side, sent after the shared one; 0 for every other key.
// A left Shift thus reports 16 and then 160.
int CVI_PlatformSidedKeyIndex(int32_t keycode)
{
    switch (keycode)
    {
    case SDLK_LSHIFT:
        return 160;
    case SDLK_RSHIFT:
        return 161;
    case SDLK_LCTRL:
        return 162;
    case SDLK_RCTRL:
        return 163;
    case SDLK_LALT:
        return 164;
    case SDLK_RALT:
        return 165;
    default:
        return 0;
    }
}

// Returns true when the event was of a kind taken care of here, even if nothing was sent for it,
// as with a key that has no index. A null sink is allowed: the slots are still kept up to date.
bool CVI_PlatformHandleInputEvent(const SDL_Event* event, cv_platform_input_t* input,
                                  const cv_platform_input_sink_t* sink)
{
    if (event == nullptr || input == nullptr)
    {
        return false;
    }
    // Mouse coordinates arrive in window points; this factor turns them into the drawable pixels
    // the engine's pointers use.
    const float scale = input->contentScale;
    switch (event->type)
    {
    case SDL_CONTROLLERSENSORUPDATE:
        // False until motion has been asked for, so the caller sees the event as not handled.
        return CVI_PlatformHandleSensorEvent(event, sink);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches arrive as fingers; their mouse copies would double them.
        if (event->button.which == SDL_TOUCH_MOUSEID)
        {
            return false;
        }
        if (event->button.button != SDL_BUTTON_LEFT)
        {
            OtherMouseButton(input, sink, event->button.button, event->type == SDL_MOUSEBUTTONDOWN,
                             event->button.x * scale, event->button.y * scale);
            return true;
        }
        if (event->type == SDL_MOUSEBUTTONDOWN)
        {
            TouchBegan(input, sink, kMouseHandle, event->button.x * scale, event->button.y * scale);
        }
        else
        {
            TouchEnded(input, sink, kMouseHandle, event->button.x * scale, event->button.y * scale);
        }
        return true;
    case SDL_MOUSEMOTION:
        if (event->motion.which != SDL_TOUCH_MOUSEID)
        {
            const float x = event->motion.x * scale;
            const float y = event->motion.y * scale;
            // With the left button held, the motion is a drag of the mouse's own slot; otherwise
            // it is a hover on pointer 0.
            if (FindSlot(input, kMouseHandle) >= 0)
            {
                TouchMoved(input, sink, kMouseHandle, x, y);
            }
            else
            {
                IdleMouseAt(input, sink, x, y);
            }
        }
        return true;
    case SDL_MOUSEWHEEL:
    {
        if (event->wheel.which == SDL_TOUCH_MOUSEID)
        {
            return true;
        }
        // The wheel turns where the mouse is, which a window that just got the mouse has not been told yet.
        IdleMouseAt(input, sink, (float)event->wheel.mouseX * scale, (float)event->wheel.mouseY * scale);
        int32_t steps = event->wheel.y;
        // SDL marks the wheel as flipped when the system reverses scrolling; negating the steps
        // gives the same sign for the same turn of the wheel.
        if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        {
            steps = -steps;
        }
        // One step counts 120, so two steps toward the user give -240.
        int32_t delta = steps * 120;
        // The event's field is 16 bits wide. 273 steps still fit at 32760, while 274 would make
        // 32880 and wrap to a negative number in the cast without this limit.
        delta = delta > 32767 ? 32767 : (delta < -32768 ? -32768 : delta);
        cv_event_t wheel;
        CVI_PlatformInitEvent(&wheel, CV_EVENT_MOUSE_WHEEL);
        Put<int16_t>(&wheel, CV_EVENT_AT_WHEEL_DELTA, static_cast<int16_t>(delta));
        // The wheel goes through PostInputEvent, a callback that neither touches nor keys use.
        if (sink != nullptr && sink->PostInputEvent != nullptr)
        {
            sink->PostInputEvent(sink->user, &wheel);
        }
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        float x = 0.0f;
        float y = 0.0f;
        FingerPosition(input, event->tfinger, &x, &y);
        int64_t handle = static_cast<int64_t>(event->tfinger.fingerId);
        // The lowest 64-bit value is reserved for the mouse. A finger with that id is moved up by
        // one, or it would be posted as the mouse and share its slot.
        if (handle == kMouseHandle)
        {
            handle = kMouseHandle + 1;
        }
        if (event->type == SDL_FINGERDOWN)
        {
            TouchBegan(input, sink, handle, x, y);
        }
        else if (event->type == SDL_FINGERMOTION)
        {
            TouchMoved(input, sink, handle, x, y);
        }
        else
        {
            TouchEnded(input, sink, handle, x, y);
        }
        return true;
    }
    case SDL_KEYDOWN:
    {
        const SDL_Keycode key = event->key.keysym.sym;
        // Text editing keys also type their character, as the on-screen keyboard does.
        if (key == SDLK_BACKSPACE)
        {
            ProcessCharacter(sink, 8);
        }
        else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
        {
            ProcessCharacter(sink, 10);
        }
        // The test comes after the characters on purpose: holding Backspace keeps deleting text,
        // while the key itself goes down only once.
        if (event->key.repeat != 0)
        {
            return true;
        }
        int index = CVI_PlatformKeyIndexFromSDL(key);
        if (index != 0)
        {
            ProcessKey(sink, CV_EVENT_KEY_DOWN, index);
        }
        // A modifier sends two key-downs, for right Ctrl 17 and then 163, so that a game can
        // listen for either.
        int sided = CVI_PlatformSidedKeyIndex(key);
        if (sided != 0)
        {
            ProcessKey(sink, CV_EVENT_KEY_DOWN, sided);
        }
        return true;
    }
    // Mirrors the key-down with the same two indices, so each index that went down also comes up.
    // No character is typed on release.
    case SDL_KEYUP:
    {
        const SDL_Keycode key = event->key.keysym.sym;
        int index = CVI_PlatformKeyIndexFromSDL(key);
        if (index != 0)
        {
            ProcessKey(sink, CV_EVENT_KEY_UP, index);
        }
        int sided = CVI_PlatformSidedKeyIndex(key);
        if (sided != 0)
        {
            ProcessKey(sink, CV_EVENT_KEY_UP, sided);
        }
        return true;
    }
    case SDL_TEXTINPUT:
    {
        // Printable ASCII only: every byte of a multi-byte character is dropped.
        const char* text = event->text.text;
        // Stops at the terminator or at the end of SDL's fixed array, whichever comes first.
        for (size_t i = 0; i < sizeof(event->text.text) && text[i] != 0; ++i)
        {
            uint8_t byte = static_cast<uint8_t>(text[i]);
            // All bytes of a multi-byte UTF-8 character are 128 or more, so the upper limit
            // removes them whole. The lower one keeps out control characters; Backspace and Enter
            // have already been typed by the key-down case.
            if (byte >= 32 && byte <= 127)
            {
                ProcessCharacter(sink, byte);
            }
        }
        return true;
    }
    default:
        return false;
    }
}

// Sends one controller's state. Each element goes out twice under the same index, as a pressed
// flag and as an axis value, so the engine can read it either way. The index is not checked
// against the tables, so the caller has to keep it in range.
void CVI_PlatformReadGamepad(int index, const cv_platform_gamepad_t* pad,
                             const cv_platform_input_sink_t* sink)
{
    if (pad == nullptr)
    {
        return;
    }
    // The offsets below are the indices of pad 0; each further pad lies one stride higher.
    const int base = CV_PLATFORM_GAMEPAD_STRIDE * index;
    struct Entry
    {
        int offset;
        const cv_platform_gamepad_element_t* element;
    };
    if (pad->standard || pad->extended)
    {
        const Entry buttons[] = {{810, &pad->dpadUp},       {811, &pad->dpadDown}, {812, &pad->dpadLeft},
                                 {813, &pad->dpadRight},    {826, &pad->buttonA},  {827, &pad->buttonB},
                                 {828, &pad->buttonX},      {829, &pad->buttonY},  {824, &pad->leftShoulder},
                                 {825, &pad->rightShoulder}};
        for (const Entry& entry : buttons)
        {
            PostKeyState(sink, base + entry.offset, entry.element->pressed);
            SetAxis(sink, base + entry.offset, entry.element->value);
        }
    }
    // Only an extended pad has triggers and sticks; for a standard one their indices are left
    // untouched.
    if (!pad->extended)
    {
        return;
    }
    PostKeyState(sink, base + 801, pad->leftTrigger.pressed);
    SetAxis(sink, base + 801, pad->leftTrigger.value);
    PostKeyState(sink, base + 802, pad->rightTrigger.pressed);
    SetAxis(sink, base + 802, pad->rightTrigger.value);

    // Left x, left y, right x and right y, in the order of the indices 804 to 807.
    float values[4];
    NormaliseStick(pad->leftX, pad->leftY, values);
    NormaliseStick(pad->rightX, pad->rightY, values + 2);
    for (int i = 0; i < 4; ++i)
    {
        SetAxis(sink, base + 804 + i, values[i]);
    }
    // A direction counts as pressed beyond half way.
    for (int i = 0; i < 4; ++i)
    {
        // The sign is dropped, so left and right press the same index and the axis value tells
        // which it was. A stick pushed fully into a corner gives 0.707 on both axes and presses
        // both; exactly 0.5 presses nothing.
        PostKeyState(sink, base + 804 + i, std::fabs(values[i]) > 0.5f);
    }
}

void CVI_PlatformPollGamepadStates(const cv_platform_gamepad_t* pads, int count,
                                   const cv_platform_input_sink_t* sink)
{
    // A missing list counts as no controllers, so the loop at the end still marks the first four
    // as absent.
    if (pads == nullptr || count < 0)
    {
        count = 0;
    }
    for (int i = 0; i < count; ++i)
    {
        SetKeyState(sink, CV_PLATFORM_GAMEPAD_BASE + CV_PLATFORM_GAMEPAD_STRIDE * i, 1);
        CVI_PlatformReadGamepad(i, &pads[i], sink);
    }
    // With two pads connected, pads 2 and 3 are set to 0 here; with four or more the loop does not
    // run.
    for (int k = count; k <= 3; ++k)
    {
        SetKeyState(sink, CV_PLATFORM_GAMEPAD_BASE + CV_PLATFORM_GAMEPAD_STRIDE * k, 0);
    }
}

// Posts the press and the release of the pause key in a single call, so no later event is needed
// to let it go. The press has to come first.
void CVI_PlatformGamepadPause(int index, const cv_platform_input_sink_t* sink)
{
    const int key = CV_PLATFORM_GAMEPAD_BASE + CV_PLATFORM_GAMEPAD_STRIDE * index + 20;
    PostKeyState(sink, key, true);
    // Held already for the next call, though the key-down is only processed in the next frame.
    SetKeyState(sink, key, 3);
    PostKeyState(sink, key, false);
}

// Takes SDL's device index, which is a position in its current list, while closing goes by the
// instance id, which stays the same as long as the controller is connected.
void CVI_PlatformOpenGamepad(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex) || g_gamepadCount >= kMaxGamepads)
    {
        return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr)
    {
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // SDL hands out the same controller again with its reference count raised when it is opened
    // twice. The close gives back that extra reference, and the entry already in the table stays
    // valid.
    if (CVI_PlatformGamepadIndex(id) >= 0)
    {
        SDL_GameControllerClose(controller);
        return;
    }
    g_gamepads[g_gamepadCount++] = controller;
    CVI_PlatformLog(3, "Game controller %d connected: %s", g_gamepadCount - 1,
                    SDL_GameControllerName(controller) ? SDL_GameControllerName(controller) : "unnamed");
    // A controller plugged in after the game asked for motion gets its sensors switched on here.
    if (g_motionStarted && EnableMotionSensors(controller))
    {
        g_motionSensorSeen = true;
        CVI_PlatformLog(3, "Motion sensors of game controller %d started.", g_gamepadCount - 1);
    }
}

// Only the first call switches sensors on; later ones return what is known by then, which can have
// turned true through a controller connected since. The rate is only logged and not passed to SDL.
bool CVI_PlatformStartMotionSensors(int rate)
{
    if (g_motionStarted)
    {
        return g_motionSensorSeen;
    }
    // Set even when no sensor is found, because CVI_PlatformOpenGamepad looks at it for
    // controllers that arrive later.
    g_motionStarted = true;
    for (int i = 0; i < g_gamepadCount; ++i)
    {
        if (EnableMotionSensors(g_gamepads[i]))
        {
            g_motionSensorSeen = true;
            CVI_PlatformLog(3, "Motion sensors of game controller %d started (%d updates a second asked).", i,
                            rate);
        }
    }
    if (!g_motionSensorSeen && !g_noMotionLogged)
    {
        g_noMotionLogged = true;
        CVI_PlatformLog(2, "No deviceMotionAvailable on device.");
    }
    return g_motionSensorSeen;
}

bool CVI_PlatformHandleSensorEvent(const SDL_Event* event, const cv_platform_input_sink_t* sink)
{
    if (event == nullptr || event->type != SDL_CONTROLLERSENSORUPDATE || !g_motionStarted)
    {
        return false;
    }
    const SDL_ControllerSensorEvent& reading = event->csensor;
    if (reading.sensor == SDL_SENSOR_ACCEL)
    {
        for (int i = 0; i < 3; ++i)
        {
            // SDL reports metres per second squared; the engine gets multiples of gravity, so a
            // pad at rest shows a length of about 1.
            SetAxis(sink, CV_PLATFORM_MOTION_ACCELERATION + i, reading.data[i] / SDL_STANDARD_GRAVITY);
        }
        return true;
    }
    if (reading.sensor != SDL_SENSOR_GYRO)
    {
        return false;
    }
    // Prefers the sensor's own clock in microseconds; where the hardware gives none, the event's
    // milliseconds are scaled to match.
    const uint64_t now = reading.timestamp_us != 0 ? reading.timestamp_us : (uint64_t)reading.timestamp * 1000u;
    // The first reading only sets the clock; a gap of over a second is not summed (the pad slept).
    const uint64_t gap = g_lastGyroUs != 0 && now > g_lastGyroUs ? now - g_lastGyroUs : 0;
    // Moves on even when the gap is thrown away, so that the reading after a pause is measured
    // from this one and counts again.
    g_lastGyroUs = now;
    const float dt = gap > 0 && gap < 1000000u ? (float)gap * 1e-6f : 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // Turn rate in radians per second times seconds, wrapped to half a turn either way: 3.1
        // plus 0.1 gives 3.2, which is stored as about -3.083.
        g_attitude[i] = std::remainder(g_attitude[i] + reading.data[i] * dt, 2.0f * (float)M_PI);
    }
    // The sink's order differs from the stored one: pitch with its sign turned, then roll, then
    // yaw.
    SetAxis(sink, CV_PLATFORM_MOTION_ATTITUDE, -g_attitude[0]);
    SetAxis(sink, CV_PLATFORM_MOTION_ATTITUDE + 1, g_attitude[2]);
    SetAxis(sink, CV_PLATFORM_MOTION_ATTITUDE + 2, g_attitude[1]);
    return true;
}

// Never null: without a touch device the result is an empty string. Both are literals, so the
// caller must not free them.
const char* CVI_PlatformTouchFeatureWords(int touchDevices)
{
    return touchDevices > 0 ? "VIRTUAL_CONTROLS" : "";
}

// Clears only the state kept here and leaves the controllers' sensors as SDL has them. Readings
// are refused again until the next CVI_PlatformStartMotionSensors.
void CVI_PlatformResetMotionSensors()
{
    g_motionStarted = false;
    g_motionSensorSeen = false;
    g_noMotionLogged = false;
    g_attitude[0] = g_attitude[1] = g_attitude[2] = 0.0f;
    g_lastGyroUs = 0;
}

// Gives the controller's present place in the table, or -1. The place changes when an earlier
// controller leaves, so it should be looked up anew and not kept.
int CVI_PlatformGamepadIndex(int32_t instanceId)
{
    for (int i = 0; i < g_gamepadCount; ++i)
    {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_gamepads[i])) == instanceId)
        {
            return i;
        }
    }
    return -1;
}

void CVI_PlatformCloseGamepad(int32_t instanceId)
{
    int index = CVI_PlatformGamepadIndex(instanceId);
    // An id without an entry is normal, for example a controller that was turned away because the
    // table was full.
    if (index < 0)
    {
        return;
    }
    // Must come before the shift, which overwrites this handle. With three pads, closing pad 1
    // moves pad 2 into its place, and the player numbers follow at the next poll.
    SDL_GameControllerClose(g_gamepads[index]);
    // Later controllers move up, as a listing of the connected ones would show them.
    for (int i = index; i + 1 < g_gamepadCount; ++i)
    {
        g_gamepads[i] = g_gamepads[i + 1];
    }
    --g_gamepadCount;
    CVI_PlatformLog(3, "Game controller %d disconnected.", index);
}

void CVI_PlatformCloseAllGamepads()
{
    for (int i = 0; i < g_gamepadCount; ++i)
    {
        SDL_GameControllerClose(g_gamepads[i]);
    }
    g_gamepadCount = 0;
    CVI_PlatformResetMotionSensors();
}

void CVI_PlatformPollGamepads(const cv_platform_input_sink_t* sink)
{
    // Only the first g_gamepadCount records are filled in; the count passed along at the end keeps
    // the rest from being read.
    cv_platform_gamepad_t pads[kMaxGamepads];
    for (int i = 0; i < g_gamepadCount; ++i)
    {
        SDL_GameController* c = g_gamepads[i];
        // The controller shows the player it serves (its lights), which moves up when one before it leaves.
        if (SDL_GameControllerGetPlayerIndex(c) != i)
        {
            SDL_GameControllerSetPlayerIndex(c, i);
        }
        cv_platform_gamepad_t& pad = pads[i];
        // SDL maps every game controller to one full layout, so each is reported with shoulders,
        // triggers and sticks.
        pad.standard = true;
        pad.extended = true;
        pad.dpadUp = ReadButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP);
        pad.dpadDown = ReadButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        pad.dpadLeft = ReadButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        pad.dpadRight = ReadButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        pad.buttonA = ReadButton(c, SDL_CONTROLLER_BUTTON_A);
        pad.buttonB = ReadButton(c, SDL_CONTROLLER_BUTTON_B);
        pad.buttonX = ReadButton(c, SDL_CONTROLLER_BUTTON_X);
        pad.buttonY = ReadButton(c, SDL_CONTROLLER_BUTTON_Y);
        pad.leftShoulder = ReadButton(c, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        pad.rightShoulder = ReadButton(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        // Analogue triggers count as pressed from half way down.
        float left = ReadAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        float right = ReadAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        pad.leftTrigger = {left, left >= 0.5f};
        pad.rightTrigger = {right, right >= 0.5f};
        // SDL's y axes point down; ours point up before the stick step turns them.
        pad.leftX = ReadAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        // The two sign changes cancel out: a stick pulled down reads 1 from SDL, is stored as -1,
        // and leaves NormaliseStick as 1 again.
        pad.leftY = -ReadAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
        pad.rightX = ReadAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
        pad.rightY = -ReadAxis(c, SDL_CONTROLLER_AXIS_RIGHTY);
    }
    // Also called with no controllers, since that is what marks the pads that left as absent.
    CVI_PlatformPollGamepadStates(pads, g_gamepadCount, sink);
}

bool CVI_PlatformVibrate()
{
    // About the length of a phone's system vibration.
    bool any = false;
    for (int i = 0; i < g_gamepadCount; ++i)
    {
        // The rumble call stands before the "or", so every controller shakes even after one has
        // succeeded. Both motors run at full strength for 400 milliseconds, and the result is true
        // if at least one controller accepted it.
        any = SDL_GameControllerRumble(g_gamepads[i], 0xFFFF, 0xFFFF, 400) == 0 || any;
    }
    return any;
}
