// Cloning behaviours: a clone is an object of the same class with the same name, enabled flag, flags,
// parameters and own fields, for every class of the behaviour table and after a stage has run it; what
// belongs to one object only (running ability scripts, a launcher, the ready effect on the stage, pointers
// into the parameter store) is not taken over. The brains with fields of their own clone alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "BehaviorTestSupport.h"
#include "actors/behaviors/AIBehaviorAbility.h"
#include "actors/behaviors/AIBehaviorChaseTarget.h"
#include "actors/behaviors/AIBehaviorGroupSteering.h"
#include "actors/behaviors/AIBehaviorMeleeAttack.h"
#include "actors/behaviors/AIBehaviorTeleport.h"
#include "actors/behaviors/BehaviorTable.h"
#include "actors/brains/ActorAIMonster.h"
#include "actors/weapons/ActorAIBeam.h"
#include "actors/weapons/ActorAIProjectile.h"
#include "cv/TextBuffer.h"

namespace
{
using behaviortest::BehaviorFixture;

std::string SavedParameters(const AIBehavior& behavior)
{
    TextBuffer out;
    behavior.parameters.WriteXMLAttributes(&out);
    return out.CStr();
}

// The clone has the original's class, name, enabled flag, flags and parameters.
void ExpectSameBaseAndClass(const AIBehavior& original, const AIBehavior& clone, const std::string& where)
{
    EXPECT_EQ(typeid(clone), typeid(original)) << where;
    EXPECT_TRUE(clone.name.Equals(original.name.CStr())) << where;
    EXPECT_EQ(clone.enabled, original.enabled) << where;
    EXPECT_EQ(clone.flags, original.flags) << where;
    EXPECT_EQ(clone.IsShareable(), original.IsShareable()) << where;
    ASSERT_EQ(clone.parameters.GetNumberOfKeyValues(), original.parameters.GetNumberOfKeyValues()) << where;
    for (int i = 0; i < original.parameters.GetNumberOfKeyValues(); ++i)
    {
        EXPECT_STREQ(clone.parameters.GetKeyValueByIndex(i)->GetName(),
                     original.parameters.GetKeyValueByIndex(i)->GetName())
            << where;
    }
    EXPECT_EQ(SavedParameters(clone), SavedParameters(original)) << where;
}

class BehaviorCloneTest : public BehaviorFixture
{
  protected:
    void SetUp() override
    {
        BehaviorFixture::SetUp();
        // Room for an actor of every fixture type at once, and for what they spawn.
        stage.Free();
        StageObjectPool::Global()->Destroy();
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, 128);
        }
        StageObjectPool::Global()->Init();
        ASSERT_TRUE(stage.Init(8, 8, 60, 2));
    }
};
} // namespace

TEST_F(BehaviorCloneTest, EveryClassOfTheTableClonesItsBaseFieldsAndItsClass)
{
    for (const BehaviorClass& entry : Actors_BehaviorClasses())
    {
        std::unique_ptr<AIBehavior> prototype(entry.create());
        prototype->DeclareParameters();
        prototype->Reset();
        prototype->enabled = false;
        prototype->parameters.SetFloat("clone_check", 7.0f);
        std::unique_ptr<AIBehavior> clone(prototype->Clone());
        ASSERT_NE(clone, nullptr) << entry.name;
        if (std::string(entry.name) == "SeekEnemies")
        {
            // The enemy search keeps nothing of its own worth copying, and its clone starts afresh.
            EXPECT_EQ(typeid(*clone), typeid(*prototype));
            continue;
        }
        ExpectSameBaseAndClass(*prototype, *clone, entry.name);
        EXPECT_EQ(clone->parameters.GetFloat("clone_check", 0.0f), 7.0f) << entry.name;
    }
}

// An actor of every type of the test fixtures on one stage for two seconds, then a clone of each behaviour
// of each actor, after it has run.
TEST_F(BehaviorCloneTest, BehavioursThatHaveRunCloneTheirBaseFieldsAndClass)
{
    Player(100.0f, 240.0f);
    int placed = 0;
    for (const char* folder : {"behaviors", "ai", "monsters", "weapons"})
    {
        const std::filesystem::path dir = std::filesystem::path(CV_TEST_DATA_DIR) / "actors" / folder;
        for (const auto& file : std::filesystem::directory_iterator(dir))
        {
            if (file.path().extension() == ".xml" && file.path().filename() != "hero.xml")
            {
                const float x = 30.0f + 60.0f * (float)(placed % 8);
                const float y = 60.0f + 60.0f * (float)(placed / 8);
                Make((std::string("actors/") + folder + "/" + file.path().filename().string()).c_str(), x, y);
                ++placed;
            }
        }
    }
    Run(2.0f);
    std::set<std::string> reached;
    for (int i = 0; i < stage.GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
        if (actor == nullptr)
        {
            continue;
        }
        for (AIBehavior* behavior : actor->GetBehaviors())
        {
            if (behavior->name.Equals("SeekEnemies"))
            {
                continue;
            }
            std::unique_ptr<AIBehavior> clone(behavior->Clone());
            ExpectSameBaseAndClass(*behavior, *clone, behavior->name.CStr());
            reached.insert(behavior->name.CStr());
        }
    }
    // 27 of the table's classes when written; the rest have the first test only.
    EXPECT_GE(reached.size(), 27u);
}

