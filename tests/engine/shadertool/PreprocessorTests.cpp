// The preprocessor: directives, expressions, includes with their line markers, substitution and listing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShaderFileSupport.h"
#include "shadertool/Preprocessor.h"
#include "shadertool/ShaderXML.h"

using namespace ShaderTool;
using shadertest::ShaderFileTest;

namespace
{

// Holds plain copies, so a result stays valid after the preprocessor and the report are gone. The
// flag and the messages are kept apart because a run can succeed and still have reported
// something, as with a missing #endif.
struct PpRun
{
    bool ok = false;
    std::string output;
    std::string report;
};

PpRun Preprocess(const std::string& code, uint32_t target = SHADER_TARGET_ESSL30,
                 int32_t stage = SHADER_STAGE_VERTEX, const ShaderDescription* description = nullptr,
                 const std::vector<std::string>& extra = {}, const char* path = "main.shader")
{
    MessageReport report;
    // A new preprocessor for each call keeps macros of one run out of the next.
    Preprocessor preprocessor(&report);
    ShaderSource source;
    source.path = path;
    source.code.Assign(code.data(), (int)code.size());
    source.line = 1;
    source.stage = stage;
    // Extra definitions travel as one flat list in which names and values alternate, so {"A", "5"}
    // defines one macro.
    StringArray extraDefinitions;
    for (const std::string& item : extra)
    {
        extraDefinitions.Add(String(item.c_str()));
    }
    // Used when the caller passes no description, because the preprocessor is given a pointer to
    // one in either case.
    ShaderDescription empty;
    PpRun run;
    run.ok =
        preprocessor.Preprocess(description ? description : &empty, target, source, extraDefinitions, false);
    run.output = preprocessor.GetOutput().CStr();
    run.report = report.text.CStr();
    return run;
}

// Whether the condition holds: its #if keeps the line "yes".
std::string Condition(const std::string& prelude, const std::string& condition,
                      uint32_t target = SHADER_TARGET_ESSL30, const ShaderDescription* description = nullptr)
{
    // The condition starts at column 5, behind "#if ", and each line of the prelude moves it down
    // by one. The positions in the expected messages follow from that.
    PpRun run = Preprocess(prelude + "#if " + condition + "\nyes\n#else\nno\n#endif\n", target,
                           SHADER_STAGE_VERTEX, description);
    // Messages are looked at before the output, so a condition that fails to evaluate cannot pass
    // for a false one.
    if (!run.report.empty())
    {
        return "report: " + run.report;
    }
    if (run.output.find("yes") != std::string::npos)
    {
        return "true";
    }
    // "neither" means that no branch was kept, which would otherwise look like a false condition.
    return run.output.find("no") != std::string::npos ? "false" : "neither";
}

} // namespace

TEST(PreprocessorLines, ConditionsKeepTheLineStructure)
{
    PpRun run = Preprocess("#if 0\nA\n#else\nB\n#endif\n");
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.output, "\n\n\nB\n\n");

    // Comments and carriage returns go; blanks before text and before # stay or are allowed.
    run = Preprocess("  float a; // note\r\n   #  if 1\r\n\tx = _PI; /* c\r\n d */ y\n   #endif\nlast");
    EXPECT_TRUE(run.ok) << run.report;
    EXPECT_EQ(run.output, "  float a;   \n\n\tx = 3.1415926536f;     \n      y\n\nlast");

    run = Preprocess("#if 1\n#if 0\nA\n#elif 1\nB\n#else\nC\n#endif\n#endif\n");
    // Once the #elif branch has been taken, the #else that follows is skipped even though the
    // region around it is active.
    EXPECT_EQ(run.output, "\n\n\n\nB\n\n\n\n\n");
    // An #if inside an inactive region never becomes active.
    run = Preprocess("#if 0\n#if 1\nA\n#elif 1\nB\n#else\nC\n#endif\n#endif\n");
    EXPECT_EQ(run.output, "\n\n\n\n\n\n\n\n\n");
}

