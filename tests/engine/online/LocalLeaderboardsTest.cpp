// Local leaderboards database: best 100 per category, ordering and ties, result events, the file across a
// reload, and damaged or odd files.
#include <algorithm>
#include <regex>

#include "../../common/KillWhileWriting.h"
#include "OnlineTestSupport.h"
#include "cv/LocalLeaderboards.h"

using cvtest::Events;
using cvtest::OnlineFixture;
using cvtest::Score;

namespace
{
// Checks the local score store through the leaderboards API, through the implementation itself,
// and through the database and file beneath it. Submit adds a score to the array named after its
// category, and Request reads a range back from the event that the store queues. StoredPoints
// looks at the array directly, which keeps the order of submission and not the ranking. Restart
// drops the databases held in memory, so what is read after it comes from the file; a test that
// prepares that file itself must do so before Start or Restart.
class LocalLeaderboardsTest : public OnlineFixture
{
  protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        InstallCategories();
    }

    void Start() { StartServices("LEADERBOARDS LOCAL_LEADERBOARDS"); }

    void Restart()
    {
        // The store keeps a pointer to its database, so the modules go down before ReleaseAll
        // takes the databases away. Start then has to load the file again.
        CVI_ShutdownExtensionModules();
        DataManager::GetEngineInstance()->ReleaseAll();
        Start();
    }

    // For tests that look at what a submission writes into the caller's record: Submit works on a
    // local record that is gone when it returns.
    LeaderboardsImplementation* Local() { return CVI_GetLeaderboardsImplementation(); }

    void Submit(const char* category, int points, std::vector<uint8_t> data = {})
    {
        cv_leaderboard_score_t score = Score(points, data);
        api->leaderboards->SubmitScore(0, &score, category);
    }

    // One request answered at once: the event is already queued when the call returns.
    cvtest::ServiceEvent Request(int first, int count, int filter, const char* category)
    {
        Events().clear();
        EXPECT_TRUE(api->leaderboards->RequestScores(first, count, filter, category));
        CVI_DispatchInputEvents();
        // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a
        // function that returns one. The empty event below keeps a failed request from reading
        // past the list.
        EXPECT_EQ(Events().size(), 1u);
        return Events().empty() ? cvtest::ServiceEvent() : Events()[0];
    }

    std::vector<int> Points(const cvtest::ServiceEvent& event) const
    {
        std::vector<int> points;
        for (const cv_leaderboard_score_t& score : event.scores)
        {
            points.push_back(score.points);
        }
        return points;
    }

    // Lists the nodes from oldest to newest. A category without an array gives an empty list.
    std::vector<int> StoredPoints(const char* category)
    {
        DMArray* array =
            DataManager::GetEngineInstance()->GetDatabase(CV_LOCAL_LEADERBOARDS_FILE)->GetArray(category);
        std::vector<int> points;
        for (int i = 0; array != nullptr && i < array->GetNodeCount(); ++i)
        {
            points.push_back(atoi(array->GetNodeByIndex(i)->GetValue("points")));
        }
        return points;
    }

    void CopyDatabaseFixture()
    {
        // Must run before Start, or the store has already loaded its scores without this file. The
        // folder may not exist yet, and writing the file would not create it.
        const std::string target = UserFile("leaderboards-db.xml");
        const std::string made = "mkdir -p '" + target.substr(0, target.rfind('/')) + "'";
        ASSERT_EQ(system(made.c_str()), 0);
        cvtest::WriteFileBytes(target, cvtest::FixtureText("leaderboards-db.xml"));
    }
};
} // namespace

