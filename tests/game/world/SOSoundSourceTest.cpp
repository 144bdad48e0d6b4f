// Sound sources: the trigger radius and its stop margin, gain and pan, ambient sounds, once-per-level
// sources, pause and game start, over a recording audio back end.
#include "../../engine/audio/AudioTestSupport.h"
#include "cv/AudioManager.h"
#include "world/SOSoundSource.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/StageServices.h"

using namespace audiotest;

namespace
{
// The view's ground point and the middle of its left edge, 400 units to the left.
Vector3 g_listener;

// The distance from the listener to the left edge, 400, is half the screen, and pan is measured
// against it.
void TestListener(Stage*, Vector3* listener, Vector3* leftEdge)
{
    *listener = g_listener;
    *leftEdge = Vector3{g_listener.x - 400.0f, g_listener.y, 0.0f};
}

class SoundSourceTest : public AudioFixture
{
  protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        WavSpec spec;
        spec.samples = 44100; // 1 s
        // Added before any source is made, because Source() asks for this sound by its name
        // without the ending.
        AddWav("hum.wav", spec);
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, 16);
        }
        StageObjectPool::Global()->Init();
        SetCurrentStage(&stage);
        ASSERT_TRUE(stage.Init(20, 20, 60, 2));
        SOSoundSource_SetListenerFunction(&TestListener);
        // Far outside the 200 units of the sources, so a positional source is out of range until a
        // test moves the listener.
        g_listener = Vector3{2000, 0, 0};
        // With the effect volume at 1, the volumes the tests read are the sources' own gain.
        // TearDown puts 0.75 back.
        AudioManager::Get()->effectVolume = 1.0f;
    }
    void TearDown() override
    {
        // The stage is freed while the audio system is still up, since its sources have to give
        // back their sounds and channels.
        stage.Free();
        SetCurrentStage(nullptr);
        StageObjectPool::Global()->Destroy();
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, StageObjectPool::GetDefaultSize(kind));
        }
        SOSoundSource_SetListenerFunction(nullptr);
        AudioManager::Get()->effectVolume = 0.75f;
        AudioFixture::TearDown();
    }

    // A source at the origin with radii 100 and 200.
    SOSoundSource* Source(int32_t playType = SO_SOUND_POSITIONAL)
    {
        SOSoundSource* source =
            static_cast<SOSoundSource*>(stage.CreateSoundSource(Vector3{0, 0, 0}, 100.0f, 200.0f));
        if (source != nullptr)
        {
            source->playType = playType;
            source->SetSound("hum");
        }
        return source;
    }
    // The listener at distance d along x, then one update.
    void UpdateAt(SOSoundSource* source, float d)
    {
        g_listener = Vector3{d, 0, 0};
        source->Update(0.016f);
    }
    // Finds a slot by the channel's handle and returns null when none carries it. A channel that
    // is fading out is still found, even after its source has let go of it.
    const cv_channel_slot_t* Slot(cv_sound_channel_t channel)
    {
        const cv_audio_state_t* state = CVI_GetAudioState();
        for (int i = 0; i < state->channel_count; ++i)
        {
            if (state->channels[i].handle == channel)
            {
                return &state->channels[i];
            }
        }
        return nullptr;
    }

    Stage stage;
};
} // namespace

TEST_F(SoundSourceTest, RadiiAreMendedBeforeUse)
{
    SOSoundSource* source = Source();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->GetSound(), nullptr);
    EXPECT_EQ(source->bounds.radius, 200.0f);
    source->innerRadius = 300.0f;
    source->outerRadius = 200.0f;
    UpdateAt(source, 1000.0f);
    // The radii are mended during the update, not when they are assigned. An inner radius above
    // the outer one becomes half of it: 200 gives 100. An outer radius of 0.25 is raised to 1, and
    // the inner one follows to 0.5.
    EXPECT_EQ(source->innerRadius, 100.0f);
    source->outerRadius = 0.25f;
    UpdateAt(source, 1000.0f);
    EXPECT_EQ(source->outerRadius, 1.0f);
    EXPECT_EQ(source->innerRadius, 0.5f);
}

