// Simulated leaderboards: the fake population, submissions and made-up activity, and answers posted later
// from worker threads.
#include <chrono>

#include "OnlineTestSupport.h"

using cvtest::Events;
using cvtest::OnlineFixture;
using cvtest::Score;

namespace
{
// Runs the simulated service on the installed categories. Requests go through the tables and
// return at once, and their answers arrive later as events, so tests wait with WaitForEvents.
// Tests that need known ranks reach into the implementation and replace its population after
// Start.
class SimulatedLeaderboardsTest : public OnlineFixture
{
  protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        // The categories have to be in place before Start, as the implementation does not
        // initialise without them.
        InstallCategories();
    }

    SimulatedLeaderboardsImplementation* Start()
    {
        StartServices("LEADERBOARDS SIMULATED_LEADERBOARDS");
        return static_cast<SimulatedLeaderboardsImplementation*>(CVI_GetLeaderboardsImplementation());
    }

    // Clears old events first, so the first one afterwards belongs to this request. The request is
    // expected to be accepted even for an unknown category, because that error is reported in the
    // event and not by the return value.
    cvtest::ServiceEvent RequestAndWait(int first, int count, int filter, const char* category)
    {
        Events().clear();
        EXPECT_TRUE(api->leaderboards->RequestScores(first, count, filter, category));
        EXPECT_TRUE(WaitForEvents(1));
        return Events().empty() ? cvtest::ServiceEvent() : Events()[0];
    }

    static int CountId(const SimulatedCategory* category, const std::string& id)
    {
        int n = 0;
        for (const cv_leaderboard_score_t& score : category->scores)
        {
            n += id == score.player_id ? 1 : 0;
        }
        return n;
    }

    static int CountName(const SimulatedCategory* category, const std::string& name)
    {
        int n = 0;
        for (const cv_leaderboard_score_t& score : category->scores)
        {
            n += name == score.player_name ? 1 : 0;
        }
        return n;
    }

    // Replaces a category's population by n fake players with points 1000, 999, ... and the local player 0 at
    // the given rank (0: absent).
    static void Populate(SimulatedCategory* category, int n, int localRank)
    {
        category->scores.Empty();
        for (int k = 0; k < n; ++k)
        {
            // Entry k gets 1000 - k points and ends up at rank k + 1. With localRank 5 the local
            // player is entry 4 with 996 points, and the id OTHER_PLAYER_4 is left out.
            cv_leaderboard_score_t score = Score(1000 - k);
            if (k + 1 == localRank)
            {
                snprintf(score.player_id, sizeof(score.player_id), "LOCAL_USER_0");
            }
            else
            {
                snprintf(score.player_id, sizeof(score.player_id), "OTHER_PLAYER_%d", k);
            }
            category->scores.Add(score);
        }
        // The entries have no ranks of their own choosing yet; this call sets them from the sorted
        // order.
        SimulatedLeaderboardsImplementation::SortAndRank(category);
    }
};
} // namespace

