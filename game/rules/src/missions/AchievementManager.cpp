/*
 * Keeps the player's achievements: definitions come from a database array, unlocks are stored in
 * the active profile, and both the platform service and the banners are told of them.
 * InitWithDatabase has to succeed first, because unlocking, event handling and the dashboard do
 * nothing before it. An unlock is written as unacknowledged and sent; a later service result marks
 * it acknowledged, and a successful sign-in can resend what is still open. Banners wait in a queue
 * whose head alone is aged, measured and drawn. Ids are turned into the platform's form when
 * sending and back again when a result arrives.
 */
#include "rules/missions/AchievementManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "cv/Audio.h"
#include "cv/AudioManager.h"
#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/FeatureManager.h"
#include "cv/Input.h"
#include "cv/LocalizationManager.h"
#include "cv/MathUtil.h"
#include "cv/ProgramConfig.h"
#include "cv/cv_api.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/missions/Mission.h"
#include "rules/missions/MissionManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UIComp.h"
#include "cv/UnsetHook.h"

namespace
{
// Names both the definitions array in the database and the unlock array in the profile; the same
// ids are used in both.
const char* const kArray = "ACHIEVEMENTS";

Profile* Active()
{
    return ProfileManager::Get().GetActiveProfile();
}

cv_graphics_api_t* Gfx()
{
    cv_api_t* api = Framework_GetEngineApi();
    return api != nullptr ? api->graphics : nullptr;
}

cv_achievements_api_t* Service()
{
    cv_api_t* api = Framework_GetEngineApi();
    return api != nullptr ? api->achievements : nullptr;
}

// Falls back to the key itself and then to an empty string, so the result is never null.
// GetDashboardEntries searches it with strstr and relies on that.
const char* Translate(const char* key)
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* text = localization != nullptr && key != nullptr ? localization->Translate(key) : nullptr;
    return text != nullptr ? text : (key != nullptr ? key : "");
}

// The renderer's table may lack members (tests, headless start-up).
template <typename F, typename... A> void Call(F function, A... arguments)
{
    if (function != nullptr)
    {
        function(arguments...);
    }
}

int ScriptUnlock(cv_script_call_t* call)
{
    const char* id =
        call != nullptr && call->GetStringArgument != nullptr ? call->GetStringArgument(call, 0) : nullptr;
    if (id != nullptr)
    {
        AchievementManager::Get().UnlockAchievement(id);
    }
    return 0;
}

// A missing id is passed on as null and answers false, so the script still gets a value. The
// return value is 1 only when something was pushed.
int ScriptIsUnlocked(cv_script_call_t* call)
{
    const char* id =
        call != nullptr && call->GetStringArgument != nullptr ? call->GetStringArgument(call, 0) : nullptr;
    if (call != nullptr && call->PushBool != nullptr)
    {
        call->PushBool(call, AchievementManager::Get().IsAchievementUnlocked(id));
        return 1;
    }
    return 0;
}

int ScriptShowView(cv_script_call_t*)
{
    AchievementManager::Get().ShowAchievementsView();
    return 0;
}
} // namespace

AchievementManager& AchievementManager::Get()
{
    static AchievementManager manager;
    return manager;
}

AchievementManager::~AchievementManager()
{
    ClearBanners();
}

bool AchievementManager::Init()
{
    return InitWithDatabase(
        DataManager::GetFrameworkInstance()->GetDatabase("achievements/achievements.xml"));
}

