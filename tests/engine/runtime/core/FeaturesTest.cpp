#include "../CoreTestSupport.h"

using cvtest::CoreFixture;
using cvtest::HistoryTexts;

namespace
{
class FeaturesTest : public CoreFixture
{
};

struct WordCase
{
    const char* application;
    const char* variant;
    const char* commandLine;
    const char* word;
    bool on;
};
} // namespace

TEST_F(FeaturesTest, WholeWordsOnly)
{
    const WordCase cases[] = {
        {"NO_SOUND_X", nullptr, nullptr, "NO_SOUND", false},
        {"NO_SOUND_X,NO_SOUND", nullptr, nullptr, "NO_SOUND", true},
        {"XNO_SOUND", nullptr, nullptr, "NO_SOUND", false},
        {"A; B,C", nullptr, nullptr, "A", true},
        {"A; B,C", nullptr, nullptr, "B", true},
        {"A; B,C", nullptr, nullptr, "C", true},
        {"A; B,C", nullptr, nullptr, "A; B", true},
        {"AB", nullptr, nullptr, "B", false},
        {nullptr, nullptr, "SHOW_FPS", "SHOW_FPS", true},
        {"MULTITOUCH", "AUTOSCALE", nullptr, "AUTOSCALE", true},
        {"MULTITOUCH", "AUTOSCALE", nullptr, "NO_SOUND", false},
        {"DEVELOPER_MODE", nullptr, nullptr, "", false},
        {"DEVELOPER_MODE", nullptr, nullptr, nullptr, false},
        {"", "", "", "", false},
    };
    for (const WordCase& c : cases)
    {
        CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, c.application);
        CVI_SetFeatureList(CV_FEATURE_LEVEL_VARIANT, c.variant);
        CVI_SetFeatureList(CV_FEATURE_LEVEL_COMMAND_LINE, c.commandLine);
        EXPECT_EQ(CV_Core_IsFeatureEnabled(c.word), c.on)
            << (c.application ? c.application : "-") << " / " << (c.word ? c.word : "null");
    }
}

TEST_F(FeaturesTest, WordsAreJoinedPerLevel)
{
    cv_feature_lists_t lists;
    CVI_AddFeatureWords(&lists, "DEVELOPER_MODE", CV_FEATURE_LEVEL_APPLICATION);
    CVI_AddFeatureWords(&lists, "SHOW_FPS,,HIDE_CURSOR,", CV_FEATURE_LEVEL_APPLICATION);
    CVI_AddFeatureWords(&lists, "SHOW_INFO", CV_FEATURE_LEVEL_DEVELOPER);
    CVI_AddFeatureWords(&lists, "NO_SOUND;TEST_EXTENSIONS", CV_FEATURE_LEVEL_COMMAND_LINE);
    CVI_AddFeatureWords(&lists, nullptr, CV_FEATURE_LEVEL_VARIANT);
    CVI_AddFeatureWords(&lists, "GAMEPADS", CV_FEATURE_LEVEL_VARIANT);
    EXPECT_STREQ(lists.application.CStr(), "DEVELOPER_MODE,SHOW_FPS,,HIDE_CURSOR,SHOW_INFO");
    EXPECT_STREQ(lists.command_line.CStr(), "NO_SOUND;TEST_EXTENSIONS");
    EXPECT_STREQ(lists.variant.CStr(), "GAMEPADS");

    CVI_StoreFeatureLists(&lists);
    EXPECT_TRUE(CVI_HasFeature("HIDE_CURSOR"));
    EXPECT_TRUE(CVI_HasFeature("TEST_EXTENSIONS"));
    EXPECT_TRUE(CVI_HasFeature("GAMEPADS"));
    EXPECT_FALSE(CVI_HasFeature("GAMEPAD"));
}

TEST_F(FeaturesTest, AnalystBelongsToTheVariantLevel)
{
    OpenLog(true, 0, false);
    cv_feature_lists_t lists;
    lists.check_application = true;
    CVI_AddFeatureWords(&lists, "ANALYST,ACCOUNT_MANAGEMENT", CV_FEATURE_LEVEL_APPLICATION);
    CVI_AddFeatureWords(&lists, "ANALYST", CV_FEATURE_LEVEL_VARIANT);
    CVI_StoreFeatureLists(&lists);
    EXPECT_TRUE(CVI_HasFeature("ANALYST"));
    std::vector<std::string> history = HistoryTexts();
    int reports = 0;
    for (const std::string& line : history)
    {
        reports +=
            line == "[ERROR] [POPUP] Feature 'ANALYST' is forbidden at application level, specify it at "
                    "variant level instead."
                ? 1
                : 0;
    }
    EXPECT_EQ(reports, 1);
}
