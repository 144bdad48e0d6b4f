// The mods and diagnostics screens on their real UI files (headless renderer, the game's templates): the
// files load without a warning and hold the components the screens use; the mods screen makes its sixteen
// rows, lists, selects and enables mods and applies them through the applying screen, whose database step
// reloads what a mod folder overrides; escape cancels the applying and the publishing screens.
#include <filesystem>
#include <fstream>
#include <memory>

#include "../../game/screens/ContentTestSupport.h"
#include "cv/Input.h"
#include "cv/ShaderEffect.h"
#include "editors/EditorCommon.h"
#include "editors/EditorsRegistration.h"
#include "editors/diagnostics/ScreenPerformanceTests.h"
#include "editors/mods/ModManager.h"
#include "editors/mods/ScreenCreateMod.h"
#include "editors/mods/ScreenMods.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "ui/UICompDropDownList.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

using namespace contenttest;

namespace
{
// Pairs a component name a screen looks up with the type it must have. A type of UICOMP_UNKNOWN
// means that only the component's presence is checked, as for "panel_right", so an entry with that
// value does not expect an untyped component.
struct ScreenUse
{
    const char* name;
    int type;
};

// Zeroes the whole event before setting its type and key, so every field a handler may read has a
// defined value. The tests pass the event straight to a screen's OnInputEvent; it does not travel
// through the screen manager.
cv_event_t KeyDown(int key)
{
    cv_event_t event = {};
    event.type = CV_EVENT_KEY_DOWN;
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, key);
    return event;
}

// The fixture owns the engine table and the upload service table that the framework is pointed at
// for the length of a test. Because `api.ugc` points at the member `ugc`, a test can replace an
// entry such as `ugc.PublishItem` at any moment and the next call through the table meets the new
// function.
class ModsScreensTest : public ContentFixture
{
  protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        // The base set-up can skip the test. Nothing below is built then, and TearDown makes the
        // same check so that it does not take down what was never set up.
        if (IsSkipped())
        {
            return;
        }
        // A copy of the engine's own table, so that only the upload service is replaced and the
        // other engine calls stay as they are. Entries of `ugc` that are not filled in below stay
        // zero, PublishItem among them; tests that need an upload set it themselves.
        api = *CVI_GetApi();
        ugc = {};
        ugc.IsAvailable = [] { return false; };
        ugc.IsItemListReady = [] { return true; };
        api.ugc = &ugc;
        Framework_SetEngineApi(&api);
        ScreenManager& manager = GetScreenManager();
        // The manager is reset and both template pointers are cleared before the templates are
        // loaded, so neither pointer can still name a set from an earlier test.
        manager.ResetState();
        manager.templateSet = nullptr;
        UI_GetContext()->templateSet = nullptr;
        templates = manager.GetUISetForScreen("ui/templates.xml", nullptr);
        // Registration comes before ResetScreens, which looks the popup screen up by its name and
        // passes over it when it is not found.
        ScreenPopupMessage::Register();
        Editors_RegisterScreens();
        ResetScreens();
        GetModManager().Reset();
        // Reports gathered during the set-up are taken and dropped here, so a later check for an
        // empty list covers only what the test itself caused.
        TakeProblems();
    }

    void TearDown() override
    {
        if (IsSkipped())
        {
            ContentFixture::TearDown();
            return;
        }
        ScreenManager& manager = GetScreenManager();
        // The manager lets go of its stack first; ResetScreens then deletes the UI sets of the
        // screens that were on it.
        manager.ResetState();
        GetModManager().Reset();
        ResetScreens();
        // Effects the applying screen's shader step found in the game's data.
        ShaderEffectManager::Get()->Shutdown();
        // The manager's reset took the templates along.
        UI_GetContext()->templateSet = nullptr;
        templates = nullptr;
        // The framework was given the address of the member `api`, which ends with this fixture,
        // so the pointer has to be taken back before then.
        Framework_SetEngineApi(nullptr);
        ContentFixture::TearDown();
    }

    // The screens are the program's singletons: each test starts them as at program start.
    static void ResetScreens()
    {
        // The casts give the braced list one element type, which the loop needs because FindScreen
        // returns a plain Screen pointer. A new editor screen used by these tests belongs in this
        // list, or its state carries over from one test to the next.
        for (Screen* screen : {(Screen*)GetScreenMods(), (Screen*)GetScreenApplyingMods(),
                               (Screen*)GetScreenCreateMod(), (Screen*)GetScreenPublishMod(),
                               (Screen*)GetScreenPublishingMod(), (Screen*)GetScreenPerformanceTests(),
                               (Screen*)GetScreenPerformanceChart(), Screen::FindScreen("PopupMessage")})
        {
            if (screen == nullptr)
            {
                continue;
            }
            // Deleting a null set is harmless, so screens the last test never loaded pass through
            // here too. Clearing `preloaded` together with the pointer matters: a screen still
            // marked as loaded would have no components to find.
            delete screen->uiSet;
            screen->uiSet = nullptr;
            screen->preloaded = false;
            screen->inStack = false;
            screen->leaving = false;
            screen->alpha = 0;
            screen->enterDone = false;
            screen->leaveDone = false;
            screen->fullyShown = false;
        }
        GetScreenApplyingMods()->running = false;
        GetScreenMods()->selected_index = 0;
        GetScreenMods()->selected_mod = ModInfo();
    }

    // Takes a path in the program's own form, converts it to a native one, creates the missing
    // folders and replaces any file already there. The path needs a folder part, since everything
    // before the last slash is created as directories. The stream is a temporary, so the file is
    // closed and complete when the method returns.
    void WriteFile(const std::string& path, const std::string& text)
    {
        std::string native = CV_ConvertStaticPathToNativeOSPath(path.c_str()).CStr();
        std::filesystem::create_directories(native.substr(0, native.rfind('/')));
        std::ofstream(native, std::ios::binary) << text;
    }

    // Writes a minimal mod and returns its folder without a trailing slash, the form the tests
    // also pass to SetModEnabled as the mod's id. The title goes into the XML unescaped, so it
    // must not hold markup characters. The two tags are there to tell the list row, which shows
    // only "maps", from the detail panel, which shows "maps fun".
    std::string AddMod(const std::string& name, const std::string& title)
    {
        std::string folder = std::string(kModsFolder) + "/" + name;
        WriteFile(
            folder + "/mod-info.xml",
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array id=\"INFO\">"
            "<node id=\"title\" value=\"" +
                title +
                "\" /><node id=\"author\" value=\"Ann\" /><node id=\"mod_version\" value=\"1.2.0\" />"
                "<node id=\"description\" value=\"Changes things\" /><node id=\"tags\" value=\"maps,fun\" />"
                "</array></root>\n");
        return folder;
    }

    // Copies the text into a std::string, so EXPECT_EQ compares the characters and not two
    // pointers.
    static std::string Text(Screen* screen, const char* name)
    {
        return ScreenManager::GetCompText(screen->GetComp(name)).CStr();
    }

    // Runs the screen's frames with its fade complete.
    static void Run(Screen* screen, float seconds, float step = 0.05f)
    {
        // Only this screen's Update runs, not the manager's, so the fade has to be set by hand
        // before each frame: 1 while the screen is shown, 0 once it is leaving. The frame count is
        // about `seconds / step`, four for 0.2 at the default step; rounding in the running sum
        // can add one, so waits should not sit exactly on a limit.
        for (float t = 0; t < seconds; t += step)
        {
            screen->alpha = screen->leaving ? 0.0f : 1.0f;
            screen->Update(step);
        }
    }

    cv_api_t api = {};
    cv_ugc_api_t ugc = {};
    // Loaded through the manager, whose reset also disposes of it; the fixture must only forget
    // the pointer, never delete it.
    UISet* templates = nullptr;
};
} // namespace

