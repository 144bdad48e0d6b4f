// HLSL 9 and HLSL 11 back ends: entry point and structures, built-in inputs, constants, samplers and
// textures, matrix products, constructor casts and the errors of each target.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TranslatorTestSupport.h"

using namespace ShaderTool;
using shadertest::MakeShaderXML;
using shadertest::XMLSource;

namespace
{

// The other stage of a test that looks at one; every Shader XML needs both.
const char* const kPassThrough = "void main()\n{\n\toutput.position = input.position;\n}\n";
// The pixel partner writes output.color and kPassThrough reads input.position and writes
// output.position, so arrays passed along with them have to declare nodes of those names.
// kVaryings does.
const char* const kWhite = "void main()\n{\n\toutput.color = float4(1.0, 1.0, 1.0, 1.0);\n}\n";

// Each test builds a Shader XML string, runs it through Translate for one target and searches the
// returned text for exact fragments. Whitespace, blank lines and the f suffix of literals are part
// of what is checked, so a change in the layout of the output breaks these tests even when the
// shader means the same. The context and Report() come from the base fixture, and after a failed
// run the test reads the messages from Report().
class HLSLTranslator : public shadertest::TranslationTest
{
  protected:
    // Translates for one target with files written to user://out; returns the written text of a stage, or
    // "FAILED" when the translation failed.
    std::string Translate(const std::string& xml, uint32_t target, const char* stage, uint32_t levels = 0)
    {
        // Tests call this several times on one context, so each run starts again from Reset and
        // Initialize. TraceWithAnUnknownPayloadSlotFails depends on it: its accepted cases come
        // after refused ones and expect none of the earlier errors in Report().
        context.Reset();
        // The input has the same name on each call, so a later run writes over the output of an
        // earlier one. The text has to be taken from the return value before the next call.
        std::string path = WriteUserFile("shader.xml", xml);
        context.Initialize(target, "user://out", false);
        TranslationRequest request;
        request.sourceRoot = "user://";
        request.targets = target;
        // Levels are a bit mask; 0 names no particular level, while callers that want one pass a
        // single bit, such as 2 for HLSL11_LOW.
        request.compileLevels = levels;
        // Returning here matters because a file from an earlier run may still lie at the output
        // path, and reading it would pass off old text as the result of a failed run.
        if (!context.Translate(path.c_str(), request, true))
        {
            return "FAILED";
        }
        std::string native =
            CV_ConvertStaticPathToNativeOSPath((std::string("user://out/shader.") + stage).c_str()).CStr();
        // Binary mode keeps line ends exactly as written, which the comparisons against "\n" need
        // on Windows. If the file cannot be opened the result is an empty string, not "FAILED".
        std::ifstream in(native, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Puts the pixel source under test next to the pass-through vertex stage, so an error in the
    // report comes from the pixel code or the arrays.
    static std::string PixelXML(const std::string& arrays, const std::string& pixel)
    {
        return MakeShaderXML(arrays, {XMLSource("vertex", kPassThrough), XMLSource("pixel", pixel)});
    }

    // The counterpart of PixelXML: the vertex source varies and the pixel stage is the constant
    // white one.
    static std::string VertexXML(const std::string& arrays, const std::string& vertex)
    {
        return MakeShaderXML(arrays, {XMLSource("vertex", vertex), XMLSource("pixel", kWhite)});
    }
};

// The smallest set of arrays that both partner stages can work with. The vertex input and the
// pixel output leave out their type, and the translated structures then show float4 for them.
// Tests append further arrays behind this text, so it has to end after a complete array.
const char* const kVaryings = "<array id=\"vertex_input\">\n<node id=\"position\" semantic=\"POSITION\"/>\n"
                              "</array>\n<array id=\"vertex_output\">\n"
                              "<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>\n</array>\n"
                              "<array id=\"pixel_output\">\n<node id=\"color\"/>\n</array>\n";

} // namespace

TEST_F(HLSLTranslator, InstanceAndVertexIdBecomeSystemValueMembersInHLSL11Only)
{
    // The source reads vertex_id before instance_id, yet the structure expected below lists
    // _instance_id first. The order of the extra members is therefore fixed and does not follow
    // the order of use.
    std::string xml = VertexXML(kVaryings, "void main()\n{\n\tint v = input.vertex_id;\n"
                                           "\tint i = input.instance_id;\n"
                                           "\toutput.position = input.position * float(v + i);\n}\n");
    std::string text = Translate(xml, SHADER_TARGET_HLSL11, "vertex");
    // The fragment runs from the opening of the structure to its closing brace, so it also proves
    // that the system values come after the declared members and that nothing else was added.
    EXPECT_NE(text.find("struct VertexInput\n{\n\tfloat4 position : POSITION;\n"
                        "\tuint _instance_id : SV_InstanceID;\n\tuint _vertex_id : SV_VertexID;\n};\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("int v = input._vertex_id;"), std::string::npos) << text;

    // Both inputs are expected in the report of a single run: the translator goes on after the
    // first unsupported name, and reports each of the two once.
    EXPECT_EQ(Translate(xml, SHADER_TARGET_HLSL9, "vertex"), "FAILED");
    EXPECT_EQ(Count(Report(), "Error: 'input.vertex_id' is not supported.\n"), 1u) << Report();
    EXPECT_EQ(Count(Report(), "Error: 'input.instance_id' is not supported.\n"), 1u) << Report();
}

TEST_F(HLSLTranslator, FacingInputsShareOneExtraPixelMember)
{
    // The shader reads the facing in both forms, as a signed float and as a bool. Both have to end
    // up on the same _facing member, since a second member with the same semantic would be a
    // duplicate.
    std::string xml = PixelXML(kVaryings, "void main()\n{\n\tfloat side = input.face_direction;\n"
                                          "\tif (input.is_front_facing)\n\t\tside = 2.0;\n"
                                          "\toutput.color = float4(side, side, side, 1.0);\n}\n");
    // The face direction is +1 or -1: VFACE is a signed float already, SV_IsFrontFace a bool to convert.
    struct Case
    {
        uint32_t target;
        // Includes the closing brace, so the member has to be the last one of its structure.
        const char* member;
        const char* side;
    } cases[] = {
        {SHADER_TARGET_HLSL9, "\tfloat _facing : VFACE;\n};\n", "float side = input._facing;"},
        {SHADER_TARGET_HLSL11, "\tbool _facing : SV_IsFrontFace;\n};\n",
         "float side = (input._facing ? 1.0f : -1.0f);"},
        {SHADER_TARGET_HLSL12, "\tbool _facing : SV_IsFrontFace;\n};\n",
         "float side = (input._facing ? 1.0f : -1.0f);"},
    };
    for (const Case& test : cases)
    {
        std::string text = Translate(xml, test.target, "pixel");
        // The space and colon after the name match the declaration alone. Uses are followed by "
        // ?", " >" or ";", so they do not add to the count.
        EXPECT_EQ(Count(text, "_facing :"), 1u) << text;
        EXPECT_NE(text.find(test.member), std::string::npos) << text;
        EXPECT_NE(text.find(test.side), std::string::npos) << text;
        // One condition serves all three targets. In HLSL 9 the value is +1 or -1, and for the
        // others the bool converts to 1 or 0, so "> 0.0f" holds exactly for front faces in both
        // cases.
        EXPECT_NE(text.find("if ((input._facing > 0.0f))"), std::string::npos) << text;
    }
}

TEST_F(HLSLTranslator, Int4ConstantsAreFloat4InHLSL9AndAConstantBufferInHLSL11)
{
    // An integer vector and an array are used together, because the first changes its type between
    // the targets and the second has to keep its count in both.
    std::string arrays = std::string(kVaryings) +
                         "<array id=\"vertex_constants\">\n<node id=\"counts\" type=\"INT4\"/>\n"
                         "<node id=\"lights\" type=\"FLOAT4\" count=\"3\"/>\n</array>\n";
    std::string xml = VertexXML(arrays, "void main()\n{\n\toutput.position = input.position * "
                                        "float(constants.counts.x) + constants.lights[2];\n}\n");
    std::string hlsl9 = Translate(xml, SHADER_TARGET_HLSL9, "vertex");
    // Starting at the "};" of the input structure and ending at "struct VertexOutput" pins the
    // place of the loose constants as well as their text. INT4 becomes float4 here, while HLSL 11
    // below keeps int4.
    EXPECT_NE(hlsl9.find("};\n\nfloat4 _const_counts;\nfloat4 _const_lights[3];\n\nstruct VertexOutput"),
              std::string::npos)
        << hlsl9;
    std::string hlsl11 = Translate(xml, SHADER_TARGET_HLSL11, "vertex");
    EXPECT_NE(
        hlsl11.find("};\n\ncbuffer Constants\n{\n\tint4 _const_counts;\n\tfloat4 _const_lights[3];\n};\n"),
        std::string::npos)
        << hlsl11;
    // Members of a cbuffer are visible by their plain name, so the code refers to _const_counts
    // without the name of the block. The constant index 2 is the last element of the three.
    EXPECT_NE(hlsl11.find("float(_const_counts.x) + _const_lights[2]"), std::string::npos) << hlsl11;
}

TEST_F(HLSLTranslator, ComparisonSampledTextureGetsAComparisonSampler)
{
    // albedo is declared first but the shader samples shadow first. The registers expected below,
    // s0/t0 for albedo and s1/t1 for shadow, show that the numbering follows the array and not the
    // order of use.
    std::string arrays = std::string(kVaryings) +
                         "<array id=\"pixel_textures\">\n<node id=\"albedo\" type=\"2D\"/>\n"
                         "<node id=\"shadow\" type=\"2D\"/>\n</array>\n";
    std::string xml =
        PixelXML(arrays, "void main()\n{\n\tfloat lit = sampleTextureCompareLodZero(texture.shadow, "
                         "float2(0.5, 0.5), 0.25);\n"
                         "\toutput.color = sampleTexture(texture.albedo, float2(0.0, 1.0)) * lit;\n}\n");
    std::string text = Translate(xml, SHADER_TARGET_HLSL11, "pixel");
    // The kind of sampler comes from how the code samples, not from the XML: both nodes are plain
    // "2D" textures, and the comparison call alone turns the sampler of shadow into a
    // SamplerComparisonState. The texture itself stays a Texture2D.
    EXPECT_NE(
        text.find(
            "\nSamplerState _smp_albedo : register(s0);\nTexture2D _tex_albedo : register(t0);\n"
            "SamplerComparisonState _smp_shadow : register(s1);\nTexture2D _tex_shadow : register(t1);\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("_tex_shadow.SampleCmpLevelZero(_smp_shadow, float2(0.5f, 0.5f), 0.25f)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("_tex_albedo.Sample(_smp_albedo, float2(0.0f, 1.0f))"), std::string::npos) << text;

    // The list is emptied by the declarations: the next translation starts with plain samplers.
    std::string plain = PixelXML(arrays, "void main()\n{\n\toutput.color = sampleTexture(texture.shadow, "
                                         "float2(0.0, 1.0));\n}\n");
    // This runs on the same context as the comparison shader and samples the same shadow texture,
    // now with sampleTexture. A remembered entry from the first run would wrongly give it a
    // comparison sampler again.
    text = Translate(plain, SHADER_TARGET_HLSL11, "pixel");
    EXPECT_EQ(Count(text, "SamplerComparisonState"), 0u) << text;

    EXPECT_EQ(Translate(xml, SHADER_TARGET_HLSL9, "pixel"), "FAILED");
    EXPECT_NE(Report().find("Error: function 'sampleTextureCompareLodZero' is not supported.\n"),
              std::string::npos);
}

TEST_F(HLSLTranslator, LodSamplingInHLSL9)
{
    // A 2D texture sampled with an offset and a 3D texture sampled without one show which of them
    // needs the extra constant. The 0 at the end of its name is the index of albedo in the array.
    std::string arrays = std::string(kVaryings) +
                         "<array id=\"pixel_textures\">\n<node id=\"albedo\" type=\"2D\"/>\n"
                         "<node id=\"volume\" type=\"3D\"/>\n</array>\n";
    std::string xml = PixelXML(
        arrays, "void main()\n{\n\tfloat4 a = sampleTextureLodOffset(texture.albedo, float2(0.5, 0.5), 1.0, "
                "int2(1, 0));\n"
                "\tfloat4 b = sampleTextureLodOffset(texture.albedo, float2(0.5, 0.5), 2.0, int2(0, 1));\n"
                "\tfloat4 c = sampleTextureLod(texture.volume, float3(0.5, 0.5, 0.5), 0.0);\n"
                "\toutput.color = a + b + c;\n}\n");
    std::string text = Translate(xml, SHADER_TARGET_HLSL9, "pixel");
    // Position 0 means that the constant opens the file. Since PixelInput follows directly, it
    // also shows that volume, which has no offset call, gets no constant of its own.
    EXPECT_EQ(text.find("float2 _const_reciprocal_texture_dimensions_0;\n\nstruct PixelInput"), 0u) << text;
    // Two offset calls on albedo have to share one declaration; a second one would redefine the
    // name.
    EXPECT_EQ(Count(text, "float2 _const_reciprocal_texture_dimensions_0;"), 1u) << text;
    // tex2Dlod has no offset argument, so the texel offset is turned into texture coordinates: on
    // a texture 256 texels wide, int2(1, 0) times the reciprocal size moves u by 1/256. The level
    // goes into w, the fourth component, and z is filled with 0.
    EXPECT_NE(
        text.find("tex2Dlod(_tex_albedo, float4(float2(0.5f, 0.5f) + _const_reciprocal_texture_dimensions_0 "
                  "* int2(1, 0), 0.0f, 1.0f))"),
        std::string::npos)
        << text;
    // A volume coordinate already takes up three components, so the level follows it directly as
    // the fourth, without the filler that the 2D form needs.
    EXPECT_NE(text.find("tex3Dlod(_tex_volume, float4(float3(0.5f, 0.5f, 0.5f), 0.0f))"), std::string::npos)
        << text;
}

TEST_F(HLSLTranslator, ConstructorCastsAndMatrixProducts)
{
    std::string arrays =
        std::string(kVaryings) +
        "<array id=\"vertex_constants\">\n<node id=\"transform\" type=\"FLOAT4X4\"/>\n</array>\n";
    // The constructors differ in how many components they receive: one scalar for three, three for
    // three, three separate scalars, and four for two. The product appears both as "v *= m" and
    // inside a larger expression.
    std::string xml = VertexXML(arrays, "void main()\n{\n\tfloat3 a = float3(0.5);\n"
                                        "\tfloat3 b = float3(a);\n\tfloat3 c = float3(0.1, 0.2, 0.3);\n"
                                        "\tfloat2 d = float2(input.position);\n"
                                        "\tfloat4x4 m = constants.transform * constants.transform;\n"
                                        "\tfloat4 v = input.position;\n\tv *= m;\n"
                                        "\toutput.position = v * m + float4(a + b + c, d.x);\n}\n");
    for (uint32_t target : {(uint32_t)SHADER_TARGET_HLSL9, (uint32_t)SHADER_TARGET_HLSL11})
    {
        std::string text = Translate(xml, target, "vertex");
        // An HLSL constructor needs exactly as many components as its type has, so the scalar that
        // fills a float3 and the float4 cut down to a float2 become casts. Where the count fits,
        // as in float3(a) or float4(a + b + c, d.x) with 3 + 1, the constructor stays. HLSL has no
        // compound form of mul, so "v *= m" is written out as an assignment, with the vector kept
        // as the first argument.
        const char* const expected[] = {
            "float3 a = (float3)(0.5f);\n",
            "float3 b = float3(a);\n",
            "float3 c = float3(0.1f, 0.2f, 0.3f);\n",
            "float2 d = (float2)(input.position);\n",
            "float4x4 m = _const_transform * _const_transform;\n",
            "v = mul(v, m);\n",
            "output.position = mul(v, m) + float4(a + b + c, d.x);\n",
        };
        for (const char* line : expected)
        {
            // Printing the expected line before the whole text tells which entry of the list is
            // missing.
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        }
    }
}

TEST_F(HLSLTranslator, EmptyMainAndNoTexturesOrOutputs)
{
    // There are no vertex arrays at all, so VertexInput and VertexOutput are empty. So is
    // PixelInput, whose members are the vertex outputs.
    std::string pixelArrays = "<array id=\"pixel_output\">\n<node id=\"color\"/>\n</array>\n";
    std::string xml = MakeShaderXML(pixelArrays, {XMLSource("vertex", "void main()\n{\n}\n"),
                                                  XMLSource("pixel", "void main()\n{\n\toutput.color = "
                                                                     "float4(1.0, 1.0, 1.0, 1.0);\n}\n")});
    // The whole text is compared here, not a fragment, which fixes each blank line of the
    // skeleton. The structures are still written when empty, because main names them as its
    // parameter and return type.
    EXPECT_EQ(Translate(xml, SHADER_TARGET_HLSL9, "vertex"),
              "struct VertexInput\n{\n};\nstruct VertexOutput\n{\n};\n\n"
              "VertexOutput main(VertexInput input)\n{\n\tVertexOutput output;\n\treturn output;\n}\n");
    std::string pixel = Translate(xml, SHADER_TARGET_HLSL11, "pixel");
    EXPECT_EQ(pixel, "#pragma warning(disable : 3078)\n\nstruct PixelInput\n{\n};\n\n"
                     "struct PixelOutput\n{\n\tfloat4 color : SV_TARGET0;\n};\n\n"
                     "PixelOutput main(PixelInput input)\n{\n\tPixelOutput output;\n"
                     "\toutput.color = float4(1.0f, 1.0f, 1.0f, 1.0f);\n\n\treturn output;\n}\n");
}

TEST_F(HLSLTranslator, GlobalsAreStaticAndBoneIndicesUint4)
{
    // The bone nodes give a semantic and no type, so the uint4 has to come from the semantic
    // 4_BONE_INDICES.
    std::string arrays = "<array id=\"vertex_input\">\n<node id=\"position\" semantic=\"POSITION\"/>\n"
                         "<node id=\"bones\" semantic=\"4_BONE_INDICES\"/>\n"
                         "<node id=\"weights\" semantic=\"4_BONE_WEIGHTS\"/>\n</array>\n"
                         "<array id=\"vertex_output\">\n"
                         "<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>\n</array>\n"
                         "<array id=\"pixel_output\">\n<node id=\"color\"/>\n</array>\n";
    std::string xml = VertexXML(arrays, "const float scale = 2.0;\n\nvoid main()\n{\n"
                                        "\toutput.position = input.position * scale;\n}\n");
    for (uint32_t target : {(uint32_t)SHADER_TARGET_HLSL9, (uint32_t)SHADER_TARGET_HLSL11})
    {
        std::string text = Translate(xml, target, "vertex");
        EXPECT_NE(text.find("\tuint4 bones : BLENDINDICES;\n"), std::string::npos) << text << Report();
        // Without "static", HLSL treats a global as a constant set from outside the shader, and
        // the initial value 2.0 could not be relied on.
        EXPECT_NE(text.find("static const float scale = 2.0f;"), std::string::npos) << text;
    }
}

TEST_F(HLSLTranslator, BitwiseOperatorsByTargetAndLevel)
{
    // The result is used through float(b), so the only construct here that a target may refuse is
    // the "&" itself.
    std::string xml = VertexXML(kVaryings, "void main()\n{\n\tint a = 6;\n\tint b = a & 3;\n"
                                           "\toutput.position = input.position * float(b);\n}\n");
    EXPECT_EQ(Translate(xml, SHADER_TARGET_HLSL9, "vertex"), "FAILED");
    EXPECT_NE(Report().find("Error: bit-wise operations are not supported.\n"), std::string::npos);
    // The same source passes for HLSL 11 when no level is named, which shows that the refusals
    // come from the target and the level and not from the shader.
    EXPECT_NE(Translate(xml, SHADER_TARGET_HLSL11, "vertex").find("int b = a & 3;"), std::string::npos);
    EXPECT_EQ(Translate(xml, SHADER_TARGET_HLSL11, "vertex", 2 /* HLSL11_LOW */), "FAILED");
    // The level is named in this message, whereas the HLSL 9 one ends right after "supported". The
    // full stop in the earlier text keeps either message from matching the other.
    EXPECT_NE(Report().find("Error: bit-wise operations are not supported in level 'HLSL11_LOW'.\n"),
              std::string::npos);
}

// ---------------------------------------------------------------------------------------------------------
// HLSL 12

TEST_F(HLSLTranslator, XboxLevelsWriteTheRootSignatureInEveryStage)
{
    // Each stage gets a constant buffer of its own, so that the signature has to list two of them,
    // visible to different stages.
    std::string arrays =
        std::string(kVaryings) +
        "<array id=\"vertex_constants\">\n<node id=\"transform\" type=\"FLOAT4X4\"/>\n</array>\n"
        "<array id=\"pixel_constants\">\n<node id=\"tint\" type=\"FLOAT4\"/>\n</array>\n";
    std::string xml = MakeShaderXML(arrays, {XMLSource("vertex", kPassThrough), XMLSource("pixel", kWhite)});
    // The vertex constants sit at b0 and the pixel constants at b1. The sampler and texture tables
    // of eight descriptors are expected although this XML declares no textures. Each line but the
    // last ends in a backslash, because the whole signature is one macro whose adjacent string
    // literals the compiler joins.
    const std::string signature =
        "#define ROOT_SIGNATURE \\\n\t\"RootFlags(\" \\\n\t\t\"ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT |\" \\\n"
        "\t\t\"DENY_DOMAIN_SHADER_ROOT_ACCESS |\" \\\n\t\t\"DENY_GEOMETRY_SHADER_ROOT_ACCESS |\" \\\n"
        "\t\t\"DENY_HULL_SHADER_ROOT_ACCESS),\" \\\n"
        "\t\"CBV(b0, flags = DATA_STATIC_WHILE_SET_AT_EXECUTE, visibility = SHADER_VISIBILITY_VERTEX),\" \\\n"
        "\t\"CBV(b1, flags = DATA_STATIC_WHILE_SET_AT_EXECUTE, visibility = SHADER_VISIBILITY_PIXEL),\" \\\n"
        "\t\"DescriptorTable(Sampler(s0, flags = DESCRIPTORS_VOLATILE, numDescriptors = 8), "
        "visibility = SHADER_VISIBILITY_PIXEL),\" \\\n"
        "\t\"DescriptorTable(SRV(t0, flags = DESCRIPTORS_VOLATILE | DATA_STATIC_WHILE_SET_AT_EXECUTE, "
        "numDescriptors = 8), visibility = SHADER_VISIBILITY_PIXEL)\"\n";
    // The attribute is guarded by the platform macros while the #define is not, so other compilers
    // see an unused macro and never the attribute.
    const std::string attribute = "#if defined(__XBOX_ONE) || "
                                  "defined(__XBOX_SCARLETT)\n\n[RootSignature(ROOT_SIGNATURE)]\n\n#endif\n\n";
    for (uint32_t level : {8u /* HLSL12_XBOX_ONE */, 16u /* HLSL12_XBOX_SX */})
    {
        for (const char* stage : {"vertex", "pixel"})
        {
            std::string text = Translate(xml, SHADER_TARGET_HLSL12, stage, level);
            // The signature has to open the file and be the same in both stages, although each
            // stage uses just one of the two buffers.
            EXPECT_EQ(text.find(signature + "\n"), 0u) << text;
            // The attribute belongs to the function that follows it, so the text checked runs up
            // to the return type and name of main, which depend on the stage.
            EXPECT_NE(text.find(attribute + (stage[0] == 'v' ? "VertexOutput main" : "PixelOutput main")),
                      std::string::npos)
                << text;
        }
    }
    std::string plain = Translate(xml, SHADER_TARGET_HLSL12, "pixel", 4 /* HLSL12_DEFAULT */);
    EXPECT_EQ(plain.find("ROOT_SIGNATURE"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("#pragma"), std::string::npos) << plain;
    EXPECT_NE(plain.find("cbuffer Constants : register(b1)\n{\n\tfloat4 _const_tint;\n};\n"),
              std::string::npos)
        << plain;
}

TEST_F(HLSLTranslator, PixelConstantsAloneStayAtB1InTheRootSignature)
{
    std::string arrays = std::string(kVaryings) +
                         "<array id=\"pixel_constants\">\n<node id=\"tint\" type=\"FLOAT4\"/>\n</array>\n";
    std::string xml = MakeShaderXML(arrays, {XMLSource("vertex", kPassThrough), XMLSource("pixel", kWhite)});
    // Level 8 is HLSL12_XBOX_ONE, one of the levels that write the signature.
    std::string text = Translate(xml, SHADER_TARGET_HLSL12, "pixel", 8);
    // The pixel stage declares its buffer at b1, so the root signature must say the same.
    EXPECT_NE(
        text.find(
            "\"CBV(b1, flags = DATA_STATIC_WHILE_SET_AT_EXECUTE, visibility = SHADER_VISIBILITY_PIXEL)"),
        std::string::npos)
        << text;
    // Without vertex constants there must be no entry for b0, and the pixel buffer must not move
    // down into the free place.
    EXPECT_EQ(text.find("CBV(b0"), std::string::npos) << text;
    EXPECT_NE(text.find("cbuffer Constants : register(b1)"), std::string::npos) << text;
}

namespace
{

// A ray tracing Shader XML needs no vertex or pixel stage; this one holds a single "rgen" source,
// and the caller supplies the resource arrays. The code goes into a CDATA section, so "<" and "&"
// need no escaping, but it must not contain "]]>".
std::string RayXMLWithArrays(const std::string& arrays, const std::string& code)
{
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"info\">\n"
           "<node id=\"version\" value=\"2\"/>\n<node id=\"revision\" value=\"4\"/>\n"
           "<node id=\"ray_tracing_group\" value=\"0\"/>\n</array>\n" +
           arrays + "<array id=\"sources\">\n<node type=\"rgen\"><![CDATA[" + code +
           "]]></node>\n</array>\n</root>\n";
}

// Fixed resources for tests of trace: an image named target, and one payload named radiance at
// slot 0, whose type the caller chooses. Any other slot number in the shader code therefore names
// nothing.
std::string RayGenerationXML(const std::string& payloadType, const std::string& code)
{
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"info\">\n"
           "<node id=\"version\" value=\"2\"/>\n<node id=\"revision\" value=\"4\"/>\n"
           "<node id=\"ray_tracing_group\" value=\"0\"/>\n</array>\n"
           "<array id=\"images\">\n<node id=\"target\" type=\"2D\"/>\n</array>\n"
           "<array id=\"ray_payloads\">\n<node id=\"radiance\" type=\"" +
           payloadType + "\" slot=\"0\"/>\n</array>\n<array id=\"sources\">\n<node type=\"rgen\"><![CDATA[" +
           code + "]]></node>\n</array>\n</root>\n";
}

} // namespace

TEST_F(HLSLTranslator, TraceDeclaresOneRayDescriptionPerFunction)
{
    // The last argument is the payload slot; the ray's origin, near limit, direction and far limit
    // stand before it. The text is reused so that several traces occur in one function.
    const char* trace =
        "\ttrace(0u, 255u, 0u, 0u, float3(0.0, 0.0, 0.0), 0.001, float3(0.0, 0.0, 1.0), 100.0, 0u);\n";
    // Two traces in Cast and two in main separate what is counted per call from what is counted
    // per function: four TraceRay calls, but two ray descriptions.
    std::string code =
        std::string("void Cast()\n{\n") + trace + trace + "}\n\nvoid main()\n{\n" + trace + trace +
        "\tCast();\n\tstoreImage(images.target, input.dispatch_id.xy, ray_payloads.radiance);\n}\n";
    std::string text = Translate(RayGenerationXML("FLOAT4", code), SHADER_TARGET_HLSL12, "rgen");
    EXPECT_EQ(Count(text, "RayDesc _ray_description;\n"), 2u) << text << Report();
    // The plain 0 between the unsigned arguments is put in by the translator: TraceRay takes a
    // geometry multiplier there, for which trace has no argument. Slot 0 has been resolved to the
    // variable _pay_radiance.
    EXPECT_EQ(
        Count(text,
              "TraceRay(_acceleration_structure, 0u, 255u, 0u, 0, 0u, _ray_description, _pay_radiance)"),
        4u)
        << text;
    // The payload is a local of main, which hands it to Cast; its wrapper precedes the first function.
    EXPECT_EQ(Count(text, "_Pay_radiance _pay_radiance;\n"), 1u) << text;
    // A missing fragment gives npos, which is never less than another position, so this also fails
    // when the wrapper or Cast is absent. It would not notice a missing "[shader(", which is
    // checked separately at the end of the test.
    EXPECT_LT(text.find("struct _Pay_radiance\n{\n\tfloat4 radiance;\n};\n\n"
                        "void Cast(inout _Pay_radiance _pay_radiance)\n{\n\tRayDesc _ray_description;\n"),
              text.find("[shader("))
        << text;
    // The description and the payload open the body of main, ahead of its first trace.
    EXPECT_NE(text.find("void main()\n{\n\tRayDesc _ray_description;\n\t_Pay_radiance _pay_radiance;\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\tCast(_pay_radiance);\n"), std::string::npos) << text;
    // An image store becomes an assignment to an indexed element, and the payload is read through
    // the wrapper's member, which carries the name from the XML.
    EXPECT_NE(text.find("_img_target[DispatchRaysIndex().xy] = _pay_radiance.radiance;"), std::string::npos)
        << text;
    EXPECT_NE(text.find("[shader(\"raygeneration\")]\nvoid main()\n"), std::string::npos) << text;
}

// Both ray-tracing targets refuse a trace whose payload slot names no payload of the Shader XML (slot 0 is
// the only one here).
TEST_F(HLSLTranslator, TraceWithAnUnknownPayloadSlotFails)
{
    // Slot 7 is far outside and slot 1 is the first one past the end. The accepted rows with slot
    // 0 show that the shader is otherwise valid on both targets, so the refusals are due to the
    // slot alone.
    const struct
    {
        uint32_t target;
        const char* slot;
        bool ok;
    } cases[] = {
        {SHADER_TARGET_HLSL12, "7u", false}, {SHADER_TARGET_SPIRV, "7u", false},
        {SHADER_TARGET_SPIRV, "1u", false},  {SHADER_TARGET_SPIRV, "0u", true},
        {SHADER_TARGET_HLSL12, "0u", true},
    };
    for (const auto& c : cases)
    {
        // The loop shares its expectations between the cases, so a failure has to name the target
        // and the slot.
        SCOPED_TRACE(std::to_string(c.target) + " " + c.slot);
        std::string code =
            std::string("void main()\n{\n\ttrace(0u, 255u, 0u, 0u, float3(0.0, 0.0, 0.0), 0.001, "
                        "float3(0.0, 0.0, 1.0), 100.0, ") +
            c.slot + ");\n}\n";
        std::string text = Translate(RayGenerationXML("FLOAT4", code), c.target, "rgen");
        // Comparing against !c.ok checks both directions: a refused case must fail, and an
        // accepted one must not.
        EXPECT_EQ(text == "FAILED", !c.ok) << text;
        EXPECT_EQ(Report().find("Error: trace: payload slot is not a ray payload of the Shader XML.\n") !=
                      std::string::npos,
                  !c.ok)
            << Report();
    }
}

// ---------------------------------------------------------------------------------------------------------
// PSSL

TEST_F(HLSLTranslator, PSSLSwapsTheFirstVertexColourOnlyOnItsPlatform)
{
    // COLOR occurs twice, as the vertex input tint and as a vertex output that the pixel stage
    // reads. Only the first comes from vertex data, and only that one may be swapped.
    std::string arrays =
        "<array id=\"vertex_input\">\n<node id=\"position\" semantic=\"POSITION\"/>\n"
        "<node id=\"tint\" semantic=\"COLOR\"/>\n"
        "<node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/>\n</array>\n"
        "<array id=\"vertex_output\">\n<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>\n"
        "<node id=\"color\" type=\"FLOAT4\" semantic=\"COLOR\"/>\n</array>\n"
        "<array id=\"pixel_output\">\n<node id=\"color\"/>\n<node id=\"glow\"/>\n</array>\n";
    std::string xml = MakeShaderXML(
        arrays,
        {XMLSource("vertex", "void main()\n{\n\toutput.position = input.position;\n"
                             "\toutput.color = input.tint;\n}\n"),
         XMLSource("pixel", "void main()\n{\n\tfloat4 c = input.color;\n\tif (any(c.rgb) && all(c.rg))\n"
                            "\t\tc = c * 2.0;\n\toutput.color = c;\n\toutput.glow = c;\n}\n")});
    std::string vertex = Translate(xml, SHADER_TARGET_PSSL, "vertex");
    // The statement is split around the swizzle, with its semicolon after the #endif. The same
    // text therefore reads "input.tint .bgra ;" where the macro is defined and "input.tint ;"
    // elsewhere.
    EXPECT_NE(
        vertex.find("\toutput.color = input.tint\n\n#if defined(__PROSPERO__)\n\n\t.bgra\n\n#endif\n\n\t;\n"),
        std::string::npos)
        << vertex;
    EXPECT_EQ(Count(vertex, "__PROSPERO__"), 1u) << vertex;
    std::string pixel = Translate(xml, SHADER_TARGET_PSSL, "pixel");
    // The pixel stage reads the colour after the vertex stage has already swapped it, so a second
    // swap here would undo the first.
    EXPECT_EQ(Count(pixel, "__PROSPERO__"), 0u) << pixel;
    // any and all get a bool vector of the same width as their argument: c.rgb is cast to bool3
    // and c.rg to bool2.
    EXPECT_NE(pixel.find("if (any((bool3)(c.rgb)) && all((bool2)(c.rg)))"), std::string::npos) << pixel;
    // The output semantics are numbered in the order of the nodes, so color gets 0 and glow gets
    // 1.
    EXPECT_NE(pixel.find("\tfloat4 color : S_TARGET_OUTPUT0;\n\tfloat4 glow : S_TARGET_OUTPUT1;\n"),
              std::string::npos)
        << pixel;
    EXPECT_EQ(pixel.find("#pragma"), std::string::npos) << pixel;
}

TEST_F(HLSLTranslator, PSSLFacingMethodsAndConstantBuffer)
{
    std::string arrays = std::string(kVaryings) +
                         "<array id=\"pixel_constants\">\n<node id=\"tint\" type=\"FLOAT4\"/>\n</array>\n"
                         "<array id=\"pixel_textures\">\n<node id=\"albedo\" type=\"2D\"/>\n</array>\n";
    std::string xml = PixelXML(
        arrays, "void main()\n{\n\tfloat4 c = sampleTextureLod(texture.albedo, float2(0.5, 0.5), 1.0);\n"
                "\tif (input.is_front_facing)\n\t\tc = c * constants.tint;\n\toutput.color = c;\n}\n");
    std::string text = Translate(xml, SHADER_TARGET_PSSL, "pixel", 32 /* PSSL_GNM */);
    // The facing is a float here, unlike the bool of HLSL 11 and 12, yet the test against 0.0f is
    // written the same way.
    EXPECT_NE(text.find("\tfloat _facing : S_FRONT_FACE;\n};\n"), std::string::npos) << text;
    EXPECT_NE(text.find("if ((input._facing > 0.0f))"), std::string::npos) << text;
    // The block uses PSSL's own keyword in place of cbuffer, and the name is followed directly by
    // the brace, without a register.
    EXPECT_NE(text.find("\nConstantBuffer Constants\n{\n\tfloat4 _const_tint;\n};\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("_tex_albedo.SampleLOD(_smp_albedo, float2(0.5f, 0.5f), 1.0f)"), std::string::npos)
        << text;
}

TEST_F(HLSLTranslator, CompiledTargetsWriteTheirTextButHaveNoCompilerHere)
{
    std::string xml =
        MakeShaderXML(kVaryings, {XMLSource("vertex", kPassThrough), XMLSource("pixel", kWhite)});
    for (uint32_t target : {(uint32_t)SHADER_TARGET_HLSL11, (uint32_t)SHADER_TARGET_HLSL12,
                            (uint32_t)SHADER_TARGET_PSSL, (uint32_t)SHADER_TARGET_SPIRV})
    {
        // The steps of Translate are repeated here because the request needs compile set, and
        // because that helper returns before reading the file when the translation fails, which is
        // the expected result in this test.
        context.Reset();
        std::string path = WriteUserFile("shader.xml", xml);
        context.Initialize(target, "user://out", false);
        TranslationRequest request;
        request.sourceRoot = "user://";
        request.targets = target;
        request.compile = true;
        // The missing compiler fails the whole call even though the translation to text has
        // succeeded.
        EXPECT_FALSE(context.Translate(path.c_str(), request, true)) << target;
        std::string expected = std::string("Error: target '") + TargetNameFromMask(target) +
                               "' does not have a compiler set up.";
        EXPECT_NE(Report().find(expected), std::string::npos) << Report();
        // The translated text is still written; only the binary is missing.
        std::string native = CV_ConvertStaticPathToNativeOSPath("user://out/shader.pixel").CStr();
        std::ifstream in(native, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("main("), std::string::npos) << TargetNameFromMask(target);
        // No stage may be marked as present in the stage code, since nothing was compiled.
        EXPECT_EQ(context.GetStageCode().stageBits, 0u);
    }
}

TEST_F(HLSLTranslator, HelpersEndTheHeaderInAFixedOrder)
{
    // The packed buffer and the payload are not used by the code below, yet the declaration of
    // packed is still expected in the output.
    std::string arrays =
        "<array id=\"buffers\">\n<node id=\"indices\" type=\"INDEX\" slot=\"2\"/>\n"
        "<node id=\"packed\" type=\"UINT[]\" slot=\"3\"/>\n</array>\n"
        "<array id=\"images\">\n<node id=\"target\" type=\"2D\"/>\n</array>\n"
        "<array id=\"ray_payloads\">\n<node id=\"radiance\" type=\"FLOAT4\" slot=\"0\"/>\n</array>\n";
    // unpackUnorm4ToFloat4 is called before loadIndices, the reverse of the order in which their
    // helpers are expected, so the result cannot come from the order of use.
    std::string code = "void main()\n{\n\tfloat4 color = unpackUnorm4ToFloat4(floatBitsToUint(1.0));\n"
                       "\tuint3 corners = loadIndices(buffers.indices, input.dispatch_id.x);\n"
                       "\tstoreImage(images.target, input.dispatch_id.xy, color * float(corners.x));\n}\n";
    std::string text = Translate(RayXMLWithArrays(arrays, code), SHADER_TARGET_HLSL12, "rgen");
    // The register space is the slot plus one: slot 2 gives space3 and slot 3 gives space4. Both
    // can start at t0 because the spaces differ, which the unbounded array needs, as it claims all
    // registers from t0 up in its space.
    EXPECT_NE(text.find("ByteAddressBuffer _buf_indices : register(t0, space3);\n"), std::string::npos)
        << text << Report();
    EXPECT_NE(text.find("Buffer<uint> _buf_packed[] : register(t0, space4);\n"), std::string::npos) << text;
    // The return type and the parameter list match the definition of the helper and not a call to
    // it.
    size_t load = text.find("\nuint3 _loadIndices(ByteAddressBuffer buffer, uint offset)\n{\n");
    size_t unpack = text.find("\nfloat4 _unpackUnorm4ToFloat4(uint value)\n{\n\treturn float4\n");
    // Both positions have to be real before they are compared: a missing unpack helper would give
    // npos, the largest value, and "load < unpack" would hold by accident.
    ASSERT_NE(load, std::string::npos) << text;
    ASSERT_NE(unpack, std::string::npos) << text;
    EXPECT_LT(load, unpack);
    EXPECT_LT(unpack, text.find("[shader(\"raygeneration\")]"));
    EXPECT_NE(text.find("float4 color = _unpackUnorm4ToFloat4(asuint(1.0f));"), std::string::npos) << text;
    // Three 16-bit indices take 6 bytes, so triangle 2 starts at byte 12. The index is put in
    // parentheses so that an argument such as i + 1 would be multiplied as a whole.
    EXPECT_NE(text.find("uint3 corners = _loadIndices(_buf_indices, (DispatchRaysIndex().x) * 6u);"),
              std::string::npos)
        << text;
}

namespace
{
// Reads a file from the test data directory, whose path is a macro set at build time. A file that
// cannot be opened gives an empty string, so a wrong name shows up only when the translation or a
// later expectation fails.
std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(CV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

// The ray description and the payloads are declared once, at the top of the entry point's body: a trace in a
// loop and another after it (and a payload read after the loop) all see them. Declared where first used, the
// second trace named a variable out of scope and the text did not compile.
TEST_F(HLSLTranslator, RayDescriptionAndPayloadAreDeclaredWhereEveryTraceSeesThem)
{
    std::string text =
        Translate(ReadFixture("shaders/translate/hlsl-raygen-loop.xml"), SHADER_TARGET_HLSL12, "rgen");
    ASSERT_NE(text, "FAILED") << Report();
    const size_t body = text.find("void main()\n{\n");
    ASSERT_NE(body, std::string::npos) << text;
    const size_t description = text.find("\tRayDesc _ray_description;\n");
    const size_t payload = text.find("\t_Pay_radiance _pay_radiance;\n");
    const size_t loop = text.find("for (");
    // The loop position is the upper bound for the two checks that follow; if it were npos, they
    // would hold for any declaration that was found.
    ASSERT_NE(loop, std::string::npos) << text;
    // A missing description would pass this check as npos, but then fail the next one, so the two
    // together prove that it lies between the start of main and the loop.
    EXPECT_GT(description, body) << text;
    EXPECT_LT(description, loop) << text;
    EXPECT_LT(payload, loop) << text;
    // The position found is that of the leading tab, so adding 2 steps past the first letter of
    // the declaration and the search cannot find the same one again.
    EXPECT_EQ(text.find("RayDesc _ray_description;", description + 2), std::string::npos) << "declared once";
    EXPECT_EQ(text.find("_Pay_radiance _pay_radiance;", payload + 2), std::string::npos) << "declared once";
}

// loadIndices(buffer, i) gives triangle i's three indices on every ray-tracing target: HLSL reads 16-bit
// indices from a byte offset (6 bytes a triangle), SPIR-V from element 3i.
TEST_F(HLSLTranslator, LoadIndicesReadsTriangleIOnEveryTarget)
{
    // One closest-hit shader is translated for both targets, so the two results can be compared
    // for the same call.
    const std::string fixture = ReadFixture("shaders/translate/hlsl-closest-hit.xml");
    std::string hlsl = Translate(fixture, SHADER_TARGET_HLSL12, "rchit");
    EXPECT_NE(hlsl.find("_loadIndices(_buf_indices, (PrimitiveIndex()) * 6u)"), std::string::npos) << hlsl;
    std::string spirv = Translate(fixture, SHADER_TARGET_SPIRV, "rchit");
    // For triangle 2 these are elements 6, 7 and 8. The HLSL form starts at byte 12, which is
    // element 6 of 16-bit indices, so both targets read the same triangle.
    EXPECT_NE(spirv.find("uvec3(_buf_indices.data[(gl_PrimitiveID) * 3u + 0u], "
                         "_buf_indices.data[(gl_PrimitiveID) * 3u + 1u], "
                         "_buf_indices.data[(gl_PrimitiveID) * 3u + 2u])"),
              std::string::npos)
        << spirv;
}
