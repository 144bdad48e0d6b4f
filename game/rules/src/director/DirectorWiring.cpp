/*
 * Connects the game director to the layers around it by filling their hook tables with small
 * functions that reach GameDirector::Get() or other singletons when they are called.
 * Rules_InstallDirector is the entry point: it hands the actors and the camera manager their
 * callbacks, then fills the director's own services, the campaign's supply hook and the
 * framework's rules hooks, and ends with the player, mech and behaviour installers. Slots that
 * InstallLevelServices handles are filled only while they are null, so an implementation set
 * earlier is kept. Control then runs both ways: outer layers call the director through these
 * hooks, and the director calls the world, effects and screens through DirectorServices.
 */
#include "rules/director/DirectorWiring.h"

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
#include "rules/director/DirectorListener.h"

namespace
{
// An index outside the player list gives null, because GetPlayer checks the bounds itself. The
// unnamed second parameter is the hook's user pointer and is not used.
SOActor* GetPlayerActor(int index, void*)
{
    Player* player = GameDirector::Get().GetPlayer(index);
    return player != nullptr ? player->GetActor() : nullptr;
}

// Looked up on each call: the groups file may load (or reload) after start-up.
const ActorFriendGroup* GetEnemiesGroup(void*)
{
    // Static because the caller receives its address. One object serves all callers, so a pointer
    // returned earlier shows whatever group the latest successful lookup set.
    static ActorFriendGroup enemies;
    const FriendGroup* group = FindFriendGroup("ENEMIES");
    if (group == nullptr)
    {
        return nullptr;
    }
    enemies.Set(group);
    return &enemies;
}

// Packs the actors from the front without gaps, so a slot is not a player index: if player 0 has
// no actor and player 1 has one, player 1's actor lands in actors[0]. Only the first count entries
// are written, and a maximum of 0 writes none.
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

// Tells the camera whether to count an object as living; one that SOActor_From does not turn into
// an actor counts as not alive.
bool IsCameraActorAlive(StageObject* object)
{
    const SOActor* actor = SOActor_From(object);
    return actor != nullptr && actor->IsAlive();
}

float GetCameraAimAngle(StageObject* object)
{
    const SOActor* actor = SOActor_From(object);
    return actor != nullptr ? actor->properties.aimAngle : 0.0f;
}

// Read from the engine settings on each call, so a changed setting takes effect without installing
// the camera services again.
bool IsThirdPersonMode()
{
    return GetEmberlineCore().GetEngineSettings().GetBoolean("third_person_mode", false);
}
} // namespace

