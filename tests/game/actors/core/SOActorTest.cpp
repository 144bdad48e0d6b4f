/*
 * Drives pooled actors through their whole life on a test stage: creation from a type, message
 * handling, visual updates, death, release and reuse of the pool slot. Actors are made through the
 * fixture, commands are queued by the stage and handled when ProcessMessages runs, and a test
 * brain and a counting renderer record what reached them. Free counts of the pool and handles that
 * stop resolving serve as the proof that an object was released exactly once. Further tests cover
 * the actor cast, sphere merging, the services used for stage files, decals and props. Types,
 * listeners and hooks outlive a single actor, so tests that alter them by hand often have to put
 * them back.
 */
#include <gtest/gtest.h>

#include "../ActorTypeTestSupport.h"
#include "actors/core/ActorDeath.h"
#include "actors/core/ActorFrameworkListener.h"
#include "actors/types/ActorFlags.h"
#include "cv/Bitmap.h"
#include "content/ParticleSystem.h"
#include "content/Skeleton.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "world/SOLight.h"
#include "world/SOParticleEmitter.h"
#include "world/StageLog.h"

using namespace actortest;

namespace
{
const char* kSpider = "actors/test/big-spider.xml";
const char* kCrate = "actors/test/crate.xml";
} // namespace

class SOActorTest : public ActorStageFixture
{
  protected:
    // A type whose renderer is the counting one.
    ActorType* CountingType()
    {
        ActorType* type = Load(kSpider);
        // This has to happen before the type's first Create, because the renderer is attached
        // during creation; set later, the attach would not be counted.
        type->renderer = renderer;
        return type;
    }
};

TEST_F(SOActorTest, ActorsTakeTheirTypeWhenPlaced)
{
    ActorType* type = Load(kSpider);
    // The last argument asks for a PERMANENT actor, as one placed in a stage would be. Such an
    // actor skips the birth state and can be saved; the one made below without it starts in
    // ACTOR_LIFE_BIRTH and is not serializable.
    SOActor* placed = Create(type, Vector3{100, 50, 0}, true);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetActorType(), type);
    EXPECT_EQ(placed->lifeState, ACTOR_LIFE_ALIVE) << "placed with PERMANENT: alive at once";
    EXPECT_EQ(placed->GetFlags(),
              (uint32_t)(ACTOR_FLAG_PERMANENT | ACTOR_FLAG_SOLID | ACTOR_FLAG_FRIEND_OR_FOE));
    EXPECT_EQ(placed->GetHitPoints(), 250.0f);
    EXPECT_TRUE(TagSet::FromStageObjectTags(placed->tags).TestByName("MONSTER"));
    EXPECT_EQ(placed->renderScale, 2.0f);
    ASSERT_NE(placed->properties.customKeyValues, nullptr);
    EXPECT_NE(placed->properties.customKeyValues, type->properties.customKeyValues) << "a copy of its own";
    EXPECT_TRUE(placed->IsSerializable());

    SOActor* spawned = Create(type);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->lifeState, ACTOR_LIFE_BIRTH);
    EXPECT_TRUE(spawned->IsAwake()) << "actors made during play start awake";
    EXPECT_FALSE(spawned->IsSerializable()) << "not PERMANENT";

    // A brain that is not shareable: a clone per actor after Reset; behaviours likewise.
    EXPECT_NE(placed->ai, type->ai);
    EXPECT_NE(placed->ai, spawned->ai);
    // One reset shows that the clone was reset once during creation.
    EXPECT_EQ(static_cast<TestBrain*>(placed->ai)->resets, 1);
    EXPECT_EQ(static_cast<TestBrain*>(placed->ai)->setupScale, 1.0f);
    ASSERT_EQ(placed->GetBehaviors().Count(), 1);
    EXPECT_NE(placed->GetBehaviors()[0], type->properties.behaviors[0]);
    EXPECT_EQ(placed->GetBehaviors()[0]->parameters.GetFloat("speed", 0.0f), 3.5f);

    // Bounds: the collider's cylinder at the actor, grown by the renderer's sphere.
    EXPECT_EQ(placed->colliderBounds.radius_xy, 30.0f);
    EXPECT_EQ(placed->colliderBounds.centre.x, 100.0f);
    // Merging in the renderer's sphere can only enlarge the bounds, so these are checked as limits
    // and not as exact values. The box must reach at least to 100 - 30 = 70 on the left.
    EXPECT_GE(placed->bounds.radius, placed->colliderBounds.radius);
    EXPECT_LE(placed->bounds.boxMin.x, 100.0f - 30.0f);
}

TEST_F(SOActorTest, ShareableBrainsAreShared)
{
    ActorType* type = Load(kCrate);
    ASSERT_STREQ(type->ai->name.CStr(), "Null");
    SOActor* a = Create(type);
    SOActor* b = Create(type);
    EXPECT_EQ(a->ai, type->ai);
    EXPECT_EQ(b->ai, type->ai);
    stage.DeleteStageObject(a);
    // Both this line and the next depend on the shared brain still existing. If deleting the first
    // actor also freed its brain, the second actor and the type would be left with a dangling
    // pointer.
    EXPECT_EQ(b->ai, type->ai) << "releasing one actor leaves the shared brain alone";
    EXPECT_EQ(type->ai->name.Equals("Null"), true);
}

