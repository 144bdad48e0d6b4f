// The game's listener: it registers every brain, behaviour and renderer the game's content names, once.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "actors/behaviors/BehaviorTable.h"
#include "actors/brains/BrainTable.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/render/ActorRenderer.h"
#include "actors/render/RendererTable.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/ActorFrameworkHooks.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "cv/Input.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkHooks.h"
#include "framework/ProgramModule.h"
#include "rules/director/GameDirector.h"
#include "rules/director/DirectorWiring.h"
#include "rules/director/GameRegistration.h"
#include "options/GameOptions.h"
#include "rules/director/DirectorListener.h"
#include "rules/progress/ProgressHooks.h"
#include "ui/UIComp.h"

namespace
{
template <typename Registry> std::vector<std::string> RegisteredNames(const Registry& registry)
{
    std::vector<std::string> names;
    for (int i = 0; i < registry.GetCount(); ++i)
    {
        names.push_back(registry.GetByIndex(i)->name.CStr());
    }
    return names;
}

// The names of a class table's entries of the game's stage (every entry for a table without stages).
template <typename Entry> std::vector<std::string> GameNames(std::span<const Entry> table)
{
    std::vector<std::string> names;
    for (const Entry& entry : table)
    {
        if constexpr (requires { entry.stage; })
        {
            if (entry.stage != ActorClassStage::Game)
            {
                continue;
            }
        }
        names.push_back(entry.name);
    }
    return names;
}
} // namespace

TEST(GameRegistration, EveryGameClassIsRegisteredInTheTablesOrderAndOnlyOnce)
{
    ActorAIRegistry brains;
    AIBehaviorRegistry behaviors;
    ActorRendererRegistry renderers;
    Rules_RegisterGameActorAIs(&brains, &behaviors);
    Rules_RegisterGameRenderers(&renderers);

    // The game's part of each table, in its order, every class under its own name.
    const std::vector<std::string> expectedBrains = GameNames(Actors_BrainClasses());
    const std::vector<std::string> expectedBehaviors = GameNames(Actors_BehaviorClasses());
    const std::vector<std::string> expectedRenderers = GameNames(Actors_RendererClasses());
    EXPECT_EQ(RegisteredNames(brains), expectedBrains);
    EXPECT_EQ(RegisteredNames(behaviors), expectedBehaviors);
    EXPECT_EQ(RegisteredNames(renderers), expectedRenderers);
    EXPECT_FALSE(brains.Has("Null")) << "the framework's brains come from the framework's step";
    EXPECT_FALSE(renderers.Has("Default")) << "and its renderers too";
    EXPECT_EQ(std::set<std::string>(expectedBehaviors.begin(), expectedBehaviors.end()).size(),
              expectedBehaviors.size());

    // A second registration (or a stand-in that already added a name) adds nothing.
    Rules_RegisterGameActorAIs(&brains, &behaviors);
    Rules_RegisterGameRenderers(&renderers);
    EXPECT_EQ(RegisteredNames(brains), expectedBrains);
    EXPECT_EQ(RegisteredNames(behaviors), expectedBehaviors);
    EXPECT_EQ(RegisteredNames(renderers), expectedRenderers);
}

// The Stage screen's hooks of the game's listener: its drawn components go to the HUD, and a click on the
// level bar is the level-up command.
TEST(GameListener, StageScreenComponentsReachTheHudAndTheLevelBarLevelsUp)
{
    // The actor layer's hooks answer friend questions for every later test of the process: put them back.
    const EmberlineHooks savedHooks = GetEmberlineHooks();
    Actors_InstallFrameworkHooks();
    EmberlineCore::InternCommandWords();
    GameDirector& director = GameDirector::Get();
    const DirectorServices savedServices = director.Services();
    const DirectorHudHooks savedHud = director.HudHooks();
    static std::vector<std::string> calls;
    calls.clear();
    director.HudHooks().DrawStageComponent = [](UIComp* comp) { calls.push_back(comp->name.CStr()); };
    director.Services().UpdateLevelUpDisplay = [] { calls.push_back("level up"); };

    DirectorListener listener;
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
    GetEmberlineHooks() = savedHooks;
}

