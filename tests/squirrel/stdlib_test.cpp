// The string and math libraries, driven through a live VM.
#include <gtest/gtest.h>

#include "sqstdmath.h"
#include "sqstdstring.h"
#include "squirrel.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{

// The one capture buffer of these tests: CollectPrint appends to it and StdLib::Run clears and
// returns it. The callback ignores its VM argument, so two VMs printing at once would mix their
// text here.
std::string g_output;

void CollectPrint(HSQUIRRELVM, const SQChar* fmt, ...)
{
    char buf[4096];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buf, sizeof(buf), fmt, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, not what it stored, so the count
    // is capped at the 4095 characters that fit in buf: a print of 5000 characters adds 4095. Zero
    // or a negative result adds nothing.
    if (n > 0)
        g_output.append(buf, (size_t)std::min(n, (int)sizeof(buf) - 1));
}

// Gives each test a VM of its own with the two libraries in its root table. Most tests hand Eval a
// table of expressions; Eval wraps each one in a small script for Run, and the captured text is
// compared with the expected text.
class StdLib : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        v = sq_open(1024);
        // A fatal failure here skips the test body, but TearDown still runs, which is why it
        // checks v before closing.
        ASSERT_NE(v, nullptr);
        sq_setprintfunc(v, CollectPrint, CollectPrint);
        // The register functions add their entries to the table on top of the stack, so the root
        // table must be there for both calls and is popped afterwards.
        sq_pushroottable(v);
        ASSERT_TRUE(SQ_SUCCEEDED(sqstd_register_mathlib(v)));
        ASSERT_TRUE(SQ_SUCCEEDED(sqstd_register_stringlib(v)));
        sq_pop(v, 1);
    }
    void TearDown() override
    {
        if (v)
            sq_close(v);
    }

    // Runs a script and returns what it printed; a script error is printed as "error: <text>".
    std::string Run(const std::string& script)
    {
        g_output.clear();
        const SQInteger top = sq_gettop(v);
        if (SQ_FAILED(sq_compilebuffer(v, script.c_str(), (SQInteger)script.size(), "test", SQFalse)))
        {
            sq_settop(v, top);
            return "compile error";
        }
        sq_pushroottable(v);
        // With the last argument SQFalse no error handler is called, so no trace gets into
        // g_output. Whatever the script printed before failing stays in front of the error text.
        if (SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse)))
        {
            sq_getlasterror(v);
            // Stays in place when the thrown value is not a string.
            const SQChar* err = "?";
            sq_getstring(v, -1, &err);
            g_output += std::string("error: ") + err;
        }
        // Drops the closure, and the error value if there is one, so that repeated calls do not
        // pile up on the stack.
        sq_settop(v, top);
        return g_output;
    }

    // The text of one expression, or "error: <text>" when it throws.
    std::string Eval(const std::string& expr)
    {
        // Adding the value to an empty string makes the VM convert it to text, so a float reads
        // "1.41421" and a boolean "true". The inner parentheses keep an expression such as a + b
        // whole. Errors are caught inside the script, so their text arrives through print like a
        // normal result.
        return Run("try { print(\"\" + (" + expr + ")); } catch (e) { print(\"error: \" + e); }");
    }

    HSQUIRRELVM v = nullptr;
};

struct EvalCase
{
    const char* expr;
    const char* expected;
};

} // namespace

