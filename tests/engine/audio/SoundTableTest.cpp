// The sound table: records by name, reference counts, hibernation, placeholders, limits and NO_SOUND.
#include "AudioTestSupport.h"

using namespace audiotest;

namespace
{
// Exercises the table that maps names to sound records and decides when their data is loaded and
// dropped. Loading and getting add references, releasing takes them away, and at zero the data
// goes while the record stays under its name. The fixture's recording back end counts loads, frees
// and plays, so a test can tell a real reload from a mere count change. Music requests and file
// changes take effect through separate calls, which the tests make by hand.
class SoundTableTest : public AudioFixture
{
};

TEST_F(SoundTableTest, LoadTwiceReleaseTwiceHibernatesAndLoadingAgainReloads)
{
    AddWav("boom.wav");
    cv_sound_t* first = CV_Audio_LoadSound("boom");
    cv_sound_t* second = CV_Audio_LoadSound("boom");
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->reference_count, 2);
    // The second load only raised the count; the data was handed to the back end once.
    EXPECT_EQ(backEnd.loads, 1);

    CV_Audio_ReleaseSound(first);
    EXPECT_NE(first->data, nullptr);
    CV_Audio_ReleaseSound(first);
    EXPECT_EQ(first->reference_count, 0);
    EXPECT_EQ(first->data, nullptr);
    EXPECT_EQ(first->loaded, 0);
    EXPECT_EQ(CountLines("Hibernating sound 'boom'.."), 1);
    // The record outlives its data, so pointers held by callers stay valid and a later load fills
    // the same record.
    EXPECT_EQ(CV_Audio_GetSoundWithCacheMode("boom", CV_SOUND_CACHE_LOOKUP), first);

    EXPECT_EQ(CV_Audio_LoadSound("boom"), first);
    EXPECT_EQ(first->reference_count, 1);
    EXPECT_NE(first->data, nullptr);
    EXPECT_EQ(backEnd.loads, 2);
}

TEST_F(SoundTableTest, GetSoundCountsANameOnlyOnce)
{
    AddWav("click.wav");
    cv_sound_t* sound = CV_Audio_GetSound("click");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->reference_count, 1);
    EXPECT_EQ(CV_Audio_GetSound("click"), sound);
    EXPECT_EQ(CV_Audio_GetSound("click"), sound);
    // Three calls, one reference: GetSound can be called every frame without the count growing.
    EXPECT_EQ(sound->reference_count, 1);
    // A record made by LoadSound is counted once more by its first GetSound.
    AddWav("clack.wav");
    cv_sound_t* loaded = CV_Audio_LoadSound("clack");
    CV_Audio_GetSound("clack");
    CV_Audio_GetSound("clack");
    // One reference from LoadSound and one from the first GetSound; the second GetSound adds none.
    EXPECT_EQ(loaded->reference_count, 2);
}

TEST_F(SoundTableTest, ReleasingMoreThanAcquiredIsReportedWithTheName)
{
    AddWav("twice.wav");
    cv_sound_t* sound = CV_Audio_LoadSound("twice");
    CV_Audio_ReleaseSound(sound);
    CV_Audio_ReleaseSound(sound);
    EXPECT_EQ(CountLines("Sound 'twice' reference count less than zero."), 1);
    // The count stops at 0. A negative count would swallow the next load's reference.
    EXPECT_EQ(sound->reference_count, 0);

    AddWav("counted.wav");
    cv_sound_t* counted = CV_Audio_GetSound("counted");
    CV_Audio_ReleaseSound(counted);
    // A record counted through GetSound gets this report on its very first release, since that
    // reference does not belong to the caller.
    EXPECT_EQ(CountLines("Releasing sound 'counted' too many times"), 1);
}