TEST_F(SimulatedLeaderboardsTest, EveryCategoryIsFilledRankedAndHoldsTheLocalPlayers)
{
    // Seeded before Start, because the population is made during start-up.
    srand(7);
    SimulatedLeaderboardsImplementation* simulated = Start();
    ASSERT_NE(simulated, nullptr);
    EXPECT_STREQ(simulated->GetName(), "Simulated");
    EXPECT_EQ(simulated->namePool.count, 62);
    ASSERT_EQ(simulated->categories.count, 4);
    EXPECT_TRUE(simulated->categories[1]->name.Equals("FASTEST_CLEAR"));
    for (SimulatedCategory* category : simulated->categories)
    {
        const auto& scores = category->scores;
        EXPECT_LE(scores.count, 300);
        EXPECT_EQ(CountLines("Initializing category '" + std::string(category->name.CStr()) + "' with " +
                             std::to_string(scores.count) + " fake scores."),
                  1);
        const bool ascending = api->leaderboards->IsCategoryAscending(category->name.CStr());
        int locals = 0;
        // Ranks run from 1 without gaps, so players with equal points still get different ranks.
        // Equal neighbours satisfy the order check in both directions.
        for (int i = 0; i < scores.count; ++i)
        {
            EXPECT_EQ(scores[i].rank, i + 1);
            if (i > 0)
            {
                EXPECT_TRUE(ascending ? scores[i - 1].points <= scores[i].points
                                      : scores[i - 1].points >= scores[i].points);
            }
            const std::string id = scores[i].player_id;
            // Searching backwards from position 0 can match just at the beginning, so this tests
            // for a prefix.
            locals += id.rfind("LOCAL_USER_", 0) == 0 ? 1 : 0;
            EXPECT_TRUE(id.rfind("LOCAL_USER_", 0) == 0 || id.rfind("OTHER_PLAYER_", 0) == 0) << id;
        }
        // A category may have turned out empty, and then it has no local players to count.
        if (scores.count > 0)
        {
            EXPECT_GE(locals, 1);
            EXPECT_LE(locals, 4);
        }
    }
    EXPECT_LE(simulated->friendIds.count, 4);
    for (const String& id : simulated->friendIds)
    {
        EXPECT_EQ(std::string(id.CStr()).rfind("OTHER_PLAYER_", 0), 0u);
    }
    EXPECT_STREQ(simulated->GetPlayerName(3), "LOCAL_USER_3");
    EXPECT_EQ(simulated->GetPlayerName(4), nullptr);
    EXPECT_EQ(simulated->GetLoginState(0), 2);
    EXPECT_EQ(simulated->GetMaximumScoreCount(), 30);
}

// Tests the two conditions one at a time on objects created directly. The first has categories but
// not the feature. The second has the feature, but a file whose array has another id, and it must
// be left without categories.
TEST_F(SimulatedLeaderboardsTest, InitialisationNeedsTheFeatureAndTheCategories)
{
    SimulatedLeaderboardsImplementation withoutFeature;
    EXPECT_FALSE(withoutFeature.Initialize());
    SetFeatures("LEADERBOARDS");
    WriteCategories("<?xml version=\"1.0\"?><root><array id=\"OTHER\"><node id=\"A\"/></array></root>");
    SimulatedLeaderboardsImplementation withoutCategories;
    EXPECT_FALSE(withoutCategories.Initialize());
    EXPECT_EQ(withoutCategories.categories.count, 0);
}

TEST_F(SimulatedLeaderboardsTest, AnEmptyCategoryTakesItsFirstSubmission)
{
    // The limit is static and is read while the population is made, so it is set before Start.
    // With 0, categories and friends begin empty.
    SimulatedLeaderboardsImplementation::s_maximumFakeScores = 0;
    SimulatedLeaderboardsImplementation* simulated = Start();
    SimulatedCategory* category = simulated->FindCategory("SURVIVAL_SCORE");
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->scores.count, 0);
    EXPECT_EQ(simulated->friendIds.count, 0);

    cv_leaderboard_score_t score = Score(123);
    api->leaderboards->SubmitScore(0, &score, "SURVIVAL_SCORE");
    // A submission may be joined by made-up activity, which adds three records here: 1 + 3 = 4. In
    // both outcomes the player has exactly one record.
    EXPECT_TRUE(category->scores.count == 1 || category->scores.count == 4) << category->scores.count;
    EXPECT_EQ(CountId(category, "LOCAL_USER_0"), 1);
    EXPECT_EQ(CountName(category, "Local Player 0"), 1);

    // Unknown or missing categories are ignored without a message.
    api->leaderboards->SubmitScore(0, &score, "NO_SUCH_CATEGORY");
    api->leaderboards->SubmitScore(0, &score, nullptr);
}