// Own fields, configuration and runtime state alike, are copied: a chase's planned path and timers, a
// swarm's members.
TEST_F(BehaviorCloneTest, AClonesOwnFieldsAreTheOriginalsAsTheyStand)
{
    SOActor* monster = Monster(200.0f, 200.0f);
    SOActor* other = Monster(260.0f, 200.0f);
    AIBehaviorChaseTarget chase;
    chase.DeclareParameters();
    chase.Reset();
    chase.path.Add(Vector2{10.0f, 20.0f});
    chase.starting_path.Add(Vector2{30.0f, 40.0f});
    chase.next_path_time = 1234;
    chase.direct_steering[1] = 0.5f;
    chase.allow_wall_breaking = true;
    chase.last_target_position = Vector3{1.0f, 2.0f, 3.0f};
    std::unique_ptr<AIBehaviorChaseTarget> chaseClone(static_cast<AIBehaviorChaseTarget*>(chase.Clone()));
    ASSERT_EQ(chaseClone->path.Count(), 1);
    EXPECT_EQ(chaseClone->path[0].y, 20.0f);
    ASSERT_EQ(chaseClone->starting_path.Count(), 1);
    EXPECT_EQ(chaseClone->starting_path[0].x, 30.0f);
    EXPECT_EQ(chaseClone->next_path_time, 1234);
    EXPECT_EQ(chaseClone->direct_steering[1], 0.5f);
    EXPECT_TRUE(chaseClone->allow_wall_breaking);
    EXPECT_EQ(chaseClone->last_target_position.z, 3.0f);
    chaseClone->path.Add(Vector2{});
    EXPECT_EQ(chase.path.Count(), 1) << "the clone's path is its own";

    AIBehaviorSwarm swarm;
    swarm.members.Add(ActorHandle(monster));
    swarm.members.Add(ActorHandle(other));
    swarm.nextMemberTime = 99;
    swarm.steering[0] = -1.0f;
    std::unique_ptr<AIBehaviorSwarm> swarmClone(static_cast<AIBehaviorSwarm*>(swarm.Clone()));
    ASSERT_EQ(swarmClone->members.Count(), 2);
    EXPECT_EQ(swarmClone->members[1].Get(), other);
    EXPECT_EQ(swarmClone->nextMemberTime, 99);
    EXPECT_EQ(swarmClone->steering[0], -1.0f);
}