TEST_F(SOActorTest, MessagesReachTheBrainAndTheRendererInOrder)
{
    ActorType* type = CountingType();
    SOActor* actor = Create(type);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(renderer->attached, 1);
    uint16_t first = CommandWordTable::Global().Intern("test_first");
    uint16_t second = CommandWordTable::Global().Intern("test_second");
    stage.SendCommand(actor, first);
    stage.SendCommand(actor, second);
    // Sending only queues: both words wait here until ProcessMessages hands them out, first in,
    // first out, and then the queue is empty.
    EXPECT_EQ(actor->GetNumberOfQueuedMessages(), 2);
    actor->ProcessMessages();
    TestBrain* brain = static_cast<TestBrain*>(actor->ai);
    EXPECT_EQ(brain->received, (std::vector<uint16_t>{first, second}));
    EXPECT_EQ(renderer->messages, (std::vector<uint16_t>{first, second}));
    EXPECT_EQ(actor->GetNumberOfQueuedMessages(), 0);
}

// A handler that sends its own word to its own actor cannot hold the frame: the pass stops at its cap, says
// so, and the rest waits for the next pass.
TEST_F(SOActorTest, AHandlerSendingToItselfIsCutPerPass)
{
    ActorType* type = CountingType();
    uint16_t echo = CommandWordTable::Global().Intern("test_echo");
    // Set on the type's brain before Create, so that the actor's clone carries it from the start.
    // Once the clone exists, changes must go to the clone itself, as is done further down.
    static_cast<TestBrain*>(type->ai)->echoCommand = echo;
    SOActor* actor = Create(type);
    ASSERT_NE(actor, nullptr);
    TestBrain* brain = static_cast<TestBrain*>(actor->ai);
    ActorMessages messages;
    stage.SendCommand(actor, echo);
    actor->ProcessMessages();
    // Handling one echo queues the next, so the queue never runs dry by itself. After 1024 handled
    // messages the last one has left exactly one successor waiting; the second pass takes that one
    // and 1023 more, which makes 2048.
    EXPECT_EQ(brain->received.size(), 1024u);
    EXPECT_EQ(actor->GetNumberOfQueuedMessages(), 1);
    EXPECT_EQ(messages.Count("handled 1024 messages in one pass; 1 more wait for the next pass."), 1)
        << messages.All();
    actor->ProcessMessages();
    EXPECT_EQ(brain->received.size(), 2048u);
    EXPECT_EQ(actor->GetNumberOfQueuedMessages(), 1);

    // Ordinary chains still finish in the same pass.
    brain->echoCommand = 0;
    // With the echo switched off, the one waiting word is handled without queueing another, so the
    // count drops from 1 to 0.
    actor->ProcessMessages();
    EXPECT_EQ(actor->GetNumberOfQueuedMessages(), 0);
}

TEST_F(SOActorTest, AnActorReleasedByItsBrainHandlesNothingMore)
{
    ActorType* type = CountingType();
    uint16_t quit = CommandWordTable::Global().Intern("test_quit");
    uint16_t later = CommandWordTable::Global().Intern("test_later");
    // The clone takes this setting over from the type's brain, so the actor's own brain releases
    // the actor in the middle of a message pass.
    static_cast<TestBrain*>(type->ai)->releaseOnCommand = quit;
    SOActor* actor = Create(type);
    ASSERT_NE(actor, nullptr);
    ActorHandle handle(actor);
    ASSERT_EQ(handle.Get<SOActor>(), actor);
    // Counted after the actor was created, so its release must show up as exactly one more free
    // slot.
    int freeBefore = StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR);
    stage.SendCommand(actor, quit);
    stage.SendCommand(actor, later);
    actor->ProcessMessages();
    // A message goes to the brain before the renderer. The brain releases the actor on the first
    // word, so neither that word nor the one queued behind it may be passed on; the pass has to
    // notice the release and stop.
    EXPECT_TRUE(renderer->messages.empty()) << "nothing after the release reaches the renderer";
    EXPECT_EQ(handle.Get<SOActor>(), nullptr) << "the handle is stale";
    EXPECT_EQ(StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR), freeBefore + 1);
    EXPECT_EQ(static_cast<TestBrain*>(type->ai)->released, 1) << "the type's brain hears of the release";
    // The raw pointer can still be read because the object went back to the pool and its memory
    // was not freed. These checks make sure the slot keeps no type, brain, behaviours or children
    // for its next user.
    EXPECT_EQ(actor->GetActorType(), nullptr);
    EXPECT_EQ(actor->ai, nullptr);
    EXPECT_EQ(actor->GetBehaviors().Count(), 0);
    EXPECT_EQ(actor->GetNumberOfChildActors(), 0);
    EXPECT_EQ(renderer->detached, 1);
}

