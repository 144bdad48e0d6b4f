// The file sub-table: scheme table, base directories, path validation, search paths, manifests, open files
// and write batches.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "cv/Core.h"
#include "cv/FileSystem.h"
#include "cv/UserFiles.h"
#include "cv/Log.h"
#include "cv/Memory.h"
#include "cv/State.h"

using CVFileSystem::System;

namespace
{
// Counts the whole path with its prefix and excludes the terminator: 511 characters pass, 512
// don't.
const int kMaxPathLength = 511;
// Size of one CVI_ResolvePath buffer, which holds 259 characters and the terminator, and also the
// length above which http paths are reported.
const int kNativePathLimit = 260;
// Searched with strchr, which also finds the terminating zero, so a caller that may meet a zero
// character must test for it separately.
const char kValidCharacters[] = " ()-./0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

// Ties a path prefix to the slot that its scheme uses in s_systems and s_bases.
struct SchemePrefix
{
    const char* prefix;
    int index;
};
// Tested in this order; project:// names no scheme of this engine.
const SchemePrefix kPrefixes[] = {
    {"cache://", 1},    {"docs://", 2}, {"http://", 3}, {"logs://", 4}, {"mem://", 5},
    {"project://", 12}, {"res://", 0},  {"save://", 7}, {"user://", 8}, {"ugc://", 9},
};
// The order must match the indices in kPrefixes. Slot 6 is empty because no prefix leads to it.
const char* const kSchemeNames[10] = {"res", "cache", "docs", "http", "logs",
                                      "mem", "",      "save", "user", "ugc"};

// Several schemes share one system, so these pointers don't own anything. The four typed pointers
// below do, and CVI_ShutdownFileSystems deletes through them.
System* s_systems[CV_SCHEME_COUNT] = {};
String s_bases[CV_SCHEME_COUNT];
// Kept apart from s_bases because CVI_InitializeFileSystems clears the bases and then restores the
// res entry from here.
String s_bundleDirectory;
String s_userBaseOverride;
CVFileSystem::LinuxPOSIXSystem* s_posix = nullptr;
CVFileSystem::HTTPSystem* s_http = nullptr;
CVFileSystem::MountSystem* s_mount = nullptr;
CVFileSystem::MemorySystem* s_memory = nullptr;
bool s_saveRootCreated = false;

// Guarded by the search-path lock (engine lock 11).
StringArray s_searchPaths;
// These three arrays run in parallel: entry i in each belongs to the same manifest. Insert and
// clear them together under the search-path lock.
StringArray s_manifestNames;
Array<void*> s_manifestDatabases;
Array<void*> s_manifestArrays;
cv_manifest_loader_t s_manifestLoader = nullptr;

// Guarded by CORE_VARIABLE.
Array<cv_file_t*> s_openFiles;
// While off, newly opened files don't enter s_openFiles.
std::atomic<bool> s_trackOpenFiles{false};

// CVI_ResolvePath's rotating results, guarded by GET_PATH.
char s_resolved[32][kNativePathLimit];
int s_resolvedNext = 0;

// Holds an engine lock for the length of a scope, so early returns release it too. Copying is
// disabled, because a copy would unlock a second time.
class EngineLock
{
  public:
    explicit EngineLock(int lock_index) : index(lock_index) { CVI_LockEngineMutex(index); }
    ~EngineLock() { CVI_UnlockEngineMutex(index); }
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;

