// The game's program module: the descriptor and the callbacks the engine runs.
#include "framework/ProgramModule.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <ctime>

#include "cv/AudioManager.h"
#include "cv/FeatureManager.h"
#include "cv/Input.h"
#include "cv/LocalizationManager.h"
#include "cv/UnsetHook.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/Screen.h"
#include "options/GameOptions.h"

namespace
{
// Connects the engine to the game: s_program carries the callbacks, and these pass most of their
// work to hooks filled in elsewhere, testing a hook before they call it. GetProgramDescriptor
// fills the descriptor, the interface event adopts the engine table and the saved display
// settings, and ProgramInit starts the managers and pushes the loading screen. After that the
// update, draw and event callbacks share s_overlay and s_program.parameters, and part of their
// work waits until AllScreensPreloaded agrees. A quick play event leads to the world map, or
// through the intro screen to the first level.
cv_program_t s_program;
GameProfileChangeListener s_profileListener;
// Seeded and faded by ProgramUpdate and drawn over the stage by ProgramDraw. The intro screen
// keeps an overlay of its own, so the two fades do not disturb each other.
ScreenTintOverlay s_overlay;
GameSettings s_settings;

const int kKeyControl = 17;
const int kKeyEscape = 27;
const int kKeyE = 69;
const int kBlendSubtractive = 4;
const int kBlendMultiplyAdd = 7;
// Quick play from outside the game; the event owns its text.
const uint32_t kEventQuickPlay = 44;

cv_api_t* Api()
{
    return Framework_GetEngineApi();
}

EmberlineHooks& Hooks()
{
    return GetEmberlineHooks();
}

// Without a screen manager there are no screens, and so none left to preload.
bool AllScreensPreloaded()
{
    EmberlineScreenHooks& screens = Hooks().screens;
    return !CV_HookSet(screens.AreAllScreensPreloaded, "EmberlineScreenHooks.AreAllScreensPreloaded") ||
           screens.AreAllScreensPreloaded();
}

bool IsScreenInStack(const char* name)
{
    EmberlineScreenHooks& screens = Hooks().screens;
    // A missing hook counts as "not in the stack".
    return CV_HookSet(screens.IsScreenInStack, "EmberlineScreenHooks.IsScreenInStack") &&
           screens.IsScreenInStack(name);
}

bool IsTopScreen(const char* name)
{
    EmberlineScreenHooks& screens = Hooks().screens;
    // A missing hook yields null, which matches no screen name.
    const char* top = CV_HookSet(screens.GetTopScreenName, "EmberlineScreenHooks.GetTopScreenName")
                          ? screens.GetTopScreenName()
                          : nullptr;
    return top != nullptr && strcmp(top, name) == 0;
}

void SendScreenMessage(const char* screen, const char* key, const char* value)
{
    EmberlineScreenHooks& screens = Hooks().screens;
    if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
    {
        screens.SendScreenMessage(screen, key, value);
    }
}

// The time step the game takes: 0 while the reconnect prompt holds the game.
float GameStep(float dt)
{
    EmberlineServiceHooks& services = Hooks().services;
    // Without the hook the game counts as running, and dt passes through unchanged.
    return !CV_HookSet(services.IsGameRunning, "EmberlineServiceHooks.IsGameRunning") ||
                   services.IsGameRunning()
               ? dt
               : 0.0f;
}

void BeginPhase(int phase)
{
    GetFrameStatistics().BeginPhase(phase);
}

void EndPhase(int phase)
{
    GetFrameStatistics().EndPhase(phase);
}

// Matches whole words only, where a word ends at a space, comma, semicolon or the end of the text.
// In "NO_FREE_RESOLUTION,FREE_RESOLUTION" the first hit follows an underscore and is refused; the
// search goes on one character later and accepts the second hit after the comma. A null list
// contains nothing.
bool IsWordInList(const char* list, const char* word)
{
    size_t length = strlen(word);
    for (const char* found = list != nullptr ? strstr(list, word) : nullptr; found != nullptr;
         found = strstr(found + 1, word))
    {
        // The comparison with list comes first, so that the character before the start of the text
        // is never read.
        bool startOk = found == list || found[-1] == ' ' || found[-1] == ',' || found[-1] == ';';
        char after = found[length];
        if (startOk && (after == 0 || after == ' ' || after == ',' || after == ';'))
        {
            return true;
        }
    }
    return false;
}

// The engine's event before video initialisation: adopt the root table, pre-initialise the game manager
// and let the program choose its display.
void OnInterfaceRenewed(cv_event_t* event)
{
    // An event without a table leaves the current one in place. The table must be adopted before
    // the calls below, since Api() is used to read the feature list.
    cv_api_t* api = CV_EventGet<cv_api_t*>(event, CV_EVENT_AT_POINTER_1);
    if (api != nullptr)
    {
        Framework_SetEngineApi(api);
    }
    // The manager gets the descriptor before its pre-initialisation, and both steps happen even
    // when the event brings no parameters to fill.
    GetManager().SetProgram(&s_program);
    GetManager().PreInitialize();
    cv_parameters_t* parameters = CV_EventGet<cv_parameters_t*>(event, CV_EVENT_AT_POINTER_2);
    if (parameters == nullptr)
    {
        return;
    }
    // A saved size is applied only if the program's feature list has FREE_RESOLUTION as a whole
    // word; otherwise the engine's width and height stay.
    if (IsWordInList(Api()->CallExtension("ProgramInfo", "Features"), "FREE_RESOLUTION"))
    {
        const char* width = Options_GetProfileValue("!SETTINGS", "DISPLAY_WIDTH", "value");
        const char* height = Options_GetProfileValue("!SETTINGS", "DISPLAY_HEIGHT", "value");
        // A profile without a saved resolution keeps the engine's choice.
        if (width != nullptr && height != nullptr)
        {
            parameters->width = atoi(width);
            parameters->height = atoi(height);
        }
    }
    // The window or full screen the player kept is the start's as well.
    const char* windowed = Options_GetProfileValue("!SETTINGS", "WINDOWED", "value");
    // Any number but 0 means windowed, so "2" gives 1 and "0" gives 0. Without a saved value the
    // descriptor keeps its own, which GetProgramDescriptor sets to 1.
    if (windowed != nullptr)
    {
        s_program.parameters.windowed = atoi(windowed) != 0 ? 1 : 0;
    }
    // Both copies must agree: the descriptor's is the program's own record, the event's is what
    // the engine reads back.
    parameters->windowed = s_program.parameters.windowed;
}

// The game's three fonts handed to the director; a language change (refresh) reads their files again, which
// the start, having just loaded them, does not need (a font made from its source would be made twice).
void ReloadGameFonts(bool refresh)
{
    // Without graphics the function ends before the hook, and the director keeps the fonts it had.
    cv_graphics_api_t* graphics = Api()->graphics;
    if (graphics == nullptr)
    {
        return;
    }
    cv_font_t* fonts[3] = {};
    const char* names[3] = {"fonts/quillon_small.qfn", "fonts/quillon_medium.qfn", "fonts/quillon_large.qfn"};
    for (int i = 0; i < 3; ++i)
    {
        fonts[i] = graphics->LoadFont(names[i]);
        if (refresh)
        {
            graphics->RefreshFont(fonts[i]);
        }
    }
    EmberlineRulesHooks& rules = Hooks().rules;
    // The director takes the fonts by position, in the order of the names array: small, medium,
    // large.
    if (CV_HookSet(rules.SetDirectorFonts, "EmberlineRulesHooks.SetDirectorFonts"))
    {
        rules.SetDirectorFonts(fonts[0], fonts[1], fonts[2]);
    }
}

// Quick play from outside: straight into the world map, or the tutorial for a new player.
void OnQuickPlay()
{
    // Too early to switch screens: the loading screen gets the request as a message, and nothing
    // else is changed.
    if (!AllScreensPreloaded())
    {
        SendScreenMessage("Loading", "QuickPlay", "");
        return;
    }
    // A game already under way is left alone. The test must come before ResetDirector, which would
    // otherwise hit the running game.
    if (IsScreenInStack("Stage") || IsScreenInStack("WorldMap"))
    {
        return;
    }
    EmberlineHooks& hooks = Hooks();
    // The director is reset first and then given its single player; the same four steps stand in
    // ScreenIntro::Finish for an intro that starts a level without players.
    if (CV_HookSet(hooks.rules.ResetDirector, "EmberlineRulesHooks.ResetDirector"))
    {
        hooks.rules.ResetDirector();
    }
    if (CV_HookSet(hooks.rules.AddPlayer, "EmberlineRulesHooks.AddPlayer"))
    {
        hooks.rules.AddPlayer("characters/quillon.xml");
    }
    if (CV_HookSet(hooks.services.SetupPlayers, "EmberlineServiceHooks.SetupPlayers"))
    {
        hooks.services.SetupPlayers(1);
    }
    if (CV_HookSet(hooks.services.ResetPlayerSources, "EmberlineServiceHooks.ResetPlayerSources"))
    {
        hooks.services.ResetPlayerSources(0);
    }
    // Either sign of earlier play is enough: the first level marked "1" in the profile, or a
    // highest difficulty of at least 1. A missing hook counts as difficulty 0.
    const char* completed = Options_GetProfileValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed");
    int difficulty = CV_HookSet(hooks.rules.GetHighestDifficulty, "EmberlineRulesHooks.GetHighestDifficulty")
                         ? hooks.rules.GetHighestDifficulty()
                         : 0;
    if ((completed != nullptr && strcmp(completed, "1") == 0) || difficulty >= 1)
    {
        if (CV_HookSet(hooks.screens.SwitchScreen, "EmberlineScreenHooks.SwitchScreen"))
        {
            hooks.screens.SwitchScreen("WorldMap");
        }
        return;
    }
    if (CV_HookSet(hooks.rules.SetActiveDifficulty, "EmberlineRulesHooks.SetActiveDifficulty"))
    {
        hooks.rules.SetActiveDifficulty(0);
    }
    // OnActiveProfileChanged asks for this same node to tell a resumed game from a new one.
    if (CV_HookSet(hooks.rules.AcknowledgeProfileNode, "EmberlineRulesHooks.AcknowledgeProfileNode"))
    {
        hooks.rules.AcknowledgeProfileNode("INTRO", "FirstEntry");
    }
    // Both messages go out before the switch, because ScreenIntro::OnEnter loads whatever file
    // name it holds at that moment. PLAY_LEVEL_0_0 is later taken apart by ScreenIntro::Finish
    // into chapter 0 and level 0.
    SendScreenMessage("QuillonGameIntro", "IntroSourceFile", "tutorial-intro.xml");
    SendScreenMessage("QuillonGameIntro", "ReturnTarget", "PLAY_LEVEL_0_0");
    if (CV_HookSet(hooks.screens.SwitchScreen, "EmberlineScreenHooks.SwitchScreen"))
    {
        hooks.screens.SwitchScreen("QuillonGameIntro");
    }
}

// The console's own commands, then every registered script function with its parameters and documentation.
void PrintConsoleHelp()
{
    cv_api_t* api = Api();
    api->DeveloperPrint("Console commands:");
    api->DeveloperPrint("  help - this list");
    api->DeveloperPrint("  fastforward - switches the automatic player's random steps on or off");
    api->DeveloperPrint("  <function or constant name> - its documentation or value");
    api->DeveloperPrint("  anything else runs as Squirrel code in the main script machine; print(x) writes here");
    EmberlineScriptHooks& scripts = Hooks().scripts;
    // Without script hooks the list ends after the console's own commands.
    if (scripts.GetFunctionByIndex == nullptr)
    {
        return;
    }
    int count = 0;
    String name;
    String returns;
    String parameters;
    String help;
    // The functions are counted in a pass of their own, because the heading with the number is
    // printed before the entries. The hook returns false at the first index past the end, and the
    // strings filled here are overwritten by the second pass.
    while (scripts.GetFunctionByIndex(count, &name, &returns, &parameters, &help))
    {
        ++count;
    }
    api->DeveloperPrint("Script functions (%d):", count);
    for (int i = 0; scripts.GetFunctionByIndex(i, &name, &returns, &parameters, &help); ++i)
    {
        api->DeveloperPrint("  %s %s(%s) - %s", returns.CStr(), name.CStr(), parameters.CStr(), help.CStr());
    }
}

// Developer console help: the list of commands and functions, a registered constant's value, or a
// function's documentation.
bool PrintScriptHelp(const char* text)
{
    EmberlineScriptHooks& scripts = Hooks().scripts;
    if (text == nullptr)
    {
        return false;
    }
    const char* start = text;
    while (*start == ' ' || *start == '\t')
    {
        ++start;
    }
    // Trailing blanks and semicolons are dropped in any mix: "  help() ; " becomes "help()". A
    // text of blanks alone ends with length 0 and an empty word.
    size_t length = strlen(start);
    while (length > 0 && (start[length - 1] == ' ' || start[length - 1] == '\t' || start[length - 1] == ';'))
    {
        --length;
    }
    const std::string word(start, length);
    if (word == "help" || word == "help()" || word == "?")
    {
        PrintConsoleHelp();
        return true;
    }
    String value;
    // Constants are asked before functions, so a name that is both prints the constant's value.
    if (CV_HookSet(scripts.FindConstant, "EmberlineScriptHooks.FindConstant") &&
        scripts.FindConstant(text, &value))
    {
        Api()->DeveloperPrint("%s, %s", text, value.CStr());
        return true;
    }
    String returns;
    String parameters;
    String help;
    if (CV_HookSet(scripts.FindFunction, "EmberlineScriptHooks.FindFunction") &&
        scripts.FindFunction(text, &returns, &parameters, &help))
    {
        Api()->DeveloperPrint("%s %s(%s)", returns.CStr(), text, parameters.CStr());
        Api()->DeveloperPrint("%s", help.CStr());
        return true;
    }
    // False tells ProgramEvent that the text was not a help request, and the event continues to
    // the other handlers.
    return false;
}

int ProgramInit()
{
    // Seeds rand(), which later supplies the overlay's noise seeds.
    srand((unsigned)time(nullptr));
    // GetProgramDescriptor leaves api null, so a table here was put in afterwards and is adopted;
    // otherwise the one from the interface event stays.
    if (s_program.api != nullptr)
    {
        Framework_SetEngineApi(s_program.api);
    }
    cv_api_t* api = Api();
    EmberlineHooks& hooks = Hooks();
    // Profile saves are scrambled except in developer mode. This is set before the manager is
    // initialised below.
    GetFeatureManager().scrambleProfileSaves = s_program.parameters.developer_mode == 0;
    // Registered before Initialize, so that a profile change during the manager's start would
    // already find the listener.
    if (CV_HookSet(hooks.rules.SetProfileChangeListener, "EmberlineRulesHooks.SetProfileChangeListener"))
    {
        hooks.rules.SetProfileChangeListener(&s_profileListener);
    }
    GetManager().SetProgram(&s_program);
    GetManager().Initialize(&s_settings);
    // The language change loads them again; without a locale (LANG=C) no language is ever set, and the
    // HUD would draw its messages with no font at all.
    ReloadGameFonts(false);

    cv_font_t* font =
        api->graphics != nullptr ? api->graphics->LoadFont("fonts/quillon_medium.qfn") : nullptr;
    const float light[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    const float green[4] = {0.0f, 0.498f, 0.145f, 1.0f};
    const float dimGreen[4] = {0.0f, 0.498f, 0.145f, 0.8f};
    if (CV_HookSet(hooks.services.SetupWelcomeText, "EmberlineServiceHooks.SetupWelcomeText"))
    {
        hooks.services.SetupWelcomeText(font, light, green, 1.0f, 4.0f);
    }
    if (CV_HookSet(hooks.services.SetupReconnectPrompt, "EmberlineServiceHooks.SetupReconnectPrompt"))
    {
        hooks.services.SetupReconnectPrompt(font, light, dimGreen, 1.0f,
                                            "scale=0.8 src='gamepad/gamepad_button_a.png'");
    }
    if (CV_HookSet(hooks.services.InstallTimelineProcessor, "EmberlineServiceHooks.InstallTimelineProcessor"))
    {
        hooks.services.InstallTimelineProcessor();
    }
    // The extra search path is in place before the loading screen is preloaded; the fonts above
    // were looked up without it.
    if (GameOptions::UltraTextures() && api->file != nullptr)
    {
        api->file->AddSearchPath("res://data-2160p", true);
    }
    // Preloaded first: the push of a screen that is not warns.
    if (Screen* loading = Screen::FindScreen("Loading"))
    {
        Screen::EnsurePreloaded(loading);
    }
    if (CV_HookSet(hooks.screens.PushScreen, "EmberlineScreenHooks.PushScreen"))
    {
        hooks.screens.PushScreen("Loading", 0);
    }
    if (CV_HookSet(hooks.screens.InstallSelector, "EmberlineScreenHooks.InstallSelector"))
    {
        hooks.screens.InstallSelector();
    }
    if (CV_HookSet(hooks.services.CreateAutoPlayer, "EmberlineServiceHooks.CreateAutoPlayer"))
    {
        hooks.services.CreateAutoPlayer();
    }

    // Starts from a fresh overlay, so a second initialisation carries over no old fade or bitmap
    // pointer. Without graphics both bitmaps stay as the default left them.
    s_overlay = ScreenTintOverlay();
    if (api->graphics != nullptr)
    {
        s_overlay.noiseBitmap = api->graphics->LoadBitmap("filters/filter-noise.png", 4);
        s_overlay.edgesBitmap = api->graphics->LoadBitmap("filters/filter-edges.png", 4);
    }
    s_overlay.seed = rand();
    s_overlay.noiseBlendMode = kBlendSubtractive;
    s_overlay.noiseFade = OverlayFade{0.0f, 0.0f, 0.0f, 1.0f};
    s_overlay.edgesBlendMode = kBlendSubtractive;
    s_overlay.edgesFade = OverlayFade{0.0f, 0.0f, 0.18f, 0.0f};
    return 1;
}

void ProgramShutdown()
{
    // The framework comes down only when it could have started.
    if (AllScreensPreloaded())
    {
        EmberlineScreenHooks& screens = Hooks().screens;
        if (CV_HookSet(screens.RemoveAllScreens, "EmberlineScreenHooks.RemoveAllScreens"))
        {
            screens.RemoveAllScreens();
        }
        GetEmberlineCore().Shutdown();
    }
    // The manager is shut down in either case, and after the core, not before it.
    GetManager().Shutdown();
}

void ProgramUpdate(float dt)
{
    // Leaves before BeginPhase, so that a begun phase is always matched by its EndPhase.
    if (s_program.parameters.quit)
    {
        return;
    }
    EmberlineHooks& hooks = Hooks();
    // One step for the whole update, so that screens, core, accounts, music and vibration hold
    // together when the game is held.
    float step = GameStep(dt);
    if (hooks.services.SelectPostProcessing != nullptr)
    {
        hooks.services.SelectPostProcessing();
    }
    BeginPhase(FRAME_PHASE_UPDATE);
    // An open console stops the screens and the overlay, while the core, the music and the
    // accounts below go on.
    if (!s_program.parameters.console_open)
    {
        if (CV_HookSet(hooks.screens.Update, "EmberlineScreenHooks.Update"))
        {
            hooks.screens.Update(step);
        }
        // The seed moves and turns the noise tiles in ScreenTintOverlay_Draw, so renewing it on
        // this interval makes the grain flicker. Between intervals the picture stays still.
        if (CV_HookSet(hooks.screens.IsIntervalElapsed, "EmberlineScreenHooks.IsIntervalElapsed") &&
            hooks.screens.IsIntervalElapsed(0.02f))
        {
            s_overlay.seed = rand();
            s_overlay.noiseBlendMode = s_overlay.alternate ? kBlendMultiplyAdd : kBlendSubtractive;
        }
        s_overlay.noiseFade.Advance(step);
        s_overlay.edgesFade.Advance(step);
    }
    // The core is updated only once the screens are preloaded, the same condition that guards its
    // shutdown.
    if (AllScreensPreloaded())
    {
        GetEmberlineCore().Update(step);
    }
    bool consoleControls = GetFeatureManager().ProductFeatureExists("CONSOLE_CONTROLS");
    // The stage blocks the close buttons from anywhere in the stack, the world map only while it
    // is on top.
    if (!IsScreenInStack("Stage") && !IsTopScreen("WorldMap") && hooks.screens.UpdateCloseButtons != nullptr)
    {
        hooks.screens.UpdateCloseButtons(consoleControls);
    }
    if (hooks.services.SetTopScreenIsStage != nullptr)
    {
        hooks.services.SetTopScreenIsStage(IsTopScreen("Stage"));
    }
    if (CV_HookSet(hooks.services.UpdateAccounts, "EmberlineServiceHooks.UpdateAccounts"))
    {
        hooks.services.UpdateAccounts(step);
    }
    // Music, vibration and audio below fall outside the measured update phase.
    EndPhase(FRAME_PHASE_UPDATE);
    if (CV_HookSet(hooks.rules.UpdateMusic, "EmberlineRulesHooks.UpdateMusic"))
    {
        hooks.rules.UpdateMusic(step);
    }
    if (CV_HookSet(hooks.services.UpdateVibration, "EmberlineServiceHooks.UpdateVibration"))
    {
        hooks.services.UpdateVibration(step);
    }
    // The master level fades with the screens' activity, also while the game itself is held.
    AudioManager::Get()->Update(dt);
}

void ProgramDraw(float dt)
{
    if (s_program.parameters.quit)
    {
        return;
    }
    EmberlineHooks& hooks = Hooks();
    BeginPhase(FRAME_PHASE_DRAW);
    // Zero while the game is held: the screens are still drawn, only without time passing for
    // them.
    float step = GameStep(dt);
    if (CV_HookSet(hooks.screens.Draw, "EmberlineScreenHooks.Draw"))
    {
        hooks.screens.Draw(step);
    }
    GetEmberlineCore().Draw();
    EndPhase(FRAME_PHASE_DRAW);
    if (CV_HookSet(hooks.services.CountFrame, "EmberlineServiceHooks.CountFrame"))
    {
        hooks.services.CountFrame();
    }
    if (CV_HookSet(hooks.services.DrawStatisticsOverlay, "EmberlineServiceHooks.DrawStatisticsOverlay"))
    {
        hooks.services.DrawStatisticsOverlay();
    }
    // The counters are reset after the statistics overlay has been drawn, so that it can still
    // show this frame's numbers.
    if (CV_HookSet(hooks.services.ResetFrameCounters, "EmberlineServiceHooks.ResetFrameCounters"))
    {
        hooks.services.ResetFrameCounters();
    }
    // The tint belongs to the stage, also when another screen lies on top of it. It is left out
    // while either the editor mode or the stage's own editor is open.
    if (IsScreenInStack("Stage") &&
        CV_HookSet(hooks.screens.DrawTintOverlay, "EmberlineScreenHooks.DrawTintOverlay"))
    {
        bool editor = CV_HookSet(hooks.screens.IsEditorMode, "EmberlineScreenHooks.IsEditorMode") &&
                      hooks.screens.IsEditorMode();
        Stage* stage = CV_HookSet(hooks.world.GetCurrentStage, "EmberlineWorldHooks.GetCurrentStage")
                           ? hooks.world.GetCurrentStage()
                           : nullptr;
        bool stageEditor =
            stage != nullptr &&
            CV_HookSet(hooks.world.IsStageEditorOpen, "EmberlineWorldHooks.IsStageEditorOpen") &&
            hooks.world.IsStageEditorOpen(stage);
        if (!editor && !stageEditor)
        {
            hooks.screens.DrawTintOverlay(&s_overlay);
        }
    }
    if (CV_HookSet(hooks.services.DrawAccounts, "EmberlineServiceHooks.DrawAccounts"))
    {
        hooks.services.DrawAccounts();
    }
}

int ProgramEvent(cv_event_t* event)
{
    if (event == nullptr)
    {
        return 0;
    }
    EmberlineHooks& hooks = Hooks();
    // Taken before the switch, so during an interface event this is still the earlier table;
    // OnInterfaceRenewed fetches the new one for itself.
    cv_api_t* api = Api();
    bool developer = s_program.parameters.developer_mode != 0;
    switch (event->type)
    {
    case CV_EVENT_INTERFACE_RENEWED:
        OnInterfaceRenewed(event);
        break;
    case CV_EVENT_POINTER_PRESSED:
    {
        // Only the first pointer counts, and only with the screens preloaded and neither resize
        // nor editor mode active.
        bool idle = AllScreensPreloaded() &&
                    !(CV_HookSet(hooks.screens.IsResizeMode, "EmberlineScreenHooks.IsResizeMode") &&
                      hooks.screens.IsResizeMode()) &&
                    !(CV_HookSet(hooks.screens.IsEditorMode, "EmberlineScreenHooks.IsEditorMode") &&
                      hooks.screens.IsEditorMode()) &&
                    CV_EventGet<int8_t>(event, CV_EVENT_AT_POINTER_INDEX) == 0;
        bool lock =
            idle && IsTopScreen("Stage") &&
            CV_HookSet(hooks.services.GetLockCursorToWindow, "EmberlineServiceHooks.GetLockCursorToWindow") &&
            hooks.services.GetLockCursorToWindow();
        // Sent on each press, not only when the answer changes: a press on the stage may confine
        // the cursor, and a press in a menu sets it free again.
        api->CallExtension("ClipCursor", lock ? "1" : "0");
        break;
    }
    case CV_EVENT_NAMED_MESSAGE:
    {
        const char* text = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1);
        if (text != nullptr && strcmp(text, "ChangeLanguage") == 0)
        {
            ReloadGameFonts(true);
        }
        break;
    }
    case CV_EVENT_KEY_DOWN:
    {
        int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        // Ctrl+E reloads the particle effects, in developer mode only.
        if (key == kKeyE && developer && api->GetKeyState(kKeyControl) != 0 &&
            CV_HookSet(hooks.content.ReloadAllParticleEffects,
                       "EmberlineContentHooks.ReloadAllParticleEffects"))
        {
            hooks.content.ReloadAllParticleEffects();
        }
        else if (key == kKeyEscape)
        {
            api->CallExtension("ClipCursor", "0");
        }
        break;
    }
    default:
        break;
    }

    if (AllScreensPreloaded())
    {
        // A command answered here ends with 1 and reaches neither the account nor the screen
        // handlers. Anything PrintScriptHelp does not know falls through to them.
        if (developer && event->type == CV_EVENT_CONSOLE_COMMAND &&
            PrintScriptHelp(CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1)))
        {
            return 1;
        }
        if (developer && event->type == CV_EVENT_KEY_DOWN &&
            CV_HookSet(hooks.services.StatisticsKeyDown, "EmberlineServiceHooks.StatisticsKeyDown"))
        {
            hooks.services.StatisticsKeyDown(event);
        }
        // A refresh lays the HUD out anew and, with a stage present, marks its render set for
        // rebuilding.
        if (event->type == CV_EVENT_REFRESH)
        {
            if (CV_HookSet(hooks.screens.UpdateHudLayout, "EmberlineScreenHooks.UpdateHudLayout"))
            {
                hooks.screens.UpdateHudLayout();
            }
            Stage* stage = CV_HookSet(hooks.world.GetCurrentStage, "EmberlineWorldHooks.GetCurrentStage")
                               ? hooks.world.GetCurrentStage()
                               : nullptr;
            if (stage != nullptr && hooks.world.MarkRenderSetDirty != nullptr)
            {
                hooks.world.MarkRenderSetDirty(stage);
            }
        }
    }
    // Stands outside the preload test, because OnQuickPlay handles the early case itself through
    // the loading screen.
    if (event->type == kEventQuickPlay)
    {
        char* text = CV_EventGet<char*>(event, CV_EVENT_AT_POINTER_1);
        if (text != nullptr)
        {
            api->Free(text);
            // The event travels on to the handlers below, so the pointer is cleared to keep them
            // from reading or freeing the released text.
            CV_EventSet<char*>(event, CV_EVENT_AT_POINTER_1, nullptr);
        }
        OnQuickPlay();
    }
    // An event taken by the accounts returns 0 and is withheld from the screens.
    if (CV_HookSet(hooks.services.HandleAccountEvent, "EmberlineServiceHooks.HandleAccountEvent") &&
        hooks.services.HandleAccountEvent(event))
    {
        return 0;
    }
    return CV_HookSet(hooks.screens.HandleInputEvent, "EmberlineScreenHooks.HandleInputEvent")
               ? hooks.screens.HandleInputEvent(event)
               : 0;
}

