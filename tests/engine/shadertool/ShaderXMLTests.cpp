// Shader XML reading: fixture files, the rules of every array with their exact messages, and CDATA lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShaderFileSupport.h"
#include "cv/State.h"
#include "shadertool/ShaderXML.h"

using namespace ShaderTool;
using shadertest::FakeBitmaps;
using shadertest::ShaderFileTest;

namespace
{

// A Shader XML of the given version holding the given arrays.
std::string Xml(const std::string& arrays, const char* version = "2", const char* revision = "4")
{
    return std::string(
               "<?xml version=\"1.0\"?>\n<root>\n<array id=\"info\">\n<node id=\"version\" value=\"") +
           version + "\"/>\n<node id=\"revision\" value=\"" + revision + "\"/>\n</array>\n" + arrays +
           "</root>\n";
}

// Pairs a holder with the report it writes its messages to. Members are destroyed in reverse
// order, so the report outlives the holder that points to it. A copy would still point to the
// report of the original, so tests make a new Holder instead.
struct Holder
{
    MessageReport report;
    ShaderXMLHolder holder;
    Holder() { holder.report = &report; }
};

} // namespace

// Adds nothing to its base. It gives the tests that need files a suite name of their own, since
// GoogleTest does not let TEST and TEST_F share one.
class ShaderXMLFileTest : public ShaderFileTest
{
};

TEST_F(ShaderXMLFileTest, BasicFixtureGivesItsDescription)
{
    // Declared before the holder so that it is destroyed after it: a description gives back its
    // bitmap references when it goes.
    FakeBitmaps bitmaps;
    Holder h;
    ASSERT_TRUE(h.holder.Load("res://shaders/basic.xml", false, false)) << h.report.text.CStr();
    EXPECT_STREQ(h.report.text.CStr(), "");
    const ShaderDescription& d = h.holder.description;
    // The directory keeps its scheme and closing slash, so a relative file name can be appended as
    // it is.
    EXPECT_EQ(h.holder.directory, "res://shaders/");
    // The major version sits in the upper 16 bits and the revision in the lower, so 0x20004 is
    // 2.4.
    EXPECT_EQ(d.version, 0x20004u);
    EXPECT_EQ(d.tags, "lit skinned");
    // 399 is 511, all nine targets, less 112, the bits 16, 32 and 64.
    EXPECT_EQ(d.targetMask, 399u);
    // -1 means that no ray tracing group is set, which is what vertex and pixel shaders require.
    EXPECT_EQ(d.rayTracingGroup, -1);
    EXPECT_NE(d.fileTime, 0u);

    // The definitions file redefines GAMMA in place, with the kind of its new text.
    ASSERT_EQ(d.definitions.count, 4);
    // The kinds are those of DefinitionValueKind: 0 for a truth value, 3 for a whole number,
    // hexadecimal included, and 4 for other text such as a name.
    const struct
    {
        const char* name;
        const char* value;
        int kind;
    } definitions[] = {{"LIGHTS", "4", 3}, {"GAMMA", "true", 0}, {"SHADOWS", "0x10", 3}, {"MODE", "fast", 4}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(d.definitions[i].name, definitions[i].name);
        EXPECT_EQ(d.definitions[i].value, definitions[i].value);
        EXPECT_EQ(d.definitions[i].valueKind, definitions[i].kind) << definitions[i].name;
    }

    ASSERT_EQ(d.vertexInputs.count, 3);
    EXPECT_EQ(d.vertexInputs[2].name, "uv");
    EXPECT_EQ(d.vertexInputs[2].semantic, 4);
    EXPECT_EQ(d.vertexInputs[2].type.components, 2);
    // Vertex inputs are read-only to the shader code, which the type records as const.
    EXPECT_EQ(d.vertexInputs[2].type.qualifiers, kQualifierConst);

    ASSERT_EQ(d.vertexConstants.count, 2);
    EXPECT_EQ(d.vertexConstants[0].semantic, 4);
    EXPECT_EQ(d.vertexConstants[0].byteSize, 64);
    EXPECT_EQ(d.vertexConstants[1].type.arraySize, 4); // count names the Int definition LIGHTS
    // Four elements of 16 bytes each make 64.
    EXPECT_EQ(d.vertexConstants[1].byteSize, 64);

    ASSERT_EQ(d.vertexOutputs.count, 4);
    // The last two outputs share semantic 2 and differ by their index, 0 and 1, so it takes both
    // numbers to tell outputs apart.
    const int semantics[] = {1, 0, 2, 2};
    const int indices[] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(d.vertexOutputs[i].semantic, semantics[i]) << i;
        EXPECT_EQ(d.vertexOutputs[i].semanticIndex, indices[i]) << i;
    }

    ASSERT_EQ(d.pixelTextures.count, 2);
    const ShaderPixelTexture& albedo = d.pixelTextures[0];
    EXPECT_EQ(albedo.slot, 1);
    EXPECT_EQ(albedo.addressU, 2);
    EXPECT_EQ(albedo.addressV, 1);
    EXPECT_EQ(albedo.addressW, 0);
    EXPECT_EQ(albedo.filterMin, 2);
    EXPECT_STREQ(bitmaps.NameOf(albedo.source), "textures/albedo.png");
    // The description holds exactly one reference to the bitmap it names.
    EXPECT_EQ(bitmaps.References("textures/albedo.png"), 1);
    EXPECT_EQ(d.pixelTextures[1].type.textureDimension, 2);
    // -1 marks a texture without a slot. It cannot come from the file, where a slot of -1 is
    // refused as invalid.
    EXPECT_EQ(d.pixelTextures[1].slot, -1);
    EXPECT_EQ(d.pixelTextures[1].filterMag, 3);
    // A texture that names no source keeps a null pointer, so code using the description must
    // expect one.
    EXPECT_EQ(d.pixelTextures[1].source, nullptr);

    ASSERT_EQ(d.pixelOutputs.count, 2);
    EXPECT_EQ(d.pixelOutputs[1], "glow");
    ASSERT_EQ(d.constants.count, 2);
    EXPECT_EQ(d.constants[1].byteSize, 128);

    // Inline code counts lines in the Shader XML; the commented node takes no entry of the line table.
    ASSERT_EQ(d.sources.count, 3);
    // Three sources give two stage bits, because two of them serve the same stage and differ in
    // their targets.
    EXPECT_EQ(d.stageMask, 3u);
    EXPECT_EQ(d.sources[0].path, "res://shaders/basic.xml");
    EXPECT_EQ(d.sources[0].line, 49);
    EXPECT_EQ(std::string(d.sources[0].code.CStr()).substr(0, 15), "\tfloat4 main()\n");
    EXPECT_EQ(d.sources[1].path, "res://shaders/basic.pixel");
    EXPECT_EQ(d.sources[1].line, 1);
    EXPECT_EQ(d.sources[1].code, "float4 main()\n{\n\treturn tint;\n}\n");
    EXPECT_EQ(d.sources[2].line, 55);
    // Bit 1 is ESSL20, so this source serves that single target.
    EXPECT_EQ(d.sources[2].targets, 1u);
    EXPECT_EQ(d.sources[2].code, "float4 main() { return tint; }");
}

