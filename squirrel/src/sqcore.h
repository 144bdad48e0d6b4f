// Internal object model of the script VM: values, heap objects, shared state.
#pragma once

#include "squirrel.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

struct SQSharedState;
struct SQCollectable;

const char* SQTypeName(SQObjectType t);

// ---------------------------------------------------------------------------------------------
// Small blocks: heap objects come and go by the million, so blocks of up to 4 KB are kept on
// per-thread free lists of bounded depth instead of going back to malloc each time. A block may be
// freed with a smaller size than it was allocated with, never a larger one.

void* SQAllocSmall(size_t size);
void SQFreeSmall(void* p, size_t size);
// the bytes of the size class a block of size bytes comes from (size itself past the classes): a block
// asked for with that many bytes may be used up to its end
size_t SQSmallBlockBytes(size_t size);
constexpr size_t SQ_SMALL_BLOCK_MAX = 4096; // larger ones go to malloc
// asks for huge pages under the 2 MB stretches of a large block
void SQAdviseHuge(void* p, size_t size);
// Blocks of any size, for the big arrays of tables and the string table: freed with the size they were
// allocated (or last reallocated) with; reallocation moves the bytes, not the objects.
void* SQAllocLarge(size_t size);
void* SQReallocLarge(void* p, size_t oldsize, size_t newsize);
void SQFreeLarge(void* p, size_t size);

// ---------------------------------------------------------------------------------------------
// Reference counting

struct SQRefCounted
{
    SQUnsignedInteger _uiRef = 0;
    SQWeakRef* _weakref = nullptr;
    // the destructor is virtual, so delete passes the size of the object's own type
    static void* operator new(size_t size) { return SQAllocSmall(size); }
    static void* operator new(size_t, void* where) { return where; }
    static void operator delete(void* p, size_t size) { SQFreeSmall(p, size); }
    virtual ~SQRefCounted();
    SQWeakRef* GetWeakRef(SQObjectType type);
    virtual void Release() = 0;
};

#define SQ_ADDREF(t, v)                                                                                      \
    if (ISREFCOUNTED(t))                                                                                     \
    {                                                                                                        \
        (v).pRefCounted->_uiRef++;                                                                           \
    }
// freeing is the rarer outcome: the call stays off the straight path
#define SQ_RELEASE(t, v)                                                                                     \
    if (ISREFCOUNTED(t) && __builtin_expect(--(v).pRefCounted->_uiRef == 0, 0))                              \
    {                                                                                                        \
        (v).pRefCounted->Release();                                                                          \
    }

#define SQ_INLINE inline __attribute__((always_inline))

struct SQObjectPtr : public SQObject
{
    SQ_INLINE SQObjectPtr()
    {
        _type = OT_NULL;
        _unVal.raw = 0;
    }
    SQ_INLINE SQObjectPtr(const SQObjectPtr& o)
    {
        _type = o._type;
        _unVal = o._unVal;
        SQ_ADDREF(_type, _unVal);
    }
    SQ_INLINE SQObjectPtr(const SQObject& o)
    {
        _type = o._type;
        _unVal = o._unVal;
        SQ_ADDREF(_type, _unVal);
    }
    SQ_INLINE SQObjectPtr(SQObjectPtr&& o) noexcept
    {
        _type = o._type;
        _unVal = o._unVal;
        o._type = OT_NULL;
        o._unVal.raw = 0;
    }
#define SQ_PTRCTOR(T, OTT, field)                                                                            \
    SQObjectPtr(T* x)                                                                                        \
    {                                                                                                        \
        _unVal.raw = 0;                                                                                      \
        _type = OTT;                                                                                         \
        _unVal.field = x;                                                                                    \
        if (x)                                                                                               \
            _unVal.pRefCounted->_uiRef++;                                                                    \
        else                                                                                                 \
            _type = OT_NULL;                                                                                 \
    }
    SQ_PTRCTOR(SQTable, OT_TABLE, pTable)
    SQ_PTRCTOR(SQArray, OT_ARRAY, pArray)
    SQ_PTRCTOR(SQClosure, OT_CLOSURE, pClosure)
    SQ_PTRCTOR(SQNativeClosure, OT_NATIVECLOSURE, pNativeClosure)
    SQ_PTRCTOR(SQGenerator, OT_GENERATOR, pGenerator)
    SQ_PTRCTOR(SQString, OT_STRING, pString)
    SQ_PTRCTOR(SQUserData, OT_USERDATA, pUserData)
    SQ_PTRCTOR(SQFunctionProto, OT_FUNCPROTO, pFunctionProto)
    SQ_PTRCTOR(SQVM, OT_THREAD, pThread)
    SQ_PTRCTOR(SQClass, OT_CLASS, pClass)
    SQ_PTRCTOR(SQInstance, OT_INSTANCE, pInstance)
    SQ_PTRCTOR(SQWeakRef, OT_WEAKREF, pWeakRef)
    SQ_PTRCTOR(SQOuter, OT_OUTER, pOuter)
#undef SQ_PTRCTOR
    SQ_INLINE SQObjectPtr(SQInteger n)
    {
        _type = OT_INTEGER;
        _unVal.raw = 0;
        _unVal.nInteger = n;
    }
    SQObjectPtr(int n) : SQObjectPtr((SQInteger)n) {}
    SQ_INLINE SQObjectPtr(SQFloat f)
    {
        _type = OT_FLOAT;
        _unVal.raw = 0;
        _unVal.fFloat = f;
    }
    SQ_INLINE explicit SQObjectPtr(bool b)
    {
        _type = OT_BOOL;
        _unVal.raw = 0;
        _unVal.nInteger = b ? 1 : 0;
    }
    SQObjectPtr(SQUserPointer p)
    {
        _type = OT_USERPOINTER;
        _unVal.raw = 0;
        _unVal.pUserPointer = p;
    }
    SQ_INLINE ~SQObjectPtr()
    {
        SQ_RELEASE(_type, _unVal);
    }
    SQ_INLINE SQObjectPtr& operator=(const SQObjectPtr& o)
    {
        return *this = static_cast<const SQObject&>(o);
    }
    SQ_INLINE SQObjectPtr& operator=(const SQObject& o)
    {
        SQObjectType tOld = _type;
        SQObjectValue vOld = _unVal;
        _type = o._type;
        _unVal = o._unVal;
        SQ_ADDREF(_type, _unVal);
        SQ_RELEASE(tOld, vOld);
        return *this;
    }
    SQ_INLINE SQObjectPtr& operator=(SQObjectPtr&& o) noexcept
    {
        if (this != &o)
        {
            SQObjectType tOld = _type;
            SQObjectValue vOld = _unVal;
            _type = o._type;
            _unVal = o._unVal;
            o._type = OT_NULL;
            o._unVal.raw = 0;
            SQ_RELEASE(tOld, vOld);
        }
        return *this;
    }
    SQ_INLINE SQObjectPtr& operator=(SQInteger n)
    {
        // numbers mostly overwrite numbers: the release stays off the straight path
        if (ISREFCOUNTED(_type)) [[unlikely]]
        {
            SQ_RELEASE(_type, _unVal);
        }
        _type = OT_INTEGER;
        _unVal.raw = 0;
        _unVal.nInteger = n;
        return *this;
    }
    SQ_INLINE SQObjectPtr& operator=(SQFloat f)
    {
        // numbers mostly overwrite numbers: the release stays off the straight path
        if (ISREFCOUNTED(_type)) [[unlikely]]
        {
            SQ_RELEASE(_type, _unVal);
        }
        _type = OT_FLOAT;
        _unVal.raw = 0;
        _unVal.fFloat = f;
        return *this;
    }
    SQ_INLINE void Null()
    {
        SQObjectType tOld = _type;
        SQObjectValue vOld = _unVal;
        _type = OT_NULL;
        _unVal.raw = 0;
        SQ_RELEASE(tOld, vOld);
    }
};

