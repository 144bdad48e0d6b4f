// The pause menu over a running level.
#include "screens/level/ScreenPauseMenu.h"

#include <cstring>

#include "cv/Core.h"
#include "cv/Input.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UISet.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
ScreenPauseMenu* s_screen = nullptr;
} // namespace

ScreenPauseMenu::ScreenPauseMenu()
{
    SetName("PauseMenu");
}

ScreenPauseMenu::~ScreenPauseMenu()
{
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenPauseMenu::Preload()
{
    if (!LoadUISet("ui/"))
    {
        CV_Core_Log(CV_LOG_WARNING, "PauseMenu: the screen's UI file could not be loaded.");
    }
    return true;
}

namespace
{
// A level the stage editor's Test stage started: the menu leads back to the editor.
bool TestingFromEditor()
{
    Stage* stage = GetCurrentStage();
    return stage != nullptr && stage->testingFromEditor && Screen::FindScreen("StageEditor") != nullptr;
}
} // namespace

void ScreenPauseMenu::OnEnter()
{
    // In a test play "Back to editor" takes the place of the options.
    const bool testing = TestingFromEditor();
    ScreenManager::SetCompVisible(GetComp("BackToEditor"), testing);
    ScreenManager::SetCompVisible(GetComp("Options"), !testing);
    // Pads and keys start on Resume.
    if (UIComp* resume = GetComp("Resume"))
    {
        GetScreenManager().SetSelectedComp(resume);
    }
}

void ScreenPauseMenu::Resume()
{
    GetScreenManager().PopScreen(this, true);
}

void ScreenPauseMenu::Restart()
{
    ScreenManager& manager = GetScreenManager();
    manager.PopScreen(this, false);
    if (TestingFromEditor())
    {
        // The stage as edited plays again from its start: the editor takes it back and tests it at once.
        Screen* editor = Screen::GetScreen("StageEditor");
        manager.SendScreenMessage(editor, "EnterMode", "RESTART_STAGE");
        manager.SendScreenMessage(editor, "TestPlayAgain", "");
        manager.PushScreenByName("StageEditor", 0);
        return;
    }
    GameDirector::Get().OnLevelEndedAction("Restart");
}

void ScreenPauseMenu::Quit()
{
    // A campaign level is left for the world map it was chosen on, as its summary's Leave does; the
    // tutorial, Quick Play and survival go back to the main menu they were started from.
    const bool campaign =
        MetaGame::Get().GetCurrentLevel() >= 0 && !GameDirector::Get().GetLevelParameters().tutorialLevel;
    GetScreenManager().SwitchScreen(campaign ? "WorldMap" : "MainMenu");
}

void ScreenPauseMenu::OnBackAction()
{
    // Esc and a pad's B: the screen manager calls this only for the top screen; a screen pushed over the
    // menu (the options) handles its own back action.
    if (GetScreenManager().GetTopScreen() == this && !leaving)
    {
        Resume();
    }
}

bool ScreenPauseMenu::OnClick(UIComp* comp)
{
    if (comp == nullptr || leaving)
    {
        return true;
    }
    const char* name = comp->name.CStr();
    if (strcmp(name, "Resume") == 0)
    {
        Resume();
    }
    else if (strcmp(name, "Options") == 0)
    {
        GetScreenManager().PushScreenByName("Gameplay", 0);
    }
    else if (strcmp(name, "Restart") == 0)
    {
        Restart();
    }
    else if (strcmp(name, "BackToEditor") == 0 && TestingFromEditor())
    {
        // As the level's own "Editor" button: the editor takes back the stage it was editing.
        ScreenManager& manager = GetScreenManager();
        manager.PopScreen(this, false);
        manager.SendScreenMessage(Screen::GetScreen("StageEditor"), "EnterMode", "RESTART_STAGE");
        manager.PushScreenByName("StageEditor", 0);
    }
    else if (strcmp(name, "Quit") == 0)
    {
        GetScreenManager().PushScreenByName("QuitLevelConfirm", 0);
    }
    return true;
}

void ScreenPauseMenu::OnScreenMessage(const char* key, const char* value)
{
    (void)value;
    if (key != nullptr && strcmp(key, "QuitToMainMenu") == 0 && !leaving)
    {
        Quit();
    }
}

bool ScreenPauseMenu::OnInputEvent(cv_event_t* event)
{
    if (event != nullptr && event->type == CV_EVENT_KEY_DOWN && GetScreenManager().GetTopScreen() == this &&
        !leaving)
    {
        int code = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        for (int pad = 0; pad < CV_INPUT_GAMEPAD_COUNT; ++pad)
        {
            if (code == CV_INPUT_GAMEPAD_START + CV_INPUT_GAMEPAD_STRIDE * pad)
            {
                Resume();
                break;
            }
        }
    }
    return true;
}

ScreenPauseMenu* ScreenPauseMenu_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenPauseMenu();
    }
    return s_screen;
}

void ScreenPauseMenu_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
