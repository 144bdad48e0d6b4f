// The screen stack: pushes at depths, the enter and leave procedures, immediate and deferred pops with the
// removal at the next update, screen messages, the screens' scripts and the UI sets of screens.
#include "../ScreenTestSupport.h"

using namespace sctest;

namespace
{
class ScreenStackTest : public ScreenFixture
{
};

// Lists the entries from index 0, the bottom of the stack, to the top, so the last name in an
// expected list is the topmost screen.
std::vector<std::string> StackNames()
{
    std::vector<std::string> names;
    for (Screen* screen : GetScreenManager().stack)
    {
        names.push_back(screen->GetName());
    }
    return names;
}

// A script runner that knows the functions the test names and logs every call.
class FakeRunner : public UIScriptRunner
{
  public:
    // A made-up handle that is not null. The methods of this runner ignore the handle they are
    // given, so it is passed around but not followed.
    HSQUIRRELVM CreateVM() override { return reinterpret_cast<HSQUIRRELVM>(0x1000); }
    void ReleaseVM(HSQUIRRELVM) override {}
    void SetForeignPointer(HSQUIRRELVM, void*) override {}
    // Claims success without opening anything, so a set may name a script file that does not
    // exist.
    bool ExecFile(HSQUIRRELVM, const char*) override { return true; }
    bool ExecString(HSQUIRRELVM, const char* text) override
    {
        Note(std::string("script exec ") + text);
        return true;
    }
    bool FunctionExists(HSQUIRRELVM, const char* function) override
    {
        // A plain search in one string: any part of a listed name counts as known too. With
        // "OnUpdate" listed, "OnUp" would also be found, so the names a test lists must not
        // contain one it wants to be absent.
        return functions.find(function) != std::string::npos;
    }
    void CallFunction(HSQUIRRELVM, const char* function) override { Note(std::string("script ") + function); }
    void CallFunctionWithString(HSQUIRRELVM, const char* function, const char* text) override
    {
        Note(std::string("script ") + function + " " + text);
    }
    std::string functions;
};

} // namespace

TEST_F(ScreenStackTest, PushesAtDepthsInsertBelowTheTopAndOutOfRangeDepthsAreRefused)
{
    ScreenManager& m = Manager();
    LogScreen* a = MakeScreen("A");
    LogScreen* b = MakeScreen("B");
    LogScreen* c = MakeScreen("C");
    LogScreen* d = MakeScreen("D");
    for (LogScreen* s : {a, b, c, d})
    {
        // Marked by hand so that the pushes neither preload nor report. The log and the reports
        // then hold only what the pushes themselves cause.
        s->preloaded = true;
    }
    m.PushScreen(a, 0);
    m.PushScreen(b, 0);
    Log().clear();
    // The new entry goes to index count - depth. With two entries and depth 2 that is 0, so C ends
    // up below A.
    m.PushScreen(c, 2); // depth equal to the count: the bottom
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"C", "A", "B"}));
    // The entry second from the top hears of the push; only a push on top makes a new top.
    EXPECT_EQ(Count("pushed on A C"), 1);
    // The screen that was on top stays there, so C gets its enter call but is not told that it
    // became the top.
    EXPECT_EQ(Count("top C"), 0);
    EXPECT_EQ(Count("enter C"), 1);

    // Three entries allow depths 0 to 3, where 3 means below the bottom. Both 4 and -1 are refused
    // with a report, and the order afterwards is unchanged.
    m.PushScreen(d, 4);
    EXPECT_EQ(reports.Count("ScreenManager::PushScreen at_depth (4) out of range (0..3)"), 1);
    m.PushScreen(d, -1);
    EXPECT_EQ(reports.Count("ScreenManager::PushScreen at_depth (-1) out of range (0..3)"), 1);
    m.PushScreen(nullptr, 0);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"C", "A", "B"}));

    // Three entries and depth 1 give index 2: D lands between A and the top screen B.
    m.PushScreen(d, 1);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"C", "A", "D", "B"}));
    EXPECT_EQ(m.GetScreenIndex(d), 2);
    EXPECT_EQ(m.GetScreenIndex(nullptr), -1);
}

