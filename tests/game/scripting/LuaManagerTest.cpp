// The Lua manager: states and their libraries, added functions, files and their warnings.
#include <string>

// Drives the Lua manager with real Lua states and judges it by what scripts leave behind: globals,
// stack height and the logs, reports and words the support code captures. RunLua runs a piece of
// text in a state and Global reads a global back as text. Both take off the stack what they put
// there, so a check for a stack height of 0 measures the manager and not the helpers. Tests create
// extra states beside the main one and release them before they end.
extern "C"
{
#include <lauxlib.h>
#include <lua.h>
}

#include "ScriptTestSupport.h"
#include "scripting/LuaManager.h"

using namespace scripttest;

namespace
{
// Twice and Thrice differ in their factor alone, so a script's result tells which of them a name
// is bound to: 1 gives 2 or 3.
int Twice(lua_State* state)
{
    lua_pushnumber(state, 2 * luaL_checknumber(state, 1));
    return 1;
}

int Thrice(lua_State* state)
{
    lua_pushnumber(state, 3 * luaL_checknumber(state, 1));
    return 1;
}

// Turns a global into text so that any kind of value can be compared with one string. Numbers and
// strings give their own text, booleans, functions and tables are overridden below, and other
// types end as "?". A missing global and the string "nil" look the same here.
std::string Global(lua_State* state, const char* name)
{
    // Pushes a copy, so lua_tostring turning a number into a string in place changes the stack
    // slot and not the global.
    lua_getfield(state, LUA_GLOBALSINDEX, name);
    std::string text =
        lua_isnil(state, -1) ? "nil" : (lua_tostring(state, -1) ? lua_tostring(state, -1) : "?");
    if (lua_isboolean(state, -1))
    {
        text = lua_toboolean(state, -1) ? "true" : "false";
    }
    else if (lua_isfunction(state, -1))
    {
        text = "function";
    }
    else if (lua_istable(state, -1))
    {
        text = "table";
    }
    lua_pop(state, 1);
    return text;
}

// Gives "ok" or "error: " plus Lua's message. Values the chunk returns would stay on the stack
// after a success, so callers pass code that assigns globals instead of returning.
std::string RunLua(lua_State* state, const char* code)
{
    if (luaL_dostring(state, code) != 0)
    {
        // Copied before the pop, because Lua may free the string once it is off the stack.
        std::string error = lua_tostring(state, -1);
        lua_pop(state, 1);
        return "error: " + error;
    }
    return "ok";
}

class LuaManagerTest : public ScriptFixture
{
  protected:
    // Built anew for each test, so states and added functions don't carry over from one test to
    // the next.
    LuaManager manager;
};
} // namespace

TEST_F(LuaManagerTest, StatesHaveTheChosenLibrariesOnly)
{
    ASSERT_TRUE(manager.Init());
    lua_State* state = manager.GetMainState();
    ASSERT_NE(state, nullptr);
    for (const char* present : {"coroutine", "math", "string", "table"})
    {
        EXPECT_EQ(Global(state, present), "table") << present;
    }
    // "require" is a function of the package library and not a table, so it is looked up by
    // itself.
    for (const char* absent : {"io", "os", "package", "debug", "require"})
    {
        EXPECT_EQ(Global(state, absent), "nil") << absent;
    }
    // Opening the libraries must leave nothing behind on the main state's stack.
    EXPECT_EQ(lua_gettop(state), 0);
    manager.Shutdown();
    EXPECT_EQ(manager.GetMainState(), nullptr);
    // The one log expected is Shutdown's, so a line logged by Init would fail the count.
    ASSERT_EQ(Capture().logs.size(), 1u);
    EXPECT_EQ(Capture().logs[0], std::make_pair(3, std::string("LuaManager::Shutdown.")));
}

TEST_F(LuaManagerTest, ExecLuaFileRunsInTheMainStateByDefault)
{
    ASSERT_TRUE(manager.Init());
    // A null state selects the main state, which is why the file's globals are read from there.
    EXPECT_TRUE(manager.ExecLuaFile(nullptr, "res://scripts/ok.lua"));
    EXPECT_EQ(Global(manager.GetMainState(), "result"), "7-a+b");
    EXPECT_EQ(Global(manager.GetMainState(), "doubled_value"), "42");
    EXPECT_TRUE(Reports().empty()) << AllReports();
    manager.Shutdown();
}

