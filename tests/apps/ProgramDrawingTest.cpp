// What a player sees drawn, read from the frames of the shipped game reached through its menus: the value
// bars fill up to the value they hold (the options' sliders, the HUD's level bar), the level-up choice's title
// stands clear of the HUD's level-up badge, and the language box's name stands clear of its frame and the box
// of the Achievements button above it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/KeyValueStore.h"
#include "cv/ContextImpLinux.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/UnlockManager.h"
#include "screens/level/LevelEndedCards.h"
#include "screens/level/ScreenLevelEnded.h"
#include "ui/UIComp.h"
#include "world/Camera.h"
#include "world/Stage.h"

using programtest::ProgramRun;
using programtest::Script;
using programtest::TopIs;

namespace
{
struct Rgb
{
    int r = 0;
    int g = 0;
    int b = 0;
};

// A box of the frame just drawn, top row first; empty when it cannot be read.
struct Picture
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::vector<uint8_t> rgba;

    bool Read(float left, float top, float width, float height)
    {
        int screenW = 0;
        int screenH = 0;
        SOCamera_GetScreenSize(&screenW, &screenH);
        x = (int)left;
        y = (int)top;
        w = (int)width;
        h = (int)height;
        rgba.assign((size_t)std::max(w, 0) * std::max(h, 0) * 4, 0);
        // Rows count from the bottom.
        return w > 0 && h > 0 && programtest::FramesDrawnInFull() &&
               CVI_GetContextImpLinux()->ReadPixels(x, screenH - y - h, w, h, rgba.data());
    }
    // Screen pixel (px, py), which lies in the box.
    Rgb At(int px, int py) const
    {
        const size_t i = ((size_t)(h - 1 - (py - y)) * w + (px - x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

bool Ember(const Rgb& c)
{
    return c.r > 170 && c.g > 80 && c.g < 170 && c.b < 90;
}

bool Bright(const Rgb& c)
{
    return (c.r + c.g + c.b) / 3 > 120;
}

bool Warm(const Rgb& c)
{
    return c.r > 100 && c.r > c.b + 60;
}

bool White(const Rgb& c)
{
    return c.r > 200 && c.g > 200 && c.b > 200;
}

// The share of pixels a test likes on the few middle rows of a horizontal bar, between two places along it
// (0 its left end, 1 its right end); -1 when the frame cannot be read.
float ShareAlong(UIComp* bar, float from, float to, const std::function<bool(const Rgb&)>& likes)
{
    const UIPoint corner = bar->GetTopLeft();
    const float middle = corner.y + bar->height * 0.5f;
    Picture picture;
    if (!picture.Read(corner.x + bar->width * from, middle - 2.0f, bar->width * (to - from), 5.0f))
    {
        return -1.0f;
    }
    int liked = 0;
    for (int py = picture.y; py < picture.y + picture.h; ++py)
    {
        for (int px = picture.x; px < picture.x + picture.w; ++px)
        {
            liked += likes(picture.At(px, py)) ? 1 : 0;
        }
    }
    return (float)liked / (float)(picture.w * picture.h);
}

bool Overlap(UIComp* a, UIComp* b)
{
    const UIPoint pa = a->GetTopLeft();
    const UIPoint pb = b->GetTopLeft();
    return pa.x < pb.x + b->width && pb.x < pa.x + a->width && pa.y < pb.y + b->height && pb.y < pa.y + a->height;
}

UIComp* StageComp(const char* name)
{
    Screen* stage = Screen::FindScreen("Stage");
    return stage != nullptr ? stage->GetComp(name) : nullptr;
}

bool InRunningLevel()
{
    SOActor* hero = ProgramRun::Hero();
    return TopIs("Stage") && hero != nullptr && hero->stage != nullptr && hero->IsAlive();
}

// Waits a number of frames (screens fade in; the HUD follows the experience a frame later).
void Pause(Script& script, int frames)
{
    auto since = std::make_shared<int>(-1);
    script.Add(
        [since, frames](int frame)
        {
            if (*since < 0)
            {
                *since = frame;
            }
            return frame >= *since + frames;
        });
}
} // namespace

// Gameplay's Sound and Music sliders stand at 75% on a fresh profile: the bar is filled left of the knob and
// dark right of it.
TEST(ProgramDrawing, OptionSlidersFillUpToTheirValue)
{
    ProgramRun run;
    run.DrawInFull();
    Script script(run);
    struct Bar
    {
        const char* name;
        float filled = -1.0f;
        float empty = -1.0f;
    };
    std::vector<Bar> bars = {{"slider_sound"}, {"slider_music"}};
    script.Click("MainMenu", "Options");
    script.WaitFor("Gameplay");
    Pause(script, 30);
    script.Do(
        [&]
        {
            Screen* screen = Screen::FindScreen("Gameplay");
            for (Bar& bar : bars)
            {
                UIComp* slider = screen != nullptr ? screen->GetComp(bar.name) : nullptr;
                if (slider != nullptr)
                {
                    bar.filled = ShareAlong(slider, 0.1f, 0.65f, Ember);
                    bar.empty = ShareAlong(slider, 0.85f, 0.95f, Ember);
                }
            }
        });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 6000), 0);
    ASSERT_TRUE(script.Done()) << "clicks: " << script.clicks.size();
    for (const Bar& bar : bars)
    {
        EXPECT_GT(bar.filled, 0.8f) << bar.name << ": the bar left of the knob is not filled";
        EXPECT_GE(bar.empty, 0.0f) << bar.name;
        EXPECT_LT(bar.empty, 0.1f) << bar.name << ": the bar right of the knob is filled";
    }
}

// In Quick Play a level of experience (the developer key 6) fills the HUD's level bar with its level-up
// colour; Tab opens the gadget choice, whose title stands clear of the HUD's level bar and "LEVEL UP!" badge.
TEST(ProgramDrawing, TheLevelBarFillsAndTheLevelUpTitleStandsClearOfTheBadge)
{
    ProgramRun run(programtest::DeveloperModeArgs());
    run.DrawInFull();
    Script script(run);
    float barBefore = -1.0f;
    float barAfter = -1.0f;
    std::vector<std::string> overlaps;
    int badgesSeen = 0;
    // A returning player: the first gadgets are there to choose from.
    script.WaitFor("MainMenu");
    script.Do([] { UnlockManager::Get().UnlockUpTo(1); });
    script.Click("MainMenu", "QuickPlay");
    script.Add([](int) { return InRunningLevel(); });
    Pause(script, 30);
    script.Do(
        [&]
        {
            if (UIComp* bar = StageComp("level_bar"))
            {
                barBefore = ShareAlong(bar, 0.1f, 0.9f, Bright);
            }
        });
    script.Key(SDLK_6);
    Pause(script, 30);
    script.Do(
        [&]
        {
            if (UIComp* bar = StageComp("level_bar"))
            {
                barAfter = ShareAlong(bar, 0.1f, 0.9f, Bright);
            }
        });
    script.Key(SDLK_TAB);
    script.WaitFor("ChooseGadget");
    Pause(script, 20);
    script.Do(
        [&]
        {
            Screen* choice = Screen::FindScreen("ChooseGadget");
            UIComp* title = choice != nullptr ? choice->GetComp("title") : nullptr;
            if (title == nullptr)
            {
                overlaps.push_back("the choice has no title");
                return;
            }
            for (const char* name : {"level_up_desc", "level_bar", "level_textbox"})
            {
                UIComp* hud = StageComp(name);
                if (hud == nullptr || !hud->IsVisible() ||
                    (hud->type == UICOMP_TEXTBOX && ScreenManager::GetCompText(hud).IsEmpty()))
                {
                    continue;
                }
                badgesSeen += strcmp(name, "level_up_desc") == 0 ? 1 : 0;
                if (Overlap(title, hud))
                {
                    overlaps.push_back(std::string("the title overlaps the HUD's ") + name);
                }
            }
        });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 12000), 0);
    ASSERT_TRUE(script.Done()) << "clicks: " << script.clicks.size();
    EXPECT_GE(barBefore, 0.0f);
    EXPECT_LT(barBefore, 0.5f) << "the bar is full before the level of experience";
    EXPECT_GT(barAfter, 0.8f) << "a pending level-up does not fill the level bar";
    EXPECT_EQ(badgesSeen, 1) << "the HUD showed no level-up badge under the choice";
    EXPECT_TRUE(overlaps.empty()) << overlaps.front();
}

