// The screen base class: the ring of all screens, lookups, preloading, UI file names, player rules, typed
// component lookups, time-scale easing and the base drawing with its draw-last list and culling.
#include "../ScreenTestSupport.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <type_traits>
#include <vector>

#include "cv/File.h"
#include "ui/UICompImage.h"

using namespace sctest;

namespace
{
class ScreenRegistryTest : public ScreenFixture
{
};

// A touch field that clips its children, as far as the drawing reads it.
class ClipField : public UIComp
{
  public:
    // The members' initializers run before this body, so the addresses registered below already
    // hold their values. Registration ties each attribute name to a member, which lets a test
    // change the member later without registering it again.
    ClipField()
    {
        name = "field";
        type = UICOMP_TOUCHFIELD;
        AddBoolean("touchfield.clip_children", 0, &clip);
        AddFloat("touchfield.area_width", 0, &areaWidth);
        AddFloat("touchfield.area_height", 0, &areaHeight);
        // The size before scaling is set to the same values as the size itself, so both readings
        // give a field of 200 x 100, the extent the clipping test expects in its scissor call.
        width = width_before_scaling = 200;
        height = height_before_scaling = 100;
        position.x = 0.25f;
        position.y = 0.5f;
        scale_type = UISCALE_ACTUAL_SIZE;
    }
    // Does nothing, so a call to it leaves the size at what the constructor set.
    void UpdateScale() override {}
    bool clip = true;
    float areaWidth = 200;
    float areaHeight = 100;
};
} // namespace

TEST_F(ScreenRegistryTest, TheRingKeepsTheFirstScreenAsHeadAndTheOthersInReverseOrder)
{
    // The ring is shared by the whole process, so the order checks below hold only from an empty
    // one. The assertion stops the test if another screen is still registered.
    int before = Screen::GetScreenCount();
    ASSERT_EQ(before, 0);
    LogScreen* a = MakeScreen("A");
    LogScreen* b = MakeScreen("B");
    LogScreen* c = MakeScreen("C");
    EXPECT_EQ(Screen::GetScreenCount(), 3);
    EXPECT_EQ(Screen::GetFirstScreen(), a);
    // Each new screen is linked in directly behind the head. A alone becomes A, B and then A, C,
    // B, and the last entry points back to A.
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(Screen::FindScreen("B"), b);
    // The lookup is case-sensitive, and a null name finds nothing rather than matching some
    // screen.
    EXPECT_EQ(Screen::FindScreen("b"), nullptr);
    EXPECT_EQ(Screen::FindScreen(nullptr), nullptr);
}

TEST_F(ScreenRegistryTest, ADefaultNameIsMadeFromTheAddressAndSetNameCopiesOrEmpties)
{
    LogScreen* a = MakeScreen("A");
    // A null name leaves an empty string, not a null pointer, so callers can go on comparing and
    // printing the name.
    a->SetName(nullptr);
    EXPECT_STREQ(a->GetName(), "");
    Screen plain;
    char expected[32];
    // The expected text repeats the format exactly: the prefix, then the address in upper-case hex
    // without padding, cut to the width of unsigned long. The buffer of 32 has room for 3
    // characters, 16 digits and the terminator.
    snprintf(expected, sizeof(expected), "Scr%lX", (unsigned long)(uintptr_t)&plain);
    EXPECT_STREQ(plain.GetName(), expected);
}

TEST_F(ScreenRegistryTest, DuplicateNamesBothStayAndTheOneNearestTheHeadAnswers)
{
    LogScreen* first = MakeScreen("Dup");
    LogScreen* second = MakeScreen("Dup");
    EXPECT_EQ(Screen::GetScreenCount(), 2);
    // The search starts at the head. The first screen stays head when the second is linked in
    // behind it, so the older of two equal names is the one found.
    EXPECT_EQ(Screen::GetScreen("Dup"), first);
    EXPECT_NE(second, first);
}

