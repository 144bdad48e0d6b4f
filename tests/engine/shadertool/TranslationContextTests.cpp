// The translation driver: initialisation, skipped and failed translations, capability and source checks,
// target-specific sources, output files, the up-to-date test and the stage code buffers.
#include <gtest/gtest.h>

#include <utime.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TranslatorTestSupport.h"
#include "cv/File.h"

using namespace ShaderTool;
using shadertest::MakeShaderXML;
using shadertest::PassThroughVertex;
using shadertest::PlainPixel;
using shadertest::SpriteArrays;
using shadertest::StageTexts;
using shadertest::XMLSource;

namespace
{

std::string ReadNative(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TranslationContextTest : public shadertest::TranslationTest
{
  protected:
    // Sets access and modification time to the same whole second. The function returns void
    // because ASSERT_EQ needs that; a failed assertion leaves only this helper, not the calling
    // test.
    void SetModified(const std::string& enginePath, time_t seconds)
    {
        std::string native = CV_ConvertStaticPathToNativeOSPath(enginePath.c_str()).CStr();
        utimbuf times{seconds, seconds};
        ASSERT_EQ(utime(native.c_str(), &times), 0) << native;
    }
};

} // namespace

TEST(TranslationContextSetup, InitializeCreatesTranslatorsOfKnownBitsOnly)
{
    TranslationContext none;
    none.Initialize(0, "", false);
    for (int i = 0; i < kTargetCount; ++i)
    {
        EXPECT_EQ(none.GetTranslator(i), nullptr);
    }
    TranslationContext wide;
    // The mask sets bits 0 to 15 without regard to which targets exist, so unknown or unavailable
    // ones must be passed over without harm.
    wide.Initialize(0xFFFFu, "", false);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NE(wide.GetTranslator(i), nullptr) << i;
    }
    // Bits above 3 get a translator exactly where a back end of that target exists.
    for (int i = 4; i < kTargetCount; ++i)
    {
        // The caller owns what CreateTranslator returns, hence the delete below, which does
        // nothing for a null probe. The context keeps its own translator for the same bit.
        Translator* probe = wide.CreateTranslator(1u << i);
        EXPECT_EQ(wide.GetTranslator(i) != nullptr, probe != nullptr) << i;
        delete probe;
    }
    // A second call only adds.
    Translator* first = wide.GetTranslator(0);
    // Comparing pointers shows that the existing translator is kept and not replaced by an equal
    // new one, so pointers obtained earlier stay valid across a repeated Initialize.
    wide.Initialize(SHADER_TARGET_ESSL20, "", false);
    EXPECT_EQ(wide.GetTranslator(0), first);
}

TEST(TranslationContextSetup, OutputDirectoryGetsOneTrailingSlash)
{
    const struct
    {
        const char* given;
        const char* kept;
    } cases[] = {{"out", "out/"}, {"out/", "out/"}, {"out\\", "out\\"}, {"", ""}};
    // A backslash already counts as a trailing separator, and an empty directory stays empty:
    // adding a slash to it would turn "no directory" into the root.
    for (const auto& c : cases)
    {
        TranslationContext context;
        EXPECT_TRUE(context.Initialize(SHADER_TARGET_ESSL30, c.given, true));
        EXPECT_STREQ(context.GetOutputDirectory().CStr(), c.kept) << c.given;
        EXPECT_TRUE(context.IsCheckingUpToDate());
    }
}

