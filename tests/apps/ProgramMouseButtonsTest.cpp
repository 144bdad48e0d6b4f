// The mouse's other buttons reach the game as the window's shell gets them: the right button is the default
// Ability binding, and the Controls screen binds and shows the middle and extra buttons.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "UiWalk.h"
#include "actors/brains/Player.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "scripting/AbilityManager.h"
#include "ui/input/InputManager.h"

using programtest::ProgramRun;

// The callback is a small script keyed to the frame number: frame 5 gives the ability, 30 reads
// the count and presses, 40 releases, 45 reads again and ends the run. Each step tests for one
// exact frame, so a frame on which the hero is still null skips its step for good.
TEST(ProgramMouseButtons, TheRightButtonFiresTheHerosAbility)
{
    ProgramRun run;
    std::string ability;
    // All three counts start at -1. If no ability were given and no state found, the first
    // comparison would hold at -1 and -1, but the last would still fail, as -1 is not -2.
    int charges = -1; // the ability's own number of uses
    int leftBefore = -1;
    int leftAfter = -1;
    run.RunInLevel(
        [&](int frame)
        {
            actors::Player* hero = Rules_GetPlayerLogic(GameDirector::Get().GetPlayer(0));
            if (hero == nullptr)
            {
                return frame < 600;
            }
            if (frame == 5)
            {
                // As a collected ability pickup gives it.
                for (Ability* known : AbilityManager::GetAbilities())
                {
                    // An ability without a positive number of activations is passed over, because
                    // the test needs a count that can drop by one.
                    if (!known->hidden && known->numberOfActivations > 0)
                    {
                        hero->SetAbility(known->id.CStr());
                        charges = known->numberOfActivations;
                        break;
                    }
                }
            }
            // Looked up after SetAbility and again on each frame, so the pointer is not kept
            // across frames. It can be null, which is why both readings check the state and its
            // counter first.
            AbilityState* state = hero->abilityTimers.Find(hero->abilityId.CStr());
            if (frame == 30)
            {
                ability = hero->abilityId.CStr();
                leftBefore = state != nullptr && state->activationsLeft != nullptr ? state->activationsLeft->value
                                                                                   : -1;
                run.MouseMove(800.0f, 300.0f);
                run.MouseButton(SDL_BUTTON_RIGHT, true, 800.0f, 300.0f);
            }
            if (frame == 40)
            {
                // The button stays down for ten frames, and the count is read five frames after
                // the release.
                run.MouseButton(SDL_BUTTON_RIGHT, false, 800.0f, 300.0f);
            }
            if (frame == 45)
            {
                leftAfter = state != nullptr && state->activationsLeft != nullptr ? state->activationsLeft->value
                                                                                  : -1;
                return false;
            }
            return true;
        },
        6000);
    ASSERT_FALSE(ability.empty()) << "the hero carries no ability";
    // The hero's charges come from the ability manager's definition, found through the behaviours' table.
    ASSERT_EQ(leftBefore, charges) << ability << " did not get its uses";
    // An ability with 3 uses must read 3 before the press and 2 after it. A drop of two would fail
    // as well, so one press has to cost exactly one use.
    EXPECT_EQ(leftAfter, leftBefore - 1) << "the right button did not use " << ability;
}