TEST_F(SoundSourceTest, StartsInsideAndStopsOnlyBeyondTheMargin)
{
    SOSoundSource* source = Source();
    ASSERT_NE(source, nullptr);
    // One unit beyond the outer radius is too far to start; the margin only helps a source that is
    // already playing.
    UpdateAt(source, 201.0f);
    EXPECT_FALSE(source->IsStarted());
    // Halfway between inner and outer: half the volume.
    UpdateAt(source, 150.0f);
    ASSERT_TRUE(source->IsStarted());
    cv_sound_channel_t channel = source->GetChannel();
    ASSERT_NE(channel, 0u);
    // The gain falls in a line from 1 at the inner radius to 0 at the outer one: (200 - 150) /
    // (200 - 100) = 0.5. The back end gets it at the start and the slot holds the same value.
    EXPECT_NEAR(backEnd.lastVolume, 0.5f, 1e-4);
    ASSERT_NE(Slot(channel), nullptr);
    EXPECT_NEAR(Slot(channel)->volume, 0.5f, 1e-4);

    // Two units outside: still playing, at no volume.
    UpdateAt(source, 202.0f);
    EXPECT_EQ(source->GetChannel(), channel);
    EXPECT_NEAR(Slot(channel)->volume, 0.0f, 1e-6);
    // Sixteen outside: stopped with a 0.3 s fade.
    UpdateAt(source, 216.0f);
    // The source forgets its channel at once, while the slot goes on fading by itself.
    EXPECT_EQ(source->GetChannel(), 0u);
    EXPECT_FALSE(source->IsStarted());
    const cv_channel_slot_t* slot = Slot(channel);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->stop_after_slide);
    EXPECT_FLOAT_EQ(slot->slide_duration, 0.3f);
    // Walking back in starts it again (the engine refuses a repeat within 24 ms).
    AdvanceMilliseconds(100);
    UpdateAt(source, 50.0f);
    EXPECT_TRUE(source->IsStarted());
    EXPECT_NE(source->GetChannel(), 0u);
}

TEST_F(SoundSourceTest, PanFollowsTheViewAcrossTheScreen)
{
    SOSoundSource* source = Source();
    ASSERT_NE(source, nullptr);
    // Wide radii keep both distances below inside the inner radius, so the source plays on while
    // the pan changes.
    source->outerRadius = 1000.0f;
    source->innerRadius = 900.0f;
    // The listener 100 to the right of the source: a quarter of the half screen to the left.
    UpdateAt(source, 100.0f);
    ASSERT_NE(source->GetChannel(), 0u);
    const cv_channel_slot_t* slot = Slot(source->GetChannel());
    ASSERT_NE(slot, nullptr);
    EXPECT_NEAR(slot->pan, -0.25f, 1e-5);
    UpdateAt(source, 600.0f);
    // 600 units would be 1.5 half screens to the left, but the pan stops at -0.75.
    EXPECT_NEAR(Slot(source->GetChannel())->pan, -0.75f, 1e-5);
}

TEST_F(SoundSourceTest, ASourceThatDoesNotEndOnLeavingPlaysToItsEnd)
{
    SOSoundSource* source = Source();
    ASSERT_NE(source, nullptr);
    source->triggerEndOnLeaveRadius = false;
    UpdateAt(source, 50.0f);
    cv_sound_channel_t channel = source->GetChannel();
    ASSERT_NE(channel, 0u);
    // At 500 units a source with the default setting would have stopped long ago.
    UpdateAt(source, 500.0f);
    EXPECT_EQ(source->GetChannel(), channel);
    EXPECT_TRUE(source->IsStarted());
    // The sound has played out.
    backEnd.playing.clear();
    AdvanceMilliseconds(1500);
    CVI_UpdateAudio();
    UpdateAt(source, 500.0f);
    EXPECT_EQ(source->GetChannel(), 0u);
    EXPECT_FALSE(source->IsStarted());
}

TEST_F(SoundSourceTest, AmbientSoundsIgnoreDistanceAndKeepTheirLevel)
{
    SOSoundSource* source = Source(SO_SOUND_AMBIENT);
    ASSERT_NE(source, nullptr);
    source->volume = 0.8f;
    UpdateAt(source, 150.0f);
    ASSERT_NE(source->GetChannel(), 0u);
    // A positional source at 150 units would be at half its level, 0.4. The ambient one keeps the
    // full 0.8, here and at 190 units.
    EXPECT_NEAR(backEnd.lastVolume, 0.8f, 1e-4);
    float pan = Slot(source->GetChannel())->pan;
    UpdateAt(source, 190.0f);
    EXPECT_NEAR(Slot(source->GetChannel())->volume, 0.8f, 1e-4);
    EXPECT_EQ(Slot(source->GetChannel())->pan, pan);
}

