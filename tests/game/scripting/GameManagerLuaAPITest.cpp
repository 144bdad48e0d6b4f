// The game manager's Lua functions: game names by position at and past the edges, the count as a number, a
// missing name, and the save functions without an active game.
#include <string>

// Runs one Lua chunk that stores each result in a Lua global, then reads the globals back as text
// and compares them. The Lua headers are plain C, so they are included with C linkage to let the
// calls link.
extern "C"
{
#include <lauxlib.h>
#include <lua.h>
}

#include "ScriptTestSupport.h"
#include "framework/GameStage.h"
#include "scripting/GameManagerLuaAPI.h"
#include "scripting/LuaManager.h"

using namespace scripttest;

namespace
{
// Booleans are handled apart because lua_tostring gives null for them. The text is copied before
// the pop, after which Lua may free the string. A nil reads as "nil" and so differs from the text
// "NULL".
std::string Global(lua_State* state, const char* name)
{
    lua_getfield(state, LUA_GLOBALSINDEX, name);
    std::string text = lua_isnil(state, -1)       ? "nil"
                       : lua_isboolean(state, -1) ? (lua_toboolean(state, -1) ? "true" : "false")
                                                  : (lua_tostring(state, -1) ? lua_tostring(state, -1) : "?");
    lua_pop(state, 1);
    return text;
}

class GameManagerLuaTest : public ScriptFixture
{
};
} // namespace

TEST_F(GameManagerLuaTest, NamesCountAndMissingArguments)
{
    // The static initialiser registers the functions once per process, before Init.
    static bool registered = (GameManagerLua_Register(), true);
    (void)registered;
    LuaManager& lua = GetLuaManager();
    ASSERT_TRUE(lua.Init());
    lua_State* state = lua.GetMainState();
    // A nonzero result means the chunk failed, with its message on top of the stack.
    ASSERT_EQ(luaL_dostring(state, "n = GetNumberOfGames()\n"
                                   "kind = type(n)\n"
                                   "first = GetGameNameByIndex(0)\n"
                                   "before = GetGameNameByIndex(-1)\n"
                                   "after = GetGameNameByIndex(n)\n"
                                   "huge = GetGameNameByIndex(1e300)\n"
                                   "text = GetGameNameByIndex('0')\n"
                                   "SetActiveGame()\n"
                                   "exists = SaveGameExists()\n"),
              0)
        << lua_tostring(state, -1);
    EXPECT_EQ(Global(state, "n"), std::to_string(GameImplementation_GetCount()));
    EXPECT_EQ(Global(state, "kind"), "number");
    EXPECT_EQ(Global(state, "first"), "Stage");
    EXPECT_EQ(Global(state, "before"), "NULL");
    EXPECT_EQ(Global(state, "after"), "NULL");
    EXPECT_EQ(Global(state, "huge"), "NULL");
    EXPECT_EQ(Global(state, "text"), "NULL");
    EXPECT_EQ(Global(state, "exists"), "false");
    lua.Shutdown();
}
