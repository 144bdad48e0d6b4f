// Regular-expression engine throughput, and the string and regexp script benchmarks run through the VM.
#include <benchmark/benchmark.h>

#include "sqstdmath.h"
#include "sqstdstring.h"
#include "squirrel.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// The generated line of the regexp script benchmark: words, some followed by "=<n>; ".
std::string ScriptLine()
{
    // The same words and layout as in kRegexpScript, so the direct engine runs and the script
    // search equal text. The line starts "alpha=0; beta42 gamma_7 delta=3; ".
    const char* words[] = {"alpha", "beta42", "gamma_7", "delta", "x9", "omega", "id_1234", "zeta"};
    std::string line;
    for (int i = 0; i < 40; ++i)
    {
        line += words[i % 8];
        if (i % 3 == 0)
        {
            line += '=';
            line += std::to_string(i);
            line += "; ";
        }
        else
            line += ' ';
    }
    return line;
}

// Counts the matches of one pattern over the whole line in each iteration. The pattern is compiled
// once before the loop, so only searching is timed.
void SearchAll(benchmark::State& state, const char* pattern)
{
    const std::string line = ScriptLine();
    SQRex* rex = sqstd_rex_compile(pattern, nullptr);
    if (!rex)
    {
        state.SkipWithError("pattern does not compile");
        return;
    }
    long long found = 0;
    for (auto _ : state)
    {
        const char* pos = line.data();
        const char* end = line.data() + line.size();
        const SQChar* b = nullptr;
        const SQChar* e = nullptr;
        while (pos < end && sqstd_rex_searchrange(rex, pos, end, &b, &e))
        {
            ++found;
            // Continues right after the match: "alpha" at 0..5 makes the next search start at 5.
            // An empty match has e equal to b, and stepping one character past it keeps the loop
            // from finding it forever.
            pos = e > b ? e : b + 1;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)line.size());
    sqstd_rex_free(rex);
}

void BM_RexSearchIdentifiers(benchmark::State& state)
{
    SearchAll(state, R"([A-Za-z_]\w*)");
}
void BM_RexSearchAssignments(benchmark::State& state)
{
    SearchAll(state, R"((\w+)=(\d+))");
}
void BM_RexSearchMissing(benchmark::State& state)
{
    // The line has no '.', so this never matches and each iteration measures one failed search
    // over the full text.
    SearchAll(state, R"(\d+\.\d+)");
}

void BM_RexCompile(benchmark::State& state)
{
    for (auto _ : state)
    {
        SQRex* rex = sqstd_rex_compile(R"(^([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(\d+|"[^"]*")$)", nullptr);
        benchmark::DoNotOptimize(rex);
        sqstd_rex_free(rex);
    }
}

// Collects what the script prints. BenchPrint appends to it, and RunScript empties it before each
// call and compares it afterwards.
std::string g_printed;

void BenchPrint(HSQUIRRELVM, const SQChar* fmt, ...)
{
    char buf[1024];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buf, sizeof(buf), fmt, args);
    va_end(args);
    // vsnprintf returns the full length even when it had to cut the text, so the count is capped
    // at the 1023 characters buf can hold. A negative result appends nothing.
    if (n > 0)
        g_printed.append(buf, (size_t)std::min(n, (int)sizeof(buf) - 1));
}

// String building, slicing, searching and formatting.
const char* const kStringsScript = R"nut(
local total = 0;
for (local round = 0; round < 1600; round++) {
    local s = "";
    for (local i = 0; i < 2000; i++) s += (i % 10);
    total += s.len();
    local parts = [];
    for (local i = 0; i + 7 <= s.len(); i += 7) parts.push(s.slice(i, i + 7));
    foreach (p in parts) if (p.find("345") != null) total++;
    for (local i = 0; i < 500; i++) total += format("%05d-%s", i, "x").len();
    total += s.toupper().len();
}
print("checksum " + total + "\n");
)nut";

// Regular expression searching and capturing over generated text.
const char* const kRegexpScript = R"nut(
local words = ["alpha", "beta42", "gamma_7", "delta", "x9", "omega", "id_1234", "zeta"];
local line = "";
for (local i = 0; i < 40; i++) line += words[i % words.len()] + (i % 3 == 0 ? "=" + i + "; " : " ");
local ident = regexp(@"[A-Za-z_]\w*");
local assign = regexp(@"(\w+)=(\d+)");
local digits = regexp(@"\d+");
local count = 0, sum = 0;
for (local round = 0; round < 33000; round++)
{
    local pos = 0;
    while (true)
    {
        local m = ident.search(line, pos);
        if (m == null)
            break;
        count++;
        pos = m.end;
    }
    pos = 0;
    while (true)
    {
        local c = assign.capture(line, pos);
        if (c == null)
            break;
        sum += line.slice(c[2].begin, c[2].end).tointeger();
        pos = c[0].end;
    }
    if (digits.match("12345"))
        count++;
}
print("checksum " + count + " " + sum + "\n");
)nut";

// Compiles the script once and times only its calls, all on one VM. Output that differs from the
// expected line stops the benchmark, so a wrong result never passes as a fast one.
void RunScript(benchmark::State& state, const char* script, const char* expected)
{
    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, BenchPrint, BenchPrint);
    // The library functions are registered into the table on top of the stack, so the root table
    // is pushed first and popped afterwards.
    sq_pushroottable(v);
    sqstd_register_mathlib(v);
    sqstd_register_stringlib(v);
    sq_pop(v, 1);
    if (SQ_FAILED(sq_compilebuffer(v, script, (SQInteger)std::strlen(script), "bench", SQFalse)))
    {
        state.SkipWithError("script does not compile");
        sq_close(v);
        return;
    }
    for (auto _ : state)
    {
        g_printed.clear();
        // Calls a copy of the compiled closure, with the root table as its "this". sq_call removes
        // the argument but leaves the function, so the pop below drops the copy and the original
        // stays for the next iteration.
        sq_push(v, -1);
        sq_pushroottable(v);
        const bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQFalse));
        sq_pop(v, 1);
        if (!ok || g_printed != expected)
        {
            state.SkipWithError(("unexpected output: " + g_printed).c_str());
            break;
        }
    }
    sq_close(v);
}

// Each run takes about a second on the reference interpreter; the median of three is reported.
void BM_ScriptStrings(benchmark::State& state)
{
    // Each of the 1600 rounds adds 2000 for the length, 142 slices containing "345", 500 * 7 =
    // 3500 formatted characters and 2000 for the upper-case copy: 7642 * 1600 = 12227200.
    RunScript(state, kStringsScript, "checksum 12227200\n");
}
void BM_ScriptRegexp(benchmark::State& state)
{
    // A round finds 40 identifiers and one digit match, so the count is 41 * 33000 = 1353000. The
    // assigned numbers 0, 3, ... 39 add up to 273, and 273 * 33000 = 9009000.
    RunScript(state, kRegexpScript, "checksum 1353000 9009000\n");
}

} // namespace

BENCHMARK(BM_RexSearchIdentifiers);
BENCHMARK(BM_RexSearchAssignments);
BENCHMARK(BM_RexSearchMissing);
BENCHMARK(BM_RexCompile);
BENCHMARK(BM_ScriptStrings)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ScriptRegexp)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