void InitializeLocalization()
{
    LocalizationManager::GetInstance()->Initialize();
}

void LoadLocalizationMapping()
{
    LocalizationManager::GetInstance()->LoadMappingFile();
}

void ShutdownLocalization()
{
    LocalizationManager::GetInstance()->Shutdown();
}

void InitializeAudio()
{
    AudioManager* audio = AudioManager::Get();
    // The query is set before Initialize, so that the audio manager can ask for product features
    // while it starts.
    audio->SetProductFeatureQuery([](const char* name)
                                  { return GetFeatureManager().ProductFeatureExists(name); });
    audio->Initialize();
}
} // namespace

// Moves the fade on by dt, where t runs from 0 to 1 and a whole fade therefore lasts one second.
// From 0 to 0.18, a dt of 0.5 gives t 0.5 and value 0.09. Once t has reached 1 the value is no
// longer touched; a new fade needs t set back to 0.
void OverlayFade::Advance(float dt)
{
    if (t < 1.0f)
    {
        // Clamped, so that a long frame ends exactly on the target instead of overshooting it.
        t = t + dt < 1.0f ? t + dt : 1.0f;
        value = from + t * (to - from);
    }
}

// Brings the language in line with the new profile if the product allows it, then reports whether
// that profile starts or resumes the game.
void GameProfileChangeListener::OnActiveProfileChanged()
{
    if (GetFeatureManager().ProductFeatureExists("DYNAMIC_LANGUAGE"))
    {
        LocalizationManager::GetInstance()->ChangeLanguage(GameOptions::Language("en"));
    }
    EmberlineRulesHooks& rules = Hooks().rules;
    // A profile with this achievement sends neither statistic.
    if (CV_HookSet(rules.IsAchievementUnlocked, "EmberlineRulesHooks.IsAchievementUnlocked") &&
        rules.IsAchievementUnlocked("DIFFICULTY_NORMAL"))
    {
        return;
    }
    // A missing hook counts as a new game.
    bool resumed =
        CV_HookSet(rules.IsProfileNodeAcknowledged, "EmberlineRulesHooks.IsProfileNodeAcknowledged") &&
        rules.IsProfileNodeAcknowledged("INTRO", "FirstEntry");
    Framework_SendStatisticEvent(resumed ? "GameProgressResume" : "GameProgressStart");
}