TEST_F(ShaderXMLFileTest, DescriptionOnlyThenSources)
{
    FakeBitmaps bitmaps;
    Holder h;
    ASSERT_TRUE(h.holder.Load("res://shaders/basic.xml", false, true));
    ASSERT_EQ(h.holder.description.sources.count, 3);
    // A description-only load already lists the sources but leaves their code empty and their line
    // at 0, so a line of 0 means that the code has not been read.
    EXPECT_EQ(h.holder.description.sources[0].line, 0);
    EXPECT_TRUE(h.holder.description.sources[0].code.IsEmpty());
    // Fills in the code of the entries listed by the earlier Load. It depends on that load having
    // been made from a file.
    ASSERT_TRUE(h.holder.ReadSources());
    EXPECT_EQ(h.holder.description.sources[0].line, 49);
    EXPECT_EQ(h.holder.description.sources[1].code, "float4 main()\n{\n\treturn tint;\n}\n");
    // Reading the sources must not read the other arrays a second time, which would show here as
    // four textures.
    EXPECT_EQ(h.holder.description.pixelTextures.count, 2);
}

TEST_F(ShaderXMLFileTest, ReloadingKeepsOneBitmapReference)
{
    FakeBitmaps bitmaps;
    Holder h;
    // The second argument of Load changes after the first round, so the count is checked for both
    // of its values.
    for (int round = 0; round < 3; ++round)
    {
        // Gives back the reference of the round before. What is checked below is that the count
        // does not climb from round to round.
        h.holder.Reset();
        ASSERT_TRUE(h.holder.Load("res://shaders/basic.xml", round > 0, true));
        EXPECT_EQ(bitmaps.References("textures/albedo.png"), 1) << round;
    }
    {
        // Each description owns its own reference. The copy raises the count from 1 to 2 and the
        // assignment to 3; Clear brings it back to 2, and the end of this block, where the copy is
        // destroyed, to 1.
        ShaderDescription copy(h.holder.description);
        EXPECT_EQ(bitmaps.References("textures/albedo.png"), 2);
        ShaderDescription assigned;
        assigned = copy;
        EXPECT_EQ(bitmaps.References("textures/albedo.png"), 3);
        assigned.Clear();
        EXPECT_EQ(bitmaps.References("textures/albedo.png"), 2);
    }
    EXPECT_EQ(bitmaps.References("textures/albedo.png"), 1);
    h.holder.Reset();
    // Once the holder is reset too, no bitmap of any name may still be held.
    EXPECT_EQ(bitmaps.Total(), 0);
}

TEST_F(ShaderXMLFileTest, TextureSourceThatCannotBeHad)
{
    FakeBitmaps bitmaps;
    Holder h;
    std::string xml = Xml("<array id=\"pixel_textures\">\n"
                          "<node id=\"a\" type=\"2D\" source=\"missing/a.png\"/>\n"
                          "<node id=\"b\" type=\"2D\" source=\"textures/b.png\"/>\n</array>\n");
    // One bad node fails the whole load, even though the other one is sound.
    EXPECT_FALSE(h.holder.LoadFromText(xml.c_str(), true));
    EXPECT_STREQ(h.report.text.CStr(), "Error: pixel texture variable 'a' has invalid source.\n");
    // The second node is read but not kept, and its bitmap goes back.
    EXPECT_EQ(h.holder.description.pixelTextures.count, 0);
    EXPECT_EQ(bitmaps.Total(), 0);
    // Shows that the bitmap of 'b' was really fetched and then returned. A total of 0 alone would
    // also hold if reading had stopped at 'a'.
    EXPECT_EQ(bitmaps.released, 1);
}

TEST_F(ShaderXMLFileTest, SourceErrorsFixture)
{
    Holder h;
    EXPECT_FALSE(h.holder.Load("res://shaders/errors-sources.xml", false, false));
    // Reading goes on after an error, so one load reports as much as it can. The messages have a
    // fixed order: first those about single nodes, then the rule on the ray tracing group, and
    // last the source file that cannot be read. One node can give two messages, as source 4 does.
    EXPECT_STREQ(
        h.report.text.CStr(),
        "Error: shader source 2 has invalid type.\n"
        "Error: shader source 3 defines both file and CDATA.\n"
        "Error: shader source 4 has invalid target(s).\n"
        "Error: shader source 4 does not define source code.\n"
        "Error: 'ray_tracing_group' must be set in 'info' array for ray tracing shaders, and must not be "
        "set for non ray tracing shaders.\n"
        "Error: failed to open or read shader source file 'res://shaders/missing.rgen'.\n");
    EXPECT_TRUE(h.report.hasErrors);
    EXPECT_EQ(h.holder.description.sources.count, 1);
    // 11 is 1 + 2 + 8, three stages, although one source was kept: the mask also gathers the
    // stages of sources that were refused.
    EXPECT_EQ(h.holder.description.stageMask, 11u);
}

