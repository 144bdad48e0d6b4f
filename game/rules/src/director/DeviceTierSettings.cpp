/*
 * Picks the enemy limit and the graphics quality from the device's model name. Detection asks the
 * engine's platform extension for the name, resets the settings to defaults and then adjusts them
 * for iPads and iPhones by a number parsed from the name. The results stay in one shared object,
 * which holds the chosen values only after a detection has run.
 */
#include "rules/director/DeviceTierSettings.h"

#include <cstdlib>
#include <cstring>

#include "framework/FrameworkApi.h"

DeviceTierSettings& DeviceTierSettings::Get()
{
    static DeviceTierSettings settings;
    return settings;
}

// Joins the digits around the first comma into one number: "iPad6,3" gives 63 and "iPhone10,3"
// gives 103. Null, a name without digits, and a name whose first digit is its last character give
// 0.
int ParseDeviceModelNumber(const char* model)
{
    if (model == nullptr)
    {
        return 0;
    }
    const char* start = model;
    while (*start != '\0' && (*start < '0' || *start > '9'))
    {
        ++start;
    }
    if (*start == '\0' || start[1] == '\0')
    {
        return 0;
    }
    // Each part keeps at most 1022 characters.
    const size_t kPart = 1022;
    char digits[2 * kPart + 1];
    size_t length = 0;
    const char* comma = strchr(start, ',');
    size_t first = comma != nullptr ? (size_t)(comma - start) : strlen(start);
    // Both parts are cut to the limit, so together with the terminator they fit the buffer exactly
    // at worst: 1022 + 1022 + 1 bytes.
    first = first < kPart ? first : kPart;
    memcpy(digits, start, first);
    length = first;
    if (comma != nullptr)
    {
        size_t second = strlen(comma + 1);
        second = second < kPart ? second : kPart;
        memcpy(digits + length, comma + 1, second);
        length += second;
    }
    digits[length] = '\0';
    long value = strtol(digits, nullptr, 10);
    if (value > 0x7fffffffL || value < 0)
    {
        return 0;
    }
    return (int)value;
}

void DeviceTierSettings::Detect()
{
    cv_api_t* api = Framework_GetEngineApi();
    const char* model = api != nullptr && api->CallExtension != nullptr
                            ? api->CallExtension("PlatformInfo", "DeviceModel")
                            : nullptr;
    DetectFromModel(model);
}

void DeviceTierSettings::DetectFromModel(const char* model)
{
    // Set anew on each call, so nothing from an earlier model remains. A null or unrecognised
    // model keeps these values.
    maxEnemies = 60;
    resolutionDetail = "100";
    particleDetailLevel = 2;
    bloom = false;
    fxaa = false;
    postProcessing = false;
    decayDefault = 0.0f;
    if (model == nullptr)
    {
        return;
    }
    int n = ParseDeviceModelNumber(model);
    // Tested from the highest number down. 50 to 59 keeps the defaults, 34 gets "50", 31 gets
    // "25", and anything below 30, including an unparsed 0, gets "50".
    if (strstr(model, "iPad") != nullptr)
    {
        if (n >= 60)
        {
            particleDetailLevel = 0;
            bloom = true;
            postProcessing = true;
        }
        else if (n >= 50)
        {
        }
        else if (n >= 34)
        {
            resolutionDetail = "50";
        }
        else if (n >= 30)
        {
            resolutionDetail = "25";
        }
        else
        {
            resolutionDetail = "50";
        }
        return;
    }
    // "iPhone10,3" (103) gets the top settings, "iPhone8,1" (81) the middle ones; numbers below 70
    // keep the defaults.
    if (strstr(model, "iPhone") != nullptr)
    {
        if (n >= 100)
        {
            particleDetailLevel = 0;
            bloom = true;
            postProcessing = true;
        }
        else if (n >= 70)
        {
            particleDetailLevel = 1;
            postProcessing = true;
        }
    }
}
