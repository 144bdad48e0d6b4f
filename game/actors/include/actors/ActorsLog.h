// Messages of the actor code: reports go to CV_Core_Report, developer lines to the developer console, and
// both to an optional hook (tests, editors).
#pragma once

// severity >= 0 for reports, -1 for developer lines.
typedef void (*cv_actors_report_hook_t)(int severity, const char* text, void* user);

// Null removes the hook.
void Actors_SetReportHook(cv_actors_report_hook_t hook, void* user);

void ActorsReport(int severity, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ActorsDeveloperPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
