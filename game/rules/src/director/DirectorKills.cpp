// Actors entering and leaving the level: the living-enemy counts, the death animation, the boss's end of
// the level's monsters, experience, kills per player and monster type, the kill streak, kill levels, and
// the survival score with its detail record.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "../modes/ModeSupport.h"
#include "actors/brains/GameActorAI.h"
#include "actors/collision/FriendGroups.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/types/TagRegistry.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "world/Stage.h"
#include "world/StageUpdate.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/GameHelpers.h"
#include "cv/UnsetHook.h"
#include "options/GameOptions.h"

namespace
{
// Groups are compared by id; while no group "ENEMIES" is registered, nobody counts as an enemy.
bool InEnemies(const SOActor* actor)
{
    const FriendGroup* enemies = FindFriendGroup("ENEMIES");
    return enemies != nullptr && actor->GetFriendGroup().group_id == enemies->group_id;
}

// These values belong to the actor's type, unlike the actor's own keyValues, which hold the
// details of its last damage. Null when the actor has no type.
const KeyValueStore* TypeValues(const SOActor* actor)
{
    const ActorType* type = actor->GetActorType();
    return type != nullptr ? type->properties.customKeyValues : nullptr;
}

// The experience a monster type gives: its custom value "experience" (float or integer), 0 without one.
float TypeExperience(const SOActor* actor)
{
    const KeyValueStore* values = TypeValues(actor);
    if (values == nullptr)
    {
        return 0.0f;
    }
    // The float entry is looked up first, so it wins if a type has the value in both forms.
    if (KeyValueFloat* value = values->GetKeyValueFloat("experience"))
    {
        return value->value;
    }
    if (KeyValueInteger* value = values->GetKeyValueInteger("experience"))
    {
        return (float)value->value;
    }
    return 0.0f;
}

// The one test behind both sides of the living-enemy count: game start adds by it and death
// subtracts by it. A condition added to one side alone would make the count drift.
bool IsCountedEnemy(const GameDirector& director, const SOActor* actor)
{
    return actor->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) &&
           (actor->GetFlags() & (ACTOR_FLAG_PROJECTILE | ACTOR_FLAG_PROP)) == 0 &&
           !director.HasTag(actor, TAG_CRYSTAL) && InEnemies(actor);
}

// Stage time, or 0 without a stage. Kill streaks and the score record both use it.
int32_t StageClock()
{
    Stage* stage = GameDirector::Get().GetStage();
    return stage != nullptr ? (int32_t)stage->GetTime() : 0;
}

// Null for a null or empty monster type and while the database is not loaded, so callers must test
// the result.
DMArray* MonsterpediaArray(const char* monsterType)
{
    if (monsterType == nullptr || monsterType[0] == '\0')
    {
        return nullptr;
    }
    DMDatabase* database = DataManager::GetFrameworkInstance()->GetDatabase("monsterpedia.xml");
    return database != nullptr ? database->GetArray(monsterType) : nullptr;
}

// Null without an active profile; callers turn that into their own default.
const char* ProfileValue(const char* array, const char* node, const char* key)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    return profile != nullptr ? profile->GetValue(array, node, key) : nullptr;
}
} // namespace

// Sends the new actor its modifiers command, runs its birth script, and then handles the pointer,
// the boss camera and monsters that come too late. It does not count the actor as living; that
// waits for its game start.
void GameDirector::OnActorCreated(SOActor* actor)
{
    if (actor == nullptr)
    {
        return;
    }
    Stage* on = actor->GetStage();
    if (on != nullptr)
    {
        on->SendCommand(actor, g_commandWordIds.ids[CW_APPLY_MODIFIERS]);
        on->RunScriptActorBirth(actor);
    }
    const KeyValueStore* values = TypeValues(actor);
    // Either the tag on the actor itself or the custom value "arrow" of its type is enough.
    bool arrow = actor->tags.Test(TagRegistry::Global().FindOrRegister("ARROW")) ||
                 (values != nullptr && values->GetBoolean("arrow", false));
    if (arrow && CV_HookSet(services.AddTargetPointer, "DirectorServices.AddTargetPointer"))
    {
        services.AddTargetPointer(actor);
    }
    bool boss = HasTag(actor, TAG_BOSS);
    if (boss && CV_HookSet(services.FocusCameraOnActor, "DirectorServices.FocusCameraOnActor"))
    {
        services.FocusCameraOnActor(actor);
    }
    // No new monsters once the boss is dead.
    if (!actor->HasFlags(ACTOR_FLAG_PROJECTILE) && gameMode != nullptr && gameMode->IsBossDead() &&
        InEnemies(actor) && !boss && on != nullptr)
    {
        on->SendCommand(actor, g_commandWordIds.ids[CW_SELF_DESTRUCT]);
    }
}

