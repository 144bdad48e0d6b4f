// Arbitrary source text through preprocessor, parser with its checks, and the HLSL 11 and SPIR-V back ends
// (HLSL 12 too for the ray stages, which HLSL 11 never sees), for a stage chosen by the first byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cv/File.h"
#include "shadertool/HLSL12Translator.h"
#include "shadertool/HLSLTranslator.h"
#include "shadertool/Parser.h"
#include "shadertool/Preprocessor.h"
#include "shadertool/SPIRVTranslator.h"
#include "shadertool/ShaderDescription.h"
#include "shadertool/ShaderXML.h"

using namespace ShaderTool;

namespace
{

// Parses each input once and hands the same tree to two back ends: HLSL 11 or, for ray stages,
// HLSL 12, followed by SPIR-V. The first byte selects the stage and the compile levels, and the
// stage decides which of the two fixed descriptions applies. A static Pipeline keeps the
// descriptions, parser and translators between inputs, all sharing one report. Errors in
// preprocessing, parsing or the later checks end the run before any translation.
const char* const kRasterDescription =
    "<?xml version=\"1.0\"?>\n<root>"
    "<array id=\"info\"><node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"4\"/></array>"
    "<array id=\"definitions\"><node id=\"LIGHTS\" value=\"2\"/></array>"
    "<array id=\"vertex_input\"><node id=\"position\" semantic=\"POSITION\"/>"
    "<node id=\"indices\" semantic=\"4_BONE_INDICES\"/><node id=\"weights\" "
    "semantic=\"4_BONE_WEIGHTS\"/></array>"
    "<array id=\"vertex_constants\"><node id=\"transform\" type=\"FLOAT4X4\"/>"
    "<node id=\"lights\" type=\"FLOAT4\" count=\"LIGHTS\"/><node id=\"counts\" type=\"INT4\"/></array>"
    "<array id=\"vertex_output\"><node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>"
    "<node id=\"color\" type=\"FLOAT4\" semantic=\"COLOR\"/><node id=\"uv\" type=\"FLOAT2\"/></array>"
    "<array id=\"pixel_constants\"><node id=\"tint\" type=\"FLOAT4\"/></array>"
    "<array id=\"pixel_textures\"><node id=\"albedo\" type=\"2D\" slot=\"0\"/><node id=\"volume\" "
    "type=\"3D\" slot=\"1\"/><node id=\"sky\" type=\"CUBE\" slot=\"2\"/></array>"
    "<array id=\"pixel_output\"><node id=\"color\"/><node id=\"glow\"/></array>"
    "</root>";

// Description for the ray stages. It declares buffers, images and payloads in place of the vertex
// and pixel interface above, and one buffer has an array type, FLOAT4[].
const char* const kRayDescription =
    "<?xml version=\"1.0\"?>\n<root>"
    "<array id=\"info\"><node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"4\"/>"
    "<node id=\"ray_tracing_group\" value=\"0\"/></array>"
    "<array id=\"buffers\"><node id=\"vertices\" type=\"FLOAT4\" slot=\"0\"/>"
    "<node id=\"indices\" type=\"INDEX\" slot=\"1\"/><node id=\"sets\" type=\"FLOAT4[]\" slot=\"2\"/></array>"
    "<array id=\"images\"><node id=\"target\" type=\"2D\"/></array>"
    "<array id=\"constants\"><node id=\"frame\" type=\"FLOAT4\"/></array>"
    "<array id=\"pixel_textures\"><node id=\"albedo\" type=\"2D\" slot=\"3\"/></array>"
    "<array id=\"ray_payloads\"><node id=\"radiance\" type=\"FLOAT4\" slot=\"0\" input=\"1\"/>"
    "<node id=\"shadow\" type=\"FLOAT\" slot=\"1\"/></array>"
    "</root>";

// The report comes first because the members after it are constructed with its address, and it
// must outlive them.
struct Pipeline
{
    MessageReport report;
    ShaderXMLHolder raster;
    ShaderXMLHolder ray;
    Preprocessor preprocessor{&report};
    Parser parser{&report};
    HLSL11Translator hlsl11{&report};
    HLSL12Translator hlsl12{&report};
    SPIRVTranslator spirv{&report};

