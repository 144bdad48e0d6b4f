// Screen scripts in real Squirrel VMs: a script runner over the C API whose VMs carry the UI script
// functions, and helpers that run code and read the root table's values back.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "../ScreenTestSupport.h"
#include "framework/screens/UIScriptFunctions.h"
#include "squirrel.h"

namespace uitest
{
inline std::string& ScriptErrors()
{
    static std::string errors;
    return errors;
}

inline void PrintToErrors(HSQUIRRELVM, const SQChar* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    ScriptErrors() += text;
}

inline HSQUIRRELVM NewVM()
{
    HSQUIRRELVM vm = sq_open(1024);
    sq_setprintfunc(vm, PrintToErrors, PrintToErrors);
    sq_pushroottable(vm);
    for (int i = 0; i < UIScript_GetFunctionCount(); ++i)
    {
        const UIScriptFunction* f = UIScript_GetFunction(i);
        sq_pushstring(vm, f->name, -1);
        sq_newclosure(vm, f->function, 0);
        sq_newslot(vm, -3, SQFalse);
    }
    sq_pop(vm, 1);
    return vm;
}

// Compiles and runs the text; false on a compile or run-time error (kept in ScriptErrors).
inline bool Exec(HSQUIRRELVM vm, const std::string& text)
{
    SQInteger top = sq_gettop(vm);
    bool ok = SQ_SUCCEEDED(sq_compilebuffer(vm, text.c_str(), (SQInteger)text.size(), "test", SQTrue));
    if (ok)
    {
        sq_pushroottable(vm);
        ok = SQ_SUCCEEDED(sq_call(vm, 1, SQFalse, SQTrue));
    }
    if (!ok)
    {
        ScriptErrors() += "[failed: " + text + "]";
    }
    sq_settop(vm, top);
    return ok;
}

// The root-table value as text: null, true/false, integers, floats (%g) and strings in quotes.
inline std::string Value(HSQUIRRELVM vm, const char* name)
{
    SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    std::string result = "<missing>";
    if (SQ_SUCCEEDED(sq_get(vm, -2)))
    {
        char text[64];
        switch (sq_gettype(vm, -1))
        {
        case OT_NULL:
            result = "null";
            break;
        case OT_BOOL:
        {
            SQBool b = SQFalse;
            sq_getbool(vm, -1, &b);
            result = b ? "true" : "false";
            break;
        }
        case OT_INTEGER:
        {
            SQInteger i = 0;
            sq_getinteger(vm, -1, &i);
            result = std::to_string(i);
            break;
        }
        case OT_FLOAT:
        {
            SQFloat f = 0;
            sq_getfloat(vm, -1, &f);
            snprintf(text, sizeof(text), "%g", (double)f);
            result = text;
            break;
        }
        case OT_STRING:
        {
            const SQChar* s = nullptr;
            sq_getstring(vm, -1, &s);
            result = std::string("'") + s + "'";
            break;
        }
        default:
            result = "<other>";
            break;
        }
    }
    sq_settop(vm, top);
    return result;
}

// UI sets get VMs of their own, with the functions and the set as owner pointer.
class RawScriptRunner : public UIScriptRunner
{
  public:
    HSQUIRRELVM CreateVM() override { return NewVM(); }
    void ReleaseVM(HSQUIRRELVM vm) override { sq_close(vm); }
    void SetForeignPointer(HSQUIRRELVM vm, void* pointer) override { sq_setforeignptr(vm, pointer); }
    bool ExecFile(HSQUIRRELVM, const char*) override { return false; }
    bool ExecString(HSQUIRRELVM vm, const char* text) override { return Exec(vm, text); }
    bool FunctionExists(HSQUIRRELVM vm, const char* name) override
    {
        SQInteger top = sq_gettop(vm);
        sq_pushroottable(vm);
        sq_pushstring(vm, name, -1);
        bool found = SQ_SUCCEEDED(sq_get(vm, -2));
        sq_settop(vm, top);
        return found;
    }
    void CallFunction(HSQUIRRELVM vm, const char* name) override { Exec(vm, std::string(name) + "();"); }
    void CallFunctionWithString(HSQUIRRELVM vm, const char* name, const char* text) override
    {
        Exec(vm, std::string(name) + "(\"" + text + "\");");
    }
};

// Screen messages reach the event scripts' OnScreenMessage.
class RawScreenCalls : public sctest::LogCalls
{
  public:
    bool CallWithStrings(HSQUIRRELVM vm, const char* function, const char* a, const char* b) override
    {
        return Exec(vm, std::string(function) + "(\"" + a + "\", \"" + b + "\");");
    }
};

class ScriptFixture : public sctest::ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ScriptErrors().clear();
        UI_SetScriptRunner(&runner);
        ScreenManager_SetScriptCalls(&calls);
        mainVM = NewVM();
        s_mainVM = mainVM;
        UIScript_Hooks() = UIScriptHooks();
        UIScript_Hooks().getMainVM = []() { return s_mainVM; };
    }

    void TearDown() override
    {
        UIScript_Hooks() = UIScriptHooks();
        ScreenFixture::TearDown();
        sq_close(mainVM);
        s_mainVM = nullptr;
        EXPECT_EQ(ScriptErrors(), "");
    }

    // A preloaded screen with a script VM whose owner is the screen's set.
    sctest::LogScreen* ScriptScreen(const char* screenName)
    {
        sctest::LogScreen* screen = MakeScreen(screenName);
        screen->preloaded = true;
        return screen;
    }

    static HSQUIRRELVM VMOf(Screen* screen) { return screen->uiSet->scriptVM; }

    RawScriptRunner runner;
    RawScreenCalls calls;
    HSQUIRRELVM mainVM = nullptr;
    static inline HSQUIRRELVM s_mainVM = nullptr;
};
} // namespace uitest