TEST_F(SOActorTest, VisualUpdatesKeepTheActorAwakeAndReachTheRenderer)
{
    SOActor* actor = Create(CountingType());
    stage.AdvanceClock(2.0f);
    actor->timeScale = 0.5f;
    actor->UpdateVisuals(0.1f);
    // The clock advances in seconds while awakeUntil holds whole milliseconds of stage time. A
    // visual update moves it up to the present.
    EXPECT_EQ(actor->awakeUntil, (int32_t)stage.GetTime());
    ASSERT_EQ(renderer->updates.size(), 1u);
    // The renderer gets time scaled by the actor: 0.1 * 0.5 = 0.05.
    EXPECT_FLOAT_EQ(renderer->updates[0], 0.05f);

    actor->WakeUpFor(1.5f);
    // 1.5 seconds become 1500 on top of the current stage time.
    EXPECT_EQ(actor->awakeUntil, (int32_t)stage.GetTime() + 1500);
    actor->SetAwake(0);
    EXPECT_FALSE(actor->IsAwake());
    EXPECT_EQ(actor->awakeUntil, 0);

    actor->AddVelocity(Vector3{1, 2, 3});
    actor->AddVelocity(Vector3{1, 0, 0});
    // Velocities add up instead of replacing each other: x is 1 + 1 = 2, while z keeps the 3 of
    // the first call.
    EXPECT_EQ(actor->velocity.x, 2.0f);
    EXPECT_EQ(actor->velocity.z, 3.0f);

    actor->lightingDirty = true;
    actor->PrepareDraw();
    EXPECT_FALSE(actor->lightingDirty);
    EXPECT_GE(renderer->lightings, 2) << "once at creation, once before drawing";
}

TEST_F(SOActorTest, OnlyVisibleInEditorActorsAreDrawnOnlyThere)
{
    struct DrawCounter : public ActorRenderer
    {
        DrawCounter() : ActorRenderer("Draws", ACTOR_RENDERER_KIND_DEFAULT) {}
        void Draw(SOActor*, StageRenderContext*) override { ++draws; }
        int draws = 0;
    } drawer;
    ActorType* type = Load(kCrate);
    SOActor* actor = Create(type);
    actor->properties.flags |= ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR;
    // Swapped in after Create, so the actor was set up with the type's own renderer and drawer
    // sees nothing but the Draw calls made here.
    type->renderer = &drawer;
    actor->Draw(nullptr);
    // The flag suppresses the call to the renderer altogether while the stage is not being edited;
    // the same call with editing on gets through once.
    EXPECT_EQ(drawer.draws, 0);
    stage.editing = true;
    actor->Draw(nullptr);
    EXPECT_EQ(drawer.draws, 1);
    stage.editing = false;
    // The drawer is a local object, so the type must not keep a pointer to it. Clearing it before
    // the delete also keeps the actor's release from calling into it.
    type->renderer = nullptr;
    stage.DeleteStageObject(actor);
}

// Keeps the actors it is told about as raw pointers, in the order of the calls. They are good for
// comparison only, since an actor may have gone back to the pool by the time the lists are read.
class RecordingListener : public EmberlineListener
{
  public:
    const char* GetName() override { return "ActorTest"; }
    void OnActorCreated(SOActor* actor) override { created.push_back(actor); }
    void OnActorKilled(SOActor* actor) override { killed.push_back(actor); }
    std::vector<SOActor*> created;
    std::vector<SOActor*> killed;
};

