/*
 * Keeps the list of installed mods, remembers which are enabled, and puts the enabled ones'
 * folders on the game's search path. Load reads the saved choices and has to succeed before most
 * other calls do anything; RefreshModList then rebuilds the list from upload-service items and
 * local folders, and ApplySearchPaths saves the choices and mounts the folders. The applied state
 * is a snapshot of folders and their files, against which later choices and edits are compared.
 * The ModsUGC functions wrap the optional service and give neutral answers when it is absent.
 */
#include "editors/mods/ModManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/UserFiles.h"
#include "cv/Memory.h"
#include "framework/FrameworkApi.h"
#include "scripting/LuaManager.h"
#include "scripting/SquirrelManager.h"

namespace
{
// Our own bookkeeping file; anything bigger is not ours.
const uint64_t kActiveModsMaxBytes = 1024 * 1024;
// Where "active-mods.xml" keeps the player's answer to the "About Mods" agreement.
const char* const kAgreementArray = "AGREEMENT";
const char* const kAboutModsNode = "about_mods";

cv_ugc_api_t* Ugc()
{
    cv_api_t* api = Framework_GetEngineApi();
    return api != nullptr ? api->ugc : nullptr;
}

// Other spellings such as "True" or "yes" count as false, and so does a missing value.
// SetModEnabled writes "true", which is accepted here.
bool IsTrue(const char* value)
{
    return value != nullptr &&
           (strcmp(value, "1") == 0 || strcmp(value, "true") == 0 || strcmp(value, "TRUE") == 0);
}

uint64_t FileSize(const char* path)
{
    // A file that cannot be opened counts as 0 bytes. In Load such a file passes the size limit
    // and the database's own Load then decides.
    cv_file_t* file = CV_File_OpenFile(path, "rb");
    if (file == nullptr)
    {
        return 0;
    }
    uint64_t size = file->size;
    CV_File_CloseFile(file);
    return size;
}

// The directory on disk with every link followed; empty when it does not exist.
String RealNativePath(const char* path)
{
    String native = CV_ConvertStaticPathToNativeOSPath(path);
    if (native.IsEmpty())
    {
        return String();
    }
    // With a null buffer realpath allocates the result itself, so it is copied and then freed. It
    // fails for a path that does not exist, which ends in an empty String.
    char* resolved = realpath(native.CStr(), nullptr);
    if (resolved == nullptr)
    {
        return String();
    }
    String result(resolved);
    free(resolved);
    return result;
}
} // namespace

bool ModsUGC_IsAvailable()
{
    cv_ugc_api_t* ugc = Ugc();
    return ugc != nullptr && ugc->IsAvailable != nullptr && ugc->IsAvailable();
}

void ModsUGC_RefreshItems()
{
    cv_ugc_api_t* ugc = Ugc();
    if (ugc != nullptr && ugc->RefreshItems != nullptr)
    {
        ugc->RefreshItems();
    }
}

bool ModsUGC_IsItemListReady()
{
    cv_ugc_api_t* ugc = Ugc();
    // Without a service the list counts as ready, since there is nothing to wait for; GetItemCount
    // then reports 0 items.
    return ugc == nullptr || ugc->IsItemListReady == nullptr || ugc->IsItemListReady();
}

int ModsUGC_GetItemCount()
{
    cv_ugc_api_t* ugc = Ugc();
    return ugc != nullptr && ugc->GetItemCount != nullptr ? ugc->GetItemCount() : 0;
}

cv_ugc_item_t* ModsUGC_GetItem(int index)
{
    cv_ugc_api_t* ugc = Ugc();
    return ugc != nullptr && ugc->GetItem != nullptr ? ugc->GetItem(index) : nullptr;
}

void ModsUGC_Unsubscribe(const char* id)
{
    cv_ugc_api_t* ugc = Ugc();
    if (ugc != nullptr && ugc->Unsubscribe != nullptr)
    {
        ugc->Unsubscribe(id);
    }
}

