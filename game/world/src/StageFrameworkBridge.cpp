// World hooks of the framework core and the forwarding listener.
#include "world/StageFrameworkBridge.h"

#include <cstdlib>

#include "cv/Audio.h"
#include "cv/BitmapTable.h"
#include "cv/KeyValue.h"
#include "content/ParticleEffect.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/ScreenManager.h"
#include "world/StageRenderer.h"
#include "world/Camera.h"
#include "world/GroundGrid.h"
#include "world/GroundTileType.h"
#include "world/Pathfinding.h"
#include "world/PhysicsMaterial.h"
#include "world/StageParticles.h"
#include "world/SOParticleEmitter.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/Tileset.h"

namespace
{
EmberlineListener* ActiveListener()
{
    return GetEmberlineCore().GetActiveListener();
}

SOCamera* MainCamera(Stage* stage)
{
    return stage != nullptr ? dynamic_cast<SOCamera*>(stage->GetMainCamera()) : nullptr;
}

void InitializePools()
{
    StageObjectPool::Global()->Init();
}

void ShutdownPools()
{
    StageObjectPool::Global()->Destroy();
    // The framework's last world step, after its stage is gone: the ground tile types and physics materials
    // loaded at start go too.
    GroundTileType::FreeAll();
    PhysicsMaterial::FreeAll();
}

Stage* CreateStage()
{
    return new Stage();
}

void FreeStage(Stage* stage)
{
    if (stage != nullptr)
    {
        stage->Free();
        Stage_ReleasePathfinding(stage);
        Stage_ReleaseParticleSystem(stage);
    }
}

void DestroyStage(Stage* stage)
{
    if (stage == nullptr)
    {
        return;
    }
    Stage_ReleasePathfinding(stage);
    Stage_ReleaseParticleSystem(stage);
    if (GetCurrentStage() == stage)
    {
        SetCurrentStage(nullptr);
    }
    delete stage;
}

void InitStage(Stage* stage, int cellsWide, int cellsHigh, float cellSize, int pointsPerCell)
{
    if (stage != nullptr)
    {
        stage->Init(cellsWide, cellsHigh, (int)cellSize, pointsPerCell);
    }
}

bool IsStageEditorOpen(Stage* stage)
{
    return stage != nullptr && stage->editing;
}

void SetCameraEulerAngles(Stage* stage, float x, float y, float z)
{
    if (SOCamera* camera = MainCamera(stage))
    {
        camera->SetEulerAngles(x, y, z);
    }
}

void SetCameraPerspective(Stage* stage, float nearValue, float farValue, float fieldOfView, float aspect)
{
    if (SOCamera* camera = MainCamera(stage))
    {
        camera->SetPerspective(nearValue, farValue, fieldOfView, aspect);
    }
}

void SetCameraPosition(Stage* stage, float x, float y, float z)
{
    if (SOCamera* camera = MainCamera(stage))
    {
        stage->SetObjectPosition(camera, Vector3{x, y, z});
    }
}

uint32_t GetStageTime(Stage* stage)
{
    return stage != nullptr ? stage->GetTime() : 0;
}

void GetStageSize(Stage* stage, float* width, float* depth)
{
    *width = stage != nullptr ? (float)stage->GetWorldWidth() : 0.0f;
    *depth = stage != nullptr ? (float)stage->GetWorldHeight() : 0.0f;
}

StageFrameworkListener s_listener;
} // namespace

void StageFrameworkListener::OnStageInit(Stage* stage)
{
    if (EmberlineListener* listener = ActiveListener())
    {
        listener->OnStageInit(stage);
    }
}

void StageFrameworkListener::OnStageFree(Stage* stage)
{
    if (EmberlineListener* listener = ActiveListener())
    {
        listener->OnStageFree(stage);
    }
}

void StageFrameworkListener::OnStageMessage(const StageMessage& message)
{
    if (EmberlineListener* listener = ActiveListener())
    {
        // The listener may adjust its copy; the sender's message stays as sent.
        StageMessage copy = message;
        listener->OnStageMessage(&copy);
    }
}

namespace
{
// Decals made while editing stay only under the particle effect editor.
bool IsParticleEditorShowing(bool collisionDecal)
{
    (void)collisionDecal;
    return GetScreenManager().IsScreenInStackByName("ParticleEffectEditor");
}
} // namespace

