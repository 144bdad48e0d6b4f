#include "rules/director/PlayerWiring.h"

#include "actors/brains/ActorAIPlayer.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/SOActor.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MusicManager.h"
#include "world/Stage.h"
#include "world/StageParticles.h"
#include "cv/UnsetHook.h"

namespace
{
// A director record with the actor layer's player logic inside.
class LinkedPlayer : public Player
{
  public:
    LinkedPlayer(const char* file, const Color& colour) : Player(file, colour), logic(0) {}

    bool Spawn(Stage* stage) override
    {
        if (stage == nullptr)
        {
            return false;
        }
        logic.index = GetIndex();
        logic.colour = colour;
        if (!logic.characterFile.Equals(characterFile.CStr()))
        {
            logic.SetCharacter(characterFile.CStr());
        }
        // The logic gives its own perk list to the new actor again.
        logic.Spawn(stage);
        SetActor(logic.GetActor(false));
        return GetActor() != nullptr;
    }

    // The director's per-frame player step (regeneration, the mech); no override keyword so that this
    // also builds against a director record without it. The record's riding flag follows the logic, so
    // the camera and the director's lookups see the actor the player steers.
    void Update(Stage* stage, float dt)
    {
        logic.Update(stage, dt);
        SetRidingMech(logic.IsRidingMech());
    }

    // The perks live in the logic only: the chosen gadgets, the start perks and the scripts' perks reach the
    // actor there, and the offers, the missions and the level's results read that one list.
    void AddPerk(const char* id) override
    {
        if (id != nullptr && id[0] != '\0')
        {
            logic.AddPerk(id, true, true);
        }
    }
    const Array<String>& GetPerks() const override { return logic.perkIds; }
    void ClearPerks() override
    {
        Player::ClearPerks();
        logic.ClearPerks();
    }

    actors::Player logic;
};

Player* CreatePlayer(const char* file, const Color& colour)
{
    return new LinkedPlayer(file, colour);
}

// The player whose own actor, or ridden mech, it is, by the logic's own state (the director's riding
// flag follows it only once per frame).
actors::Player* LogicOfActor(SOActor* actor)
{
    GameDirector& director = GameDirector::Get();
    for (int i = 0; actor != nullptr && i < director.GetNumberOfPlayers(); ++i)
    {
        actors::Player* logic = Rules_GetPlayerLogic(director.GetPlayer(i));
        if (logic != nullptr && (logic->GetActor(false) == actor || logic->GetActor(true) == actor))
        {
            return logic;
        }
    }
    return nullptr;
}

SOActor* MechActor(void*)
{
    Player* first = GameDirector::Get().GetPlayer(0);
    return first != nullptr ? first->GetMech() : nullptr;
}
} // namespace

actors::Player* Rules_GetPlayerLogic(Player* player)
{
    LinkedPlayer* linked = dynamic_cast<LinkedPlayer*>(player);
    return linked != nullptr ? &linked->logic : nullptr;
}

void Rules_InstallPlayerServices()
{
    DirectorServices& director = GameDirector::Get().Services();
    if (director.CreatePlayer == nullptr)
    {
        director.CreatePlayer = CreatePlayer;
    }

    // Other parts of the rules (the mech) fill their own members of the same table.
    PlayerServices services = Actors_GetPlayerServices();
    services.areAbilitiesDisabled = [](void*)
    { return GameDirector::Get().GetLevelParameters().abilityLocked; };
    services.isTeleportDisabled = [](void*)
    { return GameDirector::Get().GetLevelParameters().teleportLocked; };
    services.isMechDisabled = [](void*) { return GameDirector::Get().GetLevelParameters().mechDisabled; };
    services.hasLevelEnded = [](void*) { return GameDirector::Get().GetLevelState().ended; };
    services.getGameMode = [](void*) { return (int32_t)GameDirector::Get().GetLevelParameters().gameType; };
    services.isBatteryLevel = [](void*)
    {
        DirectorServices& s = GameDirector::Get().Services();
        return CV_HookSet(s.IsBatteryLevel, "DirectorServices.IsBatteryLevel") && s.IsBatteryLevel();
    };
    services.getNumberOfPlayers = [](void*) { return (int32_t)GameDirector::Get().GetNumberOfPlayers(); };
    services.findPlayerByActor = [](SOActor* actor, void*) { return LogicOfActor(actor); };
    services.getEnergyCount = [](void*) { return GameDirector::Get().GetLevelState().batteries; };
    services.setPlayerTeleported = [](void*) { GameDirector::Get().GetLevelState().playerTeleported = true; };
    // The players' rings thicken against the level's camera distance (the player's option), not a fixed one.
    services.getCameraDistance = [](void*) { return GameDirector::Get().GetCamera().GetCameraDistance(); };
    services.addImpactToEnemies = [](SOActor* source, float radius, void*)
    { GameDirector::Get().AddImpactToEnemies(source, radius); };
    // The player's and the mech's effects go into the stage's shared particle system.
    services.getStageParticles = [](Stage* stage, void*) { return Stage_GetParticleSystem(stage); };
    if (services.getMechActor == nullptr)
    {
        services.getMechActor = MechActor;
    }
    services.playMusicCategory = [](const char* category, void*)
    { MusicManager::Get().PlayCategory(category); };
    // The HUD's own hooks are looked up on each call: the Stage screen fills them after start-up.
    services.updateHudLayout = [](void*)
    {
        DirectorHudHooks& hud = GameDirector::Get().HudHooks();
        if (CV_HookSet(hud.UpdateLayout, "DirectorHudHooks.UpdateLayout"))
        {
            hud.UpdateLayout();
        }
    };
    services.dropSupplies = [](int32_t count, void*)
    { GameDirector::Get().GetSupplyManager().DropSupplies(count); };
    Actors_SetPlayerServices(&services);
    // No input manager fills the players' input yet: the engine's keys, mouse and pads stand in.
    Actors_InstallDefaultPlayerInput();

    // The brains change the weapon and ability of the player an actor belongs to.
    ActorRulesHooks hooks = Actors_GetRulesHooks();
    if (hooks.setPlayerWeapon == nullptr)
    {
        hooks.setPlayerWeapon = [](SOActor* actor, ActorType* weapon, void*)
        {
            if (actors::Player* player = LogicOfActor(actor))
            {
                player->SetWeapon(weapon);
            }
        };
    }
    if (hooks.setPlayerAbility == nullptr)
    {
        hooks.setPlayerAbility = [](SOActor* actor, const char* ability, void*)
        {
            if (actors::Player* player = LogicOfActor(actor))
            {
                player->SetAbility(ability);
            }
        };
    }
    Actors_SetRulesHooks(&hooks);
}
