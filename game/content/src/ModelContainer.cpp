// The binary model container: its reader and writer, and the choice of form by file name.
#include <cstdlib>
#include <cstring>

#include "ModelLog.h"
#include "cv/BitmapTable.h"
#include "cv/Clock.h"
#include "cv/DataContainer.h"
#include "cv/File.h"
#include "content/Model.h"
#include "content/Skeleton.h"

namespace
{
// SaveToContainer writes this number and ReadContainer accepts no other, so raising it makes
// existing containers unreadable. The reader and the writer have to change together with it.
const uint32_t kContainerVersion = 2;

// Reads a segment's payload without ever passing its end.
struct SegmentReader
{
    const uint8_t* data;
    uint32_t size;
    // Never passes size, which keeps the unsigned subtraction in Left() from wrapping.
    uint32_t at = 0;
    // Stays set once a number or float read runs short, so one test after several reads covers
    // them all. ReadString does not set it, but a string that hits the end leaves nothing over,
    // and the next ReadU32 then fails.
    bool failed = false;

    // A null segment acts as an empty one: the first number read from it fails.
    explicit SegmentReader(const DataContainerSegment* s)
        : data(s ? s->data : nullptr), size(s ? s->dataSize : 0)
    {
    }

    uint32_t Left() const { return size - at; }

    String ReadString()
    {
        uint32_t start = at;
        while (at < size && data[at] != 0)
        {
            ++at;
        }
        if (at >= size)
        {
            return String(); // runs into the end of the segment
        }
        uint32_t length = at - start;
        ++at;
        // Text beyond 2047 bytes is cut, but the cursor has already moved past the whole string
        // and its zero, so the next field still starts in the right place.
        return String((const char*)data + start, (int)(length > 2047 ? 2047 : length));
    }

    uint32_t ReadU32()
    {
        if (Left() < 4)
        {
            failed = true;
            // Jumping to the end makes the following reads fail as well, instead of picking up
            // values from the middle of a field.
            at = size;
            return 0;
        }
        // Assembled byte by byte, lowest first, so neither the machine's byte order nor the odd
        // offsets left by preceding strings matter: 02 00 00 00 gives 2.
        uint32_t v = (uint32_t)data[at] | (uint32_t)data[at + 1] << 8 | (uint32_t)data[at + 2] << 16 |
                     (uint32_t)data[at + 3] << 24;
        at += 4;
        return v;
    }

    bool ReadFloats(float* out, int count)
    {
        if (Left() < (uint32_t)count * 4)
        {
            failed = true;
            at = size;
            return false;
        }
        // The floats follow strings of varying length and may sit at an unaligned offset, so they
        // are copied out and not read through a float pointer. Unlike ReadU32, this takes the
        // bytes in the machine's own order.
        memcpy(out, data + at, (size_t)count * 4);
        at += (uint32_t)count * 4;
        return true;
    }
};

// A growing byte buffer for the header segments.
struct ByteBuffer
{
    Array<uint8_t> bytes;
    void Put(const void* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            bytes.Add(((const uint8_t*)data)[i]);
        }
    }
    // Null is written as an empty string, a single zero byte, so the number of fields in a record
    // never changes.
    void PutString(const char* text) { Put(text ? text : "", strlen(text ? text : "") + 1); }
    void PutU32(uint32_t v)
    {
        // Lowest byte first, the order ReadU32 expects.
        uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
        Put(b, 4);
    }
};

// "models/cars/a.model" gives "models/cars"; a path without a slash gives an empty string.
String FolderOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash ? String(path, (int)(slash - path)) : String();
}

// Removes every "folder/../" pair, repeatedly.
String NormalizeModelPath(const String& path)
{
    String text = path;
    // Each round removes one pair and starts again from the front, since a removal can bring a new
    // pair together: "a/b/../../c" becomes "a/../c" and then "c". The loop ends when a full scan
    // finds nothing.
    for (;;)
    {
        const char* s = text.CStr();
        int found = -1;
        for (int i = 0; s[i]; ++i)
        {
            if (strncmp(s + i, "/../", 4) == 0)
            {
                int start = i;
                while (start > 0 && s[start - 1] != '/')
                {
                    --start;
                }
                if (i - start == 2 && strncmp(s + start, "..", 2) == 0)
                {
                    // Without this test ".." would count as a folder name and "../../x" would
                    // shrink to "x", losing both upward steps.
                    continue; // "../../" keeps its first step
                }
                // An empty step, as in a leading "/../", has no folder to take away and is left in
                // place.
                if (i > start)
                {
                    // May be 0 when the pair opens the path, which is why "nothing found" is -1
                    // and the test below is for less than zero.
                    found = start;
                    String next(s, found);
                    next.Append(s + i + 4);
                    text = next;
                    break;
                }
            }
        }
        if (found < 0)
        {
            return text;
        }
    }
}

