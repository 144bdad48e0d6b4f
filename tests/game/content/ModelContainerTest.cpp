// The binary model container: round trips, rejects, discarded surfaces, paths and the choice of form.
#include <cstdlib>

#include "ModelTestSupport.h"
#include "cv/BitmapTable.h"
#include "cv/DataContainer.h"
#include "cv/File.h"
#include "content/Skeleton.h"

namespace
{
// Builds the raw bytes of one segment. Each call appends and returns the object itself, so a
// segment reads as one chain in the order of its fields.
struct Bytes
{
    std::string b;
    Bytes& Str(const char* s)
    {
        // The terminating zero is written too. An empty string therefore still takes one byte, and
        // the field after it starts where the reader looks for it.
        b.append(s, strlen(s) + 1);
        return *this;
    }
    Bytes& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Lowest byte first: 70000 is 0x00011170 and is written as 70 11 01 00.
            b.push_back((char)(v >> (8 * i)));
        }
        return *this;
    }
    template <typename T> Bytes& Raw(const std::vector<T>& values)
    {
        // Copies the elements as they lie in memory and writes no count, so the number of elements
        // has to be given elsewhere, as the SURFACES entries do. T must be a type that can be
        // copied byte by byte.
        b.append((const char*)values.data(), values.size() * sizeof(T));
        return *this;
    }
};

// Segments of a container built by hand.
struct Fixture
{
    // Kept in the order of the Add calls. Tests rely on that when they replace a segment by its
    // index or reach for the last one added.
    std::vector<std::pair<std::string, std::string>> segments;
    void Add(const std::string& name, const Bytes& bytes) { segments.push_back({name, bytes.b}); }
    // Removes the first segment of that name and returns at once, since erasing shifts the entries
    // the loop would go on with. An unknown name changes nothing.
    void Remove(const std::string& name)
    {
        for (size_t i = 0; i < segments.size(); ++i)
        {
            if (segments[i].first == name)
            {
                segments.erase(segments.begin() + i);
                return;
            }
        }
    }
    void Write(const std::string& path) const
    {
        DataContainer c;
        for (const auto& s : segments)
        {
            c.AddSegment(s.first.c_str(), s.second.data(), (uint32_t)s.second.size(), true);
        }
        // A failed ASSERT leaves only this function, not the calling test, which would then go on
        // without the file.
        ASSERT_TRUE(c.Save(path.c_str()));
    }
};

// One triangle surface: counts and its index and position segments.
void AddTriangle(Fixture& f, int n, Bytes& surfaces, const char* name, const char* material,
                 uint32_t vertices = 3)
{
    // One table entry: name, material name, then the counts of vertices, indices and vertex
    // weights. The caller writes the number of entries first and adds the table as SURFACES last,
    // because Add copies the bytes. The vertices argument changes only the stated count; the
    // segments below always hold three vertices and three indices.
    surfaces.Str(name).Str(material).U32(vertices).U32(3).U32(0);
    f.Add("SURFACE_" + std::to_string(n) + "_INDICES", Bytes().Raw(std::vector<uint16_t>{0, 1, 2}));
    // The z of the third vertex is the surface number, so positions[8] tells which segment a
    // loaded surface was read from.
    f.Add("SURFACE_" + std::to_string(n) + "_POSITIONS",
          Bytes().Raw(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, (float)n}));
}

// Everything but the surfaces. INFO is segment 0 and MATERIALS segment 1, and RejectedFiles
// overwrites them by these indices. The one material, "wood", has a tag list and no bitmaps: the
// last number counts pairs of slot key and path.
Fixture BasicModel(uint32_t version = 2)
{
    Fixture f;
    f.Add("INFO", Bytes().Str("VERSION").U32(version));
    f.Add("MATERIALS", Bytes().U32(1).Str("wood").Str("FOLIAGE,").U32(0));
    return f;
}

