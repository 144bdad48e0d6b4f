/*
 * Feeds short shader sources to the tokenizer and checks the kind, text, position and messages of
 * what comes back, then checks comment stripping and the reserved word table directly. Tests that
 * need a whole token list go through Tokenize, which sets up a source, pulls tokens up to the end
 * and leaves tokens, messages and the final file name in a LexRun. A tokenizer is used in a fixed
 * order: Reset, SetSource, then Preset and NextToken for each token. Messages gather as text in
 * the report, which is compared as a whole against strings built by Message, so an extra or
 * missing message fails the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shadertool/Tokenizer.h"

using namespace ShaderTool;

namespace
{

// Holds its text as a std::string of its own, so a result outlives the Token that is local to one
// turn of the loop in Tokenize.
struct Lexed
{
    int kind;
    std::string text;
    int line;
    int column;
};

// Filled in place by Tokenize, which appends tokens and hands the tokenizer a pointer to the
// report. Use a new one for each source, or the tokens and messages of two runs would mix.
struct LexRun
{
    std::vector<Lexed> tokens; // up to and including the first kind 0
    MessageReport report;
    std::string fileName;
};

// Tokenizes text until the end (kind 0), as the parser would pull tokens.
void Tokenize(LexRun& run, const std::string& text, bool checkUnderscore = false,
              const StructTable* structs = nullptr, bool stripComments = false, int firstLine = 1)
{
    // The explicit length keeps a zero byte inside the text, which ZeroByteEndsInput relies on.
    // The view below holds a pointer to this string, so it is declared before the tokenizer and
    // destroyed after it.
    String source(text.data(), (int)text.size());
    Tokenizer tokenizer(&run.report, structs, checkUnderscore);
    tokenizer.Reset();
    SourceView view;
    view.path = "test.cvs";
    view.code = &source;
    view.line = firstLine;
    tokenizer.SetSource(view, stripComments);
    // The bound turns a tokenizer that never reaches the end into a failed size check instead of a
    // hang. A test source must therefore have fewer than 1000 tokens.
    for (int guard = 0; guard < 1000; ++guard)
    {
        Token token;
        // Preset must come before NextToken, because the tokenizer can return without setting a
        // kind. An unterminated string does so, and its kind is then the preset CVSL_NONE.
        token.Preset();
        tokenizer.NextToken(token);
        // The end token is stored too, so an expected size is the number of real tokens plus one.
        run.tokens.push_back(
            {token.kind, std::string(token.text, (size_t)token.length), token.line, token.column});
        if (token.kind == 0)
        {
            if (text.find('\0') != std::string::npos)
            {
                break; // a zero byte only ends the parser's input
            }
            // Every later call gives the end again.
            Token again;
            again.Preset();
            tokenizer.NextToken(again);
            EXPECT_EQ(again.kind, 0);
            break;
        }
    }
    // Read after the last token, so it gives the name set by the last file marker in the text, or
    // the path of the view if there was none.
    run.fileName = tokenizer.GetFileName().CStr();
}

// Builds the exact report line, newline included: Message("x", 2, 5) gives "test.cvs(2:5) error:
// x". Expected texts for several messages are made by joining results in report order.
std::string Message(const char* text, int line = 1, int column = 1, const char* file = "test.cvs")
{
    return std::string(file) + "(" + std::to_string(line) + ":" + std::to_string(column) +
           ") error: " + text + "\n";
}

} // namespace

struct SingleTokenCase
{
    // A plain C string, so a case here cannot contain a zero byte.
    const char* input;
    // An int rather than a token constant, since a character that starts no token is expected as
    // its own code, such as 36 for "$".
    int kind;
    // Can differ from the input: a string constant is returned without its quotes.
    const char* text;
    const char* message; // null: no message
};

class SingleToken : public ::testing::TestWithParam<SingleTokenCase>
{
};

// Each input is exactly one token that ends at the end of the text, followed by kind 0.
TEST_P(SingleToken, KindTextAndMessage)
{
    const SingleTokenCase& c = GetParam();
    LexRun run;
    Tokenize(run, c.input);
    // Must be an ASSERT, as both tokens are indexed below. It also catches an input that splits
    // into two tokens.
    ASSERT_EQ(run.tokens.size(), 2u) << c.input;
    EXPECT_EQ(run.tokens[0].kind, c.kind) << c.input;
    EXPECT_EQ(run.tokens[0].text, c.text) << c.input;
    EXPECT_EQ(run.tokens[1].kind, 0);
    if (c.message == nullptr)
    {
        EXPECT_FALSE(run.report.hasText) << c.input << ": " << run.report.text.CStr();
    }
    else
    {
        // The default position 1:1 in Message fits because the token starts at the first character
        // of the input.
        EXPECT_EQ(std::string(run.report.text.CStr()), Message(c.message)) << c.input;
        EXPECT_TRUE(run.report.hasErrors);
    }
}

// A malformed literal still comes back with a literal kind, next to its message, so parsing can go
// on. "08" is reported as bad octal but "08.5" is a valid float, so the octal complaint may be
// made only once a float has been ruled out. "0x" without digits is accepted silently.
INSTANTIATE_TEST_SUITE_P(Literals, SingleToken,
                         ::testing::Values(SingleTokenCase{"123", CVSL_INT_CONSTANT, "123", nullptr},
                                           SingleTokenCase{"5u", CVSL_UINT_CONSTANT, "5u", nullptr},
                                           SingleTokenCase{"017u", CVSL_UINT_CONSTANT, "017u", nullptr},
                                           SingleTokenCase{"0x1Fu", CVSL_UINT_CONSTANT, "0x1Fu", nullptr},
                                           SingleTokenCase{"0xfF", CVSL_INT_CONSTANT, "0xfF", nullptr},
                                           SingleTokenCase{"0x", CVSL_INT_CONSTANT, "0x", nullptr},
                                           SingleTokenCase{"0", CVSL_INT_CONSTANT, "0", nullptr},
                                           SingleTokenCase{"0u", CVSL_UINT_CONSTANT, "0u", nullptr},
                                           SingleTokenCase{"017", CVSL_INT_CONSTANT, "017", nullptr},
                                           SingleTokenCase{"08", CVSL_INT_CONSTANT, "08",
                                                           "unexpected digit in octal literal."},
                                           SingleTokenCase{"08.5", CVSL_FLOAT_CONSTANT, "08.5", nullptr},
                                           SingleTokenCase{"1e", CVSL_FLOAT_CONSTANT, "1e",
                                                           "unexpected character in floating point literal."},
                                           SingleTokenCase{"1e+", CVSL_FLOAT_CONSTANT, "1e+",
                                                           "unexpected character in floating point literal."},
                                           SingleTokenCase{"1.f", CVSL_FLOAT_CONSTANT, "1.f", nullptr},
                                           SingleTokenCase{"1.5F", CVSL_FLOAT_CONSTANT, "1.5F", nullptr},
                                           SingleTokenCase{".5", CVSL_FLOAT_CONSTANT, ".5", nullptr},
                                           SingleTokenCase{"3e-2", CVSL_FLOAT_CONSTANT, "3e-2", nullptr},
                                           SingleTokenCase{"\"a b\"", CVSL_STRING_CONSTANT, "a b", nullptr}));

// Matching is by whole word and exact case: "float4x4" is one keyword, while "Float" is a plain
// identifier. "true" and "false" share one kind, so only the token text tells them apart. A
// reserved word yields both a token and a message.
INSTANTIATE_TEST_SUITE_P(
    Words, SingleToken,
    ::testing::Values(SingleTokenCase{"abc_1", CVSL_IDENTIFIER, "abc_1", nullptr},
                      SingleTokenCase{"float4x4", CVSL_FLOAT4X4, "float4x4", nullptr},
                      SingleTokenCase{"uint3", CVSL_UINT3, "uint3", nullptr},
                      SingleTokenCase{"void", CVSL_VOID, "void", nullptr},
                      SingleTokenCase{"while", CVSL_WHILE, "while", nullptr},
                      SingleTokenCase{"true", CVSL_BOOL_CONSTANT, "true", nullptr},
                      SingleTokenCase{"false", CVSL_BOOL_CONSTANT, "false", nullptr},
                      SingleTokenCase{"Float", CVSL_IDENTIFIER, "Float", nullptr},
                      SingleTokenCase{"in", CVSL_RESERVED, "in", "'in' is a reserved word."},
                      SingleTokenCase{"out", CVSL_RESERVED, "out", "'out' is a reserved word."},
                      SingleTokenCase{"switch", CVSL_RESERVED, "switch", "'switch' is a reserved word."},
                      SingleTokenCase{"Texture2D", CVSL_RESERVED, "Texture2D",
                                      "'Texture2D' is a reserved word."},
                      SingleTokenCase{"viewport_dimensions", CVSL_RESERVED, "viewport_dimensions",
                                      "'viewport_dimensions' is a reserved word."},
                      SingleTokenCase{"_x", CVSL_IDENTIFIER, "_x", nullptr})); // underscore check off

// The longest operator wins: "<<=" is one token, not "<<" followed by "=". The shorter forms are
// listed as well, to show that the lookahead gives back nothing extra at the end of the text.
// "\xE9" must give 233; read as a signed char it would be negative. "\r" is a token here, not
// white space.
INSTANTIATE_TEST_SUITE_P(
    Punctuation, SingleToken,
    ::testing::Values(
        SingleTokenCase{"<<=", CVSL_ASSIGN_LEFT_SHIFT, "<<=", nullptr},
        SingleTokenCase{">>=", CVSL_ASSIGN_RIGHT_SHIFT, ">>=", nullptr},
        SingleTokenCase{"<<", CVSL_LEFT_SHIFT_OP, "<<", nullptr},
        SingleTokenCase{">>", CVSL_RIGHT_SHIFT_OP, ">>", nullptr},
        SingleTokenCase{"<=", CVSL_LESS_THAN_EQUAL_OP, "<=", nullptr},
        SingleTokenCase{">=", CVSL_GREATER_THAN_EQUAL_OP, ">=", nullptr},
        SingleTokenCase{"<", CVSL_LEFT_CHEVRON, "<", nullptr},
        SingleTokenCase{">", CVSL_RIGHT_CHEVRON, ">", nullptr},
        SingleTokenCase{"&&", CVSL_LOGICAL_AND_OP, "&&", nullptr},
        SingleTokenCase{"&=", CVSL_ASSIGN_AND, "&=", nullptr},
        SingleTokenCase{"&", CVSL_AMPERSAND, "&", nullptr},
        SingleTokenCase{"||", CVSL_LOGICAL_OR_OP, "||", nullptr},
        SingleTokenCase{"|=", CVSL_ASSIGN_OR, "|=", nullptr},
        SingleTokenCase{"|", CVSL_VERTICAL_BAR, "|", nullptr},
        SingleTokenCase{"++", CVSL_INCREASE_OP, "++", nullptr},
        SingleTokenCase{"+=", CVSL_ASSIGN_ADD, "+=", nullptr}, SingleTokenCase{"+", CVSL_PLUS, "+", nullptr},
        SingleTokenCase{"--", CVSL_DECREASE_OP, "--", nullptr},
        SingleTokenCase{"-=", CVSL_ASSIGN_SUBTRACT, "-=", nullptr},
        SingleTokenCase{"-", CVSL_DASH, "-", nullptr},
        SingleTokenCase{"!=", CVSL_NOT_EQUAL_OP, "!=", nullptr},
        SingleTokenCase{"!", CVSL_EXCLAMATION, "!", nullptr},
        SingleTokenCase{"==", CVSL_EQUAL_OP, "==", nullptr}, SingleTokenCase{"=", CVSL_EQUAL, "=", nullptr},
        SingleTokenCase{"%=", CVSL_ASSIGN_MODULO, "%=", nullptr},
        SingleTokenCase{"%", CVSL_PERCENT, "%", nullptr},
        SingleTokenCase{"*=", CVSL_ASSIGN_MULTIPLY, "*=", nullptr},
        SingleTokenCase{"*", CVSL_ASTERISK, "*", nullptr},
        SingleTokenCase{"/=", CVSL_ASSIGN_DIVIDE, "/=", nullptr},
        SingleTokenCase{"/", CVSL_SLASH, "/", nullptr}, SingleTokenCase{"^=", CVSL_ASSIGN_XOR, "^=", nullptr},
        SingleTokenCase{"^", CVSL_CARET, "^", nullptr}, SingleTokenCase{"#", CVSL_HASH, "#", nullptr},
        SingleTokenCase{"(", CVSL_LEFT_PARENTHESIS, "(", nullptr},
        SingleTokenCase{")", CVSL_RIGHT_PARENTHESIS, ")", nullptr},
        SingleTokenCase{",", CVSL_COMMA, ",", nullptr}, SingleTokenCase{":", CVSL_COLON, ":", nullptr},
        SingleTokenCase{";", CVSL_SEMICOLON, ";", nullptr}, SingleTokenCase{"?", CVSL_QUESTION, "?", nullptr},
        SingleTokenCase{"[", CVSL_LEFT_BRACKET, "[", nullptr},
        SingleTokenCase{"]", CVSL_RIGHT_BRACKET, "]", nullptr},
        SingleTokenCase{"{", CVSL_LEFT_BRACE, "{", nullptr},
        SingleTokenCase{"}", CVSL_RIGHT_BRACE, "}", nullptr}, SingleTokenCase{"~", CVSL_TILDE, "~", nullptr},
        SingleTokenCase{".", CVSL_PERIOD, ".", nullptr},
        // Characters that start no token come back as their unsigned code.
        SingleTokenCase{"$", 36, "$", nullptr}, SingleTokenCase{"\xE9", 233, "\xE9", nullptr},
        SingleTokenCase{"\r", 13, "\r", nullptr}, SingleTokenCase{"\\", 92, "\\", nullptr}));

// Compares kinds and texts only. Positions and messages have their own tests.
struct SequenceCase
{
    const char* input;
    std::vector<std::pair<int, std::string>> tokens; // without the final kind 0
};

TEST(Tokenizer, Sequences)
{
    // A token ends where the next character no longer fits, with no space needed. "1.5x" gives a
    // float and an identifier, and "0819" stops after the first digit that is not octal, so "19"
    // starts a new number. In the last case the final at sign has no character after it, and the
    // end still follows normally.
    const SequenceCase cases[] = {
        {"a.b", {{CVSL_IDENTIFIER, "a"}, {CVSL_PERIOD, "."}, {CVSL_IDENTIFIER, "b"}}},
        {"1.5x", {{CVSL_FLOAT_CONSTANT, "1.5"}, {CVSL_IDENTIFIER, "x"}}},
        {"x+=1;",
         {{CVSL_IDENTIFIER, "x"}, {CVSL_ASSIGN_ADD, "+="}, {CVSL_INT_CONSTANT, "1"}, {CVSL_SEMICOLON, ";"}}},
        {"a<<=b>=c",
         {{CVSL_IDENTIFIER, "a"},
          {CVSL_ASSIGN_LEFT_SHIFT, "<<="},
          {CVSL_IDENTIFIER, "b"},
          {CVSL_GREATER_THAN_EQUAL_OP, ">="},
          {CVSL_IDENTIFIER, "c"}}},
        {"v.xy", {{CVSL_IDENTIFIER, "v"}, {CVSL_PERIOD, "."}, {CVSL_IDENTIFIER, "xy"}}},
        {"0819", {{CVSL_INT_CONSTANT, "08"}, {CVSL_INT_CONSTANT, "19"}}},
        {"1.0\t2", {{CVSL_FLOAT_CONSTANT, "1.0"}, {CVSL_INT_CONSTANT, "2"}}},
        // An at sign and the character after it are skipped.
        {"@xa @", {{CVSL_IDENTIFIER, "a"}}},
    };
    for (const SequenceCase& c : cases)
    {
        LexRun run;
        Tokenize(run, c.input);
        // The extra one is the end token. An ASSERT keeps the loop below from indexing past a list
        // that came out short.
        ASSERT_EQ(run.tokens.size(), c.tokens.size() + 1) << c.input;
        for (size_t i = 0; i < c.tokens.size(); ++i)
        {
            EXPECT_EQ(run.tokens[i].kind, c.tokens[i].first) << c.input << " #" << i;
            EXPECT_EQ(run.tokens[i].text, c.tokens[i].second) << c.input << " #" << i;
        }
        EXPECT_EQ(run.tokens.back().kind, 0);
    }
}

// A tab adds four columns wherever it stands; it does not move to the next tab stop. In " \t x"
// the space leads to column 2, the tab to 6 and the second space to 7, whereas tab stops would
// give 6. A newline sets the column back to 1.
TEST(Tokenizer, PositionsCountTabsAsFourColumns)
{
    struct Case
    {
        const char* input;
        int line;
        int column;
    } cases[] = {
        {"x", 1, 1},     {" x", 1, 2},      {"\tx", 1, 5},   {"\t\tx", 1, 9},
        {" \t x", 1, 7}, {"\n\n  x", 3, 3}, {"\t\nx", 2, 1},
    };
    for (const Case& c : cases)
    {
        LexRun run;
        Tokenize(run, c.input);
        ASSERT_GE(run.tokens.size(), 1u);
        EXPECT_EQ(run.tokens[0].line, c.line) << c.input;
        EXPECT_EQ(run.tokens[0].column, c.column) << c.input;
    }
    // The first line comes from the source record.
    LexRun run;
    Tokenize(run, "a\n b", false, nullptr, false, 40);
    EXPECT_EQ(run.tokens[0].line, 40);
    EXPECT_EQ(run.tokens[1].line, 41);
    EXPECT_EQ(run.tokens[1].column, 2);
}

// The two characters beyond 128 are consumed with the word. If they were left in the input, they
// would come back as a second identifier and the size would be 3. The message points at the start
// of the word, column 2, not at the cut.
TEST(Tokenizer, LongTokenIsCutOnceWithOneMessage)
{
    std::string word(130, 'a');
    LexRun run;
    Tokenize(run, " " + word);
    ASSERT_EQ(run.tokens.size(), 2u);
    EXPECT_EQ(run.tokens[0].kind, CVSL_IDENTIFIER);
    EXPECT_EQ(run.tokens[0].text, std::string(128, 'a'));
    EXPECT_EQ(std::string(run.report.text.CStr()),
              Message("too many characters in token (maximum is 128).", 1, 2));
}

TEST(Tokenizer, MessageReachesReportWithFileAndPosition)
{
    LexRun run;
    // The tab puts "08" at column 5. Its two characters and the space then put "1e" at column 8.
    Tokenize(run, "a\n\t08 1e");
    EXPECT_EQ(std::string(run.report.text.CStr()),
              Message("unexpected digit in octal literal.", 2, 5) +
                  Message("unexpected character in floating point literal.", 2, 8));
    EXPECT_TRUE(run.report.hasText);
    EXPECT_TRUE(run.report.hasErrors);
}

TEST(Tokenizer, UnderscoreCheckAndStructureNames)
{
    StructTable structs;
    // The name has to be in the table before the source is read, since the lookup decides the kind
    // while the word is tokenized.
    structs.Add("Light");
    LexRun run;
    // "Light" becomes a user type but "light" stays an identifier, so the lookup is
    // case-sensitive. "_x" is reported yet still returned as an identifier.
    Tokenize(run, "_x Light light float", true, &structs);
    ASSERT_EQ(run.tokens.size(), 5u);
    EXPECT_EQ(run.tokens[0].kind, CVSL_IDENTIFIER);
    EXPECT_EQ(run.tokens[1].kind, CVSL_USER_TYPE);
    EXPECT_EQ(run.tokens[2].kind, CVSL_IDENTIFIER);
    EXPECT_EQ(run.tokens[3].kind, CVSL_FLOAT);
    EXPECT_EQ(std::string(run.report.text.CStr()), Message("identifiers must not start with an underscore."));

    // Reserved words get no underscore check and no structure lookup.
    LexRun reserved;
    Tokenize(reserved, "in", true, &structs);
    EXPECT_EQ(std::string(reserved.report.text.CStr()), Message("'in' is a reserved word."));
}

TEST(Tokenizer, UnterminatedStringEndsAtNewlineWithPresetKind)
{
    LexRun run;
    Tokenize(run, "\"abc\ndef");
    ASSERT_EQ(run.tokens.size(), 3u);
    EXPECT_EQ(run.tokens[0].kind, CVSL_NONE);
    EXPECT_EQ(run.tokens[0].text, "abc");
    EXPECT_EQ(run.tokens[1].kind, CVSL_IDENTIFIER);
    EXPECT_EQ(run.tokens[1].line, 2);
    EXPECT_FALSE(run.report.hasText);

    LexRun atEnd;
    Tokenize(atEnd, "\"abc");
    EXPECT_EQ(atEnd.tokens[0].kind, CVSL_NONE);
}

TEST(Tokenizer, ZeroByteEndsInput)
{
    LexRun run;
    // The length is needed because building a std::string from the bare literal would stop at the
    // zero byte and lose the "b".
    Tokenize(run, std::string("a\0b", 3));
    ASSERT_EQ(run.tokens.size(), 2u);
    EXPECT_EQ(run.tokens[0].text, "a");
    EXPECT_EQ(run.tokens[1].kind, 0);
}

// A marker has the form @f "name" number. It yields no token itself but changes the file name and
// line used for later tokens and messages.
TEST(Tokenizer, LineMarkers)
{
    // An include's opening marker: the next line is line 1 of the named file.
    LexRun opening;
    Tokenize(opening, "a\n@f \"inc.h\" 1\n  08");
    ASSERT_EQ(opening.tokens.size(), 3u);
    EXPECT_EQ(opening.tokens[1].line, 1);
    EXPECT_EQ(opening.tokens[1].column, 3);
    EXPECT_EQ(opening.fileName, "inc.h");
    EXPECT_EQ(std::string(opening.report.text.CStr()),
              Message("unexpected digit in octal literal.", 1, 3, "inc.h"));

    // The closing marker without its own newline: the rest of the line is swallowed, the next is one higher.
    LexRun closing;
    Tokenize(closing, "@f \"main\" 7 junk\nb\nc");
    ASSERT_EQ(closing.tokens.size(), 3u);
    EXPECT_EQ(closing.tokens[0].text, "b");
    EXPECT_EQ(closing.tokens[0].line, 8);
    EXPECT_EQ(closing.tokens[1].line, 9);
    EXPECT_EQ(closing.fileName, "main");

    // Here the newline directly follows the number and is taken as part of the marker, so the next
    // line is 12 itself, not 13.
    LexRun direct;
    Tokenize(direct, "@f \"main\" 12\nb");
    EXPECT_EQ(direct.tokens[0].line, 12);

    // A file name longer than 128 characters is cut; its message names line 0, column 0.
    std::string longName(140, 'n');
    LexRun longMarker;
    Tokenize(longMarker, "@f \"" + longName + "\" 3\nb");
    EXPECT_EQ(longMarker.fileName, std::string(128, 'n'));
    // The line number is still found, so the 12 characters cut from the name are skipped rather
    // than read as the rest of the marker.
    EXPECT_EQ(longMarker.tokens[0].line, 3);
    EXPECT_EQ(std::string(longMarker.report.text.CStr()),
              Message("too many characters in token (maximum is 128).", 0, 0));

    // A number too large for a line is clamped rather than wrapped.
    LexRun huge;
    Tokenize(huge, "@f \"x\" 99999999999999999999\nb");
    // The largest 32-bit signed value. The newline right after the number adds nothing, so the
    // line stays at this limit.
    EXPECT_EQ(huge.tokens[0].line, 2147483647);
}

TEST(Tokenizer, CommentsStrippedOnRequestKeepColumns)
{
    LexRun run;
    Tokenize(run, "a /* c */ b // d\r\nc", false, nullptr, true);
    ASSERT_EQ(run.tokens.size(), 4u);
    EXPECT_EQ(run.tokens[1].text, "b");
    // The comment's seven characters become spaces in columns 3 to 9, so "b" keeps the column it
    // has in the original source.
    EXPECT_EQ(run.tokens[1].column, 11);
    EXPECT_EQ(run.tokens[2].text, "c");
    EXPECT_EQ(run.tokens[2].line, 2);
}