// Fills a surface array from a segment. A missing segment counts as success and leaves the target
// as it was, which is how optional arrays stay null. A payload shorter than required fails before
// the target is touched; a longer one is accepted. The target must be null or come from malloc,
// because it is freed here.
bool Adopt(DataContainerSegment* segment, void** target, uint64_t required)
{
    if (segment == nullptr)
    {
        return true;
    }
    if ((uint64_t)segment->dataSize < required)
    {
        return false;
    }
    free(*target);
    // An owned block changes hands without a copy. The segment's fields are cleared so that the
    // block has one owner, the surface, and closing the container leaves it alone.
    if (segment->ownsData)
    {
        *target = segment->data;
        segment->ownsData = 0;
        segment->data = nullptr;
        segment->dataSize = 0;
    }
    else
    {
        *target = malloc(required > 0 ? required : 1);
        // At least one byte was requested, so null means that the allocation failed and never just
        // a required size of zero.
        if (*target != nullptr)
        {
            memcpy(*target, segment->data, required);
        }
    }
    return *target != nullptr;
}
} // namespace

// Only names starting with "./" are taken relative to the model's folder: "./../shared/a.png" in
// "models/cars" becomes "models/cars/../shared/a.png" and then "models/shared/a.png". Other names
// keep their own root and are just normalized. A null name gives an empty path.
String ResolveModelRelativePath(const char* fileName, const char* modelFolder)
{
    String result;
    const char* folder = modelFolder ? modelFolder : "";
    if (fileName != nullptr && strncmp(fileName, "./", 2) == 0)
    {
        result = folder;
        size_t n = strlen(folder);
        if (n == 0 || folder[n - 1] != '/')
        {
            result.Append("/");
        }
        result.Append(fileName + 2);
    }
    else
    {
        result = fileName ? fileName : "";
    }
    return NormalizeModelPath(result);
}

bool Model::LoadFromFile(const char* path)
{
    if (path == nullptr)
    {
        return false;
    }
    const char* extension = nullptr;
    // Walks back from the end and stops at the first slash, so the dot in "models/v1.2/car" is not
    // taken for an extension. p ends up just past the dot, and the comparisons below are
    // case-sensitive.
    for (const char* p = path + strlen(path); p > path; --p)
    {
        if (p[-1] == '/')
        {
            break;
        }
        if (p[-1] == '.')
        {
            extension = p;
            break;
        }
    }
    if (extension != nullptr && strcmp(extension, "model") == 0)
    {
        // The container is tried first. When it cannot be read, the XML file of the same name
        // beside it is used if there is one: "a/car.model" falls back to "a/car.xml".
        if (LoadFromContainer(path))
        {
            return true;
        }
        String xml(path);
        xml.Replace(".model", "");
        xml.Append(".xml");
        if (CV_File_FileExists(xml.CStr()))
        {
            // The XML reader names the model after its file; the record keeps the name it is shared under.
            String kept = name;
            bool ok = LoadFromXML(xml.CStr());
            // A model that had no name before keeps the one set by the XML reader.
            if (!kept.IsEmpty())
            {
                name = kept;
            }
            return ok;
        }
        return false;
    }
    if (extension != nullptr && strcmp(extension, "xml") == 0)
    {
        return LoadFromXML(path);
    }
    ModelReport(1, "Unknown model file format '%s'.", path);
    return false;
}

bool Model::LoadFromContainer(const char* path)
{
    // Taken before the file is opened, so the time reported at the end of ReadContainer includes
    // opening it.
    uint32_t start = CV_Core_GetTime();
    DataContainer container;
    if (path == nullptr || !container.Open(path))
    {
        // A file that is there but does not read as a container is damaged, not missing.
        if (path != nullptr && CV_File_FileExists(path))
        {
            ModelReport(1, "Model file '%s' is damaged: it does not read as a model container.", path);
        }
        else
        {
            ModelReport(1, "Model file '%s' not found.", path ? path : "");
        }
        return false;
    }
    return ReadContainer(container, path, start);
}

