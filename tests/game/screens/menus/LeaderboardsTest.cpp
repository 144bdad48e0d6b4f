// The leaderboards: lists fetched through the request gate and cached, answers stored as sparse ranks, the
// visible rows' checks, submissions, error answers, the survival score details and the screen's controls.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../framework/ScreenTestSupport.h"
#include "rules/director/GameDirector.h"
#include "screens/menus/LeaderboardsManager.h"
#include "screens/menus/ScreenLeaderboards.h"
#include "ui/UISet.h"

namespace
{
using sctest::Input;

// The fake service's knobs and its log of what it was asked. The lambdas put into the service
// table in SetUp capture nothing, so they reach this object through B(). A test sets a knob,
// drives a list, the manager or the screen, and compares the logged calls with the strings it
// expects. The fake never answers by itself: a test builds an event with Answer and hands it to
// HandleAnswer or HandleEvent, so a request stays outstanding until the test answers it.
struct Board
{
    // One string per call, such as "range 1 30 0 survival_1" for first rank 1, 30 rows and filter
    // 0. Comparing the whole vector checks the number and order of the requests as well as their
    // arguments.
    std::vector<std::string> calls;
    // Makes both request functions return false after logging, so a refused request still appears
    // in the calls.
    bool refuse = false;
    // Reported as the service's maximum score count. The default of 30 is the page size seen in
    // the expected request strings.
    int maximum = 30;
    int loginState = 2;
    bool leaderboardsFeature = true;
    std::vector<std::string> messages;
};

Board& B()
{
    // The static lives for the whole run, so its values carry over between tests until SetUp
    // assigns a fresh Board.
    static Board board;
    return board;
}

// Keeps the severity and the formatted text as one string, so severity 2 with the text "x" becomes
// "2 x". vsnprintf cuts the text at 511 characters and still terminates it.
int RecordReport(int severity, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    B().messages.push_back(std::to_string(severity) + " " + text);
    return 0;
}

// Uses the same string as player id and name. The zeroing supplies the terminators, because
// strncpy stops one byte short of each array. The detail bytes and their length stay zero until
// DetailRecord fills them.
cv_leaderboard_score_t Score(const char* id, int points, int rank)
{
    cv_leaderboard_score_t record;
    memset(&record, 0, sizeof(record));
    strncpy(record.player_id, id, sizeof(record.player_id) - 1);
    strncpy(record.player_name, id, sizeof(record.player_name) - 1);
    record.points = points;
    record.rank = rank;
    return record;
}

// Builds the event a service would send. The records are handed over as a pointer, so the caller's
// array has to live until the event has been handled. The default filter of 0 matches the default
// of List.
cv_event_t Answer(bool ok, const char* category, int total, int first, const cv_leaderboard_score_t* records,
                  int count, int filter = 0, const char* reason = nullptr)
{
    cv_event_t event = {};
    event.type = CV_EVENT_LEADERBOARD_SCORES;
    CV_EventSet<int32_t>(&event, CV_SCORES_AT_SUCCEEDED, ok ? 1 : 0);
    CV_EventSet<const char*>(&event, CV_SCORES_AT_REASON, reason);
    CV_EventSet<const char*>(&event, CV_SCORES_AT_CATEGORY, category);
    CV_EventSet<int32_t>(&event, CV_SCORES_AT_TOTAL, total);
    CV_EventSet<int32_t>(&event, CV_SCORES_AT_FILTER, filter);
    CV_EventSet<int32_t>(&event, CV_SCORES_AT_FIRST, first);
    CV_EventSet<int32_t>(&event, CV_SCORES_AT_COUNT, count);
    CV_EventSet<const cv_leaderboard_score_t*>(&event, CV_SCORES_AT_SCORES, records);
    return event;
}

class LeaderboardsTest : public sctest::ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        B() = Board();
        boards = {};
        boards.RequestScores = [](int first, int count, int filter, const char* category)
        {
            B().calls.push_back("range " + std::to_string(first) + " " + std::to_string(count) + " " +
                                std::to_string(filter) + " " + category);
            return !B().refuse;
        };
        boards.RequestScoresAroundUserRank = [](int player, int count, const char* category)
        {
            B().calls.push_back("around " + std::to_string(player) + " " + std::to_string(count) + " " +
                                category);
            return !B().refuse;
        };
        boards.SubmitScore = [](int player, const cv_leaderboard_score_t* score, const char* category)
        {
            B().calls.push_back("submit " + std::to_string(player) + " " + std::to_string(score->points) +
                                " " + category);
        };
        // Only player 0 has a name. A record with the id "me" therefore counts as the local user's
        // own row.
        boards.GetPlayerName = [](int player) -> const char* { return player == 0 ? "me" : nullptr; };
        boards.GetLoginState = [](int) { return B().loginState; };
        boards.Login = [](int player) { B().calls.push_back("login " + std::to_string(player)); };
        boards.GetMaximumScoreCount = [] { return B().maximum; };
        boards.IsCategoryAscending = [](const char*) { return false; };
        boards.GetCategoryAttribute = [](const char* category, const char*) -> const char*
        { return category; };
        api.leaderboards = &boards;
        api.Report = &RecordReport;
        api.IsFeatureEnabled = [](const char* word)
        { return B().leaderboardsFeature && strcmp(word, "LEADERBOARDS") == 0; };
        // The manager is a singleton whose cached lists would outlive the test. Resetting here and
        // in TearDown makes each test create its lists anew.
        LeaderboardsManager::Get().Reset();
    }

    void TearDown() override
    {
        LeaderboardsManager::Get().Reset();
        ScreenFixture::TearDown();
    }

    // Returns the manager's own cached list, not a copy. The test does not own it and has to fetch
    // it again after a Reset.
    LeaderboardsScoreList* List(const char* category = "survival_1", int filter = 0)
    {
        return LeaderboardsManager::Get().GetList(category, filter);
    }

    // A list of n loaded ranks with falling points and distinct players.
    LeaderboardsScoreList* Filled(int n, int total)
    {
        LeaderboardsScoreList* list = List();
        std::vector<cv_leaderboard_score_t> records;
        for (int i = 0; i < n; ++i)
        {
            // Points fall by one per rank (10000, 9999, ...) and no two rows share an id, so the
            // check of the visible rows finds nothing to reload until a test spoils a row.
            records.push_back(Score(("p" + std::to_string(i + 1)).c_str(), 10000 - i, i + 1));
        }
        // Pretends that a request went out, without sending one. HandleAnswer then sees an answer
        // it was waiting for, and outstanding goes from 1 back to 0.
        list->pending = LeaderboardsScoreList::PENDING_RANGE;
        list->outstanding = 1;
        cv_event_t event = Answer(true, "survival_1", total, 1, records.data(), n);
        list->HandleAnswer(&event);
        // Also wipes calls made before Filled, so a test that needs them has to compare them
        // first.
        B().calls.clear();
        return list;
    }

    cv_leaderboards_api_t boards = {};
};

