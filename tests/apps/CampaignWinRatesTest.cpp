// Every campaign level played through the whole program by the three players of LevelPlay.h, several seeds
// each, from a profile that has won every level before it (its unlocks and plane), and a table of the
// results: level, plane, player, seeds won, mean health left, mean level-clock duration and kills. The sample
// (each chapter's first and last level on the Normal plane, few seeds) runs in CI from the optimised build;
// tools/dev/campaign-win-rates.sh runs the full table (every level, every plane, every player), which the
// environment shapes:
//   CV_CAMPAIGN_FULL=1         play the full table (the test is skipped otherwise)
//   CV_CAMPAIGN_SEEDS=N        seeds per level and player (full table: 4, sample: 1)
//   CV_CAMPAIGN_FIRST_SEED=N   the first of them (1; a seed plays the same level every run, so a table can
//                              be widened by the seeds after those already played)
//   CV_CAMPAIGN_JOBS=N         levels played at once (full table: half the cores; sample: all its plays,
//                              at most one less than the cores)
//   CV_CAMPAIGN_PLANES=0,1,2   planes to play
//   CV_CAMPAIGN_PLAYERS=ai,scripted,auto
//   CV_CAMPAIGN_LEVELS=0-6,34  campaign level numbers (1 is the first tutorial level, 34 the last; 0 is
//                              Quick Play, as the main menu's button starts it)
//   CV_CAMPAIGN_FPS=N          frames a second of the level clock (full table: 60; the sample plays at 30,
//                              as a slow machine's window does, to keep CI short)
//   CV_CAMPAIGN_TABLE=FILE     the table also goes to this file (markdown)
//   CV_CAMPAIGN_TRACE=1        each play prints its hero's state every half second (and what the automatic
//                              player aims at), and every ten seconds the rounds in flight and the monsters
//                              left, each line led by the play's seed
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "LevelPlay.h"

using programtest::KindName;
using programtest::LevelToPlay;
using programtest::Outcome;
using programtest::PlayerKind;

namespace
{
// The shipped campaign: three tutorial levels, ten in each of chapters 1 to 3, one in chapter 4.
constexpr int kLevelsPerChapter[] = {3, 10, 10, 10, 1};
constexpr int kChapters = 5;
constexpr const char* kPlaneNames[] = {"Normal", "Aether", "Eldritch"};

struct CampaignLevel
{
    int number;
    int chapter;
    int level;
};

std::vector<CampaignLevel> AllLevels()
{
    std::vector<CampaignLevel> levels;
    int number = 1;
    for (int chapter = 0; chapter < kChapters; ++chapter)
    {
        for (int level = 0; level < kLevelsPerChapter[chapter]; ++level)
        {
            levels.push_back(CampaignLevel{number++, chapter, level});
        }
    }
    return levels;
}

struct Row
{
    Row(CampaignLevel level, int plane, PlayerKind kind, int seeds, int firstSeed = 1)
        : level(level), plane(plane), kind(kind), seeds(seeds), firstSeed(firstSeed)
    {
    }

