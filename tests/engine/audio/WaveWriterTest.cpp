// What OpenAL really mixed: a child run of this binary plays through the "wave" writer into a file that
// this test then reads. The writer and its file are chosen before OpenAL starts, hence the separate process.
#include "AudioTestSupport.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <thread>
#include <unistd.h>

#include "cv/MusicDecoder.h"
#include "cv/SoundImpOpenAL.h"

using namespace audiotest;

namespace
{
const char* kChildVariable = "CV_AUDIO_WAVE_CHILD";

// Peak absolute sample (full scale 1.0) of the writer's output: 16-bit integer or 32-bit float samples,
// with plain or extensible format chunks.
float PeakOfWave(const std::vector<uint8_t>& bytes, int* samples)
{
    int bits = 0;
    bool isFloat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size())
    {
        const uint32_t size =
            bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) | ((uint32_t)bytes[at + 7] << 24);
        const uint8_t* body = &bytes[at + 8];
        if (memcmp(&bytes[at], "fmt ", 4) == 0 && at + 8 + 16 <= bytes.size())
        {
            uint16_t tag = body[0] | (body[1] << 8);
            bits = body[14] | (body[15] << 8);
            if (tag == 0xFFFE && size >= 26 && at + 8 + 26 <= bytes.size())
            {
                tag = body[24] | (body[25] << 8); // the sub-format's first two bytes
            }
            isFloat = tag == 3;
        }
        if (memcmp(&bytes[at], "data", 4) == 0)
        {
            const size_t end = std::min(bytes.size(), at + 8 + (size_t)size);
            float peak = 0.0f;
            int count = 0;
            const size_t step = bits == 32 ? 4 : 2;
            for (size_t i = at + 8; i + step <= end; i += step, ++count)
            {
                float value;
                if (step == 4 && isFloat)
                {
                    memcpy(&value, &bytes[i], 4);
                }
                else if (step == 4)
                {
                    int32_t raw;
                    memcpy(&raw, &bytes[i], 4);
                    value = raw / 2147483648.0f;
                }
                else
                {
                    value = (int16_t)(bytes[i] | (bytes[i + 1] << 8)) / 32768.0f;
                }
                peak = std::max(peak, std::fabs(value));
            }
            *samples = count;
            return peak;
        }
        at += 8 + size + (size & 1);
    }
    return -1.0f;
}

class SteadyDecoder : public MusicDecoder
{
  public:
    bool Open(const uint8_t*, size_t) override { return true; }
    int Read(uint8_t* destination, size_t capacity, size_t* got) override
    {
        for (size_t i = 0; i + 1 < capacity; i += 2)
        {
            const int16_t value = ((i / 2) / 100) % 2 == 0 ? 12000 : -12000;
            memcpy(destination + i, &value, 2);
        }
        *got = capacity - capacity % 2;
        return 1;
    }
    bool Rewind() override { return true; }
    int32_t GetSampleRate() override { return 44100; }
    int32_t GetChannels() override { return 2; }
};

class WaveWriterTest : public AudioFixture
{
};

// Runs only inside the child started below.
TEST_F(WaveWriterTest, ChildPlaysOneSound)
{
    const char* mode = getenv(kChildVariable);
    if (mode == nullptr)
    {
        GTEST_SKIP() << "runs as the child of PlayedSoundIsMixed";
    }
    SoundImpOpenAL* imp = SoundImpOpenAL::GetInstance();
    ASSERT_TRUE(imp->Initialize(nullptr, nullptr));
    CVI_SetSoundImplementation(imp);
    WavSpec spec;
    spec.samples = 22050; // half a second
    spec.amplitude = 12000;
    AddWav("loud.wav", spec);
    cv_sound_t* sound = CV_Audio_LoadSound("loud");
    if (strcmp(mode, "music") == 0)
    {
        // A decoder that gives a steady loud signal stands in for an MP3 encoder this machine lacks.
        CVI_SetMusicDecoderFactory([]() -> MusicDecoder* { return new SteadyDecoder(); });
        AddFile("music/steady.mp3", MakeSilentMp3(2, true));
        cv_sound_t* track = CV_Audio_LoadSound("music/steady");
        CV_Audio_PlayMusic(track, 1.0f, 0.0f);
        CVI_UpdateAudio();
        ASSERT_TRUE(imp->IsMusicPlaying());
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        CVI_ResetAudioForTests();
        imp->Shutdown();
        SoundImpOpenAL::DestroyInstance();
        CVI_SetMusicDecoderFactory(nullptr);
        return;
    }
    // Silent: the master volume at 0 reaches the sources through the effect gain.
    if (strcmp(mode, "silent") == 0)
    {
        CV_Audio_SetMasterVolume(0.0f);
    }
    ASSERT_NE(CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    CVI_ResetAudioForTests();
    imp->Shutdown();
    SoundImpOpenAL::DestroyInstance();
}

TEST_F(WaveWriterTest, PlayedSoundIsMixed)
{
    if (getenv(kChildVariable) != nullptr)
    {
        GTEST_SKIP();
    }
    char self[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    for (const char* mode : {"loud", "silent", "music"})
    {
        SCOPED_TRACE(mode);
        const std::string output = root + "/" + mode + ".wav";
        const std::string config = root + "/alsoft-" + mode + ".conf";
        WriteBytes(config, std::vector<uint8_t>());
        {
            std::ofstream out(config);
            out << "[general]\ndrivers = wave\n[wave]\nfile = " << output << "\n";
        }
        const std::string command = std::string("ALSOFT_DRIVERS=wave ALSOFT_CONF='") + config + "' " +
                                    kChildVariable + "=" + mode + " '" + self +
                                    "' --gtest_filter=WaveWriterTest.ChildPlaysOneSound > '" + root + "/" +
                                    mode + ".log' 2>&1";
        ASSERT_EQ(system(command.c_str()), 0) << ReadBytes(root + "/" + mode + ".log").size();
        const std::vector<uint8_t> wave = ReadBytes(output);
        ASSERT_GT(wave.size(), 44u);
        int samples = 0;
        const float peak = PeakOfWave(wave, &samples);
        EXPECT_GT(samples, 0);
        if (strcmp(mode, "silent") != 0)
        {
            // The square wave was written at 12000 / 32768, spread over two speakers.
            EXPECT_GT(peak, 0.05f);
        }
        else
        {
            EXPECT_LT(peak, 0.001f);
        }
    }
}
} // namespace
