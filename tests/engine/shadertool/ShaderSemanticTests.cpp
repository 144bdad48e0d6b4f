// Messages of the semantic actions: declarations, expressions, the function checks and the stage interface.
#include <gtest/gtest.h>

#include <string>

#include "ParserTestSupport.h"
#include "shadertool/ShaderDescription.h"

using namespace ShaderTool;
using ShaderToolTest::ParseRun;

namespace
{

// One shader source with the complete text it must report, in order. An empty string means the
// source must parse without any message. Cases that name no stage run as pixel shaders.
struct MessageCase
{
    const char* source;
    const char* messages;
    int stage = STAGE_PIXEL;
};

// Runs a table of cases and compares the whole message text, so an extra, missing or reordered
// message fails the case. The source is streamed into each failure because the loop index would
// not tell which case broke.
void ExpectMessages(const MessageCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // A new ParseRun per case keeps symbols, functions and messages of one source from
        // reaching the next.
        ParseRun run;
        // The result is 0 even for the cases with messages: a semantic error is recorded and the
        // parse goes on. That is why one source can report several errors.
        EXPECT_EQ(run.Run(cases[i].source, cases[i].stage), 0) << cases[i].source;
        EXPECT_EQ(run.Messages(), cases[i].messages) << cases[i].source;
        // Ties the error flag to the text: it must be set exactly when a message is expected.
        EXPECT_EQ(run.report.hasErrors, cases[i].messages[0] != 0) << cases[i].source;
    }
}

// Finds a fragment of a dump. The first line of a fragment may match at a deeper indentation,
// because its leading spaces can be the tail of a longer run; later lines follow a newline, so
// their indentation is compared exactly.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

// Covers redeclarations, misplaced qualifiers, invalid types and initializers of structs,
// functions and variables. Names can't be hidden by inner scopes: a local that repeats a global or
// a parameter is a redeclaration, even inside a nested block.
TEST(ShaderDeclarations, Messages)
{
    // Positions are line:column counted from 1. Function errors point at the opening parenthesis,
    // so the second f in "void f(); void f();" is at 17; variables are reported at their name, and
    // a bare type or misplaced struct at the closing semicolon. In the first case the duplicate
    // 'a' is dropped and the float one stays, so "float f = s.a" passes and just the int
    // initializer fails, at its '=' in column 71.
    const MessageCase cases[] = {
        {"struct S { float a; int a; }; void main() { S s; float f = s.a; int i = s.a; }",
         "test.shader(1:25) error: struct 'S' already has member 'a'.\n"
         "test.shader(1:71) error: no operator '=' matches the operands.\n"},
        // Only a structure nested in its own namesake reaches the redeclaration check: the outer name was
        // read before the inner one became a type.
        {"struct A { struct A { float x; } b; }; void main() { }",
         "test.shader(1:8) error: struct 'A' already has a declaration.\n"},
        {"int main() { return 0; }", "test.shader(1:9) error: main() must be defined only and can not have "
                                     "overloads.\n"
                                     "test.shader(1:14) error: returning from main() is not allowed.\n"},
        {"void main(float x) { }", "test.shader(1:10) error: main() must be defined only and can not have "
                                   "overloads.\n"},
        {"void main(); void main() { }",
         "test.shader(1:10) error: main() must be defined only and can not have "
         "overloads.\n"},
        {"void f(); void f(); void main() { }", "test.shader(1:17) error: function 'f' already has a "
                                                "declaration.\n"},
        {"void f() { } void f() { } void main() { }", "test.shader(1:20) error: function 'f' already has a "
                                                      "definition.\n"},
        {"void f(); void f() { } void main() { }", ""},
        // A prototype with a built-in's signature is a redeclaration; a definition of it is accepted.
        {"float abs(float x); void main() { }", "test.shader(1:10) error: function 'abs' already has a "
                                                "declaration.\n"},
        {"float abs(float x) { return x; } void main() { float y = abs(1.0); }", ""},
        {"float4 f(const float x) { return float4(x, x, x, x); } void main() { }",
         "test.shader(1:22) error: 'const' is not allowed in function declarations.\n"},
        {"const float f() { return 1.0; } void main() { }",
         "test.shader(1:14) error: 'const' is not allowed in function declarations.\n"},
        {"void f(void x) { } void g(void) { } void main() { }",
         "test.shader(1:13) error: invalid type specifier.\ntest.shader(1:27) error: invalid type "
         "specifier.\n"},
        // The parameter also collides with the global interface variable; input is only main's.
        {"void f(float texture) { } void g(float input) { } void main() { }",
         "test.shader(1:14) error: parameter can not have the same name as built-in variable 'texture'.\n"
         "test.shader(1:14) error: symbol 'texture' already has a declaration.\n"},
        {"float output; void main() { }",
         "test.shader(1:7) error: variable can not have the same name as built-in variable 'output'.\n"},
        {"void v; void main() { }", "test.shader(1:6) error: invalid type specifier.\n"},
        {"float f(float x) { return x; } float g = f(1.0); void main() { }",
         "test.shader(1:38) error: initializer of a global variable must be a constant expression.\n"},
        {"const float c = 1.0; float g = c * 2.0; void main() { }", ""},
        {"const float c[2] = { 1.0, 2.0 }; void main() { }",
         "test.shader(1:13) error: 'const' is not allowed in array declarations.\n"},
        {"const float c; void main() { }",
         "test.shader(1:13) error: 'const' variable must be initialized.\n"},
        {"float x; void main() { { float x; } }", "test.shader(1:32) error: symbol 'x' already has a "
                                                  "declaration.\n"},
        {"void f(float a) { float a; } void main() { }",
         "test.shader(1:25) error: symbol 'a' already has a declaration.\n"},
        {"float; void main() { }", "test.shader(1:6) error: invalid declaration.\n"},
        {"void main() { struct S { float a; }; }",
         "test.shader(1:36) error: structs must be declared in global scope.\n"},
        {"const struct S { float a; }; void main() { }",
         "test.shader(1:28) error: qualifiers are not allowed in struct declarations.\n"},
    };
    // The count comes from the array itself, so a case can be added without touching this line.
    ExpectMessages(cases, sizeof(cases) / sizeof(cases[0]));
}

