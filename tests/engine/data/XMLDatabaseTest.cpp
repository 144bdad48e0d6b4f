// XML database files: the root/array/node structure and its messages, the writer, files and round trips.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/ScrambledContainer.h"

namespace
{
const char* kHeader = "<?xml version=\"1.0\"?>\n";

// The caller owns the buffer that SaveToMemory returns. The text is copied out with its length
// before the buffer is deleted.
std::string SaveText(const DMDatabase& database)
{
    TextBuffer* buffer = database.SaveToMemory();
    std::string text(buffer->CStr(), buffer->Length());
    delete buffer;
    return text;
}

// xmllint is optional: where the shell cannot run it, the status is not 0 and the tests leave out
// that check.
bool HaveXmllint()
{
    return system("xmllint --version > /dev/null 2>&1") == 0;
}

bool XmllintAccepts(const std::string& path)
{
    // The quotes keep a path with blanks together as one argument for the shell.
    std::string command = "xmllint --noout '" + path + "' 2>/dev/null";
    return system(command.c_str()) == 0;
}

// The database the writer fixtures are made from.
void FillSample(DMDatabase& database)
{
    // The sample covers the writer's cases: array values with characters to escape, a short node,
    // a node long enough to be split over lines, texts with control characters and backslashes, a
    // text with '<', and an array without nodes. A change here needs new fixture files.
    DMArray* units = database.CreateArray("units");
    units->SetValue("version", "3");
    units->SetValue("title", "Units & \"heroes\"");
    DMNode* orc = units->GetOrCreateNode("orc");
    orc->SetValue("hp", "10");
    orc->SetValue("speed", "1.5");
    DMNode* elf = units->GetOrCreateNode("elf");
    // With its id the node has six values, which is the count at which the writer puts each one on
    // its own line.
    for (const char* key : {"a", "b", "c", "d", "e"})
    {
        elf->SetValue(key, key);
    }
    DMNode* told = units->GetOrCreateNode("told");
    // The text is set before "by" on purpose: the writer has to put it between the tags whatever
    // its place among the values.
    told->SetValue("DATA", "Once upon a time\n\tthere was a path\\to c:\\games and more.");
    told->SetValue("by", "bard");
    DMNode* marked = units->GetOrCreateNode("marked");
    marked->SetValue("DATA", "x < y");
    database.CreateArray("empty");
}
} // namespace

// The root block is written even with nothing in it, because the loader refuses a text without
// one.
TEST(XMLDatabase, EmptyDatabaseText)
{
    DMDatabase database;
    std::string text = SaveText(database);
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n</root>\n");
    DMDatabase loaded;
    EXPECT_TRUE(loaded.LoadFromMemory(text.data(), text.size()));
    EXPECT_EQ(loaded.GetNumberOfArrays(), 0);
}

TEST(XMLDatabase, SaveToMemoryMatchesFixtures)
{
    struct Case
    {
        DMVariant variant;
        const char* fixture;
    } cases[] = {{DM_VARIANT_FRAMEWORK, "xml/framework_sample.xml"},
                 {DM_VARIANT_ENGINE, "xml/engine_sample.xml"}};
    for (const Case& c : cases)
    {
        DMDatabase database(c.variant);
        FillSample(database);
        // Only the engine variant has a CDATA key of its own, so the shader node is added for that
        // fixture alone.
        if (c.variant == DM_VARIANT_ENGINE)
        {
            DMNode* shader = database.GetArray("units")->GetOrCreateNode("shader");
            shader->SetValue("CDATA", "if (a < b && c > d) { x = \"q\"; }");
        }
        std::string expected = ReadBytes(FixturePath(c.fixture));
        // Stops here if the fixture could not be read, so that a missing file is not mistaken for
        // a difference in the output.
        ASSERT_FALSE(expected.empty()) << c.fixture;
        EXPECT_EQ(SaveText(database), expected) << c.fixture;
        if (HaveXmllint())
        {
            // Checking the fixture is enough, as the output was just compared with it byte for
            // byte.
            EXPECT_TRUE(XmllintAccepts(FixturePath(c.fixture))) << c.fixture;
        }
    }
}

// The id and the text both count as values. Node "five" is the id plus four keys and stays on one
// line; "six" has the same keys plus a text, reaches six, and is split over lines.
TEST(XMLDatabase, LineLayoutFollowsValueCount)
{
    DMDatabase database;
    DMArray* array = database.CreateArray("a");
    DMNode* five = array->GetOrCreateNode("five");
    for (const char* key : {"b", "c", "d", "e"})
    {
        five->SetValue(key, "1");
    }
    DMNode* six = array->GetOrCreateNode("six");
    for (const char* key : {"b", "c", "d", "e"})
    {
        six->SetValue(key, "1");
    }
    six->SetValue("DATA", "text"); // a text counts
    std::string text = SaveText(database);
    EXPECT_NE(text.find("\t\t<node id=\"five\" b=\"1\" c=\"1\" d=\"1\" e=\"1\" />\n\t\t<node"),
              std::string::npos)
        << text;
    // In the split form the closing '>' gets a line of its own, the text follows it directly, and
    // a blank line ends the node.
    EXPECT_NE(text.find("\t\t<node id=\"six\"\n\t\t b=\"1\"\n\t\t c=\"1\"\n\t\t d=\"1\"\n\t\t e=\"1\"\n\t\t "
                        ">text</node>\n\n"
                        "\t</array>"),
              std::string::npos)
        << text;
}

