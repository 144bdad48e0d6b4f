// The engine extension functions "GameCenter" and "GameCustomDialogSend" through CV_Core_CallExtension.
#include "FakeServices.h"
#include "OnlineTestSupport.h"
#include "cv/Core.h"
#include "cv/ProgramConfig.h"

#include <algorithm>

using cvtest::Calls;
using cvtest::Events;
using cvtest::FakeModule;
using cvtest::OnlineFixture;

namespace
{
// Calls the engine's extension functions the way a game does, with a function name and one
// parameter string, and compares the answer string. Start registers a fake module and starts the
// services, so that what reaches the achievement and leaderboard services can be read back as text
// from the shared Calls() list. That list outlives a single call, so it is emptied wherever a
// check must see only its own calls.
class GameCenterExtensionTest : public OnlineFixture
{
  protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        Calls().clear();
    }

    FakeModule* Start(const char* features)
    {
        FakeModule* module =
            new FakeModule("Fake", {IMPLEMENTATION_ACHIEVEMENT, IMPLEMENTATION_LEADERBOARDS});
        // Registered before StartServices, so that the module start-up finds it. The pointer
        // returned to the test is borrowed: the fixture's TearDown deletes modules that are still
        // registered.
        CVI_RegisterExtensionModule(module);
        StartServices(features);
        Calls().clear();
        return module;
    }
};
} // namespace

TEST_F(GameCenterExtensionTest, CommandsReachTheResolvedServices)
{
    Start("GAME_CENTER ACHIEVEMENTS LEADERBOARDS");
    struct Case
    {
        const char* parameter;
        const char* answer; // null: no answer
        const char* call;   // what the service was asked; null: nothing
    };
    // Fields are split at commas. A missing achievement name still reaches the service, as null,
    // but progress without a value, or with an empty one, is neither passed on nor answered.
    const Case cases[] = {
        {"IsAvailable", "YES", nullptr},
        {"UnlockAchievement,HERO", "OK", "Unlock 0 HERO"},
        {"UnlockAchievement", "OK", "Unlock 0 (null)"},
        {"SetAchievementProgress,HERO", nullptr, nullptr},
        {"SetAchievementProgress,HERO,", nullptr, nullptr},
        {"SetAchievementProgress,HERO,50", "OK", "Progress 0 HERO 50"},
        {"ShowAchievements", "OK", "ShowAchievements 0"},
        {"SubmitScore,kills", "OK", "Submit 0 1 kills"}, // no points: 0 (the fake adds one)
        {"SubmitScore,kills,41", "OK", "Submit 0 42 kills"},
        {"ShowLeaderboards,kills", "OK", "ShowLeaderboard 0 kills"},
        {"Dance", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.parameter);
        Calls().clear();
        const char* answer = CV_Core_CallExtension("GameCenter", c.parameter);
        if (c.answer == nullptr)
        {
            EXPECT_EQ(answer, nullptr);
        }
        else
        {
            EXPECT_STREQ(answer, c.answer);
        }
        // The whole list is compared, so a row without a call also proves that no service was
        // asked.
        EXPECT_EQ(Calls(), c.call != nullptr ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
    // A field longer than 2047 characters is absent.
    Calls().clear();
    // 2048 characters are one too many: the service gets null, as with the bare command, and not a
    // shortened name.
    CV_Core_CallExtension("GameCenter", ("UnlockAchievement," + std::string(2048, 'x')).c_str());
    EXPECT_EQ(Calls(), std::vector<std::string>{"Unlock 0 (null)"});
    EXPECT_EQ(CV_Core_CallExtension("GameCenter", nullptr), nullptr);
}

TEST_F(GameCenterExtensionTest, WithoutTheFeatureOrAnAvailableServiceThereIsNoAnswer)
{
    // The module offers both services here, so only the missing GAME_CENTER word can keep the
    // commands unanswered.
    FakeModule* module = Start("ACHIEVEMENTS LEADERBOARDS");
    EXPECT_EQ(CV_Core_CallExtension("GameCenter", "IsAvailable"), nullptr);
    EXPECT_EQ(CV_Core_CallExtension("GameCenter", "UnlockAchievement,HERO"), nullptr);
    EXPECT_TRUE(Calls().empty());

    // The features change without a new start-up and the next calls follow them, so the word is
    // not fixed when the services start.
    SetFeatures("GAME_CENTER ACHIEVEMENTS LEADERBOARDS");
    // Availability counts per service: the score is refused while the unlock still goes through.
    module->leaderboards.available = false;
    EXPECT_EQ(CV_Core_CallExtension("GameCenter", "SubmitScore,kills,5"), nullptr);
    EXPECT_STREQ(CV_Core_CallExtension("GameCenter", "UnlockAchievement,HERO"), "OK");
    EXPECT_EQ(Calls(), std::vector<std::string>{"Unlock 0 HERO"});
}

TEST_F(GameCenterExtensionTest, GameCustomDialogSendReportsTheAlertAndAnswersSendOk)
{
    // Test extensions run in developer mode or with the feature.
    StartServices("TEST_EXTENSIONS");
    // The two sizes sit on either side of the limit: 161792 is 158 * 1024 and passes, one byte
    // more brings the size report.
    cvtest::WriteFileBytes(root + "/bundle/big.png", std::string(161793, 'x'));
    cvtest::WriteFileBytes(root + "/bundle/small.png", std::string(161792, 'x'));
    Events().clear();
    // The fields between semicolons are data name, detail, user message and image. The call itself
    // returns null; the outcome comes later as an event.
    EXPECT_EQ(CV_Core_CallExtension("GameCustomDialogSend", "level;wave 3;It broke;res://small.png"),
              nullptr);
    EXPECT_EQ(CV_Core_CallExtension("GameCustomDialogSend", "level;;;res://big.png"), nullptr);
    CVI_DispatchInputEvents();
    const std::vector<std::string> lines = cvtest::HistoryTexts();
    auto count = [&](const std::string& text)
    {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    // A report's lines are logged one by one.
    EXPECT_EQ(count("User message: 'It broke'"), 1);
    EXPECT_EQ(count("Data name: 'level'"), 2);
    EXPECT_EQ(count("Data detail: 'wave 3'"), 1);
    EXPECT_EQ(count("Image file name: 'res://small.png'"), 1);
    EXPECT_EQ(count("Game Alert #2"), 2) << "the size report and the alert";
    EXPECT_EQ(count("File 'res://big.png' is too large! It can be max 160KB."), 1);
    EXPECT_EQ(count("is too large"), 1) << "158 KB is not too large";
    int sent = 0;
    for (const cvtest::ServiceEvent& event : Events())
    {
        sent += event.type == CV_EVENT_NAMED_MESSAGE && event.message == "SEND_OK" ? 1 : 0;
    }
    // Both calls end in SEND_OK, also the one whose image is too large.
    EXPECT_EQ(sent, 2);
}
