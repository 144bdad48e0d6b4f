// Script files with their metadata and instance VMs, and the stage's game script with its hooks.
#include <string>

#include "ScriptTestSupport.h"
#include "SquirrelTestSupport.h"
#include "scripting/Script.h"
#include "scripting/SquirrelManager.h"

using namespace scripttest;

namespace
{
class ScriptFileTest : public ScriptFixture
{
  protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        ASSERT_TRUE(manager.Init());
        ClearCaptured();
    }
    void TearDown() override
    {
        manager.Shutdown();
        ScriptFixture::TearDown();
    }
    SquirrelManager manager;
};

// Each hook appends to one global string, so a single comparison proves both the order of the
// calls and their arguments. The typeof parts tell a float from an integer. OnDraw is left out on
// purpose to give the tests an absent hook.
const char* kAllHooks =
    "log <- \"\";\n"
    "function OnGameStart() { log += \"start;\"; }\n"
    "function OnUpdate(dt) { log += \"update \" + dt + \" \" + typeof dt + \";\"; }\n"
    "function OnActorBirth(actor) { log += \"birth \" + actor + \" \" + typeof actor + \";\"; }\n"
    "function OnActorDeath(actor) { log += \"death \" + actor + \";\"; }\n";

TEST_F(ScriptFileTest, StageScriptHooksArriveInOrderWithTheirArguments)
{
    std::string path = WriteUserFile("stage.nut", kAllHooks);
    StageScript script(&manager);
    script.Load(path.c_str());
    ASSERT_TRUE(script.HasScript());
    EXPECT_STREQ(script.GetFileName(), path.c_str());
    EXPECT_TRUE(script.hasOnGameStart && script.hasOnUpdate && script.hasOnActorBirth &&
                script.hasOnActorDeath);
    EXPECT_FALSE(script.hasOnDraw);

    script.OnGameStart();
    script.OnUpdate(0.5f);
    script.OnActorBirth(7);
    script.OnUpdate(0.25f);
    script.OnActorDeath(7);
    // The script has no OnDraw, so this call must add nothing to the log and make no report.
    script.OnDraw();
    EXPECT_EQ(Global(script.GetVM(), "log"),
              "start;update 0.5 float;birth 7 integer;update 0.25 float;death 7;");
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

TEST_F(ScriptFileTest, OnlyTheHooksAScriptDefinesAreCalled)
{
    std::string path = WriteUserFile("update_only.nut", "n <- 0; function OnUpdate(dt) { n += 1; }");
    StageScript script(&manager);
    script.Load(path.c_str());
    script.OnGameStart();
    script.OnActorBirth(3);
    script.OnActorDeath(3);
    script.OnUpdate(0.1f);
    script.OnUpdate(0.1f);
    EXPECT_EQ(Global(script.GetVM(), "n"), "2");
    EXPECT_TRUE(Reports().empty()) << "absent hooks are never attempted\n" << AllReports();

    // Counted while the first script still holds its VM. A StageScript that was never loaded must
    // not create one just because its hooks are called.
    int live = manager.GetLiveVMCount();
    StageScript none(&manager);
    none.OnGameStart();
    none.OnUpdate(1.0f);
    none.OnActorBirth(1);
    EXPECT_EQ(manager.GetLiveVMCount(), live);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ScriptFileTest, AHookErrorIsReportedAndTheStageGoesOn)
{
    // The counter goes up before the throw, so a failed update is counted as well: the first call
    // leaves 1 and throws, the second leaves 2 and returns normally.
    std::string path = WriteUserFile("fails.nut", "calls <- 0;\n"
                                                  "function OnUpdate(dt) {\n"
                                                  "  calls += 1;\n"
                                                  "  if (calls == 1) throw \"bad update\";\n"
                                                  "}\n"
                                                  "function OnActorDeath(actor) { return actor.missing; }\n");
    StageScript script(&manager);
    script.Load(path.c_str());
    script.OnUpdate(0.1f);
    // One error makes two reports: first the run-time error with its stack trace, then the short
    // message of the failed call.
    ASSERT_EQ(Reports().size(), 2u) << AllReports();
    // rfind with position 0 compares the start only, so the lines of the stack trace after the
    // heading are left open.
    EXPECT_EQ(Reports()[0].second.rfind("Squirrel run-time error: bad update\n\nStack trace:\n", 0), 0u)
        << Reports()[0].second;
    EXPECT_EQ(Reports()[1], std::make_pair(1, std::string("Squirrel Script error : bad update")));

    ClearCaptured();
    // The actor arrives as the integer 4, which has no member "missing", so the hook fails inside
    // the script.
    script.OnActorDeath(4);
    EXPECT_EQ(Reports().size(), 2u) << AllReports();
    script.OnUpdate(0.1f);
    EXPECT_EQ(Global(script.GetVM(), "calls"), "2") << "the next update still runs";
    EXPECT_EQ(sq_gettop(script.GetVM()), 1) << "only the root table stays on the stack";
}

TEST_F(ScriptFileTest, MissingFileRemovalAndReload)
{
    StageScript script(&manager);
    script.Load("user://not_there.nut");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].second,
              "WARNING: SquirrelManager::ExecFile: File 'user://not_there.nut' not found.\n");
    script.OnGameStart();
    script.OnUpdate(1.0f);
    EXPECT_EQ(Reports().size(), 1u) << "the stage runs without hooks";

    // The same object is used after its failed load, which shows that a missing file does not
    // block a later one.
    std::string path = WriteUserFile("stage.nut", kAllHooks);
    script.Load(path.c_str());
    script.OnGameStart();
    EXPECT_EQ(Global(script.GetVM(), "log"), "start;");
    // Loading the same path again has to run the file in a fresh state; a kept VM would still show
    // "start;" here.
    script.Load(path.c_str());
    EXPECT_EQ(Global(script.GetVM(), "log"), "") << "globals do not survive a reload";

    int live = manager.GetLiveVMCount();
    script.Load(nullptr);
    EXPECT_EQ(manager.GetLiveVMCount(), live - 1) << "removing the script releases its VM at once";
    EXPECT_FALSE(script.HasScript());
    EXPECT_STREQ(script.GetFileName(), "");
    script.OnGameStart();

    script.Load(path.c_str());
    // Free drops the script but keeps the file name, whereas Load(nullptr) above clears both.
    script.Free();
    EXPECT_FALSE(script.HasScript());
    EXPECT_STREQ(script.GetFileName(), path.c_str()) << "the name stays until the next load";
}