TEST_F(ShaderXMLFileTest, VertexInputErrorsFixture)
{
    Holder h;
    EXPECT_FALSE(h.holder.Load("res://shaders/errors-variables.xml", false, true));
    // The count is checked before the single nodes, so its message comes first.
    EXPECT_STREQ(h.report.text.CStr(), "Error: too many vertex input variables, the maximum is 9.\n"
                                       "Error: vertex input variable id starts with an underscore.\n"
                                       "Error: vertex input variable does not have 'id' attribute.\n"
                                       "Error: vertex input variable 'p7' has invalid semantic.\n");
    // An error anywhere in the array leaves it empty. There are more than nine nodes and just
    // three faulty ones, yet none of the others is kept.
    EXPECT_EQ(h.holder.description.vertexInputs.count, 0);
}

TEST_F(ShaderXMLFileTest, MissingFileKeepsThePreviousPath)
{
    FakeBitmaps bitmaps;
    Holder h;
    ASSERT_TRUE(h.holder.Load("res://shaders/basic.xml", false, true));
    // Messages add up over several loads, so the report is emptied to compare the next one alone.
    h.report.Clear();
    EXPECT_FALSE(h.holder.Load("res://nowhere/none.xml", false, true));
    EXPECT_STREQ(h.report.text.CStr(), "Error: file does not exist.\n");
    // Path and directory change only once a file has been found, so after a failed load they still
    // name the earlier file.
    EXPECT_EQ(h.holder.path, "res://shaders/basic.xml");
    EXPECT_EQ(h.holder.directory, "res://shaders/");
    // A miss is not cached: the file written later is found.
    EXPECT_FALSE(h.holder.Load("user://late.xml", false, true));
    WriteUserFile("late.xml", Xml(""));
    h.report.Clear();
    EXPECT_TRUE(h.holder.Load("user://late.xml", false, true)) << h.report.text.CStr();
    EXPECT_EQ(h.holder.directory, "user://");
}

TEST_F(ShaderXMLFileTest, DefinitionFiles)
{
    // main.xml names nested.xml, which names another file in turn. One step is allowed and the
    // second is refused. The file other.xml is never written, and the message is still about the
    // rule and not about a missing file.
    std::string nested = WriteUserFile("defs/nested.xml", Xml("<array id=\"definitions\">\n"
                                                              "<node file=\"other.xml\"/>\n</array>\n"));
    std::string main = WriteUserFile("defs/main.xml", Xml("<array id=\"definitions\">\n"
                                                          "<node id=\"A\" value=\"1\"/>\n"
                                                          "<node file=\"nested.xml\"/>\n</array>\n"));
    Holder h;
    EXPECT_FALSE(h.holder.Load(main.c_str(), false, true));
    EXPECT_STREQ(h.report.text.CStr(),
                 "Error: definition / general constant files are not allowed outside Shader XMLs.\n");

    std::string missing = WriteUserFile("defs/missing.xml", Xml("<array id=\"definitions\">\n"
                                                                "<node file=\"gone.xml\"/>\n</array>\n"));
    // A second holder keeps this report apart from the one above.
    Holder m;
    EXPECT_FALSE(m.holder.Load(missing.c_str(), false, true));
    EXPECT_STREQ(m.report.text.CStr(),
                 "Error: definition / general constant file path 'user://defs/gone.xml' does not exist.\n");
}

