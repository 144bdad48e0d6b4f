// Runs the script benchmarks through the VM and checks each one's checksum line.
#include <benchmark/benchmark.h>

#include "sqstdaux.h"
#include "sqstdmath.h"
#include "sqstdstring.h"
#include "squirrel.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Registers one benchmark per script name during static initialization, then runs each script from
// its .nut file and compares the printed text with the .out file beside it. Every iteration opens
// a new VM, so setup, compilation and closing are timed along with the script. The print callback
// reaches the current run's string through g_out.
const std::string kBenchDir = std::string(CV_TEST_DATA_DIR) + "/squirrel/bench";

std::string* g_out = nullptr;

void Capture(HSQUIRRELVM, const SQChar* fmt, ...)
{
    char buf[4096];
    va_list vl;
    va_start(vl, fmt);
    int n = vsnprintf(buf, sizeof(buf), fmt, vl);
    va_end(vl);
    // The length is capped because vsnprintf reports the uncut size, which can exceed buf.
    if (g_out && n > 0)
        g_out->append(buf, (size_t)std::min(n, (int)sizeof(buf) - 1));
}

// Serves as the error printer, keeping error text out of the compared output.
void Discard(HSQUIRRELVM, const SQChar*, ...) {}

std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void RunScript(benchmark::State& state, const std::string& name)
{
    const std::string src = ReadAll(kBenchDir + "/" + name + ".nut");
    const std::string expected = ReadAll(kBenchDir + "/" + name + ".out");
    // A file that cannot be opened reads as an empty string, so this catches a missing script as
    // well as an empty one.
    if (src.empty())
    {
        state.SkipWithError("script not found");
        return;
    }
    for (auto _ : state)
    {
        std::string out;
        g_out = &out;
        HSQUIRRELVM v = sq_open(1024);
        sq_setprintfunc(v, Capture, Discard);
        sq_pushroottable(v);
        sqstd_register_mathlib(v);
        sqstd_register_stringlib(v);
        sq_pop(v, 1);
        sqstd_seterrorhandlers(v);
        bool ok = SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), name.c_str(), SQTrue));
        if (ok)
        {
            sq_pushroottable(v);
            ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
            sq_pop(v, 1);
        }
        sq_close(v);
        // Cleared after the VM is closed and before out is destroyed, so the pointer never
        // outlives its string.
        g_out = nullptr;
        if (!ok || out != expected)
        {
            state.SkipWithError(("wrong output: " + out).c_str());
            return;
        }
    }
}

const char* const kScripts[] = {"fib",     "loops",    "strings",    "tables", "sort",
                                "classes", "closures", "generators", "regexp", "threads"};

int RegisterAll()
{
    for (const char* s : kScripts)
    {
        std::string name = s;
        // The lambda copies name, because it runs long after this loop's variable is gone.
        benchmark::RegisterBenchmark(("script/" + name).c_str(),
                                     [name](benchmark::State& st) { RunScript(st, name); })
            ->Unit(benchmark::kSecond)
            ->Iterations(1)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    }
    return 0;
}

// Initializing this constant runs the registration before main starts; the value itself carries no
// meaning.
const int g_registered = RegisterAll();

} // namespace

BENCHMARK_MAIN();
