// The regular-expression engine of the string library, driven directly through its C API.
#include <gtest/gtest.h>

#include "sqstdstring.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

struct RexDeleter
{
    void operator()(SQRex* r) const { sqstd_rex_free(r); }
};
using RexPtr = std::unique_ptr<SQRex, RexDeleter>;

RexPtr Compile(const std::string& pattern, std::string* error = nullptr)
{
    const SQChar* err = nullptr;
    SQRex* r = sqstd_rex_compile(pattern.c_str(), &err);
    if (error)
        *error = err ? err : "";
    return RexPtr(r);
}

// "none", or "begin-end" of the first match of the whole text.
std::string Search(SQRex* r, const std::string& text, size_t start = 0)
{
    const SQChar* b = nullptr;
    const SQChar* e = nullptr;
    if (!sqstd_rex_searchrange(r, text.data() + start, text.data() + text.size(), &b, &e))
        return "none";
    return std::to_string(b - text.data()) + "-" + std::to_string(e - text.data());
}

struct SearchCase
{
    const char* pattern;
    std::string text;
    const char* expected;
};

TEST(Rex, SearchFindsTheFirstMatchWithTheEngineChoices)
{
    const SearchCase cases[] = {
        // classes and escapes
        {R"(\d+)", "abc 42 7", "4-6"},
        {R"(\D+)", "12ab34", "2-4"},
        {R"(\w+)", "  hello_1 world", "2-9"},
        {R"(\W+)", "ab,. cd", "2-5"},
        {R"(\s+)", "a \t b", "1-4"},
        {R"(\S+)", "   xyz  ", "3-6"},
        {R"(\a+)", "12ab34", "2-4"},
        {R"(\A+)", "ab12cd", "2-4"},
        {R"(\x+)", "zzbeefzz", "2-6"},
        {R"(\X+)", "beefzzbeef", "4-6"},
        {R"(\p+)", "ab!?.cd", "2-5"},
        {R"(\P+)", "!?ab.c", "2-4"},
        {R"(\u+)", "abCDef", "2-4"},
        {R"(\l+)", "ABcdEF", "2-4"},
        {R"(\c)",
         "a\x01"
         "b",
         "1-2"},
        {R"(\C+)",
         "\x01"
         "abc",
         "1-4"},
        {"[abc]+", "xxcabz", "2-5"},
        {"[^abc]+", "abxyzc", "2-5"},
        {"[a-z]+", "ABCdefGH", "3-6"},
        {R"([\d]+)", "ab12", "2-4"},
        {R"([\w.]+)", "a.b,c", "0-3"},
        {"[A-Za-z_][A-Za-z0-9_]*", "9 _id3x+", "2-7"},
        {R"(\.)", "a.b", "1-2"},
        {"[.]", "a.b", "1-2"},
        {R"(a\*b)", "xa*b", "1-4"},
        {R"(\t)", "a\tb", "1-2"},
        {"a.c", "a\nc", "0-3"},
        {R"([\]])", "a]b", "1-2"},
        {R"([\-a]+)", "x-a-y", "1-4"},
        {R"([\b]+)", "abba", "1-3"},
        {"[a-c-]+", "x-ab-", "1-5"},
        {"*a", "x*a", "1-3"},
        {"a*?", "ba?", "1-3"},
        // repetitions
        {"a+", "caaat", "1-4"},
        {"ba*", "bx", "0-1"},
        {"ba?c", "baac", "none"},
        {"a{2}", "aaaa", "0-2"},
        {"a{2,}", "aaaa", "0-4"},
        {"a{1,3}", "aaaaa", "0-3"},
        {"a{2,3}b", "ab", "none"},
        {"a{0}b", "ab", "1-2"},
        {"a{3,1}", "aaaa", "none"},
        {"x*", "abc", "0-0"},
        {"(ab)+", "xababab", "1-7"},
        {"(?:ab)+", "ababx", "0-4"},
        {"colou?r", "the colour red", "4-10"},
        // anchors, alternation, boundaries
        {"^abc", "xabc", "none"},
        {"abc$", "abcabc", "3-6"},
        {"cat|dog", "hotdog", "3-6"},
        {"ab|cd|ef", "xxefcd", "2-4"},
        {"^a|b$", "cab", "2-3"},
        {"(x|y)(z|w)", "aywz", "1-3"},
        {R"(foo\b)", "foo bar", "0-3"},
        {R"(foo\b)", "foobar", "none"},
        {R"(\Boo)", "foo", "1-3"},
        {R"(\bfoo)", "a foo", "none"},
        {R"(\bfoo)", "foo", "0-3"},
        {"|a", "x|a", "1-3"},
        // no backtracking: repetitions stop as soon as the next element matches
        {"a.*b", "axbxb", "0-3"},
        {"a.*b", "ab", "none"},
        {".*b", "b", "none"},
        {".*foo", "xfoofoo", "0-4"},
        {"a*a", "aaa", "0-2"},
        {"a+a", "aaa", "0-2"},
        {"a.*c.*e", "abcde", "0-5"},
        {"(a|ab)c", "abc", "none"},
        {"(ab|a)c", "abc", "0-3"},
        {"[a-z]*[a-z]", "abc", "0-2"},
        {"a*b*c", "aabbc", "0-5"},
        {"(?:a*)c", "aac", "0-3"},
        {"(a.*|b)c", "aac", "none"},
        {"(?:a.*)c", "aac", "0-3"},
        // search never tries the very end of the text
        {"x*", "", "none"},
        {"$", "abc", "none"},
        {"", "abc", "0-0"},
        // balanced pairs
        {R"(\m())", "x(a(b)c)d", "1-8"},
        {R"(\m[])", "[[1],[2]]", "0-9"},
        {R"(\m())", "x(a(b", "none"},
    };
    for (const SearchCase& c : cases)
    {
        std::string err;
        RexPtr r = Compile(c.pattern, &err);
        ASSERT_TRUE(r) << c.pattern << ": " << err;
        EXPECT_EQ(Search(r.get(), c.text), c.expected) << "pattern " << c.pattern << " on '" << c.text << "'";
        EXPECT_EQ(sqstd_rex_geterror(r.get()), nullptr);
    }
}

