// The platform's extension module on Linux: achievements kept in the user folder for the local user (the
// "GameCenter" extension signs that user in and opens the game's achievements screen), leaderboards answered
// by a local copy, a cloud key-value store in a file of the user folder that other running games on the same
// folder see change, and local notifications shown as desktop notifications.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>

#include "cv/Array.h"
#include "cv/OnlineServices.h"
#include "cv/SimulatedServices.h"
#include "cv/String.h"

class LocalLeaderboardsImplementation;
struct cv_mutex_t;

#define CV_LINUX_ACHIEVEMENTS_FILE "user://achievements.txt"
#define CV_LINUX_CLOUD_FILE "user://cloud.data"

// The "game_center_id" program parameter (else the program's id), a dot and the name; the name alone when
// neither is set. A new text.
String CVI_GameCenterMakeIdentifier(const char* name);
// A leaderboard category's platform id: its "ios_gamecenter_id" in the first CATEGORIES array of
// "leaderboards/leaderboards.xml", else the category itself.
String CVI_GameCenterGetLeaderboardId(const char* category);

struct LinuxAchievementRecord
{
    String id;            // as made by CVI_GameCenterMakeIdentifier
    int32_t percent = 0;  // 0..100
    int64_t unlocked = 0; // seconds since 1970 when it reached 100, 0 before
};

class LinuxAchievementsImplementation : public AchievementImplementation
{
  public:
    LinuxAchievementsImplementation();
    ~LinuxAchievementsImplementation() override;
    const char* GetName() const override { return "GameCenter"; }
    bool Initialize() override;
    // Reports go to the file of the local user once signed in; before that they are dropped.
    void UnlockAchievement(int player, const char* id) override;
    // Progress is kept (never lowered); 100 unlocks.
    void SetAchievementProgress(int player, const char* id, int percent) override;
    // The platform's view is the game's own achievements screen, asked of the game by the message event
    // "ShowAchievements".
    bool IsNativeViewSupported() override { return true; }
    void ShowNativeView(int) override;

    // The record of a game-side id (made into the stored id), or false.
    bool Find(const char* id, LinuxAchievementRecord* record);
    bool Load();
    bool Save();
    // Waits (writeWaitMilliseconds at most) until the reports' file writes started so far are done; false
    // when one is still running.
    bool WaitForWrites();
    // The owner lets go at exit: after waiting for the writes, the object is freed now, or by the last write
    // still running (a write stalled on a hung disk must not find it freed).
    static void Release(LinuxAchievementsImplementation* achievements);
    // The records of a file's text (NUL-terminated, changed in place); lines that are not records are
    // skipped.
    // The records of the text; the count of lines that could not be read.
    static int ParseRecords(char* text, Array<LinuxAchievementRecord>* out);

    Array<LinuxAchievementRecord> records;
    bool signedIn = false;
    cv_mutex_t* lock = nullptr;
    // File writes started on worker threads and not yet done.
    std::atomic<int> pendingWrites{0};
    int writeWaitMilliseconds = 5000;

  private:
    // The record changes at once; the file is written on a worker thread, so a report never holds up
    // the frame.
    void Report(const char* id, int percent);
    static void WriteJob(void* self);
    // The owner and every write not yet done; the last to let go frees the object.
    std::atomic<int> holders{1};
};

class LinuxLeaderboardsImplementation : public LeaderboardsImplementation
{
  public:
    ~LinuxLeaderboardsImplementation() override;
    const char* GetName() const override { return "GameCenter"; }
    // With "LOCAL_IOS_LEADERBOARDS" the local copy answers every request.
    bool Initialize() override;
    void Shutdown() override;
    void SubmitScore(int player, cv_leaderboard_score_t* score, const char* category) override;
    bool RequestScores(int first, int count, int filter, const char* category) override;
    bool RequestScoresAroundUserRank(int player, int count, const char* category) override;
    const char* GetPlayerName(int player) override;
    void Login(int player) override;
    int GetLoginState(int player) override;
    // The platform's view is the game's own leaderboards screen, asked of the game by the message event
    // "ShowLeaderboards" with the category's platform id.
    bool IsNativeViewSupported() override { return true; }
    void ShowNativeView(int player, const char* category) override;