void ModsUGC_BrowseItems()
{
    cv_ugc_api_t* ugc = Ugc();
    if (ugc != nullptr && ugc->BrowseItems != nullptr)
    {
        ugc->BrowseItems();
    }
}

uint64_t ModsUGC_PublishItem(const cv_ugc_publish_desc_t* description)
{
    cv_ugc_api_t* ugc = Ugc();
    // 0 also stands for a service that is absent. ScreenPublishingMod relies on this to finish at
    // once instead of waiting for a result.
    return ugc != nullptr && ugc->PublishItem != nullptr ? ugc->PublishItem(description) : 0;
}

// ---------------------------------------------------------------------------------------------------------

ModManager& GetModManager()
{
    static ModManager manager;
    return manager;
}

// Creates the MODS array on first use, so even this const method can change the database. Null
// when no database is open, which callers test before using it.
DMArray* ModManager::ModsArray() const
{
    if (active_mods == nullptr)
    {
        return nullptr;
    }
    DMArray* array = active_mods->GetArray("MODS");
    return array != nullptr ? array : active_mods->CreateArray("MODS");
}

ModInfo* ModManager::GetMod(int index)
{
    // The pointer goes into the mods array itself, so it must not be kept across a RefreshModList,
    // Unsubscribe or Reset.
    return index >= 0 && index < mods.Count() ? &mods[index] : nullptr;
}

// When several entries share an id the earliest one wins. RefreshModList adds service items before
// local folders, so that order settles it. A null id is looked up as an empty one.
const ModInfo* ModManager::FirstWithId(const char* id) const
{
    for (const ModInfo& mod : mods)
    {
        if (mod.id.Equals(id != nullptr ? id : ""))
        {
            return &mod;
        }
    }
    return nullptr;
}

// Opens the choices file and drops the disabled entries. Later calls return true at once until
// Reset, so choices made in memory are not overwritten from disk. A damaged or oversized file is
// set aside and the mods start disabled; the call fails only when there is no database at all.
bool ModManager::Load()
{
    if (loaded)
    {
        return true;
    }
    CV_File_CreateDirectory(kModsFolder);
    DataManager* data = DataManager::GetFrameworkInstance();
    // The state is taken before the database is created, and the file is read only when it is
    // reported readable. In every other state the player starts with the database as it was
    // created.
    const int state = CV_File_CheckUserFile(kActiveModsFile, "Mods list");
    active_mods = data->CreateDatabase(kActiveModsFile);
    if (state == CV_USER_FILE_READABLE && active_mods != nullptr)
    {
        active_mods->RemoveAllArrays();
        if (FileSize(kActiveModsFile) > kActiveModsMaxBytes)
        {
            CV_File_SetUserFileAside(kActiveModsFile, "Mods list", "is too large",
                                     " and the mods start disabled", nullptr);
        }
        else if (!active_mods->Load(kActiveModsFile))
        {
            // A load that failed midway may have left some arrays behind, so they are cleared
            // before the defaults are used.
            active_mods->RemoveAllArrays();
            CV_File_SetUserFileAside(kActiveModsFile, "Mods list", "is damaged", " and the mods start disabled",
                                     nullptr);
        }
    }
    if (active_mods == nullptr)
    {
        return false;
    }
    DMArray* array = ModsArray();
    // Set before RunAutoexecs, which returns without doing anything while this is false.
    loaded = true;
    // Runs backwards because removal shifts the later nodes down. With three nodes, removing index
    // 1 moves the last one from 2 to 1, and that one has already been checked; a forward loop
    // would skip it.
    for (int i = array->GetNumberOfNodes() - 1; i >= 0; --i)
    {
        DMNode* node = array->GetNodeByIndex(i);
        if (node == nullptr || !IsTrue(node->GetValue("enabled")))
        {
            array->RemoveNodeByIndex(i);
        }
    }
    RunAutoexecs();
    return true;
}

