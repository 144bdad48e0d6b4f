// The registry of documented functions and constants: binding into VMs, duplicates, the console's words
// and help, and the argument convention of native functions.
#include <string>

#include "ScriptTestSupport.h"
#include "SquirrelTestSupport.h"
#include "scripting/SquirrelManager.h"

using namespace scripttest;

namespace
{
// Registers native functions and constants with a manager and checks how they show up in VMs made
// before and after, in the console's words and help, and in the manager's own records. The small
// natives here follow Squirrel's contract: push a result and return 1, or return 0, which the
// script sees as null. Most tests leave the fixture's manager without Init, so its counts cover
// just what the test itself registered. Several VMs are often compared side by side, because a
// registration has to reach the running ones as well as those created later.
SQInteger ReturnsOne(HSQUIRRELVM vm)
{
    sq_pushinteger(vm, 1);
    return 1;
}

SQInteger ReturnsTwo(HSQUIRRELVM vm)
{
    // A result different from ReturnsOne shows which of two registrations a VM really calls.
    sq_pushinteger(vm, 2);
    return 1;
}

// A binding of the game's kind: reads its arguments from the back and reports a bad one.
SQInteger ShakeScreen(HSQUIRRELVM vm)
{
    SQFloat amplitude = 0.0f;
    SQFloat seconds = 0.0f;
    // Counted from the back, -1 is the last argument and -2 the one before it, so the position
    // depends on how many were passed. sq_getfloat takes integers as well, which is why
    // ShakeScreen(2, 3) gives 6.
    if (SQ_FAILED(sq_getfloat(vm, -2, &amplitude)))
    {
        cv_api_t* api = Scripting_GetEngineApi();
        api->Report(1, "sqf_ShakeScreen - bad amplitude");
        // Returning 0 without raising an error lets the script go on, with null as the result of
        // the call.
        return 0;
    }
    // Reached only with a good amplitude, so a call with two bad arguments reports the amplitude
    // alone.
    if (SQ_FAILED(sq_getfloat(vm, -1, &seconds)))
    {
        cv_api_t* api = Scripting_GetEngineApi();
        api->Report(1, "sqf_ShakeScreen - bad duration");
        return 0;
    }
    // The product depends on both values, so the result shows that each was read: 2.0 * 1.5 = 3.
    sq_pushfloat(vm, amplitude * seconds);
    return 1;
}

// Reads one integer from the front, one string after it.
SQInteger Describe(HSQUIRRELVM vm)
{
    SQInteger number = 0;
    const SQChar* text = nullptr;
    // Index 1 holds the environment object, so the script's first argument is at 2 and the second
    // at 3. The string belongs to the VM and is copied into out before anything is pushed.
    if (SQ_FAILED(sq_getinteger(vm, 2, &number)) || SQ_FAILED(sq_getstring(vm, 3, &text)))
    {
        return 0;
    }
    std::string out = std::string(text) + "#" + std::to_string((long long)number);
    // A length of -1 makes Squirrel measure the text itself. It keeps its own copy, so out may go
    // out of scope.
    sq_pushstring(vm, out.c_str(), -1);
    return 1;
}

class SquirrelRegistryTest : public ScriptFixture
{
  protected:
    SquirrelManager manager;
};
} // namespace

