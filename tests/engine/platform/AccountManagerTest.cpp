// The account manager: sign-in and sign-out events, the primary controller lost and regained, the welcome
// bar and the reconnect box, rich presence, and the feature switched off.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cv/AccountManager.h"
#include "cv/Core.h"
#include "cv/FeatureManager.h"
#include "cv/Features.h"
#include "cv/Input.h"
#include "cv/PlatformServices.h"
#include "cv/State.h"

namespace
{
// Holds what the fake hooks saw and the answers they give. Tests change the answers between calls
// and compare the lists afterwards, where the order of entries is the order of the calls.
struct Recorder
{
    std::vector<std::string> calls;   // extension calls "name(parameter)"
    std::vector<std::string> drawn;   // texts and rectangles drawn
    std::vector<std::string> screen;  // screen manager and timeline calls
    std::vector<std::string> scripts; // registered script functions
    cv_script_function_t signOut = nullptr;
    // Key states by input index. Tests write them directly in place of real input, and the fake
    // GetKeyState reads them back.
    uint32_t keys[2048] = {};
    const char* onlineName = "ada";
    // The manager changes this count only by a delta through its hook, while tests may also set it
    // outright to stand for loads in progress.
    int32_t busy = 0;
    bool ready = true;
    bool settled = true;
    bool suspended = false;
    // The last colour and alpha set are kept here because a rectangle is drawn with the current
    // ones; DrawRect adds them to its own record.
    float color[3] = {1, 1, 1};
    float alpha = 1;
};

// The hooks are plain function pointers, so their lambdas cannot capture anything. This function
// gives them all one recorder to reach.
Recorder& R()
{
    static Recorder recorder;
    return recorder;
}

std::string Num(float value)
{
    char text[32];
    // The %g format drops trailing zeros, so 50.0f becomes "50" and 0.8f becomes "0.8". The
    // expected texts of the drawing checks depend on this form.
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

const char* FakeExtension(const char* name, const char* parameter)
{
    // A null parameter is recorded as the word "null", since appending a null pointer to a
    // std::string is undefined.
    R().calls.push_back(std::string(name) + "(" + (parameter != nullptr ? parameter : "null") + ")");
    if (std::strcmp(name, "GetPlayerOnlineName") == 0)
    {
        return R().onlineName;
    }
    // Any name other than the two handled here is answered with "OK"; ProgramInfo gets null.
    return std::strcmp(name, "ProgramInfo") == 0 ? nullptr : "OK";
}

// Records only the position. What the text says is checked on the manager's own text fields, so
// the format and its arguments are ignored.
float FakeDrawText(cv_font_t*, const float* x, const float* y, const char*, ...)
{
    R().drawn.push_back("text " + Num(*x) + "," + Num(*y));
    return 0.0f;
}

cv_account_screen_hooks_t ScreenHooks()
{
    // The table starts zeroed, so a hook that is not set below stays null.
    cv_account_screen_hooks_t hooks = {};
    hooks.AreScreensReady = [] { return R().ready; };
    hooks.SetInputSuspended = [](bool suspended) { R().suspended = suspended; };
    hooks.GetBusyCount = [] { return R().busy; };
    hooks.ChangeBusyCount = [](int32_t delta) { R().busy += delta; };
    hooks.IsTopScreenSettled = [] { return R().settled; };
    hooks.GetScreenSize = [](int32_t* w, int32_t* h)
    {
        *w = 1000;
        *h = 500;
    };
    // This scale multiplies the style's own: with the notification's 1.5 the recorded text scale
    // is 3.
    hooks.GetTextScale = [] { return 2.0f; };
    hooks.StartTimelineEvent = [](const char* id) { R().screen.push_back(std::string("timeline ") + id); };
    return hooks;
}

class AccountManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The recorder and the manager outlive a single test, so both are reset before anything is
        // set up. The whole API table is then copied, which lets TearDown undo every replaced
        // entry with one assignment.
        R() = Recorder();
        accounts.Reset();
        api = CVI_GetApi();
        saved = *api;
        // Index 0 and indices outside the array read as released, which keeps a lookup with an odd
        // index from leaving the array.
        api->GetKeyState = [](int index) { return index > 0 && index < 2048 ? R().keys[index] : 0u; };
        graphics = {};
        graphics.SetColor = [](const float* r, const float* g, const float* b)
        {
            R().color[0] = *r;
            R().color[1] = *g;
            R().color[2] = *b;
        };
        graphics.SetAlpha = [](const float* a) { R().alpha = *a; };
        graphics.DrawRect = [](const float* x, const float* y, const float* w, const float* h)
        {
            // Only the red part of the colour is recorded. The background style below has red 0
            // and alpha 0.8, which gives "colour 0 alpha 0.8" in the checks.
            R().drawn.push_back("rect " + Num(*x) + "," + Num(*y) + "," + Num(*w) + "," + Num(*h) +
                                " colour " + Num(R().color[0]) + " alpha " + Num(R().alpha));
        };
        graphics.SetTextAlign = [](const int32_t* flags) { R().drawn.push_back("align " + Num(*flags)); };
        graphics.SetTextTransform = [](const float* x, const float*, const float*)
        { R().drawn.push_back("scale " + Num(*x)); };
        graphics.DrawText = FakeDrawText;
        api->graphics = &graphics;
        cv_script_registry_hooks_t registry = {};
        registry.RegisterSquirrelFunction = [](const char* name, cv_script_function_t function,
                                               const char* returns, const char* parameters, const char* help)
        {
            // Other functions may be registered through the same hook; only this one is kept, and
            // its pointer lets a test call it as a script would.
            if (std::strcmp(name, "SignOutPrimaryUser") == 0)
            {
                R().scripts.push_back(std::string(name) + "|" + returns + "|" + parameters + "|" + help);
                R().signOut = function;
            }
        };
        CVI_SetScriptRegistryHooks(&registry);
    }

