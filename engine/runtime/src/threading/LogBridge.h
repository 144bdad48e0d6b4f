// Log, report and developer print of the threading, memory and input code, in one place so that these
// modules stay free of the log's own start-up order.
#pragma once

#include <cstdio>

#define CVI_BRIDGE_LOG(level, ...)                                                                           \
    do                                                                                                       \
    {                                                                                                        \
        (void)(level);                                                                                       \
        fprintf(stderr, __VA_ARGS__);                                                                        \
        fputc('\n', stderr);                                                                                 \
    } while (0)
#define CVI_BRIDGE_REPORT(severity, ...) CVI_BRIDGE_LOG(severity, __VA_ARGS__)
#define CVI_BRIDGE_DEVPRINT(...)                                                                             \
    do                                                                                                       \
    {                                                                                                        \
    } while (0)
#define CVI_BRIDGE_IS_DEVELOPER_MODE() false
