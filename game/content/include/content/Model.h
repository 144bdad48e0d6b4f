// Models: triangle meshes made of surfaces with their own vertex arrays, bound to materials, with an optional
// skeleton; their container and XML forms and the load-time optimisation.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Matrix4.h"
#include "cv/BlendMode.h"
#include "cv/RenderState.h"
#include "cv/String.h"

class Model;
class Skeleton;
class ShaderEffect;
class DMArray;
struct cv_bitmap_t;

enum VertexFormat : uint32_t
{
    VERTEX_FORMAT_POSITION = 1,
    VERTEX_FORMAT_COLOR = 2,
    VERTEX_FORMAT_TEXTURE_COORDINATE_0 = 4,
    VERTEX_FORMAT_NORMAL = 8,
    VERTEX_FORMAT_TEXTURE_COORDINATE_1 = 16,
    VERTEX_FORMAT_TANGENT = 32,
    VERTEX_FORMAT_BITANGENT = 64,
    VERTEX_FORMAT_4_BONE_INDICES = 128,
    VERTEX_FORMAT_4_BONE_WEIGHTS = 256,
};

String VertexFormatToString(uint32_t format);

// Same layout in memory and in both file forms.
struct VertexWeight
{
    uint16_t boneIndex;
    uint16_t vertexIndex;
    float weight;
};
static_assert(sizeof(VertexWeight) == 8, "vertex weights are stored as they lie in memory");

// A set of tag words as written in model files ("A,B,"); the words are kept in order without repeats.
class MaterialTags
{
  public:
    void Parse(const char* text);
    String Format() const;
    bool Has(const char* word) const;
    void Add(const char* word);
    void Clear() { words.Free(); }
    int Count() const { return words.Count(); }
    Array<String> words;
};

class ModelSurfaceMaterial
{
  public:
    enum TextureSlot
    {
        TEXTURE_SLOT_UNKNOWN = 0,
        TEXTURE_SLOT_DIFFUSE = 1,
        TEXTURE_SLOT_NORMAL = 2,
        TEXTURE_SLOT_SPECULAR = 3,
        TEXTURE_SLOT_GLOW = 4,
        TEXTURE_SLOT_SPHERE = 5,
        TEXTURE_SLOT_COUNT = 6,
    };
    struct Slot
    {
        cv_bitmap_t* bitmap = nullptr;
        float color[4] = {1, 1, 1, 1};
    };

    // The key of a slot in files ("unknown" for slot 0); -1 for a key that names no slot 1..5.
    static const char* GetSlotKey(int slot);
    static int FindSlotByKey(const char* key);
    // "SELF_ILLUMINATED" as a whole word of a tag text.
    static bool HasSelfIlluminatedWord(const char* text);

    void ReleaseBitmaps();

    String name;
    Slot slots[TEXTURE_SLOT_COUNT];
    MaterialTags tags;
    ShaderEffect* defaultEffect = nullptr;
    int32_t pass = 1;
    cv_blend_mode_t blendMode = CV_BLEND_MODE_REPLACE;
    bool selfIlluminated = false;
    bool diffuseHasAlpha = false;
};

class ModelSurface
{
  public:
    ModelSurface();
    ~ModelSurface();
    ModelSurface(const ModelSurface&) = delete;
    ModelSurface& operator=(const ModelSurface&) = delete;

    bool Allocate(int vertexCount, int indexCount);
    void Free();
    void FreeBuffers();
    cv_vertex_buffer_t* UpdateBuffers();
    void UpdateSkinnedBuffers();
    void CalculateNormals();
    void CalculateTangents();
    void CalculateBounds();
    void Transform(const Matrix4& matrix);
    void SortTrianglesByDistance(const float point[3]);
    bool IsSkinned() const;

    void Optimize();
    bool IsVertexIdentical(int a, int b) const;
    void MergeVertex(int removed, int kept);
    void RemoveVertex(int vertex);

