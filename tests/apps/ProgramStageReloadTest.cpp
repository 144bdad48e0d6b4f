// Two levels on two arenas played by turns in one run, each left through the pause menu to the world map: the
// models and sounds a stage load takes go back when another stage replaces it, so at every load of a level past
// its first the model and sound tables stand where they did at its second; the bitmap table levels off once
// each arena was played (a bitmap a stage file names is kept by the table's once-counted reference).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "cv/Audio.h"
#include "cv/BitmapTable.h"
#include "content/ModelManager.h"
#include "world/Stage.h"
#include "world/StageServices.h"

using programtest::ProgramRun;

namespace
{
// The first chapter's first level (Eldritch Land) and the third chapter's (another arena, another wall type).
struct LoadToPlay
{
    int chapter;
    int level;
};
constexpr LoadToPlay kLoads[] = {{1, 0}, {1, 0}, {3, 0}, {1, 0}, {3, 0}, {1, 0}};
constexpr int kLoadCount = (int)(sizeof(kLoads) / sizeof(kLoads[0]));

// What the resource tables hold, counted from their records: models with data, bitmap records and the bytes
// of the pixels they keep, sounds with data and its bytes.
struct TableLevels
{
    int models = 0;
    int bitmaps = 0;
    long long bitmapPixelBytes = 0;
    int sounds = 0;
    long long soundBytes = 0;
    // For the figures only: the process's resident memory.
    long long residentBytes = 0;
};

bool SameModelsAndSounds(const TableLevels& a, const TableLevels& b)
{
    return a.models == b.models && a.sounds == b.sounds && a.soundBytes == b.soundBytes;
}

bool SameBitmaps(const TableLevels& a, const TableLevels& b)
{
    return a.bitmaps == b.bitmaps && a.bitmapPixelBytes == b.bitmapPixelBytes;
}

std::string Describe(const TableLevels& levels)
{
    char text[200];
    snprintf(text, sizeof(text), "%d models, %d bitmaps (%lld pixel bytes), %d sounds (%lld bytes), RSS %.1f MiB",
             levels.models, levels.bitmaps, levels.bitmapPixelBytes, levels.sounds, levels.soundBytes,
             (double)levels.residentBytes / (1024.0 * 1024.0));
    return text;
}

TableLevels CountTables()
{
    TableLevels levels;
    ModelManager* models = ModelManager::GetInstance();
    for (int i = 0; i < models->GetNumberOfModels(); ++i)
    {
        if (models->GetModelByIndex(i)->referenceCount > 0)
        {
            ++levels.models;
        }
    }
    for (int i = 0; i < kCVBitmapTableSize; ++i)
    {
        const cv_bitmap_t* bitmap = CVI_GetBitmapSlot(i);
        if (bitmap != nullptr && bitmap->name != nullptr)
        {
            ++levels.bitmaps;
            if (bitmap->pixels != nullptr)
            {
                levels.bitmapPixelBytes += 4LL * bitmap->pixel_width * bitmap->pixel_height;
            }
        }
    }
    const cv_sound_t* sounds = CVI_GetSoundTable();
    for (int i = 0; sounds != nullptr && i < CV_SOUND_TABLE_SIZE; ++i)
    {
        if (sounds[i].name != nullptr && sounds[i].data != nullptr)
        {
            ++levels.sounds;
            levels.soundBytes += sounds[i].data_size;
        }
    }
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long residentPages = 0;
    statm >> pages >> residentPages;
    levels.residentBytes = residentPages * 4096;
    return levels;
}

struct Loads
{
    char failed[160] = {};
    int counted = 0;
    char stages[kLoadCount][48] = {};
    TableLevels inLevel[kLoadCount];
    TableLevels afterLeaving[kLoadCount];
};

void PlayTheLoads(Loads* out)
{
    ProgramRun run;
    programtest::ScriptedRun script(run);
    script.ReachMainMenu();
    for (int load = 0; load < kLoadCount; ++load)
    {
        if (load == 0)
        {
            script.StartALevelPastTheTutorial();
        }
        else
        {
            script.Do("start the next level",
                      [load]
                      {
                          ProgramRun::StartCampaignLevel(kLoads[load].chapter, kLoads[load].level);
                          return true;
                      });
            script.Do(
                "the level", [] { return ProgramRun::TopScreenName() == "Stage" && ProgramRun::Hero() != nullptr; },
                3000);
        }
        script.Wait(120);
        script.Do("count in the level",
                  [out, load]
                  {
                      out->inLevel[load] = CountTables();
                      Stage* stage = GetCurrentStage();
                      snprintf(out->stages[load], sizeof(out->stages[load]), "%s",
                               stage != nullptr ? stage->fileName.CStr() : "");
                      return true;
                  });
        script.Key(SDLK_ESCAPE);
        script.WaitTop("PauseMenu");
        script.Click("Quit");
        script.WaitTop("QuitLevelConfirm");
        script.Click("button_1");
        script.WaitTop("WorldMap");
        script.Wait(30);
        script.Do("count after leaving",
                  [out, load]
                  {
                      out->afterLeaving[load] = CountTables();
                      out->counted = load + 1;
                      return true;
                  });
    }
    run.Run([&](int frame) { return script(frame); }, 30000);
    snprintf(out->failed, sizeof(out->failed), "%s", script.failed.c_str());
}
} // namespace

TEST(ProgramStageReload, WhatAStageLoadTookGoesBackWhenAnotherReplacesIt)
{
    std::vector<Loads> seen;
    std::vector<bool> ok;
    programtest::RunInChildren<Loads>(1, [](int, Loads* out) { PlayTheLoads(out); }, &seen, &ok);
    ASSERT_TRUE(ok[0]) << "the run ended before it gave its result";
    const Loads& loads = seen[0];
    ASSERT_STREQ(loads.failed, "");
    ASSERT_EQ(loads.counted, kLoadCount);
    for (int load = 0; load < kLoadCount; ++load)
    {
        std::cout << "load " << load + 1 << " (" << loads.stages[load] << "): in the level "
                  << Describe(loads.inLevel[load]) << "; after leaving " << Describe(loads.afterLeaving[load])
                  << "\n";
    }
    ASSERT_STRNE(loads.stages[2], loads.stages[1]) << "the level between is on the same arena";
    // The first load also fills what the world map and the menus keep: the measure of a level is its second
    // load, of the other level its first.
    for (int load = 3; load < kLoadCount; ++load)
    {
        int measure = kLoads[load].chapter == kLoads[1].chapter ? 1 : 2;
        ASSERT_STREQ(loads.stages[load], loads.stages[measure]);
        EXPECT_TRUE(SameModelsAndSounds(loads.inLevel[load], loads.inLevel[measure]))
            << "load " << load + 1 << ": " << Describe(loads.inLevel[load]) << ", load " << measure + 1 << " "
            << Describe(loads.inLevel[measure]);
        EXPECT_TRUE(SameModelsAndSounds(loads.afterLeaving[load], loads.afterLeaving[measure]))
            << "left after load " << load + 1 << ": " << Describe(loads.afterLeaving[load]) << ", after load "
            << measure + 1 << " " << Describe(loads.afterLeaving[measure]);
        if (load >= 4)
        {
            // Both arenas played: the bitmaps stand still.
            EXPECT_TRUE(SameBitmaps(loads.inLevel[load], loads.inLevel[load - 2])) << "load " << load + 1;
            EXPECT_TRUE(SameBitmaps(loads.afterLeaving[load], loads.afterLeaving[load - 2])) << "load " << load + 1;
        }
    }
}
