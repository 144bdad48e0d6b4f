// Core entry points of the engine: log and report, developer print, feature words, shutdown signalling,
// the root table, program loading, the engine's named locks and key names.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "cv/String.h"
#include "cv/cv_api.h"

// ---------------------------------------------------------------------------------------------------------
// Log and report (levels CV_LOG_INFO 0, CV_LOG_WARNING 1, CV_LOG_ERROR 2, CV_LOG_SYSTEM 3).

// Logs one line at a level; returns the characters formatted, 0 when dropped by the verbose threshold.
int CV_Core_Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
int CV_Core_LogV(int level, const char* format, va_list args);
// Logs "[POPUP] %s" at the severity and may raise a message box; returns the popup answer (0 filtered out).
int CV_Core_Report(int severity, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The file this thread is reading: a report made meanwhile names it on a line of its own, so that a message
// raised deep in a loader (a model, a bitmap, a behaviour) says which file asked for it. Contexts nest; the
// innermost is named. ReportContextScope pushes for the length of a block.
void CV_Core_PushReportContext(const char* file);
void CV_Core_PopReportContext();
class ReportContextScope
{
  public:
    explicit ReportContextScope(const char* file) { CV_Core_PushReportContext(file); }
    ~ReportContextScope() { CV_Core_PopReportContext(); }
    ReportContextScope(const ReportContextScope&) = delete;
    ReportContextScope& operator=(const ReportContextScope&) = delete;
};
// Level 0 line, only in developer mode with the verbose threshold at 0 or below.
int CV_Core_DeveloperPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CV_Core_SignalShutdown();
bool CV_Core_IsShutdownSignalled();

// Popup buttons and answers.
enum
{
    CV_POPUP_BUTTONS_NONE = 0,
    CV_POPUP_BUTTONS_OK = 1,
    CV_POPUP_BUTTONS_OK_CANCEL = 2,
    CV_POPUP_BUTTONS_YES_NO_CANCEL = 3,
    CV_POPUP_BUTTONS_CANCEL_TRY_CONTINUE = 4,
};
enum
{
    CV_POPUP_FILTERED = 0,
    CV_POPUP_OK = 1,
    CV_POPUP_CANCEL = 2,
    CV_POPUP_TRY_AGAIN = 3,
    CV_POPUP_CONTINUE = 4,
    CV_POPUP_YES = 5,
    CV_POPUP_NO = 6,
};
enum
{
    CV_POPUP_FLAG_FORCE = 1, // show even outside developer mode
};

int CVI_ShowPopup(int severity, int buttons, const char* text, int flags);

// ---------------------------------------------------------------------------------------------------------
// Feature words.

bool CV_Core_IsFeatureEnabled(const char* word);
bool CVI_HasFeature(const char* word);

// ---------------------------------------------------------------------------------------------------------
// Root table and program descriptor.

// The process-wide root table (filled by CVI_InitializeApi).
cv_api_t* CVI_GetApi();
// Fills the sub-tables and the root table; every slot without an implementation yet answers "not available".
void CVI_InitializeApi(cv_api_t* api);
// Fills the graphics sub-table and stores it in slot 41.
void CVI_InitializeGraphicsApi(cv_api_t* api);

// The program's entry function; linked statically, so the host registers it before pre-initialisation.
typedef cv_program_t* (*cv_program_entry_t)();
void CVI_SetProgramEntry(cv_program_entry_t entry);

// Loads the program descriptor and checks its interface version: 1 loaded (or replaced by the default
// program), 0 no program.
int CVI_LoadProgram();
// Checks the configured descriptor's identity texts and builds the sanitised user path names.
void CVI_ValidateProgramIdentity();
// The sanitised developer and user directory names (valid after CVI_ValidateProgramIdentity).
const char* CVI_GetUserPathDeveloperName();
const char* CVI_GetUserPathDirectoryName();

// The descriptor in use: the engine's configured one until the program is loaded, then the program's.
cv_program_t* CVI_GetCurrentProgram();
void CVI_SetCurrentProgram(cv_program_t* program);
// The engine's own descriptor filled from the configuration.
cv_program_t* CVI_GetConfiguredProgram();
cv_program_t* CVI_GetDefaultProgram();
bool CVI_IsProgramIncompatible();
void CVI_ForgetProgram();

// ---------------------------------------------------------------------------------------------------------
// Engine named locks, addressed by index.

enum cv_engine_lock_t
{
    CV_LOCK_PRINT = 0,
    CV_LOCK_GET_MUTEX = 1,
    CV_LOCK_CREATE_DIR = 2,
    CV_LOCK_GET_PATH = 3,
    CV_LOCK_GET_BITMAP = 4,
    CV_LOCK_GET_SOUND = 5,
    CV_LOCK_GET_FONT = 6,
    CV_LOCK_GET_SHADER = 7,
    CV_LOCK_RESOURCE_QUEUE = 8,
    CV_LOCK_CORE_IMP = 9,
    CV_LOCK_CORE_VARIABLE = 10,
    CV_LOCK_SEARCH_PATHS = 11,
    CV_LOCK_GPU_BUFFERS = 12,
    CV_ENGINE_LOCK_COUNT = 13,
};

void CVI_CreateEngineMutexes();
void CVI_DestroyEngineMutexes();
// Both are no-ops for an index whose lock does not exist (before pre-initialisation, after shutdown).
void CVI_LockEngineMutex(int index);
void CVI_UnlockEngineMutex(int index);
const char* CVI_GetEngineMutexName(int index);

// ---------------------------------------------------------------------------------------------------------
// Key names.

// Input code for a key, axis, button or gamepad control name; 0 when unknown. Case-sensitive.
int CVI_KeyCodeFromName(const char* name);

// ---------------------------------------------------------------------------------------------------------
// Table fillers of the layers above the runtime (graphics, audio, online services).

typedef void (*cv_graphics_api_filler_t)(cv_graphics_api_t* graphics);
typedef void (*cv_api_filler_t)(cv_api_t* api);
// Called by every CVI_InitializeGraphicsApi after the defaults are set.
void CVI_SetGraphicsApiFiller(cv_graphics_api_filler_t filler);
// Called at the end of CVI_InitializeApi, in registration order (at most 16).
void CVI_AddApiFiller(cv_api_filler_t filler);
