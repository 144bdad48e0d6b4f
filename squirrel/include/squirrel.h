// Public C API of the embedded Squirrel 3.1 scripting language.
#ifndef SQUIRREL_H
#define SQUIRREL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
// C linkage keeps the names unmangled, so C and C++ hosts can link against the same functions.
extern "C"
{
#endif

#ifndef SQUIRREL_API
// A build can define SQUIRREL_API beforehand, for example as an export attribute; this default
// applies only when it has not.
#define SQUIRREL_API extern
#endif

    // At least 64 bits even where long has 32. Stack indexes, sizes and script integers all use
    // this one type.
    typedef long long SQInteger;
    typedef unsigned long long SQUnsignedInteger;
    typedef unsigned long long SQHash;
    typedef int SQInt32;
    typedef unsigned int SQUnsignedInteger32;
    // Single precision holds whole numbers exactly only up to 2^24, so the integer 16777217
    // becomes 16777216 when it is converted.
    typedef float SQFloat;
    typedef char SQChar;
    // An integer type instead of C++ bool, so C callers can use it. The implementation tests it
    // for nonzero and does not compare it with SQTrue.
    typedef SQUnsignedInteger SQBool;
    typedef SQInteger SQRESULT;
    typedef void* SQUserPointer;
    // Wide enough to cover the pointers and numbers of SQObjectValue, so setting it to 0 clears
    // the whole value, as sq_resetobject does.
    typedef long long SQRawObjectVal;

#define SQTrue (1)
#define SQFalse (0)

#define SQ_OK (0)
#define SQ_ERROR (-1)
// Tests the sign and not equality with SQ_ERROR, so the suspend flag -666 counts as failed too.
// Code that must tell a suspension from an error has to compare with SQ_SUSPEND_FLAG before using
// this macro.
#define SQ_FAILED(res) ((res) < 0)
#define SQ_SUCCEEDED(res) ((res) >= 0)
// Result of a successful sq_suspendvm. A native function returns it to the VM to ask for a pause;
// it is negative but does not report an error.
#define SQ_SUSPEND_FLAG (-666)

#define SQUIRREL_VERSION "Squirrel 3.1 stable"
#define SQUIRREL_COPYRIGHT "Squirrel 3.1 language implementation"
#define SQUIRREL_VERSION_NUMBER 310

// The three results of sq_getvmstate. A suspended VM still has call frames, so SUSPENDED takes
// precedence over RUNNING.
#define SQ_VMSTATE_IDLE 0
#define SQ_VMSTATE_RUNNING 1
#define SQ_VMSTATE_SUSPENDED 2

// What a SQLEXREADFUNC returns at the end of the source, which is why a zero byte cannot be part
// of a script's text.
#define SQUIRREL_EOB 0
#define SQ_BYTECODE_STREAM_TAG 0xFAFA
// Given to sq_setparamscheck as the count, it means that the number of parameters is taken from
// the length of the type mask.
#define SQ_MATCHTYPEMASKSTRING (-99999)

#define _SC(a) a

// The four flags sit in the top byte, above the bits of _RT_MASK, so one integer tells both which
// type a value has and how it may be handled.
#define SQOBJECT_REF_COUNTED 0x08000000
#define SQOBJECT_NUMERIC 0x04000000
#define SQOBJECT_DELEGABLE 0x02000000
// Marks the types that have a value counting as false: null, integer, float and bool. Values of
// the other types are true in a condition.
#define SQOBJECT_CANBEFALSE 0x01000000

// Strips the flags and leaves the type bit: OT_TABLE is 0x0A000020, and masking it gives
// _RT_TABLE, 0x20.
#define _RT_MASK 0x00FFFFFF
#define _RAW_TYPE(type) (type & _RT_MASK)

// Each type has a bit of its own, so several types can be combined into one mask and tested with a
// single AND. A new type needs an unused bit below the flag byte.
#define _RT_NULL 0x00000001
#define _RT_INTEGER 0x00000002
#define _RT_FLOAT 0x00000004
#define _RT_BOOL 0x00000008
#define _RT_STRING 0x00000010
#define _RT_TABLE 0x00000020
#define _RT_ARRAY 0x00000040
#define _RT_USERDATA 0x00000080
#define _RT_CLOSURE 0x00000100
#define _RT_NATIVECLOSURE 0x00000200
#define _RT_GENERATOR 0x00000400
#define _RT_USERPOINTER 0x00000800
#define _RT_THREAD 0x00001000
#define _RT_FUNCPROTO 0x00002000
#define _RT_CLASS 0x00004000
#define _RT_INSTANCE 0x00008000
#define _RT_WEAKREF 0x00010000
#define _RT_OUTER 0x00020000

    // Type tag as stored in SQObject: type bit plus flags. OT_INTEGER, for example, is 0x00000002
    // | 0x04000000 | 0x01000000 = 0x05000002. Compare the whole value for an exact type and use
    // the flags for a group of types.
    typedef enum tagSQObjectType
    {
        OT_NULL = (_RT_NULL | SQOBJECT_CANBEFALSE),
        OT_INTEGER = (_RT_INTEGER | SQOBJECT_NUMERIC | SQOBJECT_CANBEFALSE),
        OT_FLOAT = (_RT_FLOAT | SQOBJECT_NUMERIC | SQOBJECT_CANBEFALSE),
        OT_BOOL = (_RT_BOOL | SQOBJECT_CANBEFALSE),
        OT_STRING = (_RT_STRING | SQOBJECT_REF_COUNTED),
        OT_TABLE = (_RT_TABLE | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
        OT_ARRAY = (_RT_ARRAY | SQOBJECT_REF_COUNTED),
        OT_USERDATA = (_RT_USERDATA | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
        OT_CLOSURE = (_RT_CLOSURE | SQOBJECT_REF_COUNTED),
        OT_NATIVECLOSURE = (_RT_NATIVECLOSURE | SQOBJECT_REF_COUNTED),
        OT_GENERATOR = (_RT_GENERATOR | SQOBJECT_REF_COUNTED),
        // Has no flags at all: the VM stores the bare address and does not count references to it,
        // so the host must keep the target alive as long as scripts can reach it.
        OT_USERPOINTER = _RT_USERPOINTER,
        OT_THREAD = (_RT_THREAD | SQOBJECT_REF_COUNTED),
        OT_FUNCPROTO = (_RT_FUNCPROTO | SQOBJECT_REF_COUNTED),
        OT_CLASS = (_RT_CLASS | SQOBJECT_REF_COUNTED),
        OT_INSTANCE = (_RT_INSTANCE | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
        OT_WEAKREF = (_RT_WEAKREF | SQOBJECT_REF_COUNTED),
        OT_OUTER = (_RT_OUTER | SQOBJECT_REF_COUNTED)
    } SQObjectType;

// Takes a type, not an object, and yields the flag bit itself (0x08000000) or 0; use it as a
// condition and do not compare it with 1.
#define ISREFCOUNTED(t) (t & SQOBJECT_REF_COUNTED)

    // Declared but not defined here, so hosts can hold pointers to these structures without
    // depending on their layout.
    struct SQVM;
    struct SQTable;
    struct SQArray;
    struct SQString;
    struct SQClosure;
    struct SQGenerator;
    struct SQNativeClosure;
    struct SQUserData;
    struct SQFunctionProto;
    struct SQRefCounted;
    struct SQClass;
    struct SQInstance;
    struct SQDelegable;
    struct SQOuter;
    struct SQWeakRef;

    typedef struct SQVM* HSQUIRRELVM;

    // Only the member that matches the _type of the surrounding SQObject is meaningful. Booleans
    // have no member of their own and are kept in nInteger.
    typedef union tagSQObjectValue
    {
        struct SQTable* pTable;
        struct SQArray* pArray;
        struct SQClosure* pClosure;
        struct SQOuter* pOuter;
        struct SQGenerator* pGenerator;
        struct SQNativeClosure* pNativeClosure;
        struct SQString* pString;
        struct SQUserData* pUserData;
        SQInteger nInteger;
        SQFloat fFloat;
        SQUserPointer pUserPointer;
        struct SQFunctionProto* pFunctionProto;
        // Common view of the reference-counted types; sq_getvmrefcount reads the counter through
        // it without knowing which type it has.
        struct SQRefCounted* pRefCounted;
        struct SQDelegable* pDelegable;
        struct SQVM* pThread;
        struct SQClass* pClass;
        struct SQInstance* pInstance;
        struct SQWeakRef* pWeakRef;
        SQRawObjectVal raw;
    } SQObjectValue;

    // A plain type and value pair. Copying it does not change a reference count, so a host that
    // keeps one beyond the life of the stack slot must call sq_addref and later sq_release.
    typedef struct tagSQObject
    {
        SQObjectType _type;
        SQObjectValue _unVal;
    } SQObject;

    typedef SQObject HSQOBJECT;

    // Remembers where a class member is stored, so that sq_getbyhandle and sq_setbyhandle can
    // reach it by index without looking up its name again. sq_getmemberhandle fills it in.
    typedef struct tagSQMemberHandle
    {
        // True for everything that is not a field, so it covers methods as well as static values.
        // It selects the array that _index refers to.
        SQBool _static;
        // Position in the class's methods when _static is set, otherwise in the instance's values
        // or the class's default values. It is checked against the array's size on each use.
        SQInteger _index;
    } SQMemberHandle;

    typedef SQMemberHandle HSQMEMBERHANDLE;

    // Describes one call frame for sq_stackinfos. The strings belong to the VM and must not be
    // freed; copy them if they have to outlive the function.
    typedef struct tagSQStackInfos
    {
        // Null when a script function's name is not a string; a native function without a name
        // gives "unknown".
        const SQChar* funcname;
        const SQChar* source;
        // -1 for a native function, which has no script line.
        SQInteger line;
    } SQStackInfos;

    // A native function callable from scripts. It returns 1 when the value on top of the stack is
    // its result, 0 when it has none, and a negative value on error, usually straight from
    // sq_throwerror.
    typedef SQInteger (*SQFUNCTION)(HSQUIRRELVM);
    // Called with the host's pointer when its owner goes away. The hook of the shared state gets
    // the size 0 from sq_close.
    typedef SQInteger (*SQRELEASEHOOK)(SQUserPointer, SQInteger size);
    typedef void (*SQCOMPILERERROR)(HSQUIRRELVM, const SQChar* /*desc*/, const SQChar* /*source*/,
                                    SQInteger /*line*/, SQInteger /*column*/);
    // Takes a printf-style format with its arguments, so text from a script must be passed as an
    // argument and not as the format.
    typedef void (*SQPRINTFUNCTION)(HSQUIRRELVM, const SQChar*, ...);
    typedef void (*SQDEBUGHOOK)(HSQUIRRELVM /*v*/, SQInteger /*type*/, const SQChar* /*sourcename*/,
                                SQInteger /*line*/, const SQChar* /*funcname*/);
    // The callback types of sq_writeclosure and sq_readclosure, which in this implementation
    // report failure without calling them.
    typedef SQInteger (*SQWRITEFUNC)(SQUserPointer, SQUserPointer, SQInteger);
    typedef SQInteger (*SQREADFUNC)(SQUserPointer, SQUserPointer, SQInteger);
    // Delivers the source one character at a time and returns 0 at the end.
    typedef SQInteger (*SQLEXREADFUNC)(SQUserPointer);

    // One entry of a registration list: the name, and what sq_newclosure and sq_setparamscheck
    // need to create the function.
    typedef struct tagSQRegFunction
    {
        const SQChar* name;
        SQFUNCTION f;
        // A positive number demands exactly that many parameters, a negative one at least its
        // absolute value, and 0 turns the check off. The count includes "this", so a function with
        // two arguments uses 3.
        SQInteger nparamscheck;
        const SQChar* typemask;
    } SQRegFunction;

    // Filled by sq_getfunctioninfo for script functions only. funcid is the address of the
    // function prototype, so two closures made from the same function share it.
    typedef struct tagSQFunctionInfo
    {
        SQUserPointer funcid;
        const SQChar* name;
        const SQChar* source;
        // Line of the first line record of the function, not the line being executed; 0 when there
        // are no records.
        SQInteger line;
    } SQFunctionInfo;

    /* vm */
    SQUIRREL_API HSQUIRRELVM sq_open(SQInteger initialstacksize);
    // The new thread is left on the stack of friendvm, and that reference keeps it alive. Store it
    // elsewhere before popping it if the thread is still needed.
    SQUIRREL_API HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize);
    // The handler is the value on top of the stack: a closure, or null to remove the present
    // handler.
    SQUIRREL_API void sq_seterrorhandler(HSQUIRRELVM v);
    SQUIRREL_API void sq_close(HSQUIRRELVM v);
    SQUIRREL_API void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p);
    SQUIRREL_API SQUserPointer sq_getforeignptr(HSQUIRRELVM v);
    SQUIRREL_API void sq_setsharedforeignptr(HSQUIRRELVM v, SQUserPointer p);
    SQUIRREL_API SQUserPointer sq_getsharedforeignptr(HSQUIRRELVM v);
    SQUIRREL_API void sq_setvmreleasehook(HSQUIRRELVM v, SQRELEASEHOOK hook);
    SQUIRREL_API SQRELEASEHOOK sq_getvmreleasehook(HSQUIRRELVM v);
    SQUIRREL_API void sq_setsharedreleasehook(HSQUIRRELVM v, SQRELEASEHOOK hook);
    SQUIRREL_API SQRELEASEHOOK sq_getsharedreleasehook(HSQUIRRELVM v);
    SQUIRREL_API void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc, SQPRINTFUNCTION errfunc);
    SQUIRREL_API SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v);
    SQUIRREL_API SQPRINTFUNCTION sq_geterrorfunc(HSQUIRRELVM v);
    SQUIRREL_API SQRESULT sq_suspendvm(HSQUIRRELVM v);
    // With resumedret set, the value on top of the stack becomes the result of the call that
    // suspended the VM. With throwerror set, execution continues by throwing instead of returning
    // normally.
    SQUIRREL_API SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool resumedret, SQBool retval, SQBool raiseerror,
                                      SQBool throwerror);
    SQUIRREL_API SQInteger sq_getvmstate(HSQUIRRELVM v);
    SQUIRREL_API SQInteger sq_getversion(void);

    /* compiler */
    SQUIRREL_API SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p,
                                     const SQChar* sourcename, SQBool raiseerror);
    SQUIRREL_API SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size,
                                           const SQChar* sourcename, SQBool raiseerror);
    SQUIRREL_API void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable);
    SQUIRREL_API void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable);
    SQUIRREL_API void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f);

    /* stack operations */
    SQUIRREL_API void sq_push(HSQUIRRELVM v, SQInteger idx);
    // Stops at the base of the current frame, so too large a count cannot remove values of the
    // calling function.
    SQUIRREL_API void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop);
    SQUIRREL_API void sq_poptop(HSQUIRRELVM v);
    SQUIRREL_API void sq_remove(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQInteger sq_gettop(HSQUIRRELVM v);
    SQUIRREL_API void sq_settop(HSQUIRRELVM v, SQInteger newtop);
    SQUIRREL_API SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize);
    SQUIRREL_API SQInteger sq_cmp(HSQUIRRELVM v);
    SQUIRREL_API void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx);

    /* object creation handling */
    SQUIRREL_API SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size);
    SQUIRREL_API void sq_newtable(HSQUIRRELVM v);
    SQUIRREL_API void sq_newtableex(HSQUIRRELVM v, SQInteger initialcapacity);
    SQUIRREL_API void sq_newarray(HSQUIRRELVM v, SQInteger size);
    SQUIRREL_API void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars);
    SQUIRREL_API SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask);
    // Leaves the closure at idx unchanged and replaces the environment on top of the stack with a
    // bound copy.
    SQUIRREL_API SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_setclosureroot(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_getclosureroot(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len);
    SQUIRREL_API void sq_pushfloat(HSQUIRRELVM v, SQFloat f);
    SQUIRREL_API void sq_pushinteger(HSQUIRRELVM v, SQInteger n);
    SQUIRREL_API void sq_pushbool(HSQUIRRELVM v, SQBool b);
    SQUIRREL_API void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p);
    SQUIRREL_API void sq_pushnull(HSQUIRRELVM v);
    SQUIRREL_API void sq_pushthread(HSQUIRRELVM v, HSQUIRRELVM thread);
    SQUIRREL_API SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_typeof(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQHash sq_gethash(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQBool sq_instanceof(HSQUIRRELVM v);
    SQUIRREL_API SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b);
    // The pointer refers to the VM's own characters and is valid only while the string object
    // lives, so keep the string referenced or copy the text before popping it.
    SQUIRREL_API SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c);
    SQUIRREL_API SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i);
    SQUIRREL_API SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f);
    SQUIRREL_API SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b);
    SQUIRREL_API SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread);
    SQUIRREL_API SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p);
    SQUIRREL_API SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p,
                                         SQUserPointer* typetag);
    SQUIRREL_API SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag);
    SQUIRREL_API SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag);
    SQUIRREL_API void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook);
    SQUIRREL_API SQRELEASEHOOK sq_getreleasehook(HSQUIRRELVM v, SQInteger idx);
    // One buffer shared by the threads of a VM; a later request may move or overwrite it.
    SQUIRREL_API SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize);
    SQUIRREL_API SQRESULT sq_getfunctioninfo(HSQUIRRELVM v, SQInteger level, SQFunctionInfo* fi);
    SQUIRREL_API SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams,
                                            SQUnsignedInteger* nfreevars);
    SQUIRREL_API SQRESULT sq_getclosurename(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name);
    SQUIRREL_API SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p);
    // A null typetag skips the type check; otherwise the tag must belong to the instance's class
    // or one of its bases.
    SQUIRREL_API SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p,
                                           SQUserPointer typetag);
    SQUIRREL_API SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize);
    SQUIRREL_API SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase);
    SQUIRREL_API SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API void sq_weakref(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t);
    SQUIRREL_API SQRESULT sq_getmemberhandle(HSQUIRRELVM v, SQInteger idx, HSQMEMBERHANDLE* handle);
    // The handle must come from the class of the object at idx, since only the range of its index
    // is checked.
    SQUIRREL_API SQRESULT sq_getbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE* handle);
    SQUIRREL_API SQRESULT sq_setbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE* handle);

    /* object manipulation */
    SQUIRREL_API void sq_pushroottable(HSQUIRRELVM v);
    SQUIRREL_API void sq_pushregistrytable(HSQUIRRELVM v);
    SQUIRREL_API void sq_pushconsttable(HSQUIRRELVM v);
    SQUIRREL_API SQRESULT sq_setroottable(HSQUIRRELVM v);
    SQUIRREL_API SQRESULT sq_setconsttable(HSQUIRRELVM v);
    // Expects the key and above it the value, and removes both on success. It can create slots,
    // which sq_set does not do.
    SQUIRREL_API SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);
    SQUIRREL_API SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
    SQUIRREL_API SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx);
    // Replaces the key on top with the value. On failure the key is removed, so the stack is then
    // one entry shorter.
    SQUIRREL_API SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
    SQUIRREL_API SQRESULT sq_newmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);
    SQUIRREL_API SQRESULT sq_rawnewmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);
    SQUIRREL_API SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
    SQUIRREL_API SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize);
    SQUIRREL_API SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx);
    SQUIRREL_API SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos);
    SQUIRREL_API SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval);
    SQUIRREL_API const SQChar* sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval);
    // Expects an iterator on top, null for the first step. Each success adds a key and a value,
    // which the caller pops before the next step.
    SQUIRREL_API SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx);
    SQUIRREL_API SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx);

    /* calls */
    SQUIRREL_API SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror);
    SQUIRREL_API SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror);
    // Pushes the variable's value only when it returns a name, so pop only after a non-null
    // result.
    SQUIRREL_API const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx);
    SQUIRREL_API SQRESULT sq_getcallee(HSQUIRRELVM v);
    SQUIRREL_API SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err);
    SQUIRREL_API SQRESULT sq_throwobject(HSQUIRRELVM v);
    SQUIRREL_API void sq_reseterror(HSQUIRRELVM v);
    SQUIRREL_API void sq_getlasterror(HSQUIRRELVM v);

    /* raw object handling */
    SQUIRREL_API SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po);
    SQUIRREL_API void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj);
    // Host references are counted by the shared state; balance each call with a sq_release.
    SQUIRREL_API void sq_addref(HSQUIRRELVM v, HSQOBJECT* po);
    SQUIRREL_API SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po);
    SQUIRREL_API SQUnsignedInteger sq_getrefcount(HSQUIRRELVM v, HSQOBJECT* po);
    SQUIRREL_API void sq_resetobject(HSQOBJECT* po);
    SQUIRREL_API const SQChar* sq_objtostring(const HSQOBJECT* o);
    SQUIRREL_API SQBool sq_objtobool(const HSQOBJECT* o);
    SQUIRREL_API SQInteger sq_objtointeger(const HSQOBJECT* o);
    SQUIRREL_API SQFloat sq_objtofloat(const HSQOBJECT* o);
    SQUIRREL_API SQUserPointer sq_objtouserpointer(const HSQOBJECT* o);
    SQUIRREL_API SQRESULT sq_getobjtypetag(const HSQOBJECT* o, SQUserPointer* typetag);
    // Reads the object's own counter, while sq_getrefcount reports the references taken through
    // sq_addref.
    SQUIRREL_API SQUnsignedInteger sq_getvmrefcount(HSQUIRRELVM v, const HSQOBJECT* po);

    /* GC */
    SQUIRREL_API SQInteger sq_collectgarbage(HSQUIRRELVM v);
    SQUIRREL_API SQRESULT sq_resurrectunreachable(HSQUIRRELVM v);

    /* serialization */
    SQUIRREL_API SQRESULT sq_writeclosure(HSQUIRRELVM vm, SQWRITEFUNC writef, SQUserPointer up);
    SQUIRREL_API SQRESULT sq_readclosure(HSQUIRRELVM vm, SQREADFUNC readf, SQUserPointer up);

    /* mem allocation */
    SQUIRREL_API void* sq_malloc(SQUnsignedInteger size);
    // The size parameters suit allocators that track sizes; the present implementation ignores
    // oldsize here and size in sq_free.
    SQUIRREL_API void* sq_realloc(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger newsize);
    SQUIRREL_API void sq_free(void* p, SQUnsignedInteger size);

    /* debug */
    SQUIRREL_API SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si);
    SQUIRREL_API void sq_setdebughook(HSQUIRRELVM v);
    SQUIRREL_API void sq_setnativedebughook(HSQUIRRELVM v, SQDEBUGHOOK hook);

    /* execution budget: a host limit on executed instructions (0 = unlimited); exceeding it raises an error
     */
    SQUIRREL_API void sq_setinstructionlimit(HSQUIRRELVM v, SQInteger maxinstructions);
    /* the limit set (0 = none) and what is left of it: below 0 once the limit has been exceeded */
    SQUIRREL_API SQInteger sq_getinstructionlimit(HSQUIRRELVM v);
    SQUIRREL_API SQInteger sq_getinstructionbudget(HSQUIRRELVM v);

    /* base library: registered by sq_open into the root table; may be called again on another table on top */
    SQUIRREL_API SQRESULT sq_registerbaselib(HSQUIRRELVM v);

