// The interpreter loop and the object protocol (get/set/slots/compare/arithmetic).
#include "sqvm.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <sys/mman.h>

// Runs the bytecode of a script thread and supplies the calls, lookups, comparisons, arithmetic,
// closures and generators its instructions need. A frame is a call info plus a window of the value
// stack from _stackbase to _top; entering one moves the window, leaving one restores it, clears
// the slots above and closes captured variables. Instruction handlers try a short inline path
// first and then the general method, which may run metamethods in nested calls. Failures travel as
// false returns with the error in _lasterror until a trap catches it or the run's frames are
// unwound. Slots keep their addresses because stack memory is reserved once.
#define SQ_STACK_RESERVE (8 * 1024 * 1024)
// frames stop this far below the end so that the bounded pushes of natives and metamethods always fit
#define SQ_STACK_HEADROOM 4096
// GrowStack constructs slots in multiples of this count: with a top of 0, a request for 1500 slots
// makes 2048 usable.
#define SQ_STACK_CHUNK 1024
// Stacks of threads are equal, page-aligned mappings, so their hot slots would share cache sets and
// evict each other when threads take turns; each stack starts at its own offset within this span.
#define SQ_STACK_COLOR_SPAN 65536
// Limits nested runs of Execute over the threads of one shared state, as the counter lives in _ss.
// A script function calling another stays inside one run and adds nothing; a script metamethod, a
// callback from a native or a woken thread starts a further run and uses C stack.
#define MAX_EXEC_DEPTH 220

// Outcomes of FallBackGet and FallBackSet: the key was handled, nothing took it and the caller may
// look further, or a metamethod failed with an error in _lasterror and the search has to stop.
enum
{
    FALLBACK_OK,
    FALLBACK_NO_MATCH,
    FALLBACK_ERROR
};

// Lowers a counter when its scope ends, so that the many exits of Execute and the two fallback
// methods balance the increment written just before the guard. The constructor itself does not
// increment.
struct AutoDec
{
    SQInteger* n;
    AutoDec(SQInteger* nn) : n(nn) {}
    ~AutoDec() { (*n)--; }
};

// Adds as unsigned, where overflow is defined, so the largest integer plus 1 gives the smallest
// one. The inline instruction paths and ARITH_OP share these helpers, which keeps their results
// the same.
static inline SQInteger WrapAdd(SQInteger a, SQInteger b)
{
    return (SQInteger)((SQUnsignedInteger)a + (SQUnsignedInteger)b);
}
// NEG_OP calls this with 0 on the left, so negating the smallest integer gives that same integer
// back instead of undefined behaviour.
static inline SQInteger WrapSub(SQInteger a, SQInteger b)
{
    return (SQInteger)((SQUnsignedInteger)a - (SQUnsignedInteger)b);
}
// The low bits of a product do not depend on whether the operands are read as signed or unsigned,
// so the casts matter only when the result overflows.
static inline SQInteger WrapMul(SQInteger a, SQInteger b)
{
    return (SQInteger)((SQUnsignedInteger)a * (SQUnsignedInteger)b);
}

static inline const char* GetTypeName(const SQObject& o)
{
    return SQTypeName(o._type);
}

