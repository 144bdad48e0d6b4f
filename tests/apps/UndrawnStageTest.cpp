// The simulation does not lean on the drawing: with the stage undrawn ("rendering_enabled" off) the hero's
// gun hangs on his hands and its muzzle points where the drawn game has them, so his shots leave the same
// way. Each run happens in a child process, since the engine runs once per process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "cv/KeyValue.h"
#include "framework/EmberlineCore.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
struct GunState
{
    bool ok = false;
    float heroWalked = 0.0f;
    float heroAimAngle = 0.0f;
    float gun[3] = {};
    float muzzle[3] = {};
    // The launcher flies a shot along the muzzle's y axis.
    float muzzleHeading = 0.0f;
    // The first shot: its heading and where it was first seen.
    bool shot = false;
    float shotHeading = 0.0f;
    float shotAt[2] = {};
};

// The prop of the actor that carries a "muzzle" bone.
SOActor* GunOf(SOActor* actor)
{
    for (int i = 0; i < actor->GetNumberOfChildActors(); ++i)
    {
        SOActor* prop = actor->GetChildActor(i);
        if (prop != nullptr && prop->GetBoneIndex("muzzle") >= 0)
        {
            return prop;
        }
    }
    return nullptr;
}

SOActor* ShotOf(SOActor* gun)
{
    for (int i = 0; i < gun->stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(gun->stage->GetActorByIndex(i));
        if (actor != nullptr && actor->IsLive() && actor->HasFlags(ACTOR_FLAG_PROJECTILE) &&
            actor->owner.Get() == gun)
        {
            return actor;
        }
    }
    return nullptr;
}

// Level 1: the hero walks east for four seconds with the mouse north-west of him, then fires once.
GunState PlayHeroWalk(bool drawn)
{
    constexpr int kWalkFrames = 240;
    GunState state;
    programtest::RunInChild<GunState>(
        [drawn](GunState* out)
        {
            ProgramRun run;
            Vector3 start;
            run.RunInLevel(
                [&](int frame)
                {
                    SOActor* hero = ProgramRun::Hero();
                    const Vector3 at = hero->transform.worldPosition;
                    Vector3 mouse = hero->stage->WorldToScreen(Vector3{at.x - 150.0f, at.y - 150.0f, 0.0f});
                    if (frame == 1)
                    {
                        srand(17);
                        start = at;
                        GetEmberlineCore()
                            .GetSetting(SETTING_RENDERING_ENABLED)
                            ->SetValueFromString(drawn ? "true" : "false");
                        run.KeyDown(SDLK_d);
                    }
                    if (frame <= kWalkFrames)
                    {
                        run.MouseMove(mouse.x, mouse.y);
                    }
                    SOActor* gun = GunOf(hero);
                    if (frame == kWalkFrames && gun != nullptr)
                    {
                        out->ok = true;
                        out->heroWalked = at.x - start.x;
                        out->heroAimAngle = hero->properties.aimAngle;
                        run.KeyUp(SDLK_d);
                        run.MouseDown(mouse.x, mouse.y);
                        return true;
                    }
                    SOActor* shot = gun != nullptr && frame > kWalkFrames ? ShotOf(gun) : nullptr;
                    if (shot == nullptr)
                    {
                        return frame < kWalkFrames + 60;
                    }
                    out->shot = true;
                    out->shotHeading = atan2f(shot->velocity.y, shot->velocity.x);
                    out->shotAt[0] = shot->transform.worldPosition.x;
                    out->shotAt[1] = shot->transform.worldPosition.y;
                    // The gun as the next frame finds it (its update first poses what was not drawn).
                    hero->stage->PoseUndrawnActors();
                    const Vector3& g = gun->transform.worldPosition;
                    out->gun[0] = g.x, out->gun[1] = g.y, out->gun[2] = g.z;
                    Matrix4 muzzle = gun->GetBoneTransform("muzzle");
                    out->muzzle[0] = muzzle.At(0, 3), out->muzzle[1] = muzzle.At(1, 3);
                    out->muzzle[2] = muzzle.At(2, 3);
                    out->muzzleHeading = atan2f(muzzle.At(1, 1), muzzle.At(0, 1));
                    return false;
                });
        },
        &state);
    return state;
}
} // namespace

TEST(UndrawnStage, TheHerosGunAndShotAreWhereTheDrawnGameHasThem)
{
    GunState drawn = PlayHeroWalk(true);
    GunState undrawn = PlayHeroWalk(false);
    ASSERT_TRUE(drawn.ok && undrawn.ok) << "the hero with a gun did not come";
    ASSERT_GT(drawn.heroWalked, 100.0f) << "the hero did not walk";
    EXPECT_NEAR(drawn.heroWalked, undrawn.heroWalked, 0.5f);
    EXPECT_NEAR(drawn.heroAimAngle, undrawn.heroAimAngle, 1e-3f);
    ASSERT_TRUE(drawn.shot && undrawn.shot) << "the gun fired nothing";
    // The blaster scatters its shots by up to 0.05 radians.
    EXPECT_NEAR(drawn.shotHeading, undrawn.shotHeading, 0.11f);
    EXPECT_NEAR(drawn.shotAt[0], undrawn.shotAt[0], 12.0f);
    EXPECT_NEAR(drawn.shotAt[1], undrawn.shotAt[1], 12.0f);
    // A muzzle at the ground fires nothing (-z is up).
    EXPECT_LT(undrawn.muzzle[2], -10.0f);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(drawn.gun[i], undrawn.gun[i], 0.5f) << "gun, axis " << i;
        EXPECT_NEAR(drawn.muzzle[i], undrawn.muzzle[i], 0.5f) << "muzzle, axis " << i;
    }
    EXPECT_NEAR(drawn.muzzleHeading, undrawn.muzzleHeading, 1e-3f);
}
