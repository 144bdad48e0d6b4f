/*
 * Exposes the game manager to Lua scripts: choosing and listing games, loading a level of the
 * active game, and saving, loading or discarding its state. Each function reads its arguments from
 * the Lua stack, calls the manager or the active game, and returns the number of results it
 * pushed. Scripts can reach them only after the registration function at the end has run.
 */
#include "scripting/GameManagerLuaAPI.h"

extern "C"
{
#include <lua.h>
}

#include "framework/GameStage.h"
#include "rules/progress/GameManager.h"
#include "scripting/LuaManager.h"

namespace
{
// A missing or non-text argument arrives as null.
const char* Text(lua_State* state, int index)
{
    // The strict type test matters because lua_tostring would also accept a number and convert it
    // in place on the stack; here a number counts as no text.
    return lua_type(state, index) == LUA_TSTRING ? lua_tostring(state, index) : nullptr;
}

int SetActiveGame(lua_State* state)
{
    GameManager::Get().SetActiveGame(Text(state, 1));
    return 0;
}

int GetActiveGame(lua_State* state)
{
    GameImplementation* game = GameManager::Get().GetActiveGame();
    // With no active game the script receives the text "NULL", not nil, so it must compare
    // strings.
    lua_pushstring(state, game != nullptr ? game->GetName() : "NULL");
    return 1;
}

int GetGameNameByIndex(lua_State* state)
{
    GameImplementation* game = nullptr;
    // With 3 games, indexes 0 to 2 find one; 3, -1 and NaN fail the range test and return "NULL".
    // A fraction is cut, so 1.9 reads game 1.
    if (lua_type(state, 1) == LUA_TNUMBER)
    {
        lua_Number index = lua_tonumber(state, 1);
        // Compared as a number first so that huge values never reach the integer conversion.
        if (index >= 0 && index < (lua_Number)GameImplementation_GetCount())
        {
            game = GameImplementation_GetByIndex((int)index);
        }
    }
    lua_pushstring(state, game != nullptr ? game->GetName() : "NULL");
    return 1;
}

int GetNumberOfGames(lua_State* state)
{
    lua_pushinteger(state, GameImplementation_GetCount());
    return 1;
}

int SaveGameExists(lua_State* state)
{
    lua_pushboolean(state, GameManager::Get().SaveGameExists() ? 1 : 0);
    return 1;
}

int InitGameLevel(lua_State* state)
{
    GameImplementation* game = GameManager::Get().GetActiveGame();
    const char* level = Text(state, 1);
    if (game != nullptr && level != nullptr)
    {
        game->LoadLevel(level);
    }
    return 0;
}

int LoadGameState(lua_State* state)
{
    lua_pushboolean(state, GameManager::Get().LoadGameState() ? 1 : 0);
    return 1;
}

int SaveGameState(lua_State* state)
{
    const char* event = Text(state, 1);
    // A missing event name is stored as an empty string, so the manager never receives null.
    GameManager::Get().StoreTimelineEvent(event != nullptr ? event : "");
    return 0;
}

int DeleteGameState(lua_State*)
{
    GameManager::Get().DiscardSavedGame();
    return 0;
}
} // namespace

void GameManagerLua_Register()
{
    LuaManager& lua = GetLuaManager();
    lua.AddLuaFunction("SetActiveGame", SetActiveGame);
    lua.AddLuaFunction("GetActiveGame", GetActiveGame);
    lua.AddLuaFunction("GetGameNameByIndex", GetGameNameByIndex);
    lua.AddLuaFunction("GetNumberOfGames", GetNumberOfGames);
    lua.AddLuaFunction("SaveGameExists", SaveGameExists);
    lua.AddLuaFunction("InitGameLevel", InitGameLevel);
    lua.AddLuaFunction("LoadGameState", LoadGameState);
    lua.AddLuaFunction("SaveGameState", SaveGameState);
    lua.AddLuaFunction("DeleteGameState", DeleteGameState);
}