// Texts that the reader decodes or cuts are written so that they come back unchanged.
TEST(XMLDatabase, TextsRoundTrip)
{
    // Entities such as "&quot;" have to come back as these six characters and not as a quote, so
    // the writer must escape the '&' as well. Backslashes before a quote, before an 'n' and at the
    // end of a text are the cases where the reader's own escapes could change the content.
    const char* texts[] = {
        "O\"Brien",    "back\\slash",      "trailing\\",   "\\\"",       "a & b",
        "&quot;",      "&amp;quot;",       "x < y > z",    "line\nfeed", "tab\there",
        "cr\rhere",    "![CDATA[x]]>",     "\\n is not n", "",           "   ",
        "say \"hi\"!", "<node id=\"x\"/>", "50% &lt;",
    };
    for (DMVariant variant : {DM_VARIANT_ENGINE, DM_VARIANT_FRAMEWORK})
    {
        DMDatabase database(variant);
        // Ids and array values go through the same escaping as node values, so both get special
        // characters here.
        DMArray* array = database.CreateArray("a \"quoted\" id");
        array->SetValue("title", "x\"y\\z&");
        for (size_t i = 0; i < sizeof(texts) / sizeof(texts[0]); ++i)
        {
            DMNode* node = array->GetOrCreateNode(("n" + std::to_string(i)).c_str());
            node->SetValue("player", texts[i]);
            // A CDATA section ends at the first "]]>", so a text containing it is tried only as an
            // attribute value.
            if (strstr(texts[i], "]]>") == nullptr)
            {
                node->SetValue("DATA", texts[i]);
            }
        }
        std::string text = SaveText(database);
        // Captures from the load on; the check at the end of the round requires that reading back
        // reported nothing.
        ReportCapture capture;
        DMDatabase loaded(variant);
        ASSERT_TRUE(loaded.LoadFromMemory(text.data(), text.size())) << capture.All() << text;
        DMArray* back = loaded.GetArray("a \"quoted\" id");
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->GetValue("title"), "x\"y\\z&");
        for (size_t i = 0; i < sizeof(texts) / sizeof(texts[0]); ++i)
        {
            DMNode* node = back->GetNode(("n" + std::to_string(i)).c_str());
            ASSERT_NE(node, nullptr) << i;
            EXPECT_STREQ(node->GetValue("player"), texts[i]) << i;
            if (strstr(texts[i], "]]>") != nullptr)
            {
                continue;
            }
            // The engine gives a text that needed a CDATA section back under its CDATA key.
            const char* data = node->GetValue("DATA");
            if (data == nullptr && variant == DM_VARIANT_ENGINE)
            {
                data = node->GetValue("CDATA");
            }
            EXPECT_STREQ(data, texts[i]) << i << " variant " << variant;
        }
        EXPECT_TRUE(capture.reports.empty()) << capture.All();
    }
}

// Read back, values keep their order, except that a node's text comes last.
TEST(XMLDatabase, RoundTripKeepsOrderAndMovesTextLast)
{
    for (DMVariant variant : {DM_VARIANT_ENGINE, DM_VARIANT_FRAMEWORK})
    {
        DMDatabase database(variant);
        database.CreateArray("first");
        DMArray* array = database.CreateArray("second");
        DMNode* node = array->GetOrCreateNode("n");
        node->SetValue("z", "1");
        // The text is set between two keys, so its place in memory differs from the one it has
        // after reading.
        node->SetValue("DATA", "text");
        node->SetValue("a", "2");
        array->GetOrCreateNode("m")->SetValue("b", "3");
        std::string text = SaveText(database);
        DMDatabase loaded(variant);
        ASSERT_TRUE(loaded.LoadFromMemory(text.data(), text.size())) << text;
        ASSERT_EQ(loaded.GetNumberOfArrays(), 2);
        EXPECT_STREQ(loaded.GetArrayByIndex(0)->GetId(), "first");
        DMArray* back = loaded.GetArrayByIndex(1);
        ASSERT_EQ(back->GetNumberOfNodes(), 2);
        EXPECT_STREQ(back->GetNodeByIndex(1)->GetId(), "m");
        DMNode* n = back->GetNodeByIndex(0);
        std::vector<std::string> keys;
        for (int i = 0; i < n->GetNumberOfValues(); ++i)
        {
            keys.push_back(std::string(n->GetValueKeyByIndex(i)) + "=" + n->GetValueByIndex(i));
        }
        // The id is an ordinary value in first place. The keys keep their order, and DATA moves
        // behind "a" because the reader meets the text only after the attributes.
        EXPECT_EQ(keys, (std::vector<std::string>{"id=n", "z=1", "a=2", "DATA=text"})) << variant;
    }
}