    void TearDown() override
    {
        *api = saved;
        // Hooks, features and interfaces are process-wide, so each is cleared here. Otherwise the
        // next test would start with this one's settings.
        accounts.Reset();
        accounts.SetScreenHooks(cv_account_screen_hooks_t());
        CVI_SetScriptRegistryHooks(nullptr);
        CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, nullptr);
        g_cvState.control_interfaces.Clear();
        GetFeatureManager().Reset();
    }

    // Features and interfaces as prog.xml gives them, then the manager's start with the framework's styles.
    void Start(const char* features, const char* interfaces = "GAMEPAD,MOUSE")
    {
        // Features and interfaces have to be in place before the two managers are initialised,
        // because the manager's enabled, interactionAllowed and gamepadMode values come from them.
        // The feature manager is reset first so that it starts from the new list.
        CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, features);
        g_cvState.control_interfaces.Assign(interfaces);
        GetFeatureManager().Reset();
        GetFeatureManager().Initialize();
        api->CallExtension = FakeExtension;
        accounts.SetScreenHooks(ScreenHooks());
        accounts.Initialize();
        const float text[4] = {0.9f, 0.9f, 0.9f, 1};
        const float back[4] = {0, 0.5f, 0.25f, 0.8f};
        accounts.SetNotificationStyle(nullptr, text, back, 1.5f, 4.0f);
        accounts.SetReconnectOverlayStyle(nullptr, text, back, "src='a.png'", 1.0f);
        // Calls made during the start are dropped, so each test compares only the calls it causes
        // itself.
        R().calls.clear();
    }

    // Builds an account event by writing its fields at their offsets. Kind 1 is a sign-in and kind
    // 0 a sign-out; the primary flag is a single byte, so it is written as uint8_t and not as
    // int32_t.
    static cv_event_t AccountEvent(int32_t gamepad, int32_t kind, bool primary)
    {
        cv_event_t event = {};
        event.type = CV_EVENT_ACCOUNT;
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_ACCOUNT_GAMEPAD, gamepad);
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_ACCOUNT_KIND, kind);
        CV_EventSet<uint8_t>(&event, CV_EVENT_AT_ACCOUNT_PRIMARY, primary ? 1 : 0);
        return event;
    }

    static cv_event_t KeyEvent(uint32_t type, int32_t index)
    {
        cv_event_t event = {};
        event.type = type;
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, index);
        return event;
    }

    cv_api_t* api = nullptr;
    cv_api_t saved = {};
    cv_graphics_api_t graphics = {};
    AccountManager& accounts = GetAccountManager();
};
} // namespace

