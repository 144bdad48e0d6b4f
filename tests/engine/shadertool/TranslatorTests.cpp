// The translator base's layout and the GLSL and ESSL back ends' differences, one small source per case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TranslatorTestSupport.h"
#include "shadertool/GLSLTranslator.h"

using namespace ShaderTool;
using shadertest::MakeShaderXML;
using shadertest::PassThroughVertex;
using shadertest::PlainPixel;
using shadertest::SpriteArrays;
using shadertest::StageTexts;
using shadertest::XMLSource;

namespace
{

// Fixture for one-target translations. Run translates a vertex and a pixel source together, hands
// back the text of the requested stage and leaves the success flag in result, while Report() from
// the base class gives the messages. Both describe the latest Run only, so a test has to check
// them before it calls Run again.
class TranslatorTest : public shadertest::TranslationTest
{
  protected:
    // Translates for one target and returns the text of the stage, or empty when it was not produced.
    std::string Run(uint32_t target, int stage, const std::string& vertex, const std::string& pixel,
                    const std::string& arrays = SpriteArrays())
    {
        // A test may call Run several times on the fixture's single context, so the context is
        // reset ahead of each translation.
        context.Reset();
        // Both stages are always translated, whichever one is asked for. An error in the other
        // stage therefore makes result false as well.
        result = TranslateText(
            MakeShaderXML(arrays, {XMLSource("vertex", vertex), XMLSource("pixel", pixel)}), target);
        // StageTexts yields one entry per zero-terminated text in the stage's buffer. Only one
        // target is requested here, so the first entry is the text wanted; a buffer without a
        // terminator gives an empty list, which must not be indexed.
        std::vector<std::string> texts = StageTexts(context, stage);
        return texts.empty() ? std::string() : texts[0];
    }

    // Kept apart from the returned text because an empty string alone does not tell why nothing
    // was produced.
    bool result = false;
};

// The body is pasted in as it stands, so it has to bring its own tabs and end with a line break;
// otherwise the closing brace lands on the body's last line.
std::string Main(const std::string& body)
{
    return "void main()\n{\n" + body + "}\n";
}

// Appends the writes of both vertex outputs after the body, so a case only spells out the
// statement it is about and the vertex stage still fills its interface.
std::string VertexMain(const std::string& body)
{
    return Main(body + "\toutput.position = input.position;\n\toutput.color = input.color;\n");
}

// The pixel counterpart: the body comes first, then the single colour output is written.
std::string PixelMain(const std::string& body)
{
    return Main(body + "\toutput.color = input.color;\n");
}

// Replaces SpriteArrays() where a 3D texture is needed: "volume" takes the place of "albedo" and
// there is no constants array. TargetDifferences recognises its row by comparing this pointer, so
// cases must pass this very constant and not a copy of the text.
const char* const kThreeDimensional =
    "<array id=\"vertex_input\"><node id=\"position\" semantic=\"POSITION\"/>"
    "<node id=\"color\" semantic=\"COLOR\"/><node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/></array>\n"
    "<array id=\"vertex_output\"><node id=\"position\" type=\"FLOAT4\" "
    "semantic=\"POSITION\"/><node id=\"color\" type=\"FLOAT4\"/></array>\n"
    "<array id=\"pixel_textures\"><node id=\"volume\" type=\"3D\"/></array>\n"
    "<array id=\"pixel_output\"><node id=\"color\"/></array>\n";

} // namespace