TEST(XMLDatabase, WriterReportsBadKeys)
{
    // Reported and written are separate answers: "a.b" is reported and still written, while "2x"
    // is reported and left out. The same key can differ by variant, as '-' is refused by the
    // framework and accepted by the engine.
    struct Case
    {
        DMVariant variant;
        const char* key;
        bool reported;
        bool written;
    } cases[] = {
        {DM_VARIANT_FRAMEWORK, "good_key-2", true,
         false}, // '-' would make the framework reader refuse the file
        {DM_VARIANT_FRAMEWORK, "ok_key2", false, true},
        {DM_VARIANT_FRAMEWORK, "a.b", true, true},
        {DM_VARIANT_FRAMEWORK, "2x", true, false},
        {DM_VARIANT_FRAMEWORK, "a b", true, false},
        {DM_VARIANT_ENGINE, "a-b.c_d", false, true},
        {DM_VARIANT_ENGINE, "a:b", true, true},
        {DM_VARIANT_ENGINE, "_x", true, true},
    };
    for (const Case& c : cases)
    {
        ReportCapture capture;
        DMDatabase database(c.variant);
        // Creates the array and the node on the way, so both exist in the output even when the key
        // is left out.
        database.SetValue("arr", "n", c.key, "v");
        std::string text = SaveText(database);
        EXPECT_EQ(!capture.reports.empty(), c.reported) << c.key;
        if (c.reported)
        {
            // The engine's message names the node and the array; the framework's names only the
            // key.
            std::string expected =
                c.variant == DM_VARIANT_ENGINE
                    ? std::string("DMDatabase: invalid value key '") + c.key +
                          "' in node 'n' of array 'arr'. Key names need to start with a-z or A-Z."
                    : std::string("DMDatabase: invalid value key '") + c.key +
                          "'. Key names need to start with a-z or A-Z.";
            EXPECT_EQ(capture.reports[0], expected);
        }
        EXPECT_EQ(text.find(std::string(c.key) + "=\"v\"") != std::string::npos, c.written) << c.key;
        // Whatever the writer did with the key, the file it wrote has to load again.
        DMDatabase loaded(c.variant);
        EXPECT_TRUE(loaded.LoadFromMemory(text.data(), text.size())) << c.key;
    }
}

// An empty key (the reader takes one from a stray '=') cannot be written back and is left out.
TEST(XMLDatabase, EmptyKeysAreLeftOut)
{
    // In ==\"1\" the first '=' is taken as the start of a value with no name, so the array ends up
    // with one value under an empty key.
    std::string text =
        std::string(kHeader) + "<root>\n<array id=\"a\" ==\"1\">\n<node id=\"n\"/>\n</array>\n</root>\n";
    DMDatabase database;
    ASSERT_TRUE(database.LoadFromMemory(text.data(), text.size()));
    ASSERT_EQ(database.GetArray("a")->GetNumberOfValues(), 1);
    EXPECT_STREQ(database.GetArray("a")->GetValueKeyByIndex(0), "");
    database.GetArray("a")->GetNode("n")->AppendValue("", "2");
    ReportCapture capture;
    std::string saved = SaveText(database);
    // One report for the array's empty key and one for the node's.
    EXPECT_EQ(capture.reports.size(), 2u);
    DMDatabase loaded;
    ASSERT_TRUE(loaded.LoadFromMemory(saved.data(), saved.size())) << saved;
    EXPECT_EQ(loaded.GetArray("a")->GetNumberOfValues(), 0);
    // The one value left is the id.
    EXPECT_EQ(loaded.GetArray("a")->GetNode("n")->GetNumberOfValues(), 1);
}

// A node without values is written with an end tag, so that it is not taken for the end of the node before.
TEST(XMLDatabase, EmptyNodesRoundTrip)
{
    DMDatabase database;
    DMArray* array = database.CreateArray("a");
    array->GetOrCreateNode("x");
    // Nodes added this way have no values at all, not even an id, so their start tag has nothing
    // in it.
    array->AddNode();
    array->AddNode();
    // Its only value is dropped while writing, so it has to be treated as empty too. The decision
    // depends on what gets written and not on how many values the node holds.
    array->AddNode()->AppendValue("", "only a key that cannot be written");
    std::string text = SaveText(database);
    EXPECT_NE(text.find("\t\t<node id=\"x\" />\n\t\t<node></node>\n\t\t<node></node>\n"), std::string::npos)
        << text;
    DMDatabase loaded;
    ASSERT_TRUE(loaded.LoadFromMemory(text.data(), text.size()));
    // If a bare node were taken for the end of its neighbour, fewer than four would come back.
    EXPECT_EQ(loaded.GetArray("a")->GetNumberOfNodes(), 4);
}