// The answer comes from the database, not from the mod list, so it follows SetModEnabled at once,
// even before anything is mounted. An id without a node is disabled.
bool ModManager::IsModEnabled(const char* id) const
{
    DMArray* array = ModsArray();
    if (array == nullptr || id == nullptr)
    {
        return false;
    }
    DMNode* node = array->GetNode(id);
    return node != nullptr && IsTrue(node->GetValue("enabled"));
}

// Changes the choice in memory only. ApplySearchPaths writes it to disk and mounts the folder;
// until then HaveActiveModsChanged can report the difference. Disabling keeps the node with
// "false", and the next Load from disk removes it.
void ModManager::SetModEnabled(const char* id, bool enabled)
{
    DMArray* array = ModsArray();
    if (array == nullptr || id == nullptr || id[0] == 0)
    {
        return;
    }
    DMNode* node = array->GetOrCreateNode(id);
    if (node != nullptr)
    {
        node->SetValue("enabled", enabled ? "true" : "false");
    }
}

Array<String> ModManager::EnabledFolders() const
{
    Array<String> folders;
    for (const ModInfo& mod : mods)
    {
        // An item without a folder has nothing to mount, so it is left out even when it is
        // enabled.
        if (!mod.folder.IsEmpty() && IsModEnabled(mod.id.CStr()))
        {
            folders.Add(mod.folder);
        }
    }
    return folders;
}

void ModManager::RunAutoexecs()
{
    if (!loaded)
    {
        return;
    }
    // The snapshot is taken before the scripts run, so a file that a script writes into its mod's
    // folder shows up in HaveAppliedModFilesChanged.
    NoteAppliedFolders();
    for (const ModInfo& mod : mods)
    {
        if (mod.folder.IsEmpty() || !IsModEnabled(mod.id.CStr()))
        {
            continue;
        }
        // Within one mod the Lua script runs before the Squirrel one, and the mods follow the
        // order of the list. Both files are optional.
        String lua = String::Format("%s/mod-autoexec.lua", mod.folder.CStr());
        if (CV_File_FileExists(lua.CStr()))
        {
            GetLuaManager().ExecLuaFile(nullptr, lua.CStr());
        }
        String nut = String::Format("%s/mod-autoexec.nut", mod.folder.CStr());
        if (CV_File_FileExists(nut.CStr()))
        {
            SquirrelManager& squirrel = GetSquirrelManager();
            squirrel.ExecFile(squirrel.GetMainVM(), nut.CStr());
        }
    }
}

// Compares folders position by position, so a different order counts as a change just as a
// different set does. Turning a mod on and off again gives the same list and so no change.
bool ModManager::HaveActiveModsChanged() const
{
    if (!loaded)
    {
        return false;
    }
    Array<String> folders = EnabledFolders();
    if (folders.Count() != applied_folders.Count())
    {
        return true;
    }
    for (int i = 0; i < folders.Count(); ++i)
    {
        if (!folders[i].Equals(applied_folders[i].CStr()))
        {
            return true;
        }
    }
    return false;
}

void ModManager::NoteAppliedFolders()
{
    applied_folders = EnabledFolders();
    // Must follow the line above, as it lists the files of the folders just recorded.
    applied_files = ListFiles(applied_folders);
}

// Turns the folders' contents into one text that can be compared as a whole. Each file gives a
// line with its path, size and modification time split by tabs, so adding, removing, resizing or
// touching a file changes the text. File contents are not read, so an edit that keeps both size
// and time goes unnoticed.
String ModManager::ListFiles(const Array<String>& folders)
{
    std::vector<std::string> lines;
    for (const String& folder : folders)
    {
        cv_string_list_t* found = CV_File_FindFiles(folder.CStr(), "*", true);
        for (int i = 0; found != nullptr && i < found->count; ++i)
        {
            const char* path = found->items[i];
            cv_file_info_t info = {};
            if (path == nullptr || !CV_File_GetFileInfo(path, &info))
            {
                continue;
            }
            lines.push_back(std::string(path) + "\t" + std::to_string(info.size) + "\t" +
                            std::to_string(info.modified));
        }
        if (found != nullptr)
        {
            CV_Core_FreeStringList(found);
        }
    }
    // Sorted so that the order in which the file system reports the files cannot look like a
    // change.
    std::sort(lines.begin(), lines.end());
    String list;
    for (const std::string& line : lines)
    {
        list.AppendFormat("%s\n", line.c_str());
    }
    return list;
}

