// Input of the shell: mouse and touch fingers as pointers, keyboard keys and text as key and character
// events, game controllers as the engine's gamepad index blocks.
#pragma once

#include <cstdint>

#include "cv/Input.h"

union SDL_Event;

// Input indices and limits of the shell.
enum
{
    CV_PLATFORM_TOUCH_BUTTON = 510,        // button code of touches and the left mouse button
    CV_PLATFORM_POINTER_BUTTON_BASE = 530, // + 20 x pointer: the pointer's button state
    CV_PLATFORM_GAMEPAD_BASE = 800,        // + 64 x controller: connected flag, then the controls
    CV_PLATFORM_GAMEPAD_STRIDE = 64,
    CV_PLATFORM_TOUCH_SLOTS = 16,
};

// Zero-fills the record and sets its type.
void CVI_PlatformInitEvent(cv_event_t* event, uint32_t type);

// Where the shell's events go: the engine's input entry points.
struct cv_platform_input_sink_t
{
    void* user = nullptr;
    // Touch events: scaled and queued (or processed before the engine is up) by the engine.
    void (*PostTouchEvent)(void* user, const cv_event_t* event) = nullptr;
    // Processed at once on the calling thread.
    int (*ProcessInputEvent)(void* user, cv_event_t* event) = nullptr;
    // Queued for the next frame.
    void (*PostInputEvent)(void* user, const cv_event_t* event) = nullptr;
    // Queues a key down or up when the key's state differs.
    void (*PostKeyStateChange)(void* user, int index, bool pressed) = nullptr;
    void (*SetKeyState)(void* user, int index, uint32_t state) = nullptr;
    void (*SetAxisValue)(void* user, int index, float value) = nullptr;
};

// The shell's touch slots: the mouse and each touch finger hold one while pressed.
struct cv_platform_touch_slot_t
{
    bool used;
    int64_t handle; // the mouse or the SDL finger id
    float x;
    float y;
};

struct cv_platform_input_t
{
    cv_platform_touch_slot_t slots[CV_PLATFORM_TOUCH_SLOTS];
    // Window points to drawable pixels.
    float contentScale = 1.0f;
    // Window size in points, for finger positions (SDL gives them normalised).
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
};

// Clears every slot (launch).
void CVI_PlatformResetInput(cv_platform_input_t* input);

// Maps one SDL event to engine events; true when it was an input event the shell handles.
bool CVI_PlatformHandleInputEvent(const SDL_Event* event, cv_platform_input_t* input,
                                  const cv_platform_input_sink_t* sink);

// The engine's key index of an SDL key code (letters and digits by character, the rest as the named keys),
// 0 when the key has none. Shift, control and alt give the generic index; the sided one comes from
// CVI_PlatformSidedKeyIndex.
int CVI_PlatformKeyIndexFromSDL(int32_t keycode);
int CVI_PlatformSidedKeyIndex(int32_t keycode);

// One game controller as read in a frame.
struct cv_platform_gamepad_element_t
{
    float value;
    bool pressed;
};

struct cv_platform_gamepad_t
{
    bool standard; // buttons, d-pad and shoulders
    bool extended; // triggers and sticks as well
    cv_platform_gamepad_element_t dpadUp, dpadDown, dpadLeft, dpadRight;
    cv_platform_gamepad_element_t buttonA, buttonB, buttonX, buttonY;
    cv_platform_gamepad_element_t leftShoulder, rightShoulder;
    cv_platform_gamepad_element_t leftTrigger, rightTrigger;
    // Stick axes -1..1 with y positive up.
    float leftX, leftY, rightX, rightY;
};

// Writes one controller's elements into block 800 + 64 x index.
void CVI_PlatformReadGamepad(int index, const cv_platform_gamepad_t* pad,
                             const cv_platform_input_sink_t* sink);
// Marks the listed controllers connected, reads them, and marks blocks up to the fourth disconnected.
void CVI_PlatformPollGamepadStates(const cv_platform_gamepad_t* pads, int count,
                                   const cv_platform_input_sink_t* sink);
// The pause (start) button of a controller: a key down and a key up back to back.
void CVI_PlatformGamepadPause(int index, const cv_platform_input_sink_t* sink);

// Open SDL game controllers, in the order they arrived.
void CVI_PlatformOpenGamepad(int deviceIndex);
void CVI_PlatformCloseGamepad(int32_t instanceId);
void CVI_PlatformCloseAllGamepads();
// Index of an open controller in the list, -1 when unknown.
int CVI_PlatformGamepadIndex(int32_t instanceId);
void CVI_PlatformPollGamepads(const cv_platform_input_sink_t* sink);

// A testing aid where no controller is plugged in: an SDL virtual game controller whose buttons and axes are
// set by lines written into a named pipe (made when missing), which the shell opens like a real controller.
// A line is "button NAME 0|1" or "axis NAME VALUE", with SDL's names for buttons (a, b, x, y, back, start,
// leftshoulder, dpup ...) and axes (leftx, lefty, rightx, righty, lefttrigger, righttrigger; VALUE from
// -32768 to 32767, y down). The shell attaches it when CV_VIRTUAL_GAMEPAD names the pipe. False when the
// pipe cannot be opened or the controller attached (logged), or one is attached already.
bool CVI_PlatformAttachVirtualGamepad(const char* pipePath);
// Applies the whole lines waiting in the pipe, without waiting for more; a line it cannot read is logged.
void CVI_PlatformPollVirtualGamepad();
// One line as the pipe gives it (without its newline); false for a line that is no command, or with no
// controller attached. A blank line is a command that does nothing.
bool CVI_PlatformApplyVirtualGamepadLine(const char* line);
void CVI_PlatformDetachVirtualGamepad();

// Motion axes (floats): accelerometer x, y, z in g, and the attitude (pitch negated, roll, yaw in radians).
enum
{
    CV_PLATFORM_MOTION_ACCELERATION = 1610,
    CV_PLATFORM_MOTION_ATTITUDE = 1640,
};
// Starts the motion sensors of the controllers that have them (and of those connected later) at a rate in
// updates a second; once. Without any sensor the log says so, once. Returns whether a sensor runs.
bool CVI_PlatformStartMotionSensors(int rate);
// A sensor reading of a controller into the motion axes: acceleration as it is, the gyro's turn rates summed
// into the attitude. The motion sensors off, or another event, changes nothing.
bool CVI_PlatformHandleSensorEvent(const SDL_Event* event, const cv_platform_input_sink_t* sink);
// The feature words a machine with that many touch devices adds: its on-screen controls.
const char* CVI_PlatformTouchFeatureWords(int touchDevices);
// Forgets the started sensors and the attitude (the shell's shutdown, tests).
void CVI_PlatformResetMotionSensors();