TEST_F(SOActorTest, DeathRunsToTheReleaseAndTheListenerHearsOfIt)
{
    // The core owns its listeners and keeps the first as the active one.
    static RecordingListener* listener = nullptr;
    // The static pointer makes sure that a repeated run in the same process reuses the registered
    // listener. A second one would not become the active listener, and the assertion below would
    // fail.
    if (listener == nullptr)
    {
        listener = new RecordingListener();
        GetEmberlineCore().AddListener(listener);
    }
    // The listener survives from run to run, so pointers recorded by an earlier run have to go
    // before anything is compared.
    listener->created.clear();
    listener->killed.clear();
    ASSERT_EQ(GetEmberlineCore().GetActiveListener(), listener);
    Actors_InstallStageListener();

    ActorType* type = CountingType();
    SOActor* actor = Create(type, Vector3{10, 10, 0}, true);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(listener->created, (std::vector<SOActor*>{actor}));
    ActorHandle handle(actor);
    TestBrain* brain = static_cast<TestBrain*>(actor->ai);

    // "self_destruct" through the base brain kills.
    stage.SendCommand(actor, g_commandWords.self_destruct);
    actor->ProcessMessages();
    EXPECT_TRUE(actor->IsDying());
    EXPECT_EQ(actor->GetHitPoints(), 0.0f);
    EXPECT_EQ(brain->startDying, 1);
    EXPECT_EQ(listener->killed, (std::vector<SOActor*>{actor}));
    EXPECT_FALSE(actor->IsSerializable()) << "a dead actor is not saved";
    EXPECT_EQ(brain->received.back(), g_commandWords.death_start)
        << "queued while handling: handled in the pass";
    // A dying actor accepts only the sinking death.
    stage.SendCommand(actor, g_commandWords.self_destruct);
    // The second self_destruct is turned away when it is sent and never enters the queue.
    EXPECT_EQ(actor->GetNumberOfQueuedMessages(), 0);
    uint16_t last = CommandWordTable::Global().Intern("test_last_words");
    StageMessage lastWords;
    lastWords.command = last;
    // QueueMessage puts the word into the queue directly, past the check that SendCommand applies
    // to a dying actor. That leaves one message pending for the end of the death to deal with.
    actor->QueueMessage(lastWords);
    Actors_KillActor(actor);
    EXPECT_EQ(brain->startDying, 1) << "killing a dying actor does nothing";

    // The brain's last call and its death count are read from statics because the actor's own
    // clone goes away with the release. They are zeroed first, since other tests may have raised
    // them.
    TestBrain::s_deaths = 0;
    TestBrain::s_lastReceived = 0;
    Actors_FinishDeath(actor);
    EXPECT_EQ(TestBrain::s_lastReceived, last) << "the last messages are handled first";
    EXPECT_EQ(TestBrain::s_deaths, 1);
    EXPECT_EQ(renderer->removed, 1);
    // Finishing the death ends in a release: the handle no longer resolves and the stage counts no
    // actors, though the pooled memory behind the raw pointer can still be asked whether it is
    // live.
    EXPECT_EQ(handle.Get<SOActor>(), nullptr);
    EXPECT_FALSE(actor->IsLive());
    EXPECT_EQ(stage.GetNumberOfActors(), 0);
}

TEST_F(SOActorTest, TheSinkingDeathRecordsItsWordAndTime)
{
    SOActor* actor = Create(Load(kCrate));
    stage.AdvanceClock(1.0f);
    stage.SendCommand(actor, g_commandWords.death_slide_body_underground);
    actor->ProcessMessages();
    EXPECT_TRUE(actor->IsDying());
    EXPECT_EQ(actor->properties.dyingCommand, g_commandWords.death_slide_body_underground);
    EXPECT_EQ(actor->properties.dyingTime, (int32_t)stage.GetTime());

    // A value that a fresh start of dying would overwrite, so finding 0.5 afterwards shows that
    // the death was not restarted. The clock moves on by another second to make the newly recorded
    // time differ from the first.
    actor->stateProgress = 0.5f;
    stage.AdvanceClock(1.0f);
    stage.SendCommand(actor, g_commandWords.death_slide_body_underground);
    actor->ProcessMessages();
    EXPECT_EQ(actor->stateProgress, 0.5f) << "already dying: only the word and time are recorded";
    EXPECT_EQ(actor->properties.dyingTime, (int32_t)stage.GetTime());
}

TEST_F(SOActorTest, TypesThatCannotMakeActorsAreRefused)
{
    ActorMessages messages;
    // Passing false only looks the type up, which leaves the loading to the stage; the next line
    // has it loaded beforehand. Creation must return null on both paths when the type cannot be
    // used.
    EXPECT_EQ(Create(ActorTypeRegistry::Global().GetActorType("actors/test/missing.xml", false)), nullptr);
    EXPECT_EQ(Create(ActorTypeRegistry::Global().GetActorType("actors/test/broken.xml", true)), nullptr);
    EXPECT_EQ(Create(nullptr), nullptr);
    // An unloaded type is loaded by the stage on first use.
    ActorType* crate = ActorTypeRegistry::Global().GetActorType(kCrate, false);
    SOActor* actor = Create(crate);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(crate->GetLoadState(), ACTOR_TYPE_DONE);
}

TEST_F(SOActorTest, PoolExhaustionAndCopies)
{
    ActorType* type = Load(kCrate);
    std::vector<SOActor*> actors;
    // Create returns null once no actor slot is left, and that ends the loop. The assertion inside
    // stops the test at the 17th actor should the pool fail to run out.
    while (SOActor* a = Create(type, Vector3{5, 6, 0}, true))
    {
        actors.push_back(a);
        ASSERT_LE(actors.size(), 16u);
    }
    EXPECT_EQ(actors.size(), 16u);
    // The pool is full at this point, so one slot has to be given back before the clone can be
    // made.
    stage.DeleteStageObject(actors.back());
    actors.pop_back();
    StageObject* copy = stage.CloneStageObject(actors[0], Vector3{30, 40, 0});
    ASSERT_NE(copy, nullptr);
    SOActor* a = SOActor_From(copy);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetActorType(), type);
    EXPECT_EQ(a->transform.position.x, 30.0f);
}

