// The profile manager: loading, creating, activating and deleting the four slots, the profiles index, and
// what is written at each save.
#include "rules/progress/ProfileManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RulesEngine.h"
#include "cv/AudioManager.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/FeatureManager.h"
#include "cv/Input.h"
#include "cv/MathUtil.h"
#include "cv/Memory.h"
#include "cv/UserFiles.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/ProgramModule.h"
#include "cv/UnsetHook.h"

namespace
{
// Owns the profile slots and the index database, which holds the active slot and the global
// settings. Initialize reads the feature switches and calls LoadAllProfiles, which opens the
// index, loads the slots, applies the settings and picks an active profile. Changes then gather in
// memory behind dirty flags until SaveAllProfiles writes the index and the profiles that need it.
// Writes go through SaveDatabase, either as a snapshot queued with ProfileSaveJob or directly on
// the calling thread. WaitForSaving has to run before storage is read again.
const char* const kIndexPath = "user://profiles/index.xml";
const char* const kProfilesFolder = "user://profiles";
const char* const kNullProfile = "ProfileManager::SetActiveProfile Trying to set null profile!";

DataManager* Data()
{
    return DataManager::GetFrameworkInstance();
}

bool IsCloudAvailable(cv_api_t* api)
{
    return api->cloud != nullptr && api->cloud->IsAvailable != nullptr && api->cloud->IsAvailable();
}

bool IsWindowed()
{
    cv_program_t* program = Framework_GetProgram();
    return program != nullptr && program->parameters.windowed != 0;
}

void SetWindowed(bool windowed)
{
    cv_program_t* program = Framework_GetProgram();
    if (program != nullptr)
    {
        program->parameters.windowed = windowed ? 1 : 0;
    }
}

// The stored volume against the current one: a change beyond rounding, or one side silent.
bool VolumeDiffers(const char* stored, float current)
{
    // A missing value reads as -1, at least 1 away from a volume of 0 or more, and so counts as
    // changed. Stored "0.50" against 0.53 is no change, but against 0.56 it is. Stored "0.00"
    // against 0.02 is a change as well, because a step between silence and sound counts however
    // small it is.
    float s = stored != nullptr ? (float)atof(stored) : -1.0f;
    return fabsf(s - current) > 0.05f || (current > 0.0f && fabsf(s) < 0.000001f) ||
           (s > 0.0f && fabsf(current) < 0.000001f);
}

// A save file named by a profile is taken only inside user://.
bool IsSafeRelativePath(const char* path)
{
    // "saves/a.dat" is taken. An empty path, a leading slash, a colon or a backslash is turned
    // down, and so are two dots anywhere, which means that "a..b" is refused as well.
    return path != nullptr && path[0] != 0 && path[0] != '/' && strstr(path, "..") == nullptr &&
           strchr(path, ':') == nullptr && strchr(path, '\\') == nullptr;
}

// The return value tells whether a result was pushed: 1 for the bool, 0 for none.
int ScriptSaveProfiles(cv_script_call_t* call)
{
    ProfileManager::Get().SaveAllProfiles();
    if (call != nullptr && call->PushBool != nullptr)
    {
        call->PushBool(call, true);
        return 1;
    }
    return 0;
}

struct SocialKey
{
    const char* key;
    const char* node;
};

// Maps the key of a social event to the node that stores it under SOCIAL_DATA. OnSocialUserData
// does not handle a key that is not listed here.
const SocialKey kSocialKeys[] = {
    {"USER_DATA_GENDER", "GENDER"},           {"USER_DATA_LOCATION", "LOCATION"},
    {"USER_DATA_FIRST_NAME", "FIRST_NAME"},   {"USER_DATA_BIRTHDAY", "BIRTHDAY"},
    {"USER_DATA_FACEBOOK_ID", "FACEBOOK_ID"},
};
} // namespace

ProfileManager& ProfileManager::Get()
{
    static ProfileManager manager;
    return manager;
}

// Fetched on first use and kept until Shutdown. Initialize calls it near its start, so later
// callers find the pointer already set.
cv_mutex_t* ProfileManager::GetSavingLock()
{
    if (savingLock == nullptr)
    {
        savingLock = RulesApi()->threading->GetMutex("ProfileSaving");
    }
    return savingLock;
}

