// The music state: pending and current track, fades, slides and pause, as the per-frame update drives them.
#include "AudioTestSupport.h"

using namespace audiotest;

namespace
{
// Requests made through the public calls change the music state at once, but the back end hears of
// a new track or volume in the next CVI_UpdateAudio, which Step runs. Each test makes a request,
// steps the clock, and compares the state with the recorded calls. Near-equal checks leave room
// for the real time that passes on top of the added milliseconds.
class MusicStateTest : public AudioFixture
{
  protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        AddFile("music/a.mp3", MakeSilentMp3(2, false));
        AddFile("music/b.mp3", MakeSilentMp3(2, false));
        a = CV_Audio_LoadSound("music/a");
        b = CV_Audio_LoadSound("music/b");
        ASSERT_NE(a->data, nullptr);
        // Runs one update here so that the first step of a test is not the very first update.
        Step(0);
    }

    // One frame of the audio update after the given time.
    void Step(int milliseconds)
    {
        // The clock has to move first, since the update works out the elapsed time from it.
        AdvanceMilliseconds(milliseconds);
        CVI_UpdateAudio();
    }

    const cv_audio_state_t* State() { return CVI_GetAudioState(); }

    cv_sound_t* a = nullptr;
    cv_sound_t* b = nullptr;
};

TEST_F(MusicStateTest, PendingTrackStartsAtTheNextStepWithItsFadeIn)
{
    CV_Audio_PlayMusic(a, 0.8f, 2.0f);
    // The pending track already counts as the current one, although the back end has not been
    // asked to play it.
    EXPECT_EQ(CV_Audio_GetCurrentMusic(), a);
    EXPECT_TRUE(backEnd.musicPlays.empty());
    Step(10);
    ASSERT_EQ(backEnd.musicPlays.size(), 1u);
    EXPECT_EQ(backEnd.musicPlays[0], a);
    EXPECT_FLOAT_EQ(backEnd.musicVolume, 0.0f);
    // Halfway through the two-second fade-in the volume is 0.8 * 0.5 = 0.4.
    Step(1000);
    EXPECT_NEAR(backEnd.musicVolume, 0.4f, 0.01f);
    Step(1100);
    EXPECT_FLOAT_EQ(backEnd.musicVolume, 0.8f);
    EXPECT_FALSE(State()->music_sliding);
}

TEST_F(MusicStateTest, SameTrackWithANewVolumeSlidesOverOneSecond)
{
    CV_Audio_PlayMusic(a, 0.8f, 0.0f);
    Step(10);
    EXPECT_FLOAT_EQ(backEnd.musicVolume, 0.8f);
    // The five seconds are ignored, because a track that is already playing slides to its new
    // volume in one second: 0.6 after half of it, then 0.4. It is not started again.
    CV_Audio_PlayMusic(a, 0.4f, 5.0f);
    EXPECT_TRUE(State()->music_sliding);
    EXPECT_FLOAT_EQ(State()->slide_duration, 1.0f);
    Step(500);
    EXPECT_NEAR(backEnd.musicVolume, 0.6f, 0.01f);
    Step(600);
    EXPECT_FLOAT_EQ(backEnd.musicVolume, 0.4f);
    EXPECT_EQ(backEnd.musicPlays.size(), 1u);
    // A change below 0.01 is not worth a slide.
    CV_Audio_PlayMusic(a, 0.405f, 0.0f);
    EXPECT_FALSE(State()->music_sliding);
}

TEST_F(MusicStateTest, AnotherTrackWaitsWhileTheOldOneFadesOut)
{
    CV_Audio_PlayMusic(a, 1.0f, 0.0f);
    Step(10);
    CV_Audio_PlayMusic(b, 0.5f, 0.0f);
    EXPECT_EQ(CV_Audio_GetCurrentMusic(), b);
    EXPECT_TRUE(State()->stop_after_slide);
    // The old track fades for one second, so at 500 ms nothing has been stopped or started. The
    // next step passes the end and does both in one update, stop first.
    Step(500);
    EXPECT_EQ(backEnd.musicStops, 0);
    EXPECT_EQ(backEnd.musicPlays.size(), 1u);
    Step(600);
    EXPECT_EQ(backEnd.musicStops, 1);
    ASSERT_EQ(backEnd.musicPlays.size(), 2u);
    EXPECT_EQ(backEnd.musicPlays[1], b);
    EXPECT_FLOAT_EQ(backEnd.musicVolume, 0.5f);
    EXPECT_EQ(State()->current_music, b);
}

