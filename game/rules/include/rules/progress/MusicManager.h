// Music by situation: callers ask for a category and the manager plays a track of it from the playlist
// database, then the next track of the same category whenever one ends.
#pragma once

#include "cv/StringMap.h"
#include "cv/String.h"

class DMDatabase;

// What the level start knows when it chooses its music. The game director fills it; until it exists the
// defaults (an ordinary campaign level) hold.
struct LevelMusicFacts
{
    bool testedFromStageEditor = false;
    bool batteryLevel = false;
    bool survival = false;
    bool mechActive = false;
};

class MusicManager
{
  public:
    static const char* const kIntro;
    static const char* const kBattle;
    static const char* const kMechBattle;
    static const char* const kStormhaven;
    static const char* const kSurvival;
    static const char* const kLoading;
    static const char* const kMap;

    static MusicManager& Get();

    // Releases the previous playlist and opens the file through the data manager.
    void LoadPlaylist(const char* file);
    // A category switches to a random track of it; null plays the next track of the current category.
    void PlayCategory(const char* name);
    void Update(float dt);
    // Fades the music out over 0.5 s and stops following the playlist until the next request.
    void StopMusic();
    // The level start: the category for the facts, or stopped music while the stage editor tests the stage.
    void OnLevelStarted(const LevelMusicFacts& facts);
    static const char* ChooseLevelCategory(const LevelMusicFacts& facts);
    // Back to the idle state of program start (tests).
    void Reset();

    const char* GetCurrentCategory() const
    {
        return currentCategory.IsEmpty() ? nullptr : currentCategory.CStr();
    }
    int GetCurrentIndex() const { return currentIndex; }
    bool IsPlaying() const { return playing; }
    float GetTrackLength() const { return trackLength; }
    bool IsPlaylistLoaded() const { return playlist != nullptr; }

  private:
    StringMap lastTrack;
    String currentCategory;
    String playlistName;
    int currentIndex = 0;
    DMDatabase* playlist = nullptr;
    float trackLength = 0.0f;
    float elapsed = 0.0f;
    bool playing = false;
};
