// The campaign: chapter files into level definitions, open and completed levels, level and survival starts,
// won levels and the next plane; and the difficulty side: ratings and plane bases into creature modifiers,
// and weighted random picks.
#include "rules/progress/MetaGame.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "RulesEngine.h"
#include "cv/DataManager.h"
#include "cv/UnsetHook.h"
#include "framework/FrameworkHooks.h"
#include "rules/director/GameDirector.h"
#include "framework/GameTexts.h"
#include "rules/progress/ProfileManager.h"

namespace
{
// The fallback covers a missing node or key only; text that is there but is not a number reads as
// 0.
float FloatOf(const DMNode* node, const char* key, float fallback)
{
    const char* text = node != nullptr ? node->GetValue(key) : nullptr;
    return text != nullptr ? (float)atof(text) : fallback;
}

int IntOf(const DMNode* node, const char* key, int fallback)
{
    const char* text = node != nullptr ? node->GetValue(key) : nullptr;
    return text != nullptr ? atoi(text) : fallback;
}

// The fallback applies to the six increases, while a missing rating number is always 1. Two
// missing nodes therefore give equal ratings, a case SetDifficultyPosition handles apart.
DifficultyRating ReadRating(const DMNode* node, float fallback)
{
    DifficultyRating rating;
    rating.rating = IntOf(node, "rating", 1);
    rating.speed = FloatOf(node, "creature_speed_increase", fallback);
    rating.damage = FloatOf(node, "creature_damage_increase", fallback);
    rating.meleeAttackSpeed = FloatOf(node, "creature_melee_attack_speed_increase", fallback);
    rating.health = FloatOf(node, "creature_health_increase", fallback);
    rating.fireRate = FloatOf(node, "creature_fire_rate_increase", fallback);
    rating.projectileDamage = FloatOf(node, "creature_projectile_damage_increase", fallback);
    return rating;
}

// Lays the named fields out by CREATURE_ index so that SetDifficultyPosition can blend them in one
// loop. The caller's array must hold CREATURE_MODIFIER_COUNT floats.
void RatingValues(const DifficultyRating& rating, float* values)
{
    values[CREATURE_SPEED] = rating.speed;
    values[CREATURE_DAMAGE] = rating.damage;
    values[CREATURE_MELEE_ATTACK_SPEED] = rating.meleeAttackSpeed;
    values[CREATURE_HEALTH] = rating.health;
    values[CREATURE_FIRE_RATE] = rating.fireRate;
    values[CREATURE_PROJECTILE_DAMAGE] = rating.projectileDamage;
}

// The first entry whose probability covers r = rand() mod total + 1.
template <typename Entry> Entry PickWeighted(const Array<Entry>& entries)
{
    long long total = 0;
    for (const Entry& entry : entries)
    {
        total += entry.probability > 0 ? entry.probability : 0;
    }
    // An empty list, or one without a positive weight, gives a default entry; going on would
    // divide by zero in the modulo below.
    if (total <= 0)
    {
        return Entry();
    }
    // With weights 3, 0 and 2 the total is 5 and r lies between 1 and 5. For r = 4 the first entry
    // takes off 3, the second cannot cover the remaining 1, and the third does. Since r stays at
    // least 1, an entry of weight 0 is never picked.
    long long r = (long long)rand() % total + 1;
    for (const Entry& entry : entries)
    {
        int probability = entry.probability > 0 ? entry.probability : 0;
        if (probability >= r)
        {
            return entry;
        }
        r -= probability;
    }
    return Entry();
}
} // namespace

MetaGame& MetaGame::Get()
{
    static MetaGame metaGame;
    return metaGame;
}

// ---------------------------------------------------------------------------------------------------------
// Chapters and levels

namespace
{
Profile* ActiveProfile()
{
    return ProfileManager::Get().GetActiveProfile();
}

// Turns a missing value into an empty text, so the level's optional entries can be assigned
// without a test for null.
const char* NodeText(const DMArray* array, const char* node, const char* key)
{
    const char* text = array->GetNodeValue(node, key);
    return text != nullptr ? text : "";
}

// Just these three spellings count as true; "True" or "yes" does not.
bool IsTrueText(const char* text)
{
    return text != nullptr &&
           (strcmp(text, "1") == 0 || strcmp(text, "true") == 0 || strcmp(text, "TRUE") == 0);
}

// "actors/monsters/imp.xml" shows as "actors/monsters/imp.png".
String MonsterImagePath(const char* actorType)
{
    String path;
    // A path without ".xml" is kept whole and still gets the image ending.
    const char* cut = strstr(actorType, ".xml");
    path.Assign(actorType, cut != nullptr ? (int)(cut - actorType) : (int)strlen(actorType));
    path.AppendFormat(".png");
    return path;
}
} // namespace

LevelDefinition::LevelDefinition()
{
    gameMode.Assign("Waves");
    PresetRules();
}

// These presets are in place before LoadChapterDatabase reads a level's own rules. ApplyWaveRules
// repeats the wave and supply defaults as its fallbacks, so a changed default has to be changed in
// both places.
void LevelDefinition::PresetRules()
{
    rules.Clear();
    rules.SetFloat("wave_timer", 8.0f);
    rules.SetFloat("supply_timer", 10.0f);
    rules.SetFloat("creature_count_multiplier", 1.0f);
    rules.SetInteger("initial_energy_supply", 1);
    rules.SetInteger("spawner_count", 4);
    rules.SetInteger("supply_size", 4);
    rules.SetBoolean("disable_abilities", false);
    rules.SetBoolean("disable_teleport", false);
    rules.SetBoolean("disable_mech", false);
    rules.SetBoolean("tutorial_level", false);
}

