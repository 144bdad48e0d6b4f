// WAV reader, reader choice by extension and the channel read position.
#include "AudioTestSupport.h"

#include "cv/SoundReader.h"

using namespace audiotest;

namespace
{
// Feeds generated files through the sound table into the reader and checks what comes out: the
// parsed format, the chosen file name, or a refusal with its log line. Some tests go past the
// table and call the wave parser or the stream functions directly. The fixture's recording back
// end takes the finished data and can be told to refuse it, which must fail the load as well.
class SoundReaderTest : public AudioFixture
{
};

struct WavCase
{
    const char* label;
    WavSpec spec;
    const char* message; // expected report; null: accepted
};

// Starts from the default valid file and changes a few fields, so each table row shows just what
// sets it apart. The parameter is a plain function pointer, so the lambdas cannot capture
// anything.
WavSpec With(void (*change)(WavSpec&))
{
    WavSpec spec;
    change(spec);
    return spec;
}

// The tag rows show that the data tag passes in all lower or all upper case but not mixed. In the
// last row a stereo 16-bit frame takes 4 bytes, so a byte rate of 3 could not carry even one frame
// per second.
const WavCase kWavCases[] = {
    {"mono", With([](WavSpec& s) { s.channels = 1; }), nullptr},
    {"stereo 44100", With([](WavSpec& s) { s.channels = 2, s.rate = 44100, s.samples = 17640; }), nullptr},
    {"upper-case tag", With([](WavSpec& s) { s.tag = "DATA"; }), nullptr},
    {"8-bit", With([](WavSpec& s) { s.bits = 8; }), "sample bit count is not 16"},
    {"mixed-case tag", With([](WavSpec& s) { s.tag = "Data"; }), "invalid header (DATA)"},
    {"no RIFF", With([](WavSpec& s) { s.riff = "RIFX"; }), "invalid header (RIFF)"},
    {"no fmt", With([](WavSpec& s) { s.fmt = "fmt_"; }), "invalid header (fmt )"},
    {"float samples", With([](WavSpec& s) { s.format = 3; }), "is not PCM"},
    {"six channels", With([](WavSpec& s) { s.channels = 6; }), "6 channels"},
    {"absurd size", With([](WavSpec& s) { s.declared = 0xFFFFFFF0ll; }), "is too large"},
    {"sample rate 0", With([](WavSpec& s) { s.rate = 0; }), "sample rate 0 (byte rate 0) is not valid"},
    {"byte rate 0", With([](WavSpec& s) { s.byteRate = 0; }), "sample rate 22050 (byte rate 0) is not valid"},
    {"byte rate below one frame", With([](WavSpec& s) { s.channels = 2, s.byteRate = 3; }),
     "(byte rate 3) is not valid"},
};

TEST_F(SoundReaderTest, WavTableOfGoodAndBrokenFiles)
{
    for (const WavCase& item : kWavCases)
    {
        SCOPED_TRACE(item.label);
        // The label makes each name unique, so every case gets its own record and its own failure
        // line.
        const std::string name = std::string("w/") + item.label;
        AddWav(name + ".wav", item.spec);
        const int before = CountLines("SoundReader - PCM");
        cv_sound_t* sound = CV_Audio_LoadSound(name.c_str());
        ASSERT_NE(sound, nullptr);
        if (item.message == nullptr)
        {
            ASSERT_NE(sound->data, nullptr);
            EXPECT_EQ(sound->data->kind, CV_SOUND_DATA_PCM);
            EXPECT_EQ(sound->data->channels, item.spec.channels);
            EXPECT_EQ(sound->data->bytes_per_sample, 2);
            EXPECT_EQ(sound->data->sample_rate, item.spec.rate);
            EXPECT_EQ(sound->data_size, (int32_t)item.spec.samples);
            // For the 44100 Hz stereo row this is 17640 / (44100 * 2 * 2) = 0.1 seconds.
            EXPECT_FLOAT_EQ(sound->duration,
                            (float)item.spec.samples / (item.spec.rate * 2 * item.spec.channels));
            EXPECT_EQ(std::string(sound->file_name), name + ".wav");
            // An accepted file adds no reader message.
            EXPECT_EQ(CountLines("SoundReader - PCM"), before);
        }
        else
        {
            EXPECT_EQ(sound->data, nullptr);
            // The log is not cleared between cases, so each message fragment in the table must
            // match one case only. That is why the two rows with byte rate 0 also name the sample
            // rate.
            EXPECT_EQ(CountLines(item.message), 1);
            EXPECT_EQ(CountLines("Failed to load sound '" + name + "'."), 1);
        }
    }
}

TEST_F(SoundReaderTest, CanonicalStereoDurationFollowsTheByteRate)
{
    WavSpec spec;
    spec.channels = 2;
    spec.rate = 44100;
    spec.samples = 44100 * 4; // one second
    AddWav("music/one.wav", spec);
    cv_sound_t* sound = CV_Audio_LoadSound("music/one");
    ASSERT_NE(sound->data, nullptr);
    EXPECT_FLOAT_EQ(sound->duration, 1.0f);
}

TEST_F(SoundReaderTest, DeclaredSizePastTheEndReadsWhatTheFileHolds)
{
    WavSpec spec;
    spec.samples = 1000;
    spec.declared = 1u << 20;
    AddWav("short.wav", spec);
    cv_sound_t* sound = CV_Audio_LoadSound("short");
    ASSERT_NE(sound->data, nullptr);
    // The header declares 1048576 bytes but only 1000 follow. The size is cut to what is there and
    // reported once, and the load still succeeds.
    EXPECT_EQ(sound->data_size, 1000);
    EXPECT_EQ(CountLines("exceeds the file"), 1);
}

TEST_F(SoundReaderTest, CutOffHeadersAreRefused)
{
    std::vector<uint8_t> full = MakeWav(WavSpec());
    // Each size ends inside the 44 bytes of a plain PCM header, from an empty file up to one that
    // breaks off just before the sample data. The parser must check the size before it reads a
    // field and must leave no samples behind.
    for (size_t size : {0u, 3u, 10u, 20u, 39u})
    {
        SCOPED_TRACE(size);
        cv_sound_data_t data;
        EXPECT_FALSE(CVI_ParsePCMWave(&data, full.data(), size, "cut.wav"));
        EXPECT_TRUE(data.samples.empty());
    }
}

TEST_F(SoundReaderTest, VorbisIsRefusedAndTheProbeFallsThroughToTheNextExtension)
{
    // The four bytes are no Vorbis stream; the extension alone leads to the refusal.
    AddFile("x.ogg", {1, 2, 3, 4});
    cv_sound_t* direct = CV_Audio_LoadSound("x.ogg");
    EXPECT_EQ(direct->data, nullptr);
    EXPECT_EQ(CountLines("the target platform does not support Vorbis format"), 1);

    AddFile("y.ogg", {1, 2, 3, 4});
    AddWav("y.wav");
    cv_sound_t* probed = CV_Audio_LoadSound("y");
    ASSERT_NE(probed->data, nullptr);
    // Without an extension in the name, a refused .ogg does not end the search, and the .wav is
    // taken.
    EXPECT_EQ(std::string(probed->file_name), "y.wav");

    AddFile("z.ogg", {1, 2, 3, 4});
    AddFile("z.mp3", MakeSilentMp3(2, false));
    AddWav("z.wav");
    cv_sound_t* music = CV_Audio_LoadSound("z");
    ASSERT_NE(music->data, nullptr);
    // The .mp3 comes before the .wav in the probe order, so it wins although both could be loaded.
    EXPECT_EQ(std::string(music->file_name), "z.mp3");
    // An MP3 loads as a record without decoded samples, so code that uses the data must check the
    // kind first.
    EXPECT_EQ(music->data->kind, CV_SOUND_DATA_NONE);
    EXPECT_TRUE(music->data->samples.empty());
}

TEST_F(SoundReaderTest, ReadPositionCopiesWhatIsLeft)
{
    cv_sound_data_t data;
    data.kind = CV_SOUND_DATA_PCM;
    data.samples.assign(100, 7);
    cv_sound_stream_t stream = CVI_OpenSoundStream(&data);
    ASSERT_NE(stream.position, nullptr);
    uint8_t out[128] = {};
    EXPECT_EQ(CVI_ReadSoundStream(&stream, out, 96), 96u);
    // Of 100 bytes 96 are gone, so a request for 10 copies the last 4; at the end the answer is 0
    // until a rewind.
    EXPECT_EQ(CVI_ReadSoundStream(&stream, out, 10), 4u);
    EXPECT_EQ(CVI_ReadSoundStream(&stream, out, 10), 0u);
    CVI_RewindSoundStream(&stream);
    EXPECT_EQ(CVI_ReadSoundStream(&stream, out, 10), 10u);
    CVI_CloseSoundStream(&stream);
    EXPECT_EQ(stream.position, nullptr);
    EXPECT_EQ(stream.data, nullptr);

    cv_sound_data_t empty; // kind 1: no samples here
    cv_sound_stream_t none = CVI_OpenSoundStream(&empty);
    EXPECT_EQ(none.position, nullptr);
    // A stream opened on data without samples has no position, and reading and closing it must
    // still work.
    EXPECT_EQ(CVI_ReadSoundStream(&none, out, 10), 0u);
    CVI_CloseSoundStream(&none);
}

TEST_F(SoundReaderTest, WithoutBackEndNothingIsRead)
{
    CVI_SetSoundImplementation(nullptr);
    AddWav("quiet.wav");
    cv_sound_t* sound = CV_Audio_GetSoundWithCacheMode("quiet", CV_SOUND_CACHE_NOTHING);
    // With no back end the read counts as a success but leaves the data null, so callers cannot
    // take true to mean that samples are there.
    EXPECT_TRUE(CVI_ReadSound(sound, "quiet.wav"));
    EXPECT_EQ(sound->data, nullptr);
    // Puts the fixture's back end in place again before the teardown.
    CVI_SetSoundImplementation(&backEnd);
}

TEST_F(SoundReaderTest, BackEndRefusalFailsTheRead)
{
    backEnd.acceptLoads = false;
    AddWav("refused.wav");
    cv_sound_t* sound = CV_Audio_LoadSound("refused");
    // The file itself is valid, but data the back end refused must not stay on the record, or the
    // sound would look loaded.
    EXPECT_EQ(sound->data, nullptr);
    EXPECT_EQ(sound->loaded, 0);
    EXPECT_EQ(CountLines("Failed to load sound 'refused'."), 1);
}
} // namespace
