// The players of the running game, their spawning, the shared experience with its level curve and the
// level rewards, and the energy kept on actors.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "framework/EmberlineCore.h"
#include "cv/Core.h"
#include "cv/FeatureManager.h"
#include "framework/FrameworkHooks.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "actors/brains/Player.h"
#include "cv/UnsetHook.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "ui/input/InputManager.h"
#include "ui/input/VirtualControls.h"
#include "world/Stage.h"
#include "world/StageMessage.h"
#include "options/GameOptions.h"

namespace
{
// Levels beyond this are not representable as a shown level number.
constexpr float kLevelCap = 1000000000.0f;
} // namespace

// Hands the result of the service to SetActor even when it is null, so a failed spawn does not
// leave the stored actor as it was. Without a stage or a service it returns false earlier and the
// stored actor stays untouched.
bool Player::Spawn(Stage* stage)
{
    DirectorServices& services = GameDirector::Get().Services();
    if (stage == nullptr || services.SpawnPlayerActor == nullptr)
    {
        return false;
    }
    SOActor* spawned = services.SpawnPlayerActor(stage, this);
    SetActor(spawned);
    return spawned != nullptr;
}

// Null and empty ids are dropped here, which lets SpawnPlayers pass on whatever the perk draw
// returns. Duplicates are not looked for.
void Player::AddPerk(const char* id)
{
    if (id != nullptr && id[0] != '\0')
    {
        perks.Add(String(id));
    }
}

// Joins the ids with semicolons and no trailing one: "a" and "b" give "a;b", a single perk gives
// its bare id and an empty list gives an empty string.
String Player::GetPerksString() const
{
    const Array<String>& held = GetPerks();
    String text;
    for (int i = 0; i < held.Count(); ++i)
    {
        text = i == 0 ? held[i] : String::Format("%s;%s", text.CStr(), held[i].CStr());
    }
    return text;
}

SOActor* GameDirector::GetPlayerActor(int index, bool preferMech) const
{
    Player* player = GetPlayer(index);
    return player != nullptr ? player->GetActor(preferMech) : nullptr;
}

// Compares against what GetMechOrOwnActor reports at this moment and returns the first match, or
// -1. The null test comes first because a player without an actor would otherwise match a null
// argument.
int GameDirector::GetPlayerIndexOfActor(const SOActor* actor) const
{
    if (actor == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < players.Count(); ++i)
    {
        if (players[i]->GetMechOrOwnActor() == actor)
        {
            return i;
        }
    }
    return -1;
}

// A player without an actor counts as not living, and a rider is judged by the actor that
// GetMechOrOwnActor returns.
int GameDirector::CountLivingPlayers() const
{
    int count = 0;
    for (Player* player : players)
    {
        SOActor* actor = player->GetMechOrOwnActor();
        count += actor != nullptr && actor->IsAlive() ? 1 : 0;
    }
    return count;
}

// The order matters: bodies first, then perks, then the mech, because the mech is set up for
// player 0 and receives the perks he already holds. True means that a stage was given, not that
// every player got an actor.
bool GameDirector::SpawnPlayers(Stage* target)
{
    if (target == nullptr)
    {
        CV_Core_Log(CV_LOG_WARNING, "GameDirector: players cannot spawn without a stage.");
        return false;
    }
    for (Player* player : players)
    {
        // A failed spawn is only logged. The player stays in the list and the others still get
        // their turn, so later code has to expect players without an actor.
        if (!player->Spawn(target))
        {
            CV_Core_Log(CV_LOG_WARNING, "GameDirector: player %d has no actor on the stage.",
                        player->GetIndex());
        }
    }
    int startPerks = CV_HookSet(services.GetStartPerkCount, "DirectorServices.GetStartPerkCount")
                         ? services.GetStartPerkCount()
                         : 0;
    // Each draw gives the same perk to every player, so three start perks mean three draws and not
    // three per player. An unset draw hook ends the loop before the first draw.
    for (int i = 0; i < startPerks && CV_HookSet(services.DrawRandomPerk, "DirectorServices.DrawRandomPerk");
         ++i)
    {
        // Drawn even without players, so the random sequence stays the same.
        String id = services.DrawRandomPerk();
        for (Player* player : players)
        {
            player->AddPerk(id.CStr());
        }
    }
    // The steps below read players[0], so an empty list has to leave here. It still counts as
    // success.
    if (players.Count() == 0)
    {
        return true;
    }
    Player* first = players[0];
    // Remembers who built the mech. Only a mech made by the director's own manager is charged and
    // mounted through that manager further down; one from the service gets neither step here.
    bool ownMech = services.SetupMech == nullptr;
    SOActor* mech = ownMech ? mechManager.Setup(target, first) : services.SetupMech(target, first);
    // Any player may climb into the level's one mech; each record knows it, so the mech answers for whoever
    // rides it (his hits, kills, pick-ups and the camera).
    for (Player* player : players)
    {
        player->SetMech(mech);
    }
    if (mech != nullptr)
    {
        // The mech carries player 0's perk upgrades.
        for (const String& id : first->GetPerks())
        {
            StageMessage message;
            message.command = g_commandWordIds.ids[CW_ADD_PERK_UPGRADE];
            message.text = id;
            message.flag = true;
            target->SendMessage(mech, message);
        }
    }
    // In these excluded levels the mech still exists, is known to every player and has its perks,
    // but player 0 is not put into it at the start.
    if (mech != nullptr && !parameters.mechDisabled && !target->testingFromEditor &&
        !parameters.tutorialLevel)
    {
        first->SetRidingMech(true);
        if (ownMech)
        {
            // Charged without a notice and ridden from the start, without a mission report.
            mechManager.SetEnergy(false, mechManager.GetMaxEnergy());
            // The player's own logic does the mounting when there is one. Otherwise the manager is
            // told directly, with 0 as the index of the first player.
            if (actors::Player* logic = Rules_GetPlayerLogic(first))
            {
                logic->MountMech(false);
            }
            else
            {
                mechManager.Mount(0, false);
            }
        }
        if (mech->IsLive())
        {
            // The angle is half pi, a quarter turn in radians.
            target->SetObjectAngle(mech, 1.5707964f);
        }
        if (CV_HookSet(services.PlayActorAnimation, "DirectorServices.PlayActorAnimation"))
        {
            services.PlayActorAnimation(first->GetMechOrOwnActor(), "touchdown");
        }
        // By the rules of TimeDilation::Advance this eases down to 0.7 during the first 0.4, holds
        // it until 1.0 remains, which is at 0.5, and then eases back to full speed.
        AddTimeDilation("Touchdown", false, 1.5f, 0.7f);
    }
    return true;
}