inline SQObjectPtr SQBoolObj(bool b)
{
    return SQObjectPtr(b);
}

#define sqtype(o) ((o)._type)
#define _integer(o) ((o)._unVal.nInteger)
#define _float(o) ((o)._unVal.fFloat)
#define _string(o) ((o)._unVal.pString)
#define _table(o) ((o)._unVal.pTable)
#define _array(o) ((o)._unVal.pArray)
#define _closure(o) ((o)._unVal.pClosure)
#define _nativeclosure(o) ((o)._unVal.pNativeClosure)
#define _generator(o) ((o)._unVal.pGenerator)
#define _userdata(o) ((o)._unVal.pUserData)
#define _userpointer(o) ((o)._unVal.pUserPointer)
#define _thread(o) ((o)._unVal.pThread)
#define _funcproto(o) ((o)._unVal.pFunctionProto)
#define _class(o) ((o)._unVal.pClass)
#define _instance(o) ((o)._unVal.pInstance)
#define _weakref(o) ((o)._unVal.pWeakRef)
#define _outer(o) ((o)._unVal.pOuter)
#define _refcounted(o) ((o)._unVal.pRefCounted)
#define _delegable(o) (static_cast<SQDelegable*>((o)._unVal.pRefCounted))
#define _rawval(o) ((o)._unVal.raw)
#define _stringval(o) (_string(o)->_val)
#define tofloat(o) ((sqtype(o) == OT_INTEGER) ? (SQFloat)_integer(o) : _float(o))
#define tointeger(o) ((sqtype(o) == OT_FLOAT) ? (SQInteger)_float(o) : _integer(o))

