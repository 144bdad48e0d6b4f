// The OpenAL sound back end: effects through the mixer's sources, music decoded from MP3 and streamed
// through the mixer's music source (looped forever, as the system player did).
#include "cv/SoundImpOpenAL.h"

#include <cstdlib>
#include <cstring>

#include "cv/Audio.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/MathUtil.h"
#include "cv/MusicDecoder.h"

namespace
{
// Connects the engine's sound interface to the mixer and looks after the music file and its
// decoder. Channel calls turn a handle into a channel and change its source under the mixer lock.
// PlayTrack reads the whole file into memory, opens a decoder on it and lends that decoder to the
// mixer, which must be told to stop before the decoder is rewound or deleted. The playing flag is
// this side's own view, and it is corrected when the mixer gives up a track.
SoundImpOpenAL* s_instance = nullptr;

// A music file larger than this is no music track.
const uint64_t kMaxMusicFileSize = 256ull * 1024 * 1024;

// The match is case sensitive, so "theme.MP3" is not taken as music. A null name has length 0 and
// fails.
bool EndsWithMp3(const char* name)
{
    const size_t length = name != nullptr ? strlen(name) : 0;
    return length >= 4 && strcmp(name + length - 4, ".mp3") == 0;
}

OsprelOpenAL* Mixer()
{
    return OsprelOpenAL::Get();
}

// Runs change on a channel's source under the mixer lock, only while the channel still owns it.
template <typename Change> void WithActiveChannel(int64_t channel, Change change)
{
    OsprelOpenAL* mixer = Mixer();
    OsprelChannel* found = mixer->FindChannel((int32_t)channel);
    if (found == nullptr)
    {
        return;
    }
    mixer->Lock();
    // Checked again because FindChannel gave up the lock before returning. A stream still waiting
    // for its first fill is not active, so the change is skipped for it.
    if (mixer->IsActive(found))
    {
        change(found);
    }
    mixer->Unlock();
}

int32_t s_lastUpdate = 0;
} // namespace

// Creates the object on first use without a lock. PeekInstance gives the same pointer but never
// creates one.
SoundImpOpenAL* SoundImpOpenAL::GetInstance()
{
    if (s_instance == nullptr)
    {
        s_instance = new SoundImpOpenAL();
    }
    return s_instance;
}

SoundImpOpenAL* SoundImpOpenAL::PeekInstance()
{
    return s_instance;
}

void SoundImpOpenAL::DestroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

SoundImpOpenAL::~SoundImpOpenAL()
{
    ReleaseMusicFile();
}

const char* SoundImpOpenAL::GetName()
{
    return "OpenAL SoundImplementation";
}

bool SoundImpOpenAL::Initialize(void*, const cv_parameters_t*)
{
    m_effectVolume = 1.0f;
    CV_Core_Log(CV_LOG_SYSTEM, "Initializing OpenAL Sound Imp.\n");
    if (!Mixer()->Initialize())
    {
        CV_Core_Log(CV_LOG_WARNING, "Unable to initialize OpenAL engine.\n");
        return false;
    }
    s_lastUpdate = (int32_t)CV_Core_GetTime();
    // The result is not checked: if no thread starts, Update below does the mixing instead.
    Mixer()->StartUpdateThread();
    return true;
}

// The file bytes and the decoder stay here until ReleaseMusicFile or the destructor frees them.
void SoundImpOpenAL::Shutdown()
{
    m_playing = false;
    Mixer()->Shutdown();
}

bool SoundImpOpenAL::LoadSound(cv_sound_t* sound, cv_sound_data_t* data, const char* file_name)
{
    if (data == nullptr)
    {
        return false;
    }
    if (data->kind == CV_SOUND_DATA_PCM || data->kind == CV_SOUND_DATA_STREAMED)
    {
        OsprelSoundBuffer* record = Mixer()->CreateStaticSound(data);
        // Stored even when it is null. PlaySound and FreeSound both test for that and do nothing.
        data->buffer = record;
        return record != nullptr;
    }
    if (EndsWithMp3(file_name))
    {
        // Music: no samples here; the track is decoded when it plays.
        OsprelSoundBuffer* record = Mixer()->CreateSoundBuffer(true);
        // Passing true above only avoids making an AL buffer. The flag is then cleared, so the
        // mixer does not handle the record as a streamed channel.
        record->streamed = false;
        data->buffer = record;
        if (sound != nullptr)
        {
            // A fixed value, not the length of the track, which is not worked out here.
            sound->duration = 1.0f;
        }
        return true;
    }
    return false;
}

void SoundImpOpenAL::FreeSound(cv_sound_t* sound)
{
    if (sound == nullptr || sound->data == nullptr || sound->data->buffer == nullptr)
    {
        return;
    }
    // The cached file is tied to the sound by its address. Dropping it here keeps a later sound at
    // the same address from being taken for this one.
    if (m_musicSound == sound)
    {
        ReleaseMusicFile();
    }
    Mixer()->FreeSound((OsprelSoundBuffer*)sound->data->buffer);
    // Cleared after the mixer call, which finds the channels to stop through this pointer. A
    // second call then returns early.
    sound->data->buffer = nullptr;
}