// Compares the complete output, so any change in spacing, order or blank lines shows up. A blank
// line goes between a plain statement and a following for, if or do, and between two block-like
// statements, but none follows the bare block ahead of gl_Position. The position output gets no
// varying because it maps to gl_Position, while the unused uv input is still declared.
TEST_F(TranslatorTest, BaseLayoutOfStatements)
{
    // The source packs in the awkward layouts: a prototype ahead of its definition, an empty for
    // header, an else-if chain and a do loop without braces, a bare block and a parenthesised
    // expression. The parentheses and the missing braces must survive translation.
    std::string vertex = "float Twice(float x);\n\nfloat Twice(float x)\n{\n\treturn x * 2.0;\n}\n\n" +
                         Main("\tint n = 0;\n\tfor (;;)\n\t{\n\t\tn++;\n\t\tif (n > 3)\n\t\t\tbreak;\n"
                              "\t\telse if (n == 2)\n\t\t\tcontinue;\n\t\telse\n\t\t\tn += 1;\n\t}\n"
                              "\tdo\n\t\tn--;\n\twhile (n > 0);\n\t{\n\t\tn = -n;\n\t}\n"
                              "\toutput.position = input.position * Twice(float(n));\n"
                              "\toutput.color = (input.color);\n");
    // Differences from the source beyond names and blank lines: "for (;;)" becomes "for (; ; )",
    // and 2.0 gains the f suffix that ESSL30 output carries.
    std::string expected = "in vec4 _in_position;\n"
                           "in vec4 _in_color;\n"
                           "in vec2 _in_uv;\n"
                           "\n"
                           "out vec4 _vary_color;\n"
                           "\n"
                           "float Twice(float x);\n"
                           "\n"
                           "float Twice(float x)\n"
                           "{\n"
                           "\treturn x * 2.0f;\n"
                           "}\n"
                           "\n"
                           "void main()\n"
                           "{\n"
                           "\tint n = 0;\n"
                           "\n"
                           "\tfor (; ; )\n"
                           "\t{\n"
                           "\t\tn++;\n"
                           "\n"
                           "\t\tif (n > 3)\n"
                           "\t\t\tbreak;\n"
                           "\t\telse if (n == 2)\n"
                           "\t\t\tcontinue;\n"
                           "\t\telse\n"
                           "\t\t\tn += 1;\n"
                           "\t}\n"
                           "\n"
                           "\tdo\n"
                           "\t\tn--;\n"
                           "\twhile (n > 0);\n"
                           "\n"
                           "\t{\n"
                           "\t\tn = -n;\n"
                           "\t}\n"
                           "\tgl_Position = _in_position * Twice(float(n));\n"
                           "\t_vary_color = (_in_color);\n"
                           "}\n";
    EXPECT_EQ(Run(SHADER_TARGET_ESSL30, SHADER_STAGE_VERTEX, vertex, PlainPixel()), expected) << Report();
    EXPECT_TRUE(result);
}

// One initialised array takes three routes: an array constructor in GLSL31, an error at global
// scope in ESSL20, and separate assignments inside an ESSL20 body.
TEST_F(TranslatorTest, InitialisedArraysPerTarget)
{
    // The size is left out on purpose of the check below: three initialisers must turn "[]" into
    // "[3]" in the declaration.
    std::string global = "float kWeights[] = { 0.25, 0.5, 0.25 };\n\n";
    std::string pixel = global + Main("\toutput.color = input.color * kWeights[1];\n");
    std::string text = Run(SHADER_TARGET_GLSL31, SHADER_STAGE_PIXEL, PassThroughVertex(), pixel);
    EXPECT_NE(text.find("\nfloat kWeights[3] = float[]\n(\n\t0.25f,\n\t0.5f,\n\t0.25f\n);\n\nvoid main()"),
              std::string::npos)
        << text;
    // The returned text is ignored, since only the failure and its message matter. Element
    // assignments are statements and have no place outside a function, so the route used for local
    // arrays is not open to a global one.
    Run(SHADER_TARGET_ESSL20, SHADER_STAGE_PIXEL, PassThroughVertex(), pixel);
    EXPECT_FALSE(result);
    EXPECT_EQ(Count(Report(), "Error: array declarations in global scope are not supported.\n"), 1u)
        << Report();

    // Inside a body ESSL20 assigns element by element.
    std::string local = Main("\tfloat w[2] = { 0.5, 1.0 };\n\toutput.color = input.color * w[0];\n");
    // The initialiser { 0.5, 1.0 } is split into w[0] = 0.5 and w[1] = 1.0 after a bare
    // declaration. Literals carry no f suffix in ESSL20, unlike the GLSL31 text above.
    text = Run(SHADER_TARGET_ESSL20, SHADER_STAGE_PIXEL, PassThroughVertex(), local);
    EXPECT_NE(text.find("\tfloat w[2];\n\tw[0] = 0.5;\n\tw[1] = 1.0;\n\n\tgl_FragColor"), std::string::npos)
        << text << Report();
}

