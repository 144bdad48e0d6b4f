// Regular-expression engine throughput on the kind of text the scripts scan.
#include <benchmark/benchmark.h>

#include "sqstdstring.h"

#include <string>

namespace
{

// The generated line of the regexp script benchmark: words, some followed by "=<n>; ".
std::string ScriptLine()
{
    const char* words[] = {"alpha", "beta42", "gamma_7", "delta", "x9", "omega", "id_1234", "zeta"};
    std::string line;
    for (int i = 0; i < 40; ++i)
        line += std::string(words[i % 8]) + (i % 3 == 0 ? "=" + std::to_string(i) + "; " : " ");
    return line;
}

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

} // namespace

BENCHMARK(BM_RexSearchIdentifiers);
BENCHMARK(BM_RexSearchAssignments);
BENCHMARK(BM_RexSearchMissing);
BENCHMARK(BM_RexCompile);

BENCHMARK_MAIN();
