/*
 * Keeps lock-free tables of key bits and axis values up to date from input events, and passes on
 * to the current program what the console does not take. Posting copies an event into a locked
 * queue; CVI_DispatchInputEvents swaps that queue for a spare batch, then processes the events in
 * order and frees their payloads without holding the lock. Processing runs in a fixed order:
 * console toggle, console filter, tables, program. Touch input is first mapped through a shared
 * transform, and skips the queue until the engine is marked initialized.
 */
#include "cv/Input.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "cv/Array.h"
#include "cv/Core.h"
#include "cv/Log.h"
#include "threading/LogBridge.h"

namespace
{

// Written on the main thread (and by sensor callbacks for axes), read anywhere without a lock.
std::atomic<uint32_t> g_keys[CV_INPUT_INDEX_COUNT];
std::atomic<float> g_axes[CV_INPUT_INDEX_COUNT];

// The queue and the batch being dispatched; posting swaps nothing but the queue.
std::mutex g_queueLock;
Array<cv_event_t> g_queue;
// Used by CVI_DispatchInputEvents outside the lock, so only one dispatch may run at a time, and a
// program's event handler must not start another.
Array<cv_event_t> g_batch;

// While false, processing still updates the tables but does not call the program, and touch events
// are handled at once instead of being queued.
std::atomic<bool> g_engineInitialized{false};
std::atomic<cv_input_console_filter_t> g_consoleFilter{nullptr};
std::atomic<cv_input_text_focus_t> g_textFocusQuery{nullptr};
std::atomic<cv_input_key_bound_t> g_boundKeyQuery{nullptr};

// The shell's code of the backquote key, whose key-down also types a character.
constexpr int kBackquoteKey = 192;

// The transform has too many fields to load as one atomic, so the lock keeps a reader from mixing
// old and new values.
std::mutex g_transformLock;
cv_touch_transform_t g_transform = {0, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f};

bool IsValidIndex(int index)
{
    // Index 0 has a slot in both tables but is not a valid index, so an event or caller passing 0
    // reads and writes nothing.
    return index >= 1 && index < CV_INPUT_INDEX_COUNT;
}

bool IsPointerEvent(uint32_t type)
{
    return type == CV_EVENT_POINTER_MOVED || type == CV_EVENT_POINTER_RELEASED ||
           type == CV_EVENT_POINTER_PRESSED;
}

void FreeAt(cv_event_t* event, int offset)
{
    // An empty slot is fine, since free accepts null.
    free(CV_EventGet<void*>(event, offset));
}

// Frees only the strings, not the struct, because the user may be an element inside an array that
// is freed as one block.
void FreeUser(cv_social_user_t* user)
{
    if (user != nullptr)
    {
        free(user->id);
        free(user->name);
    }
}

void ProcessPointer(cv_event_t* event, int pointer)
{
    const int32_t x = CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
    const int32_t y = CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    const int axisX = CV_InputPointerAxisX(pointer);
    const int axisY = CV_InputPointerAxisY(pointer);
    // The axis table still holds the last position here, so this must come before the stores
    // below. With 100 in the table and an event at 120, the event gets previous x 100 and the
    // table then becomes 120.
    CV_EventSet<int32_t>(event, CV_EVENT_AT_POINTER_PREVIOUS_X, static_cast<int32_t>(g_axes[axisX].load()));
    CV_EventSet<int32_t>(event, CV_EVENT_AT_POINTER_PREVIOUS_Y, static_cast<int32_t>(g_axes[axisY].load()));
    g_axes[axisX].store(static_cast<float>(x));
    g_axes[axisY].store(static_cast<float>(y));

    const bool button = event->type != CV_EVENT_POINTER_MOVED;
    const uint32_t state = event->type == CV_EVENT_POINTER_PRESSED ? CV_KEY_DOWN | CV_KEY_PRESSED : 0;
    const int buttonIndex = CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON);
    // A move leaves the button entries alone, so a held button stays down while the pointer is
    // dragged.
    if (button)
    {
        if (buttonIndex == CV_INPUT_MOUSE_BUTTON_LEFT)
        {
            g_keys[CV_InputPointerButtonLeft(pointer)].store(state);
        }
        else if (buttonIndex == CV_INPUT_MOUSE_BUTTON_RIGHT)
        {
            g_keys[CV_InputPointerButtonRight(pointer)].store(state);
        }
    }
    const uint8_t device = CV_EventGet<uint8_t>(event, CV_EVENT_AT_POINTER_DEVICE);
    // Slot 0 also drives the mouse entries when its device is neither mouse nor finger; a finger
    // never does, even in slot 0.
    if (device == CV_POINTER_DEVICE_MOUSE || (pointer == 0 && device != CV_POINTER_DEVICE_FINGER))
    {
        g_keys[CV_INPUT_MOUSE_X].store(static_cast<uint32_t>(x));
        g_keys[CV_INPUT_MOUSE_Y].store(static_cast<uint32_t>(y));
        g_axes[CV_INPUT_MOUSE_X].store(static_cast<float>(x));
        g_axes[CV_INPUT_MOUSE_Y].store(static_cast<float>(y));
        // Here the button code itself is the table index, so it needs the range check; code 0 is
        // skipped.
        if (button && IsValidIndex(buttonIndex))
        {
            g_keys[buttonIndex].store(state);
        }
    }
}

