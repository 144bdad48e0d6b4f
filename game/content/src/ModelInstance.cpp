// Placed model instances: transform, CPU skinning and vertex lighting of their own world-space copies, and
// the vertex buffers those copies are uploaded into.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cv/GeometryBuffers.h"
#include "cv/HighLevelRenderer.h"
#include "content/ModelInstance.h"
#include "cv/MathUtil.h"
#include "cv/Threading.h"
#include "cv/UnsetHook.h"

namespace
{
// Keeps one placed copy of a model ready to draw. Where a surface owns copies, the CPU moves its
// vertices into world space, lights them and writes them to a vertex buffer; other surfaces draw
// from buffers shared with the model. SetModel builds the surfaces, and the setters that follow
// mostly just clear upToDate. Update then does the work in a fixed order: geometry, light setup,
// vertex colours, upload. Each stage reads what the one before it wrote, and a dirty skeleton pose
// also triggers the pass. Settings are looked up through an optional hook, and a setting counts as
// on when that hook is unset.
bool SettingOn(const char* name)
{
    const ModelDrawServices& services = ModelDraw_Services();
    return !CV_HookSet(services.isSettingOn, "ModelDrawServices.isSettingOn") || services.isSettingOn(name);
}

// Matrices are stored row by row with the translation in elements 3, 7 and 11. The input is read
// into locals first, so out may be the same array as p.
void TransformPoint(const Matrix4& m, const float* p, float* out)
{
    const float x = p[0], y = p[1], z = p[2];
    out[0] = m.m[0] * x + m.m[1] * y + m.m[2] * z + m.m[3];
    out[1] = m.m[4] * x + m.m[5] * y + m.m[6] * z + m.m[7];
    out[2] = m.m[8] * x + m.m[9] * y + m.m[10] * z + m.m[11];
}

// Leaves out the translation, as directions need. The result is not renormalised, so any scale in
// the matrix carries over into the length of normals and tangents.
void RotateVector(const Matrix4& m, const float* p, float* out)
{
    const float x = p[0], y = p[1], z = p[2];
    out[0] = m.m[0] * x + m.m[1] * y + m.m[2] * z;
    out[1] = m.m[4] * x + m.m[5] * y + m.m[6] * z;
    out[2] = m.m[8] * x + m.m[9] * y + m.m[10] * z;
}

// A copied vertex takes 24 bytes: position at 0, packed colour at 12, texture coordinates at 16.
// Vertex 2 therefore starts at byte 48. InitSurface and UploadVertices rely on the same layout.
float* VertexPosition(uint8_t* copy, int v)
{
    return (float*)(copy + (size_t)v * 24);
}

uint32_t* VertexColor(uint8_t* copy, int v)
{
    return (uint32_t*)(copy + (size_t)v * 24 + 12);
}

int ClampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Adds f (0..255) times the light's channels to the packed colour, saturating; negative channels darken.
uint32_t AddLightColor(uint32_t packed, float f, const Color& c)
{
    // The product is cut to an integer before the sum, and clamping comes last. With red at 200, f
    // = 127.5 and c.r = 1 the sum is 200 + 127 = 327, stored as 255. The top byte, alpha, passes
    // through unchanged.
    int r = (int)((packed >> 16) & 0xFF) + (int)(f * c.r);
    int g = (int)((packed >> 8) & 0xFF) + (int)(f * c.g);
    int b = (int)(packed & 0xFF) + (int)(f * c.b);
    return (packed & 0xFF000000u) | (uint32_t)ClampByte(r) << 16 | (uint32_t)ClampByte(g) << 8 |
           (uint32_t)ClampByte(b);
}

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float Distance(const float* a, const float* b)
{
    float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(Dot(d, d));
}

bool SelfIlluminated(const ModelSurfaceMaterial* material)
{
    return material != nullptr && material->selfIlluminated;
}

bool HasTag(const ModelSurfaceMaterial* material, const char* word)
{
    return material != nullptr && material->tags.Has(word);
}
} // namespace

ModelInstance::ModelInstance()
{
    ResetState();
}

ModelInstance::~ModelInstance()
{
    Release();
}

// Sets starting values without freeing anything, so it suits the constructor, where nothing is
// owned yet. Release is the one that gives memory back.
void ModelInstance::ResetState()
{
    model = nullptr;
    upToDate = false;
    combinedModel = nullptr;
    skinningAllowed = true;
    ambientColor = {0, 0, 0, 1};
    additiveColor = {0, 0, 0, 0};
    colorMultiplier = {1, 1, 1, 1};
    secondaryColor = {1, 1, 1, 1};
    lights.Empty();
    shadowedLighting = true;
    lightSetup = ModelInstanceLightSetup();
    for (ModelInstanceSurface& s : surfaces)
    {
        s.secondColor = {1, 1, 1, 1};
    }
}

