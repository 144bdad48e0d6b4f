/*
 * Builds the list of perks the players can pick from on a level-up, a reroll or a random drop. A
 * request rebuilds the shared pool from the perk manager, drops what is locked, drops what does
 * not fit the present run, then shuffles; the order matters because each step works on what the
 * one before it left in the pool. Level-up choices and rerolls take the first three ids and send
 * them to the choice screen as text, while a random drop draws one id from the whole pool. Since
 * the pool belongs to the single shared instance, its content is valid only until the next
 * request.
 */
#include "rules/modes/PerkOffers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "LatestUnlocks.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/SOActor.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/UnsetHook.h"
#include "framework/FrameworkHooks.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "rules/modes/PerkManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"

namespace
{
const char* const kChooseScreen = "ChooseGadget";
// Longest item of a black list that is compared at all.
const int kMaxBlackListItem = 1022;

// With no unlock hook installed every id counts as unlocked, so the pool is then not narrowed by
// progress.
bool IsUnlocked(const char* id)
{
    const PlayerServices& services = Actors_GetPlayerServices();
    return !CV_HookSet(services.isUnlocked, "PlayerServices.isUnlocked") ||
           services.isUnlocked(id, services.user);
}

// The perk ids a player holds: the actor layer's list when the player has its logic, else the director's.
const Array<String>& PerksOf(Player* player)
{
    // The player must not be null here, because the fallback reads its own list; the callers test
    // for that first.
    if (actors::Player* logic = Rules_GetPlayerLogic(player))
    {
        return logic->perkIds;
    }
    return player->GetPerks();
}

// A perk taken several times stands in the list several times, so the result is the number of
// copies held.
int CountIn(const Array<String>& list, const char* id)
{
    int n = 0;
    for (const String& held : list)
    {
        n += held.Equals(id) ? 1 : 0;
    }
    return n;
}

bool AnyPlayerHolds(const char* id)
{
    GameDirector& director = GameDirector::Get();
    for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
    {
        Player* player = director.GetPlayer(i);
        if (player != nullptr && CountIn(PerksOf(player), id) > 0)
        {
            return true;
        }
    }
    return false;
}

// The copies are counted for each player alone and never added up: with times 2, two players
// holding one copy each give false, one player holding two gives true.
bool AnyPlayerHoldsAtLeast(const char* id, int times)
{
    GameDirector& director = GameDirector::Get();
    for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
    {
        Player* player = director.GetPlayer(i);
        if (player != nullptr && CountIn(PerksOf(player), id) >= times)
        {
            return true;
        }
    }
    return false;
}

// Whether a player holds any of the comma-separated ids.
bool HoldsBlackListed(const String& list)
{
    // Items are compared exactly as written, without trimming: "a,,b" tests a and b and skips the
    // empty item, while "a, b" tests " b" with its blank. An item over the length limit is skipped
    // whole, not cut.
    const char* at = list.CStr();
    while (at != nullptr && *at != 0)
    {
        const char* end = strchr(at, ',');
        size_t length = end != nullptr ? (size_t)(end - at) : strlen(at);
        if (length > 0 && length <= (size_t)kMaxBlackListItem)
        {
            String item(at, (int)length);
            if (AnyPlayerHolds(item.CStr()))
            {
                return true;
            }
        }
        // A null pointer after the last item ends the loop; otherwise the scan goes on just behind
        // the comma.
        at = end != nullptr ? end + 1 : nullptr;
    }
    return false;
}

// The ids are separated by semicolons with none at the end, as in "a;b;c"; an empty list gives an
// empty text.
String JoinIds(const Array<String>& ids)
{
    String text;
    for (int i = 0; i < ids.Count(); ++i)
    {
        if (i > 0)
        {
            text.Append(";");
        }
        text.Append(ids[i].CStr());
    }
    return text;
}

// Game type 1 is the one for which Rules_CreateGameMode builds the survival mode. The result is
// passed on as the permission for epic offers, so survival never rolls for them.
bool NotSurvival()
{
    return GameDirector::Get().GetLevelParameters().gameType != 1;
}
} // namespace

PerkOffers& PerkOffers::Get()
{
    static PerkOffers offers;
    return offers;
}

PerkOffers::PerkOffers()
{
    pool.shrinkOnRemove = true;
}