MetaGame::MetaGame()
{
    // Seeds the rand() sequence that the weighted picks and the survival stage choice draw from.
    srand((unsigned)time(nullptr));
}

MetaGame::~MetaGame()
{
    FreeLevels();
}

// The levels are owned through plain pointers and deleted here, so a reference from GetLevel must
// not be kept across a chapter load. quickPlayLevel is an index into this list and is dropped with
// it, or it would point at a level of another chapter.
void MetaGame::FreeLevels()
{
    for (LevelDefinition* level : levels)
    {
        delete level;
    }
    levels.Free();
    quickPlayLevel = -1;
}

// Remembers the chapter number and replaces the loaded levels with that chapter's. A number that
// is neither of the two special chapters nor above 0 changes the number alone and leaves the old
// levels loaded.
void MetaGame::SetChapter(int chapter)
{
    currentChapter = chapter;
    if (chapter == CHAPTER_SURVIVAL)
    {
        LoadChapterFile("meta-game/survival.xml");
    }
    else if (chapter == CHAPTER_TUTORIAL)
    {
        LoadChapterFile("meta-game/tutorial.xml");
    }
    else if (chapter > 0)
    {
        String path = String::Format("meta-game/chapter%d.xml", chapter);
        LoadChapterFile(path.CStr());
    }
}

void MetaGame::LoadChapterFile(const char* path)
{
    DataManager* data = DataManager::GetFrameworkInstance();
    DMDatabase* database = data != nullptr && path != nullptr ? data->GetDatabase(path) : nullptr;
    if (database == nullptr || database->GetNumberOfArrays() == 0)
    {
        RulesLog(CV_LOG_WARNING, "MetaGame: chapter file '%s' holds no levels.", path != nullptr ? path : "");
    }
    // Called even when no database was found: the old levels are then dropped, and GetLevel
    // answers with the default level instead of one from the previous chapter.
    LoadChapterDatabase(database);
}

// Builds the level list from numbered arrays. The database must stay loaded as long as the levels
// do, because each level's monsterMods points at a node inside it.
void MetaGame::LoadChapterDatabase(DMDatabase* database)
{
    chapterDatabase = database;
    FreeLevels();
    if (chapterDatabase == nullptr)
    {
        return;
    }
    // The elites have to be read before the levels, since each level copies the list in the loop
    // below.
    LoadElites(chapterDatabase->GetArray("ELITES"));
    EmberlineActorHooks& actors = GetEmberlineHooks().actors;
    // Numbering starts at 1 and ends at the first gap: LEVEL_1 becomes index 0, and with LEVEL_3
    // missing a LEVEL_4 would not be read.
    for (int n = 1;; ++n)
    {
        String arrayName = String::Format("LEVEL_%d", n);
        const DMArray* array = chapterDatabase->GetArray(arrayName.CStr());
        if (array == nullptr)
        {
            break;
        }
        LevelDefinition* level = new LevelDefinition();
        const char* difficultyText = array->GetNodeValue("difficulty", "value");
        level->difficulty = difficultyText != nullptr ? (float)atof(difficultyText) : 1.0f;
        level->title.Assign(NodeText(array, "title", "value"));
        level->preview.Assign(NodeText(array, "preview", "value"));
        level->stage.Assign(NodeText(array, "stage", "value"));
        // Further stages count from stage_2. An empty value is skipped without ending the search;
        // only a missing one ends it.
        for (int k = 2;; ++k)
        {
            String nodeName = String::Format("stage_%d", k);
            const char* more = array->GetNodeValue(nodeName.CStr(), "value");
            if (more == nullptr)
            {
                break;
            }
            if (*more != '\0')
            {
                level->alternativeStages.Add(String(more));
            }
        }
        level->intro.Assign(NodeText(array, "intro", "value"));
        level->outro.Assign(NodeText(array, "outro", "value"));
        level->outroAether.Assign(NodeText(array, "outro_aether", "value"));
        level->outroEldritch.Assign(NodeText(array, "outro_eldritch", "value"));
        level->collectionCategory.Assign(NodeText(array, "collection_reward", "category"));
        level->collectionPiece.Assign(NodeText(array, "collection_reward", "piece"));
        level->objectiveType.Assign(NodeText(array, "objective_type", "value"));
        level->colorGrading.Assign(NodeText(array, "color_grading", "value"));
        // Monsters are numbered from 1 and also end at the first missing node.
        for (int k = 1;; ++k)
        {
            String nodeName = String::Format("monster_%d", k);
            const DMNode* node = array->GetNode(nodeName.CStr());
            if (node == nullptr)
            {
                break;
            }
            MonsterEntry entry;
            entry.actorType.Assign(node->GetValue("actor_type"));
            entry.probability = IntOf(node, "probability", 1);
            entry.power = IntOf(node, "power", 1);
            entry.imagePath = MonsterImagePath(entry.actorType.CStr());
            // Loaded now so that the level's waves find them ready; a missing file gives an empty type.
            if (!entry.actorType.IsEmpty() &&
                CV_HookSet(actors.GetActorType, "EmberlineActorHooks.GetActorType"))
            {
                actors.GetActorType(entry.actorType.CStr(), true);
            }
            level->monsters.Add(entry);
        }
        level->rules.ReadFromNode(array->GetNode("node_rules"));
        level->monsterMods = array->GetNode("monster_mods");
        for (const EliteEntry& elite : elites)
        {
            level->elites.Add(elite);
        }
        levels.Add(level);
    }
    LoadDifficultyRatings(chapterDatabase->GetArray("DIFFICULTY"));
}