TEST_F(ScreenRegistryTest, AnUnknownNameAnswersNullAndCreatesNothing)
{
    MakeScreen("A");
    EXPECT_EQ(Screen::GetScreen("Missing"), nullptr);
    EXPECT_EQ(Screen::GetScreen(nullptr), nullptr);
    // In developer mode only a yes to the question goes on.
    program->parameters.developer_mode = 1;
    // An answer of 4 does not count as a yes; the tests that want the screen made use 5. The count
    // of 1 below is screen A alone, so the refused question left nothing behind in the ring.
    Input().reportAnswer = 4;
    EXPECT_EQ(Screen::GetScreen("Missing"), nullptr);
    EXPECT_EQ(Screen::GetScreenCount(), 1);
}

TEST_F(ScreenRegistryTest, DeveloperModeNeverOverwritesAnExistingUIFile)
{
    TempDir temp;
    program->parameters.developer_mode = 1;
    Input().reportAnswer = 5;
    std::string native = NativePath("res://data/ui");
    ASSERT_EQ(system(("mkdir -p '" + native + "'").c_str()), 0);
    // Only the script file is created, not the XML file. Either one existing is enough to refuse
    // both, which keeps a half-finished pair from being overwritten even though the question is
    // answered with yes.
    WriteBytes("res://data/ui/Menu.nut", "// kept\n");
    EXPECT_EQ(Screen::GetScreen("Menu"), nullptr);
    EXPECT_EQ(reports.Count("One of the UI files res://data/ui/Menu.xml and res://data/ui/Menu.nut already "
                            "exists. Not overwriting anything."),
              1);
    EXPECT_EQ(Screen::GetScreenCount(), 0);
}

TEST_F(ScreenRegistryTest, PreloadingAllAtOnceReportsAFailureAndGoesOn)
{
    LogScreen* a = MakeScreen("A");
    LogScreen* b = MakeScreen("B");
    LogScreen* c = MakeScreen("C");
    b->preloadResult = false;
    // The counter is read first and compared as a difference, so the check holds whatever value it
    // starts from. Of the three screens two succeed, hence plus 2.
    int counted = Screen::GetPreloadedCount();
    // The result says that the pass is finished, not that every screen succeeded: B fails, yet the
    // call answers true and the manager's flag is set.
    EXPECT_TRUE(Screen::PreloadAll(false));
    EXPECT_TRUE(a->preloaded);
    EXPECT_FALSE(b->preloaded);
    EXPECT_TRUE(c->preloaded);
    EXPECT_EQ(reports.Count("Preloading screen 'B' failed."), 1);
    EXPECT_EQ(Screen::GetPreloadedCount(), counted + 2);
    EXPECT_TRUE(Manager().allScreensPreloaded);
    // Ring order from the head: A, C, B.
    EXPECT_LT(IndexOf("preload C"), IndexOf("preload B"));
    // Preloaded screens are not loaded again.
    Log().clear();
    // A screen that is already preloaded gives true straight away. The log was cleared just
    // before, so a count of 0 shows that its preload did not run a second time.
    EXPECT_TRUE(Screen::EnsurePreloaded(a));
    EXPECT_EQ(Count("preload A"), 0);
    EXPECT_FALSE(Screen::EnsurePreloaded(nullptr));
}

TEST_F(ScreenRegistryTest, SteppedPreloadingTakesOneScreenPerCallAndGoesPastAFailure)
{
    LogScreen* a = MakeScreen("A");
    LogScreen* b = MakeScreen("B");
    LogScreen* c = MakeScreen("C");
    c->preloadResult = false; // ring order A, C, B: the failure lies in the middle
    // The first call takes A and the second tries C, which fails. Both answer false because B is
    // still waiting. The third call takes B and answers true, since no untried screen is left.
    EXPECT_FALSE(Screen::PreloadAll(true));
    EXPECT_TRUE(a->preloaded);
    EXPECT_FALSE(Screen::PreloadAll(true));
    EXPECT_EQ(reports.Count("Preloading screen 'C' failed."), 1);
    EXPECT_FALSE(Manager().allScreensPreloaded);
    EXPECT_TRUE(Screen::PreloadAll(true));
    EXPECT_TRUE(b->preloaded);
    EXPECT_TRUE(Manager().allScreensPreloaded);
    // The loading ends; the failed screen is not tried again on every call.
    EXPECT_TRUE(Screen::PreloadAll(true));
    // The count covers all four calls. A failed screen has to be remembered as tried, or a loop
    // that runs until the answer is true would never end.
    EXPECT_EQ(Count("preload C"), 1);
    EXPECT_FALSE(c->preloaded);
    // A push still tries it.
    c->preloadResult = true;
    // The push looks at whether the screen is preloaded, not at the earlier failure, so a screen
    // that can load by now gets its second chance here.
    Manager().PushScreen(c, 0);
    EXPECT_TRUE(c->preloaded);
}

