/*
 * Ties the framework, the actors, the camera and the campaign to the one GameDirector.
 * Rules_InstallDirector runs at start-up: it fills the hook tables the other layers call and then
 * registers the listener with the core. From then on the framework's events reach the listener,
 * which passes most of them straight to GameDirector::Get() and itself handles input, the
 * preloading of content and two extra collision rules. The hooks look up the director, the profile
 * and the campaign at the moment of each call, so they keep no state of their own, apart from one
 * cached friend group.
 */
#include "rules/director/QrvEmberlineListener.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "rules/director/GameListener.h"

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
#include "rules/director/PlayerLinks.h"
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

void QrvEmberlineListener::OnFrameworkInitialized()
{
    GameDirector::Get().Initialize();
}

namespace
{
// Calls load for every file of the folder that matches the patterns.
void PreloadFolder(const char* folder, const char* patterns, bool recursive, void (*load)(const char* path))
{
    // The list belongs to this function and goes back through CV_Core_FreeStringList after the
    // loop. Null entries are skipped, so load gets a real path on each call.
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

// Gives the registry's lookup the signature PreloadFolder expects. The returned type is dropped,
// because the call is made only to get the type loaded; the file's path serves as the type's name.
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
    // The screen point is projected onto the plane of height 0, while the sweep and the line below
    // use height -50.
    Vector3 at = stage->ScreenToWorld(mouse.x, mouse.y, 0.0f);
    bool touchingWall = false;
    // With the mouse over x 300 the circle travels from x 200 to x 400 at the same y. A blocked
    // sweep draws nothing, so the missing line is itself the answer.
    if (!stage->IsCircleSweepClear(at.x - 100.0f, at.y, at.x + 100.0f, at.y, false, &touchingWall, -1, 10.0f,
                                   -50.0f))
    {
        return;
    }
    // The line is allocated here and handed to the stage with AddDebugShape; nothing in this
    // function deletes it.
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
    // The old actors are found through the director's player list, so this loop has to run before
    // Reset. Actors that stand on another stage are left alone.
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
        // File names count from 1 and players from 0: player index 0 loads
        // "characters/quillon-coop-1.xml", index 3 loads number 4. The colour is asked for with
        // the index from 0.
        snprintf(file, sizeof(file), "characters/quillon-coop-%d.xml", i + 1);
        director.AddPlayer(file, director.GetPlayerColour(i));
    }
    InputManager& input = GetInputManager();
    input.SetupPlayers(4);
    input.AssignPlayerSources(0, 0, 0, 1, 0);
    for (int i = 1; i < 4; ++i)
    {
        // Here i is both the player and the pad, so player index 2 listens to pad 2.
        input.AssignPlayerSources(i, 1, i, 4, 0);
    }
    director.SpawnPlayers(stage);
    // The camera follows the players' actors, which have just been replaced, so it must work out
    // its view afresh.
    director.GetCamera().MarkCameraDirty();
}

