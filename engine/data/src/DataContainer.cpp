// Binary container: tagged header, named segments of raw bytes, end tag; all integers little-endian.
#include "cv/DataContainer.h"

#include <cstdlib>
#include <cstring>

#include "DataIO.h"

namespace
{
const char kTag[] = "VEXLOR_CONTAINER";

class ByteReader
{
  public:
    ByteReader(const uint8_t* data, uint64_t size) : data(data), size(size) {}

    // A zero byte or a carriage return ends a name, line feeds are skipped, at most 511 characters.
    void ReadName(char* out)
    {
        int n = 0;
        while (position < size && n < 511)
        {
            uint8_t c = data[position++];
            if (c == 0 || c == '\r')
            {
                break;
            }
            if (c == '\n')
            {
                continue;
            }
            out[n++] = (char)c;
        }
        out[n] = 0;
    }

    bool ReadU32(uint32_t* value)
    {
        if (size - position < 4)
        {
            position = size;
            return false;
        }
        const uint8_t* p = data + position;
        *value = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
        position += 4;
        return true;
    }

    uint64_t Remaining() const { return size - position; }
    const uint8_t* Here() const { return data + position; }
    void Skip(uint64_t n) { position += n; }

  private:
    const uint8_t* data;
    uint64_t size;
    uint64_t position = 0;
};

void PutU32(uint8_t* out, uint32_t value)
{
    out[0] = (uint8_t)value;
    out[1] = (uint8_t)(value >> 8);
    out[2] = (uint8_t)(value >> 16);
    out[3] = (uint8_t)(value >> 24);
}
} // namespace

DataContainer::~DataContainer()
{
    Close();
}

DataContainerSegment* DataContainer::GetSegmentByIndex(int index) const
{
    return index >= 0 && index < segments.count ? segments[index] : nullptr;
}

DataContainerSegment* DataContainer::GetSegment(const char* name) const
{
    if (name == nullptr || name[0] == 0)
    {
        return nullptr;
    }
    for (DataContainerSegment* segment : segments)
    {
        if (!segment->name.IsEmpty() && strcmp(segment->name.CStr(), name) == 0)
        {
            return segment;
        }
    }
    return nullptr;
}

void DataContainer::AddSegment(const char* name, const void* data, uint32_t size, bool copy)
{
    if (data == nullptr && size > 0)
    {
        return;
    }
    DataContainerSegment* segment = new DataContainerSegment();
    segment->name.Assign(name);
    segment->dataSize = size;
    segment->payloadCount = size + (uint32_t)segment->name.Length() + 1;
    if (copy)
    {
        segment->data = (uint8_t*)malloc(size > 0 ? size : 1);
        if (segment->data == nullptr)
        {
            DataReport(1, "DataContainer::AddSegment: no memory for %u bytes of segment '%s'.", size,
                       segment->name.CStr());
            delete segment;
            return;
        }
        if (size > 0)
        {
            memcpy(segment->data, data, size);
        }
        segment->ownsData = 1;
    }
    else
    {
        segment->data = (uint8_t*)data;
        segment->ownsData = 0;
    }
    segments.Add(segment);
}

void DataContainer::Close()
{
    for (DataContainerSegment* segment : segments)
    {
        if (segment->ownsData)
        {
            free(segment->data);
        }
        delete segment;
    }
    segments.Free();
    fileOpen = false;
}

bool DataContainer::Open(const char* path)
{
    // Whatever the outcome, nothing of an earlier container survives, so a failed open leaves it empty.
    Close();
    uint8_t* data = nullptr;
    uint64_t size = 0;
    if (!DataReadFile(path, &data, &size))
    {
        return false;
    }
    bool ok = OpenMemory(data, size, path);
    free(data);
    return ok;
}

