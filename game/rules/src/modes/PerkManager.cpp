/*
 * Builds perk definitions from script files and keeps them in one owning list per category.
 * Loading a folder creates a definition for each "*.nut" file, lets the script functions
 * "OnMetaDataRead" and "OnModifierRead" fill it, and drops it again if its id is empty or already
 * listed. Scripts are reached through a table of hooks, and a step whose hook is not set is
 * skipped. Activation and deactivation tell the script first and then put the perk's prop on the
 * actor or take it off.
 */
#include "rules/modes/PerkManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Matrix4.h"
#include "cv/Memory.h"
#include "rules/modes/PerkScriptHooks.h"
#include "cv/UnsetHook.h"

namespace
{
// The position is the category number LoadAll passes on. Should the count outgrow the names, the
// remaining entries are null and LoadFolder ignores them.
const char* const kFolders[PERK_CATEGORY_COUNT] = {"perks", "powerups", "elite-monsters"};

// The value of the first entry with the key, null when there is none (StringMap::GetValue would add it).
const char* FindValue(const StringMap& map, const char* key)
{
    for (const StringMapEntry& entry : map)
    {
        if (entry.key.Equals(key))
        {
            // The text belongs to the map's entry, so a caller must be done with it before
            // changing the map.
            return entry.value.CStr();
        }
    }
    return nullptr;
}

// Up to three comma-separated numbers; missing parts stay 0.
void ReadTriple(const char* text, float* out)
{
    out[0] = out[1] = out[2] = 0.0f;
    const char* at = text;
    for (int i = 0; i < 3 && at != nullptr; ++i)
    {
        out[i] = (float)atof(at);
        at = strchr(at, ',');
        if (at != nullptr)
        {
            ++at;
        }
    }
}

bool IsNumberText(const char* text)
{
    // Only the first character decides: "2x" counts as a number and atof reads 2 from it, while
    // ".5" and "+1" stay text.
    return text[0] == '-' || (text[0] >= '0' && text[0] <= '9');
}

int32_t HandleOf(const SOActor* actor)
{
    return actor != nullptr ? (int32_t)actor->GetHandle() : 0;
}

bool ValidCategory(int category)
{
    return category >= 0 && category < PERK_CATEGORY_COUNT;
}
} // namespace

// Only these exact spellings count; "True" and null are both false.
bool Perk_IsTrueText(const char* text)
{
    return text != nullptr &&
           (strcmp(text, "1") == 0 || strcmp(text, "true") == 0 || strcmp(text, "TRUE") == 0);
}

ScriptedPerkDefinition* Perk_AsScripted(PerkDefinition* definition)
{
    // The cast gives null for a definition of another kind as well as for null, so callers must
    // test the result.
    return dynamic_cast<ScriptedPerkDefinition*>(definition);
}

const ScriptedPerkDefinition* Perk_AsScripted(const PerkDefinition* definition)
{
    return dynamic_cast<const ScriptedPerkDefinition*>(definition);
}

ScriptedPerkDefinition::~ScriptedPerkDefinition()
{
    ReleaseScript();
}

void ScriptedPerkDefinition::ReleaseScript()
{
    const PerkScriptHooks& hooks = Rules_GetPerkScriptHooks();
    if (script != nullptr && CV_HookSet(hooks.releaseScript, "PerkScriptHooks.releaseScript"))
    {
        hooks.releaseScript(script);
    }
    // The machine was obtained from the script, so both pointers go together. Clearing them makes
    // a repeated call, such as the destructor's, do nothing.
    script = nullptr;
    virtualMachine = nullptr;
}

