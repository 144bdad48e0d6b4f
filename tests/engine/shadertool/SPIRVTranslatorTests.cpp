// SPIR-V back end (Vulkan GLSL): locations that skip the position output, buffers and their extensions,
// payload declarations, built-in inputs and the ray-tracing calls.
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

class SPIRVTranslatorTest : public shadertest::TranslationTest
{
  protected:
    std::string Translate(const std::string& xml, const char* stage)
    {
        context.Reset();
        std::string path = WriteUserFile("shader.xml", xml);
        context.Initialize(SHADER_TARGET_SPIRV, "user://out", false);
        TranslationRequest request;
        request.sourceRoot = "user://";
        request.targets = SHADER_TARGET_SPIRV;
        if (!context.Translate(path.c_str(), request, true))
        {
            return "FAILED";
        }
        std::string native =
            CV_ConvertStaticPathToNativeOSPath((std::string("user://out/shader.") + stage).c_str()).CStr();
        std::ifstream in(native, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

std::string RayXML(const std::string& stage, const std::string& arrays, const std::string& code)
{
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"info\">\n"
           "<node id=\"version\" value=\"2\"/>\n<node id=\"revision\" value=\"4\"/>\n"
           "<node id=\"ray_tracing_group\" value=\"0\"/>\n</array>\n" +
           arrays + "<array id=\"sources\">\n<node type=\"" + stage + "\"><![CDATA[" + code +
           "]]></node>\n</array>\n</root>\n";
}

} // namespace

TEST_F(SPIRVTranslatorTest, VaryingLocationsSkipThePositionOutput)
{
    std::string arrays =
        "<array id=\"vertex_input\">\n<node id=\"position\" semantic=\"POSITION\"/>\n"
        "<node id=\"color\" semantic=\"COLOR\"/>\n"
        "<node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/>\n</array>\n"
        "<array id=\"vertex_output\">\n<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>\n"
        "<node id=\"color\" type=\"FLOAT4\" semantic=\"COLOR\"/>\n"
        "<node id=\"uv\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>\n</array>\n"
        "<array id=\"pixel_output\">\n<node id=\"color\"/>\n</array>\n";
    std::string xml = MakeShaderXML(
        arrays, {XMLSource("vertex", "void main()\n{\n\toutput.position = input.position;\n"
                                     "\toutput.color = input.color;\n\toutput.uv = input.uv;\n}\n"),
                 XMLSource("pixel", "void main()\n{\n\tuint count = 3u;\n"
                                    "\toutput.color = input.color * input.position.x * float(count) * "
                                    "input.face_direction;\n"
                                    "\tif (input.is_front_facing)\n\t\toutput.color.xy = input.uv;\n}\n")});
    std::string vertex = Translate(xml, "vertex");
    EXPECT_NE(
        vertex.find("layout(location = 1) out vec4 _vary_color;\nlayout(location = 2) out vec2 _vary_uv;\n"),
        std::string::npos)
        << vertex;
    EXPECT_NE(vertex.find("gl_Position = _in_position;"), std::string::npos) << vertex;
    std::string pixel = Translate(xml, "pixel");
    EXPECT_EQ(
        pixel.find("layout(location = 1) in vec4 _vary_color;\nlayout(location = 2) in vec2 _vary_uv;\n"), 0u)
        << pixel;
    // Unsigned integers are accepted here, unlike in the other GLSL targets.
    EXPECT_NE(pixel.find("uint count = 3u;"), std::string::npos) << pixel;
    EXPECT_NE(pixel.find("_out_color = _vary_color * gl_FragCoord.x * float(count) * "
                         "(gl_FrontFacing ? 1.0f : -1.0f);"),
              std::string::npos)
        << pixel;
    EXPECT_NE(pixel.find("if (gl_FrontFacing)"), std::string::npos) << pixel;
}

TEST_F(SPIRVTranslatorTest, BuffersAndTheirExtensions)
{
    std::string arrays =
        "<array id=\"buffers\">\n<node id=\"first\" type=\"INDEX\" slot=\"0\"/>\n"
        "<node id=\"second\" type=\"INDEX\" slot=\"1\"/>\n"
        "<node id=\"b\" type=\"FLOAT4\" slot=\"2\"/>\n"
        "<node id=\"data_sets\" type=\"FLOAT4[]\" slot=\"3\"/>\n</array>\n"
        "<array id=\"images\">\n<node id=\"target\" type=\"2D\"/>\n</array>\n"
        "<array id=\"ray_payloads\">\n<node id=\"radiance\" type=\"FLOAT4\" slot=\"0\"/>\n</array>\n";
    std::string code = "void main()\n{\n\tuint i = input.dispatch_id.x;\n\tuint j = input.dispatch_id.y;\n"
                       "\tfloat4 value = buffers.data_sets[i][j] + buffers.b[j];\n"
                       "\tstoreImage(images.target, input.dispatch_id.xy, value);\n}\n";
    std::string text = Translate(RayXML("rgen", arrays, code), "rgen");
    EXPECT_EQ(
        text.find("#extension GL_NV_ray_tracing : require\n#extension GL_EXT_shader_16bit_storage : require\n"
                  "#extension GL_EXT_nonuniform_qualifier : require\n\n"),
        0u)
        << text << Report();
    EXPECT_NE(
        text.find("layout(set = 1, binding = 3) buffer Buffer3\n{\n\tvec4 data[];\n} _buf_data_sets[];\n"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find("} _buf_first;\n\nlayout(set = 1, binding = 1) buffer Buffer1\n{\n\tuint16_t data[];\n}"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("vec4 value = _buf_data_sets[i].data[j] + _buf_b.data[j];"), std::string::npos)
        << text;
    EXPECT_NE(text.find("imageStore(_img_target, ivec2(gl_LaunchIDNV.xy), value);"), std::string::npos)
        << text;
}

TEST_F(SPIRVTranslatorTest, ClosestHitPayloadsAndHitAttribute)
{
    std::string arrays =
        "<array id=\"ray_payloads\">\n<node id=\"radiance\" type=\"FLOAT4\" slot=\"0\" input=\"1\"/>\n"
        "<node id=\"shadow\" type=\"FLOAT\" slot=\"1\"/>\n</array>\n";
    std::string code = "void main()\n{\n\tfloat2 h = input.hit_attribute;\n"
                       "\ttrace(0u, 255u, 0u, 0u, input.world_ray_origin, 0.001, input.world_ray_direction, "
                       "100.0, 1u);\n"
                       "\tray_payloads.radiance = float4(h, ray_payloads.shadow, 1.0);\n}\n";
    std::string text = Translate(RayXML("rchit", arrays, code), "rchit");
    EXPECT_NE(text.find("hitAttributeNV vec2 _hit_attribute;\n"), std::string::npos) << text << Report();
    EXPECT_NE(text.find("layout(location = 0) rayPayloadInNV vec4 _pay_radiance;\n"
                        "layout(location = 1) rayPayloadNV float _pay_shadow;\n\nvoid main()"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("vec2 h = _hit_attribute;"), std::string::npos) << text;
    EXPECT_NE(text.find("traceNV(_acceleration_structure, 0u, 255u, 0u, 0, 0u, gl_WorldRayOriginNV, 0.001f, "
                        "gl_WorldRayDirectionNV, 100.0f, 1);"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("_pay_radiance = vec4(h, _pay_shadow, 1.0f);"), std::string::npos) << text;
}

TEST_F(SPIRVTranslatorTest, PushConstantOffsetsChooseTheBlockForm)
{
    std::string arrays =
        "<array id=\"vertex_input\">\n<node id=\"position\" semantic=\"POSITION\"/>\n</array>\n"
        "<array id=\"vertex_output\">\n<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>\n"
        "</array>\n<array id=\"pixel_constants\">\n<node id=\"tint\" type=\"FLOAT4\"/>\n"
        "<node id=\"scale\" type=\"FLOAT4\"/>\n</array>\n"
        "<array id=\"pixel_output\">\n<node id=\"color\"/>\n</array>\n";
    std::string xml = MakeShaderXML(
        arrays,
        {XMLSource("vertex", "void main()\n{\n\toutput.position = input.position;\n}\n"),
         XMLSource("pixel", "void main()\n{\n\toutput.color = constants.tint * constants.scale;\n}\n")});
    struct Case
    {
        int32_t offset;
        const char* block;
    } cases[] = {
        {-1, "layout(set = 1, binding = 0) uniform Uniforms\n{\n\tvec4 _const_tint;\n\tvec4 "
             "_const_scale;\n};\n"},
        {64, "layout(push_constant) uniform Uniforms\n{\n\tlayout(offset = 64) vec4 _const_tint;\n"
             "\tvec4 _const_scale;\n};\n"},
        {0, "layout(push_constant) uniform Uniforms\n{\n\tvec4 _const_tint;\n\tvec4 _const_scale;\n};\n"},
    };
    for (const Case& test : cases)
    {
        context.Reset();
        context.Initialize(SHADER_TARGET_SPIRV, "", false);
        ASSERT_TRUE(context.LoadShaderXMLFromText(xml.c_str(), false))
            << context.GetPendingReport().text.CStr();
        // A caller that wants push constants sets the offsets between loading and translating.
        const_cast<ShaderDescription&>(context.GetDescription()).pixelConstantsPushOffset = test.offset;
        TranslationRequest request;
        request.targets = SHADER_TARGET_SPIRV;
        request.descriptionLoaded = true;
        ASSERT_TRUE(context.Translate("shader.xml", request, false)) << Report();
        // The translator keeps the text of the last stage it wrote, the pixel stage.
        std::string text = context.GetTranslator(8)->GetOutput().CStr();
        EXPECT_NE(text.find(test.block), std::string::npos) << test.offset << "\n" << text;
    }
}
