// The C API as an embedding host uses it: natives into live VMs, calls by name, results, handlers, traces.
#include <gtest/gtest.h>

#include "sq_test_host.h"

#include <map>
#include <string>
#include <vector>

namespace
{

using sqtest::Host;

SQInteger NativeAdd(HSQUIRRELVM v)
{
    SQInteger a = 0;
    SQFloat b = 0;
    if (SQ_FAILED(sq_getinteger(v, 2, &a)) || SQ_FAILED(sq_getfloat(v, 3, &b)))
        return 0; // unreadable arguments: no value, no error
    sq_pushfloat(v, (SQFloat)a + b);
    return 1;
}

SQInteger NativeConcat(HSQUIRRELVM v)
{
    const SQChar* s = nullptr;
    if (SQ_FAILED(sq_getstring(v, -1, &s)))
        return 0;
    std::string r = std::string("<") + s + ">";
    sq_pushstring(v, r.c_str(), -1);
    return 1;
}

void RegisterNative(HSQUIRRELVM v, const char* name, SQFUNCTION f)
{
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    sq_newclosure(v, f, 0);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
}

// Calls a root-table function by name with integer arguments; leaves the stack as it was.
bool CallByName(HSQUIRRELVM v, const char* name, const std::vector<SQInteger>& args, HSQOBJECT* result)
{
    SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    bool ok = false;
    if (SQ_SUCCEEDED(sq_get(v, -2)))
    {
        sq_pushroottable(v);
        for (SQInteger a : args)
            sq_pushinteger(v, a);
        if (SQ_SUCCEEDED(sq_call(v, (SQInteger)args.size() + 1, SQTrue, SQTrue)))
        {
            ok = true;
            if (result)
            {
                sq_getstackobj(v, -1, result);
                sq_addref(v, result);
            }
        }
    }
    sq_settop(v, top);
    return ok;
}

TEST(SquirrelApi, NativeRegisteredIntoLiveVmIsCallableAtOnce)
{
    Host host;
    ASSERT_TRUE(host.Run("function before() { return 1; }"));
    RegisterNative(host.vm, "native_add", NativeAdd);
    RegisterNative(host.vm, "native_concat", NativeConcat);
    ASSERT_TRUE(host.Run("print(native_add(2, 0.5) + \" \" + native_concat(\"x\") + \" \" + "
                         "(native_add(\"a\", 1) == null));"));
    EXPECT_EQ(host.output.out, "2.5 <x> true");
}

TEST(SquirrelApi, CallScriptFunctionByNameAndReadResults)
{
    Host host;
    ASSERT_TRUE(host.Run(
        "function mul(a, b) { return a * b; }\n"
        "function info() { return {id = \"x\", count = 3, cost = 2.5, hidden = true, list = [1]}; }\n"
        "function nothing() {}\n"));
    HSQOBJECT r;
    sq_resetobject(&r);
    ASSERT_TRUE(CallByName(host.vm, "mul", {6, 7}, &r));
    EXPECT_EQ(sq_objtointeger(&r), 42);
    sq_release(host.vm, &r);

    // walk the returned table with sq_next
    SQInteger top = sq_gettop(host.vm);
    sq_pushroottable(host.vm);
    sq_pushstring(host.vm, "info", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(host.vm, -2)));
    sq_pushroottable(host.vm);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(host.vm, 1, SQTrue, SQTrue)));
    std::map<std::string, std::string> seen;
    sq_pushnull(host.vm);
    while (SQ_SUCCEEDED(sq_next(host.vm, -2)))
    {
        const SQChar* key = nullptr;
        ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(host.vm, -2, &key)));
        char buf[64];
        switch (sq_gettype(host.vm, -1))
        {
        case OT_STRING:
        {
            const SQChar* s;
            sq_getstring(host.vm, -1, &s);
            seen[key] = s;
            break;
        }
        case OT_INTEGER:
        {
            SQInteger i;
            sq_getinteger(host.vm, -1, &i);
            snprintf(buf, sizeof(buf), "%d", (int)i);
            seen[key] = buf;
            break;
        }
        case OT_FLOAT:
        {
            SQFloat f;
            sq_getfloat(host.vm, -1, &f);
            snprintf(buf, sizeof(buf), "%g", (double)f);
            seen[key] = buf;
            break;
        }
        case OT_BOOL:
        {
            SQBool b;
            sq_getbool(host.vm, -1, &b);
            seen[key] = b ? "true" : "false";
            break;
        }
        default:
            seen[key] = "<other>";
            break;
        }
        sq_pop(host.vm, 2);
    }
    sq_settop(host.vm, top);
    std::map<std::string, std::string> expected = {
        {"id", "x"}, {"count", "3"}, {"cost", "2.5"}, {"hidden", "true"}, {"list", "<other>"}};
    EXPECT_EQ(seen, expected);

    // a function returning nothing yields null, which is not a bool
    top = sq_gettop(host.vm);
    sq_pushroottable(host.vm);
    sq_pushstring(host.vm, "nothing", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(host.vm, -2)));
    sq_pushroottable(host.vm);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(host.vm, 1, SQTrue, SQTrue)));
    SQBool b = SQTrue;
    EXPECT_TRUE(SQ_FAILED(sq_getbool(host.vm, -1, &b)));
    sq_settop(host.vm, top);
}

