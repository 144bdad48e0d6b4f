// The listener's default bodies and the framework's two own listeners.
#include "framework/EmberlineListener.h"

#include <cmath>
#include <initializer_list>

#include "cv/UnsetHook.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"

namespace
{
// Supplies the default stage callbacks plus two specialised listeners: one asks open editor
// screens to draw markers, the other flies a camera for a timed performance run. The bodies reach
// the world, the actors and the screens through the tables of GetEmberlineHooks, and an unset hook
// drops its step or leaves a fallback value. Drawing goes straight to the engine's graphics table,
// and without one the bodies that use it return early. In the performance run, Update turns stage
// time into a camera position, while DrawHUD separately prints the time left.
const int kRenderStateDepthWrites = 4;
const float kPi = 3.14159265358979f;
} // namespace

void EmberlineListener::OnGameStarting(Stage* stage)
{
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    if (CV_HookSet(world.RebuildPathfinding, "EmberlineWorldHooks.RebuildPathfinding"))
    {
        world.RebuildPathfinding(stage);
    }
}

void EmberlineListener::BeginStageDraw()
{
    cv_graphics_api_t* graphics = Framework_GetEngineApi()->graphics;
    if (graphics == nullptr)
    {
        return;
    }
    // The renderer refuses a depth clear while depth writes are off.
    graphics->SetRenderStateEnabled(kRenderStateDepthWrites, 1);
    graphics->ClearDepth(1.0f);
    // Depth writes are off on return, so drawing that needs them has to switch them on again.
    graphics->SetRenderStateEnabled(kRenderStateDepthWrites, 0);
    graphics->ClearRGB(0.0f, 0.0f, 0.0f);
}

bool EmberlineListener::ShouldActorsCollide(SOActor* actor, SOActor* other)
{
    EmberlineActorHooks& actors = GetEmberlineHooks().actors;
    bool projectile =
        CV_HookSet(actors.IsProjectile, "EmberlineActorHooks.IsProjectile") && actors.IsProjectile(actor);
    bool friendOfOther =
        CV_HookSet(actors.IsFriendOf, "EmberlineActorHooks.IsFriendOf") && actors.IsFriendOf(actor, other);
    // For a projectile, friendship in one direction is enough to let it pass through.
    if (projectile && friendOfOther)
    {
        return false;
    }
    // Any other pair passes only when both count each other as friends. A true friendOfOther
    // already proves that IsFriendOf is set, so the second call needs no check of its own.
    if (friendOfOther && actors.IsFriendOf(other, actor))
    {
        return false;
    }
    // The dead stay solid a moment longer against projectiles, so that a shot does not pass a falling body.
    float dyingSeconds = 0.0f;
    // Only the dying time of `other` is looked at. At 0.3 seconds it no longer blocks a walking
    // actor (0.3 > 0.2) but still stops a projectile (0.3 < 0.5).
    if (actors.GetDyingSeconds != nullptr && actors.GetDyingSeconds(other, &dyingSeconds) &&
        dyingSeconds > (projectile ? 0.5f : 0.2f))
    {
        return false;
    }
    return true;
}

