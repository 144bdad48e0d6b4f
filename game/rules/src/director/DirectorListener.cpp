/*
 * Passes the framework's callbacks on to the one GameDirector, which holds the level's state, so
 * most methods here are a single forwarded call. The rest add a decision first: whether the stage
 * is paused, which screen is on top, whether an optional hook is set, or whether a tag cancels a
 * collision. A level passes through OnGameStarting and OnGameStarted, then through Update and the
 * drawing callbacks. Input takes its own path, where pausing comes first, then resizing and the
 * level-up and pause keys, and last the developer keys, which use the helpers in the unnamed
 * namespace.
 */
#include "rules/director/DirectorListener.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/FriendGroups.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "framework/EmberlineCore.h"
#include "cv/Input.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/MusicManager.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/UnlockManager.h"
#include "world/CameraManager.h"
#include "world/Pathfinding.h"
#include "cv/Audio.h"
#include "cv/BitmapTable.h"
#include "cv/DataManager.h"
#include "cv/FeatureManager.h"
#include "cv/File.h"
#include "cv/Memory.h"
#include "content/ParticleEffect.h"
#include "cv/ShaderEffectPostProcessing.h"
#include "actors/types/CommandWordTable.h"
#include "content/ParticleFX.h"
#include "actors/types/ActorType.h"
#include "world/Stage.h"
#include "world/StageMessage.h"
#include "ui/UIComp.h"
#include "ui/input/InputManager.h"
#include "ui/input/VirtualControls.h"
#include "actors/collision/ActorPositions.h"
#include "rules/modes/PerkManager.h"
#include "cv/KeyValueStore.h"
#include "cv/UnsetHook.h"

void DirectorListener::OnFrameworkInitialized()
{
    GameDirector::Get().Initialize();
}