bool ModManager::HaveAppliedModFilesChanged() const
{
    // Looks at the folders that were applied, not at those enabled now, and walks them on disk
    // each time, so the cost grows with the number of files in them.
    return loaded && !ListFiles(applied_folders).Equals(applied_files.CStr());
}

// Takes the mods' folders off the search path in two passes: first those of the listed mods, then
// those in mounted_folders. The second pass catches folders whose mod has since left the list.
void ModManager::RemoveSearchPaths()
{
    cv_string_list_t* paths = CV_File_GetSearchPaths();
    for (const ModInfo& mod : mods)
    {
        if (mod.id.IsEmpty())
        {
            continue;
        }
        const ModInfo* first = FirstWithId(mod.id.CStr());
        if (first == nullptr || first->folder.IsEmpty())
        {
            continue;
        }
        // Only a folder that is searched: the file system warns (a popup in developer mode) about any other,
        // as for a mod applied for the first time.
        bool searched = false;
        for (int i = 0; paths != nullptr && i < paths->count && !searched; ++i)
        {
            const char* path = paths->items[i];
            const size_t length = (size_t)first->folder.Length();
            // The path has to equal the folder, with or without one closing slash. For folder
            // "mods/crab", both "mods/crab" and "mods/crab/" match, while "mods/crabs" fails on
            // the character after the prefix. Reading path[length + 1] is within bounds because
            // path[length] was a slash.
            searched = path != nullptr && strncmp(path, first->folder.CStr(), length) == 0 &&
                       (path[length] == 0 || (path[length] == '/' && path[length + 1] == 0));
        }
        if (searched)
        {
            CV_File_RemoveSearchPath(first->folder.CStr());
        }
    }
    if (paths != nullptr)
    {
        CV_Core_FreeStringList(paths);
    }
    RemoveMountedFolders();
}

void ModManager::RemoveMountedFolders()
{
    // Fetched again after the pass in RemoveSearchPaths, so a folder which that pass removed is no
    // longer found here and is not removed twice.
    cv_string_list_t* paths = CV_File_GetSearchPaths();
    for (const String& folder : mounted_folders)
    {
        bool searched = false;
        for (int i = 0; paths != nullptr && i < paths->count && !searched; ++i)
        {
            const char* path = paths->items[i];
            const size_t length = (size_t)folder.Length();
            searched = path != nullptr && strncmp(path, folder.CStr(), length) == 0 &&
                       (path[length] == 0 || (path[length] == '/' && path[length + 1] == 0));
        }
        if (searched)
        {
            CV_File_RemoveSearchPath(folder.CStr());
        }
    }
    if (paths != nullptr)
    {
        CV_Core_FreeStringList(paths);
    }
    mounted_folders.Free();
}

// A folder is recorded in mounted_folders only after it was added to the search path, so that
// RemoveMountedFolders can take it off later whatever happens to the mod list.
void ModManager::MountFolder(const char* folder)
{
    if (!CV_File_IsPathValid(folder))
    {
        CV_Core_Log(CV_LOG_WARNING, "Mod folder '%s' is not a valid path; not searched.", folder);
        return;
    }
    CV_File_AddSearchPath(folder, true);
    mounted_folders.Add(String(folder));
}

