// Accounts on a desktop: one local user, who is the primary user. Pairing a controller signs that user in on
// it; unpairing signs out. The changes come back to the game as account events through the input queue.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "cv/Input.h"
#include "cv/PlatformLinux.h"
#include "cv/PlatformServices.h"

namespace
{
const int kMaxPairedGamepads = 16;

cv_platform_event_poster_t s_poster = nullptr;
int32_t s_users[kMaxPairedGamepads] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t s_primaryGamepad = -1;
String s_presence;

void PostAccountEvent(int32_t gamepad, int32_t kind, bool primary)
{
    cv_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.type = CV_EVENT_ACCOUNT;
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_ACCOUNT_GAMEPAD, gamepad);
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_ACCOUNT_KIND, kind);
    CV_EventSet<uint8_t>(&event, CV_EVENT_AT_ACCOUNT_PRIMARY, primary ? 1 : 0);
    if (s_poster != nullptr)
    {
        s_poster(&event);
    }
    else
    {
        CVI_PostInputEvent(&event);
    }
}

// A controller index after the command's comma: digits only, within the paired table.
bool ReadGamepad(const char* text, int32_t* gamepad)
{
    if (text == nullptr || text[0] == 0 || std::strlen(text) > 2)
    {
        return false;
    }
    int32_t value = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        if (*c < '0' || *c > '9')
        {
            return false;
        }
        value = value * 10 + (*c - '0');
    }
    if (value >= kMaxPairedGamepads)
    {
        return false;
    }
    *gamepad = value;
    return true;
}
} // namespace

void CVI_PlatformSetAccountEventPoster(cv_platform_event_poster_t poster)
{
    s_poster = poster;
}

bool CVI_PlatformAccountCommand(const char* parameter)
{
    if (parameter == nullptr)
    {
        return false;
    }
    int32_t gamepad = 0;
    if (std::strncmp(parameter, "PairGamepad,", 12) == 0 && ReadGamepad(parameter + 12, &gamepad))
    {
        // The first controller paired while nobody is primary belongs to the primary user.
        bool primary = s_primaryGamepad < 0 || s_primaryGamepad == gamepad;
        if (primary)
        {
            s_primaryGamepad = gamepad;
        }
        s_users[gamepad] = 0;
        PostAccountEvent(gamepad, 1, primary);
        return true;
    }
    if (std::strncmp(parameter, "UnpairGamepad,", 14) == 0 && ReadGamepad(parameter + 14, &gamepad))
    {
        bool primary = s_primaryGamepad == gamepad;
        if (primary)
        {
            s_primaryGamepad = -1;
        }
        s_users[gamepad] = -1;
        PostAccountEvent(gamepad, 0, primary);
        return true;
    }
    CVI_PlatformLog(2, "Accounts: command '%s' not understood.", parameter);
    return false;
}

String CVI_PlatformLocalUserName()
{
    const char* user = getenv("USER");
    if (user != nullptr && user[0] != 0 && std::strlen(user) < 256)
    {
        return String(user);
    }
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && found->pw_name[0] != 0)
    {
        return String(found->pw_name);
    }
    return String("Player");
}

void CVI_PlatformSetRichPresence(const char* parameter)
{
    // "<user>,<text>": there is only the local user, so the text after the first comma is kept.
    const char* comma = parameter != nullptr ? std::strchr(parameter, ',') : nullptr;
    s_presence.Assign(comma != nullptr ? comma + 1 : "");
}

const String& CVI_PlatformGetRichPresence()
{
    return s_presence;
}

int32_t CVI_PlatformGamepadUser(int32_t gamepad)
{
    return gamepad >= 0 && gamepad < kMaxPairedGamepads ? s_users[gamepad] : -1;
}

int32_t CVI_PlatformPrimaryGamepad()
{
    return s_primaryGamepad;
}

void CVI_PlatformResetAccounts()
{
    for (int32_t& user : s_users)
    {
        user = -1;
    }
    s_primaryGamepad = -1;
    s_presence.Clear();
}
