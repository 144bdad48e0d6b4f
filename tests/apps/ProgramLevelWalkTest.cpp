// Salt Marsh's ring of ruined walls is broken at its four corners: the hero, steered with the movement keys
// alone, walks out of the ring through each gap and back in, on the shipped stage. In the first level the
// camera keeps him on screen at every wall and corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "actors/core/SOActor.h"
#include "rules/director/GameDirector.h"
#include "world/Camera.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
struct Point
{
    float x;
    float y;
};

struct Gap
{
    const char* name;
    Point inside; // on the ring's inner side of the gap, clear of both walls
    Point outside;
};

// The ring's walls stand on tile points 300..600 (60 apart, 60 wide); a corner's two missing points leave a
// 60-unit opening between the ends of two arcs.
const std::vector<Gap> kGaps = {
    {"north-east", {540.0f, 420.0f}, {540.0f, 200.0f}},
    {"south-east", {540.0f, 540.0f}, {760.0f, 540.0f}},
    {"south-west", {360.0f, 540.0f}, {360.0f, 760.0f}},
    {"north-west", {360.0f, 360.0f}, {200.0f, 360.0f}},
};

const Point kCentre = {480.0f, 480.0f};

bool OutsideTheRing(const Vector3& at)
{
    return at.x < 270.0f || at.x > 630.0f || at.y < 270.0f || at.y > 630.0f;
}

// Holds W, A, S and D towards a target, the way a player steers: north is -y, east is +x.
class Steering
{
  public:
    explicit Steering(ProgramRun& run) : run(run) {}

    // True once the hero stands within reach of the target.
    bool Towards(const Vector3& at, Point target)
    {
        const float dx = target.x - at.x;
        const float dy = target.y - at.y;
        const float slack = 6.0f;
        Hold(SDLK_d, dx > slack);
        Hold(SDLK_a, dx < -slack);
        Hold(SDLK_s, dy > slack);
        Hold(SDLK_w, dy < -slack);
        return std::fabs(dx) <= 12.0f && std::fabs(dy) <= 12.0f;
    }

    void Release()
    {
        for (SDL_Keycode key : {SDLK_w, SDLK_a, SDLK_s, SDLK_d})
        {
            Hold(key, false);
        }
    }

  private:
    void Hold(SDL_Keycode key, bool down)
    {
        bool& held = heldKeys[key == SDLK_w ? 0 : key == SDLK_a ? 1 : key == SDLK_s ? 2 : 3];
        if (held != down)
        {
            down ? run.KeyDown(key) : run.KeyUp(key);
            held = down;
        }
    }

    ProgramRun& run;
    bool heldKeys[4] = {};
};
} // namespace

TEST(ProgramLevelWalk, TheHeroWalksOutOfSaltMarshsRingThroughEachGap)
{
    ProgramRun run;
    Steering steering(run);
    bool started = false;
    int settled = 0;
    size_t gap = 0;
    int leg = 0; // 0: to the gap's inner side, 1: out through it, 2: back to its inner side, 3: to the centre
    int legFrames = 0;
    std::vector<std::string> failures;
    std::vector<bool> wentOut(kGaps.size(), false);
    const int kLegFrameLimit = 900;
    run.Run(
        [&](int)
        {
            if (!started)
            {
                std::string top = ProgramRun::TopScreenName();
                if (top == "MainMenu" || top == "Intro")
                {
                    ProgramRun::StartCampaignLevel(2, 1);
                    started = true;
                }
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr || hero->stage == nullptr || ProgramRun::TopScreenName() != "Stage")
            {
                settled = 0;
                return true;
            }
            if (GameDirector::Get().GetLevelState().lost || !hero->IsAlive())
            {
                failures.push_back("the hero died on the way");
                return false;
            }
            // The walk is about the walls, not the waves: the monsters that catch up do no lasting harm.
            hero->properties.hitPoints = hero->properties.maxHitPoints;
            // A moment for the touchdown before the keys take over.
            if (++settled < 60)
            {
                return true;
            }
            const Vector3 at = hero->transform.worldPosition;
            const Gap& current = kGaps[gap];
            const Point targets[4] = {current.inside, current.outside, current.inside, kCentre};
            if (leg == 1 && OutsideTheRing(at))
            {
                wentOut[gap] = true;
            }
            if (steering.Towards(at, targets[leg]))
            {
                legFrames = 0;
                if (++leg == 4)
                {
                    leg = 0;
                    ++gap;
                }
                return gap < kGaps.size();
            }
            if (++legFrames > kLegFrameLimit)
            {
                failures.push_back(std::string("the hero was stuck at (") + std::to_string((int)at.x) + ", " +
                                   std::to_string((int)at.y) + ") on leg " + std::to_string(leg) +
                                   " of the " + current.name + " gap");
                return false;
            }
            return true;
        },
        12000);
    steering.Release();
    for (const std::string& failure : failures)
    {
        ADD_FAILURE() << failure;
    }
    for (size_t i = 0; i < kGaps.size(); ++i)
    {
        EXPECT_TRUE(wentOut[i]) << "the hero never stood outside the ring past the " << kGaps[i].name
                                << " gap";
    }
}

