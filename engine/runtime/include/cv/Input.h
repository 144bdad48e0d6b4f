// The 64-byte input event record, its queue (posted from any thread, dispatched once per frame on the main
// thread), and the key state and axis tables addressed by input index.
#pragma once

#include <cstdint>
#include <cstring>

#include "cv/cv_api.h"

// Type at offset 0, payload in the other 60 bytes; fields are read and written by offset (below).
struct alignas(8) cv_event_t
{
    uint32_t type;
    uint8_t payload[60];
};

static_assert(sizeof(cv_event_t) == 64, "input event keeps its 64-byte layout");

// Event types.
enum
{
    CV_EVENT_CHARACTER = 1,
    CV_EVENT_POINTER_MOVED = 2,
    CV_EVENT_MOUSE_WHEEL = 4,
    CV_EVENT_POINTER_RELEASED = 5,
    CV_EVENT_POINTER_PRESSED = 6,
    CV_EVENT_CONSOLE_COMMAND = 7,
    CV_EVENT_KEY_DOWN = 8,
    CV_EVENT_KEY_UP = 9,
    CV_EVENT_FOCUS = 10,
    CV_EVENT_DISPLAY_REINITIALIZE = 11,
    CV_EVENT_WINDOW_SIZE = 12,
    CV_EVENT_LOW_MEMORY = 14,
    CV_EVENT_REFRESH = 15,
    CV_EVENT_INTERFACE_RENEWED = 16,
    CV_EVENT_GAME_CENTER_SIGN_IN = 17,
    CV_EVENT_SERVICE_RESULT = 18,
    CV_EVENT_LEADERBOARD_SCORES = 19,
    CV_EVENT_SERVICE_RESULT_2 = 20,
    CV_EVENT_SOCIAL_POST = 36,
    CV_EVENT_SOCIAL_SIGN_IN = 37,
    CV_EVENT_SOCIAL_FRIENDS = 38,
    CV_EVENT_CLOUD_CHANGED = 41,
    CV_EVENT_NAMED_MESSAGE = 63,
};

// Field offsets (bytes from the start of the record).
enum
{
    CV_EVENT_AT_CHARACTER = 4,           // u8 (types 1)
    CV_EVENT_AT_KEY_INDEX = 4,           // i32 (types 8, 9)
    CV_EVENT_AT_KEY_CHANGED = 8,         // u8 written by processing (types 8, 9)
    CV_EVENT_AT_POINTER_INDEX = 4,       // i8 (types 2, 5, 6)
    CV_EVENT_AT_POINTER_X = 8,           // i32
    CV_EVENT_AT_POINTER_Y = 12,          // i32
    CV_EVENT_AT_POINTER_BUTTON = 16,     // u16 input index of the button
    CV_EVENT_AT_WHEEL_DELTA = 18,        // i16 (type 4)
    CV_EVENT_AT_POINTER_PREVIOUS_X = 20, // i32 written by processing
    CV_EVENT_AT_POINTER_PREVIOUS_Y = 24, // i32 written by processing
    CV_EVENT_AT_POINTER_DEVICE = 28,     // u8 what the pointer is (CV_POINTER_DEVICE_...), types 2, 5, 6
    CV_EVENT_AT_FLAG = 4,                // u8 (types 10, 11, 17, 19, 37)
    CV_EVENT_AT_FLAG_2 = 5,              // u8 (type 11)
    CV_EVENT_AT_WIDTH = 4,               // i16 (type 12)
    CV_EVENT_AT_HEIGHT = 6,              // i16 (type 12)
    CV_EVENT_AT_POINTER_1 = 8,           // first pointer field (texts, tables, arrays)
    CV_EVENT_AT_POINTER_2 = 16,          // second pointer field
    CV_EVENT_AT_POINTER_3 = 24,          // third pointer field (type 36)
    CV_EVENT_AT_POINTER_LIST = 40,       // score entries (type 19)
};

// What a pointer event comes from. A shell that cannot tell leaves it unsaid, and pointer 0 then stands for
// the mouse as well (a phone's first finger is its mouse); on a machine with both, the mouse's keys and axes
// follow the mouse alone and a finger is only a pointer.
enum
{
    CV_POINTER_DEVICE_UNSAID = 0,
    CV_POINTER_DEVICE_MOUSE = 1,
    CV_POINTER_DEVICE_FINGER = 2,
};

