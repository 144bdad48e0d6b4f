// Leaderboard categories: arbitrary bytes as "leaderboards/leaderboards.xml" of a temporary content folder,
// read by the category queries (count, names, index, sort order, attributes) and by the simulated
// leaderboards, which fill every category with fake scores and take a score into each.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "../TempContent.h"
#include "cv/DataManager.h"
#include "cv/Features.h"
#include "cv/OnlineServices.h"
#include "cv/SimulatedServices.h"

namespace
{
std::string s_file;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("leaderboards");
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "LEADERBOARDS");
    SimulatedLeaderboardsImplementation::s_maximumFakeScores = 8;
    s_file = tempcontent::Native("res://leaderboards/leaderboards.xml");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tempcontent::Write(s_file, data, size);
    const int count = CV_Leaderboards_GetCategoryCount();
    for (int i = -1; i <= count && i < 64; ++i)
    {
        const char* name = CV_Leaderboards_GetCategoryName(i);
        if (name == nullptr)
        {
            continue;
        }
        const std::string copy(name);
        if (CV_Leaderboards_GetCategoryIndex(copy.c_str()) < 0)
        {
            __builtin_trap();
        }
        CV_Leaderboards_IsCategoryAscending(copy.c_str());
        CV_Leaderboards_GetCategoryAttribute(copy.c_str(), "sort");
        CV_Leaderboards_GetCategoryAttribute(copy.c_str(), "display_name");
    }
    CV_Leaderboards_GetCategoryIndex("missing");
    CV_Leaderboards_IsCategoryAscending(nullptr);

    SimulatedLeaderboardsImplementation simulated;
    if (simulated.Initialize())
    {
        for (int i = 0; i < count && i < 16; ++i)
        {
            const char* name = CV_Leaderboards_GetCategoryName(i);
            cv_leaderboard_score_t score;
            memset(&score, 0, sizeof(score));
            score.points = 1000 - i;
            simulated.SubmitScore(0, &score, name);
        }
        simulated.Shutdown();
    }
    DataManager::GetEngineInstance()->ReleaseAll();
    return 0;
}
