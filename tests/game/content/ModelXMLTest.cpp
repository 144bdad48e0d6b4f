// The XML model form: versions, arrays that are missing or of the wrong size, weights, old-format conversion,
// and the writer's output read back.
#include <cmath>

#include "../../engine/runtime/FileSizeLimit.h"
#include "ModelTestSupport.h"
#include "cv/Features.h"
#include "cv/File.h"

namespace
{
// Writes small XML files to a temporary folder, loads them and checks the model and the captured
// messages. Write puts a body into the root element with its version entry, and Surface supplies
// surface "s" with the triangle below, to which a test appends the arrays it wants to try. Later
// tests save a model, then read it back or look at the bytes of the file. The first vertex has
// three different non-zero coordinates, so a swapped axis or a wrong normal shows.
const char* const kTriangle = R"(
 <array id="SURFACE_s_POSITIONS">
  <node x="1" y="2" z="3" />
  <node x="0" y="0" z="0" />
  <node x="0" y="1" z="0" />
 </array>
 <array id="SURFACE_s_INDICES">
  <node i="0" /><node i="1" /><node i="2" />
 </array>
)";

class ModelXMLTest : public ::testing::Test
{
  protected:
    // A null version leaves the INFO array out altogether. The path is returned by value; callers
    // use its c_str() within the same expression, while the temporary still lives.
    std::string Write(const std::string& name, const std::string& body, const char* version = "0.9.2")
    {
        std::string text = "<?xml version=\"1.0\"?>\n<root>\n";
        if (version != nullptr)
        {
            text += std::string(" <array id=\"INFO\"><node id=\"format\" version=\"") + version +
                    "\" /></array>\n";
        }
        text += body + "</root>\n";
        std::string path = dir.File(name);
        WriteBytes(path, text);
        return path;
    }
    // The name "s" must match the SURFACE_s_ ids in kTriangle and in extra, since the loader finds
    // a surface's arrays by its name.
    std::string Surface(const std::string& extra = "", const char* material = nullptr)
    {
        std::string node = " <array id=\"SURFACES\"><node id=\"s\"";
        if (material)
        {
            node += std::string(" material=\"") + material + "\"";
        }
        return node + " /></array>\n" + kTriangle + extra;
    }
    TempDir dir;
    ModelMessages messages;
};
} // namespace

TEST_F(ModelXMLTest, VersionIsRequiredButAnyTextIsAccepted)
{
    Model missing;
    EXPECT_FALSE(missing.LoadFromXML(Write("none.xml", Surface(), nullptr).c_str()));
    EXPECT_TRUE(messages.Has("has no 'format' version defined. Not loading model.", 2));

    Model other;
    // A version the loader does not know is read like the current one.
    ASSERT_TRUE(other.LoadFromXML(Write("v1.xml", Surface(), "1.0").c_str())) << messages.All();
    ASSERT_EQ(other.surfaces.Count(), 1);
    EXPECT_EQ(other.surfaces[0]->vertexCount, 3);
    EXPECT_EQ(other.surfaces[0]->colors[0], 0xFFFFFFFFu);
    // Computed when the file has none: (p2 - p0) x (p1 - p0) normalised.
    EXPECT_NEAR(other.surfaces[0]->normals[0], -3 / sqrtf(10), 1e-6);
    // With p2 - p0 = (-1, -1, -3) and p1 - p0 = (-1, -2, -3) the cross product is (-3, 0, 1), of
    // length sqrt(10).
    EXPECT_NEAR(other.surfaces[0]->normals[2], 1 / sqrtf(10), 1e-6);
}

TEST_F(ModelXMLTest, MissingArraysEndTheLoad)
{
    // Each body stops the load at a different point. The last two have no positions either, so
    // their messages show that the primitive format and the skeleton's name are checked before the
    // positions are looked for.
    struct Case
    {
        const char* body;
        const char* message;
    } cases[] = {
        {"", "is missing SURFACES array."},
        {" <array id=\"SURFACES\"><node id=\"s\" /></array>\n", "is missing SURFACE_s_POSITIONS array."},
        {" <array id=\"SURFACES\"><node id=\"s\" primitive_format=\"STRIPS\" /></array>\n",
         "surface #0 primitive_format is not TRIANGLES. 'STRIPS' is not supported."},
        {" <array id=\"SKELETON\"><node id=\"root\" /></array><array id=\"SURFACES\"><node id=\"s\" "
         "/></array>\n",
         "skeleton has no name."},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        messages.lines.clear();
        Model model;
        EXPECT_FALSE(model.LoadFromXML(Write("m" + std::to_string(n++) + ".xml", c.body).c_str()))
            << c.message;
        EXPECT_TRUE(messages.Has(c.message, 1)) << messages.All();
        // A failed load leaves no half-read surface behind.
        EXPECT_EQ(model.surfaces.Count(), 0);
    }
}

