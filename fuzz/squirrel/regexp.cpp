// Fuzzes the regular-expression engine: the input is a pattern, a NUL byte, then the text.
#include "sqstdstring.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Compiles the pattern, tries it against the text by match and by repeated search, and traps if a
// reported range leaves the searched text. Without a NUL the whole input is the pattern and the
// text is empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(bytes, 0, size);
    const size_t plen = nul ? (size_t)(static_cast<const char*>(nul) - bytes) : size;
    const std::string pattern(bytes, plen);
    // Keep texts short: the engine's cost grows with the square of the text by design.
    std::string text = plen < size ? std::string(bytes + plen + 1, size - plen - 1) : std::string();
    if (text.size() > 512)
        text.resize(512);

    const SQChar* error = nullptr;
    SQRex* rex = sqstd_rex_compile(pattern.c_str(), &error);
    if (!rex)
    {
        // A rejected pattern must come with a non-empty error message.
        if (!error || !*error)
            __builtin_trap();
        return 0;
    }
    const SQInteger groups = sqstd_rex_getsubexpcount(rex);
    const char* b = text.data();
    const char* e = text.data() + text.size();
    sqstd_rex_matchrange(rex, b, e);
    sqstd_rex_match(rex, text.c_str());
    // Steps shrink towards the end, so few searches cover the text: 10 characters are searched
    // from offsets 0, 4, 7 and 9.
    for (const char* start = b; start < e; start += 1 + (e - start) / 3)
    {
        const SQChar* mb = nullptr;
        const SQChar* me = nullptr;
        if (!sqstd_rex_searchrange(rex, start, e, &mb, &me))
            continue;
        if (mb < start || me < mb || me > e)
            __builtin_trap();
        for (SQInteger i = 0; i < groups; ++i)
        {
            SQRexMatch m{};
            if (!sqstd_rex_getsubexp(rex, i, &m))
                __builtin_trap();
            // An empty group is exempt, so its begin pointer is not examined.
            if (m.len > 0 && (m.begin < b || m.begin + m.len > e))
                __builtin_trap();
        }
    }
    sqstd_rex_free(rex);
    return 0;
}
