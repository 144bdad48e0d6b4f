// The hero on the game's own content: the survival score record finds prog.xml's variant as the program
// does.
#include <cmath>

#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "actors/core/SOActor.h"
#include "framework/EmberlineCore.h"
#include "rules/director/GameDirector.h"

using namespace contenttest;

namespace
{
class HeroAimTest : public ContentFixture
{
  protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        FillActorRegistries();
        EmberlineCore::InternCommandWords();
        GetEmberlineCore().DeclareEngineSettings();
        MakeStage();
    }
};
} // namespace

TEST_F(HeroAimTest, TheScoreRecordReadsTheVersionOfTheProgramsVariant)
{
    TakeProblems();
    uint8_t record[GameDirector::kScoreRecordSize];
    GameDirector::Get().BuildSurvivalScoreRecord(1234, record);
    EXPECT_EQ(record[0], 1) << "prog.xml's score_struct_version";
    for (const std::string& problem : TakeProblems())
    {
        EXPECT_EQ(problem.find("Missing platform variant"), std::string::npos) << problem;
    }
}