// An object is an actor only when it is one of the actor layer's: a base object filed under the actor kind
// (a pool built before the actor layer registered its class) and an object of another kind are not.
TEST(SOActorFromTest, OnlyActorObjectsOfTheActorKindAreActors)
{
    // Has the right kind but is not an SOActor, so a test of the kind alone would wrongly accept
    // it.
    struct BaseObjectOfActorKind : StageObject
    {
        BaseObjectOfActorKind() { kind = SO_KIND_ACTOR; }
    };
    // The opposite case: a real SOActor whose kind says light. The cast needs both the class and
    // the kind to agree.
    struct ActorFiledAsLight : SOActor
    {
        ActorFiledAsLight() { kind = SO_KIND_LIGHT; }
    };
    BaseObjectOfActorKind plain;
    ActorFiledAsLight misfiled;
    SOLight light;
    SOActor actor;
    const StageObject* constant = &actor;
    EXPECT_EQ(SOActor_From(&plain), nullptr);
    EXPECT_EQ(SOActor_From(&misfiled), nullptr);
    EXPECT_EQ(SOActor_From(&light), nullptr);
    // The cast to a pointer type chooses between the const and non-const overloads, which a bare
    // nullptr would leave ambiguous.
    EXPECT_EQ(SOActor_From((StageObject*)nullptr), nullptr);
    EXPECT_EQ(SOActor_From(&actor), &actor);
    EXPECT_EQ(SOActor_From(constant), &actor);
}

TEST(SOActorBoundsTest, MergingSpheres)
{
    // Each row holds two spheres and the merged result. In the spanning row the spheres cover x
    // from -10 to 10 and from 20 to 40, so the whole runs from -10 to 40: centre 15, radius 25.
    struct Case
    {
        Vector3 c1;
        float r1;
        Vector3 c2;
        float r2;
        Vector3 centre;
        float radius;
    } cases[] = {
        {{0, 0, 0}, 10, {0, 0, 0}, 5, {0, 0, 0}, 10},    // inside: unchanged
        {{0, 0, 0}, 5, {1, 0, 0}, 20, {1, 0, 0}, 20},    // the second contains the first
        {{0, 0, 0}, 10, {30, 0, 0}, 10, {15, 0, 0}, 25}, // spanning both
        {{0, 0, 0}, 10, {0, 0, 0}, 10, {0, 0, 0}, 10},   // equal
    };
    for (const Case& c : cases)
    {
        // The merge writes its result into the first sphere, so it works on copies and leaves the
        // table as it is.
        Vector3 centre = c.c1;
        float radius = c.r1;
        SOActor::MergeBoundingSphere(&centre, &radius, c.c2, c.r2);
        EXPECT_FLOAT_EQ(centre.x, c.centre.x);
        EXPECT_FLOAT_EQ(radius, c.radius);
    }
}

TEST_F(SOActorTest, WhatTheStageFileAsksOfTheActorLayer)
{
    ActorStageServices* services = Actors_GetStageServices();
    ActorType* type = services->FindActorType(kSpider);
    ASSERT_NE(type, nullptr);
    // Finding a type by name also loads it, so the stage can use the result at once. An empty name
    // yields null.
    EXPECT_EQ(type->GetLoadState(), ACTOR_TYPE_DONE);
    EXPECT_EQ(services->FindActorType(""), nullptr);
    EXPECT_STREQ(services->GetActorTypeName(type), kSpider);
    type->properties.initialScale = 1.5f;
    EXPECT_EQ(services->GetActorTypeScale(type), 1.5f);
    // Without a type the scale is the neutral 1, so a caller can multiply by it without a check of
    // its own.
    EXPECT_EQ(services->GetActorTypeScale(nullptr), 1.0f);

    StageObjectTags tags;
    services->GetActorTypeTags(type, &tags);
    EXPECT_TRUE(TagSet::FromStageObjectTags(tags).TestByName("MONSTER"));
    StageObjectTags parsed;
    services->ParseTags("EXTRA_TAG_A,EXTRA_TAG_B", &parsed);
    EXPECT_STREQ(services->FormatTags(parsed).CStr(), "EXTRA_TAG_A,EXTRA_TAG_B");

    EXPECT_STREQ(services->GetCommandWordName(g_commandWords.self_destruct), "self_destruct");
    // Word 0 stands for no command: it has no name, and looking up an unknown name gives 0 as
    // well.
    EXPECT_EQ(services->GetCommandWordName(0), nullptr);
    EXPECT_EQ(services->FindCommandWord("self_destruct"), g_commandWords.self_destruct);
    EXPECT_EQ(services->FindCommandWord("no_such_word_here"), 0);

    Collider collider;
    float radius = 0;
    float height = 0;
    Vector3 box;
    // The return value tells which outputs matter: 0 for no shape, 3 for a cylinder with radius
    // and height, 4 for a box with its size.
    EXPECT_EQ(services->GetColliderShape(&collider, &radius, &height, &box), 0);
    services->InitCylinderCollider(&collider, 25, 10);
    EXPECT_EQ(services->GetColliderShape(&collider, &radius, &height, &box), 3);
    EXPECT_EQ(radius, 25.0f);
    EXPECT_EQ(height, 10.0f);
    services->InitBoxCollider(&collider, Vector3{40, 20, 10});
    EXPECT_EQ(services->GetColliderShape(&collider, &radius, &height, &box), 4);
    EXPECT_EQ(box.x, 40.0f);
    EXPECT_EQ(box.y, 20.0f);

    // Created without PERMANENT on purpose, so the flag checked below can only come from
    // OnActorReadFromStage. The same call copies the stored z angle into the aim angle.
    SOActor* actor = Create(type, Vector3{}, false);
    actor->transform.angles.z = 0.75f;
    services->OnActorReadFromStage(actor);
    EXPECT_TRUE(actor->HasFlags(ACTOR_FLAG_PERMANENT));
    EXPECT_EQ(actor->properties.aimAngle, 0.75f);
}

