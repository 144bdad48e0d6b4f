// The world's calls up into the content, actor, rules, screen and editor layers: particle resources, physics
// material reactions, actor relighting, the spatial index's actor facts, the stage renderer's actor passes
// and the camera manager's services. Only the program sees all of these layers at once.
#include <cmath>
#include <cstring>

#include "EmberlineHost.h"
#include "actors/collision/Collider.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/weapons/LoopingSoundList.h"
#include "cv/Audio.h"
#include "cv/AudioManager.h"
#include "cv/HighLevelRenderer.h"
#include "cv/LocalizationManager.h"
#include "cv/ModelInstance.h"
#include "cv/ParticleEffect.h"
#include "cv/ParticleSystem.h"
#include "cv/ShaderEffect.h"
#include "cv/ProgramConfig.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "stage_editor/ScreenStageEditor.h"
#include "ui/input/InputManager.h"
#include "world/Camera.h"
#include "world/CameraManager.h"
#include "world/PhysicsMaterial.h"
#include "world/SOMarker.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageDrawing.h"
#include "world/StageParticles.h"
#include "world/StageRenderer.h"
#include "world/StageServices.h"

namespace
{
SOActor* ActorOf(StageObject* object)
{
    return object != nullptr && object->IsType(SO_KIND_ACTOR) ? SOActor_From(object) : nullptr;
}

// Reactions play on the stage of the actors that met: sounds at the contact, effects into its particles.
void InstallPhysicsMaterials()
{
    PhysicsMaterialHooks hooks = PhysicsMaterial::GetHooks();
    hooks.getMaterial = [](StageObject* object) -> PhysicsMaterial*
    {
        SOActor* actor = ActorOf(object);
        return actor != nullptr ? actor->properties.physicsMaterial : nullptr;
    };
    hooks.playSound = [](cv_sound_t* sound, const Vector3& position, StageObject* mover)
    {
        Stage* stage = GetCurrentStage();
        if (stage != nullptr && sound != nullptr && sound->name != nullptr)
        {
            stage->PlaySoundAtPosition(sound->name, position, 2, mover, 1.0f, 1.0f);
        }
    };
    hooks.wantsDecal = [](StageObject* hit)
    {
        SOActor* actor = ActorOf(hit);
        return actor != nullptr && actor->HasFlags(ACTOR_FLAG_STATIC) &&
               GetEmberlineCore().GetSettingBool(SETTING_LEAVE_ACTOR_DECALS);
    };
    hooks.spawnEffect = [](ParticleEffect* effect, const Vector3& position, float heading)
    {
        ParticleSystem* particles = Stage_GetParticleSystem(GetCurrentStage());
        if (effect == nullptr || particles == nullptr)
        {
            return;
        }
        const float at[3] = {position.x, position.y, position.z};
        const float angles[3] = {0.0f, 0.0f, heading};
        ParticleEffectManager::GetInstance()->SpawnEffect(effect, particles, at, angles, 0.0f, nullptr, true);
    };
    PhysicsMaterial::SetHooks(&hooks);
}

void InstallSpatialDatabase()
{
    SpatialDatabaseHooks hooks = SpatialDatabase_GetHooks();
    hooks.getActorFlags = [](const StageObject* object) { return GetStageActorServices()->GetFlags(object); };
    // Combatants are filed by their collision radius, not by bounds that their models and effects widen.
    hooks.getActorAlternativeRadius = [](const StageObject* object)
    {
        float radius = GetStageActorServices()->GetHorizontalRadius(object);
        return radius >= 0.0f ? radius : object->bounds.radius;
    };
    SpatialDatabase_SetHooks(&hooks);
}

void DrawActorWithShadowTag(StageObject* object, const char* tag, const Matrix4* lightViewProjection)
{
    SOActor* actor = ActorOf(object);
    if (actor == nullptr || tag == nullptr || actor->modelInstance.model == nullptr)
    {
        return;
    }
    ModelInstance& instance = actor->modelInstance;
    instance.Update(true);
    HighLevelRenderer::PushWorldTransform(&actor->transform.worldMatrix);
    ModelDrawState state;
    state.Init(instance.model, instance.pose);
    MaterialTags tags;
    tags.Add(tag);
    state.SelectShaderEffectsWithTags(false, tags);
    // No shipped shadow-test effect reads the light's view-projection as a constant, so nothing sets it.
    (void)lightViewProjection;
    state.Draw();
    state.SelectShaderEffects(false);
    HighLevelRenderer::PopWorldTransform();
}

void InstallStageRenderer()
{
    StageRendererHooks hooks = StageRenderer_GetHooks();
    hooks.drawActorWithShadowTag = DrawActorWithShadowTag;
    // Static, indestructible props merge into one model per renderer and grid cell. Wall caps stay apart
    // (they follow the wall they cap), as do doors, editor-only actors and actors without a model.
    hooks.getCombinedModelEntry = [](StageObject* object, const void** rendererKey, ModelInstance** instance)
    {
        SOActor* actor = ActorOf(object);
        ActorRenderer* renderer = actor != nullptr ? actor->GetRenderer() : nullptr;
        const uint32_t excluded = ACTOR_FLAG_WALL_CAP | ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR | ACTOR_FLAG_DOOR;
        if (renderer == nullptr || !renderer->HasModel() ||
            !actor->HasFlags(ACTOR_FLAG_STATIC | ACTOR_FLAG_INDESTRUCTIBLE) ||
            (actor->GetFlags() & excluded) != 0 || actor->modelInstance.model == nullptr)
        {
            return false;
        }
        *rendererKey = renderer;
        *instance = &actor->modelInstance;
        return true;
    };
    hooks.getActorVelocity = [](StageObject* object)
    {
        SOActor* actor = ActorOf(object);
        return actor != nullptr ? actor->velocity : Vector3{};
    };
    hooks.drawActorCollider = [](StageObject* object)
    {
        SOActor* actor = ActorOf(object);
        if (actor != nullptr && actor->GetActorType() != nullptr)
        {
            GetStageActorServices()->DrawColliderDebug(&actor->GetActorType()->collider,
                                                       Color{1, 1, 1, 0.5f});
        }
    };
    hooks.drawMarkerCollider = [](StageObject* object)
    {
        SOMarker* marker = object != nullptr && object->IsType(SO_KIND_MARKER) ? (SOMarker*)object : nullptr;
        if (marker != nullptr && marker->GetCollider() != nullptr)
        {
            GetStageActorServices()->DrawColliderDebug(marker->GetCollider(), Color{1, 1, 1, 0.5f});
        }
    };
    hooks.restoreDefaultDrawDepth = StageRenderer_RestoreEngineDrawDepth;
    StageRenderer_SetHooks(&hooks);
}

// The director answers who the players are; input, HUD, sounds, settings and the editor answer the rest.
void InstallCameraManager()
{
    CameraManagerServices services = CameraManager_GetServices();
    services.getMoveDirection = [](float* x, float* y) { GetInputManager().GetMoveDirection(0, x, y); };
    // The shipped texts have no format for an actor gone before the camera arrives: both show its name.
    services.showFocusMessage = [](StageObject* object, bool)
    {
        DirectorHudHooks& hud = GameDirector::Get().HudHooks();
        SOActor* actor = ActorOf(object);
        if (hud.ShowMessage == nullptr || actor == nullptr || actor->GetActorType() == nullptr)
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

// Effects get their bitmaps, fonts, models and texts from the engine, their sounds from the audio table, and
// play those at their place on the stage.
void InstallParticles()
{
    ParticleEffect_InstallEngineLoaders([](const char* name) -> void* { return CV_Audio_LoadSound(name); });
    ParticleWorldHooks world = Particle_GetWorldHooks();
    world.playSound = [](void* sound, const float* position, void* owner, float volume, float frequency)
    {
        cv_sound_t* played = (cv_sound_t*)sound;
        Stage* stage = GetCurrentStage();
        if (stage != nullptr && played != nullptr && played->name != nullptr)
        {
            stage->PlaySoundAtPosition(played->name, Vector3{position[0], position[1], position[2]}, 5,
                                       (StageObject*)owner, volume, frequency);
        }
    };
    Particle_SetWorldHooks(&world);
    EmberlineContentHooks& content = GetEmberlineHooks().content;
    content.InitializeParticleEffectManager = []
    { ParticleEffectManager::GetInstance()->Initialize(CV_Core_IsDeveloperModeEnabled()); };
    content.SetParticleDetailLevel = [](int level)
    { ParticleEffectManager::GetInstance()->SetDetailLevel(level); };
}
} // namespace

void EmberlineInstallWorldServices()
{
    InstallParticles();
    InstallPhysicsMaterials();
    StageEditor_InstallRelightHooks();
    InstallSpatialDatabase();
    InstallStageRenderer();
    InstallCameraManager();
    // The director's own sounds (level start, game over) at the player's effect volume.
    GameDirector::Get().Services().PlaySound = [](const char* name)
    { AudioManager::Get()->PlaySound(CV_Audio_GetSound(name), 1.0f, 0.0f, 1.0f); };
}