TEST_F(ModelXMLTest, WrongSizesAndStrayIndicesAreReportedAndTheLoadGoesOn)
{
    // One colour and one tangent for three vertices, and a second uv set without a first.
    std::string extra = R"(
 <array id="SURFACE_s_COLORS"><node r="1" /></array>
 <array id="SURFACE_s_TEXTURE_COORDINATES_1"><node u="1" /><node u="1" /><node u="1" /></array>
 <array id="SURFACE_s_TANGENTS"><node x="1" /></array>
)";
    std::string body = Surface(extra);
    Model model;
    ASSERT_TRUE(model.LoadFromXML(Write("sizes.xml", body).c_str())) << messages.All();
    EXPECT_TRUE(messages.Has("SURFACE_s_COLORS array size doesn't match vertex count (1).", 1));
    // Must match the loader's message letter for letter, its spelling included.
    EXPECT_TRUE(messages.Has("hasn't got SURFACE_s_TEXTURE_COORDINATES_0 defined byt has "
                             "SURFACE_s_TEXTURE_COORDINATES_1. Fix xml.",
                             1))
        << messages.All();
    EXPECT_TRUE(messages.Has("SURFACE_s_TANGENTS array size doesn't match vertex count (1).", 1));
    // An array of the wrong size is dropped whole: tangents stay null and colours fall back to
    // white.
    EXPECT_EQ(model.surfaces[0]->tangents, nullptr);
    EXPECT_EQ(model.surfaces[0]->colors[0], 0xFFFFFFFFu);
}

// An index past the vertices would go to the GPU as it stands: the surface is refused with a message.
TEST_F(ModelXMLTest, StrayIndicesDiscardTheirSurface)
{
    // Valid indices are 0 to 2, so 3 is the first one outside; 65535 is the largest that 16 bits
    // hold.
    const int strays[] = {3, 7, 60000, 65535};
    for (int stray : strays)
    {
        SCOPED_TRACE(stray);
        // Without this the count of exactly 1 below would fail from the second round on.
        messages.lines.clear();
        std::string body = Surface("");
        // 14 is the length of the replaced node. It is the third index of the triangle, so the
        // message names index #2.
        body.replace(body.find("<node i=\"2\" />"), 14, "<node i=\"" + std::to_string(stray) + "\" />");
        Model model;
        // The result is left open; what counts is that the surface is gone and the message is
        // there.
        model.LoadFromXML(Write("stray.xml", body).c_str());
        EXPECT_EQ(model.surfaces.Count(), 0);
        EXPECT_TRUE(messages.Has("Index #2 = " + std::to_string(stray) + " out of range (3 vertices).", 1))
            << messages.All();
        EXPECT_EQ(messages.Count("has indices out of range. Discarding the surface."), 1) << messages.All();
    }
}

// Names with the characters XML gives a meaning to, colours and bitmaps all come back as written.
TEST_F(ModelXMLTest, EscapedNamesAndColoursReadBack)
{
    // A surface's name is written twice, as its own id and inside the ids of its arrays. Both must
    // decode to the same text, or the loader would not find the arrays.
    const char* const names[] = {"q\"x", "a&b", "<hull>", "it's", "back\\slash"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        Model model;
        ModelSurfaceMaterial* m = new ModelSurfaceMaterial();
        m->name = name;
        model.AddMaterial(m);
        ModelSurface* s = MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, name);
        s->material = m;
        for (int v = 0; v < 3; ++v)
        {
            // Gives 0x01FF7F00, 0x24108A05 and 0x4621950A. The four bytes of each colour differ
            // from one another, so a swapped channel cannot go unnoticed.
            s->colors[v] = 0x01FF7F00u + (uint32_t)v * 0x22110B05u;
        }
        model.AddSurface(s);
        std::string path = dir.File("escaped.xml");
        ASSERT_TRUE(model.SaveToXML(path.c_str()));
        Model back;
        ASSERT_TRUE(back.LoadFromXML(path.c_str())) << messages.All();
        ASSERT_EQ(back.surfaces.Count(), 1);
        EXPECT_STREQ(back.surfaces[0]->name.CStr(), name);
        ASSERT_EQ(back.materials.Count(), 1);
        EXPECT_STREQ(back.materials[0]->name.CStr(), name);
        // The link between surface and material is stored by name, so it also depends on the
        // escaping.
        EXPECT_EQ(back.surfaces[0]->material, back.materials[0]);
        for (int v = 0; v < 3; ++v)
        {
            EXPECT_EQ(back.surfaces[0]->colors[v], s->colors[v]) << v;
        }
    }
    // Every byte value of a channel survives.
    Model model;
    ModelSurface* s = MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, "ramp");
    model.AddSurface(s);
    // Steps of 3 visit 86 values, with both 0 and 255 among them.
    for (uint32_t b = 0; b < 256; b += 3)
    {
        // Two channels rise with b while the middle one falls, so they differ nearly everywhere;
        // the next line does the same for the top byte alone.
        s->colors[0] = 0xFF000000u | b << 16 | (255 - b) << 8 | b;
        s->colors[1] = b << 24 | 0x00FFFFFFu;
        std::string path = dir.File("ramp.xml");
        ASSERT_TRUE(model.SaveToXML(path.c_str()));
        Model back;
        ASSERT_TRUE(back.LoadFromXML(path.c_str()));
        EXPECT_EQ(back.surfaces[0]->colors[0], s->colors[0]) << b;
        EXPECT_EQ(back.surfaces[0]->colors[1], s->colors[1]) << b;
    }
}

