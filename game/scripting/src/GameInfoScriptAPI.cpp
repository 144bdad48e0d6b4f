// The game script API's information maps and counters: gadgets, abilities, meta perks and weapons as tables
// of strings, kill counts and kill-level thresholds, quest descriptions, and the weapon damage estimate.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "GameScriptNatives.h"
#include "ScriptSupport.h"
#include "StageScriptSupport.h"
#include "actors/core/AIBehavior.h"
#include "actors/types/ActorType.h"
#include "cv/Bitmap.h"
#include "cv/DataManager.h"
#include "cv/LocalizationManager.h"
#include "content/Model.h"
#include "rules/director/GameDirector.h"
#include "rules/missions/MissionManager.h"
#include "rules/modes/PerkManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "scripting/AbilityManager.h"
#include "scripting/GameScriptAPI.h"

namespace
{
// Never returns null: without a localization manager the text comes back untranslated, and a null
// text or translation becomes an empty string. The callers rely on this and pass on values they
// have not tested.
const char* Translate(const char* text)
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* translated =
        localization != nullptr && text != nullptr ? localization->Translate(text) : text;
    return translated != nullptr ? translated : "";
}

// Expects the table on top of the stack. With key and value pushed the table lies at -3, and
// sq_newslot pops both, so the table is on top again for the next entry. A key that is added twice
// keeps the later value, and a null value is stored as an empty string.
void AddEntry(HSQUIRRELVM vm, const char* key, const char* value)
{
    sq_pushstring(vm, key, -1);
    sq_pushstring(vm, value != nullptr ? value : "", -1);
    sq_newslot(vm, -3, SQFalse);
}

// Numbers go into the table as text. The format is not handed to snprintf but only chooses between
// two fixed ones: "%d" cuts off the fraction, so 6.9 becomes "6", and anything else is written
// with "%g".
void AddNumber(HSQUIRRELVM vm, const char* key, const char* format, double value)
{
    char text[64];
    if (std::strcmp(format, "%d") == 0)
    {
        snprintf(text, sizeof(text), "%d", (int)value);
    }
    else
    {
        snprintf(text, sizeof(text), "%g", value);
    }
    AddEntry(vm, key, text);
}

// Takes the id from the top of the stack, so it must be called before the result table is pushed.
bool ReadId(HSQUIRRELVM vm, const char* badText, const SQChar** id)
{
    if (!scriptargs::String(vm, -1, id))
    {
        SCRIPT_REPORT(1, "%s", badText);
        return false;
    }
    return true;
}

// Gives the first behavior of that name. A null type gives null, and Number and TypeParameter
// accept a null behavior in turn, so lookups can be nested without a test at each step.
AIBehavior* FindBehavior(const ActorType* type, const char* name)
{
    if (type == nullptr)
    {
        return nullptr;
    }
    const Array<AIBehavior*>& behaviors = type->properties.behaviors;
    for (int i = 0; i < behaviors.Count(); ++i)
    {
        if (behaviors[i] != nullptr && behaviors[i]->name == name)
        {
            return behaviors[i];
        }
    }
    return nullptr;
}

// A parameter stored as a float or an integer.
float Number(const AIBehavior* behavior, const char* name, float fallback)
{
    const KeyValue* value = behavior != nullptr ? behavior->parameters.GetKeyValue(name) : nullptr;
    if (value == nullptr)
    {
        return fallback;
    }
    // The stored type decides the cast, because a static_cast to the wrong class would read the
    // wrong data. A value of another type, such as a string, counts as missing and gives the
    // fallback.
    switch (value->GetType())
    {
    case KEY_VALUE_TYPE_FLOAT:
        return static_cast<const KeyValueFloat*>(value)->value;
    case KEY_VALUE_TYPE_INTEGER:
        return (float)static_cast<const KeyValueInteger*>(value)->value;
    default:
        return fallback;
    }
}

ActorType* TypeParameter(const AIBehavior* behavior, const char* name)
{
    return behavior != nullptr ? behavior->parameters.GetActorType(name, nullptr) : nullptr;
}

const KeyValue* CustomValue(const ActorType* type, const char* name)
{
    const KeyValueStore* store = type != nullptr ? type->properties.customKeyValues : nullptr;
    return store != nullptr ? store->GetKeyValue(name) : nullptr;
}

// The returned pointer leads into the value stored with the actor type and must not be freed. A
// value that is not a string is treated like a missing one.
const char* CustomString(const ActorType* type, const char* name)
{
    const KeyValue* value = CustomValue(type, name);
    return value != nullptr && value->GetType() == KEY_VALUE_TYPE_STRING
               ? static_cast<const KeyValueString*>(value)->value.CStr()
               : nullptr;
}