TEST(Rex, SearchFromAnOffsetAnchorsThereAndCountsAbsolutePositions)
{
    RexPtr r = Compile("[a-z]+");
    EXPECT_EQ(Search(r.get(), "123 abc def", 7), "8-11");
    RexPtr caret = Compile("^abc");
    EXPECT_EQ(Search(caret.get(), "abcabc", 3), "3-6");
    // An offset at the end (or past it) finds nothing.
    EXPECT_EQ(Search(r.get(), "abc", 3), "none");
}

TEST(Rex, MatchIsAnchoredAtBothEnds)
{
    const struct
    {
        const char* pattern;
        const char* text;
        bool expected;
    } cases[] = {
        {"[a-z]+", "abc", true},
        {"[a-z]+", "ab1", false},
        {"[a-z]+", "", false},
        {"a{2,3}", "aaa", true},
        {"a{2,3}", "aaaa", false},
        {"a*", "", true},
        {"x*", "", true},
        {"^$", "", true},
        {"^[0-9]+$", "12345", true},
        {"^[0-9]+$", "123a", false},
        {"yes|no", "no", true},
        {"yes|no", "maybe", false},
        {"", "", true},
        {"", "a", false},
        {R"(\d+)", "12345", true},
        {"(a)|b", "b", true},
        {"(?:(a)|b)+", "abab", true},
    };
    for (const auto& c : cases)
    {
        RexPtr r = Compile(c.pattern);
        ASSERT_TRUE(r) << c.pattern;
        EXPECT_EQ(sqstd_rex_match(r.get(), c.text) != 0, c.expected) << c.pattern << " on '" << c.text << "'";
    }
}

struct CaptureCase
{
    const char* pattern;
    std::string text;
    // Expected begin,end of every group; {-1,-1} for a group that reports no span.
    std::vector<std::pair<int, int>> groups;
};