// Any index gets an answer. A negative one gives the first level, which PlaySurvival relies on
// while currentLevel is -1; one past the end, or an empty list, gives the default level. The
// reference is good until the levels are next freed.
const LevelDefinition& MetaGame::GetLevel(int index) const
{
    if (index >= levels.Count())
    {
        return defaultLevel;
    }
    if (index < 0)
    {
        return levels.Count() > 0 ? *levels[0] : defaultLevel;
    }
    return *levels[index];
}

// Planes 0 to 2 each have their own outro; a higher plane gets an empty text.
const char* MetaGame::GetOutroFile(int plane) const
{
    const LevelDefinition& level = GetLevel(currentLevel);
    switch (plane)
    {
    case 0:
        return level.outro.CStr();
    case 1:
        return level.outroAether.CStr();
    case 2:
        return level.outroEldritch.CStr();
    default:
        return "";
    }
}

// ---------------------------------------------------------------------------------------------------------
// Open and completed levels

bool MetaGame::ReadFlag(const char* array, const char* node) const
{
    Profile* profile = ActiveProfile();
    return profile != nullptr && IsTrueText(profile->GetValue(array, node, "completed"));
}

// Read from the profile at each call, so OnLevelWon can write a new value and see it at once.
// Without a profile or a stored value the highest difficulty is 0.
int MetaGame::GetHighestDifficulty() const
{
    Profile* profile = ActiveProfile();
    const char* text =
        profile != nullptr ? profile->GetValue("INFO", "highest_difficulty", "value") : nullptr;
    return text != nullptr ? atoi(text) : 0;
}

// The stored flags describe the highest difficulty reached, so they are read only when it is the
// active one. With highest 1, everything on 0 counts as completed, nothing but the tutorial does
// on 2, and on 1 the level's flag decides. The tutorial counts as completed on each difficulty
// above 0.
bool MetaGame::IsLevelCompleted(int chapter, int level) const
{
    int a = activeDifficulty;
    int h = GetHighestDifficulty();
    if ((chapter == CHAPTER_TUTORIAL && a > 0) || a < h)
    {
        return true;
    }
    if (a > h)
    {
        return false;
    }
    String key = String::Format("LEVEL_%d_%d", chapter, level);
    return ReadFlag("LEVEL_COMPLETED", key.CStr());
}

// Follows the same order of tests as IsLevelCompleted, but reads the chapter's own flag, which
// OnLevelWon writes at the chapter's last level.
bool MetaGame::IsChapterCompleted(int chapter) const
{
    int a = activeDifficulty;
    int h = GetHighestDifficulty();
    if ((chapter == CHAPTER_TUTORIAL && a >= 1) || a < h)
    {
        return true;
    }
    if (a > h)
    {
        return false;
    }
    String key = String::Format("chapter_%d", chapter);
    return ReadFlag("CHAPTER_COMPLETED", key.CStr());
}

// A level opens when the one before it is completed: chapter 2 level 3 looks at LEVEL_2_2, and
// chapter 2 level 0 asks whether chapter 1 is completed. A difficulty above the highest is refused
// first, here even for the tutorial.
bool MetaGame::IsLevelAvailable(int chapter, int level) const
{
    int a = activeDifficulty;
    int h = GetHighestDifficulty();
    if (a > h)
    {
        return false;
    }
    // Must come before the lookup below, which would ask for level -1. Lower difficulties need no
    // test of their own here, as IsChapterCompleted already answers true for them.
    if (level == 0)
    {
        return chapter == CHAPTER_TUTORIAL || IsChapterCompleted(chapter - 1);
    }
    if ((chapter == CHAPTER_TUTORIAL && a >= 1) || a < h)
    {
        return true;
    }
    String key = String::Format("LEVEL_%d_%d", chapter, level - 1);
    return ReadFlag("LEVEL_COMPLETED", key.CStr());
}

const char* MetaGame::GetPlaneName() const
{
    if (activeDifficulty < 0)
    {
        return "";
    }
    static const int names[] = {GAME_TEXT_NORMAL_PLANE, GAME_TEXT_AETHER_PLANE, GAME_TEXT_ELDRITCH_PLANE,
                                GAME_TEXT_DREAMLANDS};
    // Difficulty 3 and all above it share the last name.
    return GetGameTexts().Get(names[activeDifficulty < 3 ? activeDifficulty : 3]);
}

// ---------------------------------------------------------------------------------------------------------
// Level life

int MetaGame::GetLevelCrystalOffer(int plane) const
{
    // Gives 0, 3 and 6 crystals on planes 0, 1 and 2. The perk adds its one crystal on plane 0
    // only.
    int offer = 3 * plane;
    if (plane == 0 && CV_HookSet(services.IsMetaPerkActive, "CampaignServices.IsMetaPerkActive") &&
        services.IsMetaPerkActive("crystal_collector"))
    {
        offer += 1;
    }
    return offer;
}

// Carries a level's wave rules, supply interval, modifiers, roster and difficulty into the running
// game. StartLevel and PrepareQuickPlay share it, so campaign and Quick Play waves follow the same
// rules.
void MetaGame::ApplyWaveRules(const LevelDefinition& definition, LevelParameters& parameters)
{
    const KeyValueStore& rules = definition.rules;
    parameters.spawnerCount = rules.GetInteger("spawner_count", 4);
    parameters.waveTimer = rules.GetFloat("wave_timer", 8.0f);
    parameters.creatureCountMultiplier = rules.GetFloat("creature_count_multiplier", 1.0f);
    if (CV_HookSet(services.SetSupplyInterval, "CampaignServices.SetSupplyInterval"))
    {
        services.SetSupplyInterval(rules.GetFloat("supply_timer", 10.0f));
    }
    monsterModifiers.LoadFromNode(definition.monsterMods);
    // The roster is a copy that PickRandomMonster draws from; it is emptied first so that monsters
    // of the level before do not stay in the draw.
    levelMonsters.Empty();
    for (const MonsterEntry& monster : definition.monsters)
    {
        levelMonsters.Add(monster);
    }
    SetDifficultyPosition(definition.difficulty);
}

