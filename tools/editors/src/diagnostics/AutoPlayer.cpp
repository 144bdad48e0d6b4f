/*
 * An automatic player that knows the game's own screens: it names the component to click on each
 * menu and, in a level, updates up to four input slots, one per player. The base class calls
 * OnUpdate first in every frame, where a newly loading stage resets the slots and a key can start
 * a four-player game. After that comes either UpdateGameplay or, on a menu, ChooseComponent.
 * ResetAll is the common starting point, and it also arms the perk that the next gameplay update
 * hands out.
 */
#include "editors/diagnostics/AutoPlayer.h"

#include <cstring>

#include "AIPlayerSupport.h"
#include "actors/brains/Player.h"
#include "actors/core/SOActor.h"
#include "cv/KeyValueStore.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "rules/modes/PerkManager.h"
#include "ui/UICompButton.h"
#include "ui/UISet.h"
#include "ui/input/InputManager.h"
#include "world/Stage.h"

namespace
{
constexpr int kKeyZero = 48;
constexpr int kKeyShift = 16;
// A world map without any visible level button must not hold the frame forever.
constexpr int kMaxLevelDraws = 1000;

struct ScreenChoice
{
    const char* screen;
    const char* component;
};

// Screens whose choice is one fixed component.
const ScreenChoice kFixedChoices[] = {
    {"Loading", "MainMenu"},          {"MainMenu", "Play"},       {"Collection", "ok"},
    {"CollectibleShowcase", "close"}, {"FeatureUnlocked", "Ok"},  {"QuestCompleted", "claim"},
    {"WelcomeTester", "button_1"},    {"FeedbackForm", "cancel"}, {"DifficultyInfo", "button_2"},
    {"SurvivalNote", "button_2"},     {"Monsterpedia", "Close"},  {"Quests", "Close"},
};

bool IsShown(UIComp* comp)
{
    return comp != nullptr && comp->IsVisible();
}

Screen* TopScreen()
{
    return GetScreenManager().PeekScreen(0);
}

bool IsNamed(const Screen* screen, const char* name)
{
    return screen != nullptr && strcmp(screen->GetName(), name) == 0;
}
} // namespace

AutoPlayer::AutoPlayer()
{
    ResetAll();
}

void AutoPlayer::ResetAll()
{
    // The request is held outside this object, so one left over from earlier would otherwise empty
    // the new paths.
    AutoPlayerInput_SetDropPathRequest(false);
    for (int k = 0; k < 4; ++k)
    {
        inputs[k].Reset(k);
    }
    perkPending = true;
}

bool AutoPlayer::IsInGame()
{
    Screen* top = TopScreen();
    // The null test matters: if the stage screen were not found, an absent top screen would
    // compare equal to it.
    return top != nullptr && top == Screen::FindScreen("Stage");
}

// The result points into chosenComponent and holds only until the next call. Null means no
// preference and sends the base class to its rules.
const char* AutoPlayer::ChooseComponent(Screen* screen)
{
    chosenComponent.Clear();
    const char* name = screen != nullptr ? screen->GetName() : "";
    for (const ScreenChoice& choice : kFixedChoices)
    {
        if (strcmp(name, choice.screen) == 0)
        {
            chosenComponent = choice.component;
        }
    }
    if (strcmp(name, "WorldMap") == 0)
    {
        const char* chosen = ChooseWorldMapComponent(screen);
        if (chosen != nullptr)
        {
            chosenComponent = chosen;
        }
    }
    else if (strcmp(name, "LevelEnded") == 0)
    {
        chosenComponent = AIPlayer_Draw() < 0.5f ? "ok" : "retry";
    }
    else if (strcmp(name, "ChooseGadget") == 0)
    {
        chosenComponent = String::Format("SelectGadget_%d", AIPlayer_Random() % 2 + 1);
    }
    else if (strcmp(name, "Planes") == 0 && screen->uiSet != nullptr)
    {
        Array<UIComp*> buttons;
        for (int i = 0; i < screen->uiSet->GetNumComps(); ++i)
        {
            UIComp* comp = screen->uiSet->GetCompByIndex(i);
            if (comp != nullptr && comp->type == UICOMP_BUTTON)
            {
                buttons.Add(comp);
            }
        }
        // Shuffles the buttons, of which only the first is then used. With no buttons the loop
        // does not run, so the remainder by zero cannot occur.
        for (int k = 0; k < buttons.Count(); ++k)
        {
            int other = AIPlayer_Random() % buttons.Count();
            UIComp* swap = buttons[k];
            buttons[k] = buttons[other];
            buttons[other] = swap;
        }
        if (buttons.Count() > 0)
        {
            chosenComponent = buttons[0]->name;
        }
    }
    else if (strcmp(name, "Unlocks") == 0)
    {
        // One draw serves all the limits: 0.12 gives "show_perks", and anything from 0.2 up leaves
        // the choice to the rules.
        float draw = AIPlayer_Draw();
        chosenComponent = draw < 0.05f   ? "show_weapons"
                          : draw < 0.1f  ? "show_abilities"
                          : draw < 0.15f ? "show_perks"
                          : draw < 0.2f  ? "button_4"
                                         : "";
    }
    return chosenComponent.IsEmpty() ? nullptr : chosenComponent.CStr();
}