void ScriptedPerkDefinition::Load(const char* file)
{
    const PerkScriptHooks& hooks = Rules_GetPerkScriptHooks();
    modifiers.Clear();
    metaData.Empty();
    // The old script is released before the pointer is overwritten below, or its handle would be
    // lost when a definition is loaded again.
    ReleaseScript();
    path.Assign(file != nullptr ? file : "");
    if (file != nullptr && CV_HookSet(hooks.loadScript, "PerkScriptHooks.loadScript"))
    {
        script = hooks.loadScript(file);
    }
    if (script != nullptr && CV_HookSet(hooks.getMachine, "PerkScriptHooks.getMachine"))
    {
        virtualMachine = hooks.getMachine(script);
    }
    // Without a machine the metadata stays empty, so a new definition gets no id from it and
    // LoadFolder can drop it.
    if (virtualMachine != nullptr && CV_HookSet(hooks.functionExists, "PerkScriptHooks.functionExists") &&
        CV_HookSet(hooks.callFunctionForTable, "PerkScriptHooks.callFunctionForTable") &&
        hooks.functionExists(virtualMachine, "OnMetaDataRead"))
    {
        metaData = hooks.callFunctionForTable(virtualMachine, "OnMetaDataRead");
    }

    const char* value = nullptr;
    // Here and below, a missing key leaves the field at its previous value, which for a new object
    // is its initial one.
    if ((value = FindValue(metaData, "id")) != nullptr)
    {
        id.Assign(value);
    }
    if ((value = FindValue(metaData, "has_virtual_machine")) != nullptr)
    {
        hasVirtualMachine = Perk_IsTrueText(value);
    }
    if ((value = FindValue(metaData, "num_limit")) != nullptr)
    {
        numLimit = atoi(value);
    }
    if ((value = FindValue(metaData, "black_listed_perks")) != nullptr)
    {
        blackListedPerks.Assign(value);
    }
    if ((value = FindValue(metaData, "coop_only")) != nullptr)
    {
        coopOnly = Perk_IsTrueText(value);
    }
    if ((value = FindValue(metaData, "epic")) != nullptr)
    {
        epic = Perk_IsTrueText(value);
    }
    if ((value = FindValue(metaData, "duration")) != nullptr)
    {
        duration = (float)atof(value);
    }
    // 200 is 0xC8 and is stored as -56; 300 becomes 44. FindPerkBySerialNumber compares with the
    // stored form, so it has to be asked for -56, not 200.
    if ((value = FindValue(metaData, "serial_number")) != nullptr)
    {
        // Only the low byte is kept, signed: it is stored compactly with scores.
        serialNumber = (int8_t)(uint8_t)((uint32_t)atoi(value) & 0xffu);
    }
    if ((value = FindValue(metaData, "prop")) != nullptr)
    {
        prop = ActorTypeRegistry::Global().GetActorType(value, true);
    }
    if ((value = FindValue(metaData, "prop_offset")) != nullptr)
    {
        ReadTriple(value, propOffset);
    }
    if ((value = FindValue(metaData, "powerup_group")) != nullptr)
    {
        powerupGroup.Assign(value);
    }
    if ((value = FindValue(metaData, "prop_angle")) != nullptr)
    {
        ReadTriple(value, propAngles);
        // Scripts give degrees, but ComputePropMatrix feeds cosf and sinf, which take radians: 90
        // becomes about 1.5708.
        for (float& angle : propAngles)
        {
            angle = (float)(angle * 0.017453292519943295);
        }
    }
    if ((value = FindValue(metaData, "prop_bone")) != nullptr)
    {
        propBone.Assign(value);
    }
    if ((value = FindValue(metaData, "icon")) != nullptr)
    {
        icon = CV_Graphics_LoadBitmap(value, 4);
    }
    if ((value = FindValue(metaData, "small_icon")) != nullptr)
    {
        smallIcon = CV_Graphics_LoadBitmap(value, 4);
    }
    // Readers of the metadata thus find an "epic" entry even if the script gives none. Adding it
    // here, after the last use of value, leaves no pointer into the changed map in use.
    if (FindValue(metaData, "epic") == nullptr)
    {
        metaData.Add("epic", "false");
    }
    ReadModifiers();
}

void ScriptedPerkDefinition::ReadModifiers()
{
    const PerkScriptHooks& hooks = Rules_GetPerkScriptHooks();
    if (virtualMachine == nullptr || !CV_HookSet(hooks.functionExists, "PerkScriptHooks.functionExists") ||
        !CV_HookSet(hooks.callFunctionForTable, "PerkScriptHooks.callFunctionForTable") ||
        !hooks.functionExists(virtualMachine, "OnModifierRead"))
    {
        return;
    }
    StringMap values = hooks.callFunctionForTable(virtualMachine, "OnModifierRead");
    for (const StringMapEntry& entry : values)
    {
        const char* name = entry.key.CStr();
        const char* text = entry.value.CStr();
        if (text == nullptr || text[0] == 0)
        {
            modifiers.SetString(name, "");
        }
        else if (IsNumberText(text))
        {
            modifiers.SetFloat(name, (float)atof(text));
        }
        else if (strcmp(text, "true") == 0)
        {
            // Only the lowercase words become booleans. A "1" has already been taken as the number
            // 1, unlike in Perk_IsTrueText, and "TRUE" is kept as text.
            modifiers.SetBoolean(name, true);
        }
        else if (strcmp(text, "false") == 0)
        {
            modifiers.SetBoolean(name, false);
        }
        else
        {
            modifiers.SetString(name, text);
        }
    }
}

