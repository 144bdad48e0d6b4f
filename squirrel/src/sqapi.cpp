// The public C API over the VM.
#include "sqvm.h"

#include <cstdio>

// Finds the stack slot and compares its exact type. On a mismatch it sets an error with the
// expected type and at most 50 characters of the value, then returns false. *o points into the
// VM's stack, so it must not be used after a step that may grow the stack.
static bool sq_aux_gettypedarg(HSQUIRRELVM v, SQInteger idx, SQObjectType type, SQObjectPtr** o)
{
    *o = &stack_get(v, idx);
    if (sqtype(**o) != type)
    {
        SQObjectPtr oval = v->PrintObjVal(**o);
        v->Raise_Error("wrong argument type, expected '%s' got '%.50s'", SQTypeName(type), _stringval(oval));
        return false;
    }
    return true;
}

// Contains a return, so it fits only functions that return SQRESULT. It leaves the caller at once
// on a wrong type, with the stack unchanged and the error already set.
#define _GETSAFE_OBJ(v, idx, type, o)                                                                        \
    {                                                                                                        \
        if (!sq_aux_gettypedarg(v, idx, type, &o))                                                           \
            return SQ_ERROR;                                                                                 \
    }

// Builds the shared state first, because the VM is created on top of it, and then makes the VM its
// root. The base library goes in last, once Init has prepared the stack. Returns null when the
// initial VM cannot be set up.
HSQUIRRELVM sq_open(SQInteger initialstacksize)
{
    SQSharedState* ss = new SQSharedState();
    ss->Init();
    SQVM* v = new SQVM(ss);
    ss->_root_vm = v;
    if (!v->Init(nullptr, initialstacksize))
    {
        // Drops the reference to the VM while the shared state still exists; deleting the state
        // first would take it away from under the VM.
        ss->_root_vm.Null();
        delete ss;
        return nullptr;
    }
    sq_base_register(v);
    return v;
}

// Creates a VM with its own stack and call frames that shares strings, registry and settings with
// friendvm through the same SQSharedState.
HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize)
{
    SQSharedState* ss = friendvm->_ss;
    SQVM* v = new SQVM(ss);
    // Holds the thread during Init. If Init fails, leaving the function releases the VM; on
    // success the push below adds the reference that survives this variable.
    SQObjectPtr keep(v);
    if (!v->Init(friendvm, initialstacksize))
        return nullptr;
    friendvm->Push(keep);
    return v;
}

// Tests _suspended first, because a suspended VM keeps its call frames and would otherwise be
// reported as running.
SQInteger sq_getvmstate(HSQUIRRELVM v)
{
    if (v->_suspended)
        return SQ_VMSTATE_SUSPENDED;
    if (v->_callsstacksize != 0)
        return SQ_VMSTATE_RUNNING;
    return SQ_VMSTATE_IDLE;
}

// Takes the handler from the top of the stack and pops it. A value of another type is ignored and
// stays on the stack, so the caller sees no error but a stack that is one entry higher than
// expected.
void sq_seterrorhandler(HSQUIRRELVM v)
{
    SQObject o = stack_get(v, -1);
    if (sq_isclosure(o) || sq_isnativeclosure(o) || sq_isnull(o))
    {
        v->_errorhandler = o;
        v->Pop();
    }
}

// Native and script hooks exclude each other: setting one clears the other.
void sq_setnativedebughook(HSQUIRRELVM v, SQDEBUGHOOK hook)
{
    v->_debughook_native = hook;
    v->_debughook_closure.Null();
    // _debughook is the summary flag for both kinds of hook, so it must change together with them.
    // A null hook turns debugging calls off.
    v->_debughook = hook != nullptr;
}

// Script counterpart of sq_setnativedebughook. Null on top of the stack removes the hook; a value
// that is neither a closure nor null changes nothing and is not popped.
void sq_setdebughook(HSQUIRRELVM v)
{
    SQObject o = stack_get(v, -1);
    if (sq_isclosure(o) || sq_isnativeclosure(o) || sq_isnull(o))
    {
        v->_debughook_closure = o;
        v->_debughook_native = nullptr;
        v->_debughook = !sq_isnull(o);
        v->Pop();
    }
}

// Closes the whole VM family, whichever of its threads is passed in, because it goes through the
// shared state to the root VM. No thread of that state may be used afterwards.
void sq_close(HSQUIRRELVM v)
{
    SQSharedState* ss = v->_ss;
    SQVM* root = _thread(ss->_root_vm);
    // Finalize comes before the root reference is dropped, so the VM lets go of its objects while
    // the shared state is still there to serve their release.
    root->Finalize();
    ss->_root_vm.Null();
    // Hook and pointer are copied out because they are stored in the state deleted just below. The
    // hook therefore runs last and must not call back into this VM.
    SQRELEASEHOOK hook = ss->_releasehook;
    SQUserPointer fp = ss->_foreignptr;
    delete ss;
    if (hook)
        hook(fp, 0);
}

SQInteger sq_getversion()
{
    return SQUIRREL_VERSION_NUMBER;
}

// Compiles the text delivered by read and pushes the result as a closure, without running it; the
// caller still has to push "this" and use sq_call. On failure nothing is pushed.
SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar* sourcename,
                    SQBool raiseerror)
{
    SQObjectPtr o;
    if (CompileScript(v, read, p, sourcename, o, raiseerror ? true : false, v->_ss->_debuginfo))
    {
        // The closure remembers the root table of this moment through a weak reference, so a later
        // sq_setroottable does not affect it. A null root table has no object to refer to, hence
        // the null pointer.
        SQWeakRef* root = sqtype(v->_roottable) == OT_NULL
                              ? nullptr
                              : _refcounted(v->_roottable)->GetWeakRef(sqtype(v->_roottable));
        // Keeps the weak reference alive while the closure is being created.
        SQObjectPtr rk;
        if (root)
            rk = root;
        v->Push(SQObjectPtr(SQClosure::Create(v->_ss, _funcproto(o), root)));
        return SQ_OK;
    }
    return SQ_ERROR;
}

// Read position in a source text held in memory. The text is not copied and only has to stay valid
// until sq_compilebuffer returns.
struct BufState
{
    const SQChar* buf;
    SQInteger ptr;
    SQInteger size;
};

// Feeds the compiler one byte per call and returns 0 once ptr has reached size; further calls keep
// returning 0.
static SQInteger buf_lexfeed(SQUserPointer file)
{
    BufState* buf = (BufState*)file;
    while (buf->size > buf->ptr)
    {
        // Reading the byte as unsigned keeps values above 127 positive: 0xE9 is returned as 233,
        // where a signed char would give -23.
        unsigned char c = (unsigned char)buf->buf[buf->ptr++];
        if (c != 0)
            return c;
        // an embedded NUL byte is not part of the source text: treat as the end
        buf->ptr = buf->size;
        return 0;
    }
    return 0;
}

SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename,
                          SQBool raiseerror)
{
    BufState buf;
    buf.buf = s;
    // A negative size means an empty script. Passing -1 does not make the function measure the
    // text, so callers must give the real length.
    buf.size = size < 0 ? 0 : size;
    buf.ptr = 0;
    return sq_compile(v, buf_lexfeed, &buf, sourcename, raiseerror);
}

void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable)
{
    // Stored in the shared state, so it affects all threads of the VM, and only scripts compiled
    // from now on.
    v->_ss->_debuginfo = enable ? true : false;
}
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable)
{
    v->_ss->_notifyallexceptions = enable ? true : false;
}

// Registers a host reference in the shared state, which keeps the object alive even when no script
// variable holds it. Numbers, booleans, null and user pointers are held by value and need no
// reference.
void sq_addref(HSQUIRRELVM v, HSQOBJECT* po)
{
    if (!ISREFCOUNTED(sqtype(*po)))
        return;
    v->_ss->AddRef(*po);
}

// Counts host references only. Types without reference counting give 0.
SQUnsignedInteger sq_getrefcount(HSQUIRRELVM v, HSQOBJECT* po)
{
    if (!ISREFCOUNTED(sqtype(*po)))
        return 0;
    return v->_ss->GetRefCount(*po);
}

// Gives back one host reference. SQTrue means that no host reference is left.
SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po)
{
    if (!ISREFCOUNTED(sqtype(*po)))
        return SQTrue;
    bool ret = v->_ss->ReleaseRef(*po);
    // Once the last host reference is gone the object may already be destroyed, so the caller's
    // copy is set to null. While other references remain, *po stays usable.
    if (ret)
        sq_resetobject(po);
    return ret ? SQTrue : SQFalse;
}

