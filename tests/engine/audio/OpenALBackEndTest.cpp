// The OpenAL back end under the "null" output driver: sources, buffers, streaming, limits and the thread.
#include "AudioTestSupport.h"

#include <chrono>
#include <thread>

#include "cv/SoundImpOpenAL.h"

using namespace audiotest;

namespace
{
// Drives the OpenAL back end against a device the library really opens, and skips each test when
// there is none. Tests play through the back end pointer, then look at the result from the inside:
// the mixer's channel array, its buffer table, or the OpenAL source itself. The mixer has its own
// update thread, so tests either poll for an outcome or stop that thread and step the mixer by
// hand. A test that destroys the back end itself must set the pointer to null, or TearDown would
// use it again.
class OpenALBackEndTest : public AudioFixture
{
  protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        imp = SoundImpOpenAL::GetInstance();
        if (!imp->Initialize(nullptr, nullptr))
        {
            // TearDown still runs after a skip and imp still holds the old address here, which is
            // why TearDown also asks PeekInstance.
            SoundImpOpenAL::DestroyInstance();
            GTEST_SKIP() << "no OpenAL device";
        }
        mixer = OsprelOpenAL::Get();
        CVI_SetSoundImplementation(imp);
    }

    void TearDown() override
    {
        if (imp != nullptr && SoundImpOpenAL::PeekInstance() != nullptr)
        {
            // Order matters: the audio state is reset while the back end still exists, then the
            // back end shuts down, and its instance goes last.
            CVI_ResetAudioForTests();
            imp->Shutdown();
            SoundImpOpenAL::DestroyInstance();
        }
        AudioFixture::TearDown();
    }

    // A mono 22050 Hz sound of the given length.
    cv_sound_t* Load(const std::string& name, uint32_t bytes = 44100)
    {
        WavSpec spec;
        // The samples field counts bytes, not frames: 44100 bytes of 16-bit mono at 22050 Hz last
        // one second.
        spec.samples = bytes;
        AddWav(name + ".wav", spec);
        return CV_Audio_LoadSound(name.c_str());
    }

    // Finds a channel by the id a play returned. Slots are reused under new ids, so null means
    // that this play no longer owns a slot, even if the slot itself is busy.
    OsprelChannel* ChannelOf(int64_t id)
    {
        for (int i = 0; i < mixer->channel_count; ++i)
        {
            if (mixer->channels[i].id == id)
            {
                return &mixer->channels[i];
            }
        }
        return nullptr;
    }

    // Needs a pointer into the mixer's array; the index tells which range of sources a sound was
    // given.
    int IndexOf(const OsprelChannel* channel) { return (int)(channel - mixer->channels); }