// Frees what the surface owns and leaves borrowed buffers alone, since those belong to the model's
// surface and other instances may be drawing from them.
void ModelInstance::ReleaseSurface(ModelInstanceSurface& s)
{
    delete s.materialOverride;
    free(s.vertexCopy);
    free(s.normalCopy);
    free(s.tangentCopy);
    free(s.bitangentCopy);
    if (s.vertexBuffer != nullptr && !s.vertexBufferBorrowed)
    {
        CVI_DestroyVertexBuffer(s.vertexBuffer);
    }
    if (s.indexBuffer != nullptr && !s.indexBufferBorrowed)
    {
        CVI_DestroyIndexBuffer(s.indexBuffer);
    }
    // Clearing the record drops the freed pointers, so releasing the same surface again does
    // nothing.
    s = ModelInstanceSurface();
}

void ModelInstance::Release()
{
    for (ModelInstanceSurface& s : surfaces)
    {
        ReleaseSurface(s);
    }
    surfaces.Free();
    delete pose;
    pose = nullptr;
    model = nullptr;
    ambientColor = {0, 0, 0, 1};
    additiveColor = {0, 0, 0, 0};
    colorMultiplier = {1, 1, 1, 1};
    secondaryColor = {1, 1, 1, 1};
    lights.Empty();
    shadowedLighting = true;
    combinedModel = nullptr;
    transform = Matrix4::Identity();
}

// Gives the instance a model and resets its colours and lights in every case. Passing the model it
// already has keeps the surfaces, pose and transform, and the copies argument is then ignored.
// Passing null leaves the instance empty.
void ModelInstance::SetModel(Model* newModel, bool copies, bool shadowed)
{
    ambientColor = {0, 0, 0, 1};
    additiveColor = {0, 0, 0, 0};
    colorMultiplier = {1, 1, 1, 1};
    secondaryColor = {1, 1, 1, 1};
    lights.Empty();
    shadowedLighting = shadowed;
    if (newModel == model)
    {
        // The copies were lit with the colours just reset.
        upToDate = false;
        return;
    }
    if (combinedModel != nullptr)
    {
        // Has to happen before Release, which clears combinedModel and would leave this instance
        // registered there.
        combinedModel->RemoveInstance(this);
    }
    Release();
    // Set a second time because Release has just put the flag back to true.
    shadowedLighting = shadowed;
    model = newModel;
    skinningAllowed = model != nullptr;
    if (model == nullptr)
    {
        return;
    }
    // Force the identity through even when the stored matrix already is one, so the sphere follows the model.
    transform.m[0] = 2.0f;
    SetTransform(Matrix4::Identity());
    upToDate = false;
    if (model->skeleton != nullptr)
    {
        // The pose must exist before the surface loop, because InitSurface stores the pose pointer
        // in each surface.
        pose = SkeletonPose::Create(model->skeleton);
    }
    ownCopies = copies;
    for (int i = 0; i < model->surfaces.Count(); ++i)
    {
        surfaces.Add(ModelInstanceSurface());
        InitSurface(i, copies);
    }
}