    CampaignLevel level;
    int plane;
    PlayerKind kind;
    int seeds;
    int firstSeed;
    // Filled from the plays.
    int won = 0;
    float health = 0.0f;
    float seconds = 0.0f;
    float kills = 0.0f;
    float shortestWin = 0.0f;
    float longestWin = 0.0f;
    std::string title;
    std::string weapon;
};

// Plays every row's seeds, at most `jobs` at once, and fills the rows' figures.
void PlayRows(std::vector<Row>& rows, int jobs, int fps)
{
    struct Job
    {
        int row;
        int seed;
    };
    std::vector<Job> plays;
    for (int r = 0; r < (int)rows.size(); ++r)
    {
        for (int seed = rows[r].firstSeed; seed < rows[r].firstSeed + rows[r].seeds; ++seed)
        {
            plays.push_back(Job{r, seed});
        }
    }
    std::vector<Outcome> outcomes;
    std::vector<bool> handedOver;
    programtest::RunInChildrenAtMost<Outcome>((int)plays.size(), jobs,
                                              [&](int i, Outcome* out)
                                              {
                                                  const Row& row = rows[plays[i].row];
                                                  LevelToPlay level;
                                                  level.chapter = row.level.chapter;
                                                  level.level = row.level.level;
                                                  level.plane = row.plane;
                                                  level.progressed = true;
                                                  level.quickPlay = row.level.chapter < 0;
                                                  programtest::PlayLevel(row.kind, level,
                                                                         (unsigned)plays[i].seed * 7919u,
                                                                         fps < 60 ? 60 / fps : 1, out);
                                              },
                                              &outcomes, &handedOver);
    for (int i = 0; i < (int)plays.size(); ++i)
    {
        Row& row = rows[plays[i].row];
        const Outcome& outcome = outcomes[i];
        if (!handedOver[i])
        {
            printf("level %d, %s player, seed %d: the play ended without a result\n", row.level.number,
                   KindName(row.kind), plays[i].seed);
            continue;
        }
        printf("level %d %s, %s player, seed %d: %s at %d:%02d, %d kills, %d level-ups, %d perks taken, "
               "health x%.1f, %.0f "
               "%% left\n",
               row.level.number, outcome.title, KindName(row.kind), plays[i].seed,
               outcome.won ? "won" : (outcome.lost ? "lost" : "not over"), (int)outcome.seconds / 60,
               (int)outcome.seconds % 60, outcome.killed, outcome.levelUps, outcome.perksTaken,
               outcome.healthScale, 100.0f * outcome.healthLeft);
        row.title = outcome.title;
        row.weapon = outcome.weapon;
        row.health += outcome.won ? outcome.healthLeft : 0.0f;
        row.seconds += outcome.seconds;
        row.kills += (float)outcome.killed;
        if (outcome.won)
        {
            row.shortestWin =
                row.won == 0 || outcome.seconds < row.shortestWin ? outcome.seconds : row.shortestWin;
            row.longestWin = outcome.seconds > row.longestWin ? outcome.seconds : row.longestWin;
            row.won++;
        }
    }
    for (Row& row : rows)
    {
        // Health left is the mean over the won seeds; duration and kills over all seeds.
        row.health = row.won > 0 ? row.health / (float)row.won : 0.0f;
        row.seconds /= (float)row.seeds;
        row.kills /= (float)row.seeds;
    }
}

std::string Table(const std::vector<Row>& rows)
{
    std::string table = "| level | plane | player | seeds won | mean health left (won) | mean duration | "
                        "mean kills |\n|---|---|---|---|---|---|---|\n";
    char line[256];
    for (const Row& row : rows)
    {
        snprintf(line, sizeof(line), "| %d %s | %s | %s | %d/%d | %.0f %% | %d:%02d | %.0f |\n",
                 row.level.number, row.title.c_str(), kPlaneNames[row.plane], KindName(row.kind), row.won,
                 row.seeds, 100.0f * row.health, (int)row.seconds / 60, (int)row.seconds % 60, row.kills);
        table += line;
    }
    return table;
}

void Report(const std::vector<Row>& rows)
{
    std::string table = Table(rows);
    printf("%s", table.c_str());
    const char* file = getenv("CV_CAMPAIGN_TABLE");
    if (file != nullptr && file[0] != '\0')
    {
        FILE* out = fopen(file, "w");
        if (out != nullptr)
        {
            fputs(table.c_str(), out);
            fclose(out);
        }
    }
}

int EnvInt(const char* name, int fallback)
{
    const char* text = getenv(name);
    return text != nullptr && atoi(text) > 0 ? atoi(text) : fallback;
}

int DefaultJobs()
{
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 2 ? (int)(cores / 2) : 1;
}

// "1-6,34" holds 1 to 6 and 34; empty or unset holds every level.
bool InList(const char* list, int number)
{
    if (list == nullptr || list[0] == '\0')
    {
        return true;
    }
    std::string text = list;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int low = 0;
        int high = 0;
        if (sscanf(item.c_str(), "%d-%d", &low, &high) == 2 ? (number >= low && number <= high)
                                                            : atoi(item.c_str()) == number)
        {
            return true;
        }
        if (comma == std::string::npos)
        {
            break;
        }
        start = comma + 1;
    }
    return false;
}

bool WantsPlayer(const char* list, PlayerKind kind)
{
    return list == nullptr || list[0] == '\0' || strstr(list, KindName(kind)) != nullptr;
}

