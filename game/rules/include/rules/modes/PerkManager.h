// Perks, powerups and elite-monster upgrades, one Squirrel script each in the folders "perks", "powerups"
// and "elite-monsters": the script's OnMetaDataRead gives the definition keys and OnModifierRead the
// modifier values. The manager loads them at framework start and finds them by id.
#pragma once

#include <cstdint>

#include "actors/collision/ActorPerks.h"
#include "cv/Array.h"
#include "cv/String.h"
#include "cv/StringMap.h"

class ActorType;
class SOActor;
struct cv_bitmap_t;
struct Matrix4;

enum PerkCategory : int32_t
{
    PERK_CATEGORY_PERKS = 0,
    PERK_CATEGORY_POWERUPS = 1,
    PERK_CATEGORY_ELITE = 2,
    PERK_CATEGORY_COUNT = 3,
};

// A definition read from its script; the actor layer's record plus the keys only the rules read.
class ScriptedPerkDefinition : public PerkDefinition
{
  public:
    ScriptedPerkDefinition() = default;
    ~ScriptedPerkDefinition() override;

    // Runs the script and reads its keys and modifiers; a missing or failing script leaves the defaults.
    void Load(const char* path);
    // The definition keys as the script gave them, "epic" always present.
    const StringMap& ReadMetaData() const { return metaData; }
    // The script's OnActivated / OnDeactivated with the actor's handle and the perk's prop.
    void ActivateOnActor(SOActor* actor);
    void DeactivateOnActor(SOActor* actor);
    // Rx * Ry * Rz * T of the prop angles and offset.
    Matrix4 ComputePropMatrix() const;
    const char* GetPath() const { return path.CStr(); }

    int32_t numLimit = 0;
    bool coopOnly = false;
    bool epic = false;
    int8_t serialNumber = 0;
    String blackListedPerks;
    float propAngles[3] = {0.0f, 0.0f, 0.0f};
    float propOffset[3] = {0.0f, 0.0f, 0.0f};
    ActorType* prop = nullptr;
    String propBone;
    cv_bitmap_t* icon = nullptr;
    cv_bitmap_t* smallIcon = nullptr;

  private:
    void ReleaseScript();
    void ReadModifiers();

    String path;
    void* script = nullptr;
    StringMap metaData;
};

// The scripted definition behind a record, null for one built at run time.
ScriptedPerkDefinition* Perk_AsScripted(PerkDefinition* definition);
const ScriptedPerkDefinition* Perk_AsScripted(const PerkDefinition* definition);
// "1", "true" and "TRUE".
bool Perk_IsTrueText(const char* text);

class PerkManager
{
  public:
    static PerkManager& Get();

    PerkManager();
    ~PerkManager();
    PerkManager(const PerkManager&) = delete;
    PerkManager& operator=(const PerkManager&) = delete;

    // The three folders in category order.
    void LoadAll();
    // Every "*.nut" of the folder in the file system's order. A script without an id, or with an id the
    // category already holds, is reported and left out.
    void LoadFolder(const char* folder, int category);
    // The manager owns the definition from then on; null or a bad category deletes nothing and adds
    // nothing.
    void AddPerk(PerkDefinition* definition, int category);
    // Takes the first definition of the id out of the list; the caller owns it. Null when none.
    PerkDefinition* RemovePerk(const char* id, int category);
    PerkDefinition* FindPerk(const char* id, int category) const;
    bool HasPerk(const char* id, int category) const { return FindPerk(id, category) != nullptr; }
    // Categories 0, 1, 2 in turn; only scripted definitions carry a serial number.
    PerkDefinition* FindPerkBySerialNumber(int32_t number) const;
    int GetCount(int category) const;
    PerkDefinition* GetByIndex(int category, int index) const;
    // Deletes every definition.
    void Clear();

  private:
    Array<PerkDefinition*> lists[PERK_CATEGORY_COUNT];
};
