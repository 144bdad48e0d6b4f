// The wiring check: the tables the layers read their services from, walked by member name.
#include "ProgramWiring.h"

#include <type_traits>

#include "actors/behaviors/BehaviorServices.h"
#include "actors/brains/ActorAIPlayer.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/weapons/WeaponSounds.h"
#include "cv/AccountManager.h"
#include "cv/Console.h"
#include "cv/DeveloperOverlays.h"
#include "cv/Engine.h"
#include "cv/FeatureManager.h"
#include "cv/Font.h"
#include "cv/KeyValue.h"
#include "cv/LocalizationManager.h"
#include "cv/Manager.h"
#include "content/Model.h"
#include "content/ModelInstance.h"
#include "content/ParticleEffect.h"
#include "content/ParticleFX.h"
#include "content/ParticleSystem.h"
#include "cv/RendererImplementation.h"
#include "cv/ShaderEffect.h"
#include "editors/diagnostics/AIPlayer.h"
#include "editors/diagnostics/PlayLogging.h"
#include "framework/FrameworkHooks.h"
#include "framework/Timeline.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/UIScriptFunctions.h"
#include "options/GameOptions.h"
#include "rules/director/DirectorHudHooks.h"
#include "rules/director/GameDirector.h"
#include "rules/missions/MissionManager.h"
#include "rules/modes/PerkScriptHooks.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/UnlockManager.h"
#include "screens/level/LevelEndedServices.h"
#include "screens/menus/ScreenQuests.h"
#include "screens/menus/ScreenUnlocks.h"
#include "screens/menus/ScreenWorldMap.h"
#include "stage_editor/StageEditorPreviewHooks.h"
#include "ui/UICompEmitter.h"
#include "ui/UICompModel.h"
#include "ui/UIContext.h"
#include "ui/input/InputManager.h"
#include "world/CameraManager.h"
#include "world/PhysicsMaterial.h"
#include "world/RenderQueue.h"
#include "world/SpatialDatabase.h"
#include "world/StageDrawing.h"
#include "world/StageRenderer.h"