// An id with ".xml" anywhere in it is taken as a complete path; otherwise "shotgun" becomes
// "actors/weapons/shotgun.xml". The id must not be null, since strstr cannot take that.
String WeaponPath(const char* id)
{
    String path;
    if (std::strstr(id, ".xml") != nullptr)
    {
        path.Assign(id);
    }
    else
    {
        path.AssignFormat("actors/weapons/%s.xml", id);
    }
    return path;
}
} // namespace

// Estimates damage over one full cycle: the damage of a clip divided by the time to fire it and
// reload. With 1 projectile per shot, a clip of 10, 20 damage, an interval of 0.1, a reload of 1
// and a spread of 0.4 this is 200 / 2 = 100. The rounded value is returned, and exact, which may
// be null, receives the unrounded one.
float GameScript_ComputeWeaponDPS(const char* id, float* exact)
{
    // Written before anything else, so the early return below also leaves a defined 0 there.
    if (exact != nullptr)
    {
        *exact = 0.0f;
    }
    if (id == nullptr)
    {
        return 0.0f;
    }
    String path = WeaponPath(id);
    ActorType* weapon = ActorTypeRegistry::Global().GetActorType(path.CStr(), true);
    // These starting values stay in force for a weapon that is unknown or has no behaviors. The
    // damage of 0 then makes the estimate 0, and the interval and reload of 1 keep the divisor
    // from being 0.
    float perShot = 1.0f;
    float clip = 1.0f;
    float damage = 0.0f;
    float reload = 1.0f;
    float spread = 1.0f;
    float interval = 1.0f;
    if (weapon != nullptr && weapon->properties.behaviors.Count() > 0)
    {
        AIBehavior* projectile = FindBehavior(weapon, "ProjectileWeapon");
        AIBehavior* beam = FindBehavior(weapon, "BeamWeapon");
        float clipValue = 1.0f;
        ActorType* shot = nullptr;
        if (projectile != nullptr)
        {
            // The fallback is 0 here, not the 1 from above. A projectile weapon that does not
            // state projectiles_per_shot thus counts as firing none, and its estimate is 0.
            reload = Number(projectile, "reload_time", 0.0f);
            spread = Number(projectile, "projectile_spread", 0.0f);
            clipValue = Number(projectile, "clip_size", 0.0f);
            perShot = Number(projectile, "projectiles_per_shot", 0.0f);
            interval = Number(projectile, "shot_interval", 0.0f);
            shot = TypeParameter(projectile, "projectile_actor");
        }
        // If the weapon has both behaviors, the beam's figures replace those of the projectile. A
        // beam counts as one shot with an interval of 1, so 30 damage and a reload of 2 give 30 /
        // 3 = 10.
        if (beam != nullptr)
        {
            shot = TypeParameter(beam, "beam_actor");
            reload = Number(beam, "reload_time", 0.0f);
            perShot = 1.0f;
            spread = 0.0f;
            interval = 1.0f;
            clip = 1.0f;
        }
        else
        {
            // A clip size below 2, including a missing one that was read as 0, counts as a single
            // shot per reload.
            clip = clipValue >= 2.0f ? clipValue : 1.0f;
        }
        if (shot != nullptr)
        {
            // Adds what the shot does beyond its direct hit: the blast when it dies and, further
            // down, a beam that the projectile itself carries. Either may be absent and then adds
            // 0.
            float extra = Number(FindBehavior(shot, "ExplodeOnDeath"), "damage", 0.0f);
            ActorType* beamType = TypeParameter(FindBehavior(shot, "BeamWeapon"), "beam_actor");
            // The speed is tested because it is the divisor below. For a beam damage of 10, a
            // range of 600 and a speed of 300, the flight takes 2 and adds 20.
            if (beamType != nullptr && shot->properties.maxMoveSpeed != 0.0f)
            {
                // The beam burns for as long as the projectile flies.
                extra += beamType->properties.damage * shot->properties.range / shot->properties.maxMoveSpeed;
            }
            damage = shot->properties.damage + extra;
        }
    }
    float value = perShot * clip * damage;
    // The factor is 1 up to a spread of 0.4 and shrinks beyond it; the lower bound avoids a
    // division by 0. A spread of 0.8 gives 0.5, and the next step takes a tenth of the lost half,
    // so a value of 200 becomes 190.
    float k = spread >= 1e-6f ? 0.4f / spread : 1.0f;
    k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
    // A wide spread costs at most a tenth.
    value = value + 0.1f * (k * value - value);
    float divisor = interval * clip + reload;
    // Firing and reloading in no time has no defined rate; it counts as none.
    float estimate = divisor != 0.0f ? value / divisor : 0.0f;
    if (exact != nullptr)
    {
        *exact = estimate;
    }
    // Rounds to the nearest whole number. The cast cuts towards zero, so half is added on the side
    // of the sign: 12.5 gives 13 and -12.5 gives -13.
    return (float)(int)(estimate < 0.0f ? estimate - 0.5f : estimate + 0.5f);
}