// Pins the whole tree for three global declarations. The const c may be used as a constant in
// later initializers, while g stays a plain float although its initializer is a literal.
TEST(ShaderDeclarations, ConstantsAndDeclarationRecords)
{
    ParseRun run;
    EXPECT_EQ(run.Run("const float c = 1.0; float g = 2; float h[] = { 1.0, c }; void main() { }"), 0);
    EXPECT_EQ(run.Messages(), "");
    // Variable nodes show where the variable was declared, not where it is used: c inside the list
    // of h prints 1:13, its declaration. The unsized h takes the size 2 from its list. A literal
    // written as a float keeps its text (1.0f), while the int 2 converted for g prints as
    // 2.000000f. Grouping nodes have no position and print 0:0.
    EXPECT_EQ(run.Dump(), "List @0:0\n"
                          "  Declarations float const constant @0:0\n"
                          "    Operator = : float const constant @1:15 declaration\n"
                          "      Variable c : float const constant @1:13\n"
                          "      Literal 1.0f : float constant @1:17\n"
                          "  Declarations float @0:0\n"
                          "    Operator = : float @1:30 declaration\n"
                          "      Variable g : float @1:28\n"
                          "      Literal 2.000000f : float constant @1:32\n"
                          "  Declarations float[2] @0:0\n"
                          "    Operator = : float[2] @1:45 declaration\n"
                          "      Variable h : float[2] @1:41\n"
                          "      List : float[2] constant @0:0\n"
                          "        Literal 1.0f : float constant @1:49\n"
                          "        Variable c : float const constant @1:13\n"
                          "  Function main : void signature=main, defined @1:68\n"
                          "    body: Block @0:0\n");
}

