// Reading script globals back in the Squirrel tests.
#pragma once

#include <string>

#include "squirrel.h"

namespace scripttest
{
// The root-table slot as text ("<missing>" when absent), read the way tostring() shows it.
inline std::string Global(HSQUIRRELVM vm, const char* name)
{
    SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    std::string text = "<missing>";
    if (SQ_FAILED(sq_get(vm, -2)))
    {
        text = "<missing>";
    }
    else if (sq_gettype(vm, -1) == OT_NULL)
    {
        text = "null";
    }
    else if (SQ_SUCCEEDED(sq_tostring(vm, -1)))
    {
        const SQChar* value = nullptr;
        sq_getstring(vm, -1, &value);
        text = value != nullptr ? value : "";
    }
    sq_settop(vm, top);
    return text;
}
} // namespace scripttest