TEST(PreprocessorLines, NestingLimitAndStrayDirectives)
{
    std::string code;
    for (int i = 0; i < 8; ++i)
    {
        code += "#if 1\n";
    }
    code += "x\n";
    // The eighth #if is refused and opens no level, so seven #endif lines close what is open and
    // add no message of their own.
    for (int i = 0; i < 7; ++i)
    {
        code += "#endif\n";
    }
    PpRun run = Preprocess(code);
    EXPECT_FALSE(run.ok);
    // Positions point at the word behind the hash, which is column 2 when the hash opens the line.
    EXPECT_EQ(run.report, "main.shader(8:2) error: too many nested if directives.\n");

    run = Preprocess("#elif 1\n #else\n#endif\n");
    EXPECT_FALSE(run.ok);
    // A stray directive does not stop the parse, so one run reports all three.
    EXPECT_EQ(run.report, "main.shader(1:2) error: unexpected elif directive.\n"
                          "main.shader(2:3) error: unexpected else directive.\n"
                          "main.shader(3:2) error: unexpected endif directive.\n");

    // A missing #endif is reported after the parse, and the run still counts.
    run = Preprocess("#if 1\nN\n#define N 2\n");
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.output, "\n2\n\n");
    EXPECT_EQ(run.report, "main.shader(4:1) error: expected endif directive.\n");
}

TEST(PreprocessorDefines, DefinitionsAndTheirMessages)
{
    PpRun run = Preprocess("#define X\n#if X\nA\n#endif\nX");
    EXPECT_TRUE(run.ok);
    // A macro defined without a value counts as 0: the condition is false, and the X in the text
    // turns into 0.
    EXPECT_EQ(run.output, "\n\n\n\n0");

    run = Preprocess("#if 0\n#define _X 1\n#endif\n");
    EXPECT_FALSE(run.ok);
    // The name is checked while the line is read, so the rule holds inside an inactive region as
    // well.
    EXPECT_EQ(run.report, "main.shader(2:9) error: identifiers must not start with an underscore.\n");

    run = Preprocess("#define A 1\n#define A 2\n");
    EXPECT_EQ(run.report, "main.shader(2:9) error: redefinition of 'A'.\n");

    run = Preprocess("#define RAY_FLAGS_OPAQUE 3\n", SHADER_TARGET_SPIRV, SHADER_STAGE_RGEN);
    // The name is built in for ray generation and therefore taken; the vertex stage does not have
    // it, and there the same definition is accepted.
    EXPECT_EQ(run.report, "main.shader(1:9) error: redefinition of 'RAY_FLAGS_OPAQUE'.\n");
    run =
        Preprocess("#define RAY_FLAGS_OPAQUE 3\nRAY_FLAGS_OPAQUE", SHADER_TARGET_SPIRV, SHADER_STAGE_VERTEX);
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.output, "\n3");

    // Substitution runs after all directives, once per macro in table order.
    run = Preprocess("A B\n#define A B\n#define B 3\n");
    // A is evaluated when its own line is read. B is still undefined at that moment and counts as
    // 0, so A stays 0 even though B later becomes 3.
    EXPECT_EQ(run.output, "0 3\n\n\n");
    run = Preprocess("#define S \"text\"\n#define F 1.5\nS F N+xN\n#define N 2\n");
    // A float value is written with six decimals and a string with its quotes. Whole identifiers
    // are replaced, so N becomes 2 while xN is left alone.
    EXPECT_EQ(run.output, "\n\n\"text\" 1.500000 2+xN\n\n");
    run = Preprocess("_TARGET _TARGET_GROUP", SHADER_TARGET_ESSL30);
    // These two macros expand to the name of the target and of its group, not to their numbers.
    EXPECT_EQ(run.output, "_TARGET_ESSL30 _TARGET_ESSL");

    run = Preprocess("#define A\n#define\n");
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.report, "main.shader(3:1) error: syntax error\n");
    run = Preprocess("#if 5 % 2\n#endif\n");
    // The expression grammar has no % operator, so the error falls on that character in column 7.
    EXPECT_EQ(run.report, "main.shader(1:7) error: syntax error\n");
}