TEST_F(ModsScreensTest, UIFilesLoadWithTheComponentsTheScreensUse)
{
    // Only row 0 is listed here. That the rows run up to Mod_15 is checked by the test of the
    // sixteen rows.
    const ScreenUse mods[] = {{"Mod_0", UICOMP_NINEPATCH},     {"Mod_0_enabled", UICOMP_CHECKBOX},
                              {"Mod_0_title", UICOMP_TEXTBOX}, {"Mod_0_tags", UICOMP_TEXTBOX},
                              {"panel_right", UICOMP_UNKNOWN}, {"ModTitle", UICOMP_TEXTBOX},
                              {"ModAuthor", UICOMP_TEXTBOX},   {"ModFolder", UICOMP_TEXTBOX},
                              {"ModVersion", UICOMP_TEXTBOX},  {"ModDesc", UICOMP_TEXTBOX},
                              {"ModPreview", UICOMP_IMAGE},    {"Play", UICOMP_BUTTON},
                              {"PublishMod", UICOMP_BUTTON},   {"Unsubscribe", UICOMP_BUTTON},
                              {"ApplyMods", UICOMP_BUTTON},    {"DeactivateAll", UICOMP_BUTTON},
                              {"CreateMod", UICOMP_BUTTON},    {"ModdingTools", UICOMP_BUTTON},
                              {"StageEditor", UICOMP_BUTTON},  {"BrowseMods", UICOMP_BUTTON},
                              {"RefreshList", UICOMP_BUTTON},  {"Delete", UICOMP_BUTTON},
                              {"Back", UICOMP_BUTTON}};
    // This list serves two screens, the applying and the publishing one, which both need a text
    // and a Back button.
    const ScreenUse applying[] = {{"Text", UICOMP_TEXTBOX}, {"Back", UICOMP_BUTTON}};
    const ScreenUse create[] = {{"ModFolder", UICOMP_TEXTBOX},  {"ModTitle", UICOMP_TEXTBOX},
                                {"ModAuthor", UICOMP_TEXTBOX},  {"ModDesc", UICOMP_TEXTBOX},
                                {"Publish", UICOMP_BUTTON},     {"SelectFolder", UICOMP_BUTTON},
                                {"Refresh", UICOMP_BUTTON},     {"OpenMyDocuments", UICOMP_BUTTON},
                                {"OpenWebsite", UICOMP_BUTTON}, {"Back", UICOMP_BUTTON},
                                {"PublishNote", UICOMP_TEXTBOX}};
    const ScreenUse publish[] = {{"ModFolder", UICOMP_TEXTBOX},
                                 {"ModTitle", UICOMP_TEXTBOX},
                                 {"ModAuthor", UICOMP_TEXTBOX},
                                 {"ModDesc", UICOMP_TEXTBOX},
                                 {"ModId", UICOMP_TEXTBOX},
                                 {"ModPreview", UICOMP_IMAGE},
                                 {"Visibility", UICOMP_DROPDOWNLIST},
                                 {"SubscribeAfterUpload", UICOMP_CHECKBOX},
                                 {"Publish", UICOMP_BUTTON},
                                 {"Validate", UICOMP_BUTTON},
                                 {"Refresh", UICOMP_BUTTON},
                                 {"OpenModFolder", UICOMP_BUTTON},
                                 {"Back", UICOMP_BUTTON}};
    const ScreenUse tests[] = {{"Back", UICOMP_BUTTON}};
    const ScreenUse chart[] = {{"ChartTitle", UICOMP_TEXTBOX},   {"TitleGroup", UICOMP_MARKER},
                               {"TitleId", UICOMP_TEXTBOX},      {"TitleValue", UICOMP_TEXTBOX},
                               {"ValueAligner", UICOMP_UNKNOWN}, {"Back", UICOMP_BUTTON},
                               {"fader", UICOMP_UNKNOWN}};
    // The lists differ in length and decay to pointers here, so each one's size is carried beside
    // it.
    struct File
    {
        Screen* screen;
        const ScreenUse* uses;
        size_t count;
    };
    const File files[] = {{GetScreenMods(), mods, std::size(mods)},
                          {GetScreenApplyingMods(), applying, std::size(applying)},
                          {GetScreenCreateMod(), create, std::size(create)},
                          {GetScreenPublishMod(), publish, std::size(publish)},
                          {GetScreenPublishingMod(), applying, std::size(applying)},
                          {GetScreenPerformanceTests(), tests, std::size(tests)},
                          {GetScreenPerformanceChart(), chart, std::size(chart)}};
    for (const File& file : files)
    {
        SCOPED_TRACE(file.screen->GetName());
        ASSERT_TRUE(file.screen->Preload());
        ASSERT_NE(file.screen->uiSet, nullptr);
        // Taken once per screen, so a warning is reported under the name of the screen whose file
        // raised it.
        EXPECT_EQ(Join(TakeProblems()), "");
        for (size_t i = 0; i < file.count; ++i)
        {
            UIComp* comp = file.screen->GetComp(file.uses[i].name);
            ASSERT_NE(comp, nullptr) << file.uses[i].name;
            if (file.uses[i].type != UICOMP_UNKNOWN)
            {
                // Comparing the type names instead of the numbers makes a failure print readable
                // words.
                EXPECT_STREQ(UICompTypeToString(comp->type), UICompTypeToString(file.uses[i].type))
                    << file.uses[i].name;
            }
        }
    }
    UICompDropDownList* visibility = GetScreenPublishMod()->GetComp<UICompDropDownList>("Visibility");
    ASSERT_EQ(visibility->GetLineCount(), 3);
    EXPECT_STREQ(visibility->GetLine(1)->id.CStr(), "FRIENDS_ONLY");
    // The tests screen's buttons carry their commands in their names.
    bool run = false;
    bool show = false;
    UISet* set = GetScreenPerformanceTests()->uiSet;
    for (int i = 0; i < set->GetNumComps(); ++i)
    {
        // The comma belongs to the prefix, so a name that merely begins with the same word does
        // not count. One match among all components is enough.
        run = run || Editor_StartsWith(set->GetCompByIndex(i)->name.CStr(), "TimelineEvent,");
        show = show || Editor_StartsWith(set->GetCompByIndex(i)->name.CStr(), "ShowChart,");
    }
    EXPECT_TRUE(run);
    EXPECT_TRUE(show);
}

