// Draw states of whole models, the shared effect hooks and the debug drawings of models.
#include <cmath>
#include <cstring>

#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "content/ModelInstance.h"
#include "cv/ShaderTable.h"
#include "cv/UnsetHook.h"

namespace
{
// Starts with every hook null. The drawing code tests each hook before calling it, so models can
// be handled before any services are set.
ModelDrawServices g_drawServices = {};
}

// Copies the table, so the caller's struct need not live on. Null resets every hook to unset.
void ModelDraw_SetServices(const ModelDrawServices* services)
{
    g_drawServices = services != nullptr ? *services : ModelDrawServices{};
}

const ModelDrawServices& ModelDraw_Services()
{
    return g_drawServices;
}

// Returns null when the material, the services or the hook is missing. SelectShaderEffects and
// ModelSurface_Draw take null to mean that there is nothing to draw with.
ShaderEffect* FindMaterialShaderEffect(ModelSurfaceMaterial* material, bool skinned, bool lit)
{
    const ModelServices* services = Model_GetServices();
    if (material == nullptr || services == nullptr ||
        !CV_HookSet(services->findMaterialEffect, "ModelServices.findMaterialEffect"))
    {
        return nullptr;
    }
    return services->findMaterialEffect(material, skinned, lit);
}

// A result of 0 means the format is not known. ModelBatchQueue::DrawPass then accepts any vertex
// buffer, while the draw states fall back to format 7.
uint32_t GetShaderEffectVertexFormat(const ShaderEffect* effect)
{
    const ModelServices* services = Model_GetServices();
    if (effect == nullptr || services == nullptr ||
        !CV_HookSet(services->getEffectVertexFormat, "ModelServices.getEffectVertexFormat"))
    {
        return 0;
    }
    return services->getEffectVertexFormat(effect);
}

