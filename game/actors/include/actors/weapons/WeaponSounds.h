// Sounds of weapons and projectiles: played at a position of the current stage and steered through the
// audio channels. By default the stage and the audio sub-table serve them; tests and tools may record
// them instead.
#pragma once

#include <cstdint>

#include "cv/Vector3.h"

class SOActor;
class Stage;
struct cv_sound_t;

struct WeaponSoundHooks
{
    // Stage::PlaySoundAtPosition of the sound's name: the channel, or 0.
    uint64_t (*playAtPosition)(Stage* stage, cv_sound_t* sound, const Vector3& position, int32_t category,
                               SOActor* source, float volume, float pitch, void* user) = nullptr;
    void (*setChannelLooping)(uint64_t channel, bool looping, void* user) = nullptr;
    void (*stopChannelWithFadeOut)(uint64_t channel, float seconds, void* user) = nullptr;
    void (*setChannelPaused)(uint64_t channel, bool paused, void* user) = nullptr;
    void (*setChannelFrequency)(uint64_t channel, float factor, void* user) = nullptr;
    void* user = nullptr;
};

// Copies the table; null restores the stage and audio defaults. Missing entries do nothing.
void WeaponSounds_SetHooks(const WeaponSoundHooks* hooks);
const WeaponSoundHooks& WeaponSounds_GetHooks();

// Sound categories of the stage's positional sounds as the weapons use them.
enum : int32_t
{
    WEAPON_SOUND_CATEGORY_BOUNCE = 2,
    WEAPON_SOUND_CATEGORY_RELOAD = 4,
    WEAPON_SOUND_CATEGORY_LOOP = 5,
};

// Plays the sound at the actor's world position on the actor's stage (the current stage when the actor has
// none); 0 for no sound, no actor or no stage.
uint64_t WeaponSounds_PlayAtActor(cv_sound_t* sound, SOActor* actor, int32_t category);
void WeaponSounds_SetChannelLooping(uint64_t channel, bool looping);
void WeaponSounds_StopChannelWithFadeOut(uint64_t channel, float seconds);
void WeaponSounds_SetChannelPaused(uint64_t channel, bool paused);
void WeaponSounds_SetChannelFrequency(uint64_t channel, float factor);
