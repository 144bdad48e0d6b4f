// Model records, materials, surfaces, their geometry operations and their vertex buffers.
#include "content/Model.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "ModelLog.h"
#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/GeometryBuffers.h"
#include "content/Skeleton.h"
#include "cv/UnsetHook.h"

namespace
{
// Null while no hook is installed; Emit tests it before calling. Model_SetReportHook replaces it
// together with g_hookUser, so the hook gets the user pointer it was registered with.
cv_model_report_hook_t g_hook = nullptr;
void* g_hookUser = nullptr;
// Entries start out null, which is why the calls made through this table test their entry with
// CV_HookSet first.
ModelServices g_services = {};
// Set while a surface builds its buffers, so that the format request at its end never builds again.
thread_local bool t_buildingBuffers = false;

// Common sink of the three public print functions: kind 0 goes to the core report, 1 to the core
// log, anything else to the developer print. The text is formatted once into a stack buffer, so it
// is cut at 4095 characters and the pointer handed to the hook is valid only during that call.
void Emit(int kind, int level, const char* format, va_list args)
{
    char text[4096];
    vsnprintf(text, sizeof(text), format, args);
    if (g_hook != nullptr)
    {
        // Developer prints carry no level of their own, so the hook sees -1 for them.
        g_hook(kind == 2 ? -1 : level, text, g_hookUser);
    }
    if (kind == 0)
    {
        // Passed through "%s" because the text is already formatted; a percent sign inside it
        // would otherwise be read as a new conversion.
        CV_Core_Report(level, "%s", text);
    }
    else if (kind == 1)
    {
        CV_Core_Log(level, "%s", text);
    }
    else
    {
        CV_Core_DeveloperPrint("%s", text);
    }
}

float Length3(const float* v)
{
    return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void Normalize3(float* v)
{
    float length = Length3(v);
    // A zero vector stays zero instead of turning into NaN, so a vertex that no triangle touched
    // keeps a zero normal.
    if (length != 0)
    {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}
} // namespace

void ModelReport(int severity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Emit(0, severity, format, args);
    va_end(args);
}

void ModelLog(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Emit(1, level, format, args);
    va_end(args);
}

void ModelDeveloperPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Emit(2, -1, format, args);
    va_end(args);
}

void Model_SetReportHook(cv_model_report_hook_t hook, void* user)
{
    g_hook = hook;
    g_hookUser = user;
}

void Model_SetServices(const ModelServices* services)
{
    // The table is copied, so the caller's struct need not outlive the call. Passing null clears
    // every entry.
    g_services = services ? *services : ModelServices{};
}

const ModelServices* Model_GetServices()
{
    // Points at the live table, so a later Model_SetServices shows through a pointer obtained
    // earlier.
    return &g_services;
}

String VertexFormatToString(uint32_t format)
{
    // Indexed by bit number, so the order is fixed by the format bits. For example, 399 is
    // 256+128+8+4+2+1, which gives POSITION, COLOR, TEXTURE_COORDINATE_0, NORMAL, 4_BONE_INDICES
    // and 4_BONE_WEIGHTS.
    static const char* const names[9] = {
        "POSITION", "COLOR",     "TEXTURE_COORDINATE_0", "NORMAL",        "TEXTURE_COORDINATE_1",
        "TANGENT",  "BITANGENT", "4_BONE_INDICES",       "4_BONE_WEIGHTS"};
    String text;
    for (int bit = 0; bit < 16; ++bit)
    {
        if (format & (1u << bit))
        {
            if (bit < 9)
            {
                text.Append(names[bit]);
            }
            text.Append(",");
        }
    }
    if (text.Length() > 0)
    {
        // Drops the comma that the loop leaves after the last name.
        text = text.Substring(0, text.Length() - 1);
    }
    return text;
}

// ---- tags and materials

void MaterialTags::Parse(const char* text)
{
    if (text == nullptr)
    {
        return;
    }
    // Words are added to those already held; nothing is cleared first. "A, B;;A" yields A and B,
    // because runs of separators are skipped together and Add ignores the repeated A.
    const char* p = text;
    while (*p)
    {
        while (*p == ',' || *p == ' ' || *p == ';' || *p == '\t')
        {
            ++p;
        }
        const char* start = p;
        while (*p && *p != ',' && *p != ' ' && *p != ';' && *p != '\t')
        {
            ++p;
        }
        // Trailing separators bring the scan to the terminator with nothing collected, and this
        // test keeps that empty run out.
        if (p > start)
        {
            String word(start, (int)(p - start));
            Add(word.CStr());
        }
    }
}

// Every word is followed by a comma, the last one too, as in "A,B,". Parse accepts that form,
// since it skips trailing separators.
String MaterialTags::Format() const
{
    String text;
    for (const String& word : words)
    {
        text.Append(word.CStr());
        text.Append(",");
    }
    return text;
}

bool MaterialTags::Has(const char* word) const
{
    for (const String& w : words)
    {
        if (w.Equals(word))
        {
            return true;
        }
    }
    return false;
}

void MaterialTags::Add(const char* word)
{
    // Keeps the list free of empty and repeated words; the order is that of first insertion.
    if (word != nullptr && word[0] != 0 && !Has(word))
    {
        words.Add(String(word));
    }
}

const char* ModelSurfaceMaterial::GetSlotKey(int slot)
{
    static const char* const keys[TEXTURE_SLOT_COUNT] = {"unknown",      "diffuse_map", "normal_map",
                                                         "specular_map", "glow_map",    "sphere_map"};
    // Slot 0 and any out-of-range number share the key "unknown", so the result is never null.
    return (slot >= 0 && slot < TEXTURE_SLOT_COUNT) ? keys[slot] : "unknown";
}

int ModelSurfaceMaterial::FindSlotByKey(const char* key)
{
    if (key == nullptr)
    {
        return -1;
    }
    // Starts at 1 so that the key "unknown" is not found as a slot and gives -1 like any other
    // unmatched key.
    for (int slot = 1; slot < TEXTURE_SLOT_COUNT; ++slot)
    {
        if (strcmp(key, GetSlotKey(slot)) == 0)
        {
            return slot;
        }
    }
    return -1;
}

// Matches the word only when it stands alone between separators or the ends of the text.
// "A,SELF_ILLUMINATED" matches, while "NOT_SELF_ILLUMINATED" does not, because an underscore comes
// before it.
bool ModelSurfaceMaterial::HasSelfIlluminatedWord(const char* text)
{
    static const char word[] = "SELF_ILLUMINATED";
    const size_t n = sizeof(word) - 1;
    if (text == nullptr)
    {
        return false;
    }
    auto separator = [](char c) { return c == ' ' || c == ',' || c == ';'; };
    // The search resumes one character after a rejected hit, so a longer word containing this one
    // does not hide a proper match later in the text.
    for (const char* p = strstr(text, word); p != nullptr; p = strstr(p + 1, word))
    {
        // The comparison with the start of the text must come first; it keeps p[-1] from reading
        // before the string.
        bool startOk = p == text || separator(p[-1]);
        bool endOk = p[n] == 0 || separator(p[n]);
        if (startOk && endOk)
        {
            return true;
        }
    }
    return false;
}

void ModelSurfaceMaterial::ReleaseBitmaps()
{
    for (Slot& slot : slots)
    {
        if (slot.bitmap != nullptr)
        {
            CV_Graphics_ReleaseBitmap(slot.bitmap);
            // Cleared so that a second call does not release the same bitmap twice.
            slot.bitmap = nullptr;
        }
    }
}

// ---- surfaces

ModelSurface::ModelSurface() = default;

ModelSurface::~ModelSurface()
{
    Free();
}

// Drops the previous contents, then makes zero-filled arrays for the new counts. Tangents,
// bitangents and vertex weights are not allocated here and stay null. If it returns false, arrays
// that were obtained stay with the surface until Free.
bool ModelSurface::Allocate(int vertices, int indexTotal)
{
    Free();
    for (int k = 0; k < 3; ++k)
    {
        boundsMin[k] = boundsMax[k] = boundsCenter[k] = 0;
    }
    boundsRadius = 0;
    vertexWeightCount = 0;
    singleBone = true;
    if (vertices < 0 || indexTotal < 0)
    {
        return false;
    }
    vertexCount = vertices;
    indexCount = indexTotal;
    // 24 bytes per vertex: position 12, color 4, texture coordinates 8, the layout
    // FillVertexArrays writes. At least one element is requested because calloc may return null
    // for a size of zero, which would look like a failure.
    vertexArray = (uint8_t*)calloc((size_t)vertices > 0 ? (size_t)vertices : 1, 24);
    if (vertexArray == nullptr)
    {
        return false;
    }
    size_t n = (size_t)(vertices > 0 ? vertices : 1);
    positions = (float*)calloc(n * 3, sizeof(float));
    normals = (float*)calloc(n * 3, sizeof(float));
    colors = (uint32_t*)calloc(n, sizeof(uint32_t));
    textureCoordinates = (float*)calloc(n * 2, sizeof(float));
    indices = (uint16_t*)calloc((size_t)(indexTotal > 0 ? indexTotal : 1), sizeof(uint16_t));
    return positions && normals && colors && textureCoordinates && indices;
}

void ModelSurface::FreeBuffers()
{
    if (indexBuffer != nullptr)
    {
        CVI_DestroyIndexBuffer(indexBuffer);
        indexBuffer = nullptr;
    }
    cv_vertex_buffer_t** all[6] = {&vertexBuffer7,   &vertexBuffer15,  &vertexBuffer47,
                                   &vertexBuffer111, &vertexBuffer399, &vertexBuffer495};
    for (cv_vertex_buffer_t** slot : all)
    {
        if (*slot != nullptr)
        {
            CVI_DestroyVertexBuffer(*slot);
            *slot = nullptr;
        }
    }
    // This pointer aliases one of the six buffers destroyed above and owns nothing, so it is
    // cleared and not destroyed.
    currentVertexBuffer = nullptr;
}

// Releases the buffers and the CPU arrays and nulls each pointer, so it can run again; Model::Free
// calls it just before the destructor does. The counts keep their values, so the null arrays are
// what show that the data is gone.
void ModelSurface::Free()
{
    FreeBuffers();
    void** arrays[9] = {(void**)&indices,    (void**)&positions,          (void**)&normals,
                        (void**)&colors,     (void**)&textureCoordinates, (void**)&tangents,
                        (void**)&bitangents, (void**)&vertexWeights,      (void**)&vertexArray};
    for (void** a : arrays)
    {
        free(*a);
        *a = nullptr;
    }
}

// Returns the address of the member, not the buffer, so a caller can look again after a build has
// filled it. Null means the format has no buffer here, and callers that dereference the result
// must pass one of the listed formats.
cv_vertex_buffer_t** ModelSurface::GetBufferSlot(uint32_t format)
{
    switch (format)
    {
    case 7:
        return &vertexBuffer7;
    case 15:
        return &vertexBuffer15;
    case 47:
        return &vertexBuffer47;
    case 111:
        return &vertexBuffer111;
    case 399:
        return &vertexBuffer399;
    case 495:
        return &vertexBuffer495;
    default:
        return nullptr;
    }
}

namespace
{
// Writes one vertex of the layouts 7, 15, 47 and 111 (the same prefix in each).
uint8_t* WriteBaseVertex(const ModelSurface* s, int v, uint8_t* out, int level)
{
    // The level selects how much follows the common 24 bytes: 0 ends at 24, 1 adds normals (36), 2
    // tangents (48), 3 bitangents (60). The arrays needed by the level must exist. The returned
    // pointer is the first byte after what was written.
    memcpy(out, s->positions + v * 3, 12);
    memcpy(out + 12, s->colors + v, 4);
    memcpy(out + 16, s->textureCoordinates + v * 2, 8);
    out += 24;
    if (level >= 1)
    {
        memcpy(out, s->normals + v * 3, 12);
        out += 12;
    }
    if (level >= 2)
    {
        memcpy(out, s->tangents + v * 3, 12);
        out += 12;
    }
    if (level >= 3)
    {
        memcpy(out, s->bitangents + v * 3, 12);
        out += 12;
    }
    return out;
}

// Creates the buffer on first use and refills it on later calls. Format and level must describe
// the same layout, since the write position advances by the size the level implies. If creation or
// locking fails, nothing is written.
void BuildStaticBuffer(ModelSurface* s, cv_vertex_buffer_t** slot, uint32_t format, int level)
{
    if (*slot == nullptr)
    {
        *slot = CVI_CreateVertexBuffer(format, nullptr, s->vertexCount, 4);
    }
    if (*slot == nullptr || !CVI_LockVertexBuffer(*slot))
    {
        return;
    }
    uint8_t* out = (*slot)->data;
    for (int v = 0; v < s->vertexCount; ++v)
    {
        out = WriteBaseVertex(s, v, out, level);
    }
    CVI_UnlockVertexBuffer(*slot);
}

// Writes the base vertices with an empty bone block, then spreads the weight records over up to
// four influences per vertex. The stride must equal base size plus 20: 36+20 = 56 for level 1 and
// 60+20 = 80 for level 3.
void BuildSkinnedBuffer(ModelSurface* s, cv_vertex_buffer_t** slot, uint32_t format, int level, int stride)
{
    if (*slot == nullptr)
    {
        *slot = CVI_CreateVertexBuffer(format, nullptr, s->vertexCount, 4);
    }
    if (*slot == nullptr || !CVI_LockVertexBuffer(*slot))
    {
        return;
    }
    uint8_t* base = (*slot)->data;
    // The bone block follows the base vertex: four index bytes, then four float weights.
    const int boneOffset = level == 1 ? 36 : 60;
    const int weightOffset = boneOffset + 4;
    // Counts the influences placed on each vertex so far. If this allocation fails, the vertices
    // are still written, with their weights left at zero.
    uint8_t* counters = (uint8_t*)calloc((size_t)(s->vertexCount > 0 ? s->vertexCount : 1), 1);
    for (int v = 0; v < s->vertexCount; ++v)
    {
        uint8_t* out = WriteBaseVertex(s, v, base + v * stride, level);
        // Clears the four indices and four weights, so influences that no record fills have weight
        // zero.
        memset(out, 0, 20);
    }
    for (int i = 0; counters != nullptr && i < s->vertexWeightCount; ++i)
    {
        const VertexWeight& w = s->vertexWeights[i];
        if (w.vertexIndex >= s->vertexCount)
        {
            continue; // a record naming no vertex of this surface cannot be placed
        }
        uint8_t* vertex = base + w.vertexIndex * stride;
        float* weights = (float*)(vertex + weightOffset);
        int slotIndex;
        if (counters[w.vertexIndex] < 4)
        {
            slotIndex = counters[w.vertexIndex]++;
        }
        else
        {
            // With four influences in place, a further record takes the position of the smallest
            // weight. Holding 0.4, 0.3, 0.2 and 0.05, a new 0.1 replaces the 0.05.
            slotIndex = 0;
            for (int k = 1; k < 4; ++k)
            {
                if (weights[k] < weights[slotIndex])
                {
                    slotIndex = k;
                }
            }
        }
        // The layout has one byte per bone index, so it can tell apart bones 0 to 255.
        vertex[boneOffset + slotIndex] = (uint8_t)(w.boneIndex & 0xFF);
        weights[slotIndex] = w.weight;
    }
    for (int v = 0; counters != nullptr && v < s->vertexCount; ++v)
    {
        // Dropping influences can leave the four weights short of one, so they are scaled back up:
        // 0.4, 0.2, 0.1, 0.1 sum to 0.8 and become 0.5, 0.25, 0.125, 0.125. Vertices with fewer
        // than four records keep their weights as given.
        if (counters[v] == 4)
        {
            float* weights = (float*)(base + v * stride + weightOffset);
            float sum = weights[0] + weights[1] + weights[2] + weights[3];
            if (sum < 1)
            {
                float scale = 1 / sum;
                for (int k = 0; k < 4; ++k)
                {
                    weights[k] *= scale;
                }
            }
        }
    }
    free(counters);
    CVI_UnlockVertexBuffer(*slot);
}
} // namespace

// Brings the static buffers up to date with the CPU arrays and picks the one the material's effect
// asks for as current. Skinned layouts are not built here directly; they are made when
// GetVertexBufferForVertexFormat is asked for 399 or 495.
cv_vertex_buffer_t* ModelSurface::UpdateBuffers()
{
    // An existing index buffer is kept, so changed indices reach it only after FreeBuffers.
    if (indexBuffer == nullptr && indices != nullptr && indexCount > 0)
    {
        indexBuffer = CVI_CreateIndexBuffer(indices, indexCount, 4);
    }
    if (positions && colors && textureCoordinates && vertexCount > 0)
    {
        // The layouts are built from narrow to wide, each nested level needing one more array. A
        // surface without tangents therefore stops after format 15.
        BuildStaticBuffer(this, &vertexBuffer7, 7, 0);
        if (normals)
        {
            BuildStaticBuffer(this, &vertexBuffer15, 15, 1);
            if (tangents)
            {
                BuildStaticBuffer(this, &vertexBuffer47, 47, 2);
                if (bitangents)
                {
                    BuildStaticBuffer(this, &vertexBuffer111, 111, 3);
                }
            }
        }
    }
    uint32_t format = 7;
    if (material != nullptr && material->defaultEffect != nullptr &&
        CV_HookSet(g_services.getEffectVertexFormat, "ModelServices.getEffectVertexFormat"))
    {
        uint32_t declared = g_services.getEffectVertexFormat(material->defaultEffect);
        // Zero from the service means no declared format, and the plain format 7 stays in force.
        if (declared != 0)
        {
            format = declared;
        }
    }
    // True for the outermost call on this thread. The nested call below sees the flag set, which
    // limits the recursion to one extra pass even if the tangents could not be allocated.
    bool outer = !t_buildingBuffers;
    if (outer && (format == 47 || format == 111) && (tangents == nullptr || bitangents == nullptr))
    {
        // The effect needs tangents: compute them and build the remaining buffers once.
        CalculateTangents();
        t_buildingBuffers = true;
        UpdateBuffers();
        t_buildingBuffers = false;
        return currentVertexBuffer;
    }
    t_buildingBuffers = true;
    currentVertexBuffer = Model::GetVertexBufferForVertexFormat(this, format);
    // Puts the flag back as this call found it: cleared for the outermost call, still set for a
    // nested one, whose caller clears it.
    t_buildingBuffers = !outer;
    return currentVertexBuffer;
}

void ModelSurface::UpdateSkinnedBuffers()
{
    if (!positions || !colors || !textureCoordinates || !normals || !vertexWeights || vertexCount <= 0)
    {
        return;
    }
    BuildSkinnedBuffer(this, &vertexBuffer399, 399, 1, 56);
    // Format 495 carries tangents and bitangents, so it is left unbuilt until CalculateTangents
    // has supplied both.
    if (tangents && bitangents)
    {
        BuildSkinnedBuffer(this, &vertexBuffer495, 495, 3, 80);
    }
}

void ModelSurface::CalculateNormals()
{
    if (normals == nullptr || positions == nullptr)
    {
        return;
    }
    memset(normals, 0, sizeof(float) * 3 * (size_t)vertexCount);
    // The bound on t + 2 ignores one or two leftover indices after the last full triangle.
    for (int t = 0; t + 2 < indexCount; t += 3)
    {
        int i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        // A triangle naming a vertex beyond the arrays is skipped whole, so no read or write goes
        // out of range.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
        {
            continue;
        }
        const float* p0 = positions + i0 * 3;
        const float* p1 = positions + i1 * 3;
        const float* p2 = positions + i2 * 3;
        float a[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        float b[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        // Cross product of p2-p0 with p1-p0, in that order, which fixes the side the normal points
        // to. For (0,0,0), (1,0,0), (0,1,0) it gives (0,0,-1).
        float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        float sq = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        // Each face normal is brought to unit length before summing, so large and small triangles
        // count equally at a shared vertex. A degenerate triangle adds zero.
        if (sq != 0)
        {
            float l = sqrtf(sq);
            n[0] /= l;
            n[1] /= l;
            n[2] /= l;
        }
        for (int idx : {i0, i1, i2})
        {
            for (int k = 0; k < 3; ++k)
            {
                normals[idx * 3 + k] += n[k];
            }
        }
    }
    for (int v = 0; v < vertexCount; ++v)
    {
        Normalize3(normals + v * 3);
    }
}

void ModelSurface::CalculateTangents()
{
    size_t n = (size_t)(vertexCount > 0 ? vertexCount : 1) * 3;
    // The arrays are made on the first call and reused afterwards. Both are created together, so
    // callers that find either one missing can call this to get the pair.
    if (tangents == nullptr)
    {
        tangents = (float*)calloc(n, sizeof(float));
    }
    if (bitangents == nullptr)
    {
        bitangents = (float*)calloc(n, sizeof(float));
    }
    if (!tangents || !bitangents || !indices || !positions || !textureCoordinates)
    {
        return;
    }
    memset(tangents, 0, n * sizeof(float));
    memset(bitangents, 0, n * sizeof(float));
    for (int t = 0; t + 2 < indexCount; t += 3)
    {
        int i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
        {
            continue;
        }
        const float* p0 = positions + i0 * 3;
        const float* p1 = positions + i1 * 3;
        const float* p2 = positions + i2 * 3;
        const float* uv0 = textureCoordinates + i0 * 2;
        const float* uv1 = textureCoordinates + i1 * 2;
        const float* uv2 = textureCoordinates + i2 * 2;
        float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        float du1 = uv1[0] - uv0[0], dv1 = uv1[1] - uv0[1];
        float du2 = uv2[0] - uv0[0], dv2 = uv2[1] - uv0[1];
        // Determinant of the texture-coordinate edges; near zero, the mapping has no usable area
        // and the division below would blow up.
        float f = dv2 * du1 - du2 * dv1;
        float tv[3], bv[3];
        if (fabsf(f) >= 1e-6f)
        {
            for (int k = 0; k < 3; ++k)
            {
                // Solves for the directions in which u and v grow. With edges (1,0,0) and (0,1,0)
                // and texture edges (1,0) and (0,1), f is 1, the tangent is (1,0,0) and the
                // bitangent (0,1,0).
                tv[k] = (e1[k] * dv2 - e2[k] * dv1) / f;
                bv[k] = (e2[k] * du1 - e1[k] * du2) / f;
            }
        }
        else
        {
            tv[0] = 0, tv[1] = -0.2f, tv[2] = 0;
            bv[0] = 0, bv[1] = 0, bv[2] = 0.2f;
        }
        for (int idx : {i0, i1, i2})
        {
            for (int k = 0; k < 3; ++k)
            {
                tangents[idx * 3 + k] += tv[k];
                bitangents[idx * 3 + k] += bv[k];
            }
        }
    }
    for (int v = 0; v < vertexCount; ++v)
    {
        // Tangent and bitangent are normalized separately; they are not made perpendicular to each
        // other or to the normal.
        Normalize3(tangents + v * 3);
        Normalize3(bitangents + v * 3);
    }
}

void ModelSurface::CalculateBounds()
{
    if (vertexCount <= 0 || positions == nullptr)
    {
        for (int k = 0; k < 3; ++k)
        {
            boundsMin[k] = boundsMax[k] = 0;
        }
        return;
    }
    for (int k = 0; k < 3; ++k)
    {
        boundsMin[k] = boundsMax[k] = positions[k];
    }
    for (int v = 1; v < vertexCount; ++v)
    {
        for (int k = 0; k < 3; ++k)
        {
            float p = positions[v * 3 + k];
            boundsMin[k] = p < boundsMin[k] ? p : boundsMin[k];
            boundsMax[k] = p > boundsMax[k] ? p : boundsMax[k];
        }
    }
    for (int k = 0; k < 3; ++k)
    {
        boundsCenter[k] = (boundsMin[k] + boundsMax[k]) / 2;
    }
    // The radius reaches from the box center to the farthest vertex, which can be less than half
    // the box diagonal. Squared distances are compared and one root is taken at the end.
    float best = 0;
    for (int v = 0; v < vertexCount; ++v)
    {
        float d[3] = {positions[v * 3] - boundsCenter[0], positions[v * 3 + 1] - boundsCenter[1],
                      positions[v * 3 + 2] - boundsCenter[2]};
        float sq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        best = sq > best ? sq : best;
    }
    boundsRadius = sqrtf(best);
}

// Changes positions and normals in place. Bounds, tangents and buffers already built keep their
// earlier values until they are calculated or built again.
void ModelSurface::Transform(const Matrix4& m)
{
    const float* a = m.m;
    for (int v = 0; positions != nullptr && v < vertexCount; ++v)
    {
        float* p = positions + v * 3;
        // Copied first, because each output component needs all three old ones. Elements 3, 7 and
        // 11 of the matrix hold the translation.
        float x = p[0], y = p[1], z = p[2];
        p[0] = a[0] * x + a[1] * y + a[2] * z + a[3];
        p[1] = a[4] * x + a[5] * y + a[6] * z + a[7];
        p[2] = a[8] * x + a[9] * y + a[10] * z + a[11];
    }
    for (int v = 0; normals != nullptr && v < vertexCount; ++v)
    {
        float* n = normals + v * 3;
        float x = n[0], y = n[1], z = n[2];
        // A normal is a direction, so the translation is left out; normalizing afterwards removes
        // any scale.
        n[0] = a[0] * x + a[1] * y + a[2] * z;
        n[1] = a[4] * x + a[5] * y + a[6] * z;
        n[2] = a[8] * x + a[9] * y + a[10] * z;
        Normalize3(n);
    }
}

// Reorders whole triangles in the index array, nearest centroid first. It works on the CPU indices
// alone, so an index buffer that already exists keeps the old order.
void ModelSurface::SortTrianglesByDistance(const float point[3])
{
    int n = indexCount / 3;
    if (n < 2 || positions == nullptr)
    {
        return;
    }
    auto key = [&](int t)
    {
        float c[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
        {
            int index = indices[t * 3 + k];
            if (index >= vertexCount)
            {
                index = 0; // an index reported out of range reads the first vertex
            }
            for (int axis = 0; axis < 3; ++axis)
            {
                c[axis] += positions[index * 3 + axis];
            }
        }
        float d[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            d[axis] = c[axis] * 0.33333334f - point[axis];
        }
        // The squared distance orders triangles the same way as the distance does, without a root.
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    };
    for (int i = 1; i < n; ++i)
    {
        // Insertion sort by swaps: k stays the key of the triangle being inserted. The part before
        // i is sorted, so once one key exceeds k the later ones do too, and the swaps shift them
        // up by one. Keys 1, 3, 5 with 2 arriving become 1, 2, 3, 5.
        float k = key(i);
        for (int j = 0; j < i; ++j)
        {
            if (key(j) > k)
            {
                for (int c = 0; c < 3; ++c)
                {
                    uint16_t tmp = indices[j * 3 + c];
                    indices[j * 3 + c] = indices[i * 3 + c];
                    indices[i * 3 + c] = tmp;
                }
            }
        }
    }
}

bool ModelSurface::IsSkinned() const
{
    // Weights alone are not enough: Allocate sets singleBone, so it must be cleared, and the
    // surface must have been added to a model that has a skeleton.
    return owner != nullptr && owner->skeleton != nullptr && vertexWeights != nullptr &&
           vertexWeightCount > 0 && !singleBone;
}

// ---- models

Model::Model() = default;

Model::~Model()
{
    Free();
    materials.Free();
    surfaces.Free();
}

// The model takes ownership and deletes the surface in Free. The back pointer set here is what
// lets the surface find the skeleton.
void Model::AddSurface(ModelSurface* surface)
{
    surface->owner = this;
    surfaces.Add(surface);
}

void Model::AddMaterial(ModelSurfaceMaterial* material)
{
    materials.Add(material);
}

void Model::Free()
{
    if (!name.IsEmpty())
    {
        ModelDeveloperPrint("Freeing model '%s'...", name.CStr());
    }
    delete skeleton;
    skeleton = nullptr;
    for (ModelSurfaceMaterial* material : materials)
    {
        material->ReleaseBitmaps();
        delete material;
    }
    // The list is emptied but stays usable, so the model can be filled again; the destructor frees
    // the list itself.
    materials.count = 0;
    for (ModelSurface* surface : surfaces)
    {
        surface->Free();
        delete surface;
    }
    surfaces.count = 0;
}

int Model::GetNumberOfVertices() const
{
    int total = 0;
    for (const ModelSurface* s : surfaces)
    {
        total += s->vertexCount;
    }
    return total;
}

int Model::GetNumberOfTriangles() const
{
    int total = 0;
    for (const ModelSurface* s : surfaces)
    {
        // Divided per surface, so leftover indices of different surfaces never add up to a
        // triangle.
        total += s->indexCount / 3;
    }
    return total;
}

int Model::GetNumberOfVertexWeights() const
{
    int total = 0;
    for (const ModelSurface* s : surfaces)
    {
        total += s->vertexWeightCount;
    }
    return total;
}

int Model::GetNumberOfBones() const
{
    return skeleton != nullptr ? skeleton->GetNumberOfBones() : 0;
}

bool Model::IsSkinned() const
{
    // Without this test an empty model would pass the loop and count as skinned. One unskinned
    // surface makes the whole model unskinned.
    if (surfaces.Count() == 0)
    {
        return false;
    }
    for (const ModelSurface* s : surfaces)
    {
        if (!s->IsSkinned())
        {
            return false;
        }
    }
    return true;
}

void Model::ResolveShaderEffects()
{
    // Decided once for the whole model and passed for each material, so surfaces, weights and
    // skeleton must be in place before this runs.
    bool skinned = IsSkinned();
    for (ModelSurfaceMaterial* m : materials)
    {
        m->defaultEffect = CV_HookSet(g_services.findMaterialEffect, "ModelServices.findMaterialEffect")
                               ? g_services.findMaterialEffect(m, skinned, true)
                               : nullptr;
        if (m->diffuseHasAlpha || m->tags.Has("WATER"))
        {
            m->pass = 3;
            m->blendMode = CV_BLEND_MODE_NORMAL;
        }
        // Comes after the water and alpha case so that it wins: foliage with an alpha diffuse map
        // ends in pass 1, not 3.
        if (m->tags.Has("FOLIAGE"))
        {
            m->pass = 1;
            m->blendMode = CV_BLEND_MODE_NORMAL;
        }
    }
}

// Grows one sphere over the surfaces' spheres in list order, so the surface bounds must be
// current. The result encloses them but depends on that order.
void Model::CalculateBoundingSphere()
{
    if (surfaces.Count() == 0)
    {
        sphereCenter[0] = sphereCenter[1] = sphereCenter[2] = 0;
        sphereRadius = 0;
        return;
    }
    float c[3] = {surfaces[0]->boundsCenter[0], surfaces[0]->boundsCenter[1], surfaces[0]->boundsCenter[2]};
    float r = surfaces[0]->boundsRadius;
    for (int i = 1; i < surfaces.Count(); ++i)
    {
        const ModelSurface* s = surfaces[i];
        float dir[3] = {s->boundsCenter[0] - c[0], s->boundsCenter[1] - c[1], s->boundsCenter[2] - c[2]};
        float sq = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
        float d = sqrtf(sq);
        float rs = s->boundsRadius;
        // The surface's sphere already lies inside the current one.
        if (d + rs <= r)
        {
            continue;
        }
        // With equal centers the direction stays zero, so the center does not move and just the
        // radius grows.
        if (sq != 0)
        {
            for (float& x : dir)
            {
                x /= d;
            }
        }
        float nc[3];
        for (int k = 0; k < 3; ++k)
        {
            // Midpoint of the two spheres' outer ends along the line between centers. Radius 1 at
            // 0 and radius 2 at 4 span -1 to 6: (0 + 4 + 1) / 2 = 2.5, and the radius becomes 3.5.
            nc[k] = (c[k] + s->boundsCenter[k] + (rs - r) * dir[k]) / 2;
        }
        float toS[3] = {nc[0] - s->boundsCenter[0], nc[1] - s->boundsCenter[1], nc[2] - s->boundsCenter[2]};
        float toC[3] = {nc[0] - c[0], nc[1] - c[1], nc[2] - c[2]};
        // Kept whole: a truncated radius would no longer enclose the surfaces.
        float a = Length3(toS) + rs;
        float b = Length3(toC) + r;
        // The two differ when the new sphere contains the old one; the larger is needed to enclose
        // both.
        r = a > b ? a : b;
        c[0] = nc[0], c[1] = nc[1], c[2] = nc[2];
    }
    sphereCenter[0] = c[0], sphereCenter[1] = c[1], sphereCenter[2] = c[2];
    sphereRadius = r;
}

void Model::CalculateBounds()
{
    // Must come first, since the box and the bounding sphere below are merged from the surfaces'
    // own bounds.
    for (ModelSurface* s : surfaces)
    {
        s->CalculateBounds();
    }
    for (int k = 0; k < 3; ++k)
    {
        // Starts inverted so that the first surface replaces both ends, given coordinates within a
        // million of zero. With no surfaces the box stays inverted.
        boundsMin[k] = 1e6f;
        boundsMax[k] = -1e6f;
    }
    for (const ModelSurface* s : surfaces)
    {
        for (int k = 0; k < 3; ++k)
        {
            boundsMin[k] = s->boundsMin[k] < boundsMin[k] ? s->boundsMin[k] : boundsMin[k];
            boundsMax[k] = s->boundsMax[k] > boundsMax[k] ? s->boundsMax[k] : boundsMax[k];
        }
    }
    CalculateBoundingSphere();
    float best = 0;
    for (const ModelSurface* s : surfaces)
    {
        for (int v = 0; s->positions != nullptr && v < s->vertexCount; ++v)
        {
            float x = s->positions[v * 3], y = s->positions[v * 3 + 1];
            // Measured from the z axis through the model's origin, not from the box center; height
            // plays no part.
            float sq = x * x + y * y;
            best = sq > best ? sq : best;
        }
    }
    cylinderRadius = sqrtf(best);
}

void Model::CalculateTangents()
{
    for (ModelSurface* s : surfaces)
    {
        s->CalculateTangents();
    }
}

void Model::RebuildSurfaceBuffers()
{
    for (ModelSurface* s : surfaces)
    {
        // Freeing first forces the index buffer to be made anew. Skinned buffers go too and return
        // when a skinned format is next requested.
        s->FreeBuffers();
        s->UpdateBuffers();
    }
}

void Model::FillVertexArrays()
{
    for (ModelSurface* s : surfaces)
    {
        if (s->vertexArray == nullptr || s->positions == nullptr)
        {
            continue;
        }
        for (int v = 0; v < s->vertexCount; ++v)
        {
            uint8_t* out = s->vertexArray + v * 24;
            memcpy(out, s->positions + v * 3, 12);
            // Missing colors become all bits set, and missing texture coordinates become zero, so
            // each record is complete.
            uint32_t color = s->colors ? s->colors[v] : 0xFFFFFFFFu;
            memcpy(out + 12, &color, 4);
            float uv[2] = {0, 0};
            if (s->textureCoordinates)
            {
                uv[0] = s->textureCoordinates[v * 2];
                uv[1] = s->textureCoordinates[v * 2 + 1];
            }
            memcpy(out + 16, uv, 8);
        }
    }
}

cv_vertex_buffer_t* Model::GetVertexBufferForVertexFormat(ModelSurface* s, uint32_t format)
{
    switch (format)
    {
    case 7:
        return s->vertexBuffer7;
    case 15:
        return s->vertexBuffer15;
    case 47:
    case 111:
    {
        // Tangent data has to exist before the build, because UpdateBuffers leaves out layouts
        // whose arrays are null.
        if ((format == 47 ? s->tangents : s->bitangents) == nullptr)
        {
            s->CalculateTangents();
        }
        cv_vertex_buffer_t** slot = s->GetBufferSlot(format);
        // UpdateBuffers itself ends by calling this method; while it is building, a missing buffer
        // is returned as null instead of starting another build.
        if (*slot == nullptr && !t_buildingBuffers)
        {
            s->UpdateBuffers();
        }
        return *slot;
    }
    case 399:
    case 495:
    {
        if (format == 495 && s->bitangents == nullptr)
        {
            s->CalculateTangents();
        }
        cv_vertex_buffer_t** slot = s->GetBufferSlot(format);
        if (*slot == nullptr)
        {
            // Built on first request and then reused. The slot stays null when the surface lacks
            // weights or another needed array.
            s->UpdateSkinnedBuffers();
        }
        return *slot;
    }
    default:
        ModelReport(1,
                    "Model::GetVertexBufferForVertexFormat failed to return vertex buffer for format '%s'.",
                    VertexFormatToString(format).CStr());
        return nullptr;
    }
}

ModelSurfaceMaterial* Model::FindMaterial(const char* materialName) const
{
    if (materialName == nullptr)
    {
        return nullptr;
    }
    for (ModelSurfaceMaterial* m : materials)
    {
        // The first match in list order wins if names repeat.
        if (m->name.Equals(materialName))
        {
            return m;
        }
    }
    return nullptr;
}
