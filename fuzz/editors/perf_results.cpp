// The performance-results endpoint's answer: "stamp;name;hexline" lines decoded into results and charted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editors/diagnostics/ScreenPerformanceTests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input has no terminator, so it is copied into a string; a NUL byte inside it ends the
    // text early for the parsers.
    std::string text(reinterpret_cast<const char*>(data), size);
    Array<PerformanceResult> results;
    ScreenPerformanceTests::ParseResults(text.c_str(), &results);
    PerformanceChart chart;
    for (const PerformanceResult& result : results)
    {
        // Each result's stage is charted against the full list, so a stage that occurs twice is
        // charted twice, into the same chart object.
        ScreenPerformanceTests::BuildChart(result.stage.CStr(), results, &chart);
    }
    ScreenPerformanceTests::GetLineValue(text.c_str(), "fps");
    ScreenPerformanceTests::GetNameField(text.c_str(), 2);
    return 0;
}
