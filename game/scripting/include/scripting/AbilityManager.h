// Hero abilities: one script file per ability in "abilities", read once at game start, and instances that
// run an ability's text in a VM of their own so simultaneous uses keep separate state.
#pragma once

#include <cstdint>
#include <vector>

#include "cv/String.h"
#include "scripting/Script.h"
#include "squirrel.h"

struct cv_sound_t;
struct cv_bitmap_t;
class SquirrelManager;

class Ability
{
  public:
    // A missing or broken file still gives a definition, with empty texts and zero numbers.
    explicit Ability(const char* path, SquirrelManager* manager = nullptr);
    Ability(const Ability&) = delete;
    Ability& operator=(const Ability&) = delete;

    // The icon, loaded on first use ("!NONE" without a name) so definitions load without graphics.
    cv_bitmap_t* GetIcon();

    String id;
    String name;
    String description;
    bool hidden = false;
    int32_t activationsBeforeCooldown = 0;
    int32_t numberOfActivations = 0;
    float cooldownTime = 0.0f;
    float activationCost = 0.0f;
    float costPerSecond = 0.0f;
    String activationSoundName;
    cv_sound_t* activationSound = nullptr;
    String iconName;
    Script script;

  private:
    cv_bitmap_t* icon = nullptr;
    bool iconLoaded = false;
};

class AbilityManager
{
  public:
    // Replaces every definition with those of "abilities/*.nut", in listing order.
    static void Load(SquirrelManager* manager = nullptr);
    static void Clear();
    static bool IsLoaded();
    static const std::vector<Ability*>& GetAbilities();
    static Ability* GetAbility(const char* id);
};

class AbilityInstance
{
  public:
    explicit AbilityInstance(SquirrelManager* manager = nullptr) : manager(manager) {}
    AbilityInstance(const AbilityInstance&) = delete;
    AbilityInstance& operator=(const AbilityInstance&) = delete;
    // Releases a VM that Destroy has not.
    ~AbilityInstance();

    // False for an unknown id, a VM that cannot be made, or OnInitialize answering false.
    bool Initialize(int32_t soHandle, const char* abilityId);
    void Update(float dt);
    bool IsFinished();
    void OnTriggerDown();
    void OnTriggerUp();
    // OnDestroy, then the VM goes.
    void Destroy();

    HSQUIRRELVM GetVM() const { return vm; }
    Ability* GetAbility() const { return ability; }

  private:
    SquirrelManager* Manager() const;
    void ReleaseVM();

    SquirrelManager* manager = nullptr;
    HSQUIRRELVM vm = nullptr;
    Ability* ability = nullptr;
};

// Fills the actors' ability members (definitions and instances) of the behaviour services table; instances
// run in `manager` (the program's one when null).
void Scripting_InstallAbilityServices(SquirrelManager* manager = nullptr);
