// Music through the OpenAL back end: MP3 decoded by libmpg123 and streamed, looping, volume, pause, restart
// and what happens to tracks that cannot be decoded.
#include "AudioTestSupport.h"

#include <chrono>
#include <thread>

#include "cv/MusicDecoder.h"
#include "cv/SoundImpOpenAL.h"

using namespace audiotest;

namespace
{
// Gives 4096 bytes of 48 kHz stereo per read (a stream buffer takes 16 reads), then fails after a set number.
class FakeDecoder : public MusicDecoder
{
  public:
    // Static because the factory creates the decoder and the test never holds the instance. A
    // negative value means that reads never fail.
    static int failAfterReads;
    bool Open(const uint8_t*, size_t) override { return true; }
    int Read(uint8_t* destination, size_t capacity, size_t* got) override
    {
        // With a limit of 50, reads 1 to 50 succeed and the 51st fails. A negative limit skips the
        // counter altogether.
        if (failAfterReads >= 0 && reads++ >= failAfterReads)
        {
            *got = 0;
            return -1;
        }
        const size_t n = capacity < 4096 ? capacity : 4096;
        memset(destination, 0x40, n);
        *got = n;
        // The end of the track is never reported, so a stream from this decoder runs on until it
        // is stopped or a read fails.
        return 1;
    }
    bool Rewind() override { return true; }
    int32_t GetSampleRate() override { return 48000; }
    int32_t GetChannels() override { return 2; }
    int reads = 0;
};
int FakeDecoder::failAfterReads = -1;

MusicDecoder* MakeFake()
{
    return new FakeDecoder();
}

// These tests run the real OpenAL back end in place of the recording one, with its mixer streaming
// in the background. That is why they sleep or poll in real time where streaming matters, and use
// the test clock only for fades driven by the frame update. Each test gets a new back end
// instance, and without an audio device the tests are skipped.
class MusicPlayerTest : public AudioFixture
{
  protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        imp = SoundImpOpenAL::GetInstance();
        if (!imp->Initialize(nullptr, nullptr))
        {
            // TearDown runs even after a skip. With the instance gone, PeekInstance returns null
            // there and the OpenAL part is passed over.
            SoundImpOpenAL::DestroyInstance();
            GTEST_SKIP() << "no OpenAL device";
        }
        mixer = OsprelOpenAL::Get();
        CVI_SetSoundImplementation(imp);
        // At 1152 samples a frame and 44100 Hz, 20 frames last about 0.52 s and 10 frames about
        // 0.26 s.
        AddFile("music/a.mp3", MakeSilentMp3(20, true));
        AddFile("music/b.mp3", MakeSilentMp3(10, false));
        a = CV_Audio_LoadSound("music/a");
        b = CV_Audio_LoadSound("music/b");
    }

    void TearDown() override
    {
        if (SoundImpOpenAL::PeekInstance() != nullptr)
        {
            CVI_ResetAudioForTests();
            imp->Shutdown();
            SoundImpOpenAL::DestroyInstance();
        }
        // The factory and the failure limit outlive the fixture, so a fake decoder left in place
        // would leak into the next test.
        CVI_SetMusicDecoderFactory(nullptr);
        FakeDecoder::failAfterReads = -1;
        AudioFixture::TearDown();
    }

    // Asks OpenAL itself, since the source can run dry and stop for a moment while the player
    // still counts the music as playing.
    ALint SourceState()
    {
        ALint state = 0;
        alGetSourcei(mixer->music.source, AL_SOURCE_STATE, &state);
        return state;
    }

    SoundImpOpenAL* imp = nullptr;
    OsprelOpenAL* mixer = nullptr;
    cv_sound_t* a = nullptr;
    cv_sound_t* b = nullptr;
};