namespace
{
struct WallLeg
{
    const char* wall;
    SDL_Keycode key;
    int frames;
};

// From the first level's start: up to the north wall, along it to the north-east corner, down the east wall
// to the south-east corner, along the south wall to the south-west corner, up the west wall to the
// north-west corner. Each leg is long enough to end with the hero pressed against the wall.
const std::vector<WallLeg> kWallLegs = {
    {"north wall", SDLK_w, 5 * 60},         {"north-east corner", SDLK_d, 6 * 60},
    {"south-east corner", SDLK_s, 14 * 60}, {"south-west corner", SDLK_a, 13 * 60},
    {"north-west corner", SDLK_w, 11 * 60},
};

// The fewest pixels between the screen's edges and the hero's health ring (its outer edge, 10 units above
// the ground).
float RingMargin(SOActor* hero, int width, int height)
{
    const Vector3 at = hero->transform.worldPosition;
    const float reach = 40.0f;
    float margin = 1e9f;
    for (const Point& side :
         {Point{reach, 0.0f}, Point{-reach, 0.0f}, Point{0.0f, reach}, Point{0.0f, -reach}})
    {
        Vector3 screen = hero->stage->WorldToScreen(Vector3{at.x + side.x, at.y + side.y, at.z - 10.0f});
        margin = std::min({margin, screen.x, screen.y, (float)width - screen.x, (float)height - screen.y});
    }
    return margin;
}
} // namespace

// The hero walks into each wall and corner of the first level: the camera keeps him and his ring on screen,
// well clear of its edges, however close the wall.
TEST(ProgramLevelWalk, TheHeroAndHisRingStayOnScreenAtEveryWallOfTheFirstLevel)
{
    ProgramRun run;
    size_t leg = 0;
    int legFrame = 0;
    Vector3 lastSecond{};
    std::vector<float> margins(kWallLegs.size(), 1e9f);
    std::vector<float> movedInLastSecond(kWallLegs.size(), -1.0f);
    run.RunInLevel(
        [&](int)
        {
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr || hero->stage == nullptr)
            {
                return false;
            }
            // The walk is about the camera, not the waves.
            hero->properties.hitPoints = hero->properties.maxHitPoints;
            const WallLeg& current = kWallLegs[leg];
            if (legFrame == 0)
            {
                run.KeyDown(current.key);
            }
            int width = 0;
            int height = 0;
            SOCamera_GetScreenSize(&width, &height);
            margins[leg] = std::min(margins[leg], RingMargin(hero, width, height));
            const Vector3 at = hero->transform.worldPosition;
            if (legFrame == current.frames - 60)
            {
                lastSecond = at;
            }
            if (++legFrame < current.frames)
            {
                return true;
            }
            run.KeyUp(current.key);
            movedInLastSecond[leg] = std::hypot(at.x - lastSecond.x, at.y - lastSecond.y);
            legFrame = 0;
            return ++leg < kWallLegs.size();
        },
        120 * 60);
    for (size_t i = 0; i < kWallLegs.size(); ++i)
    {
        ASSERT_GE(movedInLastSecond[i], 0.0f) << "the walk stopped before the " << kWallLegs[i].wall;
        EXPECT_LT(movedInLastSecond[i], 2.0f) << "the hero had not reached the " << kWallLegs[i].wall;
        // A tenth of the 720-pixel height between the ring and the screen's edge.
        EXPECT_GT(margins[i], 72.0f) << "on the way to the " << kWallLegs[i].wall;
    }
}