class ModelContainerTest : public ::testing::Test
{
  protected:
    TempDir dir;
    ModelMessages messages;
};
} // namespace

TEST_F(ModelContainerTest, WrittenModelReadsBackTheSame)
{
    Model original;
    ModelSurfaceMaterial* m = new ModelSurfaceMaterial();
    m->name = "metal";
    m->tags.Parse("SELF_ILLUMINATED,POINT_NORMALS_UP,");
    original.AddMaterial(m);
    // Two triangles over four vertices. The fourth vertex at (5, 5, 5) sets the upper bound that
    // is checked after loading.
    ModelSurface* s = MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5}, {0, 1, 2, 1, 3, 2}, "body");
    s->material = m;
    // One colour that is not white is enough to have the colours written; an all-white surface
    // would be saved without them and prove nothing here.
    s->colors[1] = 0x80FF0000u;
    s->CalculateTangents();
    // Allocated the C way, like the other arrays of a surface.
    s->vertexWeights = (VertexWeight*)calloc(2, sizeof(VertexWeight));
    s->vertexWeights[0] = {0, 1, 0.5f};
    // The fields are bone, vertex and weight: bone 1 moves vertex 3 fully.
    s->vertexWeights[1] = {1, 3, 1.0f};
    s->vertexWeightCount = 2;
    original.AddSurface(s);
    std::string path = dir.File("models/props/crate.model");
    ASSERT_TRUE(original.SaveToFile(path.c_str()));

    Model loaded;
    loaded.name = path.c_str();
    ASSERT_TRUE(loaded.LoadFromFile(path.c_str())) << messages.All();
    ASSERT_EQ(loaded.materials.Count(), 1);
    ASSERT_EQ(loaded.surfaces.Count(), 1);
    EXPECT_STREQ(loaded.materials[0]->name.CStr(), "metal");
    EXPECT_TRUE(loaded.materials[0]->selfIlluminated);
    ModelSurface* r = loaded.surfaces[0];
    EXPECT_STREQ(r->name.CStr(), "body");
    EXPECT_EQ(r->material, loaded.materials[0]);
    ASSERT_EQ(r->vertexCount, 4);
    ASSERT_EQ(r->indexCount, 6);
    // 4 vertices of three floats take 48 bytes, and the 6 indices of 16 bits compared next take
    // 12. Both must come back bit for bit.
    EXPECT_EQ(0, memcmp(r->positions, s->positions, 48));
    EXPECT_EQ(0, memcmp(r->indices, s->indices, 12));
    EXPECT_EQ(0, memcmp(r->tangents, s->tangents, 48));
    EXPECT_EQ(r->colors[1], 0x80FF0000u);
    EXPECT_EQ(r->colors[0], 0xFFFFFFFFu);
    ASSERT_EQ(r->vertexWeightCount, 2);
    EXPECT_EQ(r->vertexWeights[1].vertexIndex, 3);
    EXPECT_FALSE(r->singleBone); // a weight names bone 1
    EXPECT_FLOAT_EQ(r->normals[0], 0);
    EXPECT_FLOAT_EQ(r->normals[2], -1); // POINT_NORMALS_UP
    EXPECT_FLOAT_EQ(loaded.boundsMax[0], 5);
    float x;
    // The packed vertices are filled in on loading as well: vertex 3 starts at byte 72 with its x.
    memcpy(&x, r->vertexArray + 3 * 24, 4);
    EXPECT_FLOAT_EQ(x, 5);
}