    Pipeline()
    {
        raster.report = &report;
        ray.report = &report;
        // Both descriptions are constant, so a failure to load either one stops the run at once
        // with the report printed.
        if (!raster.LoadFromText(kRasterDescription, true) || !ray.LoadFromText(kRayDescription, true))
        {
            fprintf(stderr, "%s", report.text.CStr());
            __builtin_trap();
        }
    }
};

// A failed translation always says why.
void Check(Translator& translator, const ShaderDescription* description, uint32_t target, uint32_t levels,
           int32_t stage, const Node* root, MessageReport& report)
{
    // Cleared for each back end, since an error left by the previous one would hide a silent
    // failure. If HLSL 11 fails with a message and SPIR-V then fails without one, the second call
    // still traps.
    report.hasErrors = false;
    if (!translator.Translate(description, target, levels, stage, root) && !report.hasErrors)
    {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_fuzz_translate_hlsl_XXXXXX";
    char* dir = mkdtemp(pattern.data());
    // Without a temporary folder the file system setup is skipped and fuzzing goes on, as the
    // shader text comes from memory.
    if (dir != nullptr)
    {
        CVI_SetBundleDirectory(dir);
        CVI_SetUserBaseDirectory((std::string(dir) + "/user").c_str());
        CVI_InitializeFileSystems();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Larger inputs only repeat the same paths; a report of thousands of messages grows quadratically.
    if (size == 0 || size > 1 << 13)
    {
        // The first byte is read below, so an empty input stops here; inputs of up to 8192 bytes
        // go on.
        return 0;
    }
    static Pipeline pipeline;
    MessageReport& report = pipeline.report;
    report.Clear();

    ShaderSource source;
    source.path = "res://fuzz.shader";
    source.code = String((const char*)data + 1, (int)size - 1);
    source.line = 1;
    // Stage and levels both come from this byte yet vary independently: 0x01 gives stage 1 with
    // levels 0, while 0x83 is 131, which gives stage 1 with levels 10.
    source.stage = data[0] % 5;
    source.targets = SHADER_TARGET_ALL;
    bool rayStage = source.stage >= SHADER_STAGE_RCHIT;
    // The same description has to serve preprocessing, the stage interface and the translators, so
    // it is chosen once here.
    const ShaderDescription* description =
        rayStage ? &pipeline.ray.description : &pipeline.raster.description;
    // The upper bits pick compile levels: the HLSL 11 low level and the Xbox root signature.
    uint32_t levels = (data[0] & 0x80) != 0 ? (2u | 8u) : 0u;

    StringArray definitions;
    // The text is expanded once with the HLSL 11 target, even for ray stages, and every back end
    // works from that result.
    if (!pipeline.preprocessor.Preprocess(description, SHADER_TARGET_HLSL11, source, definitions, false))
    {
        return 0;
    }
    ParseInput input;
    input.path = source.path.CStr();
    input.code = &pipeline.preprocessor.GetOutput();
    input.line = source.line;
    input.stage = source.stage;
    Parser& parser = pipeline.parser;
    parser.Begin(description, input);
    parser.DeclareStageInterface(description);
    // Both tests are needed: a zero return from Parse does not count as valid if the report holds
    // an error.
    bool valid = parser.Parse() == 0 && !report.hasErrors;
    if (valid)
    {
        parser.RunPostParseChecks();
        valid = !report.hasErrors;
    }
    if (valid)
    {
        if (rayStage)
        {
            Check(pipeline.hlsl12, description, SHADER_TARGET_HLSL12, levels, source.stage, parser.root,
                  report);
        }
        else
        {
            Check(pipeline.hlsl11, description, SHADER_TARGET_HLSL11, levels, source.stage, parser.root,
                  report);
        }
        // Runs even when the HLSL translation failed with a message, and with levels 0 whatever
        // the first byte says.
        Check(pipeline.spirv, description, SHADER_TARGET_SPIRV, 0, source.stage, parser.root, report);
    }
    // The objects are reused, as a translation context reuses them for every source.
    parser.Reset();
    return 0;
}