TEST_F(SOActorTest, AParticleLeavesNoDecalOnAnActorTaggedNoDecals)
{
    SOParticleEmitter_InstallParticleHooks();
    const ParticleWorldHooks hooks = Particle_GetWorldHooks();
    ASSERT_NE(hooks.leaveActorDecal, nullptr);
    ActorType* type = Load(kSpider);
    SOActor* plain = Create(type, Vector3{100, 100, 0});
    SOActor* refusing = Create(type, Vector3{300, 100, 0});
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(refusing, nullptr);
    TagSet tags = TagSet::FromStageObjectTags(refusing->tags);
    tags.Parse("NO_DECALS");
    refusing->tags = tags.ToStageObjectTags();

    cv_bitmap_t bitmap = {};
    bitmap.width = bitmap.height = 4;
    const float normal[3] = {1, 0, 0};
    const float tangent[3] = {0, 1, 0};
    const float rgba[4] = {1, 1, 1, 1};
    const int before = stage.GetNumberOfObjectsOfKind(SO_KIND_DECAL);
    // Both actors get the same kind of hit, 20 units left of their centre, so the tag is the
    // difference that decides whether a decal is made.
    for (SOActor* actor : {plain, refusing})
    {
        ParticleHit hit;
        hit.hit = true;
        hit.object = actor;
        hit.point[0] = actor->transform.worldPosition.x - 20;
        hit.point[1] = actor->transform.worldPosition.y;
        hooks.leaveActorDecal(&hit, &bitmap, normal, tangent, rgba, false, 10.0f, 0);
    }
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_DECAL), before + 1) << "only the untagged actor";
    // The hooks are global and would otherwise stay installed for later tests.
    Particle_SetWorldHooks(nullptr);
}

TEST_F(SOActorTest, PropsMountOnBonesAndGoBackToThePool)
{
    ActorType* type = Load(kCrate);
    SOActor* actor = Create(type, Vector3{10, 20, 0}, true);
    ASSERT_NE(actor, nullptr);
    ActorType* propType = Load(kSpider);
    ActorMessages messages;
    EXPECT_EQ(actor->AddPropWithId("hat", "head", propType), nullptr) << "no skeleton pose, no props";

    Skeleton skeleton;
    skeleton.AddBone("root", nullptr, Matrix4::Identity());
    skeleton.AddBone("head", "root", Matrix4::Identity());
    skeleton.LinkBoneParents();
    SkeletonPose* pose = SkeletonPose::Create(&skeleton);
    // This pose is attached by hand, so the test also has to delete it at the end.
    actor->modelInstance.pose = pose;

    // Taken with the owner already created. Mounting the prop therefore lowers the count by one,
    // since a prop is an actor from the same pool.
    int freeBefore = StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR);
    ActorPropMount* hat = actor->AddPropWithId("hat", "head", propType);
    ASSERT_NE(hat, nullptr);
    ASSERT_NE(hat->prop, nullptr);
    // Bones are numbered in the order they were added: root is 0 and head is 1.
    EXPECT_EQ(hat->boneIndex, 1);
    EXPECT_EQ(hat->prop->GetParent(), actor);
    EXPECT_TRUE(hat->prop->HasFlags(ACTOR_FLAG_PERMANENT | ACTOR_FLAG_PROP));
    EXPECT_EQ(hat->prop->owner.Get(), actor);
    EXPECT_NE(hat->prop->GetHandle(), 0u);
    EXPECT_EQ(stage.GetStageObject(hat->prop->GetHandle()), hat->prop);
    EXPECT_EQ(StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR), freeBefore - 1);
    EXPECT_EQ(actor->GetChildActor(0), hat->prop);

    // An id can be in use once per owner. The refusal leaves the mounted prop alone, and an
    // unknown bone or a null type is refused in the same way, with null.
    EXPECT_EQ(actor->AddPropWithId("hat", "head", propType), nullptr);
    EXPECT_TRUE(messages.Has("AddPropWithId('hat', ...): prop with id already found - remove it first.", -1));
    EXPECT_EQ(actor->AddPropWithId("cap", "tail", propType), nullptr);
    EXPECT_TRUE(
        messages.Has("AddPropWithId('cap', 'tail', 'actors/test/big-spider.xml'): bone index not found.", -1))
        << messages.All();
    EXPECT_EQ(actor->AddPropWithId("cap", "head", nullptr), nullptr);

    // Messages to the owner reach its props.
    uint16_t word = CommandWordTable::Global().Intern("test_to_props");
    stage.SendCommand(actor, word);
    // The word is passed on when it is sent, not when the owner handles it: the owner has not
    // processed anything yet and the prop already has it queued.
    EXPECT_EQ(hat->prop->GetNumberOfQueuedMessages(), 1);

    // Saved beforehand because the mount record must not be read once the prop has been removed.
    so_handle propHandle = hat->prop->GetHandle();
    actor->RemovePropWithId("hat");
    EXPECT_EQ(actor->GetNumberOfChildActors(), 0);
    EXPECT_EQ(stage.GetStageObject(propHandle), nullptr);
    EXPECT_EQ(StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR), freeBefore);
    EXPECT_NE(actor->AddPropWithId("hat", "head", propType), nullptr) << "the id is free again";

    stage.DeleteStageObject(actor);
    // The hat was mounted again, so two slots are in use. Releasing both ends one above the count
    // taken while the owner alone was alive.
    EXPECT_EQ(StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR), freeBefore + 1) << "props go with it";
    // Done after the delete, so the pose exists for as long as the actor and its prop need it. The
    // pointer is cleared because the pool slot will be handed out again.
    delete actor->modelInstance.pose;
    actor->modelInstance.pose = nullptr;
}

