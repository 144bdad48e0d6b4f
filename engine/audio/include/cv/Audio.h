// The audio sub-table and what stands behind it independently of the back end: the sound table (named,
// reference-counted records), the channel table (playing or scheduled instances by 64-bit handle), the
// music state and the per-frame audio update.
#pragma once

#include <cstdint>
#include <vector>

#include "cv/cv_api.h"

class SoundImplementation;

// Cache modes of CV_Audio_GetSoundWithCacheMode.
enum
{
    CV_SOUND_CACHE_NOTHING = 0,
    CV_SOUND_CACHE_LOADED = 4,
    CV_SOUND_CACHE_LOOKUP = 16,
};

// Kinds of sound data.
enum
{
    CV_SOUND_DATA_PCM = 0,
    CV_SOUND_DATA_NONE = 1,
    CV_SOUND_DATA_STREAMED = 2,
};

// Sample data read from a sound file; the back end keeps its playable form in buffer.
struct cv_sound_data_t
{
    void* buffer = nullptr;
    std::vector<uint8_t> samples;
    int32_t kind = CV_SOUND_DATA_NONE;
    int32_t channels = 0;
    int32_t data_size = 0;
    int32_t bytes_per_sample = 0;
    int32_t sample_rate = 0;
};

// One record of the sound table. Records never move: a pointer stays valid for the whole run.
struct cv_sound_t
{
    char* name; // null marks a free record
    int32_t name_hash;
    int32_t index;
    int16_t reference_count;
    uint8_t loaded_mode; // 0 no data, 4 loaded
    char* file_name;     // name plus the extension it was found under
    int32_t file_time;
    uint8_t flags; // bit 0: counted once by GetSoundWithCacheMode
    float duration;
    int32_t last_start_time;
    int32_t data_size;
    cv_sound_data_t* data;
    uint8_t loaded;
};

enum
{
    CV_SOUND_TABLE_SIZE = 1024,
    CV_CHANNEL_SLOT_COUNT = 256,
    CV_SOUND_REFERENCE_LIMIT = 4096,
};

struct cv_channel_slot_t
{
    uint64_t handle; // 0 = free
    int64_t backend_channel;
    cv_sound_t* sound;
    int32_t start_time;
    bool started;
    bool paused;
    float volume;
    float pan;
    float frequency;
    bool sliding;
    bool stop_after_slide;
    float slide_start;
    float slide_target;
    float slide_duration;
    float slide_elapsed;
    bool looping;
};

struct cv_audio_state_t
{
    int32_t last_update_time;
    cv_sound_t* pending_music;
    float pending_fade_in;
    float pending_volume;
    cv_sound_t* current_music;
    bool music_sliding;
    float slide_target;
    float slide_start;
    float slide_duration;
    float slide_elapsed;
    float music_volume;
    bool stop_after_slide;
    bool music_paused;
    SoundImplementation* sound_implementation;
    cv_channel_slot_t channels[CV_CHANNEL_SLOT_COUNT];
    int32_t channel_count;
    uint64_t next_handle;
    float master_volume;
    bool music_requested;
};

// ---------------------------------------------------------------------------------------------------------
// The sub-table's functions, in slot order.

cv_sound_t* CV_Audio_GetChannelSound(cv_sound_channel_t channel);
cv_sound_t* CV_Audio_GetCurrentMusic();
cv_sound_t* CV_Audio_GetSound(const char* name);
cv_sound_t* CV_Audio_GetSoundWithCacheMode(const char* name, int mode);
void CV_Audio_IncreaseSoundReferenceCount(cv_sound_t* sound, const int32_t* delta);
bool CV_Audio_IsSoundLoaded(cv_sound_t* sound);
bool CV_Audio_IsSoundPlaying(cv_sound_channel_t channel);
cv_sound_t* CV_Audio_LoadSound(const char* name);
void CV_Audio_PlayMusic(cv_sound_t* sound, float volume, float fade_in_seconds);
cv_sound_channel_t CV_Audio_PlaySound(cv_sound_t* sound, float volume, float pan, float frequency);
cv_sound_channel_t CV_Audio_PlaySoundEx(cv_sound_t* sound, bool looping, float volume, float pan,
                                        float frequency, float delay_seconds);
void CV_Audio_ReleaseSound(cv_sound_t* sound);
void CV_Audio_SetChannelFrequency(cv_sound_channel_t channel, float multiplier);
void CV_Audio_SetChannelLooping(cv_sound_channel_t channel, bool looping);
void CV_Audio_SetChannelPan(cv_sound_channel_t channel, float pan);
void CV_Audio_SetChannelPaused(cv_sound_channel_t channel, bool paused);
void CV_Audio_SetChannelVolume(cv_sound_channel_t channel, float volume);
void CV_Audio_SetMasterVolume(float volume);
void CV_Audio_SetMusicPaused(bool paused);
void CV_Audio_SlideChannelVolume(cv_sound_channel_t channel, float target, float seconds);
void CV_Audio_SlideMusicVolume(float target, float seconds);
bool CV_Audio_SoundFileExists(const char* name);
void CV_Audio_StopChannel(cv_sound_channel_t channel);
void CV_Audio_StopChannelWithFadeOut(cv_sound_channel_t channel, float seconds);
void CV_Audio_StopMusic(float fade_out_seconds);

// ---------------------------------------------------------------------------------------------------------
// Engine-internal.

// Fills the audio sub-table (an API filler) and installs the engine's sound hooks; the silent back end is
// active until the OpenAL one initialises.
void CVI_AudioFillApi(cv_api_t* api);
void CVI_AudioInstallHooks();
// The hooks behind start-up and shutdown: the OpenAL back end when it initialises (records loaded meanwhile
// by the silent one read their data again), else the silent one; shutdown leaves the silent one active.
bool CVI_AudioStartBackEnd(const cv_parameters_t* validated);
void CVI_AudioStopBackEnd();

cv_audio_state_t* CVI_GetAudioState();
// The sound table's records and used count.
cv_sound_t* CVI_GetSoundTable();
int32_t CVI_GetSoundTableUsedCount();
// The active back end (never null once the hooks are installed).
SoundImplementation* CVI_GetSoundImplementation();
// Makes a back end active: the channel table is cleared and it receives the master volume.
void CVI_SetSoundImplementation(SoundImplementation* implementation);

// The per-frame audio update (channels, then the music step).
void CVI_UpdateAudio();
void CVI_UpdateChannels(float seconds);
void CVI_SetSoundCacheMode(cv_sound_t* sound, int mode);
// Probes the extensions and reads the first candidate that works; the record's file name becomes it.
bool CVI_LoadSoundData(cv_sound_t* sound);
// Formats into a scratch text and copies at most 513 bytes (terminator included) into buffer.
void CVI_FormatName(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Developer tool ("Cache" "ReloadResources"): counted sounds whose file changed since loading are read
// again; the current music is queued again when it was among them.
void CVI_ReloadChangedSounds();

// True when sound is disabled for the program (NO_SOUND); a test may force it (-1 restores).
bool CVI_IsSoundDisabled();
void CVI_SetSoundDisabledOverride(int disabled);

// Frees every record and resets the channel table and music state (tests; the engine keeps the table).
void CVI_ResetAudioForTests();
