// Arbitrary source text through the whole translation of one source: preprocessor, parser with its checks,
// and the ESSL 3.0 and ESSL 2.0 back ends, for a stage chosen by the first byte, against a fixed Shader XML
// description.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cv/File.h"
#include "shadertool/GLSLTranslator.h"
#include "shadertool/Parser.h"
#include "shadertool/Preprocessor.h"
#include "shadertool/ShaderDescription.h"
#include "shadertool/ShaderXML.h"

using namespace ShaderTool;

namespace
{

// Takes each input through preprocessing, parsing, checks and two translations, stopping at the
// first stage that fails. One static Pipeline holds the loaded description and the working
// objects, which all write to the same report. That report is cleared at the start of an input,
// and the parser is reset at the end once it has begun. The description's lights array takes its
// count from the LIGHTS definition, so loading it also resolves a definition.
const char* const kDescription =
    "<?xml version=\"1.0\"?>\n<root>"
    "<array id=\"info\"><node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"4\"/></array>"
    "<array id=\"definitions\"><node id=\"LIGHTS\" value=\"2\"/><node id=\"SCALE\" value=\"0.5\"/></array>"
    "<array id=\"vertex_input\"><node id=\"position\" semantic=\"POSITION\"/>"
    "<node id=\"indices\" semantic=\"4_BONE_INDICES\"/><node id=\"weights\" "
    "semantic=\"4_BONE_WEIGHTS\"/></array>"
    "<array id=\"vertex_constants\"><node id=\"transform\" type=\"FLOAT4X4\"/>"
    "<node id=\"lights\" type=\"FLOAT4\" count=\"LIGHTS\"/></array>"
    "<array id=\"vertex_output\"><node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>"
    "<node id=\"color\" type=\"FLOAT4\" semantic=\"COLOR\"/><node id=\"uv\" type=\"FLOAT2\"/></array>"
    "<array id=\"pixel_constants\"><node id=\"tint\" type=\"FLOAT4\"/></array>"
    "<array id=\"pixel_textures\"><node id=\"albedo\" type=\"2D\" slot=\"0\"/><node id=\"volume\" "
    "type=\"3D\" slot=\"1\"/>"
    "<node id=\"sky\" type=\"CUBE\" slot=\"2\"/></array>"
    "<array id=\"pixel_output\"><node id=\"color\"/><node id=\"glow\"/></array>"
    "</root>";

// Members are built in declaration order, so the report has to stay first: the others take its
// address, and it is destroyed after them.
struct Pipeline
{
    MessageReport report;
    ShaderXMLHolder holder;
    Preprocessor preprocessor{&report};
    Parser parser{&report};
    ESSL30Translator essl30{&report};
    ESSL20Translator essl20{&report};

    Pipeline()
    {
        holder.report = &report;
        // The description is fixed, so a load failure is not the input's doing; the report is
        // printed before the trap.
        if (!holder.LoadFromText(kDescription, true))
        {
            fprintf(stderr, "%s", report.text.CStr());
            __builtin_trap();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_fuzz_translate_XXXXXX";
    char* dir = mkdtemp(pattern.data());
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
        // An empty input has no first byte to choose a stage from. The limit itself, 8192 bytes,
        // is still accepted.
        return 0;
    }
    // Built on the first input that passes the size check, by which time the initializer has set
    // up the file systems.
    static Pipeline pipeline;
    MessageReport& report = pipeline.report;
    report.Clear();

    ShaderSource source;
    source.path = "res://fuzz.shader";
    source.code = String((const char*)data + 1, (int)size - 1);
    source.line = 1;
    // The remainder keeps the stage within 0 to 4; a first byte of 7 gives stage 2.
    source.stage = data[0] % 5;
    source.targets = SHADER_TARGET_ALL;
    const ShaderDescription* description = &pipeline.holder.description;

    StringArray definitions;
    definitions.Add(String("EXTRA"));
    definitions.Add(String("1"));
    if (!pipeline.preprocessor.Preprocess(description, SHADER_TARGET_ESSL30, source, definitions, false))
    {
        // Parser::Begin has not been called yet, so this exit needs no Reset.
        return 0;
    }
    ParseInput input;
    input.path = source.path.CStr();
    // The parser is given the address of the preprocessor's output, so nothing may preprocess
    // again until parsing is done.
    input.code = &pipeline.preprocessor.GetOutput();
    input.line = source.line;
    input.stage = source.stage;
    Parser& parser = pipeline.parser;
    parser.Begin(description, input);
    parser.DeclareStageInterface(description);
    bool valid = parser.Parse() == 0 && !report.hasErrors;
    if (valid)
    {
        parser.RunPostParseChecks();
        valid = !report.hasErrors;
    }
    if (valid)
    {
        bool translated =
            pipeline.essl30.Translate(description, SHADER_TARGET_ESSL30, 0, source.stage, parser.root);
        // A failed translation always says why.
        if (!translated && !report.hasErrors)
        {
            __builtin_trap();
        }
        // The result is not checked, because hasErrors may still be set from the ESSL 3.0
        // translation and would prove nothing here.
        pipeline.essl20.Translate(description, SHADER_TARGET_ESSL20, 0, source.stage, parser.root);
    }
    // The objects are reused, as a translation context reuses them for every source.
    parser.Reset();
    return 0;
}
