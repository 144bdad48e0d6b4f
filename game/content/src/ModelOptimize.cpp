// Load-time clean-up of surfaces: duplicate vertices, degenerate triangles, unused vertices, tiny weights.
#include <cmath>
#include <cstring>

#include "ModelLog.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "content/Model.h"

namespace
{
// Shrinks surfaces in place by merging equal vertices, dropping collapsed triangles and unused
// vertices, and thinning out bone weights. Model::Optimize runs ModelSurface::Optimize over its
// surfaces until the counts stop falling. Vertices live in parallel arrays, so removing one has to
// close the gap in each array, lower the indices above it and renumber the weight records
// together. The arrays keep their allocated size; only the counts go down.
bool Near(const float* a, const float* b, int n, float epsilon)
{
    for (int k = 0; k < n; ++k)
    {
        if (fabsf(a[k] - b[k]) > epsilon)
        {
            return false;
        }
    }
    return true;
}

// Closes the gap left by one vertex, where width is the number of elements per vertex. With count
// 5, width 3 and index 1, the 9 elements from 6 on move down to 3. Removing the last entry moves
// nothing, and an absent array is skipped.
template <typename T> void RemoveEntry(T* array, int count, int width, int index)
{
    if (array != nullptr)
    {
        memmove(array + index * width, array + (index + 1) * width,
                sizeof(T) * (size_t)width * (count - index - 1));
    }
}

void RemoveVertexEntries(ModelSurface* s, int v)
{
    // The old count is needed for each move below, so vertexCount is lowered only at the end.
    int n = s->vertexCount;
    RemoveEntry(s->positions, n, 3, v);
    RemoveEntry(s->normals, n, 3, v);
    RemoveEntry(s->colors, n, 1, v);
    RemoveEntry(s->textureCoordinates, n, 2, v);
    RemoveEntry(s->tangents, n, 3, v);
    RemoveEntry(s->bitangents, n, 3, v);
    if (s->vertexArray != nullptr)
    {
        memmove(s->vertexArray + v * 24, s->vertexArray + (v + 1) * 24, 24 * (size_t)(n - v - 1));
    }
    s->vertexCount = n - 1;
}

// Drops the records of vertex v and renumbers the later ones, compacting in place: with v = 2, a
// record for vertex 5 becomes one for vertex 4. Must run once for each removed vertex, or the
// records would point at the wrong neighbours.
void RemoveWeightsOf(ModelSurface* s, int v)
{
    int kept = 0;
    for (int i = 0; i < s->vertexWeightCount; ++i)
    {
        VertexWeight w = s->vertexWeights[i];
        if (w.vertexIndex == v)
        {
            continue;
        }
        if (w.vertexIndex > v)
        {
            --w.vertexIndex;
        }
        s->vertexWeights[kept++] = w;
    }
    s->vertexWeightCount = kept;
}

bool SamePosition(const float* a, const float* b)
{
    return fabsf(a[0] - b[0]) < 1e-6f && fabsf(a[1] - b[1]) < 1e-6f && fabsf(a[2] - b[2]) < 1e-6f;
}
} // namespace

// Compares only the attributes the surface has. Floats may differ by up to 0.0001 per component,
// while colours must match exactly. Bone weights are not looked at.
bool ModelSurface::IsVertexIdentical(int a, int b) const
{
    const float e = 1e-4f;
    if (positions && !Near(positions + a * 3, positions + b * 3, 3, e))
    {
        return false;
    }
    if (normals && !Near(normals + a * 3, normals + b * 3, 3, e))
    {
        return false;
    }
    if (tangents && !Near(tangents + a * 3, tangents + b * 3, 3, e))
    {
        return false;
    }
    if (bitangents && !Near(bitangents + a * 3, bitangents + b * 3, 3, e))
    {
        return false;
    }
    if (textureCoordinates && !Near(textureCoordinates + a * 2, textureCoordinates + b * 2, 2, e))
    {
        return false;
    }
    return !colors || colors[a] == colors[b];
}

