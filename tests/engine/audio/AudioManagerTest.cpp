// The game's audio manager: volumes, scaled plays, music switching and the master level fade.
#include "AudioTestSupport.h"

#include "cv/AudioManager.h"

using namespace audiotest;

namespace
{
// The captureless hook lambdas in SetUp read and write these, so they live at file scope and SetUp
// resets them for each test.
bool s_screensActive = true;
int s_skipRequests = 0;
bool s_lowVolume = false;

class AudioManagerTest : public AudioFixture
{
  protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        s_screensActive = true;
        s_skipRequests = 0;
        s_lowVolume = false;
        manager = AudioManager::Get();
        manager->SetScreenHooks([] { return s_screensActive; }, [] { ++s_skipRequests; });
        manager->SetProductFeatureQuery([](const char* name)
                                        { return s_lowVolume && strcmp(name, "LOW_INITIAL_VOLUME") == 0; });
        // The manager comes from Get() and is not created per test, so the level is put back to
        // full before Initialize.
        manager->masterLevel = 1.0f;
        ASSERT_TRUE(manager->Initialize());
        AddWav("hit.wav");
        hit = CV_Audio_LoadSound("hit");
        AddFile("music/a.mp3", MakeSilentMp3(2, false));
        AddFile("music/b.mp3", MakeSilentMp3(2, false));
        a = CV_Audio_LoadSound("music/a");
        b = CV_Audio_LoadSound("music/b");
        CVI_UpdateAudio();
    }

    void TearDown() override
    {
        // The hooks are cleared so that the manager does not keep this fixture's lambdas after the
        // test.
        manager->SetScreenHooks(nullptr, nullptr);
        manager->SetProductFeatureQuery(nullptr);
        AudioFixture::TearDown();
    }

    AudioManager* manager = nullptr;
    cv_sound_t* hit = nullptr;
    cv_sound_t* a = nullptr;
    cv_sound_t* b = nullptr;
};

TEST_F(AudioManagerTest, DefaultVolumesAndTheLowInitialVolumeFeature)
{
    EXPECT_EQ(CountLines("AudioManager::Initialize."), 1);
    EXPECT_FLOAT_EQ(manager->effectVolume, 0.75f);
    EXPECT_FLOAT_EQ(manager->musicVolume, 0.75f);
    // With the feature reported on, the defaults are halved: 0.75 becomes 0.375.
    s_lowVolume = true;
    manager->SetDefaultVolumes();
    EXPECT_FLOAT_EQ(manager->effectVolume, 0.375f);
    EXPECT_FLOAT_EQ(manager->musicVolume, 0.375f);
}

TEST_F(AudioManagerTest, PlaysAreScaledByTheClampedVolume)
{
    // The requested 2.0 is clamped to 1.0 before scaling, so the back end gets 1.0 * 0.75 = 0.75.
    EXPECT_NE(manager->PlaySound(hit, 2.0f, 0.0f, 1.0f), 0u);
    EXPECT_FLOAT_EQ(backEnd.lastVolume, 0.75f);
    AdvanceMilliseconds(30);
    manager->musicVolume = 0.5f;
    // Passing true selects the music volume: 0.5 * 0.5 = 0.25, where the effect volume would give
    // 0.375.
    EXPECT_NE(manager->PlaySoundEx(hit, true, 0.0f, 0.5f, 0.0f, 1.0f), 0u);
    EXPECT_FLOAT_EQ(backEnd.lastVolume, 0.25f);
    EXPECT_EQ(manager->PlaySoundEx(nullptr, false, 0.0f, 1.0f, 0.0f, 1.0f), 0u);
}

TEST_F(AudioManagerTest, SwitchMusicSlidesTheSameTrackAndFadesToAnother)
{
    manager->PlayMusic(a, 1.0f);
    AdvanceMilliseconds(10);
    CVI_UpdateAudio();
    EXPECT_FLOAT_EQ(backEnd.musicVolume, 0.75f);
    manager->musicVolume = 0.5f;
    // Switching to the track already playing starts no second play; it slides to 1.0 * 0.5 = 0.5
    // over the 2 seconds given.
    manager->SwitchMusic(a, 2.0f, 1.0f);
    EXPECT_EQ(s_skipRequests, 1);
    EXPECT_EQ(CVI_GetAudioState()->current_music, a);
    EXPECT_FLOAT_EQ(CVI_GetAudioState()->slide_target, 0.5f);
    EXPECT_FLOAT_EQ(CVI_GetAudioState()->slide_duration, 2.0f);
    EXPECT_EQ(backEnd.musicPlays.size(), 1u);

    manager->SwitchMusic(b, 0.5f, 1.0f);
    // The new track counts as current at once, although the back end has stopped the old one and
    // started this one only by the update 1100 ms later.
    EXPECT_EQ(CV_Audio_GetCurrentMusic(), b);
    AdvanceMilliseconds(1100);
    CVI_UpdateAudio();
    EXPECT_EQ(backEnd.musicStops, 1);
    ASSERT_EQ(backEnd.musicPlays.size(), 2u);
    EXPECT_EQ(backEnd.musicPlays[1], b);
    AdvanceMilliseconds(600);
    CVI_UpdateAudio();
    EXPECT_FLOAT_EQ(backEnd.musicVolume, 0.5f);
}

TEST_F(AudioManagerTest, StoredMusicVolumeIsClamped)
{
    manager->SetMusicVolume(1.5f, 0.0f);
    EXPECT_FLOAT_EQ(manager->musicVolume, 1.0f);
    manager->SetEffectVolume(-2.0f);
    EXPECT_FLOAT_EQ(manager->effectVolume, 0.0f);
}

TEST_F(AudioManagerTest, MasterLevelFadesWithTheScreensActiveFlag)
{
    s_screensActive = false;
    // Four steps of 0.25 s take the level from 1 to 0, a rate of 1 per second; the fifth update
    // below shows that it stops at 0.
    for (int i = 0; i < 4; ++i)
    {
        manager->Update(0.25f);
    }
    EXPECT_FLOAT_EQ(manager->masterLevel, 0.0f);
    EXPECT_FLOAT_EQ(CVI_GetAudioState()->master_volume, 0.0f);
    EXPECT_FLOAT_EQ(backEnd.effectVolume, 0.0f);
    manager->Update(0.25f);
    EXPECT_FLOAT_EQ(manager->masterLevel, 0.0f);
    s_screensActive = true;
    manager->Update(0.5f);
    EXPECT_FLOAT_EQ(manager->masterLevel, 0.5f);
    // 0.5 + 0.75 would be 1.25, so this step checks the upper limit of 1.
    manager->Update(0.75f);
    EXPECT_FLOAT_EQ(manager->masterLevel, 1.0f);
    EXPECT_FLOAT_EQ(backEnd.effectVolume, 1.0f);
}
} // namespace