namespace
{
// Where the program keeps each table.
const cv_key_value_stage_hooks_t* Table(const cv_key_value_stage_hooks_t*)
{
    // The parameter of these overloads is only a type tag: the walk passes a typed null pointer,
    // overload resolution picks the getter and the value is never read. A table added to the slot
    // list needs its own overload here or the walk does not compile. Each overload returns the
    // table itself rather than a copy, so the walk sees what is installed at that moment.
    return CVI_KeyValue_GetStageHooks();
}
const cv_localization_hooks_t* Table(const cv_localization_hooks_t*)
{
    // Reached through the localization manager's instance, which must exist before the slots are
    // listed.
    return &LocalizationManager::GetInstance()->GetHooks();
}
const cv_text_draw_hooks_t* Table(const cv_text_draw_hooks_t*)
{
    // The getter already returns a pointer. Where a getter returns a reference, the overload takes
    // its address, so the walk can treat both kinds alike.
    return CVI_GetTextDrawHooks();
}
const cv_renderer_resource_hooks_t* Table(const cv_renderer_resource_hooks_t*)
{
    // ReloadExtraGlyphs and PrepareShaderTranslator may be empty here; the optional list gives the
    // reasons.
    return CVI_GetRendererResourceHooks();
}
const ShaderEffectHooks* Table(const ShaderEffectHooks*)
{
    // An empty productFeatureExists is accepted here, as it is in several other tables. Each table
    // has its own entry in the optional list, because the same member name in another table is a
    // different slot.
    return &ShaderEffect_Hooks();
}
const cv_account_screen_hooks_t* Table(const cv_account_screen_hooks_t*)
{
    // InstallAccounts fills this table through SetScreenHooks, so listing the slots before
    // EmberlineInstallLayers has run would show its hooks as unset.
    return &GetAccountManager().GetScreenHooks();
}
const cv_console_draw_hooks_t* Table(const cv_console_draw_hooks_t*)
{
    return CVI_GetConsoleDrawHooks();
}
const cv_overlay_draw_hooks_t* Table(const cv_overlay_draw_hooks_t*)
{
    // One of three overlay tables with similar names, beside the sound table and the general one
    // below. The struct type alone decides which getter runs, so swapping two getters of different
    // types would not compile.
    return CVI_GetOverlayDrawHooks();
}
const cv_overlay_sound_hooks_t* Table(const cv_overlay_sound_hooks_t*)
{
    // Filled by InstallOverlays in the host, before the engine asks for the program. A program
    // wired without that host step would show these members as empty.
    return CVI_GetOverlaySoundHooks();
}
const cv_service_hooks_t* Table(const cv_service_hooks_t*)
{
    return CVI_GetServiceHooks();
}
const cv_overlay_hooks_t* Table(const cv_overlay_hooks_t*)
{
    return CVI_GetOverlayHooks();
}
const cv_platform_services_t* Table(const cv_platform_services_t*)
{
    // EndFrame is the member the optional list accepts as empty here.
    return CVI_GetPlatformServices();
}
const cv_renderer_hooks_t* Table(const cv_renderer_hooks_t*)
{
    return CVI_GetRendererHooks();
}
const cv_sound_hooks_t* Table(const cv_sound_hooks_t*)
{
    return CVI_GetSoundHooks();
}
const cv_script_registry_hooks_t* Table(const cv_script_registry_hooks_t*)
{
    return CVI_GetScriptRegistryHooks();
}
const cv_game_manager_hooks_t* Table(const cv_game_manager_hooks_t*)
{
    // Several installs change this table by copying it, replacing members and setting the copy
    // back. The walk therefore sees the result of the last install; an install that set a fresh
    // table instead would drop the earlier members, and they would show up here as unset.
    return CVI_GetGameManagerHooks();
}
const ActorBehaviorServices* Table(const ActorBehaviorServices*)
{
    // Its ability members matter beyond this table: the optional list lets PlayerServices leave
    // its ability lookups empty because the answer comes through this one.
    return &Actors_GetBehaviorServices();
}
const PlayerAutoInputServices* Table(const PlayerAutoInputServices*)
{
    return &Actors_GetPlayerAutoInputServices();
}
const PlayerInputServices* Table(const PlayerInputServices*)
{
    // A table apart from the automatic input's above and the general PlayerServices below, so a
    // member set in one of them does not fill the others.
    return &Actors_GetPlayerInputServices();
}
const PlayerServices* Table(const PlayerServices*)
{
    // The ability lookups, the ring drawing and the two placement tests may be empty; the other
    // function members have no entry in the optional list.
    return &Actors_GetPlayerServices();
}
const ActorRulesHooks* Table(const ActorRulesHooks*)
{
    // Asked of the actors but filled from above: the actors layer owns the table, and the rules
    // are installed after it.
    return &Actors_GetRulesHooks();
}
const WeaponSoundHooks* Table(const WeaponSoundHooks*)
{
    return &WeaponSounds_GetHooks();
}
const ModelServices* Table(const ModelServices*)
{
    // Model_GetServices returns a pointer, unlike the draw services below. It must not be null,
    // since the walk reads members through it at once.
    return Model_GetServices();
}
const ModelDrawServices* Table(const ModelDrawServices*)
{
    return &ModelDraw_Services();
}
const ParticleResourceLoaders* Table(const ParticleResourceLoaders*)
{
    return &ParticleEffect_GetResourceLoaders();
}
const ParticleFXScriptHooks* Table(const ParticleFXScriptHooks*)
{
    return &ParticleFX_GetScriptHooks();
}
const ParticleFXResourceHooks* Table(const ParticleFXResourceHooks*)
{
    // The bitmap and font members may all stay empty. loadBitmap and releaseBitmap belong
    // together: setting only one would mix two owners of the same bitmaps.
    return &ParticleFX_GetResourceHooks();
}
const ParticleWorldHooks* Table(const ParticleWorldHooks*)
{
    return &Particle_GetWorldHooks();
}
const EmberlineScriptHooks* Table(const EmberlineScriptHooks*)
{
    // The framework's hooks are one object holding several tables. Each gets an overload of its
    // own because Walk records only function pointers: walked as a single table, the nested
    // structs would be skipped without a trace.
    return &GetEmberlineHooks().scripts;
}
const EmberlineRulesHooks* Table(const EmberlineRulesHooks*)
{
    return &GetEmberlineHooks().rules;
}
const EmberlineScreenHooks* Table(const EmberlineScreenHooks*)
{
    // PushScreen is wrapped by the mods' install, which keeps the previous function and calls it
    // first. The walk shows only that the outer function is set, not that the wrapped one is.
    return &GetEmberlineHooks().screens;
}
const EmberlineServiceHooks* Table(const EmberlineServiceHooks*)
{
    // InstallAccounts assigns its members in place, without the copy and set used for the game
    // manager's table.
    return &GetEmberlineHooks().services;
}
const EmberlineWorldHooks* Table(const EmberlineWorldHooks*)
{
    return &GetEmberlineHooks().world;
}
const EmberlineActorHooks* Table(const EmberlineActorHooks*)
{
    return &GetEmberlineHooks().actors;
}
const EmberlineContentHooks* Table(const EmberlineContentHooks*)
{
    return &GetEmberlineHooks().content;
}
const TimelineServices* Table(const TimelineServices*)
{
    return &Timeline_Services();
}
const ScreenManagerServices* Table(const ScreenManagerServices*)
{
    // Has more entries in the optional list than any other table here, as the screen manager
    // brings its own defaults. A newly added member is not covered by them and needs either an
    // install or an entry of its own.
    return &ScreenManager_Services();
}
const UIScriptHooks* Table(const UIScriptHooks*)
{
    return &UIScript_Hooks();
}
const DirectorHudHooks* Table(const DirectorHudHooks*)
{
    // The director holds two tables, this one for the HUD and its services below. Both are reached
    // through the single director.
    return &GameDirector::Get().HudHooks();
}
const DirectorServices* Table(const DirectorServices*)
{
    // SpawnPlayerActor, SetupMech and UpdateGlobalModifiers may be empty here.
    return &GameDirector::Get().Services();
}
const MissionServices* Table(const MissionServices*)
{
    return &MissionManager::Get().Services();
}
const PerkScriptHooks* Table(const PerkScriptHooks*)
{
    return &Rules_GetPerkScriptHooks();
}
const CrystalServices* Table(const CrystalServices*)
{
    return &MetaCrystals::Get().Services();
}
const DifficultyDirectorHooks* Table(const DifficultyDirectorHooks*)
{
    // Held by the campaign object, as are the campaign services below, although the struct is
    // named for the director.
    return &MetaGame::Get().GetDirectorHooks();
}
const CampaignServices* Table(const CampaignServices*)
{
    // UpdateRichPresence comes from the accounts' install, so this table is complete only after
    // that step.
    return &MetaGame::Get().Services();
}
const UnlockServices* Table(const UnlockServices*)
{
    return &UnlockManager::Get().Services();
}
const LevelEndedServices* Table(const LevelEndedServices*)
{
    // The kill-count reload, the statistics call and both play log calls may be empty.
    // LogPlayEvent and LogPlayEventI are separate slots, each with its own entry.
    return &LevelEnded_Services();
}
const QuestsScreenServices* Table(const QuestsScreenServices*)
{
    return &ScreenQuests_Services();
}
const UnlocksScreenServices* Table(const UnlocksScreenServices*)
{
    return &ScreenUnlocks_Services();
}
const WorldMapServices* Table(const WorldMapServices*)
{
    return &ScreenWorldMap_Services();
}
const UIParticleHooks* Table(const UIParticleHooks*)
{
    return &UI_GetParticleHooks();
}
const UIModelHooks* Table(const UIModelHooks*)
{
    return &UI_GetModelHooks();
}
const UIHooks* Table(const UIHooks*)
{
    // The factory, template, requirement and parent members may be empty. The particle and model
    // tables above are separate, so those entries do not cover them.
    return &UI_GetHooks();
}
const ProfileValueHooks* Table(const ProfileValueHooks*)
{
    return &Options_ProfileValueHooks();
}
const InputHooks* Table(const InputHooks*)
{
    // Both entries in the optional list are calls into the engine side: the feature question and
    // the extension call.
    return &Input_Hooks();
}
const CameraManagerServices* Table(const CameraManagerServices*)
{
    return &CameraManager_GetServices();
}
const PhysicsMaterialHooks* Table(const PhysicsMaterialHooks*)
{
    return &PhysicsMaterial::GetHooks();
}
const RenderQueueDrawHooks* Table(const RenderQueueDrawHooks*)
{
    return &RenderQueue_GetDrawHooks();
}
const SpatialDatabaseHooks* Table(const SpatialDatabaseHooks*)
{
    // Only emitsInLocalSpace may be empty.
    return &SpatialDatabase_GetHooks();
}
const StageRelightHooks* Table(const StageRelightHooks*)
{
    // Filled by the stage editor's relight install, which EmberlineInstallLayers runs for every
    // start, not just in developer mode.
    return &Stage_GetRelightHooks();
}
const StageRendererHooks* Table(const StageRendererHooks*)
{
    // An empty drawGround is accepted here.
    return &StageRenderer_GetHooks();
}
const AIPlayerServices* Table(const AIPlayerServices*)
{
    // Belongs to the diagnostics' automatic player, not to the actors' automatic input table
    // above.
    return &AIPlayer_Services();
}
const PlayLogServices* Table(const PlayLogServices*)
{
    return &PlayLog_Services();
}
const StageEditorPreviewHooks* Table(const StageEditorPreviewHooks*)
{
    // The last overload. The order of the overloads has no effect on the result; the slot list
    // alone sets the order of the walk.
    return &StageEditor_GetPreviewHooks();
}

// Only function members are services; data members (a user pointer beside the functions) are not walked.
template <typename T>
void Walk(std::vector<EmberlineWiringSlot>* slots, const char* table, const char* member, T value)
{
    // Decided at compile time from the member's type. A bool (*)(int) member passes; a void*
    // member is a pointer, but not to a function, and is skipped, as are numbers and nested
    // structs. A callable object such as std::function would be skipped too.
    if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>)
    {
        // Both names come from the macros as string literals, so they last as long as the program.
        // The flag is a snapshot: a hook installed later does not change a slot already recorded.
        slots->push_back({table, member, value != nullptr});
    }
}