TEST_F(BehaviorCloneTest, WhatBelongsToOneObjectStaysWithIt)
{
    // The breaker's and the swing's live values point into each object's own parameter store.
    SOActor* monster = Monster(200.0f, 200.0f);
    AIBehaviorBreaker breaker;
    breaker.DeclareParameters();
    breaker.Reset();
    breaker.OnGameStart(monster);
    breaker.start_delay = 0.25f;
    ASSERT_NE(breaker.radius, nullptr);
    std::unique_ptr<AIBehaviorBreaker> breakerClone(static_cast<AIBehaviorBreaker*>(breaker.Clone()));
    EXPECT_EQ(breakerClone->radius, breakerClone->parameters.GetKeyValueFloat("radius"));
    EXPECT_EQ(breakerClone->damage_per_second,
              breakerClone->parameters.GetKeyValueFloat("damage_per_second"));
    EXPECT_NE(breakerClone->radius, breaker.radius);
    EXPECT_EQ(breakerClone->start_delay, 0.25f);
    AIBehaviorSwing swing;
    swing.DeclareParameters();
    swing.Reset();
    std::unique_ptr<AIBehaviorSwing> unbound(static_cast<AIBehaviorSwing*>(swing.Clone()));
    EXPECT_EQ(unbound->radius, nullptr) << "not bound yet: the clone is not bound either";
    swing.OnGameStart(monster);
    std::unique_ptr<AIBehaviorSwing> swingClone(static_cast<AIBehaviorSwing*>(swing.Clone()));
    ASSERT_NE(swingClone->radius, nullptr);
    EXPECT_EQ(swingClone->radius, swingClone->parameters.GetKeyValueFloat("radius"));

    // A hero's running ability and its ready effect stay with the hero; the counters and owner go along.
    BehaviorAbilityDefinition& dash = services.AddAbility("dash").definition;
    dash.activationsBeforeCooldown = 2;
    SOActor* hero = Player(100.0f, 240.0f);
    AIBehaviorAbility* ability = Find<AIBehaviorAbility>(hero, "Ability");
    ASSERT_NE(ability, nullptr);
    ability->OnGameStart(hero);
    StageMessage press = Word(g_commandWords.ranged_attack_start, false, "dash");
    press.parameter = 1;
    ability->OnMessage(hero, press);
    ability->GetActivationCounter("dash") = 1;
    ASSERT_EQ(ability->instances.Count(), 1);
    std::unique_ptr<AIBehaviorAbility> abilityClone(static_cast<AIBehaviorAbility*>(ability->Clone()));
    EXPECT_EQ(abilityClone->instances.Count(), 0);
    EXPECT_EQ(abilityClone->GetActivationCounter("dash"), 1);
    EXPECT_EQ(abilityClone->owner.Get(), ability->owner.Get());
    EXPECT_EQ(abilityClone->commandIndex, ability->commandIndex);

    SOActor* jumper = Player(300.0f, 240.0f, nullptr, "actors/behaviors/jumper.xml");
    AIBehaviorTeleport* teleport = Find<AIBehaviorTeleport>(jumper, "Teleport");
    ASSERT_NE(teleport, nullptr);
    Run(0.5f);
    teleport->charge = 4321;
    std::unique_ptr<AIBehaviorTeleport> teleportClone(static_cast<AIBehaviorTeleport*>(teleport->Clone()));
    EXPECT_EQ(teleportClone->charge, 4321);
    EXPECT_EQ(teleportClone->owner.Get(), teleport->owner.Get());
    EXPECT_FALSE(teleportClone->readyEmitter.IsSet());
}

// The projectile, beam and monster brains clone the behavioural brain's fields and their own the same way.
TEST_F(BehaviorCloneTest, TheProjectileBeamAndMonsterBrainsCloneTheirOwnFields)
{
    SOActor* monster = Monster(200.0f, 200.0f);
    ActorAIProjectile projectile;
    projectile.desired_angle = 0.5f;
    projectile.bounce_count = 2;
    projectile.pierced_actors[1] = ActorHandle(monster);
    projectile.piercedCount = 2;
    std::unique_ptr<ActorAIProjectile> projectileClone(static_cast<ActorAIProjectile*>(projectile.Clone()));
    EXPECT_EQ(typeid(*projectileClone), typeid(ActorAIProjectile));
    EXPECT_STREQ(projectileClone->name.CStr(), "Projectile");
    EXPECT_EQ(projectileClone->desired_angle, 0.5f);
    EXPECT_EQ(projectileClone->bounce_count, 2);
    EXPECT_EQ(projectileClone->pierced_actors[1].Get(), monster);
    EXPECT_EQ(projectileClone->piercedCount, 2);

    ActorAIBeam beam("TargetedBeam");
    beam.points.Add(BeamPoint{});
    beam.maxDistance = 123.0f;
    beam.lockedTarget = ActorHandle(monster);
    beam.retracting = true;
    std::unique_ptr<ActorAIBeam> beamClone(static_cast<ActorAIBeam*>(beam.Clone()));
    EXPECT_STREQ(beamClone->name.CStr(), "TargetedBeam");
    EXPECT_EQ(beamClone->GetBeamPoints().Count(), 1);
    EXPECT_EQ(beamClone->GetBeamMaxDistance(), 123.0f);
    EXPECT_EQ(beamClone->lockedTarget.Get(), monster);
    EXPECT_TRUE(beamClone->retracting);

    ActorAIMonster brain;
    brain.charge_hits.Add(ActorHandle(monster));
    brain.charging = true;
    brain.requires_line_of_sight_to_turn = false;
    brain.last_hit_animation = "hit";
    std::unique_ptr<ActorAIMonster> brainClone(static_cast<ActorAIMonster*>(brain.Clone()));
    ASSERT_EQ(brainClone->charge_hits.Count(), 1);
    EXPECT_EQ(brainClone->charge_hits[0].Get(), monster);
    EXPECT_TRUE(brainClone->charging);
    EXPECT_FALSE(brainClone->requires_line_of_sight_to_turn);
    EXPECT_TRUE(brainClone->last_hit_animation.Equals("hit"));
}
