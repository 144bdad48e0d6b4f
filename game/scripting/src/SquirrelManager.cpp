// Squirrel VMs: creation with the libraries and hooks every VM shares, running files and texts, and the
// print, compile-error and run-time error hooks.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ScriptArgs.h"
#include "ScriptSupport.h"
#include "cv/File.h"
#include "scripting/EngineScriptAPI.h"
#include "scripting/SquirrelManager.h"
#include "sqstdmath.h"
#include "sqstdstring.h"

SquirrelManager& GetSquirrelManager()
{
    static SquirrelManager* manager = new SquirrelManager;
    return *manager;
}

namespace
{
// A report is cut at this many bytes, so a trace is not built any longer than that.
const size_t kReportTextLimit = 4096;

void AppendStackTrace(HSQUIRRELVM vm, std::string* text, size_t limit)
{
    SQStackInfos info;
    for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(vm, level, &info)); ++level)
    {
        char line[1024];
        snprintf(line, sizeof(line), "[%d]: function [%s()] %s line [%d]\n", (int)level,
                 info.funcname != nullptr ? info.funcname : "unknown_function",
                 info.source != nullptr ? info.source : "unknown_source_file", (int)info.line);
        text->append(line);
        if (text->size() >= limit)
        {
            break;
        }
    }
}

// The source of the outermost script function on the stack when a budget ran out, kept by the error hook
// for the entry's report.
thread_local std::string t_spentSource;

bool BudgetSpent(HSQUIRRELVM vm)
{
    return sq_getinstructionlimit(vm) > 0 && sq_getinstructionbudget(vm) < 0;
}

// The name of the file (or named text) last run in a VM from native code, kept in its registry: the script a
// report of a spent budget names for a function called later.
const char kScriptLabelKey[] = "cv.script";

void KeepScriptLabel(HSQUIRRELVM vm, const char* label)
{
    SQInteger top = sq_gettop(vm);
    sq_pushregistrytable(vm);
    sq_pushstring(vm, kScriptLabelKey, -1);
    sq_pushstring(vm, label, -1);
    sq_newslot(vm, -3, SQFalse);
    sq_settop(vm, top);
}

std::string ScriptLabel(HSQUIRRELVM vm)
{
    std::string label;
    SQInteger top = sq_gettop(vm);
    sq_pushregistrytable(vm);
    sq_pushstring(vm, kScriptLabelKey, -1);
    const SQChar* text = nullptr;
    if (SQ_SUCCEEDED(sq_get(vm, -2)) && SQ_SUCCEEDED(sq_getstring(vm, -1, &text)) && text != nullptr)
    {
        label = text;
    }
    sq_settop(vm, top);
    return label;
}

// Runs the compiled closure on top with the root table as this, then pops the closure.
void RunCompiledClosure(HSQUIRRELVM vm, const char* script)
{
    SquirrelManager::Entry entry(vm, script, "(top level)");
    if (!entry.Skip())
    {
        sq_pushroottable(vm);
        sq_call(vm, 1, SQFalse, SQTrue);
    }
    sq_pop(vm, 1);
}

bool RunFile(HSQUIRRELVM vm, const char* path)
{
    if (vm == nullptr)
    {
        return false;
    }
    char* data = nullptr;
    uint64_t size = 0;
    ScriptFileResult result = ScriptReadFile(path, &data, &size);
    if (result == SCRIPT_FILE_NOT_FOUND)
    {
        SCRIPT_REPORT(1, "WARNING: SquirrelManager::ExecFile: File '%s' not found.\n", path ? path : "");
        return false;
    }
    if (result != SCRIPT_FILE_OK)
    {
        return false;
    }
    SQInteger top = sq_gettop(vm);
    // A file that does not compile has not run: the compiler has reported it, the caller learns it here.
    const bool compiled = SQ_SUCCEEDED(sq_compilebuffer(vm, data, (SQInteger)size, path, SQTrue));
    if (compiled)
    {
        RunCompiledClosure(vm, path);
    }
    sq_settop(vm, top);
    free(data);
    return compiled;
}

