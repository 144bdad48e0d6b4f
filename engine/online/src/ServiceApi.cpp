// The service sub-tables of the root table: each slot forwards to the service's current implementation and
// answers a fixed value without one; the leaderboards table also answers the category questions from
// "leaderboards/leaderboards.xml".
#include <cstring>

#include "cv/Core.h"
#include "cv/ProgramConfig.h"
#include "OnlineInternal.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/OnlineServices.h"

namespace
{
cv_achievements_api_t s_achievements;
cv_cloud_api_t s_cloud;
cv_leaderboards_api_t s_leaderboards;
cv_notification_api_t s_notification;
cv_social_api_t s_social;
cv_statistic_api_t s_statistic;
cv_ugc_api_t s_ugc;

const char* const kCategoriesFile = "leaderboards/leaderboards.xml";

DMArray* Categories()
{
    return CVI_GetLeaderboardCategories();
}

DMNode* CategoryNode(const char* category)
{
    DMArray* array = category != nullptr ? Categories() : nullptr;
    return array != nullptr ? array->GetNode(category) : nullptr;
}

// Achievements.
void UnlockAchievement(int player, const char* id)
{
    if (AchievementImplementation* impl = CVI_GetAchievementImplementation())
    {
        impl->UnlockAchievement(player, id);
    }
}
void SetAchievementProgress(int player, const char* id, float percent)
{
    if (AchievementImplementation* impl = CVI_GetAchievementImplementation())
    {
        impl->SetAchievementProgress(player, id, (int)percent);
    }
}
bool AchievementsIsNativeViewSupported()
{
    AchievementImplementation* impl = CVI_GetAchievementImplementation();
    return impl != nullptr && impl->IsNativeViewSupported();
}
void AchievementsShowNativeView(int player)
{
    if (AchievementImplementation* impl = CVI_GetAchievementImplementation())
    {
        impl->ShowNativeView(player);
    }
}
void AchievementsReserved4(int player, int value)
{
    if (AchievementImplementation* impl = CVI_GetAchievementImplementation())
    {
        impl->Reserved12(player, value);
    }
}
bool AchievementsReserved5(int player)
{
    AchievementImplementation* impl = CVI_GetAchievementImplementation();
    return impl != nullptr && impl->Reserved13(player);
}

// Cloud.
bool CloudIsAvailable()
{
    return CVI_GetCloudImplementation() != nullptr;
}
void CloudWriteData(const char* key, const void* data, uint32_t size)
{
    if (CloudImplementation* impl = CVI_GetCloudImplementation())
    {
        impl->WriteData(key, data, size);
    }
}
cv_byte_buffer_t* CloudReadData(const char* key)
{
    CloudImplementation* impl = CVI_GetCloudImplementation();
    return impl != nullptr ? impl->ReadData(key) : nullptr;
}
bool CloudRemoveData(const char* key)
{
    CloudImplementation* impl = CVI_GetCloudImplementation();
    return impl != nullptr && impl->RemoveData(key);
}

// Leaderboards.
void SubmitScore(int player, const cv_leaderboard_score_t* score, const char* category)
{
    if (score == nullptr)
    {
        // The record is read for the log line before anything else; without one there is nothing to send.
        CV_Core_Report(CV_LOG_WARNING, "CV_Leaderboards_SubmitScore: no score record for category '%s'.",
                       category != nullptr ? category : "");
        return;
    }
    CV_Core_DeveloperPrint("Submitting score of %d points to category '%s'", score->points, category);
    if (LeaderboardsImplementation* impl = CVI_GetLeaderboardsImplementation())
    {
        cv_leaderboard_score_t copy = *score;
        impl->SubmitScore(player, &copy, category);
    }
}
bool RequestScores(int first, int count, int filter, const char* category)
{
    LeaderboardsImplementation* impl = CVI_GetLeaderboardsImplementation();
    if (impl == nullptr)
    {
        return false;
    }
    // Widened: the game's numbers must not overflow in a log line.
    CV_Core_DeveloperPrint("Requesting scores %d..%lld (%d scores) for category '%s' with filter '%s'", first,
                           (long long)first + count - 1, count, category,
                           CVI_GetLeaderboardFilterName(filter));
    if (!impl->RequestScores(first, count, filter, category))
    {
        CV_Core_DeveloperPrint("RequestScores returned false. No return event will be sent.");
        return false;
    }
    return true;
}
bool RequestScoresAroundUserRank(int player, int count, const char* category)
{
    LeaderboardsImplementation* impl = CVI_GetLeaderboardsImplementation();
    if (impl == nullptr)
    {
        return false;
    }
    CV_Core_DeveloperPrint("Requesting %d scores around user #%d for category '%s'", count, player, category);
    if (!impl->RequestScoresAroundUserRank(player, count, category))
    {
        CV_Core_DeveloperPrint("RequestScoresAroundUserRank returned false. No return event will be sent.");
        return false;
    }
    return true;
}
bool LeaderboardsIsNativeViewSupported()
{
    LeaderboardsImplementation* impl = CVI_GetLeaderboardsImplementation();
    return impl != nullptr && impl->IsNativeViewSupported();
}
void LeaderboardsShowNativeView(int player, const char* category)
{
    if (LeaderboardsImplementation* impl = CVI_GetLeaderboardsImplementation())
    {
        impl->ShowNativeView(player, category);
    }
}
const char* GetPlayerName(int player)
{
    LeaderboardsImplementation* impl = CVI_GetLeaderboardsImplementation();
    if ((unsigned)player > 3u || impl == nullptr)
    {
        return nullptr;
    }
    return impl->GetPlayerName(player);
}
int GetLoginState(int player)
{
    LeaderboardsImplementation* impl = CVI_GetLeaderboardsImplementation();
    return impl != nullptr ? impl->GetLoginState(player) : 0;
}
bool IsEnglishLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
void CheckCategoryIds()
{
    for (int i = 0; i < CV_Leaderboards_GetCategoryCount(); ++i)
    {
        const char* id = CV_Leaderboards_GetCategoryName(i);
        if (id == nullptr || id[0] == 0)
        {
            CV_Core_Report(CV_LOG_WARNING, "Leaderboard category with index %d has no id. Id is required.",
                           i);
            continue;
        }
        if (strlen(id) >= 32)
        {
            CV_Core_Report(CV_LOG_WARNING,
                           "Leaderboard category id '%s' is too long (can be max 31 characters).", id);
        }
        if (!IsEnglishLetter((unsigned char)id[0]))
        {
            CV_Core_Report(CV_LOG_WARNING,
                           "Leaderboard category id '%s' has to start with an English alphabet.", id);
            continue;
        }
        for (const char* c = id; *c != 0; ++c)
        {
            const unsigned char b = (unsigned char)*c;
            if (!IsEnglishLetter(b) && !(b >= '0' && b <= '9') && b != '_')
            {
                CV_Core_Report(CV_LOG_WARNING,
                               "Leaderboard category id '%s' can only contain English alphabets, digits, and "
                               "'_' character.",
                               id);
            }
        }
    }
}
void Login(int player)
{
    LeaderboardsImplementation* impl = CVI_GetLeaderboardsImplementation();
    if (impl == nullptr)
    {
        CV_Core_Report(
            CV_LOG_WARNING,
            "No leaderboard implementation defined while calling cv->leaderboards->Login. Requires "
            "feature LEADERBOARDS and a leaderboards implementation. Use fallback feature "
            "LOCAL_LEADERBOARDS for local score lists.");
        return;
    }
    if (impl->GetLoginState(player) != 0)
    {
        return;
    }
    CV_Core_DeveloperPrint("Login for player %d", player);
    impl->Login(player);
    if (CV_Core_IsDeveloperModeEnabled())
    {
        CheckCategoryIds();
    }
}
bool LeaderboardsReserved8(int, void* pointer)
{
    LeaderboardsImplementation* impl = CVI_GetLeaderboardsImplementation();
    return impl != nullptr && impl->Reserved12(pointer);
}
void LeaderboardsReserved9(const char* text)
{
    LeaderboardsImplementation* impl = CVI_GetLeaderboardsImplementation();
    if (impl != nullptr && text != nullptr && text[0] != 0)
    {
        impl->Reserved13(text);
    }
}
int GetMaximumScoreCount()
{
    LeaderboardsImplementation* impl = CVI_GetLeaderboardsImplementation();
    return impl != nullptr ? impl->GetMaximumScoreCount() : 30;
}

// Notification.
bool NotificationIsAvailable()
{
    return CVI_GetNotificationImplementation() != nullptr;
}
void RegisterForNotifications()
{
    if (NotificationImplementation* impl = CVI_GetNotificationImplementation())
    {
        impl->RegisterForNotifications();
    }
}
void RemoveAllLocalNotifications()
{
    if (NotificationImplementation* impl = CVI_GetNotificationImplementation())
    {
        impl->RemoveAllLocalNotifications();
    }
}
void SetLocalNotification(const char* id, const char* message, const char* action, int seconds)
{
    if (NotificationImplementation* impl = CVI_GetNotificationImplementation())
    {
        impl->SetLocalNotification(id, message, action, (uint32_t)seconds);
    }
}

// Social.
bool SocialIsAvailable()
{
    return CVI_GetSocialImplementation() != nullptr;
}
void SocialLogin()
{
    if (SocialImplementation* impl = CVI_GetSocialImplementation())
    {
        impl->Login();
    }
}
void SocialLogout()
{
    if (SocialImplementation* impl = CVI_GetSocialImplementation())
    {
        impl->Logout();
    }
}
void SocialRequestFriends()
{
    if (SocialImplementation* impl = CVI_GetSocialImplementation())
    {
        impl->RequestFriends();
    }
}
void SocialSetLocalUserScore(int value)
{
    if (SocialImplementation* impl = CVI_GetSocialImplementation())
    {
        impl->SetLocalUserScore(value);
    }
}
cv_bitmap_t* SocialLoadProfilePicture(const char* user_id, int size)
{
    SocialImplementation* impl = CVI_GetSocialImplementation();
    if (impl == nullptr || size < 4 || user_id == nullptr)
    {
        return nullptr;
    }
    return impl->LoadProfilePicture(user_id, size);
}

// Statistic.
void SendEvent(int a, int b, const String* name, const AnalyticsEventParameters* parameters)
{
    if (StatisticImplementation* impl = CVI_GetStatisticImplementation())
    {
        impl->SendEvent(a, b, name, parameters);
    }
}

// User-generated content.
bool UGCIsAvailable()
{
    UGCImplementation* impl = CVI_GetUGCImplementation();
    return impl != nullptr && impl->IsAvailable();
}
void UGCRefreshItems()
{
    if (UGCImplementation* impl = CVI_GetUGCImplementation())
    {
        impl->RefreshItems();
    }
}
bool UGCIsItemListReady()
{
    UGCImplementation* impl = CVI_GetUGCImplementation();
    return impl == nullptr || impl->IsItemListReady();
}
int UGCGetItemCount()
{
    UGCImplementation* impl = CVI_GetUGCImplementation();
    return impl != nullptr ? impl->GetItemCount() : 0;
}
cv_ugc_item_t* UGCGetItem(int index)
{
    UGCImplementation* impl = CVI_GetUGCImplementation();
    return impl != nullptr ? impl->GetItem(index) : nullptr;
}
void UGCReserved5(void* pointer)
{
    if (UGCImplementation* impl = CVI_GetUGCImplementation())
    {
        impl->Reserved12(pointer);
    }
}
void UGCUnsubscribe(const char* item_id)
{
    if (UGCImplementation* impl = CVI_GetUGCImplementation())
    {
        impl->Unsubscribe(item_id);
    }
}
uint64_t UGCPublishItem(const cv_ugc_publish_desc_t* description)
{
    UGCImplementation* impl = CVI_GetUGCImplementation();
    return impl != nullptr ? impl->PublishItem(description) : 0;
}
void UGCBrowseItems()
{
    if (UGCImplementation* impl = CVI_GetUGCImplementation())
    {
        impl->BrowseItems();
    }
}
} // namespace

