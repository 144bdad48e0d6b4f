// Language behaviour the corpus does not reach: limits, cycle collection, budgets and mended faults.
#include <gtest/gtest.h>

#include "sq_test_host.h"

#include <string>

namespace
{

using sqtest::Host;

// Pairs a script with the exact error text expected from it. A null error marks a script that must
// succeed, a case that only the closure root test uses. In the compile error test the source is
// not run directly but handed to compilestring, and the text is compared with what the catch block
// prints.
struct ErrorCase
{
    const char* src;
    const char* error;
};

TEST(SquirrelLanguage, RunawayRecursionEndsWithACleanError)
{
    // Two separate limits are covered. The first script recurses on the VM's own stack, while the
    // others go through a native callback or a metamethod at each level and so end with a
    // different message.
    const ErrorCase cases[] = {
        // script recursion grows the VM stack until its cap
        {"function f(n) { return 1 + f(n + 1); } f(0);", "stack overflow"},
        // recursion through native callbacks is bounded
        {"function g(x) { return [1].map(g); } g(0);", "Native stack overflow"},
        // a _get that mentions a missing global re-enters itself
        {"class C { function _get(k) { return missing_name; } } C().anything;", "Native stack overflow"},
        // a _tostring that converts itself
        {"local t = {}; t.setdelegate({ _tostring = function() { return \"\" + this; } }); print(\"\" + t);",
         "Native stack overflow"},
    };
    for (const auto& c : cases)
    {
        // A fresh host per case keeps the error and output of one script out of the next
        // comparison.
        Host host;
        EXPECT_FALSE(host.Run(c.src)) << c.src;
        EXPECT_EQ(host.LastError(), c.error) << c.src;
        // the VM stays usable
        EXPECT_TRUE(host.Run("print(\"ok\");"));
        // Compares just the last two characters, so anything the failing script printed earlier
        // does not matter.
        EXPECT_EQ(host.output.out.substr(host.output.out.size() - 2), "ok");
    }
}

TEST(SquirrelLanguage, DeepButFiniteRecursionWorks)
{
    Host host;
    // The addition happens after the inner call returns, so this is no tail call and all 200000
    // levels hold a frame at once. Each level adds one to a base of 0, so the printed sum equals
    // the depth reached.
    ASSERT_TRUE(host.Run("function depth(n) { if (n == 0) return 0; return 1 + depth(n - 1); }\n"
                         "print(depth(200000));"));
    EXPECT_EQ(host.output.out, "200000");
}

TEST(SquirrelLanguage, DeeplyNestedSourceIsACompileErrorNotACrash)
{
    Host host;
    // The parentheses balance, so the nesting depth is the reason for the refusal, not a syntax
    // slip. The second source does the same for nested blocks.
    std::string src = "local x = " + std::string(20000, '(') + "1" + std::string(20000, ')') + ";";
    EXPECT_FALSE(host.Run(src));
    std::string src2 = std::string(20000, '{') + std::string(20000, '}');
    EXPECT_FALSE(host.Run(src2));
    // Runs on the same host, which shows that two failed compilations leave the VM able to compile
    // and run.
    EXPECT_TRUE(host.Run("print(\"still fine\");"));
}

TEST(SquirrelLanguage, CyclesAreReclaimedByTheCollector)
{
    Host host;
    // Each round makes a table and an array that refer to each other, and an instance that refers
    // to itself, then stores one weak reference to the table and one to the instance. Ten rounds
    // give 20 weak references, still alive after the function returns because the cycles hold
    // themselves. The collector must free at least 40 objects: table, array, class and instance,
    // times ten.
    ASSERT_TRUE(host.Run(
        "function makeCycles(n) {\n"
        "  local refs = [];\n"
        "  for (local i = 0; i < n; i++) {\n"
        "    local a = {}, b = [a];\n"
        "    a.partner <- b;\n"
        "    local C = class { me = null; };\n"
        "    local inst = C(); inst.me = inst;\n"
        "    refs.push(a.weakref()); refs.push(inst.weakref());\n"
        "  }\n"
        "  return refs;\n"
        "}\n"
        "local refs = makeCycles(10);\n"
        "local alive = 0; foreach (r in refs) if (r != null) alive++; // weakrefs in arrays read as targets\n"
        "print(alive + \" \");\n"
        "local freed = collectgarbage();\n"
        "alive = 0; foreach (r in refs) if (r != null) alive++;\n"
        "print(alive + \" \" + (freed >= 40));\n"));
    EXPECT_EQ(host.output.out, "20 0 true");
    // A second collection finds nothing, so the first one left no garbage behind.
    EXPECT_EQ(sq_collectgarbage(host.vm), 0);
}

TEST(SquirrelLanguage, LongChainsAreFreedWithoutDeepRecursion)
{
    Host host;
    // Dropping the head of a chain releases the next link, and so on for 300000 links; a release
    // that called itself per link would nest that deep. Tables, arrays and instances are each
    // tried. The weak reference watches the head of the table chain and must read null once it is
    // gone.
    ASSERT_TRUE(host.Run("local l = null;\n"
                         "for (local i = 0; i < 300000; i++) l = {next = l};\n"
                         "local w = l.weakref(); l = null;\n"
                         "local a = null; for (local i = 0; i < 300000; i++) a = [a];\n"
                         "a = null;\n"
                         "local C = class { n = null; }; local c = null;\n"
                         "for (local i = 0; i < 300000; i++) { local x = C(); x.n = c; c = x; }\n"
                         "c = null;\n"
                         "print(w.ref() == null);"));
    EXPECT_EQ(host.output.out, "true");
}

TEST(SquirrelLanguage, InstructionBudgetStopsEndlessScripts)
{
    // None of these scripts ends by itself: steps such as "i += 0" leave the counter where it was,
    // and t(5) keeps passing 5, so its test for 4 fails each time.
    const char* scripts[] = {
        "while (true) {}", "function f() { f(); } f();", "for (;;) { local a = [1, 2]; }",
        "function g() { while (1) yield 1; } foreach (v in g()) {}",
        // loops whose condition is tested again at their bottom, one per kind of test
        "local c = 0; for (local i = 0; i < 10; i += 0) c++;",
        "local c = 0; for (local i = 0; i < 100000; i += 0) c++;",
        "local n = 10; for (local i = 0; i < n; i += 0) {}", "for (local x = true; x; ) {}",
        "for (local x = false; !x; ) {}", "for (local x = 1; x != null; ) {}",
        "for (local x = null; x == null; ) {}", "local f = 1.5; for (local i = 0.0; i < f; ) {}",
        // a tail call reuses its frame: endless tail recursion is a loop too, also inside a thread
        "function t(n) { return t(n); } t(1);",
        "function t(n) { if (n == 4) return 0; return t(n - 0); } newthread(function() { return t(5); }).call();"};
    for (const char* s : scripts)
    {
        Host host;
        // The limit has to be set before Run, since nothing else would stop the loops.
        sq_setinstructionlimit(host.vm, 100000);
        EXPECT_FALSE(host.Run(s)) << s;
        std::string err = host.LastError();
        // Plain recursion such as f() calling itself without return keeps its frames, so it may
        // fill the stack before the budget is spent. Either error counts as a stop.
        EXPECT_TRUE(err == "instruction limit exceeded" || err == "stack overflow") << s << ": " << err;
    }
}

TEST(SquirrelLanguage, MendedArithmeticFaultsRaiseErrors)
{
    // The smallest 64-bit integer is written as a subtraction because its positive counterpart
    // does not fit in the type. For the same reason dividing it by -1 has no valid result and must
    // raise an error.
    const ErrorCase cases[] = {
        {"local a = 5; local b = 0; print(a % b);", "modulo by zero"},
        {"local m = -9223372036854775807 - 1; print(m / -1);", "integer overflow"},
        {"print(1 % \"x\");", "arith op % on between 'integer' and 'string'"},
        {"local a = [1, 2]; a.resize(-1);", "resizing to negative length"},
        {"print(7 / 0);", "division by zero"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_FALSE(host.Run(c.src)) << c.src;
        EXPECT_EQ(host.LastError(), c.error) << c.src;
    }
    Host host;
    // The counterparts that must not fail: the remainder of the smallest integer by -1 is 0 even
    // though the quotient overflows, and a float divided by zero gives infinity where an integer
    // raises an error.
    ASSERT_TRUE(host.Run(
        "local m = -9223372036854775807 - 1; print((m % -1) + \" \" + (7.5 % 2) + \" \" + (1.0 / 0));"));
    EXPECT_EQ(host.output.out, "0 1.5 inf");
}

TEST(SquirrelLanguage, CompilestringThrowsTheBareMessage)
{
    Host host;
    // The caught value is the message alone, without source name or position. The second chunk is
    // compiled before base_value exists, so the name is looked up when it runs; its two arguments
    // arrive in vargv, giving 2 + 40 = 42.
    ASSERT_TRUE(host.Run("try { compilestring(\"local = 1\"); } catch (e) { print(e); }\n"
                         "local f = compilestring(\"return vargv.len() + ::base_value;\", \"snippet\");\n"
                         "::base_value <- 40; print(\" \" + f(1, 2));"));
    EXPECT_EQ(host.output.out, "expected 'IDENTIFIER' 42");
}

TEST(SquirrelLanguage, TablesIterateInInsertionOrder)
{
    Host host;
    // String and integer keys share one order. Deleting "a" leaves the others in place, and the
    // later "q" goes to the end.
    ASSERT_TRUE(host.Run("local t = {}; foreach (k in [\"z\", \"a\", \"m\", 3, \"b\"]) t[k] <- 1;\n"
                         "delete t.a; t.q <- 2;\n"
                         "foreach (k, v in t) print(k + \",\");"));
    EXPECT_EQ(host.output.out, "z,m,3,b,q,");
}

TEST(SquirrelLanguage, ClosedVmReleasesEverything)
{
    // cycles still alive at close time are broken by sq_close (sanitizer builds check for leaks)
    Host host;
    // Leaves three things reachable from the root table: a table holding itself, a generator that
    // has not been resumed, and a thread suspended in the middle of its call.
    ASSERT_TRUE(host.Run("::keep <- {}; ::keep.self <- ::keep; local g = (function() { yield 1; })();\n"
                         "::gen <- g; ::th <- newthread(function() { suspend(1); }); ::th.call();"));
}

} // namespace

namespace
{
// A closure given its own root table resolves free names there (after `this`) and nowhere else: not in the
// VM's root table, also not once its own root has gone (it is held weakly).
TEST(SquirrelLanguage, AClosureWithItsOwnRootLooksNamesUpThereOnly)
{
    // Passing an empty table as "this" rules out a hit there, so the closure's root decides. In
    // the last two cases nothing else holds the new root table, so it is gone by the time of the
    // call, and the lookup must still not fall back to the VM's "shared".
    const ErrorCase cases[] = {
        {"::shared <- 1; local env = { own = 2 }; local f = function() { return own; }; f.setroot(env);"
         "print(f.call({}));",
         nullptr},
        {"::shared <- 1; local env = { own = 2 }; local f = function() { return shared; }; f.setroot(env);"
         "f.call({});",
         "the index 'shared' does not exist"},
        {"::shared <- 1; local f = function() { return shared; }; f.setroot({ own = 2 }); collectgarbage();"
         "f.call({});",
         "the index 'shared' does not exist"},
        {"::shared <- 1; class C { function m() { return shared; } } local c = C(); C.m.setroot({});"
         "collectgarbage(); c.m();",
         "the index 'shared' does not exist"},
    };
    for (const auto& c : cases)
    {
        Host host;
        if (c.error == nullptr)
        {
            EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
            EXPECT_EQ(host.output.out, "2") << c.src;
            continue;
        }
        EXPECT_FALSE(host.Run(c.src)) << c.src;
        EXPECT_EQ(host.LastError(), c.error) << c.src;
    }
}

// Compile errors carry the reference interpreter's texts and nothing more: a missing expression is
// "expression expected" wherever it is, and only a call's trailing comma says what it found.
TEST(SquirrelLanguage, CompileErrorsAreTheReferenceTexts)
{
    const ErrorCase cases[] = {
        {"local x = ();", "expression expected"},
        {"x = )", "expression expected"},
        {"local a = [1,", "expression expected"},
        {"if (", "expression expected"},
        {"x <- ;", "expression expected"},
        {"f(1,)", "expression expected, found ')'"},
        {"function(", "expected 'IDENTIFIER'"},
        {"local s = \"open", "unfinished string"},
        {"x = 1 1", "end of statement expected (; or lf)"},
        {"break;", "'break' has to be in a loop block"},
    };
    for (const auto& c : cases)
    {
        Host host;
        std::string escaped;
        // Quotes and backslashes are escaped because the source is embedded in a script string
        // literal; without this, the quote in the unfinished string case would end the literal
        // early.
        for (char ch : std::string(c.src))
        {
            if (ch == '"' || ch == '\\')
            {
                escaped += '\\';
            }
            escaped += ch;
        }
        std::string src =
            "try { compilestring(\"" + escaped + "\"); print(\"compiled\"); } catch (e) { print(e); }";
        // Run itself must succeed, as the script catches the compile error. If the source were
        // accepted, "compiled" would be printed and the comparison below would fail.
        ASSERT_TRUE(host.Run(src)) << host.LastError();
        EXPECT_EQ(host.output.out, c.error) << c.src;
    }
}
} // namespace