bool DataContainer::OpenMemory(const void* bytes, uint64_t size, const char* name)
{
    Close();
    if (bytes == nullptr || size <= 16)
    {
        return false;
    }
    const char* fileName = name != nullptr ? name : "";
    ByteReader in((const uint8_t*)bytes, size);
    char text[512];
    uint32_t value = 0;
    auto fail = [this]()
    {
        Close();
        return false;
    };
    auto endOfFile = [&]()
    {
        DataReport(1, "Unexpected end of file in '%s'.", fileName);
        return fail();
    };

    in.ReadName(text);
    if (strcmp(text, kTag) != 0)
    {
        return fail();
    }
    in.ReadName(text);
    if (strcmp(text, "VERSION") != 0)
    {
        DataReport(1, "Expected block 'VERSION', found '%s' instead.", text);
        return fail();
    }
    if (!in.ReadU32(&value))
    {
        return endOfFile();
    }
    if (value != 1)
    {
        return fail();
    }
    in.ReadName(text);
    if (strcmp(text, "FILE_SIZE") != 0)
    {
        DataReport(1, "Expected block 'FILE_SIZE', found '%s' instead.", text);
        return fail();
    }
    if (!in.ReadU32(&value))
    {
        return endOfFile();
    }
    if (value != 0 && value != size)
    {
        DataReport(1, "File size doesn't match the size reported in file. %d != %d.", (int)size, (int)value);
        return fail();
    }

    for (;;)
    {
        in.ReadName(text);
        if (strcmp(text, "CONTAINER_END") == 0)
        {
            fileOpen = true;
            return true;
        }
        if (strcmp(text, "SEGMENT") != 0)
        {
            DataReport(1, "Unexpected string '%s' found instead of 'SEGMENT'.", text);
            return fail();
        }
        DataContainerSegment* segment = new DataContainerSegment();
        segments.Add(segment);
        if (!in.ReadU32(&segment->payloadCount))
        {
            return endOfFile();
        }
        in.ReadName(text);
        segment->name.Assign(text);
        if (!in.ReadU32(&segment->dataSize))
        {
            return endOfFile();
        }
        // The size is checked against what the file still holds before anything is allocated.
        if (segment->dataSize > in.Remaining())
        {
            DataReport(1, "Segment '%s' of %u bytes is larger than the %u bytes left in '%s'.", text,
                       segment->dataSize, (unsigned)in.Remaining(), fileName);
            return fail();
        }
        segment->data = (uint8_t*)malloc(segment->dataSize > 0 ? segment->dataSize : 1);
        if (segment->data == nullptr)
        {
            return fail();
        }
        segment->ownsData = 1;
        memcpy(segment->data, in.Here(), segment->dataSize);
        in.Skip(segment->dataSize);
        in.ReadName(text);
        if (strcmp(text, "SEGMENT_END") != 0)
        {
            DataReport(1, "Unexpected string '%s' found instead of 'SEGMENT_END'.", text);
            return fail();
        }
        if (in.Remaining() <= 2)
        {
            return endOfFile();
        }
    }
}

uint8_t* DataContainer::SaveToMemory(uint64_t* size) const
{
    uint64_t total = 43 + 14;
    for (const DataContainerSegment* segment : segments)
    {
        total += 8 + 4 + (uint64_t)segment->name.Length() + 1 + 4 + segment->dataSize + 12;
    }
    uint8_t* out = (uint8_t*)malloc((size_t)total);
    *size = 0;
    if (out == nullptr)
    {
        return nullptr;
    }
    uint8_t* p = out;
    auto put = [&p](const void* bytes, size_t n)
    {
        memcpy(p, bytes, n);
        p += n;
    };
    auto putU32 = [&p](uint32_t value)
    {
        PutU32(p, value);
        p += 4;
    };
    put(kTag, sizeof(kTag));
    put("VERSION", 8);
    putU32(1);
    put("FILE_SIZE", 10);
    putU32(0);
    for (const DataContainerSegment* segment : segments)
    {
        put("SEGMENT", 8);
        putU32(segment->payloadCount);
        put(segment->name.CStr(), (size_t)segment->name.Length() + 1);
        putU32(segment->dataSize);
        if (segment->dataSize > 0)
        {
            put(segment->data, segment->dataSize);
        }
        put("SEGMENT_END", 12);
    }
    put("CONTAINER_END", 14);
    *size = total;
    return out;
}

bool DataContainer::Save(const char* path)
{
    if (fileOpen)
    {
        return false;
    }
    uint64_t size = 0;
    uint8_t* bytes = SaveToMemory(&size);
    if (bytes == nullptr)
    {
        DataReport(1, "DataContainer::Save: not enough memory to write '%s'.", path ? path : "");
        return false;
    }
    DataWriteResult result = DataWriteFileAtomic(path, bytes, size);
    free(bytes);
    if (result == DATA_WRITE_OPEN_FAILED)
    {
        return false;
    }
    if (result != DATA_WRITE_OK)
    {
        DataReport(1, "DataContainer::Save: writing '%s' failed; the previous file is kept.",
                   path ? path : "");
        return false;
    }
    fileOpen = true;
    return true;
}