// Adds the actor to the living counts that OnEnemyKilled later lowers. An actor killed before its
// game start was never added, which is why the subtraction there stops at zero.
void GameDirector::OnActorGameStart(SOActor* actor)
{
    if (actor == nullptr || !IsCountedEnemy(*this, actor))
    {
        return;
    }
    levelState.livingEnemies++;
    // Shooters are counted in both numbers, so the shooter count is a part of the living enemies.
    if (TypeHasTag(actor->GetActorType(), TAG_SHOOTER))
    {
        levelState.livingShooters++;
    }
    UpdateMonsterCounter();
}

// Turns the damage details OnDamageDealt left on the actor into the tag its death animation must
// carry. The order matters: type 10 is decided before the gore option, so that option does not
// affect it. With gore shown, type 2 gives "FULL" at any damage, while for types other than 2, 5
// and 10 damage of 20 gives "PARTIAL" and 19.9 gives "NORMAL".
const char* GameDirector::ChooseDeathTag(SOActor* actor) const
{
    int type = actor->keyValues.GetInteger("last_damage_type", 0);
    float damage = actor->keyValues.GetFloat("last_damage", 0.0f);
    if (type == 10)
    {
        return "SELF_DESTRUCT";
    }
    if (!GameOptions::ShowGore())
    {
        return "NORMAL";
    }
    if (type == 5)
    {
        return "NORMAL";
    }
    if (type == 2)
    {
        return "FULL";
    }
    return damage >= 20.0f ? "PARTIAL" : "NORMAL";
}