// The developer's '6': the experience that takes the game to its next level, once per player.
float ExperienceToNextLevel(const GameDirector& director)
{
    // XPToLevel gives a level with a fraction. At 3.4 the target is 4; at exactly 4.0 it is 5, so
    // there is a full level to gain even on a boundary.
    const float now = director.GetExperience();
    const float next = floorf(director.XPToLevel(now)) + 1.0f;
    float low = 0.0f;
    float high = 1000.0f;
    // Doubles the upper bound until it reaches the target: if 3500 points are missing, high goes
    // 1000, 2000, 4000. The limit of 1e9 ends the loop when the level curve never gets there; the
    // last value tried is then 1048576000.
    while (director.XPToLevel(now + high) < next && high < 1e9f)
    {
        high *= 2.0f;
    }
    // Halves the interval with low kept below the target level and high at or above it. Forty
    // halvings use up the precision of a float. The result comes from high, the end that does
    // reach the level; low would stop just short of it. If 800 points are missing, the division
    // below turns them into 1000, of which 0.8 is 800 again.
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
    // The definition is registered once; a later press of the key finds it and goes on to the mech
    // and the players. It has to exist before the players are given the perk, since they receive
    // only its name.
    if (perks.FindPerk("GOD_MODE", PERK_CATEGORY_PERKS) == nullptr)
    {
        KeyValueStore modifiers;
        modifiers.SetFloat("health_increase", 1000.0f);
        // Allocated here and handed to the PerkManager, which holds it from then on; this function
        // does not delete it.
        PerkDefinition* godMode = new PerkDefinition();
        godMode->InitFromKeyValues("GOD_MODE", &modifiers);
        perks.AddPerk(godMode, PERK_CATEGORY_PERKS);
    }
    MechManager& mech = director.GetMechManager();
    // The maximum is raised before the energy, so the 10000 is never set against a smaller
    // maximum.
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
void QrvEmberlineListener::PreloadResources()
{
    // With this feature on, monsters and props are left out of the preload and load when something
    // first asks for them. Pick-ups, weapons and everything below are preloaded either way.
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
    // The one folder here that is searched with its subfolders.
    PreloadFolder("controller-art", "*.png", true, [](const char* path) { CV_Graphics_GetBitmap(path); });
    // Only what the content ships: a missing preload is no error here, its first use reports it.
    if (CV_File_FileExists("decals/altar.png"))
    {
        CV_Graphics_GetBitmap("decals/altar.png");
    }
    const char* music[] = {"combat_music", "combat_music_2", "mech_music", "mech_music_2"};
    for (const char* name : music)
    {
        // The search only tests whether the track exists in some format. The dot after the name
        // keeps the tracks apart: "combat_music.*" does not match a file of "combat_music_2".
        String pattern = String::Format("%s.*", name);
        cv_string_list_t* files = CV_File_FindFiles("music", pattern.CStr(), false);
        if (files->count > 0)
        {
            // The sound is loaded by its path without an extension, such as "music/mech_music",
            // whatever format the search found.
            String sound = String::Format("music/%s", name);
            CV_Audio_LoadSound(sound.CStr());
        }
        CV_Core_FreeStringList(files);
    }
    GameDirector::Get().PreloadResources();
}

void QrvEmberlineListener::OnGameStarting(Stage* stage)
{
    // The base listener prepares the stage first; the director then sets up its level on it.
    EmberlineListener::OnGameStarting(stage);
    GameDirector::Get().SetupLevel(stage);
}

void QrvEmberlineListener::OnGameStarted(Stage* stage)
{
    GameDirector& director = GameDirector::Get();
    // The facts are gathered from the director's state and level parameters, which SetupLevel has
    // dealt with by now, and the music manager gets them before the director starts the level.
    LevelMusicFacts facts;
    facts.testedFromStageEditor = director.GetLevelState().editorTestPlay;
    facts.survival = director.GetLevelParameters().survival;
    DirectorServices& services = director.Services();
    // CV_HookSet guards the call: while the hook is unset the level counts as not being a battery
    // level. The same pattern protects the optional hooks in the rest of the code.
    facts.batteryLevel =
        CV_HookSet(services.IsBatteryLevel, "DirectorServices.IsBatteryLevel") && services.IsBatteryLevel();
    MusicManager::Get().OnLevelStarted(facts);
    director.OnLevelStarted(stage);
}

void QrvEmberlineListener::OnEditorEntered(bool testPlay)
{
    GameDirector::Get().OnEditorEntered(testPlay);
}

void QrvEmberlineListener::OnEditorLeft(bool reset)
{
    GameDirector::Get().OnEditorLeft(reset);
}

void QrvEmberlineListener::OnStageMessage(StageMessage* message)
{
    GameDirector::Get().OnStageMessage(message);
}

void QrvEmberlineListener::Update(Stage* stage, float dt)
{
    // Twin-stick play aims with the mouse drawn by the game: no system cursor over the stage.
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    // Without the hook there is no known top screen, and the cursor is left as it is.
    const char* top = CV_HookSet(screens.GetTopScreenName, "EmberlineScreenHooks.GetTopScreenName")
                          ? screens.GetTopScreenName()
                          : nullptr;
    // Checked on each frame, so the cursor goes again after another screen has brought it back.
    // With virtual controls in use the cursor is not touched.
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

void QrvEmberlineListener::OnDamageDealt(DamageRecord* record)
{
    GameDirector::Get().OnDamageDealt(record);
}

void QrvEmberlineListener::OnActorCreated(SOActor* actor)
{
    GameDirector::Get().OnActorCreated(actor);
}

void QrvEmberlineListener::OnActorGameStart(SOActor* actor)
{
    GameDirector::Get().OnActorGameStart(actor);
}

void QrvEmberlineListener::OnActorKilled(SOActor* actor)
{
    GameDirector::Get().OnActorKilled(actor);
}

void QrvEmberlineListener::DrawHUD()
{
    GameDirector::Get().DrawHUD();
}

void QrvEmberlineListener::DrawStageExtras(Stage*)
{
    GameDirector::Get().DrawStageExtras();
}

void QrvEmberlineListener::DrawActorOverlay(SOActor* actor)
{
    // No overlays over a paused stage.
    Stage* stage = actor != nullptr ? actor->GetStage() : nullptr;
    // Only a stage known to be paused holds the overlay back; an actor that has no stage yet
    // counts as not paused.
    if (stage == nullptr || !stage->IsPaused())
    {
        GameDirector::Get().DrawActorOverlay(actor);
    }
}

void QrvEmberlineListener::DrawStageScreenComponent(UIComp* comp)
{
    DirectorHudHooks& hud = GameDirector::Get().HudHooks();
    // The hook is read at the time of drawing, so it may be filled long after the listener was
    // registered. Until then the component simply draws nothing here.
    if (comp != nullptr && CV_HookSet(hud.DrawStageComponent, "DirectorHudHooks.DrawStageComponent"))
    {
        hud.DrawStageComponent(comp);
    }
}

bool QrvEmberlineListener::OnStageScreenClick(UIComp* comp)
{
    // The bar, its shader layer and the text beside it act as one button. A click on one of them
    // is turned into a level-up command that takes the same way through OnStageMessage as a
    // message from the stage.
    if (comp != nullptr &&
        (comp->name == "level_bar" || comp->name == "level_bar_shader" || comp->name == "level_up_desc"))
    {
        // The message lives on the stack and is gone when this call ends, so whoever handles it
        // must not keep the pointer.
        StageMessage message;
        message.command = g_commandWordIds.ids[CW_LEVEL_UP];
        OnStageMessage(&message);
    }
    // False even after a level-up, so the click still goes on to the screen's own handling.
    return false;
}

// Handles the event in a fixed order: loss of focus, window size, level-up key, pause keys, and
// last the developer keys. It returns true only when it asked for the pause after lost focus or
// suspension, or when a level-up key was pressed; everything else is reported as not taken.
bool QrvEmberlineListener::OnInputEvent(cv_event_t* event)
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
    // The pointer is read only for a named message, because other event types give that place in
    // the event another meaning.
    const char* message = event->type == CV_EVENT_NAMED_MESSAGE
                              ? CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1)
                              : nullptr;
    if (lostFocus || (message != nullptr && strcmp(message, "SUSPENDED") == 0))
    {
        // The pause goes through a click on the stage screen's own "Pause" component, so it does
        // just what the player's click does. Where that component is missing, the pause menu is
        // pushed directly.
        Screen* stageScreen = Screen::FindScreen("Stage");
        UIComp* pause = stageScreen != nullptr ? stageScreen->GetComp("Pause") : nullptr;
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
    // The loss of focus was dealt with above, so what arrives here is the focus coming back.
    // Nothing is resumed by it; the player leaves the pause menu by hand.
    if (event->type == CV_EVENT_FOCUS)
    {
        return false;
    }
    GameDirector& director = GameDirector::Get();
    // Events other than a key press give key 0, which stands for "no key": the tests below and the
    // switch then find nothing.
    int key = event->type == CV_EVENT_KEY_DOWN ? CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX) : 0;
    if (event->type == CV_EVENT_WINDOW_SIZE)
    {
        // The touch controls depend on the window's size, so they are built again first; the
        // player's input settings, the HUD layout and the camera follow.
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
        return true;
    }
    else if (key == 27 || key == 820 || key == 884 || key == 948 || key == 1012)
    {
        // Unlike lost focus, a pause key has no fallback: without a "Pause" component on the stage
        // screen nothing opens. The event is not taken either, so it runs on to the checks below.
        Screen* stageScreen = Screen::FindScreen("Stage");
        UIComp* pause = stageScreen != nullptr ? stageScreen->GetComp("Pause") : nullptr;
        if (pause != nullptr)
        {
            GetScreenManager().ClickComponent(pause, stageScreen->uiSet);
        }
    }
    // Everything from here on is for developer mode and key presses only. Window sizes and pause
    // keys have already had their effect when this returns.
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
        // Completes the level only with the stage on top, so typing a C on some other screen does
        // not end it.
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
                // Written straight into the actor's properties, so this is no healing event that
                // perks or messages could react to. Players without an actor are skipped.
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
        // The switch to co-op would take the players away from a running auto player, so the key
        // does nothing while one is active. An unset hook counts as no auto player.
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
            // The amount is worked out anew in each pass, since the previous AddXP has moved the
            // experience. With two players and a level of 3.4, the first pass aims at level 4 and
            // the second starts from wherever that one led.
            director.AddXP(ExperienceToNextLevel(director));
        }
        break;
    case '7':
        GiveGodMode(director);
        break;
    case 'T':
        // After the switch the controls, settings and HUD are refreshed in the same order as for a
        // new window size. The window itself is unchanged, so the camera is not marked.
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
    // Developer keys are acted on but not taken, so other handlers still see them.
    return false;
}

