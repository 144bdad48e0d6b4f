// Shared set-up of the audio tests: a fresh bundle served as res://, captured log lines, a clock the tests
// can move forward, WAV and MP3 files made on the spot, and a back end that records what it is asked.
#pragma once

#include <atomic>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <vector>

#include "cv/Audio.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/Engine.h"
#include "cv/File.h"
#include "cv/Log.h"
#include "cv/SoundImplementation.h"
#include "cv/State.h"
#include "cv/Threading.h"

namespace audiotest
{

// The system clock plus what the tests added: it only ever moves forward, so it stays installed. Read by the
// audio update thread while the test advances it.
inline std::atomic<double>& ExtraSeconds()
{
    static std::atomic<double> extra{0.0};
    return extra;
}

inline double TestWallClock()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9 + ExtraSeconds().load();
}

inline void AdvanceMilliseconds(int milliseconds)
{
    double extra = ExtraSeconds().load();
    while (!ExtraSeconds().compare_exchange_weak(extra, extra + milliseconds / 1000.0))
    {
    }
}

inline std::string MakeTempDirectory()
{
    const char* root = getenv("TMPDIR");
    std::string pattern = std::string(root && root[0] ? root : "/tmp") + "/cv-audio-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    size_t slash = path.rfind('/');
    if (slash != std::string::npos)
    {
        std::string command = "mkdir -p '" + path.substr(0, slash) + "'";
        (void)!system(command.c_str());
    }
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = (uint8_t)value;
    out[at + 1] = (uint8_t)(value >> 8);
}

inline void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        out[at + i] = (uint8_t)(value >> (8 * i));
    }
}

// A canonical 44-byte-header WAV; samples is the number of sample bytes written after the header.
struct WavSpec
{
    int channels = 1;
    int rate = 22050;
    int bits = 16;
    int format = 1;
    uint32_t samples = 2000;
    const char* tag = "data";
    const char* riff = "RIFF";
    const char* fmt = "fmt ";
    int64_t declared = -1; // data size written in the header; -1: samples
    int64_t byteRate = -1; // byte rate written in the header; -1: from rate, channels and bits
    int amplitude = 0;     // square wave of this amplitude, else silence
};

inline std::vector<uint8_t> MakeWav(const WavSpec& spec)
{
    std::vector<uint8_t> out(44 + spec.samples, 0);
    memcpy(&out[0], spec.riff, 4);
    Put32(out, 4, (uint32_t)(36 + spec.samples));
    memcpy(&out[8], "WAVE", 4);
    memcpy(&out[12], spec.fmt, 4);
    Put32(out, 16, 16);
    Put16(out, 20, (uint32_t)spec.format);
    Put16(out, 22, (uint32_t)spec.channels);
    Put32(out, 24, (uint32_t)spec.rate);
    Put32(out, 28,
          spec.byteRate >= 0 ? (uint32_t)spec.byteRate
                             : (uint32_t)(spec.rate * spec.channels * spec.bits / 8));
    Put16(out, 32, (uint32_t)(spec.channels * spec.bits / 8));
    Put16(out, 34, (uint32_t)spec.bits);
    memcpy(&out[36], spec.tag, 4);
    Put32(out, 40, spec.declared >= 0 ? (uint32_t)spec.declared : spec.samples);
    if (spec.amplitude != 0)
    {
        for (uint32_t i = 0; i + 1 < spec.samples; i += 2)
        {
            const int16_t value =
                ((i / 2) / 50) % 2 == 0 ? (int16_t)spec.amplitude : (int16_t)-spec.amplitude;
            Put16(out, 44 + i, (uint16_t)value);
        }
    }
    return out;
}

// Silent MPEG-1 layer III frames (44100 Hz, 128 kbit/s): each decodes to 1152 samples of silence.
inline std::vector<uint8_t> MakeSilentMp3(int frames, bool stereo)
{
    const size_t frameSize = 417;
    std::vector<uint8_t> out(frameSize * frames, 0);
    for (int f = 0; f < frames; ++f)
    {
        uint8_t* frame = &out[f * frameSize];
        frame[0] = 0xFF;
        frame[1] = 0xFB;
        frame[2] = 0x90;
        frame[3] = stereo ? 0x00 : 0xC0;
    }
    return out;
}

