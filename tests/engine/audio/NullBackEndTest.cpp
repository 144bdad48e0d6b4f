// The silent back end and the shared bodies of the back end interface.
#include "AudioTestSupport.h"

using namespace audiotest;

namespace
{
// Checks the silent back end that stands in when nothing should be heard. It is a singleton that
// starts up, accepts sounds and answers every play in these tests with channel 0, so the sound
// table can load and release as usual while no channel is recorded. The retired operations are
// called straight on the interface, and a small subclass counts calls made by the shared looping
// body.
class NullBackEndTest : public AudioFixture
{
};

class CountingNull : public SoundImplementationNull
{
  public:
    // Replaces the virtual that PlaySoundLooping calls, so the shared body can be observed without
    // any channel.
    void SetChannelLooping(int64_t, bool) override { ++loopingCalls; }
    int loopingCalls = 0;
};

TEST_F(NullBackEndTest, LoadsButNeverPlays)
{
    SoundImplementationNull* silent = SoundImplementationNull::GetInstance();
    EXPECT_EQ(silent, SoundImplementationNull::GetInstance());
    EXPECT_STREQ(silent->GetName(), "SoundImp Null");
    EXPECT_EQ(silent->GetPreferredFileExtension(), nullptr);
    EXPECT_TRUE(silent->Initialize(nullptr, nullptr));
    EXPECT_TRUE(silent->Reinitialize(nullptr, nullptr));
    EXPECT_TRUE(silent->Reserved34());
    CVI_SetSoundImplementation(silent);
    AddWav("tick.wav");
    cv_sound_t* sound = CV_Audio_LoadSound("tick");
    ASSERT_NE(sound->data, nullptr);
    EXPECT_TRUE(CV_Audio_IsSoundLoaded(sound));
    EXPECT_EQ(silent->PlaySound(sound, 1.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(silent->PlaySoundLooping(sound, true, 1.0f, 0.0f, 1.0f), 0);
    EXPECT_FALSE(silent->IsChannelPlaying(1));
    EXPECT_EQ(CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f), 0u);
    // A play that yields 0 must leave no entry in the shared channel list.
    EXPECT_EQ(CVI_GetAudioState()->channel_count, 0);
    CV_Audio_ReleaseSound(sound);
    EXPECT_EQ(sound->data, nullptr);
}

TEST_F(NullBackEndTest, RetiredOperationsAnswer555)
{
    SoundImplementationNull* silent = SoundImplementationNull::GetInstance();
    EXPECT_EQ(silent->Retired24(), 555);
    EXPECT_EQ(CountLines("Calling deprecated Sound Imp method!"), 1);
    EXPECT_EQ(silent->Retired21(), 555);
    // Still 1: Retired21 returns 555 like the others but writes no line.
    EXPECT_EQ(CountLines("Calling deprecated Sound Imp method!"), 1);
    for (int (SoundImplementation::*retired)() :
         {&SoundImplementation::Retired20, &SoundImplementation::Retired22, &SoundImplementation::Retired23,
          &SoundImplementation::Retired25, &SoundImplementation::Retired26, &SoundImplementation::Retired27})
    {
        EXPECT_EQ((silent->*retired)(), 555);
    }
    // One line from Retired24 plus one from each of the six called through the pointer makes 7.
    EXPECT_EQ(CountLines("Calling deprecated Sound Imp method!"), 7);
}

TEST_F(NullBackEndTest, PlaySoundLoopingAsksForLoopingOnlyWhenLooping)
{
    CountingNull counting;
    counting.PlaySoundLooping(nullptr, false, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(counting.loopingCalls, 0);
    // Asked also when the play gave no channel.
    counting.PlaySoundLooping(nullptr, true, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(counting.loopingCalls, 1);
}
} // namespace
