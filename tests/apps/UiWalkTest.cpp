// The shipped menus walked as a player walks them (see UiWalk.h), one area per test: each test is a run of
// the whole program in its own process.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <utility>

#include "ProgramScript.h"
#include "UiWalk.h"
#include "actors/core/SOActor.h"
#include "cv/AudioManager.h"
#include "cv/Bitmap.h"
#include "cv/Font.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "world/Stage.h"
#include "rules/director/GameDirector.h"
#include "rules/missions/AchievementManager.h"
#include "rules/missions/Mission.h"
#include "rules/missions/MissionManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "screens/level/Hud.h"
#include "screens/menus/LeaderboardsManager.h"
#include "screens/menus/ScreenLeaderboards.h"
#include "screens/menus/ScreenPlanes.h"
#include "screens/menus/ScreenWorldMap.h"
#include "ui/UIComp.h"
#include "cv/LocalizationManager.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompImage.h"
#include "ui/UICompListbox.h"
#include "ui/UICompTextbox.h"
#include "ui/UISet.h"

using programtest::ProgramRun;
using programtest::UiWalk;

namespace
{
// Presses the walk never makes, and why.
const std::map<std::string, std::string> kNeverPressed = {
    {"ExitConfirm/button_1", "ends the program"},
    {"Profiles/DeleteSlot_0", "deletes the active profile the walk plays on"},
    {"WorldMap/cheat", "marks every level completed; the completed map is walked by its own test"},
    {"DisplayOptions/Apply", "changes the window's display mode"},
    {"Performance/checkbox_4k_textures", "asks to restart the program; walked by ScreenOptionsScreensTest"},
    {"DisplayOptions/Windowed", "changes the window's display mode"},
    {"Controls/*", "a key button waits for the next key to bind; walked by ScreenOptionsScreensTest"},
};

// Buttons that may change nothing the walk can see.
const std::map<std::string, std::string> kQuiet = {
    {"reset", "restores the defaults a fresh profile already has"},
    {"ResetDefaults", "restores the defaults a fresh profile already has"},
    {"normal_level_*", "a locked level answers with the locked sound only"},
    {"cb_global", "the leaderboard already shows the global list"},
    {"Player_*", "keyboard and mouse join one co-op slot; gamepads join the others"},
};

// Faults the walk finds that are not mended yet; each leaves the list with its mend.
const std::map<std::string, std::string> kKnownFaults = {
    {"Unlocks/unlock_*", "the unlocks grid: a press on the selected or a locked card shows nothing new"},
    {"Unlocks/unlocks_all", "the walk's profile may already hold every unlock the queue gives"},
    {"Unlocks/show_*", "the unlocks grid is never fed, so its tabs show the same empty grid"},
    {"Collection/collectible_icon_*", "a collectible's icon shows no details yet"},
};

// Editors-menu tools the walk cannot yet see working; each line leaves the list when it can.
const std::map<std::string, std::string> kEditorsPending = {
    {"Editors/StageEditor",
     "opens over the Stage screen, which the walk takes for a level that never starts"},
    {"Editors/Mods", "opens a popup the walk does not yet answer"},
    {"Editors/OpenMyDocuments", "opens the documents folder outside the program, which the walk cannot see"},
};

// A returning player: the first level won, so Play opens the world map.
void FirstLevelWon()
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    profile->SetAcknowledged("INTRO", "FirstEntry", true);
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
}

// The intro is skipped with Esc, as a player may; true while it is on top.
bool SkippingIntro(ProgramRun& run, const std::string& top, int frame)
{
    if (top != "Intro" && top != "QuillonGameIntro")
    {
        return false;
    }
    if (frame % 30 == 0)
    {
        run.KeyDown(SDLK_ESCAPE);
        run.KeyUp(SDLK_ESCAPE);
    }
    return true;
}

// A step's act that presses Esc instead of clicking.
bool PressEscape(ProgramRun& run, float* x)
{
    run.KeyDown(SDLK_ESCAPE);
    run.KeyUp(SDLK_ESCAPE);
    *x = -1.0f;
    return true;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
    {
        text += "\n  " + line;
    }
    return text;
}

struct Area
{
    const char* name;
    std::vector<std::string> path;
    int depth;
    bool developer;
    bool returning;
    std::vector<std::string> mustOpen;
};

void Walk(const Area& area)
{
    ProgramRun run(area.developer ? std::vector<std::string>{"--developer"} : std::vector<std::string>{});
    UiWalk::Options options;
    options.path = area.path;
    options.depth = area.depth;
    options.developerMode = area.developer;
    options.skip = kNeverPressed;
    options.pending = kEditorsPending;
    options.pending.insert(kKnownFaults.begin(), kKnownFaults.end());
    options.quiet = kQuiet;
    // The world map's title box of the chosen level.
    options.onScreen = {"lens_box"};
    if (area.returning)
    {
        options.prepare = FirstLevelWon;
    }
    UiWalk walk(run, options);
    EXPECT_TRUE(walk.Run(60000)) << "the walk did not finish" << Lines(walk.presses);
    EXPECT_TRUE(walk.findings.empty()) << Lines(walk.findings) << "\npresses:" << Lines(walk.presses);
    if (!walk.pendingFindings.empty())
    {
        std::cout << "pending, expected for now:" << Lines(walk.pendingFindings) << "\n";
    }
    EXPECT_TRUE(walk.pendingThatWork.empty())
        << "pending presses that work now:" << Lines(walk.pendingThatWork);
    for (const std::string& screen : area.mustOpen)
    {
        bool opened = false;
        for (const std::string& press : walk.presses)
        {
            opened = opened || press.find("-> opens " + screen) != std::string::npos ||
                     (screen == "level" && press.find("-> starts a level") != std::string::npos);
        }
        EXPECT_TRUE(opened) << screen << " is never reached" << Lines(walk.presses);
    }
}

// One step of a scripted visit: it waits for its screen on top and at rest, then acts. An act that answers
// true has put where to click into x, y (a negative x: no click, the act pressed a key); false ends the run.
struct Step
{
    std::string screen;
    std::function<bool(float* x, float* y)> act;
};

