// The channel table: starting, the per-sound limits, delays, slides, queries and removal.
#include "AudioTestSupport.h"

using namespace audiotest;

namespace
{
// The tests play sounds through the public audio calls and compare what the channel table holds
// with what the recording back end was asked to do. Time comes in two ways. AdvanceMilliseconds
// moves the wall clock that spaces repeated plays, while the seconds given to CVI_UpdateChannels
// move the slides, so tests with delays move both by the same amount. A recorded channel stays
// live until a stop reaches the back end or the test takes it out of the playing set.
class ChannelTableTest : public AudioFixture
{
  protected:
    // Writes the WAV into the bundle first, because the load looks it up there by the name without
    // its extension. The 44100 default bytes are 22050 samples of two bytes each.
    cv_sound_t* Load(const char* name, uint32_t bytes = 44100)
    {
        WavSpec spec;
        spec.samples = bytes; // 1 s of 22050 Hz mono
        AddWav(std::string(name) + ".wav", spec);
        return CV_Audio_LoadSound(name);
    }
    const cv_audio_state_t* State() { return CVI_GetAudioState(); }
};

TEST_F(ChannelTableTest, SameSoundTwiceWithin24MillisecondsGivesNothing)
{
    cv_sound_t* sound = Load("shot");
    const cv_sound_channel_t first = CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(first, 1u);
    // The refused play takes no slot but still uses up a handle, which is why the next successful
    // play gets 3 and not 2.
    EXPECT_EQ(CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(State()->channel_count, 1);
    AdvanceMilliseconds(30);
    const cv_sound_channel_t second = CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f);
    // Handles count up and are never reused.
    EXPECT_EQ(second, 3u);
}

TEST_F(ChannelTableTest, TwentyFirstLiveInstanceIsRefused)
{
    cv_sound_t* sound = Load("step");
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_NE(CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f), 0u) << i;
        // Steps of 30 ms stay clear of the 24 ms repeat limit. Twenty of them take 600 ms, less
        // than the one second the sound lasts, so the first instance is still live when the
        // twenty-first is tried.
        AdvanceMilliseconds(30);
    }
    EXPECT_EQ(CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(State()->channel_count, 20);
    // Once one has finished (its duration has passed), a new one starts.
    backEnd.playing.erase(1);
    AdvanceMilliseconds(1000);
    EXPECT_NE(CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f), 0u);
    // By now every instance is past its one second, but the back end has let go of channel 1
    // alone. The other 19 keep their slots and the new one makes 20 again, so a passed duration
    // does not free a slot while the back end still plays the channel.
    EXPECT_EQ(State()->channel_count, 20);
}

TEST_F(ChannelTableTest, LongDelayIsReportedClampedAndCountsAsPlaying)
{
    cv_sound_t* sound = Load("bell");
    const cv_sound_channel_t channel = CV_Audio_PlaySoundEx(sound, false, 0.5f, 0.0f, 1.0f, 20.0f);
    ASSERT_NE(channel, 0u);
    // The warning quotes the 20 s that were asked for, not the delay that is used.
    EXPECT_EQ(CountLines("Trying to play sound 'bell' with too long delay 20.0s (warning triggers at 15s)"),
              1);
    // A delayed play gets its handle and slot at once, but the back end hears nothing until the
    // delay is over.
    EXPECT_EQ(backEnd.plays, 0);
    EXPECT_TRUE(CV_Audio_IsSoundPlaying(channel));
    EXPECT_EQ(CV_Audio_GetChannelSound(channel), sound);
    // 14.0 s is still short of the 15 s limit. The next 1.1 s bring it to 15.1 s, well before the
    // 20 s asked for, so a start there shows that the delay was cut to the limit.
    AdvanceMilliseconds(14000);
    CVI_UpdateChannels(14.0f);
    EXPECT_EQ(backEnd.plays, 0);
    AdvanceMilliseconds(1100);
    CVI_UpdateChannels(1.1f);
    EXPECT_EQ(backEnd.plays, 1);
    EXPECT_FLOAT_EQ(backEnd.lastVolume, 0.5f);
    EXPECT_TRUE(CV_Audio_IsSoundPlaying(channel));
    backEnd.playing.clear();
    // No update runs after the back end drops the channel. Asking about the handle is enough to
    // find it finished and to free its slot.
    EXPECT_FALSE(CV_Audio_IsSoundPlaying(channel));
    EXPECT_EQ(State()->channel_count, 0);
}