// Table-driven: each row is translated for one target, then its parts are looked up in the stage's
// text or, when failure is expected, in the report. A new back-end difference needs only a new
// row.
TEST_F(TranslatorTest, TargetDifferences)
{
    struct Case
    {
        uint32_t target;
        int stage;
        std::string vertex;
        std::string pixel;
        // The expected outcome of the whole translation; it also selects which text the parts are
        // searched in.
        bool ok;
        std::vector<std::string> expected; // parts of the stage's text, or of the report on failure
        // Null selects SpriteArrays().
        const char* arrays;
    };
    // Rows often come in pairs that send one source to two targets. For a = (5, 6, 7) and b = (2,
    // 2, 2), GLSL21 has to convert to vec3 for mod() and back to ivec3, giving (1, 0, 1), while
    // GLSL31 keeps "a %= b". In "~a & 3" there are two bit-wise operators, hence the error text
    // twice in one expected part.
    const Case cases[] = {
        // The pixel stage of ESSL20 starts with its precision block and writes gl_FragColor.
        {SHADER_TARGET_ESSL20,
         SHADER_STAGE_PIXEL,
         PassThroughVertex(),
         PlainPixel(),
         true,
         {"#if defined(GL_FRAGMENT_PRECISION_HIGH)\n\nprecision highp float;\n\n#else\n\nprecision mediump "
          "float;\n\n#endif\n\nvarying vec4 _vary_color;\n",
          "\tgl_FragColor = _vary_color;\n"},
         nullptr},
        {SHADER_TARGET_ESSL30,
         SHADER_STAGE_PIXEL,
         PassThroughVertex(),
         PlainPixel(),
         true,
         {"precision highp float;\nprecision lowp sampler3D;\n\nin vec4 _vary_color;\n",
          "layout(location = 0) out vec4 _out_color;\n", "\t_out_color = _vary_color;\n"},
         nullptr},
        // Sampling with a level: a dimension word and one extension line for GLSL21 only.
        {SHADER_TARGET_GLSL21,
         SHADER_STAGE_PIXEL,
         PassThroughVertex(),
         Main("\tfloat4 a = sampleTextureLod(texture.volume, input.color.xyz, 0.0);\n"
              "\tfloat4 b = sampleTextureLod(texture.volume, input.color.xyz, 1.0);\n"
              "\toutput.color = a + b;\n"),
         true,
         {"#extension GL_EXT_gpu_shader4 : require\n\nvarying vec4 _vary_color;\n",
          "texture3DLod(_tex_volume, ", "uniform sampler3D _tex_volume;\n"},
         kThreeDimensional},
        {SHADER_TARGET_GLSL31,
         SHADER_STAGE_PIXEL,
         PassThroughVertex(),
         Main("\toutput.color = sampleTextureLod(texture.volume, input.color.xyz, 0.0);\n"),
         true,
         {"textureLod(_tex_volume, _vary_color.xyz, 0.0f)"},
         kThreeDimensional},
        {SHADER_TARGET_ESSL20,
         SHADER_STAGE_PIXEL,
         PassThroughVertex(),
         Main("\toutput.color = sampleTextureLod(texture.albedo, input.color.xy, 0.0);\n"),
         false,
         {"Error: function 'sampleTextureLod' is not supported.\n"},
         nullptr},
        {SHADER_TARGET_ESSL30,
         SHADER_STAGE_PIXEL,
         PassThroughVertex(),
         Main("\toutput.color = sampleTexture(texture.albedo, input.color.xy);\n"),
         true,
         {"texture(_tex_albedo, _vary_color.xy)"},
         nullptr},
        // The remainder of int vectors goes through mod() where % is missing.
        {SHADER_TARGET_GLSL21,
         SHADER_STAGE_PIXEL,
         PassThroughVertex(),
         PixelMain("\tint3 a = int3(5, 6, 7);\n\tint3 b = int3(2, 2, 2);\n\ta %= b;\n"),
         true,
         {"\ta = ivec3(mod(vec3(a), vec3(b)));\n"},
         nullptr},
        {SHADER_TARGET_GLSL31,
         SHADER_STAGE_PIXEL,
         PassThroughVertex(),
         PixelMain("\tint3 a = int3(5, 6, 7);\n\tint3 b = int3(2, 2, 2);\n\ta %= b;\n"),
         true,
         {"\ta %= b;\n"},
         nullptr},
        {SHADER_TARGET_ESSL30,
         SHADER_STAGE_PIXEL,
         PassThroughVertex(),
         PixelMain("\tuint u = 3u;\n"),
         false,
         {"Error: unsigned integers are not supported.\n"},
         nullptr},
        // Bit-wise operators: refused by GLSL21 and ESSL20, once per operator.
        {SHADER_TARGET_ESSL20,
         SHADER_STAGE_PIXEL,
         PassThroughVertex(),
         PixelMain("\tint a = 6;\n\tint b = ~a & 3;\n"),
         false,
         {"Error: bit-wise operations are not supported.\nError: bit-wise operations are not supported.\n"},
         nullptr},
        {SHADER_TARGET_GLSL31,
         SHADER_STAGE_PIXEL,
         PassThroughVertex(),
         PixelMain("\tint a = 6;\n\tint b = ~a & 3;\n"),
         true,
         {"\tint b = ~a & 3;\n"},
         nullptr},
        {SHADER_TARGET_ESSL30,
         SHADER_STAGE_VERTEX,
         VertexMain("\tint id = input.vertex_id + input.instance_id;\n"),
         PlainPixel(),
         true,
         {"\tint id = gl_VertexID + gl_InstanceID;\n"},
         nullptr},
        {SHADER_TARGET_GLSL21,
         SHADER_STAGE_VERTEX,
         VertexMain("\tint id = input.vertex_id;\n"),
         PlainPixel(),
         false,
         {"Error: 'input.vertex_id' is not supported.\n"},
         nullptr},
        {SHADER_TARGET_ESSL20,
         SHADER_STAGE_VERTEX,
         VertexMain("\tint id = input.instance_id;\n"),
         PlainPixel(),
         false,
         {"Error: 'input.instance_id' is not supported.\n"},
         nullptr},
        {SHADER_TARGET_ESSL20,
         SHADER_STAGE_PIXEL,
         PassThroughVertex(),
         PixelMain("\tfloat side = input.face_direction;\n\tbool front = input.is_front_facing;\n"),
         true,
         {"\tfloat side = (gl_FrontFacing ? 1.0 : -1.0);\n\tbool front = gl_FrontFacing;\n"},
         nullptr},
        {SHADER_TARGET_ESSL20,
         SHADER_STAGE_VERTEX,
         VertexMain("\tfloat4x4 m = transpose(float4x4(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, "
                    "1.0, 0.0, 0.0, 0.0, 0.0, 1.0));\n"),
         PlainPixel(),
         false,
         {"Error: function 'transpose' is not supported.\n"},
         nullptr},
        {SHADER_TARGET_GLSL31,
         SHADER_STAGE_PIXEL,
         PassThroughVertex(),
         PixelMain("\tuint bits = floatBitsToUint(input.color.x);\n"),
         false,
         {"Error: function 'floatBitsToUint' is not supported.\n"},
         nullptr},
        {SHADER_TARGET_GLSL31,
         SHADER_STAGE_PIXEL,
         PassThroughVertex(),
         PixelMain("\tfloat f = rsqrt(atan2(input.color.x, input.color.y)) + frac(input.color.z);\n"),
         true,
         {"\tfloat f = inversesqrt(atan(_vary_color.x, _vary_color.y)) + fract(_vary_color.z);\n"},
         nullptr},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const Case& c = cases[i];
        std::string text =
            Run(c.target, c.stage, c.vertex, c.pixel, c.arrays != nullptr ? c.arrays : SpriteArrays());
        EXPECT_EQ(result, c.ok) << "case " << i << "\n" << Report();
        // Choosing between a named string and a returned one yields a temporary; binding it to a
        // const reference keeps it alive until the end of this pass of the loop.
        const std::string& searched = c.ok ? text : Report();
        // Parts are searched independently, so their order in the row says nothing about their
        // order in the output. Where order or adjacency matters, the lines have to sit in one
        // part.
        for (const std::string& part : c.expected)
        {
            EXPECT_NE(searched.find(part), std::string::npos) << "case " << i << ": " << part << "\n"
                                                              << searched;
        }
        // Singles out the row that samples the volume twice: two calls in the source must still
        // give one extension line.
        if (c.target == SHADER_TARGET_GLSL21 && c.arrays == kThreeDimensional)
        {
            EXPECT_EQ(Count(text, "#extension"), 1u);
        }
    }
}

