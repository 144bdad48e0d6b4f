// The program configuration file (prog.xml, developer.xml), the platform names, the package lists with
// their conditional items, and the extension functions the engine answers by name.
#pragma once

#include <cstdint>

#include "cv/cv_api.h"

// ---------------------------------------------------------------------------------------------------------
// Configuration databases. The data layer supplies the reader; the runtime sees only opaque handles.

struct cv_config_database_api_t
{
    // The database of a file, loaded once and kept; null when it cannot be loaded.
    void* (*Load)(const char* path);
    int (*GetArrayCount)(void* database);
    void* (*GetArrayByIndex)(void* database, int index);
    void* (*GetArray)(void* database, const char* id);
    const char* (*GetArrayId)(void* array);
    int (*GetNodeCount)(void* array);
    void* (*GetNodeByIndex)(void* array, int index);
    void* (*GetNode)(void* array, const char* id);
    const char* (*GetNodeId)(void* node);
    int (*GetValueCount)(void* node);
    const char* (*GetValueKey)(void* node, int index);
    const char* (*GetValueByIndex)(void* node, int index);
    // The first value of that key, or null.
    const char* (*GetValue)(void* node, const char* key);
    // The first report of the last Load that made one (a parse error, with its line), or null.
    const char* (*GetLastLoadReport)();
};

void CVI_SetConfigDatabaseApi(const cv_config_database_api_t* api);
const cv_config_database_api_t* CVI_GetConfigDatabaseApi();

// ---------------------------------------------------------------------------------------------------------
// Platforms.

enum
{
    CV_PLATFORM_IOS = 3,
    CV_SCREEN_SIZE_SMALL = 0,
    CV_SCREEN_SIZE_MEDIUM = 1,
    CV_SCREEN_SIZE_LARGE = 2,
};

// "IOS" ...; "UNKNOWN" outside 1..24 and for the ids without a name.
const char* CVI_GetPlatformName(int id);
const char* CVI_GetPlatformMusicFormat(int id);
const char* CVI_GetPlatformSoundEffectFormat(int id);
// By the leading characters; 0 for anything else.
int CVI_PlatformIdFromName(const char* name);
const char* CVI_GetScreenSizeName(int size_class);

// ---------------------------------------------------------------------------------------------------------
// Reading.

// False when the program cannot start from this content: the reason is shown (a message box, and the log
// once it is open) and kept for CVI_GetStartUpError.
bool CVI_ReadProgramConfiguration();
// Why the start-up cannot go on, naming the path and what is wrong; empty while nothing failed.
const char* CVI_GetStartUpError();
// Shows text as the reason the start-up stops and keeps it for CVI_GetStartUpError.
void CVI_FailStartUp(const char* format, ...);
void CVI_ClearStartUpError();
// What reading the configuration found wrong without stopping the start-up (a developer.xml that could not be
// used), said on stderr at once: written to the log by this call once the log is open, then forgotten.
void CVI_LogConfigurationNotices();
// False, through CVI_FailStartUp, when a package of the list (with its condition true) is in neither the
// content folder nor a .pak beside it.
bool CVI_CheckPackagesExist(const char* list);
const char* CV_Core_GetProgramParameter(const char* name);
const char* CVI_GetProgramParameter(const char* name);
// Developer-mode check of one array of prog.xml (an array handle of the database api).
void CVI_CheckDuplicateIds(void* array);

// Value forms.
bool CVI_ParseConfigBoolean(const char* value, bool current);
int CVI_ParseLogLevel(const char* value);
void CVI_ParseSize(const char* value, int32_t* width, int32_t* height);
// Frame-time limit in milliseconds from fps_limit; false (with a warning) for a value below 0.
bool CVI_FrameTimeLimitFromFps(const char* value, uint32_t* milliseconds);

// ---------------------------------------------------------------------------------------------------------
// Packages.

void CVI_AddPackageSearchPath(const char* name, bool first);
void CVI_AddPackages(const char* list, bool first);
void CVI_RemovePackages(const char* list);
void CVI_SelectGfxPackage();
// The manifest node of an image (a node handle of the database api), or null.
void* CVI_FindPackageImage(const char* name);
// One package item's condition (the text between "@" and ":").
bool CVI_EvaluatePackageCondition(const char* condition);

// ---------------------------------------------------------------------------------------------------------
// Extension functions.

const char* CV_Core_CallExtension(const char* name, const char* parameter);
bool CV_Core_IsDeveloperModeEnabled();