TEST_F(ModelContainerTest, WhiteSurfaceIsWrittenWithoutColours)
{
    Fixture f = BasicModel();
    Bytes surfaces;
    surfaces.U32(1);
    AddTriangle(f, 0, surfaces, "a", "wood");
    f.Add("SURFACES", surfaces);
    std::string path = dir.File("white.model");
    f.Write(path);
    Model model;
    ASSERT_TRUE(model.LoadFromContainer(path.c_str()));
    // The fixture has no colour segment, and the loader fills in white for each vertex.
    EXPECT_EQ(model.surfaces[0]->colors[2], 0xFFFFFFFFu);
    EXPECT_EQ(model.materials[0]->pass, 1); // FOLIAGE
    EXPECT_EQ(model.materials[0]->blendMode, CV_BLEND_MODE_NORMAL);

    std::string again = dir.File("again.model");
    ASSERT_TRUE(model.SaveToContainer(again.c_str()));
    // Looks into the file itself, since a model loaded from it would show white whether or not the
    // segment was there.
    DataContainer c;
    ASSERT_TRUE(c.Open(again.c_str()));
    EXPECT_EQ(c.GetSegment("SURFACE_0_COLORS"), nullptr);
    EXPECT_NE(c.GetSegment("SURFACE_0_POSITIONS"), nullptr);
}

TEST_F(ModelContainerTest, BadVertexCountsDiscardOnlyThatSurface)
{
    Fixture f = BasicModel();
    Bytes surfaces;
    surfaces.U32(4);
    AddTriangle(f, 0, surfaces, "zero", "", 0);
    // More vertices than 16-bit indices can reach (65536).
    AddTriangle(f, 1, surfaces, "huge", "", 70000);
    // Entry 2 has no segments at all. Its index count of 0 gets it discarded before their absence
    // could fail the whole file. Discarded entries still use up their number, so the next surface
    // is 3.
    surfaces.Str("noindex").Str("").U32(3).U32(0).U32(0);
    AddTriangle(f, 3, surfaces, "kept", "wood");
    f.Add("SURFACES", surfaces);
    std::string path = dir.File("gaps.model");
    f.Write(path);
    Model model;
    ASSERT_TRUE(model.LoadFromContainer(path.c_str())) << messages.All();
    ASSERT_EQ(model.surfaces.Count(), 1);
    EXPECT_STREQ(model.surfaces[0]->name.CStr(), "kept");
    EXPECT_FLOAT_EQ(model.surfaces[0]->positions[8], 3); // read from SURFACE_3_POSITIONS
    EXPECT_TRUE(messages.Has("surface #0 has invalid amount of vertices (0). Discarding the surface.", 1));
    EXPECT_TRUE(
        messages.Has("surface #1 has invalid amount of vertices (70000). Discarding the surface.", 1));
    EXPECT_TRUE(messages.Has("surface #2 has invalid amount of indices (0). Discarding the surface.", 1));
}

TEST_F(ModelContainerTest, RejectedFiles)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, which is why the lambdas below capture nothing.
        void (*change)(Fixture&);
        const char* message; // null: refused without a message
    } cases[] = {
        {"version", [](Fixture& f) { f.segments[0].second = Bytes().Str("VERSION").U32(1).b; },
         "Unexpected model container version number (1 instead of expected 2)"},
        {"unknownkey",
         [](Fixture& f)
         { f.segments[1].second = Bytes().U32(1).Str("m").Str("").U32(1).Str("unknown").Str("x.png").b; },
         nullptr},
        {"nomaterials", [](Fixture& f) { f.Remove("MATERIALS"); }, nullptr},
        {"nosurfaces", [](Fixture& f) { f.Remove("SURFACES"); }, nullptr},
        {"nopositions", [](Fixture& f) { f.Remove("SURFACE_0_POSITIONS"); }, nullptr},
        {"hugecount", [](Fixture& f) { f.segments[1].second = Bytes().U32(0x40000000).b; }, nullptr},
        {"shortinfo", [](Fixture& f) { f.segments[0].second = Bytes().Str("VERSION").b; }, nullptr},
    };
    for (const Case& c : cases)
    {
        messages.lines.clear();
        Fixture f = BasicModel();
        Bytes surfaces;
        surfaces.U32(1);
        AddTriangle(f, 0, surfaces, "a", "");
        // Added before the change is applied, so that a case can remove or replace any segment of
        // an otherwise good file. Fixture, messages and model are new or emptied for each case.
        f.Add("SURFACES", surfaces);
        c.change(f);
        std::string path = dir.File(std::string(c.name) + ".model");
        f.Write(path);
        Model model;
        EXPECT_FALSE(model.LoadFromContainer(path.c_str())) << c.name;
        // Each reject reports the failure exactly once, whether or not a more exact message comes
        // with it.
        EXPECT_EQ(messages.Count("Failed to read model from"), 1) << c.name << "\n" << messages.All();
        if (c.message != nullptr)
        {
            EXPECT_TRUE(messages.Has(c.message, 1)) << c.name;
        }
    }
}

