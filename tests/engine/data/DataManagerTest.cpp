// Data model, lookups and the registry of the data manager.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "cv/DataManager.h"

// Each step multiplies the hash by 37 and adds the next byte. For "id" that is 105 * 37 + 100 =
// 3985. Null and the empty text both hash to 0.
TEST(DataManagerHash, KnownValues)
{
    struct Case
    {
        const char* text;
        uint32_t hash;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"a", 97},
        {"id", 3985},
        {"DATA", 3536562},
        // Bytes count unsigned, and the product wraps at 32 bits.
        {"\xff", 255},
        {"abcdefghijklmnop", 0},
    };
    uint32_t h = 0;
    for (const char* p = "abcdefghijklmnop"; *p; ++p)
    {
        h = h * 37u + (unsigned char)*p;
    }
    // Entry 6 is the long text, whose 0 in the table is only filled in here. Adding a case before
    // it means changing this index too.
    cases[6].hash = h;
    for (const Case& c : cases)
    {
        EXPECT_EQ(DM_Hash(c.text), c.hash) << (c.text ? c.text : "null");
    }
}

// A node keeps its id as an ordinary value under the key "id", in first place. Setting that value
// renames the node, so the stored hash and the lookups of the array have to follow it.
TEST(DMNode, SetValueRenamesAndKeepsOrder)
{
    DMArray array;
    DMNode* node = array.GetOrCreateNode("x");
    ASSERT_EQ(node->GetNumberOfValues(), 1);
    EXPECT_STREQ(node->GetValueKeyByIndex(0), "id");
    EXPECT_STREQ(node->GetValue("id"), "x");

    node->SetValue("id", "y");
    EXPECT_EQ(array.GetNode("x"), nullptr);
    EXPECT_EQ(array.GetNode("y"), node);
    EXPECT_STREQ(node->GetValue("id"), "y");
    EXPECT_EQ(node->GetIdHash(), DM_Hash("y"));

    // An absent value keeps the text of an existing key, and appends a pair without text otherwise.
    node->SetValue("hp", "10");
    node->SetValue("hp", nullptr);
    EXPECT_STREQ(node->GetValue("hp"), "10");
    node->SetValue("empty", nullptr);
    EXPECT_EQ(node->GetNumberOfValues(), 3);
    EXPECT_EQ(node->GetValue("empty"), nullptr);
    // GetValue gives null both for a missing key and for a pair without text. Reading the key by
    // index shows that the pair is really there.
    EXPECT_STREQ(node->GetValueKeyByIndex(2), "empty");

    node->SetValue(nullptr, "ignored");
    EXPECT_EQ(node->GetNumberOfValues(), 3);
    EXPECT_EQ(node->GetValue(nullptr), nullptr);
}

TEST(DMNode, RepeatedKeyFindsAndRemovesFirst)
{
    DMNode node;
    node.AppendValue("k", "first");
    // AppendValue doesn't look for an existing key, unlike SetValue, so a node can hold the same
    // key twice.
    node.AppendValue("k", "second");
    EXPECT_STREQ(node.GetValue("k"), "first");
    // Removes one pair per call. The second value becomes visible after the first call, and the
    // third call finds nothing left.
    EXPECT_TRUE(node.RemoveValue("k"));
    EXPECT_STREQ(node.GetValue("k"), "second");
    EXPECT_TRUE(node.RemoveValue("k"));
    EXPECT_FALSE(node.RemoveValue("k"));
}

// Nodes format into 2,048 bytes, arrays and databases into 1,024.
TEST(DMNode, FormattedValueIsCut)
{
    std::string longText(3000, 'a');
    DMNode node;
    node.SetValueFormatted("k", "%s", longText.c_str());
    // One byte of each buffer goes to the closing zero, so 2,048 bytes hold 2,047 characters and
    // 1,024 hold 1,023. Longer text is cut without failing.
    EXPECT_EQ(strlen(node.GetValue("k")), 2047u);
    DMArray array;
    array.SetNodeValueFormatted("n", "k", "%s", longText.c_str());
    EXPECT_EQ(strlen(array.GetNodeValue("n", "k")), 1023u);
    DMDatabase database;
    database.SetValueFormatted("a", "n", "k", "%s", longText.c_str());
    EXPECT_EQ(strlen(database.GetValue("a", "n", "k")), 1023u);
}