// Reads the counter inside the object, which also includes references from the stack, from
// variables and from containers.
SQUnsignedInteger sq_getvmrefcount(HSQUIRRELVM, const HSQOBJECT* po)
{
    if (!ISREFCOUNTED(sqtype(*po)))
        return 0;
    return po->_unVal.pRefCounted->_uiRef;
}

// Returns the characters without conversion, and null for anything that is not a string. The text
// lives only as long as the string object.
const SQChar* sq_objtostring(const HSQOBJECT* o)
{
    if (sq_type(*o) == OT_STRING)
        return _stringval(*o);
    return nullptr;
}

// Accepts integers and floats. Everything else gives 0, booleans included, whereas sq_getinteger
// turns true into 1. Check the type first if 0 is a valid value.
SQInteger sq_objtointeger(const HSQOBJECT* o)
{
    if (sq_isnumeric(*o))
        return tointeger(*o);
    return 0;
}

SQFloat sq_objtofloat(const HSQOBJECT* o)
{
    if (sq_isnumeric(*o))
        return tofloat(*o);
    return 0;
}

// Reports the value of a real boolean and does not apply script truth rules: the integer 5 gives
// SQFalse here, while sq_tobool treats it as true.
SQBool sq_objtobool(const HSQOBJECT* o)
{
    if (sq_isbool(*o))
        return _integer(*o) ? SQTrue : SQFalse;
    return SQFalse;
}

SQUserPointer sq_objtouserpointer(const HSQOBJECT* o)
{
    if (sq_isuserpointer(*o))
        return _userpointer(*o);
    return nullptr;
}

void sq_pushnull(HSQUIRRELVM v)
{
    v->Push(SQObjectPtr());
}

// A null pointer pushes the script value null, so the stack grows by exactly one entry in both
// cases.
void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len)
{
    if (s)
        v->Push(SQObjectPtr(SQStr(v->_ss, s, len)));
    else
        v->Push(SQObjectPtr());
}

void sq_pushinteger(HSQUIRRELVM v, SQInteger n)
{
    v->Push(SQObjectPtr(n));
}
void sq_pushbool(HSQUIRRELVM v, SQBool b)
{
    v->Push(SQObjectPtr(b ? true : false));
}
void sq_pushfloat(HSQUIRRELVM v, SQFloat n)
{
    v->Push(SQObjectPtr(n));
}
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p)
{
    v->Push(SQObjectPtr(p));
}
void sq_pushthread(HSQUIRRELVM v, HSQUIRRELVM thread)
{
    v->Push(SQObjectPtr(thread));
}

// Pushes a userdata with room for size bytes and returns the address of that room. The memory
// belongs to the object, so the address is valid only while the userdata is referenced.
SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size)
{
    // The limit is 2^40 bytes. It also catches a negative size from the caller, since -1 converts
    // to 2^64 - 1; in such cases the object is created with size 0.
    if (size > (SQUnsignedInteger)1 << 40)
        size = 0;
    SQUserData* ud = SQUserData::Create(v->_ss, (SQInteger)size);
    v->Push(SQObjectPtr(ud));
    return ud->_data;
}

void sq_newtable(HSQUIRRELVM v)
{
    v->Push(SQObjectPtr(SQTable::Create(v->_ss, 0)));
}
void sq_newtableex(HSQUIRRELVM v, SQInteger initialcapacity)
{
    // The capacity is only a starting size. Values outside 0 to 2^24 (16777216) fall back to 0,
    // and the table then grows as slots are added.
    if (initialcapacity < 0 || initialcapacity > 1 << 24)
        initialcapacity = 0;
    v->Push(SQObjectPtr(SQTable::Create(v->_ss, initialcapacity)));
}

// The array starts with size null elements; a negative size gives an empty array.
void sq_newarray(HSQUIRRELVM v, SQInteger size)
{
    if (size < 0)
        size = 0;
    v->Push(SQObjectPtr(SQArray::Create(v->_ss, size)));
}

// With hasbase set, the base class on top of the stack is replaced by the new class; otherwise the
// stack grows by one. If the value on top is not a class, it stays there and the call fails.
SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase)
{
    SQClass* baseclass = nullptr;
    if (hasbase)
    {
        SQObjectPtr& base = stack_get(v, -1);
        if (sqtype(base) != OT_CLASS)
            return sq_throwerror(v, "invalid base type");
        baseclass = _class(base);
    }
    // The new class is created before the base is popped, because the stack may hold the last
    // reference to the base.
    SQObjectPtr newclass(SQClass::Create(v->_ss, baseclass));
    if (baseclass)
        v->Pop();
    v->Push(newclass);
    return SQ_OK;
}

// Expects the instance on top and the class below it, and leaves both on the stack. Wrong types
// give SQFalse without setting an error.
SQBool sq_instanceof(HSQUIRRELVM v)
{
    SQObjectPtr& inst = stack_get(v, -1);
    SQObjectPtr& cl = stack_get(v, -2);
    if (sqtype(inst) != OT_INSTANCE || sqtype(cl) != OT_CLASS)
        return SQFalse;
    return _instance(inst)->InstanceOf(_class(cl)) ? SQTrue : SQFalse;
}

// Appends the value on top and removes it from the stack. idx is resolved while the value is still
// there, so an array directly below it has the index -2.
SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx)
{
    sq_aux_paramscheck(v, 2);
    SQObjectPtr* arr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    _array(*arr)->_values.push_back(v->GetUp(-1));
    v->Pop();
    return SQ_OK;
}

SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    sq_aux_paramscheck(v, 1);
    SQObjectPtr* arr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    if (_array(*arr)->Size() > 0)
    {
        // Copied before pop_back, since removing the element gives up the array's reference to it
        // and may destroy it.
        SQObjectPtr val = _array(*arr)->_values.back();
        _array(*arr)->_values.pop_back();
        if (pushval != 0)
            v->Push(val);
        return SQ_OK;
    }
    return sq_throwerror(v, "empty array");
}

// Shrinking drops the elements at the end and growing adds nulls. The array stays the same object,
// so other references see the new size.
SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize)
{
    sq_aux_paramscheck(v, 1);
    SQObjectPtr* arr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    if (newsize >= 0)
    {
        // Checked before the resize, so an oversized request becomes a script error and not a
        // failed allocation.
        if (newsize > SQ_MAX_CONTAINER_SIZE)
            return sq_throwerror(v, "not enough memory");
        _array(*arr)->_values.resize((size_t)newsize);
        return SQ_OK;
    }
    return sq_throwerror(v, "negative size");
}

SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx)
{
    sq_aux_paramscheck(v, 1);
    SQObjectPtr* o;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, o);
    auto& vals = _array(*o)->_values;
    std::reverse(vals.begin(), vals.end());
    return SQ_OK;
}

// Valid positions run from 0 to size - 1. Later elements move down by one, so a loop that removes
// while counting up would skip elements.
SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx)
{
    sq_aux_paramscheck(v, 1);
    SQObjectPtr* arr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    auto& vals = _array(*arr)->_values;
    if (itemidx < 0 || itemidx >= (SQInteger)vals.size())
        return sq_throwerror(v, "index out of range");
    vals.erase(vals.begin() + itemidx);
    return SQ_OK;
}

// Inserts the value on top before destpos and pops it. destpos may equal the size, which appends:
// an array of 3 accepts 0 to 3 here, but only 0 to 2 in sq_arrayremove.
SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos)
{
    sq_aux_paramscheck(v, 1);
    SQObjectPtr* arr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    auto& vals = _array(*arr)->_values;
    if (destpos < 0 || destpos > (SQInteger)vals.size())
        return sq_throwerror(v, "index out of range");
    vals.insert(vals.begin() + destpos, v->GetUp(-1));
    v->Pop();
    return SQ_OK;
}

// Wraps a C function as a script value and moves nfreevars values from the stack into it. The
// closure replaces them on top of the stack.
void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars)
{
    // A count larger than the current frame is treated as 0, so the loop cannot take values that
    // belong to the calling function.
    if ((SQInteger)nfreevars > v->_top - v->_stackbase)
        nfreevars = 0;
    SQNativeClosure* nc = SQNativeClosure::Create(v->_ss, func, (SQInteger)nfreevars);
    // Keeps the closure referenced while the values are popped and until it is on the stack.
    SQObjectPtr keep(nc);
    for (SQUnsignedInteger i = 0; i < nfreevars; i++)
    {
        // Values are taken from the top, so their order is reversed: after pushing a and then b
        // with nfreevars 2, index 0 holds b and index 1 holds a. sq_getfreevariable uses these
        // indexes.
        nc->_outervalues[i] = v->Top();
        v->Pop();
    }
    v->Push(keep);
}

