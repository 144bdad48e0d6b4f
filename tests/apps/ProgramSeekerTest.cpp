// The Seeker as a player has it on the shipped content: once the unlock queue has granted it, its pick-up
// arms the hero, and its bolts turn onto the monster nearest his aim. Fired well wide of a crab, a bolt still
// hits it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LevelSteps.h"
#include "ProgramRun.h"
#include "actors/brains/Player.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/UnlockManager.h"
#include "world/Stage.h"

using programtest::LevelSteps;
using programtest::ProgramRun;

namespace
{
actors::Player* HeroRecord()
{
    return Rules_GetPlayerLogic(GameDirector::Get().GetPlayer(0));
}

SOActor* Create(SOActor* hero, const char* type, float dx, float dy)
{
    ActorType* kind = ActorTypeRegistry::Global().GetActorType(type, true);
    const Vector3& at = hero->transform.worldPosition;
    return SOActor_From(hero->stage->CreateActor(kind, Vector3{at.x + dx, at.y + dy, 0.0f}, true, 0.0f));
}
} // namespace

TEST(ProgramSeeker, ABoltFiredWideOfACrabTurnsOntoItAndHitsIt)
{
    ProgramRun run;
    LevelSteps steps(run);
    std::string weapon;
    ActorHandle crab;
    float crabBefore = 0.0f;
    float crabAfter = 0.0f;
    Vector3 aimedAt;
    steps.Do([](SOActor* hero) { Create(hero, "actors/weapons/seeker.xml", 40.0f, 0.0f); });
    steps.Add(
        [&](SOActor*, int frame)
        {
            ActorType* held = HeroRecord()->GetWeaponType();
            weapon = held != nullptr ? held->GetName() : "";
            return weapon == "actors/weapons/seeker.xml" || frame > 120;
        });
    // The crab 260 units east of the hero; the aim 40 degrees north of it, where a straight shot passes the
    // crab some 170 units wide.
    steps.Do(
        [&](SOActor* hero)
        {
            crab = ActorHandle(Create(hero, "actors/monsters/crab.xml", 320.0f, 0.0f));
            const Vector3& at = hero->transform.worldPosition;
            const float aim = -0.5f;
            aimedAt = hero->stage->WorldToScreen(
                Vector3{at.x + 260.0f * cosf(aim), at.y + 260.0f * sinf(aim), -60.0f});
            run.MouseMove(aimedAt.x, aimedAt.y);
        });
    steps.Wait(20);
    steps.Add(
        [&](SOActor*, int frame)
        {
            SOActor* target = crab.Get<SOActor>();
            if (frame == 0)
            {
                crabBefore = target != nullptr ? target->GetHitPoints() : 0.0f;
                run.MouseButton(SDL_BUTTON_LEFT, true, aimedAt.x, aimedAt.y);
            }
            if (frame == 4)
            {
                run.MouseButton(SDL_BUTTON_LEFT, false, aimedAt.x, aimedAt.y);
            }
            crabAfter = target != nullptr && target->IsLive() ? target->GetHitPoints() : 0.0f;
            return crabAfter < crabBefore || frame > 150;
        });
    // As a player who has won the level whose win grants the Seeker.
    steps.Play(1, 3, [] { UnlockManager::Get().UnlockUpTo(MetaGame::GetUnlockCount(2, 0, 0)); });

    EXPECT_EQ(weapon, "actors/weapons/seeker.xml") << "the hero did not take up the Seeker";
    EXPECT_GT(crabBefore, 0.0f);
    EXPECT_LT(crabAfter, crabBefore) << "the bolt missed the crab";
}