namespace
{
// Calls load for every file of the folder that matches the patterns.
void PreloadFolder(const char* folder, const char* patterns, bool recursive, void (*load)(const char* path))
{
    // The list belongs to this function and is freed once the loop ends, so load should use its
    // path only during the call. An empty folder gives a count of 0 and load is not called.
    cv_string_list_t* files = CV_File_FindFiles(folder, patterns, recursive);
    for (int i = 0; i < files->count; ++i)
    {
        if (files->items[i] != nullptr)
        {
            load(files->items[i]);
        }
    }
    CV_Core_FreeStringList(files);
}

void PreloadActorType(const char* path)
{
    ActorTypeRegistry::Global().GetActorType(path, true);
}

// The developer's 'B': a circle of radius 10 swept 200 units along x through the ground point under the
// mouse, drawn as a cyan line when nothing stops it.
void SweepUnderMouse(Stage* stage)
{
    if (stage == nullptr)
    {
        return;
    }
    cv_mouse_position_t mouse = CV_Core_GetMousePosition(0);
    Vector3 at = stage->ScreenToWorld(mouse.x, mouse.y, 0.0f);
    bool touchingWall = false;
    // The sweep is centred on the mouse: with the mouse over x = 300 it runs from 200 to 400 at
    // the same y. The line below uses the same end points and the same height of -50, so what is
    // drawn is what was tested.
    if (!stage->IsCircleSweepClear(at.x - 100.0f, at.y, at.x + 100.0f, at.y, false, &touchingWall, -1, 10.0f,
                                   -50.0f))
    {
        return;
    }
    DebugHelperLine* line =
        new DebugHelperLine(Vector3{at.x - 100.0f, at.y, -50.0f}, Vector3{at.x + 100.0f, at.y, -50.0f});
    line->vertices[0].color = line->vertices[1].color = 0xffffff00u; // r 0, g 1, b 1, a 1
    stage->AddDebugShape(line);
}

// The developer's '0': the level goes on with four co-op heroes, player one on keyboard, mouse and pad 0,
// the others on pads 1 to 3.
void StartFourPlayerCoop(GameDirector& director, Stage* stage)
{
    if (stage == nullptr)
    {
        return;
    }
    // The old heroes are reached through the director's player list, so they are deleted before
    // Reset. A player without an actor, or whose actor is on another stage, is passed over.
    for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
    {
        Player* player = director.GetPlayer(i);
        SOActor* actor = player != nullptr ? player->GetActor() : nullptr;
        if (actor != nullptr && actor->stage == stage)
        {
            stage->DeleteStageObject(actor);
        }
    }
    director.Reset();
    for (int i = 0; i < 4; ++i)
    {
        char file[64];
        // The files are numbered from 1 while players count from 0, so player 0 loads
        // characters/quillon-coop-1.xml. That path takes 30 bytes with its terminator, well inside
        // the buffer.
        snprintf(file, sizeof(file), "characters/quillon-coop-%d.xml", i + 1);
        director.AddPlayer(file, director.GetPlayerColour(i));
    }
    InputManager& input = GetInputManager();
    input.SetupPlayers(4);
    input.AssignPlayerSources(0, 0, 0, 1, 0);
    for (int i = 1; i < 4; ++i)
    {
        input.AssignPlayerSources(i, 1, i, 4, 0);
    }
    // Spawning comes after the four players have been added and given their input sources, since
    // it works on the players the director holds by then.
    director.SpawnPlayers(stage);
    director.GetCamera().MarkCameraDirty();
}

// The developer's '6': the experience that takes the game to its next level, once per player.
float ExperienceToNextLevel(const GameDirector& director)
{
    const float now = director.GetExperience();
    // The target is the next whole level above the current one: at level 3.4 it is 4, and at
    // exactly 3.0 it is also 4, because floorf leaves 3.0 as it is and 1 is added.
    const float next = floorf(director.XPToLevel(now)) + 1.0f;
    float low = 0.0f;
    float high = 1000.0f;
    // XPToLevel is only known forwards, so the amount is found by search. This loop doubles the
    // upper bound, 1000, 2000, 4000 and so on, until it reaches the target level. The 1e9 limit
    // ends it after 20 doublings at most, even if the level stops rising.
    while (director.XPToLevel(now + high) < next && high < 1e9f)
    {
        high *= 2.0f;
    }
    // Bisection keeps low short of the target and high at or past it, provided the loop above
    // reached the target. It relies on the level never falling as experience grows. Forty halvings
    // narrow the gap as far as a float can show.
    for (int i = 0; i < 40; ++i)
    {
        float middle = 0.5f * (low + high);
        (director.XPToLevel(now + middle) < next ? low : high) = middle;
    }
    // The easiest difficulty keeps 0.8 of what is added.
    return high / 0.8f;
}

// The developer's '7': every player gets the "GOD_MODE" perk (health_increase 1000) and a mech of 10000
// energy, full.
void GiveGodMode(GameDirector& director)
{
    PerkManager& perks = PerkManager::Get();
    // The perk is defined only if no earlier press has done so; later presses reuse the registered
    // definition.
    if (perks.FindPerk("GOD_MODE", PERK_CATEGORY_PERKS) == nullptr)
    {
        KeyValueStore modifiers;
        modifiers.SetFloat("health_increase", 1000.0f);
        PerkDefinition* godMode = new PerkDefinition();
        godMode->InitFromKeyValues("GOD_MODE", &modifiers);
        perks.AddPerk(godMode, PERK_CATEGORY_PERKS);
    }
    MechManager& mech = director.GetMechManager();
    // The maximum is raised before the energy is set, so that the full 10000 fits under it.
    mech.SetMaxEnergy(10000.0f);
    mech.SetEnergy(true, 10000.0f);
    for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
    {
        if (Player* player = director.GetPlayer(i))
        {
            player->AddPerk("GOD_MODE");
        }
    }
}
} // namespace