bool AchievementManager::InitWithDatabase(DMDatabase* database)
{
    CV_Core_DeveloperPrint("AchievementManager Initializing.");
    DMArray* array = database != nullptr ? database->GetArray(kArray) : nullptr;
    // Without the array nothing has been changed yet, and initialized is not set.
    if (array == nullptr)
    {
        return false;
    }
    achievements = array;
    cv_api_t* api = Framework_GetEngineApi();
    // The registrations below run inside this synchronized section. EndSynchronize is guarded by
    // the same condition, so the two calls stay paired.
    if (api != nullptr && api->threading != nullptr)
    {
        api->threading->BeginSynchronize();
    }
    const cv_script_registry_hooks_t* scripts = CVI_GetScriptRegistryHooks();
    if (CV_HookSet(scripts->RegisterSquirrelFunction, "cv_script_registry_hooks_t.RegisterSquirrelFunction"))
    {
        scripts->RegisterSquirrelFunction("Achievements_UnlockAchievement", ScriptUnlock, "", "string id",
                                          "Unlocks achievement with given id.");
        scripts->RegisterSquirrelFunction("Achievements_IsAchievementUnlocked", ScriptIsUnlocked, "boolean",
                                          "string id",
                                          "Returns true if achievement with given id is unlocked.");
        scripts->RegisterSquirrelFunction("Achievements_ShowAchievementsView", ScriptShowView, "", "",
                                          "Opens achievements view. This can be either native platform "
                                          "achievement view, or framework Achievements screen.");
    }
    if (api != nullptr && api->threading != nullptr)
    {
        api->threading->EndSynchronize();
    }
    CV_Core_CallExtension("GameCenter", "Authenticate");
    FeatureManager& features = GetFeatureManager();
    const char* tag = features.GetProductValue("gamecenter_tag");
    // Names the node value that holds the platform's id for an achievement. With no product tag it
    // becomes "id", which PlatformId and HandleEvent treat as the node's own id.
    platformIdKey = tag != nullptr && tag[0] != 0 ? tag : "id";
    showBanners = !features.ProductFeatureExists("HIDE_ACHIEVEMENT_NOTIFICATIONS");
    unlockSound = CV_Audio_LoadSound("sfx/achievement-unlock");
    LocalizationManager* localization = LocalizationManager::GetInstance();
    if (localization != nullptr)
    {
        localization->AddContextBreak();
        localization->AddContextComment("Achievement texts");
        // The translated text is dropped here; what counts is that each name and description
        // passes through localization under the context set above.
        for (int i = 0; i < array->GetNumberOfNodes(); ++i)
        {
            const DMNode* node = array->GetNodeByIndex(i);
            for (const char* key : {"name", "desc_pre"})
            {
                const char* text = node != nullptr ? node->GetValue(key) : nullptr;
                if (text != nullptr)
                {
                    localization->Translate(text);
                }
            }
        }
        localization->AddContextBreak();
    }
    // Set last, so the other methods stay inactive until the definitions, the id key and the sound
    // are in place.
    initialized = true;
    return true;
}

// Each queued banner owns its bitmap, which must be released before the banner is deleted. Without
// a renderer the release is skipped, but the banner is still deleted.
void AchievementManager::ClearBanners()
{
    cv_graphics_api_t* g = Gfx();
    for (int i = 0; i < banners.Count(); ++i)
    {
        if (banners[i]->bitmap != nullptr && g != nullptr && g->ReleaseBitmap != nullptr)
        {
            g->ReleaseBitmap(banners[i]->bitmap);
        }
        delete banners[i];
    }
    banners.Empty();
}

// The definitions are only let go, not deleted, since they belong to the database. With
// initialized false, later unlocks and events are ignored.
void AchievementManager::Shutdown()
{
    ClearBanners();
    achievements = nullptr;
    showBanners = true;
    platformIdKey.Clear();
    unlockSound = nullptr;
    initialized = false;
}

// Falls back to the given id when the node is unknown, when the key is "id", or when the node
// lacks a value under the key. HandleEvent does the reverse lookup.
const char* AchievementManager::PlatformId(const char* id) const
{
    const DMNode* node = achievements != nullptr ? achievements->GetNode(id) : nullptr;
    if (node == nullptr || platformIdKey == "id")
    {
        return id;
    }
    const char* value = node->GetValue(platformIdKey.CStr());
    return value != nullptr ? value : id;
}

void AchievementManager::Send(const char* id) const
{
    cv_achievements_api_t* service = Service();
    if (service != nullptr && service->UnlockAchievement != nullptr)
    {
        service->UnlockAchievement(0, PlatformId(id));
    }
}