// Metamethod lookup: tables and userdata through their immediate delegate, instances through their class.
static bool GetMM(SQVM* v, const SQObject& o, int mm, SQObjectPtr& res)
{
    // A false result means that there is no such metamethod; it raises no error, and each caller
    // decides what a missing one means.
    switch (o._type)
    {
    case OT_TABLE:
    case OT_USERDATA:
    {
        // Tables and userdata have SQDelegable as a common base, so one cast reaches the delegate
        // of either.
        SQDelegable* d = static_cast<SQDelegable*>(o._unVal.pRefCounted);
        // The lookup starts at the delegate and not at the object, so a metamethod name stored
        // among a table's own slots is not considered here.
        if (d->_delegate)
            return d->_delegate->Get(v->_ss->_metamethodnames[mm], res);
        return false;
    }
    case OT_INSTANCE:
        return o._unVal.pInstance->GetMetaMethod(v, mm, res);
    // Classes, arrays and plain values end up here. Hooks that belong to a class itself, such as
    // MT_NEWMEMBER and MT_INHERITED, are read straight from its _metamethods by NewSlotA and
    // CLASS_OP.
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------

SQVM::SQVM(SQSharedState* ss)
{
    _ss = ss;
    // Links the VM into the shared state's chain, which ReleaseNow undoes before deletion. There
    // is no value stack yet: Init has to succeed before the VM can run anything.
    AddToChain(ss);
}

// Finalize empties the slots first, while the VM is still whole. The slots are then destroyed by
// hand, because they were built with placement new in mapped memory that no container owns.
SQVM::~SQVM()
{
    Finalize();
    if (_stackvals)
    {
        // Slots below _stacksize are the ones GrowStack constructed; the rest of the mapping holds
        // no objects and must not be destroyed.
        for (SQInteger i = 0; i < _stacksize; i++)
            _stackvals[i].~SQObjectPtr();
        // Unmapping needs the address that mmap returned and the full length, so _stackvals will
        // not do: it may start up to 65472 bytes further in.
        munmap(_stackmem, sizeof(SQObjectPtr) * SQ_STACK_RESERVE + SQ_STACK_COLOR_SPAN);
        _stackvals = nullptr;
        _stackmem = nullptr;
    }
}

// Reserves address space for the largest possible stack at once, so that growing later constructs
// more slots but never moves the existing ones. Open outers and references to slots held across
// nested calls depend on that. A friend VM lends its root table, error handler and debug hook;
// without one a new root table is made. False means that the mapping failed, and then nothing has
// been set up.
bool SQVM::Init(SQVM* friendvm, SQInteger stacksize)
{
    // The extra span leaves room for the shifted start; without it the last slots of a stack with
    // a nonzero offset would lie behind the mapping. Anonymous pages take physical memory when
    // first written, so a large reserve costs little until it is used.
    void* mem = mmap(nullptr, sizeof(SQObjectPtr) * SQ_STACK_RESERVE + SQ_STACK_COLOR_SPAN,
                     PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mem == MAP_FAILED)
        return false;
    // Shared by the VMs of the whole process, hence atomic. Relaxed order is enough, since just
    // the distinct numbers matter and no other memory is published through it.
    static std::atomic<unsigned> s_stackcolor{0};
    // consecutive stacks step 37 cache lines apart (odd: every set of a 4 KB way is used in turn)
    const size_t color =
        (size_t)((s_stackcolor.fetch_add(1, std::memory_order_relaxed) * 37u) % (SQ_STACK_COLOR_SPAN / 64)) *
        64;
    _stackmem = mem;
    // The first stack starts at byte 0, the second at 37 * 64 = 2368, and the 29th at (28 * 37 %
    // 1024) * 64 = 768. Offsets are multiples of 64, so the 16-byte values stay aligned.
    _stackvals = (SQObjectPtr*)((char*)mem + color);
    // Has to be 0 before the call below, because GrowStack constructs slots from this index
    // upwards.
    _stacksize = 0;
    GrowStack(stacksize > 0 ? stacksize : 1024);
    _top = 0;
    _stackbase = 0;
    _callsstack.resize(64);
    // Mirrors the size of the vector, so that the frame entry paths compare two plain members
    // instead of asking the vector.
    _callsstackcap = 64;
    _callsstacksize = 0;
    ci = nullptr;
    if (friendvm)
    {
        // The table is shared and not copied: a global that one of the two threads sets is seen by
        // the other.
        _roottable = friendvm->_roottable;
        _errorhandler = friendvm->_errorhandler;
        _debughook = friendvm->_debughook;
        _debughook_native = friendvm->_debughook_native;
        _debughook_closure = friendvm->_debughook_closure;
    }
    else
    {
        _roottable = SQTable::Create(_ss, 0);
    }
    return true;
}

// Makes at least needed slots above _top usable. With _top at 1000 and 100 needed, want is 1100
// and _stacksize becomes 2048. Nothing is reported when the reserve cuts the request short, so a
// caller that may come near the end has to test first, as EnterFrameSlow does.
void SQVM::GrowStack(SQInteger needed)
{
    SQInteger want = _top + needed;
    if (want <= _stacksize)
        return;
    SQInteger newsize = ((want + SQ_STACK_CHUNK - 1) / SQ_STACK_CHUNK) * SQ_STACK_CHUNK;
    if (newsize > SQ_STACK_RESERVE)
        newsize = SQ_STACK_RESERVE;
    // The new slots must become valid nulls before anyone assigns to them, since an assignment
    // releases the value it replaces.
    for (SQInteger i = _stacksize; i < newsize; i++)
        new (&_stackvals[i]) SQObjectPtr();
    _stacksize = newsize;
}

// Calls the host's release hook while the VM is still intact, then unlinks and deletes the object.
// No member may be touched after this returns.
void SQVM::ReleaseNow()
{
    if (_releasehook)
    {
        _releasehook(_foreignptr, 0);
        _releasehook = nullptr;
    }
    RemoveFromChain();
    delete this;
}

// Reports what the VM keeps reachable. Stack slots are visited up to _top, which is enough because
// the slots above it are kept null by frame exit and by pops.
void SQVM::Mark(SQGCMarker& m)
{
    m.MarkObj(_lasterror);
    m.MarkObj(_errorhandler);
    m.MarkObj(_debughook_closure);
    m.MarkObj(_roottable);
    m.MarkObj(temp_reg);
    for (SQInteger i = 0; i < _top && i < _stacksize; i++)
        m.MarkObj(_stackvals[i]);
    // Frames hold their closure and generator outside the value stack, so they need a pass of
    // their own; a running generator might otherwise be known to nobody but its frame.
    for (SQInteger i = 0; i < _callsstacksize; i++)
    {
        m.MarkObj(_callsstack[i]._closure);
        m.Push(_callsstack[i]._generator);
    }
    // The open list owns one count on each outer in it (see FindOuter), whether or not a closure
    // still refers to it.
    for (SQOuter* o = _openouters; o; o = o->_next)
        m.Push(o);
}

// Drops the references the VM holds but keeps its memory, so the destructor can call it again on a
// VM that was emptied before. The outers come first: closing them copies their values out of slots
// that the last loop sets to null.
void SQVM::Finalize()
{
    if (_openouters)
        CloseOuters(0);
    _roottable.Null();
    _lasterror.Null();
    _errorhandler.Null();
    _debughook = false;
    _debughook_native = nullptr;
    _debughook_closure.Null();
    temp_reg.Null();
    for (SQInteger i = 0; i < _callsstacksize; i++)
    {
        _callsstack[i]._closure.Null();
        // The frame lets go of the generator before telling it, so nothing reached from Abandon
        // can find the frame still pointing at it.
        if (SQGenerator* g = _callsstack[i]._generator)
        {
            _callsstack[i]._generator = nullptr;
            g->Abandon();
        }
    }
    SQInteger size = _stacksize;
    for (SQInteger i = 0; i < size; i++)
        _stackvals[i].Null();
}

// Positive n counts from the frame base starting at 1, negative n from the top: with base 10 and
// top 15, Remove(2) takes slot 11 and Remove(-1) slot 14. The slot must lie below _top.
void SQVM::Remove(SQInteger n)
{
    n = (n >= 0) ? n + _stackbase - 1 : _top + n;
    for (SQInteger i = n; i < _top - 1; i++)
        _stackvals[i] = _stackvals[i + 1];
    // The freed slot is set to null before _top drops, which keeps the rule that slots above the
    // top are empty; frame entry and generator resumes rely on it.
    _stackvals[_top - 1].Null();
    _top--;
}

// ---------------------------------------------------------------------------------------------
// Errors

void SQVM::Raise_Error(const SQChar* s, ...)
{
    // A message longer than 1023 characters is cut here. The error is merely stored: it takes
    // effect when the caller returns false and Execute goes to its trap code.
    char buf[1024];
    va_list vl;
    va_start(vl, s);
    vsnprintf(buf, sizeof(buf), s, vl);
    va_end(vl);
    _lasterror = SQStr(_ss, buf);
}

// Stores the value as it is, so a script may throw a table or an instance and catch that same
// object.
void SQVM::Raise_Error(const SQObjectPtr& desc)
{
    _lasterror = desc;
}

// Text of a value for error messages. Unlike ToString it runs no metamethod, so building a message
// cannot start script code; objects are shown by their type name. Callers put the returned string
// into an SQObjectPtr at once, which gives it an owner.
SQString* SQVM::PrintObjVal(const SQObjectPtr& o)
{
    char buf[64];
    switch (sqtype(o))
    {
    case OT_STRING:
        return _string(o);
    case OT_INTEGER:
        snprintf(buf, sizeof(buf), "%lld", _integer(o));
        return SQStr(_ss, buf);
    case OT_FLOAT:
        snprintf(buf, sizeof(buf), "%.14g", (double)_float(o));
        return SQStr(_ss, buf);
    default:
        return SQStr(_ss, GetTypeName(o));
    }
}

// The key's text is cut to 50 characters in the message, and oval holds a reference to it while it
// is being formatted.
void SQVM::Raise_IdxError(const SQObjectPtr& o)
{
    SQObjectPtr oval = PrintObjVal(o);
    Raise_Error("the index '%.50s' does not exist", _stringval(oval));
}

void SQVM::Raise_CompareError(const SQObject& o1, const SQObject& o2)
{
    SQObjectPtr oval1 = PrintObjVal(o1), oval2 = PrintObjVal(o2);
    Raise_Error("comparison between '%.50s' and '%.50s'", _stringval(oval1), _stringval(oval2));
}

// Expands the mask into names by testing its low 16 bits, since a type code carries the bit of its
// type: a mask with two of these bits set gives two names joined by a bar. The question mark
// stands in for a bit without a name.
void SQVM::Raise_ParamTypeError(SQInteger nparam, SQInteger typemask, SQInteger type)
{
    std::string exptypes;
    SQInteger found = 0;
    for (SQInteger i = 0; i < 16; i++)
    {
        SQInteger mask = ((SQInteger)1) << i;
        if (typemask & mask)
        {
            if (found > 0)
                exptypes += "|";
            found++;
            const char* n = SQTypeName((SQObjectType)mask);
            exptypes += n ? n : "?";
        }
    }
    Raise_Error("parameter %d has an invalid type '%s' ; expected: '%s'", (int)nparam,
                SQTypeName((SQObjectType)type), exptypes.c_str());
}

// Calls the handler with the root table as this and the error as its argument, and ignores the
// result. The nested call may leave another value in _lasterror, which is one reason why Execute
// keeps the error in a local and writes it back at the end.
void SQVM::CallErrorHandler(SQObjectPtr& error)
{
    if (sqtype(_errorhandler) != OT_NULL)
    {
        SQObjectPtr out;
        // The copy keeps the handler alive should it install another one while it runs.
        SQObjectPtr eh = _errorhandler;
        Push(_roottable);
        Push(error);
        // The arguments start two slots below the top, where they have just been pushed. Call
        // leaves them there, so they are popped afterwards.
        Call(eh, 2, _top - 2, out, SQFalse);
        Pop(2);
    }
}

// Reports an event to the native hook if there is one, else to the script hook: 'c' for a call,
// 'r' for a return, 'l' for a line. With forcedline 0 the line is worked out from ci->_ip, so that
// field has to be current. Frames of native functions are not reported.
void SQVM::CallDebugHook(SQInteger type, SQInteger forcedline)
{
    if (!ci || sqtype(ci->_closure) != OT_CLOSURE)
        return;
    // Switched off while the hook runs; otherwise the calls the hook itself makes would report
    // events and recurse.
    _debughook = false;
    SQFunctionProto* func = _closure(ci->_closure)->_function;
    if (_debughook_native)
    {
        const SQChar* src = sqtype(func->_sourcename) == OT_STRING ? _stringval(func->_sourcename) : nullptr;
        const SQChar* fname = sqtype(func->_name) == OT_STRING ? _stringval(func->_name) : nullptr;
        SQInteger line = forcedline ? forcedline : func->GetLine(ci->_ip);
        _debughook_native(this, type, src, line, fname);
    }
    else if (sqtype(_debughook_closure) != OT_NULL)
    {
        SQObjectPtr temp;
        SQObjectPtr hook = _debughook_closure;
        SQInteger nparams = 5;
        // Five arguments: the root table as this, then the event code, source name, line and
        // function name.
        Push(_roottable);
        Push(SQObjectPtr(type));
        Push(func->_sourcename);
        Push(SQObjectPtr(forcedline ? forcedline : func->GetLine(ci->_ip)));
        Push(func->_name);
        Call(hook, nparams, _top - nparams, temp, SQFalse);
        Pop(nparams);
    }
    _debughook = true;
}

// ---------------------------------------------------------------------------------------------
// Conversions

// Decimal text of an integer, written backwards from the end of buf (printf is costly in hot concatenations).
static SQInteger FormatInteger(SQInteger n, char* buf, size_t bufsize, const SQChar*& text)
{
    char* end = buf + bufsize;
    char* p = end;
    // Negating after the cast is defined even for the smallest integer, whose magnitude has no
    // signed form. For -120, u is 120, the digits 0, 2 and 1 go in from right to left, then the
    // minus sign, and the length is 4.
    uint64_t u = n < 0 ? 0 - (uint64_t)n : (uint64_t)n;
    // The body runs before the test, so 0 still yields one digit.
    do
    {
        *--p = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0)
        *--p = '-';
    // The text lies at the end of buf without a closing zero, so it has to be used together with
    // the returned length and only while buf lives. 64-bit integers need at most 20 characters: 19
    // digits and a sign.
    text = p;
    return (SQInteger)(end - p);
}

// Strings pass through and numbers and booleans are formatted. Tables, userdata and instances are
// asked for MT_TOSTRING: a string result is taken, a failing call makes this return false, and a
// result of another type is ignored in favour of the default text with type name and address.
bool SQVM::ToString(const SQObjectPtr& o, SQObjectPtr& res)
{
    char buf[128];
    switch (sqtype(o))
    {
    case OT_STRING:
        res = o;
        return true;
    case OT_FLOAT:
        snprintf(buf, sizeof(buf), "%g", (double)_float(o));
        break;
    case OT_INTEGER:
    {
        const SQChar* text;
        SQInteger len = FormatInteger(_integer(o), buf, sizeof(buf), text);
        // The length goes along because FormatInteger writes no closing zero.
        res = SQStr(_ss, text, len);
        return true;
    }
    case OT_BOOL:
        snprintf(buf, sizeof(buf), "%s", _integer(o) ? "true" : "false");
        break;
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE:
    {
        SQObjectPtr closure;
        if (GetMM(this, o, MT_TOSTRING, closure))
        {
            // CallMetaMethod pops its arguments whether it succeeds or fails, so nothing is popped
            // here.
            Push(o);
            SQObjectPtr r;
            if (CallMetaMethod(closure, MT_TOSTRING, 1, r))
            {
                if (sqtype(r) == OT_STRING)
                {
                    res = r;
                    return true;
                }
            }
            else
                return false;
        }
    }
        // fallthrough
    default:
        snprintf(buf, sizeof(buf), "(%s : 0x%p)", GetTypeName(o), (void*)_rawval(o));
        break;
    }
    res = SQStr(_ss, buf);
    return true;
}

// Text of a value for concatenation; numbers and bools are written into buf without interning a string.
static bool CatText(SQVM* v, const SQObjectPtr& o, char* buf, size_t bufsize, const SQChar*& text,
                    SQInteger& len, SQObjectPtr& holder)
{
    // The text ends up in one of three places: the string object itself, the caller's buf, or the
    // string kept by holder. All three must stay alive and unchanged until the text has been used.
    switch (sqtype(o))
    {
    case OT_STRING:
        text = _stringval(o);
        len = _string(o)->_len;
        return true;
    case OT_INTEGER:
        len = FormatInteger(_integer(o), buf, bufsize, text);
        return true;
    case OT_FLOAT:
        len = snprintf(buf, bufsize, "%g", (double)_float(o));
        text = buf;
        return true;
    // Booleans, null and objects take this general way, which may run a metamethod and can
    // therefore fail.
    default:
        if (!v->ToString(o, holder))
            return false;
        text = _stringval(holder);
        len = _string(holder)->_len;
        return true;
    }
}

// Joins the texts of both operands, the left one converted first. ha and hb own texts that had to
// be made, ba and bb hold the digits of numbers. dest is assigned after the new string exists, so
// it may be one of the operands.
bool SQVM::StringCat(const SQObjectPtr& str, const SQObjectPtr& obj, SQObjectPtr& dest)
{
    SQObjectPtr ha, hb;
    char ba[64], bb[64];
    const SQChar *ta, *tb;
    SQInteger l, ol;
    if (!CatText(this, str, ba, sizeof(ba), ta, l, ha))
        return false;
    if (!CatText(this, obj, bb, sizeof(bb), tb, ol, hb))
        return false;
    if (l + ol > SQ_MAX_STRING_SIZE)
    {
        Raise_Error("string too long");
        return false;
    }
    // Charges one unit per full 1024 characters of the result: 5000 characters cost 4 units, short
    // strings nothing. This bounds scripts that double a string in a loop, which few instructions
    // would do.
    if (!ChargeBudget((l + ol) / 1024))
        return false;
    dest = _ss->_stringtable.Concat(ta, l, tb, ol);
    return true;
}

// Serves s += x. Both ways leave the joined text in str, either as a new string made by StringCat
// or by extending the one already there. str has to hold a string on entry, as it is read as one
// without a test.
bool SQVM::StringAppend(SQObjectPtr& str, const SQObjectPtr& obj)
{
    SQString* s = _string(str);
    // in place when nothing else can see the string change: no other reference, no weak one, and a text
    // to add that no metamethod makes (one could reach the string through an outer meanwhile)
    const bool plain = sqtype(obj) == OT_STRING || sqtype(obj) == OT_INTEGER || sqtype(obj) == OT_FLOAT;
    // With a second reference, _uiRef is 2 and a new string is made, so the other holder keeps the
    // old text. The last test covers s += s, where the text to add would lie inside the string
    // that is being extended.
    if (!plain || s->_uiRef != 1 || s->_weakref || s->_ss != _ss || &obj == &str)
    {
        SQObjectPtr r;
        if (!StringCat(str, obj, r))
            return false;
        str = std::move(r);
        return true;
    }
    SQObjectPtr hb;
    char bb[64];
    const SQChar* tb;
    SQInteger ol;
    if (!CatText(this, obj, bb, sizeof(bb), tb, ol, hb))
        return false;
    if (s->_len + ol > SQ_MAX_STRING_SIZE)
    {
        Raise_Error("string too long");
        return false;
    }
    if (!ChargeBudget((s->_len + ol) / 1024))
        return false;
    SQString* r = _ss->_stringtable.Append(s, tb, ol);
    // The slot's pointer is replaced directly and not by an assignment, so no release of s takes
    // place here and the count for the slot is added by hand.
    r->_uiRef++;
    str._unVal.pString = r;
    return true;
}

// A result of MT_TYPEOF is handed on as it is, whatever its type; values without that metamethod
// give the name of their built-in type.
bool SQVM::TypeOf(const SQObjectPtr& obj1, SQObjectPtr& dest)
{
    if (sqtype(obj1) == OT_TABLE || sqtype(obj1) == OT_USERDATA || sqtype(obj1) == OT_INSTANCE)
    {
        SQObjectPtr closure;
        if (GetMM(this, obj1, MT_TYPEOF, closure))
        {
            Push(obj1);
            return CallMetaMethod(closure, MT_TYPEOF, 1, dest);
        }
    }
    dest = SQStr(_ss, GetTypeName(obj1));
    return true;
}

// Values of one type are compared by their raw payload, which is identity for objects and suffices
// for strings from the shared string table. An integer and a float compare as floats, so 1 equals
// 1.0. No metamethod runs, and the answer is in res; the return value does not carry it.
bool SQVM::IsEqual(const SQObjectPtr& o1, const SQObjectPtr& o2, bool& res)
{
    if (sqtype(o1) == sqtype(o2))
        res = (_rawval(o1) == _rawval(o2));
    else if (sq_isnumeric(o1) && sq_isnumeric(o2))
        res = (tofloat(o1) == tofloat(o2));
    else
        res = false;
    return true;
}

// Reads the characters as unsigned bytes, so those above 127 sort after ASCII. "ab" against "abc"
// stops at the end of the shorter one and gives 0 - 99 = -99: the sign carries the meaning, not
// the size.
static SQInteger StrCmp(const SQString* a, const SQString* b)
{
    const unsigned char* x = (const unsigned char*)a->_val;
    const unsigned char* y = (const unsigned char*)b->_val;
    while (*x && *x == *y)
    {
        x++;
        y++;
    }
    return (SQInteger)*x - (SQInteger)*y;
}

// Puts a negative, zero or positive number into result. Equal payloads of one type are equal;
// otherwise strings go by bytes, numbers by value, and objects by MT_CMP or, without it, by
// address. For different types, mixed numbers compare as floats and null sorts below the rest;
// other pairs raise an error and return false.
bool SQVM::ObjCmp(const SQObjectPtr& o1, const SQObjectPtr& o2, SQInteger& result)
{
    SQObjectType t1 = sqtype(o1), t2 = sqtype(o2);
    if (t1 == t2)
    {
        if (_rawval(o1) == _rawval(o2))
        {
            result = 0;
            return true;
        }
        switch (t1)
        {
        case OT_STRING:
            result = StrCmp(_string(o1), _string(o2));
            return true;
        case OT_INTEGER:
            // Equal values were answered above, so just two outcomes are left.
            result = (_integer(o1) < _integer(o2)) ? -1 : 1;
            return true;
        case OT_FLOAT:
            result = (_float(o1) < _float(o2)) ? -1 : 1;
            return true;
        case OT_TABLE:
        case OT_USERDATA:
        case OT_INSTANCE:
        {
            SQObjectPtr closure;
            if (GetMM(this, o1, MT_CMP, closure))
            {
                Push(o1);
                Push(o2);
                SQObjectPtr res;
                if (CallMetaMethod(closure, MT_CMP, 2, res))
                {
                    // The callers look at the sign of this number, so a boolean or a float from
                    // _cmp is refused and not converted.
                    if (sqtype(res) != OT_INTEGER)
                    {
                        Raise_Error("_cmp must return an integer");
                        return false;
                    }
                    result = _integer(res);
                    return true;
                }
                return false;
            }
        }
            // fallthrough
        default:
            // Types without an order of their own are ordered by payload, for objects their
            // address. That order is arbitrary but does not change while both objects live.
            result = (_userpointer(o1) < _userpointer(o2)) ? -1 : 1;
            return true;
        }
    }
    if (sq_isnumeric(o1) && sq_isnumeric(o2))
    {
        SQFloat a = tofloat(o1), b = tofloat(o2);
        result = a == b ? 0 : (a < b ? -1 : 1);
        return true;
    }
    if (t1 == OT_NULL)
    {
        result = -1;
        return true;
    }
    if (t2 == OT_NULL)
    {
        result = 1;
        return true;
    }
    Raise_CompareError(o1, o2);
    return false;
}

// Turns the sign from ObjCmp into the boolean that op asks for, or hands on the number itself for
// CMP_3W. A false return means that the comparison raised an error, not that the relation does not
// hold.
bool SQVM::CMP_OP(CmpOP op, const SQObjectPtr& o1, const SQObjectPtr& o2, SQObjectPtr& res)
{
    SQInteger r;
    if (ObjCmp(o1, o2, r))
    {
        switch (op)
        {
        case CMP_G:
            res = SQObjectPtr(r > 0);
            return true;
        case CMP_GE:
            res = SQObjectPtr(r >= 0);
            return true;
        case CMP_L:
            res = SQObjectPtr(r < 0);
            return true;
        case CMP_LE:
            res = SQObjectPtr(r <= 0);
            return true;
        case CMP_3W:
            res = r;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Arithmetic

bool SQVM::ArithMetaMethod(SQInteger op, const SQObjectPtr& o1, const SQObjectPtr& o2, SQObjectPtr& dest)
{
    int mm;
    switch (op)
    {
    case '+':
        mm = MT_ADD;
        break;
    case '-':
        mm = MT_SUB;
        break;
    case '/':
        mm = MT_DIV;
        break;
    case '*':
        mm = MT_MUL;
        break;
    case '%':
        mm = MT_MODULO;
        break;
    default:
        mm = MT_ADD;
    }
    SQObjectPtr closure;
    // The left operand alone is asked: with an obj that has _add, obj + 2 works while 2 + obj ends
    // in the error below.
    if (GetMM(this, o1, mm, closure))
    {
        Push(o1);
        Push(o2);
        return CallMetaMethod(closure, (SQMetaMethod)mm, 2, dest);
    }
    Raise_Error("arith op %c on between '%s' and '%s'", (int)op, GetTypeName(o1), GetTypeName(o2));
    return false;
}

// General arithmetic for operands the inline paths in Execute do not take. Type codes are
// single-bit flags here, so their union sorts the pairs: two integers, floats or a mix (computed
// as float), and the rest, which means concatenation or a metamethod. Handlers pass a temporary as
// trg, so a failure leaves their target alone.
bool SQVM::ARITH_OP(SQUnsignedInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2)
{
    SQInteger tmask = sqtype(o1) | sqtype(o2);
    switch (tmask)
    {
    case OT_INTEGER:
    {
        SQInteger res, i1 = _integer(o1), i2 = _integer(o2);
        switch (op)
        {
        case '+':
            res = WrapAdd(i1, i2);
            break;
        case '-':
            res = WrapSub(i1, i2);
            break;
        case '/':
            if (i2 == 0)
            {
                Raise_Error("division by zero");
                return false;
            }
            // The one quotient of two integers that does not fit in an integer. Addition,
            // subtraction and multiplication wrap, but this division is undefined in C++ and traps
            // on common processors, so it becomes a script error.
            if (i2 == -1 && i1 == INT64_MIN)
            {
                Raise_Error("integer overflow");
                return false;
            }
            res = i1 / i2;
            break;
        case '*':
            res = WrapMul(i1, i2);
            break;
        case '%':
            if (i2 == 0)
            {
                Raise_Error("modulo by zero");
                return false;
            }
            // The remainder by -1 is 0 for every integer, and computing it would run into the same
            // overflow as the division. For other divisors the sign follows the left operand: -7 %
            // 3 is -1.
            res = (i2 == -1) ? 0 : i1 % i2;
            break;
        default:
            res = 0xDEADBEEF;
        }
        trg = res;
        return true;
    }
    case (OT_FLOAT | OT_INTEGER):
    // Floats need no test for a zero divisor: IEEE arithmetic gives an infinity or a NaN.
    case (OT_FLOAT):
    {
        SQFloat res, f1 = tofloat(o1), f2 = tofloat(o2);
        switch (op)
        {
        case '+':
            res = f1 + f2;
            break;
        case '-':
            res = f1 - f2;
            break;
        case '/':
            res = f1 / f2;
            break;
        case '*':
            res = f1 * f2;
            break;
        case '%':
            // Takes its sign from the left operand, as the integer remainder does.
            res = fmodf(f1, f2);
            break;
        default:
            res = 0.0f;
        }
        trg = res;
        return true;
    }
    default:
        // One string operand is enough to make + a concatenation, so 1 + "a" is "1a". A table plus
        // a string concatenates too and is not asked for _add.
        if (op == '+' && (tmask & _RT_STRING))
        {
            if (!StringCat(o1, o2, trg))
                return false;
        }
        else if (!ArithMetaMethod((SQInteger)op, o1, o2, trg))
        {
            return false;
        }
    }
    return true;
}

// Works on integers alone, and no metamethod is tried. A mix of integer and float is refused as
// well, because the union of their type bits differs from OT_INTEGER.
bool SQVM::BW_OP(SQUnsignedInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2)
{
    if ((sqtype(o1) | sqtype(o2)) == OT_INTEGER)
    {
        SQInteger res, i1 = _integer(o1), i2 = _integer(o2);
        switch (op)
        {
        case BW_AND:
            res = i1 & i2;
            break;
        case BW_OR:
            res = i1 | i2;
            break;
        case BW_XOR:
            res = i1 ^ i2;
            break;
        case BW_SHIFTL:
            // Shifted as unsigned so that bits may leave at the top without undefined behaviour.
            // The count is taken modulo 64: 1 << 65 is 1 << 1 = 2, where the bare C++ shift would
            // be undefined.
            res = (SQInteger)((SQUnsignedInteger)i1 << (i2 & 63));
            break;
        case BW_SHIFTR:
            // Keeps the sign, so -8 >> 1 is -4; the unsigned form below fills with zeros and gives
            // a large positive number for the same input.
            res = i1 >> (i2 & 63);
            break;
        case BW_USHIFTR:
            res = (SQInteger)((SQUnsignedInteger)i1 >> (i2 & 63));
            break;
        default:
            Raise_Error("internal vm error bitwise op failed");
            return false;
        }
        trg = res;
    }
    else
    {
        Raise_Error("bitwise op between '%s' and '%s'", GetTypeName(o1), GetTypeName(o2));
        return false;
    }
    return true;
}

bool SQVM::NEG_OP(SQObjectPtr& trg, const SQObjectPtr& o)
{
    switch (sqtype(o))
    {
    case OT_INTEGER:
        trg = WrapSub(0, _integer(o));
        return true;
    case OT_FLOAT:
        trg = -_float(o);
        return true;
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE:
    {
        SQObjectPtr closure;
        if (GetMM(this, o, MT_UNM, closure))
        {
            Push(o);
            SQObjectPtr r;
            // The result goes through r, so a failing metamethod leaves trg unchanged.
            if (!CallMetaMethod(closure, MT_UNM, 1, r))
                return false;
            trg = r;
            return true;
        }
        break;
    }
    default:
        break;
    }
    Raise_Error("attempt to negate a %s", GetTypeName(o));
    return false;
}

// Carries out container[key] op= incr as a read, an operation and a write; a decrement is an
// addition of -1. selfidx is the container's slot: 0 means this and lets Get and Set go on to the
// root table. postfix chooses between the old and the new value as the result, and target is
// written after the store has succeeded.
bool SQVM::DerefInc(SQInteger op, SQObjectPtr& target, SQObjectPtr& self, SQObjectPtr& key, SQObjectPtr& incr,
                    bool postfix, SQInteger selfidx)
{
    // Copies, because the three steps may run metamethods that change the slots these parameters
    // refer to.
    SQObjectPtr tmp, tself = self, tkey = key, tincr = incr;
    if (!Get(tself, tkey, tmp, 0, selfidx))
        return false;
    SQObjectPtr res;
    if (!ARITH_OP((SQUnsignedInteger)op, res, tmp, tincr))
        return false;
    if (!Set(tself, tkey, res, selfidx))
        return false;
    if (postfix)
        target = tmp;
    else
        target = res;
    return true;
}

// Postfix step on a local that is not an integer: 1.5 with a step of 1 leaves 2.5 in a and hands
// 1.5 to target. The old value is copied first, since a metamethod may change a while the sum is
// made.
bool SQVM::PLOCAL_INC(SQInteger op, SQObjectPtr& target, SQObjectPtr& a, SQObjectPtr& incr)
{
    SQObjectPtr trg;
    SQObjectPtr old = a;
    if (!ARITH_OP((SQUnsignedInteger)op, trg, old, incr))
        return false;
    target = old;
    a = trg;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Get / Set / slots

bool SQVM::InvokeDefaultDelegate(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest)
{
    SQObjectPtr* ddel = nullptr;
    // Integers, floats and booleans share one delegate, and so do script and native closures.
    // Types that are not listed, such as null and userdata, have none and report a miss.
    switch (sqtype(self))
    {
    case OT_CLASS:
        ddel = &_ss->_class_default_delegate;
        break;
    case OT_TABLE:
        ddel = &_ss->_table_default_delegate;
        break;
    case OT_ARRAY:
        ddel = &_ss->_array_default_delegate;
        break;
    case OT_STRING:
        ddel = &_ss->_string_default_delegate;
        break;
    case OT_INSTANCE:
        ddel = &_ss->_instance_default_delegate;
        break;
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL:
        ddel = &_ss->_number_default_delegate;
        break;
    case OT_GENERATOR:
        ddel = &_ss->_generator_default_delegate;
        break;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
        ddel = &_ss->_closure_default_delegate;
        break;
    case OT_THREAD:
        ddel = &_ss->_thread_default_delegate;
        break;
    case OT_WEAKREF:
        ddel = &_ss->_weakref_default_delegate;
        break;
    default:
        return false;
    }
    if (sqtype(*ddel) != OT_TABLE)
        return false;
    return _table(*ddel)->Get(key, dest);
}

// Second stage of a lookup, after the object's own slots missed. A table or userdata tries its
// delegate and then _get, an instance goes straight to _get. A _get that fails with a null error
// has merely said that it does not know the key, so the search goes on; any other error value
// stops it.
int SQVM::FallBackGet(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest)
{
    switch (sqtype(self))
    {
    case OT_TABLE:
    case OT_USERDATA:
        if (_delegable(self)->_delegate)
        {
            SQObjectPtr del(_delegable(self)->_delegate);
            // The delegate is looked up like an ordinary object, so its own delegate and _get are
            // tried in turn by recursion. DONT_FALL_BACK keeps the nested lookup away from the
            // root table, whose turn comes later in the outer Get.
            if (Get(del, key, dest, GET_FLAG_DO_NOT_RAISE_ERROR, DONT_FALL_BACK))
                return FALLBACK_OK;
            if (sqtype(_lasterror) != OT_NULL && false)
                return FALLBACK_ERROR;
        }
        else
            return FALLBACK_NO_MATCH;
        // fallthrough
    case OT_INSTANCE:
    {
        SQObjectPtr closure;
        if (GetMM(this, self, MT_GET, closure))
        {
            Push(self);
            Push(key);
            _nmetamethodscall++;
            AutoDec ad(&_nmetamethodscall);
            SQObjectPtr r;
            // raiseerror is off: throwing null is the way for _get to report an unknown key, and
            // that must not reach the error handler.
            if (Call(closure, 2, _top - 2, r, SQFalse))
            {
                Pop(2);
                dest = r;
                return FALLBACK_OK;
            }
            Pop(2);
            if (sqtype(_lasterror) != OT_NULL)
                return FALLBACK_ERROR;
        }
        break;
    }
    default:
        break;
    }
    return FALLBACK_NO_MATCH;
}

// A named get on an instance whose class has no _get, or on a table without a delegate: own slots, the
// default delegate, then (for lookups on this) the root table of the running closure, in the order the
// general path takes. Only hits are answered here; a miss goes the general way, which raises the error.
static const SQObjectPtr* NameFallback(SQVM* v, const SQObjectPtr& self, const SQObjectPtr& key, bool onthis);

// The table a closure's free names fall back to: its own root (given at creation or by setroot), which it
// holds weakly; once that is gone there is none. Only a closure made with no root table uses the VM's.
static inline const SQObject* ClosureRoot(const SQVM* v, const SQClosure* c)
{
    SQWeakRef* w = c->_root;
    if (w == nullptr)
        return &v->_roottable;
    // The weak reference object outlives its target and then holds null. Callers get nullptr in
    // that case and leave the root lookup out.
    return sqtype(w->_obj) != OT_NULL ? &w->_obj : nullptr;
}

// The result points into the object's storage and carries no reference, so it must be copied
// before any code runs that could change the object. nullptr does not mean that the name is
// missing, just that it was not settled here.
static const SQObjectPtr* PlainNameGet(SQVM* v, const SQObjectPtr& self, const SQObjectPtr& key, bool onthis)
{
    switch (sqtype(self))
    {
    case OT_INSTANCE:
    {
        SQInstance* inst = _instance(self);
        if (sqtype(inst->_class->_metamethods[MT_GET]) != OT_NULL)
            return nullptr;
        // _members maps a name to a tagged index: a field is read from the instance's own values,
        // anything else from the entry the class keeps for its instances in common.
        if (const SQObjectPtr* idx = inst->_class->_members->GetPtrFast(key))
            return _isfield(*idx) ? &inst->_values[_member_idx(*idx)]
                                  : &inst->_class->_methods[_member_idx(*idx)].val;
        break;
    }
    case OT_TABLE:
        if (_table(self)->_delegate)
            return nullptr;
        // A table without a delegate has no place for a _get either, so a hit or a miss in its own
        // slots can be acted on directly.
        if (const SQObjectPtr* hit = _table(self)->GetPtrFast(key))
            return hit;
        break;
    default:
        return nullptr;
    }
    return NameFallback(v, self, key, onthis);
}

// The part of PlainNameGet after the own slots missed (the loop calls it after its own lookup).
static __attribute__((noinline)) const SQObjectPtr* NameFallback(SQVM* v, const SQObjectPtr& self,
                                                                 const SQObjectPtr& key, bool onthis)
{
    const SQObjectPtr* ddel;
    // Repeats the tests of PlainNameGet because the PREPCALL and GETK handlers come here straight
    // after their own lookup has missed.
    switch (sqtype(self))
    {
    case OT_INSTANCE:
        if (sqtype(_instance(self)->_class->_metamethods[MT_GET]) != OT_NULL)
            return nullptr;
        ddel = &v->_ss->_instance_default_delegate;
        break;
    case OT_TABLE:
        if (_table(self)->_delegate)
            return nullptr;
        ddel = &v->_ss->_table_default_delegate;
        break;
    default:
        return nullptr;
    }
    if (sqtype(key) != OT_STRING)
        return nullptr;
    if (sqtype(*ddel) == OT_TABLE)
    {
        if (const SQObjectPtr* hit = _table(*ddel)->GetPtrFast(key))
            return hit;
    }
    // A lookup that the host makes may find no frame at all or a native's frame; neither has a
    // script closure whose root could be used.
    if (!onthis || !v->ci || sqtype(v->ci->_closure) != OT_CLOSURE)
        return nullptr;
    const SQObject* root = ClosureRoot(v, _closure(v->ci->_closure));
    if (root == nullptr || sqtype(*root) != OT_TABLE)
        return nullptr;
    return _table(*root)->GetPtrFast(key);
}

// Full lookup, in this order: own slots, elements or members; delegate and _get; the default
// delegate of the type; and for selfidx 0, which means this, the root of the running closure.
// GET_FLAG_RAW leaves out the middle two stages, and GET_FLAG_DO_NOT_RAISE_ERROR makes a miss a
// silent false. dest is meaningful when the result is true.
bool SQVM::Get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, SQUnsignedInteger getflags,
               SQInteger selfidx)
{
    // The quick path knows nothing of the flags, so it is taken when none is set.
    if (getflags == 0 && sqtype(key) == OT_STRING)
    {
        if (const SQObjectPtr* hit = PlainNameGet(this, self, key, selfidx == 0))
        {
            dest = WeakTarget(*hit);
            return true;
        }
    }
    switch (sqtype(self))
    {
    case OT_TABLE:
        if (_table(self)->Get(key, dest))
            return true;
        break;
    case OT_ARRAY:
        // A numeric index outside the array ends the lookup here. Other keys go on to the default
        // delegate, where methods of arrays are found by name.
        if (sq_isnumeric(key))
        {
            if (_array(self)->Get(tointeger(key), dest))
                return true;
            if ((getflags & GET_FLAG_DO_NOT_RAISE_ERROR) == 0)
                Raise_IdxError(key);
            return false;
        }
        break;
    case OT_INSTANCE:
        if (_instance(self)->Get(key, dest))
            return true;
        break;
    case OT_CLASS:
        if (_class(self)->Get(key, dest))
            return true;
        break;
    case OT_STRING:
        if (sq_isnumeric(key))
        {
            SQInteger n = tointeger(key);
            SQInteger len = _string(self)->_len;
            // Negative indices count from the end: with length 5, -1 reads position 4, while -6
            // becomes -1 and is an error. Characters come back as signed numbers, so byte 200
            // reads as -56.
            if (n < 0)
                n += len;
            if (n >= 0 && n < len)
            {
                dest = (SQInteger)(signed char)_stringval(self)[n];
                return true;
            }
            if ((getflags & GET_FLAG_DO_NOT_RAISE_ERROR) == 0)
                Raise_IdxError(key);
            return false;
        }
        break;
    default:
        break;
    }
    if ((getflags & GET_FLAG_RAW) == 0)
    {
        switch (FallBackGet(self, key, dest))
        {
        case FALLBACK_OK:
            return true;
        case FALLBACK_NO_MATCH:
            break;
        case FALLBACK_ERROR:
            return false;
        }
        if (InvokeDefaultDelegate(self, key, dest))
            return true;
    }
    // A name that this does not have may be a global. Lookups made with DONT_FALL_BACK never get
    // here, which is what keeps the nested Get below from recursing.
    if (selfidx == 0 && ci && sqtype(ci->_closure) == OT_CLOSURE)
    {
        const SQObject* found = ClosureRoot(this, _closure(ci->_closure));
        // A counted copy: the nested lookup may run a metamethod, and the closure itself holds its
        // root table only weakly.
        SQObjectPtr root = found != nullptr ? SQObjectPtr(*found) : SQObjectPtr();
        if (sqtype(root) != OT_NULL)
        {
            if (Get(root, key, dest, GET_FLAG_DO_NOT_RAISE_ERROR, DONT_FALL_BACK))
                return true;
        }
    }
    if ((getflags & GET_FLAG_DO_NOT_RAISE_ERROR) == 0)
        Raise_IdxError(key);
    return false;
}

// Second stage of a write. A table offers the key to its delegate first, which changes a slot the
// delegate already has; then _set is tried, for instances and userdata as well. As with _get,
// failing with a null error counts as not handling the key.
int SQVM::FallBackSet(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val)
{
    switch (sqtype(self))
    {
    case OT_TABLE:
        if (_table(self)->_delegate)
        {
            SQObjectPtr del(_table(self)->_delegate);
            if (Set(del, key, val, DONT_FALL_BACK))
                return FALLBACK_OK;
        }
        // fallthrough
    case OT_INSTANCE:
    case OT_USERDATA:
    {
        SQObjectPtr closure;
        if (GetMM(this, self, MT_SET, closure))
        {
            Push(self);
            Push(key);
            Push(val);
            _nmetamethodscall++;
            AutoDec ad(&_nmetamethodscall);
            SQObjectPtr t;
            if (Call(closure, 3, _top - 3, t, SQFalse))
            {
                Pop(3);
                return FALLBACK_OK;
            }
            Pop(3);
            if (sqtype(_lasterror) != OT_NULL)
                return FALLBACK_ERROR;
        }
        break;
    }
    default:
        break;
    }
    return FALLBACK_NO_MATCH;
}

// Writes to a slot that exists already and creates none; that is the work of NewSlot. An unknown
// key goes to FallBackSet and ends as an index error if nothing takes it. Arrays accept numeric
// keys within their range and have no second stage.
bool SQVM::Set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, SQInteger selfidx)
{
    switch (sqtype(self))
    {
    case OT_TABLE:
        if (_table(self)->Set(key, val))
            return true;
        break;
    case OT_INSTANCE:
        if (_instance(self)->Set(key, val))
            return true;
        break;
    case OT_ARRAY:
        if (!sq_isnumeric(key))
        {
            Raise_Error("indexing %s with %s", GetTypeName(self), GetTypeName(key));
            return false;
        }
        if (!_array(self)->Set(tointeger(key), val))
        {
            Raise_IdxError(key);
            return false;
        }
        return true;
    // Userdata have no slots of their own, so a write can succeed only through _set.
    case OT_USERDATA:
        break;
    default:
        Raise_Error("trying to set '%s'", GetTypeName(self));
        return false;
    }
    switch (FallBackSet(self, key, val))
    {
    case FALLBACK_OK:
        return true;
    case FALLBACK_NO_MATCH:
        break;
    case FALLBACK_ERROR:
        return false;
    }
    if (selfidx == 0 && sqtype(_roottable) == OT_TABLE)
    {
        if (_table(_roottable)->Set(key, val))
            return true;
    }
    Raise_IdxError(key);
    return false;
}

// Implements the <- operator. Tables overwrite or add, classes add members until they are locked,
// and instances need a _newslot metamethod. Null keys are refused before the type is looked at.
bool SQVM::NewSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic)
{
    if (sqtype(key) == OT_NULL)
    {
        Raise_Error("null cannot be used as index");
        return false;
    }
    switch (sqtype(self))
    {
    case OT_TABLE:
    {
        // Stays true unless _newslot has taken over; without the flag the table would receive the
        // slot in addition to whatever the metamethod did.
        bool rawcall = true;
        if (_table(self)->_delegate)
        {
            SQObjectPtr res;
            // _newslot is asked for new keys alone. A key the table has already is overwritten
            // directly, even when a delegate defines the metamethod.
            if (!_table(self)->Get(key, res))
            {
                SQObjectPtr closure;
                if (GetMM(this, self, MT_NEWSLOT, closure))
                {
                    Push(self);
                    Push(key);
                    Push(val);
                    if (!CallMetaMethod(closure, MT_NEWSLOT, 3, res))
                        return false;
                    rawcall = false;
                }
            }
        }
        if (rawcall)
            _table(self)->NewSlot(key, val);
        break;
    }
    case OT_INSTANCE:
    {
        SQObjectPtr res;
        SQObjectPtr closure;
        // The members of an instance are fixed by its class, so without the metamethod there is no
        // place to put a new one.
        if (GetMM(this, self, MT_NEWSLOT, closure))
        {
            Push(self);
            Push(key);
            Push(val);
            if (!CallMetaMethod(closure, MT_NEWSLOT, 3, res))
                return false;
            break;
        }
        Raise_Error("class instances do not support the new slot operator");
        return false;
    }
    case OT_CLASS:
        if (!_class(self)->NewSlot(_ss, key, val, bstatic))
        {
            // The class reports its refusal with a single false; the lock tells the two causes
            // apart so that the message fits.
            if (_class(self)->_locked)
            {
                Raise_Error("trying to modify a class that has already been instantiated");
                return false;
            }
            SQObjectPtr oval = PrintObjVal(key);
            Raise_Error("the property '%s' already exists", _stringval(oval));
            return false;
        }
        break;
    default:
        Raise_Error("indexing %s with %s", GetTypeName(self), GetTypeName(key));
        return false;
    }
    return true;
}

// Adds a class member, with attributes if attrs is not null. Unless raw is set, an MT_NEWMEMBER
// metamethod replaces the whole step: it receives the class, key, value, attributes and static
// flag, and nothing is added here afterwards.
bool SQVM::NewSlotA(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val,
                    const SQObjectPtr& attrs, bool bstatic, bool raw)
{
    if (sqtype(self) != OT_CLASS)
    {
        Raise_Error("object must be a class");
        return false;
    }
    SQClass* c = _class(self);
    if (!raw)
    {
        SQObjectPtr mm = c->_metamethods[MT_NEWMEMBER];
        if (sqtype(mm) != OT_NULL)
        {
            Push(self);
            Push(key);
            Push(val);
            Push(attrs);
            Push(SQObjectPtr(bstatic));
            SQObjectPtr r;
            return CallMetaMethod(mm, MT_NEWMEMBER, 5, r);
        }
    }
    if (!NewSlot(self, key, val, bstatic))
        return false;
    // Attributes are attached by key, so the member has to exist first.
    if (sqtype(attrs) != OT_NULL)
        c->SetAttributes(key, attrs);
    return true;
}

// Removes a key and hands the old value back in res. MT_DELSLOT takes over when present, and its
// result is what the delete expression yields. Without it tables alone support deletion, and a
// missing key is an error.
bool SQVM::DeleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& res)
{
    switch (sqtype(self))
    {
    case OT_TABLE:
    case OT_INSTANCE:
    case OT_USERDATA:
    {
        SQObjectPtr t;
        SQObjectPtr closure;
        if (GetMM(this, self, MT_DELSLOT, closure))
        {
            Push(self);
            Push(key);
            return CallMetaMethod(closure, MT_DELSLOT, 2, res);
        }
        if (sqtype(self) == OT_TABLE)
        {
            // The value is read into t before the removal, both to learn whether the key exists
            // and to return it.
            if (_table(self)->Get(key, t))
                _table(self)->Remove(key);
            else
            {
                Raise_IdxError(key);
                return false;
            }
        }
        else
        {
            Raise_Error("cannot delete a slot from %s", GetTypeName(self));
            return false;
        }
        res = t;
        break;
    }
    default:
        Raise_Error("attempt to delete a slot from a %s", GetTypeName(self));
        return false;
    }
    return true;
}

// Makes a copy and then lets MT_CLONED adjust it, with the new object as this and the original as
// the argument. target is written last, so a failing metamethod leaves it as it was.
bool SQVM::Clone(const SQObjectPtr& self, SQObjectPtr& target)
{
    SQObjectPtr newobj;
    switch (sqtype(self))
    {
    case OT_TABLE:
        newobj = _table(self)->Clone();
        break;
    case OT_INSTANCE:
        newobj = _instance(self)->Clone(_ss);
        break;
    case OT_ARRAY:
    {
        SQArray* a = SQArray::Create(_ss, 0);
        // Copies the elements, not what they refer to: a table inside the array is shared by both
        // arrays afterwards. Arrays have no metamethods, hence the early return.
        a->_values = _array(self)->_values;
        target = a;
        return true;
    }
    default:
        Raise_Error("cloning a %s", GetTypeName(self));
        return false;
    }
    SQObjectPtr closure;
    if (GetMM(this, newobj, MT_CLONED, closure))
    {
        Push(newobj);
        Push(self);
        SQObjectPtr r;
        if (!CallMetaMethod(closure, MT_CLONED, 2, r))
            return false;
    }
    target = newobj;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Outers

void SQVM::FindOuter(SQObjectPtr& target, SQInteger stackidx)
{
    // The open list is sorted by falling stack index, so the walk can stop at the first smaller
    // one, and pp is then the place to insert. With open outers at 12 and 8, a request for 10
    // stops at 8 and links in between. A second closure that captures the same slot finds the same
    // outer, which is how both share one variable.
    SQOuter** pp = &_openouters;
    SQOuter* p;
    while ((p = *pp) != nullptr && p->_idx >= stackidx)
    {
        if (p->_idx == stackidx)
        {
            target = p;
            return;
        }
        pp = &p->_next;
    }
    // While open, the outer refers to the live stack slot, so the function that owns the variable
    // and its closures see each other's writes.
    SQOuter* otr = SQOuter::Create(_ss, &_stackvals[stackidx]);
    otr->_idx = stackidx;
    otr->_next = *pp;
    otr->_uiRef++; // the open list keeps it alive until closed
    *pp = otr;
    target = otr;
}

// Detaches the outers of slots at or above stackidx: each takes a copy of its value and points at
// that copy from then on, so closures survive the frame. It has to run before the slots are
// cleared or reused. The falling order lets the loop stop at the first lower index, and 0 closes
// the whole list.
void SQVM::CloseOuters(SQInteger stackidx)
{
    SQOuter* p;
    while ((p = _openouters) != nullptr && p->_idx >= stackidx)
    {
        p->_value = *(p->_valptr);
        p->_valptr = &p->_value;
        // Unlinked before the list's count is given back, because Release may free the outer.
        _openouters = p->_next;
        p->_next = nullptr;
        if (--p->_uiRef == 0)
            p->Release();
    }
}

// Works out the slot pointers of open outers again from their stored indices, for use when the
// slots have got another address. Closed outers are not in the list and need nothing.
void SQVM::RelocateOuters()
{
    for (SQOuter* p = _openouters; p; p = p->_next)
        p->_valptr = &_stackvals[p->_idx];
}

// ---------------------------------------------------------------------------------------------
// Frames and calls

bool SQVM::GrowCallStack()
{
    // The array doubles from 64 until it reaches 4194304 frames; deeper recursion becomes a script
    // error. Resizing may move the call infos, so ci and other pointers into the array are stale
    // until set again, as EnterFrameFast does right after the call.
    if (_callsstacksize >= 4 * 1024 * 1024)
    {
        Raise_Error("stack overflow");
        return false;
    }
    _callsstack.resize(_callsstack.size() * 2);
    _callsstackcap = (SQInteger)_callsstack.size();
    return true;
}

// the frame does not fit the value stack: grow it within the reserve, or fail
bool SQVM::EnterFrameSlow(SQInteger newbase, SQInteger newtop, bool tailcall)
{
    // The headroom stays free even in the deepest permitted frame, so the pushes needed to report
    // the overflow still fit.
    if (newtop + MIN_STACK_OVERHEAD > SQ_STACK_RESERVE - SQ_STACK_HEADROOM)
    {
        // Takes back the call info that EnterFrameFast pushed a moment ago, so that unwinding
        // starts at the caller. A tail call has pushed none.
        if (!tailcall)
        {
            _callsstacksize--;
            ci = _callsstacksize ? &_callsstack[_callsstacksize - 1] : nullptr;
        }
        Raise_Error("stack overflow");
        return false;
    }
    SQInteger oldtop = _top;
    // GrowStack counts from _top, so the new top is put in place for the call. Asking for four
    // times the overhead lets several further frames fit before this path is needed again.
    _top = newtop;
    GrowStack(MIN_STACK_OVERHEAD * 4);
    _top = oldtop;
    _stackbase = newbase;
    _top = newtop;
    return true;
}

// Pushes a call info and moves the window to newbase and newtop. The old window is stored as
// distances: from base 100 and top 120 to newbase 115 gives _prevstkbase 15 and _prevtop 20, and
// leaving computes 115 - 15 = 100 and 100 + 20 = 120. Closure, literals, ip and target are left
// for the caller to fill in.
SQ_INLINE bool SQVM::EnterFrameFast(SQInteger newbase, SQInteger newtop, bool tailcall)
{
    if (!tailcall)
    {
        if (_callsstacksize == _callsstackcap && !GrowCallStack())
            return false;
        SQCallInfo* c = &_callsstack[_callsstacksize++];
        ci = c;
        c->_prevstkbase = (SQInt32)(newbase - _stackbase);
        c->_prevtop = (SQInt32)(_top - _stackbase);
        c->_etraps = 0;
        c->_ncalls = 1;
        c->_generator = nullptr;
        c->_root = false;
    }
    else
    {
        // A tail call reuses the frame and its call info; the count lets Return report one 'r'
        // event for each call that was folded into it.
        ci->_ncalls++;
    }
    // The slots right above the frame have to exist as well, because arguments for metamethods are
    // pushed there while it runs.
    if (newtop + MIN_STACK_OVERHEAD > _stacksize)
        return EnterFrameSlow(newbase, newtop, tailcall);
    _stackbase = newbase;
    _top = newtop;
    return true;
}

bool SQVM::EnterFrame(SQInteger newbase, SQInteger newtop, bool tailcall)
{
    return EnterFrameFast(newbase, newtop, tailcall);
}

// Drops the running frame: the caller's window comes back, open outers of the frame take their
// copies, and then its slots are set to null, in that order, since an outer reads its value from a
// slot. Passing true for hascaller promises a frame below, for inframe a top inside the
// constructed stack; each saves a test.
SQ_INLINE void SQVM::LeaveFrameFast(bool hascaller, bool inframe)
{
    SQInteger last_top = _top;
    SQInteger last_stackbase = _stackbase;
    SQInteger css = --_callsstacksize;
    SQCallInfo* c = ci;
    // Must be emptied here: EnterPlainCall and CallNative later write this field as raw bits,
    // without releasing what it held.
    c->_closure.Null();
    SQInteger newbase = last_stackbase - c->_prevstkbase;
    SQInteger newtop = newbase + c->_prevtop;
    _stackbase = newbase;
    _top = newtop;
    // the frame below this one is the caller's (the running frame is always the top of the call stack)
    ci = hascaller || css ? c - 1 : nullptr;
    // outers of an outer frame may stay open across many calls: test before calling
    if (_openouters && _openouters->_idx >= last_stackbase)
        CloseOuters(last_stackbase);
    if (!inframe && last_top >= _stacksize)
        last_top = _stacksize - 1;
    // the old value is read for its type only: a reference is released, anything else overwritten
    SQObjectPtr* p = _stackvals + last_top;
    // Clearing stops at the caller's top. Arguments that lay below it belong to the caller's own
    // frame and are left alone.
    SQObjectPtr* const end = _stackvals + newtop;
    for (; p >= end; --p)
    {
        const SQObjectType t = p->_type;
        if (ISREFCOUNTED(t))
        {
            SQRefCounted* r = p->_unVal.pRefCounted;
            // The slot is emptied before the count drops, so code reached from Release cannot see
            // a slot that refers to a dying object.
            p->_type = OT_NULL;
            p->_unVal.raw = 0;
            if (--r->_uiRef == 0)
                r->Release();
            continue;
        }
        p->_type = OT_NULL;
        p->_unVal.raw = 0;
    }
}

void SQVM::LeaveFrame()
{
    LeaveFrameFast();
}

// ---------------------------------------------------------------------------------------------
// Generators (here so that frame entry inlines)

// A suspended generator keeps its whole frame, rounded up to groups of four values: the copies run a
// trip count fixed per generator function, with no test per value. Above a frame's top every slot is null
// (and a frame always has MIN_STACK_OVERHEAD slots above it), so the values past the frame that a group
// copies are nulls, and the saved copy holds nulls past the frame as well.
static SQ_INLINE SQInteger SavedSlots(SQInteger n)
{
    // Rounds up to a multiple of 4: 5 gives 8, 8 stays 8 and 0 stays 0.
    return (n + 3) & ~(SQInteger)3;
}

// Moves the groups of four values covering n values as raw bits (leaving nulls behind when clearsrc).
// The empty asm keeps the compiler from turning this into a memcpy call or rep movs, whose start-up
// costs more than the whole loop takes for a frame of a few values.
static SQ_INLINE void MoveSlots(SQObject* dst, SQObject* src, SQInteger n, bool clearsrc)
{
    // The SSE path moves one value with one 16-byte register, so a change of the layout has to
    // fail at compile time.
    static_assert(sizeof(SQObject) == 16, "a value is two words");
#if defined(__SSE2__)
    // The bits of a null value, with the type word in the low half and an empty payload in the
    // high half.
    const __m128i null = _mm_set_epi64x(0, (long long)OT_NULL);
    // Up to 3 values past n are read and written, so both sides need room for SavedSlots(n). No
    // reference count changes: the references move, and afterwards one of the two copies alone may
    // be treated as their owner.
    for (SQInteger i = 0; i < n; i += 4)
    {
        __asm__ volatile("");
        const __m128i* s = reinterpret_cast<const __m128i*>(src + i);
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        const __m128i v0 = _mm_loadu_si128(s);
        const __m128i v1 = _mm_loadu_si128(s + 1);
        const __m128i v2 = _mm_loadu_si128(s + 2);
        const __m128i v3 = _mm_loadu_si128(s + 3);
        _mm_storeu_si128(d, v0);
        _mm_storeu_si128(d + 1, v1);
        _mm_storeu_si128(d + 2, v2);
        _mm_storeu_si128(d + 3, v3);
        if (clearsrc)
        {
            __m128i* c = reinterpret_cast<__m128i*>(src + i);
            _mm_storeu_si128(c, null);
            _mm_storeu_si128(c + 1, null);
            _mm_storeu_si128(c + 2, null);
            _mm_storeu_si128(c + 3, null);
        }
    }
#else
    for (SQInteger i = 0; i < SavedSlots(n); i++)
    {
        __asm__ volatile("");
        const SQObjectType t = src[i]._type;
        const SQObjectValue v = src[i]._unVal;
        dst[i]._type = t;
        dst[i]._unVal = v;
        if (clearsrc)
        {
            src[i]._type = OT_NULL;
            src[i]._unVal.raw = 0;
        }
    }
#endif
}

// Room for a saved frame of size values; what is added holds nulls. A frame a resume entered lies above
// its resumer's, where the values past it are nulls (checked when frame is given).
static SQ_INLINE void ReserveSaved(std::vector<SQObject>& stack, const SQObjectPtr* frame, SQInteger size)
{
#ifndef NDEBUG
    // A null frame comes from YieldInline, which copies value by value and therefore assumes
    // nothing about the slots past the frame.
    for (SQInteger i = size; frame && i < SavedSlots(size); i++)
        assert(sqtype(frame[i]) == OT_NULL);
#else
    (void)frame;
#endif
    // The buffer grows but does not shrink, so a generator that yields in a loop allocates for its
    // first save and then reuses the room.
    if ((SQInteger)stack.size() < SavedSlots(size)) [[unlikely]]
    {
        SQObject null;
        null._type = OT_NULL;
        null._unVal.raw = 0;
        stack.resize((size_t)SavedSlots(size), null);
    }
}

// General way to suspend: moves the values, the call info and the exception traps of the running
// frame into the generator. It serves StartCall for a new generator and the yields that
// YieldToScript does not take. The frame itself stays on the call stack; the caller leaves it and
// then calls DropRunning.
SQ_INLINE bool SQGenerator::YieldInline(SQVM* v)
{
    if (_state != eRunning)
    {
        v->Raise_Error(_state == eSuspended ? "internal vm error, yielding dead generator"
                                            : "internal vm error, yielding a dead generator");
        return false;
    }
    const SQInteger size = v->_top - v->_stackbase;
    SQObjectPtr* frame = &v->_stackvals[v->_stackbase];
    ReserveSaved(_stack, nullptr, size);
    // the whole frame moves (temporaries too, as a running frame keeps them); _live is 0 while running:
    // the saved slots hold nothing to release. Value by value: a new generator's frame lies inside its
    // caller's, whose values may follow it.
    for (SQInteger i = 0; i < SavedSlots(size); i++)
    {
        if (i < size)
        {
            _stack[(size_t)i] = frame[i];
            frame[i]._type = OT_NULL;
            frame[i]._unVal.raw = 0;
        }
        else
        {
            _stack[(size_t)i]._type = OT_NULL;
            _stack[(size_t)i]._unVal.raw = 0;
        }
    }
    // _live counts saved slots that own references, while _framesize is remembered for the next
    // resume even after _live has gone back to 0.
    _live = size;
    _framesize = size;
    // every slot of the frame is empty now: leaving it has nothing left to clear
    v->_top = v->_stackbase;
    SQCallInfo* c = v->ci;
    _ci._ip = c->_ip;
    _ci._literals = c->_literals;
    _ci._ncalls = c->_ncalls;
    _ci._etraps = c->_etraps;
    // the frame's reference moves here (the generator's own _closure keeps the closure alive too); a
    // debug hook still reads it from the frame before the frame is left
    if (v->_debughook)
        _ci._closure = c->_closure;
    else
        _ci._closure = std::move(c->_closure);
    if (_ci._etraps)
    {
        // Popping here and pushing there turns the order of the traps around, and ResumeInline
        // turns it back, so the innermost one is again on top. Their base is stored relative to
        // the frame: 40 in a frame at 40 is kept as 0 and becomes 200 when the generator is
        // resumed at 200.
        for (SQInteger i = 0; i < _ci._etraps; i++)
        {
            _etraps.push_back(v->_etraps.back());
            v->_etraps.pop_back();
            _etraps.back()._stackbase -= v->_stackbase;
        }
    }
    // the caller drops the generator's reference to itself once the frame is left
    _state = eSuspended;
    return true;
}

bool SQGenerator::Yield(SQVM* v)
{
    return YieldInline(v);
}

// Puts the saved frame on top of the resumer's and makes it the running one; target is the
// resumer's slot for the next yielded value. No instruction runs here: Execute goes on from the
// restored ip once the caller has reloaded. False means that the frame did not fit and the
// generator is still suspended.
SQ_INLINE bool SQGenerator::ResumeInline(SQVM* v, SQInteger target)
{
    assert(_state == eSuspended);
    const SQInteger size = _framesize;
    const SQInteger oldbase = v->_stackbase;
    const SQInteger newbase = v->_top;
    const SQInteger css = v->_callsstacksize;
    SQCallInfo* c;
    // Needs both a free call info and room for the frame plus the usual overhead; otherwise
    // EnterFrameFast grows the stacks or fails.
    if (css < v->_callsstackcap && newbase + size + MIN_STACK_OVERHEAD <= v->_stacksize)
    {
        // the frame fits: entered here, each field written once
        c = &v->_callsstack[css];
        v->_callsstacksize = css + 1;
        v->ci = c;
        // The new base is the resumer's top, so both distances are the same number.
        c->_prevstkbase = (SQInt32)(newbase - oldbase);
        c->_prevtop = (SQInt32)(newbase - oldbase);
        v->_stackbase = newbase;
        v->_top = newbase + size;
    }
    else
    {
        if (!v->EnterFrameFast(newbase, newbase + size, false))
            return false;
        c = v->ci;
    }
    c->_generator = this;
    c->_target = (SQInt32)target;
    // a resumed frame is never a root: a resume from the host marks it after this
    c->_root = false;
    // the running frame holds the closure; the generator's own _closure keeps it alive meanwhile (the
    // new frame holds none yet: the reference moves without a release)
    assert(sqtype(c->_closure) == OT_NULL);
    c->_closure._type = _ci._closure._type;
    c->_closure._unVal = _ci._closure._unVal;
    _ci._closure._type = OT_NULL;
    _ci._closure._unVal.raw = 0;
    c->_ip = _ci._ip;
    c->_literals = _ci._literals;
    c->_ncalls = _ci._ncalls;
    c->_etraps = _ci._etraps;
    if (_ci._etraps)
    {
        for (SQInteger i = 0; i < _ci._etraps; i++)
        {
            // Taken from the back again, which restores the order the traps had before the yield.
            v->_etraps.push_back(_etraps.back());
            _etraps.pop_back();
            v->_etraps.back()._stackbase += newbase;
        }
    }
    // the new frame lies above the old top, where every slot is null (frames are cleared when left,
    // pops clear what they pop): the saved values are written over nothing
    SQObjectPtr* frame = &v->_stackvals[newbase];
#ifndef NDEBUG
    for (SQInteger i = 0; i < SavedSlots(size); i++)
        assert(sqtype(frame[i]) == OT_NULL && (i < _live || sqtype(_stack[(size_t)i]) == OT_NULL));
#endif
    MoveSlots(frame, _stack.data(), _live, false);
    // the references moved to the frame; the saved copies are scratch now
    _live = 0;
    _state = eRunning;
    // The running frame owns one count on the generator, so it survives even if the script drops
    // its last reference meanwhile. The yield paths give the count back through DropRunning.
    _uiRef++;
    if (v->_debughook)
        v->CallDebugHook('c');
    return true;
}

// Checked entry for resumes. dest is turned into a slot number relative to the current frame,
// which is how a later yield finds it; when the resumed frame becomes the root of a run, the value
// goes to the run's outres and the number is not used.
bool SQGenerator::Resume(SQVM* v, SQObjectPtr& dest)
{
    if (_state != eSuspended)
    {
        v->Raise_Error(_state == eDead ? "resuming dead generator" : "resuming active generator");
        return false;
    }
    return ResumeInline(v, &dest - &(v->_stackvals[v->_stackbase]));
}

// A closure with fixed parameters, no environment, not a generator, called with exactly its parameters
// while no debug hook runs: its frame is entered here without StartCall's general cases.
SQ_INLINE bool SQVM::EnterPlainCall(const SQObjectPtr& closure, SQInteger target, SQInteger nargs,
                                    SQInteger newbase)
{
    SQClosure* cl = _closure(closure);
    SQFunctionProto* func = cl->_function;
    const SQInteger newtop = newbase + func->_stacksize;
    // False leaves the VM untouched, so the caller can go on to StartCall with the same arguments.
    // Growing either stack is among the things left to StartCall.
    if (func->_plainparams != nargs || cl->_env || _debughook || _callsstacksize >= _callsstackcap ||
        newtop + MIN_STACK_OVERHEAD > _stacksize)
        return false;
    SQCallInfo* c = &_callsstack[_callsstacksize++];
    c->_prevstkbase = (SQInt32)(newbase - _stackbase);
    c->_prevtop = (SQInt32)(_top - _stackbase);
    c->_etraps = 0;
    c->_ncalls = 1;
    c->_generator = nullptr;
    c->_root = false;
    c->_target = (SQInt32)target;
    // a frame above the top holds no closure (leaving one clears it): nothing to release
    assert(sqtype(c->_closure) == OT_NULL);
    c->_closure._type = OT_CLOSURE;
    c->_closure._unVal.pClosure = cl;
    // The field was written as raw bits, so the frame's reference is counted by hand;
    // LeaveFrameFast releases it.
    cl->_uiRef++;
    c->_literals = func->_literals.data();
    c->_ip = func->_instructions.data();
    ci = c;
    _stackbase = newbase;
    _top = newtop;
    return true;
}

// Prepares a script call in all its forms: collects extra arguments, fills in defaults, replaces
// this by a bound environment and enters the frame. The arguments already lie from stackbase on,
// with this first. For an ordinary function Execute then runs the code; for a generator function
// nothing runs and the new generator is delivered in its place.
bool SQVM::StartCall(SQClosure* closure, SQInteger target, SQInteger args, SQInteger stackbase, bool tailcall)
{
    SQFunctionProto* func = closure->_function;
    SQInteger paramssize = (SQInteger)func->_parameters.size();
    const SQInteger newtop = stackbase + func->_stacksize;
    SQInteger nargs = args;
    if (func->_varparams)
    {
        // The last parameter is the array of extra arguments, so it is not required. With 3
        // parameters and 5 arguments, paramssize becomes 2, nvargs 3, and the array goes to slot 2
        // of the frame.
        paramssize--;
        if (nargs < paramssize)
        {
            Raise_Error("wrong number of parameters");
            return false;
        }
        SQInteger nvargs = nargs - paramssize;
        SQArray* arr = SQArray::Create(_ss, nvargs);
        SQInteger pbase = stackbase + paramssize;
        for (SQInteger n = 0; n < nvargs; n++)
        {
            arr->_values[n] = std::move(_stackvals[pbase]);
            pbase++;
        }
        _stackvals[stackbase + paramssize] = arr;
    }
    else if (paramssize != nargs)
    {
        SQInteger ndef = (SQInteger)func->_defaultparams.size();
        SQInteger diff;
        // Defaults belong to the last parameters. With 4 parameters, 2 defaults and 3 arguments,
        // diff is 1 and the second default fills slot 3; with 1 argument diff would be 3, more
        // than there are defaults, and the call fails.
        if (ndef && nargs < paramssize && (diff = paramssize - nargs) <= ndef)
        {
            for (SQInteger n = ndef - diff; n < ndef; n++)
                _stackvals[stackbase + (nargs++)] = closure->_defaultparams[n];
        }
        else
        {
            Raise_Error("wrong number of parameters");
            return false;
        }
    }
    // A closure bound to an environment sees that object as this, whatever the caller passed. The
    // binding is weak: once the object is gone, this is null.
    if (closure->_env)
        _stackvals[stackbase] = SQObjectPtr(closure->_env->_obj);
    if (!EnterFrameFast(stackbase, newtop, tailcall))
        return false;
    // In a tail call this releases the function that was running, so the caller has to keep its
    // own reference to the new closure until here.
    ci->_closure = closure;
    ci->_literals = func->_literals.data();
    ci->_ip = func->_instructions.data();
    ci->_target = (SQInt32)target;
    if (_debughook)
        CallDebugHook('c');
    // The frame is built as for any call and suspended at once, so the first resume finds the
    // arguments in place and starts at the first instruction.
    if (func->_bgenerator)
    {
        SQGenerator* gen = SQGenerator::Create(_ss, closure);
        SQObjectPtr genobj(gen);
        if (!gen->Yield(this))
            return false;
        gen->DropRunning(); // genobj holds it
        SQObjectPtr temp;
        bool isroot = ci->_root;
        SQInteger callerbase = _stackbase - ci->_prevstkbase;
        LeaveFrame();
        // A target of -1 means that nobody in this frame wants the value. Execute passes that when
        // the host makes the call and takes the generator from _lastgen.
        if (!isroot && target != -1)
            _stackvals[callerbase + target] = genobj;
        _lastgen = genobj;
    }
    return true;
}

// Runs a host function in a frame of its own. Its return value decides the outcome: 0 gives null,
// a positive number takes the result from the top of the stack, SQ_SUSPEND_FLAG does the same and
// also asks the caller to suspend the thread, and other negative numbers are errors. Count and
// types of the arguments are checked before the frame exists, so those failures have nothing to
// undo.
bool SQVM::CallNative(SQNativeClosure* nclosure, SQInteger nargs, SQInteger newbase, SQObjectPtr& retval,
                      SQInt32 target, bool& suspend)
{
    SQInteger nparamscheck = nclosure->_nparamscheck;
    SQInteger nouters = (SQInteger)nclosure->_outervalues.size();
    SQInteger newtop = newbase + nargs + nouters;
    suspend = false;
    if (_nnativecalls + 1 > MAX_NATIVE_CALLS)
    {
        Raise_Error("Native stack overflow");
        return false;
    }
    // 0 means no check, 3 exactly three arguments, -3 at least three. The count includes this.
    if (nparamscheck && (((nparamscheck > 0) && (nparamscheck != nargs)) ||
                         ((nparamscheck < 0) && (nargs < (-nparamscheck)))))
    {
        Raise_Error("wrong number of parameters");
        return false;
    }
    // every type has a bit set, so the any-type mask (-1) passes the test without a case of its own
    const SQInteger ntc = std::min(nargs, (SQInteger)nclosure->_typecheck.size());
    const SQInteger* const masks = nclosure->_typecheck.data();
    const SQObjectPtr* const args = _stackvals + newbase;
    for (SQInteger i = 0; i < ntc; i++)
    {
        if (!(sqtype(args[i]) & masks[i])) [[unlikely]]
        {
            Raise_ParamTypeError(i, masks[i], sqtype(args[i]));
            return false;
        }
    }
    // the frame's closure reference keeps the native alive while it runs
    if (!EnterFrameFast(newbase, newtop, false))
        return false;
    // a new frame holds no closure yet (leaving one clears it): nothing to release
    assert(sqtype(ci->_closure) == OT_NULL);
    ci->_closure._type = OT_NATIVECLOSURE;
    ci->_closure._unVal.pNativeClosure = nclosure;
    nclosure->_uiRef++;
    ci->_target = target;
    // Bound values follow the arguments: with 2 arguments and one bound value the function finds
    // it at stack position 3, counted from 1.
    for (SQInteger i = 0; i < nouters; i++)
        _stackvals[newbase + nargs + i] = nclosure->_outervalues[i];
    if (nclosure->_env)
        _stackvals[newbase] = SQObjectPtr(nclosure->_env->_obj);
    _nnativecalls++;
    // The function may call back into the VM, and that may move the call infos. ci is set anew as
    // nested frames come and go, so it is read again below and no pointer from before is reused.
    SQInteger ret = (nclosure->_function)(this);
    _nnativecalls--;
    // Tested before the sign, so that the flag is recognized whatever its value is.
    if (ret == SQ_SUSPEND_FLAG)
    {
        suspend = true;
    }
    else if (ret < 0)
    {
        LeaveFrameFast();
        return false;
    }
    // the result leaves the frame with it (a native that popped below its frame gets a copy)
    if (!ret)
        retval.Null();
    else if (_top - 1 >= newbase)
        retval = std::move(_stackvals[_top - 1]);
    else
        retval = _stackvals[_top - 1];
    LeaveFrameFast();
    return true;
}

// The general return, for frames with a debug hook or a generator, or at the bottom of a run. The
// result goes to retval for a root frame and otherwise to the caller's slot, and true tells
// Execute that its run has ended. _arg0 of 0xFF means that the function returns nothing, which
// reads as null.
bool SQVM::Return(SQInteger _arg0, SQInteger _arg1, SQObjectPtr& retval)
{
    bool _isroot = ci->_root;
    SQInteger callerbase = _stackbase - ci->_prevstkbase;
    if (_debughook)
    {
        // Tail calls share one frame, so their returns are reported together here.
        for (SQInteger i = 0; i < ci->_ncalls; i++)
            CallDebugHook('r');
    }
    SQObjectPtr* dest;
    if (_isroot)
        dest = &retval;
    else if (ci->_target == -1)
        dest = nullptr;
    else
        dest = &_stackvals[callerbase + ci->_target];
    if (dest)
    {
        if (_arg0 != 0xFF)
            *dest = std::move(_stackvals[_stackbase + _arg1]);
        else
            dest->Null();
    }
    LeaveFrameFast();
    return _isroot;
}

// Calls closure with the nparams values that the caller has just pushed, and pops them whether the
// call works or not; a caller that pops again would eat its own slots. The metamethod's number is
// not needed for the call.
bool SQVM::CallMetaMethod(SQObjectPtr& closure, SQMetaMethod, SQInteger nparams, SQObjectPtr& outres)
{
    _nmetamethodscall++;
    // The copy keeps the function alive if the metamethod removes itself from its delegate or
    // class.
    SQObjectPtr clo = closure;
    bool ok = Call(clo, nparams, _top - nparams, outres, SQFalse);
    _nmetamethodscall--;
    Pop(nparams);
    return ok;
}

// Calls a value of any callable kind: script closures start a nested run, natives run at once,
// classes are instantiated, and other objects go through MT_CALL. The arguments lie from stackbase
// on with this first, and they stay there for the caller to pop.
bool SQVM::Call(SQObjectPtr& closure, SQInteger nparams, SQInteger stackbase, SQObjectPtr& outres,
                SQBool raiseerror)
{
    switch (sqtype(closure))
    {
    case OT_CLOSURE:
        return Execute(closure, nparams, stackbase, outres, raiseerror);
    case OT_NATIVECLOSURE:
    {
        bool dummy;
        // The result is collected in a local and stored when the native's frame is gone.
        SQObjectPtr r;
        bool ok = CallNative(_nativeclosure(closure), nparams, stackbase, r, -1, dummy);
        outres = std::move(r);
        return ok;
    }
    case OT_CLASS:
    {
        SQObjectPtr constr;
        SQObjectPtr temp;
        SQClass* cls = _class(closure);
        SQObjectPtr inst(cls->CreateInstance());
        // The new instance is the result of calling a class. What the constructor returns goes to
        // temp and is dropped, and a class without a constructor is done at this point.
        outres = inst;
        if (cls->GetConstructor(constr))
        {
            _stackvals[stackbase] = inst;
            return Call(constr, nparams, stackbase, temp, raiseerror);
        }
        return true;
    }
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE:
    {
        SQObjectPtr mm;
        if (GetMM(this, closure, MT_CALL, mm))
        {
            // The metamethod receives the called object as its this, followed by the original
            // arguments including their own this, hence nparams + 1.
            SQObjectPtr self = closure;
            Push(self);
            for (SQInteger i = 0; i < nparams; i++)
                Push(SQObjectPtr(_stackvals[stackbase + i]));
            return CallMetaMethod(mm, MT_CALL, nparams + 1, outres);
        }
        break;
    }
    default:
        break;
    }
    Raise_Error("attempt to call '%s'", GetTypeName(closure));
    return false;
}

// Creates a closure in the running frame. It notes the current root table weakly, connects the
// captured variables and takes the present values of the default parameters.
bool SQVM::CLOSURE_OP(SQObjectPtr& target, SQFunctionProto* func)
{
    SQWeakRef* root =
        sqtype(_roottable) == OT_NULL ? nullptr : _refcounted(_roottable)->GetWeakRef(sqtype(_roottable));
    SQObjectPtr rootkeep;
    if (root)
        rootkeep = root;
    SQClosure* closure = SQClosure::Create(_ss, func, root);
    SQObjectPtr cl(closure);
    SQInteger nouters = (SQInteger)func->_outervalues.size();
    for (SQInteger i = 0; i < nouters; i++)
    {
        SQOuterVar& v = func->_outervalues[i];
        switch (v._type)
        {
        case otLOCAL:
            // A local of the running function: FindOuter returns the outer already open for that
            // slot or opens one.
            FindOuter(closure->_outervalues[i], _stackbase + _integer(v._src));
            break;
        case otOUTER:
            // A variable the running closure has captured itself. Passing on the same outer lets
            // functions nested several levels deep share one variable.
            closure->_outervalues[i] = _closure(ci->_closure)->_outervalues[_integer(v._src)];
            break;
        }
    }
    SQInteger ndefparams = (SQInteger)func->_defaultparams.size();
    for (SQInteger i = 0; i < ndefparams; i++)
    {
        // Defaults are evaluated where the function is defined, not when it is called; func lists
        // the slots in which their values lie at this moment.
        SQInteger spos = func->_defaultparams[i];
        closure->_defaultparams[i] = _stackvals[_stackbase + spos];
    }
    target = cl;
    return true;
}

// baseclass is the slot of the base class, or -1 for none; attributes is a slot, or 0xFF for none.
// MT_INHERITED is looked up in the new class and gets that class and the attributes; it runs
// before target is written, so its failure cancels the creation.
bool SQVM::CLASS_OP(SQObjectPtr& target, SQInteger baseclass, SQInteger attributes)
{
    SQClass* base = nullptr;
    SQObjectPtr attrs;
    if (baseclass != -1)
    {
        SQObjectPtr& b = _stackvals[_stackbase + baseclass];
        if (sqtype(b) != OT_CLASS)
        {
            Raise_Error("trying to inherit from a %s", GetTypeName(b));
            return false;
        }
        base = _class(b);
    }
    if (attributes != 0xFF)
        attrs = _stackvals[_stackbase + attributes];
    SQObjectPtr cls(SQClass::Create(_ss, base));
    if (sqtype(_class(cls)->_metamethods[MT_INHERITED]) != OT_NULL)
    {
        int nparams = 2;
        SQObjectPtr ret;
        SQObjectPtr mm = _class(cls)->_metamethods[MT_INHERITED];
        Push(cls);
        Push(attrs);
        if (!Call(mm, nparams, _top - nparams, ret, false))
        {
            Pop(nparams);
            return false;
        }
        Pop(nparams);
    }
    _class(cls)->_attributes = attrs;
    target = cls;
    return true;
}

// Leaves FOREACH_OP successfully with the distance Execute adds to ip: exitpos ends the loop, 1
// skips the postforeach that follows a foreach, and 0 goes on without moving, which the generator
// case needs.
#define _FINISH(howmuchtojump)                                                                               \
    {                                                                                                        \
        jump = howmuchtojump;                                                                                \
        return true;                                                                                         \
    }

// One step of a foreach. o1 is the container, o2 receives the key, o3 the value, and o4 is a
// hidden slot with the position, null before the first step. What o4 holds differs by type: an
// index, the last result of _nexti or a count of steps.
bool SQVM::FOREACH_OP(SQObjectPtr& o1, SQObjectPtr& o2, SQObjectPtr& o3, SQObjectPtr& o4, SQInteger,
                      int exitpos, int& jump)
{
    SQInteger nrefidx;
    switch (sqtype(o1))
    {
    case OT_TABLE:
        // Next stores key and value and returns the position for the next step, or -1 at the end,
        // so null has to be read as position 0 on entry.
        if ((nrefidx = _table(o1)->Next(sqtype(o4) == OT_NULL ? 0 : _integer(o4), o2, o3)) == -1)
            _FINISH(exitpos);
        o4 = nrefidx;
        _FINISH(1);
    case OT_ARRAY:
        if ((nrefidx = _array(o1)->Next(o4, o2, o3)) == -1)
            _FINISH(exitpos);
        o4 = nrefidx;
        _FINISH(1);
    case OT_STRING:
    {
        SQInteger idx = sqtype(o4) == OT_NULL ? 0 : _integer(o4);
        if (idx >= _string(o1)->_len)
            _FINISH(exitpos);
        // For "ab" the steps give 0 and 97, then 1 and 98; the third finds idx 2 equal to the
        // length and ends the loop.
        o2 = idx;
        o3 = (SQInteger)(signed char)_stringval(o1)[idx];
        o4 = idx + 1;
        _FINISH(1);
    }
    case OT_CLASS:
        if ((nrefidx = _class(o1)->Next(o4, o2, o3)) == -1)
            _FINISH(exitpos);
        o4 = nrefidx;
        _FINISH(1);
    case OT_USERDATA:
    case OT_INSTANCE:
    {
        SQObjectPtr closure;
        if (GetMM(this, o1, MT_NEXTI, closure))
        {
            SQObjectPtr itr;
            SQObjectPtr self = o1;
            Push(self);
            Push(o4);
            if (CallMetaMethod(closure, MT_NEXTI, 2, itr))
            {
                // _nexti gets the previous index, null at the start, and returns the next one;
                // null ends the loop.
                o4 = o2 = itr;
                if (sqtype(itr) == OT_NULL)
                    _FINISH(exitpos);
                SQObjectPtr v;
                // The value is fetched by an ordinary lookup on the object. An index that _nexti
                // returned but the object cannot answer is an error and not the end of the loop.
                if (!Get(self, itr, v, GET_FLAG_DO_NOT_RAISE_ERROR, DONT_FALL_BACK))
                {
                    Raise_Error("_nexti returned an invalid idx");
                    return false;
                }
                o3 = v;
                _FINISH(1);
            }
            return false;
        }
        Raise_Error("_nexti failed");
        return false;
    }
    case OT_GENERATOR:
        if (_generator(o1)->_state == eDead)
            _FINISH(exitpos);
        if (_generator(o1)->_state == eSuspended)
        {
            // Generators have no keys, so the steps are numbered: 0 first, then one more than the
            // last time.
            SQInteger idx = 0;
            if (sqtype(o4) == OT_INTEGER)
                idx = _integer(o4) + 1;
            o2 = idx;
            o4 = idx;
            SQObjectPtr g = o1;
            if (!_generator(g)->Resume(this, o3))
                return false;
            // The generator's frame is the running one now and ip will come from it, so nothing
            // may be added. The value reaches o3 when the generator yields.
            _FINISH(0);
        }
        Raise_Error("resuming active generator");
        return false;
    default:
        Raise_Error("cannot iterate %s", GetTypeName(o1));
    }
    return false;
}

// Answers the in operator. It asks the container itself and leaves out metamethods, default
// delegates and errors; types that cannot contain anything give false.
static bool ObjExists(SQVM* v, const SQObjectPtr& self, const SQObjectPtr& key)
{
    SQObjectPtr tmp;
    switch (sqtype(self))
    {
    case OT_TABLE:
        return _table(self)->Get(key, tmp);
    case OT_ARRAY:
        if (sq_isnumeric(key))
        {
            SQInteger i = tointeger(key);
            return i >= 0 && i < _array(self)->Size();
        }
        return false;
    case OT_STRING:
        if (sq_isnumeric(key))
        {
            SQInteger i = tointeger(key);
            return i >= 0 && i < _string(self)->_len;
        }
        return false;
    case OT_INSTANCE:
        return _instance(self)->Get(key, tmp);
    case OT_CLASS:
        return _class(self)->Get(key, tmp);
    default:
        (void)v;
        return false;
    }
}

// ---------------------------------------------------------------------------------------------

// Lookups that need no metamethod, delegate or error: own table slots, instance members, array items.
// Default delegate entry for a named member of a value that has no slots of its own by that name.
static inline const SQObjectPtr* FastDelegateGet(const SQObjectPtr& ddel, const SQObjectPtr& key)
{
    if (sqtype(key) != OT_STRING || sqtype(ddel) != OT_TABLE)
        return nullptr;
    return _table(ddel)->GetPtrFast(key);
}

// Settles a lookup with a single probe if it can. nullptr sends the caller to the slower path,
// which also raises the error if there is one, for instance for an array index out of range. A
// weak reference is returned as found, so the caller has to resolve it.
static inline const SQObjectPtr* FastGet(SQSharedState* ss, const SQObjectPtr& self, const SQObjectPtr& key)
{
    switch (sqtype(self))
    {
    case OT_STRING:
        return FastDelegateGet(ss->_string_default_delegate, key);
    case OT_THREAD:
        return FastDelegateGet(ss->_thread_default_delegate, key);
    case OT_GENERATOR:
        return FastDelegateGet(ss->_generator_default_delegate, key);
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
        return FastDelegateGet(ss->_closure_default_delegate, key);
    case OT_TABLE:
        return _table(self)->GetPtrFast(key);
    case OT_INSTANCE:
    {
        SQInstance* inst = _instance(self);
        const SQObjectPtr* idx = inst->_class->_members->GetPtrFast(key);
        if (!idx)
            return nullptr;
        if (_isfield(*idx))
            return &inst->_values[_member_idx(*idx)];
        return &inst->_class->_methods[_member_idx(*idx)].val;
    }
    case OT_CLASS:
    {
        // base.method(), Class.member: the class's own members, as SQClass::Get finds them
        SQClass* cls = _class(self);
        const SQObjectPtr* idx = cls->_members->GetPtrFast(key);
        if (!idx)
            return nullptr;
        // Read on the class, a field gives its default value, since there is no instance whose
        // value could be taken.
        if (_isfield(*idx))
            return &cls->_defaultvalues[_member_idx(*idx)].val;
        return &cls->_methods[_member_idx(*idx)].val;
    }
    case OT_ARRAY:
        if (sqtype(key) == OT_INTEGER)
        {
            SQInteger i = _integer(key);
            if (i >= 0 && i < _array(self)->Size())
                return &_array(self)->_values[i];
            return nullptr;
        }
        return FastDelegateGet(ss->_array_default_delegate, key);
    default:
        return nullptr;
    }
}

// the common receivers of a named lookup (tables, instances) inline in the dispatch loop
__attribute__((always_inline)) static inline const SQObjectPtr*
FastGetInline(SQSharedState* ss, const SQObjectPtr& self, const SQObjectPtr& key)
{
    if (sqtype(self) == OT_TABLE)
        return _table(self)->GetPtrFast(key);
    if (sqtype(self) == OT_INSTANCE)
    {
        // The same steps as in FastGet, repeated here so that the frequent case costs no call.
        SQInstance* inst = _instance(self);
        const SQObjectPtr* idx = inst->_class->_members->GetPtrFast(key);
        if (!idx)
            return nullptr;
        if (_isfield(*idx))
            return &inst->_values[_member_idx(*idx)];
        return &inst->_class->_methods[_member_idx(*idx)].val;
    }
    return FastGet(ss, self, key);
}

// What member caches hold for a name that is not a member: kNotMember, or kRootName when the class has
// no _get and the instance default delegate lacks the name too, so that a lookup on an instance's this
// goes straight to the root table (the delegate's new keys and new metamethods bump the class epoch).
static constexpr SQInteger kNotMember = -1;
// Both marks are negative and real member indices are not, so the cached paths need just one sign
// test to tell them apart.
static constexpr SQInteger kRootName = -2;

// The tagged member index of key in cls (or one of the above), remembered for the next lookup through mc.
static __attribute__((noinline)) SQInteger ResolveMember(SQSharedState* ss, const SQClass* cls,
                                                         const SQObjectPtr& key, SQMemberCache& mc)
{
    const SQObjectPtr* idx = cls->_members->GetPtrFast(key);
    SQInteger r = idx ? _integer(*idx) : kNotMember;
    // kRootName is stored when members, _get and default delegate have been ruled out. _epochkeys
    // is required because a key added to the delegate later has to change the epoch; otherwise the
    // cache would go on skipping the delegate.
    if (!idx && sqtype(key) == OT_STRING && sqtype(cls->_metamethods[MT_GET]) == OT_NULL)
    {
        const SQObjectPtr& ddel = ss->_instance_default_delegate;
        if (sqtype(ddel) == OT_TABLE && _table(ddel)->_epochkeys && !_table(ddel)->GetPtrFast(key))
            r = kRootName;
    }
    // Entries from an older epoch are worthless. Clearing the first is enough, because the shift
    // below copies it over the second.
    if (mc.epoch != ss->_classepoch)
    {
        mc.epoch = ss->_classepoch;
        mc.cls[0] = nullptr;
    }
    // The class found last goes in front and the former front entry becomes the second. An
    // instruction that alternates between two classes keeps both, and a third class pushes out the
    // older one.
    mc.cls[1] = mc.cls[0];
    mc.idx[1] = mc.idx[0];
    mc.cls[0] = cls;
    mc.idx[0] = r;
    return r;
}

__attribute__((always_inline)) static inline SQInteger CachedMember(SQSharedState* ss, const SQClass* cls,
                                                                    const SQObjectPtr& key, SQMemberCache& mc)
{
    // The class alone is not enough: its members or the default delegate may have changed since
    // the entry was made, and then the epochs differ.
    if (mc.cls[0] == cls && mc.epoch == ss->_classepoch)
        return mc.idx[0];
    if (mc.cls[1] == cls && mc.epoch == ss->_classepoch)
        return mc.idx[1];
    return ResolveMember(ss, cls, key, mc);
}

// The member of an instance a literal names when the literal's cache holds the instance's class and the
// name is a member (nullptr otherwise: the general lookup decides).
__attribute__((always_inline)) static inline const SQObjectPtr*
CachedInstanceMember(SQSharedState* ss, SQInstance* inst, const SQMemberCache& mc)
{
    // A pure probe: it neither resolves the name nor changes the cache. When it gives nullptr the
    // caller goes to FastGetCached or CachedMember, which fill in the entry.
    const SQClass* cls = inst->_class;
    SQInteger idx;
    if (mc.cls[0] == cls) [[likely]]
        idx = mc.idx[0];
    else if (mc.cls[1] == cls)
        idx = mc.idx[1];
    else
        return nullptr;
    if (mc.epoch != ss->_classepoch || idx < 0) [[unlikely]]
        return nullptr;
    // The index carries its kind in a flag bit. Masking with MEMBER_MAX_COUNT leaves the position,
    // which counts among the instance's fields or among the class's methods.
    if (idx & MEMBER_TYPE_FIELD) [[likely]]
        return inst->Fields() + (idx & MEMBER_MAX_COUNT);
    return &cls->_methods[(size_t)(idx & MEMBER_MAX_COUNT)].val;
}

// The field of an instance a literal names when the literal's cache holds the instance's class (nullptr
// for anything else: the general lookup decides).
__attribute__((always_inline)) static inline SQObjectPtr*
CachedInstanceField(SQSharedState* ss, SQInstance* inst, const SQMemberCache& mc)
{
    const SQClass* cls = inst->_class;
    SQInteger idx;
    if (mc.cls[0] == cls) [[likely]]
        idx = mc.idx[0];
    else if (mc.cls[1] == cls)
        idx = mc.idx[1];
    else
        return nullptr;
    // A method has to give nullptr here, as the caller stores through the pointer; a write into
    // the class's entry would change the method for all its instances.
    if (mc.epoch != ss->_classepoch || idx < 0 || !(idx & MEMBER_TYPE_FIELD)) [[unlikely]]
        return nullptr;
    return inst->Fields() + (idx & MEMBER_MAX_COUNT);
}

// The method of an instance's class a literal names when the literal's cache holds the class (nullptr for
// anything else: the general lookup decides).
__attribute__((always_inline)) static inline const SQObjectPtr*
CachedInstanceMethod(SQSharedState* ss, SQInstance* inst, const SQMemberCache& mc)
{
    const SQClass* cls = inst->_class;
    SQInteger idx;
    if (mc.cls[0] == cls) [[likely]]
        idx = mc.idx[0];
    else if (mc.cls[1] == cls)
        idx = mc.idx[1];
    else
        return nullptr;
    // A field that happens to hold a function is not answered here but found by the general
    // lookup.
    if (mc.epoch != ss->_classepoch || idx < 0 || (idx & MEMBER_TYPE_FIELD)) [[unlikely]]
        return nullptr;
    return &cls->_methods[(size_t)(idx & MEMBER_MAX_COUNT)].val;
}

// The root table slot of a name looked up on this in the running closure (nullptr: not there).
static inline const SQObjectPtr* RootSlot(SQVM* v, const SQObjectPtr& key)
{
    // Reads the frame's closure as a script closure without a test, so it may be used only while
    // Execute runs such a frame.
    const SQObject* root = ClosureRoot(v, _closure(v->ci->_closure));
    if (root == nullptr || sqtype(*root) != OT_TABLE)
        return nullptr;
    return _table(*root)->GetPtrFast(key);
}

// FastGetInline for a literal key: members of instances and classes are found through the key's cache,
// and (onthis) a name an instance and its default delegate lack through the root table.
__attribute__((always_inline)) static inline const SQObjectPtr*
FastGetCached(SQVM* v, const SQObjectPtr& self, const SQObjectPtr& key, SQMemberCache& mc, bool onthis)
{
    SQSharedState* ss = v->_ss;
    if (sqtype(self) == OT_INSTANCE)
    {
        SQInstance* inst = _instance(self);
        SQClass* cls = inst->_class;
        const SQInteger idx = CachedMember(ss, cls, key, mc);
        // kRootName says that nothing before the root table in the order of Get knows the name, so
        // the root can be asked at once. When the receiver is not this, the name is simply
        // missing.
        if (idx < 0)
            return idx == kRootName && onthis ? RootSlot(v, key) : nullptr;
        if (idx & MEMBER_TYPE_FIELD)
            return inst->Fields() + (idx & MEMBER_MAX_COUNT);
        return &cls->_methods[(size_t)(idx & MEMBER_MAX_COUNT)].val;
    }
    if (sqtype(self) == OT_TABLE)
        return _table(self)->GetPtrFast(key);
    if (sqtype(self) == OT_CLASS)
    {
        SQClass* cls = _class(self);
        // A class and its instances can share a cache entry, because the index is the same for
        // both; just the place that is read differs, default values here and the instance's fields
        // above.
        const SQInteger idx = CachedMember(ss, cls, key, mc);
        if (idx < 0)
            return nullptr;
        if (idx & MEMBER_TYPE_FIELD)
            return &cls->_defaultvalues[(size_t)(idx & MEMBER_MAX_COUNT)].val;
        return &cls->_methods[(size_t)(idx & MEMBER_MAX_COUNT)].val;
    }
    return FastGet(ss, self, key);
}

// Finds a slot that can be overwritten without a metamethod or an error. Unknown keys give
// nullptr, so a plain assignment cannot create a slot this way, and methods are left out because
// they belong to the class.
static inline SQObjectPtr* FastSlot(const SQObjectPtr& self, const SQObjectPtr& key)
{
    switch (sqtype(self))
    {
    case OT_TABLE:
        return _table(self)->GetPtrFast(key);
    case OT_INSTANCE:
    {
        SQInstance* inst = _instance(self);
        const SQObjectPtr* idx = inst->_class->_members->GetPtrFast(key);
        if (idx && _isfield(*idx))
            return &inst->_values[_member_idx(*idx)];
        return nullptr;
    }
    case OT_ARRAY:
        if (sqtype(key) == OT_INTEGER)
        {
            SQInteger i = _integer(key);
            if (i >= 0 && i < _array(self)->Size())
                return &_array(self)->_values[i];
        }
        return nullptr;
    default:
        return nullptr;
    }
}

// A yield to a script caller in the same run (see the yield instruction): the frame is saved and left in
// one pass; returns where the caller goes on. Out of the loop: inline, its many live values made the
// compiler form the dispatch table's address anew before every dispatch jump of the interpreter.
__attribute__((noinline)) const SQInstruction* SQVM::YieldToScript(SQGenerator* gen, const SQInstruction* ip)
{
    SQObjectPtr* stk = _stackvals + _stackbase;
    // Open outers point into the slots that are about to move, so they take their copies first.
    if (_openouters && _openouters->_idx >= _stackbase)
        CloseOuters(_stackbase);
    SQCallInfo* const c = ci;
    const SQInteger size = _top - _stackbase;
    ReserveSaved(gen->_stack, stk, size);
    // The operands are those of the yield instruction just behind ip: _arg0 is 0xFF when no value
    // is yielded, _arg1 is the value's slot, and slots below _arg2 stay in use after the resume.
    const SQInteger keep = ip[-1]._arg2;
    // the yielded value: a local is shared with the saved frame, a temporary moves out
    SQObject val;
    val._type = OT_NULL;
    val._unVal.raw = 0;
    if (ip[-1]._arg0 != 0xFF)
    {
        SQObjectPtr& src = stk[ip[-1]._arg1];
        val._type = src._type;
        val._unVal = src._unVal;
        if ((SQInteger)ip[-1]._arg1 < keep)
        {
            // The saved frame and the yielded copy both own the value from here on, so one more
            // count is needed.
            SQ_ADDREF(val._type, val._unVal);
        }
        else
        {
            src._type = OT_NULL;
            src._unVal.raw = 0;
        }
    }
    MoveSlots(gen->_stack.data(), stk, size, true);
    gen->_live = size;
    gen->_framesize = size;
    gen->_ci._ip = ip;
    gen->_ci._literals = c->_literals;
    gen->_ci._ncalls = c->_ncalls;
    // The yield handler comes here only for frames without traps, so there are none to move.
    gen->_ci._etraps = 0;
    // the frame's reference moves (the generator's own _closure keeps the closure alive too)
    gen->_ci._closure._type = c->_closure._type;
    gen->_ci._closure._unVal = c->_closure._unVal;
    c->_closure._type = OT_NULL;
    c->_closure._unVal.raw = 0;
    // leave the frame: every slot of it is null already
    _callsstacksize--;
    const SQInteger newbase = _stackbase - c->_prevstkbase;
    const SQInteger target = c->_target;
    _top = newbase + c->_prevtop;
    _stackbase = newbase;
    // the caller's call info lies just below (taken from c, its address is known at once)
    ci = c - 1;
    stk = _stackvals + newbase;
    if (target != -1)
    {
        SQObjectPtr& dest = stk[target];
        // The new value is in place before the old one is released, because a release can run code
        // that looks at this slot.
        const SQObjectType told = dest._type;
        const SQObjectValue vold = dest._unVal;
        dest._type = val._type;
        dest._unVal = val._unVal;
        SQ_RELEASE(told, vold);
    }
    else
    {
        // Nobody takes the value, yet val owns a reference in both cases above, so it is given
        // back here.
        SQ_RELEASE(val._type, val._unVal);
    }
    ip = c[-1]._ip;
    // the caller resumed this generator from a foreach (only a foreach is followed by a
    // postforeach): the generator is suspended, so the postforeach has nothing to do
    if (ip->op == _OP_POSTFOREACH)
        ip++;
    gen->_state = eSuspended;
    // last: this may free the generator
    gen->DropRunning();
    return ip;
}

// The integer test of the compare-and-jump forms; with CMP_JUMP_IF_HOLDS the sense is turned around (a
// loop's condition repeated at its bottom jumps back while it holds). Other codes never hold.
static inline __attribute__((always_inline)) bool IntegerJumpTestHolds(SQInteger cmp, SQInteger a,
                                                                       SQInteger b)
{
    // True means that the instruction does not jump. For 3 and 5, CMP_L gives true and execution
    // goes on; with CMP_JUMP_IF_HOLDS the test is 3 >= 5, which is false, so the jump is taken
    // because the condition holds.
    switch (cmp)
    {
    case CMP_G:
        return a > b;
    case CMP_GE:
        return a >= b;
    case CMP_L:
        return a < b;
    case CMP_LE:
        return a <= b;
    case CMP_G | CMP_JUMP_IF_HOLDS:
        return a <= b;
    case CMP_GE | CMP_JUMP_IF_HOLDS:
        return a < b;
    case CMP_L | CMP_JUMP_IF_HOLDS:
        return a >= b;
    case CMP_LE | CMP_JUMP_IF_HOLDS:
        return a > b;
    }
    return false;
}

// The instruction pointer and the frame base live in locals; ci->_ip is written back before anything
// that may read it (errors, stack traces, hooks, nested calls, frame changes) and both are reloaded
// after the current frame may have changed.
#define SAVE_IP() (ci->_ip = ip)
#define RELOAD()                                                                                             \
    {                                                                                                        \
        ip = ci->_ip;                                                                                        \
        stk = _stackvals + _stackbase;                                                                       \
    }
// Runs a step that may fail. ip is stored first, so that error reports, hooks and nested calls see
// the current position, and false leads to the trap code. exp is expected to have put its error
// into _lasterror.
#define _GUARD(exp)                                                                                          \
    {                                                                                                        \
        SAVE_IP();                                                                                           \
        if (!(exp))                                                                                          \
        {                                                                                                    \
            goto exception_trap;                                                                             \
        }                                                                                                    \
    }
// Used where the error has been raised already; the trap code reads it from _lasterror.
#define SQ_THROW()                                                                                           \
    {                                                                                                        \
        SAVE_IP();                                                                                           \
        goto exception_trap;                                                                                 \
    }
// Loops end in backward jumps (a plain jump, or the condition's own jump when it is tested at the loop's
// bottom): each one taken is charged to the instruction budget when a host has set a limit.
#define CHARGE_BACK_JUMP(dist)                                                                               \
    {                                                                                                        \
        if (_ss->_instrlimit > 0 && (dist) < 0) [[unlikely]]                                                 \
        {                                                                                                    \
            if (--_ss->_instrbudget < 0)                                                                     \
            {                                                                                                \
                Raise_Error("instruction limit exceeded");                                                   \
                SQ_THROW();                                                                                  \
            }                                                                                                \
        }                                                                                                    \
    }
#define STK(a) stk[(a)]
#define TARGET stk[arg0]
// ip is advanced before a handler starts, so the running instruction lies one behind it. The
// operand macros go through this and change their meaning as soon as ip moves.
#define _i_ (ip[-1])
// a plain goto runs the destructors of the scope being left. GCC copies the computed jump at
// dispatch_next only into blocks that end in a plain jump to it (allowed to by the build, see
// CMakeLists.txt): the empty asm, different at every site, gives each DISPATCH such a block of its own,
// so fast paths that end in a conditional branch (a release test) do not share one jump and its
// prediction, and no two copies can be merged back into one
#define SQ_DISPATCH_STR2(x) #x
#define SQ_DISPATCH_STR(x) SQ_DISPATCH_STR2(x)
#define DISPATCH()                                                                                           \
    do                                                                                                       \
    {                                                                                                        \
        asm volatile("# dispatch " SQ_DISPATCH_STR(__COUNTER__));                                            \
        goto dispatch_next;                                                                                  \
    } while (0)
#define arg0 (_i_._arg0)
// Reads the operand byte as signed, so that 0xFF becomes -1, the mark for no target.
#define sarg0 ((SQInteger) * ((const signed char*)&_i_._arg0))
#define arg1 (_i_._arg1)
#define sarg1 (*((const SQInt32*)&_i_._arg1))
#define arg2 (_i_._arg2)
#define arg3 (_i_._arg3)
#define sarg3 ((SQInteger) * ((const signed char*)&_i_._arg3))

// Aligned to a cache line: where each handler falls within its lines (and so how its branches share the
// branch predictor's entries) then no longer depends on the size of the code linked ahead of the loop,
// which moved fib.nut and classes.nut by 5% between builds that differed elsewhere.
__attribute__((optimize("no-gcse"), aligned(64))) bool SQVM::Execute(SQObjectPtr& closure, SQInteger nargs,
                                                                     SQInteger stackbase, SQObjectPtr& outres,
                                                                     SQBool raiseerror,
                                                                     ExecutionType et) noexcept
{
    // Both limits are tested before anything is counted, so this exit has nothing to undo. One
    // counts nested native calls and runs of this VM, the other runs across the threads of the
    // shared state.
    if ((_nnativecalls + 1) > MAX_NATIVE_CALLS || _ss->_execdepth + 1 > MAX_EXEC_DEPTH)
    {
        Raise_Error("Native stack overflow");
        return false;
    }
    _nnativecalls++;
    _ss->_execdepth++;
    AutoDec ad(&_nnativecalls);
    AutoDec ad2(&_ss->_execdepth);
    // The opcode is the index, so the order must match the numbering of the opcodes exactly. Codes
    // without an instruction lead to L_BADOP and raise an error there.
    static const void* const s_labels[256] = {
        &&L_OP_LINE,      &&L_OP_LOAD,      &&L_OP_LOADINT,     &&L_OP_LOADFLOAT, &&L_OP_DLOAD,
        &&L_OP_TAILCALL,  &&L_OP_CALL,      &&L_OP_PREPCALL,    &&L_OP_PREPCALLK, &&L_OP_GETK,
        &&L_OP_MOVE,      &&L_OP_NEWSLOT,   &&L_OP_DELETE,      &&L_OP_SET,       &&L_OP_GET,
        &&L_OP_EQ,        &&L_OP_NE,        &&L_OP_ADD,         &&L_OP_SUB,       &&L_OP_MUL,
        &&L_OP_DIV,       &&L_OP_MOD,       &&L_OP_BITW,        &&L_OP_RETURN,    &&L_OP_LOADNULLS,
        &&L_OP_LOADROOT,  &&L_OP_LOADBOOL,  &&L_OP_DMOVE,       &&L_OP_JMP,       &&L_OP_JCMP,
        &&L_OP_JZ,        &&L_OP_SETOUTER,  &&L_OP_GETOUTER,    &&L_OP_NEWOBJ,    &&L_OP_APPENDARRAY,
        &&L_OP_COMPARITH, &&L_OP_INC,       &&L_OP_INCL,        &&L_OP_PINC,      &&L_OP_PINCL,
        &&L_OP_CMP,       &&L_OP_EXISTS,    &&L_OP_INSTANCEOF,  &&L_OP_AND,       &&L_OP_OR,
        &&L_OP_NEG,       &&L_OP_NOT,       &&L_OP_BWNOT,       &&L_OP_CLOSURE,   &&L_OP_YIELD,
        &&L_OP_RESUME,    &&L_OP_FOREACH,   &&L_OP_POSTFOREACH, &&L_OP_CLONE,     &&L_OP_TYPEOF,
        &&L_OP_PUSHTRAP,  &&L_OP_POPTRAP,   &&L_OP_THROW,       &&L_OP_NEWSLOTA,  &&L_OP_GETBASE,
        &&L_OP_CLOSE,     &&L_OP_JNZ,       &&L_OP_ADDI,        &&L_OP_SUBI,      &&L_OP_MULI,
        &&L_OP_MODI,      &&L_OP_BITWI,     &&L_OP_CMPI,        &&L_OP_JCMPI,     &&L_OP_JCMPIW,
        &&L_OP_SETK,      &&L_OP_EQNULL,    &&L_OP_JNULL,       &&L_OP_RETURNL,   &&L_OP_ARITHOUTER,
        &&L_OP_CALLT,     &&L_OP_TAILCALLT, &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP,        &&L_BADOP,        &&L_BADOP,          &&L_BADOP,        &&L_BADOP,
        &&L_BADOP};
    const SQInstruction* ip = nullptr;
    SQObjectPtr* stk = nullptr;
    // Number of exception traps that belong to this run. The error path uses it to tell whether
    // the error will be caught here or leave the run.
    SQInteger traps = 0;
    // which of the two prepcall instructions runs: no handler reads the opcode, so the dispatch
    // need not keep it in a register for them
    bool prepk = false;
    SQCallInfo* prevci = ci;
    SQInteger prevcss = _callsstacksize;
    (void)prevci;

    // The ways a run can begin: a fresh call, a generator resumed by the host, or a suspended
    // thread woken with a value or with an error. Each but the thread marks its frame as the root,
    // and the run ends when that frame is left.
    switch (et)
    {
    case ET_CALL:
    {
        SQObjectPtr clo = closure;
        if (_closure(clo)->_function->_bgenerator)
        {
            // Calling a generator function executes nothing. StartCall leaves the new generator in
            // _lastgen, which is emptied before and after so that it keeps no object alive.
            _lastgen.Null();
            if (!StartCall(_closure(clo), -1, nargs, stackbase, false))
                return false;
            outres = _lastgen;
            _lastgen.Null();
            return true;
        }
        if (!EnterPlainCall(clo, -1, nargs, stackbase) &&
            !StartCall(_closure(clo), -1, nargs, stackbase, false))
        {
            // Without frames there is no outer run that could report the error, so the handler is
            // told here. With frames below, the false return leaves it to them.
            if (_callsstacksize == 0)
                CallErrorHandler(_lasterror);
            return false;
        }
        // Marks the frame at which the run ends. The return handler and the unwinding loop both
        // stop at it, so frames of an outer run stay untouched.
        ci->_root = true;
        break;
    }
    case ET_RESUME_GENERATOR:
        if (!_generator(closure)->Resume(this, outres))
            return false;
        ci->_root = true;
        // The generator has brought its suspended traps back with its frame, and they count for
        // this run now.
        traps += ci->_etraps;
        break;
    case ET_RESUME_VM:
    case ET_RESUME_THROW_VM:
        // Frames and values have stayed on the thread's stacks; the locals of the earlier run are
        // gone, so the trap count and the root flag come back from where the suspension put them.
        traps = _suspended_traps;
        ci->_root = _suspended_root;
        _suspended = false;
        // Behaves as if the call that suspended the thread had thrown, so _lasterror has to hold
        // the error on entry.
        if (et == ET_RESUME_THROW_VM)
            goto exception_trap;
        break;
    }
    (void)prevcss;

exception_restore:
    // A new run and a caught error both go on from here, as both need ip and stk taken from ci.
    RELOAD();
    for (;;)
    {
    dispatch_next:
        ip++;
        // Control goes straight to the label of the handler, and the switch below serves as the
        // block that holds the handlers.
        goto* s_labels[_i_.op];
        switch (_i_.op)
        {
        case _OP_LINE:
        L_OP_LINE:
            if (_debughook) [[unlikely]]
            {
                SAVE_IP();
                CallDebugHook('l', arg1);
            }
            DISPATCH();
        case _OP_LOAD:
        L_OP_LOAD:
            TARGET = ci->_literals[arg1];
            DISPATCH();
        case _OP_LOADINT:
        L_OP_LOADINT:
            TARGET = (SQInteger)sarg1;
            DISPATCH();
        case _OP_LOADFLOAT:
        L_OP_LOADFLOAT:
        {
            SQFloat f;
            // The operand holds the bits of the float. Copying the bytes reads them without
            // breaking the aliasing rules.
            memcpy(&f, &_i_._arg1, 4);
            TARGET = f;
            DISPATCH();
        }
        case _OP_DLOAD:
        L_OP_DLOAD:
            TARGET = ci->_literals[arg1];
            STK(arg2) = ci->_literals[arg3];
            DISPATCH();
        case _OP_TAILCALL:
        L_OP_TAILCALL:
        {
            SQObjectPtr& t = STK(arg1);
            // The frame can be reused when a plain script function is called. Generator functions
            // need a frame of their own to suspend, a generator's frame has to stay with its
            // generator, and extra arguments are left to the ordinary call, which the other cases
            // fall into.
            if (sqtype(t) == OT_CLOSURE && !_closure(t)->_function->_bgenerator && !ci->_generator &&
                !_closure(t)->_function->_varparams)
            {
                // The frame is reused, so endless tail recursion is a loop: charged as a call is.
                if (_ss->_instrlimit > 0 && --_ss->_instrbudget < 0) [[unlikely]]
                {
                    Raise_Error("instruction limit exceeded");
                    SQ_THROW();
                }
                // Moving the arguments down may overwrite the slot the callee was in, so a
                // reference is held here.
                SQObjectPtr clo = t;
                SQInteger last_top = _top;
                // an outer frame's open outers (below this one) stay open: test before calling
                if (_openouters && _openouters->_idx >= _stackbase)
                    CloseOuters(_stackbase);
                // Sources lie at or above their destinations, so copying upwards in order does not
                // overwrite an argument that is still to be moved.
                for (SQInteger i = 0; i < arg3; i++)
                    STK(i) = STK(arg2 + i);
                SQClosure* tcl = _closure(clo);
                SQFunctionProto* tf = tcl->_function;
                const SQInteger newtop = _stackbase + tf->_stacksize;
                if (tf->_plainparams == arg3 && !tcl->_env && !_debughook &&
                    newtop + MIN_STACK_OVERHEAD <= _stacksize)
                {
                    // the plain case of StartCall's tail call: the frame is reused in place
                    ci->_ncalls++;
                    _top = newtop;
                    ci->_literals = tf->_literals.data();
                    ci->_ip = tf->_instructions.data();
                    ci->_closure = std::move(clo);
                }
                else
                    _GUARD(StartCall(tcl, ci->_target, arg3, _stackbase, true));
                // The new function may need a smaller frame: with an old top of 50 and a new one
                // of 40, slots 49 down to 40 are set to null, so that nothing stays behind above
                // the top.
                while (last_top > _top)
                    _stackvals[--last_top].Null();
                RELOAD();
                DISPATCH();
            }
        }
            // fallthrough
        case _OP_CALL:
        L_OP_CALL:
        {
            // Each call costs one unit when the host has set a limit. Together with the backward
            // jumps this bounds recursion as well as loops.
            if (_ss->_instrlimit > 0) [[unlikely]]
            {
                if (--_ss->_instrbudget < 0)
                {
                    Raise_Error("instruction limit exceeded");
                    SQ_THROW();
                }
            }
            if (sqtype(STK(arg1)) == OT_CLOSURE)
            {
                // Entering a frame replaces ci, so the return address has to be in the caller's
                // call info before that.
                SAVE_IP();
                if (EnterPlainCall(STK(arg1), sarg0, arg3, _stackbase + arg2))
                {
                    RELOAD();
                    DISPATCH();
                }
                // the callee slot lies below the arguments, and the new frame holds a reference
                _GUARD(StartCall(_closure(STK(arg1)), sarg0, arg3, _stackbase + arg2, false));
                RELOAD();
                DISPATCH();
            }
            if (sqtype(STK(arg1)) == OT_NATIVECLOSURE)
            {
                SQNativeClosure* nc = _nativeclosure(STK(arg1));
                if (nc->_switch) // suspend() or wakeup() with their own checks (see sq_base_register)
                {
                    // Suspending means returning from Execute with the frames left in place, which
                    // works when this is the thread's outermost run. A nested run has native code
                    // waiting on the C stack, and that case is left to the checks in the native
                    // itself.
                    if (nc->_switch == SQNativeClosure::eSuspend && !nc->_env && !_suspended &&
                        _nnativecalls == 1 && arg3 >= 1)
                    {
                        // as CallNative and sq_suspendvm would run it: the native's last argument
                        // leaves its (unentered) frame for the waker
                        SAVE_IP();
                        // What ET_RESUME_VM needs later is put aside: the slot for the wake-up
                        // value, the root flag and the number of traps.
                        _suspended = true;
                        _suspended_target = sarg0;
                        _suspended_root = ci->_root;
                        _suspended_traps = traps;
                        outres = std::move(STK(arg2 + arg3 - 1));
                        const SQInteger base = _stackbase + arg2;
                        if (_openouters && _openouters->_idx >= base)
                            CloseOuters(base);
                        return true;
                    }
                    if (nc->_switch == SQNativeClosure::eWakeup && !nc->_env &&
                        _nnativecalls + 1 <= MAX_NATIVE_CALLS && sqtype(STK(arg2)) == OT_THREAD &&
                        _thread(STK(arg2))->_suspended)
                    {
                        // resumes the thread from here, as the native would
                        SQVM* thread = _thread(STK(arg2));
                        const SQInteger target = thread->_suspended_target;
                        // The argument of the wake-up becomes the result of the call that
                        // suspended the thread, so it is written into that thread's waiting slot
                        // before it runs; without an argument the result is null.
                        if (target != -1)
                        {
                            if (arg3 > 1)
                                thread->_stackvals[thread->_stackbase + target] = STK(arg2 + 1);
                            else
                                thread->_stackvals[thread->_stackbase + target].Null();
                        }
                        SAVE_IP();
                        // the thread's result goes straight to the target, which a failed run leaves alone;
                        // the closure argument is not read when a vm resumes
                        SQObjectPtr discard;
                        SQObjectPtr& dest = sarg0 != -1 ? STK(arg0) : discard;
                        if (!thread->Execute(dest, -1, -1, dest, SQTrue, ET_RESUME_VM))
                        {
                            sq_settop(thread, 1);
                            // The error lies in the other VM and has to be copied before it can be
                            // thrown here.
                            _lasterror = thread->_lasterror;
                            SQ_THROW();
                        }
                        if (!thread->_suspended && thread->_callsstacksize == 0)
                            sq_settop(thread, 1);
                        // No reload is needed: the thread ran on its own stacks, so this frame,
                        // its ip and its slots are as before.
                        DISPATCH();
                    }
                }
                // the native's frame holds a reference to it while it runs
                bool suspend;
                SQObjectPtr ret;
                _GUARD(CallNative(nc, arg3, _stackbase + arg2, ret, (SQInt32)sarg0, suspend));
                if (suspend)
                {
                    // The frames stay as they are and the run ends with a normal return. The saved
                    // values are picked up when the thread is woken.
                    _suspended = true;
                    _suspended_target = sarg0;
                    _suspended_root = ci->_root;
                    _suspended_traps = traps;
                    outres = std::move(ret);
                    return true;
                }
                if (sarg0 != -1)
                    STK(arg0) = std::move(ret);
                DISPATCH();
            }
            if (sqtype(STK(arg1)) == OT_CLASS)
            {
                SQClass* cls = _class(STK(arg1));
                const SQInteger ctoridx = cls->_constructoridx;
                if (ctoridx != -1 && sqtype(cls->_methods[ctoridx].val) == OT_CLOSURE)
                {
                    // a script constructor: the instance holds the class (also once the target slot,
                    // possibly the class's own, is overwritten) and the constructor's frame holds it
                    if (!cls->_locked)
                        cls->Lock();
                    // Made after the class is locked: instances rely on the layout of the class's
                    // members, which may not change once one exists.
                    SQObjectPtr inst(SQInstance::Create(_ss, cls));
                    if (sarg0 != -1)
                        STK(arg0) = inst;
                    const SQObjectPtr& ctor = cls->_methods[ctoridx].val;
                    SQInteger stkbase = _stackbase + arg2;
                    // The instance takes the place of this among the arguments; the caller's
                    // target has its own reference by now.
                    _stackvals[stkbase] = std::move(inst);
                    SAVE_IP();
                    // The target is -1 because the result of the expression is the instance, which
                    // is stored already; whatever the constructor returns is dropped.
                    if (!EnterPlainCall(ctor, -1, arg3, stkbase))
                        _GUARD(StartCall(_closure(ctor), -1, arg3, stkbase, false));
                    RELOAD();
                    DISPATCH();
                }
            }
            // What is left are classes without a script constructor and objects with MT_CALL. The
            // copy keeps the callee alive when the target slot is the one it came from.
            SQObjectPtr clo = STK(arg1);
            switch (sqtype(clo))
            {
            case OT_CLOSURE:
                _GUARD(StartCall(_closure(clo), sarg0, arg3, _stackbase + arg2, false));
                RELOAD();
                DISPATCH();
            case OT_CLASS:
            {
                SQClass* cls = _class(clo);
                SQObjectPtr inst(cls->CreateInstance());
                if (sarg0 != -1)
                    STK(arg0) = inst;
                if (cls->_constructoridx != -1 &&
                    sqtype(cls->_methods[cls->_constructoridx].val) == OT_CLOSURE)
                {
                    // the constructor's frame holds it; the instance holds the class
                    const SQObjectPtr& ctor = cls->_methods[cls->_constructoridx].val;
                    SQInteger stkbase = _stackbase + arg2;
                    _stackvals[stkbase] = std::move(inst);
                    SAVE_IP();
                    if (!EnterPlainCall(ctor, -1, arg3, stkbase))
                        _GUARD(StartCall(_closure(ctor), -1, arg3, stkbase, false));
                    RELOAD();
                    DISPATCH();
                }
                SQObjectPtr constr;
                if (cls->GetConstructor(constr))
                {
                    SQInteger stkbase = _stackbase + arg2;
                    _stackvals[stkbase] = inst;
                    if (sqtype(constr) == OT_CLOSURE)
                    {
                        SAVE_IP();
                        if (!EnterPlainCall(constr, -1, arg3, stkbase))
                            _GUARD(StartCall(_closure(constr), -1, arg3, stkbase, false));
                        RELOAD();
                    }
                    else if (sqtype(constr) == OT_NATIVECLOSURE)
                    {
                        bool dummy;
                        SQObjectPtr r;
                        // As with a script constructor, the result is thrown away, and the
                        // arguments are checked like those of an ordinary native call.
                        _GUARD(CallNative(_nativeclosure(constr), arg3, stkbase, r, -1, dummy));
                    }
                }
                DISPATCH();
            }
            case OT_TABLE:
            case OT_USERDATA:
            case OT_INSTANCE:
            {
                SQObjectPtr mm;
                if (GetMM(this, clo, MT_CALL, mm))
                {
                    // The called object is pushed first, as this of the metamethod, and then the
                    // original arguments, in the same layout that Call uses.
                    Push(clo);
                    for (SQInteger i = 0; i < arg3; i++)
                        Push(SQObjectPtr(STK(arg2 + i)));
                    SQObjectPtr r;
                    SAVE_IP();
                    if (!CallMetaMethod(mm, MT_CALL, arg3 + 1, r))
                        SQ_THROW();
                    if (sarg0 != -1)
                        STK(arg0) = r;
                    DISPATCH();
                }
            }
                // fallthrough
            default:
                Raise_Error("attempt to call '%s'", GetTypeName(clo));
                SQ_THROW();
            }
        }
        case _OP_PREPCALL:
        L_OP_PREPCALL:
            // Both instructions look up a member and set up a method call: the function goes to
            // TARGET and the receiver to slot arg3, where the call will expect this. arg1 is a
            // stack slot here and a literal's index in the K form.
            prepk = false;
            goto prepcall;
        case _OP_PREPCALLK:
        L_OP_PREPCALLK:
            prepk = true;
        prepcall:
        {
            // the stack never moves, so these references stay valid across metamethod calls
            const SQObjectPtr& o = STK(arg2);
            if (prepk && sqtype(o) == OT_INSTANCE)
            {
                // a method the literal's cache knows for this class, in one straight run
                const SQObjectPtr* m =
                    CachedInstanceMethod(_ss, _instance(o), SQLiteralBlock::Cache(ci->_literals, arg1));
                if (m && sqtype(*m) != OT_WEAKREF) [[likely]]
                {
                    // Copied before the two stores, because they may replace the receiver and free
                    // the storage that m points into.
                    SQObjectPtr fn = *m;
                    STK(arg3) = o;
                    TARGET = std::move(fn);
                    DISPATCH();
                }
            }
            const SQObjectPtr& key = prepk ? ci->_literals[arg1] : STK(arg1);
            const SQObjectPtr* hit =
                prepk ? FastGetCached(this, o, key, SQLiteralBlock::Cache(ci->_literals, arg1), arg2 == 0)
                      : FastGetInline(_ss, o, key);
            // arg2 is the receiver's slot, and slot 0 holds this, for which the root table may be
            // searched too.
            if (!hit) [[unlikely]]
                hit = NameFallback(this, o, key, arg2 == 0);
            if (hit && sqtype(*hit) != OT_WEAKREF) [[likely]]
            {
                SQObjectPtr fn = *hit;
                STK(arg3) = o;
                TARGET = std::move(fn);
                DISPATCH();
            }
            SQObjectPtr r;
            // The general lookup settles weak references, _get and missing names. Its result goes
            // to a local, since the target may be the receiver's own slot and metamethods may run
            // before it is written.
            _GUARD(Get(o, key, r, 0, arg2));
            STK(arg3) = o;
            TARGET = std::move(r);
            DISPATCH();
        }
        case _OP_GETK:
        L_OP_GETK:
        {
            if (sqtype(STK(arg2)) == OT_INSTANCE) [[likely]]
            {
                // a field (or method) the literal's cache knows for this class
                const SQObjectPtr* m = CachedInstanceMember(_ss, _instance(STK(arg2)),
                                                            SQLiteralBlock::Cache(ci->_literals, arg1));
                if (m && sqtype(*m) != OT_WEAKREF) [[likely]]
                {
                    TARGET = *m;
                    DISPATCH();
                }
            }
            const SQObjectPtr* hit = FastGetCached(this, STK(arg2), ci->_literals[arg1],
                                                   SQLiteralBlock::Cache(ci->_literals, arg1), arg2 == 0);
            if (!hit) [[unlikely]]
                hit = NameFallback(this, STK(arg2), ci->_literals[arg1], arg2 == 0);
            if (hit) [[likely]]
            {
                // A slot that holds a weak reference yields the object behind it, which is null
                // once that object is gone.
                if (sqtype(*hit) == OT_WEAKREF) [[unlikely]]
                    TARGET = _weakref(*hit)->_obj;
                else
                    TARGET = *hit;
                DISPATCH();
            }
            SQObjectPtr r;
            _GUARD(Get(STK(arg2), ci->_literals[arg1], r, 0, arg2));
            TARGET = std::move(r);
            DISPATCH();
        }
        case _OP_MOVE:
        L_OP_MOVE:
            TARGET = STK(arg1);
            DISPATCH();
        case _OP_NEWSLOT:
        L_OP_NEWSLOT:
            _GUARD(NewSlot(STK(arg1), STK(arg2), STK(arg3), false));
            // 0xFF means that the value of the assignment is not used.
            if (arg0 != 0xFF)
                TARGET = STK(arg3);
            DISPATCH();
        case _OP_DELETE:
        L_OP_DELETE:
        {
            SQObjectPtr r;
            _GUARD(DeleteSlot(STK(arg1), STK(arg2), r));
            TARGET = r;
            DISPATCH();
        }
        case _OP_SET:
        L_OP_SET:
        {
            // Existing slots are overwritten in place. New keys, metamethods and errors are left
            // to Set, which gets the container's slot number so that 0 allows the root table.
            SQObjectPtr* slot = FastSlot(STK(arg1), STK(arg2));
            if (slot) [[likely]]
                *slot = STK(arg3);
            else
                _GUARD(Set(STK(arg1), STK(arg2), STK(arg3), arg1));
        }
            if (arg0 != 0xFF)
                TARGET = STK(arg3);
            DISPATCH();
        case _OP_SETK:
        L_OP_SETK:
        {
            // instance fields through the key's member cache, existing table slots in place
            const SQObjectPtr& self = STK(arg2);
            const SQObjectPtr& key = ci->_literals[arg1];
            SQObjectPtr* slot = nullptr;
            if (sqtype(self) == OT_INSTANCE) [[likely]]
            {
                SQInstance* inst = _instance(self);
                // a field the literal's cache knows for this class, in one straight run
                slot = CachedInstanceField(_ss, inst, SQLiteralBlock::Cache(ci->_literals, arg1));
                if (!slot) [[unlikely]]
                {
                    // Resolves the name and fills the cache. The cache belongs to the literal, so
                    // other instructions of the function that use the same literal profit as well.
                    const SQInteger idx =
                        CachedMember(_ss, inst->_class, key, SQLiteralBlock::Cache(ci->_literals, arg1));
                    if (idx >= 0 && (idx & MEMBER_TYPE_FIELD))
                        slot = inst->Fields() + (idx & MEMBER_MAX_COUNT);
                }
            }
            else if (sqtype(self) == OT_TABLE)
                slot = _table(self)->GetPtrFast(key);
            if (slot) [[likely]]
                *slot = STK(arg3);
            else
                _GUARD(Set(self, key, STK(arg3), arg2));
            if (arg0 != 0xFF)
                TARGET = STK(arg3);
            DISPATCH();
        }
        case _OP_GET:
        L_OP_GET:
        {
            // The key is a run-time value and not a literal, so there is no member cache to ask.
            const SQObjectPtr* hit = FastGet(_ss, STK(arg1), STK(arg2));
            if (hit) [[likely]]
            {
                if (sqtype(*hit) == OT_WEAKREF) [[unlikely]]
                    TARGET = _weakref(*hit)->_obj;
                else
                    TARGET = *hit;
                DISPATCH();
            }
            SQObjectPtr r;
            _GUARD(Get(STK(arg1), STK(arg2), r, 0, arg1));
            TARGET = std::move(r);
            DISPATCH();
        }
        case _OP_EQ:
        L_OP_EQ:
        {
            bool res;
            // arg3 says where the right operand comes from: a literal if it is not 0, else a stack
            // slot. IsEqual cannot fail, so no guard is needed.
            IsEqual(STK(arg2), arg3 ? ci->_literals[arg1] : STK(arg1), res);
            TARGET = SQObjectPtr(res);
            DISPATCH();
        }
        case _OP_NE:
        L_OP_NE:
        {
            bool res;
            IsEqual(STK(arg2), arg3 ? ci->_literals[arg1] : STK(arg1), res);
            TARGET = SQObjectPtr(!res);
            DISPATCH();
        }
        case _OP_EQNULL:
        L_OP_EQNULL:
            // nothing but null equals null, and == calls no metamethod
            TARGET = SQObjectPtr((sqtype(STK(arg2)) == OT_NULL) != (arg3 != 0));
            DISPATCH();
        case _OP_JNULL:
        L_OP_JNULL:
            // arg2 chooses the sense: nonzero jumps when the value is null, 0 when it is not.
            if ((sqtype(STK(arg0)) == OT_NULL) == (arg2 != 0))
            {
                const SQInteger dist = sarg1;
                ip += dist;
                CHARGE_BACK_JUMP(dist);
            }
            DISPATCH();
        case _OP_ADD:
        L_OP_ADD:
        {
            SQObjectPtr& o1 = STK(arg2);
            SQObjectPtr& o2 = STK(arg1);
            // The union of two type codes equals OT_INTEGER only when both are integers, so one
            // comparison checks both operands.
            if ((sqtype(o1) | sqtype(o2)) == OT_INTEGER) [[likely]]
                TARGET = WrapAdd(_integer(o1), _integer(o2));
            else if ((sqtype(o1) | sqtype(o2)) == OT_FLOAT)
                TARGET = _float(o1) + _float(o2);
            else if (sqtype(o1) == OT_STRING && arg0 == arg2)
            {
                // The result replaces the left operand here, which allows the string to be
                // extended in place when nothing else refers to it.
                _GUARD(StringAppend(o1, o2)); // s += x
            }
            else
            {
                // Goes through a local because a metamethod may run while o1 and o2 are still in
                // use, and one of them can be the target itself.
                SQObjectPtr r;
                _GUARD(ARITH_OP('+', r, o1, o2));
                TARGET = std::move(r);
            }
            DISPATCH();
        }
        case _OP_SUB:
        L_OP_SUB:
        {
            SQObjectPtr& o1 = STK(arg2);
            SQObjectPtr& o2 = STK(arg1);
            if ((sqtype(o1) | sqtype(o2)) == OT_INTEGER) [[likely]]
                TARGET = WrapSub(_integer(o1), _integer(o2));
            else
            {
                SQObjectPtr r;
                _GUARD(ARITH_OP('-', r, o1, o2));
                TARGET = std::move(r);
            }
            DISPATCH();
        }
        case _OP_MUL:
        L_OP_MUL:
        {
            SQObjectPtr& o1 = STK(arg2);
            SQObjectPtr& o2 = STK(arg1);
            if ((sqtype(o1) | sqtype(o2)) == OT_INTEGER) [[likely]]
                TARGET = WrapMul(_integer(o1), _integer(o2));
            else
            {
                SQObjectPtr r;
                _GUARD(ARITH_OP('*', r, o1, o2));
                TARGET = std::move(r);
            }
            DISPATCH();
        }
        case _OP_DIV:
        L_OP_DIV:
        {
            SQObjectPtr r;
            // Has no inline path: integer division needs the tests for zero and for overflow that
            // ARITH_OP makes.
            _GUARD(ARITH_OP('/', r, STK(arg2), STK(arg1)));
            TARGET = std::move(r);
            DISPATCH();
        }
        case _OP_MOD:
        L_OP_MOD:
        {
            SQObjectPtr& o1 = STK(arg2);
            SQObjectPtr& o2 = STK(arg1);
            // A positive divisor rules out both special cases, zero and -1, so the remainder can
            // be taken at once.
            if ((sqtype(o1) | sqtype(o2)) == OT_INTEGER && _integer(o2) > 0) [[likely]]
                TARGET = _integer(o1) % _integer(o2);
            else
            {
                SQObjectPtr r;
                _GUARD(ARITH_OP('%', r, o1, o2));
                TARGET = std::move(r);
            }
            DISPATCH();
        }
        case _OP_BITW:
        L_OP_BITW:
        {
            SQObjectPtr& o1 = STK(arg2);
            SQObjectPtr& o2 = STK(arg1);
            // Relies on the codes for and, or and xor being numbered up to BW_XOR. Shifts lie
            // above and go to BW_OP, which reduces the count.
            if ((sqtype(o1) | sqtype(o2)) == OT_INTEGER && arg3 <= BW_XOR) [[likely]]
            {
                SQInteger a = _integer(o1), b = _integer(o2);
                TARGET = arg3 == BW_AND ? (a & b) : arg3 == BW_OR ? (a | b) : (a ^ b);
                DISPATCH();
            }
            SQObjectPtr r;
            _GUARD(BW_OP(arg3, r, STK(arg2), STK(arg1)));
            TARGET = std::move(r);
            DISPATCH();
        }
        case _OP_RETURNL:
        L_OP_RETURNL:
            // the returned local's outer takes a copy before the result moves out of its slot
            if (_openouters && _openouters->_idx >= _stackbase)
                CloseOuters(_stackbase);
            goto L_OP_RETURN;
        case _OP_RETURN:
        L_OP_RETURN:
        {
            // one test for the three rare cases (a generator's frame, a run's bottom frame, a debug hook)
            if (((uintptr_t)ci->_generator | (uintptr_t)ci->_root | (uintptr_t)_debughook) == 0) [[likely]]
            {
                // return to a script caller: the result goes straight into the caller's target
                const SQInteger target = ci->_target;
                if (target != -1)
                {
                    // the caller's slot lies below this frame: a plain move, the old value released
                    SQObjectPtr& dest = stk[target - ci->_prevstkbase];
                    // The target counts from the caller's base, which lies _prevstkbase slots
                    // below stk: target 3 at distance 15 is stk[-12]. old is a plain object
                    // without a destructor, so it is released by hand once the new value is in
                    // place.
                    const SQObject old = dest;
                    if (arg0 != 0xFF)
                    {
                        SQObjectPtr& src = STK(arg1);
                        dest._type = src._type;
                        dest._unVal = src._unVal;
                        src._type = OT_NULL;
                        src._unVal.raw = 0;
                    }
                    else
                    {
                        dest._type = OT_NULL;
                        dest._unVal.raw = 0;
                    }
                    SQ_RELEASE(old._type, old._unVal);
                }
                // Both promises hold here: a frame that is not a root has its caller right below,
                // and the top of a running script frame lies inside the stack.
                LeaveFrameFast(true, true);
                RELOAD();
                DISPATCH();
            }
            if (!ci->_generator && !_debughook)
            {
                // end of a run started by Execute; outres is written once the frame is gone
                SQObjectPtr r;
                if (arg0 != 0xFF)
                    r = std::move(STK(arg1));
                LeaveFrameFast();
                outres = std::move(r);
                return true;
            }
            if (SQGenerator* g = ci->_generator)
            {
                // the frame no longer refers to it (Kill may free it)
                ci->_generator = nullptr;
                // A generator that returns is finished. A foreach over it notices that in the
                // postforeach instruction and leaves the loop.
                g->Kill();
            }
            SQObjectPtr r;
            SAVE_IP();
            if (Return(arg0, arg1, r))
            {
                outres = r;
                return true;
            }
            RELOAD();
            DISPATCH();
        }
        case _OP_LOADNULLS:
        L_OP_LOADNULLS:
            for (SQInt32 n = 0; n < arg1; n++)
                STK(arg0 + n).Null();
            DISPATCH();
        case _OP_LOADROOT:
        L_OP_LOADROOT:
        {
            SQClosure* c = _closure(ci->_closure);
            if (c->_root && sqtype(c->_root->_obj) != OT_NULL)
                TARGET = SQObjectPtr(c->_root->_obj);
            else
                TARGET = _roottable;
            DISPATCH();
        }
        case _OP_LOADBOOL:
        L_OP_LOADBOOL:
            TARGET = SQObjectPtr(arg1 != 0);
            DISPATCH();
        case _OP_DMOVE:
        L_OP_DMOVE:
            STK(arg0) = STK(arg1);
            STK(arg2) = STK(arg3);
            DISPATCH();
        case _OP_JMP:
        L_OP_JMP:
        {
            // ip moves first, so the jump is read before it (_i_ is the instruction behind ip)
            const SQInteger dist = sarg1;
            ip += dist;
            CHARGE_BACK_JUMP(dist);
            DISPATCH();
        }
        case _OP_JZ:
        L_OP_JZ:
            if (IsFalse(STK(arg0)))
            {
                const SQInteger dist = sarg1;
                ip += dist;
                CHARGE_BACK_JUMP(dist);
            }
            DISPATCH();
        case _OP_JNZ:
        L_OP_JNZ:
            if (!IsFalse(STK(arg0)))
            {
                const SQInteger dist = sarg1;
                ip += dist;
                CHARGE_BACK_JUMP(dist);
            }
            DISPATCH();
        case _OP_ADDI:
        L_OP_ADDI:
        {
            SQObjectPtr& o1 = STK(arg2);
            // The right operand is a 32-bit number inside the instruction, widened with its sign,
            // so -1 stays -1.
            if (sqtype(o1) == OT_INTEGER) [[likely]]
                TARGET = WrapAdd(_integer(o1), (SQInteger)sarg1);
            else
            {
                SQObjectPtr o2((SQInteger)sarg1), r;
                _GUARD(ARITH_OP('+', r, o1, o2));
                TARGET = std::move(r);
            }
            DISPATCH();
        }
        case _OP_SUBI:
        L_OP_SUBI:
        {
            SQObjectPtr& o1 = STK(arg2);
            if (sqtype(o1) == OT_INTEGER) [[likely]]
                TARGET = WrapSub(_integer(o1), (SQInteger)sarg1);
            else
            {
                SQObjectPtr o2((SQInteger)sarg1), r;
                _GUARD(ARITH_OP('-', r, o1, o2));
                TARGET = std::move(r);
            }
            DISPATCH();
        }
        case _OP_MULI:
        L_OP_MULI:
        {
            SQObjectPtr& o1 = STK(arg2);
            if (sqtype(o1) == OT_INTEGER) [[likely]]
                TARGET = WrapMul(_integer(o1), (SQInteger)sarg1);
            else
            {
                SQObjectPtr o2((SQInteger)sarg1), r;
                _GUARD(ARITH_OP('*', r, o1, o2));
                TARGET = std::move(r);
            }
            DISPATCH();
        }
        case _OP_MODI:
        L_OP_MODI:
        {
            SQObjectPtr& o1 = STK(arg2);
            // Zero and negative constants go to ARITH_OP, which has the tests for them.
            if (sqtype(o1) == OT_INTEGER && sarg1 > 0) [[likely]]
                TARGET = _integer(o1) % (SQInteger)sarg1;
            else
            {
                SQObjectPtr o2((SQInteger)sarg1), r;
                _GUARD(ARITH_OP('%', r, o1, o2));
                TARGET = std::move(r);
            }
            DISPATCH();
        }
        case _OP_BITWI:
        L_OP_BITWI:
        {
            SQObjectPtr& o1 = STK(arg2);
            if (sqtype(o1) == OT_INTEGER && arg3 <= BW_XOR) [[likely]]
            {
                SQInteger a = _integer(o1), b = (SQInteger)sarg1;
                TARGET = arg3 == BW_AND ? (a & b) : arg3 == BW_OR ? (a | b) : (a ^ b);
                DISPATCH();
            }
            SQObjectPtr o2((SQInteger)sarg1), r;
            _GUARD(BW_OP(arg3, r, o1, o2));
            TARGET = std::move(r);
            DISPATCH();
        }
        case _OP_CMPI:
        L_OP_CMPI:
        {
            SQObjectPtr& o1 = STK(arg2);
            if (sqtype(o1) == OT_INTEGER) [[likely]]
            {
                SQInteger a = _integer(o1), b = (SQInteger)sarg1;
                bool r = false;
                switch (arg3)
                {
                case CMP_G:
                    r = a > b;
                    break;
                case CMP_GE:
                    r = a >= b;
                    break;
                case CMP_L:
                    r = a < b;
                    break;
                case CMP_LE:
                    r = a <= b;
                    break;
                default:
                    // What remains is the three-way comparison, which gives -1, 0 or 1 as an
                    // integer and not a boolean.
                    TARGET = (SQInteger)(a == b ? 0 : (a < b ? -1 : 1));
                    DISPATCH();
                }
                TARGET = SQObjectPtr(r);
            }
            else
            {
                SQObjectPtr o2((SQInteger)sarg1), r;
                _GUARD(CMP_OP((CmpOP)arg3, o1, o2, r));
                TARGET = std::move(r);
            }
            DISPATCH();
        }
        case _OP_JCMPI:
        L_OP_JCMPI:
        {
            // arg0 lhs, arg2 the signed byte rhs, arg3 comparison: jump by arg1 when it does not hold
            SQObjectPtr& o1 = STK(arg0);
            const SQInteger b = (SQInteger)(signed char)arg2;
            bool holds = false;
            if (sqtype(o1) == OT_INTEGER) [[likely]]
            {
                SQInteger a = _integer(o1);
                holds = IntegerJumpTestHolds(arg3, a, b);
            }
            else
            {
                SQObjectPtr o2(b), r;
                _GUARD(CMP_OP((CmpOP)(arg3 & ~CMP_JUMP_IF_HOLDS), o1, o2, r));
                // CMP_OP got the plain comparison, so the flag is applied here. Without it holds
                // is false, and the jump taken, when the comparison failed; with it, when the
                // comparison succeeded.
                holds = IsFalse(r) == ((arg3 & CMP_JUMP_IF_HOLDS) != 0);
            }
            if (!holds)
            {
                const SQInteger dist = sarg1;
                ip += dist;
                CHARGE_BACK_JUMP(dist);
            }
            DISPATCH();
        }
        case _OP_JCMPIW:
        L_OP_JCMPIW:
        {
            // arg2 lhs, sarg1 the rhs, arg3 comparison; the JZ after it holds the jump taken when it fails
            SQObjectPtr& o1 = STK(arg2);
            const SQInteger b = (SQInteger)sarg1;
            const SQInteger cmp = arg3;
            bool holds = false;
            if (sqtype(o1) == OT_INTEGER) [[likely]]
            {
                SQInteger a = _integer(o1);
                holds = IntegerJumpTestHolds(cmp, a, b);
            }
            else
            {
                SQObjectPtr o2(b), r;
                _GUARD(CMP_OP((CmpOP)(cmp & ~CMP_JUMP_IF_HOLDS), o1, o2, r));
                holds = IsFalse(r) == ((cmp & CMP_JUMP_IF_HOLDS) != 0);
            }
            // ip stands on the JZ already. Its distance counts from the instruction behind it, so
            // ip steps over it before the distance is added, and the JZ is not executed by itself.
            const SQInt32 jump = ip->_arg1;
            ip++;
            if (!holds)
            {
                ip += jump;
                CHARGE_BACK_JUMP(jump);
            }
            DISPATCH();
        }
        case _OP_JCMP:
        L_OP_JCMP:
        {
            // arg0 lhs, arg2 rhs, arg3 comparison: jump by arg1 when it does not hold
            SQObjectPtr& o1 = STK(arg0);
            SQObjectPtr& o2 = STK(arg2);
            bool holds = false;
            if ((sqtype(o1) | sqtype(o2)) == OT_INTEGER) [[likely]]
            {
                SQInteger a = _integer(o1), b = _integer(o2);
                holds = IntegerJumpTestHolds(arg3, a, b);
            }
            else
            {
                SQObjectPtr r;
                _GUARD(CMP_OP((CmpOP)(arg3 & ~CMP_JUMP_IF_HOLDS), o1, o2, r));
                holds = IsFalse(r) == ((arg3 & CMP_JUMP_IF_HOLDS) != 0);
            }
            if (!holds)
            {
                const SQInteger dist = sarg1;
                ip += dist;
                CHARGE_BACK_JUMP(dist);
            }
            DISPATCH();
        }
        case _OP_GETOUTER:
        L_OP_GETOUTER:
        {
            SQClosure* cur = _closure(ci->_closure);
            SQOuter* otr = _outer(cur->Outers()[arg1]);
            // _valptr leads to the stack slot while the variable is open and to the outer's own
            // copy once it is closed, so reads and writes need not know which it is.
            TARGET = *(otr->_valptr);
            DISPATCH();
        }
        case _OP_SETOUTER:
        L_OP_SETOUTER:
        {
            SQClosure* cur = _closure(ci->_closure);
            SQOuter* otr = _outer(cur->Outers()[arg1]);
            *(otr->_valptr) = STK(arg2);
            if (arg0 != 0xFF)
                TARGET = STK(arg2);
            DISPATCH();
        }
        case _OP_ARITHOUTER:
        L_OP_ARITHOUTER:
        {
            SQOuter* otr = _outer(_closure(ci->_closure)->Outers()[arg1]);
            SQObjectPtr& o1 = *(otr->_valptr);
            const SQObjectPtr& o2 = STK(arg2);
            if (arg3 == '+' && (sqtype(o1) | sqtype(o2)) == OT_INTEGER) [[likely]]
            {
                // Two integers need neither a release nor a metamethod, so the variable is changed
                // in place. The payload alone is written, as the type stays the same.
                const SQInteger r = WrapAdd(_integer(o1), _integer(o2));
                _integer(o1) = r;
                TARGET = r;
                DISPATCH();
            }
            // as the read, the operation and the store would run one by one (a metamethod may change the
            // outer meanwhile)
            SQObjectPtr cur = o1;
            SQObjectPtr r;
            // For the store, _valptr is followed anew: a metamethod may have closed the outer in
            // the meantime, and then the variable lives elsewhere.
            _GUARD(ARITH_OP(arg3, r, cur, o2));
            *(otr->_valptr) = r;
            TARGET = std::move(r);
            DISPATCH();
        }
        case _OP_NEWOBJ:
        L_OP_NEWOBJ:
            switch (arg3)
            {
            case NOT_TABLE:
                TARGET = SQTable::Create(_ss, arg1);
                DISPATCH();
            case NOT_ARRAY:
            {
                SQArray* a = SQArray::Create(_ss, 0);
                // arg1 is a hint for the size. The array starts empty and grows by the APPENDARRAY
                // instructions that follow, so nothing but room is set aside.
                a->_values.reserve((size_t)arg1);
                TARGET = a;
                DISPATCH();
            }
            case NOT_CLASS:
            {
                SQObjectPtr r;
                // The signed reading lets -1 stand for a class without a base.
                _GUARD(CLASS_OP(r, sarg1, arg2));
                TARGET = r;
                DISPATCH();
            }
            default:
                DISPATCH();
            }
        case _OP_APPENDARRAY:
        L_OP_APPENDARRAY:
        {
            SQObjectPtr val;
            // arg2 says how arg1 is to be read: as a stack slot, a literal's index, an integer,
            // the bits of a float or a boolean.
            switch (arg2)
            {
            case AAT_STACK:
                val = STK(arg1);
                break;
            case AAT_LITERAL:
                val = ci->_literals[arg1];
                break;
            case AAT_INT:
                val = (SQInteger)sarg1;
                break;
            case AAT_FLOAT:
            {
                SQFloat f;
                memcpy(&f, &_i_._arg1, 4);
                val = f;
                break;
            }
            case AAT_BOOL:
                val = SQObjectPtr(arg1 != 0);
                break;
            }
            _array(STK(arg0))->_values.push_back(val);
            DISPATCH();
        }
        case _OP_COMPARITH:
        L_OP_COMPARITH:
        {
            // arg1 packs two slot numbers: 0x00030005 means the container in slot 3 and the right
            // operand in slot 5. arg2 is the slot of the key and arg3 the operator.
            SQInteger selfidx = (((SQUnsignedInteger)arg1 & 0xFFFF0000) >> 16);
            SQObjectPtr r;
            _GUARD(DerefInc(arg3, r, STK(selfidx), STK(arg2), STK(arg1 & 0x0000FFFF), false, selfidx));
            TARGET = r;
            DISPATCH();
        }
        case _OP_INC:
        L_OP_INC:
        {
            // The step is a signed byte, so an instruction with 1 counts up and one with -1 counts
            // down.
            SQObjectPtr o(sarg3);
            SQObjectPtr r;
            _GUARD(DerefInc('+', r, STK(arg1), STK(arg2), o, false, arg1));
            TARGET = r;
            DISPATCH();
        }
        case _OP_INCL:
        L_OP_INCL:
        {
            SQObjectPtr& a = STK(arg1);
            if (sqtype(a) == OT_INTEGER) [[likely]]
            {
                // Overwrites the payload and keeps the type, so no reference count is involved.
                a._unVal.nInteger = WrapAdd(a._unVal.nInteger, sarg3);
            }
            else
            {
                SQObjectPtr o(sarg3);
                SQObjectPtr r;
                _GUARD(ARITH_OP('+', r, a, o));
                STK(arg1) = r;
            }
            if (arg0 != arg1)
                TARGET = STK(arg1);
            DISPATCH();
        }
        case _OP_PINC:
        L_OP_PINC:
        {
            SQObjectPtr o(sarg3);
            SQObjectPtr r;
            _GUARD(DerefInc('+', r, STK(arg1), STK(arg2), o, true, arg1));
            TARGET = r;
            DISPATCH();
        }
        case _OP_PINCL:
        L_OP_PINCL:
        {
            SQObjectPtr& a = STK(arg1);
            if (sqtype(a) == OT_INTEGER) [[likely]]
            {
                SQInteger old = _integer(a);
                // The local is updated first and the old value goes to the target after it: with 7
                // and a step of 1, the local becomes 8 and the expression yields 7.
                a._unVal.nInteger = WrapAdd(old, sarg3);
                TARGET = old;
            }
            else
            {
                SQObjectPtr o(sarg3);
                SQObjectPtr r;
                _GUARD(PLOCAL_INC('+', r, STK(arg1), o));
                TARGET = r;
            }
            DISPATCH();
        }
        case _OP_CMP:
        L_OP_CMP:
        {
            SQObjectPtr& o1 = STK(arg2);
            SQObjectPtr& o2 = STK(arg1);
            if ((sqtype(o1) | sqtype(o2)) == OT_INTEGER) [[likely]]
            {
                SQInteger a = _integer(o1), b = _integer(o2);
                // Handled ahead of the others because its result is an integer, while they give a
                // boolean.
                if (arg3 == CMP_3W)
                {
                    TARGET = (SQInteger)(a == b ? 0 : (a < b ? -1 : 1));
                    DISPATCH();
                }
                bool r = false;
                switch (arg3)
                {
                case CMP_G:
                    r = a > b;
                    break;
                case CMP_GE:
                    r = a >= b;
                    break;
                case CMP_L:
                    r = a < b;
                    break;
                case CMP_LE:
                    r = a <= b;
                    break;
                }
                TARGET = SQObjectPtr(r);
            }
            else
            {
                SQObjectPtr r;
                _GUARD(CMP_OP((CmpOP)arg3, o1, o2, r));
                TARGET = r;
            }
            DISPATCH();
        }
        case _OP_EXISTS:
        L_OP_EXISTS:
            TARGET = SQObjectPtr(ObjExists(this, STK(arg1), STK(arg2)));
            DISPATCH();
        case _OP_INSTANCEOF:
        L_OP_INSTANCEOF:
            // The right side has to be a class, else it is an error; a left side that is not an
            // instance just gives false.
            if (sqtype(STK(arg1)) != OT_CLASS)
            {
                Raise_Error("cannot apply instanceof between a %s and a %s", GetTypeName(STK(arg1)),
                            GetTypeName(STK(arg2)));
                SQ_THROW();
            }
            TARGET = SQObjectPtr(sqtype(STK(arg2)) == OT_INSTANCE
                                     ? _instance(STK(arg2))->InstanceOf(_class(STK(arg1)))
                                     : false);
            DISPATCH();
        case _OP_AND:
        L_OP_AND:
            // A false left operand is itself the result, and the jump skips the code of the right
            // one. Otherwise that code runs next and supplies the result.
            if (IsFalse(STK(arg2)))
            {
                TARGET = STK(arg2);
                ip += (sarg1);
            }
            DISPATCH();
        case _OP_OR:
        L_OP_OR:
            // The mirror image: a true left operand is the result and the right one is not
            // evaluated.
            if (!IsFalse(STK(arg2)))
            {
                TARGET = STK(arg2);
                ip += (sarg1);
            }
            DISPATCH();
        case _OP_NEG:
        L_OP_NEG:
        {
            SQObjectPtr r;
            _GUARD(NEG_OP(r, STK(arg1)));
            TARGET = r;
            DISPATCH();
        }
        case _OP_NOT:
        L_OP_NOT:
            TARGET = SQObjectPtr(IsFalse(STK(arg1)));
            DISPATCH();
        case _OP_BWNOT:
        L_OP_BWNOT:
            if (sqtype(STK(arg1)) == OT_INTEGER)
            {
                SQInteger t = _integer(STK(arg1));
                TARGET = SQInteger(~t);
                DISPATCH();
            }
            Raise_Error("attempt to perform a bitwise op on a %s", GetTypeName(STK(arg1)));
            SQ_THROW();
        case _OP_CLOSURE:
        L_OP_CLOSURE:
        {
            SQClosure* c = _closure(ci->_closure);
            SQFunctionProto* fp = c->_function;
            SQObjectPtr r;
            _GUARD(CLOSURE_OP(r, _funcproto(fp->_functions[arg1])));
            TARGET = r;
            DISPATCH();
        }
        case _OP_YIELD:
        L_OP_YIELD:
        {
            SQGenerator* const gen = ci->_generator;
            // The short way is for a yield to a script function in the same run. Root frames have
            // to leave through outres, frames with traps must move them, and a debug hook wants
            // its event, so these take the steps below.
            if (gen && gen->_state == eRunning && !ci->_root && !ci->_etraps && !_debughook)
            {
                ip = YieldToScript(gen, ip);
                stk = _stackvals + _stackbase;
                DISPATCH();
            }
            SQObjectPtr val;
            if (ci->_generator)
            {
                // Copied and not moved, since the slot may be a local that the saved frame still
                // needs.
                if (arg0 != 0xFF)
                    val = STK(arg1);
                if (_openouters)
                    CloseOuters(_stackbase);
                _GUARD(ci->_generator->YieldInline(this));
                // The traps have gone into the generator together with the frame. ci still tells
                // how many, because the frame has not been left yet.
                traps -= ci->_etraps;
            }
            else
            {
                Raise_Error("trying to yield a '%s',only genenerator can be yielded",
                            GetTypeName(ci->_closure));
                SQ_THROW();
            }
            {
                // These come from the frame's call info and have to be read before the frame is
                // left, when ci moves on to the caller.
                bool isroot = ci->_root;
                SQInteger callerbase = _stackbase - ci->_prevstkbase;
                SQInteger target = ci->_target;
                if (_debughook)
                    CallDebugHook('r');
                ci->_generator = nullptr;
                LeaveFrameFast();
                // the frame is gone: the generator no longer holds itself (this may free it)
                gen->DropRunning();
                if (isroot)
                {
                    outres = std::move(val);
                    return true;
                }
                if (target != -1)
                    _stackvals[callerbase + target] = std::move(val);
            }
            RELOAD();
            DISPATCH();
        }
        case _OP_RESUME:
        L_OP_RESUME:
            if (sqtype(STK(arg1)) != OT_GENERATOR)
            {
                Raise_Error("trying to resume a '%s',only genenerator can be resumed",
                            GetTypeName(STK(arg1)));
                SQ_THROW();
            }
            {
                SQObjectPtr g = STK(arg1);
                _GUARD(_generator(g)->Resume(this, TARGET));
            }
            // ci is the generator's frame by now, so these are the traps it has just brought back
            // to the VM.
            traps += ci->_etraps;
            RELOAD();
            DISPATCH();
        case _OP_FOREACH:
        L_OP_FOREACH:
        {
            if (sqtype(STK(arg0)) == OT_ARRAY &&
                (sqtype(STK(arg2 + 2)) == OT_NULL || sqtype(STK(arg2 + 2)) == OT_INTEGER))
            {
                // arrays step here: key, value (weak references resolved) and the next position
                SQArray* arr = _array(STK(arg0));
                SQObjectPtr& itr = STK(arg2 + 2);
                const SQInteger idx = sqtype(itr) == OT_NULL ? 0 : _integer(itr);
                if (idx < 0 || idx >= arr->Size())
                {
                    // The array's size is read anew at each step, so a loop whose body shortens
                    // the array ends at the new size.
                    ip += sarg1;
                    DISPATCH();
                }
                const SQObjectPtr& v = arr->_values[idx];
                STK(arg2) = idx;
                if (sqtype(v) == OT_WEAKREF)
                    STK(arg2 + 1) = SQObjectPtr(_weakref(v)->_obj);
                else
                    STK(arg2 + 1) = v;
                itr = idx + 1;
                // Steps over the postforeach, which matters for generators alone.
                ip += 1;
                DISPATCH();
            }
            if (sqtype(STK(arg0)) == OT_GENERATOR && _generator(STK(arg0))->_state == eSuspended)
            {
                // resume a suspended generator directly: key counts the steps, its next value lands in arg2 +
                // 1
                SQObjectPtr& itr = STK(arg2 + 2);
                const SQInteger idx = sqtype(itr) == OT_INTEGER ? _integer(itr) + 1 : 0;
                STK(arg2) = idx;
                itr = idx;
                // the loop's hidden container slot keeps the generator alive meanwhile
                _GUARD(_generator(STK(arg0))->ResumeInline(this, arg2 + 1));
                traps += ci->_etraps;
                RELOAD();
                DISPATCH();
            }
            int tojump;
            SQInteger css = _callsstacksize;
            _GUARD(FOREACH_OP(STK(arg0), STK(arg2), STK(arg2 + 1), STK(arg2 + 2), arg2, sarg1, tojump));
            if (_callsstacksize > css) // a generator was resumed: its traps belong to this run
                traps += ci->_etraps;
            // Reads the position stored before the call, or that of the generator's frame if one
            // was entered; tojump counts from there and is 0 in the generator case.
            RELOAD();
            ip += tojump;
            DISPATCH();
        }
        case _OP_POSTFOREACH:
        L_OP_POSTFOREACH:
            // Runs after each step of a generator. If it ended instead of yielding, the loop is
            // left without running its body. The distance is the one the foreach uses, counted
            // from one instruction earlier, hence the 1 taken off.
            if (sqtype(STK(arg0)) == OT_GENERATOR && _generator(STK(arg0))->_state == eDead)
                ip += (sarg1 - 1);
            DISPATCH();
        case _OP_CLONE:
        L_OP_CLONE:
        {
            SQObjectPtr r;
            _GUARD(Clone(STK(arg1), r));
            TARGET = r;
            DISPATCH();
        }
        case _OP_TYPEOF:
        L_OP_TYPEOF:
        {
            SQObjectPtr r;
            _GUARD(TypeOf(STK(arg1), r));
            TARGET = r;
            DISPATCH();
        }
        case _OP_PUSHTRAP:
        L_OP_PUSHTRAP:
        {
            // Records what a catch needs: the frame's top and base, the handler's address relative
            // to the next instruction, and the slot for the error. It is counted for the run and
            // for the frame, so that unwinding knows which frame can catch and the run knows
            // whether any can.
            SQExceptionTrap t;
            t._stacksize = _top;
            t._stackbase = _stackbase;
            t._ip = ip + arg1;
            t._extarget = arg0;
            _etraps.push_back(t);
            traps++;
            ci->_etraps++;
            DISPATCH();
        }
        case _OP_POPTRAP:
        L_OP_POPTRAP:
            // Several traps go at once when control leaves nested try blocks in one step. Both
            // counts follow the stack of traps.
            for (SQInteger i = 0; i < arg0; i++)
            {
                _etraps.pop_back();
                traps--;
                ci->_etraps--;
            }
            DISPATCH();
        case _OP_THROW:
        L_OP_THROW:
            // arg0 is a source here: the slot holds the value that is thrown.
            Raise_Error(TARGET);
            SQ_THROW();
        case _OP_NEWSLOTA:
        L_OP_NEWSLOTA:
        {
            SQObjectPtr attrs;
            // The attributes, if the flag announces any, lie in the slot just below the key.
            if (arg0 & NEW_SLOT_ATTRIBUTES_FLAG)
                attrs = STK(arg2 - 1);
            _GUARD(NewSlotA(STK(arg1), STK(arg2), STK(arg3), attrs,
                            (arg0 & NEW_SLOT_STATIC_FLAG) ? true : false, false));
            DISPATCH();
        }
        case _OP_GETBASE:
        L_OP_GETBASE:
        {
            SQClosure* clo = _closure(ci->_closure);
            if (clo->_base)
                TARGET = clo->_base;
            else
                TARGET.Null();
            DISPATCH();
        }
        case _OP_CLOSE:
        L_OP_CLOSE:
            // Ends a block: captured variables from slot arg1 upwards take their own copies. A
            // closure made in one pass of a loop thus keeps its variable when the next pass uses
            // the slot again.
            if (_openouters && _openouters->_idx >= _stackbase + arg1)
                CloseOuters(_stackbase + arg1);
            DISPATCH();
        // calls copying this themselves: the copy, then the call as usual
        case _OP_CALLT:
        L_OP_CALLT:
            STK(arg2) = STK(0);
            goto L_OP_CALL;
        case _OP_TAILCALLT:
        L_OP_TAILCALLT:
            STK(arg2) = STK(0);
            goto L_OP_TAILCALL;
        default:
        L_BADOP:
            Raise_Error("internal vm error: invalid opcode");
            SQ_THROW();
        }
    }

// Errors of the run arrive here with their text or object in _lasterror. Frames are dropped from
// the top until one with a trap is found, which goes on at its handler, or until the root frame is
// gone and the run fails.
exception_trap:
{
    // Kept in a local because the error handler, the debug hook and the release of objects during
    // unwinding can all run code that sets _lasterror again.
    SQObjectPtr currerror = _lasterror;
    SQInteger last_top = _top;
    // The handler is called before any frame is dropped, so it can still examine the calls that
    // led to the error. An error that a trap of this run will catch is not reported, unless the
    // state asks for all exceptions.
    if (_ss->_notifyallexceptions || (!traps && raiseerror))
        CallErrorHandler(currerror);
    while (ci)
    {
        if (ci->_etraps > 0)
        {
            SQExceptionTrap& et = _etraps.back();
            ci->_ip = et._ip;
            _top = et._stacksize;
            _stackbase = et._stackbase;
            // The handler's frame is current again at this point, so the slot number is relative
            // to the restored base.
            _stackvals[_stackbase + et._extarget] = currerror;
            _etraps.pop_back();
            traps--;
            ci->_etraps--;
            if (last_top >= _stacksize)
                last_top = _stacksize - 1;
            // Values of the abandoned expression and of dropped frames may still lie above the
            // restored top. They are cleared down to it, which keeps the slots above the top null.
            while (last_top >= _top)
                _stackvals[last_top--].Null();
            goto exception_restore;
        }
        else if (_debughook)
        {
            if (sqtype(ci->_closure) == OT_CLOSURE)
                CallDebugHook('r');
        }
        if (SQGenerator* g = ci->_generator)
        {
            // the frame no longer refers to it (Kill may free it)
            ci->_generator = nullptr;
            // An error that leaves a generator's frame ends that generator; its frame is gone and
            // cannot be resumed.
            g->Kill();
        }
        // Read before the frame is left, because ci points at the caller afterwards. The root
        // frame is removed as well, but nothing below it, since those frames belong to an outer
        // run.
        bool mustbreak = ci && ci->_root;
        LeaveFrame();
        if (mustbreak)
            break;
    }
    // Written back so that the caller of Execute sees the error that ended the run and not one
    // raised while unwinding.
    _lasterror = currerror;
    return false;
}
}

// ---------------------------------------------------------------------------------------------

SQInteger sq_aux_invalidtype(HSQUIRRELVM v, SQObjectType type)
{
    // The name of the type makes up the message, and the result of sq_throwerror is handed back,
    // so a caller can return it as its own result.
    char buf[128];
    snprintf(buf, sizeof(buf), "unexpected type %s", SQTypeName(type));
    return sq_throwerror(v, buf);
}