// Here path opens no file. It names the model in messages and supplies the folder that "./"
// texture names are resolved against; null counts as empty.
bool Model::LoadFromContainerMemory(const void* data, uint64_t size, const char* path)
{
    uint32_t start = CV_Core_GetTime();
    DataContainer container;
    const char* shown = path ? path : "";
    if (!container.OpenMemory(data, size, shown))
    {
        ModelReport(1, "Model file '%s' is damaged: it does not read as a model container.", shown);
        return false;
    }
    return ReadContainer(container, shown, start);
}

// Reads the segments in order of dependence: materials first, because surfaces look them up by
// name, then the skeleton, because its bone count limits the vertex weights, then the surfaces. A
// false return can leave materials, a skeleton or surfaces already attached to the model, so the
// caller must not take it for untouched.
bool Model::ReadContainer(DataContainer& container, const char* path, uint32_t startTime)
{
    DataContainerSegment* info = container.GetSegment("INFO");
    DataContainerSegment* materialSegment = container.GetSegment("MATERIALS");
    DataContainerSegment* surfaceSegment = container.GetSegment("SURFACES");
    DataContainerSegment* skeletonSegment = container.GetSegment("SKELETON");
    // SKELETON is the one segment of the four that may be absent.
    if (info == nullptr || materialSegment == nullptr || surfaceSegment == nullptr)
    {
        ModelReport(1, "Failed to read model from '%s'.", path);
        container.Close();
        return false;
    }
    String folder = FolderOf(path);
    // Shared exit for errors after the segments are found: it reports, closes the container and
    // yields false for the caller to return.
    auto fail = [&]()
    {
        ModelReport(1, "Failed to read model from '%s'.", path);
        container.Close();
        return false;
    };

    SegmentReader in(info);
    if (info->dataSize == 0 || !in.ReadString().Equals("VERSION"))
    {
        return fail();
    }
    uint32_t version = in.ReadU32();
    if (in.failed)
    {
        return fail();
    }
    if (version != kContainerVersion)
    {
        ModelReport(1, "Unexpected model container version number (%d instead of expected %d) in '%s'.",
                    (int)version, (int)kContainerVersion, path);
        return fail();
    }

    // Materials: each takes at least two string ends and a count.
    SegmentReader mats(materialSegment);
    uint32_t materialCount = mats.ReadU32();
    // Checking the count against the bytes left keeps a damaged number from driving a long run of
    // allocations: with 60 bytes left, at most 10 materials are believed.
    if (mats.failed || materialCount > mats.Left() / 6)
    {
        return fail();
    }
    for (uint32_t i = 0; i < materialCount; ++i)
    {
        ModelSurfaceMaterial* material = new ModelSurfaceMaterial();
        // Given to the model before it is filled, so a fail() further down leaves it in the
        // model's list and not lost.
        AddMaterial(material);
        material->name = mats.ReadString();
        String tags = mats.ReadString();
        material->tags.Parse(tags.CStr());
        material->selfIlluminated = ModelSurfaceMaterial::HasSelfIlluminatedWord(tags.CStr());
        uint32_t entries = mats.ReadU32();
        // An entry is a key and a file name, so it takes no less than the two closing zeros.
        if (mats.failed || entries > mats.Left() / 2)
        {
            return fail();
        }
        for (uint32_t e = 0; e < entries; ++e)
        {
            String key = mats.ReadString();
            String file = mats.ReadString();
            int slot = ModelSurfaceMaterial::FindSlotByKey(key.CStr());
            // An unknown slot key fails the whole load; it is not skipped like a bad surface.
            if (slot < 0)
            {
                return fail();
            }
            String resolved = ResolveModelRelativePath(file.CStr(), folder.CStr());
            cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap(resolved.CStr(), 4);
            if (material->slots[slot].bitmap != nullptr)
            {
                CV_Graphics_ReleaseBitmap(material->slots[slot].bitmap); // a repeated key keeps the last
            }
            material->slots[slot].bitmap = bitmap;
            if (slot == ModelSurfaceMaterial::TEXTURE_SLOT_DIFFUSE)
            {
                // Set again on each diffuse entry, so it describes the bitmap that stays in the
                // slot, and it is false when no bitmap was loaded.
                material->diffuseHasAlpha = bitmap != nullptr && (bitmap->flags & CV_BITMAP_FLAG_ALPHA) != 0;
            }
        }
    }

    int boneCount = 65536; // without a skeleton the bone numbers are not checked
    if (skeletonSegment != nullptr)
    {
        SegmentReader bones(skeletonSegment);
        String skeletonName = bones.ReadString();
        uint32_t count = bones.ReadU32();
        // A bone takes at least 66 bytes: two closing zeros and 64 bytes of matrix. With 660 bytes
        // left, a count of 11 is refused.
        if (bones.failed || count > bones.Left() / 66)
        {
            return fail();
        }
        skeleton = new Skeleton(skeletonName.CStr());
        skeleton->bones.SetCapacity((int32_t)count);
        for (uint32_t b = 0; b < count; ++b)
        {
            String boneName = bones.ReadString();
            String parentName = bones.ReadString();
            Matrix4 bind;
            if (!bones.ReadFloats(bind.m, 16))
            {
                return fail();
            }
            skeleton->AddBone(boneName.CStr(), parentName.CStr(), bind);
        }
        // Parents are given by name, so linking waits until all the bones have been added.
        skeleton->LinkBoneParents();
        String groups = String::Format("models/skeletons/%s.xml", skeletonName.CStr());
        skeleton->LoadBoneGroups(groups.CStr());
        boneCount = skeleton->GetNumberOfBones();
    }

    SegmentReader surfs(surfaceSegment);
    uint32_t surfaceCount = surfs.ReadU32();
    // The least size of a record is 14 bytes: two closing zeros and three four-byte numbers.
    if (surfs.failed || surfaceCount > surfs.Left() / 14)
    {
        return fail();
    }
    for (uint32_t n = 0; n < surfaceCount; ++n)
    {
        String surfaceName = surfs.ReadString();
        String materialName = surfs.ReadString();
        uint32_t vertices = surfs.ReadU32();
        uint32_t indexTotal = surfs.ReadU32();
        uint32_t weights = surfs.ReadU32();
        if (surfs.failed)
        {
            return fail();
        }
        if (vertices < 1 || vertices > 65535)
        {
            ModelReport(1,
                        "Model '%s' surface #%d has invalid amount of vertices (%d). Discarding the surface.",
                        path, (int)n, (int)vertices);
            // The record has been read in full, so the cursor already stands at the next one. n
            // still counts the discarded surface, which keeps the later SURFACE_n segment names
            // matched to their records.
            continue;
        }
        if (indexTotal < 1 || indexTotal > 999999)
        {
            ModelReport(1,
                        "Model '%s' surface #%d has invalid amount of indices (%d). Discarding the surface.",
                        path, (int)n, (int)indexTotal);
            continue;
        }
        ModelSurface* surface = new ModelSurface();
        AddSurface(surface);
        surface->vertexCount = (int32_t)vertices;
        surface->indexCount = (int32_t)indexTotal;
        surface->vertexWeightCount = (int32_t)weights;
        // Zeroed, with 24 bytes for each vertex, the same stride that Model_DrawWireframe uses.
        surface->vertexArray = (uint8_t*)calloc(vertices, 24);
        surface->name = surfaceName;
        surface->material = materialName.IsEmpty() ? nullptr : FindMaterial(materialName.CStr());

        // The order matters: seg[0] to seg[7] are picked by position below. The names must match
        // the ones SaveToContainer writes.
        static const char* const suffixes[8] = {
            "INDICES",  "POSITIONS",  "COLORS",        "NORMALS", "TEXTURE_COORDINATES_0",
            "TANGENTS", "BITANGENTS", "VERTEX_WEIGHTS"};
        DataContainerSegment* seg[8];
        for (int k = 0; k < 8; ++k)
        {
            String segmentName = String::Format("SURFACE_%d_%s", (int)n, suffixes[k]);
            seg[k] = container.GetSegment(segmentName.CStr());
        }
        // Only indices and positions are required; the other six arrays may be missing.
        if (seg[0] == nullptr || seg[1] == nullptr || surface->vertexArray == nullptr)
        {
            return fail();
        }
        // Sizes are worked out in 64 bits so that a large count cannot wrap. A weight count of
        // 0x20000000 times 8 would be 0 in 32 bits, and any segment would then seem long enough.
        uint64_t v = vertices;
        bool ok = Adopt(seg[0], (void**)&surface->indices, (uint64_t)indexTotal * 2) &&
                  Adopt(seg[1], (void**)&surface->positions, v * 12) &&
                  Adopt(seg[2], (void**)&surface->colors, v * 4) &&
                  Adopt(seg[3], (void**)&surface->normals, v * 12) &&
                  Adopt(seg[4], (void**)&surface->textureCoordinates, v * 8) &&
                  Adopt(seg[5], (void**)&surface->tangents, v * 12) &&
                  Adopt(seg[6], (void**)&surface->bitangents, v * 12) &&
                  Adopt(seg[7], (void**)&surface->vertexWeights, (uint64_t)weights * 8);
        bool indicesOk = ok;
        // Starts from ok, so the index array is read only after all the arrays have passed their
        // size checks.
        for (uint32_t i = 0; indicesOk && i < indexTotal; ++i)
        {
            indicesOk = surface->indices[i] < vertices;
        }
        if (!indicesOk)
        {
            // Short arrays or indices past the vertices would make every later user read out of bounds.
            ModelReport(
                1, "Model '%s' surface #%d has arrays that don't match its counts. Discarding the surface.",
                path, (int)n);
            // The surface was the last one added, so this takes out exactly that one. It has to
            // leave the list before the delete, or the model would keep a pointer to freed memory.
            surfaces.RemoveLast();
            delete surface;
            continue;
        }
        // Missing colours mean opaque white. SaveToContainer leaves out an all-white array, and
        // this restores it.
        if (surface->colors == nullptr)
        {
            surface->colors = (uint32_t*)malloc(v * 4);
            for (uint32_t i = 0; surface->colors != nullptr && i < vertices; ++i)
            {
                surface->colors[i] = 0xFFFFFFFFu;
            }
        }
        if (seg[7] != nullptr && weights > 0)
        {
            // Records naming a vertex or bone that does not exist are dropped, keeping the readers'
            // invariant.
            int kept = 0;
            // Compacts in place: kept never runs ahead of i, so no record is overwritten before it
            // is read. With 5 records of which one names a missing bone, 4 remain at the front and
            // the count becomes 4.
            for (uint32_t i = 0; i < weights; ++i)
            {
                VertexWeight w = surface->vertexWeights[i];
                if (w.vertexIndex < vertices && (int)w.boneIndex < boneCount)
                {
                    surface->vertexWeights[kept++] = w;
                }
            }
            if (kept < (int)weights)
            {
                ModelReport(1, "Model '%s' surface #%d has %d vertex weights out of range. Ignoring them.",
                            path, (int)n, (int)weights - kept);
            }
            surface->vertexWeightCount = kept;
            // Stays true when every remaining weight names bone 0, and also when none remain.
            surface->singleBone = true;
            for (int i = 0; i < kept; ++i)
            {
                if (surface->vertexWeights[i].boneIndex != 0)
                {
                    surface->singleBone = false;
                    break;
                }
            }
        }
        else
        {
            // The SURFACES record may give a weight count even when the segment is missing.
            // Clearing both keeps a null array from being paired with a positive count.
            free(surface->vertexWeights);
            surface->vertexWeights = nullptr;
            surface->vertexWeightCount = 0;
        }
    }

    for (ModelSurface* s : surfaces)
    {
        if (s->normals != nullptr && s->material != nullptr && s->material->tags.Has("POINT_NORMALS_UP"))
        {
            // Replaces the loaded normals themselves, so saving this model later writes (0, 0, -1)
            // for these surfaces.
            for (int i = 0; i < s->vertexCount; ++i)
            {
                s->normals[i * 3] = 0;
                s->normals[i * 3 + 1] = 0;
                s->normals[i * 3 + 2] = -1;
            }
        }
    }
    CalculateBounds();
    FillVertexArrays();
    // Adopted arrays no longer belong to the container, so they outlive this call.
    container.Close();
    ResolveShaderEffects();
    ModelDeveloperPrint("Model Container '%s' loaded in %d msecs.", path,
                        (int)(CV_Core_GetTime() - startTime));
    return true;
}