TEST_F(SoundTableTest, ReferenceCountIsCappedAtTheLimit)
{
    AddWav("many.wav");
    cv_sound_t* sound = nullptr;
    for (int i = 0; i < CV_SOUND_REFERENCE_LIMIT; ++i)
    {
        sound = CV_Audio_LoadSound("many");
    }
    EXPECT_EQ(sound->reference_count, CV_SOUND_REFERENCE_LIMIT);
    // Reaching 4096 exactly is allowed; the report starts with the load after it.
    EXPECT_EQ(CountLines("suspiciously high"), 0);
    CV_Audio_LoadSound("many");
    CV_Audio_LoadSound("many");
    EXPECT_EQ(sound->reference_count, CV_SOUND_REFERENCE_LIMIT);
    // One report for each of the two loads past the limit.
    EXPECT_EQ(CountLines("Sound 'many' reference count suspiciously high: capping at 4096."), 2);
    // A large delta is capped the same way instead of wrapping the 16-bit count.
    const int32_t delta = 100000;
    // Uncapped, 4096 + 100000 = 104096 would be kept in 16 bits as 38560.
    CV_Audio_IncreaseSoundReferenceCount(sound, &delta);
    EXPECT_EQ(sound->reference_count, CV_SOUND_REFERENCE_LIMIT);
}

TEST_F(SoundTableTest, TableHoldsAtMost1024Records)
{
    g_cvRun.print_reference_count_changes = 0;
    backEnd.acceptLoads = true;
    for (int i = 0; i < CV_SOUND_TABLE_SIZE; ++i)
    {
        char name[32];
        // A leading "!" marks a placeholder, so 1024 records can be made without a single file.
        snprintf(name, sizeof(name), "!slot%d", i);
        ASSERT_NE(CV_Audio_LoadSound(name), nullptr) << i;
    }
    EXPECT_EQ(CVI_GetSoundTableUsedCount(), CV_SOUND_TABLE_SIZE);
    EXPECT_EQ(CV_Audio_LoadSound("!one-more"), nullptr);
    EXPECT_EQ(CV_Audio_GetSound("!another"), nullptr);
    // Both ways of making a record report a full table and return null, and neither changes the
    // used count.
    EXPECT_EQ(CountLines(" ! Corvid out of free sounds."), 2);
    EXPECT_EQ(CVI_GetSoundTableUsedCount(), CV_SOUND_TABLE_SIZE);
    // Known names are still found.
    EXPECT_NE(CV_Audio_LoadSound("!slot7"), nullptr);
}

TEST_F(SoundTableTest, IncreasingFromZeroLoadsTheData)
{
    AddWav("later.wav");
    cv_sound_t* sound = CV_Audio_GetSoundWithCacheMode("later", CV_SOUND_CACHE_NOTHING);
    // This cache mode makes the record but neither loads nor counts it.
    EXPECT_EQ(sound->reference_count, 0);
    EXPECT_EQ(sound->data, nullptr);
    const int32_t zero = 0;
    CV_Audio_IncreaseSoundReferenceCount(sound, &zero);
    // Adding zero is no acquisition, so nothing is loaded.
    EXPECT_EQ(sound->data, nullptr);
    const int32_t two = 2;
    CV_Audio_IncreaseSoundReferenceCount(sound, &two);
    EXPECT_EQ(sound->reference_count, 2);
    // The step from 0 to 2 loads the data, so raising the count directly has the same effect as a
    // load.
    EXPECT_NE(sound->data, nullptr);
    // A null sound or a null delta must simply return.
    CV_Audio_IncreaseSoundReferenceCount(nullptr, &two);
    CV_Audio_IncreaseSoundReferenceCount(sound, nullptr);
}