TEST(Rex, CapturesRecordTheFirstPassOfEachGroup)
{
    const CaptureCase cases[] = {
        {R"((\d+)-(\d+)-(\d+))", "on 2024-03-15!", {{3, 13}, {3, 7}, {8, 10}, {11, 13}}},
        {R"((\w+)@(\w+)\.com)", "mail bob@site.com now", {{5, 17}, {5, 8}, {9, 13}}},
        {"((a)(b))", "xab", {{1, 3}, {1, 3}, {1, 2}, {2, 3}}},
        {"(a)(?:b)(c)", "abc", {{0, 3}, {0, 1}, {2, 3}}},
        {"(x|y)(z|w)", "aywz", {{1, 3}, {1, 2}, {2, 3}}},
        {"(a|b)+", "xxababc", {{2, 6}, {2, 3}}},
        {"(a)|(b)", "b", {{0, 1}, {-1, -1}, {0, 1}}},
        {"(a*)b", "b", {{0, 1}, {-1, -1}}},
        {"((a)(b))(c)", "abc", {{0, 3}, {0, 2}, {0, 1}, {1, 2}, {2, 3}}},
        // a group passed in a branch that failed did not take part
        {"(a)x|ay", "ay", {{0, 2}, {-1, -1}}},
        {"b|(a)x", "ab", {{1, 2}, {-1, -1}}},
        // the look-ahead of a repetition does not record spans
        {"(?:x){2}(x)", "xxx", {{0, 3}, {2, 3}}},
        {"((a)|b)+", "ba", {{0, 2}, {0, 1}, {1, 2}}},
    };
    for (const CaptureCase& c : cases)
    {
        RexPtr r = Compile(c.pattern);
        ASSERT_TRUE(r) << c.pattern;
        ASSERT_EQ(sqstd_rex_getsubexpcount(r.get()), (SQInteger)c.groups.size()) << c.pattern;
        const SQChar* b = nullptr;
        const SQChar* e = nullptr;
        ASSERT_TRUE(sqstd_rex_searchrange(r.get(), c.text.data(), c.text.data() + c.text.size(), &b, &e))
            << c.pattern;
        for (size_t i = 0; i < c.groups.size(); ++i)
        {
            SQRexMatch m{};
            ASSERT_TRUE(sqstd_rex_getsubexp(r.get(), (SQInteger)i, &m));
            std::pair<int, int> got{-1, -1};
            if (m.len > 0)
                got = {(int)(m.begin - c.text.data()), (int)(m.begin - c.text.data() + m.len)};
            EXPECT_EQ(got, c.groups[i]) << c.pattern << " group " << i;
        }
    }
    RexPtr r = Compile("(a)");
    SQRexMatch m{};
    EXPECT_FALSE(sqstd_rex_getsubexp(r.get(), 2, &m));
    EXPECT_FALSE(sqstd_rex_getsubexp(r.get(), -1, &m));
}

TEST(Rex, CompileErrorsHaveTheirExactTexts)
{
    const struct
    {
        const char* pattern;
        const char* error;
    } cases[] = {
        {"(abc", "expected paren"},
        {"[abc", "letter expected"},
        {"a{", "number expected"},
        {"a{1", ", or } expected"},
        {"a{x}", "number expected"},
        {"[]", "empty class"},
        {"[^]", "empty class"},
        {"[z-a]", "invalid range"},
        {"a)", "unexpected character"},
        {"a**", "unexpected character"},
        {"a+*", "unexpected character"},
        {"(?x)", "expected paren"},
        {"a{,2}", "number expected"},
        {"a{1,2", "expected paren"},
        {R"(\m)", "balanced chars expected"},
        {R"(\m()", "balanced chars expected"},
        {R"(\maa)", "open/close char can't be the same"},
        {"x|", "letter expected"},
        {"^", "letter expected"},
        {"()", "expected paren"},
        {"a\\", "letter expected"},
        {"a\tb", "letter expected"},
        {"[a-]", "unfinished range"},
        {"[a-", "unfinished range"},
        {R"([\d-z])", "cannot use character classes in ranges"},
        {"a{1234567890}", "overflow in numeric constant"},
        {"a{1,9999999999}", "overflow in numeric constant"},
    };
    for (const auto& c : cases)
    {
        std::string err;
        RexPtr r = Compile(c.pattern, &err);
        EXPECT_FALSE(r) << c.pattern;
        EXPECT_EQ(err, c.error) << c.pattern;
    }
    // Large but valid counts compile.
    EXPECT_TRUE(Compile("a{123456789}"));
}

TEST(Rex, EmptyPatternMatchesTheEmptyString)
{
    RexPtr r = Compile("");
    ASSERT_TRUE(r);
    EXPECT_TRUE(sqstd_rex_match(r.get(), ""));
    EXPECT_EQ(sqstd_rex_getsubexpcount(r.get()), 1);
}

TEST(Rex, TextsMayHoldNulBytes)
{
    const std::string text("ab\0cd", 5);
    RexPtr r = Compile("c+");
    EXPECT_EQ(Search(r.get(), text), "3-4");
    RexPtr all = Compile("a.*");
    EXPECT_TRUE(sqstd_rex_matchrange(all.get(), text.data(), text.data() + text.size()));
    // The NUL-terminated entry points stop at the first NUL.
    EXPECT_FALSE(sqstd_rex_search(r.get(), text.c_str(), nullptr, nullptr));
}

