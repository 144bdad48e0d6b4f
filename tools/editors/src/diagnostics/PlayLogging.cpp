#include "editors/diagnostics/PlayLogging.h"

#include <cstdio>
#include <cstring>

extern "C"
{
#include <lua.h>
}

#include "cv/Core.h"
#include "cv/FeatureManager.h"
#include "cv/File.h"
#include "cv/Manager.h"
#include "cv/Threading.h"
#include "framework/FrameworkApi.h"
#include "rules/director/GameDirector.h"
#include "rules/missions/AchievementManager.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "scripting/LuaManager.h"
#include "scripting/SquirrelManager.h"
#include "cv/UnsetHook.h"

namespace
{
bool FeatureExists(const char* word)
{
    PlayLogServices& services = PlayLog_Services();
    return services.productFeatureExists != nullptr ? services.productFeatureExists(word)
                                                    : GetFeatureManager().ProductFeatureExists(word);
}

bool AIPlayerEnabled()
{
    PlayLogServices& services = PlayLog_Services();
    return CV_HookSet(services.isAIPlayerEnabled, "PlayLogServices.isAIPlayerEnabled") &&
           services.isAIPlayerEnabled();
}

bool DeveloperMode()
{
    PlayLogServices& services = PlayLog_Services();
    return services.isDeveloperMode != nullptr ? services.isDeveloperMode() : Framework_IsDeveloperMode();
}

int ActiveProfileSlot()
{
    PlayLogServices& services = PlayLog_Services();
    if (services.getActiveProfileSlot != nullptr)
    {
        return services.getActiveProfileSlot();
    }
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    return profile != nullptr ? profile->GetSlot() : -1;
}

const char* CallExtension(const char* name, const char* parameter)
{
    cv_api_t* api = Framework_GetEngineApi();
    return api != nullptr && api->CallExtension != nullptr ? api->CallExtension(name, parameter) : nullptr;
}

// A Lua argument as text: numbers arrive as their decimal text; anything else is empty.
const char* LuaText(lua_State* state, int index)
{
    const char* text = lua_isstring(state, index) ? lua_tostring(state, index) : nullptr;
    return text != nullptr ? text : "";
}

int LuaLogEvent(lua_State* state)
{
    Analyst::Get().LogEvent(LuaText(state, 1));
    return 0;
}

int LuaLogEventLevelTime(lua_State* state)
{
    int time = lua_isnumber(state, 2) ? (int)lua_tointeger(state, 2) : 0;
    Analyst::Get().LogEventLevelTime(LuaText(state, 1), time);
    return 0;
}

int LuaLogEventWithKeyValue(lua_State* state)
{
    Analyst::Get().LogEventWithKeyValue(LuaText(state, 1), LuaText(state, 2), LuaText(state, 3));
    return 0;
}

int LuaLogEventWithKeysAndValues(lua_State* state)
{
    StringMap values;
    String key;
    int top = lua_gettop(state);
    for (int i = 2; i <= top && lua_isstring(state, i); ++i)
    {
        if ((i % 2) == 0)
        {
            key = LuaText(state, i);
        }
        else
        {
            values.Add(key.CStr(), LuaText(state, i));
        }
    }
    Analyst::Get().LogEventWithValues(LuaText(state, 1), values);
    return 0;
}

bool SquirrelString(HSQUIRRELVM vm, SQInteger index, const SQChar** text)
{
    return sq_gettop(vm) >= index && sq_gettype(vm, index) == OT_STRING &&
           SQ_SUCCEEDED(sq_getstring(vm, index, text));
}

bool SquirrelInteger(HSQUIRRELVM vm, SQInteger index, SQInteger* value)
{
    return sq_gettop(vm) >= index && sq_gettype(vm, index) == OT_INTEGER &&
           SQ_SUCCEEDED(sq_getinteger(vm, index, value));
}

SQInteger SqForceSend(HSQUIRRELVM)
{
    PlayLogger::Get().PassesGate();
    return 0;
}

SQInteger SqAddGenericEvent(HSQUIRRELVM vm)
{
    const SQChar* id = nullptr;
    if (SquirrelString(vm, 2, &id))
    {
        PlayLogger::Get().AddGenericEvent(id);
    }
    return 0;
}

SQInteger SqAddGenericEventI(HSQUIRRELVM vm)
{
    const SQChar* id = nullptr;
    SQInteger value = 0;
    if (SquirrelString(vm, 2, &id) && SquirrelInteger(vm, 3, &value))
    {
        PlayLogger::Get().AddGenericEventI(id, (int)value);
    }
    return 0;
}

void RegisterAnalyst()
{
    Analyst::RegisterLuaFunctions();
}

void EnableAnalyst()
{
    Analyst::Get().Enable();
}

void DisableAnalyst()
{
    Analyst::Get().Shutdown();
}

void LogAchievement(const char* event, const char* key, const char* value)
{
    Analyst::Get().LogEventWithKeyValue(event, key, value);
}
} // namespace

PlayLogServices& PlayLog_Services()
{
    static PlayLogServices services = {};
    return services;
}

// ---------------------------------------------------------------------------------------------------------

PlayLogger& PlayLogger::Get()
{
    static PlayLogger logger;
    return logger;
}

bool PlayLogger::PassesGate()
{
    if (AIPlayerEnabled() || DeveloperMode())
    {
        return false;
    }
    return FeatureExists("GAME_ANALYTICS");
}

void PlayLogger::AddGenericEvent(const char*)
{
    PassesGate();
}

void PlayLogger::AddGenericEventI(const char*, int)
{
    PassesGate();
}

