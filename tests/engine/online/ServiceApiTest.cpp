// The service sub-tables: every slot's neutral answer without an implementation, forwarding to the resolved
// one, and the leaderboard categories with their developer-mode checks.
#include "FakeServices.h"
#include "OnlineTestSupport.h"

using cvtest::Calls;
using cvtest::FakeModule;
using cvtest::OnlineFixture;

namespace
{
// Tests call the engine through the function tables under api and judge it by return values, by
// log lines counted with CountLines, and by the list in Calls(), where the fake module's services
// note what reached them. A test of neutral answers resolves with nothing registered, while a test
// of forwarding calls ResolveFake first. The call list lives outside the fixture, so SetUp empties
// it to keep one test's entries out of the next.
class ServiceApiTest : public OnlineFixture
{
  protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        Calls().clear();
    }

    // Registers a fake module with all services, switches on the features and then resolves, in
    // that order, so that resolution finds both a candidate and the features it needs. The module
    // goes to the registration by pointer. Tests borrow the returned pointer to change the fakes'
    // answers afterwards and do not delete it.
    FakeModule* ResolveFake()
    {
        FakeModule* module = new FakeModule("Fake", cvtest::AllServices());
        CVI_RegisterExtensionModule(module);
        SetFeatures("LEADERBOARDS ACHIEVEMENTS");
        CVI_ResolveImplementations();
        // Anything the fakes noted during resolution is dropped, so a test can compare the whole
        // list with its own calls alone.
        Calls().clear();
        return module;
    }
};
} // namespace

// Resolves with no module registered and calls the tables anyway. Questions are answered with
// false, null or zero, with two exceptions: the item list counts as ready and the maximum score
// count is 30. For the slots that return nothing, the check is that the call comes back and leaves
// no unexpected log line or event.
TEST_F(ServiceApiTest, EverySlotHasANeutralAnswerWithoutAnImplementation)
{
    CVI_ResolveImplementations();
    cv_leaderboard_score_t score = cvtest::Score(77);

    api->achievements->UnlockAchievement(0, "a");
    api->achievements->SetAchievementProgress(0, "a", 50.0f);
    EXPECT_FALSE(api->achievements->IsNativeViewSupported());
    api->achievements->ShowNativeView(0);
    api->achievements->Reserved4(0, 1);
    EXPECT_FALSE(api->achievements->Reserved5(0));

    EXPECT_FALSE(api->cloud->IsAvailable());
    api->cloud->WriteData("k", "v", 1);
    EXPECT_EQ(api->cloud->ReadData("k"), nullptr);
    EXPECT_FALSE(api->cloud->RemoveData("k"));

    api->leaderboards->SubmitScore(0, &score, "SURVIVAL_SCORE");
    // A submission is logged before it matters whether anyone can take it, so the line appears
    // even here.
    EXPECT_EQ(CountLines("Submitting score of 77 points to category 'SURVIVAL_SCORE'"), 1);
    // Both requests give up before their log line, unlike the submission above. With an
    // implementation the same slots do log "Requesting", as the forwarding test shows.
    EXPECT_FALSE(api->leaderboards->RequestScores(1, 10, 0, "SURVIVAL_SCORE"));
    EXPECT_FALSE(api->leaderboards->RequestScoresAroundUserRank(0, 10, "SURVIVAL_SCORE"));
    EXPECT_EQ(CountLines("Requesting"), 0);
    EXPECT_FALSE(api->leaderboards->IsNativeViewSupported());
    api->leaderboards->ShowNativeView(0, "x");
    EXPECT_EQ(api->leaderboards->GetPlayerName(0), nullptr);
    EXPECT_EQ(api->leaderboards->GetLoginState(0), 0);
    api->leaderboards->Login(0);
    // Login explains itself in the log, naming the feature, the implementation and the fallback,
    // because it has no return value that could tell the caller it did nothing.
    EXPECT_EQ(
        CountLines("No leaderboard implementation defined while calling cv->leaderboards->Login. Requires "
                   "feature LEADERBOARDS and a leaderboards implementation. Use fallback feature "
                   "LOCAL_LEADERBOARDS for local score lists."),
        1);
    EXPECT_FALSE(api->leaderboards->Reserved8(0, nullptr));
    api->leaderboards->Reserved9("x");
    // 30 is the answer without an implementation. The fake answers 12 in the forwarding test, so
    // the number shows who replied.
    EXPECT_EQ(api->leaderboards->GetMaximumScoreCount(), 30);

    EXPECT_FALSE(api->notification->IsAvailable());
    api->notification->RegisterForNotifications();
    api->notification->RemoveAllLocalNotifications();
    api->notification->SetLocalNotification("id", "m", "a", 5);

    EXPECT_FALSE(api->social->IsAvailable());
    api->social->Login();
    api->social->Logout();
    api->social->RequestFriends();
    api->social->SetLocalUserScore(3);
    EXPECT_EQ(api->social->LoadProfilePicture("1", 64), nullptr);

    api->statistic->SendEvent(0, 0, nullptr, nullptr);

    EXPECT_FALSE(api->ugc->IsAvailable());
    api->ugc->RefreshItems();
    EXPECT_TRUE(api->ugc->IsItemListReady()); // a caller waiting for the list never blocks
    EXPECT_EQ(api->ugc->GetItemCount(), 0);
    EXPECT_EQ(api->ugc->GetItem(0), nullptr);
    api->ugc->Reserved5(nullptr);
    api->ugc->Unsubscribe("x");
    EXPECT_EQ(api->ugc->PublishItem(nullptr), 0u);
    api->ugc->BrowseItems();
    EXPECT_EQ(CountLines("not available"), 0);
    // Events reach the recorder during dispatch, so it has to run before the list can be called
    // empty. A request that returned false must not be followed by an answer.
    CVI_DispatchInputEvents();
    EXPECT_TRUE(cvtest::Events().empty());
}