int ProfileManager::GetRunningSaveJobs() const
{
    return ProfileSaveJob::GetRunningCount();
}

void ProfileManager::Initialize()
{
    cv_api_t* api = RulesApi();
    GetSavingLock();
    // A profile that cannot be read is a player's lost progress: told on screen in every build.
    CV_File_TellPlayerOfKind("Profile file");
    // The script registry is main-thread state.
    api->threading->BeginSynchronize();
    const cv_script_registry_hooks_t* scripts = CVI_GetScriptRegistryHooks();
    if (CV_HookSet(scripts->RegisterSquirrelFunction, "cv_script_registry_hooks_t.RegisterSquirrelFunction"))
    {
        scripts->RegisterSquirrelFunction("Profile_Save", ScriptSaveProfiles, "bool", "",
                                          "Saves current profile.");
    }
    api->threading->EndSynchronize();
    FeatureManager& features = GetFeatureManager();
    switches.useCloud = features.ProductFeatureExists("USE_CLOUD");
    // Either of the two features is enough to make SaveDatabase write on the calling thread.
    switches.threadedWrites = !features.ProductFeatureExists("NO_MULTITHREADED_SAVING") &&
                              !features.ProductFeatureExists("NO_MULTITHREADED_LOADING");
    switches.scramble = features.scrambleProfileSaves && !Framework_IsDeveloperMode();
    // From here on GetStoredGlobalValue no longer uses its early copy of the index, so that copy
    // can be released before LoadAllProfiles opens the same file.
    initialized = true;
    ReleaseStoredIndex();
    LoadAllProfiles();
}

// Waits for saves already queued but writes nothing itself. Changes still marked dirty are dropped
// with their profiles, so a caller that wants to keep them calls FlushSaves first.
void ProfileManager::Shutdown()
{
    WaitForSaving();
    ProfileSaveJob::ForgetFolder();
    DropAllProfiles();
    if (index != nullptr)
    {
        Data()->ReleaseDatabase(index);
        index = nullptr;
    }
    ReleaseStoredIndex();
    // Cleared so that GetStoredGlobalValue may read the file again before the next Initialize.
    storedIndexRead = false;
    listener = nullptr;
    savingLock = nullptr;
    automaticSlot = -1;
    playerSlot = -1;
    readyToLogIn = false;
    indexDirty = false;
    initialized = false;
}

void ProfileManager::DropAllProfiles()
{
    for (Profile*& profile : profiles)
    {
        if (profile != nullptr)
        {
            profile->ReleaseDatabase();
            delete profile;
            profile = nullptr;
        }
    }
    // It pointed at one of the profiles just deleted.
    active = nullptr;
}

// The listener hears of the change only once SetReadyToLogInProfiles has run, and not when the
// same profile is made active again.
void ProfileManager::MakeActive(Profile* profile, bool tellListener)
{
    Profile* previous = active;
    active = profile;
    if (previous != nullptr && previous != profile)
    {
        // Its time played up to now goes with its next save.
        previous->SetDirty(true);
    }
    if (tellListener && listener != nullptr && readyToLogIn && profile != previous)
    {
        listener->OnActiveProfileChanged();
    }
}

// Slots are tried from 0 up. With no profile loaded, active is left as it was, which is why
// DeleteProfile checks it afterwards.
void ProfileManager::ActivateFirstLoaded()
{
    for (Profile* profile : profiles)
    {
        if (profile != nullptr)
        {
            MakeActive(profile, true);
            profile->SetDirty(true);
            return;
        }
    }
}

namespace
{
int64_t Now(cv_api_t* api)
{
    return api != nullptr && api->GetTimeSecondsElapsedSinceEpoch != nullptr ? api->GetTimeSecondsElapsedSinceEpoch()
                                                                               : -1;
}
} // namespace

