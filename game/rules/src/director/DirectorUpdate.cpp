// The director's frame: time dilation, everything the director owns in its fixed order, the completion
// poll and level end, the random giant tentacle, and the listener's drawing hooks.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/collision/GameHelpers.h"
#include "actors/core/ActorAI.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/weapons/LoopingSoundList.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkHooks.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "world/Stage.h"
#include "ui/UICompTextbox.h"
#include "ui/input/VirtualControls.h"
#include "../modes/ModeSupport.h"
#include "cv/UnsetHook.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

// Smooth step t^2 (3 - 2t).
float SmoothStep(float t)
{
    // Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with a level slope at both ends. It does not clamp, so
    // callers must keep t between 0 and 1.
    return t * t * (3.0f - 2.0f * t);
}

// Reads the engine settings on each call, so a changed switch takes effect at the next use. The
// fallback applies when the setting is absent.
bool DirectorSetting(const char* name, bool fallback)
{
    return GetEmberlineCore().GetEngineSettings().GetBoolean(name, fallback);
}

bool UsingTouchControls()
{
    DirectorServices& services = GameDirector::Get().Services();
    return services.IsUsingTouchControls != nullptr && services.IsUsingTouchControls();
}

// The statue flash's strength d ms after the awakening: sin(d pi / 4000) within 1..3999 ms.
float StatueFlash(int32_t d)
{
    // Rises from 0 to 1 at 2000 ms and falls back; 1000 ms gives about 0.71. The limits cut off
    // the rest of the sine, which would turn negative after 4000 ms.
    return d >= 1 && d <= 3999 ? sinf((float)d * 0.00025f * kPi) : 0.0f;
}
} // namespace

// Computes the entry's speed factor in three stages: easing from 1 to the amount, holding it, and
// easing back to 1 while the last 1.0 of the duration runs out. The remaining time must be lowered
// first, as both ends are measured from it.
void TimeDilation::Advance(float dt)
{
    remaining -= dt;
    float fadeIn = name.Equals("nuke") ? 0.1f : 0.4f;
    float held = amount;
    if (remaining < 1.0f)
    {
        // Clamped at 0, so an entry that has just run out gives exactly 1. With an amount of 0.7
        // and 0.5 remaining, the smooth step is 0.5 and the factor 0.85.
        float t = remaining > 0.0f ? remaining : 0.0f;
        held = 1.0f + SmoothStep(t) * (amount - 1.0f);
    }
    float elapsed = duration - remaining;
    if (elapsed >= fadeIn || noFadeIn)
    {
        currentFactor = held;
    }
    else
    {
        // Halfway through the fade-in the smooth step is 0.5, so an amount of 0 gives a factor of
        // 0.5.
        currentFactor = 1.0f + SmoothStep(elapsed / fadeIn) * (amount - 1.0f);
    }
}

// Only queues the entry; the speed changes at the next UpdateTimeDilation, whose Advance replaces
// the initial factor of 0. Entries of the same name are not merged. The amount is the target
// speed: 0 stands still, 1 is normal.
void GameDirector::AddTimeDilation(const char* name, bool noFadeIn, float duration, float amount)
{
    TimeDilation entry;
    entry.name = name != nullptr ? name : "";
    entry.currentFactor = 0.0f;
    entry.remaining = duration;
    entry.duration = duration;
    entry.amount = amount;
    entry.noFadeIn = noFadeIn;
    timeDilations.Add(entry);
}

// Matches by prefix, so "TutorialOverlay" removes both the XP and the progress entry. A null or
// empty prefix compares zero characters and so removes every entry.
void GameDirector::RemoveTimeDilationsNamed(const char* prefix)
{
    const size_t length = prefix != nullptr ? strlen(prefix) : 0;
    for (int i = 0; i < timeDilations.Count();)
    {
        if (strncmp(timeDilations[i].name.CStr(), prefix != nullptr ? prefix : "", length) == 0)
        {
            // The index is not advanced after a removal, so the entry that moves into the gap is
            // tested too.
            timeDilations.RemoveAt(i);
        }
        else
        {
            ++i;
        }
    }
}