// Fills one surface record from the model's surface. With copies requested and at least one
// vertex, it allocates world-space arrays; otherwise the surface falls back to shared data. The
// record keeps pointers to this instance's lightSetup and transform, so the instance must stay at
// the same address while its surfaces are in use.
void ModelInstance::InitSurface(int index, bool copies)
{
    ModelInstanceSurface& s = surfaces[index];
    ModelSurface* ms = model->surfaces[index];
    s = ModelInstanceSurface();
    s.lightSetup = &lightSetup;
    s.pose = pose;
    s.surface = ms;
    s.material = ms->material;
    s.pass = ms->material != nullptr ? ms->material->pass : 1;
    s.vertexBuffer = nullptr;
    s.vertexBufferBorrowed = true;
    s.indexBuffer = ms->indexBuffer;
    s.indexBufferBorrowed = true;
    s.ownCopies = copies;
    const int n = ms->vertexCount > 0 ? ms->vertexCount : 0;
    if (copies && n > 0)
    {
        // The vertex buffer that CreateBuffers makes later will belong to this surface, so
        // ReleaseSurface has to destroy it.
        s.vertexBufferBorrowed = false;
        s.normalCopy = (float*)calloc((size_t)n * 3, sizeof(float));
        // Tangent and bitangent copies are made as a pair or not at all. Skin depends on this: it
        // tests tangentCopy alone before clearing both.
        if (ms->tangents != nullptr && ms->bitangents != nullptr)
        {
            s.tangentCopy = (float*)calloc((size_t)n * 3, sizeof(float));
            s.bitangentCopy = (float*)calloc((size_t)n * 3, sizeof(float));
        }
        s.vertexCopy = (uint8_t*)calloc((size_t)n, 24);
        if (ms->vertexArray != nullptr)
        {
            memcpy(s.vertexCopy, ms->vertexArray, (size_t)n * 24);
        }
        else
        {
            // Without a ready-made vertex array the copy is put together from separate streams.
            // Missing positions or texture coordinates stay zero from calloc, and missing colours
            // become opaque white.
            for (int v = 0; v < n; ++v)
            {
                float* p = VertexPosition(s.vertexCopy, v);
                if (ms->positions)
                {
                    memcpy(p, ms->positions + v * 3, 12);
                }
                *VertexColor(s.vertexCopy, v) = ms->colors ? ms->colors[v] : 0xFFFFFFFFu;
                if (ms->textureCoordinates)
                {
                    // Four floats past the position is byte 16, just after the colour.
                    memcpy(p + 4, ms->textureCoordinates + v * 2, 8);
                }
            }
        }
    }
    else
    {
        s.ownCopies = false;
    }
    s.secondColor = {1, 1, 1, 1};
    const bool skinned = ms->IsSkinned();
    // Null means the vertices reach the renderer already in world space, either from the copies or
    // through bones rooted at the transform. Passing the matrix as well would apply the placement
    // twice.
    s.worldTransform = (skinned || s.ownCopies) ? nullptr : &transform;
    s.effect = FindMaterialShaderEffect(s.material, skinned, !s.ownCopies);
}

// Ignores a matrix whose elements all lie within 0.001 of the stored one, which avoids redoing
// skinning and lighting for tiny changes. The comparison is with the last accepted matrix, so slow
// drift still gets through: at 0.0004 per call, the third call differs by 0.0012 and is taken.
void ModelInstance::SetTransform(const Matrix4& matrix)
{
    bool same = true;
    for (int i = 0; i < 16; ++i)
    {
        if (std::fabs(matrix.m[i] - transform.m[i]) > 0.001f)
        {
            same = false;
            break;
        }
    }
    if (same)
    {
        return;
    }
    if (pose != nullptr)
    {
        // The transform is the root of the skeleton, so moving the instance makes the skinned
        // vertices stale too.
        pose->dirty = true;
    }
    transform = matrix;
    upToDate = false;
    if (model != nullptr)
    {
        TransformPoint(transform, model->sphereCenter, sphereCenter);
        // The length of the first column is used as the scale for the whole sphere, which fits
        // matrices that scale evenly. A uniform scale of 2 doubles the radius.
        const float c[3] = {transform.m[0], transform.m[4], transform.m[8]};
        sphereRadius = model->sphereRadius * std::sqrt(Dot(c, c));
    }
}

// Returns the axis-aligned world box around the model's transformed bounds. It uses the model's
// stored bounds, not the posed vertices. Without a model or surfaces both corners are zero.
void ModelInstance::GetBoundingBox(float* boxMin, float* boxMax) const
{
    if (model == nullptr || surfaces.Count() == 0)
    {
        for (int k = 0; k < 3; ++k)
        {
            boxMin[k] = boxMax[k] = 0.0f;
        }
        return;
    }
    float centre[3];
    float half[3];
    for (int k = 0; k < 3; ++k)
    {
        centre[k] = (model->boundsMin[k] + model->boundsMax[k]) * 0.5f;
        half[k] = (model->boundsMax[k] - model->boundsMin[k]) * 0.5f;
    }
    float c[3];
    TransformPoint(transform, centre, c);
    for (int r = 0; r < 3; ++r)
    {
        // Each world half extent sums the absolute matrix row times the local half extents, which
        // gives the same box as transforming all eight corners. For half extents 1, 2, 3 turned 90
        // degrees about z, the result is 2, 1, 3.
        float e = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            e += std::fabs(transform.m[r * 4 + k]) * half[k];
        }
        boxMin[r] = c[r] - e;
        boxMax[r] = c[r] + e;
    }
}