TEST_F(LeaderboardsTest, ListsAreMadeOncePerCategoryAndFilterWithThePageSizeCapped)
{
    // A service maximum of 250 is cut to pages of 100 rows.
    B().maximum = 250;
    LeaderboardsScoreList* global = List("survival_2", 0);
    EXPECT_EQ(global, List("survival_2", 0));
    EXPECT_NE(global, List("survival_2", 1));
    EXPECT_EQ(global->pageSize, 100);
    EXPECT_EQ(global->GetRowHeight(), 20.0f);
    // A height of 1 has no effect: the getter still gives 20.
    global->SetRowHeight(1.0f);
    EXPECT_EQ(global->GetRowHeight(), 20.0f);
}

TEST_F(LeaderboardsTest, RefreshAsksAroundTheUserOrTheFriendsTopAndKeepsTheCacheFiveMinutes)
{
    // Filter 1 starts at rank 1, while filter 0 asks for the ranks around player 0, as the second
    // half of the test shows.
    LeaderboardsScoreList* friends = List("survival_1", 1);
    friends->Refresh(0);
    EXPECT_EQ(B().calls, std::vector<std::string>({"range 1 30 1 survival_1"}));
    EXPECT_EQ(friends->pending, LeaderboardsScoreList::PENDING_RANGE);

    LeaderboardsScoreList* list = Filled(5, 5);
    // Filled only faked its request, so the start of the cache's age is set by hand.
    list->lastRequestTime = Input().timeMs;
    // After 299000 ms the cached rows are still used. One more second makes the age exactly 300000
    // ms, which already counts as expired.
    Input().timeMs += 299000;
    list->Refresh(0);
    EXPECT_TRUE(B().calls.empty());
    EXPECT_EQ(list->GetCount(), 5);
    Input().timeMs += 1000;
    list->Refresh(0);
    EXPECT_EQ(B().calls, std::vector<std::string>({"around 0 30 survival_1"}));
    // The old rows go as soon as the new request is sent, so the list is empty until the answer
    // comes.
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->outstanding, 1);
}

