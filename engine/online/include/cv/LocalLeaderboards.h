// Leaderboards kept on the device: the best 100 scores of every category in "user://leaderboards-db.xml",
// answered with the same result events as an online service.
#pragma once

#include "cv/OnlineServices.h"

class DMDatabase;
class DMNode;
struct cv_mutex_t;

#define CV_LOCAL_LEADERBOARDS_FILE "user://leaderboards-db.xml"
#define CV_LOCAL_LEADERBOARDS_MAX_SCORES 100

class LocalScoreStore
{
  public:
    LocalScoreStore();

    void AddScore(cv_leaderboard_score_t* score, const char* category);
    void RequestScores(int first, int count, int filter, const char* category);

    static void WriteScoreToNode(DMNode* node, const cv_leaderboard_score_t* score);
    static void ReadScoreFromNode(const DMNode* node, cv_leaderboard_score_t* score);

    DMDatabase* database = nullptr;
    cv_mutex_t* lock = nullptr;
};

class LocalLeaderboardsImplementation : public LeaderboardsImplementation
{
  public:
    LocalLeaderboardsImplementation();
    ~LocalLeaderboardsImplementation() override;

    const char* GetName() const override { return "LocalDatabase"; }
    void SubmitScore(int player, cv_leaderboard_score_t* score, const char* category) override;
    bool RequestScores(int first, int count, int filter, const char* category) override;
    bool RequestScoresAroundUserRank(int player, int count, const char* category) override;
    const char* GetPlayerName(int player) override;
    void Login(int) override {}
    int GetLoginState(int) override { return 2; }
    bool IsNativeViewSupported() override { return false; }
    void ShowNativeView(int, const char*) override {}

    LocalScoreStore* store = nullptr;
    int32_t submitCounter = 1;
    char scoreId[64] = {};
    // The last submission as it came (its player, category and record): the players of one co-op game share
    // this device's one board, and the game submits a run for its players in turn, so the same record from a
    // later player is that run again.
    int lastPlayer = -1;
    char lastCategory[64] = {};
    cv_leaderboard_score_t lastScore = {};

  private:
    void FormatScoreId();
};

class ExtensionModuleLocalFallbacks : public ExtensionModule
{
  public:
    const char* GetName() override { return "Local Fallbacks"; }
    bool Initialize(cv_api_t* api) override;
    void Shutdown() override;
    BaseImplementation* GetImplementation(int type) override;

    LocalLeaderboardsImplementation* leaderboards = nullptr;
};