// The main menu's language box: the language's name keeps a few clear rows from the box's frame above and
// below it.
TEST(ProgramDrawing, TheLanguageNameStandsClearOfItsFrame)
{
    ProgramRun run;
    run.DrawInFull();
    Script script(run);
    int textTop = -1;
    int textBottom = -1;
    int frameTop = -1;
    int frameBottom = -1;
    script.WaitFor("MainMenu");
    Pause(script, 30);
    script.Do(
        [&]
        {
            Screen* menu = Screen::FindScreen("MainMenu");
            UIComp* box = menu != nullptr ? menu->GetComp("LanguageList") : nullptr;
            if (box == nullptr)
            {
                return;
            }
            const UIPoint corner = box->GetTopLeft();
            // Right of the flag, left of the arrow: the name's letters.
            Picture picture;
            if (!picture.Read(corner.x + 60.0f, corner.y - 4.0f, 70.0f, box->height + 8.0f))
            {
                return;
            }
            for (int py = picture.y; py < picture.y + picture.h; ++py)
            {
                int letters = 0;
                int edge = 0;
                for (int px = picture.x; px < picture.x + picture.w; ++px)
                {
                    letters += White(picture.At(px, py)) ? 1 : 0;
                    edge += Ember(picture.At(px, py)) ? 1 : 0;
                }
                // The frame's edge runs across the whole width.
                if (edge > picture.w / 2)
                {
                    if (textTop < 0)
                    {
                        frameTop = py;
                    }
                    else
                    {
                        frameBottom = frameBottom < 0 ? py : frameBottom;
                    }
                }
                if (letters > 0)
                {
                    textTop = textTop < 0 ? py : textTop;
                    textBottom = py;
                }
            }
        });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 6000), 0);
    ASSERT_TRUE(script.Done());
    ASSERT_GE(textTop, 0) << "no letters in the language box";
    ASSERT_GE(frameTop, 0) << "no frame above the name";
    ASSERT_GE(frameBottom, 0) << "no frame below the name";
    EXPECT_GE(textTop - frameTop, 4) << "the name touches the frame above it";
    EXPECT_GE(frameBottom - textBottom, 4) << "the name touches the frame below it";
}