inline bool IsFalse(const SQObject& o)
{
    if (o._type & SQOBJECT_CANBEFALSE)
    {
        if (o._type == OT_FLOAT)
            return o._unVal.fFloat == 0.0f;
        return o._unVal.nInteger == 0;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Strings (interned, immutable)

struct SQString : public SQRefCounted
{
    SQSharedState* _ss;
    SQInteger _len;
    SQHash _hash;
    // entry index of the table this name was last found in: most lookups of a name hit the same
    // table (root, a class's members), so it is checked before probing; sits in padding
    mutable uint32_t _hint = 0;
    SQChar _val[1];
    void Release() override;
    static SQString* Create(SQSharedState* ss, const SQChar* s, SQInteger len = -1);
};

// Open addressing with the hash kept beside each pointer: a probe touches only strings whose hash
// matches, so looking up or dropping a string costs no cache misses on unrelated strings.
struct SQStringTable
{
    struct Slot
    {
        SQHash hash;
        SQString* str; // null: empty
    };
    Slot* _slots = nullptr;
    SQInteger _numofslots = 0;
    SQInteger _slotused = 0;
    SQSharedState* _ss = nullptr;
    void Init(SQSharedState* ss);
    ~SQStringTable();
    SQString* Add(const SQChar* s, SQInteger len);
    // Builds a string in place: Reserve hands out room for len bytes, Commit interns what was written
    // there. An already interned equal string is returned instead, and the room is kept for next time.
    SQChar* Reserve(SQInteger len);
    SQString* Commit(SQInteger len);
    SQString* Concat(const SQChar* a, SQInteger la, const SQChar* b, SQInteger lb);
    // s followed by b, for a string nothing else refers to (one reference, no weak one), whose reference
    // the call takes: s itself grows (or moves to a larger block) and is interned again, or is freed for
    // an equal string already interned. Returns the result, to which the caller adds its reference back.
    SQString* Append(SQString* s, const SQChar* b, SQInteger lb);
    void Remove(SQString* s);
    void Resize(SQInteger size);

  private:
    SQString* Find(const SQChar* s, SQInteger len, SQHash hash, SQHash& slot) const;
    SQString* Link(SQString* t, SQInteger len, SQHash hash, SQHash slot);
    // takes s out of the index (false: it is not there), leaving it allocated
    bool Unlink(SQString* s);
    SQString* _spare = nullptr;
    SQInteger _sparecap = 0;
};

SQHash SQHashString(const SQChar* s, SQInteger len);

// ---------------------------------------------------------------------------------------------
// Collectables (take part in cycle collection)

struct SQGCMarker;

struct SQCollectable : public SQRefCounted
{
    SQCollectable* _gcnext = nullptr;
    SQCollectable* _gcprev = nullptr;
    SQSharedState* _sharedstate = nullptr;
    bool _marked = false;
    // a table whose new keys bump the class epoch: the instance default delegate, whose misses the
    // member caches remember (sits in padding)
    bool _epochkeys = false;
    void AddToChain(SQSharedState* ss);
    void RemoveFromChain();
    SQCollectable* _pendingnext = nullptr;
    virtual void Mark(SQGCMarker& m) = 0;
    virtual void Finalize() = 0;
    virtual SQObjectType GetType() = 0;
    // Freeing is queued while another free runs, so long chains of objects never recurse deeply.
    void Release() final;
    virtual void ReleaseNow() = 0;
};

struct SQGCMarker
{
    std::vector<SQCollectable*> stack;
    void MarkObj(const SQObject& o);
    void Push(SQCollectable* c)
    {
        if (c && !c->_marked)
        {
            c->_marked = true;
            stack.push_back(c);
        }
    }
};

struct SQWeakRef : public SQRefCounted
{
    SQObject _obj;
    SQSharedState* _ss;
    void Release() override;
};

inline SQObjectPtr WeakTarget(const SQObjectPtr& o)
{
    if (sqtype(o) == OT_WEAKREF)
        return SQObjectPtr(_weakref(o)->_obj);
    return o;
}

struct SQDelegable : public SQCollectable
{
    SQTable* _delegate = nullptr;
    bool SetDelegate(SQTable* m);
    bool GetMetaMethod(SQVM* v, int mm, SQObjectPtr& res);
};

// ---------------------------------------------------------------------------------------------
// Table: hash index over an insertion-ordered entry list

struct SQTable : public SQDelegable
{
    struct Entry
    {
        SQObjectPtr key;
        SQObjectPtr val;
    };
    // An index slot keeps the low half of its key's hash: probes pass other keys and the index is rebuilt
    // without touching the entries (positions use the low bits only).
    struct Slot
    {
        int32_t idx; // entry index; -1 empty, -2 deleted
        uint32_t hash;
    };
    // Entries in insertion order. Nothing points into the list, so growing it moves its bytes: a large
    // list is remapped rather than copied, and the old and new copies never exist side by side.
    class EntryList
    {
      public:
        EntryList() = default;
        EntryList(const EntryList&) = delete;
        EntryList& operator=(const EntryList&) = delete;
        ~EntryList()
        {
            clear();
            const size_t bytes = _cap * sizeof(Entry);
            if (bytes <= SQ_SMALL_BLOCK_MAX)
                SQFreeSmall(_p, bytes);
            else
                SQFreeLarge(_p, bytes);
        }
        size_t size() const { return _n; }
        Entry* data() const { return _p; }
        Entry* begin() const { return _p; }
        Entry* end() const { return _p + _n; }
        Entry& operator[](size_t i) const { return _p[i]; }
        void reserve(size_t n)
        {
            if (n > _cap)
                Grow(n);
        }
        // key and val may live in the list itself: they are copied before it grows
        void emplace_back(const SQObject& key, const SQObject& val)
        {
            if (_n == _cap)
            {
                SQObjectPtr k(key), v(val);
                Grow(_cap ? _cap * 2 : 1);
                new (&_p[_n]) Entry{std::move(k), std::move(v)};
            }
            else
                new (&_p[_n]) Entry{SQObjectPtr(key), SQObjectPtr(val)};
            _n++;
        }
        void pop_back() { _p[--_n].~Entry(); }
        void resize(size_t n) // shrinks only
        {
            const size_t old = _n;
            _n = n;
            for (size_t i = n; i < old; i++)
                _p[i].~Entry();
        }
        void clear() { resize(0); }
        void swap(EntryList& o)
        {
            std::swap(_p, o._p);
            std::swap(_n, o._n);
            std::swap(_cap, o._cap);
        }

      private:
        void Grow(size_t cap)
        {
            const size_t bytes = cap * sizeof(Entry);
            void* np;
            if (bytes <= SQ_SMALL_BLOCK_MAX) // most tables: straight from the free lists
            {
                np = SQAllocSmall(bytes);
                if (np && _p)
                {
                    memcpy(np, static_cast<const void*>(_p), _n * sizeof(Entry));
                    SQFreeSmall(_p, _cap * sizeof(Entry));
                }
            }
            else
                np = SQReallocLarge(_p, _cap * sizeof(Entry), bytes);
            if (!np)
                throw std::bad_alloc();
            _p = static_cast<Entry*>(np);
            _cap = cap;
        }
        Entry* _p = nullptr;
        size_t _n = 0;
        size_t _cap = 0;
    };
    EntryList _entries;     // deleted entries have a null key
    Slot* _index = nullptr; // open addressing from four entries on
    SQInteger _indexsize = 0;
    // A key's first slot is its hash modulo the largest prime below the index size (probing goes on
    // through the whole index): integer keys hash to themselves, so keys that follow each other sit
    // side by side in the index, and no stride of keys short of a multiple of the prime piles them up.
    uint32_t _homeprime = 0;
    uint64_t _homemagic = 0; // 2^64 / _homeprime rounded up: the remainder by two multiplications
    SQ_INLINE SQHash Home(SQHash h) const
    {
        return (SQHash)(((unsigned __int128)(_homemagic * (uint32_t)h) * _homeprime) >> 64);
    }
    SQInteger _count = 0;
    SQInteger _deleted = 0;

    static SQTable* Create(SQSharedState* ss, SQInteger ninitialsize);
    ~SQTable() override;
    void ReleaseNow() override;
    void Mark(SQGCMarker& m) override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_TABLE; }
    SQTable* Clone();

    SQInteger FindPos(const SQObject& key, SQHash h) const;
    bool Get(const SQObject& key, SQObjectPtr& val) const;
    SQObjectPtr* GetPtr(const SQObject& key) const;
    // GetPtr with the probe loop inlined for string keys (interned: equal strings are the same object)
    SQ_INLINE SQObjectPtr* GetPtrFast(const SQObject& key) const
    {
        if (key._type != OT_STRING)
            return GetPtr(key);
        const SQString* str = key._unVal.pString;
        const Entry* ents = _entries.data();
        const SQInteger n = (SQInteger)_entries.size();
        const uint32_t hint = str->_hint;
        if ((SQInteger)hint < n && ents[hint].key._unVal.raw == key._unVal.raw &&
            ents[hint].key._type == OT_STRING)
            return const_cast<SQObjectPtr*>(&ents[hint].val);
        if (!_index)
        {
            for (SQInteger i = 0; i < n; i++)
                if (ents[i].key._unVal.raw == key._unVal.raw && ents[i].key._type == OT_STRING)
                {
                    str->_hint = (uint32_t)i;
                    return const_cast<SQObjectPtr*>(&ents[i].val);
                }
            return nullptr;
        }
        const SQHash mask = (SQHash)_indexsize - 1;
        const uint32_t h32 = (uint32_t)str->_hash;
        SQHash p = Home(str->_hash);
        for (;;)
        {
            const Slot sl = _index[p];
            if (sl.idx == -1)
                return nullptr;
            if (sl.hash == h32 && sl.idx >= 0 && ents[sl.idx].key._unVal.raw == key._unVal.raw &&
                ents[sl.idx].key._type == OT_STRING)
            {
                str->_hint = (uint32_t)sl.idx;
                return const_cast<SQObjectPtr*>(&ents[sl.idx].val);
            }
            p = (p + 1) & mask;
        }
    }
    bool Set(const SQObject& key, const SQObject& val); // existing only
    void NewSlot(const SQObject& key, const SQObject& val);
    // NewSlot for a key known to be absent, into a table of at most three entries (no index yet)
    void NewSlotAbsent(const SQObject& key, const SQObject& val)
    {
        assert(!_index && _entries.size() < 3 && _deleted == 0);
        _entries.emplace_back(key, val);
        _count++;
    }
    bool Remove(const SQObject& key);
    SQInteger CountUsed() const { return _count; }
    void Clear();
    // iteration: returns next position (>0) or -1 at the end
    SQInteger Next(SQInteger refpos, SQObjectPtr& outkey, SQObjectPtr& outval) const;
    // a new index of newsize slots, from the old one or (fromentries) from the entries' keys
    void Rehash(SQInteger newsize, bool fromentries);
    void Compact();
};

SQHash SQHashKey(const SQObject& key);
inline bool SQKeyEqual(const SQObject& a, const SQObject& b)
{
    if (a._type != b._type)
        return false;
    return a._unVal.raw == b._unVal.raw;
}

// ---------------------------------------------------------------------------------------------

struct SQArray : public SQCollectable
{
    std::vector<SQObjectPtr> _values;
    static SQArray* Create(SQSharedState* ss, SQInteger nsize);
    void ReleaseNow() override;
    void Mark(SQGCMarker& m) override;
    void Finalize() override { _values.clear(); }
    SQObjectType GetType() override { return OT_ARRAY; }
    SQInteger Size() const { return (SQInteger)_values.size(); }
    bool Get(SQInteger idx, SQObjectPtr& val) const
    {
        if (idx >= 0 && idx < (SQInteger)_values.size())
        {
            val = WeakTarget(_values[idx]);
            return true;
        }
        return false;
    }
    bool Set(SQInteger idx, const SQObject& val)
    {
        if (idx >= 0 && idx < (SQInteger)_values.size())
        {
            _values[idx] = val;
            return true;
        }
        return false;
    }
    SQInteger Next(const SQObject& refpos, SQObjectPtr& outkey, SQObjectPtr& outval);
};

struct SQUserData : public SQDelegable
{
    SQInteger _size = 0;
    SQRELEASEHOOK _hook = nullptr;
    SQUserPointer _typetag = nullptr;
    void* _data = nullptr;
    static SQUserData* Create(SQSharedState* ss, SQInteger size);
    ~SQUserData() override;
    void ReleaseNow() override;
    void Mark(SQGCMarker& m) override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_USERDATA; }
};