// Covers l-values, swizzles, calls, constant initializers and the argument rules of some
// intrinsics. A failed inner expression usually makes the enclosing assignment fail too, so many
// cases expect a second message for a single mistake.
TEST(ShaderExpressions, Messages)
{
    // Messages come out from the inside outward. For "float x = g(1.0)" the unknown function is
    // reported first, at its parenthesis in column 26, then the '=' in column 23 which has no
    // usable right side. A swizzle that repeats a component can be read but not assigned, so "v.xx
    // = ..." fails while "v.xy = ..." passes. A bad const initializer is reported at the
    // initializer, whereas a bad initializer of a plain global is reported at the variable's name.
    const MessageCase cases[] = {
        {"void main() { float2 v; float a; v.xx = float2(a, a); v.xy = float2(a, a); a = v.xx.x; v.x = a; }",
         "test.shader(1:39) error: expression must be a modifiable l-value.\n"},
        // Invalid swizzles and missing members say nothing at the access; the use of the value fails.
        {"void main() { float2 v; float3 w; w = v.xz; }",
         "test.shader(1:37) error: no operator '=' matches the operands.\n"},
        {"void main() { float3 v; float3 w; w = v.xg; w = v.xyzwx; float f; f = f.x; }",
         "test.shader(1:37) error: no operator '=' matches the operands.\n"
         "test.shader(1:47) error: no operator '=' matches the operands.\n"
         "test.shader(1:69) error: no operator '=' matches the operands.\n"},
        {"struct S { float a; }; void main() { S s; float y = s.missing; }",
         "test.shader(1:51) error: no operator '=' matches the operands.\n"},
        {"float f() { return 1.0; } void main() { float x; const float c = 1.0; 1.0 = x; c = 1.0; f().x = "
         "1.0; }",
         "test.shader(1:75) error: expression must be a modifiable l-value.\n"
         "test.shader(1:82) error: expression must be a modifiable l-value.\n"
         "test.shader(1:95) error: expression must be a modifiable l-value.\n"},
        // A failed member access has type none, so it is no l-value either.
        {"void main() { float4 v; v.q = 1.0; }", "test.shader(1:29) error: expression must be a modifiable "
                                                 "l-value.\n"},
        // Increments, decrements and bitwise assignments write their operand, so they need an l-value too.
        {"void main() { const int c = 1; int i; c++; 1++; --c; i++; c |= 1; i <<= 1; c ^= 2; }",
         "test.shader(1:40) error: expression must be a modifiable l-value.\n"
         "test.shader(1:45) error: expression must be a modifiable l-value.\n"
         "test.shader(1:49) error: expression must be a modifiable l-value.\n"
         "test.shader(1:61) error: expression must be a modifiable l-value.\n"
         "test.shader(1:78) error: expression must be a modifiable l-value.\n"},
        {"void main() { float x = g(1.0); }",
         "test.shader(1:26) error: undeclared function 'g'.\n"
         "test.shader(1:23) error: no operator '=' matches the operands.\n"},
        {"float g(float a) { return a; } void main() { float x = g(1.0, 2.0); }",
         "test.shader(1:57) error: no instance of function 'g' matches the argument list.\n"
         "test.shader(1:54) error: no operator '=' matches the operands.\n"},
        {"void main() { float x = y; }", "test.shader(1:25) error: undeclared identifier 'y'.\n"
                                         "test.shader(1:23) error: no operator '=' matches the operands.\n"},
        {"const float a = 1.0; const float b = a * 2.0; const int4 v = int4(1, 2, 3, 4); void main() { }",
         ""},
        {"const float c = sin(1.0); void main() { }",
         "test.shader(1:20) error: initializer of 'const' variable must be a constant expression.\n"},
        {"const uint2 w = uint2(1u, 2u); void main() { }",
         "test.shader(1:22) error: initializer of 'const' variable must be a constant expression.\n"},
        {"void main() { float3 v; v = v * 2; bool b = v; float s = !v.x; }",
         "test.shader(1:43) error: no operator '=' matches the operands.\n"
         "test.shader(1:58) error: no operator '!' matches the operands.\n"
         "test.shader(1:56) error: no operator '=' matches the operands.\n"},
        {"void main() { uint3 t = loadIndices(buffers.triangles, 0u); }",
         "test.shader(1:36) error: the first "
         "argument of loadIndices() must be a "
         "buffer of type 'INDEX'.\n",
         STAGE_CLOSEST_HIT},
        {"void main() { uint3 t = loadIndices(buffers.indices, 0u); uint3 u = buffers.indices[0]; "
         "uint3 w = loadIndices(buffers.mesh_indices[1], 2u); }",
         "test.shader(1:84) error: buffers of type 'INDEX' must be accessed via loadIndices() only.\n",
         STAGE_CLOSEST_HIT},
        {"void main() { uint flags = 0u; trace(0u, 255u, 0u, 0u, float3(0.0, 0.0, 0.0), 0.0, "
         "float3(0.0, 0.0, 1.0), 100.0, flags); trace(0u, 255u, 0u, 0u, float3(0.0, 0.0, 0.0), 0.0, "
         "float3(0.0, 0.0, 1.0), 100.0, 0u); }",
         "test.shader(1:37) error: the last argument of trace() must be a literal.\n", STAGE_RAY_GENERATION},
    };
    ExpectMessages(cases, sizeof(cases) / sizeof(cases[0]));
}

