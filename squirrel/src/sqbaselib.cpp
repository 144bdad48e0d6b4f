// Base library: global functions and the built-in methods of every type.
#include "sqvm.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

// Implements the native functions that scripts see: globals for the root table, and the built-in
// methods of tables, arrays, strings, numbers, closures, generators, threads, classes, instances
// and weak references. A function finds its receiver or environment at stack index 1 with the
// arguments above it, and typically returns 1 for a pushed result, 0 for none, or an error.
// SQRegFunction arrays pair the functions with a parameter count and a typemask; sq_base_register
// installs the globals, while CreateDefaultDelegate turns a method array into a delegate table.
// Many functions index from the stack top, so they depend on the parameter counts in those arrays.
bool CompileTypemask(std::vector<SQInteger>& res, const SQChar* typemask)
{
    // Collects the alternatives of one parameter until its entry is pushed. For "n|b" the float,
    // integer and bool bits gather here and become a single entry; "c x|y|t" gives two entries,
    // the second accepting three types.
    SQInteger mask = 0;
    const char* t = typemask;
    while (*t)
    {
        switch (*t)
        {
        // Blanks separate parameters for readability and add no entry. They may not stand before a
        // '|': in "t |o" the table entry is already pushed when the blank is seen, and the '|'
        // then falls into the default case and fails.
        case ' ':
            t++;
            continue;
        case 'o':
            mask |= _RT_NULL;
            break;
        case 'i':
            mask |= _RT_INTEGER;
            break;
        case 'f':
            mask |= _RT_FLOAT;
            break;
        case 'n':
            mask |= (_RT_FLOAT | _RT_INTEGER);
            break;
        case 's':
            mask |= _RT_STRING;
            break;
        case 't':
            mask |= _RT_TABLE;
            break;
        case 'a':
            mask |= _RT_ARRAY;
            break;
        case 'u':
            mask |= _RT_USERDATA;
            break;
        case 'c':
            mask |= (_RT_CLOSURE | _RT_NATIVECLOSURE);
            break;
        case 'b':
            mask |= _RT_BOOL;
            break;
        case 'g':
            mask |= _RT_GENERATOR;
            break;
        case 'p':
            mask |= _RT_USERPOINTER;
            break;
        case 'v':
            mask |= _RT_THREAD;
            break;
        case 'x':
            mask |= _RT_INSTANCE;
            break;
        case 'y':
            mask |= _RT_CLASS;
            break;
        case 'r':
            mask |= _RT_WEAKREF;
            break;
        // Any type is stored as -1, all bits set. This case pushes its own entry and skips the
        // code after the switch, so a '.' can't be combined with '|'.
        case '.':
            res.push_back(-1);
            t++;
            mask = 0;
            continue;
        // Entries pushed before the bad character stay in res, so a caller that gets false holds a
        // partial list.
        default:
            return false;
        }
        t++;
        // A '|' joins the next letter to the current parameter: mask is kept and nothing is pushed
        // yet. A typemask that ends right after '|' is rejected because the alternative is absent.
        if (*t == '|')
        {
            t++;
            if (*t == 0)
                return false;
            continue;
        }
        res.push_back(mask);
        mask = 0;
    }
    return true;
}

// Declared ahead of its definition because CreateDefaultDelegate compares function pointers with
// it.
static SQInteger thread_wakeup(HSQUIRRELVM v);

// Builds a table of native closures from an array that ends with a null name. The returned pointer
// holds the table, and each closure is stored under the same name that it carries itself.
SQObjectPtr CreateDefaultDelegate(SQSharedState* ss, const SQRegFunction* funcz)
{
    SQTable* t = SQTable::Create(ss, 0);
    // Takes a reference at once, so the table is owned while the closures and strings below are
    // allocated.
    SQObjectPtr ret(t);
    for (SQInteger i = 0; funcz[i].name; i++)
    {
        SQNativeClosure* nc = SQNativeClosure::Create(ss, funcz[i].f, 0);
        // Owns the new closure until the table slot takes its own reference.
        SQObjectPtr ncp(nc);
        nc->_nparamscheck = funcz[i].nparamscheck;
        nc->_name = SQStr(ss, funcz[i].name);
        // A null typemask leaves _typecheck empty, which closure_getinfos later reports as a null
        // "typecheck".
        if (funcz[i].typemask)
            CompileTypemask(nc->_typecheck, funcz[i].typemask);
        // Recognised by function pointer, not by name, so the mark follows thread_wakeup even if
        // its entry is renamed. sq_base_register marks base_suspend in the same manner.
        if (funcz[i].f == thread_wakeup)
            nc->_switch = SQNativeClosure::eWakeup;
        t->NewSlot(SQObjectPtr(SQStr(ss, funcz[i].name)), ncp);
    }
    return ret;
}

// ---------------------------------------------------------------------------------------------
// globals

static bool str2num(const SQChar* s, SQObjectPtr& res, SQInteger base)
{
    char* end;
    const SQChar* e = s;
    // In high bases 'e' can be a digit instead of an exponent mark. "1e3" is the float 1000.0 in
    // base 10 but the integer 483 in base 16.
    bool iseintbase = base > 13;
    bool isfloat = false;
    SQChar c;
    while ((c = *e) != '\0')
    {
        // A '.' selects the float path in any base. The scan covers the whole text, so a '.' or
        // exponent letter behind the number counts too.
        if (c == '.' || (!iseintbase && (c == 'E' || c == 'e')))
        {
            isfloat = true;
            break;
        }
        e++;
    }
    if (isfloat)
    {
        // The float path doesn't use base.
        SQFloat r = SQFloat(strtod(s, &end));
        if (s == end)
            return false;
        res = r;
    }
    else
    {
        // strtoll accepts 0 and 2 to 36. With 0 it picks the base from the prefix, so "0x10" gives
        // 16 and "010" gives 8.
        if (base != 0 && (base < 2 || base > 36))
            return false;
        errno = 0;
        SQInteger r = SQInteger(strtoll(s, &end, (int)base));
        // end still at s means that strtoll consumed nothing, as with empty text; without this
        // test such input would be taken for 0.
        if (s == end)
            return false;
        res = r;
    }
    return true;
}

static SQInteger base_dummy(HSQUIRRELVM)
{
    return 0;
}

static SQInteger base_collectgarbage(HSQUIRRELVM v)
{
    sq_pushinteger(v, sq_collectgarbage(v));
    return 1;
}

static SQInteger base_resurectureachable(HSQUIRRELVM v)
{
    sq_resurrectunreachable(v);
    return 1;
}

static SQInteger base_getroottable(HSQUIRRELVM v)
{
    v->Push(v->_roottable);
    return 1;
}

static SQInteger base_getconsttable(HSQUIRRELVM v)
{
    v->Push(v->_ss->_consts);
    return 1;
}

static SQInteger base_setroottable(HSQUIRRELVM v)
{
    // Keeps the current table before sq_setroottable replaces it, because the script gets the
    // previous root table as the result. The reference also keeps that table alive once the VM has
    // let go of it.
    SQObjectPtr o = v->_roottable;
    if (SQ_FAILED(sq_setroottable(v)))
        return SQ_ERROR;
    v->Push(o);
    return 1;
}

static SQInteger base_setconsttable(HSQUIRRELVM v)
{
    // The constants table belongs to the shared state, not to this VM, so the replacement is seen
    // by every VM that uses the same _ss. The previous table is held here and returned.
    SQObjectPtr o = v->_ss->_consts;
    if (SQ_FAILED(sq_setconsttable(v)))
        return SQ_ERROR;
    v->Push(o);
    return 1;
}

static SQInteger base_seterrorhandler(HSQUIRRELVM v)
{
    sq_seterrorhandler(v);
    return 0;
}

static SQInteger base_setdebughook(HSQUIRRELVM v)
{
    sq_setdebughook(v);
    return 0;
}

static SQInteger base_enabledebuginfo(HSQUIRRELVM v)
{
    SQObjectPtr& o = stack_get(v, 2);
    // Any value is accepted and reduced to a flag through IsFalse.
    sq_enabledebuginfo(v, IsFalse(o) ? SQFalse : SQTrue);
    return 0;
}

