// What a player does on each input, through the shell's mapping of SDL's mouse, keys and a virtual game
// controller: a level-up's perk choice opens and is taken by mouse (a click on "LEVEL UP!", then on a perk),
// by keyboard (the controls' Level up key, which the HUD names, then a number key) and by gamepad (Y, then A);
// and a co-op game starts with player 1 on the keyboard and mouse and player 2 on a gamepad, each hero moved
// by its own player's input. Each run is a child process, since the engine runs once per process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "cv/Font.h"
#include "ProgramRun.h"
#include "UiWalk.h"
#include "actors/core/SOActor.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/UnlockManager.h"
#include "screens/level/Hud.h"
#include "screens/level/ScreenChooseGadget.h"
#include "ui/UIComp.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
enum Way
{
    kMouse,
    kKeyboard,
    // The key let go within the frame it went down in: a quick tap, as a window system can hand it over.
    kKeyTap,
    kGamepad
};

struct PerkSeen
{
    int pendingBefore = -1;
    int choiceOpened = 0;
    char prompt[160] = {};
    char offered[64] = {};
    int perkTaken = 0;
    int pendingAfter = -1;
    char stuckAt[64] = {};
};

void KeepAlive(SOActor* hero)
{
    // The level's monsters are not what this is about: the hero outlives them while the test looks.
    if (hero != nullptr && hero->IsAlive())
    {
        hero->properties.hitPoints = hero->properties.maxHitPoints;
    }
}

bool HasPerk(const char* id)
{
    GameDirector& director = GameDirector::Get();
    Player* player = director.GetNumberOfPlayers() > 0 ? director.GetPlayer(0) : nullptr;
    if (player == nullptr)
    {
        return false;
    }
    const Array<String>& perks = player->GetPerks();
    for (int i = 0; i < perks.Count(); ++i)
    {
        if (perks[i].Equals(id))
        {
            return true;
        }
    }
    return false;
}