// Calls that the fakes note end up in one list that is compared at the end, so the order of calls
// here and the order of the expected entries must be changed together. Calls without an entry are
// covered by their return value, such as the 99 from PublishItem, or were answered before reaching
// the fake.
TEST_F(ServiceApiTest, SlotsForwardToTheResolvedImplementation)
{
    FakeModule* module = ResolveFake();
    cv_leaderboard_score_t score = cvtest::Score(41);
    String name("GameProgressStart");

    api->achievements->UnlockAchievement(1, "WIN");
    api->achievements->SetAchievementProgress(2, "HALF", 50.0f);
    EXPECT_TRUE(api->achievements->IsNativeViewSupported());
    api->achievements->ShowNativeView(3);
    api->achievements->Reserved4(0, 9);
    EXPECT_TRUE(api->achievements->Reserved5(0));
    api->cloud->WriteData("save", "abc", 3);
    cv_byte_buffer_t* read = api->cloud->ReadData("save");
    EXPECT_NE(read, nullptr);
    // The buffer from ReadData belongs to the caller, who has to free it.
    CV_Core_FreeByteBuffer(read);
    EXPECT_TRUE(api->cloud->RemoveData("save"));
    api->leaderboards->SubmitScore(2, &score, "CAT");
    // The fake's entry for this submission reads 42 while the caller's score still reads 41, so
    // the implementation's change lands on a separate record.
    EXPECT_EQ(score.points, 41); // the game's record is not touched
    EXPECT_TRUE(api->leaderboards->RequestScores(5, 10, 1, "CAT"));
    EXPECT_TRUE(api->leaderboards->RequestScoresAroundUserRank(1, 6, "CAT"));
    api->leaderboards->ShowNativeView(0, "CAT");
    EXPECT_STREQ(api->leaderboards->GetPlayerName(3), "Fake Player");
    // Player indices run from 0 to 3. For 4 and -1 the table answers null itself, which is why the
    // expected list holds "PlayerName 3" and no other name lookup.
    EXPECT_EQ(api->leaderboards->GetPlayerName(4), nullptr);
    EXPECT_EQ(api->leaderboards->GetPlayerName(-1), nullptr);
    EXPECT_FALSE(api->leaderboards->Reserved8(1, &score));
    // The empty and the null text are dropped by the table. Of these three calls just the one with
    // "entry" is in the expected list.
    api->leaderboards->Reserved9("");
    api->leaderboards->Reserved9(nullptr);
    api->leaderboards->Reserved9("entry");
    EXPECT_EQ(api->leaderboards->GetMaximumScoreCount(), 12);
    EXPECT_TRUE(api->notification->IsAvailable());
    api->notification->RegisterForNotifications();
    api->notification->SetLocalNotification("id", "msg", "act", 60);
    api->notification->RemoveAllLocalNotifications();
    EXPECT_TRUE(api->social->IsAvailable());
    api->social->Login();
    api->social->RequestFriends();
    api->social->SetLocalUserScore(-4);
    api->social->Logout();
    // A size of 3 and a null id are both turned away before the fake. The call with size 4 gets
    // through and leaves the single entry "Picture 123 4".
    EXPECT_EQ(api->social->LoadProfilePicture("123", 3), nullptr);
    EXPECT_EQ(api->social->LoadProfilePicture(nullptr, 64), nullptr);
    EXPECT_NE(api->social->LoadProfilePicture("123", 4), nullptr);
    api->statistic->SendEvent(0, 0, &name, nullptr);
    EXPECT_TRUE(api->ugc->IsAvailable());
    api->ugc->RefreshItems();
    // False is the fake's own answer here. Without an implementation the same slot says true.
    EXPECT_FALSE(api->ugc->IsItemListReady());
    EXPECT_EQ(api->ugc->GetItemCount(), 7);
    api->ugc->GetItem(2);
    api->ugc->Reserved5(nullptr);
    api->ugc->Unsubscribe("mod");
    EXPECT_EQ(api->ugc->PublishItem(nullptr), 99u);
    api->ugc->BrowseItems();

    // The whole list is compared, so an additional, absent or reordered call fails the test,
    // including a call that the table should have stopped.
    const std::vector<std::string> expected = {"Unlock 1 WIN",
                                               "Progress 2 HALF 50",
                                               "ShowAchievements 3",
                                               "AReserved12 0 9",
                                               "Write save 3",
                                               "Read save",
                                               "Remove save",
                                               "Submit 2 42 CAT",
                                               "Request 5 10 1 CAT",
                                               "Around 1 6 CAT",
                                               "ShowLeaderboard 0 CAT",
                                               "PlayerName 3",
                                               "LReserved12",
                                               "LReserved13 entry",
                                               "Register",
                                               "Notify id msg act 60",
                                               "RemoveAll",
                                               "SocialLogin",
                                               "Friends",
                                               "SocialScore -4",
                                               "SocialLogout",
                                               "Picture 123 4",
                                               "Statistic 0 0",
                                               "Refresh",
                                               "Item 2",
                                               "UReserved12",
                                               "Unsubscribe mod",
                                               "Browse"};
    EXPECT_EQ(Calls(), expected);
    // The log names the last rank, not just the count: first 5 with 10 scores gives 5 + 10 - 1 =
    // 14. Filter 1 is written as FRIENDS.
    EXPECT_EQ(CountLines("Requesting scores 5..14 (10 scores) for category 'CAT' with filter 'FRIENDS'"), 1);
    EXPECT_EQ(CountLines("Requesting 6 scores around user #1 for category 'CAT'"), 1);

    // The cloud counts as available whenever it is resolved; UGC asks its implementation.
    module->cloud.available = false;
    module->ugc.available = false;
    EXPECT_TRUE(api->cloud->IsAvailable());
    EXPECT_FALSE(api->ugc->IsAvailable());
}