// The expression rules: each condition with its truth for the ESSL30 target.
TEST(PreprocessorExpressions, ConditionTable)
{
    // Integers are 32 bits wide and wrap, so 2147483647 + 1 is negative, and dividing an integer
    // by zero gives 0. Float division by zero gives infinity or NaN instead. For NaN, "<" holds
    // while ">=" and "==" do not, and as a truth value it counts as true.
    const struct
    {
        const char* prelude;
        const char* condition;
        const char* result;
    } cases[] = {
        {"", "7 / 2 == 3", "true"},
        {"", "7.0 / 2 == 3.5", "true"},
        {"", "1 / 0 == 0", "true"},
        {"", "5 / -1 == -5", "true"},
        {"", "-7 / 2 == -3", "true"},
        {"", "-2147483647 - 1 == -2147483647 - 1", "true"},
        {"", "(-2147483647 - 1) / -1 == -2147483647 - 1", "true"},
        {"", "2147483647 + 1 < 0", "true"},
        {"", "1.0 / 0 > 1000000", "true"},
        {"", "0.0 / 0 < 1", "true"},
        {"", "0.0 / 0 == 0.0 / 0", "false"},
        {"", "0.0 / 0 != 0.0 / 0", "true"},
        {"", "0.0 / 0 >= 0", "false"},
        {"", "0.0 / 0 && 1", "true"},
        {"", "0 && (1 / 0)", "false"},
        {"", "0 || 2", "true"},
        {"", "!0.0", "true"},
        {"", "!3", "false"},
        {"", "1 + 2 * 3 == 7", "true"},
        {"", "(1 + 2) * 3 == 9", "true"},
        {"", "1 < 2 == 1", "true"},
        {"", "2 <= 2 && 3 >= 4", "false"},
        {"", "UNDEFINED == 0", "true"},
        {"", "defined(UNDEFINED)", "false"},
        {"#define S \"s\"\n", "defined(S)", "true"},
        {"#define S \"s\"\n", "S",
         "report: main.shader(2:5) error: expression evaluating to a string literal is not allowed.\n"},
        {"", "_TARGET == _TARGET_ESSL30", "true"},
        {"", "_TARGET_GROUP == _TARGET_ESSL", "true"},
        {"", "_TEXTURE_COORDINATE_AXIS_V_POINTS_UP", "true"},
        {"", "_PI", "false"},
        {"#define H _HALF_PI\n", "H == 0", "true"},
        {"#define N 2\n", "-N == -2 && !N == 0", "true"},
        // Integer literals read as the language reads them.
        {"", "0x10 == 16", "true"},
        {"", "010 == 8", "true"},
        {"", "0X1f == 31", "true"},
        {"#define M 0x20\n", "M == 32", "true"},
        {"", "foo(1)", "report: main.shader(1:5) error: undeclared function-like macro 'foo'.\n"},
        {"", "_IS_ARRAY_NODE_DEFINED(constants, world)",
         "report: main.shader(1:5) error: invalid arguments.\n"},
        {"", "_IS_ARRAY_NODE_DEFINED(\"images\", \"world\")",
         "report: main.shader(1:5) error: invalid array name.\n"},
        {"", "_IS_ARRAY_NODE_DEFINED(\"constants\", \"world\")", "false"},
        {"", "defined X", "report: main.shader(1:13) error: syntax error\n"},
    };
    for (const auto& c : cases)
    {
        // Prelude and condition are printed on failure, since the rows have no names of their own.
        EXPECT_EQ(Condition(c.prelude, c.condition), c.result) << c.prelude << c.condition;
    }
}

TEST(PreprocessorExpressions, TargetsAndDescriptionNodes)
{
    const uint32_t pssl = SHADER_TARGET_PSSL;
    EXPECT_EQ(Condition("", "_TARGET == _TARGET_PSSL && _TARGET_GROUP == _TARGET_PSSL", pssl), "true");
    // Groups are numbered apart from targets: the GLSL group is 2, a value that among the targets
    // belongs to ESSL30.
    EXPECT_EQ(Condition("", "_TARGET_GROUP == 2", SHADER_TARGET_GLSL21), "true");
    // Doubling from 1 to 256 visits the nine target bits once each.
    for (uint32_t bit = 1; bit <= 256; bit <<= 1)
    {
        EXPECT_EQ(Condition("", "_TARGET == _TARGET_GLSL31", bit),
                  bit == SHADER_TARGET_GLSL31 ? "true" : "false");
        // The first four bits are the ESSL and GLSL targets, for which the V axis points up.
        EXPECT_EQ(Condition("", "_TEXTURE_COORDINATE_AXIS_V_POINTS_UP", bit), bit <= 8 ? "true" : "false");
    }

    ShaderDescription d;
    ShaderConstant world;
    world.name = "world";
    d.constants.Add(world);
    d.pixelOutputs.Add("glow");
    // The lookup is bound to the named array. The constant "world" is found under "constants" but
    // not under "vertex_constants", which the last check confirms.
    EXPECT_EQ(Condition("", "_IS_ARRAY_NODE_DEFINED(\"constants\", \"world\")", 2, &d), "true");
    EXPECT_EQ(Condition("", "_IS_ARRAY_NODE_DEFINED(\"pixel_output\", \"glow\")", 2, &d), "true");
    EXPECT_EQ(Condition("", "_IS_ARRAY_NODE_DEFINED(\"vertex_constants\", \"world\")", 2, &d), "false");
}

