// Fonts' glyph test, the environment's locale, and the outward services a desktop has (URLs, mail through
// the URL opener, rumble, the screensaver); social posting is reported as not available.
#include "cv/PlatformServices.h"

#include <SDL.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/Font.h"
#include "cv/PlatformLinux.h"

namespace
{
cv_platform_url_launcher_t s_launcher = nullptr;
bool s_idleTimerEnabled = true;

bool IsLocaleCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Runs xdg-open with the URL as its one argument: no shell ever reads the text. The child forks again and
// leaves, so the opener is reaped by init and nothing waits on the browser.
bool LaunchWithXdgOpen(const char* url)
{
    char program[] = "xdg-open";
    char* const argv[] = {program, const_cast<char*>(url), nullptr};
    pid_t child = fork();
    if (child < 0)
    {
        CVI_PlatformLog(1, "Unable to start xdg-open.");
        return false;
    }
    if (child == 0)
    {
        pid_t grandchild = fork();
        if (grandchild == 0)
        {
            execvp(program, argv);
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool HasScheme(const char* text, const char* scheme)
{
    size_t length = std::strlen(scheme);
    return strncasecmp(text, scheme, length) == 0;
}

// Characters a URL may carry as they stand; '%' stays so that escapes already present survive.
bool IsURLCharacter(unsigned char c)
{
    if (c <= 32 || c >= 127)
    {
        return false;
    }
    return std::strchr("\"<>\\^`{|}", c) == nullptr;
}
} // namespace

bool FontHasGlyph(const cv_font_t* font, uint32_t codePoint)
{
    if (codePoint == 9 || codePoint == 10 || codePoint == 13 || codePoint == 32)
    {
        return true;
    }
    if (font == nullptr)
    {
        return false;
    }
    // The direct table serves the low code points, the map the rest.
    return CV_Graphics_GetFontGlyph(const_cast<cv_font_t*>(font), codePoint) != nullptr;
}

String CVI_PlatformLocaleName(const char* value)
{
    String locale;
    if (value == nullptr)
    {
        return locale;
    }
    int length = 0;
    while (value[length] != 0 && value[length] != '.' && value[length] != '@')
    {
        if (!IsLocaleCharacter(value[length]))
        {
            return locale;
        }
        ++length;
    }
    locale.Assign(value, length);
    // The language part must be letters; "C", "POSIX" and what is left of paths or numbers name none.
    bool letters =
        length > 0 && ((value[0] >= 'a' && value[0] <= 'z') || (value[0] >= 'A' && value[0] <= 'Z'));
    if (!letters || locale.Equals("C") || locale.Equals("POSIX"))
    {
        locale.Clear();
    }
    return locale;
}

String CVI_PlatformEnvironmentLocale()
{
    const char* names[] = {"LC_ALL", "LANG"};
    for (const char* name : names)
    {
        const char* value = getenv(name);
        if (value != nullptr && value[0] != 0)
        {
            return CVI_PlatformLocaleName(value);
        }
    }
    return String();
}

String CVI_PlatformLanguageFromLocale(const String& locale)
{
    if (locale.IsEmpty())
    {
        return String();
    }
    if (locale.Equals("pt_BR") || locale.Equals("pt-BR"))
    {
        return String("pt-BR");
    }
    int cut = 0;
    while (cut < locale.Length() && locale[cut] != '_' && locale[cut] != '-')
    {
        ++cut;
    }
    if (cut > 1022)
    {
        return String();
    }
    String language = locale.Substring(0, cut);
    if (language.Equals("zh"))
    {
        return String("zh-CN");
    }
    return language;
}

void CVI_PlatformSetURLLauncher(cv_platform_url_launcher_t launcher)
{
    s_launcher = launcher;
}

bool CVI_PlatformPrepareURL(const char* text, String* url)
{
    if (text == nullptr || url == nullptr)
    {
        return false;
    }
    if (!HasScheme(text, "http://") && !HasScheme(text, "https://") && !HasScheme(text, "mailto:"))
    {
        return false;
    }
    url->Clear();
    static const char kHex[] = "0123456789ABCDEF";
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
    {
        // Control characters have no place in a URL, escaped or not.
        if (*c < 32 || *c == 127)
        {
            return false;
        }
        if (IsURLCharacter(*c))
        {
            url->Append(reinterpret_cast<const char*>(c), 1);
            continue;
        }
        // The text is Latin-1: a byte of 128 or more is one character, two bytes in UTF-8.
        unsigned char bytes[2];
        int count = 1;
        bytes[0] = *c;
        if (*c >= 128)
        {
            bytes[0] = static_cast<unsigned char>(0xC0 | (*c >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (*c & 0x3F));
            count = 2;
        }
        for (int i = 0; i < count; ++i)
        {
            char escape[3] = {'%', kHex[bytes[i] >> 4], kHex[bytes[i] & 15]};
            url->Append(escape, 3);
        }
    }
    return true;
}

bool CVI_PlatformOpenURL(const char* text)
{
    if (text == nullptr)
    {
        return false;
    }
    String url;
    if (!CVI_PlatformPrepareURL(text, &url))
    {
        CV_Core_Report(1, "Unable to open URL '%s'", text);
        return false;
    }
    return s_launcher != nullptr ? s_launcher(url.CStr()) : LaunchWithXdgOpen(url.CStr());
}

void CVI_PlatformComposeMail(const char* text)
{
    CVI_PlatformOpenURL(text);
}

char* CVI_ExtractMailField(const char* text, const char* key, const char* terminator)
{
    const char* source = text != nullptr ? text : "";
    const char* found = key != nullptr ? std::strstr(source, key) : nullptr;
    if (found == nullptr)
    {
        return strdup("");
    }
    // The cut is at the terminator's first place in the whole text; one before the field does not end it
    // ("body" in "mailto:x?subject=Hi&body=Yo" runs to the end).
    size_t start = static_cast<size_t>(found - source) + std::strlen(key);
    size_t end = std::strlen(source);
    const char* stop =
        terminator != nullptr && terminator[0] != 0 ? std::strstr(source, terminator) : nullptr;
    if (stop != nullptr && static_cast<size_t>(stop - source) >= start)
    {
        end = static_cast<size_t>(stop - source);
    }
    return strndup(source + start, end - start);
}

bool CVI_PlatformPostToSocialService(const char* service, const char* message, const char* url,
                                     const char* imagePath, void* image)
{
    (void)url;
    (void)imagePath;
    (void)image;
    if (service == nullptr || message == nullptr)
    {
        return false;
    }
    CVI_PlatformLog(2, "Posting to '%s' is not available on this platform.", service);
    return false;
}

void CVI_PlatformSetIdleTimerEnabled(bool enabled)
{
    s_idleTimerEnabled = enabled;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        return;
    }
    if (enabled)
    {
        SDL_EnableScreenSaver();
    }
    else
    {
        SDL_DisableScreenSaver();
    }
}

bool CVI_PlatformIsIdleTimerEnabled()
{
    return s_idleTimerEnabled;
}
