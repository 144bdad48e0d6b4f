// PAK archive reader: the directory of an archive held in memory, then every entry read back through its
// bounded entry file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cv/FileSystem.h"

namespace
{
// Reads the input as an archive in memory and, for at most this many entries, checks the bounds,
// the lookup by lowered name and the bytes the entry reader returns. Each PAKFile works over the
// same MemoryFile that supplied the directory, so that file is moved to the entry's offset first.
const size_t kMaxEntriesRead = 64;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CVFileSystem::MemoryFile file;
    if (!file.SetData(data, size, true))
    {
        return 0;
    }
    CVFileSystem::PAKArchive archive;
    if (!CVFileSystem::CVI_ReadArchiveDirectory(&file, "fuzz.pak", &archive))
    {
        return 0;
    }
    StringArray patterns;
    patterns.Add(String("*.xml"));
    patterns.Add(String("a*b"));
    std::vector<uint8_t> buffer;
    size_t count = 0;
    for (const CVFileSystem::PAKEntry& entry : archive.entries)
    {
        if (count++ == kMaxEntriesRead)
        {
            break;
        }
        // Every kept entry lies inside the archive.
        if ((uint64_t)entry.offset + entry.size > size)
        {
            __builtin_trap();
        }
        String key = CVFileSystem::CVI_LowerAscii(entry.name.CStr(), entry.name.Length());
        if (archive.Find(key) == nullptr)
        {
            __builtin_trap();
        }
        CVFileSystem::CVI_MatchesRelativePath(entry.name.CStr(), patterns, true);

        file.SeekAbsolute(entry.offset);
        CVFileSystem::PAKFile reader(&file, entry.offset, entry.size, 0);
        // Asking for 16 bytes too many shows whether the reader stops at the entry's end: a
        // 10-byte entry is asked for 26 and must give 10.
        buffer.resize(entry.size + 16);
        uint64_t got = reader.Read(buffer.data(), buffer.size());
        if (got != entry.size || memcmp(buffer.data(), data + entry.offset, (size_t)got) != 0)
        {
            __builtin_trap();
        }
        // The two moves together aim past the entry's end, yet Tell must stay within its size.
        reader.Seek(-3, 2);
        reader.Seek(5, 1);
        if (reader.Tell() > entry.size || reader.Read(buffer.data(), buffer.size()) > entry.size)
        {
            __builtin_trap();
        }
        // Detaches the stack-owned file before the reader is destroyed.
        reader.inner = nullptr;
    }
    return 0;
}