TEST(PreprocessorExpressions, DescriptionDefinitionsKeepTheirMeaning)
{
    ShaderDescription d;
    const char* definitions[][2] = {{"ON", "true"}, {"OFF", "false"}, {"HEX", "0x10"},
                                    {"OCT", "010"}, {"HALF", "0.5"},  {"NAME", "fast"}};
    for (const auto& item : definitions)
    {
        ShaderDefinition definition;
        definition.name = item[0];
        definition.value = item[1];
        // The kind is worked out from the text of the value, so "0x10" can act as a number and
        // "fast" as a string.
        definition.valueKind = DefinitionValueKind(item[1]);
        d.definitions.Add(definition);
    }
    EXPECT_EQ(Condition("", "ON", 2, &d), "true");
    EXPECT_EQ(Condition("", "OFF", 2, &d), "false");
    EXPECT_EQ(Condition("", "HEX == 16 && OCT == 8", 2, &d), "true");
    EXPECT_EQ(Condition("", "HALF == 0.5", 2, &d), "true");
    PpRun run = Preprocess("ON OFF HEX HALF NAME", 2, SHADER_STAGE_VERTEX, &d);
    // Values are written in a normal form and not as they were spelled: true becomes 1, 0x10
    // becomes 16, and 0.5 becomes 0.500000.
    EXPECT_EQ(run.output, "1 0 16 0.500000 \"fast\"");
}

// A copied string literal is an alias of the name it holds; aliases that name each other end in a message.
TEST(PreprocessorMacros, AliasCyclesStop)
{
    // Q holds the string "A", and A is a copy of Q. Following A therefore leads to the name A
    // again.
    const std::vector<std::string> selfLoop = {"Q", "\"A\"", "A", "Q"};
    PpRun run = Preprocess("#if A\nyes\n#endif\n", 2, SHADER_STAGE_VERTEX, nullptr, selfLoop);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.report, "main.shader(1:5) error: macro 'A' expands into itself.\n");

    // Here the loop takes two steps: A holds "B" through Q, and B holds "A" through R.
    const std::vector<std::string> pair = {"Q", "\"B\"", "R", "\"A\"", "A", "Q", "B", "R"};
    run = Preprocess("#if 1\n#include A\n#endif\n", 2, SHADER_STAGE_VERTEX, nullptr, pair);
    EXPECT_FALSE(run.ok);
    // The loop yields no string, so the #include adds a second message. The first points at the
    // operand in column 10, the second at the directive in column 2.
    EXPECT_EQ(run.report, "main.shader(2:10) error: macro 'A' expands into itself.\n"
                          "main.shader(2:2) error: expression must evaluate to a string literal.\n");

    // An alias chain that ends is followed to its end.
    const std::vector<std::string> chain = {"Q", "\"N\"", "N", "4", "A", "Q"};
    // A copies the string "N" from Q, N names a macro with the value 4, and there the chain ends.
    run = Preprocess("#if A == 4\nyes\n#endif\n", 2, SHADER_STAGE_VERTEX, nullptr, chain);
    EXPECT_EQ(run.output, "\nyes\n\n") << run.report;
}