TEST_F(ScreenStackTest, AScreenPushedBeforeItsPreloadIsPreloadedOnTheSpot)
{
    LogScreen* a = MakeScreen("A");
    // The missing preload is reported but does not stop the push. It has to run before the enter
    // call, since a screen being entered may rely on what its preload made.
    Manager().PushScreen(a, 0);
    EXPECT_EQ(
        reports.Count("ScreenManager::PushScreen Trying to push screen 'A' which has not been preloaded "
                      "yet. Preloading screen."),
        1);
    EXPECT_TRUE(a->preloaded);
    EXPECT_LT(IndexOf("preload A"), IndexOf("enter A"));
    EXPECT_TRUE(a->inStack);
    EXPECT_TRUE(a->enterDone);
    EXPECT_FALSE(a->leaving);
    // Entering is finished, yet the screen is still invisible: alpha starts at 0 and is raised by
    // the updates that follow.
    EXPECT_EQ(a->alpha, 0.0f);
}

TEST_F(ScreenStackTest, APoppedScreenStaysAnEntryUntilTheNextUpdateRemovesIt)
{
    ScreenManager& m = Manager();
    LogScreen* a = Shown("A");
    LogScreen* b = Shown("B");
    Log().clear();
    // False asks for an immediate pop. The leave call runs inside this call and inStack is
    // cleared, but the entry itself is kept, so the flag and IsScreenInStack disagree until the
    // next update.
    m.PopScreen(b, false);
    EXPECT_EQ(Count("leave B"), 1);
    EXPECT_FALSE(b->inStack);
    EXPECT_TRUE(m.IsScreenInStack(b));
    // Pushing it again in the same frame is refused.
    m.PushScreen(b, 0);
    EXPECT_EQ(reports.Count("ScreenManager::PushScreen Screen 'B' already in stack (leaving=TRUE). Not doing "
                            "anything."),
              1);
    // The screen below becomes top during the next update, not at once.
    EXPECT_EQ(Count("top A"), 0);
    // This update does both parts of the delayed work: it drops B's entry and tells A that it is
    // the top.
    m.Update(0.01f);
    EXPECT_EQ(Count("top A"), 1);
    EXPECT_FALSE(m.IsScreenInStack(b));
    // After removal a push runs a fresh enter procedure.
    m.PushScreen(b, 0);
    // The log was cleared after B was first shown, so this single enter call belongs to the second
    // push.
    EXPECT_EQ(Count("enter B"), 1);
    EXPECT_EQ(m.PeekScreen(0), b);
    EXPECT_EQ(m.PeekScreen(1), a);
}

TEST_F(ScreenStackTest, ADeferredPopFadesOutWithTheScreensTimeBeforeItLeaves)
{
    ScreenManager& m = Manager();
    LogScreen* a = Shown("A");
    // True asks for a fade first. The screen is marked as leaving but keeps inStack, and its leave
    // call has not run yet.
    m.PopScreen(a, true);
    EXPECT_TRUE(a->leaving);
    EXPECT_TRUE(a->inStack);
    // Three steps take 3 * 0.3 = 0.9 off an alpha of 1, which leaves about 0.1. The fourth step
    // brings it to 0 and the fifth runs the leave call and drops the entry.
    for (int i = 0; i < 3; ++i)
    {
        m.Update(0.1f);
    }
    // 0.3 s at 3 per second leaves a little alpha.
    EXPECT_TRUE(m.IsScreenInStack(a));
    EXPECT_GT(a->alpha, 0.0f);
    m.Update(0.1f); // alpha reaches 0
    m.Update(0.1f); // leaves
    EXPECT_EQ(Count("leave A"), 1);
    EXPECT_FALSE(m.IsScreenInStack(a));
}

TEST_F(ScreenStackTest, AScreenWhoseTimeStandsStillBelowTheTopNeverFinishesADeferredPop)
{
    ScreenManager& m = Manager();
    LogScreen* a = Shown("A");
    // With this flag the screen gets a step of 0 while another one is above it. Its fade needs
    // time to pass, so the pop below cannot finish however many updates run.
    a->updateOnlyWhenTop = true;
    LogScreen* b = Shown("B");
    m.PopScreen(a, true);
    // Two seconds in all, several times the third of a second that a fade normally takes, so A's
    // staying is not a matter of waiting too briefly.
    for (int i = 0; i < 20; ++i)
    {
        m.Update(0.1f);
    }
    EXPECT_TRUE(m.IsScreenInStack(a));
    EXPECT_EQ(a->lastStep, 0.0f);
    // With B gone A becomes the top and its time runs again. The pop requested earlier is still
    // pending and completes without a second request.
    m.PopScreen(b, false);
    for (int i = 0; i < 20; ++i)
    {
        m.Update(0.1f);
    }
    EXPECT_FALSE(m.IsScreenInStack(a));
}

