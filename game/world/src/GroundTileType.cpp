// Ground tile types from "ground-tiles/": XML types with their textures and settings, and bare diffuse
// bitmaps that no XML type covers.
#include "world/GroundTileType.h"

#include <cstdlib>
#include <cstring>

#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Memory.h"
#include "world/PhysicsMaterial.h"
#include "world/StageLog.h"

namespace
{
// Never destroyed: types still loaded at exit stay reachable (nothing is released on exit).
Array<GroundTileType*>& s_types = *new Array<GroundTileType*>();

cv_bitmap_t* EngineLoader(const char* path)
{
    return CV_Graphics_LoadBitmap(path, 4);
}

// The texture loads in this file go through this pointer, so a replacement has to be set before
// LoadGroundTileTypes runs to have an effect on it.
GroundTileType::bitmap_loader_t s_loader = &EngineLoader;

bool IsSeparator(char c)
{
    return c == ' ' || c == ',' || c == ';';
}

// Drops each occurrence of the text, not just one at the end, and compares case-sensitively:
// "a.xml.xml" without ".xml" gives "a". The text to remove must not be empty, because a
// zero-length match would never advance p.
String WithoutText(const char* path, const char* remove)
{
    String result;
    size_t n = strlen(remove);
    for (const char* p = path; *p != 0;)
    {
        if (strncmp(p, remove, n) == 0)
        {
            p += n;
            continue;
        }
        char one[2] = {*p, 0};
        result.Append(one);
        ++p;
    }
    return result;
}
} // namespace

// Null restores the engine loader, so s_loader can be called without a check.
void GroundTileType::SetBitmapLoader(bitmap_loader_t loader)
{
    s_loader = loader != nullptr ? loader : &EngineLoader;
}

// Matches whole words only. "SKIP_RENDERING" is found in "A, SKIP_RENDERING" but not in
// "SKIP_RENDERING_FAR", where the character after the match is no separator. After a rejected
// match the search resumes one character further on, so a later whole word still counts.
bool GroundTileType::HasTagWord(const char* tags, const char* word)
{
    if (tags == nullptr || word == nullptr || word[0] == 0)
    {
        return false;
    }
    size_t n = strlen(word);
    for (const char* p = strstr(tags, word); p != nullptr; p = strstr(p + 1, word))
    {
        // The test for the start of the text comes first, which keeps p[-1] from reading before
        // the buffer.
        bool startOk = p == tags || IsSeparator(p[-1]);
        bool endOk = p[n] == 0 || IsSeparator(p[n]);
        if (startOk && endOk)
        {
            return true;
        }
    }
    return false;
}

// Linear, case-sensitive search that stays quiet on a miss, so the loader can use it to test for
// existence. GetById is the variant that reports.
GroundTileType* GroundTileType::Find(const char* id)
{
    if (id == nullptr)
    {
        return nullptr;
    }
    for (GroundTileType* type : s_types)
    {
        if (strcmp(type->id.CStr(), id) == 0)
        {
            return type;
        }
    }
    return nullptr;
}

GroundTileType* GroundTileType::GetById(const char* id)
{
    GroundTileType* type = Find(id);
    if (type == nullptr)
    {
        StageReport(1, "Unknown ground tile type '%s'", id != nullptr ? id : "(null)");
    }
    return type;
}

// Does not look for an existing type with this id; the loader checks with Find first.
GroundTileType* GroundTileType::Create(const char* id)
{
    GroundTileType* type = new GroundTileType();
    type->id.Assign(id);
    // Taken before the Add, so the index equals the position GetByIndex looks up.
    type->index = s_types.Count();
    s_types.Add(type);
    return type;
}

int GroundTileType::GetNumberOfTypes()
{
    return s_types.Count();
}

GroundTileType* GroundTileType::GetByIndex(int index)
{
    return index >= 0 && index < s_types.Count() ? s_types[index] : nullptr;
}

// Pointers handed out earlier dangle after this call, and indices start again at 0.
void GroundTileType::FreeAll()
{
    for (GroundTileType* type : s_types)
    {
        delete type;
    }
    s_types.Free();
}

