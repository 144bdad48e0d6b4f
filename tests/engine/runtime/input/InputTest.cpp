/*
 * Exercises the input layer from event record to program callback: events are built, queued or
 * processed at once, and then checked through the recorded copies and the key and axis tables.
 * Posting only queues an event; CVI_DispatchInputEvents later processes it on the calling thread,
 * while CVI_ProcessInputEvent does the same work immediately. The input layer's state is global,
 * so a fixture resets it around each test and installs a program whose callback stores what it
 * receives. Console settings are not covered by that fixture, so the test that changes them
 * restores them itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "cv/Core.h"
#include "cv/Input.h"
#include "cv/Log.h"
#include "cv/State.h"

namespace
{

// Holds shallow copies of the events in order of arrival. Pointers inside a copy still refer to
// the payload of the posted event, so heap texts must not be read from here once dispatch has
// released them.
std::vector<cv_event_t> g_received;
// One-shot switch: when set, the next callback posts one more event from inside the dispatch.
bool g_postDuringDispatch = false;

// Stands in for the program. Its return value of 1 is what CVI_ProcessInputEvent hands back, so a
// result of 1 in a test means that the event got this far and 0 that it was stopped earlier.
int RecordingEvent(cv_event_t* event)
{
    g_received.push_back(*event);
    if (g_postDuringDispatch)
    {
        // Cleared before posting, so that the late event does not post another one when it is
        // delivered in turn.
        g_postDuringDispatch = false;
        cv_event_t late;
        CV_Core_InitInputEvent(&late, CV_EVENT_REFRESH);
        CV_Core_PostInputEvent(&late);
    }
    return 1;
}

// Builds a key event with only its index filled in; the changed flag stays zero until processing
// writes it.
cv_event_t KeyEvent(uint32_t type, int index)
{
    cv_event_t event;
    CV_Core_InitInputEvent(&event, type);
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, index);
    return event;
}

// Builds a pointer event without a device. Left that way, pointer 0 drives the mouse keys and axes
// while pointer 3 does not, as the position test shows; a test that cares about the device sets it
// afterwards. The index is narrowed to a signed byte, so -1 survives as an invalid slot.
cv_event_t PointerEvent(uint32_t type, int pointer, int x, int y, int button)
{
    cv_event_t event;
    CV_Core_InitInputEvent(&event, type);
    CV_EventSet<int8_t>(&event, CV_EVENT_AT_POINTER_INDEX, static_cast<int8_t>(pointer));
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_X, x);
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_Y, y);
    CV_EventSet<uint16_t>(&event, CV_EVENT_AT_POINTER_BUTTON, static_cast<uint16_t>(button));
    return event;
}

// Returns a malloc copy that the caller hands over with an event; the input layer frees it after
// dispatch, so the test must not free it.
char* HeapText(const char* text)
{
    char* copy = static_cast<char*>(malloc(strlen(text) + 1));
    strcpy(copy, text);
    return copy;
}

// Gives each test a clean input state, an initialised engine and the recording program as the
// current one.
class InputTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CVI_ResetInputState();
        g_received.clear();
        g_postDuringDispatch = false;
        // The program is a plain member without an initialiser, so it is zeroed here before the
        // callback is set; console_open therefore starts at 0.
        memset(&program, 0, sizeof(program));
        program.Event = RecordingEvent;
        // Must be read before the test program replaces it, as TearDown puts this pointer back.
        previous = CVI_GetCurrentProgram();
        CVI_SetCurrentProgram(&program);
        CVI_SetInputEngineInitialized(true);
    }
    void TearDown() override
    {
        // Delivers what a test left in the queue while the recording program is still current, for
        // example the key press that the tap test only counts.
        CVI_DispatchInputEvents();
        // The test program is a member of the fixture and dies with it, so the global pointer must
        // stop referring to it here.
        CVI_SetCurrentProgram(previous);
        CVI_SetInputEngineInitialized(false);
        CVI_SetInputConsoleFilter(nullptr);
        CVI_SetTouchTransform(nullptr);
        CVI_ResetInputState();
    }

    cv_program_t program;
    cv_program_t* previous = nullptr;
};

} // namespace

TEST_F(InputTest, EventRecordIsSixtyFourZeroedBytes)
{
    cv_event_t event;
    // A non-zero fill makes any payload byte that the initialiser fails to clear show up in the
    // loop below.
    memset(&event, 0xCD, sizeof(event));
    EXPECT_EQ(CV_Core_InitInputEvent(&event, CV_EVENT_KEY_DOWN), &event);
    EXPECT_EQ(event.type, 8u);
    for (uint8_t byte : event.payload)
    {
        EXPECT_EQ(byte, 0);
    }
    EXPECT_EQ(CV_Core_InitInputEvent(nullptr, 1), nullptr);
}

TEST_F(InputTest, KeyEventsReportChangesAndKeyboardReadsClearThePressedBit)
{
    cv_event_t events[] = {KeyEvent(CV_EVENT_KEY_DOWN, 'A'), KeyEvent(CV_EVENT_KEY_DOWN, 'A'),
                           KeyEvent(CV_EVENT_KEY_UP, 'A'), KeyEvent(CV_EVENT_KEY_UP, 'A')};
    for (cv_event_t& event : events)
    {
        CV_Core_PostInputEvent(&event);
    }
    CVI_DispatchInputEvents();
    ASSERT_EQ(g_received.size(), 4u);
    // The flag tells a real transition from a repeat: the first down and the first up change the
    // key, while the second of each finds it already in that state.
    const uint8_t changed[] = {1, 0, 1, 0};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(CV_EventGet<uint8_t>(&g_received[i], CV_EVENT_AT_KEY_CHANGED), changed[i]) << i;
    }

    // Keyboard keys (up to 255) report "pressed" once; other indices keep it.
    cv_event_t down = KeyEvent(CV_EVENT_KEY_DOWN, 'A');
    CVI_ProcessInputEvent(&down);
    // State 3 is the down bit (1) plus the pressed bit (2). The first read returns both and clears
    // the pressed bit, so the second returns 1.
    EXPECT_EQ(CV_Core_GetKeyState('A'), 3u);
    EXPECT_EQ(CV_Core_GetKeyState('A'), 1u);
    cv_event_t pad = KeyEvent(CV_EVENT_KEY_DOWN, CV_INPUT_GAMEPAD_A);
    CVI_ProcessInputEvent(&pad);
    EXPECT_EQ(CV_Core_GetKeyState(CV_INPUT_GAMEPAD_A), 3u);
    EXPECT_EQ(CV_Core_GetKeyState(CV_INPUT_GAMEPAD_A), 3u);
}

// A keyboard key pressed and let go between two reads (a tap shorter than a frame) is read as pressed once,
// then as up; a second tap before the read is a change again. Other indices end at 0 when let go.
TEST_F(InputTest, AKeyTappedBetweenTwoReadsIsReadOnceAsPressed)
{
    cv_event_t down = KeyEvent(CV_EVENT_KEY_DOWN, ' ');
    cv_event_t up = KeyEvent(CV_EVENT_KEY_UP, ' ');
    CVI_ProcessInputEvent(&down);
    CVI_ProcessInputEvent(&up);
    // The release removed the down bit but kept the unread pressed bit; this read returns it and
    // clears it, leaving 0 for the next one.
    EXPECT_EQ(CV_Core_GetKeyState(' '), (uint32_t)CV_KEY_PRESSED);
    EXPECT_EQ(CV_Core_GetKeyState(' '), 0u);
    // Held across a read, the press was seen: letting go leaves nothing.
    CVI_ProcessInputEvent(&down);
    EXPECT_EQ(CV_Core_GetKeyState(' '), 3u);
    CVI_ProcessInputEvent(&up);
    EXPECT_EQ(CV_Core_GetKeyState(' '), 0u);
    // Two taps before a read: each press and release is a change.
    cv_event_t taps[] = {KeyEvent(CV_EVENT_KEY_DOWN, ' '), KeyEvent(CV_EVENT_KEY_UP, ' '),
                         KeyEvent(CV_EVENT_KEY_DOWN, ' '), KeyEvent(CV_EVENT_KEY_UP, ' ')};
    for (cv_event_t& event : taps)
    {
        // Processing writes the changed flag into the caller's own event, which is why it can be
        // checked without looking at the recorded copies.
        CVI_ProcessInputEvent(&event);
        EXPECT_EQ(CV_EventGet<uint8_t>(&event, CV_EVENT_AT_KEY_CHANGED), 1);
    }
    EXPECT_EQ(CV_Core_GetKeyState(' '), (uint32_t)CV_KEY_PRESSED);
    // A pad button keeps nothing once let go (its reads do not clear the pressed bit).
    cv_event_t padDown = KeyEvent(CV_EVENT_KEY_DOWN, CV_INPUT_GAMEPAD_A);
    cv_event_t padUp = KeyEvent(CV_EVENT_KEY_UP, CV_INPUT_GAMEPAD_A);
    CVI_ProcessInputEvent(&padDown);
    CVI_ProcessInputEvent(&padUp);
    EXPECT_EQ(CV_Core_GetKeyState(CV_INPUT_GAMEPAD_A), 0u);
    // After a tap the key is up: pressing it again is posted as a change.
    CVI_PostKeyStateChange(' ', true);
    // Only the queue length is checked here; the event itself is delivered in TearDown.
    EXPECT_EQ(CVI_GetQueuedInputEventCount(), 1);
}

TEST_F(InputTest, IndicesOutsideTheTablesReadZeroAndIgnoreWrites)
{
    // Index 0 is rejected just like a negative one, and 2048 is the first index past the end.
    // Valid indices therefore run from 1 to 2047.
    for (int index : {0, -1, 2048, 5000})
    {
        SCOPED_TRACE(index);
        CV_Core_SetKeyState(index, 3);
        CV_Core_SetAxisValue(index, 1.5f);
        EXPECT_EQ(CV_Core_GetKeyState(index), 0u);
        EXPECT_EQ(CV_Core_GetAxisValue(index), 0.0f);
    }
    for (int index : {1, 2047, static_cast<int>(CV_INPUT_ACCELEROMETER_Z)})
    {
        SCOPED_TRACE(index);
        // The value 1 has no pressed bit, so the read below gives 1 whether or not the index
        // belongs to the keyboard.
        CV_Core_SetKeyState(index, 1);
        CV_Core_SetAxisValue(index, -0.25f);
        EXPECT_EQ(CV_Core_GetKeyState(index), 1u);
        EXPECT_EQ(CV_Core_GetAxisValue(index), -0.25f);
    }
    // A key event with an index outside the table still reaches the program, changing nothing.
    cv_event_t event = KeyEvent(CV_EVENT_KEY_DOWN, 2048);
    EXPECT_EQ(CVI_ProcessInputEvent(&event), 1);
    EXPECT_EQ(CV_EventGet<uint8_t>(&event, CV_EVENT_AT_KEY_CHANGED), 0);
}

// Follows one pointer through press, move and release, with a second pointer in between to show
// that their entries are separate.
TEST_F(InputTest, PointerEventsKeepPositionsAndButtons)
{
    cv_event_t press = PointerEvent(CV_EVENT_POINTER_PRESSED, 0, 100, 200, CV_INPUT_MOUSE_BUTTON_LEFT);
    CVI_ProcessInputEvent(&press);
    // A position is kept twice, as an unsigned key state and as a float axis, and both must agree.
    EXPECT_EQ(CV_Core_GetKeyState(CV_INPUT_MOUSE_X), 100u);
    EXPECT_EQ(CV_Core_GetKeyState(CV_INPUT_MOUSE_Y), 200u);
    EXPECT_EQ(CV_Core_GetAxisValue(CV_INPUT_MOUSE_X), 100.0f);
    EXPECT_EQ(CV_Core_GetKeyState(CV_INPUT_MOUSE_BUTTON_LEFT), 3u);
    // One press on pointer 0 sets two entries, the mouse's own button and that of pointer 0; the
    // release at the end has to clear both.
    EXPECT_EQ(CV_Core_GetKeyState(CV_InputPointerButtonLeft(0)), 3u);
    cv_mouse_position_t mouse = CV_Core_GetMousePosition(0);
    EXPECT_EQ(mouse.x, 100.0f);
    EXPECT_EQ(mouse.y, 200.0f);
    EXPECT_EQ(CV_Core_GetMousePosition(1).x, 0.0f);

    cv_event_t move = PointerEvent(CV_EVENT_POINTER_MOVED, 0, 110, 215, 0);
    CVI_ProcessInputEvent(&move);
    ASSERT_EQ(g_received.size(), 2u);
    // The event was posted without a previous position. Processing fills it from the stored one,
    // here the 100, 200 of the press, before storing 110, 215.
    EXPECT_EQ(CV_EventGet<int32_t>(&g_received[1], CV_EVENT_AT_POINTER_PREVIOUS_X), 100);
    EXPECT_EQ(CV_EventGet<int32_t>(&g_received[1], CV_EVENT_AT_POINTER_PREVIOUS_Y), 200);

    // Another pointer has its own entries and leaves the mouse alone.
    cv_event_t touch = PointerEvent(CV_EVENT_POINTER_PRESSED, 3, 7, 8, CV_INPUT_MOUSE_BUTTON_RIGHT);
    CVI_ProcessInputEvent(&touch);
    EXPECT_EQ(CV_Core_GetAxisValue(CV_InputPointerAxisX(3)), 7.0f);
    EXPECT_EQ(CV_Core_GetKeyState(CV_InputPointerButtonRight(3)), 3u);
    EXPECT_EQ(CV_Core_GetKeyState(CV_INPUT_MOUSE_X), 110u);
    cv_event_t release = PointerEvent(CV_EVENT_POINTER_RELEASED, 0, 110, 215, CV_INPUT_MOUSE_BUTTON_LEFT);
    CVI_ProcessInputEvent(&release);
    EXPECT_EQ(CV_Core_GetKeyState(CV_INPUT_MOUSE_BUTTON_LEFT), 0u);
    EXPECT_EQ(CV_Core_GetKeyState(CV_InputPointerButtonLeft(0)), 0u);
}

// On a machine with a mouse and a touch screen the mouse's keys and axes follow the mouse alone, on whichever
// pointer it is; a finger on pointer 0 is a pointer, not the mouse's button.
TEST_F(InputTest, TheMouseKeysFollowTheMouseAndNotAFinger)
{
    // Takes the event by value and returns the tagged copy, so it can wrap a freshly built event.
    auto from = [](cv_event_t event, uint8_t device)
    {
        CV_EventSet<uint8_t>(&event, CV_EVENT_AT_POINTER_DEVICE, device);
        return event;
    };
    cv_event_t finger = from(PointerEvent(CV_EVENT_POINTER_PRESSED, 0, 30, 40, CV_INPUT_MOUSE_BUTTON_LEFT),
                             CV_POINTER_DEVICE_FINGER);
    CVI_ProcessInputEvent(&finger);
    EXPECT_EQ(CV_Core_GetKeyState(CV_InputPointerButtonLeft(0)), 3u);
    EXPECT_EQ(CV_Core_GetAxisValue(CV_InputPointerAxisX(0)), 30.0f);
    // The finger's press is stored under pointer 0 alone; the mouse's button and axis keep their
    // reset values.
    EXPECT_EQ(CV_Core_GetKeyState(CV_INPUT_MOUSE_BUTTON_LEFT), 0u);
    EXPECT_EQ(CV_Core_GetAxisValue(CV_INPUT_MOUSE_X), 0.0f);

    // The mouse pressed while the finger holds pointer 0 takes pointer 1 and is still the mouse.
    cv_event_t mouse = from(PointerEvent(CV_EVENT_POINTER_PRESSED, 1, 500, 300, CV_INPUT_MOUSE_BUTTON_LEFT),
                            CV_POINTER_DEVICE_MOUSE);
    CVI_ProcessInputEvent(&mouse);
    EXPECT_EQ(CV_Core_GetKeyState(CV_INPUT_MOUSE_BUTTON_LEFT), 3u);
    EXPECT_EQ(CV_Core_GetAxisValue(CV_INPUT_MOUSE_X), 500.0f);
    EXPECT_EQ(CV_Core_GetAxisValue(CV_INPUT_MOUSE_Y), 300.0f);
    cv_event_t moved = from(PointerEvent(CV_EVENT_POINTER_MOVED, 0, 35, 45, 0), CV_POINTER_DEVICE_FINGER);
    CVI_ProcessInputEvent(&moved);
    EXPECT_EQ(CV_Core_GetAxisValue(CV_INPUT_MOUSE_X), 500.0f) << "the finger moved the mouse";
    cv_event_t lifted = from(PointerEvent(CV_EVENT_POINTER_RELEASED, 0, 35, 45, CV_INPUT_MOUSE_BUTTON_LEFT),
                             CV_POINTER_DEVICE_FINGER);
    CVI_ProcessInputEvent(&lifted);
    // Pointer 0 was released, but the mouse is held on pointer 1. The state is still 3, since
    // reading a mouse button does not clear its pressed bit.
    EXPECT_EQ(CV_Core_GetKeyState(CV_INPUT_MOUSE_BUTTON_LEFT), 3u)
        << "the finger let go of the mouse's button";
    cv_event_t up = from(PointerEvent(CV_EVENT_POINTER_RELEASED, 1, 500, 300, CV_INPUT_MOUSE_BUTTON_LEFT),
                         CV_POINTER_DEVICE_MOUSE);
    CVI_ProcessInputEvent(&up);
    EXPECT_EQ(CV_Core_GetKeyState(CV_INPUT_MOUSE_BUTTON_LEFT), 0u);
}

TEST_F(InputTest, TouchSlotsBeyondThePointerTableAreDropped)
{
    // Slot 14 would land on the gamepad's axis 804 and d-pad key 810.
    CV_Core_SetAxisValue(CV_INPUT_GAMEPAD_LEFT_THUMB_X, 0.5f);
    // The pointer table has slots 0 to 9, so 10 is the first one past it, and -1 covers the
    // negative side.
    for (int slot : {10, 14, -1})
    {
        SCOPED_TRACE(slot);
        cv_event_t touch = PointerEvent(CV_EVENT_POINTER_PRESSED, slot, 40, 50, CV_INPUT_MOUSE_BUTTON_LEFT);
        CVI_PostTouchEvent(&touch);
        // This route skips CVI_PostTouchEvent, so the slot has to be checked again when the event
        // is processed.
        CV_Core_PostInputEvent(&touch); // even when queued directly
        EXPECT_FALSE(CVI_SetPointerButtonState(slot, 2));
    }
    cv_event_t last = PointerEvent(CV_EVENT_POINTER_PRESSED, 9, 40, 50, CV_INPUT_MOUSE_BUTTON_LEFT);
    CVI_PostTouchEvent(&last);
    EXPECT_TRUE(CVI_SetPointerButtonState(9, 2));
    CVI_DispatchInputEvents();

    // Seven touches were posted, two for each of the three bad slots and one for slot 9; only the
    // last may reach the program.
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(CV_EventGet<int8_t>(&g_received[0], CV_EVENT_AT_POINTER_INDEX), 9);
    EXPECT_EQ(CV_Core_GetAxisValue(CV_INPUT_GAMEPAD_LEFT_THUMB_X), 0.5f);
    EXPECT_EQ(CV_Core_GetKeyState(CV_INPUT_GAMEPAD_DPAD_UP), 0u);
    EXPECT_EQ(CV_Core_GetAxisValue(CV_InputPointerAxisX(9)), 40.0f);
}

TEST_F(InputTest, TouchPositionsMapToTheProgramResolution)
{
    // With the first field at 1 the offset is subtracted and the rest scaled: x is (111 - 10) *
    // 0.5 = 50.5 and y is (121 - 20) * 0.25 = 25.25, both cut to whole numbers.
    cv_touch_transform_t transform = {1, 10.0f, 20.0f, 0.5f, 0.25f, 1.0f, 0.0f, 0.0f};
    CVI_SetTouchTransform(&transform);
    cv_event_t touch = PointerEvent(CV_EVENT_POINTER_PRESSED, 1, 111, 121, CV_INPUT_MOUSE_BUTTON_LEFT);
    CVI_PostTouchEvent(&touch);

    // With the first field at 0 the last three values apply instead, a divisor and an offset: x is
    // (301 - 100) / 2 = 100.5 and y is (151 - 50) / 2 = 50.5. The transform is replaced before the
    // first touch is dispatched, yet that touch must keep its 50, 25, so the mapping has to happen
    // when a touch is posted.
    transform = {0, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 100.0f, 50.0f};
    CVI_SetTouchTransform(&transform);
    touch = PointerEvent(CV_EVENT_POINTER_MOVED, 1, 301, 151, 0);
    CVI_PostTouchEvent(&touch);
    CVI_DispatchInputEvents();

    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(CV_EventGet<int32_t>(&g_received[0], CV_EVENT_AT_POINTER_X), 50);  // trunc(101 * 0.5)
    EXPECT_EQ(CV_EventGet<int32_t>(&g_received[0], CV_EVENT_AT_POINTER_Y), 25);  // trunc(101 * 0.25)
    EXPECT_EQ(CV_EventGet<int32_t>(&g_received[1], CV_EVENT_AT_POINTER_X), 100); // trunc(201 / 2)
    EXPECT_EQ(CV_EventGet<int32_t>(&g_received[1], CV_EVENT_AT_POINTER_Y), 50);

    // Before the engine has initialised, a touch is processed at once (and the program not called).
    CVI_SetInputEngineInitialized(false);
    // The mapping still applies on this path: (300 - 100) / 2 = 100 can be read from the axis
    // without any dispatch.
    touch = PointerEvent(CV_EVENT_POINTER_MOVED, 2, 300, 150, 0);
    CVI_PostTouchEvent(&touch);
    EXPECT_EQ(CVI_GetQueuedInputEventCount(), 0);
    EXPECT_EQ(CV_Core_GetAxisValue(CV_InputPointerAxisX(2)), 100.0f);
    EXPECT_EQ(g_received.size(), 2u);
}

TEST_F(InputTest, KeyStateChangesAreQueuedOnlyOnChange)
{
    // The key is already up, so this queues nothing and the count below is 1 rather than 2.
    CVI_PostKeyStateChange(CV_INPUT_GAMEPAD_START, false);
    CVI_PostKeyStateChange(CV_INPUT_GAMEPAD_START, true);
    EXPECT_EQ(CVI_GetQueuedInputEventCount(), 1);
    // The new state is compared with the processed one, so the press must be dispatched before the
    // repeated press can be recognised as no change.
    CVI_DispatchInputEvents();
    CVI_PostKeyStateChange(CV_INPUT_GAMEPAD_START, true);
    CVI_PostKeyStateChange(CV_INPUT_GAMEPAD_START, false);
    CVI_DispatchInputEvents();
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].type, static_cast<uint32_t>(CV_EVENT_KEY_DOWN));
    EXPECT_EQ(g_received[1].type, static_cast<uint32_t>(CV_EVENT_KEY_UP));
    EXPECT_EQ(CV_Core_GetKeyState(CV_INPUT_GAMEPAD_START), 0u);
}

// A dispatch handles only the events that were queued when it began. An event posted by the
// callback stays in the queue, so a program that posts in answer to each event cannot keep one
// frame running forever.
TEST_F(InputTest, EventsPostedDuringDispatchWaitForTheNextFrame)
{
    cv_event_t event;
    CV_Core_InitInputEvent(&event, CV_EVENT_LOW_MEMORY);
    CV_Core_PostInputEvent(&event);
    g_postDuringDispatch = true;
    CVI_DispatchInputEvents();
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(CVI_GetQueuedInputEventCount(), 1);
    CVI_DispatchInputEvents();
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[1].type, static_cast<uint32_t>(CV_EVENT_REFRESH));
}

// Checks the queue with several producers and one consumer: no event lost, doubled or torn, and
// each thread's events in the order it posted them.
TEST_F(InputTest, EventsFromManyThreadsArriveWholeAndInPostingOrder)
{
    const int kThreads = 4;
    const int kEach = 2000;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
    {
        posters.emplace_back(
            [t]
            {
                for (int i = 0; i < kEach; ++i)
                {
                    cv_event_t event;
                    CV_Core_InitInputEvent(&event, CV_EVENT_NAMED_MESSAGE);
                    // The payload carries the thread number, a counter and, at a distant offset,
                    // the counter's complement (5 goes with -6). A record mixed from two events
                    // would break that pairing.
                    CV_EventSet<int32_t>(&event, 40, t);
                    CV_EventSet<int32_t>(&event, 44, i);
                    CV_EventSet<int32_t>(&event, 60, ~i);
                    CV_Core_PostInputEvent(&event);
                }
            });
    }
    // The main thread dispatches while the posters run.
    while (g_received.size() < static_cast<size_t>(kThreads * kEach))
    {
        CVI_DispatchInputEvents();
        std::this_thread::yield();
        if (g_received.size() >= static_cast<size_t>(kThreads * kEach))
        {
            break;
        }
    }
    for (std::thread& poster : posters)
    {
        poster.join();
    }
    // One more dispatch after the joins would bring out surplus events, which the exact count
    // below then catches.
    CVI_DispatchInputEvents();
    ASSERT_EQ(g_received.size(), static_cast<size_t>(kThreads * kEach));
    int next[kThreads] = {};
    for (const cv_event_t& event : g_received)
    {
        int t = CV_EventGet<int32_t>(&event, 40);
        int i = CV_EventGet<int32_t>(&event, 44);
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        // Each thread has its own expected counter. How the threads interleave is left open; only
        // the order within one thread is fixed.
        ASSERT_EQ(i, next[t]);
        ASSERT_EQ(CV_EventGet<int32_t>(&event, 60), ~i);
        ++next[t];
    }
}

namespace
{
const int kToggleKey = 192;
// Returning true consumes the event, and the value stored in result becomes the return value of
// CVI_ProcessInputEvent. Returning false lets the event go on to the program.
bool ConsoleFilter(cv_event_t* event, int* result)
{
    if (event->type == CV_EVENT_KEY_DOWN && CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX) == kToggleKey)
    {
        *result = 0;
        return true;
    }
    return false;
}
} // namespace

TEST_F(InputTest, TheConsoleSeesEventsFirst)
{
    CVI_SetInputConsoleFilter(ConsoleFilter);
    cv_event_t toggle = KeyEvent(CV_EVENT_KEY_DOWN, kToggleKey);
    cv_event_t other = KeyEvent(CV_EVENT_KEY_DOWN, 'B');
    // The 0 comes from the filter, while the 1 on the next line comes from RecordingEvent.
    EXPECT_EQ(CVI_ProcessInputEvent(&toggle), 0);
    EXPECT_EQ(CVI_ProcessInputEvent(&other), 1);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(CV_EventGet<int32_t>(&g_received[0], CV_EVENT_AT_KEY_INDEX), 'B');

    // Without an initialised engine nothing reaches the program.
    CVI_SetInputEngineInitialized(false);
    EXPECT_EQ(CVI_ProcessInputEvent(&other), 0);
    EXPECT_EQ(g_received.size(), 1u);
}

// Covers the built-in toggle handling, with no filter installed. The console and the developer
// mode are global state, saved here and written back at the end.
TEST_F(InputTest, ConsoleToggleKeyNeverReachesTheProgram)
{
    cv_console_t* console = CVI_GetConsole();
    const int savedKey = console->toggle_key;
    const uint8_t savedOpen = console->open;
    const uint8_t savedEnabled = console->enabled;
    const uint8_t savedDeveloper = g_cvState.developer_mode;
    console->enabled = 1;
    console->toggle_key = 9;
    console->open = 0;

    // In developer mode the key and the typed character both flip the console and stop there.
    g_cvState.developer_mode = 1;
    cv_event_t down = KeyEvent(CV_EVENT_KEY_DOWN, 9);
    EXPECT_EQ(CVI_ProcessInputEvent(&down), 0);
    EXPECT_EQ(console->open, 1);
    // The program's own parameters mirror the open flag, so both have to flip together.
    EXPECT_EQ(program.parameters.console_open, 1);
    cv_event_t typed;
    CV_Core_InitInputEvent(&typed, CV_EVENT_CHARACTER);
    CV_EventSet<uint8_t>(&typed, CV_EVENT_AT_CHARACTER, 9);
    EXPECT_EQ(CVI_ProcessInputEvent(&typed), 0);
    EXPECT_EQ(console->open, 0);
    EXPECT_EQ(program.parameters.console_open, 0);

    // Without a console (the log is off) or outside developer mode it only forces the console closed.
    console->enabled = 0;
    console->open = 1;
    // The console was opened by hand just before, so a 0 afterwards shows that the key closed it
    // and did not merely leave it closed.
    EXPECT_EQ(CVI_ProcessInputEvent(&down), 0);
    EXPECT_EQ(console->open, 0);
    console->enabled = 1;
    g_cvState.developer_mode = 0;
    console->open = 1;
    EXPECT_EQ(CVI_ProcessInputEvent(&down), 0);
    EXPECT_EQ(console->open, 0);
    EXPECT_TRUE(g_received.empty());
    // The swallowed key downs are not entered in the key table either, so the program cannot find
    // the key by polling.
    EXPECT_EQ(CV_Core_GetKeyState(9), 0u);

    // Without a toggle key (0) a character 0 is an ordinary event.
    console->toggle_key = 0;
    cv_event_t zero;
    // The initialiser leaves the character at 0, equal to the toggle key, so this fails if 0 is
    // compared like a real key.
    CV_Core_InitInputEvent(&zero, CV_EVENT_CHARACTER);
    EXPECT_EQ(CVI_ProcessInputEvent(&zero), 1);
    EXPECT_EQ(g_received.size(), 1u);

    // The checks above are all EXPECT, which carries on after a failure, so these restores still
    // run when one of them fails.
    console->toggle_key = savedKey;
    console->open = savedOpen;
    console->enabled = savedEnabled;
    g_cvState.developer_mode = savedDeveloper;
}

TEST_F(InputTest, QueuedPayloadsAreFreedAfterDispatch)
{
    // Leak checking of the sanitizer build proves each field is freed exactly once.
    cv_event_t result;
    CV_Core_InitInputEvent(&result, CV_EVENT_SERVICE_RESULT);
    // Posting hands the text over to the queue; nothing in this test frees it.
    CV_EventSet<char*>(&result, CV_EVENT_AT_POINTER_1, HeapText("done"));

    cv_event_t scores;
    CV_Core_InitInputEvent(&scores, CV_EVENT_LEADERBOARD_SCORES);
    // A null field must be accepted next to filled ones, and the other two still have to be
    // released.
    CV_EventSet<char*>(&scores, CV_EVENT_AT_POINTER_1, nullptr);
    CV_EventSet<char*>(&scores, CV_EVENT_AT_POINTER_2, HeapText("HIGH_SCORES"));
    CV_EventSet<void*>(&scores, CV_EVENT_AT_POINTER_LIST, malloc(64));

    cv_event_t post;
    CV_Core_InitInputEvent(&post, CV_EVENT_SOCIAL_POST);
    CV_EventSet<char*>(&post, CV_EVENT_AT_POINTER_1, HeapText("twitter"));
    CV_EventSet<char*>(&post, CV_EVENT_AT_POINTER_2, HeapText("POST_OK"));

    cv_event_t signIn; // its +8 text is null
    CV_Core_InitInputEvent(&signIn, CV_EVENT_SOCIAL_SIGN_IN);
    CV_EventSet<uint8_t>(&signIn, CV_EVENT_AT_FLAG, 1);
    cv_social_user_t* user = static_cast<cv_social_user_t*>(malloc(sizeof(cv_social_user_t)));
    *user = {HeapText("42"), HeapText("Player"), 7};
    CV_EventSet<cv_social_user_t*>(&signIn, CV_EVENT_AT_POINTER_2, user);

    cv_event_t friends;
    CV_Core_InitInputEvent(&friends, CV_EVENT_SOCIAL_FRIENDS);
    cv_social_user_t* list = static_cast<cv_social_user_t*>(malloc(2 * sizeof(cv_social_user_t)));
    list[0] = {HeapText("1"), HeapText("One"), 1};
    list[1] = {HeapText("2"), nullptr, 2};
    CV_EventSet<cv_social_user_t*>(&friends, CV_EVENT_AT_POINTER_1, list);
    // For this event type the second pointer field holds the number of list entries, not an
    // address. Releasing the texts of both entries depends on it, and the second entry has a null
    // text.
    CV_EventSet<int32_t>(&friends, CV_EVENT_AT_POINTER_2, 2);

    cv_event_t message; // static texts: nothing to free
    CV_Core_InitInputEvent(&message, CV_EVENT_NAMED_MESSAGE);
    CV_EventSet<const char*>(&message, CV_EVENT_AT_POINTER_1, "MAIL_APP");
    CV_EventSet<const char*>(&message, CV_EVENT_AT_POINTER_2, "SENT");

    for (cv_event_t* event : {&result, &scores, &post, &signIn, &friends, &message})
    {
        CV_Core_PostInputEvent(event);
    }
    CVI_DispatchInputEvents();
    ASSERT_EQ(g_received.size(), 6u);
    // Index 5 is the message with static texts, the last one posted. The heap texts of the other
    // recorded events are already released, so only this one may be read.
    EXPECT_STREQ(CV_EventGet<const char*>(&g_received[5], CV_EVENT_AT_POINTER_2), "SENT");
}
