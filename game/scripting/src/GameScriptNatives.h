// The natives of the game script API, registered together in the API's order.
#pragma once

#include "squirrel.h"

namespace gamenatives
{
// Declares natives that share Squirrel's native function signature, which lets the registration
// table hold them all as plain function pointers. Each reads its arguments from the virtual
// machine's stack, and its return value tells Squirrel whether a result was left on top: 1 for one
// result, 0 for none, a negative value for an error. A changed signature would no longer fit the
// table.
SQInteger Game_CreateProjectile(HSQUIRRELVM vm);
SQInteger Game_DealDamage(HSQUIRRELVM vm);
SQInteger Game_AddImpactToEnemies(HSQUIRRELVM vm);
SQInteger Game_DealDamageToActors(HSQUIRRELVM vm);
// Expects a radius and then an actor handle. The answer is an array of handles, empty when nobody
// qualifies.
SQInteger Game_QueryActorsInRadiusNotInFriendGroup(HSQUIRRELVM vm);
// Angles are in degrees, and the actor handle comes last. Hostile objects within 20 units are
// included whatever their direction.
SQInteger Game_QueryActorsInSectorNotInFriendGroup(HSQUIRRELVM vm);
SQInteger Game_QueryActorsInRadiusInFriendGroup(HSQUIRRELVM vm);
// The id is the first script argument.
SQInteger Game_QueryMarkersById(HSQUIRRELVM vm);
SQInteger Game_CreateOwnedActor(HSQUIRRELVM vm);
SQInteger Game_SpawnLocalEffect(HSQUIRRELVM vm);
SQInteger Game_PlayAnimation(HSQUIRRELVM vm);
SQInteger Game_StopAnimation(HSQUIRRELVM vm);
SQInteger Game_DropPerk(HSQUIRRELVM vm);
SQInteger Game_GetCurrentHealth(HSQUIRRELVM vm);
SQInteger Game_GetMaxHealth(HSQUIRRELVM vm);
SQInteger Game_HealActor(HSQUIRRELVM vm);
SQInteger Game_AddPerk(HSQUIRRELVM vm);
SQInteger Game_AddPowerup(HSQUIRRELVM vm);
SQInteger Game_RemovePowerup(HSQUIRRELVM vm);
SQInteger Game_TransformAllPowerupsToNukes(HSQUIRRELVM vm);
SQInteger Game_RequestNewGadgets(HSQUIRRELVM vm);
SQInteger Game_AckLevel(HSQUIRRELVM vm);
SQInteger Game_KillObject(HSQUIRRELVM vm);
SQInteger Game_GetModifier(HSQUIRRELVM vm);
SQInteger Game_ForceModifierUpdates(HSQUIRRELVM vm);
SQInteger Game_AddMonsterWave(HSQUIRRELVM vm);
SQInteger Game_GetGadgetInfo(HSQUIRRELVM vm);
SQInteger Game_GetAbilityInfo(HSQUIRRELVM vm);
SQInteger Game_GetMetaInfo(HSQUIRRELVM vm);
SQInteger Game_GetWeaponInfo(HSQUIRRELVM vm);
SQInteger Game_SetTutorialLevelCompleted(HSQUIRRELVM vm);
SQInteger Game_AddPrefab(HSQUIRRELVM vm);
SQInteger Game_ChangeCrystals(HSQUIRRELVM vm);
SQInteger Game_GiveWeapon(HSQUIRRELVM vm);
SQInteger Game_ReviveRandomPlayer(HSQUIRRELVM vm);
SQInteger Game_ReviveAllPlayers(HSQUIRRELVM vm);
SQInteger Game_IsAnyPlayerDead(HSQUIRRELVM vm);
SQInteger Game_CloneStageObject(HSQUIRRELVM vm);
SQInteger Game_CreateExplosion(HSQUIRRELVM vm);
SQInteger Game_SetMechEnabled(HSQUIRRELVM vm);
SQInteger Game_SetTeleportEnabled(HSQUIRRELVM vm);
SQInteger Game_SetActorAwake(HSQUIRRELVM vm);
SQInteger Game_ActorHasTag(HSQUIRRELVM vm);
SQInteger Game_GetKillLevelRequirements(HSQUIRRELVM vm);
SQInteger Game_GetKillCount(HSQUIRRELVM vm);
SQInteger Game_GetKillLevel(HSQUIRRELVM vm);
SQInteger Game_SetBossTimer(HSQUIRRELVM vm);
SQInteger Game_SetBossActor(HSQUIRRELVM vm);
SQInteger Game_IsActorAlive(HSQUIRRELVM vm);
SQInteger Game_SetGameGoal(HSQUIRRELVM vm);
SQInteger Game_CompleteGameGoal(HSQUIRRELVM vm);
// Gives null when no marker has the id, so scripts should check before they use the position.
SQInteger Game_GetMarkerPosition(HSQUIRRELVM vm);
// Needs both the radius and the flag; leaving out either gives null, as does a search without
// success.
SQInteger Game_GetRandomLocation(HSQUIRRELVM vm);
SQInteger Game_InitializeShield(HSQUIRRELVM vm);
SQInteger Game_Restart(HSQUIRRELVM vm);
SQInteger Game_SetMetaDifficulty(HSQUIRRELVM vm);
SQInteger Game_SetActorFlag(HSQUIRRELVM vm);
SQInteger Game_GetActorFlag(HSQUIRRELVM vm);
SQInteger Game_SetPaused(HSQUIRRELVM vm);
SQInteger Quests_GetDescription(HSQUIRRELVM vm);
SQInteger Game_EndGame(HSQUIRRELVM vm);
SQInteger Meta_JumpToNextLevel(HSQUIRRELVM vm);
SQInteger Meta_JumpToLevel(HSQUIRRELVM vm);
SQInteger Meta_PlaySurvival(HSQUIRRELVM vm);
SQInteger Game_IsMetaActive(HSQUIRRELVM vm);
// Looks through all stage objects, not just markers, and compares each name with the id, so its
// cost grows with the size of the stage.
SQInteger StageObject_GetArrayById(HSQUIRRELVM vm);
SQInteger StageObject_SetEmitInterval(HSQUIRRELVM vm);
SQInteger StageObject_SetEmitting(HSQUIRRELVM vm);
SQInteger Stage_IsTestingStageFromEditor(HSQUIRRELVM vm);
SQInteger Game_DropWeight(HSQUIRRELVM vm);
} // namespace gamenatives