bool QrvEmberlineListener::ShouldActorsCollide(SOActor* actor, SOActor* other)
{
    // The tags can only turn a collision off: a pair the base rules keep apart needs no tag test.
    bool answer = EmberlineListener::ShouldActorsCollide(actor, other);
    if (!answer || actor == nullptr || other == nullptr)
    {
        return answer;
    }
    GameDirector& director = GameDirector::Get();
    // Tested both ways round, since either actor of the pair may come first: a flying actor passes
    // over a low one whichever of them asks.
    bool flyingOverLow = (director.HasTag(actor, TAG_FLYING) && director.HasTag(other, TAG_LOW_HEIGHT)) ||
                         (director.HasTag(actor, TAG_LOW_HEIGHT) && director.HasTag(other, TAG_FLYING));
    if (flyingOverLow)
    {
        return false;
    }
    // Actors with the friend-or-foe flag walk through crystals, while projectiles with the same
    // flag still hit them.
    if (director.HasTag(other, TAG_CRYSTAL) && actor->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) &&
        !actor->HasFlags(ACTOR_FLAG_PROJECTILE))
    {
        return false;
    }
    return answer;
}

namespace
{
// Gives the player's own actor. The getPlayerActiveActor hook asks the director with true instead,
// so the two can differ.
SOActor* GetPlayerActor(int index, void*)
{
    Player* player = GameDirector::Get().GetPlayer(index);
    return player != nullptr ? player->GetActor() : nullptr;
}

// Looked up on each call: the groups file may load (or reload) after start-up.
const ActorFriendGroup* GetEnemiesGroup(void*)
{
    // One static object serves all callers and is filled again on each call, so a reloaded groups
    // file takes effect at once. The returned pointer therefore shows the group as of the latest
    // call. Null means that no group "ENEMIES" is loaded.
    static ActorFriendGroup enemies;
    const FriendGroup* group = FindFriendGroup("ENEMIES");
    if (group == nullptr)
    {
        return nullptr;
    }
    enemies.Set(group);
    return &enemies;
}

const char* GetCameraProfileValue(const char* key)
{
    // The camera's keys all live in the profile's "!INFO" array. Null without an active profile,
    // which leaves the default to the caller.
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    return profile != nullptr ? profile->GetValue("!INFO", key, "value") : nullptr;
}

// Writes at most maximum entries and returns how many. Players without an actor leave no gap: if
// only players 0 and 2 have one, they fill places 0 and 1 and the result is 2, so a place in the
// array is not a player's index.
int GetCameraPlayerActors(StageObject** actors, int maximum)
{
    GameDirector& director = GameDirector::Get();
    int count = 0;
    for (int i = 0; i < director.GetNumberOfPlayers() && count < maximum; ++i)
    {
        Player* player = director.GetPlayer(i);
        if (player != nullptr && player->GetActor() != nullptr)
        {
            actors[count++] = player->GetActor();
        }
    }
    return count;
}

bool IsCameraActorAlive(StageObject* object)
{
    // An object that is no actor counts as not alive here and has an aim angle of 0 in the
    // function below.
    const SOActor* actor = SOActor_From(object);
    return actor != nullptr && actor->IsAlive();
}

float GetCameraAimAngle(StageObject* object)
{
    const SOActor* actor = SOActor_From(object);
    return actor != nullptr ? actor->properties.aimAngle : 0.0f;
}

bool IsThirdPersonMode()
{
    // Read from the engine settings on each call, so a changed setting counts from the next
    // question on.
    return GetEmberlineCore().GetEngineSettings().GetBoolean("third_person_mode", false);
}
} // namespace