TEST_F(TranslatorTest, TwoPixelOutputsGetLocations)
{
    std::string arrays = SpriteArrays();
    // 18 is the length of <node id="color"/>. The vertex arrays also have a "color" node, but with
    // further attributes before the closing slash, so the first match is the one in pixel_output.
    arrays.replace(arrays.find("<node id=\"color\"/>"), 18, "<node id=\"color\"/><node id=\"glow\"/>");
    std::string pixel = Main("\toutput.color = input.color;\n\toutput.glow = input.color * 2.0;\n");
    // ESSL30 numbers the outputs in the order of the array: color gets location 0 and glow
    // location 1.
    std::string text = Run(SHADER_TARGET_ESSL30, SHADER_STAGE_PIXEL, PassThroughVertex(), pixel, arrays);
    EXPECT_NE(
        text.find("layout(location = 0) out vec4 _out_color;\nlayout(location = 1) out vec4 _out_glow;\n"),
        std::string::npos)
        << text << Report();
    EXPECT_NE(text.find("\t_out_glow = _vary_color * 2.0f;\n"), std::string::npos);
    text = Run(SHADER_TARGET_GLSL31, SHADER_STAGE_PIXEL, PassThroughVertex(), pixel, arrays);
    // The line break before each "out" proves that the declaration starts its line, so a layout
    // qualifier in front of it would fail the search.
    EXPECT_NE(text.find("\nout vec4 _out_color;\nout vec4 _out_glow;\n"), std::string::npos) << text;
}