// ---------------------------------------------------------------------------------------------
// Functions

struct SQInstruction
{
    SQInt32 _arg1;
    unsigned char op;
    unsigned char _arg0;
    unsigned char _arg2;
    unsigned char _arg3;
    SQInstruction() : _arg1(0), op(0), _arg0(0), _arg2(0), _arg3(0) {}
    SQInstruction(int o, SQInteger a0 = 0, SQInteger a1 = 0, SQInteger a2 = 0, SQInteger a3 = 0)
        : _arg1((SQInt32)a1), op((unsigned char)o), _arg0((unsigned char)a0), _arg2((unsigned char)a2),
          _arg3((unsigned char)a3)
    {
    }
};

enum SQOuterType
{
    otLOCAL = 0,
    otOUTER = 1
};

struct SQOuterVar
{
    SQOuterType _type;
    SQObjectPtr _name;
    SQObjectPtr _src; // stack position (integer) of the local, or index of enclosing outer
};

struct SQLocalVarInfo
{
    SQObjectPtr _name;
    SQUnsignedInteger _start_op = 0;
    SQUnsignedInteger _end_op = 0;
    SQUnsignedInteger _pos = 0;
};

struct SQLineInfo
{
    SQInteger _line;
    SQInteger _op;
};

// What named lookups on instances or classes last resolved to, per literal of a function: the class's
// member index (-1: not a member), valid while no class was made, given a member or finalized since
// (the shared state's class epoch). Two classes, as a method of a base class runs on instances of the
// base and of derived classes alike.
struct SQMemberCache
{
    const SQClass* cls[2] = {nullptr, nullptr};
    SQInteger idx[2] = {0, 0};
    uint64_t epoch = 0;
};

