/*
 * Tracks which gamepad belongs to the signed-in primary user and draws the sliding notices and the
 * reconnect box that go with it. Account events arrive through OnInputEvent and change the primary
 * gamepad, Update polls the controller and runs the timers, and Draw shows the state those two
 * leave behind. Requests to the platform go out as text through the API's CallExtension, while the
 * game's own screens are reached through the screens hooks, tested with CV_HookSet before use.
 * Initialize has to run first: while enabled is false, the calls for styles, pairing, input,
 * update and drawing return at once.
 */
#include "cv/AccountManager.h"

#include <cmath>
#include <cstring>

#include "cv/Core.h"
#include "cv/FeatureManager.h"
#include "cv/Input.h"
#include "cv/LocalizationManager.h"
#include "cv/PlatformServices.h"
#include "cv/UnsetHook.h"

namespace
{
const float kPi = 3.14159265358979f;

cv_api_t* Api()
{
    return CVI_GetApi();
}

// Null can simply mean that the API or its CallExtension is absent, so a caller that uses the
// answer needs a fallback, as ShowWelcome has.
const char* CallExtension(const char* name, const char* parameter)
{
    cv_api_t* api = Api();
    return api != nullptr && api->CallExtension != nullptr ? api->CallExtension(name, parameter) : nullptr;
}

const char* Translate(const char* text)
{
    const char* translated = LocalizationManager::GetInstance()->Translate(text);
    return translated != nullptr ? translated : text;
}

// A translation comes from a language file: only its first "%s" takes the argument and "%%" is a percent;
// any other conversion is kept as text, so a bad translation cannot read past the arguments.
String FormatTranslation(const char* text, const char* value)
{
    const char* format = Translate(text);
    String result;
    bool used = false;
    const char* run = format;
    for (const char* c = format; *c != 0; ++c)
    {
        // A "%" before any other character, or at the very end, stays in the current run and is
        // copied with it later. With the value "Ann", "100%% %s %s" becomes "100% Ann %s".
        if (c[0] != '%' || (c[1] != 's' && c[1] != '%'))
        {
            continue;
        }
        result.AppendFormat("%.*s", static_cast<int>(c - run), run);
        if (c[1] == '%')
        {
            result.AppendFormat("%%");
        }
        else if (!used)
        {
            result.AppendFormat("%s", value);
            used = true;
        }
        else
        {
            result.AppendFormat("%%s");
        }
        // Steps over the second character of the pair, so that in "%%s" the second "%" cannot
        // start a "%s" of its own.
        ++c;
        run = c + 1;
    }
    result.AppendFormat("%s", run);
    return result;
}

// A null source leaves the target's colour as it was; any other must hold four floats.
void CopyColor(float* target, const float* source)
{
    if (source != nullptr)
    {
        std::memcpy(target, source, 4 * sizeof(float));
    }
}

int ScriptSignOutPrimaryUser(cv_script_call_t*)
{
    GetAccountManager().SignOutPrimaryUser();
    return 0;
}
} // namespace

AccountManager& GetAccountManager()
{
    static AccountManager manager;
    return manager;
}

// Shutdown and Reset null both pointers after deleting, so nothing they freed is freed again here.
AccountManager::~AccountManager()
{
    delete notification;
    delete reconnectOverlay;
}

// A repeated call keeps the existing notification and overlay with their styles and only reads the
// features again. The script function is registered even with the feature off; SignOutPrimaryUser
// then does nothing.
void AccountManager::Initialize()
{
    FeatureManager& features = GetFeatureManager();
    enabled = features.ProductFeatureExists("ACCOUNT_MANAGEMENT");
    if (enabled)
    {
        const char* controls = features.GetPrimaryControllerInterface();
        // A null or any other name leaves gamepadMode false; Update then does not poll the
        // controller and Draw leaves the reconnect box out.
        gamepadMode = controls != nullptr && std::strcmp(controls, "GAMEPAD") == 0;
        interactionAllowed = !features.ProductFeatureExists("ACCOUNT_MANAGEMENT_NO_INTERACTION");
        if (notification == nullptr)
        {
            notification = new AccountNotification();
        }
        if (reconnectOverlay == nullptr)
        {
            reconnectOverlay = new AccountOverlay();
        }
    }
    const cv_script_registry_hooks_t* registry = CVI_GetScriptRegistryHooks();
    if (CV_HookSet(registry->RegisterSquirrelFunction, "cv_script_registry_hooks_t.RegisterSquirrelFunction"))
    {
        registry->RegisterSquirrelFunction("SignOutPrimaryUser", ScriptSignOutPrimaryUser, "", "",
                                           "Signs out the primary user.");
    }
}