    // The buffer slot of one of the formats 7, 15, 47, 111, 399, 495; null for any other.
    cv_vertex_buffer_t** GetBufferSlot(uint32_t format);

    String name;
    Model* owner = nullptr;
    ModelSurfaceMaterial* material = nullptr;
    int32_t vertexCount = 0;
    float* positions = nullptr;
    float* normals = nullptr;
    uint32_t* colors = nullptr;
    float* textureCoordinates = nullptr;
    float* tangents = nullptr;
    float* bitangents = nullptr;
    bool singleBone = true;
    VertexWeight* vertexWeights = nullptr;
    int32_t vertexWeightCount = 0;
    uint16_t* indices = nullptr;
    int32_t indexCount = 0;
    uint8_t* vertexArray = nullptr; // 24 bytes a vertex: position, colour, texture coordinate
    cv_vertex_buffer_t* currentVertexBuffer = nullptr;
    cv_vertex_buffer_t* vertexBuffer7 = nullptr;
    cv_vertex_buffer_t* vertexBuffer15 = nullptr;
    cv_vertex_buffer_t* vertexBuffer47 = nullptr;
    cv_vertex_buffer_t* vertexBuffer111 = nullptr;
    cv_vertex_buffer_t* vertexBuffer399 = nullptr;
    cv_vertex_buffer_t* vertexBuffer495 = nullptr;
    cv_index_buffer_t* indexBuffer = nullptr;
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};
    float boundsCenter[3] = {0, 0, 0};
    float boundsRadius = 0;
};

// Shader effects live above the model code; their owner installs these so that materials get their default
// effects. Without them materials have none and surfaces use vertex format 7.
struct ModelServices
{
    ShaderEffect* (*findMaterialEffect)(ModelSurfaceMaterial* material, bool skinned, bool lit);
    uint32_t (*getEffectVertexFormat)(const ShaderEffect* effect); // 0 when the effect declares none
};
void Model_SetServices(const ModelServices* services);
const ModelServices* Model_GetServices();

// Called with the severity (level for log lines, -1 for developer prints) and the text of every message of
// the model code. Tools and tests watch loads through it.
typedef void (*cv_model_report_hook_t)(int severity, const char* text, void* user);
void Model_SetReportHook(cv_model_report_hook_t hook, void* user);

String ResolveModelRelativePath(const char* fileName, const char* modelFolder);

class Model
{
  public:
    Model();
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    void AddSurface(ModelSurface* surface);
    void AddMaterial(ModelSurfaceMaterial* material);
    void Free();

    int GetNumberOfVertices() const;
    int GetNumberOfTriangles() const;
    int GetNumberOfVertexWeights() const;
    int GetNumberOfBones() const;
    bool IsSkinned() const;

    void ResolveShaderEffects();
    void CalculateBounds();
    void CalculateBoundingSphere();
    void CalculateTangents();
    void RebuildSurfaceBuffers();
    void FillVertexArrays();
    static cv_vertex_buffer_t* GetVertexBufferForVertexFormat(ModelSurface* surface, uint32_t format);
    ModelSurfaceMaterial* FindMaterial(const char* name) const;

    bool LoadFromFile(const char* path);
    bool LoadFromContainer(const char* path);
    // The container reader over bytes already in memory; path names the model in messages and bitmaps.
    bool LoadFromContainerMemory(const void* data, uint64_t size, const char* path);
    bool SaveToFile(const char* path);
    bool SaveToContainer(const char* path);
    bool LoadFromXML(const char* path);
    bool SaveToXML(const char* path);
    bool ValidateVertexWeights(ModelSurface* surface);
    bool Optimize();

    String name;
    int32_t referenceCount = 0;
    Skeleton* skeleton = nullptr;
    Array<ModelSurfaceMaterial*> materials;
    Array<ModelSurface*> surfaces;
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};
    float sphereCenter[3] = {0, 0, 0};
    float sphereRadius = 0;
    float cylinderRadius = 0;

  private:
    bool ReadContainer(class DataContainer& container, const char* path, uint32_t startTime);
};