// A table's members take its whole size, give or take the padding after a small one, so a member added to a
// table without running scripts/wiring-slots.py fails here.
#define WIRING_SLOT(T, m) +sizeof(T::m)
#define WIRING_TABLE(T, ...)                                                                                 \
    static_assert(sizeof(T) - (0 __VA_ARGS__) < alignof(T) * 2,                                              \
                  #T ": a member is missing from the slot list");
#include "ProgramWiringSlots.inc"
#undef WIRING_TABLE
#undef WIRING_SLOT
} // namespace

// Reports for each listed function member whether it is set right now. It has to run after
// EmberlineInstallLayers, or hooks that are merely not installed yet look empty. An unset slot is
// not an error in itself: it has to be compared with EmberlineOptionalSlots.
std::vector<EmberlineWiringSlot> EmberlineWiringSlots()
{
    std::vector<EmberlineWiringSlot> slots;
// The list is included a second time, now with macros that produce statements instead of a sum of
// sizes. Both macros had to be undefined after the first pass for this. T and m are turned into
// text as written, so renaming a member in the list also changes the reported name.
#define WIRING_SLOT(T, m) Walk(&slots, #T, #m, table->m);
// The braces give each table its own scope, so every expansion can reuse the name table. The typed
// null pointer only selects the overload; the pointer that comes back must not be null.
#define WIRING_TABLE(T, ...)                                                                                 \
    {                                                                                                        \
        const T* table = Table((const T*)nullptr);                                                           \
        __VA_ARGS__                                                                                          \
    }
#include "ProgramWiringSlots.inc"
#undef WIRING_TABLE
#undef WIRING_SLOT
    // Slots come in the list's order, table by table, and the caller owns the vector.
    return slots;
}