// Reading the pixel position needs the viewport height, so the uniform must appear even when the
// shader declares no constants at all.
TEST_F(TranslatorTest, ViewportUniformWithoutOtherConstants)
{
    std::string arrays = SpriteArrays();
    size_t start = arrays.find("<array id=\"pixel_constants\">");
    // Removes the whole constants array, from its opening tag through the closing one; 9 is the
    // length of "</array>" plus its line break.
    arrays.erase(start, arrays.find("</array>", start) + 9 - start);
    std::string text = Run(SHADER_TARGET_ESSL30, SHADER_STAGE_PIXEL, PassThroughVertex(),
                           Main("\toutput.color = input.position;\n"), arrays);
    EXPECT_TRUE(result) << Report();
    EXPECT_NE(
        text.find("in vec4 _vary_color;\n\nuniform vec4 _const_viewport_dimensions;\n\nuniform sampler2D"),
        std::string::npos)
        << text;
    // gl_FragCoord.y counts from the bottom by default, so it is subtracted from the viewport
    // height to count from the top: with a height of 600, 0.5 becomes 599.5. The x, z and w
    // components pass through unchanged.
    EXPECT_NE(text.find("_out_color = vec4(gl_FragCoord.x, _const_viewport_dimensions.y - gl_FragCoord.y, "
                        "gl_FragCoord.zw);"),
              std::string::npos);
}

