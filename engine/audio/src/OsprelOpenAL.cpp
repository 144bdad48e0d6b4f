// The mixer over OpenAL: device and context, the source pool used as channels, sound buffers, streamed
// channels, the music stream and the update thread "OpenAL".
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cv/Audio.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/MusicDecoder.h"
#include "cv/SoundImpOpenAL.h"
#include "cv/Threading.h"

namespace
{
// Plays sound effects and one music track through OpenAL sources that a single static mixer owns.
// A play call claims a channel and readies its source. Static sounds start at once, while streamed
// sounds and music wait in state 1 until a service step fills their buffers and moves them to
// state 2. Update runs that step for the channels and the music, normally from the update thread.
// The channel table, the music state and the list of sound records are shared between threads
// under one mutex, which some methods take again while already holding it.
OsprelOpenAL s_mixer;

int32_t Now()
{
    return (int32_t)CV_Core_GetTime();
}

ALint SourceState(ALuint source)
{
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

bool IsIdle(ALuint source)
{
    const ALint state = SourceState(source);
    return state == AL_INITIAL || state == AL_STOPPED;
}

// The source must be stopped first. OpenAL hands back only buffers that have been processed, and
// stopping a source marks its whole queue as processed.
void UnqueueAll(ALuint source)
{
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    while (queued-- > 0)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
    }
}

// Reaches the record through the open reader, so it works only while the sound data is alive and
// its buffer pointer is still set. Without an open reader there is no record.
OsprelSoundBuffer* RecordOf(const OsprelChannel* channel)
{
    if (channel->reader.data == nullptr)
    {
        return nullptr;
    }
    return (OsprelSoundBuffer*)channel->reader.data->buffer;
}
} // namespace

OsprelOpenAL* OsprelOpenAL::Get()
{
    return &s_mixer;
}

// The mutex must allow the same thread to lock it again: Shutdown and FreeSound hold it while they
// call StopChannel, which locks it too.
void OsprelOpenAL::Lock()
{
    CVI_LockMutex(mutex);
}

void OsprelOpenAL::Unlock()
{
    CVI_UnlockMutex(mutex);
}

bool OsprelOpenAL::IsStreamed(const OsprelChannel* channel)
{
    const OsprelSoundBuffer* record = RecordOf(channel);
    return record != nullptr && record->streamed;
}

// State 2 means started. A stream in state 1 has been claimed but not yet filled, so it is not
// active here, and callers that care about it test for that state themselves.
bool OsprelOpenAL::IsActive(const OsprelChannel* channel) const
{
    return initialised && channel->reader.data != nullptr && channel->id != 0 && channel->state == 2;
}

// The channel table, then the context and the device it belongs to.
void OsprelOpenAL::ReleaseDevice()
{
    free(channels);
    channels = nullptr;
    // The context must not be current when it is destroyed, and it must be gone before its device
    // is closed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
}

bool OsprelOpenAL::Initialize()
{
    if (initialised)
    {
        return true;
    }
    device = alcOpenDevice(nullptr);
    if (device == nullptr)
    {
        return false;
    }
    context = alcCreateContext(device, nullptr);
    if (context == nullptr)
    {
        alcCloseDevice(device);
        device = nullptr;
        return false;
    }
    alcMakeContextCurrent(context);
    channel_count = CV_OPENAL_CHANNELS;
    // Zeroed memory is the free state of a channel: id 0, state 0, no reader and no stream
    // buffers. Other methods test for exactly these values.
    channels = (OsprelChannel*)calloc((size_t)channel_count, sizeof(OsprelChannel));
    // Clears any older error, so that the check in the loop reports on alGenSources alone.
    alGetError();
    int made = 0;
    for (int i = 0; i < channel_count; ++i)
    {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR)
        {
            // Running out of sources is not fatal. If the fifth call fails, made is 4 and the
            // mixer goes on with four channels; only a failure on the first call makes Initialize
            // fail.
            break;
        }
        channels[i].source = source;
        ++made;
    }
    if (made == 0)
    {
        ReleaseDevice();
        return false;
    }
    channel_count = made;
    // Music has a source of its own so that effects can never take it over.
    memset((void*)&music, 0, sizeof(music));
    alGenSources(1, &music.source);
    if (alGetError() != AL_NO_ERROR)
    {
        // Source 0 marks music as unavailable. StartMusic then returns false, while effects still
        // play.
        music.source = 0;
    }
    next_channel_id = 1;
    effect_gain = 1.0f;
    last_update_time = Now();
    stop_requested = false;
    mutex = CVI_CreateMutexObject("OsprelOpenAL");
    // Set last, because PlaySound, FindChannel and StartMusic test this flag before they touch the
    // mutex and the channel table.
    initialised = true;
    return true;
}