// A function's literals, with the member cache of literal i stored at index -1 - i below them, so a
// running frame reaches both through its one literals pointer.
class SQLiteralBlock
{
  public:
    SQLiteralBlock() = default;
    SQLiteralBlock(const SQLiteralBlock&) = delete;
    SQLiteralBlock& operator=(const SQLiteralBlock&) = delete;
    ~SQLiteralBlock() { Free(); }
    void resize(size_t n)
    {
        Free();
        if (n == 0)
            return;
        void* mem = malloc(n * (sizeof(SQMemberCache) + sizeof(SQObjectPtr)));
        if (!mem)
            return;
        SQMemberCache* caches = static_cast<SQMemberCache*>(mem);
        for (size_t i = 0; i < n; i++)
            new (&caches[i]) SQMemberCache();
        _p = reinterpret_cast<SQObjectPtr*>(caches + n);
        for (size_t i = 0; i < n; i++)
            new (&_p[i]) SQObjectPtr();
        _n = n;
    }
    size_t size() const { return _n; }
    SQObjectPtr* data() const { return _p; }
    SQObjectPtr* begin() const { return _p; }
    SQObjectPtr* end() const { return _p + _n; }
    SQObjectPtr& operator[](size_t i) const { return _p[i]; }
    static SQMemberCache& Cache(SQObjectPtr* literals, SQInteger i)
    {
        return reinterpret_cast<SQMemberCache*>(literals)[-1 - i];
    }

  private:
    void Free()
    {
        if (!_p)
            return;
        for (size_t i = 0; i < _n; i++)
            _p[i].~SQObjectPtr();
        free(reinterpret_cast<SQMemberCache*>(_p) - _n);
        _p = nullptr;
        _n = 0;
    }
    SQObjectPtr* _p = nullptr;
    size_t _n = 0;
};

struct SQFunctionProto : public SQRefCounted
{
    SQSharedState* _ss = nullptr;
    SQObjectPtr _sourcename;
    SQObjectPtr _name;
    std::vector<SQInstruction> _instructions;
    SQLiteralBlock _literals;
    std::vector<SQObjectPtr> _parameters;
    std::vector<SQObjectPtr> _functions;
    std::vector<SQOuterVar> _outervalues;
    std::vector<SQLocalVarInfo> _localvarinfos;
    std::vector<SQLineInfo> _lineinfos;
    std::vector<SQInteger> _defaultparams;
    SQInteger _stacksize = 0;
    bool _bgenerator = false;
    SQInteger _varparams = 0;
    // the number of parameters when a call needs no set-up beyond its frame (no variable arguments, not
    // a generator), -1 otherwise: one test on the call paths
    SQInteger _plainparams = -1;
    void Release() override { delete this; }
    SQInteger GetLine(const SQInstruction* curr) const;
    const SQChar* GetLocal(SQVM* v, SQUnsignedInteger stackbase, SQUnsignedInteger nseq,
                           SQUnsignedInteger nop);
};