// Clears the whole descriptor before filling it. A later call would therefore also wipe the engine
// table and the display parameters stored in it.
cv_program_t* GetProgramDescriptor()
{
    memset(&s_program, 0, sizeof(s_program));
    s_program.interface_version = CV_INTERFACE_VERSION;
    s_program.parameters.windowed = 1;
    s_program.Init = ProgramInit;
    s_program.Shutdown = ProgramShutdown;
    s_program.Update = ProgramUpdate;
    s_program.Draw = ProgramDraw;
    s_program.Event = ProgramEvent;
    return &s_program;
}

cv_program_t* Framework_GetProgram()
{
    return &s_program;
}

int CanShowNews()
{
    return 1;
}

ScreenTintOverlay& GetScreenTintOverlay()
{
    return s_overlay;
}

// Any value other than the draw phase gives the update phase, so a wrong number cannot index past
// the array.
FramePhase& GetFramePhase(int phase)
{
    return GetFrameStatistics().phases[phase == FRAME_PHASE_DRAW ? FRAME_PHASE_DRAW : FRAME_PHASE_UPDATE];
}

GameSettings& GetGameSettings()
{
    return s_settings;
}

// Starts from a copy of the installed table, so that the hooks not named here keep their present
// functions.
void Emberline_InstallGameManagerHooks()
{
    cv_game_manager_hooks_t hooks = *CVI_GetGameManagerHooks();
    hooks.InitializeLocalization = InitializeLocalization;
    hooks.LoadLocalizationMapping = LoadLocalizationMapping;
    hooks.ShutdownLocalization = ShutdownLocalization;
    hooks.InitializeAudio = InitializeAudio;
    CVI_SetGameManagerHooks(&hooks);
}

// Pointer mode shows the button whatever the rest says. Without it the screen must be accessible
// with gamepads and console controls must be off.
bool Emberline_ShouldShowCloseButton(bool pointerMode, bool consoleControls, bool accessibleWithGamepads)
{
    return pointerMode || (!consoleControls && accessibleWithGamepads);
}