namespace gamenatives
{
// The table is pushed before the lookup, so an unknown id, or a perk that is not a scripted one,
// gives an empty table and not null.
SQInteger Game_GetGadgetInfo(HSQUIRRELVM vm)
{
    const SQChar* id = nullptr;
    if (!ReadId(vm, "sqf_GetGadgetInfo - bad id", &id))
    {
        return 0;
    }
    sq_newtable(vm);
    const ScriptedPerkDefinition* perk =
        dynamic_cast<const ScriptedPerkDefinition*>(PerkManager::Get().FindPerk(id, 0));
    if (perk == nullptr)
    {
        return 1;
    }
    const StringMap& metaData = perk->ReadMetaData();
    for (int i = 0; i < metaData.Count(); ++i)
    {
        const char* key = metaData[i].key.CStr();
        const char* value = metaData[i].value.CStr();
        // Only these three keys go through localization, and they are compared exactly; the other
        // values are copied as they are stored.
        bool translated =
            std::strcmp(key, "name") == 0 || std::strcmp(key, "desc") == 0 || std::strcmp(key, "flavor") == 0;
        AddEntry(vm, key, translated ? Translate(value) : value);
    }
    return 1;
}

// The table is created only once the ability is known, so an unknown id gives null here, unlike
// the empty table of Game_GetGadgetInfo and Game_GetWeaponInfo.
SQInteger Game_GetAbilityInfo(HSQUIRRELVM vm)
{
    const SQChar* id = nullptr;
    if (!ReadId(vm, "sqf_GetAbilityInfo - bad id", &id))
    {
        return 0;
    }
    Ability* ability = AbilityManager::GetAbility(id);
    if (ability == nullptr)
    {
        return 0;
    }
    char number[64];
    sq_newtable(vm);
    AddEntry(vm, "name", Translate(ability->name.CStr()));
    AddEntry(vm, "icon", ability->iconName.CStr());
    AddEntry(vm, "desc", Translate(ability->description.CStr()));
    AddEntry(vm, "id", ability->id.CStr());
    std::snprintf(number, sizeof(number), "%d", ability->numberOfActivations);
    AddEntry(vm, "charges", number);
    // This format drops trailing zeros: 2.5 becomes "2.5" and 3.0 becomes "3".
    std::snprintf(number, sizeof(number), "%g", (double)ability->cooldownTime);
    AddEntry(vm, "cooldown", number);
    return 1;
}

SQInteger Game_GetMetaInfo(HSQUIRRELVM vm)
{
    const SQChar* id = nullptr;
    if (!ReadId(vm, "sqf_GetMetaInfo - bad id", &id))
    {
        return 0;
    }
    DataManager* data = DataManager::GetFrameworkInstance();
    DMDatabase* database =
        data != nullptr ? data->GetDatabase("meta-game/collectibles/collectibles.xml") : nullptr;
    DMArray* array = database != nullptr ? database->GetArray("DESCRIPTIONS") : nullptr;
    // Each lookup runs only if the one before succeeded, so the test on node alone covers a
    // missing data manager, database, array or entry. In all these cases the script gets null.
    DMNode* node = array != nullptr ? array->GetNode(id) : nullptr;
    if (node == nullptr)
    {
        return 0;
    }
    sq_newtable(vm);
    // Some table keys differ from the names in the database: "title" goes out as name, "levels" as
    // reward and "bitmap" as icon. A value the node gives as null ends up as an empty string, by
    // way of Translate or AddEntry.
    AddEntry(vm, "name", Translate(node->GetValue("title")));
    AddEntry(vm, "icon", "");
    AddEntry(vm, "desc", Translate(node->GetValue("desc")));
    AddEntry(vm, "reward", node->GetValue("levels"));
    // The bitmap replaces the empty icon.
    AddEntry(vm, "icon", node->GetValue("bitmap"));
    AddEntry(vm, "id", node->GetValue("id"));
    AddEntry(vm, "cost", node->GetValue("cost"));
    return 1;
}

// Accepts a bare id or a path, as WeaponPath does. An unknown weapon gives an empty table, so a
// script has to look for a key such as "id" to know whether the weapon exists.
SQInteger Game_GetWeaponInfo(HSQUIRRELVM vm)
{
    const SQChar* id = nullptr;
    if (!ReadId(vm, "sqf_GetWeaponInfo - bad id", &id))
    {
        return 0;
    }
    String path = WeaponPath(id);
    ActorType* type = ActorTypeRegistry::Global().GetActorType(path.CStr(), true);
    sq_newtable(vm);
    if (type == nullptr)
    {
        return 1;
    }
    AIBehavior* collectible = FindBehavior(type, "Collectible");
    const char* displayName =
        collectible != nullptr ? collectible->parameters.GetString("display_name", nullptr) : nullptr;
    // Kept in a local variable because CStr points into it; the text has to live until AddEntry
    // has pushed it.
    String defaultName = type->GetDefaultDisplayName();
    AddEntry(vm, "name", Translate(displayName != nullptr ? displayName : defaultName.CStr()));
    const KeyValue* image = CustomValue(type, "hud_image");
    // The type is checked before the cast, and a hud_image stored as anything but a bitmap counts
    // as missing. The entry holds the bitmap's name and not the picture.
    const cv_bitmap_t* bitmap = image != nullptr && image->GetType() == KEY_VALUE_TYPE_BITMAP
                                    ? static_cast<const KeyValueBitmap*>(image)->value
                                    : nullptr;
    AddEntry(vm, "icon", bitmap != nullptr && bitmap->name != nullptr ? bitmap->name : "");
    AddEntry(vm, "model", type->model != nullptr ? type->model->name.CStr() : "");
    const char* description = CustomString(type, "description");
    const char* title = CustomString(type, "title");
    AddEntry(vm, "desc", description != nullptr ? Translate(description) : "");
    AddEntry(vm, "title", title != nullptr ? Translate(title) : "");
    AddEntry(vm, "id", type->GetName());
    // This is null for a weapon without a ProjectileWeapon behavior, such as one that has only a
    // beam. Number then gives its fallback, and the table shows a clip of 1 and a reload time of
    // 0.
    AIBehavior* projectile = FindBehavior(type, "ProjectileWeapon");
    float clip = Number(projectile, "clip_size", 0.0f);
    // At least 1 is shown, so a clip size of 0 appears as "1", while 2.7 is cut to "2".
    AddNumber(vm, "clip_size", "%d", clip < 1.0f ? 1.0 : (double)clip);
    AddNumber(vm, "reload_time", "%g", Number(projectile, "reload_time", 0.0f));
    // Passing null for exact is allowed; the table gets the rounded estimate. The function takes
    // the id as the script gave it and builds the path itself.
    AddNumber(vm, "dps", "%g", GameScript_ComputeWeaponDPS(id, nullptr));
    return 1;
}

SQInteger Game_GetKillLevelRequirements(HSQUIRRELVM vm)
{
    const SQChar* type = nullptr;
    SQInteger level = 0;
    if (!scriptargs::String(vm, 2, &type))
    {
        SCRIPT_REPORT(1, "sqf_GetKillLevelRequirements - bad monster_type");
        return 0;
    }
    if (!scriptargs::Integer(vm, 3, &level))
    {
        return 0;
    }
    sq_pushinteger(vm, GameDirector::GetKillLevelRequirement(type, (int)level));
    return 1;
}

// The count is kept as text in the active profile. A missing profile or entry counts as 0, and
// atoi also gives 0 for text that does not begin with a number.
SQInteger Game_GetKillCount(HSQUIRRELVM vm)
{
    const SQChar* type = nullptr;
    if (!scriptargs::String(vm, 2, &type))
    {
        SCRIPT_REPORT(1, "sqf_GetKillLevelRequirements - bad monster_type");
        return 0;
    }
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    const char* kills = profile != nullptr ? profile->GetValue("KILLCOUNT", type, "kills") : nullptr;
    sq_pushinteger(vm, kills != nullptr ? atoi(kills) : 0);
    return 1;
}

SQInteger Game_GetKillLevel(HSQUIRRELVM vm)
{
    const SQChar* type = nullptr;
    if (!scriptargs::String(vm, 2, &type))
    {
        SCRIPT_REPORT(1, "sqf_GetKillLevelRequirements - bad monster_type");
        return 0;
    }
    sq_pushinteger(vm, GameDirector::GetKillLevel(type));
    return 1;
}

SQInteger Quests_GetDescription(HSQUIRRELVM vm)
{
    SQInteger index = 0;
    if (!scriptargs::Integer(vm, 2, &index))
    {
        SCRIPT_REPORT(1, "sqf_GetQuestDescription - bad integer");
        return 0;
    }
    // A script integer may be wider than int, so the range is checked before the cast. Without
    // that, 4294967296 would turn into 0 and pick the quest at index 0.
    Mission* quest =
        index >= 0 && index <= 0x7fffffff ? MissionManager::Get().GetQuestByIndex((int)index) : nullptr;
    if (quest == nullptr)
    {
        // An index without a quest gives null, pushed by hand, so a script must test the result
        // before using it as a string.
        sq_pushnull(vm);
        return 1;
    }
    // Holds the text in a local variable until Squirrel has made its own copy in the push below.
    String description = quest->GetDescription();
    sq_pushstring(vm, description.CStr(), -1);
    return 1;
}
} // namespace gamenatives