// The first chapter's first level (past the tutorial, so experience counts), a level-up given through the
// director's experience, then the choice opened and a perk taken the way the case says.
void TakeAPerk(Way way, PerkSeen* seen)
{
    ProgramRun run;
    int pad = -1;
    if (way == kGamepad)
    {
        pad = run.AttachGamepad();
        if (pad < 0)
        {
            snprintf(seen->stuckAt, sizeof(seen->stuckAt), "no virtual gamepad");
            return;
        }
    }
    enum Step
    {
        kStart,
        kInLevel,
        kOpen,
        kChoose,
        kChosen
    };
    Step step = kStart;
    int rest = 0;
    int at = 0;
    int release = -1;
    SDL_Keycode held = SDLK_UNKNOWN;
    SDL_GameControllerButton heldButton = SDL_CONTROLLER_BUTTON_INVALID;
    programtest::HeldClick click;
    GameDirector& director = GameDirector::Get();
    run.Run(
        [&](int frame)
        {
            const std::string top = ProgramRun::TopScreenName();
            KeepAlive(ProgramRun::Hero());
            if (release >= 0 && frame >= release)
            {
                if (held != SDLK_UNKNOWN)
                {
                    run.KeyUp(held);
                }
                if (heldButton != SDL_CONTROLLER_BUTTON_INVALID)
                {
                    run.GamepadButton(pad, heldButton, false);
                }
                held = SDLK_UNKNOWN;
                heldButton = SDL_CONTROLLER_BUTTON_INVALID;
                release = -1;
            }
            if (click.Step(run, frame, &rest))
            {
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            auto press = [&](SDL_Keycode key)
            {
                run.KeyDown(key);
                held = key;
                release = frame + 3;
            };
            auto button = [&](SDL_GameControllerButton which)
            {
                run.GamepadButton(pad, which, true);
                heldButton = which;
                release = frame + 4;
            };
            switch (step)
            {
            case kStart:
                if ((top == "MainMenu" || top == "Intro") && ProfileManager::Get().GetActiveProfile() != nullptr)
                {
                    // A player past the tutorial, whose wins unlocked the perks (the world map grants them).
                    Profile* profile = ProfileManager::Get().GetActiveProfile();
                    for (const char* key : {"LEVEL_0_0", "LEVEL_0_1", "LEVEL_0_2"})
                    {
                        profile->SetValue("LEVEL_COMPLETED", key, "completed", "1");
                    }
                    UnlockManager::Get().GrantProgressUnlocks();
                    ProgramRun::StartCampaignLevel(1, 0);
                    step = kInLevel;
                }
                return frame < 20000;
            case kInLevel:
                if (ProgramRun::Hero() == nullptr || top != "Stage" || rest < 30)
                {
                    return frame < 20000;
                }
                // About a level and a half of experience: one level-up to take.
                director.AddXP(2000.0f);
                step = kOpen;
                at = frame;
                return true;
            case kOpen:
            {
                // The experience overlay of a first level-up comes and goes by itself.
                if (top != "Stage" || rest < 20 || release >= 0)
                {
                    return frame < at + 2000;
                }
                if (seen->pendingBefore < 0)
                {
                    seen->pendingBefore = director.GetPendingLevelUps();
                    if (UIComp* desc = Screen::FindScreen("Stage")->GetComp("level_up_desc"))
                    {
                        snprintf(seen->prompt, sizeof(seen->prompt), "%s",
                                 ScreenManager::GetCompText(desc).CStr());
                    }
                    float x = 0.0f;
                    float y = 0.0f;
                    if (way == kMouse)
                    {
                        if (!ProgramRun::FindTopComp("level_up_desc", &x, &y))
                        {
                            snprintf(seen->stuckAt, sizeof(seen->stuckAt), "\"LEVEL UP!\" takes no click");
                            return false;
                        }
                        click.Begin(run, x, y, frame);
                    }
                    else if (way == kKeyboard)
                    {
                        press(SDLK_TAB);
                    }
                    else if (way == kKeyTap)
                    {
                        run.KeyDown(SDLK_TAB);
                        run.KeyUp(SDLK_TAB);
                    }
                    else
                    {
                        button(SDL_CONTROLLER_BUTTON_Y);
                    }
                    at = frame;
                    step = kChoose;
                }
                return true;
            }
            case kChoose:
            {
                if (top != "ChooseGadget" || rest < 10 || release >= 0)
                {
                    if (frame > at + 600)
                    {
                        snprintf(seen->stuckAt, sizeof(seen->stuckAt), "no choice, %s on top", top.c_str());
                        return false;
                    }
                    return true;
                }
                seen->choiceOpened = 1;
                auto* choice = static_cast<ScreenChooseGadget*>(Screen::FindScreen("ChooseGadget"));
                // A gamepad takes the highlighted (first) offer; the mouse and the keys the second.
                const int index = way == kGamepad ? 0 : 1;
                if (choice == nullptr || choice->offers.Count() <= index)
                {
                    snprintf(seen->stuckAt, sizeof(seen->stuckAt), "too few offers");
                    return false;
                }
                snprintf(seen->offered, sizeof(seen->offered), "%s", choice->offers[index].CStr());
                float x = 0.0f;
                float y = 0.0f;
                if (way == kMouse)
                {
                    if (!programtest::ControlCentre("SelectGadget_2", &x, &y))
                    {
                        snprintf(seen->stuckAt, sizeof(seen->stuckAt), "no second offer to click");
                        return false;
                    }
                    click.Begin(run, x, y, frame);
                }
                else if (way == kKeyboard || way == kKeyTap)
                {
                    press(SDLK_2);
                }
                else
                {
                    button(SDL_CONTROLLER_BUTTON_A);
                }
                at = frame;
                step = kChosen;
                return true;
            }
            case kChosen:
                if (ProgramRun::IsScreenInStack("ChooseGadget") || release >= 0)
                {
                    if (frame > at + 600)
                    {
                        snprintf(seen->stuckAt, sizeof(seen->stuckAt), "the choice stayed open");
                        return false;
                    }
                    return true;
                }
                seen->perkTaken = HasPerk(seen->offered) ? 1 : 0;
                seen->pendingAfter = director.GetPendingLevelUps();
                return false;
            }
            return false;
        },
        24000);
}

struct Case
{
    const char* name;
    Way way;
};
} // namespace