TEST(TranslationContextSetup, CapabilityTableAndTargetTable)
{
    TranslationContext context;
    // Capabilities are looked up by target index, while FindTargetInfo below takes the target's
    // mask bit.
    EXPECT_FALSE(context.GetCapabilities(0).textures3D);
    EXPECT_TRUE(context.GetCapabilities(1).multiplePixelOutputs);
    EXPECT_TRUE(context.GetCapabilities(2).textures3D);
    EXPECT_FALSE(context.GetCapabilities(2).multiplePixelOutputs);
    EXPECT_TRUE(context.GetCapabilities(8).rayTracing);
    EXPECT_STREQ(FindTargetInfo(SHADER_TARGET_HLSL11)->name, "HLSL11");
    EXPECT_TRUE(FindTargetInfo(SHADER_TARGET_HLSL11)->compiled);
    EXPECT_FALSE(FindTargetInfo(SHADER_TARGET_HLSL9)->compiled);
    EXPECT_EQ(FindTargetInfo(SHADER_TARGET_PSSL)->compilerFamily, 3);
    // 3 has two bits set, so it names no single target and finds no entry.
    EXPECT_EQ(FindTargetInfo(3), nullptr);
    // Several compile levels can belong to one target; this console-specific level maps back to
    // the plain HLSL12 bit.
    EXPECT_EQ(CompileLevelTarget(COMPILE_LEVEL_HLSL12_XBOX_SX), (uint32_t)SHADER_TARGET_HLSL12);
    EXPECT_STREQ(CompileLevelName(COMPILE_LEVEL_PSSL_AGC), "PSSL_AGC");
}

TEST(StageCodeBuffer, AppendsTerminatedTexts)
{
    ByteBuffer two;
    ASSERT_TRUE(AppendTerminatedString(two, "ab"));
    EXPECT_EQ(two.size, 3);
    // Growth reserves twice the bytes needed: "ab" with its terminator takes 3, so the capacity
    // becomes 6. The second text then fills the block exactly, without another allocation.
    EXPECT_EQ(two.capacity, 6);
    EXPECT_EQ(memcmp(two.data, "ab", 3), 0);
    ASSERT_TRUE(AppendTerminatedString(two, "cd"));
    EXPECT_EQ(two.size, 6);
    // The literal holds 'a', 'b', 0, 'c', 'd' and its own implicit 0, so 6 bytes compare both
    // texts with both terminators. memcmp is needed because a string comparison would stop at the
    // first 0.
    EXPECT_EQ(memcmp(two.data, "ab\0cd", 6), 0);
    two.Free();

    ByteBuffer empty;
    // A null text is stored like an empty one, as a lone terminator, so it still takes up a place
    // in the sequence of texts. The needed size of 1 doubles to a capacity of 2.
    ASSERT_TRUE(AppendTerminatedString(empty, nullptr));
    EXPECT_EQ(empty.size, 1);
    EXPECT_EQ(empty.capacity, 2);
    empty.Free();

    // An external block is never grown.
    uint8_t block[4] = {9, 9, 9, 9};
    ByteBuffer external;
    external.data = block;
    external.capacity = 4;
    external.external = true;
    // "abc" and its terminator fill the 4 bytes exactly. "d" would need 2 more, so the append
    // fails and leaves both the size and the block pointer as they were.
    EXPECT_TRUE(AppendTerminatedString(external, "abc"));
    EXPECT_FALSE(AppendTerminatedString(external, "d"));
    EXPECT_EQ(external.size, 4);
    EXPECT_EQ(external.data, block);
}