namespace
{
// Gives every actor it is attached to a pose on a two-bone skeleton, as a model renderer would, so a type's
// props mount inside its Setup.
class PosingRenderer : public ActorRenderer
{
  public:
    PosingRenderer() : ActorRenderer("Posing", ACTOR_RENDERER_KIND_BITMAP)
    {
        skeleton.AddBone("root", nullptr, Matrix4::Identity());
        skeleton.AddBone("head", "root", Matrix4::Identity());
        skeleton.LinkBoneParents();
    }
    // Attaching runs inside creation, before the type's props are mounted; without a pose at that
    // moment they would be refused for lack of a skeleton and the owner check would never be
    // reached.
    void AttachActor(SOActor* actor) override { actor->modelInstance.pose = SkeletonPose::Create(&skeleton); }
    void DetachActor(SOActor* actor) override
    {
        delete actor->modelInstance.pose;
        actor->modelInstance.pose = nullptr;
    }
    Skeleton skeleton;
};
} // namespace

// A type whose props name itself, or two types that name each other, mount once at most: the prop that would
// repeat an owner's type is refused with a report, instead of mounting until the pool runs out.
TEST_F(SOActorTest, APropOfTheOwnersOwnTypeIsRefused)
{
    PosingRenderer posing;
    ActorType* crate = Load(kCrate);
    ActorType* spider = Load(kSpider);
    // Kept so that the types can be given back their renderers at the end; posing is a local
    // object and must not stay referenced by them.
    ActorRenderer* crateRenderer = crate->renderer;
    ActorRenderer* spiderRenderer = spider->renderer;
    crate->renderer = &posing;
    spider->renderer = &posing;
    auto addProp = [](ActorType* to, const char* id, ActorType* what)
    {
        // The type's list stores plain pointers, so the test deletes these records itself before
        // it empties the list.
        ActorTypeProp* prop = new ActorTypeProp();
        prop->id.Assign(id);
        prop->boneId.Assign("head");
        prop->actorType = what;
        to->props.Add(prop);
    };
    int freeBefore = StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR);
    {
        // The crate carries a crate.
        ActorMessages messages;
        addProp(crate, "self", crate);
        SOActor* actor = Create(crate, Vector3{10, 20, 0}, true);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->GetNumberOfChildActors(), 0);
        // Refusing the prop does not fail the owner: the crate is created and takes exactly one
        // slot.
        EXPECT_EQ(StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR), freeBefore - 1);
        EXPECT_TRUE(
            messages.Has("AddPropWithId('self', 'head', 'actors/test/crate.xml'): the prop's type is its "
                         "owner's or an owner's above it; not mounted.",
                         1))
            << messages.All();
        stage.DeleteStageObject(actor);
    }
    {
        // The crate carries a spider that carries a crate: the spider mounts, its crate does not.
        ActorMessages messages;
        // The self-naming record is deleted before Empty, which drops the pointer without freeing
        // what it points to.
        delete crate->props[0];
        crate->props.Empty();
        addProp(crate, "rider", spider);
        addProp(spider, "back", crate);
        SOActor* actor = Create(crate, Vector3{10, 20, 0}, true);
        ASSERT_NE(actor, nullptr);
        ASSERT_EQ(actor->GetNumberOfChildActors(), 1);
        SOActor* rider = actor->GetChildActor(0);
        ASSERT_NE(rider, nullptr);
        EXPECT_EQ(rider->GetActorType(), spider);
        EXPECT_EQ(rider->GetNumberOfChildActors(), 0);
        // Two slots are used, one by the crate and one by the spider. The check climbs the chain
        // of owners, so the spider's crate is refused although the spider itself is of another
        // type.
        EXPECT_EQ(StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR), freeBefore - 2);
        EXPECT_TRUE(
            messages.Has("AddPropWithId('back', 'head', 'actors/test/crate.xml'): the prop's type is its "
                         "owner's or an owner's above it; not mounted.",
                         1))
            << messages.All();
        // A script asking the mounted spider for a crate later is refused the same way.
        EXPECT_EQ(rider->AddPropWithId("later", "head", crate), nullptr);
        EXPECT_NE(rider->AddPropWithId("other", "head", Load("actors/test/bad-renderer.xml")), nullptr)
            << "a type that is no owner's mounts";
        stage.DeleteStageObject(actor);
    }
    EXPECT_EQ(StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR), freeBefore);
    for (ActorType* type : {crate, spider})
    {
        for (ActorTypeProp* prop : type->props)
        {
            delete prop;
        }
        type->props.Empty();
    }
    crate->renderer = crateRenderer;
    spider->renderer = spiderRenderer;
}