TEST_F(LocalLeaderboardsTest, ScoresComeBackBestFirstWithRanksDatesAndData)
{
    Start();
    ASSERT_NE(Local(), nullptr);
    EXPECT_STREQ(Local()->GetName(), "LocalDatabase");
    Submit("SURVIVAL_SCORE", 10);
    Submit("SURVIVAL_SCORE", 30, {1, 200, 0});
    Submit("SURVIVAL_SCORE", 20);

    cvtest::ServiceEvent event = Request(1, 10, 0, "SURVIVAL_SCORE");
    EXPECT_EQ(event.type, (uint32_t)CV_EVENT_LEADERBOARD_SCORES);
    EXPECT_EQ(event.succeeded, 1);
    EXPECT_EQ(event.category, "SURVIVAL_SCORE");
    EXPECT_FALSE(event.hasReason);
    EXPECT_EQ(event.total, 3);
    EXPECT_EQ(event.first, 1);
    EXPECT_EQ(event.count, 3);
    EXPECT_EQ(Points(event), (std::vector<int>{30, 20, 10}));
    const std::regex date("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d");
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(event.scores[i].rank, i + 1);
        EXPECT_TRUE(std::regex_match(event.scores[i].player_name, date)) << event.scores[i].player_name;
        // An answered score carries an id of lowercase hex digits, unlike the two numbers joined
        // by an underscore that a submission writes into its record.
        EXPECT_TRUE(std::regex_match(event.scores[i].player_id, std::regex("[0-9a-f]+")));
    }
    // The trailing zero byte counts, so the length is 3 and not 2, and 200 shows that bytes above
    // 127 come back unsigned.
    EXPECT_EQ(event.scores[0].data_length, 3);
    EXPECT_EQ(event.scores[0].data[1], 200);
    EXPECT_EQ(event.scores[1].data_length, 0);
    EXPECT_EQ(
        CountLines("Sending event with scores 1..3 (3 scores of 3) for category 'SURVIVAL_SCORE' with filter "
                   "'GLOBAL'"),
        1);
    // Around the user: the top of the list.
    Events().clear();
    EXPECT_TRUE(api->leaderboards->RequestScoresAroundUserRank(0, 2, "SURVIVAL_SCORE"));
    CVI_DispatchInputEvents();
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Points(Events()[0]), (std::vector<int>{30, 20}));
    EXPECT_EQ(api->leaderboards->GetLoginState(3), 2);
    EXPECT_FALSE(api->leaderboards->IsNativeViewSupported());
}

TEST_F(LocalLeaderboardsTest, AscendingCategoriesRankLowFirstAndTiesKeepSubmissionOrder)
{
    Start();
    // The data byte tells the two scores of 5 apart: the one marked 1 came first and must rank
    // ahead of the one marked 2.
    Submit("FASTEST_CLEAR", 5, {1});
    Submit("FASTEST_CLEAR", 3);
    Submit("FASTEST_CLEAR", 5, {2});
    Submit("FASTEST_CLEAR", 1);
    cvtest::ServiceEvent event = Request(1, 30, 0, "FASTEST_CLEAR");
    EXPECT_EQ(Points(event), (std::vector<int>{1, 3, 5, 5}));
    EXPECT_EQ(event.scores[2].data[0], 1);
    EXPECT_EQ(event.scores[3].data[0], 2);

    // Ties keep their order where high scores lead, too. An ascending list merely turned round
    // would put 2 before 1.
    Submit("SURVIVAL_SCORE", 5, {1});
    Submit("SURVIVAL_SCORE", 5, {2});
    event = Request(1, 30, 0, "SURVIVAL_SCORE");
    EXPECT_EQ(event.scores[0].data[0], 1);
    EXPECT_EQ(event.scores[1].data[0], 2);
}

