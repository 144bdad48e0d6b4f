// Speed of the shader front end's vocabulary: tokenizing a source and building the parser object's tables.
#include <benchmark/benchmark.h>

#include <string>

#include "shadertool/Parser.h"
#include "shadertool/Tokenizer.h"

using namespace ShaderTool;

namespace
{

// Measures three steps separately: reading a source to its last token, constructing a Parser, and
// calling Begin on an existing one. Only the tokenizer benchmark uses the generated source, which
// repeats a six-line function holding comments and several number forms. Parsing itself is not
// timed here.
std::string SampleSource(int repeats)
{
    std::string text;
    for (int i = 0; i < repeats; ++i)
    {
        text += "float4 shade(float2 uv, float3 normal) // lighting\n{\n"
                "\tfloat3 light = normalize(float3(0.5, 1.0e-1f, -0.25));\n"
                "\t/* ambient */ float d = saturate(dot(normal, light)) * 0x10u + 017;\n"
                "\treturn sampleTexture(diffuse, uv) * d;\n}\n";
    }
    return text;
}

void BM_Tokenize(benchmark::State& state)
{
    std::string text = SampleSource((int)state.range(0));
    String source(text.data(), (int)text.size());
    MessageReport report;
    int64_t tokens = 0;
    for (auto _ : state)
    {
        Tokenizer tokenizer(&report);
        tokenizer.Reset();
        SourceView view;
        view.path = "bench";
        view.code = &source;
        tokenizer.SetSource(view, state.range(1) != 0);
        Token token;
        do
        {
            token.Preset();
            tokenizer.NextToken(token);
            // The closing token of kind 0 is counted too, since the test comes after the
            // increment.
            ++tokens;
        } while (token.kind != 0);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
    // The count runs over all iterations, and kIsRate divides it by the elapsed time to give
    // tokens per second.
    state.counters["tokens"] = benchmark::Counter((double)tokens, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Tokenize)->Args({10, 0})->Args({1000, 0})->Args({1000, 1});

void BM_ConstructParser(benchmark::State& state)
{
    MessageReport report;
    for (auto _ : state)
    {
        Parser parser(&report);
        benchmark::DoNotOptimize(parser.operators.TotalCount());
    }
}
BENCHMARK(BM_ConstructParser);

void BM_BeginSource(benchmark::State& state)
{
    MessageReport report;
    // Built once outside the loop, so the timing covers repeated Begin calls and leaves out the
    // construction measured above.
    Parser parser(&report);
    String text("void main() {}");
    ParseInput input;
    input.path = "bench";
    input.code = &text;
    input.stage = STAGE_PIXEL;
    for (auto _ : state)
    {
        parser.Begin(nullptr, input);
        benchmark::DoNotOptimize(parser.functions.Count());
    }
}
BENCHMARK(BM_BeginSource);

} // namespace

BENCHMARK_MAIN();