namespace
{
// The user pointer must be the vector that was passed along with the hook. Reports of negative
// severity are dropped; the others are copied into strings, so the text need not outlive the call.
void KeepStageReport(int severity, const char* text, void* user)
{
    if (severity >= 0)
    {
        static_cast<std::vector<std::string>*>(user)->push_back(text);
    }
}
} // namespace

// The stage deletes an owner's stage children (its props among them) before the owner; a prop deleted
// that way, or on its own, must leave its owner's record so the owner never frees it a second time.
TEST_F(SOActorTest, APropDeletedByTheStageIsNotFreedAgainByItsOwner)
{
    std::vector<std::string> reports;
    Stage_SetReportHook(KeepStageReport, &reports);
    Skeleton skeleton;
    skeleton.AddBone("root", nullptr, Matrix4::Identity());
    skeleton.AddBone("head", "root", Matrix4::Identity());
    skeleton.LinkBoneParents();
    ActorType* type = Load(kCrate);
    ActorType* propType = Load(kSpider);
    auto makeOwner = [&]()
    {
        SOActor* owner = Create(type, Vector3{10, 20, 0}, true);
        // The pose is added after Create, so props can be mounted by hand from here on.
        owner->modelInstance.pose = SkeletonPose::Create(&skeleton);
        return owner;
    };
    auto deleteOwner = [&](SOActor* owner)
    {
        // The pose is remembered first and deleted last, because the owner and its mounted props
        // are still being taken apart during the stage's delete.
        SkeletonPose* pose = owner->modelInstance.pose;
        stage.DeleteStageObject(owner);
        owner->modelInstance.pose = nullptr;
        delete pose;
    };
    int freeBefore = StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR);

    // The hero goes with its prop still mounted.
    SOActor* hero = makeOwner();
    ASSERT_NE(hero->AddPropWithId("gun", "head", propType), nullptr);
    deleteOwner(hero);
    // Back at the starting count with no reports: owner and prop were each freed once, although
    // the stage deletes the prop before its owner.
    EXPECT_EQ(StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR), freeBefore);
    EXPECT_EQ(reports, std::vector<std::string>{});

    // The prop goes first; the actor that takes its pooled object next outlives the prop's old owner.
    hero = makeOwner();
    ActorPropMount* gun = hero->AddPropWithId("gun", "head", propType);
    ASSERT_NE(gun, nullptr);
    SOActor* prop = gun->prop;
    stage.DeleteStageObject(prop);
    // The mount record stays with the owner but its prop pointer is cleared, which is why the
    // child slot reads as null and the record can still be used here.
    EXPECT_EQ(gun->prop, nullptr);
    EXPECT_EQ(hero->GetChildActor(0), nullptr);
    SOActor* next = Create(propType, Vector3{0, 0, 0}, true);
    // The new actor sits at the very address the old prop had. A pointer left behind in the hero
    // would now name this unrelated actor, and deleting the hero would free it.
    ASSERT_EQ(next, prop) << "the pool hands out the object freed last";
    so_handle nextHandle = next->GetHandle();
    deleteOwner(hero);
    EXPECT_TRUE(next->IsLive());
    EXPECT_EQ(stage.GetStageObject(nextHandle), next);
    stage.DeleteStageObject(next);
    EXPECT_EQ(StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR), freeBefore);
    EXPECT_EQ(reports, std::vector<std::string>{});
    // The hook holds a pointer to the local reports vector, so it has to be removed before the
    // test returns.
    Stage_SetReportHook(nullptr, nullptr);
}