// The "Loader" thread preloads step by step while the main thread reads the flags: they are atomics, and
// once the main thread sees the whole set preloaded, every screen is.
TEST_F(ScreenRegistryTest, PreloadFlagsSharedWithTheLoaderThreadAreAtomic)
{
    // Checked at compile time. With plain bools the polling below would be a data race, and a test
    // run could pass by luck, so a change of type has to break the build instead.
    static_assert(std::is_same_v<decltype(ScreenManager::allScreensPreloaded), std::atomic<bool>>);
    static_assert(std::is_same_v<decltype(Screen::preloaded), std::atomic<bool>>);
    static_assert(std::is_same_v<decltype(Screen::preloadFailed), std::atomic<bool>>);
    std::vector<LogScreen*> screens;
    for (const char* name : {"A", "B", "C", "D"})
    {
        screens.push_back(MakeScreen(name));
    }
    // Cleared before the thread starts. A flag left at true would let the wait below end at once,
    // before any screen was loaded.
    Manager().allScreensPreloaded = false;
    // Only this thread preloads, one screen per call, so four screens take four calls. The main
    // thread just reads flags until the last call has set the manager's flag.
    std::thread loader(
        []
        {
            while (!Screen::PreloadAll(true))
            {
            }
        });
    while (!Manager().allScreensPreloaded)
    {
        std::this_thread::yield();
    }
    // These reads come before the join on purpose. After a join everything the thread wrote would
    // be visible anyway; here the flag that ended the wait must itself guarantee that each
    // screen's flag is seen as true.
    for (LogScreen* screen : screens)
    {
        EXPECT_TRUE(screen->preloaded) << screen->GetName();
    }
    // A thread object destroyed while still joinable ends the program. The checks above are
    // expectations, not assertions, so a failed one still reaches this line.
    loader.join();
}

TEST_F(ScreenRegistryTest, UnloadAllUnloadsEveryScreenOfTheRing)
{
    MakeScreen("A");
    MakeScreen("B");
    // Neither screen was preloaded. The unload is called on each of them all the same, so an
    // unload must cope with a screen that holds nothing.
    Screen::UnloadAll();
    EXPECT_EQ(Count("unload A"), 1);
    EXPECT_EQ(Count("unload B"), 1);
}

TEST_F(ScreenRegistryTest, LoadUISetJoinsFolderAndNameWithOneSlash)
{
    struct Case
    {
        const char* folder;
        const char* file;
    };
    // A folder without a slash gets one, a folder that ends in one gets no second, and a null
    // folder counts as empty, which leaves just the slash before the name.
    const Case cases[] = {{"ui", "ui/Menu.xml"}, {"ui/", "ui/Menu.xml"}, {nullptr, "/Menu.xml"}};
    // The first set requested without a screen takes the place of the template set. It is
    // requested here ahead of the screens' own sets.
    Manager().GetUISetForScreen("ui/templates.xml", nullptr);
    for (const Case& c : cases)
    {
        // The second argument leaves the screen without a UI set. It must start without one,
        // because loading into a screen that has a set is reported.
        LogScreen* screen = MakeScreen("Menu", false);
        // True comes back although no such file exists. The screen still gets a set that carries
        // the file name and points back to the screen.
        EXPECT_TRUE(screen->LoadUISet(c.folder));
        ASSERT_NE(screen->uiSet, nullptr);
        EXPECT_STREQ(screen->uiSet->fileName, c.file);
        EXPECT_EQ(screen->uiSet->screen, screen);
    }
    EXPECT_GE(reports.Count("UI file 'ui/Menu.xml' not found."), 2);
}

