// Online services: the extension modules that create service implementations, the registry that picks one
// implementation per service, and the records the services exchange with the game.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/cv_api.h"

// One leaderboard score, exchanged by value. Submitters fill what they know and zero the rest.
struct cv_leaderboard_score_t
{
    char player_id[64];
    char player_name[64];
    int32_t points;
    int32_t rank;        // 1-based position in an answer, 0 when not set
    uint8_t data[188];   // game-defined content
    int32_t data_length; // 0..188
    int32_t time;        // seconds since 1970 (simulated service only)
};

static_assert(sizeof(cv_leaderboard_score_t) == 332);

// Leaderboards result event (type 19) field offsets.
enum
{
    CV_SCORES_AT_SUCCEEDED = 4, // i32: 1 answer, 0 error
    CV_SCORES_AT_REASON = 8,    // char* (errors only)
    CV_SCORES_AT_CATEGORY = 16, // char*
    CV_SCORES_AT_TOTAL = 24,    // i32
    CV_SCORES_AT_FILTER = 28,   // i32: 0 GLOBAL, 1 FRIENDS
    CV_SCORES_AT_FIRST = 32,    // i32, 1-based
    CV_SCORES_AT_COUNT = 36,    // i32
    CV_SCORES_AT_SCORES = 40,   // cv_leaderboard_score_t*
};

// Social events: login (type 37) and friend list (type 38).
enum
{
    CV_SOCIAL_AT_SUCCEEDED = 4, // u8 (37)
    CV_SOCIAL_AT_TEXT = 8,      // char* (37)
    CV_SOCIAL_AT_USER = 16,     // cv_social_user_t* (37)
    CV_FRIENDS_AT_ITEMS = 8,    // cv_social_user_t* (38)
    CV_FRIENDS_AT_COUNT = 16,   // i32 (38)
};

enum ImplementationType
{
    IMPLEMENTATION_NULL = 0,
    IMPLEMENTATION_CLOUD = 1,
    IMPLEMENTATION_LEADERBOARDS = 2,
    IMPLEMENTATION_ACHIEVEMENT = 3,
    IMPLEMENTATION_SOCIAL = 5,
    IMPLEMENTATION_UGC = 6,
    IMPLEMENTATION_NOTIFICATION = 7,
    IMPLEMENTATION_STATISTIC = 8,
};

// The name of a type in log lines ("Unknown" for values without one).
const char* CVI_GetImplementationTypeName(int type);
// "GLOBAL", "FRIENDS" or "ERROR".
const char* CVI_GetLeaderboardFilterName(int filter);

class BaseImplementation
{
  public:
    virtual ~BaseImplementation() = default;
    virtual int GetType() const = 0;
    virtual const char* GetName() const = 0;
    virtual bool Initialize() { return true; }
    virtual void Shutdown() {}
    virtual void Update() {}
    virtual bool IsAvailable() { return true; }
};

class AchievementImplementation : public BaseImplementation
{
  public:
    int GetType() const override { return IMPLEMENTATION_ACHIEVEMENT; }
    virtual void UnlockAchievement(int player, const char* id) = 0;
    virtual void SetAchievementProgress(int player, const char* id, int percent) = 0;
    virtual bool IsNativeViewSupported() = 0;
    virtual void ShowNativeView(int player) = 0;
    virtual void Reserved12(int, int) {}
    virtual bool Reserved13(int) { return false; }
};

class CloudImplementation : public BaseImplementation
{
  public:
    int GetType() const override { return IMPLEMENTATION_CLOUD; }
    virtual void WriteData(const char* key, const void* data, uint32_t size) = 0;
    // A new buffer the caller frees with CV_Core_FreeByteBuffer, or null.
    virtual cv_byte_buffer_t* ReadData(const char* key) = 0;
    virtual bool RemoveData(const char* key) = 0;
};

class LeaderboardsImplementation : public BaseImplementation
{
  public:
    int GetType() const override { return IMPLEMENTATION_LEADERBOARDS; }
    // The record is the implementation's own copy and may be changed.
    virtual void SubmitScore(int player, cv_leaderboard_score_t* score, const char* category) = 0;
    // True when exactly one result event (type 19) will be posted.
    virtual bool RequestScores(int first, int count, int filter, const char* category) = 0;
    virtual bool RequestScoresAroundUserRank(int player, int count, const char* category) = 0;
    virtual const char* GetPlayerName(int player) = 0;
    virtual bool Reserved12(void*) { return false; }
    virtual void Reserved13(const char*) {}
    virtual void Login(int player) = 0;
    virtual int GetLoginState(int player) = 0;
    virtual bool IsNativeViewSupported() = 0;
    virtual void ShowNativeView(int player, const char* category) = 0;
    virtual int GetMaximumScoreCount() { return 30; }
};

class NotificationImplementation : public BaseImplementation
{
  public:
    int GetType() const override { return IMPLEMENTATION_NOTIFICATION; }
    virtual void RegisterForNotifications() = 0;
    virtual void RemoveAllLocalNotifications() = 0;
    virtual void SetLocalNotification(const char* id, const char* message, const char* action,
                                      uint32_t seconds) = 0;
};

