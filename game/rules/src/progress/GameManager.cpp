/*
 * Ties the running game to the active profile and keeps one saved state per timeline. The profile
 * holds, for each timeline, the last event, the game's name and where its state lies: in the
 * profile itself or in a numbered save file. StoreTimelineEvent writes these entries and then
 * saves or discards the state; LoadGameState goes the other way, restoring the timeline first,
 * then the game, then its state. File names read from the profile are checked against the exact
 * save-file pattern before they are used as a path.
 */
#include "rules/progress/GameManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/FeatureManager.h"
#include "cv/File.h"
#include "cv/TextBuffer.h"
#include "framework/FrameworkApi.h"
#include "framework/GameStage.h"
#include "framework/Timeline.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"

namespace
{
const char* const kTimelines = "!TIMELINES";
const char* const kSaveState = "!SAVE_STATE";
const char* const kSaveFolder = "user://profiles/saves";

Profile* Active()
{
    return ProfileManager::Get().GetActiveProfile();
}

// With this feature StoreTimelineEvent discards the state instead of saving it, and LoadGameState
// refuses to load.
bool NoIngameSave()
{
    return GetFeatureManager().ProductFeatureExists("NO_INGAME_SAVE");
}

// Games that printed their first load; the registry itself runs Initialize only once.
bool FirstLoad(GameImplementation* game)
{
    // Holds 32 games. Any beyond that count as already seen, which costs only their log message.
    static GameImplementation* seen[32] = {};
    for (GameImplementation*& slot : seen)
    {
        if (slot == game)
        {
            return false;
        }
        if (slot == nullptr)
        {
            slot = game;
            return true;
        }
    }
    return false;
}

// The user path of a saved file name; empty when the name would leave "user://profiles/saves/".
String UserPath(const char* savefile)
{
    if (savefile == nullptr || strlen(savefile) > 255 || GameManager::GetSaveFileSlot(savefile) == 0)
    {
        return String();
    }
    return String::Format("user://%s", savefile);
}

} // namespace

GameManager& GameManager::Get()
{
    static GameManager manager;
    return manager;
}

void GameManager::Initialize()
{
    // The Lua functions take numbers, which only the script layer's own bindings read.
    if (registerLuaFunctions != nullptr)
    {
        registerLuaFunctions();
    }
}

// Pads the slot to three digits, so 7 gives save-game-007.dat. GetSaveFileSlot accepts exactly
// this shape and SaveGame builds the same name for the profile, so the three must change together.
// A slot out of range gives an empty string.
String GameManager::GetSaveFilePath(int slot)
{
    if (slot < FIRST_SAVE_SLOT || slot > LAST_SAVE_SLOT)
    {
        return String();
    }
    return String::Format("%s/save-game-%.3d.dat", kSaveFolder, slot);
}

// Accepts only the full name, from the prefix to ".dat", and returns 0 for anything else. Since 0
// means no save file, it cannot serve as a slot number.
int GameManager::GetSaveFileSlot(const char* savefile)
{
    static const char kPrefix[] = "profiles/saves/save-game-";
    const size_t prefix = sizeof(kPrefix) - 1;
    // The 7 stands for three digits and ".dat". The exact length also means the characters read
    // below exist.
    if (savefile == nullptr || strncmp(savefile, kPrefix, prefix) != 0 || strlen(savefile) != prefix + 7)
    {
        return 0;
    }
    const char* digits = savefile + prefix;
    // Checked one by one because atoi would also take a sign or leading spaces, as in "+12".
    for (int i = 0; i < 3; ++i)
    {
        if (digits[i] < '0' || digits[i] > '9')
        {
            return 0;
        }
    }
    if (strcmp(digits + 3, ".dat") != 0)
    {
        return 0;
    }
    int slot = atoi(digits);
    return slot >= FIRST_SAVE_SLOT && slot <= LAST_SAVE_SLOT ? slot : 0;
}

String GameManager::TimelineName() const
{
    // An installed hook takes precedence over the framework's own timeline. A null name becomes an
    // empty string, so callers can use the result directly.
    const char* name = getTimelineName != nullptr ? getTimelineName() : GetTimeline().GetActiveTimelineName();
    return String(name != nullptr ? name : "");
}

const char* GameManager::TimelineValue(const char* key) const
{
    Profile* profile = Active();
    String timeline = TimelineName();
    return profile != nullptr ? profile->GetValue(kTimelines, timeline.CStr(), key) : nullptr;
}

