// Translated code checked by the reference tools where this machine has them: glslangValidator for the GLSL,
// ESSL and HLSL outputs (HLSL through its HLSL front end), spirv-val for everything compiled to SPIR-V.
// HLSL9 and PSSL have no checker here. The HLSL front end knows nothing of ray tracing, so the HLSL 12 ray
// stages compile as compute shaders with stand-ins for the DirectX ray-tracing types and built-ins: that
// checks every name, declaration, scope, call and type the translator wrote, though not DirectX's own rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TranslatorTestSupport.h"
#include "shadertool/TranslationContext.h"

using namespace ShaderTool;
using shadertest::MakeShaderXML;
using shadertest::XMLSource;

namespace
{

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool HaveTools()
{
    return system("command -v glslangValidator > /dev/null 2>&1") == 0 &&
           system("command -v spirv-val > /dev/null 2>&1") == 0;
}

const char* const kShortStages[] = {"vert", "frag", "rchit", "rgen", "rmiss"};

// Stand-ins for what the HLSL 12 ray stages use of DirectX ray tracing. TraceRay reads every argument and
// assigns the payload to itself, so the payload must be a declared variable of a structure type.
const char kRayStandIns[] =
    "#define RaytracingAccelerationStructure ByteAddressBuffer\n"
    "struct RayDesc { float3 Origin; float TMin; float3 Direction; float TMax; };\n"
    "struct BuiltInTriangleIntersectionAttributes { float2 barycentrics; };\n"
    "#define TraceRay(structure, flags, mask, hitGroup, multiplier, miss, ray, payload) \\\n"
    "\t(structure.Load(flags + mask + hitGroup + multiplier + miss + \\\n"
    "\t\tuint(ray.TMin + ray.TMax + ray.Origin.x + ray.Direction.x)), payload = payload)\n"
    "#define shader(kind) numthreads(1, 1, 1)\n"
    "#define DispatchRaysIndex() uint3(0u, 0u, 0u)\n"
    "#define DispatchRaysDimensions() uint3(1u, 1u, 1u)\n"
    "#define InstanceIndex() 0u\n"
    "#define InstanceID() 0u\n"
    "#define PrimitiveIndex() 0u\n"
    "#define RayTCurrent() 1.0f\n"
    "#define WorldRayDirection() float3(0.0f, 0.0f, 1.0f)\n"
    "#define WorldRayOrigin() float3(0.0f, 0.0f, 0.0f)\n"
    "#define ObjectToWorld3x4() float3x4(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, "
    "0.0f)\n";

// Whether a checker exists for the target and stage here.
bool Checkable(uint32_t target, int stage)
{
    switch (target)
    {
    case SHADER_TARGET_ESSL20:
    case SHADER_TARGET_ESSL30:
    case SHADER_TARGET_GLSL21:
    case SHADER_TARGET_GLSL31:
        return stage < 2;
    case SHADER_TARGET_HLSL11:
        return stage < 2;
    case SHADER_TARGET_HLSL12:
        return stage < SHADER_STAGE_COUNT;
    case SHADER_TARGET_SPIRV:
        return stage < SHADER_STAGE_COUNT;
    default:
        return false;
    }
}

// Runs the target's checker on one stage's text in the folder; empty when it accepts the text, otherwise
// what it printed. The renderer puts the version line in front of the GLSL texts, as the prelude here does.
std::string Check(const std::string& folder, uint32_t target, int stage, const std::string& text)
{
    const std::string log = folder + "/check.log";
    const std::string spv = folder + "/check.spv";
    const std::string quiet = " > '" + log + "' 2>&1";
    std::string file = folder + "/check." + kShortStages[stage];
    std::string prelude;
    std::string compile;
    bool validate = false;
    switch (target)
    {
    case SHADER_TARGET_ESSL20:
        prelude = "#version 100\n";
        break;
    case SHADER_TARGET_ESSL30:
        prelude = "#version 300 es\n";
        break;
    case SHADER_TARGET_GLSL21:
        prelude = "#version 120\n";
        break;
    case SHADER_TARGET_GLSL31:
        prelude = "#version 140\n";
        break;
    case SHADER_TARGET_SPIRV:
        prelude = "#version 460\n";
        compile = "glslangValidator -V --target-env vulkan1.2 -o '" + spv + "' '" + file + "'";
        validate = true;
        break;
    case SHADER_TARGET_HLSL11:
    case SHADER_TARGET_HLSL12:
        file = folder + "/check.hlsl";
        if (IsRayStage(stage))
        {
            prelude = kRayStandIns;
        }
        compile = std::string("glslangValidator -D -V -e main -S ") +
                  (IsRayStage(stage) ? "comp" : kShortStages[stage]) + " -o '" + spv + "' '" + file + "'";
        // A compute entry point cannot have main's inout payload parameter; the compile is the check.
        validate = !IsRayStage(stage);
        break;
    default:
        return "no checker";
    }
    std::ofstream(file, std::ios::binary) << prelude << text;
    if (compile.empty())
    {
        compile = "glslangValidator '" + file + "'";
    }
    if (system((compile + quiet).c_str()) != 0)
    {
        return ReadText(log) + "\n" + prelude + text;
    }
    if (validate && system(("spirv-val --target-env vulkan1.2 '" + spv + "'" + quiet).c_str()) != 0)
    {
        return ReadText(log) + "\n" + prelude + text;
    }
    return "";
}

class ReferenceTools : public shadertest::TranslationTest
{
  protected:
    void SetUp() override
    {
        TranslationTest::SetUp();
        if (!HaveTools())
        {
            GTEST_SKIP() << "glslangValidator or spirv-val is not installed";
        }
    }

