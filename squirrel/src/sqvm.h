// The virtual machine (one per thread) and its instruction set.
#pragma once

#include "sqcore.h"

enum SQOpcode
{
    _OP_LINE,
    _OP_LOAD,
    _OP_LOADINT,
    _OP_LOADFLOAT,
    _OP_DLOAD,
    _OP_TAILCALL,
    _OP_CALL,
    _OP_PREPCALL,
    _OP_PREPCALLK,
    _OP_GETK,
    _OP_MOVE,
    _OP_NEWSLOT,
    _OP_DELETE,
    _OP_SET,
    _OP_GET,
    _OP_EQ,
    _OP_NE,
    _OP_ADD,
    _OP_SUB,
    _OP_MUL,
    _OP_DIV,
    _OP_MOD,
    _OP_BITW,
    _OP_RETURN,
    _OP_LOADNULLS,
    _OP_LOADROOT,
    _OP_LOADBOOL,
    _OP_DMOVE,
    _OP_JMP,
    _OP_JCMP,
    _OP_JZ,
    _OP_SETOUTER,
    _OP_GETOUTER,
    _OP_NEWOBJ,
    _OP_APPENDARRAY,
    _OP_COMPARITH,
    _OP_INC,
    _OP_INCL,
    _OP_PINC,
    _OP_PINCL,
    _OP_CMP,
    _OP_EXISTS,
    _OP_INSTANCEOF,
    _OP_AND,
    _OP_OR,
    _OP_NEG,
    _OP_NOT,
    _OP_BWNOT,
    _OP_CLOSURE,
    _OP_YIELD,
    _OP_RESUME,
    _OP_FOREACH,
    _OP_POSTFOREACH,
    _OP_CLONE,
    _OP_TYPEOF,
    _OP_PUSHTRAP,
    _OP_POPTRAP,
    _OP_THROW,
    _OP_NEWSLOTA,
    _OP_GETBASE,
    _OP_CLOSE,
    _OP_JNZ,
    // integer immediate forms: the right operand is sarg1 (JCMPI: the signed byte arg2)
    _OP_ADDI,
    _OP_SUBI,
    _OP_MULI,
    _OP_MODI,
    _OP_BITWI,
    _OP_CMPI,
    _OP_JCMPI,
    // CMPI fused with the JZ that follows it; the JZ stays in place and carries the jump
    _OP_JCMPIW,
    // SET with a literal key (arg1); the object is arg2, the value arg3
    _OP_SETK,
    // arg0 = (arg2 is null), negated when arg3 is 1
    _OP_EQNULL,
    // jump by arg1 when (arg0 is null) equals arg2 (an EQNULL fused with the JZ testing it)
    _OP_JNULL,
    // RETURN of a named local in a function that makes closures, which may have captured it
    _OP_RETURNL,
    // compound assignment to an outer: arg0 = outer[arg1] (arg3: '+', '-', '*', '/', '%') arg2, stored back
    _OP_ARITHOUTER,
    // CALL and TAILCALL that first copy this (slot 0) into the call's first slot (arg2): a MOVE fused
    _OP_CALLT,
    _OP_TAILCALLT,
};

enum BitWiseOP
{
    BW_AND = 0,
    BW_OR = 2,
    BW_XOR = 3,
    BW_SHIFTL = 4,
    BW_SHIFTR = 5,
    BW_USHIFTR = 6
};

enum CmpOP
{
    CMP_G = 0,
    CMP_GE = 2,
    CMP_L = 3,
    CMP_LE = 4,
    CMP_3W = 5
};

// set in the comparison of JCMP, JCMPI and JCMPIW: the jump is taken when the comparison holds (a loop's
// test at its bottom) instead of when it does not
#define CMP_JUMP_IF_HOLDS 0x08

enum NewObjectType
{
    NOT_TABLE = 0,
    NOT_ARRAY = 1,
    NOT_CLASS = 2
};

enum AppendArrayType
{
    AAT_STACK = 0,
    AAT_LITERAL = 1,
    AAT_INT = 2,
    AAT_FLOAT = 3,
    AAT_BOOL = 4
};

#define NEW_SLOT_ATTRIBUTES_FLAG 0x01
#define NEW_SLOT_STATIC_FLAG 0x02

#define MAX_NATIVE_CALLS 100
#define MIN_STACK_OVERHEAD 15
#define SQ_MAX_STACK_SIZE (16 * 1024 * 1024)
#define SQ_SUSPEND_FLAG (-666)
#define DONT_FALL_BACK 666