// The main menu's language box lies clear of the Achievements button above it: down a column through both,
// the button's lower edge and the box's upper edge are two lines with the menu's dark between them.
TEST(ProgramDrawing, TheLanguageBoxStandsClearOfTheAchievementsButton)
{
    ProgramRun run;
    run.DrawInFull();
    Script script(run);
    std::vector<std::pair<int, int>> edges;
    script.WaitFor("MainMenu");
    Pause(script, 30);
    script.Do(
        [&]
        {
            Screen* menu = Screen::FindScreen("MainMenu");
            UIComp* button = menu != nullptr ? menu->GetComp("GooglePlayGames") : nullptr;
            UIComp* box = menu != nullptr ? menu->GetComp("LanguageList") : nullptr;
            if (button == nullptr || box == nullptr)
            {
                return;
            }
            const UIPoint top = button->GetTopLeft();
            const UIPoint bottom = box->GetTopLeft();
            const float left = std::max(top.x, bottom.x);
            const float right = std::min(top.x + button->width, bottom.x + box->width);
            // Left of the middle of both: the button's text and the box's arrow lie elsewhere.
            Picture picture;
            if (right <= left || !picture.Read(left + 12.0f, top.y - 6.0f, 3.0f, bottom.y + box->height + 12.0f - top.y))
            {
                return;
            }
            for (int py = picture.y; py < picture.y + picture.h; ++py)
            {
                bool edge = Ember(picture.At(picture.x + 1, py));
                if (edge && !edges.empty() && edges.back().second == py - 1)
                {
                    edges.back().second = py;
                }
                else if (edge)
                {
                    edges.push_back({py, py});
                }
            }
        });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 6000), 0);
    ASSERT_TRUE(script.Done());
    std::string seen;
    for (const auto& edge : edges)
    {
        seen += std::to_string(edge.first) + "-" + std::to_string(edge.second) + " ";
    }
    // The button's two edges, then the box's two; touching, the middle two run into one.
    ASSERT_EQ(edges.size(), 4u) << "the language box touches the Achievements button; edges down the column: "
                                << seen;
    EXPECT_GE(edges[2].first - edges[1].second, 8) << "the language box nearly touches the Achievements button: "
                                                   << seen;
}

