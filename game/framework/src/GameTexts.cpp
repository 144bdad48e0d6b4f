// The game text table and the pass over every player-visible text of the content.
#include "framework/GameTexts.h"

#include <cstring>
#include <initializer_list>

#include "cv/DataManager.h"
#include "cv/LocalizationManager.h"
#include "cv/Memory.h"
#include "framework/FrameworkApi.h"

namespace
{
// Holds the source wording of the fixed texts and sends the content's texts through the
// localization manager. An entry's position in kSourceTexts is its GameTextId. Localize walks the
// content section by section with a local Pass, which finds the files, reads their values and
// hands them to Translate. For content texts the result is dropped; only the ids listed in the
// three id tables are stored in GameTexts, where Get reads them back. Scripts and actor types are
// read through the callbacks in s_sources, which have to be set before Localize runs or those
// sections stay without texts.
const char* const kSourceTexts[GAME_TEXT_COUNT] = {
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

// The HUD section's order of translation.
const GameTextId kHudTexts[] = {
    GAME_TEXT_POINTS,
    GAME_TEXT_MULTI_KILL,
    GAME_TEXT_MEGA_KILL,
    GAME_TEXT_ULTRA_KILL,
    GAME_TEXT_MONSTER_KILL,
    GAME_TEXT_PLAYER_FALLEN,
    GAME_TEXT_MECH_READY,
    GAME_TEXT_CRITICAL_MASS,
    GAME_TEXT_LEVEL_COMPLETED,
    GAME_TEXT_PERK_GAINED,
    GAME_TEXT_STARS_COUNTDOWN,
    GAME_TEXT_STORMHAVEN_COUNTDOWN,
    GAME_TEXT_LEVEL_UP_REPEATED,
    GAME_TEXT_LEVEL_UP,
    GAME_TEXT_TIME_SCOPES,
    GAME_TEXT_ABILITY_UNLOCKED,
    GAME_TEXT_WEAPON_UNLOCKED,
    GAME_TEXT_PERK_UNLOCKED,
    GAME_TEXT_FEATURE_UNLOCKED,
    GAME_TEXT_NORMAL_PLANE,
    GAME_TEXT_AETHER_PLANE,
    GAME_TEXT_ELDRITCH_PLANE,
    GAME_TEXT_DREAMLANDS,
    GAME_TEXT_SURVIVAL,
    GAME_TEXT_BONUS_POWERUP,
    GAME_TEXT_BONUS_PERK,
    GAME_TEXT_DEEP_ONES,
    GAME_TEXT_QUALITY_HIGH,
    GAME_TEXT_QUALITY_MEDIUM,
    GAME_TEXT_QUALITY_LOW,
};
// Together with kHudTexts and kTooltipTexts this covers the whole enum. An id left out of all
// three would never be filled, and Get would go on returning its source wording.
const GameTextId kLeaderboardTexts[] = {GAME_TEXT_LEADERBOARD_LEVEL, GAME_TEXT_LEADERBOARD_KILLS,
                                        GAME_TEXT_LEADERBOARD_SECONDS};
const GameTextId kTooltipTexts[] = {GAME_TEXT_WEAPON_TOOLTIP, GAME_TEXT_PERK_TOOLTIP,
                                    GAME_TEXT_ACTIVATE_PROMPT, GAME_TEXT_ENERGY};
// Intro and outro scenes are named one by one, in the order they are translated. A name whose file
// does not exist is passed over by Database.
const char* const kIntroFiles[] = {"animated_intro.xml",    "game-outro-normal.xml",
                                   "game-outro-aether.xml", "game-outro-eldritch.xml",
                                   "tutorial-intro.xml",    "stormhaven_intro.xml"};

// Shared by the whole program through GameTexts_Sources, which hands out a reference to it.
// Scripts and ActorTypes each check their callback for null and do nothing without it.
GameTextSources s_sources;

// Lives on the stack for one run of Localize. It keeps a plain pointer to the manager and does not
// delete it.
class Pass
{
  public:
    explicit Pass(LocalizationManager* manager) : localization(manager) {}

    // Has to come before the section's first text. Translate is given no section, so the order of
    // the calls is all that ties a text to its title.
    void Section(const char* title)
    {
        localization->AddContextBreak();
        localization->AddContextComment(title);
    }

    const char* Translate(const char* text)
    {
        // Missing and empty values go back unchanged and do not reach the manager, so callers can
        // pass on whatever GetValue returned without testing it.
        if (text == nullptr || text[0] == 0)
        {
            return text;
        }
        return localization->Translate(text);
    }

    // Every file of the folder matching the pattern; the list is freed after the visit.
    template <typename Visit>
    void ForEachFile(const char* folder, const char* pattern, bool recursive, Visit visit)
    {
        cv_api_t* api = Framework_GetEngineApi();
        // If the API, its file part or the function is absent, the list stays null, and both the
        // loop and the release below are skipped.
        cv_string_list_t* files = api != nullptr && api->file != nullptr && api->file->FindFiles != nullptr
                                      ? api->file->FindFiles(folder, pattern, recursive)
                                      : nullptr;
        for (int i = 0; files != nullptr && i < files->count; ++i)
        {
            if (files->items[i] != nullptr)
            {
                visit(files->items[i]);
            }
        }
        // The list can only be set if api was, so api needs no second test. A visitor may use its
        // path only during the call, since the list is released right after the loop.
        if (files != nullptr && api->FreeStringList != nullptr)
        {
            api->FreeStringList(files);
        }
    }

    // A database of the data manager; null when it holds nothing. Files a build leaves out are skipped
    // without the loader's report.
    static const DMDatabase* Database(const char* name)
    {
        cv_api_t* api = Framework_GetEngineApi();
        // Without a FileExists function the check is skipped and the data manager is asked
        // directly.
        if (api != nullptr && api->file != nullptr && api->file->FileExists != nullptr &&
            !api->file->FileExists(name))
        {
            return nullptr;
        }
        DataManager* data = DataManager::GetFrameworkInstance();
        const DMDatabase* database = data != nullptr ? data->GetDatabase(name) : nullptr;
        // A database without arrays is reported as null too, so callers have a single pointer to
        // test.
        return database != nullptr && database->GetNumberOfArrays() > 0 ? database : nullptr;
    }

    // The values of the keys of every node of every array.
    void TranslateNodeValues(const DMDatabase* database, std::initializer_list<const char*> keys)
    {
        // A null database ends the loop before its first round, so the result of Database can be
        // passed in directly.
        for (int a = 0; database != nullptr && a < database->GetNumberOfArrays(); ++a)
        {
            TranslateArrayValues(database->GetArrayByIndex(a), keys);
        }
    }

    // Goes node by node and, within a node, key by key. Two nodes with {"title", "desc"} give
    // title, desc, title, desc, which keeps the texts of one entry together. A null array gives
    // nothing.
    void TranslateArrayValues(const DMArray* array, std::initializer_list<const char*> keys)
    {
        for (int n = 0; array != nullptr && n < array->GetNumberOfNodes(); ++n)
        {
            const DMNode* node = array->GetNodeByIndex(n);
            for (const char* key : keys)
            {
                Translate(node->GetValue(key));
            }
        }
    }

    void Scripts(const char* folder, std::initializer_list<const char*> keys)
    {
        if (s_sources.readScriptMetaData == nullptr)
        {
            return;
        }
        // The callback below captures nothing, so the pass and the keys reach it through its user
        // pointer. This struct is on the stack and must not be used after Scripts returns.
        struct Wanted
        {
            Pass* pass;
            std::initializer_list<const char*> keys;
        } wanted{this, keys};
        ForEachFile(folder, "*.nut", false,
                    [&](const char* path)
                    {
                        s_sources.readScriptMetaData(
                            path,
                            [](const char* key, const char* value, void* user)
                            {
                                Wanted* w = static_cast<Wanted*>(user);
                                // Texts come out in the order the reader reports them, not in the
                                // order of the keys. Keys have to match exactly, case included.
                                for (const char* name : w->keys)
                                {
                                    if (key != nullptr && strcmp(key, name) == 0)
                                    {
                                        w->pass->Translate(value);
                                    }
                                }
                            },
                            &wanted);
                    });
    }

    // The name is translated for each file that can be read; description and title follow only
    // with withValues, which Localize sets for weapons and leaves off for pick-ups.
    void ActorTypes(const char* folder, bool withValues)
    {
        if (s_sources.readActorTypeTexts == nullptr)
        {
            return;
        }
        ForEachFile(folder, "*.xml", false,
                    [&](const char* path)
                    {
                        // Declared inside the visitor so that each file starts with empty strings
                        // and no text carries over from the one before.
                        String name, description, title;
                        if (!s_sources.readActorTypeTexts(path, &name, &description, &title))
                        {
                            return;
                        }
                        Translate(name.CStr());
                        if (withValues)
                        {
                            Translate(description.CStr());
                            Translate(title.CStr());
                        }
                    });
    }

  private:
    LocalizationManager* localization;
};
} // namespace

// The one table is built on the first call, and each later call returns the same object.
GameTexts& GetGameTexts()
{
    static GameTexts texts;
    return texts;
}

// Callers assign the readers through this reference. A change takes effect with the next Localize.
GameTextSources& GameTexts_Sources()
{
    return s_sources;
}

// Gives null for an id out of range, where Get gives an empty string.
const char* GameTexts::GetSourceText(int id)
{
    return id >= 0 && id < GAME_TEXT_COUNT ? kSourceTexts[id] : nullptr;
}

const char* GameTexts::Get(int id) const
{
    if (id < 0 || id >= GAME_TEXT_COUNT)
    {
        return "";
    }
    // An empty slot falls back to the source wording, so Get works before the first Localize and
    // after Clear: Get(0) then returns "Weapon". The pointer may refer to the stored string, so
    // don't keep it across a Localize or Clear.
    return texts[id].IsEmpty() ? kSourceTexts[id] : texts[id].CStr();
}

// Empties the translations only; Get then answers with the source wording.
void GameTexts::Clear()
{
    for (String& text : texts)
    {
        text.Clear();
    }
}

// A null argument selects the shared manager. If there is none either, the method returns early
// and the stored texts stay as they were.
void GameTexts::Localize(LocalizationManager* localization)
{
    if (localization == nullptr)
    {
        localization = LocalizationManager::GetInstance();
    }
    if (localization == nullptr)
    {
        return;
    }
    Pass pass(localization);
    // Translates one fixed text and stores it under its id, replacing the previous language's. A
    // null result stores the source wording instead.
    auto fill = [&](GameTextId id)
    {
        const char* translated = pass.Translate(kSourceTexts[id]);
        texts[id].Assign(translated != nullptr ? translated : kSourceTexts[id]);
    };

    pass.Section("Abilities");
    pass.Scripts("abilities", {"name", "description"});
    pass.Section("Perks");
    pass.Scripts("perks", {"name", "desc", "flavor"});
    pass.Section("Weapons");
    pass.ActorTypes("actors/weapons", true);
    pass.Section("Collectibles");
    if (const DMDatabase* collectibles = Pass::Database("meta-game/collectibles/collectibles.xml"))
    {
        // GetArray's result goes in untested because TranslateArrayValues accepts null.
        pass.TranslateArrayValues(collectibles->GetArray("DESCRIPTIONS"), {"title", "desc"});
    }
    pass.Section("Pick-ups");
    pass.ActorTypes("actors/pick-ups", false);
    pass.Section("Quests");
    if (const DMDatabase* quests = Pass::Database("quests/quests.xml"))
    {
        pass.TranslateArrayValues(quests->GetArray("QUESTS"), {"name", "description", "progress_descriptor"});
    }
    pass.Section("Levels");
    // This search is not recursive, so collectibles.xml in its subfolder is not visited again
    // here. An array without a "title" node passes null to Translate, which ignores it.
    pass.ForEachFile("meta-game", "*.xml", false,
                     [&](const char* path)
                     {
                         const DMDatabase* levels = Pass::Database(path);
                         for (int a = 0; levels != nullptr && a < levels->GetNumberOfArrays(); ++a)
                         {
                             const DMNode* title = levels->GetArrayByIndex(a)->GetNode("title");
                             pass.Translate(title != nullptr ? title->GetValue("value") : nullptr);
                         }
                     });
    pass.Section("Named monsters");
    pass.ForEachFile("actors/monsters", "*.xml", false,
                     [&](const char* path)
                     {
                         const DMDatabase* monster = Pass::Database(path);
                         // Monster files without a name in INFO add nothing to the section.
                         pass.Translate(monster != nullptr ? monster->GetValue("INFO", "name", "value")
                                                           : nullptr);
                     });
    pass.Section("HUD messages and texts");
    for (GameTextId id : kHudTexts)
    {
        fill(id);
    }
    pass.Section("Leaderboard");
    for (GameTextId id : kLeaderboardTexts)
    {
        fill(id);
    }
    pass.Section("Tooltips");
    for (GameTextId id : kTooltipTexts)
    {
        fill(id);
    }
    // Still part of the Tooltips section, as no new one was opened. This is the one recursive
    // search, so stage files in subfolders are read as well.
    pass.ForEachFile("stages", "*.xml", true,
                     [&](const char* path)
                     { pass.TranslateNodeValues(Pass::Database(path), {"key_STRING_tooltip"}); });
    pass.Section("Monsterpedia");
    if (const DMDatabase* monsterpedia = Pass::Database("monsterpedia.xml"))
    {
        for (int a = 0; a < monsterpedia->GetNumberOfArrays(); ++a)
        {
            const DMArray* array = monsterpedia->GetArrayByIndex(a);
            // The title goes before the description for each array, and a node that is absent is
            // skipped through Translate's null check.
            for (const char* id : {"title", "desc"})
            {
                const DMNode* node = array->GetNode(id);
                pass.Translate(node != nullptr ? node->GetValue("value") : nullptr);
            }
        }
    }
    pass.Section("Intros");
    for (const char* file : kIntroFiles)
    {
        pass.TranslateNodeValues(Pass::Database(file), {"text"});
    }
    pass.Section("Loading tips");
    pass.TranslateNodeValues(Pass::Database("loading-tips.xml"), {"text"});
}
