// The known mods (subscribed items first, then the local folders under "docs://Emberline Mods"), their
// enable states in "active-mods.xml", and applying them: search paths and autoexec scripts.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "editors/mods/ModInfo.h"

class DMDatabase;
class DMArray;

// The user-generated-content sub-table of the engine; each answers as the absent service does when the
// table or its slot is missing.
bool ModsUGC_IsAvailable();
void ModsUGC_RefreshItems();
bool ModsUGC_IsItemListReady();
int ModsUGC_GetItemCount();
cv_ugc_item_t* ModsUGC_GetItem(int index);
void ModsUGC_Unsubscribe(const char* id);
void ModsUGC_BrowseItems();
uint64_t ModsUGC_PublishItem(const cv_ugc_publish_desc_t* description);

class ModManager
{
  public:
    // Once per run: the mods folder, "active-mods.xml", disabled entries dropped, autoexec scripts run.
    bool Load();
    bool IsLoaded() const { return loaded; }
    int GetModCount() const { return mods.Count(); }
    ModInfo* GetMod(int index);
    bool IsModEnabled(const char* id) const;
    void SetModEnabled(const char* id, bool enabled);
    void RefreshModList();
    void Unsubscribe(const char* id);
    void RemoveSearchPaths();
    void ApplySearchPaths();
    void SaveActiveMods();
    void RunAutoexecs();
    bool HaveActiveModsChanged() const;
    // A file of an applied mod added, removed or rewritten (size or modification time) on disk since the mods
    // were last applied: a hand-edited mod file is applied again although the enabled set stayed the same.
    bool HaveAppliedModFilesChanged() const;

    // At program start, before the game reads its data: the mods ticked in "active-mods.xml" are searched
    // again, so that a mod applied once stays applied in later runs. Their autoexec scripts run later, once
    // the script machines exist (RunAutoexecs).
    void MountEnabledMods();
    // The search paths back to the mods last applied (after the Mods screen was left without applying).
    void RestoreAppliedSearchPaths();
    // The "About Mods" agreement, kept in "active-mods.xml" once given.
    bool HasAgreedToAbout() const;
    void SetAgreedToAbout();

    // A local mod's folder: under the mods folder, a valid engine path, no way out of it on disk.
    static bool IsValidLocalModFolder(const char* folder);
    // Back to the unloaded state; the data manager's copy of "active-mods.xml" is released.
    void Reset();

    bool loaded = false;
    DMDatabase* active_mods = nullptr;
    Array<String> applied_folders;
    // The files of `applied_folders` as they were on disk when taken: one line of path, size and
    // modification time each, sorted.
    String applied_files;
    // The folders this manager put in the search paths, so that a mod whose folder is gone from the list
    // still leaves them.
    Array<String> mounted_folders;
    Array<ModInfo> mods;

  private:
    DMArray* ModsArray() const;
    void MountFolder(const char* folder);
    void RemoveMountedFolders();
    // The folders of the enabled mods, in list order, without empty ones.
    Array<String> EnabledFolders() const;
    // `applied_folders` becomes the enabled folders, with their files as they are on disk now.
    void NoteAppliedFolders();
    static String ListFiles(const Array<String>& folders);
    const ModInfo* FirstWithId(const char* id) const;
};

// The framework's one mod manager.
ModManager& GetModManager();
