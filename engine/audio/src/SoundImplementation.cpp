// Shared bodies of the sound back end interface, and the silent back end.
#include "cv/SoundImplementation.h"

#include "cv/Core.h"

namespace
{
// Common body of the retired entry points: logs a warning and hands back 555. Retired21 returns
// the same number without coming through here, so it stays silent.
int Deprecated()
{
    CV_Core_Report(CV_LOG_WARNING, "Calling deprecated Sound Imp method!");
    return 555;
}
} // namespace

SoundImplementation::~SoundImplementation() = default;

// Null means no preference: CVI_ReadSound then opens the file itself and CVI_LoadSoundData probes
// its own extension list. A back end that names an extension gets a blank data record in
// LoadSound, from a file nobody has opened yet.
const char* SoundImplementation::GetPreferredFileExtension()
{
    return nullptr;
}

bool SoundImplementation::Reinitialize(void*, const cv_parameters_t*)
{
    return true;
}

// Composed of PlaySound and SetChannelLooping. The sound has to start first, because looping is
// set on a channel and the channel number is known only once PlaySound returns.
int64_t SoundImplementation::PlaySoundLooping(cv_sound_t* sound, bool looping, float volume, float pan,
                                              float frequency)
{
    int64_t channel = PlaySound(sound, volume, pan, frequency);
    // Looping is only ever switched on here; with false the channel keeps whatever state PlaySound
    // gave it.
    if (looping)
    {
        SetChannelLooping(channel, true);
    }
    return channel;
}

int SoundImplementation::Retired20()
{
    return Deprecated();
}
int SoundImplementation::Retired21()
{
    return 555;
}
int SoundImplementation::Retired22()
{
    return Deprecated();
}
int SoundImplementation::Retired23()
{
    return Deprecated();
}
int SoundImplementation::Retired24()
{
    return Deprecated();
}
int SoundImplementation::Retired25()
{
    return Deprecated();
}
int SoundImplementation::Retired26()
{
    return Deprecated();
}
int SoundImplementation::Retired27()
{
    return Deprecated();
}

void SoundImplementation::Reserved31() {}
void SoundImplementation::PreUpdate() {}
bool SoundImplementation::Reserved34()
{
    return true;
}

// ---------------------------------------------------------------------------------------------------------

SoundImplementationNull* SoundImplementationNull::GetInstance()
{
    // Never freed: the audio state may still point at it while static destructors run.
    static SoundImplementationNull* instance = new SoundImplementationNull();
    // The local static is built on the first call, and later calls return that same pointer.
    return instance;
}

const char* SoundImplementationNull::GetName()
{
    return "SoundImp Null";
}
bool SoundImplementationNull::Initialize(void*, const cv_parameters_t*)
{
    return true;
}
void SoundImplementationNull::Shutdown() {}
// Accepts the record without touching it. CVI_ReadSound therefore attaches the data and marks the
// sound loaded, so parsed samples stay in memory although nothing is played.
bool SoundImplementationNull::LoadSound(cv_sound_t*, cv_sound_data_t*, const char*)
{
    return true;
}
void SoundImplementationNull::FreeSound(cv_sound_t*) {}
void SoundImplementationNull::SetSoundEffectVolume(float) {}
// Channel 0 stands for every sound. IsChannelPlaying answers false for any channel, so a caller
// waiting for a sound to end sees it finished at once.
int64_t SoundImplementationNull::PlaySound(cv_sound_t*, float, float, float)
{
    return 0;
}
void SoundImplementationNull::StopChannel(int64_t) {}
void SoundImplementationNull::SetChannelPan(int64_t, float) {}
void SoundImplementationNull::SetChannelVolume(int64_t, float) {}
void SoundImplementationNull::PauseChannel(int64_t, bool) {}
void SoundImplementationNull::SetChannelLooping(int64_t, bool) {}
void SoundImplementationNull::SetChannelFrequency(int64_t, float) {}
bool SoundImplementationNull::IsChannelPlaying(int64_t)
{
    return false;
}
void SoundImplementationNull::PlayMusic(cv_sound_t*, float) {}
void SoundImplementationNull::StopMusic() {}
void SoundImplementationNull::PauseMusic(bool) {}
void SoundImplementationNull::SetMusicVolume(float) {}
void SoundImplementationNull::Update() {}
void SoundImplementationNull::Reserved35() {}