// Starts a campaign level, or repeats Quick Play when the number is negative, no campaign level is
// current and a Quick Play stage is remembered. Other numbers outside 0 to LAST_CHAPTER_LEVEL
// return without changing anything.
void MetaGame::StartLevel(int level)
{
    if (level < 0 && currentLevel < 0 && !quickPlayStage.IsEmpty())
    {
        // Quick Play again, as the main menu starts it: a fresh level of waves on its stage, with its roster.
        GameDirector& gameDirector = GameDirector::Get();
        gameDirector.GetLevelState().Reset();
        LevelParameters& parameters = gameDirector.GetLevelParameters();
        // Replaces every parameter with its default, so that nothing set by an earlier start, such
        // as a lock or an objective, carries over.
        parameters = LevelParameters();
        parameters.gameType = 0;
        parameters.survival = false;
        // The index is -1 again if a chapter was loaded since PrepareQuickPlay. The stage then
        // starts with the default wave parameters and the roster as it stands.
        if (quickPlayLevel >= 0 && quickPlayLevel < levels.Count())
        {
            ApplyWaveRules(*levels[quickPlayLevel], parameters);
        }
        ReloadKillCounts();
        EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
        if (CV_HookSet(screens.SwitchScreen, "EmberlineScreenHooks.SwitchScreen"))
        {
            screens.SwitchScreen("LoadingStage");
        }
        if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
        {
            screens.SendScreenMessage("LoadingStage", "Stage", quickPlayStage.CStr());
        }
        return;
    }
    if (level < 0 || level > LAST_CHAPTER_LEVEL)
    {
        return;
    }
    // Forgets the Quick Play stage, so a later negative level number cannot restart it from within
    // the campaign.
    quickPlayStage = String();
    GameDirector& gameDirector = GameDirector::Get();
    int a = activeDifficulty;
    if (services.SendAnalyticsEvent != nullptr)
    {
        const char* keys[3] = {"LevelNumber", "LevelDifficulty", "PlayerNum"};
        int values[3] = {level, a, gameDirector.GetNumberOfPlayers()};
        services.SendAnalyticsEvent("LevelStart", keys, values, 3);
    }
    currentLevel = level;
    const LevelDefinition& definition = GetLevel(level);

    LevelState& state = gameDirector.GetLevelState();
    state.Reset();
    LevelParameters& parameters = gameDirector.GetLevelParameters();
    // Only what is left of the offer is placed: on plane 2, with 4 of the 6 crystals still counted
    // as collected, the level holds 2.
    int crystals = GetLevelCrystalOffer(a);
    if (CV_HookSet(services.GetCollectedCrystals, "CampaignServices.GetCollectedCrystals"))
    {
        crystals -= services.GetCollectedCrystals(level, currentChapter);
    }
    parameters.levelCrystalCount = crystals;
    int greenChapter = 0;
    int greenLevel = 0;
    // The order of the tests matters: the chapter and level are compared only after the service
    // has returned true and filled them in.
    parameters.greenCrystalHere =
        CV_HookSet(services.GetGreenCrystalLocation, "CampaignServices.GetGreenCrystalLocation") &&
        services.GetGreenCrystalLocation(&greenChapter, &greenLevel) && greenChapter == currentChapter &&
        greenLevel == level;
    const KeyValueStore& rules = definition.rules;
    // Without the service each perk counts as inactive, which locks the ability and the teleport
    // and disables the mech below.
    auto perk = [this](const char* name)
    {
        return CV_HookSet(services.IsMetaPerkActive, "CampaignServices.IsMetaPerkActive") &&
               services.IsMetaPerkActive(name);
    };
    parameters.gameType = 0;
    ApplyWaveRules(definition, parameters);
    parameters.abilityLocked = !perk("ability");
    parameters.teleportLocked = !perk("teleport");
    // The mech needs both an active perk and a level that does not forbid it.
    parameters.mechDisabled = !perk("mech") || rules.GetBoolean("disable_mech", false);
    parameters.tutorialLevel = rules.GetBoolean("tutorial_level", false);
    parameters.survival = false;
    parameters.level = level;
    parameters.chapter = currentChapter;
    parameters.difficulty = a;
    ReloadKillCounts();
    parameters.colorGrading = definition.colorGrading;
    EmberlineActorHooks& actors = GetEmberlineHooks().actors;
    // The objective's type is requested before the loading screen is shown; a level without an
    // objective gets null, which also removes the one from the level before.
    parameters.objectiveActorType =
        !definition.objectiveType.IsEmpty() &&
                CV_HookSet(actors.GetActorType, "EmberlineActorHooks.GetActorType")
            ? actors.GetActorType(definition.objectiveType.CStr(), true)
            : nullptr;
    if (CV_HookSet(services.UpdateRichPresence, "CampaignServices.UpdateRichPresence"))
    {
        services.UpdateRichPresence("Story");
    }
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    if (CV_HookSet(screens.SwitchScreen, "EmberlineScreenHooks.SwitchScreen"))
    {
        screens.SwitchScreen("LoadingStage");
    }
    if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
    {
        screens.SendScreenMessage("LoadingStage", "Stage", definition.stage.CStr());
    }
}