// The missions hear of every item, whoever took it. The statistics count it only for a player
// whose current actor is the collector, and the loop stops after four players, so a fifth would
// not be counted.
void GameDirector::OnItemCollected(SOActor* collector, SOActor* pickup, int itemType)
{
    if (CV_HookSet(services.MissionsItemCollected, "DirectorServices.MissionsItemCollected"))
    {
        services.MissionsItemCollected(pickup, itemType);
    }
    for (int i = 0; i < players.Count() && i < 4; ++i)
    {
        if (collector != nullptr && players[i]->GetMechOrOwnActor() == collector)
        {
            levelState.playerStats[i].itemsCollected++;
        }
    }
}

float GameDirector::XPToLevel(float xp) const
{
    // Negative or broken totals are no experience at all; a power of a negative number has no value.
    if (!(xp > 0.0f))
    {
        // The negated comparison also catches NaN, for which every ordering comparison is false.
        return 0.0f;
    }
    float x = xp * 0.001f;
    float level;
    // Outside survival this one power covers all totals. In survival the curve gets flatter in
    // three further pieces, so high levels cost more.
    if (!parameters.survival || xp < 35000.0f)
    {
        level = powf(x, 0.5714286f);
    }
    else if (xp < 60000.0f)
    {
        // The added constant joins this piece to the one before. At 35000 both give about 7.63, so
        // the level does not jump at the border. Changing an exponent or a border means working
        // out the constants again.
        level = powf(x, 0.44444445f) + 2.770781830587789f;
    }
    else if (xp < 1000000.0f)
    {
        // At 60000 this piece and the one before both give about 8.94.
        level = cbrtf(x) + 5.02597492815006f;
    }
    else
    {
        // At 1000000 both pieces give about 15.03 (10 + 5.03 and 3.98 + 11.04).
        level = powf(x, 0.2f) + 11.044903826881754f;
    }
    // Keeps the later conversions to int in range. The largest total AddXP stores, 3.0e38, would
    // otherwise give a level of about 10 to the power 20 outside survival.
    return level < kLevelCap ? level : kLevelCap;
}

// Adding a half before rounding yields the whole part plus one: 0.0 becomes 0.5 and rounds to 1,
// 0.99 still gives 1, and 1.0 becomes 1.5 and gives 2. This is the same number AddXP reports to
// the missions.
int GameDirector::GetLevel() const
{
    return (int)roundf(XPToLevel(experience) + 0.5f);
}

// Compares whole levels reached with those already acknowledged. A level of 3.4 with 1
// acknowledged leaves 2 pending; a negative difference gives 0.
int GameDirector::GetPendingLevelUps() const
{
    float pending = floorf(XPToLevel(experience)) - acknowledgedLevel;
    return pending > 0.0f ? (int)pending : 0;
}

