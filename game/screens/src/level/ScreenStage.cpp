// The level's screen: the run decision, the camera's aspect, the level picture under the HUD, and input.
#include "screens/level/ScreenStage.h"

#include <cstring>

#include "cv/BlendMode.h"
#include "cv/Input.h"
#include "cv/UnsetHook.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/GameStage.h"
#include "framework/screens/ScreenManager.h"
#include "screens/level/Hud.h"
#include "ui/UISet.h"

namespace
{
// Key code that ShouldLevelRun polls while the editor's fly mode is in the stack.
const int kKeyControl = 17;

ScreenStage* s_screen = nullptr;

// Null means either that the world hook is not set or that it returned no stage, so the helpers
// below test the result before they pass it to another hook.
Stage* CurrentStage()
{
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    return CV_HookSet(world.GetCurrentStage, "EmberlineWorldHooks.GetCurrentStage") ? world.GetCurrentStage()
                                                                                    : nullptr;
}

// With no stage, or with the hook unset, the answer is false. The order of the && chain matters:
// the hook is called last, after both tests.
bool IsStageInEditorMode()
{
    Stage* stage = CurrentStage();
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    return stage != nullptr && CV_HookSet(world.IsStageEditorOpen, "EmberlineWorldHooks.IsStageEditorOpen") &&
           world.IsStageEditorOpen(stage);
}

bool IsStagePaused()
{
    Stage* stage = CurrentStage();
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    return stage != nullptr && CV_HookSet(world.IsStagePaused, "EmberlineWorldHooks.IsStagePaused") &&
           world.IsStagePaused(stage);
}

// A setting that does not exist counts as "draw the UI"; only a setting that is present and false
// hides it.
bool IsUIDrawn()
{
    EmberlineCore& core = GetEmberlineCore();
    return core.GetSetting(SETTING_DRAW_UI) == nullptr || core.GetSettingBool(SETTING_DRAW_UI);
}

// Puts alpha, colour and blend mode back to neutral after the level has drawn, so that what is
// drawn next does not inherit them. Each engine function is tested on its own, so one that is
// missing does not keep the others from being reset.
void ResetDrawState()
{
    cv_api_t* api = Framework_GetEngineApi();
    cv_graphics_api_t* g = api != nullptr ? api->graphics : nullptr;
    if (g == nullptr)
    {
        return;
    }
    float one = 1.0f;
    if (g->SetAlpha != nullptr)
    {
        g->SetAlpha(&one);
    }
    if (g->SetColor != nullptr)
    {
        g->SetColor(&one, &one, &one);
    }
    if (g->SetBlendMode != nullptr)
    {
        g->SetBlendMode(CV_BLEND_MODE_NORMAL);
    }
}
} // namespace

ScreenStage::ScreenStage()
{
    SetName("Stage");
}