// Each Shader XML text with the exact report it gives (description-only reading from memory).
TEST(ShaderXMLRules, MessagesOfEachArray)
{
    // Each text breaks one rule or a few related ones, and the report must match to the letter. A
    // variable without an id appears as '?' in later messages about it. For large constants,
    // FLOAT4X4 passes with a count of 1023 and FLOAT3X3 fails with 1024: at four vectors a matrix
    // that is 4092 and 4096, and 4095 is the highest count a single vector may have. Counted as
    // three vectors, the second would be 3072 and fit.
    const struct
    {
        const char* name;
        std::string xml;
        bool ok;
        const char* report;
    } cases[] = {
        {"no info array", "<?xml version=\"1.0\"?><root><array id=\"x\"><node id=\"a\"/></array></root>",
         false, "Error: file is not a Shader XML file.\n"},
        {"version 2.1", Xml("", "2", "1"), false, "Error: file is of invalid version.\n"},
        {"version 2.2", Xml("", "2", "2"), true, ""},
        {"version 3.0", Xml("", "3", "0"), true, ""},
        {"feature level 4",
         "<?xml version=\"1.0\"?><root><array id=\"info\"><node id=\"version\" value=\"2\"/>"
         "<node id=\"revision\" value=\"4\"/><node id=\"feature_level\" value=\"4\"/></array></root>",
         false, "Error: info array has invalid feature level.\n"},
        {"trailing comma target",
         "<?xml version=\"1.0\"?><root><array id=\"info\"><node id=\"version\" value=\"2\"/>"
         "<node id=\"revision\" value=\"4\"/><node id=\"target\" value=\"ESSL20,\"/></array></root>",
         false, "Error: info array has invalid target(s).\n"},
        {"definition without value and with underscore",
         Xml("<array id=\"definitions\"><node id=\"A\"/><node id=\"_B\" value=\"1\"/><node "
             "value=\"2\"/></array>"),
         false,
         "Error: definition / general constant 'A' does not have 'value' attribute.\n"
         "Error: definition / general constant id starts with an underscore.\n"
         "Error: definition / general constant does not have 'id' attribute.\n"},
        {"vertex inputs without texture coordinate 0",
         Xml("<array id=\"vertex_input\"><node id=\"p\" semantic=\"POSITION\"/>"
             "<node id=\"c\" semantic=\"COLOR\"/></array>"),
         false, "Error: vertex input format is invalid.\n"},
        {"texture coordinate 1 is never a format",
         Xml("<array id=\"vertex_input\"><node id=\"p\" semantic=\"POSITION\"/>"
             "<node id=\"t\" semantic=\"TEXTURE_COORDINATE_1\"/></array>"),
         false, "Error: vertex input format is invalid.\n"},
        {"empty vertex input", Xml("<array id=\"vertex_input\"></array>"), false,
         "Error: vertex input format is invalid.\n"},
        {"same semantic twice",
         Xml("<array id=\"vertex_input\"><node id=\"p\" semantic=\"POSITION\"/>"
             "<node id=\"q\" semantic=\"POSITION\"/></array>"),
         true, ""},
        {"same name twice",
         Xml("<array id=\"vertex_input\"><node id=\"p\" semantic=\"POSITION\"/>"
             "<node id=\"p\" semantic=\"POSITION\"/></array>"),
         false, "Error: vertex input with name 'p' already exists.\n"},
        {"constant errors",
         Xml("<array id=\"vertex_constants\"><node type=\"FLOAT3\" count=\"-1\" semantic=\"WORLD\"/>"
             "<node id=\"_x\" type=\"FLOAT4\"/></array>"),
         false,
         "Error: constant variable (vertex_constants) does not have 'id' attribute.\n"
         "Error: constant variable (vertex_constants) '?' has invalid count.\n"
         "Error: constant variable (vertex_constants) '?' has invalid type.\n"
         "Error: constant variable (vertex_constants) '?' has invalid semantic.\n"
         "Error: constant variable (vertex_constants) id starts with an underscore.\n"},
        {"matrix constant too large for the renderer",
         Xml("<array id=\"vertex_constants\"><node id=\"m\" type=\"FLOAT4X4\" count=\"1023\"/>"
             "<node id=\"n\" type=\"FLOAT3X3\" count=\"1024\"/></array>"),
         false, "Error: constant variable (vertex_constants) 'n' has invalid count.\n"},
        {"constant count from a Float definition",
         Xml("<array id=\"definitions\"><node id=\"N\" value=\"2.0\"/></array>"
             "<array id=\"pixel_constants\"><node id=\"c\" type=\"FLOAT4\" count=\"N\"/></array>"),
         false, "Error: constant variable (pixel_constants) 'c' has invalid count.\n"},
        {"duplicate constant",
         Xml("<array id=\"pixel_constants\"><node id=\"c\" type=\"INT4\"/>"
             "<node id=\"c\" type=\"FLOAT4\"/></array>"),
         false, "Error: shader constant with name 'c' already exists.\n"},
        {"vertex outputs",
         Xml("<array id=\"vertex_output\"><node id=\"a\" semantic=\"POSITION\"/>"
             "<node id=\"b\" type=\"FLOAT4\" semantic=\"POSITION\"/></array>"),
         false,
         "Error: vertex output variable 'a' has invalid type.\n"
         "Error: multiple vertex output variables with semantic 'POSITION' exist.\n"},
        {"pixel texture errors",
         Xml("<array id=\"pixel_textures\"><node id=\"a\" type=\"2D\" slot=\"-1\"/>"
             "<node id=\"b\" type=\"1D\" address_u=\"REPEAT\" filter_min=\"NEAREST\"/></array>"),
         false,
         "Error: pixel texture variable 'a' has invalid slot.\n"
         "Error: pixel texture variable 'b' has invalid type.\n"
         "Error: pixel texture variable 'b' has invalid address mode.\n"},
        {"pixel texture slot used",
         Xml("<array id=\"pixel_textures\"><node id=\"a\" type=\"2D\" slot=\"2\"/>"
             "<node id=\"b\" type=\"3D\" slot=\"2\"/></array>"),
         false, "Error: pixel texture 'b' has already used slot.\n"},
        {"nine pixel textures",
         Xml("<array id=\"pixel_textures\"><node id=\"a\" type=\"2D\"/><node id=\"b\" type=\"2D\"/>"
             "<node id=\"c\" type=\"2D\"/><node id=\"d\" type=\"2D\"/><node id=\"e\" type=\"2D\"/>"
             "<node id=\"f\" type=\"2D\"/><node id=\"g\" type=\"2D\"/><node id=\"h\" type=\"2D\"/>"
             "<node id=\"i\" type=\"2D\"/></array>"),
         false, "Error: too many pixel texture variables, the maximum is 8.\n"},
        {"pixel outputs", Xml("<array id=\"pixel_output\"><node id=\"a\"/><node id=\"a\"/></array>"), false,
         "Error: pixel output with name 'a' already exists.\n"},
        {"buffers",
         Xml("<array id=\"buffers\"><node id=\"a\" slot=\"0\" type=\"INDEX\"/><node id=\"b\" type=\"UINT5\"/>"
             "</array>"),
         false,
         "Error: buffer variable 'b' has invalid slot.\n"
         "Error: buffer variable 'b' has invalid type.\n"},
        {"buffer slot used",
         Xml("<array id=\"buffers\"><node id=\"a\" slot=\"0\" type=\"FLOAT4[]\"/>"
             "<node id=\"b\" slot=\"0\" type=\"UINT2\"/></array>"),
         false, "Error: buffer 'b' has already used slot.\n"},
        {"images",
         Xml("<array id=\"images\"><node id=\"a\" type=\"2D\"/><node id=\"b\" type=\"3D\"/></array>"), false,
         "Error: image variable 'b' has invalid type.\n"},
        {"ray payloads",
         Xml("<array id=\"ray_payloads\"><node id=\"a\" slot=\"0\" type=\"_Hidden\"/>"
             "<node id=\"b\" slot=\"1\"/></array>"),
         false,
         "Error: ray payload variable 'a' has invalid type.\n"
         "Error: ray payload variable 'b' has invalid type.\n"},
        {"two input payloads",
         Xml("<array id=\"ray_payloads\"><node id=\"a\" slot=\"0\" type=\"Hit\" input=\"true\"/>"
             "<node id=\"b\" slot=\"1\" type=\"UINT\" input=\"TRUE\"/></array>"),
         false, "Error: only one input ray payload variable may be defined.\n"},
        {"one input payload",
         Xml("<array id=\"ray_payloads\"><node id=\"a\" slot=\"0\" type=\"Hit\" input=\"1\"/>"
             "<node id=\"b\" slot=\"1\" type=\"FLOAT4\" input=\"yes\"/></array>"),
         true, ""},
        {"vertex source for all then ESSL20",
         Xml("<array id=\"sources\"><node type=\"vertex\"/><node type=\"vertex\" "
             "target=\"ESSL20\"/></array>"),
         true, ""},
        {"vertex source for ESSL20 then all",
         Xml("<array id=\"sources\"><node type=\"vertex\" target=\"ESSL20\"/><node "
             "type=\"vertex\"/></array>"),
         false, "Error: multiple vertex shader sources target the same target.\n"},
        {"two pixel sources for all",
         Xml("<array id=\"sources\"><node type=\"pixel\"/><node type=\"pixel\"/></array>"), false,
         "Error: multiple pixel shader sources target all targets.\n"},
        {"GLSL then GLSL31",
         Xml("<array id=\"sources\"><node type=\"pixel\" target=\"GLSL\"/><node type=\"pixel\" "
             "target=\"GLSL31\"/>"
             "</array>"),
         false, "Error: multiple pixel shader sources target the same target.\n"},
        {"texture array with a pixel source",
         Xml("<array id=\"pixel_textures\"><node id=\"t\" type=\"2D[]\" slot=\"0\"/></array>"
             "<array id=\"sources\"><node type=\"pixel\"/></array>"),
         false,
         "Error: the type of pixel texture variable 't' is array, which is not supported with pixel "
         "shaders\n"},
        {"texture without slot and no pixel source",
         Xml("<array id=\"pixel_textures\"><node id=\"t\" type=\"2D\"/></array>"
             "<array id=\"sources\"><node type=\"vertex\"/></array>"),
         false,
         "Error: pixel texture variable 't' does not have slot specified (required for ray tracing "
         "shaders).\n"},
    };
    // Source cases depend on order. A source for all targets may be followed by one for ESSL20,
    // which then takes that target over; the other way round the general source meets a target
    // already taken and is refused. GLSL followed by GLSL31 clashes because the group already
    // contains it. Two sources for all targets have a message of their own.
    for (const auto& c : cases)
    {
        // A new holder for each case, so neither names and slots already used nor earlier messages
        // carry over.
        Holder h;
        EXPECT_EQ(h.holder.LoadFromText(c.xml.c_str(), true), c.ok) << c.name;
        // Comparing the whole text also catches a message too many, such as a second one that
        // merely follows from the first.
        EXPECT_STREQ(h.report.text.CStr(), c.report) << c.name;
        // The flag must agree with the text: set when there is a message, clear when there is
        // none.
        EXPECT_EQ(h.report.hasErrors, c.report[0] != 0) << c.name;
    }
}