// A block comment is replaced character by character with spaces, while its tabs and newlines
// stay, so later tokens keep their line and column. A line comment leaves two spaces for its
// slashes and the rest is dropped up to the newline, as in "a // c", which becomes "a" and three
// spaces. Carriage returns are removed. An unclosed block comment is blanked to the end of the
// text.
TEST(StripComments, Cases)
{
    struct Case
    {
        const char* input;
        const char* output;
    } cases[] = {
        {"a // c\nb", "a   \nb"},     {"a /* x\ty\nz */b", "a     \t \n    b"},
        {"/**//x", "    /x"},         {"a\r\nb", "a\nb"},
        {"a /* b", "a     "},         {"\"//\"x", "\"  "},
        {"a/* \r\n */", "a   \n   "}, {"", ""},
    };
    for (const Case& c : cases)
    {
        String stripped = StripComments(String(c.input));
        EXPECT_STREQ(stripped.CStr(), c.output) << c.input;
    }
}

// Drives the tokenizer by hand instead of through Tokenize, because the insertion has to happen
// between two calls of NextToken.
TEST(Tokenizer, InsertTextSplicesAtReadPosition)
{
    String source("ab cd");
    MessageReport report;
    Tokenizer tokenizer(&report);
    tokenizer.Reset();
    SourceView view;
    view.path = "t";
    view.code = &source;
    tokenizer.SetSource(view, false);
    Token token;
    token.Preset();
    tokenizer.NextToken(token);
    EXPECT_STREQ(token.text, "ab");
    // The read position is just after "ab", so the remaining input becomes " xy cd". The length of
    // 3 includes the leading space.
    tokenizer.InsertText(" xy", 3);
    std::vector<std::string> rest;
    for (;;)
    {
        token.Preset();
        tokenizer.NextToken(token);
        if (token.kind == 0)
        {
            break;
        }
        rest.push_back(token.text);
    }
    EXPECT_EQ(rest, (std::vector<std::string>{"xy", "cd"}));
    EXPECT_STREQ(source.CStr(), "ab cd"); // the caller's text is never changed
}

