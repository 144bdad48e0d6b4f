// Simulated online services for running without any platform service: leaderboards filled with fake players,
// a cloud store kept in "user://simulated.cloud" and a social service with a built-in friend list.
#pragma once

#include "cv/OnlineServices.h"
#include "cv/String.h"

struct cv_mutex_t;

#define CV_SIMULATED_CLOUD_FILE "user://simulated.cloud"

struct SimulatedCategory
{
    String name;
    Array<cv_leaderboard_score_t> scores;
};

class SimulatedLeaderboardsImplementation : public LeaderboardsImplementation
{
  public:
    SimulatedLeaderboardsImplementation();
    ~SimulatedLeaderboardsImplementation() override;

    const char* GetName() const override { return "Simulated"; }
    bool Initialize() override;
    void Shutdown() override;
    void SubmitScore(int player, cv_leaderboard_score_t* score, const char* category) override;
    bool RequestScores(int first, int count, int filter, const char* category) override;
    bool RequestScoresAroundUserRank(int player, int count, const char* category) override;
    const char* GetPlayerName(int player) override;
    void Login(int) override {}
    int GetLoginState(int) override { return 2; }
    bool IsNativeViewSupported() override { return false; }
    void ShowNativeView(int, const char*) override {}

    SimulatedCategory* FindCategory(const char* name);
    void SimulateActivity(SimulatedCategory* category);
    // Every record of a friend or a local player, in ranked order, ranked again from 1.
    void GetFriendScores(SimulatedCategory* category, Array<cv_leaderboard_score_t>* out);
    static void SortAndRank(SimulatedCategory* category);

    // Bounds of a category's fake population drawn at start-up (tests lower it).
    static int s_maximumFakeScores;
    // Bounds of the answer delay in milliseconds: rand() % spread + minimum.
    static int s_delayMinimum;
    static int s_delaySpread;

    Array<SimulatedCategory*> categories;
    Array<String> friendIds;
    Array<String> namePool;
    String localIds[4];

  private:
    void SendError(const char* category, int filter);
    static void SendResultThread(void* request);
};

struct SimulatedCloudEntry
{
    String key;
    uint8_t* data = nullptr; // malloc block of the value's size (null when empty)
    uint32_t size = 0;
};

class SimulatedCloudImplementation : public CloudImplementation
{
  public:
    ~SimulatedCloudImplementation() override;

    const char* GetName() const override { return "Simulated"; }
    bool Initialize() override;
    void WriteData(const char* key, const void* data, uint32_t size) override;
    cv_byte_buffer_t* ReadData(const char* key) override;
    bool RemoveData(const char* key) override;

    void LoadFromFile(const char* path);
    // Loads a file image; answers false when the tag is not "SIMULATED_CLOUD".
    bool LoadFromMemory(const uint8_t* bytes, uint64_t size);
    bool SaveToFile(const char* path);
    // Entries are stored without writing the file (loading).
    bool saveOnWrite = true;

    Array<SimulatedCloudEntry*> table;

  private:
    int FindEntry(const char* key) const;
};

struct SimulatedFriend
{
    String id;
    String name;
    int32_t score;
};

class SimulatedSocialImplementation : public SocialImplementation
{
  public:
    ~SimulatedSocialImplementation() override;

    const char* GetName() const override { return "Simulated"; }
    bool Initialize() override;
    void Login() override;
    void Logout() override;
    int GetLoginState() override { return loginState; }
    void SetLocalUserScore(int value) override;
    void RequestFriends() override;
    cv_bitmap_t* LoadProfilePicture(const char* user_id, int size) override;

    cv_mutex_t* lock = nullptr;
    int32_t loginState = 0;
    SimulatedFriend* localUser = nullptr;
    Array<SimulatedFriend*> friends;
};

class ExtensionModuleSimulated : public ExtensionModule
{
  public:
    const char* GetName() override { return "Simulation"; }
    bool Initialize(cv_api_t* api) override;
    void Shutdown() override;
    const char* CallFunction(const char* name, const char* parameter) override;
    BaseImplementation* GetImplementation(int type) override;

    SimulatedCloudImplementation* cloud = nullptr;
    SimulatedLeaderboardsImplementation* leaderboards = nullptr;
    SimulatedSocialImplementation* social = nullptr;
    bool simulatedPlayer = false;
};
