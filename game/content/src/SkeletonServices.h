// Messages and engine services of the skeleton and animation code.
#pragma once

#include <cstdint>

namespace skeleton_services
{
// Severity 1 report, also handed to the hook of Skeleton_SetReportHook.
void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DeveloperPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool IsDeveloperMode();
uint32_t GetTime();
bool FileExists(const char* path);
} // namespace skeleton_services