  private:
    int index;
};

bool EndsWithSlash(const String& text)
{
    return text.Length() > 0 && text[text.Length() - 1] == '/';
}

String WithSlash(const char* path)
{
    String result(path);
    if (!EndsWithSlash(result))
    {
        result.Append("/");
    }
    return result;
}

String WithoutSlash(const String& text)
{
    return EndsWithSlash(text) ? text.Substring(0, text.Length() - 1) : text;
}

// The text after "://" (the whole text for a plain path).
const char* PathRest(const char* path)
{
    const char* scheme = strstr(path, "://");
    return scheme ? scheme + 3 : path;
}

void ReportInvalidPath(const char* operation, const char* path)
{
    CV_Core_Report(1, "File System %s: path '%s' is invalid, see IsPathValid() for more info.", operation,
                   path);
}

// Checks like CVI_ValidatePath and also reports the failure under the operation's name. Code that
// should answer quietly calls CVI_ValidatePath directly.
bool Validate(const char* operation, const char* path, bool scheme_required, bool empty_allowed)
{
    if (!CVI_ValidatePath(path, scheme_required, empty_allowed))
    {
        // A null path is invalid too, but must not reach the "%s" of the report.
        ReportInvalidPath(operation, path ? path : "(null)");
        return false;
    }
    return true;
}

// Accepts whatever CVI_GetSchemeIndex returns. Null means that the index is out of range or that
// its slot has no system, as before start-up and after shutdown, so callers must test the result.
System* SystemOf(int index)
{
    return index >= 0 && index < CV_SCHEME_COUNT ? s_systems[index] : nullptr;
}

// The indices are res, cache, docs and ugc in kPrefixes; GetFileInfo and FindFiles refuse other
// schemes.
bool IsListableIndex(int index)
{
    return index == 0 || index == 1 || index == 2 || index == 9;
}

// Backslashes become '/', "." steps go, and each "/.." removes itself and the directory before it
// (a relative path keeps the leading steps up: "../content").
String NormalizeDirectory(const char* path)
{
    String text(path);
    text.Replace("\\", "/");
    StringArray parts;
    const char* cursor = text.CStr();
    bool absolute = cursor[0] == '/';
    bool hadDotStep = false; // a "." step: an empty result then names the folder it stands in
    while (*cursor != 0)
    {
        const char* slash = strchr(cursor, '/');
        int length = slash ? (int)(slash - cursor) : (int)strlen(cursor);
        if (length == 2 && cursor[0] == '.' && cursor[1] == '.')
        {
            // A relative path keeps the steps up that nothing before it cancels ("../content");
            // above the root there is nothing to go up to.
            if (parts.Count() > 0 && strcmp(parts[parts.Count() - 1].CStr(), "..") != 0)
            {
                // For "/a/b/../c/" the parts grow to a, b, lose b at the step up, and end as a, c.
                parts.RemoveLast();
            }
            else if (!absolute)
            {
                parts.Add(String(".."));
            }
        }
        else if (length == 1 && cursor[0] == '.')
        {
            hadDotStep = true;
        }
        else if (length > 0)
        {
            // Empty steps from doubled or trailing slashes have length 0 and are dropped.
            parts.Add(String(cursor, length));
        }
        cursor += length;
        if (*cursor == '/')
        {
            ++cursor;
        }
    }
    // Joining puts slashes only between parts, so the result has no trailing slash except for the
    // root "/". Callers can add "/name" to other results.
    String result(absolute ? "/" : "");
    for (int i = 0; i < parts.Count(); ++i)
    {
        if (i > 0)
        {
            result.Append("/");
        }
        result.Append(parts[i].CStr());
    }
    if (result.IsEmpty() && hadDotStep)
    {
        result.Assign(".");
    }
    return result;
}

// Directory of an absolute environment variable (relative values are ignored, as the XDG rules say).
String EnvironmentDirectory(const char* name)
{
    const char* value = getenv(name);
    // Unset and relative values both give an empty string, which callers take as the signal to use
    // their fallback.
    if (value == nullptr || value[0] != '/')
    {
        return String();
    }
    return NormalizeDirectory(value);
}

String HomeSubdirectory(const char* sub)
{
    String home = EnvironmentDirectory("HOME");
    if (home.IsEmpty())
    {
        return String();
    }
    return String::Format("%s/%s", home.CStr(), sub);
}

String DocumentsDirectory()
{
    String data = EnvironmentDirectory("XDG_DATA_HOME");
    return data.IsEmpty() ? HomeSubdirectory(".local/share") : data;
}

String CacheDirectory()
{
    String cache = EnvironmentDirectory("XDG_CACHE_HOME");
    return cache.IsEmpty() ? HomeSubdirectory(".cache") : cache;
}

// A directory from CVI_SetUserBaseDirectory wins over CV_USER_BASE. Empty means no override, and
// the normal user directories apply.
String UserBaseOverride()
{
    if (!s_userBaseOverride.IsEmpty())
    {
        return s_userBaseOverride;
    }
    const char* value = getenv("CV_USER_BASE");
    if (value == nullptr || value[0] == 0)
    {
        return String();
    }
    if (value[0] == '/')
    {
        return NormalizeDirectory(value);
    }
    // A relative value counts from the working directory at the time of the call: "data" under
    // "/srv/app" gives "/srv/app/data". Changing the directory between two calls changes the
    // answer.
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) == nullptr)
    {
        return String();
    }
    return NormalizeDirectory(String::Format("%s/%s", cwd, value).CStr());
}

// Only half of the condition; CVI_IsContentWritable also asks for developer mode.
std::atomic<bool> g_contentWritable{false};

// Opens a path without touching the list of open files. It finds the scheme and native path, lets
// that scheme's system open the file, and wraps the result in a handle that CV_File_CloseFile must
// release. Failures return null without a report from here.
cv_file_t* OpenDirect(const char* path, int mode)
{
    if (mode < 0)
    {
        return nullptr; // no file system opens in an unknown mode
    }
    int index = CVI_GetSchemeIndex(path);
    if (index == CV_SCHEME_RES && mode != CV_FILE_MODE_READ && !CVI_IsContentWritable())
    {
        return nullptr; // res:// is read-only
    }
    String native;
    if (index == CV_SCHEME_PLAIN)
    {
        // A plain path must already exist in a search path, whatever the mode. The call replaces
        // index with the scheme of the search path that matched, so the system is looked up
        // afterwards.
        if (!CVI_ResolveThroughSearchPaths(path, &native, &index))
        {
            return nullptr;
        }
    }
    else
    {
        native = ConvertPathToNativePath(index, path);
    }
    System* system = SystemOf(index);
    if (system == nullptr)
    {
        return nullptr;
    }
    CVFileSystem::File* file = system->OpenFile(index, native, mode);
    if (file == nullptr)
    {
        return nullptr;
    }
    // Both blocks are requested before either is tested, so one branch can undo both; free accepts
    // null.
    cv_file_t* handle = (cv_file_t*)calloc(1, sizeof(cv_file_t));
    size_t length = strlen(path);
    char* copy = (char*)malloc(length + 1);
    if (handle == nullptr || copy == nullptr)
    {
        free(handle);
        free(copy);
        // The file is closed by the system that its own index names, the same rule as in
        // CV_File_CloseFile.
        SystemOf((int)file->index)->CloseFile(file);
        return nullptr;
    }
    // The extra byte copies the terminator. The handle keeps the path as the caller wrote it, not
    // the native one, and the tracking rules test that text.
    memcpy(copy, path, length + 1);
    handle->path = copy;
    handle->size = file->size;
    handle->file = file;
    return handle;
}

// Must agree with the two path tests in CV_File_OpenFile. A path that is tracked there but matched
// here would stay in s_openFiles after its handle was freed.
bool IsUntrackedPath(const char* path)
{
    return strstr(path, "corvid-") != nullptr || strstr(path, ".log") != nullptr;
}