TEST(PreprocessorMacros, ExtraDefinitions)
{
    const struct
    {
        const char* name;
        const char* value;
        const char* text; // the condition "NAME == <text>" must hold; empty for a rejected pair
    } cases[] = {
        {"A", "5", "5"},     {"A", "1.5", "1.5"},        {"A", "0x10", "16"},   {"A", "true", "1"},
        {"A", "false", "0"}, {"A", "_TARGET_HLSL9", ""}, {"A", "UNKNOWN", "0"}, {"A", "-1", ""},
        {"_A", "1", ""},     {"A", "x.y", ""},           {"A", "\"open", ""},   {"A-B", "1", ""},
    };
    for (const auto& c : cases)
    {
        // A rejected pair has no text to compare with, so 0 fills the gap and keeps the condition
        // well formed; the output is not looked at in that case.
        PpRun run = Preprocess(std::string("#if A == ") + (c.text[0] ? c.text : "0") + "\nyes\n#endif\n",
                               SHADER_TARGET_ESSL30, SHADER_STAGE_VERTEX, nullptr, {c.name, c.value});
        if (c.text[0] == 0)
        {
            // This message carries no file position, because the definition comes from the caller
            // and not from a line of the source.
            EXPECT_EQ(run.report, std::string("Error: invalid additional preprocessor definition '") +
                                      c.name + "=" + c.value + "' specified.\n")
                << c.name << "=" << c.value;
            EXPECT_FALSE(run.ok);
        }
        else
        {
            // An unknown name as the value is no error and counts as 0, whereas a negative number
            // or a name with a leading underscore is rejected.
            EXPECT_EQ(run.report, "") << c.name << "=" << c.value;
            EXPECT_EQ(run.output, "\nyes\n\n") << c.name << "=" << c.value;
        }
    }
    // A quoted value is a string literal; an alias takes the value of the macro it names.
    PpRun run = Preprocess("Q B", 2, SHADER_STAGE_VERTEX, nullptr, {"Q", "\"a b\"", "B", "_TARGET"});
    EXPECT_EQ(run.report, "Error: invalid additional preprocessor definition 'B=_TARGET' specified.\n");
    run = Preprocess("Q C", 2, SHADER_STAGE_VERTEX, nullptr, {"Q", "\"a b\"", "N", "7", "C", "N"});
    // N has to stand before C in the list, because C takes over the value that N already has.
    EXPECT_EQ(run.output, "\"a b\" 7");
}

TEST(PreprocessorMacros, Listing)
{
    MessageReport report;
    Preprocessor preprocessor(&report);
    ShaderSource source;
    source.path = "list.shader";
    source.stage = SHADER_STAGE_PIXEL;
    ShaderDescription d;
    StringArray extra;
    extra.Add("COUNT");
    extra.Add("3");
    extra.Add("NAME");
    extra.Add("\"x\"");
    // The last argument asks for the listing of macros, which the other tests leave off.
    ASSERT_TRUE(preprocessor.Preprocess(&d, SHADER_TARGET_GLSL21, source, extra, true));
    // The listing goes into the same report as the messages, so a report can have text without
    // having errors.
    EXPECT_TRUE(report.hasText);
    EXPECT_FALSE(report.hasErrors);
    std::string text = report.text.CStr();
    // Names are padded to the longest one, whose length is 36; a longer built-in name would move
    // the column of values.
    const int width = 36; // _TEXTURE_COORDINATE_AXIS_V_POINTS_UP
    auto line = [&](const char* name, const char* value)
    { return std::string(name) + std::string(width - strlen(name), ' ') + " " + value + "\n"; };
    std::string expected =
        line("_HALF_PI", "1.5707963268f") + line("_PI", "3.1415926536f") + line("_TWO_PI", "6.2831853072f");
    const char* targets[] = {"ESSL20", "ESSL30", "GLSL21", "GLSL31", "HLSL9",
                             "HLSL11", "HLSL12", "PSSL",   "SPIRV"};
    for (int i = 0; i < 9; ++i)
    {
        // Each target is one bit, so ESSL20 is 1, ESSL30 is 2 and SPIRV, the ninth, is 256.
        expected += line((std::string("_TARGET_") + targets[i]).c_str(), std::to_string(1 << i).c_str());
    }
    const char* groups[] = {"ESSL", "GLSL", "HLSL", "PSSL", "SPIRV"};
    for (int i = 0; i < 5; ++i)
    {
        expected += line((std::string("_TARGET_") + groups[i]).c_str(), std::to_string(1 << i).c_str());
    }
    expected += line("_TARGET", "_TARGET_GLSL21") + line("_TARGET_GROUP", "_TARGET_GLSL") +
                line("_TEXTURE_COORDINATE_AXIS_V_POINTS_UP", "1") + line("COUNT", "3") + line("NAME", "x");
    EXPECT_EQ(text, expected);
    // 3 number constants, 9 targets, 5 groups, 3 macros that depend on the chosen target and the 2
    // extra ones make 22.
    EXPECT_EQ(preprocessor.GetMacros().count, 22);
    // The count stops at the 17 fixed macros; the three that depend on the target are not part of
    // it.
    EXPECT_EQ(preprocessor.GetBuiltinCount(), 17);
}