// Leaves enabled as it is, so code that runs later must test the two pointers themselves and not
// rely on enabled alone.
void AccountManager::Shutdown()
{
    if (!enabled)
    {
        return;
    }
    delete reconnectOverlay;
    reconnectOverlay = nullptr;
    delete notification;
    notification = nullptr;
}

// Nothing works after this until Initialize runs again. primaryGamepad becomes 0, a real gamepad,
// and not the -1 that stands for no primary: with primaryConnected false, a gamepad interface then
// starts behind the reconnect box.
void AccountManager::Reset()
{
    delete reconnectOverlay;
    delete notification;
    richPresence = nullptr;
    notification = nullptr;
    reconnectOverlay = nullptr;
    notificationDuration = 0;
    primaryGamepad = 0;
    notificationElapsed = 0;
    notificationVisible = false;
    enabled = false;
    gamepadMode = false;
    primaryConnected = false;
    interactionAllowed = false;
    signedOut = false;
}

void AccountManager::SetNotificationStyle(cv_font_t* font, const float* text_color, const float* background,
                                          float text_scale, float seconds)
{
    if (!enabled || notification == nullptr)
    {
        return;
    }
    // The time covers the whole showing, both slides included. At zero or less
    // GetNotificationProgress returns 0, which keeps the panel above the screen.
    notificationDuration = seconds;
    CopyColor(notification->background, background);
    CopyColor(notification->textColor, text_color);
    notification->font = font;
    notification->textScale = text_scale;
}

void AccountManager::SetReconnectOverlayStyle(cv_font_t* font, const float* text_color,
                                              const float* background, const char* image_markup,
                                              float text_scale)
{
    if (!enabled || reconnectOverlay == nullptr)
    {
        return;
    }
    CopyColor(reconnectOverlay->background, background);
    CopyColor(reconnectOverlay->textColor, text_color);
    reconnectOverlay->font = font;
    reconnectOverlay->textScale = text_scale;
    // The text is translated here and not while drawing, so a change of language shows only after
    // the style is set again.
    reconnectOverlay->text = FormatTranslation("Reconnect controller and press |img %s| to continue",
                                               image_markup != nullptr ? image_markup : "");
}

// The busy count raised here is lowered in OnAccountEvent. While it is above zero it also holds
// back the "Loading" step in Update.
void AccountManager::PairGamepad(int32_t gamepad)
{
    if (!enabled)
    {
        return;
    }
    CallExtension("Accounts", String::Format("PairGamepad,%i", gamepad).CStr());
    if (CV_HookSet(screens.ChangeBusyCount, "cv_account_screen_hooks_t.ChangeBusyCount"))
    {
        screens.ChangeBusyCount(1);
    }
}

// Sends the text only if its contents differ from the last one. Just the pointer is kept for that
// comparison, so the string must stay valid until another text replaces it. Null goes out as an
// empty text, and does so on each call.
void AccountManager::UpdateRichPresence(const char* text)
{
    if (!enabled)
    {
        return;
    }
    if (text == nullptr || richPresence == nullptr || std::strcmp(text, richPresence) != 0)
    {
        CallExtension("UpdateRichPresence", String::Format("0,%s", text != nullptr ? text : "").CStr());
    }
    richPresence = text;
}

// Only asks for the unpairing: primaryGamepad and signedOut change when a sign-out event reaches
// OnAccountEvent.
void AccountManager::SignOutPrimaryUser()
{
    if (enabled && primaryGamepad >= 0)
    {
        CallExtension("Accounts", String::Format("UnpairGamepad,%i", primaryGamepad).CStr());
    }
}

// Returns true for one event alone, the button release that closes the reconnect box. Account
// events are handled too, but still return false.
bool AccountManager::OnInputEvent(cv_event_t* event)
{
    if (!enabled || event == nullptr)
    {
        return false;
    }
    if (event->type == CV_EVENT_KEY_DOWN || event->type == CV_EVENT_KEY_UP)
    {
        if (!gamepadMode || primaryConnected)
        {
            return false;
        }
        int32_t index = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        // The gamepads' key indices lie one stride apart: for primary gamepad 2 the awaited index
        // is CV_INPUT_GAMEPAD_A plus two strides. Waiting for the release means the button is
        // already up when input resumes.
        if (primaryGamepad >= 0 && event->type == CV_EVENT_KEY_UP &&
            index == CV_INPUT_GAMEPAD_A + CV_INPUT_GAMEPAD_STRIDE * primaryGamepad)
        {
            if (CV_HookSet(screens.SetInputSuspended, "cv_account_screen_hooks_t.SetInputSuspended"))
            {
                screens.SetInputSuspended(false);
            }
            primaryConnected = true;
            return true;
        }
        return false;
    }
    if (event->type == CV_EVENT_ACCOUNT)
    {
        OnAccountEvent(event);
    }
    return false;
}