// For a script function nparams is the length of its parameter list. For a native one it is the
// check value from sq_setparamscheck, whose negative form means "at least"; read it back as
// SQInteger.
SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams,
                           SQUnsignedInteger* nfreevars)
{
    SQObject o = stack_get(v, idx);
    if (sqtype(o) == OT_CLOSURE)
    {
        SQClosure* c = _closure(o);
        SQFunctionProto* proto = c->_function;
        *nparams = (SQUnsignedInteger)proto->_parameters.size();
        *nfreevars = (SQUnsignedInteger)proto->_outervalues.size();
        return SQ_OK;
    }
    else if (sqtype(o) == OT_NATIVECLOSURE)
    {
        SQNativeClosure* c = _nativeclosure(o);
        *nparams = (SQUnsignedInteger)c->_nparamscheck;
        *nfreevars = c->_outervalues.size();
        return SQ_OK;
    }
    return sq_throwerror(v, "the object is not a closure");
}

// The name is used in stack reports, where a native function without one appears as "unknown".
SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name)
{
    SQObject o = stack_get(v, idx);
    if (sq_isnativeclosure(o))
    {
        SQNativeClosure* nc = _nativeclosure(o);
        nc->_name = SQStr(v->_ss, name);
        return SQ_OK;
    }
    return sq_throwerror(v, "the object is not a nativeclosure");
}

// Sets the parameter check of the native closure on top of the stack and leaves the closure there,
// so it can follow sq_newclosure directly.
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask)
{
    SQObject o = stack_get(v, -1);
    if (!sq_isnativeclosure(o))
        return sq_throwerror(v, "native closure expected");
    SQNativeClosure* nc = _nativeclosure(o);
    nc->_switch = SQNativeClosure::eNoSwitch;
    nc->_nparamscheck = nparamscheck;
    if (typemask)
    {
        std::vector<SQInteger> res;
        // Translates the mask into one entry per parameter, each a set of allowed types. The mask
        // "tsi", for example, gives three entries, and with SQ_MATCHTYPEMASKSTRING as the count
        // _nparamscheck becomes 3.
        bool ok = CompileTypemask(res, typemask);
        if (!ok)
        {
            // After an invalid mask no type check is left, neither the new one nor an earlier one.
            nc->_typecheck.clear();
            return sq_throwerror(v, "invalid typemask");
        }
        nc->_typecheck = res;
        if (nparamscheck == SQ_MATCHTYPEMASKSTRING)
            nc->_nparamscheck = (SQInteger)res.size();
    }
    else
    {
        nc->_typecheck.clear();
    }
    // Without a mask there is no length to take the count from, so the special value turns into 0,
    // which means no check of the number.
    if (nparamscheck == SQ_MATCHTYPEMASKSTRING && !typemask)
        nc->_nparamscheck = 0;
    return SQ_OK;
}

// Creates a copy of the closure whose "this" is fixed to the table, array, class or instance on
// top of the stack. The copy replaces the environment, so the height of the stack does not change,
// and the closure at idx keeps its own environment.
SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (!sq_isnativeclosure(o) && !sq_isclosure(o))
        return sq_throwerror(v, "the target is not a closure");
    SQObjectPtr& env = stack_get(v, -1);
    if (!sq_istable(env) && !sq_isarray(env) && !sq_isclass(env) && !sq_isinstance(env))
        return sq_throwerror(v, "invalid environment");
    // The environment is held weakly: binding does not keep it alive, so something else has to own
    // it for as long as the closure is called.
    SQWeakRef* w = _refcounted(env)->GetWeakRef(sqtype(env));
    // Holds the weak reference through the cloning, before the new closure has taken its own
    // count.
    SQObjectPtr wk(w);
    SQObjectPtr ret;
    if (sq_isclosure(o))
    {
        SQClosure* c = _closure(o)->Clone();
        c->SetEnv(w);
        ret = c;
    }
    else
    {
        SQNativeClosure* c = _nativeclosure(o)->Clone();
        // The native branch does its counting by hand. The environment that came with the clone is
        // given up first, then the new one is stored and counted; leaving out either step would
        // unbalance the counter.
        if (c->_env && --c->_env->_uiRef == 0)
            c->_env->Release();
        c->_env = w;
        w->_uiRef++;
        ret = c;
    }
    v->Pop();
    v->Push(ret);
    return SQ_OK;
}

// Pushes the name as it is stored, which may be null for a function without a name.
SQRESULT sq_getclosurename(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (!sq_isnativeclosure(o) && !sq_isclosure(o))
        return sq_throwerror(v, "the target is not a closure");
    if (sq_isnativeclosure(o))
        v->Push(_nativeclosure(o)->_name);
    else
        v->Push(_closure(o)->_function->_name);
    return SQ_OK;
}

// Only script closures have a root table of their own. The table on top is popped on success and
// stays on the stack on failure.
SQRESULT sq_setclosureroot(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& c = stack_get(v, idx);
    SQObject o = stack_get(v, -1);
    if (!sq_isclosure(c))
        return sq_throwerror(v, "closure expected");
    if (sq_istable(o))
    {
        // Stored as a weak reference, so the closure does not keep the table alive after the pop
        // below.
        _closure(c)->SetRoot(_table(o)->GetWeakRef(OT_TABLE));
        v->Pop();
        return SQ_OK;
    }
    return sq_throwerror(v, "invalid type");
}

SQRESULT sq_getclosureroot(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& c = stack_get(v, idx);
    if (!sq_isclosure(c))
        return sq_throwerror(v, "closure expected");
    SQWeakRef* r = _closure(c)->_root;
    // Pushes null when the closure has no root, and also when the table behind the weak reference
    // is gone.
    v->Push(r ? SQObjectPtr(r->_obj) : SQObjectPtr());
    return SQ_OK;
}

// Empties the container in place, so other references to the same table or array see it empty as
// well.
SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx)
{
    SQObject& o = stack_get(v, idx);
    switch (sqtype(o))
    {
    case OT_TABLE:
        _table(o)->Clear();
        break;
    case OT_ARRAY:
        _array(o)->_values.clear();
        break;
    default:
        return sq_throwerror(v, "clear only works on table and array");
    }
    return SQ_OK;
}

// The root table belongs to this VM or thread, while the registry and the constant table below are
// shared by all threads of the state.
void sq_pushroottable(HSQUIRRELVM v)
{
    v->Push(v->_roottable);
}
void sq_pushregistrytable(HSQUIRRELVM v)
{
    v->Push(v->_ss->_registry);
}
void sq_pushconsttable(HSQUIRRELVM v)
{
    v->Push(v->_ss->_consts);
}

// Replaces the root table of this VM and pops it. Null is allowed, and sq_compile handles that
// case. Closures that already exist keep the root they were created with.
SQRESULT sq_setroottable(HSQUIRRELVM v)
{
    SQObject o = stack_get(v, -1);
    if (sq_istable(o) || sq_isnull(o))
    {
        v->_roottable = o;
        v->Pop();
        return SQ_OK;
    }
    return sq_throwerror(v, "invalid type");
}

// Unlike the root table, the constant table cannot be null. The change applies to all threads,
// since the table is part of the shared state.
SQRESULT sq_setconsttable(HSQUIRRELVM v)
{
    SQObject o = stack_get(v, -1);
    if (sq_istable(o))
    {
        v->_ss->_consts = o;
        v->Pop();
        return SQ_OK;
    }
    return sq_throwerror(v, "invalid type, expected table");
}

// One host pointer per VM or thread. sq_setsharedforeignptr stores a separate one for the whole
// state; neither is read when the other is missing.
void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p)
{
    v->_foreignptr = p;
}
SQUserPointer sq_getforeignptr(HSQUIRRELVM v)
{
    return v->_foreignptr;
}
void sq_setsharedforeignptr(HSQUIRRELVM v, SQUserPointer p)
{
    v->_ss->_foreignptr = p;
}
SQUserPointer sq_getsharedforeignptr(HSQUIRRELVM v)
{
    return v->_ss->_foreignptr;
}
void sq_setvmreleasehook(HSQUIRRELVM v, SQRELEASEHOOK hook)
{
    v->_releasehook = hook;
}
SQRELEASEHOOK sq_getvmreleasehook(HSQUIRRELVM v)
{
    return v->_releasehook;
}
// The shared hook runs once, at the end of sq_close, and receives the shared foreign pointer. The
// hook set by sq_setvmreleasehook belongs to a single VM.
void sq_setsharedreleasehook(HSQUIRRELVM v, SQRELEASEHOOK hook)
{
    v->_ss->_releasehook = hook;
}
SQRELEASEHOOK sq_getsharedreleasehook(HSQUIRRELVM v)
{
    return v->_ss->_releasehook;
}

