// Extension functions of the platform, called by name through the engine's extension entry. Features a
// desktop has no counterpart for (rating prompts, store pages, sensors) answer
// as an unavailable service would, so that later handlers may still answer them.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/PlatformDialogs.h"
#include "cv/PlatformLinux.h"
#include "cv/PlatformInput.h"
#include "cv/PlatformServices.h"

namespace
{
char s_locale[32];
char s_language[32];
char s_region[32];
char s_playerName[64];
String s_feedbackText;
// The clipboard's text as last set or read; it alone serves while no window (video) is open.
String s_clipboard;

bool Is(const char* name, const char* a, const char* b = nullptr)
{
    return std::strcmp(name, a) == 0 || (b != nullptr && std::strcmp(name, b) == 0);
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

// One field of "<message>;<url>;<image>": the text after the given number of ';', up to the next one.
// Fields of 128 characters or more count as absent.
bool PostField(const char* parameter, int index, String* field)
{
    const char* start = parameter;
    for (int i = 0; i < index; ++i)
    {
        start = std::strchr(start, ';');
        if (start == nullptr)
        {
            return false;
        }
        ++start;
    }
    const char* end = std::strchr(start, ';');
    size_t length = end != nullptr ? static_cast<size_t>(end - start) : std::strlen(start);
    if (length > 127)
    {
        return false;
    }
    field->Assign(start, static_cast<int>(length));
    return true;
}

void PostToService(const char* service, const char* parameter)
{
    String message;
    String url;
    String image;
    bool hasMessage = parameter != nullptr && PostField(parameter, 0, &message);
    bool hasURL = parameter != nullptr && PostField(parameter, 1, &url) && url.Length() >= 4;
    bool hasImage = parameter != nullptr && PostField(parameter, 2, &image) && image.Length() >= 4;
    CVI_PlatformPostToSocialService(service, hasMessage ? message.CStr() : nullptr,
                                    hasURL ? url.CStr() : nullptr, hasImage ? image.CStr() : nullptr,
                                    nullptr);
}

// Accelerometer rate: the parameter clamped to 1..400 updates a second, 100 without one.
int AccelerometerRate(const char* parameter)
{
    if (parameter == nullptr)
    {
        return 100;
    }
    long rate = std::strtol(parameter, nullptr, 10);
    return static_cast<int>(rate < 1 ? 1 : (rate > 400 ? 400 : rate));
}
} // namespace

void CVI_PlatformShowFeedbackForm(const char* text)
{
    // The form's entry is never read; only the copy of its initial text is kept.
    s_feedbackText.Assign(text != nullptr ? text : "");
    CVI_PlatformLog(2, "The feedback form is not available on this platform.");
}

bool CVI_PlatformSetClipboardText(const char* text)
{
    s_clipboard.Assign(text != nullptr ? text : "");
    return SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_SetClipboardText(s_clipboard.CStr()) == 0;
}

int CVI_PlatformAccelerometerRate(const char* parameter)
{
    return AccelerometerRate(parameter);
}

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
    if (Is(name, "Facebook_Post", "Twitter_Post") || Is(name, "SinaWeibo_Post"))
    {
        String service(name, static_cast<int>(std::strchr(name, '_') - name));
        PostToService(service.CStr(), parameter);
        return "OK";
    }
    // No share sheets: no service is ever available.
    if (Is(name, "Facebook_IsAvailable", "Twitter_IsAvailable") || Is(name, "SinaWeibo_IsAvailable"))
    {
        return nullptr;
    }
    if (Is(name, "RequestRateApp"))
    {
        CVI_PlatformLog(3, "Rating prompts are not available on this platform.");
        return nullptr;
    }
    if (Is(name, "OpenStoreWithAppId"))
    {
        CV_Core_Report(1, "Add CV_IOS_STOREKIT flag and StoreKIT FW to open apps on top of apps.");
        return nullptr;
    }
    // SDL reports controllers as they come and go; there is no discovery to stop.
    if (Is(name, "GamepadDiscoveryStop"))
    {
        return nullptr;
    }
    // The developer tools' mouse look and dialogs.
    if (Is(name, "ReadMouseDelta"))
    {
        CVI_PlatformReadMouseDelta();
        return "OK";
    }
    bool dialog = false;
    const char* answer = CVI_PlatformDialogExtension(name, parameter, &dialog);
    if (dialog)
    {
        return answer;
    }
    if (Is(name, "FACEBOOK_GetStatus"))
    {
        return "FB_STATE_DISABLED";
    }
    if (Is(name, "EVERYPLAY_IsAvailable"))
    {
        return "NO";
    }
    if (Is(name, "Clipboard_SetText"))
    {
        CVI_PlatformSetClipboardText(parameter);
        return "OK";
    }
    if (Is(name, "Clipboard_GetText"))
    {
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_HasClipboardText() == SDL_TRUE)
        {
            char* text = SDL_GetClipboardText();
            if (text != nullptr)
            {
                s_clipboard.Assign(text);
                SDL_free(text);
            }
        }
        return s_clipboard.CStr();
    }
    // A desktop keyboard types at all times: text entry needs no opening or closing.
    if (Is(name, "BeginKeyboardInput", "IPHONE_BeginKeyboardInput") ||
        Is(name, "EndKeyboardInput", "IPHONE_EndKeyboardInput"))
    {
        return "OK";
    }
    // A desktop cannot shake; the controllers rumble instead.
    if (Is(name, "IPHONE_Vibration"))
    {
        CVI_PlatformVibrate();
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
        String locale = CVI_PlatformEnvironmentLocale();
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
        String language = CVI_PlatformLanguageFromLocale(CVI_PlatformEnvironmentLocale());
        if (!language.IsEmpty() && language.Length() <= 30)
        {
            std::strcpy(s_language, language.CStr());
        }
        return s_language;
    }
    if (Is(name, "GetRegion", "IPHONE_GetRegion"))
    {
        String locale = CVI_PlatformEnvironmentLocale();
        int underscore = locale.Find("_");
        std::strcpy(s_region, "??");
        if (underscore > 0 && locale.Length() - underscore - 1 > 0 && locale.Length() - underscore - 1 < 32)
        {
            std::strcpy(s_region, locale.CStr() + underscore + 1);
        }
        return s_region;
    }
    if (Is(name, "OpenURL", "IPHONE_OpenURL"))
    {
        if (parameter == nullptr)
        {
            return nullptr;
        }
        if (std::strncmp(parameter, "mailto:", 7) == 0)
        {
            CVI_PlatformComposeMail(parameter);
        }
        else
        {
            CVI_PlatformOpenURL(parameter);
        }
        return "OK";
    }
    if (Is(name, "ComposeMail", "IPHONE_ComposeMail"))
    {
        CVI_PlatformComposeMail(parameter);
        return nullptr;
    }
    // Mail goes to the desktop's mail handler as a URL; there is no mail sheet to offer.
    if (Is(name, "IPHONE_ComposeMailSupported"))
    {
        return nullptr;
    }
    // A controller's accelerometer and gyro stand for the phone's.
    if (Is(name, "IOS_StartAccelerometer", "IPHONE_StartAccelerometer"))
    {
        CVI_PlatformStartMotionSensors(AccelerometerRate(parameter));
        return nullptr;
    }
    // The screensaver is the desktop's idle timer.
    if (Is(name, "DisableIdleTimer", "IPHONE_DisableIdleTimer"))
    {
        CVI_PlatformSetIdleTimerEnabled(false);
        return nullptr;
    }
    if (Is(name, "EnableIdleTimer", "IPHONE_EnableIdleTimer"))
    {
        CVI_PlatformSetIdleTimerEnabled(true);
        return nullptr;
    }
    if (std::strncmp(name, "SetRenderFrameInterval", 22) == 0)
    {
        CVI_PlatformSetFrameInterval(parameter != nullptr ? atoi(parameter) : 1);
        return nullptr;
    }
    // Accounts: the local user on the paired controllers.
    if (Is(name, "Accounts"))
    {
        return CVI_PlatformAccountCommand(parameter) ? "OK" : nullptr;
    }
    if (Is(name, "UpdateRichPresence"))
    {
        CVI_PlatformSetRichPresence(parameter);
        return "OK";
    }
    if (Is(name, "GetPlayerOnlineName"))
    {
        int gamepad = parameter != nullptr ? atoi(parameter) : -1;
        if (CVI_PlatformGamepadUser(gamepad) < 0)
        {
            return nullptr;
        }
        String user = CVI_PlatformLocalUserName();
        std::strncpy(s_playerName, user.CStr(), sizeof(s_playerName) - 1);
        s_playerName[sizeof(s_playerName) - 1] = 0;
        return s_playerName;
    }
    return nullptr;
}
