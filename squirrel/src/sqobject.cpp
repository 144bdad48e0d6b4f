// Heap objects of the script VM, the string table, the shared state and the cycle collector.
#include "sqvm.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <sys/mman.h>

const char* SQTypeName(SQObjectType t)
{
    switch (_RAW_TYPE(t))
    {
    case _RT_NULL:
        return "null";
    case _RT_INTEGER:
        return "integer";
    case _RT_FLOAT:
        return "float";
    case _RT_BOOL:
        return "bool";
    case _RT_STRING:
        return "string";
    case _RT_TABLE:
        return "table";
    case _RT_ARRAY:
        return "array";
    case _RT_GENERATOR:
        return "generator";
    case _RT_CLOSURE:
    case _RT_NATIVECLOSURE:
        return "function";
    case _RT_USERDATA:
    case _RT_USERPOINTER:
        return "userdata";
    case _RT_THREAD:
        return "thread";
    case _RT_FUNCPROTO:
        return "function";
    case _RT_CLASS:
        return "class";
    case _RT_INSTANCE:
        return "instance";
    case _RT_WEAKREF:
        return "weakref";
    case _RT_OUTER:
        return "outer";
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Large blocks

// Big table indexes, entry lists and the string table are probed at random: on 4 KB pages nearly every
// probe of a large one also misses the TLB, so their whole 2 MB stretches ask for huge pages.
void SQAdviseHuge(void* p, size_t size)
{
    constexpr uintptr_t kHuge = (uintptr_t)2 << 20;
    if (!p || size < 2 * kHuge)
        return;
    const uintptr_t b = ((uintptr_t)p + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t e = ((uintptr_t)p + size) & ~(kHuge - 1);
    if (e > b)
        madvise((void*)b, e - b, MADV_HUGEPAGE);
}

// ---------------------------------------------------------------------------------------------
// Small blocks

#if defined(__SANITIZE_ADDRESS__)
#define SQ_SMALL_CACHE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SQ_SMALL_CACHE 0
#endif
#endif
#ifndef SQ_SMALL_CACHE
#define SQ_SMALL_CACHE 1
#endif

#if SQ_SMALL_CACHE
namespace
{

constexpr size_t kSmallGranule = 16;
constexpr size_t kSmallClasses = 32;   // blocks of 16 .. 512 bytes
constexpr size_t kMediumGranule = 256; // then blocks of 768 .. 4096 bytes, such as growing strings
constexpr size_t kMediumLimit = SQ_SMALL_BLOCK_MAX;
constexpr size_t kClasses = kSmallClasses + (kMediumLimit - kSmallClasses * kSmallGranule) / kMediumGranule;
constexpr unsigned kSmallDepth = 64;  // malloc'ed blocks kept per small class and thread
constexpr unsigned kMediumDepth = 16; // and per medium class

// Blocks are carved from 2 MB chunks of one reserved address range on huge pages: objects made by the
// hundred thousand (strings, table entries) are then reached without a TLB miss each, and a block costs a
// pointer bump. Chunk blocks never go back to malloc: freed ones wait on the free lists for reuse (a
// thread that ends hands its lists and the rest of its chunk to the next thread that needs a chunk).
constexpr size_t kChunk = (size_t)2 << 20;
constexpr size_t kArenaReserve = (size_t)64 << 30; // address space only; chunks are committed one by one

struct Arena
{
    std::atomic<uintptr_t> base{0};
    std::atomic<size_t> size{0};
    std::atomic<size_t> next{0};
    std::mutex lock;                   // guards the reservation and the orphans
    std::atomic<bool> reserved{false}; // tried to reserve (set under lock)
    std::atomic<bool> full{false};     // no more chunks to be had
    void* orphans[kClasses] = {};
    struct Rest // the unused rest of an ended thread's chunk, kept at its start
    {
        Rest* next;
        char* end;
    };
    Rest* rests = nullptr;

    bool Owns(const void* p) const
    {
        // size is published after base: a thread that sees the range sees where it starts
        const size_t sz = size.load(std::memory_order_acquire);
        return (uintptr_t)p - base.load(std::memory_order_relaxed) < sz;
    }
    // a fresh chunk, or null when the range cannot be had, is used up or cannot be committed
    char* NewChunk()
    {
        {
            std::lock_guard<std::mutex> g(lock);
            if (!reserved.load(std::memory_order_relaxed))
            {
                // less where the address space is limited
                for (size_t want = kArenaReserve; want >= 64 * kChunk; want /= 4)
                {
                    void* m = mmap(nullptr, want + kChunk, PROT_NONE,
                                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
                    if (m == MAP_FAILED)
                        continue;
                    base.store(((uintptr_t)m + kChunk - 1) & ~(uintptr_t)(kChunk - 1),
                               std::memory_order_relaxed);
                    size.store(want, std::memory_order_release);
                    break;
                }
                reserved.store(true, std::memory_order_relaxed);
            }
        }
        const size_t sz = size.load(std::memory_order_relaxed);
        const size_t off = sz ? next.fetch_add(kChunk, std::memory_order_relaxed) : sz;
        char* c = (char*)(base.load(std::memory_order_relaxed) + off);
        if (!sz || off + kChunk > sz || mprotect(c, kChunk, PROT_READ | PROT_WRITE) != 0)
        {
            full.store(true, std::memory_order_relaxed);
            return nullptr;
        }
        madvise(c, kChunk, MADV_HUGEPAGE);
        return c;
    }
};

// constant-initialized and never destroyed: threads' exit handlers may free blocks at any time
constinit Arena g_arena;

void PushOrphan(size_t c, void* p)
{
    std::lock_guard<std::mutex> g(g_arena.lock);
    *static_cast<void**>(p) = g_arena.orphans[c];
    g_arena.orphans[c] = p;
}

struct SmallCache
{
    void* head[kClasses] = {};
    unsigned count[kClasses] = {}; // malloc'ed blocks on each list
    char* bump = nullptr;
    char* bumpend = nullptr;
    bool dead = false;
    ~SmallCache()
    {
        dead = true;
        Arena& a = g_arena;
        std::lock_guard<std::mutex> g(a.lock);
        for (size_t c = 0; c < kClasses; c++)
        {
            while (head[c])
            {
                void* p = head[c];
                head[c] = *static_cast<void**>(p);
                if (a.Owns(p))
                {
                    *static_cast<void**>(p) = a.orphans[c];
                    a.orphans[c] = p;
                }
                else
                    free(p);
            }
            count[c] = 0;
        }
        if (bumpend - bump >= 256)
        {
            Arena::Rest* r = reinterpret_cast<Arena::Rest*>(bump);
            r->next = a.rests;
            r->end = bumpend;
            a.rests = r;
        }
        bump = bumpend = nullptr;
    }
};

thread_local SmallCache t_small;

// Class number 1 .. kClasses of a size, 0 when the size is not cached.
inline size_t SizeClass(size_t size)
{
    if (size - 1 < kSmallClasses * kSmallGranule)
        return (size + kSmallGranule - 1) / kSmallGranule;
    if (size - 1 < kMediumLimit)
        return kSmallClasses + (size - kSmallClasses * kSmallGranule + kMediumGranule - 1) / kMediumGranule;
    return 0;
}

inline size_t ClassBytes(size_t c)
{
    return c <= kSmallClasses ? c * kSmallGranule
                              : kSmallClasses * kSmallGranule + (c - kSmallClasses) * kMediumGranule;
}

// the class's list is empty: carve a block, taking a new chunk (or what ended threads left) when needed
__attribute__((noinline)) void* Refill(SmallCache& sc, size_t c)
{
    const size_t bytes = ClassBytes(c);
    if (sc.bump + bytes > sc.bumpend)
    {
        Arena& a = g_arena;
        // after the thread's cache is gone (exit handlers) blocks come from malloc and go back to it
        if (sc.dead || a.full.load(std::memory_order_relaxed))
            return malloc(bytes);
        char* chunk = nullptr;
        char* chunkend = nullptr;
        {
            std::lock_guard<std::mutex> g(a.lock);
            if (a.orphans[c - 1])
            {
                void* p = a.orphans[c - 1];
                a.orphans[c - 1] = nullptr;
                sc.head[c - 1] = *static_cast<void**>(p);
                return p;
            }
            if (a.rests)
            {
                Arena::Rest* r = a.rests;
                a.rests = r->next;
                chunk = reinterpret_cast<char*>(r);
                chunkend = r->end;
            }
        }
        if (!chunk)
        {
            chunk = a.NewChunk();
            if (!chunk)
                return malloc(bytes);
            chunkend = chunk + kChunk;
        }
        sc.bump = chunk;
        sc.bumpend = chunkend;
        if (sc.bump + bytes > sc.bumpend)
            return malloc(bytes);
    }
    void* p = sc.bump;
    sc.bump += bytes;
    return p;
}

} // namespace

void* SQAllocSmall(size_t size)
{
    const size_t c = SizeClass(size);
    if (c == 0)
    {
        void* p = malloc(size);
        SQAdviseHuge(p, size);
        return p;
    }
    SmallCache& sc = t_small;
    void* p = sc.head[c - 1];
    if (p)
    {
        sc.head[c - 1] = *static_cast<void**>(p);
        if (sc.count[c - 1])
            sc.count[c - 1]--;
        return p;
    }
    return Refill(sc, c);
}

namespace
{

__attribute__((noinline)) void FreeSlow(void* p, size_t c)
{
    if (!p)
        return;
    SmallCache& sc = t_small;
    if (g_arena.Owns(p))
    {
        if (c == 0)
            return;           // not a size any block was carved for: never seen, kept out of the lists
        PushOrphan(c - 1, p); // the thread's cache is gone
        return;
    }
    if (c == 0 || sc.dead || sc.count[c - 1] >= (c <= kSmallClasses ? kSmallDepth : kMediumDepth))
    {
        free(p);
        return;
    }
    *static_cast<void**>(p) = sc.head[c - 1];
    sc.head[c - 1] = p;
    sc.count[c - 1]++;
}

} // namespace

void SQFreeSmall(void* p, size_t size)
{
    const size_t c = SizeClass(size);
    if (c != 0 && g_arena.Owns(p))
    {
        SmallCache& sc = t_small;
        if (!sc.dead)
        {
            *static_cast<void**>(p) = sc.head[c - 1];
            sc.head[c - 1] = p;
            return;
        }
    }
    FreeSlow(p, c);
}

size_t SQSmallBlockBytes(size_t size)
{
    const size_t c = SizeClass(size);
    return c ? ClassBytes(c) : size;
}
#else
// under the address sanitizer every block goes back to malloc, so use after free stays visible
void* SQAllocSmall(size_t size)
{
    return malloc(size ? size : 1);
}

// rounded as the smallest size classes round, so that a block asked for with this size (strings are) is used
// up to its end as it is without the sanitizer, and writes past that end are caught
size_t SQSmallBlockBytes(size_t size)
{
    return size <= SQ_SMALL_BLOCK_MAX ? (size + 15) & ~(size_t)15 : size;
}

void SQFreeSmall(void* p, size_t)
{
    free(p);
}
#endif

// ---------------------------------------------------------------------------------------------
// Large blocks: table entry lists and indexes, the string table

#if SQ_SMALL_CACHE
namespace
{

// From 2 MB on a block is a mapping of its own, aligned to 2 MB so that every stretch can be a huge page
// (malloc's mappings start 16 bytes past a page, which leaves the first and last stretch on 4 KB pages).
// Fresh pages are slow to fault in, so a few freed mappings are kept for the next block of their length,
// and a growing block is remapped rather than copied.
constexpr size_t kHugeLen = (size_t)2 << 20;
constexpr int kKeptMaps = 8;
constexpr size_t kKeptBytes = (size_t)32 << 20;

struct KeptMaps
{
    std::mutex lock;
    void* p[kKeptMaps] = {};
    size_t len[kKeptMaps] = {};
    size_t bytes = 0;
};
constinit KeptMaps g_kept;

inline size_t MapLen(size_t size)
{
    return (size + kHugeLen - 1) & ~(kHugeLen - 1);
}

// an aligned stretch of len bytes of address space, inaccessible (prot none) or ready to use
void* ReserveAligned(size_t len, int prot)
{
    void* m = mmap(nullptr, len + kHugeLen, prot, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED)
        return nullptr;
    const uintptr_t b = ((uintptr_t)m + kHugeLen - 1) & ~(uintptr_t)(kHugeLen - 1);
    if (b > (uintptr_t)m)
        munmap(m, b - (uintptr_t)m);
    const uintptr_t e = (uintptr_t)m + len + kHugeLen;
    if (e > b + len)
        munmap((void*)(b + len), e - (b + len));
    return (void*)b;
}

void* MapLarge(size_t len)
{
    {
        std::lock_guard<std::mutex> g(g_kept.lock);
        for (int i = 0; i < kKeptMaps; i++)
            if (g_kept.p[i] && g_kept.len[i] == len)
            {
                void* p = g_kept.p[i];
                g_kept.p[i] = nullptr;
                g_kept.bytes -= len;
                return p;
            }
    }
    void* p = ReserveAligned(len, PROT_READ | PROT_WRITE);
    if (p)
        madvise(p, len, MADV_HUGEPAGE);
    return p;
}

void UnmapLarge(void* p, size_t len)
{
    {
        std::lock_guard<std::mutex> g(g_kept.lock);
        if (g_kept.bytes + len <= kKeptBytes)
            for (int i = 0; i < kKeptMaps; i++)
                if (!g_kept.p[i])
                {
                    g_kept.p[i] = p;
                    g_kept.len[i] = len;
                    g_kept.bytes += len;
                    return;
                }
    }
    munmap(p, len);
}

} // namespace

void* SQAllocLarge(size_t size)
{
    if (size < kHugeLen)
        return SQAllocSmall(size);
    if (void* p = MapLarge(MapLen(size)))
        return p;
    return nullptr;
}

void SQFreeLarge(void* p, size_t size)
{
    if (!p)
        return;
    if (size < kHugeLen)
        SQFreeSmall(p, size);
    else
        UnmapLarge(p, MapLen(size));
}

void* SQReallocLarge(void* p, size_t oldsize, size_t newsize)
{
    if (!p)
        return SQAllocLarge(newsize);
    if (oldsize >= kHugeLen && newsize >= kHugeLen)
    {
        const size_t oldlen = MapLen(oldsize), newlen = MapLen(newsize);
        if (oldlen == newlen)
            return p;
        // moved whole into an aligned range, so its huge pages stay huge
        if (void* dest = ReserveAligned(newlen, PROT_NONE))
        {
            void* r = mremap(p, oldlen, newlen, MREMAP_MAYMOVE | MREMAP_FIXED, dest);
            if (r != MAP_FAILED)
            {
                madvise(r, newlen, MADV_HUGEPAGE);
                return r;
            }
            munmap(dest, newlen);
        }
    }
    else if (oldsize > kMediumLimit && oldsize < kHugeLen && newsize > kMediumLimit && newsize < kHugeLen)
        return realloc(p, newsize); // both from malloc
    void* n = SQAllocLarge(newsize);
    if (!n)
        return nullptr;
    memcpy(n, p, std::min(oldsize, newsize));
    SQFreeLarge(p, oldsize);
    return n;
}
#else
void* SQAllocLarge(size_t size)
{
    return malloc(size ? size : 1);
}

void SQFreeLarge(void* p, size_t)
{
    free(p);
}

void* SQReallocLarge(void* p, size_t, size_t newsize)
{
    return realloc(p, newsize ? newsize : 1);
}
#endif

// ---------------------------------------------------------------------------------------------

SQRefCounted::~SQRefCounted()
{
    if (_weakref)
    {
        _weakref->_obj._type = OT_NULL;
        _weakref->_obj._unVal.pRefCounted = nullptr;
    }
}

SQWeakRef* SQRefCounted::GetWeakRef(SQObjectType type)
{
    if (!_weakref)
    {
        _weakref = new SQWeakRef();
        _weakref->_obj._type = type;
        _weakref->_obj._unVal.pRefCounted = this;
        _weakref->_ss = nullptr;
    }
    return _weakref;
}

void SQWeakRef::Release()
{
    if (ISREFCOUNTED(_obj._type))
        _obj._unVal.pRefCounted->_weakref = nullptr;
    delete this;
}

// ---------------------------------------------------------------------------------------------
// Strings

static inline uint64_t LoadWord(const SQChar* p)
{
    uint64_t w;
    memcpy(&w, p, 8);
    return w;
}

static inline uint64_t MixWord(uint64_t h, uint64_t w)
{
    h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 32);
}

// The hash of the first n bytes of s, started from seed (what else tells strings that begin so apart).
// Eight bytes per step; long strings are sampled so that building a string piecewise stays linear.
static SQHash HashHead(const SQChar* s, SQInteger n, SQInteger seed)
{
    uint64_t h = (uint64_t)seed;
    if (n < 8)
    {
        // two overlapping halves (or three bytes) cover a short head whole
        uint64_t w = 0;
        if (n >= 4)
        {
            uint32_t lo, hi;
            memcpy(&lo, s, 4);
            memcpy(&hi, s + n - 4, 4);
            w = ((uint64_t)hi << 32) | lo;
        }
        else if (n > 0)
        {
            w = (uint64_t)(unsigned char)s[0] | ((uint64_t)(unsigned char)s[n / 2] << 8) |
                ((uint64_t)(unsigned char)s[n - 1] << 16);
        }
        h = MixWord(h, w);
    }
    else
    {
        // four independent chains, joined at the end: each step waits for its own chain's multiply only
        uint64_t h1 = h ^ 0x243F6A8885A308D3ULL, h2 = h ^ 0x13198A2E03707344ULL,
                 h3 = h ^ 0xA4093822299F31D0ULL;
        if (n <= 256)
        {
            SQInteger i = 0;
            for (; i + 32 < n; i += 32)
            {
                h = MixWord(h, LoadWord(s + i));
                h1 = MixWord(h1, LoadWord(s + i + 8));
                h2 = MixWord(h2, LoadWord(s + i + 16));
                h3 = MixWord(h3, LoadWord(s + i + 24));
            }
            for (; i + 8 < n; i += 8)
                h = MixWord(h, LoadWord(s + i));
            h1 = MixWord(h1, LoadWord(s + n - 8));
        }
        else
        {
            const SQInteger step = (n - 8) / 15;
            const char* last = s + n - 8;
            for (SQInteger k = 0; k < 16; k += 4)
            {
                h = MixWord(h, LoadWord(last - k * step));
                h1 = MixWord(h1, LoadWord(last - (k + 1) * step));
                h2 = MixWord(h2, LoadWord(last - (k + 2) * step));
                h3 = MixWord(h3, LoadWord(last - (k + 3) * step));
            }
        }
        h = MixWord(MixWord(h, h1), MixWord(h2, h3));
    }
    // spread the bits: tables and the string table index with the low bits
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

// The low four bits of the last byte are added to the hash of the rest (its high four bits are mixed in
// with it) rather than mixed in: names made by counting ("k" + i, "item12") that share all but their last
// character get neighbouring hashes, so they sit side by side in the string table and in the index of a
// table keyed by them, and a run of such names, made or looked up one after the other, reads a few cache
// lines instead of one line each. At most sixteen strings are neighbours so, which keeps the probe runs of
// the open addressing short whatever the names.
SQHash SQHashString(const SQChar* s, SQInteger len)
{
    if (len == 0)
        return HashHead(s, 0, 0);
    const unsigned char last = (unsigned char)s[len - 1];
    return HashHead(s, len - 1, (len << 4) | (last >> 4)) + (last & 15);
}

void SQStringTable::Init(SQSharedState* ss)
{
    _ss = ss;
    _numofslots = 0;
    _slotused = 0;
    Resize(512);
}

SQStringTable::~SQStringTable()
{
    if (_spare)
    {
        _spare->~SQString();
        SQFreeSmall(_spare, sizeof(SQString) + (size_t)_sparecap);
    }
    SQFreeLarge(_slots, (size_t)_numofslots * sizeof(Slot));
}

void SQStringTable::Resize(SQInteger size)
{
    Slot* ns = static_cast<Slot*>(SQAllocLarge((size_t)size * sizeof(Slot)));
    if (!ns)
        throw std::bad_alloc();
    memset(static_cast<void*>(ns), 0, (size_t)size * sizeof(Slot));
    const SQHash mask = (SQHash)size - 1;
    for (SQInteger i = 0; i < _numofslots; i++)
    {
        if (!_slots[i].str)
            continue;
        SQHash p = _slots[i].hash & mask;
        while (ns[p].str)
            p = (p + 1) & mask;
        ns[p] = _slots[i];
    }
    SQFreeLarge(_slots, (size_t)_numofslots * sizeof(Slot));
    _slots = ns;
    _numofslots = size;
}

// A string's block is asked for with the whole size of its class, which appending in place may use up.
static void* AllocStringBlock(SQInteger len)
{
    return SQAllocSmall(SQSmallBlockBytes(sizeof(SQString) + (size_t)len));
}

SQString* SQStringTable::Find(const SQChar* s, SQInteger len, SQHash hash, SQHash& slot) const
{
    const SQHash mask = (SQHash)_numofslots - 1;
    SQHash p = hash & mask;
    for (;;)
    {
        const Slot& sl = _slots[p];
        if (!sl.str)
        {
            slot = p;
            return nullptr;
        }
        if (sl.hash == hash && sl.str->_len == len && (len == 0 || memcmp(s, sl.str->_val, (size_t)len) == 0))
            return sl.str;
        p = (p + 1) & mask;
    }
}

SQString* SQStringTable::Link(SQString* t, SQInteger len, SQHash hash, SQHash slot)
{
    t->_ss = _ss;
    t->_len = len;
    t->_hash = hash;
    _slots[slot].hash = hash;
    _slots[slot].str = t;
    _slotused++;
    // at most 5/8 full keeps the probe runs short
    if (_slotused * 8 > _numofslots * 5)
        Resize(_numofslots * 2);
    return t;
}

SQString* SQStringTable::Add(const SQChar* news, SQInteger len)
{
    if (len < 0)
        len = (SQInteger)strlen(news);
    const SQHash newhash = SQHashString(news, len);
    SQHash slot;
    if (SQString* found = Find(news, len, newhash, slot))
        return found;
    void* mem = AllocStringBlock(len);
    SQString* t = new (mem) SQString;
    if (len)
        memcpy(t->_val, news, (size_t)len);
    t->_val[len] = 0;
    return Link(t, len, newhash, slot);
}

SQChar* SQStringTable::Reserve(SQInteger len)
{
    // a much larger spare is not handed to a short string, which would keep it alive
    if (!_spare || _sparecap < len || _sparecap > 2 * len + 64)
    {
        if (_spare)
        {
            _spare->~SQString();
            SQFreeSmall(_spare, sizeof(SQString) + (size_t)_sparecap);
        }
        void* mem = AllocStringBlock(len);
        _spare = new (mem) SQString;
        _sparecap = len;
    }
    return _spare->_val;
}

SQString* SQStringTable::Commit(SQInteger len)
{
    SQString* t = _spare;
    t->_val[len] = 0;
    const SQHash newhash = SQHashString(t->_val, len);
    SQHash slot;
    if (SQString* found = Find(t->_val, len, newhash, slot))
        return found;
    _spare = nullptr;
    _sparecap = 0;
    return Link(t, len, newhash, slot);
}

SQString* SQStringTable::Concat(const SQChar* a, SQInteger la, const SQChar* b, SQInteger lb)
{
    SQChar* d = Reserve(la + lb);
    memcpy(d, a, (size_t)la);
    memcpy(d + la, b, (size_t)lb);
    return Commit(la + lb);
}

SQString* SQStringTable::Append(SQString* s, const SQChar* b, SQInteger lb)
{
    assert(s->_uiRef == 1 && !s->_weakref);
    const SQInteger la = s->_len;
    const SQInteger len = la + lb;
    if (!Unlink(s)) [[unlikely]]
    {
        // not interned here: joined as any two strings are, and s dropped as its release would
        SQString* r = Concat(s->_val, la, b, lb);
        s->_uiRef = 0;
        s->Release();
        return r;
    }
    // the block has the room of its whole size class; growing past it moves the string
    if (sizeof(SQString) + (size_t)len > SQSmallBlockBytes(sizeof(SQString) + (size_t)la))
    {
        void* mem = AllocStringBlock(len);
        SQString* t = new (mem) SQString;
        memcpy(t->_val, s->_val, (size_t)la);
        s->~SQString();
        SQFreeSmall(s, sizeof(SQString) + (size_t)la);
        s = t;
    }
    s->_uiRef = 0;
    memcpy(s->_val + la, b, (size_t)lb);
    s->_val[len] = 0;
    s->_hint = 0;
    const SQHash newhash = SQHashString(s->_val, len);
    SQHash slot;
    if (SQString* found = Find(s->_val, len, newhash, slot))
    {
        s->~SQString();
        SQFreeSmall(s, sizeof(SQString) + (size_t)len);
        return found;
    }
    return Link(s, len, newhash, slot);
}

void SQStringTable::Remove(SQString* bs)
{
    if (!Unlink(bs))
        return;
    const size_t bytes = sizeof(SQString) + (size_t)bs->_len;
    bs->~SQString();
    SQFreeSmall(bs, bytes);
    if (_numofslots > 512 && _slotused * 8 < _numofslots)
        Resize(_numofslots / 2);
}

bool SQStringTable::Unlink(SQString* bs)
{
    const SQHash mask = (SQHash)_numofslots - 1;
    SQHash p = bs->_hash & mask;
    while (_slots[p].str != bs)
    {
        if (!_slots[p].str)
            return false;
        p = (p + 1) & mask;
    }
    // backward-shift deletion: later members of the probe run move up, so no tombstones pile up
    SQHash hole = p;
    SQHash q = (p + 1) & mask;
    while (_slots[q].str)
    {
        const SQHash home = _slots[q].hash & mask;
        // the entry at q may fill the hole when its home is not cyclically inside (hole, q]
        if (((q - home) & mask) >= ((q - hole) & mask))
        {
            _slots[hole] = _slots[q];
            hole = q;
        }
        q = (q + 1) & mask;
    }
    _slots[hole].str = nullptr;
    _slots[hole].hash = 0;
    _slotused--;
    return true;
}

SQString* SQString::Create(SQSharedState* ss, const SQChar* s, SQInteger len)
{
    return ss->_stringtable.Add(s, len);
}

void SQString::Release()
{
    _ss->_stringtable.Remove(this);
}

// ---------------------------------------------------------------------------------------------
// Collectables

void SQCollectable::AddToChain(SQSharedState* ss)
{
    _sharedstate = ss;
    _gcprev = nullptr;
    _gcnext = ss->_gc_chain;
    if (_gcnext)
        _gcnext->_gcprev = this;
    ss->_gc_chain = this;
}

void SQCollectable::RemoveFromChain()
{
    if (!_sharedstate)
        return;
    if (_sharedstate->_gc_chain == this)
        _sharedstate->_gc_chain = _gcnext;
    if (_gcprev)
        _gcprev->_gcnext = _gcnext;
    if (_gcnext)
        _gcnext->_gcprev = _gcprev;
    _gcprev = _gcnext = nullptr;
    _sharedstate = nullptr;
}

void SQCollectable::Release()
{
    SQSharedState* ss = _sharedstate;
    if (!ss)
    {
        ReleaseNow();
        return;
    }
    if (ss->_releasing)
    {
        if (_weakref)
        {
            // nobody may reach an object waiting to be freed
            _weakref->_obj._type = OT_NULL;
            _weakref->_obj._unVal.pRefCounted = nullptr;
            _weakref = nullptr;
        }
        _pendingnext = ss->_pending;
        ss->_pending = this;
        return;
    }
    ss->_releasing = true;
    ReleaseNow();
    while (ss->_pending)
    {
        SQCollectable* c = ss->_pending;
        ss->_pending = c->_pendingnext;
        c->_pendingnext = nullptr;
        c->ReleaseNow();
    }
    ss->_releasing = false;
}

void SQGCMarker::MarkObj(const SQObject& o)
{
    switch (o._type)
    {
    case OT_TABLE:
    case OT_ARRAY:
    case OT_USERDATA:
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
    case OT_GENERATOR:
    case OT_THREAD:
    case OT_CLASS:
    case OT_INSTANCE:
    case OT_OUTER:
        Push(static_cast<SQCollectable*>(o._unVal.pRefCounted));
        break;
    case OT_FUNCPROTO:
    {
        SQFunctionProto* f = o._unVal.pFunctionProto;
        for (auto& l : f->_literals)
            MarkObj(l);
        for (auto& fn : f->_functions)
            MarkObj(fn);
        break;
    }
    default:
        break;
    }
}

bool SQDelegable::SetDelegate(SQTable* mt)
{
    SQTable* temp = mt;
    if (temp == this)
        return false;
    while (temp)
    {
        if (temp->_delegate == this)
            return false;
        temp = temp->_delegate;
    }
    if (mt)
        mt->_uiRef++;
    SQTable* old = _delegate;
    _delegate = mt;
    if (old)
    {
        SQObjectPtr tmp(old); // release through the smart pointer
        old->_uiRef--;
    }
    return true;
}

bool SQDelegable::GetMetaMethod(SQVM* v, int mm, SQObjectPtr& res)
{
    if (_delegate)
        return _delegate->Get(v->_ss->_metamethodnames[mm], res);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Tables

static inline SQHash MixHash(SQHash h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

SQHash SQHashKey(const SQObject& key)
{
    switch (key._type)
    {
    case OT_STRING:
        return key._unVal.pString->_hash;
    case OT_FLOAT:
    {
        uint32_t b;
        memcpy(&b, &key._unVal.fFloat, 4);
        return MixHash((SQHash)b);
    }
    case OT_BOOL:
    case OT_INTEGER:
    {
        // the value itself while it fits in 32 bits (the index places keys by the low half)
        const uint64_t k = (uint64_t)key._unVal.nInteger;
        return (SQHash)((uint32_t)k ^ (uint32_t)(k >> 32) * 0x9E3779B1u);
    }
    default:
        return MixHash((SQHash)(uintptr_t)key._unVal.pRefCounted);
    }
}

// Heap objects are made with default-initialization (new T, not new T()): every member has an
// initializer, and value-initialization would first clear the whole object with a string store, whose
// start-up cost shows on objects made by the million.
SQTable* SQTable::Create(SQSharedState* ss, SQInteger ninitialsize)
{
    SQTable* t = new SQTable;
    t->AddToChain(ss);
    if (ninitialsize > 0)
        t->_entries.reserve((size_t)ninitialsize);
    return t;
}

SQTable::~SQTable()
{
    // most tables are small and have no index
    if (_index)
        SQFreeLarge(_index, (size_t)_indexsize * sizeof(Slot));
}

void SQTable::ReleaseNow()
{
    RemoveFromChain();
    if (_delegate)
        SetDelegate(nullptr);
    delete this;
}

void SQTable::Mark(SQGCMarker& m)
{
    if (_delegate)
        m.Push(_delegate);
    for (auto& e : _entries)
    {
        m.MarkObj(e.key);
        m.MarkObj(e.val);
    }
}

void SQTable::Finalize()
{
    _entries.clear();
    _count = 0;
    _deleted = 0;
    if (_index)
        for (SQInteger i = 0; i < _indexsize; i++)
            _index[i] = Slot{-1, 0};
    SetDelegate(nullptr);
}

SQInteger SQTable::FindPos(const SQObject& key, SQHash h) const
{
    if (key._type == OT_NULL) // the key of deleted entries
        return -1;
    if (!_index)
    {
        SQInteger n = (SQInteger)_entries.size();
        for (SQInteger i = 0; i < n; i++)
            if (SQKeyEqual(_entries[i].key, key))
                return i;
        return -1;
    }
    const SQHash mask = (SQHash)_indexsize - 1;
    const uint32_t h32 = (uint32_t)h;
    SQHash p = Home(h);
    for (;;)
    {
        const Slot sl = _index[p];
        if (sl.idx == -1)
            return -1;
        if (sl.hash == h32 && sl.idx >= 0 && SQKeyEqual(_entries[sl.idx].key, key))
            return sl.idx;
        p = (p + 1) & mask;
    }
}

bool SQTable::Get(const SQObject& key, SQObjectPtr& val) const
{
    if (key._type == OT_NULL)
        return false;
    SQInteger pos = FindPos(key, SQHashKey(key));
    if (pos < 0)
        return false;
    val = WeakTarget(_entries[pos].val);
    return true;
}

SQObjectPtr* SQTable::GetPtr(const SQObject& key) const
{
    if (key._type == OT_NULL)
        return nullptr;
    SQInteger pos = FindPos(key, SQHashKey(key));
    if (pos < 0)
        return nullptr;
    return const_cast<SQObjectPtr*>(&_entries[pos].val);
}

bool SQTable::Set(const SQObject& key, const SQObject& val)
{
    SQInteger pos = FindPos(key, SQHashKey(key));
    if (pos < 0)
        return false;
    _entries[pos].val = val;
    return true;
}

// the largest prime below a power of two from 16 on
static uint32_t PrimeBelow(SQInteger pow2)
{
    static const uint32_t kPrimes[] = {13,        31,        61,        127,       251,        509,       1021,
                                       2039,      4093,      8191,      16381,     32749,      65521,     131071,
                                       262139,    524287,    1048573,   2097143,   4194301,    8388593,   16777213,
                                       33554393,  67108859,  134217689, 268435399, 536870909,  1073741789, 2147483647};
    SQInteger bits = 4;
    while (((SQInteger)1 << bits) < pow2 && bits < 31)
        bits++;
    return kPrimes[bits - 4];
}

void SQTable::Rehash(SQInteger newsize, bool fromentries)
{
    Slot* ni = static_cast<Slot*>(SQAllocLarge(sizeof(Slot) * (size_t)newsize));
    if (!ni)
        throw std::bad_alloc();
    for (SQInteger i = 0; i < newsize; i++)
        ni[i] = Slot{-1, 0};
    const SQHash mask = (SQHash)newsize - 1;
    _homeprime = PrimeBelow(newsize);
    _homemagic = UINT64_MAX / _homeprime + 1;
    if (_index && !fromentries)
    {
        for (SQInteger i = 0; i < _indexsize; i++)
        {
            const Slot sl = _index[i];
            if (sl.idx < 0)
                continue;
            SQHash p = Home(sl.hash);
            while (ni[p].idx != -1)
                p = (p + 1) & mask;
            ni[p] = sl;
        }
    }
    else
    {
        for (size_t i = 0; i < _entries.size(); i++)
        {
            if (_entries[i].key._type == OT_NULL)
                continue;
            const SQHash h = SQHashKey(_entries[i].key);
            SQHash p = Home(h);
            while (ni[p].idx != -1)
                p = (p + 1) & mask;
            ni[p] = Slot{(int32_t)i, (uint32_t)h};
        }
    }
    SQFreeLarge(_index, (size_t)_indexsize * sizeof(Slot));
    _index = ni;
    _indexsize = newsize;
}

void SQTable::Compact()
{
    size_t j = 0;
    for (size_t i = 0; i < _entries.size(); i++)
    {
        if (_entries[i].key._type != OT_NULL)
        {
            if (i != j)
                _entries[j] = std::move(_entries[i]);
            j++;
        }
    }
    _entries.resize(j);
    _deleted = 0;
}

void SQTable::NewSlot(const SQObject& key, const SQObject& val)
{
    SQHash h = SQHashKey(key);
    SQInteger pos = FindPos(key, h);
    if (pos >= 0)
    {
        _entries[pos].val = val;
        return;
    }
    if (_deleted > 8 && _deleted * 2 > (SQInteger)_entries.size())
    {
        Compact();
        if (_index)
            Rehash(_indexsize, true);
    }
    if (_epochkeys && _sharedstate)
        _sharedstate->BumpClassEpoch();
    _entries.emplace_back(key, val);
    _count++;
    SQInteger n = (SQInteger)_entries.size();
    if (!_index)
    {
        if (n > 3)
        {
            SQInteger sz = 16;
            while (sz < n * 3)
                sz <<= 1;
            Rehash(sz, true); // the new entry included
        }
        return;
    }
    // an index, once made, covers every entry (also when compaction left only a few)
    // at most 5/8 full (deleted slots included): the hashes kept in the slots make probing a run cheap, and
    // a big table's index stays half the size it would be at 1/2
    if (n * 8 > _indexsize * 5)
    {
        SQInteger sz = _indexsize;
        while (sz * 5 < n * 8)
            sz <<= 1;
        Rehash(sz, false);
    }
    SQHash mask = (SQHash)_indexsize - 1;
    SQHash p = Home(h);
    while (_index[p].idx >= 0)
        p = (p + 1) & mask;
    _index[p] = Slot{(int32_t)(n - 1), (uint32_t)h};
}

bool SQTable::Remove(const SQObject& key)
{
    SQHash h = SQHashKey(key);
    SQInteger pos = FindPos(key, h);
    if (pos < 0)
        return false;
    if (_index)
    {
        SQHash mask = (SQHash)_indexsize - 1;
        SQHash p = Home(h);
        while (_index[p].idx != (int32_t)pos)
            p = (p + 1) & mask;
        _index[p].idx = -2;
    }
    SQObjectPtr k = std::move(_entries[pos].key);
    SQObjectPtr v = std::move(_entries[pos].val);
    _entries[pos].key.Null();
    _count--;
    if (pos == (SQInteger)_entries.size() - 1 && !_index)
        _entries.pop_back();
    else
        _deleted++;
    return true;
}

void SQTable::Clear()
{
    decltype(_entries) old;
    old.swap(_entries);
    _count = 0;
    _deleted = 0;
    SQFreeLarge(_index, (size_t)_indexsize * sizeof(Slot));
    _index = nullptr;
    _indexsize = 0;
}

SQInteger SQTable::Next(SQInteger refpos, SQObjectPtr& outkey, SQObjectPtr& outval) const
{
    SQInteger n = (SQInteger)_entries.size();
    for (SQInteger i = refpos; i < n; i++)
    {
        if (_entries[i].key._type != OT_NULL)
        {
            outkey = _entries[i].key;
            outval = WeakTarget(_entries[i].val);
            return i + 1;
        }
    }
    return -1;
}

SQTable* SQTable::Clone()
{
    SQTable* nt = Create(_sharedstate, _count);
    for (auto& e : _entries)
        if (e.key._type != OT_NULL)
            nt->NewSlot(e.key, e.val);
    nt->SetDelegate(_delegate);
    return nt;
}

// ---------------------------------------------------------------------------------------------

SQArray* SQArray::Create(SQSharedState* ss, SQInteger nsize)
{
    SQArray* a = new SQArray;
    a->AddToChain(ss);
    a->_values.resize((size_t)nsize);
    return a;
}

void SQArray::ReleaseNow()
{
    RemoveFromChain();
    delete this;
}

void SQArray::Mark(SQGCMarker& m)
{
    for (auto& v : _values)
        m.MarkObj(v);
}

SQInteger SQArray::Next(const SQObject& refpos, SQObjectPtr& outkey, SQObjectPtr& outval)
{
    SQInteger idx = refpos._type == OT_NULL ? 0 : tointeger(refpos);
    if (idx >= 0 && idx < (SQInteger)_values.size())
    {
        outkey = idx;
        outval = WeakTarget(_values[idx]);
        return idx + 1;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------

SQUserData* SQUserData::Create(SQSharedState* ss, SQInteger size)
{
    SQUserData* u = new SQUserData;
    u->AddToChain(ss);
    u->_size = size;
    u->_data = size > 0 ? calloc(1, (size_t)size) : nullptr;
    return u;
}

SQUserData::~SQUserData()
{
    free(_data);
}

void SQUserData::ReleaseNow()
{
    if (_hook)
        _hook(_data, _size);
    RemoveFromChain();
    SetDelegate(nullptr);
    delete this;
}

void SQUserData::Mark(SQGCMarker& m)
{
    if (_delegate)
        m.Push(_delegate);
}

void SQUserData::Finalize()
{
    SetDelegate(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Functions

SQInteger SQFunctionProto::GetLine(const SQInstruction* curr) const
{
    // curr points past the instruction being executed
    SQInteger op = (SQInteger)(curr - _instructions.data()) - 1;
    if (_lineinfos.empty())
        return 0;
    SQInteger low = 0, high = (SQInteger)_lineinfos.size() - 1, found = 0;
    while (low <= high)
    {
        SQInteger mid = low + ((high - low) >> 1);
        if (_lineinfos[mid]._op <= op)
        {
            found = mid;
            low = mid + 1;
        }
        else
            high = mid - 1;
    }
    return _lineinfos[found]._line;
}

const SQChar* SQFunctionProto::GetLocal(SQVM* vm, SQUnsignedInteger stackbase, SQUnsignedInteger nseq,
                                        SQUnsignedInteger nop)
{
    SQInteger nvars = (SQInteger)_localvarinfos.size();
    for (SQInteger i = nvars - 1; i >= 0; i--)
    {
        SQLocalVarInfo& lvi = _localvarinfos[i];
        if (nop >= lvi._start_op && nop <= lvi._end_op)
        {
            if (nseq == 0)
            {
                vm->Push(vm->_stackvals[stackbase + lvi._pos]);
                return _stringval(lvi._name);
            }
            nseq--;
        }
    }
    return nullptr;
}

SQOuter* SQOuter::Create(SQSharedState* ss, SQObjectPtr* outer)
{
    SQOuter* o = new SQOuter;
    o->AddToChain(ss);
    o->_valptr = outer;
    o->_idx = 0;
    return o;
}

void SQOuter::ReleaseNow()
{
    RemoveFromChain();
    delete this;
}

SQClosure* SQClosure::Create(SQSharedState* ss, SQFunctionProto* func, SQWeakRef* root)
{
    size_t no = func->_outervalues.size(), nd = func->_defaultparams.size();
    void* mem = SQAllocSmall(sizeof(SQClosure) + no * sizeof(SQObjectPtr));
    SQClosure* c = new (mem) SQClosure;
    c->AddToChain(ss);
    c->_function = func;
    func->_uiRef++;
    if (no)
    {
        SQObjectPtr* ov = c->Outers();
        for (size_t i = 0; i < no; i++)
            new (&ov[i]) SQObjectPtr();
        c->_outervalues = ov;
        c->_nouters = no;
    }
    if (nd)
        c->_defaultparams = new SQObjectPtr[nd];
    c->SetRoot(root);
    return c;
}

void SQClosure::SetRoot(SQWeakRef* r)
{
    if (r)
        r->_uiRef++;
    SQWeakRef* old = _root;
    _root = r;
    if (old && --old->_uiRef == 0)
        old->Release();
}

void SQClosure::SetEnv(SQWeakRef* r)
{
    if (r)
        r->_uiRef++;
    SQWeakRef* old = _env;
    _env = r;
    if (old && --old->_uiRef == 0)
        old->Release();
}

SQClosure::~SQClosure()
{
    for (size_t i = 0; i < _nouters; i++)
        _outervalues[i].~SQObjectPtr();
    delete[] _defaultparams;
    SetRoot(nullptr);
    SetEnv(nullptr);
    if (_base && --_base->_uiRef == 0)
        _base->Release();
    if (_function && --_function->_uiRef == 0)
        _function->Release();
}

void SQClosure::ReleaseNow()
{
    RemoveFromChain();
    const size_t bytes = sizeof(SQClosure) + _nouters * sizeof(SQObjectPtr);
    this->~SQClosure();
    SQFreeSmall(this, bytes);
}

void SQClosure::Mark(SQGCMarker& m)
{
    if (_base)
        m.Push(_base);
    SQFunctionProto* f = _function;
    if (!f)
        return;
    for (size_t i = 0; i < f->_outervalues.size(); i++)
        m.MarkObj(_outervalues[i]);
    for (size_t i = 0; i < f->_defaultparams.size(); i++)
        m.MarkObj(_defaultparams[i]);
    for (auto& l : f->_literals)
        m.MarkObj(l);
}

void SQClosure::Finalize()
{
    SQFunctionProto* f = _function;
    if (!f)
        return;
    for (size_t i = 0; i < f->_outervalues.size(); i++)
        _outervalues[i].Null();
    for (size_t i = 0; i < f->_defaultparams.size(); i++)
        _defaultparams[i].Null();
    if (_base)
    {
        SQClass* b = _base;
        _base = nullptr;
        if (--b->_uiRef == 0)
            b->Release();
    }
}

SQClosure* SQClosure::Clone()
{
    SQFunctionProto* f = _function;
    SQClosure* ret = Create(_sharedstate, f, _root);
    ret->SetEnv(_env);
    if (_base)
    {
        ret->_base = _base;
        _base->_uiRef++;
    }
    for (size_t i = 0; i < f->_outervalues.size(); i++)
        ret->_outervalues[i] = _outervalues[i];
    for (size_t i = 0; i < f->_defaultparams.size(); i++)
        ret->_defaultparams[i] = _defaultparams[i];
    return ret;
}

SQNativeClosure* SQNativeClosure::Create(SQSharedState* ss, SQFUNCTION func, SQInteger nouters)
{
    SQNativeClosure* c = new SQNativeClosure;
    c->AddToChain(ss);
    c->_function = func;
    c->_outervalues.resize((size_t)nouters);
    return c;
}

SQNativeClosure::~SQNativeClosure()
{
    if (_env && --_env->_uiRef == 0)
        _env->Release();
}

void SQNativeClosure::ReleaseNow()
{
    RemoveFromChain();
    delete this;
}

void SQNativeClosure::Mark(SQGCMarker& m)
{
    for (auto& o : _outervalues)
        m.MarkObj(o);
}

SQNativeClosure* SQNativeClosure::Clone()
{
    SQNativeClosure* ret = Create(_sharedstate, _function, 0);
    ret->_outervalues = _outervalues;
    ret->_env = _env;
    if (_env)
        _env->_uiRef++;
    ret->_name = _name;
    ret->_typecheck = _typecheck;
    ret->_nparamscheck = _nparamscheck;
    ret->_switch = _switch;
    return ret;
}

// ---------------------------------------------------------------------------------------------
// Generators

SQGenerator* SQGenerator::Create(SQSharedState* ss, SQClosure* closure)
{
    SQGenerator* g = new SQGenerator;
    g->AddToChain(ss);
    g->_closure = closure;
    // it runs its frame up to the first yield (see _state)
    g->_uiRef++;
    return g;
}

void SQGenerator::ReleaseNow()
{
    RemoveFromChain();
    delete this;
}

void SQGenerator::Mark(SQGCMarker& m)
{
    m.MarkObj(_closure);
    for (SQInteger i = 0; i < _live; i++)
        m.MarkObj(_stack[(size_t)i]);
}

// ---------------------------------------------------------------------------------------------
// Classes and instances

SQClass* SQClass::Create(SQSharedState* ss, SQClass* base)
{
    SQClass* c = new SQClass;
    c->AddToChain(ss);
    c->_members = SQTable::Create(ss, 0);
    c->_members->_uiRef++;
    if (base)
    {
        c->_base = base;
        base->_uiRef++;
        c->_defaultvalues = base->_defaultvalues;
        c->_methods = base->_methods;
        for (int i = 0; i < MT_LAST; i++)
            c->_metamethods[i] = base->_metamethods[i];
        c->_udsize = base->_udsize;
        c->_constructoridx = base->_constructoridx;
        c->_typetag = nullptr;
        for (auto& e : base->_members->_entries)
            if (e.key._type != OT_NULL)
                c->_members->NewSlot(e.key, e.val);
    }
    ss->BumpClassEpoch();
    return c;
}

SQClass::~SQClass()
{
    if (_members && --_members->_uiRef == 0)
        _members->Release();
    if (_base && --_base->_uiRef == 0)
        _base->Release();
}

void SQClass::ReleaseNow()
{
    if (_hook)
        _hook(_typetag, 0);
    RemoveFromChain();
    delete this;
}

void SQClass::Mark(SQGCMarker& m)
{
    if (_members)
        m.Push(_members);
    if (_base)
        m.Push(_base);
    m.MarkObj(_attributes);
    for (auto& d : _defaultvalues)
    {
        m.MarkObj(d.val);
        m.MarkObj(d.attrs);
    }
    for (auto& d : _methods)
    {
        m.MarkObj(d.val);
        m.MarkObj(d.attrs);
    }
    for (auto& mm : _metamethods)
        m.MarkObj(mm);
}

void SQClass::Finalize()
{
    _attributes.Null();
    for (auto& d : _defaultvalues)
    {
        d.val.Null();
        d.attrs.Null();
    }
    for (auto& d : _methods)
    {
        d.val.Null();
        d.attrs.Null();
    }
    for (auto& mm : _metamethods)
        mm.Null();
    if (_sharedstate)
        _sharedstate->BumpClassEpoch();
    if (_members)
        _members->Finalize();
    if (_base)
    {
        SQClass* b = _base;
        _base = nullptr;
        if (--b->_uiRef == 0)
            b->Release();
    }
}

bool SQClass::Get(const SQObjectPtr& key, SQObjectPtr& val)
{
    SQObjectPtr idx;
    if (_members->Get(key, idx))
    {
        if (_isfield(idx))
            val = WeakTarget(_defaultvalues[_member_idx(idx)].val);
        else
            val = WeakTarget(_methods[_member_idx(idx)].val);
        return true;
    }
    return false;
}

bool SQClass::NewSlot(SQSharedState* ss, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic)
{
    SQObjectPtr temp;
    bool belongs_to_static_table = sqtype(val) == OT_CLOSURE || sqtype(val) == OT_NATIVECLOSURE || bstatic;
    if (_locked && !belongs_to_static_table)
        return false;
    if (_members->Get(key, temp) && _isfield(temp))
    {
        _defaultvalues[_member_idx(temp)].val = val;
        return true;
    }
    if (_members->CountUsed() >= MEMBER_MAX_COUNT)
        return false;
    if (belongs_to_static_table)
    {
        int mmidx;
        if ((sqtype(val) == OT_CLOSURE || sqtype(val) == OT_NATIVECLOSURE) &&
            (mmidx = ss->GetMetaMethodIdxByName(key)) != -1)
        {
            _metamethods[mmidx] = val;
            // member caches remember that a class had no _get
            ss->BumpClassEpoch();
        }
        else
        {
            SQObjectPtr theval = val;
            if (_base && sqtype(val) == OT_CLOSURE)
            {
                theval = _closure(val)->Clone();
                SQClosure* c = _closure(theval);
                c->_base = _base;
                _base->_uiRef++;
            }
            if (sqtype(temp) == OT_NULL)
            {
                bool isconstructor = sqtype(key) == OT_STRING && _string(key) == _string(ss->_constructoridx);
                if (isconstructor)
                    _constructoridx = (SQInteger)_methods.size();
                SQClassMember m;
                m.val = theval;
                _members->NewSlot(key, SQObjectPtr(_make_method_idx((SQInteger)_methods.size())));
                _methods.push_back(m);
                ss->BumpClassEpoch();
            }
            else
            {
                _methods[_member_idx(temp)].val = theval;
            }
        }
        return true;
    }
    SQClassMember m;
    m.val = val;
    _members->NewSlot(key, SQObjectPtr(_make_field_idx((SQInteger)_defaultvalues.size())));
    _defaultvalues.push_back(m);
    ss->BumpClassEpoch();
    return true;
}

bool SQClass::SetAttributes(const SQObjectPtr& key, const SQObjectPtr& val)
{
    SQObjectPtr idx;
    if (_members->Get(key, idx))
    {
        if (_isfield(idx))
            _defaultvalues[_member_idx(idx)].attrs = val;
        else
            _methods[_member_idx(idx)].attrs = val;
        return true;
    }
    return false;
}

bool SQClass::GetAttributes(const SQObjectPtr& key, SQObjectPtr& outval)
{
    SQObjectPtr idx;
    if (_members->Get(key, idx))
    {
        outval = _isfield(idx) ? _defaultvalues[_member_idx(idx)].attrs : _methods[_member_idx(idx)].attrs;
        return true;
    }
    return false;
}

SQInstance* SQClass::CreateInstance()
{
    if (!_locked)
        Lock();
    return SQInstance::Create(_sharedstate, this);
}

SQInteger SQClass::Next(const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval)
{
    SQObjectPtr oval;
    SQInteger idx = _members->Next(sqtype(refpos) == OT_NULL ? 0 : _integer(refpos), outkey, oval);
    if (idx != -1)
    {
        if (_ismethod(oval))
            outval = WeakTarget(_methods[_member_idx(oval)].val);
        else
            outval = WeakTarget(_defaultvalues[_member_idx(oval)].val);
    }
    return idx;
}

SQInstance* SQInstance::Create(SQSharedState* ss, SQClass* theclass)
{
    // one allocation holds the instance and its fields
    const size_t n = theclass->_defaultvalues.size();
    void* mem = SQAllocSmall(sizeof(SQInstance) + n * sizeof(SQObjectPtr));
    SQInstance* inst = new (mem) SQInstance;
    inst->AddToChain(ss);
    inst->_class = theclass;
    theclass->_uiRef++;
    SQObjectPtr* vals = inst->Fields();
    const SQClassMember* defs = theclass->_defaultvalues.data();
    for (size_t i = 0; i < n; i++)
        new (&vals[i]) SQObjectPtr(defs[i].val);
    inst->_values._p = vals;
    inst->_values._n = (SQInteger)n;
    if (theclass->_udsize > 0)
    {
        inst->_uddata = calloc(1, (size_t)theclass->_udsize);
        inst->_userpointer = inst->_uddata;
        inst->_memsize = theclass->_udsize;
    }
    return inst;
}

SQInstance* SQInstance::Clone(SQSharedState* ss)
{
    SQInstance* ni = Create(ss, _class);
    for (SQInteger i = 0; i < _values._n; i++)
        ni->_values[(size_t)i] = _values[(size_t)i];
    return ni;
}

SQInstance::~SQInstance()
{
    if (_uddata)
        free(_uddata);
    if (_class && --_class->_uiRef == 0)
        _class->Release();
    for (SQInteger i = 0; i < _values._n; i++)
        _values._p[i].~SQObjectPtr();
}

void SQInstance::ReleaseNow()
{
    if (_hook)
    {
        // the hook may take a new reference
        _uiRef++;
        _hook(_userpointer, 0);
        _uiRef--;
        if (_uiRef > 0)
            return;
    }
    RemoveFromChain();
    const size_t bytes = sizeof(SQInstance) + (size_t)_values._n * sizeof(SQObjectPtr);
    this->~SQInstance();
    SQFreeSmall(this, bytes);
}

void SQInstance::Mark(SQGCMarker& m)
{
    if (_class)
        m.Push(_class);
    for (auto& v : _values)
        m.MarkObj(v);
}

void SQInstance::Finalize()
{
    for (auto& v : _values)
        v.Null();
}

bool SQInstance::InstanceOf(SQClass* trg)
{
    SQClass* parent = _class;
    while (parent)
    {
        if (parent == trg)
            return true;
        parent = parent->_base;
    }
    return false;
}

bool SQInstance::GetMetaMethod(SQVM*, int mm, SQObjectPtr& res)
{
    if (sqtype(_class->_metamethods[mm]) != OT_NULL)
    {
        res = _class->_metamethods[mm];
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Shared state

static const char* g_mmnames[MT_LAST] = {
    "_add",   "_sub", "_mul",  "_div",    "_unm",     "_modulo",  "_set",      "_get",       "_typeof",
    "_nexti", "_cmp", "_call", "_cloned", "_newslot", "_delslot", "_tostring", "_newmember", "_inherited"};

SQSharedState::SQSharedState() {}

void SQSharedState::Init()
{
    _stringtable.Init(this);
    _metamethodsmap = SQTable::Create(this, MT_LAST);
    _metamethodsmap->_uiRef++;
    for (int i = 0; i < MT_LAST; i++)
    {
        SQObjectPtr s(Str(g_mmnames[i]));
        _metamethodnames.push_back(s);
        _metamethodsmap->NewSlot(s, SQObjectPtr((SQInteger)i));
    }
    _constructoridx = Str("constructor");
    _genstatusnames[eRunning] = Str("running");
    _genstatusnames[eSuspended] = Str("suspended");
    _genstatusnames[eDead] = Str("dead");
    _registry = SQTable::Create(this, 0);
    _consts = SQTable::Create(this, 0);
    _table_default_delegate = CreateDefaultDelegate(this, SQ_table_default_delegate_funcz);
    _array_default_delegate = CreateDefaultDelegate(this, SQ_array_default_delegate_funcz);
    _string_default_delegate = CreateDefaultDelegate(this, SQ_string_default_delegate_funcz);
    _number_default_delegate = CreateDefaultDelegate(this, SQ_number_default_delegate_funcz);
    _closure_default_delegate = CreateDefaultDelegate(this, SQ_closure_default_delegate_funcz);
    _generator_default_delegate = CreateDefaultDelegate(this, SQ_generator_default_delegate_funcz);
    _thread_default_delegate = CreateDefaultDelegate(this, SQ_thread_default_delegate_funcz);
    _class_default_delegate = CreateDefaultDelegate(this, SQ_class_default_delegate_funcz);
    _instance_default_delegate = CreateDefaultDelegate(this, SQ_instance_default_delegate_funcz);
    _table(_instance_default_delegate)->_epochkeys = true;
    _weakref_default_delegate = CreateDefaultDelegate(this, SQ_weakref_default_delegate_funcz);
}

SQSharedState::~SQSharedState()
{
    _closing = true;
    _constructoridx.Null();
    for (SQObjectPtr& n : _genstatusnames)
        n.Null();
    for (LiteralSlot& l : _literals)
    {
        l.str.Null();
        l.lit = nullptr;
    }
    _table_default_delegate.Null();
    _array_default_delegate.Null();
    _string_default_delegate.Null();
    _number_default_delegate.Null();
    _closure_default_delegate.Null();
    _generator_default_delegate.Null();
    _thread_default_delegate.Null();
    _class_default_delegate.Null();
    _instance_default_delegate.Null();
    _weakref_default_delegate.Null();
    _refs.clear();
    _registry.Null();
    _consts.Null();
    // break every remaining cycle
    std::vector<SQCollectable*> all;
    for (SQCollectable* c = _gc_chain; c; c = c->_gcnext)
        all.push_back(c);
    for (SQCollectable* c : all)
        c->_uiRef++;
    for (SQCollectable* c : all)
        c->Finalize();
    for (SQCollectable* c : all)
        if (--c->_uiRef == 0)
            c->Release();
    if (_metamethodsmap && --_metamethodsmap->_uiRef == 0)
        _metamethodsmap->Release();
    _metamethodsmap = nullptr;
    _metamethodnames.clear();
    // anything still chained is held by handles the host never released: unlink it from this state
    while (_gc_chain)
    {
        SQCollectable* c = _gc_chain;
        c->RemoveFromChain();
        (void)c;
    }
}

int SQSharedState::GetMetaMethodIdxByName(const SQObjectPtr& name)
{
    if (sqtype(name) != OT_STRING)
        return -1;
    SQObjectPtr ret;
    if (_metamethodsmap->Get(name, ret))
        return (int)_integer(ret);
    return -1;
}

SQChar* SQSharedState::GetScratchPad(SQInteger size)
{
    if (size < 0)
        size = 0;
    if ((SQInteger)_scratchpad.size() < size + 1)
        _scratchpad.resize((size_t)(size + size / 2 + 16));
    return _scratchpad.data();
}

void SQSharedState::AddRef(const SQObject& o)
{
    if (!ISREFCOUNTED(o._type))
        return;
    for (auto& r : _refs)
        if (r.obj._type == o._type && r.obj._unVal.raw == o._unVal.raw)
        {
            r.refs++;
            return;
        }
    _refs.push_back({SQObjectPtr(o), 1});
}

bool SQSharedState::ReleaseRef(const SQObject& o)
{
    if (!ISREFCOUNTED(o._type))
        return true;
    for (size_t i = 0; i < _refs.size(); i++)
    {
        auto& r = _refs[i];
        if (r.obj._type == o._type && r.obj._unVal.raw == o._unVal.raw)
        {
            if (--r.refs == 0)
            {
                _refs.erase(_refs.begin() + (long)i);
                return true;
            }
            return false;
        }
    }
    return false;
}

SQUnsignedInteger SQSharedState::GetRefCount(const SQObject& o)
{
    for (auto& r : _refs)
        if (r.obj._type == o._type && r.obj._unVal.raw == o._unVal.raw)
            return r.refs;
    return 0;
}

void SQSharedState::MarkRoots(SQGCMarker& m)
{
    m.MarkObj(_root_vm);
    m.MarkObj(_registry);
    m.MarkObj(_consts);
    if (_metamethodsmap)
        m.Push(_metamethodsmap);
    for (auto& r : _refs)
        m.MarkObj(r.obj);
    m.MarkObj(_table_default_delegate);
    m.MarkObj(_array_default_delegate);
    m.MarkObj(_string_default_delegate);
    m.MarkObj(_number_default_delegate);
    m.MarkObj(_closure_default_delegate);
    m.MarkObj(_generator_default_delegate);
    m.MarkObj(_thread_default_delegate);
    m.MarkObj(_class_default_delegate);
    m.MarkObj(_instance_default_delegate);
    m.MarkObj(_weakref_default_delegate);
}

SQInteger SQSharedState::CollectGarbage(SQVM* vm, SQObjectPtr* resurrect)
{
    SQGCMarker m;
    for (SQCollectable* c = _gc_chain; c; c = c->_gcnext)
        c->_marked = false;
    MarkRoots(m);
    m.MarkObj(SQObjectPtr(vm));
    while (!m.stack.empty())
    {
        SQCollectable* c = m.stack.back();
        m.stack.pop_back();
        c->Mark(m);
    }
    std::vector<SQCollectable*> dead;
    for (SQCollectable* c = _gc_chain; c; c = c->_gcnext)
        if (!c->_marked)
            dead.push_back(c);
    SQInteger n = (SQInteger)dead.size();
    if (resurrect)
    {
        if (n == 0)
        {
            resurrect->Null();
        }
        else
        {
            SQArray* a = SQArray::Create(this, 0);
            for (SQCollectable* c : dead)
            {
                SQObject o;
                o._type = c->GetType();
                o._unVal.pRefCounted = c;
                if (o._type != OT_OUTER)
                    a->_values.push_back(SQObjectPtr(o));
            }
            *resurrect = a;
        }
        for (SQCollectable* c = _gc_chain; c; c = c->_gcnext)
            c->_marked = false;
        return n;
    }
    for (SQCollectable* c : dead)
        c->_uiRef++;
    for (SQCollectable* c : dead)
        c->Finalize();
    for (SQCollectable* c : dead)
        if (--c->_uiRef == 0)
            c->Release();
    for (SQCollectable* c = _gc_chain; c; c = c->_gcnext)
        c->_marked = false;
    return n;
}
