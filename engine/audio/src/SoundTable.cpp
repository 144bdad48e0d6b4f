// The sound table: 1024 named records with reference counts, cache modes and hibernation, and the sound
// data load that probes file extensions.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AudioInternal.h"
#include "cv/Audio.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/Engine.h"
#include "cv/File.h"
#include "cv/SoundImplementation.h"
#include "cv/SoundReader.h"
#include "cv/State.h"

namespace
{
// Fixed storage: records never move, so a cv_sound_t pointer is the address of a slot. When a slot
// is reused, an old pointer to it sees the new sound.
cv_sound_t s_sounds[CV_SOUND_TABLE_SIZE];
// Slots handed out so far, not sounds in use: below this mark a slot with a null name is free. It
// grows in MakeRecord and goes back to zero only in CVI_ResetSoundTable.
int32_t s_usedCount = 0;

// The order is the probing order. CVI_LoadSoundData has the length 3 written out, so a change here
// needs a change there.
const char* const s_extensions[] = {"ogg", "mp3", "wav"};

// Unsigned arithmetic lets long names wrap without undefined behaviour. "ab" gives 97 * 37 + 98 =
// 3687. Different names may share a hash, so Find still compares the strings.
int32_t HashName(const char* name)
{
    uint32_t hash = 0;
    for (const unsigned char* c = (const unsigned char*)name; *c != 0; ++c)
    {
        hash = hash * 37u + *c;
    }
    return (int32_t)hash;
}

// Names starting with '!' are exempt from later count changes, release and reloading.
bool IsPlaceholder(const char* name)
{
    return name != nullptr && name[0] == '!';
}

// A '.' after the last '/' (the first character is not looked at).
bool HasExtension(const char* name)
{
    // Walking back from the end keeps dots in folder names from counting: "v1.2/theme" meets the
    // slash first and has no extension. Empty and one-character names never enter the loop.
    for (size_t i = strlen(name); i-- > 1;)
    {
        if (name[i] == '/')
        {
            return false;
        }
        if (name[i] == '.')
        {
            return true;
        }
    }
    return false;
}

void ReportExtension(const char* name)
{
    if (!g_cvState.developer_mode || name == nullptr)
    {
        return;
    }
    size_t length = strlen(name);
    // Only the last four characters are searched for a dot, and names of four characters or fewer
    // are ignored. This is purely a warning; the name is used as given.
    if (length > 4 && memchr(name + length - 4, '.', 4) != nullptr)
    {
        CV_Core_Report(CV_LOG_WARNING, "Sound name '%s' has file extension. Remove it from the file name.",
                       name);
    }
}

// Under GET_SOUND: the record of that name, or null with the slot a new one would take (-1: none).
cv_sound_t* Find(const char* name, int32_t* free_slot)
{
    *free_slot = -1;
    if (name != nullptr)
    {
        const int32_t hash = HashName(name);
        for (int32_t i = 0; i < s_usedCount; ++i)
        {
            cv_sound_t* sound = &s_sounds[i];
            if (sound->name != nullptr && sound->name_hash == hash && strcmp(sound->name, name) == 0)
            {
                return sound;
            }
        }
    }
    // Holes left by released sounds are filled before the table grows. If there are none, the slot
    // returned may equal the table size, which MakeRecord has to check.
    for (int32_t i = 0; i < s_usedCount; ++i)
    {
        if (s_sounds[i].name == nullptr)
        {
            *free_slot = i;
            return nullptr;
        }
    }
    *free_slot = s_usedCount;
    return nullptr;
}

// Under GET_SOUND: a fresh record in the slot with count 1; null when the table is full (lock released).
cv_sound_t* MakeRecord(const char* name, int32_t slot)
{
    CVI_PrintReferenceChange("..caching sound '%s'", name);
    if (slot >= CV_SOUND_TABLE_SIZE)
    {
        CVI_UnlockEngineMutex(CV_LOCK_GET_SOUND);
        CV_Core_Report(CV_LOG_ERROR, " ! Corvid out of free sounds.");
        return nullptr;
    }
    if (slot == s_usedCount)
    {
        ++s_usedCount;
    }
    cv_sound_t* sound = &s_sounds[slot];
    // Wipes what the slot's previous sound left, including flag bit 0. This is a plain overwrite,
    // so strings and data must have been freed before the name was set to null.
    memset(sound, 0, sizeof(*sound));
    // The record owns this copy, allocated with strdup and therefore released with free.
    sound->name = strdup(name);
    sound->name_hash = HashName(name);
    sound->index = slot;
    sound->reference_count = 1;
    return sound;
}

int16_t AddClamped(int32_t count, int32_t delta, const char* name)
{
    // Added in 64 bits so that the sum cannot overflow before it is clamped to what the int16_t
    // count is allowed to hold.
    int64_t value = (int64_t)count + delta;
    if (value > CV_SOUND_REFERENCE_LIMIT)
    {
        CV_Core_Report(CV_LOG_WARNING, "Sound '%s' reference count suspiciously high: capping at %d.", name,
                       (int)CV_SOUND_REFERENCE_LIMIT);
        value = CV_SOUND_REFERENCE_LIMIT;
    }
    if (value < INT16_MIN)
    {
        value = INT16_MIN;
    }
    return (int16_t)value;
}

// Drops the samples but keeps name and file_name, so the same record can be loaded again later.
void Unload(cv_sound_t* sound)
{
    if (sound->data != nullptr)
    {
        sound->loaded = 0;
        // A zero duration makes CVI_ReadSound work it out again on the next load.
        sound->duration = 0.0f;
        SoundImplementation* backEnd = CVI_GetSoundImplementation();
        if (backEnd != nullptr)
        {
            // The back end is called while sound->data is still attached; deleting first would
            // leave it with a dangling record.
            backEnd->FreeSound(sound);
        }
        delete sound->data;
        sound->data = nullptr;
    }
    // Back to zero so that CVI_SetSoundCacheMode does not take a later load request for one
    // already met.
    sound->loaded_mode = 0;
    sound->data_size = 0;
}
} // namespace