// Looks names up directly in the rename map, without translating anything.
TEST(TranslatorRenameMap, EntriesAreFoundExactlyInOrder)
{
    MessageReport report;
    GLSL31Translator translator(&report);
    EXPECT_STREQ(translator.FindRename("lerp"), "mix");
    EXPECT_STREQ(translator.FindRename("sampleTextureLod"), "textureLod");
    // Lookup is case-sensitive, and a name without an entry gives null, not the name itself.
    EXPECT_EQ(translator.FindRename("Lerp"), nullptr);
    // A missing name gets a new entry whose value is null. The result has to be held by reference,
    // because the assignment below fills the map's own slot.
    const char*& added = translator.GetRenameEntry("shade");
    EXPECT_EQ(added, nullptr);
    added = "shade2";
    EXPECT_STREQ(translator.FindRename("shade"), "shade2");
    // Asking again returns the same slot instead of adding a second one for the name.
    EXPECT_EQ(&translator.GetRenameEntry("shade"), &added);
    GLSL21Translator older(&report);
    // In GLSL21 the entry is only the start of the final name: the dimension and "Lod" are added
    // when the call is written, as in texture3DLod.
    EXPECT_STREQ(older.FindRename("sampleTextureLod"), "texture");
}

TEST(TranslatorEmptyRoot, HeaderAloneIsWritten)
{
    MessageReport report;
    ESSL30Translator translator(&report);
    Compound root;
    // A list node without children stands for a shader with no declarations or functions.
    root.code = NODE_LIST;
    ShaderDescription description;
    ASSERT_TRUE(translator.Translate(&description, SHADER_TARGET_ESSL30, 0, SHADER_STAGE_PIXEL, &root));
    EXPECT_STREQ(translator.GetOutput().CStr(), "precision highp float;\nprecision lowp sampler3D;\n\n\n");
    // The same translator is used again on purpose of the check: the vertex stage has no precision
    // lines, so an empty result also proves that the pixel stage's output was dropped first.
    ASSERT_TRUE(translator.Translate(&description, SHADER_TARGET_ESSL30, 0, SHADER_STAGE_VERTEX, &root));
    EXPECT_STREQ(translator.GetOutput().CStr(), "");
    EXPECT_FALSE(report.hasText);
}

// Deep nesting stays well inside the parser's limit and translates whole: each block one tab deeper, the
// innermost statement at the full depth, every brace closed. (The text grows with the square of the depth
// through its indentation; building it must cost no more than its length.)
TEST_F(TranslatorTest, DeeplyNestedBlocksTranslateWhole)
{
    // The innermost of 4900 blocks has its braces behind 4900 tabs. Summed over all the opening
    // and closing braces, that is 4900 * 4901, or about 24 million tabs.
    const int depth = 4900;
    std::string pixel = "void main()\n{\n" + std::string(depth, '{') + "\noutput.color = input.color;\n" +
                        std::string(depth, '}') + "\n}\n";
    std::string xml =
        MakeShaderXML(SpriteArrays(), {XMLSource("vertex", PassThroughVertex()), XMLSource("pixel", pixel)});
    ASSERT_TRUE(TranslateText(xml, SHADER_TARGET_ESSL30)) << Report();
    // Index 1 is the pixel stage, the one that writes _out_color.
    std::vector<std::string> texts = StageTexts(context, 1);
    ASSERT_EQ(texts.size(), 1u);
    const std::string& text = texts[0];
    // One tab for the body of main plus one per block, 4901 in all. The leading line break makes
    // the count exact, since an extra tab would break the match.
    std::string innermost = "\n" + std::string(depth + 1, '\t') + "_out_color = ";
    EXPECT_NE(text.find(innermost), std::string::npos);
    EXPECT_EQ(Count(text, "{\n"), Count(text, "}"));
    // The opening brace of main comes on top of the blocks, hence depth + 1.
    EXPECT_GE(Count(text, "{\n"), (size_t)depth + 1);
}
