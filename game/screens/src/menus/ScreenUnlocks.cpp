// The unlocks screen.
#include "screens/menus/ScreenUnlocks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "MenuSupport.h"
#include "actors/core/AIBehavior.h"
#include "actors/types/ActorType.h"
#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/KeyValue.h"
#include "cv/LocalizationManager.h"
#include "cv/ShaderEffect.h"
#include "cv/UnsetHook.h"
#include "framework/screens/ScreenManager.h"
#include "rules/modes/PerkManager.h"
#include "rules/progress/UnlockManager.h"
#include "screens/level/Hud.h"
#include "ui/UICompButton.h"
#include "ui/UICompImage.h"
#include "ui/UICompModel.h"
#include "ui/UISet.h"

namespace
{
// Holds the single instance: ScreenUnlocks_Register creates it on the first call and
// ScreenUnlocks_Destroy deletes it.
ScreenUnlocks* s_screen = nullptr;
// Hooks filled in from outside through ScreenUnlocks_Services. They are consulted while the lists
// are built, so a hook set later shows its effect at the next BuildLists.
UnlocksScreenServices s_services;

// This weapon is added after the queue's entries, and its lock follows the seen state of the perk
// named below instead of the normal unlock check. The path must stay equal to the one AddWeapon
// stores for this id, as BuildLists finds the entry by comparing the two.
constexpr const char* kHeroWeapon = "death-ray-gun";
constexpr const char* kHeroWeaponPath = "actors/weapons/death-ray-gun.xml";
constexpr const char* kHeroWeaponPerk = "epic_quillon_death_ray";

// Grid settings for one category. SelectCategory passes the area, columns and rows to the aligner,
// while RefreshSlots and SetSlotPicture use the slot count and the scale.
struct Layout
{
    float areaWidth;
    float areaHeight;
    // Equals columns times rows in each layout: 12 by 3 gives 36, 7 by 2 gives 14. Slots numbered
    // from this value up stay hidden.
    int slots;
    int columns;
    int rows;
    // Upper limit of the picture scale; SetSlotPicture goes lower for pictures that would not fit
    // their cell.
    float scale;
};

// Perks, abilities, weapons.
constexpr Layout kLayouts[3] = {
    {820, 227, 36, 12, 3, 0.52f}, {625, 227, 14, 7, 2, 0.8f}, {780, 227, 14, 7, 2, 1.25f}};
// Indexed by category in the same order as kLayouts; SelectCategory relies on this to mark the
// button of the current category.
constexpr const char* kCategoryButtons[3] = {"show_perks", "show_abilities", "show_weapons"};

// Never returns null: without a localization manager or a translation the source text comes back,
// and a null text gives an empty string. Callers can therefore hand the result straight to Assign
// or to a "%s".
const char* Translate(const char* text)
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* translated =
        localization != nullptr && text != nullptr ? localization->Translate(text) : nullptr;
    return translated != nullptr ? translated : (text != nullptr ? text : "");
}

// Gives null when the graphics interface, its GetBitmap entry or the name is missing, so callers
// must be ready for an absent picture.
cv_bitmap_t* GetBitmap(const char* name)
{
    cv_graphics_api_t* g = menus::Graphics();
    return g != nullptr && g->GetBitmap != nullptr && name != nullptr ? g->GetBitmap(name) : nullptr;
}

// Returns the first behavior whose name matches exactly, case included, or null. The type itself
// must not be null, as it is dereferenced unchecked.
const AIBehavior* FindBehavior(const ActorType* type, const char* name)
{
    for (const AIBehavior* behavior : type->properties.behaviors)
    {
        if (behavior != nullptr && strcmp(behavior->name.CStr(), name) == 0)
        {
            return behavior;
        }
    }
    return nullptr;
}

// Searches the metadata of a scripted perk for an exact key. Null means either that the perk is
// not scripted or that the key is absent; ShowPerk passes this through Translate, which turns it
// into an empty string.
const char* MetaValue(const PerkDefinition* perk, const char* key)
{
    const ScriptedPerkDefinition* scripted = Perk_AsScripted(perk);
    if (scripted == nullptr)
    {
        return nullptr;
    }
    const StringMap& meta = scripted->ReadMetaData();
    for (int i = 0; i < meta.Count(); ++i)
    {
        if (strcmp(meta[i].key.CStr(), key) == 0)
        {
            return meta[i].value.CStr();
        }
    }
    return nullptr;
}

