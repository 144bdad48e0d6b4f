// The in-memory Shader XML: the description records, the per-stage code, the program request the renderer
// queues, the renderer's constant lists, and the Shader XML vocabulary (targets, stages, enumerations).
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "shadertool/ShaderType.h"

struct cv_bitmap_t;

// ---------------------------------------------------------------------------------------------------------
// Vocabulary

enum ShaderTarget : uint32_t
{
    SHADER_TARGET_ESSL20 = 1,
    SHADER_TARGET_ESSL30 = 2,
    SHADER_TARGET_GLSL21 = 4,
    SHADER_TARGET_GLSL31 = 8,
    SHADER_TARGET_HLSL9 = 16,
    SHADER_TARGET_HLSL11 = 32,
    SHADER_TARGET_HLSL12 = 64,
    SHADER_TARGET_PSSL = 128,
    SHADER_TARGET_SPIRV = 256,
    SHADER_TARGET_ALL = 511,
};

enum ShaderStage : int32_t
{
    SHADER_STAGE_VERTEX = 0,
    SHADER_STAGE_PIXEL = 1,
    SHADER_STAGE_RCHIT = 2,
    SHADER_STAGE_RGEN = 3,
    SHADER_STAGE_RMISS = 4,
    SHADER_STAGE_COUNT = 5,
    SHADER_STAGE_INVALID = 6,
};

enum ConstantSemantic : int32_t
{
    CONSTANT_SEMANTIC_INVALID = 0,
    CONSTANT_SEMANTIC_NONE = 1,
    CONSTANT_SEMANTIC_WORLD_TRANSFORM = 2,
    CONSTANT_SEMANTIC_WORLD_VIEW_TRANSFORM = 3,
    CONSTANT_SEMANTIC_WORLD_VIEW_PROJECTION_TRANSFORM = 4,
    CONSTANT_SEMANTIC_VIEW_TRANSFORM = 5,
    CONSTANT_SEMANTIC_VIEW_PROJECTION_TRANSFORM = 6,
};

enum VertexInputSemantic : int32_t
{
    VERTEX_INPUT_POSITION = 1,
    VERTEX_INPUT_COLOR = 2,
    VERTEX_INPUT_TEXTURE_COORDINATE_0 = 4,
    VERTEX_INPUT_NORMAL = 8,
    VERTEX_INPUT_TEXTURE_COORDINATE_1 = 16,
    VERTEX_INPUT_TANGENT = 32,
    VERTEX_INPUT_BITANGENT = 64,
    VERTEX_INPUT_4_BONE_INDICES = 128,
    VERTEX_INPUT_4_BONE_WEIGHTS = 256,
};

enum VertexOutputSemantic : int32_t
{
    VERTEX_OUTPUT_COLOR = 0,
    VERTEX_OUTPUT_POSITION = 1,
    VERTEX_OUTPUT_TEXTURE_COORDINATE = 2,
};

enum TextureAddressMode : int32_t
{
    TEXTURE_ADDRESS_UNSPECIFIED = 0,
    TEXTURE_ADDRESS_CLAMP = 1,
    TEXTURE_ADDRESS_WRAP = 2,
    TEXTURE_ADDRESS_MIRROR = 3,
};

enum TextureFilterMode : int32_t
{
    TEXTURE_FILTER_UNSPECIFIED = 0,
    TEXTURE_FILTER_POINT = 1,
    TEXTURE_FILTER_LINEAR = 2,
    TEXTURE_FILTER_ANISOTROPIC = 3,
};

// Value kinds of a definition.
enum ShaderValueKind : int32_t
{
    SHADER_VALUE_BOOL = 0,
    SHADER_VALUE_FLOAT = 1,
    SHADER_VALUE_INT = 3,
    SHADER_VALUE_OTHER = 4,
    SHADER_VALUE_NONE = 8,
};

// One target or group name ("ESSL20" ... "SPIRV", "ESSL", "GLSL", "HLSL", "ALL") to its mask; 0 otherwise.
uint32_t TargetMaskFromName(const char* name);
// The name of a single target bit; null for any other value.
const char* TargetNameFromMask(uint32_t mask);
// "HLSL11_DEFAULT" 1 ... "PSSL_AGC" 64, "ALL" 127; 0 otherwise.
uint32_t CompileLevelFromName(const char* name);
// "vertex", "pixel", "rchit", "rgen", "rmiss"; "?" out of range.
const char* ShaderStageName(int32_t stage);

namespace ShaderTool
{

struct TargetCapabilities
{
    bool buffers = false;
    bool multiplePixelOutputs = false;
    bool rayTracing = false;
    bool textures3D = false;
    bool textureArrays = false;
};

} // namespace ShaderTool

// Nine entries in target bit order, ESSL20 first; the caller delete[]s the table.
ShaderTool::TargetCapabilities* CreateTargetCapabilityTable();

// ---------------------------------------------------------------------------------------------------------
// Bitmap references of texture sources. The graphics layer installs its functions; until then no bitmap can
// be had and references are not counted.

struct ShaderBitmapHooks
{
    // Loads when needed and counts a reference; null when the bitmap cannot be had.
    cv_bitmap_t* (*acquire)(const char* name) = nullptr;
    void (*addReference)(cv_bitmap_t* bitmap) = nullptr;
    void (*release)(cv_bitmap_t* bitmap) = nullptr;
};

