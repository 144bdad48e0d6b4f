// The world map: the level list from the campaign files on each plane, choosing and starting a level, locked
// levels refused, plane changes, the lens on a level, the level path and the monster marks.
#include <gtest/gtest.h>

#include <cmath>

#include "../MenuTestSupport.h"
#include "screens/menus/ScreenWorldMap.h"
#include "ui/UICompButton.h"

using namespace menutest;

namespace
{
// The list of the fixture files: tutorial 0-2, chapter 1 at 3-12 (its level 1 is a boss level), chapter 4
// at 13.
constexpr int kLevelCount = 14;

class ScreenWorldMapTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        map = ScreenWorldMap_Register();
        map->preloaded = true;
        map->uiSet = new UISet("ui/WorldMap.xml");
        map->uiSet->screen = map;
        for (const char* name :
             {"QuillonGameIntro", "SurvivalNote", "DifficultyInfo", "Collection", "MainMenu"})
        {
            StandIn(name);
        }
        const char* planes[] = {"normal", "aether", "eldritch", "dreamlands"};
        for (const char* plane : planes)
        {
            UIComp* container = AddComp(map, (std::string("plane_") + plane).c_str(), UICOMP_UNKNOWN, 0, 0);
            container->width = container->width_before_scaling = 800;
            container->height = container->height_before_scaling = 600;
            for (int i = 0; i < kLevelCount; ++i)
            {
                std::string name = std::string(plane) + "_level_" + std::to_string(i);
                AddComp(map, name.c_str(), UICOMP_BUTTON, -0.4f + 0.06f * (float)i, 0.1f, container);
            }
        }
        for (const char* name :
             {"lens_image", "lens_base_parent", "lens_frame", "lens_box", "lens_top_label",
              "lens_bottom_label", "elder_sign", "vcursor", "avatar", "bottom_panel", "map"})
        {
            AddComp(map, name, UICOMP_UNKNOWN);
        }
        for (const char* name : {"lens_title", "crystal_info_top", "crystal_info_bottom", "plane_title"})
        {
            AddComp(map, name, UICOMP_TEXTBOX);
        }
        AddComp(map, "play_shortcut", UICOMP_BUTTON);
        State().unlockedCollector = true;
        ScreenWorldMap_Services().IsUnlocked = [](const char* name)
        { return State().unlockedCollector && strcmp(name, "crystal_collector") == 0; };
    }

    void TearDown() override
    {
        ScreenWorldMap_Services() = WorldMapServices();
        // Removed marks wait in the manager's delete queue for a frame that never comes here.
        for (UIComp* comp : GetScreenManager().deleteQueue)
        {
            delete comp;
        }
        GetScreenManager().deleteQueue.Empty();
        GetScreenManager().ResetState();
        ScreenWorldMap_Destroy();
        MenuFixture::TearDown();
    }

    UIComp* Comp(const char* name) { return map->GetComp(name); }

    void Enter(const char* active = nullptr, const char* highest = nullptr)
    {
        if (active != nullptr)
        {
            profile->SetValue("INFO", "active_difficulty", "value", active);
        }
        if (highest != nullptr)
        {
            profile->SetValue("INFO", "highest_difficulty", "value", highest);
        }
        map->OnEnter();
    }

    std::vector<int> States()
    {
        std::vector<int> states;
        for (const WorldMapLevel& level : map->levels)
        {
            states.push_back(level.state);
        }
        return states;
    }

    cv_event_t KeyDown(int code) { return KeyEvent(CV_EVENT_KEY_DOWN, code); }

    ScreenWorldMap* map = nullptr;
};

