// Fonts' glyph test, the environment's locale, and the outward services a desktop has (URLs, mail through
// xdg-email, posts through the clipboard, rumble, the screensaver).
#include "cv/PlatformServices.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "cv/Core.h"
#include "cv/Font.h"
#include "cv/Input.h"
#include "cv/PlatformLinux.h"

namespace
{
cv_platform_url_launcher_t s_launcher = nullptr;
bool s_idleTimerEnabled = true;
cv_platform_event_poster_t s_servicePoster = nullptr;
// Set from a mail request until its result is posted; further requests are ignored meanwhile.
std::atomic<bool> s_mailShowing{false};

void PostServiceEvent(const cv_event_t* event)
{
    if (s_servicePoster != nullptr)
    {
        s_servicePoster(event);
    }
    else
    {
        CV_Core_PostInputEvent(event);
    }
}

void PostMailResult(const char* result)
{
    cv_event_t event;
    CV_Core_InitInputEvent(&event, CV_EVENT_NAMED_MESSAGE);
    CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_1, "MAIL_APP");
    CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_2, result);
    s_mailShowing.store(false);
    PostServiceEvent(&event);
}

// The mail program's exit as the mail sheet's result: handed over to the mail program, the message waits
// there as a draft ("SAVED"); the program could not run ("FAILED"); it refused the message ("NOT SENT").
const char* MailResult(int status)
{
    if (!WIFEXITED(status))
    {
        return "FAILED";
    }
    const int code = WEXITSTATUS(status);
    return code == 0 ? "SAVED" : (code == 127 ? "FAILED" : "NOT SENT");
}

bool IsLocaleCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Runs xdg-open with the URL as its one argument: no shell ever reads the text. posix_spawnp, not fork: the
// audio, loader and save threads may hold locks that a forked copy of this process would inherit held. The
// opener's end is awaited on a thread of its own, so nothing waits for it in the frame and no zombie stays;
// an opener that ends in failure (no program for the address, for one) is logged there.
bool LaunchWithXdgOpen(const char* url)
{
    char program[] = "xdg-open";
    char* const argv[] = {program, const_cast<char*>(url), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, program, nullptr, nullptr, argv, environ);
    if (spawned != 0)
    {
        CVI_PlatformLog(1, "Unable to start xdg-open: %s.", strerror(spawned));
        return false;
    }
    std::thread(
        [child, address = std::string(url)]
        {
            int status = 0;
            pid_t ended = -1;
            while ((ended = waitpid(child, &status, 0)) < 0 && errno == EINTR)
            {
            }
            if (ended != child)
            {
                return;
            }
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            {
                CVI_PlatformLog(1, "xdg-open could not open '%s' (exit status %d).", address.c_str(),
                                WEXITSTATUS(status));
            }
            else if (WIFSIGNALED(status))
            {
                CVI_PlatformLog(1, "xdg-open was stopped by signal %d while opening '%s'.", WTERMSIG(status),
                                address.c_str());
            }
        })
        .detach();
    return true;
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
    return CVI_PlatformLaunchOpener(url.CStr());
}

bool CVI_PlatformLaunchOpener(const char* target)
{
    if (target == nullptr || target[0] == 0)
    {
        return false;
    }
    return s_launcher != nullptr ? s_launcher(target) : LaunchWithXdgOpen(target);
}

void CVI_PlatformSetServiceEventPoster(cv_platform_event_poster_t poster)
{
    s_servicePoster = poster;
}

bool CVI_PlatformIsMailShowing()
{
    return s_mailShowing.load();
}

void CVI_PlatformComposeMail(const char* text)
{
    if (text == nullptr || strncasecmp(text, "mailto:", 7) != 0)
    {
        // Not a mail: the URL opener decides (and refuses what it does not open).
        CVI_PlatformOpenURL(text);
        return;
    }
    bool idle = false;
    if (!s_mailShowing.compare_exchange_strong(idle, true))
    {
        CVI_PlatformLog(3, "A mail is being written already; the request is ignored.");
        return;
    }
    char* recipient = CVI_ExtractMailField(text, "mailto:", "?");
    char* subject = CVI_ExtractMailField(text, "subject=", "&");
    char* body = CVI_ExtractMailField(text, "body=", "&");
    char program[] = "xdg-email";
    char subjectOption[] = "--subject";
    char bodyOption[] = "--body";
    char* argv[8] = {program};
    int argc = 1;
    if (subject != nullptr && subject[0] != 0)
    {
        argv[argc++] = subjectOption;
        argv[argc++] = subject;
    }
    if (body != nullptr && body[0] != 0)
    {
        argv[argc++] = bodyOption;
        argv[argc++] = body;
    }
    // A recipient that reads as an option would change what the mail program does.
    const bool recipientOk = recipient != nullptr && recipient[0] != '-';
    if (recipientOk && recipient[0] != 0)
    {
        argv[argc++] = recipient;
    }
    argv[argc] = nullptr;
    pid_t child = -1;
    // The argument vector goes to the program as it is: no shell reads the fields.
    const int spawned = recipientOk ? posix_spawnp(&child, program, nullptr, nullptr, argv, environ) : EINVAL;
    free(recipient);
    free(subject);
    free(body);
    if (spawned != 0)
    {
        CVI_PlatformLog(2, "Unable to start xdg-email for the mail.");
        PostMailResult("FAILED");
        return;
    }
    // The mail program may stay until its window closes: its end is awaited beside the frames.
    std::thread(
        [child]
        {
            int status = 0;
            while (waitpid(child, &status, 0) < 0)
            {
                if (errno != EINTR)
                {
                    status = 127 << 8;
                    break;
                }
            }
            PostMailResult(MailResult(status));
        })
        .detach();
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
    (void)imagePath;
    (void)image;
    if (service == nullptr || message == nullptr)
    {
        return false;
    }
    if (strcmp(service, "Facebook") != 0 && strcmp(service, "Twitter") != 0 &&
        strcmp(service, "SinaWeibo") != 0)
    {
        return false;
    }
    // No share sheet on the desktop: the text (and its link) goes to the clipboard, to be pasted where the
    // player posts.
    String text(message);
    if (url != nullptr && url[0] != 0)
    {
        text.Append(" ");
        text.Append(url);
    }
    const bool copied = CVI_PlatformSetClipboardText(text.CStr());
    if (copied)
    {
        CVI_PlatformLog(3, "Post successful.");
    }
    else
    {
        CVI_PlatformLog(3, "Cancelled...");
    }
    cv_event_t event;
    CV_Core_InitInputEvent(&event, CV_EVENT_SOCIAL_POST);
    CV_EventSet<char*>(&event, CV_EVENT_AT_POINTER_1, strdup(service));
    CV_EventSet<char*>(&event, CV_EVENT_AT_POINTER_2, strdup(copied ? "POST_OK" : "POST_CANCELLED"));
    PostServiceEvent(&event);
    return true;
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