// Checks that conversions appear as nodes in the tree, so a consumer of the tree sees the
// converted value. All statements share one source, so an edit to it shifts the columns expected
// below.
TEST(ShaderExpressions, ImplicitConversionsAreWrittenIntoTheTree)
{
    ParseRun run;
    EXPECT_EQ(
        run.Run(
            "float f(float x) { return x; } void main() { int i = 3; uint u = 1; float x = 1; float y = i; "
            "float z = f(i); float w = y * 2; x = 0x10 + u; }"),
        0);
    EXPECT_EQ(run.Messages(), "");
    std::string dump = run.Dump();
    // int to uint needs nothing.
    EXPECT_TRUE(Contains(dump, "        Operator = : uint @1:64 declaration\n"
                               "          Variable u : uint @1:62\n"
                               "          Literal 1 : int constant @1:66\n"))
        << dump;
    // A literal is rewritten as a float; any other value is wrapped in a float constructor of type none,
    // at the value's position (for a variable, where it was declared).
    EXPECT_TRUE(Contains(dump, "          Variable x : float @1:75\n"
                               "          Literal 1.000000f : float constant @1:79\n"))
        << dump;
    // i was declared at 1:50 and is used at 1:92; the constructor wrapped around it takes the
    // former position.
    EXPECT_TRUE(Contains(dump, "          Variable y : float @1:88\n"
                               "          Call float code=101 : none intrinsic @1:50\n"
                               "            Variable i : int @1:50\n"))
        << dump;
    // Arguments are converted like initializers: f takes a float, so i is wrapped inside the call.
    // The call itself sits at its parenthesis, column 106.
    EXPECT_TRUE(Contains(dump, "          Call f : float @1:106\n"
                               "            Call float code=101 : none intrinsic @1:50\n"))
        << dump;
    // The 2 in "y * 2" is rewritten in place, since operator operands follow the same literal rule
    // as initializers.
    EXPECT_TRUE(Contains(dump, "            Literal 2.000000f : float constant @1:125\n")) << dump;
    // The first entry of "+" accepting int and uint is uint + uint; the uint sum then converts to float.
    EXPECT_TRUE(Contains(dump, "      Operator = : float @1:130\n"
                               "        Variable x : float @1:75\n"
                               "        Call float code=101 : none intrinsic @1:137\n"
                               "          Operator + : uint @1:137\n"
                               "            Literal 0x10 : int constant @1:132\n"
                               "            Variable u : uint @1:62\n"))
        << dump;
}