bool IsEpic(const PerkDefinition* perk)
{
    const ScriptedPerkDefinition* scripted = Perk_AsScripted(perk);
    return scripted != nullptr && scripted->epic;
}

cv_bitmap_t* IconOf(const PerkDefinition* perk)
{
    const ScriptedPerkDefinition* scripted = Perk_AsScripted(perk);
    return scripted != nullptr ? scripted->icon : nullptr;
}

// A translated format with the conversions of its source, else the source.
bool SameConversions(const char* format, const char* source)
{
    // Reduces a format to its conversion letters in order, ignoring width and precision. The
    // weapon format with "%.0f", "%d" and "%.3f" becomes "fdf", so a translation may change the
    // number of decimals but not the order or kind of the values. A flag or length letter is
    // recorded in place of the conversion, which makes the comparison fail and selects the source
    // format.
    auto conversions = [](const char* text)
    {
        std::string found;
        for (const char* at = strchr(text, '%'); at != nullptr && at[1] != '\0'; at = strchr(at + 2, '%'))
        {
            const char* end = at + 1;
            // The check for the terminator is needed because strchr also finds the '\0' that ends
            // its search string; without it the scan would run past the end of the text.
            while (*end != '\0' && strchr("0123456789.", *end) != nullptr)
            {
                ++end;
            }
            found += *end;
            // The text ended inside a conversion, as in "%.2". Stopping here matters, since the
            // loop's step of two characters would start beyond the terminator.
            if (*end == '\0')
            {
                break;
            }
            // Stepping back one makes the loop's at + 2 land just after the conversion letter. For
            // "%%" this also skips the second percent sign, so it is not taken as the start of a
            // new conversion.
            at = end - 1;
        }
        return found;
    };
    return conversions(format) == conversions(source);
}

// ShowWeapon supplies a double, an int and a double, and ShowAbility an int and a double. Changing
// a conversion here means changing those arguments too.
constexpr const char* kWeaponFormat = "DPS: %.0f\nClip Size: %d\nReload Time: %.3f seconds";
constexpr const char* kAbilityFormat = "Charges: %d\nCooldown: %.1f seconds";

// The slot shows the picture at the layout's scale, smaller where a wide picture would reach into the next
// slot of the grid.
void SetSlotPicture(UICompButton* button, cv_bitmap_t* picture, const Layout& layout)
{
    // Bitmaps are set by name, and the same one goes to all four button states, so the slot looks
    // alike whether idle, hovered, pressed or disabled. A null picture passes a null name.
    const char* name = picture != nullptr ? picture->name : nullptr;
    button->ChangeBitmap(&button->bmIdle, name);
    button->ChangeBitmap(&button->bmOver, name);
    button->ChangeBitmap(&button->bmPressed, name);
    button->ChangeBitmap(&button->bmDisabled, name);
    float scale = layout.scale;
    // Each cell gives up 12 units in both directions as a gap. In the perk grid this leaves 820 /
    // 12 - 12 = 56.3 by 227 / 3 - 12 = 63.7, so a 128 by 128 picture gets min(0.52, 0.44, 0.50) =
    // 0.44.
    const float cellWidth = layout.areaWidth / (float)layout.columns - 12.0f;
    const float cellHeight = layout.areaHeight / (float)layout.rows - 12.0f;
    // Protects the divisions from a zero size; without a usable picture the layout's own scale is
    // kept. One factor serves both directions, so the proportions of the picture are preserved.
    if (picture != nullptr && picture->width > 0 && picture->height > 0)
    {
        scale =
            std::min(scale, std::min(cellWidth / (float)picture->width, cellHeight / (float)picture->height));
    }
    button->scale = scale;
}
} // namespace

// Returns the table by reference, so that callers can install their hooks in it directly.
UnlocksScreenServices& ScreenUnlocks_Services()
{
    return s_services;
}

ScreenUnlocks::ScreenUnlocks()
{
    SetName("Unlocks");
}

ScreenUnlocks::~ScreenUnlocks()
{
    ClearLists();
    delete uiSet;
    uiSet = nullptr;
}

