// Feeds arbitrary text to the script compiler and runs whatever compiles under a work budget.
#include "sqstdmath.h"
#include "sqstdstring.h"
#include "squirrel.h"

#include <cstddef>
#include <cstdint>

// Gives each input its own virtual machine with the math and string libraries, whose print and
// error output is dropped here.
static void DiscardOutput(HSQUIRRELVM, const SQChar*, ...) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    HSQUIRRELVM v = sq_open(1024);
    if (!v)
        return 0;
    sq_setprintfunc(v, DiscardOutput, DiscardOutput);
    sq_pushroottable(v);
    sqstd_register_mathlib(v);
    sqstd_register_stringlib(v);
    sq_pop(v, 1);
    sq_setinstructionlimit(v, 20000);
    if (SQ_SUCCEEDED(
            sq_compilebuffer(v, reinterpret_cast<const SQChar*>(data), (SQInteger)size, "fuzz", SQFalse)))
    {
        // The root table is the call's 'this' argument. sq_call removes it but leaves the compiled
        // closure, which the pop below takes off.
        sq_pushroottable(v);
        sq_call(v, 1, SQFalse, SQFalse);
        sq_pop(v, 1);
    }
    sq_close(v);
    return 0;
}