SQInteger IncludeNative(HSQUIRRELVM vm)
{
    const SQChar* path = nullptr;
    if (scriptargs::String(vm, -1, &path))
    {
        SquirrelManager::IncludeFile(vm, path);
    }
    return 0;
}

SQInteger RandomFloatNative(HSQUIRRELVM vm)
{
    sq_pushfloat(vm, (SQFloat)((double)rand() * (1.0 / 2147483647.0)));
    return 1;
}

SQInteger Clamp01Native(HSQUIRRELVM vm)
{
    SQFloat x = 0.0f;
    if (!scriptargs::Float(vm, 2, &x))
    {
        return 0;
    }
    // fminf and fmaxf prefer the number over a NaN, so NaN comes out as 1.
    sq_pushfloat(vm, fmaxf(fminf(x, 1.0f), 0.0f));
    return 1;
}

SQInteger Smooth01Native(HSQUIRRELVM vm)
{
    SQFloat x = 0.0f;
    if (!scriptargs::Float(vm, 2, &x))
    {
        return 0;
    }
    sq_pushfloat(vm, (x * x) * (3.0f - (x + x)));
    return 1;
}
} // namespace

SquirrelManager::~SquirrelManager()
{
    // A manager of its own (tools, tests) takes its records and the VMs still alive with it.
    for (HSQUIRRELVM vm : liveVMs)
    {
        sq_close(vm);
    }
    liveVMs.Free();
    mainVM = nullptr;
    for (ScriptFunctionRegistration* registration : functions)
    {
        delete registration;
    }
    functions.Free();
    for (ScriptConstant* constant : constants)
    {
        delete constant;
    }
    constants.Free();
    loadedBitmaps.Free();
    loadedSounds.Free();
    loadedFonts.Free();
}

void SquirrelManager::RegisterOwnFunctions()
{
    RegisterFunction("m_randf", RandomFloatNative, "float", "", "Returns random number in range 0..1.");
    RegisterFunction("m_clamp01f", Clamp01Native, "float", "float number",
                     "Returns given number clamped to range 0..1.");
    RegisterFunction("m_smooth01f", Smooth01Native, "float", "float number",
                     "Returns given number in range 0..1 'smoothened' to same range.");
    RegisterFunction("Include", IncludeNative, "", "string filename",
                     "Includes given Squirrel file by running it in virtual machine.");
}

bool SquirrelManager::Init()
{
    cv_api_t* api = Scripting_GetEngineApi();
    cv_bitmap_t* placeholder = nullptr;
    if (api != nullptr && api->graphics != nullptr && api->graphics->GetBitmap != nullptr)
    {
        placeholder = api->graphics->GetBitmap("!NONE");
    }
    loadedBitmaps.Add(placeholder);
    ScriptBeginSynchronize();
    RegisterOwnFunctions();
    RegisterEngineScriptAPI(this);
    RegisterDataFunctions();
    mainVM = CreateVM();
    ScriptEndSynchronize();
    return true;
}

void SquirrelManager::Shutdown()
{
    SCRIPT_LOG(3, "SquirrelManager::Shutdown.\n");
    if (mainVM != nullptr)
    {
        ReleaseVM(mainVM);
        mainVM = nullptr;
    }
}

HSQUIRRELVM SquirrelManager::CreateVM()
{
    HSQUIRRELVM vm = sq_open(1024);
    if (vm == nullptr)
    {
        return nullptr;
    }
    // The owner keeps the VM's own foreign pointer; the shared one tells native functions whose tables they
    // work on.
    sq_setsharedforeignptr(vm, this);
    sq_setcompilererrorhandler(vm, OnCompileError);
    sq_setprintfunc(vm, PrintFunction, ErrorFunction);
    sq_newclosure(vm, OnRunTimeError, 0);
    sq_seterrorhandler(vm);
    if (ScriptIsDeveloperMode())
    {
        sq_enabledebuginfo(vm, SQTrue);
    }
    // The root table stays as the bottom entry of the stack for the VM's whole life.
    sq_pushroottable(vm);
    sqstd_register_mathlib(vm);
    sqstd_register_stringlib(vm);
    // Registration walks the live list, so the list changes only inside a synchronize block.
    ScriptBeginSynchronize();
    liveVMs.Add(vm);
    for (const ScriptFunctionRegistration* registration : functions)
    {
        BindFunction(vm, registration);
    }
    for (const ScriptConstant* constant : constants)
    {
        BindConstant(vm, constant->name.CStr(), constant->value);
    }
    ScriptEndSynchronize();
    return vm;
}