TEST_F(ScreenWorldMapTest, TheLevelListFollowsTheFilesAndTheProgress)
{
    Enter();
    ASSERT_EQ(map->levels.Count(), kLevelCount);
    std::vector<int> expected(kLevelCount, 0);
    expected[0] = 1;
    EXPECT_EQ(States(), expected);
    const WorldMapLevel& harbour = map->levels[3];
    EXPECT_EQ(harbour.chapter, 1);
    EXPECT_EQ(harbour.level, 0);
    EXPECT_EQ(harbour.index, 3);
    EXPECT_STREQ(harbour.title.CStr(), "The Harbour");
    EXPECT_STREQ(harbour.intro.CStr(), "intro-harbour.xml");
    EXPECT_STREQ(harbour.monsters.CStr(),
                 "actors/monsters/imp.xml,actors/monsters/ghoul.xml,actors/monsters/cultist.xml");
    EXPECT_EQ(harbour.spawnerCount, 6);
    EXPECT_STREQ(harbour.previewFile.CStr(), "stages/preview/harbour.png");
    EXPECT_TRUE(map->levels[4].bossLevel);
    EXPECT_TRUE(map->levels[0].tutorialLevel);
    EXPECT_EQ(map->levels[13].chapter, 4);
    EXPECT_TRUE(map->levels[13].bossLevel);
    // The avatar sits on the one open level; the shortcut can play it.
    EXPECT_TRUE(Comp("avatar")->visible);
    EXPECT_EQ(Comp("avatar")->parent, Comp("normal_level_0"));
    EXPECT_TRUE(Comp("play_shortcut")->active);
    ASSERT_EQ(map->newLevelButtons.Count(), 1);
    EXPECT_FALSE(Comp("aether_level_0")->active);
    EXPECT_FLOAT_EQ(Comp("aether_level_0")->alpha, 0.6f);
    EXPECT_EQ(profile->GetStat("map_enters"), 1);

    // The first tutorial level done: the second opens.
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
    map->Refresh();
    EXPECT_EQ(map->levels[0].state, 2);
    EXPECT_EQ(map->levels[1].state, 1);
    EXPECT_EQ(map->levels[2].state, 0);
    map->OnLeave();
    EXPECT_EQ(map->levels.Count(), 0);
}

TEST_F(ScreenWorldMapTest, HigherPlanesHideTheTutorialAndOfferCrystals)
{
    struct Case
    {
        const char* plane;
        bool collector;
        int collected;
        int crystals;
    } cases[] = {
        {"0", false, 0, 0}, {"0", true, 0, 1}, {"2", false, 0, 6}, {"2", true, 2, 4}, {"1", false, 0, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.plane) + (c.collector ? " collector" : ""));
        State().crystalCollector = c.collector;
        State().collected = c.collected;
        Enter(c.plane, "2");
        ASSERT_EQ(map->levels.Count(), kLevelCount);
        EXPECT_EQ(map->levels[3].crystals, c.crystals);
        // The tutorial has no crystals on any plane.
        EXPECT_EQ(map->levels[1].crystals, 0);
        bool higher = strcmp(c.plane, "0") != 0;
        EXPECT_EQ(map->levels[1].visible, !higher);
        if (higher)
        {
            EXPECT_EQ(map->levels[1].state, 2);
            EXPECT_FALSE(Comp("aether_level_1")->visible && map->plane == 1);
        }
    }
}

TEST_F(ScreenWorldMapTest, EnteringAboveTheHighestPlaneShowsTheHighest)
{
    Enter("3", "1");
    EXPECT_EQ(map->plane, 1);
    EXPECT_EQ(MetaGame::Get().GetActiveDifficulty(), 1);
    EXPECT_TRUE(Comp("plane_aether")->active);
    EXPECT_FALSE(Comp("plane_normal")->active);
    EXPECT_STREQ(ScreenManager::GetCompText(Comp("plane_title")).CStr(), "Aether Plane");
}

TEST_F(ScreenWorldMapTest, ChoosingAndStartingALevel)
{
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_2", "completed", "1");
    profile->SetValue("CHAPTER_COMPLETED", "chapter_0", "completed", "1");
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_1_0", "completed", "1");
    Enter("0", "0");
    // A locked level only plays the locked sound.
    Events().clear();
    map->StartLevel(5);
    EXPECT_EQ(Events(), std::vector<std::string>{"sound sfx/locked"});

    // A level without intro starts through the director at once.
    Events().clear();
    map->StartLevel(4);
    EXPECT_TRUE(HasEvent("sound sfx/mech/mech-powerup"));
    EXPECT_TRUE(HasEvent("director level 1"));
    EXPECT_EQ(MetaGame::Get().GetCurrentChapter(), 1);

    // A level with an intro goes to the intro screen, which starts it afterwards.
    Events().clear();
    sctest::Log().clear();
    map->StartLevel(3);
    EXPECT_FALSE(HasEvent("director level 0"));
    EXPECT_EQ(sctest::Count("message QuillonGameIntro IntroSourceFile=intro-harbour.xml"), 1);
    EXPECT_EQ(sctest::Count("message QuillonGameIntro ReturnTarget=PLAY_LEVEL_1_0"), 1);
    EXPECT_TRUE(HasEvent("switch QuillonGameIntro"));

    // Out of the list: nothing.
    Events().clear();
    map->StartLevel(99);
    map->StartLevel(-1);
    EXPECT_TRUE(Events().empty());

    // The index maps to the campaign: tutorial 0-2, then ten levels per chapter.
    int chapter = 0;
    int level = 0;
    ScreenWorldMap::MapIndexToLevel(2, &chapter, &level);
    EXPECT_EQ(chapter * 100 + level, 2);
    ScreenWorldMap::MapIndexToLevel(12, &chapter, &level);
    EXPECT_EQ(chapter * 100 + level, 109);
    ScreenWorldMap::MapIndexToLevel(33, &chapter, &level);
    EXPECT_EQ(chapter * 100 + level, 400);
}