TEST_F(MusicPlayerTest, Mp3IsDecodedStreamedAndLoopsForever)
{
    ASSERT_NE(a->data, nullptr);
    imp->PlayMusic(a, 1.0f);
    ASSERT_TRUE(imp->IsMusicPlaying());
    EXPECT_EQ(mixer->music.state, 2);
    ALint queued = 0;
    alGetSourcei(mixer->music.source, AL_BUFFERS_QUEUED, &queued);
    // PlayMusic fills and queues all the stream buffers before it returns.
    EXPECT_EQ(queued, CV_OPENAL_STREAM_BUFFERS);
    EXPECT_EQ(SourceState(), AL_PLAYING);
    // The track lasts about half a second; the stream goes on well past it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(imp->IsMusicPlaying());
    // A source starved for a moment on a busy machine is started again by the next mixer round.
    bool playing = false;
    // Allows up to 50 * 20 ms, one second, for the restart.
    for (int i = 0; i < 50 && !playing; ++i)
    {
        playing = SourceState() == AL_PLAYING;
        if (!playing)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_TRUE(playing);
    EXPECT_EQ(CountLines("could not be decoded"), 0);
    imp->StopMusic();
    EXPECT_FALSE(imp->IsMusicPlaying());
    EXPECT_EQ(SourceState(), AL_STOPPED);
}

TEST_F(MusicPlayerTest, SameTrackRestartsWithoutReadingTheFileAgain)
{
    imp->PlayMusic(a, 1.0f);
    imp->PlayMusic(a, 1.0f);
    EXPECT_TRUE(imp->IsMusicPlaying());
    // The instance is new for each test, so the count starts at zero. Playing the same track again
    // leaves it at 1, and the change to another track makes it 2.
    EXPECT_EQ(imp->GetMusicFileReads(), 1);
    imp->PlayMusic(b, 1.0f);
    EXPECT_TRUE(imp->IsMusicPlaying());
    EXPECT_EQ(imp->GetMusicFileReads(), 2);
    EXPECT_EQ(imp->GetMusicSound(), b);
}

TEST_F(MusicPlayerTest, GainIsMusicVolumeTimesEffectVolume)
{
    imp->SetSoundEffectVolume(0.5f);
    imp->PlayMusic(a, 0.8f);
    // 0.8 * 0.5 = 0.4, checked both in the player and on the OpenAL source.
    EXPECT_FLOAT_EQ(imp->GetMusicGain(), 0.4f);
    ALfloat gain = 0.0f;
    alGetSourcef(mixer->music.source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.4f);
    // A new effect volume reaches music that is already playing, without another PlayMusic call.
    imp->SetSoundEffectVolume(1.0f);
    EXPECT_FLOAT_EQ(imp->GetMusicGain(), 0.8f);
    imp->SetMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(imp->GetMusicGain(), 0.25f);
}

TEST_F(MusicPlayerTest, PauseAndResume)
{
    imp->PlayMusic(a, 1.0f);
    imp->PauseMusic(true);
    EXPECT_TRUE(imp->IsMusicPaused());
    EXPECT_EQ(SourceState(), AL_PAUSED);
    // Gives the mixer time to run. It restarts starved sources, and must not take a paused one for
    // starved.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(SourceState(), AL_PAUSED);
    imp->PauseMusic(false);
    EXPECT_EQ(SourceState(), AL_PLAYING);
    // Pausing while nothing plays changes nothing.
    imp->StopMusic();
    imp->PauseMusic(true);
    EXPECT_FALSE(imp->IsMusicPaused());
}

TEST_F(MusicPlayerTest, UndecodableTrackStopsTheMusicWithALogLine)
{
    std::vector<uint8_t> noise(5000);
    for (size_t i = 0; i < noise.size(); ++i)
    {
        // A fixed pattern keeps the test repeatable. Each byte is 37 more than the last, modulo
        // 256, so 0xFF is always followed by 0x24 and no MPEG frame sync can appear.
        noise[i] = (uint8_t)(i * 37 + 11);
    }
    AddFile("music/noise.mp3", noise);
    cv_sound_t* bad = CV_Audio_LoadSound("music/noise");
    // Loading accepts the file, so the bad data comes to light only when it is played.
    ASSERT_NE(bad->data, nullptr);
    imp->PlayMusic(a, 1.0f);
    // Starting from a playing track shows that the failure also ends the old music.
    imp->PlayMusic(bad, 1.0f);
    EXPECT_FALSE(imp->IsMusicPlaying());
    EXPECT_EQ(CountLines("Music 'music/noise.mp3' could not be decoded; music stopped."), 1);
    EXPECT_NE(SourceState(), AL_PLAYING);
}

// A cut file is told apart from a whole one by its last frame, or by the length its encoder's header gives.
TEST(Mp3CutShort, TheLastFrameOrTheEncodersLengthTellsACutFile)
{
    const std::vector<uint8_t> whole = MakeSilentMp3(20, true);
    // The encoder's header in the first frame, after the 32 bytes of stereo side information: frames and bytes.
    std::vector<uint8_t> declared = whole;
    const uint8_t info[] = {'I', 'n', 'f', 'o', 0, 0, 0, 3, 0, 0, 0, 20};
    // Offset 36 is the 4-byte frame header plus the side information. The flag value 3 says that
    // both a frame count, here 20, and a byte count follow.
    std::copy(info, info + sizeof(info), declared.begin() + 36);
    const uint32_t bytes = (uint32_t)declared.size();
    // The byte count is big-endian: 20 * 417 = 8340 is written as 00 00 20 94. It goes to offset
    // 48, right after the 12 bytes above.
    const uint8_t length[] = {(uint8_t)(bytes >> 24), (uint8_t)(bytes >> 16), (uint8_t)(bytes >> 8), (uint8_t)bytes};
    std::copy(length, length + 4, declared.begin() + 48);
    // A 10-byte ID3v2 header that declares 5 bytes of content, so the first frame starts at offset
    // 15.
    std::vector<uint8_t> tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 5, 1, 2, 3, 4, 5};
    tagged.insert(tagged.end(), whole.begin(), whole.end());
    std::vector<uint8_t> withId3v1 = whole;
    withId3v1.insert(withId3v1.end(), {'T', 'A', 'G'});
    // An ID3v1 tag is 128 bytes long: the three letters and 125 more.
    withId3v1.resize(withId3v1.size() + 125, 0);
    // Takes the vector by value, so the source stays whole for the other cases.
    auto cut = [](std::vector<uint8_t> bytes, size_t size)
    {
        bytes.resize(size);
        return bytes;
    };
    // 417 * 7 = 2919 bytes end exactly on a frame boundary. With the encoder's length of 8340 that
    // is known to be a cut, but without it nothing in the file gives the cut away, so false is
    // expected.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool cutShort;
    } cases[] = {
        {"whole", whole, false},
        {"whole, with an ID3v2 tag", tagged, false},
        {"whole, with an ID3v1 tag", withId3v1, false},
        {"whole, with the encoder's length", declared, false},
        {"cut inside a frame", cut(whole, 417 * 7 + 100), true},
        {"cut inside a header", cut(whole, 417 * 7 + 2), true},
        {"cut inside a frame after an ID3v2 tag", cut(tagged, 15 + 417 * 3 + 10), true},
        {"cut between frames, shorter than its encoder says", cut(declared, 417 * 7), true},
        {"cut between frames, without the encoder's length", cut(whole, 417 * 7), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CVI_IsMp3CutShort(c.bytes.data(), c.bytes.size()), c.cutShort);
    }
}

