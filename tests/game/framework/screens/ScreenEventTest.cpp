// The screen manager's event entry: the console's hold on input, back keys and input sources, the scripts'
// key hooks, hot keys, the quit request and the developer keys.
#include "../ScreenTestSupport.h"

using namespace sctest;

namespace
{
// One shown screen, "Menu", whose set claims to have key and back hooks. The hooks are answered by
// a recorder, so the log holds script calls, screen calls and clicks in the order they happen and
// no Squirrel machine is needed.
class ScreenEventTest : public ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        Manager().allScreensPreloaded = true;
        ScreenManager_SetScriptCalls(&calls);
        screen = Shown("Menu");
        screen->uiSet->hasOnKeyDown = true;
        // These flags say which hooks the script has; tests that need the mouse or key-up hooks
        // switch them on themselves.
        screen->uiSet->hasOnBackAction = true;
        // The set's script machine as the script runner would have made it.
        screen->uiSet->scriptVM = reinterpret_cast<HSQUIRRELVM>(0x1000);
        // Showing the screen may already have logged something, and several tests compare the
        // whole log.
        Log().clear();
    }
    void TearDown() override
    {
        // The handle is a made-up address that must never be followed, so it is cleared before the
        // base class takes the screens down.
        screen->uiSet->scriptVM = nullptr;
        ScreenFixture::TearDown();
    }

    LogCalls calls;
    LogScreen* screen = nullptr;
};
} // namespace

TEST_F(ScreenEventTest, WhileTheConsoleIsOpenKeysReachNeitherScreensNorDeveloperKeys)
{
    ScreenManager_Services().isConsoleOpen = []() { return true; };
    program->parameters.developer_mode = 1;
    // Holds Control in the input state, while E arrives as an event. With the console closed this
    // pair would switch the editor, so the open console is what stops it.
    Key(17, true);
    EXPECT_EQ(Send(KeyEvent(CV_EVENT_KEY_DOWN, 'E')), 0);
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(Manager().editorMode);
}

TEST_F(ScreenEventTest, EscapeRunsTheBackActionOnlyWhenTheKeyboardSourceIsEnabled)
{
    screen->inputSourceEnabled[2] = false;
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 27));
    EXPECT_EQ(Count("back Menu"), 0);
    EXPECT_EQ(Count("script OnBackAction"), 0);
    // A disabled source blocks only the back action; the script's key hook still sees the key.
    EXPECT_EQ(Count("script OnKeyDown 27"), 1);

    screen->inputSourceEnabled[2] = true;
    Log().clear();
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 27));
    // The script's key hook comes first, then the screen's own back action, then the script's back
    // hook.
    std::vector<std::string> expected = {"script OnKeyDown 27", "back Menu", "script OnBackAction"};
    EXPECT_EQ(Log(), expected);

    // Gamepad 1's B button is source 4.
    screen->inputSourceEnabled[4] = false;
    Log().clear();
    // Adding 64 to the button code picks the same button on gamepad 1.
    Send(KeyEvent(CV_EVENT_KEY_DOWN, CV_INPUT_GAMEPAD_B + 64));
    EXPECT_EQ(Count("back Menu"), 0);
}

TEST_F(ScreenEventTest, ControlEInDeveloperModeSwitchesTheEditorAndNeverReachesTheScript)
{
    program->parameters.developer_mode = 1;
    Key(17, true);
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 'E'));
    EXPECT_TRUE(Manager().editorMode);
    EXPECT_TRUE(Manager().resolutionChanged);
    // 69 is the code of 'E'. The shortcut is used up before the key hook, both when it opens the
    // editor and when it closes it.
    EXPECT_EQ(Count("script OnKeyDown 69"), 0);
    // Without a desktop size from the platform the display opens windowed at 1230 x 768.
    EXPECT_EQ(Count("reinitialize 1230x768"), 1);
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 'E'));
    EXPECT_FALSE(Manager().editorMode);
    EXPECT_EQ(Count("script OnKeyDown 69"), 0);
    // Outside developer mode the key is the script's.
    program->parameters.developer_mode = 0;
    Key(17, false);
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 'E'));
    EXPECT_EQ(Count("script OnKeyDown 69"), 1);
    EXPECT_FALSE(Manager().editorMode);
}

