// The XML reader: element records, value decoding, header checks and every parse message with its line.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "cv/XMLReader.h"

namespace
{
const char* kHeader = "<?xml version=\"1.0\"?>\n";

// Plain copies of what one pass over a document gave, so a test can compare them after the reader
// and the capture are gone.
struct ReadResult
{
    // Stays false when the header check refuses the document; records is then empty, and reports
    // holds the reason if one was given.
    bool opened = false;
    std::vector<std::string> records;
    std::vector<std::string> reports;
};

// Records as "<name k=v .../>" (the '/' marks the closing flag) or "#KEY:text" for text records.
ReadResult Read(DMVariant variant, const std::string& text)
{
    // Stands before the reader so that messages raised while opening are collected too, as
    // HeaderChecks needs.
    ReportCapture capture;
    ReadResult result;
    XMLReader reader(variant);
    result.opened = reader.OpenMemory(text.data(), text.size());
    if (result.opened)
    {
        // A null element ends the loop both at the end of the text and after a parse error. Tests
        // tell the two apart by looking at reports.
        while (XMLElement* e = reader.NextElement())
        {
            std::string r;
            // A text record has no name: its key (DATA or CDATA) is the first attribute name and
            // its text the first attribute value.
            if (e->name == nullptr)
            {
                r = std::string("#") + e->attributeNames[0] + ":" + e->attributeValues[0];
            }
            else
            {
                r = std::string("<") + e->name;
                for (int i = 0; i < e->attributeCount; ++i)
                {
                    r += std::string(" ") + e->attributeNames[i] + "=" + e->attributeValues[i];
                }
                // A lone closing tag and a self-closing tag without attributes give the same
                // string: "</n>" and "<n/>" both become "<n/>".
                r += e->closing ? "/>" : ">";
            }
            result.records.push_back(r);
        }
    }
    result.reports = capture.reports;
    return result;
}

// Builds the message up to "at:", without the quoted document text that follows it. Callers
// therefore mostly test for a prefix with rfind(message, 0) == 0, which can match at position 0
// only. The code is printed as bare hex, so 'b' appears as "'b' (62)".
std::string ParseMessage(const char* reason, int line, char c, unsigned code)
{
    char text[512];
    snprintf(text, sizeof(text),
             "Parsing error (%s) around line %d in XML 'FromMem'. Unexpected character '%c' (%x) at:", reason,
             line, c, code);
    return text;
}
} // namespace

TEST(XMLReader, SelfClosingSpellings)
{
    for (const char* tag : {"<node id=\"a\"/>", "<node id=\"a\" />", "<node id = \"a\"/>",
                            "<node  id=\"a\"/>", "<node\tid=\"a\"\n/>"})
    {
        ReadResult r = Read(DM_VARIANT_FRAMEWORK, std::string(kHeader) + tag + "\n");
        ASSERT_EQ(r.records.size(), 1u) << tag;
        EXPECT_EQ(r.records[0], "<node id=a/>") << tag;
        EXPECT_TRUE(r.reports.empty()) << tag;
    }
}

// Comments, whether between tags or inside one, leave no record, and neither does white space
// alone between tags. Text with other characters keeps its line breaks and leading spaces, as in
// "\n  hello\n". CDATA content comes back undecoded, with its '<', '&' and quotes.
TEST(XMLReader, RecordsOfADocument)
{
    std::string text = std::string(kHeader) +
                       "<!-- before root -->\n<root a=\"1\">\n\t<array id=\"x\" <!-- inside --> b=\"2\">\n"
                       "\t\t<node id=\"n\">\n  hello\n</node>\n<!-- between -->\n"
                       "\t\t<node id=\"m\"><![CDATA[x<y & \"z\"]]></node>\n\t</array>\n</root>\n";
    ReadResult framework = Read(DM_VARIANT_FRAMEWORK, text);
    std::vector<std::string> expected = {
        "<root a=1>",  "<array id=x b=2>",  "<node id=n>", "#DATA:\n  hello\n", "<node/>",
        "<node id=m>", "#DATA:x<y & \"z\"", "<node/>",     "<array/>",          "<root/>"};
    EXPECT_EQ(framework.records, expected);
    EXPECT_TRUE(framework.reports.empty());

    // The engine keeps CDATA apart from text.
    ReadResult engine = Read(DM_VARIANT_ENGINE, text);
    // Index 6 is the record of the CDATA block; the other nine records are the same for both
    // variants.
    expected[6] = "#CDATA:x<y & \"z\"";
    EXPECT_EQ(engine.records, expected);
}