// The start-up sequence, whose order matters: the list can be built only once Load has succeeded,
// mounting needs the list, and the snapshot comes last so that it describes what has just been
// mounted.
void ModManager::MountEnabledMods()
{
    if (!Load())
    {
        return;
    }
    RefreshModList();
    ApplySearchPaths();
    NoteAppliedFolders();
    for (const String& folder : applied_folders)
    {
        CV_Core_Log(CV_LOG_INFO, "Mod '%s' applied at start.", folder.CStr());
    }
}

// Brings the search path back to the last applied snapshot. It mounts applied_folders instead of
// the currently enabled ones, so choices that are still pending are neither mounted, saved nor
// lost.
void ModManager::RestoreAppliedSearchPaths()
{
    if (!loaded)
    {
        return;
    }
    RemoveSearchPaths();
    for (const String& folder : applied_folders)
    {
        MountFolder(folder.CStr());
    }
}

// The answer lives in an array of its own, so the pruning of disabled mods in Load does not touch
// it. With no database open the player counts as not having agreed.
bool ModManager::HasAgreedToAbout() const
{
    DMArray* array = active_mods != nullptr ? active_mods->GetArray(kAgreementArray) : nullptr;
    DMNode* node = array != nullptr ? array->GetNode(kAboutModsNode) : nullptr;
    return node != nullptr && IsTrue(node->GetValue("agreed"));
}

void ModManager::SetAgreedToAbout()
{
    if (active_mods == nullptr)
    {
        return;
    }
    DMArray* array = active_mods->GetArray(kAgreementArray);
    if (array == nullptr)
    {
        array = active_mods->CreateArray(kAgreementArray);
    }
    if (DMNode* node = array != nullptr ? array->GetOrCreateNode(kAboutModsNode) : nullptr)
    {
        node->SetValue("agreed", "true");
    }
    // Saved at once, unlike a mod's enabled state. The whole database is written, so enabled
    // states still pending in memory go to disk with it.
    SaveActiveMods();
}

// Saves the choices, then takes all mod folders off the search path and mounts the enabled ones in
// list order. It does not update the snapshot; MountEnabledMods calls NoteAppliedFolders for that
// afterwards.
void ModManager::ApplySearchPaths()
{
    if (!loaded)
    {
        return;
    }
    SaveActiveMods();
    RemoveSearchPaths();
    for (const ModInfo& mod : mods)
    {
        if (!IsModEnabled(mod.id.CStr()))
        {
            continue;
        }
        const ModInfo* first = FirstWithId(mod.id.CStr());
        if (first == nullptr || first->folder.IsEmpty())
        {
            continue;
        }
        MountFolder(first->folder.CStr());
    }
}

void ModManager::SaveActiveMods()
{
    // A list the game may not read is left as it is for the whole run (the player may set its permission
    // back), so no save is tried over it.
    if (loaded && active_mods != nullptr && !CV_File_IsUserFileProtected(kActiveModsFile))
    {
        active_mods->Save(kActiveModsFile, 0);
    }
}

bool ModManager::IsValidLocalModFolder(const char* folder)
{
    size_t rootLength = strlen(kModsFolder);
    if (folder == nullptr || strncmp(folder, kModsFolder, rootLength) != 0 || folder[rootLength] != '/' ||
        folder[rootLength + 1] == 0 || strlen(folder) > (size_t)kModFolderMaxLength ||
        !CV_File_IsPathValid(folder))
    {
        return false;
    }
    // "." segments would name the mods folder itself.
    for (const char* segment = folder + rootLength + 1; segment != nullptr;)
    {
        const char* slash = strchr(segment, '/');
        size_t length = slash != nullptr ? (size_t)(slash - segment) : strlen(segment);
        // A zero length means a doubled or closing slash, as in "a//b" or "crabs/".
        if (length == 0 || (length == 1 && segment[0] == '.'))
        {
            return false;
        }
        segment = slash != nullptr ? slash + 1 : nullptr;
    }
    // A linked folder may point anywhere on disk: the mod must really live under the mods folder.
    String root = RealNativePath(kModsFolder);
    String real = RealNativePath(folder);
    if (root.IsEmpty() || real.IsEmpty())
    {
        return false;
    }
    // The slash after the root is needed as well as the prefix: with root "/home/p/Mods", the
    // folder "/home/p/Mods-old/crabs" shares the prefix but lies outside.
    return strncmp(real.CStr(), root.CStr(), (size_t)root.Length()) == 0 && real.CStr()[root.Length()] == '/';
}

