/*
 * Lets items lie in the level and lets players draw them in and collect them. One behaviour sits
 * on the item, where it holds type and value, sets the tooltip and turns the item. The other sits
 * on the collector, where it regularly looks for items, keeps handles to those it may take, pulls
 * them closer and applies them at short range. Actors_FindCollectible links the two by reaching
 * the item's behaviour from its actor. The gravity flag is shared between collectors: an item
 * being pulled has it cleared, and others pass it over.
 */
#include "actors/behaviors/AIBehaviorCollectible.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "actors/behaviors/BehaviorServices.h"
#include "actors/brains/BrainSupport.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorPerks.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/AIParameters.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "world/Stage.h"
#include "world/StageServices.h"
#include "cv/UnsetHook.h"
#include "options/GameOptions.h"

namespace
{
// The order is fixed: index plus one is the CollectibleType value, so WEAPON at index 2 is 3. A
// new word needs the matching enum value and a higher count in both conversion functions.
const char* const kTypeWords[] = {"HEALTH",  "MECH_PART", "WEAPON",  "POWERUP", "PERK",
                                  "ABILITY", "OBJECTIVE", "CRYSTAL", "ENERGY"};
constexpr float kPi = 3.14159265358979f;

void SetTooltip(SOActor* actor, const char* text)
{
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    if (CV_HookSet(services.addTooltip, "ActorBehaviorServices.addTooltip"))
    {
        services.addTooltip(actor, text, 17, 1.0f, services.user);
    }
}

actors::Player* PlayerOf(SOActor* actor)
{
    return actor != nullptr ? PlayerRules_FindPlayerByActor(actor) : nullptr;
}

bool IsLiveWithHitPoints(const SOActor* actor)
{
    return actor != nullptr && actor->IsLive() && actor->GetHitPoints() > 0.0f;
}

// A pick-up already collected stays on the stage while it dies; it must not be applied again.
bool IsTakeable(const SOActor* pickup)
{
    return IsLiveWithHitPoints(pickup) && !pickup->IsDying();
}

// Height is left out, so an item above or below the collector counts as near when it is close on
// the plane.
float DistanceXY(const SOActor* a, const SOActor* b)
{
    float dx = a->transform.worldPosition.x - b->transform.worldPosition.x;
    float dy = a->transform.worldPosition.y - b->transform.worldPosition.y;
    return sqrtf(dx * dx + dy * dy);
}

// The start point is worked out here, while the item still stands in its place; CollectNearby
// kills it right after ApplyPickup.
void FlyIcon(SOActor* collector, SOActor* pickup, cv_bitmap_t* bitmap, const char* anchor, float duration,
             float endScale, uint16_t command)
{
    BehaviorFlyingIcon icon;
    Stage* stage = Actors_GetStage(pickup);
    Vector3 screen = stage != nullptr ? stage->WorldToScreen(pickup->transform.worldPosition) : Vector3();
    icon.actor = collector;
    icon.command = command;
    icon.startX = screen.x;
    icon.startY = screen.y;
    icon.anchor = anchor;
    icon.bitmap = bitmap;
    icon.duration = duration;
    icon.startScale = 1.0f;
    icon.endScale = endScale;
    BehaviorRules_AddFlyingIcon(icon);
}

// The HUD anchor of a player's slot: "player_%d_<slot>".
const char* PlayerSlot(char* buffer, size_t size, const actors::Player* player, const char* slot)
{
    // The result is the caller's buffer and lives no longer than that. Index 1 with the slot
    // weapon gives player_1_weapon; a null player counts as index 0.
    snprintf(buffer, size, "player_%d_%s", player != nullptr ? player->GetIndex() : 0, slot);
    return buffer;
}

// The overlay shows once per hint of the active profile.
void ShowTutorial(const char* hint, const char* kind, const char* dilationName)
{
    const char* show = Options_GetProfileValue("UI_HINTS", hint, "show");
    // A hint without a stored value counts as not yet shown, and a stored value other than 1
    // suppresses it. The 0 written at the end keeps it from coming back.
    if (show != nullptr && strcmp(show, "1") != 0)
    {
        return;
    }
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    if (CV_HookSet(services.showTutorial, "ActorBehaviorServices.showTutorial"))
    {
        services.showTutorial(kind, dilationName, services.user);
    }
    Options_SetProfileValue("UI_HINTS", hint, "show", "0");
}

// The format needs exactly one %s and must come from code, not from data. Null text becomes empty,
// and snprintf cuts a line beyond 1099 characters.
void PlayEvent(const char* format, const char* text)
{
    char line[1100];
    snprintf(line, sizeof(line), format, text != nullptr ? text : "");
    BehaviorRules_AddPlayEvent(line);
}

cv_bitmap_t* ParameterBitmap(const AIBehavior* behavior, const char* name)
{
    KeyValueBitmap* value = behavior->parameters.GetKeyValueBitmap(name);
    return value != nullptr ? value->value : nullptr;
}
} // namespace