void ModelInstance::SetAmbientColor(const Color& color)
{
    ambientColor = color;
    upToDate = false;
}

void ModelInstance::SetAdditiveColor(const Color& color)
{
    additiveColor = color;
    upToDate = false;
}

void ModelInstance::SetColorMultiplier(const Color& color)
{
    colorMultiplier = color;
    upToDate = false;
}

void ModelInstance::CopyLighting(const ModelInstance& other)
{
    ambientColor = other.ambientColor;
    additiveColor = other.additiveColor;
    colorMultiplier = other.colorMultiplier;
    secondaryColor = other.secondaryColor;
    lights = other.lights;
    shadowedLighting = other.shadowedLighting;
    lightSetup = other.lightSetup;
}

// Brings copies, colours and buffers up to date, and returns at once when nothing has changed.
// Geometry must come before lighting, which reads the world-space positions and normals as well as
// the base colour prepared by SetupLights.
void ModelInstance::Update(bool upload)
{
    if (pose != nullptr && pose->dirty)
    {
        // The pose can be marked dirty without going through this class's setters, so its flag is
        // checked separately.
        upToDate = false;
    }
    if (upToDate)
    {
        return;
    }
    upToDate = true;
    UpdateGeometry();
    UpdateVertexLighting();
    if (!upload)
    {
        return;
    }
    if (CV_Threading_IsMainThread())
    {
        UploadBuffers();
    }
    else
    {
        // Buffers are written on the main thread only. Clearing the flag makes a later main-thread
        // call run the pass again and upload.
        upToDate = false;
    }
}

// Places a surface rigidly by the instance transform. It always starts from the model's source
// arrays, never from the copies, so repeated updates do not pile up. Skin also uses it for
// surfaces without per-vertex weights.
void ModelInstance::TransformUnposed(ModelInstanceSurface& s)
{
    ModelSurface* ms = s.surface;
    if (!s.ownCopies || s.vertexCopy == nullptr || ms->positions == nullptr)
    {
        return;
    }
    for (int v = 0; v < ms->vertexCount; ++v)
    {
        TransformPoint(transform, ms->positions + v * 3, VertexPosition(s.vertexCopy, v));
        if (ms->normals)
        {
            RotateVector(transform, ms->normals + v * 3, s.normalCopy + v * 3);
        }
        if (s.tangentCopy && ms->tangents)
        {
            RotateVector(transform, ms->tangents + v * 3, s.tangentCopy + v * 3);
        }
        if (s.bitangentCopy && ms->bitangents)
        {
            RotateVector(transform, ms->bitangents + v * 3, s.bitangentCopy + v * 3);
        }
    }
}

// An instance with a pose is moved only through Skin; if skinning is off, its copies keep their
// previous contents. Light setup is refreshed on both paths.
void ModelInstance::UpdateGeometry()
{
    if (pose != nullptr)
    {
        if (skinningAllowed && SettingOn("enabled_skinning"))
        {
            Skin();
        }
    }
    else
    {
        for (ModelInstanceSurface& s : surfaces)
        {
            TransformUnposed(s);
        }
    }
    SetupLights();
}

// Refreshes the bones for the current transform without touching any vertex copies. It does not
// write the dirty flag itself, whereas Skin clears it once the vertices are done.
void ModelInstance::PoseBones()
{
    if (pose == nullptr || !pose->dirty || model == nullptr)
    {
        return;
    }
    pose->skeleton = model->skeleton;
    pose->SetRootTransform(transform);
}