// Leaves a table with the slots "func", "src", "line" and "locals" on the stack of v and returns
// 1, or returns 0 with no table when sq_stackinfos finds no such level. v may be another thread
// than the running one: thread_getstackinfos passes the inspected thread and moves the table over
// afterwards.
static SQInteger __getcallstackinfos(HSQUIRRELVM v, SQInteger level)
{
    SQStackInfos si;
    SQInteger seq = 0;
    const SQChar* name = nullptr;
    if (SQ_SUCCEEDED(sq_stackinfos(v, level, &si)))
    {
        // Stand in for a function name or source that the stack info gives as null, since
        // sq_pushstring below needs text for the slot.
        const SQChar* fn = "unknown";
        const SQChar* src = "unknown";
        if (si.funcname)
            fn = si.funcname;
        if (si.source)
            src = si.source;
        sq_newtable(v);
        sq_pushstring(v, "func", -1);
        sq_pushstring(v, fn, -1);
        // With key and value on top, the table under them is at -3. sq_newslot takes both off, so
        // the table is on top again for the next slot.
        sq_newslot(v, -3, SQFalse);
        sq_pushstring(v, "src", -1);
        sq_pushstring(v, src, -1);
        sq_newslot(v, -3, SQFalse);
        sq_pushstring(v, "line", -1);
        sq_pushinteger(v, si.line);
        sq_newslot(v, -3, SQFalse);
        // This key stays on the stack below the inner table while the locals are collected; the
        // sq_newslot after the loop then uses the two as key and value for the outer table.
        sq_pushstring(v, "locals", -1);
        sq_newtable(v);
        seq = 0;
        // sq_getlocal pushes the value of the local and returns its name, or returns null past the
        // last one, which ends the loop.
        while ((name = sq_getlocal(v, (SQUnsignedInteger)level, (SQUnsignedInteger)seq)))
        {
            sq_pushstring(v, name, -1);
            // The value lies under its name, but a slot needs the key first, so the value is
            // copied on top. The stack is then locals table, value, name, value, which puts the
            // table at -4.
            sq_push(v, -2);
            sq_newslot(v, -4, SQFalse);
            // Removes the value that sq_getlocal pushed; sq_newslot consumed just the name and the
            // copy. Without this the next round would find the table at the wrong index.
            sq_pop(v, 1);
            seq++;
        }
        sq_newslot(v, -3, SQFalse);
        return 1;
    }
    return 0;
}

static SQInteger base_getstackinfos(HSQUIRRELVM v)
{
    SQInteger level;
    // The level is on top because the function is registered with exactly two parameters and a
    // numeric typemask.
    sq_getinteger(v, -1, &level);
    return __getcallstackinfos(v, level);
}

static SQInteger base_assert(HSQUIRRELVM v)
{
    if (IsFalse(stack_get(v, 2)))
        return sq_throwerror(v, "assertion failed");
    return 0;
}

static SQInteger base_print(HSQUIRRELVM v)
{
    // sq_tostring pushes the converted text and leaves the argument as it is, so the text is read
    // at -1.
    if (SQ_SUCCEEDED(sq_tostring(v, 2)))
    {
        const SQChar* str;
        if (SQ_SUCCEEDED(sq_getstring(v, -1, &str)))
        {
            // The text goes through "%s", so percent signs in it are printed as they are. With no
            // print function set, the call succeeds and prints nothing.
            if (v->_ss->_printfunc)
                v->_ss->_printfunc(v, "%s", str);
            return 0;
        }
    }
    return SQ_ERROR;
}

static SQInteger base_error(HSQUIRRELVM v)
{
    if (SQ_SUCCEEDED(sq_tostring(v, 2)))
    {
        const SQChar* str;
        if (SQ_SUCCEEDED(sq_getstring(v, -1, &str)))
        {
            // Same path as base_print, but to the error output function of the shared state.
            if (v->_ss->_errorfunc)
                v->_ss->_errorfunc(v, "%s", str);
            return 0;
        }
    }
    return SQ_ERROR;
}

static SQInteger base_compilestring(HSQUIRRELVM v)
{
    SQInteger nargs = sq_gettop(v);
    // The name used for the compiled source when the script passes none as second argument.
    const SQChar *src = nullptr, *name = "unnamedbuffer";
    SQInteger size;
    sq_getstring(v, 2, &src);
    // The length is taken from the string object, so compilation doesn't depend on a terminating
    // zero.
    size = sq_getsize(v, 2);
    if (nargs > 2)
        sq_getstring(v, 3, &name);
    // On success the compiled closure is on top of the stack and becomes the result.
    if (SQ_SUCCEEDED(sq_compilebuffer(v, src, size, name, SQFalse)))
        return 1;
    return SQ_ERROR;
}

// Creates a thread whose stack holds the given closure as its lowest value. thread_call and
// thread_result rely on this layout: they cut the stack back to size 1 so that the closure is
// there for another call.
static SQInteger base_newthread(HSQUIRRELVM v)
{
    SQObjectPtr& func = stack_get(v, 2);
    SQInteger stksize = 64;
    // Charged before the thread is created, so an exhausted budget allocates nothing. The amount
    // equals the requested stack size.
    if (!v->ChargeBudget(64))
        return SQ_ERROR;
    // The stack is raised to the VM's minimum overhead plus two slots if the requested size is
    // smaller.
    HSQUIRRELVM newv = sq_newthread(v, (stksize < MIN_STACK_OVERHEAD + 2) ? MIN_STACK_OVERHEAD + 2 : stksize);
    if (!newv)
        return sq_throwerror(v, "cannot create thread");
    // sq_newthread has pushed the thread on v, so the closure that was on top is now at -2.
    sq_move(newv, v, -2);
    (void)func;
    return 1;
}

// The closure for this function is marked eSuspend in sq_base_register.
static SQInteger base_suspend(HSQUIRRELVM v)
{
    return sq_suspendvm(v);
}

static SQInteger base_array(HSQUIRRELVM v)
{
    SQInteger size = tointeger(stack_get(v, 2));
    if (size < 0)
        return sq_throwerror(v, "negative size");
    // Both limits are tested before the budget and the allocation, so an excessive size costs
    // nothing and creates nothing.
    if (size > SQ_MAX_CONTAINER_SIZE)
        return sq_throwerror(v, "not enough memory");
    // One unit for each full 256 elements: 1000 elements cost 3, and fewer than 256 cost 0.
    if (!v->ChargeBudget(size / 256))
        return SQ_ERROR;
    SQArray* a = SQArray::Create(v->_ss, size);
    SQObjectPtr ap(a);
    if (sq_gettop(v) > 2)
    {
        // Each element gets the same value. With a table or array as filler, all elements refer to
        // that one object, and a change through one is seen through the others.
        SQObjectPtr fill = stack_get(v, 3);
        for (auto& e : a->_values)
            e = fill;
    }
    v->Push(ap);
    return 1;
}

static SQInteger base_type(HSQUIRRELVM v)
{
    SQObjectPtr& o = stack_get(v, 2);
    v->Push(SQObjectPtr(SQStr(v->_ss, SQTypeName(sqtype(o)))));
    return 1;
}

static SQInteger base_callee(HSQUIRRELVM v)
{
    // The top call record is this native call itself, so the record below it belongs to the
    // function that called it. With a single record there is no caller to return.
    if (v->_callsstacksize > 1)
    {
        v->Push(v->_callsstack[v->_callsstacksize - 2]._closure);
        return 1;
    }
    return sq_throwerror(v, "no closure in the calls stack");
}

// A positive count demands exactly that many parameters, a negative one at least that many, and 0
// turns the check off; the environment at index 1 is included. "array" with -2 and ".n" thus takes
// any environment, a numeric size and optionally more. The null name ends the loop in
// sq_base_register.
static const SQRegFunction base_funcs[] = {{"seterrorhandler", base_seterrorhandler, 2, nullptr},
                                           {"setdebughook", base_setdebughook, 2, nullptr},
                                           {"enabledebuginfo", base_enabledebuginfo, 2, nullptr},
                                           {"getstackinfos", base_getstackinfos, 2, ".n"},
                                           {"getroottable", base_getroottable, 1, nullptr},
                                           {"setroottable", base_setroottable, 2, nullptr},
                                           {"getconsttable", base_getconsttable, 1, nullptr},
                                           {"setconsttable", base_setconsttable, 2, nullptr},
                                           {"assert", base_assert, 2, nullptr},
                                           {"print", base_print, 2, nullptr},
                                           {"error", base_error, 2, nullptr},
                                           {"compilestring", base_compilestring, -2, ".ss"},
                                           {"newthread", base_newthread, 2, ".c"},
                                           {"suspend", base_suspend, -1, nullptr},
                                           {"array", base_array, -2, ".n"},
                                           {"type", base_type, 2, nullptr},
                                           {"callee", base_callee, 0, nullptr},
                                           {"dummy", base_dummy, 0, nullptr},
                                           {"collectgarbage", base_collectgarbage, 0, nullptr},
                                           {"resurrectunreachable", base_resurectureachable, 0, nullptr},
                                           {nullptr, nullptr, 0, nullptr}};

