// Fixture of the stage file tests: the stage fixture with file systems on the test data (res://) and a
// temporary user:// folder, stand-in resources, actor types by name, tags and command words, marker
// colliders with a shape, and a ground height grid.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "StageTestSupport.h"
#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "world/GroundTileType.h"
#include "world/StageDefinition.h"

// Backs the opaque Collider pointers that FileActorServices hands out and casts back. A new one
// already reports shape 3, with zero sizes. Setting one shape leaves the other shape's fields as
// they were, so a collider turned from cylinder to box still holds its old radius.
struct FileTestCollider
{
    int shape = 3;
    float radius = 0.0f;
    float height = 0.0f;
    Vector3 box;
};

// Holds actor types as NamedType records and passes them around as ActorType pointers. The type
// getters cast back without a check, so they work only on pointers that came from AddType or one
// of the two lookups.
class FileActorServices : public TestActorServices
{
  public:
    struct NamedType
    {
        // Kept first, so the address handed out as an ActorType is also where this record starts.
        // A field placed before it would break code that reads the pointer as a TestActorType.
        TestActorType record;
        std::string name;
        std::string displayName;
        float scale = 1.0f;
        StageObjectTags tags;
    };
    static NamedType* N(ActorType* t) { return reinterpret_cast<NamedType*>(t); }

    // Each record has its own heap block, so the returned pointer stays good when the vector
    // grows. Names are not checked for duplicates.
    ActorType* AddType(const std::string& name, float scale = 1.0f)
    {
        named.emplace_back(new NamedType());
        named.back()->name = name;
        named.back()->scale = scale;
        return reinterpret_cast<ActorType*>(named.back().get());
    }
    // Searches in the order of adding, so the first of two equal names wins. The comparison is
    // exact and case-sensitive, and the name must not be null once a type has been added.
    ActorType* FindActorType(const char* name) override
    {
        for (auto& t : named)
        {
            if (t->name == name)
            {
                return reinterpret_cast<ActorType*>(t.get());
            }
        }
        return nullptr;
    }
    ActorType* LookUpActorType(const char* name) override { return FindActorType(name); }
    const char* GetActorTypeName(ActorType* type) override { return N(type)->name.c_str(); }
    const char* GetActorTypeDisplayName(ActorType* type) override { return N(type)->displayName.c_str(); }
    float GetActorTypeScale(ActorType* type) override { return N(type)->scale; }
    void GetActorTypeTags(ActorType* type, StageObjectTags* tags) override { *tags = N(type)->tags; }
    // Notes the actors in the order they are reported and does not own them.
    void OnActorReadFromStage(StageObject* actor) override { permanent.push_back(actor); }

    // Tags are named "t<index>".
    String FormatTags(const StageObjectTags& tags) override
    {
        String out;
        for (uint32_t i = 0; i < 256; ++i)
        {
            if (tags.Test(i))
            {
                // The space goes in front of every name but the first, so tags 3 and 12 give "t3
                // t12", which ParseTags reads back.
                out.AppendFormat(out.IsEmpty() ? "t%u" : " t%u", i);
            }
        }
        return out;
    }
    // Only adds tags and never clears those already set, so pass an empty set for an exact result.
    // atoi stops at the first non-digit, so "t3 t12" sets 3 and 12. Null or empty text sets
    // nothing.
    void ParseTags(const char* text, StageObjectTags* tags) override
    {
        for (const char* p = text; p != nullptr && *p != 0; ++p)
        {
            if (*p == 't')
            {
                tags->Set((uint32_t)atoi(p + 1));
            }
        }
    }
    const char* GetCommandWordName(uint16_t word) override { return word == 5 ? "open" : nullptr; }
    // Word 5, "open", is the one word known here, and 0 means not found. Null has to be tested
    // before the string is built from it.
    uint16_t FindCommandWord(const char* name) override
    {
        return name != nullptr && std::string(name) == "open" ? 5 : 0;
    }

