// The HUD reading the running game from the director, and the hooks through which the game reaches it.
#include "screens/level/HudInstall.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "HudDraw.h"
#include "actors/behaviors/BehaviorServices.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/Collider.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "cv/FeatureManager.h"
#include "screens/level/Hud.h"
#include "screens/level/TargetPointers.h"
#include "screens/level/TooltipManager.h"
#include "ui/UICompEmitter.h"
#include "ui/UIContext.h"
#include "ui/input/InputManager.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"

namespace
{
// Connects the HUD and the running game in both directions. HudDirectorGame answers the HUD's
// questions by reading the director, the actors layer and the stage afresh on each call, and
// Hud_InstallGameHooks hands that adapter to the HUD before it fills the hook tables through which
// the game asks for drawing, messages, tooltips and flying icons. The installed functions capture
// nothing and look up the HUD singletons when they run. State kept here is small: three fonts, the
// font handler that was installed before, and two icon caches that are never emptied. Objects held
// across frames travel as a pointer with a serial, so a reused object can be told from the one
// that was meant.
const char* const kMechMinigun = "actors/weapons/mech-minigun.xml";
// These bits are tested against SOActor::GetFlags in DescribeActor and DescribeObject, so they
// have to agree with the actor's own flag layout.
const uint32_t kFlagIndestructible = 1u << 9;
const uint32_t kFlagOnlyVisibleInEditor = 1u << 11;
// Furthest distance, in world units and measured in three dimensions, at which FindNearestPlayer
// still reports a player; exactly 450 counts as within reach.
const float kTooltipReach = 450.0f;

// Indexed by size, 0 small to 2 large. The entries are null until SetHudFonts runs, so GetFont can
// return null before then.
cv_font_t* s_fonts[3] = {nullptr, nullptr, nullptr};
// The handler that held the framework's font hook before SetHudFonts took it over; null when there
// was none.
void (*s_chainedFonts)(cv_font_t*, cv_font_t*, cv_font_t*) = nullptr;

void SetHudFonts(cv_font_t* small, cv_font_t* medium, cv_font_t* large)
{
    // The earlier handler still gets the fonts, since installing SetHudFonts took its place in the
    // hook.
    if (s_chainedFonts != nullptr)
    {
        s_chainedFonts(small, medium, large);
    }
    s_fonts[0] = small;
    s_fonts[1] = medium;
    s_fonts[2] = large;
}

// The HUD images of weapon types. The actor types declare "hud_image" as a BITMAP key, loaded with the
// type; a STRING key naming the file is loaded once per name.
cv_bitmap_t* HudImageOf(ActorType* type)
{
    if (type == nullptr || type->properties.customKeyValues == nullptr)
    {
        return nullptr;
    }
    const KeyValueStore* values = type->properties.customKeyValues;
    // The bitmap key wins over the string key. Its value is returned as it stands, even when null,
    // without trying the name.
    if (KeyValueBitmap* image = values->GetKeyValueBitmap("hud_image"))
    {
        return image->value;
    }
    const char* name = values->GetString("hud_image", nullptr);
    // An empty name has to be turned away here, because an empty name in the cache below marks a
    // free entry and would match at once.
    if (name == nullptr || name[0] == '\0')
    {
        return nullptr;
    }
    static struct
    {
        String name;
        cv_bitmap_t* bitmap;
    } cache[32];
    // Entries fill from the front and are never removed, so the first free one proves that the
    // name is not cached further on.
    for (auto& entry : cache)
    {
        if (entry.name.Equals(name))
        {
            return entry.bitmap;
        }
        if (entry.name.Length() == 0)
        {
            // The name is stored whatever the load returns, so a name that gave no bitmap is
            // remembered too and is not loaded again.
            entry.name.Assign(name);
            entry.bitmap = hud::Load(name);
            return entry.bitmap;
        }
    }
    // Reached when all 32 entries hold other names; the image is then requested from hud::Load on
    // each call and not remembered here.
    return hud::Load(name);
}

// An ability's icon, "abilities/icons/<name>.png" for the ability script "abilities/<name>.nut", with its
// path kept for the rich-text counter.
struct AbilityIcon
{
    String path;
    // Can be null while the path is set, so GetAbilityIconPath may give a path where
    // GetAbilityIcon gives nothing.
    cv_bitmap_t* bitmap = nullptr;
};

// Returns a pointer into a static cache whose entries are never replaced, so both the entry and
// its path text stay valid for callers to keep. Null or empty ids, and a 33rd different icon, give
// null.
const AbilityIcon* AbilityIconOf(const char* id)
{
    if (id == nullptr || id[0] == '\0')
    {
        return nullptr;
    }
    static AbilityIcon cache[32];
    // The ability's id is its script, "abilities/<name>.nut": the icon is named after <name>.
    const char* base = strrchr(id, '/') != nullptr ? strrchr(id, '/') + 1 : id;
    // The dot is searched for after the last slash, so a dot in a folder name does no harm. For
    // "abilities/shield.nut" the base is "shield.nut", the length is 6 and the path becomes
    // "abilities/icons/shield.png". A name without a dot is used whole.
    const char* dot = strrchr(base, '.');
    int length = dot != nullptr ? (int)(dot - base) : (int)strlen(base);
    String path;
    path.AssignFormat("abilities/icons/%.*s.png", length, base);
    for (AbilityIcon& entry : cache)
    {
        if (entry.path.Equals(path.CStr()))
        {
            return &entry;
        }
        // As in HudImageOf, an empty path marks the first free entry, and the entry is taken even
        // if the load yields no bitmap.
        if (entry.path.Length() == 0)
        {
            entry.path = path;
            entry.bitmap = hud::Load(path.CStr());
            return &entry;
        }
    }
    return nullptr;
}

// The actor's player record of the actors layer, which holds the weapon, ability and lock.
actors::Player* ActorsPlayerOf(SOActor* actor)
{
    return actor != nullptr ? PlayerRules_FindPlayerByActor(actor) : nullptr;
}

// Holds no data of its own, so one instance serves the HUD for good and its answers follow the
// director's current state. Two player records meet here: P gives the director's Player, which
// owns the colour, actor and mech state, and AP gives the actors layer's record, found through
// that player's actor. Either can be missing, and the queries then fall back to a neutral value
// such as null, false or 0.
class HudDirectorGame : public HudGame
{
  public:
    static GameDirector& D() { return GameDirector::Get(); }
    static Player* P(int index) { return D().GetPlayer(index); }