TEST_F(ModsScreensTest, TheModsScreenListsSixteenRowsAndEnablesByCheckBox)
{
    std::vector<std::string> folders;
    // Twenty mods are four more than the screen has rows, which exercises every loop that could
    // mistake the mod count for the row count. The two-digit names keep alphabetical and numerical
    // order the same.
    for (int i = 0; i < 20; ++i)
    {
        char name[16];
        snprintf(name, sizeof(name), "M%02d", i);
        folders.push_back(AddMod(name, std::string("Mod ") + name));
    }
    ScreenMods* screen = GetScreenMods();
    ScreenManager& manager = GetScreenManager();
    manager.PushScreen(screen, 0);
    ASSERT_TRUE(manager.IsScreenInStack(screen));
    // Without the service: no store notice, and the local mods all the same.
    for (int i = 0; i < manager.popupQueue.Count(); ++i)
    {
        EXPECT_STRNE(manager.popupQueue[i]->title.CStr(), "Mods not enabled");
    }
    ASSERT_NE(screen->GetComp("Mod_15"), nullptr);
    EXPECT_EQ(screen->GetComp("Mod_16"), nullptr);
    UIComp* check3 = screen->GetComp("Mod_3_enabled");
    ASSERT_NE(check3, nullptr);
    EXPECT_EQ(check3->type, UICOMP_CHECKBOX);
    EXPECT_EQ(check3->parent, screen->GetComp("Mod_3"));
    // The rows are made at run time, so they must not be marked for saving into the UI file.
    EXPECT_FALSE(check3->save_to_ui_xml);

    // An update of zero seconds refreshes what the screen shows without moving any timer on.
    screen->Update(0.0f);
    ModManager& mods = GetModManager();
    ASSERT_EQ(mods.GetModCount(), 20);
    for (int i = 0; i < 16; ++i)
    {
        UIComp* row = screen->GetComp(String::Format("Mod_%d", i).CStr());
        EXPECT_TRUE(row->visible) << i;
        EXPECT_EQ(Text(screen, String::Format("Mod_%d_title", i).CStr()), mods.GetMod(i)->title.CStr());
        EXPECT_EQ(Text(screen, String::Format("Mod_%d_tags", i).CStr()), "maps");
    }
    EXPECT_TRUE(screen->GetComp("panel_right")->visible);
    EXPECT_EQ(Text(screen, "ApplyMods"), "Apply Mods");

    // "Apply Mods" with nothing changed only closes the screen.
    EXPECT_TRUE(screen->OnClick(screen->GetComp("ApplyMods")));
    EXPECT_TRUE(screen->leaving);
    // The flag is cleared by hand so that the same screen can go on being used; nothing here
    // completes the leaving.
    screen->leaving = false;

    // OnClick is called directly, so no mouse click has toggled the box. Its new state has to be
    // set first, because the handler takes the mod's enabled state from it.
    ScreenManager::SetChecked(check3, true);
    EXPECT_TRUE(screen->OnClick(check3));
    EXPECT_EQ(screen->selected_index, 3);
    EXPECT_TRUE(mods.IsModEnabled(mods.GetMod(3)->id.CStr()));
    EXPECT_EQ(Text(screen, "ModTitle"), mods.GetMod(3)->title.CStr());
    EXPECT_EQ(Text(screen, "ModAuthor"), "By Ann");
    EXPECT_EQ(Text(screen, "ModVersion"), "Version 1.2.0");
    EXPECT_EQ(Text(screen, "ModDesc"), "Changes things\n\n|#88888888|Tags:\nmaps fun");
    // The file written by AddMod has no PLAY array, so there is no stage to start. The mods in the
    // test of the Play button do have one, and there the button shows.
    EXPECT_FALSE(screen->GetComp("Play")->visible);
    EXPECT_TRUE(screen->GetComp("PublishMod")->visible);
    EXPECT_FALSE(screen->GetComp("Unsubscribe")->visible);
    screen->Update(0.0f);
    // The star marks a choice that has not been applied yet. The label is renewed by Update, hence
    // the call just before.
    EXPECT_EQ(Text(screen, "ApplyMods"), "Apply Mods*");

    // A mod of the database the game has loaded: applying reloads it from the mod's folder.
    DataManager* data = DataManager::GetFrameworkInstance();
    // The database is requested before its file exists, so it starts without the array. The
    // pointer is kept across the reload: finding PROBE through it later shows that the reload
    // refills the same object and that holders of such pointers stay valid.
    DMDatabase* probe = data->GetDatabase("mods-probe.xml");
    EXPECT_EQ(probe->GetArray("PROBE"), nullptr);
    WriteFile(mods.GetMod(3)->folder.CStr() + std::string("/mods-probe.xml"),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array id=\"PROBE\"></array></root>\n");
    TakeProblems();
    EXPECT_TRUE(screen->OnClick(screen->GetComp("ApplyMods")));
    ScreenApplyingMods* applying = GetScreenApplyingMods();
    ASSERT_EQ(manager.PeekScreen(0), applying);
    EXPECT_STREQ(applying->return_message.CStr(), "Leave");
    EXPECT_TRUE(applying->running);
    // Runs the database step alone instead of waiting for the frames that lead to it.
    ScreenApplyingMods::DoStepWork(1);
    EXPECT_NE(probe->GetArray("PROBE"), nullptr);

    // Twenty mods, sixteen check boxes: the rest keep their states without one.
    screen->OnClick(screen->GetComp("DeactivateAll"));
    EXPECT_FALSE(ScreenManager::IsChecked(check3));
    EXPECT_FALSE(mods.IsModEnabled(mods.GetMod(3)->id.CStr()));
}