// Calls the implementation directly, since it fills the id and name into the record it is given,
// and the service table keeps that from its caller.
TEST_F(SimulatedLeaderboardsTest, SubmissionsReplaceTheLocalRecordAndUnknownPlayersAppend)
{
    SimulatedLeaderboardsImplementation* simulated = Start();
    SimulatedCategory* category = simulated->FindCategory("SURVIVAL_SCORE");
    cv_leaderboard_score_t score = Score(1000000);
    simulated->SubmitScore(1, &score, "SURVIVAL_SCORE");
    EXPECT_STREQ(score.player_id, "LOCAL_USER_1");
    EXPECT_STREQ(score.player_name, "Local Player 1");
    score = Score(5);
    simulated->SubmitScore(1, &score, "SURVIVAL_SCORE");
    EXPECT_EQ(CountId(category, "LOCAL_USER_1"), 1);
    for (const cv_leaderboard_score_t& record : category->scores)
    {
        if (std::string(record.player_id) == "LOCAL_USER_1")
        {
            EXPECT_EQ(record.points, 5); // the record follows the last score, not the best
        }
    }

    // Player 4 is outside the range 0 to 3 and gets an empty id. There is nothing to find an
    // earlier record by, so each submission appends one and the count goes 1, 2, 3.
    for (int i = 1; i <= 3; ++i)
    {
        score = Score(77);
        simulated->SubmitScore(4, &score, "SURVIVAL_SCORE");
        EXPECT_STREQ(score.player_id, "");
        EXPECT_STREQ(score.player_name, "Local Player 4");
        EXPECT_EQ(CountName(category, "Local Player 4"), i);
    }
    // Appending must also sort and number again, or the ranks would have gaps or repeats.
    for (int i = 0; i < category->scores.count; ++i)
    {
        EXPECT_EQ(category->scores[i].rank, i + 1);
    }
}

TEST_F(SimulatedLeaderboardsTest, AnswersArriveFromWorkerThreadsForGlobalAndFriends)
{
    SimulatedLeaderboardsImplementation* simulated = Start();
    SimulatedCategory* category = simulated->FindCategory("SURVIVAL_SCORE");
    // Fixed population and friends make the answers predictable: the local player has rank 5,
    // OTHER_PLAYER_9 rank 10 and OTHER_PLAYER_20 rank 21.
    Populate(category, 40, 5);
    simulated->friendIds.Empty();
    simulated->friendIds.Add(String("OTHER_PLAYER_9"));
    simulated->friendIds.Add(String("OTHER_PLAYER_20"));

    // First 3 with 4 scores covers ranks 3 to 6, so index 2 is the local player at rank 5. The
    // total counts the whole category, not the part sent.
    cvtest::ServiceEvent event = RequestAndWait(3, 4, 0, "SURVIVAL_SCORE");
    EXPECT_EQ(event.succeeded, 1);
    EXPECT_EQ(event.total, 40);
    EXPECT_EQ(event.first, 3);
    ASSERT_EQ(event.count, 4);
    EXPECT_EQ(event.scores[0].rank, 3);
    EXPECT_STREQ(event.scores[2].player_id, "LOCAL_USER_0");
    EXPECT_EQ(CountLines(
                  "Sending event with scores 3..6 (4 scores of 40) for category 'SURVIVAL_SCORE' with filter "
                  "'GLOBAL'"),
              1);

    // The friends list is the two friends plus the local player, numbered anew: global rank 21
    // becomes 3. Asking for 30 gives the three that exist.
    event = RequestAndWait(1, 30, 1, "SURVIVAL_SCORE");
    EXPECT_EQ(event.total, 3);
    ASSERT_EQ(event.count, 3);
    EXPECT_STREQ(event.scores[0].player_id, "LOCAL_USER_0");
    EXPECT_STREQ(event.scores[1].player_id, "OTHER_PLAYER_9");
    EXPECT_STREQ(event.scores[2].player_id, "OTHER_PLAYER_20");
    EXPECT_EQ(event.scores[2].rank, 3);

    // An unknown filter is not a failure: the event reports success with no scores and a total of
    // 0.
    event = RequestAndWait(1, 30, 5, "SURVIVAL_SCORE");
    EXPECT_EQ(event.succeeded, 1);
    EXPECT_EQ(event.total, 0);
    EXPECT_FALSE(event.hasScores);
    EXPECT_EQ(
        CountLines("Sending event with no scores (0 scores in category) for category 'SURVIVAL_SCORE' with "
                   "filter 'ERROR'"),
        1);

    // Rank 41 lies past the last of 40. The part sent is empty, but the total still tells the
    // caller how many scores there are.
    event = RequestAndWait(41, 5, 0, "SURVIVAL_SCORE");
    EXPECT_EQ(event.count, 0);
    EXPECT_EQ(event.total, 40);
}