TEST_F(ScreenRegistryTest, ControllingPlayersAndAcceptedPlayersFollowTheComponentMasks)
{
    LogScreen* none = MakeScreen("None", false);
    EXPECT_EQ(none->GetControllingPlayerCount(), 0);
    EXPECT_FALSE(none->AcceptsPlayerInput(0));

    LogScreen* empty = MakeScreen("Empty");
    EXPECT_EQ(empty->GetControllingPlayerCount(), 0);
    EXPECT_FALSE(empty->AcceptsPlayerInput(0));
    // Index 4 is accepted by a screen whose set has no components at all, while index 0 is
    // refused. It does not depend on the component masks.
    EXPECT_TRUE(empty->AcceptsPlayerInput(4));

    LogScreen* any = MakeScreen("Any");
    // A mask for any player takes the place of counting: the result is 1 although another
    // component names player 1, and index 2 is accepted without a component of its own.
    any->Add("a", 0, 0)->control_mask = UIPLAYER_ANY;
    any->Add("b", 0, 0)->control_mask = UIPLAYER_1;
    EXPECT_EQ(any->GetControllingPlayerCount(), 1);
    EXPECT_TRUE(any->AcceptsPlayerInput(2));

    LogScreen* two = MakeScreen("Two");
    two->Add("a", 0, 0)->control_mask = UIPLAYER_1;
    two->Add("b", 0, 0)->control_mask = UIPLAYER_2;
    EXPECT_EQ(two->GetControllingPlayerCount(), 2);
    EXPECT_TRUE(two->AcceptsPlayerInput(1));
    EXPECT_FALSE(two->AcceptsPlayerInput(2));
    // The screen's own mask narrows what the components allow. Index 1 was accepted two lines
    // earlier and is refused once playerMask is 1.
    two->playerMask = 1;
    EXPECT_FALSE(two->AcceptsPlayerInput(1));
    // Disabling the selector overrides everything else: the count drops to 0 and even index 4,
    // which an empty screen accepts, is refused.
    two->selectorDisabled = true;
    EXPECT_EQ(two->GetControllingPlayerCount(), 0);
    EXPECT_FALSE(two->AcceptsPlayerInput(4));
}

TEST_F(ScreenRegistryTest, ATypedLookupOfAnotherTypeReportsAndAnswersNull)
{
    LogScreen* screen = MakeScreen("S");
    LogComp* comp = screen->Add("ok", 0, 0); // a BUTTON
    EXPECT_EQ(screen->GetCompOfType("ok", UICOMP_BUTTON, "UICompButton"), comp);
    // The typed lookup compares the component's type before it casts. A button answered as an
    // image would be read through the wrong class, so the caller gets null and a report that names
    // the wanted type.
    EXPECT_EQ(screen->GetComp<UICompImage>("ok"), nullptr);
    EXPECT_EQ(reports.Count("Screen::GetComp UICompImage : component 'ok' type is not 'Image'"), 1);
    EXPECT_EQ(screen->GetComp<UICompImage>("missing"), nullptr);
    // The count matches part of a message, so it covers every report of the lookup. It is still 1
    // after the second call: a missing name gives null without a report.
    EXPECT_EQ(reports.Count("Screen::GetComp"), 1);
}

TEST_F(ScreenRegistryTest, TheTimeScaleEasesSmoothlyToItsTarget)
{
    LogScreen* screen = MakeScreen("S");
    screen->timeScaleStart = 1.0f;
    screen->timeScaleTarget = 0.5f;
    screen->timeScaleProgress = 0.0f;
    // The speed is progress per second, so 2 runs the whole ease in half a second. The scale is
    // start + (target - start) * (3t^2 - 2t^3), with t as the progress.
    screen->timeScaleSpeed = 2.0f;
    screen->UpdateFade(0.25f); // t = 0.5: half way along 3t^2 - 2t^3
    EXPECT_FLOAT_EQ(screen->timeScale, 0.75f);
    screen->UpdateFade(0.125f); // t = 0.75: 0.84375 of the way
    EXPECT_FLOAT_EQ(screen->timeScale, 1.0f - 0.5f * 0.84375f);
    // Progress would reach 0.75 + 2.0 = 2.75 and is held at 1. Without that limit the curve would
    // run far past the target.
    screen->UpdateFade(1.0f);
    EXPECT_FLOAT_EQ(screen->timeScale, 0.5f);
    EXPECT_FLOAT_EQ(screen->timeScaleProgress, 1.0f);
}