void sq_push(HSQUIRRELVM v, SQInteger idx)
{
    // Copied before the push, so the value does not depend on its slot while the stack changes.
    SQObjectPtr o = stack_get(v, idx);
    v->Push(o);
}

SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx)
{
    return sqtype(stack_get(v, idx));
}

// Pushes the type name, which a _typeof metamethod may supply. Such a metamethod runs script code
// and may fail; then nothing is pushed.
SQRESULT sq_typeof(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr o = stack_get(v, idx);
    SQObjectPtr res;
    if (!v->TypeOf(o, res))
        return SQ_ERROR;
    v->Push(res);
    return SQ_OK;
}

SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx)
{
    // A copy and not a reference into the stack, because a _tostring metamethod runs on the same
    // stack and could move it.
    SQObjectPtr o = stack_get(v, idx);
    SQObjectPtr res;
    if (!v->ToString(o, res))
        return SQ_ERROR;
    v->Push(res);
    return SQ_OK;
}

// Applies the truth rules of the language and works for every type, so it needs no error result.
// sq_getbool, by contrast, accepts only real booleans.
void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b)
{
    SQObjectPtr& o = stack_get(v, idx);
    *b = IsFalse(o) ? SQFalse : SQTrue;
}

// Floats lose their fraction, so 3.9 gives 3, and booleans give 1 or 0. For other types it returns
// SQ_ERROR, leaves *i unwritten and sets no error text.
SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sq_isnumeric(o))
    {
        *i = tointeger(o);
        return SQ_OK;
    }
    if (sq_isbool(o))
    {
        *i = _integer(o) ? 1 : 0;
        return SQ_OK;
    }
    return SQ_ERROR;
}

// Converts integers, but unlike sq_getinteger it refuses booleans. On failure *f is not written.
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sq_isnumeric(o))
    {
        *f = tofloat(o);
        return SQ_OK;
    }
    return SQ_ERROR;
}

SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sq_isbool(o))
    {
        *b = _integer(o) ? SQTrue : SQFalse;
        return SQ_OK;
    }
    return SQ_ERROR;
}

// Does not convert: a number is an error here, so call sq_tostring first to get its text. Unlike
// the numeric getters it sets an error message.
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_STRING, o);
    *c = _stringval(*o);
    return SQ_OK;
}

SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_THREAD, o);
    *thread = _thread(*o);
    return SQ_OK;
}

// Pushes the copy and leaves the original in place. Cloning may run a _cloned metamethod, which is
// why the source is held in a local variable.
SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr o = stack_get(v, idx);
    SQObjectPtr res;
    if (!v->Clone(o, res))
        return SQ_ERROR;
    v->Push(res);
    return SQ_OK;
}

// The meaning depends on the type: characters for a string, entries for a table or array, bytes
// for userdata. Classes and instances give the size set by sq_setclassudsize, not their number of
// members. Other types set an error.
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& o = stack_get(v, idx);
    SQObjectType type = sqtype(o);
    switch (type)
    {
    case OT_STRING:
        return _string(o)->_len;
    case OT_TABLE:
        return _table(o)->CountUsed();
    case OT_ARRAY:
        return _array(o)->Size();
    case OT_USERDATA:
        return _userdata(o)->_size;
    case OT_INSTANCE:
        return _instance(o)->_class->_udsize;
    case OT_CLASS:
        return _class(o)->_udsize;
    default:
        return sq_aux_invalidtype(v, type);
    }
}

// Gives the hash the tables use for this value as a key.
SQHash sq_gethash(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& o = stack_get(v, idx);
    return SQHashKey(o);
}

// typetag may be null if the caller does not need it. The tag is only handed out, not checked, so
// the caller has to compare it before casting *p.
SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_USERDATA, o);
    (*p) = _userdata(*o)->_data;
    if (typetag)
        *typetag = _userdata(*o)->_typetag;
    return SQ_OK;
}

// Tags mark the kind of native data behind an object. An instance has none of its own and uses the
// tag of its class, so only userdata and classes are accepted here.
SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag)
{
    SQObjectPtr& o = stack_get(v, idx);
    switch (sqtype(o))
    {
    case OT_USERDATA:
        _userdata(o)->_typetag = typetag;
        break;
    case OT_CLASS:
        _class(o)->_typetag = typetag;
        break;
    default:
        return sq_throwerror(v, "invalid object type");
    }
    return SQ_OK;
}

// Works on an object outside the stack, so it has no VM in which to record an error and only
// returns SQ_ERROR. sq_gettypetag wraps it and adds the message.
SQRESULT sq_getobjtypetag(const HSQOBJECT* o, SQUserPointer* typetag)
{
    switch (sqtype(*o))
    {
    case OT_INSTANCE:
        *typetag = _instance(*o)->_class->_typetag;
        break;
    case OT_USERDATA:
        *typetag = _userdata(*o)->_typetag;
        break;
    case OT_CLASS:
        *typetag = _class(*o)->_typetag;
        break;
    default:
        return SQ_ERROR;
    }
    return SQ_OK;
}

SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (SQ_FAILED(sq_getobjtypetag(&o, typetag)))
        return sq_throwerror(v, "invalid object type");
    return SQ_OK;
}

SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_USERPOINTER, o);
    (*p) = _userpointer(*o);
    return SQ_OK;
}

// Attaches a host pointer to the instance. The VM does not own what it points to; a release hook
// set with sq_setreleasehook is the place to free it.
SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sqtype(o) != OT_INSTANCE)
        return sq_throwerror(v, "the object is not a class instance");
    _instance(o)->_userpointer = p;
    return SQ_OK;
}

// Sets how many bytes of user data the instances of the class carry. It has to be called before
// the first instance exists, because instantiation locks the class.
SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sqtype(o) != OT_CLASS)
        return sq_throwerror(v, "the object is not a class");
    if (_class(o)->_locked)
        return sq_throwerror(v, "the class is locked");
    // Allows 0 to 2^24 bytes, which is 16 MiB per instance.
    if (udsize < 0 || udsize > (1 << 24))
        return sq_throwerror(v, "invalid size");
    _class(o)->_udsize = udsize;
    return SQ_OK;
}

// Gets the host pointer of an instance and optionally verifies its type. *p is written before the
// tag is compared, so use it only when the call succeeds.
SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sqtype(o) != OT_INSTANCE)
        return sq_throwerror(v, "the object is not a class instance");
    (*p) = _instance(o)->_userpointer;
    if (typetag != nullptr)
    {
        SQClass* cl = _instance(o)->_class;
        // Walks from the instance's class up through its bases. If class B with tag 2 extends
        // class A with tag 1, a request for tag 1 fails on B and succeeds on A, so a native method
        // of A accepts instances of B.
        do
        {
            if (cl->_typetag == typetag)
                return SQ_OK;
            cl = cl->_base;
        } while (cl != nullptr);
        return sq_throwerror(v, "invalid type tag");
    }
    return SQ_OK;
}

// Counts only the current frame: with _top 12 and _stackbase 8 the result is 4.
SQInteger sq_gettop(HSQUIRRELVM v)
{
    return (v->_top) - v->_stackbase;
}

// Sets the height of the current frame. Going from 5 to 2 pops 3 values; going from 2 to 5 runs
// the loop for 2, 3 and 4 and pushes 3 nulls.
void sq_settop(HSQUIRRELVM v, SQInteger newtop)
{
    SQInteger top = sq_gettop(v);
    if (top > newtop)
        sq_pop(v, top - newtop);
    else
        while (top++ < newtop)
            sq_pushnull(v);
}

void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop)
{
    // Limits the count to the current frame. Zero and negative counts do nothing.
    if (nelemstopop > v->_top - v->_stackbase)
        nelemstopop = v->_top - v->_stackbase;
    if (nelemstopop > 0)
        v->Pop(nelemstopop);
}

void sq_poptop(HSQUIRRELVM v)
{
    if (v->_top > v->_stackbase)
        v->Pop();
}

// The entries above idx move down by one, so positive indexes above it change.
void sq_remove(HSQUIRRELVM v, SQInteger idx)
{
    v->Remove(idx);
}