// On failure the game that was active stays active, because the switch is the last step.
// "!DEFAULT", in any letter case, stands for the first registered game.
bool GameManager::SetActiveGame(const char* name)
{
    GameImplementation* game = nullptr;
    if (name != nullptr && strcasecmp(name, "!DEFAULT") == 0)
    {
        game = GameImplementation_GetByIndex(0);
        if (game == nullptr)
        {
            CV_Core_Report(1, "GameManager::LoadGameImplementation trying to load unregistered game '%s'",
                           name);
            return false;
        }
    }
    else if (name != nullptr)
    {
        game = GameImplementation_Find(name);
    }
    if (game == nullptr)
    {
        CV_Core_Report(1, "GameManager::SetActiveGame - Unknown game imp name '%s'",
                       name != nullptr ? name : "(null)");
        return false;
    }
    if (FirstLoad(game))
    {
        CV_Core_DeveloperPrint("Loading Game '%s'..", game->GetName());
    }
    // Uses the game's own name and not the argument, which may be the "!DEFAULT" alias.
    return GameImplementation_SetActive(game->GetName());
}

GameImplementation* GameManager::GetActiveGame() const
{
    return GameImplementation_GetActive();
}

// A flag for state held in the profile is enough by itself, but a savefile entry counts only if
// the file is really there. A stale entry is logged and left in place.
bool GameManager::SaveGameExists() const
{
    GameImplementation* game = GetActiveGame();
    if (game == nullptr || !game->UsesSaveStates())
    {
        return false;
    }
    const char* toProfile = TimelineValue("saved_to_profile");
    if (toProfile != nullptr && strcmp(toProfile, "1") == 0)
    {
        return true;
    }
    const char* savefile = TimelineValue("savefile");
    if (savefile == nullptr)
    {
        return false;
    }
    String path = UserPath(savefile);
    if (!path.IsEmpty() && CV_File_FileExists(path.CStr()))
    {
        return true;
    }
    CV_Core_Log(
        1,
        "Conflict: Profile claims save state game state exists, but the file doesn't. Ignoring save state: "
        "'%s'",
        path.IsEmpty() ? savefile : path.CStr());
    return false;
}

// Records where the player is and brings the saved state in line with it. When the game cannot be
// saved now, the older state is discarded, so that it is not loaded together with the newer event.
void GameManager::StoreTimelineEvent(const char* event)
{
    GameImplementation* game = GetActiveGame();
    Profile* profile = Active();
    if (game == nullptr || profile == nullptr)
    {
        return;
    }
    String timeline = TimelineName();
    profile->SetValue(kSaveState, "timeline", "value", timeline.CStr());
    profile->SetValue(kTimelines, timeline.CStr(), "event", event != nullptr ? event : "");
    profile->SetValue(kTimelines, timeline.CStr(), "game", game->GetName());
    if (game->UsesSaveStates() && game->CanSaveNow() && !NoIngameSave())
    {
        SaveGame();
    }
    else
    {
        DiscardSavedGame();
    }
    // Comes last so that the entries changed by SaveGame or DiscardSavedGame are written out as
    // well.
    ProfileManager::Get().SaveAllProfiles();
}

// A game may keep its state in the profile; otherwise it is serialised into a free slot. The
// timeline's previous file is removed only after the new one is written in full, so failing to
// serialise, find a slot or open the file leaves the old save usable.
bool GameManager::SaveGame()
{
    GameImplementation* game = GetActiveGame();
    Profile* profile = Active();
    if (game == nullptr || profile == nullptr)
    {
        return false;
    }
    CV_Core_DeveloperPrint("Saving current game state...");
    String timeline = TimelineName();
    if (game->SaveStateToProfile())
    {
        profile->SetValue(kTimelines, timeline.CStr(), "saved_to_profile", "1");
        return true;
    }
    DMDatabase state;
    if (!game->SerializeState(&state))
    {
        return false;
    }
    TextBuffer* bytes = state.SaveToMemory();
    if (bytes == nullptr)
    {
        return false;
    }
    CV_File_CreateDirectory(kSaveFolder);
    String path;
    // Takes the first slot without a file, so no existing save is overwritten. One slot must be
    // free even when the timeline already has a save, as both files exist for a moment.
    int slot = FIRST_SAVE_SLOT;
    for (; slot <= LAST_SAVE_SLOT; ++slot)
    {
        path = GetSaveFilePath(slot);
        if (!CV_File_FileExists(path.CStr()))
        {
            break;
        }
    }
    if (slot > LAST_SAVE_SLOT)
    {
        CV_Core_Report(1, "Unable to save game to any file. Last tried: '%s'.", path.CStr());
        delete bytes;
        return false;
    }
    CV_Core_DeveloperPrint("Saving current game (slot #%d)...", slot);
    // The file system writes beside the file and renames it into place on close.
    cv_file_t* file = CV_File_OpenFile(path.CStr(), "wb");
    if (file == nullptr)
    {
        delete bytes;
        return false;
    }
    uint64_t written = CV_File_WriteFile(bytes->CStr(), bytes->Length(), file);
    CV_File_CloseFile(file);
    // Read before the buffer is deleted, as the check and the message below still need it.
    size_t size = bytes->Length();
    delete bytes;
    if (written < size)
    {
        CV_Core_Report(1, "Error saving full data %d bytes to file %s.", (int)size, path.CStr());
        // The partial file is not the timeline's save; it goes so that it is not mistaken for one.
        CV_File_DeleteFile(path.CStr());
        DiscardSavedGame();
        return false;
    }
    profile->SetValue(kSaveState, "timeline", "value", timeline.CStr());
    String savefile = String::Format("profiles/saves/save-game-%.3d.dat", slot);
    const char* previous = profile->GetValue(kTimelines, timeline.CStr(), "savefile");
    if (previous != nullptr)
    {
        // The names match when the profile's old file was gone and its slot was picked again, for
        // example 003 both times. Discarding would then delete the file just written.
        if (strstr(savefile.CStr(), previous) != nullptr)
        {
            CV_Core_Log(2, "Trying to delete the game just saved!");
            if (Framework_IsDeveloperMode())
            {
                CV_Core_Report(2, "Trying to delete the game just saved (%s)!", previous);
            }
        }
        else
        {
            // Must run before the new name is stored: DiscardSavedGame finds its file through the
            // "savefile" entry and would otherwise delete the new save.
            DiscardSavedGame();
        }
    }
    profile->SetValue(kTimelines, timeline.CStr(), "savefile", savefile.CStr());
    return true;
}

