// The generic binary container "VEXLOR_CONTAINER": a version and a list of named segments of raw bytes.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"

struct DataContainerSegment
{
    String name;
    uint32_t payloadCount = 0;
    uint32_t dataSize = 0;
    uint8_t* data = nullptr;
    uint8_t ownsData = 0;
};

class DataContainer
{
  public:
    DataContainer() = default;
    ~DataContainer();
    DataContainer(const DataContainer&) = delete;
    DataContainer& operator=(const DataContainer&) = delete;

    bool Open(const char* path);
    // Reads a container from memory; name is used in messages.
    bool OpenMemory(const void* data, uint64_t size, const char* name);
    DataContainerSegment* GetSegment(const char* name) const;
    void AddSegment(const char* name, const void* data, uint32_t size, bool copy);
    // True only when the whole container reached the file, which then replaces the old one at once.
    bool Save(const char* path);
    // The bytes Save writes; the caller owns the block (free() it).
    uint8_t* SaveToMemory(uint64_t* size) const;
    void Close();

    int GetNumberOfSegments() const { return segments.count; }
    DataContainerSegment* GetSegmentByIndex(int index) const;
    bool IsOpen() const { return fileOpen; }

    Array<DataContainerSegment*> segments;

  private:
    bool fileOpen = false;
};