TEST_F(SoundSourceTest, OncePerLevelSourcesDoNotStartAgain)
{
    SOSoundSource* source = Source();
    ASSERT_NE(source, nullptr);
    source->triggerPlayingOncePerLevel = true;
    UpdateAt(source, 50.0f);
    ASSERT_NE(source->GetChannel(), 0u);
    UpdateAt(source, 400.0f);
    EXPECT_EQ(source->GetChannel(), 0u);
    // Still counted as started although its channel is gone, unlike an ordinary source after
    // leaving. That is what keeps it from starting again.
    EXPECT_TRUE(source->IsStarted());
    int plays = backEnd.plays;
    // Gets past the 24 ms in which the engine refuses a repeat, so the missing second start can
    // only come from the source's own rule.
    AdvanceMilliseconds(100);
    UpdateAt(source, 50.0f);
    EXPECT_EQ(source->GetChannel(), 0u);
    EXPECT_EQ(backEnd.plays, plays);
}

TEST_F(SoundSourceTest, GameStartAndPause)
{
    SOSoundSource* onStart = Source();
    SOSoundSource* silent = Source();
    ASSERT_TRUE(onStart && silent);
    onStart->triggerOnGameStart = true;
    onStart->looping = true;
    onStart->OnGameStart();
    silent->OnGameStart();
    ASSERT_NE(onStart->GetChannel(), 0u);
    EXPECT_EQ(silent->GetChannel(), 0u);
    // The listener is 2000 units away, yet the volume is 1: a start with the game does not look at
    // distance.
    EXPECT_NEAR(backEnd.lastVolume, 1.0f, 1e-4);
    EXPECT_EQ(backEnd.loopingCalls, 1);

    stage.SetPaused(true);
    // Only one of the two sources has a channel, so each change of the pause state reaches the
    // back end once.
    ASSERT_EQ(backEnd.pauses.size(), 1u);
    EXPECT_TRUE(backEnd.pauses[0]);
    stage.SetPaused(false);
    ASSERT_EQ(backEnd.pauses.size(), 2u);
    EXPECT_FALSE(backEnd.pauses[1]);
}

TEST_F(SoundSourceTest, CopiesHoldTheirOwnReferenceAndFreeingTheStageStopsTheChannels)
{
    SOSoundSource* source = Source();
    ASSERT_NE(source, nullptr);
    source->volume = 0.3f;
    cv_sound_t* sound = source->GetSound();
    int16_t references = sound->reference_count;
    SOSoundSource* copy = static_cast<SOSoundSource*>(stage.CloneStageObject(source, Vector3{500, 0, 0}));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSound(), sound);
    // The copy shares the sound and holds one reference to it, which is given back when the copy
    // is deleted. Without that the count would not return to its first value.
    EXPECT_EQ(sound->reference_count, references + 1);
    EXPECT_FLOAT_EQ(copy->volume, 0.3f);
    EXPECT_EQ(copy->outerRadius, 200.0f);
    stage.DeleteStageObject(copy);
    EXPECT_EQ(sound->reference_count, references);

    UpdateAt(source, 10.0f);
    cv_sound_channel_t channel = source->GetChannel();
    ASSERT_NE(channel, 0u);
    // The slot belongs to the audio state and not to the stage, so it can still be read
    // afterwards. Freeing fades for 0.5 s, against 0.3 s when the listener walks away. TearDown
    // calls Free on the same stage once more.
    stage.Free();
    const cv_channel_slot_t* slot = Slot(channel);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->stop_after_slide);
    EXPECT_FLOAT_EQ(slot->slide_duration, 0.5f);
}

TEST_F(SoundSourceTest, MusicSourcesSwitchOrStopTheMusic)
{
    SOSoundSource* change = Source(SO_SOUND_CHANGE_MUSIC_TRACK);
    ASSERT_NE(change, nullptr);
    UpdateAt(change, 50.0f);
    EXPECT_TRUE(change->IsStarted());
    // Music does not play on a sound channel, so the source is started and still has channel 0.
    EXPECT_EQ(change->GetChannel(), 0u);
    // The new track becomes the current music only with this audio update.
    CVI_UpdateAudio();
    EXPECT_EQ(CV_Audio_GetCurrentMusic(), change->GetSound());

    SOSoundSource* silence = static_cast<SOSoundSource*>(stage.CreateSoundSource(Vector3{}, 100.0f, 200.0f));
    ASSERT_NE(silence, nullptr);
    silence->playType = SO_SOUND_CHANGE_MUSIC_TRACK;
    // Without a sound the update does nothing; started directly it stops the music.
    UpdateAt(silence, 50.0f);
    EXPECT_FALSE(silence->IsStarted());
    silence->Start(1.0f);
    EXPECT_TRUE(silence->IsStarted());
    // The fade-out is found in the audio state's own music fields here, not in a channel slot.
    EXPECT_TRUE(CVI_GetAudioState()->stop_after_slide);
    EXPECT_FLOAT_EQ(CVI_GetAudioState()->slide_duration, 1.0f);
}