TEST_F(StdLib, FormatFollowsPrintfWithScriptNumbers)
{
    // The raw string delimiters pass backslashes on to the script compiler untouched. The values
    // fix several rules: integers have 64 bits (-1 as %x gives sixteen f's), %d cuts 3.99 to 3,
    // and floats have single precision (0.1 shows as 0.1000000015). Width and precision take at
    // most two digits, so 99 works and 100 is an error. The argument count is checked before the
    // conversion letter: "%z" alone lacks a parameter, while "%z" with one is an invalid format.
    // Error texts must match letter for letter.
    const EvalCase cases[] = {
        {R"~(format("[%d] [%5d] [%-5d] [%05d] [%+d] [% d]", 42, 42, 42, 42, 42, 42))~",
         "[42] [   42] [42   ] [00042] [+42] [ 42]"},
        {R"~(format("[%i] [%x] [%X] [%o] [%#x] [%#o]", 7, 255, 255, 8, 255, 8))~",
         "[7] [ff] [FF] [10] [0xff] [010]"},
        {R"~(format("[%d] [%x] [%u]", -1, -1, -1))~", "[-1] [ffffffffffffffff] [18446744073709551615]"},
        {R"~(format("[%c%c%c]", 72, 105, 33))~", "[Hi!]"},
        {R"~(format("[%d] [%d]", 3.99, -3.99))~", "[3] [-3]"},
        {R"~(format("[%08.3d]", 5))~", "[     005]"},
        {R"~(format("%d%%", 50))~", "50%"},
        {R"~(format("[%f] [%.2f] [%10.3f] [%-10.1f] [%.0f]", 3.14159, 3.14159, 3.14159, 3.14159, 2.5))~",
         "[3.141590] [3.14] [     3.142] [3.1       ] [2]"},
        {R"~(format("[%e] [%E] [%.2e]", 12345.678, 0.000123, 1e10))~",
         "[1.234568e+04] [1.230000E-04] [1.00e+10]"},
        {R"~(format("[%g] [%G] [%.3g]", 0.0001, 1e20, 3.14159))~", "[0.0001] [1E+20] [3.14]"},
        {R"~(format("[%.10f]", 0.1))~", "[0.1000000015]"},
        {R"~(format("[%f]", 3))~", "[3.000000]"},
        {R"~(format("[%s] [%10s] [%-10s] [%.2s] [%5.1s]", "abc", "abc", "abc", "abc", "abc"))~",
         "[abc] [       abc] [abc       ] [ab] [    a]"},
        {R"~(format("%s=%d", "n", 5, "extra"))~", "n=5"},
        {R"~(format("%--5d|", 1))~", "1    |"},
        {R"~(format("a\x00b%s", "c").len())~", "4"},
        {R"~(format("%s", "x\x00y").len())~", "3"},
        {R"~(format("%99d", 1).len())~", "99"},
        {R"~(format("%s", 5))~", "error: string expected for the specified format"},
        {R"~(format("%d", "x"))~", "error: integer expected for the specified format"},
        {R"~(format("%f", "x"))~", "error: float expected for the specified format"},
        {R"~(format("%c", "x"))~", "error: integer expected for the specified format"},
        {R"~(format("%d"))~", "error: not enough paramters for the given format string"},
        {R"~(format("%z"))~", "error: not enough paramters for the given format string"},
        {R"~(format("%z", 1))~", "error: invalid format"},
        {R"~(format("%ld", 1))~", "error: invalid format"},
        {R"~(format("100%", 1))~", "error: invalid format"},
        {R"~(format("%100d", 1))~", "error: width format too long"},
        {R"~(format("%.100f", 1.0))~", "error: precision format too long"},
        {R"~(format(5))~", "error: parameter 1 has an invalid type 'integer' ; expected: 'string'"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(StdLib, FormatIsReachableFromC)
{
    sq_pushstring(v, "%s-%03d", -1);
    sq_pushstring(v, "id", -1);
    sq_pushinteger(v, 7);
    SQInteger len = 0;
    SQChar* out = nullptr;
    // The index of the format string, which lies two below the top: with the three values in slots
    // 1 to 3, this is 1. The arguments must follow it in the order the format uses them.
    const SQInteger fmtidx = sq_gettop(v) - 2;
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_format(v, fmtidx, &len, &out)));
    // Built from the returned length, so the check does not depend on a terminator.
    EXPECT_EQ(std::string(out, (size_t)len), "id-007");
    sq_pop(v, 3);
}

TEST_F(StdLib, StripSplitEscapeAndAffixes)
{
    // split keeps empty pieces except one at the very end: "a,b,,c" gives 4 pieces, ",a," gives ""
    // and "a", ",," gives 2, and an empty string gives none. Each character of the second argument
    // separates by itself, so "1.2-3;4" falls into four digits. escape puts a backslash before
    // quotes and backslashes, and writes control characters as two hex digits, except the zero
    // character, which becomes \0.
    const EvalCase cases[] = {
        {R"~("[" + strip("  \t hi there \n ") + "]")~", "[hi there]"},
        {R"~("[" + lstrip("  x  ") + "][" + rstrip("  x  ") + "]")~", "[x  ][  x]"},
        {R"~("[" + strip("") + "][" + strip(" \v\f\r ") + "]")~", "[][]"},
        {R"~(split("a,b,,c", ",").len())~", "4"},
        {R"~(split(",a,", ",")[0] + "|" + split(",a,", ",")[1] + "|" + split(",a,", ",").len())~", "|a|2"},
        {R"~(split(",,", ",").len())~", "2"},
        {R"~(split("", ",").len())~", "0"},
        {R"~(split("1.2-3;4", ".-;").reduce(@(a, b) a + b))~", "1234"},
        {R"~(split("abc", ""))~", "error: empty separators string"},
        {R"~(strip(5))~", "error: parameter 1 has an invalid type 'integer' ; expected: 'string'"},
        {R"~(escape("quote\" apostrophe' backslash\\"))~", R"(quote\" apostrophe\' backslash\\)"},
        {R"~(escape("tab\tnewline\ncr\r"))~", R"(tab\x09newline\x0acr\x0d)"},
        {R"~(escape("\n"))~", R"(\x0a)"},
        {R"~(escape("a\x00b"))~", R"(a\0b)"},
        {R"~(escape("\x7f\x01"))~", R"(\x7f\x01)"},
        {R"~("[" + escape("") + "]")~", "[]"},
        {R"~(startswith("hello", "he") + " " + startswith("he", "hello") + " " + startswith("", ""))~",
         "true false true"},
        {R"~(endswith("hello", "lo") + " " + endswith("lo", "hello") + " " + endswith("x", ""))~",
         "true false true"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(StdLib, RegexpClassMethods)
{
    // match must cover the whole string, while search finds a part and returns begin and an end
    // that is one past the last character. Starting at 7 in "123 abc def" lands on the space after
    // abc, so def is found from 8 to 11. A start at or past the end gives null, and a negative one
    // counts as 0. In capture, entry 0 is the whole match and a group that took no part reads 0-0;
    // subexpcount counts the whole match too, hence 3 for two capturing groups.
    const EvalCase cases[] = {
        {R"~(typeof regexp + " " + typeof regexp("a") + " " + (regexp("a") instanceof regexp))~",
         "class regexp true"},
        {R"~(regexp("[a-z]+").match("abc") + " " + regexp("[a-z]+").match("ab1"))~", "true false"},
        {R"~(regexp("[a-z]+").search("123 abc def", 7).begin)~", "8"},
        {R"~(regexp("[a-z]+").search("123 abc def", 7).end)~", "11"},
        {R"~(regexp("x").search("abc") == null)~", "true"},
        {R"~(regexp("a").search("abc", 4) == null)~", "true"},
        {R"~(regexp("a").search("abc", 3) == null)~", "true"},
        {R"~(regexp("a").search("abc", -5).begin)~", "0"},
        {R"~(regexp("(a)|(b)").capture("b").map(@(m) m.begin + "-" + m.end).reduce(@(a, b) a + " " + b))~",
         "0-1 0-0 0-1"},
        {R"~(regexp(@"(\d)").capture("a1b2", 2)[1].begin)~", "3"},
        {R"~(regexp("(a)(?:b)(c)").subexpcount())~", "3"},
        {R"~(regexp("b").match("a\x00b"))~", "false"},
        {R"~(regexp("a.b").match("a\x00b"))~", "true"},
        {R"~(regexp("").match("") + " " + regexp("").match("a"))~", "true false"},
        {R"~(regexp("(abc"))~", "error: expected paren"},
        {R"~(regexp(5))~", "error: parameter 1 has an invalid type 'integer' ; expected: 'string'"},
        {R"~(regexp("a").search(5))~",
         "error: parameter 1 has an invalid type 'integer' ; expected: 'string'"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(StdLib, RegexpRejectsForeignInstancesAndBudgetOverruns)
{
    // The methods can be called with any this, so they have to check it before using it as a
    // regexp: here it is an instance of an unrelated class.
    EXPECT_EQ(Run("class X {} try { regexp.search.call(X(), \"a\"); } catch (e) { print(e); }"),
              "invalid regexp object");
    // An instance whose constructor never ran has no expression.
    EXPECT_EQ(
        Run("class R extends regexp { constructor() {} } try { R().match(\"a\"); } catch (e) { print(e); }"),
        "invalid regexp object");
    // The constructor needs the same check, because it stores the expression in this; the next
    // case passes a plain table instead of an instance.
    EXPECT_EQ(Run("class X {} try { regexp.constructor.call(X(), \"a\"); } catch (e) { print(e); }"),
              "invalid regexp object");
    EXPECT_EQ(Run("try { regexp.constructor.call({}, \"a\"); } catch (e) { print(e); }"),
              "invalid regexp object");
    // A derived class that calls the base constructor works like regexp itself.
    EXPECT_EQ(Run("class R extends regexp { constructor(p) { base.constructor(p); } }"
                  "local r = R(\"b+\"); print(r.search(\"abbc\").end + \" \" + typeof r);"),
              "3 regexp");
    // Calling the constructor again replaces the expression without leaking the first.
    EXPECT_EQ(Run("local r = regexp(\"a\"); r.constructor(\"b\"); print(r.match(\"b\"));"), "true");
    // Thirty "a+" in a row can share out 1000 letters in a huge number of ways, and the missing b
    // makes every one of them fail. The matcher has to give up with an error instead of trying
    // them all.
    EXPECT_EQ(Run("local p = \"\"; for (local i = 0; i < 30; i++) p += \"a+\"; p += \"b\";"
                  "local t = \"\"; for (local i = 0; i < 1000; i++) t += \"a\";"
                  "try { regexp(p).search(t); } catch (e) { print(e); }"),
              "pattern too complex");
}

TEST_F(StdLib, MathFunctions)
{
    // These functions return floats even for integer input, except abs, which cuts -3.7 to 3. The
    // results for abs show its argument narrowed to 32 bits: -4294967301 is -5 below -2^32 and
    // gives 5. Yet -2147483648 gives 2147483648, so the sign is changed in a wider type. cos(PI /
    // 2) prints as -0.000 because PI in single precision lies slightly above the true value.
    const EvalCase cases[] = {
        {R"~(abs(-5) + " " + abs(-3.7) + " " + typeof abs(-3.7) + " " + abs(-4294967301))~", "5 3 integer 5"},
        {R"~(abs(-2147483648))~", "2147483648"},
        {R"~(fabs(-2.5) + " " + typeof fabs(3))~", "2.5 float"},
        {R"~(sqrt(16) + " " + sqrt(2) + " " + typeof sqrt(16))~", "4 1.41421 float"},
        {R"~(pow(2, 10) + " " + typeof pow(2, 2) + " " + pow(-2, 3))~", "1024 float -8"},
        {R"~(floor(-2.7) + " " + ceil(-2.1) + " " + typeof floor(5))~", "-3 -2 float"},
        {R"~(exp(1) + " " + log(10) + " " + log10(1000))~", "2.71828 2.30259 3"},
        {R"~(PI + " " + typeof PI)~", "3.14159 float"},
        {R"~(atan2(1, 0) + " " + atan2(-1, -1))~", "1.5708 -2.35619"},
        {R"~(asin(1) + " " + acos(0) + " " + atan(1))~", "1.5708 1.5708 0.785398"},
        {R"~(format("%.3f/%.3f", sin(PI / 6), cos(PI / 2)))~", "0.500/-0.000"},
        {R"~(typeof RAND_MAX + " " + (RAND_MAX > 32000))~", "integer true"},
        {R"~(sqrt("x"))~", "error: parameter 1 has an invalid type 'string' ; expected: 'integer|float'"},
        {R"~(sqrt())~", "error: wrong number of parameters"},
        {R"~(pow(1))~", "error: wrong number of parameters"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
    // Seeding again with 7 must repeat the first two numbers, and && draws them in the same order
    // as the array did. The loop then checks that 200 draws stay between 0 and RAND_MAX, both
    // included.
    EXPECT_EQ(Run("srand(7); local a = [rand(), rand()]; srand(7);"
                  "print(a[0] == rand() && a[1] == rand());"
                  "local ok = true; for (local i = 0; i < 200; i++) { local r = rand(); if (r < 0 || r > "
                  "RAND_MAX) ok = false; }"
                  "print(\" \" + ok);"),
              "true true");
}