// Blends each vertex from the bones that influence it. The weight list holds one record per vertex
// and bone pair, in any order, and each record adds its share to the copies. Does nothing unless
// the pose is dirty and has bones.
void ModelInstance::Skin()
{
    if (pose == nullptr || pose->bones.Count() == 0 || !pose->dirty || model == nullptr)
    {
        return;
    }
    upToDate = false;
    pose->skeleton = model->skeleton;
    pose->dirty = true;
    pose->SetRootTransform(transform);
    for (ModelInstanceSurface& s : surfaces)
    {
        ModelSurface* ms = s.surface;
        if (!s.ownCopies || s.vertexCopy == nullptr || ms->positions == nullptr)
        {
            continue;
        }
        // Surfaces with no weights, or marked as following a single bone, move rigidly with the
        // instance.
        if (ms->vertexWeights == nullptr || ms->vertexWeightCount <= 0 || ms->singleBone)
        {
            TransformUnposed(s);
            continue;
        }
        const int n = ms->vertexCount;
        for (int v = 0; v < n; ++v)
        {
            // The weight loop below only adds, so last pass's sums must be cleared. Only the 12
            // position bytes are zeroed, which keeps colour and texture coordinates.
            memset(VertexPosition(s.vertexCopy, v), 0, 12);
        }
        memset(s.normalCopy, 0, (size_t)n * 12);
        if (s.tangentCopy)
        {
            memset(s.tangentCopy, 0, (size_t)n * 12);
            memset(s.bitangentCopy, 0, (size_t)n * 12);
        }
        for (int w = 0; w < ms->vertexWeightCount; ++w)
        {
            const VertexWeight& vw = ms->vertexWeights[w];
            // Records pointing past the bone list or the vertex count are dropped, and their
            // weight is not shared out among the others.
            if (vw.boneIndex >= pose->bones.Count() || vw.vertexIndex >= n)
            {
                continue;
            }
            const Matrix4& skin = pose->bones[vw.boneIndex].skin;
            const int v = vw.vertexIndex;
            float t[3];
            float* p = VertexPosition(s.vertexCopy, v);
            TransformPoint(skin, ms->positions + v * 3, t);
            for (int k = 0; k < 3; ++k)
            {
                // Weights are used as given, so those of one vertex should sum to 1. With weights
                // 0.25 and 0.75 on bones that place it at x = 4 and x = 8, the vertex lands at 1 +
                // 6 = 7.
                p[k] += vw.weight * t[k];
            }
            if (ms->normals)
            {
                RotateVector(skin, ms->normals + v * 3, t);
                for (int k = 0; k < 3; ++k)
                {
                    s.normalCopy[v * 3 + k] += vw.weight * t[k];
                }
            }
            if (s.tangentCopy && ms->tangents && ms->bitangents)
            {
                RotateVector(skin, ms->tangents + v * 3, t);
                for (int k = 0; k < 3; ++k)
                {
                    s.tangentCopy[v * 3 + k] += vw.weight * t[k];
                }
                RotateVector(skin, ms->bitangents + v * 3, t);
                for (int k = 0; k < 3; ++k)
                {
                    s.bitangentCopy[v * 3 + k] += vw.weight * t[k];
                }
            }
        }
    }
    pose->dirty = false;
}

// Packs the instance's colours and lights into the block that every surface points to.
// FillBaseColor takes the base colour from it, so it must run before vertex lighting.
void ModelInstance::SetupLights()
{
    lightSetup.baseColor = {ambientColor.r + additiveColor.r, ambientColor.g + additiveColor.g,
                            ambientColor.b + additiveColor.b, ambientColor.a + additiveColor.a};
    lightSetup.colorMultiplier = colorMultiplier;
    lightSetup.secondaryColor = secondaryColor;
    lightSetup.lightCount = 0;
    for (const ModelLight* light : lights)
    {
        // The block has room for eight lights, and the first eight non-null ones win. Vertex
        // lighting walks the full list and has no such limit.
        if (lightSetup.lightCount >= 8)
        {
            break;
        }
        if (light == nullptr)
        {
            continue;
        }
        // Each entry is eight floats: position, radius, colour already multiplied by intensity,
        // and the colour's alpha.
        float* e = lightSetup.lights[lightSetup.lightCount++];
        e[0] = light->position[0];
        e[1] = light->position[1];
        e[2] = light->position[2];
        e[3] = light->radius;
        e[4] = light->color.r * light->intensity;
        e[5] = light->color.g * light->intensity;
        e[6] = light->color.b * light->intensity;
        e[7] = light->color.a;
    }
}

