// Per-draw model state (draw states and placed model instances), their debug drawings, the per-frame batch
// queue of instance surfaces and the combined models that merge static instances.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Color.h"
#include "cv/Matrix4.h"
#include "content/Model.h"
#include "content/Skeleton.h"

class ShaderEffect;
class ModelInstance;
class CombinedModel;
struct ModelDrawItem;

// What the lights of a stage hand to model instances; the stage's light objects fill one each.
struct ModelLight
{
    enum Type
    {
        TYPE_POINT = 1,
        TYPE_DIRECTIONAL = 2,
        TYPE_SPOT = 3,
    };
    int32_t type = TYPE_POINT;
    float position[3] = {0, 0, 0};
    float radius = 0;
    Color color = {1, 1, 1, 1};
    float intensity = 1;
    float direction[3] = {0, 0, 1};
    float spotLength = 0;
    bool castsShadows = false;
};

struct ModelInstanceLightSetup
{
    struct Extra
    {
        float values[7];
    };
    static_assert(sizeof(Extra) == 28);
    Color baseColor = {0, 0, 0, 1};
    Color colorMultiplier = {1, 1, 1, 1};
    Color secondaryColor = {1, 1, 1, 1};
    Extra extras[2] = {};
    int32_t extraCount = 0;
    float lights[8][8] = {};
    int32_t lightCount = 0;
};

// Services of layers above the models (shader effects, engine settings, the stage); each has a neutral
// answer when not installed: effects do nothing, settings are on, no ground light, no shadows.
struct ModelDrawServices
{
    void (*bindEffect)(ShaderEffect* effect);
    void (*bindTextures)(ShaderEffect* effect, const ModelSurfaceMaterial* material);
    void (*setObjectUniforms)(ShaderEffect* effect, const ModelDrawItem* item);
    void (*render)(ShaderEffect* effect, const ModelDrawItem* item);
    void (*setFrameUniforms)(ShaderEffect* effect);
    bool (*isSettingOn)(const char* name);
    // The stage's ground light colour at x, y; false when there is no ground.
    bool (*getGroundLightColor)(float x, float y, Color* color);
    // Whether a stage occluder or the ground keeps a shadow-casting point light off a vertex.
    bool (*isVertexShadowed)(const ModelInstance* instance, const ModelLight* light, const float* vertex);
    // Prints a text in the developer font at a 3D position and text scale (the pose drawing's bone names).
    void (*drawDeveloperText)(const float* position, float scale, const char* text);
};
void ModelDraw_SetServices(const ModelDrawServices* services);
const ModelDrawServices& ModelDraw_Services();

// The material shader effect for a material, or null (also without effect services).
ShaderEffect* FindMaterialShaderEffect(ModelSurfaceMaterial* material, bool skinned, bool lit);
// The vertex format an effect's program expects, 0 when it declares none.
uint32_t GetShaderEffectVertexFormat(const ShaderEffect* effect);

// The draw record shared by draw states and instance surfaces (same leading fields).
struct ModelDrawItem
{
    const Matrix4* worldTransform = nullptr;
    ModelSurface* surface = nullptr;
    Color color = {1, 1, 1, 1};
    Color secondColor = {1, 1, 1, 1};
    ShaderEffect* effect = nullptr;
    ModelSurfaceMaterial* material = nullptr;
    ModelInstanceLightSetup* lightSetup = nullptr;
    SkeletonPose* pose = nullptr;
    cv_vertex_buffer_t* vertexBuffer = nullptr;
    cv_index_buffer_t* indexBuffer = nullptr;
};

class ModelDrawState;
struct ModelDrawStateItem : ModelDrawItem
{
    ModelDrawState* owner = nullptr;
};

class ModelDrawState
{
  public:
    static const int kMaxItems = 8;
    void Init(Model* model, SkeletonPose* pose);
    void SelectShaderEffects(bool lit);
    // Tag words added to every material's tags during the search, then taken back out.
    void SelectShaderEffectsWithTags(bool lit, const MaterialTags& tags);
    void UpdateSurfaces();
    void Draw();

    Model* model = nullptr;
    ModelInstanceLightSetup lighting;
    Matrix4 worldMatrix;
    SkeletonPose* pose = nullptr;
    ModelDrawStateItem items[kMaxItems];
    int32_t itemCount = 0;
};

void Model_Draw(Model* model, ModelDrawState* state);
void ModelSurface_Draw(ModelSurface* surface, ModelDrawItem* item);
// 0xAARRGGBB from four 0..1 floats, each channel the integer part of value x 255 limited to 0..255.
uint32_t PackModelColor(float r, float g, float b, float a);

// Debug drawings.
void Model_DrawBoundingBox(Model* model);
void Model_DrawNormals(Model* model, float r, float g, float b, float a);
void Model_DrawSkeleton(Model* model);
void Model_DrawPose(Model* model, SkeletonPose* pose, const Matrix4& root, bool axes, bool names);
void Model_DrawWireframe(Model* model, float r, float g, float b, float a);
void Model_DrawBoundingCylinder(Model* model, float r, float g, float b, float a);
void DrawBoxEdges(const float* boxMin, const float* boxMax);
// The heights of the bounding cylinder's rings in drawing order (lowest, highest, then the steps); returns
// how many there are, writing at most maximum.
int ModelCylinderRingHeights(const Model* model, float* heights, int maximum);

struct ModelInstanceSurface : ModelDrawItem
{
    bool ownCopies = false;
    int32_t pass = 1;
    bool vertexBufferBorrowed = true;
    bool indexBufferBorrowed = true;
    uint8_t* vertexCopy = nullptr; // 24 bytes a vertex, as the surface's vertex array
    float* normalCopy = nullptr;
    float* tangentCopy = nullptr;
    float* bitangentCopy = nullptr;
    ModelSurfaceMaterial* materialOverride = nullptr;
};