// Splits one draw into bands. With the play shortcut shown, about 6% go to button_1, 14% to the
// side screens, 70% to play and 10% to a random level. Without it, the lower half goes to button_1
// and the upper half to a random level.
const char* AutoPlayer::ChooseWorldMapComponent(Screen* screen)
{
    float f = AIPlayer_Draw();
    UIComp* button = screen->GetComp("button_1");
    // Without a visible button_1 no choice is made at all, and the caller falls back to the rules.
    if (button == nullptr || button->type != UICOMP_BUTTON || !button->IsVisible())
    {
        return nullptr;
    }
    UIComp* playComp = screen->GetComp("play_shortcut");
    UIComp* survivalComp = screen->GetComp("survival_shortcut");
    bool play = playComp != nullptr && playComp->type == UICOMP_BUTTON && IsShown(playComp);
    bool survival = survivalComp != nullptr && survivalComp->type == UICOMP_BUTTON && IsShown(survivalComp);
    if (f < 0.06f || (f < 0.5f && !play))
    {
        return "button_1";
    }
    if (f < 0.2f)
    {
        if (!survival)
        {
            return "monsterpedia";
        }
        // Every comparison draws anew, so the limits apply to what is left over: 0.2, then 0.25 of
        // the remaining 0.8, and so on. Each of the five lines gets about a fifth, which gives
        // monsterpedia two fifths in total.
        return AIPlayer_Draw() < 0.2f    ? "survival_shortcut"
               : AIPlayer_Draw() < 0.25f ? "daily_quests"
               : AIPlayer_Draw() < 0.33f ? "monsterpedia"
               : AIPlayer_Draw() < 0.5f  ? "collection"
                                         : "monsterpedia";
    }
    if (f < 0.9f && play)
    {
        return "play_shortcut";
    }
    static const char* const kFamilies[] = {"normal_level_%d", "aether_level_%d", "eldritch_level_%d",
                                            "dreamlands_level_%d"};
    for (int attempt = 0; attempt < kMaxLevelDraws; ++attempt)
    {
        const char* family = kFamilies[AIPlayer_Random() % 4];
        // Numbers run from 0 to 32. Many names may match nothing on the map; IsShown accepts the
        // null and the loop draws again.
        String level = String::Format(family, AIPlayer_Random() % 33);
        if (IsShown(screen->GetComp(level.CStr())))
        {
            // Kept in the member because the local string ends with this pass and the caller needs
            // the text.
            chosenComponent = level;
            return chosenComponent.CStr();
        }
    }
    return nullptr;
}

void AutoPlayer::GiveAutoPlayerPerk()
{
    KeyValueStore values;
    values.SetFloat("health_increase", (float)(AIPlayer_Random() % 101));
    PerkManager& perks = PerkManager::Get();
    PerkDefinition* definition = perks.FindPerk("AUTOPLAYER_MODE", PERK_CATEGORY_PERKS);
    // An existing definition is refilled in place, so later levels change its value without adding
    // a second entry.
    if (definition != nullptr)
    {
        definition->InitFromKeyValues("AUTOPLAYER_MODE", &values);
    }
    else
    {
        definition = new PerkDefinition();
        definition->InitFromKeyValues("AUTOPLAYER_MODE", &values);
        perks.AddPerk(definition, PERK_CATEGORY_PERKS);
    }
    GameDirector& director = GameDirector::Get();
    for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
    {
        actors::Player* logic = Rules_GetPlayerLogic(director.GetPlayer(i));
        if (logic != nullptr)
        {
            logic->AddPerk("AUTOPLAYER_MODE", true, true);
        }
    }
}