TEST_F(ModsScreensTest, TheApplyingScreenAnswersAfterItsStepsOrAnEscape)
{
    ScreenMods* mods = GetScreenMods();
    ScreenApplyingMods* applying = GetScreenApplyingMods();
    ScreenManager& manager = GetScreenManager();
    // The mods screen has to be on the stack beneath the applying one, since it is the one that
    // receives the answer when the work ends.
    manager.PushScreen(mods, 0);
    manager.PushScreen(applying, 0);
    manager.SendScreenMessage(applying, "ReturnMessage", "Leave");
    EXPECT_EQ(Text(applying, "Text"), "Applying mods...");
    cv_event_t escape = KeyDown(27);
    // 0.2 seconds is less than the 0.3 a step waits, so no step has run when Escape arrives, and
    // the text says so.
    Run(applying, 0.2f);
    applying->OnInputEvent(&escape);
    EXPECT_EQ(Text(applying, "Text"), "Cancelled before started!");
    EXPECT_TRUE(applying->done);
    // The message stays for half a second: at 0.45 the screen is still there, and the further 0.1
    // makes 0.55 and takes it past the limit.
    Run(applying, 0.45f);
    EXPECT_FALSE(applying->leaving);
    EXPECT_FALSE(mods->leaving);
    Run(applying, 0.1f);
    EXPECT_TRUE(applying->leaving);
    // The mods screen got ("Reloaded", "Leave") and leaves too.
    EXPECT_TRUE(mods->leaving);
}