// The slots that may be empty, each with the reason.
const std::vector<EmberlineOptionalSlot>& EmberlineOptionalSlots()
{
    // The first string is the table and the member joined by a dot, so a slot of table UIHooks and
    // member getTemplate is found as "UIHooks.getTemplate". These are plain literals: renaming a
    // table or member changes the walked name but not the one here, and the entry then matches
    // nothing. The vector is built on the first call and shared by later ones.
    static const std::vector<EmberlineOptionalSlot> optional = {
        // Left empty by design: the layer's own default serves, or the service does not exist here.
        {"ScreenManagerServices.socialDataEvent",
         "no social network service on this platform: a post goes to the clipboard, no user data comes back",
         "ProgramOptionalSlotsUi.ASocialPostEndsOnTheClipboardAndTheGameGoesOn"},
        {"cv_platform_services_t.EndFrame", "the shell presents the frame after the engine's frame returns",
         "ProgramOptionalSlotsUi.TheShellPresentsTheWholeFrameTheEngineDrew"},
        {"cv_game_manager_hooks_t.StartProfileSaving",
         "the profile manager sets its saving up itself: each save is written by a thread of its own",
         "ProgramOptionalSlotsUi.AScriptsProfileSaveIsWrittenByTheSavingThread"},
        {"cv_game_manager_hooks_t.SetModelManagerMutex", "the model manager takes its mutex itself",
         "ProgramOptionalSlotsUi.TheGroundGridPaintsTheFloorAndTheModelManagerHoldsTheModels"},
        {"cv_game_manager_hooks_t.RegisterParticleLuaFunctions",
         "the screen manager's registerParticleLuaFunctions registers them",
         "ProgramOptionalSlotsUi.TheUiEffectsTakeTheirBitmapsAndFontsFromTheGraphicsLayer"},
        {"ShaderEffectHooks.productFeatureExists", "unset, the engine's feature words answer",
         "ProgramOptionalSlotsUi.TheShaderEffectsSeeTheProgramsFeatureWords"},
        {"InputHooks.productFeatureExists",
         "unset, the feature manager answers (the touch screen's words too)",
         "ProgramTouch.OnATouchScreenTheHeroMovesByTheLeftStickAndFiresByTheRightOne"},
        {"ScreenManagerServices.productFeatureExists", "unset, the feature manager answers (the HUD's too)",
         "ProgramOptionalSlots.TheHudAnswersProductFeaturesFromTheFeatureManager"},
        {"AIPlayerServices.productFeatureExists", "unset, the feature manager answers",
         "ProgramOptionalSlotsGame.TheAutomaticPlayerIsOnByTheFeatureAndPressesThePrimaryInterfacesKey"},
        {"PlayLogServices.productFeatureExists", "unset, the feature manager answers",
         "ProgramOptionalSlotsGame.AWonLevelsSummaryReachesThePlayLogsAndThePreviewTakesTheProfilesKills"},
        {"SpatialDatabaseHooks.emitsInLocalSpace", "unset, the world's own emitter class answers",
         "ProgramOptionalSlotsUi.TheIndexFilesALocalSpaceEmitterWithTheMovingObjects"},
        {"StageRendererHooks.drawGround", "unset, the installed ground lighting (the ground grid) draws",
         "ProgramOptionalSlotsUi.TheGroundGridPaintsTheFloorAndTheModelManagerHoldsTheModels"},
        {"ParticleFXResourceHooks.loadBitmap",
         "unset, the graphics layer's bitmap table serves the UI effects",
         "ProgramOptionalSlotsUi.TheUiEffectsTakeTheirBitmapsAndFontsFromTheGraphicsLayer"},
        {"ParticleFXResourceHooks.releaseBitmap",
         "unset, the graphics layer's bitmap table serves the UI effects",
         "ProgramOptionalSlotsUi.TheUiEffectsTakeTheirBitmapsAndFontsFromTheGraphicsLayer"},
        {"ParticleFXResourceHooks.getFont", "unset, the graphics layer's font table serves the UI effects",
         "ProgramOptionalSlotsUi.TheUiEffectsTakeTheirBitmapsAndFontsFromTheGraphicsLayer"},

        // The layer's own default serves: what the program would install does the same.
        {"ScreenManagerServices.getProductValue", "unset, the feature manager answers",
         "ProgramOptionalSlotsUi.TheScreenManagerTakesTheBuildsProductValuesFromTheFeatureManager"},
        {"ScreenManagerServices.isControlInterfaceSupported", "unset, the feature manager answers",
         "ProgramOptionalSlots.TheScreenManagerTakesTheControlInterfacesFromTheFeatureManager"},
        {"ScreenManagerServices.openPopupMessage", "unset, the screen manager opens its popup screen",
         "ProgramOptionalSlots.ThePopupScreenAsksAndTheAnswerComesBack"},
        {"ScreenManagerServices.freePopupMessage", "unset, the screen manager frees the popup's record",
         "ProgramOptionalSlots.ThePopupScreenAsksAndTheAnswerComesBack"},
        {"ScreenManagerServices.registerUIScriptFunctions",
         "the screen manager registers its own; the UI script hooks register the rest",
         "ProgramDisplayOptions.WindowedAndApplyGiveAWindowAndKeepKeepsIt"},
        {"ScreenManagerServices.saveScreenshot", "unset, the screen manager's own screenshot serves",
         "ProgramOptionalSlotsUi.CtrlSWritesTheDevelopersScreenshots"},
        {"ScreenManagerServices.handleEditorInputEvent", "unset, the screen manager's own UI editor serves",
         "ModderRun.ANewModIsNamedAsAskedAndTheUIEditorsSaveWritesIntoItAndSaysSoOnScreen"},
        {"ScreenManagerServices.tickAudio", "the program's frame updates the audio manager",
         "ProgramWorld.TheLevelStartSoundPlaysAndTheAudioUpdateRuns"},
        {"UIHooks.createComponent", "unset, the UI layer's factory serves (the screen manager's calls it)",
         "ProgramOptionalSlotsUi.AUiFilesTemplatesRequirementsAndParentsWorkInTheProgram"},
        {"UIHooks.getTemplate", "unset, the UI layer looks in the template set the screen manager loaded",
         "ProgramOptionalSlotsUi.AUiFilesTemplatesRequirementsAndParentsWorkInTheProgram"},
        {"UIHooks.getTemplateForType",
         "unset, the UI layer looks in the template set the screen manager loaded",
         "ProgramOptionalSlotsUi.AUiFilesTemplatesRequirementsAndParentsWorkInTheProgram"},
        {"UIHooks.areRequirementsMet", "unset, the UI layer answers from the engine's feature words",
         "ProgramOptionalSlotsUi.AUiFilesTemplatesRequirementsAndParentsWorkInTheProgram"},
        {"UIHooks.changeComponentInheritTemplate",
         "unset, the UI layer's own change serves (the screen manager's calls it)",
         "ProgramOptionalSlotsUi.AUiFilesTemplatesRequirementsAndParentsWorkInTheProgram"},
        {"UIHooks.changeComponentParent",
         "unset, the UI layer's own change serves (the screen manager's calls it)",
         "ProgramOptionalSlotsUi.AUiFilesTemplatesRequirementsAndParentsWorkInTheProgram"},
        {"InputHooks.callExtension", "unset, the engine's extension call serves",
         "ProgramOptionalSlotsUi.ACameraShakeRumblesThePadThroughTheEnginesExtensionCall"},
        {"PlayLogServices.isDeveloperMode", "unset, the framework's developer flag answers",
         "ProgramOptionalSlotsGame.AWonLevelsSummaryReachesThePlayLogsAndThePreviewTakesTheProfilesKills"},
        {"PlayLogServices.getActiveProfileSlot", "unset, the profile manager answers",
         "ProgramOptionalSlotsGame.AWonLevelsSummaryReachesThePlayLogsAndThePreviewTakesTheProfilesKills"},
        {"EmberlineServiceHooks.SetTopScreenIsStage",
         "the virtual controls' tick reads the top screen itself",
         "ProgramTouch.OnATouchScreenTheHeroMovesByTheLeftStickAndFiresByTheRightOne"},
        {"EmberlineScreenHooks.GetPerformanceTestSecondsLeft",
         "the performance test sets it when it starts (its measurement counts the seconds down)",
         "ProgramOptionalSlotsUi.APerformanceTestSetsItsSecondsLeftAndCountsThemDown"},
        {"cv_game_manager_hooks_t.StartNews", "the news feed starts from its screen",
         "ProgramNews.WithTheFeatureQuickPlayShowsTheServersItemAndClosingItReportsAndRemembersIt"},
        {"PlayerServices.getNumberOfAbilities",
         "unset, the ability manager answers through the behaviours' table",
         "ProgramActorServices.TheSpawnersJoinTheSpawnBudgetAndTheHeroKnowsTheAbilities"},
        {"PlayerServices.getAbility", "unset, the ability manager answers through the behaviours' table",
         "ProgramActorServices.TheSpawnersJoinTheSpawnBudgetAndTheHeroKnowsTheAbilities"},
        {"PlayerServices.findAbility", "unset, the ability manager answers through the behaviours' table",
         "ProgramMouseButtons.TheRightButtonFiresTheHerosAbility"},
        {"PlayerServices.drawRingArcs", "unset, the framework's ring renderer draws the rings",
         "LevelHud.ALowHealthRingStaysReadableOnTheLitFloor"},
        {"PlayerServices.isPointFreeOfObstacles",
         "unset, the stage's sweep against static solid actors answers",
         "ProgramOptionalSlotsGame.AMechLevelSetsUpTheMechTheHeroRidesAndPutsItDownOnFreeGround"},
        {"PlayerServices.isTeleportDestinationValid", "unset, the actors' own path and sweep test answers",
         "ProgramOptionalSlotsGame.AMechLevelSetsUpTheMechTheHeroRidesAndPutsItDownOnFreeGround"},
        {"AIPlayerServices.primaryControllerInterface", "unset, the feature manager answers",
         "ProgramOptionalSlotsGame.TheAutomaticPlayerIsOnByTheFeatureAndPressesThePrimaryInterfacesKey"},

        // The director's and the campaign's: the layer's own default serves, or no such service here.
        {"DirectorServices.SpawnPlayerActor",
         "the program's players spawn through the actors' player logic; only a bare director record asks",
         "ProgramOptionalSlotsGame.AMechLevelSetsUpTheMechTheHeroRidesAndPutsItDownOnFreeGround"},
        {"DirectorServices.SetupMech", "unset, the director's mech manager sets the mech up",
         "ProgramOptionalSlotsGame.AMechLevelSetsUpTheMechTheHeroRidesAndPutsItDownOnFreeGround"},
        {"DirectorServices.UpdateGlobalModifiers",
         "the director advances its game-wide modifiers and looping sounds itself",
         "ProgramOptionalSlotsGame.AMechLevelSetsUpTheMechTheHeroRidesAndPutsItDownOnFreeGround"},
        {"MissionServices.GetTime", "unset, the engine's wall clock answers",
         "ProgramOptionalSlotsGame.TheDailyQuestsCountOnTheWallClock"},
        {"DifficultyDirectorHooks.IsStageLoaded", "unset, the world's current stage answers",
         "ProgramOptionalSlotsGame.ALevelStartedFromTheMenusGivesItsMonstersTheDifficultysModifiers"},
        {"LevelEndedServices.ReloadKillCounts", "unset, the campaign's kill-count reload serves",
         "ProgramOptionalSlotsGame.AWonLevelsSummaryReachesThePlayLogsAndThePreviewTakesTheProfilesKills"},
        {"LevelEndedServices.SendAnalyticsEvent",
         "unset, the engine's statistic table takes the name (no statistics service on this platform)",
         "ProgramOptionalSlotsGame.AWonLevelsSummaryReachesThePlayLogsAndThePreviewTakesTheProfilesKills"},
        {"LevelEndedServices.LogPlayEvent", "unset, the director's play log serves",
         "ProgramOptionalSlotsGame.AWonLevelsSummaryReachesThePlayLogsAndThePreviewTakesTheProfilesKills"},
        {"LevelEndedServices.LogPlayEventI", "unset, the campaign's play log serves",
         "ProgramOptionalSlotsGame.AWonLevelsSummaryReachesThePlayLogsAndThePreviewTakesTheProfilesKills"},

        // Nothing in the program to serve them.
        {"cv_renderer_resource_hooks_t.ReloadExtraGlyphs", "no font keeps glyphs outside its file",
         "ProgramOptionalSlotsUi.TheFontsHoldTheGlyphsOfTheirFilesOnly"},
        {"cv_renderer_resource_hooks_t.PrepareShaderTranslator",
         "the shader table makes its translator itself: each shipped shader is translated as it loads",
         "ProgramOptionalSlotsUi.TheShippedShadersAreTranslatedWhenTheyLoad"},
        {"ActorRulesHooks.getMechSpeedBonus",
         "the player record keeps no mech speed bonus: the mech runs at its type's speed",
         "ProgramOptionalSlotsGame.AMechLevelSetsUpTheMechTheHeroRidesAndPutsItDownOnFreeGround"},
    };
    // Returning a reference is sound because the vector is a function static; it does not end with
    // the call.
    return optional;
}