TEST_F(LuaManagerTest, FileWarnings)
{
    ASSERT_TRUE(manager.Init());
    lua_State* state = manager.CreateLuaState();
    struct Case
    {
        const char* path;
        std::string report; // start of the one report
    } cases[] = {
        {"res://scripts/none.lua", "WARNING: ExecLuaFile: File 'res://scripts/none.lua' not found."},
        {"res://scripts/syntax_error.lua",
         "WARNING: ExecLuaFile: error compiling 'res://scripts/syntax_error.lua':\n\n"
         "[string \"res://scripts/syntax_error.lua\"]:3:"},
        {"res://scripts/missing_function.lua",
         "WARNING: ExecLuaFile: error running 'res://scripts/missing_function.lua':\n\n"
         "[string \"res://scripts/missing_function.lua\"]:3: attempt to call global 'NoSuchFunction'"},
    };
    for (const Case& c : cases)
    {
        // Without this the reports of earlier cases would add up and the count of one would fail
        // from the second case on.
        ClearCaptured();
        EXPECT_FALSE(manager.ExecLuaFile(state, c.path)) << c.path;
        ASSERT_EQ(Reports().size(), 1u) << c.path;
        EXPECT_EQ(Reports()[0].first, 1);
        // Compares just the start, as the rest is Lua's own wording; the syntax error case stops
        // after the line number.
        EXPECT_EQ(Reports()[0].second.substr(0, c.report.size()), c.report) << Reports()[0].second;
        // A failed load or run must also take its error message off the stack.
        EXPECT_EQ(lua_gettop(state), 0) << c.path;
    }
    EXPECT_EQ(Global(state, "ran"), "nil") << "nothing of a file that does not compile runs";
    // A run time error undoes nothing: the global set ahead of the failing call stays, the one
    // after it is never reached.
    EXPECT_EQ(Global(state, "before"), "true");
    EXPECT_EQ(Global(state, "after"), "nil");
    EXPECT_EQ(RunLua(state, "x = 1"), "ok") << "the state stays usable";
    manager.ReleaseLuaState(state);
    manager.Shutdown();
}

TEST_F(LuaManagerTest, AddedFunctionsReachEveryState)
{
    ASSERT_TRUE(manager.Init());
    // One state exists before the function is added and one is made after, so the manager has to
    // both push a new function into live states and give the known ones to new states.
    lua_State* early = manager.CreateLuaState();
    manager.AddLuaFunction("Twice", Twice);
    lua_State* late = manager.CreateLuaState();
    for (lua_State* state : {manager.GetMainState(), early, late})
    {
        EXPECT_EQ(RunLua(state, "v = Twice(21)"), "ok");
        EXPECT_EQ(Global(state, "v"), "42");
    }
    // The word is offered once per added function, not once per state, though three states have
    // it.
    ASSERT_EQ(Capture().words.size(), 1u);
    EXPECT_EQ(Capture().words[0], std::make_pair(std::string("Twice"), std::string("<null>")));

    // The same name again: reported once, the first function stays, the word is offered again.
    manager.AddLuaFunction("Twice", Thrice);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(
        Reports()[0],
        std::make_pair(
            1, std::string("LuaManager::AddLuaFunction: adding function with name Twice multiple times!")));
    EXPECT_EQ(Capture().words.size(), 2u);
    EXPECT_EQ(manager.GetFunctionCount(), 1);
    // Doubling gives 2; had the second registration replaced the first, this would be 3.
    EXPECT_EQ(RunLua(late, "v = Twice(1)"), "ok");
    EXPECT_EQ(Global(late, "v"), "2");
    manager.ReleaseLuaState(early);
    manager.ReleaseLuaState(late);
    // The main state counts as live, so 1 remains after both releases until Shutdown takes it to
    // 0.
    EXPECT_EQ(manager.GetLiveStateCount(), 1);
    manager.Shutdown();
    EXPECT_EQ(manager.GetLiveStateCount(), 0);
}

TEST_F(LuaManagerTest, UserPointerAndRunawayScripts)
{
    lua_State* state = manager.CreateLuaState();
    EXPECT_EQ(LuaManager::GetStateUserPointer(state), nullptr);
    int owner = 0;
    // The address serves as an identity to compare and nothing here reads through it.
    LuaManager::SetStateUserPointer(state, &owner);
    EXPECT_EQ(LuaManager::GetStateUserPointer(state), &owner);
    // The addition after the inner call keeps it from being a tail call, so each level holds a
    // stack frame. A plain "return r(n + 1)" would reuse the frame and loop without end.
    std::string path = WriteUserFile("deep.lua", "local function r(n) return 1 + r(n + 1) end\nr(0)\n");
    EXPECT_FALSE(manager.ExecLuaFile(state, path.c_str()));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].second.find("stack overflow"), std::string::npos) << Reports()[0].second;
    EXPECT_EQ(LuaManager::GetStateUserPointer(state), &owner);
    manager.ReleaseLuaState(state);
}

