// Decoding from memory and encoding to files of a 512 x 512 picture in every format.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cv/Bitmap.h"
#include "cv/File.h"
#include "cv/ImageLoader.h"
#include "cv/Memory.h"

namespace
{
const int kSide = 512;

// A user folder under a fresh temporary directory for the whole run.
struct Workspace
{
    Workspace()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/cv_bench_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        root = mkdtemp(buffer.data());
        CVI_SetBundleDirectory(root.c_str());
        CVI_SetUserBaseDirectory((root + "/user").c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Bench");
        // A picture with smooth areas and edges, so that every coder has work of both kinds.
        bitmap.width = bitmap.pixel_width = kSide;
        bitmap.height = bitmap.pixel_height = kSide;
        // 1,048,576 bytes with no padding between rows. They come from the engine's allocator, so
        // the destructor gives them back through CV_Core_Free.
        bitmap.pixels = (uint8_t*)CV_Core_Allocate(kSide * kSide * 4);
        for (int y = 0; y < kSide; ++y)
        {
            for (int x = 0; x < kSide; ++x)
            {
                uint8_t* p = bitmap.pixels + (y * kSide + x) * 4;
                // The cast wraps at 256, so the ramp runs twice across the picture, with a hard
                // edge in the middle: x = 300 gives 44.
                p[0] = (uint8_t)x;
                p[1] = (uint8_t)y;
                // A checkerboard of 32-pixel squares: at (40, 0) the sum is 1 and gives 220, at
                // (40, 40) it is 2 and gives 30.
                p[2] = ((x / 32 + y / 32) & 1) ? 220 : 30;
                p[3] = 255;
            }
        }
    }
    ~Workspace()
    {
        CV_Core_Free(bitmap.pixels);
        CVI_ShutdownFileSystems();
        std::string command = "rm -rf '" + root + "'";
        (void)!system(command.c_str());
    }

    bool Write(const char* path, int quality)
    {
        cv_file_t* file = CV_File_OpenFile(path, "wb");
        if (file == nullptr)
        {
            return false;
        }
        // Starts as null so that the delete below is harmless if Create fails without setting it;
        // the && then skips WriteBitmap.
        ImageWriterImplementation* writer = nullptr;
        bool written =
            ImageWriter::Create(&writer, file) && ImageWriter::WriteBitmap(writer, &bitmap, quality);
        // The writer was created on the open file, so it goes before the file is closed.
        delete writer;
        CV_File_CloseFile(file);
        return written;
    }

    std::string Read(const char* path)
    {
        // Goes round the engine's file calls by way of the native path. A file that does not open
        // yields an empty string.
        std::ifstream in(CV_ConvertStaticPathToNativeOSPath(path).CStr(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::string root;
    cv_bitmap_t bitmap = {};
};

Workspace& Space()
{
    static Workspace workspace;
    return workspace;
}

void Decode(benchmark::State& state, const char* path, const char* extension)
{
    Workspace& space = Space();
    if (!space.Write(path, 90))
    {
        state.SkipWithError("could not write the input");
        return;
    }
    std::string bytes = space.Read(path);
    std::vector<uint8_t> pixels(kSide * kSide * 4);
    std::vector<uint8_t*> rows(kSide);
    for (int i = 0; i < kSide; ++i)
    {
        // The loader gets row pointers into one contiguous buffer, 2048 bytes apart, so row 3
        // starts at byte 6144.
        rows[i] = pixels.data() + i * kSide * 4;
    }
    for (auto _ : state)
    {
        ImageLoaderImplementation* loader = nullptr;
        cv_bitmap_t target = {};
        // The steps depend on each other and stop at the first failure: create a loader for the
        // extension, let it fill in target, then read the rows.
        bool ok = ImageLoader::Create(&loader, extension, nullptr, bytes.data(), bytes.size()) &&
                  loader->Initialize(&target) && loader->ReadPixels(rows.data(), true);
        // Deleted before ok is tested, so the failing path frees it too. Creation and deletion are
        // part of the timing.
        delete loader;
        if (!ok)
        {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    // Counts decoded pixels, 1 MiB an iteration, not file bytes, so the formats' speeds compare
    // directly; the compressed size is reported beside it.
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
    state.counters["file_bytes"] = (double)bytes.size();
}

void Encode(benchmark::State& state, const char* path, int quality)
{
    Workspace& space = Space();
    for (auto _ : state)
    {
        if (!space.Write(path, quality))
        {
            state.SkipWithError("encode failed");
            return;
        }
    }
    // Raw pixels taken in, whatever the size of the file that comes out.
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}

void BM_DecodeTGA(benchmark::State& state)
{
    Decode(state, "user://bench.tga", "tga");
}
void BM_DecodePNG(benchmark::State& state)
{
    Decode(state, "user://bench.png", "png");
}
void BM_DecodeJPEG(benchmark::State& state)
{
    Decode(state, "user://bench.jpg", "jpg");
}
void BM_EncodeTGA(benchmark::State& state)
{
    Encode(state, "user://out.tga", 100);
}
void BM_EncodePNG(benchmark::State& state)
{
    Encode(state, "user://out.png", 100);
}
void BM_EncodeJPEG(benchmark::State& state)
{
    Encode(state, "user://out.jpg", (int)state.range(0));
}
} // namespace

BENCHMARK(BM_DecodeTGA);
BENCHMARK(BM_DecodePNG);
BENCHMARK(BM_DecodeJPEG);
BENCHMARK(BM_EncodeTGA);
BENCHMARK(BM_EncodePNG);
// The argument is the JPEG quality, read back through state.range(0).
BENCHMARK(BM_EncodeJPEG)->Arg(50)->Arg(90);

BENCHMARK_MAIN();