// Adds nothing to the shared fixture but gives the tests that read shader files a group name of
// their own.
class PreprocessorFileTest : public ShaderFileTest
{
};

TEST_F(PreprocessorFileTest, IncludesAreSplicedBetweenMarkers)
{
    ShaderSource source;
    source.path = "res://shaders/include/main.shader";
    ASSERT_TRUE(ShaderXMLHolder().description.sources.count == 0);
    std::string code = "float x;\n#include \"sub/a.h\"\nfloat after = A_VALUE;\n";
    // Macros named like marker letters and path parts leave the markers alone.
    PpRun run = Preprocess(code, SHADER_TARGET_ESSL30, SHADER_STAGE_VERTEX, nullptr,
                           {"f", "1", "res", "2", "shaders", "3", "sub", "4", "h", "5", "include", "6"},
                           "res://shaders/include/main.shader");
    EXPECT_TRUE(run.ok) << run.report;
    EXPECT_EQ(run.output, "float x;\n"
                          "@f \"res://shaders/include/sub/a.h\" 1\n"
                          "@f \"res://shaders/include/b.h\" 1\n"
                          "  \n"
                          "float shared_b;\n"
                          "\n"
                          "@f \"res://shaders/include/sub/a.h\" 2\n"
                          "float in_a = 3;\n"
                          "\n"
                          "\n"
                          "@f \"res://shaders/include/main.shader\" 3\n"
                          "float after = 3;\n");
}

TEST_F(PreprocessorFileTest, IncludeMessagesAndRecursion)
{
    const char* path = "res://shaders/include/main.shader";
    PpRun run = Preprocess("#include \"nothing.h\"\nx\n", 2, 0, nullptr, {}, path);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.report, "res://shaders/include/main.shader(1:2) error: include file was not found.\n");
    // Even a file that was not found leaves its pair of markers, so the lines behind it keep their
    // right numbers.
    EXPECT_EQ(run.output,
              "@f \"res://shaders/include/nothing.h\" 1\n\n@f \"res://shaders/include/main.shader\" 2\nx\n");

    run = Preprocess("#define NAME \"self.h\"\n#include NAME\n", 2, 0, nullptr, {}, path);
    EXPECT_FALSE(run.ok);
    // The operand may be a macro that holds a string. The message is placed in self.h, where the
    // second #include stands, and not in the main source.
    EXPECT_EQ(run.report,
              "res://shaders/include/self.h(1:2) error: include file 'res://shaders/include/self.h' "
              "includes itself.\n");

    run = Preprocess("#include \"loop1.h\"\n", 2, 0, nullptr, {}, path);
    EXPECT_FALSE(run.ok);
    // The recursion goes through two files and is reported where it closes: loop2.h asks for
    // loop1.h, which is still open.
    EXPECT_EQ(run.report,
              "res://shaders/include/loop2.h(2:2) error: include file 'res://shaders/include/loop1.h' "
              "includes itself.\n");

    // The source itself, under another spelling of its path.
    run = Preprocess("#include \"./main.shader\"\n", 2, 0, nullptr, {}, path);
    // Paths are compared by the file they lead to, while the message shows the spelling that was
    // used.
    EXPECT_EQ(run.report, "res://shaders/include/main.shader(1:2) error: include file "
                          "'res://shaders/include/./main.shader' includes itself.\n");

    // A source without a name includes nothing named like it.
    run = Preprocess("#include \"\"\n", 2, 0, nullptr, {}, "");
    EXPECT_EQ(run.report, "(1:2) error: include file was not found.\n");

    // Including one file twice in a row is no recursion.
    run = Preprocess("#include \"b.h\"\n#include \"b.h\"\n", 2, 0, nullptr, {}, path);
    // A file counts as open only until its text ends, so the second #include of b.h finds it
    // closed.
    EXPECT_TRUE(run.ok) << run.report;

    run = Preprocess("#include 5\n#define Q 1\n#include Q\n", 2, 0, nullptr, {}, path);
    // Both lines are reported, so a bad operand does not end the parse, and a macro holding a
    // number is refused like the number itself.
    EXPECT_EQ(
        run.report,
        "res://shaders/include/main.shader(1:2) error: expression must evaluate to a string literal.\n"
        "res://shaders/include/main.shader(3:2) error: expression must evaluate to a string literal.\n");
}