TEST_F(ScreenStackTest, TwoScreensPoppedInOneFrameAreBothRemovedByTheNextUpdate)
{
    ScreenManager& m = Manager();
    Shown("A");
    LogScreen* b = Shown("B");
    LogScreen* c = Shown("C");
    m.PopScreen(c, false);
    m.PopScreen(b, false);
    EXPECT_EQ(m.stack.count, 3);
    // A step of zero is enough, because removal does not depend on time. Two neighbouring entries
    // go in the same pass, so dropping one must not make the pass skip the other.
    m.Update(0.0f);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"A"}));
}

TEST_F(ScreenStackTest, PopAllLeavesEveryScreenFromTheTopDown)
{
    ScreenManager& m = Manager();
    Shown("A");
    Shown("B");
    Log().clear();
    m.PopAllScreens(false);
    // The top screen leaves first, so a screen does not leave while one that was opened over it is
    // still active.
    EXPECT_LT(IndexOf("leave B"), IndexOf("leave A"));
    m.Update(0.0f);
    EXPECT_EQ(m.stack.count, 0);
    // An empty stack has no bottom to fall back on, so peeking gives null and callers have to
    // check for it.
    EXPECT_EQ(m.PeekScreen(0), nullptr);
}

TEST_F(ScreenStackTest, PeekingDeeperThanTheBottomGivesTheBottom)
{
    ScreenManager& m = Manager();
    LogScreen* a = Shown("A");
    Shown("B");
    LogScreen* c = Shown("C");
    // Depth 5 in a stack of three is limited to the last valid depth, so the answer is A. Depth
    // counts from the top, the opposite direction to the stack's index.
    EXPECT_EQ(m.PeekScreen(5), a);
    EXPECT_EQ(m.PeekScreen(0), c);
    EXPECT_TRUE(m.IsScreenInStackByName("B"));
    EXPECT_FALSE(m.IsScreenInStackByName("Z"));
}

TEST_F(ScreenStackTest, FadingInRaisesAlphaWithTheScaledStepUntilFullyShown)
{
    ScreenManager& m = Manager();
    LogScreen* a = MakeScreen("A");
    a->preloaded = true;
    a->timeScaleTarget = 0.5f; // at rest the scale is its target
    m.PushScreen(a, 0);
    m.Update(0.4f); // the set's entry skips the time of the first update
    EXPECT_EQ(a->alpha, 0.0f);
    m.Update(0.4f); // scaled 0.2 s at 3 per second
    EXPECT_NEAR(a->alpha, 0.6f, 1e-5f);
    EXPECT_FALSE(a->fullyShown);
    EXPECT_NEAR(a->lastStep, 0.2f, 1e-6f);
    // Alpha would reach 0.6 + 0.6 = 1.2 and is held at 1, which is also what marks the screen as
    // fully shown.
    m.Update(0.4f);
    EXPECT_EQ(a->alpha, 1.0f);
    EXPECT_TRUE(a->fullyShown);
    // This clock adds the unscaled steps, 0.4 + 0.4, and leaves out the skipped first update. Only
    // the step given to the screen is halved by the time scale.
    EXPECT_NEAR(a->cycleTime, 0.8f, 1e-5f);
    // The next update still runs but with a step of zero, so its 0.3 s reach neither lastStep nor
    // cycleTime.
    m.SkipNextFrameTime();
    m.Update(0.3f);
    EXPECT_EQ(a->lastStep, 0.0f);
    EXPECT_NEAR(a->cycleTime, 0.8f, 1e-5f);
}

