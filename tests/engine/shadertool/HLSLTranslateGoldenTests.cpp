// Fixture Shader XML files translated for the Direct3D, PSSL and Vulkan targets against golden outputs,
// every HLSL output accepted by the reference HLSL front end and every Vulkan GLSL output compiled to valid
// SPIR-V, when the tools are installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ShaderFileSupport.h"
#include "shadertool/TranslationContext.h"

using namespace ShaderTool;

namespace
{

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// cannot be opened gives an empty string and no error, which callers have to check for.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One translation to check. The defaults make the loops cover stages 0 and 1, so a case with just
// a fixture and a target means vertex and pixel.
struct GoldenCase
{
    const char* fixture;
    const char* target;
    int firstStage = 0; // vertex and pixel, or one ray stage
    int stageCount = 2;
};

const char* const kFixtures[] = {"hlsl-sprite", "hlsl-effects", "hlsl-skinned"};
const char* const kTargets[] = {"HLSL9", "HLSL11", "HLSL12", "PSSL", "SPIRV"};
// Indexed by stage number and used as the extension of output and golden files. The short names in
// the next table must keep the same order, as both are read with one index.
const char* const kStages[] = {"vertex", "pixel", "rchit", "rgen", "rmiss"};
const char* const kShortStages[] = {"vert", "frag", "rchit", "rgen", "rmiss"};

// One ray stage per Shader XML.
const GoldenCase kRayCases[] = {
    {"hlsl-closest-hit", "HLSL12", SHADER_STAGE_RCHIT, 1},
    {"hlsl-raygen", "HLSL12", SHADER_STAGE_RGEN, 1},
    {"hlsl-miss", "HLSL12", SHADER_STAGE_RMISS, 1},
    {"hlsl-closest-hit", "SPIRV", SHADER_STAGE_RCHIT, 1},
    {"hlsl-raygen", "SPIRV", SHADER_STAGE_RGEN, 1},
    {"hlsl-miss", "SPIRV", SHADER_STAGE_RMISS, 1},
};

class HLSLTranslateGolden : public shadertest::ShaderFileTest, public testing::WithParamInterface<GoldenCase>
{
  protected:
    // The context belongs to the caller, who reads its report and stage code after the call. It
    // has to be initialized with the target mask before translating, and the request carries the
    // same mask.
    bool Translate(TranslationContext& context, const GoldenCase& golden)
    {
        uint32_t target = TargetMaskFromName(golden.target);
        context.Initialize(target, "user://out", false);
        TranslationRequest request;
        request.sourceRoot = "res://shaders/translate/";
        request.targets = target;
        std::string path = std::string("res://shaders/translate/") + golden.fixture + ".xml";
        return context.Translate(path.c_str(), request, false);
    }

    // For hlsl-sprite and stage 1 this reads hlsl-sprite.pixel. The name does not hold the target,
    // so a second translation for another target in the same directory would replace the file.
    std::string Written(const GoldenCase& golden, int stage) const
    {
        return ReadText(root + "/user/out/" + golden.fixture + "." + kStages[stage]);
    }

    static bool IsTextTarget(const char* target) { return strcmp(target, "HLSL9") == 0; }
};

} // namespace

TEST_P(HLSLTranslateGolden, MatchesExpectedFiles)
{
    const GoldenCase& golden = GetParam();
    TranslationContext context;
    ASSERT_TRUE(Translate(context, golden)) << context.GetReport().text.CStr();
    EXPECT_FALSE(context.GetReport().hasErrors);
    // Compiled targets keep the compiler's binary as stage code, so only text targets fill it here.
    EXPECT_EQ(context.GetStageCode().stageBits, IsTextTarget(golden.target) ? 3u : 0u);
    for (int stage = golden.firstStage; stage < golden.firstStage + golden.stageCount; ++stage)
    {
        std::string name = std::string(golden.fixture) + "." + kStages[stage];
        std::string expected = ReadText(std::string(CV_TEST_DATA_DIR) + "/shaders/translate/expected/" +
                                        golden.target + "/" + name);
        // A missing golden file reads as empty, and without this check it would match an empty
        // output.
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_EQ(Written(golden, stage), expected) << golden.target << " " << name;
        if (IsTextTarget(golden.target))
        {
            const ByteBuffer& buffer = context.GetStageCode().stages[stage];
            // Must hold before the next line: with a size of 0, the size minus one would turn into
            // a huge length.
            ASSERT_GT(buffer.size, 0);
            // The stored size counts one more byte than the text, so that last byte is left out of
            // the comparison.
            EXPECT_EQ(std::string((const char*)buffer.data, (size_t)buffer.size - 1), expected);
        }
    }
}

// Adds nothing to its base. A suite of its own lets these tests run with a different set of cases.
class HLSLReferenceCompiler : public HLSLTranslateGolden
{
};

