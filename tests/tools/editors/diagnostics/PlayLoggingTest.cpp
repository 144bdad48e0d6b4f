// Play-event logging: event lines with CSV quoting, the Lua functions' argument rules, the per-profile CSV
// file, silence in auto-testing mode and under the AI player, and the play logger's gate.
#include <set>

// The Lua headers declare plain C functions and carry no linkage guard of their own. Without this
// block the calls would be compiled with C++ names and fail to link.
extern "C"
{
#include <lauxlib.h>
#include <lua.h>
}

#include "../ModsTestSupport.h"
#include "editors/diagnostics/PlayLogging.h"
#include "scripting/LuaManager.h"
#include "scripting/SquirrelManager.h"

using namespace modstest;

namespace
{
// The answers that the stubbed services give, changed by the tests between events. A slot of -1
// means that no profile is active, while 0 is a valid profile. gateTests counts how often the
// GAME_ANALYTICS feature was asked for.
struct PlayLogState
{
    std::set<std::string> features;
    bool aiPlayer = false;
    bool developer = false;
    int slot = 2;
    int gateTests = 0;
};

// Static because the service lambdas have no captures. They read it on each call, so a change
// applies from the next event on.
PlayLogState& State()
{
    static PlayLogState state;
    return state;
}

class PlayLoggingTest : public ModsFixture
{
  protected:
    void SetUp() override
    {
        ModsFixture::SetUp();
        State() = PlayLogState();
        PlayLogServices& services = PlayLog_Services();
        services.productFeatureExists = [](const char* word)
        {
            if (std::string(word) == "GAME_ANALYTICS")
            {
                // Counts the question, whatever the answer is. This shows whether a call got as
                // far as the gate even when it leaves no other trace.
                ++State().gateTests;
            }
            return State().features.count(word) != 0;
        };
        services.isAIPlayerEnabled = [] { return State().aiPlayer; };
        services.isDeveloperMode = [] { return State().developer; };
        services.getActiveProfileSlot = [] { return State().slot; };
        // Enabled after all services are replaced, so what it asks from here on is answered from
        // State().
        Analyst::Get().Enable();
    }

    void TearDown() override
    {
        // The analyst is shut down while the test's services are still in place; the defaults
        // return afterwards.
        Analyst::Get().Shutdown();
        PlayLog_Services() = PlayLogServices();
        ModsFixture::TearDown();
    }

    // The lines handed to the platform's "LogEvent".
    static std::vector<std::string> LoggedLines()
    {
        std::vector<std::string> lines;
        // The trailing space belongs to the prefix, so an event with an empty name still matches
        // and yields an empty line.
        const std::string prefix = "CallExtension LogEvent ";
        for (const std::string& call : fwtest::Calls())
        {
            // A search that may match at position 0 alone, which makes it a test for the beginning
            // of the call.
            if (call.rfind(prefix, 0) == 0)
            {
                lines.push_back(call.substr(prefix.size()));
            }
        }
        return lines;
    }

    // Runs a piece of code in the main Lua state, so the manager must have been initialized.
    // Returns "ok" or the error text, which lets a failed expectation show what Lua complained
    // about.
    static std::string RunLua(const char* code)
    {
        lua_State* state = GetLuaManager().GetMainState();
        if (luaL_dostring(state, code) != 0)
        {
            // Copied before the pop, because Lua may free the string once it is off the stack. The
            // pop leaves the stack as it was for the next call.
            std::string error = lua_tostring(state, -1);
            lua_pop(state, 1);
            return error;
        }
        return "ok";
    }
};
} // namespace

TEST_F(PlayLoggingTest, EventLinesQuoteFieldsThatNeedIt)
{
    StringMap values;
    values.Add("item", "gun");
    values.Add("note", "say \"hi\", twice");
    values.Add("text", "two\nlines");
    // Comma, quote and line break each force quoting, and inner quotes are doubled. The line break
    // stays inside the field, so one event can span two lines of the file.
    EXPECT_STREQ(Analyst::FormatEventLine("shop", values).CStr(),
                 "shop,item,gun,note,\"say \"\"hi\"\", twice\",text,\"two\nlines\"");
    // The event name follows the same quoting rule as the values, and an event without values has
    // no trailing comma.
    EXPECT_STREQ(Analyst::FormatEventLine("a,b", StringMap()).CStr(), "\"a,b\"");
    EXPECT_STREQ(Analyst::FormatEventLine("x", StringMap()).CStr(), "x");
}

TEST_F(PlayLoggingTest, LuaFunctionsBuildTheirEvents)
{
    Analyst::RegisterLuaFunctions();
    ASSERT_TRUE(GetLuaManager().Init());
    EXPECT_EQ(RunLua("Analyst_LogEventLevelTime('forest_1', 12345)"), "ok");
    // The last key has no value, so it is dropped and the pair before it is kept.
    EXPECT_EQ(RunLua("Analyst_LogEventWithKeysAndValues('shop', 'item', 'gun', 'price')"), "ok");
    // The nil ends the list: neither "a" nor the complete pair after it is logged, and just the
    // name "x" remains.
    EXPECT_EQ(RunLua("Analyst_LogEventWithKeysAndValues('x', 'a', nil, 'b', 'd')"), "ok");
    EXPECT_EQ(RunLua("Analyst_LogEventWithKeyValue('kill', 'count', 3)"), "ok");
    // A missing name is no error and logs an empty event, while a missing time in the next call
    // becomes 0.
    EXPECT_EQ(RunLua("Analyst_LogEvent()"), "ok");
    EXPECT_EQ(RunLua("Analyst_LogEventLevelTime('cave')"), "ok");
    EXPECT_EQ(LoggedLines(),
              (std::vector<std::string>{"LEVELTIME,level,forest_1,time,12345", "shop,item,gun", "x",
                                        "kill,count,3", "", "LEVELTIME,level,cave,time,0"}));
    // Disabled, the functions stay and drop every event.
    Analyst::Get().Shutdown();
    EXPECT_EQ(RunLua("Analyst_LogEvent('late')"), "ok");
    // Still the six lines from above: the call succeeds, but the event is dropped.
    EXPECT_EQ(LoggedLines().size(), 6u);
    GetLuaManager().Shutdown();
}

