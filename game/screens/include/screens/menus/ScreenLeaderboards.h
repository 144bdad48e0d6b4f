// "Leaderboards": the survival boards, one category per number of players ("survival_%d"), global or friends,
// as a scrolling list of ranked rows drawn into the "Scores" marker, with a detail column that cycles through
// statistics, perks and the date.
#pragma once

#include <cstdint>

#include "cv/String.h"
#include "framework/screens/Screen.h"
#include "screens/menus/LeaderboardsManager.h"

// The game's detail data of a survival score, taken from the record's 188 bytes.
struct SurvivalScoreDetails
{
    char region[3] = {0, 0, 0};
    int32_t playTimeMs = 0;
    int level = 0;
    uint8_t perkSerials[32] = {};
    int players = 0;
    uint16_t kills[4] = {0, 0, 0, 0};
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;

    // False (and all zero) for a record whose data is short or whose check value does not match: such a
    // record shows its rank, name and points only.
    bool Decode(const cv_leaderboard_score_t* record);
    // The kills of the first <players> players.
    int TotalKills() const;
};

class SurvivalLeaderboardsScoreRenderer : public LeaderboardsScoreRenderer
{
  public:
    void DrawSelection(const LeaderboardsItem& item, UIComp* comp, float x, float y) override;
    void DrawEntry(const LeaderboardsItem& item, UIComp* comp, float x, float y) override;

    // The detail column's texts for the view: up to three texts at dx, dx + 125 and dx + 250.
    static void DetailTexts(int view, const SurvivalScoreDetails& details, String texts[3]);
    // The horizontal scale that keeps a name of that width within 190 pixels.
    static float NameScale(float width);
};

class ScreenLeaderboards : public Screen
{
  public:
    ScreenLeaderboards();
    ~ScreenLeaderboards() override;
    bool Preload() override;
    void Draw() override;
    void OnDrawComponent(UIComp* comp) override;
    void Update(float dt) override;
    void OnEnter() override;
    void UpdateLocalizations() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    // Null shows "survival_%d" of the player count (taken back into 1..4).
    void ShowCategory(const char* name);
    void ShowList();
    void UpdateTexts();
    void StepPlayerCount(int step);
    void ScrollTo(int row, bool instant);
    // Key-held scrolling of one update.
    void UpdateScrolling(float dt, bool upHeld, bool downHeld);

    LeaderboardsScoreList* list = nullptr;
    String category;
    // A "category_id" message named the category the screen enters on (otherwise the player count's).
    bool categoryAsked = false;
    int filter = 0;
    SurvivalLeaderboardsScoreRenderer renderer;
    float scrollSpeed = 0.0f;
    int playerCount = 1;
    String labels[4];
};

// 0 statistics, 1 perks, 2 date: shared by the screen and its renderer.
int& Leaderboards_DetailView();

ScreenLeaderboards* ScreenLeaderboards_Register();
void ScreenLeaderboards_Destroy();