Matrix4 ScriptedPerkDefinition::ComputePropMatrix() const
{
    float cx = cosf(propAngles[0]), sx = sinf(propAngles[0]);
    float cy = cosf(propAngles[1]), sy = sinf(propAngles[1]);
    float cz = cosf(propAngles[2]), sz = sinf(propAngles[2]);
    // Only the cells that a rotation or offset changes are written, so the rest relies on a new
    // Matrix4 being the identity.
    Matrix4 rx;
    rx.At(1, 1) = cx;
    rx.At(1, 2) = sx;
    rx.At(2, 1) = -sx;
    rx.At(2, 2) = cx;
    Matrix4 ry;
    ry.At(0, 0) = cy;
    ry.At(0, 2) = -sy;
    ry.At(2, 0) = sy;
    ry.At(2, 2) = cy;
    Matrix4 rz;
    rz.At(0, 0) = cz;
    rz.At(0, 1) = sz;
    rz.At(1, 0) = -sz;
    rz.At(1, 1) = cz;
    Matrix4 t;
    t.At(0, 3) = propOffset[0];
    t.At(1, 3) = propOffset[1];
    t.At(2, 3) = propOffset[2];
    // Matrix products do not commute, so another order would place and turn the prop differently
    // as soon as an angle is not 0.
    return rx * ry * rz * t;
}

void ScriptedPerkDefinition::ActivateOnActor(SOActor* actor)
{
    const PerkScriptHooks& hooks = Rules_GetPerkScriptHooks();
    if (virtualMachine != nullptr && CV_HookSet(hooks.functionExists, "PerkScriptHooks.functionExists") &&
        CV_HookSet(hooks.callFunctionWithInteger, "PerkScriptHooks.callFunctionWithInteger") &&
        hooks.functionExists(virtualMachine, "OnActivated"))
    {
        // The script hears of the activation even when there is no actor, with 0 as the handle, or
        // no prop.
        hooks.callFunctionWithInteger(virtualMachine, "OnActivated", HandleOf(actor));
    }
    if (actor == nullptr || prop == nullptr)
    {
        return;
    }
    // Props are keyed by the perk's id; removing first keeps a second activation from stacking
    // another prop under the same id.
    actor->RemovePropWithId(id.CStr());
    if (ActorPropMount* mount = actor->AddPropWithId(id.CStr(), propBone.CStr(), prop))
    {
        mount->mountMatrix = ComputePropMatrix();
    }
}

void ScriptedPerkDefinition::DeactivateOnActor(SOActor* actor)
{
    const PerkScriptHooks& hooks = Rules_GetPerkScriptHooks();
    if (virtualMachine != nullptr && CV_HookSet(hooks.functionExists, "PerkScriptHooks.functionExists") &&
        CV_HookSet(hooks.callFunctionWithInteger, "PerkScriptHooks.callFunctionWithInteger") &&
        hooks.functionExists(virtualMachine, "OnDeactivated"))
    {
        hooks.callFunctionWithInteger(virtualMachine, "OnDeactivated", HandleOf(actor));
    }
    if (actor == nullptr || prop == nullptr)
    {
        return;
    }
    // Another copy of the perk on the actor still wears the prop.
    int copies = 0;
    if (ActorPerks* perks = Actors_GetPerks(actor))
    {
        for (int i = 0; i < perks->GetNumberOfPerks(); ++i)
        {
            PerkDefinition* held = perks->GetPerk(i);
            copies += held != nullptr && held->id == id ? 1 : 0;
        }
    }
    // The count has to include the copy being taken off, so this must run before that copy leaves
    // the actor's perks. With two held the prop stays, with one it goes. If the copy had already
    // left, one remaining copy would lose its prop.
    if (copies < 2)
    {
        actor->RemovePropWithId(id.CStr());
    }
}

PerkManager& PerkManager::Get()
{
    // Built on the first call and destroyed at program exit, when Clear deletes the definitions
    // and their scripts are released.
    static PerkManager manager;
    return manager;
}