// A failed UI load is logged but still reported as success. The placeholder icons are fetched here
// and must be present before RefreshSlots hands them to the slots.
bool ScreenUnlocks::Preload()
{
    if (!LoadUISet("ui/"))
    {
        CV_Core_Log(CV_LOG_WARNING, "Unlocks: the screen's UI file could not be loaded.");
    }
    emptyIcon = GetBitmap("ui/gfx/empty.png");
    emptyPerkIcon = GetBitmap("perks/icons/empty.png");
    lockedAbilityIcon = GetBitmap("abilities/icons/locked-icon.png");
    lockedPerkIcon = GetBitmap("perks/icons/locked-icon.png");
    selected = 0;
    return true;
}

// Caches the translated formats; they are not checked here. ShowWeapon and ShowAbility compare the
// conversions at each use, so an empty or altered translation falls back to the source text.
void ScreenUnlocks::UpdateLocalizations()
{
    weaponFormat.Assign(Translate(kWeaponFormat));
    abilityFormat.Assign(Translate(kAbilityFormat));
}

void ScreenUnlocks::ClearLists()
{
    // The models belong to their actor types, which outlive the screen.
    weapons.Free();
    abilities.Free();
    perks.Free();
}

// Adds an entry even when the actor type cannot be found; such an entry keeps the default name,
// model and picture. Name and description are translated now, so a language change reaches them
// only when the lists are rebuilt.
void ScreenUnlocks::AddWeapon(const char* id)
{
    String path = String::Format("actors/weapons/%s.xml", id);
    UnlockWeaponInfo info;
    info.path = path;
    ActorType* type = ActorTypeRegistry::Global().GetActorType(path.CStr(), true);
    if (type != nullptr)
    {
        if (const AIBehavior* collectible = FindBehavior(type, "Collectible"))
        {
            info.name.Assign(Translate(collectible->parameters.GetString("display_name", "")));
        }
        const char* description = type->properties.customKeyValues != nullptr
                                      ? type->properties.customKeyValues->GetString("description", nullptr)
                                      : nullptr;
        info.description.Assign(description != nullptr ? Translate(description) : "");
        info.model = type->model;
        KeyValueBitmap* picture = type->properties.customKeyValues != nullptr
                                      ? type->properties.customKeyValues->GetKeyValueBitmap("hud_image")
                                      : nullptr;
        info.picture = picture != nullptr ? picture->value : nullptr;
        // The type's own name, when it has one, replaces the path built from the id. The steps
        // below depend on this order: the DPS hook, the unlock check and the path comparison in
        // BuildLists all use the final path.
        info.path.Assign(type->GetName()[0] != '\0' ? type->GetName() : path.CStr());
        if (const AIBehavior* projectile = FindBehavior(type, "ProjectileWeapon"))
        {
            int clip = projectile->parameters.GetInteger("clip_size", 0);
            // A missing, zero or negative clip size is shown as 1.
            info.clipSize = clip < 1 ? 1 : clip;
            info.reloadTime = projectile->parameters.GetFloat("reload_time", 0.0f);
        }
        else if (const AIBehavior* beam = FindBehavior(type, "BeamWeapon"))
        {
            // A beam weapon's clip size is fixed at 1, and only its reload time is read. This
            // branch is reached only if the type has no "ProjectileWeapon" behavior.
            info.clipSize = 1;
            info.reloadTime = beam->parameters.GetFloat("reload_time", 0.0f);
        }
    }
    // Without the hook the weapon is still listed, with a DPS of 0.
    info.dps = CV_HookSet(s_services.ComputeWeaponDPS, "UnlocksScreenServices.ComputeWeaponDPS")
                   ? s_services.ComputeWeaponDPS(info.path.CStr())
                   : 0.0f;
    info.unlocked = UnlockManager::Get().IsUnlocked(info.path.CStr());
    weapons.Add(info);
}

// An id that finds no perk is dropped, unlike in AddWeapon, so each stored entry has a non-null
// perk that the other methods use without checking.
void ScreenUnlocks::AddPerk(const char* id)
{
    PerkDefinition* perk = PerkManager::Get().FindPerk(id, 0);
    if (perk == nullptr)
    {
        return;
    }
    UnlockPerkEntry entry;
    entry.perk = perk;
    entry.unlocked = UnlockManager::Get().IsUnlocked(id);
    // Perks that are not epic count as seen from the start. For an epic one the flag is a second
    // condition besides the unlock, and both must hold before ShowPerk shows its details.
    entry.seen = !IsEpic(perk) || UnlockManager::Get().IsEpicPerkSeen(id);
    perks.Add(entry);
}