TEST_F(ScreenEventTest, ResizeModeDigitsChooseSizesByTheReferenceOrientation)
{
    struct Case
    {
        int referenceW, referenceH;
        int key;
        int w, h;
    };
    // Sizes are kept with the long side first and swapped for an upright reference: '4' gives 1136
    // x 640 against 800 x 600, but 640 x 1136 against 600 x 800.
    const Case cases[] = {
        {800, 600, '4', 1136, 640},
        {600, 800, '4', 640, 1136},
        {800, 600, '9', 1920, 1080},
        {800, 600, '1', 640, 640},
    };
    program->parameters.developer_mode = 1;
    ScreenManager& m = Manager();
    for (const Case& c : cases)
    {
        m.resizeMode = true;
        m.referenceWidth = c.referenceW;
        m.referenceHeight = c.referenceH;
        // The target and the timer are cleared for each case, so a key that did nothing could not
        // pass on the values of the case before.
        m.resizeTo[0] = m.resizeTo[1] = 0;
        m.resizeAnimTime = 0;
        Send(KeyEvent(CV_EVENT_KEY_DOWN, c.key));
        EXPECT_EQ(m.resizeTo[0], c.w);
        EXPECT_EQ(m.resizeTo[1], c.h);
        EXPECT_GT(m.resizeAnimTime, 0.0f);
    }
    // The change runs over about a second along the smooth curve.
    m.referenceWidth = 800;
    m.referenceHeight = 600;
    m.resizeTo[0] = m.resizeTo[1] = 0;
    m.SetResolution(800, 600);
    Send(KeyEvent(CV_EVENT_KEY_DOWN, '7'));
    // Twenty steps of 0.1 make two seconds, longer than the change lasts, so the size must have
    // arrived exactly and the timer must stand at zero.
    for (int i = 0; i < 20; ++i)
    {
        m.UpdateFrame(0.1f);
    }
    EXPECT_EQ(m.width, 1024);
    EXPECT_EQ(m.height, 768);
    EXPECT_EQ(m.resizeAnimTime, 0.0f);
}

TEST_F(ScreenEventTest, AQuitRequestAsksForConfirmationUnlessLoading)
{
    // Type 13 is the quit request. The result is 0 when the request is not taken up and 2 when the
    // confirmation is shown or already on top.
    EXPECT_EQ(Send(cv_event_t{13, {}}), 0); // no confirmation screen
    LogScreen* confirm = MakeScreen("ExitConfirmation");
    confirm->preloaded = true;
    LogScreen* loading = MakeScreen("Loading");
    loading->preloaded = true;
    Manager().PushScreen(loading, 1);
    EXPECT_EQ(Send(cv_event_t{13, {}}), 0);
    EXPECT_FALSE(Manager().IsScreenInStack(confirm));
    Manager().PopScreen(loading, false);
    // A zero-length update lets the manager finish removing Loading, which would otherwise still
    // hold back the request.
    Manager().Update(0.0f);
    EXPECT_EQ(Send(cv_event_t{13, {}}), 2);
    EXPECT_EQ(Manager().GetTopScreen(), confirm);
    // A second request while the confirmation is open gets the same answer.
    EXPECT_EQ(Send(cv_event_t{13, {}}), 2);
    EXPECT_TRUE(Manager().skipNextFrameTime);
}

TEST_F(ScreenEventTest, AHotKeyClicksItsComponent)
{
    LogComp* ok = screen->Add("ok", 0.1f, 0.1f);
    ok->hotkey = 13;
    // The key counts as handled, and the component looks just as it would after a pointer's click:
    // fully pressed and focused by the first pointer.
    EXPECT_EQ(Send(KeyEvent(CV_EVENT_KEY_DOWN, 13)), 1);
    EXPECT_EQ(Count("click ok"), 1);
    EXPECT_EQ(ok->pressAmount, 1.0f);
    EXPECT_EQ(Manager().pointers[0].focusedComp, ok);
}

TEST_F(ScreenEventTest, ANavigationKeyFirstOnlyRevealsAHiddenSelector)
{
    Input().interfaces = "KEYBOARD";
    Manager().UpdateInputModes(0.0f);
    // Cleared after the input modes are updated, so the first key is sure to find the selector
    // hidden.
    Manager().selectorNavigationEnabled = false;
    EXPECT_EQ(Send(KeyEvent(CV_EVENT_KEY_DOWN, 39)), 1);
    EXPECT_TRUE(Manager().selectorNavigationEnabled);
    EXPECT_EQ(Count("script OnKeyDown 39"), 0);
    // With the selector visible, the same key now goes on to the script.
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 39));
    EXPECT_EQ(Count("script OnKeyDown 39"), 1);
}