struct SQOuter : public SQCollectable
{
    SQObjectPtr* _valptr; // points into the owning stack while open, or at _value when closed
    SQInteger _idx;       // stack index while open
    SQObjectPtr _value;
    SQOuter* _next = nullptr; // open outers list of the owning VM
    static SQOuter* Create(SQSharedState* ss, SQObjectPtr* outer);
    void ReleaseNow() override;
    void Mark(SQGCMarker& m) override { m.MarkObj(_value); }
    void Finalize() override { _value.Null(); }
    SQObjectType GetType() override { return OT_OUTER; }
};

struct SQClosure : public SQCollectable
{
    SQFunctionProto* _function = nullptr; // strong
    SQWeakRef* _env = nullptr;
    SQWeakRef* _root = nullptr;
    SQClass* _base = nullptr;
    SQObjectPtr* _outervalues = nullptr; // Outers() when the function has any
    SQObjectPtr* _defaultparams = nullptr;
    size_t _nouters = 0;
    // the outer values live in the closure's own allocation, right after it
    SQObjectPtr* Outers() { return reinterpret_cast<SQObjectPtr*>(this + 1); }
    static SQClosure* Create(SQSharedState* ss, SQFunctionProto* func, SQWeakRef* root);
    ~SQClosure() override;
    void ReleaseNow() override;
    void Mark(SQGCMarker& m) override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_CLOSURE; }
    SQClosure* Clone();
    void SetRoot(SQWeakRef* r);
    void SetEnv(SQWeakRef* r);
};

struct SQNativeClosure : public SQCollectable
{
    SQFUNCTION _function = nullptr;
    SQObjectPtr _name;
    std::vector<SQObjectPtr> _outervalues;
    std::vector<SQInteger> _typecheck;
    SQInteger _nparamscheck = 0;
    SQWeakRef* _env = nullptr;
    // suspend() or thread.wakeup() with the parameter checks the base library gave it: the call
    // instruction runs these without a native frame (any other checks set later clear the tag)
    enum SwitchKind : unsigned char
    {
        eNoSwitch,
        eSuspend,
        eWakeup
    } _switch = eNoSwitch;
    static SQNativeClosure* Create(SQSharedState* ss, SQFUNCTION func, SQInteger nouters);
    ~SQNativeClosure() override;
    void ReleaseNow() override;
    void Mark(SQGCMarker& m) override;
    void Finalize() override { _outervalues.clear(); }
    SQObjectType GetType() override { return OT_NATIVECLOSURE; }
    SQNativeClosure* Clone();
};

struct SQExceptionTrap
{
    SQInteger _stackbase;
    SQInteger _stacksize;
    const SQInstruction* _ip;
    SQInteger _extarget;
};

struct SQCallInfo
{
    const SQInstruction* _ip = nullptr;
    SQObjectPtr* _literals = nullptr;
    SQObjectPtr _closure;
    SQGenerator* _generator = nullptr;
    SQInt32 _etraps = 0;
    SQInt32 _prevstkbase = 0;
    SQInt32 _prevtop = 0;
    SQInt32 _target = 0;
    SQInt32 _ncalls = 0;
    bool _root = false;
};

enum SQGeneratorState
{
    eRunning,
    eSuspended,
    eDead
};