// Unknown ids are dropped, with a report in developer mode. A first unlock is sent, stored with
// its time, logged and announced; a repeated one is at most sent again.
void AchievementManager::UnlockAchievement(const char* id)
{
    if (!initialized || id == nullptr)
    {
        return;
    }
    const DMNode* node = achievements->GetNode(id);
    if (node == nullptr)
    {
        if (Framework_IsDeveloperMode())
        {
            CV_Core_Report(1, "AchievementManager::UnlockAchievement: Unknown Achievement id '%s'", id);
        }
        return;
    }
    Profile* profile = Active();
    if (profile == nullptr)
    {
        return;
    }
    // Read before anything is written to the entry, so a first unlock can't be mistaken for a
    // repeated one.
    bool already = profile->HasNode(kArray, id);
    // Reset before Send, so a result that arrives during the call is not overwritten. A repeated
    // unlock resets it too, which puts the achievement back among those ResendAchievements(true)
    // sends.
    profile->SetValue(kArray, id, "game_center_ack", "0");
    if (already)
    {
        if (GetFeatureManager().ProductFeatureExists("SEND_ACHIEVEMENTS_MULTIPLE_TIMES"))
        {
            Send(id);
        }
        return;
    }
    Send(id);
    profile->SetTag(kArray, id);
    profile->SetValueFormat(kArray, id, "time_unlocked", "%d", profile->timeActive);
    if (logEventWithKeyValue != nullptr)
    {
        logEventWithKeyValue("ACHIEVEMENT", "id", id);
    }
    // Hiding banners skips only the sound and the banner; the profile, the service and the log
    // have been dealt with by now.
    if (!showBanners)
    {
        return;
    }
    if (unlockSound != nullptr)
    {
        AudioManager::Get()->PlaySound(unlockSound, 1.0f, 0.0f, 1.0f);
    }
    AchievementBanner* banner = new AchievementBanner();
    banner->name = Translate(node->GetValue("name"));
    const char* icon = node->GetValue("icon");
    cv_graphics_api_t* g = Gfx();
    if (g != nullptr && g->LoadBitmap != nullptr)
    {
        // An entry without an icon loads "!NONE" instead. A banner with no bitmap at all is not
        // drawn, yet UpdateBanners still ages it and takes it off the queue.
        banner->bitmap = g->LoadBitmap(icon != nullptr && icon[0] != 0 ? icon : "!NONE", 4);
    }
    banners.Add(banner);
}

// The mere presence of the id in the profile counts as unlocked; the acknowledgement plays no
// part.
bool AchievementManager::IsAchievementUnlocked(const char* id) const
{
    Profile* profile = Active();
    return initialized && id != nullptr && profile != nullptr && profile->HasNode(kArray, id);
}

// With onlyUnconfirmed, entries whose acknowledgement starts with '1' are skipped. An entry with
// no acknowledgement value counts as unconfirmed and is sent.
void AchievementManager::ResendAchievements(bool onlyUnconfirmed)
{
    Profile* profile = Active();
    if (!initialized || profile == nullptr)
    {
        return;
    }
    int count = profile->GetNumberOfNodesInArray(kArray);
    for (int i = 0; i < count; ++i)
    {
        const char* id = profile->GetArrayNodeIdByIndex(kArray, i);
        if (id == nullptr)
        {
            continue;
        }
        const char* ack = profile->GetValue(kArray, id, "game_center_ack");
        if (onlyUnconfirmed && ack != nullptr && ack[0] == '1')
        {
            continue;
        }
        Send(id);
    }
}

// Returns true when the event was meant for this class, even if it reported a failure. Other named
// messages and other event types return false.
bool AchievementManager::HandleEvent(const cv_event_t* event)
{
    if (!initialized || event == nullptr)
    {
        return false;
    }
    if (event->type == CV_EVENT_NAMED_MESSAGE)
    {
        // The platform's dashboard is this game's own screen.
        const char* text = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1);
        if (text == nullptr || strcmp(text, "ShowAchievements") != 0)
        {
            return false;
        }
        // The platform's view asked for: the screen itself, never the platform again.
        ShowAchievementsScreen();
        return true;
    }
    if (event->type == CV_EVENT_GAME_CENTER_SIGN_IN)
    {
        bool success = CV_EventGet<uint8_t>(event, CV_EVENT_AT_FLAG) != 0;
        const char* player = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1);
        Profile* profile = Active();
        if (success && profile != nullptr)
        {
            profile->SetValue("GAME_CENTER", "profile", "uid", player != nullptr ? player : "");
            // Catches up on unlocks not yet acknowledged, such as those made while signed out,
            // unless the product turns this off.
            if (!GetFeatureManager().ProductFeatureExists("NO_ACHIEVEMENT_SYNCING_ON_AUTHENTICATION"))
            {
                ResendAchievements(true);
            }
        }
        return true;
    }
    if (event->type == CV_EVENT_SERVICE_RESULT)
    {
        bool success = CV_EventGet<uint8_t>(event, CV_EVENT_AT_FLAG) != 0;
        const char* reported = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1);
        Profile* profile = Active();
        if (!success || reported == nullptr || profile == nullptr)
        {
            return true;
        }
        // The service may report either our own id or the platform's. Our own is tried first, then
        // every node is searched for a matching platform id. If nothing matches, the reported text
        // itself is used as the id.
        const char* id = reported;
        if (achievements->GetNode(reported) == nullptr)
        {
            for (int i = 0; i < achievements->GetNumberOfNodes(); ++i)
            {
                const DMNode* node = achievements->GetNodeByIndex(i);
                const char* value = node != nullptr ? node->GetValue(platformIdKey.CStr()) : nullptr;
                if (platformIdKey == "id")
                {
                    value = node != nullptr ? node->GetId() : nullptr;
                }
                if (value != nullptr && strcmp(value, reported) == 0)
                {
                    id = node->GetId();
                    break;
                }
            }
        }
        // The tag makes the achievement count as unlocked here even if this profile never unlocked
        // it itself. No banner is queued for it.
        profile->SetTag(kArray, id);
        profile->SetValue(kArray, id, "game_center_ack", "1");
        return true;
    }
    return false;
}

