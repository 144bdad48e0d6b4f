// The actors' class tables: every entry makes its class under its own name, names are unique, and each
// stage registers its part of a table in the table's order.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "ActorsTestSupport.h"
#include "actors/behaviors/BehaviorTable.h"
#include "actors/brains/BrainTable.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/render/ActorAnimationController.h"
#include "actors/render/ActorRenderer.h"
#include "actors/render/AnimationControllerTable.h"
#include "actors/render/RendererTable.h"
#include "cv/Core.h"

namespace
{
// Copies the names into std::string, in table order. Comparing two such vectors then checks text,
// order and length at once, where comparing the raw name pointers would compare addresses.
template <typename Entry> std::vector<std::string> Names(std::span<const Entry> table)
{
    std::vector<std::string> names;
    for (const Entry& entry : table)
    {
        names.push_back(entry.name);
    }
    return names;
}

// Keeps the table's relative order while dropping the other stage's entries, so the result is the
// exact list a registry should hold after that one stage has registered.
template <typename Entry>
std::vector<std::string> NamesOfStage(std::span<const Entry> table, ActorClassStage stage)
{
    std::vector<std::string> names;
    for (const Entry& entry : table)
    {
        if (entry.stage == stage)
        {
            names.push_back(entry.name);
        }
    }
    return names;
}

// Works with any registry that has GetCount and GetByIndex. Index order is the order of
// registration, which is what the order checks below rely on.
template <typename Registry> std::vector<std::string> RegisteredNames(const Registry& registry)
{
    std::vector<std::string> names;
    for (int i = 0; i < registry.GetCount(); ++i)
    {
        names.push_back(registry.GetByIndex(i)->name.CStr());
    }
    return names;
}

// A set drops repeats, so a table holding one name twice gives a set one smaller than the vector
// and the sizes differ. The table argument is just a label for the failure text.
void ExpectUnique(const std::vector<std::string>& names, const char* table)
{
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << table;
    for (const std::string& name : names)
    {
        EXPECT_FALSE(name.empty()) << table;
    }
}
} // namespace

// The uniqueness checks come first because creation goes by name: with a repeated name the loops
// below could not tell which of the two entries had made the object.
TEST(ClassTables, EveryEntryMakesItsClassUnderItsOwnName)
{
    ExpectUnique(Names(Actors_BehaviorClasses()), "behaviours");
    ExpectUnique(Names(Actors_BrainClasses()), "brains");
    ExpectUnique(Names(Actors_RendererClasses()), "renderers");
    ExpectUnique(Names(Actors_AnimationControllerClasses()), "animation controllers");

    for (const BehaviorClass& entry : Actors_BehaviorClasses())
    {
        // The caller owns what the factory returns, so it goes straight into a unique_ptr and is
        // freed even when an ASSERT leaves the test early.
        std::unique_ptr<AIBehavior> made(Actors_CreateBehavior(entry.name));
        ASSERT_NE(made, nullptr) << entry.name;
        EXPECT_STREQ(made->name.CStr(), entry.name);
        // A clone has to carry the name and the flags along; one that fell back to default values
        // for either would fail here.
        std::unique_ptr<AIBehavior> clone(made->Clone());
        ASSERT_NE(clone, nullptr) << entry.name;
        EXPECT_STREQ(clone->name.CStr(), entry.name);
        EXPECT_EQ(clone->flags, made->flags) << entry.name;
    }
    for (const BrainClass& entry : Actors_BrainClasses())
    {
        std::unique_ptr<ActorAI> made(Actors_CreateBrain(entry.name));
        // A null factory is allowed in the brain table. The entry is skipped before the null check
        // on the object, since without a factory there may be nothing to look at.
        if (entry.create == nullptr)
        {
            continue; // made by a layer above once it sets the factory
        }
        ASSERT_NE(made, nullptr) << entry.name;
        EXPECT_STREQ(made->name.CStr(), entry.name);
    }
    for (const RendererClass& entry : Actors_RendererClasses())
    {
        // Renderers are made from name and kind together, so the kind has to come back unchanged
        // as well.
        std::unique_ptr<ActorRenderer> made(ActorRenderer_CreateFrameworkRenderer(entry.name, entry.kind));
        ASSERT_NE(made, nullptr) << entry.name;
        EXPECT_STREQ(made->name.CStr(), entry.name);
        EXPECT_EQ(made->kind, entry.kind) << entry.name;
    }
    for (const AnimationControllerClass& entry : Actors_AnimationControllerClasses())
    {
        std::unique_ptr<ActorAnimationController> made(ActorAnimationController_Create(entry.name));
        ASSERT_NE(made, nullptr) << entry.name;
        EXPECT_STREQ(made->name.CStr(), entry.name);
        // typeid on the dereferenced pointer gives the class of the object itself, so this fails
        // if the factory answers a table name with the plain base class.
        EXPECT_NE(typeid(*made), typeid(ActorAnimationController)) << entry.name << " has a class of its own";
    }

    // The table spelling is "SeekEnemies", so a lookup that ignored case would find it and fail
    // here.
    EXPECT_EQ(Actors_CreateBehavior("seekenemies"), nullptr) << "names are exact";
    EXPECT_EQ(Actors_CreateBehavior(nullptr), nullptr);
    // "Nul" is the start of "Null", so a lookup by prefix would fail here.
    EXPECT_EQ(Actors_CreateBrain("Nul"), nullptr);
    // A name the renderer table does not hold draws as the base does, with the name and kind asked for.
    std::unique_ptr<ActorRenderer> other(
        ActorRenderer_CreateFrameworkRenderer("Sprite", ACTOR_RENDERER_KIND_BITMAP));
    EXPECT_STREQ(other->name.CStr(), "Sprite");
    EXPECT_EQ(other->kind, ACTOR_RENDERER_KIND_BITMAP);
    // Equality of typeid asks for exactly the base class; a dynamic_cast would let a derived
    // renderer pass too.
    EXPECT_EQ(typeid(*other), typeid(ActorRenderer));
}