    // Polls every 5 ms and tests once more after the last sleep, so a condition that turns true
    // during that sleep still counts. The limit adds up requested sleeps, so the real wait can be
    // longer on a busy machine.
    template <typename F> bool WaitFor(F condition, int milliseconds = 2000)
    {
        for (int waited = 0; waited < milliseconds; waited += 5)
        {
            if (condition())
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }

    SoundImpOpenAL* imp = nullptr;
    OsprelOpenAL* mixer = nullptr;
};

TEST_F(OpenALBackEndTest, StartsItsThreadAndShutdownWaitsForIt)
{
    EXPECT_STREQ(imp->GetName(), "OpenAL SoundImplementation");
    EXPECT_EQ(mixer->channel_count, CV_OPENAL_CHANNELS);
    EXPECT_TRUE(mixer->thread_running);
    const int before = mixer->thread_rounds;
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int rounds = mixer->thread_rounds - before;
    // A loaded machine may wake this thread late: the bound counts the time that really passed.
    const int elapsed = (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    // One round every 80 ms (about six in half a second; rounds in quick pairs would give twice as many).
    EXPECT_GE(rounds, 2);
    // For exactly 500 ms the bound is 500 / 80 + 2 = 8, which leaves room for rounding at both
    // ends but rejects the 12 or so rounds that pairs would give.
    EXPECT_LE(rounds, elapsed / 80 + 2) << elapsed << " ms";
    imp->Shutdown();
    EXPECT_FALSE(mixer->thread_running);
    EXPECT_FALSE(mixer->initialised);
    EXPECT_EQ(CountLines("Shutting down OpenAL.."), 1);
    EXPECT_EQ(CountLines("Waiting for update thread to exit.."), 1);
    EXPECT_EQ(CountLines("Freeing channels..."), 1);
    SoundImpOpenAL::DestroyInstance();
    // Tells TearDown that there is nothing left to shut down.
    imp = nullptr;
}

TEST_F(OpenALBackEndTest, FortySixEffectSourcesAtOnce)
{
    g_cvRun.print_reference_count_changes = 0;
    std::vector<cv_sound_t*> sounds;
    for (int i = 0; i < 47; ++i)
    {
        sounds.push_back(Load("fx" + std::to_string(i), 4 * 44100)); // 4 s: none ends during the test
        ASSERT_NE(sounds.back()->data, nullptr);
    }
    int started = 0;
    for (int i = 0; i < 46; ++i)
    {
        const int64_t id = imp->PlaySound(sounds[i], 1.0f, 0.0f, 1.0f);
        if (id != 0)
        {
            ++started;
            // Effects take indexes 0 to 45; a higher one would eat into the sources kept for
            // streamed sounds.
            EXPECT_LT(IndexOf(ChannelOf(id)), 46);
        }
    }
    EXPECT_EQ(started, 46);
    // All 46 effect sources are still busy, so the play gives 0 and does not cut off a running
    // sound.
    EXPECT_EQ(imp->PlaySound(sounds[46], 1.0f, 0.0f, 1.0f), 0);
}

TEST_F(OpenALBackEndTest, FinishedSourceIsTakenOverWithoutAStop)
{
    cv_sound_t* blip = Load("blip", 100);
    ASSERT_NE(blip->data, nullptr);
    // 100 bytes become one frame plus 2048 bytes of silence.
    EXPECT_EQ(blip->data->samples.size(), 2u + 2048u);
    EXPECT_EQ(blip->data_size, 2050);
    const int64_t first = imp->PlaySound(blip, 1.0f, 0.0f, 1.0f);
    ASSERT_NE(first, 0);
    OsprelChannel* channel = ChannelOf(first);
    ASSERT_TRUE(WaitFor([&] { return !imp->IsChannelPlaying(first); }));
    // Setting the volume of a finished channel does nothing.
    imp->SetChannelVolume(first, 0.25f);
    // Still the volume of the play, not 0.25: the finished id no longer accepts changes.
    EXPECT_FLOAT_EQ(channel->volume, 1.0f);

    g_cvRun.print_reference_count_changes = 0;
    int started = 0;
    for (int i = 0; i < 46; ++i)
    {
        if (imp->PlaySound(Load("long" + std::to_string(i)), 1.0f, 0.0f, 1.0f) != 0)
        {
            ++started;
        }
    }
    EXPECT_EQ(started, 46);
    // The 46 new sounds need every effect source, including the one the blip ended on. Nobody
    // called StopChannel for it, so a new id in that slot shows that a finished source is
    // reclaimed by the next play.
    EXPECT_NE(channel->id, first);
}

TEST_F(OpenALBackEndTest, ChannelOperationsReachTheSource)
{
    cv_sound_t* sound = Load("tone");
    imp->SetSoundEffectVolume(0.5f);
    const int64_t id = imp->PlaySound(sound, 0.8f, 0.5f, 1.0f);
    ASSERT_NE(id, 0);
    const ALuint source = ChannelOf(id)->source;
    ALfloat value = 0.0f;
    alGetSourcef(source, AL_GAIN, &value);
    // Gain is channel volume times effect volume: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(value, 0.4f);
    ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
    alGetSource3f(source, AL_POSITION, &x, &y, &z);
    // Pan is scaled by 4 onto the x axis: 0.5 gives 2, and -1 below gives -4.
    EXPECT_FLOAT_EQ(x, 2.0f);
    imp->SetChannelPan(id, -1.0f);
    alGetSource3f(source, AL_POSITION, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, -4.0f);
    imp->SetChannelVolume(id, 2.0f);
    alGetSourcef(source, AL_GAIN, &value);
    // The channel volume of 2.0 is capped at 1.0 before the effect volume is applied, so the gain
    // is 1.0 * 0.5.
    EXPECT_FLOAT_EQ(value, 0.5f);
    imp->SetChannelFrequency(id, 1.25f);
    alGetSourcef(source, AL_PITCH, &value);
    EXPECT_FLOAT_EQ(value, 1.25f);
    imp->SetChannelLooping(id, true);
    ALint looping = 0;
    alGetSourcei(source, AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);
    imp->PauseChannel(id, true);
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PAUSED);
    // A paused channel still counts as playing; otherwise its source could be handed to another
    // sound and the resume below would fail.
    EXPECT_TRUE(imp->IsChannelPlaying(id));
    imp->PauseChannel(id, false);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    imp->StopChannel(id);
    EXPECT_FALSE(imp->IsChannelPlaying(id));
    // Stopping also clears the id, so a later call with the old id finds no channel.
    EXPECT_EQ(ChannelOf(id), nullptr);
}

TEST_F(OpenALBackEndTest, Mp3PlaceholderPlaysSilenceFromTheStreamedRange)
{
    AddFile("music/theme.mp3", MakeSilentMp3(4, false));
    cv_sound_t* theme = CV_Audio_LoadSound("music/theme");
    ASSERT_NE(theme->data, nullptr);
    EXPECT_FLOAT_EQ(theme->duration, 1.0f);
    const int64_t id = imp->PlaySound(theme, 1.0f, 0.0f, 1.0f);
    ASSERT_NE(id, 0);
    const int index = IndexOf(ChannelOf(id));
    // Indexes 48 to 61 serve streamed sounds, apart from the effects at 0 to 45. The placeholder
    // has no samples of its own, yet it takes a source here and ends by itself.
    EXPECT_GE(index, 48);
    EXPECT_LE(index, 61);
    EXPECT_TRUE(WaitFor([&] { return !imp->IsChannelPlaying(id); }));
}

TEST_F(OpenALBackEndTest, StreamedDataWithoutSamplesEndsAtTheFirstMixerStep)
{
    cv_sound_t* sound = CV_Audio_GetSoundWithCacheMode("stream", CV_SOUND_CACHE_NOTHING);
    // The record is filled by hand, so no file or reader is involved and the stream has a format
    // but no samples.
    sound->data = new cv_sound_data_t();
    sound->data->kind = CV_SOUND_DATA_STREAMED;
    sound->data->channels = 2;
    sound->data->bytes_per_sample = 2;
    sound->data->sample_rate = 44100;
    ASSERT_TRUE(imp->LoadSound(sound, sound->data, "stream.bin"));
    EXPECT_TRUE(((OsprelSoundBuffer*)sound->data->buffer)->streamed);

    // A prepared stream that is stopped before its first fill stays stopped.
    mixer->stop_requested = true;
    while (mixer->thread_running)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int64_t first = imp->PlaySound(sound, 1.0f, 0.0f, 1.0f);
    ASSERT_NE(first, 0);
    OsprelChannel* channel = ChannelOf(first);
    EXPECT_GE(IndexOf(channel), 48);
    // State 1 is a stream that is prepared but not yet filled; it already counts as playing.
    EXPECT_EQ(channel->state, 1);
    EXPECT_TRUE(imp->IsChannelPlaying(first));
    imp->StopChannel(first);
    EXPECT_EQ(channel->id, 0);
    // A mixer step after the stop must not pick the channel up again and start it.
    mixer->Update(0);
    EXPECT_EQ(channel->id, 0);

    const int64_t second = imp->PlaySound(sound, 1.0f, 0.0f, 1.0f);
    ASSERT_NE(second, 0);
    // This first step finds no samples to queue, so the channel ends instead of waiting for data
    // forever.
    mixer->Update(80);
    EXPECT_FALSE(imp->IsChannelPlaying(second));
    mixer->stop_requested = false;
}

TEST_F(OpenALBackEndTest, FreeingAPlayingSoundStopsItsChannel)
{
    cv_sound_t* sound = Load("gone");
    const int64_t id = imp->PlaySound(sound, 1.0f, 0.0f, 1.0f);
    ASSERT_TRUE(imp->IsChannelPlaying(id));
    const int buffers = mixer->buffers.Count();
    CV_Audio_ReleaseSound(sound);
    EXPECT_EQ(sound->data, nullptr);
    // The channel has to stop before its buffer goes, because OpenAL refuses to delete a buffer
    // that is still attached to a source.
    EXPECT_FALSE(imp->IsChannelPlaying(id));
    EXPECT_EQ(mixer->buffers.Count(), buffers - 1);
    // A buffer on the stack that the mixer did not create. FreeSound must recognise it by its
    // absence from the table and report it; deleting it would be undefined behaviour.
    OsprelSoundBuffer stray = {AL_FORMAT_MONO16, 0, false};
    mixer->FreeSound(&stray);
    EXPECT_EQ(CountLines("OsprelOpenAL::FreeSound: Trying to free unexisting sound pointer"), 1);
}

TEST_F(OpenALBackEndTest, ThroughTheSubTable)
{
    cv_sound_t* sound = Load("table", 2000);
    const cv_sound_channel_t channel = CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f);
    ASSERT_NE(channel, 0u);
    EXPECT_TRUE(CV_Audio_IsSoundPlaying(channel));
    // About 45 ms of sound: gone well within a second.
    EXPECT_TRUE(WaitFor([&] { return !CV_Audio_IsSoundPlaying(channel); }));
    // The finished play has also left the shared channel list, not just the mixer.
    EXPECT_EQ(CVI_GetAudioState()->channel_count, 0);
}

