// The game text table: lookups, ids outside the table, and the pass over the content in its section order
// through the sources the layers above fill.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FrameworkTestSupport.h"
#include "cv/LocalizationManager.h"
#include "framework/GameTexts.h"

using namespace fwtest;

namespace
{
class GameTextsTest : public FrameworkFixture
{
  protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        saved = GameTexts_Sources();
        GameTexts_Sources() = GameTextSources();
    }

    void TearDown() override
    {
        GameTexts_Sources() = saved;
        FrameworkFixture::TearDown();
    }

    GameTextSources saved;
};
} // namespace

TEST_F(GameTextsTest, LookupsGiveTheSourceTextsUntilTranslatedAndNothingOutsideTheTable)
{
    GameTexts texts;
    std::set<std::string> seen;
    for (int id = 0; id < GAME_TEXT_COUNT; ++id)
    {
        ASSERT_NE(GameTexts::GetSourceText(id), nullptr) << id;
        EXPECT_STREQ(texts.Get(id), GameTexts::GetSourceText(id)) << id;
        seen.insert(GameTexts::GetSourceText(id));
    }
    EXPECT_EQ((int)seen.size(), (int)GAME_TEXT_COUNT) << "every entry has a text of its own";
    EXPECT_STREQ(texts.Get(GAME_TEXT_LEVEL_UP), "%s LEVEL UP!");
    EXPECT_STREQ(texts.Get(GAME_TEXT_LEADERBOARD_SECONDS), "%.d seconds");
    EXPECT_STREQ(texts.Get(GAME_TEXT_QUALITY_LOW), "Low");
    for (int id : {-1, (int)GAME_TEXT_COUNT, 1000})
    {
        EXPECT_STREQ(texts.Get(id), "") << id;
        EXPECT_EQ(GameTexts::GetSourceText(id), nullptr) << id;
    }
    texts.texts[GAME_TEXT_SURVIVAL].Assign("Survie");
    EXPECT_STREQ(texts.Get(GAME_TEXT_SURVIVAL), "Survie");
    texts.Clear();
    EXPECT_STREQ(texts.Get(GAME_TEXT_SURVIVAL), "Survival");
}

TEST_F(GameTextsTest, ThePassReadsTheContentInItsSectionOrder)
{
    ListedFiles() = {"some/file"};
    GameTextSources& sources = GameTexts_Sources();
    sources.readScriptMetaData =
        [](const char* path, void (*visit)(const char*, const char*, void*), void* user)
    {
        Call(std::string("Meta ") + path);
        visit("name", "A name", user);
        visit("unrelated", "Not asked for", user);
    };
    sources.readActorTypeTexts = [](const char* path, String* name, String* description, String* title)
    {
        Call(std::string("Actor ") + path);
        name->Assign("Blaster");
        description->Assign("");
        title->Assign(nullptr);
        return true;
    };
    // Without a language the manager gives every text back as it is.
    LocalizationManager localization;
    GameTexts texts;
    texts.Localize(&localization);
    std::vector<std::string> reads;
    for (const std::string& call : Calls())
    {
        if (call.rfind("FindFiles", 0) == 0 || call.rfind("Meta", 0) == 0 || call.rfind("Actor", 0) == 0)
        {
            reads.push_back(call);
        }
    }
    EXPECT_EQ(reads, (std::vector<std::string>{
                         "FindFiles abilities *.nut", "Meta some/file", "FindFiles perks *.nut",
                         "Meta some/file", "FindFiles actors/weapons *.xml", "Actor some/file",
                         "FindFiles actors/pick-ups *.xml", "Actor some/file", "FindFiles meta-game *.xml",
                         "FindFiles actors/monsters *.xml", "FindFiles stages *.xml recursive"}));
    for (int id = 0; id < GAME_TEXT_COUNT; ++id)
    {
        EXPECT_STREQ(texts.Get(id), GameTexts::GetSourceText(id)) << id;
    }

    // A source a build lacks is skipped, the rest of the pass goes on.
    Calls().clear();
    GameTexts_Sources() = GameTextSources();
    texts.Localize(&localization);
    EXPECT_EQ(CountCalls("FindFiles abilities"), 0);
    EXPECT_EQ(CountCalls("FindFiles actors/weapons"), 0);
    EXPECT_EQ(CountCalls("FindFiles meta-game *.xml"), 1);
    EXPECT_EQ(CountCalls("FindFiles stages *.xml recursive"), 1);
}
