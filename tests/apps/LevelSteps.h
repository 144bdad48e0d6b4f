// A campaign level played through the program step by step: the profile's progress is set before the start,
// the hero settles (out of the mech the level starts him in, unless the steps are for the mech), and then
// each task runs over the frames it asks for, with the hero kept at full health.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "actors/brains/Player.h"
#include "actors/core/SOActor.h"
#include "rules/director/GameDirector.h"
#include "rules/director/MechManager.h"
#include "rules/director/PlayerWiring.h"
#include "world/Stage.h"

namespace programtest
{
class LevelSteps
{
  public:
    explicit LevelSteps(ProgramRun& run) : run(run) {}

    // A task: called each frame with the hero and the frame counted from the task's first (0), until it is
    // done (true).
    void Add(std::function<bool(SOActor*, int)> task) { tasks.push_back(std::move(task)); }

    void Do(std::function<void(SOActor*)> action)
    {
        tasks.push_back(
            [action](SOActor* hero, int)
            {
                action(hero);
                return true;
            });
    }

    void Wait(int frames)
    {
        tasks.push_back([frames](SOActor*, int frame) { return frame >= frames; });
    }

    // Runs into the campaign level; before the start, setUp makes the profile's progress. A level starts with
    // the hero in the mech: unless the steps are for the mech, its charge is spent and he steps out first.
    void Play(int chapter, int level, const std::function<void()>& setUp, bool inTheMech = false)
    {
        bool started = false;
        int settled = 0;
        int taskFrame = 0;
        run.Run(
            [&](int)
            {
                if (!started)
                {
                    std::string top = ProgramRun::TopScreenName();
                    if (top == "MainMenu" || top == "Intro")
                    {
                        setUp();
                        ProgramRun::StartCampaignLevel(chapter, level);
                        started = true;
                    }
                    return true;
                }
                SOActor* hero = ProgramRun::Hero();
                if (hero == nullptr || hero->stage == nullptr || ProgramRun::TopScreenName() != "Stage")
                {
                    return true;
                }
                // The steps are about the hero's tools, not the waves.
                hero->properties.hitPoints = hero->properties.maxHitPoints;
                actors::Player* record = Rules_GetPlayerLogic(GameDirector::Get().GetPlayer(0));
                if (!inTheMech && record != nullptr && record->IsRidingMech())
                {
                    GameDirector::Get().GetMechManager().SetEnergy(false, 0.0f);
                    settled = 0;
                    return true;
                }
                if (++settled < 120)
                {
                    return true;
                }
                if (tasks.empty())
                {
                    return false;
                }
                if (tasks.front()(hero, taskFrame++))
                {
                    tasks.erase(tasks.begin());
                    taskFrame = 0;
                }
                return true;
            },
            12000);
        EXPECT_TRUE(tasks.empty()) << "the level ended before every step was taken";
    }

  private:
    ProgramRun& run;
    std::vector<std::function<bool(SOActor*, int)>> tasks;
};

} // namespace programtest