TEST_F(LocalLeaderboardsTest, TheHundredAndFirstScoreDropsTheWorstLastOfEquals)
{
    Start();
    struct Case
    {
        const char* category;
        int extra;           // points of the 101st submission
        std::vector<int> at; // points expected at positions 0, 1 and 100 of the array afterwards (-1 absent)
        int count99;         // how many nodes with the worst value remain
    };
    // 100 scores: 1000, 1001, ... with two nodes sharing the worst value at the front.
    for (int round = 0; round < 2; ++round)
    {
        const char* category = round == 0 ? "SURVIVAL_SCORE" : "FASTEST_CLEAR";
        // High scores lead in SURVIVAL_SCORE, so 1 is below all others. Low ones lead in
        // FASTEST_CLEAR, so there 5000 is worse than the 1000 to 1097 that follow.
        const int worst = round == 0 ? 1 : 5000;
        Submit(category, worst, {1});
        Submit(category, worst, {2});
        for (int i = 0; i < 98; ++i)
        {
            Submit(category, 1000 + i);
        }
        EXPECT_EQ(StoredPoints(category).size(), 100u);
        // A better score pushes out the later of the two worst.
        Submit(category, round == 0 ? 2000 : 2);
        std::vector<int> stored = StoredPoints(category);
        ASSERT_EQ(stored.size(), 100u);
        EXPECT_EQ(stored[0], worst);
        // The worst node at index 1 is gone and the 1000 behind it has moved up, while the new
        // score stands at the end: dropping a node does not reorder the rest.
        EXPECT_EQ(stored[1], 1000);
        EXPECT_EQ(stored.back(), round == 0 ? 2000 : 2);
        DMArray* array =
            DataManager::GetEngineInstance()->GetDatabase(CV_LOCAL_LEADERBOARDS_FILE)->GetArray(category);
        // Both worst nodes had the same points; only the data byte shows that the earlier one
        // stayed.
        EXPECT_STREQ(array->GetNodeByIndex(0)->GetValue("data"), "1");
        // A score that only equals the worst one is itself dropped.
        Submit(category, worst);
        stored = StoredPoints(category);
        EXPECT_EQ(stored.size(), 100u);
        EXPECT_EQ(stored[0], worst);
        // The newcomer is the later of two equal worst scores, so it goes and the last node is
        // still the 2000 or 2 from before.
        EXPECT_NE(stored.back(), worst);
    }
}

TEST_F(LocalLeaderboardsTest, RequestRangesFiltersAndUnknownCategories)
{
    Start();
    for (int points : {50, 40, 30, 20, 10})
    {
        Submit("SURVIVAL_SCORE", points);
    }
    // Three positions from 0 are 0, 1 and 2. Ranks begin at 1, so two scores come back, while the
    // event repeats the 0 that was asked for.
    cvtest::ServiceEvent event = Request(0, 3, 0, "SURVIVAL_SCORE");
    EXPECT_EQ(Points(event), (std::vector<int>{50, 40})); // position 0 is skipped
    EXPECT_EQ(event.first, 0);
    EXPECT_EQ(event.scores[0].rank, 1);

    // Positions 4 to 13 are asked for and the list ends at 5, so the range is cut to two scores.
    event = Request(4, 10, 0, "SURVIVAL_SCORE");
    EXPECT_EQ(Points(event), (std::vector<int>{20, 10}));
    EXPECT_EQ(event.scores[1].rank, 5);

    // A range past the end is a success with an empty page; the total of 5 still tells the program
    // that scores exist.
    event = Request(6, 10, 0, "SURVIVAL_SCORE");
    EXPECT_EQ(event.succeeded, 1);
    EXPECT_EQ(event.count, 0);
    EXPECT_FALSE(event.hasScores);
    EXPECT_EQ(event.total, 5);
    EXPECT_EQ(
        CountLines("Sending event with no scores (5 scores in category) for category 'SURVIVAL_SCORE' with "
                   "filter 'GLOBAL'"),
        1);

    // Counts that fit no list: nothing is copied and nothing goes wrong.
    event = Request(1, -5, 0, "SURVIVAL_SCORE");
    EXPECT_EQ(event.count, 0);
    event = Request(2, 1 << 30, 0, "SURVIVAL_SCORE");
    EXPECT_EQ(event.count, 4);
    // INT32_MAX + 10 does not fit in 32 bits: an end position worked out in plain int would
    // overflow here.
    event = Request(INT32_MAX, 10, 0, "SURVIVAL_SCORE");
    EXPECT_EQ(event.count, 0);
    // This range ends below position 1, since INT32_MIN + INT32_MAX is -1, so it holds no score.
    event = Request(INT32_MIN, INT32_MAX, 0, "SURVIVAL_SCORE");
    EXPECT_EQ(event.count, 0);
    // Six positions from -3 reach up to 2, and of these only 1 and 2 hold scores.
    event = Request(-3, 6, 0, "SURVIVAL_SCORE");
    EXPECT_EQ(Points(event), (std::vector<int>{50, 40}));

    // The local board knows no friends: the total is 0 although the category holds five scores,
    // and the request still succeeds.
    event = Request(1, 10, 1, "SURVIVAL_SCORE");
    EXPECT_EQ(event.succeeded, 1);
    EXPECT_EQ(event.total, 0);
    EXPECT_EQ(event.filter, 1);
    EXPECT_EQ(
        CountLines("Sending event with no scores (0 scores in category) for category 'SURVIVAL_SCORE' with "
                   "filter 'FRIENDS'"),
        1);
    // A filter value without a name of its own is logged as 'ERROR' but is not treated as a
    // failure.
    event = Request(1, 10, 2, "SURVIVAL_SCORE");
    EXPECT_EQ(event.succeeded, 1);
    EXPECT_EQ(CountLines("with filter 'ERROR'"), 2); // the sub-table's request line and the answer

    // A category without scores is no error either; the event still names it, so the program can
    // match the answer to its request.
    event = Request(1, 10, 0, "NEVER_SCORED");
    EXPECT_EQ(event.succeeded, 1);
    EXPECT_EQ(event.total, 0);
    EXPECT_EQ(event.category, "NEVER_SCORED");
    EXPECT_EQ(CountLines("No scores in category 'NEVER_SCORED', returning 0 scores."), 1);
}