// Starts a survival run from the first level of the survival file. It sets the parameters one by
// one instead of replacing them all, so a parameter that campaign levels change has to be set here
// as well.
void MetaGame::PlaySurvival()
{
    if (CV_HookSet(services.UpdateRichPresence, "CampaignServices.UpdateRichPresence"))
    {
        services.UpdateRichPresence("Survival");
    }
    // The chapter has to be loaded before the rules and the roster are read below, or they would
    // come from the last campaign chapter.
    SetChapter(CHAPTER_SURVIVAL);
    // With -1, GetLevel gives the survival file's first level, and OnLevelWon returns before it
    // records any campaign progress.
    currentLevel = -1;
    quickPlayStage = String();
    GameDirector& gameDirector = GameDirector::Get();
    gameDirector.GetLevelState().Reset();
    LevelParameters& parameters = gameDirector.GetLevelParameters();
    parameters.gameType = 1;
    // The survival file's rules size its waves (1.0 and 4 spawners when it names none).
    const KeyValueStore& rules = GetLevel(currentLevel).rules;
    parameters.creatureCountMultiplier = rules.GetFloat("creature_count_multiplier", 1.0f);
    // The wave timer, and the supply interval below, are fixed for survival; values for them in
    // the survival file's rules are not read here.
    parameters.waveTimer = 6.0f;
    parameters.spawnerCount = rules.GetInteger("spawner_count", 4);
    if (CV_HookSet(services.SetSupplyInterval, "CampaignServices.SetSupplyInterval"))
    {
        services.SetSupplyInterval(20.0f);
    }
    parameters.teleportLocked = false;
    parameters.tutorialLevel = false;
    parameters.abilityLocked = false;
    parameters.greenCrystalHere = false;
    parameters.mechDisabled = false;
    parameters.survival = true;
    parameters.colorGrading.Assign(nullptr);
    parameters.objectiveActorType = nullptr;
    ReloadKillCounts();
    // The last campaign level's monster modifiers would otherwise go on applying in survival.
    monsterModifiers.Clear();
    // The waves summon the survival file's roster, not the last campaign level's.
    levelMonsters.Empty();
    for (const MonsterEntry& monster : GetLevel(currentLevel).monsters)
    {
        levelMonsters.Add(monster);
    }
    SetDifficultyPosition(1.0f);

    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    if (CV_HookSet(screens.SwitchScreen, "EmberlineScreenHooks.SwitchScreen"))
    {
        screens.SwitchScreen("LoadingStage");
    }
    if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
    {
        screens.SendScreenMessage("LoadingStage", "Stage", PickSurvivalStage());
    }
}

// Picks among the first level's stage and its alternatives and remembers the choice in
// survivalStage. The returned pointer belongs to that member, so it is good until the next pick or
// Clear.
const char* MetaGame::PickSurvivalStage()
{
    const LevelDefinition& level = GetLevel(-1);
    // These point into the level's own strings, so the levels must not be reloaded while the list
    // is in use.
    Array<const char*> stages;
    if (!level.stage.IsEmpty())
    {
        stages.Add(level.stage.CStr());
    }
    for (const String& more : level.alternativeStages)
    {
        stages.Add(more.CStr());
    }
    // A file that names no stage still gets an arena, and the modulo below is kept from dividing
    // by zero.
    if (stages.Count() == 0)
    {
        survivalStage.Assign("stages/eldritch-land.xml");
        return survivalStage.CStr();
    }
    // Another arena than last time: the others are the candidates when there are any.
    Array<const char*> others;
    for (const char* stage : stages)
    {
        if (strcmp(stage, survivalStage.CStr()) != 0)
        {
            others.Add(stage);
        }
    }
    // With stages A, B and C and B played last, the choice is between A and C. With A alone, the
    // others are empty and A is played again.
    const Array<const char*>& pool = others.Count() > 0 ? others : stages;
    survivalStage.Assign(pool[rand() % pool.Count()]);
    return survivalStage.CStr();
}

// Returns the index in the loaded chapter, or -1 for no match or a null stage. Levels without
// monsters are passed over, as they would leave Quick Play without a roster. Only the main stage
// is compared, not the alternatives.
int MetaGame::FindFirstLevelOnStage(const char* stage) const
{
    for (int i = 0; stage != nullptr && i < levels.Count(); ++i)
    {
        if (levels[i]->monsters.Count() > 0 && levels[i]->stage.Equals(stage))
        {
            return i;
        }
    }
    return -1;
}

void MetaGame::ReloadKillCounts()
{
    // Every level, whatever its mode, counts its kills from the active profile's totals: a count left from
    // the level before (or from another profile) would be added again when the summary stores the totals.
    if (CV_HookSet(services.ReloadKillCounts, "CampaignServices.ReloadKillCounts"))
    {
        services.ReloadKillCounts();
    }
}