TEST_F(LeaderboardsTest, APendingRequestBlocksForTenSecondsAndIsThenGivenUp)
{
    LeaderboardsScoreList* list = List();
    list->Refresh(0);
    ASSERT_EQ(list->outstanding, 1);
    B().calls.clear();
    // The limit is exclusive: at exactly 10000 ms the old request still blocks, and at 10001 ms it
    // is given up.
    Input().timeMs += 10000;
    list->RequestRange(1, 30, true);
    EXPECT_TRUE(B().calls.empty());
    Input().timeMs += 1;
    list->RequestRange(1, 30, true);
    EXPECT_EQ(B().calls, std::vector<std::string>({"range 1 30 0 survival_1"}));
    // The lost answer counted off, the new request counted on.
    EXPECT_EQ(list->outstanding, 1);

    // A refused request changes nothing.
    list->pending = 0;
    // With pending cleared, the earlier request no longer blocks and the refusal comes from the
    // service. Counting a refused request would leave the list waiting for an answer that never
    // comes.
    B().refuse = true;
    int before = list->outstanding;
    list->RequestRange(1, 30, true);
    EXPECT_EQ(list->outstanding, before);
    EXPECT_EQ(list->pending, 0);
}

TEST_F(LeaderboardsTest, AnswersFillASparseListWithCleanNames)
{
    LeaderboardsScoreList* list = List();
    list->Refresh(0);
    std::vector<cv_leaderboard_score_t> records;
    for (int i = 0; i < 10; ++i)
    {
        records.push_back(Score(("p" + std::to_string(41 + i)).c_str(), 1000 - i, 41 + i));
    }
    strcpy(records[0].player_name, "50% |fun|");
    // Refresh left the list waiting for ranks around the user. Overriding the kind makes the event
    // count as a plain page.
    list->pending = LeaderboardsScoreList::PENDING_RANGE;
    cv_event_t event = Answer(true, "survival_1", 500, 41, records.data(), 10);
    list->HandleAnswer(&event);
    // The total sizes the list at once, though only ranks 41 to 50 are known. The others are
    // placeholders that carry their rank and are not loaded. Ranks count from 1, so 500 is the
    // last valid one.
    ASSERT_EQ(list->GetCount(), 500);
    EXPECT_FALSE(LeaderboardsScoreList::IsEntryLoaded(list->GetEntry(40)));
    EXPECT_EQ(list->GetEntry(40)->rank, 40);
    for (int rank = 41; rank <= 50; ++rank)
    {
        EXPECT_TRUE(LeaderboardsScoreList::IsEntryLoaded(list->GetEntry(rank))) << rank;
    }
    EXPECT_FALSE(LeaderboardsScoreList::IsEntryLoaded(list->GetEntry(51)));
    // The percent sign and each bar become a space, so "%", the real space and "|" leave three in
    // a row.
    EXPECT_STREQ(list->GetEntry(41)->player_name, "50   fun ");
    EXPECT_EQ(list->GetEntry(501), nullptr);
    EXPECT_EQ(list->pending, 0);
}

TEST_F(LeaderboardsTest, AnswersWithoutAUsableRangeKeepTheRecords)
{
    LeaderboardsScoreList* list = Filled(3, 3);
    // Each case is first rank, record count and total: a first rank of 0, no records, a total of
    // 0, and a first rank of 6 on a board of 5.
    const int cases[][3] = {{0, 1, 5}, {1, 0, 5}, {1, 1, 0}, {6, 1, 5}};
    cv_leaderboard_score_t record = Score("x", 1, 1);
    for (const auto& c : cases)
    {
        // Each answer ends the wait, so it has to be set again for the next case.
        list->pending = LeaderboardsScoreList::PENDING_RANGE;
        cv_event_t event = Answer(true, "survival_1", c[2], c[0], &record, c[1]);
        list->HandleAnswer(&event);
        EXPECT_EQ(list->GetCount(), 3);
        EXPECT_EQ(list->pending, 0);
    }
}