// Adds one light to the vertex colours already in the copy. Ground-style surfaces take a looked-up
// colour instead, and self-illuminated ones are left as filled.
void ModelInstance::AddLightToVertices(ModelInstanceSurface& s, const ModelLight& light)
{
    ModelSurface* ms = s.surface;
    const int n = ms->vertexCount;
    if (HasTag(s.material, "GROUND_TEXTURE") || HasTag(s.material, "POINT_NORMALS_UP"))
    {
        const ModelDrawServices& services = ModelDraw_Services();
        if (!CV_HookSet(services.getGroundLightColor, "ModelDrawServices.getGroundLightColor"))
        {
            return;
        }
        for (int v = 0; v < n; ++v)
        {
            const float* p = VertexPosition(s.vertexCopy, v);
            Color c;
            // The lookup replaces the vertex colour rather than adding to it, and uses only the
            // world x and y. Where it finds nothing, the colour stays as it was.
            if (services.getGroundLightColor(p[0], p[1], &c))
            {
                *VertexColor(s.vertexCopy, v) = PackModelColor(c.r, c.g, c.b, c.a);
            }
        }
        return;
    }
    if (SelfIlluminated(s.material))
    {
        return;
    }
    const float* L = light.position;
    const float R = light.radius;
    const Color& c = light.color;
    if (light.type == ModelLight::TYPE_POINT)
    {
        // Skips the surface when the light's sphere does not reach the model's sphere. The radius
        // test is written as a negation so that it rejects NaN as well as zero, since R is a
        // divisor below.
        if (Distance(L, sphereCenter) > R + sphereRadius || !(R > 0.0f))
        {
            return;
        }
        // Shadow tests apply only to instances without a pose, and only if the light, the setting
        // and the instance all allow them.
        const bool shadowed = pose == nullptr && s.ownCopies && light.castsShadows &&
                              SettingOn("cast_static_shadows_on_actors") && shadowedLighting;
        const bool darkening = c.r < 0.0f || c.g < 0.0f || c.b < 0.0f;
        const ModelDrawServices& services = ModelDraw_Services();
        for (int v = 0; v < n; ++v)
        {
            const float* V = VertexPosition(s.vertexCopy, v);
            const float* N = s.normalCopy + v * 3;
            float D[3] = {L[0] - V[0], L[1] - V[1], L[2] - V[2]};
            const float d = std::sqrt(Dot(D, D));
            // Twice the cosine between the normal and the direction to the light, so with unit
            // normals the surface term reaches 1 at 60 degrees. A vertex exactly at the light gets
            // 0 instead of a division by zero.
            const float k = d > 0.0f ? std::fmax(2.0f * Dot(N, D) / d, 0.0f) : 0.0f;
            uint32_t* color = VertexColor(s.vertexCopy, v);
            if (shadowed)
            {
                // Vertices facing away would gain nothing, so they skip the shadow query.
                if (k < 0.001f)
                {
                    continue;
                }
                // The query runs only for vertices clearly facing the light. Those with k between
                // 0.001 and 0.5 are lit without it, and so are all of them when the hook is unset.
                if (k > 0.5f && services.isVertexShadowed != nullptr &&
                    services.isVertexShadowed(this, &light, V))
                {
                    continue;
                }
                *color = AddLightColor(*color, Clamp01((R - d) * k / R) * 255.0f, c);
            }
            else if (!darkening)
            {
                *color = AddLightColor(*color, Clamp01(k * (R - d) / R) * 255.0f, c);
            }
            else
            {
                *color = AddLightColor(*color, Clamp01((R - d) / R) * 255.0f, c);
            }
        }
    }
    else if (light.type == ModelLight::TYPE_DIRECTIONAL)
    {
        for (int v = 0; v < n; ++v)
        {
            const float* N = s.normalCopy + v * 3;
            // The direction points the way the light travels, so a normal facing against it gets
            // full strength. Distance plays no part.
            const float f = std::fmax(-Dot(N, light.direction), 0.0f) * 255.0f;
            uint32_t* color = VertexColor(s.vertexCopy, v);
            *color = AddLightColor(*color, f > 255.0f ? 255.0f : f, c);
        }
    }
    else if (light.type == ModelLight::TYPE_SPOT)
    {
        const float S = light.spotLength;
        if (Distance(L, sphereCenter) > R + sphereRadius || !(R > 0.0f) || !(S > 0.0f))
        {
            return;
        }
        const float* U = light.direction;
        for (int v = 0; v < n; ++v)
        {
            const float* V = VertexPosition(s.vertexCopy, v);
            const float* N = s.normalCopy + v * 3;
            float D[3] = {L[0] - V[0], L[1] - V[1], L[2] - V[2]};
            const float d = std::sqrt(Dot(D, D));
            float offset[3] = {D[0] - S * 0.5f * U[0], D[1] - S * 0.5f * U[1], D[2] - S * 0.5f * U[2]};
            // With a unit direction U this is the vertex-to-light vector measured along U, minus
            // half of S.
            const float e = Dot(U, offset);
            if (e > S * 0.25f)
            {
                continue;
            }
            const float k = d > 0.0f ? std::fmax(2.0f * Dot(N, D) / d, 0.0f) : 0.0f;
            // The extra factor is 1 while e is zero or less and fades to 0 at a quarter of S. For
            // S = 8, e = 1 gives 0.5, e = 2 gives 0, and larger values were skipped above.
            const float f = Clamp01((R - d) * Clamp01(1.0f - 4.0f * e / S) * k / R) * 255.0f;
            uint32_t* color = VertexColor(s.vertexCopy, v);
            *color = AddLightColor(*color, f, c);
        }
    }
}

