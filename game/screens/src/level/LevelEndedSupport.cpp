/*
 * Gives the level-ended cards one null-tolerant layer over the profile, localization, sound,
 * graphics and component properties. It owns a single table of optional hooks, which other code
 * fills through LevelEnded_Services and the helpers consult at each call. Where a log or analytics
 * hook is unset, the helper falls back to another route. Profile values are read and written
 * through the active profile, while saving is a separate step that a flag can hold back.
 */
#include "LevelEndedSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cv/AudioManager.h"
#include "cv/LocalizationManager.h"
#include "cv/MathUtil.h"
#include "cv/cv_api.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/ProfileManager.h"
#include "screens/level/LevelEndedServices.h"
#include "cv/UnsetHook.h"

namespace
{
// Starts zeroed, so each hook reads as unset until someone assigns it.
LevelEndedServices s_services = {};
}

LevelEndedServices& LevelEnded_Services()
{
    return s_services;
}

namespace levelended
{
// Does not return null: null text becomes "", and text without a translation comes back as the
// same pointer. The result may therefore live only as long as the argument.
const char* Translate(const char* text)
{
    if (text == nullptr)
    {
        return "";
    }
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* translated = localization != nullptr ? localization->Translate(text) : nullptr;
    return translated != nullptr ? translated : text;
}

// Checks that a format asks for exactly the listed conversions, in order, before it is used with
// fixed arguments. "%d of %d" matches "dd" and "%.1f" matches "f", while "%ld" fails against "d".
// With allowFewer, "%d" also passes for "dd".
bool FormatMatches(const char* format, const char* expected, bool allowFewer)
{
    if (format == nullptr || expected == nullptr)
    {
        return false;
    }
    size_t used = 0;
    size_t wanted = strlen(expected);
    for (const char* c = format; *c != 0; ++c)
    {
        if (*c != '%')
        {
            continue;
        }
        ++c;
        if (*c == '%')
        {
            continue;
        }
        // Flags, width and precision are harmless; length modifiers are not.
        while (*c != 0 && strchr("-+ #0123456789.", *c) != nullptr)
        {
            // The loop tests for the terminator itself, since strchr would also find the zero that
            // ends its set and the scan would leave the format.
            ++c;
        }
        // A format ending in a lone "%" has to stop here, before the loop steps past the
        // terminator. The count test keeps a surplus conversion from reading beyond expected.
        if (*c == 0 || used >= wanted || *c != expected[used])
        {
            return false;
        }
        used++;
    }
    return allowFewer || used == wanted;
}

Profile* ActiveProfile()
{
    return ProfileManager::Get().GetActiveProfile();
}

const char* ProfileValue(const char* array, const char* node, const char* key)
{
    Profile* profile = ActiveProfile();
    return profile != nullptr ? profile->GetValue(array, node, key) : nullptr;
}

// A missing profile, a missing value and non-numeric text all give 0, the same as a stored "0".
int ProfileInt(const char* array, const char* node, const char* key)
{
    const char* value = ProfileValue(array, node, key);
    return value != nullptr ? atoi(value) : 0;
}

void SetProfileValue(const char* array, const char* node, const char* key, const char* text)
{
    if (Profile* profile = ActiveProfile())
    {
        profile->SetValue(array, node, key, text);
    }
}

namespace
{
bool s_profileWritesHeld = false;
}

void LevelEnded_HoldProfileWrites(bool held)
{
    s_profileWritesHeld = held;
}

void SaveProfiles()
{
    // A save asked for while writes are held is dropped, not queued. Lifting the hold does not
    // save by itself, so SaveProfiles has to be called again afterwards.
    if (s_profileWritesHeld)
    {
        return;
    }
    ProfileManager::Get().SaveAllProfiles();
}

bool IsTrueText(const char* text)
{
    return text != nullptr &&
           (strcmp(text, "1") == 0 || strcmp(text, "true") == 0 || strcmp(text, "TRUE") == 0);
}

void PlaySound(const char* name)
{
    cv_api_t* api = Framework_GetEngineApi();
    if (api == nullptr || api->audio == nullptr || api->audio->GetSound == nullptr)
    {
        return;
    }
    if (cv_sound_t* sound = api->audio->GetSound(name))
    {
        AudioManager::Get()->PlaySound(sound, 1.0f, 0.0f, 1.0f);
    }
}

uint32_t GetTimeMs()
{
    return GetScreenManager().GetTime();
}

cv_graphics_api_t* Graphics()
{
    cv_api_t* api = Framework_GetEngineApi();
    return api != nullptr ? api->graphics : nullptr;
}

void SetFloatProperty(UIComp* comp, const char* property, float value)
{
    if (comp == nullptr)
    {
        return;
    }
    char text[32];
    // %g keeps six significant digits, so 0.123456789 is passed on as 0.123457.
    snprintf(text, sizeof(text), "%g", value);
    comp->SetPropertyValueFromString(property, text);
}

void SetAlphaProperty(UIComp* comp, float alpha)
{
    SetFloatProperty(comp, "alpha", alpha);
}

void FadeArea(UIComp* comp, float cardAlpha)
{
    if (comp == nullptr)
    {
        return;
    }
    // Doubled, so the area is opaque from half the card's fade on: 0.25 gives 0.5, and 0.5 or more
    // gives 1. Near zero the component is hidden altogether.
    float a = Clamp01(2.0f * cardAlpha);
    SetAlphaProperty(comp, a);
    ScreenManager::SetCompVisible(comp, a > 0.000001f);
}

void SetText(UIComp* comp, const char* text)
{
    // Passed as an argument and not as the format, so a percent sign in a translated text is shown
    // as it is.
    ScreenManager::SetCompText(comp, "%s", text != nullptr ? text : "");
}

String CrystalText(int amount, bool small)
{
    return small ? String::Format("+%d|img scale=0.5 src='ui/gfx/crystal_shard.png'|", amount)
                 : String::Format("+%d|img src='ui/gfx/crystal_shard.png'|", amount);
}

void SendAnalytics(const char* name, const char* const* keys, const int* values, int count)
{
    if (s_services.SendAnalyticsEvent != nullptr)
    {
        s_services.SendAnalyticsEvent(name, keys, values, count);
        return;
    }
    // The fallback sends the event's name alone; keys and values are lost.
    Framework_SendStatisticEvent(name);
}

void LogPlayEvent(const char* text)
{
    if (s_services.LogPlayEvent != nullptr)
    {
        s_services.LogPlayEvent(text);
        // Returning here keeps one event from reaching both logs.
        return;
    }
    // Otherwise the play log the director writes to.
    DirectorServices& director = GameDirector::Get().Services();
    if (director.LogPlayEvent != nullptr)
    {
        director.LogPlayEvent(text);
    }
}

void LogPlayEventI(const char* text, int value)
{
    if (s_services.LogPlayEventI != nullptr)
    {
        s_services.LogPlayEventI(text, value);
        return;
    }
    // Otherwise the play log the campaign writes to.
    CampaignServices& campaign = MetaGame::Get().Services();
    if (campaign.LogPlayEventI != nullptr)
    {
        campaign.LogPlayEventI(text, value);
    }
}

void ChangeCrystals(int amount, bool report)
{
    // There is no fallback as in the log helpers: without the hook, the amount is not changed.
    if (CV_HookSet(s_services.ChangeCrystals, "LevelEndedServices.ChangeCrystals"))
    {
        s_services.ChangeCrystals(amount, report);
    }
}
} // namespace levelended
