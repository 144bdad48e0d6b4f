// The four profile slots, the profiles index with the device's own settings, the active profile, and the
// save jobs that write them off the main thread under the lock "ProfileSaving".
#pragma once

#include <cstdint>

#include "rules/progress/Profile.h"

class DMDatabase;
class ProfileChangeListener;
struct cv_event_t;
struct cv_mutex_t;

// How databases reach storage; read from the product features and the program at initialisation.
struct ProfileSwitches
{
    // USE_CLOUD: files live in the cloud key-value store under their path names.
    bool useCloud = false;
    // Off with NO_MULTITHREADED_SAVING or NO_MULTITHREADED_LOADING: database writes happen at once.
    bool threadedWrites = true;
    // Off in developer mode: files are plain XML instead of the save container.
    bool scramble = true;
};

// A job of a "ProfileSave" thread: wait 400 ms, then do the work unless a newer job of the same kind and
// path has been queued meanwhile.
enum ProfileSaveJobKind
{
    PROFILE_JOB_MAKE_DIRECTORY = 0,
    PROFILE_JOB_DELETE_FILE = 1,
    PROFILE_JOB_WRITE = 2,
};

namespace ProfileSaveJob
{
// These two always run on a job thread, whatever the threaded-writes switch says.
void QueueMakeDirectory(const char* path);
void QueueDeleteFile(const char* path);
// Takes the bytes (malloc'ed) over.
void QueueWrite(const char* path, uint8_t* data, uint32_t size);
// A file written at once on the calling thread must not be removed afterwards by an older delete job.
void CancelPendingDeletes(const char* path);
// Jobs queued and not finished.
int GetRunningCount();
// The jobs queued so far wait no longer for newer ones to supersede them: the serving thread does them as soon
// as it next looks (a newer job of the same file still takes an older one's place).
void MakeQueuedJobsDue();
// The next write makes the profiles folder first again: the manager was shut down, and the next start may
// be on a user folder without one.
void ForgetFolder();
} // namespace ProfileSaveJob

class ProfileManager
{
  public:
    enum
    {
        SLOT_COUNT = 4,
    };

    static ProfileManager& Get();

    ProfileManager() = default;
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // The lock, the script function "Profile_Save", the switches, then every profile.
    void Initialize();
    // Waits for the save jobs and drops every profile and the index (end of the program, tests).
    void Shutdown();

    void SetSwitches(const ProfileSwitches& value) { switches = value; }
    const ProfileSwitches& GetSwitches() const { return switches; }
    void SetListener(ProfileChangeListener* value) { listener = value; }

    // Always true: unreadable slots stay empty and slot 0 is made when none loads.
    bool LoadAllProfiles();
    // None for a slot above 3; the slot's profile when it already has one.
    Profile* CreateProfile(int slot);
    bool DeleteProfile(Profile* profile);
    Profile* GetProfile(int slot) const;
    // False above 3; an empty slot only reports.
    bool SetActiveProfile(int slot);
    Profile* GetActiveProfile() const { return active; }
    void SetReadyToLogInProfiles();
    bool IsReadyToLogIn() const { return readyToLogIn; }
    void Update(float dt);

    // !SETTINGS/<key>/value of the index.
    void SetGlobalValue(const char* key, const char* value);
    const char* GetGlobalValue(const char* key) const;
    // The same, answered before the profiles are loaded as well: the display is chosen before the game
    // starts, from the settings the index on storage keeps.
    const char* GetStoredGlobalValue(const char* key);
    void SaveGlobalValues();
    // A social user-data event of the "facebook" service; true when it was one.
    bool OnSocialUserData(const cv_event_t* event);

    // The index when it changed and every dirty profile.
    // The active profile written with its time played up to now (the clock runs without marking it changed).
    void SavePlayTime();
    void SaveAllProfiles();
    bool IsIndexChanged() const;
    // Returns once no save job runs.
    void WaitForSaving();
    // Saves what changed and waits until storage holds it, so that a read of storage sees it.
    void FlushSaves();
    // The automatic player plays on the profile of slot for the rest of the run (a reload keeps it active),
    // while the index keeps naming playerSlot as the active profile: the next start is the player's again.
    void SetAutomaticPlayerProfile(int slot, int playerSlot);
    void SaveDatabase(DMDatabase* database);

    DMDatabase* GetIndex() const { return index; }
    int GetRunningSaveJobs() const;
    cv_mutex_t* GetSavingLock();

  private:
    // The slot the index names as the active profile.
    int StoredActiveSlot() const;
    void DropAllProfiles();
    void ReleaseStoredIndex();
    void MakeActive(Profile* profile, bool tellListener);
    void ActivateFirstLoaded();
    void ApplyIndexSettings();
    void WriteProfile(Profile* profile);

    ProfileSwitches switches;
    ProfileChangeListener* listener = nullptr;
    bool readyToLogIn = false;
    bool indexDirty = false;
    bool initialized = false;
    Profile* profiles[SLOT_COUNT] = {};
    DMDatabase* index = nullptr;
    // The index as storage held it before the profiles were loaded; gone once they are.
    DMDatabase* storedIndex = nullptr;
    bool storedIndexRead = false;
    Profile* active = nullptr;
    cv_mutex_t* savingLock = nullptr;
    int automaticSlot = -1;
    int playerSlot = -1;
};