DMArray* CVI_GetLeaderboardCategories()
{
    DataManager* manager = DataManager::GetEngineInstance();
    // A game without leaderboards has no such file: an empty database answers without a load attempt.
    DMDatabase* database = CV_File_FileExists(kCategoriesFile) ? manager->GetDatabase(kCategoriesFile)
                                                               : manager->CreateDatabase(kCategoriesFile);
    if (database == nullptr)
    {
        return nullptr;
    }
    for (int i = 0; i < database->GetNumberOfArrays(); ++i)
    {
        DMArray* array = database->GetArrayByIndex(i);
        if (array != nullptr && array->GetId() != nullptr && strcmp(array->GetId(), "CATEGORIES") == 0)
        {
            return array;
        }
    }
    return nullptr;
}

int CV_Leaderboards_GetCategoryCount()
{
    DMArray* array = Categories();
    return array != nullptr ? array->GetNodeCount() : 0;
}

const char* CV_Leaderboards_GetCategoryName(int index)
{
    DMArray* array = Categories();
    if (array == nullptr || index < 0 || index >= array->GetNodeCount())
    {
        return nullptr;
    }
    return array->GetNodeByIndex(index)->GetId();
}

int CV_Leaderboards_GetCategoryIndex(const char* category)
{
    DMArray* array = category != nullptr ? Categories() : nullptr;
    if (array == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < array->GetNodeCount(); ++i)
    {
        const char* id = array->GetNodeByIndex(i)->GetId();
        if (id != nullptr && strcmp(id, category) == 0)
        {
            return i;
        }
    }
    return -1;
}