// Can be called again at will: it does nothing while a thread runs or a stop is requested.
// PlaySound and StartMusic use it to bring the thread back if it has ended.
void OsprelOpenAL::StartUpdateThread()
{
    Lock();
    if (initialised && !thread_running && !stop_requested)
    {
        thread_argument = this;
        // Set before the thread exists. Were it set afterwards, a thread that ended at once would
        // have its own clearing overwritten, and Shutdown would wait for it forever.
        thread_running = true;
        if (CV_Threading_CreateThread("OpenAL", UpdateThread, thread_argument, 0) == 0)
        {
            // Without a thread the flag stays false, which lets SoundImpOpenAL::Update do the
            // mixing on its caller's thread.
            thread_running = false;
        }
    }
    Unlock();
}

void OsprelOpenAL::UpdateThread(void* argument)
{
    OsprelOpenAL* self = (OsprelOpenAL*)argument;
    CV_Core_DeveloperPrint("Created OpenAL update thread.\n");
    int32_t previous = Now();
    while (!self->stop_requested && !CV_Core_IsShutdownSignalled())
    {
        const int32_t start = Now();
        self->Update(start - previous);
        previous = start;
        ++self->thread_rounds;
        // One round every 80 ms, measured from this round's start.
        const int32_t spent = Now() - start;
        // A round that took 30 ms sleeps for 50. One that took 80 ms or longer is followed by the
        // next without a pause.
        if (spent < CV_OPENAL_UPDATE_MS)
        {
            CV_Threading_SleepMilliseconds((uint32_t)(CV_OPENAL_UPDATE_MS - spent));
        }
    }
    // The last thing the thread does with the mixer. Shutdown waits for this before it frees
    // anything the thread could still be using.
    self->thread_running = false;
}

void OsprelOpenAL::Shutdown()
{
    CV_Core_Log(CV_LOG_WARNING, "Shutting down OpenAL..\n");
    if (!initialised)
    {
        return;
    }
    CV_Core_Log(CV_LOG_WARNING, "Stopping all channels...");
    Lock();
    for (int i = 0; i < channel_count; ++i)
    {
        StopChannel(&channels[i]);
    }
    StopMusicLocked();
    // The mutex must be free during the wait below. The thread may need it to finish its current
    // Update, and holding it here would leave both sides waiting.
    Unlock();
    CV_Threading_SleepMilliseconds(10);
    CV_Core_Log(CV_LOG_WARNING, "Waiting for update thread to exit..");
    // Ends the loop in UpdateThread and also keeps StartUpdateThread from starting a new thread
    // during the shutdown.
    stop_requested = true;
    while (thread_running)
    {
        CV_Threading_SleepMilliseconds(10);
    }
    Lock();
    CV_Core_Log(CV_LOG_WARNING, "Freeing channels...");
    for (int i = 0; i < channel_count; ++i)
    {
        OsprelChannel& channel = channels[i];
        CVI_CloseSoundStream(&channel.reader);
        alSourceStop(channel.source);
        // Detaches the static buffer, since OpenAL refuses to delete a buffer that a source still
        // uses. The buffers are deleted further down.
        alSourcei(channel.source, AL_BUFFER, 0);
        alDeleteSources(1, &channel.source);
        // The stream buffers are generated as one set on the first streamed play, so the first
        // name tells whether the set exists.
        if (channel.stream_buffers[0] != 0)
        {
            alDeleteBuffers(CV_OPENAL_STREAM_BUFFERS, channel.stream_buffers);
        }
        for (uint8_t* chunk : channel.stream_chunks)
        {
            free(chunk);
        }
    }
    if (music.source != 0)
    {
        // The source goes before its buffers, for the same reason as with the channels.
        alDeleteSources(1, &music.source);
    }
    if (music.buffers[0] != 0)
    {
        alDeleteBuffers(CV_OPENAL_STREAM_BUFFERS, music.buffers);
    }
    free(music.chunk);
    memset((void*)&music, 0, sizeof(music));
    // The AL buffers die with the context; the records go with them.
    for (OsprelSoundBuffer* record : buffers)
    {
        if (record->buffer != 0)
        {
            alDeleteBuffers(1, &record->buffer);
        }
        delete record;
    }
    buffers.Free();
    initialised = false;
    ReleaseDevice();
    Unlock();
    // Destroyed after the final Unlock. From here until the next Initialize there is no mutex to
    // take.
    CVI_DestroyMutexObject(mutex);
    mutex = nullptr;
    stop_requested = false;
}

