// The options table over a stand-in profile: what a missing value means, how stored texts read, what the
// writers store, and the key lookup the option screens bind by.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "options/GameOptions.h"

namespace
{
// Holds what the hooks read and write. It is at namespace scope because the hook lambdas capture
// nothing, so SetUp has to clear it before each test.
std::map<std::string, std::string> s_profile;

// Joins the three parts of a profile address into one map key: "!INFO", "screen_shake" and "value"
// give "!INFO/screen_shake/value". The writer test spells its expected keys the same way.
std::string Path(const char* array, const char* node, const char* key)
{
    return std::string(array) + "/" + node + "/" + key;
}

class GameOptionsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        s_profile.clear();
        ProfileValueHooks& hooks = Options_ProfileValueHooks();
        // Copied before the two assignments below, because hooks is a reference to the table the
        // options code uses; TearDown puts this copy back.
        saved = hooks;
        hooks.getProfileValue = [](const char* array, const char* node, const char* key) -> const char*
        {
            auto found = s_profile.find(Path(array, node, key));
            // Null means no such entry, which the options code tells apart from a stored empty
            // text. The pointer belongs to the map's string and goes stale once that entry is
            // overwritten or cleared.
            return found != s_profile.end() ? found->second.c_str() : nullptr;
        };
        hooks.setProfileValue = [](const char* array, const char* node, const char* key, const char* value)
        { s_profile[Path(array, node, key)] = value; };
    }
    void TearDown() override { Options_ProfileValueHooks() = saved; }

    // Puts a text into the map directly, past the writers, so that reading is tested even on texts
    // no writer would produce.
    static void Store(const char* key, const char* text) { s_profile[Path("!INFO", key, "value")] = text; }

    ProfileValueHooks saved;
};

// Runs on the empty map SetUp leaves, so each value read here comes from the option's row or from
// the argument the reader passes.
TEST_F(GameOptionsTest, AMissingValueMeansWhatItsRowSays)
{
    struct Case
    {
        GameOption option;
        bool on;
    } flags[] = {{GameOption::ShowGore, true},
                 {GameOption::ScreenShake, true},
                 {GameOption::GamepadVibration, true},
                 {GameOption::MoveVirtualSticks, true},
                 {GameOption::ShowVirtualControls, true},
                 {GameOption::LockCursorToWindow, false},
                 {GameOption::WeaponLock, false},
                 {GameOption::GamepadAutofire, false},
                 {GameOption::UltraTextures, false},
                 {GameOption::ThirtyFpsMode, false}};
    for (const Case& c : flags)
    {
        // The row's key is added to the message, since the enum value alone would not say which
        // option failed.
        EXPECT_EQ(GameOptions::Flag(c.option), c.on) << GameOptions::Row(c.option).key;
    }
    EXPECT_DOUBLE_EQ(GameOptions::CameraDistance(), 1500.0);
    // Where the device tier decides, the reader's value stands.
    EXPECT_TRUE(GameOptions::PostProcessing(true));
    // Asked with both true and false, so a fixed answer from the row could not pass.
    EXPECT_FALSE(GameOptions::PostProcessing(false));
    EXPECT_DOUBLE_EQ(GameOptions::DecayDelay(2500.0), 2500.0);
    EXPECT_STREQ(GameOptions::ResolutionDetail("75"), "75");
    EXPECT_EQ(GameOptions::Language(), nullptr);
    // Nothing was written by reading.
    EXPECT_TRUE(s_profile.empty());
}

