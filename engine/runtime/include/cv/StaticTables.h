// Process-wide tables fixed before any engine code runs: the standard display modes, the built-in shader
// sources, the blend-mode factors of the OpenGL ES back end, the GL version pairs and the ray-flag constants
// of the shader language.
#pragma once

#include <cstdint>

struct cv_display_mode_pair_t
{
    int32_t width;
    int32_t height;
};

extern const cv_display_mode_pair_t CVI_StandardDisplayModes[26];
const int kCVStandardDisplayModeCount = 26;

// Null-terminated; entries alternate vertex and pixel stage, each text beginning "<TARGET>,NONE,\n".
extern const char* const CVI_BuiltinShaderSources[9];
extern const char* const CVI_BuiltinDistanceFieldShaderSources[11];

// Per blend mode: source alpha, source colour, destination alpha, destination colour, alpha equation,
// colour equation (GL enums).
extern const uint32_t CVI_BlendModeFactors[9][6];

struct cv_version_pair_t
{
    int32_t major;
    int32_t minor;
};
// Context versions tried, in order.
extern const cv_version_pair_t CVI_GLContextVersions[2];
// Shading language version for a context version.
cv_version_pair_t CVI_ShadingLanguageVersionFor(int context_major);

struct cv_named_constant_t
{
    const char* name;
    int32_t value;
};
extern const cv_named_constant_t CVI_RayFlagConstants[9];