bool Model::SaveToContainer(const char* path)
{
    // All surfaces are checked before anything is created, so a refused model leaves the file at
    // this path as it was. A model with no surfaces passes.
    for (const ModelSurface* s : surfaces)
    {
        if (s->indexCount < 1 || s->vertexCount < 1 || s->indices == nullptr || s->positions == nullptr)
        {
            ModelReport(1, "Model '%s' is not valid: not saving to file.", path);
            return false;
        }
    }
    String folder = FolderOf(path);
    CV_File_CreateDirectory(folder.CStr());

    DataContainer container;
    ByteBuffer info;
    info.PutString("VERSION");
    info.PutU32(kContainerVersion);
    container.AddSegment("INFO", info.bytes.data, (uint32_t)info.bytes.Count(), true);

    // Written also when empty (count 0): the reader needs both segments.
    {
        ByteBuffer b;
        b.PutU32((uint32_t)materials.Count());
        for (const ModelSurfaceMaterial* m : materials)
        {
            b.PutString(m->name.CStr());
            b.PutString(m->tags.Format().CStr());
            uint32_t used = 0;
            // The reader needs the number of entries ahead of them. This loop and the writing loop
            // must use the same test, or the reader would lose its place.
            for (const auto& slot : m->slots)
            {
                used += slot.bitmap != nullptr ? 1 : 0;
            }
            b.PutU32(used);
            for (int slot = 0; slot < ModelSurfaceMaterial::TEXTURE_SLOT_COUNT; ++slot)
            {
                if (m->slots[slot].bitmap != nullptr)
                {
                    b.PutString(ModelSurfaceMaterial::GetSlotKey(slot));
                    b.PutString(m->slots[slot].bitmap->name);
                }
            }
        }
        container.AddSegment("MATERIALS", b.bytes.data, (uint32_t)b.bytes.Count(), true);
    }

    if (skeleton != nullptr)
    {
        ByteBuffer b;
        b.PutString(skeleton->name.CStr());
        b.PutU32((uint32_t)skeleton->bones.Count());
        for (const SkeletonBone& bone : skeleton->bones)
        {
            b.PutString(bone.name.CStr());
            b.PutString(bone.parentName.CStr());
            // Sixteen floats of four bytes, read back by ReadFloats with a count of 16.
            b.Put(bone.bind.m, 64);
        }
        container.AddSegment("SKELETON", b.bytes.data, (uint32_t)b.bytes.Count(), true);
    }

    {
        ByteBuffer b;
        b.PutU32((uint32_t)surfaces.Count());
        for (const ModelSurface* s : surfaces)
        {
            b.PutString(s->name.CStr());
            b.PutString(s->material ? s->material->name.CStr() : "");
            b.PutU32((uint32_t)s->vertexCount);
            b.PutU32((uint32_t)s->indexCount);
            // Written as 0 when there is no array, to agree with the missing VERTEX_WEIGHTS
            // segment.
            b.PutU32((uint32_t)(s->vertexWeights ? s->vertexWeightCount : 0));
        }
        container.AddSegment("SURFACES", b.bytes.data, (uint32_t)b.bytes.Count(), true);
    }

    // n is the position in the SURFACES list written above, and the reader rebuilds the same
    // segment names from it.
    for (int n = 0; n < surfaces.Count(); ++n)
    {
        const ModelSurface* s = surfaces[n];
        uint32_t v = (uint32_t)s->vertexCount;
        // Null data writes no segment at all, which the reader takes as an absent optional array.
        auto add = [&](const char* suffix, const void* data, uint32_t size)
        {
            if (data != nullptr)
            {
                String segmentName = String::Format("SURFACE_%d_%s", n, suffix);
                container.AddSegment(segmentName.CStr(), data, size, false);
            }
        };
        add("INDICES", s->indices, (uint32_t)s->indexCount * 2);
        add("POSITIONS", s->positions, v * 12);
        bool coloured = false;
        // Stops at the first vertex that is not opaque white; a single one is enough to make the
        // array worth storing.
        for (uint32_t i = 0; s->colors != nullptr && i < v && !coloured; ++i)
        {
            coloured = s->colors[i] != 0xFFFFFFFFu;
        }
        add("COLORS", coloured ? s->colors : nullptr, v * 4);
        add("NORMALS", s->normals, v * 12);
        add("TEXTURE_COORDINATES_0", s->textureCoordinates, v * 8);
        add("TANGENTS", s->tangents, v * 12);
        add("BITANGENTS", s->bitangents, v * 12);
        add("VERTEX_WEIGHTS", s->vertexWeightCount > 0 ? s->vertexWeights : nullptr,
            (uint32_t)s->vertexWeightCount * 8);
    }
    bool ok = container.Save(path);
    container.Close();
    return ok;
}

bool Model::SaveToFile(const char* path)
{
    // A null path gets length 0, matches neither form and ends in the report below.
    size_t n = path ? strlen(path) : 0;
    if (n > 3 && strcmp(path + n - 3, "xml") == 0)
    {
        return SaveToXML(path);
    }
    if (n > 5 && strcmp(path + n - 5, "model") == 0)
    {
        return SaveToContainer(path);
    }
    ModelReport(1, "Unknown file format for model '%s'. Format should be either .model or .xml.",
                path ? path : "");
    return false;
}