void AccountManager::OnAccountEvent(const cv_event_t* event)
{
    int32_t gamepad = CV_EventGet<int32_t>(event, CV_EVENT_AT_ACCOUNT_GAMEPAD);
    int32_t kind = CV_EventGet<int32_t>(event, CV_EVENT_AT_ACCOUNT_KIND);
    bool primary = CV_EventGet<uint8_t>(event, CV_EVENT_AT_ACCOUNT_PRIMARY) != 0;
    // Kind 1 is a sign-in and kind 0 a sign-out; any other kind only reaches the busy count below.
    if (kind == 1)
    {
        if (primary)
        {
            primaryGamepad = gamepad;
            richPresence = "";
            if (enabled)
            {
                CallExtension("UpdateRichPresence", "0,Default");
                // Recorded as sent, so that UpdateRichPresence does not send the same text again.
                richPresence = "Default";
            }
        }
        ShowWelcome(gamepad);
    }
    else if (kind == 0)
    {
        if (primary)
        {
            // With -1, Update counts the primary as connected, which takes the reconnect box away;
            // signedOut starts the wait for the "Loading" event.
            primaryGamepad = -1;
            signedOut = true;
        }
        ShowNotification(Translate("You have signed out"));
    }
    // Lowered only from 1 or more, so an event that no PairGamepad asked for cannot push the count
    // below zero.
    if (CV_HookSet(screens.GetBusyCount, "cv_account_screen_hooks_t.GetBusyCount") &&
        screens.GetBusyCount() >= 1 &&
        CV_HookSet(screens.ChangeBusyCount, "cv_account_screen_hooks_t.ChangeBusyCount"))
    {
        screens.ChangeBusyCount(-1);
    }
}

// A new text replaces the one on show and starts its time again, so it slides in from the top.
void AccountManager::ShowNotification(const char* text)
{
    if (notification == nullptr)
    {
        return;
    }
    notification->text.Assign(text);
    notificationElapsed = 0;
    notificationVisible = true;
}

void AccountManager::ShowWelcome(int32_t gamepad)
{
    if (notification == nullptr)
    {
        return;
    }
    // A sign-in event that names no gamepad is shown as a sign-out.
    if (gamepad == -1)
    {
        ShowNotification(Translate("You have signed out"));
        return;
    }
    const char* name = CallExtension("GetPlayerOnlineName", String::Format("%i", gamepad).CStr());
    ShowNotification(FormatTranslation("Welcome %s", name != nullptr ? name : "Player").CStr());
}

// Until the screens are ready the notice's time stands still as well, so a welcome raised during
// start-up is not used up early.
void AccountManager::Update(bool, float seconds)
{
    if (!enabled || !CV_HookSet(screens.AreScreensReady, "cv_account_screen_hooks_t.AreScreensReady") ||
        !screens.AreScreensReady())
    {
        return;
    }
    if (gamepadMode)
    {
        if (primaryGamepad == -1)
        {
            primaryConnected = true;
        }
        else if (primaryConnected && Api() != nullptr && Api()->GetKeyState != nullptr &&
                 Api()->GetKeyState(800 + CV_INPUT_GAMEPAD_STRIDE * primaryGamepad) == 0)
        {
            // The controller is no longer listed: hold the game behind the reconnect box.
            if (CV_HookSet(screens.SetInputSuspended, "cv_account_screen_hooks_t.SetInputSuspended"))
            {
                screens.SetInputSuspended(true);
            }
            primaryConnected = false;
        }
    }
    if (signedOut)
    {
        // A hook that is not set counts as settled, or as not busy, so its absence cannot hold the
        // step back for good.
        bool settled =
            !CV_HookSet(screens.IsTopScreenSettled, "cv_account_screen_hooks_t.IsTopScreenSettled") ||
            screens.IsTopScreenSettled();
        int32_t busy = CV_HookSet(screens.GetBusyCount, "cv_account_screen_hooks_t.GetBusyCount")
                           ? screens.GetBusyCount()
                           : 0;
        if (settled && busy <= 0)
        {
            if (CV_HookSet(screens.StartTimelineEvent, "cv_account_screen_hooks_t.StartTimelineEvent"))
            {
                screens.StartTimelineEvent("Loading");
            }
            // Cleared here so that one sign-out starts the event once.
            signedOut = false;
        }
    }
    if (notificationVisible)
    {
        notificationElapsed += seconds;
        if (notificationElapsed >= notificationDuration)
        {
            notificationVisible = false;
        }
    }
}

