// Simulated cloud: a key-value table kept in "user://simulated.cloud", rewritten whole on every write.
#include <cstdlib>
#include <cstring>

#include "cv/File.h"
#include "cv/FileSystem.h"
#include "cv/Memory.h"
#include "cv/SimulatedServices.h"
#include "cv/UserFiles.h"

namespace
{
const char kTag[16] = "SIMULATED_CLOUD";
const size_t kMaximumKey = 2047;

void AppendBytes(Array<uint8_t>* image, const void* bytes, size_t size)
{
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    image->SetCapacity(image->count + (int32_t)size > image->capacity ? (image->count + (int32_t)size) * 2
                                                                      : image->capacity);
    for (size_t i = 0; i < size; ++i)
    {
        image->data[image->count++] = from[i];
    }
}

void AppendInt(Array<uint8_t>* image, int32_t value)
{
    const uint32_t v = (uint32_t)value;
    const uint8_t bytes[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    AppendBytes(image, bytes, 4);
}

int32_t ReadInt(const uint8_t* at)
{
    return (int32_t)((uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24);
}
} // namespace

SimulatedCloudImplementation::~SimulatedCloudImplementation()
{
    for (SimulatedCloudEntry* entry : table)
    {
        free(entry->data);
        delete entry;
    }
    table.Free();
}

bool SimulatedCloudImplementation::Initialize()
{
    LoadFromFile(CV_SIMULATED_CLOUD_FILE);
    return true;
}

int SimulatedCloudImplementation::FindEntry(const char* key) const
{
    if (key == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < table.count; ++i)
    {
        if (table[i]->key.Equals(key))
        {
            return i;
        }
    }
    return -1;
}

void SimulatedCloudImplementation::WriteData(const char* key, const void* data, uint32_t size)
{
    if (data == nullptr)
    {
        size = 0;
    }
    uint8_t* copy = size > 0 ? static_cast<uint8_t*>(malloc(size)) : nullptr;
    if (size > 0 && copy == nullptr)
    {
        return;
    }
    if (size > 0)
    {
        memcpy(copy, data, size);
    }
    const int index = FindEntry(key);
    SimulatedCloudEntry* entry = index >= 0 ? table[index] : nullptr;
    if (entry == nullptr)
    {
        entry = new SimulatedCloudEntry();
        entry->key.Assign(key);
        table.Add(entry);
    }
    free(entry->data);
    entry->data = copy;
    entry->size = size;
    if (saveOnWrite)
    {
        SaveToFile(CV_SIMULATED_CLOUD_FILE);
    }
}

cv_byte_buffer_t* SimulatedCloudImplementation::ReadData(const char* key)
{
    const int index = FindEntry(key);
    if (index < 0)
    {
        return nullptr;
    }
    const SimulatedCloudEntry* entry = table[index];
    cv_byte_buffer_t* buffer = CV_Core_CreateByteBuffer((int)entry->size);
    if (buffer != nullptr && buffer->data != nullptr && entry->size > 0)
    {
        memcpy(buffer->data, entry->data, entry->size);
    }
    return buffer;
}

bool SimulatedCloudImplementation::RemoveData(const char* key)
{
    const int index = FindEntry(key);
    if (index < 0)
    {
        return false;
    }
    free(table[index]->data);
    delete table[index];
    table.RemoveAt(index);
    return true;
}

bool SimulatedCloudImplementation::LoadFromMemory(const uint8_t* bytes, uint64_t size)
{
    if (bytes == nullptr || size < sizeof(kTag) || memcmp(bytes, kTag, sizeof(kTag)) != 0)
    {
        return false;
    }
    uint64_t at = sizeof(kTag);
    if (size - at < 4)
    {
        // The writer always puts the count after the tag.
        return false;
    }
    const int32_t records = ReadInt(bytes + at);
    at += 4;
    // What is stored here is what the file already holds: no rewrite per value.
    const bool save = saveOnWrite;
    saveOnWrite = false;
    bool whole = records >= 0;
    int32_t r = 0;
    for (; r < records && at < size; ++r)
    {
        const uint8_t* nul = static_cast<const uint8_t*>(memchr(bytes + at, 0, (size_t)(size - at)));
        if (nul == nullptr)
        {
            break;
        }
        const size_t keyLength = (size_t)(nul - (bytes + at));
        String key(reinterpret_cast<const char*>(bytes + at),
                   (int)(keyLength < kMaximumKey ? keyLength : kMaximumKey));
        at += keyLength + 1;
        if (size - at < 4)
        {
            break;
        }
        const int32_t length = ReadInt(bytes + at);
        at += 4;
        if (length < 0)
        {
            whole = false;
        }
        if (length <= 0)
        {
            continue;
        }
        if ((uint64_t)length > size - at)
        {
            break;
        }
        WriteData(key.CStr(), bytes + at, (uint32_t)length);
        at += (uint64_t)length;
    }
    saveOnWrite = save;
    return whole && r == records && at == size;
}

void SimulatedCloudImplementation::LoadFromFile(const char* path)
{
    if (CV_File_CheckUserFile(path, "Cloud data file") != CV_USER_FILE_READABLE)
    {
        return;
    }
    cv_file_t* file = CV_File_OpenFile(path, "rb");
    if (file == nullptr)
    {
        return;
    }
    const uint64_t size = file->size;
    // A value length is 32-bit: a file far past that is not one of ours.
    uint8_t* bytes = size > 0 && size < (1ull << 32) ? static_cast<uint8_t*>(malloc((size_t)size)) : nullptr;
    const uint64_t read = bytes != nullptr ? CV_File_ReadFile(bytes, size, file) : 0;
    CV_File_CloseFile(file);
    const bool whole = bytes != nullptr && read == size && LoadFromMemory(bytes, read);
    free(bytes);
    if (!whole)
    {
        String then = String::Format(" and the %d values read from it go on in a new one", table.count);
        CV_File_SetUserFileAside(path, "Cloud data file", size == 0 ? "is empty" : "is damaged", then.CStr(),
                                 nullptr);
    }
}

bool SimulatedCloudImplementation::SaveToFile(const char* path)
{
    Array<uint8_t> image;
    image.SetCapacity(32);
    AppendBytes(&image, kTag, sizeof(kTag));
    AppendInt(&image, table.count);
    for (const SimulatedCloudEntry* entry : table)
    {
        AppendBytes(&image, entry->key.CStr(), (size_t)entry->key.Length() + 1);
        AppendInt(&image, (int32_t)entry->size);
        AppendBytes(&image, entry->data, entry->size);
    }
    cv_file_t* file = CV_File_OpenFile(path, "wb");
    if (file == nullptr)
    {
        return false;
    }
    const uint64_t written = CV_File_WriteFile(image.data, (uint64_t)image.count, file);
    if (written != (uint64_t)image.count && file->file != nullptr)
    {
        // The previous file stays rather than a cut one.
        file->file->Abandon();
    }
    CV_File_CloseFile(file);
    return written == (uint64_t)image.count;
}