TEST(XMLReader, ValueDecoding)
{
    struct Case
    {
        const char* written;
        const char* read;
    } cases[] = {
        {"x\\\"y", "x\"y"},      {"x\\qy", "xy"},          {"&amp;lt;", "&lt;"},
        {"&quot;", "\""},        {"&amp;quot;", "&quot;"}, {"a\\\\", "a\\"},
        {"\\n\\r\\t", "\n\r\t"}, {"<&>", "<&>"},           {"![CDATA[x]]", "![CDATA[x]]"},
    };
    for (const Case& c : cases)
    {
        ReadResult r = Read(DM_VARIANT_FRAMEWORK, std::string(kHeader) + "<n v=\"" + c.written + "\"/>\n");
        ASSERT_EQ(r.records.size(), 1u) << c.written;
        EXPECT_EQ(r.records[0], std::string("<n v=") + c.read + "/>") << c.written;
    }
}

// Tags of many shapes, each followed by a plain one: what the reader makes of them, and that it goes on.
TEST(XMLReader, TagSpellings)
{
    struct Case
    {
        std::string tag;
        const char* read; // null: the tag is refused with a message
    } cases[] = {
        {"<n a=\"1\"\n\t\t b=\"2\"\r\n\t\t/>", "<n a=1 b=2/>"},
        {"<n a=\"x>y<z!w=v/u\"/>", "<n a=x>y<z!w=v/u/>"},
        {"<n a=\"\"/>", "<n a=/>"},
        {"<n-1.b a=\"1\">", "<n-1.b a=1>"},
        {"</n >", "<n/>"},
        {"<n/>", "<n/>"},
        {"<n a=\"1\" >", "<n a=1>"},
        {"<n a=\"&lt;b&gt;\"/>", "<n a=<b>/>"},
        {"<n a=\"1\\\"2\"/>", "<n a=1\"2/>"},
        {"<n a=\"1\"/ b=\"2\">", nullptr},
        {"<n x a=\"1\"/>", nullptr},
        {"<n a=\"1\" x b=\"2\"/>", nullptr},
        {"<n a =\"1\"/>", "<n a=1/>"},
        {"<n a= \"1\"/>", "<n a=1/>"},
        {"< n a=\"1\"/>", "<n a=1/>"},
        {"<n a=\"1\"?>", nullptr},
        {"<n \"a\"=\"1\"/>", nullptr},
        {"<n a=\"1\"b/>", nullptr},
        {"<n a!=\"1\"/>", nullptr},
        {"<n a=\"1\" <!-- c --> b=\"2\"/>", "<n a=1 b=2/>"},
    };
    for (const Case& c : cases)
    {
        ReadResult r = Read(DM_VARIANT_FRAMEWORK, std::string(kHeader) + c.tag + "\n<m/>\n");
        // After a refused tag even the valid <m/> behind it must not appear, because reading stops
        // at the first error.
        if (c.read == nullptr)
        {
            EXPECT_FALSE(r.reports.empty()) << c.tag;
            EXPECT_TRUE(r.records.empty()) << c.tag;
            continue;
        }
        std::vector<std::string> expected = {c.read, "<m/>"};
        EXPECT_EQ(r.records, expected) << c.tag;
        EXPECT_TRUE(r.reports.empty()) << c.tag;
    }
    // A tag that ends the text, and one that fills the block: the part of a value that does not fit is cut.
    ReadResult last = Read(DM_VARIANT_FRAMEWORK, std::string(kHeader) + "<m/><n a=\"1\"/>");
    std::vector<std::string> first = {"<m/>"};
    EXPECT_EQ(last.records, first);
    // "<n ", the 32760 name characters and the =" after them make 32765 characters. Against the
    // framework limit of 32767 used in BlockLimits that leaves room for about two characters of
    // the value, so the check asks for "12" and leaves open whether more survives. The next tag
    // must still be read normally.
    std::string names(32760, 'a');
    ReadResult full =
        Read(DM_VARIANT_FRAMEWORK, std::string(kHeader) + "<n " + names + "=\"12345678\"/>\n<m/>\n");
    ASSERT_EQ(full.records.size(), 2u);
    EXPECT_EQ(full.records[0].rfind("<n " + names + "=12", 0), 0u);
    EXPECT_EQ(full.records[1], "<m/>");
}