// Redirects triangles from one vertex to another, then removes the first. With removed = 3 and
// kept = 1, index 3 becomes 1 and index 5 becomes 4. The weight records of the removed vertex go
// with it; the kept vertex has its own.
void ModelSurface::MergeVertex(int removed, int kept)
{
    if (removed == kept || removed < 0 || removed >= vertexCount)
    {
        return;
    }
    for (int i = 0; i < indexCount; ++i)
    {
        if (indices[i] == removed)
        {
            indices[i] = (uint16_t)kept;
        }
        // Tests the value just written as well: with removed = 3 and kept = 5, index 3 turns into
        // 5 and then 4, which is where the kept vertex ends up.
        if (indices[i] > removed)
        {
            --indices[i];
        }
    }
    RemoveVertexEntries(this, removed);
    RemoveWeightsOf(this, removed);
}

// Expects that no index refers to the vertex. Only higher indices are lowered, so a remaining
// reference would silently point at the vertex that moves into its place.
void ModelSurface::RemoveVertex(int vertex)
{
    if (vertex < 0 || vertex >= vertexCount)
    {
        return;
    }
    for (int i = 0; i < indexCount; ++i)
    {
        if (indices[i] > vertex)
        {
            --indices[i];
        }
    }
    RemoveVertexEntries(this, vertex);
    RemoveWeightsOf(this, vertex);
}

// The order matters: merging vertices can collapse triangles, and dropping triangles can leave
// vertices without a user. Weights come last, when the vertex numbers are settled.
void ModelSurface::Optimize()
{
    for (int i = 0; i < vertexCount; ++i)
    {
        for (int j = i + 1; j < vertexCount; ++j)
        {
            if (IsVertexIdentical(i, j))
            {
                ModelLog(0, "ModelSurface::Optimize removing identical vertex #%d.", j);
                MergeVertex(j, i);
            }
        }
    }

    if (indexCount >= 3)
    {
        int t = 0;
        while (t < indexCount / 3)
        {
            int a = indices[t * 3], b = indices[t * 3 + 1], c = indices[t * 3 + 2];
            bool degenerate = false;
            if (a == b || a == c || b == c)
            {
                ModelLog(0, "ModelSurface::Optimize Surface triangle #%d degenerated (indices %d %d %d)", t,
                         a, b, c);
                degenerate = true;
            }
            else if (a < vertexCount && b < vertexCount && c < vertexCount && positions != nullptr &&
                     (SamePosition(positions + a * 3, positions + b * 3) ||
                      SamePosition(positions + a * 3, positions + c * 3) ||
                      SamePosition(positions + b * 3, positions + c * 3)))
            {
                ModelLog(0,
                         "ModelSurface::Optimize Surface triangle #%d degenerated, same positions (indices "
                         "%d %d %d)",
                         t, a, b, c);
                degenerate = true;
            }
            if (degenerate)
            {
                // The following triangles move down over this one, so t stays where it is and the
                // next round tests the one that moved in. With 9 indices and t = 1, the last 3 are
                // moved.
                memmove(indices + t * 3, indices + t * 3 + 3,
                        sizeof(uint16_t) * (size_t)(indexCount - t * 3 - 3));
                indexCount -= 3;
            }
            else
            {
                ++t;
            }
        }
    }

    // Looks through the indices for each vertex and steps on only when it is used, since a removal
    // brings the next vertex into slot v. A surface left without triangles loses all its vertices
    // here.
    for (int v = 0; v < vertexCount;)
    {
        bool used = false;
        for (int i = 0; i < indexCount && !used; ++i)
        {
            used = indices[i] == v;
        }
        if (used)
        {
            ++v;
            continue;
        }
        ModelLog(0, "ModelSurface::Optimize Surface vertex #%d never referenced.", v);
        RemoveVertex(v);
    }

    if (vertexWeights != nullptr && vertexWeightCount > 0)
    {
        const float limit = 0.05f;
        int before = vertexWeightCount;
        int kept = 0;
        for (int i = 0; i < vertexWeightCount; ++i)
        {
            // Each record is judged alone, before duplicates are joined below: two records of 0.03
            // for the same bone and vertex both go.
            if (vertexWeights[i].weight >= limit)
            {
                vertexWeights[kept++] = vertexWeights[i];
            }
        }
        bool removed = kept < vertexWeightCount;
        vertexWeightCount = kept;
        // Scales the remaining weights back to a sum of 1. Where 0.96 and 0.04 shared a vertex,
        // 0.04 is gone and 0.96 / 0.96 gives 1. Vertices with no weight left are passed over,
        // which also avoids a division by zero, and sums of 1 or more stay as they are.
        if (removed && vertexCount > 0)
        {
            float* sums = (float*)calloc((size_t)vertexCount, sizeof(float));
            if (sums != nullptr)
            {
                for (int i = 0; i < vertexWeightCount; ++i)
                {
                    if (vertexWeights[i].vertexIndex < vertexCount)
                    {
                        sums[vertexWeights[i].vertexIndex] += vertexWeights[i].weight;
                    }
                }
                for (int i = 0; i < vertexWeightCount; ++i)
                {
                    int v = vertexWeights[i].vertexIndex;
                    if (v < vertexCount && sums[v] < 1 && sums[v] > 0)
                    {
                        vertexWeights[i].weight /= sums[v];
                    }
                }
                free(sums);
            }
        }
        // Joins records that name the same bone and vertex by adding their weights. k stays put
        // after a removal because the next record has moved into its slot.
        for (int j = 0; j < vertexWeightCount; ++j)
        {
            for (int k = j + 1; k < vertexWeightCount;)
            {
                if (vertexWeights[k].boneIndex == vertexWeights[j].boneIndex &&
                    vertexWeights[k].vertexIndex == vertexWeights[j].vertexIndex)
                {
                    vertexWeights[j].weight += vertexWeights[k].weight;
                    memmove(vertexWeights + k, vertexWeights + k + 1,
                            sizeof(VertexWeight) * (size_t)(vertexWeightCount - k - 1));
                    --vertexWeightCount;
                }
                else
                {
                    ++k;
                }
            }
        }
        if (vertexWeightCount < before)
        {
            ModelLog(0,
                     "ModelSurface::Optimize %d vertex weights with near zero (less than %g) weight removed.",
                     before - vertexWeightCount, (double)limit);
        }
    }
}