// Rebuilds the three lists from the unlock queue. An entry's position in its list is also the
// number of its slot, so the order of adding decides where it appears in the grid. Unlock states
// are copied into the entries, hence a change in UnlockManager is not visible until this runs
// again.
void ScreenUnlocks::BuildLists()
{
    ClearLists();
    DataManager* data = DataManager::GetFrameworkInstance();
    DMDatabase* database = data != nullptr ? data->GetDatabase("unlock-queue.xml") : nullptr;
    bool ended = false;
    // The arrays are read in this order, which puts the entries of "DEFAULT" ahead of those of
    // "UNLOCKS". A missing database or array simply contributes nothing.
    for (const char* arrayName : {"DEFAULT", "UNLOCKS"})
    {
        const DMArray* array = database != nullptr ? database->GetArray(arrayName) : nullptr;
        for (int n = 0; array != nullptr && !ended && n < array->GetNodeCount(); ++n)
        {
            const DMNode* node = array->GetNodeByIndex(n);
            const char* id = node != nullptr ? node->GetValue("id") : nullptr;
            // A node without an id ends the whole reading, not just its array. If the third node
            // of "DEFAULT" has an empty id, its first two are kept and "UNLOCKS" is not read.
            if (id == nullptr || id[0] == '\0')
            {
                ended = true;
                break;
            }
            const char* type = node->GetValue("type");
            // Replaces null so that strcmp can be used; an unknown type matches no branch and the
            // node is passed over.
            type = type != nullptr ? type : "";
            if (strcmp(type, "weapon") == 0)
            {
                AddWeapon(id);
            }
            else if (strcmp(type, "perk") == 0)
            {
                AddPerk(id);
            }
            else if (strcmp(type, "ability") == 0)
            {
                UnlockAbilityEntry entry;
                entry.ability.id.Assign(id);
                bool known = false;
                // The screen's own hook is preferred, as it receives the whole ability record. The
                // fallback passes only name, description and icon, so activations and cooldown
                // keep their defaults.
                if (CV_HookSet(s_services.GetAbility, "UnlocksScreenServices.GetAbility"))
                {
                    known = s_services.GetAbility(id, &entry.ability);
                }
                else if (CV_HookSet(UnlockManager::Get().Services().GetAbilityInfo,
                                    "UnlockServices.GetAbilityInfo"))
                {
                    known = UnlockManager::Get().Services().GetAbilityInfo(
                        id, &entry.ability.name, &entry.ability.description, &entry.ability.icon);
                }
                // An ability that neither hook knows gets no entry, so the following ones move up
                // and leave no gap in the grid.
                if (known)
                {
                    entry.unlocked = UnlockManager::Get().IsUnlocked(id);
                    abilities.Add(entry);
                }
            }
        }
        if (ended)
        {
            break;
        }
    }
    AddWeapon(kHeroWeapon);
    bool heroWeapon = UnlockManager::Get().IsEpicPerkSeen(kHeroWeaponPerk);
    // Has to follow the AddWeapon call above, because it overwrites the unlock state stored there.
    // If the queue lists the same weapon as well, both entries are updated.
    for (UnlockWeaponInfo& weapon : weapons)
    {
        if (strcmp(weapon.path.CStr(), kHeroWeaponPath) == 0)
        {
            weapon.unlocked = heroWeapon;
        }
    }
}