// The first attempt of a search started at offset x, or "none": a search from x that found its match
// right there. Without anchors and word boundaries in the pattern this is the attempt at x of a search
// of the whole text.
std::string AttemptAt(SQRex* r, const std::string& text, size_t x)
{
    const SQChar* b = nullptr;
    const SQChar* e = nullptr;
    if (!sqstd_rex_searchrange(r, text.data() + x, text.data() + text.size(), &b, &e) || b != text.data() + x)
        return "none";
    std::string res = std::to_string(x) + "-" + std::to_string(e - text.data());
    for (SQInteger i = 0; i < sqstd_rex_getsubexpcount(r); ++i)
    {
        SQRexMatch m{};
        sqstd_rex_getsubexp(r, i, &m);
        res += " " + (m.begin ? std::to_string(m.begin - text.data()) + "+" + std::to_string(m.len) : "-");
    }
    return res;
}

TEST(Rex, SearchSkipsAttemptsInsideALeadingRepetitionWithTheSameResults)
{
    // Patterns that start with a repetition of one byte set (the search skips the attempts inside what
    // it consumed) and ones that do not; the search must find what trying every offset finds.
    const char* const patterns[] = {
        R"((\w+)=(\d+))", "a+b",       R"(\w+\s)", "(?:(x+))y", "[ab]+c|d", R"((\d+)(\w+)=)",
        "a+b*c",          "(a+)(b?)c", R"(\w+$)",  "x+x*y",     "(a+)",     R"(\w{1,}=)",
    };
    const std::string texts[] = {
        "beta42 gamma_7 delta=3; x9 omega id_1234=6; zeta",
        "aaac aab aaaa baaab",
        "xxxy xx xxxyy xy",
        "abd abac bbbc aaad",
        "12ab= 34 56cd=7",
        "aaacc abbbc aac",
        "word1 word2",
    };
    for (const char* p : patterns)
    {
        RexPtr r = Compile(p);
        ASSERT_TRUE(r) << p;
        for (const std::string& text : texts)
        {
            for (size_t start = 0; start < text.size(); start += 3)
            {
                std::string expected = "none";
                for (size_t x = start; x < text.size(); ++x)
                    if ((expected = AttemptAt(r.get(), text, x)) != "none")
                        break;
                std::string got = "none";
                const SQChar* b = nullptr;
                if (sqstd_rex_searchrange(r.get(), text.data() + start, text.data() + text.size(), &b,
                                          nullptr))
                    got = AttemptAt(r.get(), text, (size_t)(b - text.data()));
                EXPECT_EQ(got, expected) << p << " on '" << text << "' from " << start;
                EXPECT_EQ(sqstd_rex_geterror(r.get()), nullptr);
            }
        }
    }
}