// ---------------------------------------------------------------------------------------------------------
// Buffers.

OsprelSoundBuffer* OsprelOpenAL::CreateSoundBuffer(bool streamed)
{
    // The record is listed even if no AL buffer can be made for it; its buffer field then stays 0
    // and CreateStaticSound turns that into a failure. Streamed records get no buffer at all,
    // because each channel brings its own set.
    OsprelSoundBuffer* record = new OsprelSoundBuffer{0, 0, streamed};
    alGetError();
    Lock();
    buffers.Add(record);
    Unlock();
    if (initialised && !streamed)
    {
        alGenBuffers(1, &record->buffer);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR)
        {
            CV_Core_Report(CV_LOG_WARNING, "alGenBuffers failed for new static sound buffer (error %d).",
                           (int)error);
        }
    }
    return record;
}

OsprelSoundBuffer* OsprelOpenAL::CreateStaticSound(cv_sound_data_t* data)
{
    if (data == nullptr)
    {
        return nullptr;
    }
    OsprelSoundBuffer* record = CreateSoundBuffer(data->kind != CV_SOUND_DATA_PCM);
    record->format = data->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // For streamed data the record only carries the format. FillStreamBuffer reads the samples
    // later, piece by piece.
    if (record->streamed)
    {
        return record;
    }
    // Bytes in one frame: 16-bit stereo gives 2 * 2 = 4. Missing or negative values count as 2
    // bytes and 1 channel, so the remainder below never divides by zero.
    const size_t frame = (size_t)(data->bytes_per_sample > 0 ? data->bytes_per_sample : 2) *
                         (size_t)(data->channels > 0 ? data->channels : 1);
    // Very short sounds are padded with silence, in the caller's own sample data. With a frame of
    // 4 bytes the minimum is 2052, so a sound of 100 bytes grows to 2052.
    if (data->samples.size() < frame + 2048)
    {
        data->samples.resize(frame + 2048, 0);
    }
    // OpenAL takes whole frames only; a stray odd byte at the end is left out.
    const size_t size = data->samples.size() - data->samples.size() % frame;
    alGetError();
    alBufferData(record->buffer, record->format, data->samples.data(), (ALsizei)size, data->sample_rate);
    if (alGetError() != AL_NO_ERROR || record->buffer == 0)
    {
        // The record leaves the list before it is deleted, or Shutdown would delete it a second
        // time.
        Lock();
        const int index = buffers.IndexOf(record);
        if (index >= 0)
        {
            buffers.RemoveAt(index);
        }
        Unlock();
        if (record->buffer != 0)
        {
            alDeleteBuffers(1, &record->buffer);
        }
        delete record;
        return nullptr;
    }
    return record;
}

void OsprelOpenAL::FreeSound(OsprelSoundBuffer* record)
{
    if (record == nullptr)
    {
        return;
    }
    Lock();
    // The pointer is looked up by address before anything is read through it, so a record that was
    // already freed is reported and not touched.
    const int index = buffers.IndexOf(record);
    if (index < 0)
    {
        Unlock();
        CV_Core_Report(CV_LOG_WARNING, "OsprelOpenAL::FreeSound: Trying to free unexisting sound pointer %X",
                       (unsigned)(uintptr_t)record);
        return;
    }
    for (int i = 0; channels != nullptr && i < channel_count; ++i)
    {
        OsprelChannel* channel = &channels[i];
        // The match goes through the sound data's buffer pointer, so the caller must not clear
        // that pointer until this method has returned.
        if (RecordOf(channel) != record)
        {
            continue;
        }
        // A static sound that has already run out needs no stop; closing its reader and detaching
        // its buffer below is enough. A stream is stopped in any state, since its source may be
        // stopped while it still owns the channel.
        if (channel->id != 0 && (record->streamed || SourceState(channel->source) != AL_STOPPED))
        {
            StopChannel(channel);
        }
        CVI_CloseSoundStream(&channel->reader);
        // A buffer still attached to a source cannot be deleted.
        if (initialised && !record->streamed)
        {
            alSourceStop(channel->source);
            alSourcei(channel->source, AL_BUFFER, 0);
        }
    }
    // The index found above still holds, because the mutex was kept and StopChannel does not
    // change the list.
    buffers.RemoveAt(index);
    if (initialised && record->buffer != 0)
    {
        alDeleteBuffers(1, &record->buffer);
    }
    delete record;
    Unlock();
}