TEST_F(ModsScreensTest, PublishingCancelsOnEscapeBeforeTheUploadOnly)
{
    ScreenPublishingMod* publishing = GetScreenPublishingMod();
    ScreenManager& manager = GetScreenManager();
    manager.PushScreen(publishing, 0);
    EXPECT_EQ(Text(publishing, "Text"), "Publishing to Steam Workshop...");
    EXPECT_EQ(manager.loadingIndicatorRequests, 1);
    cv_event_t escape = KeyDown(27);
    Run(publishing, 1.0f);
    publishing->OnInputEvent(&escape);
    EXPECT_TRUE(publishing->finished);
    EXPECT_EQ(Text(publishing, "Text"), "Cancelled before started!");
    // A cancelled upload never starts, even once the wait is over.
    Run(publishing, 1.4f);
    // Together the two runs make 2.4 seconds, longer than the 2.1 after which the upload further
    // down has begun, so it is the cancelling and not a short wait that keeps this one from
    // starting.
    EXPECT_FALSE(publishing->upload_started);
    Run(publishing, 0.2f);
    EXPECT_TRUE(publishing->leaving);

    // With an upload service the screen waits for its answer; Escape no longer cancels.
    ugc.PublishItem = [](const cv_ugc_publish_desc_t*) -> uint64_t { return 7; };
    publishing->leaving = false;
    publishing->mod.title = "Good";
    // The screen is entered again by a direct call instead of a new push. OnEnter has to undo the
    // earlier cancelling, as `finished` was left true and is expected to be false below.
    publishing->OnEnter();
    Run(publishing, 2.1f);
    EXPECT_TRUE(publishing->upload_started);
    EXPECT_EQ(publishing->request, 7u);
    EXPECT_EQ(Text(publishing, "Text"), "Uploading...");
    publishing->OnInputEvent(&escape);
    EXPECT_FALSE(publishing->finished);
    // The service's answer reaches the screen as an input event. This one is handed over directly
    // and ends the wait with the failure text.
    cv_event_t result = {};
    result.type = 42;
    CV_EventSet<int32_t>(&result, 4, 1);
    publishing->OnInputEvent(&result);
    EXPECT_TRUE(publishing->finished);
    EXPECT_EQ(Text(publishing, "Text"), "Failed to uploaded to Steam Workshop...");
}

namespace
{
// No upload service, or no description to hand one: the screen says which, and leaves.
class ModsPublishingTest : public ModsScreensTest
{
  protected:
    // Pushes the publishing screen with the given description maker, waits until the upload is
    // tried, and expects the attempt to end at once with the given text and one popup. The fixture
    // leaves PublishItem unset, so no caller of this method has an upload service.
    void ExpectPublishingEnds(cv_ugc_publish_desc_t* (*describe)(const ModInfo& mod), const char* text,
                              const char* popup)
    {
        ScreenPublishingMod* publishing = GetScreenPublishingMod();
        ScreenManager& manager = GetScreenManager();
        publishing->mod.title = "Good";
        publishing->describe = describe;
        manager.PushScreen(publishing, 0);
        // Counted after the push, so the old count is also the index of the one popup the attempt
        // must add.
        int popups = manager.popupQueue.Count();
        Run(publishing, 2.1f);
        // The screen is a singleton and ResetScreens does not touch `describe`. It is put back
        // before the assertion below, which would leave the method early on a failure and let the
        // replacement reach later tests.
        publishing->describe = &ScreenPublishingMod::DescribeMod;
        EXPECT_TRUE(publishing->upload_started);
        EXPECT_EQ(publishing->request, 0u);
        EXPECT_TRUE(publishing->finished) << "no answer would ever come";
        EXPECT_EQ(Text(publishing, "Text"), text);
        ASSERT_EQ(manager.popupQueue.Count(), popups + 1);
        EXPECT_STREQ(manager.popupQueue[popups]->title.CStr(), "Publish Result");
        EXPECT_STREQ(manager.popupQueue[popups]->text.CStr(), popup);
        Run(publishing, 1.6f);
        EXPECT_TRUE(publishing->leaving);
    }
};
} // namespace