// The console toggle key (set in developer mode only; 0 means none) as a key-down or a typed character.
bool IsConsoleToggle(const cv_event_t* event, int toggleKey)
{
    if (toggleKey <= 0)
    {
        return false;
    }
    if (event->type == CV_EVENT_KEY_DOWN)
    {
        return CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX) == toggleKey;
    }
    return event->type == CV_EVENT_CHARACTER &&
           CV_EventGet<uint8_t>(event, CV_EVENT_AT_CHARACTER) == toggleKey;
}

// Opens or closes the console; outside developer mode it only forces it closed. The key goes no further.
void ToggleConsole(cv_console_t* console)
{
    // The console exists only while the log runs (the configuration's console switch).
    const bool exists = console->enabled != 0;
    // Flips the console only when it is enabled and developer mode is on; in every other case the
    // result is closed, even if it was open.
    console->open = (exists && g_cvState.developer_mode) ? !console->open : 0;
    cv_program_t* program = CVI_GetCurrentProgram();
    if (program != nullptr)
    {
        // The program's parameters carry their own copy of the flag, which has to follow each
        // change.
        program->parameters.console_open = console->open;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Events.

cv_event_t* CV_Core_InitInputEvent(cv_event_t* event, uint32_t type)
{
    if (event == nullptr)
    {
        return nullptr;
    }
    // Must precede the type, which it would otherwise wipe. It also clears payload pointers
    // without freeing them, so an event being reused needs its payload released first.
    memset(event, 0, sizeof(cv_event_t));
    event->type = type;
    return event;
}

// May be called from different threads. The struct is copied but its payload pointers are not
// followed, so the queue takes over the payload and the poster must not free it.
void CVI_PostInputEvent(const cv_event_t* event)
{
    if (event == nullptr)
    {
        return;
    }
    std::lock_guard<std::mutex> guard(g_queueLock);
    g_queue.Add(*event);
}

void CV_Core_PostInputEvent(const cv_event_t* event)
{
    CVI_PostInputEvent(event);
}

int CVI_GetQueuedInputEventCount()
{
    std::lock_guard<std::mutex> guard(g_queueLock);
    // Events already moved into the batch are not counted; during a dispatch this shows only what
    // was posted since the swap.
    return g_queue.count;
}

// Returns 0 when the console toggle takes the event or nobody handles it, otherwise the result of
// the filter or of the program. The caller keeps ownership of the payload.
int CVI_ProcessInputEvent(cv_event_t* event)
{
    if (event == nullptr)
    {
        return 0;
    }
    cv_console_t* console = CVI_GetConsole();
    if (console->toggle_key > 0 && (event->type == CV_EVENT_KEY_DOWN || event->type == CV_EVENT_CHARACTER))
    {
        // Each hook is loaded once into a local, so that one cleared by another thread cannot turn
        // null between the test and the call.
        cv_input_text_focus_t textFocus = g_textFocusQuery.load();
        cv_input_key_bound_t bound = g_boundKeyQuery.load();
        // A key the game's controls use, or one typed into a text box, is the player's, not the console's.
        const bool keyFree = (textFocus == nullptr || !textFocus()) &&
                             (bound == nullptr || !bound(console->toggle_key));
        // An open console can be closed even when the key is bound or a text box has focus;
        // opening it needs the key to be free.
        if (IsConsoleToggle(event, console->toggle_key) && (console->open != 0 || keyFree))
        {
            ToggleConsole(console);
            return 0;
        }
        // The backquote key types its character right after its key-down: it belongs to the toggle too.
        if (console->toggle_key == kBackquoteKey && event->type == CV_EVENT_CHARACTER && keyFree)
        {
            const uint8_t character = CV_EventGet<uint8_t>(event, CV_EVENT_AT_CHARACTER);
            if (character == '`' || character == '~')
            {
                return 0;
            }
        }
    }
    cv_input_console_filter_t filter = g_consoleFilter.load();
    if (filter != nullptr)
    {
        int result = 0;
        // An event the filter takes stops here, before the tables, so polling the key state does
        // not show it.
        if (filter(event, &result))
        {
            return result;
        }
    }

    if (event->type == CV_EVENT_KEY_DOWN || event->type == CV_EVENT_KEY_UP)
    {
        const int index = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        if (IsValidIndex(index))
        {
            const uint32_t before = g_keys[index].load();
            const bool wasDown = (before & CV_KEY_DOWN) != 0;
            if (event->type == CV_EVENT_KEY_DOWN)
            {
                // Marks real transitions for the program: two key-downs in a row give 1 and then
                // 0, and the key-up after them gives 1.
                CV_EventSet<uint8_t>(event, CV_EVENT_AT_KEY_CHANGED, wasDown ? 0 : 1);
                g_keys[index].store(CV_KEY_DOWN | CV_KEY_PRESSED);
            }
            else
            {
                CV_EventSet<uint8_t>(event, CV_EVENT_AT_KEY_CHANGED, wasDown ? 1 : 0);
                // A keyboard key pressed and let go before anything read it (a quick tap within one frame)
                // keeps its "pressed" bit until the next read, so the tap is not lost; other indices do not
                // clear that bit on a read, so they keep nothing.
                g_keys[index].store(index <= CV_INPUT_KEYBOARD_LAST ? (before & CV_KEY_PRESSED) : 0);
            }
        }
    }
    else if (IsPointerEvent(event->type))
    {
        // Read as signed, so a stored byte of 255 becomes -1 and is rejected below.
        const int pointer = CV_EventGet<int8_t>(event, CV_EVENT_AT_POINTER_INDEX);
        // A slot the tables do not hold would address another device's entries: drop the event.
        if (pointer < 0 || pointer >= CV_INPUT_POINTER_COUNT)
        {
            return 0;
        }
        ProcessPointer(event, pointer);
    }

    cv_program_t* program = CVI_GetCurrentProgram();
    if (g_engineInitialized.load() && program != nullptr && program->Event != nullptr)
    {
        // The handler gets a copy, so changes it makes cannot disturb the pointers that are freed
        // after dispatch. The copy shares those payloads, so the handler must neither free them
        // nor keep them past its return.
        cv_event_t copy = *event;
        return program->Event(&copy);
    }
    return 0;
}

// Frees the heap blocks an event type is known to own, which must come from malloc. The slots are
// not cleared, so call it once per event.
void CVI_FreeInputEventPayload(cv_event_t* event)
{
    if (event == nullptr)
    {
        return;
    }
    switch (event->type)
    {
    case CV_EVENT_SERVICE_RESULT:
    case CV_EVENT_SERVICE_RESULT_2:
        FreeAt(event, CV_EVENT_AT_POINTER_1);
        break;
    case CV_EVENT_LEADERBOARD_SCORES:
        FreeAt(event, CV_EVENT_AT_POINTER_LIST);
        FreeAt(event, CV_EVENT_AT_POINTER_1);
        FreeAt(event, CV_EVENT_AT_POINTER_2);
        break;
    case CV_EVENT_SOCIAL_POST:
        FreeAt(event, CV_EVENT_AT_POINTER_1);
        FreeAt(event, CV_EVENT_AT_POINTER_2);
        FreeAt(event, CV_EVENT_AT_POINTER_3);
        break;
    case CV_EVENT_SOCIAL_SIGN_IN:
    {
        cv_social_user_t* user = CV_EventGet<cv_social_user_t*>(event, CV_EVENT_AT_POINTER_2);
        FreeUser(user);
        // The strings go first, as the struct that points to them is gone after this.
        free(user);
        FreeAt(event, CV_EVENT_AT_POINTER_1);
        break;
    }
    case CV_EVENT_SOCIAL_FRIENDS:
    {
        cv_social_user_t* users = CV_EventGet<cv_social_user_t*>(event, CV_EVENT_AT_POINTER_1);
        // For this type the second slot holds the number of users, not a pointer.
        const int32_t count = CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_2);
        for (int32_t i = 0; users != nullptr && i < count; ++i)
        {
            FreeUser(&users[i]);
        }
        free(users);
        break;
    }
    default:
        break;
    }
}

void CVI_DispatchInputEvents()
{
    {
        // The queue takes the emptied batch block; the batch takes what was queued.
        std::lock_guard<std::mutex> guard(g_queueLock);
        // Swapping blocks keeps the lock short and reuses memory. With 3 queued events and an
        // empty batch of capacity 8, the batch ends with those 3 and the queue with count 0 and
        // capacity 8.
        cv_event_t* data = g_batch.data;
        int32_t capacity = g_batch.capacity;
        g_batch.data = g_queue.data;
        g_batch.count = g_queue.count;
        g_batch.capacity = g_queue.capacity;
        g_queue.data = data;
        g_queue.count = 0;
        g_queue.capacity = capacity;
    }
    for (int32_t i = 0; i < g_batch.count; ++i)
    {
        // The lock is free by now, so a handler may post; its events land in the queue and wait
        // for the next dispatch.
        CVI_ProcessInputEvent(&g_batch.data[i]);
        CVI_FreeInputEventPayload(&g_batch.data[i]);
    }
    // Keeps the block for the next swap while forgetting events whose payloads are already freed.
    g_batch.count = 0;
}

void CVI_PostTouchEvent(const cv_event_t* event)
{
    if (event == nullptr)
    {
        return;
    }
    const int pointer = CV_EventGet<int8_t>(event, CV_EVENT_AT_POINTER_INDEX);
    if (pointer < 0 || pointer >= CV_INPUT_POINTER_COUNT)
    {
        return;
    }
    cv_touch_transform_t transform;
    {
        std::lock_guard<std::mutex> guard(g_transformLock);
        transform = g_transform;
    }
    cv_event_t converted = *event;
    float x = static_cast<float>(CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X));
    float y = static_cast<float>(CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y));
    if (transform.autoscale)
    {
        // Truncation after each step drops fractions toward zero. With offset 10 and factor 2, x =
        // 25 becomes 30; a zoom of 2 with origin 10 then gives (30 - 10) / 2 = 10.
        x = std::trunc(std::trunc(x - transform.offset_x) * transform.factor_x);
        y = std::trunc(std::trunc(y - transform.offset_y) * transform.factor_y);
    }
    // A zoom of about 1 changes nothing and is skipped; 0 is skipped to avoid dividing by it.
    if (std::fabs(transform.zoom - 1.0f) >= 0.000001f && transform.zoom != 0.0f)
    {
        x = std::trunc((x - transform.zoom_origin_x) / transform.zoom);
        y = std::trunc((y - transform.zoom_origin_y) / transform.zoom);
    }
    CV_EventSet<int32_t>(&converted, CV_EVENT_AT_POINTER_X, static_cast<int32_t>(x));
    CV_EventSet<int32_t>(&converted, CV_EVENT_AT_POINTER_Y, static_cast<int32_t>(y));
    if (g_engineInitialized.load())
    {
        CVI_PostInputEvent(&converted);
    }
    else
    {
        CVI_ProcessInputEvent(&converted);
    }
}