// A write that cannot reach the file whole answers false and keeps the file saved before.
TEST_F(ModelXMLTest, AFailedWriteAnswersFalse)
{
    Model model;
    model.AddSurface(MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, "first"));
    std::string path = dir.File("kept.xml");
    ASSERT_TRUE(model.SaveToXML(path.c_str()));
    std::string before = ReadBytes(path);
    // Changes what would be written, so a replaced file could not equal the bytes kept in before.
    model.surfaces[0]->name = "second";
    bool written = true;
    {
        // The limit is far below the size of the XML text, so the write has to fail partway. It
        // applies only to this block, and the file is read back after it.
        cvtest::FileSizeLimit full(64);
        ASSERT_TRUE(full.limited);
        written = model.SaveToXML(path.c_str());
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(path), before);
    // Here the file cannot even be created, because its folder does not exist.
    EXPECT_FALSE(model.SaveToXML(dir.File("no-such-folder/x/y.xml").c_str()));
}

TEST_F(ModelXMLTest, NormalNamesFollowTheFirstNode)
{
    // The first node uses x, y and z, which settles the names for the whole array. In the second
    // node the two sets disagree: z is 1 where nz is 0.
    std::string extra = R"(
 <array id="SURFACE_s_NORMALS">
  <node x="1" y="0" z="0" />
  <node nx="0" ny="1" nz="0" x="0" y="0" z="1" />
  <node x="0.5" y="0" z="0" />
 </array>
)";
    Model model;
    ASSERT_TRUE(model.LoadFromXML(Write("normals.xml", Surface(extra)).c_str()));
    const float* n = model.surfaces[0]->normals;
    EXPECT_FLOAT_EQ(n[3 + 2], 1); // plain names even where n-names exist
    EXPECT_FLOAT_EQ(n[6], 0.5f);  // a short normal is kept as it is
    // The third normal has length 0.5, which is reported but not corrected.
    EXPECT_TRUE(messages.Has("Normal #2 too short in model", 1)) << messages.All();
}

TEST_F(ModelXMLTest, TrivialWeightsAreDroppedAndXMLModelsStayUnskinned)
{
    // Bones are numbered in file order: root 0, a 1, b 2, c 3.
    std::string skeleton =
        " <array id=\"SKELETON\" name=\"rig\"><node id=\"root\" /><node id=\"a\" parent=\"root\" />"
        "<node id=\"b\" parent=\"root\" /><node id=\"c\" parent=\"b\" /></array>\n";
    // Full weight on bone 0 for each listed vertex says nothing, so the list is dropped. The
    // second list differs only in putting vertex 0 on bone 3, and that keeps both entries.
    std::string trivial =
        R"( <array id="SURFACE_s_VERTEX_WEIGHTS"><node vi="0" bi="0" w="1" /><node vi="1" bi="0" w="1.0" /></array>
)";
    std::string real =
        R"( <array id="SURFACE_s_VERTEX_WEIGHTS"><node vi="0" bi="3" w="1" /><node vi="1" bi="0" w="1" /></array>
)";
    Model a, b;
    ASSERT_TRUE(a.LoadFromXML(Write("trivial.xml", skeleton + Surface(trivial)).c_str())) << messages.All();
    ASSERT_TRUE(b.LoadFromXML(Write("real.xml", skeleton + Surface(real)).c_str())) << messages.All();
    EXPECT_EQ(a.surfaces[0]->vertexWeightCount, 0);
    EXPECT_EQ(b.surfaces[0]->vertexWeightCount, 2);
    // No vertex has more than one bone. Even with weights and a skeleton present, the model does
    // not count as skinned.
    EXPECT_TRUE(b.surfaces[0]->singleBone);
    EXPECT_FALSE(b.IsSkinned());
    ASSERT_NE(b.skeleton, nullptr);
    EXPECT_EQ(b.GetNumberOfBones(), 4);
}

