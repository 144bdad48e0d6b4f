// String library: format, strip, split, escape, startswith/endswith and the regexp class.
#include "sqstdstring.h"
#include "sqvm.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

bool IsSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsPrint(unsigned char c)
{
    return c >= 0x20 && c < 0x7f;
}
bool IsFormatFlag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

// %d and %i written by hand, with printf's flags, width and precision: the most common conversion,
// where snprintf's cost would dominate format().
int FormatDecimal(char* buf, long long value, bool left, bool zero, bool plus, bool space, int width,
                  int precision)
{
    char digits[24];
    int nd = 0;
    unsigned long long u = value < 0 ? 0ull - (unsigned long long)value : (unsigned long long)value;
    if (!(precision == 0 && u == 0))
    {
        do
        {
            digits[nd++] = (char)('0' + u % 10);
            u /= 10;
        } while (u);
    }
    int zeros = precision > nd ? precision - nd : 0;
    const char sign = value < 0 ? '-' : plus ? '+' : space ? ' ' : '\0';
    const int len = (sign ? 1 : 0) + zeros + nd;
    int pad = width > len ? width - len : 0;
    if (zero && !left && precision < 0)
    {
        zeros += pad;
        pad = 0;
    }
    int w = 0;
    if (!left)
        for (; pad > 0; --pad)
            buf[w++] = ' ';
    if (sign)
        buf[w++] = sign;
    for (; zeros > 0; --zeros)
        buf[w++] = '0';
    while (nd > 0)
        buf[w++] = digits[--nd];
    for (; pad > 0; --pad)
        buf[w++] = ' ';
    return w;
}

// Expands the format string at `fmtidx` with the arguments after it into `out`. Failures raise the
// script error and return SQ_ERROR.
SQRESULT FormatInto(HSQUIRRELVM v, SQInteger fmtidx, std::string& out)
{
    const SQChar* fmt = nullptr;
    if (SQ_FAILED(sq_getstring(v, fmtidx, &fmt)))
        return SQ_ERROR;
    const SQInteger size = sq_getsize(v, fmtidx);
    const SQInteger top = sq_gettop(v);
    SQInteger nparam = fmtidx + 1;
    out.clear();
    out.reserve((size_t)size + 16);
    SQInteger n = 0;
    while (n < size)
    {
        if (fmt[n] != '%')
        {
            // the literal text up to the next conversion in one piece
            const void* pct = std::memchr(fmt + n, '%', (size_t)(size - n));
            const SQInteger stop = pct ? (SQInteger)(static_cast<const SQChar*>(pct) - fmt) : size;
            out.append(fmt + n, (size_t)(stop - n));
            n = stop;
            continue;
        }
        if (n + 1 < size && fmt[n + 1] == '%')
        {
            out += '%';
            n += 2;
            continue;
        }
        ++n;
        if (nparam > top)
            return sq_throwerror(v, "not enough paramters for the given format string");

        // Flags, width and precision; a conversion left to snprintf is rebuilt from them, each flag
        // once, so its length stays bounded.
        bool leftAlign = false, zeroPad = false, plusSign = false, spaceSign = false, altForm = false;
        while (n < size && IsFormatFlag(fmt[n]))
        {
            leftAlign = leftAlign || fmt[n] == '-';
            zeroPad = zeroPad || fmt[n] == '0';
            plusSign = plusSign || fmt[n] == '+';
            spaceSign = spaceSign || fmt[n] == ' ';
            altForm = altForm || fmt[n] == '#';
            ++n;
        }
        int width = 0;
        int digits = 0;
        while (n < size && IsDigit(fmt[n]))
        {
            if (++digits >= 3)
                return sq_throwerror(v, "width format too long");
            width = width * 10 + (fmt[n++] - '0');
        }
        int precision = -1;
        if (n < size && fmt[n] == '.')
        {
            ++n;
            precision = 0;
            digits = 0;
            while (n < size && IsDigit(fmt[n]))
            {
                if (++digits >= 3)
                    return sq_throwerror(v, "precision format too long");
                precision = precision * 10 + (fmt[n++] - '0');
            }
        }
        char spec[32];
        auto makeSpec = [&](const char* lengthMod, char c)
        {
            char* p = spec;
            *p++ = '%';
            if (leftAlign)
                *p++ = '-';
            if (plusSign)
                *p++ = '+';
            if (spaceSign)
                *p++ = ' ';
            if (altForm)
                *p++ = '#';
            if (zeroPad)
                *p++ = '0';
            if (width > 0)
                p += std::snprintf(p, 4, "%d", width);
            if (precision >= 0)
                p += std::snprintf(p, 5, ".%d", precision);
            while (*lengthMod)
                *p++ = *lengthMod++;
            *p++ = c;
            *p = '\0';
            return spec;
        };
        const char conv = n < size ? fmt[n] : '\0';
        char buf[512];
        int written = 0;
        switch (conv)
        {
        case 's':
        {
            const SQChar* s = nullptr;
            if (SQ_FAILED(sq_getstring(v, nparam, &s)))
                return sq_throwerror(v, "string expected for the specified format");
            // Done by hand so that strings holding NUL bytes are copied whole.
            SQInteger len = sq_getsize(v, nparam);
            if (precision >= 0 && len > precision)
                len = precision;
            const size_t pad = width > len ? (size_t)(width - len) : 0;
            if (!leftAlign)
                out.append(pad, ' ');
            out.append(s, (size_t)len);
            if (leftAlign)
                out.append(pad, ' ');
            break;
        }
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
        case 'c':
        {
            SQInteger i = 0;
            if (SQ_FAILED(sq_getinteger(v, nparam, &i)))
                return sq_throwerror(v, "integer expected for the specified format");
            if (conv == 'd' || conv == 'i')
            {
                written = FormatDecimal(buf, (long long)i, leftAlign, zeroPad, plusSign, spaceSign, width,
                                        precision);
            }
            else if (conv == 'c')
            {
                written = std::snprintf(buf, sizeof(buf), makeSpec("", 'c'), (int)(unsigned char)i);
            }
            else
            {
                written = std::snprintf(buf, sizeof(buf), makeSpec("ll", conv), (unsigned long long)i);
            }
            break;
        }
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        {
            SQFloat f = 0;
            if (SQ_FAILED(sq_getfloat(v, nparam, &f)))
                return sq_throwerror(v, "float expected for the specified format");
            written = std::snprintf(buf, sizeof(buf), makeSpec("", conv), (double)f);
            break;
        }
        default:
            return sq_throwerror(v, "invalid format");
        }
        if (conv != 's')
        {
            if (written < 0 || written >= (int)sizeof(buf))
                return sq_throwerror(v, "invalid format");
            out.append(buf, (size_t)written);
        }
        ++n;
        ++nparam;
    }
    return SQ_OK;
}