// A back end that records what the sound table and channel table ask of it.
class RecordingBackEnd : public SoundImplementation
{
  public:
    const char* GetName() override { return "Recording"; }
    bool Initialize(void*, const cv_parameters_t*) override { return true; }
    void Shutdown() override {}
    bool LoadSound(cv_sound_t*, cv_sound_data_t*, const char*) override
    {
        ++loads;
        return acceptLoads;
    }
    void FreeSound(cv_sound_t*) override { ++frees; }
    void SetSoundEffectVolume(float volume) override
    {
        effectVolume = volume;
        ++effectVolumeCalls;
    }
    int64_t PlaySound(cv_sound_t*, float volume, float, float) override
    {
        if (refusePlays)
        {
            return 0;
        }
        const int64_t channel = ++nextChannel;
        playing.insert(channel);
        lastVolume = volume;
        ++plays;
        return channel;
    }
    void StopChannel(int64_t channel) override
    {
        ++stops;
        playing.erase(channel);
    }
    void SetChannelPan(int64_t, float) override {}
    void SetChannelVolume(int64_t, float volume) override { channelVolumes.push_back(volume); }
    void PauseChannel(int64_t, bool paused) override { pauses.push_back(paused); }
    void SetChannelLooping(int64_t, bool) override { ++loopingCalls; }
    void SetChannelFrequency(int64_t, float) override {}
    bool IsChannelPlaying(int64_t channel) override { return playing.count(channel) != 0; }
    void PlayMusic(cv_sound_t* sound, float volume) override
    {
        musicPlays.push_back(sound);
        musicVolume = volume;
    }
    void StopMusic() override { ++musicStops; }
    void PauseMusic(bool paused) override { musicPauses.push_back(paused); }
    void SetMusicVolume(float volume) override
    {
        musicVolume = volume;
        ++musicVolumeCalls;
    }
    void Update() override {}

    bool acceptLoads = true;
    bool refusePlays = false;
    int loads = 0;
    int frees = 0;
    int plays = 0;
    int stops = 0;
    int loopingCalls = 0;
    int effectVolumeCalls = 0;
    int musicStops = 0;
    int musicVolumeCalls = 0;
    float effectVolume = -1.0f;
    float lastVolume = -1.0f;
    float musicVolume = -1.0f;
    int64_t nextChannel = 0;
    std::set<int64_t> playing;
    std::vector<float> channelVolumes;
    std::vector<bool> pauses;
    std::vector<cv_sound_t*> musicPlays;
    std::vector<bool> musicPauses;
};

// A bundle folder served as res://, developer mode with reference-count lines, a clean audio state with the
// given back end, and the log recorded for inspection.
class AudioFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CVI_SetWallClock(TestWallClock);
        CVI_InitThreading();
        CVI_CreateEngineMutexes();
        CVI_ResetState();
        CVI_InitClocks();
        root = MakeTempDirectory();
        ASSERT_FALSE(root.empty());
        bundle = root + "/bundle";
        std::string command = "mkdir -p '" + bundle + "'";
        ASSERT_EQ(system(command.c_str()), 0);
        CVI_SetBundleDirectory(bundle.c_str());
        CVI_SetUserBaseDirectory((root + "/user").c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");
        CV_File_AddSearchPath("res://", false);
        cv_console_t* console = CVI_GetConsole();
        console->enabled = 1;
        // The mixer thread logs beside the test's own thread: the console needs its lock, as the engine
        // gives it when it opens the log.
        console->lock = CV_Threading_GetMutex("CV_CONSOLE");
        g_cvState.logging_verbose_level = 0;
        g_cvState.developer_mode = 1;
        g_cvState.reference_counting = 1;
        g_cvRun.print_reference_count_changes = 1;
        CVI_SetCurrentProgram(CVI_GetConfiguredProgram());
        CVI_GetConfiguredProgram()->parameters.no_sound = 0;
        firstLine = console->history.Count();
        CVI_SetSoundImplementation(&backEnd);
        CVI_ResetAudioForTests();
        CVI_SetSoundImplementation(&backEnd);
    }

    void TearDown() override
    {
        CVI_ResetAudioForTests();
        CVI_SetSoundImplementation(SoundImplementationNull::GetInstance());
        CVI_SetMessageBoxHandler(nullptr);
        CV_File_RemoveSearchPath("res://");
        CVI_ShutdownFileSystems();
        CVI_SetUserBaseDirectory(nullptr);
        CVI_SetBundleDirectory(nullptr);
        CVI_FreeLogHistory(CVI_GetConsole());
        CVI_ResetShownPopups();
        g_cvRun.print_reference_count_changes = 0;
        CVI_ResetState();
        if (root.size() > 5)
        {
            std::string command = "rm -rf '" + root + "'";
            (void)!system(command.c_str());
        }
    }

    // Writes a file into the bundle (relative name, e.g. "sfx/shot.wav").
    void AddFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        WriteBytes(bundle + "/" + name, bytes);
    }
    void AddWav(const std::string& name, const WavSpec& spec = WavSpec()) { AddFile(name, MakeWav(spec)); }

    // Log lines recorded since set-up that contain the text.
    int CountLines(const std::string& text)
    {
        cv_console_t* console = CVI_GetConsole();
        int count = 0;
        for (int i = firstLine; i < console->history.Count(); ++i)
        {
            const char* line = console->history[i].text;
            if (line != nullptr && strstr(line, text.c_str()) != nullptr)
            {
                ++count;
            }
        }
        return count;
    }

    RecordingBackEnd backEnd;
    std::string root;
    std::string bundle;
    int firstLine = 0;
};

} // namespace audiotest
