// Desktop counterparts of the phone's outward services: the font glyph test, URLs through the desktop's
// opener, mail through xdg-email, social posting through the clipboard and the local user's account.
#pragma once

#include <cstdint>

#include "cv/String.h"

struct cv_font_t;

// ---------------------------------------------------------------------------------------------------------
// Fonts.

// Tab, line feed, carriage return and space always count as present.
bool FontHasGlyph(const cv_font_t* font, uint32_t codePoint);

// ---------------------------------------------------------------------------------------------------------
// Locale from the environment (LC_ALL, then LANG).

// "en_US.UTF-8@euro" gives "en_US"; empty, "C", "POSIX" and text that is no locale name give an empty text.
String CVI_PlatformLocaleName(const char* value);
// The locale name of the first of LC_ALL and LANG that is set and not empty.
String CVI_PlatformEnvironmentLocale();
// The language answer for a locale name ("pt_BR" gives "pt-BR", "zh_TW" "zh-CN", "en_GB" "en").
String CVI_PlatformLanguageFromLocale(const String& locale);

// ---------------------------------------------------------------------------------------------------------
// URLs, mail and social posting.

// Starts the desktop's opener for one URL; true when it was started. Replaceable so that tests never open a
// browser; null restores the default (xdg-open, run without a shell).
typedef bool (*cv_platform_url_launcher_t)(const char* url);
void CVI_PlatformSetURLLauncher(cv_platform_url_launcher_t launcher);

// Only http, https and mailto URLs of printable characters are opened. Latin-1 bytes become UTF-8 and are
// percent-escaped with the other characters a URL cannot hold. "Unable to open URL '%s'" when refused.
bool CVI_PlatformOpenURL(const char* text);
// Starts the opener (the launcher above, else xdg-open without a shell) on a target already checked by the
// caller (an escaped URL, or a native path inside an engine root); false when the opener could not start.
bool CVI_PlatformLaunchOpener(const char* target);
// The escaped URL that CVI_PlatformOpenURL would open; false when it would refuse the text.
bool CVI_PlatformPrepareURL(const char* text, String* url);
// Where the post (type 36) and mail (type 63) results go; null restores the engine's input queue.
struct cv_event_t;
typedef void (*cv_platform_event_poster_t)(const cv_event_t* event);
void CVI_PlatformSetServiceEventPoster(cv_platform_event_poster_t poster);
// A mailto text goes to xdg-email as its fields (recipient, --subject, --body), each one argument, with no
// shell; when the program ends, event 63 "MAIL_APP" follows with "SAVED" (handed to the mail program), "NOT
// SENT" (it refused) or "FAILED" (it could not run). A second request while one is open is ignored. Other
// texts go to CVI_PlatformOpenURL.
void CVI_PlatformComposeMail(const char* text);
// True from a mail request until its result is posted.
bool CVI_PlatformIsMailShowing();
// The text after key, up to the first terminator of the whole text when that lies after the key, else to the
// end; empty when the key is absent. A new C heap text (free it).
char* CVI_ExtractMailField(const char* text, const char* key, const char* terminator);
// No share sheets here: for "Facebook", "Twitter" and "SinaWeibo" the message (and its URL) is put on the
// clipboard and event 36 follows with the service and "POST_OK", or "POST_CANCELLED" when the clipboard
// refused it. True when the event was sent; false (and no event) without service or message.
bool CVI_PlatformPostToSocialService(const char* service, const char* message, const char* url,
                                     const char* imagePath, void* image);
// The clipboard's text; false when the desktop's clipboard refused it (the copy kept here still answers).
bool CVI_PlatformSetClipboardText(const char* text);

// The developer feedback form: its text is kept, the form itself is not available here.
void CVI_PlatformShowFeedbackForm(const char* text);
// Updates a second an accelerometer start asks for: the parameter clamped to 1..400, 100 without one.
int CVI_PlatformAccelerometerRate(const char* parameter);

// ---------------------------------------------------------------------------------------------------------
// Vibration and the idle timer.

// Rumbles every open controller briefly; false when none could.
bool CVI_PlatformVibrate();
// The screensaver (the desktop's idle timer) is allowed again when enabled.
void CVI_PlatformSetIdleTimerEnabled(bool enabled);
bool CVI_PlatformIsIdleTimerEnabled();

// ---------------------------------------------------------------------------------------------------------
// Accounts: the primary user is the local user; controllers pair with users as they are paired and
// unpaired, and each change arrives back as an account event (type 43).

enum
{
    CV_EVENT_ACCOUNT = 43,
    CV_EVENT_AT_ACCOUNT_GAMEPAD = 4, // i32
    CV_EVENT_AT_ACCOUNT_KIND = 8,    // i32: 1 signed in, 0 signed out
    CV_EVENT_AT_ACCOUNT_PRIMARY = 12 // u8
};

// Where account events go; null restores the engine's input queue.
void CVI_PlatformSetAccountEventPoster(cv_platform_event_poster_t poster);

// "Accounts" with "PairGamepad,<index>" or "UnpairGamepad,<index>"; false for other or bad commands.
bool CVI_PlatformAccountCommand(const char* parameter);
// The local user's name (USER, then the password database); "Player" when unknown.
String CVI_PlatformLocalUserName();
// "0,<text>": the presence text last set; empty at first.
void CVI_PlatformSetRichPresence(const char* parameter);
const String& CVI_PlatformGetRichPresence();
// Which user a controller is paired with (-1 none); the controller of the primary user (-1 none).
int32_t CVI_PlatformGamepadUser(int32_t gamepad);
int32_t CVI_PlatformPrimaryGamepad();
// Forgets every pairing (tests, shutdown).
void CVI_PlatformResetAccounts();