// Null restores the empty hooks.
void SetShaderBitmapHooks(const ShaderBitmapHooks* hooks);
const ShaderBitmapHooks& GetShaderBitmapHooks();

// ---------------------------------------------------------------------------------------------------------
// Element records

struct ShaderSource
{
    String path;
    String code;
    int32_t line = 0;
    uint32_t targets = 0;
    int32_t stage = 0;
};

struct ShaderDefinition
{
    String name;
    String value;
    int32_t valueKind = 0;
};

struct ShaderConstant
{
    String name;
    int32_t semantic = 0;
    int32_t byteSize = 0;
    ShaderTool::Type type;
};

struct ShaderVertexInput
{
    String name;
    int32_t semantic = 0;
    ShaderTool::Type type;
};

struct ShaderVertexOutput
{
    String name;
    ShaderTool::Type type;
    int32_t semantic = 0;
    int32_t semanticIndex = 0;
};

// Holds one reference to its source bitmap: copies add their own, destruction and ResetSource release it.
struct ShaderPixelTexture
{
    ShaderPixelTexture() = default;
    ShaderPixelTexture(const ShaderPixelTexture& other);
    ShaderPixelTexture& operator=(const ShaderPixelTexture& other);
    ~ShaderPixelTexture();

    // Takes over a reference the caller already holds, releasing the previous one.
    void AdoptSource(cv_bitmap_t* bitmap);
    void ResetSource() { AdoptSource(nullptr); }

    String name;
    cv_bitmap_t* source = nullptr;
    ShaderTool::Type type;
    int32_t addressU = 0;
    int32_t addressV = 0;
    int32_t addressW = 0;
    int32_t filterMag = 0;
    int32_t filterMin = 0;
    int32_t filterMip = 0;
    int32_t slot = 0;
};

struct ShaderBufferVariable
{
    String name;
    ShaderTool::Type type;
    int32_t slot = 0;
};

struct ShaderImageVariable
{
    String name;
    ShaderTool::Type type;
};

struct ShaderRayPayload
{
    String name;
    ShaderTool::Type type;
    int32_t slot = 0;
    uint8_t isInput = 0;
};

// ---------------------------------------------------------------------------------------------------------
// The description

struct ShaderDescription
{
    ShaderDescription() = default;
    ShaderDescription(const ShaderDescription& other);
    ShaderDescription& operator=(const ShaderDescription& other);
    ~ShaderDescription() = default;

    // Empties the description for the next Shader XML; the push-constant offsets stay.
    void Clear();

    Array<ShaderBufferVariable> buffers;
    Array<ShaderConstant> constants;
    int32_t constantsPushOffset = -1;
    Array<ShaderDefinition> definitions;
    Array<ShaderImageVariable> images;
    Array<ShaderConstant> pixelConstants;
    int32_t pixelConstantsPushOffset = -1;
    StringArray pixelOutputs;
    Array<ShaderPixelTexture> pixelTextures;
    Array<ShaderRayPayload> rayPayloads;
    Array<ShaderSource> sources;
    String tags;
    Array<ShaderConstant> vertexConstants;
    int32_t vertexConstantsPushOffset = -1;
    Array<ShaderVertexInput> vertexInputs;
    Array<ShaderVertexOutput> vertexOutputs;
    int32_t rayTracingGroup = -1;
    uint32_t stageMask = 0;
    uint32_t targetMask = 0;
    uint32_t fileTime = 0;
    uint32_t version = 0;
};

// ---------------------------------------------------------------------------------------------------------
// Per-stage code and the renderer's program request

struct ByteBuffer
{
    uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t capacity = 0;
    uint32_t word = 0;
    uint8_t byte = 0;
    bool external = false; // not owned: never grown nor freed

    // Appends the text without its terminator; false when an external buffer has no room or the size limit is
    // hit.
    bool AppendString(const char* text);
    // Frees owned memory and empties the buffer.
    void Free();
};

struct ShaderStageCode
{
    ShaderStageCode() = default;
    ShaderStageCode(const ShaderStageCode& other);
    ShaderStageCode& operator=(const ShaderStageCode& other);
    ~ShaderStageCode();

    ByteBuffer stages[SHADER_STAGE_COUNT];
    uint32_t stageBits = 0;
};

struct cv_shader_t;

struct ShaderProgramRequest
{
    cv_shader_t* shader = nullptr;
    ShaderStageCode code;
    ShaderDescription description;
};

// ---------------------------------------------------------------------------------------------------------
// The renderer's constant list

struct ShaderConstantEntry
{
    char* name = nullptr;
    uint8_t* value = nullptr;
    uint16_t elementCount = 0;
    int32_t semantic = 0;
    uint16_t byteSize = 0;
    int32_t valueKind = 0; // 1 float4, 2 float4x4, 3 int4, 0 other
    uint8_t changed = 0;
};

struct ShaderConstantList
{
    uint8_t* values = nullptr;
    ShaderConstantEntry* entries = nullptr;
    int32_t totalBytes = 0;
    int32_t entryCount = 0;
};

// Fills a list from one constant array; an empty array leaves the list unchanged.
void BuildShaderConstantList(ShaderConstantList& list, const Array<ShaderConstant>& constants);
// Frees the entries, their names and the value block.
void FreeShaderConstantList(ShaderConstantList& list);

// a's text followed by b's; a null b gives a copy of a.
String ConcatStrings(const String& a, const char* b);
String ConcatStrings(const String& a, const String& b);