bool Model::Optimize()
{
    if (!CV_Core_IsFeatureEnabled("SKIP_MODEL_OPTIMIZATION"))
    {
        ModelDeveloperPrint("Skipping optimization.");
        return false;
    }
    uint32_t start = CV_Core_GetTime();
    int vertices0 = GetNumberOfVertices(), triangles0 = GetNumberOfTriangles(),
        weights0 = GetNumberOfVertexWeights();
    // One pass can make work for the next: after a merge, the vertex that moved into slot j is
    // first compared with vertex i in the following pass. A pass only removes things, so the
    // counts settle and the loop ends.
    for (;;)
    {
        int v = GetNumberOfVertices(), t = GetNumberOfTriangles(), w = GetNumberOfVertexWeights();
        for (ModelSurface* s : surfaces)
        {
            s->Optimize();
        }
        if (v == GetNumberOfVertices() && t == GetNumberOfTriangles() && w == GetNumberOfVertexWeights())
        {
            break;
        }
    }
    int vertices1 = GetNumberOfVertices(), triangles1 = GetNumberOfTriangles(),
        weights1 = GetNumberOfVertexWeights();
    // Answers true only when at least one of the three counts has fallen.
    if (vertices1 >= vertices0 && triangles1 >= triangles0 && weights1 >= weights0)
    {
        return false;
    }
    ModelLog(1, "Model '%s' can be optimized (%d -> %d verts, %d -> %d tris in %d msecs).", name.CStr(),
             vertices0, vertices1, triangles0, triangles1, (int)(CV_Core_GetTime() - start));
    return true;
}