TEST(ProgramLevelUp, APerkIsTakenByMouseByKeyAndByGamepad)
{
    const std::vector<Case> cases = {
        {"mouse", kMouse}, {"keyboard", kKeyboard}, {"a quick tap of the key", kKeyTap}, {"gamepad", kGamepad}};
    std::vector<PerkSeen> seen;
    std::vector<bool> ok;
    programtest::RunInChildren<PerkSeen>(
        (int)cases.size(), [&](int i, PerkSeen* out) { TakeAPerk(cases[(size_t)i].way, out); }, &seen, &ok);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const PerkSeen& s = seen[i];
        const char* name = cases[i].name;
        ASSERT_TRUE(ok[i]) << name << ": the run ended before it gave its result";
        EXPECT_STREQ(s.stuckAt, "") << name;
        EXPECT_EQ(s.pendingBefore, 1) << name << ": the level-ups waiting before the choice";
        EXPECT_EQ(s.choiceOpened, 1) << name << ": the perk choice did not open";
        EXPECT_NE(std::string(s.offered), "") << name;
        EXPECT_EQ(s.perkTaken, 1) << name << ": the hero's player lacks the chosen perk " << s.offered;
        EXPECT_EQ(s.pendingAfter, 0) << name << ": the level-up was not spent";
        // The HUD names the keyboard's Level up key (Tab's picture) beside the text.
        EXPECT_NE(std::string(s.prompt).find("LEVEL UP!"), std::string::npos) << name << ": " << s.prompt;
        EXPECT_NE(std::string(s.prompt).find("button-Tab"), std::string::npos) << name << ": " << s.prompt;
    }
}

