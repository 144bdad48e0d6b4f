// The script manager's VMs: files and texts, the print and error hooks with their texts, stack traces,
// foreign pointers and the manager's own functions.
#include <cmath>
#include <string>

#include "ScriptTestSupport.h"
#include "SquirrelTestSupport.h"
#include "scripting/SquirrelManager.h"

using namespace scripttest;

namespace
{
// Drives Squirrel VMs through a manager and checks the outcome by three routes: root-table slots
// read back as text with Global, messages kept in Reports(), and log lines in Capture().logs. Each
// test gets a manager holding one bare VM; tests that need the main VM or the functions Init
// registers build a second manager and call Init on that. Captured output piles up within a test,
// so a test calls ClearCaptured before it counts again. Most checks come in pairs: what the script
// left behind, and what was reported about it.
class SquirrelManagerTest : public ScriptFixture
{
  protected:
    void SetUp() override
    {
        // The base fixture is set up before the VM exists and torn down after the VM is released,
        // so the VM lives wholly inside the state the base provides.
        ScriptFixture::SetUp();
        vm = manager.CreateVM();
        // A fatal failure here makes googletest skip the test body but still run TearDown, which
        // then passes a null VM to ReleaseVM.
        ASSERT_NE(vm, nullptr);
    }
    void TearDown() override
    {
        manager.ReleaseVM(vm);
        ScriptFixture::TearDown();
    }
    SquirrelManager manager;
    HSQUIRRELVM vm = nullptr;
};
} // namespace

TEST_F(SquirrelManagerTest, ExecFileResults)
{
    EXPECT_FALSE(manager.ExecFile(nullptr, "res://scripts/globals.nut"));
    EXPECT_TRUE(Reports().empty()) << "a null VM is not reported";

    // A file that cannot be found gives false and one level 1 report, with the path quoted and a
    // newline at the end.
    EXPECT_FALSE(manager.ExecFile(vm, "res://scripts/nothing_here.nut"));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], std::make_pair(1, std::string("WARNING: SquirrelManager::ExecFile: File "
                                                          "'res://scripts/nothing_here.nut' not found.\n")));

    ClearCaptured();
    EXPECT_FALSE(manager.ExecFile(vm, "res://scripts/syntax_error.nut")) << "a compile failure is no success";
    ASSERT_EQ(Reports().size(), 1u) << AllReports();
    EXPECT_EQ(Reports()[0].first, 1);
    EXPECT_EQ(
        Reports()[0].second.rfind("Squirrel compiler error in 'res://scripts/syntax_error.nut' line 4", 0),
        0u)
        << Reports()[0].second;
    // The whole text is compiled before any of it runs, so a syntax error at any line means that
    // no statement of the file took effect.
    EXPECT_EQ(Global(vm, "ran"), "<missing>");
}

TEST_F(SquirrelManagerTest, IncludeRunsInTheCallingVM)
{
    // True tells that the file was found and compiled, not that it ran to its end: the counter
    // stays at 1 here and reaches 11 below, where Include exists.
    EXPECT_TRUE(manager.ExecFile(vm, "res://scripts/globals.nut"));
    EXPECT_EQ(Global(vm, "counter"), "1") << "Include is not registered in this manager yet";

    // Init registers Include and creates the main VM. The included file works on the same root
    // table as its caller, so both its slots are visible in main afterwards.
    SquirrelManager withOwn;
    ASSERT_TRUE(withOwn.Init());
    HSQUIRRELVM main = withOwn.GetMainVM();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(withOwn.ExecFile(main, "res://scripts/globals.nut"));
    EXPECT_EQ(Global(main, "counter"), "11");
    EXPECT_EQ(Global(main, "included"), "yes");
    // Shutdown releases the main VM and clears the manager's pointer to it, so the local copy in
    // main must not be used from here on.
    withOwn.Shutdown();
    EXPECT_EQ(withOwn.GetMainVM(), nullptr);
}