// Turns a polled state into events by comparing it with the key table. The table changes only at
// dispatch, so two presses reported before then both post a key-down, and the second is processed
// as unchanged.
void CVI_PostKeyStateChange(int index, bool pressed)
{
    const bool down = IsValidIndex(index) && (g_keys[index].load() & CV_KEY_DOWN) != 0;
    cv_event_t event;
    if (!down && pressed)
    {
        CV_Core_InitInputEvent(&event, CV_EVENT_KEY_DOWN);
    }
    else if (down && !pressed)
    {
        CV_Core_InitInputEvent(&event, CV_EVENT_KEY_UP);
    }
    else
    {
        return;
    }
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, index);
    CVI_PostInputEvent(&event);
}

// ---------------------------------------------------------------------------------------------------------
// Key and axis tables.

uint32_t CV_Core_GetKeyState(int index)
{
    if (!IsValidIndex(index))
    {
        return 0;
    }
    if (index <= CV_INPUT_KEYBOARD_LAST)
    {
        // Returns the old value and clears the pressed bit in one atomic step, so one press is
        // reported to one reader: the first read gives down and pressed, the next only down.
        return g_keys[index].fetch_and(~static_cast<uint32_t>(CV_KEY_PRESSED));
    }
    return g_keys[index].load();
}

