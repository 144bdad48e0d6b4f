// The sound back end behind the audio sub-table, and its silent implementation. The operation order is
// fixed; the eight retired operations keep their places and answer 555.
#pragma once

#include <cstdint>

#include "cv/cv_api.h"

// Forward declarations are enough, as the operations take these types by pointer only.
struct cv_sound_t;
struct cv_sound_data_t;

// The pure operations are the ones a back end must supply; the others have a base body it may
// leave alone. SoundImplementationNull overrides exactly the pure ones.
class SoundImplementation
{
  public:
    virtual ~SoundImplementation();
    virtual const char* GetName() = 0;
    virtual const char* GetPreferredFileExtension();
    virtual bool Initialize(void* engine_state, const cv_parameters_t* parameters) = 0;
    virtual bool Reinitialize(void* engine_state, const cv_parameters_t* parameters);
    virtual void Shutdown() = 0;
    virtual bool LoadSound(cv_sound_t* sound, cv_sound_data_t* data, const char* file_name) = 0;
    virtual void FreeSound(cv_sound_t* sound) = 0;
    virtual void SetSoundEffectVolume(float volume) = 0;
    // The value returned is what the channel operations below take as their channel.
    virtual int64_t PlaySound(cv_sound_t* sound, float volume, float pan, float frequency) = 0;
    virtual int64_t PlaySoundLooping(cv_sound_t* sound, bool looping, float volume, float pan,
                                     float frequency);
    virtual void StopChannel(int64_t channel) = 0;
    virtual void SetChannelPan(int64_t channel, float pan) = 0;
    virtual void SetChannelVolume(int64_t channel, float volume) = 0;
    virtual void PauseChannel(int64_t channel, bool paused) = 0;
    virtual void SetChannelLooping(int64_t channel, bool looping) = 0;
    virtual void SetChannelFrequency(int64_t channel, float multiplier) = 0;
    virtual bool IsChannelPlaying(int64_t channel) = 0;
    // Music has no channel value: nothing is returned, and stopping, pausing and volume name no
    // track, so they act on the back end's one current track.
    virtual void PlayMusic(cv_sound_t* sound, float volume) = 0;
    // The numbers are table positions counted from 0 where the virtual destructor takes two
    // entries, as in the Itanium C++ ABI: GetName is 2, PlayMusic 19, this one 20, and Reserved31
    // and Reserved34 fall on 31 and 34. Adding, removing or moving an operation above would shift
    // all that follow.
    virtual int Retired20();
    virtual int Retired21();
    virtual int Retired22();
    virtual int Retired23();
    virtual int Retired24();
    virtual int Retired25();
    virtual int Retired26();
    virtual int Retired27();
    virtual void StopMusic() = 0;
    virtual void PauseMusic(bool paused) = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual void Reserved31();
    virtual void PreUpdate();
    virtual void Update() = 0;
    virtual bool Reserved34();
};

class SoundImplementationNull : public SoundImplementation
{
  public:
    // The one instance, made on first use and never freed.
    static SoundImplementationNull* GetInstance();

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
    // Not part of the base class: it takes the place after Reserved34 and can be called only
    // through this type, not through a SoundImplementation pointer.
    virtual void Reserved35();
};