// A segment that is there but too short, or an index out of range, costs only its surface. A
// positions segment that is missing altogether fails the whole file, as RejectedFiles shows.
TEST_F(ModelContainerTest, ShortArraysAndStrayIndicesDiscardTheSurface)
{
    Fixture f = BasicModel();
    Bytes surfaces;
    surfaces.U32(3);
    AddTriangle(f, 0, surfaces, "short", "");
    // The positions are the last segment AddTriangle adds. Three vertices need 36 bytes, and 20 do
    // not even hold two.
    f.segments.back().second.resize(20); // positions for fewer than three vertices
    AddTriangle(f, 1, surfaces, "stray", "");
    // The indices come just before the positions, hence the second segment from the end. Index 9
    // names no vertex among three.
    f.segments[f.segments.size() - 2].second = Bytes().Raw(std::vector<uint16_t>{0, 1, 9}).b;
    AddTriangle(f, 2, surfaces, "good", "");
    f.Add("SURFACES", surfaces);
    std::string path = dir.File("short.model");
    f.Write(path);
    Model model;
    ASSERT_TRUE(model.LoadFromContainer(path.c_str()));
    ASSERT_EQ(model.surfaces.Count(), 1);
    EXPECT_STREQ(model.surfaces[0]->name.CStr(), "good");
    // One message for "short" and one for "stray".
    EXPECT_EQ(messages.Count("Discarding the surface."), 2);
}