// Everything a level may need first in the middle of play, so that its first use does not hitch.
void DirectorListener::PreloadResources()
{
    // Monsters and props are loaded ahead only in products without this feature; the folders after
    // this block are preloaded in either case.
    if (!GetFeatureManager().ProductFeatureExists("RESOURCE_OPTIMIZATION"))
    {
        PreloadFolder("actors/monsters", "*.xml", false, PreloadActorType);
        PreloadFolder("actors/props", "*.xml", false, PreloadActorType);
    }
    PreloadFolder("actors/pick-ups", "*.xml", false, PreloadActorType);
    PreloadFolder("actors/weapons", "*.xml", false, PreloadActorType);
    PreloadFolder("effects", "*.xml", false,
                  [](const char* path) { ParticleEffectManager::GetInstance()->GetEffect(path); });
    PreloadFolder("ui/fxs", "*.lua", false, [](const char* path) { GetParticleFXSystem().AcquireFX(path); });
    PreloadFolder("controller-art", "*.png", true, [](const char* path) { CV_Graphics_GetBitmap(path); });
    // Only what the content ships: a missing preload is no error here, its first use reports it.
    if (CV_File_FileExists("decals/altar.png"))
    {
        CV_Graphics_GetBitmap("decals/altar.png");
    }
    const char* music[] = {"combat_music", "combat_music_2", "mech_music", "mech_music_2"};
    for (const char* name : music)
    {
        // The pattern accepts any file extension. The dot keeps the names apart: "combat_music.*"
        // does not match a combat_music_2 file. The sound is then loaded by its name without an
        // extension.
        String pattern = String::Format("%s.*", name);
        cv_string_list_t* files = CV_File_FindFiles("music", pattern.CStr(), false);
        if (files->count > 0)
        {
            String sound = String::Format("music/%s", name);
            CV_Audio_LoadSound(sound.CStr());
        }
        CV_Core_FreeStringList(files);
    }
    GameDirector::Get().PreloadResources();
}

void DirectorListener::OnGameStarting(Stage* stage)
{
    // The base class handles the start first, and the director sets up its level on top of that.
    EmberlineListener::OnGameStarting(stage);
    GameDirector::Get().SetupLevel(stage);
}

void DirectorListener::OnGameStarted(Stage* stage)
{
    GameDirector& director = GameDirector::Get();
    LevelMusicFacts facts;
    facts.testedFromStageEditor = director.GetLevelState().editorTestPlay;
    facts.survival = director.GetLevelParameters().survival;
    DirectorServices& services = director.Services();
    // The hook is tested before it is called, and an unset one leaves this fact false. The same
    // test guards the other optional hooks in these methods.
    facts.batteryLevel =
        CV_HookSet(services.IsBatteryLevel, "DirectorServices.IsBatteryLevel") && services.IsBatteryLevel();
    // The music manager receives a snapshot of facts taken from the director's level state and
    // parameters, before the director's own OnLevelStarted runs.
    MusicManager::Get().OnLevelStarted(facts);
    director.OnLevelStarted(stage);
}

void DirectorListener::OnEditorEntered(bool testPlay)
{
    GameDirector::Get().OnEditorEntered(testPlay);
}

void DirectorListener::OnEditorLeft(bool reset)
{
    GameDirector::Get().OnEditorLeft(reset);
}

void DirectorListener::OnStageMessage(StageMessage* message)
{
    GameDirector::Get().OnStageMessage(message);
}

void DirectorListener::Update(Stage* stage, float dt)
{
    // Twin-stick play aims with the mouse drawn by the game: no system cursor over the stage.
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    const char* top = CV_HookSet(screens.GetTopScreenName, "EmberlineScreenHooks.GetTopScreenName")
                          ? screens.GetTopScreenName()
                          : nullptr;
    // This is repeated on each update while the stage is the top screen, so a cursor set elsewhere
    // is cleared again on return. With virtual controls, or another screen on top, the cursor is
    // left alone.
    if (top != nullptr && strcmp(top, "Stage") == 0 && !GetInputManager().IsUsingVirtualControls())
    {
        GetScreenManager().SetMouseCursor(nullptr);
    }
    // A paused stage (the level-ended screen is up) leaves the director alone: camera and HUD only.
    if (stage != nullptr && !stage->IsPaused())
    {
        GameDirector::Get().Update(stage, dt);
    }
    else if (stage != nullptr)
    {
        GameDirector::Get().UpdatePaused(stage, dt);
    }
}

void DirectorListener::OnDamageDealt(DamageRecord* record)
{
    GameDirector::Get().OnDamageDealt(record);
}

void DirectorListener::OnActorCreated(SOActor* actor)
{
    GameDirector::Get().OnActorCreated(actor);
}

void DirectorListener::OnActorGameStart(SOActor* actor)
{
    GameDirector::Get().OnActorGameStart(actor);
}

void DirectorListener::OnActorKilled(SOActor* actor)
{
    GameDirector::Get().OnActorKilled(actor);
}