void EmberlineListenerForEditor::EndStageDraw()
{
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    if (!CV_HookSet(screens.IsScreenInStack, "EmberlineScreenHooks.IsScreenInStack") ||
        !CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
    {
        return;
    }
    // Both names are tried, so two open editors each get their message.
    for (const char* editor : {"ParticleEffectEditor", "ActorTypeAnimationEvents"})
    {
        if (screens.IsScreenInStack(editor))
        {
            screens.SendScreenMessage(editor, "DrawMarkers", "");
        }
    }
}

void EmberlineListenerPerformanceMeasurement::GetCameraPosition(uint32_t milliseconds, float width,
                                                                float depth, float* x, float* y, float* z)
{
    // One sideways sweep takes 5 seconds, and the remainder is taken before the conversion to
    // float so that long times keep their precision. At 0 ms the cosine is 0 and x is half the
    // width; at 1250 ms it is 1 and x is 0.85 of the width.
    float across = (float)(milliseconds % 5000) * 2.0f * kPi / 5000.0f - kPi / 2.0f;
    // The movement along the depth takes 20 seconds: y starts at 0.1 of the depth plus 500 and
    // reaches 0.9 of it plus 500 at 10000 ms.
    float along = (float)(milliseconds % 20000) * 2.0f * kPi / 20000.0f - kPi / 2.0f;
    *x = (cosf(across) * 0.35f + 0.5f) * width;
    *y = (sinf(along) * 0.4f + 0.5f) * depth + 500.0f;
    *z = -1500.0f;
}

void EmberlineListenerPerformanceMeasurement::Update(Stage* stage, float)
{
    EmberlineHooks& hooks = GetEmberlineHooks();
    EmberlineWorldHooks& world = hooks.world;
    if (stage == nullptr)
    {
        return;
    }
    if (CV_HookSet(world.SetCameraEulerAngles, "EmberlineWorldHooks.SetCameraEulerAngles"))
    {
        world.SetCameraEulerAngles(stage, 0.0f, -0.3f, 0.0f);
    }
    float width = 0.0f;
    float depth = 0.0f;
    if (CV_HookSet(world.GetStageSize, "EmberlineWorldHooks.GetStageSize"))
    {
        world.GetStageSize(stage, &width, &depth);
    }
    // Without a stage clock the time stays 0 and the camera rests at the start of its path.
    uint32_t time =
        CV_HookSet(world.GetStageTime, "EmberlineWorldHooks.GetStageTime") ? world.GetStageTime(stage) : 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    GetCameraPosition(time, width, depth, &x, &y, &z);
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    if (CV_HookSet(hooks.screens.GetScreenSize, "EmberlineScreenHooks.GetScreenSize"))
    {
        hooks.screens.GetScreenSize(&screenWidth, &screenHeight);
    }
    // The height is still 0 when the size hook is unset; a square aspect then avoids a division by
    // zero.
    float aspect = screenHeight > 0.0f ? screenWidth / screenHeight : 1.0f;
    if (CV_HookSet(world.SetCameraPerspective, "EmberlineWorldHooks.SetCameraPerspective"))
    {
        world.SetCameraPerspective(stage, 100.0f, 5000.0f, 0.5235988f, aspect);
    }
    if (CV_HookSet(world.SetCameraPosition, "EmberlineWorldHooks.SetCameraPosition"))
    {
        world.SetCameraPosition(stage, x, y, z);
    }
}

void EmberlineListenerPerformanceMeasurement::DrawHUD()
{
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    cv_graphics_api_t* graphics = Framework_GetEngineApi()->graphics;
    if (graphics == nullptr || !CV_HookSet(screens.GetConsoleFont, "EmberlineScreenHooks.GetConsoleFont") ||
        !CV_HookSet(screens.GetScreenSize, "EmberlineScreenHooks.GetScreenSize"))
    {
        return;
    }
    float depth = CV_HookSet(screens.GetDefaultDepth, "EmberlineScreenHooks.GetDefaultDepth")
                      ? screens.GetDefaultDepth()
                      : 0.0f;
    graphics->SetDepth(&depth);
    float one = 1.0f;
    float zero = 0.0f;
    graphics->SetTextTransform(&one, &one, &zero);
    int32_t align = 0;
    graphics->SetTextAlign(&align);
    graphics->SetAlpha(&one);
    graphics->SetColor(&one, &one, &one);
    graphics->SetBlendMode(1);
    align = 12;
    graphics->SetTextAlign(&align);
    float width = 0.0f;
    float height = 0.0f;
    screens.GetScreenSize(&width, &height);
    float x = width / 2.0f;
    float y = height * 0.9f;
    // A missing timer shows as 0.00, and so does a negative remainder, through the clamp in the
    // call below.
    float seconds =
        screens.GetPerformanceTestSecondsLeft != nullptr ? screens.GetPerformanceTestSecondsLeft() : 0.0f;
    graphics->DrawText(screens.GetConsoleFont(), &x, &y, "%.2f seconds left",
                       (double)(seconds > 0.0f ? seconds : 0.0f));
}
