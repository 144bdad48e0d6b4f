// The music manager: playlist categories, random first tracks and the advance to the next track.
#include "rules/progress/MusicManager.h"

#include <cstdlib>
#include <cstring>

#include "RulesEngine.h"
#include "cv/Audio.h"
#include "cv/AudioManager.h"
#include "cv/DataManager.h"

// Plays music from a playlist database in which each category is an array of tracks with a file
// and a volume. LoadPlaylist opens the database, OnLevelStarted turns the level's facts into a
// category, and PlayCategory picks a track and hands it to AudioManager. Update counts the playing
// time and calls PlayCategory with null at the end of a track, which moves on to the next one. A
// playlist has to be loaded first, since PlayCategory returns early without one.
const char* const MusicManager::kIntro = "INTRO";
const char* const MusicManager::kBattle = "BATTLE";
const char* const MusicManager::kMechBattle = "MECH_BATTLE";
const char* const MusicManager::kStormhaven = "STORMHAVEN";
const char* const MusicManager::kSurvival = "SURVIVAL";
const char* const MusicManager::kLoading = "LOADING";
const char* const MusicManager::kMap = "MAP";

namespace
{
const float kStopFadeSeconds = 0.5f;

cv_audio_api_t* Audio()
{
    cv_api_t* api = RulesApi();
    return api != nullptr ? api->audio : nullptr;
}
} // namespace

MusicManager& MusicManager::Get()
{
    static MusicManager manager;
    return manager;
}

void MusicManager::Reset()
{
    // The release goes by name, so it has to come before the assignment below replaces
    // playlistName.
    if (playlist != nullptr)
    {
        DataManager::GetFrameworkInstance()->ReleaseDatabaseByName(playlistName.CStr());
    }
    *this = MusicManager();
}

void MusicManager::LoadPlaylist(const char* file)
{
    DataManager* data = DataManager::GetFrameworkInstance();
    if (playlist != nullptr)
    {
        data->ReleaseDatabaseByName(playlistName.CStr());
        playlist = nullptr;
    }
    if (file == nullptr)
    {
        playlistName.Clear();
        return;
    }
    playlistName.Assign(file);
    playlist = data->GetDatabase(file);
}

// A name starts that category on a random track; null goes on to the next track of the current
// category.
void MusicManager::PlayCategory(const char* name)
{
    const char* key = name != nullptr ? name : GetCurrentCategory();
    currentIndex = key != nullptr ? atoi(lastTrack.GetValue(key).CStr()) : 0;
    if (playlist == nullptr)
    {
        return;
    }
    if (name != nullptr)
    {
        currentCategory.Assign(name);
    }
    if (currentCategory.IsEmpty())
    {
        return;
    }
    DMArray* tracks = playlist->GetArray(currentCategory.CStr());
    int count = tracks != nullptr ? tracks->GetNumberOfNodes() : 0;
    int index;
    if (name != nullptr)
    {
        index = count > 0 ? rand() % count : 0;
        index = index >= count ? 0 : index;
    }
    else
    {
        // Wraps at the end: with 3 tracks, index 1 goes to 2 and 2 goes back to 0. A list of one
        // track gives the same index again, and the return below leaves the sound as it is.
        index = currentIndex + 1 >= count ? 0 : currentIndex + 1;
        if (index == currentIndex)
        {
            return;
        }
    }
    // Kept per category as text, so that the next call with null finds where this category stands.
    lastTrack.GetValue(currentCategory.CStr()).AssignFormat("%d", index);
    currentIndex = index;

    DMNode* track = tracks != nullptr ? tracks->GetNodeByIndex(index) : nullptr;
    const char* file = track != nullptr ? track->GetValue("file") : nullptr;
    const char* volumeText = track != nullptr ? track->GetValue("volume") : nullptr;
    float volume = volumeText != nullptr ? (float)atof(volumeText) : 1.0f;

    cv_audio_api_t* audio = Audio();
    cv_sound_t* current =
        audio != nullptr && audio->GetCurrentMusic != nullptr ? audio->GetCurrentMusic() : nullptr;
    // The same file keeps playing instead of starting over.
    if (current != nullptr &&
        (file == nullptr || current->name == nullptr || strcmp(current->name, file) != 0))
    {
        AudioManager::Get()->StopMusic(0.0f);
    }
    if (file == nullptr)
    {
        return;
    }
    cv_sound_t* sound = audio != nullptr && audio->GetSound != nullptr ? audio->GetSound(file) : nullptr;
    // A sound that was not found gets length 0, which keeps Update from advancing.
    trackLength = sound != nullptr ? sound->duration : 0.0f;
    AudioManager::Get()->PlayMusic(sound, volume);
    elapsed = 0.0f;
    playing = true;
}

void MusicManager::Update(float dt)
{
    if (trackLength > 0.000001f && playing)
    {
        elapsed += dt;
        if (elapsed >= trackLength)
        {
            PlayCategory(nullptr);
        }
    }
}

void MusicManager::StopMusic()
{
    playing = false;
    AudioManager::Get()->StopMusic(kStopFadeSeconds);
}

// The order of the tests decides: a battery level that is also a survival level gets STORMHAVEN,
// and mechActive counts only when neither is set. Null means that the level has no music.
const char* MusicManager::ChooseLevelCategory(const LevelMusicFacts& facts)
{
    if (facts.testedFromStageEditor)
    {
        return nullptr;
    }
    if (facts.batteryLevel)
    {
        return kStormhaven;
    }
    if (facts.survival)
    {
        return kSurvival;
    }
    return facts.mechActive ? kMechBattle : kBattle;
}

void MusicManager::OnLevelStarted(const LevelMusicFacts& facts)
{
    const char* category = ChooseLevelCategory(facts);
    if (category == nullptr)
    {
        StopMusic();
        return;
    }
    PlayCategory(category);
}