SQInteger StringFormat(HSQUIRRELVM v)
{
    std::string out;
    if (SQ_FAILED(FormatInto(v, 2, out)))
        return SQ_ERROR;
    sq_pushstring(v, out.data(), (SQInteger)out.size());
    return 1;
}

// Pushes the argument string trimmed at the chosen ends.
SQInteger Strip(HSQUIRRELVM v, bool left, bool right)
{
    const SQChar* s = nullptr;
    sq_getstring(v, 2, &s);
    const SQInteger len = sq_getsize(v, 2);
    SQInteger b = 0, e = len;
    if (left)
        while (b < e && IsSpace((unsigned char)s[b]))
            ++b;
    if (right)
        while (e > b && IsSpace((unsigned char)s[e - 1]))
            --e;
    sq_pushstring(v, s + b, e - b);
    return 1;
}

SQInteger StringStrip(HSQUIRRELVM v)
{
    return Strip(v, true, true);
}
SQInteger StringLStrip(HSQUIRRELVM v)
{
    return Strip(v, true, false);
}
SQInteger StringRStrip(HSQUIRRELVM v)
{
    return Strip(v, false, true);
}

SQInteger StringSplit(HSQUIRRELVM v)
{
    const SQChar* str = nullptr;
    const SQChar* seps = nullptr;
    sq_getstring(v, 2, &str);
    sq_getstring(v, 3, &seps);
    const SQInteger len = sq_getsize(v, 2);
    const SQInteger nseps = sq_getsize(v, 3);
    if (nseps == 0)
        return sq_throwerror(v, "empty separators string");
    sq_newarray(v, 0);
    SQInteger start = 0;
    for (SQInteger i = 0; i < len; ++i)
    {
        if (std::memchr(seps, str[i], (size_t)nseps))
        {
            sq_pushstring(v, str + start, i - start);
            sq_arrayappend(v, -2);
            start = i + 1;
        }
    }
    // A trailing empty piece is dropped.
    if (start < len)
    {
        sq_pushstring(v, str + start, len - start);
        sq_arrayappend(v, -2);
    }
    return 1;
}

SQInteger StringEscape(HSQUIRRELVM v)
{
    const SQChar* s = nullptr;
    sq_getstring(v, 2, &s);
    const SQInteger len = sq_getsize(v, 2);
    std::string out;
    out.reserve((size_t)len + 8);
    bool escaped = false;
    for (SQInteger i = 0; i < len; ++i)
    {
        const unsigned char c = (unsigned char)s[i];
        if (c == '\\' || c == '"' || c == '\'')
        {
            out += '\\';
            out += (char)c;
            escaped = true;
        }
        else if (c == 0)
        {
            out += "\\0";
            escaped = true;
        }
        else if (!IsPrint(c))
        {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02x", (unsigned)c);
            out += hex;
            escaped = true;
        }
        else
            out += (char)c;
    }
    if (!escaped)
        sq_push(v, 2);
    else
        sq_pushstring(v, out.data(), (SQInteger)out.size());
    return 1;
}