// A file that is not a Shader XML fails, with what the XML reader said about it when it said anything.
TEST_F(TranslationContextTest, NotAShaderXMLFailsWithTheReadersMessage)
{
    // The first two inputs break the reader's own rules, a missing declaration and a first
    // character that isn't '<'. The third is well-formed XML that simply holds no shader, so the
    // reader has nothing to complain about.
    const struct
    {
        const char* name;
        const char* text;
        const char* reader; // the reader's complaint, or null
    } cases[] = {
        {"plain.xml", "<root><array id=\"other\"><node id=\"a\"/></array></root>",
         "XML document needs to start with line like <?xml versions=... ?>. File 'user://plain.xml' "
         "doesn't."},
        {"garbage.xml", "\x01\x02 not xml at all",
         "First non-whitespace char in XML document needs to be '<'."},
        {"other.xml", "<?xml version=\"1.0\"?>\n<root><array id=\"other\"><node id=\"a\"/></array></root>",
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fixture's context serves all the cases, so without a reset the messages of one case
        // would still be in the report when the next one is searched.
        context.Reset();
        std::string path = WriteUserFile(c.name, c.text);
        context.Initialize(SHADER_TARGET_ESSL30, "", false);
        TranslationRequest request;
        request.targets = SHADER_TARGET_ESSL30;
        EXPECT_FALSE(context.Translate(path.c_str(), request, false));
        EXPECT_NE(Report().find("Failed to read the Shader XML:\n"), std::string::npos) << Report();
        EXPECT_NE(Report().find("Error: file is not a Shader XML file.\n"), std::string::npos) << Report();
        if (c.reader != nullptr)
        {
            EXPECT_NE(Report().find(std::string("Error: ") + c.reader), std::string::npos) << Report();
        }
        else
        {
            // With a silent reader the general "not a Shader XML" line is the only error, so a
            // second one would mean an invented complaint.
            EXPECT_EQ(Count(Report(), "Error: "), 1u) << Report();
        }
        EXPECT_NE(Report().find("Translation FAILED"), std::string::npos) << Report();
        EXPECT_EQ(Report().find("SKIPPED"), std::string::npos) << Report();
    }
}

TEST_F(TranslationContextTest, NoMatchingTargetIsSkipped)
{
    std::string xml = MakeShaderXML(
        SpriteArrays(), {{"vertex", PassThroughVertex()}, {"pixel", PlainPixel()}}, "ESSL20,GLSL21");
    // The XML allows ESSL20 and GLSL21 while the request asks for ESSL30 and HLSL11, so no target
    // remains. That counts as a skip and not as a failure: the result is true, yet no stage code
    // exists.
    EXPECT_TRUE(TranslateText(xml, SHADER_TARGET_ESSL30 | SHADER_TARGET_HLSL11));
    EXPECT_NE(Report().find("No translation targets match the targets specified in the Shader XML.\n\n"
                            "Translation SKIPPED"),
              std::string::npos);
    EXPECT_EQ(context.GetStageCode().stageBits, 0u);
}

TEST_F(TranslationContextTest, MissingFileFailsWithTitle)
{
    context.Initialize(SHADER_TARGET_ESSL30, "", false);
    TranslationRequest request;
    request.targets = SHADER_TARGET_ESSL30;
    EXPECT_FALSE(context.Translate("user://missing.xml", request, false));
    // The whole report is compared, so this fixes the title line, the order of the messages and
    // the blank line before the verdict. A change to any of these texts has to be made here too.
    EXPECT_EQ(Report(), "Translating Shader XML 'user://missing.xml'...\nFailed to read the Shader XML:\n"
                        "Error: file does not exist.\n\nTranslation FAILED\n");
    EXPECT_TRUE(context.GetReport().hasErrors);
}

TEST_F(TranslationContextTest, VertexAndPixelTargetsMustMatch)
{
    // The vertex source serves both requested targets but the pixel source only ESSL20, which
    // would leave GLSL21 with a vertex shader and no pixel shader.
    std::string xml =
        MakeShaderXML(SpriteArrays(), {{"vertex", PassThroughVertex()}, {"pixel", PlainPixel(), "ESSL20"}});
    EXPECT_FALSE(TranslateText(xml, SHADER_TARGET_ESSL20 | SHADER_TARGET_GLSL21));
    EXPECT_NE(
        Report().find("Error: some targets do not have both vertex and pixel shader source specified.\n"),
        std::string::npos);
    // The mismatch stops the run before any source is translated, so even ESSL20, which has both
    // stages, gets nothing.
    EXPECT_EQ(Report().find("Translating vertex shader code"), std::string::npos);
}

TEST_F(TranslationContextTest, TargetSpecificSourceReplacesGeneralOne)
{
    // Two pixel sources cover ESSL20 here: the general one and the one naming that target. The
    // specific one must win for ESSL20, while the general one still has to serve GLSL21.
    std::string xml = MakeShaderXML(SpriteArrays(),
                                    {{"vertex", PassThroughVertex()},
                                     {"pixel", PlainPixel()},
                                     {"pixel", "void main() { output.color = constants.tint; }", "ESSL20"}});
    ASSERT_TRUE(TranslateText(xml, SHADER_TARGET_ESSL20 | SHADER_TARGET_GLSL21)) << Report();
    std::vector<std::string> pixel = StageTexts(context, SHADER_STAGE_PIXEL);
    // The texts lie in source order, not target order: source 2 adds its GLSL21 text first, then
    // source 3 adds the ESSL20 one. The index below therefore says nothing about the target's bit.
    ASSERT_EQ(pixel.size(), 2u);
    // Source 2 serves GLSL21 only, source 3 ESSL20.
    EXPECT_NE(pixel[0].find("gl_FragColor = _vary_color;"), std::string::npos) << pixel[0];
    EXPECT_EQ(pixel[0].find("precision"), std::string::npos);
    EXPECT_NE(pixel[1].find("gl_FragColor = _const_tint;"), std::string::npos) << pixel[1];
    // The default precision statement belongs to the ESSL text; the GLSL21 text above must not
    // have it.
    EXPECT_NE(pixel[1].find("precision mediump float;"), std::string::npos);
    EXPECT_EQ(StageTexts(context, SHADER_STAGE_VERTEX).size(), 2u);
    EXPECT_EQ(context.GetStageCode().stageBits, 3u);
    // Only targets named by a source of their own are in this mask, so GLSL21 is absent although
    // it has pixel code.
    EXPECT_EQ(context.GetStageSpecificTargets(SHADER_STAGE_PIXEL), (uint32_t)SHADER_TARGET_ESSL20);
    // Each target is translated twice, once for the vertex source and once for the one pixel
    // source that applies to it. A count of 3 for ESSL20 would mean the general pixel source was
    // not held back.
    EXPECT_EQ(Count(Report(), "Translating for target 'ESSL20'..."), 2u);
    EXPECT_EQ(Count(Report(), "Translating for target 'GLSL21'..."), 2u);
}

TEST_F(TranslationContextTest, CapabilityErrorsComeBeforeAnySource)
{
    struct Case
    {
        const char* arrays;
        uint32_t targets;
        const char* message;
    };
    // The second and third rows hold the same kinds of texture in a different order: whichever
    // unsupported kind is declared first is the one reported. In the last row GLSL21 accepts the
    // 3D texture, so the check moves on to the array texture.
    const Case cases[] = {
        {"<array id=\"buffers\"><node id=\"data\" slot=\"0\" type=\"FLOAT4\"/></array>\n",
         SHADER_TARGET_GLSL31, "Error: target 'GLSL31' does not support buffers.\n"},
        {"<array id=\"pixel_textures\"><node id=\"a\" type=\"3D\" slot=\"0\"/><node id=\"b\" type=\"3D\" "
         "slot=\"1\"/><node id=\"c\" type=\"2D[]\" slot=\"2\"/></array>\n",
         SHADER_TARGET_ESSL20, "Error: target 'ESSL20' does not support 3D textures.\n"},
        {"<array id=\"pixel_textures\"><node id=\"c\" type=\"2D[]\" slot=\"2\"/><node id=\"a\" type=\"3D\" "
         "slot=\"0\"/></array>\n",
         SHADER_TARGET_ESSL20, "Error: target 'ESSL20' does not support texture arrays.\n"},
        {"<array id=\"pixel_textures\"><node id=\"a\" type=\"3D\" slot=\"0\"/><node id=\"c\" type=\"2D[]\" "
         "slot=\"2\"/></array>\n",
         SHADER_TARGET_GLSL21, "Error: target 'GLSL21' does not support texture arrays.\n"},
    };
    for (const Case& c : cases)
    {
        context.Reset();
        // Vertex-only, so that array textures are allowed by the reader.
        std::string xml = MakeShaderXML(std::string("<array id=\"vertex_input\"><node id=\"position\" "
                                                    "semantic=\"POSITION\"/></array>\n") +
                                            c.arrays,
                                        {{"vertex", "void main() { }"}});
        EXPECT_FALSE(TranslateText(xml, c.targets));
        // Reporting stops at the first unsupported feature, so the second row gives one message
        // despite two 3D textures and an array texture.
        EXPECT_EQ(Count(Report(), "does not support"), 1u) << Report();
        EXPECT_NE(Report().find(c.message), std::string::npos) << Report();
        EXPECT_EQ(Report().find("Translating vertex shader code"), std::string::npos);
    }
}

TEST_F(TranslationContextTest, OutputFilesLeaveTheSourceRootOut)
{
    std::string xml =
        MakeShaderXML(SpriteArrays(), {{"vertex", PassThroughVertex()}, {"pixel", PlainPixel()}});
    std::string path = WriteUserFile("data/shaders/sprite.xml", xml);
    context.Initialize(SHADER_TARGET_ESSL30, "user://out", false);
    TranslationRequest request;
    request.sourceRoot = "user://data/";
    request.targets = SHADER_TARGET_ESSL30;
    ASSERT_TRUE(context.Translate(path.c_str(), request, false)) << Report();
    EXPECT_STREQ(context.GetOutputBaseNameField().CStr(), "shaders/sprite");
    std::string vertex = ReadNative(root + "/user/out/shaders/sprite.vertex");
    std::vector<std::string> texts = StageTexts(context, SHADER_STAGE_VERTEX);
    ASSERT_EQ(texts.size(), 1u);
    // The file and the stage code must carry the same text, so neither route may add anything of
    // its own.
    EXPECT_EQ(vertex, texts[0]);
    EXPECT_NE(ReadNative(root + "/user/out/shaders/sprite.pixel").find("_out_color = _vary_color;"),
              std::string::npos);
    EXPECT_NE(Report().find("\nTranslation SUCCEEDED\n"), std::string::npos);
}

TEST_F(TranslationContextTest, OutputBaseNames)
{
    // Only a dot after the last slash starts an extension: "a.b/sprite" keeps its dot and
    // "sprite.old.xml" loses just ".xml". A root that isn't a prefix of the path, as in the last
    // row, is ignored and not treated as an error.
    const struct
    {
        const char* root;
        const char* path;
        const char* name;
    } cases[] = {
        {"data/", "data/shaders/sprite.xml", "shaders/sprite"},
        {"", "shaders/a.b/sprite", "shaders/a.b/sprite"},
        {"", "shaders/sprite.old.xml", "shaders/sprite.old"},
        {"other/", "data/x.xml", "data/x"},
    };
    for (const auto& c : cases)
    {
        std::string xml =
            MakeShaderXML(SpriteArrays(), {{"vertex", PassThroughVertex()}, {"pixel", PlainPixel()}});
        std::string path = WriteUserFile("base.xml", xml);
        context.Reset();
        context.Initialize(SHADER_TARGET_ESSL30, "", false);
        TranslationRequest request;
        request.sourceRoot = c.root;
        request.targets = SHADER_TARGET_ESSL30;
        // GetOutputBaseName takes only a path, and the source root comes from the request. The
        // translation therefore runs first to hand that root to the context; the file it
        // translates has no bearing on the names checked.
        ASSERT_TRUE(context.Translate(path.c_str(), request, false));
        EXPECT_STREQ(context.GetOutputBaseName(c.path).CStr(), c.name) << c.path;
    }
}

TEST_F(TranslationContextTest, UnwritableOutputFails)
{
    std::string xml =
        MakeShaderXML(SpriteArrays(), {{"vertex", PassThroughVertex()}, {"pixel", PlainPixel()}});
    // The directory name with the double dot makes opening the output fail, which has to turn the
    // overall result false even though the translation itself worked.
    EXPECT_FALSE(TranslateText(xml, SHADER_TARGET_ESSL30, "user://bad..dir"));
    EXPECT_NE(Report().find("Error: could not open output file 'user://bad..dir/shader.vertex'.\n"),
              std::string::npos)
        << Report();
    // The stage code is produced before the file write.
    EXPECT_EQ(context.GetStageCode().stageBits, 3u);
}

TEST_F(TranslationContextTest, ParseFailureSkipsThatSourceOnly)
{
    std::string xml = MakeShaderXML(
        SpriteArrays(), {{"vertex", "void main() { output.position = ; }"}, {"pixel", PlainPixel()}});
    EXPECT_FALSE(TranslateText(xml, SHADER_TARGET_ESSL20 | SHADER_TARGET_ESSL30));
    // Parsing happens once per source and not once per target, so two requested targets still give
    // a single message, and the failed source is dropped for both.
    EXPECT_EQ(Count(Report(), "Error: parsing the source failed, skipping rest of the targets...\n"), 1u)
        << Report();
    // The lower-case word with a leading space matches the parser's own message and leaves out the
    // driver's "Error: " lines.
    EXPECT_EQ(Count(Report(), " error: "), 1u) << Report();
    // The pixel source is still translated for both targets.
    EXPECT_EQ(StageTexts(context, SHADER_STAGE_PIXEL).size(), 2u);
    // 2 is the pixel bit alone, so the failed vertex source must not mark its stage as present.
    EXPECT_EQ(context.GetStageCode().stageBits, 2u);
    EXPECT_NE(Report().find("\nTranslation FAILED\n"), std::string::npos);
}

TEST_F(TranslationContextTest, TranslatorFailureKeepsOtherTargetsAndSources)
{
    // The bit-wise "&" parses for both targets but can be expressed only in ESSL30. The failure
    // thus arises while translating for ESSL20, after a successful parse, and must cost that one
    // target only.
    std::string vertex =
        "void main()\n{\n\tint a = 6;\n\tint b = a & 3;\n\toutput.position = input.position;\n"
        "\toutput.color = input.color;\n}\n";
    std::string xml = MakeShaderXML(SpriteArrays(), {{"vertex", vertex}, {"pixel", PlainPixel()}});
    EXPECT_FALSE(TranslateText(xml, SHADER_TARGET_ESSL20 | SHADER_TARGET_ESSL30));
    EXPECT_EQ(Count(Report(), "Error: bit-wise operations are not supported.\n"), 1u) << Report();
    std::vector<std::string> vertexTexts = StageTexts(context, SHADER_STAGE_VERTEX);
    // The failed ESSL20 translation leaves no empty text behind, so the ESSL30 text moves up to
    // index 0. Readers of the buffer can't assume one text per requested target.
    ASSERT_EQ(vertexTexts.size(), 1u);
    EXPECT_NE(vertexTexts[0].find("int b = a & 3;"), std::string::npos);
    // The earlier error does not make the pixel source's parse fail.
    EXPECT_EQ(Report().find("parsing the source failed"), std::string::npos) << Report();
    EXPECT_EQ(StageTexts(context, SHADER_STAGE_PIXEL).size(), 2u);
}

TEST_F(TranslationContextTest, SourceWithoutMainIsNotTranslated)
{
    // The source parses as a valid function, so only the check for main() can reject it. The pixel
    // stage is still produced, which leaves bit 1 alone set.
    std::string xml =
        MakeShaderXML(SpriteArrays(), {{"vertex", "float f() { return 1.0; }"}, {"pixel", PlainPixel()}});
    EXPECT_FALSE(TranslateText(xml, SHADER_TARGET_ESSL30));
    EXPECT_NE(Report().find("error: main() has no definition."), std::string::npos) << Report();
    EXPECT_EQ(context.GetStageCode().stageBits, 2u);
}

TEST_F(TranslationContextTest, CompiledTargetFailsWithoutCompiler)
{
    std::string xml =
        MakeShaderXML(SpriteArrays(), {{"vertex", PassThroughVertex()}, {"pixel", PlainPixel()}});
    std::string path = WriteUserFile("shader.xml", xml);
    Translator* probe = context.CreateTranslator(SHADER_TARGET_HLSL11);
    // Whether an HLSL11 back end exists depends on how the program is built, so the test asks
    // first and then expects the matching error. The translation fails either way.
    bool hasBackEnd = probe != nullptr;
    delete probe;
    context.Initialize(SHADER_TARGET_ALL, "user://out", false);
    TranslationRequest request;
    request.sourceRoot = "user://";
    request.targets = SHADER_TARGET_HLSL11 | SHADER_TARGET_ESSL30;
    request.compile = true;
    EXPECT_FALSE(context.Translate(path.c_str(), request, false));
    if (hasBackEnd)
    {
        // No compiler exists: the translated text still reaches the file, the binary stage code stays empty.
        EXPECT_EQ(Count(Report(),
                        "Error: target 'HLSL11' does not have a compiler set up. If this occurred at "
                        "runtime, most likely the target does not support runtime compilation.\n"),
                  2u)
            << Report();
        // Two targets: each writes its own file.
        EXPECT_FALSE(ReadNative(root + "/user/out/shader.HLSL11.vertex").empty());
        EXPECT_FALSE(ReadNative(root + "/user/out/shader.ESSL30.vertex").empty());
        // With a single target the name would be "shader.vertex"; with two, the target name goes
        // in between so that they don't write to the same file. ReadNative returns an empty string
        // for a file that doesn't exist.
        EXPECT_TRUE(ReadNative(root + "/user/out/shader.vertex").empty());
    }
    else
    {
        EXPECT_EQ(Count(Report(), "Error: target 'HLSL11' is not available in this program.\n"), 2u)
            << Report();
    }
    // ESSL30, a text target, produced both stages.
    EXPECT_EQ(StageTexts(context, SHADER_STAGE_VERTEX).size(), 1u);
    // ESSL30 alone accounts for both bits, so a failing compiled target doesn't take away the code
    // of a text target.
    EXPECT_EQ(context.GetStageCode().stageBits, 3u);
}

TEST_F(TranslationContextTest, PreprocessOnlyStoresTheExpandedText)
{
    std::string xml = MakeShaderXML(
        "<array id=\"definitions\"><node id=\"SCALE\" value=\"0.5\"/></array>\n" + SpriteArrays(),
        {{"vertex", PassThroughVertex()}, {"pixel", "void main() { output.color = input.color * SCALE; }"}});
    std::string path = WriteUserFile("shader.xml", xml);
    context.Initialize(SHADER_TARGET_ESSL30, "", false);
    TranslationRequest request;
    request.targets = SHADER_TARGET_ESSL30;
    // The run stops after macro expansion and stores that text as the stage code.
    request.preprocessOnly = true;
    ASSERT_TRUE(context.Translate(path.c_str(), request, false)) << Report();
    std::vector<std::string> pixel = StageTexts(context, SHADER_STAGE_PIXEL);
    ASSERT_EQ(pixel.size(), 1u);
    // SCALE is replaced by its value while "input.color" keeps its source form, which shows that
    // no translation to ESSL followed.
    EXPECT_NE(pixel[0].find("input.color * 0.5"), std::string::npos) << pixel[0];
}

TEST_F(TranslationContextTest, UpToDateSourcesAreTranslatedInASecondPass)
{
    std::string xml =
        MakeShaderXML(SpriteArrays(), {{"vertex", "", "", "old.vertex"}, {"pixel", "", "", "new.pixel"}});
    // File times are known for docs:// (the user folder's "documents").
    WriteUserFile("documents/old.vertex", PassThroughVertex());
    WriteUserFile("documents/new.pixel", PlainPixel());
    WriteUserFile("documents/shader.xml", xml);
    std::string path = "docs://shader.xml";
    // The times are set after all files are written, since writing a file would move its time to
    // the present. With the previous time stamp of 1000000, the XML and old.vertex are not newer
    // and only new.pixel counts as changed.
    SetModified(path, 1000000);
    SetModified("docs://old.vertex", 1000000);
    SetModified("docs://new.pixel", 2000000);

    context.Initialize(SHADER_TARGET_ESSL30, "", true);
    TranslationRequest request;
    request.targets = SHADER_TARGET_ESSL30;
    // A time equal to this stamp counts as up to date; only a later one is a change.
    request.previousTimeStamp = 1000000;
    ASSERT_TRUE(context.Translate(path.c_str(), request, false)) << Report();
    // The newest time among the files read is kept, here that of new.pixel. Handing it back as the
    // previous time stamp is what makes the run further down find nothing to do.
    EXPECT_EQ(context.GetNewestTimeStamp(), 2000000);
    EXPECT_EQ(Count(Report(), "Shader source is up to date, skipping translation...\n"), 1u) << Report();
    EXPECT_EQ(Count(Report(), "Changes or target dependent code was detected, translating up-to-date shader "
                              "sources...\n"),
              1u);
    // The vertex title appears twice: the first pass announces the source and skips it, then the
    // changed pixel source triggers a second pass that translates it. The pixel source was already
    // done in the first pass, so its title appears once.
    EXPECT_EQ(Count(Report(), "Translating vertex shader code of shader source 1..."), 2u);
    EXPECT_EQ(Count(Report(), "Translating pixel shader code of shader source 2..."), 1u);
    EXPECT_EQ(context.GetStageCode().stageBits, 3u);
    // The second pass has to translate sources that are up to date, yet the context's setting must
    // come out of the run unchanged, or the next run would translate everything.
    EXPECT_TRUE(context.IsCheckingUpToDate());

    // Nothing changed since: every source is up to date and nothing is produced.
    context.Reset();
    request.previousTimeStamp = 2000000;
    // Having nothing to do is a success. Callers must look at the stage bits to tell this result
    // from one that produced code.
    ASSERT_TRUE(context.Translate(path.c_str(), request, false)) << Report();
    EXPECT_EQ(Count(Report(), "Shader source is up to date, skipping translation...\n"), 2u) << Report();
    EXPECT_EQ(Report().find("Changes or target dependent code"), std::string::npos);
    EXPECT_EQ(context.GetStageCode().stageBits, 0u);
}

TEST_F(TranslationContextTest, FlushAndReset)
{
    std::string xml =
        MakeShaderXML(SpriteArrays(), {{"vertex", PassThroughVertex()}, {"pixel", PlainPixel()}});
    ASSERT_TRUE(TranslateText(xml, SHADER_TARGET_ESSL20));
    context.Reset();
    EXPECT_TRUE(context.GetReport().text.IsEmpty());
    EXPECT_FALSE(context.GetReport().hasText);
    EXPECT_EQ(context.GetStageCode().stageBits, 0u);
    EXPECT_EQ(context.GetStageCode().stages[0].size, 0);
    EXPECT_EQ(context.GetSourceTasks().count, 0);
    // The description loaded from the XML is cleared along with the messages and buffers, so a
    // later translation can't pick up the sources of the previous shader.
    EXPECT_EQ(context.GetDescription().version, 0u);
    EXPECT_EQ(context.GetDescription().sources.count, 0);

    // Loaded by the caller first, as the renderer does.
    std::string path = WriteUserFile("again.xml", xml);
    // The order matters: the description is loaded first, then the sources it lists are read, and
    // only then is Translate called.
    ASSERT_TRUE(context.LoadShaderXML(path.c_str(), false, true));
    context.FlushMessages("");
    ASSERT_TRUE(context.ReadShaderXMLSources());
    context.FlushMessages("Loading");
    TranslationRequest request;
    request.targets = SHADER_TARGET_ESSL20;
    // Tells Translate that the description is already in the context, so it goes on from there.
    request.descriptionLoaded = true;
    ASSERT_TRUE(context.Translate(path.c_str(), request, false)) << Report();
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix. The title given to FlushMessages gets a colon and a line break, and Translate adds
    // to the report without clearing it.
    EXPECT_EQ(Report().rfind("Loading:\nTranslating Shader XML", 0), 0u) << Report();
    EXPECT_EQ(context.GetStageCode().stageBits, 3u);
}