// Sets up the parameters and the roster for a Quick Play on the given stage, and remembers the
// stage so that StartLevel can repeat it.
void MetaGame::PrepareQuickPlay(const char* stage)
{
    LevelParameters& parameters = GameDirector::Get().GetLevelParameters();
    // Not the survival of an earlier run: a level of waves.
    parameters.gameType = 0;
    parameters.survival = false;
    quickPlayStage.Assign(stage != nullptr ? stage : "");
    ReloadKillCounts();
    // Quick Play is a gentle way in: the waves, roster and rating of the campaign's first level on the stage
    // (the current chapter's, else the first chapter's that has one). Without a level's rules the waves mode
    // summons its whole programme at once, many times a level's monsters. The roster is read from the
    // chapter every time, never kept from a level played before, whose monsters may be a mod's since
    // switched off.
    quickPlayLevel = FindFirstLevelOnStage(stage);
    for (int chapter = 1; quickPlayLevel < 0 && chapter <= FINAL_CHAPTER; ++chapter)
    {
        if (chapter != currentChapter)
        {
            // Loading a chapter also changes currentChapter and resets quickPlayLevel to -1, so
            // the search must follow it. The chapter of the match stays loaded afterwards.
            SetChapter(chapter);
            quickPlayLevel = FindFirstLevelOnStage(stage);
        }
    }
    // No chapter has a level on this stage, so the first level with monsters in the chapter now
    // loaded lends its waves and roster.
    for (int i = 0; quickPlayLevel < 0 && i < levels.Count(); ++i)
    {
        if (levels[i]->monsters.Count() > 0)
        {
            quickPlayLevel = i;
        }
    }
    if (quickPlayLevel < 0)
    {
        RulesLog(CV_LOG_WARNING, "MetaGame: no level of the chapter names monsters for Quick Play.");
        // An empty roster makes PickRandomMonster return a default entry instead of a monster from
        // the level before.
        levelMonsters.Empty();
        return;
    }
    ApplyWaveRules(*levels[quickPlayLevel], parameters);
}

// Builds the event from the current difficulty, chapter and level, so it has to run before a win
// moves the player to the next difficulty. Without a stage the time is sent as 0.
void MetaGame::ReportLevelPlayed()
{
    if (services.LogPlayEventI == nullptr)
    {
        return;
    }
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    Stage* stage = CV_HookSet(world.GetCurrentStage, "EmberlineWorldHooks.GetCurrentStage")
                       ? world.GetCurrentStage()
                       : nullptr;
    uint32_t time = stage != nullptr && CV_HookSet(world.GetStageTime, "EmberlineWorldHooks.GetStageTime")
                        ? world.GetStageTime(stage)
                        : 0;
    String event = String::Format("LevelCompleted:difficulty_%d:chapter_%d:Level_%d", activeDifficulty,
                                  currentChapter, currentLevel);
    services.LogPlayEventI(event.CStr(), (int)time);
}

// Turns a level into the number of unlocks earned once it is won, counting through the whole
// campaign.
int MetaGame::GetUnlockCount(int chapter, int level, int plane)
{
    // Places 0 to 2 are left to the tutorial and ten go to each chapter: chapter 1 level 0 is
    // place 3 and chapter 2 level 5 is place 18.
    int position = chapter <= 0 ? level : chapter * 10 + level - 7;
    if (plane == 1)
    {
        position += 34;
    }
    else if (plane == 2)
    {
        position += 31;
    }
    // Places start at 0, and the level just won counts too, so on plane 0 the tutorial's level 0
    // gives 1 and chapter 1 level 0 gives 4.
    return position + 1;
}

// Records a won campaign level: highest difficulty, events, collectible, completion flags, the
// step to the next difficulty, unlocks, and last the save. The order matters, as several steps
// read values that later ones overwrite.
void MetaGame::OnLevelWon()
{
    if (currentLevel < 0)
    {
        return;
    }
    Profile* profile = ActiveProfile();
    int chapter = currentChapter;
    int level = currentLevel;
    // Kept for the unlock count at the end, because AdvanceDifficulty may have raised
    // activeDifficulty by then.
    int planeAtStart = activeDifficulty;
    String key = String::Format("LEVEL_%d_%d", chapter, level);
    int a = activeDifficulty;
    int h = GetHighestDifficulty();
    // A win above the stored highest difficulty raises it first. Reading it back makes atHighest
    // true below, so this win also sets its completion flags.
    if (h < a && profile != nullptr)
    {
        profile->SetValueFormat("INFO", "highest_difficulty", "value", "%d", a);
        h = GetHighestDifficulty();
    }
    const char* flag =
        profile != nullptr ? profile->GetValue("LEVEL_COMPLETED", key.CStr(), "completed") : nullptr;
    // Has to be read before the flag is written further down, otherwise the FirstPass event could
    // not tell a first win from a repeated one.
    bool wasCompleted = flag != nullptr && strcmp(flag, "1") == 0;
    bool atHighest = a == h;

    ReportLevelPlayed();
    if (atHighest && !wasCompleted && services.LogPlayEventI != nullptr)
    {
        String event = String::Format("FirstPass:difficulty_%d:chapter_%d:Level_%d", a, chapter, level);
        services.LogPlayEventI(event.CStr(), profile != nullptr ? profile->timeActive : 0);
    }

    const LevelDefinition& definition = GetLevel(level);
    if (profile != nullptr && !definition.collectionCategory.IsEmpty() &&
        !definition.collectionPiece.IsEmpty())
    {
        const char* owned = profile->GetValue("COLLECTIBLES", definition.collectionCategory.CStr(),
                                              definition.collectionPiece.CStr());
        // Only a missing piece is set to "1"; a higher stored number, such as 2, is kept.
        if (owned == nullptr || atoi(owned) < 1)
        {
            profile->SetValue("COLLECTIBLES", definition.collectionCategory.CStr(),
                              definition.collectionPiece.CStr(), "1");
            EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
            if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
            {
                screens.SendScreenMessage("LevelEnded", "ITEM", "");
            }
        }
    }

    // A win on a lower difficulty writes no flags, since the flags stand for the highest one, and
    // lower ones count as completed anyway.
    if (atHighest && profile != nullptr)
    {
        profile->SetValue("LEVEL_COMPLETED", key.CStr(), "completed", "1");
        bool tutorial = GameDirector::Get().GetLevelParameters().tutorialLevel;
        // A chapter ends with its last level; the shorter tutorial ends with its own last level,
        // and only when the running level is marked as a tutorial level.
        if (level == LAST_CHAPTER_LEVEL || (level == LAST_TUTORIAL_LEVEL && tutorial))
        {
            String chapterKey = String::Format("chapter_%d", chapter);
            profile->SetValue("CHAPTER_COMPLETED", chapterKey.CStr(), "completed", "1");
            profile->SetValueFormat("UI_HINTS", "chapter", "show", "%d", chapter + 1);
        }
        // The final chapter's first level is enough to reach the next difficulty. This comes after
        // the flags are written, because AdvanceDifficulty removes them all, including the one
        // just set.
        if (level == 0 && chapter == FINAL_CHAPTER)
        {
            AdvanceDifficulty();
        }
    }

    if (CV_HookSet(services.UnlockUpTo, "CampaignServices.UnlockUpTo"))
    {
        services.UnlockUpTo(GetUnlockCount(chapter, level, planeAtStart));
    }
    // Saved last, so that the flags, the collectible and a new difficulty are all stored together.
    ProfileManager::Get().SaveAllProfiles();
}