// The Controls screen takes the middle and an extra mouse button for an action, and shows them; while it
// waits for the press, the binding's button says what it waits for.
TEST(ProgramMouseButtons, TheControlsScreenBindsTheMiddleAndExtraButtons)
{
    ProgramRun run;
    struct Case
    {
        const char* control; // the Controls screen's button of the keyboard-and-mouse binding
        int action;
        Uint8 button;
        // The number GetBinding must return once the button is bound.
        int code;
        const char* shown;
    };
    const std::vector<Case> cases = {{"Key_ABILITY", INPUT_ACTION_ABILITY, SDL_BUTTON_MIDDLE, 512, "MOUSE MIDDLE"},
                                     {"Key_USE", INPUT_ACTION_USE, SDL_BUTTON_X1, 513, "MOUSE 3"}};
    // Pairs of a screen's name and the control to click on it, followed in order to reach the
    // Controls screen.
    const std::vector<std::pair<std::string, std::string>> way = {{"MainMenu", "Options"},
                                                                  {"Gameplay", "tab_controls"}};
    // next counts the clicks made along the way and done the finished cases. rest counts frames in
    // a row with the top screen at rest, and pressedAt is the frame of the click on a binding, or
    // -1 between cases.
    size_t next = 0;
    size_t done = 0;
    int rest = 0;
    int pressedAt = -1;
    programtest::HeldClick click;
    std::vector<int> bound(cases.size(), 0);
    std::vector<std::string> texts(cases.size());
    std::vector<std::string> waitingTexts(cases.size());
    // A missing screen or control gives an empty text, so it ends in a failed comparison and not
    // in a null access.
    auto shownOn = [](const char* control)
    {
        Screen* screen = Screen::FindScreen("Controls");
        UIComp* comp = screen != nullptr ? screen->GetComp(control) : nullptr;
        return std::string(comp != nullptr ? ScreenManager::GetCompText(comp).CStr() : "");
    };
    run.Run(
        [&](int frame)
        {
            const std::string top = ProgramRun::TopScreenName();
            if (programtest::SkipIntro(run, frame))
            {
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            // While a held click is in progress nothing else happens on the frame, so two clicks
            // cannot overlap.
            if (click.Step(run, frame, &rest))
            {
                return true;
            }
            float x = 0.0f;
            float y = 0.0f;
            if (next < way.size())
            {
                // The step advances only when its control was found and clicked. Otherwise the
                // same step is tried again on the next frame.
                if (top == way[next].first && rest > 10 && programtest::ControlCentre(way[next].second, &x, &y))
                {
                    click.Begin(run, x, y, frame);
                    ++next;
                }
                return true;
            }
            // Rest is asked for only before a binding is clicked. Once pressedAt is set, the steps
            // below run by frame count whether or not the screen is at rest.
            if (top != "Controls" || (pressedAt < 0 && rest < 10) || done >= cases.size())
            {
                return done < cases.size() && frame < 5000;
            }
            const Case& c = cases[done];
            if (pressedAt < 0)
            {
                // The binding's button: the screen waits for the next key or button.
                if (programtest::ControlCentre(c.control, &x, &y))
                {
                    click.Begin(run, x, y, frame);
                    pressedAt = frame;
                }
                return true;
            }
            if (frame == pressedAt + 10)
            {
                // The text is read before the button goes down, since the press ends the waiting.
                // With the click at frame 300, this happens at 310, the release at 314 and the
                // check at 320.
                waitingTexts[done] = shownOn(c.control);
                run.MouseButton(c.button, true, 400.0f, 400.0f);
            }
            else if (frame == pressedAt + 14)
            {
                run.MouseButton(c.button, false, 400.0f, 400.0f);
            }
            else if (frame == pressedAt + 20)
            {
                bound[done] = GetInputManager().GetBinding(c.action, 0, 0);
                texts[done] = shownOn(c.control);
                // Back to -1 before done moves on, so that the next case begins with its own
                // click.
                pressedAt = -1;
                ++done;
            }
            return true;
        },
        6000);
    // Both counts are asserted before the loop, because an unfinished case would leave 0 and empty
    // texts to be compared.
    ASSERT_EQ(next, way.size()) << "the Controls screen was not reached";
    ASSERT_EQ(done, cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ(bound[i], cases[i].code) << cases[i].control;
        EXPECT_NE(texts[i].find(cases[i].shown), std::string::npos)
            << cases[i].control << " shows '" << texts[i] << "'";
        EXPECT_EQ(waitingTexts[i], "Press a key or button") << cases[i].control << " while it waits";
    }
}