// Rebuilds the list from scratch, service items first and local folders second. Enabled states
// live in the database under the mod's id, so they survive the rebuild.
void ModManager::RefreshModList()
{
    if (!loaded)
    {
        return;
    }
    mods.Free();
    int count = ModsUGC_GetItemCount();
    for (int i = 0; i < count; ++i)
    {
        cv_ugc_item_t* item = ModsUGC_GetItem(i);
        if (item == nullptr)
        {
            continue;
        }
        ModInfo mod;
        mod.id = item->id;
        mod.folder = item->folder;
        // The result of the read is not needed: an item whose info file cannot be read still gets
        // its entry, with empty texts, so it can be seen and unsubscribed.
        if (!mod.folder.IsEmpty())
        {
            mod.ReadFromFolder(mod.folder.CStr());
        }
        mod.ugc_item = item;
        mods.Add(mod);
    }
    cv_string_list_t* found = CV_File_FindFiles(kModsFolder, kModInfoFileName, true);
    if (found == nullptr)
    {
        return;
    }
    for (int i = 0; i < found->count; ++i)
    {
        const char* path = found->items[i];
        if (path == nullptr)
        {
            continue;
        }
        const char* slash = strrchr(path, '/');
        String folderPath;
        if (slash != nullptr)
        {
            // Cuts before the slash, since IsValidLocalModFolder refuses a folder that ends in
            // one.
            folderPath.Assign(path, (int)(slash - path));
        }
        if (!IsValidLocalModFolder(folderPath.CStr()))
        {
            CV_Core_Log(CV_LOG_WARNING, "Skipping mod folder '%s': not a valid mod folder name.",
                        folderPath.CStr());
            continue;
        }
        ModInfo mod;
        mod.ReadFromFolder(folderPath.CStr());
        mod.title = String::Format("[LOCAL] %s", mod.title.CStr());
        mod.folder = folderPath;
        // A local mod has no service id, so its folder path serves as one, and its enabled state
        // is stored under that path. Renaming the folder therefore makes it a new, disabled mod.
        mod.id = folderPath;
        mod.is_local = true;
        mods.Add(mod);
    }
    CV_Core_FreeStringList(found);
}

// Unmounts, disables and unsubscribes the mod, then drops its entry. The folder is looked up
// first, while the entry still exists. It stays in mounted_folders, which does no harm because
// RemoveMountedFolders checks the search path before removing anything.
void ModManager::Unsubscribe(const char* id)
{
    if (!loaded || id == nullptr)
    {
        return;
    }
    const ModInfo* first = FirstWithId(id);
    if (first != nullptr && !first->folder.IsEmpty())
    {
        CV_File_RemoveSearchPath(first->folder.CStr());
    }
    SetModEnabled(id, false);
    ModsUGC_Unsubscribe(id);
    for (int i = 0; i < mods.Count(); ++i)
    {
        if (mods[i].id.Equals(id))
        {
            mods.RemoveAt(i);
            // Ends at the first match, so id is not read again after the removal; that matters
            // when the caller passed the text of the removed entry.
            break;
        }
    }
}

// Returns to the state before Load, so the next Load reads the file again. Nothing is saved, so
// choices made since the last save are lost. The search paths go first because finding them needs
// both mods and mounted_folders.
void ModManager::Reset()
{
    RemoveSearchPaths();
    if (active_mods != nullptr)
    {
        DataManager::GetFrameworkInstance()->ReleaseDatabase(active_mods);
    }
    active_mods = nullptr;
    loaded = false;
    applied_folders.Free();
    applied_files = String();
    mounted_folders.Free();
    mods.Free();
}