// Runs the steps of a death in order: death animation, the boss's consequences, animations that
// end on death, the death script, the crabs of a crystal, then the counts and the missions. The
// counting at the end has its own conditions and does not depend on the first block having run.
void GameDirector::OnActorKilled(SOActor* actor)
{
    if (actor == nullptr)
    {
        return;
    }
    Stage* on = actor->GetStage();
    ActorType* type = actor->GetActorType();
    bool boss = HasTag(actor, TAG_BOSS);
    if (actor->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) || boss)
    {
        if (type != nullptr)
        {
            uint32_t tag = TagRegistry::Global().FindOrRegister(ChooseDeathTag(actor));
            Array<ActorTypeAnimation*> deaths;
            for (ActorTypeAnimation* animation : type->animations)
            {
                // Death animations are marked by their category (or named so).
                if (animation != nullptr &&
                    (animation->category.Equals("DEATH") || animation->name.Equals("DEATH")))
                {
                    deaths.Add(animation);
                }
            }
            // The candidates are shuffled and the first with the wanted tag is played, which
            // varies the choice among several that fit. If none carries the tag, no death
            // animation starts here. An empty list skips the loop, so the remainder by zero is not
            // reached.
            for (int i = 0; i < deaths.Count(); ++i)
            {
                int j = rand() % deaths.Count();
                ActorTypeAnimation* swap = deaths[i];
                deaths[i] = deaths[j];
                deaths[j] = swap;
            }
            for (ActorTypeAnimation* animation : deaths)
            {
                if (animation->tags.Test(tag))
                {
                    actor->PlayAnimation(animation->name.CStr());
                    break;
                }
            }
        }
        if (boss)
        {
            if (CV_HookSet(services.FocusCameraOnActor, "DirectorServices.FocusCameraOnActor"))
            {
                services.FocusCameraOnActor(actor);
            }
            if (gameMode != nullptr)
            {
                gameMode->OnTaggedActorKilled();
            }
            // The spawners are stopped before the remaining monsters are killed.
            spawnQuota.StopSpawners();
            const FriendGroup* group = FindFriendGroup("ENEMIES");
            if (on != nullptr && group != nullptr)
            {
                ActorFriendGroup enemies;
                enemies.Set(group);
                // A circle around the world's centre with half the diagonal as radius reaches all
                // four corners: a world of 800 by 600 gives a radius of 500.
                float w = (float)on->GetWorldWidth();
                float h = (float)on->GetWorldHeight();
                StageObject** found = on->AcquireQueryBuffer();
                int count = on->QueryActorsInRadiusInFriendGroup(found, &enemies, w * 0.5f, h * 0.5f,
                                                                 0.5f * sqrtf(w * w + h * h));
                // The victims are collected first and killed afterwards, so the query's results
                // are not being walked while actors die. The boss itself and actors already dead
                // or dying are left out.
                Array<SOActor*> doomed;
                for (int i = 0; i < count; ++i)
                {
                    SOActor* other = SOActor_From(found[i]);
                    if (other != nullptr && other != actor && other->IsAlive() && !other->IsDying())
                    {
                        doomed.Add(other);
                    }
                }
                for (SOActor* other : doomed)
                {
                    on->KillActor(other);
                }
            }
        }
        if (type != nullptr)
        {
            // An id of 0 stops nothing. Otherwise the type's animations with this tag are stopped
            // by name, after the death animation has been started.
            uint32_t endOnDeath = (uint32_t)GetTagId(TAG_END_ON_DEATH);
            for (ActorTypeAnimation* animation : type->animations)
            {
                if (endOnDeath > 0 && animation != nullptr && animation->tags.Test(endOnDeath))
                {
                    actor->StopAnimation(animation->name.CStr(), 0.0f);
                }
            }
        }
        if (on != nullptr)
        {
            on->RunScriptActorDeath(actor);
        }
    }
    bool crystal = HasTag(actor, TAG_CRYSTAL);
    if (crystal && !parameters.survival && on != nullptr)
    {
        // Half the level's crystals plus one, rounded down and at most 10: 4 crystals give 3
        // crabs, 5 also give 3, and 30 give 10 instead of 16.
        int n = (int)((float)parameters.levelCrystalCount * 0.5f + 1.0f);
        n = n < 10 ? n : 10;
        ActorType* crab = ActorTypeRegistry::Global().GetActorType("actors/monsters/crab.xml", true);
        Vector3 centre = actor->transform.worldPosition;
        float angle = actor->transform.GetAngle();
        for (int i = 0; i < n && crab != nullptr; ++i)
        {
            Vector3 position = centre;
            // A free place near the crystal is tried first, then one anywhere on the stage. If
            // both fail, or neither service is installed, this crab is left out and the loop goes
            // on with the next.
            bool found = CV_HookSet(services.FindSpawnPositionInRadius,
                                    "DirectorServices.FindSpawnPositionInRadius") &&
                         services.FindSpawnPositionInRadius(on, &position, centre, 200.0f, 40.0f);
            if (!found)
            {
                found = CV_HookSet(services.FindRandomFreeStagePosition,
                                   "DirectorServices.FindRandomFreeStagePosition") &&
                        services.FindRandomFreeStagePosition(on, &position, 40.0f);
            }
            if (found)
            {
                on->CreateActor(crab, position, false, angle);
            }
        }
    }
    // Crystals fail this test, so breaking one does not touch the enemy counts, the streak or the
    // experience.
    if (IsCountedEnemy(*this, actor))
    {
        OnEnemyKilled(actor);
    }
    // Wider than the test above: neither the enemy group nor the crystal tag is looked at, so the
    // missions also hear of deaths that the level's counts leave out.
    if (actor->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) &&
        (actor->GetFlags() & (ACTOR_FLAG_PROJECTILE | ACTOR_FLAG_PROP)) == 0 &&
        CV_HookSet(services.MissionsEnemyKilled, "DirectorServices.MissionsEnemyKilled"))
    {
        services.MissionsEnemyKilled(actor);
    }
}