// The engine accepts ':' and '-' inside a name where the framework does not; both refuse a leading
// digit and a name split by a space.
TEST(XMLReader, AttributeNamesByVariant)
{
    struct Case
    {
        const char* name;
        bool engine;
        bool framework;
    } cases[] = {
        {"a2", true, true},   {"a.b", true, true},  {"a_b", true, true},   {"a:b", true, false},
        {"a-b", true, false}, {"2a", false, false}, {"a b", false, false},
    };
    for (const Case& c : cases)
    {
        for (DMVariant variant : {DM_VARIANT_ENGINE, DM_VARIANT_FRAMEWORK})
        {
            bool accepted = variant == DM_VARIANT_ENGINE ? c.engine : c.framework;
            ReadResult r = Read(variant, std::string(kHeader) + "<n " + c.name + "=\"1\"/>\n");
            EXPECT_EQ(r.records.size(), accepted ? 1u : 0u) << c.name << " variant " << variant;
            if (!accepted)
            {
                ASSERT_FALSE(r.reports.empty()) << c.name;
                EXPECT_EQ(r.reports[0].rfind(ParseMessage("Reading next block (case #1)", 2, ' ', 0), 0), 0u)
                    << r.reports[0];
            }
        }
    }
}

// Every message of the reader, with the line it names; the faults stand on line 3.
TEST(XMLReader, ParseErrorsNameTheirLine)
{
    const std::string head = std::string(kHeader) + "<root>\n";
    struct Case
    {
        std::string body;
        const char* reason;
        char character;
        // Equals the ASCII code of the character, except in the "case #1" rows, where a blank is
        // printed with code 0.
        unsigned code;
    } cases[] = {
        {"<n a=\"1\"b=\"2\"/>\n", "Unexpected character after value definition.", 'b', 0x62},
        {"<n a=1/>\n",
         "Expecting \" character to start value definition (all values must be defined name=\"value\" with "
         "quotes).",
         '1', 0x31},
        {"<n 2a=\"1\"/>\n", "Reading next block (case #1)", ' ', 0},
        {"<n a/>\n", "Reading next block (case #1)", ' ', 0},
        {"<>\n", "not expecting '<' yet", '>', 0x3e},
        {"<<n/>\n", "not expecting another '<'", '<', 0x3c},
        {"a > b\n", "not expecting '>'", '>', 0x3e},
        {"<!-- never closed", "Comment block not ended properly.", ' ', 0x20},
        {"<!-- a <!-- b -->\n", "New comment block start within a comment block.", '<', 0x3c},
        {"<![CDATA[never closed\n", "'![CDATA[' does not end with ']]>' pattern.", ' ', 0x20},
        {std::string(40000, 'x'), "buffer overrun", ' ', 0x20},
    };
    for (const Case& c : cases)
    {
        ReadResult r = Read(DM_VARIANT_FRAMEWORK, head + c.body + "</root>");
        ASSERT_FALSE(r.reports.empty()) << c.body;
        // Only the first report is compared, since one fault can raise a second, more general
        // message, as MissingQuoteReportsTwice shows.
        EXPECT_EQ(r.reports[0].rfind(ParseMessage(c.reason, 3, c.character, c.code), 0), 0u) << c.body << "\n"
                                                                                             << r.reports[0];
        // Nothing is read after an error.
        ASSERT_FALSE(r.records.empty());
        EXPECT_EQ(r.records.back(), "<root>") << c.body;
    }
}