void sq_base_register(HSQUIRRELVM v)
{
    // The root table stays below the pairs pushed in this function, so it is at -3 for each
    // sq_newslot, and the final pop removes it.
    sq_pushroottable(v);
    for (SQInteger i = 0; base_funcs[i].name; i++)
    {
        sq_pushstring(v, base_funcs[i].name, -1);
        sq_newclosure(v, base_funcs[i].f, 0);
        sq_setnativeclosurename(v, -1, base_funcs[i].name);
        // Applies to the closure on top of the stack, so it has to run before sq_newslot takes the
        // closure off.
        sq_setparamscheck(v, base_funcs[i].nparamscheck, base_funcs[i].typemask);
        // The mark is set while the closure can still be reached at -1. The comparison uses the
        // function pointer, as CreateDefaultDelegate does for thread_wakeup.
        if (base_funcs[i].f == base_suspend)
            _nativeclosure(stack_get(v, -1))->_switch = SQNativeClosure::eSuspend;
        sq_newslot(v, -3, SQFalse);
    }
    sq_pushstring(v, "_versionnumber_", -1);
    sq_pushinteger(v, SQUIRREL_VERSION_NUMBER);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "_version_", -1);
    sq_pushstring(v, SQUIRREL_VERSION, -1);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "_charsize_", -1);
    sq_pushinteger(v, sizeof(SQChar));
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "_intsize_", -1);
    sq_pushinteger(v, sizeof(SQInteger));
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "_floatsize_", -1);
    sq_pushinteger(v, sizeof(SQFloat));
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
}

// ---------------------------------------------------------------------------------------------
// shared methods

static SQInteger default_delegate_len(HSQUIRRELVM v)
{
    v->Push(SQObjectPtr(sq_getsize(v, 1)));
    return 1;
}

// Strings are read in base 10 through str2num, and the result is widened when it was an integer:
// "10" gives 10.0. Unreadable text raises an error, while a type without a numeric meaning gives
// null.
static SQInteger default_delegate_tofloat(HSQUIRRELVM v)
{
    SQObjectPtr& o = stack_get(v, 1);
    switch (sqtype(o))
    {
    case OT_STRING:
    {
        SQObjectPtr res;
        if (str2num(_stringval(o), res, 10))
        {
            v->Push(SQObjectPtr(tofloat(res)));
            break;
        }
        return sq_throwerror(v, "cannot convert the string");
    }
    case OT_INTEGER:
    case OT_FLOAT:
        v->Push(SQObjectPtr(tofloat(o)));
        break;
    case OT_BOOL:
        v->Push(SQObjectPtr((SQFloat)(_integer(o) ? 1 : 0)));
        break;
    default:
        v->Push(SQObjectPtr());
        break;
    }
    return 1;
}

// Shared by strings and numbers. "3.7" is read as a float first and then converted, and "1F" with
// base 16 gives 31.
static SQInteger default_delegate_tointeger(HSQUIRRELVM v)
{
    SQObjectPtr& o = stack_get(v, 1);
    SQInteger base = 10;
    // The base matters for strings alone; the number methods register this function with exactly
    // one parameter, so there it stays 10.
    if (sq_gettop(v) > 1)
        sq_getinteger(v, 2, &base);
    switch (sqtype(o))
    {
    case OT_STRING:
    {
        SQObjectPtr res;
        if (str2num(_stringval(o), res, base))
        {
            v->Push(SQObjectPtr(tointeger(res)));
            break;
        }
        return sq_throwerror(v, "cannot convert the string");
    }
    case OT_INTEGER:
    case OT_FLOAT:
        v->Push(SQObjectPtr(tointeger(o)));
        break;
    case OT_BOOL:
        v->Push(SQObjectPtr((SQInteger)(_integer(o) ? 1 : 0)));
        break;
    default:
        v->Push(SQObjectPtr());
        break;
    }
    return 1;
}

static SQInteger default_delegate_tostring(HSQUIRRELVM v)
{
    if (SQ_FAILED(sq_tostring(v, 1)))
        return SQ_ERROR;
    return 1;
}

static SQInteger obj_delegate_weakref(HSQUIRRELVM v)
{
    sq_weakref(v, 1);
    return 1;
}

// The container is the one value on the stack, as "clear" is registered with exactly one
// parameter. It is still on top after sq_clear and is returned, which allows chained calls.
static SQInteger obj_clear(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_clear(v, -1)) ? 1 : SQ_ERROR;
}

static SQInteger number_delegate_tochar(HSQUIRRELVM v)
{
    SQObject& o = stack_get(v, 1);
    // The number is narrowed to one byte: 65 gives "A", and so does 321, which is 256 + 65.
    SQChar c = (SQChar)tointeger(o);
    // The length is given as 1 because c has no terminator; it also makes the code 0 a string of
    // one character instead of an empty one.
    v->Push(SQObjectPtr(SQStr(v->_ss, &c, 1)));
    return 1;
}

// ---------------------------------------------------------------------------------------------
// table

static SQInteger table_rawget(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_rawget(v, -2)) ? 1 : SQ_ERROR;
}

// Used for tables, classes and instances. sq_rawset takes key and value off the stack, so the
// receiver is on top and becomes the result.
static SQInteger obj_rawset(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_rawset(v, -3)) ? 1 : SQ_ERROR;
}

static SQInteger table_rawdelete(HSQUIRRELVM v)
{
    // SQTrue makes the removed value stay on the stack as the result of the method.
    if (SQ_FAILED(sq_rawdeleteslot(v, 1, SQTrue)))
        return SQ_ERROR;
    return 1;
}

// Serves "rawin" for tables, classes and instances. It asks the container directly, so a missing
// key is a plain false and not an error, as it can be for "rawget".
static SQInteger container_rawexists(HSQUIRRELVM v)
{
    SQObjectPtr self = stack_get(v, 1);
    SQObjectPtr key = stack_get(v, 2);
    SQObjectPtr res;
    // Holds what Get reports, not the truth of the value read into res, so a slot holding false
    // still counts as present.
    bool found = false;
    switch (sqtype(self))
    {
    case OT_TABLE:
        found = _table(self)->Get(key, res);
        break;
    case OT_CLASS:
        found = _class(self)->Get(key, res);
        break;
    case OT_INSTANCE:
        found = _instance(self)->Get(key, res);
        break;
    default:
        break;
    }
    sq_pushbool(v, found);
    return 1;
}

static SQInteger table_setdelegate(HSQUIRRELVM v)
{
    if (SQ_FAILED(sq_setdelegate(v, -2)))
        return SQ_ERROR;
    // sq_setdelegate has taken the delegate off, so the table is on top; pushing it again returns
    // the table itself. The typemask ".t|o" also lets null through as the delegate.
    sq_push(v, -1);
    return 1;
}

static SQInteger table_getdelegate(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_getdelegate(v, -1)) ? 1 : SQ_ERROR;
}

// "rawget", "rawset" and "setdelegate" address the receiver from the stack top, so their exact
// parameter counts are part of how they work. An extra argument would shift the receiver.
const SQRegFunction SQ_table_default_delegate_funcz[] = {{"len", default_delegate_len, 1, "t"},
                                                         {"rawget", table_rawget, 2, "t"},
                                                         {"rawset", obj_rawset, 3, "t"},
                                                         {"rawdelete", table_rawdelete, 2, "t"},
                                                         {"rawin", container_rawexists, 2, "t"},
                                                         {"weakref", obj_delegate_weakref, 1, nullptr},
                                                         {"tostring", default_delegate_tostring, -1, "."},
                                                         {"clear", obj_clear, 1, "."},
                                                         {"setdelegate", table_setdelegate, 2, ".t|o"},
                                                         {"getdelegate", table_getdelegate, 1, "."},
                                                         {nullptr, nullptr, 0, nullptr}};

// ---------------------------------------------------------------------------------------------
// array

static SQInteger array_append(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_arrayappend(v, -2)) ? 0 : SQ_ERROR;
}

static SQInteger array_extend(HSQUIRRELVM v)
{
    SQArray* a = _array(stack_get(v, 1));
    SQArray* b = _array(stack_get(v, 2));
    // Copied first because both arguments may be the same array. Appending to the vector while
    // walking it would invalidate the iteration; with the copy, [1, 2] extended by itself becomes
    // [1, 2, 1, 2].
    std::vector<SQObjectPtr> copy = b->_values;
    for (auto& e : copy)
        a->_values.push_back(e);
    return 0;
}

static SQInteger array_reverse(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_arrayreverse(v, -1)) ? 0 : SQ_ERROR;
}

static SQInteger array_pop(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_arraypop(v, 1, SQTrue)) ? 1 : SQ_ERROR;
}