TEST_F(ScreenWorldMapTest, TouchBuildsStartLevelsFromTheLensOnly)
{
    Enter();
    // Mouse build: a click on the button selects the level; hovering another leaves the lens on it, and
    // Play starts it.
    Events().clear();
    map->OnClick(Comp("normal_level_0"));
    EXPECT_FALSE(HasEvent("director level 0"));
    EXPECT_EQ(Comp("lens_image")->parent, Comp("normal_level_0"));
    map->OnCursorEnter(nullptr, Comp("normal_level_1"));
    EXPECT_EQ(Comp("lens_image")->parent, Comp("normal_level_0"));
    map->OnClick(Comp("play_shortcut"));
    EXPECT_TRUE(HasEvent("director level 0"));
    // A button of another plane starts nothing.
    Events().clear();
    map->OnClick(Comp("aether_level_0"));
    EXPECT_FALSE(HasEvent("director level 0"));
    map->OnClick(Comp("map"));

    // Touch build: the tap shows the lens; the lens starts the level.
    State().productFeatures.push_back("VIRTUAL_CONTROLS");
    Events().clear();
    map->OnCursorEnter(nullptr, Comp("normal_level_0"));
    map->OnClick(Comp("normal_level_0"));
    EXPECT_FALSE(HasEvent("director level 0"));
    EXPECT_EQ(Comp("lens_image")->parent, Comp("normal_level_0"));
    map->OnClick(Comp("lens_image"));
    EXPECT_TRUE(HasEvent("director level 0"));

    // The lens on a locked level refuses to start it.
    Events().clear();
    map->ShowLensForLevel(Comp("normal_level_1"), 1);
    map->OnClick(Comp("lens_frame"));
    EXPECT_EQ(Events(), std::vector<std::string>{"sound sfx/locked"});
}

TEST_F(ScreenWorldMapTest, ThePlayShortcut)
{
    Enter();
    // No lens: the first open level.
    Events().clear();
    map->HideLens();
    ScreenManager::SetCompVisible(Comp("lens_image"), false);
    map->OnClick(Comp("play_shortcut"));
    EXPECT_TRUE(HasEvent("director level 0"));

    // Nothing open and no lens: nothing happens.
    profile->SetValue("INFO", "highest_difficulty", "value", "0");
    map->plane = 3;
    map->Refresh();
    Events().clear();
    map->OnClick(Comp("play_shortcut"));
    EXPECT_TRUE(Events().empty());
}

TEST_F(ScreenWorldMapTest, PlanesChangeByMessageAndShoulderButtons)
{
    Enter("0", "2");
    struct Step
    {
        const char* value;
        int plane;
    } steps[] = {{"1", 1}, {"-3", 1}, {"x", 1}, {nullptr, 0}, {"2", 2}, {"2", 2}};
    for (const Step& step : steps)
    {
        map->OnScreenMessage("change_plane", step.value);
        EXPECT_EQ(map->plane, step.plane) << (step.value ? step.value : "null");
    }
    EXPECT_EQ(Value(profile, "INFO", "active_difficulty", "value"), "2");
    EXPECT_EQ(MetaGame::Get().GetActiveDifficulty(), 2);

    // Shoulders of any pad, clamped to 0 and the highest plane.
    cv_event_t right = KeyDown(CV_INPUT_GAMEPAD_RIGHT_SHOULDER + 64 * 2);
    map->OnInputEvent(&right);
    EXPECT_EQ(map->plane, 2);
    EXPECT_TRUE(map->gamepadMode);
    cv_event_t left = KeyDown(CV_INPUT_GAMEPAD_LEFT_SHOULDER + 64);
    map->OnInputEvent(&left);
    map->OnInputEvent(&left);
    map->OnInputEvent(&left);
    EXPECT_EQ(map->plane, 0);
    cv_event_t move = PointerEvent(CV_EVENT_POINTER_MOVED, 10, 10);
    map->OnInputEvent(&move);
    EXPECT_FALSE(map->gamepadMode);
}