// Matching is exact and case-sensitive. Null or unknown text gives COLLECTIBLE_NONE, which
// CanCollect refuses through its default case.
CollectibleType CollectibleTypeFromString(const char* text)
{
    if (text == nullptr)
    {
        return COLLECTIBLE_NONE;
    }
    for (int i = 0; i < 9; ++i)
    {
        if (strcmp(text, kTypeWords[i]) == 0)
        {
            return (CollectibleType)(i + 1);
        }
    }
    return COLLECTIBLE_NONE;
}

const char* CollectibleTypeToString(int32_t type)
{
    return type >= 1 && type <= 9 ? kTypeWords[type - 1] : "";
}

// Looks for the name first and then checks the class, so the result is null both for an actor
// without such a behaviour and for one whose behaviour of that name has another class.
AIBehaviorCollectible* Actors_FindCollectible(SOActor* actor)
{
    if (actor == nullptr)
    {
        return nullptr;
    }
    for (AIBehavior* behavior : actor->GetBehaviors())
    {
        if (behavior != nullptr && strcmp(behavior->name.CStr(), "Collectible") == 0)
        {
            return dynamic_cast<AIBehaviorCollectible*>(behavior);
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Collectible.

void AIBehaviorCollectible::Reset()
{
    // The word is turned into a type here and not on each use, so collectible_type must be in the
    // parameters before Reset runs.
    type = CollectibleTypeFromString(parameters.GetString("collectible_type", nullptr));
}

void AIBehaviorCollectible::DeclareParameters()
{
    DeclareParameterString(&parameters, "display_name", "");
    DeclareParameterString(&parameters, "collectible_type", "");
    DeclareParameterFloat(&parameters, "value_float", 0.0f);
    DeclareParameterString(&parameters, "value_string", "");
    DeclareParameterInteger(&parameters, "value_integer", 0);
    DeclareParameterBoolean(&parameters, "value_boolean", false);
    // A flying_bitmap that is already there is kept, and only a missing one gets the default. The
    // persistent flag below is set in both cases.
    if (parameters.GetKeyValue("flying_bitmap") == nullptr)
    {
        parameters.Add("flying_bitmap", KEY_VALUE_TYPE_BITMAP, "ui/gfx/battery.png");
    }
    if (KeyValue* bitmap = parameters.GetKeyValue("flying_bitmap"); bitmap != nullptr)
    {
        bitmap->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    }
}

// The tooltip from display_name comes first, because the perk command sent after it makes
// OnMessage replace that tooltip with the perk's label. A prop gets no tooltip, and OnMessage
// ignores the perk command for it.
void AIBehaviorCollectible::OnGameStart(SOActor* actor)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    bool prop = actor->HasFlags(ACTOR_FLAG_PROP);
    if (!prop)
    {
        String name = BehaviorRules_Translate(parameters.GetString("display_name", ""));
        if (Actors_HasTag(actor, "EPIC"))
        {
            String epic = BehaviorRules_Translate("EPIC");
            String text;
            text.AssignFormat("%s %s", epic.CStr(), name.CStr());
            SetTooltip(actor, text.CStr());
        }
        else
        {
            SetTooltip(actor, name.CStr());
        }
    }
    const char* perk = actor->keyValues.GetString("collectible_value_string", nullptr);
    if (perk != nullptr && perk[0] != '\0')
    {
        Actors_SendWord(actor, g_commandWords.add_perk_upgrade, perk, false);
    }
    if (prop)
    {
        actor->StopAnimation("on_ground", 0.0f);
    }
}

void AIBehaviorCollectible::Update(SOActor* actor, float dt)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr || actor->HasFlags(ACTOR_FLAG_PROP))
    {
        return;
    }
    if (type == COLLECTIBLE_WEAPON)
    {
        // Lies on its side and rocks.
        actor->transform.angles.x = 1.5707964f;
        stage->SetObjectScale(actor, 1.5f);
        // The angle is computed from age and not added up, so it swings between -0.5 and 0.5
        // radians whatever the frame time.
        stage->SetObjectAngle(actor, 0.5f * cosf(2.0f * actor->age));
        return;
    }
    // A quarter turn per unit of dt: a dt of 0.02 adds about 0.031 radians.
    stage->SetObjectAngle(actor, actor->transform.angles.z + dt * kPi / 2.0f);
}