// Brings each slot in line with the current category and lists. Slots are hidden and reset first
// and then shown again where an entry exists, so nothing from the previous category lingers.
void ScreenUnlocks::RefreshSlots()
{
    const Layout& layout = kLayouts[category];
    // Slots are found by name until the first number that is missing, so the UI file must number
    // them from 0 without gaps.
    for (int i = 0;; ++i)
    {
        String name = String::Format("unlock_%d", i);
        UIComp* comp = GetComp(name.CStr());
        if (comp == nullptr)
        {
            break;
        }
        ScreenManager::SetCompVisible(comp, false);
        // Cleared for each slot, because only epic perks turn it on below; a slot that held one
        // would otherwise keep the flag under another category.
        comp->custom_draw = false;
        String modelName = String::Format("model_unlock_%d", i);
        UIComp* modelComp = GetComp(modelName.CStr());
        UICompModel* model = modelComp != nullptr && modelComp->type == UICOMP_MODEL
                                 ? static_cast<UICompModel*>(modelComp)
                                 : nullptr;
        if (modelComp != nullptr)
        {
            ScreenManager::SetCompVisible(modelComp, false);
            ScreenManager::SetCompActive(modelComp, false);
        }
        comp->UpdateLayout();
        // Going from perks to weapons leaves slots 14 to 35 outside the grid. The loop carries on
        // instead of stopping, since each of these must still be hidden and let go of its model.
        if (i >= layout.slots)
        {
            if (model != nullptr)
            {
                model->SetModelHandle(nullptr);
            }
            continue;
        }
        // A slot past the category's entries would be a blank button.
        const int entries = category == CATEGORY_PERKS       ? perks.Count()
                            : category == CATEGORY_ABILITIES ? abilities.Count()
                                                             : weapons.Count();
        if (i >= entries)
        {
            continue;
        }
        ScreenManager::SetCompVisible(comp, true);
        if (comp->type != UICOMP_BUTTON)
        {
            continue;
        }
        UICompButton* button = static_cast<UICompButton*>(comp);
        cv_bitmap_t* picture = emptyIcon;
        Model* shownModel = nullptr;
        if (category == CATEGORY_PERKS)
        {
            picture = emptyPerkIcon;
            if (i < perks.Count())
            {
                const UnlockPerkEntry& entry = perks[i];
                if (IsEpic(entry.perk))
                {
                    // An epic perk that is unlocked and seen gets a blank picture because its icon
                    // is drawn by OnDrawComponent, for which custom_draw is set on the next line.
                    picture = entry.unlocked && entry.seen ? emptyPerkIcon : lockedPerkIcon;
                    button->custom_draw = true;
                }
                else
                {
                    picture = entry.unlocked ? IconOf(entry.perk) : lockedPerkIcon;
                }
            }
        }
        else if (category == CATEGORY_ABILITIES)
        {
            if (i < abilities.Count())
            {
                picture = abilities[i].unlocked ? abilities[i].ability.icon : lockedAbilityIcon;
            }
        }
        else if (i < weapons.Count())
        {
            cv_bitmap_t* shown = weapons[i].picture != nullptr ? weapons[i].picture : emptyIcon;
            // Locked weapons share the locked icon of the abilities. Their model is withheld too,
            // and the null handle then hides the model component below.
            picture = weapons[i].unlocked ? shown : lockedAbilityIcon;
            shownModel = weapons[i].unlocked ? weapons[i].model : nullptr;
        }
        SetSlotPicture(button, picture, layout);
        if (model != nullptr)
        {
            model->SetModelHandle(shownModel);
            model->Initialize();
            ScreenManager::SetCompVisible(model, shownModel != nullptr);
        }
    }
}

// Does nothing when the category is already current, so a caller that needs a full refresh must
// change category first, as OnEnter does. The range check protects the lookups in kLayouts and
// kCategoryButtons.
void ScreenUnlocks::SelectCategory(int newCategory)
{
    if (newCategory == category || newCategory < 0 || newCategory > 2)
    {
        return;
    }
    category = newCategory;
    ShaderEffectManager* effects = ShaderEffectManager::Get();
    for (int i = 0; i < 3; ++i)
    {
        if (UIComp* button = GetComp(kCategoryButtons[i]))
        {
            // The effect goes to the button of the current category and is removed from the other
            // two.
            button->shader_effect =
                i == category && effects != nullptr ? (ShaderEffect*)effects->GetUIEffect("Waves") : nullptr;
        }
    }
    const Layout& layout = kLayouts[category];
    if (UIComp* aligner = GetComp("aligner_4"))
    {
        // The aligner takes its properties as text; "%g" writes 820.0 as "820".
        aligner->SetPropertyValueFromString("aligner.area_width",
                                            String::Format("%g", layout.areaWidth).CStr());
        aligner->SetPropertyValueFromString("aligner.area_height",
                                            String::Format("%g", layout.areaHeight).CStr());
        aligner->SetPropertyValueFromString("aligner.fixed_num_columns",
                                            String::Format("%d", layout.columns).CStr());
        aligner->SetPropertyValueFromString("aligner.fixed_num_rows",
                                            String::Format("%d", layout.rows).CStr());
    }
    // The new category and grid have to be in place before this call. Showing entry 0 afterwards
    // has no effect if that entry is locked or absent: the old details then stay, and
    // PlaceHighlight hides the highlight because shownCategory no longer matches.
    RefreshSlots();
    if (category == CATEGORY_WEAPONS)
    {
        ShowWeapon(0);
    }
    else if (category == CATEGORY_ABILITIES)
    {
        ShowAbility(0);
    }
    else
    {
        ShowPerk(0);
    }
}