SQInteger StringStartsWith(HSQUIRRELVM v)
{
    const SQChar* s = nullptr;
    const SQChar* prefix = nullptr;
    sq_getstring(v, 2, &s);
    sq_getstring(v, 3, &prefix);
    const SQInteger len = sq_getsize(v, 2);
    const SQInteger plen = sq_getsize(v, 3);
    sq_pushbool(v, plen <= len && std::memcmp(s, prefix, (size_t)plen) == 0);
    return 1;
}

SQInteger StringEndsWith(HSQUIRRELVM v)
{
    const SQChar* s = nullptr;
    const SQChar* suffix = nullptr;
    sq_getstring(v, 2, &s);
    sq_getstring(v, 3, &suffix);
    const SQInteger len = sq_getsize(v, 2);
    const SQInteger slen = sq_getsize(v, 3);
    sq_pushbool(v, slen <= len && std::memcmp(s + len - slen, suffix, (size_t)slen) == 0);
    return 1;
}

// ---- regexp class ---------------------------------------------------------------------------------

// Tags the regexp class so that its methods refuse instances of other classes.
int g_rexTypeTag;

SQInteger RexReleaseHook(SQUserPointer p, SQInteger)
{
    sqstd_rex_free(static_cast<SQRex*>(p));
    return 1;
}

// The compiled expression of `this`, or null with the error raised.
SQRex* SelfRex(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &p, &g_rexTypeTag)) || !p)
    {
        sq_throwerror(v, "invalid regexp object");
        return nullptr;
    }
    return static_cast<SQRex*>(p);
}

// A {begin, end} table built directly on the heap objects: searches and captures make one per match
// or group, and the stack round trips of the public calls cost more than the table itself.
SQObjectPtr MakeMatch(SQSharedState* ss, const SQChar* str, const SQChar* begin, const SQChar* end)
{
    SQTable* t = SQTable::Create(ss, 2);
    SQObjectPtr tp(t);
    static const SQChar kBegin[] = "begin";
    static const SQChar kEnd[] = "end";
    t->NewSlotAbsent(SQObjectPtr(ss->LiteralStr(kBegin, 5)), SQObjectPtr((SQInteger)(begin - str)));
    t->NewSlotAbsent(SQObjectPtr(ss->LiteralStr(kEnd, 3)), SQObjectPtr((SQInteger)(end - str)));
    return tp;
}

SQInteger RexConstructor(HSQUIRRELVM v)
{
    // Only instances of regexp (or a class derived from it) may own an expression: the user pointer
    // of any other object is not ours to replace or free.
    SQUserPointer old = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &old, &g_rexTypeTag)))
        return sq_throwerror(v, "invalid regexp object");
    const SQChar* pattern = nullptr;
    sq_getstring(v, 2, &pattern);
    const SQChar* error = nullptr;
    SQRex* rex = sqstd_rex_compile(pattern, &error);
    if (!rex)
        return sq_throwerror(v, error);
    // A second constructor call on the same instance replaces the expression.
    if (old)
        sqstd_rex_free(static_cast<SQRex*>(old));
    sq_setinstanceup(v, 1, rex);
    sq_setreleasehook(v, 1, RexReleaseHook);
    return 0;
}

// Runs a search from the optional start argument; false with nothing pushed when there is no match.
// `failed` is set when an error was raised.
bool RexSearch(HSQUIRRELVM v, SQRex* rex, const SQChar** str, const SQChar** begin, const SQChar** end,
               bool* failed)
{
    *failed = false;
    sq_getstring(v, 2, str);
    const SQInteger len = sq_getsize(v, 2);
    SQInteger start = 0;
    if (sq_gettop(v) > 2)
        sq_getinteger(v, 3, &start);
    if (start < 0)
        start = 0;
    if (start > len)
        return false;
    if (sqstd_rex_searchrange(rex, *str + start, *str + len, begin, end))
        return true;
    if (const SQChar* err = sqstd_rex_geterror(rex))
    {
        sq_throwerror(v, err);
        *failed = true;
    }
    return false;
}

SQInteger RexSearchMethod(HSQUIRRELVM v)
{
    SQRex* rex = SelfRex(v);
    if (!rex)
        return SQ_ERROR;
    const SQChar *str = nullptr, *begin = nullptr, *end = nullptr;
    bool failed = false;
    if (!RexSearch(v, rex, &str, &begin, &end, &failed))
        return failed ? SQ_ERROR : 0;
    v->Push(MakeMatch(v->_ss, str, begin, end));
    return 1;
}