template <typename T> inline T CV_EventGet(const cv_event_t* event, int offset)
{
    static_assert(sizeof(T) <= 8);
    T value;
    memcpy(&value, reinterpret_cast<const uint8_t*>(event) + offset, sizeof(T));
    return value;
}

template <typename T> inline void CV_EventSet(cv_event_t* event, int offset, T value)
{
    static_assert(sizeof(T) <= 8);
    memcpy(reinterpret_cast<uint8_t*>(event) + offset, &value, sizeof(T));
}

// A social user record (types 37, 38): 24 bytes, both texts on the heap.
struct cv_social_user_t
{
    char* id;
    char* name;
    int32_t score;
};

static_assert(sizeof(cv_social_user_t) == 24);

// Input indices address both tables (1..2047).
enum
{
    CV_INPUT_INDEX_COUNT = 2048,
    CV_INPUT_KEYBOARD_LAST = 255,
    CV_INPUT_MENU = 300,
    CV_INPUT_MOUSE_X = 504,
    CV_INPUT_MOUSE_Y = 505,
    CV_INPUT_MOUSE_Z = 506,
    CV_INPUT_MOUSE_WHEEL = 507,
    CV_INPUT_MOUSE_BUTTON_LEFT = 510,
    CV_INPUT_MOUSE_BUTTON_RIGHT = 511,
    CV_INPUT_MOUSE_BUTTON_LAST = 517,
    CV_INPUT_POINTER_COUNT = 10,
    CV_INPUT_POINTER_BASE_X = 524, // + 20 per pointer: axis x, axis y (525), buttons 530 and 531
    CV_INPUT_POINTER_STRIDE = 20,
    CV_INPUT_GAMEPAD_LEFT_TRIGGER = 801,
    CV_INPUT_GAMEPAD_RIGHT_TRIGGER = 802,
    CV_INPUT_GAMEPAD_LEFT_THUMB_X = 804,
    CV_INPUT_GAMEPAD_LEFT_THUMB_Y = 805,
    CV_INPUT_GAMEPAD_RIGHT_THUMB_X = 806,
    CV_INPUT_GAMEPAD_RIGHT_THUMB_Y = 807,
    CV_INPUT_GAMEPAD_DPAD_UP = 810,
    CV_INPUT_GAMEPAD_DPAD_DOWN = 811,
    CV_INPUT_GAMEPAD_DPAD_LEFT = 812,
    CV_INPUT_GAMEPAD_DPAD_RIGHT = 813,
    CV_INPUT_GAMEPAD_START = 820,
    CV_INPUT_GAMEPAD_BACK = 821,
    CV_INPUT_GAMEPAD_LEFT_THUMB = 822,
    CV_INPUT_GAMEPAD_RIGHT_THUMB = 823,
    CV_INPUT_GAMEPAD_LEFT_SHOULDER = 824,
    CV_INPUT_GAMEPAD_RIGHT_SHOULDER = 825,
    CV_INPUT_GAMEPAD_A = 826,
    CV_INPUT_GAMEPAD_B = 827,
    CV_INPUT_GAMEPAD_X = 828,
    CV_INPUT_GAMEPAD_Y = 829,
    CV_INPUT_GAMEPAD_STRIDE = 64, // gamepad g (0..3) adds 64 * g
    CV_INPUT_GAMEPAD_COUNT = 4,
    CV_INPUT_ACCELEROMETER_X = 1610,
    CV_INPUT_ACCELEROMETER_Y = 1611,
    CV_INPUT_ACCELEROMETER_Z = 1612,
    CV_INPUT_VOLUME_UP = 1632,
    CV_INPUT_VOLUME_DOWN = 1633,
    CV_INPUT_ATTITUDE_PITCH = 1640,
    CV_INPUT_ATTITUDE_ROLL = 1641,
    CV_INPUT_ATTITUDE_YAW = 1642,
};

