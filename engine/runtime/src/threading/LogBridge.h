// Log, report and developer print of the threading, memory and input code, in one place so that these
// modules follow the log's entry points wherever they move.
#pragma once

#include "cv/Core.h"
#include "cv/State.h"

#define CVI_BRIDGE_LOG(level, ...) CV_Core_Log((level), __VA_ARGS__)
#define CVI_BRIDGE_REPORT(severity, ...) CV_Core_Report((severity), __VA_ARGS__)
#define CVI_BRIDGE_DEVPRINT(...) CV_Core_DeveloperPrint(__VA_ARGS__)
#define CVI_BRIDGE_IS_DEVELOPER_MODE() (g_cvState.developer_mode != 0)
