// The OpenAL sound back end: SoundImpOpenAL over the mixer OsprelOpenAL (one device and context, a pool of
// sources used as channels, one AL buffer per loaded sound, streamed channels, the music stream and the
// update thread "OpenAL").
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <atomic>
#include <cstdint>

#include "cv/Array.h"
#include "cv/SoundImplementation.h"
#include "cv/SoundReader.h"

struct cv_mutex_t;
class MusicDecoder;

enum
{
    CV_OPENAL_CHANNELS = 64,
    CV_OPENAL_STREAM_BUFFERS = 3,
    CV_OPENAL_STREAM_CHUNK = 65536,
    CV_OPENAL_UPDATE_MS = 80,
};

// One per loaded sound (the sound data's buffer).
struct OsprelSoundBuffer
{
    int32_t format; // AL_FORMAT_MONO16 or AL_FORMAT_STEREO16; 0 for the music placeholder
    ALuint buffer;
    bool streamed;
};

struct OsprelChannel
{
    int32_t id;    // the channel value handed out; 0 = free
    int32_t state; // 1 prepared (a stream waits for its first fill), 2 playing
    ALuint source;
    ALuint stream_buffers[CV_OPENAL_STREAM_BUFFERS];
    uint8_t* stream_chunks[CV_OPENAL_STREAM_BUFFERS];
    int32_t current_chunk;
    bool stream_looping;
    cv_sound_stream_t reader;
    float volume;
};

// The music stream: its own source outside the channel pool, fed by a decoder from the mixer step.
struct OsprelMusic
{
    ALuint source;
    ALuint buffers[CV_OPENAL_STREAM_BUFFERS];
    uint8_t* chunk;
    int32_t state; // 0 idle, 1 prepared, 2 playing
    bool paused;
    float gain;
    MusicDecoder* decoder;
    std::atomic<bool> failed;
    char name[128];
};

class OsprelOpenAL
{
  public:
    static OsprelOpenAL* Get();

    bool Initialize();
    void Shutdown();

    OsprelSoundBuffer* CreateSoundBuffer(bool streamed);
    OsprelSoundBuffer* CreateStaticSound(cv_sound_data_t* data);
    void FreeSound(OsprelSoundBuffer* buffer);

    OsprelChannel* AllocateChannel(bool streamed, bool use_reserved);
    OsprelChannel* FindChannel(int32_t id);
    int32_t PlaySound(cv_sound_t* sound, bool use_reserved, float volume, float pan, float pitch);
    void StopChannel(OsprelChannel* channel);
    // A channel counts as active: initialised, reader with data, an id and playing.
    bool IsActive(const OsprelChannel* channel) const;
    static bool IsStreamed(const OsprelChannel* channel);

    void Update(int32_t milliseconds);
    void ServiceStream(OsprelChannel* channel);
    int FillStreamBuffer(OsprelChannel* channel, ALuint buffer);
    static void UpdateThread(void* argument);
    // Starts the update thread when it is not running (called with the mutex held or before threads exist).
    void StartUpdateThread();

    // Music: the decoder belongs to the caller and stays alive until StopMusic returns.
    bool StartMusic(MusicDecoder* decoder, float gain, const char* name);
    void StopMusic();
    void PauseMusic(bool paused);
    void SetMusicGain(float gain);
    bool IsMusicPlaying();

    void Lock();
    void Unlock();

    bool initialised = false;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    Array<OsprelSoundBuffer*> buffers;
    OsprelChannel* channels = nullptr;
    int32_t channel_count = CV_OPENAL_CHANNELS;
    int32_t next_channel_id = 1;
    float effect_gain = 1.0f;
    void* thread_argument = nullptr;
    std::atomic<bool> thread_running{false};
    std::atomic<bool> stop_requested{false};
    int32_t last_update_time = 0;
    cv_mutex_t* mutex = nullptr;
    OsprelMusic music = {};
    // Rounds the update thread has run (tests watch it advance).
    std::atomic<int32_t> thread_rounds{0};

  private:
    void ReleaseDevice();
    void ServiceMusic();
    int FillMusicBuffer(ALuint buffer);
    void StopMusicLocked();
};

class SoundImpOpenAL : public SoundImplementation
{
  public:
    static SoundImpOpenAL* GetInstance();
    // The instance when one exists, without making it.
    static SoundImpOpenAL* PeekInstance();
    static void DestroyInstance();

    ~SoundImpOpenAL() override;
    const char* GetName() override;
    bool Initialize(void* engine_state, const cv_parameters_t* parameters) override;
    void Shutdown() override;
    bool LoadSound(cv_sound_t* sound, cv_sound_data_t* data, const char* file_name) override;
    void FreeSound(cv_sound_t* sound) override;
    void SetSoundEffectVolume(float volume) override;
    int64_t PlaySound(cv_sound_t* sound, float volume, float pan, float frequency) override;
    void StopChannel(int64_t channel) override;
    void SetChannelPan(int64_t channel, float pan) override;
    void SetChannelVolume(int64_t channel, float volume) override;
    void PauseChannel(int64_t channel, bool paused) override;
    void SetChannelLooping(int64_t channel, bool looping) override;
    void SetChannelFrequency(int64_t channel, float multiplier) override;
    bool IsChannelPlaying(int64_t channel) override;
    void PlayMusic(cv_sound_t* sound, float volume) override;
    void StopMusic() override;
    void PauseMusic(bool paused) override;
    void SetMusicVolume(float volume) override;
    void Update() override;

    // Music state for callers and tests.
    bool IsMusicPlaying();
    bool IsMusicPaused() const { return m_musicPaused; }
    float GetMusicGain() const;
    float GetEffectVolume() const { return m_effectVolume; }
    float GetMusicVolume() const { return m_musicVolume; }
    const cv_sound_t* GetMusicSound() const { return m_musicSound; }
    // Times a music file was read from disk.
    int GetMusicFileReads() const { return m_musicFileReads; }

  private:
    bool PlayTrack(cv_sound_t* sound, const char* file_name);
    void ReleaseMusicFile();

    float m_effectVolume = 1.0f;
    float m_musicVolume = 1.0f;
    bool m_playing = false;
    bool m_musicPaused = false;
    cv_sound_t* m_musicSound = nullptr;
    char* m_musicFileName = nullptr;
    uint8_t* m_musicBytes = nullptr;
    uint64_t m_musicSize = 0;
    MusicDecoder* m_decoder = nullptr;
    int m_musicFileReads = 0;
};
