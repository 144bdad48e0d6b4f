// The engine's fixed tables (see cv/StaticTables.h).
#include "cv/StaticTables.h"

namespace
{
// GL enums, named as the OpenGL ES headers name them.
const uint32_t ZERO = 0;
const uint32_t ONE = 1;
const uint32_t SRC_COLOR = 0x0300;
const uint32_t SRC_ALPHA = 0x0302;
const uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
// As a source factor this multiplies the incoming colour by the one already in the target. With
// source and target both 0.5, a destination factor of ZERO gives 0.25, and a destination factor of
// SRC_COLOR adds the same product again for 0.5.
const uint32_t DST_COLOR = 0x0306;
const uint32_t FUNC_ADD = 0x8006;
// Computes destination minus source. With source factor SRC_ALPHA and destination factor ONE, a
// source of 0.5 at alpha 0.5 over 0.8 gives 0.8 - 0.25 = 0.55. The table uses it for colour only
// and keeps FUNC_ADD for alpha.
const uint32_t FUNC_REVERSE_SUBTRACT = 0x800B;

// Builds one vertex shader per GLSL dialect by joining string literals, so the arguments must be
// literals too. The first line, such as "ESSL20,NONE,", is a tag and not GLSL; the version text
// follows directly because #version must precede all other shader code. The position stands to the
// left of the matrix and is thus treated as a row vector, so swapping the operands would require a
// transposed matrix.
#define CV_VS_GLSL(header, attr, vary, version)                                                              \
    header ",NONE,\n" version attr " vec4 _in_position;\n" attr " vec4 _in_color;\n" attr                    \
           " vec2 _in_texture_coordinate;\nuniform mat4 _const_world_view_proj;\n" vary                      \
           " vec4 _vary_color;\n" vary " vec2 _vary_texture_coordinate;\nvoid main()\n{\n"                   \
           "    gl_Position = _in_position * _const_world_view_proj;\n    _vary_color = _in_color;\n"        \
           "    _vary_texture_coordinate = _in_texture_coordinate;\n}\n"

} // namespace

// Sorted by width and then by height. There is no end marker, unlike in the shader lists below, so
// readers depend on the size of 26.
const cv_display_mode_pair_t CVI_StandardDisplayModes[26] = {
    {640, 480},   {800, 600},   {960, 600},   {1024, 576},  {1024, 600},  {1024, 768},  {1152, 864},
    {1280, 720},  {1280, 768},  {1280, 800},  {1280, 960},  {1280, 1024}, {1360, 768},  {1366, 768},
    {1400, 1050}, {1440, 900},  {1600, 900},  {1600, 1024}, {1600, 1200}, {1680, 1050}, {1768, 992},
    {1856, 1392}, {1920, 1080}, {1920, 1200}, {1920, 1440}, {2560, 1440},
};

