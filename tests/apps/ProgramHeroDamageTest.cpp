// How long the hero lasts with monsters at his back and nothing done about them, in the first chapter's
// levels on the shipped content through the whole program: the first level leaves a newcomer time to see the
// blows and turn round, the next levels hit harder. Each case runs in a child process, since the engine runs
// once per process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
struct Case
{
    int level;
    const char* monster;
    int count;
    // Stage seconds the monsters stay on the hero.
    float seconds;
};

struct Outcome
{
    int spawned = 0;
    int alive = 0;
    float healthLeft = 0.0f;
    // Stage seconds from the monsters' arrival to the hero's death; the whole span when he lives.
    float lasted = 0.0f;
};

// The case's monsters set down in a half circle at one side of the hero and left to attack, the hero
// given no input at all. The level's own waves are held where they come out, so that only these reach him.
void StandStill(const Case& c, Outcome* out)
{
    ProgramRun run;
    bool started = false;
    uint32_t start = 0;
    std::map<uint32_t, Vector3> held;
    run.Run(
        [&](int)
        {
            if (!started)
            {
                std::string top = ProgramRun::TopScreenName();
                if (top == "MainMenu" || top == "Intro")
                {
                    ProgramRun::StartCampaignLevel(0, c.level);
                    started = true;
                }
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            Stage* stage = hero != nullptr ? hero->stage : nullptr;
            if (stage == nullptr || !ProgramRun::IsScreenInStack("Stage"))
            {
                return start == 0;
            }
            if (start == 0)
            {
                ActorType* type = ActorTypeRegistry::Global().GetActorType(c.monster, true);
                const Vector3 at = hero->transform.worldPosition;
                for (int i = 0; type != nullptr && i < c.count; ++i)
                {
                    // Spread over the half circle west of him.
                    float angle = 3.14159265f * (0.5f + (float)(i + 1) / (float)(c.count + 1));
                    Vector3 place{at.x + 60.0f * cosf(angle), at.y + 60.0f * sinf(angle), at.z};
                    SOActor* monster = SOActor_From(stage->CreateActor(type, place, false, 0.0f));
                    if (monster != nullptr)
                    {
                        held[monster->serial] = Vector3{NAN, NAN, NAN};
                        out->spawned++;
                    }
                }
                start = stage->GetTime() > 0 ? stage->GetTime() : 1;
                return out->spawned == c.count;
            }
            for (int i = 0; i < stage->GetNumberOfActors(); ++i)
            {
                SOActor* other = SOActor_From(stage->GetActorByIndex(i));
                if (other == nullptr || other == hero || !other->IsLive() || other->type == nullptr ||
                    strstr(other->type->name.CStr(), "monsters/") == nullptr)
                {
                    continue;
                }
                auto found = held.find(other->serial);
                if (found == held.end())
                {
                    held[other->serial] = other->transform.worldPosition;
                }
                else if (!std::isnan(found->second.x))
                {
                    stage->SetObjectPosition(other, found->second);
                    other->velocity = Vector3();
                }
            }
            out->lasted = (float)(stage->GetTime() - start) / 1000.0f;
            out->alive = hero->IsAlive() ? 1 : 0;
            out->healthLeft = hero->GetHitPoints() / hero->properties.maxHitPoints;
            return out->alive != 0 && out->lasted < c.seconds;
        },
        (int)(c.seconds * 60.0f) + 4000);
}

Outcome StandStillInChild(const Case& c)
{
    Outcome outcome;
    EXPECT_TRUE(programtest::RunInChild<Outcome>([&](Outcome* out) { StandStill(c, out); }, &outcome))
        << "the run ended before it gave its result";
    EXPECT_EQ(outcome.spawned, c.count) << "no " << c.monster;
    return outcome;
}

const char* const kCrab = "actors/monsters/crab.xml";
const char* const kDagon = "actors/monsters/dagon.xml";
} // namespace

// A crab alone at the hero's back, or three of the first level's monsters (a wave of it), still leave him
// alive after ten and twelve seconds: time to notice the blows and turn round.
TEST(ProgramHeroDamage, TheFirstLevelLeavesAnIdleHeroTimeToTurnRound)
{
    const Case cases[] = {{0, kCrab, 1, 10.0f}, {0, kDagon, 3, 12.0f}};
    for (const Case& c : cases)
    {
        Outcome outcome = StandStillInChild(c);
        EXPECT_TRUE(outcome.alive) << c.count << " x " << c.monster << ": dead after " << outcome.lasted
                                   << " s";
        EXPECT_GE(outcome.lasted, c.seconds) << c.count << " x " << c.monster;
        printf("level 1, %d x %s on the hero: %.0f%% health left after %.1f s\n", c.count, c.monster,
               100.0f * outcome.healthLeft, outcome.lasted);
    }
}

// The same three monsters take more of his health on the second and third levels than on the first, and
// no less on the third than on the second: the blows rise level by level.
TEST(ProgramHeroDamage, TheNextLevelsHitHarder)
{
    float left[3] = {};
    for (int level : {0, 1, 2})
    {
        Case c{level, kDagon, 3, 12.0f};
        Outcome outcome = StandStillInChild(c);
        left[level] = outcome.alive ? outcome.healthLeft : 0.0f;
        printf("level %d, 3 x %s on the hero: %.0f%% health left after %.1f s\n", level + 1, kDagon,
               100.0f * left[level], outcome.lasted);
    }
    EXPECT_LT(left[1], left[0] - 0.05f) << "the second level hits no harder than the first";
    EXPECT_LT(left[2], left[0] - 0.05f) << "the third level hits no harder than the first";
    EXPECT_LE(left[2], left[1] + 0.02f) << "the third level hits softer than the second";
}