void SquirrelManager::ReleaseVM(HSQUIRRELVM vm)
{
    if (vm == nullptr)
    {
        return;
    }
    ScriptBeginSynchronize();
    int index = liveVMs.IndexOf(vm);
    if (index >= 0)
    {
        liveVMs.RemoveAt(index);
    }
    if (vm == mainVM)
    {
        mainVM = nullptr;
    }
    ScriptEndSynchronize();
    sq_close(vm);
}

bool SquirrelManager::ExecFile(HSQUIRRELVM vm, const char* path)
{
    return RunFile(vm, path);
}

bool SquirrelManager::IncludeFile(HSQUIRRELVM vm, const char* path)
{
    return RunFile(vm, path);
}

bool SquirrelManager::ExecString(HSQUIRRELVM vm, const char* text, const char* label)
{
    if (vm == nullptr || text == nullptr || text[0] == 0)
    {
        return true;
    }
    SQInteger top = sq_gettop(vm);
    // A compile error names the script's file when it came from one, else the text itself.
    const char* name = label != nullptr && label[0] != 0 ? label : text;
    if (SQ_SUCCEEDED(sq_compilebuffer(vm, text, (SQInteger)strlen(text), name, SQTrue)))
    {
        RunCompiledClosure(vm, name);
    }
    sq_settop(vm, top);
    return true;
}

bool SquirrelManager::FunctionExists(HSQUIRRELVM vm, const char* name)
{
    if (vm == nullptr)
    {
        return false;
    }
    SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    if (name != nullptr)
    {
        sq_pushstring(vm, name, -1);
    }
    else
    {
        sq_pushnull(vm);
    }
    bool found = SQ_SUCCEEDED(sq_get(vm, -2));
    sq_settop(vm, top);
    return found;
}

bool SquirrelManager::HasFailed(HSQUIRRELVM vm)
{
    // A switched-off VM keeps its spent budget: the state itself carries the mark.
    return vm != nullptr && BudgetSpent(vm);
}

SquirrelManager::Entry::Entry(HSQUIRRELVM machine, const char* scriptName, const char* functionName)
    : vm(machine), script(scriptName), function(functionName)
{
    if (BudgetSpent(vm))
    {
        skip = true;
        return;
    }
    // Nothing of the VM's own on its call stack: the call comes from native code, not from a script
    // through a native function (that one runs within its caller's budget).
    SQStackInfos info;
    outermost = SQ_FAILED(sq_stackinfos(vm, 0, &info));
    if (outermost)
    {
        t_spentSource.clear();
        if (script != nullptr && script[0] != 0)
        {
            KeepScriptLabel(vm, script);
        }
        if (sq_getinstructionlimit(vm) == 0)
        {
            sq_setinstructionlimit(vm, (SQInteger)kEntryBudget);
            owned = true;
        }
    }
}