TEST_F(ScreenEventTest, MouseButtonsReachTheScriptsKeyAndMouseHooks)
{
    screen->uiSet->hasOnMouseDown = true;
    screen->uiSet->hasOnMouseUp = true;
    screen->uiSet->hasOnKeyUp = true;
    // The hooks answer that they did not handle the event, and each press and release is then seen
    // by both the key hook and the mouse hook, the key hook first.
    calls.answer = false;
    Press(30, 40);
    Release(30, 40);
    std::vector<std::string> expected = {"script OnKeyDown 510", "script OnMouseDown 510 0 30 40",
                                         "script OnKeyUp 510", "script OnMouseUp 510 0 30 40"};
    EXPECT_EQ(Log(), expected);
}

TEST_F(ScreenEventTest, ScreenshotsHideDeveloperComponentsAndExplainTheirSizesWithoutAList)
{
    TempDir temp;
    program->parameters.developer_mode = 1;
    LogComp* debug = screen->Add("debug", 0.1f, 0.1f);
    debug->required_features = "DEVELOPER_MODE";
    LogComp* plain = screen->Add("plain", 0.2f, 0.2f);
    // The lambda below has no captures, so it can reach only static objects. They outlive the
    // test, which is why the list is emptied first.
    static std::vector<bool> seen;
    seen.clear();
    static LogComp* watched;
    watched = debug;
    ScreenManager_Services().saveScreenshot = [](int, int) { seen.push_back(watched->visible); };
    Key(17, true);
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 'S'));
    // Without a list no size is known, so the expected format is reported instead. The key still
    // reaches the script.
    EXPECT_EQ(reports.Count("Screenshot sizes can be defined in developer.xml array as follows:"), 1);
    EXPECT_TRUE(debug->visible);
    EXPECT_TRUE(plain->visible);
    EXPECT_EQ(Count("script OnKeyDown 83"), 1);

    // With a list, every size is taken while the developer's components are hidden.
    ASSERT_EQ(system(("mkdir -p '" + NativePath("res://") + "'").c_str()), 0);
    // The second node gives only a width and is still taken, so two screenshots are expected.
    WriteBytes("res://developer.xml", "<?xml version=\"1.0\"?>\n<root>\n<array id=\"SCREENSHOTS\">\n"
                                      "<node width=\"1024\" height=\"768\" />\n<node width=\"960\" />\n"
                                      "</array>\n</root>\n");
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 'S'));
    // One entry for each size, noted at the moment of saving: the component was hidden both times.
    // It is visible again afterwards.
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
    EXPECT_TRUE(debug->visible);
}

TEST_F(ScreenEventTest, ServiceResultsSocialDataAndActivationGoToTheirManagers)
{
    ScreenManager_Services().serviceResultEvent = [](cv_event_t* event)
    { Note("service " + std::to_string(event->type)); };
    ScreenManager_Services().socialDataEvent = [](cv_event_t*) { Note("social"); };
    ScreenManager_Services().refreshNews = []() { Note("news"); };
    // 17, 20 and 63 go to the service handler and 36 to the social data handler.
    for (uint32_t type : {17u, 20u, 63u, 36u})
    {
        Send(cv_event_t{type, {}});
    }
    cv_event_t activated = {CV_EVENT_FOCUS, {}};
    Send(activated);
    cv_event_t deactivated = {CV_EVENT_FOCUS, {}};
    // The first payload value tells the two focus events apart: 0 activates and refreshes the
    // news, 1 deactivates. That is why "news" appears once in the log.
    deactivated.payload[0] = 1;
    Send(deactivated);
    EXPECT_FALSE(Manager().applicationActive);
    std::vector<std::string> expected = {"service 17", "service 20", "service 63", "social", "news"};
    EXPECT_EQ(Log(), expected);
}

TEST_F(ScreenEventTest, ControlQTogglesTheRandomStepModeOutsideTheEditor)
{
    Key(17, true);
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 'Q'));
    EXPECT_TRUE(Manager().randomStepMode);
    Manager().editorMode = true;
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 'Q'));
    // In the editor the key changes nothing, so the mode stays on until the third press, outside
    // the editor, switches it off.
    EXPECT_TRUE(Manager().randomStepMode);
    Manager().editorMode = false;
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 'Q'));
    EXPECT_FALSE(Manager().randomStepMode);
}

