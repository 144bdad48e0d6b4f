// The tutorial hints over the level.
#include "screens/level/ScreenTutorialOverlay.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "../menus/MenuSupport.h"
#include "actors/brains/PlayerServices.h"
#include "cv/Core.h"
#include "cv/Input.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "ui/UISet.h"

namespace
{
// Owned here: ScreenTutorialOverlay_Register creates it and ScreenTutorialOverlay_Destroy deletes
// it.
ScreenTutorialOverlay* s_screen = nullptr;
constexpr float kPi = 3.14159265359f;

// The gamepad look of the mech and energy hints: virtual controls exist but the player is not on them.
bool UsesGamepadVariant()
{
    return menus::ProductFeatureExists("VIRTUAL_CONTROLS") && !PlayerInput_IsUsingVirtualControls();
}
} // namespace

ScreenTutorialOverlay::ScreenTutorialOverlay()
{
    SetName("TutorialOverlay");
    // Taps go to the Stage screen beneath.
    blocksInputBelow = false;
}

ScreenTutorialOverlay::~ScreenTutorialOverlay()
{
    vertical.Free();
    horizontal.Free();
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenTutorialOverlay::Preload()
{
    if (!LoadUISet("ui/"))
    {
        CV_Core_Log(CV_LOG_WARNING, "TutorialOverlay: the screen's UI file could not be loaded.");
    }
    return true;
}

void ScreenTutorialOverlay::OnEnter()
{
    // This countdown drives both the slide-in and the closing in Update. It starts on entry;
    // ShowHint does not restart it.
    remaining = kShowTime;
}

void ScreenTutorialOverlay::OnScreenMessage(const char* key, const char* value)
{
    if (key != nullptr && strcmp(key, "TUTORIAL") == 0)
    {
        ShowHint(value);
    }
}

void ScreenTutorialOverlay::Show(const char* name)
{
    ScreenManager::SetCompVisible(GetComp(name), true);
}

// Puts the name in the list for one axis, which Update walks to move the component, and shows it.
// Components given to Show alone stay where the layout put them.
void ScreenTutorialOverlay::Slide(const char* name, bool vertically)
{
    (vertically ? vertical : horizontal).Add(String(name));
    Show(name);
}

// Clears both slide lists and hides every component first, so nothing of the previous hint
// remains. A hint that matches no branch leaves the overlay blank.
void ScreenTutorialOverlay::ShowHint(const char* hint)
{
    vertical.Empty();
    horizontal.Empty();
    if (uiSet != nullptr)
    {
        for (UIComp* comp : uiSet->comps)
        {
            ScreenManager::SetCompVisible(comp, false);
        }
    }
    const char* h = hint != nullptr ? hint : "";
    bool virtualControls = menus::ProductFeatureExists("VIRTUAL_CONTROLS");
    if (strcmp(h, "ABILITY") == 0)
    {
        // The marker slides along y without virtual controls and along x with them.
        Slide("ability_marker", !virtualControls);
        for (const char* name : {"ABILITY_DESC", "ABILITY_TEXT", "ABILITY_ARROW"})
        {
            Show(name);
        }
    }
    else if (strcmp(h, "PROGRESS") == 0)
    {
        Slide("PROGRESS_ARROW", true);
        Show("PROGRESS_TEXT");
    }
    else if (strcmp(h, "MECH") == 0)
    {
        bool gamepad = UsesGamepadVariant();
        Slide(gamepad ? "MECH_ARROW_GAMEPAD" : "MECH_ARROW", true);
        Show(gamepad ? "MECH_TEXT_GAMEPAD" : "MECH_TEXT");
    }
    else if (strcmp(h, "WEAPON") == 0)
    {
        Slide("WEAPON_ARROW", true);
        Show("WEAPON_TEXT");
    }
    else if (strcmp(h, "XP") == 0)
    {
        Slide("XP_ARROW", true);
        Show("XP_TEXT");
        Show("XP_DESC");
    }
    else if (strcmp(h, "POWERUP") == 0)
    {
        Slide("powerup_marker", !virtualControls);
        for (const char* name : {"POWERUP_TEXT", "POWERUP_ARROW", "POWERUP_DESC"})
        {
            Show(name);
        }
    }
    else if (strcmp(h, "ENERGY") == 0)
    {
        bool gamepad = UsesGamepadVariant();
        Slide(gamepad ? "ENERGY_ARROW_GAMEPAD" : "ENERGY_ARROW", true);
        Show(gamepad ? "ENERGY_TEXT_GAMEPAD" : "ENERGY_TEXT");
        Show(gamepad ? "ENERGY_DESC_GAMEPAD" : "ENERGY_DESC");
    }
    // A zero step sets the slide offsets before the components are refreshed, without using up
    // show time. It still runs the closing test at the end of Update.
    Update(0.0f);
    if (uiSet != nullptr)
    {
        uiSet->RefreshComps();
    }
}

void ScreenTutorialOverlay::Update(float dt)
{
    ScreenManager& manager = GetScreenManager();
    // While screens are being resized or edited, both the offsets and the countdown stand still.
    if (manager.resizeMode || manager.editorMode)
    {
        return;
    }
    // Slide progress from 0 to 1, clamped. It is 0 while 3 or more remains, 0.5 at 2.625 and 1
    // from 2.25 down, so the slide takes 0.75 of the show time.
    float b = 4.0f - 1.3333334f * remaining;
    b = b < 0.0f ? 0.0f : (b > 1.0f ? 1.0f : b);
    float bob = 0.02f * sinf(kPi * manager.secondCycle);
    for (int axis = 0; axis < 2; ++axis)
    {
        for (const String& name : axis == 0 ? vertical : horizontal)
        {
            UIComp* comp = GetComp(name.CStr());
            if (comp == nullptr)
            {
                // A listed name that the UI file lacks is skipped.
                continue;
            }
            float place = axis == 0 ? comp->position.y : comp->position.x;
            // The start offset is negative for a component past the middle and positive otherwise,
            // and it shrinks to 0 as b reaches 1.
            float c = place > 0.5f ? -(1.0f - b) : 1.0f - b;
            // Blends from c to the bob by b squared. With place 0.8, b 0.5 and bob 0, c is -0.5
            // and the offset is 0.25 * 0.5 - 0.5 = -0.375. At b = 1 only the bob is left, at most
            // 0.02 either way.
            float offset = b * b * (bob - c) + c;
            (axis == 0 ? comp->position_offset.y : comp->position_offset.x) = offset;
        }
    }
    // The test comes before the subtraction, so the overlay closes on the update after the one
    // that used up the time.
    if (remaining > 0.0f)
    {
        remaining -= dt;
    }
    else
    {
        manager.PopScreen(this, true);
    }
}

bool ScreenTutorialOverlay::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr || (event->type != CV_EVENT_POINTER_PRESSED && event->type != CV_EVENT_KEY_DOWN))
    {
        return true;
    }
    ScreenManager& manager = GetScreenManager();
    if (manager.GetTopScreen() != this || manager.editorMode)
    {
        return true;
    }
    if (event->type == CV_EVENT_KEY_DOWN)
    {
        // The Level up key the hint points at opens the choice, as a click on "LEVEL UP!" does.
        GameDirector& director = GameDirector::Get();
        if (manager.IsScreenInStackByName("Stage") && director.GetPendingLevelUps() > 0 &&
            director.IsLevelUpKey(CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX)))
        {
            // The overlay goes first, and its time dilations with it, before the director handles
            // the command. Otherwise the hint's slowdown would outlast the hint.
            manager.PopScreen(this, false);
            director.RemoveTimeDilationsNamed("TutorialOverlay_");
            director.OnLevelUpCommand();
        }
        return true;
    }
    UIPoint at{(float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X),
               (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y)};
    UIComp* below = manager.FindComponentAtPoint(at, false);
    // Only a press on an active, interactive component of another screen closes the hint. A press
    // on empty space or on the hint itself leaves it to run out its time. The null tests must stay
    // ahead of the member calls.
    if (below == nullptr || below->ownerScreen == nullptr || below->ownerScreen == this || !below->IsActive() ||
        !below->IsInteractive())
    {
        return true;
    }
    // The press was already taken by that button; with the hint gone its screen is on top for the release.
    manager.PopScreen(this, false);
    GameDirector::Get().RemoveTimeDilationsNamed("TutorialOverlay_");
    return true;
}

void ScreenTutorialOverlay::OnBackAction()
{
    ScreenManager& manager = GetScreenManager();
    // Back does nothing unless this overlay is on top of a running Stage screen and the pause menu
    // is not already open.
    if (manager.GetTopScreen() != this || manager.IsScreenInStackByName("PauseMenu") ||
        !manager.IsScreenInStackByName("Stage"))
    {
        return;
    }
    // The overlay must leave before the menu opens: ScreenStage::ShouldLevelRun keeps the level
    // running while TutorialOverlay is anywhere in the stack, even under the pause menu.
    manager.PopScreen(this, false);
    manager.PushScreenByName("PauseMenu", 0);
}

ScreenTutorialOverlay* ScreenTutorialOverlay_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenTutorialOverlay();
    }
    return s_screen;
}

// Clearing the pointer after the delete makes a second call harmless and lets Register create the
// screen anew.
void ScreenTutorialOverlay_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