TEST_F(ModsPublishingTest, PublishingWithoutAnUploadServiceSaysSoAndLeaves)
{
    ExpectPublishingEnds(&ScreenPublishingMod::DescribeMod, "Publishing is not available.",
                         "Publishing is not available: this build has no mod upload service.");
}

TEST_F(ModsPublishingTest, APublishDescriptionThatCannotBeMadeIsNotBlamedOnTheUploadService)
{
    // The service is missing here as well, yet the popup names the description: a null description
    // has to be noticed before the service is tried.
    ExpectPublishingEnds([](const ModInfo&) -> cv_ugc_publish_desc_t* { return nullptr; }, "Publishing failed.",
                         "Publishing failed: the mod's publish description could not be made.");
}

namespace
{
// Stands in for the game's stage loading screen: keeps the stage it is sent.
class LoadingStageStandIn : public Screen
{
  public:
    // The name is how the Play button's code reaches this screen; it has to equal the one handed
    // to switchScreens, "LoadingStage".
    LoadingStageStandIn() { SetName("LoadingStage"); }
    void OnScreenMessage(const char* key, const char* value) override
    {
        if (std::string(key) == "Stage")
        {
            // A null value is kept as an empty string, because a std::string cannot be assigned
            // from a null pointer.
            stage = value != nullptr ? value : "";
        }
    }
    std::string stage;
};

// Function-local storage lets a lambda without captures write to it, as the service hook does
// below. It outlives the test, so it is cleared before use.
std::string& Switched()
{
    static std::string names;
    return names;
}
} // namespace

TEST_F(ModsScreensTest, PlayStartsAnAppliedModsStageAtOnceAndAppliesFirstOtherwise)
{
    // The stage path is relative to the mod's folder, and the screen has to put that folder in
    // front: for mod A the stage sent ends in "/A/stages/arena.xml". No such file is written, as
    // only the path is passed on.
    const std::string play =
        "<array id=\"PLAY\"><node id=\"launch_stage\" value=\"stages/arena.xml\" /></array>";
    for (const char* name : {"A", "B"})
    {
        std::string folder = std::string(kModsFolder) + "/" + name;
        WriteFile(folder + "/mod-info.xml",
                  "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array id=\"INFO\">"
                  "<node id=\"title\" value=\"" +
                      std::string(name) + "\" /></array>" + play + "</root>\n");
    }
    LoadingStageStandIn loading;
    Switched().clear();
    ScreenManager_Services().switchScreens = [](const char* names) { Switched() = names; };
    ScreenMods* screen = GetScreenMods();
    ScreenManager& manager = GetScreenManager();
    manager.PushScreen(screen, 0);
    screen->Update(0.0f);
    ModManager& mods = GetModManager();
    ASSERT_EQ(mods.GetModCount(), 2);
    // Enabling mod 0 and running the autoexecs leaves it counted as applied without going through
    // the applying screen, so Play has nothing to wait for.
    mods.SetModEnabled(mods.GetMod(0)->id.CStr(), true);
    mods.RunAutoexecs();
    screen->SelectRow(0);
    EXPECT_TRUE(screen->GetComp("Play")->visible);
    EXPECT_TRUE(screen->OnClick(screen->GetComp("Play")));
    EXPECT_EQ(loading.stage, std::string(mods.GetMod(0)->folder.CStr()) + "/stages/arena.xml");
    EXPECT_EQ(Switched(), "LoadingStage");
    EXPECT_FALSE(manager.IsScreenInStack(GetScreenApplyingMods()));

    loading.stage.clear();
    screen->SelectRow(1);
    EXPECT_TRUE(screen->OnClick(screen->GetComp("Play")));
    EXPECT_TRUE(mods.IsModEnabled(mods.GetMod(1)->id.CStr()));
    EXPECT_EQ(manager.PeekScreen(0), GetScreenApplyingMods());
    EXPECT_STREQ(GetScreenApplyingMods()->return_message.CStr(), "Play");
    EXPECT_EQ(loading.stage, "");
    // The hook is shared by the whole program and has to be removed, or later tests would still
    // switch screens through this lambda.
    ScreenManager_Services().switchScreens = nullptr;
}