void PlayLogger::StartLevel(const char*)
{
    PassesGate();
}

void PlayLogger::SetUserProperty(int, const char*)
{
    PassesGate();
}

void PlayLogger::Shutdown()
{
    PassesGate();
}

void PlayLogger::RegisterScriptFunctions()
{
    SquirrelManager& squirrel = GetSquirrelManager();
    squirrel.RegisterFunction("PlayLogger_ForceSend", SqForceSend, "", "",
                              "Flushes the event queue forcefully");
    squirrel.RegisterFunction("PlayLogger_AddGenericEvent", SqAddGenericEvent, "", "string event_id",
                              "Logs event");
    squirrel.RegisterFunction("PlayLogger_AddGenericEventI", SqAddGenericEventI, "",
                              "string event_id, int value", "Logs event with int value");
    PassesGate();
}

// ---------------------------------------------------------------------------------------------------------

Analyst& Analyst::Get()
{
    static Analyst analyst;
    return analyst;
}

void Analyst::RegisterLuaFunctions()
{
    CV_Threading_BeginSynchronize();
    LuaManager& lua = GetLuaManager();
    lua.AddLuaFunction("Analyst_LogEvent", LuaLogEvent);
    lua.AddLuaFunction("Analyst_LogEventLevelTime", LuaLogEventLevelTime);
    lua.AddLuaFunction("Analyst_LogEventWithKeyValue", LuaLogEventWithKeyValue);
    lua.AddLuaFunction("Analyst_LogEventWithKeysAndValues", LuaLogEventWithKeysAndValues);
    CV_Threading_EndSynchronize();
}

void Analyst::LogEvent(const char* eventId)
{
    if (enabled)
    {
        LogEventWithValues(eventId, StringMap());
    }
}

void Analyst::LogEventLevelTime(const char* level, int time)
{
    if (!enabled)
    {
        return;
    }
    StringMap values;
    values.Add("level", level != nullptr ? level : "");
    values.Add("time", String::Format("%d", time).CStr());
    LogEventWithValues("LEVELTIME", values);
}

void Analyst::LogEventWithKeyValue(const char* eventId, const char* key, const char* value)
{
    if (!enabled)
    {
        return;
    }
    StringMap values;
    values.Add(key != nullptr ? key : "", value != nullptr ? value : "");
    LogEventWithValues(eventId, values);
}

String Analyst::EscapeField(const char* text)
{
    if (text == nullptr)
    {
        return String();
    }
    if (strpbrk(text, ",\"\r\n") == nullptr)
    {
        return String(text);
    }
    String field("\"");
    for (const char* c = text; *c != 0; ++c)
    {
        field.Append(*c == '"' ? "\"\"" : String(c, 1).CStr());
    }
    field.Append("\"");
    return field;
}

String Analyst::FormatEventLine(const char* eventId, const StringMap& values)
{
    String line = EscapeField(eventId);
    for (const StringMapEntry& entry : values)
    {
        line.AppendFormat(",%s,%s", EscapeField(entry.key.CStr()).CStr(),
                          EscapeField(entry.value.CStr()).CStr());
    }
    return line;
}

String Analyst::GetLogFileName(int slot)
{
    char name[512];
    snprintf(name, sizeof(name), "user://logs/playlog-%d.csv", slot);
    return String(name);
}

void Analyst::LogEventWithValues(const char* eventId, const StringMap& values)
{
    if (!enabled || AIPlayerEnabled())
    {
        return;
    }
    if (FeatureExists("AUTO_TESTING_MODE"))
    {
        return;
    }
    CV_Core_DeveloperPrint("LogEvent ('%s') with %d values.", eventId != nullptr ? eventId : "",
                           values.Count());
    String line = FormatEventLine(eventId != nullptr ? eventId : "", values);
    CallExtension("LogEvent", line.CStr());
    if (!FeatureExists("ANALYST_LOCAL_STORE"))
    {
        return;
    }
    // The file belongs to a profile; without one there is nowhere to put the line.
    int slot = ActiveProfileSlot();
    if (slot < 0 || slot > 3)
    {
        return;
    }
    String fileName = GetLogFileName(slot);
    CV_File_CreateDirectory("user://logs");
    cv_file_t* file = CV_File_OpenFile(fileName.CStr(), "a");
    if (file == nullptr)
    {
        CV_Core_Log(CV_LOG_WARNING, "Unable to append playlog to '%s'.", fileName.CStr());
        return;
    }
    line.Append("\n");
    CV_File_WriteFile(line.CStr(), (uint64_t)line.Length(), file);
    CV_File_CloseFile(file);
}

// ---------------------------------------------------------------------------------------------------------

void PlayLogging_Install()
{
    cv_game_manager_hooks_t hooks = *CVI_GetGameManagerHooks();
    hooks.RegisterAnalystFunctions = RegisterAnalyst;
    hooks.EnableAnalyst = EnableAnalyst;
    hooks.DisableAnalyst = DisableAnalyst;
    CVI_SetGameManagerHooks(&hooks);
    AchievementManager::Get().logEventWithKeyValue = LogAchievement;
    // The director's, the missions' and the campaign's play events go to the play logger.
    DirectorServices& director = GameDirector::Get().Services();
    if (director.LogPlayEvent == nullptr)
    {
        director.LogPlayEvent = [](const char* text) { PlayLogger::Get().AddGenericEvent(text); };
    }
    CampaignServices& campaign = MetaGame::Get().Services();
    if (campaign.LogPlayEventI == nullptr)
    {
        campaign.LogPlayEventI = [](const char* text, int value)
        { PlayLogger::Get().AddGenericEventI(text, value); };
    }
}
