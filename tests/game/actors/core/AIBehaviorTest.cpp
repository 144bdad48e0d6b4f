/*
 * Runs behaviour prototypes and per-actor behaviour lists against a probe that counts its calls. A
 * registry first has its prototypes declare their parameters and then resets them. Binding turns a
 * type's list into an actor's list, reusing shareable entries and cloning the rest, and releasing
 * undoes this. The list functions then pass updates, steering, messages and game start to the
 * entries, depending on the flags and the enabled state. In these cases flags value 1 lets a
 * behaviour steer, 2 lets it receive messages, 3 does both and 0 neither.
 */
#include <gtest/gtest.h>

#include <string>

#include "../ActorsTestSupport.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/AIParameters.h"
#include "cv/DataManager.h"
#include "world/StageMessage.h"

namespace
{
// Records what reaches it; steers by a fixed vector.
class ProbeBehavior : public AIBehavior
{
  public:
    ProbeBehavior(const char* name, uint32_t flags, bool shareable, Vector3 steering = Vector3())
        : AIBehavior(name, flags), shareable(shareable), steering(steering)
    {
    }
    bool IsShareable() const override { return shareable; }
    AIBehavior* Clone() const override
    {
        // The clone is built afresh, so its counters start at 0 instead of continuing the
        // source's. CopyBaseTo brings over the base state, such as the enabled switch and the
        // current parameter values with their marks.
        ProbeBehavior* clone = new ProbeBehavior(name.CStr(), flags, shareable, steering);
        CopyBaseTo(clone);
        return clone;
    }
    void DeclareParameters() override
    {
        DeclareParameterFloat(&parameters, "range", 250.0f);
        DeclareParameterInteger(&parameters, "ranged_command_index", 0);
        DeclareParameterBoolean(&parameters, "loop", true);
        DeclareParameterString(&parameters, "effect", "effects/hit.xml");
        DeclareParameterActorType(&parameters, "projectile", nullptr);
        // Holds true if no Reset has run yet, which lets a test check the order of the two calls
        // afterwards. A later declaration after a Reset would turn it back to false.
        declaredBeforeReset = resets == 0;
    }
    void Reset() override { resets++; }
    void OnGameStart(SOActor*) override { gameStarts++; }
    Vector3 GetSteering(SOActor*) override
    {
        steered++;
        return steering;
    }
    void Update(SOActor*, float dt) override
    {
        updates++;
        lastDt = dt;
    }
    void OnMessage(SOActor*, const StageMessage& message) override { messages.push_back(message.command); }

    bool shareable;
    Vector3 steering;
    bool declaredBeforeReset = false;
    int resets = 0, gameStarts = 0, steered = 0, updates = 0;
    float lastDt = 0;
    std::vector<int> messages;
};

StageMessage Message(uint16_t command)
{
    StageMessage m;
    m.command = command;
    return m;
}
} // namespace

TEST(AIBehaviorRegistryTest, LookupAndStartUp)
{
    AIBehaviorRegistry registry;
    // The pointer is kept so the test can read the probe's counters after start-up and compare
    // identity with what Find returns.
    ProbeBehavior* chase = new ProbeBehavior("ChaseTarget", 3, false);
    registry.Register(chase);
    registry.Register(new ProbeBehavior("ExplodeOnDeath", 2, true));
    registry.InitializePrototypes();
    EXPECT_TRUE(chase->declaredBeforeReset);
    EXPECT_EQ(chase->resets, 1);

    ActorMessages messages;
    EXPECT_EQ(registry.Find("ChaseTarget"), chase);
    // Lookup is case-sensitive: a different spelling yields null plus a message, not the nearest
    // match.
    EXPECT_EQ(registry.Find("chasetarget"), nullptr);
    EXPECT_EQ(registry.Find(nullptr), nullptr);
    EXPECT_TRUE(messages.Has("Unknown SOActor AI Behavior 'chasetarget'.", 1)) << messages.All();
    EXPECT_TRUE(messages.Has("Unknown SOActor AI Behavior '(null)'.", 1)) << "a null name is reported too";
    EXPECT_EQ(registry.GetByIndex(1)->name, "ExplodeOnDeath");
}