TEST_F(ModsScreensTest, ChartBarsScaleToTheBestAverage)
{
    ScreenPerformanceChart* screen = GetScreenPerformanceChart();
    ASSERT_TRUE(screen->Preload());
    PerformanceChart chart;
    chart.title = "arena";
    chart.value_title = "Average FPS";
    chart.label_title = "GPU";
    chart.AddValue("fast", 60);
    chart.AddValue("slow", 30);
    // The averages have to be computed before the sort that uses them, and the sort decides the
    // row names: "fast" with 60 becomes value_0, "slow" with 30 becomes value_1.
    chart.ComputeStatistics();
    chart.SortByAverage();
    for (int pass = 0; pass < 2; ++pass)
    {
        // Filling twice with the same chart shows that rows are replaced and not added to.
        screen->FillChart(chart);
    }
    EXPECT_EQ(Text(screen, "ChartTitle"), "arena");
    EXPECT_EQ(Text(screen, "TitleId"), "GPU");
    EXPECT_EQ(Text(screen, "TitleValue"), "Average FPS");
    EXPECT_EQ(Text(screen, "value_0_id"), "fast");
    EXPECT_EQ(Text(screen, "value_1_value"), "30");
    UIComp* best = screen->GetComp("value_0_value")->parent;
    UIComp* half = screen->GetComp("value_1_value")->parent;
    ASSERT_NE(best, nullptr);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(best->parent, screen->GetComp("value_0"));
    EXPECT_EQ(screen->GetComp("value_0")->parent, screen->GetComp("ValueAligner"));
    // The column title's unscaled width is the length of the best bar. The others shrink in
    // proportion to their average: 30 of 60 gives half of it.
    float full = screen->GetComp("TitleValue")->width_before_scaling;
    EXPECT_FLOAT_EQ((float)atof(best->GetPropertyValueAsString("rectangle.width").CStr()), full);
    EXPECT_FLOAT_EQ((float)atof(half->GetPropertyValueAsString("rectangle.width").CStr()), full / 2);
    // A second chart replaces the rows of the first.
    int rows = 0;
    for (int i = 0; i < screen->uiSet->GetNumComps(); ++i)
    {
        // The rows are counted by name because GetComp returns a single component and would not
        // reveal a second one called the same.
        rows += screen->uiSet->GetCompByIndex(i)->name.Equals("value_0") ? 1 : 0;
    }
    EXPECT_EQ(rows, 1);
    EXPECT_FALSE(screen->GetComp("value_0")->save_to_ui_xml);
    EXPECT_EQ(Join(TakeProblems()), "");
}

namespace
{
std::vector<std::string>& Published()
{
    static std::vector<std::string> published;
    return published;
}
} // namespace

TEST_F(ModsScreensTest, PublishingTakesTheChosenVisibilityAndRefusesAnInvalidMod)
{
    // The program's id has to match the mod's `required_program_id`. The expected report names the
    // missing preview and nothing else, so the rest of the mod must satisfy the check.
    snprintf(Framework_GetProgram()->id, sizeof(Framework_GetProgram()->id), "%s", "emberline");
    std::string folder = std::string(kModsFolder) + "/Good";
    WriteFile(
        folder + "/mod-info.xml",
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array id=\"INFO\">"
        "<node id=\"title\" value=\"Good\" /><node id=\"author\" value=\"Ann\" />"
        "<node id=\"description\" value=\"Changes things\" /><node id=\"mod_version\" value=\"1.0.0\" />"
        "<node id=\"required_program_id\" value=\"emberline\" />"
        "<node id=\"required_mod_api_version\" value=\"1\" /></array></root>\n");
    Published().clear();
    // A build with an upload service.
    ugc.IsAvailable = [] { return true; };
    ugc.PublishItem = [](const cv_ugc_publish_desc_t* d) -> uint64_t
    {
        // Records title, visibility and subscription choice as one string, "Good 1 0" for the
        // upload below, so a single comparison covers the order of the fields and the number of
        // uploads.
        Published().push_back(std::string(d->title) + " " + std::to_string(d->visibility) + " " +
                              std::to_string(d->subscribe_after_upload));
        return 5;
    };
    ScreenManager& manager = GetScreenManager();
    ScreenPublishMod* publish = GetScreenPublishMod();
    // The folder message is sent before the screen is pushed, so the components it fills must
    // already be loaded.
    ASSERT_TRUE(Screen::EnsurePreloaded(publish));
    manager.SendScreenMessage(publish, "ModFolder", (folder + "/").c_str());
    manager.PushScreen(publish, 0);
    EXPECT_EQ(Text(publish, "ModId"), "(No id yet, publish as new item)");
    EXPECT_EQ(Text(publish, "Publish"), "Publish");
    EXPECT_TRUE(publish->GetComp("Publish")->active);
    // What the mod lacks is said before Publish is pressed, here and on the Create Mod screen; without the
    // service, that too.
    EXPECT_EQ(Text(publish, "PublishNote"), "To publish, the mod needs:\n-Missing /preview.jpg file.\n");
    ScreenCreateMod* create = GetScreenCreateMod();
    ASSERT_TRUE(Screen::EnsurePreloaded(create));
    ugc.IsAvailable = [] { return false; };
    // This screen is given the path of the chosen mod-info.xml and works out the folder itself,
    // while the publish screen above is given the folder with a trailing slash.
    manager.SendScreenMessage(create, "SelectedFolder", (folder + "/mod-info.xml").c_str());
    EXPECT_EQ(Text(create, "PublishNote"), "Publishing is not available: this build has no mod upload service.\n"
                                           "To publish, the mod needs:\n-Missing /preview.jpg file.\n");
    EXPECT_FALSE(create->GetComp("Publish")->active);
    ugc.IsAvailable = [] { return true; };

    // Without its preview the mod is refused with the report.
    int popups = manager.popupQueue.Count();
    publish->OnClick(publish->GetComp("Publish"));
    EXPECT_FALSE(manager.IsScreenInStack(GetScreenPublishingMod()));
    ASSERT_EQ(manager.popupQueue.Count(), popups + 1);
    EXPECT_STREQ(manager.popupQueue[popups]->text.CStr(), "-Missing /preview.jpg file.\n");

    // The content is no picture and the mod is accepted all the same: what counts here is that the
    // file exists.
    WriteFile(folder + "/preview.jpg", "not really a jpeg");
    publish->GetComp<UICompDropDownList>("Visibility")->SelectLineById("FRIENDS_ONLY");
    ScreenManager::SetChecked(publish->GetComp("SubscribeAfterUpload"), false);
    publish->OnClick(publish->GetComp("Publish"));
    ScreenPublishingMod* publishing = GetScreenPublishingMod();
    ASSERT_EQ(manager.PeekScreen(0), publishing);
    // The visibility is the index of the chosen line, 1 for FRIENDS_ONLY.
    EXPECT_EQ(publishing->mod.visibility, 1);
    EXPECT_EQ(publishing->mod.subscribe_after_upload, 0);
    Run(publishing, 2.1f);
    EXPECT_EQ(Published(), std::vector<std::string>{"Good 1 0"});
    EXPECT_EQ(publishing->request, 5u);
}