// The sign tells how the value at -2 compares with the one on top: negative when it is smaller.
// Both values stay on the stack, and a _cmp metamethod may be called.
SQInteger sq_cmp(HSQUIRRELVM v)
{
    SQInteger res = 0;
    v->ObjCmp(stack_get(v, -2), stack_get(v, -1), res);
    return res;
}

// Creates or overwrites a slot in a table or class from the key at -2 and the value at -1. Both
// are popped after the attempt, but a null key or a wrong target returns earlier and leaves them
// on the stack.
SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic)
{
    sq_aux_paramscheck(v, 3);
    // A copy, since NewSlot may run a _newslot or _newmember metamethod that uses the stack.
    SQObjectPtr self = stack_get(v, idx);
    if (sqtype(self) == OT_TABLE || sqtype(self) == OT_CLASS)
    {
        SQObjectPtr key = v->GetUp(-2);
        if (sqtype(key) == OT_NULL)
            return sq_throwerror(v, "null is not a valid key");
        SQObjectPtr val = v->GetUp(-1);
        if (!v->NewSlot(self, key, val, bstatic ? true : false))
        {
            v->Pop(2);
            return SQ_ERROR;
        }
        v->Pop(2);
        return SQ_OK;
    }
    return sq_throwerror(v, "indexing non-table or class");
}

// Deletes with metamethods, so a delegate's _delslot can take part. With pushval the deleted value
// takes the place of the key; otherwise the key is popped.
SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    sq_aux_paramscheck(v, 2);
    SQObjectPtr* self;
    _GETSAFE_OBJ(v, idx, OT_TABLE, self);
    SQObjectPtr key = v->GetUp(-1);
    if (sqtype(key) == OT_NULL)
        return sq_throwerror(v, "null is not a valid key");
    SQObjectPtr res;
    // Holds the table itself, so DeleteSlot does not work through a pointer into the stack while
    // script code may be running.
    SQObjectPtr s = *self;
    if (!v->DeleteSlot(s, key, res))
    {
        v->Pop();
        return SQ_ERROR;
    }
    if (pushval)
        v->GetUp(-1) = res;
    else
        v->Pop();
    return SQ_OK;
}

// Assigns to a slot that already exists and does not create one, as "=" does in a script. Key and
// value are popped in either case.
SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stack_get(v, idx);
    SQObjectPtr key = v->GetUp(-2), val = v->GetUp(-1);
    // DONT_FALL_BACK keeps the lookup away from the root table, so a key missing in self cannot
    // change a global by accident.
    if (v->Set(self, key, val, DONT_FALL_BACK))
    {
        v->Pop(2);
        return SQ_OK;
    }
    v->Pop(2);
    return SQ_ERROR;
}

// Writes without metamethods or delegates. Tables and classes get the slot created, whereas
// instances and arrays accept only members and indexes that exist. Key and value are popped on
// every path.
SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stack_get(v, idx);
    SQObjectPtr key = v->GetUp(-2);
    SQObjectPtr val = v->GetUp(-1);
    if (sqtype(key) == OT_NULL)
    {
        v->Pop(2);
        return sq_throwerror(v, "null key");
    }
    switch (sqtype(self))
    {
    case OT_TABLE:
        _table(self)->NewSlot(key, val);
        v->Pop(2);
        return SQ_OK;
    case OT_CLASS:
        if (!_class(self)->NewSlot(v->_ss, key, val, false))
        {
            v->Pop(2);
            // Once a class has instances its layout is fixed, so a failed NewSlot on a locked
            // class gets this more exact message.
            if (_class(self)->_locked)
                return sq_throwerror(v, "trying to modify a class that has already been instantiated");
            return SQ_ERROR;
        }
        v->Pop(2);
        return SQ_OK;
    case OT_INSTANCE:
        if (_instance(self)->Set(key, val))
        {
            v->Pop(2);
            return SQ_OK;
        }
        // Leaves the switch for the index error below: the instance has no member of that name,
        // and raw access cannot add one.
        break;
    case OT_ARRAY:
        if (v->Set(self, key, val, DONT_FALL_BACK))
        {
            v->Pop(2);
            return SQ_OK;
        }
        v->Pop(2);
        return SQ_ERROR;
    default:
        v->Pop(2);
        return sq_throwerror(v, "rawset works only on array/table/class and instance");
    }
    v->Raise_IdxError(key);
    v->Pop(2);
    return SQ_ERROR;
}

// Adds a class member with attributes. The stack holds the key at -3, the value at -2 and the
// attributes at -1, so push null when there are no attributes. All three are popped once the
// target is known to be a class.
SQRESULT sq_newmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic)
{
    SQObjectPtr self = stack_get(v, idx);
    if (sqtype(self) != OT_CLASS)
        return sq_throwerror(v, "new member only works with classes");
    SQObjectPtr key = v->GetUp(-3);
    SQObjectPtr val = v->GetUp(-2);
    SQObjectPtr attrs = v->GetUp(-1);
    if (!v->NewSlotA(self, key, val, attrs, bstatic ? true : false, false))
    {
        v->Pop(3);
        return SQ_ERROR;
    }
    v->Pop(3);
    return SQ_OK;
}

SQRESULT sq_rawnewmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic)
{
    SQObjectPtr self = stack_get(v, idx);
    if (sqtype(self) != OT_CLASS)
        return sq_throwerror(v, "new member only works with classes");
    SQObjectPtr key = v->GetUp(-3);
    SQObjectPtr val = v->GetUp(-2);
    SQObjectPtr attrs = v->GetUp(-1);
    // The last argument is the only difference from sq_newmember: true selects the raw form, which
    // bypasses the _newmember metamethod of the class.
    if (!v->NewSlotA(self, key, val, attrs, bstatic ? true : false, true))
    {
        v->Pop(3);
        return SQ_ERROR;
    }
    v->Pop(3);
    return SQ_OK;
}

// Sets the table on top as delegate, which supplies missing slots and metamethods; null removes
// the delegate. The value is popped only on success.
SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stack_get(v, idx);
    SQObjectPtr mt = v->GetUp(-1);
    SQObjectType type = sqtype(self);
    switch (type)
    {
    case OT_TABLE:
    case OT_USERDATA:
        if (sqtype(mt) == OT_TABLE)
        {
            // Refuses a delegate that would lead back to self, because the lookup of a missing key
            // would then never end.
            if (!_delegable(self)->SetDelegate(_table(mt)))
                return sq_throwerror(v, "delagate cycle");
            v->Pop();
        }
        else if (sqtype(mt) == OT_NULL)
        {
            _delegable(self)->SetDelegate(nullptr);
            v->Pop();
        }
        else
            return sq_aux_invalidtype(v, type);
        break;
    default:
        return sq_aux_invalidtype(v, type);
    }
    return SQ_OK;
}

// Deletes without metamethods. A missing key is not an error: t stays null, and with pushval that
// null replaces the key.
SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    sq_aux_paramscheck(v, 2);
    SQObjectPtr* self;
    _GETSAFE_OBJ(v, idx, OT_TABLE, self);
    SQObjectPtr key = v->GetUp(-1);
    SQObjectPtr t;
    if (_table(*self)->Get(key, t))
        _table(*self)->Remove(key);
    if (pushval != 0)
        v->GetUp(-1) = t;
    else
        v->Pop();
    return SQ_OK;
}

// Pushes null when the object has no delegate, so a successful call adds exactly one entry.
SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& self = stack_get(v, idx);
    switch (sqtype(self))
    {
    case OT_TABLE:
    case OT_USERDATA:
        if (!_delegable(self)->_delegate)
        {
            v->Push(SQObjectPtr());
            break;
        }
        v->Push(SQObjectPtr(_delegable(self)->_delegate));
        break;
    default:
        return sq_throwerror(v, "wrong type");
    }
    return SQ_OK;
}

// Looks the key up with delegates and metamethods. On success the value replaces the key and the
// height stays the same; on failure the key is popped and the stack is one entry shorter.
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stack_get(v, idx);
    SQObjectPtr key = v->GetUp(-1);
    SQObjectPtr res;
    // a miss leaves the last error untouched: hosts probe for optional functions this way
    if (v->Get(self, key, res, GET_FLAG_DO_NOT_RAISE_ERROR, DONT_FALL_BACK))
    {
        v->GetUp(-1) = res;
        return SQ_OK;
    }
    v->Pop();
    return SQ_ERROR;
}