TEST_F(SquirrelManagerTest, ExecStringKeepsTheStackAndNamesItselfAsSource)
{
    // The stack height is compared after a good run, a compile error and a throw, since a value
    // left behind by each call would make the stack grow without end.
    SQInteger top = sq_gettop(vm);
    // Empty text, null text and a null VM all count as success with nothing to do, unlike
    // ExecFile, which answers false for a null VM.
    EXPECT_TRUE(manager.ExecString(vm, ""));
    EXPECT_TRUE(manager.ExecString(vm, nullptr));
    EXPECT_TRUE(manager.ExecString(nullptr, "x <- 1;"));
    EXPECT_TRUE(Reports().empty());

    EXPECT_TRUE(manager.ExecString(vm, "a <- 2 * 21;"));
    EXPECT_EQ(Global(vm, "a"), "42");
    EXPECT_EQ(sq_gettop(vm), top);

    // ExecString returns true even for text that does not compile. A caller learns of the failure
    // only from the report, where the text itself stands in the place of a file name.
    EXPECT_TRUE(manager.ExecString(vm, "b <- ;"));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].second.rfind("Squirrel compiler error in 'b <- ;' line 1 column", 0), 0u)
        << Reports()[0].second;
    EXPECT_EQ(sq_gettop(vm), top);

    ClearCaptured();
    // A throw stops the text where it stands: the slot set before it stays, the one after it is
    // never made, and the return value is still true.
    EXPECT_TRUE(manager.ExecString(vm, "c <- 1; throw \"late\"; d <- 2;"));
    EXPECT_EQ(Global(vm, "c"), "1");
    EXPECT_EQ(Global(vm, "d"), "<missing>");
    EXPECT_EQ(sq_gettop(vm), top);
}

TEST_F(SquirrelManagerTest, RunTimeErrorListsTheCallersAboveTheHandler)
{
    manager.ExecFile(vm, "res://scripts/trace.nut");
    ASSERT_EQ(Reports().size(), 1u) << AllReports();
    EXPECT_EQ(Reports()[0].first, 1);
    // The trace runs from the innermost function outwards and starts at 1, because level 0 of the
    // call stack is the error handler itself. Each line number is where that function stood: g at
    // the throw, f and main at their calls.
    EXPECT_EQ(Reports()[0].second, "Squirrel run-time error: boom\n\n"
                                   "Stack trace:\n"
                                   "[1]: function [g()] res://scripts/trace.nut line [4]\n"
                                   "[2]: function [f()] res://scripts/trace.nut line [8]\n"
                                   "[3]: function [main()] res://scripts/trace.nut line [10]\n");
}

TEST_F(SquirrelManagerTest, ErrorThatIsNotAStringStartsWithTheTrace)
{
    manager.ExecString(vm, "throw 12;");
    ASSERT_EQ(Reports().size(), 1u);
    // Only a string error gets the "Squirrel run-time error" heading. For the integer 12 the
    // report opens with the trace, and the source name in it is the executed text.
    EXPECT_EQ(Reports()[0].second.rfind("Stack trace:\n[1]: function [main()] throw 12; line [1]", 0), 0u)
        << Reports()[0].second;
}

TEST_F(SquirrelManagerTest, RunawayRecursionEndsWithABoundedReport)
{
    // The "1 +" matters: a plain "return r(n + 1)" would be a tail call, which Squirrel runs in
    // the same frame, and the recursion would never overflow the stack.
    manager.ExecString(vm, "function r(n) { return 1 + r(n + 1); } r(0); after <- 1;");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].second.rfind("Squirrel run-time error: stack overflow", 0), 0u)
        << Reports()[0].second.substr(0, 200);
    // The trace has to be cut short, since one line for each frame of a deep recursion would go
    // far beyond this size.
    EXPECT_LT(Reports()[0].second.size(), 8192u);
    EXPECT_EQ(Global(vm, "after"), "<missing>");
    manager.ExecString(vm, "fine <- 5;");
    EXPECT_EQ(Global(vm, "fine"), "5") << "the VM stays usable";
}