TEST_F(ModsScreensTest, AppliedModsAnswerAfterEveryReloadStepAndRunTheirAutoexecs)
{
    std::string folder = AddMod("A", "A");
    ScreenMods* mods = GetScreenMods();
    ScreenApplyingMods* applying = GetScreenApplyingMods();
    ScreenManager& manager = GetScreenManager();
    manager.PushScreen(mods, 0);
    mods->Update(0.0f);
    ModManager& manager_mods = GetModManager();
    manager_mods.SetModEnabled(folder.c_str(), true);
    EXPECT_TRUE(manager_mods.HaveActiveModsChanged());
    EXPECT_TRUE(mods->OnClick(mods->GetComp("ApplyMods")));
    ASSERT_EQ(manager.PeekScreen(0), applying);
    // The steps wait out the fade-in and 0.3 seconds each; "Done." stays half a second before the answer.
    Run(applying, 0.3f, 0.1f);
    EXPECT_EQ(applying->step, 0);
    // 1.3 seconds have now passed, enough for some of the eight steps at 0.3 each but not for all.
    Run(applying, 1.0f, 0.1f);
    EXPECT_GT(applying->step, 0);
    EXPECT_LT(applying->step, 8);
    // That makes 3.5 seconds, more than the 2.4 the eight steps take, while "Done." has not yet
    // stood for its half second; the next 0.6 is sure to exceed it.
    Run(applying, 2.2f, 0.1f);
    EXPECT_EQ(applying->step, 8);
    EXPECT_TRUE(applying->done);
    EXPECT_FALSE(applying->running);
    EXPECT_EQ(Text(applying, "Text"), "Done.");
    EXPECT_FALSE(mods->leaving);
    Run(applying, 0.6f, 0.1f);
    EXPECT_TRUE(applying->leaving);
    EXPECT_TRUE(mods->leaving);
    // With the autoexecs run, the enabled set is the applied one again, so the comparison finds no
    // difference.
    EXPECT_FALSE(manager_mods.HaveActiveModsChanged());
}

TEST_F(ModsScreensTest, ApplyModsWithTheSameSetReloadsOnlyWhenAnAppliedModsFileChanged)
{
    std::string folder = AddMod("A", "A");
    ScreenMods* mods = GetScreenMods();
    ScreenManager& manager = GetScreenManager();
    manager.PushScreen(mods, 0);
    mods->Update(0.0f);
    ModManager& modManager = GetModManager();
    modManager.SetModEnabled(folder.c_str(), true);
    // As the applying screen leaves it: the set applied, its autoexecs run.
    modManager.ApplySearchPaths();
    modManager.RunAutoexecs();

    // Nothing changed since: the screen only closes.
    EXPECT_TRUE(mods->OnClick(mods->GetComp("ApplyMods")));
    EXPECT_TRUE(mods->leaving);
    EXPECT_EQ(manager.PeekScreen(0), mods);
    mods->leaving = false;

    // A database file written into the applied mod by hand: the same set is applied again, and the reload
    // reads it.
    DataManager* data = DataManager::GetFrameworkInstance();
    DMDatabase* probe = data->GetDatabase("mods-probe.xml");
    EXPECT_EQ(probe->GetArray("PROBE"), nullptr);
    WriteFile(folder + "/mods-probe.xml",
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array id=\"PROBE\"></array></root>\n");
    TakeProblems();
    // The set of mods is unchanged, so the reload that follows can only come from the changed
    // file.
    EXPECT_FALSE(modManager.HaveActiveModsChanged());
    EXPECT_TRUE(mods->OnClick(mods->GetComp("ApplyMods")));
    ScreenApplyingMods* applying = GetScreenApplyingMods();
    ASSERT_EQ(manager.PeekScreen(0), applying);
    EXPECT_STREQ(applying->return_message.CStr(), "Leave");
    EXPECT_FALSE(mods->leaving);
    ScreenApplyingMods::DoStepWork(1);
    EXPECT_NE(probe->GetArray("PROBE"), nullptr);
}