// Pins positions as well as contents: index 0 to 46 in a fixed order, with "void" at 16 directly
// before "break". Adding or moving a word means updating the count and the indices here.
TEST(ReservedWordTable, HoldsTheLanguageWordsInOrder)
{
    ReservedWordTable& table = GetShaderReservedWords();
    ASSERT_EQ(table.Count(), 47);
    EXPECT_STREQ(table.At(0).word.CStr(), "bool");
    EXPECT_EQ(table.At(0).kind, CVSL_BOOL);
    EXPECT_STREQ(table.At(16).word.CStr(), "void");
    EXPECT_EQ(table.At(16).kind, CVSL_VOID);
    EXPECT_STREQ(table.At(17).word.CStr(), "break");
    EXPECT_STREQ(table.At(46).word.CStr(), "viewport_dimensions");
    EXPECT_EQ(table.Find("true"), CVSL_BOOL_CONSTANT);
    EXPECT_EQ(table.Find("false"), CVSL_BOOL_CONSTANT);
    EXPECT_EQ(table.Find("Buffer"), CVSL_RESERVED);
    // The value -1 means absent. It cannot be 0, because 0 is a kind that a stored word may have.
    EXPECT_EQ(table.Find("buffer"), -1); // exact, case-sensitive
    // Building again changes nothing.
    Tokenizer::BuildReservedWords();
    EXPECT_EQ(table.Count(), 47);
}

// A known word returns its kind and adds nothing; an unknown one is appended with kind 0. After
// that, Find gives 0 for "other" instead of -1, and the count is 2 despite one Add and two
// lookups.
TEST(ReservedWordTable, FindOrInsertAppendsKindZero)
{
    ReservedWordTable table;
    table.Add("define", CVSL_PP_DEFINE);
    EXPECT_EQ(table.FindOrInsert("define"), CVSL_PP_DEFINE);
    EXPECT_EQ(table.FindOrInsert("other"), 0);
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Find("other"), 0);
}