TEST(ShaderXMLRules, RayTracingRules)
{
    // Builds the same frame as Xml but with a ray tracing group in the info array, which Xml
    // cannot add.
    auto rayXml = [](const std::string& arrays)
    {
        return std::string(
                   "<?xml version=\"1.0\"?><root><array id=\"info\"><node id=\"version\" value=\"2\"/>"
                   "<node id=\"revision\" value=\"4\"/><node id=\"ray_tracing_group\" value=\"3\"/>"
                   "</array>") +
               arrays + "</root>";
    };
    // All cases set group 3, so the last one fails for its vertex source: the group and the kind
    // of shader have to agree. An rgen source stands alone without a payload, while rchit and
    // rmiss need one marked as input and allow no constants. The array texture that is refused for
    // pixel shaders is accepted here, given a slot.
    const struct
    {
        std::string xml;
        bool ok;
        const char* report;
    } cases[] = {
        {rayXml("<array id=\"sources\"><node type=\"rgen\"/></array>"), true, ""},
        {rayXml("<array id=\"sources\"><node type=\"rgen\"/><node type=\"rmiss\"/></array>"), false,
         "Error: incompatible shader types 'rmiss' and 'rgen' in the same Shader XML.\n"},
        {rayXml("<array id=\"sources\"><node type=\"rchit\"/></array>"), false,
         "Error: an input ray payload variable must be defined for 'rchit' and 'rmiss' shaders.\n"},
        {rayXml("<array id=\"constants\"><node id=\"c\" type=\"FLOAT4\"/></array>"
                "<array id=\"ray_payloads\"><node id=\"p\" slot=\"0\" type=\"UINT\" input=\"1\"/></array>"
                "<array id=\"sources\"><node type=\"rmiss\"/></array>"),
         false, "Error: constants are not allowed in 'rchit' and 'rmiss' shaders.\n"},
        {rayXml("<array id=\"pixel_textures\"><node id=\"t\" type=\"2D[]\" slot=\"0\"/></array>"
                "<array id=\"sources\"><node type=\"rgen\"/></array>"),
         true, ""},
        {rayXml("<array id=\"sources\"><node type=\"vertex\"/></array>"), false,
         "Error: 'ray_tracing_group' must be set in 'info' array for ray tracing shaders, and must not be "
         "set for "
         "non ray tracing shaders.\n"},
    };
    for (const auto& c : cases)
    {
        Holder h;
        EXPECT_EQ(h.holder.LoadFromText(c.xml.c_str(), true), c.ok) << c.xml;
        EXPECT_STREQ(h.report.text.CStr(), c.report) << c.xml;
        // The group is kept even when the load fails, because the info array was read before the
        // error.
        EXPECT_EQ(h.holder.description.rayTracingGroup, 3);
    }
}

