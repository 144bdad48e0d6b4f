/*
 * Serves the game's display texts by number, giving the fixed sources until Rebuild has filled the
 * translated copies, and the sources again after Clear. The copies do not follow the localisation
 * manager by themselves, so a change of language needs another Rebuild.
 */
#include "rules/progress/GameTextList.h"

#include "cv/LocalizationManager.h"

namespace
{
// A text's position is its id, so the order here must match the GAME_TEXT_ constants. A missing
// entry at the end would compile and leave a null pointer. The whole line, placeholders included,
// is the key given to Translate.
const char* const kSources[GAME_TEXT_COUNT] = {
    "Weapon",
    "Perk: %s",
    "Multi Kill!",
    "Mega Kill!",
    "Ultra Kill!",
    "Monster Kill!",
    "%s has fallen!",
    "Mech Ready!",
    "Critical mass achieved",
    "Level Completed",
    "Perk: %s gained",
    "Stars will align in %.0f seconds",
    "Stormhaven will be fully operational in %.0f seconds",
    "%d/4 Time Scopes activated.",
    "%s LEVEL UP (x%d)!",
    "%s LEVEL UP!",
    "{button}Activate",
    "Energy %d/%d",
    "Ability Unlocked!",
    "Weapon Unlocked!",
    "Perk Unlocked!",
    "Feature Unlocked!",
    "Normal Plane",
    "Aether Plane",
    "Eldritch Plane",
    "Dreamlands",
    "Survival",
    "%.0f pts",
    "Level %d",
    "%d kills",
    "%.d seconds",
    "Bonus Powerup Spawned!",
    "Bonus Perk Spawned!",
    "Kill the Deep Ones!",
    "High",
    "Medium",
    "Low",
};
} // namespace

GameTextList& GameTextList::Get()
{
    static GameTextList list;
    return list;
}

const char* GameTextList::Source(int id)
{
    return id >= 0 && id < GAME_TEXT_COUNT ? kSources[id] : "";
}

void GameTextList::Rebuild()
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    for (int i = 0; i < GAME_TEXT_COUNT; ++i)
    {
        // Without a manager or a translation the source is copied, so each id has text afterwards.
        const char* translated = localization != nullptr ? localization->Translate(kSources[i]) : nullptr;
        // Translations live in the localisation table, which the next language replaces: keep copies.
        texts[i].Assign(translated != nullptr ? translated : kSources[i]);
    }
    built = true;
}

const char* GameTextList::Text(int id) const
{
    if (id < 0 || id >= GAME_TEXT_COUNT)
    {
        return "";
    }
    return built ? texts[id].CStr() : kSources[id];
}

void GameTextList::Clear()
{
    for (String& text : texts)
    {
        text.Assign(nullptr);
    }
    built = false;
}