// An index out of range or a locked weapon leaves the details as they were, so pointing at a
// locked slot does not blank the panel.
void ScreenUnlocks::ShowWeapon(int index)
{
    if (index < 0 || index >= weapons.Count() || !weapons[index].unlocked)
    {
        return;
    }
    selected = index;
    // Kept together with selected, since an index alone does not tell which of the three lists it
    // refers to.
    shownCategory = CATEGORY_WEAPONS;
    const UnlockWeaponInfo& weapon = weapons[index];
    ScreenManager::SetCompText(GetComp("unlock_description"), "%s", weapon.description.CStr());
    // A translation with other conversions would make Format read its arguments with the wrong
    // types. With a DPS of 120.4, a clip of 6 and a reload time of 1.5 the source format gives
    // "DPS: 120", "Clip Size: 6" and "Reload Time: 1.500 seconds".
    const char* format =
        SameConversions(weaponFormat.CStr(), kWeaponFormat) ? weaponFormat.CStr() : kWeaponFormat;
    String stats = String::Format(format, (double)weapon.dps, weapon.clipSize, (double)weapon.reloadTime);
    // Passed through "%s" so that a percent sign in the finished text is not read as another
    // conversion.
    ScreenManager::SetCompText(GetComp("unlock_description2"), "%s", stats.CStr());
    ScreenManager::SetCompText(GetComp("unlock_name"), "%s", weapon.name.CStr());
    ScreenManager::SetCompText(GetComp("unlock_flavor"), "%s", "");
    UIComp* image = GetComp("unlock_image");
    if (image != nullptr && image->type == UICOMP_IMAGE)
    {
        ScreenManager::SetCompVisible(image, true);
        static_cast<UICompImage*>(image)->SetBitmap(weapon.picture != nullptr ? weapon.picture->name
                                                                              : "ui/gfx/empty.png");
        // Undoes what ShowPerk may have left on this shared component, namely the 0.52 scale and
        // the custom drawing.
        image->scale = 1.0f;
        image->custom_draw = false;
    }
    UIComp* model = GetComp("unlock_model");
    if (model != nullptr && model->type == UICOMP_MODEL)
    {
        static_cast<UICompModel*>(model)->SetModelHandle(weapon.model);
        ScreenManager::SetCompVisible(model, true);
    }
}

// Works like ShowWeapon, except that name and description are translated here, because the entry
// holds them as the hook delivered them. The model component is hidden, as it may still show a
// weapon.
void ScreenUnlocks::ShowAbility(int index)
{
    if (index < 0 || index >= abilities.Count() || !abilities[index].unlocked)
    {
        return;
    }
    selected = index;
    shownCategory = CATEGORY_ABILITIES;
    const UnlockAbilityInfo& ability = abilities[index].ability;
    ScreenManager::SetCompText(GetComp("unlock_description"), "%s", Translate(ability.description.CStr()));
    const char* format =
        SameConversions(abilityFormat.CStr(), kAbilityFormat) ? abilityFormat.CStr() : kAbilityFormat;
    String stats = String::Format(format, ability.activations, (double)ability.cooldown);
    ScreenManager::SetCompText(GetComp("unlock_description2"), "%s", stats.CStr());
    ScreenManager::SetCompText(GetComp("unlock_name"), "%s", Translate(ability.name.CStr()));
    ScreenManager::SetCompText(GetComp("unlock_flavor"), "%s", "");
    UIComp* image = GetComp("unlock_image");
    if (image != nullptr && image->type == UICOMP_IMAGE)
    {
        ScreenManager::SetCompVisible(image, true);
        static_cast<UICompImage*>(image)->SetBitmap(ability.icon != nullptr ? ability.icon->name : nullptr);
        image->scale = 1.0f;
        image->custom_draw = false;
    }
    ScreenManager::SetCompVisible(GetComp("unlock_model"), false);
}