#define GET_FLAG_RAW 0x00000001
#define GET_FLAG_DO_NOT_RAISE_ERROR 0x00000002

struct SQVM : public SQCollectable
{
    enum ExecutionType
    {
        ET_CALL,
        ET_RESUME_GENERATOR,
        ET_RESUME_VM,
        ET_RESUME_THROW_VM
    };

    SQObjectPtr* _stackvals = nullptr; // stack storage
    void* _stackmem = nullptr;         // the mapping that holds it
    SQInteger _stacksize = 0;
    SQInteger _top = 0;
    SQInteger _stackbase = 0;
    SQOuter* _openouters = nullptr;
    SQObjectPtr _roottable;
    SQObjectPtr _lasterror;
    SQObjectPtr _errorhandler;
    bool _debughook = false;
    SQDEBUGHOOK _debughook_native = nullptr;
    SQObjectPtr _debughook_closure;
    SQObjectPtr temp_reg;
    SQObjectPtr _lastgen;
    std::vector<SQCallInfo> _callsstack;
    SQInteger _callsstacksize = 0;
    SQInteger _callsstackcap = 0; // _callsstack.size()
    SQCallInfo* ci = nullptr;
    std::vector<SQExceptionTrap> _etraps;
    SQInteger _nnativecalls = 0;
    SQInteger _nmetamethodscall = 0;
    bool _suspended = false;
    bool _suspended_root = false;
    SQInteger _suspended_target = -1;
    SQInteger _suspended_traps = 0;
    SQUserPointer _foreignptr = nullptr;
    SQRELEASEHOOK _releasehook = nullptr;
    SQSharedState* _ss = nullptr;
    bool _insidedebughook = false;