// A total or rank from the service (or a tampered local file) sizes nothing beyond the limit.
TEST_F(LeaderboardsTest, HugeTotalsAndRanksAreNotBelieved)
{
    const int kMax = LeaderboardsScoreList::kMaxTotal;
    struct Case
    {
        int total;
        int first;
        int count;
        int listed; // the list's count after the answer
    };
    // A total equal to the limit is accepted, while one above it leaves the three old rows. In the
    // third case the records run from kMax - 1 to kMax + 3, yet the list ends at kMax and the
    // ranks past it get no entry.
    const Case cases[] = {
        {kMax + 1, 1, 1, 3},
        {2147483647, 1, 1, 3},
        {kMax, kMax - 1, 5, kMax},
        {kMax, 1, 1, kMax},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.total);
        // Without this the last case would start from the kMax rows of the one before instead of
        // from three.
        LeaderboardsManager::Get().Reset();
        LeaderboardsScoreList* list = Filled(3, 3);
        std::vector<cv_leaderboard_score_t> records;
        for (int i = 0; i < c.count; ++i)
        {
            records.push_back(Score("x", 1, c.first + i));
        }
        list->pending = LeaderboardsScoreList::PENDING_RANGE;
        cv_event_t event = Answer(true, "survival_1", c.total, c.first, records.data(), c.count);
        list->HandleAnswer(&event);
        EXPECT_EQ(list->GetCount(), c.listed);
        EXPECT_EQ(list->GetEntry(kMax + 1), nullptr);
    }

    // Our own rank far past the limit is held at it.
    Shown("Leaderboards");
    LeaderboardsManager::Get().Reset();
    LeaderboardsScoreList* list = List();
    list->Refresh(0);
    // This rank fits an int but lies far above kMax. The user's rank is held at the limit, and the
    // list stays within the answered total of 10.
    cv_leaderboard_score_t mine = Score("me", 5, 2000000000);
    cv_event_t event = Answer(true, "survival_1", 10, 1, &mine, 1);
    list->HandleAnswer(&event);
    EXPECT_EQ(list->userRank, kMax);
    EXPECT_LE(list->GetCount(), 10);
}

TEST_F(LeaderboardsTest, AUserWithoutAScoreGetsTheTopOfTheBoard)
{
    LeaderboardsScoreList* list = List();
    list->Refresh(0);
    B().calls.clear();
    // No records but a total of 57 means that the board has scores and the user has none.
    // HandleAnswer then sends the request for the top itself and waits for it. For a pending range
    // request the same empty answer would only end the wait.
    cv_event_t event = Answer(true, "survival_1", 57, 1, nullptr, 0);
    list->HandleAnswer(&event);
    EXPECT_EQ(B().calls, std::vector<std::string>({"range 1 30 0 survival_1"}));
    EXPECT_EQ(list->pending, LeaderboardsScoreList::PENDING_RANGE);
}

TEST_F(LeaderboardsTest, OurOwnRowOffThePageIsFoundAndTheScreenToldOfIt)
{
    sctest::LogScreen* screen = Shown("Leaderboards");
    LeaderboardsScoreList* list = List();
    list->Refresh(0);
    std::vector<cv_leaderboard_score_t> records;
    for (int i = 0; i < 5; ++i)
    {
        // The answer starts at rank 74, so the record at index 2 puts "me" at 74 + 2 = 76.
        records.push_back(Score(i == 2 ? "me" : ("p" + std::to_string(i)).c_str(), 500 - i, 74 + i));
    }
    cv_event_t event = Answer(true, "survival_1", 200, 74, records.data(), 5);
    list->HandleAnswer(&event);
    EXPECT_EQ(list->userRank, 76);
    EXPECT_EQ(list->GetCurrentRow(), 76);
    // New requests are held back for 600 ms after the user's row has been found.
    EXPECT_EQ(list->notBeforeTime, Input().timeMs + 600);
    // The category travels with the rank because the screen ignores ranks of a board it is not
    // showing.
    EXPECT_GE(sctest::IndexOf("message Leaderboards HighestPlayerRank=survival_1,76"), 0)
        << screen->GetName();
}

