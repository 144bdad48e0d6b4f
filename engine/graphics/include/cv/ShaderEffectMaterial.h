// Model surface material effects: every file shaders/material-<id>.xml is an effect <id> that model surfaces
// draw through when they match it (skinning, lighting, textures, material tag). A program opts into bones,
// lights and special textures by declaring them under their well-known names. The two ground effects (water
// and the generated-coordinate ground texture) are built in.
#pragma once

#include "cv/Matrix4.h"
#include "cv/ShaderEffect.h"

struct cv_vertex_buffer_t;
struct cv_index_buffer_t;

// What the model code tells a material effect of one surface.
struct ShaderEffectSurface
{
    // The surface material's texture of each slot kind 1..5 (index 0 unused), or null.
    cv_bitmap_t* textures[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // Whether the surface carries a tag word; null: no tags.
    bool (*hasTag)(const void* owner, const char* word) = nullptr;
    const void* owner = nullptr;
};

// A light as the effects upload it: position with radius (point) or direction with 0 (directional), and the
// colour.
struct ShaderEffectLight
{
    float position[4];
    float color[4];
};

struct ShaderEffectLighting
{
    float ambient[4] = {0, 0, 0, 0};
    const ShaderEffectLight* directional = nullptr;
    int32_t directionalCount = 0;
    const ShaderEffectLight* point = nullptr;
    int32_t pointCount = 0;
};

// One draw of a surface.
struct ShaderEffectDrawItem
{
    const Matrix4* worldTransform = nullptr;
    float materialColor[4] = {1, 1, 1, 1};
    float glowColor[4] = {1, 1, 1, 1};
    const ShaderEffectLighting* lighting = nullptr;
    // Skinning matrices: the first, and the bytes from one to the next (0: packed).
    const Matrix4* bones = nullptr;
    int32_t boneCount = 0;
    int32_t boneStride = 0;
    cv_vertex_buffer_t* vertexBuffer = nullptr;
    cv_index_buffer_t* indexBuffer = nullptr;
};

// The stage's part in the ground effects; filled by the stage layer through a hook.
struct ShaderEffectStageState
{
    int64_t timeMs = 0;
    float cameraPosition[3] = {0, 0, 0};
    cv_bitmap_t* reflection = nullptr;
    cv_bitmap_t* groundTexture = nullptr;
    float worldWidth = 0;
    float worldDepth = 0;
};
// The current stage's state; false (and nothing filled) without a stage or hook.
void ShaderEffect_SetStageStateHook(bool (*getStageState)(ShaderEffectStageState* state));
bool ShaderEffect_GetStageState(ShaderEffectStageState* state);

class ShaderEffectModelSurfaceMaterial : public ShaderEffect
{
  public:
    enum TextureSlot
    {
        TEXTURE_SLOT_ENVIRONMENT_MAP = -2,
        TEXTURE_SLOT_SHADOW_MAP = -1,
        TEXTURE_SLOT_UNKNOWN = 0,
        TEXTURE_SLOT_DIFFUSE = 1,
        TEXTURE_SLOT_NORMAL = 2,
        TEXTURE_SLOT_SPECULAR = 3,
        TEXTURE_SLOT_GLOW = 4,
        TEXTURE_SLOT_SPHERE = 5,
    };
    static const int kMaxBones = 255;
    static const int kMaxDirectionalLights = 4;
    static const int kMaxPointLights = 16;

    ShaderEffectModelSurfaceMaterial(const char* name, const char* shaderFile);

    void ReadProgramInfo() override;
    void SetFrameUniforms() override;
    bool MatchesSurface(const ShaderEffectSurface* surface, bool skinned, bool lit) override;
    void SetObjectUniforms(const ShaderEffectDrawItem* item) override;
    void BindTextures(const ShaderEffectSurface* surface) override;
    // Draws the item's buffers when their vertex format is the program's (or the effect has no shader).
    virtual void DrawSurface(const ShaderEffectDrawItem* item);
    virtual bool HasRequiredTextures(const ShaderEffectSurface* surface);

    // The slot kind of a texture name; 0 for names outside the table.
    static int TextureSlotForName(const char* name);

    String materialTag; // empty for none
    bool usesBones = false;
    bool usesLights = false;
    bool usesDirectionalLights = false;
    bool usesPointLights = false;
    int32_t textureSlots[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    enum VertexConstant
    {
        V_TIME_KEY,
        V_BONE_TRANSFORMS,
        V_MATERIAL_COLOR,
        V_MOUSE_POS,
        V_COUNT,
    };
    enum PixelConstant
    {
        P_GLOW_COLOR,
        P_EYE_POSITION,
        P_AMBIENT_LIGHT,
        P_DIRECTIONAL_COLOR,
        P_DIRECTIONAL_DIRECTION,
        P_DIRECTIONAL_COUNT,
        P_POINT_COLOR,
        P_POINT_POSITION_RADIUS,
        P_POINT_COUNT,
        P_MOUSE_POS,
        P_COUNT,
    };
    int32_t vertexConstants[V_COUNT] = {-1, -1, -1, -1};
    int32_t pixelConstants[P_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t boneCount = 0;
    int32_t directionalCount = 0;
    int32_t pointCount = 0;

    float bones[kMaxBones][16] = {};
    float ambient[4] = {0, 0, 0, 0};
    float eyePosition[4] = {0, 0, 0, 0};
    float directionalDirections[kMaxDirectionalLights][4] = {};
    float directionalColors[kMaxDirectionalLights][4] = {};
    float pointPositions[kMaxPointLights][4] = {};
    float pointColors[kMaxPointLights][4] = {};
    // The item's lights in use, in x, for a program that declares the count: entries past it are left as
    // they were, so that a program loops over the lights in use only.
    float directionalLightCount[4] = {0, 0, 0, 0};
    float pointLightCount[4] = {0, 0, 0, 0};
    float materialColor[4] = {1, 1, 1, 1};
    float glowColor[4] = {1, 1, 1, 1};
};

class ShaderEffectWater : public ShaderEffectModelSurfaceMaterial
{
  public:
    ShaderEffectWater();
    void ReadProgramInfo() override;
    bool MatchesSurface(const ShaderEffectSurface* surface, bool skinned, bool lit) override;
    void SetFrameUniforms() override;
    void SetObjectUniforms(const ShaderEffectDrawItem* item) override;
    void BindTextures(const ShaderEffectSurface* surface) override;

    float waterTime = 0.0f;
    int32_t timeConstant = -1;
    int32_t eyePositionTimeConstant = -1;
    int32_t reflectionTexture = -1;
    int32_t normalTexture = -1;
};

class ShaderEffectDiffuseGeneratedTC : public ShaderEffectModelSurfaceMaterial
{
  public:
    ShaderEffectDiffuseGeneratedTC();
    void ReadProgramInfo() override;
    bool MatchesSurface(const ShaderEffectSurface* surface, bool skinned, bool lit) override;
    void SetFrameUniforms() override;
    void SetObjectUniforms(const ShaderEffectDrawItem* item) override;
    void BindTextures(const ShaderEffectSurface* surface) override;

    float multiplier[4] = {1, 1, 1, 1};
    int32_t multiplierConstant = -1;
    int32_t diffuseTexture = -1;
};

// The two ground effects, created once by the framework and added to the registry.
struct GroundEffects
{
    static GroundEffects* Get();
    static void Create();
    // Deletes them and takes them out of the registry (tests, program exit).
    static void Destroy();

    ShaderEffectWater* water = nullptr;
    ShaderEffectDiffuseGeneratedTC* diffuseGeneratedTC = nullptr;
};
