// Texts the platform takes from the game or the environment: URLs to open, mailto fields, locale names and
// account commands. Nothing is opened; a prepared URL holds only characters a URL may carry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cv/PlatformServices.h"

// The hooks go in once, then each input passes through the URL, mail field, locale and account
// calls in turn, and a result outside its bounds traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        CVI_PlatformSetURLLauncher([](const char*) { return true; });
        CVI_PlatformSetAccountEventPoster([](const cv_event_t*) {});
        ready = true;
    }
    std::string text((const char*)data, size);
    // Cuts the text at its first NUL, so that size() is the length the calls see through c_str():
    // the bytes "ab", NUL, "cd" leave 2. The length checks below rely on this.
    text.resize(strlen(text.c_str()));

    String url;
    if (CVI_PlatformPrepareURL(text.c_str(), &url))
    {
        const char* prepared = url.CStr();
        if (strncasecmp(prepared, "http://", 7) != 0 && strncasecmp(prepared, "https://", 8) != 0 &&
            strncasecmp(prepared, "mailto:", 7) != 0)
        {
            __builtin_trap();
        }
        for (const char* c = prepared; *c != 0; ++c)
        {
            unsigned char u = (unsigned char)*c;
            // The unsigned copy makes bytes from 128 up fail as u >= 127 instead of turning
            // negative where char is signed.
            if (u <= 32 || u >= 127 || strchr("\"<>\\^`{|}", u) != nullptr)
            {
                __builtin_trap();
            }
        }
    }
    const char* keys[][2] = {{"mailto:", "?"}, {"subject=", "&"}, {"body=", "&"}};
    for (const auto& key : keys)
    {
        char* field = CVI_ExtractMailField(text.c_str(), key[0], key[1]);
        // A missing key must still give a string, not null; the caller owns it and frees it.
        if (field == nullptr || strlen(field) > text.size())
        {
            __builtin_trap();
        }
        free(field);
    }
    String locale = CVI_PlatformLocaleName(text.c_str());
    String language = CVI_PlatformLanguageFromLocale(locale);
    // For an empty text the locale must be empty and the language at most 3 characters long.
    if (locale.Length() > (int)text.size() || language.Length() > locale.Length() + 3)
    {
        __builtin_trap();
    }
    CVI_PlatformAccountCommand(text.c_str());
    CVI_PlatformSetRichPresence(text.c_str());
    CVI_PlatformResetAccounts();
    return 0;
}
