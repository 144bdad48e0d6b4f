// Reading every file of a ~50 MB PAK archive against reading the same files loose, through the file
// sub-table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "cv/File.h"

namespace
{

struct Fixture
{
    std::string root;
    std::vector<std::string> names; // relative to the archive's directory
    uint64_t totalBytes = 0;
};

Fixture s_fixture;

// Appends the value low byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02
// 01.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back((uint8_t)(value >> (8 * i)));
    }
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    bool ok = fwrite(data, 1, size, file) == size;
    // Buffered data may only reach the disk on closing, so fclose counts towards success. It
    // stands first so that the file is closed even after a short write.
    return fclose(file) == 0 && ok;
}

// 2000 files of 1 to 50 KB (about 50 MB) in 20 folders, loose under bundle/loose and packed as
// bundle/packed.pak.
bool BuildFixture()
{
    char pattern[] = "/tmp/cv-pak-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
    {
        return false;
    }
    s_fixture.root = pattern;
    std::string bundle = s_fixture.root + "/bundle";
    mkdir(bundle.c_str(), 0777);
    mkdir((bundle + "/loose").c_str(), 0777);

    // A fixed seed, so that repeated runs work on the same sizes and contents.
    std::mt19937 random(1234);
    // Both ends are included: 1024 to 51,200 bytes, 26,112 on average, which makes about 52 MB for
    // 2000 files.
    std::uniform_int_distribution<int> sizes(1024, 50 * 1024);
    std::vector<uint8_t> archive = {0x50, 0x41, 0x4B, 0x00, 0x56, 0x31, 0x31, 0x00};
    // This word and the next are placeholders at bytes 8 and 12, filled in once the bodies and the
    // directory are in place. They complete a 16-byte header, so the first body starts at offset
    // 16.
    PutU32(archive, 0);
    PutU32(archive, 0);
    std::vector<uint8_t> directory;
    // The entry count leads the directory and must equal folders times files below, 20 x 100.
    PutU32(directory, 2000);
    for (int folder = 0; folder < 20; ++folder)
    {
        char folderName[16];
        snprintf(folderName, sizeof(folderName), "d%02d", folder);
        mkdir((bundle + "/loose/" + folderName).c_str(), 0777);
        for (int i = 0; i < 100; ++i)
        {
            char name[32];
            snprintf(name, sizeof(name), "%s/file%03d.bin", folderName, i);
            std::vector<uint8_t> body((size_t)sizes(random));
            for (uint8_t& byte : body)
            {
                byte = (uint8_t)random();
            }
            if (!WriteFile(bundle + "/loose/" + name, body.data(), body.size()))
            {
                return false;
            }
            // Taken before the body is appended, so it is where the body will start: after a first
            // file of 3000 bytes at 16, the second gets 3016.
            uint32_t offset = (uint32_t)archive.size();
            archive.insert(archive.end(), body.begin(), body.end());
            // The + 1 copies the terminating zero, which ends the variable-length name ahead of
            // the four fixed numbers.
            directory.insert(directory.end(), name, name + strlen(name) + 1);
            PutU32(directory, offset);
            PutU32(directory, (uint32_t)body.size());
            PutU32(directory, 0);
            PutU32(directory, 0);
            s_fixture.names.emplace_back(name);
            s_fixture.totalBytes += body.size();
        }
    }
    // The directory goes last because its offsets are known only once the bodies are laid out.
    uint32_t directoryOffset = (uint32_t)archive.size();
    archive.insert(archive.end(), directory.begin(), directory.end());
    uint32_t total = (uint32_t)archive.size();
    // Fills the two header placeholders. memcpy uses the machine's own byte order, which matches
    // PutU32 on a little-endian one.
    memcpy(&archive[8], &directoryOffset, 4);
    memcpy(&archive[12], &total, 4);
    if (!WriteFile(bundle + "/packed.pak", archive.data(), archive.size()))
    {
        return false;
    }
    // The file systems start only now, with the finished archive and the loose files already under
    // the bundle directory.
    CVI_SetBundleDirectory(bundle.c_str());
    CVI_SetUserBaseDirectory((s_fixture.root + "/user").c_str());
    CVI_InitializeFileSystems();
    CVI_InitializeUserPaths("Bench", "PakRead");
    return true;
}

void ReadEverything(benchmark::State& state, const char* folder)
{
    // Larger than the biggest file, so a single read can take a whole one; a further read
    // returning 0 ends the loop.
    std::vector<char> buffer(64 * 1024);
    std::vector<std::string> paths;
    for (const std::string& name : s_fixture.names)
    {
        // Paths are put together ahead of the timed loop, so string building stays out of the
        // figures.
        paths.push_back(std::string("res://") + folder + "/" + name);
    }
    for (auto _ : state)
    {
        uint64_t bytes = 0;
        for (const std::string& path : paths)
        {
            cv_file_t* file = CV_File_OpenFile(path.c_str(), "rb");
            if (file == nullptr)
            {
                state.SkipWithError("a file did not open");
                return;
            }
            uint64_t got;
            while ((got = CV_File_ReadFile(buffer.data(), buffer.size(), file)) > 0)
            {
                bytes += got;
            }
            CV_File_CloseFile(file);
        }
        // The read loop takes 0 for the end of a file, so only the total shows whether something
        // came up short.
        if (bytes != s_fixture.totalBytes)
        {
            state.SkipWithError("short read");
            return;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * s_fixture.totalBytes));
    // An item is one file, so this gives files opened and read per second.
    state.SetItemsProcessed((int64_t)(state.iterations() * s_fixture.names.size()));
}

void BM_ReadAllFromPak(benchmark::State& state)
{
    ReadEverything(state, "packed");
}
void BM_ReadAllLoose(benchmark::State& state)
{
    ReadEverything(state, "loose");
}

// Existence tests only: archive lookups are two hash lookups, loose ones a stat each.
void ExistsEverything(benchmark::State& state, const char* folder)
{
    std::vector<std::string> paths;
    for (const std::string& name : s_fixture.names)
    {
        paths.push_back(std::string("res://") + folder + "/" + name);
    }
    for (auto _ : state)
    {
        int found = 0;
        for (const std::string& path : paths)
        {
            found += CV_File_FileExists(path.c_str()) ? 1 : 0;
        }
        // Keeps the count in use, so that the compiler cannot discard it.
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed((int64_t)(state.iterations() * paths.size()));
}

void BM_ExistsInPak(benchmark::State& state)
{
    ExistsEverything(state, "packed");
}
void BM_ExistsLoose(benchmark::State& state)
{
    ExistsEverything(state, "loose");
}

BENCHMARK(BM_ReadAllFromPak)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAllLoose)->Unit(benchmark::kMillisecond);
// Existence tests move no file contents, hence the finer unit than for the reads.
BENCHMARK(BM_ExistsInPak)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExistsLoose)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so whatever is left is a mistake. Checked
    // before the fixture, so that a mistyped flag does not cost writing some 100 MB.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    if (!BuildFixture())
    {
        fprintf(stderr, "pak_read: cannot build the fixture\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    // Comes before the folder that the file systems serve is deleted.
    CVI_ShutdownFileSystems();
    std::string command = "rm -rf '" + s_fixture.root + "'";
    int removed = system(command.c_str());
    (void)removed;
    benchmark::Shutdown();
    return 0;
}
