/*
 * Exercises a Parser object directly, without parsing a whole shader: what starting and resetting
 * it load and clear, how records are made, how errors are reported, and how structures and symbols
 * are looked up. Each test creates its own report and hands it to its own parser, which writes its
 * messages there. Begin comes before the other parser calls, because it fills the function table
 * for the chosen stage and gives the tokenizer its text. Small helpers build inputs and tokens by
 * hand and imitate the choice of an overload.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shadertool/Parser.h"

using namespace ShaderTool;

namespace
{

// The input holds the pointer, not a copy of the text, so the callers keep the String in a local
// that lives as long as the parser.
ParseInput Input(const String* text, int stage, int line = 1)
{
    ParseInput input;
    input.path = "shaders/main.vs";
    input.code = text;
    input.line = line;
    input.stage = stage;
    return input;
}

Token MakeToken(const char* text, int line = 3, int column = 7)
{
    Token token;
    token.Preset();
    token.length = (int)strlen(text);
    // The extra byte copies the terminating zero, so the token text is a complete C string.
    memcpy(token.text, text, (size_t)token.length + 1);
    token.line = line;
    token.column = column;
    return token;
}

// The first function-table candidate of a name that accepts the argument types, as call resolution tries
// them.
const Function* FirstMatch(Parser& parser, const char* name, std::initializer_list<Type> arguments)
{
    Array<FunctionEntry*> candidates;
    parser.functions.CollectOverloads(name, candidates);
    for (FunctionEntry* entry : candidates)
    {
        const Function* f = entry->declaration;
        // Comparing the counts first keeps the child index below from running past the parameter
        // list.
        if (f->GetParameterCount() != (int)arguments.size())
        {
            continue;
        }
        int i = 0;
        bool ok = true;
        for (const Type& argument : arguments)
        {
            const Type& parameter = static_cast<Variable*>(f->GetParameterList()->children[i++])->type;
            // Once false, ok stays false, so a later matching argument cannot hide an earlier
            // mismatch. The parameter comes first and the argument second, as the conversion has a
            // direction.
            ok = ok && TypesMatch(parameter, argument, true, true);
        }
        if (ok)
        {
            // There is no ranking of candidates, so the order in which overloads were entered
            // decides between two that both fit.
            return f;
        }
    }
    return nullptr;
}

} // namespace

TEST(ParserObject, BeginEntersCommonAndStageBuiltIns)
{
    MessageReport report;
    Parser parser(&report);
    String text("float4 main() { }");
    parser.Begin(nullptr, Input(&text, STAGE_PIXEL));
    // 241 functions belong to every stage and 13 more to the pixel stage.
    EXPECT_EQ(parser.functions.Count(), 241 + 13);
    EXPECT_NE(parser.functions.Find("sampleTexture,t2,f2"), nullptr);
    EXPECT_FALSE(parser.functions.Find("sampleTexture,t2,f2")->isDefined);
    EXPECT_EQ(parser.stage, STAGE_PIXEL);

    // Calling Begin again on the same parser must replace the functions of the former stage. Ray
    // generation also has 13 of its own, so the count alone would not show the change; the
    // signature lookups do.
    parser.Begin(nullptr, Input(&text, STAGE_RAY_GENERATION));
    EXPECT_EQ(parser.catalogue.stageList.count, 13);
    EXPECT_EQ(parser.functions.Find("sampleTexture,t2,f2"), nullptr);
    EXPECT_NE(parser.functions.Find("storeImage,im2,u2,f4"), nullptr);
    // The permanent list is kept across calls to Begin and must not grow when a stage is entered a
    // second time.
    EXPECT_EQ(parser.catalogue.permanentList.count, 241);
    EXPECT_STREQ(parser.catalogue.permanentList[0].signature.CStr(), "bool,b");

    parser.Begin(nullptr, Input(&text, STAGE_PIXEL));
    EXPECT_EQ(parser.functions.Find("storeImage,im2,u2,f4"), nullptr);

    // The vertex stage has no sampling at all, implicit derivatives included.
    parser.Begin(nullptr, Input(&text, STAGE_VERTEX));
    EXPECT_EQ(parser.functions.Count(), 241);
    Array<FunctionEntry*> sampling;
    parser.functions.CollectOverloads("sampleTextureLod", sampling);
    EXPECT_EQ(sampling.count, 0);
    EXPECT_EQ(parser.operators.TotalCount(), 577);
}

// The expected signature shows which overload won. "uint2" with an int gives "uint2,u", since no
// int overload accepts it first, while "int2" with the same argument gives "int2,i".
TEST(ParserObject, OverloadsResolveIntBeforeUintBeforeFloat)
{
    MessageReport report;
    Parser parser(&report);
    String text;
    parser.Begin(nullptr, Input(&text, STAGE_PIXEL));
    struct Case
    {
        const char* name;
        Type argument;
        const char* signature;
    } cases[] = {
        {"float", MakeScalarType(TypeKind::Int), "float,i"},
        {"float", MakeScalarType(TypeKind::UInt), "float,u"},
        {"float", MakeScalarType(TypeKind::Float), "float,f"},
        {"uint", MakeScalarType(TypeKind::Int), "uint,i"},
        // No int overload: an int argument converts to the float one.
        {"abs", MakeScalarType(TypeKind::Int), "abs,f"},
        {"abs", MakeVectorType(TypeKind::UInt, 3), "abs,f3"},
        {"int2", MakeScalarType(TypeKind::Int), "int2,i"},
        {"uint2", MakeScalarType(TypeKind::Int), "uint2,u"},
        {"float3", MakeVectorType(TypeKind::Int, 4), "float3,f4"},
    };
    for (const Case& c : cases)
    {
        const Function* f = FirstMatch(parser, c.name, {c.argument});
        // A missing overload has to end the test here, because the next line reads through the
        // pointer.
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_STREQ(f->signature.CStr(), c.signature);
    }
    EXPECT_EQ(FirstMatch(parser, "int", {MakeScalarType(TypeKind::Void)}), nullptr);
    EXPECT_EQ(FirstMatch(parser, "length", {MakeMatrixType(2)}), nullptr);
}

TEST(ParserObject, RecordMakers)
{
    MessageReport report;
    Parser parser(&report);
    String text;
    parser.Begin(nullptr, Input(&text, STAGE_VERTEX));
    // Taken after Begin so that the later count covers just the records made below: 3 literals, 2
    // for the call and its list, 2 for the function and its list, and 1 variable make 8.
    int before = parser.nodes.count;

    ASSERT_NE(parser.placeholder, nullptr);
    EXPECT_STREQ(parser.placeholder->name.CStr(), "_dummy");
    EXPECT_EQ(parser.placeholder->type.kind, TypeKind::Int);
    EXPECT_EQ(parser.placeholder->type.qualifiers, kQualifierConst);

    Token constant = MakeToken("1.5");
    // A float literal without a suffix gets an "f", and the token itself is changed too, so "1.5"
    // reads "1.5f" in both places. A suffix in either case counts, which is why "2.0F" stays as it
    // is.
    Literal* literal = parser.NewLiteral(TypeKind::Float, constant);
    EXPECT_STREQ(literal->text.CStr(), "1.5f");
    EXPECT_STREQ(constant.text, "1.5f");
    EXPECT_TRUE(literal->type.isConstant);
    EXPECT_EQ(literal->line, 3);
    EXPECT_EQ(literal->column, 7);
    Token suffixed = MakeToken("2.0F");
    EXPECT_STREQ(parser.NewLiteral(TypeKind::Float, suffixed)->text.CStr(), "2.0F");
    Token integer = MakeToken("12u");
    EXPECT_STREQ(parser.NewLiteral(TypeKind::UInt, integer)->text.CStr(), "12u");

    Function* call =
        parser.NewConstructorCall(MakeVectorType(TypeKind::Float, 3), CTOR_FLOAT3, MakeToken("("));
    EXPECT_STREQ(call->name.CStr(), "float3");
    EXPECT_EQ(call->nodeClass, NodeClass::FunctionCall);
    EXPECT_TRUE(call->isIntrinsic);
    EXPECT_FALSE(call->isDefined);
    // The call has no result type at this point; the name comes from the constructor code.
    EXPECT_EQ(call->type.kind, TypeKind::None);
    ASSERT_NE(call->GetParameterList(), nullptr);
    EXPECT_EQ(call->GetParameterList()->code, NODE_LIST);

    Function* function =
        parser.NewFunction(NodeClass::FunctionDeclaration, "main", 4, MakeToken("main", 2, 8));
    EXPECT_EQ(function->code, NODE_USER_FUNCTION);
    EXPECT_STREQ(function->name.CStr(), "main");
    AssignFunctionSignature("main", *function);
    // A signature is the name, a comma and the parameter codes, so a function without parameters
    // ends in the comma.
    EXPECT_STREQ(function->signature.CStr(), "main,");

    Variable* variable = parser.NewVariable(MakeMatrixType(4), MakeToken("world"));
    EXPECT_STREQ(variable->name.CStr(), "world");
    EXPECT_FALSE(variable->isShaderConstant);

    // Each maker appended its records (a function also its list) to the parser's node list.
    EXPECT_EQ(parser.nodes.count, before + 3 + 2 + 2 + 1);
    // Reset drops what belongs to one source, such as nodes, placeholder and stage functions, but
    // keeps the permanent functions and the operator table for the next one.
    parser.Reset();
    EXPECT_EQ(parser.nodes.count, 0);
    EXPECT_EQ(parser.placeholder, nullptr);
    EXPECT_EQ(parser.root, nullptr);
    EXPECT_EQ(parser.catalogue.stageList.count, 0);
    EXPECT_EQ(parser.catalogue.permanentList.count, 241);
    EXPECT_EQ(parser.operators.TotalCount(), 577);
}

TEST(ParserObject, ReportsThroughTheTokenizerFileName)
{
    MessageReport report;
    Parser parser(&report);
    String text("a");
    parser.Begin(nullptr, Input(&text, STAGE_VERTEX));
    EXPECT_TRUE(parser.ok);
    // The arguments are line and column, then the format; the file name is the path given to
    // Begin.
    parser.ReportErrorFormat(4, 2, "undeclared identifier '%s'.", "x");
    EXPECT_FALSE(parser.ok);
    EXPECT_STREQ(report.text.CStr(), "shaders/main.vs(4:2) error: undeclared identifier 'x'.\n");
    EXPECT_TRUE(report.hasErrors);
    parser.Reset();
    EXPECT_TRUE(parser.ok);
}

TEST(ParserObject, TokenizerSeesStructuresAndChecksUnderscores)
{
    MessageReport report;
    Parser parser(&report);
    // The same word stands on both sides of the structure's declaration, so the test shows that
    // the tokenizer looks names up when it reads them. The first "Light" is an identifier and the
    // second, read after the structure was added, is a user type.
    String text("Light _x\n\tLight");
    parser.Begin(nullptr, Input(&text, STAGE_PIXEL, 10));
    Token token;
    token.Preset();
    parser.tokenizer.NextToken(token);
    EXPECT_EQ(token.kind, CVSL_IDENTIFIER);
    parser.structs.Add("Light")->Insert("color", MakeVectorType(TypeKind::Float, 4));
    token.Preset();
    parser.tokenizer.NextToken(token);
    EXPECT_EQ(token.kind, CVSL_IDENTIFIER);
    EXPECT_STREQ(report.text.CStr(),
                 "shaders/main.vs(10:7) error: identifiers must not start with an underscore.\n");
    token.Preset();
    parser.tokenizer.NextToken(token);
    EXPECT_EQ(token.kind, CVSL_USER_TYPE);
    EXPECT_EQ(token.line, 11);
    // A tab advances to the next stop of four columns, so the word after it starts at column 5.
    EXPECT_EQ(token.column, 5);
    const Type* member = parser.structs.FindMember("Light", "color");
    ASSERT_NE(member, nullptr);
    EXPECT_STREQ(TypeToString(*member, false).CStr(), "float4");
    EXPECT_EQ(parser.structs.FindMember("Light", "missing"), nullptr);

    parser.Reset();
    EXPECT_FALSE(parser.structs.Contains("Light"));
}

TEST(ParserObject, SymbolScopes)
{
    MessageReport report;
    Parser parser(&report);
    String text;
    parser.Begin(nullptr, Input(&text, STAGE_VERTEX));
    Variable* globalX = parser.NewVariable(MakeScalarType(TypeKind::Float), MakeToken("x"));
    parser.symbols.AddSymbol(globalX);
    parser.symbols.OpenScope();
    Variable* localX = parser.NewVariable(MakeScalarType(TypeKind::Int), MakeToken("x"));
    Variable* localY = parser.NewVariable(MakeScalarType(TypeKind::Int), MakeToken("y"));
    parser.symbols.AddSymbol(localX);
    parser.symbols.AddSymbol(localY);
    // The inner x does not hide the outer one: the search returns the variable that was added
    // first.
    EXPECT_EQ(parser.symbols.Find("x"), globalX); // the earliest declaration wins
    EXPECT_EQ(parser.symbols.Find("y"), localY);
    parser.symbols.CloseScope();
    EXPECT_EQ(parser.symbols.Find("y"), nullptr);
    // Closing the scope removed both x and y that were added inside it, and the global x remains.
    EXPECT_EQ(parser.symbols.variables.count, 1);
    parser.symbols.CloseScope(); // the global scope stays
    EXPECT_EQ(parser.symbols.scopes.count, 1);
    EXPECT_EQ(parser.symbols.Find("x"), globalX);
}