// Drops what is in memory and reads the index and the slots again, so unsaved changes have to be
// flushed before a reload. The slots are loaded before the stored active slot is looked up,
// because SetActiveProfile can only choose a profile that is already in its slot.
bool ProfileManager::LoadAllProfiles()
{
    cv_api_t* api = RulesApi();
    RulesDeveloperPrint("Loading all profiles.");
    // Storage is read below: saves still queued would be lost under what it holds now.
    WaitForSaving();
    DropAllProfiles();
    // The index is read again as well, so that a reload sees what storage holds now.
    if (index != nullptr)
    {
        Data()->ReleaseDatabase(index);
        index = nullptr;
    }
    ProfileSaveJob::QueueMakeDirectory(kProfilesFolder);
    // No save job writes while the files are read.
    api->threading->LockMutex(GetSavingLock());

    if (switches.useCloud)
    {
        if (IsCloudAvailable(api) && api->cloud->ReadData != nullptr)
        {
            cv_byte_buffer_t* data = api->cloud->ReadData(kIndexPath);
            if (data != nullptr)
            {
                index = Data()->CreateDatabase(kIndexPath);
                index->RemoveAllArrays();
                if (data->data != nullptr && data->size > 0)
                {
                    index->LoadFromMemory(data->data, (uint64_t)data->size);
                }
                api->FreeByteBuffer(data);
            }
        }
        // With the cloud out of reach or no index stored there, loading goes on with a new index.
        if (index == nullptr)
        {
            index = Data()->CreateDatabase(kIndexPath);
        }
    }
    else if (int state = CV_File_CheckUserFile(kIndexPath, "Profiles database index", " and it is written anew",
                                               Now(api));
             state != CV_USER_FILE_ABSENT)
    {
        index = state == CV_USER_FILE_READABLE ? Data()->GetDatabase(kIndexPath) : nullptr;
        if (index != nullptr && index->GetNumberOfArrays() == 0)
        {
            // The settings and the active slot it held stay in the copy.
            Data()->ReleaseDatabase(index);
            index = nullptr;
            CV_File_SetUserFileAside(kIndexPath, "Profiles database index", "holds nothing",
                                     " and it is written anew", nullptr, Now(api));
        }
        // Reached both for a file that could not be used and for one just set aside; either way
        // loading goes on with an empty index.
        if (index == nullptr)
        {
            index = Data()->CreateDatabase(kIndexPath);
            index->RemoveAllArrays();
        }
    }
    else
    {
        RulesLog(CV_LOG_WARNING, "Profiles database index doesn't exists. Creating new.");
        index = Data()->CreateDatabase(kIndexPath);
        // Default volumes are set only when there is no index file. In the other cases the current
        // volumes stand until ApplyIndexSettings.
        AudioManager::Get()->SetDefaultVolumes();
    }

    bool anyLoaded = false;
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
    {
        Profile* profile = new Profile(slot);
        char name[16];
        snprintf(name, sizeof(name), "%d.xml", slot);
        if (profile->Load(name))
        {
            profiles[slot] = profile;
            anyLoaded = true;
        }
        else
        {
            delete profile;
        }
    }
    // With no slot loaded, slot 0 gets a new profile, which CreateProfile also makes active.
    if (!anyLoaded && CreateProfile(0) == nullptr)
    {
        RulesLog(CV_LOG_WARNING, "%s", kNullProfile);
    }

    ApplyIndexSettings();

    const char* activeText = index->GetValue("!STATE", "ACTIVE_PROFILE", "index");
    if (activeText != nullptr)
    {
        int slot = atoi(activeText);
        // The range test also drops the -1 that StoredActiveSlot gives when the active profile is
        // in no slot.
        if (slot >= 0 && slot < SLOT_COUNT)
        {
            SetActiveProfile(slot);
        }
    }
    if (active == nullptr)
    {
        ActivateFirstLoaded();
    }
    // After a reload the automatic profile takes over again from the slot stored in the index,
    // which may be the player's own.
    if (automaticSlot >= 0 && profiles[automaticSlot] != nullptr)
    {
        SetActiveProfile(automaticSlot);
    }
    indexDirty = false;
    api->threading->UnlockMutex(GetSavingLock());
    return true;
}

