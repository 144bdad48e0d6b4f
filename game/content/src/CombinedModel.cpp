// Combined models: the world-space, vertex-lit copies of static instances of one model merged per grid cell
// into one vertex and index buffer per surface.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/GeometryBuffers.h"
#include "cv/HighLevelRenderer.h"
#include "content/ModelInstance.h"
#include "cv/ShaderTable.h"
#include "cv/UnsetHook.h"

namespace
{
// Groups instances that share a renderer, matching materials and a grid cell, so that each surface
// of a group draws from one vertex and one index buffer. CombinedModelList picks or creates the
// group for a position; the group records its members and marks itself dirty. Compile then turns
// the members into one part per model surface, either up front through CompileAll or in the first
// DrawPass after a change. Members point back at their group through combinedModel, so that
// pointer and the instances list must change together. Cells are 1536 units wide on each axis.
const float kCellSize = 1536.0f;

int SurfaceVertexCount(const ModelInstance* instance, int i)
{
    if (instance->model == nullptr || i >= instance->model->surfaces.Count())
    {
        return 0;
    }
    return instance->model->surfaces[i]->vertexCount;
}

// A missing hook counts as on, and the short circuit keeps the null function from being called.
bool SettingOn(const char* name)
{
    const ModelDrawServices& services = ModelDraw_Services();
    return !CV_HookSet(services.isSettingOn, "ModelDrawServices.isSettingOn") || services.isSettingOn(name);
}
} // namespace

CombinedModel::~CombinedModel()
{
    Clear();
}

// Compares the surface counts and the materials in surface order, not the geometry. Two different
// models can therefore share a group with different vertex counts, which is why Compile takes its
// counts from member->model. A group without a model matches nothing.
bool CombinedModel::MatchesModel(const ModelInstance* instance) const
{
    if (instance == nullptr || model == nullptr || instance->model == nullptr)
    {
        return false;
    }
    if (instance->surfaces.Count() != model->surfaces.Count() ||
        instance->model->surfaces.Count() != model->surfaces.Count())
    {
        return false;
    }
    for (int i = 0; i < model->surfaces.Count(); ++i)
    {
        if (!BatchMaterial::Equals(model->surfaces[i]->material, instance->model->surfaces[i]->material))
        {
            return false;
        }
    }
    return true;
}

bool CombinedModel::CanAddInstance(const ModelInstance* instance) const
{
    if (model == nullptr || model->surfaces.Count() == 0)
    {
        return true;
    }
    if (instance == nullptr || instance->model == nullptr)
    {
        return false;
    }
    const int n = model->surfaces.Count();
    if (instances.Count() == 0)
    {
        for (ModelSurface* s : instance->model->surfaces)
        {
            if (s->vertexCount > kMaxPartVertices)
            {
                return false;
            }
        }
        return true;
    }
    for (int i = 0; i < n; ++i)
    {
        // Room is counted per surface, and one full surface refuses the whole instance. Members
        // with 300 and 200 vertices in surface i and a newcomer with 100 test 600 against the
        // limit.
        int64_t sum = SurfaceVertexCount(instance, i);
        for (const ModelInstance* member : instances)
        {
            sum += SurfaceVertexCount(member, i);
        }
        if (sum > kMaxPartVertices)
        {
            return false;
        }
    }
    return true;
}

// An instance that does not match is refused silently, its combinedModel left as it was;
// CombinedModelList::Add detects this through that pointer.
void CombinedModel::AddInstance(ModelInstance* instance)
{
    if (!MatchesModel(instance))
    {
        return;
    }
    dirty = true;
    instance->combinedModel = this;
    instances.Add(instance);
}

void CombinedModel::RemoveInstance(ModelInstance* instance)
{
    const int index = instances.IndexOf(instance);
    if (index < 0)
    {
        return;
    }
    instance->combinedModel = nullptr;
    // The built buffers keep the removed geometry until the next Compile. A group left without
    // members stays in the list, but DrawPass skips it.
    dirty = true;
    instances.RemoveAt(index);
}

void CombinedModel::Clear()
{
    // Back pointers go first: once the list is freed, the members can no longer be reached and
    // would keep pointing at this group.
    for (ModelInstance* member : instances)
    {
        member->combinedModel = nullptr;
    }
    instances.Free();
    dirty = true;
    FreeParts();
    model = nullptr;
}