TEST_F(ScreenRegistryTest, ComponentsOnTopAreDrawnLastAndHiddenOrOffScreenOnesNotAtAll)
{
    LogScreen* screen = MakeScreen("S");
    // Added first on purpose: in plain insertion order it would be drawn first, so its place at
    // the end can only come from the flag.
    screen->Add("top", 0.1f, 0.1f)->onTop = true;
    screen->Add("a", 0.2f, 0.2f);
    screen->Add("hidden", 0.3f, 0.3f)->visible = false;
    screen->Add("clear", 0.3f, 0.3f)->alpha = 0.0f;
    screen->Add("away", 3.0f, 3.0f);
    screen->Add("b", 0.4f, 0.4f);
    screen->DrawComponents();
    std::vector<std::string> expected = {"draw a", "draw b", "draw top"};
    EXPECT_EQ(Log(), expected);

    // While the resolution is being changed nothing is culled.
    Log().clear();
    Manager().resolutionChanged = true;
    screen->DrawComponents();
    // Only the test for being off screen is lifted. The component far outside comes back at its
    // own place in the order, while the invisible one and the one with zero alpha are still left
    // out.
    expected = {"draw a", "draw away", "draw b", "draw top"};
    EXPECT_EQ(Log(), expected);
}

TEST_F(ScreenRegistryTest, AComponentInAClippingTouchFieldIsCutToTheFieldsArea)
{
    LogScreen* screen = MakeScreen("S");
    ClipField* field = new ClipField();
    screen->uiSet->AddComp(field);
    LogComp* child = screen->Add("child", 0.1f, 0.1f, 20, 20);
    // The parent link alone makes the field clip this component. Each draw has to pop the scissor
    // it pushed, or the cut would carry over to whatever is drawn next.
    child->parent = field;
    screen->DrawComponent(child, false, false);
    // The field's top-left at (200, 300), its area 200 x 100.
    std::vector<std::string> expected = {"scissor 200 300 200 100", "draw child", "pop scissor"};
    EXPECT_EQ(Log(), expected);
    Log().clear();
    // The flag is read anew at each draw, so clearing it takes effect at once and the draw then
    // neither pushes nor pops a scissor.
    field->clip = false;
    screen->DrawComponent(child, false, false);
    expected = {"draw child"};
    EXPECT_EQ(Log(), expected);
}

TEST_F(ScreenRegistryTest, DeveloperModeMakesAMissingScreenOnRequestEvenWhereItsFileCannotBeWritten)
{
    TempDir temp;
    program->parameters.developer_mode = 1;
    Input().reportAnswer = 5;
    // The folder is made beforehand, so the failed write further down cannot be blamed on a
    // missing directory.
    ASSERT_EQ(system(("mkdir -p '" + NativePath("res://data/ui") + "'").c_str()), 0);
    Screen* made = Screen::GetScreen("Gen");
    ASSERT_NE(made, nullptr);
    // The lookup made this screen, not MakeScreen, so the test enters it in the fixture's list
    // itself. The assertion above keeps a null pointer out of that list.
    owned.push_back(made);
    EXPECT_STREQ(made->GetName(), "Gen");
    EXPECT_TRUE(made->preloaded);
    ASSERT_NE(made->uiSet, nullptr);
    EXPECT_STREQ(made->uiSet->fileName, "ui/Gen.xml");
    // The bundle is read-only here: nothing is written, and the report says so.
    EXPECT_FALSE(CV_File_FileExists("res://data/ui/Gen.xml"));
    EXPECT_FALSE(CV_File_FileExists("res://data/ui/Gen.nut"));
    EXPECT_EQ(reports.Count("Writing UI file 'res://data/ui/Gen.xml' failed."), 1);
    // Once registered the screen is found without a question.
    Input().reportAnswer = 0;
    // An answer of 0 is not a yes, so a second question would not lead to a new screen. The same
    // pointer coming back shows that the ring was searched first.
    EXPECT_EQ(Screen::GetScreen("Gen"), made);
}