TEST_F(SquirrelManagerTest, PrintAndErrorOutput)
{
    // A print goes to the log (and so the console), never a popup; an error is reported.
    manager.ExecString(vm, "print(\"hello\"); error(\"bad\");");
    // The one script line feeds both channels: the error arrives as a level 1 report with a
    // newline added, the print as a level 0 log entry without one.
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], std::make_pair(1, std::string("<Squirrel> bad\n")));
    ASSERT_EQ(Capture().logs.size(), 1u);
    EXPECT_EQ(Capture().logs[0], std::make_pair(0, std::string("<Squirrel> hello")));

    ClearCaptured();
    // Building 3000 characters goes well past the limit of 2047, so the cut is certain to happen.
    manager.ExecString(vm, "local s = \"\"; for (local i = 0; i < 3000; i++) s += \"0\"; print(s);");
    ASSERT_EQ(Capture().logs.size(), 1u);
    EXPECT_TRUE(Reports().empty());
    const std::string& text = Capture().logs[0].second;
    // The limit applies to the script's text alone. The prefix of 11 characters comes on top,
    // which makes 2058 in all.
    ASSERT_EQ(text.size(), std::string("<Squirrel> ").size() + 2047) << "cut at 2047 characters";
    EXPECT_EQ(text.substr(11, 2047), std::string(2047, '0'));
}

TEST_F(SquirrelManagerTest, FunctionExistsForAnyRootSlot)
{
    manager.ExecString(vm, "number <- 3; function f() {}");
    SQInteger top = sq_gettop(vm);
    // Only the presence of the slot is tested, not its type, so an integer counts as well. A
    // caller that goes on to call the slot cannot take true as proof that it is callable.
    EXPECT_TRUE(manager.FunctionExists(vm, "number"));
    EXPECT_TRUE(manager.FunctionExists(vm, "f"));
    EXPECT_TRUE(manager.FunctionExists(vm, "print")) << "the base library";
    EXPECT_TRUE(manager.FunctionExists(vm, "regexp")) << "the string library";
    EXPECT_TRUE(manager.FunctionExists(vm, "sqrt")) << "the math library";
    EXPECT_FALSE(manager.FunctionExists(vm, "g"));
    EXPECT_FALSE(manager.FunctionExists(vm, nullptr));
    EXPECT_FALSE(manager.FunctionExists(nullptr, "f"));
    EXPECT_FALSE(manager.FunctionExists(vm, "blob")) << "no blob library";
    // The lookup must leave the stack as it was for hits and misses alike; the nulls above simply
    // give false.
    EXPECT_EQ(sq_gettop(vm), top);
}

TEST_F(SquirrelManagerTest, LiveVMsAndForeignPointers)
{
    // The VM made in SetUp is the first, so two more give 3.
    EXPECT_EQ(manager.GetLiveVMCount(), 1);
    HSQUIRRELVM a = manager.CreateVM();
    HSQUIRRELVM b = manager.CreateVM();
    EXPECT_EQ(manager.GetLiveVMCount(), 3);
    // The address of a local serves as a recognisable pointer value. It belongs to one VM: b was
    // made by the same manager and still has none.
    int owner = 0;
    SquirrelManager::SetForeignPointer(a, &owner);
    EXPECT_EQ(SquirrelManager::GetForeignPointer(a), &owner);
    EXPECT_EQ(SquirrelManager::GetForeignPointer(b), nullptr);
    EXPECT_EQ(SquirrelManager::GetForeignPointer(nullptr), nullptr);
    manager.ReleaseVM(a);
    // Releasing null is accepted and does not change the count, which goes from 3 to 2 through a
    // alone.
    manager.ReleaseVM(nullptr);
    EXPECT_EQ(manager.GetLiveVMCount(), 2);
    manager.ReleaseVM(b);
    EXPECT_EQ(manager.GetLiveVMCount(), 1);
}

