// Native code calling script functions by name with fixed argument lists.
#include "ScriptSupport.h"
#include "scripting/SquirrelManager.h"

namespace
{
// Lets native code run a script function by name and get back nothing, a bool or a string map. The
// public wrappers pack their parameters into CallArgument arrays and hand them to Call, which
// looks the function up in the VM's root table, pushes the arguments, runs it and reads the result
// in the requested form. PushVector and ReadTable convert the compound values. All of this happens
// on the VM's stack, so Call notes the stack height before it pushes anything and restores it at
// the end.
void PushVector(HSQUIRRELVM vm, const Vector3& vector)
{
    sq_newarray(vm, 0);
    sq_pushfloat(vm, vector.x);
    // The value is on top and the array just below it. The append pops the value, which leaves the
    // array on top again, so the same index works for each component.
    sq_arrayappend(vm, -2);
    sq_pushfloat(vm, vector.y);
    sq_arrayappend(vm, -2);
    sq_pushfloat(vm, vector.z);
    sq_arrayappend(vm, -2);
}

void ReadTable(HSQUIRRELVM vm, StringMap* map)
{
    // Anything but a table leaves the map as it was.
    if (sq_gettype(vm, -1) != OT_TABLE)
    {
        return;
    }
    // The null is the starting iterator. It sits above the table, which is why sq_next finds the
    // table at -2; each step then pushes a key and a value on top.
    sq_pushnull(vm);
    while (SQ_SUCCEEDED(sq_next(vm, -2)))
    {
        const SQChar* key = nullptr;
        // Entries with other key types, such as the integer keys of a table used as a list, are
        // passed over. The value is at -1 and its key at -2.
        if (sq_gettype(vm, -2) == OT_STRING && SQ_SUCCEEDED(sq_getstring(vm, -2, &key)))
        {
            String text;
            bool keep = true;
            switch (sq_gettype(vm, -1))
            {
            case OT_BOOL:
            {
                SQBool value = SQFalse;
                sq_getbool(vm, -1, &value);
                text.Assign(value ? "true" : "false");
                break;
            }
            case OT_INTEGER:
            {
                SQInteger value = 0;
                sq_getinteger(vm, -1, &value);
                // Keeps the low 32 bits, so that the argument matches %d: with 64-bit script
                // integers, 4294967297 becomes "1".
                text.AssignFormat("%d", (int)(int32_t)(uint32_t)(uint64_t)value);
                break;
            }
            case OT_FLOAT:
            {
                SQFloat value = 0.0f;
                sq_getfloat(vm, -1, &value);
                // %g keeps six significant digits: 0.5 gives "0.5", while 1234567.0 gives
                // "1.23457e+06".
                text.AssignFormat("%g", (double)value);
                break;
            }
            case OT_STRING:
            {
                const SQChar* value = nullptr;
                sq_getstring(vm, -1, &value);
                text.Assign(value);
                break;
            }
            default:
                // Nulls, nested tables, arrays and functions have no text form here, so their keys
                // are left out instead of being stored with an empty string.
                keep = false;
                break;
            }
            if (keep)
            {
                map->GetValue(key) = text;
            }
        }
        // Removes the key and value but leaves the iterator, which the next sq_next needs on top.
        sq_pop(vm, 2);
    }
    // Removes the iterator, so the table is on top again as it was on entry.
    sq_pop(vm, 1);
}
} // namespace