TEST_F(ScreenEventTest, DeveloperTabMovesTheFocusThroughTheComponentsWithoutWrapping)
{
    program->parameters.developer_mode = 1;
    LogComp* a = screen->Add("a", 0.1f, 0.1f);
    LogComp* b = screen->Add("b", 0.1f, 0.3f);
    LogComp* off = screen->Add("off", 0.1f, 0.5f);
    // Placed between b and c, so stepping from b to c shows that inactive components are passed
    // over.
    off->active = false;
    LogComp* c = screen->Add("c", 0.1f, 0.7f);
    PointerState& p0 = Manager().pointers[0];
    p0.inputSource = 1;
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 9)); // no focus: the first counts as current
    EXPECT_EQ(p0.focusedComp, b);
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 9));
    EXPECT_EQ(p0.focusedComp, c); // the inactive one is skipped
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 9));
    EXPECT_EQ(p0.focusedComp, c);
    // Shift turns the direction round. Three presses from c go to b, then a, and the last one
    // stays on a.
    Key(16, true);
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 9));
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 9));
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 9));
    EXPECT_EQ(p0.focusedComp, a);
    EXPECT_EQ(p0.pressedComp, a);
}

TEST_F(ScreenEventTest, TheResizeModeDragsTheUIAreasEdgesWithTheMouse)
{
    ScreenManager& m = Manager();
    m.resizeMode = true;
    Input().axes[CV_INPUT_MOUSE_X] = 810; // the band right of the area
    Input().axes[CV_INPUT_MOUSE_Y] = 100;
    m.UpdateFrame(0.016f);
    EXPECT_STREQ(m.cursorName.CStr(), "SIZE_HORIZONTAL");
    Key(CV_INPUT_MOUSE_BUTTON_LEFT, true);
    // The frame in which the button goes down captures the edge at the current mouse position;
    // only later movement counts.
    m.UpdateFrame(0.016f);
    Input().axes[CV_INPUT_MOUSE_X] = 815;
    m.UpdateFrame(0.016f);
    // Centred in the display, the edge moves by twice the mouse.
    EXPECT_EQ(m.width, 810);
    EXPECT_EQ(m.height, 600);
    // The drag began on the right-hand band, so moving the mouse down must not change the height.
    Input().axes[CV_INPUT_MOUSE_Y] = 130;
    m.UpdateFrame(0.016f);
    EXPECT_EQ(m.height, 600); // only the captured band
    Key(CV_INPUT_MOUSE_BUTTON_LEFT, false);
    // After the release the edge no longer follows the mouse.
    Input().axes[CV_INPUT_MOUSE_X] = 900;
    m.UpdateFrame(0.016f);
    EXPECT_EQ(m.width, 810);
}

TEST_F(ScreenEventTest, ATypedResolutionIsReadAroundItsXAndRefusedWithoutBothNumbers)
{
    struct Case
    {
        const char* typed;
        int referenceW, referenceH;
        int w, h; // 0: nothing starts
    };
    // A lone "800" is accepted and gets a height of 480. A side left empty at the x starts
    // nothing, and neither does a cancelled dialog. With the upright reference 1136x640 is turned
    // to 640 x 1136, and the second number of "900x500x7" ends at the second x.
    const Case cases[] = {
        {"800", 800, 600, 800, 480},       {"1024x600", 800, 600, 1024, 600},
        {"1136x640", 600, 800, 640, 1136}, {"700x", 800, 600, 0, 0},
        {"x500", 800, 600, 0, 0},          {nullptr, 800, 600, 0, 0},
        {"900x500x7", 800, 600, 900, 500},
    };
    // Static because the lambda below, having no captures, could not reach a local variable.
    static const char* answer;
    api.CallExtension = [](const char* name, const char*) -> const char*
    {
        if (strcmp(name, "DialogsAvailable") == 0)
        {
            return "1";
        }
        // The limit of 40 is longer than the prompt's 34 characters, so the whole name has to
        // match. Other calls get null.
        return strncmp(name, "EditValue: Enter custom resolution", 40) == 0 ? answer : nullptr;
    };
    program->parameters.developer_mode = 1;
    ScreenManager& m = Manager();
    for (const Case& c : cases)
    {
        answer = c.typed;
        m.resizeMode = true;
        m.referenceWidth = c.referenceW;
        m.referenceHeight = c.referenceH;
        m.resizeTo[0] = m.resizeTo[1] = 0;
        m.resizeAnimTime = 0;
        Send(KeyEvent(CV_EVENT_KEY_DOWN, '0'));
        EXPECT_EQ(m.resizeTo[0], c.w) << (c.typed != nullptr ? c.typed : "cancelled");
        EXPECT_EQ(m.resizeTo[1], c.h) << (c.typed != nullptr ? c.typed : "cancelled");
        // The timer runs exactly when a size was accepted.
        EXPECT_EQ(m.resizeAnimTime > 0.0f, c.w != 0);
    }
}