void AIBehaviorCollectible::OnMessage(SOActor* actor, const StageMessage& message)
{
    if (actor == nullptr || message.command == 0)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    if (message.command == w.add_perk_upgrade)
    {
        if (actor->HasFlags(ACTOR_FLAG_PROP))
        {
            return;
        }
        PerkDefinition* perk = ActorRules_FindPerk(message.text.CStr(), 0);
        if (perk == nullptr)
        {
            return;
        }
        // Stores the id of the perk that was found. CanCollect turns down a perk item while this
        // value is empty, and ApplyPickup later hands it to the players.
        parameters.SetString("value_string", perk->id.CStr());
        const ActorBehaviorServices& services = Actors_GetBehaviorServices();
        const char* metaName = CV_HookSet(services.getPerkName, "ActorBehaviorServices.getPerkName")
                                   ? services.getPerkName(perk->id.CStr(), services.user)
                                   : nullptr;
        String name = BehaviorRules_Translate(metaName != nullptr ? metaName : perk->id.CStr());
        // The translated pattern is data: its "%s" is filled by hand rather than handed to printf.
        String format = BehaviorRules_Translate("Perk: %s");
        const char* slot = strstr(format.CStr(), "%s");
        String label;
        if (slot != nullptr)
        {
            // Joins the text before the slot, the name and the text after it, where the 2 skips
            // the slot itself: with the name Haste, "Perk: %s" becomes "Perk: Haste". A
            // translation without a slot is used as it is, without the name.
            label = String(format.CStr(), (int)(slot - format.CStr()));
            label.AppendFormat("%s%s", name.CStr(), slot + 2);
        }
        else
        {
            label = format;
        }
        parameters.SetString("display_name", label.CStr());
        SetTooltip(actor, label.CStr());
        return;
    }
    if (message.command == w.self_destruct)
    {
        const char* typeName = actor->GetActorType() != nullptr ? actor->GetActorType()->GetName() : "";
        // Keeps what follows the last slash: items/medkit is reported as medkit, and a name
        // without a slash in full. A name of more than 1022 characters is reported as empty.
        const char* slash = strrchr(typeName, '/');
        const char* part = slash != nullptr ? slash + 1 : typeName;
        if (strlen(typeName) > 1022)
        {
            part = "";
        }
        char line[1100];
        snprintf(line, sizeof(line), "NotCollected:%s:%s", CollectibleTypeToString(type), part);
        BehaviorRules_AddPlayEvent(line);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Collector.

void AIBehaviorCollector::Reset()
{
    held.Empty();
    lastQueryTime = 0;
}

void AIBehaviorCollector::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "collect_radius", 100.0f);
}

