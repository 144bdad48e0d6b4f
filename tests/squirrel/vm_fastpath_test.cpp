// The interpreter's fast paths (integer immediates, calls and returns inside the loop) must behave
// exactly like the general ones they shortcut: same results, errors and stack-trace lines.
#include <gtest/gtest.h>

#include "sq_test_host.h"

#include <string>

namespace
{

using sqtest::Host;

struct OutCase
{
    const char* src;
    const char* out;
};

TEST(SquirrelVmFastPaths, ImmediateOperandsMatchTheGeneralOperators)
{
    const OutCase cases[] = {
        // integers, wrap-around and negative operands
        {"local a = 7; print(a + 1 + \",\" + (a - 9) + \",\" + (a * -3) + \",\" + (a % 4));", "8,-2,-21,3"},
        {"local a = -7; print(a % 4);", "-3"},
        {"local a = 9223372036854775807; print(a + 1);", "-9223372036854775808"},
        // floats take the general arithmetic with an integer right operand
        {"local f = 1.5; print((f + 1) + \",\" + (f - 2) + \",\" + (f * 2) + \",\" + (f % 1));",
         "2.5,-0.5,3,0.5"},
        // strings concatenate
        {"local s = \"n\"; print(s + 1);", "n1"},
        // bit operations and shifts
        {"local b = 0xf0; print((b & 0x3c) + \",\" + (b | 1) + \",\" + (b ^ 0xff) + \",\" + (b >> 4) + \",\" "
         "+ (b << 1));",
         "48,241,15,15,480"},
        // comparisons, three-way compare and compare-and-branch against small and large constants
        {"local x = 5; print((x < 6) + \",\" + (x >= 6) + \",\" + (x <=> 5) + \",\" + (x <=> 9) + \",\" + (x "
         "<=> -1));",
         "true,false,0,-1,1"},
        {"local n = 0; for (local i = 0; i < 300; i++) if (i > 100 && i <= 200) n++; print(n);", "100"},
        {"local n = 0; for (local f = 0.5; f < 3; f += 1) n++; print(n);", "3"},
        // compare-and-branch against a constant wider than a byte, on integers, floats and inside || and &&
        {"local n = 0, f = 0.5; while (f < 1000) { f += 250; n++; } local i = 5000; if (i >= 5000 && i < "
         "70000) n += 10;\n"
         "if (i > 100000 || i <= -1000) n += 100; print(n + \",\" + f);",
         "14,1000.5"},
        // metamethods receive the constant as their operand
        {"class V { v = 0; constructor(x) { v = x; } function _sub(o) { return V(v - o * 10); } }\n"
         "local a = V(100); print((a - 2).v);",
         "80"},
        // postfix increments whose value is unused, and ones whose value is read
        {"local i = 0; local a = i++; i++; local f = 0.5; f++; for (local k = 0; k < 3; k++) i++; print(a + "
         "\",\" + i + \",\" + f);",
         "0,5,1.5"},
        // the result lands in a local directly
        {"local x = 3; x = x * 4; local y = x - 2; print(x + \",\" + y);", "12,10"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
}

TEST(SquirrelVmFastPaths, AppendsToStringsLeaveEveryOtherHolderAlone)
{
    // s += x may grow the string s holds in place: only when nothing else refers to it
    const OutCase cases[] = {
        // another local, a table key, a weak reference and a closure hold the string before the append
        {"local s = \"ab\"; local t = s; s += \"c\"; print(s + \",\" + t);", "abc,ab"},
        {"local k = \"ab\"; local tb = {}; tb[k] <- 1; k += \"c\"; tb[k] <- 2;\n"
         "print(tb.len() + \",\" + tb[\"ab\"] + \",\" + tb[\"abc\"]);",
         "2,1,2"},
        {"local s = \"ab\"; s += \"c\"; local w = s.weakref(); s += \"d\";\n"
         "print(s + \",\" + typeof w.ref());",
         "abcd,null"},
        {"local s = \"a\"; local f = function() { return s; }; s += \"b\"; print(f() + s);", "abab"},
        // the grown string is interned: equal to, and the same key as, strings made otherwise
        {"local s = \"\"; for (local i = 0; i < 5; i++) s += i; local tb = {}; tb[s] <- 1;\n"
         "print((\"01234\" in tb) + \",\" + tb[\"012\" + \"34\"]);",
         "true,1"},
        {"local a = \"xyz\"; local b = \"xy\"; b += \"z\"; local tb = {}; tb[a] <- 5;\n"
         "print((a == b) + \",\" + tb[b]);",
         "true,5"},
        // growth through every block size, past the largest the small blocks have
        {"local s = \"\"; for (local i = 0; i < 6000; i++) s += (i % 10);\n"
         "local u = \"0123456789\"; while (u.len() < 6000) { local v = u; u = u + v; }\n"
         "print(s.len() + \",\" + (s == u.slice(0, 6000)) + \",\" + s.slice(4090, 4100));",
         "6000,true,0123456789"},
        // itself, numbers, and a value whose text a metamethod makes
        {"local s = \"ab\"; s += s; print(s);", "abab"},
        {"local s = \"v\"; s += 1; s += 2.5; s += \"!\"; print(s);", "v12.5!"},
        {"class C { function _tostring() { return \"c\"; } } local s = \"a\"; s += C(); print(s);", "ac"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
}

TEST(SquirrelVmFastPaths, ImmediateOperandErrorsKeepTheirMessages)
{
    const struct
    {
        const char* src;
        const char* error;
    } cases[] = {
        {"local t = {}; local r = t - 1;", "arith op - on between 'table' and 'integer'"},
        {"local a = null; local r = a * 2;", "arith op * on between 'null' and 'integer'"},
        {"local a = 5; local r = a % 0;", "modulo by zero"},
        {"local t = []; local r = t < 3;", "comparison between 'array' and '3'"},
        {"local t = []; if (t > 3) print(1);", "comparison between 'array' and '3'"},
        {"local t = []; while (t <= 100000) print(1);", "comparison between 'array' and '100000'"},
        {"local s = \"x\"; local r = s & 1;", "bitwise op between 'string' and 'integer'"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_FALSE(host.Run(c.src)) << c.src;
        EXPECT_EQ(host.LastError(), c.error) << c.src;
    }
}

TEST(SquirrelVmFastPaths, CallsAndReturnsInsideTheLoop)
{
    const OutCase cases[] = {
        {"function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } print(fib(20));", "6765"},
        // a call whose result is discarded, and a return without a value
        {"local n = 0; function inc() { n++; } function none() { return; } inc(); inc(); print(n + \",\" + "
         "(none() == null));",
         "2,true"},
        // results replacing references in the caller's slot: the last one to the object, one the callee
        // still holds, no value at all
        {"class O { v = 0; constructor(x) { v = x; } } function nx(o) { return O(o.v + 1); } function nil() "
         "{ return; }\n"
         "local o = O(1); for (local i = 0; i < 5; i++) o = nx(o); local t = {k = 2}; t = (@(x) x.k)(t); "
         "local u = [1]; u = nil();\n"
         "print(o.v + \",\" + t + \",\" + (u == null));",
         "6,2,true"},
        // default parameters, varargs, bound environments and generators take the general path
        {"function d(a, b = 10) { return a + b; } print(d(1) + \",\" + d(1, 2));", "11,3"},
        {"function v(...) { return vargv.len(); } print(v(1, 2, 3));", "3"},
        {"function e() { return this.k; } local env = { k = 42 }; local b = e.bindenv(env); print(b());",
         "42"},
        {"function g() { yield 1; yield 2; } local s = 0; foreach (x in g()) s += x; print(s);", "3"},
        // a callee that replaces the slot its closure was called from keeps running
        {"local f; f = function(d) { if (d == 0) { f = null; return 1; } return f(d - 1) + 1; }; "
         "print(f(3));",
         "4"},
        // foreach over arrays: shrinking during the loop, weak references resolved, keys
        {"local a = [1, 2, 3], s = 0; foreach (i, v in a) { if (i == 0) a.pop(); s += v * 10 + i; } "
         "print(s);",
         "31"},
        {"local t = {}; local a = [t.weakref(), 5]; foreach (v in a) print(typeof v + \" \");",
         "table integer "},
        {"local n = 0; foreach (v in []) n++; foreach (k, v in [7, 8]) n += k; print(n);", "1"},
        // foreach resuming generators: keys count the steps, traps inside and errors escaping them
        {"function g() { try { yield 1; throw \"x\"; } catch (e) { yield 2; } yield 3; }\n"
         "local s = 0; foreach (i, v in g()) s += v * 10 + i; print(s);",
         "63"},
        {"function h() { yield 1; throw \"boom\"; } local r = \"\"; try { foreach (v in h()) r += v; } catch "
         "(e) { r += e; }\n"
         "print(r);",
         "1boom"},
        // call stacks growing past their first size (also a new thread's), tail calls into the general
        // cases, and a call with too many arguments
        {"function depth(n) { return n == 0 ? 0 : 1 + depth(n - 1); }\n"
         "local th = newthread(function(n) { return depth(n) * 2; }); print(depth(500) + \",\" + "
         "th.call(300) + "
         "\",\");\n"
         "function v(...) { return vargv.len(); } function d(a, b = 7) { return a + b; } function g() { "
         "yield "
         "5; }\n"
         "function tv(x) { return v(x, x, x); } function td(x) { return d(x); } function tg() { return g(); "
         "}\n"
         "print(tv(1) + \",\" + td(1) + \",\" + resume tg() + \",\");\n"
         "function two(a, b) { return a + b; } local e = \"\"; try { two(1, 2, 3); } catch (x) { e = x; } "
         "print(e);",
         "500,600,3,8,5,wrong number of parameters"},
        // methods and base calls
        {"class A { function m(x) { return x + 1; } } class B extends A { function m(x) { return base.m(x) * "
         "2; } }\n"
         "print(B().m(4));",
         "10"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
}

TEST(SquirrelVmFastPaths, NamesMissingFromThisFallBackInOrder)
{
    const OutCase cases[] = {
        // a method reaches a root function, and the instance default delegate before the root table
        {"function helper(x) { return x * 2; } function getclass() { return \"root\"; }\n"
         "class C { function m() { return helper(3) + \",\" + (getclass() == C); } } print(C().m());",
         "6,true"},
        // a member shadows the root, and a class _get answers before the root table
        {"function name() { return \"root\"; } class C { function name() { return \"member\"; }\n"
         "  function m() { return name(); } } print(C().m());",
         "member"},
        {"x <- \"root\"; class C { function _get(k) { return \"get:\" + k; } function m() { return x; } }\n"
         "print(C().m());",
         "get:x"},
        // a table this with a delegate consults the delegate first
        {"v <- \"root\"; local t = { function f() { return v; } }; t.setdelegate({ v = \"delegate\" });\n"
         "print(t.f());",
         "delegate"},
        {"v <- \"root\"; local t = { function f() { return v + \",\" + len(); } }; print(t.f());", "root,1"},
        // a root name read through this again after the class gained a _get, or the root lost the name
        {"x <- \"root\"; class C { function m() { return x; } } local c = C(); local r = c.m();\n"
         "C._get <- function(k) { return \"get:\" + k; }; print(r + \",\" + c.m() + \",\" + C().m());",
         "root,get:x,get:x"},
        {"x <- 1; class C { function m() { try { return x; } catch (e) { return e; } } } local c = C();\n"
         "local r = c.m(); delete getroottable().x; r += \",\" + c.m(); x <- 2; print(r + \",\" + c.m());",
         "1,the index 'x' does not exist,2"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
    Host host;
    EXPECT_FALSE(host.Run("class C { function m() { return nowhere; } } C().m();"));
    EXPECT_EQ(host.LastError(), "the index 'nowhere' does not exist");
}

TEST(SquirrelVmFastPaths, RootNamesFollowTheInstanceDefaultDelegate)
{
    // a name read through this from the root table, then given to every instance by the host
    Host host;
    ASSERT_TRUE(host.Run("extra <- function() { return \"root\"; };\n"
                         "class C { function m() { return extra(); } } c <- C(); print(c.m());"));
    const SQInteger top = sq_gettop(host.vm);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getdefaultdelegate(host.vm, OT_INSTANCE)));
    sq_pushstring(host.vm, "extra", -1);
    sq_newclosure(
        host.vm,
        [](HSQUIRRELVM v) -> SQInteger
        {
            sq_pushstring(v, "delegate", -1);
            return 1;
        },
        0);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(host.vm, -3, SQFalse)));
    sq_settop(host.vm, top);
    ASSERT_TRUE(host.Run("print(\",\" + c.m());"));
    EXPECT_EQ(host.output.out, "root,delegate");
}

TEST(SquirrelVmFastPaths, RememberedLookupsTailCallsGeneratorsAndThreads)
{
    const OutCase cases[] = {
        // a name found in one table is looked up in another, and after its entry moved
        {"local a = {x = 1, y = 2}; local b = {y = 3, x = 4}; local s = a.x + b.x + a.y + b.y;\n"
         "delete a.x; a.z <- 0; a.x <- 9; print(s + \",\" + a.x + \",\" + b.x + \",\" + (\"x\" in a));",
         "10,9,4,true"},
        // members read from the class itself and from a derived class
        {"class A { x = 5; static s = 7; function f() { return x; } } class B extends A {}\n"
         "print(A.x + \",\" + B.s + \",\" + (typeof A.f) + \",\" + B().f());",
         "5,7,function,5"},
        // tail calls into default parameters, natives and deep self recursion
        {"function d(x, y = 2) { return x * y; } function e(x) { return d(x); } function n(s) { return "
         "s.len(); "
         "}\n"
         "function t(k) { return k == 0 ? \"done\" : t(k - 1); } print(e(21) + \",\" + n(\"abc\") + \",\" + "
         "t(100000));",
         "42,3,done"},
        // suspended generators keep their locals across a collection
        {"function g(n) { local t = {v = n}; for (local i = 0; i < n; i++) yield t.v + i; }\n"
         "local gs = []; for (local i = 0; i < 10; i++) { local x = g(3); resume x; gs.push(x); } "
         "collectgarbage();\n"
         "local s = 0; foreach (x in gs) foreach (v in x) s += v; print(s);",
         "90"},
        // native results taken from the native's own frame: this, an argument, an element, a suspend value
        {"local s = \"abc\"; local t = s.tostring(); local a = [s, {k = 1}]; local top = a.top(); local w = "
         "a.weakref();\n"
         "local f = function(x) { return x; }; local r = f.call(this, a);\n"
         "local th = newthread(function(v) { local x = suspend(v); return x; }); local sv = th.call(a[1]); "
         "local "
         "back = th.wakeup(top);\n"
         "print(s + t + \" \" + top.k + \" \" + (w.ref() == a) + \" \" + (r == a) + \" \" + (sv == a[1]) + "
         "\" \" + (back == top) + \" \" + a.len() + typeof a[0]);",
         "abcabc 1 true true true true 2string"},
        // many threads taking turns, then dropped and collected
        {"function w(id) { local acc = 0; while (true) { local v = suspend(acc); if (v == null) return acc; "
         "acc += v * "
         "id; } }\n"
         "local ts = []; for (local i = 1; i <= 70; i++) { local t = newthread(w); t.call(i); ts.push(t); }\n"
         "local sum = 0; for (local r = 0; r < 20; r++) foreach (t in ts) sum += t.wakeup(r);\n"
         "foreach (t in ts) sum += t.wakeup(null); ts = null; collectgarbage(); print(sum);",
         "3777200"},
        // outer values kept with their closures: updated, cloned by bindenv, self-referencing, per loop
        // iteration, and collected in a cycle
        {"function mk(a) { local b = a * 2; local f = function() { a++; return a + b; }; return f; }\n"
         "local f = mk(1); local r = f() + \",\" + f();\n"
         "local env = {k = 3}; local g = mk(10).bindenv(env); r += \",\" + g() + \",\" + g();\n"
         "local self = null; self = function(n) { return n == 0 ? 0 : n + self(n - 1); }; r += \",\" + "
         "self(10);\n"
         "local fs = []; for (local i = 0; i < 3; i++) { local j = i; fs.push(@() j * 10); } foreach (h in "
         "fs) r "
         "+= \",\" + h();\n"
         "local cyc = null; cyc = function() { return cyc; }; cyc = null; collectgarbage(); print(r);",
         "4,5,31,32,55,0,10,20"},
        // loop bodies and tail calls close their own captured locals while an outer frame's stay open
        {"local b0 = 1; local g = @() b0; local fs = [];\n"
         "for (local i = 0; i < 3; i++) { local j = i; fs.push(@() j * 10 + g()); }\n"
         "function tc(n, acc) { local v = n; local f = @() v; if (n == 0) return acc; return tc(n - 1, acc + "
         "f()); }\n"
         "b0 = 5; local r = tc(4, 0) + \":\"; foreach (h in fs) r += h() + \",\"; b0 = 7; print(r + "
         "g());",
         "10:5,15,25,7"},
        // wakeup passes its value or null, returns the thread's result, and rethrows its error
        {"function w(a) { local x = suspend(a); if (x == \"bad\") throw \"no \" + x; return x; }\n"
         "local th = newthread(w); local r = th.call(1) + \",\"; r += th.wakeup(2) + \",\" + "
         "th.getstatus();\n"
         "local t2 = newthread(w); t2.call(0); try { t2.wakeup(\"bad\"); } catch (e) { r += \",\" + e + "
         "\",\" "
         "+ t2.getstatus(); }\n"
         "local t3 = newthread(w); t3.call(0); r += \",\" + (t3.wakeup() == null); print(r);",
         "1,2,idle,no bad,idle,true"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
}

TEST(SquirrelVmFastPaths, MemberCachesFollowClassesAndTheirChanges)
{
    const OutCase cases[] = {
        // one lookup site sees instances of three classes with different layouts in turn
        {"class A { x = 1; y = 2; function f() { return \"A\"; } }\n"
         "class B { y = 20; x = 10; function f() { return \"B\"; } }\n"
         "class E extends A { z = 0; function f() { return \"E\"; } }\n"
         "function rd(o) { return o.x + \",\" + o.y + o.f(); } local s = \"\";\n"
         "foreach (o in [A(), B(), E(), A(), E(), B(), B(), A()]) s += rd(o) + \";\"; print(s);",
         "1,2A;10,20B;1,2E;1,2A;1,2E;10,20B;10,20B;1,2A;"},
        // a name that missed the members is found once a method of that name is added, and a replaced
        // method is the one called
        {"class A { function m() { return helper(); } } function helper() { return \"root\"; }\n"
         "function probe(o) { try { return o.extra(); } catch (e) { return \"missing\"; } }\n"
         "local a = A(); local r = probe(a) + \",\" + a.m();\n"
         "A.extra <- function() { return \"extra\"; }; A.helper <- function() { return \"member\"; };\n"
         "r += \",\" + probe(a) + \",\" + a.m(); A.extra <- function() { return \"again\"; };\n"
         "print(r + \",\" + probe(a));",
         "missing,root,extra,member,again"},
        // classes collected and made anew (possibly at the same address) with other layouts
        {"function mk(i) {\n"
         "  if (i % 2) { local C = class { a = 1; b = 2; v = 0; constructor(n) { v = n; } }; return C; }\n"
         "  local C = class { v = 0; constructor(n) { v = n; } }; return C; }\n"
         "function rd(o) { return o.v; } function rdc(c) { return c.v; } local s = 0;\n"
         "for (local i = 0; i < 100; i++) { local C = mk(i); C.v <- i * 1000; s += rd(C(i)) + rdc(C); "
         "collectgarbage(); }\n"
         "print(s);",
         "4954950"},
        // constructors with default parameters, inherited, variadic, absent, and with too few arguments
        {"class A { v = 0; constructor(x, y = 5) { v = x + y; } } class B extends A { w = 1; }\n"
         "class C { a = null; constructor(...) { a = vargv.len(); } } class D { z = 3; }\n"
         "local r = A(1).v + \",\" + A(1, 2).v + \",\" + B(10).v + \",\" + B(10).w + \",\" + C(1, 2, 3).a + "
         "\",\" + D().z;\n"
         "local e = \"\"; try { A(); } catch (x) { e = x; } local arr = [A(7)]; print(r + \",\" + e + \",\" "
         "+ "
         "A(arr[0].v).v);",
         "6,3,15,1,3,3,wrong number of parameters,17"},
        // a class reachable only from the slot its instance replaces, also once collected
        {"local r = (class { v = 1; constructor(x) { v = x; } })(4).v; local C = class { w = 0; "
         "constructor() { w = "
         "3; } };\n"
         "C = C(); collectgarbage(); print(r + \",\" + C.w + \",\" + (typeof C.getclass()));",
         "4,3,class"},
        // weak references held in fields, base calls and class members through the same paths
        {"class P { w = null; function get() { return w; } } local t = {k = 5}; local p = P(); p.w = "
         "t.weakref();\n"
         "class Base { g = 1; function f() { return \"base\"; } }\n"
         "class D extends Base { function f() { return \"d+\" + base.f(); } } local d = D();\n"
         "local r = (p.get() == t) + \",\" + p.w.k + \",\" + d.f() + \",\" + d.g + D.g;\n"
         "Base.f <- function() { return \"base2\"; }; print(r + \",\" + d.f());",
         "true,5,d+base,11,d+base2"},
        // one call site meeting a method in one class and a function held in a field in another
        {"class A { function f() { return \"m\" + this.k; } k = 1; }\n"
         "class B { f = null; k = 2; constructor() { f = function() { return \"field\" + this.k; }; } }\n"
         "function call(o) { return o.f(); } local s = \"\";\n"
         "foreach (o in [A(), B(), A(), B(), B(), A()]) s += call(o) + \";\"; print(s);",
         "m1;field2;m1;field2;field2;m1;"},
        // a field read into the register holding the only reference to its instance, a method read as a
        // value, and a weak reference whose object is gone
        {"class N { next = null; v = 0; constructor(n, x) { next = n; v = x; } function m() { return v * 2; "
         "} }\n"
         "local o = N(N(N(null, 3), 2), 1); local s = \"\"; while (o != null) { s += o.v; o = o.next; }\n"
         "local k = N(null, 21); local f = k.m; local t = {}; local w = N(t.weakref(), 0); t = null;\n"
         "print(s + \",\" + f.call(k) + \",\" + (w.next == null) + \",\" + (typeof k.m));",
         "123,42,true,function"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
}

TEST(SquirrelVmFastPaths, AssignmentsToNamedMembers)
{
    const OutCase cases[] = {
        // one site stores into instances of classes with other layouts, and into a method's name
        {"class A { x = 1; y = 2; function m() {} } class B { y = 0; x = 0; } class E extends A { z = 0; }\n"
         "class M { function x() {} } function setx(o, v) { try { o.x = v; return o.x; } catch (e) { return "
         "e; } }\n"
         "local r = \"\"; foreach (i, o in [A(), B(), E(), M(), B(), A()]) r += setx(o, i) + \";\"; "
         "print(r);",
         "0;1;2;the index 'x' does not exist;4;5;"},
        // constructors and methods assign through this, plainly and chained; the value of an assignment
        {"class P { a = 0; b = null; constructor(v) { a = v; this.b = a * 2; } function s(v) { a = b = v; "
         "return "
         "(a = v + 1); } }\n"
         "local p = P(3); local r = p.a + \",\" + p.b; r += \",\" + p.s(5) + \",\" + p.a + \",\" + p.b; "
         "print(r);",
         "3,6,6,6,5"},
        // missing members: errors, a class _set, a table delegate's _set, the root table through this
        {"log <- \"\"; class S { v = 0; function _set(k, val) { ::log += k + \"=\" + val; } } local s = S(); "
         "s.v = 1; "
         "s.w = 2;\n"
         "local t = {}; t.setdelegate({ function _set(k, v) { ::log += \",d\" + k; } }); t.q = 1;\n"
         "g <- 1; function f() { g = 3; return g; } local e = \"\"; try { ({}).nope = 1; } catch (x) { e = "
         "x; }\n"
         "print(s.v + \" \" + log + \" \" + f() + \" \" + e);",
         "1 w=2,dq 3 the index 'nope' does not exist"},
        // classes collected and made anew with the field elsewhere
        {"function mk(i) { if (i % 2) return class { p = 0; q = 0; v = 0; }; return class { v = 0; }; }\n"
         "function put(o, n) { o.v = n; return o.v; } local s = 0;\n"
         "for (local i = 0; i < 50; i++) { s += put(mk(i)(), i); collectgarbage(); } print(s);",
         "1225"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
    // an assignment's error names the line it starts on; assigning to an expression stays an error
    Host host;
    EXPECT_FALSE(host.Run(
        "class A { x = 0; }\nlocal a = A();\nfunction g() {\n  a.nothere =\n    1 +\n    2;\n}\ng();"));
    EXPECT_EQ(host.LastError(), "the index 'nothere' does not exist");
    EXPECT_NE(host.output.err.find("line [4]"), std::string::npos) << host.output.err;
    for (const char* bad : {"local a = {b = 1}; -a.b = 3;", "local a = {b = 1}; delete a.b = 3;"})
    {
        Host h;
        EXPECT_FALSE(h.Run(bad)) << bad;
    }
}

TEST(SquirrelVmFastPaths, ArrayFunctionsCallingBack)
{
    Host host;
    EXPECT_TRUE(host.Run(
        "local r = []; local a = [1, -2, 3];\n"
        "r.push(a.map(abs).reduce(@(x, y) x + \",\" + y));\n"
        "r.push(a.map(@(v) v * 10).filter(@(i, v) i != 1).reduce(@(x, y) x + y));\n"
        "r.push([].reduce(@(x, y) x + y) == null); r.push([7].reduce(@(x, y) x + y));\n"
        "local b = [1, 2, 3]; b.apply(@(v) v + 100); r.push(b.reduce(@(x, y) x + \";\" + y));\n"
        "r.push([1, 2].map(function(v) {}).reduce(@(x, y) (x == null) + \"\" + (y == null)));\n"
        "try { [1, 2].map(@(x, y) x); } catch (e) { r.push(e); }\n"
        "try { [1, 2, 3].filter(function(i, v) { if (v == 2) throw \"bad \" + v; return true; }); } catch "
        "(e) { "
        "r.push(e); }\n"
        "local c = [1, 2, 3, 4]; r.push(c.map(function(v) { if (c.len() > 2) c.pop(); return v; }).len());\n"
        "class K { k = 5; function f(v) { return v + k; } } local inst = K();\n"
        "r.push([1, 2].map(inst.f.bindenv(inst)).reduce(@(x, y) x + y));\n"
        "print(r.reduce(@(x, y) x + \" | \" + y));"))
        << host.LastError();
    EXPECT_EQ(host.output.out,
              "1,2,3 | 40 | true | 7 | 101;102;103 | truetrue | wrong number of parameters | bad 2 | 4 | 13");
}

TEST(SquirrelVmFastPaths, GeneratorsYieldAndResumeInsideTheLoop)
{
    const OutCase cases[] = {
        // a debug hook sees the generator's frame on every resume and yield
        {"local log = []; function gen(n) { for (local i = 0; i < n; i++) yield i * 10; }\n"
         "setdebughook(function(type, src, line, fname) { if (type == 'c' || type == 'r') "
         "log.push(type.tochar() + fname); });\n"
         "local s = 0; foreach (v in gen(3)) s += v; local g = gen(2); local a = resume g; local b = resume "
         "g;\n"
         "setdebughook(null); local out = s + \" \" + a + \" \" + b; foreach (e in log) out += \" \" + e; "
         "print(out);",
         "30 0 10 cgen cgen rgen cgen rgen cgen rgen cgen rgen cgen cgen rgen cgen rgen"},
        // traps carried across yields, nested pipelines, locals holding references across resumes
        {"function gt(n) { try { for (local i = 0; i < n; i++) { if (i == 2) throw \"boom\" + i; yield i; } }"
         " catch (e) { yield e; } }\n"
         "function wrap(g) { local keep = [1, {k = 2}]; foreach (v in g) yield v + keep[1].k; }\n"
         "local r = \"\"; foreach (v in wrap(gt(4))) r += v + \",\"; print(r);",
         "2,3,boom22,"},
        // yielded temporaries and shared locals holding references, bare yields, results discarded
        {"function gv() { local t = [1]; yield [t[0] + 1]; yield t; yield; t.push(5); yield t; }\n"
         "local r = \"\"; foreach (v in gv()) r += (v == null ? \"n\" : v.len() + \":\" + v.top()) + \",\";\n"
         "local g = gv(); resume g; resume g; local last = resume g; local l = resume g; print(r + \" \" + "
         "(last == null) + "
         "\" \" + l.top());",
         "1:2,1:1,n,2:5, true 5"},
        // a generator that ends inside a foreach and one whose loop breaks before it ends
        {"function up(n) { for (local i = 0; i < n; i++) yield i; return 99; }\n"
         "local s = 0; foreach (v in up(4)) s += v; foreach (v in up(10)) { if (v == 3) break; s += v * 10; "
         "}\n"
         "local g = up(1); foreach (v in g) s += 100; print(s + \" \" + g.getstatus());",
         "136 dead"},
        // a running generator resumed by itself, directly and from a foreach
        {"local g, h; function r1() { local e = \"\"; try { resume g; } catch (x) { e = x; } yield e; }\n"
         "function r2() { local e = \"\"; try { foreach (v in h) {} } catch (x) { e = x; } yield e; }\n"
         "g = r1(); h = r2(); print(resume g + \", \" + resume h);",
         "resuming active generator, resuming active generator"},
        // a generator dropped while suspended, and one resumed after it died
        {"function g3() { local t = {x = 1}; yield t.x; yield t.x + 1; }\n"
         "local g = g3(); local a = resume g; g = null; local h = g3(); foreach (v in h) a += v;\n"
         "local msg = \"\"; try { resume h; } catch (e) { msg = e; } print(a + \" \" + msg + \" \" + "
         "h.getstatus());",
         "4 resuming dead generator dead"},
        // frames of one value, of a few, and of more than fit in the slots past a frame, each local
        // kept across yields and calls in between, resumed by foreach and by resume
        {"function g1() { yield 7; }\n"
         "function g5(a, b) { local c = a * b; yield c; c += a; yield c + b; }\n"
         "function g19(n) { local a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8, i = 9, j = 10, k = "
         "11,"
         " l = 12, m = 13, o = 14, p = 15, q = 16; for (local x = 0; x < n; x++) { yield a + b + c + d + e + "
         "f"
         " + g + h + i + j + k + l + m + o + p + q + x; a++; q--; } }\n"
         "function deep(n) { return n == 0 ? 0 : 1 + deep(n - 1); }\n"
         "local r = \"\"; foreach (v in g1()) r += v + \",\"; foreach (v in g5(3, 4)) r += (v + deep(30)) + "
         "\",\";\n"
         "local g = g19(3); r += resume g; foreach (v in g) r += \",\" + (v + deep(5)); print(r);",
         "7,42,49,136,142,143"},
        // a cycle through a suspended generator's locals is collected
        {"function holder(t) { local keep = t; yield 1; yield keep; }\n"
         "local t = {}; t.g <- holder(t); resume t.g; local w = t.weakref(); t = null; collectgarbage();\n"
         "print(w.ref() == null);",
         "true"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
}

TEST(SquirrelVmFastPaths, RunningGeneratorsOutliveTheirLastReference)
{
    // a running generator whose last reference the script drops runs on (a collection too keeps it), and
    // is freed once it yields, returns or throws; one whose thread is dropped while it runs ends
    const OutCase cases[] = {
        {"local g; g = (function() { g = null; local o = (function() { yield 5; })(); collectgarbage(); "
         "yield 1;"
         " yield 2; })();\n"
         "local a = resume g; local o = (function() { yield 6; })(); collectgarbage(); print(a);",
         "1"},
        {"local g; g = (function() { g = null; collectgarbage(); return 7; yield 1; })(); print(resume g);",
         "7"},
        {"local g; g = (function() { g = null; collectgarbage(); throw \"x\"; yield 1; })();\n"
         "local e = \"\"; try { resume g; } catch (x) { e = x; } print(e);",
         "x"},
        {"local g; g = (function() { g = null; collectgarbage(); yield 1; })();\n"
         "local r = \"\"; try { foreach (v in g) r += v; } catch (e) { r += \" \" + e; } print(r);",
         "1 cannot iterate null"},
        {"function gen() { suspend(1); yield 2; }\n"
         "local g = gen(); local th = newthread(function(gg) { return resume gg; }); th.call(g);\n"
         "local st = g.getstatus(); th = null; collectgarbage(); print(st + \" \" + g.getstatus());",
         "running dead"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
}

TEST(SquirrelVmFastPaths, ThreadSwitchesMatchTheNativeCalls)
{
    const OutCase cases[] = {
        // suspend hands its last argument (or this) to the waker; wakeup passes its first one (or null)
        {"function f() { local a = suspend(); local b = suspend(1, 2); return typeof a + \",\" + b; }\n"
         "local th = newthread(f); local r = typeof th.call(); r += \",\" + th.wakeup(\"x\") + \",\" + "
         "th.wakeup(\"y\", \"z\");\n"
         "r += \",\" + th.getstatus() + \",\" + typeof th.call() + \",\" + th.getstatus(); print(r);",
         "table,2,string,y,idle,table,suspended"},
        // suspended inside nested calls and try blocks, which catch what the thread throws later
        {"function inner(v) { try { local x = suspend(v); if (x == \"t\") throw \"thrown\"; return x; } "
         "catch "
         "(e) { return \"c:\" + e; } }\n"
         "function w() { local r = inner(1); r += inner(2); r += inner(3); return r; }\n"
         "local th = newthread(w); print(th.call() + \";\" + th.wakeup(\"a\") + \";\" + th.wakeup(\"t\") + "
         "\";\" + th.wakeup(\"b\"));",
         "1;2;3;ac:thrownb"},
        // the errors of both, and the natives reached other ways (bound to an environment, through call)
        {"local r = \"\"; local t0 = newthread(function() { return 1; });\n"
         "try { t0.wakeup(1); } catch (e) { r += e + \";\"; }\n"
         "::self <- null; ::self = newthread(function() { try { ::self.wakeup(); } catch (e) { return e; } "
         "});\n"
         "r += ::self.call() + \";\";\n"
         "local t1 = newthread(function() { try { [3, 1, 2].sort(function(a, b) { suspend(a); return a <=> "
         "b; "
         "}); } catch (e) { return e; } });\n"
         "r += t1.call() + \";\";\n"
         "local env = {k = 5}; local s2 = suspend.bindenv(env); local t2 = newthread(function() { return "
         "s2(); "
         "});\n"
         "r += (t2.call() == env) + \",\" + t2.wakeup(7) + \";\";\n"
         "local t3 = newthread(function(a) { local x = suspend(a); return x * 2; }); t3.call(1);\n"
         "r += t3.wakeup.call(t3, 21) + \";\"; try { t3.wakeup(1); } catch (e) { r += e + \";\"; }\n"
         "local t4 = newthread(function() { local x = suspend(1); throw \"err\" + x; }); t4.call();\n"
         "try { t4.wakeup(9); } catch (e) { r += e + \",\" + t4.getstatus() + \";\"; }\n"
         "try { local w = t4.wakeup; w(); } catch (e) { r += e + \";\"; }\n"
         "try { local w = t4.wakeup; w.call(5); } catch (e) { r += e + \";\"; } print(r);",
         "cannot wakeup a idle thread;cannot wakeup a running thread;cannot suspend through native "
         "calls/metamethods;true,7;42;cannot wakeup a idle thread;err9,idle;parameter 0 has an invalid type "
         "'table' ; expected: 'thread';parameter 0 has an invalid type 'integer' ; expected: 'thread';"},
        // a thread waking another, and one suspended inside a generator it resumes
        {"local b = newthread(function() { local v = suspend(1); return v + 2; });\n"
         "local a = newthread(function() { local x = b.call(); local y = suspend(x * 10); return y + "
         "b.wakeup(x + 100); });\n"
         "local r = a.call() + \",\" + b.getstatus() + \",\" + a.getstatus(); r += \",\" + a.wakeup(1000) + "
         "\",\" + b.getstatus() + \",\" + a.getstatus();\n"
         "local g = newthread(function() { local gen = (function() { yield suspend(\"in\"); yield 2; })(); "
         "local v = resume gen; return v + (resume gen); });\n"
         "r += \",\" + g.call() + \",\" + g.wakeup(40); print(r);",
         "10,suspended,suspended,1103,idle,idle,in,42"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
}

TEST(SquirrelVmFastPaths, JumpsToReturnsReturnThereWithTheSameLines)
{
    // a jump to a return on its line returns where it stands: results, traps and the lines a hook sees
    // on return stay those of the return jumped to (a jump to the closing brace from another line is kept)
    Host host;
    EXPECT_TRUE(host.Run(
        "local log = [];\n"
        "function t(x) { return x ? \"a\" : x == null ? \"n\" : \"b\"; }\n"
        "function f(x) {\n"
        "  if (x) {\n"
        "    log.push(\"y\");\n"
        "  } else {\n"
        "    log.push(\"n\");\n"
        "  }\n"
        "}\n"
        "function g(x) { if (x) { log.push(\"Y\"); } else { log.push(\"N\"); } }\n"
        "function h(x) { try { return x ? 1 : 2; } catch (e) { return 3; } }\n"
        "function w(x) {\n"
        "  while (true) {\n"
        "    if (x > 2) return x;\n"
        "    x++;\n"
        "  }\n"
        "}\n"
        "setdebughook(function(type, src, line, fname) {\n"
        "  if (type == 'r' && fname != null && fname != \"setdebughook\") log.push(\"r\" + fname + line);\n"
        "});\n"
        "local s = t(1) + t(0) + t(null);\n"
        "f(1); f(0); g(1); g(0);\n"
        "local hs = h(1) + h(0) + w(0);\n"
        "setdebughook(null);\n"
        "local out = s + \" \" + hs;\n"
        "foreach (e in log) out += \" \" + e;\n"
        "print(out);\n"))
        << host.LastError();
    EXPECT_EQ(host.output.out, "abn 6 rt2 rt2 rt2 y rf9 n rf9 Y rg10 N rg10 rh11 rh11 rw14");
}

TEST(SquirrelVmFastPaths, LoopsOnAConstantTrueCondition)
{
    const OutCase cases[] = {
        // continue and break, a local of the body, and the constant conditions that stay tested
        {"local r = \"\"; local i = 0; while (true) { i++; if (i % 2) continue; if (i > 9) break; r += i; }\n"
         "local j = 0; while (1) { local x = j * 2; j++; if (x > 6) break; r += x; }\n"
         "local k = 0; while (0) k++; while (false) k++; while (k < 3) k++; print(r + \";\" + j + \";\" + "
         "k);",
         "24680246;5;3"},
        // nested, left by return and by a throw caught outside
        {"local n = 0; while (true) { local m = 0; while (true) { m++; if (m == 3) break; } n += m; if (n >= "
         "9) "
         "break; }\n"
         "function f(a) { while (true) { a--; if (a == 0) return \"done\"; } }\n"
         "function g() { local q = 0; while (true) if (++q == 2) throw \"boom\" + q; }\n"
         "local e = \"\"; try { g(); } catch (x) { e = x; } print(n + \",\" + f(3) + \",\" + e);",
         "9,done,boom2"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
    Host host;
    EXPECT_FALSE(host.Run("local i = 0;\n"
                          "while (true) {\n"
                          "  i++;\n"
                          "  if (i == 3)\n"
                          "    i = i + \"x\" - 1;\n"
                          "}\n",
                          "loop.nut"));
    EXPECT_NE(host.output.err.find("*FUNCTION [main()] loop.nut line [5]"), std::string::npos)
        << host.output.err;
}

TEST(SquirrelVmFastPaths, StackTraceLinesAfterFastCalls)
{
    Host host;
    EXPECT_FALSE(host.Run("function g(a) {\n"
                          "  return a % 3;\n"
                          "}\n"
                          "function f(a) {\n"
                          "  local x = g(1) + g(2);\n"
                          "  return x - a;\n"
                          "}\n"
                          "f(1);\n"
                          "f(\"s\");\n",
                          "trace.nut"));
    EXPECT_EQ(host.LastError(), "arith op - on between 'integer' and 'string'");
    EXPECT_NE(host.output.err.find("*FUNCTION [f()] trace.nut line [6]"), std::string::npos)
        << host.output.err;
    EXPECT_NE(host.output.err.find("*FUNCTION [main()] trace.nut line [9]"), std::string::npos)
        << host.output.err;
}

TEST(SquirrelVmFastPaths, ReturnedLocalsStayInTheirClosures)
{
    const OutCase cases[] = {
        // a returned parameter and a returned local, captured by a closure that outlives the call
        {"local gg = null; function f(n) { gg = @() n; return n; }\n"
         "function g(n) { local m = n * 2; gg = @() m; return m; }\n"
         "print(f(7) + \" \" + gg() + \" \" + g(4) + \" \" + gg());",
         "7 7 8 8"},
        // the return comes before the capture in the text but after it when run
        {"local gg = null; function f(n) { for (local i = 0; i < 3; i++) { if (i == 2) return n; gg = @() n; "
         "} }\n"
         "print(f(\"w\") + gg());",
         "ww"},
        // a returned local of a generator, and one reached from the top level of the script
        {"local gg = null; function gen(n) { gg = @() n; yield 1; return n; }\n"
         "local it = gen(\"v\"); resume it; local r = resume it; print(r + gg());\n"
         "local s = \"t\"; gg = @() s; print(\" \" + gg());",
         "vv t"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
}

TEST(SquirrelVmFastPaths, ReturnOfAnOuterJustWritten)
{
    // `o = v; return o` returns v's register unless another path reaches the read of o
    const OutCase cases[] = {
        {"function mk(s) { local n = 0; return function() { n += s; return n; }; }\n"
         "local c = mk(3); print(c() + \" \" + c());",
         "3 6"},
        // the read is a jump target: an if without else, after an if/else, after a loop
        {"function mk(f) { local n = 1; return function() { if (f) n += 10; return n; }; }\n"
         "local a = mk(false), b = mk(true); print(a() + \" \" + b() + \" \" + b());",
         "1 11 21"},
        {"function mk(f) { local n = 1; return function() { if (f) n += 10; else n += 20; return n; }; }\n"
         "local a = mk(true), b = mk(false); print(a() + \" \" + b() + \" \" + a());",
         "11 21 21"},
        {"function mk() { local n = 0; return function() { for (local i = 0; i < 3; i++) n += i; return n; "
         "}; "
         "}\n"
         "print(mk()());",
         "3"},
        // a value from a local, a conditional, a logical and, a postfix increment, inside a trap
        {"function mk() { local n = 0, m = 5; return function(x) { n = x; return n; }; }\n"
         "print(mk()(\"q\"));",
         "q"},
        {"function mk(x) { local n = 0; return function() { n = x ? 1 : 2; return n; }; }\n"
         "print(mk(true)() + \" \" + mk(false)());",
         "1 2"},
        {"function mk() { local n = 0; return function(v) { n = v && 7; return n; }; }\n"
         "print(mk()(true) + \" \" + mk()(false));",
         "7 false"},
        {"function mk() { local n = 0; return function() { n++; return n; }; }\n"
         "local f = mk(); print(f() + \" \" + f());",
         "1 2"},
        {"function mk() { local n = 0; return function() { try { n += 2; return n; } catch (e) {} }; }\n"
         "print(mk()());",
         "2"},
        // on separate lines: the value, and the line a hook sees on return
        {"local log = [];\n"
         "function mk() { local n = 0; return function() {\n"
         "  n += 2;\n"
         "  return n;\n"
         "}; }\n"
         "local c = mk();\n"
         "setdebughook(function(t, s, line, f) { if (line < 6 && t != 'c') log.push(t.tochar() + line); });\n"
         "local v = c(); setdebughook(null);\n"
         "local out = \"\" + v; foreach (e in log) out += \" \" + e; print(out);",
         "2 r4"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
}

TEST(SquirrelVmFastPaths, ComparisonsWithNull)
{
    // each value against null in every spelling, as a value, as a condition and through a local null
    const char* prelude =
        "class C { function _cmp(o) { throw \"cmp\"; } }\n"
        "local vals = [null, 0, 0.0, false, \"\", [], {}, C(), @() null, \"null\"];\n"
        "function row(v) {\n"
        "  local n = null, r = \"\";\n"
        "  r += (v == null) + \",\" + (v != null) + \",\" + (null == v) + \",\" + (null != v) + \",\";\n"
        "  if (v == null) r += \"a\"; else r += \"b\";\n"
        "  if (v != null) r += \"c\"; else r += \"d\";\n"
        "  if (null == v) r += \"e\";\n"
        "  if (null != v) r += \"f\";\n"
        "  if (v != null && v == n) r += \"g\";\n"
        "  if (v == n || v != null) r += \"h\";\n"
        "  local k = 0; while (v != null && k < 2) k++;\n"
        "  r += k + (v == null ? \"i\" : \"j\") + (!(v == null) ? \"k\" : \"l\");\n"
        "  return r;\n"
        "}\n"
        "function isnull(v) { return v == null; }\n";
    const OutCase cases[] = {
        {"foreach (v in vals) print(row(v) + \";\");",
         "true,false,true,false,adeh0il;"
         "false,true,false,true,bcfh2jk;false,true,false,true,bcfh2jk;false,true,false,true,bcfh2jk;"
         "false,true,false,true,bcfh2jk;false,true,false,true,bcfh2jk;false,true,false,true,bcfh2jk;"
         "false,true,false,true,bcfh2jk;false,true,false,true,bcfh2jk;false,true,false,true,bcfh2jk;"},
        {"print(isnull(null) + \" \" + isnull(1) + \" \" + (null == null) + \" \" + (null != null));",
         "true false true false"},
    };
    for (const auto& c : cases)
    {
        Host host;
        const std::string src = std::string(prelude) + c.src;
        EXPECT_TRUE(host.Run(src.c_str())) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
}

TEST(SquirrelVmFastPaths, CompoundAssignmentsToOuters)
{
    const OutCase cases[] = {
        // every operator, the expression's value, the right side a local, a temporary and the outer itself
        {"local n = 10; local f = function(k) { n += k; local a = n; n -= 3; local b = (n *= 2); n /= 4; "
         "local c = n; n %= 3; return a + \",\" + b + \",\" + c + \",\" + n + \",\" + (n += n + 1); };\n"
         "print(f(4) + \" \" + n);",
         "14,22,5,2,5 5"},
        // floats, mixed operands, strings, wrap-around
        {"local x = 1, s = \"a\", w = 9223372036854775807; local f = function() { x += 0.5; x *= 2; s += 1; "
         "s += x; w += 1; };\n"
         "f(); print(x + \" \" + s + \" \" + w);",
         "3 a13 -9223372036854775808"},
        // a captured outer (closed) and one whose frame is still running (open), read back by its owner
        {"function mk() { local n = 0; local inc = function(d) { n += d; return n; }; inc(5); local seen = "
         "n; "
         "return [inc, seen]; }\n"
         "local p = mk(); print(p[0](2) + \" \" + p[1] + \" \" + p[0](2));",
         "7 5 9"},
        {"function outer() { local n = 1; return function() { return function() { n *= 3; return n; }; }; }\n"
         "local g = outer()(); print(g() + \" \" + g());",
         "3 9"},
        // metamethods, one of which changes the outer while it runs: the result is stored last
        {"class V { v = 0; constructor(x) { v = x; } function _add(o) { return V(v + o); } }\n"
         "local a = V(1); local f = function() { a += 5; return a.v; }; print(f() + \" \" + f());",
         "6 11"},
        {"local n = null; class M { function _mul(o) { n = 100; return 7; } }\n"
         "n = M(); local f = function() { n *= 2; return n; }; print(f());",
         "7"},
        // inside a loop increment and a loop body
        {"local n = 0; local f = function() { for (local i = 0; i < 4; n += 2) i++; return n; }; print(f());",
         "8"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
    const struct
    {
        const char* src;
        const char* error;
    } errors[] = {
        {"local n = 5; local f = function() { n /= 0; }; f();", "division by zero"},
        {"local n = 5; local f = function() { n %= 0; }; f();", "modulo by zero"},
        {"local n = null; local f = function() { n -= 1; }; f();",
         "arith op - on between 'null' and 'integer'"},
        {"local n = {}; local f = function() { n += []; }; f();",
         "arith op + on between 'table' and 'array'"},
    };
    for (const auto& c : errors)
    {
        Host host;
        EXPECT_FALSE(host.Run(c.src)) << c.src;
        EXPECT_EQ(host.LastError(), c.error) << c.src;
    }
    // a failed operation leaves the outer as it was; the stack trace shows the assignment's line
    Host host;
    EXPECT_FALSE(host.Run("local n = 4;\n"
                          "local f = function() {\n"
                          "  n += 1;\n"
                          "  n /= 0;\n"
                          "};\n"
                          "try { f(); } catch (e) { print(n); }\n"
                          "f();\n",
                          "outer.nut"));
    EXPECT_EQ(host.output.out, "5");
    EXPECT_EQ(host.LastError(), "division by zero");
    EXPECT_NE(host.output.err.find("*FUNCTION [unknown()] outer.nut line [4]"), std::string::npos)
        << host.output.err;
}

TEST(SquirrelVmFastPaths, ForLoopsTestTheirConditionAtTheBottom)
{
    // each kind of condition (register, small and wide constants, null tests, &&, ||, ?:, calls, floats
    // with a NaN, metamethods), continue and break, nesting, empty bodies and loops run zero times
    const OutCase cases[] = {
        {"local n = 7, c = 0; for (local i = 0; i < n; i++) c++; print(c);", "7"},
        {"local c = 0; for (local i = 10; i > 2; i -= 3) c++; print(c);", "3"},
        {"local c = 0; for (local i = 0; i <= 1000; i += 7) c++; print(c);", "143"},
        {"local c = 0; for (local i = 2000; i >= -1000; i -= 9) c++; print(c);", "334"},
        {"local c = 0; for (local i = 0; i >= 0 && i < 5; i++) c++; print(c);", "5"},
        {"local c = 0; for (local i = 0; i < 3 || c < 6; i++) c++; print(c);", "6"},
        {"local c = 0; for (local i = 0; c < 4 ? true : false; i++) c++; print(c);", "4"},
        {"local c = 0; for (local x = [1, 2, 3, null, 5], i = 0; x[i] != null; i++) c++; print(c);", "3"},
        {"local c = 0; for (local x = null, i = 0; x == null; i++) { c++; if (i == 3) x = 1; } print(c);",
         "4"},
        {"local c = 0; for (local go = true; go; ) { c++; go = c < 9; } print(c);", "9"},
        {"local c = 0; for (local i = 0; (function(k) { return k < 4; })(i); i++) c++; print(c);", "4"},
        {"local nan = 0.0 / 0.0, c = 0; for (local lim = 5.0, x = 0.0; x < lim; x += 1) { c++; if (c == 2) "
         "lim = nan; } print(c);",
         "2"},
        {"local nan = 0.0 / 0.0, c = 0; for (local x = 0.0; x < 5; x += 1) { c++; if (c == 2) x = nan; } "
         "print(c);",
         "2"},
        {"local c = 0; for (local x = 0.5; x <= 3; x += 0.5) c++; print(c);", "6"},
        {"local c = 0; for (local x = 0.5; x > -300.0; x -= 50) c++; print(c);", "7"},
        {"class K { v = 0; constructor(x) { v = x; } function _cmp(o) { return v <=> o.v; } }\n"
         "local c = 0; for (local k = K(0); k < K(4); k = K(k.v + 1)) c++; print(c);",
         "4"},
        {"local c = 0; for (local i = 0; i < 10; i++) { if (i % 2) continue; if (i > 6) break; c++; } "
         "print(c);",
         "4"},
        {"local c = 0; for (local i = 0; i < 3; i++) for (local j = i; j < 3; j++) c++; print(c);", "6"},
        {"local c = 0; for (local i = 0; i < 5; c += i++); print(c);", "10"},
        {"local fs = []; for (local i = 0; i < 3; i++) { local k = i * 10; fs.push(function() { return k; "
         "}); "
         "}\n"
         "print(fs[0]() + \",\" + fs[1]() + \",\" + fs[2]());",
         "0,10,20"},
        {"local c = 0; for (local i = 0; i < 0; i++) c++; for (local i = 0; i < 1000; i++) c++; print(c);",
         "1000"},
        {"local c = 0; for (local i = 5; i < 100000; i *= 3) c++; print(c);", "10"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
    // an error from the condition tested at the bottom is reported on the loop's line
    {
        Host host;
        EXPECT_FALSE(host.Run("local a = [1, 2, \"x\"];\n"
                              "for (local i = 0;\n"
                              "     a[i] < 5;\n"
                              "     i++)\n"
                              "{\n"
                              "  print(i);\n"
                              "}\n",
                              "for.nut"));
        EXPECT_EQ(host.output.out, "01");
        EXPECT_EQ(host.LastError(), "comparison between 'x' and '5'");
        EXPECT_NE(host.output.err.find("*FUNCTION [main()] for.nut line [2]"), std::string::npos)
            << host.output.err;
    }
    // a line hook sees the same lines: the repeated condition brings no line event of its own
    Host host;
    sq_enabledebuginfo(host.vm, SQTrue);
    EXPECT_TRUE(host.Run("local log = [];\n"
                         "function f() {\n"
                         "  local c = 0;\n"
                         "  for (local i = 0; i < 3; i++)\n"
                         "    c++;\n"
                         "  for (local i = 0;\n"
                         "       i < 2; i++) {\n"
                         "    c++;\n"
                         "  }\n"
                         "  for (local i = 0; i < 2 && c > 0; i++) { c++; c--; }\n"
                         "  return c;\n"
                         "}\n"
                         "setdebughook(function(t, s, line, fn) { if (t == 'l') log.push(line); });\n"
                         "f();\n"
                         "setdebughook(null);\n"
                         "local s = \"\"; foreach (v in log) s += v + \" \"; print(s);\n"))
        << host.LastError();
    EXPECT_EQ(host.output.out, "14 3 4 5 5 5 6 8 8 10 11 15 ");
}

TEST(SquirrelVmFastPaths, ReturnsOfAValueJustMoved)
{
    // `t = v; return t` returns v: ternaries of parameters, locals and temporaries, locals captured by
    // closures (also assigned just before the return), ||, generators and traps
    Host host;
    EXPECT_TRUE(host.Run(
        "local keep = null;\n"
        "function a(n) { return n < 2 ? n : a(n - 1) + a(n - 2); }\n"
        "function b(x, y) { local t = x * 2; return x > y ? t : y; }\n"
        "function c(x) { keep = function() { return x; }; return x > 0 ? x : -x; }\n"
        "function d(x) { local y = x + 1; keep = function() { return x; }; x = y; return x; }\n"
        "function e(p) { local r = p || \"dflt\"; return r; }\n"
        "function f(p) { return p ? p : null; }\n"
        "function g() { yield 1; return 5 > 3 ? 7 : 8; }\n"
        "function h(v) { try { return v ? v : 0; } catch (e) { return -1; } }\n"
        "local s = a(10) + \",\" + b(3, 1) + \",\" + b(1, 3) + \",\" + c(-4) + \":\" + keep() + \",\" + d(2) "
        "+ "
        "\":\" + keep();\n"
        "s += \",\" + e(null) + \",\" + e(\"x\") + \",\" + (f(null) == null) + \",\" + f(9) + \",\" + h(3);\n"
        "local gen = g(); resume gen; s += \",\" + resume gen; print(s);\n"))
        << host.LastError();
    EXPECT_EQ(host.output.out, "55,6,3,4:-4,3:3,dflt,x,true,9,3,7");
    // the lines a hook sees on return, from returns spread over lines
    Host hooked;
    sq_enabledebuginfo(hooked.vm, SQTrue);
    EXPECT_TRUE(
        hooked.Run("local log = [];\n"
                   "function f(x) {\n"
                   "  if (x > 5)\n"
                   "    return x > 7\n"
                   "      ? x : 0;\n"
                   "  return x < 2 ? x : 1;\n"
                   "}\n"
                   "setdebughook(function(t, s, line, fn) { if (t == 'r' && fn == \"f\") log.push(line); "
                   "});\n"
                   "local v = f(1) + f(3) + f(6) + f(9);\n"
                   "setdebughook(null);\n"
                   "local s = v + \":\"; foreach (l in log) s += \" \" + l; print(s);\n"))
        << hooked.LastError();
    EXPECT_EQ(hooked.output.out, "11: 6 6 4 4");
}

TEST(SquirrelVmFastPaths, CallsCopyingThisThemselves)
{
    // a call whose only argument is this copies it itself: locals, outers, tail calls (the call stack
    // stays flat), this of tables and instances, errors
    Host host;
    EXPECT_FALSE(host.Run(
        "function frames() { local n = 0; while (getstackinfos(n + 1) != null) n++; return n; }\n"
        "local n = 0, f, g, seen = 0;\n"
        "f = function() { if (++n == 50) { seen = frames(); return n; } return f(); };\n"
        "g = function() { if (++n == 120) return frames(); local r = g(); return r; };\n"
        "local a = f(); n = 100; local b = g();\n"
        "local h = function() { return this.k; }; local t = { k = 7, m = function() { return h(); } };\n"
        "local c = t.m(); local d = h.call({k = 8});\n"
        "local e = \"\"; local nul = null; try { nul(); } catch (x) { e = x; }\n"
        "class K { v = 3; function get() { local w = function() { return v; }; return w(); } }\n"
        "print(a + \",\" + seen + \",\" + b + \",\" + c + \",\" + d + \",\" + e + \",\" + K().get());\n"
        "local z = null;\n"
        "z();\n",
        "callt.nut"));
    EXPECT_EQ(host.output.out, "50,3,21,7,8,attempt to call 'null',3");
    EXPECT_EQ(host.LastError(), "attempt to call 'null'");
    EXPECT_NE(host.output.err.find("*FUNCTION [main()] callt.nut line [12]"), std::string::npos)
        << host.output.err;
}

TEST(SquirrelVmFastPaths, WhileLoopsTestTheirConditionAtTheBottom)
{
    const OutCase cases[] = {
        {"local c = 0, i = 0; while (i < 7) { i++; c++; } print(c);", "7"},
        {"local c = 0, i = 0; while (i < 1000) { i += 7; c++; } print(c);", "143"},
        {"local c = 0, x = [1, 2, null], j = 0; while (x[j] != null) { j++; c++; } print(c);", "2"},
        {"local c = 0, i = 0; while (i < 10) { i++; if (i % 2) continue; if (i > 6) break; c++; } print(c);",
         "3"},
        {"local c = 0, i = 0; while (i < 3 && c < 2) { i++; c++; } print(c);", "2"},
        {"local c = 0, go = true; while (go) { c++; go = c < 5; } print(c);", "5"},
        {"local nan = 0.0 / 0.0, c = 0, f = 0.0; while (f < 5) { c++; f += 1; if (c == 2) f = nan; } "
         "print(c);",
         "2"},
        {"local c = 0, i = 0; local fn = function() { return i < 4; }; while (fn()) { i++; c++; } print(c);",
         "4"},
        {"local c = 0, i = 0; while (i < 0) c++; print(c);", "0"},
    };
    for (const auto& c : cases)
    {
        Host host;
        EXPECT_TRUE(host.Run(c.src)) << c.src << ": " << host.LastError();
        EXPECT_EQ(host.output.out, c.out) << c.src;
    }
    {
        Host host;
        EXPECT_FALSE(host.Run("local a = [1, 2, \"x\"]; local k = 0;\n"
                              "while (a[k] < 5)\n"
                              "  k++;\n",
                              "while.nut"));
        EXPECT_EQ(host.LastError(), "comparison between 'x' and '5'");
        EXPECT_NE(host.output.err.find("*FUNCTION [main()] while.nut line [2]"), std::string::npos)
            << host.output.err;
    }
    Host host;
    sq_enabledebuginfo(host.vm, SQTrue);
    EXPECT_TRUE(host.Run("local log = [];\n"
                         "function f() {\n"
                         "  local c = 0, i = 0;\n"
                         "  while (i < 3)\n"
                         "    i++;\n"
                         "  while (c < 2) {\n"
                         "    c++;\n"
                         "  }\n"
                         "  return c + i;\n"
                         "}\n"
                         "setdebughook(function(t, s, line, fn) { if (t == 'l') log.push(line); });\n"
                         "f();\n"
                         "setdebughook(null);\n"
                         "local s = \"\"; foreach (v in log) s += v + \" \"; print(s);\n"))
        << host.LastError();
    EXPECT_EQ(host.output.out, "12 3 4 5 5 5 6 7 7 9 13 ");
}

} // namespace