void DirectorListener::DrawHUD()
{
    GameDirector::Get().DrawHUD();
}

void DirectorListener::DrawStageExtras(Stage*)
{
    GameDirector::Get().DrawStageExtras();
}

void DirectorListener::DrawActorOverlay(SOActor* actor)
{
    // No overlays over a paused stage.
    Stage* stage = actor != nullptr ? actor->GetStage() : nullptr;
    // An actor that is null or on no stage counts as not paused, so the call still goes through to
    // the director, which receives the pointer as it is.
    if (stage == nullptr || !stage->IsPaused())
    {
        GameDirector::Get().DrawActorOverlay(actor);
    }
}

void DirectorListener::DrawStageScreenComponent(UIComp* comp)
{
    DirectorHudHooks& hud = GameDirector::Get().HudHooks();
    if (comp != nullptr && CV_HookSet(hud.DrawStageComponent, "DirectorHudHooks.DrawStageComponent"))
    {
        hud.DrawStageComponent(comp);
    }
}

bool DirectorListener::OnStageScreenClick(UIComp* comp)
{
    // A click on one of these three level-up components becomes the same command a stage message
    // would carry, so both routes end in the director's OnStageMessage. The result is false even
    // then, so the click is not reported as handled.
    if (comp != nullptr &&
        (comp->name == "level_bar" || comp->name == "level_bar_shader" || comp->name == "level_up_desc"))
    {
        StageMessage message;
        message.command = g_commandWordIds.ids[CW_LEVEL_UP];
        OnStageMessage(&message);
    }
    return false;
}