void CVI_PrintReferenceChange(const char* format, ...)
{
    if (!g_cvRun.print_reference_count_changes)
    {
        return;
    }
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Passed as an argument, not as the format, so a percent sign in a sound name is not
    // interpreted a second time.
    CV_Core_DeveloperPrint("%s", text);
}

// Gives the first slot, to be walked up to CVI_GetSoundTableUsedCount. Slots with a null name in
// that range are free and have to be skipped.
cv_sound_t* CVI_GetSoundTable()
{
    return s_sounds;
}

int32_t CVI_GetSoundTableUsedCount()
{
    return s_usedCount;
}

// The buffer must have room for 513 bytes: up to 512 characters and the terminator, with longer
// text cut silently. Formatting goes through scratch first, so an argument may point into the
// buffer itself.
void CVI_FormatName(char* buffer, const char* format, ...)
{
    char scratch[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(scratch, sizeof(scratch), format, args);
    va_end(args);
    const size_t length = strnlen(scratch, 512);
    memcpy(buffer, scratch, length);
    buffer[length] = 0;
}

bool CVI_LoadSoundData(cv_sound_t* sound)
{
    if (sound == nullptr || sound->name == nullptr)
    {
        return false;
    }
    // A name with an extension is taken literally, with no probing. file_name is not set on this
    // path, and CVI_ReloadChangedSounds passes over sounds without one.
    if (HasExtension(sound->name))
    {
        return CVI_ReadSound(sound, sound->name);
    }
    SoundImplementation* backEnd = CVI_GetSoundImplementation();
    const char* preferred = backEnd != nullptr ? backEnd->GetPreferredFileExtension() : nullptr;
    // Treats the single preferred extension as a list of one. It points at the local variable, so
    // it is valid only inside this function.
    const char* const* candidates = preferred != nullptr ? &preferred : s_extensions;
    const int count = preferred != nullptr ? 1 : 3;
    char path[513];
    for (int i = 0; i < count; ++i)
    {
        CVI_FormatName(path, "%s.%s", sound->name, candidates[i]);
        // A file that exists but cannot be read does not end the search; the next extension is
        // tried.
        if (CV_File_FileExists(path) && CVI_ReadSound(sound, path))
        {
            free(sound->file_name);
            sound->file_name = strdup(path);
            return true;
        }
    }
    return false;
}

// Loads or unloads to reach the wanted mode. It takes no lock itself, and a load may read files
// and show a box.
void CVI_SetSoundCacheMode(cv_sound_t* sound, int mode)
{
    // A mode already recorded is not applied again, which is what keeps repeated requests from
    // loading the sound twice.
    if (sound == nullptr || mode == sound->loaded_mode)
    {
        return;
    }
    if ((mode & CV_SOUND_CACHE_LOADED) != 0)
    {
        // The box offers a retry on platforms that have one; bounded so a stuck answer cannot hang a frame.
        for (int attempt = 0; !CVI_LoadSoundData(sound) && attempt < 8; ++attempt)
        {
            char text[600];
            snprintf(text, sizeof(text), "Failed to load sound '%s'.", sound->name);
            if (CVI_ShowPopup(CV_LOG_ERROR, CV_POPUP_BUTTONS_CANCEL_TRY_CONTINUE, text, 0) !=
                CV_POPUP_TRY_AGAIN)
            {
                break;
            }
        }
        // Records the mode asked for, not the outcome: it is set after a failed load too, and the
        // same request then returns early. The loaded field tells whether data arrived.
        sound->loaded_mode = (uint8_t)mode;
    }
    else if (mode == CV_SOUND_CACHE_NOTHING)
    {
        Unload(sound);
    }
}

// Get-style access: however often it is called, it adds one reference to a sound in total,
// remembered in flag bit 0. CV_Audio_LoadSound adds one per call instead.
cv_sound_t* CV_Audio_GetSoundWithCacheMode(const char* name, int mode)
{
    if (name == nullptr)
    {
        CV_Core_Report(CV_LOG_WARNING, "CV_Audio_GetSoundWithCacheMode called with null parameter.");
    }
    ReportExtension(name);
    CVI_LockEngineMutex(CV_LOCK_GET_SOUND);
    int32_t slot = -1;
    cv_sound_t* sound = Find(name, &slot);
    if (name == nullptr)
    {
        sound = nullptr;
    }
    if (sound != nullptr)
    {
        // After two calls to CV_Audio_LoadSound and three to CV_Audio_GetSound the count is 3: two
        // for the loads and one for all the gets. A pure lookup adds nothing.
        if ((mode & ~CV_SOUND_CACHE_LOOKUP) != 0 && !IsPlaceholder(sound->name) && (sound->flags & 1) == 0)
        {
            sound->flags |= 1;
            sound->reference_count = AddClamped(sound->reference_count, 1, sound->name);
            CVI_PrintReferenceChange("'%s' ref count++ (GetSound): now %d", sound->name,
                                     sound->reference_count);
        }
        CVI_UnlockEngineMutex(CV_LOCK_GET_SOUND);
        return sound;
    }
    // Placed before MakeRecord so that asking for an unknown name never creates a record.
    if (mode == CV_SOUND_CACHE_LOOKUP)
    {
        CVI_UnlockEngineMutex(CV_LOCK_GET_SOUND);
        return nullptr;
    }
    sound = MakeRecord(name != nullptr ? name : "", slot);
    if (sound == nullptr)
    {
        // MakeRecord has already released the lock when it returns null; unlocking here would
        // release it twice.
        return nullptr;
    }
    // Released before loading, which may read files or wait for an answer to a box. The record is
    // already in the table, so another thread can find it before its samples arrive.
    CVI_UnlockEngineMutex(CV_LOCK_GET_SOUND);
    if (mode == CV_SOUND_CACHE_NOTHING)
    {
        // The record exists but nobody holds it. The count of 0 makes the next CV_Audio_LoadSound
        // raise it to 1 and load the data.
        sound->reference_count = 0;
        CVI_PrintReferenceChange("'%s' ref count = 0 (CACHE_NOTHING)", sound->name);
        return sound;
    }
    sound->flags |= 1;
    CVI_PrintReferenceChange("'%s' ref count = 1 (GetSound)", sound->name);
    // This one name gets its mode recorded without any file being looked for.
    if (strcmp(sound->name, "!NONE") == 0)
    {
        sound->loaded_mode = (uint8_t)mode;
    }
    else if (CVI_GetSoundImplementation() != nullptr)
    {
        CVI_SetSoundCacheMode(sound, mode);
    }
    return sound;
}

cv_sound_t* CV_Audio_GetSound(const char* name)
{
    return CV_Audio_GetSoundWithCacheMode(name, CV_SOUND_CACHE_LOADED);
}

// Every call on a name without '!' adds a reference, to be matched by one CV_Audio_ReleaseSound.
cv_sound_t* CV_Audio_LoadSound(const char* name)
{
    if (name == nullptr)
    {
        CV_Core_Report(CV_LOG_WARNING, "CV_Audio_LoadSound called with null parameter.");
    }
    ReportExtension(name);
    CVI_LockEngineMutex(CV_LOCK_GET_SOUND);
    int32_t slot = -1;
    cv_sound_t* sound = Find(name, &slot);
    if (name == nullptr)
    {
        sound = nullptr;
    }
    if (sound != nullptr)
    {
        if (!IsPlaceholder(sound->name))
        {
            sound->reference_count = AddClamped(sound->reference_count, 1, sound->name);
            CVI_PrintReferenceChange("'%s' ref count++: now %d", sound->name, sound->reference_count);
        }
        // Copied under the lock, since another thread may change the field once the lock is gone.
        const int count = sound->reference_count;
        CVI_UnlockEngineMutex(CV_LOCK_GET_SOUND);
        // A count of 1 after the increment means it was 0: the sound was hibernating or was
        // created without data, so it needs loading. Placeholders are left out because their count
        // is never raised and would look like this on each call.
        if (count == 1 && !IsPlaceholder(sound->name))
        {
            CVI_SetSoundCacheMode(sound, CV_SOUND_CACHE_LOADED);
        }
        return sound;
    }
    sound = MakeRecord(name != nullptr ? name : "", slot);
    if (sound == nullptr)
    {
        return nullptr;
    }
    CVI_PrintReferenceChange("'%s' ref count = 1", sound->name);
    CVI_UnlockEngineMutex(CV_LOCK_GET_SOUND);
    if (strcmp(sound->name, "!NONE") == 0)
    {
        sound->loaded_mode = CV_SOUND_CACHE_LOADED;
    }
    else if (CVI_GetSoundImplementation() != nullptr)
    {
        CVI_SetSoundCacheMode(sound, CV_SOUND_CACHE_LOADED);
    }
    return sound;
}

void CV_Audio_IncreaseSoundReferenceCount(cv_sound_t* sound, const int32_t* delta)
{
    if (sound == nullptr || delta == nullptr || *delta == 0 || sound->name == nullptr ||
        IsPlaceholder(sound->name))
    {
        return;
    }
    CVI_LockEngineMutex(CV_LOCK_GET_SOUND);
    const int before = sound->reference_count;
    sound->reference_count = AddClamped(before, *delta, sound->name);
    CVI_UnlockEngineMutex(CV_LOCK_GET_SOUND);
    // Zero before the change means a hibernating sound, so its data is brought back, after the
    // lock is released.
    if (before == 0)
    {
        CVI_SetSoundCacheMode(sound, CV_SOUND_CACHE_LOADED);
    }
}

bool CV_Audio_IsSoundLoaded(cv_sound_t* sound)
{
    if (sound == nullptr)
    {
        return false;
    }
    // With sound disabled nothing may ever load, so the answer is true and code waiting for a
    // sound does not wait forever.
    if (CVI_IsSoundDisabled())
    {
        return true;
    }
    return sound->loaded != 0;
}

void CV_Audio_ReleaseSound(cv_sound_t* sound)
{
    if (sound == nullptr || sound->name == nullptr || IsPlaceholder(sound->name))
    {
        return;
    }
    CVI_LockEngineMutex(CV_LOCK_GET_SOUND);
    // With reference counting the record survives and at zero only its data goes. Without it a
    // single release removes the sound and frees the slot.
    if (g_cvState.reference_counting)
    {
        sound->reference_count = (int16_t)(sound->reference_count - 1);
        CVI_PrintReferenceChange("ReleaseSound: '%s' ref count--: now %d", sound->name,
                                 sound->reference_count);
        // Flag bit 0 means one reference belongs to the get-style access, so a count of 0 shows
        // more releases than loads. One CV_Audio_GetSound followed by one release goes from 1 to 0
        // and warns.
        if ((sound->flags & 1) != 0 && sound->reference_count == 0)
        {
            CV_Core_Report(
                CV_LOG_WARNING,
                "Releasing sound '%s' too many times: ref counting will get messed up. NOTE: sound "
                "has been accessed using GetSound which increses ref count by 1 once.",
                sound->name);
        }
        // Corrected before the zero test below, so a sound released once too often goes through
        // hibernation as well.
        if (sound->reference_count < 0)
        {
            sound->reference_count = 0;
            CV_Core_Report(CV_LOG_WARNING, "Sound '%s' reference count less than zero.", sound->name);
        }
        if (sound->reference_count == 0)
        {
            CVI_PrintReferenceChange("Hibernating sound '%s'..", sound->name);
            if (sound->loaded_mode != 0)
            {
                Unload(sound);
            }
        }
    }
    else
    {
        // Data goes first, while the record is still complete. The null name is what tells Find
        // that the slot is free, so it comes last, and the caller's pointer must not be used after
        // this.
        Unload(sound);
        free(sound->file_name);
        sound->file_name = nullptr;
        free(sound->name);
        sound->name = nullptr;
    }
    CVI_UnlockEngineMutex(CV_LOCK_GET_SOUND);
}

// Answers only whether a candidate file exists, not whether the back end can load it.
bool CV_Audio_SoundFileExists(const char* name)
{
    if (name == nullptr)
    {
        return false;
    }
    if (HasExtension(name))
    {
        return CV_File_FileExists(name);
    }
    char path[513];
    for (const char* extension : s_extensions)
    {
        CVI_FormatName(path, "%s.%s", name, extension);
        if (CV_File_FileExists(path))
        {
            return true;
        }
    }
    return false;
}

// Meant for records whose data came from a previous back end: it is deleted without FreeSound,
// because the current back end was not the one that took it. loaded_mode is kept.
void CVI_ReloadSoundData()
{
    for (int32_t i = 0; i < s_usedCount; ++i)
    {
        cv_sound_t* sound = &s_sounds[i];
        if (sound->name == nullptr || IsPlaceholder(sound->name) || sound->data == nullptr)
        {
            continue;
        }
        // What the silent back end kept is only the samples; read them again for the new back end.
        delete sound->data;
        sound->data = nullptr;
        // Cleared before the attempt, so a sound that cannot be read again does not go on claiming
        // to be loaded.
        sound->loaded = 0;
        if (!CVI_LoadSoundData(sound))
        {
            CV_Core_Log(CV_LOG_WARNING, "Unable to reload sound '%s'", sound->name);
        }
    }
}

// Drops the buffer pointers without FreeSound. CVI_ResetSoundTable tests for this null and then
// skips its own FreeSound call.
void CVI_ForgetBackEndBuffers()
{
    for (int32_t i = 0; i < s_usedCount; ++i)
    {
        if (s_sounds[i].data != nullptr)
        {
            s_sounds[i].data->buffer = nullptr;
        }
    }
}

// Invalidates every cv_sound_t pointer in circulation, whatever its reference count. The back end
// must still be reachable if buffers are to be given back.
void CVI_ResetSoundTable()
{
    for (int32_t i = 0; i < s_usedCount; ++i)
    {
        cv_sound_t* sound = &s_sounds[i];
        if (sound->data != nullptr)
        {
            SoundImplementation* backEnd = CVI_GetSoundImplementation();
            if (backEnd != nullptr && sound->data->buffer != nullptr)
            {
                backEnd->FreeSound(sound);
            }
            delete sound->data;
        }
        free(sound->name);
        free(sound->file_name);
        // Leaves no stale pointers behind and makes the name null, so each slot reads as free.
        memset(sound, 0, sizeof(*sound));
    }
    s_usedCount = 0;
}

void CVI_ReloadChangedSounds()
{
    cv_audio_state_t* state = CVI_GetAudioState();
    const uint32_t start = CV_Core_GetTime();
    int reloaded = 0;
    for (int32_t i = 0; i < s_usedCount; ++i)
    {
        cv_sound_t* sound = &s_sounds[i];
        // Hibernating sounds need no check, because waking them reads the file afresh.
        if (sound->name == nullptr || IsPlaceholder(sound->name) || sound->reference_count <= 0 ||
            sound->file_name == nullptr)
        {
            continue;
        }
        cv_file_info_t info = {};
        // A file whose information cannot be read counts as unchanged, so the samples in memory
        // stay usable.
        if (!CV_File_GetFileInfo(sound->file_name, &info) || (int32_t)info.modified == sound->file_time)
        {
            continue;
        }
        CV_Core_Log(CV_LOG_SYSTEM, "Reloading sound '%s'...", sound->name);
        ++reloaded;
        const bool current = state->current_music == sound;
        // Both calls are needed: asking for the loaded mode alone would return early, since it is
        // already recorded. Unloading resets loaded_mode to 0 and lets the second call load.
        CVI_SetSoundCacheMode(sound, CV_SOUND_CACHE_NOTHING);
        CVI_SetSoundCacheMode(sound, CV_SOUND_CACHE_LOADED);
        // Music that was playing is stopped and queued again as pending, at the current music
        // volume and without a fade. If the reload brought no data, nothing is queued.
        if (current && sound->data != nullptr)
        {
            SoundImplementation* backEnd = CVI_GetSoundImplementation();
            if (backEnd != nullptr)
            {
                backEnd->StopMusic();
            }
            state->current_music = nullptr;
            state->pending_music = sound;
            state->pending_volume = state->music_volume;
            state->pending_fade_in = 0.0f;
        }
    }
    if (reloaded > 0)
    {
        CV_Core_Log(CV_LOG_SYSTEM, "Reloading %d changed sound in %d msecs.", reloaded,
                    (int)(CV_Core_GetTime() - start));
    }
}