namespace
{
// Ground under the point and no wall within the clearance; the point with its ground height.
bool IsRoomAt(Stage* stage, float x, float y, float clearance, Vector3* position)
{
    // Points outside the stage are refused before their ground is asked for. The caller's position
    // is written only on success, so after a failed try it still holds its old value.
    if (!stage->IsPositionInside(x, y))
    {
        return false;
    }
    float ground = stage->GetGroundHeightAtPosition(x, y);
    // A height of 50000 or more means there is no ground to stand on. The sweep starts and ends at
    // the same point, which makes it a test of a resting circle with the clearance as its radius.
    if (ground >= 50000.0f || !stage->IsCircleSweepClear(x, y, x, y, false, nullptr, 0, clearance, ground))
    {
        return false;
    }
    *position = Vector3{x, y, ground};
    return true;
}

// What the director asks of the world and the effects, answered from what those layers offer.
// The colour-grading variants share the director's blur (slow motion) and overlay share; the one drawn
// follows the settings.
void SetColorGradingParameters(bool blur, float value)
{
    PostProcessingEffects* effects = PostProcessingEffects::Get();
    if (effects == nullptr)
    {
        return;
    }
    // All four variants get the value, not just the one being drawn, so a change of the graphics
    // settings in the middle of an effect shows the same strength. A variant that was not created
    // is skipped.
    for (ShaderEffectPostProcessingColorGrading* effect :
         {effects->colorGradingFXAA, effects->colorGrading, effects->fxaaOnly, effects->plain})
    {
        if (effect != nullptr)
        {
            (blur ? effect->firstParameter : effect->secondParameter) = value;
        }
    }
}

// Fills only the services that are still empty: a hook set earlier by another part keeps its
// place, and a second call changes nothing.
void InstallLevelServices(DirectorServices& services)
{
    if (services.SendMechTakeOff == nullptr)
    {
        services.SendMechTakeOff = [](Stage* stage, SOActor* actor, float delay)
        {
            if (stage != nullptr && actor != nullptr)
            {
                // The actor is both sender and receiver, so the take-off command comes back to it
                // after the delay.
                stage->SendDelayedCommand(actor, actor, g_commandWords.mech_take_off, delay);
            }
        };
    }
    if (services.PlayActorAnimation == nullptr)
    {
        services.PlayActorAnimation = [](SOActor* actor, const char* name)
        {
            if (actor != nullptr && name != nullptr)
            {
                actor->PlayAnimation(name);
            }
        };
    }
    if (services.SetSlowMotionStrength == nullptr)
    {
        services.SetSlowMotionStrength = [](float strength) { SetColorGradingParameters(true, strength); };
    }
    if (services.SetColorGradingOverlay == nullptr)
    {
        services.SetColorGradingOverlay = [](const char* table, float amount)
        {
            // The table itself goes to the director, which keeps the active one; only its share is
            // written into the effects.
            GameDirector::Get().SetActiveOverlayTable(table);
            SetColorGradingParameters(false, amount);
        };
    }
    if (services.EmitEffect == nullptr)
    {
        services.EmitEffect = [](Stage* stage, const char* name, const Vector3& position, float angle)
        {
            ParticleEffect* effect = ParticleEffectManager::GetInstance()->GetEffect(name);
            if (effect == nullptr || stage == nullptr)
            {
                return;
            }
            ParticleEmitInfo info;
            // The effect is emitted into the stage's shared particle system, not into one of its
            // own.
            info.target = SOActor_GetStageParticleSystem(stage);
            info.position[0] = position.x;
            info.position[1] = position.y;
            info.position[2] = position.z;
            // Only the third angle is used, so the effect turns about the vertical axis and stays
            // level with the ground.
            float angles[3] = {0.0f, 0.0f, angle};
            ParticleEmitInfo_RotationFromAngles(angles, info.rotation);
            ParticleEffectManager::GetInstance()->EmitEffect(effect, info);
        };
    }
    if (services.FocusCameraOnActor == nullptr)
    {
        services.FocusCameraOnActor = [](StageObject* actor)
        { GameDirector::Get().GetCamera().FocusOnActor(actor); };
    }
    if (services.IsCameraFocusMoving == nullptr)
    {
        // Every state but idle counts as moving, including the time the camera rests on its target
        // if it has a state for that.
        services.IsCameraFocusMoving = []
        { return GameDirector::Get().GetCamera().GetFocusState() != CameraManager::FOCUS_IDLE; };
    }
    if (services.GetCameraTarget == nullptr)
    {
        services.GetCameraTarget = [](Vector3* position)
        {
            *position = GameDirector::Get().GetCamera().GetTargetPosition();
            return true;
        };
    }
    if (services.UpdatePathfinding == nullptr)
    {
        services.UpdatePathfinding = [](Stage* stage)
        {
            if (Pathfinding* paths = Stage_GetPathfinding(stage))
            {
                paths->Update();
            }
        };
    }
    if (services.InvalidatePathfinding == nullptr)
    {
        services.InvalidatePathfinding = [](Stage* stage, const Vector3& position, int flag, float radius)
        {
            if (Pathfinding* paths = stage != nullptr ? Stage_GetPathfinding(stage) : nullptr)
            {
                paths->InvalidateArea(position, flag != 0, radius);
            }
        };
    }
    if (services.HasPathToPlayer == nullptr)
    {
        services.HasPathToPlayer = [](Stage* stage, const Vector3& from, int player)
        {
            // An empty path means the player cannot be reached. A stage without pathfinding or a
            // player without an active actor gives the same answer.
            Pathfinding* paths = Stage_GetPathfinding(stage);
            SOActor* actor = GameDirector::Get().GetPlayerActor(player, true);
            return paths != nullptr && actor != nullptr &&
                   paths->GetPath(from, actor->transform.worldPosition, player, false).Count() > 0;
        };
    }
    // Until the actors offer their free-position searches: random points on ground with room around them
    // (whether the players can see the spot is not judged).
    if (services.FindRandomFreeStagePosition == nullptr)
    {
        services.FindRandomFreeStagePosition = [](Stage* stage, Vector3* position, float clearance)
        {
            float width = (float)stage->GetWorldWidth();
            float height = (float)stage->GetWorldHeight();
            // The stage must be wider and higher than twice the clearance, otherwise no point
            // could keep its distance from the edges and the loop does not start. After 50 misses
            // the search gives up, so callers have to expect false even on a stage that has some
            // room left.
            for (int attempt = 0; attempt < 50 && width > 2.0f * clearance && height > 2.0f * clearance;
                 ++attempt)
            {
                // Keeps the point a clearance away from both edges: with a width of 1000 and a
                // clearance of 50, x lies between 50 and 950, and a random fraction of 0.5 gives
                // 500.
                float x = clearance + (width - 2.0f * clearance) * (float)rand() / 2147483647.0f;
                float y = clearance + (height - 2.0f * clearance) * (float)rand() / 2147483647.0f;
                if (IsRoomAt(stage, x, y, clearance, position))
                {
                    return true;
                }
            }
            return false;
        };
    }
    if (services.FindSpawnPositionInRadius == nullptr)
    {
        services.FindSpawnPositionInRadius =
            [](Stage* stage, Vector3* position, const Vector3& centre, float radius, float clearance)
        {
            for (int attempt = 0; attempt < 20; ++attempt)
            {
                float a = 6.2831853f * (float)rand() / 2147483647.0f;
                // The square root spreads the points evenly over the disc. A fraction of 0.25
                // gives half the radius, and the inner half does hold a quarter of the area;
                // without the root the points would crowd around the centre.
                float r = radius * sqrtf((float)rand() / 2147483647.0f);
                // IsRoomAt also refuses points outside the stage, so a centre close to the edge
                // only costs some of the 20 attempts.
                if (IsRoomAt(stage, centre.x + r * cosf(a), centre.y + r * sinf(a), clearance, position))
                {
                    return true;
                }
            }
            return false;
        };
    }
    if (services.IsSpotFree == nullptr)
    {
        services.IsSpotFree = [](Stage* stage, const Vector3& position, float radius)
        {
            int ignored = GameDirector::Get().GetTagId(TAG_MECH_DESTRUCTIBLE);
            // Again a resting circle, but at the height the caller gives instead of the ground's,
            // and with the tag's id where IsRoomAt passes 0.
            return stage->IsCircleSweepClear(position.x, position.y, position.x, position.y, false, nullptr,
                                             ignored, radius, position.z);
        };
    }
    // A won level with an outro leaves the Stage screen once the level-ended screen is on it.
    if (services.PopScreen == nullptr)
    {
        services.PopScreen = [](const char* name) { GetScreenManager().PopScreenByName(name, true); };
    }
    // A test play from the stage editor ends by restarting the stage in the editor.
    if (services.ReturnToStageEditor == nullptr)
    {
        services.ReturnToStageEditor = [] { GetEmberlineCore().OpenStageEditor(1); };
    }
    if (services.IsUsingTouchControls == nullptr)
    {
        services.IsUsingTouchControls = [] { return GetInputManager().IsUsingVirtualControls(); };
    }
}
} // namespace