TEST_F(AccountManagerTest, FeatureOffDoesNothingButRegisterTheScriptFunction)
{
    Start("");
    EXPECT_FALSE(accounts.enabled);
    EXPECT_EQ(accounts.notification, nullptr);
    EXPECT_EQ(accounts.reconnectOverlay, nullptr);
    ASSERT_EQ(R().scripts.size(), 1u);
    EXPECT_EQ(R().scripts[0], "SignOutPrimaryUser|||Signs out the primary user.");

    cv_event_t signIn = AccountEvent(1, 1, true);
    EXPECT_FALSE(accounts.OnInputEvent(&signIn));
    cv_event_t keyUp = KeyEvent(CV_EVENT_KEY_UP, CV_INPUT_GAMEPAD_A);
    EXPECT_FALSE(accounts.OnInputEvent(&keyUp));
    accounts.PairGamepad(0);
    accounts.UpdateRichPresence("Story");
    R().signOut(nullptr);
    accounts.Update(false, 1.0f);
    accounts.Draw();
    accounts.Shutdown();
    // The primary sign-in of controller 1 was ignored, so the primary is still the initial
    // controller 0.
    EXPECT_EQ(accounts.primaryGamepad, 0);
    EXPECT_TRUE(R().calls.empty());
    EXPECT_TRUE(R().drawn.empty());
    EXPECT_EQ(R().busy, 0);
    EXPECT_TRUE(accounts.IsGameRunning());
}

TEST_F(AccountManagerTest, ReadsItsFeaturesAndStylesTheReconnectText)
{
    Start("ACCOUNT_MANAGEMENT,ACCOUNT_MANAGEMENT_NO_INTERACTION", "MOUSE,GAMEPAD");
    EXPECT_TRUE(accounts.enabled);
    // Both interfaces are listed, but the mouse comes first. With "GAMEPAD,MOUSE" the same
    // features give gamepadMode true, so the order of the list decides.
    EXPECT_FALSE(accounts.gamepadMode);
    EXPECT_FALSE(accounts.interactionAllowed);
    ASSERT_NE(accounts.reconnectOverlay, nullptr);
    // The image attributes from the style are placed inside the |img ...| mark of the text.
    EXPECT_STREQ(accounts.reconnectOverlay->text.CStr(),
                 "Reconnect controller and press |img src='a.png'| to continue");
    EXPECT_FLOAT_EQ(accounts.notificationDuration, 4.0f);
    EXPECT_FLOAT_EQ(accounts.notification->textScale, 1.5f);
    EXPECT_FLOAT_EQ(accounts.notification->background[3], 0.8f);
    accounts.Shutdown();
    EXPECT_EQ(accounts.notification, nullptr);
    EXPECT_EQ(accounts.reconnectOverlay, nullptr);
}

TEST_F(AccountManagerTest, SignInAndSignOutEvents)
{
    Start("ACCOUNT_MANAGEMENT");
    EXPECT_TRUE(accounts.interactionAllowed);
    accounts.PairGamepad(2);
    // Pairing adds one to the busy count until the platform answers; the sign-in event below takes
    // it off again.
    EXPECT_EQ(R().busy, 1);
    EXPECT_EQ(R().calls.back(), "Accounts(PairGamepad,2)");
    R().calls.clear();

    // Primary sign-in: primary controller, presence "Default", welcome bar; the pairing count is returned.
    cv_event_t signIn = AccountEvent(2, 1, true);
    EXPECT_FALSE(accounts.OnInputEvent(&signIn));
    EXPECT_EQ(accounts.primaryGamepad, 2);
    EXPECT_STREQ(accounts.richPresence, "Default");
    EXPECT_EQ(R().calls,
              (std::vector<std::string>{"UpdateRichPresence(0,Default)", "GetPlayerOnlineName(2)"}));
    EXPECT_STREQ(accounts.notification->text.CStr(), "Welcome ada");
    EXPECT_TRUE(accounts.notificationVisible);
    EXPECT_EQ(R().busy, 0);

    // Another user: the bar only; with no name the platform answers nothing and "Player" stands in.
    R().calls.clear();
    R().onlineName = nullptr;
    cv_event_t other = AccountEvent(3, 1, false);
    accounts.OnInputEvent(&other);
    EXPECT_EQ(accounts.primaryGamepad, 2);
    EXPECT_STREQ(accounts.richPresence, "Default");
    EXPECT_EQ(R().calls, (std::vector<std::string>{"GetPlayerOnlineName(3)"}));
    EXPECT_STREQ(accounts.notification->text.CStr(), "Welcome Player");
    // No pairing was pending for this sign-in, so the count must stay at 0 and not fall to -1.
    EXPECT_EQ(R().busy, 0);

    // The script function signs the primary out through the platform.
    R().calls.clear();
    R().signOut(nullptr);
    EXPECT_EQ(R().calls, (std::vector<std::string>{"Accounts(UnpairGamepad,2)"}));
    cv_event_t signOut = AccountEvent(2, 0, true);
    accounts.OnInputEvent(&signOut);
    EXPECT_EQ(accounts.primaryGamepad, -1);
    EXPECT_TRUE(accounts.signedOut);
    EXPECT_STREQ(accounts.notification->text.CStr(), "You have signed out");
    R().calls.clear();
    // With the primary at -1 there is no controller to unpair, so the script function makes no
    // platform call.
    R().signOut(nullptr);
    EXPECT_TRUE(R().calls.empty());
}