void SoundImpOpenAL::SetSoundEffectVolume(float volume)
{
    volume = Clamp01(volume);
    m_effectVolume = volume;
    // Sounds already playing keep their gain until SetChannelVolume is called for them; new ones
    // use this value when they start.
    Mixer()->effect_gain = volume;
    if (m_playing)
    {
        // The effect volume scales music as well: 0.5 for music and 0.8 for effects give a gain of
        // 0.4.
        Mixer()->SetMusicGain(Clamp01(m_musicVolume * m_effectVolume));
    }
}

int64_t SoundImpOpenAL::PlaySound(cv_sound_t* sound, float volume, float pan, float frequency)
{
    // A sound whose name begins with '!' is not played, and the caller gets 0, the handle for no
    // channel.
    if (sound == nullptr || sound->name == nullptr || sound->name[0] == '!' || sound->data == nullptr)
    {
        return 0;
    }
    return Mixer()->PlaySound(sound, false, volume, pan, frequency);
}

void SoundImpOpenAL::StopChannel(int64_t channel)
{
    OsprelChannel* found = Mixer()->FindChannel((int32_t)channel);
    if (found != nullptr)
    {
        Mixer()->StopChannel(found);
    }
}

void SoundImpOpenAL::SetChannelPan(int64_t channel, float pan)
{
    WithActiveChannel(channel, [&](OsprelChannel* found)
                      { alSource3f(found->source, AL_POSITION, pan * 4.0f, 0.0f, 0.1f); });
}

void SoundImpOpenAL::SetChannelVolume(int64_t channel, float volume)
{
    WithActiveChannel(channel,
                      [&](OsprelChannel* found)
                      {
                          // The channel keeps its own volume apart from the effect volume; only
                          // the product reaches the source.
                          found->volume = Clamp01(volume);
                          alSourcef(found->source, AL_GAIN, Mixer()->effect_gain * found->volume);
                      });
}

void SoundImpOpenAL::PauseChannel(int64_t channel, bool paused)
{
    WithActiveChannel(channel,
                      [&](OsprelChannel* found)
                      {
                          if (paused)
                          {
                              // A paused source is not idle, so its channel is neither given to
                              // another sound nor lost to its handle.
                              alSourcePause(found->source);
                          }
                          else
                          {
                              alSourcePlay(found->source);
                          }
                      });
}

