// The effects' resources and their sounds on the stage: bitmaps, fonts, models and texts from the engine,
// sounds from the audio table, played at their place on the current stage.
#include "cv/Audio.h"
#include "cv/Core.h"
#include "cv/ProgramConfig.h"
#include "content/ParticleEffect.h"
#include "content/ParticleSystem.h"
#include "framework/FrameworkHooks.h"
#include "world/Stage.h"
#include "world/StageParticles.h"
#include "world/StageServices.h"

void World_InstallParticleServices()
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