    int GetPlayerCount() override { return D().GetNumberOfPlayers(); }
    Color GetPlayerColour(int index) override
    {
        Player* player = P(index);
        return player != nullptr ? player->colour : Color{1, 1, 1, 1};
    }
    // True for a dead player whose actor is still attached; IsActorAlive also asks for a live
    // actor with hit points above zero.
    bool HasActor(int index) override
    {
        Player* player = P(index);
        return player != nullptr && player->GetActor() != nullptr;
    }
    bool IsActorAlive(int index) override
    {
        Player* player = P(index);
        SOActor* actor = player != nullptr ? player->GetActor() : nullptr;
        return actor != nullptr && actor->IsLive() && actor->GetHitPoints() > 0.0f;
    }
    bool IsRidingMech(int index) override
    {
        Player* player = P(index);
        return player != nullptr && player->IsRidingMech();
    }
    // Needs the player's actor to find the record, so a player without one has no weapon lock,
    // ability or teleport charge to show.
    static actors::Player* AP(int index)
    {
        Player* player = P(index);
        return player != nullptr ? ActorsPlayerOf(player->GetActor()) : nullptr;
    }
    // Picks the weapon in three steps: the mech's minigun while riding, else the type in the
    // actors layer's record, else the director's currentWeapon name looked up in the registry. The
    // last step lets a player without an actor still show a weapon.
    ActorType* WeaponType(int index)
    {
        Player* player = P(index);
        if (player == nullptr)
        {
            return nullptr;
        }
        actors::Player* record = AP(index);
        // The mech test comes first because the record may still carry the weapon the player had
        // on foot.
        if (!player->IsRidingMech() && record != nullptr && record->weaponType != nullptr)
        {
            return record->weaponType;
        }
        const char* name = player->IsRidingMech() ? kMechMinigun : player->currentWeapon.CStr();
        return name != nullptr && name[0] != '\0' ? ActorTypeRegistry::Global().GetActorType(name, false)
                                                  : nullptr;
    }
    cv_bitmap_t* GetWeaponImage(int index) override { return HudImageOf(WeaponType(index)); }
    bool IsWeaponEpic(int index) override
    {
        ActorType* type = WeaponType(index);
        // Epic is read from the weapon type's tags here, while DescribePointerTarget reads it from
        // the single actor's tags.
        return type != nullptr && type->tags.Test((uint32_t)D().GetTagId(TAG_EPIC));
    }
    bool IsWeaponLocked(int index) override
    {
        actors::Player* record = AP(index);
        return record != nullptr && record->weaponLock;
    }
    cv_bitmap_t* GetAbilityIcon(int index) override
    {
        actors::Player* record = AP(index);
        const AbilityIcon* icon = record != nullptr ? AbilityIconOf(record->abilityId.CStr()) : nullptr;
        return icon != nullptr ? icon->bitmap : nullptr;
    }
    const char* GetAbilityIconPath(int index) override
    {
        actors::Player* record = AP(index);
        const AbilityIcon* icon = record != nullptr ? AbilityIconOf(record->abilityId.CStr()) : nullptr;
        return icon != nullptr ? icon->path.CStr() : nullptr;
    }
    int GetAbilityActivationsLeft(int index) override
    {
        actors::Player* record = AP(index);
        return record != nullptr && !record->abilityId.IsEmpty()
                   ? record->GetAbilityActivationsLeft(record->abilityId.CStr())
                   : 0;
    }
    // All or nothing: three activations left give 1.0 just as one does, and none gives 0.0. The
    // count itself comes from GetAbilityActivationsLeft.
    float GetAbilityCharge(int index) override { return GetAbilityActivationsLeft(index) >= 1 ? 1.0f : 0.0f; }
    float GetTeleportCharge(int index) override
    {
        actors::Player* record = AP(index);
        // The result counts charges and is not a share from 0 to 1: a ratio of 0.5 with 4 charges
        // at most gives 2.0.
        return record != nullptr ? record->GetTeleportCooldownRatio() * record->GetTeleportMaxCharges()
                                 : 0.0f;
    }
    float GetMechEnergy() override { return PlayerRules_GetMechCharge(); }
    float GetMechMaximumEnergy() override
    {
        float capacity = PlayerRules_GetMechChargeCapacity();
        // The fallback keeps the maximum above zero, so an energy share can be computed by
        // dividing by it even when no capacity is set.
        return capacity > 0.0f ? capacity : 30.0f;
    }
    bool IsMechDisabled() override { return D().GetLevelParameters().mechDisabled; }
    int GetBatteryCount() override { return D().GetLevelState().batteries; }
    bool IsBatteryLevel() override
    {
        DirectorServices& services = D().Services();
        // The check stands before the call so that a level without this service installed reads as
        // no battery level.
        return CV_HookSet(services.IsBatteryLevel, "DirectorServices.IsBatteryLevel") &&
               services.IsBatteryLevel();
    }
    bool IsTutorialLevel() override { return D().GetLevelParameters().tutorialLevel; }
    int GetCrystalCount() override { return D().GetLevelState().crystals; }
    int GetPlayerLevel() override { return D().GetLevel(); }
    float GetLevelFromXP() override { return D().XPToLevel(D().GetExperience()); }
    float GetAcknowledgedLevel() override { return D().GetAcknowledgedLevel(); }
    int GetLivingEnemies() override { return D().GetNumberOfLivingEnemies(); }
    uint32_t GetStageTime() override
    {
        Stage* stage = D().GetStage();
        return stage != nullptr ? stage->GetTime() : 0;
    }
    // Takes the serial that was noted when the message was set on its way. The message is not lost
    // when the target has gone: it is sent to the stage's listener, as is one that never had a
    // target. Without a stage nothing is sent.
    void DeliverMessage(SOActor* target, uint32_t serial, uint16_t command, const char* text) override
    {
        Stage* stage = D().GetStage();
        if (stage == nullptr)
        {
            return;
        }
        StageMessage message;
        message.command = command;
        message.text.Assign(text != nullptr ? text : "");
        // A target freed on the way (or reused for another actor) no longer takes it.
        if (target != nullptr && target->IsLive() && target->GetSerial() == serial)
        {
            stage->SendMessage(target, message);
        }
        else
        {
            stage->SendMessageToListener(message);
        }
    }
    bool UsesTouchControls() override
    {
        DirectorServices& services = D().Services();
        // An unset service means no touch controls.
        return services.IsUsingTouchControls != nullptr && services.IsUsingTouchControls();
    }
    // The key, button or mouse picture of an action in the player's scheme: the HUD names what to press.
    static String Prompt(int player, int action)
    {
        InputManager& input = GetInputManager();
        // Until the player's first input decides the scheme, a player who has the keyboard is shown its key
        // (the scheme-less prompt is a gamepad's, of no button).
        if (input.GetPlayerScheme(player) == CONTROL_SCHEME_UNDECIDED)
        {
            int code = input.GetFirstBinding(player, CONTROL_SCHEME_WASDMOUSE, action);
            // A code of 0 means that the action has no binding in the keyboard scheme; the general
            // prompt below is used then.
            if (code != 0)
            {
                return input.GetKeyPrompt(code);
            }
        }
        return input.GetActionPrompt(player, action);
    }
    String GetActionPrompt(int player, const char* action) override
    {
        // The null test sits in the loop condition, so strcmp is never reached with a null action.
        // Null and unknown names both end in an empty string. The match is exact, including case.
        for (int i = 0; action != nullptr && i < INPUT_ACTION_COUNT; ++i)
        {
            if (strcmp(InputActionNames[i], action) == 0)
            {
                return Prompt(player, i);
            }
        }
        return String();
    }
    String GetActionPromptByIndex(int player, int action) override
    {
        return action >= 0 && action < INPUT_ACTION_COUNT ? Prompt(player, action) : String();
    }
    bool ProductFeatureExists(const char* word) override
    {
        // Unset, the feature manager answers, as it does for the menus.
        ScreenManagerServices& services = ScreenManager_Services();
        return services.productFeatureExists != nullptr ? services.productFeatureExists(word)
                                                        : GetFeatureManager().ProductFeatureExists(word);
    }
    bool IsDeveloperMode() override { return GetScreenManager().IsDeveloperMode(); }
    // Sizes outside the table are clamped: -1 gives the small font and 5 the large one.
    cv_font_t* GetFont(int size) override { return s_fonts[size < 0 ? 0 : (size > 2 ? 2 : size)]; }
    bool DescribeObject(StageObject* object, uint32_t serial, HudObjectView* view) override
    {
        // Stage objects come from pools: a freed one stays readable and its serial tells.
        if (object == nullptr || !object->IsLive() || object->GetSerial() != serial)
        {
            return false;
        }
        Vector3 position = object->transform.GetPosition();
        view->x = position.x;
        view->y = position.y;
        view->z = position.z;
        view->actor = object->GetKind() == SO_KIND_ACTOR;
        // For other kinds of object the hit points and the editor flag are not written; they mean
        // something only when view->actor is true.
        if (view->actor)
        {
            SOActor* actor = SOActor_From(object);
            view->hitPoints = actor != nullptr ? actor->GetHitPoints() : 0.0f;
            view->onlyVisibleInEditor =
                actor != nullptr && (actor->GetFlags() & kFlagOnlyVisibleInEditor) != 0;
        }
        return true;
    }
    // Returns the index of the closest living player, or -1 when there is none in reach. Of two
    // players at the same distance the lower index wins, because a later one has to be strictly
    // closer.
    int FindNearestPlayer(StageObject* object) override
    {
        if (object == nullptr)
        {
            return -1;
        }
        Vector3 at = object->transform.GetPosition();
        bool marker = object->GetKind() == SO_KIND_MARKER;
        int best = -1;
        float bestDistance = 0.0f;
        for (int i = 0; i < D().GetNumberOfPlayers(); ++i)
        {
            Player* player = P(i);
            SOActor* actor = player != nullptr ? player->GetActor() : nullptr;
            if (actor == nullptr || !actor->IsLive() || actor->GetHitPoints() <= 0.0f)
            {
                continue;
            }
            Vector3 p = actor->transform.GetPosition();
            float dx = p.x - at.x;
            float dy = p.y - at.y;
            float dz = p.z - at.z;
            // Height counts in this distance, which decides who is nearest and whether the tooltip
            // reach is met.
            float distance = sqrtf(dx * dx + dy * dy + dz * dz);
            if (marker)
            {
                // The body has to overlap the marker's area.
                float reach =
                    object->bounds.radius + (actor->collider != nullptr ? actor->collider->radius_xy : 0.0f);
                // The overlap test ignores height. With a marker radius of 100 and a collider
                // radius of 20 the reach is 120, so a player 90 and 80 units away along the two
                // axes, about 120.4 in all, is passed over. An actor without a collider counts as
                // a point.
                if (sqrtf(dx * dx + dy * dy) > reach)
                {
                    continue;
                }
            }
            if (best < 0 || distance < bestDistance)
            {
                best = i;
                bestDistance = distance;
            }
        }
        // One test after the loop is enough: if the nearest player is out of reach, so are the
        // others. It applies to markers too, so a player inside a very large marker must still be
        // within 450 of its centre.
        return best >= 0 && bestDistance <= kTooltipReach ? best : -1;
    }
    int GetPlayerScheme(int player) override { return PlayerInput_GetPlayerScheme(player); }
    float GetCameraZ() override
    {
        Stage* stage = D().GetStage();
        StageObject* camera = stage != nullptr ? stage->GetMainCamera() : nullptr;
        // Without a camera the default camera distance is used with its sign turned, so a distance
        // of 800 reads as a z of -800.
        return camera != nullptr ? camera->transform.GetPosition().z : -GetCameraDistance();
    }
    bool IsStageInEditorMode() override
    {
        Stage* stage = D().GetStage();
        EmberlineWorldHooks& world = GetEmberlineHooks().world;
        return stage != nullptr &&
               CV_HookSet(world.IsStageEditorOpen, "EmberlineWorldHooks.IsStageEditorOpen") &&
               world.IsStageEditorOpen(stage);
    }
    // The effect library behind the UI's effect names; the emitter keeps the effect's particles.
    void SpawnEffect(UIComp* comp, const char* name, float x, float y) override
    {
        // Components that are not emitters come out as null and are ignored. The effect is
        // acquired after this check, so none is fetched for a component that cannot play it.
        UICompEmitter* emitter = dynamic_cast<UICompEmitter*>(comp);
        const UIHooks& ui = UI_GetHooks();
        ParticleEffect* effect = emitter != nullptr && CV_HookSet(ui.acquireFX, "UIHooks.acquireFX")
                                     ? ui.acquireFX(name)
                                     : nullptr;
        if (effect != nullptr)
        {
            emitter->SpawnEffect(effect, 1, x, y, 0, 0);
        }
    }
    cv_bitmap_t* GetPerkIcon(const char* id) override
    {
        PlayerPerkInfo info;
        // The info is read only when the lookup succeeds, since nothing has filled it otherwise.
        return PlayerRules_FindPerk(id, 0, &info) ? info.icon : nullptr;
    }
    bool DescribePointerTarget(StageObject* object, uint32_t serial, HudPointerTarget* target) override
    {
        // Unlike DescribeObject, this does not ask for a live object. A dead actor that still has
        // its serial is described, with live set to false, and the caller decides what to do with
        // its pointer.
        if (object == nullptr || object->GetKind() != SO_KIND_ACTOR || object->GetSerial() != serial)
        {
            return false;
        }
        SOActor* actor = SOActor_From(object);
        ActorType* type = actor != nullptr ? actor->GetActorType() : nullptr;
        if (type == nullptr)
        {
            return false;
        }
        target->typeName = type->name;
        target->weaponImage = HudImageOf(type);
        target->epic = actor->tags.Test((uint32_t)D().GetTagId(TAG_EPIC));
        target->usable = actor->tags.Test((uint32_t)D().GetTagId(TAG_USABLE));
        Vector3 position = actor->transform.GetPosition();
        target->x = position.x;
        target->y = position.y;
        target->z = position.z;
        target->live = actor->IsLive();
        target->hitPoints = actor->GetHitPoints();
        return true;
    }
    bool WorldToScreen(float x, float y, float z, float* sx, float* sy) override
    {
        Stage* stage = D().GetStage();
        // Projection needs a main camera. On failure sx and sy keep their old values, which also
        // holds for GetCameraFocus, as it passes them straight through.
        if (stage == nullptr || stage->GetMainCamera() == nullptr)
        {
            return false;
        }
        Vector3 screen = stage->WorldToScreen(Vector3{x, y, z});
        *sx = screen.x;
        *sy = screen.y;
        return true;
    }
    bool GetCameraFocus(float* sx, float* sy) override
    {
        Stage* stage = D().GetStage();
        return stage != nullptr &&
               WorldToScreen(stage->cameraTarget.x, stage->cameraTarget.y, stage->cameraTarget.z, sx, sy);
    }
    // Takes no serial, so the pointer must be a current one, as it is when the actor is being
    // drawn. Death is reported through live and hitPoints and does not make the call fail.
    bool DescribeActor(SOActor* actor, HudActorView* view) override
    {
        if (actor == nullptr)
        {
            return false;
        }
        Vector3 position = actor->transform.GetPosition();
        view->x = position.x;
        view->y = position.y;
        view->hitPoints = actor->GetHitPoints();
        view->maxHitPoints = actor->properties.maxHitPoints;
        view->boundingRadius = actor->bounds.radius;
        view->collisionRadius = actor->collider != nullptr ? actor->collider->radius_xy : 0.0f;
        view->live = actor->IsLive();
        view->statue = actor->tags.Test((uint32_t)D().GetTagId(TAG_STATUE));
        view->boss = actor->tags.Test((uint32_t)D().GetTagId(TAG_BOSS));
        view->indestructible = (actor->GetFlags() & kFlagIndestructible) != 0;
        return true;
    }
};

// The HUD is given this object's address at install, so it has to live as long as the program.
HudDirectorGame s_game;

// A HUD anchor by its name; false for names the HUD does not know.
bool FindAnchor(const char* name, float* x, float* y)
{
    Hud& hud = Hud::Get();
    const float* point = nullptr;
    int slot = 0;
    // Sized for the %15s below: 15 characters and the terminator. The two have to change together.
    char part[16] = {0};
    if (name == nullptr)
    {
        return false;
    }
    if (strcmp(name, "mech_button") == 0)
    {
        point = hud.mechAnchor;
    }
    else if (strcmp(name, "crystal_helper") == 0)
    {
        point = hud.crystalAnchor;
    }
    else if (strcmp(name, "battery_helper") == 0)
    {
        point = hud.batteryAnchor;
    }
    else if (strcmp(name, "top_centre") == 0)
    {
        point = hud.messageAnchor;
    }
    else if (sscanf(name, "player_%d_%15s", &slot, part) == 2 && slot >= 0 && slot < 4)
    {
        // "player_2_weapon" scans as slot 2 and part "weapon". The slot is limited to 0 to 3
        // before GetSlot is called, so "player_4_weapon" is unknown, as is a valid slot with a
        // part not listed here.
        const HudPlayerSlot& record = hud.GetSlot(slot);
        point = strcmp(part, "weapon") == 0     ? record.weaponAnchor
                : strcmp(part, "ability") == 0  ? record.abilityAnchor
                : strcmp(part, "powerups") == 0 ? record.powerupsAnchor
                                                : nullptr;
    }
    if (point == nullptr)
    {
        return false;
    }
    *x = point[0];
    *y = point[1];
    return true;
}

// The behaviours' flying icons: to their anchor, with the command for the actor on arrival.
void AddBehaviorFlyingIcon(const BehaviorFlyingIcon* icon, void*)
{
    float x = 0.0f;
    float y = 0.0f;
    // An icon without a bitmap, or with an anchor that FindAnchor does not know, is dropped whole,
    // and no command is sent for it here.
    if (icon == nullptr || icon->bitmap == nullptr || !FindAnchor(icon->anchor, &x, &y))
    {
        return;
    }
    HudFlyingIcon flight;
    // A simple icon is for show: its flight is given no target and no command.
    if (!icon->simple)
    {
        flight.target = icon->actor;
        // The actor may be freed during the flight. Its serial is noted now, at the start, to be
        // compared in DeliverMessage.
        flight.targetSerial = icon->actor != nullptr ? icon->actor->GetSerial() : 0;
        flight.command = icon->command;
    }
    flight.start[0] = icon->startX;
    flight.start[1] = icon->startY;
    flight.end[0] = x;
    flight.end[1] = y;
    flight.bitmap = icon->bitmap;
    flight.duration = icon->duration;
    flight.startScale = icon->startScale;
    flight.endScale = icon->endScale;
    Hud::Get().AddFlyingIcon(flight);
}
// One burst of the effect at the centre of the Stage screen's emitter.
void BurstStageEmitter(const char* name, const char* effect)
{
    Screen* stage = Screen::FindScreen("Stage");
    UIComp* emitter = stage != nullptr ? stage->GetComp(name) : nullptr;
    // The Stage screen may not be loaded, or may lack this component; the burst is then skipped.
    if (emitter == nullptr)
    {
        return;
    }
    // The emitter is made visible and active before the effect is spawned, so a component that was
    // hidden or idle until now can show it.
    ScreenManager::SetCompVisible(emitter, true);
    emitter->active = true;
    UIPoint centre = emitter->GetCenter();
    s_game.SpawnEffect(emitter, effect, centre.x, centre.y);
}
} // namespace

