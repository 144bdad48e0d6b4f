#include <gtest/gtest.h>

#include <string>

#include "ParserTestSupport.h"

using namespace ShaderTool;
using ShaderToolTest::ParseRun;

namespace
{

// The last statement of the last function's body, dumped.
std::string LastStatement(const ParseRun& run)
{
    const Compound* root = run.parser.root;
    if (root == nullptr || root->children.count == 0)
    {
        return "(no root)";
    }
    const Node* last = root->children[root->children.count - 1];
    if (last->nodeClass != NodeClass::FunctionDeclaration)
    {
        return "(no function)";
    }
    const Function* function = static_cast<const Function*>(last);
    if (function->children.count < 2)
    {
        return "(no body)";
    }
    const Compound* body = static_cast<const Compound*>(function->children[1]);
    if (body->children.count == 0)
    {
        return "(empty body)";
    }
    return DumpSyntaxTree(body->children[body->children.count - 1]).CStr();
}

struct MessageCase
{
    const char* source;
    const char* messages;
    int result;
    int stage;
};

void ExpectMessages(const MessageCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        ParseRun run;
        int result = run.Run(cases[i].source, cases[i].stage);
        EXPECT_EQ(run.Messages(), cases[i].messages) << cases[i].source;
        EXPECT_EQ(result, cases[i].result) << cases[i].source;
        EXPECT_EQ(run.parser.ok, cases[i].messages[0] == 0) << cases[i].source;
    }
}

} // namespace