TEST_F(GameOptionsTest, StoredTextsReadByTheRowsType)
{
    // One row of each flag type: the graphics flags take "1" only, gore and shake are off only for "0",
    // the controls' flags take the words too.
    struct Case
    {
        const char* text;
        bool exact;
        bool unlessZero;
        bool word;
    } cases[] = {{"1", true, true, true},     {"0", false, false, false},    {"true", false, true, true},
                 {"TRUE", false, true, true}, {"false", false, true, false}, {"yes", false, true, false},
                 {"", false, true, false}};
    // The same text goes to one option of each kind. For "true" the exact flag is off, the
    // unless-zero flag is on and the word flag is on.
    for (const Case& c : cases)
    {
        Store("use_bloom", c.text);
        Store("screen_shake", c.text);
        Store("enable_weapon_lock", c.text);
        // The fallback passed is true, so a false result can only come from the stored text. An
        // empty text counts as stored and reads as off here.
        EXPECT_EQ(GameOptions::Bloom(true), c.exact) << '"' << c.text << '"';
        EXPECT_EQ(GameOptions::ScreenShake(), c.unlessZero) << '"' << c.text << '"';
        EXPECT_EQ(GameOptions::WeaponLock(), c.word) << '"' << c.text << '"';
    }
    Store("camera_distance", "900.5");
    EXPECT_DOUBLE_EQ(GameOptions::CameraDistance(), 900.5);
    // The row's own missing value does not follow the stored one.
    EXPECT_DOUBLE_EQ(GameOptions::MissingNumber(GameOption::CameraDistance), 1500.0);
    EXPECT_FALSE(GameOptions::MissingFlag(GameOption::WeaponLock));
    Store("max_enemies", "120");
    // 60 is what the reader would get with nothing stored; the stored 120 wins over it.
    EXPECT_DOUBLE_EQ(GameOptions::MaxEnemies(60.0), 120.0);
    // A stored value stands even where the reader passes its own.
    Store("use_fxaa", "0");
    EXPECT_FALSE(GameOptions::Fxaa(true));
    Store("language", "fi");
    EXPECT_STREQ(GameOptions::Language("en"), "fi");
}

TEST_F(GameOptionsTest, WritersStoreTheProfilesFormatAndReadBack)
{
    GameOptions::SetScreenShake(false);
    GameOptions::SetShowGore(true);
    GameOptions::SetDecayDelay(2500.0);
    GameOptions::SetMaxEnemies(300);
    GameOptions::SetCameraDistance(1234.5);
    GameOptions::SetResolutionDetail("50");
    std::map<std::string, std::string> expected = {
        {"!INFO/screen_shake/value", "0"},         {"!INFO/show_gore/value", "1"},
        {"!INFO/decay_delay/value", "2500"},       {"!INFO/max_enemies/value", "300"},
        {"!INFO/camera_distance/value", "1234.5"}, {"!INFO/resolution_detail/value", "50"}};
    // Comparing the whole map also catches a stray entry or a wrong address. 2500.0 has to be
    // stored as "2500", without decimals, while 1234.5 keeps its fraction.
    EXPECT_EQ(s_profile, expected);
    EXPECT_FALSE(GameOptions::ScreenShake());
    EXPECT_DOUBLE_EQ(GameOptions::CameraDistance(), 1234.5);
}

TEST_F(GameOptionsTest, EveryRowIsFoundByItsKeyOnce)
{
    // Walks the enum by number, so the options must run from 0 without gaps and the rows must
    // stand in the same order.
    for (int i = 0; i < GameOptions::Count(); ++i)
    {
        const GameOptionRow& row = GameOptions::Row((GameOption)i);
        EXPECT_EQ(row.option, (GameOption)i);
        // Compares addresses, not contents. If two rows shared a key, the lookup could return just
        // one of them and the other row would fail here.
        EXPECT_EQ(GameOptions::Find(row.key), &row) << row.key;
        // A slider's range is a range.
        EXPECT_TRUE(row.low == row.high || (row.type == OptionType::Number && row.low < row.high)) << row.key;
    }
    EXPECT_EQ(GameOptions::Find("no_such_option"), nullptr);
    EXPECT_EQ(GameOptions::Find(nullptr), nullptr);
}

TEST_F(GameOptionsTest, WithoutAProfileValuesAreMissingAndWritesDropped)
{
    // Empty hooks take the place of the map for this test; TearDown restores the saved ones as
    // usual.
    Options_ProfileValueHooks() = ProfileValueHooks{};
    EXPECT_TRUE(GameOptions::ScreenShake());
    GameOptions::SetScreenShake(false);
    // Still the row's own value. Had the false written above been kept anywhere, this would read
    // false.
    EXPECT_TRUE(GameOptions::ScreenShake());
    EXPECT_EQ(Options_GetProfileValue("SUPPLIES", "a", "collected"), nullptr);
}
} // namespace