TEST_F(SoundTableTest, PlaceholdersAreNeverCountedNorPlayed)
{
    cv_sound_t* none = CV_Audio_LoadSound("!NONE");
    ASSERT_NE(none, nullptr);
    // The placeholder is marked as loaded although the back end got nothing, so no later call
    // tries to load it.
    EXPECT_EQ(none->loaded_mode, CV_SOUND_CACHE_LOADED);
    EXPECT_EQ(backEnd.loads, 0);
    CV_Audio_LoadSound("!NONE");
    CV_Audio_ReleaseSound(none);
    CV_Audio_ReleaseSound(none);
    CV_Audio_ReleaseSound(none);
    // Two loads and three releases leave the count where the first load put it.
    EXPECT_EQ(none->reference_count, 1);
    EXPECT_EQ(CV_Audio_PlaySound(none, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(CountLines("Failed to load sound"), 0);
}

TEST_F(SoundTableTest, LookupModeFindsButNeverMakes)
{
    EXPECT_EQ(CV_Audio_GetSoundWithCacheMode("ghost", CV_SOUND_CACHE_LOOKUP), nullptr);
    // A failed lookup must not use up a record, or asking for unknown names would fill the table.
    EXPECT_EQ(CVI_GetSoundTableUsedCount(), 0);
    EXPECT_EQ(CV_Audio_GetSoundWithCacheMode(nullptr, CV_SOUND_CACHE_LOOKUP), nullptr);
    EXPECT_EQ(CountLines("CV_Audio_GetSoundWithCacheMode called with null parameter."), 1);
}

TEST_F(SoundTableTest, ExtensionInTheNameIsReportedInDeveloperMode)
{
    AddWav("named.wav");
    cv_sound_t* sound = CV_Audio_LoadSound("named.wav");
    EXPECT_EQ(CountLines("Sound name 'named.wav' has file extension."), 1);
    ASSERT_NE(sound->data, nullptr);
    // The name already is the file name, so no separate one is stored; a name without extension
    // gets the file that the probe found.
    EXPECT_EQ(sound->file_name, nullptr);
}

TEST_F(SoundTableTest, FailedLoadShowsTheMessageAndThePlayGivesNothing)
{
    int boxes = 0;
    // The handler is a plain function pointer and its lambda cannot capture, so it reaches the
    // local count through this static pointer, which is set again on each run.
    static int* counter = nullptr;
    counter = &boxes;
    CVI_SetMessageBoxHandler(
        [](int, int, const char*)
        {
            ++*counter;
            return (int)CV_POPUP_TRY_AGAIN;
        });
    cv_sound_t* sound = CV_Audio_LoadSound("missing");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->data, nullptr);
    // A failed load is marked as loaded too, although the data is null. Whether a sound can be
    // played therefore has to be read from its data.
    EXPECT_EQ(sound->loaded_mode, CV_SOUND_CACHE_LOADED);
    // A box that always asks to retry cannot hold the frame forever.
    EXPECT_GT(boxes, 0);
    EXPECT_LE(boxes, 8);
    EXPECT_GE(CountLines("Failed to load sound 'missing'."), 1);
    EXPECT_EQ(CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f), 0u);
}

TEST_F(SoundTableTest, FileProbeTriesTheExtensionsInOrder)
{
    AddFile("music/theme.mp3", MakeSilentMp3(1, false));
    AddWav("dir.v2/effect.wav");
    EXPECT_TRUE(CV_Audio_SoundFileExists("music/theme"));
    // The dot in the directory name must not be taken for an extension, or the probe would skip
    // adding one.
    EXPECT_TRUE(CV_Audio_SoundFileExists("dir.v2/effect"));
    EXPECT_TRUE(CV_Audio_SoundFileExists("music/theme.mp3"));
    // With an extension in the name just that file is tried, even though the .mp3 exists.
    EXPECT_FALSE(CV_Audio_SoundFileExists("music/theme.ogg"));
    EXPECT_FALSE(CV_Audio_SoundFileExists("nothing"));
    EXPECT_FALSE(CV_Audio_SoundFileExists(nullptr));
}

TEST_F(SoundTableTest, WithoutReferenceCountingAReleaseFreesTheRecord)
{
    g_cvState.reference_counting = 0;
    AddWav("once.wav");
    cv_sound_t* sound = CV_Audio_LoadSound("once");
    CV_Audio_LoadSound("once");
    CV_Audio_ReleaseSound(sound);
    // With counting off a single release is enough in spite of two loads. A null name marks the
    // record as free, so the pointer must not be used after this.
    EXPECT_EQ(sound->name, nullptr);
    EXPECT_EQ(sound->data, nullptr);
    EXPECT_EQ(backEnd.frees, 1);
    // The free record is taken by the next new name.
    AddWav("next.wav");
    EXPECT_EQ(CV_Audio_LoadSound("next"), sound);
}