namespace
{
// No #version line: GLSL ES then assumes version 1.00, which uses attribute and varying.
const char kEssl20Vertex[] = CV_VS_GLSL("ESSL20", "attribute", "varying", "");
// GLSL ES 3.00 replaces attribute and varying with in and out. The names after the keywords must
// match those in the pixel shaders, or the two stages will not link.
const char kEssl30Vertex[] = CV_VS_GLSL("ESSL30", "in", "out", "#version 300 es\n");
const char kGlsl21Vertex[] = CV_VS_GLSL("GLSL21", "attribute", "varying", "#version 120\n");
const char kGlsl31Vertex[] = CV_VS_GLSL("GLSL31", "in", "out", "#version 140\n");

// Fragment shaders in GLSL ES have no default precision for float, so one must be declared. High
// precision is optional in version 1.00, hence the test with mediump as the fallback.
const char kEssl20Pixel[] =
    "ESSL20,NONE,\n"
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump "
    "float;\n#endif\nuniform sampler2D _tex_diffuse;\nvarying vec4 _vary_color;\nvarying "
    "vec2 _vary_texture_coordinate;\nvoid main()\n{\n    gl_FragColor = _vary_color * "
    "texture2D(_tex_diffuse, _vary_texture_coordinate);\n}\n";
// High precision is guaranteed in GLSL ES 3.00, so no test is needed. gl_FragColor no longer
// exists there, which is why the shader declares its own output.
const char kEssl30Pixel[] =
    "ESSL30,NONE,\n#version 300 es\nprecision highp float;\nprecision lowp sampler3D;\n"
    "uniform sampler2D _tex_diffuse;\nin vec4 _vary_color;\nin vec2 "
    "_vary_texture_coordinate;\nlayout(location = 0) out vec4 _out_color;\nvoid main()\n{\n"
    "    _out_color = _vary_color * texture(_tex_diffuse, _vary_texture_coordinate);\n}\n";
// Desktop GLSL needs no precision statement, so this is the ES 2 shader without that block.
const char kGlsl21Pixel[] =
    "GLSL21,NONE,\n#version 120\nuniform sampler2D _tex_diffuse;\nvarying vec4 "
    "_vary_color;\nvarying vec2 _vary_texture_coordinate;\nvoid main()\n{\n    gl_FragColor "
    "= _vary_color * texture2D(_tex_diffuse, _vary_texture_coordinate);\n}\n";
const char kGlsl31Pixel[] =
    "GLSL31,NONE,\n#version 140\nuniform sampler2D _tex_diffuse;\nin vec4 _vary_color;\n"
    "in vec2 _vary_texture_coordinate;\nout vec4 _out_color;\nvoid main()\n{\n    "
    "_out_color = _vary_color * texture(_tex_diffuse, _vary_texture_coordinate);\n}\n";

// Turns a distance stored in alpha into a soft edge around 0.5, with _const_smoothing.x as half
// the edge width. With s = 0.1, alpha 0.4 and below becomes 0, 0.5 stays 0.5, and 0.6 and above
// becomes 1. The value must be greater than 0, because smoothstep is undefined when its two edges
// meet. The sample argument is the texture call of the dialect in use.
#define CV_DF_SMOOTH(sample)                                                                                 \
    "    vec4 texel = " sample ";\n    float s = _const_smoothing.x;\n"                                      \
    "    texel.a = smoothstep(0.5 - s, 0.5 + s, texel.a);\n"

// Differs from the plain shader in the smoothing uniform and the reshaped alpha; inputs and
// texture name are the same, so it links with the same vertex shader.
const char kEssl20DfPixel[] =
    "ESSL20,NONE,\n"
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision "
    "mediump float;\n#endif\nuniform sampler2D _tex_diffuse;\nuniform vec4 "
    "_const_smoothing;\nvarying vec4 _vary_color;\nvarying vec2 "
    "_vary_texture_coordinate;\nvoid main()\n{\n" CV_DF_SMOOTH(
        "texture2D(_tex_diffuse, _vary_texture_coordinate)") "    gl_FragColor = "
                                                             "_vary_color * texel;\n}\n";
const char kEssl30DfPixel[] =
    "ESSL30,NONE,\n#version 300 es\nprecision highp float;\nprecision lowp sampler3D;\n"
    "uniform sampler2D _tex_diffuse;\nuniform vec4 _const_smoothing;\nin vec4 "
    "_vary_color;\nin vec2 _vary_texture_coordinate;\nlayout(location = 0) out vec4 "
    "_out_color;\nvoid main()\n{\n" CV_DF_SMOOTH(
        "texture(_tex_diffuse, _vary_texture_coordinate)") "    _out_color = "
                                                           "_vary_color * texel;\n}\n";
const char kGlsl21DfPixel[] =
    "GLSL21,NONE,\n#version 120\nuniform sampler2D _tex_diffuse;\nuniform vec4 "
    "_const_smoothing;\nvarying vec4 _vary_color;\nvarying vec2 "
    "_vary_texture_coordinate;\nvoid main()\n{\n" CV_DF_SMOOTH(
        "texture2D(_tex_diffuse, _vary_texture_coordinate)") "    gl_FragColor = "
                                                             "_vary_color * texel;\n}\n";
const char kGlsl31DfPixel[] =
    "GLSL31,NONE,\n#version 140\nuniform sampler2D _tex_diffuse;\nuniform vec4 "
    "_const_smoothing;\nin vec4 _vary_color;\nin vec2 _vary_texture_coordinate;\nout "
    "vec4 _out_color;\nvoid main()\n{\n" CV_DF_SMOOTH(
        "texture(_tex_diffuse, _vary_texture_coordinate)") "    _out_color = "
                                                           "_vary_color * texel;\n}\n";
// Uses the row vector order of the GLSL version: mul with the vector first. Only the distance
// field list refers to this shader.
const char kHlsl9Vertex[] =
    "HLSL9,NONE,\nfloat4x4 _const_world_view_proj;\nstruct VS_OUTPUT\n{\n    float4 position : POSITION;\n"
    "    float2 texture_coordinate : TEXCOORD0;\n    float4 color : COLOR0;\n};\nVS_OUTPUT main(float4 "
    "_in_position : POSITION, float4 _in_color : COLOR0, float2 _in_texture_coordinate : TEXCOORD0)\n{\n"
    "    VS_OUTPUT output;\n    output.position = mul(_in_position, _const_world_view_proj);\n"
    "    output.color = _in_color;\n    output.texture_coordinate = _in_texture_coordinate;\n    return "
    "output;\n}\n";
// Repeats the smoothing of CV_DF_SMOOTH by hand, since the macro produces GLSL types. A change to
// the curve has to be made in both places.
const char kHlsl9DfPixel[] =
    "HLSL9,NONE,\nsampler2D _tex_diffuse : register(s0);\nfloat4 _const_smoothing;\nfloat4 main(float2 "
    "texture_coordinate : TEXCOORD0, float4 color : COLOR0) : COLOR0\n{\n    float4 texel = "
    "tex2D(_tex_diffuse, texture_coordinate);\n    float s = _const_smoothing.x;\n    texel.a = "
    "smoothstep(0.5 - s, 0.5 + s, texel.a);\n    return color * texel;\n}\n";
} // namespace