PerkManager::PerkManager()
{
    for (Array<PerkDefinition*>& list : lists)
    {
        list.shrinkOnRemove = true;
    }
}

PerkManager::~PerkManager()
{
    Clear();
}

void PerkManager::Clear()
{
    for (Array<PerkDefinition*>& list : lists)
    {
        for (PerkDefinition* definition : list)
        {
            // The lists own their definitions, so pointers handed out by the lookups are dangling
            // after this.
            delete definition;
        }
        list.Free();
    }
}

void PerkManager::LoadAll()
{
    for (int category = 0; category < PERK_CATEGORY_COUNT; ++category)
    {
        LoadFolder(kFolders[category], category);
    }
}

void PerkManager::LoadFolder(const char* folder, int category)
{
    if (folder == nullptr || !ValidCategory(category))
    {
        return;
    }
    cv_string_list_t* files = CV_File_FindFiles(folder, "*.nut", false);
    for (int i = 0; files != nullptr && i < files->count; ++i)
    {
        const char* file = files->items[i];
        if (file == nullptr)
        {
            continue;
        }
        ScriptedPerkDefinition* definition = new ScriptedPerkDefinition();
        // The id comes from the script's metadata, so the checks below can only follow the load.
        definition->Load(file);
        // An empty id would be offered and dropped as a perk nobody can name; a second one of an id could
        // never be found and would stand twice in every pool.
        if (definition->id.IsEmpty())
        {
            CV_Core_Log(CV_LOG_WARNING, "Perk script '%s' gives no id; skipped.", file);
            delete definition;
            continue;
        }
        // Ids need to be unique only within a category; a perk and a powerup may share one.
        if (FindPerk(definition->id.CStr(), category) != nullptr)
        {
            CV_Core_Log(CV_LOG_WARNING, "Perk script '%s' repeats the id '%s'; skipped.", file,
                        definition->id.CStr());
            delete definition;
            continue;
        }
        lists[category].Add(definition);
    }
    if (files != nullptr)
    {
        CV_Core_FreeStringList(files);
    }
}

// Hands the definition over to the manager, which later deletes it, so it must come from new and
// not be listed already. Unlike LoadFolder this does not check the id, and FindPerk returns the
// earlier of two equal ones.
void PerkManager::AddPerk(PerkDefinition* definition, int category)
{
    if (definition == nullptr || !ValidCategory(category))
    {
        return;
    }
    lists[category].Add(definition);
}

PerkDefinition* PerkManager::RemovePerk(const char* id, int category)
{
    if (id == nullptr || !ValidCategory(category))
    {
        return nullptr;
    }
    Array<PerkDefinition*>& list = lists[category];
    for (int i = 0; i < list.Count(); ++i)
    {
        if (list[i]->id.Equals(id))
        {
            // The pointer is saved before RemoveAt changes the list. The definition is not
            // deleted: ownership passes to the caller.
            PerkDefinition* definition = list[i];
            list.RemoveAt(i);
            return definition;
        }
    }
    return nullptr;
}

PerkDefinition* PerkManager::FindPerk(const char* id, int category) const
{
    if (id == nullptr || !ValidCategory(category))
    {
        return nullptr;
    }
    for (PerkDefinition* definition : lists[category])
    {
        if (definition->id.Equals(id))
        {
            return definition;
        }
    }
    return nullptr;
}

PerkDefinition* PerkManager::FindPerkBySerialNumber(int32_t number) const
{
    for (const Array<PerkDefinition*>& list : lists)
    {
        for (PerkDefinition* definition : list)
        {
            const ScriptedPerkDefinition* scripted = Perk_AsScripted(definition);
            // A definition that is not scripted counts as 0. The categories are searched in order
            // and the first match is returned.
            int32_t serial = scripted != nullptr ? scripted->serialNumber : 0;
            if (serial == number)
            {
                return definition;
            }
        }
    }
    return nullptr;
}

int PerkManager::GetCount(int category) const
{
    return ValidCategory(category) ? lists[category].Count() : 0;
}

PerkDefinition* PerkManager::GetByIndex(int category, int index) const
{
    // An index is only good until the list changes, since RemovePerk can shift the entries behind
    // the removed one.
    if (!ValidCategory(category) || index < 0 || index >= lists[category].Count())
    {
        return nullptr;
    }
    return lists[category][index];
}