namespace
{
std::string s_bitmapAsked;
// A pointer that is not null and easy to recognise, made from the address of the string above. It
// is only good for comparing; no bitmap lies behind it.
cv_bitmap_t* s_placeholder = (cv_bitmap_t*)&s_bitmapAsked;

cv_bitmap_t* GetBitmap(const char* name)
{
    // The last name asked for is kept, and the same pointer is returned whatever the name, so the
    // test can check both the request and where the result ends up.
    s_bitmapAsked = name;
    return s_placeholder;
}
} // namespace

TEST_F(SquirrelManagerTest, InitAndShutdown)
{
    // Every entry but GetBitmap stays null, and the table has to be in place before Init, which
    // asks for the placeholder bitmap.
    cv_graphics_api_t graphics = {};
    graphics.GetBitmap = GetBitmap;
    api.graphics = &graphics;
    SquirrelManager own;
    ASSERT_TRUE(own.Init());
    ASSERT_EQ(own.GetLoadedBitmaps().Count(), 1);
    EXPECT_EQ(s_bitmapAsked, "!NONE");
    EXPECT_EQ(own.GetLoadedBitmaps()[0], s_placeholder) << "handle 0 is the placeholder";
    // Its own four, the engine API's 41, then the data and profile functions.
    ASSERT_EQ(own.GetFunctionCount(), 4 + 41 + 8);
    // The rows pick the edges of the three groups: 0 to 3 are the manager's own, 4 to 44 the
    // engine's 41, and 45 to 52 the last 8. A function added or moved in one group shifts the
    // names behind it.
    struct Entry
    {
        int index;
        const char* name;
    } entries[] = {{0, "m_randf"},
                   {1, "m_clamp01f"},
                   {2, "m_smooth01f"},
                   {3, "Include"},
                   {4, "CV_IsDeveloperModeEnabled"},
                   {44, "CV_SignalShutdown"},
                   {45, "DM_GetArrayNodeValue"},
                   {52, "Profile_GetNumberOfValuesInArrayNode"}};
    for (const Entry& entry : entries)
    {
        ASSERT_NE(own.GetFunction(entry.index), nullptr);
        EXPECT_STREQ(own.GetFunction(entry.index)->name.CStr(), entry.name);
    }
    EXPECT_EQ(own.GetConstantCount(), 14);
    EXPECT_STREQ(own.FindFunction("Include")->returnType, "void");
    // Whatever Init logged is dropped here, so that the line from Shutdown can be checked as the
    // only one.
    ClearCaptured();
    own.Shutdown();
    ASSERT_EQ(Capture().logs.size(), 1u);
    EXPECT_EQ(Capture().logs[0], std::make_pair(3, std::string("SquirrelManager::Shutdown.\n")));
    EXPECT_EQ(own.GetLiveVMCount(), 0);
}

