/*
 * Drives an InputManager through bindings, player sources, prompts and vibration, against a fake
 * profile and faked device states. SetupPlayers loads bindings and settings from the profile, so a
 * test edits the profile before that call and reads the effect after it. Sources then decide which
 * devices a player may use, and reading a move or aim direction is also what switches the player's
 * scheme to the device that moved. Pad codes run from 800 in blocks of 64 per pad, so control 26
 * of pad 2 is 800 + 128 + 26 = 954.
 */
#include <cmath>

#include "InputTestSupport.h"
#include "options/GameOptions.h"

namespace
{
using Codes = std::vector<int>;

// The profile, product features, living players and recorded extension calls come from the base
// fixture. Tests change them directly, and the manager picks the change up on its next call that
// consults them.
class InputManagerTest : public InputFixture
{
  protected:
    // One player on keyboard, mouse and every pad, as the menus set it up.
    void SetupOne()
    {
        // Loading comes first, then player 0 is given its devices. Calling the pair again on the
        // same manager reloads the bindings from the profile as it stands then.
        input.SetupPlayers(1);
        input.ResetPlayerSources(0);
    }
    // Googletest builds a new fixture object for each test, so bindings and schemes do not carry
    // over. Tests that check loading use a second manager to keep it apart from this one's state.
    InputManager input;
};

// Starts from a profile with no stored keys, so the values checked here are the built-in defaults
// that the other tests rely on.
TEST_F(InputManagerTest, AProfileWithoutKeysGivesTheDefaultsAndTurnsVibrationOn)
{
    SetupOne();
    EXPECT_FLOAT_EQ(input.GetDeadZone(), 0.33f);
    EXPECT_FLOAT_EQ(input.GetButtonScale(), 1.0f);
    EXPECT_TRUE(input.GetGamepadVibration());
    EXPECT_STREQ(Value("!INFO", GameOptions::Row(GameOption::GamepadVibration).key, "value"), "1");
    EXPECT_EQ(input.GetBindings(INPUT_ACTION_FIRE, 0, 0), Codes{510});
    EXPECT_EQ(input.GetBindings(INPUT_ACTION_MELEE, 0, 0), Codes{32});
    // The extra parentheses are needed: the macro would otherwise split its arguments at the comma
    // inside the braces.
    EXPECT_EQ(input.GetBindings(INPUT_ACTION_RELOAD, 1, 0), (Codes{827, 828}));
    // The last argument picks the pad. Defaults exist once per pad, shifted by 64 each, so reload
    // on pad 2 is 827 + 128 = 955 and 956.
    EXPECT_EQ(input.GetBindings(INPUT_ACTION_RELOAD, 1, 2), (Codes{827 + 128, 828 + 128}));
    EXPECT_EQ(input.GetBindings(INPUT_ACTION_OPTIONS, 1, 3), Codes{820 + 192});
    // Up has no pad codes and move has no keyboard codes, and an action without codes yields an
    // empty list, not a failure.
    EXPECT_TRUE(input.GetBindings(INPUT_ACTION_UP, 1, 0).empty());
    EXPECT_TRUE(input.GetBindings(INPUT_ACTION_MOVE, 0, 0).empty());
    // Nothing but the vibration flag is written.
    EXPECT_EQ(profile.size(), 1u);
}

// Round trip from profile text to per-pad codes and back, including text that cannot be read in
// full.
TEST_F(InputManagerTest, StoredBindingsLoadPerPadAndSaveBackAsPadZeroControls)
{
    SetupOne();
    // Saving the defaults first fills in every required list. Without it the edits below would sit
    // in an incomplete profile, and the load would fall back to the defaults.
    ASSERT_TRUE(input.SaveSettings());
    // A pad number beyond any index is dropped before the pad's offset is added (the sum would overflow).
    profile[Key("KEYS", "fire", "gamepad")] = "2,1,99999999999999999999";
    // Pieces that read as no number or as none of the input indices are skipped; a repeated code stays.
    profile[Key("KEYS", "up", "wasdmouse")] = "87,x,87,38,99999999999999";
    profile[Key("KEYS", "deadzone", "value")] = "0.25000";
    profile[Key("!INFO", GameOptions::Row(GameOption::GamepadVibration).key, "value")] = "0";
    InputManager loaded;
    loaded.SetupPlayers(1);
    EXPECT_EQ(loaded.GetBindings(INPUT_ACTION_FIRE, 1, 0), (Codes{802, 801}));
    // The stored text holds bare control numbers in order. "2,1" becomes 802, 801 on pad 0 and
    // 866, 865 on pad 1.
    EXPECT_EQ(loaded.GetBindings(INPUT_ACTION_FIRE, 1, 1), (Codes{866, 865}));
    EXPECT_EQ(loaded.GetBindings(INPUT_ACTION_UP, 0, 0), (Codes{87, 87, 38}));
    EXPECT_FLOAT_EQ(loaded.GetDeadZone(), 0.25f);
    EXPECT_FALSE(loaded.GetGamepadVibration());
    // Emptying the profile leaves only what the next save writes, so no older entry can satisfy
    // the checks.
    profile.clear();
    ASSERT_TRUE(loaded.SaveSettings());
    // Saving takes the 800 off again, so 802, 801 goes back to "2,1", and the unreadable third
    // piece is gone. Keyboard and mouse codes are written unchanged.
    EXPECT_STREQ(Value("KEYS", "fire", "gamepad"), "2,1");
    EXPECT_STREQ(Value("KEYS", "fire", "wasdmouse"), "510");
    EXPECT_STREQ(Value("KEYS", "reload", "gamepad"), "27,28");
    EXPECT_STREQ(Value("KEYS", "deadzone", "value"), "0.25000");
    // Actions with an empty list get no entry at all, so a null here means not written.
    EXPECT_EQ(Value("KEYS", "up", "gamepad"), nullptr);
    EXPECT_EQ(Value("KEYS", "move", "wasdmouse"), nullptr);
}

// One bad required list discards the whole stored set, not just that action, and the profile keeps
// its damaged text.
TEST_F(InputManagerTest, AMissingOrEmptyRequiredBindingResetsEveryBindingWithoutWriting)
{
    SetupOne();
    ASSERT_TRUE(input.SaveSettings());
    // 66 differs from the default 'R', so reload works as a marker: 66 means the stored set was
    // used, 'R' means everything was reset.
    profile[Key("KEYS", "reload", "wasdmouse")] = "66";
    struct
    {
        const char* node;
        const char* key;
        const char* value; // null: removed
    } cases[] = {{"use", "wasdmouse", nullptr}, {"back", "gamepad", "0"}, {"accept", "wasdmouse", "abc"}};
    for (const auto& c : cases)
    {
        // Each case damages one entry and puts the good profile back at the end, so a reset can
        // only come from that case's entry.
        auto stored = profile;
        if (c.value == nullptr)
        {
            profile.erase(Key("KEYS", c.node, c.key));
        }
        else
        {
            profile[Key("KEYS", c.node, c.key)] = c.value;
        }
        // Taken after the damage and before the load, so the comparison shows that loading neither
        // repaired nor rewrote anything.
        auto before = profile;
        InputManager loaded;
        loaded.SetupPlayers(1);
        EXPECT_EQ(loaded.GetBindings(INPUT_ACTION_RELOAD, 0, 0), Codes{'R'}) << c.node;
        EXPECT_EQ(profile, before) << c.node;
        profile = stored;
    }
    // The optional lists may be missing.
    profile.erase(Key("KEYS", "up", "gamepad"));
    profile.erase(Key("KEYS", "fire", "touch"));
    // With only optional lists missing, the marker 66 survives, which shows the stored set was
    // accepted.
    InputManager loaded;
    loaded.SetupPlayers(1);
    EXPECT_EQ(loaded.GetBindings(INPUT_ACTION_RELOAD, 0, 0), Codes{66});
}

// A code belongs to one rebindable action at a time: binding it elsewhere removes it from the
// former owner, which may be left with no code.
TEST_F(InputManagerTest, RebindingTakesTheCodeFromOtherRebindableActionsOnly)
{
    SetupOne();
    EXPECT_TRUE(input.BindKeyToAction(0, INPUT_ACTION_RELOAD, 'E'));
    EXPECT_EQ(input.GetBindings(INPUT_ACTION_RELOAD, 0, 0), Codes{'E'});
    EXPECT_TRUE(input.GetBindings(INPUT_ACTION_USE, 0, 0).empty());
    // Space stays on accept (not keyboard-rebindable) when melee takes it again.
    input.BindKeyToAction(0, INPUT_ACTION_FIRE, 32);
    EXPECT_TRUE(input.GetBindings(INPUT_ACTION_MELEE, 0, 0).empty());
    EXPECT_EQ(input.GetBindings(INPUT_ACTION_ACCEPT, 0, 0), Codes{32});
    // Use has no keyboard code now: only the dead zone and the button scale are written.
    EXPECT_FALSE(input.SaveSettings());
    EXPECT_NE(Value("KEYS", "deadzone", "value"), nullptr);
    EXPECT_NE(Value("KEYS", "button_scale", "value"), nullptr);
    EXPECT_EQ(Value("KEYS", "fire", "wasdmouse"), nullptr);

    // A code of pad 2 binds the same control on every pad; A leaves use but not accept.
    input.BindKeyToAction(1, INPUT_ACTION_FIRE, 800 + 128 + 26);
    // The bound code 954 belongs to pad 2 but is reduced to control 26 and spread over the pads,
    // giving 826, 890, 954 and 1018.
    for (int pad = 0; pad < 4; ++pad)
    {
        EXPECT_EQ(input.GetBindings(INPUT_ACTION_FIRE, 1, pad), Codes{826 + 64 * pad});
        EXPECT_TRUE(input.GetBindings(INPUT_ACTION_USE, 1, pad).empty());
        EXPECT_EQ(input.GetBindings(INPUT_ACTION_ACCEPT, 1, pad), Codes{826 + 64 * pad});
    }
    // A scheme index of 3 and an action index of 16 are refused with false.
    EXPECT_FALSE(input.BindKeyToAction(3, 0, 'E'));
    EXPECT_FALSE(input.BindKeyToAction(0, 16, 'E'));
}

TEST_F(InputManagerTest, KeysMoveAtUnitLengthAndSwitchToKeyboardAndMouse)
{
    SetupOne();
    ASSERT_TRUE(input.SaveSettings());
    profile[Key("KEYS", "up", "wasdmouse")] = "87,38";
    // Set up again so that the second up key, 38, is loaded from the edited profile.
    SetupOne();
    ASSERT_EQ(input.GetBindings(INPUT_ACTION_UP, 0, 0), (Codes{87, 38}));
    EXPECT_EQ(input.GetPlayerScheme(0), CONTROL_SCHEME_UNDECIDED);
    Hold(87);
    Hold(38);
    Hold('D');
    float x = 0, y = 0;
    input.GetMoveDirection(0, &x, &y);
    // Both up keys count: the sum is (1, -2) with length 2.236, which scales to (0.447, -0.894).
    // Counted once, up and right would give 0.707 each. Up is negative y.
    EXPECT_NEAR(x, 0.447f, 1e-3f);
    EXPECT_NEAR(y, -0.894f, 1e-3f);
    EXPECT_EQ(input.GetPlayerScheme(0), CONTROL_SCHEME_WASDMOUSE);
    Hold('R');
    EXPECT_TRUE(input.IsActionPressed(0, INPUT_ACTION_RELOAD));
    EXPECT_FALSE(input.IsActionPressed(0, INPUT_ACTION_USE));
    // Only player 0 was set up, and 99 is no action. Both questions are answered with false.
    EXPECT_FALSE(input.IsActionPressed(1, INPUT_ACTION_RELOAD));
    EXPECT_FALSE(input.IsActionPressed(0, 99));
}

TEST_F(InputManagerTest, PadSticksMoveAndAimBeyondTheDeadZoneAndSwitchToThatPad)
{
    SetupOne();
    CV_Core_SetAxisValue(800 + 128 + 4, 0.3f);
    // Starting from 1 shows that a stick inside the dead zone still writes zeros to the outputs.
    float x = 1, y = 1;
    input.GetMoveDirection(0, &x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(input.GetPlayerScheme(0), CONTROL_SCHEME_UNDECIDED);
    // 0.3 lies under the default dead zone of 0.33 and 0.5 lies over it. Past the dead zone the
    // raw value comes through without rescaling, hence exactly 0.5.
    CV_Core_SetAxisValue(800 + 128 + 4, 0.5f);
    input.GetMoveDirection(0, &x, &y);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_EQ(input.GetPlayerScheme(0), CONTROL_SCHEME_GAMEPAD);
    EXPECT_EQ(input.GetPlayerGamepadIndex(0), 2);

    bool valid = true;
    input.GetAimDirection(0, &valid, &x, &y);
    EXPECT_FALSE(valid);
    // Axis 7 of pad 3. Any of the player's pads can take over, so the pad index moves from 2 to 3
    // with this read.
    CV_Core_SetAxisValue(800 + 192 + 7, -0.9f);
    input.GetAimDirection(0, &valid, &x, &y);
    EXPECT_TRUE(valid);
    EXPECT_FLOAT_EQ(y, -0.9f);
    EXPECT_EQ(input.GetPlayerGamepadIndex(0), 3);
    // Pad 3's triggers fire through pad 3's list.
    CV_Core_SetKeyState(802 + 192, CV_KEY_DOWN);
    EXPECT_TRUE(input.IsActionPressed(0, INPUT_ACTION_FIRE));
}

TEST_F(InputManagerTest, TheMouseAimPointFollowsTheCursorWhileTheSchemeIsKeyboardAndMouse)
{
    SetupOne();
    CV_Core_SetAxisValue(CV_INPUT_MOUSE_X, 3);
    CV_Core_SetAxisValue(CV_INPUT_MOUSE_Y, 4);
    bool valid = false;
    float x = 0, y = 0;
    // An undecided scheme takes the cursor even when it has not moved.
    input.GetMouseAimPoint(0, &valid, &x, &y);
    EXPECT_TRUE(valid);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(input.GetPlayerScheme(0), CONTROL_SCHEME_WASDMOUSE);
    // Reading the stick at 0.9 moves the scheme away from the mouse. It is centred again
    // afterwards, so the next checks depend on the cursor alone.
    CV_Core_SetAxisValue(804, 0.9f);
    input.GetMoveDirection(0, &x, &y);
    CV_Core_SetAxisValue(804, 0);
    CV_Core_SetAxisValue(CV_INPUT_MOUSE_X, 7);
    input.GetMouseAimPoint(0, &valid, &x, &y);
    // Going from 3 to 7 is too small a movement to win the scheme back, so the point is reported
    // as not valid. The jump to 30 is enough.
    EXPECT_FALSE(valid);
    CV_Core_SetAxisValue(CV_INPUT_MOUSE_X, 30);
    input.GetMouseAimPoint(0, &valid, &x, &y);
    EXPECT_TRUE(valid);
    EXPECT_EQ(x, 30.0f);
}

TEST_F(InputManagerTest, PlayersGetTheirSourcesAndSchemesFromTheProductFeatures)
{
    input.SetupPlayers(4);
    input.ResetPlayerSources(0);
    // One keyboard and mouse source of kind 0 comes first, followed by the four pads, so entry 4
    // is pad 3.
    ASSERT_EQ(input.GetPlayerSources(0).size(), 5u);
    EXPECT_EQ(input.GetPlayerSources(0)[0].kind, 0);
    EXPECT_EQ(input.GetPlayerSources(0)[4].device, 3);
    EXPECT_EQ(input.GetPlayerGamepadIndex(0), 0);
    for (int p = 1; p < 4; ++p)
    {
        EXPECT_TRUE(input.GetPlayerSources(p).empty());
        EXPECT_EQ(input.GetPlayerGamepadIndex(p), -1);
        // After the player come two pairs of kind and device. Kind 1 is a pad, so player 1 gets
        // pad 0 and player 3 gets pad 2.
        input.AssignPlayerSources(p, 1, p - 1, 4, 0);
        EXPECT_EQ(input.GetPlayerGamepadIndex(p), p - 1);
        EXPECT_EQ(input.GetPlayerScheme(p), CONTROL_SCHEME_UNDECIDED);
    }
    input.AssignPlayerSources(0, 0, 0, 1, 3);
    EXPECT_EQ(input.GetPlayerSources(0).size(), 2u);
    EXPECT_EQ(input.GetPlayerGamepadIndex(0), 3);
    // With two pads assigned, 2 and then 3, the first one is reported as the player's pad.
    input.AssignPlayerSources(0, 1, 2, 1, 3);
    EXPECT_EQ(input.GetPlayerGamepadIndex(0), 2);
    input.AssignPlayerSources(0, 0, 0, 1, 3);
    // Player numbers outside 0 to 3 give the undecided scheme and pad -1.
    EXPECT_EQ(input.GetPlayerScheme(4), CONTROL_SCHEME_UNDECIDED);
    EXPECT_EQ(input.GetPlayerScheme(-1), CONTROL_SCHEME_UNDECIDED);
    EXPECT_EQ(input.GetPlayerGamepadIndex(7), -1);
    EXPECT_FALSE(input.IsUsingVirtualControls());

    features = {"CONSOLE_CONTROLS"};
    // With console controls the chosen player is on the gamepad scheme at once, without any input,
    // and player 0 loses the sources assigned above.
    input.ResetPlayerSources(1);
    EXPECT_EQ(input.GetPlayerScheme(1), CONTROL_SCHEME_GAMEPAD);
    EXPECT_TRUE(input.GetPlayerSources(0).empty());

    features = {"VIRTUAL_CONTROLS"};
    // A new manager, made after the feature changed, so it is set up with virtual controls from
    // the start.
    InputManager touch;
    touch.SetupPlayers(2);
    EXPECT_TRUE(touch.IsTouchInUse());
    EXPECT_TRUE(touch.IsUsingVirtualControls());
    touch.ResetPlayerSources(0);
    // The touch controls first, then keyboard and mouse (a touch-screen laptop has both), then the pads.
    ASSERT_EQ(touch.GetPlayerSources(0).size(), 6u);
    EXPECT_EQ(touch.GetPlayerSources(0)[0].kind, 2);
    EXPECT_EQ(touch.GetPlayerSources(0)[1].kind, 0);
    EXPECT_EQ(touch.GetPlayerSources(0)[2].kind, 1);
    EXPECT_EQ(touch.GetPlayerScheme(0), CONTROL_SCHEME_TOUCH);
    // A key walks the touch player and the scheme follows the keyboard; its binding fires.
    Hold('D');
    Hold(CV_INPUT_MOUSE_BUTTON_LEFT);
    float x = 0, y = 0;
    touch.GetMoveDirection(0, &x, &y);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_EQ(touch.GetPlayerScheme(0), CONTROL_SCHEME_WASDMOUSE);
    EXPECT_FALSE(touch.IsUsingVirtualControls());
    EXPECT_TRUE(touch.IsActionPressed(0, INPUT_ACTION_FIRE));
    // Set up again after nobody used touch: the pads take over.
    touch.AssignPlayerSources(0, 1, 0, 4, 0);
    touch.AssignPlayerSources(0, 1, 0, 4, 0);
    touch.SetupPlayers(1);
    EXPECT_TRUE(touch.IsTouchInUse());
}

TEST_F(InputManagerTest, KeyPromptsShowImagesOrReadableNames)
{
    // Codes with artwork give an image tag, others a plain name, and codes with neither give
    // UNKNOWN.
    struct
    {
        int code;
        const char* text;
    } cases[] = {
        {512, "MOUSE MIDDLE"},
        {515, "MOUSE 5"},
        {1, "UNKNOWN"},
        {0, "UNKNOWN"},
        {27, "ESCAPE"},
        {9, "|img src='controller-art/wasdmouse/button-Tab.png'|"},
        {'Q', "|img src='controller-art/wasdmouse/button-Q.png'|"},
        {'7', "|img src='controller-art/wasdmouse/button-7.png'|"},
        {18, "|img src='controller-art/wasdmouse/button-ALT.png'|"},
        {510, "|img scale=0.5 src='controller-art/wasdmouse/mouse-left.png'|"},
        {826, "|img scale=0.5 src='controller-art/gamepad/button-a.png'|"},
        {820, "|img scale=0.5 src='controller-art/gamepad/button-start.png'|"},
        {823, "|img scale=0.5 src='controller-art/gamepad/right-stick-press.png'|"},
        // Other pads are not mapped to pad 0's images.
        {824 + 64, "LEFT SHOULDER"},
        {826 + 64, "BUTTON A"},
        {822 + 128, "LEFT THUMB"},
        {805 + 192, "LEFT THUMB Y"},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(input.GetKeyPrompt(c.code).CStr(), c.text) << c.code;
    }
}

// The same action gives different art as the scheme moves from undecided to gamepad to keyboard
// and mouse, and a separate manager covers touch.
TEST_F(InputManagerTest, ActionPromptsFollowThePlayersScheme)
{
    SetupOne();
    struct
    {
        int action;
        const char* text;
    } undecided[] = {
        {INPUT_ACTION_MOVE, "|img scale=0.5 src='controller-art/gamepad/left-stick.png'|"},
        {INPUT_ACTION_AIM, "|img scale=0.5 src='controller-art/gamepad/right-stick.png'|"},
        {INPUT_ACTION_FIRE, "|#ffff00|UNKNOWN|#ffffff|"},
    };
    for (const auto& c : undecided)
    {
        EXPECT_STREQ(input.GetActionPrompt(0, c.action).CStr(), c.text) << c.action;
    }
    // The prompt changes only after a move read has switched the scheme, so the stick is pushed,
    // read and released before the checks.
    CV_Core_SetAxisValue(804 + 64, 1);
    float x, y;
    input.GetMoveDirection(0, &x, &y);
    CV_Core_SetAxisValue(804 + 64, 0);
    EXPECT_STREQ(input.GetActionPrompt(0, INPUT_ACTION_FIRE).CStr(),
                 "|img scale=0.5 src='controller-art/gamepad/right-trigger.png'|");
    // Pad 1 is in use here, yet the prompts show images, which single key prompts give only for
    // pad 0 codes. Reload has two pad codes, but one image is shown.
    EXPECT_STREQ(input.GetActionPrompt(0, INPUT_ACTION_RELOAD).CStr(),
                 "|img scale=0.5 src='controller-art/gamepad/button-b.png'|");

    Hold('W');
    input.GetMoveDirection(0, &x, &y);
    struct
    {
        int action;
        const char* text;
    } keyboard[] = {
        {INPUT_ACTION_FIRE, "|img scale=0.5 src='controller-art/wasdmouse/mouse-left.png'|"},
        {INPUT_ACTION_ABILITY, "|img scale=0.5 src='controller-art/wasdmouse/mouse-right.png'|"},
        {INPUT_ACTION_RELOAD, "|img src='controller-art/wasdmouse/button-R.png'|"},
        {INPUT_ACTION_BACK, "|img src='controller-art/wasdmouse/button-Esc.png'|"},
        {INPUT_ACTION_MOVE, "|img scale=0.5 src='controller-art/wasdmouse/button-wasd.png'|"},
        {INPUT_ACTION_AIM, "|img scale=0.5 src='controller-art/wasdmouse/mouse.png'|"},
    };
    for (const auto& c : keyboard)
    {
        EXPECT_STREQ(input.GetActionPrompt(0, c.action).CStr(), c.text) << c.action;
    }
    // Text prompts are wrapped in colour tags while images are not. Code 112 has no name here, and
    // 513 has a name but no image.
    input.BindKeyToAction(0, INPUT_ACTION_LEVEL_UP, 112);
    EXPECT_STREQ(input.GetActionPrompt(0, INPUT_ACTION_LEVEL_UP).CStr(), "|#ffff00|UNKNOWN|#ffffff|");
    input.BindKeyToAction(0, INPUT_ACTION_LEVEL_UP, 513);
    EXPECT_STREQ(input.GetActionPrompt(0, INPUT_ACTION_LEVEL_UP).CStr(), "|#ffff00|MOUSE 3|#ffffff|");

    features = {"VIRTUAL_CONTROLS"};
    InputManager touch;
    touch.SetupPlayers(1);
    touch.ResetPlayerSources(0);
    EXPECT_STREQ(touch.GetActionPrompt(0, INPUT_ACTION_ABILITY).CStr(),
                 "|img scale=0.5 src='controller-art/touch/button-ability.png'|");
    EXPECT_STREQ(touch.GetActionPrompt(0, INPUT_ACTION_MELEE).CStr(),
                 "|img scale=0.75 src='ui/gfx/virtual-gamepad-dot-move.png'|");
    EXPECT_STREQ(touch.GetActionPrompt(0, INPUT_ACTION_OPTIONS).CStr(), "");
}

TEST_F(InputManagerTest, GamepadCodesNormaliseToPadZero)
{
    // Whole blocks of 64 are removed, so 801 + 192 = 993 becomes 801. Values below 800, and those
    // from 800 + 4 * 64 = 1056 up, come back unchanged.
    int cases[][2] = {{826, 826}, {826 + 64, 826}, {801 + 192, 801}, {799, 799}, {1056, 1056}, {1100, 1100}};
    for (auto& c : cases)
    {
        EXPECT_EQ(InputManager::NormalizeGamepadCode(c[0]), c[1]) << c[0];
    }
    EXPECT_TRUE(InputManager::IsGamepadCode(800));
    EXPECT_TRUE(InputManager::IsGamepadCode(1056));
    EXPECT_FALSE(InputManager::IsGamepadCode(517));
}

TEST_F(InputManagerTest, VibrationReachesLivingPlayersAndRisesAndFallsOnTheirPad)
{
    // Player 0 gets pad 1 and player 1 only keyboard and mouse, so at most one of them can end up
    // with a motor record.
    input.SetupPlayers(2);
    input.AssignPlayerSources(0, 1, 1, 4, 0);
    input.AssignPlayerSources(1, 0, 0, 4, 0);
    alive = {0, 1};
    input.Vibrate(4, 0, 0.8f, 1.0f);
    // Once for the call to everybody and once per living player.
    EXPECT_EQ(extensionCalls.size(), 3u);
    // Only the player whose scheme is gamepad or touch gets a record; schemes are undecided so far.
    EXPECT_TRUE(input.GetVibrations().empty());
    float x, y;
    CV_Core_SetAxisValue(804 + 64, 1);
    input.GetMoveDirection(0, &x, &y);
    // With 1 as the second argument no extension call is added, so the count stays at 3, but the
    // local motor record is still made.
    input.Vibrate(0, 1, 0.8f, 1.0f);
    ASSERT_EQ(input.GetVibrations().size(), 1u);
    EXPECT_EQ(input.GetVibrations()[0].pad, 1);
    EXPECT_EQ(extensionCalls.size(), 3u);
    int axis = 800 + 64 + 41;
    // Half of the 1.0 duration has passed, and the motor is at the full 0.8 asked for.
    input.UpdateVibration(0.5f);
    EXPECT_NEAR(CV_Core_GetAxisValue(axis), 0.8f, 1e-4f);
    // The motor holds its highest value while the envelope falls.
    input.UpdateVibration(0.25f);
    EXPECT_NEAR(CV_Core_GetAxisValue(axis), 0.8f, 1e-4f);
    // The total is now 0.5 + 0.25 + 0.5 = 1.25, past the duration, so the motor is set back to 0
    // and the record removed.
    input.UpdateVibration(0.5f);
    EXPECT_EQ(CV_Core_GetAxisValue(axis), 0.0f);
    EXPECT_TRUE(input.GetVibrations().empty());

    input.SetGamepadVibration(false);
    EXPECT_STREQ(Value("!INFO", GameOptions::Row(GameOption::GamepadVibration).key, "value"), "0");
    input.Vibrate(0, 1, 1.0f, 1.0f);
    input.UpdateVibration(0.5f);
    EXPECT_EQ(CV_Core_GetAxisValue(axis), 0.0f);
    alive.clear();
    input.Vibrate(0, 1, 1.0f, 1.0f);
    // Two calls were made since the list was last empty, but there is one record. Neither could
    // have run out, as only 0.5 of 1.0 has passed.
    EXPECT_EQ(input.GetVibrations().size(), 1u);
}

// Cursor lock goes to the profile as soon as it is set, while the button scale reaches it only
// through SaveSettings.
TEST_F(InputManagerTest, CursorLockAndButtonScaleSettings)
{
    EXPECT_FALSE(input.GetLockCursorToWindow());
    input.SetLockCursorToWindow(true);
    EXPECT_STREQ(Value("!INFO", GameOptions::Row(GameOption::LockCursorToWindow).key, "value"), "1");
    EXPECT_TRUE(input.GetLockCursorToWindow());
    // The getter follows the edited profile at once, and a text such as "yes" reads as off.
    profile[Key("!INFO", GameOptions::Row(GameOption::LockCursorToWindow).key, "value")] = "yes";
    EXPECT_FALSE(input.GetLockCursorToWindow());
    input.SetButtonScale(1.5f);
    input.SetDeadZone(0.2f);
    // The scale set above was never saved, so loading replaces 1.5 with the default 1.0. It has to
    // be set again before the save.
    SetupOne();
    EXPECT_FLOAT_EQ(input.GetButtonScale(), 1.0f);
    input.SetButtonScale(1.5f);
    input.SaveSettings();
    EXPECT_STREQ(Value("KEYS", "button_scale", "value"), "1.50000");
}
} // namespace