// Every monster of the running level falls to the hero's shots.
void KillTheMonsters()
{
    SOActor* hero = ProgramRun::Hero();
    Stage* stage = hero != nullptr ? hero->stage : nullptr;
    for (int i = 0; stage != nullptr && i < stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
        const ActorType* type = actor != nullptr ? actor->GetActorType() : nullptr;
        const KeyValueStore* values = type != nullptr ? type->properties.customKeyValues : nullptr;
        if (actor != hero && actor->IsAlive() && values != nullptr && values->GetString("monster_type", "")[0] != 0)
        {
            stage->DealDamage(hero, actor, 0, 1.0e6f);
        }
    }
}

// Stone Gate lost after a number of kills: the summary's monster trophy card fills its bar up to the kills.
TEST(ProgramDrawing, TheTrophyBarFillsWithTheKills)
{
    ProgramRun run;
    run.DrawInFull();
    Script script(run);
    float value = 0.0f;
    float filled = -1.0f;
    script.WaitFor("MainMenu");
    script.Do([] { ProgramRun::StartCampaignLevel(1, 0); });
    script.Add([](int) { return InRunningLevel(); });
    // Until a dozen monsters have fallen (the level's own hints pause it now and then), then the hero.
    script.Add(
        [](int)
        {
            KillTheMonsters();
            int kills = 0;
            for (const MonsterKillTally& tally : GameDirector::Get().GetMonsterKillTally())
            {
                kills += tally.killsThisLevel;
            }
            SOActor* hero = ProgramRun::Hero();
            if (kills < 12 || hero == nullptr || !hero->IsAlive())
            {
                return hero == nullptr || !hero->IsAlive();
            }
            hero->stage->DealDamage(nullptr, hero, 0, 1.0e6f);
            return true;
        });
    script.WaitFor("LevelEnded");
    auto watched = std::make_shared<int>(0);
    script.Add(
        [&, watched](int)
        {
            Screen* summary = Screen::FindScreen("LevelEnded");
            UIComp* bar = summary != nullptr ? summary->GetComp("trophy_slider_0") : nullptr;
            if (bar != nullptr && bar->IsVisible())
            {
                value = ScreenManager::GetSliderValue(bar);
                if (value > 0.1f)
                {
                    filled = std::max(filled, ShareAlong(bar, 0.03f, value - 0.03f, Warm));
                }
            }
            return ++*watched > 900;
        });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 20000), 0);
    ASSERT_TRUE(script.Done()) << "clicks: " << script.clicks.size();
    ASSERT_GT(value, 0.1f) << "no trophy bar with kills on the summary";
    EXPECT_GT(filled, 0.7f) << "the trophy bar is not filled up to its kills";
}