TEST_F(AccountManagerTest, SignOutWaitsForTheLoadsBeforeLoading)
{
    Start("ACCOUNT_MANAGEMENT");
    // One of the two counts is taken off by the sign-out event, as a pairing that ended without a
    // user. The other stands for a load still running and holds the timeline back.
    R().busy = 2;
    cv_event_t signOut = AccountEvent(0, 0, true);
    accounts.OnInputEvent(&signOut);
    EXPECT_EQ(R().busy, 1);
    accounts.Update(false, 0.1f);
    EXPECT_TRUE(R().screen.empty());
    R().busy = 0;
    // The busy count alone is not enough: the top screen must also have settled before the loading
    // timeline starts.
    R().settled = false;
    accounts.Update(false, 0.1f);
    EXPECT_TRUE(R().screen.empty());
    R().settled = true;
    accounts.Update(false, 0.1f);
    // The second update shows that the start happens once. The first one cleared signedOut, so
    // "timeline Loading" is recorded a single time.
    accounts.Update(false, 0.1f);
    EXPECT_EQ(R().screen, (std::vector<std::string>{"timeline Loading"}));
    EXPECT_FALSE(accounts.signedOut);
}

TEST_F(AccountManagerTest, PrimaryControllerLostAndRegained)
{
    Start("ACCOUNT_MANAGEMENT");
    EXPECT_TRUE(accounts.gamepadMode);
    // At start controller 0 is primary but not confirmed: the box shows and the game is held.
    EXPECT_FALSE(accounts.IsGameRunning());
    accounts.Draw();
    ASSERT_EQ(R().drawn.size(), 4u);
    // On the 1000 by 500 screen the box is 60% wide and 10% high and is centred: x is (1000 - 600)
    // / 2 = 200 and y is (500 - 50) / 2 = 225. The text sits at the centre, 500,250.
    EXPECT_EQ(R().drawn[0], "rect 200,225,600,50 colour 0 alpha 0.8");
    EXPECT_EQ(R().drawn[3], "text 500,250");
    // One stride further is the A button of controller 1. Only the primary controller can answer
    // the box.
    cv_event_t otherPad = KeyEvent(CV_EVENT_KEY_UP, CV_INPUT_GAMEPAD_A + CV_INPUT_GAMEPAD_STRIDE);
    EXPECT_FALSE(accounts.OnInputEvent(&otherPad));
    // The press is passed on and only the release confirms the controller.
    cv_event_t down = KeyEvent(CV_EVENT_KEY_DOWN, CV_INPUT_GAMEPAD_A);
    EXPECT_FALSE(accounts.OnInputEvent(&down));
    cv_event_t up = KeyEvent(CV_EVENT_KEY_UP, CV_INPUT_GAMEPAD_A);
    EXPECT_TRUE(accounts.OnInputEvent(&up));
    EXPECT_TRUE(accounts.IsGameRunning());
    // Once the controller is confirmed the box is gone, so the same release is no longer consumed
    // and reaches the game.
    EXPECT_FALSE(accounts.OnInputEvent(&up));

    // Listed: nothing changes. Unlisted in play: input suspended, box back until A is released again.
    R().keys[800] = 1;
    accounts.Update(true, 0.1f);
    EXPECT_TRUE(accounts.primaryConnected);
    R().keys[800] = 0;
    accounts.Update(true, 0.1f);
    EXPECT_FALSE(accounts.primaryConnected);
    EXPECT_TRUE(R().suspended);
    R().drawn.clear();
    accounts.Draw();
    EXPECT_FALSE(R().drawn.empty());
    R().keys[800] = 1;
    EXPECT_TRUE(accounts.OnInputEvent(&up));
    EXPECT_FALSE(R().suspended);
    EXPECT_TRUE(accounts.IsGameRunning());

    // Screens not ready yet: no check at all.
    R().keys[800] = 0;
    R().ready = false;
    // Key 800 is 0, which counted as a lost controller above. That primaryConnected stays true
    // shows the check was skipped.
    accounts.Update(true, 0.1f);
    EXPECT_TRUE(accounts.primaryConnected);
}

