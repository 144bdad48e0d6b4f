// The music manager over the real audio sub-table and audio manager, with a back end that records the
// music it is asked to play and stop.
#include "../../../engine/audio/AudioTestSupport.h"

#include "cv/AudioManager.h"
#include "cv/DataManager.h"
#include "framework/FrameworkApi.h"
#include "rules/progress/MusicManager.h"

using namespace audiotest;

namespace
{
// Drives the shared MusicManager through requests and simulated time, then compares its own state
// with what reached the back end. A request shows up in backEnd's records once Frame has moved the
// clock and run the audio update, so the tests call Frame between asking and checking. Update is a
// separate clock in seconds that moves the manager along its track list, while Frame counts
// milliseconds. The playlist offers three tracks, single tracks and a node without a file, so a
// test picks its category by shape.
const char* const kPlaylist = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
                              "<root>\n"
                              "\t<array id=\"BATTLE\">\n"
                              "\t\t<node id=\"t0\" file=\"music/a\"/>\n"
                              "\t\t<node id=\"t1\" file=\"music/b\" volume=\"0.5\"/>\n"
                              "\t\t<node id=\"t2\" file=\"music/c\"/>\n"
                              "\t</array>\n"
                              "\t<array id=\"INTRO\">\n"
                              "\t\t<node id=\"t0\" file=\"music/a\"/>\n"
                              "\t</array>\n"
                              "\t<array id=\"MAP\">\n"
                              "\t\t<node id=\"t0\" file=\"music/c\"/>\n"
                              "\t</array>\n"
                              "\t<array id=\"BROKEN\">\n"
                              "\t\t<node id=\"t0\" volume=\"0.3\"/>\n"
                              "\t</array>\n"
                              "</root>\n";

class MusicManagerTest : public AudioFixture
{
  protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        api = cv_api_t();
        CVI_AudioFillApi(&api);
        // The table is a fixture member, not a local, so its address stays good for the whole
        // test; TearDown passes nullptr before the fixture goes.
        Framework_SetEngineApi(&api);
        // Base for the volume check: a track without a volume attribute is expected at 0.75, and
        // music/b at 0.5 * 0.75 = 0.375.
        AudioManager::Get()->musicVolume = 0.75f;
        WavSpec spec;
        spec.samples = 44100; // one second at 22050 Hz, 16-bit mono
        // The files carry the .wav extension, while the playlist and the names the tests compare
        // leave it out.
        AddWav("music/a.wav", spec);
        AddWav("music/b.wav", spec);
        AddWav("music/c.wav", spec);
        // The range ends before the terminating zero, so the file holds just the XML text.
        AddFile("playlist.xml", std::vector<uint8_t>(kPlaylist, kPlaylist + strlen(kPlaylist)));
        // The manager outlives a single test, so whatever an earlier one left is dropped first.
        // Reset also forgets the playlist, which is why it has to come before the load.
        MusicManager::Get().Reset();
        MusicManager::Get().LoadPlaylist("playlist.xml");
        ASSERT_TRUE(MusicManager::Get().IsPlaylistLoaded());
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the manager is reset while the data, the engine table and the
        // audio fixture still exist.
        MusicManager::Get().Reset();
        DataManager::GetFrameworkInstance()->ReleaseAll();
        Framework_SetEngineApi(nullptr);
        AudioFixture::TearDown();
    }

    // The audio frame after the manager's requests.
    void Frame(int milliseconds = 20)
    {
        // Time moves first, so the update that follows sees the milliseconds that passed.
        AdvanceMilliseconds(milliseconds);
        CVI_UpdateAudio();
    }

    // No music and music without a name both give an empty string, so a test can compare with ""
    // after a stop and no string is built from null.
    static std::string CurrentMusic()
    {
        cv_sound_t* music = CV_Audio_GetCurrentMusic();
        return music != nullptr && music->name != nullptr ? music->name : "";
    }

    // Follows the node order of BATTLE, which lets an index from the manager be turned into a file
    // name. The index must be 0 to 2; the caller asserts that range first.
    static std::string Track(int index)
    {
        const char* names[] = {"music/a", "music/b", "music/c"};
        return names[index];
    }

    MusicManager& Music() { return MusicManager::Get(); }

    cv_api_t api = {};
};

TEST_F(MusicManagerTest, ACategoryStartsAtARandomTrackAndFollowsItsOrder)
{
    srand(11);
    Music().PlayCategory("BATTLE");
    Frame();
    // Which track the draw gives does not matter: the later expectations are worked out from this
    // index.
    int first = Music().GetCurrentIndex();
    ASSERT_GE(first, 0);
    ASSERT_LT(first, 3);
    EXPECT_STREQ(Music().GetCurrentCategory(), "BATTLE");
    EXPECT_EQ(CurrentMusic(), Track(first));
    float length = Music().GetTrackLength();
    EXPECT_NEAR(length, 1.0f, 0.01f);

    // Half a length is not enough to move on. The 0.6 in step 1 brings the total to 1.1 lengths,
    // past the end; after that, the 0.4 closing one round and the 0.6 opening the next make up a
    // further length.
    Music().Update(length * 0.5f);
    EXPECT_EQ(Music().GetCurrentIndex(), first);
    for (int step = 1; step <= 3; ++step)
    {
        SCOPED_TRACE(step);
        Music().Update(length * 0.6f);
        Frame();
        // Starting at 1 the steps expect 2, 0, 1. Three steps return to the first track, so the
        // wrap from 2 to 0 is covered wherever the draw began.
        int expected = (first + step) % 3;
        EXPECT_EQ(Music().GetCurrentIndex(), expected);
        EXPECT_EQ(CurrentMusic(), Track(expected));
        EXPECT_EQ(backEnd.musicPlays.back()->name, Track(expected));
        // Track b plays at half its volume, scaled by the music volume.
        EXPECT_NEAR(backEnd.musicVolume, expected == 1 ? 0.375f : 0.75f, 0.02f);
        Music().Update(length * 0.4f);
    }
}

