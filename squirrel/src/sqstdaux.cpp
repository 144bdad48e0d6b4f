// Standard error handlers: the uncaught-error report with call stack and locals, and the compile error line.
#include "sqstdaux.h"

#include "sqvm.h"

// Writes through the VM's error print function in two passes, first the frames and then the
// locals, and leaves the VM stack at its former height.
void sqstd_printcallstack(HSQUIRRELVM v)
{
    SQPRINTFUNCTION pf = sq_geterrorfunc(v);
    if (!pf)
        return;
    SQStackInfos si;
    SQInteger i;
    SQFloat f;
    const SQChar* s;
    SQInteger level = 1; // level 0 is this report itself
    const SQChar* name = nullptr;
    SQInteger seq = 0;
    pf(v, "\nCALLSTACK\n");
    while (SQ_SUCCEEDED(sq_stackinfos(v, level, &si)))
    {
        // Set anew for every frame, so one without a name or source prints "unknown" rather than
        // the strings of the frame before.
        const SQChar* fn = "unknown";
        const SQChar* src = "unknown";
        if (si.funcname)
            fn = si.funcname;
        if (si.source)
            src = si.source;
        pf(v, "*FUNCTION [%s()] %s line [%lld]\n", fn, src, si.line);
        level++;
    }
    pf(v, "\nLOCALS\n");
    // Unlike the frames, locals are read from level 0, and at most ten levels are shown. A level
    // without locals prints nothing.
    for (level = 0; level < 10; level++)
    {
        seq = 0;
        // On success sq_getlocal returns the name and pushes the value, which the switch then
        // reads at -1. Null means the level has no further locals and nothing was pushed.
        while ((name = sq_getlocal(v, (SQUnsignedInteger)level, (SQUnsignedInteger)seq)))
        {
            seq++;
            switch (sq_gettype(v, -1))
            {
            case OT_NULL:
                pf(v, "[%s] NULL\n", name);
                break;
            case OT_INTEGER:
                sq_getinteger(v, -1, &i);
                pf(v, "[%s] %lld\n", name, i);
                break;
            case OT_FLOAT:
                sq_getfloat(v, -1, &f);
                pf(v, "[%s] %.14g\n", name, (double)f);
                break;
            case OT_USERPOINTER:
                pf(v, "[%s] USERPOINTER\n", name);
                break;
            case OT_STRING:
                sq_getstring(v, -1, &s);
                pf(v, "[%s] \"%s\"\n", name, s);
                break;
            case OT_TABLE:
                pf(v, "[%s] TABLE\n", name);
                break;
            case OT_ARRAY:
                pf(v, "[%s] ARRAY\n", name);
                break;
            case OT_CLOSURE:
                pf(v, "[%s] CLOSURE\n", name);
                break;
            case OT_NATIVECLOSURE:
                pf(v, "[%s] NATIVECLOSURE\n", name);
                break;
            case OT_GENERATOR:
                pf(v, "[%s] GENERATOR\n", name);
                break;
            case OT_USERDATA:
                pf(v, "[%s] USERDATA\n", name);
                break;
            case OT_THREAD:
                pf(v, "[%s] THREAD\n", name);
                break;
            case OT_CLASS:
                pf(v, "[%s] CLASS\n", name);
                break;
            case OT_INSTANCE:
                pf(v, "[%s] INSTANCE\n", name);
                break;
            case OT_WEAKREF:
                pf(v, "[%s] WEAKREF\n", name);
                break;
            case OT_BOOL:
            {
                SQBool bval;
                sq_getbool(v, -1, &bval);
                pf(v, "[%s] %s\n", name, bval == SQTrue ? "true" : "false");
                break;
            }
            // A type without a case prints nothing but still reaches the pop below.
            default:
                break;
            }
            // Balances the push made by sq_getlocal; without it the stack would grow by one slot
            // per local.
            sq_pop(v, 1);
        }
    }
}

// Called by the VM as a native closure, with the environment object in slot 1 and the thrown value
// in slot 2.
static SQInteger sqstd_aux_printerror(HSQUIRRELVM v)
{
    SQPRINTFUNCTION pf = sq_geterrorfunc(v);
    if (pf)
    {
        const SQChar* sErr = nullptr;
        if (sq_gettop(v) >= 1)
        {
            // The stack height is tested before slot 2 is touched. Only strings are shown: after
            // throw 5 the report says [unknown].
            if (sq_gettop(v) >= 2 && sq_gettype(v, 2) == OT_STRING && SQ_SUCCEEDED(sq_getstring(v, 2, &sErr)))
                pf(v, "\nAN ERROR HAS OCCURED [%s]\n", sErr);
            else
                pf(v, "\nAN ERROR HAS OCCURED [unknown]\n");
            sqstd_printcallstack(v);
        }
    }
    return 0;
}

static void sqstd_compiler_error(HSQUIRRELVM v, const SQChar* sErr, const SQChar* sSource, SQInteger line,
                                 SQInteger column)
{
    SQPRINTFUNCTION pf = sq_geterrorfunc(v);
    if (pf)
        pf(v, "%s line = (%lld) column = (%lld) : error %s\n", sSource, line, column, sErr);
}

void sqstd_seterrorhandlers(HSQUIRRELVM v)
{
    sq_setcompilererrorhandler(v, sqstd_compiler_error);
    // sq_newclosure pushes the closure and sq_seterrorhandler pops it from the top, so nothing may
    // be pushed between them.
    sq_newclosure(v, sqstd_aux_printerror, 0);
    sq_seterrorhandler(v);
}