// Checks the types and positions of swizzles and index expressions, then looks into the node list
// for what the dump can't show: which record an access refers to and what remains of an access
// that failed.
TEST(ShaderExpressions, MembersSwizzlesAndIndexing)
{
    ParseRun run;
    EXPECT_EQ(run.Run("void main() { float4 v; float a[3]; float2 s = v.zx; v.wx = s; float f = a[1] + v[2]; "
                      "float2 r = v.rr; }"),
              0);
    EXPECT_EQ(run.Messages(), "");
    std::string dump = run.Dump();
    // A member node sits at its dot, column 49, and its type follows from the number of letters:
    // two components of a float4 give a float2.
    EXPECT_TRUE(Contains(dump, "          Member .zx : float2 @1:49\n"
                               "            Variable v : float4 @1:22\n"))
        << dump;
    // An array element keeps the array's type without the size; a vector element comes from the table.
    EXPECT_TRUE(Contains(dump, "          Operator + : float @1:79\n"
                               "            Operator [] : float @1:75\n"
                               "              Variable a : float[3] @1:31\n"
                               "              Literal 1 : int constant @1:76\n"
                               "            Operator [] : float @1:82\n"))
        << dump;
    // Reading a repeated component is legal and gives no message; the node just carries a mark for
    // it.
    EXPECT_TRUE(Contains(dump, "          Member .rr : float2 @1:99 repeats-component\n")) << dump;

    // Each access makes its own member record, in no scope; the object is the declaring record itself.
    const Variable* declared = run.parser.symbols.Find("v");
    EXPECT_EQ(declared, nullptr); // main's scope is closed after the parse
    int memberRecords = 0;
    // Walks the parser's flat node list instead of the tree, so nested accesses are found without
    // following child pointers.
    for (Node* node : run.parser.nodes)
    {
        // The class must be tested before the cast: static_cast checks nothing, and the list holds
        // nodes of other classes too.
        if (node->nodeClass == NodeClass::Expression && static_cast<Expression*>(node)->code == OP_MEMBER)
        {
            ++memberRecords;
            const Expression* member = static_cast<Expression*>(node);
            // An assertion, not an expectation, because the next lines cast this operand to
            // Variable.
            ASSERT_EQ(member->left->nodeClass, NodeClass::Variable);
            EXPECT_STREQ(static_cast<const Variable*>(member->left)->name.CStr(), "v");
            EXPECT_EQ(member->left->line, 1);
            // Column 22 is where v is declared, which shows that the access points at that
            // declaration and not at a copy made at the place of use.
            EXPECT_EQ(member->left->column, 22);
        }
    }
    // v.zx, v.wx and v.rr make three. a[1] and v[2] are index operators and don't count.
    EXPECT_EQ(memberRecords, 3);

    // Both operands of a failed access are the placeholder, and a reference to a const member is const.
    ParseRun failed;
    failed.Run("void main() { float4 v; float f = v.q; }");
    // Path to the failed initializer: main is the first child of the root, its body is the
    // function's second child, and the declaration of f is the second entry of that body, after
    // the one of v.
    const Compound* body = static_cast<const Compound*>(
        static_cast<const Function*>(failed.parser.root->children[0])->children[1]);
    const Compound* declaration = static_cast<const Compound*>(body->children[1]);
    const Expression* assignment = static_cast<const Expression*>(declaration->children[0]);
    // The '=' found no matching operator because v.q has no usable type, so its node stays in the
    // tree without a left operand. Code that walks a tree with errors must expect null here.
    EXPECT_EQ(assignment->left, nullptr);
    ASSERT_EQ(failed.parser.nodes.count > 0, true);
    // Without this flag the loop would pass even if no member node had been created.
    bool foundPlaceholderAccess = false;
    for (Node* node : failed.parser.nodes)
    {
        if (node->nodeClass == NodeClass::Expression && static_cast<Expression*>(node)->code == OP_MEMBER)
        {
            // Compared by address: the placeholder is one node owned by the parser and stands in
            // for both operands, so they are not null as in the assignment above.
            EXPECT_EQ(static_cast<Expression*>(node)->left, failed.parser.placeholder);
            EXPECT_EQ(static_cast<Expression*>(node)->right, failed.parser.placeholder);
            foundPlaceholderAccess = true;
        }
    }
    EXPECT_TRUE(foundPlaceholderAccess);
}