// Updates the level's counts and the streak for every enemy passed in, then gives experience,
// player kills and tallies only for monsters with a monsterpedia entry.
void GameDirector::OnEnemyKilled(SOActor* actor)
{
    // Each enemy death sets the win check's timer back to zero.
    levelState.winCheckTimer = 0.0f;
    // A death never counted as living (no game start) does not lower the count below zero.
    levelState.livingEnemies = levelState.livingEnemies > 0 ? levelState.livingEnemies - 1 : 0;
    levelState.enemiesKilled++;
    if (TypeHasTag(actor->GetActorType(), TAG_SHOOTER))
    {
        levelState.livingShooters = levelState.livingShooters > 0 ? levelState.livingShooters - 1 : 0;
    }
    // Once the boss is dead, further deaths no longer add to the streak.
    if (gameMode == nullptr || !gameMode->IsBossDead())
    {
        killStreak.OnKill(actor);
    }
    bool statue = HasTag(actor, TAG_STATUE);
    if (statue)
    {
        levelState.statuesKilled++;
    }
    const KeyValueStore* values = TypeValues(actor);
    const char* monster = values != nullptr ? values->GetString("monster_type", "") : "";
    // A type without "monster_type", or one whose entry is missing or has no nodes, ends here: the
    // counts above stand, but nobody gets experience or a kill.
    DMArray* entry = MonsterpediaArray(monster);
    if (entry == nullptr || entry->GetNumberOfNodes() == 0)
    {
        return;
    }
    // A statue gives no experience, yet its killer is still credited with the kill below.
    float x = statue ? 0.0f : TypeExperience(actor);
    if (!statue)
    {
        AddXP(x);
    }
    // OnDamageDealt stores the serial of the source's root owner, so a kill by something a player
    // owns goes to that player. A serial of 0 means no known dealer and matches nobody.
    uint32_t killer = (uint32_t)actor->keyValues.GetInteger("last_damage_dealer_serial", 0);
    for (int i = 0; i < players.Count() && i < 4; ++i)
    {
        SOActor* own = players[i]->GetMechOrOwnActor();
        if (own != nullptr && killer != 0 && own->GetSerial() == killer)
        {
            levelState.playerStats[i].kills++;
            // The fraction is dropped per kill: 2.5 adds 2 here, while AddXP received the full
            // 2.5.
            levelState.playerStats[i].experienceEarned += (int32_t)x;
        }
    }
    int length = (int)strlen(monster);
    // Only monster types already in the tally are counted; a type without an entry is not added.
    for (MonsterKillTally& tally : monsterKillTally)
    {
        if (tally.monsterType.Length() == length && tally.monsterType.Equals(monster))
        {
            tally.killsThisLevel++;
            break;
        }
    }
}

// Changes the record's amount in place, so whoever reads the record afterwards sees the adjusted
// damage. It also leaves the last-damage details on the target, which ChooseDeathTag and
// OnEnemyKilled read when the target dies.
void GameDirector::OnDamageDealt(DamageRecord* record)
{
    SOActor* target = record != nullptr ? record->target.Get() : nullptr;
    if (target == nullptr)
    {
        return;
    }
    SOActor* source = record->source.Get();
    SOActor* root = SOActor_GetRootOwner(source);
    // Type 5 only: against ability projectiles and static solid props it counts as nothing.
    bool ignored = record->type == 5 && (target->HasFlags(ACTOR_FLAG_STATIC | ACTOR_FLAG_SOLID) ||
                                         HasTag(target, TAG_ABILITY_PROJECTILE));
    if (ignored)
    {
        // The target keeps the last-damage details of an earlier hit, since those are written only
        // in the other branch.
        record->amount = 0.0f;
    }
    else
    {
        const ActorType* type = target->GetActorType();
        int killLevel = type != nullptr ? GetKillLevel(type->GetName()) : 0;
        // The bonuses are added together before multiplying, 10% per kill level of the target's
        // type and 5% per level of the meta perk. Kill level 3 and perk level 2 give a factor of
        // 1.4, so 50 becomes 70.
        record->amount *=
            1.0f + 0.1f * (float)killLevel + 0.05f * (float)ActorRules_GetMetaPerkLevel("damage_boost");
        target->keyValues.SetInteger("last_damage_type", record->type);
        target->keyValues.SetInteger("last_damage_dealer_serial",
                                     root != nullptr ? (int32_t)root->GetSerial() : 0);
        // Stored after the bonuses, so the limit of 20 in ChooseDeathTag is compared with the
        // raised damage.
        target->keyValues.SetFloat("last_damage", record->amount);
        const char* dealer = "";
        if (source != nullptr && source->GetActorType() != nullptr)
        {
            const KeyValueStore* values = TypeValues(source);
            // The dealer's id describes the direct source, such as a projectile, while the type id
            // below describes its root owner. Null as the default tells a missing id from an empty
            // one; only a missing one falls back to the type's name.
            dealer = values != nullptr ? values->GetString("damage_dealer_id", nullptr) : nullptr;
            if (dealer == nullptr)
            {
                dealer = source->GetActorType()->GetName();
            }
        }
        target->keyValues.SetString("last_damage_dealer_id", dealer);
        target->keyValues.SetString(
            "last_damage_dealer_type_id",
            root != nullptr && root->GetActorType() != nullptr ? root->GetActorType()->GetName() : "");
    }
    int index = GetPlayerIndexOfActor(root);
    Player* player = FindPlayerByActor(root);
    if (player != nullptr)
    {
        index = player->GetIndex();
    }
    if (player != nullptr && index >= 0 && index < 4)
    {
        // Counts the damage after the bonuses; an ignored hit adds 0.
        levelState.playerStats[index].damageDealt += record->amount;
    }
}