TEST_P(HLSLReferenceCompiler, AcceptsTranslatedStages)
{
    const GoldenCase& golden = GetParam();
    // The shell's command -v fails when the tool is not found. The test is then skipped, so
    // machines without it do not report an error.
    if (system("command -v glslangValidator > /dev/null 2>&1") != 0)
    {
        GTEST_SKIP() << "glslangValidator is not installed";
    }
    TranslationContext context;
    ASSERT_TRUE(Translate(context, golden)) << context.GetReport().text.CStr();
    // The reference front end has no ray-tracing acceleration structure type, so ray stages are not checked.
    for (int stage = golden.firstStage; stage < golden.firstStage + golden.stageCount && stage < 2; ++stage)
    {
        std::string file = root + "/check.hlsl";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the tool opens it.
        std::ofstream(file, std::ios::binary) << Written(golden, stage);
        // The stage is passed with -S because the .hlsl extension does not tell it. The quotes
        // keep paths with spaces in one piece.
        std::string command = std::string("glslangValidator -D -V -e main -S ") + kShortStages[stage] +
                              " -o '" + root + "/check.spv' '" + file + "' > '" + root + "/check.log' 2>&1";
        EXPECT_EQ(system(command.c_str()), 0)
            << golden.fixture << " " << golden.target << " " << kStages[stage] << ":\n"
            << ReadText(root + "/check.log");
    }
}

// Three fixtures times five targets give 15 cases, or 21 with the six ray cases.
static std::vector<GoldenCase> Cases(bool withRayStages)
{
    std::vector<GoldenCase> cases;
    for (const char* fixture : kFixtures)
    {
        for (const char* target : kTargets)
        {
            cases.push_back(GoldenCase{fixture, target});
        }
    }
    if (withRayStages)
    {
        cases.insert(cases.end(), std::begin(kRayCases), std::end(kRayCases));
    }
    return cases;
}

// HLSL cases (vertex and pixel only) or the SPIR-V cases of every stage.
static std::vector<GoldenCase> ToolCases(bool spirv)
{
    std::vector<GoldenCase> cases;
    // Passing the flag on means that ray cases are built for SPIR-V only. False leaves 9 of 15
    // cases, without PSSL and SPIRV; true leaves 6 of 21, three fixtures and three ray stages.
    for (const GoldenCase& golden : Cases(spirv))
    {
        // PSSL has no reference compiler here.
        if ((strcmp(golden.target, "SPIRV") == 0) == spirv && strcmp(golden.target, "PSSL") != 0)
        {
            cases.push_back(golden);
        }
    }
    return cases;
}

// GoogleTest accepts only letters, digits and underscores in these names, so hlsl-miss for SPIRV
// becomes hlsl_miss_SPIRV.
static std::string CaseName(const testing::TestParamInfo<GoldenCase>& info)
{
    std::string name = std::string(info.param.fixture) + "_" + info.param.target;
    for (char& c : name)
    {
        c = c == '-' ? '_' : c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HLSLTranslateGolden, testing::ValuesIn(Cases(true)), CaseName);
INSTANTIATE_TEST_SUITE_P(Fixtures, HLSLReferenceCompiler, testing::ValuesIn(ToolCases(false)), CaseName);

class SPIRVReferenceTools : public HLSLTranslateGolden
{
};

// The Vulkan GLSL compiles to SPIR-V that the validator accepts; the renderer would put the version line in
// front.
TEST_P(SPIRVReferenceTools, CompileAndValidate)
{
    const GoldenCase& golden = GetParam();
    if (system("command -v glslangValidator > /dev/null 2>&1") != 0 ||
        system("command -v spirv-val > /dev/null 2>&1") != 0)
    {
        GTEST_SKIP() << "glslangValidator or spirv-val is not installed";
    }
    TranslationContext context;
    ASSERT_TRUE(Translate(context, golden)) << context.GetReport().text.CStr();
    // Unlike the HLSL check, this loop has no upper limit on the stage, so ray stages go through
    // both tools too.
    for (int stage = golden.firstStage; stage < golden.firstStage + golden.stageCount; ++stage)
    {
        // The compiler takes the stage from this extension, as the command below does not name
        // one.
        std::string file = root + "/check." + kShortStages[stage];
        std::ofstream(file, std::ios::binary) << "#version 460\n" << Written(golden, stage);
        std::string spv = root + "/check.spv";
        // Each command starts the log afresh, so a failure message shows the output of the tool
        // that failed.
        std::string log = " > '" + root + "/check.log' 2>&1";
        std::string compile =
            "glslangValidator -V --target-env vulkan1.2 -o '" + spv + "' '" + file + "'" + log;
        // Stops the test on failure, since the validator needs this output and might otherwise
        // find the file of the stage before.
        ASSERT_EQ(system(compile.c_str()), 0) << golden.fixture << " " << kStages[stage] << ":\n"
                                              << ReadText(root + "/check.log");
        // Names the same environment as the compile step, so the module is judged by the rules it
        // was built for.
        std::string validate = "spirv-val --target-env vulkan1.2 '" + spv + "'" + log;
        EXPECT_EQ(system(validate.c_str()), 0) << golden.fixture << " " << kStages[stage] << ":\n"
                                               << ReadText(root + "/check.log");
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SPIRVReferenceTools, testing::ValuesIn(ToolCases(true)), CaseName);
