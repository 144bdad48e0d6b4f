// Aiming with the mouse at a monster low on the ground, on every side of the hero, touching him or a few
// body lengths off: held fire hits it. The shots leave the blaster's muzzle beside and ahead of the hero and
// fly level below the plane the cursor's aim point lies in, so they must be turned to cross what the cursor
// shows; the aim dot stays under the cursor. The run happens in a child process, since the engine runs once
// per process.
#include <gtest/gtest.h>

#include <cmath>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
constexpr int kSides = 8;
constexpr int kRanges = 2;
// The hero's and the crab's colliders touch; then four body lengths between their centres.
const float kRange[kRanges] = {28.0f, 112.0f};
// The mouse aims while its button is held: pressed on the crab's second frame, then held. The hero has
// turned to the pointer by kSettleFrames, and the hits from then until kHoldFrames count.
constexpr int kPressFrame = 2;
constexpr int kSettleFrames = 40;
constexpr int kHoldFrames = 100;

struct Shots
{
    bool ok = false;
    // Per range and side (east, then every eighth of a turn towards +y, which is down the screen).
    bool fired[kRanges][kSides] = {};
    bool hit[kRanges][kSides] = {};
    // Farthest the aim point was drawn from the pointer, in pixels.
    float dotOff = 0.0f;
};

bool HeroShotInFlight(SOActor* hero)
{
    Stage* stage = hero->stage;
    for (int i = 0; i < stage->GetNumberOfActors(); ++i)
    {
        SOActor* shot = SOActor_From(stage->GetActorByIndex(i));
        if (shot != nullptr && shot->IsLive() && shot->HasFlags(ACTOR_FLAG_PROJECTILE) &&
            SOActor_GetRootOwner(shot) == hero)
        {
            return true;
        }
    }
    return false;
}

void ClearOtherMonsters(SOActor* hero, SOActor* keep)
{
    Stage* stage = hero->stage;
    StageObject** found = stage->AcquireQueryBuffer();
    const Vector3 at = hero->transform.worldPosition;
    int count =
        stage->QueryActorsInRadiusNotInFriendGroup(found, &hero->GetFriendGroup(), at.x, at.y, 400.0f);
    for (int i = 0; i < count; ++i)
    {
        SOActor* actor = SOActor_From(found[i]);
        if (actor != nullptr && actor != keep && actor->IsAlive() &&
            actor->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE))
        {
            stage->KillActor(actor);
        }
    }
}

Shots ShootCrabs()
{
    Shots result;
    programtest::RunInChild<Shots>(
        [](Shots* out)
        {
            ProgramRun run;
            ActorType* crab = nullptr;
            SOActor* monster = nullptr;
            uint32_t serial = 0;
            int item = -1;
            int held = 0;
            Vector3 pointer;
            Vector3 spot;
            run.RunInLevel(
                [&](int frame)
                {
                    SOActor* hero = ProgramRun::Hero();
                    // The hero has his gun in hand by then.
                    if (frame < 240 || hero == nullptr)
                    {
                        return frame < 600;
                    }
                    Stage* stage = hero->stage;
                    // The level's own monsters neither take the shots meant for the crab nor end the run.
                    hero->properties.hitPoints = hero->properties.maxHitPoints;
                    ClearOtherMonsters(hero, monster);
                    if (crab == nullptr)
                    {
                        crab = ActorTypeRegistry::Global().GetActorType("actors/monsters/crab.xml", true);
                        out->ok = crab != nullptr;
                        if (!out->ok)
                        {
                            return false;
                        }
                    }
                    const int range = item / kSides, side = item % kSides;
                    bool gone = monster == nullptr || monster->GetSerial() != serial || !monster->IsAlive();
                    if (monster != nullptr && (gone || held >= kHoldFrames))
                    {
                        out->hit[range][side] =
                            held > kSettleFrames &&
                            (gone || monster->properties.hitPoints < monster->properties.maxHitPoints);
                        run.MouseUp(pointer.x, pointer.y);
                        if (!gone)
                        {
                            stage->KillActor(monster);
                        }
                        monster = nullptr;
                        return item < kRanges * kSides - 1;
                    }
                    if (monster == nullptr)
                    {
                        ++item;
                        held = 0;
                        const float angle = 0.78539816f * (float)(item % kSides);
                        const float distance = kRange[item / kSides];
                        const Vector3 at = hero->transform.worldPosition;
                        spot = Vector3{at.x + distance * cosf(angle), at.y + distance * sinf(angle), at.z};
                        monster = SOActor_From(stage->CreateActor(crab, spot, false, angle + 3.14159265f));
                        serial = monster != nullptr ? monster->GetSerial() : 0;
                        return monster != nullptr;
                    }
                    // It stays where it was put, idle, so that the range holds while the button is held.
                    monster->timeScale = 0.0f;
                    monster->velocity = Vector3();
                    stage->SetObjectPosition(monster, spot);
                    if (held <= kSettleFrames)
                    {
                        // The shots of the hero's turn towards it do not count.
                        monster->properties.hitPoints = monster->properties.maxHitPoints;
                    }
                    else
                    {
                        out->fired[range][side] = out->fired[range][side] || HeroShotInFlight(hero);
                        // The aim point of the pointer placed on the last frame.
                        Vector3 dot = stage->WorldToScreen(hero->properties.aimPoint);
                        float off = hypotf(dot.x - pointer.x, dot.y - pointer.y);
                        out->dotOff = off > out->dotOff ? off : out->dotOff;
                    }
                    // The pointer on the crab's body, as a player puts it there.
                    pointer = stage->WorldToScreen(monster->bounds.center);
                    run.MouseMove(pointer.x, pointer.y);
                    if (++held == kPressFrame)
                    {
                        run.MouseDown(pointer.x, pointer.y);
                    }
                    return true;
                });
        },
        &result);
    return result;
}
} // namespace

TEST(ProgramCloseAim, HeldFireHitsACrabUnderThePointerOnEverySide)
{
    Shots shots = ShootCrabs();
    ASSERT_TRUE(shots.ok) << "the run did not reach the crabs";
    const char* sides[kSides] = {"east", "south-east", "south", "south-west",
                                 "west", "north-west", "north", "north-east"};
    for (int range = 0; range < kRanges; ++range)
    {
        for (int side = 0; side < kSides; ++side)
        {
            EXPECT_TRUE(shots.fired[range][side]) << "no shot at " << kRange[range] << ", " << sides[side];
            EXPECT_TRUE(shots.hit[range][side])
                << "the crab " << kRange[range] << " away on the " << sides[side] << " was not hit";
        }
    }
    EXPECT_LT(shots.dotOff, 2.0f) << "the aim dot left the pointer";
}