// An unknown category is accepted and then answered by an event with succeeded 0 and a reason. The
// event carries the category and filter back, so the caller can match it to its request.
TEST_F(SimulatedLeaderboardsTest, UnknownCategoriesAreAnsweredWithAnError)
{
    Start();
    cvtest::ServiceEvent event = RequestAndWait(1, 10, 0, "NO_SUCH_CATEGORY");
    EXPECT_EQ(event.succeeded, 0);
    EXPECT_EQ(event.reason, "Unknown leaderboard category 'NO_SUCH_CATEGORY'.");
    EXPECT_EQ(event.category, "NO_SUCH_CATEGORY");
    EXPECT_EQ(
        CountLines("Sending leaderboards error event for category 'NO_SUCH_CATEGORY' filter 'GLOBAL' with "
                   "reason 'Unknown leaderboard category 'NO_SUCH_CATEGORY'.'."),
        1);
    // A null category takes the same path, and the event says that it has no category instead of
    // giving an empty one.
    event = RequestAndWait(1, 10, 1, nullptr);
    EXPECT_EQ(event.succeeded, 0);
    EXPECT_FALSE(event.hasCategory);
    EXPECT_EQ(event.filter, 1);
}

TEST_F(SimulatedLeaderboardsTest, AroundTheUserStartsHalfTheCountAboveTheirRank)
{
    SimulatedLeaderboardsImplementation* simulated = Start();
    SimulatedCategory* category = simulated->FindCategory("SURVIVAL_SCORE");
    struct Case
    {
        int localRank;
        int count;
        int first;
    };
    // The start is the rank minus half the count, rounded down, and at least 1: 50 - 5 = 45 and 60
    // - 3 = 57, while 3 - 5 is raised to 1. A player without a record, rank 0, also starts at 1.
    const Case cases[] = {{3, 10, 1}, {50, 10, 45}, {0, 10, 1}, {60, 7, 57}};
    for (const Case& c : cases)
    {
        Populate(category, 80, c.localRank);
        Events().clear();
        EXPECT_TRUE(api->leaderboards->RequestScoresAroundUserRank(0, c.count, "SURVIVAL_SCORE"));
        ASSERT_TRUE(WaitForEvents(1));
        EXPECT_EQ(Events()[0].first, c.first) << c.localRank;
        // With 80 scores the full count fits in all cases; the furthest, 57 with 7 scores, ends at
        // 63.
        EXPECT_EQ(Events()[0].count, c.count);
    }
}

TEST_F(SimulatedLeaderboardsTest, AnswersTakeBetweenHalfASecondAndThreeSeconds)
{
    Start();
    // The delay is a minimum of 501 ms plus a spread of 2500, about three seconds at most. Both
    // are set before the request whose answer they hold back.
    SimulatedLeaderboardsImplementation::s_delayMinimum = 501;
    SimulatedLeaderboardsImplementation::s_delaySpread = 2500;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(api->leaderboards->RequestScores(1, 5, 0, "SURVIVAL_SCORE"));
    // The wait of 6000 ms exceeds the longest delay, so running out of time means that no answer
    // came.
    ASSERT_TRUE(WaitForEvents(1, 6000));
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_GE(elapsed, 501);
    // The upper bound leaves about a second for starting the thread and noticing the event.
    EXPECT_LE(elapsed, 4000);
}