TEST(Rex, SkippedAttemptsStillSpendTheStepBudget)
{
    // Every attempt inside the leading "c+" runs the costly look-ahead chain after "b" again: the skipped
    // ones count as if made, so the search gives up when all of them would have exhausted the budget.
    std::string chain = "c+b(?:";
    for (int i = 0; i < 30; ++i)
        chain += "a+";
    chain += "z)";
    RexPtr r = Compile(chain);
    ASSERT_TRUE(r);
    const struct
    {
        int cs, as;
        const char* error;
    } cases[] = {{1, 800, nullptr}, {2000, 200, nullptr}, {2000, 800, "pattern too complex"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(Search(r.get(), std::string((size_t)c.cs, 'c') + "b" + std::string((size_t)c.as, 'a')),
                  "none");
        const char* err = sqstd_rex_geterror(r.get());
        EXPECT_STREQ(err ? err : "", c.error ? c.error : "") << c.cs << " " << c.as;
    }
}

TEST(Rex, HostilePatternsFailCleanly)
{
    // Deep nesting is refused at compile time.
    std::string deep = std::string(5000, '(') + "a" + std::string(5000, ')');
    std::string err;
    EXPECT_FALSE(Compile(deep, &err));
    EXPECT_EQ(err, "pattern too complex");

    // Nesting within the bound still matches.
    std::string nested;
    for (int i = 0; i < 190; ++i)
        nested += "(?:";
    nested += "a";
    for (int i = 0; i < 190; ++i)
        nested += ")+";
    RexPtr n = Compile(nested, &err);
    ASSERT_TRUE(n) << err;
    EXPECT_TRUE(sqstd_rex_match(n.get(), "aaaa"));
    EXPECT_EQ(sqstd_rex_geterror(n.get()), nullptr);

    EXPECT_FALSE(Compile(std::string((1u << 20) + 1, 'a'), &err));
    EXPECT_EQ(err, "pattern too complex");

    // Exponential look-ahead chains give up within the step budget.
    std::string chain;
    for (int i = 0; i < 30; ++i)
        chain += "a+";
    chain += "b";
    RexPtr r = Compile(chain);
    ASSERT_TRUE(r);
    const std::string as(1000, 'a');
    EXPECT_EQ(Search(r.get(), as), "none");
    EXPECT_STREQ(sqstd_rex_geterror(r.get()), "pattern too complex");
    // The flag clears with the next call.
    const std::string ok = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab";
    EXPECT_EQ(Search(r.get(), ok), "0-32");
    EXPECT_EQ(sqstd_rex_geterror(r.get()), nullptr);

    // Long look-ahead chains hit the depth bound instead of the native stack.
    std::string longChain;
    for (int i = 0; i < 5000; ++i)
        longChain += "a+";
    RexPtr lc = Compile(longChain);
    ASSERT_TRUE(lc);
    EXPECT_FALSE(sqstd_rex_match(lc.get(), std::string(6000, 'a').c_str()));
    EXPECT_STREQ(sqstd_rex_geterror(lc.get()), "pattern too complex");

    // Long flat patterns and many alternatives are fine.
    const std::string flat(100000, 'a');
    RexPtr f = Compile(flat);
    ASSERT_TRUE(f);
    EXPECT_TRUE(sqstd_rex_match(f.get(), flat.c_str()));
    std::string alts;
    for (int i = 0; i < 5000; ++i)
        alts += "x|";
    alts += "y";
    RexPtr a = Compile(alts);
    ASSERT_TRUE(a);
    EXPECT_TRUE(sqstd_rex_match(a.get(), "y"));

    // Repetitions of empty operands end.
    for (const char* p : {"(a*)*", "(?:a?)+b", "(a*){3,}", "(a|)*", "(?:x*)*(y*)*z"})
    {
        RexPtr e = Compile(p, &err);
        if (!e)
            continue; // some of these are not valid syntax here; they must only not hang
        Search(e.get(), std::string(2000, 'c') + "z");
        sqstd_rex_match(e.get(), "aaaa");
    }
}

TEST(Rex, TheFuzzersSlowInputsStopAtTheStepBudget)
{
    // Chains of bounded repetitions whose stop checks probe one another: on these short texts from the
    // fuzzer every call used to spend millions of steps. Each call now gives up within the budget.
    const std::pair<const char*, std::string> cases[] = {
        {"[^#]{31}[^c]{31}[^c]{31}[^c]{31}[^c]{3}8eU",
         std::string("\364\0023}1}[\352\352\352\000\000\000\000\006\352\352\352\352\352\352\352\352$\352\352"
                     "\352\352\077\077'\077]b]|\134b{3\352\352\352\352\352\352}b]|",
                     50)},
        {"[^#]{31}[^c]{21}[^c]{31}[^c]{31}[^c]{3}8",
         std::string("\006\352\352\352\352\352\352\352\352$\352\352\352\352\077\077'\077]b]\204\243\235\204"
                     "\314\025\025\033\352\352\352}beU\000\364\0023}1}[\352\352\352\000\000\000\000\006\352"
                     "\352\352\352\352\352\352\352$\352\352\352\352\077\077'\077]b]\204\243\235\204\314\025"
                     "\025\033\352\352\352}b]|",
                     87)},
    };
    for (const auto& [pattern, text] : cases)
    {
        RexPtr r = Compile(pattern);
        ASSERT_TRUE(r) << pattern;
        EXPECT_FALSE(sqstd_rex_matchrange(r.get(), text.data(), text.data() + text.size())) << pattern;
        EXPECT_STREQ(sqstd_rex_geterror(r.get()), "pattern too complex") << pattern;
        EXPECT_EQ(Search(r.get(), text), "none") << pattern;
        EXPECT_STREQ(sqstd_rex_geterror(r.get()), "pattern too complex") << pattern;
    }
}

TEST(Rex, NullArgumentsAreRejected)
{
    EXPECT_FALSE(sqstd_rex_match(nullptr, "a"));
    RexPtr r = Compile("a");
    EXPECT_FALSE(sqstd_rex_match(r.get(), nullptr));
    EXPECT_FALSE(sqstd_rex_search(r.get(), nullptr, nullptr, nullptr));
    sqstd_rex_free(nullptr);
    const SQChar* err = nullptr;
    SQRex* empty = sqstd_rex_compile(nullptr, &err);
    ASSERT_NE(empty, nullptr);
    sqstd_rex_free(empty);
}

} // namespace
