// Parse time of a large generated pixel shader, next to glslangValidator checking the same program written
// in GLSL (a process per run; its start-up cost is measured on an empty shader for reference).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BenchStage.h"
#include "shadertool/Parser.h"
#include "shadertool/StageInterface.h"

using namespace ShaderTool;

namespace
{

// One program in both languages: each function shades with a loop, a branch and intrinsics; main calls them
// all. "@" stands for the function's number.
struct Dialect
{
    // Comes before the functions. The GLSL one also declares the colour input and output, which
    // the other dialect gets from BenchPixelInterface.
    const char* header;
    // Repeated with numbers from 0 up, as is the call text, so each call meets a definition of the
    // same number.
    const char* function;
    const char* mainBegin;
    const char* call;
    const char* mainEnd;
};

const Dialect kShaderLanguage = {
    "struct Material { float4 tint; float roughness; };\n",
    "float4 Shade@(float3 normal, float2 uv, float4 tint)\n"
    "{\n"
    "    float3 light = normalize(float3(0.5, 1.0, -0.25));\n"
    "    float d = saturate(dot(normal, light));\n"
    "    float4 color = tint * d;\n"
    "    for (int k = 0; k < 4; k++)\n"
    "    {\n"
    "        color.xyz += float3(uv, 1.0) * 0.25;\n"
    "        if (color.x > 1.0)\n"
    "            color.x = 1.0;\n"
    "        else\n"
    "            color.y = color.y * 0.5 + float(k);\n"
    "    }\n"
    "    Material m;\n"
    "    m.tint = color;\n"
    "    m.roughness = length(uv) * 0.5;\n"
    "    return lerp(m.tint, tint, m.roughness);\n"
    "}\n\n",
    "void main()\n{\n    float4 c = float4(0.0, 0.0, 0.0, 1.0);\n",
    "    c += Shade@(input.color.xyz, input.color.xy, c) * 0.001;\n",
    "    output.color = c;\n}\n",
};

// Has to match the table above statement for statement, or the two timings stop comparing equal
// work. Only spellings differ, such as clamp to 0..1 for saturate and mix for lerp.
const Dialect kGlsl = {
    "#version 310 es\nprecision highp float;\nin vec4 vColor;\nout vec4 fragColor;\n"
    "struct Material { vec4 tint; float roughness; };\n",
    "vec4 Shade@(vec3 normal, vec2 uv, vec4 tint)\n"
    "{\n"
    "    vec3 light = normalize(vec3(0.5, 1.0, -0.25));\n"
    "    float d = clamp(dot(normal, light), 0.0, 1.0);\n"
    "    vec4 color = tint * d;\n"
    "    for (int k = 0; k < 4; k++)\n"
    "    {\n"
    "        color.xyz += vec3(uv, 1.0) * 0.25;\n"
    "        if (color.x > 1.0)\n"
    "            color.x = 1.0;\n"
    "        else\n"
    "            color.y = color.y * 0.5 + float(k);\n"
    "    }\n"
    "    Material m;\n"
    "    m.tint = color;\n"
    "    m.roughness = length(uv) * 0.5;\n"
    "    return mix(m.tint, tint, m.roughness);\n"
    "}\n\n",
    "void main()\n{\n    vec4 c = vec4(0.0, 0.0, 0.0, 1.0);\n",
    "    c += Shade@(vColor.xyz, vColor.xy, c) * 0.001;\n",
    "    fragColor = c;\n}\n",
};

// Puts the decimal number in place of each '@', so "Shade@" with 12 becomes "Shade12"; the rest is
// copied unchanged.
std::string Numbered(const char* text, int number)
{
    std::string result;
    for (const char* c = text; *c != 0; ++c)
    {
        if (*c == '@')
        {
            result += std::to_string(number);
        }
        else
        {
            result += *c;
        }
    }
    return result;
}

// Puts the definitions ahead of main, so each function is declared before its call. With 0
// functions the result is still a whole program that writes a constant colour, which the
// empty-shader benchmark relies on.
std::string Generate(const Dialect& dialect, int functions)
{
    std::string text = dialect.header;
    for (int i = 0; i < functions; ++i)
    {
        text += Numbered(dialect.function, i);
    }
    text += dialect.mainBegin;
    for (int i = 0; i < functions; ++i)
    {
        text += Numbered(dialect.call, i);
    }
    text += dialect.mainEnd;
    return text;
}

// Counts newline characters. A function takes 19 lines and its call 1, so 20 functions give 20 *
// 20 + 6 = 406 lines in the shader language and 410 in GLSL, whose header is four lines longer.
int CountLines(const std::string& text)
{
    int lines = 0;
    for (char c : text)
    {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

void BM_ParseShader(benchmark::State& state)
{
    std::string text = Generate(kShaderLanguage, (int)state.range(0));
    String code(text.data(), (int)text.size());
    StageInterface stage = BenchPixelInterface();
    MessageReport report;
    Parser parser(&report);
    ParseInput input;
    input.path = "bench.ps";
    // The input holds a pointer to the string, so code must outlive the loop below.
    input.code = &code;
    input.stage = STAGE_PIXEL;
    for (auto _ : state)
    {
        // Empties the report first, so the check after the parse judges this pass alone.
        report.Clear();
        parser.Begin(nullptr, input);
        // Comes before Parse because the generated main refers to input.color and output.color.
        parser.DeclareStageInterface(stage);
        int result = parser.Parse();
        parser.RunPostParseChecks();
        if (result != 0 || report.hasErrors)
        {
            state.SkipWithError(report.text.CStr());
            break;
        }
        benchmark::DoNotOptimize(parser.root);
    }
    state.counters["lines"] = CountLines(text);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

// Writes the GLSL file once per size, in a fresh temporary directory.
std::string WriteGlsl(const std::string& text)
{
    const char* base = getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/cv_bench_glsl_XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real directory name
    // afterwards. On failure the empty string tells the caller that there is no file.
    if (mkdtemp(pattern.data()) == nullptr)
    {
        return std::string();
    }
    std::string path = pattern + "/shader.frag";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before another process opens it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void RunValidator(benchmark::State& state, const std::string& text)
{
    std::string path = WriteGlsl(text);
    std::string command = "glslangValidator -S frag " + path + " > /dev/null 2>&1";
    // One untimed run shows that the tool starts and accepts the shader. The empty path is tested
    // first, so no process is started when there is no file.
    if (path.empty() || std::system(command.c_str()) != 0)
    {
        state.SkipWithError("glslangValidator is missing or rejected the shader");
        return;
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(std::system(command.c_str()));
    }
    state.counters["lines"] = CountLines(text);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
    std::remove(path.c_str());
    // "/shader.frag" has 12 characters, so cutting them off leaves the directory. The file is
    // removed first because a directory can only be removed once it is empty.
    std::remove(path.substr(0, path.size() - 12).c_str());
}

void BM_GlslangValidator(benchmark::State& state)
{
    RunValidator(state, Generate(kGlsl, (int)state.range(0)));
}

void BM_GlslangValidatorEmptyShader(benchmark::State& state)
{
    RunValidator(state, Generate(kGlsl, 0));
}

} // namespace

BENCHMARK(BM_ParseShader)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
// The work happens in child processes, outside this process's own CPU time, so iterations and
// rates are based on wall-clock time.
BENCHMARK(BM_GlslangValidator)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlslangValidatorEmptyShader)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