// Only the head of the queue ages, so several unlocks at once play one after another. At most one
// banner leaves per call, however large dt is.
void AchievementManager::UpdateBanners(float dt)
{
    if (banners.Count() == 0)
    {
        return;
    }
    AchievementBanner* banner = banners[0];
    banner->time += dt;
    if (banner->time > kBannerSeconds)
    {
        banners.RemoveAt(0);
        cv_graphics_api_t* g = Gfx();
        if (banner->bitmap != nullptr && g != nullptr && g->ReleaseBitmap != nullptr)
        {
            g->ReleaseBitmap(banner->bitmap);
        }
        delete banner;
    }
}

// The y at which the banner is centred. Only the topmost screen that is not leaving is asked; if
// it has no "achievement_banner" component, the screens below are not tried. The fallback lies at
// nine tenths of the height: 900 for height 1000 and offset 0.
float AchievementManager::GetBannerLine() const
{
    ScreenManager& manager = GetScreenManager();
    // The top screen that is not on its way out (one fading out may still stand above the one coming in).
    for (int i = manager.stack.Count() - 1; i >= 0; --i)
    {
        Screen* screen = manager.stack[i];
        if (screen == nullptr || screen->leaving)
        {
            continue;
        }
        if (UIComp* line = screen->GetComp("achievement_banner"))
        {
            return line->GetCenter().y;
        }
        break;
    }
    return manager.offsetY + 0.9f * (float)manager.height;
}

// Fills each box as smaller x, smaller y, larger x, larger y. When no banner can be drawn it
// returns false and leaves both arrays untouched. The sums must stay in step with DrawBanners.
bool AchievementManager::GetBannerBoxes(float bar[4], float icon[4]) const
{
    ScreenManager& manager = GetScreenManager();
    cv_graphics_api_t* g = Gfx();
    if (banners.Count() == 0 || banners[0]->bitmap == nullptr || manager.defaultTextFont == nullptr ||
        g == nullptr)
    {
        return false;
    }
    // As DrawBanners lays them out with the slide at rest.
    const AchievementBanner& banner = *banners[0];
    const float u = manager.uiScale;
    const float bw = (float)banner.bitmap->width;
    const float bh = (float)banner.bitmap->height;
    const float y = GetBannerLine();
    float barHeight = 0.8f * bh * u;
    // A bitmap of height 0 would give a bar of no height, so two lines of text are used instead.
    if (barHeight == 0.0f && g->GetTextHeight != nullptr)
    {
        barHeight = 2.0f * g->GetTextHeight(manager.defaultTextFont, "%s", "TEST") * u;
    }
    bar[0] = manager.offsetX;
    bar[1] = y - barHeight / 2.0f;
    bar[2] = manager.offsetX + (float)manager.width;
    bar[3] = y + barHeight / 2.0f;
    const float tw = g->GetTextWidth != nullptr
                         ? g->GetTextWidth(manager.defaultTextFont, "%s", banner.name.CStr())
                         : 0.0f;
    // The centre of the icon, chosen so that icon, gap of 10 and text are centred as one row. With
    // width 1000, offset 0, icon 64, text 200 and scale 1, x is 500 + 32 - 137 = 395, and the row
    // runs from 363 to 637.
    const float x = manager.offsetX + (float)manager.width / 2.0f + bw / 2.0f - (tw + 10.0f + bw) * u / 2.0f;
    // The icon swells to 0.2 above the UI scale.
    const float scale = u + 0.2f;
    icon[0] = x - bw * scale / 2.0f;
    icon[1] = y - bh * scale / 2.0f;
    icon[2] = x + bw * scale / 2.0f;
    icon[3] = y + bh * scale / 2.0f;
    return true;
}

