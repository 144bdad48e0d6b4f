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
    // The native view of the service, else the screen "Achievements" on top.
    void ShowAchievementsView();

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
