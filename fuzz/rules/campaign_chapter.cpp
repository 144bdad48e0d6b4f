// Campaign chapter files: arbitrary bytes read as an XML database, turned into level definitions with their
// monsters, rules, elites and ratings, every level looked at and started, then the chapter dropped again.
#include <cstddef>
#include <cstdint>

#include "cv/DataManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DMDatabase database;
    database.SetName("meta-game/fuzz.xml");
    database.LoadFromMemory(data, size);
    MetaGame& meta = MetaGame::Get();
    meta.LoadChapterDatabase(&database);
    for (int i = -1; i <= meta.GetLevelCount(); ++i)
    {
        const LevelDefinition& level = meta.GetLevel(i);
        volatile float difficulty = level.difficulty + level.rules.GetFloat("wave_timer", 0.0f);
        (void)difficulty;
    }
    for (int level = 0; level < 10 && level < meta.GetLevelCount(); ++level)
    {
        meta.StartLevel(level);
        meta.PickRandomMonster();
        meta.PickRandomElite();
    }
    // The definitions point into the database: the chapter goes before it does.
    meta.Clear();
    GameDirector::Get().GetLevelParameters() = LevelParameters();
    return 0;
}