    // Translates user://<path> for the targets, keeping every target's text.
    bool TranslateKept(const std::string& path, uint32_t targets, const char* sourceRoot = "user://")
    {
        context.Reset();
        context.Initialize(targets, "", false);
        TranslationRequest request;
        request.sourceRoot = sourceRoot;
        request.targets = targets;
        request.keepTargetTexts = true;
        return context.Translate(path.c_str(), request, true);
    }
};

} // namespace

// instance_id reaches the instance counter on every target that has one, in a form its compiler accepts
// (gl_InstanceIndex for Vulkan, SV_InstanceID outside ray stages on HLSL 12); GLSL 1.20, ESSL 1.00 and HLSL9
// have none and say so. face_direction is +1/-1 on every target.
TEST_F(ReferenceTools, InstanceIdAndFaceDirectionOnEveryTarget)
{
    const std::string vertex = "void main()\n{\n\toutput.position = input.position + "
                               "float4(float(input.instance_id), 0.0, 0.0, 0.0);\n"
                               "\toutput.color = input.color;\n}\n";
    const std::string pixel = "void main()\n{\n\toutput.color = input.color * input.face_direction;\n}\n";
    std::string path = WriteUserFile(
        "instanced.xml",
        MakeShaderXML(shadertest::SpriteArrays(), {XMLSource("vertex", vertex), XMLSource("pixel", pixel)}));
    const struct
    {
        uint32_t target;
        bool supported;
        const char* instance; // how the vertex text reads the instance
    } cases[] = {
        {SHADER_TARGET_ESSL20, false, nullptr},        {SHADER_TARGET_GLSL21, false, nullptr},
        {SHADER_TARGET_HLSL9, false, nullptr},         {SHADER_TARGET_ESSL30, true, "gl_InstanceID"},
        {SHADER_TARGET_GLSL31, true, "gl_InstanceID"}, {SHADER_TARGET_SPIRV, true, "gl_InstanceIndex"},
        {SHADER_TARGET_HLSL11, true, "SV_InstanceID"}, {SHADER_TARGET_HLSL12, true, "SV_InstanceID"},
        {SHADER_TARGET_PSSL, true, nullptr},
    };
    for (const auto& c : cases)
    {
        const TargetInfo* info = FindTargetInfo(c.target);
        ASSERT_NE(info, nullptr);
        SCOPED_TRACE(info->name);
        bool translated = TranslateKept(path, c.target);
        EXPECT_EQ(translated, c.supported) << Report();
        if (!c.supported)
        {
            EXPECT_NE(Report().find("Error: 'input.instance_id' is not supported.\n"), std::string::npos)
                << Report();
            continue;
        }
        const Array<TargetText>& texts = context.GetTargetTexts();
        ASSERT_EQ(texts.count, 2);
        for (const TargetText& text : texts)
        {
            std::string code = text.text.CStr();
            if (text.stage == SHADER_STAGE_VERTEX && c.instance != nullptr)
            {
                EXPECT_NE(code.find(c.instance), std::string::npos) << code;
                EXPECT_EQ(code.find("InstanceIndex()"), std::string::npos) << code;
            }
            if (Checkable(c.target, text.stage))
            {
                EXPECT_EQ(Check(root, c.target, text.stage, code), "") << info->name << " " << text.stage;
            }
        }
    }
}