TEST(XMLDatabase, StructureMessages)
{
    // Opens the root and an array without closing them; each body built on it then breaks the
    // structure at a chosen place.
    const std::string pre = "<root>\n<array id=\"a\">\n";
    struct Case
    {
        std::string body;
        const char* message;
        // True where the load fails before a root block is found: the database still has its old
        // content. Once the root is open the old arrays are gone, and a later error leaves the
        // database empty and not half filled.
        bool keepsOldArrays;
    } cases[] = {
        {"<array id=\"a\"/>\n",
         "DataManager: XML database needs to be contained within 'root' block (not expecting 'array'). "
         "'FromMem' is invalid.",
         true},
        {"<!-- nothing -->",
         "DataManager: XML database needs to be contained within 'root' block (not expecting 'null'). "
         "'FromMem' is invalid.",
         true},
        {"<root>\n<array id=\"a\">\n</array>\n",
         "DataManager: XML database needs to end with root block closing. 'FromMem' is invalid.", false},
        {"<root>\n</root>\n<node id=\"x\"/>\n",
         "DataManager: No blocks can exist after </root>. 'FromMem' is invalid.", false},
        {"<root>\n<node id=\"x\"/>\n</root>\n",
         "DataManager: root/array/node structure violated. 'node' is not 'array'. 'FromMem' is invalid.",
         false},
        {pre + "<array id=\"b\">\n",
         "DataManager: File 'FromMem' has enclosing arrays which is not supported. Not loaded.", false},
        {pre + "<item/>",
         "DataManager: in 'FromMem' is expecting to find two types of elements inside root: 'array' and "
         "'node'. 'item' is not one of them.",
         false},
        {pre + "loose text\n</array>",
         "DataManager: in 'FromMem' is expecting to find two types of elements inside root: 'array' and "
         "'node'. 'null' is not one of them.",
         false},
        {pre, "DataManager: File 'FromMem' ends unexpectedly. Not loaded.", false},
        {pre + "<node id=\"n\">\n", "DataManager: error parsing file 'FromMem' after node #1 with id 'n'.",
         false},
        {pre + "<node id=\"m\"/><node id=\"n\">\n<node id=\"o\"/>\n",
         "DataManager: error parsing file 'FromMem' after node #2 with id 'n'. Basic root/array/node "
         "structure violated.",
         false},
        // A reader error ends the records and so the structure.
        {pre + "<node id=\"n\" a=1/>", "DataManager: File 'FromMem' ends unexpectedly. Not loaded.", false},
    };
    for (const Case& c : cases)
    {
        ReportCapture capture;
        DMDatabase database;
        // This array shows which of the two happened: it is the 1 in the count checked at the end.
        database.CreateArray("old");
        std::string text = kHeader + c.body;
        EXPECT_FALSE(database.LoadFromMemory(text.data(), text.size())) << c.body;
        ASSERT_FALSE(capture.reports.empty()) << c.body;
        // Only the last report is compared, because an error of the reader itself may come with a
        // report of its own before this one.
        EXPECT_EQ(capture.reports.back(), c.message) << c.body;
        EXPECT_EQ(database.GetNumberOfArrays(), c.keepsOldArrays ? 1 : 0) << c.body;
    }
}