// Changes the fake's answers after resolution to reach the branches that depend on them: a refused
// request and a player who is already logged in.
TEST_F(ServiceApiTest, RequestsAnsweredFalseAreLoggedAndLoginSkipsLoggedInPlayers)
{
    FakeModule* module = ResolveFake();
    module->leaderboards.requestResult = false;
    // Filter 7 has no name and is logged as ERROR, but the request line is still written. The
    // false result comes from the fake's requestResult.
    EXPECT_FALSE(api->leaderboards->RequestScores(1, 3, 7, "CAT"));
    EXPECT_EQ(CountLines("filter 'ERROR'"), 1);
    // False tells the caller not to wait for an event, and the log says the same.
    EXPECT_EQ(CountLines("RequestScores returned false. No return event will be sent."), 1);
    EXPECT_FALSE(api->leaderboards->RequestScoresAroundUserRank(0, 3, "CAT"));
    EXPECT_EQ(CountLines("RequestScoresAroundUserRank returned false. No return event will be sent."), 1);

    // With state 2 the table skips the login and its log line. With state 0 the same call goes
    // through, so the state is asked anew on each Login.
    module->leaderboards.loginState = 2;
    api->leaderboards->Login(1);
    EXPECT_EQ(CountLines("Login for player"), 0);
    module->leaderboards.loginState = 0;
    api->leaderboards->Login(1);
    EXPECT_EQ(CountLines("Login for player 1"), 1);
    EXPECT_EQ(Calls().back(), "Login 1");
}