SQInteger RexCaptureMethod(HSQUIRRELVM v)
{
    SQRex* rex = SelfRex(v);
    if (!rex)
        return SQ_ERROR;
    const SQChar *str = nullptr, *begin = nullptr, *end = nullptr;
    bool failed = false;
    if (!RexSearch(v, rex, &str, &begin, &end, &failed))
        return failed ? SQ_ERROR : 0;
    const SQInteger n = sqstd_rex_getsubexpcount(rex);
    SQArray* arr = SQArray::Create(v->_ss, n);
    SQObjectPtr ap(arr);
    for (SQInteger i = 0; i < n; ++i)
    {
        SQRexMatch m{};
        // Groups that took no part, or matched nothing, report 0..0.
        if (sqstd_rex_getsubexp(rex, i, &m) && m.len > 0)
            arr->_values[(size_t)i] = MakeMatch(v->_ss, str, m.begin, m.begin + m.len);
        else
            arr->_values[(size_t)i] = MakeMatch(v->_ss, str, str, str);
    }
    v->Push(ap);
    return 1;
}

SQInteger RexMatchMethod(HSQUIRRELVM v)
{
    SQRex* rex = SelfRex(v);
    if (!rex)
        return SQ_ERROR;
    const SQChar* str = nullptr;
    sq_getstring(v, 2, &str);
    const SQInteger len = sq_getsize(v, 2);
    const bool matched = sqstd_rex_matchrange(rex, str, str + len) != 0;
    if (!matched)
        if (const SQChar* err = sqstd_rex_geterror(rex))
            return sq_throwerror(v, err);
    sq_pushbool(v, matched);
    return 1;
}

SQInteger RexSubExpCount(HSQUIRRELVM v)
{
    SQRex* rex = SelfRex(v);
    if (!rex)
        return SQ_ERROR;
    sq_pushinteger(v, sqstd_rex_getsubexpcount(rex));
    return 1;
}

SQInteger RexTypeOf(HSQUIRRELVM v)
{
    sq_pushstring(v, "regexp", -1);
    return 1;
}

const SQRegFunction kRexMethods[] = {
    {"constructor", RexConstructor, 2, ".s"}, {"search", RexSearchMethod, -2, "xsn"},
    {"match", RexMatchMethod, 2, "xs"},       {"capture", RexCaptureMethod, -2, "xsn"},
    {"subexpcount", RexSubExpCount, 1, "x"},  {"_typeof", RexTypeOf, 1, "x"},
};

const SQRegFunction kStringFunctions[] = {
    {"format", StringFormat, -2, ".s"},         {"strip", StringStrip, 2, ".s"},
    {"lstrip", StringLStrip, 2, ".s"},          {"rstrip", StringRStrip, 2, ".s"},
    {"split", StringSplit, 3, ".ss"},           {"escape", StringEscape, 2, ".s"},
    {"startswith", StringStartsWith, 3, ".ss"}, {"endswith", StringEndsWith, 3, ".ss"},
};

void AddFunction(HSQUIRRELVM v, const SQRegFunction& f)
{
    sq_pushstring(v, f.name, -1);
    sq_newclosure(v, f.f, 0);
    sq_setparamscheck(v, f.nparamscheck, f.typemask);
    sq_setnativeclosurename(v, -1, f.name);
    sq_newslot(v, -3, SQFalse);
}

} // namespace

// The C entry points keep the C linkage of their declarations in the public header.

SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger* outlen, SQChar** output)
{
    std::string out;
    if (SQ_FAILED(FormatInto(v, nformatstringidx, out)))
        return SQ_ERROR;
    SQChar* dest = sq_getscratchpad(v, (SQInteger)out.size() + 1);
    if (!dest)
        return sq_throwerror(v, "out of memory");
    std::memcpy(dest, out.data(), out.size());
    dest[out.size()] = '\0';
    if (outlen)
        *outlen = (SQInteger)out.size();
    if (output)
        *output = dest;
    return SQ_OK;
}

SQRESULT sqstd_register_stringlib(HSQUIRRELVM v)
{
    sq_pushstring(v, "regexp", -1);
    if (SQ_FAILED(sq_newclass(v, SQFalse)))
    {
        sq_pop(v, 1);
        return SQ_ERROR;
    }
    sq_settypetag(v, -1, &g_rexTypeTag);
    for (const SQRegFunction& f : kRexMethods)
        AddFunction(v, f);
    sq_newslot(v, -3, SQFalse);
    for (const SQRegFunction& f : kStringFunctions)
        AddFunction(v, f);
    return SQ_OK;
}
