// The game's front of the engine's leaderboards: signing in, submitting, and one lazily filled score list per
// category and filter that the leaderboards screen draws and scrolls. Answers arrive as input events.
#pragma once

#include "cv/Array.h"
#include "cv/OnlineServices.h"
#include "cv/String.h"

class UIComp;
class LeaderboardsScoreList;

// One row handed to a renderer.
struct LeaderboardsItem
{
    int row = 0;
    int localPlayer = -1;
    const cv_leaderboard_score_t* record = nullptr;
    LeaderboardsScoreList* list = nullptr;
};

class LeaderboardsScoreRenderer
{
  public:
    virtual ~LeaderboardsScoreRenderer() = default;
    virtual void DrawSelection(const LeaderboardsItem& item, UIComp* comp, float x, float y) = 0;
    virtual void DrawEntry(const LeaderboardsItem& item, UIComp* comp, float x, float y) = 0;
};

class LeaderboardsScoreList
{
  public:
    static constexpr int kCacheMs = 300000;
    static constexpr int kPendingTimeoutMs = 10000;
    static constexpr int kErrorBackOffMs = 500;
    static constexpr int kAroundUserBackOffMs = 600;
    static constexpr int kMaxPageSize = 100;
    // The most ranks a board may hold: a larger total or rank (service or local file) is not believed.
    static constexpr int kMaxTotal = 100000;
    static constexpr int kMaxLookAhead = 20;

    enum Pending
    {
        PENDING_NONE = 0,
        PENDING_AROUND_USER = 1,
        PENDING_RANGE = 2
    };

    void Refresh(int player);
    void RequestRange(int first, int last, bool force);
    void FetchAround(int index);
    void HandleAnswer(const cv_event_t* event);
    void Draw(UIComp* listComp, LeaderboardsScoreRenderer* renderer);
    // What the list says in place of rows once its answer holds none (null while rows or a request are due).
    const char* EmptyNotice() const;
    // The rows from first (0-based) up to end (exclusive): selection, missing pages asked for, entries, then
    // the order check of what was drawn. Draw's work without the graphics.
    void DrawRows(int first, int end, LeaderboardsScoreRenderer* renderer, UIComp* comp, float x, float y);
    void ClearEntries();

    float GetRowHeight() const { return rowHeight; }
    void SetRowHeight(float h);
    int GetCount() const { return records.Count(); }
    int GetCurrentRow() const { return currentRow; }
    void SetCurrentRow(int row);
    // The record of a 1-based row, null outside 1..count.
    cv_leaderboard_score_t* GetEntry(int row);
    static bool IsEntryLoaded(const cv_leaderboard_score_t* record);
    void ScrollTo(UIComp* touchField, int row, bool instant);
    void LayoutMarker(UIComp* marker);

    String category;
    int filter = 0;
    int pageSize = 30;
    float rowHeight = 20.0f;
    int outstanding = 0;
    int currentRow = 0;
    Array<cv_leaderboard_score_t> records;
    uint32_t lastRequestTime = 0;
    uint32_t notBeforeTime = 0;
    int userRank = 0;
    int pending = PENDING_NONE;
    bool ascending = false;

  private:
    // The request gate: false while backing off or while a young request is pending (an old one is given up).
    bool GatePasses();
    void Sent(int kind);
    bool SendRange(int first, int count);
    void ResizeTo(int total);
};

class LeaderboardsManager
{
  public:
    static LeaderboardsManager& Get();
    // The lists are the manager's: they go with it at exit.
    ~LeaderboardsManager() { Reset(); }

    LeaderboardsManager() = default;

    void Init();
    void LoginLocalUsers();
    void ClearLastError() { lastError.Assign(""); }
    LeaderboardsScoreList* GetList(const char* category, int filter);
    void SubmitScore(int player, const cv_leaderboard_score_t* record, const char* category);
    bool HandleEvent(const cv_event_t* event);
    // Forgets every list and flag (tests, shutdown).
    void Reset();

    bool initialized = false;
    bool loggedIn = false;
    String lastError;
    Array<LeaderboardsScoreList*> lists;
};

// 0..3 when the id names local player 0..3, else -1.
int LocalPlayerIndexOf(const char* playerId);
// The engine clock in milliseconds (0 without an engine).
uint32_t Leaderboards_Now();
// The game director's small font the lists are drawn in (null before the game has loaded its fonts).
cv_font_t* Leaderboards_SmallFont();