TEST_F(ScreenWorldMapTest, TheLensShowsTheLevel)
{
    profile->SetValue("ELDER_SIGNS", "LEVEL_2_1_0", "elder_sign", "true");
    Enter("2", "2");
    UIComp* harbour = Comp("eldritch_level_3");
    struct Case
    {
        int greenChapter;
        int collected;
        float y;
        const char* text;
        bool topShown;
        bool bottomShown;
    } cases[] = {
        // The green crystal level shows twice the crystals still to collect.
        {1, 0, 0.1f, "12 |img src='ui/gfx/crystal_shard.png' scale=0.3|", false, true},
        {-5, 0, 0.1f, "6 |img src='ui/gfx/crystal_shard.png' scale=0.3|", false, true},
        // Near the top of the map the title box goes under the lens.
        {-5, 0, -0.3f, "6 |img src='ui/gfx/crystal_shard.png' scale=0.3|", true, false},
        // Nothing left to collect: both texts hidden.
        {-5, 6, 0.1f, "0 |img src='ui/gfx/crystal_shard.png' scale=0.3|", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        State().greenChapter = c.greenChapter;
        State().greenLevel = 0;
        State().collected = c.collected;
        map->Refresh();
        harbour->position.y = c.y;
        map->ShowLensForLevel(harbour, 3);
        EXPECT_EQ(Comp("lens_image")->parent, harbour);
        EXPECT_STREQ(ScreenManager::GetCompText(Comp("lens_title")).CStr(), "The Harbour");
        EXPECT_STREQ(ScreenManager::GetCompText(Comp("crystal_info_top")).CStr(), c.text);
        EXPECT_EQ(Comp("crystal_info_top")->visible, c.topShown);
        EXPECT_EQ(Comp("crystal_info_bottom")->visible, c.bottomShown);
        EXPECT_EQ(Comp("lens_box")->parent, Comp(c.y >= -0.15f ? "lens_top_label" : "lens_bottom_label"));
        EXPECT_TRUE(Comp("elder_sign")->visible);
        EXPECT_EQ(map->GetLensLevel().index, 3);
    }
    map->ShowLensForLevel(Comp("eldritch_level_4"), 4);
    EXPECT_FALSE(Comp("elder_sign")->visible);
    // A parent that names no level gives a fresh record.
    Comp("lens_image")->parent = Comp("map");
    EXPECT_EQ(map->GetLensLevel().index, -1);
    EXPECT_STREQ(map->GetLensLevel().title.CStr(), "unset");
}

TEST_F(ScreenWorldMapTest, TheVirtualCursorMovesTheLensToTheNearestButton)
{
    Enter();
    UIComp* cursor = Comp("vcursor");
    UIPoint target = Comp("normal_level_2")->GetTopLeft();
    float width = (float)GetScreenManager().width;
    float height = (float)GetScreenManager().height;
    UIPoint cursorTopLeft = cursor->GetTopLeft();
    // Put the cursor's top-left corner 10 pixels beside the button's.
    cursor->position.x += (target.x + 10.0f - cursorTopLeft.x) / width;
    cursor->position.y += (target.y - cursorTopLeft.y) / height;
    map->FollowVirtualCursor();
    EXPECT_EQ(map->lensTarget, Comp("normal_level_2"));
    EXPECT_EQ(Comp("lens_image")->parent, Comp("normal_level_2"));
    // Far from every button: the lens goes.
    cursor->position.y += 0.6f;
    map->FollowVirtualCursor();
    EXPECT_EQ(map->lensTarget, nullptr);
}

TEST_F(ScreenWorldMapTest, ThePathThroughTheLevels)
{
    Array<UIPoint> points;
    Array<UIPoint> out;
    int split = -1;
    // One point: no path.
    points.Add(UIPoint{100, 100});
    ScreenWorldMap::BuildPathPoints(points, 0, &out, &split);
    EXPECT_EQ(out.Count(), 0);
    // Two points 200 pixels apart: one curve of ten steps, its points more than 5 pixels apart.
    points.Add(UIPoint{300, 100});
    ScreenWorldMap::BuildPathPoints(points, 1, &out, &split);
    ASSERT_EQ(out.Count(), 10);
    EXPECT_EQ(split, 10);
    EXPECT_FLOAT_EQ(out[0].x, 100.0f);
    EXPECT_GT(out[9].x, 250.0f);
    EXPECT_LT(out[9].x, 300.0f);
    EXPECT_NEAR(out[9].y, 100.0f, 0.01f);
    // Nothing reached: no split.
    ScreenWorldMap::BuildPathPoints(points, -1, &out, &split);
    EXPECT_EQ(split, 0);
    // Three points, the first reached: the split lies after the first curve.
    points.Add(UIPoint{300, 300});
    ScreenWorldMap::BuildPathPoints(points, 1, &out, &split);
    ASSERT_GT(out.Count(), split);
    EXPECT_GT(split, 5);
    EXPECT_NEAR(out[split].x, 300.0f, 0.01f);
    EXPECT_NEAR(out[split].y, 100.0f, 0.01f);
    EXPECT_GT(out[out.Count() - 1].y, 250.0f);
    // Coinciding points give no division by zero.
    Array<UIPoint> same;
    same.Add(UIPoint{50, 50});
    same.Add(UIPoint{50, 50});
    same.Add(UIPoint{90, 50});
    ScreenWorldMap::BuildPathPoints(same, 2, &out, &split);
    for (const UIPoint& point : out)
    {
        EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y));
    }

    // The ribbon: one quad per pair, green up to the split, mitred joints without gaps.
    Array<UIPoint> ribbon;
    ribbon.Add(UIPoint{0, 0});
    ribbon.Add(UIPoint{100, 0});
    ribbon.Add(UIPoint{100, 100});
    Array<cv_quad_t> quads;
    ScreenWorldMap::BuildRibbonQuads(ribbon, 1, 8.0f, 0.5f, &quads);
    ASSERT_EQ(quads.Count(), 2);
    EXPECT_EQ(quads[0].v[0].color, ScreenWorldMap::kPathReached);
    EXPECT_EQ(quads[1].v[3].color, ScreenWorldMap::kPathRest);
    EXPECT_FLOAT_EQ(quads[0].v[0].u, 0.0f);
    EXPECT_FLOAT_EQ(quads[0].v[1].u, 1.0f);
    EXPECT_FLOAT_EQ(quads[0].v[2].v, 0.5f);
    EXPECT_FLOAT_EQ(quads[0].v[0].z, 0.5f);
    // The corner of the turn: the offset edges meet at (96, 4) and (104, -4).
    EXPECT_NEAR(quads[0].v[2].x, 96.0f, 1e-4f);
    EXPECT_NEAR(quads[0].v[2].y, 4.0f, 1e-4f);
    EXPECT_NEAR(quads[0].v[3].x, 104.0f, 1e-4f);
    EXPECT_NEAR(quads[0].v[3].y, -4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(quads[1].v[0].x, quads[0].v[2].x);
    EXPECT_FLOAT_EQ(quads[1].v[1].y, quads[0].v[3].y);
    ScreenWorldMap::BuildRibbonQuads(ribbon, 0, 8.0f, 0.5f, &quads);
    EXPECT_EQ(quads[0].v[0].color, ScreenWorldMap::kPathRest);

    EXPECT_TRUE(ScreenWorldMap::CompareLevelButtonNames("normal_level_2", "normal_level_10"));
    EXPECT_FALSE(ScreenWorldMap::CompareLevelButtonNames("normal_level_10", "normal_level_2"));
    EXPECT_FALSE(ScreenWorldMap::CompareLevelButtonNames("Survival", "normal_level_2"));
}