class ModelInstance
{
  public:
    ModelInstance();
    ~ModelInstance();
    ModelInstance(const ModelInstance&) = delete;
    ModelInstance& operator=(const ModelInstance&) = delete;

    void SetModel(Model* model, bool ownCopies, bool shadowedLighting);
    void Release();
    void ResetState();
    void SetTransform(const Matrix4& matrix);
    void GetBoundingBox(float* boxMin, float* boxMax) const;
    void SetAmbientColor(const Color& color);
    void SetAdditiveColor(const Color& color);
    void SetColorMultiplier(const Color& color);
    void Invalidate() { upToDate = false; }
    void ClearLights() { lights.Empty(); }
    void AddLight(const ModelLight* light) { lights.Add(light); }
    void CopyLighting(const ModelInstance& other);
    void Update(bool upload);
    // A dirty pose's bone matrices as the next skinning makes them, for readers of bones before (or
    // without) the drawing; the pose stays dirty so that the skinning still runs.
    void PoseBones();
    void DrawWireframe(const Color& color);

    // Steps of Update, open to the combined models and tests.
    void UpdateGeometry();
    void Skin();
    void SetupLights();
    void UpdateVertexLighting();
    void UploadBuffers();

    // Colour bytes of vertex v of surface s's copy (0xAARRGGBB).
    uint32_t GetVertexColor(int s, int v) const;
    const float* GetVertexPosition(int s, int v) const;

    Model* model = nullptr;
    Array<ModelInstanceSurface> surfaces;
    SkeletonPose* pose = nullptr;
    float sphereCenter[3] = {0, 0, 0};
    float sphereRadius = 0;
    bool skinningAllowed = true;
    Color ambientColor = {0, 0, 0, 1};
    Color additiveColor = {0, 0, 0, 0};
    Color colorMultiplier = {1, 1, 1, 1};
    Color secondaryColor = {1, 1, 1, 1};
    Array<const ModelLight*> lights;
    bool shadowedLighting = true;
    ModelInstanceLightSetup lightSetup;
    CombinedModel* combinedModel = nullptr;
    bool upToDate = false;
    Matrix4 transform;
    bool ownCopies = false;

  private:
    void InitSurface(int index, bool copies);
    void ReleaseSurface(ModelInstanceSurface& surface);
    void TransformUnposed(ModelInstanceSurface& s);
    void FillBaseColor(ModelInstanceSurface& s);
    void AddLightToVertices(ModelInstanceSurface& s, const ModelLight& light);
    void ApplyColorMultiplier();
    void CreateBuffers();
    void UploadVertices();
};

// Materials are batched together when their tags and texture bitmaps agree.
namespace BatchMaterial
{
bool Equals(const ModelSurfaceMaterial* a, const ModelSurfaceMaterial* b);
}

struct ModelBatch
{
    ShaderEffect* effect = nullptr;
    ModelSurfaceMaterial material;
    Array<ModelInstanceSurface*> surfaces;

    void AddSurface(ModelInstanceSurface* surface) { surfaces.Add(surface); }
};

class ModelBatchQueue
{
  public:
    static const int kPassCount = 5;
    ModelBatchQueue() = default;
    ~ModelBatchQueue();
    ModelBatchQueue(const ModelBatchQueue&) = delete;
    ModelBatchQueue& operator=(const ModelBatchQueue&) = delete;

    void Clear();
    void AddModelInstance(ModelInstance* instance);
    ModelBatch* FindOrCreateBatch(int pass, const ModelSurfaceMaterial* material, ShaderEffect* effect);
    void DrawPass(int pass);

    Array<ModelBatch*> passes[kPassCount];
};

struct CombinedModelPart
{
    uint8_t* vertexData = nullptr;
    int32_t vertexCount = 0;
    uint16_t* indexData = nullptr;
    int32_t indexCount = 0;
    int32_t vertexFill = 0;
    int32_t indexFill = 0;
    cv_vertex_buffer_t* vertexBuffer = nullptr;
    cv_index_buffer_t* indexBuffer = nullptr;
};

class CombinedModel
{
  public:
    static const int kMaxPartVertices = 65534;
    ~CombinedModel();
    void SetModel(Model* m) { model = m; }
    bool MatchesModel(const ModelInstance* instance) const;
    bool CanAddInstance(const ModelInstance* instance) const;
    void AddInstance(ModelInstance* instance);
    void RemoveInstance(ModelInstance* instance);
    void Clear();
    void FreeParts();
    void Compile();
    void DrawPass(int pass);

    int32_t drawnStamp = 0;
    bool dirty = true;
    Array<ModelInstance*> instances;
    float boxMin[3] = {0, 0, 0};
    float boxMax[3] = {0, 0, 0};
    Array<CombinedModelPart*> parts;
    Model* model = nullptr;
    const void* renderer = nullptr;
};

// The groups of a stage. Actors are filed by their callers (who apply the actor rules) through the
// renderer key, the instance and the position.
class CombinedModelList
{
  public:
    ~CombinedModelList() { Clear(); }
    // The cell centre of a coordinate on the 1536-unit grid, halves away from zero.
    static float CellCenter(float coordinate);
    CombinedModel* FindOrCreate(const void* renderer, ModelInstance* instance, const float* position);
    // Files an instance that has a model; returns its group or null.
    CombinedModel* Add(const void* renderer, ModelInstance* instance, const float* position);
    void Remove(ModelInstance* instance);
    void CompileAll();
    // drawCounter: the stage's draw number that visible groups carry as their stamp.
    void DrawPass(int pass, int32_t drawCounter);
    void Clear();

    Array<CombinedModel*> groups;
};
