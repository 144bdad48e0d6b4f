// Native code calling script functions by name: arguments, results and the failure reports.
#include <functional>
#include <map>
#include <string>

#include "ScriptTestSupport.h"
#include "SquirrelTestSupport.h"
#include "scripting/SquirrelManager.h"

using namespace scripttest;

namespace
{
// Calls script functions by name through the manager's CallFunction family and checks what reaches
// the script, what comes back and what is reported. SetUp makes a VM, runs hooks.nut in it and
// notes the height of its stack; TearDown compares the height again, so a call that leaves
// something behind fails its test even if the results were right. The argument test reads the
// script global "got", while the others look at return values and captured reports.
class SquirrelCallsTest : public ScriptFixture
{
  protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        vm = manager.CreateVM();
        ASSERT_TRUE(manager.ExecFile(vm, "res://scripts/hooks.nut"));
        ASSERT_TRUE(Reports().empty()) << AllReports();
        top = sq_gettop(vm);
    }
    void TearDown() override
    {
        EXPECT_EQ(sq_gettop(vm), top) << "every call leaves the stack as it found it";
        manager.ReleaseVM(vm);
        ScriptFixture::TearDown();
    }
    SquirrelManager manager;
    HSQUIRRELVM vm = nullptr;
    SQInteger top = 0;
};
} // namespace

TEST_F(SquirrelCallsTest, ArgumentsArriveInOrder)
{
    // Values like 1.5, 0.25 and -2 are exact in binary, so their printed text is short and
    // predictable.
    Vector3 p = {1.5f, -2.0f, 3.0f};
    Vector3 q = {0.0f, 0.0f, 0.0f};
    struct Case
    {
        // The calls differ in their arguments, so each is wrapped in a function without arguments
        // to fit into one table. The captures are by reference, which is fine as the table does
        // not outlive p and q.
        std::function<void()> call;
        const char* got;
    } cases[] = {
        {[&] { manager.CallFunction(vm, "NoArgs"); }, "none"},
        {[&] { manager.CallFunctionWithString(vm, "OneString", "abc"); }, "s:abc"},
        {[&] { manager.CallFunctionWithStrings(vm, "TwoStrings", "a", "b"); }, "a|b"},
        {[&] { manager.CallFunctionWithFloat(vm, "OneFloat", 0.25f); }, "f:0.25"},
        {[&] { manager.CallFunctionWithInteger(vm, "OneInteger", -12); }, "i:-12:integer"},
        {[&] { manager.CallFunctionWithIntegerAndFloat(vm, "IntegerAndFloat", 3, 1.5f); }, "3,1.5"},
        {[&] { manager.CallFunctionWithIntegers(vm, "Integers", 4, 5); }, "4,5"},
        {[&] { manager.CallFunctionWithIntegersAndString(vm, "IntegersAndString", 1, 2, "z"); }, "1,2,z"},
        {[&] { manager.CallFunctionWithIntegersAndFloat(vm, "IntegersAndFloat", 1, 2, 0.5f); }, "1,2,0.5"},
        {[&]
         { manager.CallFunctionWithIntegersFloatAndInteger(vm, "IntegersFloatAndInteger", 1, 2, 0.5f, 3); },
         "1,2,0.5,3"},
        {[&] { manager.CallFunctionWithFloatsAndIntegers(vm, "FloatsAndIntegers", 0.5f, 1.5f, 7, 8); },
         "0.5,1.5,7,8"},
        {[&] { manager.CallFunctionWithIntegerAndVectors(vm, "IntegerAndVectors", 9, p, q); },
         "9:1.5,-2,3:3"},
        {[&] { manager.CallFunction(vm, "ThisIsRoot"); }, "root"},
    };
    for (const Case& c : cases)
    {
        // Resets the result, so a call that never reached its function shows "" and not the text
        // of the case before.
        manager.ExecString(vm, "got = \"\";");
        c.call();
        EXPECT_EQ(Global(vm, "got"), c.got);
    }
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

TEST_F(SquirrelCallsTest, MissingFunctionReportsWithoutAnErrorText)
{
    manager.CallFunction(vm, "NotDefined");
    // A null name is handled like a function that does not exist.
    manager.CallFunction(vm, nullptr);
    ASSERT_EQ(Reports().size(), 2u);
    for (const auto& report : Reports())
    {
        EXPECT_EQ(report,
                  std::make_pair(1, std::string("Squirrel Script error: unable to get error string")));
    }
    // An earlier script error is not mistaken for the reason a later hook is missing.
    manager.CallFunction(vm, "Raises");
    // Drops the reports of the error just raised, so the one counted below belongs to the missing
    // function.
    ClearCaptured();
    manager.CallFunction(vm, "NotDefined");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].second, "Squirrel Script error: unable to get error string");
}