TEST_F(ScriptFileTest, MetadataFromOnMetaDataRead)
{
    struct Case
    {
        const char* text;
        const char* expected; // "key=value;" pairs in table order is not guaranteed, so looked up by key
        // Catches extra entries, which the lookups by key would not notice. The first table has
        // five slots but gives 4, because the array is left out.
        int count;
    } cases[] = {
        {"function OnMetaDataRead() { return { id = \"x\", count = 3, cost = 2.5, hidden = true, list = [1] "
         "}; }",
         "id=x;count=3;cost=2.5;hidden=true;", 4},
        {"function Other() { return {}; }", "", 0},
        {"function OnMetaDataRead() { return 7; }", "", 0},
        {"OnMetaDataRead <- 5;", "", 0},
    };
    // Gives each case a file of its own, from meta0.nut to meta3.nut.
    int index = 0;
    for (const Case& c : cases)
    {
        std::string path = WriteUserFile("meta" + std::to_string(index++) + ".nut", c.text);
        Script script(path.c_str(), &manager);
        ASSERT_NE(script.GetVM(), nullptr);
        StringMap map = script.ReadMetaData();
        EXPECT_EQ(map.Count(), c.count) << c.text;
        std::string expected = c.expected;
        size_t start = 0;
        // Walks the expected pairs. For "id=x;count=3;" the first ';' is at 4, so the pair is
        // "id=x" with '=' at 2, and the next pass starts at 5. An empty text skips the loop. Each
        // pair needs its closing ';': without one, find gives npos, and npos + 1 wraps to 0 and
        // starts over.
        while (start < expected.size())
        {
            size_t end = expected.find(';', start);
            std::string pair = expected.substr(start, end - start);
            size_t equals = pair.find('=');
            EXPECT_STREQ(map.GetValue(pair.substr(0, equals).c_str()).CStr(), pair.substr(equals + 1).c_str())
                << c.text;
            start = end + 1;
        }
    }
}

TEST_F(ScriptFileTest, LoadingAndInstanceVMs)
{
    Script empty(&manager);
    EXPECT_EQ(empty.ReadMetaData().Count(), 0);
    HSQUIRRELVM bare = empty.CreateInstanceVM(true);
    ASSERT_NE(bare, nullptr) << "no text runs nothing";
    // The native functions are there although no script text ran.
    EXPECT_TRUE(manager.FunctionExists(bare, "m_randf"));
    // A VM from CreateInstanceVM belongs to the caller, who hands it back to the manager.
    manager.ReleaseVM(bare);
    // The argument picks the source: true runs the text the Script holds, false runs the file it
    // names. With neither text nor name, only the second fails, with one report.
    EXPECT_EQ(empty.CreateInstanceVM(false), nullptr) << "no file name";
    EXPECT_EQ(Reports().size(), 1u);

    std::string path = WriteUserFile("def.nut", "value <- 5; value += 1;");
    Script script(path.c_str(), &manager);
    EXPECT_EQ(Global(script.GetVM(), "value"), "6");

    ClearCaptured();
    // A failed load leaves the Script without a VM but with its earlier text, so instance VMs can
    // still be made from that text.
    script.Load("user://gone.nut");
    EXPECT_EQ(script.GetVM(), nullptr);
    EXPECT_TRUE(Reports().empty()) << "a missing definition file is not reported";
    EXPECT_STREQ(script.GetSource(), "value <- 5; value += 1;") << "the old text is kept";
    HSQUIRRELVM copy = script.CreateInstanceVM(true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Global(copy, "value"), "6");
    manager.ReleaseVM(copy);

    // The file is found through the name, so it must name an existing file before the call with
    // false.
    script.name.Assign(path.c_str());
    HSQUIRRELVM fromFile = script.CreateInstanceVM(false);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(Global(fromFile, "value"), "6");
    manager.ReleaseVM(fromFile);

    std::string broken = WriteUserFile("broken.nut", "value <- ;");
    script.Load(broken.c_str());
    // A file that does not compile still leaves a VM, unlike a file that is missing.
    EXPECT_NE(script.GetVM(), nullptr);
    // Nothing was cleared since before the missing file, so a count of one also proves that the
    // instance VMs above ran without a report.
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].second.rfind("Squirrel compiler error in '" + broken + "' line 1", 0), 0u)
        << "a compile error names the script's file: " << Reports()[0].second;
}
} // namespace