static SQInteger array_top(HSQUIRRELVM v)
{
    SQObject& o = stack_get(v, 1);
    // back() on an empty vector is undefined, so the empty array is turned into a script error
    // here.
    if (_array(o)->Size() > 0)
    {
        v->Push(WeakTarget(_array(o)->_values.back()));
        return 1;
    }
    return sq_throwerror(v, "top() on a empty array");
}

static SQInteger array_insert(HSQUIRRELVM v)
{
    SQObject& o = stack_get(v, 1);
    SQObject& idx = stack_get(v, 2);
    SQObject& val = stack_get(v, 3);
    auto& vals = _array(o)->_values;
    SQInteger i = tointeger(idx);
    // An index equal to the size is allowed and appends. For three elements 0 to 3 are valid,
    // while array_remove accepts just 0 to 2.
    if (i < 0 || i > (SQInteger)vals.size())
        return sq_throwerror(v, "index out of range");
    // The element is built as a counted pointer, so the array owns its own reference apart from
    // the stack's.
    vals.insert(vals.begin() + i, SQObjectPtr(val));
    return 0;
}

static SQInteger array_remove(HSQUIRRELVM v)
{
    SQObject& o = stack_get(v, 1);
    SQObject& idx = stack_get(v, 2);
    auto& vals = _array(o)->_values;
    SQInteger i = tointeger(idx);
    if (i < 0 || i >= (SQInteger)vals.size())
        return sq_throwerror(v, "idx out of range");
    // Takes a reference before the erase, which would otherwise release what may be the last one
    // to the value.
    SQObjectPtr val = WeakTarget(vals[i]);
    vals.erase(vals.begin() + i);
    v->Push(val);
    return 1;
}

// Shrinks or grows the array in place. The checks and the charge come before the change, so a
// failed call leaves the array as it was.
static SQInteger array_resize(HSQUIRRELVM v)
{
    SQObject& o = stack_get(v, 1);
    SQObject& nsize = stack_get(v, 2);
    SQObjectPtr fill;
    SQInteger sz = tointeger(nsize);
    if (sz < 0)
        return sq_throwerror(v, "resizing to negative length");
    if (sz > SQ_MAX_CONTAINER_SIZE)
        return sq_throwerror(v, "not enough memory");
    // The charge follows the requested size, not the growth: going from 1000 to 1024 elements
    // costs 4.
    if (!v->ChargeBudget(sz / 256))
        return SQ_ERROR;
    if (sq_gettop(v) > 2)
        fill = stack_get(v, 3);
    auto& vals = _array(o)->_values;
    size_t old = vals.size();
    vals.resize((size_t)sz);
    // Filling starts at the old size, so existing elements keep their values, and a shrinking call
    // doesn't enter the loop. Without a third parameter fill is null.
    for (size_t i = old; i < vals.size(); i++)
        vals[i] = fill;
    return 0;
}

// sq_call(v, n, SQTrue, SQFalse) for the callback of the array functions below, fn being the value under
// the n arguments on top of the stack: the result lands in res instead of on the stack.
static bool CallBack(HSQUIRRELVM v, SQObjectPtr& fn, SQInteger n, SQObjectPtr& res)
{
    const bool ok = v->Call(fn, n, v->_top - n, res, SQFalse);
    // The arguments stay on the stack when the call succeeded but left the VM suspended. In the
    // other cases they are removed here, so callers start each round with the same stack height.
    if (!ok || !v->_suspended)
        v->Pop(n);
    return ok;
}

// Calls the function on top of the stack for each element of src and stores the results in dest at
// the same index. dest and src may be the same array, as in array_apply; the callback then sees
// earlier elements already replaced.
static SQInteger __map_array(SQArray* dest, SQArray* src, HSQUIRRELVM v)
{
    SQObjectPtr temp, res;
    // Taken once before the loop, so elements that the callback appends aren't visited.
    SQInteger size = src->Size();
    // Keeps the source alive during the callbacks and is passed to each of them as its
    // environment.
    SQObjectPtr srcobj(src);
    // A copy, because a call may grow and move the stack that the original lies in.
    SQObjectPtr fn = v->GetUp(-1);
    for (SQInteger n = 0; n < size; n++)
    {
        // Get fails when a callback has shortened the array, and the remaining indices are then
        // skipped.
        if (!src->Get(n, temp))
            break;
        v->Push(srcobj);
        v->Push(temp);
        if (!CallBack(v, fn, 2, res))
            return SQ_ERROR;
        dest->Set(n, res);
    }
    return 0;
}

static SQInteger array_map(HSQUIRRELVM v)
{
    SQObject& o = stack_get(v, 1);
    SQInteger size = _array(o)->Size();
    // Allocated at full length in advance, since __map_array stores by index and doesn't append.
    SQObjectPtr ret = SQArray::Create(v->_ss, size);
    if (SQ_FAILED(__map_array(_array(ret), _array(o), v)))
        return SQ_ERROR;
    v->Push(ret);
    return 1;
}

static SQInteger array_apply(HSQUIRRELVM v)
{
    SQObject& o = stack_get(v, 1);
    // Source and destination are one array. If the callback fails midway, the elements before the
    // failing one have already been replaced.
    if (SQ_FAILED(__map_array(_array(o), _array(o), v)))
        return SQ_ERROR;
    return 0;
}

static SQInteger array_reduce(HSQUIRRELVM v)
{
    SQObjectPtr o = stack_get(v, 1);
    SQArray* a = _array(o);
    SQInteger size = a->Size();
    // An empty array has no starting value, so nothing is returned and the callback isn't called.
    if (size == 0)
        return 0;
    SQObjectPtr res;
    // The first element is the starting value, so an array of one element returns it without a
    // call. For [1, 2, 3, 4] and an adding callback the running values are 1, 3, 6 and 10.
    a->Get(0, res);
    if (size > 1)
    {
        SQObjectPtr other;
        SQObjectPtr fn = v->GetUp(-1);
        for (SQInteger n = 1; n < size; n++)
        {
            if (!a->Get(n, other))
                break;
            v->Push(o);
            v->Push(res);
            v->Push(other);
            // res is both the pushed running value and the target of the result. The push has
            // already copied it, so overwriting it is no problem.
            if (!CallBack(v, fn, 3, res))
                return SQ_ERROR;
        }
    }
    v->Push(res);
    return 1;
}

static SQInteger array_filter(HSQUIRRELVM v)
{
    SQObjectPtr o = stack_get(v, 1);
    SQArray* a = _array(o);
    // Starts empty and grows by appending, since the number of accepted elements isn't known in
    // advance.
    SQObjectPtr ret = SQArray::Create(v->_ss, 0);
    SQInteger size = a->Size();
    SQObjectPtr val, res;
    SQObjectPtr fn = v->GetUp(-1);
    for (SQInteger n = 0; n < size; n++)
    {
        if (!a->Get(n, val))
            break;
        // The callback gets the array as environment, then index and value. For [5, 0, 7] and a
        // test for values above 4, the result is [5, 7].
        v->Push(o);
        v->Push(SQObjectPtr(n));
        v->Push(val);
        if (!CallBack(v, fn, 3, res))
            return SQ_ERROR;
        if (!IsFalse(res))
            _array(ret)->_values.push_back(val);
    }
    v->Push(ret);
    return 1;
}

static SQInteger array_find(HSQUIRRELVM v)
{
    SQObject& o = stack_get(v, 1);
    SQObjectPtr& val = stack_get(v, 2);
    SQArray* a = _array(o);
    SQInteger size = a->Size();
    SQObjectPtr temp;
    for (SQInteger n = 0; n < size; n++)
    {
        bool res = false;
        a->Get(n, temp);
        // IsEqual has a return value of its own besides the answer in res, and a match needs both
        // to be true.
        if (SQVM::IsEqual(temp, val, res) && res)
        {
            v->Push(SQObjectPtr(n));
            return 1;
        }
    }
    // Without a match nothing is pushed, so the script sees null. A hit on the first element gives
    // 0, so callers have to tell 0 from null.
    return 0;
}