namespace
{
struct HintSeen
{
    int hintUp = 0;
    int choiceOpened = 0;
    int framesToChoice = -1;
    int perkTaken = 0;
    int hintDilationsLeft = -1;
    float timeScaleAfter = -1.0f;
    char stuckAt[80] = {};
};

// The first level-up of a profile shows the experience hint for a few seconds over a stopped level. The
// player clicks the "LEVEL UP!" it points at while it is up (or presses its key, Tab, tapped within a frame),
// takes the second offer with a click, and the level goes on at full speed.
void ClickLevelUpUnderTheHint(HintSeen* seen, bool byKey = false)
{
    ProgramRun run;
    enum Step
    {
        kStart,
        kInLevel,
        kHint,
        kChoose,
        kChosen,
        kRunning
    };
    Step step = kStart;
    int rest = 0;
    int at = 0;
    programtest::HeldClick click;
    GameDirector& director = GameDirector::Get();
    std::string offered;
    run.Run(
        [&](int frame)
        {
            const std::string top = ProgramRun::TopScreenName();
            KeepAlive(ProgramRun::Hero());
            if (click.Step(run, frame, &rest))
            {
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            float x = 0.0f;
            float y = 0.0f;
            switch (step)
            {
            case kStart:
                if ((top == "MainMenu" || top == "Intro") && ProfileManager::Get().GetActiveProfile() != nullptr)
                {
                    Profile* profile = ProfileManager::Get().GetActiveProfile();
                    for (const char* key : {"LEVEL_0_0", "LEVEL_0_1", "LEVEL_0_2"})
                    {
                        profile->SetValue("LEVEL_COMPLETED", key, "completed", "1");
                    }
                    UnlockManager::Get().GrantProgressUnlocks();
                    ProgramRun::StartCampaignLevel(1, 0);
                    step = kInLevel;
                }
                return frame < 20000;
            case kInLevel:
                if (ProgramRun::Hero() == nullptr || top != "Stage" || rest < 30)
                {
                    return frame < 20000;
                }
                director.AddXP(2000.0f);
                step = kHint;
                at = frame;
                return true;
            case kHint:
            {
                if (top != "TutorialOverlay" || rest < 5)
                {
                    if (frame > at + 300)
                    {
                        snprintf(seen->stuckAt, sizeof(seen->stuckAt), "no hint, %s on top", top.c_str());
                        return false;
                    }
                    return true;
                }
                seen->hintUp = 1;
                Screen* stage = Screen::FindScreen("Stage");
                UIComp* desc = stage != nullptr ? stage->GetComp("level_up_desc") : nullptr;
                if (desc == nullptr || !desc->IsVisible())
                {
                    snprintf(seen->stuckAt, sizeof(seen->stuckAt), "no \"LEVEL UP!\" under the hint");
                    return false;
                }
                if (byKey)
                {
                    run.KeyDown(SDLK_TAB);
                    run.KeyUp(SDLK_TAB);
                }
                else
                {
                    UIPoint corner = desc->GetTopLeft();
                    click.Begin(run, corner.x + desc->width * 0.5f, corner.y + desc->height * 0.5f, frame);
                }
                at = frame;
                step = kChoose;
                return true;
            }
            case kChoose:
            {
                if (top != "ChooseGadget" || rest < 10)
                {
                    // The hint lasts three seconds: a choice that comes only after it is not the click's.
                    if (frame > at + 120)
                    {
                        snprintf(seen->stuckAt, sizeof(seen->stuckAt), "no choice after the click, %s on top",
                                 top.c_str());
                        return false;
                    }
                    return true;
                }
                seen->choiceOpened = 1;
                seen->framesToChoice = frame - at;
                auto* choice = static_cast<ScreenChooseGadget*>(Screen::FindScreen("ChooseGadget"));
                if (choice == nullptr || choice->offers.Count() < 2 ||
                    !programtest::ControlCentre("SelectGadget_2", &x, &y))
                {
                    snprintf(seen->stuckAt, sizeof(seen->stuckAt), "no second offer to click");
                    return false;
                }
                offered = choice->offers[1].CStr();
                click.Begin(run, x, y, frame);
                at = frame;
                step = kChosen;
                return true;
            }
            case kChosen:
                if (ProgramRun::IsScreenInStack("ChooseGadget") || top != "Stage")
                {
                    if (frame > at + 600)
                    {
                        snprintf(seen->stuckAt, sizeof(seen->stuckAt), "the choice stayed open, %s on top",
                                 top.c_str());
                        return false;
                    }
                    return true;
                }
                seen->perkTaken = HasPerk(offered.c_str()) ? 1 : 0;
                at = frame;
                step = kRunning;
                return true;
            case kRunning:
            {
                if (seen->hintDilationsLeft < 0)
                {
                    int left = 0;
                    for (const TimeDilation& entry : director.GetTimeDilations())
                    {
                        left += strncmp(entry.name.CStr(), "TutorialOverlay_", 16) == 0 ? 1 : 0;
                    }
                    seen->hintDilationsLeft = left;
                }
                // The choice's own short slowdown passes; then the level runs at its own pace.
                if (director.GetTimeDilations().Count() > 0 || frame < at + 2)
                {
                    return frame < at + 1200;
                }
                SOActor* hero = ProgramRun::Hero();
                seen->timeScaleAfter = hero != nullptr && hero->stage != nullptr ? hero->stage->GetTimeScale() : -1;
                return false;
            }
            }
            return false;
        },
        24000);
}
} // namespace

namespace
{
// A level-up's choice opened by the way named while the first hint was up, taken, and the level going on.
void ExpectTheChoiceUnderTheHint(bool byKey, const char* way)
{
    HintSeen seen;
    ASSERT_TRUE(
        programtest::RunInChild<HintSeen>([byKey](HintSeen* out) { ClickLevelUpUnderTheHint(out, byKey); }, &seen))
        << "the run ended before it gave its result";
    EXPECT_STREQ(seen.stuckAt, "");
    EXPECT_EQ(seen.hintUp, 1) << "the first level-up showed no hint";
    EXPECT_EQ(seen.choiceOpened, 1) << way << " under the hint opened nothing";
    EXPECT_EQ(seen.perkTaken, 1);
    EXPECT_EQ(seen.hintDilationsLeft, 0) << "the closed hint still slows the level";
    EXPECT_FLOAT_EQ(seen.timeScaleAfter, 1.0f) << "the level does not run at full speed after the choice";
}
} // namespace

TEST(ProgramLevelUp, AClickOnLevelUpWhileTheFirstHintIsUpOpensTheChoiceAndTheLevelGoesOn)
{
    ExpectTheChoiceUnderTheHint(false, "the click on \"LEVEL UP!\"");
}

TEST(ProgramLevelUp, TheLevelUpKeyWhileTheFirstHintIsUpOpensTheChoice)
{
    ExpectTheChoiceUnderTheHint(true, "Tab");
}

namespace
{
struct CoopSeen
{
    char joinText[160] = {};
    // Slot 2's text once player 1 joined on the keyboard and mouse, and slot 1's once he accepted.
    char joinTextKeyboardTaken[160] = {};
    char acceptedText[160] = {};
    bool acceptedTextShown = false;
    char stuckAt[80] = {};
    int heroes = 0;
    float keyboardMovedFirst = -1.0f;
    float keyboardMovedSecond = -1.0f;
    float padMovedFirst = -1.0f;
    float padMovedSecond = -1.0f;
    // The level's message on how to play, as shown while the two heroes stand in it.
    char controlsText[200] = {};
    // The level lost by both: the summary's co-op statistics card as it stands once shown, in screen pixels.
    bool statsShown = false;
    float statsBox[4] = {};
    float statsScale = 0.0f;
    float widestLabel = 0.0f;
    float labelHeight = 0.0f;
    float buttonsTop = 0.0f;
    // The level played again with Retry: the two heroes back, and the log's warnings of bitmaps released once
    // too often on the way.
    bool retried = false;
    int overReleased = -1;
    // Levels lost and retried so far, and the summaries' bitmaps given back more often than taken.
    int rounds = 0;
    int releasedTooOften = -1;
};

float Distance(const Vector3& a, const Vector3& b)
{
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return sqrtf(dx * dx + dy * dy);
}

// On the level's summary: a click on its middle for each card, as a player goes on, until the co-op statistics
// have faded in; then their place and the size of their labels.
bool SummaryToTheStatistics(ProgramRun& run, programtest::HeldClick& click, int frame, const std::string& top,
                            int* at, CoopSeen* seen)
{
    if (frame > *at + 6000)
    {
        snprintf(seen->stuckAt, sizeof(seen->stuckAt), "no co-op statistics on the summary, %s on top",
                 top.c_str());
        return false;
    }
    Screen* summary = Screen::FindScreen("LevelEnded");
    UIComp* marker = summary != nullptr ? summary->GetComp("stats_marker") : nullptr;
    if (top != "LevelEnded" || marker == nullptr)
    {
        return true;
    }
    if (marker->IsVisible() && marker->GetEffectiveAlpha() > 0.99f)
    {
        seen->statsShown = true;
        UIPoint corner = marker->GetTopLeft();
        seen->statsBox[0] = corner.x;
        seen->statsBox[1] = corner.y;
        seen->statsBox[2] = marker->width;
        seen->statsBox[3] = marker->height;
        seen->statsScale = marker->GetScale();
        HudGame* game = Hud::Get().GetGame();
        cv_font_t* font = game != nullptr ? game->GetFont(0) : nullptr;
        for (const char* label : {"Damage", "XP", "Kills", "Powerups"})
        {
            float w = 0.0f;
            float h = 0.0f;
            if (font != nullptr)
            {
                CVI_MeasureText(font, label, &w, &h);
            }
            seen->widestLabel = w > seen->widestLabel ? w : seen->widestLabel;
            seen->labelHeight = h > seen->labelHeight ? h : seen->labelHeight;
        }
        UIComp* buttons = summary->GetComp("aligner_2");
        seen->buttonsTop = buttons != nullptr ? buttons->GetTopLeft().y : 0.0f;
        return false;
    }
    if (frame % 40 == 0 && programtest::TopAtRest())
    {
        click.Begin(run, 640.0f, 360.0f, frame);
    }
    return true;
}

// Player 1 joins and accepts with the mouse, player 2 with a gamepad's A; the world map's Play starts the
// level, and the keys then the left stick move the heroes. toTheEnd: then both heroes fall, and the level's
// summary is clicked through to its co-op statistics.
void PlayCoop(CoopSeen* seen, bool toTheEnd = false)
{
    ProgramRun run;
    const int pad = run.AttachGamepad();
    if (pad < 0)
    {
        snprintf(seen->stuckAt, sizeof(seen->stuckAt), "no virtual gamepad");
        return;
    }
    const std::vector<std::string> mouseWay = {"PlayCoop", "Player_1", "AcceptButton_1"};
    size_t mouseNext = 0;
    int padPresses = 0;
    int padReleaseAt = -1;
    bool played = false;
    int rest = 0;
    int at = 0;
    int phase = 0;
    Vector3 first0, first1;
    programtest::HeldClick click;
    run.Run(
        [&](int frame)
        {
            std::vector<std::string> stack = programtest::ScreenStack();
            const std::string top = stack.empty() ? "" : stack[0];
            if ((top == "Intro" || top == "QuillonGameIntro") && frame % 30 == 0)
            {
                run.KeyDown(SDLK_ESCAPE);
                run.KeyUp(SDLK_ESCAPE);
                return true;
            }
            if (padReleaseAt >= 0)
            {
                if (frame >= padReleaseAt)
                {
                    run.GamepadButton(pad, SDL_CONTROLLER_BUTTON_A, false);
                    padReleaseAt = -1;
                    rest = 0;
                }
                return true;
            }
            if (click.Step(run, frame, &rest))
            {
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            SOActor* hero0 = GameDirector::Get().GetPlayerActor(0, false);
            SOActor* hero1 = GameDirector::Get().GetPlayerActor(1, false);
            if (phase < 3)
            {
                KeepAlive(hero0);
                KeepAlive(hero1);
            }
            if (phase == 4)
            {
                if (!SummaryToTheStatistics(run, click, frame, top, &at, seen))
                {
                    phase = seen->statsShown ? 5 : 6;
                    at = frame;
                }
                return phase != 6;
            }
            if (phase == 5)
            {
                // Retry, as the summary's button offers it; done once both heroes stand in the level again.
                float x = 0.0f;
                float y = 0.0f;
                if (!seen->retried && rest >= 10 && top == "LevelEnded" && programtest::ControlCentre("retry", &x, &y))
                {
                    click.Begin(run, x, y, frame);
                    seen->retried = true;
                    at = frame;
                    return true;
                }
                if (seen->retried && top == "Stage" && hero0 != nullptr && hero1 != nullptr && frame > at + 120)
                {
                    // Three summaries in a row, each with its own cards.
                    if (++seen->rounds < 3)
                    {
                        seen->retried = false;
                        seen->statsShown = false;
                        phase = 3;
                        return true;
                    }
                    seen->overReleased = 0;
                    seen->releasedTooOften = 0;
                    for (const std::string& line : run.LogLines())
                    {
                        seen->overReleased += line.find("reference count less than zero") != std::string::npos;
                        seen->releasedTooOften += line.find("too many times") != std::string::npos;
                    }
                    return false;
                }
                if (frame > at + 6000)
                {
                    snprintf(seen->stuckAt, sizeof(seen->stuckAt), "no level again after Retry, %s on top",
                             top.c_str());
                    return false;
                }
                return true;
            }
            if (rest < 10)
            {
                return frame < 20000;
            }
            float x = 0.0f;
            float y = 0.0f;
            if (mouseNext < mouseWay.size())
            {
                if (programtest::ControlCentre(mouseWay[mouseNext], &x, &y))
                {
                    UIComp* join = Screen::FindScreen("CharacterSelectionCoop")->GetComp("Join_2");
                    if (mouseNext == 1)
                    {
                        snprintf(seen->joinText, sizeof(seen->joinText), "%s",
                                 join != nullptr ? ScreenManager::GetCompText(join).CStr() : "");
                    }
                    if (mouseNext == 2)
                    {
                        snprintf(seen->joinTextKeyboardTaken, sizeof(seen->joinTextKeyboardTaken), "%s",
                                 join != nullptr ? ScreenManager::GetCompText(join).CStr() : "");
                    }
                    click.Begin(run, x, y, frame);
                    ++mouseNext;
                }
                return frame < 20000;
            }
            if (padPresses == 0)
            {
                UIComp* ready = Screen::FindScreen("CharacterSelectionCoop")->GetComp("Join_1");
                snprintf(seen->acceptedText, sizeof(seen->acceptedText), "%s",
                         ready != nullptr ? ScreenManager::GetCompText(ready).CStr() : "");
                seen->acceptedTextShown = ready != nullptr && ready->visible;
            }
            if (padPresses < 2)
            {
                // Join, then accept: the second A starts the game.
                if (top != "CharacterSelectionCoop")
                {
                    snprintf(seen->stuckAt, sizeof(seen->stuckAt), "%s on top before the gamepad joined",
                             top.c_str());
                    return false;
                }
                run.GamepadButton(pad, SDL_CONTROLLER_BUTTON_A, true);
                padReleaseAt = frame + 4;
                ++padPresses;
                return true;
            }
            if (!played)
            {
                if (top == "WorldMap" && programtest::ControlCentre("play_shortcut", &x, &y))
                {
                    click.Begin(run, x, y, frame);
                    played = true;
                    at = frame;
                }
                else if (frame > 20000)
                {
                    snprintf(seen->stuckAt, sizeof(seen->stuckAt), "no world map, %s on top", top.c_str());
                    return false;
                }
                return true;
            }
            if (hero0 == nullptr || hero1 == nullptr || top != "Stage")
            {
                if (frame > at + 6000)
                {
                    snprintf(seen->stuckAt, sizeof(seen->stuckAt), "no level with two heroes, %s on top",
                             top.c_str());
                    return false;
                }
                return true;
            }
            seen->heroes = GameDirector::Get().GetNumberOfPlayers();
            for (const HudMessage& message : Hud::Get().GetMessages())
            {
                if (message.kind == 5 && seen->controlsText[0] == '\0')
                {
                    snprintf(seen->controlsText, sizeof(seen->controlsText), "%s", message.text.CStr());
                }
            }
            const int kHold = 60;
            switch (phase)
            {
            case 0:
                first0 = hero0->transform.worldPosition;
                first1 = hero1->transform.worldPosition;
                run.KeyDown(SDLK_d);
                at = frame;
                phase = 1;
                return true;
            case 1:
                if (frame < at + kHold)
                {
                    return true;
                }
                run.KeyUp(SDLK_d);
                seen->keyboardMovedFirst = Distance(hero0->transform.worldPosition, first0);
                seen->keyboardMovedSecond = Distance(hero1->transform.worldPosition, first1);
                first0 = hero0->transform.worldPosition;
                first1 = hero1->transform.worldPosition;
                run.GamepadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -1.0f);
                at = frame;
                phase = 2;
                return true;
            case 2:
                if (frame < at + kHold)
                {
                    return true;
                }
                run.GamepadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
                seen->padMovedFirst = Distance(hero0->transform.worldPosition, first0);
                seen->padMovedSecond = Distance(hero1->transform.worldPosition, first1);
                phase = 3;
                return toTheEnd;
            default:
                hero0->stage->DealDamage(nullptr, hero0, 0, 1.0e6f);
                hero1->stage->DealDamage(nullptr, hero1, 0, 1.0e6f);
                at = frame;
                phase = 4;
                return true;
            }
        },
        30000);
}
} // namespace

TEST(ProgramCoop, OneKeyboardAndMouseAndAGamepadStartAndPlayAGame)
{
    CoopSeen seen;
    ASSERT_TRUE(programtest::RunInChild<CoopSeen>([](CoopSeen* out) { PlayCoop(out); }, &seen))
        << "the run ended before it gave its result";
    EXPECT_STREQ(seen.stuckAt, "");
    // The join prompt names both ways in: a gamepad's button and the keyboard and mouse.
    const std::string join = seen.joinText;
    EXPECT_NE(join.find("Gamepad"), std::string::npos) << join;
    EXPECT_NE(join.find("Keyboard and mouse"), std::string::npos) << join;
    // Once the keyboard and mouse serve player 1, the other slots name the gamepad only; player 1's slot
    // says he is ready once he accepted.
    const std::string taken = seen.joinTextKeyboardTaken;
    EXPECT_NE(taken.find("press A to join"), std::string::npos) << taken;
    EXPECT_EQ(taken.find("Keyboard and mouse"), std::string::npos) << taken;
    EXPECT_STREQ(seen.acceptedText, "Ready");
    EXPECT_TRUE(seen.acceptedTextShown);
    EXPECT_EQ(seen.heroes, 2);
    // The first level says how to play to both: the keyboard and mouse's controls and the gamepad's.
    const std::string controls = seen.controlsText;
    for (const char* part : {"WASD", "Mouse", "left button", "left stick", "right stick", "right trigger"})
    {
        EXPECT_NE(controls.find(part), std::string::npos) << "\"" << part << "\" missing in: " << controls;
    }
    printf("keys: hero 1 moved %.0f, hero 2 %.0f; stick: hero 1 %.0f, hero 2 %.0f\n", seen.keyboardMovedFirst,
           seen.keyboardMovedSecond, seen.padMovedFirst, seen.padMovedSecond);
    EXPECT_GT(seen.keyboardMovedFirst, 60.0f) << "D did not move player 1's hero";
    EXPECT_LT(seen.keyboardMovedSecond, 0.3f * seen.keyboardMovedFirst) << "D moved player 2's hero";
    EXPECT_GT(seen.padMovedSecond, 60.0f) << "the stick did not move player 2's hero";
    EXPECT_LT(seen.padMovedFirst, 0.3f * seen.padMovedSecond) << "the stick moved player 1's hero";
}

// A level both players lost: the summary's co-op statistics stand on the screen, their four labels side by side
// and clear of each other, above the buttons (they were drawn in a 16-pixel box, all four labels on one spot);
// then Retry, three times over.
TEST(ProgramCoop, TheSummarysCoopStatisticsStandApartOnTheScreenAndRetryPlaysAgain)
{
    CoopSeen seen;
    ASSERT_TRUE(programtest::RunInChild<CoopSeen>([](CoopSeen* out) { PlayCoop(out, true); }, &seen))
        << "the run ended before it gave its result";
    EXPECT_STREQ(seen.stuckAt, "");
    ASSERT_TRUE(seen.statsShown);
    const float scale = seen.statsScale > 0.0f ? seen.statsScale : 1.0f;
    printf("statistics at %.0f, %.0f, %.0f x %.0f (scale %.2f); widest label %.0f px\n", seen.statsBox[0],
           seen.statsBox[1], seen.statsBox[2], seen.statsBox[3], scale, seen.widestLabel);
    ASSERT_GT(seen.widestLabel, 0.0f) << "the labels' font is missing";
    // The labels stand a quarter of the card's width apart.
    EXPECT_GT(0.25f * seen.statsBox[2], seen.widestLabel * scale + 8.0f) << "the labels overlap";
    // Each category's four bars (20 pixels each, a twentieth of the card apart) fit in its quarter.
    EXPECT_GT(0.25f * seen.statsBox[2], 0.15f * seen.statsBox[2] + 20.0f * scale);
    EXPECT_GT(seen.statsBox[3], 60.0f) << "no room for the bars to rise";
    EXPECT_GE(seen.statsBox[0], 0.0f);
    EXPECT_LE(seen.statsBox[0] + seen.statsBox[2], 1280.0f);
    EXPECT_GE(seen.statsBox[1], 0.0f);
    const float labelsBottom = seen.statsBox[1] + seen.statsBox[3] + (10.0f + seen.labelHeight) * scale;
    EXPECT_LT(labelsBottom, seen.buttonsTop) << "the labels run into the buttons";
    // Retry plays the level again; the HUD's images gave back no bitmap they did not hold (each player's weapon
    // picture, put in at run time, was given back by the Stage screen on leaving as if the screen had loaded it).
    EXPECT_TRUE(seen.retried);
    EXPECT_EQ(seen.rounds, 3);
    EXPECT_EQ(seen.overReleased, 0) << "bitmaps released once too often";
    EXPECT_EQ(seen.releasedTooOften, 0) << "a summary card gave back a bitmap it did not hold";
}