SquirrelManager::Entry::~Entry()
{
    if (skip || !outermost)
    {
        return;
    }
    const SQInteger limit = sq_getinstructionlimit(vm);
    const SQInteger left = sq_getinstructionbudget(vm);
    SquirrelManager* manager = FromVM(vm);
    const int64_t spent = (int64_t)(limit - std::max<SQInteger>(left, 0));
    int64_t peak = manager->peakEntryWork.load(std::memory_order_relaxed);
    while (owned && spent > peak &&
           !manager->peakEntryWork.compare_exchange_weak(peak, spent, std::memory_order_relaxed))
    {
    }
    if (left >= 0)
    {
        if (owned)
        {
            sq_setinstructionlimit(vm, 0);
        }
        return;
    }
    std::string name = script != nullptr && script[0] != 0 ? script : ScriptLabel(vm);
    if (name.empty())
    {
        name = t_spentSource;
    }
    // The main VM serves the console and every stage: it is stopped, never switched off. A budget the
    // caller set stays the caller's to clear.
    const bool switchOff = owned && vm != manager->GetMainVM();
    SCRIPT_REPORT(
        1, "Script '%s' function '%s' stopped: instruction limit exceeded (%lld calls and loop turns)%s",
        name.c_str(), function != nullptr ? function : "", (long long)limit,
        switchOff ? "; the script is switched off." : ".");
    if (owned && !switchOff)
    {
        sq_setinstructionlimit(vm, 0);
    }
}

SquirrelManager* SquirrelManager::FromVM(HSQUIRRELVM vm)
{
    SquirrelManager* manager =
        vm != nullptr ? static_cast<SquirrelManager*>(sq_getsharedforeignptr(vm)) : nullptr;
    return manager != nullptr ? manager : &GetSquirrelManager();
}

void SquirrelManager::SetForeignPointer(HSQUIRRELVM vm, void* pointer)
{
    if (vm != nullptr)
    {
        sq_setforeignptr(vm, pointer);
    }
}

void* SquirrelManager::GetForeignPointer(HSQUIRRELVM vm)
{
    return vm != nullptr ? sq_getforeignptr(vm) : nullptr;
}

String SquirrelManager::GetStackTrace(HSQUIRRELVM vm)
{
    std::string text;
    if (vm != nullptr)
    {
        AppendStackTrace(vm, &text, (size_t)-1);
    }
    return String(text.c_str());
}

void SquirrelManager::OnCompileError(HSQUIRRELVM, const SQChar* description, const SQChar* source,
                                     SQInteger line, SQInteger column)
{
    SCRIPT_REPORT(1, "Squirrel compiler error in '%s' line %d column %d:\n\n%s\n", source ? source : "",
                  (int)line, (int)column, description ? description : "");
}

void SquirrelManager::PrintFunction(HSQUIRRELVM, const SQChar* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format != nullptr ? format : "", args);
    va_end(args);
    // Into the log and the developer console, never a popup: a loop of prints would flood the screen.
    SCRIPT_LOG(0, "<Squirrel> %s", buffer);
}

void SquirrelManager::ErrorFunction(HSQUIRRELVM, const SQChar* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format != nullptr ? format : "", args);
    va_end(args);
    SCRIPT_REPORT(1, "<Squirrel> %s\n", buffer);
}

SQInteger SquirrelManager::OnRunTimeError(HSQUIRRELVM vm)
{
    if (sq_gettop(vm) < 1)
    {
        return 0;
    }
    if (BudgetSpent(vm))
    {
        // The entry that set the budget gives the one report; it names the script of the function called.
        SQStackInfos info;
        for (SQInteger level = 1; t_spentSource.empty() && SQ_SUCCEEDED(sq_stackinfos(vm, level, &info));
             ++level)
        {
            SQStackInfos below;
            if (info.source != nullptr && SQ_FAILED(sq_stackinfos(vm, level + 1, &below)))
            {
                t_spentSource = info.source;
            }
        }
        return 0;
    }
    std::string text;
    const SQChar* error = nullptr;
    if (SQ_SUCCEEDED(sq_getstring(vm, 2, &error)))
    {
        text.append("Squirrel run-time error: ");
        text.append(error);
        text.append("\n\n");
    }
    text.append("Stack trace:\n");
    // A runaway recursion can leave a very deep stack: only what the report can carry is listed.
    AppendStackTrace(vm, &text, kReportTextLimit);
    SCRIPT_REPORT(1, "%s", text.c_str());
    return 0;
}
