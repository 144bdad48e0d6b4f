// Translation time of a pixel shader made of n nested blocks, and of a message report taking many lines: both
// should grow with the size of what they write, not with its square.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchStage.h"
#include "shadertool/GLSLTranslator.h"
#include "shadertool/HLSLTranslator.h"
#include "shadertool/Parser.h"

using namespace ShaderTool;

namespace
{
std::string NestedBlocks(int depth)
{
    std::string text = "void main()\n{\n";
    text.append((size_t)depth, '{');
    text += "\noutput.color = input.color;\n";
    text.append((size_t)depth, '}');
    return text + "\n}\n";
}

// Parses the pixel shader into the parser; false (with the report's text) when it does not parse.
bool ParsePixel(Parser& parser, MessageReport& report, const String& code)
{
    ParseInput input;
    input.path = "bench.ps";
    input.code = &code;
    input.stage = STAGE_PIXEL;
    parser.Begin(nullptr, input);
    parser.DeclareStageInterface(BenchPixelInterface());
    return parser.Parse() == 0 && !report.hasErrors;
}

// Parses once; each iteration translates the tree again.
template <typename T> void BM_TranslateNestedBlocks(benchmark::State& state)
{
    std::string text = NestedBlocks((int)state.range(0));
    String code(text.data(), (int)text.size());
    MessageReport report;
    Parser parser(&report);
    if (!ParsePixel(parser, report, code))
    {
        state.SkipWithError(report.text.CStr());
        return;
    }
    T translator(&report);
    int64_t bytes = 0;
    for (auto _ : state)
    {
        translator.Translate(nullptr, SHADER_TARGET_GLSL21, 0, SHADER_STAGE_PIXEL, parser.root);
        bytes = translator.GetOutput().Length();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["output_bytes"] = (double)bytes;
    state.SetBytesProcessed((int64_t)state.iterations() * bytes);
}
BENCHMARK_TEMPLATE(BM_TranslateNestedBlocks, GLSL21Translator)
    ->Arg(200)
    ->Arg(800)
    ->Arg(4900)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_TranslateNestedBlocks, HLSL11Translator)
    ->Arg(200)
    ->Arg(800)
    ->Arg(4900)
    ->Unit(benchmark::kMillisecond);

// The whole front end and one translation, as the renderer's translator lock covers them.
void BM_ParseAndTranslateNestedBlocks(benchmark::State& state)
{
    std::string text = NestedBlocks((int)state.range(0));
    String code(text.data(), (int)text.size());
    for (auto _ : state)
    {
        MessageReport report;
        Parser parser(&report);
        if (!ParsePixel(parser, report, code))
        {
            state.SkipWithError(report.text.CStr());
            break;
        }
        GLSL21Translator translator(&report);
        translator.Translate(nullptr, SHADER_TARGET_GLSL21, 0, SHADER_STAGE_PIXEL, parser.root);
        benchmark::DoNotOptimize(translator.GetOutput().Length());
    }
}
BENCHMARK(BM_ParseAndTranslateNestedBlocks)->Arg(200)->Arg(800)->Arg(4900)->Unit(benchmark::kMillisecond);

void BM_ReportMessages(benchmark::State& state)
{
    for (auto _ : state)
    {
        MessageReport report;
        for (int i = 0; i < state.range(0); ++i)
        {
            report.AddSourceError("shaders/bench.ps", i, 4, "undeclared identifier 'x'.");
        }
        benchmark::DoNotOptimize(report.text.Length());
    }
}
BENCHMARK(BM_ReportMessages)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
} // namespace
BENCHMARK_MAIN();
