// The Lua manager: Lua 5.1 states with the base, coroutine, math, string and table libraries, native
// functions made globals of every state, and Lua files run with uniform error reports.
#pragma once

#include "cv/Array.h"

struct lua_State;
typedef int (*LuaNativeFunction)(lua_State* state);

struct LuaFunctionEntry
{
    char* name; // heap copy owned by the entry
    LuaNativeFunction function;
};

class LuaManager
{
  public:
    LuaManager() = default;
    LuaManager(const LuaManager&) = delete;
    LuaManager& operator=(const LuaManager&) = delete;
    ~LuaManager();

    bool Init();
    void Shutdown();

    lua_State* CreateLuaState();
    void ReleaseLuaState(lua_State* state);
    lua_State* GetMainState() const { return mainState; }
    int GetLiveStateCount() const { return liveStates.Count(); }

    // A null state runs the file in the main state. False, with one warning, when the file is missing, does
    // not compile or fails while running.
    bool ExecLuaFile(lua_State* state, const char* path);
    // A name added before keeps its first function (reported).
    void AddLuaFunction(const char* name, LuaNativeFunction function);
    int GetFunctionCount() const { return functions.Count(); }

    // The owner's pointer kept with a state (null at creation).
    static void SetStateUserPointer(lua_State* state, void* pointer);
    static void* GetStateUserPointer(lua_State* state);

  private:
    lua_State* mainState = nullptr;
    Array<LuaFunctionEntry> functions;
    Array<lua_State*> liveStates;
};

// The program's one Lua manager. It lives until the process ends, so states released late by their owners
// still find it.
LuaManager& GetLuaManager();