TEST(SquirrelApi, MissingFunctionLeavesNoErrorText)
{
    Host host;
    sq_reseterror(host.vm);
    SQInteger top = sq_gettop(host.vm);
    EXPECT_FALSE(CallByName(host.vm, "not_defined_anywhere", {}, nullptr));
    EXPECT_EQ(sq_gettop(host.vm), top);
    sq_getlasterror(host.vm);
    EXPECT_EQ(sq_gettype(host.vm, -1), OT_NULL);
    sq_pop(host.vm, 1);
}

TEST(SquirrelApi, TypedGettersFollowTheHostConventions)
{
    Host host;
    sq_pushfloat(host.vm, -2.75f);
    sq_pushbool(host.vm, SQTrue);
    sq_pushstring(host.vm, "12", -1);
    SQInteger i = 0;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getinteger(host.vm, -3, &i)));
    EXPECT_EQ(i, -2); // float truncated toward zero
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getinteger(host.vm, -2, &i)));
    EXPECT_EQ(i, 1); // bool as 0/1
    EXPECT_TRUE(SQ_FAILED(sq_getinteger(host.vm, -1, &i)));
    SQFloat f = 0;
    EXPECT_TRUE(SQ_FAILED(sq_getfloat(host.vm, -2, &f)));
    const SQChar* s = nullptr;
    EXPECT_TRUE(SQ_FAILED(sq_getstring(host.vm, -3, &s)));
    SQBool b;
    EXPECT_TRUE(SQ_FAILED(sq_getbool(host.vm, -1, &b)));
    sq_pop(host.vm, 3);
}

// The host's run-time handler: error text, then one line per frame from level 1 on.
std::string g_report;

SQInteger TraceHandler(HSQUIRRELVM v)
{
    g_report.clear();
    const SQChar* err = nullptr;
    if (sq_gettop(v) >= 2 && SQ_SUCCEEDED(sq_getstring(v, 2, &err)))
        g_report += std::string("error: ") + err + "\n";
    g_report += "Stack trace:\n";
    SQStackInfos si;
    for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); level++)
    {
        char line[256];
        snprintf(line, sizeof(line), "[%d]: function [%s()] %s line [%d]\n", (int)level,
                 si.funcname ? si.funcname : "unknown_function",
                 si.source ? si.source : "unknown_source_file", (int)si.line);
        g_report += line;
    }
    return 0;
}