TEST_F(LocalLeaderboardsTest, SubmissionFillsTheRecordWithScoreIdAndDate)
{
    Start();
    cv_leaderboard_score_t first = Score(1);
    cv_leaderboard_score_t second = Score(2);
    Local()->SubmitScore(0, &first, "SURVIVAL_SCORE");
    Local()->SubmitScore(0, &second, "SURVIVAL_SCORE");
    const std::regex id("(-?\\d+)_(\\d+)");
    std::cmatch a;
    std::cmatch b;
    ASSERT_TRUE(std::regex_match(first.player_id, a, id)) << first.player_id;
    ASSERT_TRUE(std::regex_match(second.player_id, b, id)) << second.player_id;
    // The part after the underscore counts submissions: 2 and 3 here, 4 for the call without a
    // record, 5 and 6 for the two without a category.
    EXPECT_EQ(a[2].str(), "2");
    EXPECT_EQ(b[2].str(), "3");
    // Two quick submissions may share the leading number, so it only has to not go down.
    EXPECT_LE(std::stoll(a[1].str()), std::stoll(b[1].str()));
    // The player index plays no part: 7 here and 0 below both get the id of the latest submission.
    EXPECT_STREQ(Local()->GetPlayerName(7), second.player_id);
    EXPECT_TRUE(std::regex_match(second.player_name, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d")));
    // Without a record the submission does nothing more than count.
    Local()->SubmitScore(0, nullptr, "SURVIVAL_SCORE");
    EXPECT_EQ(StoredPoints("SURVIVAL_SCORE").size(), 2u);
    EXPECT_TRUE(std::string(Local()->GetPlayerName(0)).find("_4") != std::string::npos);
    // Nor without a category: nothing could ever ask for it.
    const int arrays =
        DataManager::GetEngineInstance()->GetDatabase(CV_LOCAL_LEADERBOARDS_FILE)->GetNumberOfArrays();
    cv_leaderboard_score_t third = Score(3);
    Local()->SubmitScore(0, &third, nullptr);
    Local()->SubmitScore(0, &third, nullptr);
    // A null category must not create an array, neither on the first call nor on the second.
    EXPECT_EQ(DataManager::GetEngineInstance()->GetDatabase(CV_LOCAL_LEADERBOARDS_FILE)->GetNumberOfArrays(),
              arrays);
    EXPECT_TRUE(std::string(third.player_id).find("_6") != std::string::npos);
}

// A co-op run is submitted once for each of its players, with the same record: on this device's one board it
// is one row. Another run, even with the same record, and another category are rows of their own.
TEST_F(LocalLeaderboardsTest, ACoopRunSubmittedForEachPlayerMakesOneRow)
{
    Start();
    // Submit passes player 0 each time, so this test needs its own way to name the player.
    auto submit = [this](int player, int points, const char* category)
    {
        cv_leaderboard_score_t score = Score(points, {1, 2, 3});
        Local()->SubmitScore(player, &score, category);
    };
    submit(0, 500, "SURVIVAL_SCORE");
    // Same points, data and category as the submission just before, from the next player: taken as
    // the same run, so no second row.
    submit(1, 500, "SURVIVAL_SCORE");
    EXPECT_EQ(StoredPoints("SURVIVAL_SCORE"), std::vector<int>({500}));
    // The next run, its record equal to the last: player 0 submits first again.
    submit(0, 500, "SURVIVAL_SCORE");
    submit(1, 500, "SURVIVAL_SCORE");
    EXPECT_EQ(StoredPoints("SURVIVAL_SCORE"), std::vector<int>({500, 500}));
    // Another record from the next player, or the same one in another category, is a row.
    submit(0, 700, "SURVIVAL_SCORE");
    submit(1, 600, "SURVIVAL_SCORE");
    // Repeats the 600 submitted just before, but in another category, so it is kept as a row
    // there.
    submit(0, 600, "FASTEST_CLEAR");
    EXPECT_EQ(StoredPoints("SURVIVAL_SCORE"), std::vector<int>({500, 500, 700, 600}));
    EXPECT_EQ(StoredPoints("FASTEST_CLEAR"), std::vector<int>({600}));
}

TEST_F(LocalLeaderboardsTest, ScoresSurviveARestartPlainInDeveloperModeScrambledOtherwise)
{
    Start();
    Submit("SURVIVAL_SCORE", 12, {9, 8});
    Submit("FASTEST_CLEAR", 44);
    // Read while the services still run: a submission has written the file by the time Submit
    // returns.
    const std::string plain = cvtest::ReadFileBytes(UserFile("leaderboards-db.xml"));
    EXPECT_NE(plain.find("<array id=\"SURVIVAL_SCORE\""), std::string::npos);
    EXPECT_NE(plain.find("points=\"12\""), std::string::npos);
    EXPECT_NE(plain.find("data=\"9 8\""), std::string::npos);
    // The arrays stand in the order in which their categories first got a score.
    EXPECT_LT(plain.find("SURVIVAL_SCORE"), plain.find("FASTEST_CLEAR"));

    Restart();
    cvtest::ServiceEvent event = Request(1, 5, 0, "SURVIVAL_SCORE");
    ASSERT_EQ(event.count, 1);
    EXPECT_EQ(event.scores[0].points, 12);
    EXPECT_EQ(event.scores[0].data_length, 2);

    // The mode counts when the file is written: the next submission rewrites the whole file
    // scrambled, including the scores that were stored plainly before.
    g_cvState.developer_mode = 0;
    Submit("SURVIVAL_SCORE", 13);
    const std::string scrambled = cvtest::ReadFileBytes(UserFile("leaderboards-db.xml"));
    EXPECT_EQ(scrambled.find("SURVIVAL_SCORE"), std::string::npos);
    // Developer mode is still off during this restart, so the scrambled file is also loaded in
    // that mode.
    Restart();
    g_cvState.developer_mode = 1;
    event = Request(1, 5, 0, "SURVIVAL_SCORE");
    EXPECT_EQ(Points(event), (std::vector<int>{13, 12}));
    event = Request(1, 5, 0, "FASTEST_CLEAR");
    EXPECT_EQ(Points(event), (std::vector<int>{44}));
}

TEST_F(LocalLeaderboardsTest, OddNodesReadWithTheirRules)
{
    CopyDatabaseFixture();
    Start();
    cvtest::ServiceEvent event = Request(1, 10, 0, "SURVIVAL_SCORE");
    // Zero and negative points are ordinary scores and take their place in the ranking.
    ASSERT_EQ(Points(event), (std::vector<int>{700, 600, 500, 0, -20}));
    struct Expected
    {
        std::vector<uint8_t> data;
        const char* player;
    };
    // The rows follow the ranking above: the first belongs to the score of 700, the last to that
    // of -20.
    const Expected expected[] = {{{1, 0, 2, 0}, "2026-01-02 03:05"},
                                 {{7, 0, 9}, ""},
                                 {{1, 200, 0}, "2026-01-02 03:04"},
                                 {{44, 255, 0}, "2026-01-02 03:06"},
                                 {{}, "2026-01-02 03:07"}};
    for (int i = 0; i < 5; ++i)
    {
        const cv_leaderboard_score_t& score = event.scores[i];
        EXPECT_EQ(std::vector<uint8_t>(score.data, score.data + score.data_length), expected[i].data) << i;
        EXPECT_STREQ(score.player_name, expected[i].player) << i;
    }
    event = Request(1, 10, 0, "FASTEST_CLEAR");
    ASSERT_EQ(Points(event), (std::vector<int>{70, 80, 90}));
    // 188 values are kept whole. With one more the score keeps its points and rank but comes back
    // without data.
    EXPECT_EQ(event.scores[0].data_length, 188);
    EXPECT_EQ(event.scores[0].data[187], 6);
    EXPECT_EQ(event.scores[1].data_length, 0); // 189 values are too many
}

TEST_F(LocalLeaderboardsTest, DamagedFilesStartEmptyAndAreReplacedByTheNextSubmission)
{
    const std::string target = UserFile("leaderboards-db.xml");
    const std::string made = "mkdir -p '" + target.substr(0, target.rfind('/')) + "'";
    ASSERT_EQ(system(made.c_str()), 0);
    // The first text needs its length, because it begins with a zero byte at which a plain literal
    // would end: 3 bytes and the 7 letters of "garbage" make 10. The others are XML cut off inside
    // a tag, bytes that are no XML, and an empty file.
    const std::string damaged[] = {
        std::string("\x00\x01\x02garbage", 10),
        "<?xml version=\"1.0\"?><root><array id=\"SURVIVAL_SCORE\"><node points=\"5\"",
        std::string(22, '\xff'),
        "",
    };
    for (const std::string& bytes : damaged)
    {
        // Overwrites the file that the submission of the previous round left, so each round starts
        // from its own damage.
        cvtest::WriteFileBytes(target, bytes);
        Restart();
        cvtest::ServiceEvent event = Request(1, 10, 0, "SURVIVAL_SCORE");
        // The program is not told of the damage: its request succeeds as on a new board.
        EXPECT_EQ(event.succeeded, 1);
        Submit("SURVIVAL_SCORE", 77);
        event = Request(1, 10, 0, "SURVIVAL_SCORE");
        EXPECT_EQ(event.scores.empty() ? 0 : event.scores[0].points, 77);
    }
    // One more restart shows that the file written over the last damaged one can be read, and that
    // it holds just the one score.
    Restart();
    EXPECT_EQ(Points(Request(1, 10, 0, "SURVIVAL_SCORE")), (std::vector<int>{77}));
}

// A damaged file is read as a whole or not at all: the log does not promise that scores read from it go on
// (the copy kept aside is the only place they are in).
TEST_F(LocalLeaderboardsTest, ADamagedFileIsToldAsStartedAnewNotAsScoresThatGoOn)
{
    const std::string target = UserFile("leaderboards-db.xml");
    const std::string made = "mkdir -p '" + target.substr(0, target.rfind('/')) + "'";
    ASSERT_EQ(system(made.c_str()), 0);
    // Both nodes are complete; the text breaks off inside the closing tag of the array. Still
    // neither 4242 nor 777 may come back.
    cvtest::WriteFileBytes(target, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
                                   "\t<array id=\"SURVIVAL_SCORE\">\n"
                                   "\t\t<node id=\"1\" player=\"Ada\" points=\"4242\" />\n"
                                   "\t\t<node id=\"2\" player=\"Bo\" points=\"777\" />\n\t</arr");
    Restart();
    EXPECT_TRUE(Points(Request(1, 10, 0, "SURVIVAL_SCORE")).empty());
    // The searched text stops at the dash, which leaves the rest of the kept copy's name open.
    EXPECT_EQ(CountLines("Leaderboards file 'user://leaderboards-db.xml' is damaged; it is kept as "
                         "'user://leaderboards-db.xml.damaged-"),
              1);
    EXPECT_EQ(CountLines("and a new one is started."), 1);
    EXPECT_EQ(CountLines("go on in a new one"), 0);
}

TEST_F(LocalLeaderboardsTest, StoreWithoutDatabaseAnswersNotYetInitialized)
{
    // A store on its own, with no services started, so nothing gives it a database.
    LocalScoreStore store;
    store.database = nullptr;
    cv_leaderboard_score_t score = Score(1);
    // Without a database the score is dropped silently. The single event counted below is the
    // answer to the request.
    store.AddScore(&score, "SURVIVAL_SCORE");
    store.RequestScores(1, 10, 0, "SURVIVAL_SCORE");
    CVI_DispatchInputEvents();
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].succeeded, 0);
    EXPECT_EQ(Events()[0].reason, "Not yet initialized.");
    EXPECT_EQ(
        CountLines(
            "Sending leaderboards error event for category 'SURVIVAL_SCORE' filter 'GLOBAL' with reason "
            "'Not yet initialized.'."),
        1);
}

