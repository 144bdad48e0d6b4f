// A script VM for tests: base, math and string libraries in the root table, output captured in memory.
#pragma once

#include "sqstdaux.h"
#include "sqstdmath.h"
#include "sqstdstring.h"
#include "squirrel.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sqtest
{

// Text captured from one VM. Host hands the address of its own Output to the VM as the shared
// foreign pointer, and the print callbacks cast that pointer back, so two Hosts do not mix their
// text. Neither string is cleared between runs: a second Run on the same Host appends to the first
// one's output.
struct Output
{
    std::string out;
    std::string err;
};

inline void AppendV(std::string& dst, const SQChar* fmt, va_list vl)
{
    // Measuring consumes the list it reads, so it works on a copy and vl is still unread for the
    // second pass.
    va_list copy;
    va_copy(copy, vl);
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0)
        return;
    // One byte more than the text, for the terminator that vsnprintf writes and append leaves out.
    std::vector<char> buf((size_t)n + 1);
    vsnprintf(buf.data(), buf.size(), fmt, vl);
    dst.append(buf.data(), (size_t)n);
}

inline void PrintOut(HSQUIRRELVM v, const SQChar* fmt, ...)
{
    auto* o = static_cast<Output*>(sq_getsharedforeignptr(v));
    va_list vl;
    va_start(vl, fmt);
    AppendV(o->out, fmt, vl);
    va_end(vl);
}

inline void PrintErr(HSQUIRRELVM v, const SQChar* fmt, ...)
{
    auto* o = static_cast<Output*>(sq_getsharedforeignptr(v));
    va_list vl;
    va_start(vl, fmt);
    AppendV(o->err, fmt, vl);
    va_end(vl);
}

// Owns a VM set up like the command-line host.
class Host
{
  public:
    Host()
    {
        vm = sq_open(1024);
        sq_setsharedforeignptr(vm, &output);
        sq_setprintfunc(vm, PrintOut, PrintErr);
        sq_pushroottable(vm);
        sqstd_register_mathlib(vm);
        sqstd_register_stringlib(vm);
        sq_pop(vm, 1);
        sqstd_seterrorhandlers(vm);
    }
    // The VM closes before the output member is destroyed, so the pointer it holds stays valid
    // until then.
    ~Host() { sq_close(vm); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Compiles and runs a script with the root table as this; false on a compile or run-time error.
    bool Run(const std::string& src, const std::string& name = "test.nut")
    {
        SQInteger top = sq_gettop(vm);
        bool ok = false;
        if (SQ_SUCCEEDED(sq_compilebuffer(vm, src.data(), (SQInteger)src.size(), name.c_str(), SQTrue)))
        {
            sq_pushroottable(vm);
            // The last SQTrue lets the installed error handler run, which is how stack traces
            // reach output.err.
            ok = SQ_SUCCEEDED(sq_call(vm, 1, SQFalse, SQTrue));
        }
        sq_settop(vm, top);
        return ok;
    }

    std::string LastError()
    {
        sq_getlasterror(vm);
        const SQChar* s = nullptr;
        std::string r = SQ_SUCCEEDED(sq_getstring(vm, -1, &s)) ? s : "<not a string>";
        // Popped only after r has copied the text, because s points into the string on the VM's
        // stack.
        sq_pop(vm, 1);
        return r;
    }

    HSQUIRRELVM vm;
    Output output;
};

inline bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::stringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

} // namespace sqtest