// Rises from 0 to 1 over the first tenth of the duration and falls back over the last. With 5
// seconds, 0.25 elapsed gives 0.25 / 0.5 = 0.5; 2.5 gives 5, clamped to 1; 4.75 is past 4.5, so
// the 0.25 left gives 0.5 again.
float AccountManager::GetNotificationProgress() const
{
    if (!notificationVisible || notificationDuration <= 0)
    {
        return 0;
    }
    float d = notificationDuration;
    float t = notificationElapsed > 0.9f * d ? d - notificationElapsed : notificationElapsed;
    float progress = t / (0.1f * d);
    return progress < 0 ? 0 : (progress > 1 ? 1 : progress);
}

void AccountManager::Draw()
{
    if (!enabled)
    {
        return;
    }
    if (notificationVisible && notification != nullptr)
    {
        DrawNotification(GetNotificationProgress());
    }
    // Only a gamepad interface ever confirms the primary; without it the box would hold the game for good.
    if (reconnectOverlay != nullptr && gamepadMode && !primaryConnected)
    {
        DrawReconnectOverlay();
    }
}

// Without the hook both sizes are 0, and whatever is measured from them shrinks to nothing.
void AccountManager::ScreenSize(float* width, float* height) const
{
    int32_t w = 0;
    int32_t h = 0;
    if (CV_HookSet(screens.GetScreenSize, "cv_account_screen_hooks_t.GetScreenSize"))
    {
        screens.GetScreenSize(&w, &h);
    }
    *width = static_cast<float>(w);
    *height = static_cast<float>(h);
}

// Callers must have checked Api() and its graphics. Only the first three floats of the colour are
// used: text is drawn opaque. The colour goes back to white at the end, so the tint does not carry
// over to later drawing.
void AccountManager::DrawText(cv_font_t* font, const float* color, float scale, float x, float y,
                              const char* text)
{
    cv_graphics_api_t* g = Api()->graphics;
    g->SetColor(&color[0], &color[1], &color[2]);
    const float one = 1.0f;
    g->SetAlpha(&one);
    const int32_t align = 12;
    g->SetTextAlign(&align);
    float s =
        (CV_HookSet(screens.GetTextScale, "cv_account_screen_hooks_t.GetTextScale") ? screens.GetTextScale()
                                                                                    : 1.0f) *
        scale;
    const float angle = 0;
    g->SetTextTransform(&s, &s, &angle);
    // The text is drawn as it stands, never read as a format.
    g->DrawText(font, &x, &y, "%s", text);
    g->SetColor(&one, &one, &one);
}

// Leaves its colour and alpha set; both callers go on to DrawText, which sets its own.
void AccountManager::DrawPanel(const float* background, float x, float y, float width, float height)
{
    cv_graphics_api_t* g = Api()->graphics;
    g->SetColor(&background[0], &background[1], &background[2]);
    g->SetAlpha(&background[3]);
    g->DrawRect(&x, &y, &width, &height);
}

void AccountManager::DrawNotification(float progress)
{
    if (Api() == nullptr || Api()->graphics == nullptr)
    {
        return;
    }
    float width = 0;
    float height = 0;
    ScreenSize(&width, &height);
    float h = 0.1f * height;
    // The sine slows the panel down as it arrives. On a screen 1000 high the panel is 100 high:
    // progress 0 puts its top at -100, just out of sight, 0.5 at about -29, and 1 at 0.
    float y = std::sin(progress * kPi / 2) * h - h;
    DrawPanel(notification->background, 0, y, width, h);
    DrawText(notification->font, notification->textColor, notification->textScale, 0.5f * width,
             y + 0.05f * height, notification->text.CStr());
}

void AccountManager::DrawReconnectOverlay()
{
    if (Api() == nullptr || Api()->graphics == nullptr)
    {
        return;
    }
    float width = 0;
    float height = 0;
    ScreenSize(&width, &height);
    // The box is centred: it spans 20% to 80% of the width and 45% to 55% of the height, with the
    // text placed at the middle of both.
    DrawPanel(reconnectOverlay->background, 0.2f * width, 0.45f * height, 0.6f * width, 0.1f * height);
    DrawText(reconnectOverlay->font, reconnectOverlay->textColor, reconnectOverlay->textScale, 0.5f * width,
             0.5f * height, reconnectOverlay->text.CStr());
}