// Starts an empty streak with a new window, measured from the current stage time.
void KillStreakCounter::Reset(int32_t windowMs)
{
    count = 0;
    window = windowMs;
    lastKillTime = StageClock();
}

// Ends a streak when more than the window has passed since the last kill. With a window of 2000
// and a last kill at 10000, the streak still holds at 12000 and ends at 12001. Counts of 0 and 1
// are left as they are.
void KillStreakCounter::Update()
{
    if (disabled || count <= 1)
    {
        return;
    }
    int32_t now = StageClock();
    if ((float)(now - lastKillTime) > (float)window)
    {
        count = 0;
        lastKillTime = now;
    }
}

// Adds a kill and answers the level of the milestone it reached, 1 to 4, or 0 for none. The count
// is compared for equality, so each milestone is rewarded once per streak and not again by the
// kills that follow it.
int KillStreakCounter::OnKill(SOActor* killed)
{
    GameDirector& director = GameDirector::Get();
    DirectorServices& services = director.Services();
    Stage* stage = director.GetStage();
    count++;
    lastKillTime = StageClock();
    Vector3 position = killed != nullptr ? killed->transform.worldPosition : Vector3();
    // Looks for a free place for the reward around the victim. Without one the drop is skipped,
    // but the message, the missions and the players' reactions still follow.
    bool found =
        killed != nullptr && stage != nullptr &&
        CV_HookSet(services.FindSpawnPositionInRadius, "DirectorServices.FindSpawnPositionInRadius") &&
        services.FindSpawnPositionInRadius(stage, &position, killed->transform.worldPosition, 120.0f, 40.0f);
    const char* message;
    int level;
    int kind;
    switch (count)
    {
    case 30:
        message = "Multi Kill!";
        level = 1;
        kind = 2;
        break;
    case 60:
        message = "Mega Kill!";
        level = 2;
        kind = 2;
        break;
    case 90:
        message = "Ultra Kill!";
        level = 3;
        kind = 3;
        break;
    case 120:
        message = "Monster Kill!";
        level = 4;
        kind = 3;
        break;
    // Any other count leaves here, before the rewards and messages.
    default:
        return 0;
    }
    if (found)
    {
        // The first two levels drop a supply item, the last two a perk pick-up.
        if (level <= 2)
        {
            director.GetSupplyManager().DropSupplyItem(&position, true, 180.0f);
        }
        else if (level >= 3 && CV_HookSet(services.DropPerkPickup, "DirectorServices.DropPerkPickup"))
        {
            services.DropPerkPickup(stage, position);
        }
    }
    // Starts the streak over after its last milestone. In survival that is 60 kills, so the levels
    // for 90 and 120 are not reached there; elsewhere it is 120. The next reward then comes at 30
    // again.
    if ((level == 2 && director.GetLevelParameters().survival) || level == 4)
    {
        count = 0;
    }
    if (CV_HookSet(services.MissionsMultikill, "DirectorServices.MissionsMultikill"))
    {
        services.MissionsMultikill(level);
    }
    DirectorHudHooks& hud = director.HudHooks();
    if (CV_HookSet(hud.ShowMessage, "DirectorHudHooks.ShowMessage"))
    {
        // The texts take the count as their one argument, which they do not show.
        hud.ShowMessage(modes::Translate(message), kind, Color{1.0f, 1.0f, 1.0f, 1.0f}, 4.0f);
    }
    for (int i = 0; i < 4; ++i)
    {
        Player* player = director.GetPlayer(i);
        SOActor* actor = player != nullptr ? player->GetMechOrOwnActor() : nullptr;
        // The cast gives null for an AI of another class, and empty player slots give no actor;
        // both are passed over.
        if (GameActorAI* ai = actor != nullptr ? dynamic_cast<GameActorAI*>(actor->GetAI()) : nullptr)
        {
            ai->OnMultikill(actor, level);
        }
    }
    return level;
}