void SoundImpOpenAL::SetChannelLooping(int64_t channel, bool looping)
{
    OsprelOpenAL* mixer = Mixer();
    OsprelChannel* found = mixer->FindChannel((int32_t)channel);
    if (found == nullptr)
    {
        return;
    }
    mixer->Lock();
    if (OsprelOpenAL::IsStreamed(found))
    {
        // Streams loop by rewinding their reader. AL_LOOPING would repeat just the queued buffers,
        // and none would come back for refilling. The flag can also be set before the first fill.
        found->stream_looping = looping;
    }
    else if (mixer->IsActive(found))
    {
        alSourcei(found->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    }
    mixer->Unlock();
}

void SoundImpOpenAL::SetChannelFrequency(int64_t channel, float multiplier)
{
    WithActiveChannel(channel, [&](OsprelChannel* found) { alSourcef(found->source, AL_PITCH, multiplier); });
}

bool SoundImpOpenAL::IsChannelPlaying(int64_t channel)
{
    OsprelOpenAL* mixer = Mixer();
    OsprelChannel* found = mixer->FindChannel((int32_t)channel);
    if (found == nullptr)
    {
        return false;
    }
    mixer->Lock();
    bool playing;
    if (OsprelOpenAL::IsStreamed(found))
    {
        // A stream waiting for its first fill counts as playing, or a caller asking straight after
        // PlaySound would take it for finished.
        playing = mixer->IsActive(found) || (found->state == 1 && found->id != 0);
    }
    else
    {
        ALint state = AL_STOPPED;
        alGetSourcei(found->source, AL_SOURCE_STATE, &state);
        playing = state != AL_STOPPED;
    }
    mixer->Unlock();
    return playing;
}

void SoundImpOpenAL::Update()
{
    OsprelOpenAL* mixer = Mixer();
    // Mixes here only when no update thread does so, and not during a shutdown.
    if (!mixer->thread_running && !mixer->stop_requested)
    {
        const int32_t now = (int32_t)CV_Core_GetTime();
        mixer->Update(now - s_lastUpdate);
        s_lastUpdate = now;
    }
    if (m_playing && !mixer->IsMusicPlaying())
    {
        m_playing = false;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Music.

void SoundImpOpenAL::ReleaseMusicFile()
{
    // The mixer must let go of the decoder before it is deleted.
    Mixer()->StopMusic();
    m_playing = false;
    // The decoder was opened on m_musicBytes, so it goes before the bytes are freed.
    delete m_decoder;
    m_decoder = nullptr;
    free(m_musicBytes);
    m_musicBytes = nullptr;
    m_musicSize = 0;
    free(m_musicFileName);
    m_musicFileName = nullptr;
    // With no sound remembered, the next PlayTrack reads its file anew.
    m_musicSound = nullptr;
}

bool SoundImpOpenAL::PlayTrack(cv_sound_t* sound, const char* file_name)
{
    if (sound == nullptr || file_name == nullptr)
    {
        return false;
    }
    // The update thread reads from the decoder while music plays, so the mixer has to drop it
    // before it is rewound or replaced below.
    if (m_playing)
    {
        m_playing = false;
        Mixer()->StopMusic();
    }
    // Playing the same sound again reuses the bytes in memory. The test looks at the sound, not at
    // the file name.
    if (m_musicBytes == nullptr || m_musicSound != sound)
    {
        ReleaseMusicFile();
        cv_file_t* file = CV_File_OpenFile(file_name, "r");
        if (file == nullptr)
        {
            CV_Core_Report(CV_LOG_ERROR, "AVAudioPlaySound: Error loading av audio data for '%s' from '%s'\n",
                           sound->name != nullptr ? sound->name : "", file_name);
            return false;
        }
        const uint64_t size = file->size;
        if (size == 0 || size > kMaxMusicFileSize)
        {
            CV_File_CloseFile(file);
            CV_Core_Log(CV_LOG_ERROR, "Music '%s' has an unusable size (%llu bytes); music stopped.",
                        file_name, (unsigned long long)size);
            return false;
        }
        m_musicBytes = (uint8_t*)malloc((size_t)size);
        if (m_musicBytes == nullptr)
        {
            CV_File_CloseFile(file);
            return false;
        }
        // Keeps the number of bytes actually read, which may be less than the file size; the
        // decoder gets this length.
        m_musicSize = CV_File_ReadFile(m_musicBytes, size, file);
        CV_File_CloseFile(file);
        ++m_musicFileReads;
        // The decoder plays a cut file up to its cut without a word: the player hears a short track.
        if (CVI_IsMp3CutShort(m_musicBytes, (size_t)m_musicSize))
        {
            CV_Core_Log(CV_LOG_WARNING, "Music '%s' is cut short (damaged); it plays up to where it ends.",
                        file_name);
        }
        m_musicSound = sound;
        m_musicFileName = strdup(file_name);
    }
    // There is no decoder after a new file or a failed open. If opening fails, the bytes stay, so
    // another try for this sound does not read the file again.
    if (m_decoder == nullptr)
    {
        m_decoder = CVI_CreateMusicDecoder();
        if (m_decoder == nullptr || !m_decoder->Open(m_musicBytes, (size_t)m_musicSize))
        {
            CV_Core_Log(CV_LOG_ERROR, "Music '%s' could not be decoded; music stopped.", file_name);
            delete m_decoder;
            m_decoder = nullptr;
            return false;
        }
    }
    else if (!m_decoder->Rewind())
    {
        CV_Core_Log(CV_LOG_ERROR, "Music '%s' could not be decoded; music stopped.", file_name);
        return false;
    }
    // Ownership of the decoder stays here. If the start fails, the decoder and the file are kept
    // and m_playing remains false.
    if (!Mixer()->StartMusic(m_decoder, Clamp01(m_musicVolume * m_effectVolume), file_name))
    {
        return false;
    }
    m_playing = true;
    m_musicPaused = false;
    return true;
}

void SoundImpOpenAL::PlayMusic(cv_sound_t* sound, float volume)
{
    // Stored as given; the limit to 0..1 applies to the product with the effect volume. A volume
    // of 1.5 with effects at 0.5 gives 0.75.
    m_musicVolume = volume;
    const char* fileName = nullptr;
    if (sound != nullptr)
    {
        fileName = sound->file_name != nullptr ? sound->file_name : sound->name;
    }
    // With a null sound PlayTrack returns before it stops anything, so a track already playing
    // goes on.
    PlayTrack(sound, fileName);
}

void SoundImpOpenAL::StopMusic()
{
    if (m_playing)
    {
        // The file and the decoder are kept, so the same track can start again with a rewind.
        m_playing = false;
        Mixer()->StopMusic();
    }
}

void SoundImpOpenAL::PauseMusic(bool paused)
{
    if (m_playing)
    {
        m_musicPaused = paused;
        Mixer()->PauseMusic(paused);
    }
}

void SoundImpOpenAL::SetMusicVolume(float volume)
{
    m_musicVolume = volume;
    if (m_playing)
    {
        Mixer()->SetMusicGain(Clamp01(m_effectVolume * volume));
    }
}

bool SoundImpOpenAL::IsMusicPlaying()
{
    // The mixer may have given up the track on the update thread, and the flag here learns of it
    // only by asking. A paused track is still reported as playing.
    if (m_playing && !Mixer()->IsMusicPlaying())
    {
        m_playing = false;
    }
    return m_playing;
}

float SoundImpOpenAL::GetMusicGain() const
{
    // This is the gain last handed to the mixer, already combined with the effect volume, and it
    // is read without the lock.
    return OsprelOpenAL::Get()->music.gain;
}