// Runs the steps one after another, each click through the real pointer path; gives how many steps acted.
size_t RunSteps(ProgramRun& run, const std::vector<Step>& steps)
{
    size_t next = 0;
    int rest = 0;
    programtest::HeldClick click;
    float x = 0.0f, y = 0.0f;
    run.Run(
        [&](int frame)
        {
            std::vector<std::string> stack = programtest::ScreenStack();
            const std::string top = stack.empty() ? "" : stack[0];
            if (SkippingIntro(run, top, frame))
            {
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            if (click.Step(run, frame, &rest))
            {
                return true;
            }
            if (next >= steps.size() || top != steps[next].screen || rest < 10 ||
                ProfileManager::Get().GetActiveProfile() == nullptr)
            {
                return next < steps.size() && frame < 20000;
            }
            if (!steps[next++].act(&x, &y))
            {
                return false;
            }
            if (x < 0.0f)
            {
                rest = 0;
                return true;
            }
            click.Begin(run, x, y, frame);
            return true;
        });
    return next;
}

using Box = std::array<float, 4>;

Box BoxOf(UIComp* comp)
{
    UIPoint at = comp->GetTopLeft();
    return Box{at.x, at.y, at.x + comp->width, at.y + comp->height};
}

bool BoxesOverlap(const Box& a, const Box& b)
{
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

std::string Describe(const Box& b)
{
    char text[96];
    snprintf(text, sizeof(text), " (%.0f,%.0f %.0fx%.0f)", b[0], b[1], b[2] - b[0], b[3] - b[1]);
    return text;
}

// The cards of one kind on the summary on top, their parts named prefix + part + card number (the first part
// the card's frame, the second its name, which tells whether the card exists): "shown" when every card's
// parts stand inside the panel, clear of the buttons and of the other cards, and its texts and bar clear of
// each other, else what is wrong with which part.
std::vector<std::string> SummaryCardFaults(const std::string& prefix, const std::vector<std::string>& parts)
{
    Screen* ended = Screen::FindScreen("LevelEnded");
    UIComp* panel = ended != nullptr ? ended->GetComp("frame") : nullptr;
    const std::string frame = prefix + parts[0];
    const std::string name = prefix + parts[1];
    if (panel == nullptr || ended->GetComp((name + "0").c_str()) == nullptr)
    {
        return {"not shown"};
    }
    const Box inside = BoxOf(panel);
    std::vector<std::string> faults;
    // Each card's outline: the union of its visible parts.
    std::vector<Box> cards;
    for (int card = 0; ended->GetComp((name + std::to_string(card)).c_str()) != nullptr; ++card)
    {
        Box outline = {1e9f, 1e9f, -1e9f, -1e9f};
        std::vector<std::pair<std::string, Box>> readable;
        for (const std::string& part : parts)
        {
            const std::string partName = prefix + part + std::to_string(card);
            UIComp* comp = ended->GetComp(partName.c_str());
            // What a player sees: a part still faded out is not there yet.
            if (comp == nullptr || !comp->IsVisible() || comp->GetEffectiveAlpha() <= 0.05f)
            {
                continue;
            }
            const Box b = BoxOf(comp);
            if (b[0] < inside[0] || b[1] < inside[1] || b[2] > inside[2] || b[3] > inside[3])
            {
                faults.push_back(partName + " leaves the panel" + Describe(b));
            }
            for (const char* button : {"retry", "ok"})
            {
                UIComp* other = ended->GetComp(button);
                if (other != nullptr && BoxesOverlap(b, BoxOf(other)))
                {
                    faults.push_back(partName + " covers " + button);
                }
            }
            outline = {std::min(outline[0], b[0]), std::min(outline[1], b[1]), std::max(outline[2], b[2]),
                       std::max(outline[3], b[3])};
            if (prefix + part != frame)
            {
                for (const auto& [otherName, otherBox] : readable)
                {
                    if (BoxesOverlap(b, otherBox))
                    {
                        faults.push_back(partName + Describe(b) + " overprints " + otherName + Describe(otherBox));
                    }
                }
                readable.push_back({partName, b});
            }
        }
        if (outline[0] < outline[2])
        {
            for (size_t other = 0; other < cards.size(); ++other)
            {
                if (BoxesOverlap(outline, cards[other]))
                {
                    faults.push_back("card " + std::to_string(card) + Describe(outline) + " overlaps card " +
                                     std::to_string(other) + Describe(cards[other]));
                }
            }
            cards.push_back(outline);
        }
    }
    if (cards.empty())
    {
        return {"not shown"};
    }
    return faults.empty() ? std::vector<std::string>{"shown"} : faults;
}

// The trophy cards: the kill count, name, bar and reward texts.
std::vector<std::string> TrophyCardFaults()
{
    return SummaryCardFaults("trophy_", {"frame_", "name_", "slider_", "slider_text_", "reward_", "desc_"});
}

// The quest cards: the quest's name, its progress bar and progress count, and the reward.
std::vector<std::string> QuestCardFaults()
{
    return SummaryCardFaults("quests_", {"frame_", "name_", "slider_", "slider_text_", "reward_"});
}

// What an image component shows a player: "a picture", "a picture too small to see" (below minimum pixels
// across its longer side) or "no picture".
std::string PictureOf(UIComp* comp, float minimum)
{
    auto* image = dynamic_cast<UICompImage*>(comp);
    if (image == nullptr || !image->IsVisible() || image->bitmap == nullptr || image->bitmap->width < 1 ||
        image->bitmap->height < 1)
    {
        return "no picture";
    }
    return std::max(image->width, image->height) < minimum ? "a picture too small to see" : "a picture";
}
} // namespace

TEST(UiWalkMainMenu, EveryButtonLeadsSomewhereAndBackInDeveloperMode)
{
    Walk({"main menu",
          {},
          0,
          true,
          false,
          {"Gameplay", "Credits", "Profiles", "Leaderboards", "ExitConfirm", "CharacterSelectionCoop",
           "CharacterSelection", "Editors", "level"}});
}

TEST(UiWalkMainMenu, EveryButtonLeadsSomewhereAndBackForAPlayer)
{
    Walk({"main menu",
          {},
          0,
          false,
          false,
          {"Gameplay", "Credits", "Profiles", "Leaderboards", "ExitConfirm", "CharacterSelectionCoop",
           "level"}});
}

TEST(UiWalkOptions, EveryPageAndButton)
{
    Walk({"options", {"Options"}, 2, false, false, {"Performance", "DisplayOptions", "Controls"}});
}

TEST(UiWalkMenus, Profiles)
{
    Walk({"profiles", {"Profiles"}, 1, false, false, {}});
}

TEST(UiWalkMenus, Leaderboards)
{
    Walk({"leaderboards", {"Leaderboards"}, 1, false, false, {}});
}

TEST(UiWalkMenus, Coop)
{
    Walk({"co-op", {"PlayCoop"}, 1, false, false, {}});
}

TEST(UiWalkWorldMap, EveryButtonOfTheMapAndItsScreens)
{
    Walk(
        {"world map", {"Play"}, 1, true, true, {"Planes", "Collection", "Monsterpedia", "Unlocks", "level"}});
}

// After "Complete all", a click on each level button the map shows selects that level, wherever on the
// screen the button stands: the lens pins on it.
TEST(UiWalkWorldMap, EveryShownLevelButtonIsSelectedByAClick)
{
    ProgramRun run({"--developer"});
    const std::vector<std::pair<std::string, std::string>> way = {{"MainMenu", "Play"},
                                                                  {"WorldMap", "cheat"}};
    size_t next = 0;
    int rest = 0;
    int pressAt = -1;
    float x = 0.0f, y = 0.0f;
    bool prepared = false;
    int button = 0;
    int clicked = -1;
    int releasedAt = 0;
    int rightHalf = 0;
    std::vector<std::string> missed;
    run.Run(
        [&](int frame)
        {
            std::vector<std::string> stack = programtest::ScreenStack();
            const std::string top = stack.empty() ? "" : stack[0];
            if (!prepared && top == "MainMenu" && ProfileManager::Get().GetActiveProfile() != nullptr)
            {
                FirstLevelWon();
                prepared = true;
            }
            if (SkippingIntro(run, top, frame))
            {
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            if (pressAt >= 0)
            {
                if (frame >= pressAt + 3)
                {
                    run.MouseUp(x, y);
                    pressAt = -1;
                    releasedAt = frame;
                    rest = 0;
                }
                return true;
            }
            // Complete all's crystals are the first: the map opens the collection once to show them.
            if ((top == "DifficultyInfo" || top == "SurvivalNote" || top == "PopupMessage" ||
                 top == "Collection") &&
                rest > 10)
            {
                run.KeyDown(SDLK_ESCAPE);
                run.KeyUp(SDLK_ESCAPE);
                rest = 0;
                return true;
            }
            // Checked a few frames after the release, wherever the click led.
            if (clicked >= 0 && frame >= releasedAt + 5)
            {
                auto* map = static_cast<ScreenWorldMap*>(Screen::FindScreen("WorldMap"));
                int shown = map != nullptr ? map->GetLensLevel().index : -1;
                if (top != "WorldMap" || map == nullptr || !map->lensPinned || shown != clicked)
                {
                    missed.push_back("level " + std::to_string(clicked + 1) + " at x " +
                                     std::to_string((int)x) + ": " + top + " on top, the lens shows " +
                                     std::to_string(shown + 1));
                }
                clicked = -1;
                // A click that left the map ends the run.
                return top == "WorldMap";
            }
            if (rest < 10)
            {
                return frame < 20000;
            }
            if (next < way.size())
            {
                if (top == way[next].first && programtest::ControlCentre(way[next].second, &x, &y))
                {
                    run.MouseMove(x, y);
                    run.MouseDown(x, y);
                    pressAt = frame;
                    ++next;
                }
                return frame < 20000;
            }
            if (top != "WorldMap")
            {
                return frame < 20000;
            }
            auto* map = static_cast<ScreenWorldMap*>(Screen::FindScreen("WorldMap"));
            // The next level button whose centre is on screen.
            for (; UIComp* comp = map->GetLevelButton(button); ++button)
            {
                UIPoint corner = comp->GetTopLeft();
                x = corner.x + comp->width * 0.5f;
                y = corner.y + comp->height * 0.5f;
                if (comp->IsActive() && comp->IsVisible() && x >= 0.0f && x < 1280.0f && y >= 0.0f &&
                    y < 720.0f)
                {
                    break;
                }
            }
            if (map->GetLevelButton(button) == nullptr)
            {
                return false;
            }
            rightHalf += x >= 640.0f ? 1 : 0;
            run.MouseMove(x, y);
            run.MouseDown(x, y);
            pressAt = frame;
            clicked = button++;
            return true;
        },
        40000);
    EXPECT_EQ(next, way.size()) << "Complete all was not pressed";
    EXPECT_GT(button, 0) << "no level button on screen";
    EXPECT_GT(rightHalf, 0) << "no level button in the right half of the screen";
    EXPECT_TRUE(missed.empty()) << Lines(missed);
}

// The Collection, Unlocks and Monsters screens opened from the world map (each Unlocks tab in turn): every button
// shows a text or a picture, no control overlaps another or leaves the screen, and Esc closes the screen.
TEST(UiWalkWorldMap, CollectionAndUnlocksShowNoBlankOrOverlappingButtonsAndCloseOnEscape)
{
    ProgramRun run({"--developer"});
    std::vector<std::string> faults;
    std::vector<std::string> spareBlank = {"not checked"};
    auto check = [&](const std::string& where)
    {
        Screen* top = GetScreenManager().GetTopScreen();
        for (const std::string& fault : programtest::LayoutFaults(top))
        {
            faults.push_back(where + ": " + fault);
        }
        for (const std::string& name : programtest::BlankButtons(top))
        {
            faults.push_back(where + ": " + name + " shows no text or picture");
        }
    };
    auto press = [](const std::string& name)
    { return [name](float* x, float* y) { return programtest::ControlCentre(name, x, y); }; };
    auto checkThenPress = [&](const std::string& where, const std::string& name)
    {
        return [&, where, name](float* x, float* y)
        {
            check(where);
            return programtest::ControlCentre(name, x, y);
        };
    };
    auto checkThenEscape = [&](const std::string& where)
    {
        return [&, where](float* x, float*)
        {
            check(where);
            run.KeyDown(SDLK_ESCAPE);
            run.KeyUp(SDLK_ESCAPE);
            *x = -1.0f;
            return true;
        };
    };
    const std::vector<Step> steps = {
        {"MainMenu",
         [&](float* x, float* y)
         {
             FirstLevelWon();
             return programtest::ControlCentre("Play", x, y);
         }},
        {"WorldMap", press("collection")},
        {"Collection",
         [&](float* x, float* y)
         {
             check("Collection");
             // A card past the list, shown, is an empty frame: the check must see it among the drawn cards.
             Screen* collection = Screen::FindScreen("Collection");
             UIComp* spare = collection != nullptr ? collection->GetComp("collectible_icon_10") : nullptr;
             if (spare != nullptr && !spare->visible)
             {
                 spare->custom_draw = true;
                 ScreenManager::SetCompVisible(spare, true);
                 spareBlank = programtest::BlankButtons(collection);
                 ScreenManager::SetCompVisible(spare, false);
             }
             return checkThenEscape("Collection")(x, y);
         }},
        {"WorldMap", press("unlocks")},
        {"Unlocks", checkThenPress("Unlocks weapons", "show_abilities")},
        {"Unlocks", checkThenPress("Unlocks abilities", "show_perks")},
        {"Unlocks", checkThenPress("Unlocks perks", "show_weapons")},
        {"Unlocks", checkThenEscape("Unlocks")},
        {"WorldMap", press("monsterpedia")},
        {"Monsterpedia",
         [&](float* x, float* y)
         {
             // Each monster's row holds its name and description apart, inside the row's frame.
             Screen* book = Screen::FindScreen("Monsterpedia");
             for (int i = 0; book != nullptr; ++i)
             {
                 UIComp* row = book->GetComp(("monster_" + std::to_string(i)).c_str());
                 UIComp* name = book->GetComp(("monster_title_" + std::to_string(i)).c_str());
                 UIComp* about = book->GetComp(("monster_desc_" + std::to_string(i)).c_str());
                 if (row == nullptr || name == nullptr || about == nullptr)
                 {
                     break;
                 }
                 const Box frame = BoxOf(row), top = BoxOf(name), bottom = BoxOf(about);
                 if (BoxesOverlap(top, bottom) || top[1] < frame[1] || bottom[3] > frame[3])
                 {
                     faults.push_back("Monsterpedia: row " + std::to_string(i) + Describe(frame) + ", name" +
                                      Describe(top) + ", description" + Describe(bottom));
                 }
             }
             return checkThenEscape("Monsterpedia")(x, y);
         }},
        {"WorldMap", [](float*, float*) { return false; }},
    };
    EXPECT_EQ(RunSteps(run, steps), steps.size()) << "stack: " << Lines(programtest::ScreenStack());
    EXPECT_TRUE(faults.empty()) << Lines(faults);
    EXPECT_EQ(spareBlank, std::vector<std::string>{"collectible_icon_10"}) << Lines(spareBlank);
}

namespace
{
// The way from the main menu to the world map after "Complete all" (its quests and survival open), with the
// collection the map opens once to show the crystals closed again.
// (Complete all is developer mode's: the run starts with --developer.)
std::vector<Step> CompletedMap(ProgramRun& run)
{
    return {
        {"MainMenu",
         [](float* x, float* y)
         {
             FirstLevelWon();
             return programtest::ControlCentre("Play", x, y);
         }},
        {"WorldMap", [](float* x, float* y) { return programtest::ControlCentre("cheat", x, y); }},
        {"Collection", [&run](float* x, float*) { return PressEscape(run, x); }},
    };
}

// Where the world map's title shows through the screen on top: a text of that screen stands over it and no
// opaque panel of that screen, drawn before the text, covers the place. One line each.
std::vector<std::string> MapTitleShowsThrough(Screen* top)
{
    Screen* map = Screen::FindScreen("WorldMap");
    UIComp* title = map != nullptr ? map->GetComp("plane_title") : nullptr;
    if (top == nullptr || top == map || top->uiSet == nullptr || title == nullptr || !title->IsVisible() ||
        title->GetEffectiveAlpha() <= 0.05f || ScreenManager::GetCompText(title).Length() == 0)
    {
        return {};
    }
    const Box under = BoxOf(title);
    std::vector<std::string> faults;
    for (int i = 0; i < top->uiSet->GetNumComps(); ++i)
    {
        UIComp* text = top->uiSet->GetCompByIndex(i);
        if (text == nullptr || (text->type != UICOMP_TEXTBOX && text->type != UICOMP_BUTTON) ||
            !text->IsVisible() || text->GetEffectiveAlpha() <= 0.05f ||
            ScreenManager::GetCompText(text).Length() == 0)
        {
            continue;
        }
        const Box over = BoxOf(text);
        const Box both = {std::max(under[0], over[0]), std::max(under[1], over[1]),
                          std::min(under[2], over[2]), std::min(under[3], over[3])};
        if (both[0] >= both[2] || both[1] >= both[3])
        {
            continue;
        }
        bool covered = false;
        for (int j = 0; j < i && !covered; ++j)
        {
            UIComp* panel = top->uiSet->GetCompByIndex(j);
            if (panel == nullptr || panel->type != UICOMP_NINEPATCH || !panel->IsVisible() ||
                panel->GetEffectiveAlpha() < 0.95f)
            {
                continue;
            }
            const Box cover = BoxOf(panel);
            covered =
                cover[0] <= both[0] && cover[1] <= both[1] && cover[2] >= both[2] && cover[3] >= both[3];
        }
        if (!covered)
        {
            faults.push_back(std::string(text->name.CStr()) + " \"" +
                             ScreenManager::GetCompText(text).CStr() + "\"" + Describe(over) +
                             " over the map's title \"" + ScreenManager::GetCompText(title).CStr() + "\"" +
                             Describe(under));
        }
    }
    return faults;
}
} // namespace

// Each screen the world map's buttons open (after "Complete all", so that all of them are there) hides or
// covers the map's title under its own texts: no two titles print over each other.
TEST(UiWalkWorldMap, TheScreensOverTheMapCoverItsTitle)
{
    const std::vector<std::pair<std::string, std::string>> screens = {
        {"button_1", "Planes"}, {"collection", "Collection"}, {"monsterpedia", "Monsterpedia"},
        {"unlocks", "Unlocks"}, {"daily_quests", "Quests"},   {"survival_shortcut", "SurvivalNote"},
    };
    ProgramRun run({"--developer"});
    std::vector<std::string> faults;
    std::vector<std::string> seen;
    std::vector<Step> steps = CompletedMap(run);
    for (const auto& [button, screen] : screens)
    {
        const std::string name = screen;
        const std::string control = button;
        steps.push_back({"WorldMap", [control](float* x, float* y)
                         { return programtest::ControlCentre(control, x, y); }});
        steps.push_back({name, [&, name](float* x, float*)
                         {
                             seen.push_back(name);
                             for (const std::string& fault :
                                  MapTitleShowsThrough(Screen::FindScreen(name.c_str())))
                             {
                                 faults.push_back(name + ": " + fault);
                             }
                             return PressEscape(run, x);
                         }});
    }
    steps.push_back({"WorldMap", [](float*, float*) { return false; }});
    EXPECT_EQ(RunSteps(run, steps), steps.size()) << "stack: " << Lines(programtest::ScreenStack());
    EXPECT_EQ(seen.size(), screens.size()) << Lines(seen);
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// The quests screen counts down to the next daily quest in hours, minutes and seconds, never more than a day
// off, whatever time the profile holds for the last one: a quest given a minute ago, none ever, or a time
// ahead of the clock (set back since, or a profile from a machine whose clock ran ahead).
TEST(UiWalkWorldMap, TheQuestCountdownIsNeverMoreThanADay)
{
    struct Case
    {
        const char* name;
        int64_t offset; // the stored time less now; 1 for no stored time
        int from, to;   // the seconds the countdown may show
    };
    const std::vector<Case> cases = {
        {"given a minute ago", -60, 86400 - 60 - 30, 86400 - 60},
        {"never given", 1, 86400 - 30, 86400},
        {"three days ahead", 3 * 86400, 86400 - 30, 86400},
        {"a year ahead", 365 * 86400LL, 86400 - 30, 86400},
    };
    ProgramRun run({"--developer"});
    std::vector<std::string> shown;
    std::vector<Step> steps = CompletedMap(run);
    for (const Case& c : cases)
    {
        steps.push_back({"WorldMap", [c](float* x, float* y)
                         {
                             Profile* profile = ProfileManager::Get().GetActiveProfile();
                             const int64_t now = (int64_t)time(nullptr);
                             profile->RemoveArray("QUESTS");
                             if (c.offset != 1)
                             {
                                 profile->SetValue("QUESTS", "last_time_quest_given", "value",
                                                   std::to_string(now + c.offset).c_str());
                             }
                             return programtest::ControlCentre("daily_quests", x, y);
                         }});
        steps.push_back(
            {"Quests", [&, c](float* x, float*)
             {
                 Screen* quests = Screen::FindScreen("Quests");
                 UIComp* timer = quests != nullptr ? quests->GetComp("next_quest_timer") : nullptr;
                 const std::string text = timer != nullptr ? ScreenManager::GetCompText(timer).CStr() : "";
                 int h = -1, m = -1, sec = -1;
                 char rest[64] = {};
                 const bool read = sscanf(text.c_str(), "%d:%d:%d %63[^\n]", &h, &m, &sec, rest) == 4 &&
                                   std::string(rest) == "until next quest" && m < 60 && sec < 60;
                 const int seconds = h * 3600 + m * 60 + sec;
                 if (!read || seconds < c.from || seconds > c.to || timer == nullptr || !timer->IsVisible())
                 {
                     shown.push_back(std::string(c.name) + ": \"" + text + "\"");
                 }
                 return PressEscape(run, x);
             }});
    }
    steps.push_back({"WorldMap", [](float*, float*) { return false; }});
    EXPECT_EQ(RunSteps(run, steps), steps.size()) << "stack: " << Lines(programtest::ScreenStack());
    EXPECT_TRUE(shown.empty()) << Lines(shown);
}

// The quest cards stand in two columns, each card centred on its column's aligner and inside the screen. A
// stack puts each child's anchor on its column's middle, so the cards are anchored at their centres.
TEST(UiWalkWorldMap, TheQuestCardsAreCentredInTheirColumns)
{
    ProgramRun run({"--developer"});
    std::vector<std::string> faults;
    int cards = 0;
    std::vector<Step> steps = CompletedMap(run);
    steps.push_back({"WorldMap", [](float* x, float* y)
                     {
                         ProfileManager::Get().GetActiveProfile()->RemoveArray("QUESTS");
                         return programtest::ControlCentre("daily_quests", x, y);
                     }});
    for (int i = 0; i < 2; ++i)
    {
        steps.push_back({"Quests", [](float* x, float* y)
                         { return programtest::ControlCentre("developer_add_quest", x, y); }});
    }
    steps.push_back({"Quests", [&](float* x, float*)
                     {
                         Screen* quests = Screen::FindScreen("Quests");
                         for (int i = 0; quests != nullptr; ++i)
                         {
                             UIComp* card = quests->GetComp(("group_" + std::to_string(i)).c_str());
                             if (card == nullptr)
                             {
                                 break;
                             }
                             if (!card->IsVisible() || card->parent == nullptr)
                             {
                                 continue;
                             }
                             ++cards;
                             const Box box = BoxOf(card);
                             const float middle = card->parent->GetCenter().x;
                             if (std::fabs((box[0] + box[2]) * 0.5f - middle) > 2.0f || box[0] < 0.0f ||
                                 box[2] > 1280.0f)
                             {
                                 faults.push_back(std::string(card->name.CStr()) + Describe(box) +
                                                  " in a column centred at " + std::to_string((int)middle));
                             }
                             // What the card shows stands on it: its frame covers the card, the icon, the
                             // texts and the reward lie inside the frame.
                             const std::string n = std::to_string(i);
                             UIComp* frame = quests->GetComp(("frame_" + n).c_str());
                             if (frame == nullptr || !frame->IsVisible())
                             {
                                 faults.push_back("card " + n + " has no frame");
                                 continue;
                             }
                             const Box edge = BoxOf(frame);
                             if (std::fabs(edge[0] - box[0]) > 2.0f || std::fabs(edge[1] - box[1]) > 2.0f)
                             {
                                 faults.push_back("frame_" + n + Describe(edge) + " off its card" + Describe(box));
                             }
                             for (const char* part : {"image_frame_", "title_", "desc_", "progress_", "reward_"})
                             {
                                 UIComp* comp = quests->GetComp((part + n).c_str());
                                 if (comp == nullptr || !comp->IsVisible())
                                 {
                                     continue;
                                 }
                                 const Box b = BoxOf(comp);
                                 if (b[0] < edge[0] - 2.0f || b[1] < edge[1] - 2.0f || b[2] > edge[2] + 2.0f ||
                                     b[3] > edge[3] + 2.0f)
                                 {
                                     faults.push_back(part + n + Describe(b) + " outside its frame" + Describe(edge));
                                 }
                             }
                         }
                         return PressEscape(run, x);
                     }});
    steps.push_back({"WorldMap", [](float*, float*) { return false; }});
    EXPECT_EQ(RunSteps(run, steps), steps.size()) << "stack: " << Lines(programtest::ScreenStack());
    EXPECT_GE(cards, 2);
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// Developer mode's "Add a quest" stands whole inside the quests screen's frame, off its edge, and clear of the
// countdown and of every quest card, from the daily quest alone to six and more (six fill both columns and
// hide the countdown); each click on it still adds a quest.
TEST(UiWalkWorldMap, TheAddAQuestButtonStandsClearInsideTheQuestsFrame)
{
    ProgramRun run({"--developer"});
    std::vector<std::string> faults;
    std::vector<int> counts;
    std::vector<Step> steps = CompletedMap(run);
    steps.push_back({"WorldMap", [](float* x, float* y)
                     {
                         ProfileManager::Get().GetActiveProfile()->RemoveArray("QUESTS");
                         return programtest::ControlCentre("daily_quests", x, y);
                     }});
    auto check = [&](float*, float*)
    {
        Screen* quests = Screen::FindScreen("Quests");
        UIComp* button = quests != nullptr ? quests->GetComp("developer_add_quest") : nullptr;
        UIComp* frame = quests != nullptr ? quests->GetComp("frame") : nullptr;
        if (button == nullptr || frame == nullptr || !button->IsVisible())
        {
            faults.push_back("no Add a quest button");
            return false;
        }
        int cards = 0;
        while (quests->GetComp(("group_" + std::to_string(cards)).c_str()) != nullptr)
        {
            ++cards;
        }
        counts.push_back(cards);
        const std::string at = " with " + std::to_string(cards) + " quests";
        const Box b = BoxOf(button);
        const Box edge = BoxOf(frame);
        // The frame's drawn border, with a little air.
        const float border = 12.0f;
        if (b[0] < edge[0] + border || b[1] < edge[1] + border || b[2] > edge[2] - border ||
            b[3] > edge[3] - border)
        {
            faults.push_back("developer_add_quest" + Describe(b) + " on or over the frame's edge" + Describe(edge) + at);
        }
        std::vector<std::string> others = {"next_quest_timer", "title", "Close"};
        for (int i = 0; i < cards; ++i)
        {
            others.push_back("frame_" + std::to_string(i));
        }
        for (const std::string& name : others)
        {
            UIComp* other = quests->GetComp(name.c_str());
            if (other != nullptr && other->IsVisible() && BoxesOverlap(b, BoxOf(other)))
            {
                faults.push_back("developer_add_quest" + Describe(b) + " over " + name + Describe(BoxOf(other)) + at);
            }
        }
        return true;
    };
    auto add = [](float* x, float* y) { return programtest::ControlCentre("developer_add_quest", x, y); };
    for (int i = 0; i < 6; ++i)
    {
        steps.push_back({"Quests", [&](float* x, float* y) { return check(x, y) && add(x, y); }});
    }
    steps.push_back({"Quests", [&](float* x, float*) { return check(x, nullptr) && PressEscape(run, x); }});
    steps.push_back({"WorldMap", [](float*, float*) { return false; }});
    EXPECT_EQ(RunSteps(run, steps), steps.size()) << "stack: " << Lines(programtest::ScreenStack());
    EXPECT_TRUE(faults.empty()) << Lines(faults);
    // Each click on the button added a quest until both columns were full.
    ASSERT_EQ(counts.size(), 7u);
    for (size_t i = 1; i < counts.size(); ++i)
    {
        EXPECT_TRUE(counts[i] == counts[i - 1] + 1 || counts[i - 1] >= 6) << "click " << i << ": " << counts[i];
    }
    EXPECT_GE(counts.back(), 6);
}

// The quests screen's countdown stands below the quest cards with air between, and inside the frame, from the
// quests a completed map starts with to five (three in the first column reach lowest; six hide the
// countdown).
TEST(UiWalkWorldMap, TheQuestCountdownStandsClearBelowTheCards)
{
    ProgramRun run({"--developer"});
    std::vector<std::string> faults;
    std::vector<int> counts;
    std::vector<Step> steps = CompletedMap(run);
    steps.push_back({"WorldMap", [](float* x, float* y)
                     {
                         ProfileManager::Get().GetActiveProfile()->RemoveArray("QUESTS");
                         return programtest::ControlCentre("daily_quests", x, y);
                     }});
    auto check = [&]()
    {
        Screen* quests = Screen::FindScreen("Quests");
        UIComp* timer = quests != nullptr ? quests->GetComp("next_quest_timer") : nullptr;
        UIComp* frame = quests != nullptr ? quests->GetComp("frame") : nullptr;
        if (timer == nullptr || frame == nullptr || !timer->IsVisible())
        {
            faults.push_back("no countdown");
            return false;
        }
        int cards = 0;
        while (quests->GetComp(("group_" + std::to_string(cards)).c_str()) != nullptr)
        {
            ++cards;
        }
        counts.push_back(cards);
        const std::string at = " with " + std::to_string(cards) + " quests";
        const Box t = BoxOf(timer);
        const Box edge = BoxOf(frame);
        // The frame's drawn border, with a little air.
        const float border = 12.0f;
        if (t[1] < edge[1] + border || t[3] > edge[3] - border)
        {
            faults.push_back("next_quest_timer" + Describe(t) + " on or over the frame's edge" + Describe(edge) + at);
        }
        const float air = 12.0f;
        for (int i = 0; i < cards; ++i)
        {
            UIComp* card = quests->GetComp(("frame_" + std::to_string(i)).c_str());
            if (card == nullptr || !card->IsVisible())
            {
                continue;
            }
            const Box c = BoxOf(card);
            if (t[1] < c[3] + air)
            {
                faults.push_back("next_quest_timer" + Describe(t) + " not clear below frame_" + std::to_string(i) +
                                 Describe(c) + at);
            }
        }
        return true;
    };
    auto add = [](float* x, float* y) { return programtest::ControlCentre("developer_add_quest", x, y); };
    // Adds until there are five; the run ends there.
    auto next = [&](float* x, float* y) { return check() && counts.back() < 5 && add(x, y); };
    for (int i = 0; i < 5; ++i)
    {
        steps.push_back({"Quests", next});
    }
    RunSteps(run, steps);
    EXPECT_TRUE(faults.empty()) << Lines(faults);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), 5) << "stack: " << Lines(programtest::ScreenStack());
}

// Entering the map with the first level won grants the mech, whose achievement "Mechanic" shows its banner
// over the map: the banner's bar and icon run clear of the bottom panel and its buttons (Play among them), of
// the title and of the close and developer buttons.
TEST(UiWalkWorldMap, AnAchievementsBannerRunsClearOfTheMapsButtons)
{
    ProgramRun run({"--developer"});
    std::vector<std::string> faults;
    std::string shown;
    std::vector<Step> steps = {
        {"MainMenu",
         [](float* x, float* y)
         {
             FirstLevelWon();
             return programtest::ControlCentre("Play", x, y);
         }},
        {"WorldMap",
         [&](float*, float*)
         {
             Screen* map = Screen::FindScreen("WorldMap");
             Box bar{}, icon{};
             if (map == nullptr || !AchievementManager::Get().GetBannerBoxes(bar.data(), icon.data()))
             {
                 return false;
             }
             shown = "yes";
             for (const char* name : {"bottom_panel", "button_1", "collection", "monsterpedia", "daily_quests",
                                      "unlocks", "survival_shortcut", "play_shortcut", "plane_title", "close",
                                      "cheat"})
             {
                 UIComp* comp = map->GetComp(name);
                 if (comp == nullptr || !comp->IsVisible())
                 {
                     continue;
                 }
                 const Box b = BoxOf(comp);
                 if (BoxesOverlap(bar, b))
                 {
                     faults.push_back(std::string("the banner's bar") + Describe(bar) + " over " + name + Describe(b));
                 }
                 if (BoxesOverlap(icon, b))
                 {
                     faults.push_back(std::string("the banner's icon") + Describe(icon) + " over " + name + Describe(b));
                 }
             }
             return false;
         }},
    };
    EXPECT_EQ(RunSteps(run, steps), steps.size()) << "stack: " << Lines(programtest::ScreenStack());
    EXPECT_EQ(shown, "yes") << "no banner showed over the map";
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// With a gamepad the world map shows a cursor and, under it, the hint "Move with the stick, press A to
// play". Steered with the stick to the first level at the map's left edge, the hint stays whole on screen.
TEST(UiWalkWorldMap, ThePadCursorsHintStaysOnScreenAtTheMapsEdge)
{
    ProgramRun run({"--developer"});
    int pad = -1;
    float leftmost = 1e9f;
    std::vector<std::string> off;
    int hintSeen = 0;
    std::vector<Step> steps = {
        {"MainMenu",
         [&](float* x, float* y)
         {
             FirstLevelWon();
             pad = run.AttachGamepad();
             return programtest::ControlCentre("Play", x, y);
         }},
    };
    for (int i = 0; i < 40; ++i)
    {
        steps.push_back(
            {"WorldMap", [&, i](float* x, float*)
             {
                 Screen* map = Screen::FindScreen("WorldMap");
                 UIComp* cursor = map != nullptr ? map->GetComp("vcursor") : nullptr;
                 UIComp* hint = map != nullptr ? map->GetComp("vcursor_tutorial") : nullptr;
                 if (cursor != nullptr && cursor->IsVisible())
                 {
                     leftmost = std::min(leftmost, cursor->GetCenter().x);
                 }
                 if (hint != nullptr && cursor != nullptr && cursor->IsVisible() && hint->IsVisible())
                 {
                     ++hintSeen;
                     const Box box = BoxOf(hint);
                     if (box[0] < 0.0f || box[2] > 1280.0f)
                     {
                         off.push_back("hint" + Describe(box) + " under the cursor at " +
                                       std::to_string((int)cursor->GetCenter().x));
                     }
                 }
                 // Steer left towards the first level with the cursor stick, then let go and rest there.
                 run.GamepadAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, i < 30 && leftmost > 140.0f ? -1.0f : 0.0f);
                 *x = -1.0f;
                 return true;
             }});
    }
    steps.push_back({"WorldMap", [](float*, float*) { return false; }});
    EXPECT_EQ(RunSteps(run, steps), steps.size()) << "stack: " << Lines(programtest::ScreenStack());
    ASSERT_GE(pad, 0) << "no virtual gamepad";
    EXPECT_GT(hintSeen, 0) << "the hint never showed under the pad cursor";
    EXPECT_LT(leftmost, 160.0f) << "the cursor did not reach the first level";
    EXPECT_TRUE(off.empty()) << Lines(off);
}

namespace
{
// Where the unlocks screen's turning highlight stands: "on unlock_<n>" when its centre is that slot's, else
// where it is (or "hidden").
std::string HighlightPlace()
{
    Screen* unlocks = Screen::FindScreen("Unlocks");
    UIComp* highlight = unlocks != nullptr ? unlocks->GetComp("selection_highlight") : nullptr;
    if (highlight == nullptr || !highlight->IsVisible() || highlight->GetEffectiveAlpha() <= 0.05f)
    {
        return "hidden";
    }
    const UIPoint at = highlight->GetCenter();
    for (int i = 0; UIComp* slot = unlocks->GetComp(("unlock_" + std::to_string(i)).c_str()); ++i)
    {
        const UIPoint centre = slot->GetCenter();
        if (slot->IsVisible() && std::fabs(centre.x - at.x) < 2.0f && std::fabs(centre.y - at.y) < 2.0f)
        {
            return "on unlock_" + std::to_string(i);
        }
    }
    return "at " + std::to_string((int)at.x) + "," + std::to_string((int)at.y);
}
} // namespace

// The unlocks screen's turning highlight stands on the slot whose entry the details show: the first weapon
// on opening, then each slot a player clicks, and the first ability once the abilities tab is chosen.
TEST(UiWalkWorldMap, TheUnlocksHighlightStandsOnTheSelectedSlot)
{
    ProgramRun run({"--developer"});
    std::vector<std::string> places;
    auto note = [&](const std::string& when, const std::string& control)
    {
        return [&, when, control](float* x, float* y)
        {
            places.push_back(when + ": " + HighlightPlace());
            return programtest::ControlCentre(control, x, y);
        };
    };
    const std::vector<Step> steps = {
        {"MainMenu",
         [](float* x, float* y)
         {
             FirstLevelWon();
             return programtest::ControlCentre("Play", x, y);
         }},
        {"WorldMap", [](float* x, float* y) { return programtest::ControlCentre("unlocks", x, y); }},
        // The developer's shortcut opens every entry, so that other slots can be chosen.
        {"Unlocks", note("opened", "unlocks_all")},
        {"Unlocks", [](float* x, float* y) { return programtest::ControlCentre("unlock_2", x, y); }},
        {"Unlocks", note("weapon 2 clicked", "unlock_1")},
        {"Unlocks", note("weapon 1 clicked", "show_abilities")},
        {"Unlocks",
         [&](float*, float*)
         {
             places.push_back("abilities shown: " + HighlightPlace());
             return false;
         }},
    };
    EXPECT_EQ(RunSteps(run, steps), steps.size()) << "stack: " << Lines(programtest::ScreenStack());
    EXPECT_EQ(places, (std::vector<std::string>{"opened: on unlock_0", "weapon 2 clicked: on unlock_2",
                                                "weapon 1 clicked: on unlock_1", "abilities shown: on unlock_0"}));
}

// The planes screen: each plane's elder signs out of every level that can give one (the map's levels less
// its tutorial levels, which give none), and the mark of the plane in play centred on that plane's picture,
// also after another plane was chosen.
TEST(UiWalkWorldMap, PlanesCountTheSignsAndMarkThePlaneInPlay)
{
    ProgramRun run;
    int signLevels = -1;
    std::vector<std::string> signs;
    std::vector<std::string> marks;
    auto look = [&](int active)
    {
        Screen* planes = Screen::FindScreen("Planes");
        UIComp* mark = planes->GetComp("selected_plane_indicator");
        UIComp* button = planes->GetComp(("plane_button_" + std::to_string(active)).c_str());
        if (mark == nullptr || button == nullptr || !mark->IsVisible())
        {
            marks.push_back("plane " + std::to_string(active) + ": no mark");
            return;
        }
        const UIPoint at = mark->GetCenter();
        const UIPoint centre = button->GetCenter();
        if (std::fabs(at.x - centre.x) > 2.0f || std::fabs(at.y - centre.y) > 2.0f)
        {
            marks.push_back("plane " + std::to_string(active) + ": the mark at " + std::to_string((int)at.x) +
                            "," + std::to_string((int)at.y) + ", the picture's centre at " +
                            std::to_string((int)centre.x) + "," + std::to_string((int)centre.y));
        }
    };
    const std::vector<Step> steps = {
        {"MainMenu",
         [](float* x, float* y)
         {
             FirstLevelWon();
             Profile* profile = ProfileManager::Get().GetActiveProfile();
             // Two signs found on the Aether, one on the normal plane.
             profile->SetValue("ELDER_SIGNS", "LEVEL_1_1_0", "elder_sign", "1");
             profile->SetValue("ELDER_SIGNS", "LEVEL_1_2_4", "elder_sign", "1");
             profile->SetValue("ELDER_SIGNS", "LEVEL_0_1_0", "elder_sign", "1");
             return programtest::ControlCentre("Play", x, y);
         }},
        {"WorldMap",
         [&](float* x, float* y)
         {
             auto* map = static_cast<ScreenWorldMap*>(Screen::FindScreen("WorldMap"));
             signLevels = 0;
             for (int i = 0; i < map->levels.Count(); ++i)
             {
                 signLevels += map->levels[i].tutorialLevel ? 0 : 1;
             }
             return programtest::ControlCentre("button_1", x, y);
         }},
        {"Planes",
         [&](float* x, float* y)
         {
             Screen* planes = Screen::FindScreen("Planes");
             for (int plane = 0; plane < 3; ++plane)
             {
                 UIComp* text = planes->GetComp(("plane_signs_" + std::to_string(plane)).c_str());
                 std::string shown = text != nullptr ? ScreenManager::GetCompText(text).CStr() : "";
                 signs.push_back(shown.substr(0, shown.find('|')));
             }
             look(0);
             return programtest::ControlCentre("plane_button_1", x, y);
         }},
        {"WorldMap", [](float* x, float* y) { return programtest::ControlCentre("button_1", x, y); }},
        {"Planes",
         [&](float*, float*)
         {
             look(1);
             return false;
         }},
    };
    EXPECT_EQ(RunSteps(run, steps), steps.size()) << "stack: " << Lines(programtest::ScreenStack());
    // The shipped campaign: 34 levels, three of them the tutorial's.
    EXPECT_EQ(signLevels, 31);
    EXPECT_EQ(ScreenPlanes::kElderSignTotal, signLevels);
    const std::string total = "/" + std::to_string(signLevels);
    EXPECT_EQ(signs, (std::vector<std::string>{"1" + total, "2" + total, "0" + total}));
    EXPECT_TRUE(marks.empty()) << Lines(marks);
}

TEST(UiWalkEditors, TheEditorsMenu)
{
    Walk({"editors", {"Editors"}, 0, true, false, {}});
}

// After "Complete all", losing level 2 ends on the defeat summary: its cards play out to Retry / Leave (a
// tap advances them), Esc shows the buttons at once, and Leave goes back to the map.
TEST(UiWalkLevelEnded, ADefeatAlwaysOffersRetryAndLeave)
{
    ProgramRun run({"--developer"});
    // Each entry: the screen on top, the control pressed there.
    const std::vector<std::pair<std::string, std::string>> way = {{"MainMenu", "Play"},
                                                                  {"WorldMap", "cheat"},
                                                                  {"WorldMap", "normal_level_1"},
                                                                  {"WorldMap", "play_shortcut"}};
    size_t next = 0;
    int rest = 0;
    programtest::HeldClick click;
    float x = 0.0f, y = 0.0f;
    bool prepared = false;
    bool killed = false;
    bool buttonsShown = false;
    bool left = false;
    int endedFrames = 0;
    int escapes = 0;
    std::vector<std::string> trophyParts;
    run.Run(
        [&](int frame)
        {
            std::vector<std::string> stack = programtest::ScreenStack();
            const std::string top = stack.empty() ? "" : stack[0];
            // On the profile the menu shows (the start may load or replace the first one).
            if (!prepared && top == "MainMenu" && ProfileManager::Get().GetActiveProfile() != nullptr)
            {
                FirstLevelWon();
                prepared = true;
            }
            if (SkippingIntro(run, top, frame))
            {
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            if (getenv("UIWALK_TRACE") != nullptr && frame % 100 == 0)
            {
                fprintf(stderr, "frame %d next %zu top %s ended %d\n", frame, next, top.c_str(), endedFrames);
            }
            if (click.Step(run, frame, &rest))
            {
                return true;
            }
            // Notes the map shows on newly opened planes are read and closed.
            // Complete all's crystals are the first: the map opens the collection once to show them.
            if ((top == "DifficultyInfo" || top == "SurvivalNote" || top == "PopupMessage" ||
                 top == "Collection") &&
                rest > 10)
            {
                run.KeyDown(SDLK_ESCAPE);
                run.KeyUp(SDLK_ESCAPE);
                rest = 0;
                return true;
            }
            if (next < way.size())
            {
                if (top == way[next].first && rest > 10 &&
                    programtest::ControlCentre(way[next].second, &x, &y))
                {
                    click.Begin(run, x, y, frame);
                    ++next;
                }
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            Stage* stage = hero != nullptr ? hero->GetStage() : nullptr;
            if (!killed && stage != nullptr && top == "Stage" && rest > 30)
            {
                // A few monsters of the first kind slain, so the summary shows a trophy card.
                Array<MonsterKillTally>& tally = GameDirector::Get().GetMonsterKillTally();
                if (tally.Count() > 0)
                {
                    tally[0].killsThisLevel = 7;
                }
                stage->DealDamage(nullptr, hero, 0, 1.0e6f);
                killed = true;
            }
            if (top == "LevelEnded")
            {
                ++endedFrames;
                buttonsShown = buttonsShown || (programtest::ControlCentre("retry", &x, &y) &&
                                                programtest::ControlCentre("ok", &x, &y));
                // What the card showed, kept from the first frame it went wrong.
                std::vector<std::string> card = TrophyCardFaults();
                if (card != std::vector<std::string>{"not shown"} &&
                    (trophyParts.empty() || trophyParts == std::vector<std::string>{"shown"}))
                {
                    trophyParts = card;
                }
                if (buttonsShown && rest > 10 && programtest::ControlCentre("ok", &x, &y))
                {
                    click.Begin(run, x, y, frame);
                }
                else if (endedFrames % 90 == 0 && escapes < 1)
                {
                    // Esc: Retry / Leave at once.
                    run.KeyDown(SDLK_ESCAPE);
                    run.KeyUp(SDLK_ESCAPE);
                    ++escapes;
                }
                return endedFrames < 3000;
            }
            if (endedFrames > 0 && (top == "WorldMap" || top == "MainMenu"))
            {
                left = true;
                return false;
            }
            return true;
        },
        40000);
    EXPECT_EQ(next, way.size()) << "the way to level 2 was not walked";
    EXPECT_TRUE(killed) << "level 2 never started";
    EXPECT_GT(endedFrames, 0) << "no level-ended screen";
    EXPECT_TRUE(buttonsShown) << "Retry / Leave never shown";
    EXPECT_TRUE(left) << "Leave did not leave the summary";
    ASSERT_FALSE(trophyParts.empty()) << "no trophy card";
    EXPECT_EQ(trophyParts, std::vector<std::string>{"shown"}) << Lines(trophyParts);
}

// A newcomer loses the first level twice, going back to it through the world map between: nothing is
// unlocked before a win, so neither summary shows an unlock card ("Feature Unlocked! Mech" was the first
// win's unlock, announced by the map's recount and shown by the next defeat).
TEST(UiWalkLevelEnded, LosingTheFirstLevelUnlocksAndAnnouncesNothing)
{
    ProgramRun run;
    int rest = 0;
    programtest::HeldClick click;
    float x = 0.0f, y = 0.0f;
    int defeats = 0;
    int endedFrames = 0;
    int escapes = 0;
    bool killed = false;
    bool mapSeen = false;
    bool mechUnlocked = true;
    std::vector<std::string> unlockCards;
    auto press = [&](int frame, const char* control)
    {
        if (rest > 10 && programtest::ControlCentre(control, &x, &y))
        {
            click.Begin(run, x, y, frame);
        }
    };
    run.Run(
        [&](int frame)
        {
            std::vector<std::string> stack = programtest::ScreenStack();
            const std::string top = stack.empty() ? "" : stack[0];
            if (SkippingIntro(run, top, frame))
            {
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            if (click.Step(run, frame, &rest))
            {
                return true;
            }
            if (top == "LevelEnded")
            {
                killed = false;
                ++endedFrames;
                Screen* ended = Screen::FindScreen("LevelEnded");
                UIComp* card = ended != nullptr ? ended->GetComp("unlock_parent") : nullptr;
                auto* title = ended != nullptr ? dynamic_cast<UICompTextbox*>(ended->GetComp("feature_title"))
                                               : nullptr;
                if (card != nullptr && card->IsVisible())
                {
                    unlockCards.push_back("defeat " + std::to_string(defeats + 1) + ": " +
                                          (title != nullptr ? title->displayText.CStr() : ""));
                }
                if (endedFrames % 90 == 0 && escapes <= defeats)
                {
                    run.KeyDown(SDLK_ESCAPE);
                    run.KeyUp(SDLK_ESCAPE);
                    ++escapes;
                }
                else if (escapes > defeats)
                {
                    press(frame, "ok");
                }
                return endedFrames < 6000;
            }
            if (endedFrames > 0)
            {
                ++defeats;
                endedFrames = 0;
                if (defeats == 2)
                {
                    Profile* profile = ProfileManager::Get().GetActiveProfile();
                    mechUnlocked = profile == nullptr || profile->IsAcknowledged("UNLOCKS", "mech") ||
                                   profile->IsAcknowledged("META_PERKS", "mech");
                    return false;
                }
            }
            if (top == "MainMenu")
            {
                press(frame, "Play");
            }
            else if (top == "WorldMap")
            {
                mapSeen = true;
                press(frame, programtest::ControlCentre("play_shortcut", &x, &y) ? "play_shortcut"
                                                                                 : "normal_level_0");
            }
            SOActor* hero = ProgramRun::Hero();
            Stage* stage = hero != nullptr ? hero->GetStage() : nullptr;
            if (!killed && stage != nullptr && top == "Stage" && rest > 30)
            {
                stage->DealDamage(nullptr, hero, 0, 1.0e6f);
                killed = true;
            }
            return true;
        },
        40000);
    EXPECT_EQ(defeats, 2) << "the first level was not lost twice";
    EXPECT_TRUE(mapSeen) << "the world map was not on the way back";
    EXPECT_TRUE(unlockCards.empty()) << Lines(unlockCards);
    EXPECT_FALSE(mechUnlocked) << "the mech is the first win's unlock";
}

// The first two levels won one after the other (Continue leads on to the next): each summary shows the card
// of what its win unlocks with the unlock's picture, though the unlock is granted only after the director has
// put the summary up. A weapon's picture is its HUD picture.
TEST(UiWalkLevelEnded, WinningTheFirstLevelsShowsEachUnlockCardWithItsPicture)
{
    const std::vector<std::vector<std::string>> expected = {
        {"Feature Unlocked! Mech: a picture"},
        {"Weapon Unlocked! Shotgun: a picture"},
    };
    struct Win
    {
        std::vector<std::string> cards;
        int endedFrames = 0;
        bool buttonsShown = false;
        bool continued = false;
        bool hintWhileWaiting = false;
        bool hintWithButtons = false;
    };
    ProgramRun run;
    std::vector<Win> wins;
    int stageFrames = 0;
    int rest = 0;
    programtest::HeldClick click;
    run.RunInLevel(
        [&](int levelFrame)
        {
            const std::string top = ProgramRun::TopScreenName();
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            if (click.Step(run, levelFrame, &rest))
            {
                return true;
            }
            float x = 0.0f, y = 0.0f;
            const bool playing = wins.empty() || wins.back().continued;
            if (playing && top == "Stage" && ProgramRun::Hero() != nullptr)
            {
                if (++stageFrames > 30)
                {
                    // A few kills put a trophy card before the unlock, and that card waits for a tap.
                    Array<MonsterKillTally>& tally = GameDirector::Get().GetMonsterKillTally();
                    if (tally.Count() > 0)
                    {
                        tally[0].killsThisLevel = 5;
                    }
                    GameDirector::Get().CompleteLevel();
                    wins.emplace_back();
                    stageFrames = 0;
                }
                return true;
            }
            // Should Continue lead to the map instead, its Play starts the next level.
            if (playing && top == "WorldMap" && rest > 10 &&
                programtest::ControlCentre("play_shortcut", &x, &y))
            {
                click.Begin(run, x, y, levelFrame);
                return true;
            }
            if (top != "LevelEnded" || playing)
            {
                return true;
            }
            Win& win = wins.back();
            ++win.endedFrames;
            Screen* ended = Screen::FindScreen("LevelEnded");
            UIComp* card = ended->GetComp("unlock_parent");
            auto* title = dynamic_cast<UICompTextbox*>(ended->GetComp("feature_title"));
            auto* name = dynamic_cast<UICompTextbox*>(ended->GetComp("feature_name"));
            if (card != nullptr && card->IsVisible() && card->GetEffectiveAlpha() > 0.5f &&
                title != nullptr && name != nullptr)
            {
                const std::string shown = std::string(title->displayText.CStr()) + " " +
                                          name->displayText.CStr() + ": " +
                                          PictureOf(ended->GetComp("feature_image"), 48.0f);
                if (std::find(win.cards.begin(), win.cards.end(), shown) == win.cards.end())
                {
                    win.cards.push_back(shown);
                }
            }
            win.buttonsShown = programtest::ControlCentre("ok", &x, &y);
            UIComp* hint = ended->GetComp("continue_hint");
            const bool hinted = hint != nullptr && hint->IsVisible() && hint->GetEffectiveAlpha() > 0.5f;
            (win.buttonsShown ? win.hintWithButtons : win.hintWhileWaiting) |= hinted;
            // A tap on the panel moves on to the next card, as a player does.
            if (!win.buttonsShown && rest > 10 && win.endedFrames % 60 == 0)
            {
                click.Begin(run, 640.0f, 250.0f, levelFrame);
            }
            if (win.buttonsShown && rest > 10)
            {
                if (wins.size() == expected.size())
                {
                    return false;
                }
                click.Begin(run, x, y, levelFrame);
                win.continued = true;
            }
            return win.endedFrames < 3000;
        },
        30000);
    ASSERT_EQ(wins.size(), expected.size()) << "not every level was started and won";
    for (size_t i = 0; i < wins.size(); ++i)
    {
        EXPECT_TRUE(wins[i].buttonsShown) << "win " << i + 1 << ": the cards never played out to Continue";
        EXPECT_EQ(wins[i].cards, expected[i]) << "win " << i + 1 << Lines(wins[i].cards);
        // A card that waits for a tap says how to go on, and the hint is gone once the buttons are there.
        EXPECT_TRUE(wins[i].hintWhileWaiting) << "win " << i + 1;
        EXPECT_FALSE(wins[i].hintWithButtons) << "win " << i + 1;
    }
}

// What a card test saw of the level summary: the frames its cards were up, how many the screen made and
// every fault the checker found (each once).
struct SummaryCards
{
    int shown = 0;
    int made = 0;
    int endedFrames = 0;
    std::vector<std::string> faults;

    // One frame: top is the top screen; check gives "not shown", "shown" or the faults; the cards are named
    // prefix0, prefix1 ... False once the watch is over (the cards seen for shownFrames frames, or none
    // within 3000 frames of the summary).
    bool Watch(const std::string& top, std::vector<std::string> (*check)(), const char* prefix, int shownFrames)
    {
        if (top != "LevelEnded")
        {
            return endedFrames == 0;
        }
        ++endedFrames;
        std::vector<std::string> card = check();
        if (card == std::vector<std::string>{"not shown"})
        {
            return shown == 0 && endedFrames < 3000;
        }
        ++shown;
        Screen* ended = Screen::FindScreen("LevelEnded");
        made = 0;
        while (ended->GetComp((prefix + std::to_string(made)).c_str()) != nullptr)
        {
            ++made;
        }
        if (card != std::vector<std::string>{"shown"})
        {
            for (const std::string& fault : card)
            {
                if (std::find(faults.begin(), faults.end(), fault) == faults.end())
                {
                    faults.push_back(fault);
                }
            }
        }
        return shown < shownFrames;
    }
};

// However many kinds of monster a lost level saw slain, the summary's trophy cards stand side by side in
// the panel: none overlaps another, leaves the panel or covers Retry / Leave.
class UiWalkLevelEndedTrophyCards : public testing::TestWithParam<int>
{
};

TEST_P(UiWalkLevelEndedTrophyCards, StandApartInsideThePanelAndOffTheButtons)
{
    const int kinds = GetParam();
    ProgramRun run;
    bool killed = false;
    SummaryCards cards;
    run.RunInLevel(
        [&](int levelFrame)
        {
            const std::string top = ProgramRun::TopScreenName();
            SOActor* hero = ProgramRun::Hero();
            if (!killed && hero != nullptr && hero->GetStage() != nullptr && levelFrame > 30)
            {
                Array<MonsterKillTally>& tally = GameDirector::Get().GetMonsterKillTally();
                // Enough of each kind for its first trophy, so the cards show their rewards as well.
                for (int i = 0; i < kinds && i < tally.Count(); ++i)
                {
                    tally[i].killsThisLevel =
                        GameDirector::GetKillLevelRequirement(tally[i].monsterType.CStr(), 1) + 3;
                }
                hero->GetStage()->DealDamage(nullptr, hero, 0, 1.0e6f);
                killed = true;
            }
            return cards.Watch(top, TrophyCardFaults, "trophy_name_", 600);
        },
        12000);
    ASSERT_TRUE(killed) << "the level never started";
    ASSERT_GT(cards.shown, 0) << "no trophy card";
    EXPECT_EQ(cards.made, kinds);
    EXPECT_TRUE(cards.faults.empty()) << Lines(cards.faults);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UiWalkLevelEndedTrophyCards, testing::Values(1, 2, 3, 5),
                         [](const testing::TestParamInfo<int>& info)
                         { return std::to_string(info.param) + "Kinds"; });

// However many daily quests a won level moved on, the summary's quest cards stand side by side in the panel,
// each quest's progress count clear of its bar (and of its name and reward), none over another card or the
// buttons.
class UiWalkLevelEndedQuestCards : public testing::TestWithParam<int>
{
};

TEST_P(UiWalkLevelEndedQuestCards, ShowTheirProgressApartFromTheBar)
{
    const int count = GetParam();
    const char* const ids[] = {"QUEST_KILL_DAGONS", "QUEST_CRYSTALS", "QUEST_MULTIKILLS"};
    ProgramRun run;
    bool won = false;
    SummaryCards cards;
    run.RunInLevel(
        [&](int levelFrame)
        {
            const std::string top = ProgramRun::TopScreenName();
            SOActor* hero = ProgramRun::Hero();
            if (!won && hero != nullptr && hero->GetStage() != nullptr && levelFrame > 30)
            {
                // Quests on the way, none finished: the cards show their bars and counts, no reward yet.
                for (int i = 0; i < count; ++i)
                {
                    Mission* quest = MissionManager::Get().AddMissionById(ids[i]);
                    if (quest != nullptr)
                    {
                        quest->progressAtLevelStart = 0;
                        quest->progress = quest->target / 2;
                    }
                }
                GameDirector::Get().CompleteLevel();
                won = true;
            }
            return cards.Watch(top, QuestCardFaults, "quests_name_", 300);
        },
        12000);
    ASSERT_TRUE(won) << "the level never started";
    ASSERT_GT(cards.shown, 0) << "no quest card";
    EXPECT_EQ(cards.made, count);
    EXPECT_TRUE(cards.faults.empty()) << Lines(cards.faults);
}

INSTANTIATE_TEST_SUITE_P(Quests, UiWalkLevelEndedQuestCards, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int>& info)
                         { return std::to_string(info.param) + "Quests"; });

// The end of a lost survival run shows four result columns (Score, Level, Crystals, High Score): evenly
// spaced, inside the panel, and none of their titles or numbers under the skull that marks the defeat.
TEST(UiWalkLevelEnded, TheSurvivalEndsColumnsStandEvenlyInsideThePanelClearOfTheSkull)
{
    ProgramRun run;
    programtest::Script script(run);
    script.Click("MainMenu", "Leaderboards");
    script.Click("Leaderboards", "Play");
    script.Add(
        [&](int)
        {
            SOActor* hero = ProgramRun::Hero();
            if (!programtest::TopIs("Stage") || hero == nullptr || hero->GetStage() == nullptr ||
                !hero->IsAlive())
            {
                return false;
            }
            hero->GetStage()->DealDamage(nullptr, hero, 0, 1.0e6f);
            return true;
        });
    script.WaitFor("LevelEnded");
    const char* const titles[] = {"title_xp", "title_level", "crystals_collected_title", "title_high_score"};
    const char* const values[] = {"xp_gained", "level_reached", "crystal_amount", "high_score"};
    std::vector<std::string> faults;
    std::vector<float> centres;
    int endedFrames = 0;
    ASSERT_EQ(run.Run(
                  [&](int frame)
                  {
                      if (!script.Done())
                      {
                          return script.Step(frame);
                      }
                      // Looked at once the panel has settled.
                      if (++endedFrames < 120)
                      {
                          return true;
                      }
                      Screen* ended = Screen::FindScreen("LevelEnded");
                      const Box panel = BoxOf(ended->GetComp("frame"));
                      const Box skull = BoxOf(ended->GetComp("cthulhu"));
                      std::vector<std::pair<std::string, Box>> parts;
                      for (int i = 0; i < 4; ++i)
                      {
                          for (const char* name : {titles[i], values[i]})
                          {
                              UIComp* comp = ended->GetComp(name);
                              if (comp == nullptr || !comp->IsVisible())
                              {
                                  faults.push_back(std::string(name) + " not shown");
                                  continue;
                              }
                              parts.push_back({name, BoxOf(comp)});
                          }
                          centres.push_back((parts.back().second[0] + parts.back().second[2]) / 2.0f);
                      }
                      for (size_t i = 0; i < parts.size(); ++i)
                      {
                          const auto& [name, b] = parts[i];
                          if (b[0] < panel[0] || b[1] < panel[1] || b[2] > panel[2] || b[3] > panel[3])
                          {
                              faults.push_back(name + Describe(b) + " leaves the panel" + Describe(panel));
                          }
                          if (BoxesOverlap(b, skull))
                          {
                              faults.push_back(name + Describe(b) + " runs into the skull" + Describe(skull));
                          }
                          for (size_t k = 0; k < i; ++k)
                          {
                              if (BoxesOverlap(b, parts[k].second))
                              {
                                  faults.push_back(name + " overprints " + parts[k].first);
                              }
                          }
                      }
                      return false;
                  },
                  30000),
              0);
    ASSERT_TRUE(script.Done()) << "the survival run did not end; clicks: " << script.clicks.size();
    EXPECT_TRUE(faults.empty()) << Lines(faults);
    ASSERT_EQ(centres.size(), 4u);
    for (size_t i = 2; i < centres.size(); ++i)
    {
        EXPECT_NEAR(centres[i] - centres[i - 1], centres[1] - centres[0], 2.0f) << "column " << i + 1;
    }
}

// In the first seconds of a chapter level the HUD shows several texts at once: the level's title (the HUD
// message, centred at a fifth of the screen's height), the level bar with its LEVEL UP! line, the crystal
// counter after a pick-up, the battery counter, and a hint's arrow and text (the waves' progress hint at the
// start, the experience hint at the first level-up). None of them covers the title, the counters and the
// LEVEL UP! line stand apart, and a hint's arrow and text cover none of them.
TEST(UiWalkLevelHud, TheLevelTitleCountersAndHintsStandApart)
{
    ProgramRun run;
    bool started = false;
    int phase = 0;
    int phaseFrame = 0;
    std::vector<std::string> seen;
    std::vector<std::string> faults;
    auto note = [&faults](const std::string& fault)
    {
        if (std::find(faults.begin(), faults.end(), fault) == faults.end())
        {
            faults.push_back(fault);
        }
    };
    // The title message's box as the HUD draws it: its line centred on (half the width, a fifth of the height)
    // and, for a title with a plane name, the smaller second line under it.
    auto titleBox = [](Box* box)
    {
        const Array<HudMessage>& messages = Hud::Get().GetMessages();
        if (messages.Count() == 0 || messages[0].kind != 6 || messages[0].font == nullptr)
        {
            return false;
        }
        ScreenManager& manager = GetScreenManager();
        const float scale = manager.uiScale;
        const float w = CV_Graphics_GetTextWidth(messages[0].font, "%s", messages[0].text.CStr()) * scale;
        const float h = CV_Graphics_GetTextHeight(messages[0].font, "%s", messages[0].text.CStr()) * scale;
        const float x = manager.width * 0.5f, y = manager.height * 0.2f;
        *box = {x - w * 0.5f, y - h * 0.5f, x + w * 0.5f, y + h * 0.5f};
        return w > 0.0f && h > 0.0f;
    };
    run.Run(
        [&](int)
        {
            const std::string top = ProgramRun::TopScreenName();
            if (!started)
            {
                if (top == "MainMenu" || top == "Intro")
                {
                    FirstLevelWon();
                    ProgramRun::StartCampaignLevel(1, 0);
                    started = true;
                }
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            Screen* stage = Screen::FindScreen("Stage");
            if (hero == nullptr || hero->stage == nullptr || stage == nullptr)
            {
                return true;
            }
            Box title;
            if (!titleBox(&title))
            {
                // The title has gone: the test is over once it has seen both hints.
                return phase < 1 && hero->stage->GetTime() < 3000u;
            }
            // The level runs once its loading and transition screens are gone.
            if (top != "Stage" && top != "TutorialOverlay")
            {
                return true;
            }
            ++phaseFrame;
            if (phase == 0 && phaseFrame > 5)
            {
                // A crystal picked up, the battery counter of a battery level, the waves' hint as the game
                // gives it when the arena fills.
                Hud::Get().ShowCrystalCount();
                if (Screen* overlay = Screen::FindScreen("TutorialOverlay"))
                {
                    GetScreenManager().PushScreen(overlay, 0);
                    overlay->OnScreenMessage("TUTORIAL", "PROGRESS");
                }
                phase = 1;
                phaseFrame = 0;
                return true;
            }
            if (phase == 2 && phaseFrame > 5)
            {
                // The first level-up: LEVEL UP! under the bar (as the HUD writes it when a level-up waits; a new
                // profile has no gadget to offer, so its level-ups are spent at once) and the experience hint.
                ScreenManager::SetCompText(stage->GetComp("level_up_desc"), "%s", "LEVEL UP!");
                if (Screen* overlay = Screen::FindScreen("TutorialOverlay"))
                {
                    overlay->OnScreenMessage("TUTORIAL", "XP");
                }
                phase = 3;
                phaseFrame = 0;
                return true;
            }
            if ((phase == 1 || phase == 3) && phaseFrame > 60)
            {
                // The hint's slide is over: read what stands where. The battery counter shows in a battery
                // level (the mode hides it every frame in the others).
                UIComp* battery = stage->GetComp("battery_helper");
                ScreenManager::SetCompVisible(battery, true);
                ScreenManager::SetCompText(battery, "%s", "|img src='ui/gfx/battery.png' scale=0.3| 0/4");
                std::vector<std::pair<std::string, Box>> texts;
                for (const char* name : {"level_up_desc", "crystal_helper", "battery_helper"})
                {
                    UIComp* comp = stage->GetComp(name);
                    if (comp != nullptr && comp->IsVisible() && comp->GetEffectiveAlpha() > 0.05f &&
                        ScreenManager::GetCompText(comp).Length() > 0)
                    {
                        texts.push_back({name, BoxOf(comp)});
                    }
                }
                Screen* overlay = Screen::FindScreen("TutorialOverlay");
                std::vector<std::pair<std::string, Box>> hint;
                for (int i = 0; overlay != nullptr && overlay->uiSet != nullptr && i < overlay->uiSet->GetNumComps();
                     ++i)
                {
                    UIComp* comp = overlay->uiSet->GetCompByIndex(i);
                    if (comp != nullptr && comp->IsVisible() && comp->type != UICOMP_MARKER &&
                        comp->GetEffectiveAlpha() > 0.05f)
                    {
                        hint.push_back({comp->name.CStr(), BoxOf(comp)});
                    }
                }
                const std::string when = phase == 1 ? " (waves' hint)" : " (experience hint)";
                seen.push_back(std::to_string(texts.size()) + " texts, " + std::to_string(hint.size()) +
                               " hint parts" + when);
                for (size_t i = 0; i < texts.size(); ++i)
                {
                    if (BoxesOverlap(texts[i].second, title))
                    {
                        note(texts[i].first + Describe(texts[i].second) + " covers the title" + Describe(title));
                    }
                    for (size_t j = 0; j < i; ++j)
                    {
                        if (BoxesOverlap(texts[i].second, texts[j].second))
                        {
                            note(texts[i].first + Describe(texts[i].second) + " overprints " + texts[j].first +
                                 Describe(texts[j].second));
                        }
                    }
                }
                for (const auto& [name, box] : hint)
                {
                    if (BoxesOverlap(box, title))
                    {
                        note(name + Describe(box) + " covers the title" + Describe(title) + when);
                    }
                    for (const auto& [text, under] : texts)
                    {
                        if (BoxesOverlap(box, under))
                        {
                            note(name + Describe(box) + " covers " + text + Describe(under) + when);
                        }
                    }
                }
                phase = phase == 1 ? 2 : 4;
                phaseFrame = 0;
            }
            return phase < 4;
        },
        6000);
    EXPECT_TRUE(started) << "no level started";
    EXPECT_EQ(seen.size(), 2u) << "the title went before both hints were read" << Lines(seen);
    EXPECT_TRUE(faults.empty()) << Lines(faults) << Lines(seen);
}

// Esc skips the chapter intro before the first level, pressed at once or once the intro has settled, and
// held for a frame or longer: the level it starts comes up running, not paused.
struct IntroEscape
{
    int pressAfter; // frames the intro has been on top
    int held;       // frames between the key's press and its release
};

class UiWalkChapterIntroEscape : public testing::TestWithParam<IntroEscape>
{
};

TEST_P(UiWalkChapterIntroEscape, StartsTheLevelUnpaused)
{
    const IntroEscape escape = GetParam();
    ProgramRun run;
    bool menuSeen = false;
    bool played = false;
    int introFrames = 0;
    int pressedAt = -1;
    bool released = false;
    int levelFrames = 0;
    int rest = 0;
    programtest::HeldClick click;
    std::vector<std::string> paused;
    run.Run(
        [&](int frame)
        {
            std::vector<std::string> stack = programtest::ScreenStack();
            const std::string top = stack.empty() ? "" : stack[0];
            if (!menuSeen && SkippingIntro(run, top, frame))
            {
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            if (click.Step(run, frame, &rest))
            {
                return true;
            }
            if (!played)
            {
                float x = 0.0f, y = 0.0f;
                menuSeen = menuSeen || top == "MainMenu";
                if (top == "MainMenu" && rest > 10 && ProfileManager::Get().GetActiveProfile() != nullptr &&
                    programtest::ControlCentre("Play", &x, &y))
                {
                    click.Begin(run, x, y, frame);
                    played = true;
                }
                return true;
            }
            if (pressedAt < 0)
            {
                // Below zero: the press comes as the intro hands over by itself, which a player whose
                // frames are slow sees as a press during the intro.
                const bool handingOver =
                    escape.pressAfter < 0 && introFrames > 0 && top != "QuillonGameIntro";
                introFrames = top == "QuillonGameIntro" ? introFrames + 1 : introFrames;
                if (handingOver ||
                    (escape.pressAfter >= 0 && top == "QuillonGameIntro" && introFrames > escape.pressAfter))
                {
                    run.KeyDown(SDLK_ESCAPE);
                    pressedAt = frame;
                }
                return frame < 20000;
            }
            if (!released && frame >= pressedAt + escape.held)
            {
                run.KeyUp(SDLK_ESCAPE);
                released = true;
            }
            SOActor* hero = ProgramRun::Hero();
            Stage* stage = hero != nullptr ? hero->GetStage() : nullptr;
            if (stage == nullptr || !ProgramRun::IsScreenInStack("Stage"))
            {
                return levelFrames == 0 && frame < 20000;
            }
            ++levelFrames;
            if (ProgramRun::IsScreenInStack("PauseMenu") || stage->IsPaused())
            {
                std::string line = "level frame " + std::to_string(levelFrames) + ":";
                line += stage->IsPaused() ? " stage paused;" : "";
                for (const std::string& name : stack)
                {
                    line += " " + name;
                }
                paused.push_back(line);
            }
            return levelFrames < 240 && paused.size() < 5;
        },
        25000);
    ASSERT_TRUE(played) << "Play was not pressed";
    ASSERT_GE(pressedAt, 0) << "no chapter intro after Play";
    EXPECT_GT(levelFrames, 0) << "the first level did not start";
    EXPECT_TRUE(paused.empty()) << Lines(paused);
}

INSTANTIATE_TEST_SUITE_P(Presses, UiWalkChapterIntroEscape,
                         testing::Values(IntroEscape{1, 1}, IntroEscape{40, 1}, IntroEscape{40, 30},
                                         IntroEscape{40, 90}, IntroEscape{-1, 1}),
                         [](const testing::TestParamInfo<IntroEscape>& info)
                         {
                             return (info.param.pressAfter < 0
                                         ? std::string("AtHandOver")
                                         : "After" + std::to_string(info.param.pressAfter)) +
                                    "Held" + std::to_string(info.param.held);
                         });

// The main menu's language box shows the flag and the name of the language the game runs in, and its list
// names every language it offers.
TEST(UiWalkMenus, TheLanguageBoxNamesTheLanguageTheGameRunsIn)
{
    ProgramRun run;
    std::string shown, loaded;
    std::vector<std::string> lines;
    bool visible = false;
    int rest = 0;
    run.Run(
        [&](int frame)
        {
            const std::string top = ProgramRun::TopScreenName();
            if (SkippingIntro(run, top, frame))
            {
                return true;
            }
            rest = top == "MainMenu" && programtest::TopAtRest() ? rest + 1 : 0;
            if (rest < 10)
            {
                return true;
            }
            auto* list =
                dynamic_cast<UICompDropDownList*>(Screen::FindScreen("MainMenu")->GetComp("LanguageList"));
            if (list != nullptr)
            {
                visible = list->IsVisible();
                DropDownLine* line = list->GetLine(list->shownIndex);
                shown = line != nullptr ? line->text.CStr() : "";
                for (int i = 0; i < list->GetLineCount(); ++i)
                {
                    lines.push_back(list->GetLine(i)->text.CStr());
                }
            }
            loaded = LocalizationManager::GetInstance()->GetLanguage();
            return false;
        },
        3000);
    EXPECT_TRUE(visible);
    // Without a language loaded (the system's is none the build ships) the game shows its source texts,
    // which are English.
    EXPECT_TRUE(loaded.empty() || loaded == "en") << loaded;
    EXPECT_EQ(shown, "|img src='localization/en.png' scale=0.2| English");
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
    {
        // After the flag's markup, a name.
        size_t end = line.find('|', 1);
        ASSERT_NE(end, std::string::npos) << line;
        EXPECT_NE(line.find_first_not_of(' ', end + 1), std::string::npos) << line;
    }
}

// One Esc press during the first start's intro skips the intro and does nothing more: the main menu comes
// up and stays, without its quit question.
TEST(UiWalkMainMenu, OneEscapeSkipsTheIntroAndDoesNotAlsoAskToQuit)
{
    ProgramRun run;
    std::string introName;
    int introRest = 0;
    int menuRest = 0;
    bool pressed = false;
    bool askedToQuit = false;
    run.Run(
        [&](int)
        {
            std::vector<std::string> stack = programtest::ScreenStack();
            const std::string top = stack.empty() ? "" : stack[0];
            for (const std::string& name : stack)
            {
                askedToQuit = askedToQuit || name == "ExitConfirm";
            }
            if (top == "Intro" || top == "QuillonGameIntro")
            {
                introName = top;
                introRest = programtest::TopAtRest() ? introRest + 1 : 0;
                if (!pressed && introRest > 30)
                {
                    run.KeyDown(SDLK_ESCAPE);
                    run.KeyUp(SDLK_ESCAPE);
                    pressed = true;
                }
                return true;
            }
            menuRest = pressed && top == "MainMenu" && programtest::TopAtRest() ? menuRest + 1 : 0;
            return menuRest < 120;
        },
        6000);
    ASSERT_FALSE(introName.empty()) << "no intro on the first start";
    EXPECT_TRUE(pressed);
    EXPECT_EQ(menuRest, 120) << "the main menu did not come up and stay after the intro";
    EXPECT_FALSE(askedToQuit) << "the Esc that skipped " << introName << " also asked to quit";
}

// A click on a slider's track (not on its knob) moves the knob there, and the value beside it follows.
TEST(UiWalkOptions, AClickOnASlidersTrackMovesIt)
{
    ProgramRun run;
    int rest = 0;
    int phase = 0;
    programtest::HeldClick click;
    float x = 0.0f, y = 0.0f;
    std::string shown;
    float volume = -1.0f;
    run.Run(
        [&](int frame)
        {
            std::vector<std::string> stack = programtest::ScreenStack();
            const std::string top = stack.empty() ? "" : stack[0];
            if (SkippingIntro(run, top, frame))
            {
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            bool released = false;
            if (click.Step(run, frame, &rest, &released))
            {
                phase += released ? 1 : 0;
                return true;
            }
            if (rest < 10)
            {
                return true;
            }
            if (phase == 0 && top == "MainMenu" && programtest::ControlCentre("Options", &x, &y))
            {
                click.Begin(run, x, y, frame);
            }
            else if (phase == 1 && top == "Gameplay" && programtest::ControlCentre("slider_sound", &x, &y))
            {
                // A fifth of the way along the 320-pixel track, far from the knob at three quarters.
                x -= 0.3f * 320.0f;
                click.Begin(run, x, y, frame);
            }
            else if (phase == 2)
            {
                Screen* gameplay = Screen::FindScreen("Gameplay");
                UIComp* text = gameplay != nullptr ? gameplay->GetComp("textbox_sound") : nullptr;
                shown = text != nullptr ? ScreenManager::GetCompText(text).CStr() : "";
                volume = AudioManager::Get()->effectVolume;
                return false;
            }
            return frame < 6000;
        });
    EXPECT_NEAR(volume, 0.2f, 0.05f);
    EXPECT_EQ(shown, std::to_string((int)(volume * 100.0f + 0.5f)) + "%");
}

// A player with two profiles deletes the one not in play: the active slot offers no Delete, the other one
// asks first; Cancel keeps it, "Yes, Delete" removes it and its file. The marker stands on the active row.
TEST(UiWalkMenus, ASecondProfileIsDeletedAfterAsking)
{
    ProgramRun run;
    bool activeHasDelete = true;
    bool otherHasDelete = false;
    float markerOffRow = 1.0e6f;
    bool markerInFrame = false;
    bool keptAfterCancel = false;
    bool deleted = false;
    bool fileGone = false;
    bool deleteHiddenAfter = false;
    const std::string file = run.UserBase() + "/profiles/1.xml";
    const std::vector<Step> steps = {
        {"MainMenu",
         [&](float* x, float* y)
         {
             // A second player's profile; the first stays the one in play.
             ProfileManager::Get().CreateProfile(1);
             ProfileManager::Get().SetActiveProfile(0);
             ProfileManager::Get().SaveAllProfiles();
             return programtest::ControlCentre("Profiles", x, y);
         }},
        {"Profiles",
         [&](float* x, float* y)
         {
             activeHasDelete = programtest::ControlCentre("DeleteSlot_0", x, y);
             Screen* profiles = Screen::FindScreen("Profiles");
             UIComp* marker = profiles != nullptr ? profiles->GetComp("active_profile_marker") : nullptr;
             UIComp* select = profiles != nullptr ? profiles->GetComp("SelectSlot_0") : nullptr;
             UIComp* frame = profiles != nullptr ? profiles->GetComp("frame") : nullptr;
             if (marker != nullptr && select != nullptr && frame != nullptr)
             {
                 markerOffRow = std::fabs(marker->GetCenter().y - select->GetCenter().y);
                 UIPoint corner = frame->GetTopLeft();
                 UIPoint at = marker->GetTopLeft();
                 markerInFrame = at.x >= corner.x && at.x + marker->width <= select->GetTopLeft().x &&
                                 at.y >= corner.y && at.y + marker->height <= corner.y + frame->height;
             }
             otherHasDelete = programtest::ControlCentre("DeleteSlot_1", x, y);
             return otherHasDelete;
         }},
        {"PopupMessage", [&](float* x, float* y) { return ProgramRun::FindTopButtonByText("Cancel", x, y); }},
        {"Profiles",
         [&](float* x, float* y)
         {
             keptAfterCancel = ProfileManager::Get().GetProfile(1) != nullptr;
             return programtest::ControlCentre("DeleteSlot_1", x, y);
         }},
        {"PopupMessage",
         [&](float* x, float* y) { return ProgramRun::FindTopButtonByText("Yes, Delete", x, y); }},
        {"Profiles",
         [&](float* x, float* y)
         {
             deleted = ProfileManager::Get().GetProfile(1) == nullptr &&
                       ProfileManager::Get().GetProfile(0) != nullptr;
             deleteHiddenAfter = !programtest::ControlCentre("DeleteSlot_1", x, y);
             return false;
         }},
    };
    EXPECT_EQ(RunSteps(run, steps), steps.size());
    // The file goes with the profile's save jobs, by the end of the run at the latest.
    fileGone = !std::filesystem::exists(file);
    EXPECT_FALSE(activeHasDelete) << "the active profile offers Delete";
    EXPECT_TRUE(otherHasDelete) << "the second profile offers no Delete";
    EXPECT_LT(markerOffRow, 2.0f) << "the marker is not on the active profile's row";
    EXPECT_TRUE(markerInFrame) << "the marker is not inside the panel, left of the slot";
    EXPECT_TRUE(keptAfterCancel);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(fileGone) << file;
    EXPECT_TRUE(deleteHiddenAfter);
}

// Bright pixels in a band of a list's selected row, and in the same band of the row under it, of how many.
struct RowLight
{
    int lit = -1;
    int below = -1;
    int box = 0;
};

// The band starts at `from` of the list's width and is `width` of it wide, half a row high.
RowLight SelectedRowLight(UICompListbox* list, float from, float width)
{
    RowLight light;
    const float s = list->totalScale;
    const float row = (float)list->lineHeight * s;
    const UIPoint at = list->GetTopLeft();
    const float top =
        at.y + ((float)list->paddingTop +
                (float)list->lineHeight * ((float)list->GetSelectedLineIndex() - list->scroll)) *
                   s;
    const float x = at.x + list->width * from;
    const float w = list->width * width;
    const float h = row * 0.5f;
    light.box = (int)w * (int)h;
    light.lit = programtest::BrightPixels(x, top + row * 0.25f, w, h, 60);
    light.below = programtest::BrightPixels(x, top + row * 1.25f, w, h, 60);
    return light;
}

// The display page lists the modes the window can take: at least the one it has now, marked active and
// selected, its selection drawn across the whole row (not a square at the row's start).
TEST(UiWalkOptions, TheDisplayPageListsTheCurrentModeSelectedAcrossItsRow)
{
    ProgramRun run;
    run.DrawInFull();
    int lines = -1;
    bool currentListed = false;
    int selected = -1;
    RowLight light;
    const std::vector<Step> steps = {
        {"MainMenu", [](float* x, float* y) { return programtest::ControlCentre("Options", x, y); }},
        {"Gameplay", [](float* x, float* y) { return programtest::ControlCentre("tab_display", x, y); }},
        {"DisplayOptions",
         [&](float*, float*)
         {
             Screen* display = Screen::FindScreen("DisplayOptions");
             auto* list = display != nullptr ? display->GetComp<UICompListbox>("Resolutions") : nullptr;
             const std::string current =
                 std::to_string(GetScreenManager().width) + "x" + std::to_string(GetScreenManager().height);
             lines = list != nullptr ? list->lines.Count() : -1;
             for (int i = 0; list != nullptr && i < list->lines.Count(); ++i)
             {
                 UIListboxLine* line = list->GetLine(i);
                 if (line != nullptr && line->text != nullptr && current == line->text)
                 {
                     currentListed = true;
                     selected = list->GetSelectedLineIndex() == i ? i : -1;
                 }
             }
             if (selected < 0)
             {
                 return false;
             }
             // Between the mode's text and the "(active)" mark: only the selection is drawn there.
             light = SelectedRowLight(list, 0.35f, 0.15f);
             return false;
         }},
    };
    EXPECT_EQ(RunSteps(run, steps), steps.size());
    EXPECT_GE(lines, 1);
    EXPECT_TRUE(currentListed);
    ASSERT_GE(selected, 0) << "the current mode is not the selected line";
    ASSERT_GT(light.box, 0);
    EXPECT_GT(light.lit, light.box * 8 / 10) << "the selection does not cover the middle of its row";
    EXPECT_LT(light.below, light.box / 10) << "the row under the selection is lit as well";
}

// The developer's timeline screen draws its selection across the selected event's row.
TEST(UiWalkMenus, TheTimelineScreenSelectsAnEventAcrossItsRow)
{
    ProgramRun run({"--developer"});
    run.DrawInFull();
    int selected = -1;
    RowLight light;
    const std::vector<Step> steps = {
        {"MainMenu",
         [](float* x, float*)
         {
             GetScreenManager().PushScreenByName("Timeline", 0);
             *x = -1.0f;
             return true;
         }},
        {"Timeline",
         [&](float*, float*)
         {
             Screen* timeline = Screen::FindScreen("Timeline");
             auto* list = timeline != nullptr ? timeline->GetComp<UICompListbox>("Events") : nullptr;
             selected = list != nullptr && list->lines.Count() > 0 ? list->GetSelectedLineIndex() : -1;
             if (selected >= 0)
             {
                 light = SelectedRowLight(list, 0.55f, 0.15f);
             }
             return false;
         }},
    };
    EXPECT_EQ(RunSteps(run, steps), steps.size());
    ASSERT_GE(selected, 0) << "no event selected";
    ASSERT_GT(light.box, 0);
    EXPECT_GT(light.lit, light.box * 8 / 10) << "the selection does not cover the middle of its row";
    EXPECT_LT(light.below, light.box / 10) << "the row under the selection is lit as well";
}

// With no scores on this computer (the platform has no online service; its boards are local), the
// leaderboard says so where its rows would be, on the global list and on the friends list alike.
TEST(UiWalkMenus, AnEmptyLeaderboardSaysWhyOnTheGlobalAndTheFriendsList)
{
    struct Case
    {
        const char* checkbox;
        int filter;
        const char* notice;
    };
    const std::vector<Case> cases = {
        {"cb_global", 0, "No scores yet. Survival scores are kept on this computer only."},
        {"cb_friends", 1, "No friends' scores: there is no online service on this platform."},
    };
    ProgramRun run;
    run.DrawInFull();
    programtest::HeldClick click;
    int rest = 0;
    int answered = 0;
    bool opened = false;
    size_t next = 0;
    std::vector<std::string> notices(cases.size(), "(not reached)");
    std::vector<int> textPixels(cases.size(), -1);
    std::vector<std::string> titles(cases.size(), "(not reached)");
    std::vector<int> titlePixels(cases.size(), -1);
    run.Run(
        [&](int frame)
        {
            const std::string top = ProgramRun::TopScreenName();
            if (SkippingIntro(run, top, frame))
            {
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            if (click.Step(run, frame, &rest))
            {
                return true;
            }
            float x = 0.0f, y = 0.0f;
            if (!opened && top == "MainMenu" && rest > 10 &&
                ProfileManager::Get().GetActiveProfile() != nullptr &&
                programtest::ControlCentre("Leaderboards", &x, &y))
            {
                click.Begin(run, x, y, frame);
                opened = true;
                return true;
            }
            auto* screen = dynamic_cast<ScreenLeaderboards*>(Screen::FindScreen("Leaderboards"));
            if (top != "Leaderboards" || screen == nullptr || rest < 10)
            {
                return true;
            }
            const Case& now = cases[next];
            LeaderboardsScoreList* list = screen->list;
            if (list == nullptr || list->filter != now.filter)
            {
                answered = 0;
                if (programtest::ControlCentre(now.checkbox, &x, &y))
                {
                    click.Begin(run, x, y, frame);
                }
                return true;
            }
            // The local board answers at once; a few frames let the answer be drawn.
            answered = list->pending == LeaderboardsScoreList::PENDING_NONE ? answered + 1 : 0;
            if (answered < 20)
            {
                return true;
            }
            const char* notice = list->EmptyNotice();
            notices[next] = notice != nullptr ? notice : "(none)";
            UIComp* field = screen->GetComp("TF");
            if (field != nullptr)
            {
                const UIPoint at = field->GetTopLeft();
                textPixels[next] = programtest::BrightPixels(at.x, at.y + field->height * 0.5f - 20.0f,
                                                             field->width, 40.0f, 150);
            }
            auto* title = dynamic_cast<UICompTextbox*>(screen->GetComp("level_title"));
            if (title != nullptr)
            {
                titles[next] = title->displayText.CStr();
                const UIPoint at = title->GetTopLeft();
                titlePixels[next] = programtest::BrightPixels(at.x, at.y, title->width, title->height, 150);
            }
            answered = 0;
            return ++next < cases.size();
        },
        8000);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ(notices[i], cases[i].notice) << cases[i].checkbox;
        // The board's name heads the list.
        EXPECT_EQ(titles[i], "Survival") << cases[i].checkbox;
        EXPECT_GT(titlePixels[i], 100) << cases[i].checkbox << ": no title drawn";
        // A line of text across the middle of the list.
        EXPECT_GT(textPixels[i], 100) << cases[i].checkbox << ": nothing drawn where the rows would be";
    }
}

// The developer's Characters screen shows the hero's picture (the one his intro shows) big enough to make
// out, inside its panel and clear of the texts and of Back.
TEST(UiWalkMenus, TheCharactersScreenShowsTheHerosPicture)
{
    ProgramRun run({"--developer"});
    std::string picture = "(not reached)";
    std::string bitmap;
    std::vector<std::string> faults;
    const std::vector<Step> steps = {
        {"MainMenu", [](float* x, float* y) { return programtest::ControlCentre("Qrv", x, y); }},
        {"CharacterSelection",
         [&](float*, float*)
         {
             Screen* screen = Screen::FindScreen("CharacterSelection");
             auto* avatar = dynamic_cast<UICompImage*>(screen->GetComp("avatar"));
             picture = PictureOf(avatar, 96.0f);
             bitmap = avatar != nullptr && avatar->bitmap != nullptr && avatar->bitmap->name != nullptr
                          ? avatar->bitmap->name
                          : "";
             if (avatar == nullptr)
             {
                 return false;
             }
             const Box shown = BoxOf(avatar);
             UIComp* frame = screen->GetComp("frame");
             const Box panel = frame != nullptr ? BoxOf(frame) : Box{0.0f, 0.0f, 1280.0f, 720.0f};
             if (shown[0] < panel[0] || shown[1] < panel[1] || shown[2] > panel[2] || shown[3] > panel[3])
             {
                 faults.push_back("outside the panel" + Describe(shown));
             }
             for (const char* other : {"title", "name", "text", "button_1"})
             {
                 UIComp* comp = screen->GetComp(other);
                 if (comp != nullptr && BoxesOverlap(shown, BoxOf(comp)))
                 {
                     faults.push_back(std::string("covers ") + other + Describe(shown));
                 }
             }
             return false;
         }},
    };
    EXPECT_EQ(RunSteps(run, steps), steps.size());
    EXPECT_EQ(picture, "a picture") << bitmap;
    EXPECT_NE(bitmap.find("ui/gfx/avatar.png"), std::string::npos) << bitmap;
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}