// The slowest entry wins and factors of several entries are not multiplied. The touch factor is
// multiplied in afterwards, so an entry at 0.7 gives 0.525 there. Player modifiers can then only
// lower the result. Takes the unscaled frame time.
float GameDirector::UpdateTimeDilation(Stage* target, float dt)
{
    float factor = 1.0f;
    for (TimeDilation& entry : timeDilations)
    {
        entry.Advance(dt);
        factor = entry.currentFactor < factor ? entry.currentFactor : factor;
    }
    // Removal waits until all factors are read, so an expiring entry takes part once more with the
    // factor 1.
    for (int i = 0; i < timeDilations.Count();)
    {
        if (timeDilations[i].remaining < 0.0f)
        {
            timeDilations.RemoveAt(i);
        }
        else
        {
            ++i;
        }
    }
    // On touch the whole game runs at three quarters speed.
    if (UsingTouchControls())
    {
        factor *= 0.75f;
    }
    // A won level runs at normal speed whatever is queued. The entries have already been advanced
    // above, so they still run out.
    if (levelState.won)
    {
        if (target != nullptr)
        {
            target->SetTimeScale(1.0f);
        }
        if (CV_HookSet(services.SetSlowMotionStrength, "DirectorServices.SetSlowMotionStrength"))
        {
            services.SetSlowMotionStrength(0.0f);
        }
        return 1.0f;
    }
    for (Player* player : players)
    {
        SOActor* actor = player->GetMechOrOwnActor();
        if (actor != nullptr)
        {
            float m = GetModifierMultiplier("time_dilation", actor, true);
            // A modifier slows the game to half speed at most, while a queued entry may go down to
            // 0.
            m = m > 0.5f ? m : 0.5f;
            factor = m < factor ? m : factor;
        }
    }
    if (target != nullptr)
    {
        target->SetTimeScale(factor);
    }
    if (CV_HookSet(services.SetSlowMotionStrength, "DirectorServices.SetSlowMotionStrength"))
    {
        // Full speed gives 0, 0.75 gives 0.5, and half speed or less gives the full strength of 1.
        float strength = 2.0f - 2.0f * factor;
        services.SetSlowMotionStrength(strength < 0.0f ? 0.0f : (strength > 1.0f ? 1.0f : strength));
    }
    return factor;
}

void GameDirector::UpdateMonsterCounter()
{
    if (UICompTextbox* counter = modes::StageTextbox("monster_count_txt"))
    {
        counter->SetText("%d|img src='ui/gfx/monster-counter.png' scale=0.5|", levelState.livingEnemies);
    }
}

// Called every frame, and acts once more than five enemies are living. The "0" stored at the end
// stops it from showing again for this profile; a missing value counts as not yet shown.
void GameDirector::ShowProgressTutorial()
{
    if (levelState.livingEnemies <= 5 || parameters.tutorialLevel)
    {
        return;
    }
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    if (profile == nullptr)
    {
        return;
    }
    const char* show = profile->GetValue("UI_HINTS", "progress_overlay", "show");
    if (show != nullptr && strcmp(show, "1") != 0)
    {
        return;
    }
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    if (CV_HookSet(screens.PushScreen, "EmberlineScreenHooks.PushScreen"))
    {
        screens.PushScreen("TutorialOverlay", 0);
    }
    if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
    {
        screens.SendScreenMessage("TutorialOverlay", "TUTORIAL", "PROGRESS");
    }
    AddTimeDilation("TutorialOverlay_Progress", false, 4.0f, 0.0f);
    profile->SetValue("UI_HINTS", "progress_overlay", "show", "0");
}

// Sends an amount every frame, also 0, so a tint that has ended is taken away again. A "nuke"
// entry overrides the statue flash in both table and amount.
void GameDirector::UpdateScreenTint(Stage* target)
{
    if (!CV_HookSet(services.SetColorGradingOverlay, "DirectorServices.SetColorGradingOverlay"))
    {
        return;
    }
    const char* table = GetColorGradingOverlayTable();
    float amount = 0.0f;
    if (levelState.statueAwakeningTime > 0)
    {
        amount = StatueFlash((int32_t)target->GetTime() - levelState.statueAwakeningTime);
    }
    for (const TimeDilation& entry : timeDilations)
    {
        if (entry.name.Equals("nuke"))
        {
            // The tint follows the slowdown: at a speed factor of 0.3 it is 0.7, and it fades as
            // the speed returns.
            amount = 1.0f - entry.currentFactor;
            table = "color-grading/RGBTable-nuke.png";
        }
    }
    services.SetColorGradingOverlay(table, amount);
}

