// Compressing and inflating zwpk containers of text-like and noisy data.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "cv/Memory.h"

namespace
{

// Times CV_Core_CompressBuffer and CV_Core_UncompressBuffer on generated input. Both benchmarks
// take a size and a noise flag, and the same pair gives the same bytes because the generator
// starts from a fixed state. Compression makes and frees a buffer per iteration, while
// decompression prepares one container up front and reads it again each time.
std::vector<uint8_t> MakeInput(size_t size, bool noisy)
{
    static const char kWords[] =
        "<NODE name=\"enemy\" health=\"120\" speed=\"3.5\" tags=\"melee;ground\"/>\n";
    std::vector<uint8_t> bytes(size);
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of this kind of generator repeat with short
        // periods. The text branch wraps at the array size less one, which keeps the terminating
        // zero out of the data.
        bytes[i] = noisy ? static_cast<uint8_t>(state >> 24)
                         : static_cast<uint8_t>(kWords[i % (sizeof(kWords) - 1)]);
    }
    return bytes;
}

void BM_ZwpkCompress(benchmark::State& state)
{
    std::vector<uint8_t> input = MakeInput(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
    {
        cv_byte_buffer_t* out = CV_Core_CompressBuffer(input.data(), static_cast<uint32_t>(input.size()));
        benchmark::DoNotOptimize(out);
        CV_Core_FreeByteBuffer(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ZwpkUncompress(benchmark::State& state)
{
    std::vector<uint8_t> input = MakeInput(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    cv_byte_buffer_t* container = CV_Core_CompressBuffer(input.data(), static_cast<uint32_t>(input.size()));
    for (auto _ : state)
    {
        cv_byte_buffer_t* out =
            CV_Core_UncompressBuffer(container->data, static_cast<uint32_t>(container->size));
        benchmark::DoNotOptimize(out);
        CV_Core_FreeByteBuffer(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    // Compressed size over input size: 0.25 means the container takes a quarter of the input.
    state.counters["ratio"] = static_cast<double>(container->size) / static_cast<double>(input.size());
    CV_Core_FreeByteBuffer(container);
}

} // namespace

// Arguments: uncompressed size, noisy (1) or text-like (0).
BENCHMARK(BM_ZwpkCompress)->Args({64 << 10, 0})->Args({1 << 20, 0})->Args({1 << 20, 1});
BENCHMARK(BM_ZwpkUncompress)->Args({64 << 10, 0})->Args({1 << 20, 0})->Args({1 << 20, 1});

BENCHMARK_MAIN();