// Every Shader XML of the shipped content and of the translation fixtures, made to allow every target,
// translates for each target with a checker into code the checker accepts.
TEST_F(ReferenceTools, ShippedAndFixtureShadersPassOnEveryCheckedTarget)
{
    namespace fs = std::filesystem;
    const std::string folders[] = {std::string(CV_TEST_DATA_DIR) + "/../../assets/data/shaders",
                                   std::string(CV_TEST_DATA_DIR) + "/shaders/translate"};
    const std::regex targetNode("<node id=\"target\" value=\"[^\"]*\"\\s*/>");
    const uint32_t checked[] = {SHADER_TARGET_ESSL20, SHADER_TARGET_ESSL30, SHADER_TARGET_GLSL21,
                                SHADER_TARGET_GLSL31, SHADER_TARGET_HLSL11, SHADER_TARGET_HLSL12,
                                SHADER_TARGET_SPIRV};
    int files = 0;
    int stagesChecked = 0;
    for (int f = 0; f < 2; ++f)
    {
        const std::string copy = "copy" + std::to_string(f) + "/";
        for (const fs::directory_entry& entry : fs::directory_iterator(folders[f]))
        {
            if (!entry.is_regular_file())
            {
                continue;
            }
            std::string text = ReadText(entry.path().string());
            // Stage files beside the Shader XMLs go along; the XMLs lose their own target lists.
            if (entry.path().extension() == ".xml")
            {
                text = std::regex_replace(text, targetNode, "");
            }
            WriteUserFile(copy + entry.path().filename().string(), text);
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(folders[f]))
        {
            if (entry.path().extension() != ".xml")
            {
                continue;
            }
            const std::string name = entry.path().filename().string();
            ++files;
            for (uint32_t target : checked)
            {
                const char* targetName = FindTargetInfo(target)->name;
                SCOPED_TRACE(name + " " + targetName);
                bool rayTracing =
                    ReadText(entry.path().string()).find("type=\"rgen\"") != std::string::npos ||
                    ReadText(entry.path().string()).find("type=\"rchit\"") != std::string::npos ||
                    ReadText(entry.path().string()).find("type=\"rmiss\"") != std::string::npos;
                // Ray stages exist on the ray-tracing targets only.
                if (rayTracing && target != SHADER_TARGET_HLSL12 && target != SHADER_TARGET_SPIRV)
                {
                    continue;
                }
                bool translated = TranslateKept("user://" + copy + name, target, ("user://" + copy).c_str());
                ASSERT_TRUE(translated) << Report();
                for (const TargetText& kept : context.GetTargetTexts())
                {
                    if (Checkable(target, kept.stage))
                    {
                        EXPECT_EQ(Check(root, target, kept.stage, kept.text.CStr()), "") << kept.stage;
                        ++stagesChecked;
                    }
                }
            }
        }
    }
    EXPECT_GE(files, 19);
    RecordProperty("stages_checked", stagesChecked);
}