void GameDirector::Update(Stage* currentStage, float dt)
{
    if (currentStage == nullptr)
    {
        return;
    }
    // Kept for methods that get no stage of their own, such as DrawHUD, AddXP and
    // RemoveObsoleteWeaponPickups.
    stage = currentStage;
    UpdateMonsterCounter();
    // Comes before the scaled time is computed, so everything below uses this frame's speed. It
    // gets the raw dt: counted in scaled time, an entry with the amount 0 would never run out.
    UpdateTimeDilation(currentStage, dt);
    float scaled = currentStage->GetTimeScale() * dt;
    if (services.UpdateLevelServices != nullptr)
    {
        services.UpdateLevelServices(currentStage, scaled);
    }
    explosions.Update(scaled);
    camera.Update(currentStage, false, scaled);
    if (CV_HookSet(hud.Update, "DirectorHudHooks.Update"))
    {
        hud.Update(scaled);
    }
    if (gameMode != nullptr && DirectorSetting("update_game_mode", true))
    {
        gameMode->Update(scaled);
    }
    if (CV_HookSet(services.UpdateMissions, "DirectorServices.UpdateMissions"))
    {
        services.UpdateMissions(scaled);
    }
    if (services.UpdateTargetPointers != nullptr)
    {
        services.UpdateTargetPointers(scaled);
    }
    ShowProgressTutorial();
    UpdateScreenTint(currentStage);
    // An ended level runs only the steps before the poll.
    if (levelState.ended)
    {
        return;
    }
    PollCompletion(currentStage, scaled);
    // The poll itself may end the level, so the flag is tested again before players, supplies and
    // the rest are updated.
    if (levelState.ended)
    {
        return;
    }
    for (Player* player : players)
    {
        player->Update(currentStage, scaled);
    }
    if (DirectorSetting("update_supply_manager", true))
    {
        supplyManager.Update(scaled);
    }
    killStreak.Update();
    globalModifiers.Update(nullptr, scaled);
    LoopingSoundList::Global().Update();
    if (services.UpdateGlobalModifiers != nullptr)
    {
        services.UpdateGlobalModifiers(currentStage, scaled);
    }
    // A level can be decided before it has ended, and no tentacles should appear in that time.
    if (!levelState.won && !levelState.lost)
    {
        SpawnRandomTentacle(currentStage);
    }
    if (CV_HookSet(services.UpdatePathfinding, "DirectorServices.UpdatePathfinding"))
    {
        services.UpdatePathfinding(currentStage);
    }
}

// Leaves the time dilations alone, so they stand still during a pause and the stage keeps its last
// time scale. The HUD gets the raw dt here, unlike in Update, and so moves at normal speed.
void GameDirector::UpdatePaused(Stage* currentStage, float dt)
{
    if (services.UpdateLevelServices != nullptr && currentStage != nullptr)
    {
        // Only the camera part runs while paused; the services tell by the paused stage.
        services.UpdateLevelServices(currentStage, dt * currentStage->GetTimeScale());
    }
    if (currentStage != nullptr)
    {
        camera.Update(currentStage, false, dt * currentStage->GetTimeScale());
    }
    if (CV_HookSet(hud.Update, "DirectorHudHooks.Update"))
    {
        hud.Update(dt);
    }
}

// Tries one random spot near one random player per call. It needs difficulty 2 or higher, 5000 ms
// of stage time and a passed waiting time.
void GameDirector::SpawnRandomTentacle(Stage* target)
{
    int32_t now = (int32_t)target->GetTime();
    if (parameters.difficulty < 2 || now < 5000 || now < levelState.nextTentacleTime || players.Count() == 0)
    {
        return;
    }
    Player* player = players[rand() % players.Count()];
    SOActor* actor = player->GetMechOrOwnActor();
    if (actor == nullptr)
    {
        return;
    }
    Vector3 p = actor->transform.worldPosition;
    // With a RAND_MAX of 2147483647 the division spreads the angle over one full turn. In the same
    // way the distance below runs from 60 to 800, with 430 for a middle value.
    float a = (float)rand() * 2.0f * kPi / 2147483648.0f;
    float r = 60.0f + (float)rand() * 740.0f / 2147483648.0f;
    Vector3 candidate = {p.x + r * cosf(a), p.y + r * sinf(a), p.z};
    bool free = CV_HookSet(services.IsSpotFree, "DirectorServices.IsSpotFree") &&
                services.IsSpotFree(target, candidate, 200.0f);
    // The path is asked for only when the spot is free. If either hook is unset, the spot counts
    // as unreachable and nothing is spawned.
    bool reachable = free && CV_HookSet(services.HasPathToPlayer, "DirectorServices.HasPathToPlayer") &&
                     services.HasPathToPlayer(target, candidate, player->GetIndex());
    if (!reachable)
    {
        // Tries another spot after 100 ms, not in every frame.
        levelState.nextTentacleTime = now + 100;
        return;
    }
    int tentacles = 0;
    for (int i = 0; i < target->GetNumberOfActors(); ++i)
    {
        SOActor* other = SOActor_From(target->GetActorByIndex(i));
        if (other != nullptr && other->GetActorType() != nullptr &&
            other->GetActorType()->name.Equals("actors/monsters/giant-tentacle.xml"))
        {
            tentacles++;
        }
    }
    // With fewer tentacles than living enemies the next one comes after 8 to 12 seconds, otherwise
    // after 60 to 120. The one about to be created is not in this count.
    if (tentacles < levelState.livingEnemies)
    {
        levelState.nextTentacleTime = now + 8000 + rand() % 4001;
    }
    else
    {
        levelState.nextTentacleTime = now + 60000 + rand() % 60001;
    }
    ActorType* type = ActorTypeRegistry::Global().GetActorType("actors/monsters/giant-tentacle.xml", true);
    if (type != nullptr)
    {
        target->CreateActor(type, candidate, false, a);
    }
}