// Handles one form per call: if the flag for state in the profile is set, it is removed and the
// call ends there. An entry whose file is missing is only logged.
void GameManager::DiscardSavedGame()
{
    Profile* profile = Active();
    if (profile == nullptr)
    {
        return;
    }
    String timeline = TimelineName();
    const char* toProfile = profile->GetValue(kTimelines, timeline.CStr(), "saved_to_profile");
    if (toProfile != nullptr && strcmp(toProfile, "1") == 0)
    {
        profile->RemoveValue(kTimelines, timeline.CStr(), "saved_to_profile");
        return;
    }
    const char* savefile = profile->GetValue(kTimelines, timeline.CStr(), "savefile");
    if (savefile == nullptr)
    {
        return;
    }
    String path = UserPath(savefile);
    if (!path.IsEmpty() && CV_File_FileExists(path.CStr()))
    {
        DeleteSaveFile();
        return;
    }
    CV_Core_Log(
        1,
        "Conflict: Profile claims save state game state exists, but the file doesn't. Ignoring save state: "
        "'%s'",
        path.IsEmpty() ? savefile : path.CStr());
}

void GameManager::DeleteSaveFile()
{
    Profile* profile = Active();
    String timeline = TimelineName();
    // Without a profile this is null, so the return below also protects the later uses of profile.
    const char* savefile =
        profile != nullptr ? profile->GetValue(kTimelines, timeline.CStr(), "savefile") : nullptr;
    if (savefile == nullptr)
    {
        return;
    }
    String path = UserPath(savefile);
    // Only numbered save files are ever deleted: the profile's text is outside input.
    if (path.IsEmpty() || !CV_File_DeleteFile(path.CStr()))
    {
        CV_Core_Log(1, "Deleting save file '%s' failed.", savefile);
    }
    // The entry goes even if the deletion failed or the name was refused, so the profile stops
    // pointing at that file.
    profile->RemoveValue(kTimelines, timeline.CStr(), "savefile");
}

// Returns true only when the game reports its state as loaded. A failure after the first steps
// leaves the restored timeline, and possibly the game, active.
bool GameManager::LoadGameState()
{
    if (NoIngameSave())
    {
        return false;
    }
    Profile* profile = Active();
    if (profile == nullptr)
    {
        return false;
    }
    // The timeline has to be set first, because the TimelineValue calls below read the entries of
    // the active one.
    const char* stored = profile->GetValue(kSaveState, "timeline", "value");
    if (stored != nullptr)
    {
        String name(stored);
        // Counterpart of getTimelineName: if only one of the two hooks were installed, the name
        // set here would not be the one read back.
        if (setActiveTimeline != nullptr)
        {
            setActiveTimeline(name.CStr());
        }
        else
        {
            GetTimeline().SetActiveTimeline(name.CStr());
        }
    }
    const char* gameName = TimelineValue("game");
    if (gameName == nullptr)
    {
        return false;
    }
    String name(gameName);
    if (!SetActiveGame(name.CStr()))
    {
        return false;
    }
    GameImplementation* game = GetActiveGame();
    // State held in the profile is tried first; the save file is used only when the game finds
    // none there.
    if (game->LoadStateFromProfile())
    {
        return true;
    }
    const char* savefile = TimelineValue("savefile");
    if (savefile == nullptr)
    {
        return false;
    }
    String path = UserPath(savefile);
    // An entry that is not a valid save name gives an empty path and never reaches the game.
    return !path.IsEmpty() && game->LoadStateFromFile(path.CStr());
}