// Vertex and pixel shader alternate, so each even index starts a pair. Four pairs and the closing
// null make nine entries; adding a dialect means raising the size by two here.
const char* const CVI_BuiltinShaderSources[9] = {
    kEssl20Vertex, kEssl20Pixel,  kEssl30Vertex, kEssl30Pixel, kGlsl21Vertex,
    kGlsl21Pixel,  kGlsl31Vertex, kGlsl31Pixel,  nullptr,
};

// Same layout with five pairs and a null. The GLSL vertex shaders are shared with the list above,
// so a change to one affects both lists.
const char* const CVI_BuiltinDistanceFieldShaderSources[11] = {
    kEssl20Vertex, kEssl20DfPixel, kEssl30Vertex, kEssl30DfPixel, kGlsl21Vertex, kGlsl21DfPixel,
    kGlsl31Vertex, kGlsl31DfPixel, kHlsl9Vertex,  kHlsl9DfPixel,  nullptr,
};

// Order per entry: source alpha, source colour, destination alpha, destination colour, alpha equation,
// colour equation.
const uint32_t CVI_BlendModeFactors[9][6] = {
    {0, 0, 0, 0, 0, 0},
    {SRC_ALPHA, SRC_ALPHA, ONE, ONE_MINUS_SRC_ALPHA, FUNC_ADD, FUNC_ADD},
    {SRC_ALPHA, SRC_ALPHA, ONE, ONE, FUNC_ADD, FUNC_ADD},
    {ONE, ONE, ZERO, ZERO, FUNC_ADD, FUNC_ADD},
    {SRC_ALPHA, SRC_ALPHA, ONE, ONE, FUNC_ADD, FUNC_REVERSE_SUBTRACT},
    {SRC_ALPHA, DST_COLOR, ONE, ZERO, FUNC_ADD, FUNC_ADD},
    {SRC_ALPHA, DST_COLOR, ONE, SRC_COLOR, FUNC_ADD, FUNC_ADD},
    {SRC_ALPHA, DST_COLOR, ONE, ONE, FUNC_ADD, FUNC_ADD},
    {SRC_ALPHA, ONE, ONE, ONE_MINUS_SRC_ALPHA, FUNC_ADD, FUNC_ADD},
};

// Highest version first, so a reader that walks the table from the start meets 3.0 before 2.0.
const cv_version_pair_t CVI_GLContextVersions[2] = {{3, 0}, {2, 0}};

// Maps a context to its GLSL ES version: major version 3 or more gives 3.0, while 2 gives 1.0,
// because OpenGL ES 2.0 uses GLSL ES 1.00.
cv_version_pair_t CVI_ShadingLanguageVersionFor(int context_major)
{
    return context_major >= 3 ? cv_version_pair_t{3, 0} : cv_version_pair_t{1, 0};
}

// Apart from NONE, each value is a single bit, so flags combine with a bitwise OR: OPAQUE and
// CULL_BACK_FACING_TRIANGLES together are 1 + 16 = 17.
const cv_named_constant_t CVI_RayFlagConstants[9] = {
    {"RAY_FLAGS_NONE", 0},
    {"RAY_FLAGS_OPAQUE", 1},
    {"RAY_FLAGS_NO_OPAQUE", 2},
    {"RAY_FLAGS_TERMINATE_ON_FIRST_HIT", 4},
    {"RAY_FLAGS_SKIP_CLOSEST_HIT_SHADER", 8},
    {"RAY_FLAGS_CULL_BACK_FACING_TRIANGLES", 16},
    {"RAY_FLAGS_CULL_FRONT_FACING_TRIANGLES", 32},
    {"RAY_FLAGS_CULL_OPAQUE", 64},
    {"RAY_FLAGS_CULL_NO_OPAQUE", 128},
};