bool CV_Leaderboards_IsCategoryAscending(const char* category)
{
    DMNode* node = CategoryNode(category);
    const char* sort = node != nullptr ? node->GetValue("sort") : nullptr;
    return sort != nullptr && (strcmp(sort, "LOWEST_SCORE_FIRST") == 0 || strcmp(sort, "ASCENDING") == 0);
}

const char* CV_Leaderboards_GetCategoryAttribute(const char* category, const char* attribute)
{
    DMNode* node = CategoryNode(category);
    return node != nullptr && attribute != nullptr ? node->GetValue(attribute) : nullptr;
}

void CVI_OnlineFillApi(cv_api_t* api)
{
    if (api == nullptr)
    {
        return;
    }
    s_achievements = {UnlockAchievement,          SetAchievementProgress, AchievementsIsNativeViewSupported,
                      AchievementsShowNativeView, AchievementsReserved4,  AchievementsReserved5};
    api->achievements = &s_achievements;

    s_cloud = {CloudIsAvailable, CloudWriteData, CloudReadData, CloudRemoveData};
    api->cloud = &s_cloud;

    s_leaderboards = {SubmitScore,
                      RequestScores,
                      RequestScoresAroundUserRank,
                      LeaderboardsIsNativeViewSupported,
                      LeaderboardsShowNativeView,
                      GetPlayerName,
                      GetLoginState,
                      Login,
                      LeaderboardsReserved8,
                      LeaderboardsReserved9,
                      CV_Leaderboards_GetCategoryCount,
                      CV_Leaderboards_GetCategoryName,
                      CV_Leaderboards_GetCategoryIndex,
                      CV_Leaderboards_IsCategoryAscending,
                      GetMaximumScoreCount,
                      CV_Leaderboards_GetCategoryAttribute};
    api->leaderboards = &s_leaderboards;

    s_notification = {NotificationIsAvailable, RegisterForNotifications, RemoveAllLocalNotifications,
                      SetLocalNotification};
    api->notification = &s_notification;

    s_social = {
        SocialIsAvailable,       SocialLogin, SocialLogout, SocialRequestFriends, SocialSetLocalUserScore,
        SocialLoadProfilePicture};
    api->social = &s_social;

    s_statistic = {SendEvent};
    api->statistic = &s_statistic;

    s_ugc = {UGCIsAvailable, UGCRefreshItems, UGCIsItemListReady, UGCGetItemCount, UGCGetItem,
             UGCReserved5,   UGCUnsubscribe,  UGCPublishItem,     UGCBrowseItems};
    api->ugc = &s_ugc;
}