TEST_F(ScreenWorldMapTest, DrawingThePathAndTheDangerMarks)
{
    // Tutorial and chapter 1 done up to its first level: chapter 1 level 1, a boss level, is the open one.
    for (const char* level : {"LEVEL_0_0", "LEVEL_0_1", "LEVEL_0_2", "LEVEL_1_0"})
    {
        profile->SetValue("LEVEL_COMPLETED", level, "completed", "1");
    }
    profile->SetValue("CHAPTER_COMPLETED", "chapter_0", "completed", "1");
    Enter("0", "0");
    ASSERT_EQ(map->levels[4].state, 1);
    graphics.GetBitmap = [](const char*) { return reinterpret_cast<cv_bitmap_t*>(0x40); };
    Events().clear();
    map->OnDrawComponent(Comp("top_of_map") != nullptr ? Comp("top_of_map") : AddComp(map, "top_of_map", 0));
    int danger = 0;
    int green = 0;
    int grey = 0;
    for (const std::string& event : Events())
    {
        danger += event.rfind("draw rs", 0) == 0 ? 1 : 0;
        green += event == "quad " + std::to_string(ScreenWorldMap::kPathReached) ? 1 : 0;
        grey += event == "quad " + std::to_string(ScreenWorldMap::kPathRest) ? 1 : 0;
    }
    // Only the boss level of the open chapter is marked; chapter 4's boss is not.
    EXPECT_EQ(danger, 1);
    EXPECT_GT(green, 0);
    EXPECT_GT(grey, green);

    // Every level locked: the whole path is grey.
    profile->RemoveArray("LEVEL_COMPLETED");
    profile->RemoveArray("CHAPTER_COMPLETED");
    map->plane = 1;
    map->Refresh();
    Events().clear();
    map->DrawLevelPath();
    for (const std::string& event : Events())
    {
        EXPECT_NE(event, "quad " + std::to_string(ScreenWorldMap::kPathReached));
    }
}