// Overwrites every vertex colour, which stops light from earlier passes building up.
// Self-illuminated surfaces become white.
void ModelInstance::FillBaseColor(ModelInstanceSurface& s)
{
    const uint32_t fill = SelfIlluminated(s.material)
                              ? 0xFFFFFFFFu
                              : PackModelColor(lightSetup.baseColor.r, lightSetup.baseColor.g,
                                               lightSetup.baseColor.b, lightSetup.baseColor.a);
    for (int v = 0; v < s.surface->vertexCount; ++v)
    {
        *VertexColor(s.vertexCopy, v) = fill;
    }
}

// Scales the lit colours in place, so it must run once per fill; a second run would multiply
// again. Products are truncated and clamped: 255 at 0.5 becomes 127, and factors above 1 saturate.
void ModelInstance::ApplyColorMultiplier()
{
    const Color& m = colorMultiplier;
    const bool rgbFull = m.r > 0.999f && m.g > 0.999f && m.b > 0.999f;
    if (rgbFull && m.a > 0.999f)
    {
        return;
    }
    for (ModelInstanceSurface& s : surfaces)
    {
        if (!s.ownCopies || s.vertexCopy == nullptr || SelfIlluminated(s.material))
        {
            continue;
        }
        for (int v = 0; v < s.surface->vertexCount; ++v)
        {
            uint32_t* color = VertexColor(s.vertexCopy, v);
            const uint32_t p = *color;
            uint32_t a = (uint32_t)ClampByte((int)((float)(p >> 24) * m.a));
            // When only alpha changes, the colour channels are kept bit for bit.
            if (rgbFull)
            {
                *color = (p & 0x00FFFFFFu) | a << 24;
            }
            else
            {
                uint32_t r = (uint32_t)ClampByte((int)((float)((p >> 16) & 0xFF) * m.r));
                uint32_t g = (uint32_t)ClampByte((int)((float)((p >> 8) & 0xFF) * m.g));
                uint32_t b = (uint32_t)ClampByte((int)((float)(p & 0xFF) * m.b));
                *color = a << 24 | r << 16 | g << 8 | b;
            }
        }
    }
}

// Recomputes the colours of all owned copies: base fill, then each light, then the multiplier.
// With lighting turned off the colours stay as they are, multiplier included.
void ModelInstance::UpdateVertexLighting()
{
    if (!SettingOn("enabled_lighting"))
    {
        return;
    }
    for (ModelInstanceSurface& s : surfaces)
    {
        if (!s.ownCopies || s.vertexCopy == nullptr)
        {
            continue;
        }
        FillBaseColor(s);
        for (const ModelLight* light : lights)
        {
            if (light != nullptr)
            {
                AddLightToVertices(s, *light);
            }
        }
    }
    ApplyColorMultiplier();
    // Foliage takes its alpha back from the model's own vertex colours. This comes after the
    // multiplier, so neither the base colour nor the multiplier affects that alpha.
    for (ModelInstanceSurface& s : surfaces)
    {
        if (!s.ownCopies || s.vertexCopy == nullptr || s.surface->colors == nullptr ||
            !HasTag(s.material, "FOLIAGE"))
        {
            continue;
        }
        for (int v = 0; v < s.surface->vertexCount; ++v)
        {
            uint32_t* color = VertexColor(s.vertexCopy, v);
            *color = (*color & 0x00FFFFFFu) | (s.surface->colors[v] & 0xFF000000u);
        }
    }
}

// Rewrites the existing buffers when they all fit, otherwise rebuilds the whole set. One surface
// with a missing buffer, another vertex count or another format is enough to force the rebuild.
void ModelInstance::UploadBuffers()
{
    bool usable = surfaces.Count() > 0;
    for (ModelInstanceSurface& s : surfaces)
    {
        const uint32_t wanted = GetShaderEffectVertexFormat(s.effect);
        // A wanted format of 0 means the effect declares none, so any existing format is accepted.
        if (s.vertexBuffer == nullptr || s.vertexBuffer->count != s.surface->vertexCount ||
            (wanted != 0 && s.vertexBuffer->format != wanted))
        {
            usable = false;
            break;
        }
    }
    if (usable)
    {
        UploadVertices();
        return;
    }
    for (ModelInstanceSurface& s : surfaces)
    {
        if (s.vertexBuffer != nullptr && !s.vertexBufferBorrowed)
        {
            CVI_DestroyVertexBuffer(s.vertexBuffer);
        }
        s.vertexBuffer = nullptr;
    }
    CreateBuffers();
}