// Looks only in the object itself, without delegates or metamethods. Unlike sq_get, a miss records
// an error. The stack behaves the same way: the value replaces the key, or the key is popped.
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stack_get(v, idx);
    SQObjectPtr key = v->GetUp(-1);
    SQObjectPtr res;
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
    case OT_ARRAY:
        // Array keys may be floats, which are cut to an integer, so 1.9 reads element 1. A key
        // that is not a number counts as not found.
        if (sq_isnumeric(key))
            found = _array(self)->Get(tointeger(key), res);
        break;
    default:
        v->Pop();
        return sq_throwerror(v, "rawget works only on array/table/instance and class");
    }
    if (found)
    {
        v->GetUp(-1) = res;
        return SQ_OK;
    }
    v->Pop();
    return sq_throwerror(v, "the index doesn't exist");
}

// Copies the value without taking a reference. To keep it after the slot has been popped, call
// sq_addref on the copy.
SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po)
{
    *po = stack_get(v, idx);
    return SQ_OK;
}

// Lists the variables visible in a call frame, for debuggers. Level 0 is the innermost frame.
// Captured outer variables come first and locals follow: with 2 outers, idx 3 means local 1.
// Callers raise idx until the result is null.
const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx)
{
    SQUnsignedInteger cstksize = (SQUnsignedInteger)v->_callsstacksize;
    SQUnsignedInteger lvl = (cstksize - level) - 1;
    if (level >= cstksize)
        return nullptr;
    // Each frame stores only its distance from the previous base, so the base of an older frame is
    // found by subtraction. With a base of 20 and distances of 8 and 5, level 1 starts at 12 and
    // level 2 at 7.
    SQInteger stackbase = v->_stackbase;
    for (SQUnsignedInteger i = 0; i < level; i++)
    {
        SQCallInfo& ci = v->_callsstack[(cstksize - i) - 1];
        stackbase -= ci._prevstkbase;
    }
    SQCallInfo& ci = v->_callsstack[lvl];
    // Native frames have no named variables.
    if (sqtype(ci._closure) != OT_CLOSURE)
        return nullptr;
    SQClosure* c = _closure(ci._closure);
    SQFunctionProto* func = c->_function;
    if (func->_outervalues.size() > idx)
    {
        v->Push(*_outer(c->_outervalues[idx])->_valptr);
        return _stringval(func->_outervalues[idx]._name);
    }
    idx -= func->_outervalues.size();
    // _ip already points behind the instruction being executed, so 1 is subtracted. The position
    // tells GetLocal which variables are in scope there.
    return func->GetLocal(v, (SQUnsignedInteger)stackbase, idx,
                          (SQUnsignedInteger)(ci._ip - func->_instructions.data()) - 1);
}

// The stack slot takes its own reference, so the caller's copy and its sq_addref count are not
// affected.
void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj)
{
    v->Push(SQObjectPtr(obj));
}

// Overwrites the object without giving up a reference. Use it to initialise a HSQOBJECT; one that
// was passed to sq_addref needs sq_release first.
void sq_resetobject(HSQOBJECT* po)
{
    po->_unVal.raw = 0;
    po->_type = OT_NULL;
}

// Only records the message and returns SQ_ERROR. The error takes effect when the native function
// passes that result back to the VM, hence the usual form "return sq_throwerror(...)".
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err)
{
    v->_lasterror = SQStr(v->_ss, err);
    return SQ_ERROR;
}

// Like sq_throwerror, but with any script value as the error; the value is taken from the top of
// the stack and popped.
SQRESULT sq_throwobject(HSQUIRRELVM v)
{
    v->_lasterror = v->GetUp(-1);
    v->Pop();
    return SQ_ERROR;
}

void sq_reseterror(HSQUIRRELVM v)
{
    v->_lasterror.Null();
}

// Pushes null if no error is recorded. The error stays recorded until sq_reseterror clears it or
// another one replaces it.
void sq_getlasterror(HSQUIRRELVM v)
{
    v->Push(v->_lasterror);
}

// Makes room for nsize more entries before a native function pushes many values. The top does not
// move.
SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize)
{
    if (nsize < 0)
        return SQ_ERROR;
    if (v->_top + nsize > v->_stacksize)
    {
        // Growing can move the stack, and the code that called a metamethod may still hold
        // references into it, so it is refused until the metamethod has returned.
        if (v->_nmetamethodscall)
            return sq_throwerror(v, "cannot resize stack while in  a metamethod");
        v->GrowStack(nsize);
        // Checked again because GrowStack may be unable to provide the requested room.
        if (v->_top + nsize > v->_stacksize)
            return sq_throwerror(v, "stack overflow");
    }
    return SQ_OK;
}

// Continues the generator on top of the stack up to its next yield or return. The generator stays
// on the stack, so it can be resumed repeatedly, and with retval set the yielded value is placed
// above it.
SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror)
{
    if (sqtype(v->GetUp(-1)) == OT_GENERATOR)
    {
        // A temporary entry above the generator, which therefore is at -2 on the next line. It is
        // popped on success and on failure.
        v->Push(SQObjectPtr());
        SQObjectPtr gen = v->GetUp(-2);
        SQObjectPtr res;
        if (!v->Execute(gen, 0, v->_top, res, raiseerror, SQVM::ET_RESUME_GENERATOR))
        {
            v->Raise_Error(v->_lasterror);
            v->Pop();
            return SQ_ERROR;
        }
        v->Pop();
        if (retval)
            v->Push(res);
        return SQ_OK;
    }
    return sq_throwerror(v, "only generators can be resumed");
}

// Calls the closure below its parameters, where params includes "this". The parameters are removed
// but the closure stays: closure, this, a, b with params 3 becomes closure and, with retval, the
// result. On failure only the closure is left.
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror)
{
    // The extra 1 is for the closure itself: 3 parameters need at least 4 entries in the current
    // frame.
    if (params < 0 || params > v->_top - v->_stackbase - 1)
        return sq_throwerror(v, "not enough params in the stack");
    SQObjectPtr res;
    SQObjectPtr closure = v->GetUp(-(params + 1));
    if (v->Call(closure, params, v->_top - params, res, raiseerror ? true : false))
    {
        // If the call has suspended the VM, its frame is still in use and the stack must stay as
        // it is until sq_wakeupvm continues it.
        if (!v->_suspended)
            v->Pop(params);
        if (retval)
            v->Push(res);
        return SQ_OK;
    }
    else
    {
        v->Pop(params);
        return SQ_ERROR;
    }
}

// Does not stop anything by itself. The native function has to return the flag to the VM, which
// then suspends the script that called it.
SQRESULT sq_suspendvm(HSQUIRRELVM v)
{
    if (v->_suspended)
        return sq_throwerror(v, "cannot suspend an already suspended vm");
    // A pause is possible only when the script called this native function directly. With further
    // native calls or metamethods in between, C++ frames would lie on the path, and these cannot
    // be put aside and continued.
    if (v->_nnativecalls != 2)
        return sq_throwerror(v, "cannot suspend through native calls/metamethods");
    return SQ_SUSPEND_FLAG;
}

// Continues a VM stopped by sq_suspendvm. The script sees the interrupted native call return,
// either with the value on top of the stack or with null.
SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool wakeupret, SQBool retval, SQBool raiseerror, SQBool throwerror)
{
    SQObjectPtr ret;
    if (!v->_suspended)
        return sq_throwerror(v, "cannot resume a vm that is not running any code");
    SQInteger target = v->_suspended_target;
    // _suspended_target is the stack position, relative to the frame, that waits for the result of
    // the call; -1 means the script ignores the result. The value is popped in both cases.
    if (wakeupret)
    {
        if (target != -1)
            v->GetAt(v->_stackbase + v->_suspended_target) = v->GetUp(-1);
        v->Pop();
    }
    else if (target != -1)
    {
        // Without a value from the host the result is set to null, so the script does not read
        // whatever the slot held before.
        v->GetAt(v->_stackbase + v->_suspended_target).Null();
    }
    SQObjectPtr dummy;
    // The throw variant resumes by raising the last error at the point of suspension, where a try
    // block of the script can catch it.
    if (!v->Execute(dummy, -1, -1, ret, raiseerror,
                    throwerror ? SQVM::ET_RESUME_THROW_VM : SQVM::ET_RESUME_VM))
    {
        return SQ_ERROR;
    }
    if (retval)
        v->Push(ret);
    return SQ_OK;
}

// Replaces an earlier hook, and a null hook removes it. Types without a hook are ignored silently.
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook)
{
    SQObjectPtr& ud = stack_get(v, idx);
    switch (sqtype(ud))
    {
    case OT_USERDATA:
        _userdata(ud)->_hook = hook;
        break;
    case OT_INSTANCE:
        _instance(ud)->_hook = hook;
        break;
    case OT_CLASS:
        _class(ud)->_hook = hook;
        break;
    default:
        break;
    }
}