    // The caller owns the result and must give it back through DestroyCollider, which casts to the
    // real type before deleting.
    Collider* CreateCollider() override { return reinterpret_cast<Collider*>(new FileTestCollider()); }
    void DestroyCollider(Collider* c) override { delete reinterpret_cast<FileTestCollider*>(c); }
    void CopyCollider(Collider* to, const Collider* from) override
    {
        *reinterpret_cast<FileTestCollider*>(to) = *reinterpret_cast<const FileTestCollider*>(from);
    }
    void InitCylinderCollider(Collider* c, float radius, float height) override
    {
        FileTestCollider* f = reinterpret_cast<FileTestCollider*>(c);
        f->shape = 3;
        f->radius = radius;
        f->height = height;
    }
    void InitBoxCollider(Collider* c, const Vector3& size) override
    {
        FileTestCollider* f = reinterpret_cast<FileTestCollider*>(c);
        f->shape = 4;
        f->box = size;
    }
    // The centre is always the origin and the radius is the stored one, whatever the shape. A new
    // collider made into a box therefore reports radius 0.
    void GetColliderBounds(const Collider* c, Vector3* centre, float* radius) override
    {
        *centre = Vector3{};
        *radius = reinterpret_cast<const FileTestCollider*>(c)->radius;
    }
    // Fills all three outputs for either shape. The returned number, 3 for a cylinder and 4 for a
    // box, tells which of them count.
    int GetColliderShape(const Collider* c, float* radius, float* height, Vector3* box) override
    {
        const FileTestCollider* f = reinterpret_cast<const FileTestCollider*>(c);
        *radius = f->radius;
        *height = f->height;
        *box = f->box;
        return f->shape;
    }

    std::vector<std::unique_ptr<NamedType>> named;
    std::vector<StageObject*> permanent;
};

// Keeps the ground as a flat array of heights and remembers the script name, so a test can set
// both up before writing a stage and look at them after reading one.
class FileStageServices : public TestStageServices
{
  public:
    // The stage's own reader, not the stand-in's recorder.
    bool LoadStageFile(Stage* stage, const char* path) override
    {
        // The qualified call skips the override in TestStageServices. A plain call would come back
        // to this method and never end.
        return StageServices::LoadStageFile(stage, path);
    }
    void GetGroundHeightGridSize(Stage*, int* width, int* height) override
    {
        *width = gridWidth;
        *height = gridHeight;
    }
    bool IsGroundFlat(Stage*) override { return flat; }
    void SetGroundFlat(Stage*, bool value) override { flat = value; }
    // Heights lie row by row: in the 3 wide grid, x 1 and y 1 read index 1 * 3 + 1 = 4. Nothing
    // checks the range, so x must stay below gridWidth and y below gridHeight.
    float GetGroundGridHeight(Stage*, int x, int y) override { return heights[y * gridWidth + x]; }
    void SetGroundGridHeight(Stage*, int x, int y, float z) override { heights[y * gridWidth + x] = z; }
    void RefreshGround(Stage*) override { ++refreshed; }
    // The size comes from gridWidth and gridHeight as they are now; the int argument is ignored.
    // Old heights are all replaced by 0.
    void InitGroundGrid(Stage*, int) override
    {
        heights.assign((size_t)gridWidth * gridHeight, 0.0f);
        flat = true;
    }
    // Keeps what a test set up unless a stage asks otherwise.
    std::map<std::string, int> scripts;
    std::string scriptName;
    // Null is stored as an empty name, which GetStageScriptFileName turns back into null, so a
    // null and an empty name look alike afterwards.
    void LoadStageScript(Stage*, const char* name) override { scriptName = name != nullptr ? name : ""; }
    const char* GetStageScriptFileName(Stage*) override
    {
        return scriptName.empty() ? nullptr : scriptName.c_str();
    }

    int gridWidth = 3;
    int gridHeight = 2;
    bool flat = true;
    // Six heights fit the default 3 by 2 grid. A test that changes the grid must resize this too,
    // or call InitGroundGrid.
    std::vector<float> heights = std::vector<float>(6, 0.0f);
    int refreshed = 0;
};

class StageFileFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CVI_InitializeApi(&api);
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_stage_file_XXXXXX";
        // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer ending in
        // a zero.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        char* made = mkdtemp(buffer.data());
        ASSERT_NE(made, nullptr);
        // Set only once the folder exists. If the assertion above ends SetUp early, root stays
        // empty and TearDown deletes nothing.
        root = made;
        CVI_SetBundleDirectory(CV_TEST_DATA_DIR);
        CVI_SetUserBaseDirectory(root.c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");

        // Class and sizes are static settings that the pool takes up in Init, so they have to come
        // before it. Kinds start at 1 because 0 is no kind.
        StageObjectPool::SetKindClass(SO_KIND_ACTOR, &MakeStageObjectBlock<TestActor>);
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, 64);
        }
        StageObjectPool::Global()->Init();
        SetStageActorServices(&actors);
        SetStageServices(&services);
        SetCurrentStage(&stage);

        // Starts from the present table so that entries other than the three replaced below keep
        // their values.
        StageFileResources resources = StageFile_GetResources();
        resources.getBitmap = &Bitmap;
        resources.getFont = &Font;
        resources.getEffect = [](const char*) -> ParticleEffect* { return nullptr; };
        StageFile_SetResources(&resources);
        grass = GroundTileType::Create("grass");
        sand = GroundTileType::Create("sand");
    }
    void TearDown() override
    {
        // A listener local to a test body is already gone here, so it is unset before the stage is
        // freed. The stage in turn goes before the pool its objects live in and before the
        // services.
        SetActiveStageListener(nullptr);
        stage.Free();
        SetCurrentStage(nullptr);
        StageObjectPool::Global()->Destroy();
        SetStageActorServices(nullptr);
        SetStageServices(nullptr);
        // Pool settings outlive the fixture, so the default sizes and the actor class are put back
        // for later tests.
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, StageObjectPool::GetDefaultSize(kind));
        }
        StageObjectPool::SetKindClass(SO_KIND_ACTOR, nullptr);
        StageFile_SetResources(nullptr);
        GroundTileType::FreeAll();
        DataManager::GetFrameworkInstance()->ReleaseAll();
        CVI_ShutdownFileSystems();
        CVI_SetUserBaseDirectory(nullptr);
        CVI_SetBundleDirectory(nullptr);
        // Keeps the recursive delete away from an empty path, left by a failed SetUp, and from one
        // as short as "/tmp".
        if (root.size() > 5)
        {
            std::string command = "rm -rf '" + root + "'";
            (void)!system(command.c_str());
        }
    }

    // Any name gets a 64 by 64 bitmap, and the same name gets the same pointer every time. The map
    // is static, so a change made to a record is seen by later tests in the same process.
    static cv_bitmap_t* Bitmap(const char* name)
    {
        static std::map<std::string, std::unique_ptr<cv_bitmap_t>> bitmaps;
        // try_emplace leaves an existing entry alone. Entries of a std::map do not move, so the
        // name pointer taken from the key stays good as more are added.
        auto found = bitmaps.try_emplace(name).first;
        std::unique_ptr<cv_bitmap_t>& slot = found->second;
        if (!slot)
        {
            // The map's key outlives the record and carries its name.
            slot.reset(new cv_bitmap_t{});
            slot->name = const_cast<char*>(found->first.c_str());
            slot->width = 64;
            slot->height = 64;
        }
        return slot.get();
    }
    // Works like Bitmap, but only the name is filled in; the other fields stay zero.
    static cv_font_t* Font(const char* name)
    {
        static std::map<std::string, std::unique_ptr<cv_font_t>> fonts;
        auto found = fonts.try_emplace(name).first;
        std::unique_ptr<cv_font_t>& slot = found->second;
        if (!slot)
        {
            slot.reset(new cv_font_t{});
            slot->name = const_cast<char*>(found->first.c_str());
        }
        return slot.get();
    }

    std::string WriteUserFile(const std::string& name, const std::string& text)
    {
        std::string path = "user://" + name;
        std::ofstream out(CV_ConvertStaticPathToNativeOSPath(path.c_str()).CStr(), std::ios::binary);
        out << text;
        return path;
    }
    std::string Snapshot()
    {
        TextBuffer* text = stage.TakeSnapshot();
        // Copied before the delete, because CStr points into the buffer that TakeSnapshot leaves
        // to the caller.
        std::string result = text->CStr();
        delete text;
        return result;
    }

    cv_api_t api = {};
    std::string root;
    FileActorServices actors;
    FileStageServices services;
    // Declared after the services, so it is destroyed before them.
    Stage stage;
    // Not owned: TearDown frees the tile types through FreeAll.
    GroundTileType* grass = nullptr;
    GroundTileType* sand = nullptr;
};