    LocalLeaderboardsImplementation* localCopy = nullptr;
};

// The key-value table of the simulated cloud, kept in CV_LINUX_CLOUD_FILE: every write reads what other
// processes wrote first, under a lock on the file, and a change made by another process (seen by the file's
// identity each frame, or found by a write) is loaded and announced with event 41. The game writes from its
// save thread and reads on the main thread: every operation holds the object's mutex.
class LinuxCloudImplementation : public CloudImplementation
{
  public:
    explicit LinuxCloudImplementation(const char* path = CV_LINUX_CLOUD_FILE);
    ~LinuxCloudImplementation() override;
    const char* GetName() const override { return "CloudFile"; }
    // Loads the file and writes the key "time" (now, 8 bytes little-endian).
    bool Initialize() override;
    void Update() override;
    void WriteData(const char* key, const void* data, uint32_t size) override;
    // Null for a key without value or with an empty one.
    cv_byte_buffer_t* ReadData(const char* key) override;
    bool RemoveData(const char* key) override;

    // True when the file is no longer the one last read or written here.
    bool ChangedOutside();

  private:
    struct Identity
    {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modified = 0;
        bool exists = false;
    };
    Identity Current() const;
    bool ChangedOutsideLocked() const;
    void Reload();
    bool Store();
    void Remember();
    int LockFile();
    void UnlockFile(int descriptor);

    String path;
    String nativePath;
    SimulatedCloudImplementation* table = nullptr;
    Identity known;
    int heldFile = -1;
    // Another process's change merged by a write or a removal, announced at the next Update.
    bool mergedOutsideChange = false;
    std::mutex guard;
};

// Local notifications kept by this process and shown, when due, through libnotify (loaded at run time: the
// game runs where it is missing). Without a notification service nothing is shown, which is said once.
class LinuxNotificationImplementation : public NotificationImplementation
{
  public:
    const char* GetName() const override { return "DesktopNotifications"; }
    void RegisterForNotifications() override;
    // Cancels every scheduled notification and sets the badge count back to 0.
    void RemoveAllLocalNotifications() override;
    void SetLocalNotification(const char* id, const char* message, const char* action,
                              uint32_t seconds) override;
    // Shows the notifications that are due.
    void Update() override;
    // Waits up to shutdownWaitMilliseconds for the deliveries on their way; one still stalled after that is
    // left to end alone (it logs nothing more).
    void Shutdown() override;

    // Shows one notification on its delivery thread (libnotify; a test stands in for a stalled service).
    static void (*deliver)(const String& id, const String& summary, const String& body);
    int shutdownWaitMilliseconds = 2000;

    struct Scheduled
    {
        String id;
        String message;
        String action;
        int64_t due; // monotonic milliseconds
    };
    Array<Scheduled> scheduled;
    int32_t badge = 0;
};

class ExtensionModuleLinux : public ExtensionModule
{
  public:
    const char* GetName() override { return "Linux"; }
    bool Initialize(cv_api_t* api) override;
    void Shutdown() override;
    // "GameCenter" with "Authenticate" (signs the local user in again and posts the login event),
    // "ShowDashboard" (the game's achievements screen, through the message event "ShowAchievements") and
    // "GetAchievement,<id>" ("<percent>,<unlock time>" of a recorded achievement).
    const char* CallFunction(const char* name, const char* parameter) override;
    BaseImplementation* GetImplementation(int type) override;

    LinuxAchievementsImplementation* achievements = nullptr;
    LinuxLeaderboardsImplementation* leaderboards = nullptr;
    LinuxCloudImplementation* cloud = nullptr;
    LinuxNotificationImplementation* notification = nullptr;
};

// Signs the local user in: stores the id (the user name, at most 126 bytes) and posts the login event (type
// 17) with it. The id text lives for the program's run.
void CVI_GameCenterRefreshLocalPlayer();
const char* CVI_GameCenterLocalPlayerId();

// Makes the module the engine registers between the local fallbacks and the simulated services.
void CVI_PlatformInstallExtensionModule();