// Starts from an empty pool, so nothing filtered out for an earlier request stays missing. A perk
// without a "hidden" entry in its metadata is offered; with several such entries the first
// decides.
void PerkOffers::BuildPerkPool()
{
    pool.Empty();
    PerkManager& manager = PerkManager::Get();
    for (int i = 0; i < manager.GetCount(PERK_CATEGORY_PERKS); ++i)
    {
        PerkDefinition* definition = manager.GetByIndex(PERK_CATEGORY_PERKS, i);
        const ScriptedPerkDefinition* scripted = Perk_AsScripted(definition);
        // Definitions built at run time (the difficulty and the mech's shield) are the rules' own.
        if (scripted == nullptr)
        {
            continue;
        }
        bool hidden = false;
        for (const StringMapEntry& entry : scripted->ReadMetaData())
        {
            if (entry.key.Equals("hidden"))
            {
                hidden = Perk_IsTrueText(entry.value.CStr());
                break;
            }
        }
        if (!hidden)
        {
            pool.Add(definition->id);
        }
    }
}

void PerkOffers::FilterUnlocked()
{
    for (int i = 0; i < pool.Count();)
    {
        if (!IsUnlocked(pool[i].CStr()))
        {
            // The next id moves into this slot, so the index stays; advancing here would leave
            // that id untested.
            pool.RemoveAt(i);
            continue;
        }
        ++i;
    }
}

bool PerkOffers::AllowOfferEpic() const
{
    // The threshold is 0.02 plus 0.01 per level of the booster: level 0 gives 0.02, level 3 gives
    // 0.05.
    float chance = (float)ActorRules_GetMetaPerkLevel("epic_booster") * 0.01f + 0.02f;
    return chance >= (float)rand() / 2147483647.0f;
}

void PerkOffers::FilterPool(bool allowEpic)
{
    // One roll serves the whole pool, so epic perks stay or go together. When epics are not
    // allowed, the roll is skipped and takes no number from the generator.
    bool epicNow = allowEpic && AllowOfferEpic();
    // The entries stay empty without an active profile, and the tests below ignore empty ones.
    String rerolled[3];
    if (Profile* profile = ProfileManager::Get().GetActiveProfile())
    {
        const char* const nodes[3] = {"last_rerolled_perk_0", "last_rerolled_perk_1", "last_rerolled_perk_2"};
        for (int i = 0; i < 3; ++i)
        {
            const char* id = profile->GetValue("INFO", nodes[i], "value");
            rerolled[i].Assign(id != nullptr ? id : "");
        }
    }
    // True for exactly one living player; in a larger session it also becomes true while all but
    // one are dead.
    bool alone = GameDirector::Get().CountLivingPlayers() == 1;
    PerkManager& manager = PerkManager::Get();
    for (int i = 0; i < pool.Count();)
    {
        const char* id = pool[i].CStr();
        const PerkDefinition* definition = manager.FindPerk(id, PERK_CATEGORY_PERKS);
        const ScriptedPerkDefinition* scripted = Perk_AsScripted(definition);
        bool remove = false;
        if (scripted != nullptr && scripted->coopOnly && alone)
        {
            remove = true;
        }
        else if (scripted != nullptr && scripted->epic && !epicNow)
        {
            remove = true;
        }
        else if ((!rerolled[0].IsEmpty() && rerolled[0].Equals(id)) ||
                 (!rerolled[1].IsEmpty() && rerolled[1].Equals(id)) ||
                 (!rerolled[2].IsEmpty() && rerolled[2].Equals(id)))
        {
            remove = true;
        }
        else if (scripted != nullptr && HoldsBlackListed(scripted->blackListedPerks))
        {
            remove = true;
        }
        else if (scripted != nullptr && scripted->numLimit >= 1 &&
                 AnyPlayerHoldsAtLeast(id, scripted->numLimit))
        {
            remove = true;
        }
        if (remove)
        {
            // The id pointer refers to the text of this pool entry, so it must not be used after
            // the removal.
            pool.RemoveAt(i);
            continue;
        }
        ++i;
    }
}

// With the flag set, one recent perk unlock is drawn and moved to the front, which puts it among
// the first ids that BuildOffers hands out.
void PerkOffers::ShufflePool(bool frontLatestUnlock)
{
    int size = pool.Count();
    for (int i = 0; i < size; ++i)
    {
        // An empty pool never enters the loop, so the remainder is not taken by zero.
        int j = rand() % size;
        String swap = pool[i];
        pool[i] = pool[j];
        pool[j] = swap;
    }
    if (!frontLatestUnlock)
    {
        return;
    }
    Array<modes::LatestUnlock> perks;
    for (const modes::LatestUnlock& unlock : modes::CollectLatestUnlocks())
    {
        if (unlock.type.Equals("perk"))
        {
            perks.Add(unlock);
        }
    }
    if (perks.Count() == 0)
    {
        return;
    }
    const modes::LatestUnlock& drawn = perks[rand() % perks.Count()];
    int at = -1;
    for (int i = 0; i < pool.Count(); ++i)
    {
        if (pool[i] == drawn.name)
        {
            at = i;
            break;
        }
    }
    // The drawn unlock may have been filtered out. No second one is drawn then, and no drop is
    // counted.
    if (at < 0)
    {
        return;
    }
    // The id is copied before its entry is removed. With the pool A, B, C, D and C drawn, the
    // result is C, A, B, D.
    String id = pool[at];
    pool.RemoveAt(at);
    pool.Insert(0, id);
    modes::CountLatestUnlockDrop(drawn);
}