// The framework's step registers its part first, so that the fallbacks ("Null", "Default") are the first
// of their registries; the game's part follows; a name already registered is not added again.
TEST(ClassTables, EachStageRegistersItsPartInTheTablesOrder)
{
    // Has to exist before the brains are registered, because the error looked for below is
    // reported during that call.
    ActorMessages messages;
    // Local registries start empty, so their contents and order come from the calls in this test
    // alone and not from what the global registries hold.
    ActorAIRegistry brains;
    ActorRendererRegistry renderers;
    ActorAnimationControllerRegistry controllers;
    Actors_RegisterBrains(&brains, ActorClassStage::Framework);
    Actors_RegisterRenderers(&renderers, ActorClassStage::Framework);
    // Controllers take no stage: one call registers the whole table, and the result is compared
    // with all its names.
    Actors_RegisterAnimationControllers(&controllers);
    EXPECT_STREQ(brains.GetDefault()->name.CStr(), "Null");
    EXPECT_STREQ(renderers.GetDefault()->name.CStr(), "Default");
    EXPECT_EQ(RegisteredNames(controllers), Names(Actors_AnimationControllerClasses()));

    // The benchmark brain's factory is set by the developer tools; without it the name is reported.
    std::vector<std::string> frameworkBrains =
        NamesOfStage(Actors_BrainClasses(), ActorClassStage::Framework);
    // The entry without a factory is reported instead of registered, so it is taken out of the
    // expected list. The order of the remaining names stays as it was.
    std::erase(frameworkBrains, "PerformanceTestRunner");
    EXPECT_EQ(RegisteredNames(brains), frameworkBrains);
    EXPECT_TRUE(
        messages.Has("Actors: this build has no AI 'PerformanceTestRunner'; actor types naming it get "
                     "\"Null\".",
                     CV_LOG_ERROR))
        << messages.All();
    EXPECT_EQ(RegisteredNames(renderers), NamesOfStage(Actors_RendererClasses(), ActorClassStage::Framework));

    Actors_RegisterBrains(&brains, ActorClassStage::Game);
    Actors_RegisterRenderers(&renderers, ActorClassStage::Game);
    // The repeated call must add nothing; a second copy of a name would make the list compared
    // below longer than the table.
    Actors_RegisterRenderers(&renderers, ActorClassStage::Game);
    // The expected list is joined from the two stages instead of read from the whole table, since
    // the table still names the brain that was not registered.
    std::vector<std::string> allBrains = frameworkBrains;
    for (const std::string& name : NamesOfStage(Actors_BrainClasses(), ActorClassStage::Game))
    {
        allBrains.push_back(name);
    }
    EXPECT_EQ(RegisteredNames(brains), allBrains);
    // This also fixes the layout of the table: framework entries have to stand before game
    // entries, or registering in two steps would give another order.
    EXPECT_EQ(RegisteredNames(renderers), Names(Actors_RendererClasses()));

    AIBehaviorRegistry behaviors;
    Actors_RegisterBehaviors(&behaviors);
    // Behaviours have no stage either, and registering them twice must leave one entry per name.
    Actors_RegisterBehaviors(&behaviors);
    EXPECT_EQ(RegisteredNames(behaviors), Names(Actors_BehaviorClasses()));
}