void CV_Core_SetKeyState(int index, uint32_t state)
{
    if (IsValidIndex(index))
    {
        g_keys[index].store(state);
    }
}

float CV_Core_GetAxisValue(int index)
{
    return IsValidIndex(index) ? g_axes[index].load() : 0.0f;
}

void CV_Core_SetAxisValue(int index, float value)
{
    if (IsValidIndex(index))
    {
        g_axes[index].store(value);
    }
}

void CVI_ForwardSetAxisValue(int index, float value)
{
    CV_Core_SetAxisValue(index, value);
}

// Writes the left button entry of a pointer directly: no event is posted, so the program is not
// told.
bool CVI_SetPointerButtonState(int pointer, uint32_t state)
{
    if (pointer < 0 || pointer >= CV_INPUT_POINTER_COUNT)
    {
        return false;
    }
    g_keys[CV_InputPointerButtonLeft(pointer)].store(state);
    return true;
}

cv_mouse_position_t CV_Core_GetMousePosition(int mouse)
{
    cv_mouse_position_t position = {0.0f, 0.0f};
    // Only mouse 0 has a position; other numbers get the origin.
    if (mouse == 0)
    {
        position.x = g_axes[CV_INPUT_MOUSE_X].load();
        position.y = g_axes[CV_INPUT_MOUSE_Y].load();
    }
    return position;
}