// GLSL 1.20 and ESSL 1.00 varyings are floats only: an integer vertex output travels as a float of its size,
// the vertex stage writes an integer copy that main's end converts, and the pixel stage reads it rounded, so
// an integer that arrives as 2.9999 is still 3. Outputs written inside branches and loops and read back in
// the vertex stage go through the copy too.
TEST_F(ReferenceTools, IntegerVertexOutputsTravelAsFloatsWhereVaryingsAreFloatOnly)
{
    const struct
    {
        const char* type;  // the output's type
        const char* value; // what the vertex stage writes
        const char* read;  // how the pixel stage turns it into a float
        const char* carried;
        const char* copy;
        const char* rounded;
    } cases[] = {
        {"INT", "5", "float(input.n)", "varying float _vary_n;", "int _vout_n;", "int(floor(_vary_n + 0.5))"},
        {"INT2", "int2(3, -4)", "float(input.n.x + input.n.y)", "varying vec2 _vary_n;", "ivec2 _vout_n;",
         "ivec2(floor(_vary_n + 0.5))"},
        {"INT3", "int3(1, 2, 3)", "float(input.n.z)", "varying vec3 _vary_n;", "ivec3 _vout_n;",
         "ivec3(floor(_vary_n + 0.5))"},
        {"INT4", "int4(1, 2, 3, 4)", "float(input.n.w * 2)", "varying vec4 _vary_n;", "ivec4 _vout_n;",
         "ivec4(floor(_vary_n + 0.5))"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        const std::string arrays =
            "<array id=\"vertex_input\">\n<node id=\"position\" semantic=\"POSITION\"/>\n"
            "<node id=\"color\" semantic=\"COLOR\"/>\n<node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/>\n"
            "</array>\n<array id=\"vertex_output\">\n<node id=\"position\" type=\"FLOAT4\" "
            "semantic=\"POSITION\"/>\n"
            "<node id=\"color\" type=\"FLOAT4\" semantic=\"COLOR\"/>\n<node id=\"n\" type=\"" +
            std::string(c.type) +
            "\"/>\n</array>\n<array id=\"pixel_output\">\n<node id=\"color\"/>\n</array>\n";
        const std::string vertex = std::string("void main()\n{\n\toutput.position = input.position;\n"
                                               "\toutput.color = input.color;\n\toutput.n = ") +
                                   c.value +
                                   ";\n\tif (input.color.r > 0.5)\n\t{\n\t\toutput.n = output.n * 2;\n\t}\n"
                                   "\tfor (int i = 0; i < 2; i++)\n\t{\n\t\toutput.n += output.n;\n\t}\n}\n";
        const std::string pixel = std::string("void main()\n{\n\tfloat v = ") + c.read +
                                  " * 0.01;\n\toutput.color = input.color + float4(v, v, v, 0.0);\n}\n";
        std::string path =
            WriteUserFile(std::string("int-float-varyings-") + c.type + ".xml",
                          MakeShaderXML(arrays, {XMLSource("vertex", vertex), XMLSource("pixel", pixel)}));
        for (uint32_t target : {SHADER_TARGET_ESSL20, SHADER_TARGET_GLSL21})
        {
            const char* name = FindTargetInfo(target)->name;
            SCOPED_TRACE(name);
            ASSERT_TRUE(TranslateKept(path, target)) << Report();
            ASSERT_EQ(context.GetTargetTexts().count, 2);
            for (const TargetText& text : context.GetTargetTexts())
            {
                const std::string code = text.text.CStr();
                EXPECT_EQ(Check(root, target, text.stage, code), "") << name << " " << text.stage;
                EXPECT_NE(code.find(c.carried), std::string::npos) << code;
                EXPECT_EQ(code.find("varying int"), std::string::npos) << code;
                EXPECT_EQ(code.find("varying ivec"), std::string::npos) << code;
                if (text.stage == SHADER_STAGE_VERTEX)
                {
                    EXPECT_NE(code.find(c.copy), std::string::npos) << code;
                    // The copy out is main's last statement, after the loop that changes the output.
                    const size_t copyOut = code.find("_vary_n = ");
                    ASSERT_NE(copyOut, std::string::npos) << code;
                    EXPECT_GT(copyOut, code.find("for ")) << code;
                    // Declared and copied out: the body itself works on the integer copy only.
                    size_t uses = 0;
                    for (size_t at = code.find("_vary_n"); at != std::string::npos;
                         at = code.find("_vary_n", at + 1))
                    {
                        ++uses;
                    }
                    EXPECT_EQ(uses, 2u) << code;
                }
                else
                {
                    EXPECT_NE(code.find(c.rounded), std::string::npos) << code;
                }
            }
        }
    }
}

// Names the source language allows but a target reserves (HLSL's point, line, linear ...) are written so that
// the target's compiler takes them: as variables, parameters and struct members alike.
TEST_F(ReferenceTools, NamesATargetReservesStillCompile)
{
    const std::string pixel = "struct Segment\n{\n\tfloat4 line;\n};\n\n"
                              "float4 Shade(float4 linear)\n{\n\treturn linear;\n}\n\n"
                              "void main()\n{\n\tSegment s;\n\ts.line = input.color;\n"
                              "\tfloat4 point = Shade(s.line);\n\toutput.color = point;\n}\n";
    std::string path = WriteUserFile(
        "reserved.xml",
        MakeShaderXML(shadertest::SpriteArrays(),
                      {XMLSource("vertex", shadertest::PassThroughVertex()), XMLSource("pixel", pixel)}));
    for (uint32_t target : {SHADER_TARGET_ESSL30, SHADER_TARGET_GLSL31, SHADER_TARGET_SPIRV,
                            SHADER_TARGET_HLSL11, SHADER_TARGET_HLSL12})
    {
        const char* name = FindTargetInfo(target)->name;
        SCOPED_TRACE(name);
        ASSERT_TRUE(TranslateKept(path, target)) << Report();
        for (const TargetText& text : context.GetTargetTexts())
        {
            EXPECT_EQ(Check(root, target, text.stage, text.text.CStr()), "") << name << " " << text.stage;
            const bool hlsl = target == SHADER_TARGET_HLSL11 || target == SHADER_TARGET_HLSL12;
            if (text.stage == SHADER_STAGE_PIXEL)
            {
                EXPECT_EQ(std::string(text.text.CStr()).find("float4 _point") != std::string::npos, hlsl);
            }
        }
    }
}

// Integer vertex outputs cannot be interpolated: the GLSL, ESSL 3 and SPIR-V texts declare them flat on both
// sides, which their compilers require.
TEST_F(ReferenceTools, IntegerVertexOutputsAreFlat)
{
    std::string path = WriteUserFile(
        "int-varyings.xml",
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
        "<root>\n"
        "\t<array id=\"info\">\n"
        "\t\t<node id=\"version\" value=\"2\"/>\n"
        "\t\t<node id=\"revision\" value=\"4\"/>\n"
        "\t</array>\n"
        "\t<array id=\"vertex_input\">\n"
        "\t\t<node id=\"position\" semantic=\"POSITION\"/>\n"
        "\t\t<node id=\"color\" semantic=\"COLOR\"/>\n"
        "\t\t<node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/>\n"
        "\t</array>\n"
        "\t<array id=\"vertex_output\">\n"
        "\t\t<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>\n"
        "\t\t<node id=\"color\" type=\"FLOAT4\" semantic=\"COLOR\"/>\n"
        "\t\t<node id=\"ids\" type=\"INT2\"/>\n"
        "\t\t<node id=\"mask\" type=\"INT\"/>\n"
        "\t</array>\n"
        "\t<array id=\"pixel_output\">\n"
        "\t\t<node id=\"color\"/>\n"
        "\t</array>\n"
        "\t<array id=\"sources\">\n"
        "\t\t<node type=\"vertex\"><![CDATA[\n"
        "void main()\n"
        "{\n"
        "\toutput.position = input.position;\n"
        "\toutput.color = input.color;\n"
        "\toutput.ids = int2(3, 4);\n"
        "\toutput.mask = 5;\n"
        "}\n"
        "]]></node>\n"
        "\t\t<node type=\"pixel\"><![CDATA[\n"
        "void main()\n"
        "{\n"
        "\tfloat shade = input.color.r + float(input.ids.x + input.ids.y) * 0.1 + float(input.mask) * 0.01;\n"
        "\toutput.color = float4(shade, shade, shade, 1.0);\n"
        "}\n"
        "]]></node>\n"
        "\t</array>\n"
        "</root>\n");
    for (uint32_t target : {SHADER_TARGET_ESSL30, SHADER_TARGET_GLSL31, SHADER_TARGET_SPIRV,
                            SHADER_TARGET_HLSL11, SHADER_TARGET_HLSL12})
    {
        const char* name = FindTargetInfo(target)->name;
        SCOPED_TRACE(name);
        ASSERT_TRUE(TranslateKept(path, target)) << Report();
        ASSERT_EQ(context.GetTargetTexts().count, 2);
        for (const TargetText& text : context.GetTargetTexts())
        {
            EXPECT_EQ(Check(root, target, text.stage, text.text.CStr()), "") << name << " " << text.stage;
            const std::string code = text.text.CStr();
            if (target != SHADER_TARGET_HLSL11 && target != SHADER_TARGET_HLSL12)
            {
                EXPECT_NE(code.find(text.stage == SHADER_STAGE_VERTEX ? "flat out ivec2 _vary_ids;"
                                                                      : "flat in ivec2 _vary_ids;"),
                          std::string::npos)
                    << code;
                EXPECT_EQ(code.find("flat out vec4 _vary_color"), std::string::npos) << "floats stay smooth";
            }
        }
    }
}

// Payloads and traces in functions other than main: each function that traces declares its ray description
// at the top of its body, main declares the payloads (or has the input one as its parameter) and every other
// function takes the payloads it or its callees use as inout parameters, so what a trace in one function
// stores is what another reads, as with the other target's global payloads. Both ray targets compile.
TEST_F(ReferenceTools, RayPayloadsAndTracesInHelperFunctionsCompile)
{
    const std::string radianceIn = "<array id=\"images\">\n<node id=\"target\" type=\"2D\"/>\n</array>\n"
                                   "<array id=\"ray_payloads\">\n"
                                   "<node id=\"radiance\" type=\"FLOAT4\" slot=\"0\" input=\"1\"/>\n";
    const std::string shadow = "<node id=\"shadow\" type=\"FLOAT\" slot=\"1\"/>\n";
    const std::string trace = "trace(0u, 255u, 0u, 0u, p, 0.001, float3(0.0, 1.0, 0.0), 100.0, 1u);\n";
    auto rayXML = [](const std::string& arrays, const char* stage, const std::string& code)
    {
        return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"info\">\n"
               "<node id=\"version\" value=\"2\"/>\n<node id=\"revision\" value=\"4\"/>\n"
               "<node id=\"ray_tracing_group\" value=\"0\"/>\n</array>\n" +
               arrays + "<array id=\"sources\">\n<node type=\"" + stage + "\"><![CDATA[" + code +
               "]]></node>\n</array>\n</root>\n";
    };
    const struct
    {
        const char* name;
        std::string xml; // empty: the fixture of that name
        const char* stage;
        std::vector<std::string> hlsl; // texts the HLSL 12 stage holds
    } cases[] = {
        {"hlsl-raygen-helper-branch.xml",
         "",
         "rgen",
         {"float4 shade(float3 o, float3 d, inout _Pay_shadow _pay_shadow)\n{\n\tRayDesc _ray_description;\n",
          "\tsum += shade(origin, direction, _pay_shadow);\n"}},
        {"hlsl-raygen-helper.xml",
         "",
         "rgen",
         {"void main()\n{\n\tRayDesc _ray_description;\n\t_Pay_radiance _pay_radiance;\n"
          "\t_Pay_shadow _pay_shadow;\n",
          "float4 shade(float3 o, float3 d, inout _Pay_shadow _pay_shadow)\n{\n\tRayDesc "
          "_ray_description;\n"}},
        // A closest-hit shader: a prototype before the first definition, a trace two calls deep in a branch
        // and after it, and main reading what that trace stored.
        {"hit-chain.xml",
         rayXML(radianceIn + shadow + "</array>\n", "rchit",
                "float4 Shade(float3 p);\n\nfloat4 Occlusion(float3 p)\n{\n\tif (p.x > 0.0)\n\t{\n\t\t" +
                    trace + "\t}\n\t" + trace +
                    "\treturn float4(p, 1.0);\n}\n\n"
                    "float4 Shade(float3 p)\n{\n\treturn Occlusion(p) * 0.5;\n}\n\n"
                    "void main()\n{\n\tray_payloads.radiance = Shade(input.world_ray_origin) * "
                    "ray_payloads.shadow;\n}\n"),
         "rchit",
         {"float4 Shade(float3 p, inout _Pay_shadow _pay_shadow);\n",
          "float4 Shade(float3 p, inout _Pay_shadow _pay_shadow)\n{\n\treturn Occlusion(p, _pay_shadow) * ",
          "\t_Pay_shadow _pay_shadow;\n\t_pay_radiance.radiance = Shade(WorldRayOrigin(), _pay_shadow) * "
          "_pay_shadow.shadow;\n"}},
    };
    const std::string fixtures = std::string(CV_TEST_DATA_DIR) + "/shaders/translate/";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = WriteUserFile(c.name, c.xml.empty() ? ReadText(fixtures + c.name) : c.xml);
        for (uint32_t target : {SHADER_TARGET_HLSL12, SHADER_TARGET_SPIRV})
        {
            const char* targetName = FindTargetInfo(target)->name;
            SCOPED_TRACE(targetName);
            ASSERT_TRUE(TranslateKept(path, target)) << Report();
            ASSERT_EQ(context.GetTargetTexts().count, 1);
            const TargetText& text = context.GetTargetTexts()[0];
            EXPECT_EQ(Check(root, target, text.stage, text.text.CStr()), "");
            for (const std::string& expected :
                 target == SHADER_TARGET_HLSL12 ? c.hlsl : std::vector<std::string>())
            {
                EXPECT_NE(std::string(text.text.CStr()).find(expected), std::string::npos)
                    << expected << "\nin:\n"
                    << text.text.CStr();
            }
        }
    }
}