void GroundTileType::SetDiffuse(cv_bitmap_t* bitmap)
{
    diffuse = bitmap;
    // Whole cells by integer division: a bitmap 256 wide gives 4, and one narrower than 60 gives
    // 0.
    widthCells = bitmap != nullptr ? bitmap->width / 60 : 0;
    heightCells = bitmap != nullptr ? bitmap->height / 60 : 0;
}

// A null node leaves the type untouched. Otherwise an attribute that is absent resets its field,
// so reading a type again does not keep textures or depth from the previous read.
void GroundTileType::ReadAttributes(const DMNode* node)
{
    if (node == nullptr)
    {
        return;
    }
    const char* diffuseName = node->GetValue("diffuse");
    if (diffuseName != nullptr)
    {
        SetDiffuse(s_loader(diffuseName));
    }
    else
    {
        SetDiffuse(nullptr);
        StageReport(1, "Ground tile '%s' is missing diffuse texture (always required).", id.CStr());
    }
    const char* normalsName = node->GetValue("normals");
    normals = normalsName != nullptr ? s_loader(normalsName) : nullptr;
    const char* specularName = node->GetValue("specular");
    specular = specularName != nullptr ? s_loader(specularName) : nullptr;
    physicsMaterial = PhysicsMaterial::GetByName(node->GetValue("physics_material"));
    const char* depthText = node->GetValue("depth");
    depth = depthText != nullptr ? (float)atof(depthText) : 0.0f;
    skipRendering = HasTagWord(node->GetValue("tags"), "SKIP_RENDERING");
}

// Runs in two passes whose order matters: the XML types must exist before the bare bitmaps are
// tested, or a texture an XML type already uses would get a second type.
void GroundTileType::LoadGroundTileTypes(const char* folder)
{
    StageDeveloperPrint("Loading ground tile types..");
    DataManager* manager = DataManager::GetFrameworkInstance();
    cv_string_list_t* files = CV_File_FindFiles(folder, "*.xml", false);
    for (int i = 0; files != nullptr && i < files->count; ++i)
    {
        const char* path = files->items[i];
        if (path == nullptr)
        {
            continue;
        }
        String typeId = WithoutText(path, ".xml");
        DMDatabase* database = manager->GetDatabase(path);
        DMArray* info = database != nullptr ? database->GetArray("INFO") : nullptr;
        if (info == nullptr || info->GetNumberOfNodes() == 0)
        {
            StageLog(1, "Ground tile file '%s' is missing array.", path);
            continue;
        }
        // An existing type is refilled in place, so its index and the pointers to it survive a
        // repeated load.
        GroundTileType* type = Find(typeId.CStr());
        if (type == nullptr)
        {
            type = Create(typeId.CStr());
        }
        type->ReadAttributes(info->GetNodeByIndex(0));
    }
    CV_Core_FreeStringList(files);

    files = CV_File_FindFiles(folder, "*-diffuse.jpg;*-diffuse.png", false);
    for (int i = 0; files != nullptr && i < files->count; ++i)
    {
        const char* path = files->items[i];
        if (path == nullptr)
        {
            continue;
        }
        // Either suffix is stripped, so "grass-diffuse.png" becomes "grass", the same id
        // "grass.xml" would give.
        String typeId = WithoutText(WithoutText(path, "-diffuse.jpg").CStr(), "-diffuse.png");
        bool covered = Find(typeId.CStr()) != nullptr;
        // An XML type may use a bitmap whose file name differs from its id, so the path is also
        // compared with the names of the diffuse bitmaps in use.
        for (int k = 0; k < s_types.Count() && !covered; ++k)
        {
            cv_bitmap_t* used = s_types[k]->diffuse;
            covered = used != nullptr && used->name != nullptr && strcmp(used->name, path) == 0;
        }
        if (covered)
        {
            continue;
        }
        Create(typeId.CStr())->SetDiffuse(s_loader(path));
    }
    CV_Core_FreeStringList(files);
    StageDeveloperPrint("%d ground tile types loaded.", s_types.Count());
}