// ---------------------------------------------------------------------------------------------------------
// Channels.

OsprelChannel* OsprelOpenAL::AllocateChannel(bool streamed, bool use_reserved)
{
    const int n = channel_count;
    const int q = n / 4;
    const int r = use_reserved ? 0 : 2;
    OsprelChannel* taken = nullptr;
    if (streamed)
    {
        for (int i = n - q; i <= n - r - 1 && taken == nullptr; ++i)
        {
            OsprelChannel& channel = channels[i];
            // A stream's source can be idle while it waits for its first fill, so the id must be 0
            // as well. Static channels keep their id after the sound ends, and an idle source
            // alone makes them free.
            if (channel.source != 0 && channel.id == 0 && IsIdle(channel.source))
            {
                taken = &channel;
            }
        }
    }
    else
    {
        for (int i = 0; i <= n - q - r - 1 && taken == nullptr; ++i)
        {
            OsprelChannel& channel = channels[i];
            if (channel.source != 0 && IsIdle(channel.source))
            {
                taken = &channel;
            }
        }
    }
    if (taken != nullptr)
    {
        // Each play gets a new id, so a handle to the sound that used this channel before no
        // longer matches in FindChannel. Zero is kept out because it means no channel.
        taken->id = next_channel_id++;
        if (next_channel_id <= 0)
        {
            next_channel_id = 1;
        }
    }
    return taken;
}

OsprelChannel* OsprelOpenAL::FindChannel(int32_t id)
{
    if (id == 0 || !initialised)
    {
        return nullptr;
    }
    OsprelChannel* found = nullptr;
    Lock();
    for (int i = 0; i < channel_count && found == nullptr; ++i)
    {
        OsprelChannel* channel = &channels[i];
        // A stream is found even when its source is idle, as it may be waiting for data. A static
        // sound is lost to its handle as soon as its source has stopped.
        if (channel->id == id && channel->reader.data != nullptr &&
            (IsStreamed(channel) || !IsIdle(channel->source)))
        {
            found = channel;
        }
    }
    Unlock();
    // The mutex is free again on return, so the sound may end before the caller uses the pointer.
    // Callers lock and check the channel once more.
    return found;
}

int32_t OsprelOpenAL::PlaySound(cv_sound_t* sound, bool use_reserved, float volume, float pan, float pitch)
{
    if (!initialised || sound == nullptr || sound->data == nullptr || sound->data->buffer == nullptr)
    {
        return 0;
    }
    cv_sound_data_t* data = sound->data;
    OsprelSoundBuffer* record = (OsprelSoundBuffer*)data->buffer;
    Lock();
    OsprelChannel* channel = AllocateChannel(data->kind != CV_SOUND_DATA_PCM, use_reserved);
    if (channel == nullptr)
    {
        Unlock();
        return 0;
    }
    const ALuint source = channel->source;
    channel->volume = volume;
    // A static sound that ended by itself leaves its reader open, so the old one is closed before
    // the field is overwritten.
    CVI_CloseSoundStream(&channel->reader);
    channel->reader = CVI_OpenSoundStream(data);
    channel->stream_looping = false;
    // A stream stays in state 1 here, and the next Update fills its buffers and starts it. Static
    // sounds move on to state 2 further down.
    channel->state = 1;
    alSourceStop(source);
    alSourceRewind(source);
    // OpenAL allows this change only on a source that is not playing or paused, hence the stop
    // before it. Buffer 0 also lets a source that played a static buffer accept a queue.
    alSourcei(source, AL_BUFFER, 0);
    if (record->streamed)
    {
        if (channel->stream_buffers[0] == 0)
        {
            alGenBuffers(CV_OPENAL_STREAM_BUFFERS, channel->stream_buffers);
        }
    }
    else
    {
        alSourcei(source, AL_BUFFER, (ALint)record->buffer);
    }
    alSourcef(source, AL_GAIN, effect_gain * volume);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    // Panning moves the source sideways: a pan of -1 puts it at x = -4 and 0 leaves it in front.
    // OpenAL positions mono buffers only, so stereo sounds are not panned.
    alSource3f(source, AL_POSITION, pan * 4.0f, 0.0f, 0.1f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
    // No loss over distance, so a sound panned fully to one side is not quieter than one in the
    // middle.
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_PITCH, pitch);
    if (!record->streamed)
    {
        alSourcePlay(source);
        channel->state = 2;
    }
    // Copied under the mutex, because afterwards another thread may stop the sound and clear the
    // id.
    const int32_t id = channel->id;
    Unlock();
    if (record->streamed)
    {
        StartUpdateThread();
    }
    return id;
}