    SQVM(SQSharedState* ss);
    ~SQVM() override;
    bool Init(SQVM* friendvm, SQInteger stacksize);
    void ReleaseNow() override;
    void Mark(SQGCMarker& m) override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_THREAD; }

    void GrowStack(SQInteger needed);
    SQObjectPtr& GetAt(SQInteger n) { return _stackvals[n]; }
    SQObjectPtr& GetUp(SQInteger n) { return _stackvals[_top + n]; }
    SQObjectPtr& Top() { return _stackvals[_top - 1]; }
    SQObjectPtr& PopGet() { return _stackvals[--_top]; }
    void Push(const SQObjectPtr& o)
    {
        if (_top >= _stacksize)
            GrowStack(1);
        _stackvals[_top++] = o;
    }
    void Pop() { _stackvals[--_top].Null(); }
    void Pop(SQInteger n)
    {
        for (SQInteger i = 0; i < n; i++)
            _stackvals[--_top].Null();
    }
    void Remove(SQInteger n);
    SQObjectPtr& StackAt(SQInteger idx) // API index
    {
        return idx >= 0 ? _stackvals[_stackbase + idx - 1] : _stackvals[_top + idx];
    }

    bool Execute(SQObjectPtr& func, SQInteger nargs, SQInteger stackbase, SQObjectPtr& outres,
                 SQBool raiseerror, ExecutionType et = ET_CALL) noexcept;
    bool TailCall(SQClosure* closure, SQInteger firstparam, SQInteger nparams);
    bool StartCall(SQClosure* closure, SQInteger target, SQInteger nargs, SQInteger stackbase, bool tailcall);
    // inlined frame entry for a plain closure call; false (nothing changed) when StartCall is needed
    bool EnterPlainCall(const SQObjectPtr& closure, SQInteger target, SQInteger nargs, SQInteger newbase);
    bool CallNative(SQNativeClosure* nclosure, SQInteger nargs, SQInteger newbase, SQObjectPtr& retval,
                    SQInt32 target, bool& suspend);
    bool Call(SQObjectPtr& closure, SQInteger nparams, SQInteger stackbase, SQObjectPtr& outres,
              SQBool raiseerror);
    bool CallMetaMethod(SQObjectPtr& closure, SQMetaMethod mm, SQInteger nparams, SQObjectPtr& outres);
    bool EnterFrame(SQInteger newbase, SQInteger newtop, bool tailcall);
    void LeaveFrame();
    // inlined bodies of the two above for the call paths of the interpreter loop
    bool EnterFrameFast(SQInteger newbase, SQInteger newtop, bool tailcall);
    // hascaller: the frame is known not to be the bottom one; inframe: _top is a script frame's top,
    // which always leaves room below the stack's end
    void LeaveFrameFast(bool hascaller = false, bool inframe = false);
    bool GrowCallStack();
    bool EnterFrameSlow(SQInteger newbase, SQInteger newtop, bool tailcall);
    bool Return(SQInteger _arg0, SQInteger _arg1, SQObjectPtr& retval);
    const SQInstruction* YieldToScript(SQGenerator* gen, const SQInstruction* ip);

    bool Get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, SQUnsignedInteger getflags,
             SQInteger selfidx);
    int FallBackGet(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest);
    bool InvokeDefaultDelegate(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest);
    bool Set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, SQInteger selfidx);
    int FallBackSet(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val);
    bool NewSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic);
    bool NewSlotA(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val,
                  const SQObjectPtr& attrs, bool bstatic, bool raw);
    bool DeleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& res);
    bool Clone(const SQObjectPtr& self, SQObjectPtr& target);
    bool ObjCmp(const SQObjectPtr& o1, const SQObjectPtr& o2, SQInteger& res);
    bool StringCat(const SQObjectPtr& str, const SQObjectPtr& obj, SQObjectPtr& dest);
    // str += obj for a string in str, growing it in place when nothing else refers to it
    bool StringAppend(SQObjectPtr& str, const SQObjectPtr& obj);
    static bool IsEqual(const SQObjectPtr& o1, const SQObjectPtr& o2, bool& res);
    bool ToString(const SQObjectPtr& o, SQObjectPtr& res);
    SQString* PrintObjVal(const SQObjectPtr& o);
    bool TypeOf(const SQObjectPtr& obj1, SQObjectPtr& dest);

    void Raise_Error(const SQChar* s, ...);
    void Raise_Error(const SQObjectPtr& desc);
    void Raise_IdxError(const SQObjectPtr& o);
    void Raise_CompareError(const SQObject& o1, const SQObject& o2);
    void Raise_ParamTypeError(SQInteger nparam, SQInteger typemask, SQInteger type);
    void CallErrorHandler(SQObjectPtr& e);
    void CallDebugHook(SQInteger type, SQInteger forcedline = 0);

    bool ArithMetaMethod(SQInteger op, const SQObjectPtr& o1, const SQObjectPtr& o2, SQObjectPtr& dest);
    bool ARITH_OP(SQUnsignedInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2);
    bool BW_OP(SQUnsignedInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2);
    bool NEG_OP(SQObjectPtr& trg, const SQObjectPtr& o1);
    bool CMP_OP(CmpOP op, const SQObjectPtr& o1, const SQObjectPtr& o2, SQObjectPtr& res);
    bool CLOSURE_OP(SQObjectPtr& target, SQFunctionProto* func);
    bool CLASS_OP(SQObjectPtr& target, SQInteger base, SQInteger attrs);
    bool FOREACH_OP(SQObjectPtr& o1, SQObjectPtr& o2, SQObjectPtr& o3, SQObjectPtr& o4, SQInteger arg_2,
                    int exitpos, int& jump);
    bool DerefInc(SQInteger op, SQObjectPtr& target, SQObjectPtr& self, SQObjectPtr& key, SQObjectPtr& incr,
                  bool postfix, SQInteger arg0);
    bool PLOCAL_INC(SQInteger op, SQObjectPtr& target, SQObjectPtr& a, SQObjectPtr& incr);
    // charges work to the host budget (see sq_setinstructionlimit); false with an error when exhausted
    bool ChargeBudget(SQInteger units)
    {
        if (_ss->_instrlimit > 0 && (_ss->_instrbudget -= units) < 0)
        {
            Raise_Error("instruction limit exceeded");
            return false;
        }
        return true;
    }

    void FindOuter(SQObjectPtr& target, SQInteger stackidx);
    void CloseOuters(SQInteger stackidx);
    void RelocateOuters();

    SQInteger Cmp(); // helper
    void ClearStack(SQInteger last_top);
};

inline SQObjectPtr& stack_get(HSQUIRRELVM v, SQInteger idx)
{
    return v->StackAt(idx);
}

#define sq_aux_paramscheck(v, count)                                                                         \
    {                                                                                                        \
        if (sq_gettop(v) < count)                                                                            \
        {                                                                                                    \
            v->Raise_Error("not enough params in the stack");                                                \
            return SQ_ERROR;                                                                                 \
        }                                                                                                    \
    }

SQInteger sq_aux_invalidtype(HSQUIRRELVM v, SQObjectType type);
