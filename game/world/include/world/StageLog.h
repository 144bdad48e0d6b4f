// Messages of the stage code: reports go to CV_Core_Report, log lines to CV_Core_Log, developer lines to
// CV_Core_DeveloperPrint, and all of them to an optional hook (tests, editors).
#pragma once

// severity >= 0 for reports, -1 for developer lines, -2 - level for log lines, -10 for on-screen lines.
typedef void (*cv_stage_report_hook_t)(int severity, const char* text, void* user);

// Null removes the hook.
void Stage_SetReportHook(cv_stage_report_hook_t hook, void* user);

void StageReport(int severity, const char* format, ...) __attribute__((format(printf, 2, 3)));
void StageLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void StageDeveloperPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The framework's on-screen developer console (EmberlineCore::DeveloperPrint).
void StageConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