// An array stores its id apart from its pairs, unlike a node. Setting "id" therefore changes the
// name and leaves the number of values at 0.
TEST(DMArray, IdIsNotAPair)
{
    DMArray array(nullptr, "old");
    array.SetValue("id", "new");
    EXPECT_STREQ(array.GetId(), "new");
    EXPECT_EQ(array.GetValue("id"), nullptr);
    EXPECT_EQ(array.GetNumberOfValues(), 0);
    // Null clears the id, whereas null for any other existing key keeps the old text, as the value
    // "2" below shows.
    array.SetValue("id", nullptr);
    EXPECT_EQ(array.GetId(), nullptr);

    array.SetValue("a", "1");
    array.SetValue("a", "2");
    array.SetValue("a", nullptr);
    EXPECT_EQ(array.GetNumberOfValues(), 1);
    EXPECT_STREQ(array.GetValue("a"), "2");
    EXPECT_STREQ(array.GetValueKeyByIndex(0), "a");
    EXPECT_EQ(array.GetValueByIndex(1), nullptr);
    EXPECT_EQ(array.GetValueKeyByIndex(-1), nullptr);
}

TEST(DMArray, NodeIndicesAndRemoval)
{
    DMArray array;
    array.GetOrCreateNode("a");
    array.GetOrCreateNode("b");
    // Without an id the new node doesn't get an "id" pair either. It still takes a place in the
    // order, here index 2, but can't be found by name.
    DMNode* anonymous = array.GetOrCreateNode(nullptr);
    EXPECT_EQ(anonymous->GetNumberOfValues(), 0);
    EXPECT_EQ(anonymous->GetId(), nullptr);
    EXPECT_EQ(array.GetNodeCount(), 3);
    EXPECT_EQ(array.GetNodeIndex("b"), 1);
    EXPECT_EQ(array.GetNodeIndex("missing"), -1);
    EXPECT_EQ(array.GetNodeIndex(nullptr), -1);
    EXPECT_EQ(array.GetNodeByIndex(-1), nullptr);
    EXPECT_EQ(array.GetNodeByIndex(3), nullptr);

    array.SetNodeValue("b", "hp", "7");
    array.SetNodeValue("c", "hp", "8"); // created
    // A null node id creates nothing here and doesn't fall back to the node without id. The count
    // of 4 stands for a, b, the unnamed node and c.
    array.SetNodeValue(nullptr, "hp", "9");
    EXPECT_EQ(array.GetNodeCount(), 4);
    EXPECT_STREQ(array.GetNodeValue("b", "hp"), "7");
    EXPECT_STREQ(array.GetNodeValueByIndex(3, "hp"), "8");
    EXPECT_EQ(array.GetNodeValue(nullptr, "hp"), nullptr);
    EXPECT_EQ(array.GetNodeValue("b", nullptr), nullptr);

    EXPECT_TRUE(array.RemoveNode("a"));
    EXPECT_FALSE(array.RemoveNode("a"));
    EXPECT_FALSE(array.RemoveNode(nullptr));
    // Removal closes the gap, so later nodes move down by one. An index taken before a removal
    // must not be used after it.
    EXPECT_EQ(array.GetNodeIndex("b"), 0);
    EXPECT_FALSE(array.RemoveNodeByIndex(3));
    // The order is now b, the unnamed node, c, so index 2 removes c and index 3 is already out of
    // range.
    EXPECT_TRUE(array.RemoveNodeByIndex(2));
    EXPECT_EQ(array.GetNodeCount(), 2);
}

TEST(DMArray, DatabaseName)
{
    DMArray orphan;
    // The name can always be printed: one placeholder stands for an array outside any database,
    // another for a database that has no name yet.
    EXPECT_STREQ(orphan.GetDatabaseName(), "(no db)");
    DMDatabase database;
    EXPECT_STREQ(database.CreateArray("a")->GetDatabaseName(), "(unnamed db)");
    database.SetName("res://x.xml");
    EXPECT_STREQ(database.GetArray("a")->GetDatabaseName(), "res://x.xml");
}