TEST(XMLDatabase, AcceptedShapes)
{
    // Repeated attributes, a node with no values, and a comment and blanks after the root are all
    // accepted. Values on the root tag itself are ignored.
    std::string text = std::string(kHeader) +
                       "<root ignored=\"1\">\n<array id=\"a\" x=\"1\" x=\"2\" id=\"b\">\n"
                       "<node id=\"t\">hello</node>\n"
                       "<node id=\"c\"><![CDATA[x<y]]></node>\n"
                       "<node id=\"one\" id=\"two\" v=\"3\"/>\n"
                       "<node></node>\n"
                       "</array>\n</root>\n<!-- trailing comment -->\n  \n";
    for (DMVariant variant : {DM_VARIANT_ENGINE, DM_VARIANT_FRAMEWORK})
    {
        ReportCapture capture;
        DMDatabase database(variant);
        ASSERT_TRUE(database.LoadFromMemory(text.data(), text.size())) << capture.All();
        // The later of two ids names the array, and the later "x" replaces the earlier one, so a
        // single value remains. The array's id is not counted among its values.
        DMArray* array = database.GetArray("b");
        ASSERT_NE(array, nullptr);
        EXPECT_STREQ(array->GetValue("x"), "2");
        EXPECT_EQ(array->GetNumberOfValues(), 1);
        ASSERT_EQ(array->GetNumberOfNodes(), 4);
        EXPECT_STREQ(array->GetNodeValue("t", "DATA"), "hello");
        // The engine keeps a CDATA section under its own key, while the framework gives it back as
        // ordinary text.
        EXPECT_STREQ(array->GetNodeValue("c", variant == DM_VARIANT_ENGINE ? "CDATA" : "DATA"), "x<y");
        DMNode* twice = array->GetNodeByIndex(2);
        EXPECT_STREQ(twice->GetId(), "two");
        // Nodes keep both ids as values, unlike arrays: two ids and "v" make three. GetId answers
        // with the last one, while GetValue finds the first.
        EXPECT_EQ(twice->GetNumberOfValues(), 3);
        EXPECT_STREQ(twice->GetValue("id"), "one");
        EXPECT_EQ(array->GetNodeByIndex(3)->GetNumberOfValues(), 0);
        EXPECT_TRUE(capture.reports.empty()) << capture.All();
        if (variant == DM_VARIANT_FRAMEWORK)
        {
            ASSERT_EQ(capture.prints.size(), 1u);
            // Only the beginning is compared, since what follows differs from run to run. The '?'
            // stands where a file name would be, as this text came from memory.
            EXPECT_EQ(capture.prints[0].rfind("1 Arrays loaded with total 4 nodes from '?' in ", 0), 0u);
        }
    }
}

TEST(XMLDatabase, LoadChoosesByExtension)
{
    TempDir dir;
    // The capitals show that the case of the extension does not matter.
    std::string csv = dir.File("table.CSV");
    WriteBytes(csv, "name;hp\norc;10\n");
    std::string dat = dir.File("save.dat");
    std::string xml = std::string(kHeader) + "<root><array id=\"a\"><node id=\"n\" v=\"1\"/></array></root>";
    uint8_t* scrambled = ScrambleContainer(xml.data(), (uint32_t)xml.size());
    // The length is passed explicitly because a container may hold zero bytes, and it covers the
    // header in front of the data. The string takes its copy before the container is freed.
    WriteBytes(dat, std::string((const char*)scrambled, xml.size() + kScrambleHeaderSize));
    free(scrambled);

    ReportCapture capture;
    DMDatabase fromCsv;
    EXPECT_TRUE(fromCsv.Load(csv.c_str()));
    // The rows of a CSV table are reached with a null array name and an index.
    EXPECT_STREQ(fromCsv.GetArrayNodeValueByIndex(nullptr, 0, "hp"), "10");
    DMDatabase fromDat;
    EXPECT_TRUE(fromDat.Load(dat.c_str()));
    EXPECT_STREQ(fromDat.GetValue("a", "n", "v"), "1");
    EXPECT_STREQ(fromDat.GetName(), dat.c_str());
    EXPECT_TRUE(capture.reports.empty()) << capture.All();

    DMDatabase shortName;
    // Names as short as this, and null, fail without a report and leave the database unnamed. A
    // longer name with an unknown extension is reported.
    EXPECT_FALSE(shortName.Load("a.x"));
    EXPECT_FALSE(shortName.Load(nullptr));
    EXPECT_STREQ(shortName.GetName(), "");
    EXPECT_TRUE(capture.reports.empty());
    EXPECT_FALSE(shortName.Load("notes.txt"));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0], "Unknown database file type 'notes.txt'. Supported formats are: .csv .xml");
}

TEST(XMLDatabase, ReloadReplacesContents)
{
    TempDir dir;
    std::string path = dir.File("r.xml");
    WriteBytes(path, std::string(kHeader) + "<root><array id=\"a\"></array></root>");
    DMDatabase database;
    ASSERT_TRUE(database.Load(path.c_str()));
    database.CreateArray("added");
    // Reload reads the file given to Load again, so changes made only in memory are lost.
    database.Reload();
    EXPECT_EQ(database.GetNumberOfArrays(), 1);
    DMDatabase unnamed;
    unnamed.CreateArray("kept");
    // A database that was never loaded has no file to go back to, so Reload leaves its contents
    // alone.
    unnamed.Reload();
    EXPECT_EQ(unnamed.GetNumberOfArrays(), 1);
}

