// Which achievements the active profile has unlocked, kept in step with the platform's achievements
// service, with a short unlock banner and sound, and the three Achievements_ script functions.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"

class DMArray;
class DMDatabase;
struct cv_bitmap_t;
struct cv_event_t;
struct cv_sound_t;

struct AchievementBanner
{
    String name;
    cv_bitmap_t* bitmap = nullptr;
    float time = 0.0f;
};

// One line of the achievements screen.
struct AchievementDashboardEntry
{
    String id;
    String name;        // translated
    String description; // translated, its %d filled with the achievement's target
    int32_t percent = 0;
    int64_t unlockedAt = 0; // seconds since 1970; 0 when the service has no time
    bool unlocked = false;
};

class AchievementManager
{
  public:
    static constexpr float kBannerSeconds = 2.75f;

    static AchievementManager& Get();
    AchievementManager() = default;
    ~AchievementManager();
    AchievementManager(const AchievementManager&) = delete;
    AchievementManager& operator=(const AchievementManager&) = delete;

    // "achievements/achievements.xml"; false (and nothing works) without the file or its array.
    bool Init();
    // The same with the database given.
    bool InitWithDatabase(DMDatabase* database);
    // Back to the state of program start (tests, exit).
    void Shutdown();

    void UnlockAchievement(const char* id);
    bool IsAchievementUnlocked(const char* id) const;
    void ResendAchievements(bool onlyUnconfirmed);
    // Sign-in results (type 17) and unlock answers (type 18); true when the event was one of them.
    bool HandleEvent(const cv_event_t* event);
    void UpdateBanners(float dt);
    void DrawBanners();
    // The centre line the banner's bar is drawn on: 0.9 of the view's height, or, when the screen on top
    // keeps its bottom busy, the centre of that screen's marker "achievement_banner".
    float GetBannerLine() const;
    // Where the first banner stands while it is at rest, as left, top, right, bottom: its bar across the view
    // and its icon at the icon's largest; false when no banner shows.
    bool GetBannerBoxes(float bar[4], float icon[4]) const;
    // The native view of the service, else the screen "Achievements" on top.
    void ShowAchievementsView();
    // The game's own achievements screen, pushed unless it is already in the stack.
    void ShowAchievementsScreen();
    // Every achievement in the file's order with what the platform's service recorded of it (progress and
    // unlock time, asked through "GameCenter" "GetAchievement"); unlocked also when the profile says so.
    void GetDashboardEntries(Array<AchievementDashboardEntry>* out) const;

    // The play log of the analytics layer; null logs nothing.
    void (*logEventWithKeyValue)(const char* event, const char* key, const char* value) = nullptr;

    bool IsInitialized() const { return initialized; }
    int GetNumberOfBanners() const { return banners.Count(); }
    const AchievementBanner* GetBanner(int index) const
    {
        return index >= 0 && index < banners.Count() ? banners[index] : nullptr;
    }

  private:
    const char* PlatformId(const char* id) const;
    void Send(const char* id) const;
    void ClearBanners();

    DMArray* achievements = nullptr;
    bool showBanners = true;
    String platformIdKey;
    Array<AchievementBanner*> banners;
    cv_sound_t* unlockSound = nullptr;
    bool initialized = false;
};
