// The shadertool command line: its options, a run on a fixture writing files, and its exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shadertool/ShaderDescription.h"
#include "shadertool/ShaderToolCommand.h"

using namespace ShaderTool;

namespace
{

// A file that cannot be opened comes back as an empty string, the same as an empty file, so a
// caller comparing two files has to check first that the expected one is not empty. Binary mode
// keeps line endings as they are, which makes the comparison byte for byte.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns everything written to the stream since it was opened, not just the last run's part. The
// rewind is also what allows reading after writing on the same stream. Reading ends at the end of
// the stream, so a later run appends and a second call gives the whole text again.
std::string ReadAll(FILE* file)
{
    std::string text;
    rewind(file);
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        // The last block is usually shorter than the buffer and carries no closing zero, so the
        // length has to be passed.
        text.append(buffer, got);
    }
    return text;
}

// GoogleTest builds a new fixture object for each test, so tests share neither the directory nor
// the two streams. Several runs inside one test do share them.
class ShaderToolCommandTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        // An empty TMPDIR counts as unset. With TMPDIR=/var/tmp the pattern is
        // /var/tmp/cv_shadertool_XXXXXX, whose six X are replaced by mkdtemp.
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_shadertool_XXXXXX";
        // mkdtemp writes the final name into its argument, so it needs a writable copy that ends
        // with a zero.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        const char* made = mkdtemp(buffer.data());
        // mkdtemp returns null on failure, and a std::string must not be built from null. The
        // empty name also tells TearDown that there is nothing to remove.
        directory = made ? made : "";
        // A tmpfile stream disappears when it is closed, so the two streams leave nothing to
        // delete.
        out = tmpfile();
        err = tmpfile();
    }
    void TearDown() override
    {
        fclose(out);
        fclose(err);
        // Keeps rm -rf from running on an empty or very short path. A directory made under /tmp
        // has 25 characters and passes easily.
        if (directory.size() > 5)
        {
            // The quotes keep a temporary path with spaces together as one argument.
            std::string command = "rm -rf '" + directory + "'";
            int result = system(command.c_str());
            (void)result;
        }
    }
    // Takes the arguments by value, so the program name can be put in front without changing the
    // caller's list. Returns the exit code, and what the tool writes lands in out and err.
    int Run(std::vector<std::string> arguments)
    {
        // Must come before the pointers are collected: inserting moves the strings, and pointers
        // taken earlier would no longer be valid.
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
    // Both spellings of a definition are covered: -DA=2 joined to its option and -D B as two
    // arguments.
    const char* argv[] = {
        "shadertool", "-t", "ESSL,GLSL31",         "-o", "out",           "--root", "src",  "-DA=2", "-D",
        "B",          "-l", "HLSL11_LOW,PSSL_GNM", "-c", "--list-macros", "-p",     "1234", "-v",    "a.xml",
        "b.xml"};
    CommandOptions options;
    String error;
    ASSERT_TRUE(ParseCommandLine((int)(sizeof(argv) / sizeof(argv[0])), argv, options, error))
        << error.CStr();
    // ESSL is a group name that sets two bits, ESSL20 and ESSL30, while GLSL31 adds one of its
    // own.
    EXPECT_EQ(options.targets,
              (uint32_t)(SHADER_TARGET_ESSL20 | SHADER_TARGET_ESSL30 | SHADER_TARGET_GLSL31));
    EXPECT_STREQ(options.outputDirectory.CStr(), "out");
    EXPECT_STREQ(options.rootDirectory.CStr(), "src");
    // Definitions are stored flat as name, value, name, value, so two of them give a count of 4. B
    // was given without a value and gets "1".
    ASSERT_EQ(options.definitions.count, 4);
    EXPECT_STREQ(options.definitions[0].CStr(), "A");
    EXPECT_STREQ(options.definitions[1].CStr(), "2");
    EXPECT_STREQ(options.definitions[2].CStr(), "B");
    EXPECT_STREQ(options.definitions[3].CStr(), "1");
    // Two names in the list give two bits, 34 together.
    EXPECT_EQ(options.compileLevels, 2u | 32u);
    EXPECT_TRUE(options.compile);
    EXPECT_TRUE(options.listMacros);
    EXPECT_TRUE(options.preprocessOnly);
    EXPECT_TRUE(options.trackTimeStamps);
    EXPECT_EQ(options.previousTimeStamp, 1234);
    EXPECT_TRUE(options.verbose);
    // Arguments that belong to no option are the input files, kept in the order given.
    ASSERT_EQ(options.shaderXMLPaths.count, 2);
    EXPECT_STREQ(options.shaderXMLPaths[1].CStr(), "b.xml");
}