TEST_F(MusicManagerTest, TheSameFileIsNotRestarted)
{
    Music().PlayCategory("INTRO");
    Frame();
    ASSERT_EQ(backEnd.musicPlays.size(), 1u);
    // A single track that ends is not started over by the manager.
    Music().Update(Music().GetTrackLength() + 0.1f);
    Frame();
    EXPECT_EQ(backEnd.musicPlays.size(), 1u);
    EXPECT_EQ(backEnd.musicStops, 0);
    // Asking again keeps the file that plays: no stop, no second start.
    Music().PlayCategory("INTRO");
    Frame();
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_EQ(backEnd.musicStops, 0);
    EXPECT_EQ(backEnd.musicPlays.size(), 1u);
    EXPECT_EQ(CurrentMusic(), "music/a");
}

TEST_F(MusicManagerTest, AnotherCategoryStopsTheMusicAtOnce)
{
    Music().PlayCategory("INTRO");
    Frame();
    Music().PlayCategory("MAP");
    Frame();
    // One 20 ms frame is enough here, unlike StopMusic, whose fade is still running after 250 ms.
    EXPECT_EQ(backEnd.musicStops, 1);
    // Asserted rather than expected, because the next line reads the second entry.
    ASSERT_EQ(backEnd.musicPlays.size(), 2u);
    EXPECT_STREQ(backEnd.musicPlays[1]->name, "music/c");
    EXPECT_EQ(CurrentMusic(), "music/c");
}

TEST_F(MusicManagerTest, StopFadesOutAndEndsTheAdvance)
{
    Music().PlayCategory("BATTLE");
    Frame();
    int index = Music().GetCurrentIndex();
    Music().StopMusic();
    // The manager counts as stopped at once while the sound fades on: no back-end stop after 250
    // ms, one by 250 + 300 = 550 ms.
    EXPECT_FALSE(Music().IsPlaying());
    Frame(250);
    EXPECT_EQ(backEnd.musicStops, 0);
    Frame(300);
    EXPECT_EQ(backEnd.musicStops, 1);
    // Five seconds is several one-second tracks, so a manager still advancing would have changed
    // its index and started another file.
    Music().Update(5.0f);
    Frame();
    EXPECT_EQ(Music().GetCurrentIndex(), index);
    EXPECT_EQ(backEnd.musicPlays.size(), 1u);
    EXPECT_EQ(CurrentMusic(), "");
}

TEST_F(MusicManagerTest, CategoriesWithoutTracksOrFilesStopTheMusic)
{
    // NOPE is not in the playlist at all; BROKEN is there, but its node has a volume and no file.
    for (const char* category : {"NOPE", "BROKEN"})
    {
        SCOPED_TRACE(category);
        Music().PlayCategory("INTRO");
        Frame();
        // The back end's records run on from the first round into the second, so the counts are
        // compared with the start of the round, not with zero.
        size_t plays = backEnd.musicPlays.size();
        int stops = backEnd.musicStops;
        Music().PlayCategory(category);
        Frame();
        EXPECT_EQ(backEnd.musicStops, stops + 1);
        EXPECT_EQ(backEnd.musicPlays.size(), plays);
        EXPECT_EQ(CurrentMusic(), "");
    }
}

TEST_F(MusicManagerTest, WithoutAPlaylistEveryRequestIsIgnored)
{
    Music().Reset();
    Music().PlayCategory("BATTLE");
    Music().PlayCategory(nullptr);
    Music().Update(10.0f);
    Frame();
    EXPECT_TRUE(backEnd.musicPlays.empty());
    EXPECT_EQ(Music().GetCurrentCategory(), nullptr);
    EXPECT_FALSE(Music().IsPlaying());
}

TEST_F(MusicManagerTest, TheLevelStartChoosesItsCategory)
{
    struct Case
    {
        // Filled by position in the table below, so the flags follow the member order of
        // LevelMusicFacts; reordering those members would change what the rows mean.
        LevelMusicFacts facts;
        const char* category;
    };
    // From row to row one more flag is set, from the last member to the first, and the answer
    // changes with it. An earlier member therefore outranks the later ones: with the last three
    // set, STORMHAVEN wins over SURVIVAL and MECH_BATTLE.
    const Case cases[] = {
        {{false, false, false, false}, "BATTLE"}, {{false, false, false, true}, "MECH_BATTLE"},
        {{false, false, true, true}, "SURVIVAL"}, {{false, true, true, true}, "STORMHAVEN"},
        {{true, true, true, true}, nullptr},
    };
    for (const Case& c : cases)
    {
        const char* chosen = MusicManager::ChooseLevelCategory(c.facts);
        // A null answer means that no category is to play; it is compared as the word "stop",
        // which reads plainly in a failure message.
        EXPECT_STREQ(chosen != nullptr ? chosen : "stop", c.category != nullptr ? c.category : "stop");
    }
    Music().OnLevelStarted(LevelMusicFacts());
    EXPECT_STREQ(Music().GetCurrentCategory(), "BATTLE");
    LevelMusicFacts editor;
    editor.testedFromStageEditor = true;
    // BATTLE was requested just before, so this sees playing music being ended, not merely a start
    // that never came.
    Music().OnLevelStarted(editor);
    EXPECT_FALSE(Music().IsPlaying());
}
} // namespace
