// Difficulty scaling: ratings and plane bases into creature modifiers, and weighted random picks.
#include "rules/progress/MetaGame.h"

#include <cstdlib>

#include "cv/DataManager.h"
#include "framework/FrameworkHooks.h"
#include "rules/progress/ProfileManager.h"

namespace
{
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
    if (total <= 0)
    {
        return Entry();
    }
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

DifficultyRating MetaGame::MaximumDefaults()
{
    return ReadRating(nullptr, 1.0f);
}

void MetaGame::Reset()
{
    director = DifficultyDirectorHooks();
    minimum = DifficultyRating();
    maximum = MaximumDefaults();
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
}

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

void MetaGame::SetActiveDifficulty(int difficulty)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    if (profile != nullptr)
    {
        profile->SetValueFormat("INFO", "active_difficulty", "value", "%d", difficulty);
    }
    activeDifficulty = difficulty;
    float d = (float)difficulty;
    float m = (float)(difficulty < 5 ? difficulty : 5);
    planeBases[CREATURE_SPEED] = 0.06f * m;
    planeBases[CREATURE_DAMAGE] = 0.5f * d + 0.3f;
    planeBases[CREATURE_MELEE_ATTACK_SPEED] = 0.1f * d;
    planeBases[CREATURE_HEALTH] = 0.5f * d;
    planeBases[CREATURE_FIRE_RATE] = 0.2f * m;
    planeBases[CREATURE_PROJECTILE_DAMAGE] = d;
    SetDifficultyPosition(difficultyPosition);
}

void MetaGame::SetDifficultyPosition(float position)
{
    difficultyPosition = position;
    float t;
    if (maximum.rating == minimum.rating)
    {
        t = position >= (float)minimum.rating ? 1.0f : 0.0f;
    }
    else
    {
        t = (position - (float)minimum.rating) / (float)(maximum.rating - minimum.rating);
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    int players = director.GetNumberOfPlayers != nullptr ? director.GetNumberOfPlayers() : 1;
    float low[CREATURE_MODIFIER_COUNT];
    float high[CREATURE_MODIFIER_COUNT];
    RatingValues(minimum, low);
    RatingValues(maximum, high);
    for (int i = 0; i < CREATURE_MODIFIER_COUNT; ++i)
    {
        modifiers[i] = planeBases[i] + low[i] + (high[i] - low[i]) * t;
    }
    if (players >= 2)
    {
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
        stageLoaded = world.GetCurrentStage != nullptr && world.GetCurrentStage() != nullptr;
    }
    if (stageLoaded)
    {
        creatureModifiers.SetFloat("melee_damage_increase", modifiers[CREATURE_DAMAGE]);
        creatureModifiers.SetFloat("health_increase", modifiers[CREATURE_HEALTH]);
        creatureModifiers.SetFloat("speed_increase", modifiers[CREATURE_SPEED]);
        creatureModifiers.SetFloat("weapon_fire_rate_increase", modifiers[CREATURE_FIRE_RATE]);
        creatureModifiers.SetFloat("melee_attack_speed_increase", modifiers[CREATURE_MELEE_ATTACK_SPEED]);
        creatureModifiers.SetFloat("weapon_damage_increase", modifiers[CREATURE_PROJECTILE_DAMAGE]);
    }
    if (director.SetupDifficultyPerk != nullptr)
    {
        director.SetupDifficultyPerk();
    }
}

float MetaGame::GetCreatureModifier(int which) const
{
    return which >= 0 && which < CREATURE_MODIFIER_COUNT ? modifiers[which] : 0.0f;
}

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

MonsterEntry MetaGame::PickRandomMonster() const
{
    return PickWeighted(levelMonsters);
}

EliteEntry MetaGame::PickRandomElite() const
{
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
    return 0.2f * (float)plane + 0.6f;
}

int MetaGame::GetMissionRewardForDifficulty(int reward) const
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    const char* highest =
        profile != nullptr ? profile->GetValue("INFO", "highest_difficulty", "value") : nullptr;
    float factor = highest != nullptr ? GetQuestRewardMultiplier(atoi(highest)) : 0.2f;
    return (int)((float)reward * factor);
}