// Requires the seen flag as well as the unlock, so an epic perk that has not been seen keeps its
// details hidden. Its texts come from the metadata, and a missing key gives an empty line.
void ScreenUnlocks::ShowPerk(int index)
{
    if (index < 0 || index >= perks.Count() || !perks[index].unlocked || !perks[index].seen)
    {
        return;
    }
    selected = index;
    shownCategory = CATEGORY_PERKS;
    const PerkDefinition* perk = perks[index].perk;
    auto meta = [perk](const char* key) { return Translate(MetaValue(perk, key)); };
    ScreenManager::SetCompText(GetComp("unlock_description"), "%s", meta("desc"));
    ScreenManager::SetCompText(GetComp("unlock_description2"), "%s", "");
    ScreenManager::SetCompText(GetComp("unlock_flavor"), "%s", meta("flavor"));
    ScreenManager::SetCompText(GetComp("unlock_name"), "%s", meta("name"));
    UIComp* image = GetComp("unlock_image");
    if (image != nullptr && image->type == UICOMP_IMAGE)
    {
        // The large picture is decided by the metadata value, which must be exactly "true",
        // whereas the slots use the perk's epic flag. An epic perk gets the empty bitmap here and
        // its icon from OnDrawComponent.
        const char* epic = MetaValue(perk, "epic");
        bool isEpic = epic != nullptr && strcmp(epic, "true") == 0;
        ScreenManager::SetCompVisible(image, true);
        UICompImage* picture = static_cast<UICompImage*>(image);
        if (isEpic)
        {
            picture->SetBitmap("ui/gfx/empty.png");
        }
        else
        {
            picture->SetBitmap(IconOf(perk) != nullptr ? IconOf(perk)->name : nullptr);
        }
        image->custom_draw = isEpic;
        image->scale = 0.52f;
    }
    ScreenManager::SetCompVisible(GetComp("unlock_model"), false);
}

// Reads the number after the first underscore, so "unlock_12" gives 12. A null name or one without
// "unlock_" gives -1, which the range checks of the Show methods reject.
int ScreenUnlocks::SlotIndexOf(const char* name)
{
    const char* at = name != nullptr ? strstr(name, "unlock_") : nullptr;
    if (at == nullptr)
    {
        return -1;
    }
    const char* underscore = strchr(name, '_');
    return underscore != nullptr ? atoi(underscore + 1) : -1;
}

// Shows the details of the slot in focus. The slot's name carries only a number, so the current
// category decides which list it indexes.
void ScreenUnlocks::OnFocusGained(PointerState* pointer, UIComp* comp)
{
    (void)pointer;
    if (comp == nullptr || strstr(comp->name.CStr(), "unlock_") == nullptr)
    {
        return;
    }
    int index = SlotIndexOf(comp->name.CStr());
    if (category == CATEGORY_WEAPONS)
    {
        ShowWeapon(index);
    }
    else if (category == CATEGORY_ABILITIES)
    {
        ShowAbility(index);
    }
    else
    {
        ShowPerk(index);
    }
}

bool ScreenUnlocks::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return true;
    }
    const char* name = comp->name.CStr();
    if (strcmp(name, "close") == 0)
    {
        // The UI file's close control.
        OnBackAction();
    }
    else if (strcmp(name, "show_weapons") == 0)
    {
        SelectCategory(CATEGORY_WEAPONS);
    }
    else if (strcmp(name, "show_abilities") == 0)
    {
        SelectCategory(CATEGORY_ABILITIES);
    }
    else if (strcmp(name, "show_perks") == 0)
    {
        SelectCategory(CATEGORY_PERKS);
    }
    else if (strcmp(name, "unlocks_all") == 0)
    {
        // The developer's shortcut: the whole queue unlocked, shown at once.
        UnlockManager::Get().UnlockUpTo(UnlockManager::Get().GetNumberOfEntries());
        // The lists hold copies of the unlock states, so they must be rebuilt before the slots are
        // redrawn.
        BuildLists();
        RefreshSlots();
    }
    else
    {
        // A click on any other component is treated like focus, which lets a slot be chosen by
        // clicking. The null pointer is fine here because OnFocusGained does not use it.
        OnFocusGained(nullptr, comp);
    }
    return true;
}