// Covers return types, array initializers and the checks that run after a parse without errors:
// undefined prototypes, a missing main() and unset vertex outputs. Those last checks have no place
// in the source to point at when they concern main() or an output, so they print 0:0.
TEST(ShaderChecks, Messages)
{
    // The return check asks for a return statement, not for one on every path: f, which returns
    // inside an if, passes, and g, with just an endless loop, fails. Initializer lists are
    // stricter than single initializers: "float x = 1" converts, but the 2 in "{ 1.0, 2 }" is an
    // error. Reading output.position does not count as setting it. A vertex case that expects no
    // message must therefore assign both position and color.
    const MessageCase cases[] = {
        {"float f() { return 1; } uint g() { int i = 2; return i; } int h() { return 1.0; } void main() { }",
         "test.shader(1:69) error: return value type does not match the function type.\n"},
        {"void f() { return 1; } float g() { return; } void main() { }",
         "test.shader(1:12) error: return value type does not match the function type.\n"
         "test.shader(1:36) error: return value type does not match the function type.\n"},
        {"void main() { return; }", "test.shader(1:15) error: returning from main() is not allowed.\n"},
        {"void main() { if (true) { return; } }", "test.shader(1:27) error: returning from main() is not "
                                                  "allowed.\n"},
        {"float f() { if (true) { return 1.0; } } float g() { for (;;) { } } void main() { }",
         "test.shader(1:48) error: function 'g' must return a value.\n"},
        {"void main() { float a[] = { 1.0, 2.0 }; float b[3] = { 1.0, 2.0 }; }",
         "test.shader(1:47) error: array size does not match with the number of items in the initializer "
         "list.\n"
         "test.shader(1:52) error: no operator '=' matches the operands.\n"},
        {"void main() { float c[2] = { 1.0, 2 }; }",
         "test.shader(1:35) error: member in initializer list does not match the list type. NOTE: implicit "
         "conversion is not allowed.\n"},
        // After a clean parse: prototypes called but never defined, once each; never-called ones say nothing.
        {"float g(); float h(); void main() { float x = g() + g(); }",
         "test.shader(1:8) error: function 'g' is referenced but has no definition.\n"},
        {"void f() { }", "test.shader(0:0) error: main() has no definition.\n"},
        {"void main() { }",
         "test.shader(0:0) error: vertex shader output 'position' is not set.\n"
         "test.shader(0:0) error: vertex shader output 'color' is not set.\n",
         STAGE_VERTEX},
        {"void main() { float4 p = output.position; output.color += input.color; output.color = p; }",
         "test.shader(0:0) error: vertex shader output 'position' is not set.\n", STAGE_VERTEX},
    };
    ExpectMessages(cases, sizeof(cases) / sizeof(cases[0]));
}

// Literals are converted by value when returned from a float function, and the prefix decides the
// base: 0x10 becomes 16 and 010, being octal, becomes 8.
TEST(ShaderChecks, ReturnsConvertLiteralsByTheirBase)
{
    ParseRun run;
    EXPECT_EQ(run.Run("float f() { return 1; } float g() { return 0x10; } float h() { return 010; } "
                      "uint u() { int i = 2; return i; } void main() { }"),
              0);
    std::string dump = run.Dump();
    // The fragment starts without indentation, so it doesn't depend on the depth of the return,
    // but the literal below it must be indented by exactly eight spaces.
    EXPECT_TRUE(Contains(dump, "Jump return @1:13\n        Literal 1.000000f : float constant @1:20\n"))
        << dump;
    EXPECT_TRUE(Contains(dump, "Literal 16.000000f : float constant @1:44\n")) << dump;
    EXPECT_TRUE(Contains(dump, "Literal 8.000000f : float constant @1:71\n")) << dump;
    // An int returned from a uint function is left as it is, without a constructor around it.
    EXPECT_TRUE(Contains(dump, "Jump return @1:100\n        Variable i : int @1:93\n")) << dump;
}

TEST(ShaderChecks, EntryPointChecksRunOnlyWhenAskedAfterErrors)
{
    // The main() rule already reported, so the driver skips the post-parse checks; run them by hand.
    ParseRun run;
    EXPECT_EQ(run.Run("void main(float x) { }"), 0);
    EXPECT_EQ(run.Messages(),
              "test.shader(1:10) error: main() must be defined only and can not have overloads.\n");
    // Messages accumulate in the report, so the next comparison repeats the first line. The
    // rejected main(float) does not count as a definition, hence the second message.
    run.parser.RunPostParseChecks();
    EXPECT_EQ(run.Messages(),
              "test.shader(1:10) error: main() must be defined only and can not have overloads.\n"
              "test.shader(0:0) error: main() has no definition.\n");
}

