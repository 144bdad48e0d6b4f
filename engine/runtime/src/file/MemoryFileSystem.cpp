// mem:// files: byte buffers that live in the memory system until shutdown.
#include <cstdlib>
#include <cstring>

#include "cv/FileSystem.h"

namespace CVFileSystem
{

namespace
{
// Keeps whole files in heap buffers and hands out at most one open handle for each path. The
// memory system maps native paths to buffers, and a buffer stays after its handle is closed, so
// the next open of that path finds the old bytes. Reads, writes and seeks share one position,
// which seeking holds inside the data, while the data lies inside a capacity that one reallocating
// step adjusts. A mutex guards the map and the list of deleted but still open files; it does not
// cover the bytes of a buffer.
const uint64_t kGranule = 256;

// Capacities are whole multiples of 256 bytes; an empty buffer still gets one granule.
bool RoundCapacity(uint64_t needed, uint64_t* rounded)
{
    if (needed == 0)
    {
        *rounded = kGranule;
        return true;
    }
    // Close to the 64-bit limit the sum below would wrap and yield a tiny capacity. Otherwise 300
    // becomes (300 + 255) / 256 * 256 = 512, while 256 stays 256.
    if (needed > UINT64_MAX - (kGranule - 1))
    {
        return false;
    }
    *rounded = (needed + kGranule - 1) / kGranule * kGranule;
    return true;
}
} // namespace

MemoryFile::~MemoryFile()
{
    free(data);
}

// Sets the capacity rather than only raising it, so a smaller request can shrink the block.
// Callers must ask for at least the bytes they want to keep.
bool MemoryFile::Reserve(uint64_t needed)
{
    uint64_t rounded = 0;
    if (!RoundCapacity(needed, &rounded) || rounded > (uint64_t)SIZE_MAX)
    {
        return false;
    }
    uint8_t* block = (uint8_t*)realloc(data, (size_t)rounded);
    // A failed realloc leaves the old block allocated, so data is overwritten only after this
    // test; the file then keeps its contents and capacity.
    if (block == nullptr)
    {
        return false;
    }
    data = block;
    capacity = rounded;
    return true;
}

uint64_t MemoryFile::Read(void* buffer, uint64_t length)
{
    if (buffer == nullptr || position >= dataSize)
    {
        return 0;
    }
    uint64_t count = dataSize - position;
    if (length < count)
    {
        count = length;
    }
    memcpy(buffer, data + position, (size_t)count);
    position += count;
    return count;
}

uint64_t MemoryFile::Write(const void* source, uint64_t length)
{
    if (source == nullptr || length == 0)
    {
        return 0;
    }
    // The end of the write must fit in 64 bits, or Reserve would be asked for a wrapped, far too
    // small size.
    if (length > UINT64_MAX - position)
    {
        return 0;
    }
    // The subtraction is unsigned and wraps to a huge number when the position lies beyond the
    // capacity; the second test catches that case.
    if (capacity - position < length || capacity < position)
    {
        if (!Reserve(position + length))
        {
            return 0;
        }
    }
    if (position > dataSize)
    {
        memset(data + dataSize, 0, (size_t)(position - dataSize));
    }
    memcpy(data + position, source, (size_t)length);
    position += length;
    // Overwriting inside the data leaves its size alone: 10 bytes written at 20 in a file of 100
    // end at 30. Written at 95 they end at 105, which becomes the new size.
    if (position > dataSize)
    {
        dataSize = position;
    }
    return length;
}

void MemoryFile::Seek(int32_t offset, int32_t origin)
{
    switch (origin)
    {
    case 0:
        position = (uint64_t)(int64_t)offset;
        break;
    case 1:
        position += (uint64_t)(int64_t)offset;
        break;
    case 2:
        position = dataSize + (uint64_t)(int64_t)offset;
        break;
    default:
        break;
    }
    // Compared unsigned: a position before the start also ends at the data size.
    if (position > dataSize)
    {
        position = dataSize;
    }
}

// A target past the end still moves the position, to the end of the data, and only the result
// tells the caller so.
bool MemoryFile::SeekAbsolute(uint64_t target)
{
    position = target > dataSize ? dataSize : target;
    return target <= dataSize;
}

bool MemoryFile::SetData(const void* source, uint64_t length, bool from_start)
{
    if (source == nullptr)
    {
        length = 0;
    }
    if (!Reserve(length))
    {
        return false;
    }
    if (length > 0)
    {
        memcpy(data, source, (size_t)length);
    }
    size = length;
    dataSize = length;
    position = from_start ? 0 : length;
    return true;
}

bool MemoryFile::LoadFromFile(File* file, bool from_start)
{
    if (file == nullptr)
    {
        return false;
    }
    uint64_t length = file->size;
    if (!Reserve(length))
    {
        return false;
    }
    // Both sizes follow the bytes that really arrived, so a short read leaves a consistent shorter
    // file and returns false.
    uint64_t got = length > 0 ? file->Read(data, length) : 0;
    size = got;
    dataSize = got;
    position = from_start ? 0 : got;
    return got == length;
}

// Mode 2 empties the file but keeps its block for reuse, mode 1 reads from the first byte, and
// mode 0 continues at the end. size is refreshed here because Write raises only dataSize.
void MemoryFile::SetOpenMode(int openIndex, int32_t mode)
{
    index = (uint32_t)openIndex;
    switch (mode)
    {
    case 2:
        size = 0;
        dataSize = 0;
        position = 0;
        writable = true;
        break;
    case 1:
        size = dataSize;
        writable = false;
        position = 0;
        break;
    case 0:
        size = dataSize;
        writable = true;
        position = dataSize;
        break;
    default:
        size = dataSize;
        writable = true;
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------

MemorySystem::~MemorySystem()
{
    for (auto& item : files)
    {
        delete item.second.file;
    }
    files.clear();
    for (MemoryFile* file : orphans)
    {
        delete file;
    }
    orphans.clear();
}

File* MemorySystem::OpenFile(int index, const String& native, int32_t mode)
{
    std::lock_guard<std::mutex> guard(mutex);
    auto found = files.find(native);
    if (found != files.end())
    {
        if (found->second.open)
        {
            return nullptr; // a memory file is open at most once
        }
        found->second.file->SetOpenMode(index, mode);
        found->second.open = true;
        return found->second.file;
    }
    // Reading needs a file that already exists; the other modes create an empty one.
    if (mode == 1)
    {
        return nullptr;
    }
    MemoryFile* file = new MemoryFile();
    file->index = (uint32_t)index;
    file->writable = true;
    files.emplace(native, Entry{file, true});
    return file;
}

bool MemorySystem::CloseFile(File* file)
{
    std::lock_guard<std::mutex> guard(mutex);
    for (auto& item : files)
    {
        if (item.second.file == file)
        {
            if (!item.second.open)
            {
                return false;
            }
            item.second.open = false;
            return true;
        }
    }
    for (size_t i = 0; i < orphans.size(); ++i)
    {
        if (orphans[i] == file)
        {
            delete orphans[i];
            orphans.erase(orphans.begin() + (long)i);
            break;
        }
    }
    return false;
}

bool MemorySystem::DeleteFile(int index, const String& native)
{
    (void)index;
    std::lock_guard<std::mutex> guard(mutex);
    auto found = files.find(native);
    if (found == files.end())
    {
        return false;
    }
    // A handle still open keeps its storage until it is closed.
    if (found->second.open)
    {
        orphans.push_back(found->second.file);
    }
    else
    {
        delete found->second.file;
    }
    // Once the path has left the map, a new file can be opened under the same name while the old
    // handle lives on.
    files.erase(found);
    return true;
}

bool MemorySystem::FileExists(int index, const String& native)
{
    (void)index;
    std::lock_guard<std::mutex> guard(mutex);
    return files.find(native) != files.end();
}

void MemorySystem::FindFiles(int index, const String& directory, const String& native_directory,
                             const StringArray& patterns, bool recursive, StringArray& results)
{
    (void)index;
    (void)directory;
    (void)native_directory;
    (void)patterns;
    (void)recursive;
    (void)results;
    CVI_ReportNotImplemented("FindFiles", "mem", "MemorySystem");
}

bool MemorySystem::GetFileInfo(int index, const String& native, cv_file_info_t* info)
{
    (void)index;
    (void)native;
    (void)info;
    CVI_ReportNotImplemented("GetFileInfo", "mem", "MemorySystem");
    return false;
}

} // namespace CVFileSystem