SQRELEASEHOOK sq_getreleasehook(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& ud = stack_get(v, idx);
    switch (sqtype(ud))
    {
    case OT_USERDATA:
        return _userdata(ud)->_hook;
    case OT_INSTANCE:
        return _instance(ud)->_hook;
    case OT_CLASS:
        return _class(ud)->_hook;
    default:
        return nullptr;
    }
}

void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f)
{
    v->_ss->_compilererrorhandler = f;
}

// Both serialization calls only report an error: the callbacks are not used and the stack is
// unchanged. Scripts have to be loaded as source text.
SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC, SQUserPointer)
{
    return sq_throwerror(v, "closure serialization is not supported");
}

SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC, SQUserPointer)
{
    return sq_throwerror(v, "closure serialization is not supported");
}

// The buffer belongs to the shared state, so its content lasts only until the next request,
// possibly from another thread of the VM. It must not be freed by the caller.
SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize)
{
    return v->_ss->GetScratchPad(minsize);
}

// Runs the collector but pushes the unreachable objects it finds instead of destroying them, which
// helps to track down reference cycles.
SQRESULT sq_resurrectunreachable(HSQUIRRELVM v)
{
    SQObjectPtr res;
    v->_ss->CollectGarbage(v, &res);
    v->Push(res);
    return SQ_OK;
}

// Reference counting frees most objects at once; this is for cycles, whose counters do not reach 0
// by themselves. Returns the number of objects collected.
SQInteger sq_collectgarbage(HSQUIRRELVM v)
{
    return v->_ss->CollectGarbage(v, nullptr);
}

// Pushes a captured variable and returns its name. With an index beyond the end, or a value that
// is not a closure, it returns null and pushes nothing.
const SQChar* sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval)
{
    SQObjectPtr& self = stack_get(v, idx);
    const SQChar* name = nullptr;
    switch (sqtype(self))
    {
    case OT_CLOSURE:
    {
        SQClosure* clo = _closure(self);
        SQFunctionProto* fp = clo->_function;
        if (fp->_outervalues.size() > nval)
        {
            // Script closures reach a captured variable through _valptr, which leads to its
            // current storage, so the value is up to date even while the enclosing function still
            // runs.
            v->Push(*(_outer(clo->_outervalues[nval])->_valptr));
            name = _stringval(fp->_outervalues[nval]._name);
        }
        break;
    }
    case OT_NATIVECLOSURE:
    {
        SQNativeClosure* clo = _nativeclosure(self);
        if (clo->_outervalues.size() > nval)
        {
            v->Push(clo->_outervalues[nval]);
            // Native closures keep the values themselves and no names, so a fixed text marks a
            // valid index.
            name = "@NATIVE";
        }
        break;
    }
    default:
        break;
    }
    return name;
}

// Writes through the same pointer for script closures, so other closures that captured the
// variable see the change. The value on top is popped only on success.
SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval)
{
    SQObjectPtr& self = stack_get(v, idx);
    switch (sqtype(self))
    {
    case OT_CLOSURE:
    {
        SQFunctionProto* fp = _closure(self)->_function;
        if (fp->_outervalues.size() > nval)
            *(_outer(_closure(self)->_outervalues[nval])->_valptr) = stack_get(v, -1);
        else
            return sq_throwerror(v, "invalid free var index");
        break;
    }
    case OT_NATIVECLOSURE:
        if (_nativeclosure(self)->_outervalues.size() > nval)
            _nativeclosure(self)->_outervalues[nval] = stack_get(v, -1);
        else
            return sq_throwerror(v, "invalid free var index");
        break;
    default:
        return sq_aux_invalidtype(v, sqtype(self));
    }
    v->Pop();
    return SQ_OK;
}

// Replaces the attributes of a member, or of the class itself when the key is null. Key and value
// are popped and the previous attributes are pushed; with an unknown member both stay on the
// stack.
SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_CLASS, o);
    SQObjectPtr key = stack_get(v, -2);
    SQObjectPtr val = stack_get(v, -1);
    SQObjectPtr attrs;
    if (sqtype(key) == OT_NULL)
    {
        attrs = _class(*o)->_attributes;
        _class(*o)->_attributes = val;
        v->Pop(2);
        v->Push(attrs);
        return SQ_OK;
    }
    else if (_class(*o)->GetAttributes(key, attrs))
    {
        _class(*o)->SetAttributes(key, val);
        v->Pop(2);
        v->Push(attrs);
        return SQ_OK;
    }
    return sq_throwerror(v, "wrong index");
}

// Replaces the key on top with the attributes. As in sq_setattributes, a null key selects the
// class itself, and an unknown member leaves the key in place.
SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_CLASS, o);
    SQObjectPtr key = stack_get(v, -1);
    SQObjectPtr attrs;
    if (sqtype(key) == OT_NULL)
    {
        attrs = _class(*o)->_attributes;
        v->Pop();
        v->Push(attrs);
        return SQ_OK;
    }
    else if (_class(*o)->GetAttributes(key, attrs))
    {
        v->Pop();
        v->Push(attrs);
        return SQ_OK;
    }
    return sq_throwerror(v, "wrong index");
}

// Looks the member up by the name on top of the stack and pops the name on success. The host can
// keep the handle and skip the lookup from then on.
SQRESULT sq_getmemberhandle(HSQUIRRELVM v, SQInteger idx, HSQMEMBERHANDLE* handle)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_CLASS, o);
    SQObjectPtr key = stack_get(v, -1);
    SQTable* m = _class(*o)->_members;
    SQObjectPtr val;
    if (m->Get(key, val))
    {
        // The member table stores the kind and the position packed in one value. Whatever is not a
        // field is kept with the methods, so it is marked static.
        handle->_static = _isfield(val) ? SQFalse : SQTrue;
        handle->_index = _member_idx(val);
        v->Pop();
        return SQ_OK;
    }
    return sq_throwerror(v, "wrong index");
}

// Turns a handle into the address of the stored value, for reading and writing. The index is
// checked each time, because a handle may be used on an object of another class.
static SQRESULT _getmemberbyhandle(HSQUIRRELVM v, SQObjectPtr& self, const HSQMEMBERHANDLE* handle,
                                   SQObjectPtr*& val)
{
    switch (sqtype(self))
    {
    case OT_INSTANCE:
    {
        SQInstance* i = _instance(self);
        if (handle->_static)
        {
            SQClass* c = i->_class;
            if (handle->_index < 0 || handle->_index >= (SQInteger)c->_methods.size())
                return sq_throwerror(v, "wrong index");
            // Static values and methods are stored once in the class, so writing one through an
            // instance changes it for the other instances too.
            val = &c->_methods[handle->_index].val;
        }
        else
        {
            if (handle->_index < 0 || handle->_index >= (SQInteger)i->_values.size())
                return sq_throwerror(v, "wrong index");
            val = &i->_values[handle->_index];
        }
        break;
    }
    case OT_CLASS:
    {
        SQClass* c = _class(self);
        if (handle->_static)
        {
            if (handle->_index < 0 || handle->_index >= (SQInteger)c->_methods.size())
                return sq_throwerror(v, "wrong index");
            val = &c->_methods[handle->_index].val;
        }
        else
        {
            if (handle->_index < 0 || handle->_index >= (SQInteger)c->_defaultvalues.size())
                return sq_throwerror(v, "wrong index");
            // On a class a field handle leads to its default value, which new instances start
            // with, not to the value of an existing instance.
            val = &c->_defaultvalues[handle->_index].val;
        }
        break;
    }
    default:
        return sq_throwerror(v, "wrong type(expected class or instance)");
    }
    return SQ_OK;
}

SQRESULT sq_getbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE* handle)
{
    SQObjectPtr& self = stack_get(v, idx);
    SQObjectPtr* val = nullptr;
    if (SQ_FAILED(_getmemberbyhandle(v, self, handle, val)))
        return SQ_ERROR;
    // A field that holds a weak reference yields the object it refers to and not the reference
    // itself.
    v->Push(WeakTarget(*val));
    return SQ_OK;
}

// Stores the value on top directly, without metamethods, and pops it. After a bad handle or a
// wrong type the value stays on the stack.
SQRESULT sq_setbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE* handle)
{
    SQObjectPtr& self = stack_get(v, idx);
    SQObjectPtr& newval = stack_get(v, -1);
    SQObjectPtr* val = nullptr;
    if (SQ_FAILED(_getmemberbyhandle(v, self, handle, val)))
        return SQ_ERROR;
    *val = newval;
    v->Pop();
    return SQ_OK;
}