// Opens the next difficulty, but only from the highest one reached: winning on 0 with highest 1
// changes nothing, while winning on 1 makes both the active and the highest difficulty 2.
void MetaGame::AdvanceDifficulty()
{
    Profile* profile = ActiveProfile();
    int a = activeDifficulty;
    if (profile == nullptr || a != GetHighestDifficulty())
    {
        return;
    }
    if (a == 0)
    {
        profile->SetValue("INFO", "UI_HINTS", "difficulty_levels", "1");
    }
    activeDifficulty = a + 1;
    profile->SetValueFormat("INFO", "highest_difficulty", "value", "%d", a + 1);
    profile->SetValueFormat("INFO", "active_difficulty", "value", "%d", a + 1);
    // The flags always refer to the highest difficulty, so both arrays go when it rises and the
    // campaign starts with no completed chapter but the tutorial.
    profile->RemoveArray("LEVEL_COMPLETED");
    profile->RemoveArray("CHAPTER_COMPLETED");
}

// Returns to the start of the tutorial on difficulty 0. The difficulty stored in the profile is
// not written, unlike in SetActiveDifficulty.
void MetaGame::Reset()
{
    srand((unsigned)time(nullptr));
    activeDifficulty = 0;
    currentLevel = -1;
    quickPlayStage = String();
    SetChapter(CHAPTER_TUTORIAL);
}

// With no node to read, each increase takes the fallback 1.0 and the rating number is 1.
DifficultyRating MetaGame::MaximumDefaults()
{
    return ReadRating(nullptr, 1.0f);
}

// Empties the campaign state without loading a chapter, so SetChapter must follow before levels
// can be read. The director hooks are cleared as well and have to be installed again, while the
// services stay.
void MetaGame::Clear()
{
    FreeLevels();
    chapterDatabase = nullptr;
    currentLevel = -1;
    quickPlayStage = String();
    currentChapter = 0;
    director = DifficultyDirectorHooks();
    minimum = DifficultyRating();
    maximum = MaximumDefaults();
    // Listed in the order of the CREATURE_ indices. The 0.3 equals the damage base that
    // SetActiveDifficulty works out for difficulty 0.
    const float bases[CREATURE_MODIFIER_COUNT] = {0.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < CREATURE_MODIFIER_COUNT; ++i)
    {
        planeBases[i] = bases[i];
        modifiers[i] = 0.0f;
    }
    activeDifficulty = 0;
    difficultyPosition = 1.0f;
    creatureModifiers.Clear();
    monsterModifiers.Clear();
    elites.Free();
    levelMonsters.Free();
    survivalStage.Assign(nullptr);
}

// A chapter without a DIFFICULTY array keeps the ratings and position in force. Otherwise the
// position returns to 1 until a level start sets its own.
void MetaGame::LoadDifficultyRatings(const DMArray* array)
{
    if (array == nullptr)
    {
        return;
    }
    minimum = ReadRating(array->GetNode("MINIMUM"), 0.0f);
    maximum = ReadRating(array->GetNode("MAXIMUM"), 1.0f);
    SetDifficultyPosition(1.0f);
}

// Stores the difficulty in the profile, works out the plane bases from it and reapplies the
// present position, so the creature modifiers follow at once.
void MetaGame::SetActiveDifficulty(int difficulty)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    if (profile != nullptr)
    {
        profile->SetValueFormat("INFO", "active_difficulty", "value", "%d", difficulty);
    }
    activeDifficulty = difficulty;
    float d = (float)difficulty;
    // Speed and fire rate stop growing at difficulty 5, the rest go on. Difficulty 7 gives speed
    // 0.3 and fire rate 1.0 as if it were 5, but health 3.5 and damage 3.8.
    float m = (float)(difficulty < 5 ? difficulty : 5);
    planeBases[CREATURE_SPEED] = 0.06f * m;
    planeBases[CREATURE_DAMAGE] = 0.5f * d + 0.3f;
    planeBases[CREATURE_MELEE_ATTACK_SPEED] = 0.1f * d;
    planeBases[CREATURE_HEALTH] = 0.5f * d;
    planeBases[CREATURE_FIRE_RATE] = 0.2f * m;
    planeBases[CREATURE_PROJECTILE_DAMAGE] = d;
    SetDifficultyPosition(difficultyPosition);
}