TEST_F(PreprocessorFileTest, MessagesInsideCdataCarryShaderXMLLines)
{
    MessageReport report;
    ShaderXMLHolder holder;
    holder.report = &report;
    ASSERT_TRUE(holder.Load("res://shaders/cdata-lines.xml", false, false)) << report.text.CStr();
    ASSERT_EQ(holder.description.sources.count, 1);
    const ShaderSource& source = holder.description.sources[0];
    EXPECT_EQ(source.line, 10);
    Preprocessor preprocessor(&report);
    EXPECT_FALSE(
        preprocessor.Preprocess(&holder.description, SHADER_TARGET_ESSL30, source, StringArray(), false));
    EXPECT_STREQ(
        report.text.CStr(),
        "res://shaders/cdata-lines.xml(10:13) error: identifiers must not start with an underscore.\n"
        "res://shaders/cdata-lines.xml(11:6) error: include file was not found.\n"
        "res://shaders/cdata-lines.xml(16:5) error: syntax error\n");
}

TEST_F(PreprocessorFileTest, FileTimesOfSourceAndIncludes)
{
    MessageReport report;
    Preprocessor preprocessor(&report);
    // Has to be set before the call, since the times are gathered while the includes are opened.
    preprocessor.trackFileTimes = true;
    ShaderDescription d;
    d.fileTime = 5;
    ShaderSource source;
    source.path = "res://shaders/include/main.shader";
    source.code = "#include \"b.h\"\n";
    source.line = 1;
    ASSERT_TRUE(preprocessor.Preprocess(&d, 1, source, StringArray(), false)) << report.text.CStr();
    cv_file_info_t info = {};
    ASSERT_TRUE(CV_File_GetFileInfo("res://shaders/include/b.h", &info));
    // The result is the newest time of all files involved, so it can be later than that of b.h but
    // not earlier. Being above 5, the time given to the description, it shows that the include was
    // counted.
    EXPECT_GE(preprocessor.GetNewestFileTime(), (int32_t)info.modified);
    EXPECT_GT(preprocessor.GetNewestFileTime(), 5);
}

TEST_F(PreprocessorFileTest, FixtureDefinitionsReachTheConditions)
{
    shadertest::FakeBitmaps bitmaps;
    MessageReport report;
    ShaderXMLHolder holder;
    holder.report = &report;
    ASSERT_TRUE(holder.Load("res://shaders/basic.xml", false, true)) << report.text.CStr();
    ShaderSource source;
    source.path = "res://shaders/basic.vertex";
    source.line = 1;
    // The source is written here and combined with the description loaded from the XML file, so
    // both conditions depend on what the loader stored. They cover definitions of several kinds as
    // well as two of the named arrays.
    source.code = "#if GAMMA && SHADOWS == 16 && LIGHTS == 4\nMODE\n#endif\n"
                  "#if _IS_ARRAY_NODE_DEFINED(\"pixel_textures\", \"albedo\") && "
                  "_IS_ARRAY_NODE_DEFINED(\"vertex_output\", \"outUv\")\nfound\n#endif\n";
    Preprocessor preprocessor(&report);
    ASSERT_TRUE(
        preprocessor.Preprocess(&holder.description, SHADER_TARGET_GLSL31, source, StringArray(), false))
        << report.text.CStr();
    // MODE is replaced by its string value with the quotes, while the four directives leave empty
    // lines.
    EXPECT_STREQ(preprocessor.GetOutput().CStr(), "\n\"fast\"\n\n\nfound\n\n");
}