// Fills the tables by different rules. The HUD hooks are overwritten; several director services
// are set only when empty; the rules, player and behaviour services are fetched, changed and set
// back, so entries not named here keep their values. The framework's fonts hook is chained.
// Running it again in one process is allowed for.
void Hud_InstallGameHooks()
{
    Hud& hud = Hud::Get();
    hud.SetGame(&s_game);

    DirectorHudHooks& hooks = GameDirector::Get().HudHooks();
    hooks.object = &hud;
    hooks.ShowMessage = [](const char* text, int kind, const Color& colour, float seconds)
    { Hud::Get().ShowMessage(text, kind, nullptr, colour.r, colour.g, colour.b, colour.a, seconds); };
    hooks.Update = [](float dt) { Hud::Get().Update(dt); };
    hooks.DrawTargetPointers = [] { TargetPointers::Get().Draw(); };
    hooks.ClearTargetPointers = [] { TargetPointers::Get().Clear(); };
    hooks.DrawTooltips = [] { TooltipManager::Get().Draw(); };
    hooks.ClearTooltips = [] { TooltipManager::Get().Clear(); };
    hooks.DrawStageComponent = [](UIComp* comp) { Hud::Get().DrawStageComponent(comp); };
    hooks.UpdateLayout = [] { Hud::Get().UpdateLayout(); };
    hooks.BindComponents = [] { Hud::Get().BindComponents(true); };
    hooks.UpdateLevelUpDisplay = [] { Hud::Get().UpdateLevelUpDisplay(); };
    hooks.DrawMessages = [] { Hud::Get().DrawMessages(); };
    hooks.DrawFlyingIcons = [] { Hud::Get().DrawFlyingIcons(); };
    hooks.DrawPerkRow = [] { Hud::Get().DrawPerkRow(); };
    hooks.DrawPowerupTimers = [](int slot) { Hud::Get().DrawPowerupTimers(slot); };
    hooks.DrawBossHealthBar = [](float x, float y, float progress, float alpha)
    { Hud::Get().DrawBossHealthBar(x, y, progress, alpha); };
    hooks.DrawBossName = [](const char* text, float x, float y, float alpha)
    { Hud::Get().DrawBossName(text, x, y, alpha); };
    hooks.DrawTesterLogo = [] { Hud::Get().DrawTesterLogo(); };
    hooks.DrawStatueFlash = [](float alpha, float phase) { Hud::Get().DrawStatueFlash(alpha, phase); };
    hooks.DrawDeveloperText = [](const char* text, float x, float y)
    { Hud::Get().DrawDeveloperText(text, x, y); };
    hooks.ShowMechReadyEffect = [] { BurstStageEmitter("MechEmitter", "ui/fxs/mech-ready-appear.lua"); };

    // A handler already in one of the entries tested for null below is left in place, so another
    // installer can provide its own by running first.
    DirectorServices& director = GameDirector::Get().Services();
    // The tooltips age with the running level only; a paused stage keeps them as they are.
    if (director.UpdateLevelServices == nullptr)
    {
        director.UpdateLevelServices = [](Stage* stage, float dt)
        {
            if (stage != nullptr && !stage->IsPaused())
            {
                TooltipManager::Get().Update(dt);
            }
        };
    }
    if (director.UpdateTargetPointers == nullptr)
    {
        // Each update drops the pointers whose targets have gone; drawing them is a separate hook
        // above.
        director.UpdateTargetPointers = [](float) { TargetPointers::Get().RemoveDeadPointers(); };
    }
    if (director.UpdateLevelUpDisplay == nullptr)
    {
        director.UpdateLevelUpDisplay = [] { Hud::Get().UpdateLevelUpDisplay(); };
    }
    // A new character level: the Stage screen's emitter bursts once at its centre.
    if (director.ShowLevelUpEffect == nullptr)
    {
        director.ShowLevelUpEffect = [](Stage*)
        { BurstStageEmitter("level_up_emitter", "ui/fxs/level-up-appear.lua"); };
    }
    // Pick-ups, objectives and bosses get their pointer on the screen's edge.
    director.AddTargetPointer = [](StageObject* object)
    {
        // The serial is taken with the pointer here, so that DescribePointerTarget can later tell
        // whether it is still the same object.
        if (object != nullptr)
        {
            TargetPointers::Get().AddPointer(object, object->GetSerial());
        }
    };

    // A working copy: the changes below take effect only with Actors_SetRulesHooks, and the hooks
    // left alone go back unchanged.
    ActorRulesHooks rules = Actors_GetRulesHooks();
    // The object arrives as an untyped pointer and is cast without a check, so the caller must
    // pass a Hud or null. Null stands for the global HUD, here and in the drawing services below.
    rules.drawActorMarkers = [](void* object, SOActor* actor, uint32_t flags, void*)
    { static_cast<Hud*>(object != nullptr ? object : &Hud::Get())->DrawActorMarkers(actor, (int)flags); };
    rules.drawActorHealthBar = [](void* object, SOActor* actor, void*)
    { static_cast<Hud*>(object != nullptr ? object : &Hud::Get())->DrawHealthBar(actor); };
    rules.showTooltip = [](SOActor* actor, const char* text, int kind, float scale, void*)
    {
        if (actor != nullptr)
        {
            // Added first and then marked as shown, as the mark refers to the actor's tooltip. The
            // behaviours' addTooltip further down adds without marking.
            TooltipManager::Get().AddTooltip(actor, actor->GetSerial(), text, kind, scale);
            TooltipManager::Get().SetShown(actor, true);
        }
    };
    Actors_SetRulesHooks(&rules);

    PlayerServices services = Actors_GetPlayerServices();
    services.updateHudLayout = [](void*) { Hud::Get().UpdateLayout(); };
    // The players' colour flicker runs on the screen manager's one-second cycle.
    services.getScreenCyclePhase = [](void*) { return GetScreenManager().secondCycle; };
    services.addPerkIcon = [](int32_t playerIndex, cv_bitmap_t* icon, float seconds, void*)
    {
        // The perk row belongs to the first player; perks of the others get no flying icon.
        if (playerIndex != 0)
        {
            return;
        }
        Hud& h = Hud::Get();
        HudFlyingIcon flight;
        flight.bitmap = icon;
        // The flight starts at half the screen's width with y 0, so at x 640 on a screen 1280
        // wide, and ends at the perk row. Equal start and end scales keep the icon at one size.
        flight.start[0] = (float)GetScreenManager().width * 0.5f;
        flight.start[1] = 0.0f;
        flight.end[0] = h.perkRowAnchor[0];
        flight.end[1] = h.perkRowAnchor[1];
        flight.duration = seconds;
        flight.startScale = flight.endScale = 0.2f;
        h.AddPerkIcon(flight);
    };
    // Reload progress has no field of its own here. It is read from the actor's delayed messages,
    // where a pending reload-end command carries both its start and its due time. The first match
    // is drawn; without one the result is false.
    services.drawReloadRing = [](SOActor* actor, void* object, void*) -> bool
    {
        Stage* stage = actor != nullptr ? actor->GetStage() : nullptr;
        actors::Player* record = ActorsPlayerOf(actor);
        if (stage == nullptr || record == nullptr)
        {
            return false;
        }
        uint16_t reloadEnd = g_commandWordIds.ids[CW_RELOAD_END];
        uint32_t now = stage->GetTime();
        for (int i = 0; i < actor->delayedMessages.Count(); ++i)
        {
            StageDelayedMessage* pending = actor->delayedMessages[i];
            // Messages already due are skipped, which also keeps the unsigned subtraction dueTime
            // - now from wrapping round.
            if (pending == nullptr || pending->message.command != reloadEnd || pending->dueTime <= now)
            {
                continue;
            }
            uint32_t span = pending->dueTime - pending->startTime;
            // The share of the reload still to go: started at 1000, due at 3000 and now 2500 gives
            // 500 / 2000 = 0.25. The casts come before the division, as whole numbers would give
            // 0. A span of 0 counts as a full ring.
            float remaining = span > 0 ? (float)(pending->dueTime - now) / (float)span : 1.0f;
            // Without a cursor the ring sits on the actor, else on the aim point.
            Vector3 at = record->autoAim ? actor->transform.GetPosition() : actor->properties.aimPoint;
            Hud* hud = object != nullptr ? static_cast<Hud*>(object) : &Hud::Get();
            return hud->DrawReloadRing(at.x, at.y, remaining, record->colour);
        }
        return false;
    };
    services.drawAimCursor = [](SOActor* actor, void* object, void*)
    {
        actors::Player* record = ActorsPlayerOf(actor);
        if (record == nullptr)
        {
            return;
        }
        Hud* hud = object != nullptr ? static_cast<Hud*>(object) : &Hud::Get();
        // Drawn at the aim point whatever autoAim says, unlike the reload ring.
        hud->DrawAimDot(actor->properties.aimPoint.x, actor->properties.aimPoint.y, record->colour);
    };
    services.drawAbilityCharges = [](SOActor* actor, void* object, void*)
    {
        actors::Player* record = ActorsPlayerOf(actor);
        if (record == nullptr)
        {
            return;
        }
        Hud* hud = object != nullptr ? static_cast<Hud*>(object) : &Hud::Get();
        hud->DrawAbilityCount(record->GetIndex(), actor->properties.aimPoint.x, actor->properties.aimPoint.y,
                              record->colour);
    };
    Actors_SetPlayerServices(&services);

    // The behaviours' messages, flying icons and tooltips.
    ActorBehaviorServices behaviors = Actors_GetBehaviorServices();
    behaviors.showHudMessage =
        [](const char* text, int32_t kind, float r, float g, float b, float a, float seconds, void*)
    { Hud::Get().ShowMessage(text, kind, nullptr, r, g, b, a, seconds); };
    behaviors.addFlyingIcon = AddBehaviorFlyingIcon;
    behaviors.addTooltip = [](StageObject* object, const char* text, int32_t flags, float scale, void*)
    {
        if (object != nullptr)
        {
            // As with the pointers, the serial is stored beside the object so that a reused object
            // is not taken for this one.
            TooltipManager::Get().AddTooltip(object, object->GetSerial(), text, flags, scale);
        }
    };
    behaviors.removeTooltip = [](StageObject* object, void*) { TooltipManager::Get().RemoveTooltip(object); };
    Actors_SetBehaviorServices(&behaviors);

    // Written straight into the framework's own table, so it takes effect at once with no call to
    // set it back.
    GetEmberlineHooks().screens.UpdateHudLayout = [] { Hud::Get().UpdateLayout(); };
    EmberlineRulesHooks& framework = GetEmberlineHooks().rules;
    // A second install (another program start in the process) must not chain the HUD to itself.
    if (framework.SetDirectorFonts != SetHudFonts)
    {
        // The old handler is saved before the hook is replaced. In the other order SetHudFonts
        // would store itself and call itself without end. A null handler may be saved, since
        // SetHudFonts tests for it.
        s_chainedFonts = framework.SetDirectorFonts;
        framework.SetDirectorFonts = SetHudFonts;
    }
}