// The first and last level of each chapter after the tutorial (whose levels FirstLevelsWinnable plays) on
// the Normal plane, one seed each (CV_CAMPAIGN_SEEDS for more), all played at once to keep CI short. A seed
// plays the same level on any machine at any load (LevelPlay), so the sample gives the same table every run
// until the content or the game changes. Such a change deals every level new draws, so the test does not
// hang on one level's seed: it asks at least half of the AI player's plays won (fewer is a wall, as the
// mech's ring of dagons made of every level after the tutorial; the AI player wins more than nine in ten,
// docs/campaign-win-rates.md) and, with two seeds or more, one of each level's. The scripted player and the
// automatic player's input, both with the health of the hero's character (the AI player gives its heroes 1
// to 101 times as much), win Stone Gate, the first level after the tutorial; each won level lasts one to
// four minutes on the level clock, and the hero holds the blaster his character starts with.
TEST(CampaignWinRates, ChapterEnds)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "whole levels are played by the optimised build (test.sh)";
#endif
    int seeds = EnvInt("CV_CAMPAIGN_SEEDS", 1);
    std::vector<Row> rows;
    for (const CampaignLevel& level : AllLevels())
    {
        bool first = level.level == 0;
        bool last = level.level == kLevelsPerChapter[level.chapter] - 1;
        if ((first || last) && level.chapter > 0)
        {
            rows.emplace_back(level, 0, PlayerKind::AI, seeds);
        }
        if (level.number == 4)
        {
            rows.emplace_back(level, 0, PlayerKind::Scripted, seeds);
            rows.emplace_back(level, 0, PlayerKind::Auto, seeds);
        }
    }
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    int plays = (int)rows.size() * seeds;
    int jobs = cores - 1 < plays ? (int)(cores > 1 ? cores - 1 : 1) : plays;
    PlayRows(rows, EnvInt("CV_CAMPAIGN_JOBS", jobs), EnvInt("CV_CAMPAIGN_FPS", 30));
    Report(rows);
    int aiWins = 0;
    int aiSeeds = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE("level " + std::to_string(row.level.number) + " " + row.title + ", " +
                     KindName(row.kind) + " player");
        if (row.kind != PlayerKind::AI || row.seeds >= 2)
        {
            EXPECT_GE(row.won, 1) << "no seed won";
        }
        if (row.won > 0)
        {
            EXPECT_GE(row.shortestWin, 60.0f);
            EXPECT_LE(row.longestWin, 240.0f);
        }
        EXPECT_EQ(row.weapon, "actors/weapons/quillon-blaster.xml");
        if (row.kind == PlayerKind::AI)
        {
            aiWins += row.won;
            aiSeeds += row.seeds;
        }
    }
    EXPECT_GE(2 * aiWins, aiSeeds) << "the AI player won " << aiWins << " of " << aiSeeds;
}

TEST(CampaignWinRates, FullTable)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "whole levels are played by the optimised build (tools/dev/campaign-win-rates.sh)";
#endif
    if (EnvInt("CV_CAMPAIGN_FULL", 0) != 1)
    {
        GTEST_SKIP() << "the full table runs from tools/dev/campaign-win-rates.sh";
    }
    const char* planes = getenv("CV_CAMPAIGN_PLANES");
    const char* players = getenv("CV_CAMPAIGN_PLAYERS");
    const char* levels = getenv("CV_CAMPAIGN_LEVELS");
    int seeds = EnvInt("CV_CAMPAIGN_SEEDS", 4);
    int firstSeed = EnvInt("CV_CAMPAIGN_FIRST_SEED", 1);
    std::vector<Row> rows;
    for (int plane = 0; plane < 3; ++plane)
    {
        if (planes != nullptr && planes[0] != '\0' && !InList(planes, plane))
        {
            continue;
        }
        // Quick Play, from the main menu (number 0; on its own plane, the first).
        std::vector<CampaignLevel> all = AllLevels();
        if (plane == 0)
        {
            all.insert(all.begin(), CampaignLevel{0, -1, 0});
        }
        for (const CampaignLevel& level : all)
        {
            if (!InList(levels, level.number))
            {
                continue;
            }
            for (PlayerKind kind : {PlayerKind::AI, PlayerKind::Auto, PlayerKind::Scripted})
            {
                if (WantsPlayer(players, kind))
                {
                    rows.emplace_back(level, plane, kind, seeds, firstSeed);
                }
            }
        }
    }
    PlayRows(rows, EnvInt("CV_CAMPAIGN_JOBS", DefaultJobs()), EnvInt("CV_CAMPAIGN_FPS", 60));
    Report(rows);
}
} // namespace
