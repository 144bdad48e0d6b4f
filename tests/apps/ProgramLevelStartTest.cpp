// A campaign level's first frame through the whole program. For a player who has won the tutorial (so the
// mech and its welcoming ring of dagons are unlocked): no monster is in the camera's view when the hero
// appears, on the Normal plane and on the Eldritch plane (whose rings reach further). In "The Blaster" the
// hero holds the blaster, and the HUD shows it as the blaster, not as a pistol. Each case runs in a child
// process, since the engine runs once per process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "actors/brains/Player.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/KeyValue.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/UnlockManager.h"
#include "world/Camera.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
struct Case
{
    int chapter;
    int level;
    int plane;
};

struct Outcome
{
    int inView = 0;
    int monsters = 0;
    float nearest = 0.0f;
    int reached = 0;
    char weapon[64] = {};
    char image[64] = {};
};

void FirstFrame(const Case& c, Outcome* out)
{
    ProgramRun run;
    bool started = false;
    run.Run(
        [&](int)
        {
            if (!started)
            {
                std::string top = ProgramRun::TopScreenName();
                if (top == "MainMenu" || top == "Intro")
                {
                    // As after the tutorial levels before this one (after all three: mech, shotgun and ability).
                    if (c.chapter > 0 || c.level > 0)
                    {
                        UnlockManager::Get().UnlockUpTo(
                            c.chapter > 0 ? MetaGame::GetUnlockCount(0, 2, 0) : MetaGame::GetUnlockCount(0, c.level - 1, 0));
                    }
                    MetaGame::Get().SetActiveDifficulty(c.plane);
                    ProgramRun::StartCampaignLevel(c.chapter, c.level);
                    started = true;
                }
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr || hero->stage == nullptr || ProgramRun::TopScreenName() != "Stage")
            {
                return true;
            }
            Stage* stage = hero->stage;
            SOCamera* view = dynamic_cast<SOCamera*>(stage->GetMainCamera());
            const Vector3 at = hero->transform.worldPosition;
            out->nearest = 1e9f;
            for (int i = 0; i < stage->GetNumberOfActors(); ++i)
            {
                SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
                if (actor == nullptr || !actor->IsAlive() || actor->type == nullptr ||
                    strstr(actor->type->name.CStr(), "monsters/") == nullptr)
                {
                    continue;
                }
                out->monsters++;
                const Vector3 p = actor->transform.worldPosition;
                float d = sqrtf((p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y));
                out->nearest = d < out->nearest ? d : out->nearest;
                if (view != nullptr && view->IsPointInsideFrustum(p))
                {
                    out->inView++;
                }
            }
            out->reached = view != nullptr ? 1 : 0;
            Player* player = GameDirector::Get().GetPlayer(0);
            actors::Player* logic = player != nullptr ? Rules_GetPlayerLogic(player) : nullptr;
            ActorType* weapon = logic != nullptr ? logic->GetWeaponType() : nullptr;
            if (weapon != nullptr)
            {
                snprintf(out->weapon, sizeof(out->weapon), "%s", weapon->name.CStr());
                const KeyValueStore* custom = weapon->properties.customKeyValues;
                const KeyValue* image = custom != nullptr ? custom->GetKeyValue("hud_image") : nullptr;
                snprintf(out->image, sizeof(out->image), "%s",
                         image != nullptr ? image->GetValueAsString().CStr() : "");
            }
            return false;
        },
        3000);
}

class LevelStart : public ::testing::TestWithParam<Case>
{
};

TEST_P(LevelStart, NoMonsterInViewWhenTheHeroAppears)
{
    const Case& c = GetParam();
    Outcome outcome;
    ASSERT_TRUE(programtest::RunInChild<Outcome>([&](Outcome* out) { FirstFrame(c, out); }, &outcome));
    ASSERT_EQ(outcome.reached, 1) << "the level did not start";
    EXPECT_EQ(outcome.inView, 0) << outcome.monsters << " monsters, the nearest " << outcome.nearest
                                 << " from the hero";
}

TEST(LevelStartWeapon, TheBlasterPutsTheBlasterInTheHerosHands)
{
    Outcome outcome;
    ASSERT_TRUE(programtest::RunInChild<Outcome>([&](Outcome* out) { FirstFrame(Case{0, 1, 0}, out); }, &outcome));
    ASSERT_EQ(outcome.reached, 1) << "the level did not start";
    EXPECT_STREQ(outcome.weapon, "actors/weapons/quillon-blaster.xml");
    EXPECT_STREQ(outcome.image, "ui/hud-guns/blaster_silhouette.png");
}

// Stone Gate (the first level after the tutorial, where the mech first comes), on two arenas and two planes.
INSTANTIATE_TEST_SUITE_P(Campaign, LevelStart,
                         ::testing::Values(Case{1, 0, 0}, Case{1, 2, 0}, Case{1, 0, 2}),
                         [](const ::testing::TestParamInfo<Case>& info)
                         {
                             return "chapter_" + std::to_string(info.param.chapter) + "_level_" +
                                    std::to_string(info.param.level + 1) + "_plane_" +
                                    std::to_string(info.param.plane);
                         });
} // namespace