TEST_F(ScreenStackTest, MessagesReachTheScreenAndItsScript)
{
    FakeRunner runner;
    runner.functions = "OnScreenMessage OnEnter OnLeave OnUpdate";
    LogCalls calls;
    // Both objects live in this function and are installed as plain pointers. They have to be
    // taken out again at the end of the test, or later tests would call into objects that are
    // gone.
    UI_SetScriptRunner(&runner);
    ScreenManager_SetScriptCalls(&calls);
    LogScreen* a = MakeScreen("A");
    a->preloaded = true;
    // A set made in code has no script file; give it one the way a loaded set gets it.
    a->uiSet->eventScriptFile = "ui/A.nut";
    // The flags say which script functions are to be called. They are set by hand because no
    // script is loaded here that could set them.
    a->uiSet->hasOnEnter = a->uiSet->hasOnLeave = a->uiSet->hasOnUpdate = true;
    Manager().logScriptCalls = true;
    Manager().PushScreen(a, 0);
    Manager().SendScreenMessage(a, "Key", "Value");
    // A message to no screen is dropped: the expected log holds one message and one script call
    // for it.
    Manager().SendScreenMessage(nullptr, "Key", "Value");
    Manager().Update(0.5f); // the first update after entering runs with no time
    Manager().Update(0.5f);
    Manager().PopScreen(a, false);
    // The first four lines all come from the push, which runs one script update with no time
    // before the screen is told that it is the top. In each pair the screen's own method comes
    // before its script function.
    std::vector<std::string> expected = {"enter A",
                                         "script OnEnter",
                                         "script OnUpdate 0",
                                         "top A",
                                         "message A Key=Value",
                                         "script OnScreenMessage Key Value",
                                         "script OnUpdate 0",
                                         "script OnUpdate 0.5",
                                         "leave A",
                                         "script OnLeave"};
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(reports.Count("A::OnEnter()"), 1);
    EXPECT_EQ(reports.Count("A::OnLeave()"), 1);
    UI_SetScriptRunner(nullptr);
    ScreenManager_SetScriptCalls(nullptr);
}

TEST_F(ScreenStackTest, TheFirstSetWithoutAScreenIsTheTemplateSetAndLaterOnesAreReported)
{
    ScreenManager& m = Manager();
    UISet* templates = m.GetUISetForScreen("ui/templates.xml", nullptr);
    EXPECT_EQ(m.templateSet, templates);
    EXPECT_EQ(UI_GetContext()->templateSet, templates);
    // The template place is taken, so this request is reported. A set is still made and returned,
    // but no screen holds it, which is why the test deletes it itself.
    UISet* stray = m.GetUISetForScreen("ui/stray.xml", nullptr);
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(reports.Count("ScreenManager::GetUISetForScreen called with null screen is not allowed."), 1);
    delete stray;

    LogScreen* a = MakeScreen("A", false);
    // Without a file name the path is built from the screen's name, and the set attaches itself to
    // the screen.
    UISet* set = m.GetUISetForScreen(nullptr, a);
    EXPECT_STREQ(set->fileName, "ui/A.lua");
    EXPECT_EQ(a->uiSet, set);
    // The second set replaces the first after a report. The first is then held by nobody but this
    // test, which has to delete it; the second stays with the screen.
    UISet* again = m.GetUISetForScreen("ui/other.xml", a);
    EXPECT_EQ(reports.Count("Screen 'A' already has a UISet (ui/A.lua)! Trying to set to 'ui/other.xml'."),
              1);
    EXPECT_EQ(a->uiSet, again);
    delete set;
}

TEST_F(ScreenStackTest, AMissingUIFileIsReportedAndTheScreenStillWorks)
{
    TempDir temp;
    WriteBytes("user://Menu.xml",
               UIFile("<node name=\"ok\" type=\"RECTANGLE\" position.x=\"0.5\" position.y=\"0.5\" />\n"));
    ScreenManager& m = Manager();
    m.GetUISetForScreen("user://templates.xml", nullptr);
    EXPECT_EQ(reports.Count("UI file 'user://templates.xml' not found."), 1);

    LogScreen* menu = MakeScreen("Menu", false);
    LogScreen* lost = MakeScreen("Lost", false);
    EXPECT_TRUE(menu->LoadUISet("user://"));
    // Loading answers true even for a missing file. The screen gets a set with no components, so
    // code that reads its set does not meet a null pointer.
    EXPECT_TRUE(lost->LoadUISet("user://"));
    EXPECT_EQ(reports.Count("UI file 'user://Menu.xml' not found."), 0);
    EXPECT_EQ(reports.Count("UI file 'user://Lost.xml' not found."), 1);
    ASSERT_NE(menu->GetComp("ok"), nullptr);
    EXPECT_EQ(menu->GetComp("ok")->ownerScreen, menu);
    EXPECT_EQ(lost->uiSet->GetNumComps(), 0);
    lost->preloaded = true;
    m.PushScreen(lost, 0);
    // The first update after entering passes no time, so a zero step is spent on it. The full
    // second that follows then counts and is more than the fade needs.
    m.Update(0.0f);
    m.Update(1.0f);
    EXPECT_TRUE(lost->fullyShown);
}

