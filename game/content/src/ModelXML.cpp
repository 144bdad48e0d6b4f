// The XML model form: reader (with conversion of the older format) and writer.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ModelLog.h"
#include "cv/XMLReader.h"
#include "cv/BitmapTable.h"
#include "cv/Clock.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "content/Model.h"
#include "cv/ProgramConfig.h"
#include "content/Skeleton.h"

namespace
{
// Reads a model from an XML database and writes one back in the same layout. Loading goes from
// materials to skeleton to surfaces, because surfaces look up materials by name and weights need
// the bones. It then converts the old format, optimizes, and derives the bounds, triangle order
// and vertex arrays from the final data. Saving builds the whole text in memory and leaves out
// what the reader fills in by itself, such as plain white colours. Missing numbers fall back to
// defaults, while missing required arrays make the load fail.
float ReadFloat(DMNode* node, const char* key, float fallback)
{
    const char* value = node ? node->GetValue(key) : nullptr;
    return value ? (float)atof(value) : fallback;
}

// Keeps the low 16 bits of the number: 70000 gives 4464 and -1 gives 65535. A missing node or
// value gives 0, so callers have to check the range themselves.
uint16_t ReadU16(DMNode* node, const char* key)
{
    const char* value = node ? node->GetValue(key) : nullptr;
    return value ? (uint16_t)atoi(value) : 0;
}

// The integer part of value x 255, low 8 bits; a value no int can hold (or not a number) gives 0.
uint8_t ColorByte(float value)
{
    float scaled = value * 255.0f;
    // Written as a negated range test so that a value that is not a number fails it too;
    // converting such a value to int would be undefined.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
    {
        return 0;
    }
    // Cuts off rather than rounds, and wraps instead of clamping: 0.5 gives 127, while 2.0 gives
    // 510 and so 254.
    return (uint8_t)((int)scaled & 0xFF);
}

// Only logs vectors shorter than 0.999; nothing is normalized, and vectors that are too long pass
// without a message.
void CheckLength(const float* v, const char* what, int vertex, const char* path, int surface)
{
    if (sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) < 0.999f)
    {
        ModelLog(1, "%s #%d too short in model '%s' surface %d", what, vertex, path, surface);
    }
}

// A colour byte as the reader's float, biased half a step so that its truncation gives the byte back.
String ColorText(uint32_t byte)
{
    if (byte == 0 || byte == 255)
    {
        return String(byte == 0 ? "0" : "1");
    }
    // Byte 128 becomes 128.5 / 255, written as 0.50392. Read back, that is 128.4996, which is cut
    // to 128. Without the half step, rounding to five decimals could land just below the byte and
    // lose one.
    return String::Format("%.5f", ((double)byte + 0.5) / 255.0);
}
} // namespace