// Works in two passes: the first adds new items to held, the second pulls, collects or drops each
// held item. An item added in the first is handled by the second in the same call, so one beyond
// pull range is dropped again at once.
void AIBehaviorCollector::Update(SOActor* actor, float dt)
{
    (void)dt;
    Stage* stage = Actors_GetStage(actor);
    if (!IsLiveWithHitPoints(actor) || stage == nullptr)
    {
        return;
    }
    int64_t now = stage->GetTime();
    // The sum is done in 64 bits, so adding 50 cannot overflow the 32-bit lastQueryTime. Inside
    // this window the pull is skipped too, and held items get no new velocity.
    if (now < (int64_t)lastQueryTime + 50)
    {
        return;
    }
    lastQueryTime = (int32_t)now;
    float radius = parameters.GetFloat("collect_radius", 100.0f);
    const Vector3& at = actor->transform.worldPosition;
    StageObject** found = stage->AcquireQueryBuffer();
    // The search reaches beyond the widest pull, since RateCollectible gives at most 1.2: with the
    // default radius of 100 it covers 300, while the pull ends at 120.
    int count = stage->QueryActorsInRadius(found, at.x, at.y, 3.0f * radius);
    // Copied: the checks below query the stage again.
    Array<SOActor*> candidates;
    for (int i = 0; i < count; ++i)
    {
        SOActor* candidate = SOActor_From(found[i]);
        if (candidate != nullptr && candidate != actor)
        {
            candidates.Add(candidate);
        }
    }
    for (SOActor* candidate : candidates)
    {
        if (!IsTakeable(candidate) || !Actors_HasTag(candidate, "COLLECTIBLE") ||
            !candidate->HasFlags(ACTOR_FLAG_AFFECTED_BY_GRAVITY))
        {
            continue;
        }
        bool already = false;
        for (const ActorHandle& handle : held)
        {
            already = already || handle.Get() == candidate;
        }
        if (!already && CanCollect(actor, candidate))
        {
            held.Add(ActorHandle(candidate));
        }
    }
    for (int i = 0; i < held.Count();)
    {
        SOActor* pickup = SOActor_From(held[i].Get());
        if (!IsTakeable(pickup))
        {
            // The index stays where it is after a removal, because the rest of the list has closed
            // up and the next handle now sits here.
            held.RemoveAt(i);
            continue;
        }
        if (!CollectNearby(actor, pickup))
        {
            pickup->SetFlags(pickup->GetFlags() | ACTOR_FLAG_AFFECTED_BY_GRAVITY);
            held.RemoveAt(i);
            continue;
        }
        ++i;
    }
}

void AIBehaviorCollector::OnMessage(SOActor* actor, const StageMessage& message)
{
    (void)actor;
    if (message.command != 0 &&
        (message.command == g_commandWords.death_start || message.command == g_commandWords.disable))
    {
        // Without this release the items would stay without gravity, and other collectors pass
        // over such items.
        ReleaseCollected();
    }
}

void AIBehaviorCollector::ReleaseCollected()
{
    for (const ActorHandle& handle : held)
    {
        SOActor* pickup = SOActor_From(handle.Get());
        if (IsLiveWithHitPoints(pickup))
        {
            pickup->SetFlags(pickup->GetFlags() | ACTOR_FLAG_AFFECTED_BY_GRAVITY);
            pickup->velocity = Vector3();
        }
    }
    held.Empty();
}

// Asked twice for an item: when Update takes it into held, and again just before it is applied,
// because the answer can change during the pull, for example when another item has filled the
// health. Needs a clear line to the item and a collector that belongs to a player.
bool AIBehaviorCollector::CanCollect(SOActor* collector, SOActor* candidate)
{
    Stage* stage = Actors_GetStage(collector);
    if (collector == nullptr || candidate == nullptr || stage == nullptr)
    {
        return false;
    }
    const Vector3& a = collector->transform.worldPosition;
    const Vector3& b = candidate->transform.worldPosition;
    if (!stage->IsCircleSweepClear(a.x, a.y, b.x, b.y, false, nullptr, 0, 1.0f, -1.0f))
    {
        return false;
    }
    AIBehaviorCollectible* collectible = Actors_FindCollectible(candidate);
    actors::Player* player = PlayerOf(collector);
    if (collectible == nullptr || player == nullptr)
    {
        return false;
    }
    switch (collectible->GetType())
    {
    case COLLECTIBLE_HEALTH:
    {
        SOActor* own = player->GetActor(false);
        return own != nullptr && own->GetHitPoints() < own->properties.maxHitPoints;
    }
    case COLLECTIBLE_MECH_PART:
        return PlayerRules_GetMechCharge() < PlayerRules_GetMechChargeCapacity();
    case COLLECTIBLE_WEAPON:
        return !player->IsRidingMech() && !player->weaponLock;
    case COLLECTIBLE_POWERUP:
        return true;
    case COLLECTIBLE_PERK:
    {
        const char* id = collectible->parameters.GetString("value_string", "");
        return id != nullptr && id[0] != '\0';
    }
    case COLLECTIBLE_ABILITY:
        return !player->IsRidingMech();
    case COLLECTIBLE_OBJECTIVE:
    case COLLECTIBLE_CRYSTAL:
    case COLLECTIBLE_ENERGY:
        return true;
    default:
        return false;
    }
}

