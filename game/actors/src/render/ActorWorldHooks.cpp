// The world's tables filled from the actors layer: a moving actor's physics material and its reactions, the
// spatial index's actor facts and the stage renderer's actor passes.
#include "actors/render/ActorWorldHooks.h"

#include "actors/core/ActorStageServices.h"
#include "actors/render/ActorModelShadows.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "cv/Audio.h"
#include "cv/HighLevelRenderer.h"
#include "content/ModelInstance.h"
#include "content/ParticleEffect.h"
#include "content/ParticleSystem.h"
#include "framework/EmberlineCore.h"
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
    // Static, indestructible props merge into one model per renderer and grid cell. A wall cap stays apart
    // while the wall it caps stands (it goes with that wall); one whose wall is gone merges too. Doors,
    // editor-only actors and actors without a model never do.
    hooks.getCombinedModelEntry = [](StageObject* object, const void** rendererKey, ModelInstance** instance)
    {
        SOActor* actor = ActorOf(object);
        ActorRenderer* renderer = actor != nullptr ? actor->GetRenderer() : nullptr;
        const uint32_t excluded = ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR | ACTOR_FLAG_DOOR;
        if (renderer == nullptr || !renderer->HasModel() ||
            !actor->HasFlags(ACTOR_FLAG_STATIC | ACTOR_FLAG_INDESTRUCTIBLE) ||
            (actor->GetFlags() & excluded) != 0 || actor->modelInstance.model == nullptr ||
            (actor->HasFlags(ACTOR_FLAG_WALL_CAP) && actor->owner.Get() != nullptr))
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

} // namespace

void Actors_InstallWorldHooks()
{
    InstallPhysicsMaterials();
    InstallSpatialDatabase();
    InstallStageRenderer();
    Actors_InstallModelShadows();
}