TEST_F(ScreenWorldMapTest, MonsterMarks)
{
    profile->SetValue("INFO", "highest_difficulty", "value", "1");
    Enter("0", "1");
    auto marks = [this]
    {
        int count = 0;
        for (UIComp* comp : map->uiSet->comps)
        {
            count += comp->type == UICOMP_MODEL && !comp->save_to_ui_xml ? 1 : 0;
        }
        return count;
    };
    // Below the highest plane every level is open: the imp is met on chapter 1's first level only.
    map->OnScreenMessage("display_monsters", "Imp");
    EXPECT_EQ(marks(), 1);
    UIComp* mark = nullptr;
    for (UIComp* comp : map->uiSet->comps)
    {
        mark = comp->type == UICOMP_MODEL ? comp : mark;
    }
    ASSERT_NE(mark, nullptr);
    EXPECT_FLOAT_EQ(mark->scale, 0.6f);
    EXPECT_FLOAT_EQ(mark->angle.z, 4.712f);
    EXPECT_FLOAT_EQ(mark->color.g, 0.3f);
    // The same id again rebuilds nothing.
    mark->name = "kept";
    map->OnScreenMessage("display_monsters", "Imp");
    EXPECT_NE(map->GetComp("kept"), nullptr);
    // Cultists: every level with spawners; tentacles: the last level.
    map->OnScreenMessage("display_monsters", "Cultist");
    EXPECT_EQ(map->GetComp("kept"), nullptr);
    EXPECT_EQ(marks(), 1);
    map->OnScreenMessage("display_monsters", "Tentacle");
    EXPECT_EQ(marks(), 1);
    // An unknown id marks nothing; no value removes the marks.
    map->OnScreenMessage("display_monsters", "Nobody");
    EXPECT_EQ(marks(), 0);
    map->OnScreenMessage("display_monsters", "Imp");
    map->OnScreenMessage("display_monsters", nullptr);
    EXPECT_EQ(marks(), 0);
}

TEST_F(ScreenWorldMapTest, TheDeveloperCheatCompletesTheCampaign)
{
    Enter();
    map->OnClick(AddComp(map, "cheat", UICOMP_BUTTON));
    EXPECT_EQ(Value(profile, "LEVEL_COMPLETED", "LEVEL_3_9", "completed"), "1");
    EXPECT_EQ(Value(profile, "LEVEL_COMPLETED", "LEVEL_4_0", "completed"), "1");
    EXPECT_EQ(Value(profile, "CHAPTER_COMPLETED", "chapter_4", "completed"), "1");
    EXPECT_EQ(Value(profile, "INFO", "highest_difficulty", "value"), "3");
    EXPECT_TRUE(profile->IsAcknowledged("META_PERKS", "teleport"));
    EXPECT_EQ(Value(profile, "EPIC", "epic_prodigy", "seen"), "1");
    EXPECT_TRUE(HasEvent("unlock 99"));
    EXPECT_EQ(profile->GetStat("map_enters"), 2);
}