TEST_F(SoundTableTest, NoSoundKeepsTheTableButPlaysNothing)
{
    CVI_SetSoundDisabledOverride(1);
    AddWav("quiet.wav");
    cv_sound_t* sound = CV_Audio_LoadSound("quiet");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(CV_Audio_GetSound("quiet"), sound);
    // Counting goes on while sound is disabled, one from the load and one from the get, so callers
    // can release as usual.
    EXPECT_EQ(sound->reference_count, 2);
    EXPECT_TRUE(CV_Audio_IsSoundLoaded(sound));
    EXPECT_FALSE(CV_Audio_IsSoundLoaded(nullptr));
    EXPECT_EQ(CV_Audio_PlaySound(sound, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(CV_Audio_PlaySoundEx(sound, true, 1.0f, 0.0f, 1.0f, 2.0f), 0u);
    CV_Audio_PlayMusic(sound, 1.0f, 0.0f);
    // The music request is dropped, not kept for later.
    EXPECT_EQ(CV_Audio_GetCurrentMusic(), nullptr);
    EXPECT_EQ(backEnd.plays, 0);
    EXPECT_TRUE(CV_Audio_SoundFileExists("quiet"));
    CVI_SetSoundDisabledOverride(-1);
}

TEST_F(SoundTableTest, ChangedFilesAreReadAgainAndTheirMusicQueued)
{
    AddWav("fx/changed.wav");
    AddWav("fx/same.wav");
    AddFile("music/theme.mp3", MakeSilentMp3(2, false));
    cv_sound_t* changed = CV_Audio_LoadSound("fx/changed");
    cv_sound_t* same = CV_Audio_LoadSound("fx/same");
    cv_sound_t* theme = CV_Audio_LoadSound("music/theme");
    CV_Audio_PlayMusic(theme, 0.5f, 0.0f);
    // PlayMusic only queues the track; the back end hears of it in this update.
    CVI_UpdateAudio();
    ASSERT_EQ(backEnd.musicPlays.size(), 1u);
    const int loads = backEnd.loads;
    for (const char* name : {"fx/changed.wav", "music/theme.mp3"})
    {
        // The date lies before the first load, so a reload must depend on the file time being
        // different, not newer.
        const std::string command = "touch -d '2001-01-01 00:00:00' '" + bundle + "/" + name + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    CVI_ReloadChangedSounds();
    EXPECT_EQ(CountLines("Reloading sound 'fx/changed'..."), 1);
    EXPECT_EQ(CountLines("Reloading sound 'fx/same'..."), 0);
    EXPECT_EQ(CountLines("Reloading 2 changed sound in "), 1);
    // Two more loads, for the changed effect and the music track; the untouched effect is not read
    // again.
    EXPECT_EQ(backEnd.loads, loads + 2);
    EXPECT_NE(changed->data, nullptr);
    EXPECT_NE(same->data, nullptr);
    // The playing track is stopped because its data is about to be replaced. It is queued again,
    // and the next update starts it with its former volume of 0.5.
    EXPECT_EQ(backEnd.musicStops, 1);
    CVI_UpdateAudio();
    ASSERT_EQ(backEnd.musicPlays.size(), 2u);
    EXPECT_EQ(backEnd.musicPlays[1], theme);
    EXPECT_FLOAT_EQ(backEnd.musicVolume, 0.5f);
    // Nothing changed since: no reload and no summary.
    CVI_ReloadChangedSounds();
    // The second pass adds nothing, so the new file times were stored during the first one.
    EXPECT_EQ(CountLines("Reloading sound '"), 2);
    EXPECT_EQ(CountLines(" changed sound in "), 1);
}

TEST_F(SoundTableTest, TheSubTableReachesTheseFunctions)
{
    cv_api_t api = {};
    CVI_AudioFillApi(&api);
    ASSERT_NE(api.audio, nullptr);
    // Reads the table as an array of pointers, which works as long as it holds nothing but
    // pointers. An entry added to the struct but not filled in shows up here with its index.
    const void* const* slots = (const void* const*)api.audio;
    for (size_t i = 0; i < sizeof(cv_audio_api_t) / sizeof(void*); ++i)
    {
        EXPECT_NE(slots[i], nullptr) << i;
    }
    EXPECT_EQ(api.audio->LoadSound, &CV_Audio_LoadSound);
    EXPECT_EQ(api.audio->StopMusic, &CV_Audio_StopMusic);
}
} // namespace