void AchievementManager::DrawBanners()
{
    ScreenManager& manager = GetScreenManager();
    cv_graphics_api_t* g = Gfx();
    if (banners.Count() == 0 || banners[0]->bitmap == nullptr || manager.defaultTextFont == nullptr ||
        g == nullptr)
    {
        return;
    }
    const AchievementBanner& banner = *banners[0];
    cv_font_t* font = manager.defaultTextFont;
    float t = banner.time;
    float u = manager.uiScale;
    float x0 = manager.offsetX;
    float w = (float)manager.width;
    float bw = (float)banner.bitmap->width;
    float bh = (float)banner.bitmap->height;
    float v = 1.0f;
    float s = 0.0f;
    // Slides in during the first 0.35 seconds: v rises from 0 to 1 and the smoothstep takes s from
    // -1 to 0. At 0.175, v is 0.5 and s is -0.5, so icon and text are still half a width to the
    // left. Between the two phases v stays 1 and s stays 0.
    if (t < 0.35f)
    {
        v = Clamp01(t / 0.35f);
        s = v * v * (3.0f - 2.0f * v) - 1.0f;
    }
    else if (t > 2.15f)
    {
        // Falls from 1 at 2.15 seconds to 0 at 2.85, while s goes from 0 to 1 and carries the
        // content out to the right. At 2.5 both are 0.5.
        v = Clamp01(4.071429f - 1.4285715f * t);
        s = 1.0f - v * v * (3.0f - 2.0f * v);
    }
    if (g->SetBlendMode != nullptr)
    {
        g->SetBlendMode(1);
    }
    float y = GetBannerLine();
    float barHeight = 0.8f * bh * u;
    if (barHeight == 0.0f && g->GetTextHeight != nullptr)
    {
        barHeight = 2.0f * g->GetTextHeight(font, "%s", "TEST") * u;
    }
    float black = 0.0f;
    float white = 1.0f;
    // The bar doesn't slide; it only fades with v, up to an opacity of 0.6.
    float alpha = 0.6f * v;
    Call(g->SetColor, &black, &black, &black);
    Call(g->SetAlpha, &alpha);
    float top = y - barHeight / 2.0f;
    Call(g->DrawRect, &x0, &top, &w, &barHeight);
    Call(g->SetColor, &white, &white, &white);
    Call(g->SetAlpha, &v);
    // s moves the centre by whole screen widths, so at -1 or 1 the row is centred a full width
    // away from its resting place.
    float centre = x0 + w / 2.0f + s * w;
    float tw = g->GetTextWidth != nullptr ? g->GetTextWidth(font, "%s", banner.name.CStr()) : 0.0f;
    float x = centre + bw / 2.0f - (tw + 10.0f + bw) * u / 2.0f;
    float angle = 0.0f;
    // One swell of the icon once the slide has ended: the sine starts at 0.35 seconds, peaks near
    // 0.68 at 0.2 above the UI scale and is back at about 1.02. The clamp keeps it flat before and
    // after.
    float scale = u + 0.2f * sinf(3.14159265f * Clamp01(1.5f * t - 0.525f));
    Call(g->DrawBitmapRS, banner.bitmap, &x, &y, &angle, &scale);
    int32_t align = 4;
    Call(g->SetTextAlign, &align);
    float zero = 0.0f;
    float one = 1.0f;
    Call(g->SetTextTransform, &u, &u, &zero);
    // The text starts half an icon width plus half an icon height right of the icon's centre,
    // scaled. With a 64 by 64 icon at x 395 and scale 1, that is 459.
    float tx = x + u * (0.5f * bh + bw / 2.0f);
    if (g->DrawText != nullptr)
    {
        g->DrawText(font, &tx, &y, "%s", banner.name.CStr());
    }
    // Text scale and alpha go back to 1, so whatever is drawn next is neither resized nor faded.
    Call(g->SetTextTransform, &one, &one, &zero);
    Call(g->SetAlpha, &one);
}

// Once the platform says it has its own view, the game's screen is not opened, even if the call to
// show that view is absent.
void AchievementManager::ShowAchievementsView()
{
    cv_achievements_api_t* service = Service();
    if (service != nullptr && service->IsNativeViewSupported != nullptr && service->IsNativeViewSupported())
    {
        if (service->ShowNativeView != nullptr)
        {
            service->ShowNativeView(0);
        }
        return;
    }
    ShowAchievementsScreen();
}