namespace
{
// Ground under the point and no wall within the clearance; the point with its ground height.
bool IsRoomAt(Stage* stage, float x, float y, float clearance, Vector3* position)
{
    // Tested first, so the ground height is only asked for points on the stage.
    if (!stage->IsPositionInside(x, y))
    {
        return false;
    }
    float ground = stage->GetGroundHeightAtPosition(x, y);
    // The sweep starts and ends at the same point, which makes it a test of one standing circle. A
    // ground height of 50000 or more is treated as having no ground. The output position is
    // written only on success, so callers must not read it after a false result.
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
    // Without post-processing effects the value is dropped, not kept for later.
    PostProcessingEffects* effects = PostProcessingEffects::Get();
    if (effects == nullptr)
    {
        return;
    }
    // All four variants get the value although only one is drawn, so a switch of settings during a
    // level lands on a variant that already holds the current value.
    for (ShaderEffectPostProcessingColorGrading* effect :
         {effects->colorGradingFXAA, effects->colorGrading, effects->fxaaOnly, effects->plain})
    {
        // The blur flag picks the member that is assigned: true writes firstParameter, false
        // writes secondParameter, and the other one keeps its value. A variant may be null.
        if (effect != nullptr)
        {
            (blur ? effect->firstParameter : effect->secondParameter) = value;
        }
    }
}

// Fills the director's services that need the stage, effects, camera, pathfinding or screens. Each
// slot is tested for null first, so a second call changes nothing and a service set beforehand
// wins.
void InstallLevelServices(DirectorServices& services)
{
    if (services.SendMechTakeOff == nullptr)
    {
        services.SendMechTakeOff = [](Stage* stage, SOActor* actor, float delay)
        {
            if (stage != nullptr && actor != nullptr)
            {
                // The same actor is passed for both actor arguments. OnLevelWon uses this service
                // with a delay of 1.0 once a level is won.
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
            // The table name is stored in the director while the effects receive only the number.
            // SetupLevel calls this with an amount of 0, which selects a table before any of it is
            // mixed in.
            GameDirector::Get().SetActiveOverlayTable(table);
            SetColorGradingParameters(false, amount);
        };
    }
    if (services.EmitEffect == nullptr)
    {
        services.EmitEffect = [](Stage* stage, const char* name, const Vector3& position, float angle)
        {
            ParticleEffect* effect = ParticleEffectManager::GetInstance()->GetEffect(name);
            // An unknown effect name or a missing stage emits nothing and reports nothing to the
            // caller.
            if (effect == nullptr || stage == nullptr)
            {
                return;
            }
            ParticleEmitInfo info;
            info.target = SOActor_GetStageParticleSystem(stage);
            info.position[0] = position.x;
            info.position[1] = position.y;
            info.position[2] = position.z;
            // Only the third angle is set, so the effect is turned about one axis and not tilted.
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
        // Any state other than idle counts as moving. The director's PollCompletion uses the
        // answer to hold back its win check.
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
            // Unlike the update above, this accepts a null stage. The flag arrives as an int and
            // any value but 0 means true.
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
            // The path search runs last, after both null tests, so it is only started when there
            // is pathfinding and an actor to reach. A stage without pathfinding therefore answers
            // that there is no path, as does an empty path.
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
            // The size test stops the loop before its first try when the stage is not wider and
            // higher than two clearances, as no point could keep that distance from both edges.
            // After 50 failed tries the result is false and the position is unchanged.
            for (int attempt = 0; attempt < 50 && width > 2.0f * clearance && height > 2.0f * clearance;
                 ++attempt)
            {
                // Keeps the point at least one clearance from the edges. With a width of 1000 and
                // a clearance of 50 the span is 900, so a random fraction of 0.5 gives 50 + 450 =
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
            // Points that fall off the stage are rejected by IsRoomAt and still use up a try, so a
            // centre near an edge finds a spot less often.
            for (int attempt = 0; attempt < 20; ++attempt)
            {
                float a = 6.2831853f * (float)rand() / 2147483647.0f;
                // The square root spreads the points evenly over the disc's area. Without it half
                // of them would fall within half the radius, which is only a quarter of the area.
                // With a radius of 400, a fraction of 0.25 gives a distance of 200.
                float r = radius * sqrtf((float)rand() / 2147483647.0f);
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
            // This tag id goes into the argument where IsRoomAt passes 0, so the two sweeps do not
            // judge a spot by the same rule.
            int ignored = GameDirector::Get().GetTagId(TAG_MECH_DESTRUCTIBLE);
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

// Installs the callbacks in one pass. Each call also adds another DirectorListener to the core, so
// it is meant to be called once.
void Rules_InstallDirector()
{
    // Only what the director answers today; the other hooks stay neutral.
    ActorRulesHooks actorHooks;
    actorHooks.getPlayerActor = GetPlayerActor;
    actorHooks.getEnemiesGroup = GetEnemiesGroup;
    actorHooks.getGlobalModifiers = [](void*) { return GameDirector::Get().GetGlobalModifiers(); };
    actorHooks.getNumberOfPlayers = [](void*) { return GameDirector::Get().GetNumberOfPlayers(); };
    // Differs from getPlayerActor above, which returns the player's own actor: this one goes
    // through the director's lookup with its second argument set to true, as HasPathToPlayer does.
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
    Actors_SetRulesHooks(&actorHooks);

    // Input, HUD, sounds and the screen are not the director's: they stay empty.
    CameraManagerServices camera;
    camera.getPlayerActors = GetCameraPlayerActors;
    camera.isActorAlive = IsCameraActorAlive;
    camera.getAimAngle = GetCameraAimAngle;
    camera.isThirdPersonMode = IsThirdPersonMode;
    CameraManager_SetServices(&camera);

    // A reference into the director itself, so the assignments below take effect at once and
    // survive GameDirector::Clear, which does not touch the services.
    DirectorServices& services = GameDirector::Get().Services();
    // Assigned without a null test, so it replaces a factory set earlier, unlike the slots that
    // follow.
    services.CreateGameMode = Rules_CreateGameMode;
    // The modes ask the campaign's meta perks; the campaign times the supply drops.
    if (services.IsMetaPerkActive == nullptr)
    {
        // The campaign's hook is looked up when the question is asked, so it may be installed
        // after this function has run. While it is unset every perk counts as inactive.
        services.IsMetaPerkActive = [](const char* id)
        {
            CampaignServices& campaign = MetaGame::Get().Services();
            return CV_HookSet(campaign.IsMetaPerkActive, "CampaignServices.IsMetaPerkActive") &&
                   campaign.IsMetaPerkActive(id);
        };
    }
    InstallLevelServices(services);
    if (MetaGame::Get().Services().SetSupplyInterval == nullptr)
    {
        MetaGame::Get().Services().SetSupplyInterval = [](float seconds)
        { GameDirector::Get().GetSupplyManager().SetInterval(seconds); };
    }
    GetEmberlineCore().AddListener(new DirectorListener());
    EmberlineRulesHooks& rules = GetEmberlineHooks().rules;
    // Reset and Clear are not the same: Reset applies settings and removes the players but keeps
    // the level's state and mode, while Clear drops those as well.
    rules.ResetDirector = [] { GameDirector::Get().Reset(); };
    rules.ReleaseDirectorLevel = [] { GameDirector::Get().Clear(); };
    // The framework gets no result back, so a refused fifth player shows only in the log. Players
    // added this way all get the hero colour.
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
            // Only a type that has finished loading and is still unusable is marked. An unknown
            // name or a type that is not done loading is passed over.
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
            DMDatabase* character =
                player != nullptr ? DataManager::GetFrameworkInstance()->GetDatabase(player->characterFile.CStr())
                                  : nullptr;
            if (character != nullptr)
            {
                // The character file names the hero's actor type here; check accepts null, so a
                // file without that value is skipped.
                check(character->GetValue("CHARACTER", "actor", "value"));
            }
        }
    };
    Rules_InstallPlayerServices();
    Rules_InstallMechServices();
    Rules_InstallBehaviorServices();
}
