// The content tools as a developer meets them: every tool screen the program registers is pushed by its name
// on the game's own data (headless renderer, the game's templates), runs frames through the screen manager,
// draws inside the screen, and leaves again with the back key or its Back/Exit/Cancel button; nothing may
// report a warning or an error on the way.
#include <memory>
#include <set>

#include "HeadlessScreensTestSupport.h"
#include "ToolWorldHooks.h"
#include "cv/Input.h"
#include "editors/EditorsRegistration.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "screens/menus/ScreenMainMenu.h"
#include "stage_editor/ScreenStageEditor.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

using namespace contenttest;

namespace
{
const int kKeyEscape = 27;

cv_event_t KeyEvent(int type, int key)
{
    cv_event_t event = {};
    event.type = (uint32_t)type;
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, key);
    return event;
}

class ScreenFlowIntegrationTest : public ContentFixture
{
  protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        FillActorRegistries();
        EmberlineCore::InternCommandWords();
        GetEmberlineCore().DeclareEngineSettings();
        GroundTileType::LoadGroundTileTypes();
        MakeStage();
        TilesetManager::Get().LoadTilesets();
        // The framework draws and asks through the engine's full table, as in the program.
        Framework_SetEngineApi(CVI_GetApi());
        ScreenManager& manager = GetScreenManager();
        manager.ResetState();
        manager.SetResolution(1280, 720);
        manager.templateSet = nullptr;
        UI_GetContext()->templateSet = nullptr;
        manager.GetUISetForScreen("ui/templates.xml", nullptr);
        // As the program's start registers them.
        ScreenPopupMessage::Register();
        StageEditor_RegisterScreens();
        Editors_RegisterScreens();
        toolstest::InstallWorldHooks();
        // As the loading screen does before any of them is pushed.
        headlesstest::ResetScreens();
        Screen::PreloadAll(false);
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
        manager.ShutdownScreens();
        manager.ResetState();
        headlesstest::ResetScreens();
        UI_GetContext()->templateSet = nullptr;
        Framework_SetEngineApi(nullptr);
        toolstest::RemoveWorldHooks();
        ContentFixture::TearDown();
    }

    // Frames as the program runs them: the manager's update, then its drawing.
    static void Run(int frames)
    {
        ScreenManager& manager = GetScreenManager();
        for (int i = 0; i < frames; ++i)
        {
            manager.UpdateFrame(1.0f / 30.0f);
            manager.Draw(1.0f / 30.0f);
        }
    }

    // The way out a user takes: the back key, else the screen's own close button.
    static void Leave(Screen* screen)
    {
        ScreenManager& manager = GetScreenManager();
        cv_event_t down = KeyEvent(CV_EVENT_KEY_DOWN, kKeyEscape);
        cv_event_t up = KeyEvent(CV_EVENT_KEY_UP, kKeyEscape);
        manager.HandleInputEvent(&down);
        manager.HandleInputEvent(&up);
        Run(20);
        for (const char* name : {"Back", "Exit", "Cancel", "Close"})
        {
            UIComp* button =
                manager.IsScreenInStack(screen) && !screen->leaving ? screen->GetComp(name) : nullptr;
            if (button != nullptr)
            {
                screen->OnClick(button);
                Run(20);
            }
        }
    }
};

// Every warning and error of the run, with the lines that only say content is still missing taken out, and
// those of the platform functions a test process has no device for.
std::vector<std::string> Faults(const std::vector<std::string>& problems, std::set<std::string>* missing)
{
    std::vector<std::string> faults;
    for (const std::string& line : problems)
    {
        // The main menu makes the game's listener active; the rules layer adds it at the program's start.
        if (line.find(": not available") != std::string::npos ||
            line.find("Unknown listener 'Qrv'.") != std::string::npos)
        {
            continue;
        }
        if (line.find("Failed to load") != std::string::npos || line.find("not found") != std::string::npos)
        {
            missing->insert(line);
            continue;
        }
        faults.push_back(line);
    }
    return faults;
}
} // namespace