// Puts the order of a and b into ret: negative, zero or positive for before, equal or after. A
// false return means that an error was raised and ret must not be used; the sort then stops.
static bool _sort_compare(HSQUIRRELVM v, SQObjectPtr& a, SQObjectPtr& b, SQObjectPtr* func, SQInteger& ret)
{
    if (!func)
    {
        if (sqtype(a) == OT_INTEGER && sqtype(b) == OT_INTEGER)
        {
            // Compared and not subtracted, since the difference of two distant integers could
            // overflow and flip the sign.
            ret = _integer(a) == _integer(b) ? 0 : _integer(a) < _integer(b) ? -1 : 1;
            return true;
        }
        if (!v->ObjCmp(a, b, ret))
            return false;
    }
    else
    {
        // the comparator is called directly with this and both values: this runs once per comparison,
        // so the three slots are filled and cleared in place
        const SQInteger top = v->_top;
        // Room is tested by hand because the slots are written directly and not through Push. The
        // second test catches a GrowStack that couldn't provide the space.
        if (top + 3 > v->_stacksize)
        {
            v->GrowStack(3);
            if (top + 3 > v->_stacksize)
            {
                v->Raise_Error("stack overflow");
                return false;
            }
        }
        // Fetched after the possible growth, which may have moved the stack.
        SQObjectPtr* st = &v->_stackvals[top];
        st[0] = v->_roottable;
        st[1] = a;
        st[2] = b;
        v->_top = top + 3;
        SQObjectPtr r;
        if (!v->Call(*func, 3, top, r, SQFalse))
        {
            v->Pop(3);
            // A string error from the comparator is kept as it is; any other is replaced by a
            // general message, so the failure has readable text.
            if (!sq_isstring(v->_lasterror))
                v->Raise_Error("compare func failed");
            return false;
        }
        // The usual case: the call left the stack at the height it had, and the three slots are
        // cleared directly. Any other height is unwound through Pop down to the saved top.
        if (v->_top == top + 3)
        {
            // Fetched again because the comparator may have grown the stack, which would leave the
            // earlier pointer dangling.
            st = &v->_stackvals[top];
            v->_top = top;
            st[2].Null();
            st[1].Null();
            st[0].Null();
        }
        else
            v->Pop(v->_top - top);
        if (!sq_isnumeric(r))
        {
            v->Raise_Error("numeric value expected as return value of the compare function");
            return false;
        }
        // ret is an integer, so a fraction in the comparator's result is lost; a result of 0.5
        // doesn't count as greater.
        ret = tointeger(r);
        return true;
    }
    return true;
}

// Swaps of stored values move the raw bits: reference counts stay as they are.
static bool _hsort_sift_down(HSQUIRRELVM v, SQArray* arr, SQInteger root, SQInteger bottom, SQObjectPtr* func)
{
    SQInteger maxChild;
    SQInteger done = 0;
    SQInteger ret;
    SQInteger root2;
    while (((root2 = root * 2) <= bottom) && (!done))
    {
        // Just one child lies inside the range, so there is no sibling to compare with.
        if (root2 == bottom)
        {
            maxChild = root2;
        }
        else
        {
            if (!_sort_compare(v, arr->_values[root2], arr->_values[root2 + 1], func, ret))
                return false;
            // With root 0 and a value larger than the one at 1, this picks index 0 itself; the
            // comparison below then finds equality and ends the loop.
            if (ret > 0)
                maxChild = root2;
            else
                maxChild = root2 + 1;
        }
        if (!_sort_compare(v, arr->_values[root], arr->_values[maxChild], func, ret))
            return false;
        if (ret < 0)
        {
            // The value was compared with itself and came out smaller, so the comparator
            // contradicts itself. Without this test root would stay 0, and the loop would go on
            // for as long as the comparator answers so.
            if (root == maxChild)
            {
                v->Raise_Error("inconsistent compare function");
                return false;
            }
            std::swap(static_cast<SQObject&>(arr->_values[root]),
                      static_cast<SQObject&>(arr->_values[maxChild]));
            root = maxChild;
        }
        else
        {
            done = 1;
        }
    }
    return true;
}

// Heap sort into ascending order: the first loop builds a heap with the largest value at index 0,
// the second moves that value to the end and repairs the shorter heap. [3, 1, 2] becomes [3, 2, 1]
// as a heap; swapping the ends gives [1, 2, 3] with 3 in place, and the rest is settled likewise.
static bool _hsort(HSQUIRRELVM v, SQObjectPtr& arr, SQInteger, SQInteger, SQObjectPtr* func)
{
    SQArray* a = _array(arr);
    SQInteger i;
    SQInteger array_size = a->Size();
    for (i = (array_size / 2); i >= 0; i--)
    {
        if (!_hsort_sift_down(v, a, i, array_size - 1, func))
            return false;
        // The comparator is script code that can reach the array. The heap bounds were computed
        // from array_size, so a different length after a sift ends the sort with an error.
        if (a->Size() != array_size)
        {
            v->Raise_Error("array resized during sort");
            return false;
        }
    }
    for (i = array_size - 1; i >= 1; i--)
    {
        std::swap(static_cast<SQObject&>(a->_values[0]), static_cast<SQObject&>(a->_values[i]));
        // Index i now holds its final value, so the heap ends at i - 1.
        if (!_hsort_sift_down(v, a, 0, i - 1, func))
            return false;
        if (a->Size() != array_size)
        {
            v->Raise_Error("array resized during sort");
            return false;
        }
    }
    return true;
}

// The default order of an array holding only integers, or only strings without embedded zeros,
// sorted natively: equal elements there are indistinguishable, so any correct sort gives the
// same result as the heap sort. False when the array holds anything else.
static bool _native_sort(SQArray* a)
{
    const size_t n = a->_values.size();
    SQObjectPtr* vals = a->_values.data();
    // Reads the first element unconditionally, so the array must not be empty; array_sort calls
    // this for two or more elements.
    const SQObjectType t = sqtype(vals[0]);
    if (t != OT_INTEGER && t != OT_STRING)
        return false;
    // All elements are checked before any is moved, so a false return leaves the array untouched
    // for _hsort.
    for (size_t i = 0; i < n; i++)
    {
        if (sqtype(vals[i]) != t)
            return false;
        // strcmp stops at the first zero and would treat "a\0b" and "a\0c" as equal. Strings with
        // such zeros are left to the general comparison.
        if (t == OT_STRING && (SQInteger)strlen(_stringval(vals[i])) != _string(vals[i])->_len)
            return false;
    }
    if (t == OT_INTEGER)
    {
        std::vector<SQInteger> keys(n);
        for (size_t i = 0; i < n; i++)
            keys[i] = _integer(vals[i]);
        std::sort(keys.begin(), keys.end());
        // The slots are all integers already, so just the numbers are written back and the type
        // tags stay valid.
        for (size_t i = 0; i < n; i++)
            _integer(vals[i]) = keys[i];
    }
    else
    {
        // the same strings end up in other places, so no reference count changes
        std::vector<SQString*> keys(n);
        for (size_t i = 0; i < n; i++)
            keys[i] = _string(vals[i]);
        std::sort(keys.begin(), keys.end(),
                  [](const SQString* x, const SQString* y)
                  { return x != y && strcmp(x->_val, y->_val) < 0; });
        for (size_t i = 0; i < n; i++)
            _string(vals[i]) = keys[i];
    }
    return true;
}

// Sorts in place and returns nothing. Arrays of zero or one element are left alone, and then a
// comparator isn't called at all.
static SQInteger array_sort(HSQUIRRELVM v)
{
    SQObjectPtr o = stack_get(v, 1);
    if (_array(o)->Size() > 1)
    {
        // a copy: the stack may move while the comparator runs
        SQObjectPtr comparator;
        SQObjectPtr* func = nullptr;
        if (sq_gettop(v) == 2)
        {
            comparator = stack_get(v, 2);
            func = &comparator;
        }
        else if (_native_sort(_array(o)))
            return 0;
        if (!_hsort(v, o, 0, _array(o)->Size() - 1, func))
            return SQ_ERROR;
    }
    return 0;
}

// Reads the optional start and end for slicing and case changes. A missing start is 0 and a
// missing end is the size of the receiver. Negative values are passed on unchanged: the callers
// add the length and check the range.
static SQInteger get_slice_params(HSQUIRRELVM v, SQInteger& sidx, SQInteger& eidx, SQObjectPtr& o)
{
    SQInteger top = sq_gettop(v);
    sidx = 0;
    eidx = 0;
    o = stack_get(v, 1);
    if (top > 1)
    {
        SQObjectPtr& start = stack_get(v, 2);
        if (sqtype(start) != OT_NULL && sq_isnumeric(start))
            sidx = tointeger(start);
    }
    if (top > 2)
    {
        SQObjectPtr& end = stack_get(v, 3);
        if (sq_isnumeric(end))
            eidx = tointeger(end);
    }
    else
    {
        eidx = sq_getsize(v, 1);
    }
    return 1;
}

