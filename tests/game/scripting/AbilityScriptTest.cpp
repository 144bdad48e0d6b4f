// Ability definitions read from "abilities", their instances' hooks and the actors' service table.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ScriptTestSupport.h"
#include "SquirrelTestSupport.h"
#include "actors/behaviors/AIBehaviorAbility.h"
#include "actors/behaviors/BehaviorServices.h"
#include "actors/core/SOActor.h"
#include "cv/File.h"
#include "scripting/AbilityManager.h"
#include "scripting/GameScriptAPI.h"
#include "scripting/SquirrelManager.h"

using namespace scripttest;

namespace
{
class AbilityScriptTest : public ScriptFixture
{
  protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        ASSERT_TRUE(manager.Init());
        // The fixtures go to docs://abilities, listed through the docs search path.
        std::string folder = CV_ConvertStaticPathToNativeOSPath("docs://abilities").CStr();
        std::filesystem::create_directories(folder);
        for (const char* name : {"dash.nut", "refuse.nut", "broken.nut"})
        {
            std::ifstream in(std::string(CV_TEST_DATA_DIR) + "/abilities/" + name, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            std::ofstream(folder + "/" + name, std::ios::binary) << text.str();
        }
        // The search path has to be in place before Load, which finds the scripts by listing
        // "abilities" through it.
        CV_File_AddSearchPath("docs://", true);
        // Cleared before Load, not after, so the syntax error from broken.nut stays captured for
        // the definitions test. Tests that expect no reports clear again themselves.
        ClearCaptured();
        AbilityManager::Load(&manager);
    }
    void TearDown() override
    {
        // Definitions hold scripts made with this manager, so they go before Shutdown.
        AbilityManager::Clear();
        // The service tables are reached through global functions and would otherwise carry over
        // into the next test.
        Scripting_InstallAbilityServices(nullptr);
        Actors_SetBehaviorServices(nullptr);
        manager.Shutdown();
        CV_File_RemoveSearchPath("docs://");
        ScriptFixture::TearDown();
    }
    // Instances local to a test body are destroyed before TearDown shuts this manager down.
    SquirrelManager manager;
};

TEST_F(AbilityScriptTest, DefinitionsComeFromEveryListedFileBrokenOnesEmpty)
{
    const auto& all = AbilityManager::GetAbilities();
    ASSERT_EQ(all.size(), 3u) << "a file that fails to compile still gives an entry";
    Ability* dash = AbilityManager::GetAbility("dash");
    ASSERT_NE(dash, nullptr);
    EXPECT_STREQ(dash->name.CStr(), "Dash");
    EXPECT_STREQ(dash->description.CStr(), "Quick move");
    EXPECT_TRUE(dash->hidden);
    // The fixture gives this and numberOfActivations different values, 2 and 3, so swapping the
    // two keys would show.
    EXPECT_EQ(dash->activationsBeforeCooldown, 2);
    EXPECT_EQ(dash->numberOfActivations, 3);
    EXPECT_FLOAT_EQ(dash->cooldownTime, 1.5f);
    EXPECT_FLOAT_EQ(dash->activationCost, 10.0f);
    EXPECT_FLOAT_EQ(dash->costPerSecond, 4.5f);
    EXPECT_STREQ(dash->iconName.CStr(), "dash_icon");
    EXPECT_EQ(dash->activationSound, nullptr) << "no key, no sound";
    EXPECT_TRUE(dash->activationSoundName.IsEmpty());

    Ability* refuse = AbilityManager::GetAbility("refuse");
    ASSERT_NE(refuse, nullptr);
    EXPECT_FALSE(refuse->hidden) << "\"True\" is not one of the accepted texts";
    EXPECT_EQ(refuse->numberOfActivations, 0);
    // The broken entry is in the list but has no id, so a lookup by its file name finds nothing.
    EXPECT_EQ(AbilityManager::GetAbility("broken"), nullptr);
    EXPECT_EQ(AbilityManager::GetAbility(nullptr), nullptr);
    int empty = 0;
    for (Ability* ability : all)
    {
        // dash and refuse add 0 and broken adds 1, which makes the expected total of 1.
        empty += ability->id.IsEmpty() ? 1 : 0;
    }
    EXPECT_EQ(empty, 1);
    EXPECT_FALSE(Reports().empty()) << "the syntax error is reported";

    // A definition built directly from a missing file is still a usable object, with an empty id
    // and zeroed numbers.
    Ability missing("abilities/no-such.nut", &manager);
    EXPECT_TRUE(missing.id.IsEmpty());
    EXPECT_EQ(missing.cooldownTime, 0.0f);

    // Appending would give 6 entries here. The pointers fetched above are not used past this
    // point.
    AbilityManager::Load(&manager);
    EXPECT_EQ(AbilityManager::GetAbilities().size(), 3u) << "a second load replaces the definitions";
}

TEST_F(AbilityScriptTest, HiddenAcceptsExactlyOneTrueOrUpperTrue)
{
    const struct
    {
        // "True" beside "true" and "TRUE" shows that the match is on exact spellings and does not
        // ignore case.
        const char* text;
        bool hidden;
    } cases[] = {{"1", true}, {"true", true}, {"TRUE", true}, {"True", false}, {"0", false}, {"yes", false}};
    for (const auto& c : cases)
    {
        // Each round overwrites the same file, so the Ability must be built after the write to see
        // the new text.
        std::string path =
            WriteUserFile("hidden.nut", std::string("function OnMetaDataRead() { return { id = \"h\", "
                                                    "hidden = \"") +
                                            c.text + "\" }; }");
        Ability ability(path.c_str(), &manager);
        // Proves the metadata was read, so a false hidden flag cannot come from a failed load.
        EXPECT_STREQ(ability.id.CStr(), "h");
        EXPECT_EQ(ability.hidden, c.hidden) << c.text;
    }
}

TEST_F(AbilityScriptTest, InstanceHooksRunWithTheirArgumentsInSeparateVMs)
{
    ClearCaptured();
    AbilityInstance first(&manager);
    AbilityInstance second(&manager);
    // Different handles, 7 and 9, make any mixing of the two instances visible in their logs.
    ASSERT_TRUE(first.Initialize(7, "dash"));
    ASSERT_TRUE(second.Initialize(9, "dash"));
    ASSERT_NE(first.GetVM(), second.GetVM());
    first.Update(0.5f);
    EXPECT_FALSE(first.IsFinished());
    first.OnTriggerDown();
    first.OnTriggerUp();
    EXPECT_TRUE(first.IsFinished());
    // The script appends to its log on each hook, so this one string checks order, argument values
    // and types: 0.5 arrives as a float, the handle as an integer.
    EXPECT_EQ(Global(first.GetVM(), "calls"), "init 7 7 integer;update 0.5 float;down;up;");
    EXPECT_EQ(Global(second.GetVM(), "calls"), "init 9 9 integer;") << "globals do not cross";
    EXPECT_EQ(Global(first.GetVM(), "user"), "7");
    EXPECT_TRUE(Reports().empty()) << AllReports();

    first.Destroy();
    EXPECT_EQ(first.GetVM(), nullptr);
    first.Destroy(); // a second destroy finds no VM
}

TEST_F(AbilityScriptTest, RefusedUnknownAndHooklessInstances)
{
    AbilityInstance refused(&manager);
    EXPECT_FALSE(refused.Initialize(1, "refuse"));
    // A refusal by the script still leaves the definition attached, while an unknown id below
    // leaves neither definition nor VM.
    EXPECT_NE(refused.GetAbility(), nullptr);
    AbilityInstance unknown(&manager);
    EXPECT_FALSE(unknown.Initialize(1, "nothing"));
    EXPECT_EQ(unknown.GetAbility(), nullptr);
    EXPECT_EQ(unknown.GetVM(), nullptr);

    // The refusing script has no other hooks: each call is reported and the instance goes on.
    ClearCaptured();
    refused.Update(0.1f);
    EXPECT_FALSE(refused.IsFinished());
    // Update and IsFinished each miss their hook, hence at least two reports.
    EXPECT_GE(Reports().size(), 2u) << AllReports();
}

TEST_F(AbilityScriptTest, BehaviourServicesCreateOnlyAcceptedInstances)
{
    Scripting_InstallAbilityServices(&manager);
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    ASSERT_NE(services.getNumberOfAbilities, nullptr);
    // The count includes the broken entry, so valid indices run from 0 to 2. Index 3 below is the
    // first one past the end.
    EXPECT_EQ(services.getNumberOfAbilities(services.user), 3);
    BehaviorAbilityDefinition definition;
    ASSERT_TRUE(services.findAbility("dash", &definition, services.user));
    EXPECT_STREQ(definition.id, "dash");
    EXPECT_FLOAT_EQ(definition.activationCost, 10.0f);
    EXPECT_FLOAT_EQ(definition.costPerSecond, 4.5f);
    EXPECT_EQ(definition.activationsBeforeCooldown, 2);
    EXPECT_FLOAT_EQ(definition.cooldownTime, 1.5f);
    EXPECT_FALSE(services.findAbility("nothing", &definition, services.user));
    EXPECT_FALSE(services.getAbility(3, &definition, services.user));
    EXPECT_FALSE(services.getAbility(-1, &definition, services.user));
    EXPECT_EQ(services.createAbilityInstance(nullptr, "dash", services.user), nullptr) << "no actor";
}
TEST_F(AbilityScriptTest, GetAbilityInfoAnswersTheDefinitionOrNull)
{
    RegisterGameScriptAPI(&manager);
    HSQUIRRELVM vm = manager.GetMainVM();
    ClearCaptured();
    // The <- operator creates slots in the root table, where Global can read them after the string
    // has run.
    manager.ExecString(
        vm, "a <- Game_GetAbilityInfo(\"dash\");"
            "text <- a.name + \"|\" + a.icon + \"|\" + a.desc + \"|\" + a.id + \"|\" + a.charges + "
            "\"|\" + a.cooldown;"
            "missing <- Game_GetAbilityInfo(\"nothing\");");
    // The 3 shows that charges comes from numberOfActivations, not from activationsBeforeCooldown,
    // which is 2.
    EXPECT_EQ(Global(vm, "text"), "Dash|dash_icon|Quick move|dash|3|1.5");
    EXPECT_EQ(Global(vm, "missing"), "null");
    EXPECT_TRUE(Reports().empty()) << AllReports();
    // A number in place of the id string is reported, unlike an unknown string, which quietly
    // gives null.
    manager.ExecString(vm, "Game_GetAbilityInfo(4);");
    ASSERT_FALSE(Reports().empty());
    EXPECT_EQ(Reports().back().second, "sqf_GetAbilityInfo - bad id");
}
TEST_F(AbilityScriptTest, AUseTheScriptRefusesCountsNothing)
{
    // Installed before the first Activate, since the behaviour gets its instances through the
    // service table.
    Scripting_InstallAbilityServices(&manager);
    SOActor actor;
    AIBehaviorAbility behaviour;
    behaviour.Activate(&actor, "refuse");
    EXPECT_EQ(behaviour.instances.Count(), 0);
    // The counter stays at 0 as well, so a refused use does not eat into the activations allowed
    // before the cooldown.
    EXPECT_EQ(behaviour.GetActivationCounter("refuse"), 0);
    behaviour.Activate(&actor, "dash");
    ASSERT_EQ(behaviour.instances.Count(), 1);
    EXPECT_EQ(behaviour.GetActivationCounter("dash"), 1);
    behaviour.RemoveInstance(0);
    EXPECT_EQ(behaviour.instances.Count(), 0);
}
} // namespace