// Pushes null for a class without a base, so the stack grows by one whenever idx is a class.
SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_CLASS, o);
    if (_class(*o)->_base)
        v->Push(SQObjectPtr(_class(*o)->_base));
    else
        v->Push(SQObjectPtr());
    return SQ_OK;
}

SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_INSTANCE, o);
    v->Push(SQObjectPtr(_instance(*o)->_class));
    return SQ_OK;
}

// Creates the instance without running the script constructor, so the host has to call it or set
// up the members itself.
SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_CLASS, o);
    v->Push(SQObjectPtr(_class(*o)->CreateInstance()));
    return SQ_OK;
}

// Numbers, booleans, null and user pointers have no counted object to refer to, so they are pushed
// as plain values; the result is therefore not a weak reference for every type.
void sq_weakref(HSQUIRRELVM v, SQInteger idx)
{
    SQObject o = stack_get(v, idx);
    if (ISREFCOUNTED(sqtype(o)))
    {
        v->Push(SQObjectPtr(_refcounted(o)->GetWeakRef(sqtype(o))));
        return;
    }
    v->Push(SQObjectPtr(o));
}

// Pushes null if the target has been destroyed in the meantime.
SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sqtype(o) != OT_WEAKREF)
        return sq_throwerror(v, "the object must be a weakref");
    v->Push(SQObjectPtr(_weakref(o)->_obj));
    return SQ_OK;
}

// Pushes the table with the built-in methods of a type. It is part of the shared state, so
// functions added to it appear on all values of that type in every thread. Integers and floats
// share one table, as do script and native closures.
SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t)
{
    SQSharedState* ss = v->_ss;
    switch (t)
    {
    case OT_TABLE:
        v->Push(ss->_table_default_delegate);
        break;
    case OT_ARRAY:
        v->Push(ss->_array_default_delegate);
        break;
    case OT_STRING:
        v->Push(ss->_string_default_delegate);
        break;
    case OT_INTEGER:
    case OT_FLOAT:
        v->Push(ss->_number_default_delegate);
        break;
    case OT_GENERATOR:
        v->Push(ss->_generator_default_delegate);
        break;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
        v->Push(ss->_closure_default_delegate);
        break;
    case OT_THREAD:
        v->Push(ss->_thread_default_delegate);
        break;
    case OT_CLASS:
        v->Push(ss->_class_default_delegate);
        break;
    case OT_INSTANCE:
        v->Push(ss->_instance_default_delegate);
        break;
    case OT_WEAKREF:
        v->Push(ss->_weakref_default_delegate);
        break;
    default:
        return sq_throwerror(v, "the type doesn't have a default delegate");
    }
    return SQ_OK;
}

// Advances an iteration by one step. The iterator on top is null at the start; success updates it
// and pushes the key and then the value, so the value is at -1 and the key at -2. Pop both before
// the next call. At the end nothing is pushed.
SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr o = stack_get(v, idx);
    SQObjectPtr& refpos = stack_get(v, -1);
    SQObjectPtr realkey, val;
    // Reading a generator would run its code, so it is excluded here; sq_resume is the way to step
    // it.
    if (sqtype(o) == OT_GENERATOR)
        return sq_throwerror(v, "cannot iterate a generator");
    int faketojump;
    SQObjectPtr o2, o3, o4 = refpos;
    // Reuses the VM's foreach instruction. 666 is the jump distance passed for a finished loop: if
    // it comes back in faketojump, there are no more elements, and any other value means that o2,
    // o3 and o4 are filled.
    if (!v->FOREACH_OP(o, o2, o3, o4, 0, 666, faketojump))
        return SQ_ERROR;
    if (faketojump != 666)
    {
        v->GetUp(-1) = o4;
        v->Push(o2);
        v->Push(o3);
        return SQ_OK;
    }
    return SQ_ERROR;
}

// Shares the object between both stacks without cloning it; the source stack is not changed.
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx)
{
    dest->Push(stack_get(src, idx));
}

// Sets the functions for normal output and for errors, for all threads of the VM.
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc, SQPRINTFUNCTION errfunc)
{
    v->_ss->_printfunc = printfunc;
    v->_ss->_errorfunc = errfunc;
}

SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v)
{
    return v->_ss->_printfunc;
}
SQPRINTFUNCTION sq_geterrorfunc(HSQUIRRELVM v)
{
    return v->_ss->_errorfunc;
}

// Uses the C heap, so memory from here must go back through sq_free or sq_realloc.
void* sq_malloc(SQUnsignedInteger size)
{
    return malloc((size_t)size);
}
void* sq_realloc(void* p, SQUnsignedInteger, SQUnsignedInteger newsize)
{
    return realloc(p, (size_t)newsize);
}
void sq_free(void* p, SQUnsignedInteger)
{
    free(p);
}

// Sets the limit and refills the budget, so calling it again with the same number starts a new
// count, for example before each script call. Zero or a negative number removes the limit. Both
// values are shared by all threads.
void sq_setinstructionlimit(HSQUIRRELVM v, SQInteger maxinstructions)
{
    v->_ss->_instrlimit = maxinstructions > 0 ? maxinstructions : 0;
    v->_ss->_instrbudget = v->_ss->_instrlimit;
}

SQInteger sq_getinstructionlimit(HSQUIRRELVM v)
{
    return v->_ss->_instrlimit;
}

SQInteger sq_getinstructionbudget(HSQUIRRELVM v)
{
    return v->_ss->_instrbudget;
}

// Describes the frame level steps below the innermost one, which is level 0. With 4 frames, level
// 1 reads entry 4 - 1 - 1 = 2. Raising level until SQ_ERROR is returned walks the whole call
// stack.
SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si)
{
    SQInteger cssize = v->_callsstacksize;
    if (level >= 0 && cssize > level)
    {
        // Cleared first, so fields that the frame cannot supply are null or 0 and not leftovers
        // from the previous level.
        memset(si, 0, sizeof(SQStackInfos));
        SQCallInfo& ci = v->_callsstack[cssize - level - 1];
        switch (sqtype(ci._closure))
        {
        case OT_CLOSURE:
        {
            SQFunctionProto* func = _closure(ci._closure)->_function;
            if (sqtype(func->_name) == OT_STRING)
                si->funcname = _stringval(func->_name);
            if (sqtype(func->_sourcename) == OT_STRING)
                si->source = _stringval(func->_sourcename);
            // Derived from the instruction the frame has reached, so this is the current line and
            // not where the function begins.
            si->line = func->GetLine(ci._ip);
            break;
        }
        case OT_NATIVECLOSURE:
            si->source = "NATIVE";
            si->funcname = "unknown";
            if (sqtype(_nativeclosure(ci._closure)->_name) == OT_STRING)
                si->funcname = _stringval(_nativeclosure(ci._closure)->_name);
            si->line = -1;
            break;
        default:
            break;
        }
        return SQ_OK;
    }
    return SQ_ERROR;
}

// Identifies the script function at a level of the call stack. A native function or a level that
// does not exist is an error, and *fi is then not written.
SQRESULT sq_getfunctioninfo(HSQUIRRELVM v, SQInteger level, SQFunctionInfo* fi)
{
    if (level >= 0 && v->_callsstacksize > level)
    {
        SQCallInfo& ci = v->_callsstack[v->_callsstacksize - level - 1];
        if (sqtype(ci._closure) != OT_CLOSURE)
            return sq_throwerror(v, "the object is not a closure");
        SQFunctionProto* proto = _closure(ci._closure)->_function;
        fi->funcid = proto;
        fi->name = sqtype(proto->_name) == OT_STRING ? _stringval(proto->_name) : "unknown";
        fi->source = sqtype(proto->_sourcename) == OT_STRING ? _stringval(proto->_sourcename) : "unknown";
        fi->line = proto->_lineinfos.empty() ? 0 : proto->_lineinfos[0]._line;
        return SQ_OK;
    }
    return sq_throwerror(v, "the function is not on the call stack");
}

// For use inside a native function: the last frame is that function itself, so the entry before it
// is its caller. With 3 frames this is entry 1; with fewer than 2 there is no caller.
SQRESULT sq_getcallee(HSQUIRRELVM v)
{
    if (v->_callsstacksize > 1)
    {
        v->Push(v->_callsstack[v->_callsstacksize - 2]._closure);
        return SQ_OK;
    }
    return sq_throwerror(v, "no closure in the calls stack");
}

SQRESULT sq_registerbaselib(HSQUIRRELVM v)
{
    sq_base_register(v);
    return SQ_OK;
}
