// The camera manager's services and the director's own sounds: the director answers who the players are;
// input, HUD, sounds, settings and the editor's fly mode answer the rest.
#include "rules/director/CameraWiring.h"

#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "actors/weapons/LoopingSoundList.h"
#include "cv/Audio.h"
#include "cv/AudioManager.h"
#include "cv/LocalizationManager.h"
#include "cv/UnsetHook.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "ui/input/InputManager.h"
#include "world/Camera.h"
#include "world/CameraManager.h"

namespace
{
SOActor* ActorOf(StageObject* object)
{
    return object != nullptr && object->IsType(SO_KIND_ACTOR) ? SOActor_From(object) : nullptr;
}

void InstallCameraManager()
{
    CameraManagerServices services = CameraManager_GetServices();
    services.getMoveDirection = [](float* x, float* y) { GetInputManager().GetMoveDirection(0, x, y); };
    // The shipped texts have no format for an actor gone before the camera arrives: both show its name.
    services.showFocusMessage = [](StageObject* object, bool)
    {
        DirectorHudHooks& hud = GameDirector::Get().HudHooks();
        SOActor* actor = ActorOf(object);
        if (!CV_HookSet(hud.ShowMessage, "DirectorHudHooks.ShowMessage") || actor == nullptr ||
            actor->GetActorType() == nullptr)
        {
            return;
        }
        const char* name =
            LocalizationManager::GetInstance()->Translate(actor->GetActorType()->displayName.CStr());
        hud.ShowMessage(name, 5, Color{1, 1, 1, 1}, 4.0f);
    };
    services.pauseLoopingSounds = [] { LoopingSoundList::Global().PauseAll(); };
    services.resumeLoopingSounds = [] { LoopingSoundList::Global().ResumeAll(); };
    // Player 4 stands for every active player; without a rumble device the input manager does nothing.
    services.vibrate = [](float strength, float duration)
    { GetInputManager().Vibrate(4, 0, strength, duration); };
    services.getViewDistanceMultiplier = []
    {
        EmberlineCore& core = GetEmberlineCore();
        return core.GetSetting(SETTING_CAMERA_VIEW_DISTANCE_MULTIPLIER) != nullptr
                   ? core.GetSettingFloat(SETTING_CAMERA_VIEW_DISTANCE_MULTIPLIER)
                   : 0.7f;
    };
    services.isEditorFlying = [] { return GetScreenManager().IsScreenInStackByName("EditorFlyMode"); };
    // Before the screens have a size (or without them), the camera's own screen size.
    services.getScreenSize = [](int* width, int* height)
    {
        *width = (int)GetScreenManager().width;
        *height = (int)GetScreenManager().height;
        if (*width <= 0 || *height <= 0)
        {
            SOCamera_GetScreenSize(width, height);
        }
    };
    CameraManager_SetServices(&services);
}

} // namespace

void Rules_InstallWorldServices()
{
    InstallCameraManager();
    // The director's own sounds (level start, game over) at the player's effect volume.
    GameDirector::Get().Services().PlaySound = [](const char* name)
    { AudioManager::Get()->PlaySound(CV_Audio_GetSound(name), 1.0f, 0.0f, 1.0f); };
}