TEST(XMLDatabase, SaveChecksPathAndReadsBack)
{
    TempDir dir;
    ReportCapture capture;
    DMDatabase database;
    FillSample(database);
    std::string upper = dir.File("out.XML");
    EXPECT_TRUE(database.Save(upper.c_str()));
    EXPECT_EQ(ReadBytes(upper), SaveText(database));

    std::string dat = dir.File("out.dat");
    // A .dat file can be loaded, but Save refuses the extension, reports it and creates no file.
    EXPECT_FALSE(database.Save(dat.c_str()));
    EXPECT_EQ(capture.reports.back(),
              "Unknown database file type '" + dat + "'.\nSupported formats are: .csv .xml");
    EXPECT_TRUE(ReadBytes(dat).empty());
    EXPECT_FALSE(database.Save("a.x"));
    EXPECT_FALSE(database.Save(nullptr));

    // SaveToFile does not look at the extension first; these calls fail because the folder does
    // not exist.
    EXPECT_FALSE(database.SaveToFile("user://no/such/dir/x.xml"));
    EXPECT_EQ(capture.reports.back(), "Unable to open file 'user://no/such/dir/x.xml' for writing.");
    // A path with a scheme failed for another reason than its form, so it is not told what a path must be.
    EXPECT_FALSE(database.SaveToFile("docs://no/such/dir/x.xml"));
    EXPECT_EQ(capture.reports.back(), "Unable to open file 'docs://no/such/dir/x.xml' for writing.");
    EXPECT_FALSE(database.SaveToFile("no/such/dir/x.xml"));
    EXPECT_EQ(capture.reports.back(),
              "Unable to open file 'no/such/dir/x.xml' for writing. The filename "
              "needs to be absolute file system target such as res://data/file.xml.");

    // Scrambled, the file is a container that the loader opens like a plain one.
    std::string scrambled = dir.File("profile.xml");
    EXPECT_TRUE(database.SaveToFile(scrambled.c_str(), DM_SAVE_SCRAMBLED));
    std::string bytes = ReadBytes(scrambled);
    EXPECT_TRUE(IsScrambledContainer(bytes.data(), bytes.size()));
    // Scrambling adds its header and leaves the length of the text as it is.
    EXPECT_EQ(bytes.size(), SaveText(database).size() + kScrambleHeaderSize);
    DMDatabase loaded;
    ASSERT_TRUE(loaded.Load(scrambled.c_str()));
    // Compared as saved text, which covers arrays, nodes, values and their order in one step.
    EXPECT_EQ(SaveText(loaded), SaveText(database));
}

// A write that does not reach the file in full is a failure, and the previous file stays whole.
TEST(XMLDatabase, ShortWriteFailsAndKeepsOldFile)
{
    TempDir dir;
    std::string path = dir.File("profile.xml");
    DMDatabase small;
    small.SetValue("a", "n", "v", "1");
    ASSERT_TRUE(small.SaveToFile(path.c_str()));
    // The bytes of the good file, kept to compare with after the failed save.
    std::string before = ReadBytes(path);

    DMDatabase big;
    // 2000 nodes come to far more than the 4096 bytes allowed below, so the write has to break off
    // part way.
    for (int i = 0; i < 2000; ++i)
    {
        big.SetValue("a", ("n" + std::to_string(i)).c_str(), "v", "some longer text");
    }
    // Going over the file size limit normally ends the process with this signal. Ignored, it turns
    // into a failed write that the code under test can see.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    limited.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limited);
    ReportCapture capture;
    bool saved = big.SaveToFile(path.c_str());
    // The limit is lifted before any check runs, because it holds for every file this process
    // writes.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(capture.Contains("writing '" + path + "' failed")) << capture.All();
    EXPECT_EQ(ReadBytes(path), before);
    for (const std::string& name : SiblingNames(path))
    {
        EXPECT_EQ(name.find("tmp"), std::string::npos) << name; // no temporary sibling is left behind
    }
}

namespace
{
// The extension callback takes no user pointer, so the count and the last text are kept here and
// reset by the test.
int s_popupCalls = 0;
std::string s_popupText;
// Stands in for the popup: two answers to try again, then a cancel. Calls with another name get
// null and are not counted.
const char* AnswerTryAgainTwice(const char* name, const char* parameter)
{
    if (strcmp(name, "ShowPopup") != 0)
    {
        return nullptr;
    }
    ++s_popupCalls;
    s_popupText = parameter;
    return s_popupCalls <= 2 ? "TRY_AGAIN" : "CANCEL";
}
} // namespace

// The engine asks whether to try a failed XML file again, as long as the answer is TRY_AGAIN.
TEST(XMLDatabase, EngineAsksToTryAgain)
{
    TempDir dir;
    cv_api_t* api = CVI_GetApi();
    // The function table is shared by the whole program, so the old entry is kept and put back
    // before the first check.
    auto saved = api->CallExtension;
    api->CallExtension = &AnswerTryAgainTwice;
    s_popupCalls = 0;
    std::string path = dir.File("missing.xml");
    DataManager engine(DM_VARIANT_ENGINE);
    ReportCapture capture;
    DMDatabase* database = engine.GetDatabase(path.c_str());
    api->CallExtension = saved;
    // A failed load still gives a database, one without arrays, so callers get an object and not
    // null.
    EXPECT_EQ(database->GetNumberOfArrays(), 0);
    // The first failure asks, and each of the two TRY_AGAIN answers leads to another failed
    // attempt and another question, which makes three.
    EXPECT_EQ(s_popupCalls, 3);
    // The parameter holds the kind of popup, a comma and then the message.
    EXPECT_EQ(s_popupText, "CANCEL_TRY_CONTINUE,Failed to load XML file '" + path + "'.");
    EXPECT_TRUE(capture.reports.empty()) << capture.All(); // the engine's loader has no message of its own
}