static SQInteger array_slice(HSQUIRRELVM v)
{
    SQInteger sidx, eidx;
    SQObjectPtr o;
    if (get_slice_params(v, sidx, eidx, o) == -1)
        return -1;
    SQInteger alen = _array(o)->Size();
    // Negative indices count from the end. With five elements, slice(1, -1) becomes 1 to 4 and
    // returns the elements at 1, 2 and 3.
    if (sidx < 0)
        sidx = alen + sidx;
    if (eidx < 0)
        eidx = alen + eidx;
    // Equal indices pass and give an empty array. Together with the next test this ensures 0 <=
    // sidx <= eidx <= alen, on which the size and the loop below depend.
    if (eidx < sidx)
        return sq_throwerror(v, "wrong indexes");
    if (eidx > alen || sidx < 0)
        return sq_throwerror(v, "slice out of range");
    SQArray* arr = SQArray::Create(v->_ss, eidx - sidx);
    SQObjectPtr ap(arr);
    SQObjectPtr t;
    SQInteger count = 0;
    for (SQInteger i = sidx; i < eidx; i++)
    {
        _array(o)->Get(i, t);
        arr->Set(count++, t);
    }
    v->Push(ap);
    return 1;
}

// "append" and "push" are the same function. For "sort" the 'c' applies when a comparator is
// passed, and for "slice" the two 'n' describe the optional indices.
const SQRegFunction SQ_array_default_delegate_funcz[] = {{"len", default_delegate_len, 1, "a"},
                                                         {"append", array_append, 2, "a"},
                                                         {"extend", array_extend, 2, "aa"},
                                                         {"push", array_append, 2, "a"},
                                                         {"pop", array_pop, 1, "a"},
                                                         {"top", array_top, 1, "a"},
                                                         {"insert", array_insert, 3, "an"},
                                                         {"remove", array_remove, 2, "an"},
                                                         {"resize", array_resize, -2, "an"},
                                                         {"reverse", array_reverse, 1, "a"},
                                                         {"sort", array_sort, -1, "ac"},
                                                         {"slice", array_slice, -1, "ann"},
                                                         {"weakref", obj_delegate_weakref, 1, nullptr},
                                                         {"tostring", default_delegate_tostring, -1, "."},
                                                         {"clear", obj_clear, 1, "."},
                                                         {"map", array_map, 2, "ac"},
                                                         {"apply", array_apply, 2, "ac"},
                                                         {"reduce", array_reduce, 2, "ac"},
                                                         {"filter", array_filter, 2, "ac"},
                                                         {"find", array_find, 2, "a."},
                                                         {nullptr, nullptr, 0, nullptr}};

// ---------------------------------------------------------------------------------------------
// string

static SQInteger string_slice(HSQUIRRELVM v)
{
    SQInteger sidx, eidx;
    SQObjectPtr o;
    if (SQ_FAILED(get_slice_params(v, sidx, eidx, o)))
        return -1;
    SQInteger slen = _string(o)->_len;
    // The same index rules as in array_slice, counted in bytes: "hello" with slice(-3) starts at 2
    // and gives "llo".
    if (sidx < 0)
        sidx = slen + sidx;
    if (eidx < 0)
        eidx = slen + eidx;
    if (eidx < sidx)
        return sq_throwerror(v, "wrong indexes");
    if (eidx > slen || sidx < 0)
        return sq_throwerror(v, "slice out of range");
    // The length is passed along, so zeros inside the range are kept and the text needs no
    // terminator at eidx.
    v->Push(SQObjectPtr(SQStr(v->_ss, &_stringval(o)[sidx], eidx - sidx)));
    return 1;
}

static SQInteger string_find(HSQUIRRELVM v)
{
    SQInteger top, start_idx = 0;
    const SQChar *str, *substr, *ret;
    if (((top = sq_gettop(v)) > 1) && SQ_SUCCEEDED(sq_getstring(v, 1, &str)) &&
        SQ_SUCCEEDED(sq_getstring(v, 2, &substr)))
    {
        if (top > 2)
            sq_getinteger(v, 3, &start_idx);
        // The start must lie inside the string, or strstr would begin outside it. A start at or
        // past the end gives null, so even an empty search text isn't found in an empty string.
        if ((sq_getsize(v, 1) > start_idx) && (start_idx >= 0))
        {
            ret = strstr(&str[start_idx], substr);
            if (ret)
            {
                // Measured from the beginning of the string, not from the start index: "hello"
                // searched for "l" from 3 gives 3.
                sq_pushinteger(v, (SQInteger)(ret - str));
                return 1;
            }
        }
        return 0;
    }
    return sq_throwerror(v, "invalid param");
}

// Returns the whole string with the case changed inside the given range, which follows the rules
// of string_slice. "Hello" with toupper(1, 3) gives "HELlo".
static SQInteger string_changecase(HSQUIRRELVM v, bool upper)
{
    SQInteger sidx, eidx;
    SQObjectPtr str;
    if (SQ_FAILED(get_slice_params(v, sidx, eidx, str)))
        return -1;
    SQInteger slen = _string(str)->_len;
    if (sidx < 0)
        sidx = slen + sidx;
    if (eidx < 0)
        eidx = slen + eidx;
    if (eidx < sidx)
        return sq_throwerror(v, "wrong indexes");
    if (eidx > slen || sidx < 0)
        return sq_throwerror(v, "slice out of range");
    SQInteger len = _string(str)->_len;
    const SQChar* sthis = _stringval(str);
    // written straight into the room of the new string
    SQChar* snew = v->_ss->_stringtable.Reserve(len);
    memcpy(snew, sthis, (size_t)len);
    for (SQInteger i = sidx; i < eidx; i++)
    {
        unsigned char c = (unsigned char)sthis[i];
        // Tests the ASCII letters directly, so the result doesn't depend on the locale, and bytes
        // from 128 up, as in multibyte text, stay unchanged.
        if (upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z'))
            snew[i] = (SQChar)(c ^ 0x20);
    }
    v->Push(SQObjectPtr(v->_ss->_stringtable.Commit(len)));
    return 1;
}

static SQInteger string_tolower(HSQUIRRELVM v)
{
    return string_changecase(v, false);
}
static SQInteger string_toupper(HSQUIRRELVM v)
{
    return string_changecase(v, true);
}

// Blanks in the typemasks have no effect, so "s n  n" means the same as "snn". The negative counts
// make the base, the start index and the range limits optional.
const SQRegFunction SQ_string_default_delegate_funcz[] = {
    {"len", default_delegate_len, 1, "s"},         {"tointeger", default_delegate_tointeger, -1, "sn"},
    {"tofloat", default_delegate_tofloat, 1, "s"}, {"tostring", default_delegate_tostring, 1, "."},
    {"slice", string_slice, -1, "s n  n"},         {"find", string_find, -2, "s s n"},
    {"tolower", string_tolower, -1, "s n n"},      {"toupper", string_toupper, -1, "s n n"},
    {"weakref", obj_delegate_weakref, 1, nullptr}, {nullptr, nullptr, 0, nullptr}};

// "n|b" is one entry that accepts integers, floats and bools, which is why the conversion
// functions have a case for OT_BOOL.
const SQRegFunction SQ_number_default_delegate_funcz[] = {
    {"tointeger", default_delegate_tointeger, 1, "n|b"}, {"tofloat", default_delegate_tofloat, 1, "n|b"},
    {"tostring", default_delegate_tostring, 1, "."},     {"tochar", number_delegate_tochar, 1, "n|b"},
    {"weakref", obj_delegate_weakref, 1, nullptr},       {nullptr, nullptr, 0, nullptr}};

// ---------------------------------------------------------------------------------------------
// closure

static SQInteger closure_pcall(HSQUIRRELVM v)
{
    // The closure at index 1 isn't an argument, hence the minus one. Called with an environment
    // and two values the stack holds 4, and 3 are passed on, the first being the environment. The
    // last flag is what sets this apart from closure_call: errors aren't reported to the error
    // handler.
    return SQ_SUCCEEDED(sq_call(v, sq_gettop(v) - 1, SQTrue, SQFalse)) ? 1 : SQ_ERROR;
}

static SQInteger closure_call(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_call(v, sq_gettop(v) - 1, SQTrue, SQTrue)) ? 1 : SQ_ERROR;
}

// Calls the closure with the elements of an array as arguments; the first element takes the place
// of the environment.
static SQInteger _closure_acall(HSQUIRRELVM v, SQBool raiseerror)
{
    SQArray* aparams = _array(stack_get(v, 2));
    // A copy, so the values remain available whatever happens to the script's array.
    std::vector<SQObjectPtr> params = aparams->_values;
    SQInteger nparams = (SQInteger)params.size();
    // An array can hold more elements than the stack has free, so space for the closure and the
    // arguments is secured before the first push.
    if (SQ_FAILED(sq_reservestack(v, nparams + 2)))
        return SQ_ERROR;
    // sq_call expects the closure directly below its arguments, so it is pushed again on top of
    // the original parameters.
    v->Push(stack_get(v, 1));
    for (SQInteger i = 0; i < nparams; i++)
        v->Push(params[i]);
    return SQ_SUCCEEDED(sq_call(v, nparams, SQTrue, raiseerror)) ? 1 : SQ_ERROR;
}

