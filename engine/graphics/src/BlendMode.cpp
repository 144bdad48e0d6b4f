// Blend-mode names, in value order.
#include <cstring>

#include "cv/BlendMode.h"
#include "cv/Core.h"

namespace
{
const char* const kBlendModeNames[] = {"NULL",     "NORMAL",      "ADDITIVE",     "REPLACE", "SUBTRACTIVE",
                                       "MULTIPLY", "MULTIPLY_2X", "MULTIPLY_ADD", "MIX_ADD"};
const int kBlendModeCount = (int)(sizeof(kBlendModeNames) / sizeof(kBlendModeNames[0]));
} // namespace

const char* CV_BlendModeToString(cv_blend_mode_t mode)
{
    int index = (int)mode;
    return index >= 0 && index < kBlendModeCount ? kBlendModeNames[index] : kBlendModeNames[0];
}

cv_blend_mode_t CV_BlendModeFromString(const char* name)
{
    // "NULL" names no usable mode and is not accepted.
    for (int i = 1; name != nullptr && i < kBlendModeCount; ++i)
    {
        if (strcmp(name, kBlendModeNames[i]) == 0)
        {
            return (cv_blend_mode_t)i;
        }
    }
    CV_Core_Report(1, "CV_BlendModeFromString: unknown blend mode '%s'. Blend modes: %s",
                   name != nullptr ? name : "(null)",
                   "NULL,NORMAL,ADDITIVE,REPLACE,SUBTRACTIVE,MULTIPLY,MULTIPLY_2X,MULTIPLY_ADD,MIX_ADD");
    return CV_BLEND_MODE_NORMAL;
}