struct SQGenerator : public SQCollectable
{
    SQObjectPtr _closure;
    // the frame saved while suspended: the first _live values (the whole frame) hold references, then
    // nulls up to a multiple of four; while running, the frame lives on the VM's stack, _live is 0 and
    // the copy is scratch (a yield writes it whole again)
    std::vector<SQObject> _stack;
    SQInteger _live = 0;
    SQInteger _framesize = 0;
    SQCallInfo _ci;
    std::vector<SQExceptionTrap> _etraps;
    // while running (its frame on a VM's stack, which points at it) a generator holds a reference to
    // itself: the script may drop every other one meanwhile. A yield, a return or an error leaving the
    // frame drops it (see DropRunning, Kill and Abandon), last, as it may free the generator.
    SQGeneratorState _state = eRunning;
    static SQGenerator* Create(SQSharedState* ss, SQClosure* closure);
    ~SQGenerator() override { DropSaved(); }
    void ReleaseNow() override;
    void Mark(SQGCMarker& m) override;
    void Finalize() override
    {
        DropSaved();
        _stack.clear();
        _closure.Null();
        // a collection holds a reference of its own while it finalizes (see Abandon)
        if (_state == eRunning)
        {
            _state = eDead;
            _uiRef--;
        }
    }
    SQObjectType GetType() override { return OT_GENERATOR; }
    bool Yield(SQVM* v);
    bool Resume(SQVM* v, SQObjectPtr& dest);
    // the bodies of the two above, inlined into the interpreter loop's yield, resume and foreach (resume's
    // caller has found the generator suspended; its value goes to slot target of the current frame)
    bool YieldInline(SQVM* v);
    bool ResumeInline(SQVM* v, SQInteger target);
    // its frame returned or was unwound by an error
    void Kill()
    {
        const bool running = _state == eRunning;
        _state = eDead;
        DropSaved();
        _stack.clear();
        _closure.Null();
        if (running && --_uiRef == 0)
            Release();
    }
    // its frame yielded and was left
    void DropRunning()
    {
        if (--_uiRef == 0) [[unlikely]]
            Release();
    }
    // the VM running its frame is gone
    void Abandon()
    {
        if (_state == eRunning)
        {
            _state = eDead;
            if (--_uiRef == 0)
                Release();
        }
    }
    void DropSaved()
    {
        const SQInteger n = _live;
        _live = 0;
        for (SQInteger i = 0; i < n; i++)
        {
            SQObject o = _stack[(size_t)i];
            _stack[(size_t)i]._type = OT_NULL;
            _stack[(size_t)i]._unVal.raw = 0;
            SQ_RELEASE(o._type, o._unVal);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Classes

struct SQClassMember
{
    SQObjectPtr val;
    SQObjectPtr attrs;
};

// largest array or string a script may build; keeps hostile scripts from exhausting memory
#define SQ_MAX_CONTAINER_SIZE (1 << 24)
#define SQ_MAX_STRING_SIZE (1 << 28)

#define MEMBER_TYPE_METHOD 0x01000000
#define MEMBER_TYPE_FIELD 0x02000000
#define MEMBER_MAX_COUNT 0x00FFFFFF
#define _ismethod(o) (_integer(o) & MEMBER_TYPE_METHOD)
#define _isfield(o) (_integer(o) & MEMBER_TYPE_FIELD)
#define _make_method_idx(i) ((SQInteger)(MEMBER_TYPE_METHOD | (i)))
#define _make_field_idx(i) ((SQInteger)(MEMBER_TYPE_FIELD | (i)))
#define _member_type(o) (_integer(o) & 0xFF000000)
#define _member_idx(o) (_integer(o) & 0x00FFFFFF)

enum SQMetaMethod
{
    MT_ADD = 0,
    MT_SUB,
    MT_MUL,
    MT_DIV,
    MT_UNM,
    MT_MODULO,
    MT_SET,
    MT_GET,
    MT_TYPEOF,
    MT_NEXTI,
    MT_CMP,
    MT_CALL,
    MT_CLONED,
    MT_NEWSLOT,
    MT_DELSLOT,
    MT_TOSTRING,
    MT_NEWMEMBER,
    MT_INHERITED,
    MT_LAST
};

struct SQClass : public SQCollectable
{
    SQTable* _members = nullptr; // name -> tagged index
    SQClass* _base = nullptr;
    std::vector<SQClassMember> _defaultvalues;
    std::vector<SQClassMember> _methods;
    SQObjectPtr _metamethods[MT_LAST];
    SQObjectPtr _attributes;
    SQUserPointer _typetag = nullptr;
    SQRELEASEHOOK _hook = nullptr;
    bool _locked = false;
    SQInteger _constructoridx = -1;
    SQInteger _udsize = 0;
    static SQClass* Create(SQSharedState* ss, SQClass* base);
    ~SQClass() override;
    void ReleaseNow() override;
    void Mark(SQGCMarker& m) override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_CLASS; }
    bool NewSlot(SQSharedState* ss, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic);
    bool Get(const SQObjectPtr& key, SQObjectPtr& val);
    bool GetConstructor(SQObjectPtr& ctor)
    {
        if (_constructoridx != -1)
        {
            ctor = _methods[_constructoridx].val;
            return true;
        }
        return false;
    }
    bool SetAttributes(const SQObjectPtr& key, const SQObjectPtr& val);
    bool GetAttributes(const SQObjectPtr& key, SQObjectPtr& outval);
    void Lock()
    {
        _locked = true;
        if (_base)
            _base->Lock();
    }
    SQInstance* CreateInstance();
    SQInteger Next(const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval);
};

// Field values of an instance, stored in the same allocation right after it.
struct SQInstanceValues
{
    SQObjectPtr* _p = nullptr;
    SQInteger _n = 0;
    size_t size() const { return (size_t)_n; }
    SQObjectPtr& operator[](size_t i) { return _p[i]; }
    const SQObjectPtr& operator[](size_t i) const { return _p[i]; }
    SQObjectPtr* begin() { return _p; }
    SQObjectPtr* end() { return _p + _n; }
};

struct SQInstance final : public SQDelegable
{
    SQClass* _class = nullptr;
    SQUserPointer _userpointer = nullptr;
    SQRELEASEHOOK _hook = nullptr;
    SQInteger _memsize = 0;
    SQInstanceValues _values;
    void* _uddata = nullptr;
    // the field values (_values._p) from the instance's own address, one dependent load shorter
    SQObjectPtr* Fields() { return reinterpret_cast<SQObjectPtr*>(this + 1); }
    static SQInstance* Create(SQSharedState* ss, SQClass* theclass);
    SQInstance* Clone(SQSharedState* ss);
    ~SQInstance() override;
    void ReleaseNow() override;
    void Mark(SQGCMarker& m) override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_INSTANCE; }
    bool Get(const SQObjectPtr& key, SQObjectPtr& val)
    {
        SQObjectPtr idx;
        if (_class->_members->Get(key, idx))
        {
            if (_isfield(idx))
                val = WeakTarget(_values[_member_idx(idx)]);
            else
                val = WeakTarget(_class->_methods[_member_idx(idx)].val);
            return true;
        }
        return false;
    }
    bool Set(const SQObjectPtr& key, const SQObjectPtr& val)
    {
        SQObjectPtr idx;
        if (_class->_members->Get(key, idx) && _isfield(idx))
        {
            _values[_member_idx(idx)] = val;
            return true;
        }
        return false;
    }
    bool InstanceOf(SQClass* trg);
    bool GetMetaMethod(SQVM* v, int mm, SQObjectPtr& res);
};

// ---------------------------------------------------------------------------------------------
// Shared state (one per VM group)

struct SQRefEntry
{
    SQObjectPtr obj;
    SQUnsignedInteger refs;
};

struct SQSharedState
{
    SQStringTable _stringtable;
    SQCollectable* _gc_chain = nullptr;
    std::vector<SQObjectPtr> _metamethodnames;
    SQTable* _metamethodsmap = nullptr;
    SQObjectPtr _registry;
    SQObjectPtr _consts;
    SQObjectPtr _constructoridx;
    SQObjectPtr _genstatusnames[3]; // generator getstatus() results by SQGeneratorState
    std::vector<SQRefEntry> _refs;
    SQObjectPtr _root_vm;
    SQObjectPtr _table_default_delegate;
    SQObjectPtr _array_default_delegate;
    SQObjectPtr _string_default_delegate;
    SQObjectPtr _number_default_delegate;
    SQObjectPtr _generator_default_delegate;
    SQObjectPtr _closure_default_delegate;
    SQObjectPtr _thread_default_delegate;
    SQObjectPtr _class_default_delegate;
    SQObjectPtr _instance_default_delegate;
    SQObjectPtr _weakref_default_delegate;
    SQCOMPILERERROR _compilererrorhandler = nullptr;
    SQPRINTFUNCTION _printfunc = nullptr;
    SQPRINTFUNCTION _errorfunc = nullptr;
    bool _debuginfo = false;
    bool _notifyallexceptions = false;
    SQUserPointer _foreignptr = nullptr;
    SQRELEASEHOOK _releasehook = nullptr;
    std::vector<SQChar> _scratchpad;
    bool _closing = false;
    SQInteger _execdepth = 0;
    bool _releasing = false;
    SQCollectable* _pending = nullptr;
    SQInteger _instrlimit = 0; // host budget of calls and backward jumps, 0 = none
    SQInteger _instrbudget = 0;
    // member caches hold while this is unchanged: bumped when a class is made (possibly where a freed
    // one was), given a member or finalized
    uint64_t _classepoch = 1;
    void BumpClassEpoch() { _classepoch++; }

