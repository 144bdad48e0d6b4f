// Command-line host: runs one script with the base, math and string libraries in the root table.
#include "sqstdaux.h"
#include "sqstdmath.h"
#include "sqstdstring.h"
#include "squirrel.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Loads the script named by the first argument, compiles and calls it in a fresh VM, and turns the
// outcome into the exit status: 0 for success, 1 for a compile or run error, 2 for a missing
// argument or unreadable file, 3 when no VM opens.
static void PrintToStdout(HSQUIRRELVM, const SQChar* fmt, ...)
{
    va_list vl;
    va_start(vl, fmt);
    vfprintf(stdout, fmt, vl);
    va_end(vl);
}

static void PrintToStderr(HSQUIRRELVM, const SQChar* fmt, ...)
{
    va_list vl;
    va_start(vl, fmt);
    vfprintf(stderr, fmt, vl);
    va_end(vl);
}

static bool ReadFile(const char* path, std::string& out)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        out.append(buf, n);
    fclose(f);
    return true;
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: sqrun FILE.nut [args...]\n");
        return 2;
    }
    std::string src;
    if (!ReadFile(argv[1], src))
    {
        fprintf(stderr, "sqrun: cannot read '%s'\n", argv[1]);
        return 2;
    }
    HSQUIRRELVM v = sq_open(1024);
    if (!v)
        return 3;
    sq_setprintfunc(v, PrintToStdout, PrintToStderr);
    sq_pushroottable(v);
    sqstd_register_mathlib(v);
    sqstd_register_stringlib(v);
    sq_pop(v, 1);
    sqstd_seterrorhandlers(v);
    int rc = 0;
    if (SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), argv[1], SQTrue)))
    {
        sq_pushroottable(v);
        for (int i = 2; i < argc; i++)
            sq_pushstring(v, argv[i], -1);
        // The root table pushed first is the script's this and counts as a parameter: "sqrun a.nut
        // x y" has argc 4 and passes 3, the table, x and y.
        if (SQ_FAILED(sq_call(v, argc - 1, SQFalse, SQTrue)))
            rc = 1;
        // The call removes its parameters but leaves the compiled closure, popped here.
        sq_pop(v, 1);
    }
    else
    {
        const SQChar* err = "unknown";
        sq_getlasterror(v);
        // err keeps "unknown" if the error is not a string; otherwise it points into the string on
        // the stack, so the pop comes after printing.
        sq_getstring(v, -1, &err);
        printf("Error [%s]\n", err);
        sq_pop(v, 1);
        rc = 1;
    }
    fflush(stdout);
    sq_close(v);
    return rc;
}