// The number the kill-level formulas scale by, 100 unless the monsterpedia gives another. Text
// that does not start with a number reads as 0 and so also ends up as 100.
int GameDirector::GetKillLevelBase(const char* monsterType)
{
    DMArray* entry = MonsterpediaArray(monsterType);
    const char* base = entry != nullptr ? entry->GetNodeValue("base", "value") : nullptr;
    int value = base != nullptr ? atoi(base) : 100;
    // A base of 0 or less would make every kill count reach every level.
    return value > 0 ? value : 100;
}

// Kills needed grow with the square of the level: with a base of 100, level 3 needs 900. The
// product is made in double and capped, so level 5000, which would need 2500000000, gives
// 2147483647 instead of overflowing.
int GameDirector::GetKillLevelRequirement(const char* monsterType, int level)
{
    double requirement = (double)level * (double)level * (double)GetKillLevelBase(monsterType);
    return requirement < 2147483647.0 ? (int)requirement : 2147483647;
}

// The inverse of GetKillLevelRequirement: with a base of 100, 899 kills are level 2 and 900 are
// level 3. A negative count answers -1, which is distinct from level 0.
int GameDirector::GetKillLevelForCount(const char* monsterType, int kills)
{
    if (kills < 0)
    {
        return -1;
    }
    int base = GetKillLevelBase(monsterType);
    int level = (int)sqrt((double)kills / (double)base);
    // The square root may land slightly off a whole number. The two loops move the level up or
    // down until it is the highest one whose requirement the kills meet.
    while ((double)(level + 1) * (level + 1) * base <= (double)kills)
    {
        level++;
    }
    while (level > 0 && (double)level * level * base > (double)kills)
    {
        level--;
    }
    return level;
}

// Reads the level stored in the profile and does not work it out from the kill count. Without a
// profile or a stored value it is 0, which means no damage bonus in OnDamageDealt.
int GameDirector::GetKillLevel(const char* monsterType)
{
    const char* value =
        monsterType != nullptr ? ProfileValue("KILLCOUNT", monsterType, "kill_level") : nullptr;
    return value != nullptr ? atoi(value) : 0;
}

int GameDirector::GetKillCount(const char* monsterType)
{
    const char* value = monsterType != nullptr ? ProfileValue("KILLCOUNT", monsterType, "kills") : nullptr;
    return value != nullptr ? atoi(value) : 0;
}

// Reads exactly the first 184 bytes, so the record must be at least that long. If the first two
// bytes are 2 and 3 and the rest are zero, the sum is 2 * 7 + 3 * 38 = 128; swapped, it is 97.
uint32_t GameDirector::ComputeScoreRecordCheck(const uint8_t* record)
{
    // Weights fixed per byte position: 31 * position + 7, so a swap of two bytes changes the value too.
    uint32_t check = 0;
    for (int i = 0; i < 184; ++i)
    {
        check += (uint32_t)record[i] * (uint32_t)(31 * i + 7);
    }
    return check;
}