// Three gadgets taken at level-ups, the level won: the summary's perk card sets their icons side by side in
// one row across the card's area, as many as fit, not in a column down the screen.
TEST(ProgramDrawing, ThePerkCardSetsItsGadgetsInARow)
{
    ProgramRun run;
    run.DrawInFull();
    Script script(run);
    int quiet = 0;
    int lastKey = -1000;
    int top = -1;
    int bottom = -1;
    int left = -1;
    int right = -1;
    auto heldPerks = []
    {
        Player* player = GameDirector::Get().GetNumberOfPlayers() > 0 ? GameDirector::Get().GetPlayer(0) : nullptr;
        return player != nullptr ? player->GetPerks().Count() : 0;
    };
    script.Add(
        [](int)
        {
            if (!TopIs("MainMenu"))
            {
                return false;
            }
            // A player past the tutorial, whose wins unlocked the gadgets.
            Profile* profile = ProfileManager::Get().GetActiveProfile();
            for (const char* key : {"LEVEL_0_0", "LEVEL_0_1", "LEVEL_0_2"})
            {
                profile->SetValue("LEVEL_COMPLETED", key, "completed", "1");
            }
            UnlockManager::Get().GrantProgressUnlocks();
            ProgramRun::StartCampaignLevel(1, 0);
            return true;
        });
    script.Add([](int) { return InRunningLevel(); });
    script.Do([] { GameDirector::Get().AddXP(20000.0f); });
    // Tab opens the choice, 1 takes its first gadget; the first level-up's hint goes by itself.
    script.Add(
        [&](int frame)
        {
            if (SOActor* hero = ProgramRun::Hero())
            {
                hero->properties.hitPoints = hero->properties.maxHitPoints;
            }
            if (heldPerks() >= 3 && TopIs("Stage"))
            {
                return true;
            }
            quiet = TopIs("Stage") || TopIs("ChooseGadget") ? quiet + 1 : 0;
            if (quiet > 20 && frame > lastKey + 40)
            {
                SDL_Keycode key = TopIs("Stage") ? SDLK_TAB : SDLK_1;
                run.KeyDown(key);
                run.KeyUp(key);
                lastKey = frame;
            }
            return false;
        });
    script.Do([] { GameDirector::Get().CompleteLevel(); });
    script.WaitFor("LevelEnded");
    // Enter moves on from each shown card until the perk card is on screen.
    script.Add(
        [&](int frame)
        {
            auto* summary = static_cast<ScreenLevelEnded*>(Screen::FindScreen("LevelEnded"));
            BaseDisplay* card = summary != nullptr ? summary->GetRunningCard() : nullptr;
            if (card == nullptr || !card->IsShown())
            {
                return false;
            }
            if (dynamic_cast<PerkDisplay*>(card) != nullptr)
            {
                return true;
            }
            if (frame > lastKey + 30)
            {
                run.KeyDown(SDLK_RETURN);
                run.KeyUp(SDLK_RETURN);
                lastKey = frame;
            }
            return false;
        });
    Pause(script, 20);
    // The icons are the only colour inside the panel's frame between the results' line and the buttons.
    script.Do(
        [&]
        {
            int screenW = 0;
            int screenH = 0;
            SOCamera_GetScreenSize(&screenW, &screenH);
            Picture picture;
            if (!picture.Read(screenW * 0.14f, screenH * 0.36f, screenW * 0.72f, screenH * 0.46f))
            {
                return;
            }
            for (int py = picture.y; py < picture.y + picture.h; ++py)
            {
                for (int px = picture.x; px < picture.x + picture.w; ++px)
                {
                    const Rgb c = picture.At(px, py);
                    if (std::max(c.r, std::max(c.g, c.b)) > 90)
                    {
                        top = top < 0 ? py : top;
                        bottom = py;
                        left = left < 0 || px < left ? px : left;
                        right = std::max(right, px);
                    }
                }
            }
        });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 12000), 0);
    ASSERT_TRUE(script.Done()) << "the perk card was not reached";
    ASSERT_GE(top, 0) << "no gadget icons on the perk card";
    // One row: less tall than one icon's cell, wider than two icons.
    EXPECT_LT(bottom - top, 115) << "the icons stand in a column, rows " << top << " to " << bottom;
    EXPECT_GT(right - left, 200) << "the icons are not side by side, columns " << left << " to " << right;
}