// A setting that is missing from the index leaves the current one as it is.
void ProfileManager::ApplyIndexSettings()
{
    AudioManager* audio = AudioManager::Get();
    const char* sound = index->GetValue("!SETTINGS", "SOUND_VOLUME", "value");
    if (sound != nullptr)
    {
        audio->SetEffectVolume(Clamp01((float)atof(sound)));
    }
    const char* music = index->GetValue("!SETTINGS", "MUSIC_VOLUME", "value");
    if (music != nullptr)
    {
        audio->SetMusicVolume((float)atof(music), 0.0f);
    }
    const char* windowed = index->GetValue("!SETTINGS", "WINDOWED", "value");
    if (windowed != nullptr)
    {
        SetWindowed(atoi(windowed) != 0);
    }
}

// Returns null for a slot out of range. A slot in use gives back its profile without making it
// active, while a new profile becomes active at once.
Profile* ProfileManager::CreateProfile(int slot)
{
    if (slot < 0 || slot >= SLOT_COUNT)
    {
        return nullptr;
    }
    ProfileSaveJob::QueueMakeDirectory(kProfilesFolder);
    if (profiles[slot] != nullptr)
    {
        RulesLog(CV_LOG_WARNING, "Profile already exists in index %d. Using that instead.", slot);
        return profiles[slot];
    }
    Profile* profile = new Profile(slot);
    profile->CreateEmptyDatabase();
    profile->SetDirty(true);
    profiles[slot] = profile;
    MakeActive(profile, true);
    profile->SetDirty(true);
    profile->SetValueFormat("!INFO", "time_created", "value", "%lld",
                            (long long)RulesApi()->GetTimeSecondsElapsedSinceEpoch());
    // Without a listener nothing is saved here, and the profile stays dirty until the next save.
    if (listener != nullptr)
    {
        listener->OnProfileCreated();
        SaveAllProfiles();
    }
    return profile;
}

// The pointer must not be used afterwards. The profile's files are deleted by queued jobs. If it
// was the active one, the first loaded profile takes its place, or a new one in slot 0 when none
// is left.
bool ProfileManager::DeleteProfile(Profile* profile)
{
    if (profile == nullptr)
    {
        return false;
    }
    int slot = profile->GetSlot();
    RulesDeveloperPrint("Deleting profile #%d and all files associated with it.", slot);
    if (slot >= 0 && slot < SLOT_COUNT && profiles[slot] == profile)
    {
        // Emptied first, so that ActivateFirstLoaded cannot pick this profile and CreateProfile(0)
        // finds slot 0 free if that was the one deleted.
        profiles[slot] = nullptr;
    }
    DMArray* timelines =
        profile->GetDatabase() != nullptr ? profile->GetDatabase()->GetArray("!TIMELINES") : nullptr;
    for (int i = 0; timelines != nullptr && i < timelines->GetNumberOfNodes(); ++i)
    {
        const char* saveFile = timelines->GetNodeValueByIndex(i, "savefile");
        if (saveFile == nullptr)
        {
            continue;
        }
        if (!IsSafeRelativePath(saveFile))
        {
            RulesLog(CV_LOG_WARNING, "Save file '%s' of profile #%d is not a user file; it is left alone.",
                     saveFile, slot);
            continue;
        }
        String path = String::Format("user://%s", saveFile);
        ProfileSaveJob::QueueDeleteFile(path.CStr());
    }
    RulesDeveloperPrint("Deleting file '%s'", profile->GetPath());
    ProfileSaveJob::QueueDeleteFile(profile->GetPath());
    profile->ReleaseDatabase();

    if (active == profile)
    {
        // Cleared before the replacement is chosen, so that MakeActive does not treat the profile
        // being deleted as the previous one.
        active = nullptr;
        ActivateFirstLoaded();
        if (active == nullptr && CreateProfile(0) == nullptr)
        {
            RulesLog(CV_LOG_WARNING, "%s", kNullProfile);
        }
    }
    delete profile;
    SaveAllProfiles();
    return true;
}

Profile* ProfileManager::GetProfile(int slot) const
{
    return slot >= 0 && slot < SLOT_COUNT ? profiles[slot] : nullptr;
}

// False means a slot number out of range. An empty slot logs a warning, keeps the active profile
// and still returns true.
bool ProfileManager::SetActiveProfile(int slot)
{
    if (slot < 0 || slot >= SLOT_COUNT)
    {
        return false;
    }
    Profile* profile = profiles[slot];
    if (profile == nullptr)
    {
        RulesLog(CV_LOG_WARNING, "%s", kNullProfile);
        return true;
    }
    MakeActive(profile, true);
    profile->SetDirty(true);
    return true;
}