TEST_F(PlayLoggingTest, TheLocalStoreAppendsToTheActiveProfilesFile)
{
    State().features = {"ANALYST_LOCAL_STORE"};
    Analyst& analyst = Analyst::Get();
    analyst.LogEventWithKeyValue("ACHIEVEMENT", "id", "first, blood");
    analyst.LogEvent("START");
    // The slot is read for each event, so the next line goes to another file without restarting
    // the analyst.
    State().slot = 0;
    analyst.LogEvent("LATER");
    // Both events of slot 2 are in one file in the order they were logged, which shows that
    // writing appends.
    EXPECT_EQ(Read("user://logs/playlog-2.csv"), "ACHIEVEMENT,id,\"first, blood\"\nSTART\n");
    EXPECT_EQ(Read("user://logs/playlog-0.csv"), "LATER\n");
    // Without an active profile the line still reaches the platform, but no file.
    State().slot = -1;
    analyst.LogEvent("NOBODY");
    EXPECT_EQ(LoggedLines().back(), "NOBODY");
    EXPECT_EQ(Read("user://logs/playlog-0.csv"), "LATER\n");
    EXPECT_STREQ(Analyst::GetLogFileName(3).CStr(), "user://logs/playlog-3.csv");
}

TEST_F(PlayLoggingTest, AutoTestingModeAndTheAIPlayerLeaveNoTrace)
{
    State().features = {"ANALYST_LOCAL_STORE", "AUTO_TESTING_MODE"};
    Analyst::Get().LogEvent("AUTO");
    State().features = {"ANALYST_LOCAL_STORE"};
    State().aiPlayer = true;
    Analyst::Get().LogEvent("AI");
    EXPECT_TRUE(LoggedLines().empty());
    // Neither event was written to the file either, although the local store was switched on for
    // both.
    EXPECT_EQ(Read("user://logs/playlog-2.csv"), "");
    State().aiPlayer = false;
    // Logged without enabling the analyst again, so the two conditions are checked per event and
    // do not switch it off for good.
    Analyst::Get().LogEvent("PLAYER");
    EXPECT_EQ(LoggedLines(), std::vector<std::string>{"PLAYER"});
}

TEST_F(PlayLoggingTest, ThePlayLoggersGateTestsTheFeatureOnlyOutsideDeveloperModeAndTheAIPlayer)
{
    PlayLogger& logger = PlayLogger::Get();
    State().features = {"GAME_ANALYTICS"};
    logger.AddGenericEvent("Collected:Health");
    logger.AddGenericEventI("HighScore:Survival", 1200);
    logger.StartLevel("LevelStart:arena");
    logger.SetUserProperty(0, "en");
    logger.Shutdown();
    logger.EndLevel("stages/arena.xml");
    logger.Update(0.1f);
    // Seven calls lead to five gate tests, so not each of them asks for the feature.
    EXPECT_EQ(State().gateTests, 5);
    State().developer = true;
    logger.AddGenericEvent("Collected:Health");
    State().developer = false;
    State().aiPlayer = true;
    logger.AddGenericEvent("Collected:Health");
    // The count has not moved: in developer mode and under the AI player the calls are turned away
    // before the feature is asked for.
    EXPECT_EQ(State().gateTests, 5);
    // The play logger's events do not appear among the analyst's "LogEvent" lines, even with the
    // feature present.
    EXPECT_TRUE(LoggedLines().empty());
}

TEST_F(PlayLoggingTest, TheScriptFunctionsCheckTheirArguments)
{
    PlayLogger::Get().RegisterScriptFunctions();
    SquirrelManager& squirrel = GetSquirrelManager();
    // The functions can be found before Init, because registration fills the manager's list and
    // does not need a running VM.
    const ScriptFunctionRegistration* function = squirrel.FindFunction("PlayLogger_AddGenericEventI");
    ASSERT_NE(function, nullptr);
    ASSERT_NE(squirrel.FindFunction("PlayLogger_ForceSend"), nullptr);
    ASSERT_TRUE(squirrel.Init());
    // Starts the count afresh, so that it covers the four script calls below and nothing from the
    // setup.
    State().gateTests = 0;
    squirrel.ExecString(squirrel.GetMainVM(), "PlayLogger_AddGenericEventI(\"Crystal:One\", 3);");
    squirrel.ExecString(squirrel.GetMainVM(), "PlayLogger_AddGenericEventI(\"Crystal:One\", \"three\");");
    squirrel.ExecString(squirrel.GetMainVM(), "PlayLogger_AddGenericEvent(7);");
    squirrel.ExecString(squirrel.GetMainVM(), "PlayLogger_AddGenericEvent(\"Quest:Started:q1\");");
    // Two of the four calls have the right types. The text "three" for a number and the 7 for a
    // name are rejected before they reach the gate.
    EXPECT_EQ(State().gateTests, 2);
    squirrel.Shutdown();
}