// Loaded nodes keep their values in the database's store; changing them afterwards works as on any node.
TEST(XMLDatabase, LoadedNodesTakeChanges)
{
    std::string text = std::string(kHeader) + "<root><array id=\"a\">\n"
                                              "<node id=\"n\" x=\"1\" y=\"2\"/>\n"
                                              "<node id=\"t\" x=\"1\">a text</node>\n"
                                              "<node id=\"gone\" x=\"1\"/>\n"
                                              "</array></root>\n";
    DMDatabase database;
    ASSERT_TRUE(database.LoadFromMemory(text.data(), text.size()));
    DMArray* array = database.GetArray("a");
    ASSERT_NE(array, nullptr);
    DMNode* node = array->GetNode("n");
    ASSERT_NE(node, nullptr);
    node->SetValue("x", "changed");
    EXPECT_TRUE(node->RemoveValue("y"));
    // Six more keys make the node grow well past the three values it was loaded with.
    for (const char* key : {"k1", "k2", "k3", "k4", "k5", "k6"})
    {
        node->SetValue(key, key);
    }
    // The id is a value like the others, so setting it renames the node: the array finds the same
    // node under the new name and no longer under the old one.
    node->SetValue("id", "renamed");
    EXPECT_EQ(array->GetNode("n"), nullptr);
    EXPECT_EQ(array->GetNode("renamed"), node);
    EXPECT_STREQ(node->GetValue("x"), "changed");
    EXPECT_EQ(node->GetValue("y"), nullptr);
    EXPECT_STREQ(node->GetValue("k6"), "k6");
    // The id, "x" and the six new keys; "y" was removed.
    EXPECT_EQ(node->GetNumberOfValues(), 8);

    DMNode* told = array->GetNode("t");
    ASSERT_NE(told, nullptr);
    EXPECT_STREQ(told->GetValue("DATA"), "a text");
    told->SetValue("more", "1");
    // Replaces the loaded text under its key, although "more" was added behind it meanwhile.
    told->SetValue("DATA", "another text");
    EXPECT_TRUE(array->RemoveNode("gone"));
    array->GetOrCreateNode("new")->SetValue("v", "1");

    DMDatabase copy;
    std::string saved = SaveText(database);
    ASSERT_TRUE(copy.LoadFromMemory(saved.data(), saved.size()));
    // After reading back, the text stands behind "more" in memory, yet the second save gives the
    // same bytes: the output does not depend on where the text is stored.
    EXPECT_EQ(SaveText(copy), saved);
    EXPECT_STREQ(copy.GetValue("a", "renamed", "k3"), "k3");
    EXPECT_STREQ(copy.GetValue("a", "t", "DATA"), "another text");
    EXPECT_EQ(copy.GetNode("a", "gone"), nullptr);
    EXPECT_STREQ(copy.GetValue("a", "new", "v"), "1");

    // A reload drops the store with the arrays and fills it again.
    database.RemoveAllArrays();
    ASSERT_TRUE(database.LoadFromMemory(text.data(), text.size()));
    // "y" was removed from the earlier node, so finding it again shows that the values come from
    // the new load.
    EXPECT_STREQ(database.GetValue("a", "n", "y"), "2");
}