TEST_F(MusicStateTest, PlaceholderFadesTheMusicOutAndClearsTheRequest)
{
    CV_Audio_PlayMusic(a, 1.0f, 0.0f);
    Step(10);
    cv_sound_t* none = CV_Audio_LoadSound("!NONE");
    CV_Audio_PlayMusic(none, 1.0f, 0.0f);
    // The placeholder withdraws the request at once, while the old track stays current in the
    // state until its fade has ended.
    EXPECT_FALSE(State()->music_requested);
    EXPECT_EQ(CV_Audio_GetCurrentMusic(), nullptr);
    Step(1100);
    EXPECT_EQ(backEnd.musicStops, 1);
    EXPECT_EQ(State()->current_music, nullptr);
}

TEST_F(MusicStateTest, StopMusicFadesOverTheGivenTimeOnlyWhileRequested)
{
    CV_Audio_StopMusic(1.0f);
    EXPECT_FALSE(State()->music_sliding);
    CV_Audio_PlayMusic(a, 1.0f, 0.0f);
    Step(10);
    CV_Audio_StopMusic(3.0f);
    EXPECT_FLOAT_EQ(State()->slide_duration, 3.0f);
    Step(2000);
    EXPECT_EQ(backEnd.musicStops, 0);
    // Two of the three seconds have passed, leaving 1 - 2/3 of the volume.
    EXPECT_NEAR(backEnd.musicVolume, 1.0f / 3.0f, 0.02f);
    Step(1100);
    EXPECT_EQ(backEnd.musicStops, 1);
    // Music is no longer requested, so the call does nothing and does not even warn about the long
    // fade.
    CV_Audio_StopMusic(8.0f);
    EXPECT_EQ(CountLines("fade_out_time is suspiciously high"), 0);
}

TEST_F(MusicStateTest, PausedMusicHoldsItsSlide)
{
    CV_Audio_PlayMusic(a, 1.0f, 0.0f);
    Step(10);
    CV_Audio_SlideMusicVolume(0.2f, 1.0f);
    CV_Audio_SetMusicPaused(true);
    CV_Audio_SetMusicPaused(true);
    EXPECT_EQ(backEnd.musicPauses, (std::vector<bool>{true}));
    // Twice the length of the slide passes while paused and the volume stays at 1.0. After
    // resuming, 500 ms give 1.0 - 0.8 * 0.5 = 0.6, so the paused time is not made up.
    Step(2000);
    EXPECT_FLOAT_EQ(State()->music_volume, 1.0f);
    CV_Audio_SetMusicPaused(false);
    Step(500);
    EXPECT_NEAR(State()->music_volume, 0.6f, 0.01f);
}

TEST_F(MusicStateTest, SlideOfPendingMusicChangesItsStartVolume)
{
    CV_Audio_PlayMusic(a, 1.0f, 0.0f);
    // With nothing playing yet there is nothing to slide, so 0.3 replaces the volume the track
    // will start at and the four seconds are dropped.
    CV_Audio_SlideMusicVolume(0.3f, 4.0f);
    EXPECT_FLOAT_EQ(State()->pending_volume, 0.3f);
    Step(10);
    EXPECT_FLOAT_EQ(backEnd.musicVolume, 0.3f);
    // Both arguments are reported with the values given, and the target is then limited to 1.0.
    CV_Audio_SlideMusicVolume(1.5f, 12.0f);
    EXPECT_EQ(CountLines("CV_Audio_SlideMusicVolume: slide_time is suspiciously high (12)"), 1);
    EXPECT_EQ(CountLines("CV_Audio_SlideMusicVolume: target_volume is out of range 0..1 (1.5)"), 1);
    EXPECT_FLOAT_EQ(State()->slide_target, 1.0f);
}

TEST_F(MusicStateTest, TrackWithoutDataOnlyMarksMusicRequested)
{
    cv_sound_t* missing = CV_Audio_GetSoundWithCacheMode("music/none", CV_SOUND_CACHE_NOTHING);
    CV_Audio_PlayMusic(missing, 1.0f, 0.0f);
    EXPECT_TRUE(State()->music_requested);
    // The request is remembered, but a sound without data never becomes pending, so the update has
    // nothing to hand to the back end.
    EXPECT_EQ(State()->pending_music, nullptr);
    Step(10);
    EXPECT_TRUE(backEnd.musicPlays.empty());
}
} // namespace