// Scales collect_radius by item type. With a radius of 100, health is pulled from 120, a weapon
// from 100 and a perk from 80. A collector without a player gets 0, and then no distance passes
// the range test in CollectNearby.
float AIBehaviorCollector::RateCollectible(SOActor* collector, SOActor* candidate)
{
    AIBehaviorCollectible* collectible = Actors_FindCollectible(candidate);
    if (collectible == nullptr)
    {
        return 1.0f;
    }
    actors::Player* player = PlayerOf(collector);
    if (player == nullptr)
    {
        return 0.0f;
    }
    switch (collectible->GetType())
    {
    case COLLECTIBLE_MECH_PART:
    case COLLECTIBLE_HEALTH:
    case COLLECTIBLE_ENERGY:
    case COLLECTIBLE_OBJECTIVE:
    case COLLECTIBLE_CRYSTAL:
        return 1.2f;
    case COLLECTIBLE_PERK:
        return 0.8f;
    case COLLECTIBLE_ABILITY:
        // While the player's present ability has activations left, a new one is pulled from half
        // as far, which makes an unwanted swap less likely.
        return !player->abilityId.IsEmpty() &&
                       player->GetAbilityActivationsLeft(player->abilityId.CStr()) >= 1
                   ? 0.6f
                   : 1.2f;
    default:
        return 1.0f;
    }
}

// Returns true while the item should stay in held, and false once it is collected, out of range or
// without a live collector. On false, Update turns gravity back on and drops the handle.
bool AIBehaviorCollector::CollectNearby(SOActor* collector, SOActor* pickup)
{
    if (pickup == nullptr)
    {
        return false;
    }
    if (!IsLiveWithHitPoints(collector))
    {
        if (pickup->IsAlive())
        {
            pickup->velocity = Vector3();
        }
        return false;
    }
    float d = DistanceXY(collector, pickup);
    float r = RateCollectible(collector, pickup) * parameters.GetFloat("collect_radius", 100.0f);
    Vector3 pull;
    bool keep;
    // The lower bound of 1 keeps d away from zero in the divisions below.
    if (d < r && d > 1.0f)
    {
        float dx = collector->transform.worldPosition.x - pickup->transform.worldPosition.x;
        float dy = collector->transform.worldPosition.y - pickup->transform.worldPosition.y;
        // The pull eases off as the item comes closer: with a maxMoveSpeed of 200 it is 500 at
        // distance 100 and 300 at distance 20.
        float speed = collector->properties.maxMoveSpeed * 2.5f * (0.5f + 0.005f * d);
        pull = Vector3{dx / d * speed, dy / d * speed, 0.0f};
        pickup->SetFlags(pickup->GetFlags() & ~(uint32_t)ACTOR_FLAG_AFFECTED_BY_GRAVITY);
        pickup->properties.dampeningFactor = 0.1f;
        pickup->properties.friction = 0.0f;
        keep = true;
    }
    else
    {
        pickup->SetFlags(pickup->GetFlags() | ACTOR_FLAG_AFFECTED_BY_GRAVITY);
        if (pickup->GetActorType() != nullptr)
        {
            // The pull overwrites both values on the item, so they are taken from its actor type
            // again.
            pickup->properties.dampeningFactor = pickup->GetActorType()->properties.dampeningFactor;
            pickup->properties.friction = pickup->GetActorType()->properties.friction;
        }
        pickup->velocity = Vector3();
        keep = false;
    }
    // Does not depend on the pull, so an item at a distance of 1 or less, which took the branch
    // above, is still collected.
    if (d < 30.0f && CanCollect(collector, pickup))
    {
        // The effects must come before the kill, because ApplyPickup still reads the item's type,
        // position and bitmap.
        ApplyPickup(collector, pickup);
        if (Stage* current = GetCurrentStage(); current != nullptr)
        {
            current->KillActor(pickup);
        }
        keep = false;
    }
    // Checked afresh because KillActor may just have run, and a dead item should not be set moving
    // again.
    if (IsLiveWithHitPoints(pickup))
    {
        pickup->velocity.x = pull.x;
        pickup->velocity.y = pull.y;
        pickup->velocity.z = 0.0f;
    }
    return keep;
}

