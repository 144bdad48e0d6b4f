// Regular expressions of the string library.
//
// The matcher is deliberately not a backtracking engine: each element of a sequence is tried once
// and never revisited, and a repetition stops as soon as the element after it would match. Scripts
// rely on these exact choices, so the structure below mirrors them rather than a textbook engine.
// Hostile patterns are bounded three ways: group nesting at compile time, recursion depth and a
// step budget at match time; hitting a bound makes the match fail and sqstd_rex_geterror() say so.
#include "sqstdstring.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace
{

const char* const kTooComplex = "pattern too complex";

constexpr unsigned kInfinite = 0xFFFFFFFFu;
constexpr int kMaxGroupNesting = 200;
// Every pattern byte may become a node; longer patterns are refused before allocating for them.
constexpr size_t kMaxPatternLength = 1u << 20;
constexpr int kMaxMatchDepth = 500;
// Budget of node visits per match or search call. Searching is quadratic in the text for patterns
// like ".*x", so the budget grows with the square of the text; exponential patterns still stop. The base
// is what a short text may cost: far above any ordinary pattern, and a few milliseconds at most, so a
// hostile pattern on outside input gives up quickly.
constexpr unsigned long long kBaseSteps = 100000ull;
constexpr unsigned long long kMaxSteps = 4000000000ull;

// Locale-independent C ctype semantics for bytes.
bool IsSpace(unsigned c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(unsigned c)
{
    return c >= '0' && c <= '9';
}
bool IsLower(unsigned c)
{
    return c >= 'a' && c <= 'z';
}
bool IsUpper(unsigned c)
{
    return c >= 'A' && c <= 'Z';
}
bool IsAlpha(unsigned c)
{
    return IsLower(c) || IsUpper(c);
}
bool IsAlnum(unsigned c)
{
    return IsAlpha(c) || IsDigit(c);
}
bool IsXDigit(unsigned c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsCntrl(unsigned c)
{
    return c < 0x20 || c == 0x7f;
}
bool IsPrint(unsigned c)
{
    return c >= 0x20 && c < 0x7f;
}
bool IsPunct(unsigned c)
{
    return IsPrint(c) && c != ' ' && !IsAlnum(c);
}

// One flag per byte: a plain load in the matching loops.
struct ByteSet
{
    unsigned char t[256] = {};
    void Add(unsigned c) { t[c & 255] = 1; }
    bool Has(unsigned c) const { return t[c & 255] != 0; }
    void Merge(const ByteSet& o)
    {
        for (int i = 0; i < 256; ++i)
            t[i] |= o.t[i];
    }
    void Invert()
    {
        for (unsigned char& f : t)
            f ^= 1;
    }
};

bool MatchCClass(char cls, unsigned c);

// The bytes of a class letter, computed once.
const ByteSet& CClassSet(char cls)
{
    static const auto table = []
    {
        std::array<ByteSet, 128> t{};
        for (const char* l = "aAwWsSdDxXcCpPlu"; *l; ++l)
            for (unsigned c = 0; c < 256; ++c)
                if (MatchCClass(*l, c))
                    t[(size_t)*l].Add(c);
        return t;
    }();
    return table[(size_t)(unsigned char)cls & 127];
}

bool IsClassLetter(char c)
{
    return c != 0 && std::strchr("aAwWsSdDxXcCpPlu", c) != nullptr;
}

bool MatchCClass(char cls, unsigned c)
{
    switch (cls)
    {
    case 'a':
        return IsAlpha(c);
    case 'A':
        return !IsAlpha(c);
    case 'w':
        return IsAlnum(c) || c == '_';
    case 'W':
        return !IsAlnum(c) && c != '_';
    case 's':
        return IsSpace(c);
    case 'S':
        return !IsSpace(c);
    case 'd':
        return IsDigit(c);
    case 'D':
        return !IsDigit(c);
    case 'x':
        return IsXDigit(c);
    case 'X':
        return !IsXDigit(c);
    case 'c':
        return IsCntrl(c);
    case 'C':
        return !IsCntrl(c);
    case 'p':
        return IsPunct(c);
    case 'P':
        return !IsPunct(c);
    case 'l':
        return IsLower(c);
    case 'u':
        return IsUpper(c);
    }
    return false;
}

enum class NodeType : unsigned char
{
    Char,     // a: byte
    Any,      // .
    Bol,      // ^
    Eol,      // $
    WordB,    // a: 'b' or 'B'
    Balanced, // a: open byte, b: close byte
    CClass,   // a: class letter
    Range,    // a..b inside a class
    Class,    // sub: first item (Char, Range, CClass chained by next)
    NClass,   // same, negated
    Group,    // sub: first element; a: capture index or -1
    Or,       // a: first entry in branches, b: branch count
    Greedy,   // sub: operand; a: min, b: max (kInfinite = unbounded)
};

struct Node
{
    NodeType type;
    int next = -1;
    int sub = -1;
    int set = -1; // for elements matching exactly one byte: index of their byte set
    long long a = 0;
    long long b = 0;
};

struct Capture
{
    const unsigned char* begin;
    long long len;
};

struct Undo
{
    int index;
    Capture old;
};

} // namespace

struct SQRex
{
    std::vector<Node> nodes;
    std::vector<int> branches;
    std::vector<ByteSet> sets;
    int root = -1;
    int nsub = 0;
    // Bytes a match can start with, when the pattern tells; lets search skip hopeless positions.
    ByteSet firstBytes;
    bool firstKnown = false;
    // A repetition of one byte set, at least once and without bound, that every match starts with (as
    // in "(\\w+)=..."), when nothing it probes for costs steps; -1 otherwise. See the search loop.
    int lead = -1;
    const unsigned char* leadEnd = nullptr; // where it stopped in the last attempt

    // Compile state.
    const char* p = nullptr;
    const char* error = nullptr;

    // Match state.
    const unsigned char* bol = nullptr;
    const unsigned char* eol = nullptr;
    std::vector<Capture> caps;
    std::vector<Undo> undo;
    int probing = 0;
    int depth = 0;
    unsigned long long steps = 0;
    unsigned long long budget = 0;
    const char* matchError = nullptr;

    int NewNode(NodeType t, long long a = 0, long long b = 0)
    {
        Node n;
        n.type = t;
        n.a = a;
        n.b = b;
        nodes.push_back(n);
        return (int)nodes.size() - 1;
    }

    bool Fail(const char* msg)
    {
        if (!error)
            error = msg;
        return false;
    }

    // ---- compiler -------------------------------------------------------------------------------

    bool Expect(char c)
    {
        if (*p != c)
            return Fail("expected paren");
        ++p;
        return true;
    }

    // One literal, escape or class letter; inside [] '\b' is a plain 'b' and '\m' a plain 'm'.
    int CharNode(bool inClass)
    {
        if (*p == '\\')
        {
            ++p;
            const char c = *p;
            switch (c)
            {
            case 'n':
                ++p;
                return NewNode(NodeType::Char, '\n');
            case 't':
                ++p;
                return NewNode(NodeType::Char, '\t');
            case 'r':
                ++p;
                return NewNode(NodeType::Char, '\r');
            case 'f':
                ++p;
                return NewNode(NodeType::Char, '\f');
            case 'v':
                ++p;
                return NewNode(NodeType::Char, '\v');
            case '\0':
                Fail("letter expected");
                return -1;
            case 'b':
            case 'B':
                if (!inClass)
                {
                    ++p;
                    return NewNode(NodeType::WordB, c);
                }
                break;
            case 'm':
                if (!inClass)
                {
                    const char open = p[1];
                    const char close = open ? p[2] : 0;
                    if (!open || !close)
                    {
                        Fail("balanced chars expected");
                        return -1;
                    }
                    if (open == close)
                    {
                        Fail("open/close char can't be the same");
                        return -1;
                    }
                    p += 3;
                    return NewNode(NodeType::Balanced, (unsigned char)open, (unsigned char)close);
                }
                break;
            default:
                if (IsClassLetter(c))
                {
                    ++p;
                    return NewNode(NodeType::CClass, c);
                }
                break;
            }
            ++p;
            return NewNode(NodeType::Char, (unsigned char)c);
        }
        if (!IsPrint((unsigned char)*p))
        {
            Fail("letter expected");
            return -1;
        }
        return NewNode(NodeType::Char, (unsigned char)*p++);
    }

    // The upper end of a range: a byte, with the control escapes translated.
    int RangeEnd()
    {
        if (*p == '\\')
        {
            ++p;
            switch (*p)
            {
            case 'n':
                ++p;
                return '\n';
            case 't':
                ++p;
                return '\t';
            case 'r':
                ++p;
                return '\r';
            case 'f':
                ++p;
                return '\f';
            case 'v':
                ++p;
                return '\v';
            case '\0':
                Fail("letter expected");
                return -1;
            default:
                return (unsigned char)*p++;
            }
        }
        if (!IsPrint((unsigned char)*p))
        {
            Fail("letter expected");
            return -1;
        }
        return (unsigned char)*p++;
    }

    int ClassNode()
    {
        NodeType t = NodeType::Class;
        if (*p == '^')
        {
            t = NodeType::NClass;
            ++p;
        }
        const int cls = NewNode(t);
        if (*p == ']')
        {
            Fail("empty class");
            return -1;
        }
        int last = -1;
        int pending = -1;
        auto append = [&](int item)
        {
            if (last == -1)
                nodes[cls].sub = item;
            else
                nodes[last].next = item;
            last = item;
        };
        while (*p != ']')
        {
            if (*p == '-' && pending != -1)
            {
                ++p;
                if (*p == ']' || *p == '\0')
                {
                    Fail("unfinished range");
                    return -1;
                }
                if (nodes[pending].type != NodeType::Char)
                {
                    Fail("cannot use character classes in ranges");
                    return -1;
                }
                const long long lo = nodes[pending].a;
                const int hi = RangeEnd();
                if (hi < 0)
                    return -1;
                if (lo > hi)
                {
                    Fail("invalid range");
                    return -1;
                }
                // Reuse the pending node as the range.
                nodes[pending].type = NodeType::Range;
                nodes[pending].b = hi;
                append(pending);
                pending = -1;
            }
            else
            {
                if (pending != -1)
                    append(pending);
                pending = CharNode(true);
                if (pending < 0)
                    return -1;
            }
        }
        if (pending != -1)
            append(pending);
        return cls;
    }

    bool ParseNumber(long long& out)
    {
        if (!IsDigit((unsigned char)*p))
            return Fail("number expected");
        long long v = 0;
        int digits = 0;
        while (IsDigit((unsigned char)*p))
        {
            if (++digits > 9)
                return Fail("overflow in numeric constant");
            v = v * 10 + (*p++ - '0');
        }
        out = v;
        return true;
    }

    // An element and its quantifier. Always consumes at least one byte of the pattern.
    int Element(int nesting)
    {
        int ret = -1;
        switch (*p)
        {
        case '(':
        {
            ++p;
            long long cap = -1;
            if (*p == '?')
            {
                ++p;
                if (!Expect(':'))
                    return -1;
            }
            else
                cap = nsub++;
            if (nesting >= kMaxGroupNesting)
            {
                Fail(kTooComplex);
                return -1;
            }
            ret = NewNode(NodeType::Group, cap);
            const int body = List(nesting + 1);
            if (body < 0)
                return -1;
            nodes[ret].sub = body;
            if (!Expect(')'))
                return -1;
            break;
        }
        case '[':
            ++p;
            ret = ClassNode();
            if (ret < 0 || !Expect(']'))
                return -1;
            break;
        case '$':
            ++p;
            ret = NewNode(NodeType::Eol);
            break;
        case '.':
            ++p;
            ret = NewNode(NodeType::Any);
            break;
        default:
            ret = CharNode(false);
            if (ret < 0)
                return -1;
            break;
        }

        long long lo = 0, hi = 0;
        bool repeat = true;
        switch (*p)
        {
        case '*':
            lo = 0;
            hi = kInfinite;
            ++p;
            break;
        case '+':
            lo = 1;
            hi = kInfinite;
            ++p;
            break;
        case '?':
            lo = 0;
            hi = 1;
            ++p;
            break;
        case '{':
            ++p;
            if (!ParseNumber(lo))
                return -1;
            if (*p == '}')
            {
                hi = lo;
                ++p;
            }
            else if (*p == ',')
            {
                ++p;
                hi = kInfinite;
                if (IsDigit((unsigned char)*p) && !ParseNumber(hi))
                    return -1;
                if (!Expect('}'))
                    return -1;
            }
            else
            {
                Fail(", or } expected");
                return -1;
            }
            break;
        default:
            repeat = false;
            break;
        }
        if (repeat)
        {
            const int g = NewNode(NodeType::Greedy, lo, hi);
            nodes[g].sub = ret;
            ret = g;
        }
        return ret;
    }

    // A sequence of elements up to '|', ')', a stray '*'/'+' or the end.
    int Sequence(int nesting)
    {
        int head = -1, last = -1;
        for (;;)
        {
            const int e = Element(nesting);
            if (e < 0)
                return -1;
            if (last == -1)
                head = e;
            else
                nodes[last].next = e;
            last = e;
            const char c = *p;
            if (c == '|' || c == ')' || c == '*' || c == '+' || c == '\0')
                return head;
        }
    }

    // Alternatives of sequences; each may start with '^'.
    int List(int nesting)
    {
        std::vector<int> alts;
        for (;;)
        {
            int bolNode = -1;
            if (*p == '^')
            {
                ++p;
                bolNode = NewNode(NodeType::Bol);
            }
            const int seq = Sequence(nesting);
            if (seq < 0)
                return -1;
            if (bolNode != -1)
            {
                nodes[bolNode].next = seq;
                alts.push_back(bolNode);
            }
            else
                alts.push_back(seq);
            if (*p != '|')
                break;
            ++p;
        }
        if (alts.size() == 1)
            return alts[0];
        const int node = NewNode(NodeType::Or, (long long)branches.size(), (long long)alts.size());
        branches.insert(branches.end(), alts.begin(), alts.end());
        return node;
    }

    bool Compile(const char* pattern)
    {
        p = pattern;
        nsub = 1;
        const size_t len = std::strlen(pattern);
        if (len > kMaxPatternLength)
            return Fail(kTooComplex);
        nodes.reserve(len + 1);
        root = NewNode(NodeType::Group, 0);
        if (*p != '\0')
        {
            const int body = List(0);
            if (body < 0)
                return false;
            nodes[root].sub = body;
            if (*p != '\0')
                return Fail("unexpected character");
        }
        caps.assign((size_t)nsub, Capture{nullptr, 0});
        for (int i = 0; i < (int)nodes.size(); ++i)
            BuildByteSet(i);
        firstKnown = FirstBytes(nodes[root].sub, firstBytes, 0);
        lead = FindLead();
        return true;
    }

    int FindLead() const
    {
        // down the first elements of nested groups; the repetition stops where the innermost group with a
        // successor continues
        int stop = -1;
        int n = root;
        while (n != -1 && nodes[n].type == NodeType::Group)
        {
            if (nodes[n].next != -1)
                stop = nodes[n].next;
            n = nodes[n].sub;
        }
        if (!firstKnown || n == -1)
            return -1;
        const Node& g = nodes[n];
        if (g.type != NodeType::Greedy || g.a != 1 || g.b != kInfinite || nodes[g.sub].set < 0)
            return -1;
        if (g.next != -1)
            stop = g.next;
        const bool checkStop = stop != -1 && !(nodes[stop].type == NodeType::Greedy && nodes[stop].a == 0);
        if (checkStop && nodes[stop].set < 0)
            return -1;
        return n;
    }

    // Single-byte elements get a 256-bit table so that matching them is one lookup.
    void BuildByteSet(int i)
    {
        const Node& n = nodes[i];
        ByteSet set;
        switch (n.type)
        {
        case NodeType::Char:
            set.Add((unsigned)n.a);
            break;
        case NodeType::Any:
            for (unsigned c = 0; c < 256; ++c)
                set.Add(c);
            break;
        case NodeType::CClass:
            set = CClassSet((char)n.a);
            break;
        case NodeType::Class:
        case NodeType::NClass:
            for (int item = n.sub; item != -1; item = nodes[item].next)
            {
                const Node& it = nodes[item];
                if (it.type == NodeType::Range)
                    for (long long c = it.a; c <= it.b; ++c)
                        set.Add((unsigned)c);
                else if (it.type == NodeType::CClass)
                    set.Merge(CClassSet((char)it.a));
                else
                    set.Add((unsigned)it.a);
            }
            if (n.type == NodeType::NClass)
                set.Invert();
            break;
        default:
            return;
        }
        sets.push_back(set);
        nodes[i].set = (int)sets.size() - 1;
    }

    // Adds the bytes a match starting with this element must begin with; false when that is not known
    // (the element may match nothing, or is an anchor). Only the first element of a sequence counts.
    bool FirstBytes(int idx, ByteSet& out, int nesting) const
    {
        if (idx == -1 || nesting > kMaxGroupNesting + 2)
            return false;
        const Node& n = nodes[idx];
        if (n.set >= 0)
        {
            out.Merge(sets[(size_t)n.set]);
            return true;
        }
        switch (n.type)
        {
        case NodeType::Balanced:
            out.Add((unsigned)n.a);
            return true;
        case NodeType::Group:
            return FirstBytes(n.sub, out, nesting + 1);
        case NodeType::Greedy:
            return n.a >= 1 && FirstBytes(n.sub, out, nesting + 1);
        case NodeType::Or:
            for (long long i = 0; i < n.b; ++i)
                if (!FirstBytes(branches[(size_t)(n.a + i)], out, nesting + 1))
                    return false;
            return true;
        default:
            return false;
        }
    }

    // ---- matcher --------------------------------------------------------------------------------

    unsigned ByteAt(const unsigned char* s) const { return s < eol ? *s : 0u; }

    void Rollback(size_t mark)
    {
        while (undo.size() > mark)
        {
            caps[(size_t)undo.back().index] = undo.back().old;
            undo.pop_back();
        }
    }

    // Elements of a sequence in turn; the last one sees `tail` as what follows it.
    const unsigned char* MatchSequence(int n, const unsigned char* s, int tail)
    {
        for (; n != -1; n = nodes[n].next)
        {
            const Node& node = nodes[n];
            if (node.set >= 0)
            {
                if (s >= eol || !sets[(size_t)node.set].Has(*s) || !Step())
                    return nullptr;
                ++s;
                continue;
            }
            s = MatchNode(n, s, node.next != -1 ? node.next : tail);
            if (!s)
                return nullptr;
        }
        return s;
    }

    bool Step()
    {
        if (++steps <= budget)
            return true;
        matchError = kTooComplex;
        return false;
    }

    const unsigned char* MatchNode(int idx, const unsigned char* s, int next)
    {
        if (matchError)
            return nullptr;
        if (++steps > budget || depth >= kMaxMatchDepth)
        {
            matchError = kTooComplex;
            return nullptr;
        }
        ++depth;
        const unsigned char* r = MatchNodeInner(idx, s, next);
        --depth;
        return matchError ? nullptr : r;
    }

    const unsigned char* MatchGreedy(const Node& node, const unsigned char* str, int next)
    {
        const int stopNode = node.next != -1 ? node.next : next;
        const unsigned long long lo = (unsigned long long)node.a;
        const unsigned long long hi = (unsigned long long)node.b;
        const bool unbounded = hi == kInfinite;
        // The stop check is skipped when what follows may itself match nothing.
        bool checkStop = stopNode != -1;
        if (checkStop && nodes[stopNode].type == NodeType::Greedy && nodes[stopNode].a == 0)
            checkStop = false;
        unsigned long long count = 0;
        const unsigned char* s = str;
        const unsigned char* good = str;
        // Single-byte operands and stop elements are tested inline.
        const ByteSet* opSet = nodes[node.sub].set >= 0 ? &sets[(size_t)nodes[node.sub].set] : nullptr;
        const ByteSet* stopSet =
            checkStop && nodes[stopNode].set >= 0 ? &sets[(size_t)nodes[stopNode].set] : nullptr;
        if (opSet && (!checkStop || stopSet))
        {
            // the loop below without calls: its steps are added up and spent at the end, which runs out
            // of budget exactly when spending them one by one would
            unsigned long long spent = 0;
            while (unbounded || count < hi)
            {
                ++spent;
                if (s >= eol || !opSet->Has(*s))
                    break;
                ++count;
                ++s;
                if (stopSet && s < eol && stopSet->Has(*s) && count >= lo && (unbounded || count <= hi))
                    break;
                if (s >= eol)
                    break;
            }
            if (spent > budget - std::min(steps, budget))
            {
                steps = budget + 1;
                matchError = kTooComplex;
                return nullptr;
            }
            steps += spent;
            good = s;
        }
        else
            while (unbounded || count < hi)
            {
                if (!Step())
                    return nullptr;
                const unsigned char* r;
                if (opSet)
                    r = (s < eol && opSet->Has(*s)) ? s + 1 : nullptr;
                else
                    r = MatchNode(node.sub, s, stopNode);
                if (!r)
                    break;
                ++count;
                const bool empty = r == s;
                s = good = r;
                if (checkStop)
                {
                    bool stop;
                    if (stopSet)
                        stop = s < eol && stopSet->Has(*s);
                    else
                    {
                        ++probing;
                        stop = MatchNode(stopNode, s, nodes[stopNode].next) != nullptr;
                        --probing;
                    }
                    if (stop && count >= lo && (unbounded || count <= hi))
                        break;
                }
                if (s >= eol)
                    break;
                if (empty)
                {
                    // Every further occurrence would again match nothing here, so the count can grow to
                    // whatever the bounds need.
                    if (count < lo && (unbounded || lo <= hi))
                        count = lo;
                    break;
                }
            }
        if (count >= lo && (unbounded || count <= hi))
        {
            if (lead >= 0 && &node == nodes.data() + lead)
                leadEnd = good;
            return good;
        }
        return nullptr;
    }

    const unsigned char* MatchNodeInner(int idx, const unsigned char* s, int next)
    {
        const Node& node = nodes[idx];
        switch (node.type)
        {
        case NodeType::Greedy:
            return MatchGreedy(node, s, next);
        case NodeType::Or:
            for (long long i = 0; i < node.b; ++i)
            {
                const size_t mark = undo.size();
                const unsigned char* r = MatchSequence(branches[(size_t)(node.a + i)], s, -1);
                if (r)
                    return r;
                Rollback(mark);
                if (matchError)
                    return nullptr;
            }
            return nullptr;
        case NodeType::Group:
        {
            const size_t mark = undo.size();
            const unsigned char* r = node.sub == -1 ? s : MatchSequence(node.sub, s, next);
            if (!r)
            {
                Rollback(mark);
                return nullptr;
            }
            // A group keeps the span of its first pass; the look-ahead of repetitions records nothing.
            if (node.a >= 0 && probing == 0 && !caps[(size_t)node.a].begin)
            {
                undo.push_back(Undo{(int)node.a, caps[(size_t)node.a]});
                caps[(size_t)node.a] = Capture{s, (long long)(r - s)};
            }
            return r;
        }
        case NodeType::WordB:
        {
            const bool boundary = (s == bol && !IsSpace(ByteAt(s))) ||
                                  (s == eol && s > bol && !IsSpace(s[-1])) ||
                                  (!IsSpace(ByteAt(s)) && IsSpace(ByteAt(s + 1))) ||
                                  (IsSpace(ByteAt(s)) && !IsSpace(ByteAt(s + 1)));
            return boundary == (node.a == 'b') ? s : nullptr;
        }
        case NodeType::Bol:
            return s == bol ? s : nullptr;
        case NodeType::Eol:
            return s == eol ? s : nullptr;
        case NodeType::Any:
        case NodeType::Class:
        case NodeType::NClass:
        case NodeType::CClass:
        case NodeType::Char:
            return (s < eol && sets[(size_t)node.set].Has(*s)) ? s + 1 : nullptr;
        case NodeType::Balanced:
        {
            if (s >= eol || *s != node.a)
                return nullptr;
            long long open = 1;
            while (++s < eol)
            {
                if (*s == node.b)
                {
                    if (--open == 0)
                        return s + 1;
                }
                else if (*s == node.a)
                    ++open;
            }
            return nullptr;
        }
        case NodeType::Range:
            break;
        }
        return nullptr;
    }

    void BeginMatch(const unsigned char* b, const unsigned char* e)
    {
        bol = b;
        eol = e;
        steps = 0;
        const unsigned long long len = (unsigned long long)(e - b);
        budget = len > 40000 ? kMaxSteps : std::min(kMaxSteps, kBaseSteps + 64 * len + 4 * len * len);
        matchError = nullptr;
        for (Capture& c : caps)
            c = Capture{nullptr, 0};
    }

    // A failed attempt rolls back whatever it recorded, so the spans are cleared once per call.
    const unsigned char* TryAt(const unsigned char* s)
    {
        undo.clear();
        probing = 0;
        depth = 0;
        leadEnd = nullptr;
        return MatchNode(root, s, -1);
    }
};

// The C entry points keep the C linkage of their declarations in the public header.

SQRex* sqstd_rex_compile(const SQChar* pattern, const SQChar** error)
{
    SQRex* exp = new (std::nothrow) SQRex();
    if (!exp)
    {
        if (error)
            *error = "out of memory";
        return nullptr;
    }
    if (!pattern)
        pattern = "";
    if (!exp->Compile(pattern))
    {
        if (error)
            *error = exp->error ? exp->error : "invalid pattern";
        delete exp;
        return nullptr;
    }
    exp->nodes.shrink_to_fit();
    return exp;
}

void sqstd_rex_free(SQRex* exp)
{
    delete exp;
}

SQBool sqstd_rex_matchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end)
{
    if (!exp || !text_begin || text_end < text_begin)
        return SQFalse;
    const auto* b = reinterpret_cast<const unsigned char*>(text_begin);
    const auto* e = reinterpret_cast<const unsigned char*>(text_end);
    exp->BeginMatch(b, e);
    const unsigned char* r = exp->TryAt(b);
    return (r && r == e) ? SQTrue : SQFalse;
}

SQBool sqstd_rex_match(SQRex* exp, const SQChar* text)
{
    if (!exp || !text)
        return SQFalse;
    return sqstd_rex_matchrange(exp, text, text + std::strlen(text));
}

SQBool sqstd_rex_searchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end,
                             const SQChar** out_begin, const SQChar** out_end)
{
    if (!exp || !text_begin || !text_end || text_begin >= text_end)
        return SQFalse;
    const auto* b = reinterpret_cast<const unsigned char*>(text_begin);
    const auto* e = reinterpret_cast<const unsigned char*>(text_end);
    exp->BeginMatch(b, e);
    // Never tried at the very end of the text.
    for (const unsigned char* s = b; s < e; ++s)
    {
        if (exp->firstKnown && !exp->firstBytes.Has(*s))
            continue;
        const unsigned long long before = exp->steps;
        const unsigned char* r = exp->TryAt(s);
        if (r)
        {
            if (out_begin)
                *out_begin = reinterpret_cast<const SQChar*>(s);
            if (out_end)
                *out_end = reinterpret_cast<const SQChar*>(r);
            return SQTrue;
        }
        if (exp->matchError)
            break;
        if (exp->leadEnd && exp->leadEnd > s + 1)
        {
            // Started anywhere before where the leading repetition stopped, an attempt would run it to the
            // same place and fail the same way, one step sooner per byte: those attempts are skipped and
            // only their steps counted, so the budget runs out exactly when it would have.
            const unsigned long long m = (unsigned long long)(exp->leadEnd - s - 1);
            const unsigned long long per = exp->steps - before;
            exp->steps += m * per - m * (m + 1) / 2;
            if (exp->steps > exp->budget)
            {
                exp->matchError = kTooComplex;
                break;
            }
            s = exp->leadEnd - 1;
        }
    }
    return SQFalse;
}

SQBool sqstd_rex_search(SQRex* exp, const SQChar* text, const SQChar** out_begin, const SQChar** out_end)
{
    if (!exp || !text)
        return SQFalse;
    return sqstd_rex_searchrange(exp, text, text + std::strlen(text), out_begin, out_end);
}

SQInteger sqstd_rex_getsubexpcount(SQRex* exp)
{
    return exp ? exp->nsub : 0;
}

SQBool sqstd_rex_getsubexp(SQRex* exp, SQInteger n, SQRexMatch* subexp)
{
    if (!exp || !subexp || n < 0 || n >= exp->nsub || (size_t)n >= exp->caps.size())
        return SQFalse;
    const Capture& c = exp->caps[(size_t)n];
    subexp->begin = reinterpret_cast<const SQChar*>(c.begin);
    subexp->len = c.len;
    return SQTrue;
}

const SQChar* sqstd_rex_geterror(SQRex* exp)
{
    return exp ? exp->matchError : nullptr;
}
