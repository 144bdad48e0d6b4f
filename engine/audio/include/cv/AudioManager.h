// The game's front end to the audio sub-table: player-facing effect and music volumes, music switching with
// fades, and the master level that fades out while the screens are inactive.
#pragma once

#include "cv/cv_api.h"

struct cv_sound_t;

class AudioManager
{
  public:
    static AudioManager* Get();

    bool Initialize();
    void SetDefaultVolumes();
    cv_sound_channel_t PlaySound(cv_sound_t* sound, float volume, float pan, float frequency);
    cv_sound_channel_t PlaySoundEx(cv_sound_t* sound, bool use_music_volume, float delay_seconds,
                                   float volume, float pan, float frequency);
    void PlayMusic(cv_sound_t* sound, float volume);
    void SwitchMusic(cv_sound_t* sound, float fade_in_seconds, float fade_out_seconds);
    void SetMusicVolume(float volume, float seconds);
    void StopMusic(float seconds);
    void Update(float seconds);
    // The stored "SOUND_VOLUME" of a profile, clamped.
    void SetEffectVolume(float volume);

    float effectVolume = 0.75f;
    float musicVolume = 0.75f;
    float masterLevel = 1.0f;

    // The screen manager's side: its active flag, and the request that its next update uses a step of 0.
    // Unset, the screens count as active and nothing is requested.
    typedef bool (*active_query_t)();
    typedef void (*skip_step_t)();
    typedef bool (*feature_query_t)(const char* name);
    void SetScreenHooks(active_query_t is_active, skip_step_t skip_next_step);
    // The product feature test (LOW_INITIAL_VOLUME); unset, the engine's feature words answer.
    void SetProductFeatureQuery(feature_query_t query);

  private:
    active_query_t m_isActive = nullptr;
    skip_step_t m_skipNextStep = nullptr;
    feature_query_t m_feature = nullptr;
};
