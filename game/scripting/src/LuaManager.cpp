// Lua states with a fixed set of libraries and the added native functions, and Lua files run in them.
#include <cstdlib>
#include <cstring>

extern "C"
{
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "ScriptSupport.h"
#include "scripting/LuaManager.h"

LuaManager& GetLuaManager()
{
    static LuaManager* manager = new LuaManager;
    return *manager;
}

namespace
{
// Address used as the registry key of a state's user pointer.
char s_userPointerKey;

// The library openers expect to be called from Lua itself.
bool OpenLibrary(lua_State* state, lua_CFunction opener, const char* name)
{
    lua_pushcfunction(state, opener);
    lua_pushstring(state, name);
    bool opened = lua_pcall(state, 1, 0, 0) == 0;
    if (!opened)
    {
        lua_pop(state, 1);
    }
    return opened;
}

const char kBinaryChunkRefused[] = "binary chunks are not accepted";

// What one file run may do, in Lua instructions, counted in steps of the count hook: shipped effect files
// take a few thousand, an endless loop runs out of it in well under a second.
const int kLuaHookStep = 1000;
const long long kLuaFileBudget = 10000000;
thread_local long long t_luaWork = 0;
const char kLuaBudgetSpent[] = "instruction limit exceeded";

void CountWork(lua_State* state, lua_Debug*)
{
    t_luaWork += kLuaHookStep;
    if (t_luaWork > kLuaFileBudget)
    {
        luaL_error(state, kLuaBudgetSpent);
    }
}

// Precompiled chunks are not checked by the loader and can break the interpreter: only source text loads.
bool IsBinaryChunk(const char* data, size_t size)
{
    return size > 0 && data[0] == LUA_SIGNATURE[0];
}

// luaL_loadbuffer for source text only; a refused chunk pushes the message like a failed load.
int LoadSourceBuffer(lua_State* state, const char* data, size_t size, const char* name)
{
    if (IsBinaryChunk(data, size))
    {
        lua_pushstring(state, kBinaryChunkRefused);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(state, data, size, name);
}

int LoadStringNative(lua_State* state)
{
    size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    const char* name = luaL_optstring(state, 2, text);
    if (LoadSourceBuffer(state, text, size, name) == 0)
    {
        return 1;
    }
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

// load(reader [, name]): the pieces are gathered first so that the whole chunk can be checked.
int LoadNative(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TFUNCTION);
    const char* name = luaL_optstring(state, 2, "=(load)");
    lua_settop(state, 2);
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (;;)
    {
        lua_pushvalue(state, 1);
        lua_call(state, 0, 1);
        if (lua_isnil(state, -1))
        {
            lua_pop(state, 1);
            break;
        }
        if (!lua_isstring(state, -1))
        {
            return luaL_error(state, "reader function must return a string");
        }
        if (lua_objlen(state, -1) == 0)
        {
            lua_pop(state, 1);
            break;
        }
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    size_t size = 0;
    const char* text = lua_tolstring(state, -1, &size);
    if (LoadSourceBuffer(state, text, size, name) == 0)
    {
        return 1;
    }
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

// Loads an engine path as a chunk, or pushes the error message; answers Lua's status.
int LoadEngineFile(lua_State* state, const char* path)
{
    char* data = nullptr;
    uint64_t size = 0;
    if (ScriptReadFile(path, &data, &size) != SCRIPT_FILE_OK)
    {
        lua_pushfstring(state, "cannot open %s", path);
        return LUA_ERRFILE;
    }
    lua_pushfstring(state, "@%s", path);
    int status = LoadSourceBuffer(state, data, (size_t)size, lua_tostring(state, -1));
    free(data);
    lua_remove(state, -2);
    return status;
}

// The base library's loadfile and dofile would read any file of the host: these read through the engine's
// file layer, which keeps paths inside their scheme's root.
int LoadFileNative(lua_State* state)
{
    const char* path = luaL_checkstring(state, 1);
    if (LoadEngineFile(state, path) == 0)
    {
        return 1;
    }
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

int DoFileNative(lua_State* state)
{
    const char* path = luaL_checkstring(state, 1);
    int top = lua_gettop(state);
    if (LoadEngineFile(state, path) != 0)
    {
        return lua_error(state);
    }
    lua_call(state, 0, LUA_MULTRET);
    return lua_gettop(state) - top;
}

const char* TopMessage(lua_State* state)
{
    const char* message = lua_tolstring(state, -1, nullptr);
    return message != nullptr ? message : "(error object is not a string)";
}
} // namespace

LuaManager::~LuaManager()
{
    // A manager of its own (tools, tests) takes its names and the states still alive with it.
    for (lua_State* state : liveStates)
    {
        lua_close(state);
    }
    liveStates.Free();
    mainState = nullptr;
    for (LuaFunctionEntry& entry : functions)
    {
        free(entry.name);
    }
    functions.Free();
}

bool LuaManager::Init()
{
    mainState = CreateLuaState();
    return true;
}

void LuaManager::Shutdown()
{
    SCRIPT_LOG(3, "LuaManager::Shutdown.");
    if (mainState != nullptr)
    {
        ReleaseLuaState(mainState);
        mainState = nullptr;
    }
    // The functions belong to the run: a later start in the same process registers its own again.
    for (LuaFunctionEntry& entry : functions)
    {
        free(entry.name);
    }
    functions.Free();
}

lua_State* LuaManager::CreateLuaState()
{
    lua_State* state = luaL_newstate();
    if (state == nullptr)
    {
        return nullptr;
    }
    SetStateUserPointer(state, nullptr);
    // No io, os, package or debug library: scripts reach files and the system only through the program.
    if (!OpenLibrary(state, luaopen_base, "") || !OpenLibrary(state, luaopen_math, LUA_MATHLIBNAME) ||
        !OpenLibrary(state, luaopen_string, LUA_STRLIBNAME) ||
        !OpenLibrary(state, luaopen_table, LUA_TABLIBNAME))
    {
        lua_close(state);
        return nullptr;
    }
    lua_settop(state, 0);
    lua_pushcfunction(state, LoadFileNative);
    lua_setfield(state, LUA_GLOBALSINDEX, "loadfile");
    lua_pushcfunction(state, DoFileNative);
    lua_setfield(state, LUA_GLOBALSINDEX, "dofile");
    lua_pushcfunction(state, LoadStringNative);
    lua_setfield(state, LUA_GLOBALSINDEX, "loadstring");
    lua_pushcfunction(state, LoadNative);
    lua_setfield(state, LUA_GLOBALSINDEX, "load");
    // Binding walks the live list, so the list changes only inside a synchronize block.
    ScriptBeginSynchronize();
    for (const LuaFunctionEntry& entry : functions)
    {
        if (entry.function == nullptr)
        {
            continue;
        }
        lua_pushcclosure(state, entry.function, 0);
        lua_setfield(state, LUA_GLOBALSINDEX, entry.name);
    }
    liveStates.Add(state);
    ScriptEndSynchronize();
    return state;
}

void LuaManager::ReleaseLuaState(lua_State* state)
{
    if (state == nullptr)
    {
        return;
    }
    lua_close(state);
    ScriptBeginSynchronize();
    int index = liveStates.IndexOf(state);
    if (index >= 0)
    {
        liveStates.RemoveAt(index);
    }
    ScriptEndSynchronize();
    if (state == mainState)
    {
        mainState = nullptr;
    }
}

bool LuaManager::ExecLuaFile(lua_State* state, const char* path)
{
    if (state == nullptr)
    {
        state = mainState;
    }
    char* data = nullptr;
    uint64_t size = 0;
    ScriptFileResult result = ScriptReadFile(path, &data, &size);
    if (result == SCRIPT_FILE_NOT_FOUND)
    {
        SCRIPT_REPORT(1, "WARNING: ExecLuaFile: File '%s' not found.", path != nullptr ? path : "");
        return false;
    }
    if (result != SCRIPT_FILE_OK)
    {
        return false;
    }
    if (state == nullptr)
    {
        free(data);
        return false;
    }
    int top = lua_gettop(state);
    if (LoadSourceBuffer(state, data, (size_t)size, path) != 0)
    {
        SCRIPT_REPORT(1, "WARNING: ExecLuaFile: error compiling '%s':\n\n%s", path, TopMessage(state));
        lua_settop(state, top);
        free(data);
        return false;
    }
    // A file run from inside another keeps the outer run's count.
    const bool counting = lua_gethook(state) == nullptr;
    if (counting)
    {
        t_luaWork = 0;
        lua_sethook(state, CountWork, LUA_MASKCOUNT, kLuaHookStep);
    }
    bool ran = lua_pcall(state, 0, LUA_MULTRET, 0) == 0;
    if (counting)
    {
        lua_sethook(state, nullptr, 0, 0);
    }
    if (!ran && counting && t_luaWork > kLuaFileBudget)
    {
        SCRIPT_REPORT(1, "Script '%s' function '(top level)' stopped: %s (%lld instructions).", path,
                      kLuaBudgetSpent, kLuaFileBudget);
    }
    else if (!ran)
    {
        SCRIPT_REPORT(1, "WARNING: ExecLuaFile: error running '%s':\n\n%s", path, TopMessage(state));
    }
    // What the chunk returned is not used: the stack goes back to where it was.
    lua_settop(state, top);
    free(data);
    return ran;
}

void LuaManager::AddLuaFunction(const char* name, LuaNativeFunction function)
{
    ScriptRegisterAutocompletion(name, nullptr);
    if (ScriptIsDeveloperMode() && !ScriptIsMainThreadOrSynchronized())
    {
        SCRIPT_LOG(1,
                   "Adding lua-function '%s' from non-main thread! You need to make this call inside "
                   "cv->Synchronize block. Not adding the function.",
                   name != nullptr ? name : "");
        return;
    }
    const char* text = name != nullptr ? name : "";
    for (const LuaFunctionEntry& entry : functions)
    {
        if (strcmp(entry.name, text) == 0)
        {
            SCRIPT_REPORT(1, "LuaManager::AddLuaFunction: adding function with name %s multiple times!",
                          text);
            return;
        }
    }
    LuaFunctionEntry entry = {strdup(text), function};
    functions.Add(entry);
    if (function == nullptr)
    {
        return;
    }
    for (lua_State* state : liveStates)
    {
        lua_pushcclosure(state, function, 0);
        lua_setfield(state, LUA_GLOBALSINDEX, entry.name);
    }
}

void LuaManager::SetStateUserPointer(lua_State* state, void* pointer)
{
    if (state == nullptr)
    {
        return;
    }
    lua_pushlightuserdata(state, &s_userPointerKey);
    lua_pushlightuserdata(state, pointer);
    lua_rawset(state, LUA_REGISTRYINDEX);
}

void* LuaManager::GetStateUserPointer(lua_State* state)
{
    if (state == nullptr)
    {
        return nullptr;
    }
    lua_pushlightuserdata(state, &s_userPointerKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    void* pointer = lua_touserdata(state, -1);
    lua_pop(state, 1);
    return pointer;
}