TEST(ShaderXMLRules, VersionDecidesWhereDefinitionsLive)
{
    // The same two arrays are read under both versions, so any difference comes from the version
    // alone.
    const std::string arrays = "<array id=\"constants\"><node id=\"OLD\" value=\"1\"/></array>"
                               "<array id=\"definitions\"><node id=\"NEW\" value=\"2\"/></array>";
    Holder older;
    // Up to 2.3 the array named "constants" holds the definitions, and the one named "definitions"
    // is passed over: OLD is found and NEW is not.
    ASSERT_TRUE(older.holder.LoadFromText(Xml(arrays, "2", "3").c_str(), true));
    ASSERT_EQ(older.holder.description.definitions.count, 1);
    EXPECT_EQ(older.holder.description.definitions[0].name, "OLD");
    EXPECT_EQ(older.holder.description.constants.count, 0);

    // From 2.4 on "constants" holds shader constants, so OLD without a type is a bad one.
    Holder newer;
    EXPECT_FALSE(newer.holder.LoadFromText(Xml(arrays).c_str(), true));
    // The definitions are there although the load failed, so the bad constant did not keep the
    // other array from being read.
    ASSERT_EQ(newer.holder.description.definitions.count, 1);
    EXPECT_EQ(newer.holder.description.definitions[0].name, "NEW");
    EXPECT_STREQ(newer.report.text.CStr(), "Error: constant variable (constants) 'OLD' has invalid type.\n");
}

TEST(ShaderXMLRules, CountFromIntDefinitionReadsLiteralsAsTheLanguageDoes)
{
    // Literals follow the C rules: a leading 0x means base 16 and a leading 0 base 8, so "010" is
    // 8 and not 10. A blank in front is skipped.
    const struct
    {
        const char* value;
        int count;
    } cases[] = {{"3", 3}, {"0x10", 16}, {"010", 8}, {" 7", 7}};
    for (const auto& c : cases)
    {
        Holder h;
        std::string xml = Xml(std::string("<array id=\"definitions\"><node id=\"N\" value=\"") + c.value +
                              "\"/></array><array id=\"vertex_constants\"><node id=\"c\" type=\"FLOAT4X4\" "
                              "count=\"N\"/></array>");
        ASSERT_TRUE(h.holder.LoadFromText(xml.c_str(), true)) << c.value << h.report.text.CStr();
        EXPECT_EQ(h.holder.description.vertexConstants[0].type.arraySize, c.count) << c.value;
        // A 4x4 matrix of 4-byte floats takes 64 bytes, so the count of "010" gives 8 * 64 = 512.
        EXPECT_EQ(h.holder.description.vertexConstants[0].byteSize, 64 * c.count) << c.value;
    }
    // A count written as a literal reads the same way; a sign or a bad digit makes it invalid.
    const struct
    {
        // "08" fails because 8 is no octal digit, and "0x" because no digit follows. 4095 is the
        // highest count accepted. 99999999999 does not fit in 32 bits and must be refused, not
        // wrapped round to some smaller number that might pass.
        const char* count;
        // The array size expected, or -1 when the count is to be refused. A count of 1 gives 0,
        // the size of a plain variable that is not an array.
        int size;
    } direct[] = {{"12", 12}, {"010", 8}, {"0x10", 16},   {"0X1f", 31}, {"1", 0},           {"-1", -1},
                  {"08", -1}, {"0x", -1}, {"4095", 4095}, {"4096", -1}, {"99999999999", -1}};
    for (const auto& c : direct)
    {
        Holder h;
        std::string xml =
            Xml(std::string("<array id=\"vertex_constants\"><node id=\"c\" type=\"INT4\" count=\"") +
                c.count + "\"/></array>");
        EXPECT_EQ(h.holder.LoadFromText(xml.c_str(), true), c.size >= 0) << c.count;
        // The constant is looked at only after a successful load, since a refused one leaves no
        // entry to read.
        if (c.size >= 0)
        {
            EXPECT_EQ(h.holder.description.vertexConstants[0].type.arraySize, c.size) << c.count;
        }
        else
        {
            EXPECT_EQ(std::string(h.report.text.CStr()),
                      "Error: constant variable (vertex_constants) 'c' has invalid count.\n")
                << c.count;
        }
    }
}

TEST(ShaderXMLRules, BufferAndPayloadTypes)
{
    Holder h;
    // Puts each way of writing a buffer type side by side: the index buffer keyword, an unsized
    // array, an image array and a plain matrix, then a payload with a type name of its own and one
    // with a built-in type.
    std::string xml = Xml(
        "<array id=\"buffers\"><node id=\"i\" slot=\"0\" type=\"INDEX\"/><node id=\"u\" slot=\"1\" "
        "type=\"UINT3[]\"/>"
        "<node id=\"m\" slot=\"2\" type=\"IMAGE2D[]\"/><node id=\"f\" slot=\"3\" type=\"FLOAT2X2\"/></array>"
        "<array id=\"ray_payloads\"><node id=\"p\" slot=\"0\" type=\"Hit\"/><node id=\"q\" slot=\"1\" "
        "type=\"UINT2\"/></array>");
    ASSERT_TRUE(h.holder.LoadFromText(xml.c_str(), true)) << h.report.text.CStr();
    const ShaderDescription& d = h.holder.description;
    ASSERT_EQ(d.buffers.count, 4);
    EXPECT_EQ(d.buffers[0].type.kind, TypeKind::UInt);
    // INDEX is read as three unsigned integers, so one element holds three indices. The flag keeps
    // it apart from a buffer declared as UINT3.
    EXPECT_EQ(d.buffers[0].type.components, 3);
    EXPECT_TRUE(d.buffers[0].type.isIndexBuffer);
    EXPECT_TRUE(d.buffers[0].type.isBuffer);
    // Empty brackets give an array size of -1, an array of unknown length, as opposed to 0 for no
    // array.
    EXPECT_EQ(d.buffers[1].type.arraySize, -1);
    EXPECT_EQ(d.buffers[1].type.components, 3);
    EXPECT_EQ(d.buffers[2].type.kind, TypeKind::Float);
    // An image array may stand among the buffers but is not treated as one: it has no components,
    // its buffer flag is clear, and its array size stays 0 in spite of the brackets.
    EXPECT_EQ(d.buffers[2].type.components, 0);
    EXPECT_EQ(d.buffers[2].type.qualifiers, kQualifierConst);
    EXPECT_EQ(d.buffers[2].type.arraySize, 0);
    EXPECT_FALSE(d.buffers[2].type.isBuffer);
    EXPECT_EQ(d.buffers[3].type.matrixSize, 2);
    ASSERT_EQ(d.rayPayloads.count, 2);
    // A type name the reader does not know is taken as the name of a struct in the shader code,
    // and the name is kept for later use. UINT2 is known and becomes an ordinary type.
    EXPECT_EQ(d.rayPayloads[0].type.kind, TypeKind::Struct);
    EXPECT_EQ(d.rayPayloads[0].type.name, "Hit");
    EXPECT_EQ(d.rayPayloads[1].type.kind, TypeKind::UInt);
}