TEST_F(ScreenStackTest, ShutdownPopsEveryScreenAtOnceAndUnloadsTheRing)
{
    ScreenManager& m = Manager();
    Shown("A");
    LogScreen* b = Shown("B");
    // B is still fading when the shutdown starts. The shutdown must not wait for the fade, because
    // no more updates follow: B gets its leave call within ShutdownScreens.
    m.PopScreen(b, true);
    Log().clear();
    m.ShutdownScreens();
    // The bottom screen leaves first here, the other way round from PopAllScreens.
    EXPECT_LT(IndexOf("leave A"), IndexOf("leave B"));
    EXPECT_EQ(Count("unload A"), 1);
    EXPECT_EQ(Count("unload B"), 1);
}

TEST_F(ScreenStackTest, QueuedPopupsOpenOneAtATimeOnceEveryScreenIsPreloaded)
{
    // The hook is a lambda without captures, which can reach a static but not a local. A static
    // outlives the test, so it is emptied before use.
    static std::vector<PopupMessageRecord*> opened;
    opened.clear();
    ScreenManager_Services().openPopupMessage = [](PopupMessageRecord* record) { opened.push_back(record); };
    ScreenManager& m = Manager();
    // The two addresses are made up. They are only queued, handed on and compared, so the hook
    // must not look inside a record.
    PopupMessageRecord* first = reinterpret_cast<PopupMessageRecord*>(0x10);
    PopupMessageRecord* second = reinterpret_cast<PopupMessageRecord*>(0x20);
    m.QueuePopupMessage(first);
    m.QueuePopupMessage(second);
    m.Update(0.0f);
    EXPECT_TRUE(opened.empty()); // not all screens are preloaded yet
    m.allScreensPreloaded = true;
    // The name matters: a screen called "PopupMessage" in the stack is what holds back the queue.
    LogScreen* popup = MakeScreen("PopupMessage");
    popup->preloaded = true;
    m.PushScreen(popup, 0);
    m.Update(0.0f);
    EXPECT_TRUE(opened.empty()); // one popup is showing
    m.PopScreen(popup, false);
    EXPECT_TRUE(opened.empty()); // the popup screen is an entry until the update removes it
    // The popup's entry is removed before the queue is looked at, so the first record opens in
    // this same update. The second has to wait for the next one, which keeps popups in the order
    // they were queued.
    m.Update(0.0f);
    EXPECT_EQ(opened, (std::vector<PopupMessageRecord*>{first}));
    m.Update(0.0f); // one per update
    EXPECT_EQ(opened, (std::vector<PopupMessageRecord*>{first, second}));
    EXPECT_EQ(m.popupQueue.count, 0);
}

TEST_F(ScreenStackTest, ReloadingAScreensUIReadsItsFileAgainAndEntersItFullyShown)
{
    TempDir temp;
    WriteBytes("user://Menu.xml", UIFile("<node name=\"a\" type=\"RECTANGLE\" />\n"));
    ScreenManager& m = Manager();
    m.GetUISetForScreen("user://templates.xml", nullptr);
    LogScreen* menu = MakeScreen("Menu", false);
    ASSERT_TRUE(menu->LoadUISet("user://"));
    menu->preloaded = true;
    m.PushScreen(menu, 0);
    ASSERT_NE(menu->GetComp("a"), nullptr);
    // The file changes while its screen is in the stack. The first version has no "b", so finding
    // that component later proves that the file was read again and no older copy was used.
    WriteBytes("user://Menu.xml", UIFile("<node name=\"a\" type=\"RECTANGLE\" />\n<node name=\"b\" "
                                         "type=\"RECTANGLE\" />\n"));
    Log().clear();
    // The screen leaves and enters again without a pop, so its entry keeps its place in the stack.
    m.ReloadScreenUI(menu);
    std::vector<std::string> expected = {"leave Menu", "enter Menu"};
    EXPECT_EQ(Log(), expected);
    ASSERT_NE(menu->GetComp("b"), nullptr);
    EXPECT_EQ(menu->GetComp("b")->ownerScreen, menu);
    // The fade is skipped, so a reload does not make the screen flash. The report count below
    // shows that the old set was detached before the new one was attached.
    EXPECT_EQ(menu->alpha, 1.0f);
    EXPECT_EQ(reports.Count("already has a UISet"), 0);
}