TEST(ShaderToolOptions, RejectsBadUsage)
{
    // The argument lists have no closing null pointer, so the parser must stop at the count: in
    // the case ending with -o it may not look for a value behind it. A single bad entry refuses a
    // whole list, as the trailing comma in 'ESSL20,' shows, and -D=1 is refused because nothing
    // stands before the equals sign.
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
    // The test does not create this folder, so the tool has to.
    std::string output = directory + "/out";
    // One input is named relative to the root, the other with its full path. Both results land
    // directly in the output folder, so skinned.xml gives out/skinned.vertex without the folders
    // of its source.
    int code = Run({"--root", std::string(CV_TEST_DATA_DIR) + "/shaders/translate", "-t", "ESSL30", "-o",
                    output, "sprite.xml", std::string(CV_TEST_DATA_DIR) + "/shaders/translate/skinned.xml"});
    EXPECT_EQ(code, 0) << ReadAll(err);
    const char* const files[] = {"sprite.vertex", "sprite.pixel", "skinned.vertex", "skinned.pixel"};
    for (const char* file : files)
    {
        std::string expected =
            ReadText(std::string(CV_TEST_DATA_DIR) + "/shaders/translate/expected/ESSL30/" + file);
        // Without this check a missing expected file and a missing output would both read as empty
        // and compare equal.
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
    // With a single target the heading is just the stage, followed at once by the code.
    EXPECT_NE(printed.find("// vertex\nattribute vec4 _in_position;\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("// pixel\n#if defined(GL_FRAGMENT_PRECISION_HIGH)"), std::string::npos);

    EXPECT_EQ(Run({"--root", root, "missing.xml"}), 1);
    // Searched for rather than compared whole, because err collects the text of all runs in this
    // test.
    EXPECT_NE(ReadAll(err).find("Failed to read the Shader XML:\nError: file does not exist.\n"),
              std::string::npos);
    EXPECT_EQ(Run({"--root", root, "/elsewhere/a.xml"}), 1);
    // Exit code 2 stands for a refused command line, 1 for an input that failed.
    EXPECT_EQ(Run({"-t", "NONE", "a.xml"}), 2);
}

// With several targets and an output folder each target writes its own files, named after it; one target
// keeps the plain names.
TEST_F(ShaderToolCommandTest, SeveralTargetsWriteOneFileEach)
{
    std::string root = std::string(CV_TEST_DATA_DIR) + "/shaders/translate";
    std::string output = directory + "/out";
    EXPECT_EQ(Run({"--root", root, "-t", "ESSL20,ESSL30,GLSL31", "-o", output, "sprite.xml"}), 0)
        << ReadAll(err);
    for (const char* target : {"ESSL20", "ESSL30", "GLSL31"})
    {
        for (const char* stage : {"vertex", "pixel"})
        {
            std::string expected = ReadText(root + "/expected/" + target + "/sprite." + stage);
            ASSERT_FALSE(expected.empty());
            // Three targets and two stages make six files, with the target between name and stage,
            // as in sprite.ESSL20.vertex.
            EXPECT_EQ(ReadText(output + "/sprite." + target + "." + stage), expected)
                << target << " " << stage;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(output + "/sprite.vertex"));
}

// Without an output folder every target's code is printed, the compiled targets' (HLSL11, SPIR-V) too.
TEST_F(ShaderToolCommandTest, PrintsEveryTargetsCode)
{
    std::string root = std::string(CV_TEST_DATA_DIR) + "/shaders/translate";
    // The newline closing each heading matters: "// vertex\n" does not match "// vertex HLSL11\n",
    // so the cases tell the plain headings from those that name their target.
    const struct
    {
        const char* targets;
        const char* fixture;
        std::vector<std::string> headings;
    } cases[] = {
        {"HLSL11", "hlsl-sprite.xml", {"// vertex\n", "// pixel\n"}},
        {"SPIRV", "hlsl-sprite.xml", {"// vertex\n", "// pixel\n"}},
        {"HLSL11,SPIRV",
         "hlsl-sprite.xml",
         {"// vertex HLSL11\n", "// vertex SPIRV\n", "// pixel HLSL11\n", "// pixel SPIRV\n"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.targets);
        // A new stream for each case, since the headings printed for HLSL11 would otherwise
        // satisfy the search for SPIRV as well.
        fclose(out);
        out = tmpfile();
        EXPECT_EQ(Run({"--root", root, "-t", c.targets, c.fixture}), 0) << ReadAll(err);
        std::string printed = ReadAll(out);
        for (const std::string& heading : c.headings)
        {
            EXPECT_NE(printed.find(heading), std::string::npos) << printed;
        }
        // No heading contains this word, so finding it shows that code was printed too.
        EXPECT_NE(printed.find("main"), std::string::npos) << printed;
    }
}

// A file that is not a Shader XML, or one that fails to translate, exits with 1 and the real reason.
TEST_F(ShaderToolCommandTest, FailuresGiveTheirReasonAndExitCodeOne)
{
    // The texts fail at later and later stages: at the first character, at the missing prolog, at
    // the missing info array, and finally in the vertex code of an otherwise readable description.
    const struct
    {
        const char* name;
        const char* text;
        const char* reason;
    } cases[] = {
        {"garbage.xml", "\x7f\x45\x4c\x46 binary",
         "First non-whitespace char in XML document needs to be '<'."},
        {"no-prolog.xml", "<root><array id=\"info\"><node id=\"version\" value=\"2\"/></array></root>",
         "XML document needs to start with line like <?xml versions=... ?>."},
        {"other.xml", "<?xml version=\"1.0\"?>\n<root><array id=\"x\"><node id=\"a\"/></array></root>",
         "Error: file is not a Shader XML file."},
        {"broken.xml",
         "<?xml version=\"1.0\"?>\n<root><array id=\"info\"><node id=\"version\" value=\"2\"/>"
         "<node id=\"revision\" value=\"4\"/></array><array id=\"pixel_output\"><node id=\"color\"/></array>"
         "<array id=\"sources\"><node type=\"vertex\"><![CDATA[void main() { undeclared = 1; }]]></node>"
         "<node type=\"pixel\"><![CDATA[void main() { output.color = float4(1.0); }]]></node></array></root>",
         "undeclared identifier 'undeclared'."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tool reads it.
        std::ofstream(directory + "/" + c.name, std::ios::binary) << c.text;
        fclose(err);
        err = tmpfile();
        EXPECT_EQ(Run({"--root", directory, "-t", "ESSL30", c.name}), 1);
        std::string reported = ReadAll(err);
        EXPECT_NE(reported.find(c.reason), std::string::npos) << reported;
        EXPECT_NE(reported.find("Translation FAILED"), std::string::npos) << reported;
    }
}

// A pixel texture's source file is looked for beside the sources in the command-line tool, which loads no
// bitmaps: present (with or without its extension) it is accepted, missing it is refused.
TEST_F(ShaderToolCommandTest, TextureSourcesMustExist)
{
    std::filesystem::create_directories(directory + "/textures");
    // Three letters are enough, as it is the file's existence that counts and not its content.
    std::ofstream(directory + "/textures/albedo.png", std::ios::binary) << "png";
    const struct
    {
        const char* source;
        int exitCode;
    } cases[] = {{"textures/albedo.png", 0}, {"textures/albedo", 0}, {"textures/missing.png", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        std::string xml =
            std::string(
                "<?xml version=\"1.0\"?>\n<root><array id=\"info\"><node id=\"version\" value=\"2\"/>"
                "<node id=\"revision\" value=\"4\"/></array>"
                "<array id=\"vertex_input\"><node id=\"position\" semantic=\"POSITION\"/></array>"
                "<array id=\"vertex_output\"><node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>"
                "</array><array id=\"pixel_textures\"><node id=\"albedo\" type=\"2D\" source=\"") +
            c.source +
            "\"/></array><array id=\"pixel_output\"><node id=\"color\"/></array><array id=\"sources\">"
            "<node type=\"vertex\"><![CDATA[void main() { output.position = input.position; }]]></node>"
            "<node type=\"pixel\"><![CDATA[void main() { output.color = sampleTexture(texture.albedo, "
            "float2(0.0, 0.0)); }]]></node></array></root>";
        // Opening for output empties the file first, so each case replaces the text of the one
        // before.
        std::ofstream(directory + "/textured.xml", std::ios::binary) << xml;
        fclose(err);
        err = tmpfile();
        EXPECT_EQ(Run({"--root", directory, "-t", "ESSL30", "textured.xml"}), c.exitCode) << ReadAll(err);
        if (c.exitCode != 0)
        {
            EXPECT_NE(ReadAll(err).find("pixel texture variable 'albedo' has invalid source."),
                      std::string::npos);
        }
    }
}

// A shader constant name (a variable of its own in version 2.2) longer than a token keeps is reported, not turned into an empty or cut name.
TEST_F(ShaderToolCommandTest, OverLongInterfaceNameIsReported)
{
    // 200 characters, well over the limit of 128.
    std::string name(200, 'c');
    std::string xml =
        "<?xml version=\"1.0\"?>\n<root><array id=\"info\"><node id=\"version\" value=\"2\"/>"
        "<node id=\"revision\" value=\"2\"/></array>"
        "<array id=\"vertex_input\"><node id=\"position\" semantic=\"POSITION\"/></array>"
        "<array id=\"vertex_constants\"><node id=\"" +
        name +
        "\" type=\"FLOAT4\"/></array>"
        "<array id=\"vertex_output\"><node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/></array>"
        "<array id=\"pixel_output\"><node id=\"color\"/></array><array id=\"sources\">"
        "<node type=\"vertex\"><![CDATA[void main() { output.position = input.position; }]]></node>"
        "<node type=\"pixel\"><![CDATA[void main() { output.color = float4(1.0, 1.0, 1.0, 1.0); }]]></node>"
        "</array></root>";
    std::ofstream(directory + "/long.xml", std::ios::binary) << xml;
    EXPECT_EQ(Run({"--root", directory, "-t", "ESSL30", "long.xml"}), 1);
    std::string reported = ReadAll(err);
    // The message shows the first 32 characters of the name and then three dots, so it stays
    // readable however long the name is.
    EXPECT_NE(
        reported.find("error: name '" + name.substr(0, 32) + "...' is too long (maximum is 128 characters)."),
        std::string::npos)
        << reported;
}
