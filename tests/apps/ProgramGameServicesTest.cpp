// What the actors, the director and the menus ask of the layers above them, answered by the program's own
// wiring: a campaign level on the shipped content where batteries buy a time scope's activation, pick-ups
// show their texts and the monsters get the difficulty perk, and the menus where the catalogue, the
// leaderboards, the scripts' crystals and the meta perk missions meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "actors/behaviors/BehaviorServices.h"
#include "actors/brains/ActorAIPlayer.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorPerks.h"
#include "actors/core/ActorAI.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "actors/types/TagRegistry.h"
#include "cv/ShaderEffectPostProcessing.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/missions/AchievementManager.h"
#include "rules/missions/Mission.h"
#include "rules/missions/MissionManager.h"
#include "rules/modes/PerkManager.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/UnlockManager.h"
#include "screens/level/Hud.h"
#include "screens/level/LevelEndedServices.h"
#include "screens/level/TooltipManager.h"
#include "screens/menus/LeaderboardsManager.h"
#include "screens/menus/ScreenUnlocks.h"
#include "scripting/SquirrelManager.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
// Either screen counts, so a test can go on from the intro without waiting for it to end. The
// names are compared whole, and another screen on top gives false.
bool InMenus()
{
    std::string top = ProgramRun::TopScreenName();
    return top == "MainMenu" || top == "Intro";
}

// The first level won: the world map's recount then grants its unlock (the "mech" meta perk); with nothing
// won it grants only the defaults.
void WinTheFirstLevel()
{
    // Without an active profile nothing is written and the caller isn't told. The value is the
    // text "1", not a number. Call this before pushing "WorldMap", because the recount on that
    // screen's entry is what reads the win.
    if (Profile* profile = ProfileManager::Get().GetActiveProfile())
    {
        profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
    }
}

// Collects the live actors whose type name equals the given path exactly, in the stage's index
// order. The result is a snapshot of pointers the stage owns: the list doesn't change when actors
// come or go later. A null stage gives an empty list.
std::vector<SOActor*> ActorsOfType(Stage* stage, const char* type)
{
    std::vector<SOActor*> found;
    for (int i = 0; stage != nullptr && i < stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
        // The stage's list also holds objects that are no actors, and an actor may lack a type, so
        // both are ruled out before the name is read.
        if (actor != nullptr && actor->IsLive() && actor->GetActorType() != nullptr &&
            strcmp(actor->GetActorType()->GetName(), type) == 0)
        {
            found.push_back(actor);
        }
    }
    return found;
}

// Finds the record by the object's identity, not by its text. The pointer leads to the manager's
// own record, so callers copy what they need from it at once.
const TooltipRecord* TooltipOf(StageObject* object)
{
    TooltipManager& tooltips = TooltipManager::Get();
    for (int i = 0; i < tooltips.GetCount(); ++i)
    {
        if (tooltips.GetRecord(i).object == object)
        {
            return &tooltips.GetRecord(i);
        }
    }
    return nullptr;
}

// Gives null when the registry doesn't know the type, so a misspelt path shows up as a missing
// actor and not as a crash here.
SOActor* Create(Stage* stage, const char* type, const Vector3& at)
{
    ActorType* found = ActorTypeRegistry::Global().GetActorType(type, true);
    return found != nullptr ? SOActor_From(stage->CreateActor(found, at, false, 0.0f)) : nullptr;
}

// Looks for the text anywhere in a line, so prefixes the log puts in front don't matter. With no
// lines at all it gives false, which an expectation of absence takes as a pass.
bool HasLine(const std::vector<std::string>& lines, const char* text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}
} // namespace

