// Every message of the data layer passes here on its way to the engine's report and log.
#pragma once

// Called with the severity and the formatted text of every report and developer print of the data layer;
// level -1 marks a developer print. Tools and tests watch loads through it.
typedef void (*cv_data_report_hook_t)(int severity, const char* text, void* user);
void CVI_Data_SetReportHook(cv_data_report_hook_t hook, void* user);
// The same for the calling thread only, beside the hook above: a reader on one thread hears its own loads.
// Null removes it. A hook that `takesReports` tells the user itself: the reports still reach the log, but
// raise no popup of their own.
void CVI_Data_SetThreadReportHook(cv_data_report_hook_t hook, void* user, bool takesReports = false);
