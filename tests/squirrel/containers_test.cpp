// Strings, tables, arrays and instances under the access patterns their fast paths are built for.
#include <gtest/gtest.h>

#include "sq_test_host.h"

#include <memory>
#include <thread>

namespace
{

struct ScriptCase
{
    const char* src;
    const char* expected;
};

void RunCases(const ScriptCase* cases, size_t n)
{
    for (size_t i = 0; i < n; i++)
    {
        sqtest::Host host;
        ASSERT_TRUE(host.Run(cases[i].src)) << cases[i].src << "\n" << host.output.err;
        EXPECT_EQ(host.output.out, cases[i].expected) << cases[i].src;
    }
}

} // namespace

TEST(SquirrelContainers, StringsStayInternedWhileManyComeAndGo)
{
    // Keys built by concatenation must find the slots made from equal strings, also after most of
    // the strings around them were dropped and the string table grew and shrank.
    const ScriptCase cases[] = {
        {"local t = {};\n"
         "for (local i = 0; i < 20000; i++) t[\"k\" + i] <- i;\n"
         "for (local i = 0; i < 20000; i += 2) delete t[\"k\" + i];\n"
         "local junk = [];\n"
         "for (local i = 0; i < 5000; i++) junk.push(\"j\" + i);\n"
         "junk = null;\n"
         "local hits = 0, sum = 0;\n"
         "for (local i = 0; i < 20000; i++) if ((\"k\" + i) in t) { hits++; sum += t[\"k\" + i]; }\n"
         "print(hits + \" \" + sum + \" \" + t.len());",
         "10000 100000000 10000"},
        {"local a = \"ab\", b = \"a\" + \"b\", c = \"a\"; c += \"b\";\n"
         "local t = {}; t[a] <- 1; t[b] = 2; t[c] = 3;\n"
         "print(t.len() + \" \" + t[\"ab\"]);",
         "1 3"},
        {"local s = \"\"; for (local i = 0; i < 600; i++) s += (i % 10);\n"
         "local u = \"\"; for (local i = 0; i < 600; i++) u += (i % 10);\n"
         "local t = {}; t[s] <- 1; t[u] <- 2;\n"
         "print(t.len() + \" \" + s.len() + \" \" + (s.slice(0, 12) + s.slice(12) == u));",
         "1 600 true"},
        // names that differ only in their last byte, every byte value among them, crowd together in the
        // string table and in a table's index: made, dropped by halves and looked up again
        {"local t = {};\n"
         "for (local p = 0; p < 300; p++)\n"
         "  for (local b = 0; b < 256; b++) t[\"p\" + p + b.tochar()] <- p * 256 + b;\n"
         "for (local p = 0; p < 300; p += 2)\n"
         "  for (local b = 0; b < 256; b++) delete t[\"p\" + p + b.tochar()];\n"
         "local s = 0, miss = 0;\n"
         "for (local p = 0; p < 300; p++) for (local b = 0; b < 256; b++) {\n"
         "  local k = \"p\" + p + b.tochar(); if (k in t) s += t[k]; else miss++; }\n"
         "print(t.len() + \" \" + s + \" \" + miss + \" \" + t[\"p299\" + (255).tochar()]);",
         "38400 1479456000 38400 76799"},
        {"local s = \"a\\x00b\" + \"c\"; print(s.len() + \" \" + (s == \"a\\x00bc\") + \" \" + (s == "
         "\"a\\x00bd\"));",
         "4 true false"},
    };
    RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(SquirrelContainers, TableKeysSurviveGrowthDeletionAndCompaction)
{
    const ScriptCase cases[] = {
        // keys of every kind through growth, deletion and reinsertion; misses among them
        {"local t = {}; local objs = [];\n"
         "for (local i = 0; i < 3000; i++) { t[i] <- i; t[i + 0.5] <- -i; }\n"
         "for (local i = 0; i < 40; i++) { local o = {}; objs.push(o); t[o] <- i; }\n"
         "t[true] <- \"T\"; t[false] <- \"F\";\n"
         "for (local i = 0; i < 3000; i += 3) { delete t[i]; delete t[i + 0.5]; }\n"
         "for (local i = 0; i < 40; i += 2) delete t[objs[i]];\n"
         "for (local i = 0; i < 3000; i += 6) t[i] <- i * 10;\n"
         "local s = 0, n = 0, miss = 0;\n"
         "foreach (k, v in t) { if (typeof k == \"integer\") s += v; n++; }\n"
         "for (local i = 0; i < 6000; i++) if (!(i in t)) miss++;\n"
         "print(n + \" \" + s + \" \" + miss + \" \" + t[objs[1]] + (objs[0] in t) + t[true] + t[false] + "
         "t[7.5] + (6.5 in t) + \" \" + t.len());",
         "4522 10485000 3500 1falseTF-7false 4522"},
        // integer keys that share a first slot (a stride of the index's modulus), that differ only above
        // the low 32 bits, and negative ones
        {"local t = {}; local n = 2000;\n"
         "for (local i = 0; i < n; i++) { t[i * 4093] <- i; t[(i << 32) + 1] <- -i; t[-i - 1] <- i * 2; }\n"
         "for (local i = 0; i < n; i += 4) { delete t[i * 4093]; delete t[-i - 1]; }\n"
         "local s = 0, miss = 0;\n"
         "for (local i = 0; i < n; i++) { if (i * 4093 in t) s += t[i * 4093]; else miss++;\n"
         "  s += t[(i << 32) + 1]; if (-i - 1 in t) s += t[-i - 1]; }\n"
         "print(t.len() + \" \" + s + \" \" + miss + \" \" + t[1] + \" \" + ((1 << 32) in t) + \" \" + t[-2]);",
         "5000 2501000 500 0 false 2"},
        // insertion order across delete and reinsert
        {"local u = {a = 1, b = 2, c = 3}; delete u.b; u.d <- 4; u.b <- 5; local ks = \"\";\n"
         "foreach (k, v in u) ks += k + v; print(ks);",
         "a1c3d4b5"},
        // a table emptied by deletes is compacted by the next insert: the first new keys stay visible
        {"local w = {};\n"
         "for (local r = 0; r < 3; r++) {\n"
         "  for (local i = 0; i < 20; i++) w[\"x\" + r + \"_\" + i] <- i;\n"
         "  for (local i = 0; i < 20; i++) delete w[\"x\" + r + \"_\" + i]; }\n"
         "w.a <- 1; w.b <- 2; local c = 0; foreach (k, v in w) c++;\n"
         "print(c + \" \" + w.len() + \" \" + (\"a\" in w) + w.b + (\"x1_0\" in w));",
         "2 2 true2false"},
        // tables and a string table of several megabytes: grown, cloned, freed, made again, compacted,
        // cleared
        {"local t = {};\n"
         "for (local i = 0; i < 150000; i++) t[\"s\" + i] <- i;\n"
         "for (local i = 0; i < 150000; i += 2) delete t[\"s\" + i];\n"
         "local c = clone t; t = null;\n"
         "local u = {};\n"
         "for (local i = 0; i < 150000; i++) u[i] <- i;\n"
         "for (local i = 0; i < 140000; i++) delete u[i];\n"
         "for (local i = 0; i < 10; i++) u[\"n\" + i] <- i;\n"
         "local s = 0, first = null; foreach (k, v in u) s += v; foreach (k, v in c) { first = k; break; }\n"
         "print(c.len() + \" \" + c.s1 + (\"s2\" in c) + first + c[\"s149999\"] + \" \" + u.len() + \" \" + "
         "s);\n"
         "u.clear(); u.x <- 1; print(\" \" + u.len() + u.x + (149999 in u));",
         "75000 1falses1149999 10010 1449995045 11false"},
    };
    RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(SquirrelContainers, DefaultSortOrderForEveryKindOfArray)
{
    const ScriptCase cases[] = {
        {"local a = [5, -3, 9, 0, 5, -3, 100, 2]; a.sort(); foreach (x in a) print(x + \",\");",
         "-3,-3,0,2,5,5,9,100,"},
        {"local a = [\"pear\", \"apple\", \"Zed\", \"apple\", \"\", \"ap\"]; a.sort();"
         " foreach (x in a) print(\"[\" + x + \"]\");",
         "[][Zed][ap][apple][apple][pear]"},
        // mixed numbers keep the heap sort, where 1 and 1.0 are equal but printed differently
        {"local a = [3, 1.0, 2, 1, 0.5, 2.0, 1]; a.sort();"
         " foreach (x in a) print(x + (typeof x == \"float\" ? \"f,\" : \"i,\"));",
         "0.5f,1i,1i,1f,2f,2i,3i,"},
        // strings equal up to an embedded zero keep the heap sort's order too
        {"local a = [\"b\", \"a\\x00y\", \"a\\x00x\", \"a\"]; a.sort();"
         " foreach (x in a) print(x.len() + \",\");",
         "3,3,1,1,"},
        {"local a = [[1], 2]; try { a.sort(); } catch (e) { print(\"error\"); }", "error"},
        {"local a = [3, 1, 2]; a.sort(@(x, y) y <=> x); foreach (x in a) print(x);", "321"},
    };
    RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(SquirrelContainers, InstancesOwnTheirFields)
{
    const ScriptCase cases[] = {
        {"class P { x = 1; y = [0]; z = null; }\n"
         "local a = P(), b = P(); a.x = 5; a.y = [7]; b.z = a;\n"
         "local c = clone a; c.x = 9;\n"
         "print(a.x + \" \" + b.x + \" \" + c.x + \" \" + c.y[0] + \" \" + (b.z == a));",
         "5 1 9 7 true"},
        {"class E {}\n local e = E(); print(typeof e);", "instance"},
        // a cycle through a field is collected, and fields keep their objects alive until then
        {"class N { next = null; }\n"
         "local a = N(), b = N(); a.next = b; b.next = a; local w = a.weakref(); a = b = null;\n"
         "print(collectgarbage() >= 2 ? \"collected \" : \"kept \"); print(w.ref() == null);",
         "collected true"},
    };
    RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(SquirrelContainers, VmBuiltInOneThreadIsUsedAndClosedInAnother)
{
    // heap blocks freed in another thread than the one that made them go back through that thread
    auto host = std::make_unique<sqtest::Host>();
    const char* build = "t <- {}; s <- \"\";\n"
                        "for (local i = 0; i < 3000; i++) { t[\"k\" + i] <- [i, \"v\" + i]; s += \"x\"; }";
    bool built = false;
    std::thread worker([&] { built = host->Run(build); });
    worker.join();
    ASSERT_TRUE(built) << host->output.err;
    std::thread reader([&] { built = host->Run("print(t.len() + \" \" + t.k2999[1] + \" \" + s.len());"); });
    reader.join();
    ASSERT_TRUE(built) << host->output.err;
    EXPECT_EQ(host->output.out, "3000 v2999 3000");
    std::thread closer([&] { host.reset(); });
    closer.join();
    EXPECT_EQ(host, nullptr);
}