void CombinedModel::FreeParts()
{
    for (CombinedModelPart* part : parts)
    {
        free(part->vertexData);
        free(part->indexData);
        if (part->indexBuffer)
        {
            CVI_DestroyIndexBuffer(part->indexBuffer);
        }
        if (part->vertexBuffer)
        {
            CVI_DestroyVertexBuffer(part->vertexBuffer);
        }
        delete part;
    }
    parts.Free();
}

void CombinedModel::Compile()
{
    if (!dirty)
    {
        return;
    }
    FreeParts();
    // Cleared before the model test, so a group without a model ends up clean with no parts.
    dirty = false;
    if (model == nullptr)
    {
        return;
    }
    const uint32_t start = CV_Core_GetTime();
    const int n = model->surfaces.Count();
    for (int i = 0; i < n; ++i)
    {
        CombinedModelPart* part = new CombinedModelPart();
        int64_t vertices = 0;
        int64_t indices = 0;
        for (const ModelInstance* member : instances)
        {
            if (member->model != nullptr && i < member->model->surfaces.Count())
            {
                vertices += member->model->surfaces[i]->vertexCount;
                indices += member->model->surfaces[i]->indexCount;
            }
        }
        // The room test keeps vertices in 16 bits; a part that outgrew it anyway stays empty.
        if (vertices >= 1 && indices >= 1 && vertices <= kMaxPartVertices && indices <= INT32_MAX / 2)
        {
            // Both totals passed the range test, so the casts lose nothing; the index bound also
            // keeps the size at two bytes per index within int32.
            part->vertexCount = (int32_t)vertices;
            part->indexCount = (int32_t)indices;
            part->vertexData = (uint8_t*)calloc((size_t)vertices, 24);
            part->indexData = (uint16_t*)calloc((size_t)indices, sizeof(uint16_t));
        }
        // Added even when empty, because parts[i] must line up with surfaces[i] here and in
        // DrawPass.
        parts.Add(part);
    }
    for (ModelInstance* member : instances)
    {
        // Must run before the member's surfaces are read, so that the copies below take its
        // updated state.
        member->Update(false);
        for (int j = 0; j < parts.Count(); ++j)
        {
            CombinedModelPart* part = parts[j];
            if (part->vertexData == nullptr || member->model == nullptr || j >= member->surfaces.Count())
            {
                continue;
            }
            const ModelInstanceSurface& s = member->surfaces[j];
            const ModelSurface* ms = member->model->surfaces[j];
            const int vc = ms->vertexCount;
            const int ic = ms->indexCount;
            // Keeps the copies inside the arrays sized above; a skipped surface does not advance
            // the fill positions.
            if (part->vertexFill + vc > part->vertexCount || part->indexFill + ic > part->indexCount)
            {
                continue;
            }
            if (s.vertexCopy != nullptr)
            {
                memcpy(part->vertexData + (size_t)part->vertexFill * 24, s.vertexCopy, (size_t)vc * 24);
            }
            else if (ms->vertexArray != nullptr)
            {
                // A member bound without own copies contributes its model-space vertices.
                memcpy(part->vertexData + (size_t)part->vertexFill * 24, ms->vertexArray, (size_t)vc * 24);
            }
            for (int k = 0; k < ic && ms->indices != nullptr; ++k)
            {
                // Indices are relative to their own member, so they are shifted by the vertices
                // already in the part: with 100 vertices filled, index 5 becomes 105.
                part->indexData[part->indexFill + k] = (uint16_t)(ms->indices[k] + part->vertexFill);
            }
            // Advances even if the member had no vertices or indices to copy. Its range then keeps
            // the zeros from calloc, and later members still land at the right offsets.
            part->vertexFill += vc;
            part->indexFill += ic;
        }
    }
    for (CombinedModelPart* part : parts)
    {
        if (part->vertexCount >= 1 && part->indexCount >= 1)
        {
            part->vertexBuffer = CVI_CreateVertexBuffer(7, part->vertexData, part->vertexCount, 4);
            part->indexBuffer = CVI_CreateIndexBuffer(part->indexData, part->indexCount, 4);
        }
    }
    CV_Core_DeveloperPrint("CombinedModel compilation took %d msecs.", (int)(CV_Core_GetTime() - start));
}