// The specific message comes first and quotes the text from the '1' on; the general "case #2"
// message follows it. Tests that want the precise reason must therefore look at reports[0].
TEST(XMLReader, MissingQuoteReportsTwice)
{
    ReadResult r = Read(DM_VARIANT_ENGINE, std::string(kHeader) + "<n a=1/>\n");
    ASSERT_EQ(r.reports.size(), 2u);
    EXPECT_NE(r.reports[0].find("Unexpected character '1' (31) at:\n'1/>"), std::string::npos)
        << r.reports[0];
    EXPECT_EQ(r.reports[1].rfind(ParseMessage("Reading next block (case #2)", 2, ' ', 0), 0), 0u)
        << r.reports[1];
}

// Compares the whole message, not just its start. After "at:" comes a new line and then, in single
// quotes, the document from the faulty character to its end: here from the b of b="2" through the
// newline after </root>.
TEST(XMLReader, MessageQuotesTheTextFromTheFault)
{
    ReadResult r =
        Read(DM_VARIANT_FRAMEWORK, std::string(kHeader) + "<root>\n<n a=\"1\"b=\"2\"/>\n</root>\n");
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0], ParseMessage("Unexpected character after value definition.", 3, 'b', 0x62) +
                                "\n'b=\"2\"/>\n</root>\n'");
}

TEST(XMLReader, BlockLimits)
{
    for (DMVariant variant : {DM_VARIANT_ENGINE, DM_VARIANT_FRAMEWORK})
    {
        // The longest text that is still returned in one record, for each variant.
        const size_t limit = variant == DM_VARIANT_ENGINE ? 16383 : 32767;
        // Text longer than the block buffer is an error.
        ReadResult text = Read(variant, std::string(kHeader) + "<a>" + std::string(limit + 10, 'x') + "</a>");
        ASSERT_FALSE(text.reports.empty());
        EXPECT_NE(text.reports[0].find("(buffer overrun)"), std::string::npos);
        // A text that fits is returned.
        ReadResult fits = Read(variant, std::string(kHeader) + "<a>" + std::string(limit, 'x') + "</a>");
        ASSERT_EQ(fits.records.size(), 3u);
        // The extra 6 characters are the "#DATA:" that Read puts in front of the text.
        EXPECT_EQ(fits.records[1].size(), limit + 6);
        // A quoted value longer than the buffer is cut silently.
        ReadResult value =
            Read(variant, std::string(kHeader) + "<n v=\"" + std::string(limit + 100, 'y') + "\"/>\n<m/>\n");
        EXPECT_TRUE(value.reports.empty());
        ASSERT_EQ(value.records.size(), 2u);
        // Takes off the 7 characters Read adds around the value. The names and the opening quote
        // share the block with the value, so less than the full limit is left: for the engine,
        // 16483 characters are written and fewer than 16378 may come back.
        EXPECT_LT(value.records[0].size() - strlen("<n v=/>"), limit - 5);
        EXPECT_EQ(value.records[1], "<m/>");
    }
}

// The blank run inside <a> gives no record, but the same kind of white space around "hello" is
// kept. The final </b> is reported although nothing follows it.
TEST(XMLReader, WhiteSpaceBetweenTags)
{
    ReadResult r = Read(DM_VARIANT_FRAMEWORK, std::string(kHeader) + "<a>\n  \n\t</a><b>\n  hello\n</b>");
    std::vector<std::string> expected = {"<a>", "<a/>", "<b>", "#DATA:\n  hello\n", "<b/>"};
    EXPECT_EQ(r.records, expected);
}