// Until this is called MakeActive holds back its notice, so the active profile is announced here.
// Later calls return at once, even if there was no listener the first time.
void ProfileManager::SetReadyToLogInProfiles()
{
    if (readyToLogIn)
    {
        return;
    }
    readyToLogIn = true;
    if (listener == nullptr)
    {
        return;
    }
    if (active != nullptr)
    {
        if (active->timeActive != 0)
        {
            listener->OnActiveProfileChanged();
        }
        else
        {
            // A profile never played before.
            active->timeActive = 1;
            // The counter has left 0 before the callbacks and the save, so the profile is not
            // announced as new again after the next load.
            listener->OnProfileCreated();
            listener->OnActiveProfileChanged();
        }
    }
    SaveAllProfiles();
}

void ProfileManager::Update(float dt)
{
    // Play time is counted in whole thousandths of dt's unit: a dt of 0.0167 adds 16. The dirty
    // flag is not set here, which is why SavePlayTime sets it.
    if (active != nullptr && (listener == nullptr || readyToLogIn))
    {
        active->timeActive += (int)(dt * 1000.0f);
    }
    // The rest is a check for developer mode: it reports an error when the Loading screen is gone
    // and SetReadyToLogInProfiles has not been called.
    if (!Framework_IsDeveloperMode() || listener == nullptr || readyToLogIn)
    {
        return;
    }
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    if (CV_HookSet(screens.AreAllScreensPreloaded, "EmberlineScreenHooks.AreAllScreensPreloaded") &&
        screens.AreAllScreensPreloaded() &&
        CV_HookSet(screens.IsScreenInStack, "EmberlineScreenHooks.IsScreenInStack") &&
        !screens.IsScreenInStack("Loading"))
    {
        RulesReport(CV_LOG_ERROR,
                    "Add call to ProfileManager::SetReadyToLogInProfiles() before leaving Loading "
                    "screen and after you've loaded and initialized all your stuff.");
    }
}

// Changes memory only. The flag makes IsIndexChanged return true, so the next SaveAllProfiles
// writes the index.
void ProfileManager::SetGlobalValue(const char* key, const char* value)
{
    if (index == nullptr || key == nullptr || value == nullptr)
    {
        return;
    }
    index->SetValue("!SETTINGS", key, "value", value);
    indexDirty = true;
}

const char* ProfileManager::GetGlobalValue(const char* key) const
{
    return index != nullptr && key != nullptr ? index->GetValue("!SETTINGS", key, "value") : nullptr;
}

// Can answer before Initialize has run, from a copy of the index read at the first call. Once the
// manager is initialized or has an index, it gives the same result as GetGlobalValue.
const char* ProfileManager::GetStoredGlobalValue(const char* key)
{
    if (index != nullptr || initialized)
    {
        return GetGlobalValue(key);
    }
    if (!storedIndexRead)
    {
        // Set even when the file is absent, so that storage is looked at only once.
        storedIndexRead = true;
        // Only looked at: a damaged or unreadable index is dealt with when the profiles are loaded.
        if (CV_File_FileExists(kIndexPath))
        {
            storedIndex = Data()->GetDatabase(kIndexPath);
        }
    }
    return storedIndex != nullptr && key != nullptr ? storedIndex->GetValue("!SETTINGS", key, "value") : nullptr;
}

void ProfileManager::ReleaseStoredIndex()
{
    if (storedIndex != nullptr)
    {
        Data()->ReleaseDatabase(storedIndex);
        storedIndex = nullptr;
    }
}

void ProfileManager::SaveGlobalValues()
{
    RulesDeveloperPrint("Saving global values..");
    SaveDatabase(index);
}