void AchievementManager::ShowAchievementsScreen()
{
    Screen* screen = Screen::FindScreen("Achievements");
    ScreenManager& manager = GetScreenManager();
    // The check against the stack keeps a repeated request from pushing the screen twice. If there
    // is no such screen, nothing happens.
    if (screen != nullptr && !manager.IsScreenInStack(screen))
    {
        manager.PushScreen(screen, 0);
    }
}

namespace
{
// The target a description's %d stands for: the first count the achievement's type has.
int TargetOf(const DMNode* node)
{
    // The order decides when a node has several counts: with kill_count 50 and item_count 3 the
    // result is 50. Empty values are passed over, and a node with none of the keys gives 0.
    for (const char* key :
         {"level_count", "kill_count", "activation_target", "item_count", "target_character_level",
          "target_multikill_count", "target_survival_score", "required_difficulty"})
    {
        const char* value = node->GetValue(key);
        if (value != nullptr && value[0] != 0)
        {
            return atoi(value);
        }
    }
    return 0;
}
} // namespace

namespace
{
// How far the achievement's open mission has counted, 0..99.
int CountedPercent(const char* id)
{
    MissionManager& missions = MissionManager::Get();
    for (int i = 0; i < missions.GetNumberOfMissions(); ++i)
    {
        const Mission* mission = missions.GetMission(i);
        // A target of 0 or less is skipped as well, which also protects the division below.
        if (mission == nullptr || !mission->IsAchievement() || strcmp(mission->GetId(), id) != 0 ||
            mission->GetTarget() <= 0)
        {
            continue;
        }
        // Widened before multiplying, so a large progress can't overflow 32 bits. Progress 7 of 12
        // gives 58.
        long long percent = (long long)mission->GetProgress() * 100 / mission->GetTarget();
        // Stops at 99, because 100 is kept for achievements that are really unlocked.
        return percent < 0 ? 0 : (percent > 99 ? 99 : (int)percent);
    }
    return 0;
}
} // namespace

void AchievementManager::GetDashboardEntries(Array<AchievementDashboardEntry>* out) const
{
    // Emptied before the check, so a caller never keeps old entries when the manager isn't
    // initialized.
    out->Empty();
    if (!initialized || achievements == nullptr)
    {
        return;
    }
    for (int i = 0; i < achievements->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = achievements->GetNodeByIndex(i);
        if (node == nullptr || node->GetId() == nullptr)
        {
            continue;
        }
        AchievementDashboardEntry entry;
        entry.id.Assign(node->GetId());
        entry.name.Assign(Translate(node->GetValue("name")));
        const char* description = Translate(node->GetValue("desc_pre"));
        // Only one %d is filled; any other conversion is shown as it stands.
        const char* mark = strstr(description, "%d");
        // True only when the text's single percent sign begins a %d. "Collect %d gems" with target
        // 50 becomes "Collect 50 gems", while "Win 50% of %d games" stays as written. The text
        // itself is never used as a format string.
        if (mark != nullptr && strchr(description, '%') == mark && strchr(mark + 1, '%') == nullptr)
        {
            entry.description.AssignFormat("%.*s%d%s", (int)(mark - description), description, TargetOf(node),
                                           mark + 2);
        }
        else
        {
            entry.description.Assign(description);
        }
        const String query = String::Format("GetAchievement,%s", PlatformId(node->GetId()));
        const char* answer = CV_Core_CallExtension("GameCenter", query.CStr());
        if (answer != nullptr)
        {
            // The answer is read as a percentage, optionally followed by a comma and the unlock
            // time: "100,5000" gives 100 and 5000, "40" gives 40 and a time of 0.
            entry.percent = atoi(answer);
            const char* comma = strchr(answer, ',');
            entry.unlockedAt = comma != nullptr ? (int64_t)strtoll(comma + 1, nullptr, 10) : 0;
        }
        // Either source is enough: the platform reporting 100 or the entry in the profile. A
        // profile unlock the platform doesn't know of yet still shows as 100.
        entry.unlocked = entry.percent >= 100 || IsAchievementUnlocked(node->GetId());
        if (entry.unlocked)
        {
            entry.percent = 100;
        }
        else
        {
            // The platform hears of an achievement only once it is complete: the way there is the
            // mission's own count.
            int counted = CountedPercent(node->GetId());
            // The larger count wins: 20 from the platform and 58 from the mission show 58.
            entry.percent = counted > entry.percent ? counted : entry.percent;
        }
        out->Add(entry);
    }
}