TEST(AIBehaviorTest, DeclaredParametersAreMarkedAndWritten)
{
    ProbeBehavior b("ProjectileWeapon", 2, false);
    b.DeclareParameters();
    b.parameters.SetFloat("scratch", 1.0f); // not declared: not written
    // Five declared values plus "scratch" make six. This is an ASSERT because the loop below
    // indexes into the values.
    ASSERT_EQ(b.parameters.GetNumberOfKeyValues(), 6);
    // Indexes 0 to 4 are the declared values, since "scratch" was added after them.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(b.parameters.GetKeyValueByIndex(i)->HasFlag(KEY_VALUE_FLAG_PERSISTENT)) << i;
    }
    EXPECT_EQ(b.parameters.GetFloat("range", 0), 250.0f);
    EXPECT_STREQ(b.parameters.GetString("effect", nullptr), "effects/hit.xml");

    DMDatabase db;
    DMArray* array = db.CreateArray("AI_BEHAVIORS");
    b.parameters.WriteToArray(array);
    // Five of the six values are written: the persistent mark decides, not mere presence in the
    // set.
    EXPECT_EQ(array->GetNumberOfNodes(), 5);
    EXPECT_EQ(array->GetNode("scratch"), nullptr);
    EXPECT_STREQ(array->GetNodeValue("range", "type"), "FLOAT");

    // Values from a type file update the declared ones in place and stay marked.
    DMArray* fromFile = db.CreateArray("IN");
    fromFile->SetNodeValue("range", "type", "FLOAT");
    // Values arrive as text, and the type node says how to read them: "80" becomes 80.0f and
    // replaces the default of 250.
    fromFile->SetNodeValue("range", "value", "80");
    b.parameters.ReadFromArray(fromFile);
    EXPECT_EQ(b.parameters.GetFloat("range", 0), 80.0f);
    EXPECT_TRUE(b.parameters.GetKeyValueFloat("range")->HasFlag(KEY_VALUE_FLAG_PERSISTENT));

    // Both the switch and the range now differ from a new probe's state, so the clone can match
    // only if the current state is copied. A clone that merely declared its defaults would hold
    // 250, not 80.
    b.enabled = false;
    AIBehavior* clone = b.Clone();
    EXPECT_FALSE(clone->enabled);
    EXPECT_EQ(clone->flags, 2u);
    EXPECT_EQ(clone->parameters.GetFloat("range", 0), 80.0f);
    EXPECT_TRUE(clone->parameters.GetKeyValueFloat("range")->HasFlag(KEY_VALUE_FLAG_PERSISTENT));
    delete clone;
}

TEST(AIBehaviorListTest, TwoActorsShareOnlyShareableBehaviours)
{
    Array<AIBehavior*> typeList;
    // The prototypes live on the stack, so releasing an actor's list must not delete an entry it
    // shares with the type.
    ProbeBehavior explode("ExplodeOnDeath", 2, true);
    ProbeBehavior chase("ChaseTarget", 3, false);
    typeList.Add(&explode);
    typeList.Add(&chase);

    Array<AIBehavior*> a, b;
    AIBehaviorList_Bind(typeList, &a);
    AIBehaviorList_Bind(typeList, &b);
    ASSERT_EQ(a.Count(), 2);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(a[0], &explode);
    EXPECT_EQ(b[0], &explode);
    // Entry order is kept: index 1 is the chase entry in both lists, but each actor holds its own
    // copy.
    EXPECT_NE(a[1], &chase);
    EXPECT_NE(b[1], &chase);
    EXPECT_NE(a[1], b[1]);
    // The clone's count starts at 0, so 1 means that binding reset it exactly once. The cast holds
    // because the probe's Clone creates a ProbeBehavior.
    EXPECT_EQ(((ProbeBehavior*)a[1])->resets, 1) << "per-actor clones are Reset";
    AIBehaviorList_Release(&a);
    AIBehaviorList_Release(&b);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(explode.resets, 0) << "the shared object stays with the type";
}