bool AutoPlayer::UpdateGameplay(float dt)
{
    (void)dt;
    if (perkPending)
    {
        // Cleared before granting, so the perk is given once per ResetAll, on the first gameplay
        // frame after it.
        perkPending = false;
        GiveAutoPlayerPerk();
    }
    GameDirector& director = GameDirector::Get();
    int players = director.GetNumberOfPlayers();
    // Handled before the slots are updated, so they start this frame with their paths already
    // emptied. Inactive slots keep theirs.
    if (AutoPlayerInput_IsDropPathRequested())
    {
        AutoPlayerInput_SetDropPathRequest(false);
        for (int k = 0; k < 4 && k < players; ++k)
        {
            if (inputs[k].active)
            {
                inputs[k].path.Empty();
            }
        }
    }
    for (int k = 0; k < 4 && k < players; ++k)
    {
        inputs[k].Update();
    }
    // Tells the base class to hold its menu timer at zero.
    return true;
}

void AutoPlayer::OnUpdate(float dt)
{
    (void)dt;
    Screen* top = TopScreen();
    // Compares with the previous frame, so the reset comes once when loading begins and not on
    // each frame of it.
    if (IsNamed(top, "LoadingStage") && !IsNamed(lastTopScreen, "LoadingStage"))
    {
        ResetAll();
    }
    else if (IsNamed(top, "LevelEnded") && AIPlayer_Draw() > 0.95f)
    {
        // Moves the result cards on, as a tap anywhere would.
        top->OnClick(nullptr);
    }
    // The latch makes one press start co-op once, however long the key is held; it has to be
    // released before it counts again.
    if (aip::GetKey(kKeyZero) == 0)
    {
        coopLatch = false;
    }
    else if (!coopLatch)
    {
        coopLatch = true;
        StartCoop();
    }
    // Set last, because the test for a new loading screen above needs the old value.
    lastTopScreen = top;
}

void AutoPlayer::StartCoop()
{
    GameDirector& director = GameDirector::Get();
    InputManager& input = GetInputManager();
    Stage* stage = director.GetStage();
    // With four players already present the rebuild is skipped, but the slots and control sources
    // below are still set.
    if (director.GetNumberOfPlayers() <= 3)
    {
        // Reads the director's current players, so it has to run before they are replaced below.
        for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
        {
            SOActor* actor = director.GetPlayerActor(i, false);
            if (actor != nullptr && actor->stage != nullptr)
            {
                actor->stage->DeleteStageObject(actor);
            }
        }
        director.Reset();
        for (int k = 0; k < 4; ++k)
        {
            // Files count from 1 while players count from 0: player 0 gets
            // "characters/quillon-coop-1.xml".
            String character = String::Format("characters/quillon-coop-%d.xml", k + 1);
            director.AddPlayer(character.CStr(), director.GetPlayerColour(k));
        }
        input.SetupPlayers(4);
        for (int k = 0; k < 4; ++k)
        {
            input.AssignPlayerSources(k, CONTROL_SCHEME_GAMEPAD, k, CONTROL_SCHEME_UNDECIDED, 0);
        }
        if (stage != nullptr)
        {
            director.SpawnPlayers(stage);
        }
    }
    // Follows the rebuild, so the slots start afresh with the new players and the perk is granted
    // to them too.
    ResetAll();
    if (aip::GetKey(kKeyShift) != 0)
    {
        // The first player stays with the person at the keyboard.
        input.AssignPlayerSources(0, CONTROL_SCHEME_WASDMOUSE, 0, CONTROL_SCHEME_GAMEPAD, 0);
        inputs[0].active = false;
    }
    director.GetCamera().MarkCameraDirty();
}

// Switched on in a level that began while it was off, the slots would count the 500-second limit from
// their last reset (program start, or the last switch-off) and complete the level on the spot.
void AutoPlayer::OnEnabled()
{
    ResetAll();
}

void AutoPlayer::OnDisabled()
{
    // After the reset, every input the player may have pressed is released; otherwise a held key
    // or a tilted axis would go on acting after the switch-off.
    ResetAll();
    static const int kButtons[] = {801, 802, 824, 825, 822, 823, 826, 827, 828, 829};
    for (int pad = 0; pad < 4; ++pad)
    {
        for (int axis = 804; axis <= 807; ++axis)
        {
            // Each pad's inputs lie 64 above those of the pad before: axis 804 of pad 2 is index
            // 932.
            aip::SetAxis(axis + 64 * pad, 0.0f);
        }
        for (int button : kButtons)
        {
            aip::SetKey(button + 64 * pad, 0);
        }
    }
    for (int key = 0; key <= 254; ++key)
    {
        // Key 0 is passed along but ignored by SetKey.
        aip::SetKey(key, 0);
    }
}