TEST_F(SquirrelRegistryTest, RegisteredFunctionsReachEveryVM)
{
    // One VM exists before the registration and one is made after it: the first must be updated in
    // place, the second filled from the manager's records.
    HSQUIRRELVM before = manager.CreateVM();
    manager.RegisterFunction("One", ReturnsOne, "integer", "", "Returns one.");
    HSQUIRRELVM after = manager.CreateVM();
    for (HSQUIRRELVM vm : {before, after})
    {
        manager.ExecString(vm, "v <- One();");
        EXPECT_EQ(Global(vm, "v"), "1");
    }
    // A script global of the same name is overwritten by a later registration.
    manager.ExecString(before, "Two <- \"mine\";");
    manager.RegisterFunction("Two", ReturnsTwo, "integer", "", "Returns two.");
    manager.ExecString(before, "w <- Two();");
    EXPECT_EQ(Global(before, "w"), "2");
    manager.ReleaseVM(before);
    manager.ReleaseVM(after);
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

TEST_F(SquirrelRegistryTest, DuplicateNameKeepsTheFirstAndLeavesNoTrace)
{
    // Functions give the console a word only in developer mode, so the mode must be on for the
    // word count below to mean anything.
    Capture().developerMode = true;
    HSQUIRRELVM vm = manager.CreateVM();
    manager.RegisterFunction("Number", ReturnsOne, "integer", "", "The first.");
    // Function, type, parameters and help all differ from the first registration, so whichever of
    // them slipped through would show in one of the checks.
    manager.RegisterFunction("Number", ReturnsTwo, "float", "x", "The second.");
    // Created after the refused registration, to show that a new VM is filled with the first
    // function as well.
    HSQUIRRELVM later = manager.CreateVM();
    EXPECT_EQ(manager.GetFunctionCount(), 1);
    EXPECT_STREQ(manager.FindFunction("Number")->help, "The first.");
    ASSERT_EQ(Capture().words.size(), 1u);
    EXPECT_EQ(Capture().words[0].second, "Number(): The first.");
    for (HSQUIRRELVM each : {vm, later})
    {
        manager.ExecString(each, "v <- Number();");
        EXPECT_EQ(Global(each, "v"), "1");
    }
    // A duplicate is dropped without a report.
    EXPECT_TRUE(Reports().empty());
    manager.ReleaseVM(vm);
    manager.ReleaseVM(later);
}

TEST_F(SquirrelRegistryTest, ConsoleWordsFollowTheDeveloperMode)
{
    for (bool developer : {false, true})
    {
        // A new manager for each pass; with a shared one the names of the second pass would be
        // refused as duplicates and add no words.
        SquirrelManager own;
        ClearCaptured();
        // The mode has to be set before the registrations, as the words are handed out while
        // registering.
        Capture().developerMode = developer;
        own.RegisterFunction("m_clamp01f", ReturnsOne, "float", "float number",
                             "Returns given number clamped to range 0..1.");
        // An empty type and a null parameter list are both allowed: the word reads "NoType()" and
        // the stored return type becomes "void".
        own.RegisterFunction("NoType", ReturnsOne, "", nullptr, "Has no return type.");
        own.AddConstant("STAGE_CELL", 64, "Cell size.");
        std::vector<std::pair<std::string, std::string>> expected;
        // Function words are expected in developer mode only, while the constant's word comes in
        // both, after those of the functions.
        if (developer)
        {
            expected.emplace_back("m_clamp01f",
                                  "m_clamp01f(float number): Returns given number clamped to range 0..1.");
            expected.emplace_back("NoType", "NoType(): Has no return type.");
        }
        expected.emplace_back("STAGE_CELL", "Cell size.");
        EXPECT_EQ(Capture().words, expected) << "developer mode " << developer;
        EXPECT_STREQ(own.FindFunction("NoType")->returnType, "void");
    }
}

TEST_F(SquirrelRegistryTest, ConsoleHelpAndCode)
{
    Capture().developerMode = true;
    ASSERT_TRUE(manager.Init());
    manager.RegisterFunction("NoType", ReturnsOne, nullptr, "integer a,string b", "Has no return type.");
    // Constants and functions are kept apart, so sharing a name is no duplicate. The help looks
    // through the constants first.
    manager.AddConstant("NoType", 5, "A constant of the same name is found first.");
    manager.AddConstant("MAX_PLAYERS", 4, "Most players at once.");
    // The first three texts are exactly a known name, so they are consumed and answered with help:
    // two lines for a function, one for a constant. The last is code, which prints nothing.
    struct Case
    {
        const char* text;
        bool consumed;
        std::vector<std::string> prints;
    } cases[] = {
        {"m_clamp01f",
         true,
         {"float m_clamp01f(float number)", "Returns given number clamped to range 0..1."}},
        {"MAX_PLAYERS", true, {"MAX_PLAYERS, Most players at once."}},
        {"NoType", true, {"NoType, A constant of the same name is found first."}},
        {"console_value <- MAX_PLAYERS * 10;", false, {}},
    };
    for (const Case& c : cases)
    {
        ClearCaptured();
        EXPECT_EQ(manager.HandleConsoleText(c.text), c.consumed) << c.text;
        EXPECT_EQ(Capture().prints, c.prints) << c.text;
    }
    // The code was run in the main VM although the call returned false: 4 * 10 = 40.
    EXPECT_EQ(Global(manager.GetMainVM(), "console_value"), "40");

    Capture().developerMode = false;
    ClearCaptured();
    // The same name was consumed above; without developer mode it is not looked up for help.
    EXPECT_FALSE(manager.HandleConsoleText("MAX_PLAYERS"));
    EXPECT_TRUE(Capture().prints.empty()) << "no help outside developer mode";
    manager.Shutdown();
}

TEST_F(SquirrelRegistryTest, ConstantsAreRootSlotsOfEveryVM)
{
    HSQUIRRELVM vm = manager.CreateVM();
    // 3000000000 lies above 2147483647; squeezed into 32 signed bits it would come out as
    // -1294967296.
    manager.AddConstant("LIMIT", 3000000000LL, "Larger than 32 bits.");
    manager.AddConstant("LIMIT", 1, "Ignored.");
    // Made after the ignored duplicate, so it must receive the first value too.
    HSQUIRRELVM later = manager.CreateVM();
    EXPECT_EQ(Global(vm, "LIMIT"), "3000000000");
    EXPECT_EQ(Global(later, "LIMIT"), "3000000000");
    EXPECT_EQ(manager.GetConstantCount(), 1);
    EXPECT_STREQ(manager.FindConstant("LIMIT")->help, "Larger than 32 bits.");
    EXPECT_EQ(manager.FindConstant("OTHER"), nullptr);
    // Each VM has its own slot, so the change stays in later, while vm keeps the registered value.
    manager.ExecString(later, "LIMIT = 2;");
    EXPECT_EQ(Global(later, "LIMIT"), "2") << "scripts may overwrite constants";
    EXPECT_EQ(Global(vm, "LIMIT"), "3000000000");

    // These static calls write to one VM only and bypass the manager's records, so other VMs and
    // the constant count stay as they were.
    SquirrelManager::SetVMConstantInteger(vm, "BRUSH_RADIUS", 7);
    SquirrelManager::SetVMConstantString(vm, "self_name", "ButtonOk");
    EXPECT_EQ(Global(vm, "BRUSH_RADIUS"), "7");
    EXPECT_EQ(Global(vm, "self_name"), "ButtonOk");
    EXPECT_EQ(Global(later, "self_name"), "<missing>");
    EXPECT_EQ(manager.GetConstantCount(), 1) << "VM constants leave no record";
    manager.ReleaseVM(vm);
    manager.ReleaseVM(later);
}

// Registering from inside a running script must still land in the root table.
SQInteger AddConstantWhileRunning(HSQUIRRELVM vm)
{
    // The manager is reached through the VM's foreign pointer, which the test must set before the
    // script calls this.
    SquirrelManager* manager = (SquirrelManager*)SquirrelManager::GetForeignPointer(vm);
    manager->AddConstant("ADDED_LATE", 9, "Added by a native call.");
    return 0;
}

TEST_F(SquirrelRegistryTest, ConstantAddedDuringACallReachesTheRootTable)
{
    HSQUIRRELVM vm = manager.CreateVM();
    SquirrelManager::SetForeignPointer(vm, &manager);
    manager.RegisterFunction("AddLate", AddConstantWhileRunning, "", "", "Adds a constant.");
    // The local table and the running call keep the VM's stack in use while the constant is added.
    // The script then reads the new slot by its bare name in the same run, so it must be in the
    // root table at once.
    manager.ExecString(vm, "local t = {}; AddLate(); v <- ADDED_LATE;");
    EXPECT_EQ(Global(vm, "v"), "9");
    EXPECT_TRUE(Reports().empty()) << AllReports();
    manager.ReleaseVM(vm);
}

TEST_F(SquirrelRegistryTest, ArgumentConvention)
{
    HSQUIRRELVM vm = manager.CreateVM();
    manager.RegisterFunction("ShakeScreen", ShakeScreen, "float", "float amplitude,float duration",
                             "Shakes.");
    manager.RegisterFunction("Describe", Describe, "string", "integer number,string text", "Describes.");
    // For an integer argument floats are cut towards zero (7.9 to 7, -7.9 to -7) and true becomes
    // 1, but a string of digits is refused. Describe fails silently, ShakeScreen with its own
    // text.
    struct Case
    {
        const char* expression;
        const char* result;
        const char* report; // null when nothing is reported
    } cases[] = {
        {"ShakeScreen(2.0, 1.5)", "3", nullptr},
        {"ShakeScreen(2, 3)", "6", nullptr},
        {"ShakeScreen(\"big\", 1.0)", "null", "sqf_ShakeScreen - bad amplitude"},
        {"ShakeScreen(1.0, null)", "null", "sqf_ShakeScreen - bad duration"},
        // One argument too few: the environment object takes the first place and fails the check.
        {"ShakeScreen(1.0)", "null", "sqf_ShakeScreen - bad amplitude"},
        {"Describe(7, \"x\")", "x#7", nullptr},
        {"Describe(7.9, \"x\")", "x#7", nullptr},
        {"Describe(-7.9, \"x\")", "x#-7", nullptr},
        {"Describe(true, \"x\")", "x#1", nullptr},
        {"Describe(1, 2)", "null", nullptr},
        {"Describe(\"1\", \"x\")", "null", nullptr},
    };
    for (const Case& c : cases)
    {
        ClearCaptured();
        // A failing native still assigns null to v, so the value of the row before cannot be
        // mistaken for this one's.
        manager.ExecString(vm, (std::string("v <- ") + c.expression + ";").c_str());
        EXPECT_EQ(Global(vm, "v"), c.result) << c.expression;
        if (c.report != nullptr)
        {
            // Fatal, because Reports()[0] is read next.
            ASSERT_EQ(Reports().size(), 1u) << c.expression << "\n" << AllReports();
            EXPECT_EQ(Reports()[0], std::make_pair(1, std::string(c.report))) << c.expression;
        }
        else
        {
            EXPECT_TRUE(Reports().empty()) << c.expression << "\n" << AllReports();
        }
    }
    manager.ReleaseVM(vm);
}
