// Arbitrary text through the shader parser: as it stands, and after the preprocessor has expanded it, for a
// stage chosen by the first byte, with the post-parse checks and a listing of whatever tree was built.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cv/File.h"
#include "shadertool/Parser.h"
#include "shadertool/Preprocessor.h"
#include "shadertool/ShaderDescription.h"
#include "shadertool/SyntaxDump.h"

using namespace ShaderTool;

namespace
{

// Parses the input after its first byte as it stands and, if preprocessing succeeds, parses the
// expanded text too. Both passes go through ParseOnce, which declares one fixed stage interface
// and traps on a result outside 0 to 2, a failure without a message or an empty tree listing. The
// interface, report and parser are static and shared by all inputs, so state is cleared between
// uses.
InterfaceEntry Entry(const char* name, Type type)
{
    InterfaceEntry entry;
    entry.name = name;
    entry.type = type;
    return entry;
}

StageInterface MakeInterface()
{
    StageInterface stage;
    stage.version = 0x20004;
    Type position = MakeVectorType(TypeKind::Float, 4);
    stage.vertexInputs.Add(Entry("position", position));
    stage.vertexOutputs.Add(Entry("position", position));
    stage.pixelOutputs.Add(String("color"));
    stage.pixelTextures.Add(Entry("albedo", MakeTextureType(0)));
    Type indices = MakeVectorType(TypeKind::UInt, 3);
    indices.isBuffer = true;
    indices.isIndexBuffer = true;
    stage.buffers.Add(Entry("indices", indices));
    // The type is passed by value, so "indices" keeps its array size and only "mesh_indices" gets
    // -1.
    indices.arraySize = -1;
    stage.buffers.Add(Entry("mesh_indices", indices));
    stage.images.Add(Entry("target", MakeImageType()));
    stage.rayPayloads.Add(Entry("radiance", position));
    stage.rayPayloads.Add(Entry("hit", MakeStructType("Hit")));
    stage.constants.Add(Entry("world", MakeMatrixType(4)));
    return stage;
}

void ParseOnce(Parser& parser, MessageReport& report, const StageInterface& stage, const String& code,
               int32_t stageKind)
{
    ParseInput input;
    input.path = "fuzz.shader";
    // Only the address is stored, so the caller's text must outlive the parse.
    input.code = &code;
    input.line = 1;
    input.stage = stageKind;
    report.Clear();
    // Begin takes the new source before the interface is declared, and both come before Parse.
    parser.Begin(nullptr, input);
    parser.DeclareStageInterface(stage);
    int result = parser.Parse();
    if (result < 0 || result > 2 || (result != 0 && report.text.IsEmpty()))
    {
        __builtin_trap();
    }
    // A result of 0 can still come with reported errors, so both are tested before the checks run
    // on the tree.
    if (result == 0 && !report.hasErrors)
    {
        parser.RunPostParseChecks();
    }
    // Runs after failed parses too, so even a partial tree must be fit to walk and give some text.
    String listing = DumpSyntaxTree(parser.root);
    if (listing.IsEmpty())
    {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_fuzz_parser_XXXXXX";
    // mkdtemp replaces the X's in place, which is why it gets the string's writable buffer; dir
    // points into pattern.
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
        return 0;
    }
    static const StageInterface stage = MakeInterface();
    static MessageReport report;
    static Parser parser(&report);
    // Gives stages 0 to 4; a first byte of 7 gives 2.
    int32_t stageKind = data[0] % 5;
    String code((const char*)data + 1, (int)size - 1);

    ParseOnce(parser, report, stage, code, stageKind);

    ShaderSource source;
    source.path = "res://fuzz.shader";
    source.code = code;
    source.line = 1;
    source.stage = stageKind;
    ShaderDescription description;
    // A separate report keeps preprocessor messages out of ParseOnce's test for an empty report.
    MessageReport preprocessorReport;
    Preprocessor preprocessor(&preprocessorReport);
    StringArray definitions;
    if (preprocessor.Preprocess(&description, SHADER_TARGET_GLSL31, source, definitions, false))
    {
        String expanded = preprocessor.GetOutput();
        ParseOnce(parser, report, stage, expanded, stageKind);
    }
    // The parser object is reused, as a translation context reuses it for every source.
    parser.Reset();
    return 0;
}