static SQInteger closure_acall(HSQUIRRELVM v)
{
    return _closure_acall(v, SQTrue);
}
static SQInteger closure_pacall(HSQUIRRELVM v)
{
    return _closure_acall(v, SQFalse);
}

static SQInteger closure_bindenv(HSQUIRRELVM v)
{
    if (SQ_FAILED(sq_bindenv(v, 1)))
        return SQ_ERROR;
    return 1;
}

static SQInteger closure_getroot(HSQUIRRELVM v)
{
    if (SQ_FAILED(sq_getclosureroot(v, -1)))
        return SQ_ERROR;
    return 1;
}

static SQInteger closure_setroot(HSQUIRRELVM v)
{
    if (SQ_FAILED(sq_setclosureroot(v, -2)))
        return SQ_ERROR;
    return 1;
}

// Describes a closure in a table. The keys differ by kind: script functions list their parameters,
// default values and source, native ones their parameter count and type masks. "native" tells
// which set is present.
static SQInteger closure_getinfos(HSQUIRRELVM v)
{
    SQObject o = stack_get(v, 1);
    SQTable* res = SQTable::Create(v->_ss, 4);
    SQObjectPtr resp(res);
    SQSharedState* ss = v->_ss;
    if (sqtype(o) == OT_CLOSURE)
    {
        SQFunctionProto* f = _closure(o)->_function;
        SQInteger np = (SQInteger)f->_parameters.size();
        // A variadic function gets one extra slot for the "..." entry. With three named parameters
        // the array has four slots, and "..." goes to index 3.
        SQInteger nparams = np + (f->_varparams ? 1 : 0);
        SQObjectPtr params = SQArray::Create(ss, nparams);
        SQObjectPtr defparams = SQArray::Create(ss, (SQInteger)f->_defaultparams.size());
        for (SQInteger n = 0; n < np; n++)
            _array(params)->Set(n, f->_parameters[n]);
        for (SQInteger j = 0; j < (SQInteger)f->_defaultparams.size(); j++)
            _array(defparams)->Set(j, _closure(o)->_defaultparams[j]);
        if (f->_varparams)
            _array(params)->Set(nparams - 1, SQObjectPtr(SQStr(ss, "...")));
        res->NewSlot(SQObjectPtr(SQStr(ss, "native")), SQObjectPtr(false));
        res->NewSlot(SQObjectPtr(SQStr(ss, "name")), f->_name);
        res->NewSlot(SQObjectPtr(SQStr(ss, "src")), f->_sourcename);
        res->NewSlot(SQObjectPtr(SQStr(ss, "parameters")), params);
        res->NewSlot(SQObjectPtr(SQStr(ss, "varargs")), SQObjectPtr(f->_varparams));
        res->NewSlot(SQObjectPtr(SQStr(ss, "defparams")), defparams);
    }
    else
    {
        SQNativeClosure* nc = _nativeclosure(o);
        res->NewSlot(SQObjectPtr(SQStr(ss, "native")), SQObjectPtr(true));
        res->NewSlot(SQObjectPtr(SQStr(ss, "name")), nc->_name);
        res->NewSlot(SQObjectPtr(SQStr(ss, "paramscheck")), SQObjectPtr(nc->_nparamscheck));
        // Stays null when the native function has no type masks, so a script can tell no check
        // from a list of masks.
        SQObjectPtr typecheck;
        if (!nc->_typecheck.empty())
        {
            typecheck = SQArray::Create(ss, (SQInteger)nc->_typecheck.size());
            for (size_t n = 0; n < nc->_typecheck.size(); n++)
                _array(typecheck)->Set((SQInteger)n, SQObjectPtr(nc->_typecheck[n]));
        }
        res->NewSlot(SQObjectPtr(SQStr(ss, "typecheck")), typecheck);
    }
    v->Push(resp);
    return 1;
}

const SQRegFunction SQ_closure_default_delegate_funcz[] = {{"call", closure_call, -1, "c"},
                                                           {"pcall", closure_pcall, -1, "c"},
                                                           {"acall", closure_acall, 2, "ca"},
                                                           {"pacall", closure_pacall, 2, "ca"},
                                                           {"weakref", obj_delegate_weakref, 1, nullptr},
                                                           {"tostring", default_delegate_tostring, 1, "."},
                                                           {"bindenv", closure_bindenv, 2, "c x|y|t"},
                                                           {"getinfos", closure_getinfos, 1, "c"},
                                                           {"getroot", closure_getroot, 1, "c"},
                                                           {"setroot", closure_setroot, 2, "ct"},
                                                           {nullptr, nullptr, 0, nullptr}};

// ---------------------------------------------------------------------------------------------
// generator

static SQInteger generator_getstatus(HSQUIRRELVM v)
{
    SQObject& o = stack_get(v, 1);
    // The state of the generator is used as the index into the shared name list, so the order of
    // that list must match the state values.
    v->Push(v->_ss->_genstatusnames[_generator(o)->_state]);
    return 1;
}

const SQRegFunction SQ_generator_default_delegate_funcz[] = {{"getstatus", generator_getstatus, 1, "g"},
                                                             {"weakref", obj_delegate_weakref, 1, nullptr},
                                                             {"tostring", default_delegate_tostring, 1, "."},
                                                             {nullptr, nullptr, 0, nullptr}};

// ---------------------------------------------------------------------------------------------
// thread

// The outcome of running a thread, handed to the caller: its result on success, else its error (when
// rethrow is set) with the thread's stack cut back to the closure.
static SQInteger thread_result(HSQUIRRELVM v, SQVM* thread, SQRESULT result, SQBool rethrow)
{
    if (SQ_SUCCEEDED(result))
    {
        // The result is on top of the thread's stack. It is copied to the caller first and then
        // removed from the thread.
        sq_move(v, thread, -1);
        sq_pop(thread, 1);
        // Idle means that the function has finished, so what is left above the closure can go and
        // the thread can be called again. A suspended thread keeps its stack, which it needs to
        // resume.
        if (sq_getvmstate(thread) == SQ_VMSTATE_IDLE)
            sq_settop(thread, 1);
        return 1;
    }
    sq_settop(thread, 1);
    if (rethrow)
    {
        // Each VM keeps its own last error, so it has to be copied for the caller to see the
        // thread's error as its own.
        v->_lasterror = thread->_lasterror;
        return SQ_ERROR;
    }
    // Without rethrow the error ends here, and as nothing was pushed the script gets null.
    return SQ_OK;
}

// Raises the error that fits the state of a thread that can't be woken. It is called after the
// state was found not to be suspended.
static SQInteger thread_notsuspended(HSQUIRRELVM v, SQVM* thread)
{
    switch (sq_getvmstate(thread))
    {
    case SQ_VMSTATE_IDLE:
        return sq_throwerror(v, "cannot wakeup a idle thread");
    case SQ_VMSTATE_RUNNING:
        return sq_throwerror(v, "cannot wakeup a running thread");
    }
    return SQ_OK;
}

static SQInteger thread_call(HSQUIRRELVM v)
{
    SQObjectPtr o = stack_get(v, 1);
    if (sqtype(o) == OT_THREAD)
    {
        SQVM* thread = _thread(o);
        // Suspended threads are turned away here too: they have to continue through thread_wakeup,
        // since a new call would build on a stack still in use.
        if (sq_getvmstate(thread) != SQ_VMSTATE_IDLE)
            return sq_throwerror(v, "cannot call a running thread");
        SQInteger nparams = sq_gettop(v);
        // Takes the place of the environment for the called function; the closure already lies
        // below it from base_newthread.
        thread->Push(thread->_roottable);
        for (SQInteger i = 2; i < (nparams + 1); i++)
            sq_move(thread, v, i);
        // nparams fits without correction: it counts the thread at index 1, for which the root
        // table was pushed instead. With call(a, b) it is 3, for the root table, a and b.
        return thread_result(v, thread, sq_call(thread, nparams, SQTrue, SQTrue), SQTrue);
    }
    return sq_throwerror(v, "wrong parameter");
}