TEST_F(OpenALBackEndTest, SoundsLoadedWhileSilentGetBuffersWhenTheBackEndStarts)
{
    // Takes down the back end that SetUp started, so that the sound below is loaded under the
    // silent one.
    imp->Shutdown();
    SoundImpOpenAL::DestroyInstance();
    CVI_SetSoundImplementation(SoundImplementationNull::GetInstance());
    cv_sound_t* sound = Load("early");
    ASSERT_NE(sound->data, nullptr);
    // The silent back end keeps the samples but makes no OpenAL buffer.
    EXPECT_EQ(sound->data->buffer, nullptr);

    ASSERT_TRUE(CVI_AudioStartBackEnd(nullptr));
    // The old pointer died with DestroyInstance, so the new instance has to be fetched.
    imp = SoundImpOpenAL::PeekInstance();
    EXPECT_EQ(CVI_GetSoundImplementation(), imp);
    ASSERT_NE(sound->data, nullptr);
    // Starting the back end must give buffers to sounds loaded earlier, or they would stay mute
    // until their next reload.
    EXPECT_NE(sound->data->buffer, nullptr);
    EXPECT_NE(CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f), 0u);

    CVI_AudioStopBackEnd();
    EXPECT_EQ(SoundImpOpenAL::PeekInstance(), nullptr);
    EXPECT_EQ(CVI_GetSoundImplementation(), SoundImplementationNull::GetInstance());
    // Stopping drops the buffer but keeps the sound data, so the sound can get a new buffer at the
    // next start.
    EXPECT_EQ(sound->data->buffer, nullptr);
    imp = nullptr;
}
} // namespace
