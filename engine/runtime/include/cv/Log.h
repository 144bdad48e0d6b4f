// The log: its line history (shared with the developer console), the log file and the popup path.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/cv_api.h"

// One recorded line.
struct cv_log_line_t
{
    uint8_t level;             // clipped level
    uint32_t line_number;      // running count, first line 1; 0 for the "..." marker
    cv_local_date_time_t date; // packed local date-time of recording
    char* text;                // "[WARNING] ..." style for levels 1-3, the message otherwise; owned
    char* thread_name;         // "MAIN", the engine thread's name or "UNKNOWN"; owned, may be null
};

static const int kCVLogHistoryLimit = 8192;

// The console record shared by the log and the developer console.
struct cv_console_t
{
    uint8_t enabled;   // the log is open; nothing is recorded while 0
    uint8_t open;      // the developer console is shown
    int scroll_offset; // lines the console view is scrolled back
    int line_counter;
    uint8_t log_to_file;
    char log_file_path[512];
    int level_counts[8]; // per clipped level, counted even when not recorded
    int16_t verbose_threshold;
    Array<cv_log_line_t> history;
    cv_mutex_t* lock; // the named mutex "CV_CONSOLE"

    // Developer console fields.
    int toggle_key;
    uint8_t overlay;
    char input_line[512];
    int cursor;
    float caret_phase;
};

cv_console_t* CVI_GetConsole();

// Records one line (split at line feeds) into the history and appends it to the log file.
void CVI_WriteLogLine(cv_console_t* console, int level, const char* text);
// The level's name in the file: "INFO", "WARNING", "ERROR", "SYSTEM", "UNKNOWN" for 4-7.
const char* CVI_GetLogLevelName(int level);
// Levels above 7 (and negative ones) become ERROR.
int CVI_ClipLogLevel(int level);

// "logs://<id>.log", or the dated name in developer mode (see FIXED_LOGNAME, LOGS_IN_WORKING_DIR).
String CVI_GetLogFileName();
void CVI_OpenLog(cv_console_t* console);
// Writes the closing summary and the files left open.
void CVI_CloseLog(cv_console_t* console);
// Frees the history and disables the log (end of shutdown).
void CVI_FreeLogHistory(cv_console_t* console);

// Formats into buffer (cut at size - 1) while holding the engine lock PRINT; returns the length kept.
int CVI_FormatLocked(char* buffer, size_t size, const char* format, va_list args);

// Log files named "logs://..." or "res://..." are written as plain files in this folder when it is set
// (tests and tools); otherwise they go through the file sub-table. Null restores the file sub-table.
void CVI_SetLogDirectory(const char* native_directory);
// Native path of a log file name under the log folder, "" when no folder is set.
String CVI_GetLogNativePath(const char* log_file_name);

// The files still open in the file layer, listed by the closing summary.
typedef int (*cv_open_file_count_t)();
typedef const char* (*cv_open_file_name_t)(int index);
void CVI_SetOpenFileQuery(cv_open_file_count_t count, cv_open_file_name_t name);

// ---------------------------------------------------------------------------------------------------------
// Popups.

// The platform's message box: answers at once (it must not block the frame). Null restores the default,
// which shows nothing and answers CONTINUE (4): the "[POPUP]" log line is all a headless run gets.
typedef int (*cv_message_box_t)(int severity, int buttons, const char* text);
void CVI_SetMessageBoxHandler(cv_message_box_t handler);
// Main thread, once per frame: shows the popups reported by other threads.
void CVI_ShowPendingPopups();
int CVI_GetPendingPopupCount();
void CVI_DestroyPopupQueue();
// Forgets which plain popups were already shown (a new run).
void CVI_ResetShownPopups();
// Clears the shutdown signal (a new run).
void CVI_ResetShutdownSignal();