void OsprelOpenAL::StopChannel(OsprelChannel* channel)
{
    if (channel == nullptr)
    {
        return;
    }
    Lock();
    // A stream still waiting for its first fill is stopped too, or the next mixer step would start it.
    const bool prepared =
        initialised && channel->id != 0 && channel->state == 1 && channel->reader.data != nullptr;
    if (IsActive(channel) || prepared)
    {
        // Stopping comes first: UnqueueAll needs a stopped source, and a static buffer cannot be
        // detached from a playing one.
        alSourceStop(channel->source);
        if (IsStreamed(channel))
        {
            UnqueueAll(channel->source);
        }
        else
        {
            alSourcei(channel->source, AL_BUFFER, 0);
        }
        CVI_CloseSoundStream(&channel->reader);
        // With id 0 the old handle finds nothing, and a streamed channel can be claimed again.
        channel->id = 0;
        channel->state = 0;
    }
    Unlock();
}

// ---------------------------------------------------------------------------------------------------------
// Mixer step and streaming.

void OsprelOpenAL::Update(int32_t)
{
    Lock();
    if (!initialised)
    {
        Unlock();
        return;
    }
    last_update_time = Now();
    for (int i = 0; i < channel_count; ++i)
    {
        OsprelChannel* channel = &channels[i];
        const bool prepared = channel->state == 1 && channel->id != 0 && channel->reader.data != nullptr;
        if (!IsActive(channel) && !prepared)
        {
            continue;
        }
        // A static sound that has ended is left as it is. AllocateChannel reuses it once it finds
        // the source idle.
        if (!IsStreamed(channel) && SourceState(channel->source) == AL_STOPPED)
        {
            continue;
        }
        ServiceStream(channel);
    }
    ServiceMusic();
    Unlock();
}

void OsprelOpenAL::ServiceStream(OsprelChannel* channel)
{
    if (!IsStreamed(channel))
    {
        return;
    }
    const ALuint source = channel->source;
    // Usually one pass is enough. A looping stream found stopped is emptied and set to state 1 in
    // the first pass, then refilled and started in the second. The limit keeps a stream that
    // yields no data from looping here without end.
    for (int round = 0; round < 3; ++round)
    {
        if (channel->state == 1)
        {
            int filled = 0;
            for (int k = 0; k < CV_OPENAL_STREAM_BUFFERS; ++k)
            {
                if (FillStreamBuffer(channel, channel->stream_buffers[k]) != 0)
                {
                    break;
                }
                ++filled;
            }
            channel->state = 2;
            // With nothing filled the source is not started. After the rewind in PlaySound it is
            // not in the stopped state either, so the loop ends and the empty queue below closes
            // the channel.
            if (filled > 0)
            {
                alSourceQueueBuffers(source, filled, channel->stream_buffers);
                alSourcePlay(source);
            }
        }
        if (SourceState(source) != AL_STOPPED)
        {
            break;
        }
        // The end of the data, or starvation.
        channel->state = 1;
        alSourceStop(source);
        if (!channel->stream_looping)
        {
            alSourceRewind(source);
        }
        UnqueueAll(source);
        // A stream that does not loop ends here even if it merely starved with data left.
        if (!channel->stream_looping)
        {
            CVI_CloseSoundStream(&channel->reader);
            channel->id = 0;
            channel->state = 0;
            return;
        }
    }
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        // At the end of the data the buffer stays out of the queue and what is queued plays out.
        // The name is still in stream_buffers, so it is not lost.
        if (FillStreamBuffer(channel, buffer) != 0 && !channel->stream_looping)
        {
            break;
        }
        alSourceQueueBuffers(source, 1, &buffer);
    }
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    if (queued == 0)
    {
        alSourceStop(source);
        CVI_CloseSoundStream(&channel->reader);
        channel->id = 0;
        channel->state = 0;
    }
}

