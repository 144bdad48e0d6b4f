// The shadertool command line: its options, a run on a fixture writing files, and its exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shadertool/ShaderDescription.h"
#include "shadertool/ShaderToolCommand.h"

using namespace ShaderTool;

namespace
{

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ReadAll(FILE* file)
{
    std::string text;
    rewind(file);
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        text.append(buffer, got);
    }
    return text;
}

class ShaderToolCommandTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_shadertool_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        const char* made = mkdtemp(buffer.data());
        directory = made ? made : "";
        out = tmpfile();
        err = tmpfile();
    }
    void TearDown() override
    {
        fclose(out);
        fclose(err);
        if (directory.size() > 5)
        {
            std::string command = "rm -rf '" + directory + "'";
            int result = system(command.c_str());
            (void)result;
        }
    }
    int Run(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "shadertool");
        std::vector<const char*> argv;
        for (const std::string& argument : arguments)
        {
            argv.push_back(argument.c_str());
        }
        return RunCommandLine((int)argv.size(), argv.data(), out, err);
    }

    std::string directory;
    FILE* out = nullptr;
    FILE* err = nullptr;
};

} // namespace

TEST(ShaderToolOptions, ParsesEveryOption)
{
    const char* argv[] = {
        "shadertool", "-t", "ESSL,GLSL31",         "-o", "out",           "--root", "src",  "-DA=2", "-D",
        "B",          "-l", "HLSL11_LOW,PSSL_GNM", "-c", "--list-macros", "-p",     "1234", "-v",    "a.xml",
        "b.xml"};
    CommandOptions options;
    String error;
    ASSERT_TRUE(ParseCommandLine((int)(sizeof(argv) / sizeof(argv[0])), argv, options, error))
        << error.CStr();
    EXPECT_EQ(options.targets,
              (uint32_t)(SHADER_TARGET_ESSL20 | SHADER_TARGET_ESSL30 | SHADER_TARGET_GLSL31));
    EXPECT_STREQ(options.outputDirectory.CStr(), "out");
    EXPECT_STREQ(options.rootDirectory.CStr(), "src");
    ASSERT_EQ(options.definitions.count, 4);
    EXPECT_STREQ(options.definitions[0].CStr(), "A");
    EXPECT_STREQ(options.definitions[1].CStr(), "2");
    EXPECT_STREQ(options.definitions[2].CStr(), "B");
    EXPECT_STREQ(options.definitions[3].CStr(), "1");
    EXPECT_EQ(options.compileLevels, 2u | 32u);
    EXPECT_TRUE(options.compile);
    EXPECT_TRUE(options.listMacros);
    EXPECT_TRUE(options.preprocessOnly);
    EXPECT_TRUE(options.trackTimeStamps);
    EXPECT_EQ(options.previousTimeStamp, 1234);
    EXPECT_TRUE(options.verbose);
    ASSERT_EQ(options.shaderXMLPaths.count, 2);
    EXPECT_STREQ(options.shaderXMLPaths[1].CStr(), "b.xml");
}

TEST(ShaderToolOptions, RejectsBadUsage)
{
    const struct
    {
        std::vector<const char*> argv;
        const char* error;
    } cases[] = {
        {{"shadertool"}, "no Shader XML given."},
        {{"shadertool", "-t", "ESSL20,", "a.xml"}, "invalid target list 'ESSL20,'."},
        {{"shadertool", "-l", "FAST", "a.xml"}, "invalid compile level list 'FAST'."},
        {{"shadertool", "-p", "-3", "a.xml"}, "invalid time stamp '-3'."},
        {{"shadertool", "--bogus", "a.xml"}, "unknown option '--bogus'."},
        {{"shadertool", "a.xml", "-o"}, "option '-o' needs a value."},
        {{"shadertool", "-D=1", "a.xml"}, "invalid definition '=1'."},
    };
    for (const auto& c : cases)
    {
        CommandOptions options;
        String error;
        EXPECT_FALSE(ParseCommandLine((int)c.argv.size(), c.argv.data(), options, error)) << c.error;
        EXPECT_STREQ(error.CStr(), c.error);
    }
}

TEST_F(ShaderToolCommandTest, TranslatesFixtureIntoFiles)
{
    std::string output = directory + "/out";
    int code = Run({"--root", std::string(CV_TEST_DATA_DIR) + "/shaders/translate", "-t", "ESSL30", "-o",
                    output, "sprite.xml", std::string(CV_TEST_DATA_DIR) + "/shaders/translate/skinned.xml"});
    EXPECT_EQ(code, 0) << ReadAll(err);
    const char* const files[] = {"sprite.vertex", "sprite.pixel", "skinned.vertex", "skinned.pixel"};
    for (const char* file : files)
    {
        std::string expected =
            ReadText(std::string(CV_TEST_DATA_DIR) + "/shaders/translate/expected/ESSL30/" + file);
        ASSERT_FALSE(expected.empty()) << file;
        EXPECT_EQ(ReadText(output + "/" + file), expected) << file;
    }
    // Quiet on success unless asked.
    EXPECT_EQ(ReadAll(out), "");
}

TEST_F(ShaderToolCommandTest, PrintsCodeAndReportsFailures)
{
    std::string root = std::string(CV_TEST_DATA_DIR) + "/shaders/translate";
    EXPECT_EQ(Run({"--root", root, "-t", "ESSL20", "-v", "sprite.xml"}), 0);
    std::string printed = ReadAll(out);
    EXPECT_NE(printed.find("Translation SUCCEEDED"), std::string::npos);
    EXPECT_NE(printed.find("// vertex\nattribute vec4 _in_position;\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("// pixel\n#if defined(GL_FRAGMENT_PRECISION_HIGH)"), std::string::npos);

    EXPECT_EQ(Run({"--root", root, "missing.xml"}), 1);
    EXPECT_NE(ReadAll(err).find("Failed to read the Shader XML:\nError: file does not exist.\n"),
              std::string::npos);
    EXPECT_EQ(Run({"--root", root, "/elsewhere/a.xml"}), 1);
    EXPECT_EQ(Run({"-t", "NONE", "a.xml"}), 2);
}