// Salt Marsh (chapter 2, level 2) holds a time scope.
TEST(ProgramGameServices, BatteriesBuyTheTimeScopeAndPickUpsShowTheirTexts)
{
    ProgramRun run;
    // The phases run in this order, at most one step per call of the callback. A level without a
    // time scope goes from SETTLING straight to DONE.
    enum Phase
    {
        MENUS,
        MAP,
        SETTLING,
        COLLECTING,
        USING,
        USED,
        EMPTY_USE,
        SLOWED,
        DONE
    };
    Phase phase = MENUS;
    // Counts the calls since the current phase began. It is raised before the switch, so after a
    // reset to 0 the next call sees 1; checks such as "since == 1" rely on that.
    int since = 0;
    int monstersSeenAt = -1;
    SOActor* scope = nullptr;
    SOActor* perkPickup = nullptr;
    Vector3 scopeAt;
    // The results start at values the expectations reject, so a phase that is never reached fails
    // the test. For the same reason scopeStillUsable starts as true, and the two speeds start at
    // -1 and -2, which can't compare equal.
    int energyAfterBatteries = -1;
    int energyAfterUse = -1;
    int energyAfterEmptyUse = -1;
    int scopesActivated = -1;
    bool scopeStillUsable = true;
    bool teleported = false;
    bool crystalIconFlew = false;
    std::string perkLabel;
    std::string perkName;
    bool monsterHasDifficultyPerk = false;
    float difficultySpeed = -1.0f;
    float campaignSpeed = -2.0f;
    bool mechHasShield = false;
    float shieldResistance = 0.0f;
    float slowMotionBlur = -1.0f;
    float overlayShare = -1.0f;
    std::string overlayTable;
    bool takeOffSent = false;
    std::string rerollsLeft;
    uint32_t usable = TagRegistry::Global().FindOrRegister("USABLE");

    run.Run(
        [&](int)
        {
            // Director and stage are asked for anew on each call, because the stage comes into
            // being while the run is under way and is null in the menus.
            GameDirector& director = GameDirector::Get();
            Stage* stage = director.GetStage();
            ++since;
            switch (phase)
            {
            case MENUS:
                // The level is played from the world map, whose entry grants the unlocks (the default perks
                // and the first win's mech).
                if (InMenus())
                {
                    // The win has to be in the profile before the push: the map grants by what it
                    // finds there when it is entered.
                    WinTheFirstLevel();
                    GetScreenManager().PushScreenByName("WorldMap", 0);
                    phase = MAP;
                    since = 0;
                }
                break;
            case MAP:
                if (since > 10)
                {
                    ProgramRun::StartCampaignLevel(2, 1);
                    phase = SETTLING;
                    since = 0;
                }
                break;
            case SETTLING:
            {
                // Until the level plays: the hero there and no overlay (the first level's tutorial) on top.
                if (ProgramRun::Hero() == nullptr || ProgramRun::TopScreenName() != "Stage" ||
                    stage == nullptr)
                {
                    // Holding the count at 0 makes the waits below start from the moment the level
                    // plays without interruption; an overlay that opens midway starts them again.
                    since = 0;
                    break;
                }
                std::vector<SOActor*> monsters = ActorsOfType(stage, "actors/monsters/dagon.xml");
                std::vector<SOActor*> crabs = ActorsOfType(stage, "actors/monsters/crab.xml");
                monsters.insert(monsters.end(), crabs.begin(), crabs.end());
                // The waves bring the first monsters after a few seconds; each gets its perk a moment after
                // it appears.
                if (monsters.empty())
                {
                    // Monsters that are gone again before their wait is over don't count, and the
                    // next one to appear gets a full wait of its own.
                    monstersSeenAt = -1;
                }
                else if (monstersSeenAt < 0)
                {
                    monstersSeenAt = since;
                }
                // At least 60 calls pass, and 30 more after the first monster is seen. Seen at 20,
                // the test goes on at 60; seen at 200, it goes on at 230. If none has come by 1200
                // it goes on without, and the perk expectation then fails.
                if (since < 60 || (monsters.empty() && since < 1200) ||
                    (monstersSeenAt >= 0 && since < monstersSeenAt + 30))
                {
                    break;
                }
                for (SOActor* monster : monsters)
                {
                    // One monster with the perk is enough, since a later one may have appeared too
                    // recently to have received it.
                    ActorPerks* perks = Actors_GetPerks(monster);
                    monsterHasDifficultyPerk =
                        monsterHasDifficultyPerk || (perks != nullptr && perks->HasPerk("DIFFICULTY_PERK"));
                }
                if (PerkDefinition* difficulty = PerkManager::Get().FindPerk("DIFFICULTY_PERK", 0))
                {
                    difficultySpeed = difficulty->modifiers.GetFloat("speed_increase", 0.0f);
                }
                // The campaign's speed-up for monsters is the sum of two sets, the one for
                // creatures and the one for monsters. The difficulty perk is expected to carry
                // that same sum.
                campaignSpeed = MetaGame::Get().GetCreatureModifierSet().GetFloat("speed_increase", 0.0f) +
                                MetaGame::Get().GetMonsterModifierSet().GetFloat("speed_increase", 0.0f);
                SOActor* mech = director.GetPlayer(0) != nullptr ? director.GetPlayer(0)->GetMech() : nullptr;
                ActorPerks* mechPerks = mech != nullptr ? Actors_GetPerks(mech) : nullptr;
                mechHasShield = mechPerks != nullptr && mechPerks->HasPerk("MECH_BALLISTIC_SHIELD");
                // The actor's perks tell whether the mech has the shield; its strength is read
                // from the perk's definition.
                if (PerkDefinition* shield = PerkManager::Get().FindPerk("MECH_BALLISTIC_SHIELD", 0))
                {
                    shieldResistance = shield->modifiers.GetFloat("projectile_resistance_increase", 0.0f);
                }

                std::vector<SOActor*> scopes = ActorsOfType(stage, "actors/props/timescope.xml");
                scope = scopes.empty() ? nullptr : scopes[0];
                if (scope == nullptr)
                {
                    // Going to DONE ends the run, and the assertion after it reports the missing
                    // scope before the unmeasured values are compared.
                    phase = DONE;
                    break;
                }
                // Copied here, because the two later moves beside the scope are worked out from
                // this position.
                scopeAt = scope->transform.worldPosition;
                if (Profile* profile = ProfileManager::Get().GetActiveProfile())
                {
                    // A missing value becomes an empty text, which the expectation can tell apart
                    // from a stored "0".
                    const char* value = profile->GetValue("INFO", "rerolls_left", "value");
                    rerollsLeft = value != nullptr ? value : "";
                }
                // The brain tells the director of a teleport.
                stage->SendCommand(ProgramRun::Hero(), g_commandWords.teleport);
                // Four batteries and a crystal where the player stands, a statue's perk drop further off; the
                // level's own batteries go first (and any the hero took already), so that these four are all
                // there are.
                for (SOActor* battery : ActorsOfType(stage, "actors/pick-ups/battery.xml"))
                {
                    // The loop walks the snapshot from ActorsOfType, not the stage's own list, so
                    // deleting on the way doesn't upset it.
                    stage->DeleteStageObject(battery);
                }
                // Deleting the actors leaves the count of those already collected as it was. With
                // one taken earlier, the four new ones would make 5 instead of the expected 4.
                director.GetLevelState().batteries = 0;
                SOActor* rider = director.GetPlayerActor(0, true);
                Vector3 at = rider->transform.worldPosition;
                // They are placed on the player's own position, so they are collected without any
                // movement input.
                for (int i = 0; i < 4; ++i)
                {
                    Create(stage, "actors/pick-ups/battery.xml", at);
                }
                Create(stage, "actors/pick-ups/crystal.xml", at);
                const ActorBehaviorServices& behaviors = Actors_GetBehaviorServices();
                if (behaviors.dropPerkPickup != nullptr)
                {
                    // The distance of 400 keeps the drop away from the player: it must still lie
                    // there 90 calls later, when its label is read.
                    behaviors.dropPerkPickup(true, Vector3{at.x + 400.0f, at.y, at.z}, behaviors.user);
                }
                phase = COLLECTING;
                since = 0;
                break;
            }
            case COLLECTING:
                // Checked on each call and before the wait below, because an icon in flight may be
                // gone by the time the wait ends. Once seen, the flag stays set.
                if (Hud::Get().GetFlyingIcons().Count() > 0)
                {
                    crystalIconFlew = true;
                }
                if (since < 90)
                {
                    break;
                }
                // Read before the move to the scope, so the 4 can only come from the batteries and
                // not yet be spent.
                energyAfterBatteries = PlayerRules_GetEnergyCount();
                teleported = director.GetLevelState().playerTeleported;
                {
                    std::vector<SOActor*> perks = ActorsOfType(stage, "actors/pick-ups/perk.xml");
                    // Of several perk pick-ups the last in stage order is taken, as the drop was
                    // added after the level's own objects.
                    perkPickup = perks.empty() ? nullptr : perks.back();
                }
                if (const TooltipRecord* record = TooltipOf(perkPickup))
                {
                    // The text is copied into the test's string, so it outlives the pick-up and
                    // its record.
                    perkLabel = record->rawText.CStr();
                }
                {
                    const ActorBehaviorServices& behaviors = Actors_GetBehaviorServices();
                    // The label of the first perk pick-up names a perk by its metadata.
                    for (int i = 0; i < PerkManager::Get().GetCount(0); ++i)
                    {
                        PerkDefinition* perk = PerkManager::Get().GetByIndex(0, i);
                        const char* name = behaviors.getPerkName != nullptr
                                               ? behaviors.getPerkName(perk->id.CStr(), behaviors.user)
                                               : nullptr;
                        // The label has to be exactly "Perk: " and the name that the service gives
                        // for one of the known perks. If no perk fits, perkName stays empty and
                        // the expectation prints the label that was found.
                        if (name != nullptr && perkLabel == std::string("Perk: ") + name)
                        {
                            perkName = name;
                        }
                    }
                }
                // Beside the scope, "use".
                stage->SetObjectPosition(director.GetPlayerActor(0, true),
                                         Vector3{scopeAt.x + 60.0f, scopeAt.y, scopeAt.z});
                phase = USING;
                since = 0;
                break;
            case USING:
                // A tutorial overlay (the batteries' energy) holds the game's input until it goes.
                if (ProgramRun::TopScreenName() != "Stage")
                {
                    // The press below is timed from the moment the stage is on top. Without the
                    // reset the key could go down while the overlay takes the input.
                    since = 0;
                    break;
                }
                if (since == 5)
                {
                    // The player is put beside the scope again right before the key press, since
                    // an overlay may have held this phase for a while after the first move.
                    stage->SetObjectPosition(director.GetPlayerActor(0, true),
                                             Vector3{scopeAt.x + 60.0f, scopeAt.y, scopeAt.z});
                    // The key stays down from call 5 to call 10, so the game sees it held over
                    // several updates before it is released.
                    run.KeyDown(SDLK_e);
                }
                if (since == 10)
                {
                    run.KeyUp(SDLK_e);
                }
                if (since == 20)
                {
                    // Ten calls after the release the use has been dealt with. Three traces are
                    // taken: the energy falls from 4 to 0, the scope loses its tag, and the
                    // stage's counter stands at 1.
                    energyAfterUse = PlayerRules_GetEnergyCount();
                    scopeStillUsable = scope->tags.Test(usable);
                    scopesActivated = stage->keyValues.GetInteger("timescopes_activated", 0);
                    phase = EMPTY_USE;
                    since = 0;
                }
                break;
            case EMPTY_USE:
                // Without energy a scope takes nothing more.
                if (since == 1)
                {
                    // The first use took this tag away. It is put back so that the lack of energy
                    // is what stands between the player and a second activation.
                    scope->tags.Set(usable);
                    StageMessage use;
                    // The message goes straight to the scope, without key or distance playing a
                    // part. The handle tells the scope who uses it.
                    use.command = g_commandWords.use;
                    use.handle = StageObjectHandle(director.GetPlayerActor(0, true));
                    stage->SendMessage(scope, use);
                }
                if (since == 10)
                {
                    // The count was 0 before this use. A use that was still paid for would show as
                    // a value other than 0.
                    energyAfterEmptyUse = PlayerRules_GetEnergyCount();
                    // A nuke's slow-down tints and blurs the picture.
                    director.AddTimeDilation("nuke", false, 3.0f, 0.2f);
                    phase = SLOWED;
                    since = 0;
                }
                break;
            case SLOWED:
                // The slow-down gets 20 calls to reach the picture; its parameters are read while
                // the dilation is still active.
                if (since == 20)
                {
                    // Every variant carries them; the shipped product has the plain one (no COLOR_GRADING).
                    ShaderEffectPostProcessingColorGrading* grading = PostProcessingEffects::Get()->plain;
                    // Without a grading effect both values stay at -1, which the "greater than 0"
                    // expectations reject.
                    slowMotionBlur = grading != nullptr ? grading->firstParameter : -1.0f;
                    overlayShare = grading != nullptr ? grading->secondParameter : -1.0f;
                    overlayTable = director.GetActiveOverlayTable();
                    // The won level sends the player's actor off in the mech a second later.
                    director.CompleteLevel();
                    // Looked up in the same call that completes the level, while the command is
                    // still waiting. A second later it would have been carried out and no longer
                    // be found.
                    takeOffSent = stage->FindDelayedCommand(ProgramRun::Hero(),
                                                            g_commandWords.mech_take_off) != nullptr;
                    phase = DONE;
                }
                break;
            default:
                break;
            }
            // The limit of 3000 holds for a single phase, not for the run, because each move to
            // another waiting phase sets the count back to 0.
            return phase != DONE && since < 3000;
        });

    // An assertion and not an expectation: without a scope the phases after SETTLING didn't run,
    // and the remaining checks would only report starting values.
    ASSERT_NE(scope, nullptr) << "the level has no time scope";
    EXPECT_TRUE(teleported);
    // The game mode's rerolls come from the "reroll_perks" meta perk (none yet).
    EXPECT_EQ(rerollsLeft, "0");
    EXPECT_EQ(energyAfterBatteries, 4);
    EXPECT_TRUE(crystalIconFlew);
    EXPECT_EQ(scopesActivated, 1);
    EXPECT_FALSE(scopeStillUsable);
    EXPECT_EQ(energyAfterUse, 0);
    EXPECT_EQ(energyAfterEmptyUse, 0);
    EXPECT_FALSE(perkLabel.empty()) << "no perk pick-up was dropped";
    EXPECT_FALSE(perkName.empty()) << perkLabel;
    EXPECT_TRUE(monsterHasDifficultyPerk);
    // Both sides are computed by the program, so the test keeps holding when the campaign's
    // balance changes.
    EXPECT_FLOAT_EQ(difficultySpeed, campaignSpeed);
    EXPECT_TRUE(mechHasShield);
    EXPECT_FLOAT_EQ(shieldResistance, 0.5f);
    EXPECT_GT(slowMotionBlur, 0.0f);
    EXPECT_GT(overlayShare, 0.0f);
    EXPECT_EQ(overlayTable, "color-grading/RGBTable-nuke.png");
    EXPECT_TRUE(takeOffSent);
}

