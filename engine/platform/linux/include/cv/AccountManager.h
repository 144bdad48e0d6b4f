// Console-style accounts: the primary user's controller, pairing controllers with users through the
// platform's "Accounts" extension, the rich-presence text, a short bar when a user signs in or out, and a box
// that holds the game while the primary user's controller is missing. Inert without the product feature
// "ACCOUNT_MANAGEMENT".
#pragma once

#include <cstdint>

#include "cv/String.h"
#include "cv/cv_api.h"

struct cv_event_t;

// What the account manager uses of the screen manager and the timeline; the framework fills it at start-up.
// A null member reads as zero / false and does nothing.
struct cv_account_screen_hooks_t
{
    bool (*AreScreensReady)();
    void (*SetInputSuspended)(bool suspended);
    // The count of pending operations (loads, pairing).
    int32_t (*GetBusyCount)();
    void (*ChangeBusyCount)(int32_t delta);
    // The top screen has finished coming in or going out (true with an empty stack).
    bool (*IsTopScreenSettled)();
    void (*GetScreenSize)(int32_t* width, int32_t* height);
    float (*GetTextScale)();
    void (*StartTimelineEvent)(const char* id);
};

struct AccountNotification
{
    String text;
    cv_font_t* font = nullptr;
    float background[4] = {0, 0, 0, 0};
    float textColor[4] = {0, 0, 0, 0};
    float textScale = 1.0f;
};

struct AccountOverlay
{
    cv_font_t* font = nullptr;
    String text;
    float background[4] = {0, 0, 0, 0};
    float textColor[4] = {0, 0, 0, 0};
    float textScale = 1.0f;
};

class AccountManager
{
  public:
    AccountManager() = default;
    AccountManager(const AccountManager&) = delete;
    AccountManager& operator=(const AccountManager&) = delete;
    ~AccountManager();

    void SetScreenHooks(const cv_account_screen_hooks_t& hooks) { screens = hooks; }
    const cv_account_screen_hooks_t& GetScreenHooks() const { return screens; }

    void Initialize();
    void Shutdown();
    // Back to the zeroed state of start-up, widgets freed and screen hooks kept.
    void Reset();
    void SetNotificationStyle(cv_font_t* font, const float* text_color, const float* background,
                              float text_scale, float seconds);
    void SetReconnectOverlayStyle(cv_font_t* font, const float* text_color, const float* background,
                                  const char* image_markup, float text_scale);
    void PairGamepad(int32_t gamepad);
    // The text is kept, not copied: callers pass constant texts.
    void UpdateRichPresence(const char* text);
    void Update(bool is_stage_screen, float seconds);
    void Draw();
    // True when the event was consumed.
    bool OnInputEvent(cv_event_t* event);
    // The script function "SignOutPrimaryUser".
    void SignOutPrimaryUser();

    // False while the reconnect box waits for the primary user's controller.
    bool IsGameRunning() const
    {
        return !enabled || !gamepadMode || reconnectOverlay == nullptr || primaryConnected;
    }
    // 0..1: how far the bar is in.
    float GetNotificationProgress() const;

    const char* richPresence = nullptr;
    AccountNotification* notification = nullptr;
    AccountOverlay* reconnectOverlay = nullptr;
    float notificationDuration = 0;
    int32_t primaryGamepad = 0;
    float notificationElapsed = 0;
    bool notificationVisible = false;
    bool enabled = false;
    bool gamepadMode = false;
    bool primaryConnected = false;
    bool interactionAllowed = false;
    bool signedOut = false;

  private:
    void OnAccountEvent(const cv_event_t* event);
    void ShowWelcome(int32_t gamepad);
    void ShowNotification(const char* text);
    void DrawNotification(float progress);
    void DrawReconnectOverlay();
    void DrawPanel(const float* background, float x, float y, float width, float height);
    void DrawText(cv_font_t* font, const float* color, float scale, float x, float y, const char* text);
    void ScreenSize(float* width, float* height) const;

    cv_account_screen_hooks_t screens = {};
};

// The program's one account manager.
AccountManager& GetAccountManager();