void ScreenUnlocks::OnEnter()
{
    ScreenManager::SetCompVisible(GetComp("unlocks_all"), GetScreenManager().IsDeveloperMode());
    // Set directly to another category so that SelectCategory(CATEGORY_WEAPONS) below does not
    // return early, and so sets up the aligner and the button effect on each entry to the screen.
    category = CATEGORY_PERKS;
    // Matches no category, which keeps the highlight hidden until one of the Show methods has
    // accepted an entry.
    shownCategory = -1;
    BuildLists();
    RefreshSlots();
    SelectCategory(CATEGORY_WEAPONS);
    ShowWeapon(0);
}

void ScreenUnlocks::OnLeave()
{
    ClearLists();
}

void ScreenUnlocks::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

// Runs from Update on each frame, so it changes the parent and the visibility only when they
// differ from what is wanted.
void ScreenUnlocks::PlaceHighlight()
{
    UIComp* highlight = GetComp("selection_highlight");
    if (highlight == nullptr)
    {
        return;
    }
    // On the slot of the entry the details show; none while they show an entry of another category.
    String name = String::Format("unlock_%d", selected);
    UIComp* slot = shownCategory == category ? GetComp(name.CStr()) : nullptr;
    const bool shown = slot != nullptr && slot->IsVisible();
    if (shown && highlight->parent != slot)
    {
        menus::SetParent(highlight, slot);
        highlight->position.x = 0.0f;
        highlight->position.y = 0.0f;
        // The slots are scaled to their pictures; the glow keeps its own size.
        highlight->inherit_scale = false;
    }
    if (highlight->visible != shown)
    {
        ScreenManager::SetCompVisible(highlight, shown);
    }
}

void ScreenUnlocks::Update(float dt)
{
    timer += dt;
    PlaceHighlight();
    if (UIComp* highlight = GetComp("selection_highlight"))
    {
        highlight->angle.z = 4.0f * timer;
    }
    const float pi = 3.14159265f;
    // Swings between -pi/4 and 0 and repeats each time timer grows by 2: it is -pi/8 at 0, 0 at
    // 0.5 and -pi/4 at 1.5.
    float tilt = (pi / 8.0f) * (sinf(pi * timer) - 1.0f);
    if (UIComp* model = GetComp("unlock_model"))
    {
        model->angle_offset.x = tilt;
    }
    for (int i = 0;; ++i)
    {
        String name = String::Format("model_unlock_%d", i);
        UIComp* model = GetComp(name.CStr());
        if (model == nullptr)
        {
            break;
        }
        // The other models are set back to 0 on each frame, so one that loses the selection does
        // not stay tilted. The category test is needed because selected may be an index into the
        // perks or abilities.
        model->angle_offset.x = i == selected && category == CATEGORY_WEAPONS ? tilt : 0.0f;
    }
}

void ScreenUnlocks::OnDrawComponent(UIComp* comp)
{
    if (comp == nullptr || category != CATEGORY_PERKS)
    {
        return;
    }
    // The large picture has no number in its name, so it stands for the selected entry; a slot is
    // resolved through its own number.
    int index = strcmp(comp->name.CStr(), "unlock_image") == 0 ? selected : SlotIndexOf(comp->name.CStr());
    // Keeps the icon of an unseen epic perk from being drawn, and also covers an index of -1 or
    // one past the list.
    if (index >= 0 && index < perks.Count() && perks[index].seen)
    {
        Hud::Get().DrawEpicPerkIcon(comp, perks[index].perk->id.CStr());
    }
}

// Creates the screen on the first call and returns the same instance afterwards. The pointer
// remains owned here, so callers must not delete it.
ScreenUnlocks* ScreenUnlocks_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenUnlocks();
    }
    return s_screen;
}

// May be called without a prior Register, since deleting null does nothing. Resetting the pointer
// lets a later Register create a new screen instead of returning the deleted one.
void ScreenUnlocks_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