// Scales the amount, adds it to the shared total and compares the level before and after to find a
// level-up. Amounts that are not finite are refused, since a single NaN would spoil the total for
// good.
void GameDirector::AddXP(float amount)
{
    if (parameters.tutorialLevel || levelState.lost || !std::isfinite(amount))
    {
        return;
    }
    // A gain of 100 counts as 80 on difficulty 0 and 85.7 on difficulty 1. Other difficulties take
    // it in full.
    if (parameters.difficulty == 0)
    {
        amount *= 0.8f;
    }
    else if (parameters.difficulty == 1)
    {
        amount *= 0.857f;
    }
    float multiplier = 1.0f;
    for (Player* player : players)
    {
        // Bonuses are added and not multiplied: players with 1.2 and 1.1 give 1.3 together.
        // Without players the multiplier stays 1.
        multiplier += GetModifierMultiplier("xp_increase", player->GetMechOrOwnActor(), true) - 1.0f;
    }
    float oldLevel = XPToLevel(experience);
    experience += amount * multiplier;
    if (!std::isfinite(experience))
    {
        // A sum that overflows is pinned just below the largest float, so the level curve still
        // gets a usable number.
        experience = 3.0e38f;
    }
    // The missions receive the new total as the score, not the amount gained.
    if (parameters.survival && CV_HookSet(services.MissionsScore, "DirectorServices.MissionsScore"))
    {
        services.MissionsScore(experience);
    }
    float newLevel = XPToLevel(experience);
    // Only crossing a whole level counts, and one large gain runs this block once. Going from 0.9
    // to 3.2 plays the effects a single time and reports level 4.
    if (floorf(newLevel) > floorf(oldLevel))
    {
        if (CV_HookSet(services.MissionsCharacterLevel, "DirectorServices.MissionsCharacterLevel"))
        {
            services.MissionsCharacterLevel((int)floorf(newLevel) + 1);
        }
        Profile* profile = ProfileManager::Get().GetActiveProfile();
        const char* show = profile != nullptr ? profile->GetValue("UI_HINTS", "xp_overlay", "show") : nullptr;
        // A profile that has no stored value yet counts as wanting the hint. The "0" written below
        // makes it appear once per profile.
        if (profile != nullptr && (show == nullptr || strcmp(show, "1") == 0))
        {
            EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
            if (CV_HookSet(screens.PushScreen, "EmberlineScreenHooks.PushScreen"))
            {
                screens.PushScreen("TutorialOverlay", 0);
            }
            if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
            {
                screens.SendScreenMessage("TutorialOverlay", "TUTORIAL", "XP");
            }
            // The amount 0 brings the game to a standstill under the overlay, easing in and out.
            // The entry still runs out because UpdateTimeDilation counts it down with the unscaled
            // frame time.
            AddTimeDilation("TutorialOverlay_XP", false, 4.0f, 0.0f);
            profile->SetValue("UI_HINTS", "xp_overlay", "show", "0");
        }
        if (CV_HookSet(services.ShowLevelUpEffect, "DirectorServices.ShowLevelUpEffect"))
        {
            services.ShowLevelUpEffect(stage);
        }
        for (Player* player : players)
        {
            SOActor* actor = player->GetMechOrOwnActor();
            if (actor != nullptr && actor->IsAlive() &&
                CV_HookSet(services.PlayActorAnimation, "DirectorServices.PlayActorAnimation"))
            {
                services.PlayActorAnimation(actor, "level_up");
            }
        }
    }
    // Refreshed after every accepted gain, not only on a level-up.
    if (CV_HookSet(services.UpdateLevelUpDisplay, "DirectorServices.UpdateLevelUpDisplay"))
    {
        services.UpdateLevelUpDisplay();
    }
}

// Moves one level per call, so several pending level-ups are worked off one by one. The value
// stops at the level actually reached: at level 2.4 it goes from 0 to 1 to 2.
void GameDirector::AcknowledgeLevel()
{
    float level = XPToLevel(experience);
    acknowledgedLevel = acknowledgedLevel + 1.0f < level ? acknowledgedLevel + 1.0f : level;
    if (CV_HookSet(services.UpdateLevelUpDisplay, "DirectorServices.UpdateLevelUpDisplay"))
    {
        services.UpdateLevelUpDisplay();
    }
}

// Only makes the offer. The acknowledged level is left alone here, so the level-up stays pending
// until AcknowledgeLevel is called.
void GameDirector::OnLevelUpCommand()
{
    if (GetFeatureManager().ProductFeatureExists("AUTOMATIC_PERKS"))
    {
        return;
    }
    if (floorf(XPToLevel(experience)) > acknowledgedLevel &&
        CV_HookSet(services.OfferLevelUpChoice, "DirectorServices.OfferLevelUpChoice"))
    {
        services.OfferLevelUpChoice();
    }
    if (CV_HookSet(services.UpdateLevelUpDisplay, "DirectorServices.UpdateLevelUpDisplay"))
    {
        services.UpdateLevelUpDisplay();
    }
}