static SQInteger thread_wakeup(HSQUIRRELVM v)
{
    SQObjectPtr o = stack_get(v, 1);
    if (sqtype(o) == OT_THREAD)
    {
        SQVM* thread = _thread(o);
        if (sq_getvmstate(thread) != SQ_VMSTATE_SUSPENDED)
            return thread_notsuspended(v, thread);
        // sq_wakeupvm and thread_result without the round trips of the values through the stacks
        const SQInteger target = thread->_suspended_target;
        // A target other than -1 is the slot, relative to the thread's stack base, that receives
        // the value passed to wakeup. Without an argument it is set to null so that no stale value
        // is read.
        if (target != -1)
        {
            if (sq_gettop(v) > 1)
                thread->GetAt(thread->_stackbase + target) = stack_get(v, 2);
            else
                thread->GetAt(thread->_stackbase + target).Null();
        }
        SQObjectPtr dummy, ret;
        // Runs the thread until it suspends again, returns or fails. ET_RESUME_VM continues the
        // existing call, so no closure is supplied and dummy is just a placeholder.
        if (!thread->Execute(dummy, -1, -1, ret, SQTrue, SQVM::ET_RESUME_VM))
        {
            // A failed thread is cut back to its closure, and its error becomes the caller's.
            sq_settop(thread, 1);
            v->_lasterror = thread->_lasterror;
            return SQ_ERROR;
        }
        v->Push(ret);
        // As in thread_result, the stack is cut back when the function has finished and is left
        // alone when it has suspended again.
        if (sq_getvmstate(thread) == SQ_VMSTATE_IDLE)
            sq_settop(thread, 1);
        return 1;
    }
    return sq_throwerror(v, "wrong parameter");
}

static SQInteger thread_wakeupthrow(HSQUIRRELVM v)
{
    SQObjectPtr o = stack_get(v, 1);
    if (sqtype(o) == OT_THREAD)
    {
        SQVM* thread = _thread(o);
        if (sq_getvmstate(thread) != SQ_VMSTATE_SUSPENDED)
            return thread_notsuspended(v, thread);
        // The value to throw is moved to the thread and set as its error there; sq_wakeupvm with
        // its last flag set then resumes the thread by raising that error at the point of
        // suspension.
        sq_move(thread, v, 2);
        sq_throwobject(thread);
        // Errors that the thread doesn't catch reach the caller by default. A false third
        // parameter makes thread_result drop them and return null.
        SQBool rethrow_error = SQTrue;
        if (sq_gettop(v) > 2)
            sq_getbool(v, 3, &rethrow_error);
        return thread_result(v, thread, sq_wakeupvm(thread, SQFalse, SQTrue, SQTrue, SQTrue), rethrow_error);
    }
    return sq_throwerror(v, "wrong parameter");
}

static SQInteger thread_getstatus(HSQUIRRELVM v)
{
    SQObjectPtr& o = stack_get(v, 1);
    switch (sq_getvmstate(_thread(o)))
    {
    case SQ_VMSTATE_IDLE:
        sq_pushstring(v, "idle", -1);
        break;
    case SQ_VMSTATE_RUNNING:
        sq_pushstring(v, "running", -1);
        break;
    case SQ_VMSTATE_SUSPENDED:
        sq_pushstring(v, "suspended", -1);
        break;
    default:
        return sq_throwerror(v, "internal VM error");
    }
    return 1;
}

static SQInteger thread_getstackinfos(HSQUIRRELVM v)
{
    SQObjectPtr o = stack_get(v, 1);
    if (sqtype(o) == OT_THREAD)
    {
        SQVM* thread = _thread(o);
        // The information is built on the inspected thread's own stack, so its height is noted
        // here and restored on both ways out. Otherwise a suspended thread would resume with extra
        // values on its stack.
        SQInteger threadtop = sq_gettop(thread);
        SQInteger level;
        sq_getinteger(v, -1, &level);
        SQInteger res = __getcallstackinfos(thread, level);
        if (res > 0)
        {
            // Must come before sq_settop, which discards the table from the thread.
            sq_move(v, thread, -1);
            sq_settop(thread, threadtop);
            return 1;
        }
        sq_settop(thread, threadtop);
        return 0;
    }
    return sq_throwerror(v, "wrong parameter");
}

// "call" and "wakeup" check just the thread and pass on any arguments. "wakeupthrow" needs a value
// to throw, and its 'b' restricts the optional rethrow flag to a bool.
const SQRegFunction SQ_thread_default_delegate_funcz[] = {{"call", thread_call, -1, "v"},
                                                          {"wakeup", thread_wakeup, -1, "v"},
                                                          {"wakeupthrow", thread_wakeupthrow, -2, "v.b"},
                                                          {"getstatus", thread_getstatus, 1, "v"},
                                                          {"weakref", obj_delegate_weakref, 1, nullptr},
                                                          {"getstackinfos", thread_getstackinfos, 2, "vn"},
                                                          {"tostring", default_delegate_tostring, 1, "."},
                                                          {nullptr, nullptr, 0, nullptr}};

// ---------------------------------------------------------------------------------------------
// class / instance / weakref

static SQInteger class_getattributes(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_getattributes(v, -2)) ? 1 : SQ_ERROR;
}
static SQInteger class_setattributes(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_setattributes(v, -3)) ? 1 : SQ_ERROR;
}
static SQInteger class_instance(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_createinstance(v, -1)) ? 1 : SQ_ERROR;
}
static SQInteger class_getbase(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_getbase(v, -1)) ? 1 : SQ_ERROR;
}

// Accepts a class, key and value, then optionally attributes and a static flag. The stack is
// brought to exactly four values before the call, so that the class is at -4.
static SQInteger class_newmember(HSQUIRRELVM v)
{
    SQInteger top = sq_gettop(v);
    SQBool bstatic = SQFalse;
    // With five values the static flag is on top; it is read and removed, which leaves the
    // attributes on top.
    if (top == 5)
    {
        sq_tobool(v, -1, &bstatic);
        sq_pop(v, 1);
    }
    // Attributes were left out, so null takes their place: class, key and value become four
    // values.
    if (top < 4)
        sq_pushnull(v);
    return SQ_SUCCEEDED(sq_newmember(v, -4, bstatic)) ? 1 : SQ_ERROR;
}

// Prepares the stack exactly as class_newmember does, but adds the member through the raw call,
// which bypasses the class's metamethod for new members.
static SQInteger class_rawnewmember(HSQUIRRELVM v)
{
    SQInteger top = sq_gettop(v);
    SQBool bstatic = SQFalse;
    if (top == 5)
    {
        sq_tobool(v, -1, &bstatic);
        sq_pop(v, 1);
    }
    if (top < 4)
        sq_pushnull(v);
    return SQ_SUCCEEDED(sq_rawnewmember(v, -4, bstatic)) ? 1 : SQ_ERROR;
}

static SQInteger obj_rawget(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_rawget(v, -2)) ? 1 : SQ_ERROR;
}

// The counts of -3 for the two member functions leave attributes and static flag optional, while
// the functions that address the class from the stack top have exact counts.
const SQRegFunction SQ_class_default_delegate_funcz[] = {{"getattributes", class_getattributes, 2, "y."},
                                                         {"setattributes", class_setattributes, 3, "y.."},
                                                         {"rawget", obj_rawget, 2, "y"},
                                                         {"rawset", obj_rawset, 3, "y"},
                                                         {"rawin", container_rawexists, 2, "y"},
                                                         {"weakref", obj_delegate_weakref, 1, nullptr},
                                                         {"tostring", default_delegate_tostring, 1, "."},
                                                         {"instance", class_instance, 1, "y"},
                                                         {"getbase", class_getbase, 1, "y"},
                                                         {"newmember", class_newmember, -3, "y"},
                                                         {"rawnewmember", class_rawnewmember, -3, "y"},
                                                         {nullptr, nullptr, 0, nullptr}};

static SQInteger instance_getclass(HSQUIRRELVM v)
{
    if (SQ_SUCCEEDED(sq_getclass(v, 1)))
        return 1;
    return SQ_ERROR;
}

const SQRegFunction SQ_instance_default_delegate_funcz[] = {{"getclass", instance_getclass, 1, "x"},
                                                            {"rawget", obj_rawget, 2, "x"},
                                                            {"rawset", obj_rawset, 3, "x"},
                                                            {"rawin", container_rawexists, 2, "x"},
                                                            {"weakref", obj_delegate_weakref, 1, nullptr},
                                                            {"tostring", default_delegate_tostring, 1, "."},
                                                            {nullptr, nullptr, 0, nullptr}};

static SQInteger weakref_ref(HSQUIRRELVM v)
{
    // Pushes the object that the weak reference points to.
    if (SQ_FAILED(sq_getweakrefval(v, 1)))
        return SQ_ERROR;
    return 1;
}

const SQRegFunction SQ_weakref_default_delegate_funcz[] = {{"ref", weakref_ref, 1, "r"},
                                                           {"weakref", obj_delegate_weakref, 1, nullptr},
                                                           {"tostring", default_delegate_tostring, 1, "."},
                                                           {nullptr, nullptr, 0, nullptr}};