// Answers true only when the model is complete. The database is held while nodes are read and has
// to be released on each way out after it was obtained.
bool Model::LoadFromXML(const char* path)
{
    uint32_t start = CV_Core_GetTime();
    name = path ? path : "";
    DataManager* manager = DataManager::GetFrameworkInstance();
    DMDatabase* db = manager->GetDatabase(path);
    if (db == nullptr)
    {
        ModelReport(2, "Model '%s' has no 'format' version defined. Not loading model.", name.CStr());
        return false;
    }
    const char* versionValue = db->GetValue("INFO", "format", "version");
    if (versionValue == nullptr)
    {
        ModelReport(2, "Model '%s' has no 'format' version defined. Not loading model.", path);
        manager->ReleaseDatabase(db);
        return false;
    }
    // Remembered here and used after the surfaces are read, where the old coordinates are
    // converted.
    bool oldFormat = strcmp(versionValue, "0.9.1-vorl") == 0;
    String folder;
    // Texture paths are resolved against the model's own folder: models/tree/a.xml gives
    // models/tree.
    if (const char* slash = strrchr(path, '/'))
    {
        folder = String(path, (int)(slash - path));
    }

    if (DMArray* mats = db->GetArray("MATERIALS"))
    {
        for (int i = 0; i < mats->GetNumberOfNodes(); ++i)
        {
            DMNode* node = mats->GetNodeByIndex(i);
            const char* id = node->GetId() ? node->GetId() : "";
            // A lookup by id that returns another node means the id occurs twice. This is only
            // reported; the material is still loaded.
            if (mats->GetNode(id) != node)
            {
                ModelReport(1, "Model %s material #%d has not got unique id ('%s').", path, i, id);
            }
            ModelSurfaceMaterial* material = new ModelSurfaceMaterial();
            AddMaterial(material);
            material->name = id;
            const char* tags = node->GetValue("tags");
            material->tags.Parse(tags);
            material->selfIlluminated = ModelSurfaceMaterial::HasSelfIlluminatedWord(tags);
            for (int k = 0; k < node->GetNumberOfValues(); ++k)
            {
                const char* key = node->GetValueKeyByIndex(k);
                size_t n = key ? strlen(key) : 0;
                // Values whose key ends in _map name textures. The length test keeps key + n - 4
                // from pointing before the start of a short key.
                if (n < 4 || strcmp(key + n - 4, "_map") != 0)
                {
                    continue;
                }
                int slot = ModelSurfaceMaterial::FindSlotByKey(key);
                if (slot < 0)
                {
                    continue;
                }
                String resolved = ResolveModelRelativePath(node->GetValueByIndex(k), folder.CStr());
                cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap(resolved.CStr(), 4);
                // Two keys can lead to the same slot. The later one wins, and the earlier bitmap
                // is released so that its reference is not lost.
                if (material->slots[slot].bitmap != nullptr)
                {
                    CV_Graphics_ReleaseBitmap(material->slots[slot].bitmap);
                }
                material->slots[slot].bitmap = bitmap;
                if (slot == ModelSurfaceMaterial::TEXTURE_SLOT_DIFFUSE)
                {
                    // Decides at the end of the load whether the triangles of surfaces with this
                    // material may be reordered. A bitmap that failed to load counts as having no
                    // alpha.
                    material->diffuseHasAlpha =
                        bitmap != nullptr && (bitmap->flags & CV_BITMAP_FLAG_ALPHA) != 0;
                }
            }
        }
    }

    DMArray* surfaceArray = db->GetArray("SURFACES");
    if (surfaceArray == nullptr)
    {
        ModelReport(1, "Model '%s' is missing SURFACES array.", path);
        manager->ReleaseDatabase(db);
        return false;
    }
    // Shared way out for the failures below: empties the half-built model, gives the database back
    // and answers false, so that a caller can simply return its result.
    auto fail = [&]()
    {
        Free();
        manager->ReleaseDatabase(db);
        return false;
    };

    // Read before the surfaces, since their weight records are checked against the number of
    // bones. A model may have no skeleton, but one without a name stops the load.
    if (DMArray* bones = db->GetArray("SKELETON"))
    {
        const char* skeletonName = bones->GetValue("name");
        if (skeletonName == nullptr)
        {
            ModelReport(1,
                        "Model '%s' skeleton has no name. Each skeleton needs to be named for compatibility "
                        "checks. Not loading model at all.",
                        path);
            return fail();
        }
        skeleton = new Skeleton(skeletonName);
        skeleton->LoadFromArray(bones);
    }
    int boneCount = GetNumberOfBones();

    for (int u = 0; u < surfaceArray->GetNumberOfNodes(); ++u)
    {
        DMNode* node = surfaceArray->GetNodeByIndex(u);
        String s = node->GetId() ? node->GetId() : "";
        ModelSurface* surface = new ModelSurface();
        // Added before it is filled, so a failure further down leaves the surface in the model's
        // list and not as a loose pointer.
        AddSurface(surface);
        surface->name = s;
        if (const char* materialName = node->GetValue("material"))
        {
            surface->material = FindMaterial(materialName);
        }
        const char* primitive = node->GetValue("primitive_format");
        // A surface that does not state its format is taken as triangles.
        if (primitive != nullptr && strcmp(primitive, "TRIANGLES") != 0)
        {
            ModelReport(1, "Model '%s' surface #%d primitive_format is not TRIANGLES. '%s' is not supported.",
                        path, u, primitive);
            return fail();
        }
        // Arrays of a surface are separate top-level arrays found by a composed id: surface leaf
        // with suffix NORMALS is looked up as SURFACE_leaf_NORMALS. Null means that the file has
        // no such array.
        auto find = [&](const char* suffix)
        {
            String id = String::Format("SURFACE_%s_%s", s.CStr(), suffix);
            return db->GetArray(id.CStr());
        };
        DMArray* positions = find("POSITIONS");
        DMArray* colors = find("COLORS");
        DMArray* normals = find("NORMALS");
        DMArray* uvs = find("TEXTURE_COORDINATES_0");
        DMArray* tangents = find("TANGENTS");
        DMArray* bitangents = find("BITANGENTS");
        DMArray* indices = find("INDICES");
        DMArray* weights = find("VERTEX_WEIGHTS");
        // Only set 0 is read. If another set from 1 to 8 exists, the first one found is reported,
        // and the surface loads without texture coordinates from the file.
        if (uvs == nullptr)
        {
            for (int k = 1; k <= 8; ++k)
            {
                String suffix = String::Format("TEXTURE_COORDINATES_%d", k);
                if (find(suffix.CStr()) != nullptr)
                {
                    String base = String::Format("SURFACE_%s_TEXTURE_COORDINATES", s.CStr());
                    ModelReport(1, "Model '%s' hasn't got %s_0 defined byt has %s_%d. Fix xml.", path,
                                base.CStr(), base.CStr(), k);
                    break;
                }
            }
        }
        if (positions == nullptr)
        {
            ModelReport(1, "Model '%s' is missing SURFACE_%s_POSITIONS array.", path, s.CStr());
            return fail();
        }
        if (indices == nullptr)
        {
            ModelReport(1, "Model '%s' is missing SURFACE_%s_INDICES array.", path, s.CStr());
            return fail();
        }
        // Sizes the surface by the number of positions and indices. The other arrays have to match
        // this vertex count or they are skipped with a report.
        if (!surface->Allocate(positions->GetNumberOfNodes(), indices->GetNumberOfNodes()))
        {
            return fail();
        }
        int vc = surface->vertexCount;
        for (int v = 0; v < vc; ++v)
        {
            DMNode* p = positions->GetNodeByIndex(v);
            surface->positions[v * 3] = ReadFloat(p, "x", 0);
            surface->positions[v * 3 + 1] = ReadFloat(p, "y", 0);
            surface->positions[v * 3 + 2] = ReadFloat(p, "z", 0);
        }
        // The loop runs to the end so that each stray index is reported, and the surface is judged
        // once afterwards. With 4 vertices, index 3 is the last valid one.
        bool strayIndex = false;
        for (int i = 0; i < surface->indexCount; ++i)
        {
            uint16_t index = ReadU16(indices->GetNodeByIndex(i), "i");
            surface->indices[i] = index;
            if (index >= vc)
            {
                ModelReport(1, "Model %s Index #%d = %d out of range (%d vertices).", path, i, (int)index,
                            vc);
                strayIndex = true;
            }
        }
        if (strayIndex)
        {
            // The index buffer goes to the GPU as it stands: an index past the vertices would read beyond
            // them.
            ModelReport(1, "Model '%s' surface #%d has indices out of range. Discarding the surface.", path,
                        u);
            // The surface was the last one added, so the last entry is its own. It leaves the list
            // before it is deleted, and the load goes on with the next surface.
            surfaces.RemoveAt(surfaces.Count() - 1);
            delete surface;
            continue;
        }
        // Opaque white is the default that stays when the colour array is missing or has the wrong
        // size.
        for (int v = 0; v < vc; ++v)
        {
            surface->colors[v] = 0xFFFFFFFFu;
        }
        if (colors != nullptr)
        {
            if (colors->GetNumberOfNodes() != vc)
            {
                ModelReport(1, "Model '%s' is SURFACE_%s_COLORS array size doesn't match vertex count (%d).",
                            path, s.CStr(), colors->GetNumberOfNodes());
            }
            else
            {
                for (int v = 0; v < vc; ++v)
                {
                    DMNode* c = colors->GetNodeByIndex(v);
                    // Packs alpha, red, green and blue from the highest byte to the lowest, with a
                    // missing channel read as 1. Full red is 0xFFFF0000. SaveToXML takes the bytes
                    // apart in the same order.
                    surface->colors[v] = (uint32_t)ColorByte(ReadFloat(c, "a", 1)) << 24 |
                                         (uint32_t)ColorByte(ReadFloat(c, "r", 1)) << 16 |
                                         (uint32_t)ColorByte(ReadFloat(c, "g", 1)) << 8 |
                                         (uint32_t)ColorByte(ReadFloat(c, "b", 1));
                }
            }
        }
        if (normals != nullptr)
        {
            if (normals->GetNumberOfNodes() != vc)
            {
                ModelReport(1, "Model '%s' is SURFACE_%s_NORMALS array size doesn't match vertex count (%d).",
                            path, s.CStr(), normals->GetNumberOfNodes());
            }
            else
            {
                // Normals may be stored as nx, ny, nz or as x, y, z. The first node decides for
                // the whole array, so the two spellings cannot be mixed within it. The vc test
                // guards the access to node 0.
                bool prefixed = vc > 0 && normals->GetNodeByIndex(0)->GetValue("nx") != nullptr;
                const char* keys[3] = {prefixed ? "nx" : "x", prefixed ? "ny" : "y", prefixed ? "nz" : "z"};
                for (int v = 0; v < vc; ++v)
                {
                    DMNode* n = normals->GetNodeByIndex(v);
                    for (int k = 0; k < 3; ++k)
                    {
                        surface->normals[v * 3 + k] = ReadFloat(n, keys[k], 0);
                    }
                    CheckLength(surface->normals + v * 3, "Normal", v, path, u);
                }
            }
        }
        else
        {
            // Used only when the file has no NORMALS array, and after positions and indices are in
            // place.
            surface->CalculateNormals();
        }
        if (uvs != nullptr)
        {
            if (uvs->GetNumberOfNodes() != vc)
            {
                ModelReport(
                    1,
                    "Model '%s' is SURFACE_%s_TEXTURE_COORDINATES_0 array size doesn't match vertex count "
                    "(%d).",
                    path, s.CStr(), uvs->GetNumberOfNodes());
            }
            else
            {
                for (int v = 0; v < vc; ++v)
                {
                    DMNode* t = uvs->GetNodeByIndex(v);
                    surface->textureCoordinates[v * 2] = ReadFloat(t, "u", 0);
                    surface->textureCoordinates[v * 2 + 1] = ReadFloat(t, "v", 0);
                }
            }
        }
        // Tangents and bitangents are read alike, so a small table drives one loop. target is the
        // address of the surface's own pointer, which lets the loop replace the array.
        struct
        {
            DMArray* array;
            float** target;
            const char* suffix;
            const char* what;
        } vectors[2] = {{tangents, &surface->tangents, "TANGENTS", "Tangent"},
                        {bitangents, &surface->bitangents, "BITANGENTS", "Bitangent"}};
        for (auto& item : vectors)
        {
            if (item.array == nullptr)
            {
                continue;
            }
            if (item.array->GetNumberOfNodes() != vc)
            {
                ModelReport(1, "Model '%s' is SURFACE_%s_%s array size doesn't match vertex count (%d).",
                            path, s.CStr(), item.suffix, item.array->GetNumberOfNodes());
                continue;
            }
            // Asks for at least one vertex, because a request for zero bytes may return null and
            // would look like a failed allocation.
            float* data = (float*)calloc((size_t)(vc > 0 ? vc : 1) * 3, sizeof(float));
            if (data == nullptr)
            {
                continue;
            }
            for (int v = 0; v < vc; ++v)
            {
                DMNode* n = item.array->GetNodeByIndex(v);
                data[v * 3] = ReadFloat(n, "x", 0);
                data[v * 3 + 1] = ReadFloat(n, "y", 0);
                data[v * 3 + 2] = ReadFloat(n, "z", 0);
                CheckLength(data + v * 3, item.what, v, path, u);
            }
            // The old array goes only after the new one is filled, so a size mismatch or failed
            // allocation above leaves the surface as it was.
            free(*item.target);
            *item.target = data;
        }
        if (weights != nullptr)
        {
            // Without bones the records have nothing to refer to, so they are left unread and the
            // surface loads unskinned.
            if (skeleton == nullptr)
            {
                ModelDeveloperPrint(
                    "Model '%s' has no skeleton but has vertex weights defined. Ignoring vertex "
                    "weights.",
                    path);
            }
            else
            {
                int count = weights->GetNumberOfNodes();
                surface->vertexWeights =
                    (VertexWeight*)calloc((size_t)(count > 0 ? count : 1), sizeof(VertexWeight));
                if (surface->vertexWeights != nullptr)
                {
                    surface->vertexWeightCount = count;
                    bool trivial = true;
                    for (int i = 0; i < count; ++i)
                    {
                        DMNode* w = weights->GetNodeByIndex(i);
                        VertexWeight& out = surface->vertexWeights[i];
                        out.boneIndex = ReadU16(w, "bi");
                        out.vertexIndex = ReadU16(w, "vi");
                        out.weight = ReadFloat(w, "w", 0);
                    }
                    // Both branches turn stray bone and vertex numbers into 0. Developer mode
                    // reports each one and also checks the weight sums; the other branch repairs
                    // silently. Later code uses these numbers as array positions, so the repair
                    // must not be skipped.
                    if (CV_Core_IsDeveloperModeEnabled())
                    {
                        ValidateVertexWeights(surface);
                    }
                    else
                    {
                        // Outside developer mode the records still may not name what does not exist.
                        for (int i = 0; i < count; ++i)
                        {
                            VertexWeight& w = surface->vertexWeights[i];
                            if (w.vertexIndex >= vc || (int)w.boneIndex >= boneCount)
                            {
                                w.vertexIndex = w.vertexIndex >= vc ? 0 : w.vertexIndex;
                                w.boneIndex = (int)w.boneIndex >= boneCount ? 0 : w.boneIndex;
                            }
                        }
                    }
                    // Finds surfaces that hang on bone 0 with full weight throughout. It runs
                    // after the repair above, so a stray bone number that became 0 counts as bone
                    // 0.
                    for (int i = 0; i < count && trivial; ++i)
                    {
                        const VertexWeight& w = surface->vertexWeights[i];
                        trivial = w.boneIndex == 0 && fabsf(w.weight - 1.0f) <= 1e-6f;
                    }
                    // Such records carry no information, so they are dropped and the surface
                    // counts as unweighted. An empty weight array ends here as well, because
                    // trivial is still true when there was nothing to test.
                    if (trivial)
                    {
                        free(surface->vertexWeights);
                        surface->vertexWeights = nullptr;
                        surface->vertexWeightCount = 0;
                    }
                }
            }
        }
    }

    // Tangents are worked out only for surfaces with a normal map, and only if the file lacks one
    // of the two arrays. This waits until the surfaces are read and their normals are set.
    for (ModelSurface* surface : surfaces)
    {
        if (surface->material != nullptr &&
            surface->material->slots[ModelSurfaceMaterial::TEXTURE_SLOT_NORMAL].bitmap != nullptr &&
            (surface->tangents == nullptr || surface->bitangents == nullptr))
        {
            surface->CalculateTangents();
        }
    }

    // Converts the old format by two quarter turns, a mirroring and a scale. It comes before the
    // steps below so that merging distances, bounds and sorting all work on the final coordinates.
    if (oldFormat)
    {
        // The cosine of 90 degrees as single precision gives it: almost zero, but not quite.
        const float c = -4.371139e-8f;
        Matrix4 a, b, mirror;
        float av[16] = {c, 1, 0, 0, -1, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        float bv[16] = {1, 0, 0, 0, 0, c, -1, 0, 0, 1, c, 0, 0, 0, 0, 1};
        memcpy(a.m, av, sizeof(av));
        memcpy(b.m, bv, sizeof(bv));
        mirror.m[10] = -1;
        Matrix4 m = a * b;
        for (ModelSurface* surface : surfaces)
        {
            surface->Transform(m);
            surface->Transform(mirror);
            for (int i = 0; i < surface->vertexCount * 3; ++i)
            {
                // Only positions are scaled; normals are directions and keep their length. A
                // coordinate of 0.5 becomes 20.
                surface->positions[i] *= 40;
            }
        }
    }

    // Nothing below reads a node or a string that belongs to the database.
    manager->ReleaseDatabase(db);

    // Sets the normals of surfaces with this tag to (0, 0, -1). It follows the conversion, which
    // would otherwise turn them, and precedes Optimize, so that vertices differing only in their
    // normals can be merged.
    for (ModelSurface* surface : surfaces)
    {
        if (surface->normals != nullptr && surface->material != nullptr &&
            surface->material->tags.Has("POINT_NORMALS_UP"))
        {
            for (int v = 0; v < surface->vertexCount; ++v)
            {
                surface->normals[v * 3] = 0;
                surface->normals[v * 3 + 1] = 0;
                surface->normals[v * 3 + 2] = -1;
            }
        }
    }
    // May remove vertices and triangles, so it has to come before the bounds, the sorting and the
    // vertex arrays, which are built from what is left. Its answer is not needed here.
    Optimize();
    CalculateBounds();
    // A viewpoint far out along negative z: with the centre at z = 5 and a radius of 2 it lies at
    // z = -195. At that distance the triangles are ordered nearly by depth along z.
    float point[3] = {sphereCenter[0], sphereCenter[1], sphereCenter[2] - 100 * sphereRadius};
    for (ModelSurface* surface : surfaces)
    {
        // Blended triangles depend on their drawing order, so surfaces with alpha in the diffuse
        // texture keep the order of the file. A surface without a material is sorted.
        if (surface->material == nullptr || !surface->material->diffuseHasAlpha)
        {
            surface->SortTrianglesByDistance(point);
        }
    }
    // Runs last on the geometry, so that the packed vertices hold the converted and optimized
    // values.
    FillVertexArrays();
    ResolveShaderEffects();
    ModelDeveloperPrint("Loaded model '%s' with %d surfaces in %d msecs.", path, surfaces.Count(),
                        (int)(CV_Core_GetTime() - start));
    return true;
}

// Reports and repairs stray bone and vertex numbers, then checks that the weights of each vertex
// add up to 1. Answers false if anything was found or the working memory could not be had. Sums
// are only reported, not corrected.
bool Model::ValidateVertexWeights(ModelSurface* surface)
{
    bool clean = true;
    int boneCount = GetNumberOfBones();
    int vc = surface->vertexCount;
    // One sum per vertex, starting at zero, so a vertex that no record names ends at 0 and is
    // reported too.
    float* sums = (float*)calloc((size_t)(vc > 0 ? vc : 1), sizeof(float));
    if (sums == nullptr)
    {
        return false;
    }
    for (int i = 0; i < surface->vertexWeightCount; ++i)
    {
        VertexWeight& w = surface->vertexWeights[i];
        if ((int)w.boneIndex >= boneCount)
        {
            ModelReport(1, "Vertex weight #%d bone index out of bounds (%d not between 0 and %d)", i,
                        (int)w.boneIndex, boneCount - 1);
            w.boneIndex = 0;
            clean = false;
        }
        if ((int)w.vertexIndex >= vc)
        {
            ModelReport(1, "Vertex weight #%d vertex index out of bounds (%d not between 0 and %d)", i,
                        (int)w.vertexIndex, vc - 1);
            w.vertexIndex = 0;
            clean = false;
        }
        // The vertex number was repaired just above, so it lies inside sums whenever there is a
        // vertex at all. With no vertices, even number 0 would be out of range.
        if (vc > 0)
        {
            sums[w.vertexIndex] += w.weight;
        }
    }
    for (int v = 0; v < vc; ++v)
    {
        // Allows for rounding in the file: 0.995 passes, while 0.5 + 0.48 = 0.98 is reported.
        if (fabsf(sums[v] - 1.0f) > 0.01f)
        {
            ModelReport(1, "Combined weights (%g) for vertex %d don't equal 1.0", (double)sums[v], v);
            clean = false;
        }
    }
    free(sums);
    return clean;
}

// Writes the parts in the layout that LoadFromXML reads. Names and paths go through the text
// helper, which escapes them, so that a quote in a name cannot end the attribute early.
bool Model::SaveToXML(const char* path)
{
    // Built whole, then written at once: a write that fails keeps the old file and answers false.
    TextBuffer out;
    auto text = [&out](const char* value)
    { XMLAppendEscapedAttributeValue(out, value != nullptr ? value : ""); };
    out.Append("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n");
    out.Append("<root>\n");
    out.Append("\n");
    out.AppendFormat(" <array id=\"%s\">\n", "INFO");
    // Differs from the version that marks the old format, so a saved model is not turned and
    // scaled again when it is loaded.
    out.AppendFormat("  <node id=\"format\" version=\"%s\" />\n", "0.9.2");
    out.Append("  <node id=\"coordinate_system\" left=\"-x\" up=\"-y\" forward=\"+z\" />\n");
    out.Append(" </array>\n\n");

    out.AppendFormat(" <array id=\"%s\">\n", "MATERIALS");
    for (const ModelSurfaceMaterial* m : materials)
    {
        out.Append("  <node id=\"");
        text(m->name.CStr());
        out.Append("\" \n");
        for (int slot = 0; slot < ModelSurfaceMaterial::TEXTURE_SLOT_COUNT; ++slot)
        {
            // Only slots with a bitmap are written; the key is the one the reader maps back to the
            // slot.
            if (m->slots[slot].bitmap != nullptr)
            {
                out.AppendFormat("   %s=\"", ModelSurfaceMaterial::GetSlotKey(slot));
                text(m->slots[slot].bitmap->name);
                out.Append("\" \n");
            }
        }
        String tags = m->tags.Format();
        if (!tags.IsEmpty())
        {
            out.Append("   tags=\"");
            text(tags.CStr());
            out.Append("\" \n");
        }
        out.Append("  />\n");
    }
    out.Append(" </array>\n\n");

    if (skeleton != nullptr)
    {
        out.Append(" <array id=\"SKELETON\" name=\"");
        text(skeleton->name.CStr());
        out.Append("\">\n");
        for (const SkeletonBone& bone : skeleton->bones)
        {
            out.Append("  <node id=\"");
            text(bone.name.CStr());
            out.Append("\" ");
            // A bone without a parent gets no parent attribute at all.
            if (!bone.parentName.IsEmpty())
            {
                out.Append("parent=\"");
                text(bone.parentName.CStr());
                out.Append("\" ");
            }
            out.Append("\n");
            for (int r = 1; r <= 4; ++r)
            {
                out.Append("   ");
                for (int c = 1; c <= 4; ++c)
                {
                    // Rows and columns count from 1 in the file and from 0 in memory: m23 is row
                    // 2, column 3, and comes from element 6.
                    out.AppendFormat("m%d%d=\"%.5f\" ", r, c, (double)bone.bind.m[(r - 1) * 4 + c - 1]);
                }
                out.Append("\n");
            }
            out.Append("  />\n");
        }
        out.Append(" </array>\n\n");
    }

    out.AppendFormat(" <array id=\"%s\">\n", "SURFACES");
    for (const ModelSurface* s : surfaces)
    {
        out.Append("  <node id=\"");
        text(s->name.CStr());
        out.Append("\" primitive_format=\"TRIANGLES\" material=\"");
        text(s->material ? s->material->name.CStr() : "");
        out.Append("\" />\n");
    }
    out.Append(" </array>\n\n");

    // Opens an array under the same composed id that the reader's find looks for. The finished id
    // is escaped as a whole, since the surface name is part of it.
    auto arrayStart = [&](const char* surfaceName, const char* suffix)
    {
        String id = String::Format("SURFACE_%s_%s", surfaceName, suffix);
        out.Append(" <array id=\"");
        text(id.CStr());
        out.Append("\">\n");
    };
    // Five decimals are kept, so 0.123456 is saved as 0.12346 and a save followed by a load can
    // shift values slightly.
    auto vectors = [&](const char* surfaceName, const char* suffix, const float* data, int count)
    {
        arrayStart(surfaceName, suffix);
        for (int v = 0; v < count; ++v)
        {
            out.AppendFormat("  <node x=\"%.5f\" y=\"%.5f\" z=\"%.5f\" />\n", (double)data[v * 3],
                             (double)data[v * 3 + 1], (double)data[v * 3 + 2]);
        }
        out.Append(" </array>\n\n");
    };
    for (const ModelSurface* s : surfaces)
    {
        const char* n = s->name.CStr();
        int vc = s->vertexCount;
        if (s->positions && vc > 0)
        {
            vectors(n, "POSITIONS", s->positions, vc);
        }
        // Colours are written only if at least one vertex is not opaque white, which is the
        // reader's default. The search stops at the first such vertex.
        bool coloured = false;
        for (int v = 0; s->colors != nullptr && v < vc && !coloured; ++v)
        {
            coloured = s->colors[v] != 0xFFFFFFFFu;
        }
        if (coloured)
        {
            arrayStart(n, "COLORS");
            for (int v = 0; v < vc; ++v)
            {
                uint32_t c = s->colors[v];
                // The channels are taken from the packed value by shifting: red from bits 16 to
                // 23, green from 8 to 15, blue from the lowest byte and alpha from the highest.
                out.AppendFormat("  <node r=\"%s\" g=\"%s\" b=\"%s\" a=\"%s\" />\n",
                                 ColorText((c >> 16) & 0xFF).CStr(), ColorText((c >> 8) & 0xFF).CStr(),
                                 ColorText(c & 0xFF).CStr(), ColorText(c >> 24).CStr());
            }
            out.Append(" </array>\n\n");
        }
        if (s->normals && vc > 0)
        {
            vectors(n, "NORMALS", s->normals, vc);
        }
        if (s->textureCoordinates && vc > 0)
        {
            arrayStart(n, "TEXTURE_COORDINATES_0");
            for (int v = 0; v < vc; ++v)
            {
                out.AppendFormat("  <node u=\"%.5f\" v=\"%.5f\" />\n", (double)s->textureCoordinates[v * 2],
                                 (double)s->textureCoordinates[v * 2 + 1]);
            }
            out.Append(" </array>\n\n");
        }
        if (s->tangents && vc > 0)
        {
            vectors(n, "TANGENTS", s->tangents, vc);
        }
        if (s->bitangents && vc > 0)
        {
            vectors(n, "BITANGENTS", s->bitangents, vc);
        }
        // Written even when there are no indices, because the reader refuses a surface that lacks
        // this array.
        arrayStart(n, "INDICES");
        for (int i = 0; s->indices != nullptr && i < s->indexCount; ++i)
        {
            out.AppendFormat("  <node i=\"%d\" />\n", (int)s->indices[i]);
        }
        out.Append(" </array>\n\n");
        if (s->vertexWeights != nullptr && s->vertexWeightCount > 0)
        {
            arrayStart(n, "VERTEX_WEIGHTS");
            for (int i = 0; i < s->vertexWeightCount; ++i)
            {
                const VertexWeight& w = s->vertexWeights[i];
                // Uses %g, which keeps six significant digits and writes a full weight simply as
                // 1.
                out.AppendFormat("  <node vi=\"%d\" bi=\"%d\" w=\"%g\" />\n", (int)w.vertexIndex,
                                 (int)w.boneIndex, (double)w.weight);
            }
            out.Append(" </array>\n\n");
        }
    }
    out.Append("</root>\n");
    // Tells the two failures apart for the report: the file could not be opened, or it was opened
    // but not written to the end.
    bool opened = false;
    if (!XMLWriteFileAtomic(path, out.CStr(), out.Length(), &opened))
    {
        ModelReport(1,
                    opened ? "Model '%s' could not be written whole."
                           : "Model '%s' could not be opened for writing.",
                    path != nullptr ? path : "");
        return false;
    }
    return true;
}