TEST_F(SquirrelManagerTest, MathFunctions)
{
    SquirrelManager own;
    ASSERT_TRUE(own.Init());
    HSQUIRRELVM main = own.GetMainVM();
    // NaN clamps to 1, not 0. The smoothing does not clamp its input: 3x² - 2x³ gives 0.75 - 0.25
    // = 0.5 at 0.5, and 12 - 16 = -4 at 2. A wrong or absent argument yields null.
    struct Case
    {
        const char* expression;
        const char* result;
    } cases[] = {
        {"m_clamp01f(-0.5)", "0"},
        {"m_clamp01f(0.25)", "0.25"},
        {"m_clamp01f(7)", "1"},
        {"m_clamp01f(sqrt(-1))", "1"},
        {"m_smooth01f(0.5)", "0.5"},
        {"m_smooth01f(2)", "-4"},
        {"m_clamp01f(\"x\")", "null"},
        {"m_smooth01f()", "null"},
        {"(function() { local r = m_randf(); return r >= 0 && r <= 1 && typeof r == \"float\"; })()", "true"},
    };
    for (const Case& c : cases)
    {
        // The same slot v is used for each row, so a row whose text failed to run would show the
        // value of the row before it.
        own.ExecString(main, (std::string("v <- ") + c.expression + ";").c_str());
        EXPECT_EQ(Global(main, "v"), c.result) << c.expression;
    }
    // Covers the rows with bad arguments too: these functions answer null without a report.
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

TEST_F(SquirrelManagerTest, SelfIncludingFileEndsCleanly)
{
    SquirrelManager own;
    ASSERT_TRUE(own.Init());
    // The first run creates depth with 1, and each nested run adds one before including itself
    // again, so depth ends as the number of runs that were started.
    std::string path = WriteUserFile("self.nut", "depth <- (\"depth\" in getroottable()) ? depth + 1 : 1;\n"
                                                 "Include(\"user://self.nut\");\n");
    EXPECT_TRUE(own.ExecFile(own.GetMainVM(), path.c_str()));
    int depth = std::stoi(Global(own.GetMainVM(), "depth"));
    // The range is wide on purpose: it proves that the chain nested and then stopped, without
    // fixing the exact depth.
    EXPECT_GT(depth, 10);
    EXPECT_LT(depth, 100);
    // The VM's bound on nested native calls stops the chain; the main VM goes on.
    own.ExecString(own.GetMainVM(), "after <- depth;");
    EXPECT_EQ(Global(own.GetMainVM(), "after"), std::to_string(depth));
    own.Shutdown();
}

TEST_F(SquirrelManagerTest, ASpentBudgetStopsTheCallOnceAndSwitchesOffAllButTheMainVM)
{
    SquirrelManager own;
    ASSERT_TRUE(own.Init());
    // Spin counts before it loops, so calls proves that it was entered. In a VM of its own, Spin
    // makes it 1 and the skipped Count leaves it there; in the main VM Count runs and makes it 2;
    // SpinThroughInclude never counts, so it stays 0.
    const char* const text = "calls <- 0;\n"
                             "function Spin() { calls++; while (true) {} }\n"
                             "function Count() { calls++; }\n"
                             // A file run from a script shares its caller's budget.
                             "function SpinThroughInclude() { Include(\"user://spin.nut\"); }\n";
    WriteUserFile("spin.nut", "while (true) {}\n");
    struct Case
    {
        const char* what;
        bool main;
        const char* function;
        const char* calls; // after a later call of Count
    } cases[] = {{"a VM of its own", false, "Spin", "1"},
                 {"the main VM", true, "Spin", "2"},
                 {"a file included from the call", false, "SpinThroughInclude", "0"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh VM for each row that is not about the main one, because a VM that has been
        // switched off stays so.
        HSQUIRRELVM machine = c.main ? own.GetMainVM() : own.CreateVM();
        // The third argument names the source of the text. No file of that name is written; the
        // name only turns up in the report below.
        own.ExecString(machine, text, "user://spinner.nut");
        ClearCaptured();
        own.CallFunction(machine, c.function);
        ASSERT_EQ(Reports().size(), 1u) << "one line, nothing else";
        // The function named is the one called from native code, even when the loop sits in an
        // included file. Only the ending tells the main VM from the others.
        EXPECT_EQ(Reports()[0].second, std::string("Script 'user://spinner.nut' function '") + c.function +
                                           "' stopped: instruction limit exceeded (10000000 calls and loop "
                                           "turns)" +
                                           (c.main ? "." : "; the script is switched off."));
        EXPECT_EQ(SquirrelManager::HasFailed(machine), !c.main);
        // Later calls run in the main VM with a fresh budget, and are skipped without a word elsewhere.
        ClearCaptured();
        own.CallFunction(machine, "Count");
        EXPECT_TRUE(Reports().empty());
        EXPECT_EQ(Global(machine, "calls"), c.calls);
        if (!c.main)
        {
            // Only a VM created by the loop is released here; the main VM belongs to the manager
            // and goes with Shutdown.
            own.ReleaseVM(machine);
        }
    }
    own.Shutdown();
}