// The caller holds the mutex; the copy is from memory and short, so it keeps it (a reader closed by another
// thread in between would be read after it was freed).
int OsprelOpenAL::FillStreamBuffer(OsprelChannel* channel, ALuint buffer)
{
    if (!initialised)
    {
        return 1;
    }
    // Steps through the channel's chunks in a ring. Each chunk is allocated on first use and kept
    // for later sounds on the same channel.
    channel->current_chunk = (channel->current_chunk + 1) % CV_OPENAL_STREAM_BUFFERS;
    uint8_t*& chunk = channel->stream_chunks[channel->current_chunk];
    if (chunk == nullptr)
    {
        chunk = (uint8_t*)malloc(CV_OPENAL_STREAM_CHUNK);
        if (chunk == nullptr)
        {
            return 1;
        }
    }
    uint64_t got = CVI_ReadSoundStream(&channel->reader, chunk, CV_OPENAL_STREAM_CHUNK);
    if (got < CV_OPENAL_STREAM_CHUNK)
    {
        // A looping stream fills the rest of the chunk from its start, so the seam falls inside a
        // buffer and makes no gap. Otherwise the rest becomes silence: with 100 bytes left, those
        // 100 are followed by zeros up to the full chunk.
        if (channel->stream_looping)
        {
            CVI_RewindSoundStream(&channel->reader);
            got += CVI_ReadSoundStream(&channel->reader, chunk + got, CV_OPENAL_STREAM_CHUNK - got);
        }
        else if (got > 0)
        {
            memset(chunk + got, 0, (size_t)(CV_OPENAL_STREAM_CHUNK - got));
            got = CV_OPENAL_STREAM_CHUNK;
        }
    }
    if (got == 0)
    {
        return 1;
    }
    const OsprelSoundBuffer* record = RecordOf(channel);
    alBufferData(buffer, record != nullptr ? record->format : AL_FORMAT_MONO16, chunk, (ALsizei)got,
                 channel->reader.data != nullptr ? channel->reader.data->sample_rate : 0);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Music.

bool OsprelOpenAL::StartMusic(MusicDecoder* decoder, float gain, const char* name)
{
    if (!initialised || music.source == 0 || decoder == nullptr)
    {
        return false;
    }
    Lock();
    StopMusicLocked();
    if (music.buffers[0] == 0)
    {
        alGenBuffers(CV_OPENAL_STREAM_BUFFERS, music.buffers);
    }
    if (music.chunk == nullptr)
    {
        music.chunk = (uint8_t*)malloc(CV_OPENAL_STREAM_CHUNK);
    }
    snprintf(music.name, sizeof(music.name), "%s", name != nullptr ? name : "");
    music.decoder = decoder;
    music.failed = false;
    music.paused = false;
    music.gain = gain;
    // State 1 makes ServiceMusic do the initial fill and start the source.
    music.state = 1;
    alSourcef(music.source, AL_GAIN, gain);
    alSourcei(music.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(music.source, AL_ROLLOFF_FACTOR, 0.0f);
    alSource3f(music.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    // The first fill here: a track that cannot be decoded fails at once.
    ServiceMusic();
    // ServiceMusic sets the state back to 0 when the track fails, so the state tells the result.
    const bool playing = music.state != 0;
    Unlock();
    if (playing)
    {
        StartUpdateThread();
    }
    return playing;
}

// The caller holds the mutex. The failed flag is left alone, and buffers and chunk are kept for
// the next track.
void OsprelOpenAL::StopMusicLocked()
{
    if (initialised && music.source != 0 && music.state != 0)
    {
        alSourceStop(music.source);
        UnqueueAll(music.source);
        alSourcei(music.source, AL_BUFFER, 0);
    }
    music.state = 0;
    music.paused = false;
    music.decoder = nullptr;
}

void OsprelOpenAL::StopMusic()
{
    Lock();
    StopMusicLocked();
    Unlock();
}

void OsprelOpenAL::PauseMusic(bool paused)
{
    Lock();
    if (initialised && music.state != 0 && music.paused != paused)
    {
        music.paused = paused;
        if (paused)
        {
            alSourcePause(music.source);
        }
        else if (music.state == 2)
        {
            alSourcePlay(music.source);
        }
    }
    Unlock();
}

void OsprelOpenAL::SetMusicGain(float gain)
{
    Lock();
    music.gain = gain;
    if (initialised && music.source != 0)
    {
        alSourcef(music.source, AL_GAIN, gain);
    }
    Unlock();
}

bool OsprelOpenAL::IsMusicPlaying()
{
    Lock();
    // A paused track still counts as playing, because pausing does not change the state.
    const bool playing = music.state != 0 && !music.failed;
    Unlock();
    return playing;
}

// 1 filled, 0 nothing to play, -1 the track cannot be decoded.
int OsprelOpenAL::FillMusicBuffer(ALuint buffer)
{
    MusicDecoder* decoder = music.decoder;
    size_t total = 0;
    bool rewoundWithoutData = false;
    int idle = 0;
    while (total < CV_OPENAL_STREAM_CHUNK)
    {
        size_t got = 0;
        const int result = decoder->Read(music.chunk + total, CV_OPENAL_STREAM_CHUNK - total, &got);
        // Limits what the decoder reports to the room that is left, so total cannot run past the
        // chunk.
        got = got < CV_OPENAL_STREAM_CHUNK - total ? got : CV_OPENAL_STREAM_CHUNK - total;
        total += got;
        if (got > 0)
        {
            rewoundWithoutData = false;
        }
        // A decoder that keeps promising data without giving any would hold the mixer forever.
        idle = got == 0 ? idle + 1 : 0;
        // The 65th empty read in a row gives up. An error also discards what this chunk had
        // gathered so far.
        if (result < 0 || idle > 64)
        {
            return -1;
        }
        if (result == 0)
        {
            // The track loops forever; one that yields nothing from its start has no sound at all.
            if (rewoundWithoutData)
            {
                break;
            }
            if (!decoder->Rewind())
            {
                return -1;
            }
            rewoundWithoutData = true;
        }
    }
    if (total == 0)
    {
        return 0;
    }
    const int32_t rate = decoder->GetSampleRate();
    const int32_t channelCount = decoder->GetChannels();
    if (rate <= 0 || (channelCount != 1 && channelCount != 2))
    {
        return -1;
    }
    // Cuts to whole 16-bit frames: 4098 bytes of stereo become 4096.
    total -= total % (size_t)(2 * channelCount);
    alGetError();
    // OpenAL copies the samples, so the one chunk can serve all the music buffers in turn.
    alBufferData(buffer, channelCount == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, music.chunk,
                 (ALsizei)total, rate);
    return alGetError() == AL_NO_ERROR ? 1 : -1;
}

void OsprelOpenAL::ServiceMusic()
{
    if (!initialised || music.state == 0 || music.decoder == nullptr || music.paused)
    {
        return;
    }
    const ALuint source = music.source;
    bool failed = false;
    if (music.state == 1)
    {
        int filled = 0;
        for (int k = 0; k < CV_OPENAL_STREAM_BUFFERS; ++k)
        {
            const int result = FillMusicBuffer(music.buffers[k]);
            if (result < 0)
            {
                failed = true;
                break;
            }
            if (result == 0)
            {
                break;
            }
            ++filled;
        }
        // A track without any data is treated like one that cannot be decoded. If just some of the
        // buffers were filled, it starts with those.
        if (!failed && filled == 0)
        {
            failed = true;
        }
        if (!failed)
        {
            alSourceQueueBuffers(source, filled, music.buffers);
            alSourcePlay(source);
            music.state = 2;
        }
    }
    else
    {
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && !failed)
        {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source, 1, &buffer);
            const int result = FillMusicBuffer(buffer);
            if (result < 0)
            {
                failed = true;
            }
            else if (result > 0)
            {
                alSourceQueueBuffers(source, 1, &buffer);
            }
        }
        ALint queued = 0;
        alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
        // The track loops, so a queue that has run empty means no more data can be had, not a
        // normal end.
        if (!failed && queued == 0)
        {
            failed = true;
        }
        else if (!failed && SourceState(source) == AL_STOPPED)
        {
            // Starved between two steps: go on from what is queued.
            alSourcePlay(source);
        }
    }
    if (failed)
    {
        CV_Core_Log(CV_LOG_ERROR, "Music '%s' could not be decoded; music stopped.", music.name);
        // The failed flag is set after the stop, and the name survives it. The state is 0 from
        // here on, so later steps skip the music.
        StopMusicLocked();
        music.failed = true;
    }
}