// "*.png;*.ogg" gives two patterns, "a;;b" has an empty one in the middle, and "a;" gives just
// "a". On false, out may already hold some patterns, so the caller must drop it.
bool SplitPatterns(const char* patterns, StringArray* out)
{
    const char* part = patterns;
    while (*part != 0)
    {
        const char* end = strchr(part, ';');
        int length = end ? (int)(end - part) : (int)strlen(part);
        String pattern = length > 1022 ? String() : String(part, length);
        if (pattern.Length() >= 512)
        {
            return false;
        }
        for (int i = 0; i < pattern.Length(); ++i)
        {
            char c = pattern[i];
            // Patterns may use the path characters plus '*'. The zero test comes first because
            // strchr would find the list's terminator.
            if (c != '*' && (c == 0 || strchr(kValidCharacters, c) == nullptr))
            {
                return false;
            }
        }
        out->Add(pattern);
        if (end == nullptr)
        {
            break;
        }
        part = end + 1;
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Schemes and paths.

int CVI_GetSchemeIndex(const char* path)
{
    if (path == nullptr)
    {
        return CV_SCHEME_INVALID;
    }
    if (strstr(path, "://") == nullptr)
    {
        return CV_SCHEME_PLAIN;
    }
    for (const SchemePrefix& scheme : kPrefixes)
    {
        if (strncmp(path, scheme.prefix, strlen(scheme.prefix)) == 0)
        {
            return scheme.index;
        }
    }
    return CV_SCHEME_INVALID;
}

const char* CVI_GetSchemeName(int index)
{
    return index >= 0 && index < CV_SCHEME_COUNT ? kSchemeNames[index] : "";
}

const String& CVI_GetBaseDirectory(int index)
{
    // Gives out-of-range indices something lasting to refer to, since the function returns a
    // reference.
    static const String empty;
    return index >= 0 && index < CV_SCHEME_COUNT ? s_bases[index] : empty;
}

bool CVI_ValidatePath(const char* path, bool scheme_required, bool empty_allowed)
{
    int index = CVI_GetSchemeIndex(path);
    if (index == CV_SCHEME_INVALID || (index == CV_SCHEME_PLAIN && scheme_required))
    {
        return false;
    }
    if (strlen(path) > (size_t)kMaxPathLength)
    {
        return false;
    }
    const char* rest = index == CV_SCHEME_PLAIN ? path : PathRest(path);
    if (rest[0] == 0)
    {
        // An empty plain path is refused even when empty_allowed is set; that flag is for bare
        // scheme roots.
        return index != CV_SCHEME_PLAIN && empty_allowed;
    }
    // A leading slash or ".." could lead away from the base directory once the two are joined. The
    // test looks for two dots anywhere, so "a..b" is refused as well.
    if (rest[0] == '/' || strstr(rest, "..") != nullptr || strstr(rest, "//") != nullptr)
    {
        return false;
    }
    for (const char* c = rest; *c != 0; ++c)
    {
        if (strchr(kValidCharacters, *c) == nullptr)
        {
            return false;
        }
    }
    return true;
}

String ConvertPathToNativePath(int index, const char* path)
{
    const String& base = CVI_GetBaseDirectory(index);
    String native(base);
    if (!base.IsEmpty() && !EndsWithSlash(base))
    {
        native.Append("/");
    }
    native.Append(PathRest(path));
    // The length is only reported; the path is still returned in full.
    if (index == CV_SCHEME_HTTP && native.Length() > kNativePathLimit)
    {
        CV_Core_Report(
            1,
            "File System ConvertPathToNativePath: local native path '%s' of path '%s' is too long (max %i "
            "characters).",
            native.CStr(), path, kNativePathLimit);
    }
    return native;
}

String CV_ConvertStaticPathToNativeOSPath(const char* path)
{
    int index = CVI_GetSchemeIndex(path);
    if (index >= CV_SCHEME_COUNT)
    {
        return String();
    }
    // From the last '/' of "://" on, so that a '/' always separates base and path.
    const char* rest = strstr(path, "://") + 2;
    String native = String::Format("%s%s", CVI_GetBaseDirectory(index).CStr(), rest);
    if (index == CV_SCHEME_HTTP && native.Length() > kNativePathLimit)
    {
        CV_Core_Report(
            1,
            "CV_ConvertStaticPathToNativeOSPath: local native path '%s' of path '%s' is too long (max %i "
            "characters).",
            native.CStr(), path, kNativePathLimit);
    }
    return native;
}

// Search paths are tried in order and the first one that holds the file wins. On failure
// native_path is emptied and index keeps its value.
bool CVI_ResolveThroughSearchPaths(const char* relative_path, String* native_path, int* index)
{
    // Held during the existence checks too, so the list can't change under the loop.
    EngineLock lock(CV_LOCK_SEARCH_PATHS);
    for (const String& searchPath : s_searchPaths)
    {
        int searchIndex = CVI_GetSchemeIndex(searchPath.CStr());
        System* system = SystemOf(searchIndex);
        if (system == nullptr)
        {
            continue;
        }
        String native = ConvertPathToNativePath(searchIndex, searchPath.CStr());
        // Search paths are stored with a trailing slash, so the relative path can follow directly.
        native.Append(relative_path);
        if (system->FileExists(searchIndex, native))
        {
            *native_path = native;
            *index = searchIndex;
            return true;
        }
    }
    *native_path = String();
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Patterns.

bool CVI_MatchWildcard(const char* name, const char* pattern)
{
    // Iterative '*' matching with one backtrack point.
    const char* star = nullptr;
    // Where in name the last '*' stops for now; each retry lets it take one more character.
    const char* resume = nullptr;
    while (*name != 0)
    {
        if (*pattern == '*')
        {
            star = pattern++;
            resume = name;
        }
        else if (*pattern != 0 && *pattern == *name)
        {
            ++pattern;
            ++name;
        }
        else if (star != nullptr)
        {
            // Matching "abcbc" with "*bc": the first "bc" uses up the pattern with "bc" still left
            // in name, so the star takes more until the last "bc" fits. Just the latest star needs
            // to be retried, because an earlier one gains nothing by taking more.
            pattern = star + 1;
            name = ++resume;
        }
        else
        {
            return false;
        }
    }
    // Stars left over at the end match the empty rest.
    while (*pattern == '*')
    {
        ++pattern;
    }
    return *pattern == 0;
}

// The name matches if one pattern does; an empty list matches nothing. "*.*" counts as everything,
// so names without a dot match too.
bool CVI_MatchesAnyPattern(const char* name, const StringArray& patterns)
{
    size_t nameLength = strlen(name);
    for (const String& pattern : patterns)
    {
        if (pattern.Equals("*") || pattern.Equals("*.*"))
        {
            return true;
        }
        if (nameLength == 0)
        {
            continue;
        }
        if (pattern.Length() >= 2 && pattern[0] == '*' && pattern[1] == '.')
        {
            // For "*.png" the tail is ".png", 4 characters, compared with the end of the name
            // without running the general matcher.
            size_t tail = (size_t)pattern.Length() - 1;
            if (nameLength >= tail && memcmp(name + nameLength - tail, pattern.CStr() + 1, tail) == 0)
            {
                return true;
            }
            continue;
        }
        if (CVI_MatchWildcard(name, pattern.CStr()))
        {
            return true;
        }
    }
    return false;
}

namespace CVFileSystem
{
// Keeps the order of the first finds, so a file met earlier keeps its place. The search is linear
// over the results.
void CVI_AddUniquePath(StringArray& results, const String& path)
{
    for (const String& existing : results)
    {
        if (existing.Length() == path.Length() && existing == path)
        {
            return;
        }
    }
    results.Add(path);
}

void CVI_ReportNotImplemented(const char* operation, const char* scheme, const char* platform)
{
    CV_Core_Report(1, "File System: %s() is not implemented for files in '%s://' on %s.", operation, scheme,
                   platform);
}
} // namespace CVFileSystem

// ---------------------------------------------------------------------------------------------------------
// Search paths and manifests.

void CV_File_AddSearchPath(const char* path, bool first)
{
    if (path == nullptr || !Validate("AddSearchPath", path, true, true))
    {
        return;
    }
    int index = CVI_GetSchemeIndex(path);
    // Only these three schemes may hold search paths; cache, user and the others are reported and
    // refused.
    if (index != CV_SCHEME_RES && index != CV_SCHEME_DOCS && index != CV_SCHEME_UGC)
    {
        CV_Core_Report(
            1,
            "File System AddSearchPath: path prefix is invalid in path '%s', see AddSearchPath() for more "
            "info.",
            path);
        return;
    }
    String searchPath = WithSlash(path);
    CV_Core_DeveloperPrint("Adding search path '%s'...", searchPath.CStr());
    {
        EngineLock lock(CV_LOCK_SEARCH_PATHS);
        // Adding a known path again moves it instead of listing it twice, so the call also serves
        // to change its priority.
        int existing = s_searchPaths.IndexOf(searchPath);
        if (existing >= 0)
        {
            s_searchPaths.RemoveAt(existing);
        }
        // Index 0 has the highest priority, because lookups stop at the first hit.
        if (first)
        {
            s_searchPaths.Insert(0, searchPath);
        }
        else
        {
            s_searchPaths.Add(searchPath);
        }
        // From the 128th path on, each call reports; the path is added all the same.
        if (s_searchPaths.Count() > 127)
        {
            CV_Core_Report(1, "File System AddSearchPath: search path array contains %i paths.",
                           s_searchPaths.Count());
        }
        for (int i = 0; i < s_searchPaths.Count(); ++i)
        {
            CV_Core_DeveloperPrint("Search path priority #%i: '%s'.", i + 1, s_searchPaths[i].CStr());
        }
    }
    if (searchPath.Length() >= 3 && strcmp(searchPath.CStr() + searchPath.Length() - 3, "://") == 0)
    {
        return; // a bare scheme root has no manifest
    }
    // res://data/ui/ -> res://manifest-data-ui.xml
    const char* rest = PathRest(searchPath.CStr());
    // Leaves out the trailing slash, which would otherwise become a '-' at the end of the name.
    String name(rest, (int)strlen(rest) - 1);
    name.Replace("/", "-");
    String prefix(searchPath.CStr(), (int)(rest - searchPath.CStr()));
    // Called after the lock scope has ended, since CVI_AddManifest takes the same lock for itself
    // and loads a file.
    CVI_AddManifest(String::Format("%smanifest-%s.xml", prefix.CStr(), name.CStr()).CStr());
}

void CV_File_RemoveSearchPath(const char* path)
{
    if (path == nullptr)
    {
        return;
    }
    // Uses the same slash form as CV_File_AddSearchPath, so the path is found with or without it.
    // A manifest loaded for the path stays in place.
    String searchPath = WithSlash(path);
    int position = -1;
    {
        EngineLock lock(CV_LOCK_SEARCH_PATHS);
        position = s_searchPaths.IndexOf(searchPath);
        if (position >= 0)
        {
            s_searchPaths.RemoveAt(position);
        }
    }
    if (position < 0)
    {
        CV_Core_Report(1, "File System RemoveSearchPath: path '%s' was not found in search paths.",
                       searchPath.CStr());
        return;
    }
    // Counted from 1, like the priority list printed when a path is added.
    CV_Core_DeveloperPrint("Removed search path #%i: '%s'.", position + 1, searchPath.CStr());
}

bool CV_File_HasSearchPath(const char* path)
{
    if (path == nullptr)
    {
        return false;
    }
    String searchPath = WithSlash(path);
    EngineLock lock(CV_LOCK_SEARCH_PATHS);
    return s_searchPaths.IndexOf(searchPath) >= 0;
}

cv_string_list_t* CV_File_GetSearchPaths()
{
    EngineLock lock(CV_LOCK_SEARCH_PATHS);
    return CVI_CreateStringListFromArray(s_searchPaths);
}

String FindFileInSearchPaths(const char* name)
{
    if (name == nullptr)
    {
        return String();
    }
    if (strstr(name, "://") != nullptr)
    {
        // A name that already has a scheme is returned without checking that the file exists.
        return String(name);
    }
    StringArray paths;
    {
        EngineLock lock(CV_LOCK_SEARCH_PATHS);
        // Works on a copy so that the lock isn't held during the file checks. Changes made to the
        // list meanwhile aren't seen.
        paths = s_searchPaths;
    }
    for (const String& searchPath : paths)
    {
        String candidate = String::Format("%s%s", searchPath.CStr(), name);
        if (CV_File_FileExists(candidate.CStr()))
        {
            return candidate;
        }
    }
    return String();
}

void CVI_SetManifestLoader(cv_manifest_loader_t loader)
{
    // Set this before adding search paths: without a loader CVI_AddManifest returns quietly, and
    // the skipped manifest isn't remembered for later.
    s_manifestLoader = loader;
}

void CVI_AddManifest(const char* path)
{
    if (path == nullptr)
    {
        return;
    }
    {
        // An early test saves loading a known manifest again; the lock is then released for the
        // slow part.
        EngineLock lock(CV_LOCK_SEARCH_PATHS);
        if (s_manifestNames.IndexOf(String(path)) >= 0)
        {
            return;
        }
    }
    // Most folders need no manifest, so a missing file is no error and isn't reported.
    if (!CV_File_FileExists(path) || s_manifestLoader == nullptr)
    {
        return;
    }
    void* database = nullptr;
    void* firstArray = nullptr;
    if (!s_manifestLoader(path, &database, &firstArray) || database == nullptr || firstArray == nullptr)
    {
        return;
    }
    {
        EngineLock lock(CV_LOCK_SEARCH_PATHS);
        // Another thread may have added the same manifest while this one was loading, so the name
        // is tested again.
        if (s_manifestNames.IndexOf(String(path)) >= 0)
        {
            return;
        }
        // Put in front, so CVI_VisitManifests sees the latest manifest first.
        s_manifestNames.Insert(0, String(path));
        s_manifestDatabases.Insert(0, database);
        s_manifestArrays.Insert(0, firstArray);
    }
    CV_Core_Log(0, "Added manifest '%s'.", path);
}

void* CVI_VisitManifests(void* (*visit)(void* first_array, void* user), void* user)
{
    if (visit == nullptr)
    {
        return nullptr;
    }
    // The visit function runs with this lock held, so it should be short. The first non-null
    // result ends the walk and is returned.
    EngineLock lock(CV_LOCK_SEARCH_PATHS);
    for (void* firstArray : s_manifestArrays)
    {
        if (void* found = visit(firstArray, user))
        {
            return found;
        }
    }
    return nullptr;
}

void CVI_ClearManifests()
{
    EngineLock lock(CV_LOCK_SEARCH_PATHS);
    s_manifestNames.Free();
    s_manifestDatabases.Free();
    s_manifestArrays.Free();
}

// ---------------------------------------------------------------------------------------------------------
// Directories and files.

bool CV_File_CreateDirectory(const char* path)
{
    if (!Validate("CreateDirectory", path, true, false))
    {
        return false;
    }
    int index = CVI_GetSchemeIndex(path);
    System* system = SystemOf(index);
    // Content directories are refused here even when CVI_IsContentWritable is true.
    if (index == CV_SCHEME_RES || system == nullptr)
    {
        return false;
    }
    return system->CreateDirectory(index, WithoutSlash(ConvertPathToNativePath(index, path)));
}

bool CV_File_DeleteDirectory(const char* path, bool with_files)
{
    // Tested before the path is validated, which is why the report must cope with a null path.
    if (with_files)
    {
        CV_Core_Report(
            1, "File System DeleteDirectory: deleting directory '%s' with existing files is not allowed.",
            path ? path : "(null)");
        return false;
    }
    if (!Validate("DeleteDirectory", path, true, false))
    {
        return false;
    }
    int index = CVI_GetSchemeIndex(path);
    System* system = SystemOf(index);
    if (index == CV_SCHEME_RES || system == nullptr)
    {
        return false;
    }
    return system->DeleteDirectory(index, WithoutSlash(ConvertPathToNativePath(index, path)), false);
}

bool CV_File_DeleteFile(const char* path)
{
    // Needs a scheme: a plain path isn't looked up in the search paths here, so the caller has to
    // say where the file is.
    if (!Validate("DeleteFile", path, true, false))
    {
        return false;
    }
    int index = CVI_GetSchemeIndex(path);
    System* system = SystemOf(index);
    if (index == CV_SCHEME_RES || system == nullptr)
    {
        return false;
    }
    return system->DeleteFile(index, ConvertPathToNativePath(index, path));
}

bool CV_File_FileExists(const char* path)
{
    // An invalid path is simply a file that doesn't exist; no report is made, so callers may use
    // this to probe.
    if (path == nullptr || path[0] == 0 || !CVI_ValidatePath(path, false, false))
    {
        return false;
    }
    int index = CVI_GetSchemeIndex(path);
    // Plain paths are looked for in the search paths. The native path and index found on the way
    // aren't needed.
    if (index == CV_SCHEME_PLAIN)
    {
        String native;
        return CVI_ResolveThroughSearchPaths(path, &native, &index);
    }
    System* system = SystemOf(index);
    return system != nullptr && system->FileExists(index, ConvertPathToNativePath(index, path));
}

bool CV_File_GetFileInfo(const char* path, cv_file_info_t* info)
{
    if (path == nullptr || !Validate("GetFileInfo", path, false, false) || info == nullptr)
    {
        return false;
    }
    int index = CVI_GetSchemeIndex(path);
    String native;
    if (index == CV_SCHEME_PLAIN)
    {
        if (!CVI_ResolveThroughSearchPaths(path, &native, &index))
        {
            return false;
        }
    }
    else if (IsListableIndex(index))
    {
        native = ConvertPathToNativePath(index, path);
    }
    // Tested after the lookup because a plain path takes over the scheme of the search path that
    // held it. Other schemes arrive here with an empty native path and are refused.
    if (!IsListableIndex(index))
    {
        CV_Core_Report(
            1,
            "File System GetFileInfo: path prefix is invalid in path '%s', see GetFileInfo() for more "
            "info.",
            path);
        return false;
    }
    System* system = SystemOf(index);
    return system != nullptr && system->GetFileInfo(index, native, info);
}

bool CV_File_IsPathValid(const char* path)
{
    return CVI_ValidatePath(path, false, false);
}

// Bad input is answered with a new empty list instead of null.
cv_string_list_t* CV_File_FindFiles(const char* path, const char* patterns, bool recursive)
{
    if (path == nullptr || patterns == nullptr)
    {
        return CVI_CreateStringList();
    }
    // An empty path means the top of the search paths. It skips validation because that refuses
    // empty plain paths.
    if (path[0] != 0 && !Validate("FindFiles", path, false, true))
    {
        return CVI_CreateStringList();
    }
    int index = CVI_GetSchemeIndex(path);
    if (!IsListableIndex(index) && index != CV_SCHEME_PLAIN)
    {
        CV_Core_Report(
            1, "File System FindFiles: path prefix is invalid in path '%s', see FindFiles() for more info.",
            path);
        return CVI_CreateStringList();
    }
    StringArray patternList;
    if (!SplitPatterns(patterns, &patternList))
    {
        CV_Core_Report(1, "File System FindFiles: wildcards (%s) are invalid, see FindFiles() for more info.",
                       patterns);
        return CVI_CreateStringList();
    }

    StringArray results;
    String directory(path);
    if (!directory.IsEmpty() && !EndsWithSlash(directory))
    {
        directory.Append("/");
    }
    if (index != CV_SCHEME_PLAIN)
    {
        System* system = SystemOf(index);
        if (system != nullptr)
        {
            String native = WithoutSlash(ConvertPathToNativePath(index, path));
            system->FindFiles(index, directory, native, patternList, recursive, results);
        }
    }
    else
    {
        EngineLock lock(CV_LOCK_SEARCH_PATHS);
        // Every search path, the content root "res://" too: a scan finds what opening the same plain path
        // finds. What the root holds in a folder that is a search path itself (a package) is that path's to
        // list, under the name it opens by, so that no file is listed twice.
        StringArray packages;
        for (const String& searchPath : s_searchPaths)
        {
            // The length test leaves out the bare root: its folder would be empty, and an empty
            // folder would match each name below.
            if (searchPath.Length() > 6 && strncmp(searchPath.CStr(), "res://", 6) == 0)
            {
                String folder(searchPath.CStr() + 6);
                if (!EndsWithSlash(folder))
                {
                    folder.Append("/");
                }
                packages.Add(folder);
            }
        }
        for (const String& searchPath : s_searchPaths)
        {
            int searchIndex = CVI_GetSchemeIndex(searchPath.CStr());
            System* system = SystemOf(searchIndex);
            if (system == nullptr || !IsListableIndex(searchIndex))
            {
                continue;
            }
            String native = ConvertPathToNativePath(searchIndex, searchPath.CStr());
            // The search path ends in a slash, so the directory can follow; an empty path leaves
            // the search path itself.
            native.Append(path);
            if (!searchPath.Equals("res://"))
            {
                system->FindFiles(searchIndex, directory, WithoutSlash(native), patternList, recursive,
                                  results);
                continue;
            }
            // The root's finds go to a separate list first, because some must be dropped before
            // they reach results.
            StringArray found;
            system->FindFiles(searchIndex, directory, WithoutSlash(native), patternList, recursive, found);
            for (const String& name : found)
            {
                bool inPackage = false;
                for (const String& folder : packages)
                {
                    inPackage =
                        inPackage || strncmp(name.CStr(), folder.CStr(), (size_t)folder.Length()) == 0;
                }
                // Names that an earlier search path has already given are skipped, as opening them
                // would reach that file first.
                if (!inPackage && results.IndexOf(name) < 0)
                {
                    results.Add(name);
                }
            }
        }
    }
    return CVI_CreateStringListFromArray(results);
}

int CV_File_ShowNativeFileSelectDialog(const char* initial_path, const char* second_text, int32_t flags)
{
    (void)second_text;
    (void)flags;
    if (initial_path != nullptr && initial_path[0] != 0 &&
        !Validate("ShowNativeFileSelectDialog", initial_path, true, false))
    {
        return 0;
    }
    CV_Core_Report(1, "File System: ShowNativeFileSelectDialog() is not implemented on the target platform.");
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Open files.

cv_file_t* CV_File_OpenFile(const char* path, const char* mode)
{
    // Opens a file and, with tracking on, records it in s_openFiles. Null means failure; a handle
    // must go to CV_File_CloseFile.
    if (path == nullptr || !Validate("OpenFile", path, false, false))
    {
        return nullptr;
    }
    // Only the first letter counts, so "r", "rb" and "r+" open alike. A null or unknown mode
    // becomes -1, which OpenDirect refuses.
    char first = mode != nullptr ? mode[0] : 0;
    int openMode = first == 'w'   ? CV_FILE_MODE_WRITE
                   : first == 'r' ? CV_FILE_MODE_READ
                   : first == 'a' ? CV_FILE_MODE_APPEND
                                  : -1;
    // These files bypass the list, and an invalid mode then fails without a report.
    if (!s_trackOpenFiles.load() || strstr(path, "corvid-") != nullptr)
    {
        return OpenDirect(path, openMode);
    }
    if (openMode < 0)
    {
        CV_Core_Report(1, "File System OpenFile: mode is invalid, see OpenFile() for more info.");
        return nullptr;
    }
    cv_file_t* handle = OpenDirect(path, openMode);
    if (handle == nullptr || strstr(path, ".log") != nullptr)
    {
        return handle;
    }
    int count = 0;
    {
        EngineLock lock(CV_LOCK_CORE_VARIABLE);
        s_openFiles.Add(handle);
        // The count is taken under the lock and reported after it, so reporting doesn't hold up
        // other threads.
        count = s_openFiles.Count();
    }
    // Starts with the 16th open file. It is a hint that handles may not be closed; the file is
    // still returned.
    if (count > 15)
    {
        CV_Core_Report(1,
                       "File System OpenFile: %i files are open at the same time, last file opened is '%s'.",
                       count, path);
    }
    return handle;
}

void CV_File_CloseFile(cv_file_t* file)
{
    if (file == nullptr || file->file == nullptr)
    {
        return;
    }
    // The handle leaves the list before it is freed, so CVI_GetOpenFilePaths can't meet a dead
    // one. A file opened while tracking was off isn't found, and that is fine.
    if (file->path != nullptr && !IsUntrackedPath(file->path))
    {
        EngineLock lock(CV_LOCK_CORE_VARIABLE);
        int position = s_openFiles.IndexOf(file);
        if (position >= 0)
        {
            s_openFiles.RemoveAt(position);
        }
    }
    // The system comes from the index stored in the file, since a plain path doesn't tell which
    // scheme it was opened through.
    System* system = SystemOf((int)file->file->index);
    if (system != nullptr)
    {
        system->CloseFile(file->file);
    }
    free(file->path);
    free(file);
}

void CV_File_FlushFile(cv_file_t* file)
{
    if (file != nullptr && file->file != nullptr)
    {
        file->file->Flush();
    }
}

uint64_t CV_File_GetFilePosition(cv_file_t* file)
{
    // 0 stands for the start of the file and for a missing handle alike.
    return file != nullptr && file->file != nullptr ? file->file->Tell() : 0;
}

uint64_t CV_File_ReadFile(void* buffer, uint64_t size, cv_file_t* file)
{
    if (buffer == nullptr || file == nullptr || file->file == nullptr)
    {
        return 0;
    }
    // Returns what the system's file object reports, which callers should compare with size.
    // Missing arguments give 0.
    return file->file->Read(buffer, size);
}

uint64_t CV_File_WriteFile(const void* data, uint64_t size, cv_file_t* file)
{
    if (data == nullptr || file == nullptr || file->file == nullptr)
    {
        return 0;
    }
    return file->file->Write(data, size);
}

void CV_File_SeekFile(cv_file_t* file, int32_t offset, int32_t origin)
{
    if (file != nullptr && file->file != nullptr)
    {
        file->file->Seek(offset, origin);
    }
}

void CVI_SetFileOpenTracking(bool enabled)
{
    // Switching off doesn't empty the list; files already in it leave when they are closed.
    s_trackOpenFiles.store(enabled);
}

StringArray CVI_GetOpenFilePaths()
{
    StringArray paths;
    EngineLock lock(CV_LOCK_CORE_VARIABLE);
    for (cv_file_t* handle : s_openFiles)
    {
        // The texts are copied under the lock, so the result stays valid after the files are
        // closed.
        paths.Add(String(handle->path));
    }
    return paths;
}

// CVI_GetOpenFileName takes the lock again, so files may be opened or closed between the two
// calls. A loop over the count must expect null.
int CVI_GetOpenFileCount()
{
    EngineLock lock(CV_LOCK_CORE_VARIABLE);
    return s_openFiles.Count();
}

const char* CVI_GetOpenFileName(int index)
{
    EngineLock lock(CV_LOCK_CORE_VARIABLE);
    // The pointer belongs to the handle and is valid until that file is closed.
    return index >= 0 && index < s_openFiles.Count() ? s_openFiles[index]->path : nullptr;
}

// Finds a path with its scheme that exists or, if must_exist is false, that could be created. The
// result lies in one of 32 shared buffers and is overwritten by the 32nd following call, so copy
// it if it must last.
const char* CVI_ResolvePath(const char* path, bool must_exist)
{
    if (path == nullptr)
    {
        return nullptr;
    }
    // Taken before the search-path lock, and opening a file may take CORE_VARIABLE inside both.
    // Code that needs several of these locks must keep this order.
    EngineLock pathLock(CV_LOCK_GET_PATH);
    char* buffer = s_resolved[s_resolvedNext];
    s_resolvedNext = (s_resolvedNext + 1) % 32;
    int index = CVI_GetSchemeIndex(path);
    // Text without a known scheme is tried behind each search path.
    if (index == CV_SCHEME_PLAIN || index == CV_SCHEME_INVALID)
    {
        EngineLock lock(CV_LOCK_SEARCH_PATHS);
        for (const String& searchPath : s_searchPaths)
        {
            snprintf(buffer, kNativePathLimit, "%s%s", searchPath.CStr(), path);
            // The buffer starts with the search path's scheme, so this check doesn't walk the
            // search paths again.
            if (CV_File_FileExists(buffer))
            {
                return buffer;
            }
            // Each search path is tested for both cases before the next one, so a writable path
            // early in the list wins over an existing file in a later one.
            if (!must_exist)
            {
                // Creating the file is the test; the empty file is deleted again. It can't
                // truncate an existing one found by the check above.
                if (cv_file_t* probe = CV_File_OpenFile(buffer, "wb"))
                {
                    CV_File_CloseFile(probe);
                    CV_File_DeleteFile(buffer);
                    return buffer;
                }
            }
        }
        return nullptr;
    }
    // An existing file is settled first, because the write probe below would empty and delete it.
    if (cv_file_t* existing = CV_File_OpenFile(path, "r"))
    {
        CV_File_CloseFile(existing);
        snprintf(buffer, kNativePathLimit, "%s", path);
        return buffer;
    }
    if (!must_exist)
    {
        if (cv_file_t* probe = CV_File_OpenFile(path, "wb"))
        {
            CV_File_CloseFile(probe);
            CV_File_DeleteFile(path);
            snprintf(buffer, kNativePathLimit, "%s", path);
            return buffer;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Write batches.

bool CV_File_BeginWriteBatch(const char* scheme_name, int32_t mode)
{
    // Batches exist just for the save scheme, given by its bare name without "://".
    if (scheme_name == nullptr || mode > 3 || strcmp(scheme_name, "save") != 0)
    {
        return false;
    }
    System* system = SystemOf(CV_SCHEME_SAVE);
    // Mount comes last in the test, so it runs only when the system supports batches. A successful
    // begin is to be paired with CV_File_CommitWriteBatch, which unmounts.
    if (system == nullptr || !system->write_batches || !system->Mount(mode))
    {
        return false;
    }
    // The root directory is made in the first batch after start-up, once the mount has succeeded;
    // CVI_InitializeUserPaths leaves it out.
    if (!s_saveRootCreated)
    {
        s_saveRootCreated = true;
        return system->CreateRootDirectory(CV_SCHEME_SAVE);
    }
    return true;
}

void CV_File_CommitWriteBatch(const char* scheme_name)
{
    if (scheme_name == nullptr || strcmp(scheme_name, "save") != 0)
    {
        return;
    }
    System* system = SystemOf(CV_SCHEME_SAVE);
    if (system != nullptr && system->write_batches)
    {
        system->Unmount();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Start-up and shutdown.

void CVI_SetBundleDirectory(const char* path)
{
    s_bundleDirectory = path != nullptr ? NormalizeDirectory(path) : String();
    // Also takes effect at once, so the bundle may be set before or after
    // CVI_InitializeFileSystems.
    s_bases[CV_SCHEME_RES] = s_bundleDirectory;
}

const char* CVI_GetBundleDirectory()
{
    return s_bundleDirectory.CStr();
}

void CVI_SetUserBaseDirectory(const char* path)
{
    // Read when the file systems and user paths are initialized; bases already in use don't
    // change. Null or "" removes the override.
    s_userBaseOverride = path != nullptr && path[0] != 0 ? NormalizeDirectory(path) : String();
}

// First of two start-up steps. It creates the systems and sets the res, user and http bases;
// cache, docs, logs and save stay empty until CVI_InitializeUserPaths knows the program's names.
void CVI_InitializeFileSystems()
{
    CVI_ResetUserFiles();
    for (String& base : s_bases)
    {
        base.Clear();
    }
    s_bases[CV_SCHEME_RES] = s_bundleDirectory;
    String documents = UserBaseOverride();
    if (documents.IsEmpty())
    {
        documents = DocumentsDirectory();
    }
    // A provisional base: the second step replaces it with the program's own directory.
    s_bases[CV_SCHEME_USER] = documents;
    s_bases[CV_SCHEME_HTTP] = "http://";
    s_saveRootCreated = false;

    // Comes first because the http and mount systems are built on top of it.
    s_posix = new CVFileSystem::LinuxPOSIXSystem();
    s_http = new CVFileSystem::HTTPSystem(s_posix);
    s_mount = new CVFileSystem::MountSystem(s_posix);
    s_memory = new CVFileSystem::MemorySystem();
    for (System*& system : s_systems)
    {
        system = nullptr;
    }
    s_systems[CV_SCHEME_RES] = s_posix;
    s_systems[CV_SCHEME_CACHE] = s_posix;
    s_systems[CV_SCHEME_DOCS] = s_posix;
    s_systems[CV_SCHEME_LOGS] = s_posix;
    s_systems[CV_SCHEME_USER] = s_posix;
    s_systems[CV_SCHEME_HTTP] = s_http;
    s_systems[CV_SCHEME_SAVE] = s_mount;
    s_systems[CV_SCHEME_MEM] = s_memory;
    CVI_SetOpenFileQuery(CVI_GetOpenFileCount, CVI_GetOpenFileName);

    if (documents.IsEmpty())
    {
        CV_Core_Report(2, "File System: failed to initialize one or more critical base paths.");
    }
}

// Second start-up step. Names "Dev" and "Game" under "/home/u/.local/share" give the base
// "/home/u/.local/share/Dev/Game". With an override that directory is the base itself, without the
// two names, and the cache lies inside it.
void CVI_InitializeUserPaths(const char* developer_name, const char* user_dir_name)
{
    String override = UserBaseOverride();
    String base;
    String cache;
    if (!override.IsEmpty())
    {
        base = override;
        cache = String::Format("%s/cache", base.CStr());
    }
    else
    {
        const char* developer = developer_name ? developer_name : "";
        const char* directory = user_dir_name ? user_dir_name : "";
        base = String::Format("%s/%s/%s", DocumentsDirectory().CStr(), developer, directory);
        String cacheRoot = CacheDirectory();
        // If no cache directory can be found, the cache goes below the user directory.
        cache = cacheRoot.IsEmpty() ? String::Format("%s/cache", base.CStr())
                                    : String::Format("%s/%s/%s", cacheRoot.CStr(), developer, directory);
    }
    // A failure is logged and start-up goes on; the bases are set regardless.
    if (!CVFileSystem::CVI_MakeDirectories(base.CStr()))
    {
        CV_Core_Log(2, "File System: cannot create the user directory '%s'.", base.CStr());
    }
    s_bases[CV_SCHEME_USER] = base;
    s_bases[CV_SCHEME_CACHE] = cache;
    s_bases[CV_SCHEME_DOCS] = String::Format("%s/documents", base.CStr());
    s_bases[CV_SCHEME_LOGS] = String::Format("%s/logs", base.CStr());
    s_bases[CV_SCHEME_SAVE] = String::Format("%s/save", base.CStr());
    CVFileSystem::CVI_MakeDirectories(cache.CStr());
    // Creates one level only, so the user directory above must already exist.
    CVFileSystem::CVI_MakeDirectory(s_bases[CV_SCHEME_LOGS].CStr());
    CVFileSystem::CVI_MakeDirectory(s_bases[CV_SCHEME_DOCS].CStr());
}

void CVI_ShutdownFileSystems()
{
    // Deleted in reverse order of creation: the http and mount systems were given s_posix, so it
    // goes last.
    delete s_memory;
    delete s_mount;
    delete s_http;
    delete s_posix;
    s_memory = nullptr;
    s_mount = nullptr;
    s_http = nullptr;
    s_posix = nullptr;
    for (System*& system : s_systems)
    {
        // Later calls then find no system and fail instead of using a deleted one.
        system = nullptr;
    }
    {
        EngineLock lock(CV_LOCK_SEARCH_PATHS);
        s_searchPaths.Free();
    }
    CVI_ClearManifests();
    {
        EngineLock lock(CV_LOCK_CORE_VARIABLE);
        // Frees the list, not the handles in it; a handle still open belongs to whoever opened it.
        s_openFiles.Free();
    }
    s_trackOpenFiles.store(false);
}

System* CVI_GetFileSystem(int index)
{
    return SystemOf(index);
}

void CVI_SetContentWritable(bool writable)
{
    g_contentWritable.store(writable);
}

bool CVI_IsContentWritable()
{
    // Both conditions are read on each call, so leaving developer mode takes effect with the next
    // open.
    return g_contentWritable.load() && g_cvState.developer_mode;
}