TEST(SquirrelApi, RuntimeErrorHandlerSeesTheFailingFrames)
{
    Host host;
    sq_newclosure(host.vm, TraceHandler, 0);
    sq_seterrorhandler(host.vm);
    EXPECT_FALSE(host.Run("function g() {\n"
                          "  local t = {};\n"
                          "  return t.missing;\n"
                          "}\n"
                          "function f() {\n"
                          "  local r = g();\n"
                          "  return r;\n"
                          "}\n"
                          "f();\n",
                          "stage.nut"));
    EXPECT_EQ(g_report, "error: the index 'missing' does not exist\n"
                        "Stack trace:\n"
                        "[1]: function [g()] stage.nut line [3]\n"
                        "[2]: function [f()] stage.nut line [6]\n"
                        "[3]: function [main()] stage.nut line [9]\n");
    EXPECT_EQ(host.LastError(), "the index 'missing' does not exist");

    // a non-string error gives no error line
    EXPECT_FALSE(host.Run("throw 42;", "num.nut"));
    EXPECT_EQ(g_report.rfind("Stack trace:\n", 0), 0u);
}

TEST(SquirrelApi, StandardHandlersWriteReportAndCompileErrorLine)
{
    Host host;
    EXPECT_FALSE(host.Run("local a = 1;\nfunction boom(x) { throw \"bad \" + x; }\nboom(a);\n", "std.nut"));
    EXPECT_NE(host.output.err.find("\nAN ERROR HAS OCCURED [bad 1]\n"), std::string::npos);
    EXPECT_NE(host.output.err.find("*FUNCTION [boom()] std.nut line [2]\n"), std::string::npos);
    EXPECT_NE(host.output.err.find("*FUNCTION [main()] std.nut line [3]\n"), std::string::npos);
    EXPECT_NE(host.output.err.find("[x] 1\n"), std::string::npos);
    host.output.err.clear();
    EXPECT_FALSE(host.Run("local x = 1;\nlocal y = ;\n", "bad.nut"));
    EXPECT_EQ(host.output.err.rfind("bad.nut line = (2) column = (", 0), 0u) << host.output.err;
    EXPECT_NE(host.output.err.find(") : error expression expected\n"), std::string::npos);
    EXPECT_EQ(host.output.out, "");
}

TEST(SquirrelApi, PrintAndErrorGoThroughTheHostFunctions)
{
    Host host;
    ASSERT_TRUE(host.Run("print(\"a%sb\"); error(\"to stderr\"); print(12); print(1.5);"));
    EXPECT_EQ(host.output.out, "a%sb121.5");
    EXPECT_EQ(host.output.err, "to stderr");
}

std::vector<std::string> g_compileErrors;

void CompileErrorSink(HSQUIRRELVM, const SQChar* desc, const SQChar* source, SQInteger line, SQInteger column)
{
    char buf[512];
    snprintf(buf, sizeof(buf), "%s:%d:%d: %s", source, (int)line, (int)column, desc);
    g_compileErrors.push_back(buf);
}

struct CompileCase
{
    const char* src;
    const char* expected; // "line:message"
};

TEST(SquirrelApi, CompileErrorsCarrySourceLineAndMessage)
{
    const CompileCase cases[] = {
        {"local a = 1\nlocal b = 2 local c = 3", "2:end of statement expected (; or lf)"},
        {"\n\nx = \"abc\ny\";", "3:newline in a constant"},
        {"/* never closed", "1:missing \"*/\" in comment"},
        {"local s = 'ab';", "1:constant too long"},
        {"a..b", "1:invalid token '..'"},
        {"function f(a = 1, b) {}", "1:expected '='"},
        {"\n\n\nbreak;", "4:'break' has to be in a loop block"},
        {"local x; x <- 1;", "1:can't 'create' a local slot"},
        {"enum E { a }\nlocal v = E.b;", "2:invalid constant [E.b]"},
        {"local v = 0x11112222333344445;", "1:too many digits for an Hex number"},
    };
    for (const auto& c : cases)
    {
        Host host;
        sq_setcompilererrorhandler(host.vm, CompileErrorSink);
        g_compileErrors.clear();
        std::string src = c.src;
        EXPECT_TRUE(
            SQ_FAILED(sq_compilebuffer(host.vm, src.data(), (SQInteger)src.size(), "unit.nut", SQTrue)));
        ASSERT_EQ(g_compileErrors.size(), 1u) << c.src;
        std::string got = g_compileErrors[0];
        std::string exp = c.expected;
        std::string line = exp.substr(0, exp.find(':'));
        std::string msg = exp.substr(exp.find(':') + 1);
        EXPECT_EQ(got.rfind("unit.nut:" + line + ":", 0), 0u) << got;
        EXPECT_EQ(got.substr(got.size() - msg.size()), msg) << got;
        EXPECT_EQ(host.LastError(), msg);
    }
}

