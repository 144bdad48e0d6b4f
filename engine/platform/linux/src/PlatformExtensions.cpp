// Extension functions of the platform, called by name through the engine's extension entry. Features a
// desktop has no counterpart for (social sheets, rating prompts, sensors) answer null, so that later
// handlers may still answer them.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/PlatformLinux.h"

namespace
{
char s_locale[32];
char s_language[32];
char s_region[32];

bool Is(const char* name, const char* a, const char* b = nullptr)
{
    return std::strcmp(name, a) == 0 || (b != nullptr && std::strcmp(name, b) == 0);
}

// LANG without its encoding and modifier: "en_GB.UTF-8" gives "en_GB"; the C locale gives nothing.
String LocaleFromLang()
{
    const char* lang = getenv("LANG");
    String locale;
    if (lang == nullptr)
    {
        return locale;
    }
    int length = 0;
    while (lang[length] != 0 && lang[length] != '.' && lang[length] != '@')
    {
        ++length;
    }
    locale.Assign(lang, length);
    if (locale.Equals("C") || locale.Equals("POSIX"))
    {
        locale.Clear();
    }
    return locale;
}

// Event name, then key and value pairs, separated by commas: only the shape is checked.
void CheckLogEvent(const char* parameter)
{
    bool valid = parameter != nullptr && parameter[0] != 0;
    if (valid)
    {
        int commas = 0;
        for (const char* c = parameter; *c != 0; ++c)
        {
            commas += *c == ',' ? 1 : 0;
        }
        const char* comma = std::strchr(parameter, ',');
        size_t nameLength =
            comma != nullptr ? static_cast<size_t>(comma - parameter) : std::strlen(parameter);
        valid = commas % 2 == 0 && nameLength > 0 && nameLength < 1023;
    }
    if (!valid)
    {
        CV_Core_DeveloperPrint("FlurryLogEvent input '%s' not valid.\n",
                               parameter != nullptr ? parameter : "");
    }
}
} // namespace

const char* CVI_CallPlatformExtensionFunction(const char* name, const char* parameter)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    if (std::strncmp(name, "FB_", 3) == 0)
    {
        CV_Core_Report(1,
                       "Old facebook extension '%s' is deprecated. Use extension 'Facebook_Post' with parms "
                       "'<message>;<url>;<image>' instead.",
                       name);
        return nullptr;
    }
    if (Is(name, "FACEBOOK_GetStatus"))
    {
        return "FB_STATE_DISABLED";
    }
    if (Is(name, "EVERYPLAY_IsAvailable"))
    {
        return "NO";
    }
    // A desktop keyboard types at all times: text entry needs no opening or closing.
    if (Is(name, "BeginKeyboardInput", "IPHONE_BeginKeyboardInput") ||
        Is(name, "EndKeyboardInput", "IPHONE_EndKeyboardInput"))
    {
        return "OK";
    }
    if (Is(name, "IPHONE_Vibration"))
    {
        return "OK";
    }
    if (Is(name, "LogImportantEvent", "LogEvent"))
    {
        CheckLogEvent(parameter);
        return nullptr;
    }
    if (Is(name, "GetDeviceUID", "IPHONE_GetDeviceUID"))
    {
        CV_Core_Report(
            1, "Reading UDID has been removed as Apple deprecated the interface. Will need to figure out "
               "a new way to generate this.");
        return "0000";
    }
    if (Is(name, "GetLocale", "IPHONE_GetLocale"))
    {
        String locale = LocaleFromLang();
        std::strcpy(s_locale, "??");
        if (!locale.IsEmpty())
        {
            // At most 30 characters are kept.
            std::strncpy(s_locale, locale.CStr(), 30);
            s_locale[30] = 0;
        }
        return s_locale;
    }
    if (Is(name, "GetLanguage"))
    {
        s_language[0] = 0;
        String language = CVI_PlatformGetLanguage();
        if (!language.IsEmpty() && language.Length() <= 30)
        {
            std::strcpy(s_language, language.CStr());
        }
        return s_language;
    }
    if (Is(name, "GetRegion", "IPHONE_GetRegion"))
    {
        String locale = LocaleFromLang();
        int underscore = locale.Find("_");
        std::strcpy(s_region, "??");
        if (underscore > 0 && locale.Length() - underscore - 1 > 0 && locale.Length() - underscore - 1 < 32)
        {
            std::strcpy(s_region, locale.CStr() + underscore + 1);
        }
        return s_region;
    }
    if (Is(name, "DisableIdleTimer", "IPHONE_DisableIdleTimer"))
    {
        SDL_DisableScreenSaver();
        return nullptr;
    }
    if (Is(name, "EnableIdleTimer", "IPHONE_EnableIdleTimer"))
    {
        SDL_EnableScreenSaver();
        return nullptr;
    }
    if (std::strncmp(name, "SetRenderFrameInterval", 22) == 0)
    {
        CVI_PlatformSetFrameInterval(parameter != nullptr ? atoi(parameter) : 1);
        return nullptr;
    }
    return nullptr;
}
