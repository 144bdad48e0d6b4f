// The hero on the game's own content: his torso turns the blaster to where he aims while his body faces
// elsewhere, and the survival score record finds prog.xml's variant as the program does.
#include <cmath>

#include <gtest/gtest.h>

#include "../../content/ContentTestSupport.h"
#include "actors/core/SOActor.h"
#include "actors/weapons/ProjectileLauncher.h"
#include "framework/EmberlineCore.h"
#include "rules/director/GameDirector.h"

using namespace contenttest;

namespace
{
constexpr float kPi = 3.14159265358979f;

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

TEST_F(HeroAimTest, TheBlasterHitsAPointAimedAtAwayFromTheFacing)
{
    ActorTypeRegistry& types = ActorTypeRegistry::Global();
    ActorType* heroType = types.GetActorType("actors/player/quillon.xml", true);
    ActorType* blasterType = types.GetActorType("actors/weapons/quillon-blaster.xml", true);
    ActorType* shotType = types.GetActorType("actors/projectiles/quillon-projectile.xml", true);
    ActorType* monsterType = types.GetActorType("actors/monsters/dagon.xml", true);
    ASSERT_NE(heroType, nullptr);
    ASSERT_NE(monsterType, nullptr);
    ASSERT_NE(blasterType, nullptr);
    ASSERT_NE(shotType, nullptr);

    // The body faces +x throughout; the aim goes to either side, half behind, and straight behind.
    for (float aim : {kPi / 2.0f, -kPi / 3.0f, 3.0f * kPi / 4.0f, kPi})
    {
        SCOPED_TRACE(aim);
        const Vector3 at{400.0f, 400.0f, 0.0f};
        SOActor* hero = SOActor_From(stage.CreateActor(heroType, at, false, 0.0f));
        ASSERT_NE(hero, nullptr);
        ActorPropMount* blaster = hero->AddPropWithId("weapon-primary", "weapon-primary", blasterType);
        ASSERT_NE(blaster, nullptr);
        ASSERT_NE(blaster->prop, nullptr);
        const Vector3 target{at.x + 250.0f * std::cos(aim), at.y + 250.0f * std::sin(aim), 0.0f};
        for (int frame = 0; frame < 30; ++frame)
        {
            stage.AdvanceClock(1.0f / 60.0f);
            hero->properties.aimAngle = aim;
            hero->UpdateVisuals(1.0f / 60.0f);
            hero->PrepareDraw();
        }
        EXPECT_NEAR(hero->transform.GetWorldAngle(), 0.0f, 1e-5f) << "the body still faces +x";

        ProjectileShot shot;
        shot.projectileType = shotType;
        shot.accuracySpread = 0.0f;
        shot.projectileSpeed = 700.0f;
        ProjectileLauncher launcher;
        SOActor* round = launcher.LaunchOne(blaster->prop, shot, Vector3{0.0f, 0.0f, 0.0f}, 0);
        ASSERT_NE(round, nullptr);
        const Vector3 from = round->transform.worldPosition;
        const Vector3 v = round->velocity;
        float speed = std::hypot(v.x, v.y);
        ASSERT_GT(speed, 1.0f);
        float dx = target.x - from.x;
        float dy = target.y - from.y;
        EXPECT_GT(dx * v.x + dy * v.y, 0.0f) << "the round flies toward the aimed point";
        // Its line passes the aimed point within a monster's body (the blaster sits 11 units to the right).
        EXPECT_LT(std::fabs(dx * v.y - dy * v.x) / speed, monsterType->collider.radius_xy);
    }
}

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