TEST(AIBehaviorListTest, FlagsAndEnabledDecideWhatRuns)
{
    // Swing and melee carry large steering vectors on purpose: if either were added, movement
    // would show 5 or 9 instead of chase's 0.25.
    ProbeBehavior swing("Swing", 0, false, Vector3{5, 0, 0});
    ProbeBehavior chase("ChaseTarget", 3, false, Vector3{0, 0.25f, 0});
    ProbeBehavior melee("MeleeAttack", 2, false, Vector3{9, 9, 9});
    Array<AIBehavior*> list;
    list.Add(&swing);
    list.Add(&chase);
    list.Add(&melee);

    // Starts at a nonzero value so that leftovers from an earlier frame would be noticed.
    Vector3 movement{7, 7, 7};
    // A null actor is enough here because the probe's overrides ignore that argument.
    AIBehaviorList_Update(list, nullptr, 0.05f, &movement);
    EXPECT_EQ(swing.updates, 1);
    EXPECT_EQ(swing.steered, 0) << "flags 0 never steer";
    EXPECT_EQ(melee.steered, 0);
    EXPECT_EQ(movement.x, 0.0f);
    EXPECT_EQ(movement.y, 0.25f) << "movement is zeroed first, short steering is kept";
    EXPECT_EQ(movement.z, 0.0f);
    EXPECT_EQ(chase.lastDt, 0.05f);

    AIBehaviorList_DeliverMessage(list, nullptr, Message(4));
    EXPECT_TRUE(swing.messages.empty());
    EXPECT_EQ(chase.messages, std::vector<int>{4});
    EXPECT_EQ(melee.messages, std::vector<int>{4});

    // The result tells whether the name matched: 1 for the single chase entry, 0 for a name not in
    // the list.
    EXPECT_EQ(AIBehaviorList_SetEnabled(list, "ChaseTarget", false), 1);
    EXPECT_EQ(AIBehaviorList_SetEnabled(list, "Unknown", false), 0);
    AIBehaviorList_Update(list, nullptr, 0.05f, &movement);
    AIBehaviorList_DeliverMessage(list, nullptr, Message(5));
    // The counts stay at 1 from the first pass: a disabled behaviour gets no update, steering call
    // or message.
    EXPECT_EQ(chase.updates, 1);
    EXPECT_EQ(chase.steered, 1);
    EXPECT_EQ(chase.messages.size(), 1u);
    // With chase disabled nothing steers, yet movement is still cleared, so the earlier 0.25 does
    // not linger.
    EXPECT_EQ(movement.y, 0.0f);

    AIBehaviorList_GameStart(list, nullptr);
    EXPECT_EQ(chase.gameStarts, 1) << "game start reaches disabled behaviours too";
    EXPECT_EQ(swing.gameStarts, 1);
}

TEST(AIBehaviorListTest, SteeringLongerThanOneIsScaledToOne)
{
    ProbeBehavior a("A", 1, false, Vector3{1, 0, 0});
    ProbeBehavior b("B", 1, false, Vector3{1, 0, 0});
    ProbeBehavior c("C", 1, false, Vector3{0, 3, 4});
    Array<AIBehavior*> list;
    list.Add(&a);
    list.Add(&b);
    Vector3 movement;
    AIBehaviorList_Update(list, nullptr, 0.1f, &movement);
    // The two vectors add up to (2, 0, 0), and the length of 2 is brought down to 1.
    EXPECT_EQ(movement.x, 1.0f);
    EXPECT_EQ(movement.y, 0.0f);

    Array<AIBehavior*> three;
    three.Add(&c);
    AIBehaviorList_Update(three, nullptr, 0.1f, &movement);
    // (0, 3, 4) has length 5, so it becomes (0, 0.6, 0.8). The direction is kept, where limiting
    // each axis separately would give (0, 1, 1).
    EXPECT_FLOAT_EQ(movement.y, 0.6f);
    EXPECT_FLOAT_EQ(movement.z, 0.8f);
}