// Checks what shaders of the various stages can see. input can be used in main() but not in other
// functions, while constants and texture are reachable from any function.
TEST(ShaderStageInterface, Messages)
{
    // The same source element can be valid in one stage and not in another: storeImage is unknown
    // to closest-hit shaders, and world_ray_direction is missing in ray generation, where the
    // failed access surfaces at the '=' in column 24. The variable d is still declared after that
    // failure, so its later use adds no message. Vertex cases with an error expect nothing about
    // unset outputs, because the checks after the parse are skipped.
    const MessageCase cases[] = {
        {"void main() { int i = input.vertex_id + input.instance_id; input.vertex_id = 1; "
         "output.position = input.position; output.color = input.color; }",
         "test.shader(1:76) error: expression must be a modifiable l-value.\n", STAGE_VERTEX},
        {"void main() { output.color = float4(input.face_direction, 0.0, 0.0, 1.0); }", ""},
        {"float4 f() { return input.color; } void main() { }",
         "test.shader(1:21) error: undeclared identifier 'input'.\n"
         "test.shader(1:14) error: return value type does not match the function type.\n"},
        {"float4 f() { return constants.time * sampleTexture(texture.albedo, float2(0.0, 0.0)); } "
         "void main() { output.color = f() * constants.tint; }",
         ""},
        {"void main() { float4 t = texture.albedo; }",
         "test.shader(1:24) error: no operator '=' matches the operands.\n", STAGE_VERTEX},
        // The tokenizer reports the name; it is still the structure's type name.
        {"void main() { _Input i; }",
         "test.shader(1:15) error: identifiers must not start with an underscore.\n"},
        // Each ray stage has its own inputs and intrinsics.
        {"void main() { float3 d = input.world_ray_direction; uint p = input.primitive_id; "
         "storeImage(images.target, input.dispatch_id.xy, float4(d, 1.0)); }",
         "test.shader(1:92) error: undeclared function 'storeImage'.\n", STAGE_CLOSEST_HIT},
        {"void main() { float3 d = input.world_ray_direction; storeImage(images.target, "
         "input.dispatch_id.xy, "
         "float4(d, 1.0)); }",
         "test.shader(1:24) error: no operator '=' matches the operands.\n", STAGE_RAY_GENERATION},
        {"void main() { uint3 size = input.dispatch_size; storeImage(images.target, input.dispatch_id.xy, "
         "ray_payloads.radiance); }",
         "", STAGE_RAY_GENERATION},
    };
    ExpectMessages(cases, sizeof(cases) / sizeof(cases[0]));
}

// With this version the shader constants are plain global names, so tint resolves by itself and
// the constants object does not exist. The missing object gives two messages, one for the name and
// one for the assignment that uses it.
TEST(ShaderStageInterface, VersionTwoTwoConstantsAreGlobals)
{
    StageInterface stage = ShaderToolTest::TestInterface();
    stage.version = kShaderVersion2_2;
    ParseRun run;
    EXPECT_EQ(run.Run("void main() { output.color = tint; float4 t = constants.time; }", STAGE_PIXEL, stage),
              0);
    EXPECT_EQ(run.Messages(), "test.shader(1:47) error: undeclared identifier 'constants'.\n"
                              "test.shader(1:45) error: no operator '=' matches the operands.\n");
    // The global comes from the interface and not from the source, so it has no position and
    // prints 0:0.
    EXPECT_TRUE(Contains(run.Dump(), "Variable tint : float4 const shader-constant @0:0\n")) << run.Dump();
}

TEST(ShaderStageInterface, PixelStageWithoutOutputs)
{
    StageInterface stage = ShaderToolTest::TestInterface();
    // The source must not mention output, otherwise more messages than the expected one could
    // follow from the empty list.
    stage.pixelOutputs.Free();
    ParseRun run;
    EXPECT_EQ(run.Run("void main() { float4 c = input.color; }", STAGE_PIXEL, stage), 0);
    EXPECT_EQ(run.Messages(),
              "test.shader(0:0) error: at least one pixel output variable must be declared.\n");
    // The missing outputs are an error but don't stop the parse, so a tree still exists.
    EXPECT_NE(run.parser.root, nullptr);
}

