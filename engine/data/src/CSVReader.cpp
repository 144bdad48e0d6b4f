// CSV tables: cells end at ';' or a line feed, carriage returns are ignored, the first line names the
// columns.
#include "cv/CSVReader.h"

#include <cstdlib>
#include <cstring>

#include "DataIO.h"
#include "cv/DataManager.h"

// Holds a whole table in memory, takes the column names from its first line and hands out the
// cells after it one at a time, in file order. Both ways of opening drop the previous table, fill
// the buffer and finish in Start, which leaves the position behind the header. The DMDatabase
// loaders at the end run such a reader and turn each group of cells, one per column, into a node
// of a single array.
CSVReader::CSVReader() = default;

CSVReader::~CSVReader()
{
    Close();
}

void CSVReader::Close()
{
    for (int i = 0; i < columnCount; ++i)
    {
        free(columnNames[i]);
    }
    free(columnNames);
    // The pointers and counts are cleared along with the memory, so closing twice, or opening
    // again after a close, frees nothing a second time.
    columnNames = nullptr;
    columnCount = 0;
    free(data);
    data = nullptr;
    size = 0;
    position = 0;
    open = false;
}

bool CSVReader::Open(const char* path)
{
    Close();
    uint8_t* bytes = nullptr;
    uint64_t length = 0;
    if (!DataReadFile(path, &bytes, &length))
    {
        return false;
    }
    data = bytes;
    size = length;
    return Start();
}

bool CSVReader::OpenMemory(const void* bytes, uint64_t length)
{
    Close();
    if (bytes == nullptr && length > 0)
    {
        return false;
    }
    // The extra byte keeps the request above zero, so an empty table still gets a buffer.
    data = (uint8_t*)malloc((size_t)length + 1);
    if (data == nullptr)
    {
        return false;
    }
    if (length > 0)
    {
        memcpy(data, bytes, (size_t)length);
    }
    size = length;
    return Start();
}

bool CSVReader::Start()
{
    open = true;
    position = 0;
    // Columns: the separators of the first line, and one more for its last cell, which counts also when the
    // file ends without a line feed.
    int separators = 0;
    bool lineFeed = false;
    bool content = false;
    for (uint64_t i = 0; i < size; ++i)
    {
        if (data[i] == (uint8_t)lineSeparator)
        {
            lineFeed = true;
            break;
        }
        if (data[i] == (uint8_t)cellSeparator)
        {
            ++separators;
        }
        if (data[i] != '\r')
        {
            content = true;
        }
    }
    // "a;b" and "a;b\n" both give 1 + 1 = 2 columns, while an empty file, or one of carriage
    // returns alone, gives 0 and opens as a table without columns.
    int count = separators + ((lineFeed || content) ? 1 : 0);
    if (count == 0)
    {
        return true;
    }
    columnNames = (char**)calloc((size_t)count, sizeof(char*));
    if (columnNames == nullptr)
    {
        return false;
    }
    // Set before the names are read, because ReadCell gives null while there are no columns.
    columnCount = count;
    char name[kColumnNameCapacity + 1];
    for (int i = 0; i < count; ++i)
    {
        const char* cell = ReadCell(name, kColumnNameCapacity);
        // For "a;" at the end of the file the second name has no bytes left to read and ReadCell
        // gives null, so that column is named "".
        const char* text = cell != nullptr ? cell : "";
        size_t length = strlen(text);
        columnNames[i] = (char*)malloc(length + 1);
        if (columnNames[i] != nullptr)
        {
            memcpy(columnNames[i], text, length + 1);
        }
    }
    return true;
}

char* CSVReader::ReadCell(char* buffer, int capacity)
{
    if (!open || columnCount <= 0 || buffer == nullptr || capacity <= 0 || position >= size)
    {
        return nullptr;
    }
    int stored = 0;
    int read = 0;
    while (position < size)
    {
        char c = (char)data[position++];
        if (c == '\r')
        {
            continue;
        }
        // Both separators end a cell in the same way and the caller is not told which one it was;
        // rows come from counting cells against the columns.
        if (c == cellSeparator || c == lineSeparator)
        {
            buffer[stored] = 0;
            return buffer;
        }
        // Counts the characters that no longer fit too: a long cell is cut at the capacity but
        // still read to its end, so the next call starts at the next cell.
        ++read;
        if (stored < capacity)
        {
            buffer[stored++] = c;
        }
    }
    // The file ends inside the cell: it counts when it holds anything.
    buffer[stored] = 0;
    return read > 0 ? buffer : nullptr;
}

const char* CSVReader::GetColumnName(int index) const
{
    return index >= 0 && index < columnCount ? columnNames[index] : nullptr;
}

namespace
{
bool ReadTable(DMDatabase* database, CSVReader& reader)
{
    DMArray* array = database->CreateArray(nullptr);
    int rows = 0;
    char* cell = (char*)malloc(CSVReader::kCellCapacity + 1);
    if (cell == nullptr)
    {
        return false;
    }
    // Without columns the inner loop would read nothing and the position would never move, hence
    // the second condition.
    while (!reader.IsAtEnd() && reader.GetNumberOfColumns() > 0)
    {
        DMNode* node = array->AddNode();
        node->values.SetCapacity(reader.GetNumberOfColumns());
        for (int i = 0; i < reader.GetNumberOfColumns(); ++i)
        {
            node->AppendValue(reader.GetColumnName(i), reader.ReadCell(cell, CSVReader::kCellCapacity),
                              false);
        }
        ++rows;
    }
    free(cell);
    reader.Close();
    DataDeveloperPrint("%d CSV Arrays loaded with total %d nodes.", 1, rows);
    return true;
}
} // namespace

bool DMDatabase::LoadCSV(const char* path)
{
    CSVReader reader;
    if (!reader.Open(path))
    {
        DataReport(1, "CSV Array File '%s' not found!", name != nullptr ? name : "");
        return false;
    }
    return ReadTable(this, reader);
}

bool DMDatabase::LoadCSVFromMemory(const void* bytes, uint64_t length)
{
    CSVReader reader;
    if (!reader.OpenMemory(bytes, length))
    {
        return false;
    }
    return ReadTable(this, reader);
}