class SocialImplementation : public BaseImplementation
{
  public:
    int GetType() const override { return IMPLEMENTATION_SOCIAL; }
    virtual void Login() = 0;
    virtual void Logout() = 0;
    virtual int GetLoginState() = 0;
    virtual void SetLocalUserScore(int value) = 0;
    virtual void RequestFriends() = 0;
    virtual cv_bitmap_t* LoadProfilePicture(const char* user_id, int size) = 0;
};

class StatisticImplementation : public BaseImplementation
{
  public:
    int GetType() const override { return IMPLEMENTATION_STATISTIC; }
    virtual void SendEvent(int a, int b, const String* name, const AnalyticsEventParameters* parameters) = 0;
};

class UGCImplementation : public BaseImplementation
{
  public:
    int GetType() const override { return IMPLEMENTATION_UGC; }
    virtual void RefreshItems() = 0;
    virtual bool IsItemListReady() = 0;
    virtual int GetItemCount() = 0;
    virtual cv_ugc_item_t* GetItem(int index) = 0;
    virtual void Reserved12(void*) {}
    virtual void Unsubscribe(const char* item_id) = 0;
    virtual uint64_t PublishItem(const cv_ugc_publish_desc_t* description) = 0;
    virtual void BrowseItems() = 0;
};

class ExtensionModule
{
  public:
    virtual ~ExtensionModule() = default;
    virtual int Reserved2() { return 2; }
    virtual uint32_t GetInterfaceVersion() { return CV_INTERFACE_VERSION; }
    virtual const char* GetName() = 0;
    virtual bool Initialize(cv_api_t* api) = 0;
    virtual void Shutdown() = 0;
    virtual bool IsPausingProgram() { return false; }
    virtual void Update(float) {}
    // An answer to an engine extension function, or null.
    virtual const char* CallFunction(const char*, const char*) { return nullptr; }
    virtual BaseImplementation* GetImplementation(int type) = 0;
};

// ---------------------------------------------------------------------------------------------------------
// Registry.

// Inserts the module at the head of the registry (newest first).
void CVI_RegisterExtensionModule(ExtensionModule* module);
// The registered modules, newest first.
const Array<ExtensionModule*>& CVI_GetRegisteredExtensionModules();
// Picks one implementation per service from the registered modules, in the services' resolution order.
void CVI_ResolveImplementations();
// Initialises every resolved implementation; asks for notification permission when configured.
void CVI_InitializeImplementations();
// Every resolved implementation's Update / Shutdown, in resolution order.
void CVI_UpdateImplementations();
void CVI_ShutdownImplementations();
// The resolved implementations in resolution order.
const Array<BaseImplementation*>& CVI_GetResolvedImplementations();
// The current implementation of a service; null when the service is not available.
BaseImplementation* CVI_GetImplementation(int type);
CloudImplementation* CVI_GetCloudImplementation();
LeaderboardsImplementation* CVI_GetLeaderboardsImplementation();
AchievementImplementation* CVI_GetAchievementImplementation();
StatisticImplementation* CVI_GetStatisticImplementation();
SocialImplementation* CVI_GetSocialImplementation();
UGCImplementation* CVI_GetUGCImplementation();
NotificationImplementation* CVI_GetNotificationImplementation();
// Forgets the current implementations (their modules are gone).
void CVI_ClearImplementations();

// "SetLocalNotification" and "RemoveAllLocalNotifications" through the resolved notification service, then
// every module's CallFunction; the first module answer or null.
const char* CVI_ExtensionLocalNotifications(const char* name, const char* parameter);

// "GameCenter" over the achievements and leaderboards services (feature "GAME_CENTER"): the commands
// "IsAvailable", "UnlockAchievement", "SetAchievementProgress", "ShowAchievements", "SubmitScore" and
// "ShowLeaderboards" of a ',' list; null for other names and commands, which go on to the modules.
const char* CVI_ExtensionGameCenter(const char* name, const char* parameter);
// The test function "GameCustomDialogSend": reports the numbered game alert and posts the message "SEND_OK".
void CVI_ExtensionGameCustomDialogSend(const char* name, const char* parameter);

// The platform's own module, made at registration between "Local Fallbacks" and "Simulation" (null: the
// platform has none).
typedef ExtensionModule* (*cv_platform_module_maker_t)();
void CVI_SetPlatformExtensionModuleMaker(cv_platform_module_maker_t maker);
// Registers the built-in modules in their order: "Local Fallbacks", the platform's module, "Simulation".
void CVI_RegisterBuiltInExtensionModules();
// Leaderboard categories from "leaderboards/leaderboards.xml" (its first array "CATEGORIES").
int CV_Leaderboards_GetCategoryCount();
const char* CV_Leaderboards_GetCategoryName(int index);
int CV_Leaderboards_GetCategoryIndex(const char* category);
bool CV_Leaderboards_IsCategoryAscending(const char* category);
const char* CV_Leaderboards_GetCategoryAttribute(const char* category, const char* attribute);

// Puts the service sub-tables into the root table.
void CVI_OnlineFillApi(cv_api_t* api);
// Installs the sub-table filler, the module factories and the service hooks of the engine host. Called once
// by the platform host before pre-initialisation.
void CVI_OnlineInstall();