// True means that the event was one for this method, even when there was no active profile to
// store the value in.
bool ProfileManager::OnSocialUserData(const cv_event_t* event)
{
    if (event == nullptr || event->type != CV_EVENT_SOCIAL_POST)
    {
        return false;
    }
    const char* service = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1);
    const char* key = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_2);
    const char* value = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_3);
    if (service == nullptr || strcmp(service, "facebook") != 0 || key == nullptr)
    {
        return false;
    }
    const char* node = nullptr;
    for (const SocialKey& entry : kSocialKeys)
    {
        if (strcmp(entry.key, key) == 0)
        {
            node = entry.node;
        }
    }
    if (node == nullptr)
    {
        return false;
    }
    if (active == nullptr)
    {
        return true;
    }
    if (value != nullptr)
    {
        active->SetValue("SOCIAL_DATA", node, "value", value);
    }
    // SetValue leaves the flag alone for a value already stored, so a repeated event writes
    // nothing unless the profile has other changes waiting.
    if (active->IsDirty())
    {
        WriteProfile(active);
    }
    return true;
}

void ProfileManager::WriteProfile(Profile* profile)
{
    RulesDeveloperPrint("Saving profile #%d", profile->GetSlot());
    if (profile->GetDatabase() == nullptr)
    {
        RulesReport(CV_LOG_ERROR, "Profile has no database set!");
        return;
    }
    // Update changes only the timeActive field, so it is copied into the database before the save.
    // The dirty flag is cleared last, because this call can set it again.
    profile->SetValueFormat("!INFO", "time_active", "value", "%d", profile->timeActive);
    SaveDatabase(profile->GetDatabase());
    profile->SetDirty(false);
}

// Compares the index with the live state, so that a new volume, window mode or active slot is
// noticed without indexDirty being set. A missing array or value counts as a change.
bool ProfileManager::IsIndexChanged() const
{
    if (indexDirty || index == nullptr || index->GetArray("!STATE") == nullptr)
    {
        return true;
    }
    if (active != nullptr)
    {
        const char* stored = index->GetValue("!STATE", "ACTIVE_PROFILE", "index");
        char slot[16];
        snprintf(slot, sizeof(slot), "%d", StoredActiveSlot());
        if (stored == nullptr || strcmp(stored, slot) != 0)
        {
            return true;
        }
    }
    if (index->GetArray("!SETTINGS") == nullptr)
    {
        return true;
    }
    AudioManager* audio = AudioManager::Get();
    if (VolumeDiffers(index->GetValue("!SETTINGS", "SOUND_VOLUME", "value"), audio->effectVolume) ||
        VolumeDiffers(index->GetValue("!SETTINGS", "MUSIC_VOLUME", "value"), audio->musicVolume))
    {
        return true;
    }
    const char* windowed = index->GetValue("!SETTINGS", "WINDOWED", "value");
    return windowed == nullptr || (windowed[0] == '1') != IsWindowed();
}

void ProfileManager::SavePlayTime()
{
    if (active != nullptr)
    {
        // Set by hand, since Update adds play time without marking the profile and SaveAllProfiles
        // skips profiles that are not dirty.
        active->SetDirty(true);
        SaveAllProfiles();
    }
}

void ProfileManager::SaveAllProfiles()
{
    cv_api_t* api = RulesApi();
    uint32_t start = api->GetTime();
    RulesDeveloperPrint("Saving all profiles.");
    if (IsIndexChanged())
    {
        if (index == nullptr)
        {
            index = Data()->CreateDatabase(kIndexPath);
        }
        // Built anew, so that no ACTIVE_PROFILE from an earlier save stays behind when no profile
        // is active.
        index->RemoveArray("!STATE");
        DMArray* state = index->CreateArray("!STATE");
        if (active != nullptr)
        {
            state->SetNodeValueFormatted("ACTIVE_PROFILE", "index", "%d", StoredActiveSlot());
        }
        AudioManager* audio = AudioManager::Get();
        // Two decimals fit the 0.05 tolerance of VolumeDiffers: 0.333 is stored as "0.33" and does
        // not count as changed next time.
        index->SetValueFormatted("!SETTINGS", "SOUND_VOLUME", "value", "%.2f", (double)audio->effectVolume);
        index->SetValueFormatted("!SETTINGS", "MUSIC_VOLUME", "value", "%.2f", (double)audio->musicVolume);
        index->SetValue("!SETTINGS", "WINDOWED", "value", IsWindowed() ? "1" : "0");
        SaveDatabase(index);
        indexDirty = false;
    }
    for (Profile* profile : profiles)
    {
        if (profile != nullptr && profile->IsDirty())
        {
            WriteProfile(profile);
        }
    }
    RulesDeveloperPrint("Saving Profiles completed in %d msecs.", (int)(api->GetTime() - start));
}