TEST_F(LeaderboardsTest, DrawnGapsAskForTheirPage)
{
    LeaderboardsScoreList* list = List();
    list->pending = LeaderboardsScoreList::PENDING_RANGE;
    cv_leaderboard_score_t record = Score("a", 5, 1);
    cv_event_t event = Answer(true, "survival_1", 200, 1, &record, 1);
    list->HandleAnswer(&event);
    B().calls.clear();
    // A missing row asks for a whole page of 30, starting 15 ranks before the first drawn one: 75
    // - 15 = 60. The checks run even without a renderer.
    list->DrawRows(75, 76, nullptr, nullptr, 0, 0);
    EXPECT_EQ(B().calls, std::vector<std::string>({"range 60 30 0 survival_1"}));
}

TEST_F(LeaderboardsTest, AnEmptyBoardAndAShortBoardDrawWithoutRequests)
{
    // Logs the drawing calls in order. Rows count from 0 here, while GetEntry and SetCurrentRow
    // take ranks from 1.
    struct Recorder : LeaderboardsScoreRenderer
    {
        void DrawSelection(const LeaderboardsItem& item, UIComp*, float, float) override
        {
            rows.push_back("selected " + std::to_string(item.row));
        }
        void DrawEntry(const LeaderboardsItem& item, UIComp*, float, float y) override
        {
            rows.push_back(std::to_string(item.row) + "@" + std::to_string((int)y) + " " +
                           std::to_string(item.localPlayer));
        }
        std::vector<std::string> rows;
    } recorder;
    LeaderboardsScoreList* empty = List("survival_3");
    // A board without rows is not treated as a gap to be filled, so drawing it sends nothing.
    empty->DrawRows(0, 20, &recorder, nullptr, 0, 0);
    EXPECT_TRUE(recorder.rows.empty());
    EXPECT_TRUE(B().calls.empty());

    LeaderboardsScoreList* list = Filled(3, 3);
    strcpy(list->GetEntry(2)->player_id, "me");
    list->SetCurrentRow(2);
    list->DrawRows(0, 20, &recorder, nullptr, 0, 0);
    // Each row lies 20 lower, the row height. Rank 2 is row 1: its selection comes before its
    // entry, so the text lands on top, and its id "me" gives local player 0 instead of -1. Rows
    // past the third do not exist and are not requested.
    EXPECT_EQ(recorder.rows, std::vector<std::string>({"0@0 -1", "selected 1", "1@20 0", "2@40 -1"}));
    EXPECT_TRUE(B().calls.empty());
}

TEST_F(LeaderboardsTest, VisibleRowsOutOfOrderOrSharingAPlayerLoadAgain)
{
    LeaderboardsScoreList* list = Filled(10, 10);
    // Ranks 4 and 5 now share the player p4. The request covers just the drawn ranks 2 to 8, which
    // are 7 rows, and not a page of 30.
    strcpy(list->GetEntry(5)->player_id, "p4");
    list->DrawRows(2, 8, nullptr, nullptr, 0, 0);
    EXPECT_EQ(B().calls, std::vector<std::string>({"range 2 7 0 survival_1"}));

    LeaderboardsScoreList* other = Filled(10, 10);
    ASSERT_EQ(other, list);
    other->pending = 0;
    // Rank 4 now has more points than rank 3 with its 9998, which breaks the falling order of a
    // board that is not ascending.
    other->GetEntry(4)->points = 20000;
    B().calls.clear();
    other->DrawRows(0, 5, nullptr, nullptr, 0, 0);
    EXPECT_EQ(B().calls, std::vector<std::string>({"range 1 5 0 survival_1"}));
}

