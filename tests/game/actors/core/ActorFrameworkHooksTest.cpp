/*
 * Drives the actor layer's start-up through the hook table in sequence: command words, framework
 * brains, prototype reset, then tags. The steps share process-wide state, so the test expects an
 * empty word table at the start and clears the word table and both prototype registries at the
 * end.
 */
#include <gtest/gtest.h>

#include "../ActorsTestSupport.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/core/ActorFrameworkHooks.h"
#include "actors/types/CommandWordTable.h"
#include "actors/types/TagRegistry.h"
#include "framework/FrameworkHooks.h"

namespace
{
class DeclaringBehavior : public AIBehavior
{
  public:
    DeclaringBehavior() : AIBehavior("Swing", 0) {}
    AIBehavior* Clone() const override
    {
        DeclaringBehavior* clone = new DeclaringBehavior();
        CopyBaseTo(clone);
        return clone;
    }
    // Sets the value directly, so reading back 1.5 shows that the reset hook reached this method.
    void DeclareParameters() override { parameters.SetFloat("angle", 1.5f); }
};
} // namespace

// The framework core's start-up as it reaches the actor layer through the hook table; the process-wide
// table, registries and record are used, as the program uses them.
TEST(ActorFrameworkHooksTest, StartUpThroughTheHookTable)
{
    Actors_InstallFrameworkHooks();
    EmberlineHooks& hooks = GetEmberlineHooks();
    ASSERT_NE(hooks.world.InternCommandWord, nullptr);

    // The macro turns each built-in word into a string, in list order. That order matters because
    // ids are handed out in sequence and the record's fields are checked against them.
    const char* const words[] = {
#define CV_TEST_WORD(word) #word,
        CV_BUILTIN_COMMAND_WORDS(CV_TEST_WORD)
#undef CV_TEST_WORD
    };
    ASSERT_EQ(CommandWordTable::Global().GetCount(), 0) << "nothing interned before start-up";
    for (const char* w : words)
    {
        hooks.world.InternCommandWord(w);
    }
    // Ids start at 0, so 71 for this word makes 72 the next free id, which the second "null"
    // receives below.
    EXPECT_EQ(CommandWordTable::Global().FindIndex("weapon_lock_toggle"), 71);
    EXPECT_EQ(g_commandWords.fire, 1);
    EXPECT_EQ(g_commandWords.death_slide_body_underground, 16);
    EXPECT_EQ(g_commandWords.whirlwind_attack, 67);
    EXPECT_EQ(g_commandWords.whirlwind_attack_start, 68);
    EXPECT_EQ(g_commandWords.weapon_lock_toggle, 71);
    // A second "null" is a new word and leaves the record alone.
    EXPECT_EQ(hooks.world.InternCommandWord("null"), 72);
    EXPECT_EQ(g_commandWords.null, 0);
    // Interning a known word returns its existing id and does not add an entry.
    EXPECT_EQ(hooks.world.InternCommandWord("fire"), 1);

    hooks.actors.RegisterFrameworkActorAIs();
    ActorAIRegistry& ais = ActorAIRegistry::Global();
    ASSERT_GE(ais.GetCount(), 1);
    EXPECT_STREQ(ais.GetDefault()->name.CStr(), "Null");
    EXPECT_TRUE(ais.Has("Obstacle"));
    EXPECT_FALSE(ais.Has("Behavioral")) << "the game's listener registers the game's brains";

    DeclaringBehavior* swing = new DeclaringBehavior();
    AIBehaviorRegistry::Global().Register(swing);
    hooks.actors.ResetPrototypes();
    EXPECT_EQ(swing->parameters.GetFloat("angle", 0), 1.5f);

    EXPECT_EQ(hooks.actors.FindOrRegisterTag("NULL"), 0);
    // The tag registry is shared by the process, so the exact id is left open; 0 belongs to
    // "NULL".
    int player = hooks.actors.FindOrRegisterTag("HOOK_TEST_TAG");
    EXPECT_GT(player, 0);
    EXPECT_STREQ(TagRegistry::Global().GetName((uint32_t)player), "HOOK_TEST_TAG");

    hooks.actors.ClearActorAIRegistry();
    EXPECT_EQ(ais.GetCount(), 0);
    AIBehaviorRegistry::Global().Clear();
    CommandWordTable::Global().Clear();
    // The record is separate from the word table, so clearing the table alone would leave old ids
    // in it.
    g_commandWords = CommandWords();
}