bool SquirrelManager::Call(HSQUIRRELVM vm, const char* name, const CallArgument* arguments, int count,
                           CallResult result, StringMap* table)
{
    // The answer for a call that yields no usable bool: false for the strict kind, true for the
    // others.
    bool answer = result != CALL_RESULT_BOOL_STRICT;
    if (vm == nullptr)
    {
        return answer;
    }
    // Lives until this function returns, so it spans both the script's run and the reading of its
    // result. HasFailed below relies on it still being in place.
    SquirrelManager::Entry entry(vm, nullptr, name);
    if (entry.Skip())
    {
        // Switched off: its one report has been given.
        return result != CALL_RESULT_BOOL_STRICT && answer;
    }
    // Taken before the first push, so that one sq_settop at the end clears up whichever path was
    // followed.
    SQInteger top = sq_gettop(vm);
    // An error text left from an earlier failure must not be reported as this call's reason.
    sq_reseterror(vm);
    sq_pushroottable(vm);
    if (name != nullptr)
    {
        sq_pushstring(vm, name, -1);
    }
    else
    {
        sq_pushnull(vm);
    }
    bool called = false;
    if (SQ_SUCCEEDED(sq_get(vm, -2)))
    {
        // Squirrel passes the calling object as a hidden first argument; here the script function
        // gets the root table as its "this".
        sq_pushroottable(vm);
        for (int i = 0; i < count; ++i)
        {
            const CallArgument& argument = arguments[i];
            switch (argument.kind)
            {
            case 'i':
                sq_pushinteger(vm, (SQInteger)argument.integer);
                break;
            case 'f':
                sq_pushfloat(vm, argument.number);
                break;
            case 's':
                if (argument.text != nullptr)
                {
                    sq_pushstring(vm, argument.text, -1);
                }
                else
                {
                    // A null text reaches the script as null, which it can tell from an empty
                    // string.
                    sq_pushnull(vm);
                }
                break;
            // Vector arguments, marked 'v', arrive here, as would any other letter, so the vector
            // pointer must be set.
            default:
                PushVector(vm, *argument.vector);
                break;
            }
        }
        // The extra one counts the "this" object: two arguments make a count of 3. On success the
        // return value is left on top, above the function.
        called = SQ_SUCCEEDED(sq_call(vm, count + 1, SQTrue, SQTrue));
    }
    // A spent budget is reported once, by the entry that set it.
    const bool spent = HasFailed(vm);
    if (!called && !spent)
    {
        sq_getlasterror(vm);
        const SQChar* error = nullptr;
        if (sq_gettype(vm, -1) == OT_STRING && SQ_SUCCEEDED(sq_getstring(vm, -1, &error)))
        {
            SCRIPT_REPORT(1, "Squirrel Script error : %s", error);
        }
        else
        {
            SCRIPT_REPORT(1, "Squirrel Script error: unable to get error string");
        }
        sq_poptop(vm);
    }
    else if (called)
    {
        switch (result)
        {
        case CALL_RESULT_BOOL_DEFAULT_TRUE:
        {
            // A function that returns nothing yields null, and the answer stays true. Only a real
            // bool false turns it to false; an integer 0 does not.
            SQBool value = SQTrue;
            if (sq_gettype(vm, -1) == OT_BOOL && SQ_SUCCEEDED(sq_getbool(vm, -1, &value)))
            {
                answer = value != SQFalse;
            }
            break;
        }
        case CALL_RESULT_BOOL_STRICT:
        {
            SQBool value = SQFalse;
            if (sq_gettype(vm, -1) == OT_BOOL && SQ_SUCCEEDED(sq_getbool(vm, -1, &value)))
            {
                answer = value != SQFalse;
            }
            else
            {
                // A return value of another type counts as a failed call, which brings on the
                // report below.
                called = false;
            }
            break;
        }
        case CALL_RESULT_TABLE:
            ReadTable(vm, table);
            break;
        default:
            break;
        }
    }
    // A strict call whose function is missing or throws gets this line in addition to the error
    // above. A spent budget gets neither, and the answer is still the false set at the start.
    if (result == CALL_RESULT_BOOL_STRICT && !called && !spent)
    {
        SCRIPT_REPORT(1, "Unable to get '%s' return value.", name != nullptr ? name : "");
        answer = false;
    }
    sq_settop(vm, top);
    return answer;
}

void SquirrelManager::CallFunction(HSQUIRRELVM vm, const char* name)
{
    Call(vm, name, nullptr, 0, CALL_RESULT_NONE, nullptr);
}

void SquirrelManager::CallFunctionWithString(HSQUIRRELVM vm, const char* name, const char* text)
{
    // The fields are kind, integer, number, text and vector. Call reads just the one that the kind
    // selects; the rest are fillers.
    CallArgument arguments[] = {{'s', 0, 0.0f, text, nullptr}};
    Call(vm, name, arguments, 1, CALL_RESULT_NONE, nullptr);
}

void SquirrelManager::CallFunctionWithStrings(HSQUIRRELVM vm, const char* name, const char* first,
                                              const char* second)
{
    CallArgument arguments[] = {{'s', 0, 0.0f, first, nullptr}, {'s', 0, 0.0f, second, nullptr}};
    Call(vm, name, arguments, 2, CALL_RESULT_NONE, nullptr);
}

void SquirrelManager::CallFunctionWithFloat(HSQUIRRELVM vm, const char* name, float value)
{
    CallArgument arguments[] = {{'f', 0, value, nullptr, nullptr}};
    Call(vm, name, arguments, 1, CALL_RESULT_NONE, nullptr);
}

void SquirrelManager::CallFunctionWithInteger(HSQUIRRELVM vm, const char* name, int value)
{
    CallArgument arguments[] = {{'i', value, 0.0f, nullptr, nullptr}};
    Call(vm, name, arguments, 1, CALL_RESULT_NONE, nullptr);
}

