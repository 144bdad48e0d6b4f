// Graphics defaults and the enemy cap chosen from the device model; read by the director's reset and the
// graphics options.
#pragma once

#include <cstdint>

#include "cv/String.h"

struct DeviceTierSettings
{
    int32_t maxEnemies = 150;
    bool bloom = true;
    bool fxaa = true;
    bool postProcessing = true;
    // 0 default, 1 medium, 2 low.
    int32_t particleDetailLevel = 0;
    String resolutionDetail = "100";
    float decayDefault = 2000.0f;

    // The platform's "PlatformInfo"/"DeviceModel" answer through the engine.
    void Detect();
    void DetectFromModel(const char* model);

    static DeviceTierSettings& Get();
};

// "iPad6,3" gives 63: the digits from the first one up to the first ',' joined with the part after it.
int ParseDeviceModelNumber(const char* model);