TEST_F(ModelXMLTest, OlderFormatIsTurnedAndScaled)
{
    Model model;
    ASSERT_TRUE(model.LoadFromXML(Write("vorl.xml", Surface(), "0.9.1-vorl").c_str()));
    const float* p = model.surfaces[0]->positions;
    // Triangle order may change after loading; find the converted (1, 2, 3).
    bool found = false;
    for (int v = 0; v < 3; ++v)
    {
        // (1, 2, 3) becomes (-120, -40, -80): the new axes are -z, -x and -y, each times 40. The
        // other two vertices have z = 0 and so a converted x of 0, which makes -120 unique.
        if (fabsf(p[v * 3] + 120) < 1e-3f)
        {
            EXPECT_NEAR(p[v * 3 + 1], -40, 1e-3);
            EXPECT_NEAR(p[v * 3 + 2], -80, 1e-3);
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(ModelXMLTest, WrittenModelReadsBack)
{
    Model model;
    ModelSurfaceMaterial* m = new ModelSurfaceMaterial();
    m->name = "paint";
    m->tags.Parse("WATER");
    model.AddMaterial(m);
    ModelSurface* s = MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, "hull");
    s->material = m;
    // Only vertex 0 gets its own colour; the others stay white, so the read-back shows that
    // colours are kept per vertex.
    s->colors[0] = 0xFF112233u;
    model.AddSurface(s);
    std::string path = dir.File("written.xml");
    ASSERT_TRUE(model.SaveToXML(path.c_str()));
    std::string text = ReadBytes(path);
    EXPECT_NE(text.find("SURFACE_hull_COLORS"), std::string::npos);
    // Compares the exact text, so the order of the attributes and the spaces are part of what is
    // checked. The tag list below ends in a comma even with a single tag.
    EXPECT_NE(text.find("  <node id=\"hull\" primitive_format=\"TRIANGLES\" material=\"paint\" />\n"),
              std::string::npos);
    EXPECT_NE(text.find("   tags=\"WATER,\" \n"), std::string::npos);

    Model back;
    ASSERT_TRUE(back.LoadFromXML(path.c_str())) << messages.All();
    ASSERT_EQ(back.surfaces.Count(), 1);
    EXPECT_EQ(back.surfaces[0]->colors[0], 0xFF112233u);
    EXPECT_EQ(back.surfaces[0]->colors[1], 0xFFFFFFFFu);
    EXPECT_EQ(back.surfaces[0]->material, back.materials[0]);
    EXPECT_EQ(back.materials[0]->pass, 3);
    EXPECT_FLOAT_EQ(back.surfaces[0]->positions[3], 1);
}

TEST_F(ModelXMLTest, LoadOptimisesOnlyWithTheFeatureWord)
{
    // Brings its own SURFACES array and goes to Write without the usual triangle. Vertex 3 repeats
    // vertex 1, so an optimised load keeps 3 of the 4 vertices.
    std::string extra = R"(
 <array id="SURFACES"><node id="d" /></array>
 <array id="SURFACE_d_POSITIONS">
  <node x="0" y="0" z="0" /><node x="1" y="0" z="0" /><node x="0" y="1" z="0" /><node x="1" y="0" z="0" />
 </array>
 <array id="SURFACE_d_INDICES">
  <node i="0" /><node i="1" /><node i="2" /><node i="0" /><node i="3" /><node i="2" />
 </array>
)";
    struct Case
    {
        const char* features;
        int vertices;
        // How often the skip message is expected: once when the word is absent and all four
        // vertices stay, not at all when the word lets the optimisation run.
        int skipped;
    } cases[] = {{nullptr, 4, 1}, {"SKIP_MODEL_OPTIMIZATION", 3, 0}};
    int n = 0;
    for (const Case& c : cases)
    {
        messages.lines.clear();
        CVI_SetFeatureList(CV_FEATURE_LEVEL_COMMAND_LINE, c.features);
        Model model;
        ASSERT_TRUE(model.LoadFromXML(Write("dup" + std::to_string(n++) + ".xml", extra).c_str()));
        EXPECT_EQ(model.surfaces[0]->vertexCount, c.vertices);
        EXPECT_EQ(messages.Count("Skipping optimization."), c.skipped);
    }
    // The list is global and this fixture has no TearDown that clears it.
    CVI_SetFeatureList(CV_FEATURE_LEVEL_COMMAND_LINE, nullptr);
}