TEST(ShaderGrammar, SyntaxErrorsStopAtTheLookAhead)
{
    const MessageCase cases[] = {
        // No external declaration at all: the error is at the end of the input.
        {"", "test.shader(1:1) error: syntax error\n", 1, STAGE_PIXEL},
        {"\n\n  ", "test.shader(3:3) error: syntax error\n", 1, STAGE_PIXEL},
        // A parenthesised pair is no comma expression, nor are two expressions in one statement.
        {"void main() { float a; float b; float c = (a, b); }", "test.shader(1:45) error: syntax error\n", 1,
         STAGE_PIXEL},
        {"void main() { float a; a = 1.0, a = 2.0; }", "test.shader(1:31) error: syntax error\n", 1,
         STAGE_PIXEL},
        // Only the first declarator may carry an array specifier; a list needs one.
        {"void main() { int a, b[3]; }", "test.shader(1:23) error: syntax error\n", 1, STAGE_PIXEL},
        {"void main() { float x = { 1.0 }; }", "test.shader(1:25) error: syntax error\n", 1, STAGE_PIXEL},
        // A reserved word: the tokenizer's message, then the syntax error at the same word.
        {"void main() { float x = switch; }",
         "test.shader(1:25) error: 'switch' is a reserved word.\ntest.shader(1:25) error: syntax error\n", 1,
         STAGE_PIXEL},
        // Characters that start no token, strings and unterminated strings are tokens no rule accepts.
        {"void main() { $ }", "test.shader(1:15) error: syntax error\n", 1, STAGE_PIXEL},
        {"void main() { \"text\"; }", "test.shader(1:15) error: syntax error\n", 1, STAGE_PIXEL},
        {"void main() { # }", "test.shader(1:15) error: syntax error\n", 1, STAGE_PIXEL},
        // The first error ends the parse: nothing after it is reported.
        {"void main() { float x = ; y = 1; }", "test.shader(1:25) error: syntax error\n", 1, STAGE_PIXEL},
        // A structure name once declared is a type, so it cannot be declared again.
        {"struct S { float a; }; struct S { float b; }; void main() { }",
         "test.shader(1:31) error: syntax error\n", 1, STAGE_PIXEL},
    };
    ExpectMessages(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(ShaderGrammar, SyntaxErrorsFollowLineMarkers)
{
    ParseRun run;
    std::string source = "void f() { }\n@f \"lib/common.inc\" 1\nfloat g()\n{\n  return 1.0 2.0;\n}\n";
    EXPECT_EQ(run.Run(source), 1);
    EXPECT_EQ(run.Messages(), "lib/common.inc(3:14) error: syntax error\n");
}

TEST(ShaderGrammar, DeepNestingExhaustsTheStacks)
{
    std::string nested(9000, '(');
    nested += "1.0";
    nested += std::string(9000, ')');
    ParseRun deep;
    EXPECT_EQ(deep.Run("void main() { float x = " + nested + "; }"), 0);
    EXPECT_EQ(deep.Messages(), "");

    std::string tooDeep(10001, '(');
    tooDeep += "1.0";
    tooDeep += std::string(10001, ')');
    ParseRun run;
    EXPECT_EQ(run.Run("void main() { float x = " + tooDeep + "; }"), 2);
    // The stacks hold 10000 entries; the look-ahead when they run out is the parenthesis that does not fit.
    EXPECT_EQ(run.Messages(), "test.shader(1:10017) error: memory exhausted\n");
    EXPECT_FALSE(run.parser.ok);
}

TEST(ShaderGrammar, ActionMessagesDoNotStopTheParse)
{
    const MessageCase cases[] = {
        {"void main() { discard; float y = z; }",
         "test.shader(1:15) error: expression is only allowed in pixel shader.\n"
         "test.shader(1:34) error: undeclared identifier 'z'.\n"
         "test.shader(1:32) error: no operator '=' matches the operands.\n",
         0, STAGE_VERTEX},
        {"void main() { int a[]; int b[0]; int c[] = { 1, 2 }; }",
         "test.shader(1:19) error: array size is required when the initializer list is omitted.\n"
         "test.shader(1:28) error: array size must be larger than 0.\n",
         0, STAGE_PIXEL},
        {"void main() { float x = 1.0; if (x) { } while (x) { } do { } while (x); for (; x; ) { } }",
         "test.shader(1:21) error: expression must be a boolean expression.\n"
         "test.shader(1:21) error: expression must be a boolean expression.\n"
         "test.shader(1:21) error: expression must be a boolean expression.\n"
         "test.shader(1:21) error: expression must be a boolean expression.\n",
         0, STAGE_PIXEL},
        {"void main() { float x = 1.0; void g(); }",
         "test.shader(1:36) error: local function declarations are not allowed.\n", 0, STAGE_PIXEL},
    };
    ExpectMessages(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(ShaderGrammar, ArraySizesReadIntegersAsTheLanguageDoes)
{
    ParseRun run;
    EXPECT_EQ(run.Run("float a[0x10]; float b[010]; float c[16]; void main() { }"), 0);
    EXPECT_EQ(run.Messages(), "");
    std::string dump = run.Dump();
    EXPECT_NE(dump.find("Variable a : float[16]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Variable b : float[8]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Variable c : float[16]"), std::string::npos) << dump;

    ParseRun huge;
    huge.Run("float a[4294967296]; void main() { }");
    EXPECT_EQ(huge.Messages(), "test.shader(1:7) error: array size must be larger than 0.\n");

    // Only a plain integer literal sizes an array.
    ParseRun suffixed;
    EXPECT_EQ(suffixed.Run("float a[16u]; void main() { }"), 1);
    EXPECT_EQ(suffixed.Messages(), "test.shader(1:9) error: syntax error\n");
}

TEST(ShaderGrammar, PrecedenceAndAssociativity)
{
    const char* declarations = "void main() { float x; float y; float z; float w; bool b; int i; ";
    struct
    {
        const char* statement;
        const char* tree;
    } cases[] = {
        {"x = y = z;", "Operator = : float @1:68\n"
                       "  Variable x : float @1:21\n"
                       "  Operator = : float @1:72\n"
                       "    Variable y : float @1:30\n"
                       "    Variable z : float @1:39\n"},
        {"x = b ? y : z = w;", "Operator = : float @1:68\n"
                               "  Variable x : float @1:21\n"
                               "  Operator ? : float @1:72\n"
                               "    Variable b : bool @1:56\n"
                               "    Operator : : float @1:76\n"
                               "      Variable y : float @1:30\n"
                               "      Operator = : float @1:80\n"
                               "        Variable z : float @1:39\n"
                               "        Variable w : float @1:48\n"},
        {"x = x - y - z;", "Operator = : float @1:68\n"
                           "  Variable x : float @1:21\n"
                           "  Operator - : float @1:76\n"
                           "    Operator - : float @1:72\n"
                           "      Variable x : float @1:21\n"
                           "      Variable y : float @1:30\n"
                           "    Variable z : float @1:39\n"},
        {"x = -x * y;", "Operator = : float @1:68\n"
                        "  Variable x : float @1:21\n"
                        "  Operator * : float @1:73\n"
                        "    Operator - : float @1:70\n"
                        "      Variable x : float @1:21\n"
                        "    Variable y : float @1:30\n"},
        {"i = i + i << i;", "Operator = : int @1:68\n"
                            "  Variable i : int @1:63\n"
                            "  Operator << : int @1:76\n"
                            "    Operator + : int @1:72\n"
                            "      Variable i : int @1:63\n"
                            "      Variable i : int @1:63\n"
                            "    Variable i : int @1:63\n"},
        {"b = i < i == i > i && !b || b;", "Operator = : bool @1:68\n"
                                           "  Variable b : bool @1:56\n"
                                           "  Operator || : bool @1:91\n"
                                           "    Operator && : bool @1:85\n"
                                           "      Operator == : bool @1:76\n"
                                           "        Operator < : bool @1:72\n"
                                           "          Variable i : int @1:63\n"
                                           "          Variable i : int @1:63\n"
                                           "        Operator > : bool @1:81\n"
                                           "          Variable i : int @1:63\n"
                                           "          Variable i : int @1:63\n"
                                           "      Operator ! : bool @1:88\n"
                                           "        Variable b : bool @1:56\n"
                                           "    Variable b : bool @1:56\n"},
        {"i = i | i ^ i & ~i;", "Operator = : int @1:68\n"
                                "  Variable i : int @1:63\n"
                                "  Operator | : int @1:72\n"
                                "    Variable i : int @1:63\n"
                                "    Operator ^ : int @1:76\n"
                                "      Variable i : int @1:63\n"
                                "      Operator & : int @1:80\n"
                                "        Variable i : int @1:63\n"
                                "        Operator ~ : int @1:82\n"
                                "          Variable i : int @1:63\n"},
    };
    for (const auto& c : cases)
    {
        ParseRun run;
        EXPECT_EQ(run.Run(std::string(declarations) + c.statement + " }"), 0) << c.statement;
        EXPECT_EQ(run.Messages(), "") << c.statement;
        EXPECT_EQ(LastStatement(run), c.tree) << c.statement;
    }
}

TEST(ShaderGrammar, ElseBelongsToTheNearestIf)
{
    ParseRun run;
    EXPECT_EQ(run.Run("void main() { bool a; bool b; float x; if (a) if (b) x = 1.0; else x = 2.0; }"), 0);
    EXPECT_EQ(LastStatement(run), "If @0:0\n"
                                  "  condition: Variable a : bool @1:20\n"
                                  "  then: If @0:0\n"
                                  "    condition: Variable b : bool @1:28\n"
                                  "    then: Operator = : float @1:56\n"
                                  "      Variable x : float @1:37\n"
                                  "      Literal 1.0f : float constant @1:58\n"
                                  "    else: Operator = : float @1:70\n"
                                  "      Variable x : float @1:37\n"
                                  "      Literal 2.0f : float constant @1:72\n");

    // An empty then-branch becomes an empty block; an empty else-branch stays absent.
    ParseRun empty;
    EXPECT_EQ(empty.Run("void main() { bool a; if (a) ; else ; }"), 0);
    EXPECT_EQ(LastStatement(empty), "If @0:0\n"
                                    "  condition: Variable a : bool @1:20\n"
                                    "  then: Block @0:0\n");
}

TEST(ShaderGrammar, CallsAndConstructors)
{
    ParseRun run;
    EXPECT_EQ(run.Run("float f(float a, float b) { return a; } void main() { float a; float b; "
                      "float3 v = float3(1.0, 2.0, f(a, b)); }"),
              0);
    EXPECT_EQ(run.Messages(), "");
    EXPECT_EQ(LastStatement(run), "Declarations float3 @0:0\n"
                                  "  Operator = : float3 @1:82 declaration\n"
                                  "    Variable v : float3 @1:80\n"
                                  "    Call float3 code=103 : float3 intrinsic @1:90\n"
                                  "      Literal 1.0f : float constant @1:91\n"
                                  "      Literal 2.0f : float constant @1:96\n"
                                  "      Call f : float @1:102\n"
                                  "        Variable a : float @1:61\n"
                                  "        Variable b : float @1:70\n");

    // float3() is a constructor call that no overload accepts.
    ParseRun noArguments;
    noArguments.Run("void main() { float3 v = float3(); }");
    EXPECT_EQ(noArguments.Messages(),
              "test.shader(1:32) error: no instance of function 'float3' matches the argument list.\n"
              "test.shader(1:24) error: no operator '=' matches the operands.\n");
}

TEST(ShaderGrammar, DeclarationShapes)
{
    ParseRun both;
    EXPECT_EQ(both.Run("struct S { float a; } s, t; void main() { }"), 0);
    EXPECT_EQ(both.Messages(), "");
    EXPECT_EQ(both.Dump(), "List @0:0\n"
                           "  List @0:0\n"
                           "    Struct S @0:0\n"
                           "      Variable a : float @0:0\n"
                           "    Declarations S @0:0\n"
                           "      Variable s : S @1:23\n"
                           "      Variable t : S @1:26\n"
                           "  Function main : void signature=main, defined @1:38\n"
                           "    body: Block @0:0\n");

    ParseRun structOnly;
    EXPECT_EQ(structOnly.Run("struct S { float a, b; int c; }; void main() { }"), 0);
    EXPECT_EQ(structOnly.Dump(), "List @0:0\n"
                                 "  Struct S @0:0\n"
                                 "    Variable a : float @0:0\n"
                                 "    Variable b : float @0:0\n"
                                 "    Variable c : int @0:0\n"
                                 "  Function main : void signature=main, defined @1:43\n"
                                 "    body: Block @0:0\n");

    // With an initializer no structure record is made; the structure is declared all the same.
    ParseRun initialized;
    EXPECT_EQ(initialized.Run("struct S { float a; } s = t; void main() { S u; }"), 0);
    EXPECT_EQ(initialized.Messages(), "test.shader(1:27) error: undeclared identifier 't'.\n"
                                      "test.shader(1:23) error: initializer of a global variable must be a "
                                      "constant expression.\n"
                                      "test.shader(1:25) error: no operator '=' matches the operands.\n");
    EXPECT_EQ(initialized.parser.root->children[0]->nodeClass, NodeClass::Compound);
    EXPECT_EQ(static_cast<Compound*>(initialized.parser.root->children[0])->code, NODE_DECLARATION_LIST);
}

TEST(ShaderGrammar, LoopsAndScopes)
{
    ParseRun run;
    EXPECT_EQ(run.Run("void main() { for (;;) { } }"), 0);
    EXPECT_EQ(LastStatement(run), "Loop for @0:0\n"
                                  "  init: (none)\n"
                                  "  condition: (none)\n"
                                  "  step: (none)\n"
                                  "  body: Block @0:0\n");

    // The declared condition lives in the loop's scope only.
    ParseRun declared;
    EXPECT_EQ(declared.Run("void main() { while (int i = 1) { i = 2; } i = 3; }"), 0);
    EXPECT_EQ(declared.Messages(), "test.shader(1:44) error: undeclared identifier 'i'.\n"
                                   "test.shader(1:46) error: expression must be a modifiable l-value.\n");

    ParseRun loops;
    EXPECT_EQ(
        loops.Run("void main() { int n = 0; for (int i = 0; i < 4; i++) n += i; do n--; while (n > 0); }"),
        0);
    EXPECT_EQ(loops.Messages(), "");
    std::string dump = loops.Dump();
    EXPECT_NE(dump.find("Loop for @0:0\n"
                        "        init: Declarations int @0:0\n"
                        "          Operator = : int @1:37 declaration\n"
                        "            Variable i : int @1:35\n"
                        "            Literal 0 : int constant @1:39\n"
                        "        condition: Operator < : bool @1:44\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("Loop do-while @0:0\n"
                        "        condition: Operator > : bool @1:79\n"),
              std::string::npos)
        << dump;
}