TEST_F(SquirrelCallsTest, ScriptErrorIsReportedTwice)
{
    manager.CallFunctionWithInteger(vm, "Raises", 1);
    ASSERT_EQ(Reports().size(), 2u) << AllReports();
    // The whole text is compared, including the line number, so moving Raises within hooks.nut
    // means changing this expectation.
    EXPECT_EQ(Reports()[0].second, "Squirrel run-time error: hook failed\n\n"
                                   "Stack trace:\n"
                                   "[1]: function [Raises()] res://scripts/hooks.nut line [19]\n");
    EXPECT_EQ(Reports()[1], std::make_pair(1, std::string("Squirrel Script error : hook failed")));
}

TEST_F(SquirrelCallsTest, BooleanResults)
{
    struct Case
    {
        const char* function;
        // Only a real boolean counts here. The integer 1 and a missing result both give false and
        // a report.
        bool strict;          // CallFunctionReturningBool
        // Gives false only when the script returns false; nothing, 1 and even a missing function
        // count as true.
        bool lenient;         // CallFunctionWithIntegersReturningBool
        // A missing function makes 2: one for the failed call and one for the return value that
        // could not be read.
        size_t strictReports; // reports of the strict call
    } cases[] = {
        {"ReturnsTrue", true, true, 0}, {"ReturnsFalse", false, false, 0}, {"ReturnsNothing", false, true, 1},
        {"ReturnsOne", false, true, 1}, {"NotDefined", false, true, 2},
    };
    for (const Case& c : cases)
    {
        ClearCaptured();
        EXPECT_EQ(manager.CallFunctionReturningBool(vm, c.function), c.strict) << c.function;
        // Has to stop the test on a wrong count, because back() below must not be called on an
        // empty list.
        ASSERT_EQ(Reports().size(), c.strictReports) << c.function << "\n" << AllReports();
        if (c.strictReports > 0)
        {
            // The message about the return value comes last, after the one for the missing
            // function if there is one.
            EXPECT_EQ(Reports().back().second,
                      std::string("Unable to get '") + c.function + "' return value.");
        }
        // Runs after the count was checked, so its own reports do not disturb it; the next pass
        // clears them.
        EXPECT_EQ(manager.CallFunctionWithIntegersReturningBool(vm, c.function, 1, 2), c.lenient)
            << c.function;
    }
}

TEST_F(SquirrelCallsTest, TableResult)
{
    StringMap map = manager.CallFunctionReturningTable(vm, "MetaData");
    // A std::map compares by key, so the test does not depend on the order in which the script
    // table was walked. The values all arrive as text, for example 2.5 as "2.5" and true as
    // "true".
    std::map<std::string, std::string> got;
    for (const StringMapEntry& entry : map)
    {
        got[entry.key.CStr()] = entry.value.CStr();
    }
    std::map<std::string, std::string> expected = {
        {"id", "x"}, {"count", "3"}, {"cost", "2.5"}, {"hidden", "true"}};
    EXPECT_EQ(got, expected);

    // A result that is not a table gives an empty map silently; only the missing function below is
    // reported.
    EXPECT_EQ(manager.CallFunctionReturningTable(vm, "NotATable").Count(), 0);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(manager.CallFunctionReturningTable(vm, "NotDefined").Count(), 0);
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(SquirrelCallsTest, NullVMIsIgnored)
{
    manager.CallFunction(nullptr, "NoArgs");
    // Both names would give the opposite answer in a real VM, so these are the defaults of the two
    // calls: true for the lenient one, false for the strict one.
    EXPECT_TRUE(manager.CallFunctionWithIntegersReturningBool(nullptr, "ReturnsFalse", 1, 2));
    EXPECT_FALSE(manager.CallFunctionReturningBool(nullptr, "ReturnsTrue"));
    EXPECT_TRUE(Reports().empty());
}