// Packs alpha in the top byte, then red, green and blue. (1, 0.5, 0, 1) gives 0xFFFF7F00, since
// 0.5 * 255 = 127.5 is cut down to 127.
uint32_t PackModelColor(float r, float g, float b, float a)
{
    auto channel = [](float v) -> uint32_t
    {
        float f = v * 255.0f;
        // Written as a negated test so that NaN also ends up as 0; converting NaN to an integer
        // would be undefined.
        if (!(f > 0.0f))
        {
            return 0;
        }
        return f >= 255.0f ? 255u : (uint32_t)f;
    };
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// ---- draw states

void ModelDrawState::Init(Model* boundModel, SkeletonPose* boundPose)
{
    lighting = ModelInstanceLightSetup();
    worldMatrix = Matrix4::Identity();
    itemCount = 0;
    model = boundModel;
    pose = boundPose;
    if (model == nullptr)
    {
        return;
    }
    // Stops at kMaxItems. Model_Draw insists on one item for each surface, so a model with more
    // surfaces than that is not drawn through this state.
    for (int i = 0; i < model->surfaces.Count() && itemCount < kMaxItems; ++i)
    {
        ModelSurface* surface = model->surfaces[i];
        ModelDrawStateItem& item = items[itemCount++];
        item = ModelDrawStateItem();
        // The transform and the light setup are addresses of this state's own members: one change
        // to worldMatrix or lighting reaches all the items. The items are therefore valid only
        // while this object stays alive and in place.
        item.worldTransform = &worldMatrix;
        item.surface = surface;
        item.material = surface->material;
        item.effect = surface->material != nullptr ? surface->material->defaultEffect : nullptr;
        item.lightSetup = &lighting;
        item.pose = pose;
        item.vertexBuffer = surface->currentVertexBuffer;
        item.indexBuffer = surface->indexBuffer;
        item.owner = this;
    }
}

void ModelDrawState::SelectShaderEffects(bool lit)
{
    for (int i = 0; i < itemCount; ++i)
    {
        ModelDrawStateItem& item = items[i];
        // A bound pose is what asks for the skinned variant of the effect.
        item.effect = FindMaterialShaderEffect(item.material, pose != nullptr, lit);
        if (item.effect != nullptr)
        {
            uint32_t format = GetShaderEffectVertexFormat(item.effect);
            // The vertex buffer has to match the chosen effect, so it is looked up again each time
            // the effect changes.
            item.vertexBuffer = Model::GetVertexBufferForVertexFormat(item.surface, format != 0 ? format : 7);
        }
        else
        {
            item.vertexBuffer = nullptr;
        }
        item.indexBuffer = item.surface->indexBuffer;
    }
}

void ModelDrawState::SelectShaderEffectsWithTags(bool lit, const MaterialTags& tags)
{
    // Remember each material's own words so that the added ones leave no trace.
    Array<MaterialTags> saved;
    for (int i = 0; i < itemCount; ++i)
    {
        MaterialTags own;
        if (items[i].material != nullptr)
        {
            own = items[i].material->tags;
            for (const String& word : tags.words)
            {
                items[i].material->tags.Add(word.CStr());
            }
        }
        // Also added, empty, for an item without a material, so that saved[i] always belongs to
        // items[i].
        saved.Add(own);
    }
    // The effect lookup is given only the material, so the extra words have to be in its tags
    // while this runs.
    SelectShaderEffects(lit);
    for (int i = 0; i < itemCount; ++i)
    {
        if (items[i].material != nullptr)
        {
            items[i].material->tags = saved[i];
        }
    }
}

// Brings the items up to date after a surface has changed. It also puts back each material's
// default effect, so a choice made by SelectShaderEffects has to be made again afterwards.
void ModelDrawState::UpdateSurfaces()
{
    for (int i = 0; i < itemCount; ++i)
    {
        ModelDrawStateItem& item = items[i];
        ModelSurface* surface = item.surface;
        // Comes before the buffer pointers are copied below, so that the items pick up the
        // refreshed ones.
        surface->UpdateBuffers();
        item.material = surface->material;
        item.effect = surface->material != nullptr ? surface->material->defaultEffect : nullptr;
        item.vertexBuffer = surface->currentVertexBuffer;
        item.indexBuffer = surface->indexBuffer;
    }
}

void ModelDrawState::Draw()
{
    Model_Draw(model, this);
}

void Model_Draw(Model* model, ModelDrawState* state)
{
    // Items and surfaces are paired by index, so a state whose count no longer matches the model
    // draws nothing instead of mixing them up.
    if (model == nullptr || state == nullptr || state->itemCount == 0 ||
        state->itemCount != model->surfaces.Count())
    {
        return;
    }
    for (int i = 0; i < state->itemCount; ++i)
    {
        ModelSurface_Draw(model->surfaces[i], &state->items[i]);
    }
}

void ModelSurface_Draw(ModelSurface* surface, ModelDrawItem* item)
{
    if (surface == nullptr || item == nullptr)
    {
        return;
    }
    // Buffers are built on first use, so a surface that was never drawn needs no earlier call.
    if (surface->indexBuffer == nullptr)
    {
        surface->UpdateBuffers();
    }
    ShaderEffect* effect = item->effect;
    if (effect == nullptr)
    {
        return;
    }
    // Can only be chosen once the effect is known, because the effect decides the vertex format.
    if (surface->currentVertexBuffer == nullptr)
    {
        uint32_t format = GetShaderEffectVertexFormat(effect);
        surface->currentVertexBuffer =
            Model::GetVertexBufferForVertexFormat(surface, format != 0 ? format : 7);
    }
    if (CV_HookSet(g_drawServices.bindEffect, "ModelDrawServices.bindEffect"))
    {
        g_drawServices.bindEffect(effect);
    }
    if (CV_HookSet(g_drawServices.bindTextures, "ModelDrawServices.bindTextures"))
    {
        g_drawServices.bindTextures(effect, item->material);
    }
    if (CV_HookSet(g_drawServices.setObjectUniforms, "ModelDrawServices.setObjectUniforms"))
    {
        g_drawServices.setObjectUniforms(effect, item);
    }
    if (CV_HookSet(g_drawServices.render, "ModelDrawServices.render"))
    {
        g_drawServices.render(effect, item);
    }
    // Unbinds the shader so that whatever is drawn next does not run with this surface's effect.
    CV_Graphics_SetShader(nullptr);
}

// ---- debug drawings

namespace
{
void Line(const float* a, const float* b, uint32_t color)
{
    cv_vertex_2d_t v[2] = {{a[0], a[1], a[2], color, 0, 0}, {b[0], b[1], b[2], color, 0, 0}};
    CV_Graphics_DrawLineVertices(v);
}

void LineAlong(const float* from, float x, float y, float z, float length, uint32_t color)
{
    float to[3] = {from[0] + x * length, from[1] + y * length, from[2] + z * length};
    Line(from, to, color);
}

// The position sits in elements 3, 7 and 11, the last column of a matrix stored row by row. For
// the same reason the x axis is read from 0, 4 and 8 in the drawings below.
void Translation(const Matrix4& m, float* out)
{
    out[0] = m.m[3];
    out[1] = m.m[7];
    out[2] = m.m[11];
}
} // namespace

void DrawBoxEdges(const float* boxMin, const float* boxMax)
{
    float corners[8][3];
    for (int i = 0; i < 8; ++i)
    {
        // The bits of i choose the side on each axis: corner 5 is binary 101, so maximum x,
        // minimum y and maximum z.
        corners[i][0] = (i & 1) ? boxMax[0] : boxMin[0];
        corners[i][1] = (i & 2) ? boxMax[1] : boxMin[1];
        corners[i][2] = (i & 4) ? boxMax[2] : boxMin[2];
    }
    for (int a = 0; a < 8; ++a)
    {
        for (int b = 0; b < 8; ++b)
        {
            if (a == b)
            {
                continue;
            }
            int same = 0;
            for (int k = 0; k < 3; ++k)
            {
                same += std::fabs(corners[a][k] - corners[b][k]) <= 0.000001f ? 1 : 0;
            }
            // Two corners form an edge when they differ along one axis only. Both orders of a pair
            // are visited, so each edge is drawn twice.
            if (same == 2)
            {
                Line(corners[a], corners[b], 0xFFFFFFFFu);
            }
        }
    }
}

void Model_DrawBoundingBox(Model* model)
{
    if (model == nullptr)
    {
        return;
    }
    CV_Graphics_SetRenderStateValue(1, 0);
    DrawBoxEdges(model->boundsMin, model->boundsMax);
}

void Model_DrawNormals(Model* model, float r, float g, float b, float a)
{
    if (model == nullptr)
    {
        return;
    }
    CV_Graphics_SetRenderStateValue(1, 0);
    uint32_t color = PackModelColor(r, g, b, a);
    for (ModelSurface* s : model->surfaces)
    {
        if (s->positions == nullptr || s->normals == nullptr)
        {
            continue;
        }
        for (int v = 0; v < s->vertexCount; ++v)
        {
            const float* p = s->positions + v * 3;
            const float* n = s->normals + v * 3;
            LineAlong(p, n[0], n[1], n[2], 16.0f, color);
            if (s->tangents)
            {
                const float* t = s->tangents + v * 3;
                LineAlong(p, t[0], t[1], t[2], 8.0f, color);
            }
            if (s->bitangents)
            {
                const float* t = s->bitangents + v * 3;
                LineAlong(p, t[0], t[1], t[2], 8.0f, color);
            }
        }
    }
}

void Model_DrawSkeleton(Model* model)
{
    if (model == nullptr || model->skeleton == nullptr || model->skeleton->bones.Count() == 0)
    {
        return;
    }
    CV_Graphics_SetRenderStateValue(1, 0);
    Skeleton* skeleton = model->skeleton;
    for (const SkeletonBone& bone : skeleton->bones)
    {
        float p[3];
        Translation(bone.bind, p);
        const float* m = bone.bind.m;
        LineAlong(p, m[0], m[4], m[8], 8.0f, 0xFFFF0000u);
        LineAlong(p, m[1], m[5], m[9], 8.0f, 0xFF00FF00u);
        LineAlong(p, m[2], m[6], m[10], 8.0f, 0xFF0000FFu);
    }
    for (const SkeletonBone& bone : skeleton->bones)
    {
        // A bone without a parent has a negative index and gets no connecting line.
        if (bone.parentIndex >= 0 && bone.parentIndex < skeleton->bones.Count())
        {
            float p[3];
            float q[3];
            Translation(bone.bind, p);
            Translation(skeleton->bones[bone.parentIndex].bind, q);
            Line(p, q, 0xFFFFFFFFu);
        }
    }
}

void Model_DrawPose(Model* model, SkeletonPose* pose, const Matrix4& root, bool axes, bool names)
{
    if (model == nullptr || pose == nullptr)
    {
        return;
    }
    CV_Graphics_SetRenderStateValue(1, 0);
    // The pose's own skeleton comes first; the model's stands in when the pose has none.
    Skeleton* skeleton = pose->skeleton != nullptr ? pose->skeleton : model->skeleton;
    if (skeleton == nullptr)
    {
        return;
    }
    skeleton->LinkBoneParents();
    // The root goes in before any bone matrix is read, so the drawing below follows the given
    // transform.
    pose->SetRootTransform(root);
    // The smaller of the two counts, so a pose and a skeleton of different sizes never index past
    // either array.
    const int count =
        pose->bones.Count() < skeleton->bones.Count() ? pose->bones.Count() : skeleton->bones.Count();
    if (axes)
    {
        for (int i = 0; i < count; ++i)
        {
            const Matrix4& w = pose->bones[i].world;
            float p[3];
            Translation(w, p);
            LineAlong(p, -w.m[0], -w.m[4], -w.m[8], 8.0f, 0xFFFF0000u);
            LineAlong(p, w.m[1], w.m[5], w.m[9], 8.0f, 0xFF00FF00u);
            LineAlong(p, w.m[2], w.m[6], w.m[10], 8.0f, 0xFF0000FFu);
        }
    }
    for (int i = 0; i < count; ++i)
    {
        Matrix4 at;
        // The skin matrix carries bind-pose points to the posed ones, so applying it to the bind
        // matrix gives where the bone is now. With an identity skin the result is the bind matrix
        // itself.
        Matrix4_MultiplyAffine(&at, pose->bones[i].skin, skeleton->bones[i].bind);
        float p[3];
        Translation(at, p);
        int parent = skeleton->bones[i].parentIndex;
        if (parent >= 0 && parent < count)
        {
            Matrix4 parentAt;
            Matrix4_MultiplyAffine(&parentAt, pose->bones[parent].skin, skeleton->bones[parent].bind);
            float q[3];
            Translation(parentAt, q);
            Line(p, q, 0xFFFFFFFFu);
        }
        // Labels are optional: without the text hook the bone lines are still drawn.
        if (names && g_drawServices.drawDeveloperText != nullptr)
        {
            String text = String::Format("%s", skeleton->bones[i].name.CStr());
            g_drawServices.drawDeveloperText(p, 0.1f, text.CStr());
        }
    }
}

void Model_DrawWireframe(Model* model, float r, float g, float b, float a)
{
    if (model == nullptr)
    {
        return;
    }
    CV_Graphics_SetRenderStateValue(1, 0);
    uint32_t color = PackModelColor(r, g, b, a);
    for (ModelSurface* s : model->surfaces)
    {
        if (s->vertexArray == nullptr || s->indices == nullptr)
        {
            continue;
        }
        // Takes whole triangles only: with 8 indices it draws those at 0 and 3 and ignores the
        // last two.
        for (int t = 0; t + 2 < s->indexCount; t += 3)
        {
            int i0 = s->indices[t];
            int i1 = s->indices[t + 1];
            int i2 = s->indices[t + 2];
            if (i0 >= s->vertexCount || i1 >= s->vertexCount || i2 >= s->vertexCount)
            {
                continue;
            }
            // A vertex takes 24 bytes and begins with its position, so vertex 2 is read from byte
            // 48.
            const float* p0 = (const float*)(s->vertexArray + i0 * 24);
            const float* p1 = (const float*)(s->vertexArray + i1 * 24);
            const float* p2 = (const float*)(s->vertexArray + i2 * 24);
            Line(p0, p1, color);
            Line(p1, p2, color);
            Line(p0, p2, color);
        }
    }
}

namespace
{
void Circle(float radius, float z)
{
    float zz = z;
    CV_Graphics_SetDepth(&zz);
    // The number of segments grows with the radius, up to 512: a radius of 100 gives 60.
    float scaled = radius * 0.5f + 10.0f;
    int n = scaled > 512.0f ? 512 : (int)scaled;
    // Also keeps the division below from dividing by zero, which a negative radius could otherwise
    // cause.
    if (n < 1)
    {
        return;
    }
    const float step = 6.28318530718f / (float)n;
    for (int i = 0; i < n; ++i)
    {
        float x0 = std::cos(step * (float)i) * radius;
        float y0 = std::sin(step * (float)i) * radius;
        float x1 = std::cos(step * (float)(i + 1)) * radius;
        float y1 = std::sin(step * (float)(i + 1)) * radius;
        CV_Graphics_DrawLine(&x0, &y0, &x1, &y1);
    }
}
} // namespace

// Returns the number of rings wanted, which can exceed maximum; only the first maximum heights are
// stored, so the caller has to limit its own loop. For a box from 0 to 32, k is 4 and the step 8,
// giving 0, 32, 8, 16, 24 and 32: six rings, with the top one listed twice.
int ModelCylinderRingHeights(const Model* model, float* heights, int maximum)
{
    const float low = model->boundsMin[2];
    const float high = model->boundsMax[2];
    const float height = high - low;
    int n = 0;
    auto add = [&](float z)
    {
        if (n < maximum)
        {
            heights[n] = z;
        }
        ++n;
    };
    // The two ends come first because Model_DrawBoundingCylinder treats the first two entries
    // differently from the rest.
    add(low);
    add(high);
    float k = std::floor(height * 0.1f + 1.0f);
    float step = k >= 1.0f ? height / k : 0.0f;
    // Catches flat boxes and, being negated, NaN as well. A height of 0 gives a step of 0, which
    // would keep the loop below at the same height until its cap.
    if (!(step >= 1e-6f))
    {
        add(low);
        return n;
    }
    // There is about one ring for every 10 units of height; the cap bounds the loop for enormous
    // boxes.
    for (int i = 1; low + step * (float)i <= high && i < 100000; ++i)
    {
        add(low + step * (float)i);
    }
    return n;
}

void Model_DrawBoundingCylinder(Model* model, float r, float g, float b, float a)
{
    if (model == nullptr)
    {
        return;
    }
    CV_Graphics_SetRenderStateValue(1, 0);
    float rgba[4] = {r, g, b, a};
    CV_Graphics_SetColorRGBA(rgba);
    float heights[256];
    int n = ModelCylinderRingHeights(model, heights, 256);
    for (int i = 0; i < n && i < 256; ++i)
    {
        // The bottom and top rings are drawn at full alpha, and from the third entry on the rings
        // between them are drawn at half.
        if (i == 2)
        {
            float half = a * 0.5f;
            CV_Graphics_SetAlpha(&half);
        }
        Circle(model->cylinderRadius, heights[i]);
    }
}