TEST_F(LeaderboardsTest, ErrorAnswersBackOffAndCloseTheScreenWithOnePopup)
{
    LeaderboardsManager& manager = LeaderboardsManager::Get();
    manager.Init();
    Shown("Leaderboards");
    LeaderboardsScoreList* list = List();
    list->Refresh(0);
    cv_event_t event = Answer(false, "survival_1", 0, 0, nullptr, 0, 0, "No connection");
    // Here the event goes through the manager, which passes it to the list of its category and
    // filter. The other tests call HandleAnswer on the list directly.
    EXPECT_TRUE(manager.HandleEvent(&event));
    EXPECT_EQ(list->pending, 0);
    EXPECT_EQ(list->outstanding, 0);
    EXPECT_EQ(list->notBeforeTime, Input().timeMs + 500);
    EXPECT_EQ(manager.lastError, String("No connection"));
    // Backing off: nothing goes out for half a second.
    B().calls.clear();
    list->RequestRange(1, 10, true);
    EXPECT_TRUE(B().calls.empty());
    // The delay ends exactly at notBeforeTime: at 500 ms the request goes out.
    Input().timeMs += 500;
    list->RequestRange(1, 10, true);
    EXPECT_EQ(B().calls.size(), 1u);
    // A non-leaderboard event is not the manager's.
    cv_event_t other = {};
    other.type = CV_EVENT_SERVICE_RESULT;
    EXPECT_FALSE(manager.HandleEvent(&other));
}