TEST(ShaderXMLVocabulary, TargetLists)
{
    // Each target has one bit, nine in all, which makes 511. GLSL stands for two of them, so
    // "ESSL20,GLSL" is 1 + 12 = 13. A leading ~ takes the named targets away from all, so
    // "~ESSL20" is 511 - 1 = 510, and it cannot be combined with a list. The result 0 means
    // invalid: an unknown name, wrong case, a blank or a stray comma refuses the whole list
    // instead of being skipped.
    const struct
    {
        const char* text;
        uint32_t mask;
    } cases[] = {
        {"~ESSL20", 510},        {"HLSL,SPIRV", 368}, {"ESSL20,", 0}, {"~ALL", 0},   {"ESSL20,GLSL", 13},
        {"ABCDEFGHIJKLMNOP", 0}, {"ALL", 511},        {"essl20", 0},  {"~", 0},      {"", 0},
        {"ESSL20, GLSL", 0},     {"~HLSL,GLSL", 0},   {",ESSL20", 0}, {"PSSL", 128},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ParseTargetList(c.text), c.mask) << c.text;
    }
    EXPECT_EQ(TargetMaskFromName(nullptr), 0u);
    EXPECT_STREQ(TargetNameFromMask(64), "HLSL12");
    // 3 has two bits set, and a name exists for single targets only, so the caller gets null and
    // must not print it unchecked.
    EXPECT_EQ(TargetNameFromMask(3), nullptr);
    EXPECT_EQ(CompileLevelFromName("PSSL_AGC"), 64u);
    EXPECT_EQ(CompileLevelFromName("NONE"), 0u);
    // Seven levels with one bit each: 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127.
    EXPECT_EQ(CompileLevelFromName("ALL"), 127u);
}

TEST(ShaderXMLVocabulary, FeatureLevelsAndCapabilities)
{
    // A feature level picks the targets that can do enough. Level 2 gives 506, which is 511
    // without the bits 1 and 4: the two targets without multiple pixel outputs in the table below.
    // Level 3 gives 320, or 64 + 256, the two with ray tracing. Level 9 passes where a target node
    // stands beside it.
    const struct
    {
        const char* info;
        uint32_t mask;
    } cases[] = {
        {"<node id=\"feature_level\" value=\"2\"/>", 506},
        {"<node id=\"feature_level\" value=\"3\"/>", 320},
        {"<node id=\"target\" value=\"\"/><node id=\"feature_level\" value=\"9\"/>", 511},
        {"", 511},
    };
    for (const auto& c : cases)
    {
        Holder h;
        std::string xml = std::string("<?xml version=\"1.0\"?><root><array id=\"info\"><node id=\"version\" "
                                      "value=\"2\"/><node id=\"revision\" value=\"2\"/>") +
                          c.info + "</array></root>";
        ASSERT_TRUE(h.holder.LoadFromText(xml.c_str(), true)) << c.info;
        EXPECT_EQ(h.holder.description.targetMask, c.mask) << c.info;
    }
    // The table is allocated for the caller, who has to free it with delete[].
    TargetCapabilities* table = CreateTargetCapabilityTable();
    // One text per target, with the digits in the order buffers, multiple pixel outputs, ray
    // tracing, 3D textures and texture arrays. "01010" therefore means multiple outputs and 3D
    // textures but none of the rest.
    const char* expected[] = {"00000", "01010", "00010", "01010", "01010",
                              "01010", "11111", "01010", "11111"};
    for (int i = 0; i < 9; ++i)
    {
        std::string got;
        got += table[i].buffers ? '1' : '0';
        got += table[i].multiplePixelOutputs ? '1' : '0';
        got += table[i].rayTracing ? '1' : '0';
        got += table[i].textures3D ? '1' : '0';
        got += table[i].textureArrays ? '1' : '0';
        // Entry i of the table belongs to the target with bit i, so entry 6 is 1 << 6 = 64,
        // HLSL12. A new target has to take the same place in both.
        EXPECT_EQ(got, expected[i]) << TargetNameFromMask(1u << i);
    }
    delete[] table;
}