TEST(DMDatabase, ArraysAndValues)
{
    for (DMVariant variant : {DM_VARIANT_ENGINE, DM_VARIANT_FRAMEWORK})
    {
        DMDatabase database(variant);
        EXPECT_EQ(database.attributeLineLimit, 5);
        // Creates the missing array and the missing node on the way to the value.
        database.SetValue("units", "orc", "hp", "10");
        database.SetValue("units", nullptr, "hp", "1"); // creates nothing beyond the array
        database.CreateArray(nullptr)->GetOrCreateNode("row")->SetValue("k", "v");
        EXPECT_EQ(database.GetNumberOfArrays(), 2);
        EXPECT_STREQ(database.GetValue("units", "orc", "hp"), "10");
        EXPECT_EQ(database.GetArrayNumberOfNodes("units"), 1);
        EXPECT_EQ(database.GetArrayNumberOfNodes("missing"), 0);
        EXPECT_STREQ(database.GetArrayNodeValueByIndex("units", 0, "id"), "orc");
        EXPECT_EQ(database.GetNode("units", nullptr), nullptr);
        // Looking up the array itself by null works in both variants. The difference below lies in
        // GetValue alone.
        EXPECT_EQ(database.GetArray(nullptr), database.GetArrayByIndex(1));

        // Only the framework looks up an absent array id as the array without id.
        const char* anonymous = database.GetValue(nullptr, "row", "k");
        if (variant == DM_VARIANT_ENGINE)
        {
            EXPECT_EQ(anonymous, nullptr);
        }
        else
        {
            EXPECT_STREQ(anonymous, "v");
        }

        database.SetValueFormatted("units", "elf", "hp", "%d", 7);
        EXPECT_STREQ(database.GetValue("units", "elf", "hp"), "7");
        // An array without id exists at this point, but removal by name refuses null, so that
        // array is the one still counted at the end.
        EXPECT_FALSE(database.RemoveArray(nullptr));
        EXPECT_TRUE(database.RemoveArray("units"));
        EXPECT_EQ(database.GetNumberOfArrays(), 1);
    }
}

TEST(DataManager, MissingFileStaysRegisteredAndEmpty)
{
    ReportCapture capture;
    TempDir dir;
    DataManager manager(DM_VARIANT_FRAMEWORK);
    std::string path = dir.File("missing.xml");
    // A file that can't be found still gives a database, only an empty one, so callers can't
    // detect the failure by testing for null.
    DMDatabase* first = manager.GetDatabase(path.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetNumberOfArrays(), 0);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0], "XML database file '" + path + "' not found!");

    // Written meanwhile, but the registry answers without trying again.
    WriteBytes(path, "<?xml version=\"1.0\"?><root><array id=\"a\"><node id=\"n\"/></array></root>");
    EXPECT_EQ(manager.GetDatabase(path.c_str()), first);
    EXPECT_EQ(first->GetNumberOfArrays(), 0);
    EXPECT_EQ(capture.reports.size(), 1u);

    // Released and asked again, it is read afresh.
    manager.ReleaseDatabaseByName(path.c_str());
    EXPECT_EQ(manager.GetNumberOfDatabases(), 0);
    // A lookup through the manager loads the file if it isn't registered, which takes the count
    // from 0 back to 1.
    EXPECT_STREQ(manager.GetValue(path.c_str(), "a", "n", "id"), "n");
    EXPECT_EQ(manager.GetArrayNumberOfNodes(path.c_str(), "a"), 1);
    EXPECT_EQ(manager.GetNumberOfDatabases(), 1);
}

TEST(DataManager, InstancesKeepSeparateRegistries)
{
    TempDir dir;
    std::string path = dir.File("shared.xml");
    WriteBytes(
        path, "<?xml version=\"1.0\"?>\n<root>\n<array id=\"a\"><node id=\"n\" v=\"1\"/></array>\n</root>\n");
    DataManager engine(DM_VARIANT_ENGINE);
    DataManager framework(DM_VARIANT_FRAMEWORK);
    DMDatabase* e = engine.GetDatabase(path.c_str());
    DMDatabase* f = framework.GetDatabase(path.c_str());
    EXPECT_NE(e, f);
    EXPECT_EQ(e->GetVariant(), DM_VARIANT_ENGINE);
    EXPECT_STREQ(f->GetValue("a", "n", "v"), "1");
    // Creating a database under a name already registered gives the existing one rather than
    // replacing it.
    EXPECT_EQ(engine.CreateDatabase(path.c_str()), e);
    DMDatabase* created = framework.CreateDatabase("fresh");
    EXPECT_EQ(created->GetNumberOfArrays(), 0);
    EXPECT_STREQ(created->GetName(), "fresh");
    framework.ReleaseDatabase(created);
    framework.ReleaseDatabase(created); // no longer registered: nothing happens
    // Only the shared file is left, so releasing the same pointer twice took just one entry out of
    // the registry.
    EXPECT_EQ(framework.GetNumberOfDatabases(), 1);
    EXPECT_NE(DataManager::GetEngineInstance(), DataManager::GetFrameworkInstance());
}

