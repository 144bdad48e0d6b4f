// The game's listener: it registers every brain, behaviour and renderer the game's content names, once.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/render/ActorRenderer.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/ActorFrameworkHooks.h"
#include "framework/EmberlineCore.h"
#include "rules/director/GameDirector.h"
#include "rules/director/GameListener.h"
#include "rules/director/GameRegistration.h"
#include "rules/director/QrvEmberlineListener.h"
#include "ui/UIComp.h"

TEST(GameRegistration, EveryGameClassIsRegisteredInTheTablesOrderAndOnlyOnce)
{
    ActorAIRegistry brains;
    AIBehaviorRegistry behaviors;
    ActorRendererRegistry renderers;
    Rules_RegisterGameActorAIs(&brains, &behaviors);
    Rules_RegisterGameRenderers(&renderers);

    const char* const expectedBrains[] = {"Behavioral",        "Player",  "Projectile",  "Beam",
                                          "SimpleChasePlayer", "Monster", "PlayerClone", "PlayerAutoCoop"};
    ASSERT_EQ(brains.GetCount(), 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_STREQ(brains.GetByIndex(i)->name.CStr(), expectedBrains[i]);
    }
    // Every behaviour of the table has a class, each under its own name.
    ASSERT_EQ(behaviors.GetCount(), 39);
    std::set<std::string> names;
    for (int i = 0; i < behaviors.GetCount(); ++i)
    {
        names.insert(behaviors.GetByIndex(i)->name.CStr());
    }
    EXPECT_EQ(names.size(), 39u);
    EXPECT_STREQ(behaviors.GetByIndex(0)->name.CStr(), "AvoidFriends");
    EXPECT_STREQ(behaviors.GetByIndex(5)->name.CStr(), "Player");
    EXPECT_STREQ(behaviors.GetByIndex(38)->name.CStr(), "WhirlwindAttack");
    ASSERT_EQ(renderers.GetCount(), 4);
    EXPECT_STREQ(renderers.GetByIndex(3)->name.CStr(), "CollectibleModel");

    // A second registration (or a stand-in that already added a name) adds nothing.
    Rules_RegisterGameActorAIs(&brains, &behaviors);
    Rules_RegisterGameRenderers(&renderers);
    EXPECT_EQ(brains.GetCount(), 8);
    EXPECT_EQ(behaviors.GetCount(), 39);
    EXPECT_EQ(renderers.GetCount(), 4);
}

// The Stage screen's hooks of the game's listener: its drawn components go to the HUD, and a click on the
// level bar is the level-up command.
TEST(GameListener, StageScreenComponentsReachTheHudAndTheLevelBarLevelsUp)
{
    Actors_InstallFrameworkHooks();
    EmberlineCore::InternCommandWords();
    GameDirector& director = GameDirector::Get();
    const DirectorServices savedServices = director.Services();
    const DirectorHudHooks savedHud = director.HudHooks();
    static std::vector<std::string> calls;
    calls.clear();
    director.HudHooks().DrawStageComponent = [](UIComp* comp) { calls.push_back(comp->name.CStr()); };
    director.Services().UpdateLevelUpDisplay = [] { calls.push_back("level up"); };

    QrvEmberlineListener listener;
    UIComp place;
    place.name = "mech_place";
    listener.DrawStageScreenComponent(&place);
    listener.DrawStageScreenComponent(nullptr);
    for (const char* name : {"level_bar", "level_bar_shader", "level_up_desc", "Pause"})
    {
        UIComp comp;
        comp.name = name;
        EXPECT_FALSE(listener.OnStageScreenClick(&comp)) << "the click goes on to the screen";
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"mech_place", "level up", "level up", "level up"}));

    director.Services() = savedServices;
    director.HudHooks() = savedHud;
}

TEST(GameListener, TheActorsReadMetaPerksAndTheProfileThroughTheDirector)
{
    Rules_InstallDirector();
    const ActorRulesHooks& hooks = Actors_GetRulesHooks();
    ASSERT_NE(hooks.getMetaPerkLevel, nullptr);
    ASSERT_NE(hooks.getProfileValue, nullptr);
    // Without an active profile: no levels and no values.
    EXPECT_EQ(ActorRules_GetMetaPerkLevel("mech_armor"), 0);
    EXPECT_EQ(ActorRules_GetProfileValue("!INFO", "show_virtual_controls", "value"), nullptr);
    Actors_SetRulesHooks(nullptr);
}