// Before any level: the local users are logged in, the engine brains are all there, a script's crystals
// count for the crystal missions, the abilities fill the catalogue and, once the first level is won, the
// world map grants its unlock (the "mech" meta perk, which earns the "MECHANIC" achievement).
TEST(ProgramGameServices, TheMenusMeetTheCatalogueTheBoardsAndTheMissions)
{
    ProgramRun run;
    bool inMenus = false;
    bool loggedIn = false;
    std::string ninthBrain;
    bool autoCoopHasInput = false;
    int crystalsBefore = -1;
    int crystalsAfter = -1;
    int hoardBefore = -1;
    int hoardAfter = -1;
    String abilityTitle;
    String abilityDescription;
    cv_bitmap_t* abilityIcon = nullptr;
    bool unlocksScreenKnowsNova = false;
    LevelEndedUnlock weaponCard;
    bool weaponCardFound = false;
    // The "before" flags start as true and the "after" flags as false, the opposite of what is
    // expected, so a value that is never measured can't pass.
    bool mechBefore = true;
    bool mechAfter = false;
    bool mechanicBefore = true;
    bool mechanicAfter = false;
    int since = 0;
    // Gives the mission's progress, or -1 when there is no such mission. In that case both
    // readings are -1, and since -1 isn't -1 + 25 the comparison fails.
    auto hoardProgress = []
    {
        MissionManager& missions = MissionManager::Get();
        for (int i = 0; i < missions.GetNumberOfMissions(); ++i)
        {
            Mission* mission = missions.GetMission(i);
            if (mission != nullptr && mission->id.Equals("CRYSTAL_HOARD"))
            {
                return mission->progress;
            }
        }
        return -1;
    };
    run.Run(
        [&](int)
        {
            // The first call that finds the menus does all the measuring in one go; the calls
            // after it only wait for the world map.
            if (!inMenus)
            {
                if (!InMenus())
                {
                    return true;
                }
                inMenus = true;
                loggedIn = LeaderboardsManager::Get().loggedIn;
                // Zeroed first, so that bytes the builder leaves alone have a fixed value. The
                // size passed on below is taken from the array and follows any change to it.
                uint8_t record[188] = {};
                GameDirector::Get().BuildSurvivalScoreRecord(1234, record);
                DirectorServices& director = GameDirector::Get().Services();
                // The submission's effect is looked for in the log: after the run there must be no
                // line that complains of a score sent before the login.
                if (director.SubmitLeaderboardScore != nullptr)
                {
                    director.SubmitLeaderboardScore(0, "survival_1", record, (int)sizeof(record));
                }
                // The index counts from 0, so 8 is the ninth brain. An empty slot leaves the name
                // empty, and the expectation fails.
                ActorAI* brain = ActorAIRegistry::Global().GetByIndex(8);
                ninthBrain = brain != nullptr ? brain->name.CStr() : "";
                // A co-op slot the game plays gets its simulated input with every copy of the brain.
                if (auto* coop = dynamic_cast<ActorAIPlayerAutoCoop*>(
                        ActorAIRegistry::Global().Find("PlayerAutoCoop")))
                {
                    // The copy belongs to the test, which deletes it below. Registered brain and
                    // copy are both checked, since an input set up in one only would leave co-op
                    // players without it.
                    ActorAI* copy = coop->Clone();
                    autoCoopHasInput = coop->autoInput != nullptr &&
                                       static_cast<ActorAIPlayerAutoCoop*>(copy)->autoInput != nullptr;
                    delete copy;
                }

                // Both totals are read right before and right after the script, within one call,
                // so no other update of the game can add crystals in between.
                crystalsBefore = MetaCrystals::Get().GetAetherCrystals();
                hoardBefore = hoardProgress();
                SquirrelManager& scripts = GetSquirrelManager();
                // The amount goes in through the script function and not through MetaCrystals, so
                // the check covers the way from the scripts to both the total and the mission.
                scripts.ExecString(scripts.GetMainVM(), "Game_ChangeCrystals(25);");
                crystalsAfter = MetaCrystals::Get().GetAetherCrystals();
                hoardAfter = hoardProgress();

                UnlockServices& unlocks = UnlockManager::Get().Services();
                if (unlocks.GetAbilityInfo != nullptr)
                {
                    unlocks.GetAbilityInfo("abilities/nova.nut", &abilityTitle, &abilityDescription,
                                           &abilityIcon);
                }
                // The order of the conditions matters: info is filled by GetAbility, so name and
                // icon are looked at only after that call has succeeded.
                UnlockAbilityInfo info;
                unlocksScreenKnowsNova = ScreenUnlocks_Services().GetAbility != nullptr &&
                                         ScreenUnlocks_Services().GetAbility("abilities/nova.nut", &info) &&
                                         info.name.Equals("Nova") && info.icon != nullptr;
                LevelEndedServices& ended = LevelEnded_Services();
                weaponCardFound = ended.FindUnlock != nullptr && ended.FindUnlock("shotgun", &weaponCard);

                // Perk and achievement are read before the win is written and the map is pushed.
                // Read later, they could already be granted, and the change couldn't be shown.
                mechBefore = UnlockManager::Get().IsMetaPerkActive("mech");
                mechanicBefore = AchievementManager::Get().IsAchievementUnlocked("MECHANIC");
                WinTheFirstLevel();
                GetScreenManager().PushScreenByName("WorldMap", 0);
                return true;
            }
            // Counting begins on the call after the push, as this line is reached only once
            // inMenus is set. The map has 30 calls to be entered and grant its unlocks.
            if (++since < 30)
            {
                return true;
            }
            mechAfter = UnlockManager::Get().IsMetaPerkActive("mech");
            mechanicAfter = AchievementManager::Get().IsAchievementUnlocked("MECHANIC");
            return false;
        });

    // If the menus never came up, nothing below was measured, so the test stops here.
    ASSERT_TRUE(inMenus);
    EXPECT_TRUE(loggedIn);
    EXPECT_FALSE(HasLine(run.LogLines(), "before LoginLocalUsers"));
    EXPECT_EQ(ninthBrain, "PerformanceTestRunner");
    EXPECT_FALSE(HasLine(run.LogLines(), "this build has no AI"));
    EXPECT_TRUE(autoCoopHasInput);

    EXPECT_EQ(crystalsAfter, crystalsBefore + 25);
    EXPECT_EQ(hoardAfter, hoardBefore + 25);
    EXPECT_FALSE(HasLine(run.LogLines(), "crystal totals are not available"));

    EXPECT_STREQ(abilityTitle.CStr(), "Nova");
    EXPECT_FALSE(abilityDescription.IsEmpty());
    EXPECT_NE(abilityIcon, nullptr);
    EXPECT_TRUE(unlocksScreenKnowsNova);
    EXPECT_TRUE(weaponCardFound);
    EXPECT_EQ(weaponCard.type, 0);
    EXPECT_FALSE(weaponCard.title.IsEmpty());

    EXPECT_FALSE(mechBefore);
    EXPECT_FALSE(mechanicBefore);
    EXPECT_TRUE(mechAfter);
    EXPECT_TRUE(mechanicAfter);
    // The log names the unlocked achievement as the Achievements screen does: its text, numbers filled in.
    int unlockedLines = 0;
    for (const std::string& line : run.LogLines())
    {
        // The position is kept because the two searches below start from it; brackets or percent
        // signs in an earlier part of the line don't count.
        const size_t at = line.find("Achievement unlocked (");
        if (at == std::string::npos)
        {
            continue;
        }
        ++unlockedLines;
        // The search begins at the match, whose last character is the opening bracket. A line with
        // "Achievement unlocked ()" is therefore caught as having no text.
        EXPECT_EQ(line.find("()", at), std::string::npos) << line;
        // A percent sign that is left over means a placeholder whose number wasn't filled in.
        EXPECT_EQ(line.find('%', at), std::string::npos) << line;
    }
    // With no such line the loop above checks nothing and would pass, so at least one is required.
    EXPECT_GE(unlockedLines, 1);
}