// Applies the effect for the item's type once the onItemCollected hook has been told. It neither
// asks CanCollect nor removes the item; CollectNearby does both. A break inside a case still leads
// to the sound at the end, while the null test at the top leaves without one.
void AIBehaviorCollector::ApplyPickup(SOActor* collector, SOActor* pickup)
{
    AIBehaviorCollectible* collectible = Actors_FindCollectible(pickup);
    actors::Player* player = PlayerOf(collector);
    Stage* stage = Actors_GetStage(collector);
    if (collectible == nullptr || player == nullptr || stage == nullptr)
    {
        return;
    }
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    CollectibleType type = collectible->GetType();
    if (CV_HookSet(services.onItemCollected, "ActorBehaviorServices.onItemCollected"))
    {
        services.onItemCollected(collector, pickup, type, services.user);
    }
    const KeyValueStore& values = collectible->parameters;
    SOActor* own = player->GetActor(false);
    char anchor[64];
    int players = ActorRules_GetNumberOfPlayers();
    switch (type)
    {
    case COLLECTIBLE_HEALTH:
    {
        bool shared = GetModifierMultiplier("share_powerups", own, true) > 1.0f;
        float amount = values.GetFloat("value_float", 0.0f);
        for (int i = 0; i < players; ++i)
        {
            SOActor* other = ActorRules_GetPlayerActor(i);
            // With a share_powerups multiplier above 1 each player who is live with hit points
            // left is healed by the full amount; otherwise only the collecting player's own actor
            // is.
            if (IsLiveWithHitPoints(other) && (other == own || shared))
            {
                stage->HealActor(other, amount);
            }
        }
        BehaviorRules_AddPlayEvent("Collected:Health");
        break;
    }
    case COLLECTIBLE_MECH_PART:
    {
        PlayerRules_SetMechCharge(true,
                                  PlayerRules_GetMechCharge() + (float)values.GetInteger("value_integer", 0));
        // The charge is read again after it was set, so the test sees the new total. From 1 of 3,
        // a value_integer of 1 leaves 2 and calls dropSupplies, while a value of 2 fills the
        // charge and does not.
        if (PlayerRules_GetMechCharge() < PlayerRules_GetMechChargeCapacity())
        {
            const PlayerServices& rules = Actors_GetPlayerServices();
            if (CV_HookSet(rules.dropSupplies, "PlayerServices.dropSupplies"))
            {
                rules.dropSupplies(1, rules.user);
            }
        }
        FlyIcon(collector, pickup, ParameterBitmap(collectible, "flying_bitmap"), "mech_button", 0.7f, 0.5f,
                g_commandWords.mech_part_tutorial);
        break;
    }
    case COLLECTIBLE_WEAPON:
    {
        // The modifier keeps the player's present weapon, and the icon, play event and tutorial
        // are skipped along with the swap.
        if (GetModifierFlag("prevent_weapon_spawns", own, true))
        {
            break;
        }
        ActorType* weapon = pickup->GetActorType();
        // The weapon is set first, so the hook and whoever handles weapon_changed find the new one
        // in place.
        player->SetWeapon(weapon);
        if (CV_HookSet(services.removeOutdatedWeaponPickups,
                       "ActorBehaviorServices.removeOutdatedWeaponPickups"))
        {
            services.removeOutdatedWeaponPickups(services.user);
        }
        Actors_SendCommand(collector, g_commandWords.weapon_changed);
        KeyValueStore* custom = weapon != nullptr ? weapon->properties.customKeyValues : nullptr;
        KeyValueBitmap* image = custom != nullptr ? custom->GetKeyValueBitmap("hud_image") : nullptr;
        FlyIcon(collector, pickup, image != nullptr ? image->value : nullptr,
                PlayerSlot(anchor, sizeof(anchor), player, "weapon"), 0.7f, 0.57511f, 0);
        PlayEvent("Collected:Weapon:%s", weapon != nullptr ? weapon->GetName() : "");
        if (CV_HookSet(services.countSupplyCollected, "ActorBehaviorServices.countSupplyCollected"))
        {
            services.countSupplyCollected(pickup, services.user);
        }
        ShowTutorial("weapon_overlay", "WEAPON", "TutorialOverlay_Weapon");
        break;
    }
    case COLLECTIBLE_POWERUP:
    {
        const char* id = values.GetString("value_string", "");
        String powerup = id != nullptr ? id : "";
        bool shared = GetModifierMultiplier("share_powerups", collector, true) > 1.0f;
        PlayerPerkInfo info;
        // One lookup serves all recipients and supplies the icon. With an unknown id nobody gets a
        // powerup, though the play event is still written.
        bool known = PlayerRules_FindPerk(powerup.CStr(), PLAYER_PERK_CATEGORY_POWERUPS, &info);
        for (int i = 0; i < players; ++i)
        {
            actors::Player* recipient = PlayerOf(ActorRules_GetPlayerActor(i));
            if (recipient == nullptr || !(recipient == player || shared) || !known)
            {
                continue;
            }
            FlyIcon(recipient->GetActor(true), pickup, info.icon,
                    PlayerSlot(anchor, sizeof(anchor), player, "powerups"), 0.7f, 1.0f, 0);
            recipient->AddPowerup(powerup.CStr(), true, 0.0f);
            ShowTutorial("powerup_overlay", "POWERUP", "TutorialOverlay_Powerup");
        }
        PlayEvent("Collected:Powerup:%s", powerup.CStr());
        break;
    }
    case COLLECTIBLE_PERK:
    {
        const char* id = values.GetString("value_string", "");
        if (id == nullptr || id[0] == '\0')
        {
            break;
        }
        String perk = id;
        // A perk goes to each player found, whoever picked it up; unlike health and powerups it
        // does not ask for share_powerups.
        for (int i = 0; i < players; ++i)
        {
            actors::Player* recipient = PlayerOf(ActorRules_GetPlayerActor(i));
            if (recipient != nullptr)
            {
                recipient->AddPerk(perk.CStr(), true, true);
            }
        }
        break;
    }
    case COLLECTIBLE_ABILITY:
    {
        const char* id = values.GetString("value_string", "");
        String ability = id != nullptr ? id : "";
        BehaviorAbilityDefinition definition;
        cv_bitmap_t* icon =
            BehaviorRules_FindAbility(ability.CStr(), &definition) ? definition.icon : nullptr;
        FlyIcon(collector, pickup, icon, PlayerSlot(anchor, sizeof(anchor), player, "ability"), 1.0f, 0.25f,
                0);
        player->SetAbility(ability.CStr());
        PlayEvent("Collected:Ability:%s", ability.CStr());
        if (CV_HookSet(services.countSupplyCollected, "ActorBehaviorServices.countSupplyCollected"))
        {
            services.countSupplyCollected(pickup, services.user);
        }
        ShowTutorial("ability_overlay", "ABILITY", "TutorialOverlay_Ability");
        break;
    }
    case COLLECTIBLE_OBJECTIVE:
    {
        if (CV_HookSet(services.setLevelCompleted, "ActorBehaviorServices.setLevelCompleted"))
        {
            services.setLevelCompleted(services.user);
        }
        // Only the icon depends on the bitmap; the level is completed without one too. The icon is
        // filled in here and not through FlyIcon because it sets simple, keeps one scale and names
        // no collector.
        if (pickup->bitmapA != nullptr)
        {
            BehaviorFlyingIcon icon;
            Vector3 screen = stage->WorldToScreen(pickup->transform.worldPosition);
            icon.startX = screen.x;
            icon.startY = screen.y;
            icon.anchor = "top_centre";
            icon.bitmap = pickup->bitmapA;
            icon.duration = 0.7f;
            icon.startScale = 0.3f;
            icon.endScale = 0.3f;
            icon.simple = true;
            BehaviorRules_AddFlyingIcon(icon);
        }
        break;
    }
    case COLLECTIBLE_CRYSTAL:
    {
        if (CV_HookSet(services.addCrystal, "ActorBehaviorServices.addCrystal"))
        {
            services.addCrystal(services.user);
        }
        FlyIcon(collector, pickup, BehaviorRules_GetBitmap("ui/gfx/crystal_shard.png"), "crystal_helper",
                0.7f, 0.5f, 0);
        break;
    }
    case COLLECTIBLE_ENERGY:
    {
        FlyIcon(collector, pickup, ParameterBitmap(collectible, "flying_bitmap"), "battery_helper", 0.7f,
                0.3f, 0);
        if (CV_HookSet(services.addEnergyPoint, "ActorBehaviorServices.addEnergyPoint"))
        {
            services.addEnergyPoint(services.user);
        }
        break;
    }
    default:
        break;
    }
    // Each case ends up here, and only the mech part has a sound of its own.
    const char* sound = type == COLLECTIBLE_MECH_PART ? "sfx/mech-piece-get" : "sfx/pickup";
    stage->PlaySoundAtPosition(sound, collector->transform.worldPosition, 5, nullptr, 1.0f, 1.0f);
}