void ProfileManager::SaveDatabase(DMDatabase* database)
{
    if (database == nullptr)
    {
        return;
    }
    cv_api_t* api = RulesApi();
    const char* path = database->GetName();
    if (switches.threadedWrites)
    {
        // The main thread only takes a snapshot; the job thread writes it.
        TextBuffer* text = database->SaveToMemory();
        uint32_t size = (uint32_t)text->Length();
        // malloc may return null for 0 bytes, which would look like running out of memory, so at
        // least 1 byte is asked for.
        uint8_t* bytes = static_cast<uint8_t*>(malloc(size > 0 ? size : 1));
        if (bytes == nullptr)
        {
            RulesLog(CV_LOG_ERROR, "Not enough memory to save '%s'; the previous file is kept.", path);
            delete text;
            return;
        }
        memcpy(bytes, text->CStr(), size);
        delete text;
        // The buffer goes to the job with the path and is not freed here.
        ProfileSaveJob::QueueWrite(path, bytes, size);
        return;
    }
    uint32_t start = api->GetTime();
    if (switches.useCloud)
    {
        if (IsCloudAvailable(api) && api->cloud->WriteData != nullptr)
        {
            // A delete still queued for this path, as after DeleteProfile, could otherwise run
            // later and remove what is written now.
            ProfileSaveJob::CancelPendingDeletes(path);
            TextBuffer* text = database->SaveToMemory();
            api->cloud->WriteData(path, text->CStr(), (uint32_t)text->Length());
            delete text;
        }
    }
    else
    {
        // Under the lock, so that it never overlaps a job's write of the same file.
        api->threading->LockMutex(GetSavingLock());
        // The folder job may still be waiting on its thread.
        api->file->CreateDirectory(kProfilesFolder);
        ProfileSaveJob::CancelPendingDeletes(path);
        database->Save(path, switches.scramble ? DM_SAVE_SCRAMBLED : 0);
        api->threading->UnlockMutex(GetSavingLock());
    }
    RulesDeveloperPrint("Profile DB %s saving took %d msecs", path, (int)(api->GetTime() - start));
}

// Gives the slot to remember as active. While the automatic profile is active this is the player's
// own: with automaticSlot 3 and a loaded playerSlot 1, the index gets 1 instead of 3. The result
// is -1 when no profile is active or the active one is not in its slot.
int ProfileManager::StoredActiveSlot() const
{
    if (active == nullptr)
    {
        return -1;
    }
    if (automaticSlot >= 0 && active == profiles[automaticSlot] && playerSlot >= 0 &&
        playerSlot < SLOT_COUNT && profiles[playerSlot] != nullptr)
    {
        return playerSlot;
    }
    int slot = active->GetSlot();
    return slot >= 0 && slot < SLOT_COUNT && profiles[slot] == active ? slot : -1;
}

// Ignored for a slot without a profile. A player equal to slot means that there is no separate
// player slot, so StoredActiveSlot then gives the automatic slot itself. The choice outlasts a
// reload and ends at Shutdown.
void ProfileManager::SetAutomaticPlayerProfile(int slot, int player)
{
    if (slot < 0 || slot >= SLOT_COUNT || profiles[slot] == nullptr)
    {
        return;
    }
    automaticSlot = slot;
    playerSlot = player != slot ? player : -1;
    SetActiveProfile(slot);
    indexDirty = true;
}

// The saves must be queued before they are made due, and made due before the wait, so that storage
// is up to date on return.
void ProfileManager::FlushSaves()
{
    SaveAllProfiles();
    // A flush is for what follows at once (a reload reads the files): the saves are not held back to coalesce.
    ProfileSaveJob::MakeQueuedJobsDue();
    WaitForSaving();
}

// Blocks the calling thread, looking again every 10 milliseconds, with no time limit.
// LoadAllProfiles calls it before taking the saving lock, because that lock holds back the jobs'
// writes.
void ProfileManager::WaitForSaving()
{
    cv_api_t* api = RulesApi();
    while (ProfileSaveJob::GetRunningCount() > 0)
    {
        api->threading->SleepMilliseconds(10);
    }
}