// The ids are appended to the list, which is not emptied first. Fewer than count come out when the
// pool is smaller, and a null list only prepares the pool.
void PerkOffers::BuildOffers(bool allowEpic, bool frontLatestUnlock, int32_t count, Array<String>* out)
{
    BuildPerkPool();
    FilterUnlocked();
    FilterPool(allowEpic);
    ShufflePool(frontLatestUnlock);
    if (out == nullptr)
    {
        return;
    }
    for (int i = 0; i < count && i < pool.Count(); ++i)
    {
        out->Add(pool[i]);
    }
}

void PerkOffers::OfferLevelUpChoice()
{
    // A choice that is already in the screen stack is left alone, so a further level-up does not
    // replace its cards.
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    if (CV_HookSet(screens.IsScreenInStack, "EmberlineScreenHooks.IsScreenInStack") &&
        screens.IsScreenInStack(kChooseScreen))
    {
        return;
    }
    GameDirector& director = GameDirector::Get();
    String players;
    int count = director.GetNumberOfPlayers();
    for (int i = 0; i < count; ++i)
    {
        SOActor* actor = director.GetPlayerActor(i, true);
        if (actor == nullptr)
        {
            continue;
        }
        players.AppendFormat("%d", (int)actor->GetHandle());
        if (i != count - 1)
        {
            players.Append(";");
        }
    }
    Array<String> offers;
    BuildOffers(NotSurvival(), true, 3, &offers);
    if (offers.Count() == 0)
    {
        // Nothing unlocked is left to offer (every gadget taken to its limit): the level-ups are spent on
        // nothing, rather than opening a choice without a card that only the back key leaves, and that the
        // level bar would offer again and again.
        while (floorf(director.XPToLevel(director.GetExperience())) - director.GetAcknowledgedLevel() >= 1.0f)
        {
            director.AcknowledgeLevel();
        }
        CV_Core_Log(CV_LOG_INFO, "PerkOffers: no gadget is unlocked to offer; the level-up is spent.");
        return;
    }
    String gadgets = JoinIds(offers);
    String levels;
    // Counts the whole levels not yet acknowledged: a level of 4.7 with 2 acknowledged sends 2.
    // This path acknowledges none itself.
    levels.AssignFormat(
        "%d", (int)(floorf(director.XPToLevel(director.GetExperience())) - director.GetAcknowledgedLevel()));
    if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
    {
        // The three messages go out before the screen is pushed further down.
        screens.SendScreenMessage(kChooseScreen, "levels", levels.CStr());
        screens.SendScreenMessage(kChooseScreen, "player", players.CStr());
        screens.SendScreenMessage(kChooseScreen, "gadgets", gadgets.CStr());
    }
    if (CV_Core_IsFeatureEnabled("LEVEL_UP_SLOWDOWN"))
    {
        director.AddTimeDilation("LevelUpSlowdown", true, 1.0f, 0.5f);
    }
    if (CV_HookSet(screens.PushScreen, "EmberlineScreenHooks.PushScreen"))
    {
        screens.PushScreen(kChooseScreen, 0);
    }
}

// Runs the full build again, with a new epic roll and a new latest unlock, but sends only the
// cards; levels and players stay as sent before. If nothing is left, an empty text is sent.
void PerkOffers::RerollOffers()
{
    Array<String> offers;
    BuildOffers(NotSurvival(), true, 3, &offers);
    String gadgets = JoinIds(offers);
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
    {
        screens.SendScreenMessage(kChooseScreen, "gadgets", gadgets.CStr());
    }
}

String PerkOffers::DrawRandomPerk(bool allowEpic, bool frontLatestUnlock)
{
    BuildPerkPool();
    FilterUnlocked();
    FilterPool(allowEpic);
    ShufflePool(frontLatestUnlock);
    // Drawn from the game's generator as it stands: seeding it again from the clock here made a level that
    // drops a perk play differently on every run of the same seed.
    if (pool.Count() == 0)
    {
        return String();
    }
    return pool[rand() % pool.Count()];
}