TEST_F(MusicPlayerTest, ACutTrackPlaysAndIsToldInTheLog)
{
    std::vector<uint8_t> bytes = MakeSilentMp3(20, true);
    // Six whole frames and 200 bytes of the seventh.
    bytes.resize(417 * 6 + 200);
    AddFile("music/cut.mp3", bytes);
    cv_sound_t* cut = CV_Audio_LoadSound("music/cut");
    ASSERT_NE(cut->data, nullptr);
    imp->PlayMusic(cut, 1.0f);
    EXPECT_TRUE(imp->IsMusicPlaying());
    EXPECT_EQ(CountLines("Music 'music/cut.mp3' is cut short (damaged); it plays up to where it ends."), 1);
    imp->PlayMusic(a, 1.0f);
    EXPECT_EQ(CountLines("is cut short"), 1) << "a whole track is not reported";
}

TEST_F(MusicPlayerTest, DecodeFailureMidStreamStopsTheMusic)
{
    CVI_SetMusicDecoderFactory(MakeFake);
    // At 16 reads a buffer, 50 reads fill three buffers and the failure comes on the third read of
    // the fourth. The music therefore starts normally and breaks off during a later refill.
    FakeDecoder::failAfterReads = 50;
    imp->PlayMusic(a, 1.0f);
    EXPECT_TRUE(imp->IsMusicPlaying());
    bool stopped = false;
    // Polls for up to 200 * 20 ms, four seconds, as the failure is met in the background while
    // streaming.
    for (int i = 0; i < 200 && !stopped; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stopped = !imp->IsMusicPlaying();
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(CountLines("Music 'music/a.mp3' could not be decoded; music stopped."), 1);
}

TEST_F(MusicPlayerTest, MissingFileIsReported)
{
    // This cache mode hands back a sound object although the file does not exist, so the error is
    // raised by PlayMusic.
    cv_sound_t* ghost = CV_Audio_GetSoundWithCacheMode("music/ghost", CV_SOUND_CACHE_NOTHING);
    imp->PlayMusic(ghost, 1.0f);
    EXPECT_FALSE(imp->IsMusicPlaying());
    EXPECT_EQ(
        CountLines("AVAudioPlaySound: Error loading av audio data for 'music/ghost' from 'music/ghost'"), 1);
    imp->PlayMusic(nullptr, 1.0f);
    EXPECT_FALSE(imp->IsMusicPlaying());
}

TEST_F(MusicPlayerTest, TheFrameUpdateStartsAndFadesTheTrack)
{
    CV_Audio_PlayMusic(a, 0.5f, 0.0f);
    // PlayMusic only notes the request, and this update hands it to the back end.
    CVI_UpdateAudio();
    EXPECT_TRUE(imp->IsMusicPlaying());
    EXPECT_FLOAT_EQ(imp->GetMusicGain(), 0.5f);
    CV_Audio_StopMusic(0.5f);
    // The fade follows the test clock, so moving it past the 0.5 s replaces a real wait.
    AdvanceMilliseconds(600);
    CVI_UpdateAudio();
    EXPECT_FALSE(imp->IsMusicPlaying());
    EXPECT_EQ(CV_Audio_GetCurrentMusic(), nullptr);
}
} // namespace