/* deprecated */
#define sq_createslot(v, n) sq_newslot(v, n, SQFalse)

// This and the following tests take an object, not a pointer to one, so a HSQOBJECT* has to be
// dereferenced first.
#define sq_isnumeric(o) ((o)._type & SQOBJECT_NUMERIC)
#define sq_istable(o) ((o)._type == OT_TABLE)
#define sq_isarray(o) ((o)._type == OT_ARRAY)
// Matches function prototypes, which are compiled code without an environment. A function value
// held by a script is a closure or a native closure and needs the tests for those types.
#define sq_isfunction(o) ((o)._type == OT_FUNCPROTO)
#define sq_isclosure(o) ((o)._type == OT_CLOSURE)
#define sq_isgenerator(o) ((o)._type == OT_GENERATOR)
#define sq_isnativeclosure(o) ((o)._type == OT_NATIVECLOSURE)
#define sq_isstring(o) ((o)._type == OT_STRING)
#define sq_isinteger(o) ((o)._type == OT_INTEGER)
#define sq_isfloat(o) ((o)._type == OT_FLOAT)
#define sq_isuserpointer(o) ((o)._type == OT_USERPOINTER)
#define sq_isuserdata(o) ((o)._type == OT_USERDATA)
#define sq_isthread(o) ((o)._type == OT_THREAD)
#define sq_isnull(o) ((o)._type == OT_NULL)
#define sq_isclass(o) ((o)._type == OT_CLASS)
#define sq_isinstance(o) ((o)._type == OT_INSTANCE)
#define sq_isbool(o) ((o)._type == OT_BOOL)
#define sq_isweakref(o) ((o)._type == OT_WEAKREF)
#define sq_type(o) ((o)._type)

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SQUIRREL_H */