// Returns true only when the event was used up here, by pausing on lost focus or suspension or by
// a level-up key. Resizing, the pause keys and the developer keys do their work and still return
// false.
bool DirectorListener::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr)
    {
        return false;
    }
    const bool developer = Framework_IsDeveloperMode();
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    // The window losing the focus (flag 1) or going to the background (minimised, hidden) pauses the level:
    // the pause menu is up when the player comes back. Developers alt-tabbing to a debugger get it too.
    const bool lostFocus = event->type == CV_EVENT_FOCUS && CV_EventGet<uint8_t>(event, CV_EVENT_AT_FLAG) != 0;
    // The pointer is read only for named messages, because the event's data is laid out by its
    // type. The key index further down is guarded in the same way, with 0 standing for no key.
    const char* message = event->type == CV_EVENT_NAMED_MESSAGE
                              ? CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1)
                              : nullptr;
    if (lostFocus || (message != nullptr && strcmp(message, "SUSPENDED") == 0))
    {
        Screen* stageScreen = Screen::FindScreen("Stage");
        UIComp* pause = stageScreen != nullptr ? stageScreen->GetComp("Pause") : nullptr;
        // Pausing goes through the stage's own Pause component when there is one, as if the player
        // had clicked it. Otherwise the pause menu is pushed directly, if that hook is set.
        if (pause != nullptr)
        {
            GetScreenManager().ClickComponent(pause, stageScreen->uiSet);
        }
        else if (CV_HookSet(screens.PushScreen, "EmberlineScreenHooks.PushScreen"))
        {
            screens.PushScreen("PauseMenu", 0);
        }
        return true;
    }
    // Only focus events with a zero flag get this far. They end here without resuming anything, so
    // a level paused on losing focus stays paused.
    if (event->type == CV_EVENT_FOCUS)
    {
        return false;
    }
    GameDirector& director = GameDirector::Get();
    int key = event->type == CV_EVENT_KEY_DOWN ? CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX) : 0;
    if (event->type == CV_EVENT_WINDOW_SIZE)
    {
        // A new window size affects the touch controls, the input settings, the HUD layout and the
        // camera, so all four are refreshed together.
        GetVirtualControls().Initialize();
        director.ApplyInputSettings();
        if (CV_HookSet(screens.UpdateHudLayout, "EmberlineScreenHooks.UpdateHudLayout"))
        {
            screens.UpdateHudLayout();
        }
        director.GetCamera().MarkCameraDirty();
    }
    else if (key != 0 && director.IsLevelUpKey(key))
    {
        director.OnLevelUpCommand();
        // Key 27 is Escape. Unlike the lost-focus case, these keys do nothing when the stage has
        // no Pause component; no menu is pushed in its place.
        return true;
    }
    else if (key == 27 || key == 820 || key == 884 || key == 948 || key == 1012)
    {
        Screen* stageScreen = Screen::FindScreen("Stage");
        UIComp* pause = stageScreen != nullptr ? stageScreen->GetComp("Pause") : nullptr;
        if (pause != nullptr)
        {
            GetScreenManager().ClickComponent(pause, stageScreen->uiSet);
        }
    }
    // Everything past this point is for developers and for key presses only; other events,
    // resizing included, leave here.
    if (!developer || event->type != CV_EVENT_KEY_DOWN)
    {
        return false;
    }
    const char* top = CV_HookSet(screens.GetTopScreenName, "EmberlineScreenHooks.GetTopScreenName")
                          ? screens.GetTopScreenName()
                          : nullptr;
    switch (key)
    {
    case 'N':
        MusicManager::Get().PlayCategory(nullptr);
        break;
    case 'C':
        // The level can be completed only while the stage is the top screen, so the key has no
        // effect behind a menu.
        if (top != nullptr && strcmp(top, "Stage") == 0)
        {
            director.CompleteLevel();
        }
        break;
    case '5':
        for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
        {
            Player* player = director.GetPlayer(i);
            SOActor* actor = player != nullptr ? player->GetActor() : nullptr;
            if (actor != nullptr)
            {
                actor->properties.hitPoints = actor->properties.maxHitPoints;
            }
        }
        director.GetMechManager().SetEnergy(true, director.GetMechManager().GetMaxEnergy());
        break;
    case 'B':
        SweepUnderMouse(director.GetStage());
        break;
    case '0':
    {
        ScreenManagerServices& services = ScreenManager_Services();
        // The co-op restart would replace the heroes an auto player is controlling, so it is
        // skipped while one is active. An unset hook counts as no auto player.
        if (!(CV_HookSet(services.isAutoPlayerActive, "ScreenManagerServices.isAutoPlayerActive") &&
              services.isAutoPlayerActive()))
        {
            StartFourPlayerCoop(director, director.GetStage());
        }
        break;
    }
    case '6':
        for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
        {
            // The amount is worked out anew on each pass, because the previous AddXP may have
            // changed the experience it starts from.
            director.AddXP(ExperienceToNextLevel(director));
        }
        break;
    case '7':
        GiveGodMode(director);
        break;
    case 'T':
        // Switching the virtual controls on or off changes the same things as a resize, apart from
        // the camera, so the controls, input settings and HUD layout are refreshed after the
        // toggle.
        GetInputManager().ToggleVirtualControlsOverride();
        GetVirtualControls().Initialize();
        director.ApplyInputSettings();
        if (CV_HookSet(screens.UpdateHudLayout, "EmberlineScreenHooks.UpdateHudLayout"))
        {
            screens.UpdateHudLayout();
        }
        break;
    default:
        break;
    }
    return false;
}

bool DirectorListener::ShouldActorsCollide(SOActor* actor, SOActor* other)
{
    // The tags can only turn a collision off: a pair the base rules keep apart needs no tag test.
    bool answer = EmberlineListener::ShouldActorsCollide(actor, other);
    // From here on both actors are known to exist, which the tag and flag tests below need. With a
    // null on either side the base answer stands.
    if (!answer || actor == nullptr || other == nullptr)
    {
        return answer;
    }
    GameDirector& director = GameDirector::Get();
    // Both orders are tested, so the result does not depend on which actor is passed first: a
    // flying actor and a low one pass each other either way.
    bool flyingOverLow = (director.HasTag(actor, TAG_FLYING) && director.HasTag(other, TAG_LOW_HEIGHT)) ||
                         (director.HasTag(actor, TAG_LOW_HEIGHT) && director.HasTag(other, TAG_FLYING));
    if (flyingOverLow)
    {
        return false;
    }
    // Friend-or-foe actors pass through crystals, but projectiles do not: one that carries both
    // flags fails the second test and keeps the base answer, so it can still hit the crystal.
    if (director.HasTag(other, TAG_CRYSTAL) && actor->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) &&
        !actor->HasFlags(ACTOR_FLAG_PROJECTILE))
    {
        return false;
    }
    return answer;
}
