// Fixture Shader XML files translated for every GLSL and ESSL target against golden outputs, and every ESSL
// output checked by the reference GLSL compiler when it is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ShaderFileSupport.h"
#include "shadertool/TranslationContext.h"

using namespace ShaderTool;

namespace
{

// A file that can't be opened reads as an empty string, so callers that need the file must check
// for that. Binary mode keeps line ends as stored, which makes later comparisons byte for byte.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct GoldenCase
{
    const char* fixture;
    const char* target;
};

const char* const kFixtures[] = {"sprite", "effects", "skinned"};
const char* const kTargets[] = {"ESSL20", "ESSL30", "GLSL21", "GLSL31"};

class TranslateGolden : public shadertest::ShaderFileTest, public testing::WithParamInterface<GoldenCase>
{
  protected:
    // Translates one fixture for one target into user://out and returns the result.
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

    // The stage's text in the stage code: one target, so one zero-terminated text.
    static std::string StageText(const TranslationContext& context, int stage)
    {
        const ByteBuffer& buffer = context.GetStageCode().stages[stage];
        // The size test has to come first, since with a size of 0 the index would be -1. An
        // unterminated buffer also gives an empty string, which then fails the comparison with the
        // non-empty golden text.
        if (buffer.size <= 0 || buffer.data[buffer.size - 1] != 0)
        {
            return std::string();
        }
        return std::string((const char*)buffer.data, (size_t)buffer.size - 1);
    }
};

} // namespace

TEST_P(TranslateGolden, MatchesExpectedFiles)
{
    const GoldenCase& golden = GetParam();
    TranslationContext context;
    ASSERT_TRUE(Translate(context, golden)) << context.GetReport().text.CStr();
    EXPECT_FALSE(context.GetReport().hasErrors);
    // Bit 0 stands for the vertex stage and bit 1 for the pixel stage, so 3 means both produced
    // code.
    EXPECT_EQ(context.GetStageCode().stageBits, 3u);
    const char* const stages[] = {"vertex", "pixel"};
    for (int stage = 0; stage < 2; ++stage)
    {
        std::string name = std::string(golden.fixture) + "." + stages[stage];
        std::string expected = ReadText(std::string(CV_TEST_DATA_DIR) + "/shaders/translate/expected/" +
                                        golden.target + "/" + name);
        // Without this check a missing golden file and a missing output file would both read as
        // empty and compare equal.
        ASSERT_FALSE(expected.empty()) << name;
        std::string written = ReadText(root + "/user/out/" + name);
        EXPECT_EQ(written, expected) << golden.target << " " << name;
        EXPECT_EQ(StageText(context, stage), expected) << golden.target << " " << name;
    }
}

// A separate suite name lets these checks run on the ESSL cases alone while sharing the fixture's
// translation helpers.
class ESSLReferenceCompiler : public TranslateGolden
{
};

TEST_P(ESSLReferenceCompiler, AcceptsTranslatedStages)
{
    const GoldenCase& golden = GetParam();
    bool essl20 = strcmp(golden.target, "ESSL20") == 0;
    if (system("command -v glslangValidator > /dev/null 2>&1") != 0)
    {
        GTEST_SKIP() << "glslangValidator is not installed";
    }
    TranslationContext context;
    ASSERT_TRUE(Translate(context, golden)) << context.GetReport().text.CStr();
    // glslangValidator picks the shader stage from the file extension.
    const char* const extensions[] = {"vert", "frag"};
    for (int stage = 0; stage < 2; ++stage)
    {
        // The renderer puts the version line in front of the translated text.
        std::string file = root + "/check." + extensions[stage];
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before the compiler opens it.
        std::ofstream(file, std::ios::binary)
            << (essl20 ? "#version 100\n" : "#version 300 es\n") << StageText(context, stage);
        // Both output streams go to the log, which each stage overwrites and a failure prints.
        std::string command = "glslangValidator '" + file + "' > '" + root + "/check.log' 2>&1";
        EXPECT_EQ(system(command.c_str()), 0) << golden.fixture << " " << extensions[stage] << ":\n"
                                              << ReadText(root + "/check.log");
    }
}

// Three fixtures and four targets give 12 cases, or 6 when only the two ESSL targets are kept.
static std::vector<GoldenCase> Cases(bool esslOnly)
{
    std::vector<GoldenCase> cases;
    for (const char* fixture : kFixtures)
    {
        for (const char* target : kTargets)
        {
            if (!esslOnly || strncmp(target, "ESSL", 4) == 0)
            {
                cases.push_back(GoldenCase{fixture, target});
            }
        }
    }
    return cases;
}

// GoogleTest accepts only letters, digits and underscores here, and names must be unique within a
// suite, as in "sprite_ESSL20".
static std::string CaseName(const testing::TestParamInfo<GoldenCase>& info)
{
    return std::string(info.param.fixture) + "_" + info.param.target;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TranslateGolden, testing::ValuesIn(Cases(false)), CaseName);
INSTANTIATE_TEST_SUITE_P(Fixtures, ESSLReferenceCompiler, testing::ValuesIn(Cases(true)), CaseName);