TEST(SquirrelApi, ThreadsRunAndSuspendFromTheHost)
{
    Host host;
    ASSERT_TRUE(host.Run("function body(a) { local x = suspend(a * 2); return x + 1; }"));
    HSQUIRRELVM v = host.vm;
    HSQUIRRELVM t = sq_newthread(v, 256);
    ASSERT_NE(t, nullptr);
    sq_pushroottable(t);
    sq_pushstring(t, "body", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(t, -2)));
    sq_remove(t, -2);
    sq_pushroottable(t);
    sq_pushinteger(t, 5);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(t, 2, SQTrue, SQTrue)));
    EXPECT_EQ(sq_getvmstate(t), SQ_VMSTATE_SUSPENDED);
    SQInteger i = 0;
    sq_getinteger(t, -1, &i);
    EXPECT_EQ(i, 10);
    sq_pop(t, 1);
    sq_pushinteger(t, 41);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(t, SQTrue, SQTrue, SQTrue, SQFalse)));
    sq_getinteger(t, -1, &i);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(sq_getvmstate(t), SQ_VMSTATE_IDLE);
    sq_pop(v, 1); // the thread object
}

TEST(SquirrelApi, GeneratorResumedByTheHostThenByScripts)
{
    Host host;
    ASSERT_TRUE(host.Run("function gen() { yield 1; yield 2; yield 3; yield 4; } ::g <- gen();"));
    HSQUIRRELVM v = host.vm;
    SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushstring(v, "g", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_resume(v, SQTrue, SQTrue)));
    SQInteger i = 0;
    sq_getinteger(v, -1, &i);
    EXPECT_EQ(i, 1);
    sq_settop(v, top);
    // the frame the host resumed was the outermost of its run; resumed from a script it is not
    ASSERT_TRUE(host.Run("local s = \"\" + resume ::g; foreach (x in ::g) s += \",\" + x; print(s + \" \" + "
                         "::g.getstatus());"))
        << host.LastError();
    EXPECT_EQ(host.output.out, "2,3,4 dead");
    EXPECT_EQ(sq_gettop(v), top);
}

TEST(SquirrelApi, ParamChecksSetOnSuspendAndWakeupApply)
{
    Host host;
    HSQUIRRELVM v = host.vm;
    // suspend wants exactly one argument, wakeup a string
    sq_pushroottable(v);
    sq_pushstring(v, "suspend", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_setparamscheck(v, 2, nullptr)));
    sq_pop(v, 2);
    HSQUIRRELVM t = sq_newthread(v, 64);
    ASSERT_NE(t, nullptr);
    sq_pushstring(v, "wakeup", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_setparamscheck(v, 2, "vs")));
    sq_pop(v, 2);
    EXPECT_TRUE(host.Run("local t = newthread(function() { local a = suspend(1); local m = \"\";\n"
                         "  try { suspend(); } catch (e) { m = e; } return a + \"|\" + m; });\n"
                         "local r = t.call() + \";\"; try { t.wakeup(5); } catch (e) { r += e + \";\"; }\n"
                         "r += t.wakeup(\"x\"); print(r);"))
        << host.LastError();
    EXPECT_EQ(host.output.out,
              "1;parameter 1 has an invalid type 'integer' ; expected: 'string';x|wrong number "
              "of parameters");
}

TEST(SquirrelApi, ClassesAndInstancesFromTheHost)
{
    Host host;
    HSQUIRRELVM v = host.vm;
    sq_pushroottable(v);
    sq_pushstring(v, "Point", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newclass(v, SQFalse)));
    sq_pushstring(v, "x", -1);
    sq_pushinteger(v, 3);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse)));
    sq_pop(v, 1);
    ASSERT_TRUE(host.Run("local p = Point(); p.x += 4; print(p.x + \" \" + (p instanceof Point));"));
    EXPECT_EQ(host.output.out, "7 true");
}

} // namespace
