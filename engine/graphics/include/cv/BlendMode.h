// Blend modes and their names as stored in stage, actor-type, particle and UI files.
#pragma once

enum cv_blend_mode_t
{
    CV_BLEND_MODE_NULL = 0,
    CV_BLEND_MODE_NORMAL = 1,
    CV_BLEND_MODE_ADDITIVE = 2,
    CV_BLEND_MODE_REPLACE = 3,
    CV_BLEND_MODE_SUBTRACTIVE = 4,
    CV_BLEND_MODE_MULTIPLY = 5,
    CV_BLEND_MODE_MULTIPLY_2X = 6,
    CV_BLEND_MODE_MULTIPLY_ADD = 7,
    CV_BLEND_MODE_MIX_ADD = 8,
};

// "NULL" .. "MIX_ADD"; "NULL" for a value outside the list.
const char* CV_BlendModeToString(cv_blend_mode_t mode);
// Case-sensitive; any other name (null and "NULL" included) is reported and gives NORMAL.
cv_blend_mode_t CV_BlendModeFromString(const char* name);