// No implementation is resolved here: the category slots answer from the installed file alone.
// Valid indices are 0 to 3, and a name that cannot be found gives -1, as null does.
TEST_F(ServiceApiTest, CategoriesComeFromTheFirstCategoriesArray)
{
    InstallCategories();
    cv_leaderboards_api_t* lb = api->leaderboards;
    EXPECT_EQ(lb->GetCategoryCount(), 4);
    EXPECT_STREQ(lb->GetCategoryName(0), "SURVIVAL_SCORE");
    EXPECT_STREQ(lb->GetCategoryName(3), "LOWER_CASE_SORT");
    EXPECT_EQ(lb->GetCategoryName(4), nullptr);
    EXPECT_EQ(lb->GetCategoryName(-1), nullptr);
    EXPECT_EQ(lb->GetCategoryIndex("FASTEST_CLEAR"), 1);
    EXPECT_EQ(lb->GetCategoryIndex("IGNORED_SECOND_LIST"), -1);
    EXPECT_EQ(lb->GetCategoryIndex("NotACategory"), -1);
    EXPECT_EQ(lb->GetCategoryIndex(nullptr), -1);
    struct Case
    {
        const char* category;
        bool ascending;
    };
    // An unknown or null category counts as descending, so the answer false does not prove that
    // the category exists.
    const Case cases[] = {{"SURVIVAL_SCORE", false},  {"FASTEST_CLEAR", true},     {"FEWEST_DEATHS", true},
                          {"LOWER_CASE_SORT", false}, {"NO_SUCH_CATEGORY", false}, {nullptr, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(lb->IsCategoryAscending(c.category), c.ascending) << cvtest::Str(c.category);
    }
    EXPECT_STREQ(lb->GetCategoryAttribute("SURVIVAL_SCORE", "ios_gamecenter_id"), "survival.best");
    EXPECT_STREQ(lb->GetCategoryAttribute("FASTEST_CLEAR", "display_name"), "LB_FASTEST");
    // This category exists but lacks the attribute. The answer is null, the same as for an unknown
    // category or a null argument, so callers cannot tell these apart.
    EXPECT_EQ(lb->GetCategoryAttribute("FASTEST_CLEAR", "ios_gamecenter_id"), nullptr);
    EXPECT_EQ(lb->GetCategoryAttribute("MISSING", "display_name"), nullptr);
    EXPECT_EQ(lb->GetCategoryAttribute(nullptr, "display_name"), nullptr);
    EXPECT_EQ(lb->GetCategoryAttribute("FASTEST_CLEAR", nullptr), nullptr);
}

// InstallCategories is not called, so there is no list to read. The answers match those for an
// unknown name: count 0, null, -1 and false.
TEST_F(ServiceApiTest, MissingCategoriesFileGivesEmptyAnswers)
{
    cv_leaderboards_api_t* lb = api->leaderboards;
    EXPECT_EQ(lb->GetCategoryCount(), 0);
    EXPECT_EQ(lb->GetCategoryName(0), nullptr);
    EXPECT_EQ(lb->GetCategoryIndex("SURVIVAL_SCORE"), -1);
    EXPECT_FALSE(lb->IsCategoryAscending("FASTEST_CLEAR"));
    EXPECT_EQ(lb->GetCategoryAttribute("SURVIVAL_SCORE", "display_name"), nullptr);
}

TEST_F(ServiceApiTest, LoginChecksCategoryIdsInDeveloperModeOnly)
{
    InstallCategories("bad_ids.xml");
    // An implementation has to be resolved, otherwise Login would stop at its message about having
    // none.
    ResolveFake();
    api->leaderboards->Login(0);
    // The id has 40 characters and starts with a digit, so it breaks the length rule and the
    // first-letter rule at once. Both are reported, which shows that one failed check does not end
    // the others. It consists of digits, so the character rule stays silent.
    const std::string longId = "9234567890123456789012345678901234567890";
    EXPECT_EQ(CountLines("Leaderboard category id '" + longId + "' is too long (can be max 31 characters)."),
              1);
    EXPECT_EQ(CountLines("Leaderboard category id '" + longId + "' has to start with an English alphabet."),
              1);
    EXPECT_EQ(CountLines("Leaderboard category id '" + longId + "' can only contain"), 0);
    // The hyphen is the one thing wrong with this id: it has 11 characters and starts with a
    // letter.
    EXPECT_EQ(
        CountLines("Leaderboard category id 'Score-Board' can only contain English alphabets, digits, and "
                   "'_' character."),
        1);
    EXPECT_EQ(CountLines("Leaderboard category with index 2 has no id. Id is required."), 1);
    EXPECT_EQ(CountLines("'Good_Id_1'"), 0);

    // Log counts add up over the test. The count staying at 1 after a second Login means that the
    // checks did not run again.
    g_cvState.developer_mode = 0;
    api->leaderboards->Login(0);
    EXPECT_EQ(CountLines("Leaderboard category id 'Score-Board'"), 1);
}
