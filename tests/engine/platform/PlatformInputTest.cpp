/*
 * Hand-built SDL events and controller states go into the platform layer's input functions, and a
 * recording sink keeps the calls that come out, so that their order and contents can be checked.
 * The event tests share a fixture whose slot table carries over from one fed event to the next, so
 * the order of events within a test matters. Controller tests either pass a filled state struct or
 * attach SDL's virtual controllers, which need an SDL update between setting a button and polling.
 * Motion and virtual controller state lives outside the fixture, so those tests reset, close or
 * detach it themselves.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "PlatformTestSupport.h"

namespace
{
// SDL_Event is a union, so the whole of it is zeroed before the type is set. Fields that a builder
// leaves alone then read as zero: a key press has no modifiers, and a wheel event has its mouse at
// 0, 0.
SDL_Event Blank(Uint32 type)
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = type;
    return event;
}

// The pressed or released state is derived from the type, so the two cannot disagree. The default
// device 0 stands for a real mouse; passing SDL_TOUCH_MOUSEID instead makes the event one that SDL
// derives from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
    SDL_Event event = Blank(type);
    event.button.x = x;
    event.button.y = y;
    event.button.button = button;
    event.button.which = which;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0)
{
    SDL_Event event = Blank(SDL_MOUSEMOTION);
    event.motion.x = x;
    event.motion.y = y;
    event.motion.which = which;
    return event;
}

// SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse, whose
// positions are in window points. The id names the finger across its down, motion and up events.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event event = Blank(type);
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0)
{
    SDL_Event event = Blank(type);
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

SDL_Event Text(const char* text)
{
    SDL_Event event = Blank(SDL_TEXTINPUT);
    // At most 31 bytes are copied into SDL's 32-byte field. The zeroed event supplies the
    // terminator, which strncpy would not write for a longer text.
    strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    return event;
}

// The window is 400 by 300 points at scale 2, so its drawable is 800 by 600 pixels. Mouse point
// 10, 20 becomes pixel 20, 40, and a finger at 0.5, 0.25 becomes pixel 400, 150. GoogleTest builds
// a new fixture for each test, so no slot or recorded call leaks into the next one.
struct InputFixture : ::testing::Test
{
    cv_platform_input_t input;
    RecordingSink recorder;

    void SetUp() override
    {
        // The struct has no initialiser of its own, so it is reset before the geometry is filled
        // in.
        CVI_PlatformResetInput(&input);
        input.contentScale = 2.0f;
        input.windowWidth = 400;
        input.windowHeight = 300;
    }

    // The result is the handler's own answer on whether it took the event. Some events are taken
    // without producing a call, so the tests check the result and the recording separately.
    bool Feed(const SDL_Event& event) { return CVI_PlatformHandleInputEvent(&event, &input, &recorder.sink); }
};

// These readers take a field from the event by its byte offset. The template type sets how many
// bytes are read and whether they are signed, so it has to match the width the handler writes: one
// byte for the pointer index, four for a position, two for a button.
int Pointer(const cv_event_t& e)
{
    return CV_EventGet<int8_t>(&e, CV_EVENT_AT_POINTER_INDEX);
}
int X(const cv_event_t& e)
{
    return CV_EventGet<int32_t>(&e, CV_EVENT_AT_POINTER_X);
}
int Y(const cv_event_t& e)
{
    return CV_EventGet<int32_t>(&e, CV_EVENT_AT_POINTER_Y);
}
int Button(const cv_event_t& e)
{
    return CV_EventGet<uint16_t>(&e, CV_EVENT_AT_POINTER_BUTTON);
}
int Device(const cv_event_t& e)
{
    return CV_EventGet<uint8_t>(&e, CV_EVENT_AT_POINTER_DEVICE);
}
} // namespace

TEST_F(InputFixture, MouseIsPointerZeroAsATouchInDrawablePixels)
{
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
    Feed(MouseMotion(11, 22));
    Feed(MouseButton(SDL_MOUSEBUTTONUP, 12, 23));
    // The press and the release each make two calls, a key state and then a touch, and the move
    // makes one: 2 + 1 + 2 = 5.
    ASSERT_EQ(recorder.calls.size(), 5u);

    EXPECT_EQ(recorder.calls[0].kind, SinkCall::kSetKeyState);
    EXPECT_EQ(recorder.calls[0].index, 530);
    // The state written is 2 for a press and 0 for a release, not a plain 1 and 0.
    EXPECT_EQ(recorder.calls[0].state, 2u);
    const cv_event_t& began = recorder.calls[1].event;
    EXPECT_EQ(recorder.calls[1].kind, SinkCall::kTouch);
    EXPECT_EQ(began.type, uint32_t(CV_EVENT_POINTER_PRESSED));
    EXPECT_EQ(Pointer(began), 0);
    EXPECT_EQ(X(began), 20);
    EXPECT_EQ(Y(began), 40);
    EXPECT_EQ(Button(began), 510);

    const cv_event_t& moved = recorder.calls[2].event;
    EXPECT_EQ(moved.type, uint32_t(CV_EVENT_POINTER_MOVED));
    EXPECT_EQ(X(moved), 22);
    EXPECT_EQ(Y(moved), 44);
    // A move names no button even while the left one is held, whereas the press and the release
    // both carry 510.
    EXPECT_EQ(Button(moved), 0);

    EXPECT_EQ(recorder.calls[3].kind, SinkCall::kSetKeyState);
    EXPECT_EQ(recorder.calls[3].index, 530);
    EXPECT_EQ(recorder.calls[3].state, 0u);
    const cv_event_t& ended = recorder.calls[4].event;
    EXPECT_EQ(ended.type, uint32_t(CV_EVENT_POINTER_RELEASED));
    EXPECT_EQ(X(ended), 24);
    EXPECT_EQ(Button(ended), 510);
    for (const cv_event_t* event : {&began, &moved, &ended})
    {
        EXPECT_EQ(Device(*event), CV_POINTER_DEVICE_MOUSE);
    }
    // Every byte the record does not name stays zero.
    for (int i = 20; i < 64; ++i)
    {
        // The device byte lies within this range but has a value of its own, checked just above,
        // so it is skipped.
        if (i != CV_EVENT_AT_POINTER_DEVICE)
        {
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(&ended)[i], 0) << i;
        }
    }
}

// A finger says it is one, so that a machine with a mouse as well keeps the two apart; the idle mouse's move
// is the mouse's.
TEST_F(InputFixture, PointerEventsSayWhetherTheyAreTheMouseOrAFinger)
{
    Feed(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
    Feed(Finger(SDL_FINGERMOTION, 7, 0.6f, 0.5f));
    Feed(Finger(SDL_FINGERUP, 7, 0.6f, 0.5f));
    // The finger's release has freed pointer 0 by now. Were the finger still down, this idle move
    // would be dropped and only three touches recorded.
    Feed(MouseMotion(5, 7));
    std::vector<SinkCall> touches = recorder.OfKind(SinkCall::kTouch);
    ASSERT_EQ(touches.size(), 4u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Device(touches[i].event), CV_POINTER_DEVICE_FINGER) << i;
    }
    EXPECT_EQ(Device(touches[3].event), CV_POINTER_DEVICE_MOUSE);
}

// With no button held the mouse is no touch, yet its place reaches pointer 0 as a bare move: no press, no
// key state, so that the UI can hover and the hero aim. A finger on pointer 0 keeps it.
TEST_F(InputFixture, AnIdleMouseMovesPointerZeroWithoutAPress)
{
    EXPECT_TRUE(Feed(MouseMotion(5, 7)));
    EXPECT_TRUE(Feed(MouseMotion(6, 9)));
    ASSERT_EQ(recorder.calls.size(), 2u);
    for (const SinkCall& call : recorder.calls)
    {
        EXPECT_EQ(call.kind, SinkCall::kTouch);
        EXPECT_EQ(call.event.type, uint32_t(CV_EVENT_POINTER_MOVED));
        EXPECT_EQ(Pointer(call.event), 0);
        EXPECT_EQ(Button(call.event), 0);
    }
    EXPECT_EQ(X(recorder.calls[1].event), 12);
    EXPECT_EQ(Y(recorder.calls[1].event), 18);
    // The moves went out under pointer 0 without claiming its slot, so a finger or a press can
    // still take it.
    EXPECT_FALSE(input.slots[0].used);

    // A press after the moves is the first touch of pointer 0, and its release frees it again.
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 6, 9));
    Feed(MouseButton(SDL_MOUSEBUTTONUP, 6, 9));
    // Dropping the press and the release leaves only what the next move produces. If the release
    // had not freed the slot, the mouse would still count as held.
    recorder.calls.clear();
    Feed(MouseMotion(20, 30));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].event.type, uint32_t(CV_EVENT_POINTER_MOVED));
    EXPECT_EQ(X(recorder.calls[0].event), 40);

    recorder.calls.clear();
    Feed(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
    recorder.calls.clear();
    Feed(MouseMotion(1, 1));
    EXPECT_TRUE(recorder.calls.empty()) << "an idle mouse moved the finger's pointer";
    // The slot keeps the finger's place in drawable pixels, 0.5 x 400 x 2 = 400. Had the mouse
    // won, it would be 1 x 2 = 2.
    EXPECT_EQ(input.slots[0].x, 400.0f);
}

// SDL can send a mouse event for a touch as well as the finger event itself. Taking both would
// give one finger two slots, so events marked with SDL_TOUCH_MOUSEID are refused whichever button
// they name.
TEST_F(InputFixture, TheMouseCopiesOfTouchesAreNoTouches)
{
    EXPECT_FALSE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));
    EXPECT_FALSE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT, SDL_TOUCH_MOUSEID)));
    Feed(MouseMotion(3, 3, SDL_TOUCH_MOUSEID));
    EXPECT_TRUE(recorder.calls.empty());
    // An event type that this handler does not deal with is refused too, which leaves the caller
    // free to pass it elsewhere.
    EXPECT_FALSE(Feed(Blank(SDL_JOYAXISMOTION)));
}

// The other buttons are presses and releases of the mouse's pointer with the engine's button codes (the
// right one is the default Ability binding); they take no touch slot, so the left button's click is its own.
TEST_F(InputFixture, OtherMouseButtonsPressThePointerWithTheirCodes)
{
    // SDL numbers the middle button 2 and the right one 3, while the engine's codes put the right
    // one first, so these two are swapped. From 4 upwards the code is 509 plus SDL's number: 4
    // gives 513 and 8 gives 517. Button 9 lies past the last code, so its entry is 0, meaning no
    // touch is expected.
    const struct
    {
        Uint8 button;
        int code;
    } cases[] = {{SDL_BUTTON_RIGHT, 511}, {SDL_BUTTON_MIDDLE, 512}, {SDL_BUTTON_X1, 513},
                 {SDL_BUTTON_X2, 514},    {8, 517},                 {9, 0}};
    for (const auto& c : cases)
    {
        recorder.calls.clear();
        // Button 9 gets true here as well: the event is consumed although it yields no touch.
        EXPECT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 7, c.button)));
        EXPECT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONUP, 5, 7, c.button)));
        std::vector<SinkCall> touches = recorder.OfKind(SinkCall::kTouch);
        if (c.code == 0)
        {
            EXPECT_TRUE(touches.empty()) << "button " << int(c.button) << " is past the engine's eight";
            continue;
        }
        ASSERT_EQ(touches.size(), 2u) << int(c.button);
        EXPECT_EQ(touches[0].event.type, uint32_t(CV_EVENT_POINTER_PRESSED));
        EXPECT_EQ(touches[1].event.type, uint32_t(CV_EVENT_POINTER_RELEASED));
        for (const SinkCall& call : touches)
        {
            EXPECT_EQ(Button(call.event), c.code) << int(c.button);
            EXPECT_EQ(Pointer(call.event), 0);
            EXPECT_EQ(Device(call.event), CV_POINTER_DEVICE_MOUSE);
            EXPECT_EQ(X(call.event), 10);
            EXPECT_EQ(Y(call.event), 14);
        }
        EXPECT_FALSE(input.slots[0].used) << "button " << int(c.button) << " took a touch slot";
    }

    // While the left button holds its slot, the right one presses that pointer.
    Feed(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 7));
    recorder.calls.clear();
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 7, SDL_BUTTON_RIGHT));
    std::vector<SinkCall> touches = recorder.OfKind(SinkCall::kTouch);
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(Pointer(touches[0].event), 1);
    EXPECT_EQ(Button(touches[0].event), 511);
}

TEST_F(InputFixture, SixteenFingersTakeSlotsTheSeventeenthIsIgnored)
{
    // The ids run from 100 to 116, so the finger left without a slot is 116, the one used again
    // below.
    for (int finger = 0; finger < 17; ++finger)
    {
        Feed(Finger(SDL_FINGERDOWN, 100 + finger, 0.5f, 0.25f));
    }
    std::vector<SinkCall> touches = recorder.OfKind(SinkCall::kTouch);
    ASSERT_EQ(touches.size(), 16u);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(Pointer(touches[i].event), i);
        EXPECT_EQ(X(touches[i].event), 400); // 0.5 x 400 points x scale 2
        EXPECT_EQ(Y(touches[i].event), 150);
    }
    // The ignored finger's moves and end post nothing.
    recorder.calls.clear();
    Feed(Finger(SDL_FINGERMOTION, 116, 0.1f, 0.1f));
    Feed(Finger(SDL_FINGERUP, 116, 0.1f, 0.1f));
    EXPECT_TRUE(recorder.calls.empty());
}

// Touch events go out for all sixteen pointers, but only ten of them have a key state. With blocks
// of 20 counted from pointer 0's 530, pointer 15 would land on 830, among the controller keys that
// other tests here read from 800 up. A touch writing there would look like a controller button.
TEST_F(InputFixture, TouchKeyStatesStayInsideThePointerBlocks)
{
    for (int finger = 0; finger < 16; ++finger)
    {
        Feed(Finger(SDL_FINGERDOWN, 100 + finger, 0.5f, 0.25f));
    }
    for (int finger = 0; finger < 16; ++finger)
    {
        Feed(Finger(SDL_FINGERUP, 100 + finger, 0.5f, 0.25f));
    }
    // Sixteen presses and sixteen releases: pointers without a key state still send their touch
    // events.
    EXPECT_EQ(recorder.OfKind(SinkCall::kTouch).size(), 32u);
    std::vector<SinkCall> states = recorder.OfKind(SinkCall::kSetKeyState);
    ASSERT_EQ(states.size(), 20u); // pressed and released, the ten slots with a button
    for (const SinkCall& call : states)
    {
        EXPECT_LT(call.index, CV_PLATFORM_GAMEPAD_BASE) << "a touch wrote a gamepad's key state";
        EXPECT_EQ((call.index - CV_PLATFORM_POINTER_BUTTON_BASE) % 20, 0);
    }
}

TEST_F(InputFixture, ANewTouchTakesTheLowestFreeSlotAndItsEndFreesOnlyThatSlot)
{
    Feed(Finger(SDL_FINGERDOWN, 7, 0.0f, 0.0f));  // slot 0
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1)); // slot 1
    Feed(Finger(SDL_FINGERDOWN, 8, 0.0f, 0.0f));  // slot 2
    Feed(Finger(SDL_FINGERUP, 7, 0.0f, 0.0f));    // frees slot 0
    Feed(Finger(SDL_FINGERDOWN, 9, 0.0f, 0.0f));  // slot 0 again
    Feed(MouseButton(SDL_MOUSEBUTTONUP, 1, 1));   // frees slot 1
    std::vector<SinkCall> touches = recorder.OfKind(SinkCall::kTouch);
    ASSERT_EQ(touches.size(), 6u);
    // The fifth event is the interesting one. Slots 1 and 2 are taken and slot 0 has just been
    // freed, so finger 9 gets 0 and not 3.
    const int expectedSlots[] = {0, 1, 2, 0, 0, 1};
    // Type 6 is a press and 5 a release, matching the order of the six events fed above.
    const uint32_t expectedTypes[] = {6, 6, 6, 5, 6, 5};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(Pointer(touches[i].event), expectedSlots[i]) << i;
        EXPECT_EQ(touches[i].event.type, expectedTypes[i]) << i;
    }
    // Slot 0 now belongs to finger 9 and slot 2 still to finger 8. Slots are not moved down when a
    // lower one is freed, because a touch must keep its pointer index until it ends.
    EXPECT_TRUE(input.slots[0].used);
    EXPECT_FALSE(input.slots[1].used);
    EXPECT_TRUE(input.slots[2].used);
}

// Each key has a general index and, for the modifiers listed, a second one that tells left from
// right: right Ctrl is 17 and also 163. Keys without a side give 0 there. Letters use their
// upper-case codes, so SDLK_a, which is 97, becomes 65, and both Enter keys share 13. An unknown
// key gives 0 in both, which callers can take as no key.
TEST(PlatformInput, KeyCodesMapToTheEngineIndices)
{
    const struct
    {
        SDL_Keycode key;
        int index;
        int sided;
    } cases[] = {
        {SDLK_a, 65, 0},     {SDLK_z, 90, 0},          {SDLK_7, 55, 0},          {SDLK_BACKSPACE, 8, 0},
        {SDLK_TAB, 9, 0},    {SDLK_RETURN, 13, 0},     {SDLK_KP_ENTER, 13, 0},   {SDLK_ESCAPE, 27, 0},
        {SDLK_SPACE, 32, 0}, {SDLK_LEFT, 37, 0},       {SDLK_DOWN, 40, 0},       {SDLK_DELETE, 46, 0},
        {SDLK_KP_0, 96, 0},  {SDLK_KP_9, 105, 0},      {SDLK_KP_DIVIDE, 111, 0}, {SDLK_F1, 112, 0},
        {SDLK_F12, 123, 0},  {SDLK_LSHIFT, 16, 160},   {SDLK_RCTRL, 17, 163},    {SDLK_RALT, 18, 165},
        {SDLK_MENU, 300, 0}, {SDLK_VOLUMEUP, 1632, 0}, {SDLK_BACKQUOTE, 192, 0}, {SDLK_UNKNOWN, 0, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CVI_PlatformKeyIndexFromSDL(c.key), c.index) << SDL_GetKeyName(c.key);
        EXPECT_EQ(CVI_PlatformSidedKeyIndex(c.key), c.sided) << SDL_GetKeyName(c.key);
    }
}

// Five events make four records: A down, A up, then shift down twice, as 16 and as 160. The repeat
// and the unknown key add nothing.
TEST_F(InputFixture, KeysAreProcessedAtOnceAndRepeatsAddNoKeyDown)
{
    Feed(Key(SDL_KEYDOWN, SDLK_a));
    Feed(Key(SDL_KEYDOWN, SDLK_a, 1));
    Feed(Key(SDL_KEYUP, SDLK_a));
    Feed(Key(SDL_KEYDOWN, SDLK_LSHIFT));
    Feed(Key(SDL_KEYDOWN, SDLK_UNKNOWN));
    std::vector<SinkCall> processed = recorder.OfKind(SinkCall::kProcess);
    ASSERT_EQ(processed.size(), 4u);
    // The total equals the number of processed events, so no key was queued or written as a key
    // state besides.
    EXPECT_EQ(recorder.calls.size(), 4u);
    const uint32_t types[] = {8, 9, 8, 8};
    const int indices[] = {65, 65, 16, 160};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(processed[i].event.type, types[i]);
        EXPECT_EQ(CV_EventGet<int32_t>(&processed[i].event, CV_EVENT_AT_KEY_INDEX), indices[i]);
    }
}

// Type 1 carries a character, 8 a key down and 9 a key up. Typed text arrives as characters only,
// while the editing keys send their character first and then the key itself.
TEST_F(InputFixture, TextEntryTypesPrintableBytesAndEditingKeysTheirCharacters)
{
    struct Case
    {
        SDL_Event event;
        std::vector<std::pair<uint32_t, int>> expected; // type, character or key index
    };
    // A repeated Backspace sends its character again without a second key down, so holding it goes
    // on deleting. Return shows that character and key index may differ: it types 10, a line feed,
    // but its key is 13. Bytes up to 127 pass and higher ones are dropped, so the accented letter
    // yields nothing.
    const Case cases[] = {
        {Text("a"), {{1, 97}}},
        {Text("ab"), {{1, 97}, {1, 98}}},
        {Text("\xc3\xa9"), {}}, // an accented letter is two bytes above 127
        {Text("~\x7f"), {{1, 126}, {1, 127}}},
        {Key(SDL_KEYDOWN, SDLK_BACKSPACE), {{1, 8}, {8, 8}}},
        {Key(SDL_KEYDOWN, SDLK_BACKSPACE, 1), {{1, 8}}},
        {Key(SDL_KEYUP, SDLK_BACKSPACE), {{9, 8}}},
        {Key(SDL_KEYDOWN, SDLK_RETURN), {{1, 10}, {8, 13}}},
    };
    for (const Case& c : cases)
    {
        recorder.calls.clear();
        // Text that yields no character, such as the accented letter, still counts as handled.
        EXPECT_TRUE(Feed(c.event));
        std::vector<SinkCall> processed = recorder.OfKind(SinkCall::kProcess);
        ASSERT_EQ(processed.size(), c.expected.size());
        for (size_t i = 0; i < processed.size(); ++i)
        {
            const cv_event_t& e = processed[i].event;
            EXPECT_EQ(e.type, c.expected[i].first);
            // The record's layout depends on its type: a character is one byte at its own offset,
            // a key index four bytes at another. Reading one as the other would give a meaningless
            // number.
            int value = e.type == 1 ? CV_EventGet<uint8_t>(&e, CV_EVENT_AT_CHARACTER)
                                    : CV_EventGet<int32_t>(&e, CV_EVENT_AT_KEY_INDEX);
            EXPECT_EQ(value, c.expected[i].second);
        }
    }
}

TEST_F(InputFixture, WheelStepsAreQueuedIn120ths)
{
    SDL_Event wheel = Blank(SDL_MOUSEWHEEL);
    wheel.wheel.y = -2;
    Feed(wheel);
    // The flipped direction reverses the sign. 1000 steps are 120000, reversed -120000, which does
    // not fit in 16 bits and is held at -32768. Without the clamp the value would wrap to some
    // unrelated amount.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    wheel.wheel.y = 1000; // far beyond the field: clamped
    Feed(wheel);
    // The mouse is idle, so each wheel event is preceded by a move of pointer 0. That move is a
    // touch call, and picking out the posted calls leaves it aside.
    std::vector<SinkCall> posted = recorder.OfKind(SinkCall::kPost);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].event.type, uint32_t(CV_EVENT_MOUSE_WHEEL));
    EXPECT_EQ(CV_EventGet<int16_t>(&posted[0].event, CV_EVENT_AT_WHEEL_DELTA), -240);
    EXPECT_EQ(CV_EventGet<int16_t>(&posted[1].event, CV_EVENT_AT_WHEEL_DELTA), -32768);
}

// A wheel turned with the mouse idle first puts pointer 0 where the mouse is (a window may get the wheel
// before any move), so that the wheel acts there; a held mouse is there already.
TEST_F(InputFixture, AWheelTurnedWithTheMouseIdleFirstMovesPointerZeroToTheMouse)
{
    SDL_Event wheel = Blank(SDL_MOUSEWHEEL);
    wheel.wheel.y = -1;
    wheel.wheel.mouseX = 30;
    wheel.wheel.mouseY = 40;
    Feed(wheel);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].kind, SinkCall::kTouch);
    const cv_event_t& moved = recorder.calls[0].event;
    EXPECT_EQ(moved.type, uint32_t(CV_EVENT_POINTER_MOVED));
    EXPECT_EQ(Pointer(moved), 0);
    EXPECT_EQ(X(moved), 60);
    EXPECT_EQ(Y(moved), 80);
    EXPECT_EQ(recorder.calls[1].kind, SinkCall::kPost);

    // The press claims a slot for the mouse at 10, 20. The same wheel event, still carrying 30,
    // 40, then adds no move and is posted alone.
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
    recorder.calls.clear();
    Feed(wheel);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].kind, SinkCall::kPost);
}

TEST(PlatformGamepad, SticksAreNormalisedWithYDownAndPressedBeyondHalfWay)
{
    struct Case
    {
        float x, yAxis;
        float expectX, expectY;
        bool pressX, pressY;
    };
    // A stick pushed beyond length 1 is scaled back to it: 1, 1 has length 1.414 and becomes
    // 0.7071 on both axes. Shorter pushes keep their length, as 0.6 does. The vertical axis
    // changes sign because the pad counts up as positive and the engine counts down. 0.3 is short
    // of half way and presses nothing; 0.6 does, and so does -1, since the size counts and not the
    // sign.
    const Case cases[] = {
        {1.0f, 1.0f, 0.70710677f, -0.70710677f, true, true}, // up and right
        {0.0f, -0.3f, 0.0f, 0.3f, false, false},             // a little down
        {0.6f, 0.0f, 0.6f, 0.0f, true, false},
        {-1.0f, 0.0f, -1.0f, 0.0f, true, false},
    };
    for (const Case& c : cases)
    {
        RecordingSink recorder;
        cv_platform_gamepad_t pad = {};
        pad.standard = true;
        pad.extended = true;
        pad.leftX = c.x;
        pad.leftY = c.yAxis;
        CVI_PlatformReadGamepad(1, &pad, &recorder.sink);
        // Controller 1 lies 64 entries after controller 0, so its left stick is at 868 and 869.
        EXPECT_NEAR(recorder.Axis(64 + 804), c.expectX, 1e-5f);
        EXPECT_NEAR(recorder.Axis(64 + 805), c.expectY, 1e-5f);
        bool pressedX = false;
        bool pressedY = false;
        for (const SinkCall& call : recorder.OfKind(SinkCall::kKeyStateChange))
        {
            // Any press seen sets the flag and a release would not clear it, so this asks whether
            // a press was posted at all.
            pressedX |= call.index == 64 + 804 && call.pressed;
            pressedY |= call.index == 64 + 805 && call.pressed;
        }
        EXPECT_EQ(pressedX, c.pressX);
        EXPECT_EQ(pressedY, c.pressY);
    }
}

TEST(PlatformGamepad, ButtonsAndTriggersPostChangesOnlyAndWriteTheirValues)
{
    RecordingSink recorder;
    cv_platform_gamepad_t pad = {};
    pad.standard = true;
    pad.extended = true;
    pad.buttonA = {1.0f, true};
    pad.leftTrigger = {0.75f, true};
    pad.dpadLeft = {0.0f, false};
    CVI_PlatformReadGamepad(0, &pad, &recorder.sink);
    std::vector<SinkCall> changes = recorder.OfKind(SinkCall::kKeyStateChange);
    // The D-pad button is up and the sink holds no earlier press, so it makes no change. Its value
    // is written all the same, which is why 812 reads 0 below.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].index, 826);
    EXPECT_EQ(changes[1].index, 801);
    EXPECT_FLOAT_EQ(recorder.Axis(826), 1.0f);
    EXPECT_FLOAT_EQ(recorder.Axis(801), 0.75f);
    EXPECT_FLOAT_EQ(recorder.Axis(812), 0.0f);

    // A standard-only controller has no triggers or sticks.
    RecordingSink standard;
    pad.extended = false;
    CVI_PlatformReadGamepad(0, &pad, &standard.sink);
    // The sink answers NaN for an axis that was never written, which keeps "not written" apart
    // from a trigger or stick resting at 0.
    EXPECT_TRUE(std::isnan(standard.Axis(801)));
    EXPECT_TRUE(std::isnan(standard.Axis(804)));
    EXPECT_FLOAT_EQ(standard.Axis(826), 1.0f);
}

TEST(PlatformGamepad, PollMarksListedControllersAndClearsTheRestUpToTheFourth)
{
    // With no controller, the first four blocks are written as 0 so that one unplugged earlier
    // does not linger. With three, blocks 0 to 2 are marked 1 and block 3 is cleared. With five,
    // blocks 0 to 4 are marked and block 5 is left alone. At count 0 the pointer passed may be
    // null, as an empty vector may return it.
    for (int count : {0, 1, 3, 5})
    {
        RecordingSink recorder;
        std::vector<cv_platform_gamepad_t> pads(static_cast<size_t>(count));
        CVI_PlatformPollGamepadStates(pads.data(), count, &recorder.sink);
        for (int k = 0; k < 6; ++k)
        {
            int index = 800 + 64 * k;
            uint32_t expected = k < count ? 1u : 0u;
            // The flag catches a block that was never written; the check inside the loop runs only
            // when a matching call exists.
            bool written = false;
            for (const SinkCall& call : recorder.OfKind(SinkCall::kSetKeyState))
            {
                if (call.index == index)
                {
                    written = true;
                    EXPECT_EQ(call.state, expected) << count << " " << k;
                }
            }
            // Beyond the fourth block only listed controllers are written.
            EXPECT_EQ(written, k < count || k <= 3) << count << " " << k;
        }
    }
}

// A single call posts both the press and the release, so no held state is left behind for a later
// poll to end. The index follows the controller's block: 820 for controller 0, and 820 + 2 x 64 =
// 948 for controller 2.
TEST(PlatformGamepad, PauseIsOneKeyDownAndOneKeyUp)
{
    RecordingSink recorder;
    CVI_PlatformGamepadPause(0, &recorder.sink);
    std::vector<SinkCall> changes = recorder.OfKind(SinkCall::kKeyStateChange);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].index, 820);
    EXPECT_TRUE(changes[0].pressed);
    EXPECT_EQ(changes[1].index, 820);
    EXPECT_FALSE(changes[1].pressed);

    RecordingSink second;
    CVI_PlatformGamepadPause(2, &second.sink);
    EXPECT_EQ(second.OfKind(SinkCall::kKeyStateChange)[0].index, 820 + 128);
}

TEST(PlatformGamepad, ListedControllersArePolledAndNumberedInListOrder)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(first, 0) << SDL_GetError();
    ASSERT_GE(second, 0) << SDL_GetError();
    CVI_PlatformOpenGamepad(first);
    CVI_PlatformOpenGamepad(second);
    // Attaching gives device indices, which shift when a device leaves. The instance ids stay with
    // their device, so controllers are looked up and closed by id.
    const SDL_JoystickID firstId = SDL_JoystickGetDeviceInstanceID(first);
    const SDL_JoystickID secondId = SDL_JoystickGetDeviceInstanceID(second);
    ASSERT_EQ(CVI_PlatformGamepadIndex(firstId), 0);
    ASSERT_EQ(CVI_PlatformGamepadIndex(secondId), 1);
    SDL_Joystick* secondStick = SDL_JoystickFromInstanceID(secondId);
    SDL_JoystickSetVirtualButton(secondStick, SDL_CONTROLLER_BUTTON_A, 1);
    // A virtual button's new value reaches SDL's controller state at the next update. Without this
    // call the poll would still see A released.
    SDL_GameControllerUpdate();

    RecordingSink recorder;
    CVI_PlatformPollGamepads(&recorder.sink);
    EXPECT_EQ(recorder.keys[800], 1u);
    EXPECT_EQ(recorder.keys[864], 1u);
    EXPECT_EQ(recorder.keys[928], 0u);
    std::vector<SinkCall> changes = recorder.OfKind(SinkCall::kKeyStateChange);
    ASSERT_EQ(changes.size(), 1u);
    // A is held on the second controller only, so its key is 826 moved by one block, 890.
    EXPECT_EQ(changes[0].index, 64 + 826);
    EXPECT_TRUE(changes[0].pressed);

    // The first leaves: the second is controller 0 now, in the key table and on its lights.
    CVI_PlatformCloseGamepad(firstId);
    // A fresh sink remembers no press, so the held button is posted again, this time at 826
    // because its controller has moved up to number 0.
    RecordingSink after;
    CVI_PlatformPollGamepads(&after.sink);
    EXPECT_EQ(after.keys[800], 1u);
    EXPECT_EQ(after.keys[864], 0u);
    EXPECT_EQ(after.OfKind(SinkCall::kKeyStateChange)[0].index, 826);
    EXPECT_EQ(SDL_GameControllerGetPlayerIndex(SDL_GameControllerFromInstanceID(secondId)), 0);

    CVI_PlatformCloseAllGamepads();
    // Detaching goes by device index, so the later device leaves first; removing the earlier one
    // would shift the index held in second.
    SDL_JoystickDetachVirtual(second);
    SDL_JoystickDetachVirtual(first);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

namespace
{
// The same moment is given twice, in microseconds and in SDL's milliseconds. The microsecond value
// allows the exact intervals that the gyro sums need.
SDL_Event Sensor(SDL_SensorType type, float x, float y, float z, uint64_t microseconds)
{
    SDL_Event event = Blank(SDL_CONTROLLERSENSORUPDATE);
    event.csensor.sensor = type;
    event.csensor.data[0] = x;
    event.csensor.data[1] = y;
    event.csensor.data[2] = z;
    event.csensor.timestamp_us = microseconds;
    event.csensor.timestamp = (Uint32)(microseconds / 1000);
    return event;
}
} // namespace

TEST_F(InputFixture, AControllersSensorsWriteTheMotionAxesOnceStarted)
{
    LogCapture log;
    // The motion state belongs to no fixture object, so it is cleared before the test and again at
    // its end; a started state would otherwise carry over into other tests.
    CVI_PlatformResetMotionSensors();
    // Not started: readings are not the game's business.
    EXPECT_FALSE(Feed(Sensor(SDL_SENSOR_ACCEL, 0.0f, SDL_STANDARD_GRAVITY, 0.0f, 1000)));
    EXPECT_TRUE(std::isnan(recorder.Axis(CV_PLATFORM_MOTION_ACCELERATION + 1)));
    // Started with no controller that has sensors: the log says so, once however often it is asked.
    EXPECT_FALSE(CVI_PlatformStartMotionSensors(100));
    EXPECT_FALSE(CVI_PlatformStartMotionSensors(100));
    EXPECT_EQ(log.Count("No deviceMotionAvailable on device."), 1);
    // Acceleration in g.
    EXPECT_TRUE(Feed(Sensor(SDL_SENSOR_ACCEL, -SDL_STANDARD_GRAVITY, SDL_STANDARD_GRAVITY, 0.5f * SDL_STANDARD_GRAVITY,
                            2000)));
    EXPECT_FLOAT_EQ(recorder.Axis(CV_PLATFORM_MOTION_ACCELERATION), -1.0f);
    EXPECT_FLOAT_EQ(recorder.Axis(CV_PLATFORM_MOTION_ACCELERATION + 1), 1.0f);
    EXPECT_FLOAT_EQ(recorder.Axis(CV_PLATFORM_MOTION_ACCELERATION + 2), 0.5f);
    // The gyro's turn rates (pitch, yaw, roll in radians a second) summed over time into the attitude: the
    // first reading sets the clock, then 0.25 s at each rate.
    EXPECT_TRUE(Feed(Sensor(SDL_SENSOR_GYRO, 1.0f, 2.0f, -4.0f, 10000)));
    EXPECT_FLOAT_EQ(recorder.Axis(CV_PLATFORM_MOTION_ATTITUDE), 0.0f);
    // 260000 - 10000 microseconds is 0.25 s. Pitch 1 gives 0.25, stored negated; yaw 2 gives 0.5;
    // roll -4 gives -1. The axes are stored as pitch, roll, yaw, so the last two change places
    // against the order of the event.
    EXPECT_TRUE(Feed(Sensor(SDL_SENSOR_GYRO, 1.0f, 2.0f, -4.0f, 260000)));
    EXPECT_NEAR(recorder.Axis(CV_PLATFORM_MOTION_ATTITUDE), -0.25f, 1e-5f);    // pitch, negated
    EXPECT_NEAR(recorder.Axis(CV_PLATFORM_MOTION_ATTITUDE + 1), -1.0f, 1e-5f); // roll
    EXPECT_NEAR(recorder.Axis(CV_PLATFORM_MOTION_ATTITUDE + 2), 0.5f, 1e-5f);  // yaw
    // A pad that slept for seconds does not jump by what it missed.
    EXPECT_TRUE(Feed(Sensor(SDL_SENSOR_GYRO, 1.0f, 2.0f, -4.0f, 5260000)));
    EXPECT_NEAR(recorder.Axis(CV_PLATFORM_MOTION_ATTITUDE), -0.25f, 1e-5f);
    CVI_PlatformResetMotionSensors();
}

TEST(PlatformGamepad, TheGamesAccelerometerRequestStartsAControllersSensorsOrSaysThereAreNone)
{
    LogCapture log;
    // The notice comes once until the motion state is reset, so an earlier test in the same
    // process could otherwise have used it up.
    CVI_PlatformResetMotionSensors();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // A controller without sensors (the virtual ones have none).
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    CVI_PlatformOpenGamepad(device);
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("IOS_StartAccelerometer", "60"), nullptr);
    EXPECT_EQ(log.Count("No deviceMotionAvailable on device."), 1);
    // The second name and a null argument are accepted too. The count stays at 1, so both names
    // share the same once-only notice.
    EXPECT_EQ(CVI_CallPlatformExtensionFunction("IPHONE_StartAccelerometer", nullptr), nullptr);
    EXPECT_EQ(log.Count("No deviceMotionAvailable on device."), 1);
    CVI_PlatformCloseAllGamepads();
    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Only zero or not matters: three touch screens give the word once, as one does. With none the
// result is an empty string, not null, so it can be joined to other feature words as it is.
TEST(PlatformInput, ATouchScreenTurnsTheOnScreenControlsOn)
{
    EXPECT_STREQ(CVI_PlatformTouchFeatureWords(0), "");
    EXPECT_STREQ(CVI_PlatformTouchFeatureWords(1), "VIRTUAL_CONTROLS");
    EXPECT_STREQ(CVI_PlatformTouchFeatureWords(3), "VIRTUAL_CONTROLS");
}

namespace
{
// GoogleTest's ASSERT macros return from the function they stand in, so this has to return void,
// and a failure here does not stop the calling test. A short write counts as a failure, since half
// a line would change what the reader sees.
void Write(int fd, const char* text)
{
    ASSERT_EQ(write(fd, text, strlen(text)), (ssize_t)strlen(text));
}

// The last change of the key decides. False can mean either a release or no change at all; Changed
// tells the two apart.
bool Pressed(const RecordingSink& recorder, int index)
{
    bool pressed = false;
    for (const SinkCall& call : recorder.OfKind(SinkCall::kKeyStateChange))
    {
        if (call.index == index)
        {
            pressed = call.pressed;
        }
    }
    return pressed;
}

bool Changed(const RecordingSink& recorder, int index)
{
    for (const SinkCall& call : recorder.OfKind(SinkCall::kKeyStateChange))
    {
        if (call.index == index)
        {
            return true;
        }
    }
    return false;
}
} // namespace

// The testing aid for a machine without a pad: lines written into a pipe press the virtual controller's
// buttons and move its axes, which the shell then reads as it reads a real controller's.
TEST(PlatformGamepad, TheVirtualControllerPlaysTheLinesOfItsPipe)
{
    LogCapture log;
    TempDir dir;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const std::string path = dir.File("pad");
    EXPECT_FALSE(CVI_PlatformApplyVirtualGamepadLine("button a 1")) << "no controller yet";
    ASSERT_TRUE(CVI_PlatformAttachVirtualGamepad(path.c_str()));
    EXPECT_FALSE(CVI_PlatformAttachVirtualGamepad(path.c_str())) << "one is attached already";
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the missing pipe is made";
    ASSERT_EQ(SDL_NumJoysticks(), 1);
    ASSERT_TRUE(SDL_IsGameController(0));
    CVI_PlatformOpenGamepad(0);
    ASSERT_EQ(CVI_PlatformGamepadIndex(SDL_JoystickGetDeviceInstanceID(0)), 0);

    // No writer yet: nothing to read, nothing waits.
    CVI_PlatformPollVirtualGamepad();
    // Opening a pipe for writing without blocking fails when nobody has it open for reading, so a
    // valid descriptor shows that the attached controller holds the reading end.
    const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // The last line is not whole yet: it waits for its end.
    Write(writer, "button a 1\naxis leftx -32768\n  axis   lefttrigger 32767 \nbutt");
    CVI_PlatformPollVirtualGamepad();
    SDL_GameControllerUpdate();
    RecordingSink first;
    CVI_PlatformPollGamepads(&first.sink);
    EXPECT_TRUE(Pressed(first, 826)) << "A";
    EXPECT_FALSE(Pressed(first, 827)) << "B";
    EXPECT_NEAR(first.Axis(804), -1.0f, 1e-4f);
    EXPECT_TRUE(Pressed(first, 801)) << "left trigger";

    // The line's end comes; lines that are no command change nothing and are told in the log.
    Write(writer, "on b 1\n\nbutton q 1\naxis leftx 40000\nbutton a 2\njump\nbutton a 0 now\n");
    CVI_PlatformPollVirtualGamepad();
    SDL_GameControllerUpdate();
    RecordingSink second;
    // The new sink is told that A is already down, as after the first poll. A button that is
    // merely still held then makes no change.
    second.keys[826] = 1;
    CVI_PlatformPollGamepads(&second.sink);
    EXPECT_TRUE(Pressed(second, 827)) << "B";
    EXPECT_FALSE(Changed(second, 826)) << "A stays held";
    // The refused value of 40000 was not clamped and applied; the stick stays where the first
    // batch put it.
    EXPECT_NEAR(second.Axis(804), -1.0f, 1e-4f);
    EXPECT_EQ(log.Count("is not 'button NAME 0|1' or 'axis NAME VALUE'"), 5);

    // The writer leaves: the controller keeps its state, and a new writer goes on.
    close(writer);
    CVI_PlatformPollVirtualGamepad();
    const int again = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(again, 0);
    Write(again, "button a 0\n");
    // Closing before the poll loses nothing: written bytes stay in the pipe while its reader keeps
    // it open.
    close(again);
    CVI_PlatformPollVirtualGamepad();
    SDL_GameControllerUpdate();
    RecordingSink third;
    // A has to count as down beforehand, or letting it go would be no change to post.
    third.keys[826] = 1;
    CVI_PlatformPollGamepads(&third.sink);
    EXPECT_TRUE(Changed(third, 826));
    EXPECT_FALSE(Pressed(third, 826)) << "A let go";

    // The shell's handles are closed before the device behind them is taken away.
    CVI_PlatformCloseAllGamepads();
    CVI_PlatformDetachVirtualGamepad();
    EXPECT_EQ(SDL_NumJoysticks(), 0);
    // A pipe that cannot be made is told, and no controller comes.
    EXPECT_FALSE(CVI_PlatformAttachVirtualGamepad(dir.File("missing/pad").c_str()));
    EXPECT_EQ(log.Count("cannot be made"), 1);
    EXPECT_EQ(SDL_NumJoysticks(), 0);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
