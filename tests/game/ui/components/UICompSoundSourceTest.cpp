// Sound sources: one play per screen entry, fading in to the player's effect level, looping, and the
// fade-out on leaving.
#include "../../../engine/audio/AudioTestSupport.h"
#include "../UITestSupport.h"
#include "cv/AudioManager.h"
#include "ui/UICompSoundSource.h"
#include "ui/UIContext.h"

using namespace audiotest;

namespace
{
// Enters and leaves a sound source by hand and reads the outcome in two places: the back end's
// record of plays and volumes, and the engine's channel slots with their slides. The slot is found
// through the handle the source keeps in channel, where 0 means that it holds none. The sound and
// the effect volume are set up before a test body runs, and time moves only when a test advances
// it.
class UISoundSourceTest : public AudioFixture
{
  protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        // Half volume makes the scaling visible: a source at 0.8 has to play at 0.8 * 0.5 = 0.4.
        AudioManager::Get()->effectVolume = 0.5f;
        AddWav("ambience.wav");
        // The sound is given by its name without the file ending, and the file must have been
        // added first for the lookup to find it.
        source.SetPropertyValueFromString("soundsource.sound", "ambience");
        ASSERT_NE(source.sound, nullptr);
    }
    void TearDown() override
    {
        // The audio manager is shared by the whole process, so the level is put back for the tests
        // that follow.
        AudioManager::Get()->effectVolume = 0.75f;
        AudioFixture::TearDown();
    }
    // Looks through the engine's slots for the one that carries the handle and returns nullptr if
    // none does. The result points into the engine's own state and is not the caller's to free.
    cv_channel_slot_t* Slot(uint64_t handle)
    {
        cv_audio_state_t* state = CVI_GetAudioState();
        for (int i = 0; i < state->channel_count; ++i)
        {
            if (state->channels[i].handle == handle)
            {
                return &state->channels[i];
            }
        }
        return nullptr;
    }

    UICompSoundSource source;
};
} // namespace

TEST_F(UISoundSourceTest, WithoutASoundNothingHappens)
{
    UICompSoundSource silent;
    EXPECT_EQ(silent.type, UICOMP_SOUNDSOURCE);
    EXPECT_EQ(silent.width, 32.0f);
    EXPECT_FALSE(silent.interactive);
    silent.OnEnter(nullptr);
    silent.OnLeave(nullptr);
    // Entering without a sound must not reach the back end at all, and leaving must cope with a
    // channel that was never taken.
    EXPECT_EQ(backEnd.plays, 0);
    EXPECT_EQ(silent.channel, 0u);
}

TEST_F(UISoundSourceTest, WithoutFadeInTheSoundStartsAtItsVolume)
{
    source.fadeInDuration = 0;
    source.volume = 0.8f;
    source.OnEnter(nullptr);
    EXPECT_EQ(backEnd.plays, 1);
    EXPECT_FLOAT_EQ(backEnd.lastVolume, 0.4f); // scaled by the effect volume
    cv_channel_slot_t* slot = Slot(source.channel);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->looping);
    // A fade of zero seconds sets the volume directly and starts no slide.
    EXPECT_FALSE(slot->sliding);
}

TEST_F(UISoundSourceTest, AFadeInStartsSilentAndRisesToTheEffectLevel)
{
    source.fadeInDuration = 2;
    source.volume = 0.8f;
    source.looping = false;
    source.OnEnter(nullptr);
    EXPECT_FLOAT_EQ(backEnd.lastVolume, 0.0f);
    cv_channel_slot_t* slot = Slot(source.channel);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->sliding);
    // The slide ends at the source's volume times the effect volume, 0.8 * 0.5, not at 0.8.
    EXPECT_FLOAT_EQ(slot->slide_target, 0.4f);
    EXPECT_FLOAT_EQ(slot->slide_duration, 2.0f);
    EXPECT_FALSE(slot->looping);
}

TEST_F(UISoundSourceTest, EachEntryPlaysOnceAndLeavingFadesOut)
{
    source.fadeOutDuration = 1.5f;
    source.OnEnter(nullptr);
    // Kept aside because OnLeave sets the source's channel to 0, and the fading slot is looked up
    // afterwards.
    uint64_t first = source.channel;
    ASSERT_NE(first, 0u);
    source.OnEnter(nullptr); // entered again without leaving: the loop goes on
    EXPECT_EQ(backEnd.plays, 1);
    EXPECT_EQ(source.channel, first);

    source.OnLeave(nullptr);
    EXPECT_EQ(source.channel, 0u);
    cv_channel_slot_t* slot = Slot(first);
    ASSERT_NE(slot, nullptr);
    // The source lets go of its handle at once, while the slot lives on until its slide is over
    // and then stops by itself.
    EXPECT_TRUE(slot->stop_after_slide);
    EXPECT_FLOAT_EQ(slot->slide_duration, 1.5f);
    // A second leave finds no channel and has nothing to fade.
    source.OnLeave(nullptr);

    AdvanceMilliseconds(100); // the engine does not restart a sound within the same moment
    source.OnEnter(nullptr);
    EXPECT_EQ(backEnd.plays, 2);
    EXPECT_NE(source.channel, first);
}

TEST_F(UISoundSourceTest, AnEndedSoundIsStoppedOnLeavingAndPlaysAgainOnTheNextEntry)
{
    source.looping = false;
    source.fadeInDuration = 0;
    source.OnEnter(nullptr);
    uint64_t first = source.channel;
    backEnd.playing.clear(); // the sound has ended
    AdvanceMilliseconds(50);
    // Lets the engine notice that the back end no longer plays the sound. The source still holds
    // its old handle here, and OnLeave has to drop it, or the next entry would count as already
    // playing.
    CVI_UpdateAudio();
    source.OnLeave(nullptr);
    EXPECT_EQ(source.channel, 0u);
    source.OnEnter(nullptr);
    source.OnEnter(nullptr);
    EXPECT_NE(source.channel, first);
    // One play before leaving and one after; the doubled entry adds none.
    EXPECT_EQ(backEnd.plays, 2);
}

TEST_F(UISoundSourceTest, PropertiesCopiesAndTheSoundTakenAgainOnEntry)
{
    const char* values[][2] = {
        {"soundsource.sound", "ambience"},
        {"soundsource.fade_in_duration", "0.5"},
        {"soundsource.fade_out_duration", "2"},
        {"soundsource.looping", "false"},
        {"soundsource.volume", "0.3"},
        {"soundsource.pan", "-0.5"},
        {"soundsource.frequency_multiplier", "1.25"},
    };
    // The texts stay set on the source afterwards, and the checks of the copy depend on that.
    ExpectPropertyTexts(source, values);
    UICompSoundSource* copy = (UICompSoundSource*)source.Clone("copy");
    EXPECT_FALSE(copy->looping);
    EXPECT_FLOAT_EQ(copy->pan, -0.5f);
    EXPECT_FLOAT_EQ(copy->frequencyMultiplier, 1.25f);
    EXPECT_FLOAT_EQ(copy->fadeOutDuration, 2.0f);
    delete copy;

    cv_sound_t* sound = source.sound;
    // The negated count brings the sound to zero references: with a count of 2 the change is -2.
    int32_t minusAll = -sound->reference_count;
    CV_Audio_IncreaseSoundReferenceCount(sound, &minusAll);
    ASSERT_LT(sound->reference_count, 1);
    source.ApplyCacheMode(2);
    EXPECT_EQ(source.sound, sound);
    // The source keeps its pointer to the sound and has to take a reference again, since the count
    // was emptied behind its back.
    EXPECT_GE(sound->reference_count, 1);
}