// Packs a survival result into a record of fixed byte positions. The buffer must hold
// kScoreRecordSize bytes. It is cleared first, so a field whose source is unavailable stays zero;
// moving a field would change the layout for whoever reads the record.
void GameDirector::BuildSurvivalScoreRecord(int score, uint8_t* record) const
{
    memset(record, 0, kScoreRecordSize);
    cv_api_t* api = Framework_GetEngineApi();
    const char* recordVersion = api != nullptr && api->GetProgramParameter != nullptr
                                    ? api->GetProgramParameter("score_struct_version")
                                    : nullptr;
    record[0] = (uint8_t)(recordVersion != nullptr ? atoi(recordVersion) : 0);
    const char* region =
        api != nullptr && api->CallExtension != nullptr ? api->CallExtension("GetRegion", "") : nullptr;
    cv_program_t* program = Framework_GetProgram();
    if (program != nullptr)
    {
        // Takes bytes 1 to 16. A version of 16 or more characters fills them all and leaves no
        // terminating zero.
        for (int i = 0; i < 16 && program->version[i] != '\0'; ++i)
        {
            record[1 + i] = (uint8_t)program->version[i];
        }
    }
    // Written only when the region has exactly two characters; otherwise both bytes stay zero.
    if (region != nullptr && strlen(region) == 2)
    {
        record[17] = (uint8_t)region[0];
        record[18] = (uint8_t)region[1];
    }
    // Stores the lowest byte first whatever the machine's own order, so 0x01020304 becomes 04 03
    // 02 01. Going byte by byte also allows odd positions such as 63 and 71.
    auto put32 = [record](int at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
        {
            record[at + i] = (uint8_t)(value >> (8 * i));
        }
    };
    auto put16 = [record](int at, uint32_t value)
    {
        record[at] = (uint8_t)value;
        record[at + 1] = (uint8_t)(value >> 8);
    };
    // The recorded end of the level is used when there is one; a negative endClock falls back to
    // the stage time now.
    put32(20, (uint32_t)(levelState.endClock >= 0 ? levelState.endClock : StageClock()));
    put32(24, (uint32_t)score);
    record[28] = (uint8_t)GetLevel();
    Player* first = GetPlayer(0);
    if (first != nullptr)
    {
        const Array<String>& perks = first->GetPerks();
        // Bytes 29 to 60 hold at most 32 perks of the first player, one byte each; further perks
        // are left out. A serial above 255 keeps only its low byte, so 300 is stored as 44.
        for (int i = 0; i < perks.Count() && i < 32; ++i)
        {
            int serial = CV_HookSet(services.GetPerkSerialNumber, "DirectorServices.GetPerkSerialNumber")
                             ? services.GetPerkSerialNumber(perks[i].CStr())
                             : 0;
            record[29 + i] = (uint8_t)serial;
        }
    }
    record[61] = 1;
    record[62] = (uint8_t)players.Count();
    for (int i = 0; i < 4; ++i)
    {
        // Bytes 63 to 70, two per player slot. Only the low 16 bits fit: 70000 kills would be
        // stored as 4464.
        put16(63 + 2 * i, (uint32_t)levelState.playerStats[i].kills);
    }
    // The date and time are in the device's local time zone. The library counts years from 1900
    // and months from 0, hence the additions.
    time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) != nullptr)
    {
        put16(71, (uint32_t)(local.tm_year + 1900));
        record[73] = (uint8_t)(local.tm_mon + 1);
        record[74] = (uint8_t)local.tm_mday;
        record[75] = (uint8_t)local.tm_hour;
        record[76] = (uint8_t)local.tm_min;
    }
    // Must stay the last write: the sum covers bytes 0 to 183, and a field changed after it would
    // no longer match. It takes bytes 184 to 187 itself.
    put32(184, ComputeScoreRecordCheck(record));
}

// Refreshes the best score known so far, reports the new score to the log and the statistics, and
// sends a record to the leaderboard for each player who has an actor.
void GameDirector::SubmitSurvivalScore(int score)
{
    if (services.LogPlayEvent != nullptr)
    {
        String event = String::Format("HighScore:Survival %d", score);
        services.LogPlayEvent(event.CStr());
    }
    // Scores are kept apart by the number of players: two players use "survival_2" for both the
    // profile and the leaderboard.
    String category = String::Format("survival_%d", players.Count());
    const char* stored = ProfileValue("HighScore", category.CStr(), "value");
    bestSurvivalScore = stored != nullptr ? atoi(stored) : 0;
    // Without the service the answer is -1, which cannot replace a stored best of 0 or more. The
    // best becomes the larger of the profile's and the leaderboard's value; the new score is not
    // part of this comparison.
    int cached = CV_HookSet(services.GetLeaderboardScore, "DirectorServices.GetLeaderboardScore")
                     ? services.GetLeaderboardScore(category.CStr())
                     : -1;
    if (cached > bestSurvivalScore)
    {
        bestSurvivalScore = cached;
    }
    if (services.SendStatisticsEvent != nullptr)
    {
        services.SendStatisticsEvent("SurvivalScore", parameters.gameType, score);
    }
    uint8_t record[kScoreRecordSize];
    // Built once before the loop, so all players submit the same bytes and differ only in the
    // index passed along.
    BuildSurvivalScoreRecord(score, record);
    for (int i = 0; i < 4 && i < players.Count(); ++i)
    {
        if (players[i]->GetMechOrOwnActor() != nullptr &&
            CV_HookSet(services.SubmitLeaderboardScore, "DirectorServices.SubmitLeaderboardScore"))
        {
            services.SubmitLeaderboardScore(i, category.CStr(), record, kScoreRecordSize);
        }
    }
}
