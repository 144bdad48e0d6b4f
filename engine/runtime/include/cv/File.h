// The file sub-table: path schemes, search paths, open files and write batches.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/cv_api.h"

namespace CVFileSystem
{
class File;
class System;
} // namespace CVFileSystem

// Open-file handle returned by CV_File_OpenFile; owned by the engine until CV_File_CloseFile.
struct cv_file_t
{
    char* path;    // own copy of the path as the caller gave it
    uint64_t size; // size at opening (0 when opened for writing)
    CVFileSystem::File* file;
};

// Filled by CV_File_GetFileInfo; the caller zeroes it first. Archive entries fill only size and modified.
struct cv_file_info_t
{
    uint64_t size;
    uint32_t changed;  // status change, seconds since 1970
    uint32_t modified; // modification, seconds since 1970
    uint32_t accessed; // access, seconds since 1970
};

// Scheme indices of the scheme table.
enum cv_scheme_index_t
{
    CV_SCHEME_RES = 0,
    CV_SCHEME_CACHE = 1,
    CV_SCHEME_DOCS = 2,
    CV_SCHEME_HTTP = 3,
    CV_SCHEME_LOGS = 4,
    CV_SCHEME_MEM = 5,
    CV_SCHEME_NONE = 6,
    CV_SCHEME_SAVE = 7,
    CV_SCHEME_USER = 8,
    CV_SCHEME_UGC = 9,
    CV_SCHEME_COUNT = 10,
    CV_SCHEME_PLAIN = 11,
    CV_SCHEME_INVALID = 12,
};

// Open modes handed to the file systems.
enum
{
    CV_FILE_MODE_APPEND = 0,
    CV_FILE_MODE_READ = 1,
    CV_FILE_MODE_WRITE = 2,
};

// ---------------------------------------------------------------------------------------------------------
// The sub-table's functions, in slot order.

void CV_File_AddSearchPath(const char* path, bool first);
void CV_File_CloseFile(cv_file_t* file);
bool CV_File_CreateDirectory(const char* path);
bool CV_File_DeleteDirectory(const char* path, bool with_files);
bool CV_File_DeleteFile(const char* path);
// Never null; free with CV_Core_FreeStringList.
cv_string_list_t* CV_File_FindFiles(const char* path, const char* patterns, bool recursive);
bool CV_File_FileExists(const char* path);
void CV_File_FlushFile(cv_file_t* file);
bool CV_File_GetFileInfo(const char* path, cv_file_info_t* info);
uint64_t CV_File_GetFilePosition(cv_file_t* file);
cv_string_list_t* CV_File_GetSearchPaths();
bool CV_File_IsPathValid(const char* path);
bool CV_File_BeginWriteBatch(const char* scheme_name, int32_t mode);
cv_file_t* CV_File_OpenFile(const char* path, const char* mode);
uint64_t CV_File_ReadFile(void* buffer, uint64_t size, cv_file_t* file);
void CV_File_RemoveSearchPath(const char* path);
bool CV_File_HasSearchPath(const char* path);
void CV_File_SeekFile(cv_file_t* file, int32_t offset, int32_t origin);
int CV_File_ShowNativeFileSelectDialog(const char* initial_path, const char* second_text, int32_t flags);
void CV_File_CommitWriteBatch(const char* scheme_name);
uint64_t CV_File_WriteFile(const void* data, uint64_t size, cv_file_t* file);

// ---------------------------------------------------------------------------------------------------------
// Engine-internal path operations.

// res:// is read-only; a developer working on the content itself (developer mode and this switch) may write
// files inside it, replaced atomically like every other write.
void CVI_SetContentWritable(bool writable);
bool CVI_IsContentWritable();

int CVI_GetSchemeIndex(const char* path);
bool CVI_ValidatePath(const char* path, bool scheme_required, bool empty_allowed);
// "res", "cache" ...; empty for an index above 9.
const char* CVI_GetSchemeName(int index);
// The base directory of a scheme index (empty for none).
const String& CVI_GetBaseDirectory(int index);
String ConvertPathToNativePath(int index, const char* path);
String CV_ConvertStaticPathToNativeOSPath(const char* path);
// The first search path whose join with the relative path exists; empty native path when none.
bool CVI_ResolveThroughSearchPaths(const char* relative_path, String* native_path, int* index);
// One of 32 rotating 260-byte buffers holding a scheme path, or null.
const char* CVI_ResolvePath(const char* path, bool must_exist);
String FindFileInSearchPaths(const char* name);
// True when the name matches one of the patterns ("*", "*.*", "*.ext", or '*' wildcards).
bool CVI_MatchesAnyPattern(const char* name, const StringArray& patterns);
bool CVI_MatchWildcard(const char* name, const char* pattern);

// ---------------------------------------------------------------------------------------------------------
// Image-package manifests. The data layer installs the loader; the lists hold its databases and their
// first arrays, newest first.

typedef bool (*cv_manifest_loader_t)(const char* path, void** database, void** first_array);
void CVI_SetManifestLoader(cv_manifest_loader_t loader);
void CVI_AddManifest(const char* path);
// Calls visit for each manifest's first array, newest first, under the search-path lock, until it answers
// non-null; returns that answer.
void* CVI_VisitManifests(void* (*visit)(void* first_array, void* user), void* user);
void CVI_ClearManifests();

// ---------------------------------------------------------------------------------------------------------
// Start-up and shutdown.

// The bundle directory served as res:// (the game's content folder). Takes effect at once.
void CVI_SetBundleDirectory(const char* path);
// The bundle directory as set (a native path), or "" when none is set.
const char* CVI_GetBundleDirectory();
// Moves the whole user base (user://, cache://, docs://, logs://, save://); null or empty restores the
// default. Takes precedence over the environment variable CV_USER_BASE. Takes effect at
// CVI_InitializeUserPaths.
void CVI_SetUserBaseDirectory(const char* path);
void CVI_InitializeFileSystems();
void CVI_InitializeUserPaths(const char* developer_name, const char* user_dir_name);
void CVI_ShutdownFileSystems();
// The file system serving a scheme index, or null.
CVFileSystem::System* CVI_GetFileSystem(int index);

// Start-up has completed: from now on opened handles are tracked in the open-file list.
void CVI_SetFileOpenTracking(bool enabled);
// Paths of the tracked handles still open (the log lists them at shutdown).
StringArray CVI_GetOpenFilePaths();
// The same, one by one: registered with the log by CVI_InitializeFileSystems. The name stays valid while its
// handle is open.
int CVI_GetOpenFileCount();
const char* CVI_GetOpenFileName(int index);