TEST_F(ScreenFlowIntegrationTest, EveryToolScreenOpensByNameRunsAndIsLeftAgain)
{
    ScreenManager& manager = GetScreenManager();
    std::set<std::string> missing;
    const char* const screens[] = {"Editors",
                                   "EngineSettings",
                                   "DatabaseSearcher",
                                   "KeyValueStoreEditor",
                                   "FilePicker",
                                   "ColorPicker",
                                   "EditorValueSelector",
                                   "ActorTypeEditor",
                                   "ParticleEffectEditor",
                                   "ModelViewer",
                                   "EditorFloatCurveEditor",
                                   "Mods",
                                   "CreateMod",
                                   "PerformanceTests"};
    for (const char* name : screens)
    {
        SCOPED_TRACE(name);
        Screen* screen = Screen::FindScreen(name);
        ASSERT_NE(screen, nullptr) << "registered by the program's start";
        manager.PushScreenByName(name, 0);
        Run(30);
        // On top, or under a notice it raised (the mods screen without the mod service).
        EXPECT_TRUE(manager.GetTopScreen() == screen ||
                    (manager.IsScreenInStack(screen) &&
                     manager.GetTopScreen() == Screen::FindScreen("PopupMessage")));
        while (manager.GetTopScreen() != nullptr && manager.GetTopScreen() != screen)
        {
            manager.PopScreen(manager.GetTopScreen(), false);
            Run(2);
        }
        Leave(screen);
        EXPECT_FALSE(manager.IsScreenInStack(screen)) << "the screen can be left";
        if (manager.IsScreenInStack(screen))
        {
            manager.PopScreen(screen, false);
        }
        // Popups the screen raised on the way go too.
        while (Screen* top = manager.GetTopScreen())
        {
            manager.PopScreen(top, false);
        }
        Run(2);
        std::vector<std::string> faults = Faults(TakeProblems(), &missing);
        EXPECT_TRUE(faults.empty()) << Join(faults);
    }
    for (const std::string& line : missing)
    {
        printf("missing content: %s\n", line.c_str());
    }
}

TEST_F(ScreenFlowIntegrationTest,
       TheMainMenuOpensTheEditorsMenuInDeveloperModeAndTheStageEditorRunsOnTheArena)
{
    ScreenManager& manager = GetScreenManager();
    // A developer build.
    cv_program_t* program = Framework_GetProgram();
    const int developer = program->parameters.developer_mode;
    program->parameters.developer_mode = 1;
    Screen* menu = ScreenMainMenu_Register();
    ASSERT_TRUE(Screen::EnsurePreloaded(menu));
    manager.PushScreen(menu, 0);
    Run(10);
    UIComp* button = menu->GetComp("Editors");
    ASSERT_NE(button, nullptr) << "the main menu has the Editors button";
    EXPECT_EQ(button->type, UICOMP_BUTTON);
    EXPECT_TRUE(menu->GetComp("developer_aligner")->visible) << "shown in developer mode";
    EXPECT_EQ(button->parent, menu->GetComp("developer_aligner"));
    // Inside the screen, in the developer column clear of the menu's panel.
    UIPoint centre = button->GetCenter();
    UIComp* panel = menu->GetComp("menu_panel");
    ASSERT_NE(panel, nullptr);
    const UIPoint panelCentre = panel->GetCenter();
    const bool apart = centre.x - button->width * 0.5f > panelCentre.x + panel->width * 0.5f ||
                       centre.y + button->height * 0.5f < panelCentre.y - panel->height * 0.5f;
    EXPECT_TRUE(apart) << "button at " << centre.x << "," << centre.y << " (" << button->width << "x"
                       << button->height << "), panel at " << panelCentre.x << "," << panelCentre.y << " ("
                       << panel->width << "x" << panel->height << ")";
    EXPECT_LT(centre.x + button->width * 0.5f, (float)manager.width);
    EXPECT_GT(centre.y - button->height * 0.5f, 0.0f);
    EXPECT_LT(centre.y + button->height * 0.5f, (float)manager.height);
    menu->OnClick(button);
    Run(10);
    Screen* editors = Screen::FindScreen("Editors");
    EXPECT_EQ(manager.GetTopScreen(), editors);

    // The stage editor on the game's arena, run and drawn, and left with its own key.
    stage.editing = true;
    stage.Load("stages/eldritch-land.xml");
    ASSERT_TRUE(stage.HasCells());
    Screen* editor = Screen::FindScreen("StageEditor");
    ASSERT_NE(editor, nullptr);
    manager.PushScreenByName("StageEditor", 0);
    Run(30);
    EXPECT_EQ(manager.GetTopScreen(), editor);
    Leave(editor);
    // Leaving asks first (the editor keeps no record of unsaved edits); "Leave" leaves.
    Screen* popup = manager.GetTopScreen();
    ASSERT_EQ(popup, Screen::FindScreen("PopupMessage"));
    for (int i = 0; popup->uiSet != nullptr && i < popup->uiSet->comps.count; ++i)
    {
        UIComp* comp = popup->uiSet->comps[i];
        if (comp->type == UICOMP_BUTTON && ScreenManager::GetCompText(comp).Equals("Leave"))
        {
            popup->OnClick(comp);
            break;
        }
    }
    Run(30);
    EXPECT_FALSE(manager.IsScreenInStack(editor)) << "the stage editor can be left";
    program->parameters.developer_mode = developer;
    std::set<std::string> missing;
    std::vector<std::string> faults = Faults(TakeProblems(), &missing);
    EXPECT_TRUE(faults.empty()) << Join(faults);
    for (const std::string& line : missing)
    {
        printf("missing content: %s\n", line.c_str());
    }
}