TEST(DataManager, ReloadAllReadsChangedFiles)
{
    TempDir dir;
    std::string path = dir.File("mod.xml");
    WriteBytes(path,
               "<?xml version=\"1.0\"?><root><array id=\"a\"><node id=\"n\" v=\"old\"/></array></root>");
    DataManager manager;
    DMDatabase* database = manager.GetDatabase(path.c_str());
    manager.CreateDatabase(""); // no name: left alone
    WriteBytes(path,
               "<?xml version=\"1.0\"?><root><array id=\"a\"><node id=\"n\" v=\"new\"/></array></root>");
    manager.ReloadAll();
    // Reloading fills the same object again, so pointers to the database stay valid.
    EXPECT_EQ(manager.GetDatabase(path.c_str()), database);
    // One array, not two: the old contents are dropped before the file is read again instead of
    // being added to.
    EXPECT_EQ(database->GetNumberOfArrays(), 1);
    EXPECT_STREQ(database->GetValue("a", "n", "v"), "new");
}

// A database that one thread is still loading is handed to no other thread before the load ends.
TEST(DataManager, ConcurrentGetDatabaseSeesWholeDatabase)
{
    TempDir dir;
    std::string path = dir.File("big.xml");
    std::string text = "<?xml version=\"1.0\"?>\n<root>\n<array id=\"a\">\n";
    const int kNodes = 20000;
    for (int i = 0; i < kNodes; ++i)
    {
        text += "<node id=\"n" + std::to_string(i) + "\" v=\"" + std::to_string(i) + "\"/>\n";
    }
    text += "</array>\n</root>\n";
    WriteBytes(path, text);

    // Each round uses a new manager. With a shared one only the first round would load the file,
    // and the later ones would just find it registered.
    for (int round = 0; round < 4; ++round)
    {
        DataManager manager;
        // Several threads may count at once, so the counter is atomic. It is checked only after
        // they have all been joined.
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t)
        {
            threads.emplace_back(
                [&]
                {
                    DMDatabase* database = manager.GetDatabase(path.c_str());
                    // A thread that got the database during the load would see fewer than 20,000
                    // nodes. The large file keeps the load running long enough for the threads to
                    // overlap.
                    if (database->GetArrayNumberOfNodes("a") != kNodes)
                    {
                        ++wrong;
                    }
                });
        }
        for (std::thread& t : threads)
        {
            t.join();
        }
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_EQ(manager.GetNumberOfDatabases(), 1);
    }
}

// The file layer loads image-package manifests through the engine's data manager.
TEST(DataManager, ManifestLoaderGivesFirstArray)
{
    TempDir dir;
    std::string path = dir.File("manifest-test.xml");
    WriteBytes(path,
               "<?xml version=\"1.0\"?>\n<root>\n<array id=\"images\"><node id=\"a.png\" x=\"1\"/></array>\n"
               "<array id=\"more\"></array>\n</root>\n");
    void* database = nullptr;
    void* first = nullptr;
    ASSERT_TRUE(CVI_Data_LoadManifest(path.c_str(), &database, &first));
    // Getting the same pointer back shows that the loader registered the manifest with the engine
    // instance instead of keeping a private copy.
    DMDatabase* manifest = DataManager::GetEngineInstance()->GetDatabase(path.c_str());
    EXPECT_EQ(database, manifest);
    EXPECT_EQ(first, manifest->GetArray("images"));

    std::string empty = dir.File("manifest-empty.xml");
    WriteBytes(empty, "<?xml version=\"1.0\"?>\n<root>\n</root>\n");
    // A manifest without arrays counts as a failure. Both outputs still hold pointers from the
    // first call, so the null checks below prove that they are reset.
    EXPECT_FALSE(CVI_Data_LoadManifest(empty.c_str(), &database, &first));
    EXPECT_EQ(database, nullptr);
    EXPECT_EQ(first, nullptr);
    // The engine instance is shared by the whole process, so the databases loaded here would
    // otherwise stay registered for later tests.
    DataManager::GetEngineInstance()->ReleaseAll();
}
