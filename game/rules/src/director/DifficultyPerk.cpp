// The monsters' difficulty: one perk definition the actors' AI gives every creature at game start, built
// from the campaign's plane and difficulty position and the level's own monster modifiers.
#include "actors/collision/ActorPerks.h"
#include "rules/director/GameDirector.h"
#include "rules/modes/PerkManager.h"
#include "rules/progress/MetaGame.h"

namespace
{
const char* const kDifficultyPerk = "DIFFICULTY_PERK";
}

void GameDirector::SetupDifficultyPerk()
{
    PerkManager& perks = PerkManager::Get();
    if (PerkDefinition* previous = perks.RemovePerk(kDifficultyPerk, PERK_CATEGORY_PERKS))
    {
        retiredDifficultyPerks.Add(previous);
    }
    MetaGame& campaign = MetaGame::Get();
    ModifierSet modifiers;
    modifiers.Accumulate(&campaign.GetCreatureModifierSet());
    modifiers.Accumulate(&campaign.GetMonsterModifierSet());
    PerkDefinition* definition = new PerkDefinition();
    definition->InitFromKeyValues(kDifficultyPerk, &modifiers);
    perks.AddPerk(definition, PERK_CATEGORY_PERKS);
}

void GameDirector::FreeRetiredDifficultyPerks()
{
    for (PerkDefinition* definition : retiredDifficultyPerks)
    {
        delete definition;
    }
    retiredDifficultyPerks.Empty();
}