// Payload types are looked up when main() is reached, not at the end of the source. HitInfo
// precedes main and works; Shadow follows it and is refused, although it is declared further down.
TEST(ShaderStageInterface, RayPayloadTypesMustBeDeclaredBeforeMain)
{
    StageInterface stage = ShaderToolTest::TestInterface();
    stage.rayPayloads.Add(ShaderToolTest::Entry("hit", MakeStructType("HitInfo")));
    stage.rayPayloads.Add(ShaderToolTest::Entry("shadow", MakeStructType("Shadow")));
    ParseRun run;
    EXPECT_EQ(run.Run("struct HitInfo { float3 color; float distance; };\n"
                      "void main()\n{\n  ray_payloads.hit.distance = input.ray_length;\n"
                      "  ray_payloads.radiance = float4(1.0, 1.0, 1.0, 1.0);\n}\n"
                      "struct Shadow { float amount; };\n",
                      STAGE_MISS, stage),
              0);
    EXPECT_EQ(run.Messages(), "test.shader(2:10) error: can not declare ray payload variable 'shadow' as its "
                              "type 'Shadow' is invalid.\n");
    const StructMembers* payloads = run.parser.structs.Find("_RayPayloads");
    ASSERT_NE(payloads, nullptr);
    // The refused payload is left out of the structure: radiance from the test interface and hit
    // remain, shadow does not.
    EXPECT_EQ(payloads->Count(), 2);
}

// Drives the parser directly instead of through ParseRun, taking the interface from a
// ShaderDescription. It is the place to see the sequence a caller goes through: Begin,
// DeclareStageInterface, Parse, then the checks after the parse.
TEST(ShaderStageInterface, TakenFromAShaderDescription)
{
    ShaderDescription description;
    description.version = 0x20004;
    ShaderVertexInput position;
    position.name = "position";
    position.type = ShaderToolTest::ConstType(MakeVectorType(TypeKind::Float, 4));
    description.vertexInputs.Add(position);
    ShaderVertexOutput uv;
    uv.name = "uv";
    uv.type = MakeVectorType(TypeKind::Float, 2);
    description.vertexOutputs.Add(uv);
    ShaderConstant world;
    world.name = "world";
    world.type = ShaderToolTest::ConstType(MakeMatrixType(4));
    description.vertexConstants.Add(world);

    MessageReport report;
    Parser parser(&report);
    String code("void main() { float4 p = input.position * constants.world; }");
    // The input refers to the source by pointer, so code has to outlive the parse.
    ParseInput input;
    input.path = "skin.vs";
    input.code = &code;
    input.stage = STAGE_VERTEX;
    parser.Begin(&description, input);
    // Must come before Parse, since the source uses input.position and constants.world and they
    // have to be known by then.
    parser.DeclareStageInterface(&description);
    EXPECT_EQ(parser.Parse(), 0);
    parser.RunPostParseChecks();
    // The path given in the input becomes the prefix of the message. This sole message also shows
    // that the product of the float4 and the 4x4 matrix was accepted as a float4.
    EXPECT_STREQ(report.text.CStr(), "skin.vs(0:0) error: vertex shader output 'uv' is not set.\n");
    // The interface structures can still be queried by name after the parse, unlike the locals of
    // main().
    EXPECT_NE(parser.structs.FindMember("_Constants", "world"), nullptr);
    EXPECT_NE(parser.structs.FindMember("_Output", "uv"), nullptr);
}

// Unlike a misspelled member, which is silent at the access, a member with an incomplete type is
// reported where it is used.
TEST(ShaderStageInterface, MembersOfIncompleteTypesAreReported)
{
    // A texture entry without a dimension is a member no expression can use.
    StageInterface stage = ShaderToolTest::TestInterface();
    Type broken;
    broken.kind = TypeKind::Texture;
    stage.pixelTextures.Add(ShaderToolTest::Entry("broken", broken));
    ParseRun run;
    EXPECT_EQ(run.Run("void main() { float4 c = sampleTexture(texture.broken, float2(0.0, 0.0)); }",
                      STAGE_PIXEL, stage),
              0);
    // One bad entry gives three messages, from the inside outward: the access at the dot in column
    // 47, the call at its parenthesis in column 39, and the assignment in column 24.
    EXPECT_EQ(run.Messages(), "test.shader(1:47) error: '_Texture' has no member 'broken'.\n"
                              "test.shader(1:39) error: no instance of function 'sampleTexture' matches the "
                              "argument list.\n"
                              "test.shader(1:24) error: no operator '=' matches the operands.\n");
}