TEST(GameListener, TheActorsReadMetaPerksAndTheProfileThroughTheDirector)
{
    Rules_InstallDirector();
    Rules_InstallProfileValues();
    const ActorRulesHooks& hooks = Actors_GetRulesHooks();
    ASSERT_NE(hooks.getMetaPerkLevel, nullptr);
    // The profile's values come through the options layer, which the rules fill.
    ASSERT_NE(Options_ProfileValueHooks().getProfileValue, nullptr);
    ASSERT_NE(Options_ProfileValueHooks().setProfileValue, nullptr);
    // Without an active profile: no levels and no values.
    EXPECT_EQ(ActorRules_GetMetaPerkLevel("mech_armor"), 0);
    EXPECT_EQ(GameOptions::Stored(GameOption::ShowVirtualControls), nullptr);
    Actors_SetRulesHooks(nullptr);
    Options_ProfileValueHooks() = ProfileValueHooks();
}

// The game's listener by its name, and its own collision rules over the default answer.
TEST(GameListener, FlyersPassLowActorsAndFriendOrFoeActorsPassCrystals)
{
    GameDirector& director = GameDirector::Get();
    director.Initialize();
    DirectorListener listener;
    EXPECT_STREQ(listener.GetName(), "Qrv");
    auto tag = [&](SOActor* actor, int which)
    {
        ASSERT_GT(director.GetTagId(which), 0);
        actor->tags.Set((uint32_t)director.GetTagId(which));
    };
    SOActor flyer, low, crystal, walker, bullet, plain;
    tag(&flyer, TAG_FLYING);
    tag(&low, TAG_LOW_HEIGHT);
    tag(&crystal, TAG_CRYSTAL);
    walker.properties.flags = ACTOR_FLAG_FRIEND_OR_FOE;
    bullet.properties.flags = ACTOR_FLAG_FRIEND_OR_FOE | ACTOR_FLAG_PROJECTILE;
    const struct
    {
        SOActor* a;
        SOActor* b;
        bool collide;
        const char* what;
    } cases[] = {{&flyer, &low, false, "a flyer over a low actor"},
                 {&low, &flyer, false, "and the reverse"},
                 {&flyer, &plain, true, "a flyer against anything else"},
                 {&walker, &crystal, false, "friend-or-foe through a crystal"},
                 {&crystal, &walker, true, "only with the crystal second"},
                 {&bullet, &crystal, true, "a projectile does not pass"},
                 {&plain, &crystal, true, "nor an actor without friend-or-foe"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(listener.ShouldActorsCollide(c.a, c.b), c.collide) << c.what;
    }
}

// Losing the focus (flag 1) pauses the game, in developer mode too; getting it back (flag 0) does nothing.
TEST(GameListener, LosingTheFocusPausesTheGame)
{
    static std::vector<std::string> pushed;
    pushed.clear();
    EmberlineScreenHooks saved = GetEmberlineHooks().screens;
    GetEmberlineHooks().screens.PushScreen = [](const char* name, int) { pushed.push_back(name); };
    cv_program_t* program = GetProgramDescriptor();
    DirectorListener listener;
    cv_event_t event;
    memset(&event, 0, sizeof(event));
    event.type = CV_EVENT_FOCUS;
    CV_EventSet<uint8_t>(&event, CV_EVENT_AT_FLAG, 1);
    EXPECT_TRUE(listener.OnInputEvent(&event));
    EXPECT_EQ(pushed, (std::vector<std::string>{"PauseMenu"}));
    CV_EventSet<uint8_t>(&event, CV_EVENT_AT_FLAG, 0);
    EXPECT_FALSE(listener.OnInputEvent(&event));
    EXPECT_EQ(pushed.size(), 1u);
    program->parameters.developer_mode = 1;
    CV_EventSet<uint8_t>(&event, CV_EVENT_AT_FLAG, 1);
    EXPECT_TRUE(listener.OnInputEvent(&event));
    EXPECT_EQ(pushed.size(), 2u);
    // Going to the background says so by the message "SUSPENDED".
    cv_event_t suspended;
    memset(&suspended, 0, sizeof(suspended));
    suspended.type = CV_EVENT_NAMED_MESSAGE;
    CV_EventSet<const char*>(&suspended, CV_EVENT_AT_POINTER_1, "SUSPENDED");
    EXPECT_TRUE(listener.OnInputEvent(&suspended));
    EXPECT_EQ(pushed.size(), 3u);
    EXPECT_FALSE(listener.OnInputEvent(nullptr));
    program->parameters.developer_mode = 0;
    GetEmberlineHooks().screens = saved;
}
