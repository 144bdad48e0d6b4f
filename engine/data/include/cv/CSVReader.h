// Reader of semicolon-separated tables: the first line names the columns.
#pragma once

#include <cstdint>

class CSVReader
{
  public:
    CSVReader();
    ~CSVReader();
    CSVReader(const CSVReader&) = delete;
    CSVReader& operator=(const CSVReader&) = delete;

    bool Open(const char* path);
    bool OpenMemory(const void* data, uint64_t size);
    // The next cell, at most capacity characters, zero-terminated in buffer; null when none is left.
    char* ReadCell(char* buffer, int capacity);
    bool IsAtEnd() const { return position >= size; }
    int GetNumberOfColumns() const { return columnCount; }
    const char* GetColumnName(int index) const;
    void Close();

    static constexpr int kColumnNameCapacity = 511;
    static constexpr int kCellCapacity = 4095;

  private:
    bool Start();

    char cellSeparator = ';';
    char lineSeparator = '\n';
    uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
    bool open = false;
    int columnCount = 0;
    char** columnNames = nullptr;
};