// Opening alone decides these cases. White space may precede the header, and "<?xml?>" without a
// version is enough, but the closing "?>" must be there. Text of blanks only gets the
// missing-header message, not the one about the first character. A UTF-8 byte order mark is
// skipped by the engine and refused by the framework. The character code is printed in decimal and
// unsigned, so byte 0xEF shows as 239.
TEST(XMLReader, HeaderChecks)
{
    struct Case
    {
        DMVariant variant;
        std::string text;
        bool opened;
        const char* report; // null: no report
    } cases[] = {
        {DM_VARIANT_FRAMEWORK, " \r\n\t<?xml?><a/>", true, nullptr},
        {DM_VARIANT_FRAMEWORK, "<?xml version=\"1.0\"", false,
         "XML document needs to start with line like <?xml versions=... ?>. File 'FromMem' doesn't."},
        {DM_VARIANT_FRAMEWORK, "     ", false,
         "XML document needs to start with line like <?xml versions=... ?>. File 'FromMem' doesn't."},
        {DM_VARIANT_ENGINE, "  x<?xml ?>", false,
         "First non-whitespace char in XML document needs to be '<'. First char in 'FromMem' is #120 'x'."},
        {DM_VARIANT_FRAMEWORK, "\xEF\xBB\xBF<?xml?><a/>", false,
         "First non-whitespace char in XML document needs to be '<'. First char in 'FromMem' is #239 '\xEF'. "
         "Note: UTF8 BOM is not supported.\n"},
        {DM_VARIANT_ENGINE, "\xEF\xBB\xBF<?xml?><a/>", true, nullptr},
        {DM_VARIANT_ENGINE, "<?>", false, nullptr}, // below four bytes: refused without a message
    };
    for (const Case& c : cases)
    {
        ReadResult r = Read(c.variant, c.text);
        EXPECT_EQ(r.opened, c.opened) << c.text;
        if (c.report == nullptr)
        {
            EXPECT_TRUE(r.reports.empty()) << c.text;
        }
        else
        {
            ASSERT_EQ(r.reports.size(), 1u) << c.text;
            EXPECT_EQ(r.reports[0], c.report);
        }
    }
}

// Going over the limit is reported, but the element is still returned with its first 512
// attributes; a512 to a519 are dropped. The attributes take about 5500 characters, well below the
// engine's block limit of 16383, so the count is what stops the reader, not the length.
TEST(XMLReader, TooManyAttributes)
{
    std::string tag = "<n";
    for (int i = 0; i < 520; ++i)
    {
        tag += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    }
    tag += "/>\n";
    ReportCapture capture;
    XMLReader reader(DM_VARIANT_ENGINE);
    std::string text = std::string(kHeader) + tag;
    ASSERT_TRUE(reader.OpenMemory(text.data(), text.size()));
    XMLElement* e = reader.NextElement();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->attributeCount, 512);
    EXPECT_STREQ(e->attributeValues[511], "511");
    EXPECT_TRUE(capture.Contains("Too many blocks (512 limit) in object 'n' in xml 'FromMem'."));
}

// Null gives null. Otherwise the caller owns the result and releases it with free(). An unknown
// escape loses only its backslash (\q becomes q), and a single backslash at the very end is kept.
TEST(XMLReader, UnescapeText)
{
    EXPECT_EQ(UnescapeText(nullptr), nullptr);
    char* text = UnescapeText("a\\\\b\\bc\\nd\\re\\tf\\qg\\");
    EXPECT_STREQ(text, "a\\b\bc\nd\re\tfqg\\");
    free(text);
}

TEST(XMLReader, OpenFile)
{
    TempDir dir;
    std::string plainPath = dir.File("plain.xml");
    WriteBytes(plainPath, std::string(kHeader) + "<a/>");
    // The same reader is used for the failed calls and the good one, so a failed OpenFile must
    // leave it fit to open another file.
    XMLReader reader;
    EXPECT_FALSE(reader.OpenFile(nullptr));
    EXPECT_FALSE(reader.OpenFile(""));
    EXPECT_FALSE(reader.OpenFile(dir.File("missing.xml").c_str()));
    ASSERT_TRUE(reader.OpenFile(plainPath.c_str()));
    EXPECT_STREQ(reader.GetFileName(), plainPath.c_str());
    XMLElement* e = reader.NextElement();
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "a");
    // The file ends right after <a/>, so the reader must be at its end once that one element has
    // been taken, without a further NextElement call.
    EXPECT_TRUE(reader.IsAtEnd());
}