TEST_F(ChannelTableTest, SlideToZeroStopsAStartedChannelAndDropsADelayedOne)
{
    cv_sound_t* sound = Load("hum");
    const cv_sound_channel_t playing = CV_Audio_PlaySoundEx(sound, true, 1.0f, 0.0f, 1.0f, 0.0f);
    ASSERT_NE(playing, 0u);
    EXPECT_EQ(backEnd.loopingCalls, 1);
    // The slide falls from 1.0 to 0.0 over one second. An update of 0.5 s gives 0.5, and a further
    // 0.6 s passes the end, where reaching zero stops the channel instead of leaving it silent.
    CV_Audio_SlideChannelVolume(playing, 0.0f, 1.0f);
    CVI_UpdateChannels(0.5f);
    ASSERT_FALSE(backEnd.channelVolumes.empty());
    EXPECT_FLOAT_EQ(backEnd.channelVolumes.back(), 0.5f);
    EXPECT_TRUE(CV_Audio_IsSoundPlaying(playing));
    CVI_UpdateChannels(0.6f);
    EXPECT_EQ(backEnd.stops, 1);
    EXPECT_FALSE(CV_Audio_IsSoundPlaying(playing));
    EXPECT_EQ(CV_Audio_GetChannelSound(playing), nullptr);

    // The updates above moved the slide but not the wall clock, so without this step the same
    // sound would be refused as a repeat.
    AdvanceMilliseconds(30);
    const cv_sound_channel_t delayed = CV_Audio_PlaySoundEx(sound, false, 1.0f, 0.0f, 1.0f, 2.0f);
    // A channel still waiting for its delay has no sound to fade, so a slide to zero removes it
    // within this call, with no update needed.
    CV_Audio_SlideChannelVolume(delayed, 0.0f, 1.0f);
    EXPECT_FALSE(CV_Audio_IsSoundPlaying(delayed));
    EXPECT_EQ(State()->channel_count, 0);
}

TEST_F(ChannelTableTest, SlideUpFollowsTheCurveAndADelayedChannelTakesTheTarget)
{
    cv_sound_t* sound = Load("wind");
    const cv_sound_channel_t channel = CV_Audio_PlaySound(sound, 0.2f, 0.0f, 1.0f);
    CV_Audio_SlideChannelVolume(channel, 0.6f, 2.0f);
    // Halfway through the two seconds the volume is 0.2 + (0.6 - 0.2) * 0.5 = 0.4.
    CVI_UpdateChannels(1.0f);
    EXPECT_NEAR(backEnd.channelVolumes.back(), 0.4f, 1e-5);
    // A step far longer than the rest of the slide lands on the target without overshooting and
    // ends the slide.
    CVI_UpdateChannels(5.0f);
    EXPECT_NEAR(backEnd.channelVolumes.back(), 0.6f, 1e-5);
    EXPECT_FALSE(State()->channels[0].sliding);

    AdvanceMilliseconds(30);
    const cv_sound_channel_t delayed = CV_Audio_PlaySoundEx(sound, false, 0.2f, 0.0f, 1.0f, 1.0f);
    // The waiting channel takes 0.9 at once and the three seconds are ignored, so the first volume
    // the back end hears for it is already the target.
    CV_Audio_SlideChannelVolume(delayed, 0.9f, 3.0f);
    AdvanceMilliseconds(1100);
    CVI_UpdateChannels(1.1f);
    EXPECT_NEAR(backEnd.lastVolume, 0.9f, 1e-5);
}

TEST_F(ChannelTableTest, FadeOutStopsAtTheEndAndAStopRemovesAtOnce)
{
    cv_sound_t* sound = Load("engine");
    const cv_sound_channel_t a = CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f);
    CV_Audio_StopChannelWithFadeOut(a, 0.5f);
    // A slide while fading out to stop changes nothing.
    CV_Audio_SlideChannelVolume(a, 0.8f, 5.0f);
    // 0.6 s passes the end of the 0.5 s fade. Had the slide to 0.8 replaced the fade, the channel
    // would still be playing here.
    CVI_UpdateChannels(0.6f);
    EXPECT_EQ(backEnd.stops, 1);
    EXPECT_FALSE(CV_Audio_IsSoundPlaying(a));

    AdvanceMilliseconds(30);
    const cv_sound_channel_t b = CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f);
    CV_Audio_StopChannel(b);
    EXPECT_EQ(backEnd.stops, 2);
    EXPECT_EQ(State()->channel_count, 0);
    // The handle is already dead, so a second stop must not reach the back end.
    CV_Audio_StopChannel(b);
    EXPECT_EQ(backEnd.stops, 2);
}