// Expects the old owned vertex buffers to be destroyed already, as UploadBuffers does, because it
// overwrites the pointers.
void ModelInstance::CreateBuffers()
{
    for (ModelInstanceSurface& s : surfaces)
    {
        ModelSurface* ms = s.surface;
        if (ms->indexBuffer == nullptr)
        {
            // The index buffer lives on the model's surface and is built by the first instance
            // that needs it; later ones borrow it.
            ms->UpdateBuffers();
        }
        s.indexBuffer = ms->indexBuffer;
        s.indexBufferBorrowed = true;
        const uint32_t declared = GetShaderEffectVertexFormat(s.effect);
        const uint32_t format = declared != 0 ? declared : 7;
        if (!s.ownCopies)
        {
            s.vertexBuffer = Model::GetVertexBufferForVertexFormat(ms, format);
            s.vertexBufferBorrowed = true;
        }
        else if (ms->vertexCount > 0)
        {
            // Only format 7 matches the 24-byte layout of the copy, so only then can the copy
            // serve as initial data. Other formats start without data and rely on UploadVertices.
            s.vertexBuffer = CVI_CreateVertexBuffer(format, format == 7 ? s.vertexCopy : nullptr,
                                                    ms->vertexCount, model->skeleton != nullptr ? 1 : 4);
            s.vertexBufferBorrowed = false;
        }
    }
    UploadVertices();
}

void ModelInstance::UploadVertices()
{
    for (ModelInstanceSurface& s : surfaces)
    {
        // Shared buffers are skipped, since writing one instance's world-space vertices there
        // would change every other user of the model.
        if (!s.ownCopies || s.vertexBuffer == nullptr || s.vertexCopy == nullptr)
        {
            continue;
        }
        if (!CVI_LockVertexBuffer(s.vertexBuffer))
        {
            continue;
        }
        // The smaller count keeps the write inside the buffer and the read inside the copy.
        const int n =
            s.surface->vertexCount < s.vertexBuffer->count ? s.surface->vertexCount : s.vertexBuffer->count;
        uint8_t* out = s.vertexBuffer->data;
        if (out != nullptr && s.vertexBuffer->format == 7)
        {
            memcpy(out, s.vertexCopy, (size_t)n * 24);
        }
        else if (out != nullptr && s.vertexBuffer->format == 111)
        {
            // Surfaces copied without tangents write zero tangent frames.
            static const float zero[3] = {0, 0, 0};
            for (int v = 0; v < n; ++v)
            {
                // Format 111 uses 60 bytes per vertex: the 24-byte copy followed by normal,
                // tangent and bitangent at 12 bytes each. Vertex 2 is read from byte 48 and
                // written at byte 120.
                uint8_t* o = out + (size_t)v * 60;
                memcpy(o, s.vertexCopy + (size_t)v * 24, 24);
                memcpy(o + 24, s.normalCopy + v * 3, 12);
                memcpy(o + 36, s.tangentCopy ? s.tangentCopy + v * 3 : zero, 12);
                memcpy(o + 48, s.bitangentCopy ? s.bitangentCopy + v * 3 : zero, 12);
            }
        }
        CVI_UnlockVertexBuffer(s.vertexBuffer);
    }
}

// Draws the model's own geometry rather than the copies, so the transform has to be pushed around
// the call and popped afterwards.
void ModelInstance::DrawWireframe(const Color& color)
{
    if (model == nullptr)
    {
        return;
    }
    HighLevelRenderer::PushWorldTransform(&transform);
    Model_DrawWireframe(model, color.r, color.g, color.b, color.a);
    HighLevelRenderer::PopWorldTransform();
}

// Valid only for a surface that owns copies, with both indices in range; nothing is checked here.
uint32_t ModelInstance::GetVertexColor(int s, int v) const
{
    return *VertexColor(surfaces[s].vertexCopy, v);
}

// Returns a pointer into the copy itself, with the same preconditions as GetVertexColor. It
// becomes invalid when the surfaces are released, and its contents change with the next geometry
// update.
const float* ModelInstance::GetVertexPosition(int s, int v) const
{
    return VertexPosition(surfaces[s].vertexCopy, v);
}