    SQSharedState();
    ~SQSharedState();
    void Init();
    SQChar* GetScratchPad(SQInteger size);
    SQInteger CollectGarbage(SQVM* vm, SQObjectPtr* resurrect);
    void MarkRoots(SQGCMarker& m);
    void AddRef(const SQObject& o);
    bool ReleaseRef(const SQObject& o);
    SQUnsignedInteger GetRefCount(const SQObject& o);
    SQString* Str(const SQChar* s, SQInteger len = -1) { return SQString::Create(this, s, len); }
    // The string of a C literal the libraries use over and over, interned once and kept.
    SQString* LiteralStr(const SQChar* lit, SQInteger len)
    {
        for (int i = 0; i < kLiteralSlots; i++)
            if (_literals[i].lit == lit)
                return _string(_literals[i].str);
        SQString* s = Str(lit, len);
        _literals[_nextliteral].lit = lit;
        _literals[_nextliteral].str = s;
        _nextliteral = (_nextliteral + 1) % kLiteralSlots;
        return s;
    }
    static constexpr int kLiteralSlots = 4;
    struct LiteralSlot
    {
        const SQChar* lit = nullptr;
        SQObjectPtr str;
    };
    LiteralSlot _literals[kLiteralSlots];
    int _nextliteral = 0;
    int GetMetaMethodIdxByName(const SQObjectPtr& name);
};

SQObjectPtr CreateDefaultDelegate(SQSharedState* ss, const SQRegFunction* funcz);
// Compiles a parameter type mask ("s|n", "t.") into one type bit set per parameter; false on a bad mask.
bool CompileTypemask(std::vector<SQInteger>& res, const SQChar* typemask);
extern const SQRegFunction SQ_table_default_delegate_funcz[];
extern const SQRegFunction SQ_array_default_delegate_funcz[];
extern const SQRegFunction SQ_string_default_delegate_funcz[];
extern const SQRegFunction SQ_number_default_delegate_funcz[];
extern const SQRegFunction SQ_generator_default_delegate_funcz[];
extern const SQRegFunction SQ_closure_default_delegate_funcz[];
extern const SQRegFunction SQ_thread_default_delegate_funcz[];
extern const SQRegFunction SQ_class_default_delegate_funcz[];
extern const SQRegFunction SQ_instance_default_delegate_funcz[];
extern const SQRegFunction SQ_weakref_default_delegate_funcz[];
void sq_base_register(HSQUIRRELVM v);

inline SQString* SQStr(SQSharedState* ss, const SQChar* s, SQInteger len = -1)
{
    return ss->Str(s, len);
}

bool CompileScript(SQVM* vm, SQLEXREADFUNC rg, SQUserPointer up, const SQChar* sourcename, SQObjectPtr& out,
                   bool raiseerror, bool lineinfo);