// Salt Marsh ships the four batteries its time scope asks for: the hero picks up the level's own batteries
// and uses the scope with "use".
TEST(ProgramGameServices, SaltMarshsOwnBatteriesBuyItsTimeScope)
{
    ProgramRun run;
    enum Phase
    {
        MENUS,
        MAP,
        SETTLING,
        COLLECTING,
        USING,
        DONE
    };
    Phase phase = MENUS;
    int since = 0;
    size_t batteryCount = 0;
    // Gathered once in SETTLING and then worked through by index with next, so the order stays
    // fixed while batteries disappear from the stage.
    std::vector<SOActor*> batteries;
    size_t next = 0;
    SOActor* scope = nullptr;
    int energyAfterBatteries = -1;
    int energyAfterUse = -1;
    int scopesActivated = -1;
    run.Run(
        [&](int)
        {
            GameDirector& director = GameDirector::Get();
            Stage* stage = director.GetStage();
            ++since;
            switch (phase)
            {
            case MENUS:
                if (InMenus())
                {
                    WinTheFirstLevel();
                    GetScreenManager().PushScreenByName("WorldMap", 0);
                    phase = MAP;
                    since = 0;
                }
                break;
            case MAP:
                if (since > 10)
                {
                    ProgramRun::StartCampaignLevel(2, 1);
                    phase = SETTLING;
                    since = 0;
                }
                break;
            case SETTLING:
                if (ProgramRun::Hero() == nullptr || ProgramRun::TopScreenName() != "Stage" ||
                    stage == nullptr || since < 30)
                {
                    // Only a missing hero sets the count back. Unlike in the first test an overlay
                    // doesn't: if it closes at 45, the test goes on at once, as 30 is already
                    // past.
                    since = ProgramRun::Hero() == nullptr ? 0 : since;
                    break;
                }
                batteries = ActorsOfType(stage, "actors/pick-ups/battery.xml");
                batteryCount = batteries.size();
                {
                    std::vector<SOActor*> scopes = ActorsOfType(stage, "actors/props/timescope.xml");
                    scope = scopes.empty() ? nullptr : scopes[0];
                }
                // With fewer than four batteries or no scope the run ends here. More than four are
                // still collected, and the count check after the run reports them.
                phase = batteries.size() >= 4 && scope != nullptr ? COLLECTING : DONE;
                since = 0;
                break;
            case COLLECTING:
                // The hero steps onto each battery in turn, the way a player walks over them.
                if (since == 1 && next < batteries.size())
                {
                    SOActor* battery = batteries[next];
                    // A battery may have been picked up on the way to another one. Its turn then
                    // passes without a move.
                    if (battery->IsLive())
                    {
                        stage->SetObjectPosition(director.GetPlayerActor(0, true),
                                                 battery->transform.worldPosition);
                    }
                }
                // Each battery gets 30 calls for the pick-up to happen. The reset to 0 lets the
                // next call see 1, which starts the next battery or, after the last, the USING
                // phase.
                if (since == 30)
                {
                    since = 0;
                    // Raised before it is compared: with four batteries the values 1, 2 and 3 go
                    // on to the next one and 4 ends the phase. The list holds at least four here,
                    // so the end is met exactly.
                    if (++next == batteries.size())
                    {
                        energyAfterBatteries = PlayerRules_GetEnergyCount();
                        phase = USING;
                    }
                }
                break;
            case USING:
            {
                const Vector3 at = scope->transform.worldPosition;
                if (since == 1)
                {
                    // The move comes four calls ahead of the key press, so the game has noticed
                    // the scope nearby by the time "use" arrives.
                    stage->SetObjectPosition(director.GetPlayerActor(0, true),
                                             Vector3{at.x - 60.0f, at.y, at.z});
                }
                if (since == 5)
                {
                    run.KeyDown(SDLK_e);
                }
                if (since == 10)
                {
                    run.KeyUp(SDLK_e);
                }
                if (since == 20)
                {
                    // Paid in full, the scope takes all four units: 4 before the use, 0 after it,
                    // with one activation counted on the stage.
                    energyAfterUse = PlayerRules_GetEnergyCount();
                    scopesActivated = stage->keyValues.GetInteger("timescopes_activated", 0);
                    phase = DONE;
                }
                break;
            }
            default:
                break;
            }
            return phase != DONE && since < 3000;
        });
    // Checked ahead of the assertion on the scope, so a wrong number of batteries is reported even
    // when the scope is missing too.
    EXPECT_EQ(batteryCount, 4u) << "Salt Marsh's stage places the batteries its time scope needs";
    ASSERT_NE(scope, nullptr) << "the level has no time scope";
    EXPECT_EQ(energyAfterBatteries, 4);
    EXPECT_EQ(scopesActivated, 1);
    EXPECT_EQ(energyAfterUse, 0);
}