TEST_F(ShaderXMLFileTest, CdataLineScanLayouts)
{
    const std::string head =
        "<?xml version=\"1.0\"?>\n<root>\n<array id=\"info\"><node id=\"version\" value=\"2\"/>"
        "<node id=\"revision\" value=\"4\"/></array>\n";
    const struct
    {
        const char* name;
        std::string sources;
        int line;
        const char* code;
    } cases[] = {
        {"code on the section's line",
         "<array id=\"sources\">\n\n<node type=\"vertex\"><![CDATA[  x\n]]></node>\n"
         "</array>\n",
         6, "  x\n"},
        {"blank lines before the code",
         "<array id=\"sources\">\n<node type=\"vertex\"><![CDATA[\n \t\n\t\tx;]]></node>\n"
         "</array>\n",
         7, "\t\tx;"},
        {"only blanks",
         "<array id=\"sources\">\n<node type=\"vertex\"><![CDATA[\n  \n ]]></node>\n</array>\n", 7, " "},
        {"another attribute before id",
         "<array kind=\"x\" id=\"sources\">\n<node type=\"vertex\"><![CDATA[\nx]]></node>\n"
         "</array>\n",
         2, "x"},
        {"spaces around the equals sign",
         "<array id = \"sources\">\n\n<node type=\"vertex\"><![CDATA[x]]></node>\n"
         "</array>\n",
         6, "x"},
    };
    // Gives each case a file of its own, so that no case can be served the text of an earlier one.
    int index = 0;
    for (const auto& c : cases)
    {
        std::string path =
            WriteUserFile("scan" + std::to_string(index++) + ".xml", head + c.sources + "</root>\n");
        Holder h;
        ASSERT_TRUE(h.holder.Load(path.c_str(), false, false)) << c.name << h.report.text.CStr();
        ASSERT_EQ(h.holder.description.sources.count, 1) << c.name;
        EXPECT_EQ(h.holder.description.sources[0].line, c.line) << c.name;
        EXPECT_EQ(h.holder.description.sources[0].code, c.code) << c.name;
        // Inline code is reported under the path of the Shader XML, so line and path together
        // point to the place to edit.
        EXPECT_EQ(h.holder.description.sources[0].path, path.c_str()) << c.name;
    }
}

TEST(ShaderXMLRules, SourcesArrayRequiredOnlyWithCode)
{
    // Vxml without arrays is a complete description when no code is asked for.
    Holder descriptionOnly;
    EXPECT_TRUE(descriptionOnly.holder.LoadFromText(Xml("").c_str(), true));
    Holder full;
    // The same text fails as soon as the code is wanted as well, since there is no array to take
    // it from.
    EXPECT_FALSE(full.holder.LoadFromText(Xml("").c_str(), false));
    EXPECT_STREQ(full.report.text.CStr(), "Error: required array 'sources' does not exist.\n");
    // Without a database of a file load, reading the sources is as if the array were absent.
    Holder none;
    EXPECT_FALSE(none.holder.ReadSources());
    EXPECT_STREQ(none.report.text.CStr(), "Error: required array 'sources' does not exist.\n");
}

TEST(ShaderXMLRules, RedefinitionTakesTheNewKind)
{
    Holder h;
    // N is defined, then M, then N again. The second N replaces the value in the first place, so
    // there are two definitions and N still stands before M.
    ASSERT_TRUE(
        h.holder.LoadFromText(Xml("<array id=\"definitions\"><node id=\"N\" value=\"4\"/><node id=\"M\" "
                                  "value=\"1\"/><node id=\"N\" value=\"1.5\"/></array>")
                                  .c_str(),
                              true));
    const Array<ShaderDefinition>& definitions = h.holder.description.definitions;
    ASSERT_EQ(definitions.count, 2);
    EXPECT_EQ(definitions[0].name, "N");
    EXPECT_EQ(definitions[0].value, "1.5");
    // The kind is worked out again from the new text: "4" was a whole number, "1.5" is a float.
    // Keeping the old kind would let N pass as the count of an array.
    EXPECT_EQ(definitions[0].valueKind, SHADER_VALUE_FLOAT);
    // A point or an exponent makes a float. A sign is not part of a number here, so "-1" falls
    // under other text, as do names and quoted strings. A blank in front does not change the kind.
    const struct
    {
        const char* text;
        int kind;
    } kinds[] = {{"true", 0}, {"1.5", 1}, {"2e3", 1},   {"7", 3}, {"0x1F", 3},
                 {"name", 4}, {"-1", 4},  {"\"s\"", 4}, {"", 4},  {" false", 0}};
    for (const auto& k : kinds)
    {
        EXPECT_EQ(DefinitionValueKind(k.text), k.kind) << k.text;
    }
}

TEST_F(ShaderXMLFileTest, DefinitionFilesAreReadAfreshInDeveloperMode)
{
    std::string main =
        WriteUserFile("dev/main.xml", Xml("<array id=\"definitions\"><node file=\"defs.xml\"/></array>"));
    WriteUserFile("dev/defs.xml", Xml("<array id=\"definitions\"><node id=\"N\" value=\"1\"/></array>"));
    // The mode is global to the whole test program, so it is saved here and put back at the end
    // for the tests that follow.
    uint8_t developer = g_cvState.developer_mode;
    // In both rounds the file changes from 1 to 2 between two loads. With the mode off the second
    // load still sees the 1 read before; with it on it sees the 2.
    const struct
    {
        uint8_t developerMode;
        const char* expected;
    } rounds[] = {{0, "1"}, {1, "2"}};
    for (const auto& round : rounds)
    {
        g_cvState.developer_mode = round.developerMode;
        // Reads the definitions file a first time, so there is an older content that the second
        // load could reuse. It stays alive during that load.
        Holder first;
        ASSERT_TRUE(first.holder.Load(main.c_str(), true, true));
        WriteUserFile("dev/defs.xml", Xml("<array id=\"definitions\"><node id=\"N\" value=\"2\"/></array>"));
        Holder second;
        ASSERT_TRUE(second.holder.Load(main.c_str(), true, true));
        // Rules out that the second load found both values, or none, before the first entry is
        // read.
        ASSERT_EQ(second.holder.description.definitions.count, 1);
        EXPECT_EQ(second.holder.description.definitions[0].value, round.expected);
        // Puts the starting value back on disk, so the next round begins with 1 as this one did.
        WriteUserFile("dev/defs.xml", Xml("<array id=\"definitions\"><node id=\"N\" value=\"1\"/></array>"));
        // Lets go of the files the engine still holds. Otherwise the content from this round could
        // be found in the next one, or by a later test that uses the same paths.
        DataManager::GetEngineInstance()->ReleaseAll();
    }
    g_cvState.developer_mode = developer;
}