void SquirrelManager::CallFunctionWithIntegerAndFloat(HSQUIRRELVM vm, const char* name, int first,
                                                      float second)
{
    CallArgument arguments[] = {{'i', first, 0.0f, nullptr, nullptr}, {'f', 0, second, nullptr, nullptr}};
    Call(vm, name, arguments, 2, CALL_RESULT_NONE, nullptr);
}

void SquirrelManager::CallFunctionWithIntegers(HSQUIRRELVM vm, const char* name, int first, int second)
{
    CallArgument arguments[] = {{'i', first, 0.0f, nullptr, nullptr}, {'i', second, 0.0f, nullptr, nullptr}};
    Call(vm, name, arguments, 2, CALL_RESULT_NONE, nullptr);
}

bool SquirrelManager::CallFunctionWithIntegersReturningBool(HSQUIRRELVM vm, const char* name, int first,
                                                            int second)
{
    CallArgument arguments[] = {{'i', first, 0.0f, nullptr, nullptr}, {'i', second, 0.0f, nullptr, nullptr}};
    // Also true when the VM is null or the function is missing or fails, so a script has to return
    // false explicitly to refuse.
    return Call(vm, name, arguments, 2, CALL_RESULT_BOOL_DEFAULT_TRUE, nullptr);
}

void SquirrelManager::CallFunctionWithIntegersAndString(HSQUIRRELVM vm, const char* name, int first,
                                                        int second, const char* text)
{
    CallArgument arguments[] = {{'i', first, 0.0f, nullptr, nullptr},
                                {'i', second, 0.0f, nullptr, nullptr},
                                {'s', 0, 0.0f, text, nullptr}};
    Call(vm, name, arguments, 3, CALL_RESULT_NONE, nullptr);
}

void SquirrelManager::CallFunctionWithIntegersAndFloat(HSQUIRRELVM vm, const char* name, int first,
                                                       int second, float value)
{
    CallArgument arguments[] = {{'i', first, 0.0f, nullptr, nullptr},
                                {'i', second, 0.0f, nullptr, nullptr},
                                {'f', 0, value, nullptr, nullptr}};
    Call(vm, name, arguments, 3, CALL_RESULT_NONE, nullptr);
}

void SquirrelManager::CallFunctionWithIntegersFloatAndInteger(HSQUIRRELVM vm, const char* name, int first,
                                                              int second, float value, int third)
{
    CallArgument arguments[] = {{'i', first, 0.0f, nullptr, nullptr},
                                {'i', second, 0.0f, nullptr, nullptr},
                                {'f', 0, value, nullptr, nullptr},
                                {'i', third, 0.0f, nullptr, nullptr}};
    // The script sees the values in the order of the array: first, second, value, third.
    Call(vm, name, arguments, 4, CALL_RESULT_NONE, nullptr);
}

void SquirrelManager::CallFunctionWithFloatsAndIntegers(HSQUIRRELVM vm, const char* name, float first,
                                                        float second, int third, int fourth)
{
    CallArgument arguments[] = {{'f', 0, first, nullptr, nullptr},
                                {'f', 0, second, nullptr, nullptr},
                                {'i', third, 0.0f, nullptr, nullptr},
                                {'i', fourth, 0.0f, nullptr, nullptr}};
    Call(vm, name, arguments, 4, CALL_RESULT_NONE, nullptr);
}

void SquirrelManager::CallFunctionWithIntegerAndVectors(HSQUIRRELVM vm, const char* name, int value,
                                                        const Vector3& first, const Vector3& second)
{
    // Holds the addresses of the caller's vectors, which is enough because Call finishes before
    // this function returns. Each reaches the script as a new three-element array in x, y, z
    // order.
    CallArgument arguments[] = {{'i', value, 0.0f, nullptr, nullptr},
                                {'v', 0, 0.0f, nullptr, &first},
                                {'v', 0, 0.0f, nullptr, &second}};
    Call(vm, name, arguments, 3, CALL_RESULT_NONE, nullptr);
}

bool SquirrelManager::CallFunctionReturningBool(HSQUIRRELVM vm, const char* name)
{
    // False can mean the script's own answer or a call that failed; the return value does not tell
    // them apart.
    return Call(vm, name, nullptr, 0, CALL_RESULT_BOOL_STRICT, nullptr);
}

StringMap SquirrelManager::CallFunctionReturningTable(HSQUIRRELVM vm, const char* name)
{
    // Stays empty when the function is missing, fails or returns something other than a table.
    StringMap map;
    Call(vm, name, nullptr, 0, CALL_RESULT_TABLE, &map);
    return map;
}