void CombinedModel::DrawPass(int pass)
{
    if ((pass != 1 && pass != 3) || instances.Count() == 0 || model == nullptr)
    {
        return;
    }
    if (dirty)
    {
        Compile();
    }
    const ModelDrawServices& services = ModelDraw_Services();
    for (int i = 0; i < parts.Count() && i < model->surfaces.Count(); ++i)
    {
        // The group's own material serves every member, since MatchesModel let in only instances
        // with equal materials.
        ModelSurfaceMaterial* material = model->surfaces[i]->material;
        if (material == nullptr || material->pass != pass || parts[i]->vertexBuffer == nullptr)
        {
            continue;
        }
        ShaderEffect* effect = FindMaterialShaderEffect(material, false, false);
        if (effect == nullptr)
        {
            continue;
        }
        CV_Graphics_SetBlendMode(material->blendMode);
        if (CV_HookSet(services.bindEffect, "ModelDrawServices.bindEffect"))
        {
            services.bindEffect(effect);
        }
        if (CV_HookSet(services.bindTextures, "ModelDrawServices.bindTextures"))
        {
            services.bindTextures(effect, material);
        }
        if (CV_HookSet(services.setFrameUniforms, "ModelDrawServices.setFrameUniforms"))
        {
            services.setFrameUniforms(effect);
        }
        CV_Graphics_DrawVertexBuffer(parts[i]->vertexBuffer, parts[i]->indexBuffer);
    }
}

// ---- the list

float CombinedModelList::CellCenter(float coordinate)
{
    // Rounds to the nearest multiple of the cell size, halves away from zero. For 1000, q is about
    // 0.65, plus 0.5 truncates to 1, and the centre is 1536; for -700 it is 0.
    const double q = (double)coordinate / kCellSize;
    const double rounded = std::trunc(q + (q < 0 ? -0.5 : 0.5));
    return (float)(rounded * kCellSize);
}

// One cell can hold several groups: a different renderer, other materials or a lack of room each
// lead to a new one.
CombinedModel* CombinedModelList::FindOrCreate(const void* renderer, ModelInstance* instance,
                                               const float* position)
{
    for (CombinedModel* group : groups)
    {
        if (group->renderer != renderer || !group->MatchesModel(instance) || !group->CanAddInstance(instance))
        {
            continue;
        }
        bool inside = true;
        for (int k = 0; k < 3; ++k)
        {
            // Both faces are inclusive, so a point on the border of two cells joins whichever
            // fitting group comes first in the list.
            inside = inside && group->boxMin[k] <= position[k] && position[k] <= group->boxMax[k];
        }
        if (inside)
        {
            return group;
        }
    }
    CV_Core_DeveloperPrint("Adding CombinedModel #%d '%s'", groups.Count(),
                           instance != nullptr && instance->model != nullptr ? instance->model->name.CStr()
                                                                             : "");
    CombinedModel* group = new CombinedModel();
    group->renderer = renderer;
    for (int k = 0; k < 3; ++k)
    {
        // The box reaches half a cell either side of the centre: a coordinate of 1000 gives 768 to
        // 2304.
        const float c = CellCenter(position[k]);
        group->boxMin[k] = c - kCellSize * 0.5f;
        group->boxMax[k] = c + kCellSize * 0.5f;
    }
    groups.Add(group);
    return group;
}

CombinedModel* CombinedModelList::Add(const void* renderer, ModelInstance* instance, const float* position)
{
    if (instance == nullptr || instance->model == nullptr || position == nullptr)
    {
        return nullptr;
    }
    CombinedModel* group = FindOrCreate(renderer, instance, position);
    // Must come before AddInstance, which rejects every instance while the group has no model.
    group->SetModel(instance->model);
    group->AddInstance(instance);
    return instance->combinedModel == group ? group : nullptr;
}

void CombinedModelList::Remove(ModelInstance* instance)
{
    if (instance != nullptr && instance->model != nullptr && instance->combinedModel != nullptr)
    {
        instance->combinedModel->RemoveInstance(instance);
    }
}

void CombinedModelList::CompileAll()
{
    for (CombinedModel* group : groups)
    {
        group->Compile();
    }
}

void CombinedModelList::DrawPass(int pass, int32_t drawCounter)
{
    if ((pass == 1 || pass == 3) && SettingOn("use_combined_model_atlases") &&
        SettingOn("draw_combined_model_atlases"))
    {
        for (CombinedModel* group : groups)
        {
            // Draws only the groups stamped with the caller's counter value; the others are left
            // out of this pass.
            if (group->drawnStamp == drawCounter)
            {
                group->DrawPass(pass);
            }
        }
    }
    // Runs even when the pass or a setting ruled out drawing, so no shader stays bound on return.
    CV_Graphics_SetShader(nullptr);
}

void CombinedModelList::Clear()
{
    for (CombinedModel* group : groups)
    {
        group->Clear();
        delete group;
    }
    groups.Free();
}