// What is saved loads: a model without materials, or without anything, writes empty segments the reader
// takes.
TEST_F(ModelContainerTest, ModelsWithoutMaterialsOrSurfacesReadBack)
{
    const struct
    {
        const char* name;
        bool withSurface;
    } cases[] = {{"bare", true}, {"empty", false}};
    for (const auto& c : cases)
    {
        Model model;
        if (c.withSurface)
        {
            // The surface gets no material, so its entry has to be read back without one to look
            // up.
            model.AddSurface(MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
        }
        std::string path = dir.File(std::string(c.name) + ".model");
        ASSERT_TRUE(model.SaveToContainer(path.c_str())) << c.name;
        Model back;
        EXPECT_TRUE(back.LoadFromContainer(path.c_str())) << c.name << "\n" << messages.All();
        EXPECT_EQ(back.surfaces.Count(), c.withSurface ? 1 : 0) << c.name;
        EXPECT_EQ(back.materials.Count(), 0) << c.name;
        EXPECT_EQ(messages.Count("Failed to read"), 0) << c.name;
    }
}

TEST_F(ModelContainerTest, InvalidSurfaceIsNotSaved)
{
    Model model;
    // Left as constructed, without any geometry. One such surface is enough to make the save of
    // the whole model fail.
    ModelSurface* s = new ModelSurface();
    model.AddSurface(s);
    EXPECT_FALSE(model.SaveToContainer(dir.File("x.model").c_str()));
    EXPECT_TRUE(messages.Has("is not valid: not saving to file.", 1));
}

TEST_F(ModelContainerTest, RelativeBitmapPaths)
{
    // A leading "./" stands for the model's folder, joined with one slash whether or not the
    // folder ends in one; other paths stay relative to the root. Steps of ".." are folded after
    // the join: "./../tex/w.png" in "models/props" becomes "models/props/../tex/w.png" and then
    // "models/tex/w.png". With an empty folder the joining slash remains, which gives "/wood.png".
    struct Case
    {
        const char* file;
        const char* folder;
        const char* expected;
    } cases[] = {
        {"./wood.png", "models/props", "models/props/wood.png"},
        {"./wood.png", "models/props/", "models/props/wood.png"},
        {"textures/wood.png", "models/props", "textures/wood.png"},
        {"./wood.png", "", "/wood.png"},
        {"models/a/../b/c.png", "", "models/b/c.png"},
        {"./../tex/w.png", "models/props", "models/tex/w.png"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(ResolveModelRelativePath(c.file, c.folder).CStr(), c.expected)
            << c.file << " in " << c.folder;
    }
}

TEST_F(ModelContainerTest, FormChosenByFileName)
{
    Model model;
    ModelSurfaceMaterial* m = new ModelSurfaceMaterial();
    m->name = "m";
    model.AddMaterial(m);
    model.AddSurface(MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    EXPECT_TRUE(model.SaveToFile(dir.File("a.model").c_str()));
    EXPECT_TRUE(model.SaveToFile(dir.File("b.xml").c_str()));
    EXPECT_FALSE(model.SaveToFile(dir.File("c.obj").c_str()));
    EXPECT_TRUE(messages.Has("Unknown file format for model", 1));
    EXPECT_TRUE(CV_File_FileExists(dir.File("a.model").c_str()));
    EXPECT_TRUE(CV_File_FileExists(dir.File("b.xml").c_str()));

    Model other;
    // No such file exists, yet the message is about the format: the name is judged before the file
    // is looked for.
    EXPECT_FALSE(other.LoadFromFile(dir.File("c.obj").c_str()));
    EXPECT_TRUE(messages.Has("Unknown model file format", 1));
}

TEST_F(ModelContainerTest, BrokenContainerFallsBackToXML)
{
    Model model;
    model.AddSurface(MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, "fromxml"));
    CV_File_CreateDirectory(dir.File("models").c_str()); // the XML writer makes no folders
    // The XML file has the container's path with another extension, which is where the loader
    // turns when the container does not read.
    ASSERT_TRUE(model.SaveToXML(dir.File("models/a.xml").c_str()));
    WriteBytes(dir.File("models/a.model"), "not a container");
    Model loaded;
    loaded.name = dir.File("models/a.model").c_str();
    ASSERT_TRUE(loaded.LoadFromFile(dir.File("models/a.model").c_str())) << messages.All();
    ASSERT_EQ(loaded.surfaces.Count(), 1);
    EXPECT_STREQ(loaded.surfaces[0]->name.CStr(), "fromxml");
    EXPECT_STREQ(loaded.name.CStr(), dir.File("models/a.model").c_str()); // still shared under its own name

    // The file that is there is called damaged, not missing.
    EXPECT_TRUE(messages.Has("is damaged: it does not read as a model container.", 1)) << messages.All();
    EXPECT_FALSE(messages.Has("not found.", 1)) << messages.All();
    // Neither b.model nor b.xml exists, so the fallback finds nothing either, and this time the
    // message is "not found".
    Model missing;
    EXPECT_FALSE(missing.LoadFromFile(dir.File("models/b.model").c_str()));
    EXPECT_TRUE(messages.Has("not found.", 1));
}

TEST_F(ModelContainerTest, SkinnedFixtureWithSkeletonAndBitmapReadsAndRoundTrips)
{
    // The engine's file layer reads inside its roots: the fixture is copied under the user folder.
    CV_File_CreateDirectory(dir.File("models").c_str());
    std::string fixture = dir.File("models/quad.model");
    WriteBytes(fixture, ReadBytes(FixturePath("models/quad.model")));
    Model model;
    ASSERT_TRUE(model.LoadFromFile(fixture.c_str())) << messages.All();
    ASSERT_NE(model.skeleton, nullptr);
    EXPECT_EQ(model.GetNumberOfBones(), 2);
    ASSERT_EQ(model.surfaces.Count(), 1);
    ModelSurface* s = model.surfaces[0];
    EXPECT_FALSE(s->singleBone);
    EXPECT_TRUE(model.IsSkinned());
    EXPECT_EQ(s->colors[0], 0xFFFF0000u);
    EXPECT_EQ(model.materials[0]->pass, 3); // WATER
    cv_bitmap_t* diffuse = model.materials[0]->slots[ModelSurfaceMaterial::TEXTURE_SLOT_DIFFUSE].bitmap;
    // The path is checked only if a bitmap was attached. It has to lie beside the copied model, as
    // relative paths are resolved against the folder the model was loaded from.
    if (diffuse != nullptr)
    {
        std::string expected = dir.File("models/paint.png");
        EXPECT_STREQ(diffuse->name, expected.c_str());
    }

    // Saved from the loaded model, so the checks below cover the writing of the skeleton and
    // weights as well as their reading.
    std::string copy = dir.File("copy.model");
    ASSERT_TRUE(model.SaveToContainer(copy.c_str()));
    Model back;
    ASSERT_TRUE(back.LoadFromContainer(copy.c_str()));
    ASSERT_NE(back.skeleton, nullptr);
    EXPECT_STREQ(back.skeleton->name.CStr(), "rig");
    ASSERT_EQ(back.skeleton->bones.Count(), 2);
    EXPECT_STREQ(back.skeleton->bones[1].parentName.CStr(), "root");
    EXPECT_TRUE(back.IsSkinned());
    EXPECT_EQ(back.surfaces[0]->vertexWeightCount, 2);
}

TEST_F(ModelContainerTest, WeightsNamingMissingBonesOrVerticesAreDropped)
{
    Fixture f = BasicModel();
    Matrix4 identity;
    Bytes skeleton;
    // Skeleton name, number of bones, then for each bone its name, its parent's name and a matrix
    // of 16 floats. The empty parent name marks a root.
    skeleton.Str("rig").U32(1).Str("root").Str("").Raw(std::vector<float>(identity.m, identity.m + 16));
    f.Add("SKELETON", skeleton);
    Bytes surfaces;
    surfaces.U32(1);
    // The last 3 is the number of weights and must match the three entries of the weights segment
    // below.
    surfaces.Str("a").Str("").U32(3).U32(3).U32(3);
    f.Add("SURFACE_0_INDICES", Bytes().Raw(std::vector<uint16_t>{0, 1, 2}));
    f.Add("SURFACE_0_POSITIONS", Bytes().Raw(std::vector<float>(9, 0.0f)));
    f.Add("SURFACE_0_VERTEX_WEIGHTS",
          Bytes().Raw(std::vector<VertexWeight>{{0, 0, 1}, {5, 1, 1}, {0, 3, 1}}));
    f.Add("SURFACES", surfaces);
    std::string path = dir.File("weights.model");
    f.Write(path);
    Model model;
    ASSERT_TRUE(model.LoadFromContainer(path.c_str()));
    // Of the three weights only {0, 0, 1} stays: {5, 1, 1} names bone 5 of a skeleton with one
    // bone, and {0, 3, 1} names vertex 3 of a surface with vertices 0 to 2. Unlike a stray index,
    // a stray weight does not discard the surface.
    EXPECT_EQ(model.surfaces[0]->vertexWeightCount, 1);
    // The weight that is left names bone 0, so the surface counts as moved by a single bone.
    EXPECT_TRUE(model.surfaces[0]->singleBone);
    EXPECT_TRUE(messages.Has("has 2 vertex weights out of range.", 1)) << messages.All();
}