inline int CV_InputPointerAxisX(int pointer)
{
    return CV_INPUT_POINTER_BASE_X + CV_INPUT_POINTER_STRIDE * pointer;
}
inline int CV_InputPointerAxisY(int pointer)
{
    return CV_InputPointerAxisX(pointer) + 1;
}
inline int CV_InputPointerButtonLeft(int pointer)
{
    return CV_InputPointerAxisX(pointer) + 6;
}
inline int CV_InputPointerButtonRight(int pointer)
{
    return CV_InputPointerAxisX(pointer) + 7;
}
inline int CV_InputGamepad(int gamepad, int control)
{
    return control + CV_INPUT_GAMEPAD_STRIDE * gamepad;
}

// Key state bits.
enum
{
    CV_KEY_DOWN = 1,
    CV_KEY_PRESSED = 2, // pressed since last read (cleared by reading keyboard keys)
};

// ---------------------------------------------------------------------------------------------------------
// Root table slots.

cv_event_t* CV_Core_InitInputEvent(cv_event_t* event, uint32_t type);
void CV_Core_PostInputEvent(const cv_event_t* event);
uint32_t CV_Core_GetKeyState(int index);
void CV_Core_SetKeyState(int index, uint32_t state);
float CV_Core_GetAxisValue(int index);
void CV_Core_SetAxisValue(int index, float value);
cv_mouse_position_t CV_Core_GetMousePosition(int mouse);

// ---------------------------------------------------------------------------------------------------------
// Engine-internal.

void CVI_PostInputEvent(const cv_event_t* event);
// Processes at once on the calling (main) thread; returns the program's answer or 0.
int CVI_ProcessInputEvent(cv_event_t* event);
// Pointer events from the platform: slots of 10 or more are dropped; positions are mapped to the program's
// resolution; queued once the engine is initialised, processed at once before.
void CVI_PostTouchEvent(const cv_event_t* event);
// Queues a key-down or key-up only when the state changes (gamepad polls call this for every button).
void CVI_PostKeyStateChange(int index, bool pressed);
// Once per frame on the main thread: processes the events queued so far, in posting order.
void CVI_DispatchInputEvents();
void CVI_FreeInputEventPayload(cv_event_t* event);
void CVI_ForwardSetAxisValue(int index, float value);
// Sets the left-button key entry (530 + 20 p) of a touch slot ahead of its event; slots the tables do not
// hold (outside 0..9) are refused, so they can never land in another device's entries.
bool CVI_SetPointerButtonState(int pointer, uint32_t state);
int CVI_GetQueuedInputEventCount();

// The display re-initialisation clears the keyboard keys and the mouse buttons.
void CVI_ClearKeyStatesForReinitialize();
// Clears both tables and drops queued events (freeing their payloads).
void CVI_ResetInputState();

// Events reach the program only once the engine has finished initialising.
void CVI_SetInputEngineInitialized(bool initialized);
bool CVI_IsInputEngineInitialized();

// The developer console's look at each event before the program: returns true when it took the event, with
// the result to give back. Processing handles the console toggle key itself before asking the filter; while
// the console is open the filter sees every event but console commands.
typedef bool (*cv_input_console_filter_t)(cv_event_t* event, int* result);
void CVI_SetInputConsoleFilter(cv_input_console_filter_t filter);

// The program's answer whether a text box has the keyboard focus: while it does, the console toggle key does
// not open a closed console but goes to the box (Tab leaves a field). Null: the key always toggles.
typedef bool (*cv_input_text_focus_t)();
void CVI_SetInputTextFocusQuery(cv_input_text_focus_t query);

// The program's answer whether its controls bind a key index: a bound key never opens the console but goes
// to the program (the console's key is the developer's, the controls are the player's). Null: none bound.
typedef bool (*cv_input_key_bound_t)(int key_index);
void CVI_SetInputBoundKeyQuery(cv_input_key_bound_t query);

// The mapping of pointer positions from the window to the program's resolution (autoscale), then the
// developer overlay zoom. Kept current by the display code.
struct cv_touch_transform_t
{
    uint8_t autoscale;
    float offset_x;
    float offset_y;
    float factor_x;
    float factor_y;
    float zoom; // 1 = off
    float zoom_origin_x;
    float zoom_origin_y;
};
void CVI_SetTouchTransform(const cv_touch_transform_t* transform);