ScreenStage::~ScreenStage()
{
    // The HUD hears of the set's end and drops what it bound in it.
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenStage::Preload()
{
    // A HUD file that cannot be read keeps every level from starting, with the file named.
    if (!LoadUISet("ui") || uiSet == nullptr || uiSet->comps.count == 0)
    {
        GameStage_NoteLevelContentFailure("ui/Stage.xml", "holds no HUD (it cannot be read)", true);
    }
    selectorDisabled = true;
    hidesScreensBelow = true;
    Hud::Get().Init();
    return true;
}

// With no current stage both helpers answer false and this returns true, so a true result does not
// prove that a stage exists.
bool ScreenStage::IsStageLive()
{
    return !IsStageInEditorMode() && !IsStagePaused();
}

// Decides whether Update advances the level. A screen on top normally stops it: with PauseMenu
// pushed over this screen, and none of the names below in the stack, the result is false.
bool ScreenStage::ShouldLevelRun() const
{
    ScreenManager& manager = GetScreenManager();
    Screen* top = manager.PeekScreen(0);
    // The named screens count anywhere in the stack, even beneath another screen, while a
    // transition counts only on top and is matched by any name that contains "Transition".
    if (top == this || manager.IsScreenInStackByName("TutorialOverlay") ||
        manager.IsScreenInStackByName("EngineSettings") || manager.IsScreenInStackByName("OnPlayerDead") ||
        (top != nullptr && strstr(top->GetName(), "Transition") != nullptr))
    {
        return true;
    }
    if (manager.IsScreenInStackByName("EditorFlyMode"))
    {
        cv_api_t* api = Framework_GetEngineApi();
        // In fly mode the level moves only while the key is held down; without the engine's key
        // query it stands still.
        return api != nullptr && api->GetKeyState != nullptr &&
               (api->GetKeyState(kKeyControl) & CV_KEY_DOWN) != 0;
    }
    return false;
}

void ScreenStage::Update(float dt)
{
    bool run = ShouldLevelRun();
    // The aspect follows the screen every frame, so a resize or a menu on top never leaves it stale.
    Stage* stage = CurrentStage();
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    ScreenManager& manager = GetScreenManager();
    float nearValue = 0.0f;
    float farValue = 0.0f;
    float fieldOfView = 0.0f;
    // The height test guards the division below. Near, far and field of view are read and written
    // back unchanged; only the aspect is new. The casts keep the fraction: 1920 by 1080 gives
    // about 1.78, where integer division would give 1.
    if (stage != nullptr &&
        CV_HookSet(world.GetCameraPerspective, "EmberlineWorldHooks.GetCameraPerspective") &&
        CV_HookSet(world.SetCameraPerspective, "EmberlineWorldHooks.SetCameraPerspective") &&
        manager.height > 0 && world.GetCameraPerspective(stage, &nearValue, &farValue, &fieldOfView))
    {
        world.SetCameraPerspective(stage, nearValue, farValue, fieldOfView,
                                   (float)manager.width / (float)manager.height);
    }
    // The stage editor in the stack holds the level back even when ShouldLevelRun said yes.
    if (run && !manager.IsScreenInStackByName("StageEditor"))
    {
        GetGameStage().Update(dt);
    }
}

void ScreenStage::Draw()
{
    GameStage& game = GetGameStage();
    if (GetScreenManager().IsScreenInStackByName("StageEditor"))
    {
        game.Draw();
        return;
    }
    // BeginDraw and EndDraw must stay paired around either branch. The level picture itself comes
    // from OnDrawComponent, when it is handed the component named "Stage".
    game.BeginDraw();
    if (IsUIDrawn())
    {
        DrawComponents();
    }
    else
    {
        // With the UI hidden no component is drawn, so the level has to be drawn directly.
        game.Draw();
    }
    game.EndDraw();
    ResetDrawState();
}

void ScreenStage::OnDrawComponent(UIComp* comp)
{
    if (comp == nullptr)
    {
        return;
    }
    if (strcmp(comp->name.CStr(), "Stage") == 0)
    {
        GetGameStage().Draw();
        return;
    }
    if (EmberlineListener* listener = GetEmberlineCore().GetActiveListener())
    {
        listener->DrawStageScreenComponent(comp);
    }
}

void ScreenStage::OnEnter()
{
    // The loading screen fades out over the level.
    GetScreenManager().PopScreenByName("Loading", true);
    // The level's messages queued during its set-up stay.
    Hud& hud = Hud::Get();
    hud.BindComponents(false);
    hud.UpdateLayout();
}

void ScreenStage::OnResolutionChanged(int, int)
{
    // A zero step refreshes the camera's aspect at once without adding level time. The qualified
    // name calls this class's Update even if a derived class overrides it.
    ScreenStage::Update(0.0f);
}

bool ScreenStage::OnPress(UIComp* comp)
{
    if (!IsStageLive())
    {
        return false;
    }
    EmberlineListener* listener = GetEmberlineCore().GetActiveListener();
    return listener != nullptr && listener->OnStageScreenPress(comp);
}

// The order sets the priority: the game stage sees the click first, even while paused or edited,
// then the listener if the stage is live, and the pause button comes last.
bool ScreenStage::OnClick(UIComp* comp)
{
    if (GetGameStage().OnUIClick(comp))
    {
        return true;
    }
    if (!IsStageLive())
    {
        return false;
    }
    EmberlineListener* listener = GetEmberlineCore().GetActiveListener();
    if (listener != nullptr && listener->OnStageScreenClick(comp))
    {
        return true;
    }
    // The pause button (Esc and a pad's start button click it too) opens the pause menu over the level.
    if (comp != nullptr && strcmp(comp->name.CStr(), "Pause") == 0)
    {
        ScreenManager& manager = GetScreenManager();
        // The menu is pushed only from the top and only once, but the click counts as handled
        // either way.
        if (manager.GetTopScreen() == this && !manager.IsScreenInStackByName("PauseMenu"))
        {
            manager.PushScreenByName("PauseMenu", 0);
        }
        return true;
    }
    return false;
}

bool ScreenStage::OnInputEvent(cv_event_t* event)
{
    if (GetScreenManager().GetTopScreen() != this)
    {
        return true;
    }
    return GetGameStage().OnInputEvent(event) != 0;
}

void ScreenStage::OnScreenMessage(const char* key, const char* value)
{
    // Messages are dropped in editor mode only; unlike presses and clicks, they still reach the
    // listener while the stage is paused.
    if (IsStageInEditorMode())
    {
        return;
    }
    if (EmberlineListener* listener = GetEmberlineCore().GetActiveListener())
    {
        listener->OnStageScreenMessage(key, value);
    }
}

// Creates the screen on the first call and returns the same one afterwards. This file keeps
// ownership, so callers must not delete it.
ScreenStage* ScreenStage_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenStage();
    }
    return s_screen;
}

void ScreenStage_Destroy()
{
    // Deleting null is harmless, and clearing the pointer lets a later Register build a new
    // screen.
    delete s_screen;
    s_screen = nullptr;
}
