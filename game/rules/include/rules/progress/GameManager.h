// The runnable games by name and the resume points of the timelines: for every timeline file the active
// profile records the event reached, the game that ran and where that game's saved state lies (inside the
// profile or in a numbered save file under "user://profiles/saves/").
#pragma once

#include "cv/String.h"

class GameImplementation;

class GameManager
{
  public:
    enum
    {
        FIRST_SAVE_SLOT = 1,
        LAST_SAVE_SLOT = 999,
    };

    static GameManager& Get();

    // "SetActiveGame" to "DeleteGameState" for every Lua state, through the script layer's registration.
    void Initialize();
    void (*registerLuaFunctions)() = nullptr;
    // "!DEFAULT" (any case) is the first registered game; false (with a report) for an unknown name.
    bool SetActiveGame(const char* name);
    GameImplementation* GetActiveGame() const;
    bool SaveGameExists() const;
    void StoreTimelineEvent(const char* event);
    bool LoadGameState();
    void DiscardSavedGame();
    bool SaveGame();
    void DeleteSaveFile();

    // "user://profiles/saves/save-game-%.3d.dat"; empty outside 1..999.
    static String GetSaveFilePath(int slot);
    // The slot number of a "profiles/saves/save-game-NNN.dat" text; 0 when it is not one.
    static int GetSaveFileSlot(const char* savefile);

    // The active timeline's name; tests set it, the program asks the timeline.
    const char* (*getTimelineName)() = nullptr;
    bool (*setActiveTimeline)(const char* name) = nullptr;

  private:
    String TimelineName() const;
    const char* TimelineValue(const char* key) const;
};
