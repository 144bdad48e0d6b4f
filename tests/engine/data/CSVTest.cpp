// CSV tables: columns from the first line, cells dealt out to rows, limits and the ends of files.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "cv/CSVReader.h"
#include "cv/DataManager.h"

namespace
{
// Rows as "key=value,key=value" ("key=~" for a value without text).
std::vector<std::string> Rows(const DMDatabase& database)
{
    std::vector<std::string> rows;
    // A null id asks for the array that has none, which is where CSV rows end up. A missing array
    // and an array without nodes both come out as an empty list, so the cases below can't tell
    // them apart.
    DMArray* array = database.GetArray(nullptr);
    if (array == nullptr)
    {
        return rows;
    }
    for (int i = 0; i < array->GetNumberOfNodes(); ++i)
    {
        DMNode* node = array->GetNodeByIndex(i);
        std::string row;
        for (int v = 0; v < node->GetNumberOfValues(); ++v)
        {
            const char* value = node->GetValueByIndex(v);
            row += std::string(v ? "," : "") + node->GetValueKeyByIndex(v) + "=" + (value ? value : "~");
        }
        rows.push_back(row);
    }
    return rows;
}
} // namespace

TEST(CSV, Tables)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
    } cases[] = {
        {"plain", "name;hp\norc;10\nelf;7\n", {"name=orc,hp=10", "name=elf,hp=7"}},
        {"carriage returns", "name;hp\r\norc;10\r\nelf;7\r\n", {"name=orc,hp=10", "name=elf,hp=7"}},
        {"short line borrows", "a;b;c\n1;2\n3;4;5\n6\n", {"a=1,b=2,c=3", "a=4,b=5,c=6"}},
        {"long line passes on", "a;b\n1;2;3\n4\n", {"a=1,b=2", "a=3,b=4"}},
        {"empty line is one cell", "a;b\n\nx\n", {"a=,b=x"}},
        {"missing cells have no text", "a;b;c\n1\n", {"a=1,b=~,c=~"}},
        {"last cell without line feed", "a;b\n1;70", {"a=1,b=70"}},
        // Mended: a last cell of one character counts like any other.
        {"one-character last cell", "a;b\n1;7", {"a=1,b=7"}},
        {"header only", "a;b\n", {}},
        {"empty file", "", {}},
        // No column at all: the rows stop at once instead of reading nothing forever.
        {"only carriage returns", "\r\r\r", {}},
    };
    // Line feeds in the body only end a cell, they don't end a row. Cells fill the columns in
    // turn: with "a;b;c" as header, the lines "1;2", "3;4;5" and "6" give six cells and so two
    // full rows, 1 2 3 and 4 5 6.
    for (const Case& c : cases)
    {
        DMDatabase database;
        ASSERT_TRUE(database.LoadCSVFromMemory(c.text.data(), c.text.size())) << c.name;
        EXPECT_EQ(Rows(database), c.rows) << c.name;
    }
}

TEST(CSV, HeaderWithoutLineFeedKeepsItsLastColumn)
{
    CSVReader reader;
    const std::string text = "a;b;c";
    ASSERT_TRUE(reader.OpenMemory(text.data(), text.size()));
    ASSERT_EQ(reader.GetNumberOfColumns(), 3);
    EXPECT_STREQ(reader.GetColumnName(0), "a");
    EXPECT_STREQ(reader.GetColumnName(2), "c");
    // Valid indices run from 0 to 2 here. Both sides out of range give null rather than reading
    // past the names.
    EXPECT_EQ(reader.GetColumnName(3), nullptr);
    EXPECT_EQ(reader.GetColumnName(-1), nullptr);
    EXPECT_TRUE(reader.IsAtEnd());
    char cell[8];
    // The header was the whole text, so there is no cell to read. The size passed is one less than
    // the buffer, which leaves a byte for the closing zero.
    EXPECT_EQ(reader.ReadCell(cell, sizeof(cell) - 1), nullptr);
}

TEST(CSV, LongCellsAreCut)
{
    std::string text = "name;hp\n" + std::string(5000, 'x') + ";10\n";
    DMDatabase database;
    ASSERT_TRUE(database.LoadCSVFromMemory(text.data(), text.size()));
    DMArray* array = database.GetArray(nullptr);
    ASSERT_EQ(array->GetNumberOfNodes(), 1);
    EXPECT_EQ(std::string(array->GetNodeValueByIndex(0, "name")), std::string(4095, 'x'));
    // The 905 characters cut from the long name are dropped, not carried into the next cell. If
    // they were, "hp" would hold leftover x characters instead of 10.
    EXPECT_STREQ(array->GetNodeValueByIndex(0, "hp"), "10");

    std::string header = std::string(600, 'k') + ";b\n1;2\n";
    DMDatabase wide;
    ASSERT_TRUE(wide.LoadCSVFromMemory(header.data(), header.size()));
    // Column names have a smaller limit than cells. The 600-character header name is stored as its
    // first 511 characters, so only the shortened key finds the value.
    EXPECT_STREQ(wide.GetArray(nullptr)->GetNodeValueByIndex(0, std::string(511, 'k').c_str()), "1");
}

TEST(CSV, RowsHaveNoIdAndReaderRefusesBadArguments)
{
    std::string text = "id;hp\norc;10\n";
    DMDatabase database;
    ASSERT_TRUE(database.LoadCSVFromMemory(text.data(), text.size()));
    DMArray* array = database.GetArray(nullptr);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->GetId(), nullptr);
    // A column called "id" is an ordinary value here. It doesn't name the node, so a lookup by
    // "orc" fails while reading the "id" value by index works.
    EXPECT_EQ(array->GetNode("orc"), nullptr);
    EXPECT_EQ(array->GetNodeByIndex(0)->GetId(), nullptr);
    EXPECT_STREQ(array->GetNodeValueByIndex(0, "id"), "orc");

    CSVReader reader;
    char cell[16];
    EXPECT_EQ(reader.ReadCell(cell, 15), nullptr); // nothing open
    ASSERT_TRUE(reader.OpenMemory(text.data(), text.size()));
    EXPECT_EQ(reader.ReadCell(nullptr, 15), nullptr);
    EXPECT_EQ(reader.ReadCell(cell, 0), nullptr);
    // The refused calls above consumed nothing: the first valid read still gets the first cell
    // after the header.
    EXPECT_STREQ(reader.ReadCell(cell, 15), "orc");
}

TEST(CSV, Files)
{
    TempDir dir;
    ReportCapture capture;
    std::string path = dir.File("units.csv");
    WriteBytes(path, "name;hp\norc;10\n");
    DMDatabase database;
    ASSERT_TRUE(database.Load(path.c_str()));
    EXPECT_EQ(Rows(database), std::vector<std::string>{"name=orc,hp=10"});
    ASSERT_EQ(capture.prints.size(), 1u);
    EXPECT_EQ(capture.prints[0], "1 CSV Arrays loaded with total 1 nodes.");

    std::string missing = dir.File("missing.csv");
    DMDatabase absent;
    // The array is created before the failing load to show that a missing file leaves the existing
    // contents of the database in place.
    absent.CreateArray("kept");
    EXPECT_FALSE(absent.Load(missing.c_str()));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0], "CSV Array File '" + missing + "' not found!");
    EXPECT_EQ(absent.GetNumberOfArrays(), 1);
}