// The position in the player list is also the index for the key bindings. Players whose actor is
// not alive are passed over, so their key does nothing.
bool GameDirector::IsLevelUpKey(int code) const
{
    InputManager& input = GetInputManager();
    for (int i = 0; i < players.Count(); ++i)
    {
        if (players[i]->IsActorAlive() && input.IsCodeBoundToAction(i, INPUT_ACTION_LEVEL_UP, code))
        {
            return true;
        }
    }
    return false;
}

// Energy is held as a value named "energy" on the actor's root owner, with 0 as the fallback. The
// three energy methods have to use the same name to meet on the same value.
float GameDirector::GetEnergy(SOActor* actor)
{
    return GetRootOwnerFloat(actor, "energy", 0.0f);
}

void GameDirector::ChangeEnergy(SOActor* actor, float delta, float minimum, float maximum)
{
    ChangeRootOwnerFloat(actor, "energy", delta, minimum, maximum);
}

void GameDirector::SetEnergy(SOActor* actor, float value)
{
    SetRootOwnerFloat(actor, "energy", value);
}

// The count is stored as text in the active profile under the name of the actor type. A stored "7"
// becomes "8", and a missing or non-numeric entry becomes "1".
void GameDirector::CountSupplyCollected(SOActor* pickup)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    if (profile == nullptr || pickup == nullptr || pickup->GetActorType() == nullptr)
    {
        return;
    }
    const char* type = pickup->GetActorType()->GetName();
    const char* stored = profile->GetValue("SUPPLIES", type, "collected");
    int count = stored != nullptr ? atoi(stored) + 1 : 1;
    profile->SetValueFormat("SUPPLIES", type, "collected", "%d", count);
}

// Removes weapon pick-ups that are worse than the weakest weapon in use. With players on ranks 3
// and 5, pick-ups of rank 0 to 2 go, while rank 3 stays.
void GameDirector::RemoveObsoleteWeaponPickups()
{
    if (stage == nullptr || !CV_HookSet(services.GetLootRank, "DirectorServices.GetLootRank"))
    {
        return;
    }
    int lowest = -1;
    for (Player* player : players)
    {
        int rank = services.GetLootRank(player->currentWeapon.CStr());
        // A negative rank stands for an unknown weapon and does not take part in the minimum. If
        // no player's weapon has a known rank, nothing is removed.
        if (rank >= 0 && (lowest < 0 || rank < lowest))
        {
            lowest = rank;
        }
    }
    if (lowest < 0)
    {
        return;
    }
    for (int i = 0; i < stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
        if (actor == nullptr || actor->GetActorType() == nullptr || actor->HasFlags(ACTOR_FLAG_PROP) ||
            !actor->tags.Test((uint32_t)GetTagId(TAG_COLLECTIBLE)) ||
            !actor->tags.Test((uint32_t)GetTagId(TAG_WEAPON)) ||
            actor->tags.Test((uint32_t)GetTagId(TAG_EPIC)))
        {
            continue;
        }
        // A pick-up without a known rank is not known to be worse.
        int rank = services.GetLootRank(actor->GetActorType()->GetName());
        if (rank >= 0 && rank < lowest)
        {
            stage->SendCommand(actor, g_commandWordIds.ids[CW_SELF_DESTRUCT]);
        }
    }
}

void GameDirector::ApplyInputSettings()
{
    GetInputManager().LoadSettings();
}

// Resets the positions and the control state first and then lays the options on top, so it can be
// called again after an option changes.
void GameDirector::ApplyVirtualControlSettings()
{
    VirtualControls& controls = GetVirtualControls();
    controls.ResetControlPositions();
    controls.Reset();
    controls.SetMovableSticks(GameOptions::MoveVirtualSticks());
    // Only remembered here; DrawHUD combines it with touch input and the top screen to decide
    // whether the controls appear.
    showVirtualControls = GameOptions::ShowVirtualControls();
    controls.SetControlEnabled("RELOAD", GameOptions::WeaponLock());
    const bool teleport = GameOptions::VirtualTeleportButton();
    controls.SetControlEnabled("TELEPORT", teleport);
    // Teleport is reached in exactly one way, by its own button or by a double click on MOVE. The
    // ability below follows the same pattern with AIM.
    controls.SetControlDoubleClickEnabled("MOVE", !teleport);
    const bool ability = GameOptions::VirtualAbilityButton();
    controls.SetControlEnabled("ABILITY", ability);
    controls.SetControlDoubleClickEnabled("AIM", !ability);
    controls.SetControlEnabled("USE", false);
    // Leaves the controls hidden. DrawHUD shows them again once play on a touch device calls for
    // it.
    controls.SetVisible(false, false);
    InputManager& input = GetInputManager();
    input.SetButtonScale(input.GetButtonScale());
}