// Settles the visibility of the touch controls first, even when the drawing of the UI is switched
// off, and then draws the HUD layers in a fixed order.
void GameDirector::DrawHUD()
{
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    bool shown;
    if (UsingTouchControls())
    {
        const char* top = CV_HookSet(screens.GetTopScreenName, "EmberlineScreenHooks.GetTopScreenName")
                              ? screens.GetTopScreenName()
                              : nullptr;
        // The tutorial overlay lies over the running stage and counts as play, so the controls
        // stay in place under it.
        bool inPlay = top != nullptr && (strcmp(top, "Stage") == 0 || strcmp(top, "TutorialOverlay") == 0);
        shown = inPlay && showVirtualControls;
        // During touch play exactly one of the two places is visible, depending on whether the
        // virtual controls are shown. On any other screen both are hidden.
        modes::SetStageCompVisible("mech_place", inPlay && showVirtualControls);
        modes::SetStageCompVisible("mech_place_gamepad", inPlay && !showVirtualControls);
    }
    else
    {
        shown = false;
        modes::SetStageCompVisible("mech_place", true);
    }
    // Shown in play (with their fade), hidden under the pause menu and the level's end and while keyboard,
    // mouse or a pad plays.
    if (shown != GetVirtualControls().IsVisible())
    {
        GetVirtualControls().SetVisible(shown, false);
    }
    // Kept apart from the controls' own visibility, which ApplyVirtualControlSettings also
    // changes. The layout is redone only when the wanted state changes, not each frame.
    if (shown != virtualControlsShown)
    {
        virtualControlsShown = shown;
        if (CV_HookSet(hud.UpdateLayout, "DirectorHudHooks.UpdateLayout"))
        {
            hud.UpdateLayout();
        }
    }
    if (!DirectorSetting("draw_ui", true))
    {
        return;
    }
    if (gameMode != nullptr)
    {
        gameMode->UpdateHUD();
    }
    if (CV_HookSet(hud.DrawMessages, "DirectorHudHooks.DrawMessages"))
    {
        hud.DrawMessages();
    }
    if (CV_HookSet(hud.DrawFlyingIcons, "DirectorHudHooks.DrawFlyingIcons"))
    {
        hud.DrawFlyingIcons();
    }
    if (CV_HookSet(hud.DrawPerkRow, "DirectorHudHooks.DrawPerkRow"))
    {
        hud.DrawPerkRow();
    }
    if (testerVersion && CV_HookSet(hud.DrawTesterLogo, "DirectorHudHooks.DrawTesterLogo"))
    {
        hud.DrawTesterLogo();
    }
    for (int i = 0;
         i < players.Count() && CV_HookSet(hud.DrawPowerupTimers, "DirectorHudHooks.DrawPowerupTimers"); ++i)
    {
        hud.DrawPowerupTimers(i);
    }
    if (levelState.statueAwakeningTime > 0 && stage != nullptr)
    {
        int32_t d = (int32_t)stage->GetTime() - levelState.statueAwakeningTime;
        float g = StatueFlash(d);
        if (g > 1e-6f && CV_HookSet(hud.DrawStatueFlash, "DirectorHudHooks.DrawStatueFlash"))
        {
            // The strength peaks at 0.2 after 2000 ms. The second value is the progress from 0 to
            // 1: 1000 ms gives 0.25.
            hud.DrawStatueFlash(g * 0.2f, (float)d * 0.00025f);
        }
    }
    if (CV_HookSet(hud.DrawTargetPointers, "DirectorHudHooks.DrawTargetPointers"))
    {
        hud.DrawTargetPointers();
    }
}

// The explosions belong to the scene and are drawn even when the UI is switched off.
void GameDirector::DrawStageExtras()
{
    explosions.Draw();
    if (DirectorSetting("draw_ui", true) && CV_HookSet(hud.DrawTooltips, "DirectorHudHooks.DrawTooltips"))
    {
        hud.DrawTooltips();
    }
}

// Lets the actor's AI draw its own overlay, for living friends or foes only.
void GameDirector::DrawActorOverlay(SOActor* actor)
{
    if (actor == nullptr || !DirectorSetting("draw_ui", true) || !actor->IsAlive() ||
        !actor->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) || actor->HasFlags(ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR))
    {
        return;
    }
    if (ActorAI* ai = actor->GetAI())
    {
        // Lives on the stack, so the AI may use it only during the call. The player index is -1
        // for an actor that no player controls.
        ActorHUDContext context;
        context.stage = actor->GetStage();
        context.hud = hud.object;
        context.playerIndex = GetPlayerIndexOfActor(actor);
        ai->DrawHUD(actor, &context);
    }
}