TEST_F(ScreenWorldMapTest, BackLeavesForTheMainMenuOnlyWithThePanelShown)
{
    Enter();
    ScreenManager::SetCompVisible(Comp("bottom_panel"), false);
    map->OnBackAction();
    EXPECT_FALSE(HasEvent("switch MainMenu"));
    EXPECT_EQ(Comp("bottom_panel")->visibilityState, 1);
    ScreenManager::SetCompVisible(Comp("bottom_panel"), true);
    map->OnBackAction();
    EXPECT_TRUE(HasEvent("switch MainMenu"));
}

TEST_F(ScreenWorldMapTest, TheLensOnTheFirstAndTheLastLevel)
{
    State().crystalCollector = true;
    Enter("0", "1");
    // The first level: a tutorial level, no crystals on any plane.
    map->ShowLensForLevel(Comp("normal_level_0"), 0);
    EXPECT_EQ(map->GetLensLevel().index, 0);
    EXPECT_FALSE(Comp("crystal_info_top")->visible);
    EXPECT_FALSE(Comp("crystal_info_bottom")->visible);
    // The last level: chapter 4's, with the collector's crystal.
    map->ShowLensForLevel(Comp("normal_level_13"), kLevelCount - 1);
    WorldMapLevel last = map->GetLensLevel();
    EXPECT_EQ(last.index, kLevelCount - 1);
    EXPECT_EQ(last.chapter, 4);
    EXPECT_EQ(last.crystals, 1);
    EXPECT_TRUE(Comp("crystal_info_bottom")->visible);
    // Past the end of the list there is no level to show.
    map->ShowLensForLevel(Comp("normal_level_13"), kLevelCount);
    EXPECT_STREQ(ScreenManager::GetCompText(Comp("lens_title")).CStr(), "unset");
    // The survival lens shows no crystals.
    UIComp* survival = AddComp(map, "Survival", UICOMP_BUTTON, 0.1f, 0.1f, Comp("plane_normal"));
    map->OnCursorEnter(nullptr, survival);
    EXPECT_EQ(Comp("lens_image")->parent, survival);
    EXPECT_FALSE(Comp("crystal_info_bottom")->visible);
    EXPECT_STREQ(ScreenManager::GetCompText(Comp("lens_title")).CStr(), "Survival");
    map->OnCursorLeave(nullptr, survival);
    EXPECT_EQ(Comp("lens_image")->visibilityState, 2);
}

TEST_F(ScreenWorldMapTest, WithoutTheIntroScreenALevelStartsAtOnce)
{
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_2", "completed", "1");
    profile->SetValue("CHAPTER_COMPLETED", "chapter_0", "completed", "1");
    Enter("0", "0");
    Screen* intro = Screen::FindScreen("QuillonGameIntro");
    owned.erase(std::find(owned.begin(), owned.end(), intro));
    delete intro;
    Events().clear();
    map->StartLevel(3);
    EXPECT_TRUE(HasEvent("director level 0"));
    EXPECT_FALSE(HasEvent("switch QuillonGameIntro"));
}
} // namespace

// A new button's glow is its own bitmap drawn over it once more; a nine-patch button, whose bitmap is only
// its pattern, gets none (it drew a stray square over Quests and Survival).
TEST_F(ScreenWorldMapTest, ANewButtonsGlowOnlyForAWholeBitmapButton)
{
    static cv_bitmap_t bitmap = {};
    bitmap.width = bitmap.height = 64;
    for (int ninePatch = 0; ninePatch < 2; ++ninePatch)
    {
        UIComp* comp = Comp("daily_quests") != nullptr
                           ? Comp("daily_quests")
                           : AddComp(map, "daily_quests", UICOMP_BUTTON, 0.3f, 0.9f);
        auto* button = static_cast<UICompButton*>(comp);
        button->bmIdle = &bitmap;
        button->drawMode = ninePatch != 0 ? UIBUTTON_NINEPATCH : UIBUTTON_FIXED_SIZE;
        profile->SetValue("UI_HINTS", "daily_quests", "show", "1");
        Events().clear();
        map->Draw();
        int glows = 0;
        for (const std::string& event : Events())
        {
            glows += event.rfind("draw rs", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(glows, ninePatch != 0 ? 0 : 1) << (ninePatch != 0 ? "nine-patch" : "whole bitmap");
        button->bmIdle = nullptr;
    }
}
