// Reading native-function arguments by stack position. Positions from the front start at 2 (1 is the
// environment object); negative positions count back from the last argument. A position outside the call's
// own frame reads as missing, so a short call never reaches into the caller's stack.
#pragma once

#include "squirrel.h"

namespace scriptargs
{
inline bool Exists(HSQUIRRELVM vm, SQInteger index)
{
    SQInteger top = sq_gettop(vm);
    return index > 0 ? index <= top : (index < 0 && -index <= top);
}

// Integers also take floats (truncated) and booleans (0 or 1).
inline bool Integer(HSQUIRRELVM vm, SQInteger index, SQInteger* value)
{
    return Exists(vm, index) && SQ_SUCCEEDED(sq_getinteger(vm, index, value));
}

inline bool Int(HSQUIRRELVM vm, SQInteger index, int* value)
{
    SQInteger wide = 0;
    if (!Integer(vm, index, &wide))
    {
        return false;
    }
    *value = (int)wide;
    return true;
}

// Floats also take integers.
inline bool Float(HSQUIRRELVM vm, SQInteger index, SQFloat* value)
{
    return Exists(vm, index) && SQ_SUCCEEDED(sq_getfloat(vm, index, value));
}

inline bool Bool(HSQUIRRELVM vm, SQInteger index, bool* value)
{
    SQBool flag = SQFalse;
    if (!Exists(vm, index) || SQ_FAILED(sq_getbool(vm, index, &flag)))
    {
        return false;
    }
    *value = flag != SQFalse;
    return true;
}

inline bool String(HSQUIRRELVM vm, SQInteger index, const SQChar** text)
{
    return Exists(vm, index) && SQ_SUCCEEDED(sq_getstring(vm, index, text));
}

// One reader per value type, so that a run of arguments reads by the types of its destinations.
inline bool One(HSQUIRRELVM vm, SQInteger index, SQInteger* value)
{
    return Integer(vm, index, value);
}

inline bool One(HSQUIRRELVM vm, SQInteger index, int* value)
{
    return Int(vm, index, value);
}

inline bool One(HSQUIRRELVM vm, SQInteger index, SQFloat* value)
{
    return Float(vm, index, value);
}

inline bool One(HSQUIRRELVM vm, SQInteger index, bool* value)
{
    return Bool(vm, index, value);
}

inline bool One(HSQUIRRELVM vm, SQInteger index, const SQChar** value)
{
    return String(vm, index, value);
}

// Arguments at consecutive positions from first on (-3 reads -3, -2, -1); stops at the first that cannot
// be read.
template <typename... Values> bool Run(HSQUIRRELVM vm, SQInteger first, Values*... values)
{
    SQInteger index = first;
    return (One(vm, index++, values) && ...);
}
} // namespace scriptargs