namespace
{
void* AcquireBitmap(const char* name, void*)
{
    return name != nullptr && name[0] != 0 ? CV_Graphics_GetBitmap(name) : nullptr;
}

const char* BitmapName(const void* bitmap, void*)
{
    return bitmap != nullptr ? static_cast<const cv_bitmap_t*>(bitmap)->name : nullptr;
}

void* AcquireSound(const char* name, void*)
{
    return name != nullptr && name[0] != 0 ? CV_Audio_GetSound(name) : nullptr;
}

const char* SoundName(const void* sound, void*)
{
    return sound != nullptr ? static_cast<const cv_sound_t*>(sound)->name : nullptr;
}

void* AcquireParticleEffect(const char* name, void*)
{
    return name != nullptr && name[0] != 0 ? ParticleEffectManager::GetInstance()->GetEffect(name) : nullptr;
}

const char* ParticleEffectName(const void* effect, void*)
{
    return effect != nullptr ? static_cast<const ParticleEffect*>(effect)->GetName().CStr() : nullptr;
}

// The tables keep their resources for the program's life, as the stage file reader's own lookups do.
void KeepResource(void*, void*) {}
} // namespace

void World_InstallKeyValueResources()
{
    static const cv_key_value_resource_hooks_t bitmaps = {&AcquireBitmap, &KeepResource, &BitmapName,
                                                          nullptr};
    static const cv_key_value_resource_hooks_t sounds = {&AcquireSound, &KeepResource, &SoundName, nullptr};
    static const cv_key_value_resource_hooks_t effects = {&AcquireParticleEffect, &KeepResource,
                                                          &ParticleEffectName, nullptr};
    CVI_KeyValue_SetResourceHooks(KEY_VALUE_RESOURCE_BITMAP, &bitmaps);
    CVI_KeyValue_SetResourceHooks(KEY_VALUE_RESOURCE_SOUND, &sounds);
    CVI_KeyValue_SetResourceHooks(KEY_VALUE_RESOURCE_PARTICLE_EFFECT, &effects);
}

void World_InstallFrameworkHooks()
{
    // Bitmap, sound and particle effect key values (stage, stage object and actor type files) name their
    // resources through these: without them such values read as none and are dropped by the next save.
    World_InstallKeyValueResources();
    Stage::SetParticleEditorQuery(&IsParticleEditorShowing);
    SOParticleEmitter_InstallParticleHooks();
    // Stages whose services keep a ground grid relight it; others keep the plain reach.
    GroundGrid_InstallStageGroundLighting();
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    world.InitializeStageObjectPools = &InitializePools;
    world.ShutdownStageObjectPools = &ShutdownPools;
    world.CreateStage = &CreateStage;
    world.FreeStage = &FreeStage;
    world.DestroyStage = &DestroyStage;
    world.InitStage = &InitStage;
    world.SetCurrentStage = &SetCurrentStage;
    world.GetCurrentStage = &GetCurrentStage;
    world.MarkRenderSetDirty = [](Stage* stage)
    {
        if (StageRenderer* renderer = stage != nullptr ? stage->GetRenderer() : nullptr)
        {
            renderer->MarkRenderSetDirty();
        }
    };
    world.IsStageEditorOpen = &IsStageEditorOpen;
    world.SetCameraEulerAngles = &SetCameraEulerAngles;
    world.SetCameraPerspective = &SetCameraPerspective;
    world.SetCameraPosition = &SetCameraPosition;
    world.GetStageTime = &GetStageTime;
    world.GetStageSize = &GetStageSize;
    world.RebuildPathfinding = &Stage_RebuildPathfinding;
    world.LoadTilesets = [] { TilesetManager::Get().LoadTilesets(); };
    world.LoadGroundTileTypes = [] { GroundTileType::LoadGroundTileTypes(); };
    world.CountStageObjects = [](Stage* stage, int type)
    { return stage != nullptr ? stage->GetNumberOfObjectsOfKind((uint32_t)type) : 0; };
    world.GetStageObjectTypeName = [](int type) { return StageObject::GetTypeName((uint32_t)type); };
    // The materials live in the world until the process ends; the core loads them among the actors'
    // start-up steps.
    GetEmberlineHooks().actors.LoadPhysicsMaterials = [](const char* file)
    {
        static bool freedAtExit = false;
        if (!freedAtExit)
        {
            freedAtExit = true;
            atexit([] { PhysicsMaterial::FreeAll(); });
        }
        PhysicsMaterial::LoadAll(file);
    };
    if (GetActiveStageListener() == nullptr)
    {
        SetActiveStageListener(&s_listener);
    }
}
