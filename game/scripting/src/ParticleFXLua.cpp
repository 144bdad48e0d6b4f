// The FX library's Lua functions: arguments read with Lua's own conversions and handed to the library.
extern "C"
{
#include <lua.h>
}

#include "cv/Audio.h"
#include "cv/AudioManager.h"
#include "content/ParticleFX.h"
#include "scripting/LuaManager.h"
#include "scripting/ParticleFXLua.h"

namespace
{
// Bridges the FX library to Lua and to the audio system through two sets of hooks. A library
// function called from a script lands in one shared C function, which takes the real target from
// its closure, converts the stack arguments into a plain struct and passes that on. The installer
// supplies the hooks that create and release Lua states, register such closures and run files,
// then adds sound loading and playing to the resource hooks already in place.
int CallFXFunction(lua_State* state)
{
    // The target was stored as a light userdata by registerFunction below, so Lua holds only the
    // address and owns nothing.
    ParticleFXScriptFunction function =
        reinterpret_cast<ParticleFXScriptFunction>(lua_touserdata(state, lua_upvalueindex(1)));
    ParticleFXScriptArgs args;
    args.count = lua_gettop(state);
    for (int i = 0; i < args.Kept(); ++i)
    {
        // Truth and number first: the text conversion turns a number on the stack into a string.
        args.args[i].flag = lua_toboolean(state, i + 1) != 0;
        args.args[i].number = lua_tonumber(state, i + 1);
        // The text belongs to Lua and is good only while its value stays on the stack, that is,
        // during this call. An argument "12" arrives as true, 12 and "12"; a nil as false, 0 and a
        // null text.
        args.args[i].text = lua_tostring(state, i + 1);
    }
    if (function != nullptr)
    {
        function(&args);
    }
    // No results: whatever the function does, the script gets nothing back.
    return 0;
}
} // namespace

void Scripting_InstallParticleFX()
{
    ParticleFXScriptHooks script;
    script.createState = []() -> void* { return GetLuaManager().CreateLuaState(); };
    script.releaseState = [](void* state)
    { GetLuaManager().ReleaseLuaState(static_cast<lua_State*>(state)); };
    script.registerFunction = [](void* state, const char* name, ParticleFXScriptFunction function)
    {
        lua_State* lua = static_cast<lua_State*>(state);
        if (lua == nullptr || name == nullptr)
        {
            return;
        }
        // The pointer has to be on the stack before the closure is made: lua_pushcclosure pops it
        // as the upvalue and lua_setfield pops the closure, which leaves the stack as it was.
        lua_pushlightuserdata(lua, reinterpret_cast<void*>(function));
        lua_pushcclosure(lua, CallFXFunction, 1);
        lua_setfield(lua, LUA_GLOBALSINDEX, name);
    };
    script.execFile = [](void* state, const char* path)
    { return state != nullptr && GetLuaManager().ExecLuaFile(static_cast<lua_State*>(state), path); };
    ParticleFX_SetScriptHooks(&script);

    // Starts from the current hooks, so that the resource hooks not replaced here stay in force.
    ParticleFXResourceHooks resources = ParticleFX_GetResourceHooks();
    resources.loadSound = [](const char* name) -> void* { return CV_Audio_LoadSound(name); };
    resources.playSound = [](void* sound, float delay, float volume, float pan, float frequency)
    {
        AudioManager* audio = AudioManager::Get();
        if (audio != nullptr)
        {
            // Sounds of particles already born (a negative delay) start at once.
            audio->PlaySoundEx(static_cast<cv_sound_t*>(sound), false, delay > 0 ? delay : 0, volume, pan,
                               frequency);
        }
    };
    ParticleFX_SetResourceHooks(&resources);
}