TEST_F(ChannelTableTest, SettersClampSnapAndSkipWhatDoesNotChange)
{
    cv_sound_t* sound = Load("loop");
    // All three values are out of range on purpose: volume 2 becomes 1, pan -3 becomes -1 and
    // frequency 9 becomes 1.5. The lower end of the frequency range, 0.25, is checked further
    // down.
    const cv_sound_channel_t channel = CV_Audio_PlaySound(sound, 2.0f, -3.0f, 9.0f);
    const cv_channel_slot_t& slot = State()->channels[0];
    EXPECT_FLOAT_EQ(slot.volume, 1.0f);
    EXPECT_FLOAT_EQ(slot.pan, -1.0f);
    EXPECT_FLOAT_EQ(slot.frequency, 1.5f);
    // 0.9995 is so close to the full volume already set that nothing is sent, while 0.0005 is sent
    // as exactly 0.
    CV_Audio_SetChannelVolume(channel, 0.9995f);
    EXPECT_TRUE(backEnd.channelVolumes.empty());
    CV_Audio_SetChannelVolume(channel, 0.0005f);
    ASSERT_EQ(backEnd.channelVolumes.size(), 1u);
    EXPECT_FLOAT_EQ(backEnd.channelVolumes[0], 0.0f);
    CV_Audio_SetChannelFrequency(channel, 0.1f);
    EXPECT_FLOAT_EQ(slot.frequency, 0.25f);
    CV_Audio_SetChannelPaused(channel, true);
    // Repeating the current pause state is not passed on, so three calls give the back end two
    // changes.
    CV_Audio_SetChannelPaused(channel, true);
    CV_Audio_SetChannelPaused(channel, false);
    EXPECT_EQ(backEnd.pauses, (std::vector<bool>{true, false}));
    CV_Audio_SetChannelLooping(channel, false);
    EXPECT_EQ(backEnd.loopingCalls, 0);
    CV_Audio_SetChannelLooping(channel, true);
    EXPECT_EQ(backEnd.loopingCalls, 1);
}

TEST_F(ChannelTableTest, FullTableMakesRoomFromFinishedChannels)
{
    g_cvRun.print_reference_count_changes = 0;
    std::vector<cv_sound_t*> sounds;
    for (int i = 0; i < 13; ++i)
    {
        // 2000 bytes are 1000 samples, about 45 ms. The channels outlive that because the back end
        // goes on reporting them as playing, which is what lets the table fill up.
        sounds.push_back(Load(("s" + std::to_string(i)).c_str(), 2000));
    }
    int started = 0;
    // 13 sounds over 20 rounds make 260 attempts, with no sound going past its limit of 20 live
    // instances. The plays that succeed must match the number of slots exactly.
    for (int round = 0; round < 20; ++round)
    {
        for (cv_sound_t* sound : sounds)
        {
            if (CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f) != 0)
            {
                ++started;
            }
        }
        AdvanceMilliseconds(30);
    }
    EXPECT_EQ(started, CV_CHANNEL_SLOT_COUNT);
    EXPECT_EQ(State()->channel_count, CV_CHANNEL_SLOT_COUNT);
    backEnd.refusePlays = false;
    // Asking for a delay does not get round the refusal, although the back end would not be needed
    // yet.
    EXPECT_EQ(CV_Audio_PlaySoundEx(sounds[0], false, 1.0f, 0.0f, 1.0f, 1.0f), 0u);
    // Everything has finished: the next play purges the table and takes a slot.
    backEnd.playing.clear();
    AdvanceMilliseconds(1000);
    EXPECT_NE(CV_Audio_PlaySound(sounds[0], 1.0f, 0.0f, 1.0f), 0u);
    // The purge clears every finished channel, not just enough for one slot, so the new channel is
    // alone in the table.
    EXPECT_EQ(State()->channel_count, 1);
}

TEST_F(ChannelTableTest, RefusedStartLeavesNoSlot)
{
    cv_sound_t* sound = Load("nope");
    backEnd.refusePlays = true;
    EXPECT_EQ(CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(State()->channel_count, 0);
    // The back end is not asked until the delay ends, so this play still returns a handle. The
    // refusal comes in the update at 0.6 s, which must then drop the slot and leave the handle
    // dead.
    const cv_sound_channel_t delayed = CV_Audio_PlaySoundEx(sound, false, 1.0f, 0.0f, 1.0f, 0.5f);
    EXPECT_NE(delayed, 0u);
    AdvanceMilliseconds(600);
    CVI_UpdateChannels(0.6f);
    EXPECT_EQ(State()->channel_count, 0);
    EXPECT_FALSE(CV_Audio_IsSoundPlaying(delayed));
}

TEST_F(ChannelTableTest, MasterVolumeIsSnappedAndSentOnlyWhenItChanges)
{
    // Counting from here keeps any volume sent during set-up out of the result.
    const int before = backEnd.effectVolumeCalls;
    CV_Audio_SetMasterVolume(0.9999f);
    EXPECT_EQ(backEnd.effectVolumeCalls, before);
    CV_Audio_SetMasterVolume(0.5f);
    EXPECT_EQ(backEnd.effectVolumeCalls, before + 1);
    EXPECT_FLOAT_EQ(backEnd.effectVolume, 0.5f);
    CV_Audio_SetMasterVolume(0.5f);
    EXPECT_EQ(backEnd.effectVolumeCalls, before + 1);
}
} // namespace
