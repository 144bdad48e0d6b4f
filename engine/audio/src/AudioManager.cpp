// The game's audio manager over the audio sub-table.
#include "cv/AudioManager.h"

#include "cv/Audio.h"
#include "cv/Core.h"
#include "cv/MathUtil.h"

// Holds the game's effect, music and master levels and scales the volumes given to the CV_Audio
// calls with them. Initialize sets the default volumes, and Update has to run regularly, since the
// master level moves there. One instance, created on first use, is shared by the callers.
AudioManager* AudioManager::Get()
{
    static AudioManager manager;
    return &manager;
}

void AudioManager::SetScreenHooks(active_query_t is_active, skip_step_t skip_next_step)
{
    m_isActive = is_active;
    m_skipNextStep = skip_next_step;
}

void AudioManager::SetProductFeatureQuery(feature_query_t query)
{
    m_feature = query;
}

bool AudioManager::Initialize()
{
    CV_Core_Log(CV_LOG_SYSTEM, "AudioManager::Initialize.");
    SetDefaultVolumes();
    return true;
}

void AudioManager::SetDefaultVolumes()
{
    effectVolume = 0.75f;
    musicVolume = 0.75f;
    // The query from SetProductFeatureQuery is used here, so it has to be set before Initialize.
    // With the feature on, both volumes become 0.375.
    const bool low =
        m_feature != nullptr ? m_feature("LOW_INITIAL_VOLUME") : CVI_HasFeature("LOW_INITIAL_VOLUME");
    if (low)
    {
        effectVolume *= 0.5f;
        musicVolume *= 0.5f;
    }
}

void AudioManager::SetEffectVolume(float volume)
{
    effectVolume = Clamp01(volume);
}

cv_sound_channel_t AudioManager::PlaySound(cv_sound_t* sound, float volume, float pan, float frequency)
{
    // Levels of 0.75 and 0.5 give 0.375. Later changes of effectVolume don't reach channels
    // already started.
    return CV_Audio_PlaySound(sound, effectVolume * Clamp01(volume), pan, frequency);
}

cv_sound_channel_t AudioManager::PlaySoundEx(cv_sound_t* sound, bool use_music_volume, float delay_seconds,
                                             float volume, float pan, float frequency)
{
    if (sound == nullptr)
    {
        return 0;
    }
    const float scale = use_music_volume ? musicVolume : effectVolume;
    return CV_Audio_PlaySoundEx(sound, false, Clamp01(volume) * scale, pan, frequency, delay_seconds);
}

void AudioManager::PlayMusic(cv_sound_t* sound, float volume)
{
    CV_Audio_PlayMusic(sound, Clamp01(volume) * musicVolume, 0.0f);
}

void AudioManager::SwitchMusic(cv_sound_t* sound, float fade_in_seconds, float fade_out_seconds)
{
    if (m_skipNextStep != nullptr)
    {
        m_skipNextStep();
    }
    if (CV_Audio_GetCurrentMusic() == sound)
    {
        musicVolume = Clamp01(musicVolume);
        CV_Audio_SlideMusicVolume(musicVolume, fade_in_seconds);
        return;
    }
    // The stop comes first so that its fade length holds; the fade requested inside
    // CV_Audio_PlayMusic is then ignored. A null sound just fades the music out.
    CV_Audio_StopMusic(fade_out_seconds);
    CV_Audio_PlayMusic(sound, musicVolume, fade_in_seconds);
}

void AudioManager::SetMusicVolume(float volume, float seconds)
{
    musicVolume = Clamp01(volume);
    CV_Audio_SlideMusicVolume(musicVolume, seconds);
}

void AudioManager::StopMusic(float seconds)
{
    CV_Audio_StopMusic(seconds);
}

void AudioManager::Update(float seconds)
{
    const bool active = m_isActive == nullptr || m_isActive();
    // Moves by 1 per second, so an inactive game falls silent within a second: 0.25 seconds take
    // 1.0 to 0.75.
    masterLevel = Clamp01(active ? masterLevel + seconds : masterLevel - seconds);
    CV_Audio_SetMasterVolume(masterLevel);
}