// To be called once at start-up: each call registers another listener, and with two of them every
// event would reach the director twice.
void Rules_InstallDirector()
{
    // Only what the director answers today; the other hooks stay neutral.
    ActorRulesHooks actorHooks;
    // This table starts out empty and not from Actors_GetRulesHooks(), so hooks set earlier are
    // not carried over. Rules_InstallPlayerServices extends the table it finds, which is why it
    // belongs after this function.
    actorHooks.getPlayerActor = GetPlayerActor;
    actorHooks.getEnemiesGroup = GetEnemiesGroup;
    actorHooks.getGlobalModifiers = [](void*) { return GameDirector::Get().GetGlobalModifiers(); };
    actorHooks.getNumberOfPlayers = [](void*) { return GameDirector::Get().GetNumberOfPlayers(); };
    actorHooks.getPlayerActiveActor = [](int index, void*)
    { return GameDirector::Get().GetPlayerActor(index, true); };
    actorHooks.getPlayerIndexOfActor = [](SOActor* actor, void*)
    { return GameDirector::Get().GetPlayerIndexOfActor(actor); };
    actorHooks.getCollectedBatteryCount = [](void*)
    { return (int)GameDirector::Get().GetLevelState().batteries; };
    actorHooks.addCameraShake = [](float amplitude, float frequency, float duration, void*)
    { GameDirector::Get().GetCamera().AddCamShake(amplitude, frequency, duration); };
    actorHooks.getMetaPerkLevel = [](const char* id, void*)
    { return UnlockManager::Get().GetMetaPerkLevel(id); };
    actorHooks.getProfileValue = [](const char* array, const char* node, const char* attribute,
                                    void*) -> const char*
    {
        // The active profile is looked up on each call, so a change of profile needs no new hooks.
        Profile* profile = ProfileManager::Get().GetActiveProfile();
        return profile != nullptr ? profile->GetValue(array, node, attribute) : nullptr;
    };
    Actors_SetRulesHooks(&actorHooks);

    // Input, HUD, sounds and the screen are not the director's: they stay empty.
    CameraManagerServices camera;
    camera.getProfileValue = GetCameraProfileValue;
    camera.getPlayerActors = GetCameraPlayerActors;
    camera.isActorAlive = IsCameraActorAlive;
    camera.getAimAngle = GetCameraAimAngle;
    camera.isThirdPersonMode = IsThirdPersonMode;
    CameraManager_SetServices(&camera);

    DirectorServices& services = GameDirector::Get().Services();
    // Set without asking whether it is empty, unlike the services below: the rules' own factory
    // replaces whatever was there.
    services.CreateGameMode = Rules_CreateGameMode;
    // The modes ask the campaign's meta perks; the campaign times the supply drops.
    if (services.IsMetaPerkActive == nullptr)
    {
        services.IsMetaPerkActive = [](const char* id)
        {
            // The campaign may fill its hook later than this runs, so it is looked up when a mode
            // asks. Until then no meta perk counts as active.
            CampaignServices& campaign = MetaGame::Get().Services();
            return CV_HookSet(campaign.IsMetaPerkActive, "CampaignServices.IsMetaPerkActive") &&
                   campaign.IsMetaPerkActive(id);
        };
    }
    InstallLevelServices(services);
    // The opposite direction: the campaign sets the pace, and the director's supply manager does
    // the dropping.
    if (MetaGame::Get().Services().SetSupplyInterval == nullptr)
    {
        MetaGame::Get().Services().SetSupplyInterval = [](float seconds)
        { GameDirector::Get().GetSupplyManager().SetInterval(seconds); };
    }
    // Registered after the hooks and services above, so the first event already finds them filled.
    // The listener is handed to the core and not deleted here.
    GetEmberlineCore().AddListener(new QrvEmberlineListener());
    EmberlineRulesHooks& rules = GetEmberlineHooks().rules;
    rules.ResetDirector = [] { GameDirector::Get().Reset(); };
    rules.ReleaseDirectorLevel = [] { GameDirector::Get().Clear(); };
    // Players added through the framework all start with the hero colour; only the co-op key gives
    // each player a colour of its own.
    rules.AddPlayer = [](const char* file)
    { GameDirector::Get().AddPlayer(file, GameDirector::kHeroColour); };
    rules.GetNumberOfPlayers = [] { return GameDirector::Get().GetNumberOfPlayers(); };
    rules.SetChapter = [](int chapter) { MetaGame::Get().SetChapter(chapter); };
    rules.StartLevel = [](int level) { GameDirector::Get().StartLevel(level); };
    // The monsters of a level's waves and the players' heroes were loaded before it (the monsters at start,
    // a hero when its player joined): one whose file could not be read keeps the level from starting as an
    // arena without it.
    rules.CheckLevelContent = []
    {
        auto check = [](const char* typeName)
        {
            ActorType* type = typeName != nullptr ? ActorTypeRegistry::Global().Find(typeName) : nullptr;
            // Only a type that has finished loading and still cannot be used is reported. One that
            // is unknown to the registry or still loading passes without a note.
            if (type != nullptr && type->GetLoadState() == ACTOR_TYPE_DONE && !type->IsUsable())
            {
                type->NoteLevelContentFailure();
            }
        };
        for (const MonsterEntry& monster : MetaGame::Get().GetLevelMonsters())
        {
            check(monster.actorType.CStr());
        }
        GameDirector& director = GameDirector::Get();
        for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
        {
            const Player* player = director.GetPlayer(i);
            // A player knows only its character file; the actor type is named inside it, under
            // "CHARACTER", "actor". A character without a loaded database is passed over, and a
            // missing name is caught by the null test in check.
            DMDatabase* character =
                player != nullptr ? DataManager::GetFrameworkInstance()->GetDatabase(player->characterFile.CStr())
                                  : nullptr;
            if (character != nullptr)
            {
                check(character->GetValue("CHARACTER", "actor", "value"));
            }
        }
    };
    Rules_InstallPlayerLinks();
    Rules_InstallMechLinks();
    Rules_InstallBehaviorLinks();
}