// Saved over the file it was read from, a database keeps the file's own text where nothing changed: its
// blank lines, a node split over lines, a comment, the spelling of its numbers; one case per kind of change.
TEST(XMLDatabase, SaveKeepingLayoutChangesOnlyWhatDiffers)
{
    // The spelling is uneven on purpose: extra blanks before a value, "/>" with and without a
    // blank, a closing mark on its own line, and a blank line between arrays. The plain writer
    // would even these out, so a file written from scratch would not match.
    const std::string file = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
                             "<root>\n"
                             "\t<!-- the monster -->\n"
                             "\t<array id=\"ATTRIBUTES\">\n"
                             "\t\t<node id=\"speed\" value=\"0.40\" />\n"
                             "\t\t<node id=\"hp\"   value=\"60\"/>\n"
                             "\t</array>\n"
                             "\n"
                             "\t<array id=\"ANIMATIONS\" ai=\"Monster\">\n"
                             "\t\t<node id=\"bite\" wrap_mode=\"PLAY_ONCE\"\n"
                             "\t\t event_0_time=\"0.3\"\n"
                             "\t\t/>\n"
                             "\t</array>\n"
                             "\t<array id=\"PROPS\">\n"
                             "\t</array>\n"
                             "</root>\n";
    struct Case
    {
        const char* what;
        std::function<void(DMDatabase&)> edit;
        std::string expected;
    };
    // Builds the expected file by replacing the first place where the text occurs, so everything
    // outside that place has to match byte for byte. A text that is not found is recorded as a
    // failure, since the case would otherwise expect an unchanged file.
    auto with = [&file](const std::string& from, const std::string& to)
    {
        std::string text = file;
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // Removing a value takes the blank in front of it along, and removing a node takes its whole
    // line. Things added follow the writer's own style: a new value goes behind the last one on
    // its line, a new node behind the last node or directly after the opening tag of an empty
    // array, and a new array in front of </root>.
    const std::vector<Case> cases = {
        {"nothing", [](DMDatabase&) {}, file},
        {"a value", [](DMDatabase& d) { d.GetNode("ATTRIBUTES", "hp")->SetValue("value", "250"); },
         with("\"60\"", "\"250\"")},
        {"a value needing escapes",
         [](DMDatabase& d) { d.GetNode("ATTRIBUTES", "hp")->SetValue("value", "a&\"b"); },
         with("\"60\"", "\"a&amp;&quot;b\"")},
        {"a value added to a node over lines",
         [](DMDatabase& d) { d.GetNode("ANIMATIONS", "bite")->SetValue("event_0_word", "bite"); },
         with("event_0_time=\"0.3\"", "event_0_time=\"0.3\" event_0_word=\"bite\"")},
        {"a value removed", [](DMDatabase& d) { d.GetNode("ANIMATIONS", "bite")->RemoveValue("wrap_mode"); },
         with(" wrap_mode=\"PLAY_ONCE\"", "")},
        {"an array's value", [](DMDatabase& d) { d.GetArray("ANIMATIONS")->SetValue("ai", "Boss"); },
         with("ai=\"Monster\"", "ai=\"Boss\"")},
        {"a node removed", [](DMDatabase& d) { d.GetArray("ATTRIBUTES")->RemoveNodeByIndex(0); },
         with("\t\t<node id=\"speed\" value=\"0.40\" />\n", "")},
        {"a node added",
         [](DMDatabase& d) { d.GetArray("ATTRIBUTES")->GetOrCreateNode("mass")->SetValue("value", "120"); },
         with("value=\"60\"/>\n", "value=\"60\"/>\n\t\t<node id=\"mass\" value=\"120\" />\n")},
        {"a node added to an empty array",
         [](DMDatabase& d) { d.GetArray("PROPS")->GetOrCreateNode("hat")->SetValue("model", "hat.model"); },
         with("<array id=\"PROPS\">\n", "<array id=\"PROPS\">\n\t\t<node id=\"hat\" model=\"hat.model\" />\n")},
        {"an array added",
         [](DMDatabase& d) { d.CreateArray("COLLIDER")->GetOrCreateNode("type")->SetValue("value", "BOX"); },
         with("</root>", "\t<array id=\"COLLIDER\">\n\t\t<node id=\"type\" value=\"BOX\" />\n\t</array>\n</root>")},
        {"an array removed", [](DMDatabase& d) { d.RemoveArray("PROPS"); },
         with("\t<array id=\"PROPS\">\n\t</array>\n", "")},
    };
    TempDir dir;
    const std::string source = dir.File("monster.xml");
    // A separate target leaves the source as it is, so each case starts from the same text.
    const std::string target = dir.File("saved.xml");
    WriteBytes(source, file);
    for (const Case& c : cases)
    {
        DMDatabase database;
        ASSERT_TRUE(database.Load(source.c_str()));
        c.edit(database);
        // The first path is written and the second supplies the layout to keep.
        EXPECT_TRUE(database.SaveKeepingLayout(target.c_str(), source.c_str())) << c.what;
        EXPECT_EQ(ReadBytes(target), c.expected) << c.what;
        DMDatabase reread;
        EXPECT_TRUE(reread.Load(target.c_str())) << c.what;
        // Matching bytes are not the only demand: the saved file must also read back as the same
        // data that is in memory.
        EXPECT_EQ(SaveText(reread), SaveText(database)) << c.what;
    }
    // A file the layout keeper does not follow (a node with text), and one that is not there: written whole.
    const std::string told = dir.File("told.xml");
    WriteBytes(told, std::string(kHeader) + "<root>\n<array id=\"A\">\n<node id=\"t\">Once</node>\n</array>\n</root>\n");
    DMDatabase database;
    ASSERT_TRUE(database.Load(told.c_str()));
    for (const std::string& from : {told, dir.File("none.xml")})
    {
        // A layout that cannot be kept is no failure: the call still succeeds, and the target
        // holds the same text as a plain save.
        EXPECT_TRUE(database.SaveKeepingLayout(target.c_str(), from.c_str())) << from;
        EXPECT_EQ(ReadBytes(target), SaveText(database)) << from;
    }
}