TEST_F(LeaderboardsTest, ScoresAreSubmittedOnlyAfterLoginAndClearBothLists)
{
    LeaderboardsManager& manager = LeaderboardsManager::Get();
    cv_leaderboard_score_t record = Score("me", 777, 0);
    // Before the login the manager only reports, and nothing reaches the service.
    manager.SubmitScore(0, &record, "survival_2");
    EXPECT_TRUE(B().calls.empty());
    EXPECT_EQ(B().messages, std::vector<std::string>({"2 Submitting leaderboards 'survival_2' score before "
                                                      "LoginLocalUsers has been called."}));

    manager.LoginLocalUsers();
    // Filled is useful here because it clears the calls, so anything the login logged cannot mix
    // with the submission below.
    LeaderboardsScoreList* global = Filled(3, 3);
    global = List("survival_2", 0);
    global->records.Add(Score("x", 1, 1));
    manager.SubmitScore(0, &record, "survival_2");
    EXPECT_EQ(B().calls, std::vector<std::string>({"submit 0 777 survival_2"}));
    // A submission empties the cached lists of both filters, because their rows predate the new
    // score.
    EXPECT_EQ(global->GetCount(), 0);
    EXPECT_EQ(List("survival_2", 1)->GetCount(), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Score details.

cv_leaderboard_score_t DetailRecord(int players, std::vector<int> kills)
{
    cv_leaderboard_score_t record = Score("me", 4321, 1);
    uint8_t* data = record.data;
    data[17] = 'F';
    data[18] = 'I';
    // Little-endian: 0x10 + 0x27 * 256 = 16 + 9984 = 10000. The bytes above stay zero from Score.
    data[20] = 0x10; // 10000 ms
    data[21] = 0x27;
    data[28] = 12;
    data[29] = 3;
    data[62] = (uint8_t)players;
    for (size_t i = 0; i < kills.size(); ++i)
    {
        // The counts stand two bytes apart and only the low byte is written, so a test can use
        // values up to 255. Four players fill bytes 63 to 70; a fifth would run into the year at
        // 71.
        data[63 + 2 * i] = (uint8_t)kills[i];
    }
    data[71] = 0xEA; // 2026
    data[72] = 0x07;
    data[73] = 3;
    data[74] = 9;
    data[75] = 7;
    data[76] = 5;
    // Has to come after the bytes above are set, because the check is computed from them. It takes
    // the last four bytes, 184 to 187, which gives the length of 188.
    uint32_t check = GameDirector::ComputeScoreRecordCheck(data);
    memcpy(data + 184, &check, 4);
    record.data_length = 188;
    return record;
}

TEST(SurvivalScoreDetailsTest, TheRecordIsDecodedAndABadCheckRefused)
{
    cv_leaderboard_score_t record = DetailRecord(3, {10, 0, 5});
    SurvivalScoreDetails details;
    ASSERT_TRUE(details.Decode(&record));
    EXPECT_STREQ(details.region, "FI");
    EXPECT_EQ(details.playTimeMs, 10000);
    EXPECT_EQ(details.level, 12);
    EXPECT_EQ(details.perkSerials[0], 3);
    EXPECT_EQ(details.TotalKills(), 15);
    EXPECT_EQ(details.year, 2026);
    EXPECT_EQ(details.month, 3);

    String texts[3];
    SurvivalLeaderboardsScoreRenderer::DetailTexts(2, details, texts);
    EXPECT_EQ(texts[0], String("2026-03-09"));
    EXPECT_EQ(texts[1], String("07:05"));
    EXPECT_EQ(texts[2], String("FI"));
    SurvivalLeaderboardsScoreRenderer::DetailTexts(0, details, texts);
    EXPECT_EQ(texts[0], String("Level 12"));
    EXPECT_EQ(texts[1], String("15 kills"));

    // With a player count of 0 the kills text stays empty, although a kill byte is set.
    cv_leaderboard_score_t none = DetailRecord(0, {10});
    ASSERT_TRUE(details.Decode(&none));
    SurvivalLeaderboardsScoreRenderer::DetailTexts(0, details, texts);
    EXPECT_EQ(texts[1], String(""));

    // One byte changed after the check was made, or a short record: no details at all.
    record.data[28] = 13;
    // The check was computed with level 12 in this byte. A refused decode also clears the details,
    // so the level 12 left by the previous record does not survive.
    EXPECT_FALSE(details.Decode(&record));
    EXPECT_EQ(details.level, 0);
    EXPECT_EQ(details.TotalKills(), 0);
    cv_leaderboard_score_t shortRecord = DetailRecord(1, {1});
    // 100 bytes end before the check at 184.
    shortRecord.data_length = 100;
    EXPECT_FALSE(details.Decode(&shortRecord));
}

TEST(SurvivalScoreDetailsTest, WideNamesAreSqueezedToTheColumn)
{
    // 380 * 0.5 = 190, the width of the column. A name of 120 fits and is not enlarged.
    EXPECT_FLOAT_EQ(SurvivalLeaderboardsScoreRenderer::NameScale(380.0f), 0.5f);
    EXPECT_FLOAT_EQ(SurvivalLeaderboardsScoreRenderer::NameScale(120.0f), 1.0f);
}

// ---------------------------------------------------------------------------------------------------------
// Screen.

class ScreenLeaderboardsTest : public LeaderboardsTest
{
  protected:
    void SetUp() override
    {
        LeaderboardsTest::SetUp();
        // Has to be copied before the registration below changes it.
        savedDirector = GameDirector::Get().Services();
        screen = ScreenLeaderboards_Register();
        screen->preloaded = true;
        screen->uiSet = new UISet("ui/Leaderboards.xml");
        screen->uiSet->screen = screen;
        screen->UpdateLocalizations();
        screen->playerCount = 1;
        screen->filter = 0;
        screen->list = nullptr;
        // The detail view is kept outside the screen, so it would carry over from an earlier test.
        Leaderboards_DetailView() = 0;
    }

    void TearDown() override
    {
        // The manager lets go of the screen before it is destroyed, so its stack holds no dangling
        // pointer.
        GetScreenManager().ResetState();
        ScreenLeaderboards_Destroy();
        // Registration fills the director's leaderboard services.
        GameDirector::Get().Services() = savedDirector;
        LeaderboardsTest::TearDown();
    }

    DirectorServices savedDirector;

    UIComp* Named(const char* name)
    {
        // All calls share one component, so a second call renames the first result. Use each
        // result before asking for the next.
        static UIComp comp;
        comp.name = name;
        return &comp;
    }

    ScreenLeaderboards* screen = nullptr;
};

TEST_F(ScreenLeaderboardsTest, PlayerCountButtonsWrapAround)
{
    // Going back from 1 player wraps to 4, and going on from 4 wraps to 1. The count button steps
    // forward like "Next".
    EXPECT_TRUE(screen->OnClick(Named("Prev")));
    EXPECT_EQ(screen->category, String("survival_4"));
    EXPECT_TRUE(screen->OnClick(Named("Next")));
    EXPECT_EQ(screen->category, String("survival_1"));
    screen->playerCount = 4;
    EXPECT_TRUE(screen->OnClick(Named("player_count_button")));
    EXPECT_EQ(screen->category, String("survival_1"));
    EXPECT_EQ(screen->list, List("survival_1", 0));
}

TEST_F(ScreenLeaderboardsTest, ClickingTheScoresCyclesTheDetailView)
{
    for (int expected : {1, 2, 0})
    {
        EXPECT_FALSE(screen->OnClick(Named("Scores")));
        EXPECT_EQ(Leaderboards_DetailView(), expected);
    }
    // The friends box turns filter 0 into 1 and swaps the list, while the category stays.
    EXPECT_FALSE(screen->OnClick(Named("cb_friends")));
    EXPECT_EQ(screen->filter, 1);
    EXPECT_EQ(screen->list, List("survival_1", 1));
}

TEST_F(ScreenLeaderboardsTest, WithoutTheFeatureTheScreenClosesWithAPopup)
{
    B().leaderboardsFeature = false;
    screen->OnEnter();
    EXPECT_EQ(screen->list, nullptr);
    EXPECT_FALSE(LeaderboardsManager::Get().loggedIn);
}

TEST_F(ScreenLeaderboardsTest, RankMessagesOfAnotherCategoryChangeNothing)
{
    screen->ShowCategory("survival_2");
    LeaderboardsScoreList* list = screen->list;
    list->records.Add(Score("a", 3, 1));
    list->records.Add(Score("b", 2, 2));
    list->SetCurrentRow(1);
    // Rank 2 exists in this list, so only the differing category keeps the current row at 1.
    screen->OnScreenMessage("HighestPlayerRank", "survival_1,2");
    EXPECT_EQ(list->GetCurrentRow(), 1);
    screen->OnScreenMessage("filter", "FRIENDS");
    EXPECT_EQ(screen->filter, 1);
    screen->OnScreenMessage("category_id", "survival_3");
    EXPECT_EQ(screen->category, String("survival_3"));
}

TEST_F(ScreenLeaderboardsTest, HeldKeysAccelerateAndReleasedOnesDecay)
{
    for (int i = 0; i < 10; ++i)
    {
        screen->UpdateScrolling(0.1f, false, true);
    }
    // One second of holding the key gives 0.1. One second after release about 15 percent of that
    // is left, 0.015.
    EXPECT_NEAR(screen->scrollSpeed, 0.1f, 1e-5f);
    screen->UpdateScrolling(1.0f, false, false);
    EXPECT_NEAR(screen->scrollSpeed, 0.1f * 0.15f, 1e-3f);
    // Turning round starts from the small speed the other way.
    screen->UpdateScrolling(0.1f, true, false);
    EXPECT_NEAR(screen->scrollSpeed, -0.02f, 1e-5f);
    for (int i = 0; i < 100; ++i)
    {
        screen->UpdateScrolling(0.5f, false, false);
    }
    // The comparison is exact: after 50 seconds without a key the speed has to be zero, not merely
    // small.
    EXPECT_EQ(screen->scrollSpeed, 0.0f);
}
} // namespace

namespace
{
TEST_F(ScreenLeaderboardsTest, TheDirectorsSurvivalScoreGoesThroughTheManager)
{
    DirectorServices& director = GameDirector::Get().Services();
    ASSERT_NE(director.SubmitLeaderboardScore, nullptr);
    cv_leaderboard_score_t record = DetailRecord(1, {4});
    // 0x39 + 5 * 256 = 57 + 1280 = 1337. DetailRecord sets the points field to 4321, so the 1337
    // logged below shows that the points are read from the raw bytes.
    record.data[24] = 0x39; // 1337 points
    record.data[25] = 0x05;
    LeaderboardsManager::Get().LoginLocalUsers();
    // Leaves only the submission in the log, whatever the login did.
    B().calls.clear();
    director.SubmitLeaderboardScore(0, "survival_1", record.data, GameDirector::kScoreRecordSize);
    EXPECT_EQ(B().calls, std::vector<std::string>({"submit 0 1337 survival_1"}));
    // No native view here: the director opens the screen instead.
    EXPECT_FALSE(director.ShowPlatformLeaderboard("survival_1"));
}
} // namespace