TEST_F(AccountManagerTest, NobodyPrimaryCountsAsConnected)
{
    Start("ACCOUNT_MANAGEMENT");
    cv_event_t signOut = AccountEvent(0, 0, true);
    accounts.OnInputEvent(&signOut);
    // The primary is -1 after the sign-out, so there is no controller that could be missing. The
    // box stays hidden and the A release below passes through.
    accounts.Update(false, 0.0f);
    EXPECT_TRUE(accounts.primaryConnected);
    cv_event_t up = KeyEvent(CV_EVENT_KEY_UP, CV_INPUT_GAMEPAD_A);
    EXPECT_FALSE(accounts.OnInputEvent(&up));
}

TEST_F(AccountManagerTest, WelcomeBarSlidesInAndOut)
{
    Start("ACCOUNT_MANAGEMENT", "MOUSE");
    cv_event_t signIn = AccountEvent(0, 1, true);
    accounts.OnInputEvent(&signIn);
    // The bar is shown for the 4 seconds set in Start and slides for 0.4 seconds at each end. At
    // 0.2 it is 0.2 / 0.4 = 0.5 in, at 3.8 it is (4.0 - 3.8) / 0.4 = 0.5 out, and at 4.0 it is
    // hidden.
    struct Case
    {
        float at;
        float progress;
        bool visible;
    } cases[] = {{0.0f, 0.0f, true}, {0.2f, 0.5f, true}, {0.4f, 1.0f, true}, {2.0f, 1.0f, true},
                 {3.6f, 1.0f, true}, {3.8f, 0.5f, true}, {4.0f, 0.0f, false}};
    float now = 0;
    for (const Case& c : cases)
    {
        // Update takes the time passed since the last call, while the cases hold absolute times,
        // so the difference is given.
        accounts.Update(false, c.at - now);
        now = c.at;
        EXPECT_EQ(accounts.notificationVisible, c.visible) << c.at;
        EXPECT_NEAR(accounts.GetNotificationProgress(), c.progress, 1e-4) << c.at;
    }

    // Fully in, the bar's top is at 0 and its text at 5% of the height, scaled by the UI's text scale.
    accounts.notificationVisible = true;
    // The last case left the bar hidden, so its state is set directly to the middle of its time,
    // where it is fully in.
    accounts.notificationElapsed = 2.0f;
    R().drawn.clear();
    accounts.Draw();
    ASSERT_EQ(R().drawn.size(), 4u);
    // The bar spans the width and takes 10% of the height: 500 * 0.1 = 50.
    EXPECT_EQ(R().drawn[0], "rect 0,0,1000,50 colour 0 alpha 0.8");
    EXPECT_EQ(R().drawn[1], "align 12");
    EXPECT_EQ(R().drawn[2], "scale 3");
    EXPECT_EQ(R().drawn[3], "text 500,25");
    // The background was drawn with red 0, so a value of 1 here shows that Draw sets the colour
    // back when it is done.
    EXPECT_FLOAT_EQ(R().color[0], 1.0f);
    // Not a gamepad interface: the reconnect box never holds the game.
    EXPECT_TRUE(accounts.IsGameRunning());
}

TEST_F(AccountManagerTest, RichPresenceIsSentOnlyWhenItChanges)
{
    Start("ACCOUNT_MANAGEMENT");
    accounts.UpdateRichPresence("Story");
    // The repeated text makes no call. "Default" at the end is sent like any other, because it
    // differs from "Survival" before it.
    accounts.UpdateRichPresence("Story");
    accounts.UpdateRichPresence("Survival");
    accounts.UpdateRichPresence("Default");
    EXPECT_EQ(R().calls,
              (std::vector<std::string>{"UpdateRichPresence(0,Story)", "UpdateRichPresence(0,Survival)",
                                        "UpdateRichPresence(0,Default)"}));
    EXPECT_STREQ(accounts.richPresence, "Default");
}

TEST_F(AccountManagerTest, TranslationCannotInjectConversions)
{
    Start("ACCOUNT_MANAGEMENT");
    // The attributes must appear in the text exactly as given. They are inserted as data and never
    // read as a format, which would look for arguments that were not passed. Null colours are
    // accepted in the same call.
    accounts.SetReconnectOverlayStyle(nullptr, nullptr, nullptr, "%n%s", 1.0f);
    EXPECT_STREQ(accounts.reconnectOverlay->text.CStr(),
                 "Reconnect controller and press |img %n%s| to continue");
}
