// The data layer's one door to the engine: reports, clock, the "DATAMAN" lock and whole-file reads and
// writes.
#pragma once

#include <cstdarg>
#include <cstdint>

void DataReport(int severity, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DataDeveloperPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
uint32_t DataGetTime();
// A malloc'ed copy of a text (free() it); null for null or when out of memory.
char* DataCopyText(const char* text);

void DataLockManager();
void DataUnlockManager();

// Reads a whole file into a new block (free() it) followed by one zero byte; false when it cannot be opened
// or read in full.
bool DataReadFile(const char* path, uint8_t** data, uint64_t* size);

enum DataWriteResult
{
    DATA_WRITE_OK = 0,
    DATA_WRITE_OPEN_FAILED = 1,
    DATA_WRITE_FAILED = 2,
};

// Writes the bytes to a temporary sibling, flushes it and renames it over the path, so that the old file
// stays whole until the new one is complete.
DataWriteResult DataWriteFileAtomic(const char* path, const void* data, uint64_t size);

// The answer of an extension function of the engine, or null when there is none.
const char* DataCallExtension(const char* name, const char* parameter);