TEST_F(LuaManagerTest, FilesLoadedByScriptsStayInsideTheEngineRoots)
{
    lua_State* state = manager.CreateLuaState();
    // The rows share one state and depend on their order: part_loaded reads 2 in the second
    // because part.lua has run twice by then. loadfile answers a failure with nil and a message,
    // while dofile raises an error and so needs pcall.
    struct Case
    {
        const char* code;
        const char* result;
    } cases[] = {
        {"a, b = dofile('res://scripts/part.lua'); v = a .. b .. part_loaded", "part21"},
        {"local f = loadfile('res://scripts/part.lua'); f(); v = part_loaded", "2"},
        {"local f, e = loadfile('/etc/passwd'); v = tostring(f) .. ' ' .. e", "nil cannot open /etc/passwd"},
        {"local f, e = loadfile('res://../../etc/passwd'); v = tostring(f)", "nil"},
        {"v = tostring(pcall(dofile, 'res://scripts/none.lua'))", "false"},
    };
    for (const Case& c : cases)
    {
        // Needed before looking at v: a chunk that failed early would leave the value of the
        // previous row in place.
        EXPECT_EQ(RunLua(state, c.code), "ok") << c.code;
        EXPECT_EQ(Global(state, "v"), c.result) << c.code;
    }
    EXPECT_EQ(lua_gettop(state), 0);
    manager.ReleaseLuaState(state);
}

namespace
{
bool NotMainThread()
{
    return false;
}
} // namespace

TEST_F(LuaManagerTest, AddingOffTheMainThreadIsRefusedInDeveloperMode)
{
    // Copies the whole table and swaps one entry, so the other threading functions keep working.
    // The copy has to outlive the calls below, since api holds just its address.
    cv_threading_api_t threading = *api.threading;
    threading.IsMainThreadOrSynchronized = NotMainThread;
    api.threading = &threading;
    lua_State* state = manager.CreateLuaState();
    for (bool developer : {true, false})
    {
        ClearCaptured();
        Capture().developerMode = developer;
        // The two rounds use different names so that the checks after the loop can tell which one
        // got through.
        manager.AddLuaFunction(developer ? "Refused" : "Accepted", Twice);
        ASSERT_EQ(Capture().words.size(), 1u) << "the word is registered before any check";
        if (developer)
        {
            ASSERT_EQ(Capture().logs.size(), 1u);
            EXPECT_EQ(Capture().logs[0],
                      std::make_pair(
                          1, std::string("Adding lua-function 'Refused' from non-main thread! You need to "
                                         "make this call inside cv->Synchronize block. Not adding the "
                                         "function.")));
        }
        else
        {
            EXPECT_TRUE(Capture().logs.empty());
        }
    }
    // The refused name is offered as a word but is neither counted nor bound in the state.
    EXPECT_EQ(manager.GetFunctionCount(), 1);
    EXPECT_EQ(Global(state, "Refused"), "nil");
    EXPECT_EQ(Global(state, "Accepted"), "function");
    manager.ReleaseLuaState(state);
}

TEST_F(LuaManagerTest, OnlySourceTextLoads)
{
    lua_State* state = manager.CreateLuaState();
    // loadstring and load return nil and a message for a dumped function. The reader in the third
    // row returns nil on its fourth call, which ends the text "return 1 + 2", hence 3. The fourth
    // row hands over the dump in one piece and then ends. A reader that returns a table raises an
    // error, so pcall gives false.
    struct Case
    {
        const char* code;
        const char* result;
    } cases[] = {
        {"v = loadstring('return 6 * 7')()", "42"},
        {"local f, e = loadstring(string.dump(function() return 1 end)); v = tostring(f) .. ': ' .. e",
         "nil: binary chunks are not accepted"},
        {"local parts = {'return ', '1 + ', '2'}; local i = 0; "
         "v = load(function() i = i + 1; return parts[i] end)()",
         "3"},
        {"local d = string.dump(function() return 1 end); local once = false; "
         "local f, e = load(function() if once then return nil end; once = true; return d end); v = e",
         "binary chunks are not accepted"},
        {"v = tostring(pcall(load, function() return {} end))", "false"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(RunLua(state, c.code), "ok") << c.code;
        EXPECT_EQ(Global(state, "v"), c.result) << c.code;
    }

    // A precompiled file is refused like one that does not compile.
    ASSERT_EQ(RunLua(state, "dumped = string.dump(function() ran_binary = true end)"), "ok");
    lua_getfield(state, LUA_GLOBALSINDEX, "dumped");
    size_t size = 0;
    // Dumped code contains zero bytes, so the length must come from Lua; a plain C string would be
    // cut at the first one.
    const char* bytes = lua_tolstring(state, -1, &size);
    std::string path = WriteUserFile("binary.lua", std::string(bytes, size));
    // Popped after the bytes are written out, as the pointer is good just while the string is
    // held.
    lua_pop(state, 1);
    EXPECT_FALSE(manager.ExecLuaFile(state, path.c_str()));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].second,
              "WARNING: ExecLuaFile: error compiling 'user://binary.lua':\n\nbinary chunks are not accepted");
    EXPECT_EQ(RunLua(state, "v = tostring(pcall(dofile, 'user://binary.lua'))"), "ok");
    EXPECT_EQ(Global(state, "v"), "false");
    // Neither ExecLuaFile nor dofile may have run the dumped function, which would have set this.
    EXPECT_EQ(Global(state, "ran_binary"), "nil");
    manager.ReleaseLuaState(state);
}