// Works out each creature modifier as the plane base plus a blend between the minimum and maximum
// ratings, then publishes the results. It is rerun whenever the position, the ratings or the plane
// bases change through the methods above.
void MetaGame::SetDifficultyPosition(float position)
{
    difficultyPosition = position;
    float t;
    if (maximum.rating == minimum.rating)
    {
        // Equal ratings leave no range to divide by, so the blend becomes a step: full from that
        // rating upwards, none below it.
        t = position >= (float)minimum.rating ? 1.0f : 0.0f;
    }
    else
    {
        t = (position - (float)minimum.rating) / (float)(maximum.rating - minimum.rating);
        // With ratings 1 and 11, position 6 gives t = 0.5, while 15 is held at 1 and 0 at 0, so
        // the blend stays between the two ends.
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    int players = CV_HookSet(director.GetNumberOfPlayers, "DifficultyDirectorHooks.GetNumberOfPlayers")
                      ? director.GetNumberOfPlayers()
                      : 1;
    float low[CREATURE_MODIFIER_COUNT];
    float high[CREATURE_MODIFIER_COUNT];
    RatingValues(minimum, low);
    RatingValues(maximum, high);
    for (int i = 0; i < CREATURE_MODIFIER_COUNT; ++i)
    {
        // For a base of 0.5, a minimum of 0 and a maximum of 1, t = 0.5 gives 0.5 + 0 + 0.5 = 1.0.
        modifiers[i] = planeBases[i] + low[i] + (high[i] - low[i]) * t;
    }
    if (players >= 2)
    {
        // Each player after the first adds 0.5 to the health increase, so three players add 1.0.
        modifiers[CREATURE_HEALTH] += 0.5f * (float)(players - 1);
    }

    bool stageLoaded;
    if (director.IsStageLoaded != nullptr)
    {
        stageLoaded = director.IsStageLoaded();
    }
    else
    {
        EmberlineWorldHooks& world = GetEmberlineHooks().world;
        stageLoaded = CV_HookSet(world.GetCurrentStage, "EmberlineWorldHooks.GetCurrentStage") &&
                      world.GetCurrentStage() != nullptr;
    }
    // The numbers in modifiers are new in either case, but creatureModifiers takes them over only
    // while a stage is loaded. Until then it keeps its earlier values, so a position set before
    // loading has to be applied again afterwards.
    if (stageLoaded)
    {
        creatureModifiers.SetFloat("melee_damage_increase", modifiers[CREATURE_DAMAGE]);
        creatureModifiers.SetFloat("health_increase", modifiers[CREATURE_HEALTH]);
        creatureModifiers.SetFloat("speed_increase", modifiers[CREATURE_SPEED]);
        creatureModifiers.SetFloat("weapon_fire_rate_increase", modifiers[CREATURE_FIRE_RATE]);
        creatureModifiers.SetFloat("melee_attack_speed_increase", modifiers[CREATURE_MELEE_ATTACK_SPEED]);
        creatureModifiers.SetFloat("weapon_damage_increase", modifiers[CREATURE_PROJECTILE_DAMAGE]);
    }
    // Called last, so the hook finds the finished modifiers.
    if (CV_HookSet(director.SetupDifficultyPerk, "DifficultyDirectorHooks.SetupDifficultyPerk"))
    {
        director.SetupDifficultyPerk();
    }
}

float MetaGame::GetCreatureModifier(int which) const
{
    return which >= 0 && which < CREATURE_MODIFIER_COUNT ? modifiers[which] : 0.0f;
}

// Without an ELITES array the list read earlier stays in force; an array that is there replaces
// it, even with an empty list.
void MetaGame::LoadElites(const DMArray* array)
{
    if (array == nullptr)
    {
        return;
    }
    elites.Free();
    for (int i = 0; i < array->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = array->GetNodeByIndex(i);
        EliteEntry entry;
        entry.upgrade.Assign(node->GetValue("upgrade"));
        entry.probability = IntOf(node, "probability", 1);
        entry.minDifficulty = IntOf(node, "min_difficulty", 1);
        entry.power = FloatOf(node, "power", 1.0f);
        elites.Add(entry);
    }
}

// Draws from the roster of the last started or prepared level. With an empty roster the result is
// a default entry, so callers must expect one without an actor type.
MonsterEntry MetaGame::PickRandomMonster() const
{
    return PickWeighted(levelMonsters);
}

EliteEntry MetaGame::PickRandomElite() const
{
    // Uses the elites read last from a chapter file, not the copy held by the current level.
    return PickWeighted(elites);
}

float MetaGame::GetQuestRewardMultiplier(int plane)
{
    if (plane <= 0)
    {
        return 0.2f;
    }
    if (plane == 1)
    {
        return 0.4f;
    }
    if (plane == 2)
    {
        return 1.0f;
    }
    // Continues from the 1.0 of plane 2 in steps of 0.2: plane 3 gives 1.2 and plane 4 gives 1.4.
    return 0.2f * (float)plane + 0.6f;
}

// Scales by the highest difficulty reached, not the active one, so playing on a lower plane does
// not reduce the reward. The fraction is cut off: a reward of 7 at highest difficulty 1 is 2.8 and
// pays 2.
int MetaGame::GetMissionRewardForDifficulty(int reward) const
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    const char* highest =
        profile != nullptr ? profile->GetValue("INFO", "highest_difficulty", "value") : nullptr;
    float factor = highest != nullptr ? GetQuestRewardMultiplier(atoi(highest)) : 0.2f;
    return (int)((float)reward * factor);
}