// A game killed while it writes its scores leaves the previous or the new complete file, and the next start
// reads every score of it.
TEST_F(LocalLeaderboardsTest, AKillDuringAWriteLeavesTheOldOrTheNewScores)
{
    Start();
    for (int i = 1; i <= 80; ++i)
    {
        // 64 data bytes for each of 80 scores give the file some length, so that a kill can land
        // inside a write.
        Submit("SURVIVAL_SCORE", i, std::vector<uint8_t>(64, (uint8_t)i));
    }
    unsigned seed = 1219;
    int best = 80;
    for (int round = 0; round < 30; ++round)
    {
        // Values begin above the best so far, so the highest score found after the restart shows
        // how far the writes got.
        ASSERT_TRUE(cvtest::KillWhileWriting(best + 1, &seed,
                                             [this](int value) { Submit("SURVIVAL_SCORE", value); }));
        int errorsBefore = CVI_GetConsole()->level_counts[2];
        Restart();
        std::vector<int> points = StoredPoints("SURVIVAL_SCORE");
        // An unchanged count means that loading the file logged no error, so it was complete.
        EXPECT_EQ(CVI_GetConsole()->level_counts[2], errorsBefore) << "round " << round;
        ASSERT_GE(points.size(), 80u) << "round " << round;
        int top = *std::max_element(points.begin(), points.end());
        // Equal is allowed: the kill may come before the first new score is in the file. A lower
        // top would mean that a score already stored was lost.
        EXPECT_GE(top, best) << "round " << round;
        best = top;
    }
    // More than 110 after 30 rounds takes more than one new score per round on average, so the
    // kills did interrupt a process that was really writing.
    EXPECT_GT(best, 80 + 30);
}
