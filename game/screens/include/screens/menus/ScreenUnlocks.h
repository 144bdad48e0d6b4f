// "Unlocks": everything the unlock queue can give (weapons, abilities and perks) as grids of slots with a
// detail panel for the selected entry. The screen only reads progress; the unlock manager owns it.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "framework/screens/Screen.h"

struct cv_bitmap_t;
class Model;
class PerkDefinition;

// An ability as the screen shows it.
struct UnlockAbilityInfo
{
    String id;
    String name;
    String description;
    cv_bitmap_t* icon = nullptr;
    int32_t activations = 0;
    float cooldown = 0.0f;
};

// The script side's answers (a later layer fills them); a member left null answers neutrally: no damage per
// second, and abilities from the unlock manager's ability information without charges or cooldown.
struct UnlocksScreenServices
{
    float (*ComputeWeaponDPS)(const char* path) = nullptr;
    bool (*GetAbility)(const char* id, UnlockAbilityInfo* info) = nullptr;
};
UnlocksScreenServices& ScreenUnlocks_Services();

struct UnlockWeaponInfo
{
    String name;
    Model* model = nullptr;
    // The weapon's HUD picture, shown on its slot and in the details.
    cv_bitmap_t* picture = nullptr;
    String description;
    String path;
    int32_t clipSize = 1;
    float reloadTime = 1.0f;
    float dps = 0.0f;
    bool unlocked = false;
};

struct UnlockAbilityEntry
{
    UnlockAbilityInfo ability;
    bool unlocked = false;
};

struct UnlockPerkEntry
{
    PerkDefinition* perk = nullptr;
    bool unlocked = false;
    bool seen = true;
};

class ScreenUnlocks : public Screen
{
  public:
    enum Category
    {
        CATEGORY_PERKS = 0,
        CATEGORY_ABILITIES = 1,
        CATEGORY_WEAPONS = 2,
    };

    ScreenUnlocks();
    ~ScreenUnlocks() override;
    bool Preload() override;
    void OnDrawComponent(UIComp* comp) override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void UpdateLocalizations() override;
    void OnBackAction() override;
    void OnFocusGained(PointerState* pointer, UIComp* comp) override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t*) override { return true; }
    void OnScreenMessage(const char*, const char*) override {}

    void BuildLists();
    void AddWeapon(const char* id);
    void AddPerk(const char* id);
    void SelectCategory(int newCategory);
    void RefreshSlots();
    void ShowWeapon(int index);
    void ShowAbility(int index);
    void ShowPerk(int index);
    // The slot number of an "unlock_<n>" name, -1 without one.
    static int SlotIndexOf(const char* name);
    void ClearLists();
    // Puts the turning highlight on the slot of the entry the details show.
    void PlaceHighlight();

    Array<UnlockWeaponInfo> weapons;
    Array<UnlockAbilityEntry> abilities;
    Array<UnlockPerkEntry> perks;
    int category = CATEGORY_PERKS;
    int selected = 0;
    // The category of the entry the details show (-1 before one is shown).
    int shownCategory = -1;
    float timer = 0.0f;
    String weaponFormat;
    String abilityFormat;
    cv_bitmap_t* emptyIcon = nullptr;
    cv_bitmap_t* emptyPerkIcon = nullptr;
    cv_bitmap_t* lockedAbilityIcon = nullptr;
    cv_bitmap_t* lockedPerkIcon = nullptr;
};

ScreenUnlocks* ScreenUnlocks_Register();
void ScreenUnlocks_Destroy();