TEST(PreprocessorDefines, ParseFailures)
{
    // The parser's stack grows to 10000 states and no further.
    std::string deep = "#if " + std::string(12000, '(') + "1" + std::string(12000, ')') + "\n#endif\n";
    PpRun run = Preprocess(deep);
    EXPECT_FALSE(run.ok);
    // The message is searched for without its position, which depends on where the stack runs out.
    EXPECT_NE(run.report.find("error: memory exhausted\n"), std::string::npos) << run.report;
    std::string fits = "#if " + std::string(1000, '(') + "1" + std::string(1000, ')') + "\nyes\n#endif\n";
    run = Preprocess(fits);
    EXPECT_TRUE(run.ok) << run.report;
    EXPECT_EQ(run.output, "\nyes\n\n");

    const struct
    {
        const char* code;
        const char* report;
    } cases[] = {
        {"#include \"open\n", "main.shader(1:10) error: syntax error\n"},
        {"#if 1u\n#endif\n", "main.shader(1:5) error: syntax error\n"},
        {"#if A = 1\n#endif\n", "main.shader(1:7) error: syntax error\n"},
        {"#pragma once\n", "main.shader(1:2) error: syntax error\n"},
        {"# define A (1\n", "main.shader(2:1) error: syntax error\n"},
    };
    for (const auto& c : cases)
    {
        run = Preprocess(c.code);
        EXPECT_FALSE(run.ok) << c.code;
        EXPECT_EQ(run.report, c.report) << c.code;
    }
}

TEST(PreprocessorTokenizerModes, TokensOfEachLine)
{
    // One text covers the cases in turn: a directive, an empty line, plain text, an indented
    // directive, a marker, and a last line without a line break.
    String code("#define A 1.5\n\n  x y\n\t# if defined(A)\n@f \"other.h\" 7\nz\n#endif");
    PreprocessorTokenizer tokenizer;
    tokenizer.Reset();
    SourceView view;
    view.path = "t.shader";
    view.code = &code;
    view.line = 1;
    tokenizer.SetSource(view, true);
    const struct
    {
        int kind;
        int line;
        int column;
        const char* text;
        const char* file;
    } expected[] = {
        {CVSL_HASH, 1, 1, "#", "t.shader"},
        {CVSL_PP_DEFINE, 1, 2, "define", "t.shader"},
        {CVSL_IDENTIFIER, 1, 9, "A", "t.shader"},
        {CVSL_FLOAT_CONSTANT, 1, 11, "1.5", "t.shader"},
        {CVSL_PP_NON_PREPROCESSOR_LINE, 2, 1, "", "t.shader"},
        {CVSL_PP_NON_PREPROCESSOR_LINE, 3, 1, "", "t.shader"},
        {CVSL_HASH, 4, 5, "#", "t.shader"},
        {CVSL_PP_IF, 4, 7, "if", "t.shader"},
        {CVSL_PP_DEFINED, 4, 10, "defined", "t.shader"},
        {CVSL_LEFT_PARENTHESIS, 4, 17, "(", "t.shader"},
        {CVSL_IDENTIFIER, 4, 18, "A", "t.shader"},
        {CVSL_RIGHT_PARENTHESIS, 4, 19, ")", "t.shader"},
        // The marker line is a line like any other, but the next line is line 7 of other.h.
        {CVSL_PP_NON_PREPROCESSOR_LINE, 5, 1, "", "other.h"},
        {CVSL_PP_NON_PREPROCESSOR_LINE, 7, 1, "", "other.h"},
        {CVSL_HASH, 8, 1, "#", "other.h"},
        {CVSL_PP_ENDIF, 8, 2, "endif", "other.h"},
        {CVSL_END_OF_TEXT, 8, 7, "", "other.h"},
        {CVSL_END_OF_TEXT, 8, 7, "", "other.h"},
    };
    for (const auto& e : expected)
    {
        // A line that is not a directive comes back as one token with empty text at column 1,
        // whatever it contains. In directive lines the words and values come singly, and a tab
        // before the hash puts it in column 5.
        Token token;
        token.Preset();
        tokenizer.NextToken(token);
        EXPECT_EQ(token.kind, e.kind) << e.text << " line " << e.line;
        EXPECT_EQ(token.line, e.line) << e.text;
        EXPECT_EQ(token.column, e.column) << e.text;
        EXPECT_STREQ(token.text, e.text);
        EXPECT_STREQ(tokenizer.GetFileName().CStr(), e.file) << e.text;
        if (e.kind == CVSL_PP_NON_PREPROCESSOR_LINE)
        {
            EXPECT_EQ(tokenizer.GetLineMode(), 2);
        }
    }
}