// Clears the keyboard and mouse button ranges only; axes and queued events stay as they are.
void CVI_ClearKeyStatesForReinitialize()
{
    for (int i = 0; i <= CV_INPUT_KEYBOARD_LAST; ++i)
    {
        g_keys[i].store(0);
    }
    for (int i = CV_INPUT_MOUSE_BUTTON_LEFT; i <= CV_INPUT_MOUSE_BUTTON_LAST; ++i)
    {
        g_keys[i].store(0);
    }
}

void CVI_ResetInputState()
{
    Array<cv_event_t> dropped;
    {
        std::lock_guard<std::mutex> guard(g_queueLock);
        dropped = g_queue;
        // Emptied under the lock, so a later dispatch cannot process or free these events a second
        // time.
        g_queue.count = 0;
    }
    for (cv_event_t& event : dropped)
    {
        CVI_FreeInputEventPayload(&event);
    }
    for (int i = 0; i < CV_INPUT_INDEX_COUNT; ++i)
    {
        g_keys[i].store(0);
        g_axes[i].store(0.0f);
    }
}

// Only sets the flag: events queued earlier wait for the next dispatch.
void CVI_SetInputEngineInitialized(bool initialized)
{
    g_engineInitialized.store(initialized);
}

bool CVI_IsInputEngineInitialized()
{
    return g_engineInitialized.load();
}

void CVI_SetInputConsoleFilter(cv_input_console_filter_t filter)
{
    g_consoleFilter.store(filter);
}

// A query returning true leaves the toggle key to the text box while the console is closed; null
// means no text box ever has focus.
void CVI_SetInputTextFocusQuery(cv_input_text_focus_t query)
{
    g_textFocusQuery.store(query);
}

// Asked with the toggle key's code, and only when no text box has focus; null means the key counts
// as unbound.
void CVI_SetInputBoundKeyQuery(cv_input_key_bound_t query)
{
    g_boundKeyQuery.store(query);
}

void CVI_SetTouchTransform(const cv_touch_transform_t* transform)
{
    std::lock_guard<std::mutex> guard(g_transformLock);
    if (transform == nullptr)
    {
        // Null restores the values the transform starts with.
        g_transform = cv_touch_transform_t{0, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f};
        return;
    }
    g_transform = *transform;
}
